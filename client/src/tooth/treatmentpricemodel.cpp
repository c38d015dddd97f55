/*
 * Keeps a tree of items below a hidden root: visits at the first level, their billing rows at the
 * second, with each model index carrying a pointer to its item. setVisits() builds the tree
 * afresh; setData() changes one billing row, and updateGroup() then gathers the visit's rows into
 * a copy of the visit and sends it out through priceChanged. The root is null until the first
 * setVisits(), which index() and rowCount() allow for.
 */
#include "client/src/tooth/treatmentpricemodel.h"

#include <cmath>

TreatmentPriceItem::TreatmentPriceItem(const Data::BillRow &row, const Data::ToothVisit &visit,
                                       TreatmentPriceItem *parent, bool isRow)
    : row(row), visit(visit), parent(parent), isRow(isRow)
{
}

// Each item owns its children, so dropping the root frees the whole tree. Indexes made earlier
// then point to freed items, which is why setVisits() swaps the root inside a model reset.
TreatmentPriceItem::~TreatmentPriceItem()
{
    qDeleteAll(children);
}

int TreatmentPriceItem::position() const
{
    // The cast only matches the list's element type; nothing is changed through it.
    return parent ? parent->children.indexOf(const_cast<TreatmentPriceItem *>(this)) : 0;
}

TreatmentPriceModel::TreatmentPriceModel(QObject *parent) : QAbstractItemModel(parent) {}

TreatmentPriceModel::~TreatmentPriceModel() = default;

void TreatmentPriceModel::setVisits(const Data::ToothVisitList &visits)
{
    beginResetModel();
    m_visits = visits;
    m_root = std::make_unique<TreatmentPriceItem>(Data::BillRow(), Data::ToothVisit(), nullptr, false);
    for (const Data::ToothVisit &visit : visits) {
        auto *visitItem = new TreatmentPriceItem(Data::BillRow(), visit, m_root.get(), false);
        // Groups come in the hash's own order, which is not sorted; rows inside a group keep
        // theirs.
        const QHash<quint8, Data::BillRowList> codes = visit.HKCodes();
        for (auto group = codes.cbegin(); group != codes.cend(); ++group) {
            for (const Data::BillRow &row : group.value())
                visitItem->children << new TreatmentPriceItem(row, Data::ToothVisit(), visitItem, true);
        }
        m_root->children << visitItem;
    }
    endResetModel();
}

TreatmentPriceItem *TreatmentPriceModel::itemOf(const QModelIndex &index) const
{
    // An invalid index stands for the root, as Qt asks for the top level's children that way.
    if (!index.isValid())
        return m_root.get();
    return static_cast<TreatmentPriceItem *>(index.internalPointer());
}

QModelIndex TreatmentPriceModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    TreatmentPriceItem *item = itemOf(parent);
    if (!item || row >= item->children.size())
        return {};
    return createIndex(row, column, item->children.at(row));
}

QModelIndex TreatmentPriceModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    TreatmentPriceItem *item = itemOf(index);
    TreatmentPriceItem *up = item ? item->parent : nullptr;
    // The root has no index of its own, so visits report an invalid parent. A code's parent index
    // uses column 0, the column under which rowCount() offers children.
    if (!up || up == m_root.get())
        return {};
    return createIndex(up->position(), 0, up);
}

int TreatmentPriceModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    TreatmentPriceItem *item = itemOf(parent);
    return item ? item->children.size() : 0;
}

int TreatmentPriceModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

Qt::ItemFlags TreatmentPriceModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    TreatmentPriceItem *item = index.isValid() ? itemOf(index) : nullptr;
    if (!item)
        return flags;
    flags |= Qt::ItemIsSelectable;
    // The range relies on the enum's order: price, discount and quantity lie next to each other,
    // and the total after them stays read-only.
    if (item->isRow && index.column() >= PriceColumn && index.column() <= QuantityColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TreatmentPriceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this)
        return {};
    if (role == VisitRole)
        return QVariant::fromValue(index.row() < m_visits.size() ? m_visits.at(index.row()) : Data::ToothVisit());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    TreatmentPriceItem *item = itemOf(index);
    if (!item)
        return {};
    if (item->isRow) {
        switch (index.column()) {
        case ServiceColumn: return item->row.serviceDesc();
        case PriceColumn: return item->row.price();
        case DiscountColumn: return item->row.multiplier2();
        case QuantityColumn: return item->row.amount();
        case TotalColumn: return item->row.discountedTotal();
        default: return {};
        }
    }
    if (index.column() != ServiceColumn)
        return {};
    QString teeth = item->visit.toothListText();
    if (teeth.isEmpty())
        teeth = tr("Üldine");
    return tr("%1 %2").arg(teeth, item->visit.comment());
}

QVariant TreatmentPriceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ServiceColumn: return tr("Töö/teenus");
    case PriceColumn: return tr("Hind");
    case DiscountColumn: return tr("Soodustus");
    case QuantityColumn: return tr("Kogus");
    case TotalColumn: return tr("Kokku");
    default: return {};
    }
}

bool TreatmentPriceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount(index.parent()))
        return false;
    TreatmentPriceItem *item = itemOf(index);
    if (!item || !item->isRow)
        return false;
    Data::BillRow row = item->row;
    switch (index.column()) {
    case PriceColumn: row.setPrice(value.toDouble()); break;
    case DiscountColumn: row.setMultiplier2(value.toString().toUtf8()); break;
    // Whole numbers keep the row's amount in step with the quantity updateGroup() stores, which
    // drops fractions: 2.6 becomes 3 in both, where truncation alone would leave 2 beside 2.6.
    case QuantityColumn: row.setAmount(std::round(value.toDouble())); break;
    default: break;
    }
    // Stored before updateGroup(), which reads the new values from the items.
    item->row = row;
    updateGroup(item->parent);
    emit dataChanged(index, index);
    return true;
}

void TreatmentPriceModel::updateGroup(TreatmentPriceItem *visitItem)
{
    if (!visitItem)
        return;
    Data::ToothVisit visit = visitItem->visit;
    QHash<quint8, Data::BillRowList> codes;
    for (const TreatmentPriceItem *code : qAsConst(visitItem->children)) {
        visit.setQuantity(code->row.serviceCode(), quint8(int(code->row.amount())));
        bool ok = false;
        // A groupType that is missing or not a number puts the row in group 0; "3" puts it in
        // group 3.
        const int group = code->row.parameters().value(QStringLiteral("groupType")).toInt(&ok);
        codes[quint8(ok ? group : 0)] << code->row;
    }
    visit.setHKCodes(codes);
    // setVisits() adds one item per visit in list order, so the item's position is also the
    // visit's place in that list.
    emit priceChanged(m_root ? m_root->children.indexOf(visitItem) : -1, visit);
}
