// The pay window through a stop of the practice server, as a receptionist's hands go: one
// patient's bill is paid in part and another's left unpaid; the server stops; the visit's
// "Arve tasumine" of the second patient then lists none of the first one's bills or payments and
// says that the bills could not be read; once the server is back, the same window lists the
// second patient's own bill.

#include "tests/support/machineservice.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

const QString OutagePayTitle = QStringLiteral("Arve tasumine");
const QString OutageEditor = QStringLiteral("billDialog");
// One "5102" (70.00 and 9 % VAT) of the session's clinic.
const QString OutageTotal = QStringLiteral("76.30");
const QString OutageFailure = QStringLiteral("Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti.");

class OutageWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    // The first pays part of a bill, the second owes on one.
    QStringList m_patients;
    QString m_secondBill;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString payValue(const char *name) { return m_walk.value(Walk::in(OutagePayTitle, "name", QString::fromLatin1(name))); }
    int items(const char *view) { return m_walk.find(Walk::in(OutagePayTitle, "name", QString::fromLatin1(view))).value(QLatin1String("items")).toInt(); }
    QString cell(const char *view, int row, int column)
    {
        return m_walk
            .find({{QStringLiteral("window"), OutagePayTitle}, {QStringLiteral("name"), QString::fromLatin1(view)},
                   {QStringLiteral("row"), row}, {QStringLiteral("column"), column}})
            .value(QLatin1String("text"))
            .toString();
    }

    bool openFromVisitMenu(const QString &patient, const QString &entry) { return ::openFromVisitMenu(m_walk, patient, entry); }

    // "Müügiarve" of the visit's menu with a row of code 5102, then "Salvesta ja maksa": the pay
    // window over the new bill, its number.
    QString billAndOpenThePayWindow(const QString &patient)
    {
        if (!openFromVisitMenu(patient, QStringLiteral("Müügiarve")) || !m_walk.click(Walk::in(OutageEditor, "name", QStringLiteral("addRow2")))
            || !m_walk.waitUntil([&] {
                   return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString()
                          == QLatin1String("PriceLineEdit");
               })
            || !m_walk.type(QStringLiteral("102")) || !m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}})
            || !m_walk.waitUntil([&] { return m_walk.value(Walk::in(OutageEditor, "name", QStringLiteral("billTotal_3"))) == OutageTotal; }, 10000)
            || !m_walk.click(Walk::in(OutageEditor, "name", QStringLiteral("billApprovePay")))
            || !shown(Walk::in(OutagePayTitle, "name", QStringLiteral("unpaidView")))
            || !m_walk.waitUntil([&] { return items("unpaidView") == 1 && !cell("unpaidView", 0, 2).isEmpty(); }))
            return QString();
        return cell("unpaidView", 0, 2);
    }

    // "katkesta": the pay window and the editor under it gone.
    bool closePayWindow()
    {
        return m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel")))
               && m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel")))
               && m_walk.waitGone(Walk::in(OutageEditor, "name", QStringLiteral("billSave")));
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "kati");
        m_patients = patientsOfBookedVisitsOwingNothing(m_walk, 2);
        QCOMPARE(m_patients.size(), 2);
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The second patient's bill left unpaid; the first one's paid 30.00 in cash, which the
    // window then lists among her payments.
    void oneBillIsPaidInPartAndAnotherLeftUnpaid()
    {
        m_secondBill = billAndOpenThePayWindow(m_patients.at(1));
        QVERIFY(!m_secondBill.isEmpty());
        QVERIFY(closePayWindow());

        const QString firstBill = billAndOpenThePayWindow(m_patients.at(0));
        QVERIFY(!firstBill.isEmpty());
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("methodCash"))));
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("patientAmount"))));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("30.00")));
        QVERIFY(m_walk.waitUntil([&] { return payValue("patientAmount") == QLatin1String("30.00"); }, 10000));
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnSave"))));
        // Whether to print the bill: not now.
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        WALK_VERIFY2(m_walk.waitUntil([&] { return items("viewPayments") >= 1; }),
                     QStringLiteral("the first patient's window lists %1 payments").arg(items("viewPayments")));
        QCOMPARE(cell("viewPayments", 0, 4), firstBill);
        QVERIFY(closePayWindow());
    }

    // The server stops. The second patient's "Arve tasumine" lists no bill and no payment, and
    // says that the bills could not be read.
    void withTheServerStoppedNoneOfAnotherPatientsRowsShow()
    {
        QVERIFY2(m_walk.stopServer(), qPrintable(m_walk.error()));
        QVERIFY(openFromVisitMenu(m_patients.at(1), OutagePayTitle));
        const QJsonObject failure{{QStringLiteral("text"), OutageFailure}};
        WALK_VERIFY2(shown(failure), QStringLiteral("no word of the failed read"));
        QCOMPARE(items("unpaidView"), 0);
        QCOMPARE(items("viewPayments"), 0);
        QCOMPARE(payValue("unpaidCount"), QString());
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}}));
        QVERIFY(m_walk.waitGone(failure));
        QCOMPARE(items("unpaidView"), 0);
        QCOMPARE(items("viewPayments"), 0);
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
    }

    // The server back: once the link is up again, the same window lists the second patient's
    // own bill (a window opened before the link is back says again that it could not read).
    void afterTheRestartTheWindowListsItsOwnBill()
    {
        QVERIFY2(m_walk.restartServer(), qPrintable(m_walk.error()));
        const QJsonObject failure{{QStringLiteral("text"), OutageFailure}};
        const QJsonObject ok{{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}};
        const QJsonObject cancel = Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"));
        const auto found = [&](const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); };
        QVERIFY(m_walk.waitUntil(
            [&] {
                // What an attempt before the link was back left open is closed first.
                if (found(failure) && (!m_walk.click(ok) || !m_walk.waitGone(failure)))
                    return false;
                if (found(cancel) && (!m_walk.click(cancel) || !m_walk.waitGone(cancel)))
                    return false;
                if (!openFromVisitMenu(m_patients.at(1), OutagePayTitle) || !shown(Walk::in(OutagePayTitle, "name", QStringLiteral("unpaidView"))))
                    return false;
                return m_walk.waitUntil([&] { return items("unpaidView") == 1 || found(failure); }, 10000) && items("unpaidView") == 1;
            },
            120000));
        QCOMPARE(cell("unpaidView", 0, 2), m_secondBill);
        QCOMPARE(cell("unpaidView", 0, 11), OutageTotal);
        QCOMPARE(items("viewPayments"), 0);
        QVERIFY(m_walk.click(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(OutagePayTitle, "name", QStringLiteral("btnCancel"))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(OutageWalk)
#include "tst_outage.moc"
