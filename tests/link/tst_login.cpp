// The link's connection and login against the stand-in server: what the server sees first,
// the password login and the answers that choose a database, refuse, redirect or block.

#include "tests/support/linkfixture.h"

#include "data/core/password.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/store.h"

#include <QAtomicInteger>
#include <QPasswordDigestor>
#include <QRegularExpression>

#include <memory>
#include "tests/support/signallog.h"

// Tests that need a connection build their own LinkFixture, so no login, setting or recorded
// request passes from one to the next. They script or seed the server through run(), start the
// login on the socket, and then compare three views: the socket's signals, the requests the server
// recorded and what the fake host was given. Signal logs are created before the action they
// observe, because the answers arrive asynchronously.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Stores written before keep their users: the digest is PBKDF2-HMAC-SHA256 of the password's digest,
    // 20,000 rounds, 32 bytes.
    void storedDigestsKeepTheirForm()
    {
        Store store(QString{});
        // An ordinary, an empty and a very long password: all three must give a digest of the same
        // form.
        for (const QString &password : {QStringLiteral("salajane"), QString(), QString(300, QLatin1Char('p'))}) {
            Data::User user;
            user.setId(7);
            user.setUserName(QStringLiteral("mari"));
            // Every round adds user 7 under the same name again, so credentials() has to return
            // the salt and hash of the latest call and not those of the round before.
            store.addUser(user, password);
            const Store::Credentials stored = store.credentials(QStringLiteral("mari"));
            QVERIFY(stored.found);
            QCOMPARE(stored.salt.size(), 16);
            // The expected value is computed with the salt read back from the store, so no salt
            // has to be fixed. If the rounds, the length or passwordDigest() changed on the
            // store's side alone, hashes already written would no longer match a right password.
            QCOMPARE(stored.hash, QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                     Data::passwordDigest(password), stored.salt,
                                                                     20000, 32));
        }
    }

    // Checks the order of the opening frames by position. A first connection sends the version,
    // the log line and then the login; after a cut the link comes back by itself, sends no version
    // and repeats the login without being asked.
    void firstConnectionThenReconnection()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect(1));
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));

        const QList<QVariant> first = link.server->received();
        // Guards the at() calls below, which need indexes 0 to 2.
        QVERIFY(first.size() >= 3);
        const Data::Response version = first.at(0).value<Data::Response>();
        // The version travels as a Response although nobody asked for it; the log line and the
        // login after it are Requests.
        QCOMPARE(first.at(0).userType(), Data::ResponseMetaTypeId);
        QCOMPARE(version.type(), int(Data::VersionType));
        QCOMPARE(version.data().toString(), QStringLiteral("260810"));
        // For most of these only the presence is checked, as values such as the system, the
        // resolution or the host name depend on the machine running the test.
        for (const char *key : {"version", "ver", "os", "osv", "local-user", "bit", "reconnect", "resolution", "type",
                                "dpi", "local-host", "local-zuvelo-path"})
            QVERIFY2(version.parameters().contains(QLatin1String(key)), key);
        QCOMPARE(version.parameter(QStringLiteral("reconnect")).toBool(), false);
        QCOMPARE(version.parameter(QStringLiteral("version")).toString(), QStringLiteral("2.10.38.260810"));

        const Data::Request log = first.at(1).value<Data::Request>();
        QCOMPARE(log.type(), int(Data::LogMessageType));
        // A line such as "Connect (2030-05-10 12:00:00 x)" matches: at least one more character
        // has to follow the time inside the brackets.
        const QRegularExpression connectLine(QStringLiteral("^Connect \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d .+\\)$"));
        QVERIFY2(connectLine.match(log.parameter(QStringLiteral("msg")).toString()).hasMatch(),
                 qPrintable(log.parameter(QStringLiteral("msg")).toString()));
        QCOMPARE(first.at(2).value<Data::Request>().type(), int(Data::UserLoginType));

        link.server->run([](DevServer &server, Store &) {
            // The record is emptied before the cut, so that index 0 below is the first frame of
            // the new connection.
            server.clearReceived();
            server.cutConnections();
        });
        // No second loginWithPassword() is called: the link signs in again with what it was given
        // before. Waiting for the login is enough for the log line too, as that is sent earlier.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::UserLoginType).size() == 1; }));
        const QList<QVariant> again = link.server->received();
        QCOMPARE(again.at(0).value<Data::Request>().type(), int(Data::LogMessageType));
        QVERIFY(again.at(0).value<Data::Request>().parameter(QStringLiteral("msg")).toString().startsWith(
            QLatin1String("Reconnect (")));
        QVERIFY(link.server->pushedRecords(Data::VersionType).isEmpty());
        // On a reconnection the login itself carries the flag, since the version that carried it
        // as false the first time is not sent again.
        QCOMPARE(link.server->requests(Data::UserLoginType).at(0).parameter(QStringLiteral("reconnect")).toBool(), true);
    }

    // Follows a login through to its effects: the signal, the settings request that comes after
    // it, the form of the login request, and the user and settings handed to the host.
    void passwordLogin()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(authorized.wait());
        QCOMPARE(authorized.at(0).at(0).toBool(), true);
        // The client asks for the settings by itself once it is signed in; other tests use this
        // request or its answer as the mark of a completed login.
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::SettingListType).isEmpty(); }));

        const Data::Request login = link.server->requests(Data::UserLoginType).value(0);
        const QByteArray pass = login.parameter(QStringLiteral("pass")).toByteArray();
        // The request carries 32 lower-case hex digits. The typed password has 8 letters, some of
        // them beyond f, so sending it as typed would fail here.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(pass)).hasMatch());
        // No database has been chosen yet, so the request must not name one.
        QVERIFY(!login.parameters().contains(QStringLiteral("db")));
        QCOMPARE(login.parameter(QStringLiteral("authType")).toInt(), 1);
        // The host learns of the user and the settings separately from the signal, hence a wait
        // for each instead of a direct comparison.
        QVERIFY(LinkFixture::waitFor([&] { return link.host.user().id() == 7; }));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.settingAnswers.size() == 1; }));
    }

    // A login answer the client did not ask for, or one answered already, changes nothing:
    // neither before a login nor after it.
    void unsolicitedLoginAnswerChangesNothing()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        // Pushes a successful login answer for a made-up user 99. Given a hash, the answer claims
        // to belong to the request with that hash; given none, it keeps what a new Response
        // carries.
        const auto injectLogin = [&link](const QByteArray &hash) {
            Data::User evil;
            evil.setId(99);
            evil.setUserName(QStringLiteral("Evil Admin"));
            Data::Response injected(Data::UserLoginType);
            if (!hash.isEmpty())
                injected.setHash(hash);
            injected.setStatus(Data::StatusSuccess);
            injected.setData(QVariant::fromValue(evil));
            link.server->run([injected](DevServer &server, Store &) { server.push(injected.toVariant()); });
        };
        // The client's frames are handled in order: a ping's answer comes after the pushes before it.
        const auto settled = [&link] {
            // The outer wait of 15 s outlasts the request's own 10 s, so an unanswered ping ends
            // through its own time-out first.
            return link.socket->send(Data::Request(Data::PingType), 10000).waitForResult(15000, Data::Response()).status()
                == Data::StatusSuccess;
        };
        // First case: no login has been sent, so there is no request the answer could belong to.
        injectLogin(QByteArray());
        QVERIFY(settled());
        QVERIFY(!link.socket->isAuthorized());
        QCOMPARE(authorized.count(), 0);
        // The host still has no user: id 0.
        QCOMPARE(link.host.user().id(), 0u);

        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(authorized.wait());
        QVERIFY(LinkFixture::waitFor([&] { return link.host.user().id() == 7; }));
        // Second case, after a real login: one answer without a hash and one with the hash of the
        // real request. The latter shows that a matching hash counts once only, and that the link
        // forgets a request when it is answered.
        injectLogin(QByteArray());
        injectLogin(link.server->requests(Data::UserLoginType).value(0).hash()); // the answered login's
        QVERIFY(settled());
        QCOMPARE(link.host.user().id(), 7u);
        QCOMPARE(link.host.user().userName(), QStringLiteral("mari"));
        // Still the single signal of the real login; a repeated one would mean that an injected
        // answer was processed, even if the user had stayed the same.
        QCOMPARE(authorized.count(), 1);
    }

    void wrongPasswordIsRefused()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        SignalLog denied(link.socket.get(), &Socket::accessDenied);
        link.socket->loginWithPassword(QStringLiteral("mari"), "vale");
        QVERIFY(denied.wait());
        // The text reaches the signal's first argument word for word. It says that the user name
        // or the password is wrong, without saying which.
        QCOMPARE(denied.at(0).at(0).toString(), QStringLiteral("Vale kasutajanimi või parool"));
        QVERIFY(!link.socket->isAuthorized());
    }

    // The throttle's answers reach the login window as what they are: a name guessed too often is
    // refused for the seconds its delay has left (2.5 s: 3), a login from an address that guessed
    // too often waits that long and is then taken; neither is "wrong password", neither signs in
    // or out by itself.
    void throttledLoginsAreToldTheirWait()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        // The server's clock for failures, in milliseconds, moved by hand. It is atomic because
        // the server reads it from its own thread while the test advances it, and shared because
        // the clock function keeps its own reference to it.
        auto now = std::make_shared<QAtomicInteger<qint64>>(1000000);
        link.server->run([now](DevServer &server, Store &) {
            server.setFailureClock([now] { return now->loadAcquire(); });
            ServerLimits limits = server.limits();
            // One failure is enough to delay a name and two to delay the address, so both rules
            // can be reached with two wrong logins. Each delay lasts 2.5 s.
            limits.failuresBeforeDelay = 1;
            limits.addressFailuresBeforeDelay = 2;
            limits.failureDelayMs = 2500;
            server.setLimits(limits);
        });
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        SignalLog denied(link.socket.get(), &Socket::accessDenied);
        SignalLog throttled(link.socket.get(), &Socket::loginThrottled);
        // Clock at 0 ms from the start: the first failure delays the name mari until 2500 and
        // counts as one of the address's two.
        link.socket->loginWithPassword(QStringLiteral("mari"), "vale");
        QVERIFY(denied.wait());
        // The right password this time: the delay is applied whatever the password, so the answer
        // is the throttle's and not a sign-in.
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(throttled.wait());
        // 2500 ms are left, rounded up to 3 whole seconds; rounding down would invite a try that
        // is still too early.
        QCOMPARE(throttled.at(0).at(0).toInt(), 3);
        // False says that the login was refused and has to be sent again; true, further down, that
        // the server holds it and will answer later.
        QCOMPARE(throttled.at(0).at(1).toBool(), false);

        // A second failure a second later, of a made-up name, uses up the address's free ones.
        now->fetchAndAddOrdered(1000);
        // Clock at 1000 ms: the address's second failure, which delays it until 3500. The name
        // differs from mari so that her own delay is not prolonged.
        link.socket->loginWithPassword(QStringLiteral("keegi"), "vale");
        QVERIFY(denied.wait());
        now->fetchAndAddOrdered(1500); // mari's own delay is over, the address's has a second left
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(throttled.wait());
        QCOMPARE(throttled.at(1).at(1).toBool(), true);
        // Clock at 2500 ms: 3500 less 2500 leaves 1000 ms, so 1 second is told.
        QCOMPARE(throttled.at(1).at(0).toInt(), 1);
        QCOMPARE(denied.count(), 2);
        QCOMPARE(authorized.count(), 0);
        QVERIFY(!link.socket->isAuthorized());
        now->fetchAndAddOrdered(1000);
        // Clock at 3500 ms. Moving the test's clock wakes nobody, so the server is told to look at
        // its held logins now. The login sent earlier is then answered; no new one is made.
        link.server->run([](DevServer &server, Store &) { server.retryDelayedLoginsNow(); });
        QVERIFY(authorized.wait());
        QCOMPARE(authorized.at(0).at(0).toBool(), true);
        QCOMPARE(denied.count(), 2);
        QCOMPARE(throttled.count(), 2);
    }

    // The part before the dash is a clinic code. An empty one counts as none, the case of the
    // letters does not matter, another clinic's code is refused, and a code without a name after
    // it is no login.
    void clinicCodeBeforeTheUserName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("bare name") << "mari" << true;
        QTest::newRow("empty code") << "-mari" << true;
        QTest::newRow("demo code") << "demo-mari" << true;
        QTest::newRow("code in capitals") << "DEMO-mari" << true;
        QTest::newRow("other firm") << "muu-mari" << false;
        QTest::newRow("code only") << "demo-" << false;
    }

    void clinicCodeBeforeTheUserName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        SignalLog denied(link.socket.get(), &Socket::accessDenied);
        link.socket->loginWithPassword(typed, "salajane");
        // Waits for either outcome, so a wrong one fails at the comparison below at once and not
        // after a time-out.
        QVERIFY(LinkFixture::waitFor([&] { return authorized.count() + denied.count() > 0; }));
        QCOMPARE(link.socket->isAuthorized(), accepted);
    }

    // A successful answer that lists databases leaves the choice to the user. The session it hands
    // out must already be kept alive while the choice is open, which the renewal request shows.
    void databaseChoiceStartsRenewal()
    {
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) {
            server.setLoginScript([](const Data::Request &) {
                Data::Response answer;
                answer.setStatus(Data::StatusSuccess);
                // The list holds a single entry, yet the test expects the choice to be offered;
                // singleDatabaseIsTaken() covers the server that has one clinic database.
                answer.setParameter(QStringLiteral("db"), QVariantMap{{QStringLiteral("global_main"), QStringLiteral("Kõik")}});
                answer.setParameter(QStringLiteral("sessionId"), QByteArray("session-1"));
                return answer;
            });
        });
        QVERIFY(link.connect());
        // Set before the login, so that the first renewal falls due soon after the session id
        // arrives.
        link.socket->setRenewInterval(200);
        SignalLog choice(link.socket.get(), &Socket::selectDatabase);
        link.socket->loginWithPassword(QStringLiteral("mari"), "x");
        QVERIFY(choice.wait());
        QVERIFY(choice.at(0).at(0).toMap().contains(QStringLiteral("global_main")));
        QCOMPARE(link.socket->sessionId(), QByteArray("session-1"));
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->requests(Data::AuthSessionType).isEmpty(); }));
        const Data::Request renewal = link.server->requests(Data::AuthSessionType).at(0);
        QCOMPARE(renewal.parameter(QStringLiteral("task")).toString(), QStringLiteral("renew"));
        // The renewal names the session by the id from the login answer. The wait below then needs
        // the link to replace that id with the one from the renewal's answer; otherwise later
        // renewals would name an outdated session.
        QCOMPARE(renewal.parameter(QStringLiteral("sessionId")).toByteArray(), QByteArray("session-1"));
        // The renewal answer hands out a new id.
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->sessionId() != "session-1"; }));
    }

    // With one database on the server the login goes straight through, without a choice by the
    // test.
    void singleDatabaseIsTaken()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        link.server->run([](DevServer &server, Store &) {
            server.setDatabases({{QStringLiteral("clinic1"), QStringLiteral("Kliinik")}});
        });
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(authorized.wait());
        // The key of the database is kept, not the name shown for it, "Kliinik".
        QCOMPARE(link.socket->database(), QByteArray("clinic1"));
    }

    // The first server answers the login with a redirect and has no user mari, so the
    // authorization can only come from the second server, where she has id 9.
    void redirectFollowsToSecondServer()
    {
        LinkFixture link;
        DevServerThread second;
        // Read here and captured by value, as the login script runs later on the first server's
        // thread.
        const quint16 secondPort = second.port();
        second.run([](DevServer &server, Store &store) {
            Data::User user;
            user.setId(9);
            user.setUserName(QStringLiteral("mari"));
            store.addUser(user, QStringLiteral("salajane"));
        });
        link.server->run([secondPort](DevServer &server, Store &) {
            server.setLoginScript([secondPort](const Data::Request &) {
                Data::Response answer;
                answer.setStatus(Data::StatusRedirect);
                answer.setParameter(QStringLiteral("host"), QStringLiteral("localhost"));
                answer.setParameter(QStringLiteral("port"), secondPort);
                return answer;
            });
        });
        link.host.args.insert(QStringLiteral("host"), QStringLiteral("localhost"));
        QVERIFY(link.connect());
        SignalLog authorized(link.socket.get(), &Socket::authorized);
        // One call by the test: the link itself changes servers and repeats the login there.
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(authorized.wait());
        QCOMPARE(authorized.at(0).at(0).toBool(), true);
        // Exactly one login on the second server: the repeated one, neither lost nor sent twice.
        QCOMPARE(second.requests(Data::UserLoginType).size(), 1);
        // The host argument wins, so the host stays; the port of the answer is stored.
        QCOMPARE(link.host.setting(QStringLiteral("Server/host")).toString(), QStringLiteral("localhost"));
        QCOMPARE(link.host.setting(QStringLiteral("Server/port")).toUInt(), uint(secondPort));
    }

    // A redirect to a host other than the one in use must leave the stored server settings alone,
    // so the next start still goes to the known server.
    void redirectToUntrustedHostIsNotStored()
    {
        LinkFixture link;
        link.server->run([](DevServer &server, Store &) {
            server.setLoginScript([](const Data::Request &) {
                Data::Response answer;
                answer.setStatus(Data::StatusRedirect);
                // A loopback address too, but it differs from the stored "localhost", and that
                // difference is what the test is about.
                answer.setParameter(QStringLiteral("host"), QStringLiteral("127.0.0.2"));
                answer.setParameter(QStringLiteral("port"), 4570);
                return answer;
            });
        });
        QVERIFY(link.connect());
        SignalLog state(link.socket.get(), &Socket::customState);
        link.socket->loginWithPassword(QStringLiteral("mari"), "x");
        // Two state changes after the login show that the link has acted on the redirect. Without
        // this wait the settings would be compared too early and the test would pass for nothing.
        QVERIFY(LinkFixture::waitFor([&] { return state.count() >= 2; }));
        QCOMPARE(link.host.setting(QStringLiteral("Server/host")).toString(), QStringLiteral("localhost"));
        // The port must stay as well: keeping the host while taking 4570 would point the next
        // start at a wrong port.
        QCOMPARE(link.host.setting(QStringLiteral("Server/port")).toUInt(), uint(link.server->port()));
    }

    // The second row differs from the login name in the capital letter only, so the comparison
    // with the setting must ignore case.
    void autologinUserWithRightsIsBlocked_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("same case") << QStringLiteral("kiosk");
        QTest::newRow("other case") << QStringLiteral("Kiosk");
    }

    // The name set for automatic login may not belong to a user with rights: such a login is
    // blocked although the password is right, and the link is closed.
    void autologinUserWithRightsIsBlocked()
    {
        QFETCH(QString, stored);
        LinkFixture link;
        link.addUser(7, QStringLiteral("kiosk"), QStringLiteral("x"), Data::User::ReceptionLevel);
        link.host.settings.insert(QStringLiteral("Autologin/Username"), stored);
        QVERIFY(link.connect());
        SignalLog blocked(link.socket.get(), &Socket::Autologinblocked);
        link.socket->loginWithPassword(QStringLiteral("kiosk"), "x");
        QVERIFY(blocked.wait());
        QVERIFY(!link.socket->isAuthorized());
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Disconnected; }));
        // A completed login asks for the settings, as passwordLogin() shows; a blocked one must
        // not get that far.
        QVERIFY(link.server->requests(Data::SettingListType).isEmpty());
    }

    // A clinic chosen before the login must not be sent; after it, the choice is sent, answered,
    // and handed to the host.
    void clinicChoice()
    {
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        // Called by name, so the type given has to match the slot's signature as text: an int here
        // would find no slot at run time.
        QMetaObject::invokeMethod(link.socket.get(), "setClinic", Q_ARG(ushort, 3));
        // The round trip comes after the call, so a clinic request wrongly sent would have reached
        // the server before the check.
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QVERIFY(link.server->requests(Data::SetClinicType).isEmpty());

        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        // The first settings answer marks the end of the login; only the one after the clinic
        // change may raise the count to 2.
        QVERIFY(LinkFixture::waitFor([&] { return link.host.settingAnswers.size() == 1; }));
        QMetaObject::invokeMethod(link.socket.get(), "setClinic", Q_ARG(ushort, 3));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.clinicAnswers == QList<uint>{3}; }));
        QCOMPARE(link.server->requests(Data::SetClinicType).at(0).parameter(QStringLiteral("id")).toInt(), 3);
        QCOMPARE(link.host.clinic().id(), 3);
        // The settings are fetched a second time, as they depend on the clinic.
        QVERIFY(LinkFixture::waitFor([&] { return link.host.settingAnswers.size() == 2; }));
    }

    // Connecting alone must not sign in. The log line shows that the opening frames have arrived,
    // and the round trip leaves time for a login that should not be there.
    void noMethodSendsNoLogin()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::LogMessageType).size() == 1; }));
        QVERIFY(LinkFixture::roundTrip(link.socket.get()));
        QVERIFY(link.server->requests(Data::UserLoginType).isEmpty());
    }

    // A known prefix and its dash are cut off. With nothing after the dash the whole text is
    // returned, as it is for a prefix that is not known, so "XYZEE-123" stays whole while
    // "ab:cd-123" gives "123".
    void personalCodeFromSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("PNOEE prefix") << "PNOEE-38001085718" << QByteArray("38001085718");
        QTest::newRow("no prefix") << "38001085718" << QByteArray("38001085718");
        QTest::newRow("short") << "PNOEE-" << QByteArray("PNOEE-");
        QTest::newRow("colon form") << "ab:cd-123" << QByteArray("123");
        QTest::newRow("unknown prefix") << "XYZEE-123" << QByteArray("XYZEE-123");
    }

    // Calls a static function, so neither a server nor a link is needed.
    void personalCodeFromSerial()
    {
        QFETCH(QString, serial);
        QFETCH(QByteArray, code);
        QCOMPARE(Socket::personalCodeFromSerial(serial), code);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
