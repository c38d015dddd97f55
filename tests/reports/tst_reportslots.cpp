// The firm's report slots are the server's settings: an administrator's change of a slot is
// stored, reaches a second workstation as a new settings list, and decides there (and at the
// server) who may run the report.

#include "data/core/reportrights.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/bills.h"
#include "devserver/codetables.h"
#include "devserver/reports.h"
#include "devserver/session.h"
#include "tests/support/linkfixture.h"

#include <memory>

namespace {

struct Desk
{
    FakeHost host;
    std::unique_ptr<Socket> socket;

    bool signIn(DevServerThread &server, const QString &user)
    {
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), server.port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        socket = std::make_unique<Socket>(&host);
        socket->start();
        if (!LinkFixture::waitFor([&] { return socket->linkState() == Socket::Connected; }))
            return false;
        socket->loginWithPassword(user, "zuvelo");
        // Signed in once the settings list that follows the login is here.
        return LinkFixture::waitFor([&] { return socket->isAuthorized() && settingLists() > 0; });
    }

    int settingLists()
    {
        QMutexLocker lock(&host.mutex);
        return host.settingAnswers.size();
    }

    // A firm-wide value of the last settings list the workstation was sent.
    QVariant firmValue(const QByteArray &key)
    {
        QMutexLocker lock(&host.mutex);
        QVariant found;
        for (const Data::Setting &setting : host.settingAnswers.last().data().value<Data::SettingList>()) {
            if (setting.level() == Data::FirmLevel && setting.key() == key)
                found = setting.value();
        }
        return found;
    }

    // As the settings dialog stores a value: request 57 written, no answer awaited.
    void store(const QByteArray &key, const QVariant &value)
    {
        Data::Request request(Data::SettingType, QString());
        request.setAction(Data::ChangeAction);
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::Setting(Data::FirmLevel, key, value)));
        QVERIFY(socket->write(request.toVariant()));
    }

    Data::Response run(const QString &script)
    {
        Data::Request request(Data::RunScriptType);
        request.setParameter(QStringLiteral("script"), script);
        // The period, then clinic, doctor, patient, profile, service, bill type, detail and filter.
        request.setParameter(QStringLiteral("params"),
                             QStringList{QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("2026-03-31 23:59:59"),
                                         QString(), QString(), QString(), QString(), QString(), QStringLiteral("0"),
                                         QStringLiteral("0"), QString()});
        return socket->send(request, 5000).waitForResult(6000, Data::Response());
    }
};

} // namespace

class TestReportSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void administratorsSlotChangeDecidesAtTheOtherWorkstation()
    {
        DevServerThread server;
        server.run([](DevServer &devServer, Store &store) {
            Data::User admin;
            admin.setId(1);
            admin.setUserName(QStringLiteral("admin"));
            admin.setLevel(Data::User::AdministratorLevel | Data::User::ManagerLevel);
            store.addUser(admin, QStringLiteral("zuvelo"));
            Data::User doctor;
            doctor.setId(2);
            doctor.setUserName(QStringLiteral("mari"));
            doctor.setLevel(Data::User::DoctorLevel);
            store.addUser(doctor, QStringLiteral("zuvelo"));
            installCodeTables(devServer);
            installSession(devServer);
            installBills(devServer);
            installReports(devServer);
        });
        Desk office;
        Desk surgery;
        QVERIFY(office.signIn(server, QStringLiteral("admin")));
        QVERIFY(surgery.signIn(server, QStringLiteral("mari")));

        // The demo's first slot is everyone's.
        QCOMPARE(surgery.firmValue("Reports/script0").toString(), QStringLiteral("arved"));
        QCOMPARE(surgery.run(QStringLiteral("arved")).status(), int(Data::StatusSuccess));

        // Reception managers and doctor managers only.
        const int before = surgery.settingLists();
        office.store("Reports/rightr0", 5);
        office.store("Reports/rightd0", 6);
        QVERIFY(LinkFixture::waitFor([&] {
            return surgery.settingLists() > before && surgery.firmValue("Reports/rightd0").toInt() == 6;
        }));
        QCOMPARE(surgery.firmValue("Reports/rightr0").toInt(), 5);
        QVERIFY(!Data::reportAllowed(5, 6, Data::User::DoctorLevel));
        const Data::Response refused = surgery.run(QStringLiteral("arved"));
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        QVERIFY(refused.data().toString().contains(QStringLiteral("puudub õigus")));

        // The slot renamed to another of the server's scripts: the old name no longer runs.
        office.store("Reports/rightd0", 2);
        office.store("Reports/script0", QStringLiteral("visiidid"));
        QVERIFY(LinkFixture::waitFor([&] { return surgery.firmValue("Reports/script0").toString() == QLatin1String("visiidid"); }));
        QCOMPARE(surgery.run(QStringLiteral("visiidid")).status(), int(Data::StatusSuccess));
        QCOMPARE(surgery.run(QStringLiteral("arved")).status(), int(Data::StatusFailed));

        // A workstation signing in later is sent what the firm stored.
        Desk later;
        QVERIFY(later.signIn(server, QStringLiteral("mari")));
        QCOMPARE(later.firmValue("Reports/script0").toString(), QStringLiteral("visiidid"));
        QCOMPARE(later.firmValue("Reports/rightr0").toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestReportSlots)
#include "tst_reportslots.moc"
