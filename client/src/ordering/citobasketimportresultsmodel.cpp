/*
 * Shows the import results as a flat list of rows, held as children of a root item that is never
 * given an index. Loading results replaces all rows; after that only the back-order quantity can
 * be edited. A single switch decides whether back orders count: it governs what is displayed, what
 * is editable and what the returned results contain, while the quantities stored in the rows stay
 * as they are.
 */
#include "client/src/ordering/citobasketimportresultsmodel.h"

#include <limits>

CitoBasketImportResultsModel::CitoBasketImportResultsModel(QObject *parent) : QAbstractItemModel(parent), m_root(new Item) {}

CitoBasketImportResultsModel::~CitoBasketImportResultsModel()
{
    delete m_root;
}

void CitoBasketImportResultsModel::setResults(const Data::CitoBasketImportResultList &results)
{
    // Indexes carry raw pointers to the row items, so the items may only be replaced inside a
    // model reset, which makes views drop the indexes they hold.
    beginResetModel();
    m_root->clear();
    for (const Data::CitoBasketImportResult &result : results)
        m_root->appendChild(new Item(result, m_root));
    endResetModel();
}

Data::CitoBasketImportResultList CitoBasketImportResultsModel::results() const
{
    Data::CitoBasketImportResultList list;
    for (AbstractModelItem *child : m_root->children()) {
        // The item returns its result by value, so the zero goes into the copy alone. A row
        // holding 4 is handed out as 0 while back orders are off, and shows 4 again once they are
        // on.
        Data::CitoBasketImportResult result = static_cast<Item *>(child)->result();
        if (!m_backOrdersWanted)
            result.setQuantityBackOrder(0);
        list.append(result);
    }
    return list;
}

void CitoBasketImportResultsModel::setBackOrdersWanted(bool wanted)
{
    m_backOrdersWanted = wanted;
    // An empty model has no last row to name, so the change is announced only when there are rows.
    const int rows = m_root->childCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, BackOrderColumn), {});
}

QModelIndex CitoBasketImportResultsModel::index(int row, int column, const QModelIndex &parent) const
{
    AbstractModelItem *node = parent.isValid() ? static_cast<AbstractModelItem *>(parent.internalPointer()) : m_root;
    if (row < 0 || column < 0 || column >= ColumnCount || row >= node->childCount())
        return {};
    return createIndex(row, column, node->child(row));
}

QModelIndex CitoBasketImportResultsModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    AbstractModelItem *parentItem = static_cast<AbstractModelItem *>(index.internalPointer())->parent();
    // Rows hang directly under the hidden root, so their parent is the invalid index.
    if (!parentItem || parentItem == m_root)
        return {};
    return createIndex(parentItem->row(), 0, parentItem);
}

int CitoBasketImportResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_root->childCount();
}

int CitoBasketImportResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CitoBasketImportResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Data::CitoBasketImportResult result = static_cast<Item *>(index.internalPointer())->result();
    switch (index.column()) {
    case NameColumn: return result.productName();
    case BasketColumn: return result.quantityBasket();
    case BackOrderColumn: return m_backOrdersWanted ? result.quantityBackOrder() : qint64(0);
    default: return {};
    }
}

QVariant CitoBasketImportResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Toote nimetus");
    case BasketColumn: return tr("Ostukorv");
    case BackOrderColumn: return tr("Järeltellimus");
    default: return {};
    }
}

Qt::ItemFlags CitoBasketImportResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == BackOrderColumn && m_backOrdersWanted)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CitoBasketImportResultsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != BackOrderColumn || !m_backOrdersWanted)
        return false;
    bool numeric = false;
    // Read as 64 bits first, so that 2147483648 is seen as too large and refused below instead of
    // being narrowed; 2147483647 is the last value taken.
    const qint64 quantity = value.toLongLong(&numeric);
    // The back order goes out as an int: a negative one, or one beyond an int, would arrive
    // as another quantity.
    if (!numeric || quantity < 0 || quantity > std::numeric_limits<int>::max())
        return false;
    static_cast<Item *>(index.internalPointer())->setBackOrder(quantity);
    emit dataChanged(index, index, {});
    return true;
}
