// The login window on its own: which page allows a login, the database choice, refusals, the
// card states and warnings, the automatic login, the language and the answers of the Mobile-ID
// and Smart-ID services as the link delivers them.

#include "tests/app/apptesting.h"

#include "client/src/app/login.h"
#include "client/src/app/maintainerdialog.h"
#include "client/src/patients/personalcode.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/stream/requesttype.h"
#include "idcard/signingsession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// A card whose PIN1 tries and authentication certificate the test chooses.
class TestCard : public FakeCardMonitor
{
public:
    // The tries left for PIN1; blockedPin sets 0, which stands for a blocked PIN.
    int tries = 3;
    QByteArray authentication;
    QString holder = QStringLiteral("MARI MAASIKAS");

    // A card is present when it has a certificate, so a test inserts one by filling in the
    // authentication field. Status events are sent separately through showCardStatus(), and the
    // two need not agree: blockedPin reports a read card without any certificate.
    bool hasCard() const override { return !authentication.isEmpty(); }
    QString holderName() const override { return holder; }
    int pin1RetryCount() const override { return tries; }
    QByteArray authenticationCertificate() const override { return authentication; }
};

// Gives an empty array when the file cannot be opened. A TestCard filled with that counts as no
// card, so a missing data file shows up as failures in the card tests.
QByteArray testCertificate()
{
    QFile file(QFINDTESTDATA("../idcard/data/auth_rsa.der"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests reach the window's widgets by object name, so these names are part of what the login
// form must keep: renaming a widget there means renaming it here.
template <typename T>
T *field(Login *login, const char *name)
{
    return namedChild<T>(login, name);
}

QPushButton *loginButton(Login *login)
{
    return field<QPushButton>(login, "login");
}

QTabWidget *pages(Login *login)
{
    return field<QTabWidget>(login, "tabBar");
}

// The test says what the link reports; the link's own attempts (to a closed port) stay out.
void detachLink(AppRun &run)
{
    // Cuts the way from the link to the login window only. The other way stays, so a click on the
    // button still hands its data to the socket, where the tests read it back. It has to come
    // after AppRun, which makes both objects.
    QObject::disconnect(run->socket(), nullptr, run->login(), nullptr);
}

// Builds what the link would deliver, for direct calls of the window's slots. The services'
// answers travel in the data; an error code of Smart-ID travels in the parameters.
Data::Response answer(int type, int status, const QVariant &data, const QVariantMap &parameters = {})
{
    Data::Response response(type);
    response.setStatus(status);
    response.setData(data);
    response.setParameters(parameters);
    return response;
}

} // namespace

// Each test makes its own program run and plays the link by calling the login window's slots
// directly, so no server is needed. What a run would leave behind, its settings, goes with the
// home that init() makes new for every row.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void personalCodes_data();
    void personalCodes();
    void enableLogin_data();
    void enableLogin();
    void directoryPage_data();
    void directoryPage();
    void databaseChoice_data();
    void databaseChoice();
    void passwordPageStoresTheCardPagesChoice();
    void connectionKeepsAReadyPage();
    void refusals_data();
    void refusals();
    void throttled_data();
    void throttled();
    void cardStates_data();
    void cardStates();
    void blockedPin();
    void certificateExpiry_data();
    void certificateExpiry();
    void automaticLogin_data();
    void automaticLogin();
    void languageChoice_data();
    void languageChoice();
    void phoneNumbers_data();
    void phoneNumbers();
    void mobileIdAnswers();
    void smartIdErrors_data();
    void smartIdErrors();
    void smartIdEndResults_data();
    void smartIdEndResults();
    void smartIdCertificateChoiceOnly();
    void pagesLookRight();
    void versionButtonOpensTheSelfUpdate();

private:
    std::unique_ptr<TestHome> m_home;
};

void TestLogin::init()
{
    m_home = std::make_unique<TestHome>();
    // By default no directory code is found, so the result does not depend on the account the
    // tests run under. Tests of the directory page set a lookup of their own before they make the
    // program. The hook is static and outlives a run, hence the reset in cleanup().
    Login::setDirectoryLookup([] { return QString(); });
}

void TestLogin::cleanup()
{
    Login::setDirectoryLookup(nullptr);
    m_home.reset();
}

// The last digit is checked by weights. For 38001010009 the sum is 3*1 + 8*2 + 1*5 + 1*7 = 31,
// which leaves 9 when divided by 11, the last digit. For 60101010006 the first sum is 21, which
// leaves 10 and calls for the second set of weights: 6*3 + 1*5 + 1*7 + 1*9 = 39 leaves 6, again
// the last digit.
void TestLogin::personalCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first round") << "38001010009" << true;
    QTest::newRow("second round") << "49002020220" << true;
    QTest::newRow("2000s") << "60101010006" << true;
    QTest::newRow("wrong check digit") << "38001010008" << false;
    QTest::newRow("no such day") << "38002300001" << false;
    QTest::newRow("century 9") << "98001010009" << false;
    QTest::newRow("century 0") << "08001010009" << false;
    QTest::newRow("ten digits") << "3800101000" << false;
    QTest::newRow("letter") << "3800101000a" << false;
}

void TestLogin::personalCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(isValidPersonalCode(code), valid);
}

// The page is the tab's index: 0 card, 1 Mobile-ID, 2 Smart-ID, 3 password. The rows probe the
// edges of each page's rule, such as a PIN of 4 to 12 digits: 4 and 12 pass, 3 and 13 do not.
void TestLogin::enableLogin_data()
{
    QTest::addColumn<int>("page");
    // The part before the equals sign is the widget's object name, the part after it the text to
    // type.
    QTest::addColumn<QStringList>("fields"); // "name=text"
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("PIN 4") << 0 << QStringList{"idPIN1Input=1234"} << true << true;
    QTest::newRow("PIN 12") << 0 << QStringList{"idPIN1Input=123456789012"} << true << true;
    QTest::newRow("PIN 3") << 0 << QStringList{"idPIN1Input=123"} << true << false;
    QTest::newRow("PIN 13") << 0 << QStringList{"idPIN1Input=1234567890123"} << true << false;
    QTest::newRow("PIN letter") << 0 << QStringList{"idPIN1Input=12a4"} << true << false;
    QTest::newRow("PIN offline") << 0 << QStringList{"idPIN1Input=1234"} << false << false;
    const QString code = QStringLiteral("mobileIKInput=38001010009");
    QTest::newRow("mobile 5") << 1 << QStringList{code, "mobileNoInput=5123456"} << true << true;
    QTest::newRow("mobile 3725") << 1 << QStringList{code, "mobileNoInput=3725123456"} << true << true;
    QTest::newRow("mobile +3725") << 1 << QStringList{code, "mobileNoInput=+3725123456"} << true << true;
    // The button asks for an Estonian mobile number, one that goes on with 5 after the country
    // code. So this number keeps it disabled, though normalisedPhoneNumber() would pass it on
    // unchanged.
    QTest::newRow("mobile +358") << 1 << QStringList{code, "mobileNoInput=+358401234567"} << true << false;
    QTest::newRow("mobile +3726") << 1 << QStringList{code, "mobileNoInput=+3726123456"} << true << false;
    QTest::newRow("mobile bad code") << 1 << QStringList{"mobileIKInput=38001010008", "mobileNoInput=5123456"} << true
                                     << false;
    QTest::newRow("mobile no phone") << 1 << QStringList{code} << true << false;
    // One letter is enough on this page; the code is not held to the rules of a personal code
    // before it is sent.
    QTest::newRow("Smart-ID code") << 2 << QStringList{"smartidSSID=x"} << true << true;
    QTest::newRow("Smart-ID empty") << 2 << QStringList{} << true << false;
    QTest::newRow("password both") << 3 << QStringList{"userUserNameInput=mari", "userPasswordInput=p"} << true << true;
    // The clinic code may be given or left out: this row and the one above it both allow the
    // login.
    QTest::newRow("password, clinic code") << 3
                                           << QStringList{"userDBIdInput=demo", "userUserNameInput=mari",
                                                          "userPasswordInput=p"}
                                           << true << true;
    QTest::newRow("password no user") << 3 << QStringList{"userPasswordInput=p"} << true << false;
    QTest::newRow("password no password") << 3 << QStringList{"userUserNameInput=mari"} << true << false;
}

void TestLogin::enableLogin()
{
    QFETCH(int, page);
    QFETCH(QStringList, fields);
    QFETCH(bool, connected);
    QFETCH(bool, enabled);

    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    // The connection and the page are set first and the fields filled last, so the button has to
    // follow each change of a text, not just a change of page or connection.
    login->showSocketState(connected ? Socket::Connected : Socket::Disconnected);
    pages(login)->setCurrentIndex(page);
    for (const QString &entry : fields) {
        // Splits at the first equals sign, so the typed text could itself hold one.
        const int equals = entry.indexOf(QLatin1Char('='));
        field<QLineEdit>(login, entry.left(equals).toLatin1().constData())->setText(entry.mid(equals + 1));
    }
    QCOMPARE(loginButton(login)->isEnabled(), enabled);
}

void TestLogin::directoryPage_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("found") << "38001010009";
    QTest::newRow("not a personal code, still sent") << "abc";
    QTest::newRow("none") << "";
}

void TestLogin::directoryPage()
{
    QFETCH(QString, code);
    // Set before the program is made, so the window finds it whenever it asks. The code is copied
    // into the lambda, because the hook stays in place until cleanup().
    Login::setDirectoryLookup([code] { return code; });
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    const bool found = !code.isEmpty();
    login->showSocketState(Socket::Connected);
    // Compared with the flag rather than verified, so one line covers both outcomes: with a code
    // the page is open and chosen, without one it is neither.
    QCOMPARE(pages(login)->isTabEnabled(Login::DirectoryPage), found);
    QCOMPARE(pages(login)->currentIndex() == Login::DirectoryPage, found);
    QCOMPARE(field<QLineEdit>(login, "adUser")->text(), code);
    QCOMPARE(field<QLabel>(login, "adInfo")->text(),
             found ? QStringLiteral("Palun sisene") : QStringLiteral("Ei leitud isikukoodi Active Directorie-st"));
    QCOMPARE(loginButton(login)->isEnabled(), found);
    if (!found)
        return;
    loginButton(login)->click();
    QCOMPARE(login->authMethod(), int(Data::ActiveDirectoryAuthMethod));
    // The code goes to the link just as the lookup gave it, "abc" included; judging it is left to
    // the other side.
    QCOMPARE(run->socket()->ssid(), code.toLatin1());
}

// The indexes count in the list sorted by name: Alfa 0, Mu 1, Zeta 2. A stored 2 therefore means
// Zeta with key k1, and db=Mu overrides it with index 1 and key k3. An unknown name gives no
// choice at all, -1 and an empty key; it does not fall back to the stored 0.
void TestLogin::databaseChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("storedIndex");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<QByteArray>("expectedKey");
    QTest::newRow("stored index") << QStringList{} << 2 << 2 << QByteArray("k1");
    QTest::newRow("argument") << QStringList{"db=Mu"} << 2 << 1 << QByteArray("k3");
    QTest::newRow("argument, unknown name") << QStringList{"db=Nope"} << 0 << -1 << QByteArray();
    QTest::newRow("stored index out of range") << QStringList{} << 7 << -1 << QByteArray();
}

void TestLogin::databaseChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, storedIndex);
    QFETCH(int, expectedIndex);
    QFETCH(QByteArray, expectedKey);

    // Stored before the program starts, as a choice left by an earlier session would be.
    Settings().setValue(QStringLiteral("Server/db"), storedIndex);
    TestCard card;
    card.context = true;
    card.authentication = testCertificate();
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run(arguments, seams);
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    // The PIN field opens once a card has been read on a live connection, so both are reported
    // before the PIN is typed.
    login->showCardStatus(3);
    pages(login)->setCurrentIndex(Login::IdCardPage);
    field<QLineEdit>(login, "idPIN1Input")->setText(QStringLiteral("1234"));

    // The list arrives as Zeta, Alfa, Mu, neither sorted by name nor in reverse, so a window that
    // showed it as received would fail the check of the names.
    login->showDatabases({{QStringLiteral("k1"), QStringLiteral("Zeta")},
                          {QStringLiteral("k2"), QStringLiteral("Alfa")},
                          {QStringLiteral("k3"), QStringLiteral("Mu")}});
    QCOMPARE(login->statusText(), QStringLiteral("Vali andmebaas"));
    QVERIFY(loginButton(login)->isEnabled());
    auto *idBox = field<QComboBox>(login, "idDBInput");
    QVERIFY(!idBox->isHidden());
    // Only the shown page offers its box, though the others already hold the same list and choice.
    QVERIFY(field<QComboBox>(login, "mobileDBInput")->isHidden());
    // One list, sorted by name, behind every page's box.
    QStringList names;
    for (int i = 0; i < idBox->count(); ++i)
        names << idBox->itemText(i);
    QCOMPARE(names, (QStringList{"Alfa", "Mu", "Zeta"}));
    for (const char *name : {"mobileDBInput", "smartidDB", "adDBInput"}) {
        // The very same model object, not an equal copy, so the boxes cannot come to hold
        // different lists.
        QCOMPARE(field<QComboBox>(login, name)->model(), idBox->model());
        QCOMPARE(field<QComboBox>(login, name)->currentIndex(), expectedIndex);
    }
    QCOMPARE(idBox->currentIndex(), expectedIndex);
    // The PIN already given serves the repeated login.
    QVERIFY(field<QLineEdit>(login, "idPIN1Input")->isReadOnly());

    // This is the repeated login after the list: it carries the key of the chosen database to the
    // socket and stores the choice for the next start.
    loginButton(login)->click();
    QCOMPARE(login->authMethod(), int(Data::IdCardAuthMethod));
    QCOMPARE(run->socket()->database(), expectedKey);
    // What is stored is the position in the sorted list. With no choice that is -1, so in the row
    // with the unknown name the earlier 0 is overwritten.
    QCOMPARE(Settings().value(QStringLiteral("Server/db")).toInt(), expectedIndex);

    // The login's outcome ends the PIN's use: it is gone, and a new one can be typed.
    login->accessDenied(QStringLiteral("CARD_CERT_INVALID"));
    QVERIFY(field<QLineEdit>(login, "idPIN1Input")->text().isEmpty());
    QVERIFY(!field<QLineEdit>(login, "idPIN1Input")->isReadOnly());
}

void TestLogin::passwordPageStoresTheCardPagesChoice()
{
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    pages(login)->setCurrentIndex(Login::PasswordPage);
    login->showDatabases({{QStringLiteral("a"), QStringLiteral("Alfa")}, {QStringLiteral("b"), QStringLiteral("Beta")}});
    // The choice is made through the card page's box, which shares its list with the others. That
    // it is hidden on this page does not matter: the login below stores its index, 1 for Beta.
    field<QComboBox>(login, "idDBInput")->setCurrentIndex(1);
    // The password page has no box of its own.
    QVERIFY(field<QComboBox>(login, "idDBInput")->isHidden());
    field<QLineEdit>(login, "userUserNameInput")->setText(QStringLiteral("mari"));
    field<QLineEdit>(login, "userPasswordInput")->setText(QStringLiteral("p"));
    loginButton(login)->click();
    QCOMPARE(login->authMethod(), int(Data::PasswordAuthMethod));
    QCOMPARE(Settings().value(QStringLiteral("Server/db")).toInt(), 1);
}

void TestLogin::connectionKeepsAReadyPage()
{
    // A connection that finds no directory code leaves the login of a filled page possible.
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    pages(login)->setCurrentIndex(Login::PasswordPage);
    field<QLineEdit>(login, "userUserNameInput")->setText(QStringLiteral("mari"));
    field<QLineEdit>(login, "userPasswordInput")->setText(QStringLiteral("p"));
    // The link drops and returns while the page is filled in. Each state makes the window work out
    // the button again, and after the second it must come back without another key press.
    login->showSocketState(Socket::Disconnected);
    login->showSocketState(Socket::Connected);
    QVERIFY(!pages(login)->isTabEnabled(Login::DirectoryPage));
    QVERIFY(loginButton(login)->isEnabled());
}

// Known causes have a text of their own; any other is shown as it came, behind a general phrase.
// One of them, the address rule, also opens a message box, because its explanation is too long for
// the page's label.
void TestLogin::refusals_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("box");
    QTest::newRow("limit") << "authFailLimitExceeded" << "Liiga palju vigaseid sisenemisi" << false;
    QTest::newRow("AD") << "adBadConfig" << "AD seadistuse viga" << false;
    QTest::newRow("IP") << "ipNotAllowed" << "Lubamatu IP-aadress" << true;
    QTest::newRow("validation") << "CARD_CERT_VALIDATION_FAILED" << "Sertifikaadi valideerimine ebaõnnestus" << false;
    QTest::newRow("invalid") << "CARD_CERT_INVALID" << "Sertifikaat ei kehti" << false;
    QTest::newRow("other") << "somethingElse" << "Puudub ligipääs: somethingElse" << false;
    // Causes are matched to the letter: in lower case this one is unknown, so it gets the general
    // phrase and no box.
    QTest::newRow("case matters") << "ipnotallowed" << "Puudub ligipääs: ipnotallowed" << false;
}

void TestLogin::refusals()
{
    QFETCH(QString, cause);
    QFETCH(QString, text);
    QFETCH(bool, box);
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    pages(login)->setCurrentIndex(Login::PasswordPage);
    field<QLineEdit>(login, "userUserNameInput")->setText(QStringLiteral("mari"));
    field<QLineEdit>(login, "userPasswordInput")->setText(QStringLiteral("p"));
    loginButton(login)->click();
    // A click disables the button until an answer comes, which keeps a second login from starting
    // beside the first. The check after the refusal depends on this, as it shows the button coming
    // back.
    QVERIFY(!loginButton(login)->isEnabled());

    login->accessDenied(cause);
    QCOMPARE(login->statusText(), text);
    QCOMPARE(field<QLabel>(login, "userInfo")->text(), text);
    QCOMPARE(run.notifier.boxes.size(), box ? 1 : 0);
    if (box) {
        QCOMPARE(run.notifier.boxes.first().title, QStringLiteral("Puudub ligipääs"));
        QCOMPARE(run.notifier.boxes.first().text,
                 QStringLiteral("Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.\nTeie arvuti ei "
                                "kuulu lubatud aadresside nimekirja"));
    }
    // With every field still filled, the user may try again at once.
    QVERIFY(loginButton(login)->isEnabled());
    QCOMPARE(login->statusText(), text);
    // Emptying one field disables the button again, so the refusal did not simply switch it on:
    // the page's rule is in force.
    field<QLineEdit>(login, "userPasswordInput")->clear();
    QVERIFY(!loginButton(login)->isEnabled());
}

// The seconds from the server go into the text unchanged, 12 in the first row and 3 in the second.
// The flag chooses between the two sentences.
void TestLogin::throttled_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << 12 << false << "Liiga palju vigaseid sisenemisi. Proovige uuesti 12 sekundi pärast.";
    QTest::newRow("held back")
        << 3 << true
        << "Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie sisselogimist kontrollitakse 3 sekundi "
           "pärast, palun oodake.";
}

// The throttle's answer says how long to wait: a refused login may be tried again (the button
// comes back), one held back is still under way (the button stays pressed).
void TestLogin::throttled()
{
    QFETCH(int, seconds);
    QFETCH(bool, delayed);
    QFETCH(QString, text);
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    pages(login)->setCurrentIndex(Login::PasswordPage);
    field<QLineEdit>(login, "userUserNameInput")->setText(QStringLiteral("mari"));
    field<QLineEdit>(login, "userPasswordInput")->setText(QStringLiteral("p"));
    loginButton(login)->click();
    QVERIFY(!loginButton(login)->isEnabled());

    login->loginThrottled(seconds, delayed);
    QCOMPARE(login->statusText(), text);
    QCOMPARE(field<QLabel>(login, "userInfo")->text(), text);
    // When the login is held back, its answer is still to come, and an enabled button would let
    // the user send another one meanwhile.
    QCOMPARE(loginButton(login)->isEnabled(), !delayed);
    QVERIFY(run.notifier.boxes.isEmpty());
}

// The numbers are the card monitor's events as showCardStatus() takes them. Only event 3 on a live
// connection opens the PIN field; while connecting, the same event shows the connection's text.
void TestLogin::cardStates_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pinEnabled");
    QTest::newRow("0 no service") << 0 << true << "ID teenus ei tööta" << false;
    QTest::newRow("1 no reader") << 1 << true << "ID kaardi lugejat ei leitud" << false;
    QTest::newRow("2 no card") << 2 << true << "Sisesta ID kaart" << false;
    QTest::newRow("3 card read") << 3 << true << "Sisestage PIN1" << true;
    QTest::newRow("3 while connecting") << 3 << false << "Loon ühendust serveriga" << false;
    QTest::newRow("4 card removed") << 4 << true << "ID kaart eemaldati lugejast" << false;
}

void TestLogin::cardStates()
{
    QFETCH(int, event);
    QFETCH(bool, connected);
    QFETCH(QString, text);
    QFETCH(bool, pinEnabled);
    TestCard card;
    card.context = true;
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    // Starts each row from the same state, connected and without a card, so that what is checked
    // below comes from the row's own connection state and event.
    login->showCardStatus(2);
    login->showSocketState(connected ? Socket::Connected : Socket::Connecting);
    login->showCardStatus(event);
    QCOMPARE(login->cardText(), text);
    QCOMPARE(field<QLineEdit>(login, "idPIN1Input")->isEnabled(), pinEnabled);
    // The holder's name appears together with the PIN field. In the other rows it must be empty,
    // so that a removed card leaves no name behind.
    QCOMPARE(field<QLineEdit>(login, "idIKInput")->text(),
             pinEnabled ? QStringLiteral("MARI MAASIKAS") : QString());
    QVERIFY(!field<QLineEdit>(login, "idIKInput")->isEnabled());
    if (!connected) {
        // The card waits for the connection.
        card.authentication = testCertificate();
        login->showSocketState(Socket::Connected);
        QCOMPARE(login->cardText(), QStringLiteral("Sisestage PIN1"));
        QVERIFY(field<QLineEdit>(login, "idPIN1Input")->isEnabled());
    }
}

void TestLogin::blockedPin()
{
    TestCard card;
    card.context = true;
    // With no tries left the window must not take a PIN at all: the field stays closed though the
    // card is read and the link is up, and a box tells the user how to unblock it.
    card.tries = 0;
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    login->showCardStatus(3);
    QVERIFY(!field<QLineEdit>(login, "idPIN1Input")->isEnabled());
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.first().title, QStringLiteral("Zuvelo"));
    QCOMPARE(run.notifier.boxes.first().text,
             QStringLiteral("PIN1 on blokeeritud!\nPIN1 lahti blokeerimiseks käivitage ID kaardi utiliit."));
}

// The days are counted back from the end of validity: -1 puts the clock one day after it, 10 and
// 40 before it. The warning covers the last month, so 40 days give no box.
void TestLogin::certificateExpiry_data()
{
    QTest::addColumn<int>("daysBeforeExpiry");
    QTest::addColumn<QString>("text"); // start of the box's text; empty: no box
    // The certificate ends at 22:29 UTC on 13 December 2036, in Tallinn on the 14th.
    QTest::newRow("expired") << -1 << "Teie ID kaardi sertifikaadid on aegunud (14.12.2036)\nSertifikaate saate uuendada "
                                     "Politsei- ja Piirivalveametis";
    QTest::newRow("within a month") << 10 << "Teie ID kaardi sertifikaadid hakkavad aeguma (14.12.2036)<br />Sertifikaate "
                                            "saate uuendada aadressil <a href=";
    QTest::newRow("later") << 40 << "";
}

void TestLogin::certificateExpiry()
{
    QFETCH(int, daysBeforeExpiry);
    QFETCH(QString, text);
    TestCard card;
    card.context = true;
    card.authentication = testCertificate();
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    AppRun run({}, seams);
    detachLink(run);
    const QDateTime expiry = QSslCertificate(card.authentication, QSsl::Der).expiryDate();
    // The clock is set before the card is read, because the warning is decided then. The end is
    // 22:29 UTC, which is 00:29 on the next day in Tallinn's winter time, hence the 14th in the
    // texts.
    run->setDateTime(expiry.addDays(-daysBeforeExpiry));
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    login->showCardStatus(3);
    if (text.isEmpty()) {
        QVERIFY(run.notifier.boxes.isEmpty());
        return;
    }
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.first().title, QStringLiteral("Zuvelo"));
    QVERIFY2(run.notifier.boxes.first().text.startsWith(text), qPrintable(run.notifier.boxes.first().text));
    // Once in the window's life: another card gets no warning.
    login->showCardStatus(4);
    login->showCardStatus(3);
    QCOMPARE(run.notifier.boxes.size(), 1);
}

// The automatic login needs the clinic code, the user name and the password together; each later
// row leaves out one of them and must end on the user's usual page.
void TestLogin::automaticLogin_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("all three") << "demo" << "reception" << "pw" << true;
    QTest::newRow("no password") << "demo" << "reception" << "" << false;
    QTest::newRow("no clinic code") << "" << "reception" << "pw" << false;
    QTest::newRow("no user") << "demo" << "" << "pw" << false;
}

void TestLogin::automaticLogin()
{
    QFETCH(QString, db);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, automatic);
    {
        // Written in a block of its own, so this Settings object is gone before the program starts
        // and reads the values.
        Settings settings;
        // The stored page is Smart-ID on purpose: an automatic login has to move away from it to
        // the password page, so the page alone tells whether one took place.
        settings.setValue(QStringLiteral("Server/LoginType"), int(Login::SmartIdPage));
        if (!db.isEmpty())
            settings.setValue(QStringLiteral("Autologin/DB"), db);
        if (!user.isEmpty())
            settings.setValue(QStringLiteral("Autologin/Username"), user);
    }
    // The password is kept in the secret store, apart from the settings that hold the other two.
    // The store is declared before the run that gets a pointer to it, so it is destroyed after the
    // run.
    MemorySecretStore secrets;
    if (!password.isEmpty())
        secrets.write(QStringLiteral("Autologin/Password"), password);
    ApplicationSeams seams;
    seams.secrets = &secrets;
    AppRun run({}, seams);
    // The link is not detached here, because the automatic login happens while the program starts,
    // before a test could cut anything.
    Login *login = run->login();
    QCOMPARE(pages(login)->currentIndex(), automatic ? int(Login::PasswordPage) : int(Login::SmartIdPage));
    // 0 means that no login has been tried.
    QCOMPARE(login->authMethod(), automatic ? int(Data::PasswordAuthMethod) : 0);
    QCOMPARE(field<QLineEdit>(login, "userPasswordInput")->isReadOnly(), automatic);
    if (!automatic)
        return;
    QCOMPARE(field<QLineEdit>(login, "userDBIdInput")->text(), db);
    QCOMPARE(field<QLineEdit>(login, "userUserNameInput")->text(), user);

    // When the server forbids the automatic login, the password and the user name are forgotten,
    // so the next start does not try again. The clinic code stays stored.
    login->Autologinblocked();
    QCOMPARE(login->statusText(), QStringLiteral("Autologin keelatud"));
    QVERIFY(field<QLineEdit>(login, "userPasswordInput")->text().isEmpty());
    QVERIFY(secrets.read(QStringLiteral("Autologin/Password")).isEmpty());
    QVERIFY(!Settings().contains(QStringLiteral("Autologin/Username")));
    QCOMPARE(Settings().value(QStringLiteral("Autologin/DB")).toString(), db);
    // The field stays closed to typing after the refusal, although the stored name is already
    // gone.
    QVERIFY(field<QLineEdit>(login, "userUserNameInput")->isReadOnly());
}

// A stored language that is not offered leaves the box without a choice and is replaced by
// Estonian, in the settings as well as in the running program.
void TestLogin::languageChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("after");
    QTest::newRow("Estonian") << "et" << "Eesti keel" << "et";
    QTest::newRow("English") << "en" << "English" << "en";
    QTest::newRow("Russian") << "ru" << "Russian" << "ru";
    QTest::newRow("Finnish is not offered") << "fi" << "" << "et";
    QTest::newRow("Swedish is not offered") << "se" << "" << "et";
}

void TestLogin::languageChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, item);
    QFETCH(QString, after);
    Settings().setValue(QStringLiteral("Client/language"), stored);
    AppRun run({});
    auto *box = field<QComboBox>(run->login(), "languageBox");
    QCOMPARE(box->currentText(), item);
    QCOMPARE(Settings().value(QStringLiteral("Client/language")).toString(), after);
    QCOMPARE(run->language(), after);
    // Dates speak it too, whatever the machine's own locale (the tests run in C).
    const QDate friday(2026, 12, 18);
    const QString longDate = QStringLiteral("dddd, d. MMMM yyyy");
    if (after == QLatin1String("et"))
        QCOMPARE(QLocale().toString(friday, longDate), QStringLiteral("reede, 18. detsember 2026"));
    else
        QCOMPARE(QLocale().language(), QLocale(after).language());

    // The spy is made after the start, so it counts the user's change and not the choice made
    // while the window was built.
    QSignalSpy changed(run->login(), &Login::languageChanged);
    // Picks an entry other than the current one, as setting the same index again sends no signal:
    // 0 when English is shown, otherwise 1. This needs the entry at index 1 to be neither the
    // Estonian nor the Russian one.
    box->setCurrentIndex(box->findText(QStringLiteral("English")) == box->currentIndex() ? 0 : 1);
    QCOMPARE(changed.count(), 1);
    const QString chosen = Login::languageCode(box->currentText());
    QCOMPARE(Settings().value(QStringLiteral("Client/language")).toString(), chosen);
    QCOMPARE(run->language(), chosen);
    QCOMPARE(QLocale().toString(friday, longDate), chosen == QLatin1String("et") ? QStringLiteral("reede, 18. detsember 2026")
                                                                                 : QLocale(chosen).toString(friday, longDate));
    // The window speaks the chosen language, Qt's own buttons included.
    QCOMPARE(loginButton(run->login())->text(), chosen == QLatin1String("en") ? QStringLiteral("Log in")
                                                                              : QStringLiteral("Logi sisse"));
    // This text belongs to Qt's own context, so it checks that Qt's translation was exchanged
    // along with the program's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"),
             chosen == QLatin1String("et") ? QStringLiteral("&Jah") : QStringLiteral("&Yes"));
}

// The number is brought to the international form: 51234567 gets +372 in front, 37251234567 just
// the plus sign, and a number that already starts with a plus stays as it is.
void TestLogin::phoneNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("5") << "51234567" << "+37251234567";
    QTest::newRow("3725") << "37251234567" << "+37251234567";
    QTest::newRow("+3725") << "+37251234567" << "+37251234567";
    QTest::newRow("other") << "+358401234567" << "+358401234567";
}

void TestLogin::phoneNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(Login::normalisedPhoneNumber(typed), sent);
}

// Walks through one Mobile-ID login in order: a refusal, the control code, an unfinished state,
// the completed authentication, and the repeated login after a choice of database. The steps build
// on one another, since the window keeps the code's text and later the certificate between them.
void TestLogin::mobileIdAnswers()
{
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->showSocketState(Socket::Connected);
    pages(login)->setCurrentIndex(Login::MobileIdPage);
    auto *info = field<QLabel>(login, "mobileInfo");
    auto *poll = login->findChild<QTimer *>(QStringLiteral("mobilePoll"));
    QVERIFY(poll);

    // Not connected: the link answers at once with its empty failure.
    login->receivedMobileStatus(answer(Data::MobileType, Data::StatusFailed, QStringLiteral("Vigane telefoninumber")));
    QCOMPARE(info->text(), QStringLiteral("Vigane telefoninumber"));

    // Makes the data of an answer: the name of the request it belongs to, and one further entry,
    // either the control code or the service's own status.
    const auto action = [](const QString &name, const QString &key, const QVariant &value) {
        return QVariantMap{{QStringLiteral("action"), name}, {key, value}};
    };
    login->receivedMobileStatus(answer(Data::MobileType, Data::StatusSuccess,
                                       action(QStringLiteral("MobileAuthenticate"), QStringLiteral("code"), 12345)));
    QCOMPARE(info->text(), QStringLiteral("Kontrollkood: 12345\n(kasutaja tuvastamine)"));
    QVERIFY(poll->isActive());
    // The timer is stopped by hand after it was seen running. No poll then goes out during the
    // test, and the next check shows that the following answer did not start it again.
    poll->stop();
    // A state other than the two named ends the flow quietly.
    login->receivedMobileStatus(answer(Data::MobileType, Data::StatusSuccess,
                                       action(QStringLiteral("GetMobileAuthenticateStatus"), QStringLiteral("data"),
                                              QVariantMap{{QStringLiteral("state"), QStringLiteral("EXPIRED")}})));
    QVERIFY(!poll->isActive());
    QCOMPARE(info->text(), QStringLiteral("Kontrollkood: 12345\n(kasutaja tuvastamine)"));
    // The button stays disabled after this answer, as it was while the login was under way.
    QVERIFY(!loginButton(login)->isEnabled());

    // A completed authentication is handed to the link; a later login action (after a
    // database choice, say) sends the same certificate and signature without a new one.
    const QByteArray certificate = testCertificate();
    // A complete answer carries the certificate and the signature in Base64. The window decodes
    // them before it hands them on, so the socket's certificate equals the file's bytes.
    login->receivedMobileStatus(answer(
        Data::MobileType, Data::StatusSuccess,
        action(QStringLiteral("GetMobileAuthenticateStatus"), QStringLiteral("data"),
               QVariantMap{{"state", "COMPLETE"},
                           {"result", "OK"},
                           {"cert", QString::fromLatin1(certificate.toBase64())},
                           {"signature", QVariantMap{{"value", QString::fromLatin1(QByteArray("sig").toBase64())}}}})));
    // The signing certificate asked for next fails at once here (no link): its empty answer shows.
    QCOMPARE(info->text(), QString());
    QCOMPARE(run->socket()->loginCertificate(), certificate);
    QVERIFY(loginButton(login)->isEnabled());
    // Overwrites the login data in the socket with nothing. The certificate found there after the
    // next click can then have come only from the window's own copy.
    run->socket()->loginWithIdCard(QByteArray(), QString(), QByteArray());
    QVERIFY(run->socket()->loginCertificate().isEmpty());
    login->showDatabases({{QStringLiteral("a"), QStringLiteral("Alfa")}, {QStringLiteral("b"), QStringLiteral("Beta")}});
    QVERIFY(!field<QComboBox>(login, "mobileDBInput")->isHidden());
    field<QComboBox>(login, "mobileDBInput")->setCurrentIndex(1);
    loginButton(login)->click();
    QCOMPARE(run->socket()->loginCertificate(), certificate);
    QCOMPARE(run->socket()->database(), QByteArray("b"));
    QCOMPARE(info->text(), QStringLiteral("Vali andmebaas"));
    // No poll is running after the click, so the user is not asked to confirm on the phone a
    // second time.
    QVERIFY(!poll->isActive());
}

// An error code in the parameters decides the text: 203 has its own, and 500 is shown as a network
// error with its number. Without a code the answer's own text is shown.
void TestLogin::smartIdErrors_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("203") << QVariantMap{{"errorCode", 203}} << QVariant() << "SmartID viga: kasutajat ei leitud";
    QTest::newRow("500") << QVariantMap{{"errorCode", 500}} << QVariant() << "Network error: 500";
    QTest::newRow("text") << QVariantMap{} << QVariant(QStringLiteral("Teenus ei vasta")) << "Teenus ei vasta";
}

void TestLogin::smartIdErrors()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariant, data);
    QFETCH(QString, text);
    AppRun run({});
    detachLink(run);
    run->login()->recievedSmartIDStatus(answer(Data::SmartIDType, Data::StatusFailed, data, parameters));
    QCOMPARE(field<QLabel>(run->login(), "smartidInfo")->text(), text);
}

void TestLogin::smartIdEndResults_data()
{
    QTest::addColumn<QString>("endResult");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << "USER_REFUSED" << "Kasutaja katkestas päringu";
    QTest::newRow("timeout") << "TIMEOUT" << "Päring aegus";
    QTest::newRow("unusable") << "DOCUMENT_UNUSABLE" << "Teadmata viga - palun kontrollige telefonis SmartID programmi";
    QTest::newRow("wrong code") << "WRONG_VC" << "Kasutaja sisestas vale koodi";
    // A result the window does not know changes no text, so the control code from the first answer
    // stays. The code 7 is padded to four digits, 0007.
    QTest::newRow("unknown") << "SOMETHING" << "Kontrollkood: 0007\n(kasutaja tuvastamine)";
}

void TestLogin::smartIdEndResults()
{
    QFETCH(QString, endResult);
    QFETCH(QString, text);
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    // The first answer brings the control code and starts the wait for the user. Its first poll
    // comes after five seconds, the time to take up the phone; once the service answers that it is
    // running, the next ones follow after one second.
    login->recievedSmartIDStatus(answer(Data::SmartIDType, Data::StatusSuccess,
                                        QVariantMap{{"action", "SmartIDAuthenticate"}, {"code", 7}}));
    QVERIFY(!loginButton(login)->isEnabled());
    auto *poll = login->findChild<QTimer *>(QStringLiteral("smartIdPoll"));
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 5000);
    // Stopped by hand here and below, so that the timer found active after the running answer was
    // started by that answer.
    poll->stop();
    login->recievedSmartIDStatus(answer(Data::SmartIDType, Data::StatusSuccess,
                                        QVariantMap{{"action", "SmartIDStatus"},
                                                    {"data", QVariantMap{{"state", "RUNNING"}}}}));
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 1000);
    poll->stop();
    login->recievedSmartIDStatus(
        answer(Data::SmartIDType, Data::StatusSuccess,
               QVariantMap{{"action", "SmartIDStatus"},
                           {"data", QVariantMap{{"state", "COMPLETE"}, {"result", QVariantMap{{"endResult", endResult}}}}}}));
    // Each of these results ends the attempt: polling stops and the button comes back, also for a
    // result that has no text of its own.
    QCOMPARE(field<QLabel>(login, "smartidInfo")->text(), text);
    QVERIFY(loginButton(login)->isEnabled());
    QVERIFY(!poll->isActive());
}

void TestLogin::smartIdCertificateChoiceOnly()
{
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    const QByteArray certificate = testCertificate();
    // The answer is complete and has a certificate but an empty signature: the user chose a
    // certificate and confirmed no login. The window hands it to the socket for signing and must
    // not take it as proof of who the user is.
    login->recievedSmartIDStatus(answer(
        Data::SmartIDType, Data::StatusSuccess,
        QVariantMap{{"action", "SmartIDStatus"},
                    {"data", QVariantMap{{"state", "COMPLETE"},
                                         {"result", QVariantMap{{"endResult", "OK"}, {"documentNumber", "PNOEE-1"}}},
                                         {"cert", QVariantMap{{"value", QString::fromLatin1(certificate.toBase64())}}},
                                         {"signature", QVariantMap{}}}}}));
    QCOMPARE(run->socket()->signingCertificate(), certificate);
    // No login follows.
    QCOMPARE(login->authMethod(), 0);
    QVERIFY(run->socket()->loginCertificate().isEmpty());
    // The answer names a document number, but without a login the window does not keep it.
    QVERIFY(login->smartIdDocumentNumber().isEmpty());
}

void TestLogin::pagesLookRight()
{
    TestCard card;
    card.context = true;
    card.authentication = testCertificate();
    ApplicationSeams seams;
    seams.cardMonitor = &card;
    // Replaces the lookup from init(), so that the directory page, the last of the five, is open
    // too and has a code to show.
    Login::setDirectoryLookup([] { return QStringLiteral("38001010009"); });
    AppRun run({}, seams);
    detachLink(run);
    Login *login = run->login();
    // Years before the test certificate ends in 2036, so no expiry warning gets in the way,
    // whatever the machine's date.
    run->setDateTime(QDateTime(QDate(2030, 5, 1), QTime(12, 0)));
    login->showSocketState(Socket::Connected);
    login->showCardStatus(3);
    // Pictures of the pages are saved when this variable names a folder; otherwise nothing is
    // written.
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    // Both arrays are indexed by the page number, so they must keep the order of the tabs.
    const char *names[] = {"id", "mobile", "smartid", "password", "ad"};
    const char *infos[] = {"idInfo", "mobileInfo", "smartidInfo", "userInfo", "adInfo"};
    // Allows a difference of 6 in each colour channel, because a gradient may be drawn slightly
    // differently from one place to another.
    const auto near = [](const QColor &shown, const QColor &expected) {
        return qAbs(shown.red() - expected.red()) <= 6 && qAbs(shown.green() - expected.green()) <= 6
            && qAbs(shown.blue() - expected.blue()) <= 6;
    };
    for (int page = 0; page < 5; ++page) {
        pages(login)->setCurrentIndex(page);
        const QImage image = login->grab().toImage();
        if (!folder.isEmpty())
            image.save(QStringLiteral("%1/login-%2.png").arg(folder, QLatin1String(names[page])));
        QCOMPARE(image.size(), QSize(550, 320));
        // A widget's own geometry is relative to its parent, which is not the window for a field
        // inside a page. This maps it to the window's coordinates, which are also those of the
        // picture.
        const auto placed = [login](QWidget *widget) { return QRect(widget->mapTo(login, QPoint(0, 0)), widget->size()); };

        // The picture on the left: many colours, not an empty frame.
        QSet<QRgb> colours;
        const QRect logo = placed(field<QLabel>(login, "logoView"));
        // 275 is half of the window's width of 550: the picture must keep to the left half.
        QVERIFY(logo.right() < 275);
        // Takes every third pixel, two pixels in from the edge so that the frame does not count. A
        // plain area would give one colour or a few, far from the 20 that must be passed.
        for (int y = logo.top() + 2; y < logo.bottom() - 2; y += 3)
            for (int x = logo.left() + 2; x < logo.right() - 2; x += 3)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 20, names[page]);

        // The page's own prompt on the right, on its green gradient: light at the top, darker below.
        QLabel *info = field<QLabel>(login, infos[page]);
        QVERIFY2(info->isVisible(), infos[page]);
        const QRect prompt = placed(info);
        QVERIFY(prompt.left() > logo.right());
        // Both samples lie 4 pixels in from the prompt's left edge, near its top and its bottom.
        // The upper one is held to a colour, the lower one just has to be darker.
        const QColor top = image.pixelColor(prompt.left() + 4, prompt.top() + 2);
        const QColor bottom = image.pixelColor(prompt.left() + 4, prompt.bottom() - 2);
        QVERIFY2(near(top, QColor(231, 239, 207)), qPrintable(top.name()));
        QVERIFY2(bottom.lightness() < top.lightness(), names[page]);
        int dark = 0;
        // Counts the dark pixels inside the prompt, which the light background does not have: they
        // are its letters. This catches a prompt that is there but drawn without text, or in a
        // colour too pale to read.
        for (int y = prompt.top() + 2; y < prompt.bottom() - 1; ++y)
            for (int x = prompt.left() + 2; x < prompt.right() - 1; ++x)
                dark += image.pixelColor(x, y).lightness() < 90 ? 1 : 0;
        QVERIFY2(dark > 20, names[page]);

        // The page's fields, and only those, are white input boxes below the prompt.
        int fields = 0;
        for (QLineEdit *edit : login->findChildren<QLineEdit *>()) {
            // Fields of the pages not shown are skipped. One that is visible without belonging to
            // the current page fails the next check.
            if (!edit->isVisibleTo(login))
                continue;
            QVERIFY2(pages(login)->currentWidget()->isAncestorOf(edit), qPrintable(edit->objectName()));
            const QRect box = placed(edit);
            QVERIFY(box.top() > prompt.bottom());
            // Sampled near the right edge at half height, where a short text that starts at the
            // left does not reach, so the background is what is measured.
            QVERIFY2(image.pixelColor(box.right() - 3, box.center().y()).lightness() > 240,
                     qPrintable(edit->objectName()));
            ++fields;
        }
        // Without this count, a page whose fields were all hidden would pass, as the loop would
        // have nothing to check.
        QVERIFY2(fields > 0, names[page]);
    }
}

void TestLogin::versionButtonOpensTheSelfUpdate()
{
    AppRun run({});
    detachLink(run);
    Login *login = run->login();
    login->show();
    login->activateWindow();
    // The window is shown and active before the click, as it would be for a user; the button's
    // visibility below can be true only in a shown window.
    QVERIFY(QTest::qWaitForWindowActive(login));
    auto *button = field<QToolButton>(login, "versionInfoButton");
    QVERIFY(button->autoRaise());
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->isVisible());
    button->click();
    QVERIFY(ZuveloMaintainerDialog::isShown());
    // The self-update window has no parent, so it does not depend on the login window and can
    // outlive it.
    QVERIFY(!ZuveloMaintainerDialog::current()->parentWidget());
    ZuveloMaintainerDialog::current()->close();
    // The window may go away some moments after close(), so its end is waited for. It must be gone
    // before the run is destroyed at the end of this test.
    QTRY_VERIFY(!ZuveloMaintainerDialog::current());
}

// The test makes the one application object itself.
int main(int argc, char **argv)
{
    TestLogin test;
    return MessageWatch::exec(&test, argc, argv);
}
#include "tst_login.moc"
