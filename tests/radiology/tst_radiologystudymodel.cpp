// A patient's radiology studies as the documents panel lists them: columns, state colours,
// sorting by the two dates and a list replaced by the next.

#include "client/src/cache/clinicmodels.h"
#include "client/src/radiology/radiologystudymodel.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QHeaderView>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Text that does not parse gives a null document, so a slip in a JSON literal shows up as missing
// rows, not as a parse error.
QJsonDocument studies(const QByteArray &json)
{
    return QJsonDocument::fromJson(json);
}

class TestRadiologyStudyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // A study names its clinic from the cache, as the documents panel has it.
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList()));
    }

    // Each row is one run of columnsAndColours(): the raw status put into the JSON, then the text
    // and background expected for it.
    void columnsAndColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("in progress") << "InProgress" << "AVATUD" << "#ebe6b3";
        QTest::newRow("completed") << "Completed" << "LÕPETATUD" << "#8fbc8f";
        QTest::newRow("cancelled") << "Cancelled" << "TÜHISTATUD" << "#dedede";
        QTest::newRow("discontinued") << "Discontinued" << "TÜHISTATUD" << "#dedede";
        QTest::newRow("scheduled") << "Scheduled" << "EDASTATUD" << "#bbdff2";
        // The status is matched with its exact case: "Scheduled" gives EDASTATUD on blue, while
        // "scheduled" falls through to UUS TELLIMUS on white.
        QTest::newRow("letter case") << "scheduled" << "UUS TELLIMUS" << "#ffffff";
    }

    void columnsAndColours()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        RadiologyStudyModel model;
        // Attached before the list is set, so that the tester sees the signals of the change
        // itself; a broken model contract then fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStudyList(studies(QStringLiteral(
            R"({"a": {"orderCreationTime": "2026-02-03T10:00:00+02:00", "accessionNumber": "ZUV1001000007",
                 "procedureCodes": "RTG-OPG", "studyStatus": "%1",
                 "procedureScheduleTime": "2026-02-10T08:30:00Z"}})").arg(status).toUtf8()));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 5);
        const QStringList row = {model.index(0, 0).data().toString(), model.index(0, 1).data().toString(),
                                 model.index(0, 2).data().toString(), model.index(0, 3).data().toString(),
                                 model.index(0, 4).data().toString()};
        QCOMPARE(row, (QStringList{"03.02.2026", "ZUV1001000007", "RTG-OPG", text, "10.02.2026"}));
        // The state colours the whole row, not just the status cell. QColor::name() gives
        // lower-case "#rrggbb", so the expected colours are written that way.
        for (int column = 0; column < 5; ++column)
            QCOMPARE(model.index(0, column).data(Qt::BackgroundRole).value<QBrush>().color().name(), colour);
        // The list is flat: a valid parent index must report no rows, or a view would take a study
        // for a branch.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }

    void sortingAndReplacing()
    {
        RadiologyStudyModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStudyList(studies(R"({
            "x": {"orderCreationTime": "2026-01-05T10:00:00Z", "accessionNumber": "A", "procedureScheduleTime": "2026-03-01T10:00:00Z"},
            "y": {"accessionNumber": "B", "procedureScheduleTime": "2026-01-01T10:00:00Z"},
            "z": {"orderCreationTime": "2026-02-05T10:00:00Z", "accessionNumber": "C", "procedureScheduleTime": "2026-02-01T10:00:00Z"}})"));
        // Joins the accession numbers from top to bottom, so that one string comparison checks the
        // whole order. It reads the model at each call and so sees the latest sort.
        auto order = [&] {
            QString accessions;
            for (int row = 0; row < model.rowCount(); ++row)
                accessions += model.index(row, 1).data().toString();
            return accessions;
        };
        // Newest order first; a study without an order date is the earliest.
        QCOMPARE(order(), QStringLiteral("CAB"));
        // The last row is B, whose missing order date shows as empty text.
        QCOMPARE(model.index(2, 0).data().toString(), QString());
        // Column 2 holds the procedure codes, which no study here has; asking to sort by it leaves
        // CAB as it was.
        model.sort(2, Qt::AscendingOrder);
        QCOMPARE(order(), QStringLiteral("CAB"));
        // By scheduled time: B on 1 January, C on 1 February, A on 1 March.
        model.sort(4, Qt::AscendingOrder);
        QCOMPARE(order(), QStringLiteral("BCA"));
        model.setStudyList(studies(R"({"only": {"accessionNumber": "D"}})"));
        QCOMPARE(order(), QStringLiteral("D"));
        model.setStudyList(studies("{}"));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Uuringu kpv"));

        // The header must start by pointing at column 0, descending, to agree with the
        // newest-first order in which the model delivers a list.
        RadiologyStudyView view;
        view.setModel(&model);
        QCOMPARE(view.header()->sortIndicatorSection(), 0);
        QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(view.columnWidth(1), 220);
    }

private:
    // Built with the test object, before initTestCase() sets the clinics, and kept until the last
    // test has run.
    CacheDatabase m_cache;
};

} // namespace

QTEST_MAIN(TestRadiologyStudyModel)
#include "tst_radiologystudymodel.moc"
