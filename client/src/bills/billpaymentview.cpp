/*
 * Shows the payments and carries out what the user picks on a row. A click or a menu entry takes
 * the id from the row's hidden PaymentId column and reads that payment again from the server, so
 * the work is done on the server's record and not on the listed row. Opening only passes the
 * record on with showPayment. Deleting and linking push a change through BillChanges, read the
 * result back, and emit refreshView once it shows; a deletion left without an answer emits it
 * after the next sign-in instead.
 */
#include "client/src/bills/billpaymentview.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/cardterminal.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/settings/settings.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSqlTableModel>
#include <QTableWidget>

#include <algorithm>
#include <memory>

namespace {

// The payment of that id as the server holds it; `answered` tells an empty answer from none (a
// re-read that failed or timed out is empty too).
Data::BillPaymentList fetchPayments(quint32 paymentId, int timeoutMs, bool *answered = nullptr)
{
    Socket *socket = Socket::instance();
    // Cleared before the socket is checked, so the early return below also counts as no answer.
    if (answered)
        *answered = false;
    if (!socket)
        return {};
    Data::Request request(Data::BillPaymentListType, QString());
    request.setParameter(QStringLiteral("paymentId"), paymentId);
    const Data::Response answer = socket->wait(request, timeoutMs);
    // The status alone decides this: a successful answer with an empty list means the server has
    // no such payment, which deletePayment() relies on.
    if (answered)
        *answered = answer.status() == Data::StatusSuccess;
    return answer.data().value<Data::BillPaymentList>();
}

// An address of dots alone is the settings dialog's empty mask: unset.
bool addressSet(const QString &address)
{
    // Works on a copy because remove() changes the string in place. "..." leaves nothing and
    // counts as unset; one digit is enough to count as set.
    return !QString(address).remove(QLatin1Char('.')).isEmpty();
}

// The workstation's terminal address: the machine-wide one when set, else the user's.
QString terminalAddress()
{
    const QString machine = SettingsSystem().value(QStringLiteral("Terminal/IP")).toString();
    // A machine-wide mask of dots alone counts as unset too, so it does not hide the user's own
    // address.
    return addressSet(machine) ? machine : Settings().value(QStringLiteral("Terminal/IP")).toString();
}

QString terminalPort()
{
    const QString machine = SettingsSystem().value(QStringLiteral("Terminal/port"), QStringLiteral("4445")).toString();
    return machine.isEmpty() ? Settings().value(QStringLiteral("Terminal/port"), QStringLiteral("4445")).toString()
                             : machine;
}

bool terminalAddressSet()
{
    return addressSet(terminalAddress());
}

bool confirmed(const QString &title, const QString &text)
{
    // No is the default button, and any result other than Yes, such as closing the box, counts as
    // a refusal.
    return Questions::ask(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

BillPaymentView::BillPaymentView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    // The signal carries only the index, so the slot learns the mouse button from m_mouseButton,
    // which mousePressEvent() fills.
    connect(this, &QTreeView::clicked, this, &BillPaymentView::on_this_clicked);
}

void BillPaymentView::setModel(QAbstractItemModel *model)
{
    // The base call has to come first: columns can be hidden only once the header has the new
    // model's sections.
    QTreeView::setModel(model);
    if (!model)
        return;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    Model *shared = Model::instance();
    // A hidden column can still be read through the model. currentPaymentId() needs this one and
    // menuEntries() needs BillPayType, so both must stay in the table.
    setColumnHidden(BillPaymentModel::PaymentId, true);
    // The clinic column appears from three clinic rows on, the desk column from one and the bank
    // column from two. Without the shared model all three are hidden.
    setColumnHidden(BillPaymentModel::ClinicId, !shared || shared->clinicListModel()->rowCount() < 3);
    setColumnHidden(BillPaymentModel::BillType, AccessRights::firmValue("Bills/hideTerm", false).toBool());
    setColumnHidden(BillPaymentModel::BillPayType, true);
    setColumnHidden(BillPaymentModel::BillSum, AccessRights::firmValue("Bills/hideSum", false).toBool());
    setColumnHidden(BillPaymentModel::DeskId, !shared || shared->cashDeskModel()->rowCount() == 0);
    setColumnHidden(BillPaymentModel::Bank, !shared || shared->clinicZeroBankModel()->rowCount() < 2);
}

void BillPaymentView::mousePressEvent(QMouseEvent *event)
{
    // Kept before the base class handles the press, so the button is known by the time
    // on_this_clicked() runs.
    m_mouseButton = event->button();
    QTreeView::mousePressEvent(event);
}

void BillPaymentView::on_this_clicked(const QModelIndex &index)
{
    if (m_mouseButton != Qt::LeftButton || !index.isValid() || !model())
        return;
    // The click may land on any column, so the id is looked up in the PaymentId column of the same
    // row.
    const quint32 id = model()->index(index.row(), BillPaymentModel::PaymentId).data().toUInt();
    const Data::BillPaymentList found = fetchPayments(id, BillChanges::FetchTimeoutMs);
    // Anything but exactly one payment, be it a failed request or a payment that is gone, leaves
    // the click without effect.
    if (found.size() == 1)
        emit showPayment(found.first());
}

quint32 BillPaymentView::currentPaymentId() const
{
    const QModelIndex current = currentIndex();
    // 0 stands for "no payment" throughout this class; menuEntries() and runEntry() both stop on
    // it.
    if (!model() || !current.isValid())
        return 0;
    return model()->index(current.row(), BillPaymentModel::PaymentId).data(Qt::EditRole).toUInt();
}

QList<QPair<QString, int>> BillPaymentView::menuEntries() const
{
    // A nonzero id also proves that the model and the current index exist, so the next lines use
    // them unchecked.
    if (currentPaymentId() == 0)
        return {};
    // This is the hidden BillPayType column, not the visible BillType one. The value 4 adds the
    // linking entry below, whatever the user's rights.
    const int billType = model()->index(currentIndex().row(), BillPaymentModel::BillPayType).data(Qt::EditRole).toInt();
    QList<QPair<QString, int>> entries;
    // Both branches carry the same Open entry and differ in its label; the right to change
    // payments adds Delete.
    if (AccessRights::instance()->canChangePayment()) {
        entries << qMakePair(tr("&Muuda"), int(Open)) << qMakePair(tr("&Kustuta"), int(Delete));
    } else {
        entries << qMakePair(tr("&Vaata"), int(Open));
    }
    if (billType == 4)
        entries << qMakePair(tr("&Seo arvega"), int(LinkToBill));
    return entries;
}

void BillPaymentView::contextMenuEvent(QContextMenuEvent *event)
{
    const QList<QPair<QString, int>> entries = menuEntries();
    if (entries.isEmpty())
        return;
    // Open is 0, so "nothing picked" needs a negative value. The number is copied out of the
    // action because the actions die with the menu at the end of the block.
    int chosen = -1;
    {
        QMenu menu(this);
        auto *group = new QActionGroup(&menu);
        for (const auto &entry : entries) {
            if (entry.second == LinkToBill)
                menu.addSeparator();
            const char *icon = entry.second == Delete  ? ":/images/images/delete_16x16.png"
                               : entry.second == Open ? ":/images/images/replace_16x16.png"
                                                       : ":/images/images/money_32x32.png";
            QAction *action = menu.addAction(QIcon(QString::fromLatin1(icon)), entry.first);
            action->setData(entry.second);
            group->addAction(action);
        }
        if (QAction *picked = menu.exec(event->globalPos()))
            chosen = picked->data().toInt();
    }
    // Carried out once the menu has closed: the steps below open boxes of their own.
    if (chosen >= 0)
        runEntry(chosen);
}

void BillPaymentView::runEntry(int entry)
{
    const quint32 id = currentPaymentId();
    if (id == 0)
        return;
    // The payment is read anew, as it may have changed or gone since the list was filled. An empty
    // result ends the entry without a message.
    const Data::BillPaymentList found = fetchPayments(id, BillChanges::ConfirmTimeoutMs);
    if (found.isEmpty())
        return;
    const Data::BillPayment payment = found.first();
    switch (entry) {
    case Open:
        emit showPayment(payment);
        break;
    case Delete:
        // Checked again although the menu offers Delete only with this right: runEntry() is public
        // and can be called without the menu.
        if (AccessRights::instance()->canChangePayment())
            deletePayment(payment);
        break;
    case LinkToBill:
        // linkOrder() looks for bills by the order's patient, so an order without one has nothing
        // to search for.
        if (payment.patientId() != 0)
            linkOrder(payment);
        break;
    default:
        break;
    }
}

// True when the deletion goes on: the card was refunded (`reversed` set), or the user chose to go
// on without it.
bool BillPaymentView::reverseCardPayment(const Data::BillPayment &payment, bool *reversed)
{
    const QString goOn = tr("Kas soovite jätkata zuvelost laekumise kustutamist?");
    std::unique_ptr<CardTerminal> terminal = CardTerminal::open(this);
    if (terminal && terminal->isReady()) {
        // The steps depend on each other: the check number names the transaction to reverse and
        // must be set before the start, and the outcome is read only after exec() has returned.
        terminal->setTransactionStan(payment.parameter(QStringLiteral("checkNumber")));
        terminal->startReverseTransaction();
        terminal->exec();
        const Data::Transaction outcome = terminal->transaction();
        // Only the return code "0" counts as a refund, and only here is `reversed` set. A user who
        // goes on after a failure also gets true, but with `reversed` still false, so the caller
        // does not speak of a refund.
        if (outcome.returnCode() == "0") {
            *reversed = true;
            return true;
        }
        // The terminal's own text is preferred. Both texts go into a single arg() call, so a "%2"
        // inside the terminal's message is not taken for a place marker.
        const QString text = outcome.returnText().isEmpty() ? tr("Annulleerimine ebaõnnestus!!") : outcome.returnText();
        return confirmed(tr("Kaardimakse annuleerimine ebaõnnestus"),
                   QStringLiteral("%1\n\n%2").arg(text, tr("Kas soovite jätkata laekumise kustutamist?")));
    }
    // Reached when no terminal was opened or it is not ready. Its own error text is shown if it
    // has one, else the configured address and port, so the user can check the settings.
    const QString error = terminal ? terminal->errorText() : QString();
    if (!error.isEmpty())
        return confirmed(tr("Viga"), QStringLiteral("%1\n\n%2").arg(error, goOn));
    return confirmed(tr("Viga"), tr("Ühenduse loomine kaardimakse terminaliga ebaõnnestus.")
                               + QStringLiteral("\n\nTerminal: %1:%2\n\n%3").arg(terminalAddress(), terminalPort(), goOn));
}

// The payment is taken by value because the deletion mark is set on this copy before it is sent.
void BillPaymentView::deletePayment(Data::BillPayment payment)
{
    // The closed period is checked before any question, so the user is not asked about a deletion
    // that cannot go on, and no card is refunded for it.
    if (AccessRights::instance()->isBillingLocked(payment.date())) {
        Notifier::warning(nullptr, tr("Laekumise kustutamine"),
                          tr("Arveldusperiood laekumisele kuupäevaga %1 on suletud!")
                              .arg(payment.date().toString(QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    // Payment type 0 gets the longer question, which warns that a paid bill goes back to unpaid.
    const QString question = payment.paymentType() == 0
        ? tr("Makstud arve puhul märgitakse arve taas tasumata arveks.\nOlete kindel, et soovite selle makse kustutada?")
        : tr("Olete kindel, et soovite selle makse kustutada?");
    if (!confirmed(tr("Makse kustutamine"), question))
        return;
    bool reversed = false;
    // A reversal is offered only when all of these hold: the payment has a transaction id above 0
    // and a check number, the terminal module is on, an address is set, and the payment is dated
    // today. A card payment from yesterday is deleted without the offer.
    const bool reversible = payment.parameter(QStringLiteral("transactionId")).toUInt() > 0
        && AccessRights::firmValue("Modules/terminalIngenico", false).toBool() && terminalAddressSet()
        && !payment.parameter(QStringLiteral("checkNumber")).isEmpty() && payment.date() == AccessRights::today();
    // The order of the conditions carries the flow. Declining the offer skips the reversal and the
    // deletion goes on; accepting it runs the reversal, and the method ends here only if that
    // fails and the user then stops.
    if (reversible
        && confirmed(tr("Kaarditerminali makse tühistamine"),
               tr("Selle laekumisega on seotud ka kaarditerminali kanne. Kas soovite tehingu ka terminalis "
                  "annulleerida?\n\nNB! Selleks peab olema olemas ka maksekaart millega tehing tehti."))
        && !reverseCardPayment(payment, &reversed))
        return;
    // The deletion travels as the payment itself, marked with an action, in the same list type
    // that linkOrder() uses for saving.
    payment.setAction(Data::PaymentDeletedAction);
    // A refunded card whose deletion did not go out is told as such: the payment stays listed, so
    // its deletion can be sent again (the terminal will not refund it twice).
    if (!BillChanges::push(this, Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment}),
                           reversed ? BillChanges::refundedNotSentText() : QString()))
        return;
    // Only an answer without the payment shows the deletion. Without an answer the server may
    // hold it or not: the list is read again once the link is back.
    bool answered = false;
    const bool kept = !fetchPayments(payment.paymentId(), BillChanges::ConfirmTimeoutMs, &answered).isEmpty();
    // Tested before `kept`, because a failed re-read gives an empty list and would otherwise look
    // like a finished deletion.
    if (!answered) {
        Notifier::warning(nullptr, tr("Makse kustutamine"), BillChanges::answerUnknownText());
        if (Socket *socket = Socket::instance()) {
            // The slot has to disconnect itself, but its connection exists only after connect()
            // returns. The shared pointer lets the lambda hold a place that is filled afterwards.
            // An unsuccessful sign-in leaves it waiting; the first successful one removes it, so
            // the list is reloaded once. With `this` as the context, the connection ends with the
            // view.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(socket, &Socket::authorized, this, [this, once](bool signedIn) {
                if (!signedIn)
                    return;
                disconnect(*once);
                emit refreshView();
            });
        }
        return;
    }
    if (kept) {
        Notifier::warning(nullptr, tr("Makse kustutamine"), BillChanges::notConfirmedText());
        return;
    }
    emit refreshView();
}

QString BillPaymentView::orderTitle(const Data::BillPayment &order)
{
    // The key's presence decides, not its content: a "no" that is there but empty is returned as
    // it is.
    if (order.parameters().contains(QStringLiteral("no")))
        return order.parameter(QStringLiteral("no"));
    const bool out = order.parameter(QStringLiteral("direction")).toInt() != 0;
    QString prefix = AccessRights::firmValue("Order/counterPrefix", QStringLiteral("KO")).toString();
    // The prefix of the direction wins over the general one when it is not empty. With no settings
    // at all, an order with id 17 is titled "KO-17".
    const QString own = AccessRights::firmValue(out ? "Order/counterPrefixOut" : "Order/counterPrefixIn", QString()).toString();
    if (!own.isEmpty())
        prefix = own;
    return QStringLiteral("%1-%2").arg(prefix).arg(order.paymentId());
}

// Lets the user pick one of the patient's bills and ties the order to it. An order with a nonzero
// direction is itself attached to a credit note; any other order leads to a new payment on the
// bill, of at most the bill's debt.
void BillPaymentView::linkOrder(const Data::BillPayment &order)
{
    const QString title = tr("Makse sidumine - %1").arg(orderTitle(order));
    const bool out = order.parameter(QStringLiteral("direction")).toInt() != 0;
    Data::BillList bills;
    if (Socket *socket = Socket::instance()) {
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("id"), quint32(order.patientId()));
        request.setParameter(QStringLiteral("payor"), 1);
        // The direction picks both the parameter and its value: creditStatus 5 for money paid out,
        // status 2 otherwise.
        request.setParameter(out ? QStringLiteral("creditStatus") : QStringLiteral("status"), out ? 5 : 2);
        request.setParameter(QStringLiteral("noRows"), true);
        bills = socket->wait(request, BillChanges::ConfirmTimeoutMs).data().value<Data::BillList>();
    }
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    QString name = patients ? patients->patient(quint32(order.patientId()), 2).fullName(false).trimmed() : QString();
    // A patient the look-up does not reach is still named as the order names it.
    if (name.isEmpty())
        name = order.parameter(QStringLiteral("patientName"));
    if (bills.isEmpty()) {
        Notifier::information(nullptr, title, tr("%1 - ei leitud ühtegi tasumata arvet!").arg(name));
        return;
    }
    // Amounts are compared and subtracted as whole cents, since sums held as double need not be
    // exactly equal.
    const qint64 orderCents = Money::toCents(order.amount());
    QMessageBox box(QMessageBox::Information, title, tr("%1 - tasumata arveid: %2").arg(name).arg(bills.size()),
                    QMessageBox::Save | QMessageBox::Cancel);
    auto *table = new QTableWidget(0, 7, &box);
    table->setObjectName(QStringLiteral("billsToLink"));
    table->setHorizontalHeaderLabels({QString(), tr("Arve nr"), tr("Alustatud"), tr("Lõpetatud"), tr("Summa"),
                                      tr("Makstud"), tr("Võlg")});
    table->verticalHeader()->hide();
    // Column 0 is hidden and serves only to carry the bill's id to the code after the box closes.
    table->hideColumn(0);
    table->setMinimumSize(370, 120);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keyed by table row. This holds because rows are only appended and the table is not sortable,
    // so a row keeps its number until the pick is read.
    QHash<int, qint64> debts;
    for (const Data::Bill &bill : bills) {
        // For a refund of 25.00, orderCents is 2500 and only a bill with a share of -2500 is
        // listed.
        const qint64 share = Money::toCents(bill.billPatientPaid());
        // A refund goes only to the credit note of exactly its amount, compared in cents.
        if (out && share != -orderCents)
            continue;
        const qint64 paid = Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble());
        const int row = table->rowCount();
        table->insertRow(row);
        // The id is stored as the item's type number, which is read back with type() once a row is
        // picked.
        table->setItem(row, 0, new QTableWidgetItem(QString(), int(bill.billId())));
        table->setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(Data::billPrefixedNumber(bill))));
        table->setItem(row, 2, new QTableWidgetItem(bill.billStarted().toString(QStringLiteral("dd.MM.yyyy"))));
        table->setItem(row, 3, new QTableWidgetItem(bill.billClosed().toString(QStringLiteral("dd.MM.yyyy"))));
        table->setItem(row, 4, new QTableWidgetItem(Money::text(share)));
        table->setItem(row, 5, new QTableWidgetItem(Money::text(paid)));
        table->setItem(row, 6, new QTableWidgetItem(Money::text(share - paid)));
        debts.insert(row, share - paid);
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The table is placed inside the message box through the box's own grid layout; if the layout
    // were of another kind, the table would not be placed in it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(table, 1, 2);
    if (box.exec() != QMessageBox::Save)
        return;
    // Save without a selected row changes nothing. Selection is by single whole rows, so the first
    // selected item is enough to know the row.
    const QList<QTableWidgetItem *> picked = table->selectedItems();
    if (picked.isEmpty())
        return;
    const int row = picked.first()->row();
    const quint32 billId = quint32(table->item(row, 0)->type());
    if (billId == 0)
        return;
    const QString me = QString::number(Socket::user().id());

    if (out) {
        Data::BillPayment attached = order;
        attached.setBillId(billId);
        attached.setAction(Data::PaymentSavedAction);
        // The parameters are copied, extended and set back, so those the order already has are
        // kept next to "cBy".
        Data::StringMap parameters = attached.parameters();
        parameters.insert(QStringLiteral("cBy"), me);
        attached.setParameters(parameters);
        const quint32 orderId = order.paymentId();
        // Attaching counts as done only when the re-read bill lists a payment with this order's
        // id; otherwise the list is not refreshed.
        const bool shown = BillChanges::pushAndConfirm(
            this, Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{attached}), billId,
            [orderId](const Data::Bill &now) {
                const Data::BillPaymentList payments = now.payments();
                return std::any_of(payments.cbegin(), payments.cend(),
                                   [orderId](const Data::BillPayment &p) { return p.paymentId() == orderId; });
            });
        if (shown)
            emit refreshView();
        return;
    }

    const qint64 debt = debts.value(row);
    // The payment takes the smaller of debt and order and never goes below 0. A debt of 3000 cents
    // and an order of 5000 give 3000, which settles the bill; a debt of 5000 and an order of 3000
    // give 3000 and leave 2000 owing.
    const qint64 amount = qMax<qint64>(0, qMin(debt, orderCents));
    Data::BillPayment payment;
    // The same type 3, the date and the amount identify this payment in the check at the end, so a
    // change here has to be made there too.
    payment.setPaymentType(3);
    payment.setBillId(billId);
    payment.setBillType(0);
    payment.setPatientId(quint32(order.patientId()));
    payment.setDate(Socket::dateTime().date());
    payment.setAmount(amount / 100.0);
    Data::StringMap parameters;
    parameters.insert(QStringLiteral("cBy"), me);
    payment.setParameters(parameters);
    // The payment goes first: if it cannot be sent, the bill must not be marked as paid.
    if (!BillChanges::push(this, Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment})))
        return;
    const bool paid = amount >= debt;
    // Sent only when the debt is covered, the status before the payment id message. The first
    // failure skips what follows and ends the method without a refresh.
    if (paid
        && (!BillChanges::push(this, Data::BillStatusType, QVariant::fromValue(Data::BillStatus(billId, Data::BillPaid)))
            || !BillChanges::push(this, Data::BillPaymentIDType, QVariant::fromValue(billId))))
        return;
    const QDate day = payment.date();
    // The new payment has no id on this side, so it is recognised by type, day and amount in
    // cents. A settled bill must also show the paid status; for a part payment the recorded
    // payment is enough.
    const bool shown = BillChanges::confirm(this, billId, [amount, day, paid](const Data::Bill &now) {
        const Data::BillPaymentList payments = now.payments();
        const bool recorded = std::any_of(payments.cbegin(), payments.cend(), [&](const Data::BillPayment &p) {
            return p.paymentType() == 3 && p.date() == day && Money::toCents(p.amount()) == amount;
        });
        return recorded && (!paid || now.status().status() == Data::BillPaid);
    });
    if (shown)
        emit refreshView();
}
