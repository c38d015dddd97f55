/*
 * Keeps a local copy of the basket lines and serves them to views as a flat table. A load clears
 * the rows, sends the list request and remembers its hash; the answer is taken only while that
 * hash is pending, and only a successful one marks the basket as loaded. Edits in a view and calls
 * from code change quantities through the same blocking method, which needs a loaded basket and
 * applies the lines the supplier reports back. After a load or an applied change the basket
 * manager is asked to refresh the header.
 */
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/ordering/citobasketmanager.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

#include <QColor>

#include <cmath>

CitoBasketItemsModel::CitoBasketItemsModel(CitoContext *context) : m_context(context)
{
    connect(context, &CitoContext::resetRequested, this, &CitoBasketItemsModel::clear);
    CitoBasketManager *manager = context->basketManager();
    connect(manager, &CitoBasketManager::emptied, this, &CitoBasketItemsModel::clear);
    connect(manager, &CitoBasketManager::confirmed, this, &CitoBasketItemsModel::clear);
}

CitoBasketItemsModel::~CitoBasketItemsModel() = default;

QModelIndex CitoBasketItemsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex CitoBasketItemsModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoBasketItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int CitoBasketItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CitoBasketItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Data::Cito::BasketItem &item = m_items.at(index.row());
    if (role == Qt::BackgroundRole)
        return item.flag1() || item.flag2() ? QVariant(QColor(QStringLiteral("#ADD8E6"))) : QVariant();
    // The id column hands out the whole record under this role; the basket manager collects the
    // lines of an order this way.
    if (role == Qt::UserRole)
        return index.column() == IdColumn ? QVariant::fromValue(item) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case IdColumn: return item.id();
    case ProductIdColumn: return item.productId();
    case NameColumn: return item.name();
    case DiscountColumn: return CitoTexts::discount(item.discountPercent());
    case ProducerColumn: return item.producerName();
    case PriceColumn:
        // An editor gets the bare number, the display gets text with two decimals: 3.5 reads as
        // "3.50".
        return role == Qt::EditRole ? QVariant(double(item.price())) : QVariant(QString::number(double(item.price()), 'f', 2));
    case QuantityColumn: return item.quantity();
    case SumColumn: return CitoTexts::amountWithVat(item.price(), item.quantity(), item.vatPercent());
    default: return {};
    }
}

QVariant CitoBasketItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn: return tr("Nimetus");
        case DiscountColumn: return tr("Soodustus");
        case ProducerColumn: return tr("Tootja");
        case PriceColumn: return tr("Hind*");
        case QuantityColumn: return tr("Kogus");
        case SumColumn: return tr("Summa+KM*");
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (section == PriceColumn)
            return tr("Hind sisaldab soodustust");
        if (section == SumColumn)
            return tr("Summa sisaldab soodustust");
    }
    return {};
}

Qt::ItemFlags CitoBasketItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (index.column() == QuantityColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CitoBasketItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != QuantityColumn)
        return false;
    bool numeric = false;
    const int quantity = value.toInt(&numeric);
    // A negative quantity would wrap to a huge one on the wire: refused here.
    if (!numeric || quantity < 0)
        return false;
    // Blocks until the supplier answers or the wait runs out. The row is rewritten from the answer
    // in updateItems, which also notifies the views, so nothing is stored or emitted here.
    return setProductQuantity(m_items.at(index.row()).productId(), quantity).ok();
}

bool CitoBasketItemsModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || m_loaded)
        return false;
    // A read in flight or recently failed holds views off for RefetchMs: 3000 ms after the request
    // this is false, at 5001 ms a new one may go out. Once loaded, even a basket with no lines is
    // not fetched again from here.
    return !(m_requestTimer.isValid() && m_requestTimer.elapsed() <= RefetchMs);
}

void CitoBasketItemsModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        reload();
}

void CitoBasketItemsModel::reload()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    const Data::Request request(Data::CitoBasketItemListType);
    // Set before sending, because the answer is recognised by this hash.
    m_pendingHash = request.hash();
    m_loaded = false;
    m_requestTimer.start();
    m_pendingRead = m_context->send(request).then(this, &CitoBasketItemsModel::receiveBasketList);
}

void CitoBasketItemsModel::receiveBasketList(const Data::Response &response)
{
    // The same answer can come here twice: from the continuation set in reload and from a change
    // waiting on the same read. Whichever comes first clears the pending hash, so the second no
    // longer matches and cannot insert the lines again.
    if (response.hash() != m_pendingHash)
        return;
    const Data::Cito::BasketItemList items = response.data().value<Data::Cito::BasketItemList>();
    if (!items.isEmpty()) {
        // Relies on m_items being empty, as reload leaves it: a basket of 3 lines is announced as
        // rows 0 to 2.
        beginInsertRows(QModelIndex(), 0, items.size() - 1);
        m_items = items;
        endInsertRows();
    }
    m_pendingHash.clear();
    // A basket that could not be read stays unread: the guard's timer keeps running, and the
    // next fetch after it asks again instead of taking the basket for an empty one.
    if (response.status() != Data::StatusSuccess) {
        reloadHeader();
        return;
    }
    m_loaded = true;
    m_requestTimer.invalidate();
    reloadHeader();
}

void CitoBasketItemsModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

int CitoBasketItemsModel::rowOfProduct(qint64 productId) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (qint64(m_items.at(row).productId()) == productId)
            return row;
    }
    return -1;
}

int CitoBasketItemsModel::productQuantity(qint64 productId) const
{
    const int row = rowOfProduct(productId);
    return row < 0 ? 0 : m_items.at(row).quantity();
}

Data::Cito::BasketItemChangeResponse CitoBasketItemsModel::setProductQuantity(qint64 productId, int quantity)
{
    if (quantity < 0)
        return {};
    // Unread, the basket would take a product already in it for one without a line and ask for a
    // second line: the change waits for the basket first, and is not sent when it cannot be read.
    if (!m_loaded) {
        // A read already under way is reused, otherwise one is started. Together with the wait for
        // the change itself, a call can block for twice ChangeWaitMs, 14000 ms.
        if (m_pendingHash.isEmpty())
            reload();
        receiveBasketList(m_pendingRead.waitForResult(ChangeWaitMs, Data::Response()));
        if (!m_loaded)
            return {};
    }
    Data::Request request(Data::CitoBasketType);
    const int row = rowOfProduct(productId);
    // A product already in the basket is changed through its line id, any other is added by its
    // product id, which keeps a product to one line.
    if (row >= 0) {
        request.setAction(Data::ChangeAction);
        request.setParameter(QStringLiteral("basketItemId"), m_items.at(row).id());
    } else {
        request.setAction(Data::AddAction);
        request.setParameter(QStringLiteral("productId"), QVariant(qint64(productId)));
    }
    request.setParameter(QStringLiteral("quantity"), QVariant(int(quantity)));
    const Data::Response response = m_context->send(request).waitForResult(ChangeWaitMs, Data::Response());
    const Data::Cito::BasketItemChangeResponse answer = response.data().value<Data::Cito::BasketItemChangeResponse>();
    // An answer that did arrive but refuses the change leaves the rows alone and goes back to the
    // caller.
    if (answer.ok()) {
        updateItems(answer.items());
        removeItems(answer.removedIds());
    } else if (response.status() == Data::StatusFailed || response.hash().isEmpty()) {
        // No answer in time: the supplier may still have applied the change, so the lines and
        // the totals are fetched again rather than left as they were.
        reload();
    }
    return answer;
}

void CitoBasketItemsModel::updateItems(const Data::Cito::BasketItemList &items)
{
    for (const Data::Cito::BasketItem &item : items) {
        int row = -1;
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).id() == item.id()) {
                row = i;
                break;
            }
        }
        if (row >= 0) {
            m_items[row] = item;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            continue;
        }
        // A new line goes before the first name that is not smaller, so rows sorted by name stay
        // sorted: with A and C present, B lands at row 1. A name equal to an existing one goes
        // ahead of it.
        int at = m_items.size();
        for (int i = 0; i < m_items.size(); ++i) {
            if (!(m_items.at(i).name() < item.name())) {
                at = i;
                break;
            }
        }
        beginInsertRows(QModelIndex(), at, at);
        m_items.insert(at, item);
        endInsertRows();
    }
    reloadHeader();
}

void CitoBasketItemsModel::removeItems(const QStringList &ids)
{
    for (const QString &id : ids) {
        // Each removal shifts the rows below it, so the search starts from the top for every id;
        // an id without a row is passed over.
        for (int row = 0; row < m_items.size(); ++row) {
            if (m_items.at(row).id() == id) {
                beginRemoveRows(QModelIndex(), row, row);
                m_items.removeAt(row);
                endRemoveRows();
                break;
            }
        }
    }
    reloadHeader();
}

void CitoBasketItemsModel::reloadHeader()
{
    m_context->basketManager()->reloadHeader();
}
