/*
 * Loads a doctor's two-week slot pattern into a cell grid, lets the user paint over it and returns
 * the painted cells as slots. The model spreads each stored slot over the calendar rows it covers
 * and keeps one slot for each cell index. The view builds a slot from the chosen type and its
 * texts, stores it through setData() and notes the cell in a set of changes. A model reset empties
 * that set, so changedSlots() covers what was painted since the last load. User, clinic and date
 * must be in the model before a load, as setFields() queries with all three.
 */
#include "client/src/schedules/slotschedulemodel.h"

#include "client/src/calendar/timegrid.h"
#include "client/src/schedules/schedulepictures.h"
#include "client/src/schedules/timeslots.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Holds the installed question in a function-local static, made on first use, so it can be set
// before a view exists. An empty function means that askText() shows its own message box.
SlotScheduleView::TextQuestion &textQuestion()
{
    static SlotScheduleView::TextQuestion question;
    return question;
}

// A stored slot time, "hh:mm:ss.zzz": read digit by digit, as the format's parser reads it
// through a general date-time parser, twice for each of a schedule's slots.
QTime storedSlotTime(const QString &text)
{
    // Reads count digits from position at into value and gives up on the first character outside 0
    // to 9. It checks no bounds itself; the length test below has to come first.
    const auto digits = [&text](int at, int count, int &value) {
        value = 0;
        for (int i = at; i < at + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        return true;
    };
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    // The length is tested first, so the at() calls stay inside the text. "08:30:00.000" gives 8,
    // 30, 0 and 0; a text of another shape goes to the general parser.
    if (text.size() == 12 && text.at(2) == QLatin1Char(':') && text.at(5) == QLatin1Char(':') && text.at(8) == QLatin1Char('.')
        && digits(0, 2, hour) && digits(3, 2, minute) && digits(6, 2, second) && digits(9, 3, msec))
        return QTime(hour, minute, second, msec);
    return QTime::fromString(text, QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

SlotScheduleModel::SlotScheduleModel(QObject *parent) : ScheduleGridModel(14, 50, parent)
{
    // "E-P" takes place 0, so that the weekday codes sit at 1 to 7, the numbers dayHeader() looks
    // them up by.
    m_dayNames << QStringLiteral("E-P") << weekDayCodes();
    setFields();
}

SlotScheduleModel::~SlotScheduleModel() = default;

void SlotScheduleModel::setDate(const QDate &date)
{
    m_date = date;
    setFields();
}

// Rebuilds the cell slots between the two reset calls. With no user, clinic or valid date the
// query is skipped but the reset still goes out, which leaves an empty grid and clears the view's
// record of changes. Conflict texts are not touched here.
void SlotScheduleModel::setFields()
{
    m_slots.clear();
    beginResetModel();
    if (m_userId != 0 && m_clinicId != 0 && m_date.isValid()) {
        QSqlQuery query;
        // Rows with weekDay 0 belong to a single date and are no part of the pattern. SELECT *
        // ties the reads by number below to the table's column order: 1 user, 2 clinic, 3 day
        // code, 5 start, 6 end, 7 type. Only the description and the room are looked up by name.
        query.prepare(QStringLiteral(
            "\nSELECT * FROM timeslots\nWHERE weekDay <> 0\nAND userId = ?\nAND clinicId = ?\nAND slotDate = ?\n"));
        query.bindValue(0, int(m_userId));
        query.bindValue(1, int(m_clinicId));
        query.bindValue(2, m_date.toString(QStringLiteral("yyyy-MM-dd")));
        if (query.exec()) {
            const int rows = calendarRowCount(1);
            // The row times are worked out once here, since every stored slot is compared with
            // them.
            QVector<QTime> times;
            for (int r = 0; r < rows; ++r)
                times << calendarRowTime(r, 1);
            const int descColumn = query.record().indexOf(QStringLiteral("slotDesc"));
            const int roomColumn = query.record().indexOf(QStringLiteral("slotRoom"));
            while (query.next()) {
                const QString codeText = query.value(3).toString();
                if (codeText.isEmpty())
                    continue;
                const int code = codeText.toInt();
                const int column = columnOfCode(code);
                const QTime start = storedSlotTime(query.value(5).toString());
                const QTime end = storedSlotTime(query.value(6).toString());
                // Finds the first row that starts at or after the slot. With rows a quarter of an
                // hour apart, a slot from 08:00 to 09:00 fills the rows 08:00, 08:15, 08:30 and
                // 08:45; one starting at 08:10 begins in the 08:15 row. A slot that starts after
                // the last row is skipped.
                int first = 0;
                while (first < rows && times.at(first) < start)
                    ++first;
                if (first >= rows)
                    continue;
                Data::WorkScheduleTimeSlot slot(quint16(query.value(2).toUInt()), quint16(query.value(1).toUInt()),
                                                query.value(7).toInt(), quint16(code));
                slot.setSlotDesc(query.value(descColumn).toString());
                slot.setSlotRoom(query.value(roomColumn).toString());
                // The grid's rows are the rows counted above: each cell's index is made without
                // asking the settings for the row count again.
                const bool inGrid = column >= 0 && column < columnCount();
                // The end is exclusive, so back-to-back slots do not share a row. Where slots
                // overlap, the one read later replaces the earlier one in the cell. A code without
                // a column goes under the invalid index, which data() does not draw.
                for (int r = first; r < rows && times.at(r) < end; ++r)
                    m_slots.insert(inGrid ? createIndex(r, column) : QModelIndex(), slot);
            }
        }
    }
    endResetModel();
}

QVariant SlotScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        if (m_conflicts.contains(index)) {
            // The picture comes from the area's own resources, which have to be loaded before the
            // pixmap is made.
            initScheduleResources();
            return QPixmap(QStringLiteral(":/images/images/delete_12x12.png"));
        }
        return QVariant();
    case Qt::ToolTipRole:
        return m_conflicts.contains(index) ? QVariant(m_conflicts.value(index)) : QVariant();
    default:
        // A cell without an entry yields a default-made slot, so painted and unpainted cells take
        // the same path.
        return timeSlotCellData(m_slots.value(index), role);
    }
}

bool SlotScheduleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return storeCell(m_slots, index, value, role);
}

QVariant SlotScheduleModel::dayHeader(int section) const
{
    return m_dayNames.value(weekDayOfColumn(section));
}

bool SlotScheduleModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    Q_UNUSED(value)
    if (orientation != Qt::Vertical || role != Qt::DisplayRole)
        return false;
    // Nothing is stored: the signal only makes the views ask for the row's header again.
    emit headerDataChanged(Qt::Vertical, section, section);
    return true;
}

// Completes a cell's slot for handing over. The stored slot carries no times of its own; the start
// is the row's time and the end the next row's, so a cell at 08:00 followed by a row at 08:15
// gives 08:00 to 08:15. An unpainted cell gives a default slot and a warning.
Data::WorkScheduleTimeSlot SlotScheduleModel::getSlotWithInfo(const QModelIndex &index) const
{
    const auto found = m_slots.constFind(index);
    if (found == m_slots.constEnd()) {
        qWarning("getSlotWithInfo:pos invalid");
        return Data::WorkScheduleTimeSlot();
    }
    Data::WorkScheduleTimeSlot slot = *found;
    slot.setSlotStartTime(calendarRowTime(index.row(), 1));
    slot.setSlotEndTime(calendarRowTime(index.row() + 1, 1));
    slot.setClinicId(m_clinicId);
    slot.setSlotDate(m_date);
    return slot;
}

// ---- the view ----

void SlotScheduleView::setTextQuestion(const TextQuestion &question)
{
    textQuestion() = question;
}

SlotScheduleView::SlotScheduleView(QWidget *parent) : ScheduleGridView(parent), m_model(new SlotScheduleModel(this))
{
    setModel(m_model);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setColumnWidths(14, 50);
    // A click on a row's time opens or folds the rows below it instead of selecting the row (and so
    // painting all its days), also when the press slips onto the next time before it is let go. The
    // table view joins the header's press and slip to its row selection by name, so only a
    // disconnection by name undoes them.
    // By name: the table view's own connections, which Qt gives no typed form.
    disconnect(verticalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(verticalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &SlotScheduleView::selChange);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &SlotScheduleView::expandCollapse);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SlotScheduleView::modelResetOccured);
}

SlotScheduleView::~SlotScheduleView() = default;

// Returns the typed text, or an empty but non-null string, from the message box. How the box was
// closed is not looked at, so closing it counts as an answer too.
QString SlotScheduleView::askText(const QString &title)
{
    if (textQuestion())
        return textQuestion()(this, title);
    QMessageBox box(QMessageBox::Information, title, QString(), QMessageBox::Save, this);
    box.setStyleSheet(QStringLiteral("width: 180;"));
    auto *edit = new QLineEdit(&box);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(edit, 0, 1);
    box.exec();
    return edit->text().isNull() ? QStringLiteral("") : edit->text();
}

// A null text means "not asked yet", an empty one "answered with nothing". The type is set before
// the questions, and the null text keeps viewClicked() from painting until the answer is in.
void SlotScheduleView::setSlotType(int type)
{
    clearSelection();
    m_slotType = type;
    m_desc = QString();
    if (type == 8) {
        m_desc = askText(tr("Täiendav kirjeldus"));
        if (m_desc.isNull())
            m_desc = QStringLiteral("");
    }
    m_room = QString();
    if (Data::WorkScheduleTimeSlot::isWorkingSlotType(type)) {
        m_room = askText(tr("Kabineti info"));
        if (m_room.isNull())
            m_room = QStringLiteral("");
    }
    setPaintCursor(type, true);
}

void SlotScheduleView::viewClicked(const QModelIndex &index)
{
    const int type = m_slotType;
    if (!index.isValid() || type == 0 || (type == 8 && m_desc.isNull())
        || (Data::WorkScheduleTimeSlot::isWorkingSlotType(type) && m_room.isNull()))
        return;
    Data::WorkScheduleTimeSlot slot(m_clinicId, m_model->userId(), type,
                                    quint16(SlotScheduleModel::codeOfColumn(index.column())));
    slot.setSlotDesc(m_desc);
    slot.setSlotRoom(m_room);
    m_model->setData(index, QVariant::fromValue(slot), Qt::EditRole);
    // Stored as row and column in a set, so a cell painted twice is handed over once, with the
    // slot it holds at that time.
    m_changed.insert(qMakePair(index.row(), index.column()));
}

void SlotScheduleView::selChange(const QModelIndex &current)
{
    paintSelection(current, true);
}

void SlotScheduleView::setCollapseFactor(int factor)
{
    m_collapse = factor;
    applyCollapse();
}

void SlotScheduleView::applyCollapse()
{
    // Factors 5 and 6 stand for steps of 6 and 12 rows; the others are the step itself, with 1 as
    // the least. Factor 5 thus leaves rows 0, 6, 12 and so on visible, and factor 1 shows every
    // row.
    const int step = m_collapse == 5 ? 6 : m_collapse == 6 ? 12 : qMax(1, m_collapse);
    for (int row = 0; row < m_model->rowCount(); ++row)
        setRowHidden(row, row % step != 0);
}

void SlotScheduleView::expandCollapse(int row)
{
    // A visible next row means there is nothing to open, so the grid folds back to its factor.
    // Otherwise the folding is renewed first, which closes a group opened before, and the hidden
    // rows up to the next visible one are shown. With a step of 4, a click on row 4 opens rows 5,
    // 6 and 7.
    if (!isRowHidden(row + 1)) {
        applyCollapse();
        return;
    }
    applyCollapse();
    for (int next = row + 1; next < m_model->rowCount() && isRowHidden(next); ++next)
        setRowHidden(next, false);
}

void SlotScheduleView::modelResetOccured()
{
    // The reload has replaced the painted slots, so the old marks would hand over cells the user
    // did not paint.
    m_changed.clear();
}

Data::WorkScheduleTimeSlotList SlotScheduleView::changedSlots() const
{
    QList<QPair<int, int>> cells = m_changed.values();
    // A set has no fixed order. Sorting by column and then row gives the slots day by day and from
    // top to bottom: (3,1), (5,0), (2,1) as row and column become (5,0), (2,1), (3,1).
    std::sort(cells.begin(), cells.end(), [](const QPair<int, int> &a, const QPair<int, int> &b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    Data::WorkScheduleTimeSlotList slotList;
    for (const auto &cell : cells)
        slotList.append(m_model->getSlotWithInfo(m_model->index(cell.first, cell.second)));
    return slotList;
}
