// After a login the whole program tells the server's log what it knows of its dump library and
// X-ray bridges and reports the crash of the previous run.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/crashhandler.h"
#include "client/src/app/login.h"
#include "client/src/app/modalbox.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/records/servermessage.h"
#include "data/records/user.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QRegularExpression>

#include "data/stream/requesttype.h"

// The test leaves the traces of a crashed run on disk, starts the application against a served
// link, logs in with a password and then reads back the requests the server recorded. The order
// matters: the dump and the flag must exist before AppRun is built, and the box hook must be set
// before the first dialog. Work on the server's side goes through server->run. At the end the link
// is used the other way: a message pushed by the server has to end in a second box.
class TestLoginDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void loginReportsDiagnosticsAndTheLastCrash();
};

void TestLoginDiagnostics::loginReportsDiagnosticsAndTheLastCrash()
{
    TestHome home;
    // The previous run crashed.
    QDir().mkpath(crashDumpDir());
    const QString dump = crashDumpDir() + QStringLiteral("/1234-5678.dmp");
    {
        // The block destroys both QFile objects, which flushes and closes them, so the application
        // meets complete files when it starts.
        QFile file(dump);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Zuvelo crash dump\nsignal=11\n");
        QFile flag(crashFlagFile());
        QVERIFY(flag.open(QIODevice::WriteOnly));
        // The flag holds the full path of the dump. The report has to quote that path as
        // dump='...' and give the bare name 1234-5678.dmp beside it.
        flag.write(dump.toLatin1());
    }
    int asked = 0;
    QStringList texts;
    // The hook answers in place of a user: it counts the box, keeps its text, presses Yes where
    // there is one and else the first button, and returns the result. It captures two locals by
    // reference, so it may be called only while this method runs.
    ModalBox::setHook([&asked, &texts](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ++asked;
        texts << box->text();
        if (box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
        else
            box->buttons().first()->click();
        return box->result();
    });

    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->run([](DevServer &, Store &store) { store.addUser(testDoctor(), QStringLiteral("salajane")); });
    });
    {
        AppRun run({}, seams, false);
        QVERIFY(run->isInitialized());
        QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
        run->login()->setAuthMethod(Data::PasswordAuthMethod);
        run->socket()->loginWithPassword(QStringLiteral("demo-mari"), "salajane");
        // Other log messages can come before the crash report, so the wait looks at the newest one
        // and its prefix. isEmpty() goes first because last() needs a non-empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!server->requests(Data::LogMessageType).isEmpty()
                                     && server->requests(Data::LogMessageType).last()
                                            .parameter(QStringLiteral("msg")).toString().startsWith(QStringLiteral("Client crashed")),
                                 30000);
        const Data::Request report = server->requests(Data::LogMessageType).last();
        QVERIFY(report.parameter(QStringLiteral("msg")).toString().startsWith(
            QStringLiteral("Client crashed: version=2.10.38.260810 time=")));
        QVERIFY(report.parameter(QStringLiteral("msg")).toString().contains(QStringLiteral("dump='%1' CPU=").arg(dump)));
        QCOMPARE(report.parameter(QStringLiteral("dumpfileAttached")).toBool(), true);
        QCOMPARE(report.parameter(QStringLiteral("dumpfileName")).toString(), QStringLiteral("1234-5678.dmp"));
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(crashFlagFile()));

        QStringList lines;
        for (const Data::Request &request : server->requests(Data::SystemDiagnosticType))
            lines << request.parameter(QStringLiteral("data")).value<Data::SystemDiagnosticMessage>().message();
        const int dbgHelp = lines.indexOf(QStringLiteral("[DbgHelp] present=false path= version= hasMiniDumpWriteDump=false "
                                                         "testDumpOk=false error=dbghelp.dll not found in DLL search path"));
        const int devices = lines.indexOf(QStringLiteral(
            "[XRayDevices] Kodak=false Romexis=false Planmeca=false Twain=false Fimet=false"));
        // indexOf gives -1 for an absent line. Without this check the next one would also hold for
        // -1 and 0.
        QVERIFY(dbgHelp >= 0);
        QVERIFY(devices > dbgHelp);

        // The server's pushes reach the application by the link.
        server->run([](DevServer &server, Store &) {
            Data::ServerMessage message;
            message.setType(14);
            message.setParameters({{QStringLiteral("from"), QStringLiteral("Kati")},
                                   {QStringLiteral("message"), QStringLiteral("Tere")}});
            server.push(QVariant::fromValue(message));
        });
        QTRY_COMPARE_WITH_TIMEOUT(asked, 2, 10000);
        QCOMPARE(texts.last(), QStringLiteral("Kati saatis teile teate!\n\nTere"));
        // The server was declared outside the block and would outlive the application, so it is
        // stopped here while run still exists.
        server.reset();
    }
    ModalBox::setHook(nullptr);
}

QTEST_APPLESS_MAIN(TestLoginDiagnostics)
#include "tst_logindiagnostics.moc"
