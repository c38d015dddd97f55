// The bases of the SQL-backed models: the user-column rule, the combo-box model filled from a
// prepared statement, the items of hand-written tree models and the statements kept per connection.

#include "client/src/cache/preparedquery.h"
#include "client/src/cache/sqlmodels.h"
#include "tests/cache/cachetesthost.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlError>

namespace {

void fillPeople()
{
    QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TABLE people (id INT, name CHAR)")));
    QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO people VALUES (7, 'Mari'), (9, NULL), (3, 'Jaan')")));
}

// Counts the instances, so a test sees every item of a tree deleted once.
class CountedItem : public AbstractModelItem
{
public:
    explicit CountedItem(AbstractModelItem *parent = nullptr) : AbstractModelItem(parent) { ++alive; }
    ~CountedItem() override { --alive; }
    static int alive;
};
int CountedItem::alive = 0;

} // namespace

class TestSqlModels : public QObject
{
    Q_OBJECT

private slots:
    void userColumnRule_data()
    {
        QTest::addColumn<int>("userColumn");
        QTest::addColumn<QVariantList>("expected");
        // The blank first row answers 0 as user data, every other row its id, from any column.
        QTest::newRow("column 0") << 0 << QVariantList{0, 3, 7, 9};
        QTest::newRow("no redirection") << -1 << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
    }
    void userColumnRule()
    {
        QFETCH(int, userColumn);
        QFETCH(QVariantList, expected);
        CacheDatabase cache;
        fillPeople();
        QSqlQueryModelEx model(userColumn);
        QAbstractItemModelTester tester(&model);
        model.setQuery(QStringLiteral("SELECT 0 AS id, '' AS name UNION SELECT id, name FROM people ORDER BY id"));
        QCOMPARE(model.rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 2; ++column)
                QCOMPARE(model.index(row, column).data(Qt::UserRole), expected.at(row));
        }
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Jaan"));
    }

    void tableModelUserColumn()
    {
        CacheDatabase cache;
        fillPeople();
        QSqlTableModelEx model(1);
        model.setTable(QStringLiteral("people"));
        model.setSort(0, Qt::AscendingOrder);
        QVERIFY(model.select());
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("Jaan"));
        QCOMPARE(model.index(2, 0).data(Qt::EditRole).toInt(), 9);
    }

    void comboModelFillsFromBoundStatement()
    {
        CacheDatabase cache;
        fillPeople();
        SqlQueryComboBoxModel model;
        QAbstractItemModelTester tester(&model);
        QVERIFY(model.setQuery(QStringLiteral("SELECT id, name FROM people WHERE id > ? ORDER BY id"), {5}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Mari"));
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toInt(), 7);
        // A NULL name shows a null text and still yields its id.
        QVERIFY(model.index(1, 0).data().isNull());
        QCOMPARE(model.index(1, 0).data(Qt::UserRole).toInt(), 9);
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(2, 0).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);

        // A one-column result has no shown text.
        QVERIFY(model.setQuery(QStringLiteral("SELECT id FROM people")));
        QVERIFY(!model.index(0, 0).data().isValid());
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toInt(), 7);
    }

    void comboModelFailingStatement()
    {
        CacheDatabase cache;
        fillPeople();
        SqlQueryComboBoxModel model;
        QAbstractItemModelTester tester(&model);
        QVERIFY(model.setQuery(QStringLiteral("SELECT id, name FROM people")));
        QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        QVERIFY(!model.setQuery(QStringLiteral("SELECT id, name FROM missingTable")));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.lastError().isValid());
        QVERIFY(model.lastError().text().contains(QStringLiteral("missingTable")));
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);

        // An empty result is a success; clear leaves no error.
        QVERIFY(model.setQuery(QStringLiteral("SELECT id, name FROM people WHERE 0")));
        QVERIFY(!model.lastError().isValid());
        QVERIFY(!model.setQuery(QStringLiteral("SELECT nothing FROM")));
        model.clear();
        QVERIFY(!model.lastError().isValid());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 4);
    }

    void itemRowAndTakeChild()
    {
        AbstractModelItem root;
        auto *a = new AbstractModelItem;
        auto *b = new AbstractModelItem;
        root.appendChild(a);
        root.appendChild(b);
        root.appendChild(a);
        QCOMPARE(a->parent(), &root);
        // The later of two positions.
        QCOMPARE(a->row(), 2);
        QCOMPARE(b->row(), 1);
        QCOMPARE(root.row(), 0);

        QCOMPARE(root.takeChild(-1), nullptr);
        QCOMPARE(root.takeChild(3), nullptr);
        QCOMPARE(root.childCount(), 3);
        QCOMPARE(root.child(-1), nullptr);
        QCOMPARE(root.child(3), nullptr);

        root.removeChild(a);
        QCOMPARE(root.childCount(), 1);
        QCOMPARE(a->parent(), nullptr);
        QCOMPARE(a->row(), 0);
        AbstractModelItem *taken = root.takeChild(0);
        QCOMPARE(taken, b);
        QCOMPARE(root.childCount(), 0);
        QCOMPARE(b->row(), -1); // its parent link stays, the parent no longer has it
        root.insertChild(0, a);
        QCOMPARE(a->row(), 0);
        root.insertChild(0, nullptr);
        QCOMPARE(root.childCount(), 1);
        delete b;
    }

    void keptStatementOutlivesReopenedConnections()
    {
        CacheDatabase cache;
        fillPeople();
        const QString sql = QStringLiteral("SELECT name FROM people WHERE id = ?");
        auto nameOf = [&](int id) {
            PreparedQuery query(sql);
            return query.exec({id}) && query->next() ? query->value(0).toString() : QStringLiteral("<none>");
        };
        QCOMPARE(nameOf(7), QStringLiteral("Mari"));
        QCOMPARE(nameOf(3), QStringLiteral("Jaan"));
        // Closed and opened on the same driver: the kept statement was finalized by the close.
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            QVERIFY(db.open());
        }
        QCOMPARE(nameOf(7), QStringLiteral("Mari"));
        // A new connection over another file must not answer from the old one's statements.
        cache.reopen();
        QVERIFY(CacheDatabase::exec(QStringLiteral("UPDATE people SET name = 'Kati' WHERE id = 7")));
        QCOMPARE(nameOf(7), QStringLiteral("Kati"));
        QCOMPARE(nameOf(5), QStringLiteral("<none>"));
    }

    void keptStatementNestedAndReleased()
    {
        CacheDatabase cache;
        fillPeople();
        const QString sql = QStringLiteral("SELECT id FROM people WHERE id >= ? ORDER BY id");
        QList<int> outerIds, innerCounts;
        {
            PreparedQuery outer(sql);
            QVERIFY(outer.exec({0}));
            while (outer->next()) {
                outerIds << outer->value(0).toInt();
                // The same text inside the loop gets its own statement, so the outer one keeps its place.
                PreparedQuery inner(sql);
                QVERIFY(inner.exec({outer->value(0).toInt()}));
                int count = 0;
                while (inner->next())
                    ++count;
                innerCounts << count;
            }
        }
        QCOMPARE(outerIds, (QList<int>{3, 7, 9}));
        QCOMPARE(innerCounts, (QList<int>{3, 2, 1}));

        // A handle left in the middle of its rows lets the read go, so another connection can write.
        {
            PreparedQuery half(sql);
            QVERIFY(half.exec({0}));
            QVERIFY(half->next());
        }
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(cache.file);
            writer.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(writer.open());
            QSqlQuery write(writer);
            QVERIFY2(write.exec(QStringLiteral("INSERT INTO people VALUES (11, 'Tiina')")), qPrintable(write.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        PreparedQuery again(sql);
        QVERIFY(again.exec({10}));
        QVERIFY(again->next());
        QCOMPARE(again->value(0).toInt(), 11);
    }

    void deletingARootDeletesEveryItemOnce()
    {
        auto *root = new CountedItem;
        for (int i = 0; i < 2; ++i) {
            auto *child = new CountedItem(root);
            root->appendChild(child);
            for (int j = 0; j < 3; ++j) {
                auto *grandChild = new CountedItem(child);
                child->appendChild(grandChild);
                grandChild->appendChild(new CountedItem(grandChild));
            }
        }
        QCOMPARE(CountedItem::alive, 1 + 2 + 6 + 6);
        // A deleted child unhooks itself from its parent.
        delete root->child(0)->child(0);
        QCOMPARE(root->child(0)->childCount(), 2);
        QCOMPARE(CountedItem::alive, 13);
        delete root;
        QCOMPARE(CountedItem::alive, 0);
    }
};

QTEST_MAIN(TestSqlModels)
#include "tst_sqlmodels.moc"
