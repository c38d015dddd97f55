/*
 * Runs the price queries once and keeps the results as Qt models. PriceListFullModel builds its
 * SQL from the kind, appends the prefix condition, binds the values in the order of their marks
 * and loads every row in the constructor; data() later replaces only the price column of goods.
 * PriceListMasterModel stays editable and changes only how one column is shown, and
 * PriceGroupsModel is a plain sorted list.
 */
#include "client/src/cache/pricelistmodels.h"

#include "client/src/cache/featuremodels.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/clinic.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// "l.code LIKE ? OR ..." for the prefixes, bound one value each.
QString prefixTerm(const QStringList &prefixes)
{
    // Two prefixes give " AND (l.code LIKE ? OR l.code LIKE ?)"; the brackets keep the ORs from
    // loosening the conditions before them. No prefixes means no restriction.
    QStringList terms;
    for (int i = 0; i < prefixes.size(); ++i)
        terms << QStringLiteral("l.code LIKE ?");
    return prefixes.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
}

QString likePattern(QString prefix)
{
    // The backslash is doubled first, otherwise the ones added for % and _ would be doubled too.
    // "A_1" becomes "A\_1%", which matches A_1 and A_10 but not AB1.
    prefix.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return prefix + QLatin1Char('%');
}

// The goods' price column of kind 3.
constexpr int GoodsPrice = 7;

// l2 is the row with code '0' of the same cat, subCat and type. Where it is absent or has no name,
// the description of a visit type linked to the code serves as the group name.
const char *const GroupName =
    "(CASE l2.name IS NULL WHEN 1 THEN (SELECT v.desc1 FROM PriceListVisitTypes t, visitTypes v "
    "WHERE l.code = t.code AND t.visitTypeID = v.code) ELSE l2.name END)";

} // namespace

QStringList PriceListFullModel::serviceCodePrefixes()
{
    return Socket::clinic().parameter(QStringLiteral("ServiceCode")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

PriceListFullModel::PriceListFullModel(int kind, QObject *parent) : QSqlQueryModel(parent), m_kind(kind)
{
    const QStringList prefixes = kind == 2 ? QStringList() : serviceCodePrefixes();
    QString sql;
    if (kind == 1 || kind == 2) {
        // The join yields a row for each clinic that prices a code. No column of c is selected, so
        // DISTINCT folds them into one.
        sql = QStringLiteral("SELECT DISTINCT l.code, %1, l.name, l.id, l2.id, l.sideCount, "
                             "(SELECT group_concat(t.visitTypeID) FROM PriceListVisitTypes t WHERE l.code = t.code) AS visitTypes, "
                             "'' AS placeHolder, (l.code || l.name) AS concat1 FROM PriceList l "
                             "LEFT JOIN PriceList l2 ON (l.cat = l2.cat AND l.subCat = l2.subCat AND l.type = l2.type "
                             "AND (l2.code = '0' OR l2.code IS NULL)) JOIN PriceListClinic c WHERE l.code <> '0' "
                             "AND l.code = c.code")
                  .arg(QLatin1String(GroupName));
        sql += kind == 2 ? QStringLiteral(" AND l.type <> '20' AND c.clinicID = '0'") : QStringLiteral(" AND c.clinicID <> '0'");
    } else if (kind == 3) {
        sql = QStringLiteral("SELECT DISTINCT l.code, l.name, l.name, l.id, 0, 0, 0, "
                             "(CASE ifnull(c2.price, '') WHEN '' THEN c.price ELSE c2.price END), (l.code || l.name) "
                             "FROM PriceList l LEFT JOIN PriceListClinic c ON (c.code = l.code AND c.clinicId = 1) "
                             "LEFT JOIN PriceListClinic c2 ON (c2.code = l.code AND c2.clinicId = ?) "
                             "WHERE l.code <> '0' AND l.type IN (20, 30)");
    } else {
        // An unknown kind leaves the model empty.
        return;
    }
    // SQLite has no escape character for LIKE unless one is named, so the backslashes from
    // likePattern() need this clause.
    sql += prefixTerm(prefixes).replace(QLatin1String("LIKE ?"), QLatin1String("LIKE ? ESCAPE '\\'"));
    sql += QStringLiteral(" ORDER BY l.code");
    QSqlQuery query;
    query.prepare(sql);
    int position = 0;
    // The clinic's mark stands in the join, ahead of the prefix marks, so it takes position 0.
    if (kind == 3)
        query.bindValue(position++, Socket::clinic().id());
    for (const QString &prefix : prefixes)
        query.bindValue(position++, likePattern(prefix));
    if (!query.exec())
        return;
    setQuery(query);
    // The model fetches SQLite rows in batches; this loads the rest, so a search sees every code.
    while (canFetchMore())
        fetchMore();
}

QVariant PriceListFullModel::data(const QModelIndex &index, int role) const
{
    const QVariant listed = QSqlQueryModel::data(index, role);
    if (m_kind != 3 || index.column() != GoodsPrice || (role != Qt::DisplayRole && role != Qt::EditRole)
        || !PriceListVisitModel::hasClinicPriceLookup())
        return listed;
    // The list's own column is read once, from every master, and takes a clinic's zero as its
    // price: the goods would be offered at one price and billed at another.
    const QByteArray code = QSqlQueryModel::data(index.siblingAtColumn(0), Qt::EditRole).toString().toUtf8();
    const QString price =
        PriceListVisitModel::clinicPrice(code, quint8(Socket::clinic().id()), Socket::dateTime().date());
    // No price shows as blank, not as zero.
    if (price.isEmpty())
        return QString();
    return Money::text(Money::toCents(price.toDouble()));
}

PriceListMasterModel::PriceListMasterModel(QObject *parent) : QSqlTableModel(parent)
{
    // Edits wait in the model until submitAll() is called.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("PriceListMaster"));
    select();
}

QVariant PriceListMasterModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == 1)
        return QDate::fromJulianDay(QSqlTableModel::data(index, role).toLongLong()).toString(QStringLiteral("dd.MM.yyyy"));
    return QSqlTableModel::data(index, role);
}

PriceGroupsModel::PriceGroupsModel(QObject *parent) : QSqlQueryModel(parent)
{
    // abs() makes the order numeric: 10 comes after 9, not before it as text would.
    setQuery(QStringLiteral("SELECT * FROM visitTypes ORDER BY abs(desc3)"));
    setHeaderData(1, Qt::Horizontal, tr("Töö liik"));
}
