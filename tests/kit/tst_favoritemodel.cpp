// The favourite phrases store against the stand-in server: adds, changes and deletions of
// request 29, and the altered mark that only the server's confirmation clears.

#include "client/src/cache/createtables.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/notifier.h"
#include "data/records/favorites.h"
#include "devserver/favourites.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QAbstractItemModelTester>

namespace {

class ModelNotifier : public Notifier
{
public:
    void show(Kind, QWidget *, const QString &title, const QString &text) override { shown.append(title + QLatin1Char('|') + text); }
    QStringList shown;
};

Data::Favorites storedPhrase(quint32 id, quint8 type, const QString &alias, const QString &text)
{
    Data::Favorites f(id);
    f.setTypeId(type);
    f.setAlias(alias);
    f.setText(text);
    return f;
}

// The stand-in with the phrase store, a signed-in user and the user's phrases in the cache.
struct Fixture
{
    // Declared first and so destroyed last, after the link whose answers are written to it.
    CacheDatabase cache;
    LinkFixture link;
    ModelNotifier notifier;

    // The phrase handler is installed through run, which gives access to the server object, and
    // the user has to exist before signIn is called.
    Fixture()
    {
        Notifier::setInstance(&notifier);
        link.server->run([](DevServer &server, Store &) { installFavourites(server); });
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
    }
    // Runs before the members are destroyed, so the registered address never points to a dead
    // notifier.
    ~Fixture() { Notifier::setInstance(nullptr); }

    // False when the connection fails or the authorisation does not come in time, so a test stops
    // here and not at a later, less clear check.
    bool signIn()
    {
        if (!link.connect())
            return false;
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        return LinkFixture::waitFor([&] { return link.socket->isAuthorized(); });
    }

    // The phrase requests received so far, oldest first, refused ones included. The list grows
    // through a test, so the second request is at index 1.
    QList<Data::Request> phraseRequests() { return link.server->requests(Data::FavoritesType); }
};

// Gives id, type, alias, text, order and altered mark at positions 0 to 5, with the word NULL for
// a missing id or alias. An unknown key gives an empty list, whose values convert to 0 or an empty
// string.
QVariantList rowOf(int localId)
{
    return CacheDatabase::rows(QStringLiteral("SELECT coalesce(id, 'NULL'), typeId, coalesce(alias, 'NULL'), text, forder, altered "
                                              "FROM favoriteList WHERE localId = %1").arg(localId))
        .value(0);
}

} // namespace

class TestFavoriteModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The phrase of type 4 is in the table but must not be listed. "valu" is stored before
    // "hamba", so the expected order can only come from sorting by alias.
    void listsOneTypeByAlias()
    {
        CacheDatabase cache;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{
            storedPhrase(1, 3, QStringLiteral("valu"), QStringLiteral("Valu puudub.")),
            storedPhrase(2, 4, QStringLiteral("muu"), QStringLiteral("Teine tüüp.")),
            storedPhrase(3, 3, QStringLiteral("hamba"), QStringLiteral("Hambakivi eemaldatud."))}))));
        FavoriteModel model(3);
        // Checks the model's structure and signals while it is used and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, FavoriteModel::Alias).data().toString(), QStringLiteral("hamba"));
        QCOMPARE(model.index(1, FavoriteModel::Text).data().toString(), QStringLiteral("Valu puudub."));
        QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::EditRole).toString(), QStringLiteral("Lühikirjeldus"));
        QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::EditRole).toString(), QStringLiteral("Sisu"));
    }

    // Follows one phrase from its creation to its removal. The table starts empty, so the phrase
    // gets the local key 1, which rowOf(1) relies on throughout.
    void addThenChangeThenDelete()
    {
        Fixture f;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{}))));
        QVERIFY(f.signIn());
        FavoriteModel model(5);

        // Nothing altered: nothing sent.
        QVERIFY(model.submit());
        // A request sent by submit would have reached the server by the end of this round trip, so
        // the empty list below really means that nothing was sent.
        QVERIFY(LinkFixture::roundTrip(f.link.socket.get()));
        QVERIFY(f.phraseRequests().isEmpty());

        QVERIFY(model.insertRow(0));
        QVERIFY(model.setData(model.index(0, FavoriteModel::Alias), QStringLiteral("kontr")));
        QVERIFY(model.setData(model.index(0, FavoriteModel::Text), QStringLiteral("Kontrollvisiit 6 kuu pärast.")));
        QVERIFY(model.submit());
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 1; }));
        const Data::Request add = f.phraseRequests().at(0);
        QCOMPARE(add.action(), int(Data::AddAction));
        // The phrase has no server id yet, so the local key travels beside the record for the
        // answer to name the row.
        QCOMPARE(add.parameter(QStringLiteral("localId")).toInt(), 1);
        const Data::Favorites sent = add.parameter(QStringLiteral("data")).value<Data::Favorites>();
        QCOMPARE(sent.id(), quint32(0));
        QCOMPARE(int(sent.typeId()), 5);
        QCOMPARE(sent.alias(), QStringLiteral("kontr"));
        QCOMPARE(sent.text(), QStringLiteral("Kontrollvisiit 6 kuu pärast."));
        QCOMPARE(int(sent.userId()), 0);

        // The answer names the row by the echoed local key; only then is the mark cleared.
        QVERIFY(LinkFixture::waitFor([] { return rowOf(1).value(0) != QLatin1String("NULL"); }));
        const quint32 id = rowOf(1).value(0).toUInt();
        QVERIFY(id >= 100);
        QCOMPARE(rowOf(1).value(5).toInt(), 0);

        // A change of the alias alone is not marked and not sent.
        model.select();
        QVERIFY(model.setData(model.index(0, FavoriteModel::Alias), QStringLiteral("k6")));
        QVERIFY(model.submit());
        QCOMPARE(rowOf(1).value(2).toString(), QStringLiteral("k6"));
        QCOMPARE(rowOf(1).value(5).toInt(), 0);

        // A use (order) is a change: sent as action 6 with the server id.
        model.select();
        QVERIFY(model.setData(model.index(0, FavoriteModel::Order), 3));
        // The mark is set in the model as soon as the order changes, before submit writes or sends
        // anything.
        QCOMPARE(model.index(0, FavoriteModel::Altered).data().toInt(), 1);
        QVERIFY(model.submit());
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 2; }));
        const Data::Request change = f.phraseRequests().at(1);
        QCOMPARE(change.action(), int(Data::ChangeAction));
        const Data::Favorites changed = change.parameter(QStringLiteral("data")).value<Data::Favorites>();
        // The change carries the id received in the answer to the add; with 0 the server could not
        // tell which phrase is meant.
        QCOMPARE(changed.id(), id);
        QCOMPARE(int(changed.order()), 3);
        // The whole record is sent, so the alias changed earlier without a request reaches the
        // server now.
        QCOMPARE(changed.alias(), QStringLiteral("k6"));
        QVERIFY(LinkFixture::waitFor([] { return rowOf(1).value(5).toInt() == 0; }));

        // Deleting sends the id, fire and forget.
        QVERIFY(model.removeRows(0, 1));
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 3; }));
        const Data::Request removal = f.phraseRequests().at(2);
        QCOMPARE(removal.action(), int(Data::DeleteAction));
        QCOMPARE(removal.parameter(QStringLiteral("data")).value<Data::Favorites>().id(), id);
        // The local row goes at once, without waiting for an answer.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 0);
        QVERIFY(f.notifier.shown.isEmpty());
    }

    // A phrase without a server id is unknown to the server, so removing it is a local matter.
    void deletingAnUnconfirmedPhraseSendsNothing()
    {
        Fixture f;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{
            storedPhrase(0, 5, QString(), QStringLiteral("Id puudub."))}))));
        QVERIFY(f.signIn());
        FavoriteModel model(5);
        // Puts the row in the state of a phrase whose add has not been answered.
        QVERIFY(CacheDatabase::exec(QStringLiteral("UPDATE favoriteList SET id = NULL")));
        QVERIFY(model.removeRows(0, 1));
        QVERIFY(LinkFixture::roundTrip(f.link.socket.get()));
        QVERIFY(f.phraseRequests().isEmpty());
        QCOMPARE(model.rowCount(), 0);
    }

    // Another model of the same type shares the table; a deletion selects its own rows only.
    void twoModelsShareTheTable()
    {
        CacheDatabase cache;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{
            storedPhrase(0, 5, QStringLiteral("a"), QStringLiteral("Üks")), storedPhrase(0, 5, QStringLiteral("b"), QStringLiteral("Kaks")),
            storedPhrase(0, 6, QStringLiteral("c"), QStringLiteral("Kolm"))}))));
        FavoriteModel first(5);
        FavoriteModel second(5);
        FavoriteModel other(6);
        // Removes "a", the first row by alias. The second model of type 5 sees this only after its
        // select below, and the one of type 6 keeps its row.
        QVERIFY(first.removeRows(0, 1));
        QCOMPARE(first.rowCount(), 1);
        second.select();
        QCOMPARE(second.rowCount(), 1);
        QCOMPARE(other.rowCount(), 1);
    }

    // A refused save keeps the mark, tells the user and goes again with the next submit.
    void failedSaveIsSentAgain()
    {
        Fixture f;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{}))));
        QVERIFY(f.signIn());
        f.link.server->run([](DevServer &server, Store &) {
            // Takes the place of the installed handler and refuses each phrase request. The local
            // key is echoed, so the client can still tell which row the refusal concerns.
            server.setHandler(Data::FavoritesType, [&server](ServerSession *session, const Data::Request &request) {
                Data::Response refused(request);
                refused.setParameters({{QStringLiteral("localId"), request.parameter(QStringLiteral("localId"))}});
                refused.setStatus(Data::StatusFailed);
                server.answer(session, refused);
            });
        });
        FavoriteModel model(5);
        QVERIFY(model.insertRow(0));
        QVERIFY(model.setData(model.index(0, FavoriteModel::Text), QStringLiteral("Suuhügieen korras.")));
        QVERIFY(model.submit());
        QVERIFY(LinkFixture::waitFor([&] { return f.notifier.shown.size() == 1; }));
        QVERIFY(f.notifier.shown.at(0).startsWith(QStringLiteral("Lemmiku salvestamine|")));
        // The row keeps its mark and its missing id, and these two decide that the next submit
        // sends it again as an add.
        QCOMPARE(rowOf(1).value(5).toInt(), 1);
        QCOMPARE(rowOf(1).value(0).toString(), QStringLiteral("NULL"));

        // Puts the storing handler back. The phrase is not edited again, so the second request is
        // due to the kept mark alone.
        f.link.server->run([](DevServer &server, Store &) { installFavourites(server); });
        QVERIFY(model.submit());
        // Two in all: the refused request counts as well.
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 2; }));
        QCOMPARE(f.phraseRequests().at(1).action(), int(Data::AddAction));
        QVERIFY(LinkFixture::waitFor([] { return rowOf(1).value(5).toInt() == 0; }));
        QVERIFY(rowOf(1).value(0).toUInt() >= 100);
    }

    // While the answer to an add is on its way the row is not sent twice; a phrase deleted
    // before its add was answered is deleted on the server too.
    void deletedBeforeTheAnswer()
    {
        Fixture f;
        QVERIFY(CreateTables::createFavoriteList(answer(28, QVariant::fromValue(Data::FavoritesList{}))));
        QVERIFY(f.signIn());
        // Holds the answers back, which leaves time for the second submit and the removal while
        // the add is still open.
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::FavoritesType, 300); });
        FavoriteModel model(5);
        QVERIFY(model.insertRow(0));
        QVERIFY(model.setData(model.index(0, FavoriteModel::Text), QStringLiteral("Kiire.")));
        QVERIFY(model.submit());
        // The row is still marked here, but its add is under way, so this call must send nothing.
        QVERIFY(model.submit());
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 1; }));
        // The server's id is not known at this moment, so the deletion can go out only after the
        // answer to the add has brought it.
        QVERIFY(model.removeRows(0, 1));
        QVERIFY(LinkFixture::waitFor([&] { return f.phraseRequests().size() == 2; }));
        const Data::Request removal = f.phraseRequests().at(1);
        // Had the second submit sent the row again, the request at index 1 would be another add.
        QCOMPARE(removal.action(), int(Data::DeleteAction));
        // An id from the server's range shows that the deletion names the phrase just stored there
        // and not the local row.
        QVERIFY(removal.parameter(QStringLiteral("data")).value<Data::Favorites>().id() >= 100);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM favoriteList")).toInt(), 0);
    }
};

QTEST_MAIN(TestFavoriteModel)
#include "tst_favoritemodel.moc"
