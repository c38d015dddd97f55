/*
 * Reads the work types that the clinic may use and overlays the raw query rows with indented
 * names, counts and background colours. The query runs once, in the constructor; afterwards
 * setCodes changes just the numbers, and data() computes the cells on demand. The place of a type
 * in its tree is looked up by code on first use and then kept in m_places, so painting does not
 * repeat the queries.
 */
#include "client/src/tooth/visitworktypesmodel.h"

#include "client/src/link/socket.h"

#include <QColor>
#include <QSqlQuery>

VisitWorkTypesModel::VisitWorkTypesModel(QObject *parent) : QSqlQueryModel(parent)
{
    // The clinic id is a number of ours, never the user's text.
    setQuery(QStringLiteral("SELECT code, desc1, 0, desc2, desc4, desc5 FROM visitTypes WHERE desc4 = '0' OR desc4 = '1' "
                            "OR desc4 LIKE '%,%1,%' ORDER BY abs(desc3)")
                 .arg(uint(Socket::clinic().id())));
    setHeaderData(1, Qt::Horizontal, tr("Töö liik"));
    setHeaderData(2, Qt::Horizontal, QString());
    setHeaderData(3, Qt::Horizontal, QStringLiteral("c3"));
    setHeaderData(4, Qt::Horizontal, QStringLiteral("c4"));
    setHeaderData(5, Qt::Horizontal, QStringLiteral("parent"));
}

void VisitWorkTypesModel::setCodes(const QHash<quint8, Data::BillRowList> &codes)
{
    // Only the counts change: the rows, and so the views' current row, stay.
    m_codes = codes;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QList<quint8> VisitWorkTypesModel::childCodes(const QString &code)
{
    QList<quint8> children;
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT code FROM visitTypes WHERE desc5 = ?")))
        return children;
    query.addBindValue(code);
    if (!query.exec())
        return children;
    while (query.next())
        children << quint8(query.value(0).toInt());
    return children;
}

// The reference points into the cache, so use it before the next call, which may insert. A lookup
// that fails is kept as well, with known false, and is not tried again.
const VisitWorkTypesModel::Place &VisitWorkTypesModel::place(const QString &code) const
{
    auto found = m_places.find(code);
    if (found != m_places.end())
        return *found;
    Place place;
    QSqlQuery query;
    if (query.prepare(QStringLiteral("SELECT abs(desc5) FROM visitTypes WHERE code = ? LIMIT 1"))) {
        query.addBindValue(code);
        if (query.exec() && query.next()) {
            place.known = true;
            place.parent = query.value(0).toLongLong();
        }
    }
    place.children = childCodes(code);
    return *m_places.insert(code, place);
}

QVariant VisitWorkTypesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole && index.column() == 1) {
        const Place &type = place(QSqlQueryModel::data(index.sibling(index.row(), 0), Qt::DisplayRole).toString());
        const QString name = QSqlQueryModel::data(index, role).toString();
        // Having sub-types wins over having a parent, so a type with both gets the plus sign and
        // no indent.
        if (type.known && !type.children.isEmpty())
            return QStringLiteral("+ %1").arg(name);
        if (type.known && type.parent != 0)
            return QStringLiteral("    %1").arg(name);
        return QSqlQueryModel::data(index, role);
    }
    if (role == Qt::DisplayRole && index.column() == 2) {
        const quint8 code = quint8(QSqlQueryModel::data(index.sibling(index.row(), 0), Qt::EditRole).toUInt());
        // A type counts its own rows and those of its direct sub-types: 2 rows of its own and 1
        // under a sub-type show 3.
        int count = m_codes.value(code).size();
        for (quint8 child : place(QString::number(code)).children)
            count += m_codes.value(child).size();
        return count;
    }
    if (role == Qt::BackgroundRole) {
        const QString colour = QSqlQueryModel::data(index.sibling(index.row(), 3), Qt::DisplayRole).toString();
        return QColor(colour.isEmpty() ? QStringLiteral("white") : colour);
    }
    return QSqlQueryModel::data(index, role);
}
