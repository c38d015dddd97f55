/*
 * Builds the price-list tree from the cached tables, shows it with a column per clinic, and
 * carries edits back. setupModelData() reads the rows and prices and lets TreeBuilder nest them;
 * the model's indexes then point directly at the PriceItem objects. An edit goes through setData()
 * to saveData(), which rewrites the code's local prices and marks its row as changed. savePrices()
 * later collects the marked rows, sends them over the socket and clears the marks once the write
 * has succeeded.
 */
#include "client/src/bills/pricelistmodel.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/bills/priceitem.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The tolerance is relative to the smaller amount: 10 and 10.01 differ, while a rounding error in
// the last digits does not count. Zero equals only zero, because the right side is then 0.
bool samePrice(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// The decimal comma is for display; setData() turns it back into a dot before parsing.
QString commaPrice(double price)
{
    return Money::text(Money::toCents(price)).replace(QLatin1Char('.'), QLatin1Char(','));
}

void logFailure(const QSqlQuery &query, const char *function)
{
    qDebug() << __FILE__ << function << query.lastError().text();
}

// One row of the cached PriceList, as the tree builder reads it.
struct Row
{
    int tmpId = 0;
    int id = 0;
    int cat = 0;
    int subCat = 0;
    QVariant code; // null or text
    QString name;
    int hkType = 0;

    bool isGroup() const { return code.isNull() || code.toString().isEmpty() || code.toString() == QLatin1String("0"); }
    QString codeText() const { return code.isNull() ? QString() : code.toString(); }
};

// SQLite orders null codes first, then by text.
bool byCode(const Row *a, const Row *b)
{
    if (a->code.isNull() != b->code.isNull())
        return a->code.isNull();
    const int order = a->codeText().compare(b->codeText());
    // Equal codes fall back to tmpId, so the order does not depend on how the rows were read.
    return order != 0 ? order < 0 : a->tmpId < b->tmpId;
}

// Builds the tree from the rows of one price-list type and the prices of its codes, in memory:
// two queries for the whole list instead of one per group and code.
class TreeBuilder
{
public:
    QList<Row> rows;
    QHash<QString, QMap<quint8, double>> prices; // code -> clinic -> price under the model's master
    quint8 type = 0;
    quint8 masterId = 0;

    // Fills a group with rows of its own category. A group with a subCat takes the rows sharing
    // it; a group with subCat 0 takes sub-groups and the codes without a subCat. `ancestors` holds
    // the tmpIds of the group rows on the current path and must already contain this group's own.
    void loadChildren(PriceItem *group, const Row &groupRow, QSet<int> &ancestors) const
    {
        QList<const Row *> selected;
        for (const Row &row : rows) {
            if (row.cat != groupRow.cat || row.id == groupRow.id)
                continue;
            if (groupRow.subCat != 0) {
                if (row.subCat != groupRow.subCat)
                    continue;
            } else if (!(row.isGroup() || row.subCat == 0)) {
                continue;
            }
            // The pointers refer into `rows`, which must not change while the tree is being built.
            selected << &row;
        }
        std::stable_sort(selected.begin(), selected.end(), byCode);
        // One row per sub-group: the rows after a sub-group's own row with the same sub-category
        // are its codes, which the sub-group loads itself.
        int lastSubCat = 255;
        bool lastWasGroup = true;
        // Two neighbouring group rows of subCat 4 give one item: the first sets lastSubCat to 4
        // and lastWasGroup to true, so the second is skipped. Codes that follow one another with
        // the same subCat all stay, since lastWasGroup is false after the first.
        for (const Row *row : selected) {
            if (lastWasGroup && row->subCat == lastSubCat)
                continue;
            lastSubCat = row->subCat;
            lastWasGroup = row->isGroup();
            // The item has no parent yet, so it can simply be deleted if it turns out to have no
            // children or no price.
            auto *item = new PriceItem(itemPrice(*row));
            item->tmpId = quint16(row->tmpId);
            item->hkType = quint8(row->hkType);
            if (row->isGroup()) {
                // Two group rows with the same category and subCat select each other; without this
                // check the recursion would not end.
                if (ancestors.contains(row->tmpId)) {
                    delete item;
                    continue;
                }
                ancestors.insert(row->tmpId);
                loadChildren(item, *row, ancestors);
                // Taking the row out again keeps the set to the current path, so the same row may
                // still appear in another branch.
                ancestors.remove(row->tmpId);
                if (item->childCount() == 0) {
                    delete item;
                    continue;
                }
            } else {
                // A code without a price in the loaded rows is not listed, and a group left with
                // no children goes with it.
                const auto found = prices.constFind(row->codeText());
                if (found == prices.cend() || found->isEmpty()) {
                    delete item;
                    continue;
                }
                Data::Price::Prices map;
                // All prices found are filed under the model's master, including those read from
                // rows of masterId 0.
                map.insert(masterId, *found);
                item->price().setPrices(map);
            }
            group->appendChild(item);
        }
    }

    Data::Price itemPrice(const Row &row) const
    {
        Data::Price price;
        price.setId(quint16(row.id));
        price.setType(type);
        price.setCat(quint8(row.cat));
        price.setSubCat(quint8(row.subCat));
        // A null code is left unset on the price instead of being stored as text.
        if (!row.code.isNull())
            price.setCode(row.codeText().toUtf8());
        price.setName(row.name);
        return price;
    }
};

} // namespace

PriceListModel::PriceListModel(quint8 masterId, quint8 type, quint8 minCat, QObject *parent)
    : QAbstractItemModel(parent), m_root(new PriceItem), m_masterId(masterId), m_type(type), m_minCat(minCat)
{
    m_root->price().setId(65535);
    // Lists of types 10 and 20 start empty and are filled only when setupModelData() is called.
    if (type != 10 && type != 20)
        setupModelData();
    // Counted once here for columnCount(); setupModelData() reloads the clinics' names but not
    // this number.
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT count(*) FROM ClinicList WHERE id > 1")) && query.next())
        m_otherClinics = query.value(0).toInt();
}

PriceListModel::~PriceListModel()
{
    delete m_root;
}

Data::Price::VatMap PriceListModel::getVat(const QByteArray &code, quint8 masterId, const QDate &date)
{
    return Prices::vatMap(code, masterId, date);
}

void PriceListModel::setupModelData()
{
    // Existing indexes hold raw PriceItem pointers, so the items may be deleted only inside a
    // model reset. Each way out of this method has to call endResetModel().
    beginResetModel();
    m_root->deleteChildren();
    m_clinics.clear();
    TreeBuilder builder;
    builder.type = m_type;
    builder.masterId = m_masterId;
    QSqlQuery rows;
    rows.prepare(QStringLiteral("SELECT tmpId, id, cat, subCat, code, name, HKType FROM PriceList "
                                "WHERE type = ? AND deleted = '0' ORDER BY tmpId"));
    rows.bindValue(0, int(m_type));
    if (!rows.exec()) {
        logFailure(rows, Q_FUNC_INFO);
        endResetModel();
        return;
    }
    while (rows.next()) {
        Row row;
        row.tmpId = rows.value(0).toInt();
        row.id = rows.value(1).toInt();
        row.cat = rows.value(2).toInt();
        row.subCat = rows.value(3).toInt();
        row.code = rows.value(4);
        row.name = rows.value(5).toString();
        row.hkType = rows.value(6).toInt();
        builder.rows << row;
    }
    // Rows of masterId 0 come first and the master's own rows later, so insert() lets the own
    // price replace the general one. With 10 under masterId 0 and 12 under the model's master for
    // the same clinic, 12 stands; a clinic with only the general price keeps 10.
    QSqlQuery prices;
    prices.prepare(QStringLiteral(
        "SELECT c.code, c.clinicId, c.price FROM PriceListClinic c WHERE (c.masterId = 0 OR c.masterId = ?) "
        "AND c.code IN (SELECT code FROM PriceList WHERE type = ? AND deleted = '0') ORDER BY c.masterId <> 0"));
    prices.bindValue(0, int(m_masterId));
    prices.bindValue(1, int(m_type));
    if (prices.exec()) {
        while (prices.next())
            builder.prices[prices.value(0).toString()].insert(quint8(prices.value(1).toUInt()), prices.value(2).toDouble());
    } else {
        // Building continues without prices, which leaves the tree empty, because codes without a
        // price are dropped.
        logFailure(prices, Q_FUNC_INFO);
    }

    QList<const Row *> tops;
    // The top level consists of group rows without a subCat, from category m_minCat upwards. The
    // stable sort keeps rows of one category in tmpId order.
    for (const Row &row : builder.rows) {
        if (row.subCat == 0 && row.cat >= m_minCat && row.isGroup())
            tops << &row;
    }
    std::stable_sort(tops.begin(), tops.end(), [](const Row *a, const Row *b) { return a->cat < b->cat; });
    for (const Row *top : tops) {
        auto *group = new PriceItem(builder.itemPrice(*top));
        group->tmpId = quint16(top->tmpId);
        group->hkType = quint8(top->hkType);
        // The top row starts the path, so that no group below can take it in again.
        QSet<int> ancestors{top->tmpId};
        builder.loadChildren(group, *top, ancestors);
        if (group->childCount() > 0)
            m_root->appendChild(group);
        else
            delete group;
    }

    // The clinic with id 1 comes first and the rest follow by name. Columns from 3 on use this
    // order: headerData() and clinicOfColumn() both take position column - 3.
    QSqlQuery clinics;
    if (clinics.exec(QStringLiteral("SELECT id, name FROM ClinicList ORDER BY id = 1 DESC, name ASC"))) {
        while (clinics.next()) {
            Data::Clinic clinic;
            clinic.setId(clinics.value(0).toUInt());
            clinic.setName(clinics.value(1).toString());
            m_clinics << clinic;
        }
    } else {
        logFailure(clinics, Q_FUNC_INFO);
    }
    endResetModel();
}

// Writes the item's prices to the local tables only; nothing is sent until savePrices() finds the
// mark set here.
void PriceListModel::saveData(PriceItem *item)
{
    if (!item)
        return;
    const QString code = QString::fromUtf8(item->price().code());
    // An item without a local row has nothing to mark, but its prices are still written below.
    if (item->tmpId != 0) {
        QSqlQuery mark;
        mark.prepare(QStringLiteral("UPDATE PriceList SET itemChanged = ? WHERE tmpId = ?"));
        mark.bindValue(0, 1);
        mark.bindValue(1, int(item->tmpId));
        if (!mark.exec())
            logFailure(mark, Q_FUNC_INFO);
    }
    // The rows are rewritten from the item's prices; the clinics keep the VAT they had, the
    // current master's where both lists had one.
    QHash<quint8, QVariant> vat;
    QSqlQuery read;
    read.prepare(QStringLiteral("SELECT clinicId, vat FROM PriceListClinic WHERE (masterId = 0 OR masterId = ?) AND code = ? "
                                "ORDER BY masterId <> 0"));
    read.bindValue(0, int(m_masterId));
    read.bindValue(1, code);
    if (read.exec()) {
        while (read.next()) {
            // A null VAT is passed over, so an empty value in the master's own row does not hide
            // the one from masterId 0.
            if (!read.value(1).isNull())
                vat.insert(quint8(read.value(0).toUInt()), read.value(1));
        }
    }
    QSqlQuery remove;
    // This has to come after the VAT was read, since the item's prices do not carry it. The rows
    // of masterId 0 go too, as their prices were merged into the item's map when the tree was
    // built.
    remove.prepare(QStringLiteral("DELETE FROM PriceListClinic WHERE (masterId = 0 OR masterId = ?) AND code = ?"));
    remove.bindValue(0, int(m_masterId));
    remove.bindValue(1, code);
    remove.exec();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO PriceListClinic (masterId, code, clinicId, price, vat) VALUES(?,?,?,?,?)"));
    const Data::Price::Prices prices = item->price().prices();
    for (auto master = prices.cbegin(); master != prices.cend(); ++master) {
        // A clinic that setData() removed from the map gets no new row, which is how a deleted
        // price disappears from the table.
        for (auto clinic = master->cbegin(); clinic != master->cend(); ++clinic) {
            insert.bindValue(0, int(master.key()));
            insert.bindValue(1, code);
            insert.bindValue(2, int(clinic.key()));
            insert.bindValue(3, clinic.value());
            // A clinic that had no VAT gets a null of type double, stored as NULL and not as 0.
            insert.bindValue(4, vat.value(clinic.key(), QVariant(QVariant::Double)));
            insert.exec();
        }
    }
}

// Returns false only when the list could not be written to the socket. `sent` is emptied first and
// filled only on success, so after a failure it holds nothing.
bool PriceListModel::savePrices(QWidget *messageParent, Data::PriceList *sent)
{
    if (sent)
        sent->clear();
    QSqlQuery changed;
    changed.prepare(QStringLiteral("SELECT id, type, cat, code, name, deleted, tmpId, subCode FROM PriceList "
                                   "WHERE itemChanged = ? AND ifnull(code, '') <> '' AND ifnull(name, '') <> ''"));
    changed.bindValue(0, 1);
    if (!changed.exec())
        logFailure(changed, Q_FUNC_INFO);
    Data::PriceList list;
    while (changed.next()) {
        const QString code = changed.value(3).toString();
        const int tmpId = changed.value(6).toInt();
        const bool deleted = changed.value(5).toInt() != 0;
        QSqlQuery older;
        older.prepare(QStringLiteral("SELECT 1 FROM PriceList WHERE code = ? AND tmpId < ? AND deleted = '0' LIMIT 1"));
        older.bindValue(0, code);
        older.bindValue(1, tmpId);
        // Example: live rows 12 and 40 share a code and 40 is marked. Row 40 is set to deleted,
        // its category link is removed and it is not sent; row 12 is sent only if it is marked
        // itself. A row already deleted skips this and is sent with its deleted flag.
        if (older.exec() && older.next() && !deleted) {
            // A second live row of a code already listed: the older one stands, this one goes.
            QSqlQuery drop;
            drop.prepare(QStringLiteral("UPDATE PriceList SET deleted = '1' WHERE tmpId = ?"));
            drop.bindValue(0, tmpId);
            drop.exec();
            QSqlQuery unlink;
            unlink.prepare(QStringLiteral("DELETE FROM PriceListVisitTypes WHERE code = ? AND visitTypeID = ?"));
            unlink.bindValue(0, code);
            unlink.bindValue(1, changed.value(2).toInt());
            unlink.exec();
            continue;
        }
        Data::Price price;
        price.setId(quint16(changed.value(0).toUInt()));
        price.setType(quint8(changed.value(1).toUInt()));
        price.setCode(code.toUtf8());
        price.setSubCode(changed.value(7).toString().toUtf8());
        price.setName(changed.value(4).toString());
        price.setDeleted(deleted);
        // Prices and VAT are read back from the tables, not from the tree, so rows of other
        // price-list types can be sent as well.
        price.setPrices(Prices::codePriceMap(code.toUtf8(), m_masterId, true));
        price.setVatMap(getVat(code.toUtf8(), m_masterId));
        // Except for type 20, a price carries the groups linked to its code; without any link its
        // own category serves as the group.
        if (price.type() != 20) {
            QSqlQuery groups;
            groups.prepare(QStringLiteral("SELECT visitTypeID FROM PriceListVisitTypes WHERE code = ?"));
            groups.bindValue(0, code);
            bool any = false;
            if (groups.exec()) {
                while (groups.next()) {
                    price.addGroup(quint8(groups.value(0).toUInt()));
                    any = true;
                }
            }
            if (!any)
                price.addGroup(quint8(changed.value(2).toUInt()));
        }
        list << price;
    }
    // With nothing to send no connection is needed, and the call succeeds.
    if (!list.isEmpty()) {
        Socket *socket = Socket::instance();
        const Data::Response push(Data::PriceListType, QVariant::fromValue(list), QString());
        if (!socket || !socket->write(push.toVariant())) {
            Notifier::warning(messageParent, QCoreApplication::translate("PriceListModel", "Hinnakirja salvestamine"),
                              BillChanges::notSentText());
            // The marks are still set at this point, so the next call collects the same rows
            // again.
            return false;
        }
    }
    QSqlQuery clear;
    clear.exec(QStringLiteral("UPDATE PriceList SET itemChanged = '0'"));
    if (sent)
        *sent = list;
    return true;
}

// The pointer is the one createIndex() stored, so only indexes of this model may be passed in.
PriceItem *PriceListModel::item(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<PriceItem *>(index.internalPointer()) : nullptr;
}

QModelIndex PriceListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount(parent) || row < 0)
        return QModelIndex();
    // An invalid parent stands for the invisible root. All columns of a row share the same item
    // pointer.
    PriceItem *parentItem = parent.isValid() ? item(parent) : m_root;
    PriceItem *child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex PriceListModel::parent(const QModelIndex &index) const
{
    PriceItem *child = item(index);
    if (!child)
        return QModelIndex();
    PriceItem *parentItem = child->parent();
    // Top-level items report no parent, so the root never appears as an index. Other parents are
    // given in column 0, the only column that has children.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int PriceListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    PriceItem *parentItem = parent.isValid() ? item(parent) : m_root;
    return parentItem ? parentItem->childCount() : 0;
}

int PriceListModel::columnCount(const QModelIndex &) const
{
    // With two clinics besides id 1 there are six columns: name, code, column 2 and three clinics.
    // If no clinics are loaded or the first has no name, there are five.
    const bool noCompany = m_clinics.isEmpty() || m_clinics.first().name().isEmpty();
    return 4 + m_otherClinics - (noCompany ? 1 : 0);
}

// Maps a column to the clinic id under which its price is stored. Column 2 uses id 0, but 0 also
// comes back for columns 0 and 1 and for positions past the clinic list, so it does not identify
// column 2 by itself.
quint8 PriceListModel::clinicOfColumn(int column) const
{
    if (column == 2)
        return 0;
    if (column == 3)
        return 1;
    const int position = column - 3;
    return position >= 0 && position < m_clinics.size() ? quint8(m_clinics.at(position).id()) : 0;
}

QVariant PriceListModel::data(const QModelIndex &index, int role) const
{
    PriceItem *it = item(index);
    if (!it)
        return QVariant();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (column <= 1 || column == columnCount() - 1)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Data::Price &price = it->price();
    if (column == 0)
        return price.name();
    if (column == 1)
        return price.code() == "0" ? QString() : QString::fromUtf8(price.code());
    const quint8 clinic = clinicOfColumn(column);
    const QMap<quint8, double> prices = price.prices().value(m_masterId);
    const double value = prices.value(clinic);
    if (column == 2)
        return Prices::isZero(value) ? QString() : commaPrice(value);
    // Clinic 1 shows a stored zero, because the test is whether an entry exists. Column 2 leaves a
    // zero blank, and the other clinics leave blank whatever is below 0.01.
    if (column == 3)
        return prices.contains(1) ? commaPrice(value) : QString();
    return Prices::isZero(value) || value < 0.01 ? QString() : commaPrice(value);
}

bool PriceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    PriceItem *it = item(index);
    if (role != Qt::EditRole || !it)
        return false;
    const quint8 clinic = clinicOfColumn(index.column());
    bool ok = false;
    // Both "12,5" and "12.5" give 12.5. Empty or unreadable text counts as 0 and so removes the
    // clinic's price.
    double newPrice = value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        newPrice = 0;
    const double oldPrice = it->price().price(m_masterId, clinic);
    // An unchanged price is not saved, which keeps the row from being marked and sent for nothing.
    if (!samePrice(oldPrice, newPrice)) {
        if (Prices::isZero(newPrice)) {
            Data::Price::Prices prices = it->price().prices();
            prices[m_masterId].remove(clinic);
            // An emptied master entry is removed as well, so the item is left without an empty
            // price map.
            if (prices.value(m_masterId).isEmpty())
                prices.remove(m_masterId);
            it->price().setPrices(prices);
        } else {
            it->price().setPrice(m_masterId, clinic, newPrice);
        }
        saveData(it);
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PriceListModel::flags(const QModelIndex &index) const
{
    PriceItem *it = item(index);
    // The invisible root takes nothing (item-model rule).
    if (!it)
        return Qt::NoItemFlags;
    if (it->price().code() == "0")
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Columns 0 to 2 stay read-only, which also keeps editors away from the columns that
    // clinicOfColumn() maps to 0. Items with hkType 5 and the code 5999 cannot be edited in the
    // clinic columns either.
    if (index.column() >= 3 && it->hkType != 5 && it->price().code() != "5999")
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant PriceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Nimetus");
    case 1:
        return tr("Kood");
    case 2:
        return tr("TK hind");
    default: {
        const int position = section - 3;
        return position >= 0 && position < m_clinics.size() ? m_clinics.at(position).name() : QString();
    }
    }
}
