// What a user is sent of the other users: their personal codes only to those who open the users'
// page (who write users), in the user list (14) and in the pushed users (86); the connected
// sessions (23) only to those the client offers the connected-clients view, and of their users no
// more than the view shows. A peer of our own asks, as any program could.

#include "data/records/servermessage.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "devserver/demodata.h"
#include "devserver/firmsettings.h"
#include "devserver/install.h"
#include "tests/support/rawpeer.h"

namespace {

// The demo practice's users (password "zuvelo") and the personal codes the test gives them, with
// one user without a level.
const QByteArray MariCode("48001010005"), KatiCode("49403136526"), LimitedCode("39001010008");
const quint32 Kati = 3, Limited = 10;

// Each test row builds its own Practice, so a user saved or a setting put in one row can't reach
// the next. The constructor only records the install result in `installed`; a test has to check it
// before it connects a peer.
struct Practice
{
    DevServerThread server;
    bool installed = false;

    // `sysInfoUsers`: the firm's "SysInfo/users".
    explicit Practice(const QString &sysInfoUsers = QString())
    {
        // The lambda gets the server's own store, so users and settings are put in place directly,
        // without a client request. It runs before any peer has connected.
        server.run([this, sysInfoUsers](DevServer &standIn, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installed = installStandIn(standIn, StandInOptions());
            Data::User kati = store.user(Kati);
            kati.setSsid(KatiCode);
            store.saveUser(kati, QByteArray());
            // No level is set on this user, which is what the "user without a level" rows rely on.
            // Giving him one would change what those rows prove.
            Data::User limited;
            limited.setId(Limited);
            limited.setUserName(QStringLiteral("piiratud"));
            limited.setFirstName(QStringLiteral("Piia"));
            limited.setLastName(QStringLiteral("Piiratud"));
            limited.setSsid(LimitedCode);
            store.addUser(limited, QStringLiteral("zuvelo"));
            // With an empty argument the setting isn't written at all, so those rows run with
            // whatever the seeded practice has.
            if (!sysInfoUsers.isEmpty())
                SettingBook::of(standIn)->put(Data::Setting(Data::FirmLevel, "SysInfo/users", sysInfoUsers), 1);
        });
    }

    Data::UserList stored()
    {
        // `users` is captured by reference and returned right after, so this relies on `run`
        // returning only once the lambda has finished.
        Data::UserList users;
        server.run([&users](DevServer &, Store &store) { users = store.users(); });
        return users;
    }
};

// Keyed by id, so lists can be compared whatever their order. Two entries with the same id
// collapse into the later one, so sizes compared through this count distinct ids, not entries.
QHash<quint32, Data::User> byId(const Data::UserList &users)
{
    QHash<quint32, Data::User> found;
    for (const Data::User &user : users)
        found.insert(quint32(user.id()), user);
    return found;
}

// The peer's values are of mixed types. Only those holding exactly a ClientStatus are taken, in
// the order they are kept, and an empty list means that none came.
QList<Data::ClientStatus> statusesOf(const RawPeer &peer)
{
    QList<Data::ClientStatus> statuses;
    for (const QVariant &value : peer.values) {
        if (value.userType() == qMetaTypeId<Data::ClientStatus>())
            statuses << value.value<Data::ClientStatus>();
    }
    return statuses;
}

} // namespace

class TestOthersData : public QObject
{
    Q_OBJECT

private slots:
    // Done once before all the tests, since they pass these types through QVariant and over the
    // connection.
    void initTestCase() { Data::registerTypes(); }

    // `othersCodes` says whether the asker is to see codes besides his own. The doctor is a false
    // row: having a level isn't enough.
    void userListCarriesOthersCodesOnlyToUserWriters_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::addColumn<bool>("othersCodes");
        QTest::newRow("receptionist") << "kati" << false;
        QTest::newRow("user without a level") << "piiratud" << false;
        QTest::newRow("doctor") << "mari" << false;
        QTest::newRow("manager") << "jaan" << true;
        QTest::newRow("administrator") << "admin" << true;
    }

    void userListCarriesOthersCodesOnlyToUserWriters()
    {
        QFETCH(QString, asker);
        QFETCH(bool, othersCodes);
        Practice practice;
        QVERIFY(practice.installed);
        // Read straight from the store, this is the full truth that the list sent to the peer is
        // measured against.
        const QHash<quint32, Data::User> stored = byId(practice.stored());
        RawPeer peer(practice.server.port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(asker, QStringLiteral("zuvelo")));
        const Data::Request request(Data::UserListType);
        peer.send(request);
        const Data::Response answer = peer.answerTo(request);
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        const QHash<quint32, Data::User> listed = byId(answer.data().value<Data::UserList>());

        // Every user with his name and level, the one who left among them.
        QCOMPARE(listed.size(), stored.size());
        // Comparing code by code would also pass if no stored user had one. The count shows that
        // real codes came through, or that none did.
        int codesSeen = 0;
        for (const Data::User &user : stored) {
            // A user missing from the answer gives a default-constructed User here, which the id
            // comparison then catches.
            const Data::User sent = listed.value(quint32(user.id()));
            QCOMPARE(sent.id(), user.id());
            QCOMPARE(sent.lastName(), user.lastName());
            QCOMPARE(sent.level(), user.level());
            QVERIFY(sent.userPwd().isEmpty());
            const bool own = sent.userName() == asker;
            // The condition groups as (own || othersCodes) ? code : empty. For "kati", her own
            // entry must hold 49403136526, while Mari's must be empty although the store has her
            // code.
            QCOMPARE(sent.ssid(), own || othersCodes ? user.ssid() : QByteArray());
            codesSeen += !own && !sent.ssid().isEmpty();
        }
        // Mari, Kati, Peeter and the user without a level have codes: the others' are three or four.
        QVERIFY(othersCodes ? codesSeen >= 3 : codesSeen == 0);
    }

    // A user an administrator saves goes to every workstation as its user may see him.
    void pushedUserCarriesWhatEachMaySee()
    {
        Practice practice;
        QVERIFY(practice.installed);
        RawPeer administrator(practice.server.port());
        RawPeer receptionist(practice.server.port());
        QVERIFY(administrator.ready() && receptionist.ready());
        QVERIFY(administrator.signIn(QStringLiteral("admin"), QStringLiteral("zuvelo")));
        QVERIFY(receptionist.signIn(QStringLiteral("kati"), QStringLiteral("zuvelo")));
        // Id 2 is Mari. Checking her code first proves there is something to hide, and the new
        // phone number later marks the push as coming from this save.
        Data::User mari = byId(practice.stored()).value(2);
        QCOMPARE(mari.ssid(), MariCode);
        mari.setPhone(QStringLiteral("5551234"));
        const Data::Request save(Data::UserType, Data::ChangeAction, QVariant::fromValue(mari));
        administrator.send(save);
        // The save must have succeeded before the receptionist's connection is waited on;
        // otherwise her values could be read before there was any push to find.
        QCOMPARE(administrator.answerTo(save).status(), int(Data::StatusSuccess));
        QVERIFY(receptionist.settled());
        // Takes the first user broadcast among the peer's values, or a default User if there is
        // none.
        const auto pushedMari = [](const RawPeer &peer) {
            for (const QVariant &value : peer.values) {
                const Data::Response push(value);
                if (value.userType() == Data::ResponseMetaTypeId && push.type() == Data::UserBroadcastType)
                    return push.data().value<Data::User>();
            }
            return Data::User();
        };
        // The phone is compared first for a reason: a default User, returned when no push came,
        // also has an empty code, so the next check alone would pass without any push.
        QCOMPARE(pushedMari(receptionist).phone(), QStringLiteral("5551234"));
        QCOMPARE(pushedMari(receptionist).ssid(), QByteArray());
        // The administrator's copy of the same push keeps the code, so it is left out per receiver
        // and not lost in the save.
        QCOMPARE(pushedMari(administrator).ssid(), MariCode);
    }

    void sessionsGoOnlyToThoseOfferedTheView_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::addColumn<QString>("sysInfoUsers");
        QTest::addColumn<bool>("fed");
        QTest::newRow("receptionist") << "kati" << QString() << false;
        QTest::newRow("user without a level") << "piiratud" << QString() << false;
        QTest::newRow("doctor") << "mari" << QString() << false;
        // The setting is a comma-separated list of user ids: in "12,3" the 3 is Kati, who is
        // refused in the first row without it.
        QTest::newRow("receptionist named in SysInfo/users") << "kati" << QStringLiteral("12,3") << true;
        // Id 10 is the user without a level. Being named doesn't help him, so the setting can't
        // stand in for a level.
        QTest::newRow("user without a level named in SysInfo/users") << "piiratud" << QStringLiteral("10") << false;
        QTest::newRow("administrator") << "admin" << QString() << true;
        QTest::newRow("service level") << "hooldus" << QString() << true;
    }

    void sessionsGoOnlyToThoseOfferedTheView()
    {
        QFETCH(QString, asker);
        QFETCH(QString, sysInfoUsers);
        QFETCH(bool, fed);
        Practice practice(sysInfoUsers);
        QVERIFY(practice.installed);
        // Another workstation's session, whose user has a personal code.
        RawPeer other(practice.server.port());
        QVERIFY(other.ready());
        // The other session must belong to a different user than the asker, so Tiina steps in when
        // Mari asks.
        QVERIFY(other.signIn(asker == QLatin1String("mari") ? QStringLiteral("tiina") : QStringLiteral("mari"),
                             QStringLiteral("zuvelo")));
        RawPeer peer(practice.server.port());
        QVERIFY(peer.ready());
        QVERIFY(peer.signIn(asker, QStringLiteral("zuvelo")));
        Data::Request start(Data::SystemInfoType);
        start.setParameter(QStringLiteral("function"), QString());
        start.setParameter(QStringLiteral("start"), true);
        peer.send(start);
        // Waiting here matters most for the refused rows: that no status came means little if the
        // peer is read too early.
        QVERIFY(peer.settled());

        const QList<Data::ClientStatus> statuses = statusesOf(peer);
        if (!fed) {
            QVERIFY(statuses.isEmpty());
            const Data::Response refused = peer.answerTo(start);
            QCOMPARE(refused.status(), int(Data::StatusFailed));
            QVERIFY(!refused.parameter(QStringLiteral("error")).toString().isEmpty());
            return;
        }
        // Both sessions, with their workstations' addresses and their users' names only.
        QCOMPARE(statuses.size(), 2);
        QStringList names;
        for (const Data::ClientStatus &status : statuses) {
            QVERIFY(!status.host().isNull());
            names << status.user().userName();
            QVERIFY(status.user().ssid().isEmpty());
            // Zero is expected even for the administrator, so a level that slipped through would
            // show here.
            QCOMPARE(status.user().level(), 0);
            QVERIFY(status.user().params().isEmpty());
        }
        names.sort();
        // "mari" can be fixed here because the only row that signs in Tiina instead is refused and
        // has returned above. Both lists are sorted since the order of the sessions isn't part of
        // the check: for "admin" they are admin, mari.
        QStringList expected{asker, QStringLiteral("mari")};
        expected.sort();
        QCOMPARE(names, expected);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled into that same file.
QTEST_MAIN(TestOthersData)
#include "tst_othersdata.moc"
