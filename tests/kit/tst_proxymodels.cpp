// The proxy models: joined columns, a tree as an indented list, an empty first row, the
// materials' sort and the filter over several columns.

#include "client/src/cache/materialmodel.h"
#include "client/src/kit/concatproxymodel.h"
#include "client/src/kit/emptyitemproxymodel.h"
#include "client/src/kit/flattreeproxymodel.h"
#include "client/src/kit/materialsortfilterproxymodel.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QtTest>

namespace {
// The em space that FlatTreeProxyModel puts before a text, one for each level below the top: "A1"
// gets one and "A21", two levels down, gets two.
const QChar em(0x2003);

// Makes one item per text, for appendRow() of a model or of an item. The receiver takes ownership,
// so a returned list may be appended once only.
QList<QStandardItem *> row(const QStringList &texts)
{
    QList<QStandardItem *> items;
    for (const QString &text : texts)
        items.append(new QStandardItem(text));
    return items;
}

// Rows of (id, first name, last name, code, main value).
void fillPeople(QStandardItemModel &model)
{
    // The column positions matter to the tests: 1 and 2 are joined or searched, 4 serves as the
    // main column, and 3 is the one that the joining proxy leaves out.
    model.appendRow(row({QStringLiteral("1"), QStringLiteral("Mari"), QStringLiteral("Tamm"), QStringLiteral("x"), QStringLiteral("m1")}));
    model.appendRow(row({QStringLiteral("2"), QStringLiteral("Jüri"), QStringLiteral("Kask"), QStringLiteral("y"), QStringLiteral("m2")}));
}

// Reads the display texts of the top-level rows in one column. Invalid data turns into an empty
// string, so tests that must tell "no data" from "empty text" ask data().isValid() themselves.
QStringList column(const QAbstractItemModel &model, int column = 0)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, column).data().toString());
    return texts;
}
} // namespace

// The tests share no state: each builds its own source and proxy, and the one that needs a
// database opens and removes its connection itself.
class TestProxyModels : public QObject
{
    Q_OBJECT

private slots:
    void concatJoinsTheListedColumns()
    {
        QStandardItemModel source;
        fillPeople(source);
        ConcatProxyModel proxy;
        // Attached before the source is set, so the tester also checks the signals of that change.
        // It is declared after the proxy and is therefore destroyed before it.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&source);
        proxy.setMainColumn(4);
        proxy.setColumns({1, 2});
        QCOMPARE(proxy.columnCount(), 2);
        // Proxy column 0 is the main column (source column 4) and column 1 is the joined text,
        // here with the default separator, a space.
        QCOMPARE(column(proxy, 1), (QStringList{QStringLiteral("Mari Tamm"), QStringLiteral("Jüri Kask")}));
        QCOMPARE(column(proxy, 0), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
        QVERIFY(!proxy.index(0, 1).data(Qt::ToolTipRole).isValid());
        // Mapping from the source is many to one: source columns 1 and 2 both lead to proxy column
        // 1, while column 3 leads nowhere. The way back picks the first listed column, so (1, 1)
        // returns to source column 1, not 2.
        QCOMPARE(proxy.mapFromSource(source.index(1, 4)), proxy.index(1, 0));
        QCOMPARE(proxy.mapFromSource(source.index(1, 2)), proxy.index(1, 1));
        QVERIFY(!proxy.mapFromSource(source.index(1, 3)).isValid());
        QCOMPARE(proxy.mapToSource(proxy.index(1, 1)), source.index(1, 1));

        proxy.setSeparator(QStringLiteral(", "));
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("Mari, Tamm"));
        // No listed columns: nothing maps, so the main column shows nothing either.
        proxy.setColumns({});
        QVERIFY(!proxy.mapToSource(proxy.index(0, 0)).isValid());
        QVERIFY(!proxy.index(0, 0).data().isValid());
    }

    void flatTreeListsInPreOrderAndFollowsTheSource()
    {
        QStandardItemModel source;
        auto *a = new QStandardItem(QStringLiteral("a"));
        // Children hang from the item in column 0, but the proxy lists the texts of column 1. That
        // is why the lower-case names never appear in the expected lists.
        a->appendRow(row({QStringLiteral("a1"), QStringLiteral("A1")}));
        a->appendRow(row({QStringLiteral("a2"), QStringLiteral("A2")}));
        source.appendRow({a, new QStandardItem(QStringLiteral("A"))});
        source.appendRow(row({QStringLiteral("b"), QStringLiteral("B")}));

        FlatTreeProxyModel proxy(&source);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(column(proxy), (QStringList{QStringLiteral("A"), em + QStringLiteral("A1"), em + QStringLiteral("A2"),
                                             QStringLiteral("B")}));
        QCOMPARE(proxy.columnCount(), 1);
        // The list is flat: a row that has children in the source has none here.
        QVERIFY(!proxy.index(0, 0, proxy.index(0, 0)).isValid());
        // Roles other than the display pass through without the indent.
        source.item(0)->child(1, 1)->setData(QStringLiteral("vihje"), Qt::ToolTipRole);
        QCOMPARE(proxy.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("vihje"));

        // A change of rows rebuilds the list (announced as a reset); a change of data tells the
        // listed row, and a view keeps its current row through it.
        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&proxy, &QAbstractItemModel::dataChanged);
        auto *deep = new QStandardItem(QStringLiteral("a21"));
        // Goes below "a2", so the list becomes A, A1, A2, A21, B: the new row is 3 and "B" moves
        // from 3 to 4.
        source.item(0)->child(1)->appendRow({deep, new QStandardItem(QStringLiteral("A21"))});
        QCOMPARE(column(proxy).at(3), QString(2, em) + QStringLiteral("A21"));
        QListView view;
        // Attached only after the insertion, because a reset would clear the view's current row.
        // The text change that follows must not do so.
        view.setModel(&proxy);
        view.setCurrentIndex(proxy.index(3, 0));
        source.item(0)->child(1)->child(0, 1)->setText(QStringLiteral("A22"));
        QCOMPARE(column(proxy).at(3), QString(2, em) + QStringLiteral("A22"));
        // One signal whose first and last index are both row 3: the other rows are not reported as
        // changed.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex(), proxy.index(3, 0));
        QCOMPARE(changes.at(0).at(1).toModelIndex(), proxy.index(3, 0));
        QCOMPARE(view.currentIndex(), proxy.index(3, 0));
        source.item(1, 1)->setText(QStringLiteral("Bee"));
        QCOMPARE(column(proxy).last(), QStringLiteral("Bee"));
        QCOMPARE(changes.at(1).at(0).toModelIndex(), proxy.index(4, 0));
        // Takes the whole branch with it, four listed rows, yet adds just one reset. With the one
        // for the insertion that makes two.
        source.removeRow(0);
        QCOMPARE(column(proxy), QStringList{QStringLiteral("Bee")});
        QCOMPARE(resets.count(), 2);

        // A new source replaces the old one, which is no longer followed.
        QStandardItemModel other;
        other.appendRow(row({QStringLiteral("c"), QStringLiteral("C")}));
        proxy.setSourceModel(&other);
        QCOMPARE(column(proxy), QStringList{QStringLiteral("C")});
        // Added to the former source: were it still connected, "D" would show up or the list would
        // be rebuilt from it.
        source.appendRow(row({QStringLiteral("d"), QStringLiteral("D")}));
        QCOMPARE(column(proxy), QStringList{QStringLiteral("C")});
    }

    void emptyItemComesFirst()
    {
        QStringListModel source;
        EmptyItemProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&source);
        // An empty source still gives one row, the added one.
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.columnCount(), 1);
        // The added row has no source index to take flags from, yet it must be selectable so that
        // a user can pick "nothing".
        QCOMPARE(proxy.flags(proxy.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QVERIFY(!proxy.index(0, 0).data().isValid());
        QVERIFY(!proxy.mapToSource(proxy.index(0, 0)).isValid());

        QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
        source.setStringList({QStringLiteral("Üks"), QStringLiteral("Kaks")});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(column(proxy), (QStringList{QString(), QStringLiteral("Üks"), QStringLiteral("Kaks")}));
        // Every source row moves down by one: source row 1 is proxy row 2, and proxy row 0 belongs
        // to no source row.
        QCOMPARE(proxy.mapFromSource(source.index(1, 0)), proxy.index(2, 0));
        QCOMPARE(proxy.flags(proxy.index(1, 0)), source.flags(source.index(0, 0)));
        source.setData(source.index(0, 0), QStringLiteral("Kolm"));
        // Here a change of data is announced as a reset as well, unlike in the flat tree, so a
        // view's current row does not survive it.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("Kolm"));
    }

    void materialsSortCheckedFirstThenByName()
    {
        // No connection name is given, so this becomes the default connection, which the query
        // below uses without being told. An in-memory database lasts only as long as its
        // connection is open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TEMPORARY TABLE Materials (id INTEGER, code VARCHAR(255), "
                                          "description VARCHAR(64), alias VARCHAR(64), rate DOUBLE, unit VARCHAR(16), isCito INTEGER)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Materials VALUES (1,'a','kroon',NULL,1,'tk',0),"
                                          "(2,'b','Amalgaam',NULL,1,'tk',1),(3,'c','Õli',NULL,1,'tk',0),"
                                          "(4,'d','Zirkoon',NULL,1,'tk',1),(5,'e','Anesteetikum',NULL,1,'tk',0)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TEMPORARY TABLE Materials_byVisitType (visitType UTINYINT(1), code VARCHAR(255))")));
        // Materials b and d belong to visit type 3 and a to type 4; c and e belong to none.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Materials_byVisitType VALUES (3,'b'),(3,'d'),(4,'a')")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 VARCHAR(30), desc3 VARCHAR(30))")));
        // Type 4 goes in before type 3, so the order of insertion can't produce the header order
        // expected below.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO visitTypes VALUES ('4', 'Juureravi', '2'), ('3', 'Täidised', '1')")));
        {
            // The block destroys the model and the proxy before the connection is closed and
            // removed.
            MaterialModel materials;
            QStringListModel other;
            MaterialSortFilterProxyModel proxy;
            // Must come before the call that warns; the test also fails if the expected warning
            // never arrives.
            QTest::ignoreMessage(QtWarningMsg, "MaterialSortFilterProxyModel is only to be used with MaterialModel as the source");
            proxy.setSourceModel(&other);
            QVERIFY(!proxy.sourceModel());
            proxy.setSourceModel(&materials);
            QTest::ignoreMessage(QtWarningMsg, "MaterialSortFilterProxyModel is only to be used with MaterialModel as the source");
            proxy.setSourceModel(&other);
            // A refused source leaves the former one in place: none after the first attempt, the
            // materials after this one.
            QCOMPARE(proxy.sourceModel(), &materials);

            // The check columns follow the visit types' order: 3 ("Täidised") first.
            QCOMPARE(materials.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Täidised"));
            // Row 0 is checked for type 3, although the first material inserted, code a, belongs
            // to type 4: the model's rows do not follow the order of insertion.
            QCOMPARE(materials.index(0, 6).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            // Ascending puts the checked rows first, and each group is sorted by name: Amalgaam
            // and Zirkoon, then the three unchecked ones.
            proxy.sort(6, Qt::AscendingOrder);
            QCOMPARE(column(proxy, 2), (QStringList{QStringLiteral("Amalgaam"), QStringLiteral("Zirkoon"),
                                                    QStringLiteral("Anesteetikum"), QStringLiteral("kroon"), QStringLiteral("Õli")}));
            // By name, letter case ignored; "Õ" sorts after the ASCII letters by its UTF-8 bytes.
            proxy.sort(2, Qt::AscendingOrder);
            QCOMPARE(column(proxy, 2), (QStringList{QStringLiteral("Amalgaam"), QStringLiteral("Anesteetikum"),
                                                    QStringLiteral("kroon"), QStringLiteral("Zirkoon"), QStringLiteral("Õli")}));
            // A renamed row moves by its new name, not by the one the last sort read.
            Data::Material renamed = materials.materialByCode("a");
            renamed.setDescription(QStringLiteral("Ümbris"));
            // No sort() follows: the proxy has to move the row on the model's change signal alone.
            // "Ü" is C3 9C in UTF-8 and "Õ" is C3 95, so the new name goes last.
            QVERIFY(materials.applyFromServer(renamed));
            QCOMPARE(column(proxy, 2), (QStringList{QStringLiteral("Amalgaam"), QStringLiteral("Anesteetikum"),
                                                    QStringLiteral("Zirkoon"), QStringLiteral("Õli"), QStringLiteral("Ümbris")}));
        }
        db.close();
        // Lets go of the local handle first, since removeDatabase() warns while a QSqlDatabase
        // still refers to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void multipleColumnsFilter()
    {
        QStandardItemModel source;
        fillPeople(source);
        MultipleSortFilterProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&source);
        QCOMPARE(proxy.rowCount(), 0); // no filter columns: nothing
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterFixedString(QStringLiteral("kask"));
        // Column 1 holds the first names, so "kask" finds nothing until the search moves to the
        // last names in column 2.
        proxy.setFilterColumn(1);
        QCOMPARE(proxy.rowCount(), 0);
        // Replaces the searched columns, whereas addFilterColumn() further down adds to them.
        proxy.setFilterColumn(2);
        QCOMPARE(column(proxy, 0), QStringList{QStringLiteral("2")});
        proxy.setFilterFixedString(QStringLiteral("mari"));
        QCOMPARE(proxy.rowCount(), 0); // column 1 no longer searched
        proxy.addFilterColumn(1);
        QCOMPARE(column(proxy, 0), QStringList{QStringLiteral("1")});
        // The anchors hold for each column's text by itself: row 1 matches by "Tamm" and row 2 by
        // "Jüri". Against a joined "Mari Tamm" the pattern would fail.
        proxy.setFilterRegularExpression(QStringLiteral("^(Jüri|Tamm)$"));
        QCOMPARE(column(proxy, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    // A text that keeps every third row of a long list: the view gets one layout change, not a
    // removal per run of rows; it shows the rows the standard proxy shows, and what was selected
    // and is still listed stays selected.
    void multipleColumnsFilterChangesInOneStep()
    {
        // Multiples of 3 are named "Mari" and the others "Jüri", so 100 of the 300 rows match
        // "mari", none of them next to each other.
        QStandardItemModel source;
        for (int i = 0; i < 300; ++i)
            source.appendRow(row({QString::number(i), i % 3 == 0 ? QStringLiteral("Mari %1").arg(i) : QStringLiteral("Jüri %1").arg(i)}));
        MultipleSortFilterProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&source);
        proxy.setFilterColumn(1);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        // The reference: it gets the same column, case setting and texts, and its rows are the
        // expected result.
        QSortFilterProxyModel standard;
        standard.setSourceModel(&source);
        standard.setFilterKeyColumn(1);
        standard.setFilterCaseSensitivity(Qt::CaseInsensitive);
        QItemSelectionModel selection(&proxy);
        // Lists both 93 and 94, because the searched text contains the number. One will stay under
        // "mari" and the other will go.
        proxy.setFilterFixedString(QStringLiteral("9"));
        const QModelIndex kept = proxy.match(proxy.index(0, 0), Qt::DisplayRole, QStringLiteral("93"), 1, Qt::MatchExactly).value(0);
        // Persistent, so that it follows the proxy's changes and turns invalid once its row is
        // filtered out. The plain index above is used only before the next change.
        const QPersistentModelIndex dropped = proxy.match(proxy.index(0, 0), Qt::DisplayRole, QStringLiteral("94"), 1, Qt::MatchExactly).value(0);
        QVERIFY(kept.isValid() && dropped.isValid());
        // selectedRows() reports only rows selected in every column, hence the Rows flag.
        selection.select(kept, QItemSelectionModel::Select | QItemSelectionModel::Rows);

        int removals = 0, insertions = 0, layouts = 0;
        connect(&proxy, &QAbstractItemModel::rowsRemoved, this, [&] { ++removals; });
        connect(&proxy, &QAbstractItemModel::rowsInserted, this, [&] { ++insertions; });
        connect(&proxy, &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
        // Each text starts from the result of the one before: part of the list to 100 rows, then
        // to none, from none to all 300, and from all to those with a 3. Emptying and refilling
        // the list must also take a single layout change.
        for (const QString &text : {QStringLiteral("mari"), QStringLiteral("xyz"), QString(), QStringLiteral("3")}) {
            removals = insertions = layouts = 0;
            proxy.setFilterFixedString(text);
            standard.setFilterFixedString(text);
            QCOMPARE(removals, 0);
            QCOMPARE(insertions, 0);
            QCOMPARE(layouts, 1);
            QCOMPARE(column(proxy, 0), column(standard, 0));
            // 93 is 3 x 31, so it is a "Mari" and stays selected; 94 is a "Jüri" and goes. Checked
            // for this text only, since "xyz" then leaves no row that could stay selected.
            if (text == QLatin1String("mari")) {
                QVERIFY(!dropped.isValid());
                QCOMPARE(selection.selectedRows().size(), 1);
                QCOMPARE(selection.selectedRows().first().data().toString(), QStringLiteral("93"));
            }
        }
    }
};

QTEST_MAIN(TestProxyModels)
#include "tst_proxymodels.moc"
