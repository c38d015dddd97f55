// Saving the bill editor's pages: the checks (the Fund's rules included), the record each page
// becomes, storing them one after the other and what the editor does afterwards. Each page is
// stored as every change of a bill is (`BillPageSave`): a refused page is sent again by the next
// click, and a page whose answer never came is sent again under its first request id.

#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/billeditor/billsettings.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billowner.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/formedits.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QHostInfo>
#include <QSysInfo>

namespace {

// The fund page and the patient page wait a minute, the goods page twenty seconds.
constexpr int BillTimeoutMs = 60000;
constexpr int GoodsTimeoutMs = 20000;
// Ten seconds to read the stored bill back. Running out of them costs only the refreshed view, as
// the pages are stored by then.
constexpr int RereadTimeoutMs = 10000;

// One value for the whole process: setSaveTimeout writes it and storePage reads it. Zero, the
// start value, leaves each page its own time-out.
int &saveTimeoutOverride()
{
    static int ms = 0;
    return ms;
}

// A page that was not built (null model) counts as empty, so the checks and the storing pass over
// it alike.
bool hasRows(const BillsRowModel *model)
{
    return model && model->rowCount() > 0;
}

// Reads a sum as the form shows it: "12,50" becomes "12.50" and gives 12.5. Empty or unreadable
// text gives 0, which the callers take as an ordinary sum.
double number(const QString &text)
{
    return QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The Fund's code lists of the checks, matched by whole code.
bool listed(const char *list, const QByteArray &code)
{
    // Splitting first is what makes the match whole: "5240" is not found in "52400,52402", though
    // it is a part of both.
    return QByteArray(list).split(',').contains(code);
}

// The Adult33 lists serve type 33 bills of patients of 19 or more: codes of the first need the DMF
// field filled, codes of the second need a tooth formula.
const char *const Adult33Dmf = "52400,52402,52412";
const char *const Adult33Formula = "52405,52413,52414,52417,52418,52419,52422,52424,52426,52427,52428,52429,52430,"
                                   "52432,52433,52440,52441,52442,52450,52451,52452,52453,52457";
const char *const RangeCodes = "52425";
// The A66 lists serve profiles A66 and A68 when m_newRTA is off. They part the codes by what each
// needs: the DMF field, exactly one tooth, or one tooth or a range.
const char *const A66Dmf = "52400,52412";
const char *const A66Single = "52405,52409,52411,52415,52416,52417,52418,52419,52420,52421,52422,52423,52424,52426,"
                              "52427,52428,52429,52430,52431,52432,52433,52434,52435,52436,52437,52438,52439,52442,"
                              "52443,52446,52447,52450,52451,52452,52453,52465,52466,52632";
const char *const A66FormulaOrRange = "52408,52410,52413,52414,52440,52441,52444,52445,52448,52449,52454,52455,52457";
const char *const NewRulesDmf = "52400,52402,52412";

// The codes of a type 31 bill that need a tooth formula. Only the spans written out count: 52524
// and 52526 are in, 52525 between them is not. A code that is not a number needs none.
bool adult31Formula(const QByteArray &code)
{
    bool ok = false;
    const int value = code.toInt(&ok);
    if (!ok)
        return false;
    return value == 52502 || (value >= 52516 && value <= 52524) || (value >= 52526 && value <= 52540) || value == 52545
           || value == 52548 || value == 52549 || (value >= 52550 && value <= 52552) || (value >= 52571 && value <= 52575);
}

// The formula's kind is read from its punctuation alone: "14-16" is a range, "14,15" a list and
// "14" a single tooth. "14-16,21" is both a range and a list, which the type 31 and 33 checks
// refuse.
bool isRange(const QByteArray &formula)
{
    return formula.contains('-');
}

bool isList(const QByteArray &formula)
{
    return formula.contains(',');
}

bool isSingle(const QByteArray &formula)
{
    return !formula.isEmpty() && !isRange(formula) && !isList(formula);
}

QString rowParameter(const Data::BillRow &row, const QString &key)
{
    return row.parameters().value(key);
}

// Folds the city's name and the postal code into the address line. Call it once for a record: a
// second call would append them again.
void rewriteStreet(Data::Clinic &clinic)
{
    clinic.setAddress(QStringLiteral("%1, %2, %3").arg(clinic.address(), RegionModel::name(clinic.city()), clinic.zip()));
}

} // namespace

// The first source that applies wins: the clinic's own prefix, the two-digit year, the four-digit
// year, the custom text. With none of them the prefix is empty.
QByteArray billNumberPrefix(quint16 clinicId)
{
    const QString own = ClinicListModel::clinic(clinicId).parameter(QStringLiteral("BillPrefix")).toString();
    if (!own.isEmpty())
        return own.toLatin1();
    const int year = Socket::dateTime().date().year();
    // Padded to two digits, so that 2005 gives "05" and not "5".
    if (BillSettings::flag("Bills/prefix2"))
        return QByteArray::number(year % 100).rightJustified(2, '0');
    if (BillSettings::flag("Bills/prefix4"))
        return QByteArray::number(year);
    if (BillSettings::flag("Bills/prefixCustom"))
        return BillSettings::value("Bills/prefix", QString()).toString().toLatin1();
    return QByteArray();
}

// Applies to the pages stored from now on in every editor; zero or less gives the pages their own
// time-outs back.
void BillDialog::setSaveTimeout(int ms)
{
    saveTimeoutOverride() = ms;
}

// Ends a save that was refused: tells why and takes the busy layer down. It returns nothing, so
// that the save can leave with "return endSave(...)". An empty title falls back to the general
// one.
void BillDialog::endSave(const QString &text, const QString &title)
{
    Notifier::warning(this, title.isEmpty() ? tr("Arve salvestamine") : title, text);
    if (m_savingOverlay)
        m_savingOverlay->hide();
}

// A visible text field decides alone, even when the choice beside it is filled in. Visibility is
// asked relative to the dialog, so an editor that is itself not shown gets the same answer.
bool BillDialog::reasonGiven(QComboBox *choice, QLineEdit *field) const
{
    if (field->isVisibleTo(this))
        return !field->text().trimmed().isEmpty();
    return choice->isVisibleTo(this) && !choice->currentText().trimmed().isEmpty();
}

// The checks come first, then the patient, goods and fund pages are stored in that order. A page
// that fails ends the save, while those before it keep their saved flags, so the next click takes
// up at the failed page and does not store the earlier ones twice.
void BillDialog::on_billSave_clicked()
{
    buildAllPages();
    const bool sendWish = m_approveAndSend;
    // The wish is used up at once: a save refused below must not leave it behind for a later,
    // ordinary click.
    m_approveAndSend = false;
    BillsRowModel *fund = fundRows();
    BillsRowModel *cash = patientRows();
    BillsRowModel *goods = goodsRows();
    if (!hasRows(fund) && !hasRows(cash) && !hasRows(goods))
        return endSave(tr("Arve read on sisestamata."));
    // fundChecksPass tells the user itself what is wrong, so no second message is given here.
    if (hasRows(fund) && !fundChecksPass())
        return;

    const bool credit = m_bill.isCredit();
    if (BillSettings::flag("Bills/allowOneDiscount")) {
        // A row counts as discounted as soon as multiplier2 holds any text, whatever its value.
        const auto rowDiscount = [](BillsRowModel *model) {
            for (const Data::BillRow &row : model->rows()) {
                if (!row.multiplier2().isEmpty())
                    return true;
            }
            return false;
        };
        const QString both = tr("Soodustust ei saa korraga märkida nii ridadele kui ka arve lõppsummale");
        if (hasRows(cash) && !ui.patientDiscount->text().isEmpty()) {
            if (rowDiscount(cash))
                return endSave(both);
        } else if (hasRows(goods) && !ui.patientDiscount_2->text().isEmpty() && rowDiscount(goods)) {
            return endSave(both);
        }
    }

    // The bill discount: never negative, never above the sum, on an ordinary bill.
    const QString aboveSum = tr("Soodustuse summa ei saa olla suurem arve summast!");
    // The sum a discount is measured against includes the VAT: with 100,00 and 24,00 on the page,
    // 124 passes and 124,01 is refused. With `absolute` the sizes are compared without their
    // signs, so a credit note of -50 takes a discount of -50 but not one of -60.
    const struct
    {
        BillsRowModel *model;
        QLineEdit *discount;
        double sum;
        bool absolute;
    } pages[] = {{cash, ui.patientDiscount, number(ui.billTotal_2->text()) + number(ui.billTotal_vat->text()), true},
                 {goods, ui.patientDiscount_2, number(ui.billTotal_5->text()) + number(ui.billTotal_vat2->text()), false}};
    for (const auto &page : pages) {
        const QString text = page.discount->text().trimmed();
        if (!hasRows(page.model) || text.isEmpty())
            continue;
        const Money::Discount typed = Money::readDiscount(text);
        const double value = typed.value;
        if (!credit && value < 0)
            return endSave(tr("Soodustus ei saa olla negatiivne!"));
        // A percentage is compared with 100 and not with the page's sum, so 100 % passes whatever
        // the sum is.
        if (typed.percent) {
            if (!credit && value > 100)
                return endSave(aboveSum);
        } else if (page.absolute ? qAbs(value) > qAbs(page.sum) : value > page.sum) {
            return endSave(aboveSum);
        }
    }
    for (BillsRowModel *model : {cash, goods}) {
        if (hasRows(model) && !rowDiscountsValid(model->rows()))
            return endSave(tr("Rea soodustus ei saa olla suurem kui rea summa"));
    }
    // A reason on either page is enough, and a chosen contract stands in for one. The reason is
    // asked for only when there is a discount and the setting demands it.
    if (!reasonGiven(ui.discountCombo, ui.editDiscountText) && !reasonGiven(ui.discountCombo_2, ui.editDiscountText2)
        && hasDiscount() && BillSettings::flag("Bills/discountTextMandatory") && ui.contractCombo->currentText().isEmpty())
        return endSave(tr("Soodustuse põhjenduse märkimine on kohustsulik!"));

    if (hasRows(fund)) {
        for (const Data::BillRow &row : fund->rows()) {
            if (row.serviceCode().isEmpty() || row.serviceDesc().isEmpty())
                return endSave(tr("Tervisekassa arve read on vigased.\nPuudub teenuse kood või kirjeldus"));
            if (!row.visitDate().isValid())
                return endSave(tr("Tervisekassa arvel peab ridade kuupäevad olema märgitud!"));
            // The tolerance takes a rounding remainder such as 1e-15 for zero, which a plain
            // comparison with 0 would let through.
            if (qAbs(row.amount()) <= 1e-12 || row.amount() < 0)
                return endSave(tr("Tervisekassa arvel peab olema kogus suurem kui 0!"));
        }
    }
    if (hasRows(cash)) {
        for (const Data::BillRow &row : cash->rows()) {
            if (row.serviceCode().isEmpty() || row.serviceDesc().isEmpty())
                return endSave(tr("Müügiarve read on vigased.\nPuudub teenuse kood või kirjeldus"), tr("Müügiarve salvestamine"));
        }
    }
    if (hasRows(goods)) {
        for (const Data::BillRow &row : goods->rows()) {
            if (row.serviceCode().isEmpty() || row.serviceDesc().isEmpty())
                return endSave(tr("Kauba arve read on vigased.\nPuudub kauba kood või kirjeldus"), tr("Kauba arve salvestamine"));
        }
    }

    {
        // Written before the `before` copy is taken below, so the host name stays on the bill even
        // when the billing lock rolls the record back.
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(QStringLiteral("host"), QSysInfo::machineHostName());
        m_bill.setParameters(parameters);
    }

    // Once a save has gone through, another click skips the storing and goes straight to the
    // closing steps.
    if (!m_approved) {
        // The record as it was before this save touched its dates, issuers and rows; a closed
        // billing period puts it back whole.
        const Data::Bill before = m_bill;
        // An editor never shown saves without its busy layer: there is no one to see it.
        if (!m_unattended || isVisible()) {
            m_savingOverlay->setSubTitle(QString());
            m_savingOverlay->show();
        }
        const QDate today = Socket::dateTime().date();
        // A pay date before 2008 is taken as not filled in, and only on a stored, approved bill.
        // It is then set from the clinic's due-date setting.
        if (m_bill.billId() != 0 && m_bill.status().status() == Data::BillApproved && ui.payDate->date() < QDate(2008, 1, 1)) {
            // The setting is either one of the four named terms, whose buttons are checked on both
            // pages, or a number of days: "21" gives today plus 21. Text that is neither counts as
            // 0 days, which is today.
            const QByteArray due = BillSettings::value("Bills/dueDate", QByteArray("p7")).toByteArray();
            const QList<QPair<QByteArray, QPair<QRadioButton *, QRadioButton *>>> choices = {
                {"p7", {ui.p7, ui.p7_2}}, {"p14", {ui.p14, ui.p14_2}}, {"k1", {ui.k1, ui.k1_2}}, {"k3", {ui.k3, ui.k3_2}}};
            bool checked = false;
            for (const auto &choice : choices) {
                if (choice.first == due) {
                    choice.second.first->setChecked(true);
                    choice.second.second->setChecked(true);
                    checked = true;
                }
            }
            if (!checked)
                ui.payDate->setDate(today.addDays(due.toInt()));
        }
        // An ordinary bill that is not approved carries no closing date; a credit note keeps the
        // one it has.
        if (m_bill.status().status() != Data::BillApproved && !credit)
            m_bill.setBillClosed(QDate());
        // An action given earlier stays; only a bill without one is marked new or changed, by
        // whether it has an id.
        if (m_bill.action() == Data::BillNoAction)
            m_bill.setAction(m_bill.billId() == 0 ? Data::BillNewAction : Data::BillChangeAction);
        // Must run before composePage, which writes the chosen treatment type onto the bill: the
        // choice of issuer depends on that type still differing from the bill's.
        chooseIssuers();
        // The shared record carries no rows, and each page adds its own in composeRows. Left in,
        // the rows the editor was opened with would stay in the model copy taken below.
        m_bill.setRows({});
        // The status and closing date as they stand before "closeCash" may approve the bill;
        // restore() puts these two back.
        const Data::BillStatus keptStatus = m_bill.status();
        const QDate keptClosed = m_bill.billClosed();
        // The billing lock is asked before anything is sent: no page of a closed period is stored.
        for (const QDate &closed : {before.billClosed(), keptClosed}) {
            if (AccessRights::instance()->isBillingLocked(closed)) {
                // Nothing has been sent yet, so putting the record back undoes all that this click
                // did to it.
                m_bill = before;
                return endSave(tr("Arveldusperiood arvele kuupäevaga %1 on suletud!").arg(closed.toString(QStringLiteral("dd.MM.yyyy"))));
            }
        }
        if ((hasRows(cash) || hasRows(goods)) && m_bill.billId() == 0 && hasRows(fund) && m_bill.status().status() == Data::BillOpen
            && BillSettings::flag("Bills/closeCash")) {
            // With "closeCash" a new open bill that also has fund rows is approved and closed
            // today for the page stored first. restore() then brings the kept status back, so that
            // the fund page, stored last, goes out open.
            m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillApproved));
            m_bill.setBillClosed(today);
            ui.dateEnd->setDate(today);
        }
        {
            Data::StringMap parameters = m_bill.parameters();
            const QDate closed = m_bill.billClosed();
            // Kroons only for a bill approved and closed before the first euro day; an open bill,
            // or one without a closing date, is in euros.
            parameters.insert(QStringLiteral("cur"), m_bill.status().status() == Data::BillApproved && closed.isValid() && closed < BillSettings::firstEuroDay()
                                                         ? QStringLiteral("EEK")
                                                         : QStringLiteral("EUR"));
            m_bill.setParameters(parameters);
        }
        // What the pages have in common, taken after the issuers, the currency and the possible
        // approval are set. A page's composing starts from this record or from what restore()
        // makes of it.
        const Data::Bill model = m_bill;
        // composePage writes a page's clinic, sums, type and rows straight into m_bill. Without
        // this step the fund bill would carry over values of the patient page, such as its
        // discount reason.
        const auto restore = [&] {
            m_bill = model;
            m_bill.setStatus(keptStatus);
            m_bill.setBillClosed(keptClosed);
            ui.dateEnd->setDate(keptClosed);
        };

        if (hasRows(cash) && !m_cashSaved) {
            composePage(PatientPage);
            // storePage sends m_bill as composed, so restore() may come only after it. It comes
            // before the outcome is looked at, so that a refused page leaves the shared record
            // clean for the next click too.
            const Sent sent = storePage(PatientPage, BillTimeoutMs, m_savedCashBill);
            restore();
            if (sent != Sent::Stored)
                return;
            // From here on a failure of a later page does not send this one again.
            m_cashSaved = true;
        }
        if (hasRows(goods) && !m_goodsSaved) {
            composePage(GoodsPage);
            const Sent sent = storePage(GoodsPage, GoodsTimeoutMs, m_savedGoodsBill);
            restore();
            if (sent != Sent::Stored)
                return;
            m_goodsSaved = true;
        }
        restore();

        if (hasRows(fund) && !m_hkSaved) {
            // A limit of 0 means none. The other pages may be stored by now; their flags keep them
            // from going out again once the sum is corrected.
            if (m_maxTotal > 0 && number(ui.billTotal->text()) > m_maxTotal)
                return endSave(tr("Arve summa ei saa olla suurem kui %1!").arg(QString::number(m_maxTotal, 'f', 2)));
            composePage(FundPage);
            const Sent sent = storePage(FundPage, BillTimeoutMs, m_savedHKBill);
            if (sent != Sent::Stored) {
                restore();
                return;
            }
            m_hkSaved = true;
            // An approved bill that is to go to the Fund is handed on here. The steps below,
            // setting m_approved among them, are not run on this path.
            if (m_savedHKBill.status().status() == Data::BillApproved && sendWish) {
                sendToFund(MispXteeDialog::Query::RtaBill, QByteArray(), tr("Arve edastamine Tervisekassasse..."));
                return;
            }
            const QByteArray kind = m_savedHKBill.appType();
            // Types 31 and 33 have a benefit limit each, and a limit of 0 switches its step off.
            // When sendBenefitBill returns false the save ends here, with the page flagged as
            // stored.
            if (m_savedHKBill.status().status() == Data::BillApproved
                && ((m_protLimit > 0 && kind == "31") || (m_raviLimit > 0 && kind == "33")) && !sendBenefitBill(m_savedHKBill))
                return;
        }
    }

    // A patient bill marked "manualAdd" becomes the editor's bill, with the id and number the
    // server gave it.
    if (m_savedCashBill.billId() != 0 && m_savedCashBill.parameter(QStringLiteral("manualAdd")) == QLatin1String("true"))
        m_bill = m_savedCashBill;
    if (m_refreshParentBills) {
        if (BillListOwner *owner = BillOwners::of(parentWidget()).list)
            owner->reloadBills();
    }
    if (hasRows(cash) || hasRows(goods))
        m_bill.setPayor(Data::Bill::PatientPayor);
    m_approved = true;
    // Stored: what the form holds now is nothing to lose.
    m_edits->reset();

    if (m_closeAfterSave) {
        m_savingOverlay->hide();
        // When a payment is to follow the approval, the editor stays open for it.
        if (!m_payAfterApprove)
            close();
        return;
    }
    // Kept open: the stored bill is shown again as the server holds it.
    const quint32 reread = m_cashSaved ? m_savedCashBill.billId() : m_goodsSaved ? m_savedGoodsBill.billId() : m_savedHKBill.billId();
    Data::BillList found;
    // Without a link or a stored id the list stays empty, and the form is left as it is: the pages
    // are stored in any case, only the fresh view is missing.
    if (Socket *link = Socket::instance(); link && reread != 0) {
        Data::Request request(Data::BillListType);
        request.setParameter(QStringLiteral("billId"), reread);
        found = link->call(this, request, RereadTimeoutMs).data().value<Data::BillList>();
    }
    m_savingOverlay->hide();
    if (found.size() == 1)
        showStoredBill(found.first());
}

void BillDialog::showStoredBill(const Data::Bill &stored)
{
    // The editing is through: what it stored is the server's bill now, shown as an editor opened
    // on that bill shows it, and a change of it stores its page again. What this editing stored
    // and approved stays told (the approval's payment goes on from it).
    m_bill = stored;
    // With the flags and saved bills cleared, the bill on show counts as not yet saved. Left set,
    // the flags would make a later save pass over its changed page.
    m_hkSaved = m_cashSaved = m_goodsSaved = false;
    m_savedHKBill = m_savedCashBill = m_savedGoodsBill = Data::Bill();
    // An attempt still counted as unknown would make BillPageSave::store send the old page again
    // before the new one.
    for (SaveAttempts &attempts : m_pageSaves)
        attempts.settle();
    const int kind = m_bill.type();
    // Both arrays are indexed by Page, and the stored bill's type is compared with the same
    // numbers, so the three orders must stay alike.
    QWidget *const pages[3] = {ui.tab_tk, ui.tab_bill, ui.tab_products};
    BillsRowView *const views[3] = {ui.billView, ui.billView_2, ui.billView_3};
    for (int page = FundPage; page <= GoodsPage; ++page) {
        if (page == kind)
            continue;
        // One record belongs to one page. The rows of the other two are emptied, so that hasRows
        // passes over them in a later save instead of storing them again.
        if (BillsRowModel *rows = views[page]->rowModel())
            rows->reset(m_appoint, Socket::clinic().id(), {});
        setPageEnabled(pages[page], false);
    }
    showStoredHeader();
    if (kind == FundPage) {
        ui.billPrint->setEnabled(true);
        ui.billPDF->setEnabled(true);
    } else if (kind == PatientPage) {
        ui.billEmail->setEnabled(true);
    }
    showStoredComment();
    showBillFields();
    makeRowModels();
    setReadOnly();
    updateActionButtons();
    // The type comes from the server's record, so it is checked against the array's bounds before
    // it is used as an index, and the page must still be among the tabs.
    if (kind >= FundPage && kind <= GoodsPage && ui.billTab->indexOf(pages[kind]) >= 0)
        ui.billTab->setCurrentWidget(pages[kind]);
    // Comes last, after the calls above have filled the form again, so that what they changed does
    // not count as the user's edits.
    m_edits->reset();
}

// Sends m_bill as composePage left it and leaves the server's version in `stored`. Refused and
// Unknown both end the save, and the busy layer is down by then in either case.
BillDialog::Sent BillDialog::storePage(Page page, int timeoutMs, Data::Bill &stored)
{
    Socket *link = Socket::instance();
    // Asked before anything goes out, so that a link that is down is a plain refusal and not a
    // page with an unknown outcome.
    if (!link || link->linkState() != Socket::Connected || !link->isAuthorized()) {
        endSave(LinkTexts::linkDown(), BillPageSave::title(page));
        return Sent::Refused;
    }
    if (saveTimeoutOverride() > 0)
        timeoutMs = saveTimeoutOverride();
    // In a run of bills the patient page is only sent here, and its answer is taken up later by
    // the receiver of the Sending. Stored then means handed over: `stored` is the bill as sent, so
    // a new one has no id yet.
    if (m_pageStore && page == PatientPage) {
        m_pageStore(BillPageSave::send(m_bill, timeoutMs));
        stored = m_bill;
        m_storedBills << stored;
        return Sent::Stored;
    }
    // The attempts belong to the editor and outlive the click: a page whose answer was lost is
    // sent again under its first request id by the next one. `stored` goes in as well as out, and
    // a bill already in it is changed instead of added twice.
    const BillChanges::Outcome outcome = BillPageSave::store(this, m_bill, timeoutMs, m_pageSaves[page], stored);
    if (outcome == BillChanges::Outcome::Stored) {
        m_storedBills << stored;
        return Sent::Stored;
    }
    if (m_savingOverlay)
        m_savingOverlay->hide();
    return outcome == BillChanges::Outcome::Unknown ? Sent::Unknown : Sent::Refused;
}

// ---- the Fund's checks ----

bool BillDialog::fundChecksPass()
{
    const QString title = tr("Arve salvestamine");
    // Returns false after the warning, so that a check can tell the reason, move the focus and end
    // in a single return.
    const auto refuse = [this, &title](const QString &text, QWidget *focus = nullptr) {
        Notifier::warning(this, title, text);
        if (focus)
            focus->setFocus();
        return false;
    };
    // Yes is the default button, so a bare Enter accepts the exception asked about.
    const auto askYes = [this, &title](const QString &text) {
        return Questions::ask(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    const QByteArray type = ui.type->currentData().toString().toLatin1();
    const QByteArray profile = ui.profile->currentData().toString().toLatin1();
    const QString diagnoses[4] = {ui.diag1->text(), ui.diag2->text(), ui.diag3->text(), ui.diag4->text()};
    const QString marks[4] = {ui.diagAddl1->currentText(), ui.diagAddl2->currentText(), ui.diagAddl3->currentText(),
                              ui.diagAddl4->currentText()};
    const QString dmf = ui.diagVal1->currentText();
    const qint8 age = qint8(m_appoint.appPat().age());
    const bool detainee = isDetaineeClinic(m_appoint.appClinicId());
    const bool specialties = BillSettings::flag("Specialtys/enabled");
    // Administrators pass over the row checks of types 31 and 33 and are asked, not refused, at
    // the age limit. The other checks hold for them too.
    const bool privileged = Socket::user().level() & Data::User::AdministratorLevel;
    const Data::BillRowList rows = fundRows()->rows();
    const QList<QByteArray> typesOfRules = {"4", "10", "11", "3", "34", "35"};

    // The list's "0" entry counts as no choice, as an empty one does.
    if (type.isEmpty() || type == "0")
        return refuse(tr("Raviteenuse tüüp on valimata."), ui.type);
    bool anyDiagnosis = false;
    for (const QString &diagnosis : diagnoses)
        anyDiagnosis = anyDiagnosis || !diagnosis.isEmpty();
    if (!anyDiagnosis)
        return refuse(tr("Tervisekassa arvele on vajalik märkida vähemalt üks diagnoos."), ui.diag1);
    // Type 1 passes only with profile A36 or A54, with specialties switched on, or at a detainee
    // clinic.
    if (type == "1" && profile != "A36" && profile != "A54" && !specialties && !detainee)
        return refuse(tr("Tervisekassa arvel ei tohi raviteenuse tüüp olla \"1 - Ambulatoorne\"."), ui.type);
    if (type != "33") {
        for (int i = 0; i < 4; ++i) {
            if (!diagnoses[i].isEmpty() && marks[i].isEmpty())
                return refuse(tr("Diagnoosi esmane/korduvhaigestumine määramata."));
        }
    }
    // The check above is content with a diagnosis in any of the four fields; this one asks for the
    // first, so a bill with only the second filled is refused here.
    if (diagnoses[0].isEmpty())
        return refuse(tr("Diagnoos number 1 on märkimata."));
    for (const QString &diagnosis : diagnoses) {
        if (diagnosis == QLatin1String("CUSTOM"))
            return refuse(tr("Kontrollige diagnoose."));
    }
    for (const QString &diagnosis : diagnoses) {
        // Comes before the codes are looked up, so that two codes typed into one field get a
        // message of their own and not the general one.
        if (diagnosis.contains(QLatin1Char(',')))
            return refuse(tr("Kontrollige diagnoose - koma?."));
    }
    for (const QString &diagnosis : diagnoses) {
        if (!diagnosis.isEmpty() && !RhkModel::codeExists(diagnosis))
            return refuse(tr("Kontrollige diagnoose."));
    }
    const auto formulaMessage = [](const QByteArray &code) {
        return tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hambavalem!").arg(QString::fromLatin1(code));
    };
    const auto rangeMessage = [](const QByteArray &code) {
        return tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hammaste vahemik!").arg(QString::fromLatin1(code));
    };
    const auto dmfMessage = [](const QByteArray &code) {
        return tr("Teenuse koodi \"%1\" kasutamisel on vaja märkida DMF!").arg(QString::fromLatin1(code));
    };
    const auto rangeOrListMessage = [](const QByteArray &code) {
        return tr("Teenuse kood \"%1\"\nHambavalem peab olema kas vahemik või üksikhammas!").arg(QString::fromLatin1(code));
    };
    if (type == "33" && age >= 19 && !privileged) {
        for (const Data::BillRow &row : rows) {
            const QByteArray code = row.serviceCode();
            const QByteArray formula = row.toothFormula();
            // Must come first: "14-16,21" is not empty and contains a range, so the checks below
            // would let it through.
            if (isRange(formula) && isList(formula))
                return refuse(rangeOrListMessage(code));
            if (listed(Adult33Formula, code) && formula.isEmpty())
                return refuse(formulaMessage(code));
            if (listed(RangeCodes, code) && !isRange(formula))
                return refuse(rangeMessage(code));
            if (listed(Adult33Dmf, code) && dmf.isEmpty())
                return refuse(dmfMessage(code));
        }
    }
    if (type == "31" && age >= 19 && !privileged) {
        for (const Data::BillRow &row : rows) {
            const QByteArray code = row.serviceCode();
            const QByteArray formula = row.toothFormula();
            if (isRange(formula) && isList(formula))
                return refuse(rangeOrListMessage(code));
            if (adult31Formula(code) && formula.isEmpty())
                return refuse(formulaMessage(code));
            // Without the cached price list no code can be told to belong to type 31, and the bill
            // is refused.
            if (!Model::instance() || !Model::instance()->hasHkTypeBits1Or4(code))
                return refuse(tr("Ravitüübi 31 korral tohivad arvel olla ainult TK proteesihüvitise koodid!"));
        }
    }
    // The rules in force while m_newRTA is off, with the DMF value read from the form. Their
    // counterpart for m_newRTA stands near the end of the method.
    if ((profile == "A66" || profile == "A68") && typesOfRules.contains(type) && !m_newRTA) {
        for (const Data::BillRow &row : rows) {
            const QByteArray code = row.serviceCode();
            const QByteArray formula = row.toothFormula();
            if (listed(A66Dmf, code) && dmf.isEmpty())
                return refuse(dmfMessage(code));
            if (listed(RangeCodes, code) && !isRange(formula))
                return refuse(rangeMessage(code));
            // Exactly one tooth: "14" passes, while an empty formula, "14-16" and "14,15" are
            // refused.
            if (listed(A66Single, code) && !isSingle(formula))
                return refuse(formulaMessage(code));
            // Wider than the check above: "14" and "14-16" both pass, and only an empty formula or
            // one with a comma is refused.
            if (listed(A66FormulaOrRange, code) && (formula.isEmpty() || isList(formula)))
                return refuse(tr("Teenuse koodi \"%1\" kasutamisel peab olema märgitud hambavalem või hammaste vahemik!")
                                  .arg(QString::fromLatin1(code)));
        }
    }
    if (profile == "A66" && (type == "1" || type == "11" || type == "13" || type == "31") && !detainee)
        return refuse(tr("Profiili A66 korral ravitüübid 1,11,13,31 lubamatud!"));
    // Only the first letter is tested, in either case: "v01" gives "V" and passes, "k02" gives "K"
    // and is refused. An empty field passes, as an external cause is not required.
    const QString cause = ui.diagOther->text().left(1).toUpper();
    if (!cause.isEmpty() && !QStringLiteral("VWXYZ").contains(cause))
        return refuse(tr("Välispõhjusel on lubatud märkida diagnoosid V01-Y98 ning Z00-Z99.!"));
    // Z10.8 may stand in any of the four fields, but must be written exactly so.
    if (type == "13") {
        bool found = false;
        for (const QString &diagnosis : diagnoses)
            found = found || diagnosis == QLatin1String("Z10.8");
        if (!found)
            return refuse(tr("Ravitüüp 13 korral on lubatud kasutada ainult põhidiagnoosi koodi Z10.8!"));
    }
    // The Fund's age limit is 21 here, although its message says 19.
    if (age >= 21 && (type == "4" || type == "10" || type == "12")) {
        const QString text = tr("Kui isiku vanus on suurem kui 19, siis ravitüüp 4,10,11,12 lubamatud!");
        if (!privileged)
            return refuse(text);
        // Here the user's yes only lets the checks go on; the date and profile rules below still
        // apply.
        if (!askYes(text + tr("\nKas soovid arve ikkagi salvestada?")))
            return false;
    }
    // Profile V99 is exempt from all the date rules of this block.
    if (profile != "V99") {
        QDate first;
        QDate last;
        // Finds the earliest and latest service day without relying on the rows' order. Rows
        // without a valid date are passed over, so both days stay invalid when no row has one.
        for (const Data::BillRow &row : rows) {
            const QDate day = row.visitDate();
            if (!day.isValid())
                continue;
            if (!first.isValid() || day < first)
                first = day;
            if (!last.isValid() || day > last)
                last = day;
        }
        const int typeNumber = type.toInt();
        const QList<int> endTypes = {1, 3, 4, 10, 11, 14, 16, 19, 20};
        const QDate start = ui.dateBegin->date();
        if (endTypes.contains(typeNumber)) {
            // A hidden end date counts as none, and the comparisons with it below then fall away.
            const QDate end = ui.dateEnd->isVisibleTo(this) ? ui.dateEnd->date() : QDate();
            if (end.isValid() && end != last) {
                // The setting turns the refusal into a question. After a yes the end date may lie
                // later than the last service, but not earlier: the next check still refuses that.
                if (!BillSettings::flag("Bills/allowDifferentLastRowDate"))
                    return refuse(tr("Raviarve lõpetamise kuupäev peab võrduma viimase osutatud teenuse kuupäevaga."));
                if (!askYes(tr("Raviarve lõpetamise kuupäev ei võrdu viimase osutatud teenuse kuupäevaga.\n Kas soovite jätkata?")))
                    return false;
            }
            // For a bill from 1 to 10 March, a service on 28 February or 11 March is refused. A
            // bill without a single dated row is refused as well.
            if (!first.isValid() || first < start || (end.isValid() && last.isValid() && last > end))
                return refuse(tr("Teenuse osutamise kuupäev peab jääma arve alustamise ja arve lõpetamise kuupäeva vahele."));
        }
        // Types 2, 15 and 18 have no rule for the end date, yet their first service must fall on
        // the start date like that of the others.
        if ((endTypes.contains(typeNumber) || typeNumber == 2 || typeNumber == 15 || typeNumber == 18) && first != start)
            return refuse(tr("Raviarve alguse kuupäev peab võrduma esimese osutatud teenuse kuupäevaga."));
    }
    if (profile == "A36") {
        bool procedure = false;
        for (QLineEdit *field : {ui.nomesco1, ui.nomesco2, ui.nomesco3, ui.nomesco4})
            procedure = procedure || !field->text().trimmed().isEmpty();
        for (const Data::BillRow &row : rows) {
            // A six-character code starting with 0 is taken for an operation and needs at least
            // one of the four procedure fields filled.
            if (row.serviceCode().startsWith('0') && row.serviceCode().size() == 6 && !procedure)
                return refuse(tr("Kasutatakse operatsiooni hinnakirjakoodi, kuid NCSP pole täidetud!"));
        }
    }
    if (profile == "A66" && m_newRTA && typesOfRules.contains(type)) {
        for (const Data::BillRow &row : rows) {
            // Under these rules each row carries its own DMF value; the form's single DMF field is
            // not looked at.
            if (listed(NewRulesDmf, row.serviceCode()) && rowParameter(row, QStringLiteral("DMF")).isEmpty())
                return refuse(dmfMessage(row.serviceCode()));
            if (isList(row.toothFormula()))
                return refuse(tr("Hambavalem ei tohi sisaldada koma!"));
        }
    }
    return true;
}

// ---- the records ----

void BillDialog::chooseIssuers()
{
    // Both issuers start as the clinic on the bill, and they stay so unless the issuer is chosen
    // anew below.
    m_fundIssuer = m_bill.clinic();
    m_patientIssuer = m_bill.clinic();
    const bool locked = BillSettings::flag("Clinics/locked");
    const QByteArray chosenType = ui.type->currentData().toString().toLatin1();
    // Chosen anew when the bill has no clinic yet, or when its treatment type was changed and the
    // clinics are locked or the bill's clinic has both its numbers. Otherwise a stored bill keeps
    // its issuer.
    const bool rechoose = m_bill.clinic().id() == 0
                          || ((locked || m_bill.clinic().hasRegNoAndLicenceNo()) && m_bill.appType() != chosenType);
    if (!rechoose)
        return;
    // The visit's clinic comes first, then the bill's own, then the one the user works in; 0
    // stands for none at each step.
    quint16 id = m_appoint.appClinicId();
    if (id == 0)
        id = quint16(m_bill.clinic().id());
    if (id == 0)
        id = quint16(Socket::clinic().id());
    Data::Clinic issuer = Model::billingClinic(id, true);
    rewriteStreet(issuer);
    m_fundIssuer = issuer;
    m_patientIssuer = issuer;
    if ((locked || issuer.hasRegNoAndLicenceNo()) && issuer.parameter(QStringLiteral("HKUseSelectedClinic")).toBool()) {
        const QString suffix = QString::fromLatin1(m_bill.appType());
        // The parameter names end in the treatment type, as "hkCType33" does. A set flag makes the
        // whole company issue fund bills of that type; otherwise "hkType33" names the clinic that
        // does, and an unknown one leaves the issuer as it is.
        if (issuer.parameter(QStringLiteral("hkCType") + suffix).toBool()) {
            Data::Clinic company = Model::company();
            // The company's details go out under the issuing clinic's id and parameters, so what
            // is looked up by the bill's clinic still finds that clinic.
            company.setId(quint32(issuer.id()));
            company.setParameters(issuer.parameters());
            rewriteStreet(company);
            m_fundIssuer = company;
        } else {
            Data::Clinic other = ClinicListModel::clinic(issuer.parameter(QStringLiteral("hkType") + suffix).toUInt());
            if (other.id() != 0) {
                rewriteStreet(other);
                m_fundIssuer = other;
            }
        }
    }
    // Runs before the save takes its shared copy of the record, so the override reaches each
    // page's bill.
    if (issuer.parameter(QStringLiteral("MobileClinic")).toBool()) {
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(QStringLiteral("ehakOverride"), ui.cb_billEHAK->currentData().toString());
        m_bill.setParameters(parameters);
    }
    const uint special = BillSettings::value("Bills/special", 0u).toUInt();
    if (special != 0) {
        Data::Clinic own = ClinicListModel::clinic(special);
        if (own.id() != 0 && own.isSpecial()) {
            // Only the name and registration side of the special clinic is used. The id stays the
            // issuer's, so numberNewBill finds the issuing clinic's prefix by it.
            own.setId(quint32(issuer.id()));
            own.setParameters(issuer.parameters());
            own.setCountry(issuer.country());
            own.setState(issuer.state());
            own.setCity(issuer.city());
            own.setVillage(issuer.village());
            // The issuer's address already holds the city and postal code from rewriteStreet, so
            // it is copied and not rewritten again.
            own.setAddress(issuer.address());
            own.setZip(issuer.zip());
            own.setPhone1(issuer.phone1());
            own.setEmail(issuer.email());
            m_patientIssuer = own;
        }
    }
}

// Works on copies, so the dates and visit ids filled in here go to the bill and not into the table
// on the screen. Values a row already has are kept.
void BillDialog::composeRows(BillsRowModel *model, bool fundPage, bool patientPage)
{
    Data::BillRowList rows;
    // Rows without a visit id get this visit's. The patient page is the exception when the bill's
    // "app" parameter names a visit: its rows then stay without one.
    const bool ownVisit = !patientPage || billParameter(QStringLiteral("app")).toInt() == 0;
    int order = 0;
    for (Data::BillRow row : model->rows()) {
        if (!row.visitDate().isValid())
            row.setVisitDate(m_appoint.appDate());
        if (row.visitID().isEmpty() && ownVisit)
            row.setVisitID(QByteArray::number(m_appoint.id()));
        row.setRowOrder(quint8(order++));
        if (fundPage && !m_bill.appProfile().isEmpty())
            row.setStructure(m_bill.appProfile());
        rows << row;
    }
    m_bill.setRows(rows);
}

// Call it after the bill has its issuer: the prefix is looked up by the id of the clinic on the
// bill.
void BillDialog::numberNewBill()
{
    // A credit note is numbered in a run of its own: the crediting put "K" after the credited
    // bill's prefix, which the clinic's run for new bills must not take back.
    if (m_bill.billId() == 0 && !m_bill.isCredit())
        m_bill.setBillPrefix(billNumberPrefix(quint16(m_bill.clinic().id())));
}

// Leaves the bill's doctor as it is when the choice is hidden, has no selection or stands on a row
// with id 0. The id is read from the first column of the list's model, not from the text shown.
void BillDialog::composeDoctor(QWidget *group, QComboBox *choice)
{
    QAbstractItemModel *model = choice->model();
    if (!group->isVisibleTo(this) || !model || choice->currentIndex() < 0)
        return;
    const uint id = model->index(choice->currentIndex(), 0).data().toUInt();
    if (id == 0)
        return;
    const Data::User doctor = Model::doctor(quint16(id), true);
    m_bill.setDoctor(doctor);
    // For a resident, the licence number of the doctor named by residentDoctor goes along in
    // "rLicNo".
    if (doctor.residentDoctor() != 0) {
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(QStringLiteral("rLicNo"),
                          QString::fromLatin1(Model::doctor(quint16(doctor.residentDoctor()), true).license()));
        m_bill.setParameters(parameters);
    }
}

// With the list visible its text is the reason, unless the text field is visible too and overrides
// it, even with an empty text. The code is written only from the list.
void BillDialog::composeDiscountReason(QComboBox *choice, QLineEdit *field)
{
    if (choice->isVisibleTo(this)) {
        setBillParameter(QStringLiteral("dCode"), choice->currentData().toString());
        setBillParameter(QStringLiteral("dText"), choice->currentText());
        if (field->isVisibleTo(this))
            setBillParameter(QStringLiteral("dText"), field->text().trimmed());
    } else {
        setBillParameter(QStringLiteral("dText"), field->text().trimmed());
    }
}

// Writes one page of the form into m_bill in place. It expects chooseIssuers to have run, and the
// caller to restore the shared record before the next page.
void BillDialog::composePage(Page page)
{
    // Writes the key even when the value is empty, as "emo" below relies on for an unchecked box.
    const auto put = [this](const QString &key, const QString &value) {
        Data::StringMap parameters = m_bill.parameters();
        parameters.insert(key, value);
        m_bill.setParameters(parameters);
    };
    const auto companyText = [](QRadioButton *firm, QComboBox *box) {
        if (!firm->isChecked() || !box->model() || box->currentIndex() < 0)
            return QString();
        return box->model()->index(box->currentIndex(), 0).data().toString();
    };
    // A stored bill that has a clinic keeps it along with its registration number; only a new
    // bill, or one without a clinic, takes the chosen issuer.
    const auto issue = [this](const Data::Clinic &issuer) {
        if (m_bill.billId() == 0 || m_bill.clinic().id() == 0) {
            m_bill.setClinic(issuer);
            m_bill.setCompanyRegNo(issuer.regNo());
        }
    };
    // The key is removed when no guardian applies, so that one from an earlier save does not stay
    // on the bill.
    const auto guardian = [this, &put](QWidget *box, QComboBox *select) {
        const uint id = select->currentData().toUInt();
        if (box->isVisibleTo(this) && id != 0)
            put(QStringLiteral("guardian"), QString::number(id));
        else
            removeBillParameter(QStringLiteral("guardian"));
    };
    const int status = m_bill.status().status();

    if (page == PatientPage) {
        issue(m_patientIssuer);
        m_bill.setAppType(ui.type_2->currentData().toString().toLatin1());
        numberNewBill();
        m_bill.setSerialNo(QByteArray());
        m_bill.setBillSum(number(ui.billTotal_2->text()));
        m_bill.setBillDiscount(ui.patientDiscount->text().toLatin1());
        m_bill.setBillPatientPaid(number(ui.billTotal_3->text()));
        m_bill.setPayor(Data::Bill::PatientPayor);
        m_bill.setType(Data::Bill::SalesBill);
        // A pay date is given only to an approved or paid bill; on an open one the field's value
        // is dropped.
        m_bill.setPayDate(status == Data::BillApproved || status == Data::BillPaid ? ui.payDate->date() : QDate());
        setBillParameter(QStringLiteral("HKd"), ui.billTotal_HKPaid->text());
        setBillParameter(QStringLiteral("vat"), ui.billTotal_vat->text());
        storeComment(ui.editBillCommentCombo2, ui.editBillComment2);
        composeRows(patientRows(), false, true);
        composeDiscountReason(ui.discountCombo, ui.editDiscountText);
        setBillParameter(QStringLiteral("comp"), companyText(ui.payorCompany, ui.comboCompany));
        QString contract;
        if (ui.contractCombo->model() && ui.contractCombo->currentIndex() >= 0)
            contract = ui.contractCombo->model()->index(ui.contractCombo->currentIndex(), 0).data().toString();
        // The list's empty first row stands for no contract.
        setBillParameter(QStringLiteral("contractId"), contract.toUInt() != 0 ? contract : QString());
        removeBillParameter(QStringLiteral("raviType"));
        const bool contracted = m_bill.parameters().contains(QStringLiteral("contractId"));
        // An approved bill with nothing to pay is marked paid at once when it has a contract or
        // the setting asks for it, as no payment would come to do so. A missing closing date
        // becomes today; one already set is kept.
        if ((contracted || BillSettings::flag("Bills/zeroPaid")) && qAbs(m_bill.billPatientPaid()) <= 1e-12 && status == Data::BillApproved) {
            m_bill.setStatus(Data::BillStatus(m_bill.billId(), Data::BillPaid));
            if (!m_bill.billClosed().isValid())
                m_bill.setBillClosed(Socket::dateTime().date());
        }
        guardian(ui.billGuardianBox, ui.billGuardianSelect);
        composeDoctor(ui.groupDoctorNew_2, ui.selectDoctor_2);
        return;
    }
    if (page == GoodsPage) {
        issue(m_patientIssuer);
        numberNewBill();
        m_bill.setBillSum(number(ui.billTotal_5->text()));
        m_bill.setBillDiscount(ui.patientDiscount_2->text().toLatin1());
        m_bill.setBillPatientPaid(number(ui.billTotal_6->text()));
        m_bill.setPayor(Data::Bill::PatientPayor);
        m_bill.setType(Data::Bill::GoodsBill);
        m_bill.setPayDate(ui.payDate_2->date());
        setBillParameter(QStringLiteral("vat"), ui.billTotal_vat2->text());
        storeComment(ui.editBillCommentCombo3, ui.editBillComment3);
        removeBillParameter(QStringLiteral("raviType"));
        composeRows(goodsRows(), false, false);
        composeDiscountReason(ui.discountCombo_2, ui.editDiscountText2);
        setBillParameter(QStringLiteral("comp"), companyText(ui.payorCompany_2, ui.comboCompany_2));
        guardian(ui.billGuardianBox_2, ui.billGuardianSelect_2);
        composeDoctor(ui.groupDoctorNew_3, ui.selectDoctor_3);
        return;
    }

    // Kept because this doctor, the one the bill came with, decides below whether the diagDiff
    // values are stored; composeDoctor may put another on the bill at the end.
    const Data::User doctorBefore = m_bill.doctor();
    issue(m_fundIssuer);
    m_bill.setAppType(ui.type->currentData().toString().toLatin1());
    m_bill.setAppProfile(ui.profile->currentData().toString().toLatin1());
    if (m_appoint.appPat().hasEuInsurance())
        put(QStringLiteral("EL"), QStringLiteral("1"));
    m_bill.setBillStarted(ui.dateBegin->date());
    m_bill.setType(Data::Bill::FundBill);
    // A serial number already on the bill stays. The fund page is the only one to set it, and it
    // takes no prefix.
    if (m_bill.serialNo().isEmpty())
        m_bill.setSerialNo(BillSettings::value("Bills/serialNo", QByteArray("H1")).toByteArray());
    m_bill.setBillPrefix(QByteArray());
    m_bill.setBillSum(number(ui.billTotal->text()));
    m_bill.setBillDiscount(QByteArray());
    QByteArray referred = ui.referredByType->currentData().toString().toLatin1();
    // The value that stands for no referral type chosen differs between the two rule sets.
    if (referred.isEmpty())
        referred = m_newRTA ? "2" : "T0002";
    m_bill.setReferredByType(referred);
    m_bill.setReferredByDoctorCode(ui.referredBy->text().trimmed().toLatin1());
    m_bill.setReferredTo(ui.reason->currentData().toString().toLatin1());
    QHash<quint8, Data::DiagnoseHash> diagnoses;
    QLineEdit *codes[4] = {ui.diag1, ui.diag2, ui.diag3, ui.diag4};
    QComboBox *marks[4] = {ui.diagAddl1, ui.diagAddl2, ui.diagAddl3, ui.diagAddl4};
    // Keys 1 to 4 are the diagnosis fields in order, each holding its code with its mark, and key
    // 0 is the external cause, which has no mark. Empty fields are entered too, under an empty
    // code.
    for (int kindOf = 1; kindOf <= 4; ++kindOf) {
        QHash<QByteArray, QByteArray> one;
        one.insert(codes[kindOf - 1]->text().toUpper().toLatin1(), marks[kindOf - 1]->currentText().toLatin1());
        diagnoses.insert(quint8(kindOf), Data::DiagnoseHash(one));
    }
    QHash<QByteArray, QByteArray> external;
    external.insert(ui.diagOther->text().toUpper().toLatin1(), QByteArray());
    diagnoses.insert(0, Data::DiagnoseHash(external));
    m_bill.setDiagnoses(diagnoses);
    const auto noSpaces = [](const QString &text) { return QString(text).remove(QLatin1Char(' ')); };
    setBillParameter(QStringLiteral("dv1"), noSpaces(ui.diagVal1->currentText()));
    QLineEdit *procedures[4] = {ui.nomesco1, ui.nomesco2, ui.nomesco3, ui.nomesco4};
    for (int i = 0; i < 4; ++i)
        setBillParameter(QStringLiteral("nsc%1").arg(i + 1), noSpaces(procedures[i]->text()));
    removeBillParameter(QStringLiteral("HKd"));
    storeComment(ui.editBillCommentCombo, ui.editBillComment);
    if (doctorBefore.isSpecialist()) {
        for (QComboBox *box : ui.diagnoseBox->findChildren<QComboBox *>()) {
            // A "0" in these boxes is passed on as an empty value, just as if nothing were chosen.
            if (box->objectName().contains(QLatin1String("diagDiff")))
                setBillParameter(box->objectName(), box->currentText() == QLatin1String("0") ? QString() : box->currentText());
        }
    }
    m_bill.setUrgent(ui.urgent->isChecked() ? 1 : 0);
    m_bill.setNoWorkSheet(ui.disability->isChecked() ? 1 : 0);
    m_bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
    // These two types fix the profile whatever the form says: 11 gives A68 and 31 gives A67.
    if (m_bill.appType() == "11")
        m_bill.setAppProfile("A68");
    else if (m_bill.appType() == "31")
        m_bill.setAppProfile("A67");
    const qint8 age = qint8(m_bill.patient().age());
    const QByteArray urgentType = age >= 0 && age <= 19 ? "4" : "3";
    // An urgent bill is moved to type 4 up to the age of 19 and to type 3 above it. It comes after
    // the profile is fixed, so an urgent type 11 bill of a child of 12 goes out as type 4 with
    // profile A68.
    if (m_bill.urgent() && m_bill.appType() != urgentType)
        m_bill.setAppType(urgentType);
    // Judged by the type after the urgent rule: an urgent type 33 bill has become 3 or 4 by now
    // and loses the parameter.
    if (m_bill.appType() == "33" || m_bill.appType() == "35")
        setBillParameter(QStringLiteral("raviType"), QString::fromLatin1(m_raviType));
    else
        removeBillParameter(QStringLiteral("raviType"));
    // Must follow the profile's last change, since composeRows copies the bill's profile into each
    // row.
    composeRows(fundRows(), true, false);
    if (m_newRTA) {
        put(QStringLiteral("newRTA"), QStringLiteral("true"));
        setBillParameter(QStringLiteral("overWork"), ui.overWork->isChecked() ? QStringLiteral("true") : QString());
        put(QStringLiteral("RTASource"), ui.RTASource->currentData().toString());
        setBillParameter(QStringLiteral("RTAFirstIDInput"), ui.RTAFirstIDInput->text().trimmed());
        put(QStringLiteral("emo"), ui.emo->isChecked() ? QStringLiteral("true") : QString());
        setBillParameter(QStringLiteral("RTATVLInput"), ui.RTATVLInput->text().trimmed());
        put(QStringLiteral("RTAPartnerInput"), ui.RTAPartnerInput->currentData().toString());
        setBillParameter(QStringLiteral("directiveNumber"), ui.directiveField->text().trimmed());
        put(QStringLiteral("RTASpecialityInput"), ui.RTASpecialityInput->currentData().toString());
        setBillParameter(QStringLiteral("referredClinic"), ui.referredClinic->text().trimmed());
        setBillParameter(QStringLiteral("reasonClinic"), ui.reasonClinic->text().trimmed());
    }
    composeDoctor(ui.groupDoctorNew, ui.selectDoctor);
}
