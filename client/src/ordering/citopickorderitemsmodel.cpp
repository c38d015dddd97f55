/*
 * Feeds a table view with the lines of one document as a flat list of rows under a hidden root
 * item. A view that finds canFetchMore true calls fetchMore, which adds a placeholder row, sends
 * the request and remembers its hash; receivePickOrderItems then swaps the whole content for the
 * received lines. The document id has to be set before that, since an empty id blocks fetching.
 * The request timer and the loaded flag together decide whether another request may go out.
 */
#include "client/src/ordering/citopickorderitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

CitoPickOrderItemsModel::CitoPickOrderItemsModel(CitoContext *context, QObject *parent)
    : QAbstractItemModel(parent), m_context(context), m_root(new Item)
{}

CitoPickOrderItemsModel::~CitoPickOrderItemsModel()
{
    delete m_root;
}

QModelIndex CitoPickOrderItemsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_root->childCount() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, m_root->child(row));
}

QModelIndex CitoPickOrderItemsModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoPickOrderItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_root->childCount();
}

int CitoPickOrderItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CitoPickOrderItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    // The internal pointer was stored as an AbstractModelItem, so it is cast back to that type
    // first; the dynamic_cast then gives null for a LoadingItem, which has no line and gets only
    // the loading text.
    auto *item = dynamic_cast<Item *>(static_cast<AbstractModelItem *>(index.internalPointer()));
    if (!item)
        return role == Qt::DisplayRole && index.column() == NameColumn ? QVariant(tr("Andmete laadimine...")) : QVariant();
    const Data::Cito::DocumentItem line = item->line();
    if (role == Qt::UserRole)
        return index.column() == IdColumn ? QVariant::fromValue(line) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case IdColumn: return line.id();
    case ProductIdColumn: return line.productId();
    case NameColumn: return line.name();
    case QuantityColumn: return line.quantity();
    // Money is shown with two decimals, so 12.5 becomes 12.50.
    case PriceColumn: return QString::number(double(line.price()), 'f', 2);
    case VatPercentColumn: return line.vatPercent();
    case SumColumn: return QString::number(double(line.sum()), 'f', 2);
    case VatSumColumn: return QString::number(double(line.vatSum()), 'f', 2);
    case TotalColumn: return QString::number(double(line.totalSum()), 'f', 2);
    default: return {};
    }
}

QVariant CitoPickOrderItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Nimetus");
    case QuantityColumn: return tr("Kogus");
    case PriceColumn: return tr("Hind");
    case VatPercentColumn: return tr("KM%");
    case SumColumn: return tr("Summa");
    case VatSumColumn: return tr("KM summa");
    case TotalColumn: return tr("Kogusumma");
    default: return {};
    }
}

bool CitoPickOrderItemsModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || m_documentId.isEmpty() || m_loaded)
        return false;
    // With an invalid timer no request is out and fetching is free; with a running one a repeat is
    // refused up to and including 5000 ms and allowed from 5001 ms.
    return !(m_requestTimer.isValid() && m_requestTimer.elapsed() <= RefetchMs);
}

void CitoPickOrderItemsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Data::Request request(Data::CitoPickOrderItemListType);
    request.setParameter(QStringLiteral("id"), m_documentId);
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    m_root->appendChild(new LoadingItem(m_root));
    endInsertRows();
    m_requestTimer.start();
    m_pendingHash = request.hash();
    m_context->send(request).then(this, &CitoPickOrderItemsModel::receivePickOrderItems);
}

void CitoPickOrderItemsModel::receivePickOrderItems(const Data::Response &response)
{
    // An answer whose hash differs from that of the latest request is dropped, so lines asked for
    // under another document id cannot fill the table.
    if (response.hash() != m_pendingHash)
        return;
    const Data::Cito::DocumentItemList lines = response.data().value<Data::Cito::DocumentItemList>();
    // The full reset also takes the placeholder away, so no separate row removal is signalled.
    beginResetModel();
    m_root->clear();
    for (const Data::Cito::DocumentItem &line : lines)
        m_root->appendChild(new Item(line, m_root));
    endResetModel();
    m_loaded = true;
    m_requestTimer.invalidate();
    m_pendingHash.clear();
}
