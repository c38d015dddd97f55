/*
 * Checks how the client keeps and answers questions about its session: the time, the image-bank
 * account, card authentication, certificates, printing, settings and language. The rule and clock
 * tests call ServerClock and SessionRules directly, with the time source and settings lookup
 * passed in as lambdas. The others build an AppRun, set state on its socket, login, card and
 * seams, and then read the answers back from the running application. The application tests depend
 * on order: the login method has to be set before the socket's authorized signal, and
 * sessionServices builds up its state step by step, so later checks rely on earlier settings.
 */
#include "tests/app/apptesting.h"

#include <QFile>
#include <QFileInfo>

#include <QSslCertificate>

#include "client/src/app/login.h"
#include "client/src/app/serverclock.h"
#include "client/src/link/socket.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/chart/chartsession.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "client/src/print/printinterface.h"
#include "client/src/app/sessionrules.h"
#include "client/src/settings/settings.h"
#include "data/core/enumtexts.h"
#include "idcard/signingsession.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/setting.h"
#include "data/stream/requesttype.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QSslCertificate>

namespace {

// The keys begin with a capital "Images/", the spelling used for clinic parameters; the firm's
// settings use "images/". The default country 49 is also the one for which sessionServices expects
// isEstonian() to hold.
Data::Clinic clinicWith(quint32 id, bool imageBank, const QString &account, quint16 country = 49)
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setCountry(country);
    clinic.setParameters({{QStringLiteral("Images/pildipank"), imageBank}, {QStringLiteral("Images/accNr"), account}});
    return clinic;
}

// Wraps the settings as a successful server answer, the form updateSettings() takes, so a test can
// deliver them without a link.
Data::Response settingsList(const Data::SettingList &list)
{
    Data::Response response(Data::SettingListType, QVariant::fromValue(list));
    response.setStatus(Data::StatusSuccess);
    return response;
}

// Counts rows over the default database connection. A failed query gives -1, so a missing table
// cannot pass for an empty one where a test expects 0.
int tableStatusRows()
{
    QSqlQuery query;
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM tableStatus")) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls the matching _data slot first,
// running the test once for each row.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void sessionCertificates_data();
    void sessionCertificates();
    void clockFollowsServerTime();
    void clockBeforeServerTimeIsLocal();
    void imageBankAccount_data();
    void imageBankAccount();
    void cardAuthentication_data();
    void cardAuthentication();
    void sessionServices();

private:
    // Belongs to the test object rather than to one test, so it exists before the first AppRun and
    // outlives the last one.
    TestHome m_home;
};

void TestSession::clockFollowsServerTime()
{
    qint64 now = 1000;
    // The clock reads its milliseconds through a reference to `now`, so the test moves time by
    // changing that variable and can compare exactly, without waiting.
    ServerClock clock([&now] { return now; });
    const QDateTime server(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    clock.setServerTime(server);
    QCOMPARE(clock.currentDateTime(), server);
    // Between keep-alives, and while the link is down, the clock goes on.
    now += 10000;
    // 10000 ms have passed since the delivery, so the answer is 9:30:10.
    QCOMPARE(clock.currentDateTime(), server.addSecs(10));
    // A new delivery sets it right again.
    const QDateTime later = server.addSecs(40);
    // The clock stands at server + 10 s when server + 40 s is delivered. The new time replaces the
    // old one, and elapsed time counts from this delivery: 500 ms more gives later + 500 ms, not
    // 10.5 s more.
    clock.setServerTime(later);
    QCOMPARE(clock.currentDateTime(), later);
    now += 500;
    QCOMPARE(clock.currentDateTime(), later.addMSecs(500));
}

void TestSession::clockBeforeServerTimeIsLocal()
{
    // The source is fixed at 0, so a value between the two readings of the local time can only
    // have come from the machine's clock.
    ServerClock clock([] { return qint64(0); });
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime value = clock.currentDateTime();
    QVERIFY(value >= before);
    QVERIFY(value <= QDateTime::currentDateTime());
    QVERIFY(!clock.hasServerTime());
}

void TestSession::imageBankAccount_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("clinicBank");
    QTest::addColumn<QString>("clinicAccount");
    QTest::addColumn<bool>("firmBank");
    QTest::addColumn<QString>("firmAccount");
    QTest::addColumn<QString>("expected");

    // The order is local, clinic, firm. Four characters is the shortest local account accepted;
    // with three the choice moves on to the clinic.
    QTest::newRow("local four characters wins") << "1234" << true << "CLIN1" << true << "FIRM1" << "1234";
    QTest::newRow("local three characters ignored") << "123" << true << "CLIN1" << true << "FIRM1" << "CLIN1";
    QTest::newRow("clinic bank off: firm") << "" << false << "CLIN1" << true << "FIRM1" << "FIRM1";
    // The clinic's bank is on here, but a two-character account does not count, so the firm's is
    // taken.
    QTest::newRow("clinic account too short: firm") << "" << true << "C1" << true << "FIRM1" << "FIRM1";
    // An account alone is not enough: with both banks off, the filled-in CLIN1 and FIRM1 are
    // passed over and the result is empty.
    QTest::newRow("firm bank off") << "" << false << "CLIN1" << false << "FIRM1" << "";
    QTest::newRow("nothing") << "" << false << "" << false << "" << "";
}

void TestSession::imageBankAccount()
{
    QFETCH(QString, local);
    QFETCH(bool, clinicBank);
    QFETCH(QString, clinicAccount);
    QFETCH(bool, firmBank);
    QFETCH(QString, firmAccount);
    QFETCH(QString, expected);
    // The server setting and the clinic parameter differ in letter case; each is read by its own.
    const QVariantMap firm{{QStringLiteral("images/Pildipank"), firmBank},
                           {QStringLiteral("images/AccNr"), firmAccount},
                           {QStringLiteral("Images/pildipank"), true},
                           {QStringLiteral("Images/accNr"), QStringLiteral("WRONG")}};
    // The map's keys are case-sensitive and it also holds the clinic's spelling as a decoy.
    // Reading the firm level by the clinic's keys would give "WRONG" in the rows that expect
    // FIRM1.
    const QString account = SessionRules::imageBankAccount(
        local, clinicWith(5, clinicBank, clinicAccount),
        [&firm](const QByteArray &key) { return firm.value(QString::fromLatin1(key)); });
    QCOMPARE(account, expected);
}

void TestSession::cardAuthentication_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("idCardOnly");
    QTest::addColumn<bool>("refused");

    // Method 0 means nobody has logged in, and it is refused just as a password is.
    QTest::newRow("no session") << 0 << false << true;
    QTest::newRow("password") << int(Data::PasswordAuthMethod) << false << true;
    QTest::newRow("ID card") << int(Data::IdCardAuthMethod) << false << false;
    QTest::newRow("Mobile-ID") << int(Data::MobileIdAuthMethod) << false << false;
    QTest::newRow("AD") << int(Data::ActiveDirectoryAuthMethod) << false << false;
    QTest::newRow("Smart-ID") << int(Data::SmartIdAuthMethod) << false << false;
    // With idCardOnly set, only the ID card still passes; Mobile-ID, accepted above, is now
    // refused.
    QTest::newRow("ID card only: card") << int(Data::IdCardAuthMethod) << true << false;
    QTest::newRow("ID card only: Mobile-ID") << int(Data::MobileIdAuthMethod) << true << true;
    QTest::newRow("ID card only: password") << int(Data::PasswordAuthMethod) << true << true;
}

void TestSession::cardAuthentication()
{
    QFETCH(int, method);
    QFETCH(bool, idCardOnly);
    QFETCH(bool, refused);
    QCOMPARE(SessionRules::cardAuthenticationRefused(method, idCardOnly), refused);
}

void TestSession::sessionServices()
{
    // A local account of four or more characters would win over the clinic and firm accounts
    // checked below, so it is emptied first.
    Settings().setValue(QStringLiteral("PP/accNr"), QString());
    const Data::Clinic other = clinicWith(7, true, QStringLiteral("OTHER7"), 49);
    ApplicationSeams seams;
    // The lookup holds `other` by reference, so `other` is declared before the run and outlives
    // it. An id other than 1 or 7 gets a default clinic with no image-bank parameters, which is
    // what the checks with id 9 need.
    seams.clinicLookup = [&other](uint id) {
        if (id == 1)
            return clinicWith(1, false, QString(), 49);
        return id == 7 ? other : Data::Clinic();
    };
    AppRun run({}, seams);
    QVERIFY(run->isInitialized());
    // One print service, the application's own.
    QVERIFY(run->print());
    QCOMPARE(run->print()->parent(), static_cast<QObject *>(run.app.get()));
    QCOMPARE(Print::instance(), run->print());
    // The chart's and the calendar's printing reach it.
    QTemporaryDir folder;
    QStringList proposed;
    ModalDialogs::Handlers dialogs;
    // Records only the file name, since the folder part depends on the user, and sends the output
    // to the temporary folder.
    dialogs.saveFileName = [&](QWidget *, const QString &, const QString &path, const QString &) {
        // The printout's own name, offered in the user's folder; the test keeps its files in its own.
        proposed << QFileInfo(path).fileName();
        return folder.filePath(proposed.last());
    };
    // With no printer names and usePrinter refusing, the visit notice below has to go to a file.
    dialogs.printerNames = [] { return QStringList(); };
    dialogs.usePrinter = [](QPrinter *, const QString &) { return false; };
    ModalDialogs::install(dialogs);
    QVERIFY(ChartSession::instance().print);
    ChartSession::instance().print(Print::TEXT, QStringLiteral("Ravikaart"), Print::PdfFile);
    QCOMPARE(proposed, QStringList{QStringLiteral("dokument.pdf")});
    QFile saved(folder.filePath(QStringLiteral("dokument.pdf")));
    // Reading the first four bytes shows that a PDF was really written, not just that a name was
    // asked for.
    QVERIFY(saved.open(QIODevice::ReadOnly) && saved.read(4) == "%PDF");
    QVERIFY(AppointHooks::installed().print);
    // No printer on this machine: the visit notice goes to the PDF file the user names.
    QVERIFY(saved.remove());
    AppointHooks::installed().print(Print::CALENDARVISIT, QStringLiteral("Teade"));
    QCOMPARE(proposed, (QStringList{QStringLiteral("dokument.pdf"), QStringLiteral("dokument.pdf")}));
    QVERIFY(saved.open(QIODevice::ReadOnly) && saved.read(4) == "%PDF");
    QVERIFY(run.notifier.boxes.isEmpty());
    // The installed handlers hold `folder` and `proposed` by reference, so they are replaced by
    // empty ones while those locals still exist.
    ModalDialogs::install(ModalDialogs::Handlers());

    // The server's time, going on between deliveries.
    const QDateTime server(QDate(2030, 1, 15), QTime(8, 0), Qt::UTC);
    run->setDateTime(server);
    const QDateTime now = run->currentDateTime();
    // Real time passes between the two calls, so the check allows a minute instead of asking for
    // equality.
    QVERIFY(now >= server && now < server.addSecs(60));
    QTRY_VERIFY_WITH_TIMEOUT(run->currentDateTime() > server, 10000);
    // A patient's age counts from that day too: born on it thirty years before, thirty today.
    Data::Patient patient;
    patient.setBirthDate(QDate(2000, 1, 15));
    QCOMPARE(int(patient.age()), 30);
    // Born a day later, the patient has not yet had this year's birthday on 15 January 2030, so
    // the age is 29.
    patient.setBirthDate(QDate(2000, 1, 16));
    QCOMPARE(int(patient.age()), 29);

    // Image bank: the current clinic, then another clinic read by its id.
    run->setClinic(clinicWith(5, true, QStringLiteral("CUR55")));
    QCOMPARE(run->imageBankAccount(5), QStringLiteral("CUR55"));
    // Id 0 stands for the current clinic: the lookup has no account for 0 and no firm setting has
    // arrived yet, so only CUR55 can make this true.
    QVERIFY(run->hasImageBankAccount(0));
    QCOMPARE(run->imageBankAccount(7), QStringLiteral("OTHER7"));
    QVERIFY(!run->hasImageBankAccount(9));
    run->updateSettings(settingsList({Data::Setting(Data::FirmLevel, "images/Pildipank", true),
                                      Data::Setting(Data::FirmLevel, "images/AccNr", QStringLiteral("FIRM9"))}));
    // Clinic 9 still has no account of its own; the firm settings just delivered turn the earlier
    // "none" into FIRM9.
    QCOMPARE(run->imageBankAccount(9), QStringLiteral("FIRM9"));
    Settings().setValue(QStringLiteral("PP/accNr"), QStringLiteral("LOCAL"));
    // The local setting is read at the time of the call: written just now, it already beats the
    // current clinic's CUR55.
    QCOMPARE(run->imageBankAccount(5), QStringLiteral("LOCAL"));
    QVERIFY(run->isEstonian());

    // The specialties flag follows the settings when they arrive.
    QVERIFY(!run->specialtiesEnabled());
    run->updateSettings(settingsList({Data::Setting(Data::FirmLevel, "Specialtys/enabled", true)}));
    QVERIFY(run->specialtiesEnabled());

    // A refusal with an empty message shows the ID-card text.
    QVERIFY(!run->requireCardAuthentication(QString(), QString(), true, true));
    QCOMPARE(run.notifier.boxes.size(), 1);
    QCOMPARE(run.notifier.boxes.at(0).title, QStringLiteral("Viga"));
    QCOMPARE(run.notifier.boxes.at(0).text,
             QStringLiteral("Toimingu tegemiseks peab kasutaja olema autenditud ID kaarti kasutades!"));
    // Still refused, but with the third argument false no box is added, so the count stays at 1.
    QVERIFY(!run->requireCardAuthentication(QStringLiteral("T"), QString(), false, false));
    QCOMPARE(run.notifier.boxes.size(), 1);
    // The method of the session the server accepted counts, not a later login attempt.
    run->login()->setAuthMethod(Data::SmartIdAuthMethod);
    emit run->socket()->authorized(true);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    QVERIFY(run->requireCardAuthentication(QString(), QString(), true, false));
    QVERIFY(!run->requireCardAuthentication(QString(), QString(), false, true));

    // The language: another code drops the stamps of the code tables, the same code keeps them.
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tableStatus (`tableName` CHAR, `timeStamp` CHAR)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tableStatus VALUES ('CountryList', '2030-01-01')")));
    // The row survives because "et" is already the language at this point; only a real change
    // empties the table.
    run->setLanguage(QStringLiteral("et"));
    QCOMPARE(tableStatusRows(), 1);
    run->setLanguage(QStringLiteral("en"));
    QCOMPARE(tableStatusRows(), 0);
    QCOMPARE(run->language(), QStringLiteral("en"));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO tableStatus VALUES ('CountryList', '2030-01-01')")));
    run->setLanguage(QStringLiteral("en"));
    QCOMPARE(tableStatusRows(), 1);
}

void TestSession::sessionCertificates_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("cardInReader");
    QTest::addColumn<bool>("cardService");
    QTest::addColumn<QString>("login");   // "card", "mobile" (PEM) or "" for none
    QTest::addColumn<QString>("expectedLogin");
    QTest::addColumn<QString>("expectedSigning");
    QTest::addColumn<QString>("expectedSession");
    // "auth": the login certificate; "sign": the card's signing certificate; "linksign": the
    // signing certificate the login service named; "": none.
    QTest::newRow("ID card, card in reader") << 2 << true << true << "card" << "auth" << "sign" << "auth";
    QTest::newRow("ID card, no card service") << 2 << true << false << "card" << "auth" << "linksign" << "auth";
    QTest::newRow("ID card, reader empty") << 2 << false << true << "card" << "auth" << "linksign" << "auth";
    // Card and service are both present, yet a Mobile-ID login does not use them. Its session
    // certificate is the signing one, unlike the ID card's, which is the login certificate.
    QTest::newRow("Mobile-ID") << 3 << true << true << "mobile" << "auth" << "linksign" << "linksign";
    // A signing certificate alone does not give a session certificate: the password and Smart-ID
    // rows have "linksign" but expect an empty session.
    QTest::newRow("password") << 1 << true << true << "" << "" << "linksign" << "";
    QTest::newRow("Smart-ID") << 5 << true << true << "mobile" << "" << "linksign" << "";
}

void TestSession::sessionCertificates()
{
    QFETCH(int, method);
    QFETCH(bool, cardInReader);
    QFETCH(bool, cardService);
    QFETCH(QString, login);
    QFETCH(QString, expectedLogin);
    QFETCH(QString, expectedSigning);
    QFETCH(QString, expectedSession);

    QFile authFile(QFINDTESTDATA("../idcard/data/auth_rsa.der"));
    QFile signFile(QFINDTESTDATA("../idcard/data/sign_ec.der"));
    QVERIFY(authFile.open(QIODevice::ReadOnly) && signFile.open(QIODevice::ReadOnly));
    const QByteArray auth = authFile.readAll();
    const QByteArray sign = signFile.readAll();
    const QByteArray linkSign = QSslCertificate(sign, QSsl::Der).toDer();
    // An empty file would make "auth" or "sign" equal to the empty result that stands for none,
    // and the comparisons would prove nothing.
    QVERIFY(!auth.isEmpty() && !sign.isEmpty());

    AppRun run({});
    QVERIFY(run->isInitialized());
    run.card.context = cardService;
    if (cardInReader)
        run.card.signingCert = sign;
    // Set in every row, so a row expecting "sign" also shows that the card is preferred over the
    // login service.
    run->socket()->setSigningCertificate(linkSign);
    // The card login hands over DER bytes and the mobile one PEM text, but the login certificate
    // is expected back as DER in both cases.
    if (login == QLatin1String("card"))
        run->socket()->loginWithIdCard(auth, QString(), QByteArray());
    else if (login == QLatin1String("mobile"))
        run->socket()->loginWithMobileId(QSslCertificate(auth, QSsl::Der).toPem(), "s", QByteArray());
    // Comes after the login call, so the Smart-ID row, which goes in through loginWithMobileId, is
    // authorized as method 5, and before the signal, which settles the session's method.
    run->login()->setAuthMethod(method);
    emit run->socket()->authorized(true);

    // Turns a name from the data table into bytes; a name it does not know, the empty one
    // included, gives an empty array, meaning no certificate.
    const auto expected = [&](const QString &name) {
        if (name == QLatin1String("auth"))
            return auth;
        if (name == QLatin1String("sign"))
            return sign;
        if (name == QLatin1String("linksign"))
            return linkSign;
        return QByteArray();
    };
    QCOMPARE(run->loginCertificate(), expected(expectedLogin));
    QCOMPARE(run->signingCertificate(), expected(expectedSigning));
    QCOMPARE(run->sessionCertificate(), expected(expectedSession));
    // The signing dialog reads the same session.
    QVERIFY(SigningSession::instance());
    QCOMPARE(SigningSession::instance()->authMethod(), method);
    QCOMPARE(SigningSession::instance()->signingCertificate(), expected(expectedSigning));
}

// Makes no application object itself: the tests that need one build it through AppRun.
int main(int argc, char **argv)
{
    TestSession test;
    return MessageWatch::exec(&test, argc, argv);
}

#include "tst_session.moc"
