#pragma once

// The plain sibling of the slot-pattern editor: a two-week grid of time slots painted by clicks
// and drags, without folding, conflicts or a record of the painted cells. Each column's header
// is its weekday code (1-7, 11-17), and the view paints with what the header says.

#include "client/src/schedules/schedulegrid.h"

class TimeSlotModel : public ScheduleGridModel
{
public:
    explicit TimeSlotModel(QObject *parent = nullptr);
    ~TimeSlotModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores a slot in the cell (edit role only) and tells the views.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setUserId(quint16 id) { m_userId = id; }
    quint16 userId() const { return m_userId; }
    Data::WorkScheduleTimeSlot slotAt(const QModelIndex &index) const { return m_slots.value(index); }

protected:
    QVariant dayHeader(int section) const override;

private:
    quint16 m_userId = 0;
    QHash<QModelIndex, Data::WorkScheduleTimeSlot> m_slots;
};

class WorkScheduleTimeSlotView : public ScheduleGridView
{
    Q_OBJECT

public:
    explicit WorkScheduleTimeSlotView(QWidget *parent = nullptr);
    ~WorkScheduleTimeSlotView() override;

    TimeSlotModel *timeSlotModel() const { return m_model; }
    // The type clicks paint; 0 paints empty cells.
    void setSlotType(int type);
    int slotType() const { return m_slotType; }
    void setClinicId(quint16 id) { m_clinicId = id; }

public slots:
    void selectionChange(const QModelIndex &current);
    void viewClicked(const QModelIndex &index);

protected:
    void paintCell(const QModelIndex &index) override { viewClicked(index); }

private:
    TimeSlotModel *m_model;
    int m_slotType = 0;
    quint16 m_clinicId = 0;
};
