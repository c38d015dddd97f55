// A visit's bill and its money as a receptionist takes them: a sales bill made from the calendar's
// visit, left unpaid, paid in two parts (cash, then the rest by card at the terminal), its paper
// saved as a PDF and read back. Every figure is the same in the editor, the treatment card's bill
// list, the pay window and on the paper; the calendar names the visit's status after each step;
// a gift card sold by card at the terminal prints its bill with the terminal's card line, and that
// paper holds no whole card number (the stand-in terminal sends a whole one). A bill of thousands
// paid in part to the cent is made an instalment contract at the pay window: the contract's window
// shows the first payment to the cent, and so does the contract stored, opened again from the
// patient's treatment card; each window closed by each of its ways.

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
const QString ContractTitle = QStringLiteral("Lepingud");
// 200 times "5102": 15 260.00 with the VAT, of which the patient pays a part of seven figures.
const QString ContractBillTotal = QStringLiteral("15260.00");
const QString ContractFirstPayment = QStringLiteral("12345.67");
const QString ContractRest = QStringLiteral("2914.33");
const QString ContractMail = QStringLiteral("maksja@example.ee");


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

    // The contract's window as it shows the first payment: the field and the schedule's first row.
    QString firstPaymentShown() { return m_walk.value(Walk::in(ContractTitle, "name", QStringLiteral("contractFirstPaymentAmount"))); }
    QString firstInstalmentShown() { return cell(ContractTitle, QStringLiteral("contractPaymentsView"), 0, 2); }

    // Both read the cents of the bill's payment, within a user's patience.
    bool showsTheFirstPayment()
    {
        return m_walk.waitUntil([&] { return firstPaymentShown() == ContractFirstPayment && firstInstalmentShown() == ContractFirstPayment; },
                                10000);
    }

    QString contractShows()
    {
        return QStringLiteral("the first payment reads \"%1\", the schedule's first row \"%2\"").arg(firstPaymentShown(), firstInstalmentShown());
    }

    bool contractShown()
    {
        for (const QJsonObject &window : m_walk.windows())
            if (window.value(QLatin1String("title")).toString() == ContractTitle
                && window.value(QLatin1String("class")).toString() == QLatin1String("ContractsWidget"))
                return true;
        return false;
    }

    // The contract's window closed by Esc, its title bar or its "katkesta".
    bool closeContract(const QString &way)
    {
        const bool closed = way == QLatin1String("Esc")         ? m_walk.key(QStringLiteral("Escape"))
                            : way == QLatin1String("title bar") ? m_walk.closeByTitleBar(ContractTitle)
                                                                : m_walk.click(Walk::in(ContractTitle, "name", QStringLiteral("btnCancel")));
        return closed && m_walk.waitUntil([&] { return !contractShown(); }) && m_walk.clientRunning();
    }

    // The pay window's "Koosta leping" with the part-paid bill chosen.
    bool openContractFromTheBill()
    {
        return m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("addContract")))
               && m_walk.waitFor(Walk::in(ContractTitle, "name", QStringLiteral("contractFirstPaymentAmount"))).value(QLatin1String("found")).toBool()
               && !m_walk.settledWindow(ContractTitle).isEmpty();
    }

    // The patient's treatment card, its documents' contract of the bill's sum opened: the window
    // once drawn.
    bool openStoredContract(const QString &card)
    {
        QJsonObject row{{QStringLiteral("window"), card}, {QStringLiteral("name"), QStringLiteral("contractsView")}, {QStringLiteral("column"), 0}};
        const bool listed = m_walk.waitUntil([&] {
            for (int r = 0; r < m_walk.find(Walk::in(card, "name", QStringLiteral("contractsView"))).value(QLatin1String("items")).toInt(); ++r)
                if (qFuzzyCompare(cell(card, QStringLiteral("contractsView"), r, 4).toDouble(), ContractBillTotal.toDouble())) {
                    row.insert(QStringLiteral("row"), r);
                    return true;
                }
            return false;
        });
        return listed && m_walk.reveal(row).value(QLatin1String("found")).toBool() && m_walk.click(row)
               && m_walk.waitFor(Walk::in(ContractTitle, "name", QStringLiteral("contractNumber"))).value(QLatin1String("found")).toBool()
               && !m_walk.settledWindow(ContractTitle).isEmpty();
    }

private slots:
    void initTestCase()
    {
        const QStringList missing = Walk::missingPrograms();
        ZUVELO_REQUIRE_SERVICE(missing.isEmpty(), QStringLiteral("the walks need %1").arg(missing.join(QStringLiteral(", "))));
        WALK_VERIFY2(m_walk.start(), m_walk.error());
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "Modules/giftCardBills", GiftBillRecipient), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("kati")));
        m_patients = patientsOfBookedVisitsOwingNothing(m_walk, 3);
        QCOMPARE(m_patients.size(), 3);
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

    // A bill of 200 fillings ("Kogus" typed into its row), 12 345.67 of it paid in cash: the
    // pay window asks the rest once the bill is chosen again.
    void aLargeBillIsPaidInPart()
    {
        const QString patient = m_patients.at(2);
        QVERIFY(makeBill(patient));
        const QJsonObject quantity{{QStringLiteral("window"), MoneyEditor}, {QStringLiteral("name"), QStringLiteral("billView_2")},
                                   {QStringLiteral("row"), 0}, {QStringLiteral("column"), 7}};
        QVERIFY(m_walk.doubleClick(quantity));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("200")));
        QVERIFY(m_walk.key(QStringLiteral("Return")));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_3"))) == ContractBillTotal; }, 10000),
                     QStringLiteral("the bill's total reads %1").arg(m_walk.value(Walk::in(MoneyEditor, "name", QStringLiteral("billTotal_3")))));
        QVERIFY(m_walk.click(Walk::in(MoneyEditor, "name", QStringLiteral("billApprovePay"))));
        const QJsonObject list = Walk::in(MoneyPayTitle, "name", QStringLiteral("unpaidView"));
        QVERIFY(shown(list));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.chosenRows(list) == QList<int>{0} && payValue("amountToPay1") == ContractBillTotal; }));
        QVERIFY(pay("methodCash", ContractFirstPayment));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.chosenRows(list).isEmpty() && payValue("amountToPay1") == QLatin1String("0.00"); }));
        QVERIFY(m_walk.click({{QStringLiteral("window"), MoneyPayTitle}, {QStringLiteral("name"), QStringLiteral("unpaidView")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 2}}));
        WALK_VERIFY2(m_walk.waitUntil([&] { return payValue("amountToPay1") == ContractRest; }), QStringLiteral("asks %1").arg(payValue("amountToPay1")));
    }

    void theContractFromTheBillShowsTheCents_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("title bar") << QStringLiteral("title bar");
        QTest::newRow("katkesta") << QStringLiteral("katkesta");
    }

    // "Koosta leping" of the pay window: the contract's first payment is what the bill was paid,
    // to the cent, in its field and in the schedule; the window left each way stores nothing.
    void theContractFromTheBillShowsTheCents()
    {
        QFETCH(QString, way);
        QVERIFY(openContractFromTheBill());
        WALK_VERIFY2(showsTheFirstPayment(), contractShows());
        m_walk.screenshot(QStringLiteral("contract-from-bill"));
        QVERIFY(closeContract(way));
        QVERIFY(m_walk.waitFor(Walk::in(MoneyPayTitle, "name", QStringLiteral("addContract"))).value(QLatin1String("found")).toBool());
    }

    // The contract made ("Koosta leping" of its window, the payer's e-mail typed and the clinic's
    // contract document chosen):
    // stored, its window ends; the pay window is closed.
    void theContractIsMade()
    {
        QVERIFY(openContractFromTheBill());
        WALK_VERIFY2(showsTheFirstPayment(), contractShows());
        // The contract is mailed to its payer: she types the address the patient gives.
        const QJsonObject mail = Walk::in(ContractTitle, "name", QStringLiteral("contractEmail"));
        QVERIFY(m_walk.click(mail));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(ContractMail));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(mail) == ContractMail; }, 10000));
        QVERIFY(m_walk.click(Walk::in(ContractTitle, "name", QStringLiteral("btnCreate"))));
        const QString chooser = QStringLiteral("Lepingu koostamine");
        QVERIFY(m_walk.click({{QStringLiteral("window"), chooser}, {QStringLiteral("text"), QStringLiteral("Raviteenuse leping")}}));
        QVERIFY(m_walk.click({{QStringLiteral("window"), chooser}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                              {QStringLiteral("text"), QStringLiteral("OK")}}));
        // The document made is handed to the desktop's viewer; a machine without one says so.
        const QJsonObject noViewer{{QStringLiteral("class"), QStringLiteral("QMessageBox")}, {QStringLiteral("window"), ContractTitle}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(noViewer).value(QLatin1String("found")).toBool() || !contractShown(); }));
        if (m_walk.find(noViewer).value(QLatin1String("found")).toBool())
            QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("OK")}}));
        QVERIFY(m_walk.waitUntil([&] { return !contractShown(); }));
        QVERIFY(m_walk.click(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
        QVERIFY(m_walk.waitGone(Walk::in(MoneyPayTitle, "name", QStringLiteral("btnCancel"))));
    }

    void theStoredContractShowsTheCents_data()
    {
        theContractFromTheBillShowsTheCents_data();
    }

    // The patient's treatment card, its documents' contract: as the stand-in stored it, the first
    // payment to the cent.
    void theStoredContractShowsTheCents()
    {
        QFETCH(QString, way);
        const QString card = openCardFromVisitMenu(m_walk, m_patients.at(2));
        QVERIFY(!card.isEmpty());
        QVERIFY(m_walk.click(Walk::in(card, "text", QStringLiteral("Dokumendid"))));
        QVERIFY(openStoredContract(card));
        QVERIFY(!m_walk.value(Walk::in(ContractTitle, "name", QStringLiteral("contractNumber"))).isEmpty());
        WALK_VERIFY2(showsTheFirstPayment(), contractShows());
        m_walk.screenshot(QStringLiteral("contract-stored"));
        QVERIFY(closeContract(way));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitUntil([&] { return windowTitleStarting(m_walk, QStringLiteral("Ravikaart - ")).isEmpty(); }));
    }
};

} // namespace

QTEST_GUILESS_MAIN(BillMoneyWalk)
#include "tst_billmoney.moc"
