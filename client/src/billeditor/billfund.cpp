// The bill's exchange with the Health Insurance Fund: sending a benefit bill (directly over X-tee
// or signed with the ID card), the answers of the new-rules services (send, cancel, details) and
// of the summary-bill query of older bills, the status check, and spreading a reimbursed sum
// over the rows.

#include "client/src/billeditor/billdialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/fundsigning.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/core/enumtexts.h"
#include "data/core/xmlpath.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QDomDocument>

namespace {

// Two minutes for one call. sendBenefitBill gives it to each call separately, so the signed path,
// which makes two, may wait up to twice as long, besides the time the user takes over the PIN.
constexpr int FundCallTimeoutMs = 120000;

// An absolute bound, unlike sameSum, because a relative one has no meaning next to zero. It
// catches unset multipliers as well as the tiny rest that subtracting doubles leaves behind.
bool isNearZero(double value)
{
    return qAbs(value) <= 1e-12;
}

// Equal in the Fund's sense: the difference is below a millionth of a millionth of the smaller.
bool sameSum(double a, double b)
{
    // With 100.00 and 100.01 the left side is about 1e10 against 100, so a single cent makes the
    // sums differ. Two zeros are the same, while zero and any other sum differ, since the smaller
    // is then 0.
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

double factor(double value)
{
    return isNearZero(value) ? 1.0 : value;
}

// The first "keha" of the document, else its first "response".
QDomElement answerBody(const QDomDocument &document)
{
    // The search goes to any depth and compares the whole tag name; the callers parse without
    // namespace processing, so a prefix would be part of that name. An empty list gives a null
    // node and so a null element.
    QDomElement body = document.elementsByTagName(QStringLiteral("keha")).item(0).toElement();
    if (body.isNull())
        body = document.elementsByTagName(QStringLiteral("response")).item(0).toElement();
    // Null when the document has neither element.
    return body;
}

} // namespace

// Rows keep their price in order until the sum is used up, the row that crosses the limit is cut,
// and the later ones get price 0. With coefficients of 1, rows of 2 x 30 and 1 x 50 and a sum of
// 80, the first takes 60 and the second is cut to 20. A sum above the rows' total changes no
// price, and the rest is not shared out.
Data::BillRowList spreadFundSum(const Data::BillRowList &rows, double sum)
{
    Data::BillRowList result;
    double left = sum;
    for (Data::BillRow row : rows) {
        const double coefficient = factor(row.multiplier1()) * factor(row.multiplier2().trimmed().replace(',', '.').toDouble());
        if (isNearZero(left)) {
            row.setPrice(0);
        } else {
            // A negative price on a positive amount takes nothing from the sum. Otherwise it would
            // raise what is left and let later rows take more than the sum.
            double unit = row.price() * coefficient;
            if (unit < 0 && row.amount() > 0)
                unit = 0;
            // The cut row takes the rest whatever its coefficient, so the rows add up to the sum.
            if (row.amount() * unit > left && !isNearZero(row.amount()))
                row.setPrice(left / (row.amount() * coefficient));
        }
        // Worked out again because the price may just have been cut. With amount 2, price 30,
        // coefficient 0.5 and 20 left, the row would cost 30, so its price becomes 20 / (2 * 0.5)
        // = 20; the unit is then 10 and exactly 20 is taken off.
        double unit = row.price() * coefficient;
        if (unit < 0 && row.amount() > 0)
            unit = 0;
        left -= unit * row.amount();
        result << row;
    }
    return result;
}

// ---- the exchange's outcomes, stored on the bill ----

bool BillDialog::pushBillChange(const std::function<bool(const Data::Bill &)> &shows)
{
    // Sends m_bill as it stands at this moment, so status, sum, rows and parameters must be set
    // before the call. The predicate describes how a stored bill looks once the change is in it,
    // and so must test values that the caller has just set.
    return BillChanges::store(this, Data::BillType, QVariant::fromValue(m_bill), m_bill.billId(), shows);
}

// Puts the outcome on m_bill first and stores it after. If storing fails, the editor stays open
// with m_bill already holding the new status and parameters; only a stored change closes it.
bool BillDialog::storeFundOutcome(int status, const QString &xtee, const QString &reason, bool dropFundId)
{
    // A null reason leaves the new status without one being set, while an empty but non-null
    // string is set as the reason. Callers with nothing to say therefore pass QString().
    Data::BillStatus now(m_bill.billId(), status);
    now.setType(0);
    if (!reason.isNull())
        now.setReason(reason);
    m_bill.setStatus(now);
    setBillParameter(QStringLiteral("xtee"), xtee);
    if (dropFundId)
        removeBillParameter(QStringLiteral("HKID"));
    // The status and the mark are captured by value, so the predicate does not depend on this
    // call's arguments staying alive.
    if (!pushBillChange([status, xtee](const Data::Bill &stored) {
            return stored.status().status() == status && stored.parameter(QStringLiteral("xtee")) == xtee;
        }))
        return false;
    close();
    return true;
}

// Takes the bill back to approved with the "xtee" mark at "0". The Fund's id goes too, because the
// rta_detail answer fills HKID only when it is empty, and an old id would block a new one.
void BillDialog::markNotSent(const QString &reason)
{
    m_bill.setAction(Data::BillChangeAction);
    storeFundOutcome(Data::BillApproved, QStringLiteral("0"), reason, true);
}

// ---- the status check ----

void BillDialog::checkFundStatus(bool rta)
{
    buildAllPages();
    // The dialog is made once and keeps the connection of whichever check came first. A later
    // check of the other kind therefore arrives at the wrong receiver, which is why both receivers
    // look at the answer's "list" and pass it on to each other.
    if (!m_xteeDialog) {
        m_xteeDialog = new MispXteeDialog(QString(), this);
        if (rta)
            connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &BillDialog::receivedRTAResponse);
        else
            connect(m_xteeDialog, &MispXteeDialog::receivedResponse, this, &BillDialog::receivedResponse);
    }
    // An error already held by the dialog ends the check before anything is asked: it is shown,
    // cleared, and no request goes out.
    if (!m_xteeDialog->errorText().isEmpty()) {
        m_xteeDialog->showError();
        m_xteeDialog->clearQueryError();
        return;
    }
    m_xteeDialog->setTitle(tr("Toimub arve staatuse kontrollimine..."));
    if (rta) {
        // The two queries take different data: the new-rules one gets the whole bill, the older
        // one just the few search fields of summaryQuery.
        m_xteeDialog->setService(MispXteeDialog::Query::RtaBillDetail, QByteArray(), QVariant::fromValue(m_bill));
    } else {
        m_xteeDialog->setService(MispXteeDialog::Query::FundSummaryBill, QByteArray(), QVariant::fromValue(summaryQuery(m_bill)));
    }
    m_xteeDialog->show();
    m_xteeDialog->sendRequest(true);
}

// The search fields of the older query. Only profile A66 asks with "ZH" and every other profile,
// an empty one included, with "ZP". The date goes as text such as 2024-03-05, whatever the user's
// locale.
Data::StringMap BillDialog::summaryQuery(const Data::Bill &bill)
{
    Data::StringMap query;
    query.insert(QStringLiteral("billno"), QString::fromUtf8(Data::billSerialNumber(bill)));
    query.insert(QStringLiteral("orderType"), bill.appProfile() == "A66" ? QStringLiteral("ZH") : QStringLiteral("ZP"));
    query.insert(QStringLiteral("dateFrom"), bill.billStarted().toString(QStringLiteral("yyyy-MM-dd")));
    return query;
}

// ---- the answers of the new-rules services ----

void BillDialog::rewriteRowsForFundSum(const QDomNode &node, double amount)
{
    // Unlike spreadFundSum, this does not share the amount over the rows: prices stay as they are,
    // unless the amount is zero, and the Fund's coefficient is written into each row instead.
    buildAllPages();
    double coefficient = 1.0;
    // Only the first coefficient of the list is looked at, and only when its kind is ZLKF. A
    // missing list gives a null node, and the coefficient then stays 1.
    const QDomNode first = node.firstChildElement(QStringLiteral("lepinguKoefitsiendid")).firstChild();
    if (!first.isNull() && Data::xmlPathText(first, QStringLiteral("koefitsiendiLiik")) == QLatin1String("ZLKF"))
        coefficient = Data::xmlPathText(first, QStringLiteral("koefitsiendiVaartus")).toDouble();
    Data::BillRowList rows = m_bill.rows();
    for (Data::BillRow &row : rows) {
        if (isNearZero(amount))
            row.setPrice(0);
        // Replaces whatever multiplier the row had, also when the answer named no coefficient: the
        // rows then get "1.00". A value of 0.9 is written as "0.90", with a dot in any locale.
        row.setMultiplier2(QByteArray::number(coefficient, 'f', 2));
    }
    // The loop worked on a copy of the list, so the rows must be put back to take effect.
    m_bill.setRows(rows);
}

// One receiver for three services, told apart by "list": rta_bill sends, rta_tyista cancels and
// rta_detail asks for the state. Errors are settled first by the codes in their text, then the XML
// is read, and each service ends by storing m_bill when there is something to store.
void BillDialog::receivedRTAResponse(const Data::Response &answer)
{
    // An answer may touch any page: a stored bill builds the ones it has not shown yet.
    buildAllPages();
    // The overlay may have been made by the other check: the answer's own query decides.
    if (answer.parameter(QStringLiteral("list")).toString() == QLatin1String("HKorder"))
        return receivedResponse(answer);
    if (m_xteeDialog)
        m_xteeDialog->hide();
    m_savingOverlay->hide();
    const QString service = answer.parameter(QStringLiteral("list")).toString();
    // An id of 0 means that no copy was kept by a sending. The branches that test this then leave
    // m_bill alone instead of replacing it with an empty bill.
    const bool storedCopy = m_savedHKBill.billId() != 0;
    if (answer.status() != Data::StatusSuccess) {
        const QString error = answer.data().toString();
        if (service == QLatin1String("rta_bill")) {
            if (error.contains(QLatin1String("E: 084"))) {
                if (storedCopy)
                    m_bill = m_savedHKBill;
                if (Questions::ask(this, tr("Arve info"),
                                   tr("\nSee arve on juba Tervisekassasse edastatud!\nKas soovite selle märkida edastatuks ka Zuvelos?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                    == QMessageBox::Yes) {
                    // Set in memory only. The detail query started next brings the Fund's id and
                    // sum, and its answer does the storing. The status also matters if that query
                    // ends in E: 005, since the offer to mark the bill unsent is made only for a
                    // bill marked as sent.
                    m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillSentToFund));
                    checkFundStatus(true);
                } else {
                    m_hkSaved = false;
                }
                return;
            }
            Notifier::warning(this, tr("Arve edastamine Tervisekassasse"), tr("Viga arve edastamisel:\n\n%1").arg(error));
            m_bill = m_savedHKBill;
            m_hkSaved = false;
            return;
        }
        if (service == QLatin1String("rta_tyista")) {
            const QString title = tr("Arve tühistamine");
            // The codes are handled differently: after E: 092 the user decides whether to mark the
            // bill unsent, after E: 091 it is marked without a question, and after any other error
            // the bill stays as it was.
            if (error.contains(QLatin1String("E: 092"))) {
                if (Questions::ask(this, title, tr("Sellise numbriga arvet ei leitud Tervisekassas\nKas soovite arve märkida mitteedastatuks?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                    == QMessageBox::Yes)
                    markNotSent(QString());
            } else if (error.contains(QLatin1String("E: 091"))) {
                Notifier::warning(this, title, QStringLiteral("\n%1").arg(error));
                markNotSent(QString());
            } else {
                Notifier::warning(this, title, tr("Viga arve tühistamisel:\n\n%1").arg(error));
            }
            return;
        }
        if (service == QLatin1String("rta_detail")) {
            if (error.contains(QLatin1String("E: 005"))) {
                // The status is tested before the question, so a bill that is not marked as sent
                // gets neither question nor message: both sides already agree.
                if (m_bill.status().status() == Data::BillSentToFund
                    && Questions::ask(this, tr("Arve info"),
                                      tr("See arve on Zuvelos märgitud edastatuks, kuid Tervisekassas seda arvet ei ole!\n"
                                         "Kas soovite arve märkida mitteedastatuks?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                           == QMessageBox::Yes)
                    markNotSent(QString());
            } else {
                Notifier::warning(this, tr("Arve staatuse pärimine"), tr("Viga staatuse pärimisel:\n\n%1").arg(error));
            }
        }
        return;
    }

    const QString title = service == QLatin1String("rta_bill") ? tr("Arve edastamine Tervisekassasse") : tr("Arve staatuse pärimine");
    const QByteArray content = answer.parameter(QStringLiteral("content")).toByteArray();
    const QString text = QString::fromUtf8(content);
    QDomDocument document;
    // Shared end for an answer that cannot be used: it warns, puts the stored copy back if there
    // is one and clears m_hkSaved. It returns nothing, so the callers can leave with it in one
    // statement.
    const auto unreadable = [&](const QString &message) {
        Notifier::warning(this, title, message);
        if (storedCopy)
            m_bill = m_savedHKBill;
        m_hkSaved = false;
    };
    // The search for the two names is a quick test on the raw text and would also match them
    // inside other words or values. Whether the element really exists is settled by answerBody
    // below.
    if (!document.setContent(text, false)
        || (!text.contains(QLatin1String("keha")) && !text.contains(QLatin1String("response"))))
        return unreadable(tr("Viga vastuse töötlemisel!"));
    const QDomElement body = answerBody(document);
    if (body.isNull())
        return unreadable(tr("Viga vastuse töötlemisel!\n\nElement \"keha\" on NULL."));

    if (service == QLatin1String("rta_tyista")) {
        const QString cancelTitle = tr("Arve tühistamine");
        // A missing list and an empty one both end as a null node here, so one test covers them.
        // Only the first entry is read.
        const QDomNode node = body.firstChildElement(QStringLiteral("raviarveTyhistused")).firstChild();
        if (node.isNull()) {
            Notifier::warning(this, cancelTitle, tr("Viga arve tühistamise vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
            return;
        }
        // The Fund's id in the entry is the sign of success; an entry without it leaves the bill
        // untouched.
        if (Data::xmlPathText(node, QStringLiteral("arveHkId")).isEmpty()) {
            Notifier::warning(this, cancelTitle, tr("Arve tühistamine ebaõnnestus!"));
            return;
        }
        // This number has to agree with Data::BillApproved, which the predicate below looks for in
        // the stored bill.
        Data::BillStatus now(m_bill.billId(), 2);
        now.setType(0);
        now.setReason(answer.parameter(QStringLiteral("ssid")).toString());
        setBillParameter(QStringLiteral("xtee"), QStringLiteral("0"));
        m_bill.setStatus(now);
        removeBillParameter(QStringLiteral("HKID"));
        m_bill.setAction(Data::BillChangeAction);
        // Success is announced only after the change is stored. If storing fails, the window stays
        // open and no message of success is shown.
        if (!pushBillChange([](const Data::Bill &stored) {
                return stored.status().status() == Data::BillApproved && stored.parameter(QStringLiteral("xtee")) == QLatin1String("0");
            }))
            return;
        Notifier::information(this, cancelTitle, tr("Arve tühistamine õnnestus."));
        close();
        return;
    }

    if (service == QLatin1String("rta_detail")) {
        const QDomElement node = body.firstChildElement(QStringLiteral("raviarve"));
        const QString id = Data::xmlPathText(node, QStringLiteral("arveHkId"));
        // Missing or unreadable text gives 0 here, which is why the sum is not trusted without an
        // id further down.
        const double sum = Data::xmlPathText(node, QStringLiteral("arveSummad/arveSumma")).toDouble();
        const Data::StringMap states = Model::rtaCodes(QStringLiteral("billstatus"), false, QString());
        QStringList lines{tr("Arve number: %1").arg(Data::xmlPathText(node, QStringLiteral("arveNumber"))),
                          tr("Arve TK ID: %1").arg(id), tr("Arve summa: %1").arg(QString::number(sum, 'f', 2)),
                          tr("Arve staatus: %1").arg(states.value(Data::xmlPathText(node, QStringLiteral("arveStaatus"))))};
        bool identified = false;
        // An id the bill already has is never overwritten. Only a new, non-empty one counts as
        // identified and is by itself reason enough to store the bill.
        if (billParameter(QStringLiteral("HKID")).isEmpty()) {
            setBillParameter(QStringLiteral("HKID"), id);
            identified = !id.isEmpty();
        }
        // The id is required because an answer without a bill reads as sum 0 and would otherwise
        // wipe the bill's sum. With an id, 80 at the Fund against 100 here makes the bill 80.
        const bool differs = !sameSum(sum, m_bill.billSum()) && !id.isEmpty();
        if (differs) {
            lines << tr("\nArve summa erineb Tervisekassa poolt makstavast summast!\nArve summa erinevus salvestatakse!");
            Notifier::information(this, tr("Arve info"), lines.join(QLatin1Char('\n')));
            m_bill.setBillSum(sum);
            rewriteRowsForFundSum(node, sum);
        } else {
            Notifier::information(this, tr("Arve info"), lines.join(QLatin1Char('\n')));
            // Same sum and no new id: there is nothing to store, so the window stays open after
            // the message.
            if (!identified)
                return;
        }
        setBillParameter(QStringLiteral("xtee"), QStringLiteral("1"));
        // Read after the sum may have been replaced, so that the predicate waits for the Fund's
        // figure and not for the old one.
        const double expected = m_bill.billSum();
        if (pushBillChange([expected](const Data::Bill &stored) {
                return stored.parameter(QStringLiteral("xtee")) == QLatin1String("1") && sameSum(stored.billSum(), expected);
            }))
            close();
        return;
    }

    if (service == QLatin1String("rta_bill")) {
        // The comparison and the changes below must apply to the bill that was sent, not to what
        // m_bill has become since.
        if (storedCopy)
            m_bill = m_savedHKBill;
        QDomNode node = body.firstChildElement(QStringLiteral("raviarved")).firstChild();
        if (node.isNull()) {
            Notifier::warning(this, tr("Arve päring"), tr("Viga vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
            m_hkSaved = false;
            return;
        }
        // The id and the number belong to the outer entry and must be read before node moves down
        // to raviarveVastus, which holds the sums.
        const QString id = Data::xmlPathText(node, QStringLiteral("arveHkId"));
        QStringList lines{tr("Arve number: %1").arg(Data::xmlPathText(node, QStringLiteral("arveNumber"))), tr("Arve TK ID: %1").arg(id)};
        node = node.firstChildElement(QStringLiteral("raviarveVastus"));
        const QString payable = Data::xmlPathText(node, QStringLiteral("arveSummad/arveSumma"));
        lines << tr("Makstav summa: %1").arg(payable);
        if (!sameSum(payable.toDouble(), m_bill.billSum()) && !id.isEmpty()) {
            lines << tr("\nArve summa erineb Tervisekassa poolt makstavast summast!\nArve summa erinevus salvestatakse!");
            Notifier::information(this, tr("Arve info"), lines.join(QLatin1Char('\n')));
            m_bill.setBillSum(payable.toDouble());
            rewriteRowsForFundSum(node, payable.toDouble());
        } else {
            Notifier::information(this, tr("Arve info"), lines.join(QLatin1Char('\n')));
        }
        if (!id.isEmpty()) {
            // Has to agree with Data::BillSentToFund, which the predicate below expects.
            Data::BillStatus now(m_bill.billId(), 7);
            now.setType(0);
            setBillParameter(QStringLiteral("xtee"), QStringLiteral("1"));
            m_bill.setStatus(now);
            setBillParameter(QStringLiteral("HKID"), id);
            m_bill.setAction(Data::BillChangeAction);
            // The kept copy follows m_bill before the storing, so a later return to the copy does
            // not lose the Fund's id or the sent status.
            m_savedHKBill = m_bill;
            if (!pushBillChange([id](const Data::Bill &stored) {
                    return stored.status().status() == Data::BillSentToFund && stored.parameter(QStringLiteral("HKID")) == id;
                }))
                return;
        }
        close();
    }
}

// ---- the summary-bill answer of older bills ----

void BillDialog::receivedResponse(const Data::Response &answer)
{
    // Settles differences between the bill's state here and at the Fund. Nothing is changed before
    // the user agrees, and each agreed change goes through storeFundOutcome, which stores the bill
    // and closes the window.
    buildAllPages();
    // Passes on answers that belong to the other receiver. The two cannot hand one answer back and
    // forth, since "HKorder" does not begin with "rta_".
    if (answer.parameter(QStringLiteral("list")).toString().startsWith(QLatin1String("rta_")))
        return receivedRTAResponse(answer);
    if (m_xteeDialog)
        m_xteeDialog->hide();
    const QString title = tr("Arve staatuse pärimine");
    const QString info = tr("Arve info");
    const int status = m_bill.status().status();
    const auto ask = [this, &info](const QString &text) {
        return Questions::ask(this, info, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    if (answer.status() != Data::StatusSuccess) {
        const QString error = answer.data().toString();
        if (error.contains(QLatin1String("ZHYMSG.040"))) {
            // Not found at the Fund matters only for a bill marked as sent; for other states
            // nothing is said. The HKID parameter is kept, unlike in markNotSent.
            if (status == Data::BillSentToFund
                && ask(tr("See arve on Zuvelos märgitud edastatuks, kuid Tervisekassas seda arvet ei ole!\n"
                          "Kas soovite arve märkida mitteedastatuks?")))
                storeFundOutcome(Data::BillApproved, QStringLiteral("0"), QString(), false);
        } else {
            Notifier::warning(this, title, tr("Viga staatuse pärimisel:\n\n%1").arg(error));
        }
        return;
    }
    const QString text = QString::fromUtf8(answer.parameter(QStringLiteral("content")).toByteArray());
    QDomDocument document;
    if (!document.setContent(text, false) || (!text.contains(QLatin1String("keha")) && !text.contains(QLatin1String("response")))) {
        Notifier::warning(this, title, tr("Viga koondarve vastuse töötlemisel!"));
        return;
    }
    const QDomElement body = answerBody(document);
    if (body.isNull()) {
        Notifier::warning(this, title, tr("Viga vastuse töötlemisel!\n\nElement \"keha\" on NULL."));
        return;
    }
    const QDomNode node = body.firstChildElement(QStringLiteral("arved")).firstChild();
    if (node.isNull()) {
        Notifier::warning(this, title, tr("Viga vastuse töötlemisel!\n\nÜhtegi arvet ei leitud."));
        return;
    }
    const QString reimbursedText = Data::xmlPathText(node, QStringLiteral("hyv_summa"));
    const double reimbursed = reimbursedText.toDouble();
    // Only an explicit "false" means the Fund did not cancel it.
    const bool cancelled = Data::xmlPathText(node, QStringLiteral("arve_tyhistatud")) != QLatin1String("false");
    QStringList lines{tr("Arve number: %1").arg(Data::xmlPathText(node, QStringLiteral("arve_number"))),
                      tr("Koondarve number: %1").arg(Data::xmlPathText(node, QStringLiteral("koondarve_number"))),
                      tr("Hüvitatud summa: %1").arg(reimbursedText),
                      tr("Arve tühistatud: %1").arg(cancelled ? tr("jah") : tr("ei"))};
    const bool equal = sameSum(reimbursed, m_bill.billSum());
    // The order of the branches matters: a disagreement over cancelling is settled before the sums
    // are compared. An uncancelled, sent bill of 100 gets only a notice when 100 was reimbursed,
    // and reaches the last branch when it was 80.
    if (cancelled && status != Data::BillWrittenOff) {
        lines << tr("\nSee arve on Tervisekassas tühistatud, kuid Zuvelos ei ole!\nKas soovite arve tühistada ka Zuvelos?");
        if (ask(lines.join(QLatin1Char('\n'))))
            storeFundOutcome(Data::BillWrittenOff, QStringLiteral("0"), QString(), false);
    } else if (!cancelled && status == Data::BillWrittenOff) {
        lines << tr("\nSee arve on Zuvelos tühistatud, kuid Tervisekassas ei ole!\nKas soovite arve märkida edastatuks?");
        if (ask(lines.join(QLatin1Char('\n'))))
            storeFundOutcome(Data::BillSentToFund, QStringLiteral("1"), QString(), false);
    } else if (status != Data::BillSentToFund && equal) {
        lines << tr("\nSee arve on juba Tervisekassasse edastatud!\nKas soovite selle märkida edastatuks ka Zuvelos?");
        if (ask(lines.join(QLatin1Char('\n'))))
            storeFundOutcome(Data::BillSentToFund, QStringLiteral("1"), QString(), false);
    } else if (equal) {
        Notifier::information(this, info, lines.join(QLatin1Char('\n')));
    } else {
        lines << tr("\nArve summa erineb Tervisekassa poolt hüvitatavast summast!\nKas soovite summa erinevuse salvestada?");
        if (ask(lines.join(QLatin1Char('\n')))) {
            m_bill.setBillSum(reimbursed);
            // The older answer gives one sum for the whole bill, so it is spread over the rows to
            // keep them in step with the new bill sum.
            m_bill.setRows(spreadFundSum(m_bill.rows(), reimbursed));
            storeFundOutcome(Data::BillSentToFund, QStringLiteral("1"), QString(), false);
        }
    }
}

// ---- the benefit bill ----

bool BillDialog::sendBenefitBill(const Data::Bill &stored)
{
    // Returns true only when the bill has been marked as sent and that mark is stored. The
    // requests carry m_savedHKBill, the copy taken here, so changes to m_bill do not reach the
    // Fund.
    buildAllPages();
    m_savedHKBill = stored;
    m_hkSaved = true;
    const bool treatment = m_savedHKBill.appType() == "33";
    const QString kindTitle = treatment ? tr("Raviarve salvestamine") : tr("Proteesiarve salvestamine");
    const QString saveTitle = tr("Arve salvestamine");
    m_savingOverlay->setSubTitle(treatment ? tr("Raviarve saatmine Tervisekassasse.\nPalun oodake...")
                                           : tr("Arve saatmine Tervisekassasse.\nPalun oodake..."));
    // The bill's own number goes first. The clinic's is used only if the clinic has both a
    // registration and a licence number; otherwise the company's is taken.
    QByteArray regNo = m_bill.companyRegNo();
    if (regNo.isEmpty()) {
        const Data::Clinic clinic = Socket::clinic();
        regNo = !clinic.regNo().isEmpty() && !clinic.licenceNo().isEmpty() ? clinic.regNo() : Model::company().regNo();
    }
    // For a refusal by the Fund: the stored bill returns to m_bill and m_hkSaved is cleared. The
    // other helper, stop, only warns and hides the overlay, leaving both as they are. Both return
    // false, so a caller can end with them.
    const auto failed = [this, &saveTitle](const QString &detail) {
        m_bill = m_savedHKBill;
        m_hkSaved = false;
        m_savingOverlay->hide();
        Notifier::warning(this, saveTitle, tr("Arve saatmine Tervisekassasse ebaõnnestus:\n\n%1").arg(detail));
        return false;
    };
    const auto stop = [this](const QString &title, const QString &text) {
        Notifier::warning(this, title, text);
        m_savingOverlay->hide();
        return false;
    };
    Socket *link = Socket::instance();
    if (!link)
        return stop(saveTitle, BillChanges::notSentText());
    Data::Response answer{QString()};
    if (MispXteeDialog::directXteeMode()) {
        if (Questions::ask(this, kindTitle, tr("Kas edastame selle arve Tervisekassasse?"), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Yes)
            == QMessageBox::Yes) {
            Data::Request request(Data::XteeType, QString());
            request.setParameter(QStringLiteral("action"), treatment ? 34 : 7);
            request.setParameter(QStringLiteral("clinic2"), QVariant(regNo));
            request.setParameter(QStringLiteral("list"), QStringLiteral("HKbill"));
            request.setParameter(QStringLiteral("bill"), QVariant::fromValue(m_savedHKBill));
            answer = link->call(this, request, FundCallTimeoutMs);
        }
    } else {
        const XteeSession &session = XteeSession::installed();
        // The signer callback may be unset, and calling an empty one would throw, so it is tested
        // first. Without a card, or with another way of logging in, the sending ends before any
        // request.
        IdCardSigner *card = session.signer ? session.signer() : nullptr;
        if (session.authType() != Data::IdCardAuthMethod || !card)
            return stop(kindTitle, tr("Proteesiarve saatmiseks Tervisekassasse tuleb Zuvelo programmi siseneda ID kaardiga!"));
        const QByteArray certificate = session.signerCertificate();
        Data::Request request(Data::MISPType, QString());
        request.setParameter(QStringLiteral("cert"), QVariant(certificate));
        request.setParameter(QStringLiteral("action"), treatment ? 16 : 7);
        request.setParameter(QStringLiteral("clinic"), QVariant(regNo));
        request.setParameter(QStringLiteral("user"), QVariant(Socket::user().ssid()));
        request.setParameter(QStringLiteral("list"), QStringLiteral("HKbill"));
        request.setParameter(QStringLiteral("bill"), QVariant::fromValue(m_savedHKBill));
        const Data::Response first = link->call(this, request, FundCallTimeoutMs);
        // The first call only fetches what is to be signed, so a successful answer without data is
        // as useless as an error.
        if (first.status() != Data::StatusSuccess || first.data().toByteArray().isEmpty())
            return stop(kindTitle, tr("Proteesiarve saatmine Tervisekassasse ebaõnnestus!\n%1").arg(first.data().toString()));
        // Only a digest is ever signed, and the user sees what before giving the PIN.
        const QByteArray challenge = QByteArray::fromBase64(first.data().toByteArray());
        if (digestHashKind(challenge.size()) < 0)
            return stop(saveTitle, tr("Tervisekassa allkirjastatav andmeplokk ei ole räsi. Arvet ei allkirjastatud."));
        QString pin = session.askPin(this, tr("Allkirjastatakse Tervisekassale saadetav arve\nArve: %1%2\nSumma: %3")
                                               .arg(QString::fromUtf8(m_savedHKBill.serialNo()),
                                                    QString::fromUtf8(m_savedHKBill.billNo()),
                                                    QString::number(m_savedHKBill.billSum(), 'f', 2)));
        // No PIN means the user backed out, so the sending ends without a warning; the bill has
        // not been signed.
        if (pin.isEmpty()) {
            m_savingOverlay->hide();
            return false;
        }
        // The PIN is wiped before the result is looked at, so the way out on a signing error
        // passes the wiping too.
        const FundSignature signature = signFundChallenge(card, pin, challenge, certificate);
        wipeText(pin);
        if (signature.signature.isEmpty())
            return stop(saveTitle, signature.error);
        // The same request goes out again with another action and the signature added. The
        // certificate, the clinic, the user and the bill thus stay exactly those of the first
        // call.
        request.setParameter(QStringLiteral("action"), 2);
        request.setParameter(QStringLiteral("value"), QVariant(signature.signature.toBase64()));
        answer = link->call(this, request, FundCallTimeoutMs);
    }
    if (answer.status() != Data::StatusSuccess) {
        // This one code is not a failure: the Fund already has a bill of this number, so it is
        // marked as sent. No reimbursed sum is known on this path, and the amounts stay as they
        // are.
        if (!answer.data().toString().contains(QLatin1String("ZHYE01.052")))
            return failed(answer.data().toString());
        Notifier::information(this, saveTitle,
                              tr("Kuna selle numbriga arve on juba varem Tervisekassasse edastatud, siis märgitakse see ka "
                                 "Zuvelos edastatuks!"));
        return markBenefitBillSent();
    }
    const QString content = QString::fromUtf8(answer.parameter(QStringLiteral("content")).toByteArray());
    QDomDocument document;
    QString reimbursed;
    // A reply that cannot be read says nothing of the bill's fate at the Fund: it stays stored
    // and unsent until the status check tells.
    if (content.isEmpty() || !document.setContent(content, false))
        return stop(saveTitle, tr("Tervisekassa vastust ei õnnestunud lugeda. Arve on salvestatud, kuid edastatuks märkimata.\n"
                                  "Palun kontrollige arve seisu tegevusega \"Kontrolli arve staatust Tervisekassast\"."));
    {
        const QDomElement body = answerBody(document);
        const QDomElement item = Data::xmlPathElement(body, QStringLiteral("arved/item"));
        reimbursed = Data::xmlPathText(item, QStringLiteral("hyv_summa"));
        // Only an existing item with an explicit "false" counts as a refusal. Its faults are
        // joined as lines of code and message, and the stored bill is put back.
        if (!item.isNull() && Data::xmlPathText(item, QStringLiteral("arve_salvestatud")) == QLatin1String("false")) {
            QStringList errors;
            const QDomElement faults = item.firstChildElement(QStringLiteral("vead"));
            for (QDomElement e = faults.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                errors << QStringLiteral("%1 - %2").arg(Data::xmlPathText(e, QStringLiteral("kood")), Data::xmlPathText(e, QStringLiteral("teade")));
            return failed(errors.join(QLatin1Char('\n')));
        }
    }
    Notifier::information(this, saveTitle,
                          reimbursed.isEmpty() ? tr("Arve saatmine Tervisekassasse õnnestus!")
                                               : tr("Arve saatmine Tervisekassasse õnnestus!\nHüvitatav summa: %1").arg(reimbursed));
    const double sum = reimbursed.toDouble();
    const QByteArray type = m_savedHKBill.appType();
    const QByteArray profile = m_savedHKBill.appProfile();
    // A missing sum reads as 0 and changes nothing; testing for zero first also matters because
    // qFuzzyCompare does not work near zero. The amounts are split only for these two pairs of
    // type and profile.
    if (!isNearZero(sum) && !qFuzzyCompare(sum, m_bill.billSum())
        && ((type == "33" && profile == "A66") || (type == "31" && profile == "A67"))) {
        // Must come before the marking: it puts the reimbursed sum and rows into m_savedHKBill,
        // from which markBenefitBillSent makes the bill it stores.
        changeHyvitisAmounts(sum);
    }
    return markBenefitBillSent();
}

// Works on m_savedHKBill alone and leaves m_bill untouched, as that may by now be the patient's
// own bill. The copy holds the sent status even if storing fails; in that case the overlay is
// hidden and the caller gets false.
bool BillDialog::markBenefitBillSent()
{
    Data::Bill sent = m_savedHKBill;
    sent.setAction(Data::BillChangeAction);
    sent.setStatus(Data::BillStatus(sent.billId(), Data::BillSentToFund));
    // A copy of the parameters, so it has to be set back after the insert; the other parameters
    // are kept.
    Data::StringMap parameters = sent.parameters();
    parameters.insert(QStringLiteral("xtee"), QStringLiteral("1"));
    sent.setParameters(parameters);
    m_savedHKBill = sent;
    if (BillChanges::store(this, Data::BillType, QVariant::fromValue(sent), sent.billId(), [](const Data::Bill &stored) {
            return stored.status().status() == Data::BillSentToFund && stored.parameter(QStringLiteral("xtee")) == QLatin1String("1");
        }))
        return true;
    m_savingOverlay->hide();
    return false;
}

// ---- the reimbursed benefit ----

void BillDialog::changeHyvitisAmounts(double sum)
{
    // Splits one benefit bill in two: m_savedHKBill is cut to the reimbursed sum, while m_bill
    // becomes the patient's bill with the full rows and that sum as a discount. For 100 with 80
    // reimbursed, the first becomes 80 and the second lists 100 with a discount of 80.
    buildAllPages();
    // Over the clinic's own X-tee link the benefit left is asked again at once; what it says
    // comes later, through the widget's limits.
    if (const BillHooks &hooks = BillHooks::installed(); hooks.recheckBenefit && MispXteeDialog::directXteeMode())
        hooks.recheckBenefit(ui.protees);
    m_savedHKBill.setBillSum(sum);
    // Taken before the spreading, because the patient's rows need the original prices and not the
    // cut ones.
    const Data::BillRowList before = m_savedHKBill.rows();
    m_savedHKBill.setRows(spreadFundSum(before, sum));
    BillsRowModel *model = patientRows();
    if (!model)
        return;
    // An earlier saved cash bill is taken up again as m_bill. Clearing the flag makes sure this
    // happens once for each saving.
    if (m_cashSaved) {
        m_cashSaved = false;
        m_bill = m_savedCashBill;
    }
    if (before.isEmpty())
        return;
    // Each row is a copy, so the Fund's rows keep their own code and multiplier. The patient's row
    // drops the second multiplier, gets the "HK" mark and takes the cash code if it has one.
    for (Data::BillRow row : before) {
        row.setMultiplier2(QByteArray());
        Data::StringMap marks = row.parameters();
        marks.insert(QStringLiteral("HK"), QStringLiteral("true"));
        const QString cashCode = marks.value(QStringLiteral("cashCode"));
        if (!cashCode.isEmpty())
            row.setServiceCode(cashCode.toLatin1());
        row.setParameters(marks);
        model->appendRow(row);
        // The appended row is the last one, hence rowCount() - 1. Its service code is then also
        // set through the model as an edit, after the row is in place.
        model->setData(model->index(model->rowCount() - 1, 2), QString::fromLatin1(row.serviceCode()), Qt::EditRole);
    }
    model->recalcTotal();
    m_bill.setPayor(Data::Bill::PatientPayor);
    // An id of 0 is a bill not stored yet, so it gets 1, and a stored one gets 2.
    m_bill.setAction(m_bill.billId() != 0 ? 2 : 1);
    // Stores what remains of the limit after this sum: 60 with 45.5 used gives "14.5". The format
    // keeps six significant digits, so 1234.567 becomes "1234.57". Without a positive limit the
    // parameter is left alone.
    if (m_raviLimit > 0 && m_appoint.appProfile() == "A66")
        setBillParameter(QStringLiteral("HKlimit"), QString::number(m_raviLimit - sum, 'g', 6));
    else if (m_protLimit > 0)
        setBillParameter(QStringLiteral("HKlimit"), QString::number(m_protLimit - sum, 'g', 6));
    const QString shown = QString::number(sum, 'g', 6);
    ui.editDiscountText->setText(tr("Hambaravi hüvitis"));
    ui.billTotal_HKPaid->setText(shown);
    ui.patientDiscount->setText(shown);
    // Called outright, so the handler runs even when the field already held this text and setting
    // it changes nothing. It has to come before billTotal_3 is read below.
    on_patientDiscount_textChanged(shown);
    if (m_bill.status().status() == Data::BillPaid && !isNearZero(ui.billTotal_3->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble()))
        m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillApproved));
    // Saving comes last, once the rows, payor, discount and status are all in place. It concerns
    // the patient's bill; the Fund's copy is stored afterwards by markBenefitBillSent.
    on_billSave_clicked();
}
