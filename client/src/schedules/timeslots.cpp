/*
 * Reads a day's slots and notes for a list of users from the local tables, and supplies the
 * colours of the slot types. A slot pattern is a set of rows sharing one slotDate and repeating by
 * weekday code from that date on. For each user the newest pattern not later than the day is found
 * first, then its rows for the day's code are joined with rows dated to the day itself. Texts of
 * dates and times are parsed by hand on the usual shape, with Qt's parser as the fallback for
 * others. Queries are limited to the clinic that Socket reports.
 */
#include "client/src/cache/sqlplaceholders.h"
#include "client/src/schedules/timeslots.h"

#include "client/src/link/socket.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("hh:mm:ss.zzz");

// Picks the newest pattern that starts on or before the day. Grouping by date lets the one
// returned row also carry the pattern's highest weekday code, from which readPattern() tells one
// week from two.
const char *const PatternStatement = "SELECT slotDate, MAX(weekDay) FROM timeslots WHERE weekDay > 0 AND userId = ? AND "
                                     "clinicId = ? AND slotDate <= ? GROUP BY slotDate ORDER BY slotDate DESC LIMIT 1";

// The pattern's rows of the day's code and the day's own dated rows, as two index seeks; UNION
// drops a row that both would name. The order is the index's within the code's length, spelled
// out so that it does not hang on how the sorter breaks ties.
const char *const SlotStatement =
    "SELECT * FROM (SELECT slotType, slotDesc, userId, slotDate, weekDay, slotStartTime, slotEndTime, doubleBooking, id, "
    "clinicId, slotResources, slotRoom FROM timeslots WHERE clinicId = ? AND userId = ? AND slotDate = ? AND weekDay = ? "
    "AND slotType > 0 UNION SELECT slotType, slotDesc, userId, slotDate, weekDay, slotStartTime, slotEndTime, "
    "doubleBooking, id, clinicId, slotResources, slotRoom FROM timeslots WHERE clinicId = ? AND userId = ? AND slotDate = ? "
    "AND weekDay = 0 AND slotType > 0) ORDER BY length(weekDay), slotDate, weekDay, id";

// The number of `count` digits at `from`, or -1 where any of them is no digit.
int digitsAt(const QString &text, int from, int count)
{
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        // The unsigned type makes one comparison enough: a character below '0' wraps round to a
        // large number and fails the test as well.
        const ushort digit = text.at(i).unicode() - '0';
        if (digit > 9)
            return -1;
        number = number * 10 + digit;
    }
    return number;
}

// "yyyy-MM-dd" read by hand: the calendar reads a date of every pattern and note of a week.
QDate calendarDate(const QString &text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate::fromString(text, DateFormat);
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    // Digits that form no real date, such as month 13, also end as an invalid QDate, made so by
    // its constructor.
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

// The pattern in force; its date as stored goes to `dateText`, the rows' own key.
SlotPattern readPattern(QSqlQuery &query, int userId, int clinicId, const QString &date, QString *dateText = nullptr)
{
    SlotPattern pattern;
    query.bindValue(0, userId);
    query.bindValue(1, clinicId);
    query.bindValue(2, date);
    // A failed query and a user without a pattern look the same to the caller: an unset pattern,
    // with dateText left as it was.
    if (!query.exec() || !query.next())
        return pattern;
    // Second-week codes run from 11 to 17, so a highest code above 9 shows that the pattern has a
    // second week.
    pattern.twoWeeks = query.value(1).toInt() > 9;
    const QString stored = query.value(0).toString();
    pattern.date = calendarDate(stored);
    // Goes back to the Monday of the pattern's week, from which dayCode() counts weeks. A pattern
    // dated on a Wednesday, day 3, moves by 1 - 3 = -2 days.
    if (pattern.date.isValid())
        pattern.monday = pattern.date.addDays(1 - pattern.date.dayOfWeek());
    if (dateText)
        *dateText = stored;
    return pattern;
}

// "hh:mm:ss.zzz" read by hand: the calendar reads thousands of them for a week.
QTime slotTime(const QString &text)
{
    if (text.size() != 12 || text.at(2) != QLatin1Char(':') || text.at(5) != QLatin1Char(':') || text.at(8) != QLatin1Char('.'))
        return QTime::fromString(text, TimeFormat);
    bool ok[4] = {false, false, false, false};
    // The Ref calls read the parts in place without making a new string for each. A part that is
    // no number makes the whole time invalid.
    const int h = text.leftRef(2).toInt(&ok[0]);
    const int m = text.midRef(3, 2).toInt(&ok[1]);
    const int sec = text.midRef(6, 2).toInt(&ok[2]);
    const int ms = text.midRef(9, 3).toInt(&ok[3]);
    return ok[0] && ok[1] && ok[2] && ok[3] ? QTime(h, m, sec, ms) : QTime();
}

// Takes the colour from the user's settings, with defaultName as the value to fall back on.
QColor settingColour(const char *key, const char *defaultName)
{
    return QColor(Socket::value(key, Data::UserLevel, QString::fromLatin1(defaultName)).toString());
}

} // namespace

QStringList weekDayCodes()
{
    // Monday comes first, so a day's place is its Qt weekday number less one.
    return {QStringLiteral("E"), QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("N"),
            QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("P")};
}

// Turns ids into numbers, keeping their order and repeats. " 12 " becomes 12; a text that is no
// number is dropped with a warning that names the caller but not the text.
QList<int> numericIds(const QStringList &ids, const char *caller)
{
    QList<int> numbers;
    for (const QString &id : ids) {
        bool ok = false;
        const int number = id.trimmed().toInt(&ok);
        if (ok)
            numbers << number;
        else
            qWarning("%s: an id that is not a number was refused", caller);
    }
    return numbers;
}

int SlotPattern::dayCode(const QDate &day) const
{
    // Codes are 1 to 7 in the pattern's first week and 10 higher in its second, in turn from the
    // pattern's Monday. A Wednesday 9 days after that Monday gives 9 / 7 = 1, an odd week, so 13;
    // one 16 days after gives 2, so 3.
    int code = day.dayOfWeek();
    if (twoWeeks && monday.isValid() && (monday.daysTo(day) / 7) % 2 != 0)
        code += 10;
    return code;
}

SlotPattern SlotPattern::lastScheduleDate(int userId, int clinicId, const QDate &date)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.prepare(QLatin1String(PatternStatement)))
        return SlotPattern();
    return readPattern(query, userId, clinicId, date.toString(DateFormat));
}

namespace TimeSlotLists {

// Types outside 2 to 8 have no colour and get an invalid QColor, which callers can test for.
QColor defaultSlotTypeColor(int type)
{
    switch (type) {
    case 2: return QColor(QStringLiteral("#ABFD9F"));
    case 3: return QColor(QStringLiteral("#FEFCAB"));
    case 4: return QColor(QStringLiteral("#FED9C0"));
    case 5: return QColor(QStringLiteral("#FEFCCC"));
    case 6: return QColor(QStringLiteral("#EEEAAA"));
    case 7: return QColor(QStringLiteral("#6ED45E"));
    case 8: return QColor(QStringLiteral("#9E96A9"));
    default: return QColor();
    }
}

QColor slotTypeColor(int type)
{
    // The keys stand in the order of the types from 2 to 8, as the type less 2 is the index: type
    // 4 reads the third key. A new type needs its key in the right place and the range test below
    // widened.
    static const char *const keys[] = {"Cal/calColorWork",     "Cal/calColorLunch", "Cal/calColorFirstAid",
                                       "Cal/calColorVacation", "Cal/calColorOther", "Cal/calColorWorkWeb",
                                       "Cal/calColorOffice"};
    if (type < 2 || type > 8)
        return defaultSlotTypeColor(type);
    // The temporary behind qPrintable lives until the end of this statement, long enough for
    // settingColour() to copy the name into its own string.
    return settingColour(keys[type - 2], qPrintable(defaultSlotTypeColor(type).name().toUpper()));
}

// Appends the slots user by user in the order of the ids. An empty id list, or one with no number
// in it, returns before the database is touched.
Data::WorkScheduleTimeSlotList timeSlotListForDate(const QStringList &userIds, const QDate &date)
{
    Data::WorkScheduleTimeSlotList slotList;
    const QList<int> users = numericIds(userIds, "timeSlotListForDate");
    if (users.isEmpty())
        return slotList;
    const int clinicId = int(Socket::clinic().id());
    const QString dateText = date.toString(DateFormat);
    QSqlQuery latest;
    latest.setForwardOnly(true);
    QSqlQuery query;
    query.setForwardOnly(true);
    // Both statements are prepared once and only bound anew for each user in the loop.
    if (!latest.prepare(QLatin1String(PatternStatement)) || !query.prepare(QLatin1String(SlotStatement)))
        return slotList;
    for (int user : users) {
        QString patternDate;
        const SlotPattern found = readPattern(latest, user, clinicId, dateText, &patternDate);
        query.bindValue(0, clinicId);
        query.bindValue(1, user);
        // The first four values serve the pattern half of the UNION, the last three the dated
        // half. The pattern's date is bound as the text that was stored, so it matches its rows
        // exactly. Without a pattern the day's own date stands in, and dayCode() gives the plain
        // weekday because no Monday is set.
        query.bindValue(2, found.isValid() ? patternDate : dateText);
        query.bindValue(3, found.dayCode(date));
        query.bindValue(4, clinicId);
        query.bindValue(5, user);
        query.bindValue(6, dateText);
        // A failed query costs this user's slots only; the others are still read.
        if (!query.exec())
            continue;
        while (query.next()) {
            Data::WorkScheduleTimeSlot slot;
            slot.setSlotType(Data::WorkScheduleTimeSlot::SlotTypes(query.value(0).toInt()));
            slot.setSlotDesc(query.value(1).toString());
            slot.setUserId(quint16(query.value(2).toUInt()));
            slot.setWeekDay(quint16(query.value(4).toUInt()));
            // Only a dated row gets its date set. On a pattern row slotDate is the day the pattern
            // starts, not the day asked for, so the slot carries just its weekday code.
            if (slot.weekDay() == 0) {
                const QString slotDate = query.value(3).toString();
                // A date equal to the one asked for needs no parsing.
                slot.setSlotDate(slotDate == dateText ? date : calendarDate(slotDate));
            }
            slot.setSlotStartTime(slotTime(query.value(5).toString()));
            slot.setSlotEndTime(slotTime(query.value(6).toString()));
            slot.setDoubleBooking(quint16(query.value(7).toUInt()));
            slot.setId(query.value(8).toUInt());
            slot.setClinicId(quint16(query.value(9).toUInt()));
            slot.setSlotResources(query.value(10).toString());
            slot.setSlotRoom(query.value(11).toString());
            slotList.append(slot);
        }
    }
    return slotList;
}

Data::WorkScheduleTimeSlotNoteList timeSlotNoteListForDate(const QStringList &userIds, const QDate &date)
{
    Data::WorkScheduleTimeSlotNoteList notes;
    const QList<int> users = numericIds(userIds, "timeSlotNoteListForDate");
    if (users.isEmpty())
        return notes;
    // One mark for each user: the ids are bound as values and do not become part of the
    // statement's text.
    const QString marks = sqlPlaceholders(int(users.size()));
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("\nSELECT note, userId, slotDate, slotStartTime, slotEndTime, id, clinicId, cBy, "
                                      "cTime, dBy, dTime, params\nFROM timeslotnotes\nWHERE clinicId=?\nAND userId IN "
                                      "(%1)\nAND slotDate=?\nORDER BY slotDate DESC\n")
                           .arg(marks)))
        return notes;
    // Values must be bound in the order of the marks: clinic, users, date. With two users these
    // are places 0, 1 to 2, and 3.
    int position = 0;
    query.bindValue(position++, int(Socket::clinic().id()));
    for (int user : users)
        query.bindValue(position++, user);
    query.bindValue(position, date.toString(DateFormat));
    if (!query.exec())
        return notes;
    while (query.next()) {
        Data::WorkScheduleTimeSlotNote note;
        note.setNote(query.value(0).toString());
        note.setUserId(quint16(query.value(1).toUInt()));
        // Cut to the date's ten characters, so that a stored time part after it does not matter.
        note.setSlotDate(calendarDate(query.value(2).toString().left(10)));
        note.setSlotStartTime(slotTime(query.value(3).toString()));
        note.setSlotEndTime(slotTime(query.value(4).toString()));
        note.setId(query.value(5).toUInt());
        note.setClinicId(quint16(query.value(6).toUInt()));
        note.setCBy(quint16(query.value(7).toUInt()));
        note.setCTime(query.value(8).toDateTime());
        note.setDBy(quint16(query.value(9).toUInt()));
        note.setDTime(query.value(10).toDateTime());
        note.setParameters(Data::StringMap(query.value(11).toString().toUtf8()));
        notes.append(note);
    }
    return notes;
}

} // namespace TimeSlotLists
