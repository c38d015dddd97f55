#pragma once

// Running the whole application inside a test: a private home for its files (data, settings,
// temporary folder), message boxes answered by a recorder, a stand-in ID-card monitor, and
// one Application at a time built from a given command line.

#include "client/src/app/application.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/kit/questions.h"
#include "client/src/app/secretstore.h"
#include "client/src/kit/notifier.h"
#include "tests/support/recordingnotifier.h"
#include "client/src/settings/settings.h"
#include "tests/support/devserverthread.h"
#include "tests/support/messagewatch.h"
#include "client/src/app/login.h"
#include "client/src/link/socket.h"
#include "devserver/appointments.h"
#include "devserver/demodata.h"
#include "devserver/install.h"
#include "devserver/patients.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

class FakeCardMonitor : public CardMonitor
{
public:
    bool context = false;
    int starts = 0;
    int stops = 0;
    QByteArray signingCert; // DER of the card in the reader; empty: no card

    bool openContext() override { return context; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    bool hasCard() const override { return !signingCert.isEmpty(); }
    QString holderName() const override { return QString(); }
    int pin1RetryCount() const override { return 3; }
    QByteArray authenticationCertificate() const override { return QByteArray(); }
    QByteArray signingCertificate() const override { return signingCert; }
    IdCardSigner *signer() override { return nullptr; }

    void sendEvent(int event) { emit readerEvent(event); }
};

// Every file the application writes goes below one temporary folder of this test run.
struct TestHome
{
    QTemporaryDir dir{systemTemp() + QStringLiteral("/zuvelo-test-XXXXXX")};

    // The temporary folder the test started with (each home points TMPDIR into itself).
    static QString systemTemp()
    {
        static const QString path = QDir::tempPath();
        return path;
    }

    TestHome()
    {
        QVERIFY(dir.isValid());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
        QCoreApplication::setApplicationName(QStringLiteral("Zuvelo"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("quorvalent.ee"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvalent"));
    }

    QString dataFolder() const { return dir.filePath(QStringLiteral("data/Quorvalent/Zuvelo")); }
};

// One application from a command line; the link points at a port where nobody listens.
// A stand-in the application talks to is stopped before the application goes: the end of the
// application closes every database connection of the process, the stand-in's store among them,
// while the stand-in's thread may still be using it (the link's last log line reaches it then).
struct AppRun
{
    QList<QByteArray> storage;
    std::vector<char *> argv;
    int argc = 0;
    RecordingNotifier notifier;
    FakeCardMonitor card;
    MemorySecretStore secrets;
    std::unique_ptr<Application> app;
    // The questions of the session windows (title, text), answered with `answer`.
    QList<QPair<QString, QString>> questions;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;

    explicit AppRun(const QStringList &arguments, ApplicationSeams seams = ApplicationSeams(), bool withLink = true)
    {
        storage << QByteArray("zuvelo");
        for (const QString &argument : arguments)
            storage << argument.toLocal8Bit();
        if (withLink)
            storage << QByteArray("host=127.0.0.1") << QByteArray("port=9");
        for (QByteArray &item : storage)
            argv.push_back(item.data());
        argv.push_back(nullptr);
        argc = int(storage.size());
        Notifier::setInstance(&notifier);
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions.append({title, text});
            return answer;
        });
        if (!seams.cardMonitor)
            seams.cardMonitor = &card;
        if (!seams.secrets)
            seams.secrets = &secrets;
        app = std::make_unique<Application>(argc, argv.data(), true, seams);
        // The application's handler prints and sends what is logged; the watch looks first.
        MessageWatch::cover();
    }

    ~AppRun()
    {
        // A test that failed may have left before it stopped its stand-in.
        if (DevServerThread::running() > 0 && !QTest::currentTestFailed())
            qFatal("a stand-in still runs while the application goes: stop it first");
        MessageWatch::uncover();
        app.reset();
        Notifier::setInstance(nullptr);
        Questions::setAsk(Questions::Ask());
    }

    Application *operator->() const { return app.get(); }
};

// The link start of an application that talks to the stand-in: the stand-in's thread needs the
// application's event loop and the link must find it listening, so it starts in between, is set
// up by `setUp` and becomes the link's server. Call it after the TestHome exists.
inline std::function<void(Socket *)> servedLinkStart(std::unique_ptr<DevServerThread> &server,
                                                    const std::function<void(DevServerThread *server)> &setUp)
{
    SettingsSystem().setValue(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    return [&server, setUp](Socket *) {
        server = std::make_unique<DevServerThread>();
        setUp(server.get());
        Settings().setValue(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        Settings().setValue(QStringLiteral("Server/port"), server->port());
    };
}

// The stand-in with the demo practice: code tables, the session's answers and the demo staff
// (password "zuvelo"); `more` adds to it on the server's thread.
inline std::function<void(Socket *)> demoPracticeStart(std::unique_ptr<DevServerThread> &server,
                                                      const std::function<void(DevServer &, Store &)> &more = {})
{
    return servedLinkStart(server, [more](DevServerThread *server) {
        server->installCodeTables();
        server->installSession();
        server->run([more](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            if (more)
                more(server, store);
        });
    });
}

// The whole stand-in, as ./run starts it, over the demo practice (password "zuvelo").
inline std::function<void(Socket *)> wholeStandInStart(std::unique_ptr<DevServerThread> &server)
{
    return servedLinkStart(server, [](DevServerThread *server) {
        bool installed = false;
        server->run([&installed](DevServer &stand, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installed = installStandIn(stand, StandInOptions());
        });
        QVERIFY(installed);
    });
}

// Logs a demo user in with the password once the link is up; true when the session window shows.
inline bool logInToSession(AppRun &run, const QString &user)
{
    // A strict run (CI=true) refuses to start with a hook unset; the log names it.
    if (!run->isInitialized()) {
        qWarning().noquote() << "the program did not start; unset:" << run->unwired().join(QStringLiteral(", "));
        return false;
    }
    if (!QTest::qWaitFor([&run] { return run->socket()->linkState() == Socket::Connected; }, 15000))
        return false;
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-") + user, "zuvelo");
    return QTest::qWaitFor(
        [&run] { return run->mainWindow() != run->login() && run->mainWindow()->isVisible(); }, 30000);
}

// The whole program's session of a test: a home of its own, the stand-in with the demo practice
// (`more` adds to it on the server's thread), the application on it, and `logIn` of a demo user.
// The stand-in stops before the application goes.
struct DemoSession
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<AppRun> run;

    explicit DemoSession(const std::function<void(DevServer &, Store &)> &more = {}, ApplicationSeams seams = {})
    {
        seams.beforeLinkStart = demoPracticeStart(server, more);
        run = std::make_unique<AppRun>(QStringList(), seams, false);
    }
    ~DemoSession()
    {
        server.reset();
        run.reset();
    }

    // True once the user's session window shows.
    bool logIn(const QString &user) { return logInToSession(*run, user); }
};

// The first demo visit of the signed-in doctor in the fortnight from this week's Monday (the demo
// visits `seedDemoAppointments` made from then) whose patient `wanted` takes; no visit when none.
inline Data::Appoint demoVisitOf(DevServerThread *server, const std::function<bool(const Data::Patient &)> &wanted)
{
    Data::Appoint visit;
    server->run([&](DevServer &, Store &store) {
        const QDate today = QDate::currentDate();
        for (const Data::Appoint &a : doctorAppointments(store, today.addDays(1 - today.dayOfWeek()), today.addDays(14),
                                                         {quint16(Socket::user().id())})) {
            if (visit.id() == 0 && a.appPat().id() != 0 && wanted(a.appPat()))
                visit = a;
        }
    });
    return visit;
}

// The first of the doctor's demo visits of today with a patient, the patient as stored, taken
// into the chair ("Aktiivne"); an id of 0 when she has none.
inline Data::Appoint todaysVisitInChair(DevServerThread *server, quint16 doctor)
{
    Data::Appoint visit;
    server->run([&](DevServer &stand, Store &store) {
        const QDate today = stand.now().date();
        for (const Data::Appoint &candidate : doctorAppointments(store, today, today, {doctor})) {
            if (candidate.patientId() != 0) {
                visit = candidate;
                visit.setAppPat(storedPatient(store, quint32(candidate.patientId())));
                break;
            }
        }
    });
    visit.setAppStatusId(2);
    return visit;
}

// The doctor of the tests that need one signed-in user.
inline Data::User testDoctor()
{
    Data::User user;
    user.setId(7);
    user.setUserName(QStringLiteral("mari"));
    user.setLevel(Data::User::DoctorLevel);
    return user;
}

// The child widget of that object name, which the test needs: a missing one ends the run.
template <typename T>
T *namedChild(QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s in %s", name, parent->metaObject()->className());
    return widget;
}
