/*
 * Builds two price trees from the local PriceList table and writes changed items back through SQL.
 * Both models own a tree of PriceItem nodes, made afresh inside a model reset. The leading fixed
 * columns, such as name and code, are handled here; the clinic price columns after them go to
 * AbstractVatPricesModel. Goods form a flat list, while PriceListCustomModel can put codes under
 * visit type headings, marked by the code "0". An item's tmpId decides whether saving updates or
 * inserts, and its clinic prices are written after its own row.
 */
#include "client/src/bills/clinicpricemodels.h"

#include "client/src/bills/pricelistmodel.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/bills/priceitem.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A code item from a PriceList row (columns tmpId, id, type, cat, subCat, code, name, sideCount,
// deleted, itemChanged, subCode, HKType), priced from the general list.
PriceItem *codeItem(const QSqlQuery &row, quint8 type, quint8 category)
{
    // Values are read by position, so callers must select whole PriceList rows; a shorter column
    // list would shift them. Type and category are the caller's, not columns 2 and 3, so a service
    // code carries the visit type under which it was looked up.
    Data::Price price;
    price.setId(quint16(row.value(1).toUInt()));
    price.setType(type);
    price.setCat(category);
    price.setSubCat(0);
    const QByteArray code = row.value(5).toString().toUtf8();
    price.setCode(code);
    price.setName(row.value(6).toString());
    price.setSubCode(row.value(10).toString().toUtf8());
    price.setPrices(Prices::codePriceMap(code, 0, false));
    price.setVatMap(PriceListModel::getVat(code, 0));
    auto *item = new PriceItem(price);
    item->tmpId = quint16(row.value(0).toUInt());
    item->hkType = quint8(row.value(11).toUInt());
    return item;
}

void warn(const QSqlQuery &query, const char *what)
{
    qWarning() << what << query.lastError().text();
}

// Replaces the item's clinic rows, prices with their VAT.
void writeClinicPrices(PriceItem *item)
{
    const Data::Price &price = item->price();
    // One prepared statement serves every master and clinic pair in the price map. A pair that
    // fails is logged without stopping the rest.
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO PriceListClinic (masterId, code, clinicId, price, vat) VALUES(?,?,?,?,?)"));
    const Data::Price::Prices prices = price.prices();
    for (auto master = prices.cbegin(); master != prices.cend(); ++master) {
        for (auto clinic = master->cbegin(); clinic != master->cend(); ++clinic) {
            query.bindValue(0, int(master.key()));
            query.bindValue(1, QString::fromUtf8(price.code()));
            query.bindValue(2, int(clinic.key()));
            query.bindValue(3, clinic.value());
            query.bindValue(4, price.vat(master.key(), clinic.key()));
            if (!query.exec())
                warn(query, "saveItemData:");
        }
    }
}

// groupItem puts this mark on visit type headings, so an ordinary item with the code "0" would be
// treated as a heading too.
bool isGroupCode(const QByteArray &code)
{
    return code == "0";
}

} // namespace

GoodsModel::GoodsModel(QObject *parent) : AbstractVatPricesModel(0, 20, 0, parent)
{
    setupModelData();
}

GoodsModel::~GoodsModel()
{
    delete root();
}

void GoodsModel::setupModelData()
{
    beginResetModel();
    delete root();
    auto *rootItem = new PriceItem;
    rootItem->price().setId(65535);
    rootItem->price().setType(itemType());
    setRoot(rootItem);
    QSqlQuery query;
    // Sorts on the first character, then on the rest as a number, so A2 comes before A10 because 2
    // is below 10; plain text order would reverse them. A02 and A2 tie on the number and fall back
    // to the text, A02 first.
    query.prepare(QStringLiteral("SELECT * FROM PriceList WHERE type = ? AND deleted = '0' "
                                 "ORDER BY substr(code, 1, 1), CAST(substr(code, 2) AS INTEGER), code"));
    query.bindValue(0, int(itemType()));
    if (!query.exec())
        qWarning() << "Could not setup model data for GoodsModel:" << query.lastError().text();
    while (query.next())
        rootItem->appendChild(codeItem(query, itemType(), 0));
    endResetModel();
}

// The row number is taken before the append, as it is both the place announced to the views and
// the index returned. Nothing is written here; the item reaches the database when saveItemData
// first runs on it.
QModelIndex GoodsModel::addItem(const QByteArray &code, const QString &name)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    Data::Price price;
    price.setType(itemType());
    price.setCode(code);
    price.setName(name);
    root()->appendChild(new PriceItem(price));
    endInsertRows();
    return index(row, 0);
}

// A failed statement is logged, the clinic prices are tried all the same and the result stays
// true.
bool GoodsModel::saveItemData(PriceItem *item)
{
    const Data::Price &price = item->price();
    QSqlQuery query;
    if (item->tmpId != 0) {
        query.prepare(QStringLiteral("UPDATE PriceList SET code = ?, name = ?, deleted = ?, itemChanged = 1 WHERE tmpId = ?"));
        query.bindValue(0, QString::fromUtf8(price.code()));
        query.bindValue(1, price.name());
        query.bindValue(2, price.deleted() ? 1 : 0);
        query.bindValue(3, int(item->tmpId));
        if (!query.exec())
            warn(query, "saveItemData:");
    } else {
        query.prepare(QStringLiteral("INSERT INTO PriceList (type, cat, code, name, itemChanged) VALUES(?,?,?,?,1)"));
        query.bindValue(0, int(itemType()));
        query.bindValue(1, int(price.cat()));
        query.bindValue(2, QString::fromUtf8(price.code()));
        query.bindValue(3, price.name());
        // The new row's number is kept in tmpId, so the next save of this item updates that row
        // instead of inserting a second one.
        if (query.exec())
            item->tmpId = quint16(query.lastInsertId().toUInt());
        else
            warn(query, "saveItemData:");
    }
    writeClinicPrices(item);
    return true;
}

QVariant GoodsModel::data(const QModelIndex &index, int role) const
{
    PriceItem *it = itemAt(index);
    if (it && (role == Qt::DisplayRole || role == Qt::EditRole) && index.column() < fixedColumnCount())
        return index.column() == 0 ? QVariant(it->price().name()) : QVariant(it->price().code());
    return AbstractVatPricesModel::data(index, role);
}

// Name and code are saved as soon as they are set. As flags leaves these columns without the
// editable flag, a view opens no editor on them, and such writes come from direct calls.
bool GoodsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    PriceItem *it = itemAt(index);
    if (it && role == Qt::EditRole && index.column() < fixedColumnCount()) {
        if (index.column() == 0)
            it->price().setName(value.toString());
        else
            it->price().setCode(value.toString().toUtf8());
        saveItemData(it);
        emit dataChanged(index, index);
        return true;
    }
    return AbstractVatPricesModel::setData(index, value, role);
}

QVariant GoodsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < fixedColumnCount())
        return section == 0 ? tr("Nimetus") : tr("Kood");
    return AbstractVatPricesModel::headerData(section, orientation, role);
}

Qt::ItemFlags GoodsModel::flags(const QModelIndex &index) const
{
    PriceItem *it = index.isValid() ? itemAt(index) : nullptr;
    if (!it)
        return Qt::NoItemFlags;
    if (isGroupCode(it->price().code()) || index.column() < fixedColumnCount())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return AbstractVatPricesModel::flags(index);
}

PriceListCustomModel::PriceListCustomModel(QObject *parent) : AbstractVatPricesModel(0, 10, 0, parent)
{
    setupModelData();
}

PriceListCustomModel::~PriceListCustomModel()
{
    delete root();
}

// Makes a heading from a visitTypes row that must give code first and desc1 second. The id holds
// the visit type's code, which codesOfVisitType uses to find the linked codes and passes on as
// their category. The caller owns the item.
PriceItem *PriceListCustomModel::groupItem(const QSqlQuery &visitType) const
{
    Data::Price price;
    price.setId(quint16(visitType.value(0).toUInt()));
    price.setType(itemType());
    price.setCat(0);
    price.setSubCat(0);
    price.setName(visitType.value(1).toString());
    price.setCode("0");
    return new PriceItem(price);
}

void PriceListCustomModel::setupModelData()
{
    beginResetModel();
    delete root();
    // Cleared at once, so that a failing query leaves a null root and not a pointer to the deleted
    // tree.
    setRoot(nullptr);
    QSqlQuery query;
    // The sort column is compared as a number, so 9 comes before 10, and 1.5 falls between 1 and
    // 2.
    if (query.exec(QStringLiteral("SELECT code, desc1 FROM visitTypes ORDER BY CAST(desc3 AS REAL)"))) {
        auto *rootItem = new PriceItem;
        rootItem->price().setId(65535);
        setRoot(rootItem);
        while (query.next()) {
            PriceItem *group = groupItem(query);
            rootItem->appendChild(group);
            for (PriceItem *code : codesOfVisitType(group))
                group->appendChild(code);
        }
    }
    endResetModel();
}

// The group only carries the visit type's id: its codes are never appended to it, so deleting it
// leaves them alive under the root. An unknown visit type gives a root with no rows.
void PriceListCustomModel::setVisitType(quint8 visitType)
{
    beginResetModel();
    delete root();
    auto *rootItem = new PriceItem;
    rootItem->price().setId(65535);
    setRoot(rootItem);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT code, desc1 FROM visitTypes WHERE code = ?"));
    query.bindValue(0, int(visitType));
    if (query.exec() && query.next()) {
        PriceItem *group = groupItem(query);
        for (PriceItem *code : codesOfVisitType(group))
            rootItem->appendChild(code);
        delete group;
    }
    endResetModel();
}

// Returns new items that the caller must put in a tree or delete; a failed query gives an empty
// list. A code linked to visit types 3 and 7 yields a separate item for each, with category 3 in
// one and 7 in the other. Shorter codes sort first, so P9 precedes P10.
QList<PriceItem *> PriceListCustomModel::codesOfVisitType(PriceItem *group) const
{
    QList<PriceItem *> items;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT l.* FROM PriceList l JOIN PriceListVisitTypes v ON v.code = l.code "
                                 "WHERE l.type = ? AND v.visitTypeID = ? AND l.deleted = '0' ORDER BY length(l.code), l.code"));
    query.bindValue(0, int(itemType()));
    query.bindValue(1, int(group->price().id()));
    if (!query.exec())
        return items;
    while (query.next())
        items << codeItem(query, itemType(), quint8(group->price().id()));
    return items;
}

bool PriceListCustomModel::saveItemData(PriceItem *item)
{
    const Data::Price &price = item->price();
    QSqlQuery query;
    if (item->tmpId != 0) {
        query.prepare(QStringLiteral("UPDATE PriceList SET code = ?, name = ?, deleted = ?, subCode = ?, cat = ?, itemChanged = 1 "
                                     "WHERE tmpId = ?"));
        query.bindValue(0, QString::fromUtf8(price.code()));
        query.bindValue(1, price.name());
        query.bindValue(2, price.deleted() ? 1 : 0);
        query.bindValue(3, QString::fromUtf8(price.subCode()));
        query.bindValue(4, int(price.cat()));
        query.bindValue(5, int(item->tmpId));
        if (!query.exec())
            warn(query, "saveItemData:");
    } else {
        query.prepare(QStringLiteral("INSERT INTO PriceList (type, cat, code, name, subCode, itemChanged) VALUES(?,?,?,?,?,1)"));
        query.bindValue(0, int(itemType()));
        query.bindValue(1, int(price.cat()));
        query.bindValue(2, QString::fromUtf8(price.code()));
        query.bindValue(3, price.name());
        query.bindValue(4, QString::fromUtf8(price.subCode()));
        if (query.exec())
            item->tmpId = quint16(query.lastInsertId().toUInt());
        else
            warn(query, "saveItemData:");
    }
    // An item with an empty code gets no link. Otherwise the pair is removed before it is
    // inserted, so saving the same code twice still leaves a single row for it.
    if (!price.code().isEmpty()) {
        // A code belongs to the visit type of its group, and a deleted code to none.
        QSqlQuery link;
        link.prepare(QStringLiteral("DELETE FROM PriceListVisitTypes WHERE code = ? AND visitTypeID = ?"));
        link.bindValue(0, QString::fromUtf8(price.code()));
        link.bindValue(1, int(price.cat()));
        link.exec();
        if (!price.deleted()) {
            link.prepare(QStringLiteral("INSERT INTO PriceListVisitTypes (code, visitTypeID) VALUES(?,?)"));
            link.bindValue(0, QString::fromUtf8(price.code()));
            link.bindValue(1, int(price.cat()));
            link.exec();
        }
    }
    writeClinicPrices(item);
    return true;
}

QVariant PriceListCustomModel::data(const QModelIndex &index, int role) const
{
    PriceItem *it = itemAt(index);
    if (it && (role == Qt::DisplayRole || role == Qt::EditRole) && index.column() < fixedColumnCount()) {
        const Data::Price &price = it->price();
        if ((isGroupCode(price.code()) || price.subCode() == "0") && index.column() > 0)
            return QVariant();
        switch (index.column()) {
        case 0:
            return price.name();
        case 1:
            return price.code();
        default:
            return price.subCode();
        }
    }
    // A heading's clinic columns stay blank as well. A code whose subCode is "0" loses only its
    // code and subCode cells above, and its clinic columns still go to the base class.
    if (it && isGroupCode(it->price().code()) && (role == Qt::DisplayRole || role == Qt::EditRole))
        return QVariant();
    return AbstractVatPricesModel::data(index, role);
}

// Works the other way round from GoodsModel: a fixed column takes a write under a role other than
// Qt::EditRole, while an EditRole write there passes to the base class.
bool PriceListCustomModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    PriceItem *it = itemAt(index);
    // The views edit only the clinic columns; the manager's own editors write the fixed columns
    // with other roles.
    if (it && role != Qt::EditRole && index.column() < fixedColumnCount()) {
        switch (index.column()) {
        case 0:
            it->price().setName(value.toString());
            break;
        case 1:
            it->price().setCode(value.toString().toUtf8());
            break;
        default:
            it->price().setSubCode(value.toString().toUtf8());
            break;
        }
        saveItemData(it);
        emit dataChanged(index, index);
        return true;
    }
    return AbstractVatPricesModel::setData(index, value, role);
}

QVariant PriceListCustomModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < fixedColumnCount()) {
        switch (section) {
        case 0:
            return tr("Nimetus");
        case 1:
            return tr("Kood");
        default:
            return tr("TK Kood");
        }
    }
    return AbstractVatPricesModel::headerData(section, orientation, role);
}

Qt::ItemFlags PriceListCustomModel::flags(const QModelIndex &index) const
{
    PriceItem *it = index.isValid() ? itemAt(index) : nullptr;
    if (!it)
        return Qt::NoItemFlags;
    // Headings can't be edited in any column, nor can fixed columns in any row.
    if (isGroupCode(it->price().code()) || index.column() < fixedColumnCount())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return AbstractVatPricesModel::flags(index);
}
