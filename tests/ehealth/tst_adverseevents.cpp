// Incident reports on the practice server: the parameters a report travels with, the queries,
// the stand-in's answers through a real link and the panel's list of a patient's reports.

#include "client/src/ehealth/adverseeventmodel.h"
#include "client/src/ehealth/adverseevents.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Leaves the texts such as the note, the source identifier and the target id unset, as in a report
// that was not saved yet. Both occurrence values are set, so whether they travel depends on the
// flags of the call alone.
AdverseEventRecord sampleIncident(quint32 patientId)
{
    AdverseEventRecord record;
    record.patientId = patientId;
    record.detectedDate = QDate(2026, 3, 2);
    record.occurrenceDate = QDate(2026, 3, 1);
    record.occurrenceTime = QTime(9, 30);
    record.status = QStringLiteral("1");
    record.category = QStringLiteral("1");
    record.intraoperativeComplicationSeverity = QStringLiteral("2");
    record.intraoperativeComplicationTransfusion = 1;
    record.gender = QStringLiteral("naine");
    record.age = 41;
    return record;
}

// QVariantMap keeps its keys in ascending order, so expected lists have to be written in that
// order too. "function" is taken out because it is not part of the query being tested.
QStringList sortedKeys(const QVariantMap &map)
{
    QStringList keys = map.keys();
    keys.removeAll(QStringLiteral("function"));
    return keys;
}

} // namespace

class TestAdverseEvents : public QObject
{
    Q_OBJECT

private slots:
    // Done once before the first test, ahead of any request that is built or sent.
    void initTestCase() { Data::registerTypes(); }

    void reportParameters()
    {
        AdverseEventRecord record = sampleIncident(7);
        // The last two flags let the occurrence date and time travel. Both are off here, so the
        // keys must be absent although the record holds values.
        QVariantMap map = AdverseEventHandler::reportParameters(record, false, false, false);
        // Blank optional texts still travel: the server takes the report as sent.
        QVERIFY(map.contains(QStringLiteral("note")));
        QCOMPARE(map.value(QStringLiteral("note")).toString(), QString());
        QVERIFY(map.contains(QStringLiteral("sourceIdentifier")));
        QVERIFY(!map.contains(QStringLiteral("targetEventId")));
        QVERIFY(!map.contains(QStringLiteral("occurrenceDate")));
        QVERIFY(!map.contains(QStringLiteral("occurrenceTime")));
        // The type is checked apart from the value, since toInt() would also give 1 for a bool or
        // a text.
        QCOMPARE(map.value(QStringLiteral("intraoperativeComplicationTransfusion")).userType(), int(QMetaType::Int));
        QCOMPARE(map.value(QStringLiteral("intraoperativeComplicationTransfusion")).toInt(), 1);
        QCOMPARE(map.value(QStringLiteral("detectedDate")).toDate(), QDate(2026, 3, 2));
        // The count without the target id, occurrence date and occurrence time. A parameter added
        // to the report or dropped from it shows up here.
        QCOMPARE(map.size(), 24);

        // An id of 0 is still an id that was given. It has to travel, and only an unset one is
        // left out.
        record.targetEventId = 0;
        map = AdverseEventHandler::reportParameters(record, false, true, true);
        QCOMPARE(map.value(QStringLiteral("targetEventId")), QVariant(0));
        QCOMPARE(map.value(QStringLiteral("occurrenceDate")).toDate(), QDate(2026, 3, 1));
        QCOMPARE(map.value(QStringLiteral("occurrenceTime")).toTime(), QTime(9, 30));
        // The first flag holds back the target id even though the record has one.
        QVERIFY(!AdverseEventHandler::reportParameters(record, true, false, false).contains(QStringLiteral("targetEventId")));

        // Every field is a parameter of its own; there is no "data".
        const Data::Request save = AdverseEventHandler::saveRequest(record, 6, true, false);
        QCOMPARE(save.type(), int(Data::AdverseEventType));
        QCOMPARE(save.action(), 6);
        QCOMPARE(save.parameter(QStringLiteral("category")).toString(), QStringLiteral("1"));
        QVERIFY(!save.parameters().contains(QStringLiteral("data")));
    }

    void queries_data()
    {
        QTest::addColumn<bool>("withPatient");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("detectedDirection");
        QTest::addColumn<QStringList>("keys");
        // A direction of -1 means no bound on the detected date, 1 gives the upper bound and 0 the
        // lower one. An empty source adds no key, unlike in a report, where blank texts are sent.
        QTest::newRow("bare") << false << QString() << -1 << QStringList{"list", "skip_logging"};
        QTest::newRow("patient and report") << true << "abc" << -1
                                            << QStringList{"list", "patientId", "skip_logging", "sourceIdentifier"};
        QTest::newRow("upper bound") << false << QString() << 1 << QStringList{"dDateTo", "list", "skip_logging"};
        QTest::newRow("lower bound") << false << QString() << 0 << QStringList{"dDateFrom", "list", "skip_logging"};
    }

    void queries()
    {
        QFETCH(bool, withPatient);
        QFETCH(QString, source);
        QFETCH(int, detectedDirection);
        QFETCH(QStringList, keys);
        // Stays empty for -1, so that the query is built without a bound instead of with an
        // invalid date.
        std::optional<AdverseEventHandler::DateBound> detected;
        if (detectedDirection >= 0)
            detected = AdverseEventHandler::DateBound{QDate(2026, 1, 1), detectedDirection};
        const Data::Request request = AdverseEventHandler::listRequest(
            true, true, withPatient ? std::optional<quint32>(3) : std::nullopt, source, QString(), detected,
            std::nullopt, std::nullopt);
        QCOMPARE(request.action(), 0);
        QCOMPARE(sortedKeys(request.parameters()), keys);
    }

    void roundTrip()
    {
        EHealthFixture f;
        AdverseEventHandler handler;
        QJsonObject result;
        // The date flag is on and the time flag off. The record does hold 9:30, so the missing
        // occurrenceTime in the fetched report below comes from the flag.
        QVERIFY(handler.createReport(result, sampleIncident(5), true, false));
        const QJsonObject saved = result.value(QStringLiteral("data")).toObject();
        const int id = saved.value(QStringLiteral("id")).toInt();
        const QString source = saved.value(QStringLiteral("sourceIdentifier")).toString();
        // toInt() gives 0 when the answer has no id, so a positive number shows that the server
        // assigned one.
        QVERIFY(id > 0);
        QVERIFY(!source.isEmpty());
        const Data::Request sent = f.link->server->requests(Data::AdverseEventType).last();
        QCOMPARE(sent.parameter(QStringLiteral("intraoperativeComplicationTransfusion")).toInt(), 1);
        QCOMPARE(sent.parameter(QStringLiteral("occurrenceDate")).toDate(), QDate(2026, 3, 1));

        // Patient and source identifier together must find exactly the report just saved. The
        // `data` of a query is an array, while that of a save is a single object.
        QVERIFY(handler.fetchReports(result, false, false, 5u, source, QString()));
        QJsonArray reports = result.value(QStringLiteral("data")).toArray();
        QCOMPARE(reports.size(), 1);
        // The date was sent as a QDate and comes back as ISO text.
        QCOMPARE(reports.first().toObject().value(QStringLiteral("detectedDate")).toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(reports.first().toObject().value(QStringLiteral("intraoperativeComplicationTransfusion")).toInt(), 1);
        QVERIFY(!reports.first().toObject().contains(QStringLiteral("occurrenceTime")));

        AdverseEventRecord change = sampleIncident(5);
        change.sourceIdentifier = source;
        // The target id says which report to change; the source identifier goes along unchanged.
        change.targetEventId = id;
        change.note = QStringLiteral("Muudetud");
        QVERIFY(handler.updateReport(result, change, false, false));
        QCOMPARE(result.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toInt(), id);
        QVERIFY(handler.fetchReports(result, false, true, 5u, source, QString()));
        reports = result.value(QStringLiteral("data")).toArray();
        // Still one report, now with the new note: the change replaced the old content and did not
        // add a second report.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().toObject().value(QStringLiteral("note")).toString(), QStringLiteral("Muudetud"));

        // Another patient's report is not changed by it.
        change.patientId = 6;
        QVERIFY(!handler.updateReport(result, change, false, false));
        QCOMPARE(result.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), 404);

        // From here on action 8 fails. The handler must return false and still hand over the error
        // object with its code and text.
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failing << 8; });
        QVERIFY(!handler.createReport(result, sampleIncident(5), false, false));
        const QJsonObject error = result.value(QStringLiteral("error")).toObject();
        QCOMPARE(error.value(QStringLiteral("code")).toInt(), 500);
        QVERIFY(!error.value(QStringLiteral("errorMsg")).toString().isEmpty());
    }

    void withoutLink()
    {
        EHealthFixture f(false);
        AdverseEventHandler handler;
        // Filled beforehand to show that a call without a link empties the result, so a caller
        // cannot take old data for an answer.
        QJsonObject result{{QStringLiteral("stale"), 1}};
        QVERIFY(!handler.createReport(result, sampleIncident(5), false, false));
        QVERIFY(result.isEmpty());
        AdverseEventModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.loadFromJson(5, true);
        QCOMPARE(model.rowCount(), 0);
        // One reset even though there is nothing to show, so an attached view is told that the
        // load is over.
        QCOMPARE(resets.count(), 1);
    }

    void incidentList()
    {
        EHealthFixture f;
        // Two reports for patient 4 and one for patient 9. The dates come in different shapes: a
        // date with time, a plain date, a text that is no date and a missing value.
        f.link->server->run([](DevServer &server, Store &) {
            AdverseEventBook *book = AdverseEventBook::of(server);
            book->add(QJsonObject{{QStringLiteral("patientId"), 4},
                                  {QStringLiteral("createdTime"), QStringLiteral("2026-02-03T10:15:00")},
                                  {QStringLiteral("modifiedTime"), QStringLiteral("2026-02-04")},
                                  {QStringLiteral("detectedDate"), QStringLiteral("2026-02-01")}});
            book->add(QJsonObject{{QStringLiteral("patientId"), 4},
                                  {QStringLiteral("createdTime"), QStringLiteral("kunagi")},
                                  {QStringLiteral("detectedDate"), QStringLiteral("2026-01-20")}});
            book->add(QJsonObject{{QStringLiteral("patientId"), 9}, {QStringLiteral("detectedDate"), QStringLiteral("2026-01-02")}});
        });
        AdverseEventModel model;
        // Watches the model for the whole test and fails it when signals, counts or indexes
        // contradict each other.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.loadFromJson(4, true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 4);
        // The date of a date-time; a text that is no date shows nothing.
        QCOMPARE(model.index(0, 0).data(), QVariant(QDate(2026, 2, 3)));
        QCOMPARE(model.index(0, 1).data().toDate(), QDate(2026, 2, 4));
        QCOMPARE(model.index(0, 2).data().toDate(), QDate(2026, 2, 1));
        QVERIFY(!model.index(1, 0).data().toDate().isValid());
        QVERIFY(!model.index(0, 3).data().toString().isEmpty());
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
        // The entry belongs to the row, so any column of it will do. Row 1 is the report that was
        // added second.
        QCOMPARE(model.entry(model.index(1, 2)).detectedDate, QDate(2026, 1, 20));
        QVERIFY(model.entry(model.index(1, 2)).id > 0);
        // An invalid index gives an empty entry with id 0, so callers can test the id instead of
        // the index.
        QCOMPARE(model.entry(QModelIndex()).id, 0);
        // The list is flat, so a row has no children.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Juhtumise kpv"));
        QVERIFY(!model.headerData(2, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        const Data::Request sent = f.link->server->requests(Data::AdverseEventType).last();
        QCOMPARE(sent.parameter(QStringLiteral("skip_logging")).toBool(), true);
        QCOMPARE(sent.parameter(QStringLiteral("list")).toBool(), true);

        // Two loads replace the rows; a failed one keeps them.
        model.loadFromJson(4, true);
        QCOMPARE(model.rowCount(), 2);
        // Action 0 is the query, so every load fails from here until the list is cleared.
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failing << 0; });
        const int before = resets.count();
        model.loadFromJson(4, true);
        QCOMPARE(model.rowCount(), 2);
        // The rows stay, but the reset is still sent, once for each load.
        QCOMPARE(resets.count(), before + 1);
        // A failed load of another patient never shows the previous patient's reports.
        model.loadFromJson(9, true);
        // Keeping the rows is right only for the same patient. Patient 4's two reports must be
        // gone although the load for patient 9 brought nothing to replace them.
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.entry(model.index(0, 0)).id, 0);
        f.link->server->run([](DevServer &server, Store &) { AdverseEventBook::of(server)->failing.clear(); });
        model.loadFromJson(9, true);
        QCOMPARE(model.rowCount(), 1);
        // A patient without reports: the query succeeds with an empty list, and the row of patient
        // 9 has to go.
        model.loadFromJson(12345, true);
        QCOMPARE(model.rowCount(), 0);

        PojuView view;
        QVERIFY(view.isSortingEnabled());
    }
};

// Makes the QApplication needed for the view at the end of the last test, then runs the slots.
QTEST_MAIN(TestAdverseEvents)
#include "tst_adverseevents.moc"
