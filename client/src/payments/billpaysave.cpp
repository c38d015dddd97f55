// The pay window's save: the checks, the card terminal, the spreading of the amounts over the
// chosen bills, one awaited store of every record, then the statuses, marks, card transactions
// and printouts.

#include "client/src/bills/billmessage.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billpaysettings.h"

#include "client/src/bills/billchanges.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/payments/paymentdialog.h"
#include "ui_billpaydialog.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/records/sms.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeView>

namespace {

// One part of a bill's payment: what is left of the part's amount `a` goes onto the bill's rest
// `m`; cash is rounded to 5 cents per bill, the difference kept as a rounding record.
struct Spread
{
    // What the payment record itself will show, in cents.
    qint64 amount = 0;
    // The signed difference between the bill's rest and the rounded cash: above 0 when the payer
    // gives less than the rest, below 0 when more. It stays 0 where nothing was rounded.
    qint64 rounding = 0;
};

// Both a and m are changed in place, and that is how one amount runs on through several bills:
// what is left in a goes to the next bill, and an m of 0 means that this one is covered.
Spread spread(qint64 &a, qint64 &m, bool cash)
{
    Spread out;
    const qint64 r5 = Money::roundToFiveCents(m);
    // Money other than cash covers the rest to the cent: 50.00 against 30.00 gives an amount of
    // 30.00 and leaves 20.00 for the next bill.
    if (a >= m && !cash) {
        out.amount = m;
        a -= m;
        m = 0;
    } else if (a < r5 || !cash) {
        // Too little to cover the bill, so all of it is used and nothing is rounded: 10.00 against
        // 12.34 leaves 2.34 owed.
        out.amount = a;
        m -= a;
        a = 0;
    } else if (m <= 3) {
        out.amount = m;
        a -= m;
        m = 0;
    } else {
        // Cash that reaches the rounded rest settles the bill: for 12.32 with a rounded rest of
        // 12.30, the amount is 12.30 and the rounding 0.02. The two together always make up the
        // old rest, which is why m can be set to 0.
        out.rounding = m - r5;
        out.amount = r5;
        a -= r5;
        m = 0;
    }
    return out;
}

} // namespace

extern BillPayDialog::ChoiceRun billPayChoiceRun();

// Returns true when the save must stop, as do checkAmountLimits, askPrintOrEmail and
// checkReceiptNumbers. The tests run in order and the user is told of the first one that fails.
bool BillPayDialog::validateChoice()
{
    QString text;
    if (!ui->unpaidView->selectionModel()->hasSelection())
        text = tr("Valige arve(d), mida soovite tasuda.");
    else if (m_payTypeGroup->checkedId() < 0)
        text = tr("Ühtegi makseviisi ei ole valitud.");
    else if (ui->methodCash->isChecked() && ui->boxSecond->isChecked() && ui->methodCash_2->isChecked())
        text = tr("Sularahamaksed kahes osas ei ole lubatud.");
    if (text.isEmpty())
        return false;
    Notifier::warning(this, BillPay::title(), text);
    return true;
}

bool BillPayDialog::checkAmountLimits()
{
    const qint64 a1 = toCents(ui->patientAmount->text());
    const qint64 a2 = toCents(ui->patientAmount_2->text());
    const bool second = ui->boxSecond->isChecked();
    // In cents, so 999 999.99 euros, and it holds for each part by itself and not for their sum.
    const qint64 maximum = 99999999;
    if (a1 > maximum || (second && a2 > maximum)) {
        Notifier::warning(this, tr("Viga"),
                          QStringLiteral("%1 %2").arg(tr("Makstav summa on liiga suur.\nMaksimaalne makse summa on"),
                                                      Money::text(maximum)));
        return true;
    }
    if (!BillPay::firm("Pay/prePayEnabled", false).toBool())
        return false;
    // With no button checked the group gives -1, which becomes 65535 here.
    const quint16 k1 = quint16(m_payTypeGroup->checkedId());
    const quint16 k2 = quint16(m_payTypeGroup2->checkedId());
    // The kinds are compared as text, so the setting must hold bare numbers between commas: "3,7"
    // names the kinds 3 and 7, while a space after the comma would become part of the entry.
    const QStringList kinds = BillPay::firm("Pay/prePayTypes", QString()).toString().split(QLatin1Char(','));
    const bool list1 = kinds.contains(QString::number(k1));
    const bool list2 = kinds.contains(QString::number(k2)) && second;
    if (!list1 && !list2)
        return false;
    const quint32 patient = quint32(m_appoint.patientId());
    const qint64 b1 = Money::toCents(prePayBalance(patient, k1));
    // When both parts use the same kind, the balance is asked for once and shared.
    const qint64 b2 = k1 == k2 ? b1 : Money::toCents(prePayBalance(patient, k2));
    // Two parts of one kind draw on the same account, so their sum is compared: 30.00 and 25.00 do
    // not fit into 50.00, though either would alone. Parts of different kinds are each held
    // against their own balance, and only if their kind is listed.
    const bool over = k1 == k2 ? a1 + a2 > b1 : (a1 > b1 && list1) || (a2 > b2 && list2);
    if (!over)
        return false;
    Notifier::warning(this, tr("Viga"), tr("Makstav summa ületab ettemaksukontol olevad vahendid"));
    return true;
}

// The result is the position of the pressed button in the given list. The cancel button is not in
// that list, so pressing it gives -1, which callers must tell apart from the last answer, a plain
// no.
int BillPayDialog::choose(QWidget *parent, const QString &title, const QString &text, const QStringList &buttons,
                          bool cancel)
{
    if (billPayChoiceRun())
        return billPayChoiceRun()(parent, title, text, buttons);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // Without the close button in the title bar, the user answers with one of the buttons.
    box.setWindowFlags(box.windowFlags() & ~Qt::WindowCloseButtonHint);
    QList<QAbstractButton *> made;
    for (const QString &caption : buttons)
        made << box.addButton(caption, QMessageBox::ActionRole);
    if (cancel)
        box.addButton(tr("Katkesta"), QMessageBox::RejectRole);
    box.exec();
    return int(made.indexOf(box.clickedButton()));
}

bool BillPayDialog::askPrintOrEmail(bool &sendEmail, int &copies)
{
    // Both results are set before anything is asked, so the caller has defined values whichever
    // way this returns.
    sendEmail = false;
    copies = 0;
    QString text;
    QStringList buttons;
    // One question takes the place of the other. A missing address is mentioned in the text, but
    // the e-mail can still be chosen.
    if (m_sendByEmail) {
        text = tr("Kas soovite arve e-mailile saata?\n%1")
                   .arg(m_appoint.appPat().email().isEmpty() ? tr("Patsiendi isikuandmetes puudub e-maili aadress.")
                                                             : QString());
        buttons << tr("Jah") << tr("Ei");
    } else {
        text = tr("Kas soovite arve printida?");
        buttons << tr("Jah (1 koopia)") << tr("Jah (2 koopiat)") << tr("Ei");
    }
    const int chosen = choose(this, BillPay::title(), text, buttons);
    // Cancelling gives up the whole save, while answering no goes on with it without paper or
    // e-mail.
    if (chosen < 0)
        return true;
    if (m_sendByEmail)
        sendEmail = chosen == 0;
    else if (chosen < 2)
        copies = chosen + 1;
    return false;
}

void BillPayDialog::on_btnSaveEmail_clicked()
{
    // The flag holds for this one press: askPrintOrEmail picks its question by it, and it is
    // cleared afterwards so that the next plain save asks about printing again.
    m_sendByEmail = true;
    on_btnSave_clicked();
    m_sendByEmail = false;
}

void BillPayDialog::on_btnSave_clicked()
{
    // The terminal and the message boxes run event loops of their own, in which the button could
    // be pressed again. The flag lets one save run at a time, and mayClose refuses to close the
    // window while it is set.
    if (m_saving)
        return;
    // All checks and questions come before the terminal, so a save that is refused or cancelled
    // here has not charged a card.
    if (validateChoice() || checkAmountLimits())
        return;
    bool sendEmail = false;
    int copies = 0;
    if (askPrintOrEmail(sendEmail, copies))
        return;
    m_saving = true;
    // A reference of -1 together with purchase ids means that the benefit was confirmed in an
    // earlier try. It must not be confirmed twice, so such a save goes straight to payBills.
    if (stebbyConfirms() && !(m_stebbyReference == -1 && !m_stebbyPurchaseIds.isEmpty())) {
        // The card part runs first; the benefit is confirmed only once the card is charged, and
        // the payments are stored once it is confirmed (its answer goes on with the save).
        Data::Transaction t1, t2;
        bool usedTerminal = false;
        if (payByTerminal(t1, t2, usedTerminal) == Stopped) {
            m_saving = false;
            return;
        }
        // payBills starts with transactions of its own, so the charge is handed over through
        // m_pending2, where it is recognised by the receipt number in the second field.
        if (!t2.cardData().isEmpty())
            m_pending2 = t2;
        // m_saving is still set when this is called, since the save is not over: the payments wait
        // for the confirmation.
        confirmStebbyPurchase(sendEmail, copies);
        return;
    }
    // Without the service's key, or with a purchase confirmed whose payments were not stored yet,
    // the save goes on at once.
    payBills(sendEmail, copies);
    m_saving = false;
}

// The fields that all payments of a bill have in common. The kind and the amount are left to the
// caller, because they differ between the parts and the rounding record.
Data::BillPayment BillPayDialog::baseRecord(quint32 billId) const
{
    Data::BillPayment record;
    record.setBillId(billId);
    record.setPatientId(quint32(m_appoint.patientId()));
    record.setDate(Socket::dateTime().date());
    record.setClinicId(clinicId());
    record.setParameter(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    return record;
}

// A card payment the terminal marked as the Ellore KKIS kind is recorded under that kind.
int BillPayDialog::cardPayType(int code, const Data::Transaction &transaction)
{
    // All the conditions must hold: kind 2, the setting on, a return code of "0", card data
    // present and the terminal's own mark. A payment with a receipt number typed by hand has an
    // empty transaction and so keeps its kind.
    if (code != 2 || !BillPay::firm("Modules/elloreKKIS", false).toBool() || transaction.returnCode() != "0"
        || transaction.cardData().isEmpty()
        || transaction.transactionData().value(QStringLiteral("KKISTransaction")) != QLatin1String("1"))
        return code;
    return int(BillPay::firm("Modules/elloreKKISType", QStringLiteral("0")).toUInt());
}

// A store whose answer did not come is resolved by its request: sent again under its first id,
// it is kept once and answered with this save's own records, never with a payment alike that
// another workstation stored for the same bill meanwhile.
bool BillPayDialog::storePayments(const Data::Request &store, const Data::BillPaymentList &records, Data::BillPaymentList &stored)
{
    if (!BillChanges::storePayments(this, BillPay::title(), store, m_paymentStore, stored))
        return false;
    // The marks and card transactions name the stored records one by one.
    if (stored.size() == records.size())
        return true;
    // The answer does not match record for record, so the stored ids cannot be assigned. False
    // makes payBills keep the charge and the amounts for another try, exactly as when the store
    // failed.
    Notifier::warning(this, BillPay::title(), BillChanges::unknownNotReadText(BillChanges::ReadAgain::Payments));
    return false;
}

void BillPayDialog::payBills(bool sendEmail, int copies)
{
    Data::Transaction t1, t2;
    // A charge of an earlier try whose payments were not stored: its receipt number is still in
    // the field, so the terminal is not asked again.
    if (!m_pending1.cardData().isEmpty()
        && ui->methodCardText->text() == m_pending1.transactionData().value(QStringLiteral("Stan")))
        t1 = m_pending1;
    if (!m_pending2.cardData().isEmpty()
        && ui->methodCardText2->text() == m_pending2.transactionData().value(QStringLiteral("Stan")))
        t2 = m_pending2;
    bool usedTerminal = false;
    // A transaction filled in above goes through unchanged, because its receipt field is not
    // empty; a part charged now is put into t1 or t2.
    const TerminalStep step = payByTerminal(t1, t2, usedTerminal);
    if (step == Stopped)
        return;
    qint64 a1 = toCents(ui->patientAmount->text());
    // After FirstOnly the second part was not charged, so its amount is left out and only the
    // first part is stored.
    qint64 a2 = ui->boxSecond->isChecked() && step != FirstOnly ? toCents(ui->patientAmount_2->text()) : 0;
    const qint64 total = a1 + a2;
    // The parts as asked: the spreading over the bills below uses a1 and a2 up.
    const qint64 asked1 = a1, asked2 = a2;
    const bool cash1 = ui->methodCash->isChecked();
    const bool cash2 = ui->methodCash_2->isChecked() && ui->boxSecond->isChecked();
    // Cash above the debt goes back to the payer as change, unless payBackPrepay is checked. Where
    // it is change, no prepayment order is made of the remainder below.
    const bool change = m_payBack && ui->methodCash->isChecked() && !ui->payBackPrepay->isChecked();
    const bool transfer = ui->methodTransfer->isChecked();
    const QList<Chosen> chosen = chosenBills();
    // The order counts too: this list is compared as it stands with the bills of the earlier try,
    // and the spreading runs through the bills in this order.
    QList<quint32> chosenIds;
    for (const Chosen &bill : chosen)
        chosenIds << bill.id;
    // The terminal charged the card for these amounts and bills: a try that stores its payments
    // again stores exactly that, or the card and the books would disagree.
    const bool reused1 = !t1.cardData().isEmpty() && t1.transactionData() == m_pending1.transactionData();
    const bool reused2 = !t2.cardData().isEmpty() && t2.transactionData() == m_pending2.transactionData();
    // Pending cents of -1, as a finished save leaves them, mean that no failed store fixed an
    // amount. Otherwise a reused charge demands the same cents and the same bills: after a charge
    // of 40.00, entering 35.00 stops here.
    if ((reused1 && m_pendingCents1 >= 0 && (asked1 != m_pendingCents1 || chosenIds != m_pendingBills))
        || (reused2 && m_pendingCents2 >= 0 && (asked2 != m_pendingCents2 || chosenIds != m_pendingBills))) {
        Notifier::warning(this, BillPay::title(),
                          tr("Kaardimakse on terminalis tehtud summale %1 EUR; summat ega valitud arveid ei saa enne "
                             "makse salvestamist muuta.")
                              .arg(Money::text(reused1 ? m_pendingCents1 : m_pendingCents2)));
        return;
    }

    Data::BillPaymentList records;
    // Where each bill's records start, and the last record each card part made.
    struct BillRest
    {
        Chosen bill;
        // What the bill still owes once both parts have been used on it, in cents; 0 means it is
        // paid.
        qint64 rest;
        // The first part's record before its amount is set. Its date is compared with the bill's
        // closing date when the statuses are sent.
        Data::BillPayment first;
    };
    QList<BillRest> rests;
    // The bills that get a record in this save, in full or in part, and so are printed or
    // e-mailed. The fully paid ones are gathered apart, in billsPaid.
    QList<quint32> paidIds;
    // Positions in the list of records, -1 while a card part has made none.
    int part1Index = -1, part2Index = -1;
    for (const Chosen &bill : chosen) {
        // Once the money is used up, the remaining bills get no records. A transfer goes through
        // them all, because it marks bills even without an amount.
        if (a1 + a2 == 0 && !transfer)
            break;
        // A transfer without amounts leaves a mark without a sum on each chosen bill. Such a bill
        // is not added to rests, so it is not reported as paid.
        if (total == 0) {
            if (transfer) {
                Data::BillPayment mark = baseRecord(bill.id);
                mark.setPaymentType(1);
                records << mark;
                paidIds << bill.id;
            }
            continue;
        }
        // A bill that owes nothing takes no money.
        if (bill.debt <= 0)
            continue;
        qint64 rest = bill.debt;
        Data::BillPayment r1 = baseRecord(bill.id);
        r1.setPaymentType(cardPayType(m_payTypeGroup->checkedId(), t1));
        if (!ui->methodCardText->text().isEmpty())
            r1.setParameter(QStringLiteral("checkNumber"), ui->methodCardText->text());
        if (desksShown())
            r1.setParameter(QStringLiteral("desk"), ui->deskCombo->model()->index(ui->deskCombo->currentIndex(), 0).data(Qt::EditRole).toString());
        // The confirmed benefit purchases are named on the first bill's records.
        if (!m_stebbyPurchaseIds.isEmpty() && rests.isEmpty())
            r1.setParameter(QStringLiteral("stebbyRefId"), m_stebbyPurchaseIds.join(QLatin1Char(',')));
        // The sum handed over and the change belong to the payment as a whole, so they are noted
        // only when a single bill is paid: for example 20.00 given for 17.50, with 2.50 in the
        // change field.
        if (change && toCents(ui->payBackValue->text()) != 0 && chosen.size() == 1) {
            r1.setParameter(QStringLiteral("pTotal"), ui->patientAmount->text());
            r1.setParameter(QStringLiteral("pBack"), ui->payBackValue->text());
        }
        // Taken before the amount is set: the second part's record and the rounding record start
        // from it and share its bill, desk and references.
        const Data::BillPayment firstRecord = r1;
        // The rounding record goes in before the payment, so the last position is the payment's
        // and cardIndex points to it. Cash of 12.30 for a bill of 12.32 adds two records, 0.02 of
        // kind 99 and then 12.30.
        auto add = [&](Data::BillPayment record, const Spread &share, int *cardIndex) {
            if (share.rounding != 0) {
                Data::BillPayment rounding = firstRecord;
                Data::StringMap parameters = rounding.parameters();
                // The handed-over sum and the change stay on the payment record alone; on the
                // rounding record they would appear a second time.
                parameters.remove(QStringLiteral("pTotal"));
                parameters.remove(QStringLiteral("pBack"));
                rounding.setParameters(parameters);
                rounding.setPaymentType(99);
                rounding.setAmount(centsToEuros(share.rounding));
                records << rounding;
            }
            record.setAmount(centsToEuros(share.amount));
            records << record;
            if (cardIndex)
                *cardIndex = records.size() - 1;
            // A bill paid in two parts is listed once, so it is printed once.
            if (!paidIds.contains(bill.id))
                paidIds << bill.id;
        };
        // The first part is used up before the second is touched. With parts of 50.00 and 20.00
        // and bills of 30.00 and 40.00, the first bill takes 30.00 of the first part, and the
        // second takes the remaining 20.00 and then the 20.00 of the second part.
        if (a1 >= 1) {
            const Spread share = spread(a1, rest, cash1);
            add(r1, share, !t1.cardData().isEmpty() ? &part1Index : nullptr);
        }
        if (a2 >= 1 && rest != 0) {
            Data::BillPayment r2 = firstRecord;
            r2.setPaymentType(cardPayType(m_payTypeGroup2->checkedId(), t2));
            if (!ui->methodCardText2->text().isEmpty())
                r2.setParameter(QStringLiteral("checkNumber"), ui->methodCardText2->text());
            const Spread share = spread(a2, rest, cash2);
            add(r2, share, !t2.cardData().isEmpty() ? &part2Index : nullptr);
        }
        rests << BillRest{bill, rest, firstRecord};
    }
    // By now a1 and a2 hold what the bills did not take, and that becomes the patient's
    // prepayment.
    const Data::BillPaymentList orders = change ? Data::BillPaymentList() : prepaymentOrders(a1, a2);
    // The orders stand at the end of the list. The server's answer has as many entries as were
    // sent, so the same position marks the first order among the stored records.
    const int ordersFrom = records.size();
    records << orders;
    bool printOrders = false;
    if (!orders.isEmpty())
        printOrders = Questions::ask(this, BillPay::title(), tr("Kas soovite ettemaksu kassaorderi ka printida?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;

    Data::BillPaymentList stored;
    if (!records.isEmpty()) {
        // The records of all bills and the prepayments go out in one request, so a failed save
        // does not have to be sorted out bill by bill.
        Data::Request request(Data::BillPaymentListType, Data::AddAction, QVariant());
        request.setParameter(QStringLiteral("data"), QVariant::fromValue(records));
        if (!storePayments(request, records, stored)) {
            // Nothing is marked, pushed or printed for payments the server is not known to hold;
            // a card charge keeps its receipt number in the window for the next try.
            m_pending1 = t1;
            m_pending2 = t2;
            // These are the amounts as asked, not a1 and a2, which the spreading has used up. The
            // next try is held to them.
            m_pendingCents1 = asked1;
            m_pendingCents2 = asked2;
            m_pendingBills = chosenIds;
            QStringList kept;
            if (!m_stebbyPurchaseIds.isEmpty())
                kept << tr("Stebby makse on kinnitatud (ost %1); uus katse salvestab selle ilma uue kinnituseta.")
                            .arg(m_stebbyPurchaseIds.join(QStringLiteral(", ")));
            if (!t1.cardData().isEmpty() || !t2.cardData().isEmpty())
                kept << tr("Kaardimakse on terminalis tehtud; selle kviitungi number jääb aknasse ja uus katse ei "
                           "võta kaardilt uuesti raha.");
            if (!kept.isEmpty())
                Notifier::warning(this, BillPay::title(), kept.join(QStringLiteral("\n\n")));
            // The fields, the chosen bills and the confirmed purchase ids all stay as they are, so
            // pressing save again repeats the same payment.
            return;
        }
    }
    // The payments are stored, so the charge must not be taken for an unfinished one by the next
    // save or by mayClose.
    m_pending1 = Data::Transaction();
    m_pending2 = Data::Transaction();
    m_pendingCents1 = m_pendingCents2 = -1;
    // Left in place, the purchase ids would be written on the next payment as well, and its
    // benefit would pass as already confirmed.
    m_stebbyPurchaseIds.clear();

    QList<int> billsPaid;
    Socket *socket = Socket::instance();
    for (const BillRest &entry : rests) {
        // A bill paid in part gets no paid status. With the setting on it is still named in the
        // billPaid signal, beside the bills paid in full.
        if (entry.rest != 0) {
            if (BillPay::firm("Calendar/blue", false).toBool())
                billsPaid << int(entry.bill.id);
            continue;
        }
        billsPaid << int(entry.bill.id);
        if (socket) {
            socket->write(Data::Response(Data::BillStatusType,
                                         QVariant::fromValue(Data::BillStatus(entry.bill.id, Data::BillPaid))).toVariant());
            // The second message goes out only for a bill paid on the very day it was closed.
            if (entry.first.date() == entry.bill.closed)
                socket->write(Data::Response(Data::BillPaymentIDType, QVariant(entry.bill.id)).toVariant());
        }
    }
    Data::TransactionList transactions;
    if (!t1.cardData().isEmpty()) {
        // The stored record at the same position supplies the id. A card part spread over several
        // bills names the last record it made, and one that made none is sent without a payment
        // id.
        if (part1Index >= 0)
            t1.setPaymentId(stored.at(part1Index).paymentId());
        transactions << t1;
    }
    if (!t2.cardData().isEmpty()) {
        if (part2Index >= 0)
            t2.setPaymentId(stored.at(part2Index).paymentId());
        transactions << t2;
    }
    if (socket && !transactions.isEmpty())
        socket->write(Data::Response(Data::TransactionType, QVariant::fromValue(transactions)).toVariant());
    // The desk used now becomes the user's default, which cash orders, prepayments and gift card
    // sales read back.
    if (socket && desksShown())
        socket->setValue("Pay/desk", Data::UserLevel,
                         ui->deskCombo->model()->index(ui->deskCombo->currentIndex(), 0).data(Qt::EditRole).toUInt());
    if (printOrders) {
        // The stored records are printed and not the ones sent, because they are what the server
        // holds.
        for (int i = ordersFrom; i < stored.size(); ++i) {
            if (Print *print = Print::instance())
                print->print(Print::CASHORDER, QVariant::fromValue(stored.at(i)));
        }
    }
    if (!paidIds.isEmpty() && (total != 0 || transfer)) {
        for (quint32 id : paidIds) {
            if (m_sendByEmail) {
                if (sendEmail)
                    emailBill(id);
            } else {
                for (int copy = 0; copy < copies; ++copy)
                    printBill(id);
            }
        }
    }
    // The receipt fields matter most here: payByTerminal takes a filled field as a part already
    // charged, so a number left behind would let the next card payment through without the
    // terminal.
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{ui->patientAmount, ui->payBackValue, ui->patientAmount_2, ui->methodCardText, ui->methodCardText2})
        field->clear();
    ui->boxSecond->setChecked(false);
    ui->unpaidView->clearSelection();
    // Read again after the store, so the lists show the new debts and payments before others hear
    // of them through the signal.
    getBillList(true);
    getPaymentList(true);
    emit billPaid(m_appoint, billsPaid);
    loadPayTypes();
}

// The arguments are the cents left over after the spreading, one for each part. 50.00 given on a
// bill of 42.50 leaves 7.50, which becomes one order under the first part's kind.
Data::BillPaymentList BillPayDialog::prepaymentOrders(qint64 rest1, qint64 rest2) const
{
    Data::BillPaymentList orders;
    if (rest1 + rest2 < 1)
        return orders;
    Data::BillPayment base;
    base.setBillType(4);
    base.setPatientId(quint32(m_appoint.patientId()));
    base.setDate(Socket::dateTime().date());
    base.setClinicId(quint16(Socket::clinic().id()));
    base.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
    base.setParameter(QStringLiteral("name"), m_appoint.appPat().fullName(false));
    base.setParameter(QStringLiteral("ssid"), QString::fromLatin1(m_appoint.appPat().patientCode()));
    if (ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 1)
        base.setParameter(QStringLiteral("desk"), QString::number(Socket::value("Pay/desk", Data::UserLevel, 0).toInt()));
    // What a transfer leaves over in the first part does not become a prepayment.
    if (rest1 > 0 && !ui->methodTransfer->isChecked()) {
        Data::BillPayment order = base;
        order.setPaymentType(m_payTypeGroup->checkedId());
        order.setAmount(centsToEuros(rest1));
        orders << order;
    }
    if (rest2 > 0) {
        Data::BillPayment order = base;
        order.setPaymentType(m_payTypeGroup2->checkedId());
        order.setAmount(centsToEuros(rest2));
        orders << order;
    }
    return orders;
}

// ---- the card terminal ----

BillPayDialog::TerminalStep BillPayDialog::payByTerminal(Data::Transaction &first, Data::Transaction &second,
                                                         bool &usedTerminal)
{
    const bool card1 = ui->methodCard->isChecked();
    const bool card2 = ui->boxSecond->isChecked() && ui->methodCard_2->isChecked();
    // Without the terminal, or without a card part, the receipt numbers are entered by hand and
    // checked here. Paid then means that the save may go on, not that a card was charged.
    if (!TerminalDialog::enabled() || (!card1 && !card2))
        return checkReceiptNumbers() ? Stopped : Paid;
    usedTerminal = true;
    // A part needs the terminal when it has an amount and no receipt number. A number in the
    // field, typed or left by an earlier charge, is what keeps a card from being charged twice.
    const bool need1 = card1 && toCents(ui->patientAmount->text()) > 0 && ui->methodCardText->text().isEmpty();
    const bool need2 = card2 && toCents(ui->patientAmount_2->text()) > 0 && ui->methodCardText2->text().isEmpty();
    if (!need1 && !need2)
        return Paid;
    // The window takes no input while the terminal works. There is no return between here and the
    // end of the method, so it is always given back.
    setEnabled(false);
    TerminalDialog terminal(this);
    TerminalStep step = Paid;
    if (!terminal.m_ready) {
        showTerminalError(terminal);
        step = Stopped;
    } else if (need1 && !runTerminalPart(terminal, ui->patientAmount, ui->methodCardText, first)) {
        step = Stopped;
    } else if (need2 && !runTerminalPart(terminal, ui->patientAmount_2, ui->methodCardText2, second)) {
        // Stays so if the first part was not charged in this call: a charge of an earlier save is
        // not taken back, and its number remains in the field for the next try.
        step = Stopped;
        // The first part was charged in this very save: it is taken back, or else stored alone.
        if (need1) {
            const QString stan = first.transactionData().value(QStringLiteral("Stan"));
            if (reverse(terminal, stan)) {
                // With the number and the transaction gone, the next save charges the first part
                // anew.
                ui->methodCardText->clear();
                first = Data::Transaction();
                Notifier::warning(this, BillPay::title(), tr("Teine osa jäi tasumata, esimese osa kaardimakse tühistati terminalis."));
            } else {
                // The money of the first part could not be given back, so it has to be booked:
                // payBills drops the second amount and stores the first alone.
                step = FirstOnly;
                Notifier::warning(this, BillPay::title(),
                                  tr("Esimese osa kaardimakset ei õnnestunud terminalis tühistada, see salvestatakse. "
                                     "Tasumata jäi teine osa: %1 EUR.")
                                      .arg(Money::text(toCents(ui->patientAmount_2->text()))));
            }
        }
    }
    setEnabled(true);
    return step;
}

// Charges one part. True means an approved charge, with the receipt number in its field and the
// transaction in out; in the other cases both are left as they were, and the user has been told
// why.
bool BillPayDialog::runTerminalPart(TerminalDialog &terminal, QLineEdit *amount, QLineEdit *receipt,
                                    Data::Transaction &out)
{
    terminal.setAmount(centsToEuros(toCents(amount->text())));
    terminal.startTransaction();
    terminal.exec();
    setEnabled(false);
    // A copy, because reverse() runs the same dialog again and its m_transaction then tells of the
    // reversal, while the message below still needs the amount of the charge.
    const Data::Transaction result = terminal.m_transaction;
    const QString stan = result.transactionData().value(QStringLiteral("Stan"));
    switch (terminal.outcome()) {
    case TerminalDialog::Approved:
        out = result;
        out.setPatientId(quint32(m_appoint.patientId()));
        out.setAppointId(m_appoint.appId());
        // This text is also the key by which payBills recognises the charge again if its payments
        // are not stored.
        receipt->setText(stan);
        return true;
    case TerminalDialog::WrongAmount:
        // A charge over another sum cannot be booked for these bills, so it is taken back at once.
        // If that fails, the user gets the sum and the number to look for on the terminal's slip.
        if (reverse(terminal, stan))
            Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                              tr("Terminal kinnitas makse vale summaga; makse tühistati terminalis."));
        else
            Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                              tr("Terminal kinnitas makse vale summaga (%1 senti) ja selle tühistamine ebaõnnestus. "
                                 "Kontrollige terminali kviitungit (tehingu number %2).")
                                  .arg(result.transactionData().value(QStringLiteral("Amount")), stan));
        return false;
    // Nothing is reversed, since it is not known whether there was a charge. If the slip shows
    // one, its number typed into the field makes the next save store the payment without charging
    // again.
    case TerminalDialog::Unknown:
        Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                          tr("Terminali vastus jäi saamata, makse tulemus on teadmata. Makset ei salvestatud.\n\n"
                             "Kontrollige terminali kviitungit: kui kaardilt võeti raha, sisestage kviitungi number "
                             "väljale \"Kviitungi #\" ja makske uuesti."));
        return false;
    default:
        Notifier::warning(this, tr("Kaardimakse ebaõnnestus"),
                          result.returnText().isEmpty() ? tr("Tehing tühistatud!") : result.returnText());
        return false;
    }
}

bool BillPayDialog::reverse(TerminalDialog &terminal, const QString &stan)
{
    // Without a usable number the terminal is not asked at all, and the caller takes the charge as
    // still standing.
    if (!PosXml::validStan(stan))
        return false;
    terminal.setTransactionSTAN(stan);
    terminal.startReverseTransaction();
    terminal.exec();
    return terminal.m_transaction.returnCode() == "0";
}

void BillPayDialog::showTerminalError(const TerminalDialog &terminal)
{
    // The terminal's own explanation comes first; the general text with the address and port is
    // used when it gave none.
    QString text = terminal.m_notReadyText;
    if (text.isEmpty())
        text = tr("Ühenduse loomine kaardimakse terminaliga ebaõnnestus.")
            + QStringLiteral("\n\nTerminal: %1:%2").arg(TerminalDialog::address(), TerminalDialog::port());
    Notifier::warning(this, tr("Maksmine katkestatud"), text);
}

bool BillPayDialog::checkReceiptNumbers()
{
    if (!BillPay::firm("Bills/checkNumberRequired", false).toBool())
        return false;
    const bool card1 = ui->methodCard->isChecked();
    const bool card2 = ui->boxSecond->isChecked() && ui->methodCard_2->isChecked();
    QString text;
    // Missing numbers are reported before wrong lengths. Only the length is tested, six
    // characters, and a second part counts only while its box is checked.
    if ((card1 && ui->methodCardText->text().isEmpty()) || (card2 && ui->methodCardText2->text().isEmpty()))
        text = tr("Kaardimakse puhul on vaja sisestada kviitungi number");
    else if ((card1 && ui->methodCardText->text().size() != 6) || (card2 && ui->methodCardText2->text().size() != 6))
        text = tr("Kviitungi number peab olema 6 kohaline");
    if (text.isEmpty())
        return false;
    Notifier::warning(this, BillPay::title(), text);
    return true;
}

// ---- printing, cash orders, closing ----

void BillPayDialog::printBill(quint32 billId)
{
    const auto &print = BillHooks::installed().printBill;
    if (!print)
        return;
    // The bill carries nothing but its id, so whatever is installed for printing has to get the
    // rest by itself.
    Data::Bill bill;
    bill.setBillId(billId);
    print(this, bill, Print::UserMode);
}

void BillPayDialog::emailBill(quint32 billId)
{
    const BillHooks &hooks = BillHooks::installed();
    if (!hooks.emailBill || !hooks.billPdf)
        return;
    // The PDF is made from the bill's contents, so it is read whole first, unlike for printing. If
    // it cannot be read, no e-mail is offered.
    Data::Bill bill = BillChanges::fetch(billId, 5000);
    if (bill.billId() == 0)
        return;
    const QByteArray pdf = hooks.billPdf(bill);
    if (pdf.isEmpty()) {
        Notifier::warning(this, BillPay::title(), tr("Arve PDF-i koostamine ebaõnnestus."));
        return;
    }
    Data::SMS message = BillMail::billMessage(bill, pdf, m_appoint.appPat().id(), m_appoint.appPat().email());
    message.setText(BillMail::attachedText());
    BillMail mail;
    mail.message = message;
    mail.visit = m_appoint;
    mail.bill = bill;
    // The pay window offers the e-mail alone.
    mail.offerSms = false;
    QPointer<BillPayDialog> self(this);
    // The lambda holds its own copy of the bill and is mutable in order to change it. An empty id,
    // or a window already gone, leaves the stored bill as it is.
    hooks.emailBill(this, mail, [self, bill](const QByteArray &id) mutable {
        if (id.isEmpty() || !self)
            return;
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("einvoiceid"), QString::fromLatin1(id));
        bill.setParameters(parameters);
        BillChanges::push(self, Data::BillType, QVariant::fromValue(bill));
        // The bill went out as an e-invoice: the window has done its work once the save is over.
        self->m_closeWhenPaid = true;
    });
}

// The direction is "0" from on_boxOrderIn_clicked and "1" from on_boxOrderOut_clicked, and
// prepaymentOrders uses "0" too. The rest of the order is the same both ways.
void BillPayDialog::cashOrder(const QString &direction)
{
    Data::BillPayment order;
    order.setBillType(4);
    order.setPatientId(quint32(m_appoint.patientId()));
    order.setClinicId(quint16(Socket::clinic().id()));
    order.setDate(Socket::dateTime().date());
    order.setParameter(QStringLiteral("direction"), direction);
    // The person is this window's payer, whether or not the patient list has them at hand.
    order.setParameter(QStringLiteral("name"), m_appoint.appPat().fullName(false));
    order.setParameter(QStringLiteral("ssid"), QString::fromLatin1(m_appoint.appPat().patientCode()));
    if (ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 1)
        order.setParameter(QStringLiteral("desk"), QString::number(Socket::value("Pay/desk", Data::UserLevel, 0).toInt()));
    PaymentDialog dialog(order, this);
    // The payer and the order's direction are settled by this window, so the dialog must not let
    // them be changed.
    dialog.disableWidgets({QStringLiteral("selectUser"), QStringLiteral("selectPatient"), QStringLiteral("orderType")});
    dialog.m_noSplit = true;
    dialog.m_prepayPending = true;
    if (dialog.exec() == QDialog::Accepted) {
        getQuickList();
        getPaymentList(true);
    }
}

void BillPayDialog::on_boxOrderIn_clicked()
{
    cashOrder(QStringLiteral("0"));
}

void BillPayDialog::on_boxOrderOut_clicked()
{
    cashOrder(QStringLiteral("1"));
}

// Asked by both ways out of the window, closeEvent and reject. A running save refuses without a
// word. A charge without stored payments needs the user's yes, and the preselected answer is no.
bool BillPayDialog::mayClose()
{
    if (m_saving)
        return false;
    const bool charged = !m_pending1.cardData().isEmpty() || !m_pending2.cardData().isEmpty();
    if (charged
        && Questions::ask(this, BillPay::title(),
                          tr("Kaardimakse on terminalis tehtud, kuid makseid ei ole salvestatud. Kas soovite akna "
                             "siiski sulgeda?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    // The user has given up the charge, or there was none. Clearing it also spares a second
    // question should one closing pass through both closeEvent and reject.
    m_pending1 = Data::Transaction();
    m_pending2 = Data::Transaction();
    return true;
}

void BillPayDialog::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    PersistentDialog::closeEvent(event);
}

// The Escape key reaches a dialog here without a close event, so the same question has to be asked
// in this place too.
void BillPayDialog::reject()
{
    if (mayClose())
        PersistentDialog::reject();
}
