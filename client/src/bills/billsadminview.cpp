/*
 * Shows one list of bills and turns a choice on its current row into work on that bill. fillMenu
 * picks the entries from the list's payor, its status filter and the user's rights; a chosen entry
 * then runs a slot here, an action from the registry, or a signal. The slots that change a bill
 * hand BillChanges the change together with a test of what the bill must look like afterwards, and
 * emit refreshView only when that succeeds. The registry is shared by all views, while the merge
 * source and the last mouse button belong to one view.
 */
#include "client/src/bills/billsadminview.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billactions.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/wiring.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMetaEnum>
#include <QMetaMethod>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static is created on first use, so an action can be registered from another
// source file's static initialiser whatever order those files are initialised in.
QHash<int, BillsAdminView::BillAction> &billActions()
{
    static QHash<int, BillsAdminView::BillAction> actions;
    return actions;
}

// The level is a set of bits to be tested with &, not a rank to be compared. It is asked of Socket
// on each call and not kept here.
qint32 userLevel()
{
    return Socket::user().level();
}

// The text of MergeWith ends in a space because fillMenu appends the number of the merge source to
// it: source 1042 gives "Liida arvega nr 1042". A value outside the enum gets an empty text.
QString entryText(BillsAdminView::Entry entry)
{
    switch (entry) {
    case BillsAdminView::DeleteFundBill: return BillsAdminView::tr("Tervisekassa arve mahakandmine");
    case BillsAdminView::StartMerge: return BillsAdminView::tr("Alustan arve liitmist");
    case BillsAdminView::MergeWith: return BillsAdminView::tr("Liida arvega nr ");
    case BillsAdminView::CreditNotice: return BillsAdminView::tr("Saada arve krediteerimise teatis Tervisekassa e-mailile");
    case BillsAdminView::MarkSent: return BillsAdminView::tr("Liiguta arve edastatute alla ja märgi TK'sse edastatuks");
    case BillsAdminView::MarkNotSent:
        return BillsAdminView::tr("Liiguta arve edastamata alla ja märgi TK'sse mitteedastatuks");
    case BillsAdminView::PaidByTransfer: return BillsAdminView::tr("Märgi kogu arve makstuks ülekandena");
    case BillsAdminView::PaidWithOptions: return BillsAdminView::tr("Märgi makstuks valikutega");
    case BillsAdminView::CreditNote: return BillsAdminView::tr("Koosta kreeditarve");
    case BillsAdminView::PaidWithoutPayments: return BillsAdminView::tr("Arve makstuks märkimine laekumisi sisestamata");
    case BillsAdminView::UnpaidKeepPayments:
        return BillsAdminView::tr("Arve mittemakstuks märkimine laekumisi mõjutamata");
    case BillsAdminView::DeleteBill: return BillsAdminView::tr("Kustuta arve");
    case BillsAdminView::ShowPayments: return BillsAdminView::tr("Näita selle arvega seotud laekumisi");
    case BillsAdminView::ChangeComment: return BillsAdminView::tr("Muuda arve kommentaari");
    case BillsAdminView::MoveToNotSent: return BillsAdminView::tr("Liiguta arve edastamata alla");
    }
    return QString();
}

} // namespace

// An empty function takes the entry out of the table, so a key in the table means there is
// something to call, which is all hasBillAction looks at. Setting an entry again replaces its
// former action.
void BillsAdminView::setBillAction(Entry entry, const BillAction &action)
{
    if (action)
        billActions().insert(entry, action);
    else
        billActions().remove(entry);
}

bool BillsAdminView::hasBillAction(Entry entry)
{
    return billActions().contains(entry);
}

// Decides when fillMenu enables an entry and which entries registeredActions reports. A new Own
// entry also needs its case in the handler inside fillMenu: without one it falls through to
// runAction, finds no action and does nothing, though it is shown enabled.
BillsAdminView::Work BillsAdminView::workOf(Entry entry)
{
    switch (entry) {
    case DeleteFundBill:
    case StartMerge:
    case MergeWith:
    case CreditNotice:
    case MarkSent:
    case MarkNotSent:
    case CreditNote:
    case DeleteBill:
        return Work::Action;
    case PaidWithOptions:
    case ShowPayments:
        return Work::Signal;
    case PaidByTransfer:
    case PaidWithoutPayments:
    case UnpaidKeepPayments:
    case ChangeComment:
    case MoveToNotSent:
        return Work::Own;
    }
    return Work::Own;
}

namespace {

// Meant for the two Signal entries alone: whatever is not PaidWithOptions gets showBillPayments.
QMetaMethod entrySignal(BillsAdminView::Entry entry)
{
    return entry == BillsAdminView::PaidWithOptions ? QMetaMethod::fromSignal(&BillsAdminView::changeToPaid2)
                                                    : QMetaMethod::fromSignal(&BillsAdminView::showBillPayments);
}

} // namespace

// The two entries share the approved list and differ in the other one: an overdue list offers
// PaidWithOptions but not ShowPayments, a paid list the reverse. For ShowPayments fillMenu also
// wants a paid amount other than zero on the row.
bool BillsAdminView::offersSignalEntry(Entry entry, int payor, int filter)
{
    if (workOf(entry) != Work::Signal || payor == Data::Bill::HealthInsuranceFundPayor)
        return false;
    if (entry == PaidWithOptions)
        return filter == Data::BillApproved || filter == Data::BillOverdue;
    return filter == Data::BillApproved || filter == Data::BillPaid;
}

QList<QMetaMethod> BillsAdminView::heardSignals(Entry entry)
{
    switch (entry) {
    case PaidWithOptions:
    case ShowPayments:
        return {entrySignal(entry)};
    case CreditNote:
        return {QMetaMethod::fromSignal(&BillsAdminView::editBill)};
    case MergeWith:
        return {QMetaMethod::fromSignal(&BillsAdminView::editBill), QMetaMethod::fromSignal(&BillsAdminView::mergeBill)};
    default:
        return {};
    }
}

// The conditions for CreditNote and MergeWith repeat those written out in fillMenu, so a change to
// one belongs in the other too. The user's rights and whether a merge has been started are left
// out here, as they vary while the list stays the same.
bool BillsAdminView::offersHeardEntry(Entry entry, int payor, int filter)
{
    switch (entry) {
    case CreditNote:
        return payor != Data::Bill::HealthInsuranceFundPayor
               && (filter == Data::BillApproved || filter == Data::BillPaid || filter == Data::BillOverdue);
    case MergeWith:
        return payor == Data::Bill::HealthInsuranceFundPayor && (filter == Data::BillOpen || filter == Data::BillApproved);
    default:
        return offersSignalEntry(entry, payor, filter);
    }
}

// An entry without signals counts as not heard; the isEmpty test is needed because all_of is true
// for an empty list. MergeWith is heard only when both editBill and mergeBill are connected. The
// underscore in signals_ keeps clear of Qt's signals macro.
bool BillsAdminView::isHeard(Entry entry) const
{
    const QList<QMetaMethod> signals_ = heardSignals(entry);
    return !signals_.isEmpty()
           && std::all_of(signals_.cbegin(), signals_.cend(), [this](const QMetaMethod &signal) { return isSignalConnected(signal); });
}

// Walks the enum through its meta-object, so a new entry is covered as soon as workOf calls it an
// Action. The answer reflects the registry at the moment of the call: actions set later are still
// reported as missing.
HookTable BillsAdminView::registeredActions()
{
    HookTable table = HookTable::standalone();
    const QMetaEnum entries = QMetaEnum::fromType<Entry>();
    for (int i = 0; i < entries.keyCount(); ++i) {
        const auto entry = Entry(entries.value(i));
        if (workOf(entry) == Work::Action && !hasBillAction(entry))
            table.missing(QString::fromLatin1(entries.key(i)));
    }
    return table;
}

BillsAdminView::BillsAdminView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    // Bill rows are one line each: measured once, not per row of a long list.
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Contents are measured over the rows in sight, not the first thousand of a long list.
    header()->setResizeContentsPrecision(0);
    // The clicked signal carries an index but no button, which is why rowClicked relies on the one
    // mousePressEvent has noted.
    connect(this, &QTreeView::clicked, this, &BillsAdminView::rowClicked);
}

BillsAdminView::~BillsAdminView() = default;

// Null without a model and also when the model is of another class, so callers test the result
// before use.
BillsAdminModel *BillsAdminView::adminModel() const
{
    return qobject_cast<BillsAdminModel *>(model());
}

// The base class must take the model first: the header has no sections to hide or size until then.
// Widths are measured on the rows the model holds at this moment, so rows that arrive later do not
// widen a column.
void BillsAdminView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    if (!model)
        return;
    // Each laid-out column is as wide as its width, or as its header and the rows in sight need
    // where the font is larger: a date or a sum is never cut short. A user may drag them after.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Pairs of column and least width in pixels. Column 11 is listed with 60: if its widest cell
    // in sight needs 74 it gets 74, and if it needs 48 it stays at 60.
    const QList<QPair<int, int>> widths{{1, 40},  {2, 70},  {4, 45},  {5, 120}, {6, 120}, {7, 120},
                                        {8, 65},  {9, 65},  {10, 85}, {11, 60}, {12, 30}, {14, 60},
                                        {17, 50}, {18, 70}, {25, 80}, {26, 80}, {27, 80}, {29, 120}};
    // Hiding affects the view only. currentBillId still reads the id from column 0 of the model,
    // and changeToPaid reads the patient and the currency from columns 15 and 20, which are hidden
    // just below.
    setColumnHidden(0, !(userLevel() & Data::User::ServiceLevel));
    for (int column : {3, 12, 13, 15, 16, 20, 24})
        setColumnHidden(column, true);
    // Column 6 appears only when the clinic list has at least two rows; with no clinic list at all
    // it stays hidden as well.
    ClinicListModel *clinics = Model::instance() ? Model::instance()->clinicListModel() : nullptr;
    setColumnHidden(6, !clinics || clinics->rowCount() <= 1);
    setColumnHidden(19, AccessRights::firmValue("Bills/hideTerm", false).toBool());
    QHash<int, int> laidOut;
    for (const auto &width : widths)
        laidOut.insert(width.first, width.second);
    for (int column = 0; column < model->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // For a list without rows sizeHintForColumn gives -1, and qMax then leaves the header's
        // own need to decide. A column that has no listed width starts from the header's default
        // section size.
        const int needed = qMax(header()->sectionSizeHint(column), sizeHintForColumn(column));
        setColumnWidth(column, qMax(laidOut.value(column, header()->defaultSectionSize()), needed));
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Zero means "no bill" throughout this class: the slots and runAction stop on it. An id that does
// not read as a number also becomes 0.
quint32 BillsAdminView::currentBillId() const
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return 0;
    return model()->index(current.row(), BillsAdminModel::Id).data().toUInt();
}

double BillsAdminView::shownPaid() const
{
    const QModelIndex current = currentIndex();
    return model()->index(current.row(), BillsAdminModel::Paid).data().toString().toDouble();
}

// An id of 0 clears the source, and fillMenu then stops offering MergeWith. The number serves only
// as the text of that entry.
void BillsAdminView::setMergeSource(quint32 billId, const QString &billNo)
{
    m_mergeSourceId = billId;
    m_mergeSourceNo = billNo;
}

// Noted before the base class handles the press, so it is already in place for whatever signals
// the press and its release bring about. It keeps its value until the next press.
void BillsAdminView::mousePressEvent(QMouseEvent *event)
{
    m_button = event->button();
    QTreeView::mousePressEvent(event);
}

// The order of the checks below is the order of the menu. A true result does not promise entries:
// a Fund list opened by a user without the needed rights fills nothing, which is why
// contextMenuEvent also tests for an empty menu.
bool BillsAdminView::fillMenu(QMenu &menu)
{
    BillsAdminModel *bills = adminModel();
    if (!bills || !currentIndex().isValid())
        return false;
    const quint32 billId = currentBillId();
    const int payor = bills->payor();
    const int filter = bills->statusFilter();
    const qint32 bits = userLevel();
    const Data::Rights::Writer writer = AccessRights::writer();

    // The entry number is stored as the action's data, so an entry can be recognised without
    // comparing translated texts.
    auto add = [this, &menu, billId](Entry entry, const QString &text, bool enabled) {
        QAction *action = menu.addAction(text);
        action->setData(int(entry));
        action->setEnabled(enabled);
        // Registered actions get the bill id captured when the menu was filled. The slots called
        // here look up the current row again at the moment of choice, so both mean the same bill
        // only while the current row stays put.
        connect(action, &QAction::triggered, this, [this, entry, billId] {
            switch (entry) {
            case PaidByTransfer: changeToPaid(); break;
            case PaidWithOptions: emit changeToPaid2(); break;
            case PaidWithoutPayments: payZeroBill(); break;
            case UnpaidKeepPayments: payZeroBillBack(); break;
            case ShowPayments: showPayments(); break;
            case ChangeComment: changeComment(); break;
            case MoveToNotSent: moveToApproved(); break;
            default: runAction(entry, billId); break;
            }
        });
    };
    // Entries whose work is another feature's are offered only once it is there.
    auto offer = [&](Entry entry, const QString &text = QString()) {
        // Own entries stay enabled. The other two kinds are shown but greyed out while nobody has
        // registered an action or connected the signal.
        bool enabled = true;
        if (workOf(entry) == Work::Action)
            enabled = hasBillAction(entry);
        else if (workOf(entry) == Work::Signal)
            enabled = isSignalConnected(entrySignal(entry));
        add(entry, text.isEmpty() ? entryText(entry) : text, enabled);
    };
    // All three end in offer, which finds the kind of work through workOf; the names only tell the
    // reader of the rules below what to expect.
    auto addAction = [&](Entry entry, const QString &text = QString()) { offer(entry, text); };
    auto addSignal = [&](Entry entry) { offer(entry); };
    auto addOwn = [&](Entry entry) { offer(entry); };

    if (payor == Data::Bill::HealthInsuranceFundPayor) {
        if (Data::Rights::mayWriteOffFundBill(writer)) {
            if (filter == Data::BillOpen || filter == Data::BillApproved) {
                addAction(DeleteFundBill);
                if (billId != 0)
                    addAction(StartMerge);
                // Offered only after a merge was started in this same view, as the source is kept
                // per view.
                if (m_mergeSourceId != 0)
                    addAction(MergeWith, entryText(MergeWith) + m_mergeSourceNo);
            }
            if (filter == Data::BillSentToFund) {
                addAction(CreditNotice);
                // The notice has nowhere to go until the Fund office's address is set.
                if (AccessRights::firmValue("Bills/hkCreditNoticeEmail", QString()).toString().trimmed().isEmpty()) {
                    // The notice is found as the last entry of the menu, so this must directly
                    // follow its addAction. The entry is disabled here even when an action is
                    // registered for it.
                    QAction *notice = menu.actions().constLast();
                    notice->setEnabled(false);
                    notice->setToolTip(tr("Tervisekassa krediteerimise teatiste e-posti aadress on seadistamata "
                                          "(Bills/hkCreditNoticeEmail)."));
                    // QMenu does not show the tooltips of its actions unless told to; without this
                    // the reason for the grey entry would stay unseen.
                    menu.setToolTipsVisible(true);
                }
            }
            if (filter == Data::BillApproved && (bits & Data::User::ManagerLevel))
                addAction(MarkSent);
            if (filter == Data::BillSentToFund && (bits & Data::User::ManagerLevel))
                addAction(MarkNotSent);
        }
    } else {
        if (filter == Data::BillApproved || filter == Data::BillOverdue)
            addOwn(PaidByTransfer);
        if (offersSignalEntry(PaidWithOptions, payor, filter))
            addSignal(PaidWithOptions);
        if (filter == Data::BillApproved || filter == Data::BillPaid || filter == Data::BillOverdue) {
            addAction(CreditNote);
            if (filter == Data::BillApproved && Data::Rights::mayMarkPaidUncovered(writer))
                addOwn(PaidWithoutPayments);
            if (filter == Data::BillPaid && (bits & Data::User::ManagerLevel))
                addOwn(UnpaidKeepPayments);
        }
        // The deletion rule takes a whole bill, which the row does not hold, so the bill is
        // fetched each time the menu of a patient list is filled. When that fails the caller shows
        // no menu, although entries were already added.
        const Data::Bill bill = BillChanges::fetch(billId);
        if (bill.billId() == 0)
            return false;
        if (canDeleteBill(bill))
            addAction(DeleteBill);
        // The absolute value lets a negative paid amount through as well: -12.50 offers the
        // payments just as 12.50 does. The limit lies far below one cent, so it only shuts out
        // zero.
        if (offersSignalEntry(ShowPayments, payor, filter) && std::fabs(shownPaid()) > 1e-12)
            addSignal(ShowPayments);
    }
    // Applies to both kinds of payor, after the entries of either branch.
    if (bits & (Data::User::ManagerLevel | Data::User::BillsLevel)) {
        addOwn(ChangeComment);
        if (filter == Data::BillWrittenOff)
            addOwn(MoveToNotSent);
    }
    return true;
}

void BillsAdminView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    if (!fillMenu(menu) || menu.isEmpty())
        return;
    menu.exec(event->globalPos());
}

// Offered by the level's rule; a bill that holds money is refused by the action, which names the
// payments that hold it.
bool BillsAdminView::canDeleteBill(const Data::Bill &bill) const
{
    return Data::Rights::mayOfferDeletion(AccessRights::writer(), bill, AccessRights::billSettings(),
                                          AccessRights::today());
}

void BillsAdminView::runAction(Entry entry, quint32 billId)
{
    if (billId == 0)
        return;
    // Works on a copy of the function, so an action that replaces or removes its own registration
    // while running does not destroy the code being run. An entry without an action gives an empty
    // function, which is skipped.
    const BillAction action = billActions().value(entry);
    if (action)
        action(this, billId);
}

void BillsAdminView::creditBill() { runAction(CreditNote, currentBillId()); }
void BillsAdminView::creditHKBill() { runAction(CreditNotice, currentBillId()); }
void BillsAdminView::deleteHKBill() { runAction(DeleteFundBill, currentBillId()); }
void BillsAdminView::forceHKBill() { runAction(MarkSent, currentBillId()); }
// Zero, the default argument, stands for the bill of the current row.
void BillsAdminView::forceHKBill2(uint billId) { runAction(MarkNotSent, billId ? billId : currentBillId()); }
void BillsAdminView::deleteCashBill() { runAction(DeleteBill, currentBillId()); }
void BillsAdminView::mergeStartHKBill() { runAction(StartMerge, currentBillId()); }
void BillsAdminView::mergeDeleteHKBill() { runAction(MergeWith, currentBillId()); }
// Goes to BillActions directly because a registered action takes only the view and a bill id and
// has no room for deleteBill.
void BillsAdminView::mergeHKBill(bool deleteBill) { BillActions::merge(this, currentBillId(), deleteBill); }

// The text is both input and output: it fills the field at first and is overwritten only on
// acceptance. An accepted empty text returns true, and its meaning is up to the caller:
// changeComment removes the comment, pushStatus sends an empty reason.
bool BillsAdminView::askText(const QString &title, const QString &label, QString &text)
{
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

void BillsAdminView::reportDone()
{
    if (BillsAdminModel *bills = adminModel())
        emit refreshView(bills->payor());
}

void BillsAdminView::changeComment()
{
    const quint32 billId = currentBillId();
    if (billId == 0)
        return;
    // The whole bill is sent back, so it is read anew instead of being built from the row, and its
    // other parameters are carried over in the copied map.
    Data::Bill bill = BillChanges::fetch(billId);
    if (bill.billId() == 0)
        return;
    QString comment = bill.parameter(QStringLiteral("bComm"));
    if (!askText(tr("Arve kommentaari muutmine"), tr("Sisestage kommentaar"), comment))
        return;
    bill.setAction(Data::BillChangeAction);
    Data::StringMap parameters = bill.parameters();
    if (comment.isEmpty())
        parameters.remove(QStringLiteral("bComm"));
    else
        parameters.insert(QStringLiteral("bComm"), comment);
    bill.setParameters(parameters);
    const bool shown = BillChanges::store(this, Data::BillType, QVariant::fromValue(bill), billId,
                                          [comment](const Data::Bill &now) {
                                              // An emptied comment was sent by leaving the key
                                              // out, so the proof of success is that the key is
                                              // gone, not that it holds an empty text.
                                              return comment.isEmpty()
                                                  ? !now.parameters().contains(QStringLiteral("bComm"))
                                                  : now.parameter(QStringLiteral("bComm")) == comment;
                                          });
    if (shown)
        reportDone();
}

// Records a payment for what is still owed, then sets the status to paid. With a sum of 120.00 and
// 45.50 paid, due is 12000 - 4550 = 7450 cents and the payment is 74.5. When nothing is owed only
// the status is sent.
void BillsAdminView::changeToPaid()
{
    const quint32 billId = currentBillId();
    if (billId == 0)
        return;
    const int row = currentIndex().row();
    auto shown = [this, row](int column) { return model()->index(row, column).data(); };
    const qint64 due = Money::toCents(shown(BillsAdminModel::Sum).toString().toDouble())
        - Money::toCents(shown(BillsAdminModel::Paid).toString().toDouble());
    // Taken once, so that the payment and the test for it use the same day even if midnight passes
    // between them.
    const QDate today = Socket::dateTime().date();

    // The payment goes first and must be seen before the status: a bill is never paid without it.
    if (due > 0) {
        Data::BillPayment payment;
        payment.setPaymentType(1);
        payment.setBillId(billId);
        payment.setBillType(0);
        payment.setPatientId(shown(BillsAdminModel::PatientId).toUInt());
        payment.setDate(today);
        // The divisor is a floating-point number on purpose: dividing the integer 7450 by 100
        // would give 74 and lose the cents.
        payment.setAmount(due / 100.0);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("cur"), shown(BillsAdminModel::Currency).toString());
        payment.setParameters(parameters);
        // The payment is recognised in the bill read back by type, day and amount. Amounts are
        // compared in cents, since a floating-point value may differ in its last digits after
        // being stored and read.
        const bool recorded = BillChanges::pushAndConfirm(
            this, Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment}), billId,
            [due, today](const Data::Bill &now) {
                const Data::BillPaymentList payments = now.payments();
                return std::any_of(payments.cbegin(), payments.cend(), [&](const Data::BillPayment &p) {
                    return p.paymentType() == 1 && p.date() == today && Money::toCents(p.amount()) == due;
                });
            });
        if (!recorded)
            return;
    }
    const bool paid = BillChanges::store(this, Data::BillStatusType,
                                         QVariant::fromValue(Data::BillStatus(billId, Data::BillPaid)), billId,
                                         [](const Data::Bill &now) { return now.status().status() == Data::BillPaid; });
    if (paid)
        reportDone();
}

// Changes the status without entering or removing a payment. Cancelling the question stops the
// change, while an empty reason does not.
void BillsAdminView::pushStatus(int status, const QString &title, const QString &label)
{
    const quint32 billId = currentBillId();
    if (billId == 0)
        return;
    QString reason;
    if (!askText(title, label, reason))
        return;
    Data::BillStatus change(billId, status);
    change.setReason(reason);
    const bool shown = BillChanges::store(this, Data::BillStatusType, QVariant::fromValue(change), billId,
                                          [status](const Data::Bill &now) {
                                              return now.status().status() == status;
                                          });
    if (shown)
        reportDone();
}

// Unlike changeToPaid this enters no payment, so an amount still owed does not stop it and is not
// settled by it.
void BillsAdminView::payZeroBill()
{
    pushStatus(Data::BillPaid, tr("Arve makstuks märkimine"), tr("Soovi korral sisestage makstuks märkimise põhjus."));
}

void BillsAdminView::payZeroBillBack()
{
    pushStatus(Data::BillApproved, tr("Arve mittemakstuks märkimine"), tr("Soovi korral sisestage mittemakstuks märkimise põhjus."));
}

// The parameter xtee and the status travel in one bill and are confirmed together: a bill that
// shows only one of them changed is not reported as done. As in forceHKBill2, an id of 0 stands
// for the current row.
void BillsAdminView::moveToApproved(uint billId)
{
    const quint32 id = billId != 0 ? billId : currentBillId();
    if (id == 0)
        return;
    Data::Bill bill = BillChanges::fetch(id);
    if (bill.billId() == 0)
        return;
    Data::StringMap parameters = bill.parameters();
    parameters.insert(QStringLiteral("xtee"), QStringLiteral("0"));
    bill.setParameters(parameters);
    bill.setStatus(Data::BillStatus(id, Data::BillApproved));
    bill.setAction(Data::BillChangeAction);
    const bool shown = BillChanges::store(this, Data::BillType, QVariant::fromValue(bill), id,
                                          [](const Data::Bill &now) {
                                              return now.status().status() == Data::BillApproved
                                                  && now.parameter(QStringLiteral("xtee")) == QLatin1String("0");
                                          });
    if (shown)
        reportDone();
}

// The click may land in any column, so the id is read from column 0 of the clicked row. A bill
// that can't be fetched comes back with id 0 and opens nothing.
void BillsAdminView::rowClicked(const QModelIndex &index)
{
    if (m_button != Qt::LeftButton || !index.isValid() || !model())
        return;
    // The id goes to the request as the model gives it.
    const Data::Bill bill = BillChanges::fetch(model()->index(index.row(), BillsAdminModel::Id).data());
    if (bill.billId() != 0)
        emit showBill(bill);
}

// The signal identifies the bill by its number, not its id, so a row without a number sends
// nothing.
void BillsAdminView::showPayments()
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return;
    const QString billNo = model()->index(current.row(), BillsAdminModel::BillNo).data().toString();
    if (!billNo.isEmpty())
        emit showBillPayments(billNo);
}

ZUVELO_WIRED(Wiring::Registration, "BillsAdminView", BillsAdminView::registeredActions())
