// The gift-card sale after its bill is stored: the card terminal, the receipt numbers, the print
// or e-mail question, the bill's payments and prepayments, and then the cards themselves.

#include "client/src/bills/billmessage.h"
#include "client/src/payors/giftcarddialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/posxml.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include "ui_giftcarddialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>

namespace {

// Reads an amount field in the C locale, so the decimal sign is a point whatever the desk's
// language: "12.50" becomes 1250 cents. Empty text or text that is not a number counts as 0,
// without a warning; callers treat such a part as bringing no money.
qint64 giftTypedCents(const QString &text)
{
    bool ok = false;
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? Money::toCents(amount) : 0;
}

// The reverse step, for records and the terminal, which take euros as a double: 1250 gives 12.5.
// Sums and comparisons in this file stay in whole cents, and the conversion comes last, so that
// rounding cannot leave a bill a cent short.
double giftEuros(qint64 cents)
{
    return double(cents) / 100.0;
}

// Reads a setting kept at firm level. The fallback stands in where the firm has none, so it also
// decides which way a new firm works.
QVariant giftFirm(const char *key, const QVariant &fallback)
{
    return Socket::value(QByteArray(key), Data::FirmLevel, fallback);
}

// The terminal's number of the charge. The same text goes into the receipt field and, as
// "checkNumber", into the payment, and it is by this text that pay() finds a charge again.
QString giftStanOf(const Data::Transaction &transaction)
{
    return transaction.transactionData().value(QStringLiteral("Stan"));
}

} // namespace

// Charges the card parts that still need it, part one before part two. False means the sale must
// stop. True with secondFailed set means that part one's money was taken and has to be recorded
// although part two brought nothing.
bool GiftCardDialog::runTerminal(bool needOne, bool needTwo, bool &usedOne, bool &usedTwo, bool &secondFailed)
{
    // The window stays disabled while the terminal works, so that amounts and methods cannot
    // change under a running charge. Every way out of this method has to enable it again, the
    // early ones included.
    setEnabled(false);
    TerminalDialog terminal(this);
    const auto fail = [this](const QString &title, const QString &text) {
        setEnabled(true);
        Notifier::warning(this, title, text);
        return false;
    };
    if (!terminal.m_ready) {
        QString text = terminal.m_notReadyText;
        if (text.isEmpty())
            text = tr("Ühenduse loomine kaardimakse terminaliga ebaõnnestus.")
                + QStringLiteral("\n\nTerminal: %1:%2").arg(TerminalDialog::address(), TerminalDialog::port());
        return fail(tr("Maksmine katkestatud"), text);
    }
    // The transaction belongs to whoever the bill is made out to, which may be someone other than
    // the holder of the cards in m_patient.
    const quint32 recipient = quint32(ui->selectBillPatient->patient().id());
    TerminalDialog::Outcome outcome = TerminalDialog::NotRun;
    // Runs one charge. The transaction is copied out before the outcome is looked at, because
    // declined() needs its number and text after a failure too. The receipt field is filled only
    // on approval: a number there means to the rest of the sale that this part is already paid.
    const auto charge = [&](QLineEdit *amount, QLineEdit *receipt, Data::Transaction &out) {
        terminal.setAmount(giftEuros(giftTypedCents(amount->text())));
        terminal.startTransaction();
        terminal.exec();
        out = terminal.m_transaction;
        out.setPatientId(recipient);
        outcome = terminal.outcome();
        if (outcome != TerminalDialog::Approved)
            return false;
        receipt->setText(giftStanOf(out));
        return true;
    };
    // Tells the user why a charge did not go through, by the outcome the last charge left. It
    // works on the copied transaction, since a reversal runs in the same terminal dialog and
    // leaves its own result in terminal.m_transaction.
    const auto declined = [&](const Data::Transaction &transaction) {
        const QString stan = giftStanOf(transaction);
        if (outcome == TerminalDialog::WrongAmount) {
            // Approved for another amount: taken back at once, or the receipt is to be checked.
            terminal.setTransactionSTAN(stan);
            terminal.startReverseTransaction();
            terminal.exec();
            // The reversal counts only with a valid number to reverse and the return code "0" from
            // the terminal. In any other case the user is told to check the receipt, as the money
            // may still be taken.
            const bool reversed = PosXml::validStan(stan) && terminal.m_transaction.returnCode() == "0";
            Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                              reversed ? tr("Terminal kinnitas makse vale summaga; makse tühistati terminalis.")
                                       : tr("Terminal kinnitas makse vale summaga ja selle tühistamine ebaõnnestus. "
                                            "Kontrollige terminali kviitungit (tehingu number %1).")
                                             .arg(stan));
        } else if (outcome == TerminalDialog::Unknown) {
            Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                              tr("Terminali vastus jäi saamata, makse tulemus on teadmata. Makset ei salvestatud.\n\n"
                                 "Kontrollige terminali kviitungit: kui kaardilt võeti raha, sisestage kviitungi number "
                                 "väljale \"Kviitungi #\" ja makske uuesti."));
        } else {
            Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                              transaction.returnText().isEmpty() ? tr("Tehing tühistatud!") : transaction.returnText());
        }
    };
    // A failure of part one ends the run before part two is tried, and the transaction is emptied
    // so that no later step takes it for a charge.
    if (needOne) {
        usedOne = true;
        if (!charge(ui->patientAmount, ui->methodCardText, m_transaction)) {
            setEnabled(true);
            declined(m_transaction);
            m_transaction = Data::Transaction();
            return false;
        }
    }
    if (needTwo) {
        usedTwo = true;
        if (!charge(ui->patientAmount_2, ui->methodCardText2, m_transaction2)) {
            setEnabled(true);
            declined(m_transaction2);
            secondFailed = true;
            // Money part one took stays recorded; without it nothing was taken.
            if (m_transaction.cardData().isEmpty())
                return false;
        }
    }
    setEnabled(true);
    return true;
}

// Used when the terminal does not take the payment and receipt numbers are typed by hand; it does
// nothing unless the firm requires them. Missing numbers are reported before wrong lengths. Only
// the length is checked: "12345" is refused, "123456" passes. Part two counts only while its box
// is ticked.
bool GiftCardDialog::receiptNumbersOk()
{
    if (!giftFirm("Bills/checkNumberRequired", false).toBool())
        return true;
    const bool card1 = ui->methodCard->isChecked();
    const bool card2 = ui->boxSecond->isChecked() && ui->methodCard_2->isChecked();
    if ((card1 && ui->methodCardText->text().isEmpty()) || (card2 && ui->methodCardText2->text().isEmpty())) {
        Notifier::warning(this, tr("Arve tasumine"), tr("Kaardimakse puhul on vaja sisestada kviitungi number"));
        return false;
    }
    if ((card1 && ui->methodCardText->text().size() != 6) || (card2 && ui->methodCardText2->text().size() != 6)) {
        Notifier::warning(this, tr("Arve tasumine"), tr("Kviitungi number peab olema 6 kohaline"));
        return false;
    }
    return true;
}

// A store of the sale's payments whose answer did not come is resolved by its request: sent
// again under its first id, it is kept once (whole or not at all) and answered with its own
// records.
bool GiftCardDialog::storeSalePayments(const Data::Request &store, Data::BillPaymentList &stored)
{
    // m_paymentStore remembers the id across tries, so it must be the same object at each try of
    // this sale's payments, and a different one from those for the bill and the cards.
    return BillChanges::storePayments(this, tr("Arve tasumine"), store, m_paymentStore, stored);
}

// Runs the payment in a fixed order: terminal, question, one store of payments and prepayments,
// the bill's status, the transactions, printing or mail, and last the cards. Money comes before
// paper, and cards come after the bill is covered. True does not mean that the cards are stored:
// it is also returned when part of the bill is still open or when storing the cards failed.
bool GiftCardDialog::pay()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    // Paid already, the cards were not stored: a press stores them, and pays nothing again.
    if (m_cardsDue)
        return saveGiftCards(false);
    const quint16 clinicId = chosenClinic();
    // A charge whose STAN still stands in its receipt field was not stored yet: it is kept for
    // this try instead of being taken again.
    if (m_transaction.cardData().isEmpty() || ui->methodCardText->text() != giftStanOf(m_transaction))
        m_transaction = Data::Transaction();
    if (m_transaction2.cardData().isEmpty() || ui->methodCardText2->text() != giftStanOf(m_transaction2))
        m_transaction2 = Data::Transaction();
    const bool transfer = ui->methodTransfer->isChecked();
    const bool second = ui->boxSecond->isChecked();
    const bool card1 = ui->methodCard->isChecked();
    const bool card2 = second && ui->methodCard_2->isChecked();
    // With the terminal in use the receipt numbers are not checked by hand, since an approved
    // charge fills in its own.
    const bool terminal = TerminalDialog::enabled() && (card1 || card2);
    bool usedOne = false, usedTwo = false, secondFailed = false;
    if (terminal) {
        // A part goes to the terminal only with an amount above 0 and an empty receipt field. With
        // 20.00 and no number, 2000 cents are charged; with 20.00 and a number, typed by the user
        // or left by a charge kept from the last try, nothing is charged again.
        const bool needOne = card1 && giftTypedCents(ui->patientAmount->text()) > 0 && ui->methodCardText->text().isEmpty();
        const bool needTwo = card2 && giftTypedCents(ui->patientAmount_2->text()) > 0 && ui->methodCardText2->text().isEmpty();
        if (!runTerminal(needOne, needTwo, usedOne, usedTwo, secondFailed))
            return false;
    } else if (!receiptNumbersOk()) {
        return false;
    }

    // The question comes after the terminal; money it took is recorded whatever the answer.
    const Data::Patient recipient = ui->selectBillPatient->patient();
    QString text;
    QStringList buttons;
    if (m_sendEmail) {
        text = tr("Kas soovite arve e-mailile saata?\n%1")
                   .arg(recipient.email().isEmpty() ? tr("Patsiendi isikuandmetes puudub e-maili aadress.") : QString());
        buttons << tr("Jah") << tr("Ei");
    } else {
        text = tr("Kas soovite arve printida?");
        buttons << tr("Jah (1 koopia)") << tr("Jah (2 koopiat)") << tr("Ei");
    }
    // The answer is the position of the button, so the order in which the buttons are added above
    // matters to the printing below. A negative value means that the question was closed without
    // an answer.
    const int chosen = BillPayDialog::choose(this, tr("Arve tasumine"), text, buttons);
    // Closing the question cancels the sale only while no card was charged. After a charge the
    // sale goes on to record the money, and the negative answer then just means no print and no
    // mail.
    const bool charged = !m_transaction.cardData().isEmpty() || !m_transaction2.cardData().isEmpty();
    if (chosen < 0 && !charged)
        return false;

    const qint64 one = transfer ? 0 : giftTypedCents(ui->patientAmount->text());
    // A part two the terminal declined brought nothing.
    const qint64 two = second && !(usedTwo && secondFailed) ? giftTypedCents(ui->patientAmount_2->text()) : 0;
    // Nothing was given and it is not a transfer, so there may be no payment to store. A transfer
    // also gives 0 now, but it still gets its record.
    const bool zeroSale = one + two == 0 && !transfer;
    // What earlier presses stored for this bill is taken off first. For cards of 50.00 with
    // nothing paid yet, total is 5000; parts of 3000 and 2500 then split into 3000 and 2000 for
    // the bill and 500 as part two's prepayment. Had 3000 been stored before, total would be 2000.
    const qint64 total = selectionTotal() - m_billPaid;
    const GiftCards::Split split = GiftCards::split(total, one, two);

    // The fields both parts share. Each part is a copy with its own type, amount and receipt
    // number, so a field added here reaches both of them.
    Data::BillPayment base;
    base.setBillId(m_bill->billId());
    base.setPatientId(quint32(recipient.id()));
    base.setDate(ui->paymentDate->date());
    base.setClinicId(clinicId);
    const bool desks = ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 0;
    if (desks)
        base.setParameter(QStringLiteral("desk"), ui->deskCombo->model()->index(ui->deskCombo->currentIndex(), 0).data(Qt::EditRole).toString());
    base.setParameter(QStringLiteral("cBy"), QString::number(Socket::user().id()));

    Data::BillPaymentList payments;
    Data::BillPayment first = base;
    first.setPaymentType(m_methodGroup->checkedId());
    if (!ui->methodCardText->text().isEmpty() && card1)
        first.setParameter(QStringLiteral("checkNumber"), ui->methodCardText->text());
    first.setAmount(giftEuros(split.first));
    // Part two is stored only when something of the bill was left for it. It goes into the list
    // ahead of part one.
    if (split.second > 0) {
        Data::BillPayment part = base;
        part.setPaymentType(m_methodGroup2->checkedId());
        part.setAmount(giftEuros(split.second));
        if (!ui->methodCardText2->text().isEmpty() && card2)
            part.setParameter(QStringLiteral("checkNumber"), ui->methodCardText2->text());
        payments << part;
    }
    // Part one is left out when it pays nothing, except for a transfer: its record of 0 tells that
    // the bill is to be paid that way.
    if (split.first != 0 || transfer)
        payments << first;

    const qint64 restOne = transfer ? 0 : split.firstRest;
    Data::BillPaymentList orders;
    // Excess money becomes prepayment records, one for each part that gave too much, because the
    // two parts may have different payment types. They start from a fresh record instead of base
    // and so carry no bill id, which is how the printing below tells them from the bill's
    // payments.
    if (restOne + split.secondRest > 0) {
        Data::BillPayment order;
        order.setBillType(4);
        order.setPatientId(quint32(recipient.id()));
        order.setDate(Socket::dateTime().date());
        order.setClinicId(clinicId);
        order.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        order.setParameter(QStringLiteral("name"), recipient.fullName(false));
        order.setParameter(QStringLiteral("ssid"), QString::fromLatin1(recipient.patientCode()));
        // The desk chosen for the payments, which the sale keeps as the user's desk.
        if (ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 1)
            order.setParameter(QStringLiteral("desk"), QString::number(comboKeyDesk().toInt()));
        if (restOne > 0) {
            Data::BillPayment part = order;
            part.setPaymentType(m_methodGroup->checkedId());
            part.setAmount(giftEuros(restOne));
            orders << part;
        }
        if (split.secondRest > 0) {
            Data::BillPayment part = order;
            part.setPaymentType(m_methodGroup2->checkedId());
            part.setAmount(giftEuros(split.secondRest));
            orders << part;
        }
    }
    // Asked before the store but acted on only after it, because the printed order is the record
    // the server gave back.
    const bool printOrders = !orders.isEmpty()
        && Questions::ask(this, tr("Arve tasumine"), tr("Kas soovite ettemaksu kassaorderi ka printida?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;

    // The bill's payments and the prepayments go in one store, which the server keeps whole or
    // not at all.
    const Data::BillPaymentList records = payments + orders;
    // Filled with the records as the server keeps them, with their ids.
    Data::BillPaymentList stored;
    if (!records.isEmpty()) {
        Data::Request store(Data::BillPaymentListType, Data::AddAction, QVariant(), QString());
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(records));
        // On failure nothing in the form has been cleared yet: a charge keeps its number in the
        // receipt field, so the next press finds it and does not charge the card again.
        if (!storeSalePayments(store, stored))
            return false;
        // Ties each card charge to its payment by the receipt number, as the payment's id is known
        // only now. Payments without a number are passed over first, since an empty number would
        // match a part that had no charge.
        for (const Data::BillPayment &payment : qAsConst(stored)) {
            const QString check = payment.parameter(QStringLiteral("checkNumber"));
            if (check.isEmpty())
                continue;
            if (check == giftStanOf(m_transaction))
                m_transaction.setPaymentId(payment.paymentId());
            else if (check == giftStanOf(m_transaction2))
                m_transaction2.setPaymentId(payment.paymentId());
        }
    }
    if (!payments.isEmpty()) {
        // Counted only after the store succeeded, so that a failed try does not lower what the
        // next one asks for. Prepayments are not part of it.
        m_billPaid += split.first + split.second;
        // The bill becomes paid once this press covers what was open. With 5000 open, 3000 leaves
        // the status alone; a later press finds 2000 open, and 2000 then sets it. A plain transfer
        // brings 0 and leaves an open bill as it is.
        if (split.first + split.second >= total) {
            const bool confirmed = BillChanges::store(this, Data::BillStatusType,
                                                      QVariant::fromValue(Data::BillStatus(m_bill->billId(), Data::BillPaid)),
                                                      m_bill->billId(),
                                                      [](const Data::Bill &bill) { return bill.status().status() == Data::BillPaid; });
            if (confirmed && m_bill->payDate() == first.date())
                socket->write(Data::Response(Data::BillPaymentIDType, QVariant(uint(m_bill->billId())), QString()).toVariant());
        }
    }
    m_bill->setPayments(Data::BillPaymentList{first});

    // Only transactions with card data are sent. This has to follow the payments' store, because
    // the payment ids are put into the transactions there.
    Data::TransactionList transactions;
    for (const Data::Transaction &transaction : {m_transaction, m_transaction2}) {
        if (!transaction.cardData().isEmpty())
            transactions << transaction;
    }
    if (!transactions.isEmpty())
        socket->write(Data::Response(Data::TransactionType, QVariant::fromValue(transactions), QString()).toVariant());

    // Keeps the chosen desk as the user's own setting.
    if (desks)
        socket->setValue("Pay/desk", Data::UserLevel, comboKeyDesk());

    if (printOrders) {
        // Goes through the server's records and skips those with a bill id, which leaves the
        // prepayments.
        for (const Data::BillPayment &made : qAsConst(stored)) {
            if (made.billId() != 0)
                continue;
            if (Print *printer = Print::instance())
                printer->print(10, QVariant::fromValue(made));
        }
    }

    if (payments.isEmpty() && !zeroSale)
        return false;
    // The money is recorded, so the form is emptied and a further press cannot store the same
    // amounts again. The empty receipt fields also make the next call of pay() drop the kept
    // transactions; until then they stay in the members, where printBill() still needs them.
    ui->patientAmount->clear();
    ui->patientAmount_2->clear();
    ui->methodCardText->clear();
    ui->methodCardText2->clear();
    ui->boxSecond->setChecked(false);
    // With e-mail, only the first button sends. With printing, the answer is the number of copies
    // less one: 0 prints once, 1 prints twice, and 2 or a closed question prints nothing.
    if (m_sendEmail) {
        if (chosen == 0)
            emailBill();
    } else if (chosen == 0 || chosen == 1) {
        for (int copy = 0; copy <= chosen; ++copy)
            printBill();
    }
    if (zeroSale)
        return true;
    // Of 5000 with 3000 paid, 2000 is still open: it is put into part one's amount field, ready
    // for the next press, and the cards wait. A transfer does not wait for its money and goes on
    // to the cards.
    const qint64 unpaid = selectionTotal() - m_billPaid;
    if (unpaid > 0 && !transfer) {
        // The cards wait until the bill is paid in full.
        ui->patientAmount->setText(Money::text(unpaid));
        Notifier::warning(this, tr("Arve tasumine"),
                          tr("Arvest jäi tasumata %1 EUR. Kinkekaarte ei salvestatud.").arg(Money::text(unpaid)));
        return true;
    }
    // Set before the cards are stored, so that if their store fails the next press goes straight
    // to the cards and asks for no money. The result of the store is not passed on, as the payment
    // itself is done.
    m_cardsDue = true;
    saveGiftCards(false);
    return true;
}

// The key of the chosen desk, read as a number from the first column of the list's model; 0 when
// there is no list or nothing is chosen.
QVariant GiftCardDialog::comboKeyDesk() const
{
    if (!ui->deskCombo->model() || ui->deskCombo->currentIndex() < 0)
        return 0;
    return ui->deskCombo->model()->index(ui->deskCombo->currentIndex(), 0).data(Qt::EditRole).toInt();
}

// Builds one record per card and stores them together. What a value in m_selection means depends
// on the mode: the card's own number in number mode, how many cards to make in quantity mode. With
// print the window stays open for the caller; otherwise a successful save closes it.
bool GiftCardDialog::saveGiftCards(bool print)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    const bool quantityMode = giftFirm("Modules/giftCardNum", false).toBool();
    const bool withYear = giftFirm("Modules/giftCardYear", false).toBool();
    const bool billsMode = giftFirm("Modules/giftCardBills", 0).toUInt() != 0;
    m_savedCards.clear();
    // Collected apart from m_savedCards, which was just emptied and is filled only after the
    // store. After a failure savedCards() is therefore empty and does not show cards that were not
    // confirmed.
    QMap<QString, QString> cards;
    Data::BillPaymentList list;
    const QDate today = Socket::dateTime().date();
    const int year = today.year();
    // m_payment serves as the template for every card and is copied into the list. What one round
    // sets is still there in the next, so a field that differs between codes must be written in
    // each round.
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const QString price = priceText(it.key());
        m_payment.setClinicId(chosenClinic());
        m_payment.setAmount(QLocale::c().toDouble(price));
        m_payment.setAction(Data::PaymentSavedAction);
        m_payment.setPaymentType(ui->paymentType->model()
                                     ? ui->paymentType->model()->index(ui->paymentType->currentIndex(), 0).data(Qt::EditRole).toInt()
                                     : 0);
        m_payment.setDate(ui->paymentDate->date());
        m_payment.setParameter(QStringLiteral("validDate"), ui->validDate->date().toString(QStringLiteral("dd.MM.yyyy")));
        // An empty receipt number is written only over an existing one: clearing the field erases
        // the old number, while a new card without a number does not get an empty parameter.
        if (!ui->checkNumber->text().isEmpty() || m_payment.parameters().contains(QStringLiteral("checkNumber")))
            m_payment.setParameter(QStringLiteral("checkNumber"), ui->checkNumber->text());
        m_payment.setParameter(QStringLiteral("name"), ui->editName->text());
        m_payment.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        // Without a chosen patient the record keeps the one it had, which matters when a recorded
        // card is changed.
        if (m_patient.id() != 0)
            m_payment.setPatientId(quint32(m_patient.id()));
        if (ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 0)
            m_payment.setParameter(QStringLiteral("desk"), QString::number(comboKeyDesk().toInt()));
        // Estonia took the euro on 1 January 2011, so a card dated 31 December 2010 is marked as
        // being in kroons.
        if (m_payment.date() < QDate(2011, 1, 1))
            m_payment.setParameter(QStringLiteral("cur"), QStringLiteral("EEK"));
        if (ui->selectUserOut->model() && ui->selectUserOut->currentIndex() >= 0)
            m_payment.setCBy(quint16(ui->selectUserOut->model()->index(ui->selectUserOut->currentIndex(), 0).data(Qt::EditRole).toUInt()));
        m_payment.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        m_payment.setParameter(QStringLiteral("gcode"), it.key());
        m_payment.setParameter(QStringLiteral("cBy"), QString::number(Socket::user().id()));
        if (m_payment.paymentId() != 0)
            m_payment.setParameter(QStringLiteral("parentId"), QString::number(m_payment.paymentId()));
        if (m_bill->billId() != 0)
            m_payment.setParameter(QStringLiteral("billId"), QString::number(m_bill->billId()));
        // A card that already has an id goes this way even in quantity mode: it keeps the number
        // in its selection, and changing it draws nothing from the counter.
        if (!(quantityMode && m_payment.paymentId() == 0)) {
            m_payment.setParameter(QStringLiteral("reason"), it.value().toString());
            cards.insert(it.value().toString(), price);
            list << m_payment;
            continue;
        }
        // Each card of the quantity gets a number of its own and is otherwise the same record.
        // With a quantity of 3 and two numbers left from the last try, the first two are used
        // again and only the third is asked from the server.
        for (int card = 0; card < it.value().toInt(); ++card) {
            // The numbers of cards sent before whose store is not known to be done are theirs
            // still: sent again, the cards are the same save.
            QStringList &drawn = m_drawnNumbers[it.key()];
            if (card >= drawn.size()) {
                Data::Request counter(Data::CounterType, Data::NoAction, QVariant(), QString());
                counter.setParameter(QStringLiteral("type"), QStringLiteral("KK"));
                counter.setParameter(QStringLiteral("var"), withYear ? today.toString(QStringLiteral("yyyy")) : QStringLiteral("0"));
                // Waits up to ten seconds for each number. If one fails, nothing is stored, but
                // the numbers already drawn stay in m_drawnNumbers for the next try.
                const Data::Response answer = socket->call(this, counter, 10000);
                bool ok = false;
                // Besides a failed answer, 0 and anything above 65535 are refused as card numbers.
                const uint number = answer.data().toUInt(&ok);
                // A card without its number from the server would clash with another: none is stored.
                if (answer.status() != Data::StatusSuccess || !ok || number == 0 || number > 0xFFFF) {
                    Notifier::warning(this, tr("Kinkekaardi salvestamine"), tr("Kinkekaardi numbri saamine ebaõnnestus."));
                    return false;
                }
                drawn << GiftCards::cardNumber(number, withYear, year, billsMode);
            }
            const QString cardNumber = drawn.at(card);
            m_payment.setParameter(QStringLiteral("reason"), cardNumber);
            cards.insert(cardNumber, price);
            list << m_payment;
        }
    }
    if (list.isEmpty())
        return false;
    // A changed card keeps its own id (and names itself in "parentId"): the server changes that
    // card instead of storing a second one. It answers with what it stored; without an answer,
    // the store sent again under its first id does: the holder's cards alike are none of its.
    Data::Request store(Data::BillPaymentListType, Data::AddAction, QVariant(), QString());
    store.setParameter(QStringLiteral("data"), QVariant::fromValue(list));
    Data::BillPaymentList stored;
    if (!BillChanges::storePayments(this, tr("Kinkekaardi salvestamine"), store, m_cardStore, stored))
        return false;
    // Forgotten only after a confirmed store: from here on the numbers belong to stored cards, and
    // the next sale must draw new ones.
    m_drawnNumbers.clear();
    m_savedCards = cards;
    // For printing, the first stored record replaces the template, so that m_payment carries what
    // the server kept, its id included. The notice, the refresh and the closing are left out.
    if (print) {
        if (!stored.isEmpty())
            m_payment = stored.first();
        return true;
    }
    if (quantityMode) {
        QString lines;
        for (auto it = m_savedCards.cbegin(); it != m_savedCards.cend(); ++it)
            lines += it.key() + QStringLiteral(" (") + it.value() + QStringLiteral("€)<br>");
        Notifier::information(this, tr("Kinkekaardi salvestamine"),
                              tr("<p style='text-align:left;'>Salvestatud kinkekaardid ( kinkekaardi # ): <br> %1</p>").arg(lines));
    }
    emit refreshView();
    close();
    return true;
}

// Puts the card charges into the bill before printing. The list is built anew at each call, so a
// second copy does not carry them twice.
void GiftCardDialog::printBill()
{
    Data::TransactionList transactions;
    for (const Data::Transaction &transaction : {m_transaction, m_transaction2}) {
        if (!transaction.cardData().isEmpty())
            transactions << transaction;
    }
    m_bill->setTransactionList(transactions);
    if (Print *printer = Print::instance())
        printer->print(0, QVariant::fromValue(*m_bill));
}

// Works on the bill as the server has it now, not on m_bill, so that the PDF shows the stored
// state. Without a bill, or without an installed PDF maker, it ends with no message; an empty PDF
// is reported.
void GiftCardDialog::emailBill()
{
    const BillHooks &hooks = BillHooks::installed();
    const Data::Bill bill = BillChanges::fetch(m_bill->billId(), 5000);
    if (bill.billId() == 0 || !hooks.billPdf)
        return;
    const QByteArray pdf = hooks.billPdf(bill);
    if (pdf.isEmpty()) {
        Notifier::warning(this, tr("E-posti saatmine"), tr("Arve PDF-i koostamine ebaõnnestus."));
        return;
    }
    const Data::Patient recipient = ui->selectBillPatient->patient();
    Data::SMSAttachment attachment;
    attachment.setName(QString::fromUtf8("arve_" + bill.billNo() + ".pdf"));
    attachment.setMimeType(QStringLiteral("application/pdf"));
    attachment.setData(pdf);
    Data::SMS message;
    message.setType(1);
    message.setResult(100);
    message.setDataType(6);
    message.setTargetPatientId(quint32(recipient.id()));
    message.setDataId(bill.billId());
    message.setUserId(quint16(Socket::user().id()));
    message.setSendTo(recipient.email());
    message.setSubject(tr("Arve"));
    message.setText(BillMail::attachedText());
    message.setAttachments({attachment});

    QDialog window(this);
    window.setObjectName(QStringLiteral("giftCardMail"));
    window.setWindowTitle(tr("Arve saatmine e-postiga"));
    auto *layout = new QHBoxLayout(&window);
    auto *form = new SMSFormWidget(&window);
    layout->addWidget(form);
    form->setMessageKind(1, false, false);
    form->setBill(bill);
    form->setSMS(message);
    // A recipient without an address still gets the form, to type one or to send an e-invoice
    // only; an e-mail sent without one is refused there, in this window's words.
    form->setMissingRecipientRefusal(tr("E-posti saatmine"), tr("Puudub patsiendi e-posti aadress"));
    // The form prepares; this window sends, and tells the bill's own outcome.
    connect(form, &SMSFormWidget::msgInfoReady, &window, &QDialog::accept);
    window.resize(757, 700);
    // The dialog's result is not used: what is to be sent is read from the form afterwards. The
    // e-invoice and the e-mail are asked for separately, so one, both or neither may follow.
    window.exec();

    const QPair<bool, Data::SMS> einvoice = form->preparedMessage(3);
    // An e-invoice message carries its id in the sender field. It counts only when that is filled;
    // the id is then written into a copy of the bill's parameters and the bill is pushed, which
    // keeps its other parameters.
    if (einvoice.first && einvoice.second.type() == 3 && !einvoice.second.from().isEmpty()) {
        Data::Bill sent = bill;
        Data::StringMap parameters = sent.parameters();
        parameters.insert(QStringLiteral("einvoiceid"), QString::fromLatin1(einvoice.second.from()));
        sent.setParameters(parameters);
        BillChanges::push(this, Data::BillType, QVariant::fromValue(sent));
        close();
    }
    const QPair<bool, Data::SMS> email = form->preparedMessage(1);
    if (!email.first)
        return;
    Socket *socket = Socket::instance();
    Data::Request send(Data::SMSSendType, Data::NoAction, QVariant(), QString());
    send.setParameter(QStringLiteral("data"), QVariant::fromValue(email.second));
    // Sending may take long, so the answer is awaited for up to thirty seconds. The user is told
    // the outcome either way, with the server's error code put into words on failure.
    const Data::Response answer = socket ? socket->call(this, send, 30000) : Data::Response();
    if (answer.status() == Data::StatusSuccess)
        Notifier::information(this, tr("E-posti saatmine"), tr("Arve saadetud!"));
    else
        Notifier::warning(this, tr("E-posti saatmine"),
                          tr("Viga teate saatmisel: %1").arg(SMSModel::statusText(answer.parameter(QStringLiteral("error")).toInt())));
}
