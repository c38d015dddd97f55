// The sport benefit in the pay window as a receptionist's hands go: the benefit's check shows its
// waiting box while the service answers, which it does at once; what she types next goes to the
// pay window.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

const QString BenefitPayTitle = QStringLiteral("Arve tasumine");

class BenefitWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "kati");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // A sales bill of one filling for Kadri Sepp, saved by "Salvesta ja maksa".
    void aBillIsMadeToPay()
    {
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Müügiarve")}}));
        QVERIFY(m_walk.waitFor(Walk::in(QStringLiteral("Kliendi otsing"), "class", QStringLiteral("QLineEdit")))
                    .value(QLatin1String("found"))
                    .toBool());
        QVERIFY(m_walk.type(QStringLiteral("Sepp")));
        const QJsonObject found{{QStringLiteral("window"), QStringLiteral("Kliendi otsing")}, {QStringLiteral("class"), QStringLiteral("QTableView")},
                                {QStringLiteral("row"), 0}, {QStringLiteral("column"), 0}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(found).value(QLatin1String("text")).toString().contains(QLatin1String("Sepp")); }));
        QVERIFY(m_walk.click(found));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Kliendi otsing"), "text", QStringLiteral("Vali"))));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Raviteenuste arve"), "name", QStringLiteral("addRow2"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString() == QLatin1String("PriceLineEdit");
        }));
        QVERIFY(m_walk.type(QStringLiteral("102")));
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}}));
        const QJsonObject pay = Walk::in(QStringLiteral("Raviteenuste arve"), "name", QStringLiteral("billApprovePay"));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(pay).value(QLatin1String("enabled")).toBool(); }));
        QVERIFY(m_walk.click(pay));
        QVERIFY(m_walk.waitFor(Walk::in(BenefitPayTitle, "name", QStringLiteral("unpaidView"))).value(QLatin1String("found")).toBool());
        // Her two unpaid bills read and chosen: until then the window fills "Klient maksab" itself
        // and would take the place of what she types.
        const QJsonObject list = Walk::in(BenefitPayTitle, "name", QStringLiteral("unpaidView"));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.chosenRows(list) == QList<int>({0, 1}); }),
                     QStringLiteral("chosen %1 of %2").arg(m_walk.chosenRows(list).size()).arg(m_walk.find(list).value(QLatin1String("items")).toInt()));
    }

    // "Stebby" as the way to pay, its check pressed: the service's answer comes at once, the
    // waiting box goes, and "Klient maksab" takes what the benefit covers.
    void theBenefitIsChecked()
    {
        const QJsonObject amount = Walk::in(BenefitPayTitle, "name", QStringLiteral("patientAmount"));
        QVERIFY(m_walk.click(amount));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("1.00")));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(amount) == QLatin1String("1.00"); }, 10000));
        QVERIFY(m_walk.click(Walk::in(BenefitPayTitle, "name", QStringLiteral("methodSportID"))));
        QVERIFY(m_walk.click(Walk::in(BenefitPayTitle, "name", QStringLiteral("checkStebby_tb"))));
        WALK_VERIFY2(m_walk.waitUntil([&] {
            const QString now = m_walk.value(amount);
            return !now.isEmpty() && now != QLatin1String("1.00");
        }),
                     QStringLiteral("the benefit's answer did not come: \"Klient maksab\" holds \"%1\"").arg(m_walk.value(amount)));
        QVERIFY(m_walk.waitGone({{QStringLiteral("name"), QStringLiteral("billPayWaitBox")}}));
    }

    // Cash for the rest: what she types next lands in the pay window's field.
    void theKeysGoToThePayWindow()
    {
        const QJsonObject amount = Walk::in(BenefitPayTitle, "name", QStringLiteral("patientAmount"));
        QVERIFY(m_walk.click(Walk::in(BenefitPayTitle, "name", QStringLiteral("methodCash"))));
        QVERIFY(m_walk.click(amount));
        QVERIFY2(m_walk.key(QStringLiteral("ctrl+a")), qPrintable(m_walk.error()));
        QVERIFY2(m_walk.type(QStringLiteral("10.00")), qPrintable(m_walk.error()));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.value(amount) == QLatin1String("10.00"); }, 10000),
                     QStringLiteral("\"Klient maksab\" holds \"%1\"; the keyboard: %2")
                         .arg(m_walk.value(amount),
                              QString::fromUtf8(QJsonDocument(m_walk.ask({{QStringLiteral("focus"), true}})).toJson(QJsonDocument::Compact))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(BenefitWalk)
#include "tst_benefit.moc"
