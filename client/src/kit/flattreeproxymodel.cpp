/*
 * Flattens the source tree into a list of nodes, where a node's position is its proxy row and its
 * content says where to find the row in the source. Structural signals from the source refill the
 * list inside a model reset. Cell values are not stored: data() looks up the node and asks the
 * source at each call.
 */
#include "client/src/kit/flattreeproxymodel.h"
#include "client/src/kit/flattreeproxymodel_p.h"

namespace {
const QChar emSpace(0x2003);
}

void FlatTreeProxyModelPrivate::rebuildData()
{
    q->beginResetModel();
    nodes.clear();
    if (source)
        rebuildDataLevel(QModelIndex(), 0);
    // With the source gone the list simply ends up empty.
    q->endResetModel();
}

// A change of data leaves the pre-order list as it is, so the rows already listed are only told
// to repaint: walking and resetting the whole list per edited cell made a large tree's view lose
// its selection and scroll position and cost a full rebuild per keystroke.
void FlatTreeProxyModelPrivate::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Qt expects both corners of a change to share one parent, so the parent of one is enough.
    const QModelIndex parent = topLeft.parent();
    int first = -1;
    int last = -1;
    for (int i = 0; i < nodes.size(); ++i) {
        const Node &node = *nodes.at(i);
        if (node.row < topLeft.row() || node.row > bottomRight.row() || node.parent != parent)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    // One range covers the first to the last match, with the descendants between them. If top rows
    // A and B change and A has two children, the matches are proxy rows 0 and 3, and rows 1 and 2
    // are repainted too.
    if (first >= 0)
        emit q->dataChanged(q->index(first, 0), q->index(last, 0));
}

// Appends a row before going down into its children, which gives the pre-order. It neither clears
// the list nor announces a reset, so the caller must do both.
void FlatTreeProxyModelPrivate::rebuildDataLevel(const QModelIndex &parent, int depth)
{
    while (source->canFetchMore(parent))
        source->fetchMore(parent);
    for (int row = 0; row < source->rowCount(parent); ++row) {
        nodes.append(QSharedPointer<Node>::create(Node{parent, row, depth}));
        rebuildDataLevel(source->index(row, 0, parent), depth + 1);
    }
}

FlatTreeProxyModel::FlatTreeProxyModel(QAbstractItemModel *source, QObject *parent)
    : QAbstractItemModel(parent), d(new FlatTreeProxyModelPrivate(this))
{
    setSourceModel(source);
}

FlatTreeProxyModel::~FlatTreeProxyModel() = default;

void FlatTreeProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Drops the old source's connections to the private object, so that its later signals cannot
    // rebuild the list of the new one.
    if (d->source)
        d->source->disconnect(d.data());
    d->source = source;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, d.data(), &FlatTreeProxyModelPrivate::sourceDataChanged);
        connect(source, &QAbstractItemModel::modelReset, d.data(), &FlatTreeProxyModelPrivate::rebuildData);
        connect(source, &QAbstractItemModel::rowsInserted, d.data(), &FlatTreeProxyModelPrivate::rebuildData);
        connect(source, &QAbstractItemModel::rowsRemoved, d.data(), &FlatTreeProxyModelPrivate::rebuildData);
    }
    d->nodes.clear();
    if (source)
        d->rebuildDataLevel(QModelIndex(), 0);
    endResetModel();
}

QAbstractItemModel *FlatTreeProxyModel::sourceModel() const
{
    return d->source;
}

QModelIndex FlatTreeProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    // The row number alone finds the node, so the index carries no pointer.
    return createIndex(row, column);
}

QModelIndex FlatTreeProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int FlatTreeProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->nodes.size();
}

int FlatTreeProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant FlatTreeProxyModel::data(const QModelIndex &index, int role) const
{
    // The nodes outlive a deleted source, since its destruction does not clear them; the check on
    // the source then yields empty values.
    if (!index.isValid() || index.row() >= d->nodes.size() || !d->source)
        return {};
    const FlatTreeProxyModelPrivate::Node &node = *d->nodes.at(index.row());
    const QVariant value = d->source->index(node.row, d->column, node.parent).data(role);
    if (role != Qt::DisplayRole)
        return value;
    // At depth 2 the text "Leaf" comes out behind two em spaces. The other roles return above, so
    // an edit value has no indent.
    return QString(node.depth, emSpace) + value.toString();
}

void FlatTreeProxyModel::setColumn(int column)
{
    // The nodes do not depend on the column, so they are kept and only the views read everything
    // again.
    beginResetModel();
    d->column = column;
    endResetModel();
}

// The order is that of the source tree; sorting the flat rows would part children from their
// parents.
void FlatTreeProxyModel::sort(int, Qt::SortOrder) {}
