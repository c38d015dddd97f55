/*
 * Turns the flat list of product groups into a tree by reading each id as a path of two-character
 * steps; a derived model adds the number of basket lines to the groups. fetchMore sends the
 * request, receiveGroups rebuilds the tree from the answer, and clear drops it so that it can be
 * fetched again. The derived model recounts when the basket model signals a change and lays
 * counts, capitals and fonts over what the base class returns from data(). Groups below MMKK are
 * kept out of the tree and given by subGroupIds instead.
 */
#include "client/src/ordering/citoproductgroupsmodel.h"
#include "client/src/ordering/citobasketitemsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "data/stream/requesttype.h"

#include <QFont>
#include <QSet>

#include <algorithm>

namespace {
using Item = CitoProductGroupsModel::Item;

Item *childWithId(AbstractModelItem *node, const QString &id)
{
    for (AbstractModelItem *child : node->children()) {
        auto *item = static_cast<Item *>(child);
        if (item->group().id() == id)
            return item;
    }
    return nullptr;
}

// The child of `node` with the id, made as a placeholder named by the id when missing.
Item *descend(AbstractModelItem *node, const QString &id)
{
    if (Item *found = childWithId(node, id))
        return found;
    // Needed because groups are handled in name order: DEAB may come before DE, and the
    // placeholder then holds the place and the children of DE until setGroup fills in the real
    // record.
    Data::Cito::ProductGroup placeholder;
    placeholder.setId(id);
    placeholder.setName(id);
    auto *item = new Item(placeholder, node);
    node->appendChild(item);
    return item;
}
} // namespace

void CitoProductGroupsModelPrivate::receiveGroups(const Data::Response &response)
{
    // An answer that did not come says nothing of the groups: the tree stays as it was and the
    // next view's fetch asks again, rather than leaving the catalogue empty until a reset.
    if (response.status() != Data::StatusSuccess) {
        m_requestTimer.invalidate();
        return;
    }
    q->beginResetModel();
    m_root->clear();
    m_loaded = true;
    m_requestTimer.invalidate();
    Data::Cito::ProductGroupList groups = response.data().value<Data::Cito::ProductGroupList>();
    // Nodes are appended in this order, so siblings follow the names; the stable sort keeps groups
    // of equal name as received.
    std::stable_sort(groups.begin(), groups.end(), [](const Data::Cito::ProductGroup &a, const Data::Cito::ProductGroup &b) {
        return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
    });
    // Collected in full before the tree is built, since a parent may stand after its children in
    // name order.
    QSet<QString> shown;
    for (const Data::Cito::ProductGroup &group : groups) {
        if (q->isShownGroup(group.id()))
            shown.insert(group.id());
    }
    m_subGroupIds.clear();
    const QString kk = QStringLiteral("MMKK");
    for (const Data::Cito::ProductGroup &group : groups) {
        const QString id = group.id();
        if (!q->isShownGroup(id))
            continue;
        // MMKK itself goes into the tree; longer ids that start with it are only listed and
        // cached.
        if (id.startsWith(kk) && id != kk) {
            m_subGroupIds.append(id);
            if (m_context)
                m_context->cacheProductGroup(group);
            continue;
        }
        AbstractModelItem *node = m_root;
        // Walks down the shorter prefixes that are groups themselves and skips the others. DEABCD
        // tries DE and then DEAB; if DEAB is not in the list, the group hangs directly under DE.
        // As a prefix has to be in the shown set, a placeholder made here gets its real record by
        // the end of the outer loop.
        for (int length = 2; length < id.size(); length += 2) {
            const QString prefix = id.left(length);
            if (shown.contains(prefix))
                node = descend(node, prefix);
        }
        // Children the node already has stay in place; for a repeated id the later record wins.
        descend(node, id)->setGroup(group);
    }
    q->endResetModel();
}

CitoProductGroupsModel::CitoProductGroupsModel(CitoContext *context, QObject *parent)
    : QAbstractItemModel(parent), d(new CitoProductGroupsModelPrivate(this))
{
    d->m_context = context;
    d->m_root = new Item;
    connect(context, &CitoContext::resetRequested, this, &CitoProductGroupsModel::clear);
}

CitoProductGroupsModel::~CitoProductGroupsModel()
{
    // The root is reached through d, so it has to go first.
    delete d->m_root;
    delete d;
}

bool CitoProductGroupsModel::isShownGroup(const QString &id) const
{
    // A prefix test lets a whole branch through: MMHRAB passes because of MMHR, while MM alone
    // does not.
    return id.startsWith(QLatin1String("DE")) || id.startsWith(QLatin1String("MMHR")) || id.startsWith(QLatin1String("MMKK"))
        || id.startsWith(QLatin1String("MMTLTLTL"));
}

QStringList CitoProductGroupsModel::subGroupIds(const QString &id) const
{
    return id == QLatin1String("MMKK") ? d->m_subGroupIds : QStringList();
}

QString CitoProductGroupsModel::groupId(const QModelIndex &index) const
{
    Item *item = itemOf(index);
    return item ? item->group().id() : QString();
}

CitoProductGroupsModel::Item *CitoProductGroupsModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<Item *>(index.internalPointer()) : nullptr;
}

QModelIndex CitoProductGroupsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    AbstractModelItem *node = parent.isValid() ? itemOf(parent) : d->m_root;
    if (!node || row >= node->childCount())
        return {};
    return createIndex(row, column, node->child(row));
}

QModelIndex CitoProductGroupsModel::parent(const QModelIndex &index) const
{
    Item *item = itemOf(index);
    // Top-level nodes report no parent, so that the hidden root is not handed out as an index.
    if (!item || !item->parent() || item->parent() == d->m_root)
        return {};
    AbstractModelItem *parentItem = item->parent();
    return createIndex(parentItem->row(), 0, parentItem);
}

int CitoProductGroupsModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children. An invalid index has column -1, passes this test and stands for
    // the root.
    if (parent.column() > 0)
        return 0;
    AbstractModelItem *node = parent.isValid() ? itemOf(parent) : d->m_root;
    return node ? node->childCount() : 0;
}

int CitoProductGroupsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CitoProductGroupsModel::data(const QModelIndex &index, int role) const
{
    Item *item = itemOf(index);
    if (!item)
        return {};
    if (role == Qt::DisplayRole)
        return item->group().name();
    if (role == Qt::UserRole)
        return QVariant::fromValue(item->group());
    return {};
}

QVariant CitoProductGroupsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Tootegrupid");
    return {};
}

bool CitoProductGroupsModel::canFetchMore(const QModelIndex &parent) const
{
    // The whole tree comes in one answer, so a single node has nothing more to load.
    if (parent.isValid())
        return false;
    if (d->m_requestTimer.isValid() && d->m_requestTimer.elapsed() <= RefetchMs)
        return false;
    return !d->m_loaded;
}

void CitoProductGroupsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    d->m_requestTimer.start();
    d->m_context->send(Data::Request(Data::CitoProductGroupListType)).then(d, &CitoProductGroupsModelPrivate::receiveGroups);
}

void CitoProductGroupsModel::clear()
{
    beginResetModel();
    d->m_root->clear();
    d->m_loaded = false;
    d->m_requestTimer.invalidate();
    endResetModel();
}

void CitoOrderProductGroupsModelPrivate::updateCounts()
{
    m_counts.clear();
    const Data::Cito::BasketItemList items = m_basket->items();
    for (const Data::Cito::BasketItem &line : items) {
        QString id = line.groupId();
        // Counts the line for its own group and for each shorter id above it: DEAB01 raises
        // DEAB01, DEAB and DE by one. Lines are counted, not quantities. A line without a group is
        // counted under the empty id and the loop ends at once.
        while (true) {
            ++m_counts[id];
            if (id.isEmpty())
                break;
            id.chop(2);
            if (id.isEmpty())
                break;
        }
    }
    const int rows = q->rowCount();
    if (rows > 0)
        emit q->dataChanged(q->index(0, 0), q->index(rows - 1, 0), {Qt::FontRole, Qt::DisplayRole});
}

CitoOrderProductGroupsModel::CitoOrderProductGroupsModel(CitoContext *context, QObject *parent)
    : CitoProductGroupsModel(context, parent), e(new CitoOrderProductGroupsModelPrivate(this))
{
    e->m_basket = context->basketItemsModel();
    // Each of these signals leads to a full recount, so no count has to be adjusted step by step.
    connect(e->m_basket, &QAbstractItemModel::modelReset, e, &CitoOrderProductGroupsModelPrivate::updateCounts);
    connect(e->m_basket, &QAbstractItemModel::dataChanged, e, &CitoOrderProductGroupsModelPrivate::updateCounts);
    connect(e->m_basket, &QAbstractItemModel::rowsInserted, e, &CitoOrderProductGroupsModelPrivate::updateCounts);
    connect(e->m_basket, &QAbstractItemModel::rowsRemoved, e, &CitoOrderProductGroupsModelPrivate::updateCounts);
    connect(e->m_basket, &QAbstractItemModel::rowsMoved, e, &CitoOrderProductGroupsModelPrivate::updateCounts);
    // The basket may be loaded already (the window opened again): its lines count from the start.
    e->updateCounts();
}

CitoOrderProductGroupsModel::~CitoOrderProductGroupsModel()
{
    delete e;
}

QVariant CitoOrderProductGroupsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::FontRole)
        return CitoProductGroupsModel::data(index, role);
    Item *item = itemOf(index);
    if (!item)
        return {};
    const int count = e->m_counts.value(item->group().id());
    const bool topLevel = !index.parent().isValid();
    // Nested groups without basket lines look as in the base class; top-level ones go on even with
    // a count of 0, as they get capitals and an underline regardless.
    if (count <= 0 && !topLevel)
        return CitoProductGroupsModel::data(index, role);
    if (role == Qt::DisplayRole) {
        QString text = item->group().name();
        // With 3 lines, a nested group named Food reads Food (3) and a top-level one FOOD (3).
        if (count > 0)
            text += QStringLiteral(" (%1)").arg(count);
        return topLevel ? text.toUpper() : text;
    }
    const QVariant base = CitoProductGroupsModel::data(index, role);
    // The base class returns an empty value for the font role, so the changes start from the
    // default font.
    QFont font = base.canConvert<QFont>() ? base.value<QFont>() : QFont();
    if (count > 0)
        font.setWeight(QFont::Bold);
    if (topLevel)
        font.setUnderline(true);
    return font;
}
