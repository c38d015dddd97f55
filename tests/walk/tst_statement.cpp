// The bank statement's review table as a manager's hands go: a receipt whose payer gave no
// personal code is matched by hand to a patient and a bill, and booked.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

const QString ReviewTitle = QStringLiteral("Panga väljavõtted");
// The columns of the review table: the patient and the bill, as the lines' model has them.
constexpr int PatientColumn = 12;
constexpr int BillColumn = 15;

QJsonObject lineCell(int row, int column)
{
    return {{QStringLiteral("window"), ReviewTitle}, {QStringLiteral("name"), QStringLiteral("tableView20022")},
            {QStringLiteral("row"), row}, {QStringLiteral("column"), column}};
}

class StatementWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    // The line of the receipt "Firma OÜ" paid without a personal code.
    int m_row = -1;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString shownIn(int column) { return m_walk.find(lineCell(m_row, column)).value(QLatin1String("text")).toString(); }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "jaan");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Import/Export" from the tool bar's menu, its statement lines' window.
    void theReviewTableOpens()
    {
        // The arrow at the right of "Otsing" opens its menu.
        const QRect more = Walk::rect(m_walk.waitFor({{QStringLiteral("text"), QStringLiteral("Otsing")}}));
        QVERIFY(!more.isEmpty());
        QVERIFY(m_walk.clickAt(QPoint(more.right() - 3, more.center().y())));
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Import/Export")}}));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Import/Eksport"), "text", QStringLiteral("panga väljavõtte kanded"))));
        QVERIFY(shown(Walk::in(ReviewTitle, "name", QStringLiteral("tableView20022"))));
        // The stand-in's demo lines: the third is the company's, paid without a personal code.
        QVERIFY(m_walk.waitUntil([&] {
            for (int row = 0; row < 10 && m_row < 0; ++row) {
                if (m_walk.find(lineCell(row, 6)).value(QLatin1String("text")).toString() == QStringLiteral("Firma OÜ")
                    && m_walk.find(lineCell(row, 7)).value(QLatin1String("text")).toString().isEmpty())
                    m_row = row;
            }
            return m_row >= 0;
        }, 10000));
        QCOMPARE(shownIn(PatientColumn), QString());
    }

    // Typed into "Patsient", picked from the search's pop-up with a click: the line is hers.
    void aPatientPickedByHandIsTheLines()
    {
        QVERIFY(m_walk.doubleClick(lineCell(m_row, PatientColumn)));
        QVERIFY(shown({{QStringLiteral("window"), ReviewTitle}, {QStringLiteral("class"), QStringLiteral("SearchPatientEdit")}}));
        QVERIFY(m_walk.type(QStringLiteral("Sepp")));
        const QJsonObject offered{{QStringLiteral("class"), QStringLiteral("PatientListView")}, {QStringLiteral("row"), 0},
                                  {QStringLiteral("column"), 1}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(offered).value(QLatin1String("text")).toString() == QLatin1String("Kadri"); }));
        QVERIFY(m_walk.click(offered));
        WALK_VERIFY2(m_walk.waitUntil([&] { return shownIn(PatientColumn) == QLatin1String("Kadri Sepp-49006212241"); }, 10000),
                     QStringLiteral("\"Patsient\" shows \"%1\"").arg(shownIn(PatientColumn)));
    }

    // "Arve nr" offers her unpaid bill; picked, it is the line's.
    void herBillIsOfferedAndPicked()
    {
        QVERIFY(m_walk.click(lineCell(m_row, BillColumn)));
        QVERIFY(m_walk.doubleClick(lineCell(m_row, BillColumn)));
        const QJsonObject bills{{QStringLiteral("window"), ReviewTitle}, {QStringLiteral("class"), QStringLiteral("ComboBox")}};
        QVERIFY(shown(bills));
        QCOMPARE(m_walk.find(bills).value(QLatin1String("items")).toInt(), 1);
        QVERIFY(m_walk.click(bills));
        QVERIFY(shown({{QStringLiteral("text"), QStringLiteral("Arve nr 1010 - 100.00€")}}));
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Arve nr 1010 - 100.00€")}}));
        // Leaving the cell (for the row's amount) hands the pick to the line.
        QVERIFY(m_walk.click(lineCell(m_row, 10)));
        WALK_VERIFY2(m_walk.waitUntil([&] { return shownIn(BillColumn) == QStringLiteral("1010 - 100.00€"); }, 10000),
                     QStringLiteral("\"Arve nr\" shows \"%1\"").arg(shownIn(BillColumn)));
    }

    // Booked: the line is processed, and the bill is paid.
    void theReceiptIsBooked()
    {
        QVERIFY(m_walk.click(Walk::in(ReviewTitle, "text", QStringLiteral("salvesta muudatused ja impordi laekumised"))));
        QVERIFY(shown(Walk::in(QStringLiteral("Pangaväljavõtte import"), "text", QStringLiteral("Laekumised edukalt imporditud"))));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Pangaväljavõtte import"), "text", QStringLiteral("OK"))));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.find(lineCell(m_row, 0)).value(QLatin1String("text")).toString() == QStringLiteral("töödeldud"); }),
                     QStringLiteral("the line is \"%1\"").arg(m_walk.find(lineCell(m_row, 0)).value(QLatin1String("text")).toString()));
        QCOMPARE(shownIn(PatientColumn), QStringLiteral("Kadri Sepp-49006212241"));
        QCOMPARE(shownIn(BillColumn), QStringLiteral("1010 - 100.00€"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(StatementWalk)
#include "tst_statement.moc"
