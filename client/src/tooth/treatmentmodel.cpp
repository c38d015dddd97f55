/*
 * Feeds a two-column table from a list of plans, with text in column 0 and the lock icon in column
 * 1. Plans leave through data() and come back through setData() under PlanRole, both times as a
 * variant, and a write replaces the whole plan of that row.
 */
#include "client/src/tooth/treatmentmodel.h"

#include "client/src/cache/model.h"

#include <QIcon>
#include <QSize>

TreatmentModel::TreatmentModel(const Data::TreatmentPlanList &plans, unsigned patientId, QObject *parent)
    : QAbstractTableModel(parent), m_plans(plans), m_patientId(patientId)
{
}

int TreatmentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_plans.size();
}

int TreatmentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

// Zero counts as approved, since the plan document reads the value as a variant's position. The
// test is therefore for presence, not truth.
bool TreatmentModel::isApproved(const Data::TreatmentPlan &plan)
{
    const QVariant approved = plan.parameter(QStringLiteral("approved"));
    return approved.isValid() && !approved.isNull();
}

QVariant TreatmentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Data::TreatmentPlan &plan = m_plans.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() != 0)
            return {};
        return plan.createdDateTime().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
            + Model::doctor(plan.createdBy(), false).displayName(false);
    case Qt::DecorationRole:
        if (index.column() == 1 && isApproved(plan))
            return QIcon(QStringLiteral(":/images/images/lock2_24x24.png"));
        return {};
    case PlanRole:
        return plan.toVariant();
    default:
        return {};
    }
}

QVariant TreatmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (section == 0 && role == Qt::DisplayRole)
        return tr("Raviplaanid");
    if (section == 1 && role == Qt::SizeHintRole)
        return QSize(24, 24);
    return {};
}

bool TreatmentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != PlanRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // The reset makes views drop their selection and persistent indexes. dataChanged follows on
    // freshly made indexes for listeners that react to that signal; `this->` is needed because the
    // parameter hides index().
    beginResetModel();
    m_plans[index.row()] = Data::TreatmentPlan(value);
    endResetModel();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
    return true;
}

bool TreatmentModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_plans.size() || count < 1)
        return false;
    // The last row is inclusive: 3 rows at row 2 are announced as 2 to 4. A row equal to the
    // list's size appends.
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        Data::TreatmentPlan plan;
        plan.setPatientId(m_patientId);
        m_plans.insert(row, plan);
    }
    endInsertRows();
    return true;
}

bool TreatmentModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_plans.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Later plans move up after each removal, so the same position is taken again: row 1 and count
    // 2 turn A B C D into A D.
    for (int i = 0; i < count; ++i)
        m_plans.removeAt(row);
    endRemoveRows();
    return true;
}
