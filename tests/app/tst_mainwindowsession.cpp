// The whole program against the stand-in server: the demo doctor logs in and the main window
// opens for her with the title, the clinic, the doctors tree and the day's visits.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/calendar/calendar.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/demodata.h"


class TestMainWindowSession : public QObject
{
    Q_OBJECT

private slots:
    void demoDoctorLogsIn();
    void eHealthQuestionAtClosing();
};


void TestMainWindowSession::demoDoctorLogsIn()
{
    TestHome home;
    SettingsSystem().setValue(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = [&server](Socket *) {
        server = std::make_unique<DevServerThread>();
        server->installCodeTables();
        server->installSession();
        server->run([](DevServer &, Store &store) { seedDemoData(store, QStringLiteral("zuvelo")); });
        Settings().setValue(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        Settings().setValue(QStringLiteral("Server/port"), server->port());
    };
    AppRun run({}, seams, false);
    QVERIFY(run->isInitialized());
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-mari"), "zuvelo");

    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    QCOMPARE(window->windowTitle(), QStringLiteral("Mari Maasikas - Demo Hambaravi OÜ - Zuvelo [2.10.38.260810 ]"));
    QVERIFY(form->comboClinicId->count() >= 2);
    QVERIFY(form->clinicWidget->isVisibleTo(window));
    QCOMPARE(form->comboClinicId->currentData(Qt::UserRole).toInt(), 2);
    QCOMPARE(run->clinic().id(), 2);

    // The doctor's own item is chosen: her week, with the demo visits in it.
    DoctorsTreeModel *tree = window->doctorsTreeModel();
    QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Kõik arstid"));
    QCOMPARE(form->groupDoctorsTreeView->currentIndex().data().toString(), QStringLiteral("Maasikas Mari"));
    Calendar *calendar = form->calendar;
    QVERIFY(calendar->isWeekView());
    QCOMPARE(calendar->doctorIds(), QStringList{QStringLiteral("2")});
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    const Data::Appoint first = calendar->appointments().first();
    const int column = int(calendar->date().daysTo(first.appDate()));
    QCOMPARE(calendar->cellText(calendar->rowOf(first.appStart()), column),
             first.appPat().lastName() + QLatin1Char(' ') + first.appPat().firstName() + QStringLiteral(" - ") + first.appComment());

    // The doctor sees her commands; the support action waits for the server's "true".
    QVERIFY(form->actionBillQuick->isVisible());
    QVERIFY(!form->actionManager->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!server->requests(Data::ServerSettingType).isEmpty(), 15000);
    QVERIFY(!form->actionJIRA->isVisible());
    QVERIFY(!server->requests(Data::SetClinicType).isEmpty());
    const Data::Request fetch = server->requests(Data::AppointListType).last();
    QCOMPARE(fetch.parameter(QStringLiteral("doctorId")).toInt(), 2);

    // The stand-in keeps the firm-wide settings to managers; a doctor's own ones are hers.
    const auto store = [&run](Data::SettingLevels level) {
        Data::Request request(Data::SettingType, QString());
        request.setAction(Data::AddAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Setting(level, "Test/key", 1)));
        return run->socket()->wait(request, 10000).status();
    };
    QCOMPARE(store(Data::UserLevel), int(Data::StatusSuccess));
    QCOMPARE(store(Data::FirmLevel), int(Data::StatusFailed));

    const QString shot = qEnvironmentVariable("ZUVELO_MAINWINDOW_SHOT");
    if (!shot.isEmpty()) {
        window->showNormal();
        window->resize(1400, 860);
        QCoreApplication::processEvents();
        window->grab().save(shot);
    }

    // Closing stores the layout on the server.
    QVERIFY(window->close());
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

void TestMainWindowSession::eHealthQuestionAtClosing()
{
    TestHome home;
    SettingsSystem().setValue(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    // The demo firm's address names no country: here it is an Estonian one.
    seams.clinicLookup = [](uint id) {
        Data::Clinic clinic = ClinicListModel::clinic(id);
        if (id == 1)
            clinic.setCountry(49);
        return clinic;
    };
    seams.beforeLinkStart = [&server](Socket *) {
        server = std::make_unique<DevServerThread>();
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
            specialist.setLevel(0x02 | 0x04);
            specialist.setParam(QStringLiteral("speciality"), QByteArray("E430"));
            store.addUser(specialist, QStringLiteral("zuvelo"));
            // Three lines under "0": unconfirmed documents.
            server.setCannedAnswer(Data::XteeListType, QByteArray("0=esimene%0Ateine%0A"));
        });
        Settings().setValue(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        Settings().setValue(QStringLiteral("Server/port"), server->port());
        // The workstation's own clinic wins over the user's last one ("Clinic/ID" 2).
        Settings().setValue(QStringLiteral("Autologin/clinic"), 3);
    };
    AppRun run({}, seams, false);
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-tiiu"), "zuvelo");
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    MainWindow *window = run->sessionWindow();
    QCOMPARE(window->form()->comboClinicId->currentData(Qt::UserRole).toInt(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(run->clinic().id(), 3, 15000);
    QVERIFY(run->isEstonian());
    QTRY_VERIFY_WITH_TIMEOUT(!server->requests(Data::SettingListType).isEmpty(), 15000);
    run->setValue(QByteArray("Etervis/notice"), QVariant(true), 0);
    int documentLists = 0;
    window->setOpener(14, [&documentLists](MainWindow *) { ++documentLists; return nullptr; });

    run.questions.clear();
    run.answer = QMessageBox::Yes;
    QVERIFY(!window->close());
    QCOMPARE(run.questions.size(), 1);
    QCOMPARE(run.questions.first().first, QStringLiteral("E-tervis"));
    QCOMPARE(run.questions.first().second, QStringLiteral("Teil on E-tervise kinnitamata dokumente!\nKas soovite need kinnitada?"));
    QVERIFY(window->isVisible());
    QCOMPARE(documentLists, 1);
    const Data::Request asked = server->requests(Data::XteeListType).last();
    QCOMPARE(asked.parameter(QStringLiteral("doctor")).toInt(), 5);
    QCOMPARE(asked.parameter(QStringLiteral("dateFrom")).toDate().day(), 1);
    QVERIFY(run->value("MainWindow/state", 2, QByteArray()).toByteArray().isEmpty());

    // A settings list that arrives meanwhile replaces the local values: the switch again.
    run->setValue(QByteArray("Etervis/notice"), QVariant(true), 0);
    run.answer = QMessageBox::No;
    QVERIFY(window->close());
    QCOMPARE(run.questions.size(), 2);
    QCOMPARE(documentLists, 1);
    QVERIFY(!run->value("MainWindow/state", 2, QByteArray()).toByteArray().isEmpty());
    server.reset();
}

QTEST_APPLESS_MAIN(TestMainWindowSession)
#include "tst_mainwindowsession.moc"
