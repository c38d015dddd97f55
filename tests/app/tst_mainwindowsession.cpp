// The whole program against the stand-in server: the demo doctor logs in and the main window
// opens for her with the title, the clinic, the doctors tree and the day's visits.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/admin/settingsdialog.h"
#include "client/src/admin/settingsdialogclinics.h"
#include "client/src/admin/settingsdialogcompany.h"
#include "client/src/kit/questions.h"
#include "devserver/clinics.h"
#include "devserver/fundlimits.h"
#include "data/core/money.h"
#include "client/src/ehealth/hkmodels.h"
#include "ui_settingsdialogclinics.h"
#include "ui_communicationwindow.h"
#include "ui_settingsdialogcompany.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/anamnesis/searchimplantdialog.h"
#include "client/src/app/login.h"
#include "client/src/app/maintainerdialog.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/remotesupport.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/appointcontextmenu.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/waitinglistwidget.h"
#include "client/src/calendar/waitinglistmodel.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/patients/patientsearch.h"
#include "client/src/patients/patienttablemodel.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/notificationlist.h"
#include "client/src/messaging/notificationmodel.h"
#include "client/src/messaging/reminderswidget.h"
#include "devserver/notices.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/reports/logdatalist.h"
#include "client/src/reports/logdatamodel.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportview.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/settings/settings.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/slotsearch/workscheduleslotsearch.h"
#include "devserver/appointments.h"
#include "devserver/demodata.h"
#include "devserver/medicalrecords.h"
#include "devserver/patients.h"
#include "devserver/schedules.h"
#include "devserver/radiology.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/reports.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"
#include "devserver/support.h"
#include "devserver/users.h"
#include "devserver/xtee.h"

#include <QComboBox>
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QCryptographicHash>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>
#include <QToolButton>
#include <QSqlQuery>
#include <QStyleHints>

namespace {

// Q_OBJECT and the slot section are needed because QDesktopServices calls its handler by method
// name. patientFromTheSearch registers this object with the string "open", so renaming the slot
// would still compile but the address would no longer arrive here.
class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { opened << url; }

public:
    // Addresses in the order they were requested. The test compares the whole list, so a second
    // opening of the same page would fail it as well as a wrong address.
    QList<QUrl> opened;
};

// Runs `handle` on the next modal dialog of the class, which it must close.
template <class D>
void onNextModal(const std::function<void(D *)> &handle, bool *done)
{
    // The timer has to be armed before the action that opens the dialog. A modal dialog keeps its
    // caller waiting in a nested event loop, and this timer is what runs the handler inside that
    // loop. It has no parent and deletes itself once it has found its dialog.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, handle, done] {
        // A modal widget of another class gives a null cast and the tick does nothing, so polling
        // goes on until a dialog of class D is the active one.
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // Stopped before the handler runs: handlers wait for server answers and so process
            // events, and a further tick would enter the handler a second time for the same
            // dialog. The deletion is deferred because this code runs inside the timer's own
            // signal.
            poll->stop();
            poll->deleteLater();
            *done = true;
            // The flag is already set here, so it tells that the dialog appeared, not that the
            // handler reached its end. A failing QVERIFY or QCOMPARE in a handler returns from the
            // handler alone, not from the test function that armed it.
            handle(dialog);
        }
    });
    poll->start();
}

// The calendar's first visit of a patient in the clinic.
Data::Appoint patientVisitOfClinic(Calendar *calendar, int clinicId)
{
    // Entries with patient id 0 are passed over, since the callers need a visit that belongs to a
    // patient. The clinic must match too, because the calendar's list is not assumed to hold one
    // clinic's visits.
    for (const Data::Appoint &appoint : calendar->appointments()) {
        if (appoint.patientId() != 0 && appoint.appClinicId() == clinicId)
            return appoint;
    }
    // An empty visit stands for "none found". Callers have to check appId() against 0 before they
    // use the result.
    return Data::Appoint();
}

} // namespace


// Qt Test runs the private slots in the order they are declared. Each test builds its own session
// or run with its own server, so none relies on data left by an earlier one. What they do share is
// process-wide: the URL handler, the answering function of Questions and QTest's last mouse
// timestamp. A test that changes one of these has to put it right before it ends.
class TestMainWindowSession : public QObject
{
    Q_OBJECT

private slots:
    void demoDoctorLogsIn();
    void sessionPanels();
    void eHealthQuestionAtClosing();
    void patientFromTheSearch();
    void adminToolBarAt1600();
    void versionInfoFromTheToolBarMenu();
    void adminOpensSettings();
    void managerSeesTheFundLimits();
    void freeSlotSearchShowsThePickedPeriod();
    // The _data suffix makes this the row provider of the test that follows it, not a test of its
    // own. Qt Test pairs the two by name, so they have to be renamed together.
    void pressesAtAFreeSlotPicksSpotOpenNothing_data();
    void pressesAtAFreeSlotPicksSpotOpenNothing();
    void waitingListBesideTheCalendar();
    void waitingListAddShowsTheBenefit();
    void doctorOrdersARadiologyStudy();
    void receptionistOrdersNoRadiologyStudy();
    void doctorReadsTheOrganisationsEConsultations();
    void receptionistFindsAnImplant();
    void managerReadsTheActionLog();
};


// Follows one login from the window's title to the layout stored at closing. What the user sees is
// read from the widgets, and what the program asked for is read from the requests the server
// recorded, so a check can also prove that a request was not sent.
void TestMainWindowSession::demoDoctorLogsIn()
{
    DemoSession session;
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    // Initialisation is checked before the login so that a failed start is reported here and not
    // as a login that timed out.
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    QCOMPARE(window->windowTitle(), QStringLiteral("Mari Maasikas - Demo Hambaravi OÜ - Zuvelo [2.10.38.260810 ]"));
    QVERIFY(form->comboClinicId->count() >= 2);
    // isVisibleTo(window) asks whether the widget would show when the window does. It tests that
    // the clinic choice was not hidden, independent of whether the window itself is on the screen
    // at that moment.
    QVERIFY(form->clinicWidget->isVisibleTo(window));
    // The user role of the combo box holds the clinic's id, not its row, so the 2 here is the same
    // id that run->clinic() reports on the next line.
    QCOMPARE(form->comboClinicId->currentData(Qt::UserRole).toInt(), 2);
    QCOMPARE(run->clinic().id(), 2);

    // The doctor's own item is chosen: her week, with the demo visits in it.
    DoctorsTreeModel *tree = window->doctorsTreeModel();
    QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Kõik arstid"));
    QCOMPARE(form->groupDoctorsTreeView->currentIndex().data().toString(), QStringLiteral("Maasikas Mari"));
    Calendar *calendar = form->calendar;
    QVERIFY(calendar->isWeekView());
    QCOMPARE(calendar->doctorIds(), QStringList{QStringLiteral("2")});
    // The visits come over the link after the window is shown, so the test polls for them. The
    // lines below call first(), which needs a list that is not empty.
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    // Checks that the grid agrees with the list: the row follows from the visit's start time and
    // the column from its distance in days to the calendar's first date. A visit two days after
    // calendar->date() is expected in column 2.
    const Data::Appoint first = calendar->appointments().first();
    const QModelIndex cell = calendar->calendarModel()->index(calendar->rowOf(first.appStart()),
                                                              int(calendar->date().daysTo(first.appDate())));
    QCOMPARE(cell.data(Qt::UserRole).value<Data::Appoint>().appId(), first.appId());
    // The stand-in sends the patients with the visits: the grid asks for none.
    QVERIFY(!first.appPat().lastName().isEmpty());
    // The server records requests by type, so an empty list proves that the client asked for no
    // patient at all, not merely that no answer has come yet.
    QVERIFY(server->requests(Data::PatientDataType).isEmpty());

    // The doctor sees her commands; the support action waits for the server's "true".
    QVERIFY(form->actionBillQuick->isVisible());
    QVERIFY(!form->actionManager->isVisible());
    // Waiting for the question first gives the next check its meaning. Without it the support
    // action could be hidden just because the client had not yet asked the server.
    QTRY_VERIFY_WITH_TIMEOUT(!server->requests(Data::ServerSettingType).isEmpty(), 15000);
    QVERIFY(!form->actionJIRA->isVisible());
    QVERIFY(!server->requests(Data::SetClinicType).isEmpty());
    // The calendar's week asks for her visits (other lists ask for theirs without a doctor).
    Data::Request fetch;
    // The loop has no break, so the latest request with a doctor is kept. If none carries one,
    // fetch stays empty, its parameter reads as 0 and the comparison with 2 fails.
    for (const Data::Request &request : server->requests(Data::AppointListType))
        if (request.parameters().contains(QStringLiteral("doctorId")))
            fetch = request;
    QCOMPARE(fetch.parameter(QStringLiteral("doctorId")).toInt(), 2);

    // The stand-in keeps the firm-wide settings to managers; a doctor's own ones are hers.
    const auto store = [&run](Data::SettingLevels level) {
        // Sends one setting of the given level and blocks for up to 10 seconds for the answer's
        // status. The two calls below differ in the level alone, so a different status can be put
        // down to the level.
        Data::Request request(Data::SettingType, QString());
        request.setAction(Data::AddAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Setting(level, "Test/key", 1)));
        return run->socket()->wait(request, 10000).status();
    };
    // The enumerator is cast to int because QCOMPARE takes two values of the same type and
    // status() is compared as an int.
    QCOMPARE(store(Data::UserLevel), int(Data::StatusSuccess));
    QCOMPARE(store(Data::FirmLevel), int(Data::StatusFailed));

    // Without the environment variable the name is empty and the block is skipped, so a normal run
    // neither resizes the window nor writes a picture.
    const QString shot = qEnvironmentVariable("ZUVELO_MAINWINDOW_SHOT");
    if (!shot.isEmpty()) {
        window->showNormal();
        window->resize(1400, 860);
        // The new size reaches the child widgets through events. They are processed before the
        // grab, or the picture could show the old layout.
        QCoreApplication::processEvents();
        window->grab().save(shot);
    }

    // Closing stores the layout on the server.
    QVERIFY(window->close());
    // The key has to be compared because the store() calls above sent requests of the same type
    // with "Test/key". The list is read again at each call, so the function can be polled while
    // the request is still on its way to the server's thread.
    const auto stateStored = [&server] {
        for (const Data::Request &request : server->requests(Data::SettingType)) {
            if (request.parameter(QStringLiteral("data")).value<Data::Setting>().key() == "MainWindow/state")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(stateStored(), 15000);
    server.reset();
}

// Closes the window twice with the same pending documents. The answer Yes keeps the window open
// and leads to the document list, while No lets it close and stores the layout. The counters are
// not reset between the two, so the second round expects totals: two questions, but still one
// opened list.
void TestMainWindowSession::eHealthQuestionAtClosing()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    // The demo firm's address names no country: here it is an Estonian one.
    seams.clinicLookup = [](uint id) {
        // The clinic is looked up as usual and changed in one field, for id 1 alone. Every other
        // id gets its ordinary clinic, and the list itself stays untouched because the change is
        // made on a local value.
        Data::Clinic clinic = ClinicListModel::clinic(id);
        if (id == 1)
            clinic.setCountry(49);
        return clinic;
    };
    // The lambda prepares the server before the client's link starts. The user, the canned answer
    // and the workstation setting below all have to be there by then, since the login reads them
    // straight after the connection.
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->installSession();
        server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            Data::User specialist;
            specialist.setId(5);
            specialist.setUserName(QStringLiteral("tiiu"));
            specialist.setFirstName(QStringLiteral("Tiiu"));
            specialist.setLastName(QStringLiteral("Talu"));
            // A managing doctor: the firm-wide switch below is hers to set.
            specialist.setLevel(Data::User::DoctorLevel | Data::User::ManagerLevel);
            // The speciality and the level belong to this user alone, which is why the test adds
            // her to the demo data instead of using one of the demo users. The id 5 given above is
            // the one the document request must carry later.
            specialist.setParam(QStringLiteral("speciality"), QByteArray("E430"));
            store.addUser(specialist, QStringLiteral("zuvelo"));
            // Three lines under "0": unconfirmed documents.
            server.setCannedAnswer(Data::XteeListType, QByteArray("0=esimene%0Ateine%0A"));
        });
        // The workstation's own clinic wins over the user's last one ("Clinic/ID" 2).
        Settings().setValue(QStringLiteral("Autologin/clinic"), 3);
    });
    // The seams are handed over when the run is built, so both of them have to be filled before
    // this line.
    AppRun run({}, seams, false);
    // Three waits follow each other here: the link has to be up before the password is sent, and
    // the main window appears only after the login has been answered. The user signs in under her
    // stored name with "demo-" in front of it.
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-tiiu"), "zuvelo");
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    MainWindow *window = run->sessionWindow();
    // The combo box is read at once, but the program's current clinic is polled, because it may
    // follow the choice a little later. Both have to end at 3, the workstation's clinic.
    QCOMPARE(window->form()->comboClinicId->currentData(Qt::UserRole).toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(run->clinic().id(), 3, 15000);
    QVERIFY(run->isEstonian());
    // The switch below is a local value, and a settings list coming from the server replaces local
    // values. Setting it before the list has even been asked for would make losing it far more
    // likely.
    QTRY_VERIFY_WITH_TIMEOUT(!server->requests(Data::SettingListType).isEmpty(), 15000);
    run->setValue(QByteArray("Etervis/notice"), QVariant(true), 0);
    int documentLists = 0;
    // The opener is replaced by a counter that returns no window. The test can then count how
    // often the document list was asked for without opening the real one.
    window->setOpener(MainWindow::Action::Etervis, [&documentLists](MainWindow *) { ++documentLists; return nullptr; });

    // Questions asked during the login are dropped so that the count starts at this point. The
    // answer has to be chosen beforehand because the question comes up inside close(), which
    // returns only after it is answered.
    run.questions.clear();
    run.answer = QMessageBox::Yes;
    // close() returns false when the window refuses to close. That is the expected result for Yes:
    // the user is taken to her documents and the window stays.
    QVERIFY(!window->close());
    QCOMPARE(run.questions.size(), 1);
    QCOMPARE(run.questions.first().first, QStringLiteral("E-tervis"));
    QCOMPARE(run.questions.first().second, QStringLiteral("Teil on E-tervise kinnitamata dokumente!\nKas soovite need kinnitada?"));
    QVERIFY(window->isVisible());
    QCOMPARE(documentLists, 1);
    // The last request is the one that belongs to this closing. It must name the user's own id, 5,
    // and a period that begins on the first day of a month.
    const Data::Request asked = server->requests(Data::XteeListType).last();
    QCOMPARE(asked.parameter(QStringLiteral("doctor")).toInt(), 5);
    QCOMPARE(asked.parameter(QStringLiteral("dateFrom")).toDate().day(), 1);
    // The refused closing must not have stored the layout. The same value is read again after the
    // second closing, where it has to be filled.
    QVERIFY(run->value("MainWindow/state", 2, QByteArray()).toByteArray().isEmpty());

    // A settings list that arrives meanwhile replaces the local values: the switch again.
    run->setValue(QByteArray("Etervis/notice"), QVariant(true), 0);
    // With No the window closes, so close() returns true this time. The question is asked again,
    // which makes two in all, and the opener is not called, which leaves its count at 1.
    run.answer = QMessageBox::No;
    QVERIFY(window->close());
    QCOMPARE(run.questions.size(), 2);
    QCOMPARE(documentLists, 1);
    QVERIFY(!run->value("MainWindow/state", 2, QByteArray()).toByteArray().isEmpty());
    server.reset();
}

// One session carries a patient through the whole chain: search, card, saved change, new patient,
// pending visit and booking from the results. The steps build on each other, for the saved number
// and the new patient are expected by later searches. The remote support part at the end needs
// only the open window.
void TestMainWindowSession::patientFromTheSearch()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->installSession();
        server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installPatients(server);
            installSupport(server, std::make_shared<SupportDesk>());
            installXtee(server);
        });
    });
    AppRun run({}, seams, false);
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-mari"), "zuvelo");
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    PatientListView *list = window->patientList();

    // The demo patient by name; the pause before searching is skipped.
    const auto search = [&] {
        // The keys are added to whatever the fields already hold, so a repeated call has to follow
        // actionClear. Typing starts the search timer, and the active timer proves that the fields
        // are connected to the search.
        QTest::keyClicks(form->firstName, QStringLiteral("ma"));
        QTest::keyClicks(form->lastName, QStringLiteral("tamm"));
        QVERIFY(list->patientSearch()->timer()->isActive());
        // The timer is stopped before the search is run by hand, or it would fire later and start
        // a second search while the results are being checked.
        list->patientSearch()->timer()->stop();
        list->patientSearch()->run();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->model()->rowCount() == 1, 15000);
    };
    search();
    // Column 1 holds the first name. The typed "ma" is only the beginning of it, so this row shows
    // that a search by part of a name finds the patient.
    QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Mari"));
    // The list hangs at a fixed x and 300 pixels above the window's lower edge: in a window 860
    // pixels high it stands at y 560. The check comes before the picture block, which changes the
    // window's height.
    QCOMPARE(list->pos(), QPoint(219, window->height() - 300));

    const QString shot = qEnvironmentVariable("ZUVELO_SEARCH_SHOT");
    if (!shot.isEmpty()) {
        window->showNormal();
        window->resize(1400, 860);
        // The search is repeated after the resize because the list's place depends on the window's
        // height. The fields are cleared first so that the typed text is not doubled.
        form->actionClear->trigger();
        search();
        window->grab().save(shot);
    }

    // "Ctrl+E" opens the first result's card: a new mobile number, saved.
    bool opened = false;
    // The handler works inside the card while the trigger below is still waiting for the card to
    // close. It first checks the old number, so the later comparison with the new one proves a
    // change and not a value that was there already.
    onNextModal<PatientDialog>([](PatientDialog *card) {
        QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("cell"))->text(), QStringLiteral("51234567"));
        // What the Fund says of her, and her visit-fee cap.
        QTRY_COMPARE_WITH_TIMEOUT(card->insuredText(), QStringLiteral("Kindlustatus: Kehtib"), 15000);
        // The named widget is a container and the text sits in a QLabel inside it, hence the two
        // steps. The text is polled because the fee, like the insurance status above, comes with a
        // server answer after the card is shown.
        QLabel *fee = card->findChild<QWidget *>(QStringLiteral("visitFeeLabel"))->findChild<QLabel *>();
        QTRY_COMPARE_WITH_TIMEOUT(fee->text(), QStringLiteral("5 EUR"), 15000);
        const QString cardShot = qEnvironmentVariable("ZUVELO_CARD_SHOT");
        if (!cardShot.isEmpty())
            card->grab().save(cardShot);
        card->findChild<QPushButton *>(QStringLiteral("editButton"))->click();
        QVERIFY(card->isEditing());
        auto *cell = card->findChild<QLineEdit *>(QStringLiteral("cell"));
        cell->clear();
        QTest::keyClicks(cell, QStringLiteral("58000001"));
        card->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        // If saving leaves the card open, it is rejected here. Otherwise the trigger that opened
        // it would not return and the test would hang instead of failing at a comparison.
        if (card->isVisible())
            card->reject();
    }, &opened);
    // Returns only when the card has closed, so the flag and the saved record can be checked
    // directly after it.
    form->actionEditPatient->trigger();
    QVERIFY(opened);
    const Data::Patient saved = list->currentPatient();
    QVERIFY(saved.id() != 0);
    QByteArray stored;
    // The record is read from the server's own database and not from the client, which could show
    // the new number without having sent it. The column holds the patient as JSON. If the row is
    // not found, stored stays empty and the comparison fails.
    server->run([&](DevServer &, Store &store) {
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("SELECT record FROM patients WHERE id=?"));
        query.bindValue(0, saved.id());
        if (query.exec() && query.next()) {
            Data::Patient patient;
            patient.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
            stored = patient.cell();
        }
    });
    QCOMPARE(stored, QByteArray("58000001"));

    // Searched and opened again, the card shows the new number.
    form->actionClear->trigger();
    QVERIFY(form->firstName->text().isEmpty());
    search();
    QString reopened;
    opened = false;
    // The text is copied out of the card and compared after the card has closed. A comparison
    // inside the handler that failed would return before reject() and leave the modal card open.
    onNextModal<PatientDialog>([&reopened](PatientDialog *card) {
        reopened = card->findChild<QLineEdit *>(QStringLiteral("cell"))->text();
        card->reject();
    }, &opened);
    form->actionEditPatient->trigger();
    QVERIFY(opened);
    QCOMPARE(reopened, QStringLiteral("58000001"));

    // A new patient from what was typed, while the results are still shown, saved with "Salvesta
    // ja lisa visiit": the calendar waits for the visit of that patient.
    form->actionClear->trigger();
    search();
    opened = false;
    onNextModal<PatientDialog>([](PatientDialog *card) {
        // The new card takes over the typed search text with a capital first letter: "ma" becomes
        // "Ma" and "tamm" becomes "Tamm".
        QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("firstName"))->text(), QStringLiteral("Ma"));
        QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("lastName"))->text(), QStringLiteral("Tamm"));
        auto *first = card->findChild<QLineEdit *>(QStringLiteral("firstName"));
        first->clear();
        QTest::keyClicks(first, QStringLiteral("Maie"));
        auto *code = card->findChild<QLineEdit *>(QStringLiteral("patientCode"));
        QTest::keyClicks(code, QStringLiteral("60402290004"));
        // Typing alone does not raise editingFinished. It comes with Return or when the field
        // loses the focus, and neither happens here, so the signal is raised by name to let the
        // card take in the code.
        QMetaObject::invokeMethod(code, "editingFinished");
        // A resident's county is required.
        auto *county = card->findChild<QComboBox *>(QStringLiteral("state"));
        // Row 1 is chosen below, which needs at least two entries in the list. The check reports a
        // county list that was not filled before the save is tried without a county.
        QVERIFY(county->count() > 1);
        county->setCurrentIndex(1);
        card->findChild<QPushButton *>(QStringLiteral("saveVisitButton"))->click();
        if (card->isVisible())
            card->reject();
    }, &opened);
    form->buttonAddPatient->click();
    QVERIFY(opened);
    // The calendar's mode, its pending patient and the button's text change together. The
    // patient's id must not be 0, which shows that she was stored before the calendar began to
    // wait for her visit.
    QVERIFY(form->calendar->addVisitMode);
    QVERIFY(form->calendar->pendingPatient.id() != 0);
    QCOMPARE(form->calendar->pendingPatient.firstName(), QStringLiteral("Maie"));
    QCOMPARE(form->buttonAddPatient->text(), QStringLiteral("Katkesta visiidi lisamine"));
    QVERIFY(!list->isVisible());
    QVERIFY(form->lastName->text().isEmpty());
    // The button now ends the pending add instead of opening a card.
    form->buttonAddPatient->click();
    QVERIFY(!form->calendar->addVisitMode);
    QVERIFY(form->calendar->pendingPatient.id() == 0);
    QCOMPARE(form->buttonAddPatient->text(), QStringLiteral("Lisa uus klient"));
    // Qt sets WA_SetCursor while a widget has a cursor of its own. When the attribute is gone, the
    // calendar has given back the special pointer of the add mode and not merely put another one
    // in its place.
    QVERIFY(!form->calendar->viewport()->testAttribute(Qt::WA_SetCursor));

    // Ctrl+Return books the chosen (here the first) patient of the results.
    QTest::keyClicks(form->lastName, QStringLiteral("tamm"));
    // The last name alone can match more than one patient, since Maie Tamm was saved above. The
    // test therefore asks for at least one row and later compares only the last name, which holds
    // whichever of them comes first.
    list->patientSearch()->timer()->stop();
    list->patientSearch()->run();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->model()->rowCount() > 0, 15000);
    QVERIFY(form->actionAddVisit->isEnabled());
    form->actionAddVisit->trigger();
    QVERIFY(form->calendar->addVisitMode);
    QCOMPARE(form->calendar->pendingPatient.lastName(), QStringLiteral("Tamm"));
    QCOMPARE(form->buttonAddPatient->text(), QStringLiteral("Katkesta visiidi lisamine"));
    QVERIFY(!list->isVisible());
    // Clearing the search ends a pending add as well, so there are two ways out of the mode: this
    // action and the button tested before.
    form->actionClear->trigger();
    QVERIFY(!form->calendar->addVisitMode);

    // Remote support: nothing installed and nothing to fetch, so the vendor's page opens and
    // the window closes by itself.
    UrlRecorder urls;
    // Catches the https addresses inside the process so that no browser starts. The handler is
    // process-wide and the recorder is a local object, which is why it is taken out again before
    // the test ends.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    QAction *teamViewer = form->actionTeamViewer;
    QVERIFY(teamViewer->isEnabled());
    // Guards against a dialog that does not close by itself: after 20 seconds it is rejected so
    // that statusBarAction can return. When the guard is still active afterwards, the dialog
    // closed on its own before that time.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<TeamViewerDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(20000);
    window->statusBarAction(teamViewer);
    QVERIFY(guard.isActive());
    QCOMPARE(urls.opened, QList<QUrl>{RemoteSupportTool::vendorPage()});
    // The support window must not stay behind as a hidden child of the main window once it has
    // closed itself.
    QVERIFY(window->findChildren<TeamViewerDialog *>().isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    server.reset();
}

// The administrator's tool bar holds the most commands: at 1600 pixels it stays one row, what
// does not fit goes into the extension menu, and the dock beside the calendar keeps its width.
void TestMainWindowSession::sessionPanels()
{
    // The setup adds notices and reminders to the demo session. It runs before the login below,
    // because the reminders page is expected to be the open one as soon as the window is there.
    DemoSession session([](DevServer &server, Store &) {
        installNotices(server);
        installReminders(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("jaan")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    // Jaan has a reminder: the side tool box opens on them.
    QCOMPARE(form->clientSearch->currentWidget()->objectName(), QStringLiteral("remindersPage"));
    auto *reminders = qobject_cast<RemindersWidget *>(form->clientSearch->currentWidget());
    // The cast is checked together with the content: a page with the right object name but another
    // class gives a null pointer and fails here instead of crashing.
    QVERIFY(reminders && reminders->hasReminders());
    QCOMPARE(form->clientSearch->count(), 2);
    // The notice panel slides in from the tool bar's action; the other panels stay.
    auto *notices = qobject_cast<NotificationList *>(window->noticePanel());
    QVERIFY(notices);
    QVERIFY(form->actionNotifications->isEnabled());
    QVERIFY(form->actionWorkScheduleSlotSearch->isEnabled());
    // isHidden() asks for the panel's own state. It must be hidden before the action, or its
    // visibility afterwards would say nothing about the action.
    QVERIFY(notices->isHidden());
    window->statusBarAction(form->actionNotifications);
    QTRY_VERIFY(notices->isVisible());
    // A thread written to Jaan arrives in his panel with its badge.
    server->run([](DevServer &server, Store &) {
        // Built and sent in one call to run(), which hands over the server's own objects. The
        // client has not asked for this message, so the row that appears below proves that a
        // pushed message reaches the panel without a request.
        Data::Message message;
        message.setFlag(1);
        message.setReceivers({4});
        Data::Message::MessageData entry;
        entry.message = QStringLiteral("Koosolek kell 15");
        message.setData(Data::Message::DataList{entry});
        // What the stand-in pushes to a receiver's sessions when a notice is written to him.
        for (ServerSession *session : server.sessions()) {
            // Only sessions of the user with id 4 receive the thread, the same id that stands in
            // the message's receivers. The message is wrapped in a list because that is the type
            // sent to the session.
            if (session->user().id() == 4) {
                Data::MessageList threads{message};
                session->send(QVariant::fromValue(threads));
            }
        }
    });
    // The message crosses from the server's thread, so the row is polled. The unread count can
    // then be read at once, as it belongs to the same arrival.
    QTRY_COMPARE(notices->model()->rowCount(), 1);
    QCOMPARE(notices->unreadCount(), 1);

    // "SMS/e-post": one communication window, with the manager's pages.
    window->statusBarAction(window->actionByCode(MainWindow::Action::Communications));
    auto *communication = window->findChild<CommunicationWindow *>();
    QVERIFY(communication);
    // The same action is used a second time on purpose. The window count after it must still be 1,
    // which shows that the open window is found again and no second one is made.
    window->statusBarAction(window->actionByCode(MainWindow::Action::Communications));
    QCOMPARE(window->findChildren<CommunicationWindow *>().size(), 1);
    // The two buttons differ for this user: settings is open to him and statistics is not. A check
    // of one alone would also pass if the buttons were switched together.
    QVERIFY(communication->form()->buttonSettings->isEnabled());
    QVERIFY(!communication->form()->buttonStatistics->isEnabled());
    const QString folder = qEnvironmentVariable("ZUVELO_MESSAGING_SHOTS");
    if (!folder.isEmpty()) {
        window->resize(1400, 900);
        QCoreApplication::processEvents();
        window->grab().save(folder + QStringLiteral("/mainwindow.png"));
        communication->currentChanged(4);
        communication->resize(940, 630);
        QCoreApplication::processEvents();
        communication->grab().save(folder + QStringLiteral("/communication.png"));
        form->clientSearch->currentWidget()->grab().save(folder + QStringLiteral("/reminders.png"));
    }
    communication->close();
    server.reset();
}

// Compares three states of the bar: before the extension menu opens, while it is open and after it
// has closed. The middle one can be read only from inside the menu's event loop, so it is taken by
// a timer and checked later. The dock is compared before and after.
void TestMainWindowSession::adminToolBarAt1600()
{
    DemoSession session;
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("admin")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    window->showNormal();
    window->resize(1600, 1000);
    // The geometry is read directly below, so the layout of the new size has to be finished first.
    QCoreApplication::processEvents();
    const QString shot = qEnvironmentVariable("ZUVELO_TOOLBAR_SHOT");
    if (!shot.isEmpty())
        window->grab().save(shot);
    QToolBar *bar = form->toolBar;
    const QRect barBefore = bar->geometry();
    const QRect dockBefore = form->dockWidget->geometry();
    // One row at the bottom, below the dock.
    QCOMPARE(barBefore.width(), window->width());
    // A bar that had wrapped into a second row would be higher than its size hint. This is the
    // actual check for one row, as the width alone would be the same in both cases.
    QVERIFY(barBefore.height() <= bar->sizeHint().height());
    QVERIFY(dockBefore.bottom() < barBefore.top());
    QVERIFY(dockBefore.width() >= form->dockWidget->minimumSizeHint().width());
    // This is the object name Qt itself gives to the extension button of a QToolBar. The button
    // shows when some actions have no room, so its visibility proves that there is an overflow to
    // test.
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more && more->isVisible());
    QVERIFY(!form->actionTeamViewer->associatedWidgets().isEmpty());
    // The button of an action that did not fit is hidden. The help command is thus known to be in
    // the overflow, and its text is expected in the menu below.
    QVERIFY(!bar->widgetForAction(form->actionHelp)->isVisible());

    // The extension button lists what has no room; the bar stays as it was.
    QStringList listed;
    QRect barMeanwhile;
    // Queued before the click because the open menu holds the click until it closes. The timer
    // fires inside the menu's loop, collects the texts and closes the menu, which lets the test go
    // on. If no menu is open, the list stays empty and the check for the help command fails.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            listed << action->text();
        barMeanwhile = bar->geometry();
        if (!shot.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot + QStringLiteral(".menu.png"));
        menu->close();
    });
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(listed.contains(QStringLiteral("Kasutusjuhend")));
    // A command that still has its place on the bar must not be repeated in the menu, so the menu
    // holds the overflow and not a copy of the whole bar.
    QVERIFY(!listed.contains(QStringLiteral("Süsteemiinfo")));
    QCOMPARE(barMeanwhile, barBefore);
    QCOMPARE(bar->geometry(), barBefore);
    QCOMPARE(form->dockWidget->geometry(), dockBefore);
    server.reset();
}

// "Versiooni info" chosen from the tool bar's extension menu (where it sits on a window of
// 1200 pixels) shows the self-update window with the stand-in's answer, and it stays open.
void TestMainWindowSession::versionInfoFromTheToolBarMenu()
{
    // The desk is shared between the test and the server. The lambda holds its own copy of the
    // pointer, so the desk outlives the setup, and the test can later compute the expected
    // checksum from the same bytes the server offers.
    auto desk = std::make_shared<SupportDesk>();
    desk->program = QByteArrayLiteral("the released program");
    DemoSession session([desk](DevServer &server, Store &) { installSupport(server, desk); });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("mari")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    window->showNormal();
    window->resize(1200, 800);
    QToolBar *bar = form->toolBar;
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QTRY_VERIFY(more && more->isVisible());
    // Makes sure that the command sits in the overflow at this width. On a wider bar the menu
    // would not contain it and the test would take another path than the one it is for.
    QVERIFY(!bar->widgetForAction(form->actionZuveloMaintainer)->isVisible());
    QVERIFY(!ZuveloMaintainerDialog::current());

    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->actions().contains(form->actionZuveloMaintainer))
            return;
        // Clicks the middle of the entry instead of triggering the action, so that the menu
        // handles a real mouse click and closes in its usual way while the dialog is coming up.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->actionZuveloMaintainer).center());
        chosen = true;
    });
    // A press without a release is enough: the menu opens on the press, and the click made by the
    // timer chooses the entry. The line returns after the menu has gone, so chosen can be checked
    // next.
    QTest::mousePress(more, Qt::LeftButton);
    QVERIFY(chosen);
    // A QPointer turns null when its dialog is deleted. The wait below can therefore end for a
    // dialog that closed itself, and the check after it reports this instead of reading a dangling
    // pointer.
    QPointer<ZuveloMaintainerDialog> dialog = ZuveloMaintainerDialog::current();
    QVERIFY(dialog);
    // Once its slide-in has ended (and a slide-out, had one begun), the window is still there.
    QTRY_VERIFY(!dialog || dialog->findChildren<QPropertyAnimation *>().isEmpty());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The expected text is the SHA-1 of the bytes put on the desk above, written in hexadecimal. A
    // match shows that the window describes the program this server offers.
    QCOMPARE(dialog->l_updateSha1->text(),
             QString::fromLatin1(QCryptographicHash::hash(desk->program, QCryptographicHash::Sha1).toHex()));
    QCOMPARE(dialog->l_clientVersion->text(), QCoreApplication::applicationVersion());
    QVERIFY(dialog->l_updateAvailable->text().contains(QStringLiteral("Rakenduse uuendus on saadaval")));
    dialog->close();
    server.reset();
}

// Orders a study from the visit's menu and then checks it from both ends: the dialog must show the
// sent status and a number, and the server must have recorded exactly one order that names this
// visit, its patient and its doctor.
void TestMainWindowSession::doctorOrdersARadiologyStudy()
{
    DemoSession session([](DevServer &server, Store &) {
        installPatients(server);
        installRadiology(server);
        seedDemoRadiology(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    Calendar *calendar = run->sessionWindow()->form()->calendar;
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    // Clinic 2 is the one this user works in after the login. The visit's ids are compared with
    // the order at the end, so it has to be a visit with a patient.
    const Data::Appoint visit = patientVisitOfClinic(calendar, 2);
    QVERIFY(visit.appId() != 0);

    // The firm's worklist is on in the demo practice: the visit's menu offers the order.
    AppointContextMenu menu(visit, calendar);
    // actionOf gives a null pointer for a command the menu does not offer. The receptionist's test
    // below relies on the same answer for the opposite result.
    QVERIFY(menu.actionOf(AppointContextMenu::Radiology));
    bool shown = false;
    QString status;
    QString accession;
    QString shownNumber;
    onNextModal<Zuvelo::RadiologyStudyDialog>(
        [&](Zuvelo::RadiologyStudyDialog *dialog) {
            auto *devices = namedChild<QComboBox>(dialog, "cb_radiologyDevice");
            auto *codes = namedChild<QComboBox>(dialog, "cb_radiologyCode");
            auto *label = namedChild<QLabel>(dialog, "lbl_studyStatus");
            // The devices arrive from the server after the dialog has opened. If they do not come
            // in time, the input is skipped but the lines below still run, so the dialog is closed
            // and the failure shows in the status compared after it.
            if (QTest::qWaitFor([devices] { return devices->count() == 3; }, 15000)) {
                // Devices and codes are picked by the data behind the entry and not by row, so the
                // order of the lists does not matter.
                devices->setCurrentIndex(devices->findData(QStringLiteral("KL-OPG")));
                codes->setCurrentIndex(codes->findData(QStringLiteral("OPTPE001")));
                namedChild<QPlainTextEdit>(dialog, "studyComments")->setPlainText(QStringLiteral("Ortodontiline plaan"));
                namedChild<QToolButton>(dialog, "btn_send")->click();
                QTest::qWaitFor([label] { return label->text() == QLatin1String("EDASTATUD"); }, 15000);
            }
            // The values are copied out and compared after the dialog has closed. The handler uses
            // no checks that could return early, so it is certain to reach reject() at its end.
            status = label->text();
            accession = dialog->study()->accessionNumber();
            shownNumber = namedChild<QLabel>(dialog, "lbl_accessionNumber")->text();
            dialog->resize(1286, 784);
            const QString shot = qEnvironmentVariable("ZUVELO_RADIOLOGY_SHOT");
            if (!shot.isEmpty())
                dialog->grab().save(shot);
            dialog->reject();
        },
        &shown);
    menu.runAction(AppointContextMenu::Radiology);
    QVERIFY(shown);
    QCOMPARE(status, QStringLiteral("EDASTATUD"));
    // The accession number is given during the order, so only its beginning is known beforehand.
    // QVERIFY2 prints the whole number when the check fails.
    QVERIFY2(accession.startsWith(QLatin1String("ZUV1B")), qPrintable(accession));
    QCOMPARE(shownNumber, QStringLiteral("Uuringu number: %1").arg(accession));
    const QList<Data::Request> orders = server->requests(Data::PacistahlStudyType);
    QCOMPARE(orders.size(), 1);
    // The order travels as JSON text in one parameter, so it is parsed back before the ids are
    // compared. A missing key reads as 0 and could not match the visit, whose id was checked to be
    // other than 0.
    const QJsonObject sent = QJsonDocument::fromJson(orders.first().parameter(QStringLiteral("jsonBody")).toByteArray()).object();
    QCOMPARE(sent.value(QLatin1String("appointmentId")).toInt(), int(visit.appId()));
    QCOMPARE(sent.value(QLatin1String("patientId")).toInt(), visit.patientId());
    QCOMPARE(sent.value(QLatin1String("userId")).toInt(), int(visit.appDoc()));
    server.reset();
}

// Tests the refusal twice. The menu must not offer the order, and an order sent straight over the
// socket must be turned down by the server, so that the rule does not rest on the menu alone.
void TestMainWindowSession::receptionistOrdersNoRadiologyStudy()
{
    DemoSession session([](DevServer &server, Store &) {
        installPatients(server);
        installRadiology(server);
        seedDemoRadiology(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("kati")));
    Calendar *calendar = run->sessionWindow()->form()->calendar;
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    const Data::Appoint visit = patientVisitOfClinic(calendar, 2);
    QVERIFY(visit.appId() != 0);
    // The worklist is on, but the reception books visits and orders no study, not even in the
    // visit's doctor's name.
    AppointContextMenu menu(visit, calendar);
    QVERIFY(!menu.actionOf(AppointContextMenu::Radiology));

    // Nor does the stand-in take one from her, however it is sent.
    QJsonObject order{{QStringLiteral("accPrefix"), QStringLiteral("ZUV1B")},
                      {QStringLiteral("appointmentId"), int(visit.appId())},
                      {QStringLiteral("modalityRoom"), QStringLiteral("KL-OPG")},
                      {QStringLiteral("orderingDoctor"), QJsonValue::Null},
                      {QStringLiteral("patientId"), visit.patientId()},
                      {QStringLiteral("procedureCodes"), QStringLiteral("OPTPE001")},
                      {QStringLiteral("studyReasonBody"), QStringLiteral("Ortodontiline plaan")},
                      {QStringLiteral("studyStatus"), QStringLiteral("Scheduled")},
                      {QStringLiteral("userId"), int(visit.appDoc())}};
    // Sent without the dialog, since the receptionist's menu does not lead to it. The body names a
    // real visit, its patient and its doctor, so the refusal is not owed to ids that do not exist.
    Data::Request request(Data::PacistahlStudyType, QString());
    request.setParameter(QStringLiteral("jsonBody"), QVariant(QJsonDocument(order).toJson(QJsonDocument::Compact)));
    // Counts the patient's studies as the number of keys in the answer's JSON object. A failed
    // request gives -1, which keeps it apart from a patient without studies, whose count is 0.
    const auto studies = [&] {
        Data::Request list(Data::PacistahlWorklistType, QString());
        list.setParameter(QStringLiteral("patientId"), uint(visit.patientId()));
        const Data::Response listed = run->socket()->wait(list, 10000);
        return listed.status() == Data::StatusSuccess ? QJsonDocument::fromJson(listed.data().toByteArray()).object().size() : -1;
    };
    // Counted before the order is sent, as the demo data may already hold studies of this patient.
    // The test then asks for an unchanged count instead of a fixed one.
    const int before = studies();
    QVERIFY(before >= 0);
    const Data::Response refused = run->socket()->wait(request, 10000);
    QCOMPARE(refused.status(), int(Data::StatusFailed));
    // The failed status alone would not show that the order was dropped. The same count as before
    // proves that nothing was stored along with the refusal.
    QCOMPARE(studies(), before);
    server.reset();
}

void TestMainWindowSession::doctorReadsTheOrganisationsEConsultations()
{
    DemoSession session([](DevServer &server, Store &) {
        installMedicalRecords(server);
        // The records part is installed first, and of(server) then reaches it to add the demo
        // referrals. The two lines cannot change places.
        MedicalRecords::of(server)->addReferralDemo();
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    MainWindow *window = run->sessionWindow();
    QAction *list = window->form()->actionOrganizationEConsultList;
    QVERIFY(list->isEnabled());
    QCOMPARE(list->text(), QStringLiteral("Asutuse saatekirjad"));
    bool shown = false;
    int rows = -1;
    onNextModal<Zuvelo::OrganizationEConsultListDialog>(
        [&rows](Zuvelo::OrganizationEConsultListDialog *dialog) {
            auto *open = namedChild<QTableView>(dialog, "tableView_openReferrals");
            // The wait's result is not looked at: if nothing arrives, the row count read next is 0
            // and the comparison with 1 fails after the dialog has been closed.
            QTest::qWaitFor([open] { return open->model()->rowCount() > 0; }, 15000);
            rows = open->model()->rowCount();
            dialog->resize(1100, 600);
            const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
            if (!folder.isEmpty())
                dialog->grab().save(folder + QStringLiteral("/organisation-econsultations.png"));
            dialog->reject();
        },
        &shown);
    window->statusBarAction(list);
    QVERIFY(shown);
    // The demo e-consultation addressed to the demo practice that is still open.
    QCOMPARE(rows, 1);
    const QList<Data::Request> queries = server->requests(Data::MedicalRecordManagerRequest);
    QVERIFY(!queries.isEmpty());
    // Searches the raw body, quotes and colon included, so it needs the JSON to be written without
    // a space after the colon. It proves that the query is limited to the practice's own
    // organisation code.
    QVERIFY(queries.first().parameter(QStringLiteral("requestBody")).toByteArray().contains("\"inquirerOrganizationCode\":\"12345678\""));
    server.reset();
}

// The demo manager opens "Logi" (action 17): today's rows of the firm's log; the reports widget
// offers the firm's slots the manager may run and runs one on the stand-in.
void TestMainWindowSession::managerReadsTheActionLog()
{
    // The appointments, details and bills are installed besides the reports because the log and
    // the reports widget lead on to them. The log entries are seeded last, after the parts they
    // refer to.
    DemoSession session([](DevServer &server, Store &) {
        installAppointments(server);
        installAppointDetails(server);
        installBills(server);
        installReports(server);
        seedDemoActionLog(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("jaan")));
    MainWindow *window = run->sessionWindow();
    QAction *logAction = window->actionByCode(MainWindow::Action::LogData);
    QVERIFY(logAction && logAction->isEnabled());
    window->statusBarAction(logAction);
    // The log is an ordinary window and not a modal one, so the action returns at once and the
    // window can be found as a child of the main window.
    auto *log = window->findChild<LogDataList *>();
    QVERIFY(log && log->isVisible());
    QCOMPARE(log->windowTitle(), QStringLiteral("Toimingute logi"));
    // The two slots are called directly in the order a user would use them: the first sets the
    // date filter to today, the second asks the server for the rows.
    log->on_dateToday_linkActivated();
    log->on_filterButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(log->model()->rowCount() >= 3, 15000);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The time column starts with the day, so comparing the beginning of the text is enough to
    // show the date filter at work. The row count was checked before, or an empty table would pass
    // this loop.
    for (int row = 0; row < log->model()->rowCount(); ++row)
        QVERIFY(log->model()->index(row, LogDataModel::TimeColumn).data().toString().startsWith(today));
    // A second opening finds the same window.
    window->statusBarAction(logAction);
    QCOMPARE(window->findChildren<LogDataList *>().size(), 1);

    // The bill and visit links open windows; the payment window is another area's.
    QVERIFY(ReportHooks::installed().opens(42));
    QVERIFY(ReportHooks::installed().opens(2));
    // The reports widget is made on the stack without the main window as its parent, and it is
    // gone at the end of the test.
    ManagerReports reports;
    reports.resize(1150, 640);
    reports.show();
    // Of the firm's five demo slots the manager (0x4 | 0x8) is shown the two without a restriction.
    QCOMPARE(reports.reportViews().size(), 2);
    // Starts the report of the first view. Its rows come from the server and are polled, and the
    // header is read only after they are there.
    reports.on_filterButton_R_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(reports.reportViews().first()->model()->rowCount() > 0, 15000);
    QCOMPARE(reports.reportViews().first()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Arve"));
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        log->resize(1100, 640);
        log->grab().save(folder + QStringLiteral("/action-log.png"));
        reports.grab().save(folder + QStringLiteral("/reports.png"));
    }
    server.reset();
}

// This main creates no application object, so the tests depend on their own session or run for
// one. The moc file has to be included in this source because the classes with Q_OBJECT are
// declared here and not in a header. Tests may be defined below this line, since the class
// declares them above it.
QTEST_APPLESS_MAIN(TestMainWindowSession)
#include "tst_mainwindowsession.moc"

// The manager reaches the Fund's quarterly limits on the settings window's own page: asked from
// the stand-in when the page opens, newest quarter first.
void TestMainWindowSession::managerSeesTheFundLimits()
{
    DemoSession session([](DevServer &server, Store &) {
        installClinics(server);
        installFundLimits(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("jaan")));
    MainWindow *window = run->sessionWindow();
    QAction *settings = window->actionByCode(MainWindow::Action::CompanySettings);
    QVERIFY(settings && settings->isVisible() && settings->isEnabled());
    settings->trigger();
    auto *dialog = window->findChild<SettingsDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    // The number of requests before the click is kept, so the check below can ask for exactly one
    // more. It does not matter whether the limits were asked for earlier in the session.
    const int asked = server->requests(Data::HKLimitsType).size();
    dialog->pageButton(SettingsDialog::Own)->click();
    QCOMPARE(dialog->currentPage(), int(SettingsDialog::Own));
    HKLimitsView *view = dialog->fundLimits();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->parentWidget()->property("title").toString(), QStringLiteral("Haigekassa limiidid"));
    // The request reaches the stand-in's thread some time after the click.
    QTRY_COMPARE_WITH_TIMEOUT(server->requests(Data::HKLimitsType).size(), asked + 1, 15000);
    const QAbstractItemModel *model = view->model();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, 15000);
    // Column 0 is in the model but hidden from the user, so the visible columns compared below
    // begin at 1.
    QVERIFY(view->isColumnHidden(0));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kvartal"));
    const Data::HKLimitList demo = demoFundLimits(QDate::currentDate());
    for (int row = 0; row < 4; ++row) {
        // The demo list runs from the oldest quarter to the newest and the view the other way
        // round: row 0 is compared with entry 3 and row 3 with entry 0.
        const Data::HKLimit &limit = demo.at(3 - row);
        const QString quarter = QString::number(limit.date());
        // The quarter is kept as one number with the year in front and the quarter as its last
        // digit. A value of 20301 is shown as "2030 1".
        QCOMPARE(model->index(row, 1).data().toString(), quarter.left(4) + QLatin1Char(' ') + quarter.right(1));
        QCOMPARE(model->index(row, 2).data().toUInt(), limit.count());
        QCOMPARE(model->index(row, 3).data().toString(), Money::amountText(limit.amount()));
    }
    dialog->close();
    server.reset();
}

// The administrator's "Seaded" opens on the company; its users come from the stand-in.
void TestMainWindowSession::adminOpensSettings()
{
    // Users and clinics have to be installed before the login, because the pages opened below read
    // and change both through the server.
    DemoSession session([](DevServer &server, Store &) {
        installUsers(server);
        installClinics(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("admin")));
    MainWindow *window = run->sessionWindow();
    QAction *settings = window->form()->actionCompanySettings;
    QVERIFY(settings->isEnabled());
    settings->trigger();
    auto *dialog = window->findChild<SettingsDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->currentPage(), int(SettingsDialog::Company));
    QCOMPARE(dialog->companyPage()->form()->inputCompanyName->text(), QStringLiteral("Demo Hambaravi OÜ"));
    // The region chain follows the stored codes from the first showing.
    QCOMPARE(dialog->companyPage()->form()->inputCompanyState->currentText(), QStringLiteral("Harju maakond"));
    QCOMPARE(dialog->companyPage()->form()->inputCompanyCity->currentText(), QStringLiteral("Tallinn"));
    dialog->pageButton(SettingsDialog::Users)->click();
    QCOMPARE(dialog->currentPage(), int(SettingsDialog::Users));
    const QAbstractItemModel *users = dialog->usersPage()->view->model();
    // The list arrives after the page is shown, so the test waits for a minimum of rows before it
    // collects the login names from column 5.
    QTRY_VERIFY_WITH_TIMEOUT(users->rowCount() >= 8, 15000);
    QStringList names;
    for (int row = 0; row < users->rowCount(); ++row)
        names << users->index(row, 5).data().toString();
    QVERIFY(names.contains(QStringLiteral("mari")));
    QVERIFY(!names.contains(QStringLiteral("peeter")));
    // ZUVELO_SETTINGS_SHOT=<name>.png saves every page as <name>-<page>.png.
    const QString shot = qEnvironmentVariable("ZUVELO_SETTINGS_SHOT");
    // Walks through the pages by their numbers and skips those whose button this user does not
    // see. The name is copied before the replacement, since replace() changes the string in place:
    // "set.png" becomes "set-3.png" for page 3 while shot keeps its value for the next one.
    if (!shot.isEmpty()) {
        dialog->resize(1400, 760);
        for (int page = SettingsDialog::Company; page <= SettingsDialog::Reports; ++page) {
            if (!dialog->pageButton(page)->isVisible())
                continue;
            dialog->pageButton(page)->click();
            QCoreApplication::processEvents();
            dialog->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(page)));
        }
        dialog->pageButton(SettingsDialog::Users)->click();
        dialog->usersPage()->addUser();
        QCoreApplication::processEvents();
        dialog->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-user.png")));
        // The new user was opened for the picture alone. Cancelling leaves the page without a
        // half-entered user before the test goes on to the clinics.
        dialog->usersPage()->cancel();
    }
    // A new clinic reaches the main window's clinic choice at once, and leaves it again.
    Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        return QMessageBox::Yes;
    });
    dialog->pageButton(SettingsDialog::Clinics)->click();
    SettingsDialogClinics *clinics = dialog->clinicsPage();
    Ui::SettingsDialogClinics *form = clinics->form();
    // Add opens an empty entry, the fields are filled, and the change button saves it. The country
    // is chosen by the id behind the entry, so the order of the country list has no influence.
    form->buttonClinicNamesAdd->click();
    form->inputClinicName->setText(QStringLiteral("Kuressaare kliinik"));
    form->inputClinicCountry->setCurrentIndex(form->inputClinicCountry->findData(51, Qt::UserRole));
    form->inputClinicAddress->setText(QStringLiteral("Tallinna 1"));
    form->inputClinicZip->setText(QStringLiteral("93811"));
    form->inputClinicPhone->setText(QStringLiteral("+3724500000"));
    form->buttonClinicDataChange->click();
    QCOMPARE(form->clinicMessage->text(), QStringLiteral("Kliiniku salvestamine õnnestus"));
    QComboBox *choice = window->form()->comboClinicId;
    // The clinic choice belongs to the main window and not to this dialog. Polling it proves that
    // the change travelled on to the other window while the dialog is still open.
    QTRY_VERIFY_WITH_TIMEOUT(choice->findText(QStringLiteral("Kuressaare kliinik")) >= 0, 15000);
    // The page holds the new clinic once the list with its id has come back.
    QTRY_COMPARE_WITH_TIMEOUT(ClinicListModel::clinic(clinics->clinicId()).name(), QStringLiteral("Kuressaare kliinik"), 15000);
    // Removing works on the clinic the page holds, so the wait above for its id has to come first.
    // The removal is confirmed by the answering function set before, which says Yes to every
    // question.
    form->buttonClinicNamesRemove->click();
    QTRY_VERIFY_WITH_TIMEOUT(choice->findText(QStringLiteral("Kuressaare kliinik")) < 0, 15000);
    // The answering function is static and would go on saying Yes in the tests that follow, so an
    // empty one is put back as soon as the removal is done.
    Questions::setAsk(Questions::Ask());
    // Changed clinics make the main window read its clinic choice again: back on the user's own.
    QComboBox *clinicChoice = choice;
    const int ownClinic = clinicChoice->currentData(Qt::UserRole).toInt();
    QVERIFY(clinicChoice->count() >= 2);
    {
        // Moves the combo box to another clinic without its signals, so the rest of the program
        // does not hear of the change and still works in the user's own clinic. The row is 1 when
        // 0 is current and 0 otherwise, which is a different entry given the two or more checked
        // above.
        const QSignalBlocker quiet(clinicChoice);
        clinicChoice->setCurrentIndex(clinicChoice->currentIndex() == 0 ? 1 : 0);
    }
    QVERIFY(clinicChoice->currentData(Qt::UserRole).toInt() != ownClinic);
    // Sends the dialog's signal by hand, as if clinics had just been changed. The main window has
    // to read its choice again and return to the clinic the user really works in.
    emit dialog->refreshSettings("clinicList");
    QTRY_COMPARE(clinicChoice->currentData(Qt::UserRole).toInt(), ownClinic);

    // A second action finds the open window.
    settings->trigger();
    // The count covers hidden children too, so it would also notice an earlier settings window
    // that was left behind.
    QCOMPARE(window->findChildren<SettingsDialog *>().size(), 1);
    dialog->close();
    server.reset();
}

void TestMainWindowSession::freeSlotSearchShowsThePickedPeriod()
{
    DemoSession session([](DevServer &server, Store &) {
        installAppointments(server);
        installWorkSchedules(server);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("kati")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    auto *panel = window->findChild<WorkScheduleSlotSearch *>();
    QVERIFY(panel);
    QVERIFY(form->actionWorkScheduleSlotSearch->isEnabled());
    // Every clinic first, then the clinics; the doctor tree's groups.
    QCOMPARE(panel->clinicBox()->itemText(0), QStringLiteral("Kõik kliinikud"));
    QCOMPARE(panel->clinicBox()->itemData(0).toInt(), -1);
    // The panel's clinic list is the main window's list with one entry in front, the one for every
    // clinic, whose id is -1.
    QCOMPARE(panel->clinicBox()->count(), form->comboClinicId->count() + 1);
    QCOMPARE(panel->groupBox()->itemText(0), QStringLiteral("Kõik arstid"));

    form->actionWorkScheduleSlotSearch->trigger();
    QTRY_VERIFY(panel->isVisible());
    // Clinic and doctor are chosen by id through findData. An id that is not in the list gives -1
    // and leaves no current entry, which the check on the doctors' index below would report.
    panel->clinicBox()->setCurrentIndex(panel->clinicBox()->findData(2));
    auto *doctors = panel->findChild<QComboBox *>(QStringLiteral("comboBoxDoc"));
    doctors->setCurrentIndex(doctors->findData(2));
    QVERIFY(doctors->currentIndex() > 0);
    // Gives the Monday of the following week by the server's clock. With Monday as 1 and Sunday as
    // 7, a Wednesday adds 5 days, a Sunday 1 and a Monday 7, so the result is later than today on
    // every weekday. Four days on from it is the Friday.
    const QDate monday = run->socket()->dateTime().date().addDays(8 - run->socket()->dateTime().date().dayOfWeek());
    panel->findChild<QDateEdit *>(QStringLiteral("dateFrom"))->setDate(monday);
    panel->findChild<QDateEdit *>(QStringLiteral("dateTill"))->setDate(monday.addDays(4));
    panel->findChild<QPushButton *>(QStringLiteral("buttonSearch"))->click();
    TimeSlotSearchDialog *dialog = panel->searchDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->resultModel()->rowCount() > 0, 15000);

    // The picked period comes into the calendar: its date, its doctor, the cell at its start.
    const QDate date = QDate::fromString(dialog->resultModel()->item(0, 1)->text(), QStringLiteral("yyyy-MM-dd"));
    // Column 1 of the result holds the date and column 2 the start time, both as text. They are
    // read before the row is picked, as the expected place in the calendar.
    const QTime start = QTime::fromString(dialog->resultModel()->item(0, 2)->text(), QStringLiteral("hh:mm:ss"));
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
    // The row is selected and then reported to the dialog's own slot, which is what a click on it
    // would lead to. The test with real mouse events follows below.
    table->selectRow(0);
    dialog->slot_rowClicked(table->model()->index(0, 0));
    QCOMPARE(form->schedulerCalendar->selectedDate(), date);
    Calendar *calendar = form->calendar;
    QTRY_VERIFY(calendar->doctorIds().contains(QStringLiteral("2")));
    // A visit with just a doctor, a date and a start is enough for the model to name the cell. It
    // is a search key and is not stored anywhere.
    Data::Appoint wanted;
    wanted.setAppDoc(2);
    wanted.setAppDate(date);
    wanted.setAppStart(start);
    const QModelIndex cell = calendar->calendarModel()->indexOf(wanted);
    QVERIFY(cell.isValid());
    QCOMPARE(calendar->pressIndex(), cell);
    // Marked as the one chosen cell of the week.
    QCOMPARE(calendar->selectionModel()->selectedIndexes(), QModelIndexList{cell});
    QCOMPARE(calendar->calendarModel()->dateAt(cell.column()), date);
    // Being selected does not mean being seen. The cell's rectangle must overlap the visible part
    // of the grid, so the calendar has scrolled to the period.
    QVERIFY(calendar->viewport()->rect().intersects(calendar->visualRect(cell)));
    server.reset();
}

void TestMainWindowSession::pressesAtAFreeSlotPicksSpotOpenNothing_data()
{
    // The column's name has to match the variable in QFETCH. Each value is the time in
    // milliseconds from the release of the pick to the second press.
    QTest::addColumn<int>("after");
    QTest::newRow("100 ms") << 100;
    QTest::newRow("400 ms") << 400;
    QTest::newRow("1000 ms") << 1000;
}

// A pick in the free-slot list closes it onto the calendar, which then shows the period's week:
// another patient's visit may lie where the pointer rests. A second press there, whenever it
// comes, opens nothing until the pointer has really moved; then a press opens as ever.
void TestMainWindowSession::pressesAtAFreeSlotPicksSpotOpenNothing()
{
    QFETCH(int, after);
    const QDate today = QDate::currentDate();
    // The same rule as in the test above, here by the local clock: the Monday of the following
    // week. The visit and the search period both use it, so the visit lies in the week that the
    // pick will show.
    const QDate monday = today.addDays(8 - today.dayOfWeek());
    DemoSession session([monday](DevServer &server, Store &store) {
        installAppointments(server);
        installWorkSchedules(server);
        // Puts a visit of another patient into the doctor's Monday at 11:00, with id 0 so that the
        // store gives it one. It is the visit that a careless second press would open.
        Data::Patient other;
        other.setCommonId(3);
        Data::Appoint visit(0, monday, other, 2);
        visit.setAppStart(QTime(11, 0));
        visit.setAppLength(2);
        visit.setAppStatusId(1);
        visit.setAppClinicId(2);
        storeAppointment(store, visit);
    });
    AppRun &run = *session.run;
    QVERIFY(session.logIn(QStringLiteral("kati")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    window->showNormal();
    // A fixed and large window keeps the visit's cell in view and leaves room to move the result
    // list over it.
    window->setGeometry(0, 0, 1600, 1000);
    auto *panel = window->findChild<WorkScheduleSlotSearch *>();
    QVERIFY(panel);
    form->actionWorkScheduleSlotSearch->trigger();
    QTRY_VERIFY(panel->isVisible());
    panel->clinicBox()->setCurrentIndex(panel->clinicBox()->findData(2));
    auto *doctors = panel->findChild<QComboBox *>(QStringLiteral("comboBoxDoc"));
    doctors->setCurrentIndex(doctors->findData(2));
    panel->findChild<QDateEdit *>(QStringLiteral("dateFrom"))->setDate(monday);
    panel->findChild<QDateEdit *>(QStringLiteral("dateTill"))->setDate(monday);
    TimeSlotSearchDialog *dialog = panel->searchDialog();
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
    // Returns a bool for the caller to check, because the QTRY macros leave a function with a
    // plain return and do not fit one that has a result.
    const auto search = [&] {
        panel->findChild<QPushButton *>(QStringLiteral("buttonSearch"))->click();
        return QTest::qWaitFor([&] { return dialog->isVisible() && dialog->resultModel()->rowCount() > 0; }, 15000);
    };

    // Where the other patient's visit lies once the first period's week is shown.
    QVERIFY(search());
    table->selectRow(0);
    dialog->slot_rowClicked(table->model()->index(0, 0));
    Calendar *calendar = form->calendar;
    // Filled as a side effect of the wait: the visit is recognised by day, start and doctor, and
    // its id, which the store has given, ends the wait. That id is what the later checks look for.
    Data::Appoint stored;
    QVERIFY(QTest::qWaitFor([&] {
        for (const Data::Appoint &appoint : calendar->appointments())
            if (appoint.appDate() == monday && appoint.appStart() == QTime(11, 0) && appoint.appDoc() == 2)
                stored = appoint;
        return stored.appId() != 0;
    }, 15000));
    const QModelIndex visitCell = calendar->calendarModel()->indexOf(stored);
    QVERIFY(visitCell.isValid());
    // The first pick serves to learn where the visit will lie on the screen. The place is kept in
    // the grid's coordinates for the later presses and in screen coordinates for placing the list.
    const QPoint inCalendar = calendar->visualRect(visitCell).center();
    QVERIFY(calendar->viewport()->rect().contains(inCalendar));
    const QPoint spot = calendar->viewport()->mapToGlobal(inCalendar);

    // Another week meanwhile: the pick below loads the period's week afresh, its visits and
    // schedule arriving after the period is shown.
    form->schedulerCalendar->setSelectedDate(monday.addDays(14));
    QTRY_COMPARE(calendar->date(), monday.addDays(14));
    // Going to another week drops the picked cell. Without this check a cell left from the first
    // pick could be taken for the result of the second.
    QVERIFY(!calendar->pickedCell().isValid());

    // The same list again, its first period under that spot.
    QVERIFY(search());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint row = table->visualRect(dialog->resultModel()->index(0, 0)).center();
    // Shifts the dialog by the distance between the wanted spot and the row's present place. If
    // the row is at 500, 300 and the spot at 640, 420, the dialog moves by 140, 120 and its first
    // row lies over the visit.
    dialog->move(dialog->pos() + spot - table->viewport()->mapToGlobal(row));
    // The window system may carry out the move later, so the position is polled. The dialog has to
    // be on the screen before that, or the mapping to screen coordinates would not be reliable.
    QTRY_COMPARE(table->viewport()->mapToGlobal(row), spot);

    QList<Data::Appoint> opened;
    // Runs from the pick to the end of the test. Every visit window that opens is noted and closed
    // at once, so the presses can go on and an empty list means that none has opened in between.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto *visit = qobject_cast<AppointDialog *>(QApplication::activeModalWidget())) {
            opened << visit->m_appoint;
            visit->reject();
        }
    });
    closer.start();
    const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // The stamps start ten double-click intervals after the last one QTest used, so the first
    // press cannot be joined to an earlier click. All later stamps are counted from here, which
    // makes the delays exact and independent of how fast the test runs.
    const ulong start = QTest::lastMouseTimestamp + ulong(10 * doubleClick);
    // Through the window system's own path, which tells a double-click from its stamps.
    const auto send = [](QWidget *target, QEvent::Type type, const QPoint &at, ulong stamp) {
        // The state lists the buttons held after the event: the left one for a press, none for a
        // release or a move. The changed button is given separately below, and a move has none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons();
        qt_handleMouseEvent(target->window()->windowHandle(), target->mapTo(target->window(), at), target->mapToGlobal(at), held,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, int(stamp));
    };
    // The spy has to exist before the press so that it counts the pick itself. One signal and a
    // closed dialog show that press and release made a single pick.
    QSignalSpy taken(dialog, &TimeSlotSearchDialog::selected);
    QVERIFY(dialog->isVisible());
    send(table->viewport(), QEvent::MouseButtonPress, row, start);
    send(table->viewport(), QEvent::MouseButtonRelease, row, start + 40);
    QCOMPARE(taken.size(), 1);
    QVERIFY(!dialog->isVisible());
    // The visits of the week are loaded again after the pick. The wait ends when the known visit
    // is back, since the second press is meant to fall on it and not on an empty grid.
    QVERIFY(QTest::qWaitFor([&] {
        for (const Data::Appoint &appoint : calendar->appointments())
            if (appoint.appId() == stored.appId())
                return true;
        return false;
    }, 15000));
    // Once the week's visits and schedule are in, the period is still the chosen cell, in the
    // middle of the view.
    QCoreApplication::processEvents();
    QVERIFY(calendar->pickedCell().isValid());
    QCOMPARE(calendar->pickedCell(), calendar->pressIndex());
    QCOMPARE(calendar->selectionModel()->selectedIndexes(), QModelIndexList{calendar->pickedCell()});
    // Another cell of the week emptied after it (a visit leaving it, a late answer) leaves the
    // period the chosen cell.
    QModelIndex emptied;
    // Finds the first cell without a visit that is not the picked one. Both loops test emptied in
    // their condition, so the search stops at the first find in the outer loop as well.
    for (int column = 0; column < calendar->model()->columnCount() && !emptied.isValid(); ++column)
        for (int row = 0; row < calendar->model()->rowCount() && !emptied.isValid(); ++row) {
            const QModelIndex cell = calendar->model()->index(row, column);
            if (cell != calendar->pickedCell() && calendar->model()->data(cell, Qt::UserRole).isNull())
                emptied = cell;
        }
    QVERIFY(emptied.isValid());
    calendar->update(emptied);
    QCOMPARE(calendar->selectionModel()->selectedIndexes(), QModelIndexList{calendar->pickedCell()});
    // The visit's cell must still be where it was measured. The presses below aim at that point,
    // so a scrolled grid would make them hit something else and pass without testing anything.
    QCOMPARE(calendar->visualRect(visitCell).center(), inCalendar);
    // The week's schedule arriving after the period was shown fills the grid anew: the period stays
    // the chosen cell, in the middle of the view.
    calendar->calendarModel()->loadWorkList();
    calendar->calendarModel()->loadTimeSlots(0);
    QCoreApplication::processEvents();
    QCOMPARE(calendar->selectionModel()->selectedIndexes(), QModelIndexList{calendar->pickedCell()});
    QCOMPARE(calendar->pressIndex(), calendar->pickedCell());
    QCOMPARE(calendar->visualRect(visitCell).center(), inCalendar);

    // The chosen period stands out: a deep outline around its cell, the cell's own fill inside.
    const QModelIndex picked = calendar->pickedCell();
    QVERIFY(picked.isValid());
    const QImage shown = calendar->viewport()->grab().toImage();
    const QRect box = calendar->visualRect(picked);
    // The picture is measured in device pixels and the cell in logical ones. With a ratio of 2,
    // the point 10, 20 of the grid is read at 20, 40 of the picture.
    const qreal ratio = shown.devicePixelRatio();
    const auto pixel = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    // Four points are read, one pixel inside the middle of each side, so an outline that lacks a
    // side is noticed. The point three outline widths further in must have another colour, which
    // shows that the cell is not simply filled.
    for (const QPoint &edge : {QPoint(box.center().x(), box.top() + 1), QPoint(box.center().x(), box.bottom() - 1),
                               QPoint(box.left() + 1, box.center().y()), QPoint(box.right() - 1, box.center().y())})
        QCOMPARE(pixel(edge.x(), edge.y()), Calendar::pickedCellColour());
    QVERIFY(pixel(box.left() + 3 * Calendar::PickedCellOutline, box.center().y()) != Calendar::pickedCellColour());
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    // The test runs once for each delay and the picture is the same in all of them, so the first
    // row alone saves it.
    if (!folder.isEmpty() && after == 100)
        window->grab().save(folder + QStringLiteral("/mainwindowpickedslot.png"));

    // The second press, at the same spot: on the visit beneath, after a window-system move of
    // no length (a window closed under the resting pointer).
    const QPoint atVisit = inCalendar;
    // The move comes halfway between release and press and has the same position. For a delay of
    // 100 it is stamped start + 90, the press start + 140 and the release start + 180.
    send(calendar->viewport(), QEvent::MouseMove, atVisit, start + 40 + ulong(after) / 2);
    send(calendar->viewport(), QEvent::MouseButtonPress, atVisit, start + 40 + ulong(after));
    send(calendar->viewport(), QEvent::MouseButtonRelease, atVisit, start + 80 + ulong(after));
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    // And once more, well past any double-click.
    send(calendar->viewport(), QEvent::MouseButtonPress, atVisit, start + 80 + ulong(after) + ulong(3 * doubleClick));
    // Three intervals lie between this press and the one before it, so it counts as a new single
    // press. It must open nothing either, which shows that the block ends with a movement and not
    // with time.
    send(calendar->viewport(), QEvent::MouseButtonRelease, atVisit, start + 120 + ulong(after) + ulong(3 * doubleClick));
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    QVERIFY(!calendar->runningDialog());

    // The pointer really moves away and comes back: the visit opens.
    const ulong later = start + 200 + ulong(after) + ulong(6 * doubleClick);
    // Twice the drag distance in both directions, which is well beyond the small jitter of a
    // resting hand.
    const int away = 2 * QApplication::startDragDistance();
    send(calendar->viewport(), QEvent::MouseMove, atVisit + QPoint(away, away), later);
    // The pointer comes back to the same spot, so the press below differs from the refused ones
    // only in the movement before it.
    send(calendar->viewport(), QEvent::MouseMove, atVisit, later + 20);
    send(calendar->viewport(), QEvent::MouseButtonPress, atVisit, later + 40);
    send(calendar->viewport(), QEvent::MouseButtonRelease, atVisit, later + 80);
    // One window in all, and for the known visit. The earlier checks found the list empty, so it
    // must come from this last press.
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().appId(), stored.appId());
    closer.stop();
    // QTest counts its own mouse stamps from this value. It is moved past the stamps used here, so
    // that the first click of the next row or test cannot be joined with the last one into a
    // double-click.
    QTest::lastMouseTimestamp = later + 80 + ulong(4 * doubleClick);
    session.server.reset();
}

void TestMainWindowSession::waitingListBesideTheCalendar()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->installSession();
        server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installPatients(server);
            installSupport(server, std::make_shared<SupportDesk>());
            installXtee(server);
            Data::Patient patient;
            patient.setCommonId(3);
            // The waiting entry has no date and doctor 0, because it has no place in the calendar
            // yet. It is stored before the client connects, so the panel has to find it with its
            // first request.
            Data::Appoint waiting(0, QDate(), patient, 0);
            waiting.setAppStatusId(10);
            waiting.setAppLength(2);
            waiting.setAppComment(QStringLiteral("Valu, helistada"));
            storeAppointment(store, waiting);
        });
    });
    AppRun run({}, seams, false);
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-kati"), "zuvelo");
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    // The demo firm has the waiting list: the panel stands beside the calendar with its context.
    WaitingListWidget *panel = window->waitingList();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QVERIFY(form->hideWaitingList->isVisibleTo(window));
    QCOMPARE(panel->model()->dateFrom(), form->calendar->date());
    QCOMPARE(panel->model()->dateTo(), form->calendar->toDate());
    // The calendar holds doctor ids as text and the panel as numbers. They are compared as sets,
    // so the order of the doctors plays no part.
    QSet<int> shown;
    for (const QString &id : form->calendar->doctorIds())
        shown.insert(id.toInt());
    QCOMPARE(panel->model()->doctors(), shown);
    QTRY_COMPARE_WITH_TIMEOUT(panel->model()->rowCount(), 1, 15000);
    QCOMPARE(panel->model()->appoints().first().appComment(), QStringLiteral("Valu, helistada"));
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window->showNormal();
        window->resize(1400, 860);
        QCoreApplication::processEvents();
        window->grab().save(folder + QStringLiteral("/mainwindowwaitinglist.png"));
    }
    // Checking the button hides the panel at once, so the visibility is read without a wait.
    form->hideWaitingList->setChecked(true);
    QVERIFY(!panel->isVisible());
    server.reset();
}

// "Lisa visiit" of the waiting list for a demo patient: the visit window asks the demo Fund for the
// patient's benefit on its own and shows the remainder; no failure of the query is shown.
void TestMainWindowSession::waitingListAddShowsTheBenefit()
{
    // Declared before the session because the setup lambda writes into it by reference. The test
    // needs the patient as the server has stored her, to put her into the search results later. An
    // id of 0 would mean that there is none with the number asked for.
    Data::Patient patient;
    DemoSession session([&patient](DevServer &server, Store &store) {
        installPatients(server);
        installXtee(server);
        installAppointments(server);
        installAppointDetails(server);
        patient = storedPatient(store, 5);
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("mari")));
    QVERIFY(patient.id() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(MispXteeDialog::directXteeMode(), 15000);
    WaitingListWidget *panel = run->sessionWindow()->waitingList();
    QVERIFY(panel && panel->isVisible());
    // Boxes shown during the login are dropped, so any box found later was raised by adding the
    // visit.
    run.notifier.boxes.clear();
    // The patient is chosen in the search; the visit window is closed once its benefit shows or
    // a box said something.
    QString benefit;
    bool visitWindow = false;
    // One click leads through two modal dialogs in turn, the patient search and the visit window.
    // onNextModal handles a single dialog and stops, so this timer keeps running and acts on
    // whichever of the two is active.
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *search = qobject_cast<SearchPatient *>(modal)) {
            // The result list is filled directly and its first row chosen, so the test does not
            // depend on typing or on the search itself. Accepting the dialog lets the visit window
            // follow.
            PatientTableModel *results = search->patientSearch()->results();
            results->setPatients({patient});
            search->list()->setCurrentIndex(results->index(0, 0));
            search->accept();
        } else if (auto *dialog = qobject_cast<AppointDialog *>(modal)) {
            visitWindow = true;
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("benefitLabel"));
            if (label && label->text().contains(QStringLiteral("ravi:")))
                benefit = label->text();
            // The visit window is left open tick after tick until the benefit's text is there or a
            // box has been shown. Either one ends the wait, so a failed query leads to a reported
            // box and not to a hanging test.
            if (!benefit.isEmpty() || !run.notifier.boxes.isEmpty())
                dialog->reject();
        }
    });
    driver.start();
    // Returns when both dialogs have closed. All the work in between is done by the timer, which
    // has to be running before this line.
    panel->findChild<QAbstractButton *>(QStringLiteral("addAppoint"))->click();
    driver.stop();
    QVERIFY(visitWindow);
    QStringList told;
    for (const auto &box : run.notifier.boxes)
        told << box.title + QLatin1Char('|') + box.text;
    // Checked before the benefit, so when the query failed the report shows the titles and texts
    // of the boxes and not merely an empty benefit.
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    // The prosthetics line may follow when the patient is entitled to it.
    QVERIFY2(benefit.startsWith(QStringLiteral("ravi: 40.00")), qPrintable(benefit));
    server.reset();
}

// "Implantaadi otsing" of the tool bar's menu finds a demo implant's visit and patient.
void TestMainWindowSession::receptionistFindsAnImplant()
{
    // The tooth entries are dated by the server's clock, which is why the setup passes
    // server.now() and not the local time.
    DemoSession session([](DevServer &server, Store &store) {
        installPatients(server);
        installToothEntries(server);
        addDemoToothEntries(store, server.now());
    });
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("kati")));
    MainWindow *window = run->sessionWindow();
    QAction *search = window->form()->actionSearchImp;
    QVERIFY(search->isEnabled());
    search->trigger();
    auto *dialog = window->findChild<SearchImplantDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QLineEdit *>(QStringLiteral("searchImp"))->setText(QStringLiteral("IMP-1001"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("searchImpButton")), Qt::LeftButton);
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("impList"));
    // Exactly one row is expected, so the number typed above has to narrow the list down. The
    // columns are read only after the row has arrived.
    QTRY_COMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("IMP-1001"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("36"));
    QVERIFY(!table->item(0, 2)->text().isEmpty());
    const QString shot = qEnvironmentVariable("ZUVELO_IMPLANT_SHOT");
    if (!shot.isEmpty()) {
        QCoreApplication::processEvents();
        // Grabs the whole screen and not one widget, so the picture shows the search window
        // together with the main window behind it.
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
    }
    // Closing only hides the window: the next opening finds it, emptied.
    dialog->close();
    search->trigger();
    QCOMPARE(window->findChildren<SearchImplantDialog *>().size(), 1);
    // The table pointer was taken before the window was closed and is still used here. That works
    // because the same dialog, with the same table, is shown again.
    QCOMPARE(table->rowCount(), 0);
    server.reset();
}
