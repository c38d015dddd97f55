// The pay window's extensions beside paying: gift cards sold and redeemed, an instalment
// contract made of a bill, and the goods and prosthetics bills made in the bill editor. Every
// change of a stored bill or payment is a waited request whose answer must say it was stored.

#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billpaysettings.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientinsurance.h"
#include "ui_billpaydialog.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include "client/src/kit/wiring.h"

namespace {

// One set of hooks serves the whole program, shared by each pay window. A member that was not
// installed is an empty function, so sellGiftCard and editContract are tested before they are
// called.
BillPayDialog::Extensions s_payExtensions;
// Stands in for the editor's modal run when it is set; while it is empty, runEditor opens the
// dialog itself.
std::function<Data::Bill(BillDialog &)> s_payEditorRun;
// Stands in for the gift card box's modal run. It must return a QMessageBox button code, because
// the redemption goes on only when the result equals QMessageBox::Save.
std::function<int(QMessageBox &)> s_giftCardBoxRun;

// A free function has no tr() of its own, so the class name is given as the translation context
// and the text is found among the dialog's other texts.
QString payGiftCardsTitle()
{
    return QCoreApplication::translate("BillPayDialog", "Kinkekaardid");
}

// The parameters come and go as a whole map: it is copied, one key is set and the map is written
// back. The other keys survive, and a key already present gets the new value.
void setPayBillParameter(Data::Bill &bill, const QString &key, const QString &value)
{
    Data::StringMap parameters = bill.parameters();
    parameters.insert(key, value);
    bill.setParameters(parameters);
}

// A card's valid-until date; an empty or unreadable text counts as passed.
bool payGiftCardExpired(const QString &validDate, const QDate &today)
{
    // The format is strict, so a date written in another order is invalid and counts as passed.
    // The comparison is by whole days: a card is still good on its last day and has passed the day
    // after.
    const QDate date = QDate::fromString(validDate, QStringLiteral("dd.MM.yyyy"));
    return !date.isValid() || date < today;
}

} // namespace

// Replaces the whole set at once: a hook left empty in the new set is gone, even if the earlier
// one had it.
void BillPayDialog::installExtensions(const Extensions &extensions)
{
    s_payExtensions = extensions;
}

const BillPayDialog::Extensions &BillPayDialog::extensions()
{
    return s_payExtensions;
}

void BillPayDialog::setEditorRun(const std::function<Data::Bill(BillDialog &)> &run)
{
    s_payEditorRun = run;
}

void BillPayDialog::setGiftCardBoxRun(const std::function<int(QMessageBox &)> &run)
{
    s_giftCardBoxRun = run;
}

// The dialog's result code is dropped on purpose of the callers: they judge by the returned bill,
// whether it has an id, a closing date or a certain status. A bill the user gave up comes back
// too, as the editor left it.
Data::Bill BillPayDialog::runEditor(BillDialog &editor)
{
    if (s_payEditorRun)
        return s_payEditorRun(editor);
    editor.exec();
    return editor.bill();
}

// A bill of the visit is shown to be printed or handed over, not changed: its change stays in
// the bill list's own editor.
void BillPayDialog::showVisitBill(quint32 billId)
{
    const Data::Bill bill = BillChanges::fetch(billId, 3000);
    // An id of 0 marks a bill that could not be read. An editor opened on it would show an empty
    // bill as if it were the visit's.
    if (bill.billId() == 0)
        return;
    auto *editor = new BillDialog(m_appoint, bill, true, false, this);
    if (editor->isConstructed()) {
        editor->disableWidgets({QStringLiteral("billChange")});
        runEditor(*editor);
    }
    // The editor is a child of this window, so without this each showing would leave one more
    // hidden dialog alive until the window closes. The deletion waits for the event loop, when the
    // editor's own run is surely over.
    editor->deleteLater();
}

// ---- the Fund's benefit ----

// The Fund's benefit widget shows the payer's benefit; its limits reach HKlimit only when the firm
// makes prosthetics bills from here.
void BillPayDialog::placeBenefitWidget()
{
    // An installation without the widget, or a visit without a patient, leaves the place empty and
    // m_benefitPatient unset, which setInjuredStatus allows for.
    const auto &make = BillHooks::installed().benefitWidget;
    if (!make || m_appoint.patientId() == 0)
        return;
    // The widget keeps the callback and may call it late, so the window is watched by a guarded
    // pointer and not caught as a bare one.
    QPointer<BillPayDialog> self(this);
    // Read once and caught by value: a setting changed later counts from the next time the widget
    // is placed.
    const bool prostheticsBills = BillPay::firm("Bills/proteesBillPay", false).toBool();
    const BillHooks::BenefitPatient patient
        = make(ui->protees, [self, prostheticsBills](double ravi, double prot, const QByteArray &type) {
              if (self && prostheticsBills)
                  self->HKlimit(ravi, prot, type);
          });
    // Kept before the checks below, because the answer to the insured-status query arrives later
    // and setInjuredStatus passes it on through this function.
    m_benefitPatient = patient;
    const Data::Patient person = m_appoint.appPat();
    if (!patient || !BillPay::firm("Company/HK", true).toBool() || person.patientCode().isEmpty())
        return;
    // The widget learns its person from the insured-status answer; without the query (no
    // e-health services installed) only what the patient record tells counts.
    const QString code = QString::fromLatin1(person.patientCode());
    const PatientInsurance &insurance = PatientInsurance::installed();
    QObject *query = insurance.injuredQuery
                         ? insurance.injuredQuery(code, this, [this](const Data::Response &answer) { setInjuredStatus(answer); })
                         : nullptr;
    // A null query means no answer will follow, so the widget is told at once, with an empty
    // insured status beside the patient's record. When a query was started, setInjuredStatus does
    // this instead.
    if (!query)
        patient(code, PatientInsurance::elevatedBenefit(Data::Injured(), person));
}

// Receives the answer of the query begun in placeBenefitWidget. An answer that carries no insured
// status turns into an empty one, and the result then rests on the patient record, just as without
// the query.
void BillPayDialog::setInjuredStatus(const Data::Response &response)
{
    if (!m_benefitPatient)
        return;
    const Data::Patient person = m_appoint.appPat();
    m_benefitPatient(QString::fromLatin1(person.patientCode()),
                     PatientInsurance::elevatedBenefit(response.data().value<Data::Injured>(), person));
}

// Of the three values only the prosthetics limit is used. It is kept in m_protLimit, which later
// caps the price of the row in on_buttonProteesBill_clicked, and it brings up the button that
// starts that bill.
void BillPayDialog::HKlimit(double, double prot, const QByteArray &)
{
    // A limit of zero or less neither hides a button already shown nor clears an earlier limit.
    if (prot <= 0)
        return;
    m_protLimit = prot;
    ui->buttonProteesBill->show();
}

// ---- gift cards ----

void BillPayDialog::on_addGiftCard_clicked()
{
    if (!s_payExtensions.sellGiftCard)
        return;
    Data::BillPayment sale;
    sale.setClinicId(quint16(Socket::clinic().id()));
    sale.setDate(Socket::dateTime().date());
    sale.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
    // The desk is named only where there is a choice of more than one. The value is the user's
    // last desk, which payBills writes to the same setting after a stored save.
    if (ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 1)
        sale.setParameter(QStringLiteral("desk"),
                          Socket::value("Pay/desk", Data::UserLevel, 0).toString());
    sale.setBillType(4);
    // Sold cards are kept under one patient record set up for them, and on_checkGiftCard_clicked
    // searches under the same id. An empty setting reads as 0, and the sale then names no patient.
    const quint32 holder = BillPay::firm("Modules/giftCardPatient", QString()).toUInt();
    if (holder != 0)
        sale.setPatientId(holder);
    // The record may belong to the card holder's account, so the buyer is kept by name in a
    // parameter.
    sale.setParameter(QStringLiteral("name"), m_appoint.appPat().fullName(true));
    // The sale may end after this window is gone; the guarded pointer keeps its callback from
    // refreshing lists that no longer exist.
    QPointer<BillPayDialog> self(this);
    s_payExtensions.sellGiftCard(this, sale, [self] {
        if (!self)
            return;
        self->getBillList();
        self->getPaymentList();
    });
}

void BillPayDialog::on_checkGiftCard_clicked()
{
    const quint32 holder = BillPay::firm("Modules/giftCardPatient", QString()).toUInt();
    Socket *socket = Socket::instance();
    // Redeeming moves a card from the holder's account to the visit's patient, so both ids must be
    // known before anything is asked of the server.
    if (m_appoint.patientId() == 0 || holder == 0) {
        Notifier::warning(this, payGiftCardsTitle(),
                          tr("Kinkekaardi realiseerimine ebaõnnestus. Vaadake üle kinkekaardi seadistused. "
                             "'Kinkekaardi patsient' väli peab olema täidetud."));
        return;
    }
    // This request is the pattern for the later ones: a copy of it with a paymentId added reads a
    // single card, both before the store and when an unanswered store is looked into.
    Data::Request request(Data::BillPaymentListType, QString());
    request.setParameter(QStringLiteral("id"), holder);
    request.setParameter(QStringLiteral("KK"), 1);
    const Data::BillPaymentList cards
        = socket ? socket->wait(request, 5000).data().value<Data::BillPaymentList>() : Data::BillPaymentList();
    // Without a connection the list is empty as well, so the user gets the same message as when
    // there are no cards.
    if (cards.isEmpty()) {
        Notifier::warning(this, payGiftCardsTitle(), tr("Ühtegi sidumata kinkekaarti ei leitud"));
        return;
    }

    // Remembered now because the lists are read again after the store; chooseAgain then selects
    // these same bills.
    const QList<quint32> bills = chosenIds();
    QMessageBox box(QMessageBox::NoIcon, payGiftCardsTitle(), QString(), QMessageBox::Save | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("giftCardBox"));
    // The table passes to the panel through its layout and the panel to the box through the grid.
    // The box lives on the stack until the function returns, so the selection can still be read
    // after the box has closed.
    auto *table = new QTableWidget(0, 5);
    table->setObjectName(QStringLiteral("giftCardTable"));
    table->setHorizontalHeaderLabels({QString(), tr("KK nr"), tr("Summa"), tr("Müüdud kp"), tr("Kehtiv kuni")});
    table->verticalHeader()->hide();
    // The hidden first column carries the payment id, stored as the type number of its item. The
    // id therefore moves with its row when the user sorts the table.
    table->setColumnHidden(0, true);
    table->setMinimumSize(320, 200);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QDate today = Socket::dateTime().date();
    const bool validOnly = BillPay::firm("Modules/giftCardValid", false).toBool();
    for (const Data::BillPayment &card : cards) {
        // A card without a date is treated apart: the setting that leaves out passed cards keeps
        // it in the list. Its empty date does count as passed for the colouring, so its blank date
        // cell is red.
        const bool dated = card.parameters().contains(QStringLiteral("validDate"));
        const QString validDate = card.parameter(QStringLiteral("validDate"));
        if (validOnly && dated && payGiftCardExpired(validDate, today))
            continue;
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(QString(), int(card.paymentId())));
        // The number is cut out of the record's reason: "125 kinkekaardi ettemaks" leaves "125"
        // and is shown as "KK-125".
        QString number = card.parameter(QStringLiteral("reason"));
        number.remove(QStringLiteral(" kinkekaardi ettemaks"));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("KK-") + number));
        table->setItem(row, 2, new QTableWidgetItem(Money::amountText(card.amount())));
        table->setItem(row, 3, new QTableWidgetItem(card.date().toString(QStringLiteral("dd.MM.yyyy"))));
        auto *valid = new QTableWidgetItem(dated ? validDate : QString());
        if (payGiftCardExpired(validDate, today))
            valid->setBackground(QColor(Qt::red));
        table->setItem(row, 4, valid);
    }
    // Switched on after the rows are filled. With sorting active, setting one cell could move the
    // row at once, and the cells after it would land in another card's row.
    table->setSortingEnabled(true);
    table->resizeRowsToContents();
    table->resizeColumnsToContents();
    // Wide enough for every column: the valid-until date is what the choice turns on.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    // Counting starts at 1 because column 0 is hidden.
    for (int column = 1; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    table->setMinimumWidth(qMax(320, width));

    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Realiseerimata kinkekaarte: %1").arg(table->rowCount())));
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(tr("Otsi kinkekaarti ( kaardi # ):")));
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("giftCardSearch"));
    searchRow->addWidget(search, 1);
    auto *clear = new QPushButton(tr("Tühista"));
    searchRow->addWidget(clear);
    column->addLayout(searchRow);
    column->addWidget(new QLabel(tr("Vali kinkekaart:")));
    column->addWidget(table);
    // The search looks anywhere in the shown number, the "KK-" included, and an empty text brings
    // all rows back. Hiding a row does not unselect it, so cards found by several searches can be
    // gathered into one choice, and a chosen card out of sight is still redeemed.
    QObject::connect(search, &QLineEdit::textChanged, table, [table](const QString &text) {
        for (int row = 0; row < table->rowCount(); ++row)
            table->setRowHidden(row, !table->item(row, 1)->text().contains(text, Qt::CaseInsensitive));
    });
    QObject::connect(clear, &QPushButton::clicked, search, &QLineEdit::clear);
    // A message box lays itself out in a grid; the panel is put across its top row, over the empty
    // text, and the buttons stay below it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(panel, 0, 0, 1, grid->columnCount());

    const int pressed = s_giftCardBoxRun ? s_giftCardBoxRun(box) : box.exec();
    const QModelIndexList chosen = table->selectionModel()->selectedRows(0);
    if (pressed != QMessageBox::Save || chosen.isEmpty() || !socket)
        return;
    // Nothing is written inside this loop. The copies are gathered first and go out in one
    // request, so a card that fails its check leaves the others untouched too.
    Data::BillPaymentList copies;
    for (const QModelIndex &index : chosen) {
        const int paymentId = table->item(index.row(), 0)->type();
        // The card is read again because the box may have stood open for long; the copy is made
        // from the record as it is now and not from the listed one.
        Data::Request one = request;
        one.setParameter(QStringLiteral("paymentId"), paymentId);
        const Data::BillPaymentList found = socket->wait(one, 3000).data().value<Data::BillPaymentList>();
        // A card gone meanwhile stops the whole redemption: nothing of it is written.
        if (found.isEmpty())
            return;
        Data::BillPayment copy = found.first();
        copy.setPatientId(quint32(m_appoint.patientId()));
        copy.setParameter(QStringLiteral("name"), m_appoint.appPat().fullName(false));
        // Ties the new prepayment to the card it came from. The check after an unanswered store
        // uses this id as well, since the copy itself has no id yet.
        copy.setParameter(QStringLiteral("parentId"), QString::number(found.first().paymentId()));
        copy.setParameter(QStringLiteral("cBy"), QString::number(Socket::user().id()));
        copy.setAction(Data::PaymentSavedAction);
        // The copy is a new record naming the card it replaces.
        copy.setPaymentId(0);
        copies << copy;
    }
    Data::Request store(Data::BillPaymentListType, Data::AddAction, QVariant(), QString());
    store.setParameter(QStringLiteral("data"), QVariant::fromValue(copies));
    // Without an answer, each card read again tells: a redeemed card is the patient's now.
    BillChanges::Change change;
    change.title = payGiftCardsTitle();
    change.reads = BillChanges::ReadAgain::GiftCards;
    const quint32 owner = quint32(m_appoint.patientId());
    // Everything is caught by value, so the check does not depend on this function's variables.
    // One unanswered read makes the whole result unknown, and one card not yet the patient's makes
    // it missing. With two cards of which the second still belongs to the holder, the result is
    // Missing; Shown needs all of them.
    change.reread = [request, copies, owner] {
        Socket *link = Socket::instance();
        for (const Data::BillPayment &copy : copies) {
            Data::Request one = request;
            one.setParameter(QStringLiteral("paymentId"), copy.parameter(QStringLiteral("parentId")).toUInt());
            const Data::Response answer = link ? link->wait(one, BillChanges::ConfirmTimeoutMs) : Data::Response();
            if (answer.status() != Data::StatusSuccess)
                return BillChanges::Found::NoAnswer;
            const Data::BillPaymentList found = answer.data().value<Data::BillPaymentList>();
            if (found.isEmpty() || quint32(found.first().patientId()) != owner)
                return BillChanges::Found::Missing;
        }
        return BillChanges::Found::Shown;
    };
    // The attempts belong to this one press of the button, unlike those of the bill payments,
    // which m_paymentStore keeps from one save to the next.
    SaveAttempts attempts;
    const BillChanges::Outcome outcome = BillChanges::store(this, store, attempts, change);
    if (outcome == BillChanges::Outcome::NotStored)
        return;
    // Stored, or not known: the window shows the prepayment as the server has it.
    getQuickList();
    getPaymentList(true);
    if (outcome != BillChanges::Outcome::Stored)
        return;
    // The card is now the patient's prepayment, to pay the bills chosen before the box opened.
    if (!bills.isEmpty() && chooseAgain(bills))
        updateAmounts();
}

// ---- the instalment contract ----

// A changed bill is stored by a waited request; false, with the user told, when it is not known
// to be stored. Without an answer the bill read again tells (`shows`).
bool BillPayDialog::storeBill(const Data::Bill &bill, const std::function<bool(const Data::Bill &)> &shows)
{
    return BillChanges::store(this, Data::BillType, QVariant::fromValue(bill), bill.billId(), shows);
}

void BillPayDialog::on_addContract_clicked()
{
    const QString title = tr("Lepingu koostamine");
    const QModelIndexList rows = ui->unpaidView->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        Notifier::warning(this, title, tr("Valige arve, millele soovite koostada lepingu."));
        return;
    }
    if (rows.size() > 1) {
        Notifier::warning(this, title, tr("Valige korraga üks arve, millele soovite koostada lepingu."));
        return;
    }
    if (!s_payExtensions.editContract)
        return;
    // The whole bill is sent back at the end, so it is read fresh from the server and not pieced
    // together from the list's columns. Column 0 of the list holds the bill's id.
    Data::Bill bill = BillChanges::fetch(m_bills->index(rows.first().row(), 0).data().toUInt(), 30000);
    if (bill.billId() == 0)
        return;
    // An empty text and "0" both mean that no contract is linked.
    const QString linked = bill.parameter(QStringLiteral("mContractId"));
    if (!linked.isEmpty() && linked != QLatin1String("0")) {
        // A linked contract that could not be looked at may be live: no second one is made.
        Socket *socket = Socket::instance();
        Data::Request request(Data::ContractListType, QString());
        request.setParameter(QStringLiteral("contractId"), linked);
        const Data::Response answer = socket ? socket->call(this, request, 1000) : Data::Response();
        if (answer.status() != Data::StatusSuccess) {
            Notifier::warning(this, title, BillChanges::notSentText());
            return;
        }
        const Data::ContractList contracts = answer.data().value<Data::ContractList>();
        // Either a deleting user or a deletion time marks a contract as deleted. A linked contract
        // that is deleted, or that the server answers it does not have, does not stand in the way
        // of a new one.
        if (!contracts.isEmpty() && contracts.first().deletedBy() == 0 && !contracts.first().deletedDateTime().isValid()) {
            Notifier::warning(this, title, tr("Sellele arvele on juba leping koostatud."));
            return;
        }
    }
    // The first instalment is what has been paid plus the credit, whose sign is ignored: 100.00
    // paid and a credit of -20.00 make 120.00. Missing parameters read as 0.
    qint64 first = Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble())
        + std::llabs(Money::toCents(bill.parameter(QStringLiteral("creditAmnt")).toDouble()));
    // If that comes to more than the patient's share, the credit is left out again: with a share
    // of 110.00 the 120.00 falls back to 100.00.
    if (first > Money::toCents(bill.billPatientPaid()))
        first = Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble());
    Data::Contract contract;
    contract.setFirstPayAmount(double(first) / 100.0);
    // What the bill asks, VAT included and after its discount: the rows' net would leave the VAT
    // outside the contract.
    contract.setAmount(Data::billTotalAsked(bill));
    contract.setContractDate(bill.billClosed());
    contract.setDoctorId(quint32(bill.doctor().id()));
    contract.setSMapValue(QStringLiteral("HK"), bill.parameter(QStringLiteral("HKd")));
    contract.setSMapValue(QStringLiteral("billNo"), QString::fromLatin1(Data::billPrefixedNumber(bill)));
    contract.setSMapValue(QStringLiteral("billId"), QString::number(bill.billId()));
    contract.setSMapValue(QStringLiteral("payDate2"), bill.payDate().toString(QStringLiteral("dd.MM.yyyy")));
    const Data::Contract saved = s_payExtensions.editContract(this, m_appoint.appPat(), contract);
    // An id of 0 means the contract was not saved, and the bill stays as it was.
    if (saved.contractId() == 0)
        return;
    // The due date becomes the latest of the bill's own and the instalments', so it moves later or
    // stays. A bill due in 14 days with parts due in 30, 60 and 90 days becomes due in 90. Parts
    // without a valid date are passed over.
    QDate due = bill.payDate();
    for (const Data::BillPart &part : saved.pList()) {
        if (part.payDate().isValid() && (!due.isValid() || part.payDate() > due))
            due = part.payDate();
    }
    bill.setPayDate(due);
    // The contract has to be saved before the bill, because the bill stores its id. This same
    // parameter is what stops a second contract at the start of this method.
    setPayBillParameter(bill, QStringLiteral("mContractId"), QString::number(saved.contractId()));
    bill.setAction(Data::BillChangeAction);
    // The bill read again must show both the link and the date; either alone could be there
    // without this store having gone through.
    const QString contractId = QString::number(saved.contractId());
    // The list shows the due date the contract moved.
    if (storeBill(bill, [contractId, due](const Data::Bill &now) {
            return now.parameter(QStringLiteral("mContractId")) == contractId && now.payDate() == due;
        }))
        getBillList(false);
}

// ---- goods and prosthetics bills ----

void BillPayDialog::on_buttonAddBill_clicked()
{
    Data::Bill bill;
    bill.setType(Data::Bill::GoodsBill);
    auto *editor = new BillDialog(m_appoint, bill, true, false, this);
    // Stays without an id when the editor could not open, so the list is not read again below.
    Data::Bill made;
    // An editor that could not open the bill has told the user why.
    if (editor->isConstructed()) {
        editor->setupDoctorSelection();
        made = runEditor(*editor);
    }
    editor->deleteLater();
    loadPayTypes();
    // The goods bill made here is listed to be paid.
    if (made.billId() != 0)
        getBillList(false);
}

void BillPayDialog::on_buttonProteesBill_clicked()
{
    const QString title = tr("Proteesi arve koostamine");
    const QModelIndexList rows = ui->unpaidView->selectionModel()->selectedRows(0);
    // Where the setting asks for a sales bill, one must be chosen. Otherwise the prosthetics bill
    // may be made alone, and no sales bill is changed afterwards.
    if (rows.isEmpty() && BillPay::firm("Bills/proteesBillSales", false).toBool()) {
        Notifier::warning(this, title, tr("Valitud peab olema üks müügiarve!"));
        return;
    }
    if (rows.size() > 1) {
        Notifier::warning(this, title, tr("Valitud on rohkem kui üks müügiarve!"));
        return;
    }
    // What the sales bill still owes, in cents. It caps both the whole prosthetics bill and its
    // row: a sum of 800.00 with 150.00 paid leaves 650.00, and under a limit of 500.00 the row is
    // priced at 500.00. With no bill chosen it stays 0.
    qint64 remainder = 0;
    quint32 salesBillId = 0;
    if (!rows.isEmpty()) {
        const int row = rows.first().row();
        remainder = toCents(m_bills->index(row, BillsAdminModel::Sum).data().toString())
            - toCents(m_bills->index(row, BillsAdminModel::Paid).data().toString());
        salesBillId = m_bills->index(row, 0).data().toUInt();
    }
    // A copy of the visit, so the profile and type set for this bill do not reach the window's own
    // visit.
    Data::Appoint visit = m_appoint;
    visit.setAppProfile("A67");
    visit.setAppType(31);
    Data::Bill bill;
    QHash<quint8, Data::DiagnoseHash> diagnoses;
    diagnoses.insert(1, Data::DiagnoseHash({{QByteArray("K08.1"), QByteArray("-")}}));
    bill.setDiagnoses(diagnoses);
    bill.setBillStarted(Socket::dateTime().date());
    bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
    bill.setDoctor(Model::doctor(m_appoint.appDoc(), false));
    setPayBillParameter(bill, QStringLiteral("app"), QString::number(m_appoint.appId()));

    auto *editor = new BillDialog(visit, bill, false, false, this);
    // The row below is put straight into the editor's fund rows, so an editor without them is of
    // no use here.
    if (!editor->isConstructed() || !editor->fundRows()) {
        editor->deleteLater();
        return;
    }
    editor->setMaxBillSum(double(remainder) / 100.0);
    Data::BillRow row;
    row.setServiceCode("5999");
    row.setServiceDesc(Model::priceListItemName(QStringLiteral("5999")));
    row.setAmount(1);
    row.setMultiplier1(1);
    row.setMultiplier2("1");
    row.setPrice(double(qMin(remainder, Money::toCents(m_protLimit))) / 100.0);
    row.setVisitDate(m_appoint.appDate());
    editor->fundRows()->appendRow(row);
    // The total is worked out after the row is in, and before the tabs are updated and the user
    // sees the editor.
    editor->fundRows()->recalcTotal();
    editor->updateTabsForProfile();
    // With adding and deleting rows switched off, the row made above stays the first one, which is
    // where the reimbursed price is looked for afterwards.
    editor->disableWidgets({QStringLiteral("type"), QStringLiteral("profile"), QStringLiteral("addRow"),
                            QStringLiteral("deleteRow"), QStringLiteral("disability"), QStringLiteral("urgent")});
    const Data::Bill made = runEditor(*editor);
    editor->deleteLater();
    const int status = made.status().status();
    // The sales bill is lowered only for a prosthetics bill that is closed and either approved or
    // sent to the Fund. A draft or a cancelled editor changes nothing.
    if (!made.billClosed().isValid() || (status != Data::BillApproved && status != Data::BillSentToFund))
        return;
    // The price is taken from the finished bill, as the editor may have left another one than was
    // proposed. If the first row is a different service, the share counts as 0.
    const double reimbursed = !made.rows().isEmpty() && made.rows().first().serviceCode() == "5999"
        ? made.rows().first().price()
        : 0;
    if (salesBillId == 0)
        return;
    Data::Bill sales = BillChanges::fetch(salesBillId, 30000);
    if (sales.billId() == 0)
        return;
    // Whole cents: six significant digits would drop them from a share of 10 000 or more.
    const QByteArray share = Money::text(Money::toCents(reimbursed)).toLatin1();
    // The share is written twice, as this parameter and as the bill's discount.
    // on_addContract_clicked passes the parameter on to an instalment contract.
    setPayBillParameter(sales, QStringLiteral("HKd"), QString::fromLatin1(share));
    sales.setBillDiscount(share);
    // Counted in cents, so the test against 0 below is exact: 650.00 less 500.00 leaves 150.00,
    // and a share equal to the patient's part leaves 0.
    const qint64 left = Money::toCents(sales.billPatientPaid()) - Money::toCents(reimbursed);
    sales.setBillPatientPaid(double(left) / 100.0);
    const bool paid = left == 0 && BillPay::firm("Bills/zeroPaid", false).toBool();
    if (paid)
        sales.setStatus(Data::BillStatus(sales.billId(), Data::BillPaid));
    sales.setAction(Data::BillChangeAction);
    const QString shared = QString::fromLatin1(share);
    // A bill read again counts as stored only with the new share, the new remainder and, where it
    // was set, the paid status.
    if (!storeBill(sales, [shared, left, paid](const Data::Bill &now) {
            return now.parameter(QStringLiteral("HKd")) == shared && Money::toCents(now.billPatientPaid()) == left
                && (!paid || now.status().status() == Data::BillPaid);
        }))
        return;
    getBillList(false);
    if (!paid)
        return;
    const int chosen = choose(nullptr, BillPay::title(), tr("Kas soovite arve printida?"),
                              {tr("Jah (1 koopia)"), tr("Jah (2 koopiat)"), tr("Ei")}, false);
    // Answer 0 prints one copy and answer 1 prints two; the third button and a box without an
    // answer (-1) print none.
    for (int copy = 0; chosen >= 0 && chosen < 2 && copy <= chosen; ++copy)
        printBill(sales.billId());
    emit billPaid(m_appoint, QList<int>{int(sales.billId())});
}

ZUVELO_WIRED_TABLE("BillPayDialog::Extensions", BillPayDialog::extensions())
