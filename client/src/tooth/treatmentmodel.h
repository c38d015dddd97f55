#pragma once

// The patient's treatment plans as a list: the creation date and author, a lock on approved
// plans; the plan itself travels as the rows' user-role data.

#include "data/records/treatmentplan.h"

#include <QAbstractTableModel>

class TreatmentModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PlanRole = Qt::UserRole;

    TreatmentModel(const Data::TreatmentPlanList &plans, unsigned patientId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    Data::TreatmentPlanList plans() const { return m_plans; }
    unsigned patientId() const { return m_patientId; }

    // Any value under "approved", even false, freezes the plan; only a null one does not.
    static bool isApproved(const Data::TreatmentPlan &plan);

private:
    Data::TreatmentPlanList m_plans;
    unsigned m_patientId;
};
