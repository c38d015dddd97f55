// The "Diagnoosid" page of the personal settings: built on first show, its search over the
// catalogue and its two lists.

#include "client/src/diagnoses/rhklistview.h"
#include "client/src/diagnoses/rhksettings.h"
#include "tests/diagnoses/diagnosesfixture.h"
#include "client/src/diagnoses/diagnoseedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QAbstractItemModelTester>

// Searches all levels below the page and returns null when no child has both this type and this
// object name. The tests use the result without checking it, so renaming a widget in the page
// means changing the name here too.
template <class W>
W *child(const QWidget &page, const char *name)
{
    return page.findChild<W *>(QLatin1String(name));
}

class TestFavouritesPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Before setupPage() the page has no child widgets, and setting the filter must neither fail
    // nor build them.
    void filterBeforeTheFirstShowDoesNothing()
    {
        DiagnosesFixture f;
        RhkSettings page;
        page.setRhkFilter();
        QVERIFY(!page.isBuilt());
        QVERIFY(page.findChildren<QWidget *>().isEmpty());
        page.setupPage();
        QVERIFY(page.isBuilt());
        QLineEdit *code = child<QLineEdit>(page, "rhkSearchCode");
        QTest::keyClicks(code, QStringLiteral("K05"));
        // A second setup must keep the existing widgets: the search field is the same object and
        // still holds the typed text.
        page.setupPage();
        QCOMPARE(child<QLineEdit>(page, "rhkSearchCode"), code);
        QCOMPARE(code->text(), QStringLiteral("K05"));
        QCOMPARE(page.catalogue()->rowCount(), 1);
        QCOMPARE(child<PlainDiagnoseEdit>(page, "exampleDiagEdit")->maximumWidth(), 60);
        // ReturnByValue selects the overload that returns the pixmap itself instead of a pointer
        // to it.
        QVERIFY(!child<QLabel>(page, "infoLogo")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!child<QLabel>(page, "exampleArrow")->pixmap(Qt::ReturnByValue).isNull());
    }

    void searchTextsAreTrimmed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("codes");
        // The lower-case "k05" between blanks must still find K05.1, so case is ignored as well as
        // the blanks.
        QTest::newRow("code with blanks") << QStringLiteral("  k05 ") << QString() << QStringList{"K05.1"};
        QTest::newRow("description with blanks") << QString() << QStringLiteral(" gingiviit  ") << QStringList{"K05.1"};
    }

    void searchTextsAreTrimmed()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        DiagnosesFixture f;
        RhkSettings page;
        page.setupPage();
        QAbstractItemModelTester tester(page.catalogue());
        // Typing alone starts the search, with no button or call in between. An empty text sends
        // no keys, so each case fills just one of the two fields.
        QTest::keyClicks(child<QLineEdit>(page, "rhkSearchCode"), code);
        QTest::keyClicks(child<QLineEdit>(page, "rhkSearchDesc"), description);
        QTEST(DiagnosesFixture::codes(page.catalogue()), "codes");
    }

    void clearingEmptiesBothFieldsAndFiltersAgain()
    {
        DiagnosesFixture f;
        RhkSettings page;
        page.setupPage();
        QTest::keyClicks(child<QLineEdit>(page, "rhkSearchCode"), QStringLiteral("X"));
        QTest::keyClicks(child<QLineEdit>(page, "rhkSearchDesc"), QStringLiteral("kokku"));
        QCOMPARE(page.catalogue()->rowCount(), 1);
        child<QPushButton>(page, "clearRhkSearchButton")->click();
        QVERIFY(child<QLineEdit>(page, "rhkSearchCode")->text().isEmpty());
        QVERIFY(child<QLineEdit>(page, "rhkSearchDesc")->text().isEmpty());
        // With both texts empty, the fixture's catalogue shows seven rows, against one for "X"
        // with "kokku".
        QCOMPARE(page.catalogue()->rowCount(), 7);
    }

    void listsAddAndRemoveFavourites()
    {
        DiagnosesFixture f;
        RhkSettings page;
        page.setupPage();
        page.resize(905, 443);
        page.show();
        RhkListView *catalogue = child<RhkListView>(page, "RhkListTreeView");
        RhkListView *favourites = child<RhkListView>(page, "RhkFavoritesTreeView");
        QVERIFY(favourites->isFavoritesView());
        QVERIFY(!catalogue->isFavoritesView());
        QCOMPARE(DiagnosesFixture::codes(page.favourites()), (QStringList{"K02.1", "X59"}));

        // Emitting the signal directly runs the connected slots without a real mouse event. The
        // row is looked up by its code, so the test does not depend on its position.
        catalogue->doubleClicked(page.catalogue()->index(DiagnosesFixture::rowOf(page.catalogue(), QStringLiteral("W01")), 1));
        // W01 lands between K02.1 and X59: the favourites are ordered by code, not by when they
        // were added.
        QCOMPARE(DiagnosesFixture::codes(page.favourites()), (QStringList{"K02.1", "W01", "X59"}));

        // Removing a favourite filters the catalogue again with the current search texts.
        QTest::keyClicks(child<QLineEdit>(page, "rhkSearchCode"), QStringLiteral("K"));
        // Row 0 is K02.1, the first of the three favourites.
        favourites->doubleClicked(page.favourites()->index(0, 1));
        QCOMPARE(DiagnosesFixture::codes(page.favourites()), (QStringList{"W01", "X59"}));
        QCOMPARE(DiagnosesFixture::codes(page.catalogue()), (QStringList{"K02", "K02.1", "K04.0", "K05.1"}));
        // Row 1 of the filtered catalogue is K02.1, just removed from the favourites. Its column 3
        // must be 0 and its background unset, so the catalogue no longer marks it.
        QCOMPARE(page.catalogue()->index(1, 3).data().toInt(), 0);
        QCOMPARE(page.catalogue()->index(1, 1).data(Qt::BackgroundRole), QVariant());

    }
};

QTEST_MAIN(TestFavouritesPage)
#include "tst_favouritespage.moc"
