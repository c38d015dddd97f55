/*
 * Supplies the base model and view for the schedule grids. The model answers dimensions and
 * headers, leaving day titles to a subclass through dayHeader, and timeSlotCellData turns one slot
 * record into cell text or colour. The view turns a selection into paintCell calls, which its
 * subclass implements, then clears it. A flag held during focus handling stops paintSelection from
 * painting cells nobody chose.
 */
#include "client/src/schedules/schedulegrid.h"

#include "client/src/calendar/timegrid.h"
#include "client/src/schedules/schedulepictures.h"
#include "client/src/schedules/timeslots.h"

#include <QDate>
#include <QFont>
#include <QItemSelectionModel>

ScheduleGridModel::ScheduleGridModel(int columns, int firstRowWidth, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns), m_firstRowWidth(firstRowWidth)
{
}

ScheduleGridModel::~ScheduleGridModel() = default;

int ScheduleGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : calendarRowCount(1);
}

int ScheduleGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

int ScheduleGridModel::weekDayOfColumn(int column)
{
    static const QDate firstMonday(2008, 1, 7);
    // 7 January 2008 is a Monday, so column 0 gives 1 and column 6 gives 7; column 7 lands on the
    // 14th and gives 1 again.
    return firstMonday.addDays(column).dayOfWeek();
}

QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Answered ahead of the role filter below, which would otherwise discard the size hint.
    if (orientation == Qt::Vertical && role == Qt::SizeHintRole)
        return QSize(section == 0 ? m_firstRowWidth : 30, 8);
    if (role != Qt::DisplayRole && role != Qt::FontRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (role == Qt::FontRole)
            return QFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
        return dayHeader(section);
    }
    if (role == Qt::FontRole)
        return QFont(QStringLiteral("Tahoma"), 10, QFont::Normal, false);
    // The factor must match the one in rowCount, or the times would not line up with the rows.
    const QTime time = calendarRowTime(section, 1);
    return time.minute() == 0 ? time.toString(QStringLiteral("hh:mm"))
                              : QStringLiteral("     ") + time.toString(QStringLiteral("mm"));
}

QVariant timeSlotCellData(const Data::WorkScheduleTimeSlot &slot, int role)
{
    const int type = int(slot.slotType());
    if (role == Qt::DisplayRole) {
        if (type == 0 || type == 1 || type == 6)
            return QVariant();
        if (slot.slotRoom().isEmpty())
            return slot.slotDesc();
        // Room "A" with description "Check" reads "A - Check", and without a description just "A".
        // Passing all three to one arg call keeps a "%2" typed in the room name from being
        // replaced.
        return QStringLiteral("%1%2%3").arg(slot.slotRoom(),
                                             slot.slotDesc().isEmpty() ? QString() : QStringLiteral(" - "),
                                             slot.slotDesc());
    }
    if (role == Qt::BackgroundRole && (type == 2 || type == 3 || type == 4 || type == 5 || type == 7 || type == 8))
        return TimeSlotLists::slotTypeColor(type);
    return QVariant();
}

ScheduleGridView::ScheduleGridView(QWidget *parent) : QTableView(parent) {}

ScheduleGridView::~ScheduleGridView() = default;

// Hot spots count pixels in a picture of 24 by 24, so 12, 12 is its centre. Types 7 and 8 without
// slotKinds leave the switch and get the arrow, like unlisted types.
void ScheduleGridView::setPaintCursor(int type, bool slotKinds)
{
    switch (type) {
    case 1: setCursor(schedulePaintCursor(QStringLiteral(":/images/images/eraser_24x24.png"), 0, 12)); return;
    case 2: setCursor(schedulePaintCursor(QStringLiteral(":/images/images/marker_24x24.png"), 0, 24)); return;
    case 3: setCursor(schedulePaintCursor(QStringLiteral(":/images/images/apple_24x24.png"), 12, 12)); return;
    case 4: setCursor(schedulePaintCursor(QStringLiteral(":/images/images/first_aid_24x24.png"), 12, 12)); return;
    case 5: setCursor(schedulePaintCursor(QStringLiteral(":/images/images/palm_tree_24x24.png"), 12, 12)); return;
    case 7:
        if (slotKinds) {
            setCursor(schedulePaintCursor(QStringLiteral(":/calendar/images/earth_time_24x24.png"), 12, 12));
            return;
        }
        break;
    case 8:
        if (slotKinds) {
            setCursor(schedulePaintCursor(QStringLiteral(":/calendar/images/hospital_64x64.png"), 12, 12));
            return;
        }
        break;
    default:
        break;
    }
    setCursor(Qt::ArrowCursor);
}

void ScheduleGridView::focusInEvent(QFocusEvent *event)
{
    // The base handler may select a cell before it returns, so the flag has to surround the call.
    m_takingFocus = true;
    QTableView::focusInEvent(event);
    m_takingFocus = false;
}

void ScheduleGridView::paintSelection(const QModelIndex &current, bool throughFolded)
{
    // Returning here also leaves the selection standing.
    if (m_takingFocus)
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.contains(current))
        paintCell(current);
    for (const QModelIndex &index : selected) {
        paintCell(index);
        if (!throughFolded)
            continue;
        // A shown row of a folded grid stands for the hidden rows below it.
        QModelIndex below = index.sibling(index.row() + 1, index.column());
        // Stops at the grid's end, at the next shown row or at a selected cell, which the outer
        // loop paints itself. With row 4 selected, 5 to 7 hidden and 8 shown, rows 4 to 7 are
        // painted.
        while (below.isValid() && !selected.contains(below) && isRowHidden(below.row())) {
            paintCell(below);
            below = below.sibling(below.row() + 1, below.column());
        }
    }
    clearSelection();
}

void ScheduleGridView::setColumnWidths(int columns, int width)
{
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, width);
}
