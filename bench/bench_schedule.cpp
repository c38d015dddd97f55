// The calendar's week of 20 doctors read from the local schedule tables (work entries, time slots
// and slot notes of seven days, as the calendar's loaders ask for them), beside bare prepared
// queries reading the same rows, forward only, into the same records (the two weeks compared once
// before timing), timed in turns; and 5000 free periods of a search filled into the
// search dialog and sorted, beside a bare QStandardItemModel filled with the same texts in the
// list's order after one sort (the two lists compared cell by cell once before timing), in
// turns. Each figure is the median of its runs.

#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/sqlplaceholders.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/support/fakehost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <cstdio>

namespace {

// Doctors 1 to 20 are the ones the week is read for. fill() adds ten more in clinic 3, so the
// queries also have rows to pass over, and freePeriods() deals its periods out to the same 20 ids.
const int Doctors = 20;
const int Periods = 5000;
// This has to stay a Monday: day offsets 0 to 6 from it are used both as indexes into
// weekDayCodes() and as the days of the shown week.
const QDate Monday(2026, 3, 2);

// Its server's clock on the morning of the first day the periods are listed from.
class BenchHost : public FakeHost
{
public:
    BenchHost() { serverTime = QDateTime(Monday, QTime(8, 0)); }
    // Any setting asked of this host comes back as the caller's own default, so no stored setting
    // affects the figures.
    QVariant value(const QByteArray &, int, const QVariant &defaultValue) const override { return defaultValue; }
};

// Runs a prepared insert with the values bound so far. A failed insert ends the program, as a
// table with rows left out would still give a figure. After exec() the next addBindValue() starts
// again at the first placeholder, so the callers add a full set of values, in column order, before
// each call.
void exec(QSqlQuery &query)
{
    if (!query.exec())
        qFatal("bench_schedule: a fill statement failed");
}

// Twenty doctors in clinic 2 and ten in clinic 3: weekly entries every 15 minutes of a working
// day, dated entries and empty rows, slot patterns (half of them of two weeks) over half a year
// of older patterns and dated slots, and notes on every day of the half year.
void fill()
{
    // The tables have to exist before the inserts below are prepared, since SQLite compiles a
    // statement against the table it names.
    CreateTables::createWorkScheduleList(Data::Response());
    CreateTables::createWorkScheduleTimeSlotList(Data::Response());
    CreateTables::createWorkScheduleTimeSlotNoteList(Data::Response());
    // One transaction holds the whole fill, so SQLite does not commit after every insert.
    QSqlDatabase::database().transaction();
    QSqlQuery work;
    work.prepare(QStringLiteral("INSERT INTO workSchedule (userId, clinicId, weekDay, workDate, workTime, workType, text) "
                                "VALUES(?,?,?,?,?,?,'')"));
    QSqlQuery slot;
    slot.prepare(QStringLiteral("INSERT INTO timeslots (userId, clinicId, weekDay, slotDate, slotStartTime, slotEndTime, "
                                "slotType, doubleBooking, slotDesc, slotResources, slotRoom) VALUES(?,?,?,?,?,?,?,0,'','','K1')"));
    QSqlQuery note;
    note.prepare(QStringLiteral("INSERT INTO timeslotnotes (userId, clinicId, slotDate, slotStartTime, slotEndTime, note, cBy, "
                                "cTime, dBy, dTime, params) VALUES(?,?,?,?,?,'Märkus',1,'2026-01-01T10:00:00.000',0,NULL,'a=1')"));
    const QStringList codes = weekDayCodes();
    for (int doctor = 1; doctor <= Doctors + 10; ++doctor) {
        // Ids 1 to 20 go to clinic 2 and 21 to 30 to clinic 3, which the clinicId=2 condition in
        // bareWeek() leaves out.
        const int clinic = doctor <= Doctors ? 2 : 3;
        for (int day = 0; day < 5; ++day) {
            // 36 steps of 900 seconds run from 08:00 to 16:45; row 16 is 12:00 and gets type 3,
            // the others type 2.
            for (int row = 0; row < 36; ++row) {
                work.addBindValue(doctor);
                work.addBindValue(clinic);
                work.addBindValue(codes.at(day));
                // A null QString is bound as SQL NULL, so a weekly entry has a weekday code and no
                // date. The dated rows further down do the reverse.
                work.addBindValue(QString());
                work.addBindValue(QTime(8, 0).addSecs(row * 900).toString(QStringLiteral("hh:mm")));
                work.addBindValue(row == 16 ? 3 : 2);
                exec(work);
            }
        }
        // 194 days, weekends included: 180 before the shown Monday and 14 from it on, so the
        // queries have to find one week among many dated rows.
        for (int day = -180; day < 14; ++day) {
            const QString date = Monday.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
            // Row 4 is 09:00 and row 20 is 13:00. The 09:00 row has type 0 and falls on the time
            // of a weekly entry, which gives bareWeek() an entry to cover on each working day; the
            // 13:00 row is an ordinary dated entry of type 4.
            for (int row : {4, 20}) {
                work.addBindValue(doctor);
                work.addBindValue(clinic);
                work.addBindValue(QString());
                work.addBindValue(date);
                work.addBindValue(QTime(8, 0).addSecs(row * 900).toString(QStringLiteral("hh:mm")));
                work.addBindValue(row == 4 ? 0 : 4);
                exec(work);
            }
            slot.addBindValue(doctor);
            slot.addBindValue(clinic);
            // Weekday 0 marks a slot that belongs to its own date; the patterns below use codes
            // from 1 up.
            slot.addBindValue(0);
            slot.addBindValue(date);
            slot.addBindValue(QStringLiteral("13:00:00.000"));
            slot.addBindValue(QStringLiteral("14:00:00.000"));
            slot.addBindValue(5);
            exec(slot);
            // Two notes a day, 09:00 to 09:30 and 12:00 to 12:30.
            for (int n = 0; n < 2; ++n) {
                note.addBindValue(doctor);
                note.addBindValue(clinic);
                note.addBindValue(date);
                note.addBindValue(QTime(9 + n * 3, 0).toString(QStringLiteral("hh:mm:ss.zzz")));
                note.addBindValue(QTime(9 + n * 3, 30).toString(QStringLiteral("hh:mm:ss.zzz")));
                exec(note);
            }
        }
        // Older patterns every four weeks, the one in force four weeks before the shown week.
        for (int pattern = 0; pattern < 6; ++pattern) {
            // The newest pattern starts on 2026-02-02 and the oldest 168 days before the shown
            // week, each on a Monday. Just the newest one applies to the shown week, so the other
            // five are rows to be passed over.
            const QString date = Monday.addDays(-28 * (pattern + 1)).toString(QStringLiteral("yyyy-MM-dd"));
            // Odd doctors get a one-week pattern, codes 1 to 5. Even doctors get a two-week one,
            // where 11 to 15 are the working days of the second week.
            const QList<int> days = doctor % 2 ? QList<int>{1, 2, 3, 4, 5} : QList<int>{1, 2, 3, 4, 5, 11, 12, 13, 14, 15};
            for (int code : days) {
                for (int block = 0; block < 4; ++block) {
                    slot.addBindValue(doctor);
                    slot.addBindValue(clinic);
                    slot.addBindValue(code);
                    slot.addBindValue(date);
                    // Four blocks of two hours, 08:00 to 16:00; the third, 12:00 to 14:00, has
                    // type 3.
                    slot.addBindValue(QTime(8 + block * 2, 0).toString(QStringLiteral("hh:mm:ss.zzz")));
                    slot.addBindValue(QTime(10 + block * 2, 0).toString(QStringLiteral("hh:mm:ss.zzz")));
                    slot.addBindValue(block == 2 ? 3 : 2);
                    exec(slot);
                }
            }
        }
    }
    QSqlDatabase::database().commit();
}

// A week's answers, kept to compare the loaders with the bare code once before timing.
struct Week
{
    // The three lists are compared with !=, which looks at order as well as content, so both
    // readers have to append day by day and sort alike within a day.
    Data::WorkScheduleItemList entries;
    // The underscore is needed because `slots` is a keyword macro in Qt's headers.
    Data::WorkScheduleTimeSlotList slots_;
    Data::WorkScheduleTimeSlotNoteList notes;
};

// The loaders the calendar calls for a shown week; the rows they returned.
int loadWeek(const QStringList &ids, Week *keep = nullptr)
{
    // The row count is printed beside the bare one, as a quick sign that both sides read the same
    // amount.
    int rows = 0;
    for (int day = 0; day < 7; ++day) {
        const QDate date = Monday.addDays(day);
        const Data::WorkScheduleItemList entries = WorkScheduleModel::itemsForDate(ids, date);
        const Data::WorkScheduleTimeSlotList slots_ = TimeSlotLists::timeSlotListForDate(ids, date);
        const Data::WorkScheduleTimeSlotNoteList notes = TimeSlotLists::timeSlotNoteListForDate(ids, date);
        rows += entries.size() + slots_.size() + notes.size();
        // The timed runs pass no Week, so gathering the lists for the comparison stays out of the
        // figures.
        if (keep) {
            keep->entries += entries;
            keep->slots_ += slots_;
            keep->notes += notes;
        }
    }
    return rows;
}

// The same rows built into the same records by plain code: per table one statement prepared
// once for the week, forward only, positional values read by index and converted by Qt's own
// readers; the doctors' slot patterns found per doctor and day by one index seek, and the day's
// empty dated rows read in the same pass as its entries, taking the weekly entry they cover off
// the date.
int bareWeek(const QList<int> &users, Week *keep = nullptr)
{
    // The placeholders are written for this number of users, so every run of the statements has to
    // bind exactly that many ids before the values that follow them.
    const QString marks = sqlPlaceholders(int(users.size()));
    QSqlQuery entries;
    // Forward only spares Qt from caching rows already read, and has to be set before the
    // statement is run. The price is that values are read row by row with next() and cannot be
    // gone back to.
    entries.setForwardOnly(true);
    // Type 0 rows are let through on purpose: they are the empty rows that cover weekly entries,
    // and the loop below takes them out. Rows with a NULL type are dropped here.
    entries.prepare(QStringLiteral("SELECT workType, text, userId, workDate, weekDay, workTime FROM workSchedule WHERE "
                                   "clinicId=2 AND userId IN (%1) AND (workDate=? OR weekDay=?) AND workType IS NOT NULL "
                                   "ORDER BY length(weekDay), userId, workDate, weekDay, workTime, id").arg(marks));
    QSqlQuery pattern;
    pattern.setForwardOnly(true);
    // Finds the newest pattern that starts on or before the day. Its highest weekday code shows
    // its length: 5 for a one-week pattern in this data, 15 for a two-week one.
    pattern.prepare(QStringLiteral("SELECT slotDate, MAX(weekDay) FROM timeslots WHERE weekDay>0 AND userId=? AND "
                                   "clinicId=2 AND slotDate<=? GROUP BY slotDate ORDER BY slotDate DESC LIMIT 1"));
    QSqlQuery slots_;
    slots_.setForwardOnly(true);
    // The first half reads the pattern's slots for one weekday code, the second the slots of the
    // date itself. Sorting by the length of the code, then by date, puts a pattern's slots with
    // codes 1 to 7 before the day's own, as the pattern is older, but those with codes from 11 up
    // after them, since 0 is one character long.
    slots_.prepare(QStringLiteral("SELECT * FROM (SELECT slotType, slotDesc, userId, slotDate, weekDay, slotStartTime, "
                                  "slotEndTime, doubleBooking, id, clinicId, slotResources, slotRoom FROM timeslots WHERE "
                                  "clinicId=2 AND userId=? AND slotDate=? AND weekDay=? AND slotType>0 UNION SELECT slotType, "
                                  "slotDesc, userId, slotDate, weekDay, slotStartTime, slotEndTime, doubleBooking, id, "
                                  "clinicId, slotResources, slotRoom FROM timeslots WHERE clinicId=2 AND userId=? AND "
                                  "slotDate=? AND weekDay=0 AND slotType>0) ORDER BY length(weekDay), slotDate, weekDay, id"));
    QSqlQuery notes;
    notes.setForwardOnly(true);
    notes.prepare(QStringLiteral("SELECT note, userId, slotDate, slotStartTime, slotEndTime, id, clinicId, cBy, cTime, dBy, "
                                 "dTime, params FROM timeslotnotes WHERE clinicId=2 AND userId IN (%1) AND slotDate=? "
                                 "ORDER BY slotDate DESC").arg(marks));
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    const QStringList codes = weekDayCodes();
    int rows = 0;
    for (int day = 0; day < 7; ++day) {
        const QDate date = Monday.addDays(day);
        const QString text = date.toString(dateFormat);

        Data::WorkScheduleItemList entryList;
        // Values are bound by position, in the order of the question marks: the user ids, the
        // date, then the weekday code.
        int position = 0;
        for (int user : users)
            entries.bindValue(position++, user);
        entries.bindValue(position++, text);
        entries.bindValue(position, codes.at(day));
        entries.exec();
        // Holds the doctor and time of each empty row of the day. It is filled in the same pass
        // that builds the entries and used after it, so it does not matter whether an empty row
        // comes before or after the entry it covers.
        QSet<QPair<int, QTime>> empty;
        QList<int> weekly;
        while (entries.next()) {
            const int type = entries.value(0).toInt();
            const QString workDate = entries.value(3).toString();
            const QString weekDay = entries.value(4).toString();
            // An empty row never becomes an entry. It counts as a cover just when it is dated to
            // this day and its weekday is blank or "EMP".
            if (type == 0) {
                if (workDate == text && (weekDay.isEmpty() || weekDay == QLatin1String("EMP")))
                    empty.insert({entries.value(2).toInt(), QTime::fromString(entries.value(5).toString(), Qt::ISODate)});
                continue;
            }
            Data::WorkScheduleItem item;
            item.setType(Data::WorkScheduleItem::Types(type));
            item.setText(entries.value(1).toString());
            item.setUserId(quint16(entries.value(2).toInt()));
            if (!workDate.isEmpty())
                item.setDate(QDate::fromString(workDate, Qt::ISODate));
            item.setWeekDay(weekDay.toUtf8());
            // "09:00" is read as 09:00:00 both here and for the empty rows, so the two times
            // compare equal in the lookup below.
            item.setTime(QTime::fromString(entries.value(5).toString(), Qt::ISODate));
            if (!item.date().isValid())
                weekly << entryList.size();
            // The index of a weekly entry is noted just before the append, while the list's size
            // is still the position the entry will take. Appending first would shift every index
            // by one.
            entryList.append(item);
        }
        // A covered weekly entry stays in the list but is turned into a dated one. On 2026-03-02
        // doctor 1's weekly 09:00 entry gets that date and the weekday "EMP", while the other 35
        // weekly entries of the day stay as read.
        for (int at : qAsConst(weekly)) {
            Data::WorkScheduleItem &item = entryList[at];
            if (empty.contains({int(item.userId()), item.time()})) {
                item.setDate(date);
                item.setWeekDay(QByteArrayLiteral("EMP"));
            }
        }

        Data::WorkScheduleTimeSlotList slotList;
        for (int user : users) {
            // These values stand when the doctor has no pattern up to this day. The first half of
            // the slot query then finds nothing, and the day's own slots are still read.
            QString patternDate = text;
            int code = date.dayOfWeek();
            pattern.bindValue(0, user);
            pattern.bindValue(1, text);
            pattern.exec();
            if (pattern.next()) {
                patternDate = pattern.value(0).toString();
                const QDate from = QDate::fromString(patternDate, Qt::ISODate);
                // Counts whole weeks from the Monday of the pattern's first week; an odd count
                // means the second week of a two-week pattern, whose codes are 10 higher. With a
                // pattern from 2026-02-02, Wednesday 2026-03-04 is 30 days on, week 4, and keeps
                // code 3, while 2026-02-25 is 23 days on, week 3, and would take code 13.
                if (pattern.value(1).toInt() > 9 && (from.addDays(1 - from.dayOfWeek()).daysTo(date) / 7) % 2 != 0)
                    code += 10;
            }
            // User and date are bound twice, once for each half of the union: the pattern's start
            // date goes to the first half and the shown day to the second.
            slots_.bindValue(0, user);
            slots_.bindValue(1, patternDate);
            slots_.bindValue(2, code);
            slots_.bindValue(3, user);
            slots_.bindValue(4, text);
            slots_.exec();
            while (slots_.next()) {
                Data::WorkScheduleTimeSlot slot;
                slot.setSlotType(Data::WorkScheduleTimeSlot::SlotTypes(slots_.value(0).toInt()));
                slot.setSlotDesc(slots_.value(1).toString());
                slot.setUserId(quint16(slots_.value(2).toInt()));
                slot.setWeekDay(quint16(slots_.value(4).toInt()));
                // A slot from a pattern keeps its date unset, since the stored date is the
                // pattern's start and not the day shown.
                if (slot.weekDay() == 0)
                    slot.setSlotDate(QDate::fromString(slots_.value(3).toString(), Qt::ISODate));
                slot.setSlotStartTime(QTime::fromString(slots_.value(5).toString(), Qt::ISODate));
                slot.setSlotEndTime(QTime::fromString(slots_.value(6).toString(), Qt::ISODate));
                slot.setDoubleBooking(quint16(slots_.value(7).toInt()));
                slot.setId(slots_.value(8).toUInt());
                slot.setClinicId(quint16(slots_.value(9).toInt()));
                slot.setSlotResources(slots_.value(10).toString());
                slot.setSlotRoom(slots_.value(11).toString());
                slotList.append(slot);
            }
        }

        Data::WorkScheduleTimeSlotNoteList noteList;
        position = 0;
        for (int user : users)
            notes.bindValue(position++, user);
        notes.bindValue(position, text);
        notes.exec();
        while (notes.next()) {
            Data::WorkScheduleTimeSlotNote note;
            note.setNote(notes.value(0).toString());
            note.setUserId(quint16(notes.value(1).toInt()));
            note.setSlotDate(QDate::fromString(notes.value(2).toString(), Qt::ISODate));
            note.setSlotStartTime(QTime::fromString(notes.value(3).toString(), Qt::ISODate));
            note.setSlotEndTime(QTime::fromString(notes.value(4).toString(), Qt::ISODate));
            note.setId(notes.value(5).toUInt());
            note.setClinicId(quint16(notes.value(6).toInt()));
            note.setCBy(quint16(notes.value(7).toInt()));
            note.setCTime(QDateTime::fromString(notes.value(8).toString(), Qt::ISODate));
            note.setDBy(quint16(notes.value(9).toInt()));
            // fill() stores NULL here, which reads as an empty text and gives an invalid
            // QDateTime.
            note.setDTime(QDateTime::fromString(notes.value(10).toString(), Qt::ISODate));
            note.setParameters(Data::StringMap(notes.value(11).toString().toUtf8()));
            noteList.append(note);
        }

        // With the data of fill() a doctor's week comes to 187 entries (5 x 36 weekly and 7
        // dated), 27 slots (5 x 4 from the pattern and 7 dated) and 14 notes, so 20 doctors give
        // 4560 rows.
        rows += entryList.size() + slotList.size() + noteList.size();
        if (keep) {
            keep->entries += entryList;
            keep->slots_ += slotList;
            keep->notes += noteList;
        }
    }
    return rows;
}

// Builds the answer to a search in memory, in an order far from sorted, so that both lists have
// real sorting to do.
Data::Response freePeriods()
{
    Data::WorkScheduleItemList items;
    for (int i = 0; i < Periods; ++i) {
        Data::WorkScheduleItem item;
        // Clinics 2 and 3 alternate; both have a name in the ClinicList table that main() makes
        // and in bareFill().
        item.setClinicId(quint16(2 + i % 2));
        item.setUserId(quint16(1 + i % Doctors));
        // Spreads the periods over 90 days: i = 0, 1, 2 give day 0, 89 and 88. The largest
        // product, 4999 x 7919, still fits an int.
        item.setDate(Monday.addDays((i * 7919) % 90));
        // Starts lie on the quarter hours from 08:00 to 16:45; i = 1 gives step 31, which is
        // 15:45.
        item.setTime(QTime(8, 0).addSecs(((i * 31) % 36) * 900));
        item.setText(item.time().toString(QStringLiteral("hh:mm")));
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("doctorName"), QStringLiteral("Arst %1").arg(item.userId()));
        // The end is 30 minutes after the start, so a period from 08:00 carries "08:30:00".
        parameters.insert(QStringLiteral("endTime"), item.time().addSecs(1800).toString(QStringLiteral("hh:mm:ss")));
        item.setParameters(parameters);
        items.append(item);
    }
    Data::Response response(Data::WorkScheduleSlotsType, QVariant::fromValue(items));
    response.setStatus(Data::StatusSuccess);
    // The 900 in bareFill() has to equal this value, or the two lists would show different
    // durations.
    response.setParameter(QStringLiteral("minVisitLen"), 900);
    return response;
}

// The fastest plain fill: each end time parsed and each date written once, the rows put in the
// list's order (date, then start) by one stable sort of the answer, then appended.
void bareFill(QStandardItemModel &model, const Data::WorkScheduleItemList &items)
{
    // Set on every fill, because clear() takes the headers away too. The eleven titles match the
    // eleven items appended per row, and main() compares the column count with the dialog's.
    model.setHorizontalHeaderLabels({"Kuupäev", "Kuupäev yyyy-MM-dd", "Tööaeg", "Kliinik", "Arst", "Algus", "Visiit lõpp",
                                     "Kestvus", "Visiidi kestvus min", "Arst ID", "Clinic ID"});
    // Row numbers are sorted in place of the records, so the sort moves plain ints and the answer
    // stays untouched.
    QVector<int> order(items.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Periods i and i + 180 have the same date and start, so ties are common; a stable sort leaves
    // them in the order of the answer.
    std::stable_sort(order.begin(), order.end(), [&items](int a, int b) {
        const Data::WorkScheduleItem &x = items.at(a), &y = items.at(b);
        return x.date() != y.date() ? x.date() < y.date() : x.time() < y.time();
    });
    // 5000 rows share 36 end times and 90 dates, so each text is parsed or formatted once and
    // looked up afterwards.
    QHash<QString, QTime> ends;
    QHash<QDate, QPair<QString, QString>> dates;
    for (int i : order) {
        const Data::WorkScheduleItem &item = items.at(i);
        const QString end = item.parameters().value(QStringLiteral("endTime"));
        auto parsed = ends.constFind(end);
        if (parsed == ends.constEnd())
            parsed = ends.insert(end, QTime::fromString(end, QStringLiteral("hh:mm:ss")));
        auto date = dates.constFind(item.date());
        if (date == dates.constEnd())
            date = dates.insert(item.date(), qMakePair(item.date().toString(QStringLiteral("dd.MM.yyyy")),
                                                       item.date().toString(QStringLiteral("yyyy-MM-dd"))));
        // The duration runs from the start to the end and 900 seconds more: for 08:00 to 08:30 it
        // is (900 + 1800) / 60 = 45 minutes. The end column still shows the end as it came.
        const int minutes = (900 + item.time().secsTo(*parsed)) / 60;
        // The model takes ownership of the items. Their order is that of the titles above and of
        // the dialog's columns, which main() compares cell by cell.
        model.appendRow({new QStandardItem(date->first), new QStandardItem(date->second),
                         new QStandardItem(item.time().toString(QStringLiteral("hh:mm:ss"))),
                         new QStandardItem(item.clinicId() == 2 ? QStringLiteral("Kesklinn") : QStringLiteral("Mustamäe")),
                         new QStandardItem(item.parameters().value(QStringLiteral("doctorName"))),
                         new QStandardItem(item.text()), new QStandardItem(end),
                         new QStandardItem(QStringLiteral("%1 minutit").arg(minutes)),
                         new QStandardItem(QString::number(minutes)), new QStandardItem(QString::number(item.userId())),
                         new QStandardItem(QString::number(item.clinicId()))});
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, as that is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    // Added without a name, this becomes the default connection, the one every QSqlQuery here
    // uses. The in-memory database lives as long as the connection stays open.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        qFatal("bench_schedule: no database");
    BenchHost host;
    Data::Clinic clinic;
    clinic.setId(2);
    // The loaders are passed ids and a date but no clinic, so the current clinic here has to agree
    // with the clinicId=2 written into bareWeek().
    host.currentClinic = clinic;
    Socket socket(&host);
    fill();
    QSqlQuery names;
    // The names have to be the ones bareFill() writes, or the clinic column would differ in the
    // comparison.
    names.exec(QStringLiteral("CREATE TEMPORARY TABLE ClinicList (id INTEGER PRIMARY KEY, name CHAR)"));
    names.exec(QStringLiteral("INSERT INTO ClinicList VALUES (2, 'Kesklinn'), (3, 'Mustamäe')"));

    QStringList ids;
    QList<int> users;
    for (int doctor = 1; doctor <= Doctors; ++doctor) {
        // The same doctors in two forms, text for the loaders and numbers for the bare queries, in
        // the same order.
        ids << QString::number(doctor);
        users << doctor;
    }
    Week loadedWeek;
    Week bareAnswer;
    // Both weeks are read once before any timing. A difference ends the program, as a ratio
    // between unlike work would mean nothing; this also runs each side's code once ahead of the
    // timed turns.
    loadWeek(ids, &loadedWeek);
    bareWeek(users, &bareAnswer);
    if (loadedWeek.entries != bareAnswer.entries || loadedWeek.slots_ != bareAnswer.slots_ || loadedWeek.notes != bareAnswer.notes)
        qFatal("bench_schedule: the bare week differs from the loaders' week");
    int loaded = 0;
    int bare = 0;
    const auto weekTimes = Bench::medianInTurns(7, [&] { loaded = loadWeek(ids); }, [&] { bare = bareWeek(users); });
    const double week = weekTimes.first, baseline = weekTimes.second;
    std::printf("schedule week: %d doctors x 7 days, %d rows (bare %d)\n", Doctors, loaded, bare);
    // The three parts of the week in turns, five runs each, so that load weighs on each alike.
    QList<double> parts[3];
    for (int run = 0; run < 5; ++run) {
        for (int which = 0; which < 3; ++which) {
            QElapsedTimer timer;
            timer.start();
            for (int day = 0; day < 7; ++day) {
                const QDate date = Monday.addDays(day);
                if (which == 0)
                    WorkScheduleModel::itemsForDate(ids, date);
                else if (which == 1)
                    TimeSlotLists::timeSlotListForDate(ids, date);
                else
                    TimeSlotLists::timeSlotNoteListForDate(ids, date);
            }
            // Nanoseconds to milliseconds.
            parts[which] << timer.nsecsElapsed() / 1e6;
        }
    }
    std::printf("  of which entries %.2f ms, slots %.2f ms, notes %.2f ms\n", Bench::median(parts[0]), Bench::median(parts[1]),
                Bench::median(parts[2]));
    std::printf("%-40s %9.2f ms   bare prepared queries %9.2f ms   ratio %.2f (goal <= 1.5)\n", "entries, slots and notes of a week",
                week, baseline, week / baseline);

    // Built once, ahead of the timing, so the figures cover filling and sorting but not making the
    // answer.
    const Data::Response answer = freePeriods();
    const Data::WorkScheduleItemList items = answer.data().value<Data::WorkScheduleItemList>();
    TimeSlotSearchDialog dialog;
    QStandardItemModel model;
    // Both lists hold the same rows in the same order, or the figure says nothing.
    dialog.search(Data::Request(Data::WorkScheduleSlotsType));
    // The answer is handed over after search() has been called, here as in the timed runs, so the
    // dialog goes through the same steps both times.
    dialog.updateQuery(answer);
    bareFill(model, items);
    const QAbstractItemModel *shown = dialog.resultModel();
    // Equal sizes are checked first, so the cell loop below can ask both models for every row and
    // column without stepping outside either.
    if (shown->rowCount() != model.rowCount() || shown->columnCount() != model.columnCount())
        qFatal("bench_schedule: the bare list has %d rows x %d columns, the dialog's %d x %d", model.rowCount(),
               model.columnCount(), shown->rowCount(), shown->columnCount());
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            if (shown->index(row, column).data().toString() != model.item(row, column)->text())
                qFatal("bench_schedule: row %d column %d: the dialog shows \"%s\", the bare list \"%s\"", row, column,
                       qPrintable(shown->index(row, column).data().toString()), qPrintable(model.item(row, column)->text()));
    // Each lets go of its last fill first, as a new search empties the dialog's list.
    const auto searchTimes = Bench::medianInTurns(
        5,
        [&] {
            dialog.search(Data::Request(Data::WorkScheduleSlotsType));
            dialog.updateQuery(answer);
        },
        [&] {
            // Emptying the old rows is part of the timed work on this side, to match the dialog's
            // search() call.
            model.clear();
            bareFill(model, items);
        });
    const double search = searchTimes.first, bareSearch = searchTimes.second;
    std::printf("%-40s %9.2f ms   bare QStandardItemModel %9.2f ms   ratio %.2f (goal <= 1.5); %d rows\n",
                "5000 free periods filled and sorted", search, bareSearch, search / bareSearch,
                dialog.resultModel()->rowCount());
    return 0;
}
