// The calendar's commands on visits and notes against the stand-in: move, copy and paste, drag
// and drop, length, status, split, history, bills, schedule pushes; the waiting list and the
// patient's visit list; two workstations seeing each other's changes.

#include "client/src/cache/createtables.h"
#include "client/src/calendar/appointhooks.h"
#include "data/records/bill.h"
#include "data/records/calendarroom.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/calendar/patientappointmodel.h"
#include "client/src/calendar/waitinglistmodel.h"
#include "client/src/calendar/waitinglistwidget.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/questions.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientvisits.h"
#include "data/records/toothvisit.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/schedules.h"
#include "devserver/users.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QtEndian>
#include <QtTest>

namespace {

const QDate ActionsDay(2026, 3, 4);
// Noon splits the day for the tests that expect a status by time: a visit placed at 14:00 gets
// status 1, one placed at 10:00 gets status 2. The server's clock and the host's server time are
// both set to this moment.
const QDateTime Now(ActionsDay, QTime(12, 0));

// The hint tests expect first and last name joined, so the column heads read "Dr" and the given
// last name.
Data::User actionsDoctor(int id, const QString &last)
{
    Data::User user;
    user.setId(id);
    user.setFirstName(QStringLiteral("Dr"));
    user.setLastName(last);
    return user;
}

// Builds a visit with id 0, which the server numbers when it is stored. The length counts units of
// 15 minutes: 3 units are 45 minutes. A null date, a null time and doctor 0 make an entry for the
// waiting list. The profile is set because a dropped visit without one opens a dialog and is not
// saved.
Data::Appoint actionsVisit(quint32 patientId, const QDate &date, const QTime &start, int units, int doctorId = 2, int status = 1)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    Data::Appoint appoint(0, date, patient, quint16(doctorId));
    appoint.setAppStart(start);
    appoint.setAppLength(quint8(units));
    appoint.setAppStatusId(quint8(status));
    appoint.setAppClinicId(2);
    appoint.setAppProfile("A66");
    appoint.setAppReasonId(61);
    return appoint;
}

// The questions and warnings the commands ask, answered by a script.
struct Answers
{
    QList<QPair<QString, QString>> asked; // title, text
    // Read at the moment a question is asked, so a test sets it before the command runs.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    Answers()
    {
        // The installed function keeps a pointer to this object, so the object must stay alive and
        // in place for as long as commands may ask something.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked.append({title, text});
            return answer;
        });
    }
    // Takes the function out again. Left installed, the next question would write into an object
    // that no longer exists.
    ~Answers() { Questions::setAsk({}); }
    // Matches a fragment of the title or the text, so tests need not repeat whole messages. The
    // order in which questions came is found in "asked".
    bool any(const QString &part) const
    {
        for (const auto &pair : asked) {
            if (pair.second.contains(part) || pair.first.contains(part))
                return true;
        }
        return false;
    }
};

// A workstation of the stand-in: the cache, the link signed in, the program's calendar showing
// doctors 2 and 5 on ActionsDay.
struct Desk
{
    // The order of these members matters: they are destroyed in reverse, so the calendar goes
    // first, while the link and the cache it works with still exist.
    CalendarFixture cache;
    LinkFixture link;
    std::unique_ptr<Calendar> calendar;

    // Brings the workstation up step by step: users and handlers on the server, the settings, the
    // link, the login, and the calendar last. Settings passed here are in place before the
    // calendar is constructed, whereas setValue() changes them only afterwards.
    explicit Desk(const QString &userName = QStringLiteral("kati"), const QHash<QByteArray, QVariant> &settings = {})
    {
        link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        link.addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::ReceptionLevel | Data::User::ManagerLevel);
        link.addUser(5, QStringLiteral("tiina"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        // Level 0 gives this user no rights. copyWithoutNewIdChangesNothing signs in with it,
        // because the server refuses it the id of a new visit.
        link.addUser(9, QStringLiteral("vaatleja"), QStringLiteral("zuvelo"), 0);
        link.server->run([](DevServer &server, Store &store) {
            // Pins the server's clock, so statuses and time stamps do not depend on the day the
            // test is run.
            server.setClock([] { return Now; });
            seedDemoPatients(store);
            installPatients(server);
            installAppointments(server);
            installAppointDetails(server);
            installWorkSchedules(server);
            installBills(server);
        });
        link.host.serverTime = Now;
        for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
            link.host.serverValues.insert(it.key(), it.value());
        CalendarFixture::statusTable();
        QVERIFY(link.connect());
        link.socket->loginWithPassword(userName, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized(); }));
        // The signed-in user reaches the application after the login's answer.
        QVERIFY(LinkFixture::waitFor([this] { return link.host.user().id() != 0; }));
        QMutexLocker lock(&link.host.mutex);
        // Set a second time, after the login, so that the client's time is noon whatever the login
        // did to it.
        link.host.serverTime = Now;
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.currentClinic = clinic;
        // Released before the calendar is built, so that nothing it reads from the host waits on a
        // mutex this thread still holds.
        lock.unlock();
        calendar = std::make_unique<Calendar>();
        calendar->resize(900, 700);
        // The order fixes the columns that the tests use: column 0 is doctor 2 and column 1 is
        // doctor 5.
        calendar->doctorsChanged({actionsDoctor(2, QStringLiteral("Mets")), actionsDoctor(5, QStringLiteral("Tamm"))}, false,
                                 {QStringLiteral("2"), QStringLiteral("5")});
        calendar->setDateCalendar(ActionsDay);
    }

    CalendarModel *grid() const { return calendar->calendarModel(); }
    // Changes a server setting while the desk is running, under the host's mutex as in the
    // constructor.
    void setValue(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }
    // Finds the cell by time, so tests do not depend on the row height in minutes. With rows of 30
    // minutes 14:00 has another row number than with rows of 15.
    QModelIndex cell(const QTime &time, int column = 0) const { return grid()->index(grid()->rowOf(time), column); }

    // Puts a visit straight into the server's store. No client request is involved, so tests can
    // afterwards expect requests() and pushedVisits() to be empty until a command acts. The
    // returned id is the one the server assigned.
    quint32 store(const Data::Appoint &appoint)
    {
        quint32 id = 0;
        link.server->run([&](DevServer &, Store &store) { id = storeAppointment(store, appoint).appId(); });
        return id;
    }
    // Reads the server's own copy, which tells whether a save has arrived. The grid's copy from
    // at() can be ahead of it, because the client shows some changes before the server has them.
    Data::Appoint stored(quint32 id)
    {
        Data::Appoint found;
        link.server->run([&](DevServer &, Store &store) { found = storedAppointment(store, id); });
        return found;
    }
    // Loads the day into the grid and waits until the visit is there.
    void load(quint32 waitFor)
    {
        // Asks for both doctors whatever the visit, so a second call loads the same day again and
        // merely waits for another id. Each call counts as one list request on the server, which
        // matters to tests that count them.
        AppointManager::instance()->loadAppointList(
            {{"fromDate", ActionsDay}, {"toDate", ActionsDay}, {"doctors", "2,5"}, {"patientFetchType", 3}});
        QVERIFY(LinkFixture::waitFor([&] { return shows(waitFor); }));
    }
    bool shows(quint32 id) const
    {
        for (const Data::Appoint &appoint : grid()->appoints()) {
            if (appoint.appId() == id)
                return true;
        }
        return false;
    }
    // A free cell gives a visit with id 0, which the tests use as the sign for "nothing here".
    Data::Appoint at(const QTime &time, int column = 0) const
    {
        return grid()->appointAt(cell(time, column), false, QDate(), 0);
    }
    // Collects the visits that clients saved over the link, the latest one last. An empty list
    // only says that nothing has arrived so far, so tests let events run or wait for some later
    // answer before they rely on it.
    QList<Data::Appoint> pushedVisits()
    {
        QList<Data::Appoint> list;
        for (const Data::Response &record : link.server->pushedRecords(Data::AppointType))
            list << record.data().value<Data::Appoint>();
        return list;
    }
    // Chooses a command of the grid's menu on a cell as the user would.
    void command(const QTime &time, int column, void (Calendar::*slot)())
    {
        // The current index is cleared so that the command works on the context cell and not on a
        // cell selected earlier. The slot is called directly, so this does not check whether the
        // menu would offer the command; tests that care build the menu itself.
        calendar->setCurrentIndex(QModelIndex());
        calendar->setContextIndex(cell(time, column));
        (calendar.get()->*slot)();
    }
    void clickAt(const QTime &time, int column = 0)
    {
        // Sets the pressed range first, as a real press would, and then reports the click, which
        // completes a pending move, copy or length change. No mouse event is sent, so the calendar
        // need not be visible.
        calendar->setPressRange(cell(time, column), cell(time, column));
        calendar->on_this_clicked(cell(time, column));
    }
};

// Runs `inspect` on the next modal window once it is open, then closes it (checked on a timer:
// the commands wait on the server while events run, before their window opens).
void onNextModal(const std::function<void(QWidget *)> &inspect)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the inspection, so that events run by `inspect` cannot start it a second
        // time for the same window. The timer belongs to nobody and deletes itself through the
        // event loop.
        timer->stop();
        timer->deleteLater();
        inspect(modal);
        // Invoked by name because the window is known here only as a QWidget, which has no
        // reject(). For a dialog this is the same as cancelling, so the command behind it
        // continues as if the user had given up.
        QMetaObject::invokeMethod(modal, "reject");
    });
    timer->start();
}

// The notes of a day in the cache table that the server's note pushes fill.
Data::WorkScheduleTimeSlotNoteList cachedNotes(const QDate &date)
{
    Data::WorkScheduleTimeSlotNoteList notes;
    QSqlQuery query;
    // The values below are read by position, 0 to 5, so the order of the columns here has to match
    // them. The date is not selected because it is the search key.
    query.prepare(QStringLiteral("SELECT id, userId, clinicId, slotStartTime, slotEndTime, note FROM timeslotnotes WHERE slotDate=?"));
    query.addBindValue(date);
    query.exec();
    while (query.next()) {
        Data::WorkScheduleTimeSlotNote note;
        note.setId(query.value(0).toUInt());
        note.setUserId(quint16(query.value(1).toUInt()));
        note.setClinicId(quint16(query.value(2).toUInt()));
        note.setSlotDate(date);
        // Keeps hours and minutes only: a stored "11:00:00" becomes "11:00". With the seconds left
        // on, the "hh:mm" format would not match and the time would be invalid.
        note.setSlotStartTime(QTime::fromString(query.value(3).toString().left(5), QStringLiteral("hh:mm")));
        note.setSlotEndTime(QTime::fromString(query.value(4).toString().left(5), QStringLiteral("hh:mm")));
        note.setNote(query.value(5).toString());
        notes.append(note);
    }
    return notes;
}

// This helper and the two after it write integers with the highest byte first, the default order
// of QDataStream, so expected drag data can be built without the stream operators being tested.
// be32(7) gives the bytes 00 00 00 07.
QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray be16(quint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}
QByteArray be64(quint64 v)
{
    QByteArray b(8, 0);
    qToBigEndian(v, b.data());
    return b;
}
// Follows QDataStream's layout for a QString: the length in bytes, then the UTF-16 units. "Ok"
// gives a length of 4 and two units. It does not cover a null string, which the stream marks with
// a special length.
QByteArray utf16(const QString &text)
{
    QByteArray b = be32(quint32(text.size() * 2));
    for (const QChar c : text)
        b += be16(c.unicode());
    return b;
}

} // namespace

class TestCalendarActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        registerBadgeTypes();
    }
    // QtTest runs this after every test and data row, also after a failed one. Hooks and schedule
    // loaders are global and often capture a test's locals by reference, so they must not outlive
    // it.
    void cleanup()
    {
        AppointHooks::clear();
        // The loaders a test installed may hold its locals: back to empty schedules.
        CalendarSchedules schedules;
        schedules.workList = [](const QStringList &, const QDate &) { return Data::WorkScheduleItemList(); };
        schedules.timeSlots = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList(); };
        schedules.slotNotes = [](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotNoteList(); };
        CalendarSchedules::install(schedules);
    }

    // ---- move, copy and paste ----

    void pasteKeepsLengthAndSetsStatusByTime_data()
    {
        // With a visible interval of 15 minutes a row is one unit of a visit, with 30 minutes it
        // is two. The expected status depends on the target time against noon, not on the status
        // the visit had.
        QTest::addColumn<int>("visibleInterval");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("oldStatus");
        QTest::addColumn<QTime>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("move, ratio 1, later today") << 15 << false << 1 << QTime(14, 0) << 1;
        QTest::newRow("move, ratio 1, earlier today") << 15 << false << 1 << QTime(10, 0) << 2;
        QTest::newRow("move, ratio 2") << 30 << false << 1 << QTime(14, 0) << 1;
        QTest::newRow("copy, ratio 1") << 15 << true << 1 << QTime(14, 0) << 1;
        QTest::newRow("copy, ratio 2") << 30 << true << 1 << QTime(15, 0) << 1;
        // A copy does not take over status 7. At 16:00, after noon, it starts as an ordinary visit
        // with status 1.
        QTest::newRow("copy of a missed visit") << 15 << true << 7 << QTime(16, 0) << 1;
    }
    void pasteKeepsLengthAndSetsStatusByTime()
    {
        QFETCH(int, visibleInterval);
        QFETCH(bool, copy);
        QFETCH(int, oldStatus);
        QFETCH(QTime, target);
        QFETCH(int, status);
        Desk desk(QStringLiteral("kati"), {{"Calendar/visibleinterval", visibleInterval}});
        // Three units are 45 minutes, which is not a whole number of 30-minute rows. Rounding the
        // length to rows would therefore show up in the ratio 2 cases.
        Data::Appoint original = actionsVisit(5, ActionsDay, QTime(9, 0), 3, 2, oldStatus);
        // These four keys must not follow the visit to its new place. "first", set below, is
        // different: a move leaves it alone and a copy usually resets it.
        for (const char *key : {"hp", "hash", "rc", "src"})
            original.setParameter(QString::fromLatin1(key), QStringLiteral("1"));
        original.setParameter(QStringLiteral("first"), QStringLiteral("1"));
        const quint32 id = desk.store(original);
        desk.load(id);

        desk.command(QTime(9, 0), 0, copy ? &Calendar::copyApp : &Calendar::cutApp);
        // The pending action is 2 after a cut, 3 after a copy, 4 while a length is being chosen
        // and 0 when nothing waits for a click.
        QCOMPARE(desk.calendar->pendingAction(), copy ? 3 : 2);
        // Column 1 also changes the doctor, from 2 to 5.
        desk.clickAt(target, 1);
        QCOMPARE(desk.calendar->pendingAction(), 0);

        // The grid may show the visit before the server has it. changedBy 3 is the signed-in
        // user's id, so waiting for it means the checks below see the server's copy.
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(target, 1).appId() != 0 && desk.at(target, 1).changedBy() == 3; }));
        const Data::Appoint placed = desk.at(target, 1);
        QCOMPARE(int(placed.appLength()), 3); // its own units, whatever the rows
        QCOMPARE(int(placed.appDoc()), 5);
        QCOMPARE(int(placed.appStatusId()), status);
        for (const char *key : {"hp", "hash", "rc", "src"})
            QVERIFY2(!placed.parameters().contains(QString::fromLatin1(key)), key);
        // A request of this type asks the server for the id of a new visit. A copy needs exactly
        // one; a move keeps its id and sends none.
        const QList<Data::Request> adds = desk.link.server->requests(Data::AppointType);
        if (copy) {
            QVERIFY(placed.appId() != id);
            // The copy normally gets "first" 0, since the original was the first visit. When the
            // original was missed, the copy takes over its 1.
            QCOMPARE(placed.parameter(QStringLiteral("first")), oldStatus == 7 ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(placed.parameter(QStringLiteral("createdFrom")), QString::number(id));
            QCOMPARE(adds.size(), 1);
            QCOMPARE(adds.first().parameter(QStringLiteral("patientId")).toUInt(), 5u);
            // The add request carries the copy with "hp" 0; the saved copy has none.
            QCOMPARE(adds.first().parameter(QStringLiteral("appoint")).value<Data::Appoint>().parameter(QStringLiteral("hp")),
                     QStringLiteral("0"));
            QCOMPARE(desk.stored(id).appStart(), QTime(9, 0));
        } else {
            QCOMPARE(placed.appId(), id);
            QVERIFY(adds.isEmpty());
            // After a move the old cell has to be empty as well, or the visit would be shown
            // twice.
            QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(9, 0)).appId() == 0; }));
        }
    }

    void copyWithoutNewIdChangesNothing()
    {
        Desk desk(QStringLiteral("vaatleja"));
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 2));
        desk.load(id);
        // A copy asks the server for an id when the target is clicked. Without an id there is
        // nothing to save, and the target cell must stay empty too.
        desk.command(QTime(9, 0), 0, &Calendar::copyApp);
        desk.clickAt(QTime(14, 0), 0);
        QCOMPARE(desk.link.server->requests(Data::AppointType).size(), 1); // asked, refused
        // Gives a stray save the chance to go out before the check that none did.
        QCoreApplication::processEvents();
        QVERIFY(desk.pushedVisits().isEmpty());
        QCOMPARE(desk.at(QTime(14, 0)).appId(), 0u);
    }

    void aPasteBeforeAVisitIsShortenedAfterTheQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    void aPasteBeforeAVisitIsShortenedAfterTheQuestion()
    {
        QFETCH(int, answer);
        Desk desk(QStringLiteral("kati"), {{"Calendar/warnAppChange", true}});
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 3));
        // The copied visit lasts 45 minutes and would end at 14:45 when pasted at 14:00. This one
        // begins at 14:30, which leaves room for two units.
        const quint32 blocker = desk.store(actionsVisit(6, ActionsDay, QTime(14, 30), 2));
        desk.load(id);
        desk.load(blocker);
        Answers answers;
        // "Yes" accepts the shorter visit of 2 units. "No" ends the command before an id is asked
        // for, so the server sees no request.
        answers.answer = QMessageBox::StandardButton(answer);
        desk.command(QTime(9, 0), 0, &Calendar::copyApp);
        desk.clickAt(QTime(14, 0), 0);
        QVERIFY(answers.any(QStringLiteral("Visiidi kestvus muudetakse minimaalseks")));
        QCOMPARE(answers.asked.first().first, QStringLiteral("Visiidi kopeerimine"));
        if (answer == QMessageBox::No) {
            QVERIFY(desk.link.server->requests(Data::AppointType).isEmpty());
            QCOMPARE(desk.at(QTime(14, 0)).appId(), 0u);
            return;
        }
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(14, 0)).appId() != 0; }));
        QCOMPARE(int(desk.at(QTime(14, 0)).appLength()), 2);
    }

    void fixedWorkBlocksWidenOrRefuse()
    {
        CalendarSchedules schedules;
        schedules.workList = [](const QStringList &, const QDate &date) {
            Data::WorkScheduleItemList items;
            // Three rows at 15:00, 15:15 and 15:30 make one block. Only the first has a text,
            // which marks it as the head; the rows with empty texts continue it.
            for (int i = 0; i < 3; ++i) {
                Data::WorkScheduleItem item(2, 2, Data::WorkScheduleItem::Types(2), date.toString(Qt::ISODate).toLatin1());
                item.setDate(date);
                item.setTime(QTime(15, 0).addSecs(i * 900));
                item.setText(i == 0 ? QStringLiteral("Blokk A") : QString());
                items << item;
            }
            return items;
        };
        CalendarSchedules::install(schedules);
        Desk desk(QStringLiteral("kati"),
                  {{"WorkSchedule/v2enabled", true}, {"WorkSchedule/v2fixedSize", true}, {"WorkSchedule/offScheduleApps", false}});
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        Answers answers;
        // Outside any work block: refused with the message, nothing sent.
        desk.command(QTime(9, 0), 0, &Calendar::cutApp);
        desk.clickAt(QTime(17, 0), 0);
        QVERIFY(answers.any(QStringLiteral("Töögraafikuta alale visiitide lisamine ei ole lubatud!")));
        QVERIFY(desk.pushedVisits().isEmpty());
        // Clicked in the block's third row: the visit fills the block from its head.
        desk.command(QTime(9, 0), 0, &Calendar::cutApp);
        desk.clickAt(QTime(15, 30), 0);
        // The click at 15:30 is moved up to the block's head at 15:00, and the length grows from 1
        // to 3 units to fill the block.
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStart() == QTime(15, 0); }));
        QCOMPARE(int(desk.stored(id).appLength()), 3);
        // The visit takes its type from the head's text without the last part: "Blokk A" gives
        // "Blokk".
        QCOMPARE(desk.stored(id).parameter(QStringLiteral("type")), QStringLiteral("Blokk"));
    }

    void notesMoveWithParentAndCopyWithCopyFrom()
    {
        CalendarSchedules schedules;
        // The loader gives the same note, id 150 of doctor 2, for whatever day and doctors are
        // asked. The calendar does not depend on the server storing it, so the test can look
        // purely at the requests sent.
        schedules.slotNotes = [](const QStringList &, const QDate &date) {
            Data::WorkScheduleTimeSlotNote note;
            note.setId(150);
            note.setUserId(2);
            note.setClinicId(2);
            note.setSlotDate(date);
            note.setSlotStartTime(QTime(11, 0));
            note.setSlotEndTime(QTime(11, 30));
            note.setNote(QStringLiteral("Helista tagasi"));
            return Data::WorkScheduleTimeSlotNoteList{note};
        };
        CalendarSchedules::install(schedules);
        Desk desk;
        QCOMPARE(desk.grid()->slotNoteAt(desk.cell(QTime(11, 0))).id(), 150u);

        desk.command(QTime(11, 0), 0, &Calendar::cutTimeSlotNote);
        desk.clickAt(QTime(16, 0), 1);
        // The loader still returns the note at 11:00, so the same cell can be used again for the
        // copy after the move.
        desk.command(QTime(11, 0), 0, &Calendar::copyTimeSlotNote);
        desk.clickAt(QTime(17, 0), 0);

        const QList<Data::Request> sent = desk.link.server->requests(Data::WorkScheduleTimeSlotsNotesListType);
        QCOMPARE(sent.size(), 2);
        const Data::WorkScheduleTimeSlotNote moved = sent.at(0).parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotNoteList>().first();
        // Action 6 changes a stored note and names it as "parent"; action 8 adds a note and names
        // its source as "copyFrom". The two keys exclude each other, as both would leave it
        // unclear whether the original stays.
        QCOMPARE(sent.at(0).action(), 6);
        QCOMPARE(moved.parameters().value(QStringLiteral("parent")), QStringLiteral("150"));
        QVERIFY(!moved.parameters().contains(QStringLiteral("copyFrom")));
        // This is the doctor the note is taken from. The note itself already carries the new
        // doctor, 5, so without this parameter the request would not say whose column has changed
        // as well.
        QCOMPARE(sent.at(0).parameter(QStringLiteral("updDocId")).toString(), QStringLiteral("2"));
        QCOMPARE(int(moved.userId()), 5);
        QCOMPARE(moved.slotStartTime(), QTime(16, 0));
        // The end moves along with the start, so the half hour is kept: 11:00 to 11:30 becomes
        // 16:00 to 16:30.
        QCOMPARE(moved.slotEndTime(), QTime(16, 30));
        const Data::WorkScheduleTimeSlotNote copied = sent.at(1).parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotNoteList>().first();
        QCOMPARE(sent.at(1).action(), 8);
        QCOMPARE(copied.parameters().value(QStringLiteral("copyFrom")), QStringLiteral("150"));
        QVERIFY(!copied.parameters().contains(QStringLiteral("parent")));
    }

    // ---- drag and drop ----

    void dragBytesAreTheAgreedFormats()
    {
        CalendarFixture f;
        CalendarModel grid;
        grid.setScope(ActionsDay, false, {actionsDoctor(2, QStringLiteral("Mets"))});
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFetchType(Data::Patient::CalendarFetch);
        Data::Appoint appoint(7, ActionsDay, patient, 2);
        appoint.setAppStart(QTime(9, 30));
        appoint.setAppComment(QStringLiteral("Ok"));
        appoint.setAppClinicId(2);
        appoint.setAppStatusId(1);
        appoint.setAppReasonId(61);
        appoint.setAppProfile("A66");
        appoint.setAppLength(2);
        appoint.setAction(3);
        appoint.setParameter(QStringLiteral("first"), QStringLiteral("1"));
        grid.appointListChanged({appoint});
        const QModelIndex cell = grid.index(grid.rowOf(QTime(9, 30)), 0);
        QVERIFY(cell.isValid());

        QByteArray patientBytes;
        {
            // The patient's part is streamed from the grid's own copy and not written out by hand.
            // This test therefore pins the visit's fields around the patient, not the layout of
            // the patient.
            QDataStream stream(&patientBytes, QIODevice::WriteOnly);
            stream << grid.appointAt(cell, false, QDate(), 0).appPat();
        }
        // An unset QDateTime as QDataStream writes it: a null date, a null time and one more byte
        // for the kind of time.
        const QByteArray nullDateTime = be64(0x8000000000000000ULL) + be32(0xFFFFFFFF) + QByteArray(1, '\0');
        // Written in the order of the visit's stream operator; a field added, removed or moved
        // there has to be changed here too. Times count milliseconds from midnight, so 9:30 is
        // 34,200,000, and the hex byte 3d is the reason id 61.
        const QByteArray visitBytes = be32(7) + be64(quint64(ActionsDay.toJulianDay())) + be32(9 * 3600000 + 30 * 60000) + patientBytes
            + be16(2) + utf16(QStringLiteral("Ok")) + be16(2) + QByteArray::fromHex("01") + QByteArray::fromHex("3d")
            + QByteArray::fromHex("00") + be32(3) + QByteArray("A66") + QByteArray::fromHex("02") + QByteArray::fromHex("03")
            + be16(0) + nullDateTime + be16(0) + nullDateTime + QByteArray::fromHex("00") + be16(0) + be32(1)
            + utf16(QStringLiteral("first")) + utf16(QStringLiteral("1")) + QByteArray::fromHex("00");

        // The caller owns the QMimeData that mimeData() returns; in a real drag QDrag takes it
        // over.
        std::unique_ptr<QMimeData> fromGrid(grid.mimeData({cell}));
        QCOMPARE(fromGrid->formats(), QStringList{QStringLiteral("application/vnd.appoint")});
        // The grid puts the row and the column, four bytes each, in front of the visit. A reader
        // has to skip them before it reads the visit.
        QCOMPARE(fromGrid->data(QStringLiteral("application/vnd.appoint")).toHex(),
                 (be32(quint32(cell.row())) + be32(0) + visitBytes).toHex());

        WaitingListModel waiting;
        waiting.setDateRange(ActionsDay, ActionsDay);
        waiting.setDoctors({2});
        waiting.setFilters(29);
        // The same visit with status 10, which makes it a waiting entry. With status 1 the list
        // would not take it.
        Data::Appoint entry = appoint;
        entry.setAppStatusId(10);
        waiting.appointListChanged({entry});
        QCOMPARE(waiting.rowCount(), 1);
        std::unique_ptr<QMimeData> fromList(waiting.mimeData({waiting.index(0)}));
        QByteArray waitingBytes = visitBytes;
        // The status byte comes after the id (4), the date (8), the time (4), the patient, the
        // doctor (2), the comment's length (4) and its two characters (4), and the clinic (2).
        // Another comment text would shift it.
        waitingBytes[4 + 8 + 4 + patientBytes.size() + 2 + 4 + 4 + 2] = char(10); // the status
        // Unlike the grid, the list writes the row behind the visit and has its own format name,
        // so a drop can tell the two sources apart.
        QCOMPARE(fromList->data(QStringLiteral("application/vnd.waitingAppoint")).toHex(), (waitingBytes + be32(0)).toHex());
    }

    void dropsPlaceAndSave()
    {
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 2));
        const quint32 other = desk.store(actionsVisit(6, ActionsDay, QTime(10, 0), 2));
        desk.load(id);
        desk.load(other);
        CalendarModel *grid = desk.grid();
        std::unique_ptr<QMimeData> data(grid->mimeData({desk.cell(QTime(9, 0))}));

        // The start cell of another visit is refused; an ignore on a free cell is fine and changes nothing.
        QVERIFY(!grid->dropMimeData(data.get(), Qt::MoveAction, -1, -1, desk.cell(QTime(10, 0))));
        QVERIFY(grid->dropMimeData(data.get(), Qt::IgnoreAction, -1, -1, desk.cell(QTime(13, 0))));
        QVERIFY(desk.pushedVisits().isEmpty());
        // The continuation row of another visit takes it.
        QVERIFY(grid->dropMimeData(data.get(), Qt::MoveAction, -1, -1, desk.cell(QTime(10, 15))));
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStart() == QTime(10, 15); }));
        // 10:15 is before noon, so the moved visit gets status 2.
        QCOMPARE(int(desk.stored(id).appStatusId()), 2);
        // The grid places it when the stand-in sends the stored visit back, which may come later.
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(10, 15)).appId() == id; }));
        // Both are shown: the visit of 10:00 ends where the moved one begins.
        const QModelIndex earlier = desk.cell(QTime(10, 0));
        const QModelIndex moved = desk.cell(QTime(10, 15));
        // Polls because the view sets its spans later than the model changes. The stored length of
        // the earlier visit is two units, yet it is drawn over one row to leave the moved one
        // visible.
        QTRY_COMPARE(desk.calendar->rowSpan(moved.row(), moved.column()), 2);
        QCOMPARE(desk.calendar->rowSpan(earlier.row(), earlier.column()), 1);

        // A copy drop asks for a new id and keeps the original.
        std::unique_ptr<QMimeData> again(grid->mimeData({desk.cell(QTime(10, 15))}));
        // CopyAction takes the path of the copy command: a new id from the server and "first" set
        // to 0, with the original left where it is.
        QVERIFY(grid->dropMimeData(again.get(), Qt::CopyAction, -1, -1, desk.cell(QTime(15, 0), 1)));
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(15, 0), 1).appId() != 0; }));
        QVERIFY(desk.at(QTime(15, 0), 1).appId() != id);
        QCOMPARE(desk.at(QTime(15, 0), 1).parameter(QStringLiteral("first")), QStringLiteral("0"));
        QCOMPARE(desk.stored(id).appStart(), QTime(10, 15));
        // The copy's save reaches the server (the grid shows it as soon as its id comes).
        const quint32 copy = desk.at(QTime(15, 0), 1).appId();
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(copy).appStart() == QTime(15, 0); }));

        // Without a profile the dialog is asked for instead of a save.
        Data::Appoint bare = actionsVisit(7, ActionsDay, QTime(9, 0), 1);
        // Stored while it still has a profile, so that it has a real id; only the copy to be
        // dropped loses the profile.
        bare.setAppId(desk.store(bare));
        bare.setAppProfile(QByteArray());
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // The same layout as the grid's own drag data: row, column, visit. It is built by hand
            // because the grid shows no visit without a profile to drag.
            stream << qint32(0) << qint32(0) << bare;
        }
        QMimeData noProfile;
        noProfile.setData(QStringLiteral("application/vnd.appoint"), bytes);
        // Cuts the calendar off from the signal, so that its handler does not act on the request
        // and the spy merely counts it. The null method means every connection of this signal to
        // the calendar.
        QObject::disconnect(grid, &CalendarModel::appointDialogRequested, desk.calendar.get(), nullptr);
        QSignalSpy dialog(grid, &CalendarModel::appointDialogRequested);
        // Earlier steps have already sent saves, so the check compares with this count and not
        // with zero.
        const int pushed = desk.pushedVisits().size();
        QVERIFY(!grid->dropMimeData(&noProfile, Qt::MoveAction, -1, -1, desk.cell(QTime(16, 0))));
        QCOMPARE(dialog.size(), 1);
        // The dialog gets the visit with the drop's time already filled in, 16:00 in place of
        // 9:00.
        QCOMPARE(dialog.first().first().value<Data::Appoint>().appStart(), QTime(16, 0));
        QCoreApplication::processEvents();
        QCOMPARE(desk.pushedVisits().size(), pushed);
    }

    void aWaitingEntryDroppedIsBooked_data()
    {
        QTest::addColumn<QTime>("target");
        QTest::addColumn<int>("status");
        // Now is 12:00: an entry booked for 13:00 is still to come and gets status 1, one booked
        // for 8:00 gets status 2.
        QTest::newRow("after now") << QTime(13, 0) << 1;
        QTest::newRow("before now") << QTime(8, 0) << 2;
    }
    void aWaitingEntryDroppedIsBooked()
    {
        QFETCH(QTime, target);
        QFETCH(int, status);
        Desk desk;
        // No date, no time, doctor 0 and status 10: the drop has to supply the day, the hour and
        // the doctor from the target cell.
        Data::Appoint entry = actionsVisit(5, QDate(), QTime(), 2, 0, 10);
        entry.setParameter(QStringLiteral("waitingSince"), QStringLiteral("2026-03-01T10:00:00"));
        entry.setAppId(desk.store(entry));
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // The waiting list's layout has the row behind the visit, the reverse of the grid's.
            stream << entry << qint32(0);
        }
        QMimeData data;
        data.setData(QStringLiteral("application/vnd.waitingAppoint"), bytes);
        QVERIFY(desk.grid()->dropMimeData(&data, Qt::MoveAction, -1, -1, desk.cell(target, 1)));
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(entry.appId()).appDate() == ActionsDay; }));
        const Data::Appoint booked = desk.stored(entry.appId());
        QCOMPARE(int(booked.appStatusId()), status);
        QCOMPARE(int(booked.appDoc()), 5);
        QCOMPARE(booked.appStart(), target);
        // The stamp belongs to waiting entries only. Left on a booked visit, it would be carried
        // along if that visit were sent back to the waiting list.
        QVERIFY(!booked.parameters().contains(QStringLiteral("waitingSince")));
    }

    void dropsFromAnotherProgramAreRefused()
    {
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        std::unique_ptr<QMimeData> data(desk.grid()->mimeData({desk.cell(QTime(9, 0))}));
        desk.calendar->show();
        const QPoint at = desk.calendar->visualRect(desk.cell(QTime(14, 0))).center();
        // An event made by hand has no source widget, which is also how a drag from another
        // program looks. The data is a valid visit from the grid, so the refusal cannot come from
        // its content.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(desk.calendar->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // The drop is sent although the enter event was refused, to check that it is turned down
        // on its own account as well.
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(desk.calendar->viewport(), &drop);
        QCoreApplication::processEvents();
        QVERIFY(desk.pushedVisits().isEmpty());
    }

    void theHintFollowsThePointer()
    {
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        desk.calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.calendar.get()));
        // Moves the real cursor as well as sending the event, because the hint finds its cell from
        // the cursor's position. Events alone would leave it describing the wrong place.
        const auto pointAt = [&](const QTime &time, int column) {
            const QPoint at = desk.calendar->visualRect(desk.cell(time, column)).center();
            QCursor::setPos(desk.calendar->viewport()->mapToGlobal(at));
            QTest::mouseMove(desk.calendar->viewport(), at);
        };
        auto *hint = desk.calendar->findChild<QLabel *>(QStringLiteral("actionHint"));
        QVERIFY(hint);
        desk.command(QTime(9, 0), 0, &Calendar::cutApp);
        pointAt(QTime(14, 0), 1);
        QVERIFY(hint->isVisible());
        // The time comes from the cell under the pointer, while the doctor and the patient are
        // those of the visit being moved: the pointer is in column 1, but the text names the
        // doctor of column 0.
        QCOMPARE(hint->text(), QStringLiteral("Visiidi liigutamine: Dr Mets 14:00 - Liis Kask"));
        desk.calendar->cancelPendingAction();
        QVERIFY(!hint->isVisible());
        desk.command(QTime(9, 0), 0, &Calendar::resizeApp);
        pointAt(QTime(10, 30), 0);
        // The start stays that of the visit and the second time follows the pointer.
        QCOMPARE(hint->text(), QStringLiteral("Vali visiidi lõpp: 09:00 - 10:30"));
    }

    void theHintDescribesACellWithItsRoom()
    {
        Desk desk(QStringLiteral("kati"), {{"Calendar/useRooms", true}});
        Data::CalendarRoom room;
        room.setUserId(5);
        room.setClinicId(2);
        room.setDate(ActionsDay);
        room.setText(QStringLiteral("Kabinet 4"));
        Data::Response rooms(193);
        rooms.setData(QVariant::fromValue(Data::CalendarRoomList{room}));
        // Room data comes from a cache table, filled here with one room for doctor 5 on this day.
        // The calendar is then built anew, with the table already in place.
        QVERIFY(CreateTables::createCalendarRoomsTable(rooms));
        // The new calendar is constructed before the old one is deleted, so for a moment both
        // exist. It starts empty and needs its doctors and date again.
        desk.calendar = std::make_unique<Calendar>();
        desk.calendar->resize(900, 700);
        desk.calendar->doctorsChanged({actionsDoctor(2, QStringLiteral("Mets")), actionsDoctor(5, QStringLiteral("Tamm"))}, false,
                                      {QStringLiteral("2"), QStringLiteral("5")});
        desk.calendar->setDateCalendar(ActionsDay);
        desk.calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.calendar.get()));
        auto *hint = desk.calendar->findChild<QLabel *>(QStringLiteral("actionHint"));
        QVERIFY(hint);
        // Nothing pending: a drag over free cells describes the cell under the pointer.
        const QPoint from = desk.calendar->visualRect(desk.cell(QTime(14, 0), 1)).center();
        const QPoint to = desk.calendar->visualRect(desk.cell(QTime(14, 30), 1)).center();
        QCursor::setPos(desk.calendar->viewport()->mapToGlobal(from));
        QTest::mousePress(desk.calendar->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QCursor::setPos(desk.calendar->viewport()->mapToGlobal(to));
        // Built by hand so that it reports the left button as held down, which makes the movement
        // a drag over the cells.
        QMouseEvent move(QEvent::MouseMove, to, desk.calendar->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(desk.calendar->viewport(), &move);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Dr Tamm 14:30\nRuum: Kabinet 4"));
        // The doctor without a room that day gets no room line.
        const QPoint other = desk.calendar->visualRect(desk.cell(QTime(14, 30), 0)).center();
        QCursor::setPos(desk.calendar->viewport()->mapToGlobal(other));
        // An empty text asks for the description of the cell under the cursor, so only the cursor
        // is moved here. It is now over doctor 2, for whom no room was stored.
        desk.calendar->showActionHint(QString());
        QCOMPARE(hint->text(), QStringLiteral("Dr Mets 14:30"));
        QTest::mouseRelease(desk.calendar->viewport(), Qt::LeftButton, Qt::NoModifier, other);
        QVERIFY(!hint->isVisible());
    }

    // ---- length ----

    void resizeEndsAboveTheNextVisitAndEscCancels()
    {
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        // This visit is the limit: from 9:00 there are four units of 15 minutes up to 10:00.
        const quint32 next = desk.store(actionsVisit(6, ActionsDay, QTime(10, 0), 1));
        desk.load(id);
        desk.load(next);
        desk.command(QTime(9, 0), 0, &Calendar::resizeApp);
        QCOMPARE(desk.calendar->pendingAction(), 4);
        // Escape has to drop the pending action without sending anything. A click afterwards would
        // otherwise still change the visit.
        QTest::keyClick(desk.calendar.get(), Qt::Key_Escape);
        QCOMPARE(desk.calendar->pendingAction(), 0);
        QVERIFY(desk.pushedVisits().isEmpty());

        desk.command(QTime(9, 0), 0, &Calendar::resizeApp);
        // The click lies beyond the next visit. The length is cut to the 4 units that fit before
        // 10:00 and no question is asked.
        desk.clickAt(QTime(11, 0), 0);
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appLength() == 4; }));
        QCOMPARE(desk.pushedVisits().last().action(), 3);
    }

    void aNoteResizedReachesBothWorkstations()
    {
        // The grid reads its notes from the cache table that the server's pushes fill.
        CalendarSchedules schedules;
        schedules.slotNotes = [](const QStringList &, const QDate &date) { return cachedNotes(date); };
        CalendarSchedules::install(schedules);
        Desk desk;
        // This visit stands in the way of the note later: a note lengthened past 12:15 has to end
        // there.
        desk.load(desk.store(actionsVisit(5, ActionsDay, QTime(12, 15), 1)));

        FakeHost otherHost;
        // The second host copies the first one's settings, so its socket finds the same server.
        otherHost.settings = desk.link.host.settings;
        otherHost.serverValues = desk.link.host.serverValues;
        Socket *mine = Socket::instance();
        auto other = std::make_unique<Socket>(&otherHost);
        // The commands of the desk go through the program-wide socket. The first one is put back
        // as the instance, in case building the second has replaced it.
        Socket::makeInstance(mine);
        other->start();
        QVERIFY(LinkFixture::waitFor([&] { return other->linkState() == Socket::Connected; }));
        other->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other->isAuthorized(); }));
        Data::WorkScheduleTimeSlotNoteList otherSees;
        // Records only pushes of the note type, and each push replaces the list, so it holds what
        // the other workstation was told last.
        QObject::connect(other.get(), &Socket::receivedTimeSlotList, [&otherSees](const Data::Response &push) {
            if (push.type() == Data::WorkScheduleTimeSlotsNotesListType)
                otherSees = push.data().value<Data::WorkScheduleTimeSlotNoteList>();
        });

        // A half-hour note of doctor 2, stored by the server.
        Data::WorkScheduleTimeSlotNote note;
        note.setUserId(2);
        note.setClinicId(2);
        note.setSlotDate(ActionsDay);
        note.setSlotStartTime(QTime(11, 0));
        note.setSlotEndTime(QTime(11, 30));
        note.setNote(QStringLiteral("Helista tagasi"));
        Data::Request add(Data::WorkScheduleTimeSlotsNotesListType, QString());
        // Action 8 adds the note, as in the copy case above. The note has no id yet; the server's
        // answer brings it.
        add.setAction(8);
        add.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note}));
        const Data::Response added = desk.link.socket->wait(add, 3000);
        QCOMPARE(added.status(), Data::StatusSuccess);
        const quint32 id = added.data().value<Data::WorkScheduleTimeSlotNoteList>().value(0).id();
        QVERIFY(id != 0);
        const int head = desk.cell(QTime(11, 0)).row();
        QVERIFY(LinkFixture::waitFor([&] { return quint32(desk.grid()->slotNoteAt(desk.cell(QTime(11, 0))).id()) == id; }));
        // With rows of 15 minutes the half hour covers two rows.
        QCOMPARE(desk.calendar->rowSpan(head, 0), 2);

        // The note's menu offers its length; Esc gives the note its rows back and sends nothing.
        const auto chooseLength = [&] {
            desk.calendar->setCurrentIndex(QModelIndex());
            // Takes the way through the real menu, not command(), so that the entry's presence and
            // enabled state are checked too. The menu has to live until its action has been
            // triggered, and goes with the pointer.
            std::unique_ptr<QMenu> menu(desk.calendar->contextMenuFor(desk.cell(QTime(11, 0))));
            QAction *length = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->text() == QStringLiteral("Muuda pikkust"))
                    length = action;
            }
            QVERIFY(length && length->isEnabled());
            length->trigger();
            QCOMPARE(desk.calendar->pendingAction(), 4);
        };
        chooseLength();
        // While a length is being chosen the note is drawn in its first row only, so that the rows
        // below can be pointed at. Escape joins the two rows again.
        QCOMPARE(desk.calendar->rowSpan(head, 0), 1);
        // Adding the note was itself a request of this type, so the test counts from here.
        const int requestsBefore = desk.link.server->requests(Data::WorkScheduleTimeSlotsNotesListType).size();
        QTest::keyClick(desk.calendar.get(), Qt::Key_Escape);
        QCOMPARE(desk.calendar->pendingAction(), 0);
        QCOMPARE(desk.calendar->rowSpan(head, 0), 2);

        // A click below the visit at 12:15 ends the note above it: the server stores the note under
        // its id and both workstations get it.
        chooseLength();
        desk.clickAt(QTime(13, 0), 0);
        const QList<Data::Request> sent = desk.link.server->requests(Data::WorkScheduleTimeSlotsNotesListType);
        QCOMPARE(sent.size(), requestsBefore + 1);
        QCOMPARE(sent.last().action(), 6);
        const Data::WorkScheduleTimeSlotNote resized = sent.last().parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotNoteList>().value(0);
        // A new length goes out like a move, as action 6 with the note's own id as "parent". The
        // server then changes the stored note and does not add another.
        QCOMPARE(resized.parameters().value(QStringLiteral("parent")), QString::number(id));
        QCOMPARE(resized.slotStartTime(), QTime(11, 0));
        // The click was at 13:00 but the visit begins at 12:15, so the note ends there. From 11:00
        // that makes 75 minutes, the five rows checked below.
        QCOMPARE(resized.slotEndTime(), QTime(12, 15));
        QVERIFY(LinkFixture::waitFor([&] { return otherSees.size() == 1 && otherSees.first().slotEndTime() == QTime(12, 15); }));
        QCOMPARE(otherSees.first().id(), id);
        QCOMPARE(otherSees.first().note(), QStringLiteral("Helista tagasi"));
        QVERIFY(LinkFixture::waitFor([&] { return desk.calendar->rowSpan(head, 0) == 5; }));
        QCOMPARE(desk.grid()->slotNoteAt(desk.cell(QTime(11, 0))).slotEndTime(), QTime(12, 15));
        // `other` was declared before `otherSees` and would be destroyed after it. Its slot writes
        // into that list, so the socket is ended here first.
        other.reset();
    }

    // ---- status ----

    void activatingAFutureVisitAsksWithTheDays()
    {
        Desk desk;
        desk.calendar->setDateCalendar(ActionsDay.addDays(3));
        const quint32 id = desk.store(actionsVisit(5, ActionsDay.addDays(3), QTime(9, 0), 1));
        // Written out because load() asks for ActionsDay only, and this visit is three days later.
        AppointManager::instance()->loadAppointList({{"fromDate", ActionsDay.addDays(3)}, {"toDate", ActionsDay.addDays(3)}, {"patientFetchType", 3}});
        QVERIFY(LinkFixture::waitFor([&] { return desk.shows(id); }));
        Answers answers;
        answers.answer = QMessageBox::No;
        QAction two;
        // The new status travels in the action's data, so a bare QAction can stand for the menu's
        // entry.
        two.setData(2);
        desk.calendar->setContextIndex(desk.cell(QTime(9, 0)));
        // Returns false when the user declines. The number of days in the question is counted from
        // the server's day, 4 March, to the visit on 7 March.
        QVERIFY(!desk.calendar->statusChanged(&two));
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY(answers.asked.first().second.contains(QStringLiteral("jäänud veel 3 päev(a)")));
        QCoreApplication::processEvents();
        QVERIFY(desk.pushedVisits().isEmpty());
    }

    void activationWarnsOfDebtAndActivatesTheDay()
    {
        Desk desk(QStringLiteral("kati"), {{"Patient/Validation/dept", true}});
        quint32 patientId = 0;
        desk.link.server->run([&patientId](DevServer &server, Store &store) {
            Data::Patient patient;
            patient.setFirstName(QStringLiteral("Ann"));
            patient.setLastName(QStringLiteral("Võlg"));
            patient.setCountry(1);
            patient = storePatient(store, patient);
            patientId = patient.id();
            // An open bill of 12.50 for the same patient. With the setting above, the activation
            // has to find it and name the sum with two decimals.
            Data::Bill bill(900);
            bill.setPatient(patient);
            bill.setBillSum(12.5);
            bill.setStatus(Data::BillStatus(900, 1));
            BillBook::of(server)->put(bill);
        });
        const quint32 id = desk.store(actionsVisit(patientId, ActionsDay, QTime(9, 0), 1));
        // Three visits of one patient on one day. Activating the first also activates the one with
        // the other doctor, but the later one with the same doctor stays booked.
        const quint32 otherDoctor = desk.store(actionsVisit(patientId, ActionsDay, QTime(11, 0), 1, 5));
        const quint32 sameDoctor = desk.store(actionsVisit(patientId, ActionsDay, QTime(13, 0), 1, 2));
        desk.load(id);
        desk.load(otherDoctor);
        desk.load(sameDoctor);
        Answers answers;
        QAction two;
        two.setData(2);
        desk.calendar->setContextIndex(desk.cell(QTime(9, 0)));
        // The answers default to "Yes", so the warning of the debt is shown but does not stop the
        // activation.
        QVERIFY(desk.calendar->statusChanged(&two));
        QVERIFY(answers.any(QStringLiteral("Sellel patsiendil on võlgnevusi ( 12.50 € ) ")));
        // Both saves are awaited before the third visit is checked. Checked earlier, its unchanged
        // status would prove nothing.
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStatusId() == 2 && desk.stored(otherDoctor).appStatusId() == 2; }));
        QCOMPARE(int(desk.stored(sameDoctor).appStatusId()), 1);
    }

    void activationNeedsThePersonalCode()
    {
        Desk desk;
        quint32 patientId = 0;
        desk.link.server->run([&](DevServer &, Store &store) {
            Data::Patient patient;
            patient.setFirstName(QStringLiteral("Mati"));
            patient.setLastName(QStringLiteral("Koodita"));
            // This patient is stored without a personal code, which the activation asks about.
            // With the answer "No" the command ends and the visit keeps its status.
            patient.setCountry(49);
            patient.setState(1);
            patientId = storePatient(store, patient).id();
        });
        const quint32 id = desk.store(actionsVisit(patientId, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        Answers answers;
        answers.answer = QMessageBox::No;
        QAction two;
        two.setData(2);
        desk.calendar->setContextIndex(desk.cell(QTime(9, 0)));
        QVERIFY(!desk.calendar->statusChanged(&two));
        QVERIFY(answers.any(QStringLiteral("puuduvad järgmised andmed: isikukood")));
        QCoreApplication::processEvents();
        QVERIFY(desk.pushedVisits().isEmpty());
    }

    void activationBillRows_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("codes");
        // K1 comes from a missed visit earlier on and is expected in each case. H1 needs two
        // things at once: an age below 20 and the profile A68.
        QTest::newRow("19, orthodontics") << 19 << QByteArray("A68") << QStringList{"K1", "H1"};
        QTest::newRow("20, orthodontics") << 20 << QByteArray("A68") << QStringList{"K1"};
        QTest::newRow("19, other profile") << 19 << QByteArray("A66") << QStringList{"K1"};
    }
    void activationBillRows()
    {
        QFETCH(int, age);
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, codes);
        Desk desk(QStringLiteral("kati"), {{"Bills/missed", true}, {"Bills/missedCode", "K1"}, {"Bills/HKVisitA", true}, {"Bills/HKVisitCodeA", "H1"}});
        quint32 patientId = 0;
        desk.link.server->run([&](DevServer &, Store &store) {
            Data::Patient patient = storedPatient(store, 5);
            // Ten days past the birthday, counted from the real current date, so the patient has
            // already turned the given age.
            patient.setBirthDate(QDate::currentDate().addYears(-age).addDays(-10));
            patientId = storePatient(store, patient).id();
        });
        // The missed visit, status 7 and twenty days back, that gives rise to the K1 row.
        desk.store(actionsVisit(patientId, ActionsDay.addDays(-20), QTime(9, 0), 1, 2, 7));
        Data::Appoint today = actionsVisit(patientId, ActionsDay, QTime(9, 0), 1);
        today.setAppProfile(profile);
        const quint32 id = desk.store(today);
        desk.load(id);
        QList<QByteArray> rows;
        AppointHooks hooks;
        // Stands for the bill window and only notes the proposed codes. Sales bills and bills of
        // another payor are passed over. The empty bill returned means that nothing was saved.
        hooks.billEditor = [&rows](QWidget *, const Data::Appoint &, const Data::Bill &bill, bool sales, const Data::BillRowList &given) {
            if (!sales && int(bill.payor()) == 1)
                for (const Data::BillRow &row : given)
                    rows << row.serviceCode();
            return Data::Bill();
        };
        hooks.codePrice = [](const QByteArray &, int, const QDate &) { return 10.0; };
        AppointHooks::install(hooks);
        QAction two;
        two.setData(2);
        desk.calendar->setContextIndex(desk.cell(QTime(9, 0)));
        QVERIFY(desk.calendar->statusChanged(&two));
        QStringList got;
        for (const QByteArray &code : rows)
            got << QString::fromLatin1(code);
        QCOMPARE(got, codes);
    }

    void missedAndWaitingStatuses()
    {
        Desk desk;
        Data::Appoint booked = actionsVisit(5, ActionsDay, QTime(9, 0), 1);
        // The reminder is switched on so that the test can see status 7 switch it off.
        booked.setRemind(true);
        const quint32 id = desk.store(booked);
        desk.load(id);
        QAction seven;
        seven.setData(7);
        desk.calendar->setContextIndex(desk.cell(QTime(9, 0)));
        QVERIFY(desk.calendar->statusChanged(&seven));
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStatusId() == 7; }));
        QVERIFY(!desk.stored(id).remind());
        // Marking a visit as missed also writes an entry to the patient's tooth records. That is a
        // separate record on the link, so it is awaited on its own, and it has to point to this
        // visit.
        QVERIFY(LinkFixture::waitFor([&] { return !desk.link.server->pushedRecords(Data::ToothVisitType).isEmpty(); }));
        QCOMPARE(desk.link.server->pushedRecords(Data::ToothVisitType).first().data().value<Data::ToothVisitList>().first().appoint().appId(), id);

        Data::Appoint waiting = actionsVisit(6, ActionsDay, QTime(10, 0), 1, 2, 0);
        // The entry already knows since when it waits. Setting status 10 must keep this older
        // stamp and not replace it with the current time.
        waiting.setParameter(QStringLiteral("waitingSince"), QStringLiteral("2026-03-01T08:00:00"));
        const quint32 waitingId = desk.store(waiting);
        desk.load(waitingId);
        QAction ten;
        ten.setData(10);
        desk.calendar->setContextIndex(desk.cell(QTime(10, 0)));
        QVERIFY(desk.calendar->statusChanged(&ten));
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(waitingId).appStatusId() == 10; }));
        QCOMPARE(desk.stored(waitingId).parameter(QStringLiteral("waitingSince")), QStringLiteral("2026-03-01T08:00:00"));
    }

    // ---- pushes, split and history ----

    void timeSlotPushesRefreshOnlyTheirScope_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("refreshed");
        // The calendar shows doctors 40 and 41. One affected doctor in view is enough for a
        // refresh; without the "multiUsers" parameter the push counts for everyone.
        QTest::newRow("12 and 40") << QVariantMap{{"multiUsers", QStringList{"12", "40"}}}
                                   << "Refreshing calendar; 2 docs in view; Users affected: 12,40 ; doc 40 included in response; Affects scope, refreshing view;"
                                   << true;
        QTest::newRow("12 only") << QVariantMap{{"multiUsers", QStringList{"12"}}}
                                 << "Refreshing calendar; 2 docs in view; Users affected: 12 ; Does not affect current scope, ignoring;" << false;
        // "x40" must not be read as 40. Neither name is a doctor in view, so the push is ignored.
        QTest::newRow("not a number") << QVariantMap{{"multiUsers", QStringList{"x40", "12"}}}
                                      << "Refreshing calendar; 2 docs in view; Users affected: x40,12 ; Does not affect current scope, ignoring;"
                                      << false;
        QTest::newRow("whole list") << QVariantMap{} << "Refreshing calendar; 2 docs in view; Recieved whole list; Affects scope, refreshing view;"
                                    << true;
    }
    void timeSlotPushesRefreshOnlyTheirScope()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, log);
        QFETCH(bool, refreshed);
        CalendarFixture f;
        int loads = 0;
        CalendarSchedules schedules;
        // Counts how often the notes are loaded, which is how a refresh shows. The counter lives
        // in this test, and cleanup() removes the loader that refers to it.
        schedules.slotNotes = [&loads](const QStringList &, const QDate &) {
            ++loads;
            return Data::WorkScheduleTimeSlotNoteList();
        };
        CalendarSchedules::install(schedules);
        Calendar calendar;
        calendar.doctorsChanged({actionsDoctor(40, QStringLiteral("A")), actionsDoctor(41, QStringLiteral("B"))}, false, {"40", "41"});
        calendar.setDateCalendar(ActionsDay);
        // Choosing the doctors and the date loads notes too, so the count starts again just before
        // the push.
        loads = 0;
        Data::Response push(Data::WorkScheduleTimeSlotsNotesListType, QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList()));
        push.setStatus(Data::StatusSuccess);
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            push.setParameter(it.key(), it.value());
        // The whole log line has to match, spaces included. QtTest fails the test if it is not
        // printed, so the wording is checked along with the refresh.
        QTest::ignoreMessage(QtDebugMsg, log.toUtf8().constData());
        calendar.refreshTimeSlots(push);
        QCOMPARE(loads > 0, refreshed);
    }

    void splitHalvesTheVisitAndMarksTheFreedRows()
    {
        CalendarSchedules schedules;
        schedules.workList = [](const QStringList &, const QDate &date) {
            Data::WorkScheduleItem item(2, 2, Data::WorkScheduleItem::Types(2), date.toString(Qt::ISODate).toLatin1());
            item.setDate(date);
            // The visit covers 9:00 to 9:45. This work row lies at 9:30, in the part that the
            // split sets free.
            item.setTime(QTime(9, 30));
            item.setText(QStringLiteral("Töö"));
            return Data::WorkScheduleItemList{item};
        };
        CalendarSchedules::install(schedules);
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 3));
        const quint32 shortOne = desk.store(actionsVisit(6, ActionsDay, QTime(13, 0), 1));
        desk.load(id);
        desk.load(shortOne);
        desk.command(QTime(9, 0), 0, &Calendar::splitSlot);
        // Three units are halved in favour of the visit: it keeps two, until 9:30, and one row is
        // freed.
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appLength() == 2; }));
        QVERIFY(LinkFixture::waitFor([&] { return !desk.link.server->pushedRecords(Data::WorkScheduleListType).isEmpty(); }));
        const Data::WorkScheduleItemList marked =
            desk.link.server->pushedRecords(Data::WorkScheduleListType).first().data().value<Data::WorkScheduleItemList>();
        // Just the one freed row is sent, with the type and the text of the work schedule at that
        // time.
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.first().time(), QTime(9, 30));
        QCOMPARE(int(marked.first().type()), 2);
        QCOMPARE(marked.first().text(), QStringLiteral("Töö"));
        // The stand-in keeps the row and pushes the doctor's rows back.
        QVERIFY(LinkFixture::waitFor([&] {
            Data::WorkScheduleItemList rows;
            // The rows are read inside run() and copied out, so each poll sees the server's
            // current state.
            desk.link.server->run([&](DevServer &, Store &store) { rows = storedWorkRows(store, 2); });
            return rows.size() == 1 && rows.first().text() == QStringLiteral("Töö");
        }));

        Answers answers;
        // A visit of one unit cannot be halved. The command answers with a message.
        desk.command(QTime(13, 0), 0, &Calendar::splitSlot);
        QVERIFY(answers.any(QStringLiteral("Visiit on poolitamiseks liiga lühike.")));
    }

    void historyShowsTheSlotsChanges()
    {
        Desk desk(QStringLiteral("kati"));
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        desk.command(QTime(9, 0), 0, &Calendar::cutApp);
        desk.clickAt(QTime(14, 0), 0);
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(14, 0)).appId() == id; }));
        Data::Appoint longer = desk.at(QTime(14, 0));
        longer.setAppLength(3);
        longer.setAction(3);
        AppointManager::instance()->write(longer);
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appLength() == 3; }));

        QStringList cells;
        // Prepared before the command, because showSlotHistory() does not return until its window
        // is closed. The captured list is filled while the window is open.
        onNextModal([&cells](QWidget *modal) {
            if (auto *table = modal->findChild<QTableWidget *>(QStringLiteral("history"))) {
                for (int row = 0; row < table->rowCount(); ++row)
                    for (int column = 0; column < 3; ++column)
                        cells << table->item(row, column)->text();
            }
        });
        desk.command(QTime(14, 0), 0, &Calendar::showSlotHistory);
        const Data::Request asked = desk.link.server->requests(Data::TimeSlotHistoryType).last();
        QCOMPARE(asked.parameter(QStringLiteral("time")).toTime(), QTime(14, 0));
        QCOMPARE(asked.parameter(QStringLiteral("doctorID")).toInt(), 2);
        // The two changes of this slot, older first: the move with the length of one unit, 15
        // minutes, and then the change to three units, 45 minutes.
        QCOMPARE(cells, (QStringList{"Muutmine", "04.03.2026 14:00", "15min", "Muutmine", "04.03.2026 14:00", "45min"}));

        // An empty cell asks for its own date, time and doctor.
        onNextModal([](QWidget *) {});
        desk.command(QTime(16, 0), 1, &Calendar::showSlotHistory);
        const Data::Request empty = desk.link.server->requests(Data::TimeSlotHistoryType).last();
        QCOMPARE(empty.parameter(QStringLiteral("time")).toTime(), QTime(16, 0));
        QCOMPARE(empty.parameter(QStringLiteral("doctorID")).toInt(), 5);
        QCOMPARE(empty.parameter(QStringLiteral("date")).toDate(), ActionsDay);
    }

    // ---- bills ----

    void paidBillsSetTheVisitsPaid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("after");
        // Only an active visit, status 2, is set to paid, status 5, by a paid bill. The other
        // three statuses have to stay, and nothing may be sent for them.
        QTest::newRow("active") << 2 << 5;
        QTest::newRow("booked stays") << 1 << 1;
        QTest::newRow("8 stays") << 8 << 8;
        QTest::newRow("missed stays") << 7 << 7;
    }
    void paidBillsSetTheVisitsPaid()
    {
        QFETCH(int, status);
        QFETCH(int, after);
        Desk desk;
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1, 2, status));
        // Another visit of the same patient that day, with the other doctor. No bill row names it,
        // yet it is set to paid together with the first.
        const quint32 sibling = desk.store(actionsVisit(5, ActionsDay, QTime(11, 0), 1, 5, 4));
        desk.load(id);
        desk.load(sibling);
        desk.link.server->run([id](DevServer &server, Store &) {
            Data::Bill bill(901);
            Data::BillRow row;
            // The row names the visit by its id, written out as text. This is what ties the bill
            // to the visit.
            row.setVisitID(QByteArray::number(id));
            bill.setRows(Data::BillRowList({row}));
            BillBook::of(server)->put(bill);
        });
        AppointHooks hooks;
        // Stands for the payment window: it reports bill 901 as paid at once. The calendar is told
        // only the number, so the bill itself was put into the server's book above.
        hooks.payBills = [](QWidget *, const Data::Appoint &appoint, const std::function<void(const Data::Appoint &, const QList<int> &)> &paid) {
            paid(appoint, {901});
        };
        AppointHooks::install(hooks);
        desk.command(QTime(9, 0), 0, &Calendar::payApp);
        // For the cases without a change, events are run first so that a wrongly sent save could
        // be seen.
        if (after == status) {
            QCoreApplication::processEvents();
            QVERIFY(desk.pushedVisits().isEmpty());
            return;
        }
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStatusId() == after; }));
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(sibling).appStatusId() == 5; }));
    }

    void salesBillSetsTheStatusByItsState_data()
    {
        QTest::addColumn<int>("visitStatus");
        QTest::addColumn<int>("billState");
        QTest::addColumn<int>("payor");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("after");
        QTest::newRow("state 1") << 2 << 1 << 0 << true << 3;
        // The payor decides for state 2: payor 1 gives status 4, another one gives status 8. An
        // unsaved bill and a missed visit leave the status alone.
        QTest::newRow("state 2, payor 1") << 2 << 2 << 1 << true << 4;
        QTest::newRow("state 2, other payor") << 2 << 2 << 0 << true << 8;
        QTest::newRow("state 5") << 2 << 5 << 0 << true << 5;
        QTest::newRow("not saved") << 2 << 5 << 0 << false << 2;
        // The editor names the visit's patient in its new bill before anything is saved.
        QTest::newRow("not saved, paid visit") << 5 << 1 << 1 << false << 5;
        QTest::newRow("missed stays") << 7 << 5 << 0 << true << 7;
    }
    void salesBillSetsTheStatusByItsState()
    {
        QFETCH(int, visitStatus);
        QFETCH(int, billState);
        QFETCH(int, payor);
        QFETCH(bool, saved);
        QFETCH(int, after);
        Desk desk(QStringLiteral("kati"), {{"Bills/showQuick", true}});
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1, 2, visitStatus));
        desk.load(id);
        AppointHooks hooks;
        hooks.billEditor = [&](QWidget *, const Data::Appoint &appoint, const Data::Bill &given, bool sales, const Data::BillRowList &) {
            Data::Bill bill = given;
            // For the paid visit the window fills in patient, payor and state even though nothing
            // is saved. Only the bill's id tells the two apart, so the calendar must not take a
            // filled bill for a saved one.
            if (sales && (saved || visitStatus == 5)) {
                bill.setPatient(appoint.appPat());
                bill.setPayor(Data::Bill::Payors(payor));
                bill.setStatus(Data::BillStatus(0, billState));
            }
            // A saved bill has the id the server gave it.
            if (sales && saved)
                bill.setBillId(4711);
            return bill;
        };
        AppointHooks::install(hooks);
        QMenu *menu = desk.calendar->contextMenuFor(desk.cell(QTime(9, 0)));
        QAction *sales = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QStringLiteral("Müügiarve"))
                sales = action;
        // The entry is enabled because a bill editor is installed; without one it is shown
        // disabled, as the test after this one checks.
        QVERIFY(sales && sales->isEnabled());
        sales->trigger();
        // The menu belongs to the caller. It is deleted only after the action has run, since the
        // action is part of it.
        delete menu;
        if (after == visitStatus) {
            // The server has what the calendar sent before it answers a later request.
            Data::Request barrier(Data::BillListType, QString());
            barrier.setParameter(QStringLiteral("billId"), 4711);
            // Once this later request is answered, a save sent before it would already be
            // recorded, so the empty list below is conclusive.
            QCOMPARE(desk.link.socket->wait(barrier, 5000).status(), Data::StatusSuccess);
            QVERIFY(desk.pushedVisits().isEmpty());
            QCOMPARE(int(desk.stored(id).appStatusId()), visitStatus);
            return;
        }
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(id).appStatusId() == after; }));
        // Action 5 marks the save as a change of status.
        QCOMPARE(desk.pushedVisits().last().action(), 5);
    }

    void entriesWithoutTheirWindowsStayDisabled()
    {
        // The settings bring up entries that are hidden otherwise. No hooks are installed here,
        // since cleanup() clears them after each test, so the windows behind some entries are
        // absent.
        Desk desk(QStringLiteral("kati"), {{"Bills/showQuick", true}, {"Allow/regEtervis", true}});
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);
        std::unique_ptr<QMenu> menu(desk.calendar->contextMenuFor(desk.cell(QTime(9, 0))));
        QHash<QString, bool> enabled;
        for (QAction *action : menu->actions())
            enabled.insert(action->text(), action->isEnabled());
        // These entries have to be present but disabled. contains() is needed because value()
        // gives false for a missing entry too. The texts are compared with their "&" for the
        // shortcut key.
        for (const char *text : {"Arve tasumine", "Müügiarve", "Prindi visiidi teatis", "Saada arstile teade", "&Digisaatekirjade päring",
                                 "Telli radioloogiline &uuring", "&Ravikaart"})
            QVERIFY2(enabled.contains(QString::fromUtf8(text)) && !enabled.value(QString::fromUtf8(text)), text);
        for (const char *text : {"&Liiguta", "Kopee&ri", "Muuda pikkust", "Poolita aeg", "&Näita ajalugu", "&Kliendi andmed"})
            QVERIFY2(enabled.value(QString::fromUtf8(text)), text);
    }

    // ---- the waiting list ----

    void waitingListFiltersAndSorts()
    {
        CalendarFixture f;
        f.host.set("Modules/waitinglist", true);
        AppointManager relay(nullptr);
        WaitingListModel model(nullptr, &relay);
        // Watches the model's signals for the rest of the test and fails it if rows are inserted,
        // moved or removed without being announced properly to views.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.filters(), 29);
        model.setDateRange(ActionsDay, ActionsDay.addDays(6));
        model.setDoctors({2});

        // All entries get the same creation time, so it cannot decide their order. The id also
        // serves as the patient's id.
        const auto entry = [](quint32 id, int doctorId, const QDate &date, const QTime &time, int status = 10) {
            Data::Appoint appoint = actionsVisit(id, date, time, 1, doctorId, status);
            appoint.setAppId(id);
            appoint.setCreatedDate(QDateTime(ActionsDay, QTime(8, 0)));
            return appoint;
        };
        Data::Appoint tagged = entry(6, 2, ActionsDay.addDays(2), QTime(9, 0));
        tagged.setParameter(QStringLiteral("ill1"), QStringLiteral("1"));
        // Entry 3 belongs to doctor 9, entry 4 lies nine days ahead while the range ends after
        // six, and entry 5 has status 1. These three are left out and four remain.
        model.appointListChanged({entry(1, 2, ActionsDay, QTime(10, 0)), entry(2, 0, QDate(), QTime()), entry(3, 9, ActionsDay, QTime(9, 0)),
                                  entry(4, 2, ActionsDay.addDays(9), QTime(9, 0)), entry(5, 2, ActionsDay, QTime(11, 0), 1), tagged,
                                  entry(7, 2, QDate(), QTime())});
        QList<quint32> ids;
        for (const Data::Appoint &a : model.appoints())
            ids << a.appId();
        // Without a doctor first; dated before undated; other doctors, other days and booked ones out.
        QCOMPARE(ids, (QList<quint32>{2, 1, 6, 7}));

        // Mode 2 sorts by a tag, here tag 1. Entry 6 has "ill1" set and now comes first, even
        // before entry 2 without a doctor.
        model.setSorting(2, 1);
        model.appointListChanged({});
        QCOMPARE(model.appoints().first().appId(), 6u);

        // A booked entry leaves; a changed one replaces its row.
        Data::Appoint booked = entry(1, 2, ActionsDay, QTime(10, 0), 1);
        Data::Appoint renamed = entry(7, 2, QDate(), QTime());
        renamed.setAppComment(QStringLiteral("uus"));
        // One announcement with two effects: entry 1 is booked and goes, entry 7 is replaced in
        // place. Four rows become three.
        model.appointListChanged({booked, renamed});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.appoints().last().appComment(), QStringLiteral("uus"));

        // One announcement moves its entry to its sorted place (the tester checks the move).
        Data::Appoint undatedTagged = tagged;
        undatedTagged.setAppDate(QDate());
        model.setSorting(1, 1);
        model.appointListChanged({});
        model.appointListChanged({undatedTagged});
        ids.clear();
        for (const Data::Appoint &a : model.appoints())
            ids << a.appId();
        QCOMPARE(ids, (QList<quint32>{2, 6, 7}));
        model.appointListChanged({entry(9, 0, ActionsDay, QTime(8, 0))});
        QCOMPARE(model.appoints().at(0).appId(), 9u); // without a doctor, dated: before the undated one

        model.setFilters(0);
        model.appointListChanged({entry(8, 0, QDate(), QTime())});
        // The four are 9, 2, 6 and 7. Entry 8 is not taken in, since filter 0 admits no entry
        // without a doctor or a date.
        QCOMPARE(model.rowCount(), 4); // already listed ones stay until the reload empties
        QVERIFY(!model.belongs(entry(8, 0, QDate(), QTime())));
    }

    // An entry's tip names its doctor as the doctor list does; an entry that waits for any doctor
    // names none (no "0" for the doctor it lacks), and one of a doctor the list lacks gives her id.
    void waitingEntryTipNamesItsDoctor_data()
    {
        QTest::addColumn<int>("doctorId");
        QTest::addColumn<QString>("line");
        QTest::newRow("no doctor") << 0 << QStringLiteral("Raviarst: ");
        QTest::newRow("a listed doctor") << 2 << QStringLiteral("Raviarst: Mari Maasikas");
        QTest::newRow("a doctor the list lacks") << 77 << QStringLiteral("Raviarst: 77 ");
    }

    void waitingEntryTipNamesItsDoctor()
    {
        QFETCH(int, doctorId);
        QFETCH(QString, line);
        CalendarFixture f;
        f.host.set("Modules/waitinglist", true);
        f.model->doctorListModel();
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId) VALUES (2, 'Mari', 'Maasikas', 2)")));
        AppointManager relay(nullptr);
        WaitingListModel model(nullptr, &relay);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDateRange(ActionsDay, ActionsDay);
        // The entry's own doctor is put into the filter too, so that the list accepts the entry in
        // each case, also for doctor 77, who is missing from the doctor table.
        model.setDoctors({2, doctorId});
        Data::Appoint waiting = actionsVisit(5, QDate(), QTime(), 2, doctorId, 10);
        waiting.setAppId(1);
        model.appointListChanged({waiting});
        QCOMPARE(model.rowCount(), 1);
        // The tip is read line by line: the first gives the length, the second the doctor.
        const QStringList lines = model.data(model.index(0), Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Kestus: %1").arg(waiting.lengthText(15)));
        QCOMPARE(lines.value(1), line);
    }

    void aMovedOutEntryIsClearedByItsIdNotItsOldRow()
    {
        CalendarFixture f;
        f.host.set("Modules/waitinglist", true);
        AppointManager relay(nullptr);
        WaitingListModel model(nullptr, &relay);
        model.setDateRange(ActionsDay, ActionsDay);
        Data::Appoint first = actionsVisit(5, QDate(), QTime(), 1, 0, 10);
        first.setAppId(1);
        Data::Appoint second = actionsVisit(6, QDate(), QTime(), 1, 0, 10);
        second.setAppId(2);
        second.setCreatedDate(QDateTime(ActionsDay, QTime(9, 0)));
        model.appointListChanged({first, second});
        QCOMPARE(model.appoints().first().appId(), 1u);
        // Starting the drag lets the model remember which entry is leaving. The data itself is not
        // used further.
        std::unique_ptr<QMimeData> drag(model.mimeData({model.index(0)}));
        // The grid's drop books it; its announcement takes it out before the view clears row 0.
        Data::Appoint booked = first;
        booked.setAppStatusId(1);
        model.appointListChanged({booked});
        // After a move a view clears the cells it dragged from by setting empty values on them.
        // Row 0 holds entry 2 by now, so going by the row would remove the wrong entry.
        QVERIFY(model.setItemData(model.index(0), {{Qt::UserRole, QVariant()}, {Qt::EditRole, QVariant()}}));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.appoints().first().appId(), 2u);
        // A move that nobody announced is cleared from the list by the view.
        std::unique_ptr<QMimeData> again(model.mimeData({model.index(0)}));
        // Here the dragged entry is still in the list, so the same call does remove it.
        QVERIFY(model.setItemData(model.index(0), {{Qt::UserRole, QVariant()}}));
        QCOMPARE(model.rowCount(), 0);
    }

    void waitingListReloadParameters_data()
    {
        QTest::addColumn<int>("filters");
        QTest::addColumn<QStringList>("doctors");
        QTest::addColumn<bool>("allowNull");
        QTest::addColumn<bool>("dated");
        // The filters add up: 1 asks for the chosen doctors, 4 for entries without a doctor (sent
        // as "0"), 8 for those dated within the range and 16 for undated ones. 29 is 1 + 4 + 8 +
        // 16 and asks for all four.
        QTest::newRow("29") << 29 << QStringList{"2", "0"} << true << true;
        QTest::newRow("0") << 0 << QStringList{} << false << false;
        QTest::newRow("1") << 1 << QStringList{"2"} << false << false;
        QTest::newRow("4") << 4 << QStringList{"0"} << false << false;
        QTest::newRow("8") << 8 << QStringList{} << false << true;
        QTest::newRow("16") << 16 << QStringList{} << true << false;
    }
    void waitingListReloadParameters()
    {
        QFETCH(int, filters);
        QFETCH(QStringList, doctors);
        QFETCH(bool, allowNull);
        QFETCH(bool, dated);
        CalendarFixture f;
        f.host.set("Modules/waitinglist", true);
        AppointManager relay(nullptr);
        WaitingListModel model(nullptr, &relay);
        model.setDoctors({2});
        model.setDateRange(ActionsDay, ActionsDay.addDays(6));
        model.setFilters(filters);
        const QVariantMap p = model.reloadParameters();
        QCOMPARE(p.value(QStringLiteral("doctors")).toString(), doctors.join(QLatin1Char(',')));
        // The statuses are the same for every filter: 0 and 10 both count as waiting.
        QCOMPARE(p.value(QStringLiteral("statusIn")).value<QList<quint8>>(), (QList<quint8>{0, 10}));
        QCOMPARE(p.contains(QStringLiteral("date[allowNull]")), allowNull);
        QCOMPARE(p.contains(QStringLiteral("date[from]")), dated);
        if (dated)
            QCOMPARE(p.value(QStringLiteral("date[to]")).toDate(), ActionsDay.addDays(6));
        // Stored at the user's level on a change only.
        QCOMPARE(f.host.levels[2].value("WaitingList/filters").toInt(), filters == 29 ? 0 : filters);
    }

    void waitingListRoundTrips()
    {
        Desk desk;
        desk.setValue("Modules/waitinglist", true);
        Data::Appoint undated = actionsVisit(5, QDate(), QTime(), 2, 0, 10);
        const quint32 waitingId = desk.store(undated);
        const quint32 gridId = desk.store(actionsVisit(6, ActionsDay, QTime(9, 0), 1, 2, 1));
        desk.load(gridId);
        WaitingListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDateRange(ActionsDay, ActionsDay);
        model.setDoctors({2, 5});
        model.setFilters(29);
        model.tryReload();
        model.tryReload(); // within the same tick: nothing more
        QVERIFY(LinkFixture::waitFor([&] { return model.rowCount() == 1; }));
        QCOMPARE(desk.link.server->requests(Data::AppointListType).size(), 2); // the grid's load and one reload
        QCOMPARE(model.appoints().first().appId(), waitingId);

        // A grid visit dropped on the list waits again, without its time.
        std::unique_ptr<QMimeData> data(desk.grid()->mimeData({desk.cell(QTime(9, 0))}));
        // The drop keeps the date and removes the time. It sets status 10 and stamps the entry
        // with the current server time, in the ISO form the list reads.
        QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
        // The list shows the entry right after the drop, before the server's copy arrives.
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(LinkFixture::waitFor([&] { return desk.stored(gridId).appStatusId() == 10; }));
        const Data::Appoint waiting = desk.stored(gridId);
        QVERIFY(!waiting.appStart().isValid());
        QCOMPARE(waiting.appDate(), ActionsDay);
        QCOMPARE(waiting.parameter(QStringLiteral("waitingSince")), Now.toString(Qt::ISODate));
        // The visit must also leave the grid, as it is no longer booked for that hour.
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(9, 0)).appId() == 0; }));
    }

    void addingAWaitingEntryCancelledSendsNothing()
    {
        Desk desk;
        desk.setValue("Modules/waitinglist", true);
        WaitingListWidget panel;
        // Cancels the window that the button opens. It has to be prepared first, because the click
        // below waits for that window.
        onNextModal([](QWidget *) {});
        panel.on_addAppoint_clicked();
        // A request of this type would reserve an id on the server. None may be sent for an entry
        // that was given up.
        QVERIFY(desk.link.server->requests(Data::AppointType).isEmpty());
    }

    void optionsMenuChoicesAreStored()
    {
        CalendarFixture f;
        f.host.set("Modules/waitinglist", true);
        f.host.set("Tags/letter0", QStringLiteral("V"));
        f.host.set("Tags/name0", QStringLiteral("VIP"));
        WaitingListOptionsMenu menu;
        menu.setFilters(29);
        menu.build();
        QStringList texts;
        QAction *vip = nullptr;
        QAction *undated = nullptr;
        for (QAction *action : menu.actions()) {
            texts << action->text();
            if (action->text() == QStringLiteral("( V ) VIP"))
                vip = action;
            if (action->text() == QStringLiteral("aeg määramata"))
                undated = action;
        }
        QVERIFY(texts.contains(QStringLiteral("Vaikimisi")));
        QVERIFY(vip && undated && undated->isChecked());
        // A real click switches a checkable action before it is triggered, so the test does it in
        // the same order and apply() sees the new state.
        undated->setChecked(false);
        menu.apply(undated);
        menu.apply(vip);
        // Taking the undated entries away subtracts 16: 29 becomes 13. The choice of the tag
        // changes the sorting and leaves the filters as they are.
        QCOMPARE(menu.filters(), 13);
        QCOMPARE(menu.sortMode(), 2);
        QCOMPARE(int(menu.sortTag()), 0);

        AppointManager relay(nullptr);
        WaitingListModel model(nullptr, &relay);
        model.setFilters(menu.filters());
        model.setSorting(menu.sortMode(), 3);
        QCOMPARE(f.host.levels[2].value("WaitingList/filters").toInt(), 13);
        QCOMPARE(f.host.levels[2].value("WaitingList/sorting").toInt(), 2);
        QCOMPARE(f.host.levels[2].value("WaitingList/sortTag").toInt(), 3);
        // A second model reads the stored choice when it is constructed, which shows that the
        // sorting outlives the first one.
        WaitingListModel again(nullptr, &relay);
        QCOMPARE(int(again.sortTag()), 3);
    }

    // ---- the patient's visit list ----

    void patientVisitList()
    {
        CalendarFixture f;
        CalendarFixture::statusTable();
        Data::Patient patient;
        patient.setCommonId(5);
        const auto row = [&patient](quint32 id, const QDate &date, int status, int reason = 0) {
            Data::Appoint appoint = actionsVisit(5, date, QTime(9, 0), 1, 2, status);
            appoint.setAppId(id);
            appoint.setDeleteReasonId(quint8(reason));
            appoint.setAppPat(patient);
            return appoint;
        };
        PatientAppointModel::createTable();
        // The table lives in the cache database and may hold rows already, so it is emptied before
        // the rows are counted.
        QSqlQuery().exec(QStringLiteral("DELETE FROM appointList"));
        // Statuses 0 and 10 are waiting entries, the third visit is booked, and the fourth has a
        // delete reason and so counts as deleted.
        PatientAppointModel::fill({row(1, ActionsDay, 0), row(2, ActionsDay.addDays(1), 10), row(3, ActionsDay.addDays(2), 1), row(4, ActionsDay.addDays(3), 1, 2)});
        PatientAppointModel card(nullptr, Qt::DescendingOrder, true);
        card.setPatient(patient);
        QCOMPARE(card.columnCount(), 17);
        QCOMPARE(card.rowCount(), 4);
        QCOMPARE(card.data(card.index(0, 0)).toUInt(), 4u); // newest first
        const auto badges = [&card](int row) { return card.data(card.index(row, 1), Badge::BadgeListRole).value<BadgeList>(); };
        // With the newest first, row 3 is the visit of the first day, with status 0. It and the
        // visit with status 10 in row 2 carry the waiting badge; the booked one in row 1 has none.
        QCOMPARE(badges(3).size(), 1);
        QCOMPARE(badges(3).first().text(), QStringLiteral("Ootel"));
        QCOMPARE(badges(2).size(), 1);
        QVERIFY(badges(1).isEmpty());
        card.setPreferDeleted(true);
        // With deleted preferred, the visit with a delete reason shows status 6 in place of its
        // own 1. The others keep theirs.
        QCOMPARE(card.effectiveStatus(0), 6);
        QCOMPARE(card.effectiveStatus(1), 1);

        PatientAppointModel pictures(nullptr, Qt::AscendingOrder, false);
        // The last constructor argument decides about deleted visits: with false the fourth is
        // left out and three remain. This model has no patient set, so its visits have patient id
        // 0.
        QCOMPARE(pictures.rowCount(), 3);
        QCOMPARE(pictures.appoint(pictures.index(0, 0)).appPat().id(), 0u);

        // A visit filled again replaces its row.
        Data::Appoint moved = row(3, ActionsDay.addDays(5), 1);
        moved.setAppComment(QStringLiteral("tõstetud"));
        PatientAppointModel::fill({moved});
        card.select();
        QCOMPARE(card.rowCount(), 4);
        QCOMPARE(card.appoint(card.index(0, 0)).appComment(), QStringLiteral("tõstetud"));
        QCOMPARE(card.data(card.index(0, 1)).toString(), ActionsDay.addDays(5).toString(QStringLiteral("dd.MM.yyyy")));
    }

    void thePatientCardListsTheVisitsTheServerKeeps()
    {
        Desk desk;
        // The stand-in as it runs: the users' handlers installed over the visit details.
        desk.link.server->run([](DevServer &server, Store &) { installUsers(server); });
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFirstName(QStringLiteral("Liis"));
        patient.setLastName(QStringLiteral("Kask"));
        const quint32 past = desk.store(actionsVisit(5, ActionsDay.addDays(-7), QTime(10, 0), 1, 2, 2));
        const quint32 coming = desk.store(actionsVisit(5, ActionsDay.addDays(7), QTime(9, 30), 2, 5, 1));
        const quint32 waiting = desk.store(actionsVisit(5, QDate(), QTime(), 2, 0, 10));
        const quint32 otherPatients = desk.store(actionsVisit(6, ActionsDay, QTime(9, 0), 1));
        // A row of an earlier load that the server no longer keeps.
        Data::Appoint gone = actionsVisit(5, ActionsDay, QTime(8, 0), 1);
        gone.setAppId(990001);
        PatientAppointModel::fill({gone});

        {
            PatientDialog bare;
            // Without an installed provider the patient window has no group for visits at all.
            QVERIFY(!bare.findChild<QGroupBox *>(QStringLiteral("visitsGroup")));
        }
        PatientVisits::install(PatientAppointModel::patientCardVisits());
        PatientDialog card;
        auto *group = card.findChild<QGroupBox *>(QStringLiteral("visitsGroup"));
        QVERIFY(group);
        QVERIFY(group->isHidden()); // a new patient has no visits
        card.setPatient(patient, false, true);
        QVERIFY(!group->isHidden());
        auto *view = card.findChild<QTableView *>(QStringLiteral("visitsView"));
        QAbstractItemModel *model = view->model();
        // Four visits of this patient could be in the table, counting the stale one. Three means
        // that the server's answer replaced what was there.
        QVERIFY(LinkFixture::waitFor([&] { return model->rowCount() == 3; }));
        const Data::Request asked = desk.link.server->requests(Data::ClientAppointListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("id")).toUInt(), 5u);
        // Reads through the view's own model, so the tests see the rows in the order the user
        // does.
        const auto id = [model](int row) { return model->index(row, PatientAppointModel::Id).data().toUInt(); };
        QCOMPARE((QList<quint32>{id(0), id(1), id(2)}), (QList<quint32>{coming, past, waiting})); // newest first
        QVERIFY(id(0) != otherPatients);
        QCOMPARE(model->index(0, PatientAppointModel::Date).data().toString(), ActionsDay.addDays(7).toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(model->index(0, PatientAppointModel::Time).data().toString(), QStringLiteral("09:30"));
        const auto badges = [model](int row) { return model->index(row, PatientAppointModel::Date).data(Badge::BadgeListRole).value<BadgeList>(); };
        QVERIFY(badges(0).isEmpty());
        QCOMPARE(badges(2).size(), 1);
        QCOMPARE(badges(2).first().text(), QStringLiteral("Ootel"));
        QVERIFY(view->isColumnHidden(PatientAppointModel::Id));
        QVERIFY(view->isColumnHidden(PatientAppointModel::Client));
        QVERIFY(!view->isColumnHidden(PatientAppointModel::Doctor));

        card.resize(900, 760);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage shot = view->viewport()->grab().toImage();
        // The booked visit's row carries its status colour.
        const QColor booked = Calendar::appStatusColor(1);
        QVERIFY(booked.isValid());
        const QRect first = view->visualRect(model->index(0, PatientAppointModel::Time));
        // Sampled a third of the width right of the centre, so that the pixel lies beside the text
        // and shows the background.
        QCOMPARE(shot.pixelColor(first.center() + QPoint(first.width() / 3, 0)).rgb(), booked.rgb());
        // A status the table gives no colour (10 here) leaves the row light, not black.
        const QRect third = view->visualRect(model->index(2, PatientAppointModel::Time));
        QVERIFY(qGray(shot.pixel(third.center())) > 200);
        // The date stays readable beside its badge.
        QVERIFY(view->columnWidth(PatientAppointModel::Date) > view->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            card.grab().save(QStringLiteral("%1/patientcard-visits.png").arg(qEnvironmentVariable("ZUVELO_SHOTS")));
        // The provider is global and cleanup() does not reset it, so the test takes it out itself.
        PatientVisits::install({});
    }

    // ---- how it looks ----

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        Desk desk;
        desk.setValue("Modules/waitinglist", true);
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 3));
        desk.store(actionsVisit(6, ActionsDay, QTime(10, 0), 2, 5));
        // Three kinds of entry: patient 7 without doctor or date, patient 8 with a doctor, patient
        // 9 with a date.
        for (quint32 patient : {7u, 8u, 9u}) {
            Data::Appoint entry = actionsVisit(patient, patient == 9 ? ActionsDay : QDate(), QTime(), 2, patient == 8 ? 2 : 0, 10);
            entry.setAppComment(QStringLiteral("Helistada enne"));
            desk.store(entry);
        }
        desk.load(id);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        desk.calendar->setParent(&window);
        layout->addWidget(desk.calendar.get());
        // The desk owns its calendar: it leaves the window before the window goes.
        struct GiveBack
        {
            Calendar *calendar;
            // Declared after the window, so it runs before the window is destroyed. A window
            // deletes its children, and the desk would then delete the calendar a second time.
            ~GiveBack() { calendar->setParent(nullptr); }
        } giveBack{desk.calendar.get()};
        auto *panel = new WaitingListWidget(&window);
        panel->setFixedWidth(260);
        layout->addWidget(panel);
        panel->model()->setDateRange(ActionsDay, ActionsDay);
        panel->model()->setDoctors({2, 5});
        panel->model()->tryReload();
        window.resize(1100, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(LinkFixture::waitFor([&] { return panel->model()->rowCount() == 3; }));
        desk.calendar->scrollTo(desk.cell(QTime(8, 30)), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();

        std::unique_ptr<QMenu> menu(desk.calendar->contextMenuFor(desk.cell(QTime(9, 0))));
        menu->popup(window.mapToGlobal(QPoint(200, 200)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        const QImage menuShot = menu->grab().toImage();
        menu->hide();
        // Pictures are saved only when a folder is given. The checks on the images below run in
        // either case.
        if (!folder.isEmpty()) {
            shot.save(folder + QStringLiteral("/calendarwaitinglist.png"));
            menuShot.save(folder + QStringLiteral("/calendarvisitmenu.png"));
        }
        // The list paints its three entries as cards in the booked colour, below its header.
        const QRect list(panel->list()->viewport()->mapTo(&window, QPoint(0, 0)), panel->list()->viewport()->size());
        int cardRows = 0;
        // Goes down the middle of the list and counts the lines in the cards' colour, so text and
        // gaps take away some of them but not most.
        for (int y = list.top(); y < list.bottom(); ++y)
            cardRows += shot.pixelColor(list.center().x(), y) == QColor(QStringLiteral("#F9F9C1"));
        QVERIFY2(cardRows > 60, qPrintable(QString::number(cardRows)));
        QVERIFY(panel->list()->visualRect(panel->model()->index(2)).bottom() < list.height());
        // The menu shows the move and copy icons in its icon column.
        QSet<QRgb> colours;
        // Collects the colours in the strip at the left, from x 2 to 23. A strip without icons
        // shows few colours; more than six mean that something is drawn there.
        for (int y = 0; y < menuShot.height(); ++y)
            for (int x = 2; x < 24; ++x)
                colours.insert(menuShot.pixel(x, y));
        QVERIFY(colours.size() > 6);
    }

    // A visit moved off a doctor's time slot, by the menu's "Liiguta" or by a drag: the freed
    // cells are the slot again at once, painted in the slot's colour like its other free rows,
    // not left as the chosen (grey) cell or under the visit's span.
    void aSlotFreedByAMoveShowsAsFreeAtOnce_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("menu move") << false;
        QTest::newRow("drag and drop") << true;
    }
    void aSlotFreedByAMoveShowsAsFreeAtOnce()
    {
        QFETCH(bool, drag);
        Data::WorkScheduleTimeSlot slot;
        slot.setSlotType(Data::WorkScheduleTimeSlot::Work);
        // The slot covers the visit at 9:00, the target at 10:30 and the free row at 11:30 that is
        // used for comparison, so all of them should share one background.
        slot.setSlotStartTime(QTime(8, 0));
        slot.setSlotEndTime(QTime(12, 0));
        slot.setSlotDate(ActionsDay);
        slot.setUserId(2);
        slot.setClinicId(2);
        slot.setId(1);
        slot.setSlotRoom(QStringLiteral("101"));
        CalendarSchedules schedules;
        schedules.timeSlots = [slot](const QStringList &, const QDate &) { return Data::WorkScheduleTimeSlotList{slot}; };
        CalendarSchedules::install(schedules);
        // As the demo firm has it: blocks of work, rooms named.
        Desk desk(QStringLiteral("kati"), {{"WorkSchedule/v2enabled", true}, {"Calendar/useRooms", true}});
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 2));
        desk.load(id);
        desk.calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.calendar.get()));
        const QModelIndex source = desk.cell(QTime(9, 0));
        QCOMPARE(desk.calendar->rowSpan(source.row(), 0), 2);
        // The press on the visit (a right click for the menu, the start of a drag) chooses its cell.
        desk.calendar->setCurrentIndex(source);
        const QModelIndex target = desk.cell(QTime(10, 30));
        if (drag) {
            // A drop goes straight to the grid and no click is involved, while the menu's move
            // ends with a real mouse click. Both have to leave the old cells in the same state.
            std::unique_ptr<QMimeData> dragged(desk.grid()->mimeData({source}));
            QVERIFY(desk.grid()->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, target));
        } else {
            desk.calendar->cutApp();
            QTest::mouseClick(desk.calendar->viewport(), Qt::LeftButton, Qt::NoModifier, desk.calendar->visualRect(target).center());
        }
        QVERIFY(LinkFixture::waitFor([&] { return desk.at(QTime(10, 30)).appId() == id; }));
        QVERIFY(desk.at(QTime(9, 0)).appId() == 0);
        // The visit covered two rows. Its span must go, or the row of 9:15 would stay hidden under
        // the cell of 9:00.
        QCOMPARE(desk.calendar->rowSpan(source.row(), 0), 1);
        QVERIFY(!desk.calendar->selectionModel()->isSelected(source));
        QCoreApplication::processEvents();
        const QImage image = desk.calendar->viewport()->grab().toImage();
        // Right of any text: the freed rows and a free row of the slot that held no visit.
        const auto colourAt = [&](const QTime &time) {
            const QRect rect = desk.calendar->visualRect(desk.cell(time));
            return image.pixelColor(rect.right() - 8, rect.center().y());
        };
        const QColor free = colourAt(QTime(11, 30));
        QCOMPARE(colourAt(QTime(9, 0)), free);
        QCOMPARE(colourAt(QTime(9, 15)), free);
    }

    // ---- two workstations ----

    void twoWorkstationsSeeEachOthersChanges()
    {
        Desk desk;
        desk.setValue("Modules/waitinglist", true);
        const quint32 id = desk.store(actionsVisit(5, ActionsDay, QTime(9, 0), 1));
        desk.load(id);

        FakeHost otherHost;
        otherHost.settings = desk.link.host.settings;
        otherHost.serverValues = desk.link.host.serverValues;
        Socket *mine = Socket::instance();
        auto other = std::make_unique<Socket>(&otherHost);
        Socket::makeInstance(mine);
        other->start();
        QVERIFY(LinkFixture::waitFor([&] { return other->linkState() == Socket::Connected; }));
        other->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other->isAuthorized(); }));
        // This relay hangs on the second socket and the second grid on this relay. What the grid
        // shows has therefore come through the server and not directly from the first calendar.
        AppointManager otherRelay(other.get());
        CalendarModel otherGrid(nullptr, &otherRelay);
        otherGrid.setScope(ActionsDay, false, {actionsDoctor(2, QStringLiteral("Mets")), actionsDoctor(5, QStringLiteral("Tamm"))});
        // The same reading as Desk::at(), but of the second workstation's grid.
        const auto seen = [&](const QTime &time, int column) {
            return otherGrid.appointAt(otherGrid.index(otherGrid.rowOf(time), column), false, QDate(), 0);
        };

        // Move, copy, drag, length and status in the first grid reach the second.
        desk.command(QTime(9, 0), 0, &Calendar::cutApp);
        desk.clickAt(QTime(14, 0), 0);
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(14, 0), 0).appId() == id; }));
        desk.command(QTime(14, 0), 0, &Calendar::copyApp);
        desk.clickAt(QTime(15, 0), 1);
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(15, 0), 1).appId() != 0; }));
        std::unique_ptr<QMimeData> drag(desk.grid()->mimeData({desk.cell(QTime(14, 0))}));
        QVERIFY(desk.grid()->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, desk.cell(QTime(16, 0), 1)));
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(16, 0), 1).appId() == id; }));
        desk.command(QTime(16, 0), 1, &Calendar::resizeApp);
        desk.clickAt(QTime(16, 30), 1);
        // The clicked row belongs to the visit: from 16:00 to the end of the row of 16:30 are
        // three units. The visit had one before.
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(16, 0), 1).appLength() == 3; }));
        QAction seven;
        seven.setData(7);
        desk.calendar->setContextIndex(desk.cell(QTime(16, 0), 1));
        QVERIFY(desk.calendar->statusChanged(&seven));
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(16, 0), 1).appStatusId() == 7; }));

        // A waiting entry added on the second shows in the first's list and is dragged into its grid.
        WaitingListModel list;
        list.setDateRange(ActionsDay, ActionsDay);
        list.setDoctors({2, 5});
        list.tryReload();
        // A new entry first gets its id from the server through this request, and is then written
        // with it. The relay announces such a visit at once, which it does not do for id 0.
        Data::Request reserve(Data::AppointType, QString());
        reserve.setParameter(QStringLiteral("patientId"), 7u);
        const quint32 newId = other->wait(reserve, 3000).data().toUInt();
        QVERIFY(newId != 0);
        Data::Appoint entry = actionsVisit(7, QDate(), QTime(), 2, 0, 10);
        entry.setAppId(newId);
        otherRelay.write(entry);
        QVERIFY(LinkFixture::waitFor([&] { return list.rowCount() == 1; }));
        std::unique_ptr<QMimeData> fromList(list.mimeData({list.index(0)}));
        QVERIFY(desk.grid()->dropMimeData(fromList.get(), Qt::MoveAction, -1, -1, desk.cell(QTime(17, 0), 0)));
        QVERIFY(LinkFixture::waitFor([&] { return seen(QTime(17, 0), 0).appId() == newId; }));
        // Once booked, the entry has to disappear from the waiting list as well, or it could be
        // placed a second time.
        QVERIFY(LinkFixture::waitFor([&] { return list.rowCount() == 0; }));
        other.reset();
    }
};

QTEST_MAIN(TestCalendarActions)
#include "tst_calendaractions.moc"
