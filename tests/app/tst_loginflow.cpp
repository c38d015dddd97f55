// The whole program against the stand-in server: a password login, the code-table refresh and
// the shared lists filled for the session before its window shows.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/login.h"
#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/records/user.h"

class TestLoginFlow : public QObject
{
    Q_OBJECT

private slots:
    void passwordLoginFillsTheSharedLists();
};

void TestLoginFlow::passwordLoginFillsTheSharedLists()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->run([](DevServer &, Store &store) { store.addUser(testDoctor(), QStringLiteral("salajane")); });
    });
    AppRun run({}, seams, false);
    QVERIFY(run->isInitialized());
    QVERIFY(Model::instance());
    // Handed out before the login, as a window made early would hold them.
    QAbstractItemModel *countries = Model::instance()->countryModel();
    QAbstractItemModel *clinics = Model::instance()->clinicListModel();
    QCOMPARE(clinics->rowCount(), 0);
    const int countriesBefore = countries->rowCount();
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-mari"), "salajane");

    QTRY_VERIFY_WITH_TIMEOUT(run->mainWindow() != run->login(), 30000);
    QVERIFY(run->mainWindow()->isVisible());
    QVERIFY(!run->login()->isVisible());
    // The lists the windows share were filled from the stand-in's code tables, not left as
    // they were before the login.
    QCOMPARE(Model::instance()->clinicListModel(), static_cast<ClinicListModel *>(clinics));
    QVERIFY(countries->rowCount() > countriesBefore);
    QVERIFY(Model::instance()->doctorListModel()->rowCount() > 0);
    QVERIFY(!ClinicListModel::clinic(1).name().isEmpty());
    server.reset(); // while the application's loop still runs
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
