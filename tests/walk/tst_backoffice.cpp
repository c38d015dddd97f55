// The back office's undoing of a paid bill as its hands go: a sales bill made from a visit and
// paid in cash, then credited from the bills window ("Koosta kreeditarve"): the credit note's sums
// are the bill's, negated, its number the bill's prefix with a "K" after it, and the bills window
// lists both, summing to nothing.

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

const QString OfficePayTitle = QStringLiteral("Arve tasumine");
const QString OfficeEditor = QStringLiteral("billDialog");
const QString OfficeBills = QStringLiteral("billAdminDialog");

class BackOfficeWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;
    QString m_billNo;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString editorValue(const char *name) { return m_walk.value(Walk::in(OfficeEditor, "name", QString::fromLatin1(name))); }
    QString billsCell(int row, int column)
    {
        return m_walk
            .find({{QStringLiteral("window"), OfficeBills}, {QStringLiteral("class"), QStringLiteral("BillsAdminView")}, {QStringLiteral("row"), row},
                   {QStringLiteral("column"), column}})
            .value(QLatin1String("text"))
            .toString();
    }
    // A tab of the bills window by its text (the lists' cells read the same words).
    bool chooseTab(const QString &text)
    {
        for (int index = 0; index < 20; ++index) {
            const QJsonObject what{{QStringLiteral("window"), OfficeBills}, {QStringLiteral("text"), text}, {QStringLiteral("index"), index}};
            const QJsonObject answer = m_walk.find(what);
            if (!answer.value(QLatin1String("found")).toBool())
                return false;
            if (answer.value(QLatin1String("class")).toString() == QLatin1String("QTabBar"))
                return m_walk.clickAt(Walk::middle(answer));
        }
        return false;
    }

    // The bills window's rows as "number sum", in its order.
    QStringList billsListed()
    {
        QStringList rows;
        const int count = m_walk.find(Walk::in(OfficeBills, "class", QStringLiteral("BillsAdminView"))).value(QLatin1String("items")).toInt();
        for (int row = 0; row < count; ++row)
            rows << billsCell(row, 2) + QLatin1Char(' ') + billsCell(row, 11);
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The manager, whose bills window offers the credit note.
        WALK_START_AS(m_walk, "jaan");
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The visit's "Müügiarve" of one 5102, "Salvesta ja maksa", the whole 76.30 in cash.
    void aBillIsMadeAndPaid()
    {
        QVERIFY(m_walk.click({{QStringLiteral("tip"), QStringLiteral("Klient: ") + m_patient}}, 3));
        QVERIFY(m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Müügiarve")}}));
        QVERIFY(m_walk.click(Walk::in(OfficeEditor, "name", QStringLiteral("addRow2"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString() == QLatin1String("PriceLineEdit");
        }));
        QVERIFY(m_walk.type(QStringLiteral("102")));
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}}));
        QVERIFY(m_walk.waitUntil([&] { return editorValue("billTotal_3") == QLatin1String("76.30"); }, 10000));
        QVERIFY(m_walk.click(Walk::in(OfficeEditor, "name", QStringLiteral("billApprovePay"))));
        const QJsonObject bill{{QStringLiteral("window"), OfficePayTitle}, {QStringLiteral("name"), QStringLiteral("unpaidView")},
                               {QStringLiteral("row"), 0}, {QStringLiteral("column"), 2}};
        QVERIFY(m_walk.waitUntil([&] { return !m_walk.find(bill).value(QLatin1String("text")).toString().isEmpty(); }));
        m_billNo = m_walk.find(bill).value(QLatin1String("text")).toString();
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(Walk::in(OfficePayTitle, "name", QStringLiteral("patientAmount"))) == QLatin1String("76.30"); }));
        QVERIFY(m_walk.click(Walk::in(OfficePayTitle, "name", QStringLiteral("btnSave"))));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(Walk::in(OfficePayTitle, "name", QStringLiteral("amountToPay1"))) == QLatin1String("0.00"); }));
        QVERIFY(m_walk.click(Walk::in(OfficePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OfficePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OfficeEditor, "name", QStringLiteral("billSave"))));
    }

    // The bills window lists today's paid bill; its menu's "Koosta kreeditarve" opens the credit
    // note in the editor, every sum negated, and it is saved.
    void theBillIsCredited()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Arved")}}));
        // A manager's bills window opens on the Fund's bills: the sales bills' page.
        QVERIFY(m_walk.click(Walk::in(OfficeBills, "name", QStringLiteral("buttonCash"))));
        QVERIFY(m_walk.waitUntil([&] { return chooseTab(QStringLiteral("Makstud")); }));
        QVERIFY(m_walk.click(Walk::in(OfficeBills, "name", QStringLiteral("filterButton_2"))));
        QVERIFY(m_walk.waitUntil([&] { return billsListed().contains(m_billNo + QStringLiteral(" 76.30")); }));
        const int row = billsListed().indexOf(m_billNo + QStringLiteral(" 76.30"));
        QVERIFY(m_walk.click({{QStringLiteral("window"), OfficeBills}, {QStringLiteral("class"), QStringLiteral("BillsAdminView")},
                              {QStringLiteral("row"), row}, {QStringLiteral("column"), 2}}, 3));
        QVERIFY(m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Koosta kreeditarve")}}));
        QVERIFY(shown(Walk::in(OfficeEditor, "name", QStringLiteral("billApprove"))));
        QVERIFY(m_walk.waitUntil([&] { return editorValue("billTotal_3") == QLatin1String("-76.30"); }, 10000));
        QCOMPARE(editorValue("billTotal_2"), QStringLiteral("-70.00"));
        QCOMPARE(editorValue("billTotal_vat"), QStringLiteral("-6.30"));
        QVERIFY(m_walk.click(Walk::in(OfficeEditor, "name", QStringLiteral("billApprove"))));
        QVERIFY(m_walk.waitGone(Walk::in(OfficeEditor, "name", QStringLiteral("billApprove"))));
    }

    // The credit note takes in the bill's payment as the patient's prepayment, and says so; after
    // it the paid bills' list holds the bill and its note, and their sum is nothing.
    void theBillListsShowTheNote()
    {
        const QJsonObject told{{QStringLiteral("window"), QStringLiteral("Kreeditarve koostamine")}, {QStringLiteral("text"), QStringLiteral("OK")}};
        QVERIFY(m_walk.click(told));
        QVERIFY(m_walk.waitGone(told));
        QVERIFY(m_walk.click(Walk::in(OfficeBills, "name", QStringLiteral("filterButton_2"))));
        WALK_VERIFY2(m_walk.waitUntil([&] {
                         const QStringList rows = billsListed();
                         return rows.size() == 2 && rows.contains(m_billNo + QStringLiteral(" 76.30"))
                                && std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) {
                                       return !row.startsWith(m_billNo + QLatin1Char(' ')) && row.endsWith(QLatin1String(" -76.30"));
                                   });
                     }),
                     QStringLiteral("the bills listed: %1").arg(billsListed().join(QStringLiteral(", "))));
        // The note is numbered in a run of its own: the bill's prefix with a "K" after it.
        const QRegularExpression numbered(QStringLiteral("^(\\D*)\\d+$"));
        const QString prefix = numbered.match(m_billNo).captured(1);
        QString note;
        for (const QString &row : billsListed())
            if (row.endsWith(QLatin1String(" -76.30")))
                note = row.section(QLatin1Char(' '), 0, 0);
        const QRegularExpression noteRun(QStringLiteral("^%1K\\d+$").arg(QRegularExpression::escape(prefix)));
        const bool inItsRun = numbered.match(m_billNo).hasMatch() && noteRun.match(note).hasMatch();
        WALK_VERIFY2(inItsRun, QStringLiteral("the bill %1, its credit note %2").arg(m_billNo, note));
        QString total;
        for (int tab = 1; tab <= 6 && total.isEmpty(); ++tab)
            total = m_walk.value(Walk::in(OfficeBills, "name", QStringLiteral("labelCashTotal_%1").arg(tab)));
        QCOMPARE(total, QStringLiteral("0.00"));
    }
};

} // namespace

QTEST_GUILESS_MAIN(BackOfficeWalk)
#include "tst_backoffice.moc"
