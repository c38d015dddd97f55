// The directory look-up of the Active Directory login against a real LDAP server: an OpenLDAP
// slapd on loopback, started by the test from a temporary folder with a small fixture.

#include "client/src/app/directorylookup.h"
#include "client/src/settings/settings.h"
#include "tests/support/machineservice.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Serves as the slapd suffix, the tail of every DN in the fixture and the search base of the rows,
// so the three have to change together.
const QString Base = QStringLiteral("dc=zuvelo,dc=test");

// Loaded by slapadd in this order, so a parent entry has to stand before its children, and a blank
// line ends each entry. The three people differ in their pager attribute: mari has two values,
// jaan none, kati one that is not a code.
const char *const Fixture = R"(dn: dc=zuvelo,dc=test
objectClass: dcObject
objectClass: organization
dc: zuvelo
o: Zuvelo

dn: ou=people,dc=zuvelo,dc=test
objectClass: organizationalUnit
ou: people

dn: uid=mari,ou=people,dc=zuvelo,dc=test
objectClass: inetOrgPerson
uid: mari
cn: Mari Maasikas
sn: Maasikas
pager: 48001010005
pager: 39001010002

dn: uid=jaan,ou=people,dc=zuvelo,dc=test
objectClass: inetOrgPerson
uid: jaan
cn: Jaan Tamm
sn: Tamm

dn: uid=kati,ou=people,dc=zuvelo,dc=test
objectClass: inetOrgPerson
uid: kati
cn: Kati Karu
sn: Karu
pager: not-a-code
)";

// Binding to port 0 lets the system pick an unused port. The probe closes on return, so the port
// is free again for slapd to bind, or stays without a listener for unreachableDirectory().
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestDirectoryLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void personalCode_data();
    void personalCode();
    void signedInUser_data();
    void signedInUser();
    void unreachableDirectory();

private:
    // Holds the configuration, database and fixture for the whole run. Declared before m_slapd, so
    // it is destroyed after the process object.
    QTemporaryDir m_dir;
    QProcess m_slapd;
    quint16 m_port = 0;
    // Replaced by init() before each row, unlike m_dir.
    std::unique_ptr<QTemporaryDir> m_settings;
};

// The order matters: configuration and fixture are written, slapadd fills the database while no
// server has it open, and only then does slapd start on it.
void TestDirectoryLookup::initTestCase()
{
    const QString slapd = serviceProgram(QStringLiteral("slapd"));
    const QString slapadd = serviceProgram(QStringLiteral("slapadd"));
    ZUVELO_REQUIRE_SERVICE(!slapd.isEmpty() && !slapadd.isEmpty(),
                           QStringLiteral("slapd is not installed (scripts/install-deps installs it); "
                                          "the directory look-up is not tested"));
    QVERIFY(m_dir.isValid());
    // The mdb backend does not create its own directory, so it has to exist before slapadd runs.
    QDir().mkpath(m_dir.filePath(QStringLiteral("db")));
    const QString config = m_dir.filePath(QStringLiteral("slapd.conf"));
    {
        // The inner block closes both files, which flushes them to disk before slapadd reads them.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The arguments are replaced in one pass, so a percent sign in a temporary path is not
        // taken for a placeholder. %2 is used twice, giving the rootdn cn=admin,dc=zuvelo,dc=test.
        file.write(QStringLiteral("include /etc/ldap/schema/core.schema\n"
                                  "include /etc/ldap/schema/cosine.schema\n"
                                  "include /etc/ldap/schema/inetorgperson.schema\n"
                                  "pidfile %1\n"
                                  "modulepath /usr/lib/ldap\n"
                                  "moduleload back_mdb\n"
                                  "database mdb\n"
                                  "maxsize 10485760\n"
                                  "suffix \"%2\"\n"
                                  "rootdn \"cn=admin,%2\"\n"
                                  "directory %3\n")
                       .arg(m_dir.filePath(QStringLiteral("slapd.pid")), Base, m_dir.filePath(QStringLiteral("db")))
                       .toUtf8());
        QFile fixture(m_dir.filePath(QStringLiteral("fixture.ldif")));
        QVERIFY(fixture.open(QIODevice::WriteOnly));
        fixture.write(Fixture);
    }
    QProcess load;
    load.start(slapadd, {QStringLiteral("-f"), config, QStringLiteral("-l"),
                                        m_dir.filePath(QStringLiteral("fixture.ldif"))});
    // The exit code is read only once the process has finished; a failed start or a timeout
    // already counts as not loaded.
    const bool loaded = load.waitForFinished(10000) && load.exitCode() == 0;
    ZUVELO_REQUIRE_SERVICE(loaded, QStringLiteral("slapadd could not load the fixture here: %1")
                                       .arg(QString::fromLocal8Bit(load.readAllStandardError())));

    m_port = freePort();
    m_slapd.setProcessChannelMode(QProcess::MergedChannels);
    // The -d option keeps slapd in the foreground even at level 0. Without it slapd would detach,
    // and m_slapd would no longer stand for the running server.
    m_slapd.start(slapd, {QStringLiteral("-f"), config, QStringLiteral("-h"),
                                         QStringLiteral("ldap://127.0.0.1:%1/").arg(m_port), QStringLiteral("-d"),
                                         QStringLiteral("0")});
    ZUVELO_REQUIRE_SERVICE(m_slapd.waitForStarted(5000), QStringLiteral("slapd cannot be started in this environment"));
    QElapsedTimer waited;
    waited.start();
    // A started process is not yet a listening one, so a fresh socket tries the port until it
    // connects. The wait ends early if slapd exits, or after ten seconds, with slapd's own output
    // in the message.
    for (;;) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            break;
        ZUVELO_REQUIRE_SERVICE(m_slapd.state() == QProcess::Running && waited.elapsed() <= 10000,
                               QStringLiteral("slapd did not start listening: %1")
                                   .arg(QString::fromLocal8Bit(m_slapd.readAll())));
    }
}

void TestDirectoryLookup::cleanupTestCase()
{
    // Nothing is running when initTestCase() stopped before the start. Otherwise slapd gets five
    // seconds to end by itself before it is killed.
    if (m_slapd.state() != QProcess::NotRunning) {
        m_slapd.terminate();
        if (!m_slapd.waitForFinished(5000))
            m_slapd.kill();
        m_slapd.waitForFinished(2000);
    }
}

// Runs before every data row, so the ActiveDirectory values one row stores cannot reach the next;
// the row without a directory depends on that.
void TestDirectoryLookup::init()
{
    m_settings = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings->filePath(QStringLiteral("system")));
}

void TestDirectoryLookup::personalCode_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("code");
    QTest::newRow("several values: the first") << Base << "(uid=mari)" << "48001010005";
    QTest::newRow("the user's own entry, no filter") << "uid=mari,ou=people," + Base << "" << "48001010005";
    QTest::newRow("no value") << Base << "(uid=jaan)" << "";
    QTest::newRow("not a personal code: still read") << Base << "(uid=kati)" << "not-a-code";
    // An entry that is not found gives the same empty code as jaan's missing pager, and neither
    // counts as an error.
    QTest::newRow("no entry") << Base << "(uid=nobody)" << "";
}

void TestDirectoryLookup::personalCode()
{
    QFETCH(QString, base);
    QFETCH(QString, filter);
    QFETCH(QString, code);
    DirectoryLookup lookup(QStringLiteral("127.0.0.1"), m_port, QString());
    QVERIFY2(lookup.errorText().isEmpty(), qPrintable(lookup.errorText()));
    QCOMPARE(lookup.personalCode(base, filter), code);
    QVERIFY(lookup.errorText().isEmpty());
}

void TestDirectoryLookup::signedInUser_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::newRow("found") << true << "mari" << "48001010005";
    QTest::newRow("no directory configured") << false << "mari" << "";
    // A name cannot widen the search to another person's entry.
    QTest::newRow("wildcard name") << true << "*" << "";
    // Put unescaped into (uid=%1), this name would give (uid=x)(uid=mari), and the wildcard above
    // (uid=*), which matches all three people.
    QTest::newRow("filter in the name") << true << "x)(uid=mari" << "";
}

void TestDirectoryLookup::signedInUser()
{
    QFETCH(bool, configured);
    QFETCH(QString, user);
    QFETCH(QString, code);
    if (configured) {
        SettingsSystem settings;
        settings.setValue(QStringLiteral("ActiveDirectory/domain"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("ActiveDirectory/port"), m_port);
        settings.setValue(QStringLiteral("ActiveDirectory/base"), Base);
        settings.setValue(QStringLiteral("ActiveDirectory/filter"), QStringLiteral("(uid=%1)"));
        settings.setValue(QStringLiteral("ActiveDirectory/bind"), QStringLiteral("anonymous"));
    }
    // signedInUserCode() takes no argument, so the row's name reaches it through the environment.
    // The old value is put back before the comparison, because a failing QCOMPARE returns at once.
    const QByteArray saved = qgetenv("USERNAME");
    qputenv("USERNAME", user.toUtf8());
    const QString found = DirectoryLookup::signedInUserCode();
    qputenv("USERNAME", saved);
    QCOMPARE(found, code);
}

void TestDirectoryLookup::unreachableDirectory()
{
    // Nothing listens on a port just released, so the constructor itself has to report the
    // failure. The later look-up returns an empty code, and the error text that remains tells this
    // apart from a person without one.
    DirectoryLookup lookup(QStringLiteral("127.0.0.1"), freePort(), QString());
    QVERIFY(lookup.errorText().startsWith(QLatin1String("Error Code: ")));
    QVERIFY(lookup.personalCode(Base, QStringLiteral("(uid=mari)")).isEmpty());
    QVERIFY(!lookup.errorText().isEmpty());
}

QTEST_GUILESS_MAIN(TestDirectoryLookup)
#include "tst_directorylookup.moc"
