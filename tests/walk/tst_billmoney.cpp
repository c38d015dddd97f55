// A visit's bill and its money as a receptionist takes them: a sales bill made from the calendar's
// visit, left unpaid, paid in two parts (cash, then the rest by card at the terminal), its paper
// saved as a PDF and read back. Every figure is the same in the editor, the treatment card's bill
// list, the pay window and on the paper; the calendar names the visit's status after each step;
// a gift card sold by card at the terminal prints its bill with the terminal's card line, and that
// paper holds no whole card number (the stand-in terminal sends a whole one).

#include "tests/support/machineservice.h"
#include "tests/support/pdfreader.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString MoneyPayTitle = QStringLiteral("Arve tasumine");
const QString MoneyEditor = QStringLiteral("billDialog");
// One "5102" (70.00 and 9 % VAT) of the session's clinic.
const QString MoneySum = QStringLiteral("70.00");
const QString MoneyVat = QStringLiteral("6.30");
const QString MoneyTotal = QStringLiteral("76.30");
const QString GiftSale = QStringLiteral("Kinkekaart");
// The gift-card sales' bill recipient (the demo's first patient): a sale then makes a bill.
const int GiftBillRecipient = 1;


class BillMoneyWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    // The visits the walk bills, by their patients: the first of the day's booked visits whose
    // patients owe nothing yet.
    QStringList m_patients;
    QString m_billNo;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString statusOf(const QString &patient)
    {
        for (const QString &line : m_walk.find(visitOf(patient)).value(QLatin1String("text")).toString().split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Staatus: ")))
                return line.mid(9);
        return QString();
    }
    // The calendar names the visit's status so, within a user's patience.
    bool namesStatus(const QString &patient, const QString &status)
    {
        return m_walk.waitUntil([&] { return statusOf(patient) == status; }, 10000);
    }
    QString payValue(const char *name) { return m_walk.value(Walk::in(MoneyPayTitle, "name", QString::fromLatin1(name))); }
    QString cell(const QString &window, const QString &view, int row, int column)
    {
        return m_walk
            .find({{QStringLiteral("window"), window}, {QStringLiteral("name"), view}, {QStringLiteral("row"), row},
                   {QStringLiteral("column"), column}})
            .value(QLatin1String("text"))
            .toString();
    }

    bool openFromVisitMenu(const QString &patient, const QString &entry) { return ::openFromVisitMenu(m_walk, patient, entry); }

    // "Müügiarve" of the visit's menu, a row of code 5102 picked from the code list the cell
    // offers as its code is typed (the cell types the code's start "5" itself).
    bool makeBill(const QString &patient)
    {
        return openFromVisitMenu(patient, QStringLiteral("Müügiarve")) && m_walk.click(Walk::in(MoneyEditor, "name", QStringLiteral("addRow2")))
               && m_walk.waitUntil([&] {
                      return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString()
                             == QLatin1String("PriceLineEdit");
                  })
               && m_walk.type(QStringLiteral("102")) && m_walk.click({{QStringLiteral("text"), QStringLiteral("Plomm, kliiniku hind")}})
               && m_walk.waitUntil([&] { return m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_3"))) == MoneyTotal; }, 10000);
    }

    // The pay window's one listed bill is the walk's, chosen, at its sum.
    // The pay window lists the bill alone, chosen (or, after a payment, listed and not chosen).
    bool listsTheBillChosen(bool chosen = true)
    {
        const QJsonObject list = Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"));
        return m_walk.waitUntil([&] {
            return m_walk.find(list).value(QLatin1String("items")).toInt() == 1
                   && m_walk.chosenRows(list) == (chosen ? QList<int>{0} : QList<int>())
                   && cell(MoneyPayTitle, QStringLiteral("unpaidView"), 0, 2) == m_billNo
                   && cell(MoneyPayTitle, QStringLiteral("unpaidView"), 0, 11) == MoneyTotal;
        });
    }

    // "Maksa arved ja prindi" with the part typed into "Klient maksab".
    bool pay(const char *method, const QString &amount)
    {
        return m_walk.click(Walk::in(MoneyPayTitle, "name", QString::fromLatin1(method)))
               && m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("patientAmount"))) && m_walk.key(QStringLiteral("ctrl+a"))
               && m_walk.type(amount) && m_walk.waitUntil([&] { return payValue("patientAmount") == amount; }, 10000)
               && m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnSave")));
    }

    // A bill printed to a PDF in the walk's folder: the print's file box, its name typed.
    bool printTo(const QString &paper)
    {
        const QJsonObject fileName = Walk::in(QStringLiteral("Faili salvestamine"), "name", QStringLiteral("fileNameEdit"));
        return m_walk.click(fileName) && m_walk.key(QStringLiteral("ctrl+a")) && m_walk.type(paper)
               && m_walk.waitUntil([&] { return m_walk.value(fileName) == paper; }, 10000) && m_walk.key(QStringLiteral("Return"))
               && m_walk.waitGone(fileName);
    }

    static QString textOf(const QString &paper)
    {
        const PdfReader pdf = PdfReader::fromFile(paper);
        QString text;
        for (int page = 0; page < pdf.pageCount(); ++page)
            text += pdf.text(page) + QLatin1Char(' ');
        return text;
    }

private slots:
    void initTestCase()
    {
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        WALK_VERIFY2(m_walk.start(), m_walk.error());
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "Modules/giftCardBills", GiftBillRecipient), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("kati")));
        m_patients = patientsOfBookedVisitsOwingNothing(m_walk, 2);
        QCOMPARE(m_patients.size(), 2);
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // A bill saved and left open: the visit is being billed.
    void aBillSavedOpenNamesItsVisitBeingBilled()
    {
        const QString patient = m_patients.at(1);
        QVERIFY(makeBill(patient));
        QVERIFY(m_walk.click(Walk::in(MoneyEditor, "name", QStringLiteral("billSave"))));
        QVERIFY(m_walk.waitGone(Walk::in(MoneyEditor, "name", QStringLiteral("billSave"))));
        WALK_VERIFY2(namesStatus(patient, QStringLiteral("Arve koostamisel")), QStringLiteral("the visit reads \"%1\"").arg(statusOf(patient)));
    }

    // The editor's sums; "Salvesta ja maksa" opens the pay window on the bill alone, and
    // "katkesta" leaves it unpaid.
    void theBillIsMadeAndLeftUnpaid()
    {
        const QString patient = m_patients.at(0);
        QVERIFY(makeBill(patient));
        QCOMPARE(m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_2"))), MoneySum);
        QCOMPARE(m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_vat"))), MoneyVat);
        QCOMPARE(m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_3"))), MoneyTotal);
        QVERIFY(m_walk.click(Walk::in(MoneyEditor, "name", QStringLiteral("billApprovePay"))));
        QVERIFY(shown(Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"))));
        QVERIFY(m_walk.waitUntil([&] { return !cell(MoneyPayTitle, QStringLiteral("unpaidView"), 0, 2).isEmpty(); }));
        m_billNo = cell(MoneyPayTitle, QStringLiteral("unpaidView"), 0, 2);
        WALK_VERIFY2(listsTheBillChosen(), QStringLiteral("the pay window lists %1 bills, chosen %2")
                                               .arg(m_walk.find(Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"))).value(QLatin1String("items")).toInt())
                                               .arg(m_walk.chosenRows(Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"))).size()));
        QCOMPARE(payValue("amountToPay1"), MoneyTotal);
        QVERIFY(m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(MoneyEditor, "name", QStringLiteral("billSave"))));
        WALK_VERIFY2(namesStatus(patient, QStringLiteral("Arve maksmata")), QStringLiteral("the unpaid bill's visit reads \"%1\"").arg(statusOf(patient)));
    }

    // The treatment card's bill list: the bill at its total.
    void theCardListsTheBill()
    {
        QVERIFY(openFromVisitMenu(m_patients.at(0), QStringLiteral("Ravikaart")));
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("ToothDialog"), "text", QStringLiteral("Arved"))));
        const QJsonObject bills = Walk::in(QStringLiteral("ToothDialog"), "name", QStringLiteral("billsView"));
        QVERIFY(shown(bills));
        int row = -1;
        QVERIFY(m_walk.waitUntil([&] {
            const int rows = m_walk.find(bills).value(QLatin1String("items")).toInt();
            for (int r = 0; r < rows && row < 0; ++r)
                if (cell(QStringLiteral("ToothDialog"), QStringLiteral("billsView"), r, 0) == m_billNo)
                    row = r;
            return row >= 0;
        }));
        QCOMPARE(cell(QStringLiteral("ToothDialog"), QStringLiteral("billsView"), row, 2), MoneyTotal);
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(bills));
    }

    // 30.00 in cash: the rest is asked, the bill still listed and chosen, the visit unpaid.
    void aPartIsPaidInCash()
    {
        const QString patient = m_patients.at(0);
        QVERIFY(openFromVisitMenu(patient, MoneyPayTitle));
        QVERIFY(shown(Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"))));
        QVERIFY(listsTheBillChosen());
        QCOMPARE(payValue("amountToPay1"), MoneyTotal);
        QVERIFY(pay("methodCash", QStringLiteral("30.00")));
        // Whether to print the bill: not now.
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        // A save leaves the window ready for the next payment: the bill listed with its rest, none
        // chosen, nothing asked; she chooses it again.
        WALK_VERIFY2(listsTheBillChosen(false), QStringLiteral("after the payment chosen %1").arg(m_walk.chosenRows(Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"))).size()));
        QVERIFY(m_walk.waitUntil([&] { return payValue("amountToPay1") == QLatin1String("0.00"); }));
        QVERIFY(m_walk.click({{QStringLiteral("window"), MoneyPayTitle}, {QStringLiteral("name"), QStringLiteral("unpaidView")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 2}}));
        WALK_VERIFY2(m_walk.waitUntil([&] { return payValue("amountToPay1") == QLatin1String("46.30"); }),
                     QStringLiteral("asks %1").arg(payValue("amountToPay1")));
        QVERIFY(listsTheBillChosen());
        QCOMPARE(payValue("unpaidAmountPaid"), QStringLiteral("30.00"));
        WALK_VERIFY2(namesStatus(patient, QStringLiteral("Arve maksmata")), QStringLiteral("the part-paid visit reads \"%1\"").arg(statusOf(patient)));
    }

    // The rest by card at the terminal, the bill printed: the paper as a PDF in the walk's folder.
    void theRestIsPaidByCardAndPrinted()
    {
        QVERIFY(pay("methodCard", QStringLiteral("46.30")));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Jah (1 koopia)")}}));
        const QString paper = m_walk.folder() + QStringLiteral("/paper.pdf");
        QVERIFY(printTo(paper));
        WALK_VERIFY2(m_walk.waitUntil([&] { return payValue("amountToPay1") == QLatin1String("0.00"); }),
                     QStringLiteral("asks %1").arg(payValue("amountToPay1")));
        const QJsonObject payments = Walk::in(MoneyPayTitle, "name", QStringLiteral("viewPayments"));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(payments).value(QLatin1String("items")).toInt() == 2; }));
        QStringList paid;
        for (int row = 0; row < 2; ++row)
            paid << cell(MoneyPayTitle, QStringLiteral("viewPayments"), row, 4) + QLatin1Char(' ')
                        + cell(MoneyPayTitle, QStringLiteral("viewPayments"), row, 5) + QLatin1Char(' ')
                        + cell(MoneyPayTitle, QStringLiteral("viewPayments"), row, 8);
        paid.sort();
        QCOMPARE(paid, (QStringList{m_billNo + QStringLiteral(" Pangakaart 46.30"), m_billNo + QStringLiteral(" Sularaha 30.00")}));
        QVERIFY(m_walk.waitUntil([&] { return QFile(paper).size() > 0; }));
    }

    // The paper's figures are the editor's.
    void thePaperAgrees()
    {
        QVERIFY(PdfReader::fromFile(m_walk.folder() + QStringLiteral("/paper.pdf")).isValid());
        const QString text = textOf(m_walk.folder() + QStringLiteral("/paper.pdf"));
        for (const QString &figure : {QStringLiteral("KL"), QStringLiteral("Summa: 70.00 EUR"), QStringLiteral("KM 9%: 6.30 EUR"),
                                      QStringLiteral("KOKKU: 76.30 EUR"), QStringLiteral("Klient tasunud: 30.00 EUR"),
                                      QStringLiteral("46.30 EUR"), QStringLiteral("TASUDA JÄÄNUD: 0.00 EUR")})
            WALK_VERIFY2(text.contains(figure), QStringLiteral("the paper lacks \"%1\": %2").arg(figure, text));
        WALK_VERIFY2(text.contains(m_billNo), QStringLiteral("the paper names no bill %1").arg(m_billNo));
    }

    // A gift card sold at the pay window and paid by card at the terminal: its bill is printed
    // with a copy of the terminal's receipt, where of the card only its last four digits show.
    void aGiftCardPaidByCardPrintsTheCardMasked()
    {
        QVERIFY(m_walk.click(Walk::in(MoneyPayTitle, "text", QStringLiteral("Kinkekaardi müümine"))));
        QVERIFY(shown(Walk::in(GiftSale, "name", QStringLiteral("goods_KK50"))));
        QVERIFY(m_walk.click(Walk::in(GiftSale, "name", QStringLiteral("goods_KK50"))));
        const QJsonObject amount = Walk::in(GiftSale, "name", QStringLiteral("patientAmount"));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(amount) == QLatin1String("50.00"); }, 10000));
        // A radio button takes a click on its circle and its words, not on the rest of its row:
        // she clicks the words.
        const QJsonObject card = m_walk.waitForClickable(Walk::in(GiftSale, "name", QStringLiteral("methodCard")));
        const QJsonArray words = card.value(QLatin1String("hint")).toArray();
        QVERIFY(card.value(QLatin1String("found")).toBool() && words.size() == 2);
        QVERIFY(m_walk.clickAt(QPoint(Walk::rect(card).x() + words.at(0).toInt() / 2, Walk::middle(card).y())));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(Walk::in(GiftSale, "name", QStringLiteral("methodCard"))).value(QLatin1String("value")).toBool(); }, 10000));
        QVERIFY(m_walk.click(Walk::in(GiftSale, "name", QStringLiteral("btnSave"))));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Jah (1 koopia)")}}));
        const QString paper = m_walk.folder() + QStringLiteral("/giftcard.pdf");
        QVERIFY(printTo(paper));
        // The cards are stored once the bill is paid, and told by their numbers.
        QVERIFY(m_walk.click(Walk::in(QStringLiteral("Kinkekaardi salvestamine"), "text", QStringLiteral("OK"))));
        QVERIFY(m_walk.waitGone(Walk::in(GiftSale, "name", QStringLiteral("btnSave"))));
        QVERIFY(m_walk.waitUntil([&] { return QFile(paper).size() > 0; }));
        const QString text = textOf(paper);
        WALK_VERIFY2(text.contains(QLatin1String("KAARDIMAKSE")) && text.contains(QLatin1String("Maksekaart:")),
                     QStringLiteral("the paper copies no card receipt: %1").arg(text));
        // A card number's run of digits, not a part of the clinic's account number.
        const QRegularExpression whole(QStringLiteral("(?<![A-Z\\d])\\d{12,19}(?!\\d)"));
        WALK_VERIFY2(!whole.match(text).hasMatch(), QStringLiteral("a whole card number on the paper: %1").arg(whole.match(text).captured()));
        WALK_VERIFY2(text.contains(QRegularExpression(QStringLiteral("Maksekaart: \\S+\\s+\\*{12}\\d{4}\\b"))),
                     QStringLiteral("the card as its last four digits: %1").arg(text));
    }

    // The window closed, the visit reads paid.
    void theVisitReadsPaid()
    {
        QVERIFY(m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
        WALK_VERIFY2(namesStatus(m_patients.at(0), QStringLiteral("Arve tasutud")),
                     QStringLiteral("the paid visit reads \"%1\"").arg(statusOf(m_patients.at(0))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(BillMoneyWalk)
#include "tst_billmoney.moc"
