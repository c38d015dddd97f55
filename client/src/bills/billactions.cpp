/*
 * Carries out the bill list's actions: marking Fund bills as sent or not, merging, crediting,
 * mailing a credit notice and deleting. install registers the handlers with BillsAdminView, and
 * remove clears them again. A handler that alters a bill starts from a copy fetched through
 * BillChanges, ends if that copy has id 0, and applies its refusals. It then either stores the
 * change, along with a condition that describes the bill once changed, or emits a signal that
 * passes the prepared bill on through the view.
 */
#include "client/src/bills/billactions.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"
#include "data/records/rights.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace BillActions {

namespace {

// The credited bill's parent may sit in a long archive.
constexpr int ParentTimeoutMs = 30000;

QString tr(const char *text)
{
    // Free functions have no class to take a translation context from, so it is spelled out;
    // changing the name would lose the existing translations.
    return QCoreApplication::translate("BillActions", text);
}

bool askText(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(QString());
    // Only cancelling gives false, and then the caller's text is untouched. An empty text that was
    // accepted counts as an answer, so a reason may be blank.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

bool yes(QWidget *parent, const QString &title, const QString &text)
{
    return Questions::ask(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

// True (with the warning titled as the action asks) when the bill lies in a closed period.
bool locked(QWidget *parent, const Data::Bill &bill, const QString &title)
{
    // The closing date decides, not the start: a bill that began in a closed period but ended
    // after it is judged by its end.
    if (!AccessRights::instance()->isBillingLocked(bill.billClosed()))
        return false;
    Notifier::warning(parent, title,
                      tr("Arveldusperiood arvele kuupäevaga %1 on suletud!")
                          .arg(bill.billClosed().toString(QStringLiteral("dd.MM.yyyy"))));
    return true;
}

void refresh(BillsAdminView *view)
{
    if (BillsAdminModel *bills = view->adminModel())
        emit view->refreshView(bills->payor());
}

quint32 linkedId(const Data::Bill &bill, const char *key)
{
    // A missing or non-numeric parameter gives 0, which the callers take as "no link".
    return bill.parameter(QString::fromLatin1(key)).toUInt();
}

bool hasCreditNote(const Data::Bill &bill)
{
    return bill.parameter(QStringLiteral("creditId")).toInt() != 0;
}

Data::Bill withoutCreditLink(Data::Bill bill)
{
    // The bill came by value, so the caller's copy keeps its link until the caller takes over the
    // result.
    Data::StringMap parameters = bill.parameters();
    for (const char *key : {"credit", "creditAmnt", "creditId"})
        parameters.remove(QString::fromLatin1(key));
    bill.setParameters(parameters);
    return bill;
}

// The credited bill of a credit note loses its link, so that it can be credited again. Sent as
// a change request, answered like every change.
bool unlinkParent(QWidget *parent, const Data::Bill &credit, int timeoutMs)
{
    const quint32 parentId = linkedId(credit, "parentId");
    // True means the caller may go on, so it is also the answer when there is nothing to unlink:
    // no parent id, or a fetch that brings no bill. False comes only from the store below.
    if (parentId == 0)
        return true;
    Data::Bill credited = BillChanges::fetch(parentId, timeoutMs);
    if (credited.billId() == 0)
        return true;
    credited = withoutCreditLink(credited);
    return BillChanges::store(parent, Data::BillType, QVariant::fromValue(credited), parentId, [](const Data::Bill &now) {
        return !hasCreditNote(now) && !now.parameters().contains(QStringLiteral("creditAmnt"));
    });
}

bool pushStatus(QWidget *parent, quint32 billId, int status, const QString &reason)
{
    // Sends the status record alone and not the whole bill, so the bill's other fields are not
    // part of the request.
    Data::BillStatus change(billId, status);
    change.setReason(reason);
    return BillChanges::store(parent, Data::BillStatusType, QVariant::fromValue(change), billId,
                              [status](const Data::Bill &now) { return now.status().status() == status; });
}

// Marks a Fund bill as transmitted (7, "xtee" "1") or not (2, "0").
void mark(BillsAdminView *view, quint32 billId, bool sent)
{
    QString reason;
    const QString title = sent ? tr("Tervisekassa arve märkimine TK'sse edastatuks")
                               : tr("Tervisekassa arve märkimine TK'sse mitteedastatuks");
    const QString label = sent
        ? tr("Kui soovite märkida Tervisekassa arve edastatuks, siis sisestage edastamise põhjus.")
        : tr("Kui soovite märkida Tervisekassa arve mitteedastatuks, siis sisestage põhjus.");
    if (!askText(view, title, label, reason))
        return;
    // Fetched only after the reason has been typed, so that time spent in the dialog does not make
    // the copy stale.
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0 || locked(view, bill, tr("Arve muutmine")))
        return;
    const int status = sent ? Data::BillSentToFund : Data::BillApproved;
    const QString xtee = sent ? QStringLiteral("1") : QStringLiteral("0");
    Data::BillStatus change(billId, status);
    change.setReason(reason);
    Data::StringMap parameters = bill.parameters();
    // The status and this parameter describe the same fact, so they go out in one request, and the
    // condition below asks for both.
    parameters.insert(QStringLiteral("xtee"), xtee);
    bill.setParameters(parameters);
    bill.setStatus(change);
    bill.setAction(Data::BillChangeAction);
    const bool shown = BillChanges::store(view, Data::BillType, QVariant::fromValue(bill), billId,
                                          [status, xtee](const Data::Bill &now) {
                                              return now.status().status() == status
                                                  && now.parameter(QStringLiteral("xtee")) == xtee;
                                          });
    if (shown)
        refresh(view);
}

void startMerge(BillsAdminView *view, quint32 billId)
{
    const QModelIndex current = view->currentIndex();
    // The id comes from the caller, but the number is read from the current row; without a current
    // row the number stays empty and the source is set all the same.
    const QString number = current.isValid()
        ? view->model()->index(current.row(), BillsAdminModel::BillNo).data().toString()
        : QString();
    view->setMergeSource(billId, number);
}

// Turns the fetched bill into the draft of its own credit note and passes it to the editor;
// nothing is stored here. Whatever is not reset or negated below is carried over from the credited
// bill.
void creditNote(BillsAdminView *view, quint32 billId)
{
    const QString title = tr("Arve krediteerimine");
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0)
        return;
    if (bill.isCredit()) {
        Notifier::warning(view, title, tr("Kreeditarvet ei saa krediteerida!"));
        return;
    }
    if (hasCreditNote(bill)) {
        // The link alone does not prove that a note still stands, so the note itself is fetched;
        // one that is gone or marked deleted does not block a new one.
        const Data::Bill note = BillChanges::fetch(linkedId(bill, "creditId"));
        if (note.billId() != 0 && note.deletedBy() == 0) {
            Notifier::warning(view, title,
                              tr("Sellel arvel on juba kreeditarve: %1")
                                  .arg(QString::fromLatin1(Data::billPrefixedNumber(note))));
            return;
        }
        bill = withoutCreditLink(bill);
        // A stale link is dropped; "credit" was never the credited bill's own.
    }
    // A row's discount comes off each unit, so the negated quantity takes it below zero with the
    // row; the bill's discount comes off its sum, which goes below zero, and is negated with it.
    Data::BillRowList rows = bill.rows();
    for (Data::BillRow &row : rows)
        row.setAmount(-row.amount());
    bill.setRows(rows);
    // With rows worth 60.00 and a discount of 10 the bill came to 50.00. The note has -60.00 less
    // -10, which is -50.00; a discount left positive would make it -70.00.
    bill.setBillDiscount(negatedDiscount(bill.billDiscount()));
    // A credit note takes in no money: the credited bill's payments and what they paid stay its own.
    bill.setPayments({});
    // Must be read before the id is cleared: it becomes the note's parentId, by which unlinkParent
    // later finds the credited bill. Bill 120 thus yields a draft with id 0 and parentId "120".
    const quint32 parentId = bill.billId();
    bill.setBillId(0);
    bill.setExported(false);
    bill.setAction(Data::BillNewAction);
    // Both dates become the server's current day, so the note falls into the present period even
    // when the credited bill lies in an older one.
    const QDate today = Socket::dateTime().date();
    bill.setBillStarted(today);
    bill.setBillClosed(today);
    Data::StringMap parameters = bill.parameters();
    // The parameters were copied from the credited bill, so its paid entry has to go before the
    // note's own entries are added.
    parameters.remove(QStringLiteral("paid"));
    parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
    parameters.insert(QStringLiteral("parentId"), QString::number(parentId));
    bill.setParameters(parameters);
    // The prefix gains a K, so "A" becomes "AK" and an empty prefix becomes "K".
    bill.setBillPrefix(bill.billPrefix() + 'K');
    emit view->editBill(bill);
}

// The mail is composed first but opened last, after the two optional changes to the bill.
// Cancelling the sum dialog ends the action with nothing changed, while answering No to either
// question only skips that step.
void creditNotice(BillsAdminView *view, quint32 billId)
{
    const QString title = tr("Tervisekassa arve krediteerimine");
    const QString address = creditNoticeAddress();
    if (address.isEmpty())
        return;
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0 || locked(view, bill, tr("Arve krediteerimine")))
        return;
    const QString sum = Money::amountText(bill.billSum());
    QInputDialog dialog(view);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(tr("Arve summa: %1\nSisestage krediteeritav summa: ").arg(sum));
    dialog.setDoubleDecimals(2);
    // For a bill with a positive sum the range keeps the credited part between nothing and the
    // whole, so the new sum below cannot fall under zero.
    dialog.setDoubleRange(0, bill.billSum());
    dialog.setDoubleValue(bill.billSum());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Counted in whole cents so that the subtraction and the later comparison are exact: 100.00
    // less 30.00 gives 7000 cents.
    const qint64 credited = Money::toCents(dialog.doubleValue());

    const QString number = QString::fromLatin1(Data::billSerialNumber(bill));
    const Data::Clinic clinic = Model::issuerClinic();
    // The Fund needs the patient's personal code; the notice goes only to the Fund's address and
    // is handed to the mail program, never written to a log.
    const QStringList lines{QStringLiteral("%1 reg. %2").arg(clinic.name(), QString::fromLatin1(clinic.regNo())),
                            QStringLiteral("ik: %1 ").arg(QString::fromLatin1(bill.patient().patientCode())),
                            QStringLiteral("arve nr: %1").arg(number), QStringLiteral("summa: %1").arg(sum)};
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    QUrlQuery query;
    // An ampersand separates the items of a query, so one inside a value is written as %26;
    // otherwise it could end the subject or body early. The line breaks of the body are written as
    // %0A for the same reason: they must travel encoded.
    query.addQueryItem(QStringLiteral("subject"),
                       QString(tr("proteesiarve nr %1 krediteerimine").arg(number)).replace(QLatin1Char('&'), QStringLiteral("%26")));
    query.addQueryItem(QStringLiteral("body"), lines.join(QStringLiteral("%0A")).replace(QLatin1Char('&'), QStringLiteral("%26")));
    mail.setQuery(query);

    if (yes(view, title, tr("Kas muudame summa ära ka arve peal?"))) {
        const qint64 newSum = Money::toCents(bill.billSum()) - credited;
        bill.setBillSum(newSum / 100.0);
        Data::BillRowList rows = bill.rows();
        for (Data::BillRow &row : rows) {
            // In a row with this code the quantity and the multiplier become 1, so the price alone
            // makes up the row: 70.00 for the 7000 cents above. Rows with other codes keep their
            // values.
            if (row.serviceCode() == "5999") {
                row.setAmount(1);
                row.setMultiplier1(1);
                row.setPrice(newSum / 100.0);
            }
        }
        bill.setRows(rows);
        bill.setAction(Data::BillChangeAction);
        const bool shown = BillChanges::store(view, Data::BillType, QVariant::fromValue(bill), billId,
                                              [newSum](const Data::Bill &now) {
                                                  return Money::toCents(now.billSum()) == newSum;
                                              });
        // Without a confirmed change the action stops before the mail is opened, so no notice is
        // prepared for a sum that the bill does not show.
        if (!shown)
            return;
        refresh(view);
    }
    if (yes(view, title, tr("Kas liigutame selle arve edastamata arvete alla ja märgime TK'sse mitteedastatuks?")))
        view->forceHKBill2(billId);
    if (!QDesktopServices::openUrl(mail))
        Notifier::warning(view, title, tr("E-posti programmi ei leitud. Saatke teatis aadressile %1.").arg(address));
}

// The payments the server holds on the bill now; `answered` false when the list did not come.
// A record marked deleted ("dBy") holds nothing.
Data::BillPaymentList heldPayments(quint32 billId, bool *answered)
{
    *answered = false;
    Socket *socket = Socket::instance();
    if (!socket)
        return {};
    Data::Request request(Data::BillPaymentListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::Response answer = socket->wait(request, BillChanges::ConfirmTimeoutMs);
    // The caller has to tell "no payments" from "no answer", because an empty list lets a deletion
    // go ahead. The flag is therefore set only after a successful response.
    if (answer.status() != Data::StatusSuccess)
        return {};
    *answered = true;
    Data::BillPaymentList held;
    for (const Data::BillPayment &payment : answer.data().value<Data::BillPaymentList>()) {
        // The bill id is compared again for each record, so a payment of another bill in the
        // answer would not count as held here.
        if (payment.billId() == billId && !payment.parameters().contains(QStringLiteral("dBy")))
            held << payment;
    }
    return held;
}

// "50.00 EUR, 12.03.2024, Sularaha": money paid out (a credit note's cash order) with its minus.
QString paymentLine(const Data::BillPayment &payment)
{
    // Both conditions are needed for the minus: a payment of bill type 4 with direction "1" and
    // amount 50 reads -50.00, and with another direction 50.00.
    const bool out = payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1");
    const QString currency = payment.parameter(QStringLiteral("cur")).isEmpty() ? QStringLiteral("EUR")
                                                                               : payment.parameter(QStringLiteral("cur"));
    // A payment type without a name is shown by its number, so the line never has an empty place
    // there.
    QString way = Model::payTypeName(quint8(payment.paymentType()));
    if (way.isEmpty())
        way = QString::number(payment.paymentType());
    return QStringLiteral("%1 %2, %3, %4")
        .arg(Money::amountText(out ? -payment.amount() : payment.amount()), currency,
             payment.date().toString(QStringLiteral("dd.MM.yyyy")), way);
}

// The contract whose bill this is: the payment contract made for it, or the one whose instalment
// it bills. Named by the number its paper carries.
quint32 contractOf(const Data::Bill &bill)
{
    // The contract made for the bill wins when both links are set; 0 means no contract, and the
    // refusal text then leaves that line out.
    const quint32 made = linkedId(bill, "mContractId");
    return made != 0 ? made : linkedId(bill, "contractId");
}

// The refusals all come before the reason is asked for, so nobody types one for a bill that cannot
// be deleted. The deletion itself is a change of status to BillDeleted, not a removal of the
// record.
void deleteCashBill(BillsAdminView *view, quint32 billId)
{
    const QString title = tr("Müügiarve kustutamine");
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0 || locked(view, bill, tr("Arve kustutamine")))
        return;
    if (hasCreditNote(bill)) {
        const Data::Bill note = BillChanges::fetch(linkedId(bill, "creditId"));
        // The credit note has to go first. Deleting it through this same function makes
        // unlinkParent take the link off this bill, which then passes this check.
        if (note.billId() != 0) {
            Notifier::warning(view, title,
                              tr("See arve on krediteeritud!\nPalun kustutage enne kreeditarve: %1")
                                  .arg(QString::fromLatin1(Data::billPrefixedNumber(note))));
            return;
        }
    }
    // Export alone does not decide: the rule weighs it against the user who asks.
    if (Data::Rights::exportedBeyondWriter(AccessRights::writer(), bill)) {
        Notifier::warning(view, title, tr("See arve on juba eksporditud ja seda ei saa kustutada!"));
        return;
    }
    if (refusedForItsMoney(view, bill, title))
        return;
    QString reason;
    if (!askText(view, title, tr("Oled kindel, et soovid selle arve kustutada?\nVajadusel sisestage kustutamise põhjus."),
                 reason))
        return;
    // The credited bill is released before its note is deleted. If that is not confirmed the note
    // stays and the deletion can be tried again, whereas the reverse order could leave a bill
    // linked to a deleted note.
    if (bill.isCredit() && !unlinkParent(view, bill, BillChanges::FetchTimeoutMs))
        return;
    if (pushStatus(view, billId, Data::BillDeleted, reason))
        refresh(view);
}

void deleteFundBill(BillsAdminView *view, quint32 billId)
{
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0 || locked(view, bill, tr("Arve krediteerimine")))
        return;
    QString reason;
    if (!askText(view, tr("Tervisekassa arve tühistamine"),
                 tr("Kui soovite märkida Tervisekassa arve mahakantuks, siis sisestage mahakandmise põhjus."), reason))
        return;
    // Here the write-off comes first and the parent's link second. The list is refreshed however
    // the unlinking ends, because the status has already changed by then.
    if (!pushStatus(view, billId, Data::BillWrittenOff, reason))
        return;
    if (bill.isCredit())
        unlinkParent(view, bill, ParentTimeoutMs);
    refresh(view);
}

} // namespace

QString creditNoticeAddress()
{
    // Trimmed so that a setting of mere blanks counts as no address, on which creditNotice ends
    // without a message.
    return Socket::value("Bills/hkCreditNoticeEmail", Data::FirmLevel, QString()).toString().trimmed();
}

// True means that the deletion must stop, and the user has then already been told why.
bool refusedForItsMoney(QWidget *parent, const Data::Bill &bill, const QString &title)
{
    bool answered = false;
    const Data::BillPaymentList held = heldPayments(bill.billId(), &answered);
    // Without an answer payments cannot be ruled out, so this refuses just as held money does.
    if (!answered) {
        Notifier::warning(parent, title, tr("Arve laekumisi ei õnnestunud kontrollida. Arvet ei kustutatud."));
        return true;
    }
    if (held.isEmpty())
        return false;
    QStringList lines;
    for (const Data::BillPayment &payment : held)
        lines << paymentLine(payment);
    QString text = tr("Arvel on laekumisi, seda ei saa kustutada!\n%1").arg(lines.join(QLatin1Char('\n')));
    if (const quint32 contract = contractOf(bill))
        text += QLatin1Char('\n') + tr("Arve on seotud maksegraafiku lepinguga nr %1.").arg(contract);
    text += QLatin1Char('\n') + tr("Palun kustutage enne arve laekumised.");
    Notifier::warning(parent, title, text);
    return true;
}

// Flips the sign of a discount given as an amount: "10" becomes "-10", "12,5" becomes "-12.50" and
// "10.00" becomes "-10.00". A text that cannot be read as a number comes back unchanged.
QByteArray negatedDiscount(const QByteArray &discount)
{
    const QByteArray text = discount.trimmed();
    // A percentage needs no sign change, because it is taken from a sum that is already negative:
    // 10% of -60.00 is -6.00.
    if (text.isEmpty() || text.endsWith('%'))
        return discount;
    bool ok = false;
    const double value = QString::fromLatin1(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return discount;
    const qint64 cents = -Money::toCents(value);
    // Whole amounts keep their short form; amounts written with decimals keep two.
    if (!text.contains('.') && !text.contains(',') && cents % 100 == 0)
        return QByteArray::number(cents / 100);
    return Money::text(cents).toLatin1();
}

// Adds the rows of the bill picked by startMerge to the target and passes the result on unsaved.
// With deleteBill the signal also carries the source's id; without it the target simply opens for
// editing.
void merge(BillsAdminView *view, quint32 targetId, bool deleteBill)
{
    const quint32 sourceId = view->mergeSourceId();
    // A source id of 0 means that no merge has been started.
    if (sourceId == 0 || !view->currentIndex().isValid() || targetId == 0)
        return;
    const QString title = tr("Arvete liitmine");
    if (sourceId == targetId) {
        Notifier::warning(view, title, tr("Arvet ei saa liita iseendaga!"));
        return;
    }
    const Data::Bill source = BillChanges::fetch(sourceId);
    if (source.billId() == 0)
        return;
    Data::Bill target = BillChanges::fetch(targetId);
    if (target.billId() == 0)
        return;
    // The merged bill keeps the target's patient and doctor, so rows from a bill with others would
    // end up under the wrong person.
    if (source.patientId() != target.patientId()) {
        Notifier::warning(view, title, tr("Valitud arvete patsiendid on erinevad!"));
        return;
    }
    if (source.doctor().id() != target.doctor().id()) {
        Notifier::warning(view, title, tr("Valitud arvete raviarstid on erinevad!"));
        return;
    }
    Data::BillRowList rows = target.rows();
    rows.append(source.rows());
    // The stable sort keeps the order of rows that share a visit date, so there the target's rows
    // stay ahead of the source's.
    std::stable_sort(rows.begin(), rows.end(), [](const Data::BillRow &a, const Data::BillRow &b) {
        return a.visitDate() < b.visitDate();
    });
    target.setRows(rows);
    // The target's period widens to cover the source's: 10 to 12 March merged with 5 to 15 March
    // becomes 5 to 15 March. A source without a closing date leaves the target's closing date
    // alone.
    if (source.billStarted().isNull() || source.billStarted() < target.billStarted())
        target.setBillStarted(source.billStarted());
    if (source.billClosed().isValid() && source.billClosed() > target.billClosed())
        target.setBillClosed(source.billClosed());
    if (deleteBill)
        emit view->mergeBill(target, sourceId);
    else
        emit view->editBill(target);
    // Cleared only once the merged bill has been handed on. The refusals above return earlier and
    // keep the source, so the user can pick another target straight away.
    view->setMergeSource(0, QString());
}

// The handlers are set on the class rather than on one view, so each is given the view it acts
// for. The lambdas only fix the flag that tells two uses of one function apart.
void install()
{
    BillsAdminView::setBillAction(BillsAdminView::MarkSent,
                                  [](BillsAdminView *view, quint32 billId) { mark(view, billId, true); });
    BillsAdminView::setBillAction(BillsAdminView::MarkNotSent,
                                  [](BillsAdminView *view, quint32 billId) { mark(view, billId, false); });
    BillsAdminView::setBillAction(BillsAdminView::StartMerge, startMerge);
    BillsAdminView::setBillAction(BillsAdminView::MergeWith,
                                  [](BillsAdminView *view, quint32 billId) { merge(view, billId, true); });
    BillsAdminView::setBillAction(BillsAdminView::CreditNote, creditNote);
    BillsAdminView::setBillAction(BillsAdminView::CreditNotice, creditNotice);
    BillsAdminView::setBillAction(BillsAdminView::DeleteBill, deleteCashBill);
    BillsAdminView::setBillAction(BillsAdminView::DeleteFundBill, deleteFundBill);
}

void remove()
{
    // This list has to match the actions set in install: one missing here would keep its handler
    // after removal.
    for (auto entry : {BillsAdminView::MarkSent, BillsAdminView::MarkNotSent, BillsAdminView::StartMerge,
                       BillsAdminView::MergeWith, BillsAdminView::CreditNote, BillsAdminView::CreditNotice,
                       BillsAdminView::DeleteBill, BillsAdminView::DeleteFundBill})
        BillsAdminView::setBillAction(entry, {});
}

} // namespace BillActions
