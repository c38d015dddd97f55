// The work-schedule dialogs against the stand-in over TLS: profiles saved for one or several
// doctors and the doctors' new rows pushed back, refusals and time-outs that keep the input, slot
// notes saved and seen by a second workstation, and the free-period search with its reservation.

#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/kit/questions.h"
#include "client/src/schedules/schedules.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/timeslots.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "devserver/schedules.h"
#include "devserver/server.h"
#include "tests/schedules/schedulefixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_timeslotnote.h"
#include "ui_timeslotsearchdialog.h"
#include "ui_workprofile.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QSpinBox>
#include <QTimeEdit>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A workstation's application: its server settings are kept, whatever the level. Its server's
// clock stands on the morning of the Monday the periods are searched from (March 2026), before
// any of them has begun: the free-period list offers nothing that has gone.
class ScheduleHost : public FakeHost
{
public:
    ScheduleHost() { serverTime = QDateTime(QDate(2026, 3, 2), QTime(8, 0)); }
    // The level argument is dropped and the value lands in serverValues under its key, so a test
    // can read back what a dialog stored. presetsLimitsAndCancel uses this to see that a preset
    // reaches the settings on save and not on the click.
    void setValue(const QByteArray &key, int, const QVariant &value) override
    {
        QMutexLocker lock(&mutex);
        serverValues.insert(key, value);
    }
};

// One signed-in client: host, link and day grid. The members are declared in the order they depend
// on each other, so destruction runs backwards: the grid goes first, then the socket, and last the
// host the socket holds a pointer to. A test with two workstations builds the one under test
// second, because dialogs send through the link made last.
struct Workstation
{
    ScheduleHost host;
    std::unique_ptr<Socket> socket;
    // Doctor 2's day in the grid; it applies the rows the server pushes to this workstation.
    std::unique_ptr<Calendar> calendar;

    // Returns only when the link is up and the login has been accepted, so a test can use dialogs
    // at once. The user name picks the id and level; a name other than the three doctors and
    // manager listed below becomes the observer, id 9 here.
    Workstation(LinkFixture &link, const QString &user)
    {
        host.settings = link.host.settings;
        Data::Clinic clinic;
        clinic.setId(2);
        host.currentClinic = clinic;
        Data::User signedIn;
        // These ids have to agree with the ones init() registers on the server. Pushed rows, saved
        // profiles and the dialogs' own permission checks are compared with them.
        signedIn.setId(user == QLatin1String("mari")   ? 2
                       : user == QLatin1String("kati") ? 3
                       : user == QLatin1String("juhan") ? 10
                                                        : 9);
        // As the stand-in knows them: the doctors, the manager and the observer without rights.
        signedIn.setLevel(user == QLatin1String("vaatleja") ? 0 : user == QLatin1String("juhan") ? Data::User::ManagerLevel : Data::User::DoctorLevel);
        // The host is filled in completely before the socket is created and started, since the
        // socket works from this host from then on.
        host.currentUser = signedIn;
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // The grid listens to the link that was made last: this one.
        calendar = std::make_unique<Calendar>();
        // The grid shows doctor 2 whoever signs in. That lets a workstation of user 3 serve as the
        // second observer of doctor 2's rows and notes, in column 0.
        Data::User doctor;
        doctor.setId(2);
        calendar->doctorsChanged({doctor}, false, {QStringLiteral("2")});
        calendar->setDateCalendar(QDate(2026, 3, 4));
        // The login is sent only over an established link, so the connection is awaited first and
        // the authorization separately after it.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(user, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// A per-weekday profile for doctor 2 in clinic 2 covering both even and odd days. It has no id, so
// WorkProfile treats it as new: the delete button stays disabled. Tests that want a general
// schedule set the default pattern afterwards.
Data::WorkScheduleProfile newProfile(const QDate &from, const QDate &to)
{
    Data::WorkScheduleProfile profile;
    profile.setDoctor(2);
    profile.setClinic(2);
    profile.setFrom(from);
    profile.setTo(to);
    profile.setEvenDays(true);
    profile.setOddDays(true);
    profile.setDefaultPattern(false);
    return profile;
}

// Returns the weekday numbers behind the combo's entries, in shown order. 0 is the prompt entry
// and 1 to 7 are Monday to Sunday, so a period from Wednesday to Friday gives 0, 3, 4, 5.
QList<int> choicesOf(WorkProfile &dialog)
{
    QList<int> days;
    for (int i = 0; i < dialog.form()->weekdayCombo->count(); ++i)
        days << dialog.form()->weekdayCombo->itemData(i).toInt();
    return days;
}

// Fills the shown day: 08:00 to 12:00 with one block of the first slot type.
void fillDay(WorkProfile &dialog)
{
    // Four hours turn into 16 stored rows of 15 minutes each (240 / 15), which is the count the
    // tests wait for after a save. Changing these times means changing those counts too. A weekday
    // must have been chosen before, unless the profile is a general one.
    dialog.form()->dayStart->setTime(QTime(8, 0));
    dialog.form()->dayEnd->setTime(QTime(12, 0));
    dialog.form()->type1->setCurrentIndex(1);
    dialog.form()->dur1->setValue(60);
}

// Counts the rows of one doctor and day in the default database connection. The date is compared
// as ISO text. A failed query gives -1, which differs from an empty day's 0, so a broken query
// cannot pass for deleted rows.
int workRows(int user, const QString &date)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT count(*) FROM workSchedule WHERE userId=? AND workDate=?"));
    query.addBindValue(user);
    query.addBindValue(date);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// Takes the place of the reservation dialog and records what it was given. The state is static
// because the search dialog owns the instance the factory makes, and the test has to read the
// values after that instance may be gone. Static values also survive from one test to the next, so
// a test resets the counters it relies on.
class FakeReservation : public SlotReservationDialog
{
public:
    static inline int minutes = 0;
    static inline int runs = 0;
    static inline int cleanups = 0;
    static inline Data::Reserved reserved;
    static inline quint32 patient = 0;
    static inline int result = QDialog::Accepted;
    void setMinutesLeft(int m) override { minutes = m; }
    void setPatient(const Data::Patient &p) override { patient = p.id(); }
    // Returns at once with the preset result instead of opening a modal loop, so
    // on_reserveSlots_clicked() runs through without a user.
    int run() override
    {
        ++runs;
        return result;
    }
    void cleanupReserved() override { ++cleanups; }
};

// Builds one free period as the server would list it. The end travels as a text parameter and
// names the start of the last 15-minute slot, not the moment the period is over: 07:00 with an end
// of 07:30 is listed as 45 minutes, and equal start and end give 15. The doctor's name is the same
// for every id, so tests tell doctors apart by the id column.
Data::WorkScheduleItem period(const QDate &date, const QTime &start, const QTime &end, int doctor = 2)
{
    Data::WorkScheduleItem item;
    item.setClinicId(2);
    item.setUserId(quint16(doctor));
    item.setDate(date);
    item.setTime(start);
    item.setText(start.toString(QStringLiteral("hh:mm")));
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("doctorName"), QStringLiteral("Mari Maasikas"));
    parameters.insert(QStringLiteral("endTime"), end.toString(QStringLiteral("hh:mm:ss")));
    item.setParameters(parameters);
    return item;
}

// Wraps periods in a successful answer that can be handed straight to updateQuery() without a
// server. minVisitLen is in seconds, so 1800 asks for periods of at least 30 minutes and 0 lets
// every period through.
Data::Response periods(const Data::WorkScheduleItemList &items, int minVisitLen)
{
    Data::Response response(Data::WorkScheduleSlotsType, QVariant::fromValue(items));
    response.setStatus(Data::StatusSuccess);
    response.setParameter(QStringLiteral("minVisitLen"), minVisitLen);
    return response;
}

} // namespace

// Each test function, and each data row of one, gets its own database, server and message recorder
// from init(). Ids therefore start afresh, which is why tests can expect the first stored profile
// or reservation to have id 1.
class TestScheduleDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Runs before every test and data row. Server state is changed through run(), here and in the
    // tests, and the request handlers must be installed before a workstation sends anything.
    void init()
    {
        m_fixture = std::make_unique<ScheduleFixture>();
        m_link = std::make_unique<LinkFixture>();
        // Ids, names and password have to match what Workstation puts into its host and logs in
        // with. The observer's level 0 is what makes the server and the dialog refuse a profile
        // change.
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->addUser(9, QStringLiteral("vaatleja"), QStringLiteral("zuvelo"), 0);
        m_link->addUser(10, QStringLiteral("juhan"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        m_link->server->run([](DevServer &server, Store &) {
            installAppointments(server);
            installWorkSchedules(server);
        });
        // Collects the warnings the dialogs raise, so tests can count them and compare their
        // texts, and none of them waits for a click.
        m_boxes = std::make_unique<RecordingNotifier>();
        // The time-out is a static setting of WorkProfile. refusalAndTimeOutKeepTheInput shortens
        // it to 300 ms, and without this line that short limit would carry over into the tests
        // that follow.
        WorkProfile::setAnswerTimeout(30000);
        // The grids read the schedule tables as the program's do.
        installSchedules();
    }

    // Runs after a failed test too. The question and reservation hooks are static and may hold
    // lambdas that refer to a finished test's locals, so they are emptied before anything else.
    // The rest is torn down in the reverse order of init().
    void cleanup()
    {
        Questions::setAsk({});
        TimeSlotSearchDialog::setReservationFactory({});
        m_boxes.reset();
        m_link.reset();
        m_fixture.reset();
    }

    // ---- the profile dialog ----

    void weekdayChoices_data()
    {
        // The period alone decides which weekdays are offered, less the days the exclusion boxes
        // leave out. Those boxes are ticked by default, so Saturday (6) and Sunday (7) are absent
        // until they are cleared.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("saturdays");
        QTest::addColumn<QList<int>>("choices");
        QTest::newRow("Wednesday to Friday") << QDate(2026, 3, 4) << QDate(2026, 3, 6) << false << QList<int>{0, 3, 4, 5};
        QTest::newRow("a week and more") << QDate(2026, 3, 2) << QDate(2026, 3, 20) << false << QList<int>{0, 1, 2, 3, 4, 5};
        // Clearing the Saturday box adds only 6. Sunday has its own box, still ticked, so 7 stays
        // out although the period contains Sundays.
        QTest::newRow("Saturdays taken") << QDate(2026, 3, 2) << QDate(2026, 3, 20) << true << QList<int>{0, 1, 2, 3, 4, 5, 6};
        // A reversed period is handled as its first day alone: 4 March 2026 is a Wednesday, hence
        // only 3 beside the prompt.
        QTest::newRow("end before start") << QDate(2026, 3, 4) << QDate(2026, 3, 1) << false << QList<int>{0, 3};
    }

    void weekdayChoices()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, saturdays);
        QFETCH(QList<int>, choices);
        WorkProfile dialog(newProfile(from, to));
        // The box is changed after the dialog was built, so the expected list also proves that the
        // combo is rebuilt when an exclusion changes.
        if (saturdays)
            dialog.form()->exclude_sat->setChecked(false);
        QCOMPARE(choicesOf(dialog), choices);
        QCOMPARE(dialog.form()->weekdayCombo->itemText(0), QStringLiteral("<Vali nädalapäev>"));
        // With the prompt entry still selected there is no day to edit, and a profile without an
        // id has nothing to delete. Both parts of the form start disabled for that reason.
        QVERIFY(!dialog.form()->patternGroup->isEnabled());
        QVERIFY(!dialog.form()->deleteProfile->isEnabled());
        QCOMPARE(dialog.form()->endLbl->text(), QStringLiteral("Lõpp"));
    }

    void periodRulesAndTheBuiltProfile()
    {
        ScheduleHost host;
        // A server time fixed to the minute makes the creation stamp comparable exactly further
        // down; the machine's own clock plays no part in it.
        host.serverTime = QDateTime(QDate(2026, 12, 1), QTime(10, 30));
        Data::User user;
        user.setId(2);
        user.setLevel(Data::User::DoctorLevel);
        host.currentUser = user;
        Socket offline(&host);
        // An end before the start becomes the start at the next weekday change, with a word.
        WorkProfile dialog(newProfile(QDate(2026, 12, 21), QDate(2027, 1, 8)));
        dialog.form()->toDate->setDate(QDate(2026, 12, 1));
        // Exactly one warning is raised for the reversed period, and the end moves to the start,
        // 21 December, instead of staying on the typed 1 December.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(dialog.form()->toDate->date(), QDate(2026, 12, 21));
        // Past 2026 the holidays come from the calendar's rule; the stamp is the server's time.
        dialog.form()->toDate->setDate(QDate(2027, 1, 8));
        // Entries are looked up by weekday number, never by position, because the positions shift
        // with the period and the exclusions.
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        fillDay(dialog);
        dialog.form()->saveProfile->click(); // not sent: there is no link
        // The click sends nothing, yet it builds the profile, and profile() gives the result. The
        // holidays are one comma-separated text with day and month unpadded and a two-digit year.
        const QStringList holidays = dialog.profile().parameter(QStringLiteral("holidays")).split(QLatin1Char(','));
        QCOMPARE(holidays.first(), QStringLiteral("1.1.17"));
        QVERIFY(holidays.contains(QStringLiteral("26.12.26")));
        QCOMPARE(holidays.last(), QStringLiteral("1.1.27"));
        // The list joins known dates with computed ones where the period crosses the new year.
        // Each holiday must appear once, and the last one is 1 January 2027, the one that falls
        // inside a period ending on 8 January.
        QCOMPARE(holidays.count(QStringLiteral("26.12.26")), 1);
        QCOMPARE(dialog.profile().cTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
        QCOMPARE(dialog.profile().cBy(), 2u);
    }

    void generalProfileIsSavedAndItsRowsComeBack()
    {
        // The observing workstation is created first. The one under test must come second, so that
        // the dialog below sends over its link and the profile is stamped with user 2.
        Workstation other(*m_link, QStringLiteral("kati"));
        Workstation station(*m_link, QStringLiteral("mari"));
        Data::WorkScheduleProfile profile = newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8));
        profile.setDefaultPattern(true);
        WorkProfile dialog(profile);
        QSignalSpy refreshed(&dialog, &WorkProfile::refreshView);
        // A general profile applies to all weekdays, so there is no weekday to choose: only the
        // prompt entry remains, the day can be edited at once and the affected days read as a
        // star.
        QCOMPARE(choicesOf(dialog), QList<int>{0});
        QVERIFY(dialog.form()->patternGroup->isEnabled());
        QCOMPARE(dialog.form()->daysAffected->text(), QStringLiteral("*"));
        fillDay(dialog);
        dialog.form()->saveProfile->click();
        // The dialog locks itself while the answer is outstanding, so the input cannot change or
        // be saved twice. refreshView marks the successful end.
        QVERIFY(!dialog.isEnabled());
        QVERIFY(LinkFixture::waitFor([&] { return refreshed.size() == 1; }));

        const QList<Data::Request> sent = m_link->server->requests(Data::WorkScheduleProfileListType);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].action(), 8);
        const Data::WorkScheduleProfile saved = sent[0].parameter(QStringLiteral("data")).value<Data::WorkScheduleProfile>();
        // The text starts with the kind of schedule and lists the exclusions in brackets. All
        // three boxes are ticked by default, so all three short forms appear.
        QCOMPARE(saved.parameter(QStringLiteral("desc")), QStringLiteral("Üldgraafik (Va. L, P, RP)"));
        QCOMPARE(saved.parameter(QStringLiteral("exclude_sat")), QStringLiteral("1"));
        QVERIFY(saved.parameter(QStringLiteral("holidays")).startsWith(QStringLiteral("1.1.17,")));
        QCOMPARE(saved.cBy(), 2u);
        const WorkProfile::Days days = WorkProfile::readPattern(saved.pattern().toString());
        // The saved pattern has the general day under key 0 and its copies under 1 to 7. Excluded
        // weekdays keep their key but lose their lines, which the checks of 6 and 7 below show.
        QCOMPARE(days.keys(), (QList<qint16>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(days[3].dayStart, QTime(8, 0));
        QCOMPARE(days[3].day, qint16(3));
        QCOMPARE(days[3].lines.size(), 1);
        QCOMPARE(days[3].lines[0].data.toString(), QStringLiteral("2,Ravi"));
        QVERIFY(days[6].lines.isEmpty()); // copied, then the weekend blanked
        QVERIFY(days[7].lines.isEmpty());

        // The server made the doctor's week and pushed it to both workstations.
        QVERIFY(LinkFixture::waitFor([&] { return workRows(2, QStringLiteral("2026-03-04")) == 16; }));
        // Both workstations live in one process and read the same default database, so a row count
        // alone would not show that the second one was served. Its own grid model is asked for
        // that reason.
        CalendarModel *otherGrid = other.calendar->calendarModel();
        const QModelIndex eight = otherGrid->index(otherGrid->rowOf(QTime(8, 0)), 0);
        QVERIFY(LinkFixture::waitFor([&] { return otherGrid->workAt(eight).userId() == 2; }));
        // 7 March 2026 is a Saturday. The exclusion has to reach the rows the server makes, not
        // just the description text.
        QCOMPARE(workRows(2, QStringLiteral("2026-03-07")), 0);
        const Data::WorkScheduleItemList wednesday = WorkScheduleModel::itemsForDate({"2"}, QDate(2026, 3, 4));
        QCOMPARE(wednesday.size(), 16);
        QCOMPARE(wednesday.first().time(), QTime(8, 0));
    }

    void descriptions_data()
    {
        // A weekday profile names its days in square brackets, here only Wednesday; a general one
        // has no such part. With every exclusion cleared the closing bracket follows the prefix
        // directly, trailing space included.
        QTest::addColumn<bool>("general");
        QTest::addColumn<bool>("exclusions");
        QTest::addColumn<QString>("desc");
        QTest::newRow("form defaults") << false << true << "Päevapõhine [K] (Va. L, P, RP)";
        QTest::newRow("general, nothing left out") << true << false << "Üldgraafik (Va. )";
    }

    void descriptions()
    {
        QFETCH(bool, general);
        QFETCH(bool, exclusions);
        QFETCH(QString, desc);
        Workstation station(*m_link, QStringLiteral("mari"));
        Data::WorkScheduleProfile profile = newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8));
        profile.setDefaultPattern(general);
        WorkProfile dialog(profile);
        QSignalSpy refreshed(&dialog, &WorkProfile::refreshView);
        // The boxes are cleared before the day is filled in, and all three have to go: each box
        // left ticked would add its short form to the description.
        if (!exclusions) {
            dialog.form()->exclude_holidays->setChecked(false);
            dialog.form()->exclude_sat->setChecked(false);
            dialog.form()->exclude_sun->setChecked(false);
        }
        // Only a weekday profile needs a choice here. For a general profile the combo has no entry
        // with data 3, and the day is open for editing already.
        if (!general)
            dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(3));
        fillDay(dialog);
        dialog.form()->saveProfile->click();
        QVERIFY(LinkFixture::waitFor([&] { return refreshed.size() == 1; }));
        const Data::WorkScheduleProfile saved = m_link->server->requests(Data::WorkScheduleProfileListType)
                                                     .value(0).parameter(QStringLiteral("data")).value<Data::WorkScheduleProfile>();
        QCOMPARE(saved.parameter(QStringLiteral("desc")), desc);
    }

    void everyDoctorOfTheListGetsItsRequest()
    {
        // Other doctors' profiles are a manager's to write; the cache's third doctor, J. Tamm, is
        // the practice's too.
        m_link->addUser(4, QStringLiteral("jaan"), QStringLiteral("zuvelo"), 0x02);
        // A doctor may write only her own profile, so this test signs in as the manager, id 10.
        // Doctor 4 was registered on the server just before, as init() does not add that one.
        Workstation station(*m_link, QStringLiteral("juhan"));
        Data::WorkScheduleProfile profile = newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8));
        profile.setDefaultPattern(true);
        // The list takes the place of the single doctor set by newProfile(). The dialog sends one
        // request per entry in this order, and each carries the same profile with a different
        // doctor id.
        profile.setMultidoc({2, 3, 4});
        WorkProfile dialog(profile);
        QCOMPARE(dialog.form()->doctorFld->text(), QStringLiteral("M. Maasikas, K. Karu, J. Tamm"));
        QCOMPARE(dialog.form()->clinicFld->text(), QStringLiteral("Kesklinna Hambakliinik"));
        QSignalSpy refreshed(&dialog, &WorkProfile::refreshView);
        fillDay(dialog);
        dialog.form()->saveProfile->click();
        QVERIFY(LinkFixture::waitFor([&] { return refreshed.size() == 1; }));
        QList<quint32> doctors;
        for (const Data::Request &request : m_link->server->requests(Data::WorkScheduleProfileListType))
            doctors << request.parameter(QStringLiteral("data")).value<Data::WorkScheduleProfile>().doctor();
        QCOMPARE(doctors, (QList<quint32>{2, 3, 4}));
        QVERIFY(LinkFixture::waitFor([&] { return workRows(4, QStringLiteral("2026-03-05")) == 16; }));
        // Every answer is in: the last one did not refresh the view a second time.
        QVERIFY(LinkFixture::roundTrip(station.socket.get()));
        // This count means something only after the round trip above: by then the answers to the
        // earlier requests have been handled, so a second refresh would already have been
        // recorded. The whole batch gives one refresh and no warning.
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(m_boxes->boxes.isEmpty());
    }

    void refusalAndTimeOutKeepTheInput()
    {
        {
            // A user without the right is not offered the save; the same profile written by
            // hand is refused by the server with its reason, and nothing is stored.
            Workstation station(*m_link, QStringLiteral("vaatleja"));
            WorkProfile dialog(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
            // A weekday is chosen and the day is filled in completely, so a missing input cannot
            // be the reason why the save button stays disabled. What remains is the observer's
            // level.
            dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(2));
            fillDay(dialog);
            QVERIFY(!dialog.form()->saveProfile->isEnabled());
            QVERIFY(!dialog.form()->deleteProfile->isEnabled());
            // Goes past the dialog and its disabled button, straight over the current link. It
            // shows that the server checks the right itself and does not rely on the client.
            const Data::Request forged(Data::WorkScheduleProfileListType, Data::AddAction,
                                       QVariant::fromValue(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8))), QString());
            const Data::Response refused = Socket::instance()->send(forged, 5000).waitForResult(6000, Data::Response());
            QCOMPARE(refused.status(), int(Data::StatusFailed));
            QCOMPARE(refused.parameter(QStringLiteral("error")).toString(), QStringLiteral("Töögraafiku profiili muutmine pole lubatud"));
            QVERIFY(m_boxes->boxes.isEmpty());
            QCOMPARE(dialog.form()->dayStart->time(), QTime(8, 0));
        }
        // The observer's workstation has gone out of scope by now, so the doctor's link is the
        // only one left when the time-out is tried.
        m_boxes->boxes.clear();
        Workstation station(*m_link, QStringLiteral("mari"));
        // Held requests are received but get no answer. The dialog must therefore come back by its
        // own time-out, set to 300 ms before the save.
        m_link->server->run([](DevServer &server, Store &) { server.hold(Data::WorkScheduleProfileListType); });
        WorkProfile::setAnswerTimeout(300);
        WorkProfile dialog(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(2));
        fillDay(dialog);
        dialog.form()->saveProfile->click();
        QVERIFY(!dialog.isEnabled());
        QVERIFY(LinkFixture::waitFor([&] { return dialog.isEnabled(); }));
        // One warning for the time-out, and the dialog is usable again with the typed 12:00 still
        // in place, so the user can press save once more.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(dialog.form()->dayEnd->time(), QTime(12, 0));

        // Without a link nothing is sent and the user is told why.
        m_boxes->boxes.clear();
        ScheduleHost offlineHost;
        // The doctor herself, who may write her profile.
        offlineHost.currentUser.setId(2);
        // Without id and level the save button would be disabled as for the observer, the click
        // would do nothing and no message about the lost link would appear.
        offlineHost.currentUser.setLevel(Data::User::DoctorLevel);
        Socket offline(&offlineHost);
        WorkProfile unsent(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        unsent.form()->weekdayCombo->setCurrentIndex(unsent.form()->weekdayCombo->findData(2));
        fillDay(unsent);
        // The held request of the previous part is already in the server's log. Comparing with
        // this number, not with zero, shows that the offline save added none.
        const int before = m_link->server->requests(Data::WorkScheduleProfileListType).size();
        unsent.form()->saveProfile->click();
        QVERIFY(unsent.isEnabled());
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(m_link->server->requests(Data::WorkScheduleProfileListType).size(), before);
    }

    void presetsLimitsAndCancel()
    {
        Workstation station(*m_link, QStringLiteral("mari"));
        // The limit is a number of days added to the start: from 2 March with a limit of 10 the
        // latest end is 12 March. It is set before the dialog is built.
        station.host.serverValues.insert("WorkSchedule/v2DateRangeLimit", 10);
        int asked = 0;
        // Answers every question with No and counts them. No means that the changes are not to be
        // dropped, so the dialog is expected to stay open.
        Questions::setAsk([&asked](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            ++asked;
            return QMessageBox::No;
        });
        WorkProfile dialog(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        // Choosing a weekday only switches which day is shown. It must not count as a change, or
        // every visit to the dialog would end with a question.
        QVERIFY(!dialog.isChanged());
        dialog.form()->rdioMorning->click();
        QCOMPARE(dialog.form()->dayStart->time(), QTime(8, 0));
        QCOMPARE(dialog.form()->dayEnd->time(), QTime(12, 0));
        // With no stored preset the morning button falls back to 08:00 to 12:00. The click fills
        // in the fields but stores nothing; the preset is written on save.
        QVERIFY(!station.host.serverValues.contains("WorkProfile/presetStart_2"));
        dialog.form()->cancelProfile->click(); // a preset is a change: asked, and No keeps it open
        QCOMPARE(asked, 1);
        QCOMPARE(dialog.form()->cancelProfile->text(), QStringLiteral("Tühista"));

        // Rows added with "Lisa rida" are watched too.
        WorkProfile plain(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        // An added empty row is no change yet, since it holds no data. Its last spin box is then
        // set to 30, which proves that controls created later are connected to the change tracking
        // as well.
        plain.form()->addRow->click();
        QVERIFY(!plain.isChanged());
        plain.form()->widgetForRows->findChildren<QSpinBox *>().last()->setValue(30);
        QVERIFY(plain.isChanged());

        // A period longer than the limit is cut at the next weekday change, before anything is saved.
        dialog.form()->toDate->setDate(QDate(2026, 3, 31));
        // 31 March lies 29 days after the start, over the limit of 10, so there is one warning and
        // the end becomes 12 March. The dialog is the one that stayed open after the refused
        // cancel.
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Graafikut ei saa teha pikemale perioodile kui 10 päeva!"));
        QCOMPARE(dialog.form()->toDate->date(), QDate(2026, 3, 12));
        // Monday kept the preset's day; saving stores the shown day as the preset.
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        QCOMPARE(dialog.form()->dayEnd->time(), QTime(12, 0));
        dialog.form()->dayStart->setTime(QTime(7, 30));
        dialog.form()->type1->setCurrentIndex(1);
        dialog.form()->dur1->setValue(60);
        QSignalSpy refreshed(&dialog, &WorkProfile::refreshView);
        dialog.form()->saveProfile->click();
        QVERIFY(LinkFixture::waitFor([&] { return refreshed.size() == 1; }));
        // Still the one warning from the cut above: the save raised none of its own, because the
        // period already fitted.
        QCOMPARE(m_boxes->boxes.size(), 1);
        // The shown day was a morning preset with its start moved to 07:30. Saving writes the
        // fields as they stand, so the next morning preset starts at 07:30, while the untouched
        // end stays 12:00 and the break 0.
        QCOMPARE(station.host.serverValues.value("WorkProfile/presetStart_2").toString(), QStringLiteral("07:30:00"));
        QCOMPARE(station.host.serverValues.value("WorkProfile/presetEnd_2").toString(), QStringLiteral("12:00:00"));
        QCOMPARE(station.host.serverValues.value("WorkProfile/presetBreakDur_2").toInt(), 0);
        const Data::WorkScheduleProfile saved = m_link->server->requests(Data::WorkScheduleProfileListType)
                                                     .value(0).parameter(QStringLiteral("data")).value<Data::WorkScheduleProfile>();
        QCOMPARE(saved.to(), QDate(2026, 3, 12));
        QCOMPARE(WorkProfile::readPattern(saved.pattern().toString()).value(1).dayStart, QTime(7, 30));

        // Without a change the dialog closes without asking; a day that ends before it starts is mended.
        WorkProfile fresh(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        // Shown first so that the closing can be seen: a dialog that was never visible would pass
        // the last check without being closed. The question count stays 1 from the earlier cancel.
        fresh.show();
        fresh.form()->cancelProfile->click();
        QCOMPARE(asked, 1);
        QVERIFY(!fresh.isVisible());
    }

    // Esc and the title bar's close ask as the cancel button does before typed changes are lost.
    void closingAsksWhenChanged_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        // Three cases for each way of closing. Without typed input the answer is irrelevant, as no
        // question may be asked; with typed input No keeps the dialog and Yes drops the change.
        for (bool escape : {true, false}) {
            const char *way = escape ? "Esc" : "title bar";
            QTest::addRow("%s, nothing typed", way) << escape << false << int(QMessageBox::No);
            QTest::addRow("%s, typed, kept", way) << escape << true << int(QMessageBox::No);
            QTest::addRow("%s, typed, dropped", way) << escape << true << int(QMessageBox::Yes);
        }
    }

    void closingAsksWhenChanged()
    {
        QFETCH(bool, escape);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        Workstation station(*m_link, QStringLiteral("mari"));
        QStringList asked;
        // Keeps the text of each question, so the comparison further down covers both how often
        // the user was asked and the wording. The answer comes from the data row.
        Questions::setAsk([&asked, answer](QWidget *, const QString &, const QString &text,
                                           QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            asked << text;
            return QMessageBox::StandardButton(answer);
        });
        WorkProfile dialog(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        dialog.show();
        // Keyboard focus goes only to an active window. Without this wait the focus check and the
        // simulated keys would depend on how fast the window system is.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        QSpinBox *pause = dialog.form()->breakDur;
        pause->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), pause);
        if (typed) {
            // The old value is selected so that the keys replace it. Typed after the existing
            // text, 45 would join those digits and give another number.
            pause->selectAll();
            QTest::keyClicks(pause, QStringLiteral("45"));
        }
        QCOMPARE(dialog.isChanged(), typed);
        if (escape) {
            QTest::keyClick(pause, Qt::Key_Escape);
        } else {
            // The close event goes to the native window object, the way the window system delivers
            // a click on the title bar. Calling close() on the widget would skip that part of the
            // path.
            QCloseEvent event;
            QApplication::sendEvent(dialog.windowHandle(), &event);
        }
        // The dialog survives in one case of three: something was typed and the answer was No. The
        // typed 45 must then still be there.
        const bool kept = typed && answer == QMessageBox::No;
        QCOMPARE(asked, typed ? QStringList{QStringLiteral("Kas oled kindel, et soovid tühistada muudatused?")} : QStringList());
        QCOMPARE(dialog.isVisible(), kept);
        if (kept)
            QCOMPARE(pause->value(), 45);
        // However the dialog was closed, leaving it must not save anything.
        QVERIFY(m_link->server->requests(Data::WorkScheduleProfileListType).isEmpty());
    }

    // Return confirms what was typed into a field of the day; it presses none of the dialog's
    // buttons (the first of them is the whole-day preset, which would replace the typed times).
    void returnInAFieldKeepsWhatWasTyped()
    {
        Workstation station(*m_link, QStringLiteral("mari"));
        WorkProfile dialog(newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8)));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        QTimeEdit *start = dialog.form()->dayStart;
        start->setFocus();
        QVERIFY(start->hasFocus());
        // The start is moved off its initial value, so a preset triggered by Return would show as
        // an overwritten time.
        start->setTime(QTime(9, 30));
        QTest::keyClick(start, Qt::Key_Return);
        QSpinBox *pause = dialog.form()->breakDur;
        pause->setFocus();
        pause->setValue(45);
        QTest::keyClick(pause, Qt::Key_Return);
        QCOMPARE(start->time(), QTime(9, 30));
        // The end was never touched and is still 00:00. A preset set off by Return would have
        // filled it in, so this checks the field the test did not type into.
        QCOMPARE(dialog.form()->dayEnd->time(), QTime(0, 0));
        QCOMPARE(pause->value(), 45);
        QVERIFY(dialog.isVisible());
        QVERIFY(m_link->server->requests(Data::WorkScheduleProfileListType).isEmpty());
    }

    void storedProfileIsDeleted()
    {
        Workstation station(*m_link, QStringLiteral("mari"));
        Data::WorkScheduleProfile profile = newProfile(QDate(2026, 3, 2), QDate(2026, 3, 8));
        profile.setDefaultPattern(true);
        {
            // The first dialog creates the rows that the deletion is to remove. Waiting for the 16
            // rows as well as the refresh matters: otherwise the later wait for 0 could succeed
            // before the rows had even arrived.
            WorkProfile dialog(profile);
            QSignalSpy refreshed(&dialog, &WorkProfile::refreshView);
            fillDay(dialog);
            dialog.form()->saveProfile->click();
            QVERIFY(LinkFixture::waitFor([&] { return refreshed.size() == 1 && workRows(2, "2026-03-03") == 16; }));
            // The profile built by the dialog is taken over with its pattern and parameters, which
            // the second dialog has to read back.
            profile = dialog.profile();
        }
        // The server is new for each test, so the only profile stored has id 1. With an id the
        // dialog treats the profile as a stored one.
        profile.setId(1);
        // One exclusion is turned off by hand and the other left as saved, so the two boxes show
        // that each is read from its own parameter and not from a default.
        profile.setParameter(QStringLiteral("exclude_sat"), QStringLiteral("0"));
        WorkProfile stored(profile);
        // The period and the kind of a stored profile can no longer be edited.
        QVERIFY(!stored.form()->fromDate->isEnabled());
        QVERIFY(!stored.form()->defaultPattern->isEnabled());
        QVERIFY(!stored.form()->exclude_sat->isChecked());
        QVERIFY(stored.form()->exclude_sun->isChecked());
        QCOMPARE(stored.form()->dayStart->time(), QTime(8, 0)); // the general day, from the pattern
        QSignalSpy refreshed(&stored, &WorkProfile::refreshView);
        stored.form()->deleteProfile->click();
        // The refresh has been signalled by the time the click returns. The rows vanish later,
        // once the server's push has been applied, so they are waited for separately.
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(LinkFixture::waitFor([&] { return workRows(2, "2026-03-03") == 0; }));
        QCOMPARE(m_link->server->requests(Data::WorkScheduleProfileListType).last().action(), 7);
    }

    // ---- the slot note ----

    void noteIsSavedAndReachesTheOtherWorkstation()
    {
        // Made first, as in the profile test: the note dialog must use the link of the second
        // workstation.
        Workstation other(*m_link, QStringLiteral("kati"));
        Workstation station(*m_link, QStringLiteral("mari"));
        Data::WorkScheduleTimeSlotNote note;
        note.setId(1);
        note.setUserId(2);
        note.setClinicId(2);
        note.setSlotDate(QDate(2026, 3, 4));
        note.setSlotStartTime(QTime(12, 0));
        note.setSlotEndTime(QTime(12, 30));
        note.setNote(QStringLiteral("Koosolek"));
        // The note was last changed by user 3, who is not the one signed in, so the label has to
        // look up the author's name instead of showing the current user's.
        note.setCBy(3);
        note.setCTime(QDateTime(QDate(2024, 5, 3), QTime(9, 15)));
        Data::StringMap parameters;
        // A parameter the dialog knows nothing about. It has to come back in the saved note beside
        // the parent entry that the dialog adds.
        parameters.insert(QStringLiteral("room"), QStringLiteral("K2"));
        note.setParameters(parameters);
        // The dialog deletes itself after closing, so it is created on the heap and watched
        // through a QPointer, which turns null at that moment. A plain pointer would dangle.
        QPointer<TimeSlotNote> dialog = new TimeSlotNote(note);
        dialog->show();
        QCOMPARE(dialog->form()->lastChangeInfoLbl->text(), QStringLiteral("Karu Kati  ( 03.05.2024 09:15 )"));
        QCOMPARE(dialog->form()->noteText->toPlainText(), QStringLiteral("Koosolek"));
        dialog->form()->noteText->setPlainText(QStringLiteral("Koosolek kell 12"));
        dialog->form()->saveBtn->click();
        QTRY_VERIFY(dialog.isNull()); // closed on success, and deleted
        const QList<Data::Request> sent = m_link->server->requests(Data::WorkScheduleTimeSlotsNotesListType);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].action(), 6);
        const Data::WorkScheduleTimeSlotNoteList list = sent[0].parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotNoteList>();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].note(), QStringLiteral("Koosolek kell 12"));
        // The saved note names the note it was opened from, id 1, as its parent, written as text
        // because the parameters are a map of strings.
        QCOMPARE(list[0].parameters().value(QStringLiteral("parent")), QStringLiteral("1"));
        QCOMPARE(list[0].parameters().value(QStringLiteral("room")), QStringLiteral("K2"));

        CalendarModel *otherGrid = other.calendar->calendarModel();
        // The row is found by time, not by number, since the grid decides how many rows come
        // before 12:00. Column 0 is doctor 2.
        const QModelIndex noon = otherGrid->index(otherGrid->rowOf(QTime(12, 0)), 0);
        QVERIFY(LinkFixture::waitFor([&] { return otherGrid->slotNoteAt(noon).note() == QStringLiteral("Koosolek kell 12"); }));
        const Data::WorkScheduleTimeSlotNoteList cached = TimeSlotLists::timeSlotNoteListForDate({"2"}, QDate(2026, 3, 4));
        QCOMPARE(cached.size(), 1);
        QCOMPARE(cached[0].note(), QStringLiteral("Koosolek kell 12"));
        QCOMPARE(cached[0].dBy(), quint16(2));
    }

    void failedNoteSaveWarnsAndKeepsTheText()
    {
        Workstation station(*m_link, QStringLiteral("mari"));
        // The server takes the note but never answers, so the save ends by time-out.
        m_link->server->run([](DevServer &server, Store &) { server.hold(Data::WorkScheduleTimeSlotsNotesListType); });
        Data::WorkScheduleTimeSlotNote note;
        note.setId(7);
        note.setUserId(2);
        // No user has id 99, so the label falls back to the bare number in place of a name.
        note.setCBy(99);
        note.setCTime(QDateTime(QDate(2024, 5, 3), QTime(9, 15)));
        QPointer<TimeSlotNote> dialog = new TimeSlotNote(note);
        dialog->show();
        QCOMPARE(dialog->form()->lastChangeInfoLbl->text(), QStringLiteral("99  ( 03.05.2024 09:15 )"));
        dialog->form()->noteText->setPlainText(QStringLiteral("Uus tekst"));
        // A close asked for while the save waits is not done.
        QTimer::singleShot(200, dialog.data(), [&dialog] {
            // Runs inside the event loop that the save spins while it waits. At that moment the
            // cancel button is disabled and a reject(), which is what Esc leads to, has to be
            // ignored; otherwise the dialog would delete itself in the middle of its own save.
            QVERIFY(dialog->isSaving());
            QVERIFY(!dialog->form()->cancelBtn->isEnabled());
            dialog->reject();
        });
        // The click returns only after the save has failed, so the checks below need no waiting.
        // The timer has to be armed before this line, as nothing after it runs during the save.
        dialog->form()->saveBtn->click();
        QVERIFY(!dialog.isNull());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->form()->cancelBtn->isEnabled());
        QCOMPARE(dialog->form()->noteText->toPlainText(), QStringLiteral("Uus tekst"));
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Märkuse salvestamine ebaõnnestus!"));
        // Once the save is over the dialog closes normally and deletes itself, although the text
        // was never stored.
        dialog->form()->cancelBtn->click();
        QTRY_VERIFY(dialog.isNull());

        // A note the server never stored is shown, not sent.
        Data::WorkScheduleTimeSlotNote unsaved;
        unsaved.setNote(QStringLiteral("Mustand"));
        // This note has no id, so there is nothing on the server to change. The text stays
        // readable but the field is locked and saving is off. It never closes itself here, so the
        // stack will do.
        TimeSlotNote readOnly(unsaved);
        QVERIFY(readOnly.form()->noteText->isReadOnly());
        QVERIFY(!readOnly.form()->saveBtn->isEnabled());
    }

    // ---- the free-period search ----

    void periodsAreListedLongEnoughAndInOrder()
    {
        ScheduleHost host;
        // The dialog needs a current link to exist, but the answers are handed to it directly, so
        // this socket is never started.
        Socket socket(&host);
        TimeSlotSearchDialog dialog;
        // Checks the model's signals and indexes at every change and reports a violation as a test
        // failure, which covers the inserts and the clearing done below.
        QAbstractItemModelTester tester(dialog.resultModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        dialog.updateQuery(periods({period(QDate(2026, 5, 2), QTime(10, 0), QTime(10, 30)),
                                    period(QDate(2026, 5, 1), QTime(10, 0), QTime(10, 0)),
                                    period(QDate(2026, 5, 2), QTime(8, 0), QTime(8, 15)),
                                    period(QDate(2026, 5, 1), QTime(8, 0), QTime(8, 30)),
                                    period(QDate(2026, 5, 3), QTime(7, 0), QTime(7, 30))},
                                   0));
        QStandardItemModel *model = dialog.resultModel();
        // With a minimum of 0 even the period whose start and end are equal is kept, as it still
        // lasts one slot of 15 minutes.
        QCOMPARE(model->rowCount(), 5);
        QStringList order;
        for (int row = 0; row < model->rowCount(); ++row)
            order << model->item(row, 0)->text() + QLatin1Char(' ') + model->item(row, 2)->text();
        QCOMPARE(order, (QStringList{"01.05.2026 08:00:00", "01.05.2026 10:00:00", "02.05.2026 08:00:00",
                                     "02.05.2026 10:00:00", "03.05.2026 07:00:00"}));
        // The end column holds 07:30, the start of the last slot. The length adds that slot: 30 +
        // 15 = 45 minutes. The end column is hidden for the user and the length is shown.
        QCOMPARE(model->item(4, 7)->text(), QStringLiteral("45 minutit"));
        QCOMPARE(model->item(4, 6)->text(), QStringLiteral("07:30:00"));
        QCOMPARE(model->item(4, 3)->text(), QStringLiteral("Kesklinna Hambakliinik"));
        QVERIFY(dialog.form()->tableView->isColumnHidden(6));
        QVERIFY(!dialog.form()->tableView->isColumnHidden(7));
        QVERIFY(dialog.form()->reserveSlots->isHidden());

        // A minimum of 3600 seconds is 60 minutes, and the period lasts only 45, so the answer
        // adds no row and the five earlier rows remain.
        dialog.updateQuery(periods({period(QDate(2026, 5, 3), QTime(7, 0), QTime(7, 30))}, 3600));
        QCOMPARE(model->rowCount(), 5); // the answer appends; a new search empties first
        dialog.search(Data::Request(Data::WorkScheduleSlotsType));
        dialog.updateQuery(periods({period(QDate(2026, 5, 3), QTime(7, 0), QTime(7, 30))}, 3600));
        QCOMPARE(model->rowCount(), 0);
    }

    // A new search lists the periods of one date and start in the server's order, whatever column
    // the last list was sorted by, and the table stays sorted by date.
    void periodsOfOneStartKeepTheServersOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("rows");
        // The three cases expect the same rows, each written as date, start and doctor id. Doctors
        // 2, 4, 3 at 09:00 on 1 May is the order in the answer; a leftover sort by doctor would
        // give 2, 3, 4 or 4, 3, 2.
        QTest::newRow("after a sort by date")
            << 1 << int(Qt::AscendingOrder)
            << QStringList{"01.05.2026 09:00:00 2", "01.05.2026 09:00:00 4", "01.05.2026 09:00:00 3",
                           "01.05.2026 10:00:00 3", "02.05.2026 09:00:00 3"};
        QTest::newRow("after a sort by doctor")
            << 9 << int(Qt::AscendingOrder)
            << QStringList{"01.05.2026 09:00:00 2", "01.05.2026 09:00:00 4", "01.05.2026 09:00:00 3",
                           "01.05.2026 10:00:00 3", "02.05.2026 09:00:00 3"};
        QTest::newRow("after a sort by doctor, descending")
            << 9 << int(Qt::DescendingOrder)
            << QStringList{"01.05.2026 09:00:00 2", "01.05.2026 09:00:00 4", "01.05.2026 09:00:00 3",
                           "01.05.2026 10:00:00 3", "02.05.2026 09:00:00 3"};
    }

    void periodsOfOneStartKeepTheServersOrder()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, rows);
        ScheduleHost host;
        Socket socket(&host);
        TimeSlotSearchDialog dialog;
        const Data::Response answer = periods({period(QDate(2026, 5, 2), QTime(9, 0), QTime(9, 30), 3),
                                               period(QDate(2026, 5, 1), QTime(10, 0), QTime(10, 30), 3),
                                               period(QDate(2026, 5, 1), QTime(9, 0), QTime(9, 30), 2),
                                               period(QDate(2026, 5, 1), QTime(9, 0), QTime(9, 30), 4),
                                               period(QDate(2026, 5, 1), QTime(9, 0), QTime(9, 30), 3)},
                                              0);
        // The same answer is listed twice. The first list exists only so that the user's sort has
        // something to act on, and the search in between must drop both the rows and that sort.
        dialog.updateQuery(answer);
        dialog.form()->tableView->sortByColumn(column, Qt::SortOrder(order));
        dialog.search(Data::Request(Data::WorkScheduleSlotsType));
        dialog.updateQuery(answer);
        QStandardItemModel *model = dialog.resultModel();
        QStringList listed;
        for (int row = 0; row < model->rowCount(); ++row)
            listed << QStringLiteral("%1 %2 %3").arg(model->item(row, 0)->text(), model->item(row, 2)->text(), model->item(row, 9)->text());
        QCOMPARE(listed, rows);
        const QHeaderView *header = dialog.form()->tableView->horizontalHeader();
        // Column 1 holds the date in ISO form, which sorts correctly as text; the shown form in
        // column 0 begins with the day. Sorting must be switched on again after the rows were
        // added.
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(dialog.form()->tableView->isSortingEnabled());
    }

    void selectedLengths_data()
    {
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<int>("length");
        // The length counts slots of 15 minutes. By the visit length it is 1800 s = 30 min, so 2
        // slots; by the period it is the full 45 min, so 3. The setting v2fixedSize chooses
        // between them.
        QTest::newRow("by the visit length") << false << 2;
        QTest::newRow("by the period") << true << 3;
    }

    void selectedLengths()
    {
        QFETCH(bool, fixedSize);
        QFETCH(int, length);
        ScheduleHost host;
        // Set before the dialog is built, so the value is in place whenever the dialog reads it.
        host.serverValues.insert("WorkSchedule/v2fixedSize", fixedSize);
        Socket socket(&host);
        TimeSlotSearchDialog dialog;
        Data::Request request(Data::WorkScheduleSlotsType);
        request.setParameter(QStringLiteral("minVisitLen"), 1800);
        dialog.search(request);
        // The request carries seconds, the dialog keeps minutes: 1800 / 60 = 30. This value comes
        // from search(), not from the answer.
        QCOMPARE(dialog.minLength(), 30);
        dialog.updateQuery(periods({period(QDate(2026, 5, 4), QTime(9, 0), QTime(9, 30)),
                                    period(QDate(2026, 5, 4), QTime(11, 0), QTime(11, 30), 3)},
                                   1800));
        const QVariantMap selected = dialog.selectedSlots({dialog.resultModel()->index(0, 0), dialog.resultModel()->index(1, 0)});
        // The chosen periods are keyed by their position as text, starting at 0. The period's own
        // length of 45 minutes is passed on in slotDurMin whichever way the slot count is worked
        // out.
        QCOMPARE(selected.keys(), (QStringList{"0", "1"}));
        const QVariantMap first = selected.value(QStringLiteral("0")).toMap();
        QCOMPARE(first.value(QStringLiteral("length")).toInt(), length);
        QCOMPARE(first.value(QStringLiteral("slotDurMin")).toInt(), 45);
        QCOMPARE(first.value(QStringLiteral("slotTime")).toTime(), QTime(9, 0));
        QCOMPARE(first.value(QStringLiteral("slotDate")).toDate(), QDate(2026, 5, 4));
        QCOMPARE(first.value(QStringLiteral("docProfile")).toString(), QStringLiteral("A66"));
        QCOMPARE(first.value(QStringLiteral("interval")).toInt(), 15);
        // The profile code belongs to the period's doctor: doctor 3 has another one than doctor 2
        // above, so it must be looked up for each row.
        QCOMPARE(selected.value(QStringLiteral("1")).toMap().value(QStringLiteral("docProfile")).toString(), QStringLiteral("A99"));
        QCOMPARE(selected.value(QStringLiteral("1")).toMap().value(QStringLiteral("row")).toInt(), 1);
    }

    void aClickChoosesThePeriod()
    {
        ScheduleHost host;
        Socket socket(&host);
        TimeSlotSearchDialog dialog;
        dialog.show();
        dialog.updateQuery(periods({period(QDate(2026, 5, 4), QTime(9, 0), QTime(9, 30), 4)}, 0));
        QSignalSpy chosen(&dialog, &TimeSlotSearchDialog::selected);
        dialog.slot_rowClicked(QModelIndex()); // nothing selected: nothing happens
        QCOMPARE(chosen.size(), 0);
        QVERIFY(dialog.isVisible());
        // The slot works from the table's selection, so the row is selected before the click is
        // passed on. A call without a selection, as above, must neither emit nor close.
        dialog.form()->tableView->selectRow(0);
        dialog.slot_rowClicked(dialog.resultModel()->index(0, 0));
        QCOMPARE(chosen.size(), 1);
        // The signal carries date, doctor, start, length in minutes and clinic, in that order. The
        // length is again the end minus the start plus one slot, 45.
        QCOMPARE(chosen[0][0].toDate(), QDate(2026, 5, 4));
        QCOMPARE(chosen[0][1].toInt(), 4);
        QCOMPARE(chosen[0][2].toTime(), QTime(9, 0));
        QCOMPARE(chosen[0][3].toInt(), 45);
        QCOMPARE(chosen[0][4].toInt(), 2);
        QVERIFY(!dialog.isVisible());
    }

    // A search over years lists its whole range, as far as three years from its first day.
    void longSearchesListTheirWholeRange_data()
    {
        QTest::addColumn<QDate>("till");
        QTest::addColumn<QDate>("lastListed");
        // 30 months fit within the three years, so the last day asked for is also the last one
        // listed. The second case asks for five years from 2 March 2026 and must stop at 2 March
        // 2029.
        QTest::newRow("30 months") << QDate(2028, 9, 1) << QDate(2028, 9, 1);
        QTest::newRow("five years") << QDate(2031, 3, 2) << QDate(2029, 3, 2);
    }

    void longSearchesListTheirWholeRange()
    {
        QFETCH(QDate, till);
        QFETCH(QDate, lastListed);
        Workstation station(*m_link, QStringLiteral("mari"));
        TimeSlotSearchDialog dialog;
        Data::Request request(Data::WorkScheduleSlotsType);
        request.setParameter(QStringLiteral("dateFrom"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("dateTill"), till);
        request.setParameter(QStringLiteral("clinicId"), 2);
        request.setParameter(QStringLiteral("userId"), 2);
        request.setParameter(QStringLiteral("minVisitLen"), 900);
        dialog.search(request);
        QVERIFY(LinkFixture::waitFor([&] { return dialog.resultModel()->rowCount() > 0; }));
        // Starts out invalid, and an invalid QDate compares below a valid one, so the first row
        // already replaces it. The ISO text of column 1 is read because it parses without a
        // locale.
        QDate last;
        for (int row = 0; row < dialog.resultModel()->rowCount(); ++row)
            last = qMax(last, QDate::fromString(dialog.resultModel()->item(row, 1)->text(), Qt::ISODate));
        QCOMPARE(last, lastListed);
    }

    // A search for every doctor offers none who left the practice: no booking could go to them,
    // and the calendar has no column to show such a period in.
    void searchOffersNoDoctorWhoLeft()
    {
        // The user is stored with a doctor's level and marked as deleted, so the mark is the only
        // thing that can keep this doctor out of the result.
        m_link->server->run([](DevServer &, Store &store) {
            Data::User left;
            left.setId(11);
            left.setUserName(QStringLiteral("lahkunud"));
            left.setFirstName(QStringLiteral("Lahkunud"));
            left.setLastName(QStringLiteral("Arst"));
            left.setLevel(Data::User::DoctorLevel);
            left.setParam(QStringLiteral("deleted"), 1);
            store.addUser(left, QStringLiteral("zuvelo"));
        });
        Workstation station(*m_link, QStringLiteral("mari"));
        TimeSlotSearchDialog dialog;
        Data::Request request(Data::WorkScheduleSlotsType);
        // No userId is set, which makes this a search over every doctor. One day is enough, as
        // each working doctor then gives a single period.
        request.setParameter(QStringLiteral("dateFrom"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("dateTill"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("clinicId"), 2);
        request.setParameter(QStringLiteral("minVisitLen"), 900);
        dialog.search(request);
        QVERIFY(LinkFixture::waitFor([&] { return dialog.resultModel()->rowCount() > 0; }));
        QStringList rows;
        for (int row = 0; row < dialog.resultModel()->rowCount(); ++row) {
            QStringList cells;
            // Cells without an item become empty text. The row is joined as a whole, so the name
            // would be found in whichever column it appeared.
            for (int column = 0; column < dialog.resultModel()->columnCount(); ++column)
                cells << (dialog.resultModel()->item(row, column) ? dialog.resultModel()->item(row, column)->text() : QString());
            rows << cells.join(QLatin1Char('|'));
        }
        // The day's free period of each of the two doctors still working, mari and kati.
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows.filter(QStringLiteral("Lahkunud")).isEmpty(), qPrintable(rows.join(QLatin1Char('\n'))));
    }

    void searchAndReservationAgainstTheStandIn()
    {
        Workstation station(*m_link, QStringLiteral("mari"));
        // The factory notes the reservation the server granted before it creates the dialog, and
        // with send false it creates none. cleanup() removes it again, since it is a static hook.
        TimeSlotSearchDialog::setReservationFactory([](QWidget *, const Data::Reserved &reserved, bool send) {
            FakeReservation::reserved = reserved;
            return send ? std::make_unique<FakeReservation>() : nullptr;
        });
        FakeReservation::runs = FakeReservation::cleanups = 0;
        TimeSlotSearchDialog dialog;
        Data::Request request(Data::WorkScheduleSlotsType);
        request.setParameter(QStringLiteral("dateFrom"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("dateTill"), QDate(2026, 3, 2));
        request.setParameter(QStringLiteral("clinicId"), 2);
        request.setParameter(QStringLiteral("userId"), 2);
        request.setParameter(QStringLiteral("minVisitLen"), 900);
        dialog.search(request);
        QVERIFY(LinkFixture::waitFor([&] { return dialog.resultModel()->rowCount() > 0; }));
        // The day is free from 09:00 for 480 minutes, that is eight hours, up to 17:00.
        // Reservations below take this first row.
        QCOMPARE(dialog.resultModel()->item(0, 2)->text(), QStringLiteral("09:00:00"));
        QCOMPARE(dialog.resultModel()->item(0, 7)->text(), QStringLiteral("480 minutit"));

        // Nothing selected: a warning and nothing sent.
        dialog.on_reserveSlots_clicked();
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].title, QStringLiteral("Viga"));
        QCOMPARE(m_link->server->requests(Data::ReserveType).size(), 0);

        // The server holds for 30 minutes: the reservation dialog is told so.
        m_link->server->run([](DevServer &server, Store &) {
            // The original handler is taken out and called from a new one that raises the time-out
            // to 30 minutes first. The hold is still made in the usual way; only its duration
            // differs from what the client asked for.
            const DevServer::Handler hold = server.takeOver(Data::HPTemporaryAddType);
            server.setHandler(Data::HPTemporaryAddType, [hold](ServerSession *session, const Data::Request &request) {
                Data::Request longer = request;
                longer.setParameter(QStringLiteral("timeout"), 30);
                hold(session, longer);
            });
        });
        // The same patient is stored on the server and given to the dialog, so the id 5 in the
        // request refers to someone the server knows.
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFirstName(QStringLiteral("Liis"));
        patient.setLastName(QStringLiteral("Kask"));
        m_link->server->run([&patient](DevServer &, Store &store) { storePatient(store, patient); });
        dialog.setPatient(patient);
        dialog.setCodes({{QStringLiteral("7001"), 1}});
        dialog.setServiceCost(45.5);
        // Called for its effect, not its result: it makes the dialog remember the chosen periods,
        // which the reservation then uses. Left out, the click would end in the warning seen
        // above.
        dialog.selectedSlots({dialog.resultModel()->index(0, 0)});
        dialog.on_reserveSlots_clicked();
        QCOMPARE(FakeReservation::runs, 1);
        // The client asked for 15 minutes, as the logged request below shows, and the server
        // granted 30. The reservation dialog must count down from the granted time.
        QCOMPARE(FakeReservation::minutes, 30);
        QCOMPARE(FakeReservation::patient, 5u);
        QCOMPARE(FakeReservation::reserved.id(), 1);
        QCOMPARE(FakeReservation::reserved.appList().value(QStringLiteral("0")).toMap().value(QStringLiteral("slotDoc")).toInt(), 2);
        const Data::Request held = m_link->server->requests(Data::HPTemporaryAddType).value(0);
        QCOMPARE(held.parameter(QStringLiteral("timeout")).toInt(), 15);
        QCOMPARE(held.parameter(QStringLiteral("reservedId")).toInt(), 1);
        // The amount is sent as text with two decimals, so 45.5 becomes 45.50.
        QCOMPARE(held.parameter(QStringLiteral("serviceCost")).toString(), QStringLiteral("45.50"));
        QCOMPARE(m_boxes->boxes.last().title, QStringLiteral("Edukas reserveerimine"));
        // After a successful reservation the patient is cleared, so the next one cannot go to the
        // same person by mistake. The second part therefore sets the patient again.
        QCOMPARE(dialog.patient().id(), 0u);

        // A hold the server refuses cancels the reservation it granted.
        m_link->server->run([](DevServer &server, Store &) {
            // From here on every hold is answered with a failure, while the reservation request
            // before it still succeeds. That leaves a granted reservation the client has to
            // withdraw.
            server.setHandler(Data::HPTemporaryAddType, [&server](ServerSession *session, const Data::Request &request) {
                Data::Response refused(request);
                refused.setStatus(Data::StatusFailed);
                server.answer(session, refused);
            });
        });
        dialog.setPatient(patient);
        dialog.selectedSlots({dialog.resultModel()->index(0, 0)});
        dialog.on_reserveSlots_clicked();
        // Still 1 from the first reservation: the dialog must not open when the hold was refused.
        QCOMPARE(FakeReservation::runs, 1);
        QCOMPARE(m_boxes->boxes.last().title, QStringLiteral("Katkestatud!"));
        const QList<Data::Request> reservations = m_link->server->requests(Data::ReserveType);
        // One request for the first reservation, one for the second and one that cancels the
        // second.
        QCOMPARE(reservations.size(), 3);
        QCOMPARE(reservations.last().action(), 7);
        QVERIFY(reservations.last().parameter(QStringLiteral("cancelAll")).toBool());
        int status = -1;
        // Asks the server's own store for reservation 2, the second one granted, so the
        // cancellation is proved to have been carried out and not just sent.
        m_link->server->run([&status](DevServer &, Store &store) { status = storedReservationStatus(store, 2); });
        QCOMPARE(status, int(Data::Reserved::Cancelled));
        QCOMPARE(dialog.patient().id(), 5u); // kept for another try
    }

    // Writes pictures of the three dialogs to the temporary directory for looking at. Apart from
    // the windows being shown, only one background colour is checked.
    void screenshots()
    {
        Data::WorkScheduleProfile profile = newProfile(QDate(2026, 3, 2), QDate(2026, 3, 13));
        WorkProfile dialog(profile);
        dialog.form()->weekdayCombo->setCurrentIndex(dialog.form()->weekdayCombo->findData(1));
        fillDay(dialog);
        dialog.form()->addRow->click();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage picture = dialog.grab().toImage();
        // An existing picture of the same name is overwritten. The colour is then read two pixels
        // in from the lower left corner, a spot no group box covers.
        picture.save(QDir::temp().filePath(QStringLiteral("zuvelo-workprofile.png")));
        // The dialog's own green background around its groups.
        QCOMPARE(picture.pixelColor(2, picture.height() - 2).name(), QStringLiteral("#e7efcf"));

        ScheduleHost host;
        Socket socket(&host);
        TimeSlotSearchDialog search;
        search.updateQuery(periods({period(QDate(2026, 5, 4), QTime(9, 0), QTime(9, 30)),
                                    period(QDate(2026, 5, 4), QTime(13, 0), QTime(15, 0), 3)},
                                   0));
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        search.grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-slotsearch.png")));

        Data::WorkScheduleTimeSlotNote note;
        note.setId(1);
        note.setNote(QStringLiteral("Koosolek"));
        note.setCBy(2);
        note.setCTime(QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
        // Not deleted here: the dialog removes itself after close(), as the slot note tests show.
        // An object on the stack would be destroyed twice.
        auto *noteDialog = new TimeSlotNote(note);
        noteDialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(noteDialog));
        noteDialog->grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-slotnote.png")));
        noteDialog->close();
    }

private:
    using Days = WorkProfile::Days;
    // Held by pointer so that init() can build them anew and cleanup() can drop them in a chosen
    // order for every test. Between tests all three are empty.
    std::unique_ptr<ScheduleFixture> m_fixture;
    std::unique_ptr<LinkFixture> m_link;
    std::unique_ptr<RecordingNotifier> m_boxes;
};

// Creates the application object with widget support and runs the private slots. The moc output is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestScheduleDialogs)
#include "tst_scheduledialogs.moc"
