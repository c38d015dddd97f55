// The pay window around gift cards as a receptionist's hands go: a new sales bill made from the
// session window's "Müügiarve" for a patient who owes on another bill too, saved by "Salvesta ja
// maksa" and chosen alone; the bill chosen to pay stays chosen, and what the window asks stays that
// bill's debt, after a card is sold or redeemed and after either window is closed by its title
// bar's close button.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <algorithm>

namespace {

const QString PayTitle = QStringLiteral("Arve tasumine");
const QString SaleTitle = QStringLiteral("Kinkekaart");
const QString CardsTitle = QStringLiteral("Kinkekaardid");
const QString SearchTitle = QStringLiteral("Kliendi otsing");
const QString EditorTitle = QStringLiteral("Raviteenuste arve");
// The new bill: one "5102" (70.00 and 9 % VAT) of the session's clinic. Kadri Sepp owes besides
// on the demo's bill 1010 (70.00 of 100.00).
const QString Owed = QStringLiteral("76.30");

class PayWindowWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    // The new bill's number, as the unpaid list shows it.
    QString m_newBill;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString asked() { return m_walk.value(Walk::in(PayTitle, "name", QStringLiteral("amountToPay1"))); }

    // The numbers of the bills chosen in the unpaid list: what "Maksa" will pay.
    QStringList chosenBills()
    {
        QStringList numbers;
        const QJsonObject list = Walk::in(PayTitle, "name", QStringLiteral("unpaidView"));
        for (int row : m_walk.chosenRows(list)) {
            QJsonObject cell = list;
            cell.insert(QStringLiteral("row"), row);
            cell.insert(QStringLiteral("column"), 2);
            numbers << m_walk.find(cell).value(QLatin1String("text")).toString();
        }
        return numbers;
    }

    // The new bill alone is chosen in the list, and "Kokku Tasuda" and "Klient maksab" come to its
    // debt, within a user's patience.
    bool asksTheDebt()
    {
        return m_walk.waitUntil(
            [&] {
                return chosenBills() == QStringList{m_newBill} && asked() == Owed
                       && m_walk.value(Walk::in(PayTitle, "name", QStringLiteral("patientAmount"))) == Owed;
            },
            10000);
    }

    // What the window shows and will act on, for a failed check.
    QString shows()
    {
        return QStringLiteral("chosen [%1] (the new bill is %2), asks %3")
            .arg(chosenBills().join(QLatin1String(", ")), m_newBill, asked());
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
        WALK_START_AS(m_walk, "kati");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Müügiarve" of the session window for Kadri Sepp: a row of code 5102 picked from the
    // code list the cell offers as its code is typed (the cell types the code's start "5" itself),
    // then "Salvesta ja maksa". The pay window lists both her unpaid bills, both chosen; a click on
    // the older one takes it out (each click in the list toggles its row), so that the new one is
    // chosen alone.
    void aNewSalesBillIsSavedAndChosenToPay()
    {
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Müügiarve")}}));
        QVERIFY(shown(Walk::in(SearchTitle, "class", QStringLiteral("QLineEdit"))));
        QVERIFY(m_walk.type(QStringLiteral("Sepp")));
        const QJsonObject found{{QStringLiteral("window"), SearchTitle}, {QStringLiteral("class"), QStringLiteral("QTableView")},
                                {QStringLiteral("row"), 0}, {QStringLiteral("column"), 0}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(found).value(QLatin1String("text")).toString().contains(QLatin1String("Sepp")); }));
        QVERIFY(m_walk.click(found));
        QVERIFY(m_walk.click(Walk::in(SearchTitle, "text", QStringLiteral("Vali"))));
        QVERIFY(m_walk.click(Walk::in(EditorTitle, "name", QStringLiteral("addRow2"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString() == QLatin1String("PriceLineEdit");
        }));
        QVERIFY(m_walk.type(QStringLiteral("102")));
        QVERIFY(m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}}));
        const QJsonObject pay = Walk::in(EditorTitle, "name", QStringLiteral("billApprovePay"));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.find(pay).value(QLatin1String("enabled")).toBool(); }),
                     QStringLiteral("the bill has no row to pay"));
        QVERIFY(m_walk.click(pay));
        QVERIFY(shown(Walk::in(PayTitle, "name", QStringLiteral("unpaidView"))));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.find(Walk::in(PayTitle, "name", QStringLiteral("unpaidCount"))).value(QLatin1String("text")).toString()
                == QLatin1String("2");
        }));
        int row = -1;
        for (int r = 0; r < 2; ++r) {
            const QJsonObject cell{{QStringLiteral("window"), PayTitle}, {QStringLiteral("name"), QStringLiteral("unpaidView")},
                                   {QStringLiteral("row"), r}, {QStringLiteral("column"), 2}};
            const QString number = m_walk.find(cell).value(QLatin1String("text")).toString();
            if (number == QLatin1String("1010"))
                row = r;
            else
                m_newBill = number;
        }
        QVERIFY2(row >= 0, "the older bill is not listed");
        QVERIFY(!m_newBill.isEmpty());
        QCOMPARE(chosenBills().size(), 2);
        QVERIFY(m_walk.click({{QStringLiteral("window"), PayTitle}, {QStringLiteral("name"), QStringLiteral("unpaidView")},
                              {QStringLiteral("row"), row}, {QStringLiteral("column"), 2}}));
        WALK_VERIFY2(asksTheDebt(), shows());
    }

    // A card sold ("Salvesta", the count's "OK") closes the sale window itself (it leaves no
    // title bar to press); the bill stays chosen.
    void aSoldCardKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(Walk::in(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK50"))));
        QVERIFY(m_walk.click(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK50"))));
        QVERIFY(m_walk.click(Walk::in(SaleTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(shown(Walk::in(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        WALK_VERIFY2(stillAsksTheDebt(SaleTitle), shows());
    }

    // The sale window closed by its title bar, a card ticked and not sold.
    void theSaleWindowClosedByItsTitleBarKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(Walk::in(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.closeByTitleBar(SaleTitle));
        WALK_VERIFY2(stillAsksTheDebt(SaleTitle), shows());
    }

    // The card sold first redeemed for her ("Salvesta"): it is her prepayment now, and the bill
    // stays chosen.
    void aRedeemedCardKeepsTheBillChosen()
    {
        QVERIFY(m_walk.click(Walk::in(PayTitle, "text", QStringLiteral("Kinkekaardi realiseerimine"))));
        QVERIFY(shown(Walk::in(CardsTitle, "name", QStringLiteral("giftCardTable"))));
        QVERIFY(m_walk.click({{QStringLiteral("window"), CardsTitle}, {QStringLiteral("name"), QStringLiteral("giftCardTable")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}}));
        QVERIFY(m_walk.click(Walk::in(CardsTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(m_walk.waitUntil(
            [&] { return m_walk.value(Walk::in(PayTitle, "name", QStringLiteral("debtLabel"))) == QLatin1String("Sidumata ettemaks:"); }));
        WALK_VERIFY2(stillAsksTheDebt(CardsTitle), shows());
    }

    // The redemption's box closed by its title bar: nothing redeemed, the bill stays chosen.
    void theRedemptionClosedByItsTitleBarKeepsTheBillChosen()
    {
        // A second card to offer: the one sold above is hers now.
        QVERIFY(m_walk.click(Walk::in(PayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(Walk::in(SaleTitle, "name", QStringLiteral("goods_KK25"))));
        QVERIFY(m_walk.click(Walk::in(SaleTitle, "text", QStringLiteral("Salvesta"))));
        QVERIFY(shown(Walk::in(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        WALK_VERIFY2(stillAsksTheDebt(SaleTitle), shows());
        QVERIFY(m_walk.click(Walk::in(PayTitle, "text", QStringLiteral("Kinkekaardi realiseerimine"))));
        QVERIFY(shown(Walk::in(CardsTitle, "name", QStringLiteral("giftCardTable"))));
        QVERIFY(m_walk.click({{QStringLiteral("window"), CardsTitle}, {QStringLiteral("name"), QStringLiteral("giftCardTable")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}}));
        QVERIFY(m_walk.closeByTitleBar(CardsTitle));
        WALK_VERIFY2(stillAsksTheDebt(CardsTitle), shows());
    }
};

} // namespace

QTEST_GUILESS_MAIN(PayWindowWalk)
#include "tst_paywindow.moc"
