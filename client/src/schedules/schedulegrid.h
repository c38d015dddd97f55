#pragma once

// What the schedule grids share: a day grid with the calendar's rows at factor 1 and one column
// per weekday, a record painted into each cell, the time and weekday headers, the painting
// cursors and the painting of a dragged selection.

#include "data/records/workschedule.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>

class ScheduleGridModel : public QAbstractTableModel
{
public:
    // `firstRowWidth`: the width hint of the first row header (the grids differ by a few pixels).
    ScheduleGridModel(int columns, int firstRowWidth, QObject *parent);
    ~ScheduleGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Row headers read the row's clock time ("08:00", "     15"), columns their day.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The weekday code of a column of a two-week grid (1-7, 11-17) and back.
    static int codeOfColumn(int column) { return column < 7 ? column + 1 : column + 4; }
    static int columnOfCode(int code) { return code < 11 ? code - 1 : code - 4; }
    // The weekday (1 Monday .. 7 Sunday) of a column, the grid starting on a Monday.
    static int weekDayOfColumn(int column);

protected:
    virtual QVariant dayHeader(int section) const = 0;

    // Stores the record a value holds (an empty one when it holds none) in the cell, for the
    // edit role only, and tells the views.
    template <typename Cell>
    bool storeCell(QHash<QModelIndex, Cell> &cells, const QModelIndex &index, const QVariant &value, int role)
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        cells.insert(index, value.canConvert<Cell>() ? value.value<Cell>() : Cell());
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::BackgroundRole});
        return true;
    }

private:
    int m_columns;
    int m_firstRowWidth;
};

// A time slot's cell: the room and description as text (none for the empty, cleared and other
// types), the slot type's colour behind it.
QVariant timeSlotCellData(const Data::WorkScheduleTimeSlot &slot, int role);

class ScheduleGridView : public QTableView
{
public:
    explicit ScheduleGridView(QWidget *parent);
    ~ScheduleGridView() override;

protected:
    // The cursor of a painted type; `slotKinds` adds the web-booking and office markers that only
    // the slot grids paint.
    void setPaintCursor(int type, bool slotKinds);
    // Paints the current cell when it is not selected, then every selected cell once, and drops
    // the selection. `throughFolded`: a shown row of a folded grid also paints the hidden rows
    // below it.
    void paintSelection(const QModelIndex &current, bool throughFolded);
    virtual void paintCell(const QModelIndex &index) = 0;
    void setColumnWidths(int columns, int width);
    // Taking the focus by a key or by the window's activation makes the first cell current
    // (Qt's item views do so when none is): that cell is not painted.
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_takingFocus = false;
};
