// The login window against the stand-in server: a password login up to the hand-over and the
// lock, the Mobile-ID and Smart-ID authentications with their polls, and the directory login
// that the server refuses unless it allows them.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/login.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/enumtexts.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/identity.h"
#include "devserver/mobileid.h"
#include "devserver/signing.h"
#include "idcard/signingsession.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTabWidget>
#include <QTimer>

namespace {

// One code serves as the user's code, the Mobile-ID and Smart-ID input and the directory account,
// so the values the server receives can be compared with it directly.
const QByteArray PersonCode = "48001010005";

// Reads the person's certificate from the server's own folder and converts it from PEM to DER, the
// form in which the tests compare it with what the link and the application kept. A file that
// cannot be opened gives an empty array.
QByteArray personCertificate()
{
    QFile file(QDir(DevServerThread::certificateFolder()).filePath(QStringLiteral("person.crt")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QSslCertificate(file.readAll(), QSsl::Pem).toDer();
}

// The whole program with the stand-in listening; Mari knows the password "abc" and has the
// stand-in's Mobile-ID and Smart-ID.
struct ServedRun
{
    // Members are destroyed in reverse order, so home is made first and goes last, after the
    // application and the server.
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<AppRun> run;

    // The server pointer is still empty when servedLinkStart gets it. mobileId() calls
    // identities() straight after construction, so the server has to be there once AppRun's
    // constructor has returned.
    ServedRun()
    {
        ApplicationSeams seams;
        seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
            server->installCodeTables();
            // The certificate is captured by value, so the call handed to the server carries its
            // own copy and does not depend on this local.
            const QByteArray certificate = personCertificate();
            server->run([certificate](DevServer &server, Store &store) {
                Data::User user = testDoctor();
                user.setFirstName(QStringLiteral("Mari"));
                user.setLastName(QStringLiteral("Maasikas"));
                user.setSsid(PersonCode);
                store.addUser(user, QStringLiteral("abc"));
                installSigning(server);
                installMobileId(server);
                Identities *identities = Identities::of(server);
                identities->addCertificate(certificate);
                // The login window shows this code padded to four digits: 12 becomes
                // "Kontrollkood: 0012".
                identities->controlCode = 12;
            });
        });
        run = std::make_unique<AppRun>(QStringList(), seams, false);
    }

    ~ServedRun()
    {
        // The stand-in's thread is stopped while the application's loop still runs; after the
        // application is gone, its last call never runs and the whole stand-in is lost.
        server.reset();
        run.reset();
    }

    Login *login() const { return (*run)->login(); }
    Application *app() const { return run->app.get(); }

    // Looks a widget up by object name and type below the login window. findChild gives null for
    // an unknown name or another type and the callers use the result directly, so a widget renamed
    // in the form must be renamed here too.
    template <typename T>
    T *field(const char *name) const
    {
        return login()->findChild<T *>(QLatin1String(name));
    }
    QPushButton *button() const { return field<QPushButton>("login"); }

    // The change is captured by reference, so this relies on run() finishing the call before it
    // returns.
    void identities(const std::function<void(Identities &)> &change)
    {
        server->run([&change](DevServer &server, Store &) { change(*Identities::of(server)); });
    }

    // An empty action returns all requests of the type. Otherwise only those whose "action"
    // parameter matches are kept, in the order the server lists them.
    QList<Data::Request> requests(int type, const QString &action = QString())
    {
        QList<Data::Request> found;
        for (const Data::Request &request : server->requests(type)) {
            if (action.isEmpty() || request.parameter(QStringLiteral("action")).toString() == action)
                found << request;
        }
        return found;
    }
};

// Runs a poll that the window armed, after checking its interval; the test does not wait it out.
void firePoll(QTimer *timer, int intervalMs)
{
    // The window arms the timer when an answer arrives, so the wait comes before the interval is
    // read. An inactive timer would still report an old interval.
    QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 10000);
    QCOMPARE(timer->interval(), intervalMs);
    // The timer is stopped first so that its own timeout cannot add a second poll. timeout is a
    // private signal of QTimer and is therefore invoked by name. The direct call runs the
    // connected slot before this function returns, and the slot may arm the timer again.
    timer->stop();
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

} // namespace

// The tests build their own ServedRun, fill in one page of the login window and then compare up to
// three things: the text the window shows, the requests the server received, and what the
// application keeps for the session. Polls are fired by hand through firePoll, so the order of the
// calls in a test is also the order of the server's answers.
class TestLoginServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passwordLoginHandsOverAndLocks();
    void reconnectAsksForPinAgain();
    void mobileId();
    void smartId();
    void directoryLoginNeedsTheServersConsent();
};

// A lookup that finds nobody replaces the real one, so the account running the tests cannot move
// the window to the directory page. With a code found, as in the directory test, the window opens
// on that page by itself.
void TestLoginServices::init()
{
    Login::setDirectoryLookup([] { return QString(); });
}

// The lookup is set through a static function and not on one window, so it would stay for the next
// test.
void TestLoginServices::cleanup()
{
    Login::setDirectoryLookup(nullptr);
}

void TestLoginServices::passwordLoginHandsOverAndLocks()
{
    ServedRun served;
    Login *login = served.login();
    // The input fields are enabled some time after the start, so typing has to wait for that.
    QTRY_VERIFY_WITH_TIMEOUT(served.field<QLineEdit>("userUserNameInput")->isEnabled(), 15000);
    served.field<QTabWidget>("tabBar")->setCurrentIndex(Login::PasswordPage);
    served.field<QLineEdit>("userDBIdInput")->setText(QStringLiteral("demo"));
    served.field<QLineEdit>("userUserNameInput")->setText(QStringLiteral("mari"));
    served.field<QLineEdit>("userPasswordInput")->setText(QStringLiteral("abc"));
    // This login is sent by Return in the password field, while reconnectAsksForPinAgain() clicks
    // the button, so both ways in are covered.
    QTest::keyClick(served.field<QLineEdit>("userPasswordInput"), Qt::Key_Return);

    // The table loading, then the hand-over to the session window.
    QTRY_COMPARE_WITH_TIMEOUT(login->statusText(), QStringLiteral("Palun oota: laen tabeleid"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(served.app()->mainWindow() != login, 30000);
    QVERIFY(!login->isVisible());
    QCOMPARE(served.app()->sessionMethod(), int(Data::PasswordAuthMethod));

    const QList<Data::Request> logins = served.requests(Data::UserLoginType);
    QCOMPARE(logins.size(), 1);
    // The number sent is written out: 1 for a password, and in the other tests 3 for Mobile-ID, 4
    // for the directory and 5 for Smart-ID. A renumbered enum would therefore fail here although
    // the client still compiled.
    QCOMPARE(logins.first().parameter(QStringLiteral("authType")).toInt(), 1);
    // The login name is built from two fields, the database id and the user name, joined by a
    // dash: "demo" and "mari" give "demo-mari".
    QCOMPARE(logins.first().parameter(QStringLiteral("user")).toString(), QStringLiteral("demo-mari"));
    // MD5 of "abc" (RFC 1321).
    QCOMPARE(logins.first().parameter(QStringLiteral("pass")).toByteArray(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(Settings().value(QStringLiteral("Server/LoginType")).toInt(), int(Login::PasswordPage));
    // The stand-in offers one database: nothing to choose, nothing stored.
    QVERIFY(!Settings().contains(QStringLiteral("Server/db")));

    // Locked: the window comes back, names who locked it and forgets the password.
    served.app()->parseCardStatus(4);
    QVERIFY(login->isVisible());
    QCOMPARE(login->statusText(), QStringLiteral("Programmi on lukustanud Mari Maasikas"));
    QVERIFY(served.field<QLineEdit>("userPasswordInput")->text().isEmpty());
    QVERIFY(served.field<QLineEdit>("idPIN1Input")->text().isEmpty());
}

void TestLoginServices::reconnectAsksForPinAgain()
{
    ServedRun served;
    Login *login = served.login();
    QTRY_VERIFY_WITH_TIMEOUT(served.field<QLineEdit>("userUserNameInput")->isEnabled(), 15000);
    served.field<QTabWidget>("tabBar")->setCurrentIndex(Login::PasswordPage);
    served.field<QLineEdit>("userDBIdInput")->setText(QStringLiteral("demo"));
    served.field<QLineEdit>("userUserNameInput")->setText(QStringLiteral("mari"));
    served.field<QLineEdit>("userPasswordInput")->setText(QStringLiteral("abc"));
    served.button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(served.app()->mainWindow() != login, 30000);

    // A reconnect that needs a new card signature brings the login window back for PIN1.
    QWidget *session = served.app()->mainWindow();
    // The link's signal is raised by name, so the test needs no broken connection. Only the
    // application's answer to it is checked.
    QVERIFY(QMetaObject::invokeMethod(served.app()->socket(), "idCardPinRequired"));
    QTRY_VERIFY_WITH_TIMEOUT(login->isVisible(), 5000);
    QVERIFY(!session->isVisible());
    QVERIFY(served.field<QLabel>("idInfo")->text().contains(QStringLiteral("PIN1")));
}

void TestLoginServices::mobileId()
{
    ServedRun served;
    Login *login = served.login();
    // The outcome must be set before the authentication starts. The phone's refusal then arrives
    // with the second poll.
    served.identities([](Identities &identities) { identities.mobileIdResult = QStringLiteral("USER_CANCELLED"); });
    QTRY_VERIFY_WITH_TIMEOUT(served.field<QLineEdit>("mobileIKInput")->isEnabled(), 15000);
    served.field<QTabWidget>("tabBar")->setCurrentIndex(Login::MobileIdPage);
    served.field<QLineEdit>("mobileIKInput")->setText(QString::fromLatin1(PersonCode));
    served.field<QLineEdit>("mobileNoInput")->setText(QStringLiteral("5123456"));
    auto *info = served.field<QLabel>("mobileInfo");
    auto *poll = login->findChild<QTimer *>(QStringLiteral("mobilePoll"));
    QVERIFY(served.button()->isEnabled());
    served.button()->click();

    QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("Kontrollkood: 0012\n(kasutaja tuvastamine)"), 10000);
    QVERIFY(!served.button()->isEnabled());
    // The number is typed without a country code, and the application adds it: "5123456" becomes
    // "+3725123456". The same form goes to the server.
    QCOMPARE(served.app()->mobileNumber, QStringLiteral("+3725123456"));
    const Data::Request start = served.requests(Data::MobileType).first();
    QCOMPARE(start.parameter(QStringLiteral("action")).toString(), QStringLiteral("MobileAuthenticate"));
    QCOMPARE(start.parameter(QStringLiteral("mobile")).toString(), QStringLiteral("+3725123456"));
    QCOMPARE(start.parameter(QStringLiteral("sscode")).toString(), QString::fromLatin1(PersonCode));
    QCOMPARE(start.parameter(QStringLiteral("SKtype")).toString(), QStringLiteral("REST"));

    firePoll(poll, 5000); // answered RUNNING
    firePoll(poll, 5000); // answered COMPLETE, cancelled on the phone
    // The first comparison ties the window to the text of status 7, the second fixes the wording
    // itself. A change of either the status or its text is noticed.
    QTRY_COMPARE_WITH_TIMEOUT(info->text(), Data::authenticationStatusText(7), 10000);
    QCOMPARE(info->text(), QStringLiteral("Autentimine ebaõnnestus - katkestatud kasutaja poolt"));
    QVERIFY(served.button()->isEnabled());
    // A cancelled authentication must not send a login, and the button has to be usable for the
    // next try.
    QVERIFY(served.requests(Data::UserLoginType).isEmpty());

    // The next try starts a new authentication, which the phone confirms.
    served.identities([](Identities &identities) { identities.mobileIdResult = QStringLiteral("OK"); });
    served.button()->click();
    firePoll(poll, 5000);
    firePoll(poll, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(served.app()->mainWindow() != login, true, 30000);
    // Two authentications have been started in this run, the cancelled one and the confirmed one,
    // but only the second led to a login.
    QCOMPARE(served.requests(Data::MobileType, QStringLiteral("MobileAuthenticate")).size(), 2);
    const QList<Data::Request> logins = served.requests(Data::UserLoginType);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().parameter(QStringLiteral("authType")).toInt(), 3);
    QCOMPARE(served.app()->sessionMethod(), int(Data::MobileIdAuthMethod));
    // The phone's certificate arrives as PEM; the person is still known by it.
    QCOMPARE(served.app()->personalCode(), PersonCode);
    // The login goes first, then the signing certificate is asked for and kept by the link.
    QTRY_COMPARE_WITH_TIMEOUT(served.app()->socket()->signingCertificate(), personCertificate(), 10000);
    // The whole request list is searched for the last position of both requests, starting from -1.
    // certificateAt > loginAt >= 0 then proves that both were sent and in which order.
    const QList<Data::Request> all = served.server->requests();
    int loginAt = -1;
    int certificateAt = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).type() == Data::UserLoginType)
            loginAt = i;
        if (all.at(i).parameter(QStringLiteral("action")).toString() == QLatin1String("GetMobileCertificate"))
            certificateAt = i;
    }
    QVERIFY(loginAt >= 0 && certificateAt > loginAt);
    QCOMPARE(served.app()->signingCertificate(), personCertificate());
}

void TestLoginServices::smartId()
{
    ServedRun served;
    Login *login = served.login();
    QTRY_VERIFY_WITH_TIMEOUT(served.field<QLineEdit>("smartidSSID")->isEnabled(), 15000);
    served.field<QTabWidget>("tabBar")->setCurrentIndex(Login::SmartIdPage);
    auto *info = served.field<QLabel>("smartidInfo");
    auto *poll = login->findChild<QTimer *>(QStringLiteral("smartIdPoll"));

    // A person the service does not know.
    served.field<QLineEdit>("smartidSSID")->setText(QStringLiteral("38001010009"));
    // The refusal comes before any poll, and the same window must accept another code straight
    // afterwards.
    served.button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("SmartID viga: kasutajat ei leitud"), 10000);

    served.field<QLineEdit>("smartidSSID")->setText(QString::fromLatin1(PersonCode));
    served.button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("Kontrollkood: 0012\n(kasutaja tuvastamine)"), 10000);
    QCOMPARE(Settings().value(QStringLiteral("Client/country")).toString(), QStringLiteral("EE"));
    firePoll(poll, 5000); // RUNNING
    // After a RUNNING answer the next Smart-ID poll is due in 1000 ms instead of 5000. Mobile-ID
    // keeps 5000 for both, which is why firePoll takes the interval as an argument.
    firePoll(poll, 1000); // COMPLETE with the signature: the login
    // The signed answer sets off two requests, the login and the certificate choice. Waiting for
    // the second lets the login be counted right after it.
    QTRY_COMPARE_WITH_TIMEOUT(served.requests(Data::SmartIDType, QStringLiteral("SmartIDChoice")).size(), 1, 10000);
    const QList<Data::Request> logins = served.requests(Data::UserLoginType);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().parameter(QStringLiteral("authType")).toInt(), 5);
    const Data::Request choice = served.requests(Data::SmartIDType, QStringLiteral("SmartIDChoice")).first();
    // The document number comes from the authentication and is passed on to the choice: here
    // PNOEE-48001010005-MOCK-Q. The signing session has to end up with the same one.
    const QString documentNumber = QStringLiteral("PNOEE-%1-MOCK-Q").arg(QString::fromLatin1(PersonCode));
    QCOMPARE(choice.parameter(QStringLiteral("documentno")).toString(), documentNumber);
    QCOMPARE(choice.parameter(QStringLiteral("sscode")).toString(), QString::fromLatin1(PersonCode));

    // The certificate choice ends without a signature: the link keeps the certificate.
    firePoll(poll, 5000); // RUNNING
    firePoll(poll, 1000); // COMPLETE, no signature
    QTRY_COMPARE_WITH_TIMEOUT(served.app()->socket()->signingCertificate(), personCertificate(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(served.app()->mainWindow() != login, 30000);
    QCOMPARE(served.app()->sessionMethod(), int(Data::SmartIdAuthMethod));
    // The choice also ends in a COMPLETE answer, and that one must not log in a second time.
    QCOMPARE(served.requests(Data::UserLoginType).size(), 1);
    QVERIFY(SigningSession::instance());
    QCOMPARE(SigningSession::instance()->smartIdDocumentNumber(), documentNumber);
}

void TestLoginServices::directoryLoginNeedsTheServersConsent()
{
    // The lookup has to be replaced before ServedRun builds the login window, because the window
    // picks its first page from it.
    Login::setDirectoryLookup([] { return QString::fromLatin1(PersonCode); });
    ServedRun served;
    Login *login = served.login();
    auto *tabs = served.field<QTabWidget>("tabBar");
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), int(Login::DirectoryPage), 15000);
    QCOMPARE(served.field<QLineEdit>("adUser")->text(), QString::fromLatin1(PersonCode));
    QVERIFY(served.button()->isEnabled());
    served.button()->click();
    QTRY_COMPARE_WITH_TIMEOUT(login->statusText(), QStringLiteral("AD seadistuse viga"), 10000);
    QVERIFY(login->isVisible());

    served.identities([](Identities &identities) { identities.directoryLogins = true; });
    // Leaving the page and coming back sets it up anew after the refusal, and the button must then
    // be enabled again.
    tabs->setCurrentIndex(Login::PasswordPage);
    tabs->setCurrentIndex(Login::DirectoryPage);
    QVERIFY(served.button()->isEnabled());
    served.button()->click();
    QTRY_VERIFY_WITH_TIMEOUT(served.app()->mainWindow() != login, 30000);
    QCOMPARE(served.app()->sessionMethod(), int(Data::ActiveDirectoryAuthMethod));
    // last() takes the login that was let in, not the refused first try.
    const Data::Request last = served.requests(Data::UserLoginType).last();
    QCOMPARE(last.parameter(QStringLiteral("authType")).toInt(), 4);
    QCOMPARE(last.parameter(QStringLiteral("ssid")).toByteArray(), PersonCode);
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestLoginServices)
#include "tst_loginservices.moc"
