// The visit dialog, its cancellation and the visit menu: filling, code lists, derived choices,
// the opening facts, saving, moving to another patient and deleting, first over a throw-away
// cache, then through the stand-in between two workstations.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/calendar/appointcontextmenu.h"
#include "client/src/calendar/appointdeletedialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/kit/dateeditdialog.h"
#include "client/src/kit/icoletterwidget.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/smallviews.h"
#include "client/src/messaging/reminderrules.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/searchpatientedit.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

namespace {

// Every visit built by visitOf() lies on this day, and the linked tests set both the server's
// clock and the workstations' time to 8:00 on it. Expected texts that spell out a date or an "n
// days ago" are derived from it, so moving the day means changing those strings too.
const QDate Day(2026, 3, 4);

// The profiles come as one comma-separated text, such as "A66,A67,V99", and are stored whole in
// the "profile" parameter. All users made here share one name, so a visit changed by user 3 still
// shows "Mari Maasikas" in its history.
Data::User doctor(int id, const QByteArray &profiles)
{
    Data::User user;
    user.setId(quint16(id));
    user.setFirstName(QStringLiteral("Mari"));
    user.setLastName(QStringLiteral("Maasikas"));
    user.setLevel(Data::User::DoctorLevel);
    user.setParam(QStringLiteral("profile"), QString::fromLatin1(profiles));
    return user;
}

// The birth date is counted back from the real current date, with one day more, so the birthday
// was yesterday and the patient has completed exactly that many years: 19 gives someone who turned
// 19 yesterday. A negative age leaves the birth date unset, which the tests use for a patient of
// unknown age.
Data::Patient patientAged(quint32 id, int years)
{
    Data::Patient patient;
    patient.setCommonId(id);
    patient.setFirstName(QStringLiteral("Liis"));
    patient.setLastName(QStringLiteral("Kask"));
    if (years >= 0)
        patient.setBirthDate(QDate::currentDate().addYears(-years).addDays(-1));
    patient.setFetchType(Data::Patient::FullFetch);
    // The patient's own doctor is the visits' doctor: saving leaves the card alone.
    patient.setDoctorId(2);
    return patient;
}

// The length is counted in units of the calendar interval, not in minutes: 2 units at the
// 15-minute interval of init() make a visit from 9:00 to 9:30. The defaults match the tables of
// codeTables(): reason 61, profile A66 and type 1 all exist there, so the form finds a row for
// each of them.
Data::Appoint visitOf(const Data::Patient &patient, quint32 id = 7, int status = 1)
{
    Data::Appoint appoint(id, Day, patient, 2);
    appoint.setAppStart(QTime(9, 0));
    appoint.setAppLength(2);
    appoint.setAppStatusId(quint8(status));
    appoint.setAppReasonId(61);
    appoint.setAppProfile("A66");
    appoint.setAppType(1);
    appoint.setAppClinicId(2);
    return appoint;
}

// The dialog's widgets by their object names.
struct Form
{
    // Building a Form looks up all its widgets at once, so it needs a dialog whose widgets are
    // already made. It holds plain pointers and owns nothing; the tests build a new one wherever
    // they need it instead of keeping it beyond the dialog.
    explicit Form(QWidget *dialog) : d(dialog) {}
    template <class T>
    T *get(const char *name) const
    {
        // The search is by object name and type together. A widget that was renamed or changed its
        // class ends the whole run with its name in the message, instead of a null pointer failing
        // somewhere later.
        T *widget = d->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // This has to stay declared before the widgets below. Members are initialised in the order of
    // their declaration, and each widget's initialiser calls get(), which reads this pointer.
    QWidget *d;
// The member's name is turned into the text that is searched for, so a member here must be spelled
// exactly like the object name in the dialog.
#define FORM_WIDGET(Type, name) \
    Type *name = get<Type>(#name);
    FORM_WIDGET(QListWidget, listTimes)
    FORM_WIDGET(QListWidget, inputAppStatus)
    FORM_WIDGET(QLabel, appDate)
    FORM_WIDGET(QLabel, labelChanges)
    FORM_WIDGET(QLabel, labelNotice)
    FORM_WIDGET(QLabel, labelLast)
    FORM_WIDGET(QLabel, labelInjured)
    FORM_WIDGET(QWidget, timeFrame)
    FORM_WIDGET(QWidget, infoBox)
    FORM_WIDGET(QToolButton, btnDeleteApp)
    FORM_WIDGET(QToolButton, btnChangePatient)
    FORM_WIDGET(QCheckBox, smsCheckBox)
    FORM_WIDGET(QListView, inputAppProfile)
    FORM_WIDGET(QListView, inputAppType)
    FORM_WIDGET(QListView, inputAppReason)
    FORM_WIDGET(QTimeEdit, inputAppTime)
    FORM_WIDGET(QTimeEdit, inputAppTime2)
    FORM_WIDGET(QLineEdit, inputAppDoc)
    FORM_WIDGET(QLineEdit, inputAppClient)
    FORM_WIDGET(QTextEdit, inputAppReasonText)
    FORM_WIDGET(QPushButton, buttonSave)
#undef FORM_WIDGET
};

// A text as the tabular label shows it.
QString tabular(const QString &text)
{
    // The expected text goes through the same label class as the shown one, so whatever setText()
    // does to tabs and line breaks happens on both sides of the comparison.
    TabularLabel label;
    label.setText(text);
    return label.text();
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

QStringList column(const QAbstractItemModel *model, int column = 0)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toString();
    return out;
}

// Picks the first row that carries the code, not a fixed row number, because the rows offered
// depend on the visit's status, the user's level and the waiting-list setting. QFAIL leaves this
// helper only: the calling test is marked as failed but runs on.
void chooseStatus(QWidget *dialog, int code)
{
    QListWidget *list = Form(dialog).inputAppStatus;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toInt() == code) {
            list->setCurrentRow(row);
            return;
        }
    }
    QFAIL("status not offered");
}

// The current index can lie in any column of the row, so the code is read from column 0 of the
// same row. Without a choice the result is an empty string, which matches none of the expected
// types.
QString currentType(AppointDialog &dialog)
{
    const QModelIndex current = Form(&dialog).inputAppType->currentIndex();
    return current.isValid() ? current.model()->index(current.row(), 0).data().toString() : QString();
}

// Runs `act` on the first modal widget of type W that shows up (within the time-out).
template <class W>
void whenModal(const std::function<void(W *)> &act)
{
    // This has to be called before the step that opens the window. A modal dialog blocks its
    // caller in an event loop of its own, and the timer fires inside that loop. The counter lives
    // on the heap because it has to outlast this function, which returns at once.
    auto *timer = new QTimer;
    auto *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // Only the topmost modal widget is looked at, and it must be of type W. A watcher for a
        // message box therefore keeps waiting while the visit dialog is on top and acts once the
        // box opens over it.
        if (W *widget = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // The timer is stopped before the action runs. The action may spin the event loop
            // itself, by waiting or by opening another dialog, and a running timer would then
            // start the action a second time.
            timer->stop();
            timer->deleteLater();
            delete tries;
            act(widget);
        } else if (++*tries > 2000) {
            // After about 2000 ticks of 5 ms, roughly ten seconds, the watcher gives up silently
            // and the action never runs. A test notices this only through what the action should
            // have left behind, such as a flag or a stored value.
            timer->stop();
            timer->deleteLater();
            delete tries;
        }
    });
    timer->start(5);
}

// Takes over the program's questions for as long as it lives: each is noted as "title|text" and
// answered with the current value of the answer field. The answer is read at the moment of asking,
// so a test can go from No to Yes between two saves.
struct AskLog
{
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    AskLog()
    {
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked << title + QLatin1Char('|') + text;
            return answer;
        });
    }
    // The installed function refers to this object, so it has to be taken out before the object
    // goes; a later question would otherwise write into a dead log.
    ~AskLog() { Questions::setAsk({}); }
};

void codeTables()
{
    // A row holds the code, a flag, the name, the colour and the group. Codes 3 and 11 have the
    // flag "0", and statusChoices() expects them for the administrator but not for the
    // receptionist. The group decides which other statuses can be reached from the present one.
    ModelFixture::codeTable(QStringLiteral("appStatus"), 4,
                            {{0, "1", "Ootel", "#C0C0C0", "1"},
                             {1, "1", "Broneeritud", "#F9F9C1", "1"},
                             {10, "1", "Ootenimekirjas", "#E0E0E0", "1"},
                             {2, "1", "Aktiivne", "#9FD4A3", "2"},
                             {7, "1", "Ei ilmunud", "#F4A6A6", "2"},
                             {3, "0", "Arve koostamisel", "#FFD59E", "3"},
                             {4, "1", "Arve tasutud", "#9FC5F8", "3"},
                             {11, "0", "Eelregistreeritud", "#FFFFFF", "9"}});
    // A68 is a profile that doctor 2 does not have, while V99 is in both the table and his list.
    // codeLists() expects neither of them in the dialog.
    ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                            {{"A66", "Hambaravi"}, {"A67", "Proteetika"}, {"A68", "Ortodontia"}, {"V99", "Veeb"}});
    // The codes are out of order on purpose of the check in codeLists(): sorted as numbers they
    // run 1, 2, 4, 10, 11, while sorted as text 10 and 11 would come before 2.
    ModelFixture::codeTable(QStringLiteral("appTypes"), 1,
                            {{"2", "Korduv"}, {"11", "Laps"}, {"1", "Esmane"}, {"10", "Kontroll"}, {"4", "Alaealine"},
                             {"31", "Protees"}, {"33", "Hüvitis"}, {"35", "Tasuta"}});
    ModelFixture::codeTable(QStringLiteral("appReasons"), 1, {{"2", "Kontroll"}, {"61", "Ravi"}});
    ModelFixture::codeTable(QStringLiteral("appDReasons"), 1, {{"1", "Patsient ei tulnud"}, {"2", "Patsient tühistas"}});
}

} // namespace

class TestAppointDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // QtTest calls this before each test function and again for each data row, so a setting, user
    // level or patient changed by one case does not reach the next. Doctor 2 is the visits'
    // doctor; patients 5, 6 and 8 are aged 30, 19 and unknown.
    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        codeTables();
        m_fixture->model->doctorListModel()->setUsers({doctor(2, "A66,A67,V99"), doctor(3, "A68")});
        m_fixture->host.set("Calendar/interval", 15);
        PatientListModel *patients = m_fixture->model->patientListModel();
        patients->remember(patientAged(5, 30));
        patients->remember(patientAged(6, 19));
        patients->remember(patientAged(8, -1));
    }
    // A failing check returns from the test at once, so the hooks are taken out here and not left
    // to the end of a test body. They are global to the program, and one left behind would put its
    // widgets into the dialogs of later tests.
    void cleanup()
    {
        AppointHooks::install({});
        m_fixture.reset();
    }

    // ---- filling ----

    void aVisitWithoutPatientIsNotFilled()
    {
        // A patient made by default stands for a visit without a patient. setAppoint() answers
        // false and has to stop before it writes anything, hence the empty client field and the
        // empty list of lengths.
        AppointDialog dialog;
        QVERIFY(!dialog.setAppoint(visitOf(Data::Patient()), QModelIndex()));
        QVERIFY(Form(&dialog).inputAppClient->text().isEmpty());
        QCOMPARE(Form(&dialog).listTimes->count(), 0);
    }

    void theDateLineAndTheHistory()
    {
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        appoint.setAppDate(QDate());
        appoint.setCreatedBy(0);
        // Only the number of the user is stored in the visit; the name in the history text is
        // found through the doctor list filled in init().
        appoint.setChangedBy(3);
        appoint.setChangedDate(QDateTime(Day, QTime(8, 5, 9)));
        appoint.setDeleteReasonId(2);
        appoint.setAppStart(QTime());
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        QCOMPARE(Form(&dialog).appDate->text(), QStringLiteral("Kuupäev määramata"));
        QVERIFY(Form(&dialog).timeFrame->isHidden());
        // No creator: the history starts with a line break; a reason makes it a deletion.
        QCOMPARE(Form(&dialog).labelChanges->text(), tabular(QStringLiteral("\nKustutatud:\t04.03.2026 08:05:09, Mari Maasikas")));
        QVERIFY(Form(&dialog).btnDeleteApp->isHidden());
        // The blank at the end belongs to the title: it is where the lock notice is appended, as
        // aVisitLockedByAnotherUser() shows.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Klient: Liis Kask "));
    }

    // With the benefit and fee widgets in their places, the visit's time and its statuses keep
    // their own row under the date: not squeezed over the insured-status line.
    void theTimeAndStatusesKeepTheirRow()
    {
        AppointHooks hooks;
        // The label asks for at least 30 pixels, so the layout has to make real room for it; an
        // empty widget could take no height and hide an overlap.
        hooks.benefitWidget = [](QWidget *parent) {
            auto *benefit = new QLabel(QStringLiteral("ravi: 40.00"), parent);
            benefit->setMinimumHeight(30);
            return benefit;
        };
        AppointHooks::install(hooks);
        AppointDialog dialog;
        // The hooks are taken out as soon as the dialog is built. The benefit widget is still
        // found below, so the dialog asks for it while it is being constructed and not when it is
        // filled or shown.
        AppointHooks::install({});
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        appoint.setAppStart(QTime(9, 15));
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Form form(&dialog);
        // The compared widgets may sit in different parents, where their own coordinates mean
        // nothing to each other. Both edges are therefore mapped to the dialog. This needs the
        // dialog on screen, since the layout has not given the final positions before.
        const auto top = [&dialog](const QWidget *widget) { return widget->mapTo(&dialog, QPoint(0, 0)).y(); };
        const auto bottom = [&dialog](const QWidget *widget) { return widget->mapTo(&dialog, QPoint(0, widget->height())).y(); };
        QWidget *benefit = dialog.findChild<QWidget *>(QStringLiteral("protees"));
        QVERIFY(benefit && benefit->isVisible());
        QVERIFY(top(benefit) >= bottom(form.appDate));
        QVERIFY(form.timeFrame->isVisible());
        QCOMPARE(form.inputAppTime->time(), QTime(9, 15));
        QVERIFY(top(form.timeFrame) >= bottom(benefit));
        // A height below 85 would mean that the layout had squeezed the list to fit the benefit
        // widget in, even if no edges overlapped.
        QCOMPARE(form.inputAppStatus->height(), 85);
        QVERIFY(top(form.inputAppStatus) >= bottom(benefit));
        QVERIFY(bottom(form.inputAppStatus) <= top(form.inputAppDoc));
        QVERIFY(top(form.listTimes) >= bottom(benefit));
    }

    // The date speaks the program's language (the application's default locale), not the
    // machine's: the tests run in C, where it would read "Friday, 18. December 2026".
    void theDateInTheChosenLanguage()
    {
        // A QLocale made without arguments is a copy of the present default, so this keeps the
        // value to go back to.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Estonian, QLocale::Estonia));
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        appoint.setAppDate(QDate(2026, 12, 18));
        const bool filled = dialog.setAppoint(appoint, QModelIndex());
        const QString shown = Form(&dialog).appDate->text();
        // The default is put back before the checks, with the results kept in variables. A failing
        // check leaves the function at once, and the Estonian locale would then stay set for the
        // tests that follow.
        QLocale::setDefault(before);
        QVERIFY(filled);
        QCOMPARE(shown, QStringLiteral("reede, 18. detsember 2026"));
    }

    void lengthLists_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("units");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        // Three units of 15 minutes select "45 min". Without a calendar there is no next visit to
        // stop at, so a waiting entry is offered each multiple of the interval up to two hours: 8
        // rows.
        QTest::newRow("waiting, 15") << 15 << 10 << 3 << QStringList{"15 min", "30 min", "45 min", "1h 0min", "1h 15min", "1h 30min", "1h 45min", "2h 0min"} << "45 min";
        // With a short interval the steps widen as the length grows: each 5 minutes up to 45, then
        // quarter hours up to 1h 30min, then two hours. That keeps the list at 13 rows instead of
        // the 24 that fixed steps would give.
        QTest::newRow("waiting, 5") << 5 << 10 << 1
                                    << QStringList{"5 min", "10 min", "15 min", "20 min", "25 min", "30 min", "35 min", "40 min",
                                                   "45 min", "1h 0min", "1h 15min", "1h 30min", "2h 0min"} << "5 min";
        // Twelve units of 10 minutes are 120 minutes, the last row. The texts switch to hours
        // above 45 minutes, so 50 minutes reads "0h 50min" while 40 stays "40 min".
        QTest::newRow("waiting, 10, two hours") << 10 << 10 << 12
                                                << QStringList{"10 min", "20 min", "30 min", "40 min", "0h 50min", "1h 0min", "1h 10min",
                                                               "1h 20min", "1h 30min", "2h 0min"} << "2h 0min";
        // A booked visit has a fixed place in the calendar. With no calendar to tell how much room
        // follows it, its own length, 3 times 15 minutes, is all that is offered.
        QTest::newRow("booked, no calendar") << 15 << 1 << 3 << QStringList{"45 min"} << "45 min";
    }
    void lengthLists()
    {
        QFETCH(int, interval);
        QFETCH(int, status);
        QFETCH(int, units);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        m_fixture->host.set("Calendar/interval", interval);
        m_fixture->host.set("Modules/waitinglist", true);
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30), 7, status);
        appoint.setAppLength(quint8(units));
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        QCOMPARE(texts(Form(&dialog).listTimes), items);
        QCOMPARE(Form(&dialog).listTimes->currentItem()->text(), selected);
    }

    void theCalendarWalkStopsAtTheNextVisitAndTakesTheFavouriteLength()
    {
        // The favourite length is in units as well: 3 units of 15 minutes preselect "45 min",
        // which puts the end of a visit from 9:00 at 9:45.
        m_fixture->host.set("workFav/VisitLength", 3, 2);
        Calendar calendar;
        calendar.doctorsChanged({doctor(2, "A66")}, false, {QStringLiteral("2")});
        calendar.setDateCalendar(Day);
        Data::Appoint other = visitOf(patientAged(6, 19), 9);
        other.setAppStart(QTime(10, 0));
        // The other patient's visit is handed straight to the grid as if it had been announced, so
        // the test needs no server.
        calendar.calendarModel()->appointListChanged({other});
        const QModelIndex nine = calendar.calendarModel()->index(calendar.rowOf(QTime(9, 0)), 0);
        Data::Appoint fresh = calendar.calendarModel()->appointAt(nine, true, Day, 2);
        fresh.setAppPat(patientAged(5, 30));
        // Action 2 marks a visit that is being added; the tests use 3 for one that is already
        // stored, 1 for a deletion and 6 for the move to another patient.
        fresh.setAction(2);
        {
            AppointDialog dialog(&calendar);
            QVERIFY(dialog.setAppoint(fresh, nine));
            // From 9:00 to the other visit at 10:00 there are four free rows of 15 minutes, so the
            // list ends at one hour although a free calendar would allow two.
            QCOMPARE(texts(Form(&dialog).listTimes), (QStringList{"15 min", "30 min", "45 min", "1h 0min"}));
            QCOMPARE(Form(&dialog).listTimes->currentItem()->text(), QStringLiteral("45 min"));
            QCOMPARE(Form(&dialog).inputAppTime2->time(), QTime(9, 45));
        }
        // A free afternoon offers at most two hours.
        const QModelIndex one = calendar.calendarModel()->index(calendar.rowOf(QTime(13, 0)), 0);
        AppointDialog dialog(&calendar);
        Data::Appoint afternoon = calendar.calendarModel()->appointAt(one, true, Day, 2);
        afternoon.setAppPat(patientAged(5, 30));
        QVERIFY(dialog.setAppoint(afternoon, one));
        // Two hours divided by 15 minutes make the 8 rows, however much of the afternoon is still
        // free.
        QCOMPARE(Form(&dialog).listTimes->count(), 8);
    }

    void theDeleteButtonAndTheReminderBox_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("managerMayDelete");
        QTest::addColumn<bool>("shown");
        // The level is cast because QtTest compares the type of each streamed value with that of
        // its column, which is int here; a bare enumerator would be refused when the row is built.
        QTest::newRow("booked") << 1 << 3 << qint32(Data::User::DoctorLevel) << false << true;
        QTest::newRow("waiting") << 0 << 3 << qint32(Data::User::DoctorLevel) << false << true;
        QTest::newRow("new") << 1 << 2 << qint32(Data::User::DoctorLevel) << false << false;
        // An active visit needs both conditions at once, a manager and the setting. The three rows
        // for status 2 leave out first the level and then the setting before they give both.
        QTest::newRow("active, doctor") << 2 << 3 << qint32(Data::User::DoctorLevel) << true << false;
        QTest::newRow("active, manager without the setting") << 2 << 3 << qint32(Data::User::ManagerLevel) << false << false;
        QTest::newRow("active, manager with the setting") << 2 << 3 << qint32(Data::User::ManagerLevel) << true << true;
        // A visit that is already deleted hides the button even from a manager who has the
        // setting.
        QTest::newRow("deleted") << 6 << 3 << qint32(Data::User::ManagerLevel) << true << false;
    }
    void theDeleteButtonAndTheReminderBox()
    {
        QFETCH(int, status);
        QFETCH(int, action);
        QFETCH(int, level);
        QFETCH(bool, managerMayDelete);
        QFETCH(bool, shown);
        m_fixture->host.currentUser.setLevel(level);
        m_fixture->host.set("Calendar/visitDelManager", managerMayDelete);
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30), 7, status);
        appoint.setAction(action);
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        QCOMPARE(!Form(&dialog).btnDeleteApp->isHidden(), shown);
    }

    // A waiting entry without a date offers the server's today, not the workstation's.
    void theDateOfAWaitingEntryStartsAtTheServersToday()
    {
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30), 7, 10);
        appoint.setAppDate(QDate());
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        QDate offered;
        // The picker is cancelled, so the entry must still have no date afterwards. If the picker
        // never opened, the noted date would stay invalid and the comparison with the server's
        // date would fail as well.
        whenModal<DateEditDialog>([&offered](DateEditDialog *picker) {
            offered = picker->date();
            picker->reject();
        });
        dialog.findChild<QToolButton *>(QStringLiteral("btnChangeAppDate"))->click();
        QCOMPARE(offered, m_fixture->host.serverTime.date());
        QCOMPARE(Form(&dialog).appDate->text(), QStringLiteral("Kuupäev määramata"));
    }

    // The confirmation button stays disabled and says why; a clinic of the cache has no address here.
    void theConfirmButtonSaysWhy_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QString>("tip");
        // The clinic has no address in any of the rows, so this one also shows the order of the
        // reasons: that the visit is new comes before a missing address.
        QTest::newRow("new visit") << 2 << QByteArray("liis@example.ee")
                                   << QStringLiteral("Uue visiidi korral saadetakse visiidi kinnitus pärast visiidi salvestamist.");
        // Here both addresses are missing and the patient's is named first. The clinic's turn
        // comes in the next row, where the patient has a valid one.
        QTest::newRow("no patient address") << 3 << QByteArray() << QStringLiteral("Patsiendil puudub korrektne e-maili aadress!");
        QTest::newRow("no clinic address") << 3 << QByteArray("liis@example.ee")
                                           << QStringLiteral("Kliinikul ja firmal puudub korrektne e-maili aadress.");
    }
    void theConfirmButtonSaysWhy()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, email);
        QFETCH(QString, tip);
        Data::Patient patient = patientAged(5, 30);
        patient.setEmail(email);
        // init() has stored a card with the same number but no e-mail address, so the card under
        // test is put into the cache before the dialog opens.
        m_fixture->model->patientListModel()->remember(patient);
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patient);
        appoint.setAction(action);
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        auto *button = dialog.findChild<QToolButton *>(QStringLiteral("sendConfirmEmail"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), tip);
    }

    void theReminderBoxFollowsTheMessageRules()
    {
        m_fixture->host.set("SMSSettings/autoMsg", true);
        m_fixture->host.set("SMSSettings/smsCheckBox_1_2", true);
        Data::Patient patient = patientAged(5, 30);
        patient.setCell("5123 4567");
        patient.setRemindSMS(true);
        Data::Appoint appoint = visitOf(patient, 7, 1);
        // The date is counted from the real today and not from the fixed day of the other tests,
        // so the visit stays in the future whenever the test runs.
        appoint.setAppDate(QDate::currentDate().addDays(5));
        m_fixture->model->patientListModel()->remember(patient);
        {
            AppointDialog dialog;
            Data::Appoint sent = appoint;
            // With this result on the visit, the box is visible but locked, and its text says that
            // a message was sent instead of that one will be.
            sent.setSmsResult(404);
            QVERIFY(dialog.setAppoint(sent, QModelIndex()));
            QVERIFY(!Form(&dialog).smsCheckBox->isHidden());
            QVERIFY(!Form(&dialog).smsCheckBox->isEnabled());
            QCOMPARE(Form(&dialog).smsCheckBox->text(), QStringLiteral("patsiendile saadeti teade"));
        }
        AppointDialog dialog;
        appoint.setRemind(false);
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        QVERIFY(!Form(&dialog).smsCheckBox->isHidden());
        QVERIFY(!Form(&dialog).smsCheckBox->isChecked());
        QCOMPARE(Form(&dialog).smsCheckBox->text(), QStringLiteral("patsiendile saadetakse automaatne meeldetuletus"));
        // Missed: no reminder; booked again: the rules give it back.
        Form(&dialog).smsCheckBox->setChecked(true);
        // The box was ticked by hand just before, since the visit had it off. Without that step
        // the check after the loop would pass even if choosing the missed status, code 7, did
        // nothing.
        for (int row = 0; row < Form(&dialog).inputAppStatus->count(); ++row) {
            if (Form(&dialog).inputAppStatus->item(row)->data(Qt::UserRole).toInt() == 7)
                Form(&dialog).inputAppStatus->setCurrentRow(row);
        }
        QVERIFY(!Form(&dialog).smsCheckBox->isChecked());
    }

    void isAutoMessageDueCountsTheDaysBefore()
    {
        // The spin box value is the number of days before the visit, and the visit has to be
        // further away than that. With 2 days and a today of 4 March, the 7th is 3 days off and
        // due, while the 6th is exactly 2 days off and not. Today is passed in, so the clock plays
        // no part.
        m_fixture->host.set("SMSSettings/smsCheckBox_1", true);
        m_fixture->host.set("SMSSettings/smsSpinBox_1", 2);
        Data::Appoint appoint;
        const QDate today(2026, 3, 4);
        appoint.setAppDate(today.addDays(3));
        QVERIFY(isAutoMessageDue(appoint, QStringLiteral("sms"), today));
        appoint.setAppDate(today.addDays(2));
        QVERIFY(!isAutoMessageDue(appoint, QStringLiteral("sms"), today));
        QVERIFY(!isAutoMessageDue(appoint, QStringLiteral("email"), today));
        // A valid address needs a dot in the part after the @ and may not hold a blank.
        QVERIFY(SMSWidget::isValidEmail(QStringLiteral("mari.tamm@example.ee")));
        QVERIFY(!SMSWidget::isValidEmail(QStringLiteral("mari.tamm@example")));
        QVERIFY(!SMSWidget::isValidEmail(QStringLiteral("mari tamm@example.ee")));
    }

    // ---- code lists ----

    void codeLists()
    {
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30)), QModelIndex()));
        // The list is the doctor's own profiles found in the code table, less V99. The visit
        // belongs to doctor 2, so A68 of doctor 3 is absent.
        QCOMPARE(column(Form(&dialog).inputAppProfile->model(), 0), (QStringList{"A66", "A67"}));
        // The numeric order has to hold across the step from one digit to two: 10 follows 4 here,
        // and 11 comes next.
        QCOMPARE(column(Form(&dialog).inputAppType->model(), 0).mid(0, 4), (QStringList{"1", "2", "4", "10"}));
        QCOMPARE(column(Form(&dialog).inputAppType->model(), 0).at(4), QStringLiteral("11"));
    }

    void statusChoices_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("waitingList");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("booked, reception") << 1 << qint32(Data::User::ReceptionLevel) << false << QStringList{"Ootel", "Broneeritud", "Aktiivne", "Ei ilmunud", "Ootel"};
        QTest::newRow("booked, waiting list on") << 1 << qint32(Data::User::ReceptionLevel) << true
                                                 << QStringList{"Ootel", "Broneeritud", "Ootenimekirjas", "Aktiivne", "Ei ilmunud", "Ootel"};
        // Status 2 is in group 2 together with 7. Group 1 before it gives 0 and 1, and group 3
        // after it gives 4; status 3 is in that group too but has the flag "0", so a receptionist
        // does not see it.
        QTest::newRow("active: its group and the reachable neighbours")
            << 2 << qint32(Data::User::ReceptionLevel) << false << QStringList{"Ootel", "Broneeritud", "Aktiivne", "Ei ilmunud", "Arve tasutud"};
        // Status 11 has group 9 and the flag "0". It gets the choices of group 1 and its neighbour
        // group 2, and is not itself among them.
        QTest::newRow("group 9 counts as 1") << 11 << qint32(Data::User::ReceptionLevel) << false << QStringList{"Ootel", "Broneeritud", "Aktiivne", "Ei ilmunud"};
        QTest::newRow("waiting-list entry") << 10 << qint32(Data::User::ReceptionLevel) << true << QStringList{"Ootenimekirjas"};
        QTest::newRow("waiting-list entry, module off") << 10 << qint32(Data::User::ReceptionLevel) << false << QStringList{};
        // The flag and the groups do not count at this level, but the module does: with the
        // waiting list off, status 10 is still missing.
        QTest::newRow("further rights: every status") << 3 << qint32(Data::User::AdministratorLevel) << false
                                                      << QStringList{"Ootel", "Broneeritud", "Aktiivne", "Ei ilmunud", "Arve koostamisel",
                                                                     "Arve tasutud", "Eelregistreeritud"};
    }
    void statusChoices()
    {
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(bool, waitingList);
        QFETCH(QStringList, offered);
        m_fixture->host.currentUser.setLevel(level);
        m_fixture->host.set("Modules/waitinglist", waitingList);
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30), 7, status), QModelIndex()));
        QStringList shown = texts(Form(&dialog).inputAppStatus);
        QStringList expected = offered;
        // The lists are compared without regard to order, apart from one place. For status 0 or 1
        // the dialog adds a second "Ootel" at the end, and the sort stops one short of it, so an
        // extra entry that moved to another position would still fail the test. Both lists are
        // sorted by the same rule.
        std::sort(shown.begin(), shown.end() - (shown.endsWith(QStringLiteral("Ootel")) && status <= 1 ? 1 : 0));
        std::sort(expected.begin(), expected.end() - (expected.endsWith(QStringLiteral("Ootel")) && status <= 1 ? 1 : 0));
        QCOMPARE(shown, expected);
    }

    void anUnknownWaitingStatusOffersOnlyOotel()
    {
        AppointDialog dialog;
        // The table is replaced after the dialog is built and before it is filled, so the statuses
        // have to be read while filling. Code 0 is not in the new table, yet the form must show
        // the visit's own status, and the known status 1 is not offered beside it.
        ModelFixture::codeTable(QStringLiteral("appStatus"), 4, {{1, "1", "Broneeritud", "#F9F9C1", "1"}});
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30), 7, 0), QModelIndex()));
        QCOMPARE(texts(Form(&dialog).inputAppStatus), QStringList{"Ootel"});
        QCOMPARE(Form(&dialog).inputAppStatus->currentRow(), 0);
    }

    // ---- derived choices ----

    void theTypeByBenefit_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<double>("ravi");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("forceType");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("type");
        // The kind decides here, not the amount: with a benefit of 0 the free kind still leads to
        // type 35.
        QTest::newRow("free") << 30 << 0.0 << QByteArray("TASUTA") << false << 2 << "35";
        QTest::newRow("benefit") << 30 << 100.0 << QByteArray("HYVITIS") << false << 2 << "33";
        // With the forced type switched on, the benefit no longer chooses: type 1 stands where the
        // row above gets 33.
        QTest::newRow("benefit, forced type") << 30 << 100.0 << QByteArray("HYVITIS") << true << 2 << "1";
        // Nineteen completed years still count as a minor and give type 4 in spite of the benefit;
        // the next row shows the change at 20.
        QTest::newRow("exactly 19") << 19 << 100.0 << QByteArray("HYVITIS") << false << 2 << "4";
        QTest::newRow("20") << 20 << 100.0 << QByteArray("HYVITIS") << false << 2 << "33";
        // Action 3 is a stored visit. Even the free kind must not change its type any more, or
        // merely opening an old visit would alter it.
        QTest::newRow("stored visit") << 30 << 100.0 << QByteArray("TASUTA") << false << 3 << "1";
    }
    void theTypeByBenefit()
    {
        QFETCH(int, age);
        QFETCH(double, ravi);
        QFETCH(QByteArray, kind);
        QFETCH(bool, forceType);
        QFETCH(int, action);
        QFETCH(QString, type);
        m_fixture->host.set("Bills/billForceType", forceType);
        // The number is derived from the age, for instance 50 for age 30, so these cards stay
        // clear of patients 5, 6 and 8 that init() has put into the cache.
        const Data::Patient patient = patientAged(20 + age, age);
        m_fixture->model->patientListModel()->remember(patient);
        Data::Appoint appoint = visitOf(patient);
        appoint.setAppType(0);
        appoint.setAction(action);
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        dialog.HKlimit(ravi, 0, kind);
        QCOMPARE(currentType(dialog), type);
    }

    void theTypeByProfile_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("type");
        // The prosthetics profile decides alone; the age counts for the other profiles, with the
        // same limit between 19 and 20 as for the benefit.
        QTest::newRow("prosthetics") << 40 << QByteArray("A67") << "31";
        QTest::newRow("other profile, 19") << 19 << QByteArray("A66") << "4";
        QTest::newRow("other profile, 20") << 20 << QByteArray("A66") << "1";
        // Without a birth date the patient is treated like a minor and gets type 4. The patient's
        // number becomes 100 - 1 = 99, which is still free.
        QTest::newRow("other profile, no birth date") << -1 << QByteArray("A66") << "4";
    }
    void theTypeByProfile()
    {
        QFETCH(int, age);
        QFETCH(QByteArray, profile);
        QFETCH(QString, type);
        const Data::Patient patient = patientAged(quint32(100 + age), age);
        m_fixture->model->patientListModel()->remember(patient);
        Data::Appoint appoint = visitOf(patient);
        appoint.setAppType(0);
        // The visit starts without a profile and without a type, so the type checked at the end
        // follows from the click on the profile.
        appoint.setAppProfile(QByteArray());
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        const QAbstractItemModel *profiles = Form(&dialog).inputAppProfile->model();
        // The row is found by the code in column 0, but the click is reported for column 1, as
        // when a user hits the name. The slot has to work out the code from the row.
        for (int row = 0; row < profiles->rowCount(); ++row) {
            if (profiles->index(row, 0).data().toByteArray() == profile)
                dialog.on_inputAppProfile_clicked(profiles->index(row, 1));
        }
        QCOMPARE(currentType(dialog), type);
    }

    void aNewLengthFromOutside()
    {
        m_fixture->host.set("Modules/waitinglist", true);
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30), 7, 10);
        appoint.setAppLength(1);
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        // Two units of 15 minutes are in the list already, so the existing row "30 min" is
        // selected.
        dialog.appLengthChanged(2);
        QCOMPARE(Form(&dialog).listTimes->currentItem()->text(), QStringLiteral("30 min"));
        // Nine units are 135 minutes, more than the two hours at which the list ends. The length
        // must not be cut to fit: it becomes a new last row carrying 135, and the visit keeps its
        // 9 units.
        dialog.appLengthChanged(9);
        QCOMPARE(Form(&dialog).listTimes->currentRow(), Form(&dialog).listTimes->count() - 1);
        QCOMPARE(Form(&dialog).listTimes->currentItem()->data(Qt::UserRole).toInt(), 135);
        QCOMPARE(int(dialog.m_appoint.appLength()), 9);
    }

    // ---- opening ----

    void theQuickFacts()
    {
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30)), QModelIndex()));
        Data::QuickList facts;
        // An amount of 0.004 rounds to 0.00 in the text but is not zero, and the debt lines are
        // expected all the same.
        facts.setValues({{"lastVisit", QDate(2026, 1, 20)},
                         {"debtAmount", 0.004},
                         {"debtUnpaid", 0.0},
                         {"badPay", 0},
                         {"missed", 2u},
                         {"orto", true},
                         {"firstTime", true}});
        Data::Response answer(Data::QuickListType, QVariant::fromValue(facts));
        dialog.setQuickList(answer);
        QCOMPARE(Form(&dialog).labelNotice->text(),
                 QStringLiteral("Mitteilmumisi: 2\nVõlgnevus: 0.00€\nTähtaegselt tasumata arveid: 0"));
        QVERIFY(!Form(&dialog).labelNotice->isHidden());
        QCOMPARE(Form(&dialog).labelLast->text(), tabular(QStringLiteral("Viimane visiit:\t20.01.2026\nOrto kaart:\tdigitaalne")));
        // A failed request: nothing to show but the history.
        AppointDialog empty;
        // The answer carries no list of facts at all. Both labels have to stay hidden instead of
        // showing zeros or empty captions.
        QVERIFY(empty.setAppoint(visitOf(patientAged(5, 30)), QModelIndex()));
        empty.setQuickList(Data::Response(Data::QuickListType));
        QVERIFY(Form(&empty).labelNotice->isHidden());
        QVERIFY(Form(&empty).labelLast->isHidden());
    }

    void theInsuredLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("pensioner");
        QTest::addColumn<QByteArray>("tvl");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("rate");
        QTest::newRow("valid") << "Kehtib" << QByteArray("Ei") << QByteArray("Ei") << 40 << "Kindlustatus: Kehtib" << false << false;
        // The comparison is exact: only "Kehtib" with its capital counts as insured, so the same
        // word in lower case is shown in red.
        QTest::newRow("lower case") << "kehtib" << QByteArray("Ei") << QByteArray("Ei") << 40 << "Kindlustatus: kehtib" << true << false;
        // Both pensions are set here and the line names the old-age one alone, so it takes
        // precedence. The pensioner's rate does not depend on the insurance, which is not valid in
        // this row.
        QTest::newRow("old-age pensioner")
            << "Ei kehti" << QByteArray("Jah") << QByteArray("Jah") << 70 << "Kindlustatus: Ei kehti   Vanaduspensionär: Jah" << true << true;
        QTest::newRow("incapacity pensioner")
            << "Kehtib" << QByteArray("Ei") << QByteArray("Jah") << 40 << "Kindlustatus: Kehtib   Töövõimetuspensionär: Jah" << false << true;
        // From 63 years on the pensioner's rate is passed on even though neither pension is set,
        // and the line says nothing about it. The row for 62 marks the other side of the limit.
        QTest::newRow("63") << "Kehtib" << QByteArray("Ei") << QByteArray("Ei") << 63 << "Kindlustatus: Kehtib" << false << true;
        QTest::newRow("62") << "Kehtib" << QByteArray("Ei") << QByteArray("Ei") << 62 << "Kindlustatus: Kehtib" << false << false;
    }
    void theInsuredLine()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, pensioner);
        QFETCH(QByteArray, tvl);
        QFETCH(int, age);
        QFETCH(QString, line);
        QFETCH(bool, red);
        QFETCH(bool, rate);
        // The benefit hook writes what the dialog passes to it into these two variables, so the
        // test can see the rate and the code without a real benefit widget. They start as false
        // and empty; a hook that is never called fails on the code.
        bool rateGiven = false;
        QString codeGiven;
        AppointHooks hooks;
        hooks.benefitWidget = [](QWidget *parent) { return new QWidget(parent); };
        hooks.loadBenefit = [&](QWidget *, const QString &code, bool pensionerRate, const auto &) {
            rateGiven = pensionerRate;
            codeGiven = code;
        };
        AppointHooks::install(hooks);
        Data::Patient patient = patientAged(40 + age, age);
        patient.setCountry(49);
        patient.setEst(true);
        patient.setPatientCode("48001010005");
        m_fixture->model->patientListModel()->remember(patient);
        // The log has to be in place before the insurance answer arrives, because the question
        // about the name is asked while that answer is handled. With No the patient's card keeps
        // its name.
        AskLog questions;
        questions.answer = QMessageBox::No;
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patient), QModelIndex()));
        Data::Injured injured;
        // The answer gives the names in capitals. The question must show them in ordinary
        // spelling, with a capital after the hyphen too: KASK-TAMM becomes Kask-Tamm.
        injured.setFirstName(QStringLiteral("LIIS"));
        injured.setLastName(QStringLiteral("KASK-TAMM"));
        injured.setStatus(status);
        injured.setSsid("48001010005");
        injured.setPensioner(pensioner);
        injured.setTvlPensioner(tvl);
        dialog.setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        QCOMPARE(Form(&dialog).labelInjured->text(), line);
        QCOMPARE(Form(&dialog).labelInjured->styleSheet().contains(QLatin1String("color: red")), red);
        QCOMPARE(rateGiven, rate);
        QCOMPARE(codeGiven, QStringLiteral("48001010005"));
        // The Fund knows another name: the user is offered it.
        QCOMPARE(questions.asked.size(), 1);
        QCOMPARE(questions.asked.first(),
                 QStringLiteral("Patsiendi andmed|Tervisekassa andmetel on selle patsiendi nimi: Liis Kask-Tamm.\n"
                                "Kas soovite nime uuendada Tervisekassa andmetega?"));
    }

    void aVisitLockedByAnotherUser()
    {
        AppointDialog dialog;
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        appoint.setAppDate(QDate(2026, 3, 20));
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        Data::Response locked(Data::AppointType);
        locked.setStatus(Data::StatusLocked);
        locked.setParameter(QStringLiteral("lockedBy_id"), 3);
        locked.setParameter(QStringLiteral("lockedBy_name"), QStringLiteral("Kati Kask"));
        // The lock goes by the number of the holder, here 3. The save button is both disabled and
        // hidden and the text field is locked, while the status list stays enabled.
        dialog.lockStatusChanged(locked);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Klient: Liis Kask Lukustatud Kati Kask poolt"));
        QVERIFY(!Form(&dialog).buttonSave->isEnabled());
        QVERIFY(!Form(&dialog).inputAppReasonText->isEnabled());
        QVERIFY(Form(&dialog).inputAppStatus->isEnabled());
        QVERIFY(Form(&dialog).buttonSave->isHidden());
        Data::Response free(Data::AppointType);
        free.setStatus(Data::StatusSuccess);
        free.setParameter(QStringLiteral("lockedBy_id"), 0);
        // A holder number of 0 means that nobody holds the visit. The form has to come back fully,
        // with the notice gone from the title as well.
        dialog.lockStatusChanged(free);
        QVERIFY(Form(&dialog).buttonSave->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Klient: Liis Kask "));
    }

    // ---- saving without a link ----

    void validationInOrder()
    {
        RecordingNotifier notes;
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        // Reason 99 is not in the code table, so no row of the reason list is selected, and doctor
        // 0 is nobody. With the status cleared below, the visit has three faults at once.
        appoint.setAppReasonId(99);
        appoint.setAppDoc(0);
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(appoint, QModelIndex()));
        // Each save stops at the first fault it finds. The test mends one fault between the
        // attempts, so three attempts give three boxes: status, reason, doctor. Clearing the
        // selection leaves the current row where it was, so the status check has to go by the
        // selection.
        Form(&dialog).inputAppStatus->clearSelection();
        dialog.buttons_clicked(2);
        Form(&dialog).inputAppStatus->setCurrentRow(1);
        dialog.buttons_clicked(2);
        Form(&dialog).inputAppReason->setCurrentIndex(Form(&dialog).inputAppReason->model()->index(0, 1));
        dialog.buttons_clicked(2);
        QStringList shown;
        for (const RecordingNotifier::Box &box : notes.boxes) {
            QCOMPARE(box.title, QStringLiteral("Visiidi salvestamine"));
            shown << box.text;
        }
        QCOMPARE(shown, (QStringList{"Staatus puudub", "Põhjus puudub", "Raviarst puudub"}));
        QVERIFY(!dialog.m_saved);
    }

    void anUntouchedFormWritesNothing()
    {
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30)), QModelIndex()));
        QSignalSpy updates(&dialog, &AppointDialog::updateApp);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Saving without a change closes the dialog as accepted with button 2, but nothing is
        // sent. The m_saved flag is what tells a written visit from one that was merely closed, so
        // callers must not take the accepted result as proof of a write.
        dialog.buttons_clicked(2);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.closeButton(), 2);
        QVERIFY(!dialog.m_saved);
        QCOMPARE(updates.count(), 0);
        QCOMPARE(accepted.count(), 1);
    }

    void savingOfflineKeepsTheDialogOpen()
    {
        RecordingNotifier notes;
        AppointDialog dialog;
        QVERIFY(dialog.setAppoint(visitOf(patientAged(5, 30)), QModelIndex()));
        // The new text is needed to reach the link at all, since an unchanged form closes without
        // writing. After the failure the dialog stays open with the text still in it, so the user
        // can try again.
        Form(&dialog).inputAppReasonText->setPlainText(QStringLiteral("Uus märkus"));
        dialog.show();
        dialog.buttons_clicked(2);
        QVERIFY(!dialog.m_saved);
        QVERIFY(dialog.isVisible());
        QCOMPARE(notes.boxes.size(), 1);
        QCOMPARE(notes.boxes.first().text, QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(Form(&dialog).inputAppReasonText->toPlainText(), QStringLiteral("Uus märkus"));
    }

    void theVisitMenu_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("withPatient");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("defaultId");
        // The numbers are the ids that the menu's actions carry as data, and their order is part
        // of the check. Compared with the next row, entry 4 is missing because the visit is
        // active.
        QTest::newRow("active, doctor") << 2 << qint32(Data::User::DoctorLevel) << true << QList<int>{1, 0, 2, 3, 5} << 1;
        QTest::newRow("booked, doctor") << 1 << qint32(Data::User::DoctorLevel) << true << QList<int>{1, 0, 2, 3, 4, 5} << 1;
        // A waiting entry offers a doctor the same choices as a booked visit, but the default
        // moves from entry 1 to entry 2.
        QTest::newRow("waiting entry, doctor") << 10 << qint32(Data::User::DoctorLevel) << true << QList<int>{1, 0, 2, 3, 4, 5} << 2;
        QTest::newRow("booked, reception") << 1 << qint32(Data::User::ReceptionLevel) << true << QList<int>{0, 2, 3, 4, 5} << 2;
        // With no patient, a receptionist gets an empty menu and a manager only entry 4. The -1 is
        // the test's own mark for a menu without a default action.
        QTest::newRow("no patient, reception") << 1 << qint32(Data::User::ReceptionLevel) << false << QList<int>{} << -1;
        QTest::newRow("no patient, manager") << 1 << qint32(Data::User::ManagerLevel) << false << QList<int>{4} << -1;
    }
    void theVisitMenu()
    {
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(bool, withPatient);
        QFETCH(QList<int>, ids);
        QFETCH(int, defaultId);
        m_fixture->host.currentUser.setLevel(level);
        AppointContextMenu menu(visitOf(withPatient ? patientAged(5, 30) : Data::Patient(), 7, status));
        QList<int> shown;
        for (QAction *action : menu.actions())
            shown << action->data().toInt();
        QCOMPARE(shown, ids);
        QCOMPARE(menu.defaultAction() ? menu.defaultAction()->data().toInt() : -1, defaultId);
        if (!ids.isEmpty())
            QVERIFY(menu.actions().first()->isIconVisibleInMenu());
    }

    void theRadiologyOrderWhileTheWorklistIsOffered()
    {
        // The hooks stay installed until cleanup(), which runs after this function has returned.
        // Static variables are still there at that point, which locals captured by reference would
        // not be.
        static bool offered = false;
        static QList<quint32> ordered;
        AppointHooks hooks;
        hooks.radiologyOffered = [] { return offered; };
        hooks.orderRadiology = [](QWidget *, const Data::Appoint &appoint) { ordered << appoint.appId(); };
        AppointHooks::install(hooks);
        m_fixture->host.currentUser.setLevel(Data::User::DoctorLevel);
        const Data::Appoint visit = visitOf(patientAged(5, 30), 7, 1);
        {
            // The entry is decided when the menu is built, so a menu made while the worklist is
            // off does not have it.
            AppointContextMenu menu(visit);
            QVERIFY(!menu.actionOf(AppointContextMenu::Radiology));
        }
        offered = true;
        AppointContextMenu menu(visit);
        QAction *order = menu.actionOf(AppointContextMenu::Radiology);
        QVERIFY(order);
        QCOMPARE(order->text(), QStringLiteral("Telli radioloogiline &uuring"));
        QCOMPARE(menu.actions().last(), order);
        menu.runAction(AppointContextMenu::Radiology);
        QCOMPARE(ordered, QList<quint32>{visit.appId()});
        // Switched off meanwhile: the entry does nothing.
        offered = false;
        // The offer is asked for again when the entry is run, because it can end while a menu is
        // open. The list of orders therefore stays at one.
        menu.runAction(AppointContextMenu::Radiology);
        QCOMPARE(ordered.size(), 1);
    }

    void bookingOnAPastDayAsksFirst()
    {
        AskLog questions;
        questions.answer = QMessageBox::No;
        Calendar calendar;
        calendar.doctorsChanged({doctor(2, "A66")}, false, {QStringLiteral("2")});
        calendar.setDateCalendar(Day.addDays(-2));
        // Booking mode is entered first, so that the check after the refusal shows it being left.
        // No watcher for a dialog is set up, since none may open after a No.
        calendar.startBooking(patientAged(5, 30));
        const QModelIndex cell = calendar.calendarModel()->index(calendar.rowOf(QTime(10, 0)), 0);
        // The invalid end index stands for a click on one cell instead of a drag. The day is two
        // days before the fixed day, which gives the 02.03.2026 and the "2" in the question.
        calendar.bookVisit(calendar.pendingPatient, cell, QModelIndex());
        QCOMPARE(questions.asked,
                 QStringList{"Visiidi salvestamine|Soovite lisada visiiti kuupäevale \"02.03.2026\", mis oli \"2\" päev(a) tagasi.\n"
                             "Kas olete kindel, et soovite seda teha?"});
        QVERIFY(!calendar.addVisitMode);
        QVERIFY(!calendar.runningDialog());
        QCOMPARE(calendar.calendarModel()->appointAt(cell, false, QDate(), 0).appId(), quint32(0));
    }

    void theDeletionDialog()
    {
        RecordingNotifier notes;
        Data::Appoint appoint = visitOf(patientAged(5, 30));
        // The warning about the message depends on this result alone: the same visit shows it with
        // 403 and not with 200 further down.
        appoint.setSmsResult(403);
        AppointDeleteDialog warned(appoint);
        QVERIFY(!warned.findChild<QWidget *>(QStringLiteral("smsWarning"))->isHidden());
        QCOMPARE(warned.reasons()->buttons().size(), 2);
        // No reason has been picked, so accepting must only tell the user. The dialog does not
        // close, its result is still the initial Rejected and the reason stays 0.
        warned.on_buttonBox_accepted();
        QCOMPARE(notes.boxes.size(), 1);
        QCOMPARE(notes.boxes.first().text, QStringLiteral("Visiidi tühistamise põhjus valimata."));
        QCOMPARE(warned.result(), int(QDialog::Rejected));
        QCOMPARE(int(warned.deleteReasonId()), 0);
        appoint.setSmsResult(200);
        AppointDeleteDialog plain(appoint);
        QVERIFY(plain.findChild<QWidget *>(QStringLiteral("smsWarning"))->isHidden());
    }

    // ---- through the stand-in, two workstations ----

    void bookChangeMoveAndDeleteBetweenWorkstations();
    void aDoubleClickedVisitOpensUntouched();
    void aRefusedDeletionRestoresTheVisit();
    void theOverlapQuestionAndTheWaitingStamp();
    void aVisitWithLinkedDataStays();
    void aHoldIsReleasedByItsHash();
    void aBillMovesOnlyWhileNobodyElseHoldsIt();
    void screenshots();

private:
    // Holds a value only while a test runs; a new fixture is made for each test and each data row.
    std::unique_ptr<CalendarFixture> m_fixture;
};

// ---- the linked part ----

namespace {

// One logged-in program with its own host, link, relay and grid. The order of the members matters:
// they are destroyed from the last to the first, so the grid goes before the relay it listens to,
// the relay before its socket and the socket before the host.
struct Workstation
{
    FakeHost host;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<AppointManager> relay;
    std::unique_ptr<CalendarModel> grid;

    // Returns once the station is connected, authorised and knows its user. The three waits build
    // on one another: logging in needs the link, and the user's data arrive after the
    // authorisation. A failed wait leaves just this constructor, so the test goes on with a
    // half-ready station and is reported as failed.
    Workstation(LinkFixture &link, const QString &user, const QHash<QByteArray, QVariant> &settings)
    {
        host.settings = link.host.settings;
        // The settings are copied. A change to the shared set later on reaches stations built
        // after it, not this one.
        host.serverValues = settings;
        host.serverTime = QDateTime(Day, QTime(8, 0));
        socket = std::make_unique<Socket>(&host);
        socket->start();
        relay = std::make_unique<AppointManager>(socket.get());
        grid = std::make_unique<CalendarModel>(nullptr, relay.get());
        grid->setScope(Day, false, {doctor(2, "A66")});
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(user, "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
        QVERIFY(LinkFixture::waitFor([this] { return host.user().id() != 0; }));
    }
    void load()
    {
        int announced = 0;
        // The counter is a local variable, while the relay lives on and may announce more lists.
        // When this object goes out of scope the connection ends with it, so a later announcement
        // cannot write to the dead counter. The connection is made before the request, so the
        // answer cannot be missed.
        QObject guard;
        QObject::connect(relay.get(), &AppointManager::appointListChanged, &guard, [&announced] { ++announced; });
        relay->loadAppointList({{"fromDate", Day}, {"toDate", Day}, {"doctorId", 2}, {"patientFetchType", 3}});
        QVERIFY(LinkFixture::waitFor([&] { return announced > 0; }));
    }
    // A free row gives a visit with the number 0. The tests use that to tell that a visit has not
    // arrived yet or has gone.
    Data::Appoint at(const QTime &time) const
    {
        return grid->data(grid->index(grid->rowOf(time), 0), Qt::UserRole).value<Data::Appoint>();
    }
};

// The server side shared by the stations: user 2 is the doctor mari, user 3 the receptionist kati,
// and one visit is stored. It has to outlive the stations, so the tests declare it first.
struct Linked
{
    std::unique_ptr<LinkFixture> link = std::make_unique<LinkFixture>();
    QHash<QByteArray, QVariant> settings{{"Calendar/interval", 15}, {"Calendar/visitRecordDelete", true}};

    Linked()
    {
        link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::ReceptionLevel);
        // The store is reached through run(), both here and in the tests. Filling it here, before
        // any station is made, means that each one finds the users, patients and visit in place at
        // login.
        link->server->run([](DevServer &server, Store &store) {
            // The workstations' "today" is the visits' day.
            server.setClock([] { return QDateTime(Day, QTime(8, 0)); });
            seedDemoPatients(store);
            installPatients(server);
            installAppointments(server);
            installAppointDetails(server);
            Data::Patient patient;
            patient.setCommonId(5);
            // The number 0 lets the store give out the next one. This is the first visit stored,
            // so the tests know it as number 1; it belongs to patient 5 and takes 9:00 to 9:30.
            Data::Appoint visit(0, Day, patient, 2);
            visit.setAppStart(QTime(9, 0));
            visit.setAppLength(2);
            visit.setAppStatusId(1);
            visit.setAppReasonId(61);
            visit.setAppProfile("A66");
            visit.setAppType(1);
            storeAppointment(store, visit);
        });
    }
    // Returns a copy read on the server's side, independent of what the stations show. run() has
    // finished by the time it returns, so the value is filled in.
    Data::Appoint stored(quint32 id)
    {
        Data::Appoint visit;
        link->server->run([&](DevServer &, Store &store) { visit = storedAppointment(store, id); });
        return visit;
    }
};

} // namespace

// A click opens the visit on its release: the double-click a user gives a visit sends its second
// press into the dialog just opened, where it picked whatever status lay under the pointer.
void TestAppointDialog::aDoubleClickedVisitOpensUntouched()
{
    Linked linked;
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    Calendar calendar;
    calendar.doctorsChanged({doctor(2, "A66")}, false, {QStringLiteral("2")});
    calendar.setDateCalendar(Day);
    const Data::Patient tamm = Model::instance()->patientListModel()->patient(1, 2);
    const QModelIndex ten = calendar.calendarModel()->index(calendar.rowOf(QTime(10, 0)), 0);
    // This first round only creates a visit at 10:00 to be double-clicked later. The wait below is
    // needed because the grid gets the visit with its number through the server.
    whenModal<AppointDialog>([](AppointDialog *dialog) { Form(dialog).buttonSave->click(); });
    calendar.bookVisit(tamm, ten, QModelIndex());
    QVERIFY(LinkFixture::waitFor([&] { return calendar.calendarModel()->appointAt(ten, false, QDate(), 0).appId() != 0; }));
    calendar.resize(900, 700);
    calendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&calendar));
    // The cell must be scrolled into view first; otherwise its rectangle could lie outside the
    // visible part and the presses would miss it.
    calendar.scrollTo(ten);
    const QPoint spot = calendar.visualRect(ten).center();

    const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The stamps start ten double-click intervals after the last mouse event known to the test
    // library, so the first press cannot pair up with an earlier one. With an interval of 400 ms
    // the second press, 120 ms later, falls well inside it and counts as the second half of a
    // double-click.
    const int start = int(QTest::lastMouseTimestamp) + 10 * doubleClick;
    // Through the window system's own path, which tells a double-click from its stamps.
    const auto send = [](QWidget *target, QEvent::Type type, const QPoint &at, int stamp) {
        // The buttons passed are those held after the event: the left one after a press and none
        // after a release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
        qt_handleMouseEvent(target->window()->windowHandle(), target->mapTo(target->window(), at), target->mapToGlobal(at),
                            held, Qt::LeftButton, type, Qt::NoModifier, stamp);
    };
    int before = -1;
    int after = -1;
    bool opened = false;
    whenModal<AppointDialog>([&](AppointDialog *dialog) {
        opened = true;
        QListWidget *statuses = Form(dialog).inputAppStatus;
        before = statuses->currentRow();
        // The row aimed at must differ from the current one, or a press that got through would
        // change nothing and the test would pass regardless.
        const int other = before == 1 ? 0 : 1;
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QPoint under = statuses->visualItemRect(statuses->item(other)).center();
        // The dialog opened with that status under the resting pointer.
        const QPoint pointer = calendar.viewport()->mapToGlobal(spot);
        // The pointer stays and the dialog moves: if the row's centre is at (300, 200) on the
        // screen and the pointer at (350, 260), the dialog shifts by (50, 60). The window system
        // may apply the move a little later, so the next line waits for it.
        dialog->move(dialog->pos() + pointer - statuses->viewport()->mapToGlobal(under));
        QTRY_COMPARE(statuses->viewport()->mapToGlobal(under), pointer);
        send(statuses->viewport(), QEvent::MouseButtonPress, under, start + 120);
        send(statuses->viewport(), QEvent::MouseButtonRelease, under, start + 160);
        after = statuses->currentRow();
        // The dialog has to be closed here. The release sent to the calendar below opens it and
        // does not return until it is gone.
        Form(dialog).get<QPushButton>("buttonCancel")->click();
    });
    send(calendar.viewport(), QEvent::MouseButtonPress, spot, start);
    // The visit opens on this release, so the watcher's whole action, with the second press and
    // the cancelling, runs inside this call. The press alone must not open anything.
    send(calendar.viewport(), QEvent::MouseButtonRelease, spot, start + 40);
    QVERIFY(opened);
    QVERIFY(before >= 0);
    QCOMPARE(after, before);
    // The library's stamp is moved past the ones used here by four intervals, so that clicks in
    // later tests do not pair up with these.
    QTest::lastMouseTimestamp = ulong(start + 160 + 4 * doubleClick);
}

void TestAppointDialog::bookChangeMoveAndDeleteBetweenWorkstations()
{
    Linked linked;
    Workstation doctorDesk(*linked.link, QStringLiteral("mari"), linked.settings);
    // The reception is made last: its link is the program's, which the windows use.
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    QCOMPARE(Socket::instance(), reception.socket.get());
    doctorDesk.load();

    // Booking: a drag over three free rows at 10:00 with a patient picked.
    Calendar calendar;
    calendar.doctorsChanged({doctor(2, "A66")}, false, {QStringLiteral("2")});
    calendar.setDateCalendar(Day);
    const Data::Patient tamm = Model::instance()->patientListModel()->patient(1, 2);
    QCOMPARE(tamm.lastName(), QStringLiteral("Tamm"));
    const QModelIndex ten = calendar.calendarModel()->index(calendar.rowOf(QTime(10, 0)), 0);
    // The end cell counts as part of the drag: the rows at 10:00, 10:15 and 10:30 make 3 units, so
    // the dialog proposes "45 min" and the stored length is 3.
    const QModelIndex end = calendar.calendarModel()->index(calendar.rowOf(QTime(10, 30)), 0);
    calendar.startBooking(tamm);
    QVERIFY(calendar.addVisitMode);
    whenModal<AppointDialog>([](AppointDialog *dialog) {
        QCOMPARE(Form(dialog).listTimes->currentItem()->text(), QStringLiteral("45 min"));
        Form(dialog).inputAppReasonText->setPlainText(QStringLiteral("Kontroll ja puhastus"));
        Form(dialog).buttonSave->click();
    });
    calendar.bookVisit(tamm, ten, end);
    QVERIFY(!calendar.addVisitMode);
    // The doctor's station did nothing itself, so the visit can reach its grid only by way of the
    // server. This is the proof that the booking was stored and passed on.
    QVERIFY(LinkFixture::waitFor([&] { return doctorDesk.at(QTime(10, 0)).appId() != 0; }));
    const quint32 booked = doctorDesk.at(QTime(10, 0)).appId();
    QCOMPARE(doctorDesk.at(QTime(10, 0)).appComment(), QStringLiteral("Kontroll ja puhastus"));
    QCOMPARE(int(doctorDesk.at(QTime(10, 0)).appLength()), 3);
    QCOMPARE(int(doctorDesk.at(QTime(10, 0)).createdBy()), 3);
    QCOMPARE(calendar.calendarModel()->appointAt(ten, false, QDate(), 0).appId(), booked);
    QVERIFY(LinkFixture::waitFor([&] {
        return linked.link->server->requests(Data::LogDataClientActionType).size() > 0;
    }));

    // Change: length and comment, through a click on the visit.
    whenModal<AppointDialog>([](AppointDialog *dialog) {
        // The second row is "30 min" at the 15-minute interval, so the other station must see a
        // length of 2 units.
        Form(dialog).listTimes->setCurrentRow(1);
        Form(dialog).inputAppReasonText->setPlainText(QStringLiteral("Ainult kontroll"));
        Form(dialog).buttonSave->click();
    });
    calendar.runAppointDialog(calendar.calendarModel()->appointAt(ten, false, QDate(), 0), ten);
    QVERIFY(LinkFixture::waitFor([&] { return doctorDesk.at(QTime(10, 0)).appComment() == QStringLiteral("Ainult kontroll"); }));
    QCOMPARE(int(doctorDesk.at(QTime(10, 0)).appLength()), 2);
    QCOMPARE(int(doctorDesk.at(QTime(10, 0)).changedBy()), 3);

    // Move to another patient: the dialog closes with button 2 after the action-6 write.
    int closeButton = -1;
    bool saved = true;
    whenModal<AppointDialog>([&](AppointDialog *dialog) {
        // The inner watcher is set up before the click, because the click blocks until the message
        // box is closed. When it returns the patient has been changed and the dialog has taken its
        // closing button, which is why both values are read after it.
        whenModal<QMessageBox>([](QMessageBox *box) {
            box->findChild<SearchPatientEdit *>(QStringLiteral("newPatient"))->selectPatient(8);
            box->button(QMessageBox::Ok)->click();
        });
        Form(dialog).btnChangePatient->click();
        closeButton = dialog->closeButton();
        saved = dialog->m_saved;
    });
    calendar.runAppointDialog(calendar.calendarModel()->appointAt(ten, false, QDate(), 0), ten);
    QCOMPARE(closeButton, 2);
    // The move is written on its own and not by the save of the form, so the flag stays false
    // although the server has the new patient.
    QVERIFY(!saved);
    QVERIFY(LinkFixture::waitFor([&] { return doctorDesk.at(QTime(10, 0)).patientId() == 8; }));
    QCOMPARE(linked.stored(booked).patientId(), 8);

    // Delete with a reason: both grids lose it, the treatment entry records the reason.
    AskLog questions;
    // The confirming question is answered with Yes by the log. After it the dialog with the
    // reasons opens over the visit dialog, and a watcher inside the first one picks reason 2 and
    // confirms.
    whenModal<AppointDialog>([](AppointDialog *dialog) {
        whenModal<AppointDeleteDialog>([](AppointDeleteDialog *deletion) {
            deletion->reasons()->button(2)->click();
            deletion->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        Form(dialog).btnDeleteApp->click();
    });
    calendar.runAppointDialog(calendar.calendarModel()->appointAt(ten, false, QDate(), 0), ten);
    QCOMPARE(questions.asked, QStringList{"Selle visiidi kustutamine|Kas olete kindel, et soovite kustutada seda visiiti?"});
    QVERIFY(LinkFixture::waitFor([&] { return doctorDesk.at(QTime(10, 0)).appId() == 0; }));
    QVERIFY(LinkFixture::waitFor([&] { return calendar.calendarModel()->appointAt(ten, false, QDate(), 0).appId() == 0; }));
    QCOMPARE(int(linked.stored(booked).deleteReasonId()), 2);
    // Deleting does not remove the record: the visit stays in the store with status 6 and its
    // reason, and the grids merely stop showing it.
    QCOMPARE(int(linked.stored(booked).appStatusId()), 6);
    Data::ToothVisitList entries;
    // The treatment entry is written apart from the visit, so it can arrive later than the
    // deletion; the store is read again until it is there.
    QVERIFY(LinkFixture::waitFor([&] {
        linked.link->server->run([&](DevServer &, Store &store) { entries = pushedToothVisits(store, booked); });
        return !entries.isEmpty();
    }));
    QCOMPARE(entries.first().commentC(), QStringLiteral("Visiit kustutati: Patsient tühistas"));

    // A new login sees what was stored.
    Workstation later(*linked.link, QStringLiteral("mari"), linked.settings);
    later.load();
    QCOMPARE(later.at(QTime(10, 0)).appId(), quint32(0));
    QCOMPARE(later.at(QTime(9, 0)).appId(), quint32(1));
}

void TestAppointDialog::aRefusedDeletionRestoresTheVisit()
{
    Linked linked;
    // The visit is made active before the stations log in, so that both load it in that state.
    linked.link->server->run([](DevServer &, Store &store) {
        Data::Appoint active = storedAppointment(store, 1);
        active.setAppStatusId(2);
        storeAppointment(store, active);
    });
    Workstation doctorDesk(*linked.link, QStringLiteral("mari"), linked.settings);
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    doctorDesk.load();
    reception.load();
    QCOMPARE(int(reception.at(QTime(9, 0)).appStatusId()), 2);
    // The widget would not offer it; the server refuses it all the same.
    Data::Appoint deleted = reception.at(QTime(9, 0));
    deleted.setAction(1);
    deleted.setDeleteReasonId(1);
    // The deletion goes straight to the relay, past the dialog and its hidden button, to show that
    // the server applies the rule itself.
    reception.relay->write(deleted);
    QVERIFY(LinkFixture::waitFor([&] {
        // The messages are guarded by the host's mutex, so it is held for each look at the list
        // and released again between the tries.
        QMutexLocker lock(&reception.host.mutex);
        return !reception.host.serverMessages.isEmpty();
    }));
    // The grid must be back at the stored state after the refusal: the visit is there again and
    // its reason is 0, not the 1 that was asked for.
    QCOMPARE(reception.at(QTime(9, 0)).appId(), quint32(1));
    QCOMPARE(int(reception.at(QTime(9, 0)).deleteReasonId()), 0);
    QCOMPARE(int(linked.stored(1).appStatusId()), 2);
    QCOMPARE(doctorDesk.at(QTime(9, 0)).appId(), quint32(1));
    // A status the dialog would not offer a receptionist is refused too.
    Data::Appoint billed = reception.at(QTime(9, 0));
    billed.setAppStatusId(4);
    billed.setAction(3);
    reception.relay->write(billed);
    QVERIFY(LinkFixture::waitFor([&] {
        QMutexLocker lock(&reception.host.mutex);
        // The refused deletion has left one message already, so the second refusal is recognised
        // by the count of two.
        return reception.host.serverMessages.size() == 2;
    }));
    QCOMPARE(int(linked.stored(1).appStatusId()), 2);
}

void TestAppointDialog::theOverlapQuestionAndTheWaitingStamp()
{
    Linked linked;
    // Both settings go in before the station is made, since it copies them.
    linked.settings.insert("Calendar/double", true);
    linked.settings.insert("Modules/waitinglist", true);
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    reception.load();
    // Another visit of patient 5 that the new one at 9:15 overlaps.
    AskLog questions;
    questions.answer = QMessageBox::No;
    quint32 id = 0;
    // The number is reserved on the server first, so the test can look the visit up under it after
    // saving.
    linked.link->server->run([&](DevServer &, Store &store) { id = reserveAppointmentId(store); });
    Data::Appoint fresh = visitOf(Model::instance()->patientListModel()->patient(5, 2), id, 0);
    fresh.setAppStart(QTime(9, 15));
    fresh.setAction(2);
    AppointDialog dialog;
    QVERIFY(dialog.setAppoint(fresh, QModelIndex()));
    chooseStatus(&dialog, 0);
    // The new visit runs from 9:15 to 9:45 and meets the stored one from 9:00 to 9:30. With No as
    // the answer nothing may be written and the dialog must remain usable, since the same one is
    // saved further down.
    dialog.buttons_clicked(2);
    QCOMPARE(questions.asked.size(), 1);
    QCOMPARE(questions.asked.first(),
             QStringLiteral("Visiidi salvestamine|Visiit kattub raviarsti Mari Maasikas ajaga kell 09:00 - 09:30\nKas soovite visiidi ikkagi salvestada?"));
    QVERIFY(!dialog.m_saved);
    const Data::Request asked = linked.link->server->requests(Data::QuickListType).last();
    // The range asked for ends one minute before the visit does, 9:44 for an end at 9:45, so a
    // visit that begins right at the end is not taken for an overlap.
    QCOMPARE(asked.parameter(QStringLiteral("endDate")).toDateTime(), QDateTime(Day, QTime(9, 44)));

    // Yes: saved with the waiting stamp; a second save keeps the first stamp.
    questions.answer = QMessageBox::Yes;
    dialog.buttons_clicked(2);
    QVERIFY(dialog.m_saved);
    QCOMPARE(dialog.closeButton(), 2);
    const QString stamp = dialog.m_appoint.parameter(QStringLiteral("waitingSince"));
    QCOMPARE(stamp, QDateTime(Day, QTime(8, 0)).toString(Qt::ISODate));
    QVERIFY(LinkFixture::waitFor([&] { return linked.stored(id).appId() == id; }));
    QCOMPARE(linked.stored(id).parameter(QStringLiteral("waitingSince")), stamp);
    linked.settings.remove("Calendar/double");
    // The running station has its own copy of the settings, so the overlap check is switched off
    // there as well; removing it from the shared set alone would leave the question on for this
    // station.
    reception.host.serverValues.remove("Calendar/double");
    AppointDialog again;
    QVERIFY(again.setAppoint(linked.stored(id), QModelIndex()));
    chooseStatus(&again, 0);
    // The text is changed so that the form has something to write; an untouched one would close
    // without saving.
    Form(&again).inputAppReasonText->setPlainText(QStringLiteral("Ootab"));
    again.buttons_clicked(2);
    QVERIFY(again.m_saved);
    QCOMPARE(again.m_appoint.parameter(QStringLiteral("waitingSince")), stamp);
    // Booked: the stamp goes.
    AppointDialog booked;
    QVERIFY(booked.setAppoint(again.m_appoint, QModelIndex()));
    chooseStatus(&booked, 1);
    // Button 4 saves as button 2 does, and its number is what the dialog reports as the closing
    // button.
    booked.buttons_clicked(4);
    QCOMPARE(booked.closeButton(), 4);
    QVERIFY(!booked.m_appoint.parameters().contains(QStringLiteral("waitingSince")));
    QVERIFY(LinkFixture::waitFor([&] { return linked.stored(id).appStatusId() == 1; }));
    QVERIFY(!linked.stored(id).parameters().contains(QStringLiteral("waitingSince")));
}

void TestAppointDialog::aVisitWithLinkedDataStays()
{
    Linked linked;
    linked.link->server->run([](DevServer &server, Store &) {
        // The bill comes as a number and a name joined by a bar, and only the name after the bar
        // appears in the message. The entry "other" is true as well but adds no line of its own.
        server.setCannedAnswer(Data::CheckDataType, QVariantMap{{QStringLiteral("bills"), QStringList{"5|H1-104"}},
                                                                {QStringLiteral("visits"), true},
                                                                {QStringLiteral("other"), true}});
    });
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    reception.load();
    RecordingNotifier notes;
    AppointDialog dialog;
    QVERIFY(dialog.setAppoint(reception.at(QTime(9, 0)), QModelIndex()));
    dialog.on_btnChangePatient_clicked();
    QCOMPARE(notes.boxes.size(), 1);
    QCOMPARE(notes.boxes.first().title, QStringLiteral("Kliendi muutmine"));
    QCOMPARE(notes.boxes.first().text, QStringLiteral("Selle visiidiga on juba seotud andmeid:\narved: H1-104\nravipäeviku kanded\n"));
    QCOMPARE(linked.stored(1).patientId(), 5);
    // The value 0 means that no button has closed the dialog: the refusal leaves the visit open
    // with its patient unchanged.
    QCOMPARE(dialog.closeButton(), 0);
}

void TestAppointDialog::aHoldIsReleasedByItsHash()
{
    Linked linked;
    linked.link->server->run([](DevServer &, Store &store) {
        // A hold is a visit without a patient that carries a hash. It is the second one stored,
        // after the visit of Linked, and so gets the number 2.
        Data::Appoint hold(0, Day, Data::Patient(), 2);
        hold.setAppStart(QTime(12, 0));
        hold.setAppStatusId(1);
        hold.setParameter(QStringLiteral("hash"), QStringLiteral("abc123"));
        storeAppointment(store, hold);
    });
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    reception.load();
    QCOMPARE(reception.at(QTime(12, 0)).appId(), quint32(2));
    AppointDeleteDialog dialog(reception.at(QTime(12, 0)));
    dialog.reasons()->button(1)->click();
    dialog.on_buttonBox_accepted();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Data::Request release = linked.link->server->requests(Data::HPTemporaryRemoveType).last();
    // For a hold the dialog sends a release with the hash instead of writing the visit. The server
    // then drops it from the grids and leaves it in the store with status 6.
    QCOMPARE(release.action(), 7);
    QCOMPARE(release.parameter(QStringLiteral("data")).toMap(), (QVariantMap{{QString(), QStringLiteral("abc123")}}));
    QVERIFY(LinkFixture::waitFor([&] { return reception.at(QTime(12, 0)).appId() == 0; }));
    QCOMPARE(int(linked.stored(2).appStatusId()), 6);

    // An unknown hold: the visit is saved with its reason instead.
    Data::Appoint unknown = reception.at(QTime(9, 0));
    // The stored visit 1 is dressed up as a hold: its patient is taken off and it gets a hash that
    // the server does not know. The release then finds nothing, and the reason must still reach
    // the store by the ordinary write.
    unknown.setAppPat(Data::Patient());
    unknown.setParameter(QStringLiteral("hash"), QStringLiteral("nope"));
    AppointDeleteDialog fallback(unknown);
    fallback.reasons()->button(2)->click();
    fallback.on_buttonBox_accepted();
    QVERIFY(LinkFixture::waitFor([&] { return linked.stored(1).deleteReasonId() == 2; }));
}

void TestAppointDialog::aBillMovesOnlyWhileNobodyElseHoldsIt()
{
    Linked linked;
    quint32 billId = 0;
    uint owner = 0;
    // Reads the bill's number when it is called, not when it is defined, so it can stand before
    // the block that fills the number in. It must not be called earlier.
    const auto ownerOf = [&] {
        uint id = 0;
        linked.link->server->run([&](DevServer &server, Store &) { id = BillBook::of(server)->bill(billId).patient().id(); });
        return id;
    };
    linked.link->server->run([&](DevServer &server, Store &) {
        installBills(server);
        const Data::Bill bill = BillBook::of(server)->bills().first();
        billId = bill.billId();
        owner = bill.patient().id();
        // The lock is set as if another user had the bill open. It is in force before the first
        // attempt and is taken off only after the refusal has been checked.
        server.setForeignLock(Data::BillType, billId, true);
    });
    // The bill must not belong to patient 8 already, or the move at the end would prove nothing.
    QVERIFY(owner != 0 && owner != 8);
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    QString message;
    QVERIFY(!changeBillPatient(owner, 8, int(billId), &message));
    QCOMPARE(message, QStringLiteral("Arve on avatud teise kasutaja poolt, arve patsienti ei muudetud."));
    QCOMPARE(ownerOf(), owner);
    linked.link->server->run([&](DevServer &server, Store &) { server.setForeignLock(Data::BillType, billId, false); });
    // The bill of another patient is left alone.
    QVERIFY(!changeBillPatient(owner + 1, 8, int(billId)));
    // The attempt above failed with the lock gone, so it was the wrong owner that stopped it. With
    // the right owner the same call succeeds.
    QVERIFY(changeBillPatient(owner, 8, int(billId)));
    QVERIFY(LinkFixture::waitFor([&] { return ownerOf() == 8; }));
}

void TestAppointDialog::screenshots()
{
    // Without this variable no picture is written, but the images are still taken and their pixels
    // checked.
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    Linked linked;
    Workstation reception(*linked.link, QStringLiteral("kati"), linked.settings);
    reception.load();
    Calendar calendar;
    calendar.resize(700, 500);
    calendar.doctorsChanged({doctor(2, "A66")}, false, {QStringLiteral("2")});
    calendar.setDateCalendar(Day);
    calendar.calendarModel()->appointListChanged({reception.at(QTime(9, 0))});
    calendar.show();
    const QModelIndex nine = calendar.calendarModel()->index(calendar.rowOf(QTime(9, 0)), 0);
    const QModelIndex free = calendar.calendarModel()->index(calendar.rowOf(QTime(11, 0)), 0);
    // The caller owns the menus that the calendar builds, so they are held by smart pointers.
    std::unique_ptr<QMenu> onVisit(calendar.contextMenuFor(nine));
    std::unique_ptr<QMenu> onFree(calendar.contextMenuFor(free));
    QCOMPARE(onVisit->actions().last()->text(), QStringLiteral("&Kustuta"));
    QCOMPARE(onFree->actions().first()->text(), QStringLiteral("Lisa visiit"));
    AppointContextMenu menu(reception.at(QTime(9, 0)), &calendar);
    menu.popup(calendar.mapToGlobal(QPoint(100, 100)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The picture is taken while the menu is on screen, before it is hidden again.
    const QImage menuShot = menu.grab().toImage();
    menu.hide();

    AppointDialog dialog(&calendar);
    QVERIFY(dialog.setAppoint(reception.at(QTime(9, 0)), nine));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The layout is finished and pending events are handled before the picture is taken, so that
    // it does not show a half-arranged form.
    dialog.layout()->activate();
    QCoreApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    if (!folder.isEmpty()) {
        shot.save(folder + QStringLiteral("/appointdialog.png"));
        menuShot.save(folder + QStringLiteral("/appointmenu.png"));
    }
    // The status list shows a status's colour beside its name (an unselected row: Aktiivne).
    const QRect statusRect(Form(&dialog).inputAppStatus->mapTo(&dialog, QPoint(0, 0)), Form(&dialog).inputAppStatus->size());
    bool statusColour = false;
    // Looks through the leftmost 30 pixels of the list, where the colours are drawn, for the exact
    // colour of status 2. The visit has status 1, so that row is not selected and no highlight
    // covers its colour.
    for (int y = statusRect.top(); y < statusRect.bottom() && !statusColour; ++y) {
        for (int x = statusRect.left(); x < statusRect.left() + 30 && !statusColour; ++x)
            statusColour = shot.pixelColor(x, y) == QColor("#9FD4A3");
    }
    QVERIFY(statusColour);
    // The menu draws its icons: not a plain background in the icon column of the first row.
    QSet<QRgb> colours;
    // The area is 22 by 16 pixels at the left of the first row. A plain background would give a
    // single colour, so more than three different ones mean that something was drawn there.
    for (int y = 4; y < 20; ++y) {
        for (int x = 2; x < 24; ++x)
            colours.insert(menuShot.pixel(x, y));
    }
    QVERIFY(colours.size() > 3);
    dialog.hide();
}

// Builds the application object and runs the slots of the class. The class is declared in a source
// file, so the generated moc code has to be included after it.
QTEST_MAIN(TestAppointDialog)
#include "tst_appointdialog.moc"
