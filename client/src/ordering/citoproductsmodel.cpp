/*
 * Keeps a flat list of product rows filled by at most one accepted request at a time. A view calls
 * fetchMore(), which picks the request from the filter table and passes it with a receiver to
 * send(); the receiver accepts the answer if its hash is still m_pendingHash, then adds rows and
 * moves the paging state on. The running timer holds back further fetches, so each path that ends
 * a request has to invalidate it. Changing the filters or the sorting goes through clear(), which
 * forgets rows, paging and pending answers but keeps the filter table. The derived order model
 * ties the quantity column to the basket.
 */
#include "client/src/ordering/citoproductsmodel.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/kitresources.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "data/stream/requesttype.h"

#include <QColor>
#include <QIcon>
#include <QtMath>

namespace {
const QString PageFields = QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,has_special_offers");
// Also asks for in_stock and group_id, because receivePeriodProducts() checks stock and group
// itself, whereas the paged request sends those filters along.
const QString PeriodFields =
    QStringLiteral("id,name,producer_name,aptcode,price,is_new,vat,discount_percent,in_stock,group_id,has_special_offers");

// The price for one unit with VAT added: 10.00 at 20 percent gives 10.00 * 1.20 = 12.00. Serves
// the edit role, which needs a number where the display role gives formatted text.
double priceWithVat(const Data::Cito::Product &product)
{
    return double(product.price()) * (1.0 + product.vatPercent() / 100.0);
}

QString discountText(double percent)
{
    return qAbs(percent) <= 1e-5 ? QString() : QString::number(percent, 'f', 2) + QStringLiteral(" %");
}
} // namespace

CitoProductsModel::CitoProductsModel(CitoContext *context, QObject *parent)
    : QAbstractItemModel(parent), m_context(context), m_root(new Item)
{
    // Qt resources linked in from a static library are not registered by themselves, and the badge
    // icons in data() are loaded by resource path.
    Q_INIT_RESOURCE(ordering);
    initKitResources();
    connect(context, &CitoContext::resetRequested, this, &CitoProductsModel::clear);
}

CitoProductsModel::~CitoProductsModel()
{
    delete m_root;
}

// For "MMKK" the group itself is paged first, as m_groupId, and its sub-groups wait in the queue
// for fetchMore() to take them one by one. Any other group leaves the queue empty.
void CitoProductsModel::takeGroupFromFilters()
{
    const QString group = m_filters.value(GroupFilter).toString();
    m_groupQueue.clear();
    m_groupId = group;
    if (group == QLatin1String("MMKK"))
        m_groupQueue = m_context->productGroupsModel()->subGroupIds(group);
}

// The table must be stored before clear(), since resetState() reads the group and the queue from
// it. Nothing is requested here; the next fetchMore() does that.
void CitoProductsModel::setFilters(const Filters &filters)
{
    m_filters = filters;
    clear();
}

// The plain catalogue knows no basket, so each quantity is 0 and edits are dropped;
// CitoOrderProductsModel overrides both methods.
int CitoProductsModel::basketQuantity(qint64) const
{
    return 0;
}

void CitoProductsModel::setBasketQuantity(qint64, int) {}

Data::Cito::Product CitoProductsModel::product(const QModelIndex &index) const
{
    // An index of another model carries a foreign internal pointer, so it has to be refused before
    // the cast below. The dynamic_cast then yields null for the placeholder row, which gives the
    // empty record.
    if (!index.isValid() || index.model() != this)
        return {};
    auto *item = dynamic_cast<Item *>(static_cast<AbstractModelItem *>(index.internalPointer()));
    return item ? item->product() : Data::Cito::Product();
}

QModelIndex CitoProductsModel::index(int row, int column, const QModelIndex &parent) const
{
    // Rows exist at the top level only, which is why parent() can answer with an invalid index for
    // everything. The row's item travels in the internal pointer, and data(), flags() and
    // product() read it back from there.
    if (parent.isValid() || row < 0 || row >= m_root->childCount() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, m_root->child(row));
}

QModelIndex CitoProductsModel::parent(const QModelIndex &) const
{
    return {};
}

int CitoProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_root->childCount();
}

int CitoProductsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CitoProductsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    auto *node = static_cast<AbstractModelItem *>(index.internalPointer());
    auto *item = dynamic_cast<Item *>(node);
    // The placeholder has no product: it shows its text in the name column and is blank in the
    // others.
    if (!item)
        return role == Qt::DisplayRole && index.column() == NameColumn ? QVariant(tr("Andmete laadimine...")) : QVariant();
    const Data::Cito::Product product = item->product();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case IdColumn: return product.id();
        case NameColumn: return product.name();
        case DiscountColumn: return discountText(double(product.discountPercent()));
        case ProducerColumn: return product.producerName();
        case CodeColumn: return product.code();
        case PriceColumn:
            return role == Qt::EditRole ? QVariant(priceWithVat(product)) : QVariant(CitoTexts::amountWithVat(product.price(), 1, product.vatPercent()));
        case QuantityColumn: return basketQuantity(product.id());
        default: return {};
        }
    case Qt::ToolTipRole:
        if (column == NameColumn)
            return product.name();
        if (column == ProducerColumn)
            return product.producerName();
        return {};
    case Qt::BackgroundRole:
        return product.hasSpecialOffers() ? QVariant(QColor(QStringLiteral("#ADD8E6"))) : QVariant();
    // Hands the whole record to callers through the id column, so they need not gather it from the
    // single cells.
    case Qt::UserRole:
        return column == IdColumn ? QVariant::fromValue(product) : QVariant();
    case Badge::BadgeListRole: {
        if (column != NameColumn)
            return {};
        BadgeList badges;
        if (product.hasSpecialOffers())
            badges.append(Badge(QIcon(QStringLiteral(":/images/images/symbol_percent_16x16.png")), tr("Sooduspakkumine")));
        if (product.isNew())
            badges.append(Badge(QIcon(QStringLiteral(":/images/images/bullet_ball_glass_green_16x16.png")), tr("Uus toode")));
        return QVariant::fromValue(badges);
    }
    case Qt::TextAlignmentRole:
        return int(column == DiscountColumn || column == PriceColumn || column == QuantityColumn ? Qt::AlignRight : Qt::AlignLeft);
    default:
        return {};
    }
}

QVariant CitoProductsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole && section == PriceColumn)
        return tr("Toote hind sisaldab soodustust ning käibemaksu");
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Nimetus");
    case DiscountColumn: return tr("Soodustus");
    case ProducerColumn: return tr("Tootja");
    case CodeColumn: return tr("Tootekood");
    case PriceColumn: return tr("Hind*");
    case QuantityColumn: return tr("Kogus");
    default: return {};
    }
}

// The placeholder gets no flags, so it can be neither selected nor edited.
Qt::ItemFlags CitoProductsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !dynamic_cast<Item *>(static_cast<AbstractModelItem *>(index.internalPointer())))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == QuantityColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CitoProductsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != QuantityColumn)
        return false;
    const Data::Cito::Product product = this->product(index);
    // Id 0 is the mark of the empty record that product() returns for the placeholder or an
    // invalid index, so neither reaches the basket.
    if (product.id() == 0)
        return false;
    setBasketQuantity(product.id(), value.toInt());
    // Makes the view read the cell again through basketQuantity(), so it shows the quantity the
    // model reports and not the text just typed.
    emit dataChanged(index, index);
    return true;
}

// Rows are not reordered here: the list is dropped and fetched again with the new sort parameter.
// The early return spares that reload when a view repeats the sorting already in force.
void CitoProductsModel::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    clear();
}

bool CitoProductsModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid())
        return false;
    // The end is reached when the current group is read to its total and no sub-group waits. After
    // a period or special-offers answer m_offset and m_total are both 0 with an empty queue, so
    // those lists count as complete.
    if (m_loaded && m_offset >= m_total && m_groupQueue.isEmpty())
        return false;
    // An invalid timer means that no request is out.
    return !m_requestTimer.isValid() || m_requestTimer.elapsed() > RefetchMs;
}

// Hash, timer and placeholder are set before the request leaves, so that even an answer delivered
// at once would find them in place. The hash is also captured by value, so a late cancellation of
// an older request is recognised in requestFailed() and ignored.
void CitoProductsModel::send(const Data::Request &request, void (CitoProductsModel::*receiver)(const Data::Response &))
{
    m_pendingHash = request.hash();
    m_requestTimer.start();
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    m_root->appendChild(new LoadingItem(m_root));
    endInsertRows();
    const QByteArray hash = request.hash();
    m_context->send(request).then(this, receiver).onCanceled(this, [this, hash] { requestFailed(hash); });
}

void CitoProductsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_filters.value(SpecialsFilter).toBool()) {
        Data::Request request(Data::CitoProductListType);
        request.setParameter(QStringLiteral("specials"), true);
        // The flag is used up with this request, so a later fetch goes on to the period or page
        // branch below.
        m_filters.remove(SpecialsFilter);
        send(request, &CitoProductsModel::receiveAgreementSpecialProducts);
        return;
    }
    const int months = m_filters.value(PeriodFilter).toInt();
    if (months != 0) {
        Data::Request request(Data::CitoPeriodProductListType);
        const QDate today = Socket::dateTime().date();
        request.setParameter(QStringLiteral("fields"), PeriodFields);
        // With 3 months on 31 May the range starts on the last day of February, as addMonths()
        // falls back to the end of a shorter month.
        request.setParameter(QStringLiteral("from"), today.addMonths(-months));
        request.setParameter(QStringLiteral("to"), today);
        send(request, &CitoProductsModel::receivePeriodProducts);
        return;
    }
    // The current group is exhausted, so the next sub-group starts from offset 0. m_loadedCount
    // stays as it is, which tells receiveProducts() to append to the rows of earlier groups. With
    // m_loaded false a failed first page is tried again for the same group instead of skipping to
    // the next.
    if (m_loaded && m_offset >= m_total && !m_groupQueue.isEmpty()) {
        m_groupId = m_groupQueue.takeFirst();
        m_offset = 0;
        m_loaded = false;
    }
    Data::Request request(Data::CitoProductListType);
    if (m_offset != 0)
        request.setParameter(QStringLiteral("start"), m_offset);
    request.setParameter(QStringLiteral("fields"), PageFields);
    request.setParameter(QStringLiteral("filter[group_id]"), m_groupId);
    request.setParameter(QStringLiteral("filter[general]"), m_filters.value(GeneralFilter));
    request.setParameter(QStringLiteral("filter[name]"), m_filters.value(NameFilter));
    request.setParameter(QStringLiteral("filter[producer_name]"), m_filters.value(ProducerFilter));
    request.setParameter(QStringLiteral("filter[in_stock]"),
                         m_filters.value(InStockFilter).toBool() ? QStringLiteral("true") : QStringLiteral("all"));
    request.setParameter(QStringLiteral("filter[new]"), m_filters.value(NewFilter));
    request.setParameter(m_sortColumn == ProducerColumn ? QStringLiteral("sort[producer_name]") : QStringLiteral("sort[name]"),
                         m_sortOrder == Qt::DescendingOrder ? QStringLiteral("desc") : QStringLiteral("asc"));
    send(request, &CitoProductsModel::receiveProducts);
}

bool CitoProductsModel::hasPlaceholder() const
{
    // The placeholder can only be the last row, so it is enough to test whether that one is
    // something other than an Item.
    const int rows = m_root->childCount();
    return rows > 0 && !dynamic_cast<Item *>(m_root->child(rows - 1));
}

void CitoProductsModel::removePlaceholder()
{
    if (!hasPlaceholder())
        return;
    const int row = m_root->childCount() - 1;
    beginRemoveRows(QModelIndex(), row, row);
    delete m_root->takeChild(row);
    endRemoveRows();
}

// A page that failed, never came or came for another offset frees the model for another try.
void CitoProductsModel::requestFailed(const QByteArray &hash)
{
    if (hash != m_pendingHash)
        return;
    removePlaceholder();
    m_requestTimer.invalidate();
    m_pendingHash.clear();
}

void CitoProductsModel::appendProducts(const QList<Data::Cito::Product> &products)
{
    // Besides saving work, this avoids announcing a row range whose end lies before its start,
    // which Qt's insert protocol forbids.
    if (products.isEmpty())
        return;
    const int first = m_root->childCount();
    beginInsertRows(QModelIndex(), first, first + products.size() - 1);
    for (const Data::Cito::Product &product : products)
        m_root->appendChild(new Item(product, m_root));
    endInsertRows();
}

void CitoProductsModel::receiveProducts(const Data::Response &response)
{
    // An answer to a request that clear() or a newer request has replaced no longer matches and
    // must not touch the rows.
    if (response.hash() != m_pendingHash)
        return;
    if (response.status() != Data::StatusSuccess) {
        requestFailed(response.hash());
        return;
    }
    const Data::Cito::ProductList list = response.data().value<Data::Cito::ProductList>();
    // Appending a page from another offset would repeat or skip products, so it is treated like a
    // failure and the same offset can be asked for again.
    if (list.offset() != m_offset) {
        qWarning().noquote() << QStringLiteral("Cito API did not return data at the requested offset! Requested %1, got %2.")
                                    .arg(m_offset)
                                    .arg(list.offset());
        requestFailed(response.hash());
        return;
    }
    // The first page of a fresh load replaces whatever stands in the list, placeholder included. A
    // later sub-group also starts at offset 0, but by then m_loadedCount is normally above 0 and
    // its rows are appended.
    if (list.offset() == 0 && m_loadedCount == 0) {
        beginResetModel();
        m_root->clear();
        endResetModel();
    }
    removePlaceholder();
    appendProducts(list.items());
    m_loaded = true;
    // If 50 of 120 products came, the offset becomes 50 and the next request starts there; at 120
    // the group is done. The timer runs until these counters are updated, so a view that reacts to
    // the new rows cannot fetch with the old offset.
    m_offset += list.size();
    m_total = list.total();
    m_loadedCount += list.size();
    m_requestTimer.invalidate();
    m_pendingHash.clear();
    // Starts the next sub-group without waiting for a view to ask. The timer has to be invalid by
    // now, or canFetchMore() would refuse.
    if (m_offset >= m_total && !m_groupQueue.isEmpty())
        fetchMore(QModelIndex());
}

void CitoProductsModel::receivePeriodProducts(const Data::Response &response)
{
    if (response.hash() != m_pendingHash)
        return;
    if (response.status() != Data::StatusSuccess) {
        requestFailed(response.hash());
        return;
    }
    const Data::Cito::ProductList list = response.data().value<Data::Cito::ProductList>();
    const QString group = m_filters.value(GroupFilter).toString();
    // Both sides are lower-cased, so "ibu" finds "IBUPROFEN". An empty text or an unset flag lets
    // each product pass.
    const QString general = m_filters.value(GeneralFilter).toString().toLower();
    const bool onlyNew = m_filters.value(NewFilter).toBool();
    const bool onlyInStock = m_filters.value(InStockFilter).toBool();
    QList<Data::Cito::Product> passed;
    passed.reserve(list.size());
    for (const Data::Cito::Product &product : list) {
        if (!group.isEmpty() && !product.groupId().contains(group))
            continue;
        if (!general.isEmpty() && !product.name().toLower().contains(general))
            continue;
        if (onlyNew && !product.isNew())
            continue;
        if (onlyInStock && !product.inStock())
            continue;
        passed.append(product);
    }
    // The root is cleared inside the reset, which also removes the placeholder without row signals
    // of its own.
    beginResetModel();
    // What clear() does, inside this one reset.
    m_root->clear();
    m_groupQueue.clear();
    m_groupId.clear();
    m_offset = 0;
    m_total = 0;
    for (const Data::Cito::Product &product : passed)
        m_root->appendChild(new Item(product, m_root));
    m_loaded = true;
    // Counts what the answer held, not what passed the filters.
    m_loadedCount = list.size();
    m_requestTimer.invalidate();
    m_pendingHash.clear();
    endResetModel();
}

void CitoProductsModel::receiveAgreementSpecialProducts(const Data::Response &response)
{
    if (response.hash() != m_pendingHash)
        return;
    // Both steps share this receiver, and the request's own parameter tells them apart. A failed
    // offers request is not dropped here, so the agreement request still follows; a failed
    // agreement request ends the chain and leaves the offer rows standing.
    const bool specials = response.parameter(QStringLiteral("specials")).toBool();
    if (response.status() != Data::StatusSuccess && !specials) {
        requestFailed(response.hash());
        return;
    }
    // Has to come before beginResetModel(), because it announces a row removal of its own and the
    // two must not be nested.
    removePlaceholder();
    QList<qint64> ids;
    // One reset around it all: the model is whole again (and loaded) when views hear of it.
    beginResetModel();
    if (specials) {
        // Drops the old rows and the old product queue, so it must run before queueProducts(). It
        // also refills the group from the filters, hence the clearing that follows. The agreement
        // step skips this and keeps the offers.
        resetState();
        // The offers are the whole list: no group's pages follow them.
        m_groupQueue.clear();
        m_groupId.clear();
        const auto list = response.data().value<Data::Cito::SpecialOfferProductList>();
        for (const auto &offer : list)
            ids.append(offer.productId());
        m_loadedCount = list.size();
    } else {
        const auto list = response.data().value<Data::Cito::AgreementProductList>();
        for (const auto &agreement : list)
            ids.append(agreement.productId());
        m_loadedCount = list.size();
    }
    m_loaded = true;
    m_requestTimer.invalidate();
    m_pendingHash.clear();
    endResetModel();
    // The offers are queued before the second request is sent, so the agreement products line up
    // behind them even if some offers have not arrived yet.
    queueProducts(ids);
    if (specials) {
        Data::Request request(Data::CitoProductListType);
        request.setParameter(QStringLiteral("agreements"), true);
        send(request, &CitoProductsModel::receiveAgreementSpecialProducts);
    }
}

void CitoProductsModel::queueProducts(const QList<qint64> &ids)
{
    // Records can arrive after clear() has emptied the queue and raised m_generation; comparing
    // the remembered number makes those late calls do nothing.
    const int generation = m_generation;
    for (qint64 id : ids) {
        const Future<Data::Cito::Product> product = m_context->product(id);
        m_productQueue.append(product);
        auto arrived = [this, generation] {
            if (generation == m_generation)
                takeArrivedProducts();
        };
        product.then(this, [arrived](const Data::Cito::Product &) { arrived(); });
        product.onCanceled(this, arrived);
    }
    // Takes the records that were finished already, without waiting for a callback.
    takeArrivedProducts();
}

// Rows go in the order of the lists, before the placeholder of a request still out.
void CitoProductsModel::takeArrivedProducts()
{
    QList<Data::Cito::Product> arrived;
    // Stops at the first unfinished record to keep the list order. With A, B and C queued and B
    // arriving first, nothing is added; when A arrives, A and B become rows together and C is
    // still awaited. Cancelled or empty records leave the queue without a row.
    while (!m_productQueue.isEmpty() && m_productQueue.first().isFinished()) {
        const Future<Data::Cito::Product> head = m_productQueue.takeFirst();
        if (!head.isCanceled() && head.resultCount() > 0 && head.result().id() != 0)
            arrived.append(head.result());
    }
    if (arrived.isEmpty())
        return;
    // With four products and a placeholder there are 5 children and first is 4; two arrivals take
    // rows 4 and 5, and the placeholder moves to 6.
    const int first = m_root->childCount() - (hasPlaceholder() ? 1 : 0);
    beginInsertRows(QModelIndex(), first, first + arrived.size() - 1);
    int row = first;
    for (const Data::Cito::Product &product : arrived)
        m_root->insertChild(row++, new Item(product, m_root));
    endInsertRows();
}

void CitoProductsModel::clear()
{
    // The state is whole before the reset is announced: a view may fetch from inside it.
    beginResetModel();
    resetState();
    endResetModel();
}

// Clears the rows without any model signal, so callers must have a reset open around it.
void CitoProductsModel::resetState()
{
    m_root->clear();
    m_loaded = false;
    m_loadedCount = 0;
    m_offset = 0;
    m_total = 0;
    m_requestTimer.invalidate();
    // With the hash emptied, the answer to a request still out is ignored when it comes.
    m_pendingHash.clear();
    m_productQueue.clear();
    ++m_generation;
    // The filter table still names the group: after a new sort or a reset the same group (and
    // the sub-groups of "MMKK") is paged again.
    takeGroupFromFilters();
}

// The basket can change from elsewhere too, so each kind of change in its model leads to a refresh
// of the quantity column here.
CitoOrderProductsModel::CitoOrderProductsModel(CitoContext *context, QObject *parent)
    : CitoProductsModel(context, parent), m_orderContext(context)
{
    CitoBasketItemsModel *basket = context->basketItemsModel();
    connect(basket, &QAbstractItemModel::modelReset, this, &CitoOrderProductsModel::basketChanged);
    connect(basket, &QAbstractItemModel::rowsInserted, this, &CitoOrderProductsModel::basketChanged);
    connect(basket, &QAbstractItemModel::rowsRemoved, this, &CitoOrderProductsModel::basketChanged);
    connect(basket, &QAbstractItemModel::dataChanged, this, &CitoOrderProductsModel::basketChanged);
}

int CitoOrderProductsModel::basketQuantity(qint64 productId) const
{
    return m_orderContext->basketItemsModel()->productQuantity(productId);
}

void CitoOrderProductsModel::setBasketQuantity(qint64 productId, int quantity)
{
    // A negative quantity is no basket line the supplier could hold.
    if (quantity < 0)
        return;
    const Data::Cito::BasketItemChangeResponse answer = m_orderContext->basketItemsModel()->setProductQuantity(productId, quantity);
    // A refusal by the basket is passed on as a signal, since setData() has no way to carry the
    // message.
    if (!answer.ok())
        emit errorMessage(answer.message());
}

// Refreshes the whole column, as the basket's signals are not matched to product rows. An empty
// list is skipped because it has no first or last index to report.
void CitoOrderProductsModel::basketChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, QuantityColumn), index(rows - 1, QuantityColumn), {Qt::DisplayRole, Qt::EditRole});
}
