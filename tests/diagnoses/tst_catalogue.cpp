// The RHK-10 catalogue of a login: rhkView, the catalogue and favourites models, the look-ups,
// the storing of a favourite at the stand-in, and the rebuilding at the next login.

#include "client/src/diagnoses/rhklistview.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "devserver/diagnoses.h"
#include "tests/diagnoses/diagnosesfixture.h"
#include "tests/support/linkfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Most tests here start from DiagnosesFixture. favouriteReachesTheServer() puts its own parts
// together instead, because it needs a socket that is logged in to the dev server.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void languageChoosesDescriptionsAndRows_data()
    {
        QTest::addColumn<bool>("estonian");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("caries");
        QTest::addColumn<QString>("pulpitis");
        // The codes come in code order, not in the order of their ids. Of the nine rows, the
        // one-character K and the row without a code are left out.
        QTest::newRow("Estonian firm") << true
                                       << QStringList{"K02", "K02.1", "K04.0", "K05.1", "W01", "X59", "Z01.2"}
                                       << QStringLiteral("Hambakaaries") << QStringLiteral("Pulpiit");
        // K04.0 has an empty Latin text, so it is missing from this list and its description is
        // empty.
        QTest::newRow("other firm") << false << QStringList{"K02", "K02.1", "K05.1", "W01", "X59", "Z01.2"}
                                    << QStringLiteral("Caries dentium") << QString();
    }

    void languageChoosesDescriptionsAndRows()
    {
        QFETCH(bool, estonian);
        QFETCH(QStringList, codes);
        // The language has to be set before rhkModel() is asked for, since the view behind the
        // models is built from it.
        DiagnosesFixture f(estonian);
        RhkModel *catalogue = f.model->rhkModel();
        // The tester watches the model for as long as it lives and fails the test when an index, a
        // row count or a signal breaks the rules of item models.
        QAbstractItemModelTester tester(catalogue);
        UserRhkModel *favourites = f.model->userRhkModel();
        QAbstractItemModelTester favouritesTester(favourites);
        QCOMPARE(DiagnosesFixture::codes(catalogue), codes);
        QCOMPARE(DiagnosesFixture::codes(favourites), (QStringList{"K02.1", "X59"}));
        QTEST(catalogue->index(0, 2).data().toString(), "caries");
        QTEST(RhkModel::codeDescription(QStringLiteral("K02")), "caries");
        QTEST(RhkModel::codeDescription(QStringLiteral("K04.0")), "pulpitis");
        // The look-up of a code reads the catalogue itself, whatever the language drops.
        QVERIFY(RhkModel::codeExists(QStringLiteral("K04.0")));
        // K stands in RhkList as row 3, yet it counts as unknown: a code of one character is a
        // heading here, not something to choose.
        QVERIFY(!RhkModel::codeExists(QStringLiteral("K")));
        QVERIFY(RhkModel::codeDescription(QStringLiteral("K")).isEmpty());
    }

    void codeExists_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("exists");
        QTest::newRow("three characters") << QStringLiteral("K02") << true;
        QTest::newRow("with its dot") << QStringLiteral("K02.1") << true;
        // The look-up is exact, unlike the search filter, which takes any case. The same goes for
        // the missing dot and for a mere prefix such as K0.
        QTest::newRow("lower case") << QStringLiteral("k02.1") << false;
        QTest::newRow("without the dot") << QStringLiteral("K021") << false;
        QTest::newRow("two characters") << QStringLiteral("K0") << false;
        QTest::newRow("one character item") << QStringLiteral("K") << false;
        QTest::newRow("unknown") << QStringLiteral("A00") << false;
        // The text has to reach the database as a value. Pasted into the statement, its OR part
        // would be true for each row and the code would seem to exist.
        QTest::newRow("quote") << QStringLiteral("K0' OR '1'='1") << false;
    }

    void codeExists()
    {
        QFETCH(QString, code);
        // No catalogue model is asked for in this test; the look-up answers from the filled table
        // alone.
        DiagnosesFixture f;
        QTEST(RhkModel::codeExists(code), "exists");
    }

    void codeDescriptionReadsTheWorkingTable()
    {
        DiagnosesFixture f;
        // The description is empty until the first RhkModel is built, because its construction
        // makes the rhkView table that the look-up reads.
        QVERIFY(RhkModel::codeDescription(QStringLiteral("K02")).isEmpty());
        RhkModel catalogue;
        QCOMPARE(RhkModel::codeDescription(QStringLiteral("K02")), QStringLiteral("Hambakaaries"));
        // The text is changed in rhkView only, behind the model's back. That the new text comes
        // out proves that the look-up reads this table, not RhkList or rows the model remembers.
        QVERIFY(CacheDatabase::exec(QStringLiteral("UPDATE rhkView SET rhkDesc = 'Muudetud' WHERE rhkItem = 'K02'")));
        QCOMPARE(RhkModel::codeDescription(QStringLiteral("K02")), QStringLiteral("Muudetud"));
        QVERIFY(RhkModel::codeDescription(QStringLiteral("K0")).isEmpty());
        QVERIFY(RhkModel::codeDescription(QStringLiteral("k02")).isEmpty());
    }

    void favouritesShowOnTheirColour()
    {
        DiagnosesFixture f;
        RhkModel *catalogue = f.model->rhkModel();
        const int favourite = DiagnosesFixture::rowOf(catalogue, QStringLiteral("K02.1"));
        const int plain = DiagnosesFixture::rowOf(catalogue, QStringLiteral("K02"));
        QCOMPARE(catalogue->index(favourite, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(85, 159, 255, 40));
        QVERIFY(!catalogue->index(plain, 1).data(Qt::BackgroundRole).isValid());
        // The user role gives the rhkID whichever column is asked: column 2 here and column 3 of
        // the favourites below.
        QCOMPARE(catalogue->index(favourite, 2).data(Qt::UserRole).toInt(), 2);
        // In the favourites list the colour would mark each row, so none gets it.
        QVERIFY(!f.model->userRhkModel()->index(0, 1).data(Qt::BackgroundRole).isValid());
        QCOMPARE(f.model->userRhkModel()->index(1, 3).data(Qt::UserRole).toInt(), 5);
        // Rows can be neither dragged nor dropped on. The mask leaves just those two flags to
        // compare.
        QCOMPARE(catalogue->flags(catalogue->index(0, 1)) & (Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled), Qt::ItemFlags());
    }

    // The model keeps its row count between changes: rows dropped in and taken back count.
    void rowCountFollowsPendingRows()
    {
        DiagnosesFixture f;
        RhkModel catalogue;
        const int rows = catalogue.rowCount();
        QVERIFY(rows > 0);
        // The new row is only pending in the model and is not yet written to the table, so
        // revertAll() can take it back.
        QVERIFY(catalogue.insertRow(rows));
        QCOMPARE(catalogue.rowCount(), rows + 1);
        QVERIFY(catalogue.index(rows, 1).isValid());
        catalogue.revertAll();
        QCOMPARE(catalogue.rowCount(), rows);
        QVERIFY(!catalogue.index(rows, 1).isValid());
        // The columns are 0 to 3, so 4 is out of range. The next line asks for a child of a cell,
        // which a flat table does not have.
        QVERIFY(!catalogue.index(0, 4).isValid());
        QVERIFY(!catalogue.index(0, 0, catalogue.index(0, 0)).isValid());
    }

    void searchFilter_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("codes");
        // The code is matched from its start. The heading K does not show up in any of these rows,
        // as it is not in the view at all.
        QTest::newRow("code prefix in any case") << QStringLiteral("k0") << QString()
                                                 << QStringList{"K02", "K02.1", "K04.0", "K05.1"};
        QTest::newRow("part of the description") << QString() << QStringLiteral("KAARIES")
                                                 << QStringList{"K02", "K02.1"};
        // Both texts must match: K02 alone would give K02 and K02.1, and the description then
        // leaves only the second.
        QTest::newRow("both") << QStringLiteral("K02") << QStringLiteral("dentiin") << QStringList{"K02.1"};
        QTest::newRow("a quote is searched as such") << QStringLiteral("K0'") << QString() << QStringList();
        QTest::newRow("empty texts") << QString() << QString()
                                     << QStringList{"K02", "K02.1", "K04.0", "K05.1", "W01", "X59", "Z01.2"};
    }

    void searchFilter()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        DiagnosesFixture f;
        RhkModel catalogue;
        QAbstractItemModelTester tester(&catalogue);
        catalogue.setSearchFilter(code, description);
        QTEST(DiagnosesFixture::codes(&catalogue), "codes");
        // An empty result is also what a broken statement gives. This check tells the two apart,
        // above all for the row with the quote.
        QVERIFY(!catalogue.lastError().isValid());
    }

    // A mark is stored at once in rhkView and RhkFavorites, reaches the stand-in as push 66 and
    // comes back in the user's next favourites refresh.
    void favouriteReachesTheServer()
    {
        CacheDatabase cache;
        LinkFixture link;
        link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
        // The diagnoses handlers are installed before the client connects, so the server can
        // answer from the first message on.
        link.server->run([](DevServer &server, Store &) { installDiagnoses(server); });
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
        // Login runs over the link and finishes later. The test goes on only when the socket is
        // authorized.
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }));
        DiagnosesSession::instance().isEstonian = [] { return true; };
        Catalogue::fill(Catalogue::rows(), {2});
        Model model;

        RhkModel *catalogue = model.rhkModel();
        QAbstractItemModelTester tester(catalogue);
        // Id 9 is Z01.2, which is not among the favourites filled in above.
        model.userRhkModel()->setFavorite(9, true);
        // The push arrives some time after the call returns, so the test waits for it before it
        // takes the first record.
        QVERIFY(LinkFixture::waitFor([&] { return !link.server->pushedRecords(Data::RhkFavoriteType).isEmpty(); }));
        const Data::Response pushed = link.server->pushedRecords(Data::RhkFavoriteType).first();
        QCOMPARE(pushed.data().value<Data::RhkFavorite>(), Data::RhkFavorite(9, 1));
        // The mark was set through the favourites model, but the catalogue model must show its
        // colour too without being built again.
        QCOMPARE(catalogue->index(DiagnosesFixture::rowOf(catalogue, QStringLiteral("Z01.2")), 1)
                     .data(Qt::BackgroundRole).value<QColor>(),
                 RhkModel::favoriteColor());
        QCOMPARE(DiagnosesFixture::codes(model.userRhkModel()), (QStringList{"K02.1", "Z01.2"}));

        // A favourite loaded at login and cleared since stays cleared in a model built later.
        model.userRhkModel()->setFavorite(2, false);
        RhkModel later;
        QCOMPARE(later.index(DiagnosesFixture::rowOf(&later, QStringLiteral("K02.1")), 3).data().toInt(), 0);
        QCOMPARE(later.index(DiagnosesFixture::rowOf(&later, QStringLiteral("Z01.2")), 3).data().toInt(), 1);

        // The stand-in starts every user with its demo favourites; the user's own marks change them.
        const QList<int> demo = demoFavouriteDiagnoses();
        QVERIFY(demo.size() > 1);
        model.userRhkModel()->setFavorite(demo.first(), false);
        // The refresh is asked for after the pushes, on the same socket. The test relies on the
        // server having taken the marks in by then.
        const Data::Response refresh = link.socket->call(this, Data::Request(Data::RhkFavoritesListType), 5000);
        QCOMPARE(refresh.status(), int(Data::StatusSuccess));
        // The first demo favourite was cleared and 9 was added. This holds only while neither 2,
        // cleared further up, nor 9 is among the remaining demo ids; mind that when changing the
        // demo list.
        QList<int> expected = demo.mid(1);
        expected << 9;
        // The lists are compared in order, and the server's answer is expected in ascending ids.
        std::sort(expected.begin(), expected.end());
        QList<int> ids;
        for (const Data::RhkFavorite &favourite : refresh.data().value<Data::RhkFavoritesList>())
            ids << favourite.rhkId();
        QCOMPARE(ids, expected);
    }

    // At the next login rhkView is made again from the new tables, in the language of the new
    // session, also under a model that had not read all its rows.
    void loginRebuildsTheView()
    {
        DiagnosesFixture f;
        QList<QVariantList> many;
        // 600 rows are more than Qt's SQL models read in one step. The ids start at 100 to keep
        // clear of the fixture's 1 to 9, and the codes are padded to three digits, Y000 to Y599.
        for (int i = 0; i < 600; ++i)
            many << QVariantList{100 + i, QStringLiteral("Y%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Eesti %1").arg(i),
                                 QStringLiteral("Latina %1").arg(i)};
        Catalogue::fill(many, {});
        RhkModel *catalogue = f.model->rhkModel();
        UserRhkModel *favourites = f.model->userRhkModel();
        // Seven rows of the small catalogue and the 600 new ones. With nothing left to fetch, the
        // count is the whole table and not just a first block.
        QCOMPARE(catalogue->rowCount(), 607);
        QVERIFY(!catalogue->canFetchMore());
        // The tables and the language change under the living models, as a new login would change
        // them. Nothing is expected to show until refreshForLogin() is called.
        QVERIFY(CacheDatabase::exec(QStringLiteral("DELETE FROM RhkList WHERE rhkID = 1")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("DELETE FROM RhkFavorites WHERE rhkID = 2")));
        DiagnosesSession::instance().isEstonian = [] { return false; };

        QSignalSpy reset(catalogue, &QAbstractItemModel::modelReset);
        f.model->refreshForLogin();
        QVERIFY(reset.count() > 0);
        // The model object stays the same and is only reset, so views that hold a pointer to it
        // keep working.
        QCOMPARE(f.model->rhkModel(), catalogue);
        // K02 was deleted, so K02.1 has moved up to the first row, now with its Latin text.
        QCOMPARE(catalogue->index(0, 1).data().toString(), QStringLiteral("K02.1"));
        QCOMPARE(catalogue->index(0, 2).data().toString(), QStringLiteral("Caries dentini"));
        QCOMPARE(DiagnosesFixture::codes(favourites), (QStringList{"X59"}));
        QCOMPARE(RhkModel::codeDescription(QStringLiteral("Y007")), QStringLiteral("Latina 7"));
        // Two fewer than before: K02 was deleted, and K04.0 has no Latin text to show.
        QCOMPARE(catalogue->rowCount(), 605);
    }

    void catalogueListAddsOnDoubleClick()
    {
        DiagnosesFixture f;
        RhkModel catalogue;
        RhkListView view;
        view.setModel(&catalogue);
        // The id and the favourite mark are there for the code, not for the reader.
        QVERIFY(view.isColumnHidden(0) && view.isColumnHidden(3));
        QSignalSpy added(&view, qOverload<int>(&RhkListView::moveToFavorites));

        // K02.1 is a favourite already, so the double click announces nothing.
        view.doubleClicked(catalogue.index(DiagnosesFixture::rowOf(&catalogue, QStringLiteral("K02.1")), 1));
        QCOMPARE(added.count(), 0);

        const QModelIndex plain = catalogue.index(DiagnosesFixture::rowOf(&catalogue, QStringLiteral("W01")), 1);
        view.doubleClicked(plain);
        QCOMPARE(added.count(), 1);
        // The signal carries the rhkID, 6 for W01, and not the row number.
        QCOMPARE(added.first().first().toInt(), 6);
        QCOMPARE(view.lastIndex().row(), plain.row());
        QCOMPARE(plain.data(Qt::BackgroundRole).value<QColor>(), RhkModel::favoriteColor());
        // Only the model's cache holds it: the storing is the receiver's work.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT favourite FROM rhkView WHERE rhkID = 6")).toInt(), 0);

        // A double click beside the rows comes with an invalid index and must be ignored, so the
        // count stays at one.
        view.doubleClicked(QModelIndex());
        QCOMPARE(added.count(), 1);
    }

    void favouritesListRemovesOnDoubleClick()
    {
        DiagnosesFixture f;
        UserRhkModel favourites;
        RhkListView view;
        view.setModel(&favourites);
        // This switch makes a double click remove the row instead of adding it.
        view.setFavoritesView(true);
        QSignalSpy refresh(&view, &RhkListView::refreshRhkList);
        view.doubleClicked(favourites.index(DiagnosesFixture::rowOf(&favourites, QStringLiteral("X59")), 1));
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(DiagnosesFixture::codes(&favourites), QStringList{"K02.1"});
        // Unlike adding, removing is stored by the view's side at once: the mark is 0 in rhkView
        // and in RhkFavorites. The row in RhkFavorites stays, with its mark cleared.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT favourite FROM rhkView WHERE rhkID = 5")).toInt(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT favorite FROM RhkFavorites WHERE rhkID = 5")).toInt(), 0);
        // The shared favourites model is another object than the one under the view, and it must
        // show the same rows.
        QCOMPARE(DiagnosesFixture::codes(f.model->userRhkModel()), QStringList{"K02.1"});
    }
};

// The tests create a view and read colours, so they need a full QApplication.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
