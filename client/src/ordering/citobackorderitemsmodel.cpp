/*
 * Presents the back orders of a period as a flat table loaded on demand. When a view asks for
 * more, fetchMore() shows a placeholder row and sends a request; receiveBackOrderList() replaces
 * the placeholder with the answer's unfinished items and reports their count and stock state to
 * the manager. reset() empties the table so that it can be fetched again, and m_lastGood lets a
 * failed reload bring back the former rows.
 */
#include "client/src/ordering/citobackorderitemsmodel.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/ordering/citobackordermanager.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

#include <cmath>

namespace {
constexpr int Finished = -1;

} // namespace

CitoBackOrderItemsModel::CitoBackOrderItemsModel(CitoContext *context) : m_context(context)
{
    connect(context, &CitoContext::resetRequested, this, [this] {
        // A requested reset forgets the last good rows as well; a changed quantity only reloads,
        // so a failed answer can still restore them.
        m_lastGood.clear();
        reset();
    });
    connect(context->backOrderManager(), &CitoBackOrderManager::productQuantityChanged, this,
            &CitoBackOrderItemsModel::reset);
}

CitoBackOrderItemsModel::~CitoBackOrderItemsModel() = default;

QModelIndex CitoBackOrderItemsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex CitoBackOrderItemsModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoBackOrderItemsModel::rowCount(const QModelIndex &parent) const
{
    // While loading, one row follows the items: 3 items give 4 rows, and row 3 is the placeholder.
    // m_loading must therefore change only between the model's begin and end calls.
    return parent.isValid() ? 0 : m_items.size() + (m_loading ? 1 : 0);
}

int CitoBackOrderItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString CitoBackOrderItemsModel::stockStatusText(int status)
{
    switch (status) {
    case -1: return tr("lõpetatud");
    case 0: return tr("pole laos");
    case 1: return tr("osaliselt laos");
    case 2: return tr("laos");
    default: return tr("teadmata");
    }
}

QVariant CitoBackOrderItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (index.row() >= m_items.size()) {
        if (role == Qt::DisplayRole && index.column() == NameColumn)
            return tr("Andmete laadimine...");
        return {};
    }
    const Data::Cito::BackOrderItem &item = m_items.at(index.row());
    // The whole record is handed out on the id column alone; other columns return nothing for this
    // role.
    if (role == Qt::UserRole)
        return index.column() == IdColumn ? QVariant::fromValue(item) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case IdColumn: return item.id();
    case ProductIdColumn: return item.productId();
    case NameColumn: return item.name();
    case DiscountColumn: return CitoTexts::discount(item.discountPercent());
    case PriceColumn: return QString::number(double(item.price()), 'f', 2);
    case QuantityColumn: return item.quantity();
    case StartColumn: return CitoTexts::date(item.startDate());
    case ArrivalColumn: return CitoTexts::date(item.arrivalDate());
    case StatusColumn: return stockStatusText(item.stockStatus());
    default: return {};
    }
}

QVariant CitoBackOrderItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Nimetus");
    case DiscountColumn: return tr("Soodustus");
    case PriceColumn: return tr("Hind");
    case QuantityColumn: return tr("Tellitud kogus");
    case StartColumn: return tr("Algus");
    case ArrivalColumn: return tr("Saabub lattu");
    case StatusColumn: return tr("Staatus");
    default: return {};
    }
}

bool CitoBackOrderItemsModel::canFetchMore(const QModelIndex &parent) const
{
    // An unanswered request blocks another one until RefetchMs has passed; then it may be
    // repeated. Once an answer came, even an empty or failed one, m_loaded stops fetching until
    // reset().
    if (parent.isValid() || (m_requestTimer.isValid() && m_requestTimer.elapsed() <= RefetchMs))
        return false;
    return !m_loaded;
}

void CitoBackOrderItemsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Data::Request request(Data::CitoBackOrderItemListType);
    request.setParameter(QStringLiteral("from"), m_from);
    request.setParameter(QStringLiteral("to"), m_to);
    m_pendingHash = request.hash();
    m_loaded = false;
    m_requestTimer.start();
    // On a repeated request the placeholder is already there and is not added twice.
    if (!m_loading) {
        const int row = m_items.size();
        beginInsertRows(QModelIndex(), row, row);
        m_loading = true;
        endInsertRows();
    }
    m_context->send(request).then(this, &CitoBackOrderItemsModel::receiveBackOrderList);
}

void CitoBackOrderItemsModel::receiveBackOrderList(const Data::Response &response)
{
    // reset() clears the hash, so an answer arriving after it is dropped unless a matching request
    // was sent again; a second answer to one request is dropped too.
    if (m_pendingHash.isEmpty() || response.hash() != m_pendingHash)
        return;
    if (m_loading) {
        const int row = m_items.size();
        beginRemoveRows(QModelIndex(), row, row);
        m_loading = false;
        endRemoveRows();
    }
    const Data::Cito::BackOrderItemList answer = response.data().value<Data::Cito::BackOrderItemList>();
    Data::Cito::BackOrderItemList kept;
    bool inStock = false;
    // Statuses -1, 0 and 2 give two rows and inStock true: finished items are left out, and partly
    // in stock (1) already counts.
    for (const Data::Cito::BackOrderItem &item : answer) {
        if (item.stockStatus() == Finished)
            continue;
        kept.append(item);
        inStock = inStock || item.stockStatus() >= 1;
    }
    // A failed answer says nothing about the back orders: the rows, and with them the count in
    // the tab's title, stay as they were rather than turn into "no back orders".
    const bool failed = response.status() != Data::StatusSuccess;
    if (failed)
        kept = m_lastGood;
    else
        m_lastGood = kept;
    // m_items is empty here, as fetching is possible only before the first answer or after
    // reset(). An empty list is skipped because a row range of 0 to -1 is not valid.
    if (!kept.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, kept.size() - 1);
        m_items = kept;
        endInsertRows();
    }
    m_pendingHash.clear();
    m_loaded = true;
    m_requestTimer.invalidate();
    // The manager is told nothing, so its earlier figures stand.
    if (failed)
        return;
    m_context->backOrderManager()->setOrdersCount(m_items.size());
    m_context->backOrderManager()->reportInStock(inStock);
}

void CitoBackOrderItemsModel::reset()
{
    beginResetModel();
    m_items.clear();
    m_loading = false;
    m_pendingHash.clear();
    m_requestTimer.invalidate();
    m_loaded = false;
    endResetModel();
}

void CitoBackOrderItemsModel::setPeriod(const QDate &from, const QDate &to)
{
    // Rows of another period must not come back after a failed answer; the same period set again
    // keeps them as the fallback.
    if (from != m_from || to != m_to)
        m_lastGood.clear();
    reset();
    m_from = from;
    m_to = to;
}
