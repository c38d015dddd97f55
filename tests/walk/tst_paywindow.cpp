// The pay window around gift cards as a receptionist's hands go: the bill chosen to pay stays
// chosen, and what the window asks stays that bill's debt, after a card is sold or redeemed and
// after either window is closed by its title bar's close button.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <algorithm>

namespace {

const QString PayTitle = QStringLiteral("Arve tasumine");
const QString SaleTitle = QStringLiteral("Kinkekaart");
const QString CardsTitle = QStringLiteral("Kinkekaardid");
// The demo's unpaid bill of Kadri Sepp: 100.00, of which 30.00 is paid.
const QString Owed = QStringLiteral("70.00");

QJsonObject payPart(const QString &title, const char *key, const QString &value)
{
    return {{QStringLiteral("window"), title}, {QString::fromLatin1(key), value}};
}

class PayWindowWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString asked() { return m_walk.value(payPart(PayTitle, "name", QStringLiteral("amountToPay1"))); }

    // "Kokku Tasuda" and "Klient maksab" come to the chosen bill's debt, within a user's patience.
    bool asksTheDebt()
    {
        return m_walk.waitUntil(
            [&] {
                return asked() == Owed && m_walk.value(payPart(PayTitle, "name", QStringLiteral("patientAmount"))) == Owed;
            },
            10000);
    }

    // Once the window that was over it has gone, and the lists the pay window reads again are in.
    bool stillAsksTheDebt(const QString &closed)
    {
        const bool gone = m_walk.waitUntil([&] {
            const QList<QJsonObject> windows = m_walk.windows();
            return std::none_of(windows.cbegin(), windows.cend(), [&](const QJsonObject &window) {
                return window.value(QLatin1String("title")).toString() == closed;
            });
        });
        return gone && asksTheDebt();
    }

private slots:
    void initTestCase()
    {
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        WALK_VERIFY2(m_walk.start(), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("kati")));
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The pay window of Kadri Sepp's visit, from the calendar's menu: her unpaid bill is chosen.
    void thePayWindowChoosesTheBill()
    {
        QVERIFY(m_walk.click({{QStringLiteral("tip"), QStringLiteral("Klient: Kadri Sepp")}}, 3));
        QVERIFY(m_walk.click({{QStringLiteral("text"), PayTitle}}));
        QVERIFY(shown(payPart(PayTitle, "name", QStringLiteral("unpaidView"))));
        WALK_VERIFY2(asksTheDebt(), QStringLiteral("asks %1").arg(asked()));
    }

    // A card sold ("Salvesta", the count's "OK") closes the sale window; the bill stays chosen.
    void aSoldCardKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(payPart(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(payPart(SaleTitle, "name", QStringLiteral("goods_KK50"))));
        QVERIFY(m_walk.click(payPart(SaleTitle, "name", QStringLiteral("goods_KK50"))));
        QVERIFY(m_walk.click(payPart(SaleTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(shown(payPart(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.click(payPart(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        WALK_VERIFY2(stillAsksTheDebt(SaleTitle), QStringLiteral("asks %1").arg(asked()));
    }

    // The sale window closed by its title bar, a card ticked and not sold.
    void theSaleWindowClosedByItsTitleBarKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(payPart(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(payPart(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(payPart(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.closeByTitleBar(SaleTitle));
        WALK_VERIFY2(stillAsksTheDebt(SaleTitle), QStringLiteral("asks %1").arg(asked()));
    }

    // The card sold above redeemed for her ("Salvesta"): it is her prepayment now, and the bill
    // stays chosen.
    void aRedeemedCardKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(payPart(PayTitle, "text", QStringLiteral("Kinkekaardi realiseerimine"))));
        QVERIFY(shown(payPart(CardsTitle, "name", QStringLiteral("giftCardTable"))));
        QVERIFY(m_walk.click({{QStringLiteral("window"), CardsTitle}, {QStringLiteral("name"), QStringLiteral("giftCardTable")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}}));
        QVERIFY(m_walk.click(payPart(CardsTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(m_walk.waitUntil(
            [&] { return m_walk.value(payPart(PayTitle, "name", QStringLiteral("debtLabel"))) == QLatin1String("Sidumata ettemaks:"); }));
        WALK_VERIFY2(stillAsksTheDebt(CardsTitle), QStringLiteral("asks %1").arg(asked()));
    }

    // The redemption's box closed by its title bar: nothing redeemed, the bill stays chosen.
    void theRedemptionClosedByItsTitleBarKeepsTheBillChosen()
    {
        // A second card to offer: the one sold above is hers now.
        QVERIFY(m_walk.click(payPart(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(payPart(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(payPart(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(payPart(SaleTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(shown(payPart(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.click(payPart(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(stillAsksTheDebt(SaleTitle));
        QVERIFY(m_walk.click(payPart(PayTitle, "text", QStringLiteral("Kinkekaardi realiseerimine"))));
        QVERIFY(shown(payPart(CardsTitle, "name", QStringLiteral("giftCardTable"))));
        QVERIFY(m_walk.click({{QStringLiteral("window"), CardsTitle}, {QStringLiteral("name"), QStringLiteral("giftCardTable")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}}));
        QVERIFY(m_walk.closeByTitleBar(CardsTitle));
        WALK_VERIFY2(stillAsksTheDebt(CardsTitle), QStringLiteral("asks %1").arg(asked()));
    }
};

} // namespace

QTEST_GUILESS_MAIN(PayWindowWalk)
#include "tst_paywindow.moc"
