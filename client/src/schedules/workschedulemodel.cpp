/*
 * Fills and paints a grid of weekly schedule entries, and separately answers which entries hold on
 * a given date. load() turns database rows into cells of m_items, data() draws from that hash and
 * setData() writes to it, so loading and painting share that one state. Clicks in the view end in
 * setData(), and the SQL here only reads. itemsForDate() and the colour functions are static and
 * use no grid state.
 */
#include "client/src/schedules/workschedulemodel.h"

#include "client/src/cache/sqlplaceholders.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/timeslots.h"

#include <QHeaderView>
#include <QSet>
#include <QSqlQuery>

namespace {

// "hh:mm" read by hand: a week of twenty doctors reads thousands of them.
QTime clockTime(const QString &text)
{
    // Five characters with a colon in the middle take the short path: "08:30" gives 8 and 30.
    // Another shape goes to Qt's parser.
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return QTime::fromString(text, QStringLiteral("hh:mm"));
    bool hoursOk = false;
    bool minutesOk = false;
    const int hours = text.leftRef(2).toInt(&hoursOk);
    const int minutes = text.midRef(3, 2).toInt(&minutesOk);
    return hoursOk && minutesOk ? QTime(hours, minutes) : QTime();
}

// Packs user and minute of day into one number, so that one set lookup matches both. User 12 at
// 08:30 gives 1200000 + 510 = 1200510. Minutes end at 1439, so 99999 stands apart for an invalid
// time.
qint64 overrideKey(int userId, const QTime &time)
{
    return qint64(userId) * 100000 + (time.isValid() ? time.msecsSinceStartOfDay() / 60000 : 99999);
}

} // namespace

WorkScheduleModel::WorkScheduleModel(QObject *parent) : ScheduleGridModel(7, 45, parent) {}

WorkScheduleModel::~WorkScheduleModel() = default;

QVariant WorkScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // A cell without an entry counts as kind 0, which returns before the end iterator would be
    // read for a clinic name.
    const auto found = m_items.constFind(index);
    const int kind = found == m_items.constEnd() ? 0 : int(found->type());
    if (role == Qt::DisplayRole) {
        if (kind == 0 || kind == 1 || kind == 6)
            return QVariant();
        return ClinicListModel::clinicName(found->clinicId());
    }
    if (role == Qt::BackgroundRole && (kind == 2 || kind == 3 || kind == 4 || kind == 7))
        return typeColor(kind);
    return QVariant();
}

bool WorkScheduleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return storeCell(m_items, index, value, role);
}

QVariant WorkScheduleModel::dayHeader(int section) const
{
    return weekDayCodes().value(weekDayOfColumn(section) - 1);
}

void WorkScheduleModel::load(int userId)
{
    m_userId = quint16(userId);
    m_items.clear();
    beginResetModel();
    QSqlQuery query;
    // A NULL weekDay fails the comparison too, so such rows drop out in SQL; an empty code is
    // skipped in the loop.
    query.prepare(QStringLiteral("SELECT * FROM workSchedule WHERE userId=? AND weekDay<>'EMP'"));
    query.bindValue(0, int(m_userId));
    if (query.exec()) {
        const QStringList codes = weekDayCodes();
        const int rows = calendarRowCount(1);
        QHash<QString, int> rowOfTime;
        // Runs from the last row up so that, if two rows have the same time, the upper one is
        // inserted last and stays.
        for (int r = rows - 1; r >= 0; --r)
            rowOfTime.insert(calendarRowTime(r, 1).toString(QStringLiteral("hh:mm")), r);
        while (query.next()) {
            // Values are read by position from SELECT *, so the table's column order matters: 2 is
            // the clinic, 3 the weekday, 5 the time, 6 the kind.
            const QString weekDay = query.value(3).toString();
            if (weekDay.isEmpty())
                continue;
            const QTime time = QTime::fromString(query.value(5).toString(), QStringLiteral("hh:mm"));
            if (!time.isValid())
                continue;
            // A time that falls on no grid row is left out of m_items.
            const auto row = rowOfTime.constFind(time.toString(QStringLiteral("hh:mm")));
            if (row == rowOfTime.constEnd())
                continue;
            Data::WorkScheduleItem item(quint16(query.value(2).toUInt()), m_userId,
                                        Data::WorkScheduleItem::Types(query.value(6).toInt()), weekDay.toUtf8());
            // A code that names no weekday gives an invalid index: kept, never shown.
            m_items.insert(index(*row, codes.indexOf(weekDay)), item);
        }
    }
    endResetModel();
}

// Collects entries and overrides in one read, then marks the covered weekly entries. A failed
// query gives an empty list, the same as a day without entries.
Data::WorkScheduleItemList WorkScheduleModel::itemsForDate(const QStringList &userIds, const QDate &date)
{
    Data::WorkScheduleItemList list;
    const QList<int> users = numericIds(userIds, "itemsForDate");
    if (users.isEmpty())
        return list;
    const int clinicId = int(Socket::clinic().id());
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString code = date.isValid() ? weekDayCodes().value(date.dayOfWeek() - 1) : QString();
    const QString marks = sqlPlaceholders(int(users.size()));
    // The day's empty dated rows come in the same pass as its entries: a weekly entry they cover
    // is taken off that date. The order is the index's within the weekday's length, spelled out
    // so that it does not hang on how the sorter breaks ties.
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT w.workType, w.text, w.userId, w.workDate, w.weekDay, w.workTime FROM "
                                      "workSchedule w WHERE w.clinicId=? AND w.userId IN (%1) AND (w.workDate=? OR "
                                      "w.weekDay=?) AND w.workType IS NOT NULL ORDER BY length(w.weekDay), w.userId, "
                                      "w.workDate, w.weekDay, w.workTime, w.id")
                           .arg(marks)))
        return list;
    // Values must follow the order of the question marks: with two users the clinic is 0, the
    // users 1 and 2, the date 3 and the weekday code 4.
    int position = 0;
    query.bindValue(position++, clinicId);
    for (int user : users)
        query.bindValue(position++, user);
    query.bindValue(position++, dateText);
    query.bindValue(position, code);
    if (!query.exec())
        return list;

    QSet<qint64> overrides;
    QList<int> weekly;
    const QByteArray emptyCode = QByteArrayLiteral("EMP");
    while (query.next()) {
        const int type = query.value(0).toInt();
        const QString workDate = query.value(3).toString();
        const QString weekDay = query.value(4).toString();
        // Kind 0 rows never reach the result. Those of the asked date with an empty or EMP code
        // are remembered as overrides, the rest are dropped.
        if (type == 0) {
            if (workDate == dateText && (weekDay.isEmpty() || weekDay == QLatin1String("EMP")))
                overrides.insert(overrideKey(query.value(2).toInt(), clockTime(query.value(5).toString())));
            continue;
        }
        Data::WorkScheduleItem item;
        item.setType(Data::WorkScheduleItem::Types(type));
        item.setText(query.value(1).toString());
        item.setUserId(quint16(query.value(2).toUInt()));
        // Nearly every dated row is of the asked day itself.
        if (workDate == dateText)
            item.setDate(date);
        else if (!workDate.isEmpty())
            item.setDate(QDate::fromString(workDate, QStringLiteral("yyyy-MM-dd")));
        item.setWeekDay(weekDay == QLatin1String("EMP") ? emptyCode : weekDay.toUtf8());
        item.setTime(clockTime(query.value(5).toString()));
        // Positions are kept instead of references, since the list may move its items as it grows.
        if (!item.date().isValid())
            weekly << list.size();
        list.append(item);
    }
    // Waits until all rows are read, so an override counts wherever it came in the order. If user
    // 12 has a weekly entry and an empty dated row at 08:30, both give key 1200510, and the entry
    // takes the date and EMP while its kind and text stay.
    if (!overrides.isEmpty()) {
        for (int at : qAsConst(weekly)) {
            Data::WorkScheduleItem &item = list[at];
            if (overrides.contains(overrideKey(item.userId(), item.time()))) {
                item.setDate(date);
                item.setWeekDay(emptyCode);
            }
        }
    }
    return list;
}

QColor WorkScheduleModel::defaultTypeColor(int type)
{
    // The colours are the time slots' own; the schedule's kinds stop at 7, the office slot (8)
    // is the calendar's alone.
    return type == 8 ? QColor() : TimeSlotLists::defaultSlotTypeColor(type);
}

QColor WorkScheduleModel::typeColor(int type)
{
    // Of the schedule's kinds only lunch, vacation and other take the user's colour.
    if (type == 3 || type == 5 || type == 6)
        return TimeSlotLists::slotTypeColor(type);
    return defaultTypeColor(type);
}

// ---- the view ----

WorkScheduleView::WorkScheduleView(QWidget *parent) : ScheduleGridView(parent), m_model(new WorkScheduleModel(this))
{
    m_model->load(int(Socket::user().id()));
    setModel(m_model);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setColumnWidths(7, 50);
    // setModel() gives the view a new selection model, so the connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &WorkScheduleView::selChange);
}

WorkScheduleView::~WorkScheduleView() = default;

void WorkScheduleView::setType(int type)
{
    clearSelection();
    m_type = type;
    setPaintCursor(type, false);
}

void WorkScheduleView::viewClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The weekday code is taken from the column header, so dayHeader() must go on returning the
    // stored codes; a decorated header text would end up in the entries.
    const QByteArray code = m_model->headerData(index.column(), Qt::Horizontal).toString().toUtf8();
    const Data::WorkScheduleItem item(m_clinicId, m_model->m_userId, Data::WorkScheduleItem::Types(m_type), code);
    m_model->setData(index, QVariant::fromValue(item), Qt::EditRole);
}

void WorkScheduleView::selChange(const QModelIndex &current)
{
    paintSelection(current, false);
}
