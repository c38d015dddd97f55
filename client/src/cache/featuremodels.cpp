/*
 * Fills three table models: a document list kept in memory, the price-list codes allowed for a
 * visit type, and the booking reasons of one database table. In the price list, setDate picks the
 * master and blanks the list, setVisitType then builds and runs the SQL, and data() turns the raw
 * columns into display text. Prices that the SQL leaves blank come from a lookup shared by the
 * whole process, and each model remembers the answers until its next setVisitType. The booking
 * reasons are only reworded for display; their stored values stay reachable through other roles.
 */
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/pricemaster.h"

#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/core/money.h"
#include "data/core/stringmap.h"
#include "data/records/clinic.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// Being a static inside a function, the lookup is created on first use, so code that registers one
// during start-up cannot run before it exists.
PriceListVisitModel::ClinicPriceLookup &clinicPriceLookup()
{
    static PriceListVisitModel::ClinicPriceLookup lookup;
    return lookup;
}

QStringList clinicList(const QString &key)
{
    // An empty parameter gives an empty list, which setVisitType takes as no restriction. Entries
    // are not trimmed: "A,,B" gives A and B, while "A, B" keeps the space before B.
    return Socket::clinic().parameter(key).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString marks(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

QString likePrefix(QString prefix)
{
    // The backslash goes first; done later, it would double the ones just put before % and _. So
    // A_1 becomes A\_1%, where the _ stands for itself, provided the statement says ESCAPE '\'.
    prefix.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return prefix + QLatin1Char('%');
}

} // namespace

DocumentsModel::DocumentsModel(const Data::DocumentList &documents, QObject *parent)
    : QAbstractTableModel(parent), m_documents(documents)
{
}

void DocumentsModel::setDocuments(const Data::DocumentList &documents)
{
    beginResetModel();
    m_documents = documents;
    endResetModel();
}

Data::DocumentList DocumentsModel::documents(int kind) const
{
    if (kind == -1)
        return m_documents;
    Data::DocumentList chosen;
    for (const Data::Document &document : m_documents) {
        if (document.type() == kind)
            chosen << document;
    }
    return chosen;
}

bool DocumentsModel::hasType(int kind) const
{
    for (const Data::Document &document : m_documents) {
        if (document.type() == kind)
            return true;
    }
    return false;
}

int DocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_documents.size();
}

int DocumentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a removal may point past the end, so the row is checked against
    // the present size.
    if (!index.isValid() || index.row() >= m_documents.size() || index.column() > 3)
        return QVariant();
    const Data::Document &document = m_documents.at(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue(document);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case 0: return document.id();
    case 1: return role == Qt::DisplayRole ? QVariant(Data::documentTypeText(document.type())) : QVariant(int(document.type()));
    case 2: return document.titleText();
    default: return document.text();
    }
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("ID");
    case 1: return tr("Tüüp");
    case 2: return tr("Nimi");
    case 3: return tr("Tekst");
    default: return QVariant();
    }
}

bool DocumentsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= m_documents.size())
        return false;
    // A value that is not a Document is not refused: the row becomes a default one and the call
    // still returns true.
    m_documents[index.row()] = value.canConvert<Data::Document>() ? value.value<Data::Document>() : Data::Document();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 3));
    return true;
}

bool DocumentsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_documents.size() || count < 1)
        return false;
    // The last argument is the last new row, inclusive: two rows at 3 are announced as 3 to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Data::Document document;
        document.setTitle(tr("Pealkiri"));
        m_documents.insert(row, document);
    }
    endInsertRows();
    return true;
}

bool DocumentsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_documents.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Each removal moves the next row into the same position, so the index stays put.
    for (int i = 0; i < count; ++i)
        m_documents.removeAt(row);
    endRemoveRows();
    return true;
}

void PriceListVisitModel::setClinicPriceLookup(const ClinicPriceLookup &lookup)
{
    clinicPriceLookup() = lookup;
}

bool PriceListVisitModel::hasClinicPriceLookup()
{
    return bool(clinicPriceLookup());
}

QString PriceListVisitModel::clinicPrice(const QByteArray &code, quint8 clinicId, const QDate &date)
{
    const ClinicPriceLookup &lookup = clinicPriceLookup();
    return lookup ? lookup(code, clinicId, date) : QString();
}

PriceListVisitModel::PriceListVisitModel(QObject *parent) : QSqlQueryModel(parent)
{
    setDate(Socket::dateTime().date());
}

void PriceListVisitModel::setDate(const QDate &date)
{
    if (date == m_date)
        return;
    // Before every master the general list alone counts, whatever date was shown before.
    m_masterId = PriceMaster::onDay(date.isValid() ? date : Socket::dateTime().date()).id;
    // This also clears m_fallback and leaves m_visitType at 0, so a caller that wants the same
    // type back must remember it before calling setDate.
    setVisitType(0);
    // An invalid date is kept as it is; the master above and the fallback prices in data() then
    // both go by today.
    m_date = date;
}

QList<int> PriceListVisitModel::visitTypeGroupList(quint8 visitType)
{
    QList<int> codes;
    QSqlQuery query;
    // The same number is bound twice, as text for desc5 and as an integer for code. A failed query
    // gives an empty list.
    query.prepare(QStringLiteral("SELECT code FROM visitTypes WHERE desc5 = ? OR code = ?"));
    query.bindValue(0, QString::number(visitType));
    query.bindValue(1, int(visitType));
    if (query.exec()) {
        while (query.next())
            codes << query.value(0).toInt();
    }
    return codes;
}

void PriceListVisitModel::setVisitType(quint8 visitType)
{
    m_visitType = visitType;
    m_fallback.clear();
    // l is the code itself and l2 the row with code '0' in the same cat, subCat and type, whose
    // name serves as the group name. The LEFT JOIN keeps codes that have no such row. The join
    // with c can repeat a code, once for each matching entry, which is why the lists below use
    // DISTINCT.
    const QString from = QStringLiteral(
        " FROM PriceList l LEFT JOIN PriceList l2 ON (l.cat = l2.cat AND l.subCat = l2.subCat AND l.type = l2.type "
        "AND (l2.code = '0' OR l2.code IS NULL)) JOIN PriceListClinic c ON c.code = l.code WHERE l.code <> '0'");
    // priceMode is a plain field read only in this method, so a change shows no effect until
    // setVisitType runs again.
    const bool clinicPrices = priceMode == 1;
    const Data::Clinic clinic = Socket::clinic();
    QStringList prefixes = clinicList(QStringLiteral("ServiceCode"));
    // The two HK flags lift the prefix and exclusion lists, but not for clinic prices: in mode 1
    // both lists hold whatever the flags say.
    if (!clinicPrices && clinic.parameter(QStringLiteral("ServiceCodeHK")).toBool())
        prefixes.clear();
    QStringList excluded = clinicList(QStringLiteral("ServiceCodeExclude"));
    if (!clinicPrices && clinic.parameter(QStringLiteral("ServiceCodeExcludeHK")).toBool())
        excluded.clear();
    QString filters;
    // Values are collected in the order of their placeholders: prefixes A and B with exclusion C1
    // give two LIKE terms, then NOT IN (?), and the values A%, B%, C1.
    QVariantList filterValues;
    if (!prefixes.isEmpty()) {
        QStringList terms;
        for (const QString &prefix : prefixes) {
            terms << QStringLiteral("l.code LIKE ? ESCAPE '\\'");
            filterValues << likePrefix(prefix);
        }
        filters += QStringLiteral(" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
    }
    if (!excluded.isEmpty()) {
        filters += QStringLiteral(" AND l.code NOT IN (%1)").arg(marks(excluded.size()));
        for (const QString &code : excluded)
            filterValues << code;
    }
    QString sql;
    QVariantList values;
    const bool fundCash = Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool();
    if (visitType == 0) {
        // One row of eight blank columns, so the model keeps its column layout while no type is
        // chosen.
        sql = QStringLiteral("SELECT '','','','','','','',''");
    } else if (visitType == 33) {
        sql = QStringLiteral("SELECT DISTINCT l.code, '', l.subCode, l.name, l2.name, l.sideCount, '', ''") + from
              + QStringLiteral(" AND l.type IN (20, 30) AND (c.masterId = 0 OR c.masterId = ?) "
                               "AND (c.clinicId = 1 OR c.clinicId = ?)")
              + filters + QStringLiteral(" ORDER BY l.code");
        values << int(m_masterId) << clinic.id() << filterValues;
    } else if (visitType == 52 && !fundCash) {
        // The price comes straight from the current master's entry. The prefix and exclusion
        // filters are not part of this statement, so their values must not be bound either. With
        // the fundCash setting on, type 52 takes the general branch instead.
        sql = QStringLiteral("SELECT DISTINCT l.code, c.price, l.subCode, l.name, l.name, l.sideCount, '', ''") + from
              + QStringLiteral(" AND (l.HKType & 2) AND c.masterId = ? AND c.clinicId = 0 ORDER BY l.code");
        values << int(m_masterId);
    } else {
        const QList<int> group = visitTypeGroupList(visitType);
        // An empty work group matches nothing.
        const QString groupMarks = group.isEmpty() ? QStringLiteral("NULL") : marks(group.size());
        // Only an entry with clinicId 0 supplies a price; for others the column is blank and
        // data() fills it in. Column 6 lists just those visit types of the code that belong to the
        // group.
        sql = QStringLiteral("SELECT DISTINCT l.code, (CASE WHEN c.clinicId = 0 THEN c.price ELSE '' END), l.subCode, "
                             "l.name, l2.name, l.sideCount, (SELECT group_concat(t.visitTypeID) FROM PriceListVisitTypes t "
                             "WHERE t.code = l.code AND t.visitTypeID IN (%1)), ''")
                  .arg(groupMarks)
              + from
              + QStringLiteral(" AND l.type NOT IN (20, 30) AND (c.masterId = 0 OR c.masterId = ?) AND EXISTS (SELECT 1 "
                               "FROM PriceListVisitTypes t WHERE t.code = l.code AND t.visitTypeID IN (%1))")
                    .arg(groupMarks);
        // The group's marks stand twice in the statement, in the column list and in EXISTS, with
        // the master between them. For a group of 3 and 4 and master 7 the values start 3, 4, 7,
        // 3, 4. A new clause needs its value at the matching place in this order.
        for (int code : group)
            values << code;
        values << int(m_masterId);
        for (int code : group)
            values << code;
        if (clinicPrices) {
            sql += QStringLiteral(" AND (c.clinicId = 1 OR c.clinicId = ?)");
            values << clinic.id();
        } else {
            sql += QStringLiteral(" AND c.clinicId = 0");
        }
        if (priceMode == 2)
            sql += QStringLiteral(" AND (l.HKType & 2)");
        sql += filters + QStringLiteral(" ORDER BY l.code");
        values << filterValues;
    }
    QSqlQuery query;
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        // Emptying the model keeps the former type's codes from being offered under the new type,
        // which m_visitType already holds.
        clear();
        return;
    }
    setQuery(query);
    // With SQLite the rows arrive in batches, so without this loop rowCount() would cover only the
    // first batch of a long list.
    while (canFetchMore())
        fetchMore();
}

QVariant PriceListVisitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::ToolTipRole)
        return QSqlQueryModel::data(index.siblingAtColumn(3), Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    switch (index.column()) {
    case 1: {
        // Blank text reads as 0, so a blank price and a zero price both go on to the lookup.
        const double price = QSqlQueryModel::data(index).toDouble();
        if (std::fabs(price) > 1e-12)
            return Money::text(Money::toCents(price));
        const QString code = QSqlQueryModel::data(index.siblingAtColumn(0)).toString();
        // The list's own day (an old visit's) prices it, as its master does; today when it has none.
        const QDate day = m_date.isValid() ? m_date : Socket::dateTime().date();
        const QPair<QString, qint64> key(code, day.toJulianDay());
        auto found = m_fallback.constFind(key);
        if (found == m_fallback.cend()) {
            const QString text = clinicPrice(code.toUtf8(), quint8(Socket::clinic().id()), day);
            found = m_fallback.insert(key, Money::text(Money::toCents(text.toDouble())));
        }
        return *found;
    }
    case 2: {
        const QString fundCode = QSqlQueryModel::data(index).toString();
        return fundCode == QLatin1String("0") ? QString() : fundCode;
    }
    case 3: {
        const QString name = QSqlQueryModel::data(index).toString();
        if (QSqlQueryModel::data(index.siblingAtColumn(5)).toInt() == 0)
            return name;
        // A code with a side count also shows its group: name X in group Y reads "X ( Y )". Both
        // texts go into one arg() call, so a %1 inside a name is left alone.
        return QStringLiteral("%1 ( %2 )").arg(name, QSqlQueryModel::data(index.siblingAtColumn(4)).toString());
    }
    default:
        return QSqlQueryModel::data(index, role);
    }
}

QVariant PriceListVisitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Kood");
    case 1:
        return tr("Hind");
    case 2:
        return tr("TK");
    case 3:
        return tr("Kirjeldus");
    case 7:
        return tr("Kogus");
    default:
        return QVariant();
    }
}

int PriceListVisitModel::hkType(const QByteArray &code) const
{
    // -1 covers a blank code, "0", a code without a clinicId 0 entry in the current master, and a
    // failed query. Callers must rule it out before testing bits, because -1 has all of them set.
    if (code.isEmpty() || code == "0")
        return -1;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT p.HKType FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND c.masterId = ? AND c.clinicId = 0 LIMIT 1"));
    query.bindValue(0, QString::fromUtf8(code));
    query.bindValue(1, int(m_masterId));
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return -1;
}

QByteArray PriceListVisitModel::hkSubCode(const QByteArray &code) const
{
    QSqlQuery query;
    // The sub-code is read from a clinic's entry under master 0 but judged by hkType() under the
    // current master. An empty or "0" sub-code gets -1 there and so ends as an empty result.
    query.prepare(QStringLiteral("SELECT p.subCode FROM PriceList p JOIN PriceListClinic c ON c.code = p.code "
                                 "WHERE p.code = ? AND p.code <> '0' AND c.masterId = 0 AND c.clinicId > 0 LIMIT 1"));
    query.bindValue(0, QString::fromUtf8(code));
    if (!query.exec() || !query.next())
        return QByteArray();
    const QByteArray subCode = query.value(0).toString().toUtf8();
    return hkType(subCode) == 5 ? subCode : QByteArray();
}

bool PriceListVisitModel::isHkPriceCode(const QByteArray &code) const
{
    const int type = hkType(code);
    return type >= 0 && type <= 3;
}

bool PriceListVisitModel::hasHkTypeBit2(const QByteArray &code) const
{
    const int type = hkType(code);
    return type >= 0 && (type & 2);
}

bool PriceListVisitModel::hasHkTypeBits1Or4(const QByteArray &code) const
{
    const int type = hkType(code);
    // The mask is 5: types 1, 3 and 4 pass, type 2 does not.
    return type >= 0 && (type & (1 | 4));
}

HPAppReasonModel::HPAppReasonModel(bool durationEditable, QObject *parent)
    : QSqlTableModel(parent), m_durationEditable(durationEditable)
{
    // Edits wait in the model until they are submitted, so changing a duration does not write to
    // the table by itself.
    setEditStrategy(OnManualSubmit);
    setTable(QStringLiteral("hpAppReasons"));
    setSort(10, Qt::AscendingOrder);
    select();
}

bool HPAppReasonModel::select()
{
    // setTable() reads the column list when it is called, so a table created after the constructor
    // ran needs it again. It also drops the sort, hence the second setSort().
    if (columnCount() == 0) {
        setTable(QStringLiteral("hpAppReasons"));
        setSort(10, Qt::AscendingOrder);
    }
    const bool selected = QSqlTableModel::select();
    // Titles can only be set on columns that exist. Columns 9 and 10 are skipped and keep their
    // field names.
    if (!m_titled && columnCount() >= 12) {
        m_titled = true;
        const char *titles[] = {"Globaalne", "Kood", "Nimetus", "Nimetus (ingl. k.)", "Nimetus (vene k.)", "Nimetus (soome k.)",
                                "Nominaalkestus", "Teade arstile", "Teade registratuurile", nullptr, nullptr, "Hinnakirja kood"};
        for (int column = 0; column < 12; ++column) {
            if (titles[column])
                setHeaderData(column, Qt::Horizontal, tr(titles[column]));
        }
    }
    return selected;
}

QVariant HPAppReasonModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::UserRole)
        return QSqlTableModel::data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole || !index.isValid())
        return QSqlTableModel::data(index, role);
    const QVariant stored = QSqlTableModel::data(index, Qt::DisplayRole);
    switch (index.column()) {
    case 0:
        // The column holds the local flag: a reason of the practice's own is not global.
        return stored.toBool() ? tr("ei") : tr("jah");
    case 6:
        return tr("%1 m").arg(stored.toInt());
    case 7:
    case 8:
        switch (stored.toInt()) {
        case 0: return tr("mitte kunagi");
        case 1: return tr("kestus < nominaalkestus");
        default: return tr("alati");
        }
    case 11: {
        const QString text = stored.toString();
        // The field may hold a parameter map or other text: a pCode entry is shown alone,
        // otherwise the whole text.
        const Data::StringMap params(text.toUtf8());
        return params.contains(QStringLiteral("pCode")) ? params.value(QStringLiteral("pCode")) : text;
    }
    default:
        return stored;
    }
}

void HPAppReasonModel::setHideGlobal(bool hide)
{
    // setFilter() reads the table again only if it has been read before; the select() below makes
    // the filter take effect in either case.
    setFilter(hide ? QStringLiteral("`global` = 1") : QString());
    select();
}

Qt::ItemFlags HPAppReasonModel::flags(const QModelIndex &index) const
{
    // The root has no flags, as item views and the model tester expect.
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_durationEditable && index.column() == 6)
        return Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
