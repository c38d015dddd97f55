// The refresh of a login against the stand-in server over TLS: every request answered,
// tables filled, and a second login answered "unchanged" for what the cache still holds.

#include "client/src/cache/createtables.h"
#include "data/stream/requesttype.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

namespace {

class LinkCacheHost : public FakeCacheHost
{
public:
    explicit LinkCacheHost(Socket *socket) : m_socket(socket) {}
    Data::User user() const override { return Socket::user(); }
    QByteArray database() const override { return m_socket->database(); }
    QObject *link() override { return m_socket; }
    bool write(const QVariant &message) override { return m_socket->write(message); }

private:
    Socket *m_socket;
};

} // namespace

class TestRefreshLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void refreshAgainstTheStandInServer()
    {
        CacheDatabase cache;
        CreateTables::checkSchemaVersion();
        LinkFixture link;
        link.server->installCodeTables();
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        QVERIFY(LinkFixture::waitFor([&] { return link.host.user().id() == 7; }));

        LinkCacheHost host(link.socket.get());
        {
            CreateTables tables(&host);
            SignalLog stops(&tables, &CreateTables::stop);
            tables.refresh();
            QVERIFY(stops.wait(10000));
            QCOMPARE(stops.count(), 1);
        }
        QList<int> types;
        for (const Data::Request &request : link.server->requests())
            if (request.parameters().contains(QStringLiteral("appTypes")))
                types << request.type();
        QCOMPARE(types, QList<int>() << 24 << CreateTables::refreshTypes() << 28);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT desc1 FROM payTypes WHERE code = '2'")).toString(),
                 QStringLiteral("Pangakaart"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM appTypes")).toInt(), 3);
        QVERIFY(!host.modelAnswers.isEmpty());

        link.server->run([](DevServer &server, Store &) { server.clearReceived(); });
        {
            CreateTables tables(&host);
            SignalLog stops(&tables, &CreateTables::stop);
            tables.refresh();
            QVERIFY(stops.wait(10000));
        }
        const QList<Data::Request> countries = link.server->requests(Data::CountryListType);
        QCOMPARE(countries.size(), 1);
        QVERIFY(countries.first().timestamp().isValid());
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CountryList")).toInt(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM appTypes")).toInt(), 3);
    }
};

QTEST_GUILESS_MAIN(TestRefreshLink)
#include "tst_refreshlink.moc"
