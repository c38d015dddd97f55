/*
 * Presents a tree of price items through Qt's model interface, with the clinic list and the
 * display precision read once at construction. The cell methods first let clinicColumn turn a
 * column into a clinic position and a price-or-VAT flag, then take the item from the index through
 * itemAt. An edit changes the item in memory, hands it to the subclass for storing and then tells
 * the views. No rows appear until the subclass has set a root.
 */
#include "client/src/bills/abstractvatpricesmodel.h"
#include "client/src/bills/pricelookups.h"

#include "client/src/bills/priceitem.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

class AbstractVatPricesModelPrivate
{
public:
    void loadClinics()
    {
        QSqlQuery query;
        // The comparison id = 1 sorts as 1 or 0, so descending order puts clinic 1 first. If the
        // query fails the list stays empty and the model has no clinic columns.
        if (!query.exec(QStringLiteral("SELECT id, name FROM ClinicList ORDER BY id = 1 DESC, name ASC"))) {
            qWarning() << "Unable to load clinics list:" << query.lastError().text();
            return;
        }
        while (query.next()) {
            Data::Clinic clinic;
            clinic.setId(query.value(0).toUInt());
            clinic.setName(query.value(1).toString());
            clinics << clinic;
        }
    }

    QList<Data::Clinic> clinics;
    int precision = 2;
};

namespace {

QString numberWithComma(double value, int decimals)
{
    return QString::number(Money::round(value, decimals), 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

AbstractVatPricesModel::AbstractVatPricesModel(quint8 priceKey, quint8 itemType, quint8 category, QObject *parent)
    : QAbstractItemModel(parent), d(new AbstractVatPricesModelPrivate), m_priceKey(priceKey), m_itemType(itemType),
      m_category(category)
{
    d->precision = Socket::value("Bills/serviceComma", Data::FirmLevel, 2).toInt();
    d->loadClinics();
}

AbstractVatPricesModel::~AbstractVatPricesModel() = default;

Data::Clinic AbstractVatPricesModel::clinic(int position) const
{
    return d->clinics.value(position);
}

PriceItem *AbstractVatPricesModel::itemAt(const QModelIndex &index) const
{
    // An invalid index stands for the root, which is null until setRoot is called; index and
    // rowCount check for that.
    return index.isValid() ? static_cast<PriceItem *>(index.internalPointer()) : m_root;
}

bool AbstractVatPricesModel::clinicColumn(int column, int *position, bool *vat) const
{
    // With 3 fixed columns and 2 clinics, columns 3 to 6 belong to clinics: column 6 gives k = 3,
    // so position 1 and VAT, and column 7 is refused. On false the two outputs are left untouched.
    const int k = column - fixedColumnCount();
    if (k < 0 || k >= 2 * d->clinics.size())
        return false;
    *position = k / 2;
    *vat = k % 2 == 1;
    return true;
}

QModelIndex AbstractVatPricesModel::index(int row, int column, const QModelIndex &parent) const
{
    PriceItem *parentItem = itemAt(parent);
    if (!parentItem || row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    // The index carries the item's raw pointer, so a subclass that replaces or frees items must
    // reset the model or remove the rows properly.
    PriceItem *child = parentItem->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex AbstractVatPricesModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    PriceItem *parentItem = itemAt(child)->parent();
    // Top-level items hang under the root, which has no index of its own, so their parent is the
    // invalid index. Other parents are given in column 0, the one column that rowCount lets have
    // children.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int AbstractVatPricesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    PriceItem *item = itemAt(parent);
    return item ? item->childCount() : 0;
}

int AbstractVatPricesModel::columnCount(const QModelIndex &) const
{
    return fixedColumnCount() + 2 * d->clinics.size();
}

QVariant AbstractVatPricesModel::data(const QModelIndex &index, int role) const
{
    int position = 0;
    bool vat = false;
    if (!index.isValid() || !clinicColumn(index.column(), &position, &vat))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == columnCount() - 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Data::Price &price = itemAt(index)->price();
    const quint8 clinicId = quint8(d->clinics.at(position).id());
    if (vat) {
        const double rate = price.vat(m_priceKey, clinicId);
        if (role == Qt::EditRole)
            return rate;
        // The rate is kept as a fraction and shown as whole percent: 0.2 reads 20, while 0.004
        // rounds to 0 and leaves the cell blank. The edit role above gets the raw fraction.
        const qint64 percent = std::llround(rate * 100);
        return percent == 0 ? QVariant() : QVariant(QString::number(percent));
    }
    const double amount = price.price(m_priceKey, clinicId);
    // Editors get the same comma text as the display, and setData turns the comma back into a
    // point.
    return Prices::isZero(amount) ? QString() : numberWithComma(amount, d->precision);
}

bool AbstractVatPricesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    int position = 0;
    bool vat = false;
    if (role != Qt::EditRole || !index.isValid() || !clinicColumn(index.column(), &position, &vat))
        return false;
    PriceItem *item = itemAt(index);
    Data::Price &price = item->price();
    const quint8 clinicId = quint8(d->clinics.at(position).id());
    QModelIndex last = index;
    if (vat) {
        price.setVat(m_priceKey, clinicId, value.toDouble());
    } else {
        double amount = value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // Text that is no number parses as 0, so it ends up here together with negative amounts
        // and those under one cent: "abc", "-5" and "0,004" all store a zero price.
        if (amount < 0.01)
            amount = 0;
        price.setPrice(m_priceKey, clinicId, amount);
        // No VAT on what costs nothing.
        if (amount == 0) {
            price.setVat(m_priceKey, clinicId, 0);
            // The VAT cell is the right neighbour of the price cell, so the range reported below
            // covers both changed values.
            last = index.sibling(index.row(), index.column() + 1);
        }
    }
    saveItemData(item);
    emit dataChanged(index, last);
    return true;
}

QVariant AbstractVatPricesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    int position = 0;
    bool vat = false;
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !clinicColumn(section, &position, &vat))
        return QVariant();
    return vat ? tr("KM%") : d->clinics.at(position).name();
}

Qt::ItemFlags AbstractVatPricesModel::flags(const QModelIndex &index) const
{
    int position = 0;
    bool vat = false;
    // The root is no cell: Qt's views and proxies take flags there as what may be dropped on it.
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!clinicColumn(index.column(), &position, &vat))
        return Qt::ItemIsEnabled;
    const Qt::ItemFlags open = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!vat)
        return open | Qt::ItemIsEditable;
    const quint8 clinicId = quint8(d->clinics.at(position).id());
    // A VAT rate can be edited only beside a non-zero price, in step with setData, which clears
    // the rate when the price becomes zero.
    return Prices::isZero(itemAt(index)->price().price(m_priceKey, clinicId)) ? open : open | Qt::ItemIsEditable;
}
