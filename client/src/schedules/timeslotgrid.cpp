/*
 * Keeps and paints a two-week grid of slots held in memory only. A click, or a move of the current
 * cell, ends in viewClicked(), which builds a slot and stores it through the model's setData().
 * The user comes from the model, while the clinic and the type come from the view, so both sides
 * have to be set before painting.
 */
#include "client/src/schedules/timeslotgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

TimeSlotModel::TimeSlotModel(QObject *parent) : ScheduleGridModel(14, 50, parent) {}

TimeSlotModel::~TimeSlotModel() = default;

QVariant TimeSlotModel::data(const QModelIndex &index, int role) const
{
    return index.isValid() ? timeSlotCellData(m_slots.value(index), role) : QVariant();
}

bool TimeSlotModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return storeCell(m_slots, index, value, role);
}

QVariant TimeSlotModel::dayHeader(int section) const
{
    return codeOfColumn(section);
}

WorkScheduleTimeSlotView::WorkScheduleTimeSlotView(QWidget *parent)
    : ScheduleGridView(parent), m_model(new TimeSlotModel(this))
{
    setModel(m_model);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setColumnWidths(14, 50);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &WorkScheduleTimeSlotView::selectionChange);
}

WorkScheduleTimeSlotView::~WorkScheduleTimeSlotView() = default;

void WorkScheduleTimeSlotView::setSlotType(int type)
{
    clearSelection();
    m_slotType = type;
    setPaintCursor(type, true);
}

void WorkScheduleTimeSlotView::viewClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The weekday code is read back from the column header, so dayHeader() must keep returning a
    // plain number; a day name would turn into code 0.
    const int code = model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toInt();
    const Data::WorkScheduleTimeSlot slot(m_clinicId, m_model->userId(), m_slotType, quint16(code));
    m_model->setData(index, QVariant::fromValue(slot), Qt::EditRole);
}

void WorkScheduleTimeSlotView::selectionChange(const QModelIndex &current)
{
    paintSelection(current, false);
}
