// The treatment card's chart dates and visit dates of a patient, from the per-login tables.

#include "client/src/cache/createtables.h"
#include "client/src/tooth/datelistmodels.h"
#include "tests/cache/cachetesthost.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSqlError>

namespace {

// Fills the chart and visit tables with hand-written rows and checks which of them two date list
// models show. A test that needs data opens a CacheDatabase, creates its tables, inserts rows
// through the helpers and then constructs the model, which takes the rows present at that moment.
// The chart rows are read by two SQL statements, picked by a version string, and must come out
// equal.
void chartRow(int patient, int appointment, int doc, const char *dateTime, int type, int object)
{
    QSqlQuery query;
    // No column names are given, so the six bound values and the four literals must match the
    // order and number of the table's columns; another column in the table makes the insert fail.
    query.prepare(QStringLiteral("INSERT INTO toothImageData VALUES (?, ?, ?, ?, ?, ?, 11, 1, 0, 1)"));
    for (const QVariant &value : QVariantList{patient, appointment, doc, QString::fromLatin1(dateTime), type, object})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void additionalRow(int patient, int appointment, const char *dateTime, int object)
{
    QSqlQuery query;
    // No document is written here; the list shows such an appointment with document 0.
    query.prepare(QStringLiteral("INSERT INTO toothImageAdditional (patientID, appID, appDateTime, objectID, toothID, "
                                 "actionID, actionValue) VALUES (?, ?, ?, ?, 11, 'imp', 'x')"));
    for (const QVariant &value : QVariantList{patient, appointment, QString::fromLatin1(dateTime), object})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

void visitRow(int patient, int appointment, int doctor, int date, int start, int deleted)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO toothVisitMasterData (patientID, appointID, appointDoctor, appointDate, "
                                 "appointStart, deleted) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QVariant &value : QVariantList{patient, appointment, doctor, date, start, deleted})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

QList<QVariantList> rows(const QAbstractItemModel *model, int role = Qt::EditRole)
{
    // Cells are compared as text, so a number and a string of the same digits count as equal
    // between the two statements.
    QList<QVariantList> out;
    for (int row = 0; row < model->rowCount(); ++row) {
        QVariantList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data(role).toString();
        out << cells;
    }
    return out;
}

// Patient 1: appointment 10 with three chart rows of one time and document, appointment 11
// with only additional values, a chart row of another type, and a row of patient 2.
void tieFreeChart()
{
    CreateTables::createToothImageStructure();
    chartRow(1, 10, 2, "2024-03-05 10:00:00", 1, 7);
    chartRow(1, 10, 2, "2024-03-05 10:00:00", 1, 8);
    chartRow(1, 10, 2, "2024-03-05 10:00:00", 1, 9);
    additionalRow(1, 11, "2024-04-01 09:30:00", 7);
    chartRow(1, 12, 2, "2024-06-01 08:00:00", 2, 7);
    chartRow(2, 13, 2, "2024-07-01 08:00:00", 1, 7);
}

} // namespace

class TestDateLists : public QObject
{
    Q_OBJECT

private slots:
    void statementByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("grouping");
        QTest::newRow("3.27.2") << QStringLiteral("3.27.2") << true;
        QTest::newRow("3.28") << QStringLiteral("3.28") << false;
        QTest::newRow("3.45.3") << QStringLiteral("3.45.3") << false;
        // Version parts compare as numbers: 100 is above 28 although the text 3.100 sorts before
        // 3.28, and 3.9 below is older than 3.28 for the same reason.
        QTest::newRow("3.100.0 is newer") << QStringLiteral("3.100.0") << false;
        QTest::newRow("3.9") << QStringLiteral("3.9") << true;
    }

    void statementByVersion()
    {
        QFETCH(QString, version);
        QTEST(ToothDateListModel::usesGroupingStatement(version), "grouping");
    }

    void bothStatementsGiveTheSameRows()
    {
        CacheDatabase cache;
        tieFreeChart();
        // The version argument forces the statement, so both can run against the one database
        // engine in use.
        ToothDateListModel grouping(nullptr, 1, QStringLiteral("3.27.2"));
        ToothDateListModel ranking(nullptr, 1, QStringLiteral("3.45.3"));
        QAbstractItemModelTester groupingTester(&grouping);
        QAbstractItemModelTester rankingTester(&ranking);
        // Newest date first: the three rows of appointment 10 merge into one, appointment 11 has
        // document 0, and appointments 12 (type 2) and 13 (patient 2) are left out.
        const QList<QVariantList> expected{{QStringLiteral("2024-04-01"), QStringLiteral("09:30:00"), QStringLiteral("1"),
                                            QStringLiteral("0"), QStringLiteral("11")},
                                           {QStringLiteral("2024-03-05"), QStringLiteral("10:00:00"), QStringLiteral("1"),
                                            QStringLiteral("2"), QStringLiteral("10")}};
        QCOMPARE(rows(&grouping), expected);
        QCOMPARE(rows(&ranking), expected);
        QCOMPARE(grouping.index(1, 0).data().toString(), QStringLiteral("05.03.24"));
        QCOMPARE(ranking.index(1, 0).data().toString(), QStringLiteral("05.03.24"));
        for (int column : {0, 3})
            QCOMPARE(ranking.index(0, column).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#b0e0e6")));
        QVERIFY(!ranking.index(0, 1).data(Qt::BackgroundRole).isValid());
    }

    void rankingKeepsTheRowOfTheHighestDocument()
    {
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        // Both tables hold appointment 20 on one day. The chart row of document 5 wins over the
        // additional row without a document, although that one is an hour later.
        chartRow(1, 20, 5, "2024-05-01 11:00:00", 1, 7);
        additionalRow(1, 20, "2024-05-01 12:00:00", 7);
        ToothDateListModel ranking(nullptr, 1, QStringLiteral("3.45.3"));
        QCOMPARE(rows(&ranking), (QList<QVariantList>{{QStringLiteral("2024-05-01"), QStringLiteral("11:00:00"),
                                                        QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20")}}));
        ToothDateListModel empty(nullptr, 3);
        QAbstractItemModelTester tester(&empty);
        QCOMPARE(empty.rowCount(), 0);
    }

    void visitDates()
    {
        CacheDatabase cache;
        CreateTables::createVisitTable();
        // Appointment 30 gives one row per doctor: for doctor 2 the later 20240305 replaces
        // 20240304, and doctor 3 has its own. The deleted visit 31 and patient 2's visit 32 drop
        // out, leaving two rows.
        visitRow(1, 30, 2, 20240305, 900, 0);
        visitRow(1, 30, 3, 20240305, 900, 0);
        visitRow(1, 30, 2, 20240304, 800, 0);
        visitRow(1, 31, 2, 20240401, 900, 1);
        visitRow(2, 32, 2, 20240501, 900, 0);
        VisitDateListModel model(1);
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 2).data().toInt(), 30);
        QCOMPARE(model.index(1, 2).data().toInt(), 30);
        QCOMPARE(model.index(0, 0).data().toInt(), 20240305);
        // Both rows tie on date and appointment, so the doctors are compared as a set and no order
        // between them is required.
        QSet<int> doctors{model.index(0, 1).data().toInt(), model.index(1, 1).data().toInt()};
        QCOMPARE(doctors, (QSet<int>{2, 3}));

        QVERIFY(model.hasVisit(2, 30));
        QVERIFY(model.hasVisit(3, 30));
        QVERIFY(!model.hasVisit(2, 31));
        QVERIFY(!model.hasVisit(4, 30));
        QVERIFY(!model.hasVisit(2, 32));

        // The model keeps its rows until refresh: the new visit leaves the count at 2, then
        // refresh makes it 3 with the newest first.
        visitRow(1, 33, 2, 20240601, 900, 0);
        QCOMPARE(model.rowCount(), 2);
        model.refresh();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 2).data().toInt(), 33);
    }
};

QTEST_MAIN(TestDateLists)
#include "tst_datelists.moc"
