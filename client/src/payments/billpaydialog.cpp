/*
 * Takes payment for one patient's unpaid bills. Server answers fill shared working tables, and the
 * rows chosen in the bill list drive the amounts: sumSelectedBills adds the debts, updateAmounts
 * fills the first part, and splitPayment and updateSecondPart divide the sum when two kinds pay.
 * Sums are calculated in whole cents but stand as text in the form's fields, and later steps read
 * some of them back, so the order of writing matters. Each answer is checked for its type or key
 * before it is shown.
 */
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billpaysettings.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/print/print.h"
#include "client/src/settings/settings.h"
#include "ui_billpaydialog.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/setting.h"
#include "data/records/tvl.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QShowEvent>
#include <QSqlRecord>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// One value for the whole process, replaced through setChoiceRun and handed out as a copy by
// billPayChoiceRun.
BillPayDialog::ChoiceRun s_choiceRun;

QVariant own(const char *key, const QVariant &fallback)
{
    return Socket::value(key, Data::UserLevel, fallback);
}

// What follows the choice of bills follows every read of them too: a read resets the list, and
// the reset empties the choice without `selectionChanged`, so a read that no longer lists the
// bills chosen before would leave their sums standing while nothing is chosen.
template <typename Receiver, typename Reaction>
void followChoice(QTreeView *view, Receiver *receiver, Reaction reaction)
{
    // Both connections hold to the model and selection model the view has now, so call this after
    // setModel; a model set later would not be followed.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, receiver, reaction);
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, receiver, reaction);
}

} // namespace

BillPayDialog::ChoiceRun billPayChoiceRun()
{
    return s_choiceRun;
}

BillPayDialog::BillPayDialog(const Data::Appoint &appointment, QWidget *parent)
    : PersistentDialog(parent)
    , m_appoint(appointment)
    , ui(std::make_unique<Ui::BillPayDialog>())
{
    setObjectName(QStringLiteral("billPayDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(BillPay::title());
    // The shared patient list may give a fuller record than the visit carries. When it finds
    // nobody (id 0), the patient already in the visit stays.
    if (Model *shared = Model::instance()) {
        const Data::Patient patient = shared->patientListModel()->patient(quint32(appointment.patientId()), 2);
        if (patient.id() != 0)
            m_appoint.setAppPat(patient);
    }
    // The form's widgets exist only from here on, so everything that touches ui has to follow this
    // call.
    ui->setupUi(this);
    connectForm();
    ui->patientLabel->setText(m_appoint.appPat().fullName(false));
    WorkingTables::createBillsStructure();
    if (Socket *socket = Socket::instance()) {
        const Data::LogDataRow row(quint32(m_appoint.patientId()), QStringLiteral("Arve tasumine"), 0, 14, QByteArray());
        socket->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
    // The working tables are shared with the bill administration and hold what the last window to
    // read them read, maybe another patient's: until this window's own reads come it lists nothing,
    // and its bills are only ever this patient's.
    m_bills = new BillsAdminModel(Data::Bill::PatientPayor, Data::BillApproved, this);
    // Narrows the model's own filter instead of replacing it, so payor and status still apply. The
    // id goes in as a number, which keeps the quoted text to digits.
    m_bills->setFilter(m_bills->filter() + QStringLiteral(" AND patientId='%1'").arg(quint32(m_appoint.patientId())));
    m_bills->setListed(false);
    ui->unpaidView->setModel(m_bills);
    for (int column = 0; column < m_bills->columnCount(); ++column) {
        static const QList<int> shown{2, 5, 9, 10, 11, 14, 17, 25, 26, 27, 28, 29, 30};
        ui->unpaidView->setColumnHidden(column, !shown.contains(column));
    }
    // Connected before connectExtensions adds its own reaction to the same signals. Qt calls slots
    // in the order of connection, so the amounts are worked out first and the sport benefit then
    // clears what it must.
    followChoice(ui->unpaidView, this, &BillPayDialog::updateAmounts);
    connect(ui->unpaidView, &QTreeView::doubleClicked, this, &BillPayDialog::on_unpaidView_doubleClicked);
    m_paymentsModel = new BillPaymentModel(this);
    // A condition that is false for each row keeps the list empty until setBillPaymentList has
    // filled the table with this patient's payments and lifts the filter.
    m_paymentsModel->setFilter(QStringLiteral("0"));
    ui->viewPayments->setModel(m_paymentsModel);
    // The payer is this window's patient: who paid and on what terms the list need not repeat.
    for (int column : {2, 3, 6, 10, 12, 13})
        ui->viewPayments->setColumnHidden(column, true);
    ui->viewPayments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->unpaidView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(ui->viewPayments, &BillPaymentView::showPayment, this, &BillPayDialog::showPayment);
    connect(ui->viewPayments, &BillPaymentView::refreshView, this, [this] {
        getBillList();
        getPaymentList();
    });
    // Closing waits for the next turn of the event loop. The window deletes itself on close, and
    // other receivers of billPaid, such as the one run() connects after this one, still have to be
    // called.
    connect(this, &BillPayDialog::billPaid, this, [this] {
        if (m_closeWhenPaid)
            QTimer::singleShot(0, this, [this] { close(); });
    });
    setUpPayKinds();
    connectExtensions();
    // Without a patient there is nothing to ask the server for; the window still opens, with its
    // lists empty and the form already wired.
    if (m_appoint.patientId() == 0) {
        Notifier::warning(this, BillPay::title(), tr("Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti."));
        return;
    }
    getBillList(false);
    getPaymentList(true);
    Socket *socket = Socket::instance();
    // Documents are requested only for a payment that belongs to a visit, and only when a hook is
    // installed that can open them. The answer arrives later in the matching set method, which
    // adds the buttons; the two requests below work the same way.
    if (m_appoint.appId() != 0 && socket && BillHooks::installed().openPrescription) {
        Data::Request recipes(Data::RecipeListType, QString());
        recipes.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
        recipes.setParameter(QStringLiteral("appointId"), m_appoint.appId());
        socket->sendTo(recipes, this, &BillPayDialog::setRecipeList);
    }
    if (m_appoint.appId() != 0 && socket && BillHooks::installed().openProof) {
        Data::Request proofs(Data::ProofListType, QString());
        proofs.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
        proofs.setParameter(QStringLiteral("appointId"), m_appoint.appId());
        socket->sendTo(proofs, this, &BillPayDialog::setProofList);
    }
    if (m_appoint.appId() != 0 && socket && BillHooks::installed().openSickLeave) {
        Data::Request sickLeaves(Data::TVLListType, QString());
        sickLeaves.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
        sickLeaves.setParameter(QStringLiteral("appointId"), m_appoint.appId());
        socket->sendTo(sickLeaves, this, &BillPayDialog::setTVLList);
    }
}

// Defined here, where Ui::BillPayDialog is a complete type, which the unique_ptr needs in order to
// delete it.
BillPayDialog::~BillPayDialog() = default;

void BillPayDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // Taller than a 1366 x 768 screen as designed: fitted, its two lists give way, the unpaid
    // bills down to their header and a row above the scroll bar their wide columns bring, the
    // receipts down to their header, and the pay buttons at the bottom stay in view. Measured
    // once the headers know their columns.
    for (QTreeView *list : {ui->unpaidView, static_cast<QTreeView *>(ui->viewPayments)}) {
        // The Ignored policy makes the layout disregard the list's size hint, so the minimum
        // height set below is what limits how far the list can shrink.
        QSizePolicy policy = list->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Ignored);
        list->setSizePolicy(policy);
        // With a font 16 pixels high and a scroll bar of 14, the unpaid list keeps 16 + 6 + 14 =
        // 36 pixels under its header; the receipts keep none.
        const int rows = list == ui->unpaidView
            ? list->fontMetrics().height() + 6 + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)
            : 0;
        list->setMinimumHeight(list->header()->sizeHint().height() + rows + 2 * list->frameWidth());
    }
    // Applies the new minimum heights at once, so that the fitting below works with them and not
    // with the old layout.
    if (layout())
        layout()->activate();
    WindowPlacement::keepWithinScreen(this);
}

// A document the user may not view (a prescription, for one without the right to sensitive
// documents) is listed, but its button opens nothing.
bool BillPayDialog::mayOpen(const QVariant &document)
{
    return AccessRights::instance()->canOpen(document, AccessRights::Open);
}

// The newest document stands first in the row.
void BillPayDialog::addDocumentButton(QPushButton *button)
{
    // The row is made with the first button. Its stretch stays last and pushes the buttons to the
    // left, and putting a button into the row also makes it a child of groupDocuments, where
    // setBillList looks for the old bill buttons.
    auto *row = qobject_cast<QHBoxLayout *>(ui->groupDocuments->layout());
    if (!row) {
        row = new QHBoxLayout(ui->groupDocuments);
        row->setContentsMargins(9, 3, 9, 3);
        row->addStretch();
    }
    row->insertWidget(0, button);
    connect(button, &QPushButton::clicked, this, [this, button] { documentsButtonClicked(button); });
}

void BillPayDialog::setRecipeList(const Data::Response &response)
{
    if (response.type() != Data::RecipeListType)
        return;
    const Data::RecipeList recipes = response.data().value<Data::RecipeList>();
    // The patient is read from the first prescription alone, so the answer is taken as one
    // patient's list; an empty answer adds no buttons.
    if (recipes.isEmpty() || quint32(recipes.first().patientId()) != quint32(m_appoint.patientId()))
        return;
    for (const Data::Recipe &recipe : recipes) {
        auto *button = new QPushButton(QIcon(QStringLiteral(":/images/images/form_green_48x48.png")), tr("retsept"), this);
        // The object name carries the kind and the id: "recipe12" is taken apart again in
        // documentsButtonClicked. The other document buttons follow the same pattern.
        button->setObjectName(QStringLiteral("recipe%1").arg(recipe.id()));
        button->setEnabled(mayOpen(QVariant::fromValue(recipe)));
        addDocumentButton(button);
    }
}

// The visit's attendance certificates that are not cancelled.
void BillPayDialog::setProofList(const Data::Response &response)
{
    if (response.type() != Data::ProofListType)
        return;
    const Data::ProofList proofs = response.data().value<Data::ProofList>();
    if (proofs.isEmpty() || proofs.first().m_clientId != quint32(m_appoint.patientId()))
        return;
    for (const Data::Proof &proof : proofs) {
        if (proof.m_deletedTime.isValid())
            continue;
        auto *button = new QPushButton(QIcon(QStringLiteral(":/images/images/comment_32x32.png")), tr("tõend"), this);
        button->setObjectName(QStringLiteral("proof%1").arg(proof.m_proofId));
        button->setEnabled(mayOpen(QVariant::fromValue(proof)));
        addDocumentButton(button);
    }
}

// The visit's sick-leave certificates that are not cancelled.
void BillPayDialog::setTVLList(const Data::Response &response)
{
    if (response.type() != Data::TVLListType)
        return;
    for (const Data::TVL &tvl : response.data().value<Data::TVLList>()) {
        // Here each certificate is tested for itself, for patient and for visit, so a list that
        // covers several visits yields buttons for this one only.
        if (tvl.m_clientId != quint32(m_appoint.patientId()) || tvl.m_appointId != m_appoint.appId()
            || tvl.m_deletedDate.isValid())
            continue;
        auto *button = new QPushButton(QIcon(QStringLiteral(":/images/images/contract_32x32.png")),
                                       tr("töövõimetusleht"), this);
        button->setObjectName(QStringLiteral("tvl%1").arg(tvl.m_id));
        button->setEnabled(mayOpen(QVariant::fromValue(tvl)));
        addDocumentButton(button);
    }
}

void BillPayDialog::documentsButtonClicked(QPushButton *button)
{
    // The prefix names the kind, and the number passed to mid() is the prefix length: "tvl42"
    // gives mid(3), so id 42. A prefix changed where the button is made must change here too,
    // along with its length.
    const QString name = button->objectName();
    const BillHooks &hooks = BillHooks::installed();
    if (name.startsWith(QLatin1String("recipe"))) {
        if (hooks.openPrescription)
            hooks.openPrescription(this, name.mid(6).toUInt());
    } else if (name.startsWith(QLatin1String("proof"))) {
        if (hooks.openProof)
            hooks.openProof(this, m_appoint, name.mid(5).toUInt());
    } else if (name.startsWith(QLatin1String("tvl"))) {
        if (hooks.openSickLeave)
            hooks.openSickLeave(this, m_appoint, name.mid(3).toUInt());
    } else if (name.startsWith(QLatin1String("bill"))) {
        showVisitBill(name.mid(4).toUInt());
    }
}

// The payer's card beside the window, with the documents of this visit; the card offers no new
// visit, as the payment is for one already made.
void BillPayDialog::on_openPatient_clicked()
{
    auto *card = new PatientDialog(this);
    card->setObjectName(QStringLiteral("payPatientCard"));
    card->setAddVisitOffered(false);
    card->setPatient(m_appoint.appPat(), false, false);
    if (BillHooks::installed().documentsPanel)
        BillHooks::installed().documentsPanel(card, m_appoint);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
}

// The widgets come from the form; what they do is wired here.
void BillPayDialog::connectForm()
{
    connect(ui->openPatient, &QToolButton::clicked, this, &BillPayDialog::on_openPatient_clicked);
    connect(ui->pb_loadAllPayments, &QPushButton::clicked, this, [this] { getPaymentList(false); });
    connect(ui->boxOrderIn, &QToolButton::clicked, this, &BillPayDialog::on_boxOrderIn_clicked);
    connect(ui->boxOrderOut, &QToolButton::clicked, this, &BillPayDialog::on_boxOrderOut_clicked);
    connect(ui->btnSave, &QToolButton::clicked, this, &BillPayDialog::on_btnSave_clicked);
    connect(ui->btnSaveEmail, &QToolButton::clicked, this, &BillPayDialog::on_btnSaveEmail_clicked);
    connect(ui->btnCancel, &QToolButton::clicked, this, &BillPayDialog::close);
    connect(ui->unpaidCheckAll, &QCheckBox::toggled, this, &BillPayDialog::on_unpaidCheckAll_toggled);
    // textEdited fires for typing but not for setText, so the amounts that splitPayment writes
    // into the fields do not call it again.
    connect(ui->patientAmount, &QLineEdit::textEdited, this, &BillPayDialog::splitPayment);
    connect(ui->patientAmount_2, &QLineEdit::textEdited, this, &BillPayDialog::on_patientAmount_2_textEdited);
    connect(ui->boxSecond, &QGroupBox::toggled, this, &BillPayDialog::on_boxSecond_toggled);
    connect(ui->payBackPrepay, &QCheckBox::toggled, this, &BillPayDialog::splitPayment);
    connect(ui->methodCard, &QRadioButton::toggled, ui->methodCardText, &QLineEdit::setEnabled);
    connect(ui->methodCard_2, &QRadioButton::toggled, ui->methodCardText2, &QLineEdit::setEnabled);
    connect(ui->checkStebby_tb, &QToolButton::clicked, this, &BillPayDialog::on_checkStebby_tb_clicked);
    connect(ui->addGiftCard, &QToolButton::clicked, this, &BillPayDialog::on_addGiftCard_clicked);
    connect(ui->checkGiftCard, &QToolButton::clicked, this, &BillPayDialog::on_checkGiftCard_clicked);
    connect(ui->addContract, &QToolButton::clicked, this, &BillPayDialog::on_addContract_clicked);
    connect(ui->buttonAddBill, &QToolButton::clicked, this, &BillPayDialog::on_buttonAddBill_clicked);
    connect(ui->buttonProteesBill, &QToolButton::clicked, this, &BillPayDialog::on_buttonProteesBill_clicked);
}

// The sport-benefit reactions: choosing the kind asks the service at once; a calculation holds
// only for the bills it was made for.
void BillPayDialog::connectExtensions()
{
    connect(ui->methodSportID, &QRadioButton::toggled, this, [this](bool checked) {
        updateStebbyState();
        // Queued, so the check starts after the radio buttons have finished switching and the
        // other receivers of the toggle have run.
        if (checked && ui->checkStebby_tb->isEnabled())
            QMetaObject::invokeMethod(this, &BillPayDialog::on_checkStebby_tb_clicked, Qt::QueuedConnection);
    });
    // Uses textChanged, which also reports amounts written by code; the state has to follow those
    // as well as typing.
    connect(ui->patientAmount, &QLineEdit::textChanged, this, &BillPayDialog::updateStebbyState);
    followChoice(ui->unpaidView, this, [this] {
        // A calculation belongs to the bills it was made for. Once the choice changes or the list
        // is read again, its reference is dropped, and with the sport benefit chosen the amount
        // that came with it goes too.
        m_stebbyReference = -1;
        if (ui->methodSportID->isChecked())
            ui->patientAmount->clear();
        updateStebbyState();
    });
    updateStebbyState();
    ui->methodSportID_2->hide();
    const Extensions &installed = extensions();
    // A button whose action nobody installed stays visible but disabled.
    ui->addGiftCard->setEnabled(bool(installed.sellGiftCard));
    ui->addContract->setEnabled(bool(installed.editContract));
    ui->buttonProteesBill->hide();
    placeBenefitWidget();
}

void BillPayDialog::setUpPayKinds()
{
    // The ids given here are the pay kind codes, which payType_clicked reads back through
    // checkedId(). The second group uses the same code for the same kind, so the twin of a button
    // can be found by its id.
    m_payTypeGroup = new QButtonGroup(this);
    m_payTypeGroup->addButton(ui->methodCash, 0);
    m_payTypeGroup->addButton(ui->methodCard, 2);
    m_payTypeGroup->addButton(ui->methodTransfer, 1);
    m_payTypeGroup->addButton(ui->methodPrePay, 3);
    if (BillPay::firm("Bills/hideSportID", false).toBool()) {
        ui->methodSportID->hide();
        ui->methodSportID_2->hide();
    } else {
        m_payTypeGroup->addButton(ui->methodSportID, 5);
    }
    // The Chernobyl veterans' fund pays for the veterans only; the kind is offered only to them.
    if (BillPay::firm("Bills/chernobPay", false).toBool()) {
        m_payTypeGroup->addButton(ui->methodTsernobol, 4);
        ui->methodTsernobol->setVisible(m_appoint.appPat().parameter(QStringLiteral("tsernobol")).toInt() == 1);
    } else {
        ui->methodTsernobol->hide();
    }
    m_payTypeGroup2 = new QButtonGroup(this);
    m_payTypeGroup2->addButton(ui->methodCash_2, 0);
    m_payTypeGroup2->addButton(ui->methodCard_2, 2);
    m_payTypeGroup2->addButton(ui->methodPrePay_2, 3);
    // Hidden until showPrepayment learns of a prepayment above zero.
    ui->methodPrePay->hide();
    ui->methodPrePay_2->hide();
    // The groups are exclusive, so a later default replaces an earlier one. With all three
    // settings on, the first part starts with transfer and the second, which has no transfer, with
    // card.
    if (BillPay::firm("Pay/defCash", true).toBool()) {
        ui->methodCash->setChecked(true);
        ui->methodCash_2->setChecked(true);
    }
    if (BillPay::firm("Pay/defCard", false).toBool()) {
        ui->methodCard->setChecked(true);
        ui->methodCard_2->setChecked(true);
    }
    if (BillPay::firm("Pay/defTransfer", false).toBool())
        ui->methodTransfer->setChecked(true);
    QSqlTableModel *desks = Model::instance() ? Model::instance()->cashDeskModel() : nullptr;
    if (desks) {
        ui->deskCombo->setModel(desks);
        ui->deskCombo->setModelColumn(1);
        const int wanted = own("Pay/desk", 0).toInt();
        // Looks for the user's own desk by the id in column 0. When it is no longer listed, the
        // combo box keeps the row it had.
        for (int row = 0; row < desks->rowCount(); ++row) {
            if (desks->index(row, 0).data(Qt::EditRole).toInt() == wanted) {
                ui->deskCombo->setCurrentIndex(row);
                break;
            }
        }
    }
    ui->deskBox->setVisible(desks && desks->rowCount() > 0);
    ui->boxOrder->setVisible(BillPay::firm("Bills/ordersBillPay", false).toBool());
    ui->boxGiftCard->setVisible(BillPay::firm("Modules/giftCard", false).toBool());
    m_payBack = own("Bills/payBack", false).toBool();
    ui->payBackWidget->setVisible(m_payBack);
    // buttonClicked reports clicks by the user and not setChecked, so the defaults above do not
    // pass through payType_clicked. Buttons that loadPayTypes adds to the group later are covered
    // by this connection too.
    connect(m_payTypeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BillPayDialog::payType_clicked);
    loadPayTypes();
    connect(m_payTypeGroup2, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BillPayDialog::splitPayment);
}

namespace {

void clearLayout(QLayout *layout)
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. A nested layout is emptied first; it is itself the item, so the delete at the end
    // removes it as well.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

// The firm's own pay kinds (codes 6 to 98), in both parts.
void BillPayDialog::loadPayTypes()
{
    // Emptying both layouts first lets this run again without doubling the kinds; a deleted radio
    // button leaves its button group by itself.
    clearLayout(ui->dynamicMethodsLayout);
    clearLayout(ui->dynamicMethodsLayout_2);
    Model *shared = Model::instance();
    if (!shared)
        return;
    const int kkis = BillPay::firm("Modules/elloreKKISType", QStringLiteral("0")).toInt();
    const bool skipKkis = BillPay::firm("Modules/elloreKKIS", false).toBool();
    const bool prePayEnabled = BillPay::firm("Pay/prePayEnabled", false).toBool();
    // The codes are compared as exact text: "6,7" lists 6 and 7, while a blank after the comma
    // would keep the 7 from matching.
    const QStringList prePayKinds = BillPay::firm("Pay/prePayTypes", QString()).toString().split(QLatin1Char(','));
    QSqlQueryModel *kinds = shared->payTypesModel(true, false);
    for (int row = 0; row < kinds->rowCount(); ++row) {
        const int code = kinds->index(row, 0).data().toInt();
        // Codes up to 5 have fixed buttons on the form and get none here. The kind named by the
        // setting is left out only while its module is switched on.
        if (code <= 5 || code >= 99 || (skipKkis && code == kkis))
            continue;
        const QString name = kinds->index(row, 1).data().toString();
        // Stays null for a kind without prepayment, and the label below depends on that: a balance
        // of zero is still a text and is shown. Reading a balance holds up the window, as
        // prePayBalance waits for the server.
        QString balance;
        if (prePayEnabled && prePayKinds.contains(QString::number(code)))
            balance = Money::text(Money::toCents(prePayBalance(quint32(m_appoint.patientId()), code)));
        const QList<QPair<QVBoxLayout *, QButtonGroup *>> parts{{ui->dynamicMethodsLayout, m_payTypeGroup},
                                                                {ui->dynamicMethodsLayout_2, m_payTypeGroup2}};
        // Each kind gets one button per part under the same code, so payType_clicked can find the
        // counterpart in the second group.
        for (const auto &part : parts) {
            auto *holder = new QWidget(this);
            auto *line = new QHBoxLayout(holder);
            line->setContentsMargins(0, 0, 0, 0);
            auto *button = new QRadioButton(name, holder);
            button->setObjectName(QStringLiteral("payType%1").arg(code));
            line->addWidget(button);
            if (!balance.isNull()) {
                auto *label = new QLabel(balance, holder);
                label->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
                line->addWidget(label);
            }
            part.first->addWidget(holder);
            part.second->addButton(button, code);
        }
    }
}

qint64 BillPayDialog::toCents(const QString &text)
{
    bool ok = false;
    // Accepts a comma or a point, so "12,50" is read as 12.50. Text that is no number, an empty
    // field, "inf" and "nan" count as 0, and so does "1,234.50", which turns into "1.234.50".
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? Money::toCents(value) : 0;
}

double BillPayDialog::centsToEuros(qint64 cents)
{
    // Goes through text with two decimals, so 1999 cents become exactly the double that "19.99"
    // reads as.
    return QString::number(double(cents) / 100.0, 'f', 2).toDouble();
}

qint64 BillPayDialog::billDebt(const QSqlRecord &record)
{
    // Sum and paid part are converted to cents one by one and then subtracted, which keeps
    // fractions of a cent out of the debt. A bill paid beyond its sum gives a negative debt; the
    // code that adds up chosen bills passes over anything not above zero.
    const double sum = record.value(BillsAdminModel::PatientSum).toDouble();
    const double paid = record.value(BillsAdminModel::Paid).toDouble();
    if (record.value(BillsAdminModel::Currency).toString() == QLatin1String("EEK"))
        return Money::fromKroons(sum) - Money::fromKroons(paid);
    return Money::toCents(sum) - Money::toCents(paid);
}

void BillPayDialog::setAmount(QLineEdit *field, qint64 cents)
{
    field->setText(Money::text(cents));
}

quint16 BillPayDialog::clinicId() const
{
    // A visit without a clinic of its own is paid in the clinic the session works in.
    return m_appoint.appClinicId() != 0 ? m_appoint.appClinicId() : quint16(Socket::clinic().id());
}

bool BillPayDialog::desksShown() const
{
    // Asks the model and not the box, since a widget does not count as visible before its window
    // is shown.
    return ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 0;
}

void BillPayDialog::setChoiceRun(const ChoiceRun &run)
{
    s_choiceRun = run;
}

void BillPayDialog::run(QWidget *parent, const Data::Appoint &visit, const BillHooks::BillsPaid &paid)
{
    auto *dialog = new BillPayDialog(visit, parent);
    // The dialog is also the context of the connection, so the callback ends with it.
    if (paid)
        connect(dialog, &BillPayDialog::billPaid, dialog, paid);
    // The dialog has WA_DeleteOnClose and is gone once exec returns, so the pointer must not be
    // used after this line.
    dialog->exec();
}

// ---- lists ----

void BillPayDialog::getBillList(bool wait)
{
    Socket *socket = Socket::instance();
    if (m_appoint.patientId() == 0 || !socket)
        return;
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
    // Both ways end in setBillList: a waiting call holds the caller until the list has been
    // handled, the other returns at once and the list comes later.
    if (wait)
        setBillList(socket->call(this, request, 50000));
    else
        socket->sendTo(request, this, &BillPayDialog::setBillList);
}

void BillPayDialog::reloadBills()
{
    getBillList(false);
}

void BillPayDialog::setBillList(const Data::Response &response)
{
    // Dropped for each bill answer, also a failed one, and asked for anew. Until setQuickList
    // brings the new figure, the debt field shows the overdue sum.
    m_prepayment = 0;
    getQuickList();
    if (response.type() != Data::BillListType)
        return;
    // A list that did not come keeps the rows shown: an empty list would say there is no debt.
    // Before this window's first list there are none to keep.
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, BillPay::title(),
                          m_billsRead ? tr("Arvete laadimine serverist ebaõnnestus. Näidatud on viimati laaditud arved.")
                                      : tr("Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti."));
        return;
    }
    m_billsRead = true;
    // Read before the table is refilled, because the reset that follows empties the selection, and
    // chooseAfterRead needs to know what was chosen.
    const QList<quint32> chosenBefore = chosenIds();
    Data::StringMap counters;
    WorkingTables::createBillsList(response, counters, true);
    m_bills->setListed(true);
    ui->unpaidCount->setText(QString::number(m_bills->rowCount()));
    ui->unpaidAmount->setText(Money::text(updateTotals()));
    const Data::BillList bills = response.data().value<Data::BillList>();
    // Judged by the first bill. An empty list counts as not the patient's, so it does not use up
    // the one preselection.
    const bool patientsBills = !bills.isEmpty() && quint32(bills.first().patientId()) == quint32(m_appoint.patientId());
    chooseAfterRead(chosenBefore, patientsBills);
    if (!patientsBills)
        return;
    // Only the bill buttons are replaced; those for prescriptions and certificates come from other
    // answers and stay.
    for (QPushButton *old : ui->groupDocuments->findChildren<QPushButton *>()) {
        if (old->objectName().contains(QLatin1String("bill")))
            old->deleteLater();
    }
    if (m_appoint.appId() != 0) {
        for (const Data::Bill &bill : bills) {
            // The visit is taken from the bill's first row, so a bill without rows gets no button.
            // A written-off bill to the health insurance fund gets none either.
            const bool ofVisit = !bill.rows().isEmpty() && bill.rows().first().visitID().toUInt() == m_appoint.appId();
            if (!ofVisit || (bill.payor() == Data::Bill::HealthInsuranceFundPayor && bill.status().status() == Data::BillWrittenOff))
                continue;
            QString caption = bill.payor() == Data::Bill::HealthInsuranceFundPayor ? tr("TK arve") : bill.type() == Data::Bill::GoodsBill ? tr("kaupade arve") : tr("müügiarve");
            if (bill.status().status() == Data::BillOpen)
                caption += tr(" (avatud)");
            const QString icon = bill.payor() == Data::Bill::HealthInsuranceFundPayor ? QStringLiteral(":/images/images/piggy_bank_32x32.png")
                : bill.type() == Data::Bill::GoodsBill                 ? QStringLiteral(":/images/images/product_green_32x32.png")
                                                   : QStringLiteral(":/images/images/money_32x32.png");
            auto *button = new QPushButton(QIcon(icon), caption, ui->groupDocuments);
            button->setObjectName(QStringLiteral("bill%1").arg(bill.billId()));
            addDocumentButton(button);
        }
    }
    // Transfer checked by default has not been clicked, so this is where its effect on the form,
    // such as the disabled amount field, takes hold.
    if (ui->methodTransfer->isChecked())
        payType_clicked();
}

// The one rule for the choice over a read of the bill list. The window's first list of the
// patient's bills gets the preselection (the bills closed today with `Bills/showLastToday`, else
// every bill). Every later read, whatever made it (a payment changed, a contract, a goods bill or
// a gift card made, a save), keeps chosen the bills chosen before it that it still lists and
// chooses nothing else: a user who chose one bill of three pays that one, not all three.
void BillPayDialog::chooseAfterRead(const QList<quint32> &chosenBefore, bool patientsBills)
{
    // The preselection is marked as done only for a list that holds the patient's bills; until
    // then this path merely restores the earlier choice.
    if (m_preselected || !patientsBills) {
        chooseAgain(chosenBefore);
        return;
    }
    m_preselected = true;
    if (BillPay::firm("Bills/showLastToday", false).toBool()) {
        const QDate today = Socket::dateTime().date();
        for (int row = 0; row < m_bills->rowCount(); ++row) {
            // A bill without a closing date has an invalid QDate, which compares as earlier than
            // today, so it is not chosen.
            if (m_bills->record(row).value(BillsAdminModel::Closed).toDate() >= today)
                ui->unpaidView->selectionModel()->select(m_bills->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    } else if (ui->unpaidCheckAll->isChecked()) {
        // The box is already checked, so setChecked(true) would emit no toggled signal and choose
        // nothing; the handler is called directly. In the branch below the signal calls it.
        on_unpaidCheckAll_toggled(true);
    } else {
        ui->unpaidCheckAll->setChecked(true);
    }
}

qint64 BillPayDialog::updateTotals()
{
    // showPrepayment only ever shows the prepayment kinds and changes the label, so both are put
    // back here before it runs at the end.
    ui->debtLabel->setText(tr("Võlgnevus:"));
    ui->methodPrePay->hide();
    ui->methodPrePay_2->hide();
    qint64 sum = 0, paid = 0, overdue = 0;
    const QDate today = Socket::dateTime().date();
    for (int row = 0; row < m_bills->rowCount(); ++row) {
        const QSqlRecord record = m_bills->record(row);
        const bool kroons = record.value(BillsAdminModel::Currency).toString() == QLatin1String("EEK");
        const double rowPaid = record.value(BillsAdminModel::Paid).toDouble();
        const qint64 paidCents = kroons ? Money::fromKroons(rowPaid) : Money::toCents(rowPaid);
        const qint64 owed = billDebt(record);
        // Adds up to the patient's whole share: a bill of 30.00 with 10.00 paid owes 2000 cents,
        // and 2000 + 1000 gives 3000. The paid part and the overdue debt are summed apart.
        sum += owed + paidCents;
        paid += paidCents;
        const QDate due = record.value(BillsAdminModel::PayDate).toDate();
        // A bill due today is not overdue yet, and one without a due date does not count.
        if (due.isValid() && due < today)
            overdue += owed;
    }
    ui->debt->setText(Money::text(overdue));
    ui->unpaidAmountPaid->setText(Money::text(paid));
    showPrepayment();
    return sum;
}

void BillPayDialog::getPaymentList(bool limit)
{
    Socket *socket = Socket::instance();
    if (m_appoint.patientId() == 0 || !socket)
        return;
    Data::Request request(Data::BillPaymentListType, QString());
    request.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
    ui->gb_payments->setTitle(tr("Kliendi laekumised"));
    if (limit) {
        request.setParameter(QStringLiteral("limit"), 10);
        ui->gb_payments->setTitle(tr("Kliendi viimased 10 laekumist"));
    }
    socket->sendTo(request, this, &BillPayDialog::setBillPaymentList);
}

void BillPayDialog::setBillPaymentList(const Data::Response &response)
{
    if (response.type() != Data::BillPaymentListType || response.status() != Data::StatusSuccess)
        return;
    Data::StringMap counters;
    WorkingTables::createBillsPaymentList(response, counters);
    // Lifts the filter that kept the list empty. The table now holds this patient's payments;
    // after a failed answer the method returns earlier and the rows shown stay as they were.
    m_paymentsModel->setFilter(QString());
    m_paymentsModel->sort(7, Qt::DescendingOrder);
    m_paymentsModel->select();
}

void BillPayDialog::getQuickList()
{
    Socket *socket = Socket::instance();
    if (m_appoint.patientId() == 0 || !socket)
        return;
    Data::Request request(Data::QuickListType, QString());
    // The null value only names the figure wanted; the answer carries it under the same key, and
    // an answer without that key is ignored.
    request.setParameter(QStringLiteral("debtAmnt"), QVariant());
    request.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
    request.setParameter(QStringLiteral("payor"), 1);
    socket->sendTo(request, this, &BillPayDialog::setQuickList);
}

void BillPayDialog::setQuickList(const Data::Response &response)
{
    const QMap<QByteArray, QVariant> values = response.data().value<Data::QuickList>().values();
    if (!values.contains("debtAmnt"))
        return;
    m_prepayment = toCents(values.value("debtAmnt").toString());
    showPrepayment();
}

// The unbound prepayment, when there is one, stands in the debt field whichever answer came last.
void BillPayDialog::showPrepayment()
{
    // At zero or below, the overdue sum that updateTotals wrote stays. Above zero, the debt field
    // holds the prepayment, and updateAmounts and updateSecondPart read it back from there as the
    // money available.
    if (m_prepayment <= 0)
        return;
    ui->debt->setText(Money::text(m_prepayment));
    ui->debtLabel->setText(tr("Sidumata ettemaks:"));
    ui->methodPrePay->show();
    ui->methodPrePay_2->show();
}

void BillPayDialog::showPayment(const Data::BillPayment &payment)
{
    PaymentDialog dialog(payment, this);
    if (dialog.exec() == QDialog::Accepted) {
        getBillList(false);
        getPaymentList(true);
    }
}

// The bill as the server holds it, in the bill editor; a bill changed there is listed anew.
void BillPayDialog::on_unpaidView_doubleClicked(const QModelIndex &index)
{
    const auto &open = BillHooks::installed().openBill;
    if (!open || !index.isValid())
        return;
    // The row's column 0 is the bill id. The bill is fetched fresh, so the editor does not start
    // from the listed values; when nothing comes back (id 0) no editor opens.
    const Data::Bill bill = BillChanges::fetch(m_bills->index(index.row(), 0).data().toUInt(), 5000);
    if (bill.billId() == 0)
        return;
    if (open(this, bill)) {
        // Emptied before the list is read again, so chooseAfterRead finds no earlier choice to
        // restore and the changed bill is not chosen by itself.
        ui->unpaidView->clearSelection();
        getBillList(false);
    }
}

void BillPayDialog::on_unpaidCheckAll_toggled(bool checked)
{
    if (checked)
        ui->unpaidView->selectAll();
    else
        ui->unpaidView->clearSelection();
}

// ---- amounts ----

QList<BillPayDialog::Chosen> BillPayDialog::chosenBills() const
{
    QList<Chosen> chosen;
    // The order is that of the selection and need not be the order on screen. It decides which
    // bill the first part pays first, and splitPayment and updateSecondPart both take it from
    // here.
    for (const QModelIndex &index : ui->unpaidView->selectionModel()->selectedRows(0)) {
        const QSqlRecord record = m_bills->record(index.row());
        chosen << Chosen{record.value(BillsAdminModel::Id).toUInt(), billDebt(record),
                         record.value(BillsAdminModel::Closed).toDate()};
    }
    return chosen;
}

QList<quint32> BillPayDialog::chosenIds() const
{
    QList<quint32> ids;
    for (const Chosen &bill : chosenBills())
        ids << bill.id;
    return ids;
}

bool BillPayDialog::chooseAgain(const QList<quint32> &ids)
{
    QItemSelection selection;
    for (int row = 0; row < m_bills->rowCount(); ++row) {
        if (ids.contains(m_bills->record(row).value(BillsAdminModel::Id).toUInt()))
            selection.select(m_bills->index(row, 0), m_bills->index(row, m_bills->columnCount() - 1));
    }
    // Selects the rows in one call, so the amounts follow one change and not a change per row. Ids
    // no longer listed drop out, and an empty list of ids clears the choice.
    ui->unpaidView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return !selection.isEmpty();
}

void BillPayDialog::sumSelectedBills()
{
    m_total = 0;
    m_totalRounded = 0;
    for (const Chosen &bill : chosenBills()) {
        // A bill that owes nothing takes nothing, rounded or not.
        if (bill.debt <= 0)
            continue;
        m_total += bill.debt;
        // Rounded bill by bill and not on the total: two bills of 1002 cents make m_total 2004,
        // and m_totalRounded is 1000 + 1000 = 2000. The cash steps below round each bill in the
        // same way.
        m_totalRounded += Money::roundToFiveCents(bill.debt);
    }
}

void BillPayDialog::payType_clicked()
{
    // First frees the second part's kinds, then takes away what the first part rules out. Cash may
    // not stand in both parts, so a second part on cash moves to card.
    if (ui->boxSecond->isChecked()) {
        for (QAbstractButton *button : m_payTypeGroup2->buttons())
            button->setEnabled(true);
        if (ui->methodCash->isChecked()) {
            ui->methodCash_2->setEnabled(false);
            if (ui->methodCash_2->isChecked())
                ui->methodCard_2->setChecked(true);
        }
    }
    ui->patientAmount->setEnabled(!ui->methodTransfer->isChecked());
    // One prepayment kind cannot pay both parts: the second part pays by cash or card instead.
    const int firstKind = m_payTypeGroup->checkedId();
    // Null when no kind is checked or the second part lacks it, as with transfer, which has no
    // button there.
    QAbstractButton *same = m_payTypeGroup2->button(firstKind);
    if (same && !ui->methodTransfer->isChecked() && BillPay::firm("Pay/prePayEnabled", false).toBool()
        && BillPay::firm("Pay/prePayTypes", QString()).toString().split(QLatin1Char(',')).contains(QString::number(firstKind))) {
        same->setEnabled(false);
        if (BillPay::firm("Pay/defCash", true).toBool() && ui->methodCash_2->isEnabled())
            ui->methodCash_2->setChecked(true);
        if (BillPay::firm("Pay/defCard", false).toBool())
            ui->methodCard_2->setChecked(true);
        // The firm's defaults may both be off or may leave the same kind checked, so this last
        // step makes sure that the disabled button is not the one chosen.
        if (same->isChecked())
            (ui->methodCash_2->isEnabled() ? ui->methodCash_2 : ui->methodCard_2)->setChecked(true);
    }
    ui->payBackWidget->setVisible(m_payBack && ui->methodCash->isChecked());
    updateAmounts();
}

void BillPayDialog::updateAmounts()
{
    // Cleared first because the branches below may return early: for transfer the fields stay at
    // zero and only the amount to pay is filled.
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{ui->amountToPay2, ui->le_round1, ui->le_round2, ui->patientAmount_2, ui->patientAmount})
        setAmount(field, 0);
    sumSelectedBills();
    setAmount(ui->amountToPay1, m_total);
    if (ui->methodTransfer->isChecked())
        return;
    // The benefit's amount comes from its calculation when the clinic has the service's key.
    if (ui->methodSportID->isChecked()) {
        ui->patientAmount->setEnabled(!stebbyKeySet());
        return;
    }
    const bool cash = ui->methodCash->isChecked();
    const qint64 prepayment = toCents(ui->debt->text());
    // A prepayment smaller than the debt limits the first part: with 3000 cents prepaid and 5000
    // owed, the first part gets 3000.
    const bool prepayCap = ui->methodPrePay->isChecked() && m_total > prepayment;
    setAmount(ui->patientAmount, cash ? m_totalRounded : prepayCap ? prepayment : m_total);
    // The exact sum less the rounded one, so a debt of 1002 paid with 1000 in cash shows 2 cents
    // of rounding; it is negative when rounding went up.
    setAmount(ui->le_round1, cash ? m_total - m_totalRounded : 0);
    m_rest = 0;
    if (prepayCap || ui->boxSecond->isChecked())
        splitPayment();
    else
        setAmount(ui->payBackValue, 0);
}

void BillPayDialog::splitPayment()
{
    // Cash that covers the rounded total gives change, unless the surplus is to stay as
    // prepayment: 2000 given for 1530 returns 470.
    if (m_payBack && ui->methodCash->isChecked() && !ui->payBackPrepay->isChecked()
        && toCents(ui->patientAmount->text()) >= m_totalRounded) {
        // Read before the box is unchecked. That runs updateAmounts through the toggled signal,
        // which writes the plain total over the amount and clears the change, so both are written
        // again afterwards.
        const qint64 given = toCents(ui->patientAmount->text());
        if (ui->boxSecond->isChecked())
            ui->boxSecond->setChecked(false);
        setAmount(ui->payBackValue, given - m_totalRounded);
        ui->patientAmount->setText(Money::text(given));
    } else {
        setAmount(ui->payBackValue, 0);
    }
    if (!ui->boxSecond->isChecked()) {
        for (QLineEdit *field : std::initializer_list<QLineEdit *>{ui->amountToPay2, ui->le_round2, ui->patientAmount_2})
            setAmount(field, 0);
        m_rest = 0;
        return;
    }
    if (!ui->methodCash->isChecked()) {
        // Paid other than in cash, the first part is not rounded: of 5000 cents, 3000 by card
        // leave exactly 2000. updateSecondPart then fills its own amount and rounds it if that
        // part is cash.
        m_rest = m_total - toCents(ui->patientAmount->text());
        setAmount(ui->amountToPay2, m_rest);
        updateSecondPart(true);
        return;
    }
    qint64 rest = toCents(ui->patientAmount->text());
    qint64 rounding = 0;
    // Cash pays the bills in turn, and only a bill it covers whole is rounded. With bills of 1002
    // and 2001 and 1500 in cash, the first takes 1000 with 2 of rounding and leaves 500; the
    // second is deducted in full, giving -1501. So 1501 is left for the second part, and 1500 + 2
    // + 1501 = 3003, the whole debt.
    for (const Chosen &bill : chosenBills()) {
        if (bill.debt <= 0)
            continue;
        const qint64 debt5 = Money::roundToFiveCents(bill.debt);
        if (debt5 <= rest) {
            rounding += bill.debt - debt5;
            rest -= debt5;
        } else {
            rest -= bill.debt;
        }
    }
    m_rest = -rest;
    setAmount(ui->amountToPay2, -rest);
    setAmount(ui->patientAmount_2, m_rest);
    // After cash in the first part the second cannot be cash, as payType_clicked sees to, so it
    // has no rounding.
    setAmount(ui->le_round2, 0);
    setAmount(ui->le_round1, rounding);
}

void BillPayDialog::on_patientAmount_2_textEdited()
{
    updateSecondPart(false);
}

void BillPayDialog::updateSecondPart(bool fill)
{
    // Compares the two fields as shown. Once the first part reaches the amount to pay, nothing is
    // left and the second part is cleared.
    if (!ui->boxSecond->isChecked() || toCents(ui->patientAmount->text()) >= toCents(ui->amountToPay1->text())) {
        for (QLineEdit *field : std::initializer_list<QLineEdit *>{ui->amountToPay2, ui->le_round2, ui->patientAmount_2})
            setAmount(field, 0);
        m_rest = 0;
        return;
    }
    if (!ui->methodCash_2->isChecked()) {
        setAmount(ui->amountToPay2, m_rest);
        setAmount(ui->le_round2, 0);
        if (ui->methodPrePay_2->isChecked()) {
            // When both parts draw on the prepayment, what the first one takes is no longer there
            // for the second: 3000 prepaid less 2000 leaves 1000.
            const qint64 avail = toCents(ui->debt->text()) - (ui->methodPrePay->isChecked() ? toCents(ui->patientAmount->text()) : 0);
            m_rest = qMin(m_rest, avail);
        }
        setAmount(ui->patientAmount_2, m_rest);
        m_rest = 0;
        return;
    }
    qint64 paid1 = toCents(ui->patientAmount->text());
    qint64 entered = fill || ui->patientAmount_2->text().isEmpty() ? 0 : toCents(ui->patientAmount_2->text());
    qint64 rounding = 0, sum = 0;
    bool crossed = false;
    // Spends the first part on the exact debts until it runs out, and from there rounds what cash
    // still has to pay. With bills of 1002, 2001 and 1001 and 1501 paid by card, 499 is left after
    // the first; the second lacks 1502 and takes 1500, the third takes 1000. Filling gives 2500 in
    // cash and 3 cents of rounding.
    for (const Chosen &bill : chosenBills()) {
        if (bill.debt <= 0)
            continue;
        const qint64 debt5 = Money::roundToFiveCents(bill.debt);
        if (!crossed) {
            paid1 -= bill.debt;
            // At least a cent is left over, so this bill is paid in full by the first part. A bill
            // met exactly goes on and adds a remainder of 0.
            if (paid1 >= 1)
                continue;
            crossed = true;
            const qint64 rem = -paid1;
            const qint64 rem5 = Money::roundToFiveCents(rem);
            if (fill) {
                rounding += rem - rem5;
                sum += rem5;
            } else if (rem5 <= entered) {
                // A typed amount is used up bill by bill, and a bill earns its rounding only when
                // the amount covers its rounded remainder.
                entered -= rem5;
                rounding += rem - rem5;
            } else {
                setAmount(ui->le_round2, 0);
                return;
            }
        } else if (fill) {
            rounding += bill.debt - debt5;
            sum += debt5;
        } else if (entered < debt5) {
            // The typed cash ends at this bill, so only the rounding of those before it counts: in
            // the example above, 1500 typed gives 2 cents, not 3.
            setAmount(ui->le_round2, rounding);
            return;
        } else {
            entered -= debt5;
            rounding += bill.debt - debt5;
        }
    }
    if (fill)
        setAmount(ui->patientAmount_2, sum);
    setAmount(ui->le_round2, rounding);
}

void BillPayDialog::on_boxSecond_toggled(bool checked)
{
    if (checked) {
        // Goes first, because it can move the second part from cash to another kind, and the split
        // depends on that kind. The split is called again for the kinds at which updateAmounts
        // returns early.
        payType_clicked();
        splitPayment();
    } else {
        // Gives the first part the whole sum back and empties the second.
        updateAmounts();
    }
}

double BillPayDialog::prePayBalance(quint32 patientId, int code)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return 0;
    Data::Request prepaid(Data::PatientPrePayListType, QString());
    prepaid.setParameter(QStringLiteral("patientId"), patientId);
    prepaid.setParameter(QStringLiteral("payorId"), code);
    const Data::PatientPrePayList prePays = socket->wait(prepaid, 10000).data().value<Data::PatientPrePayList>();
    // The balance is what was paid in for this kind less the payments already made with it: 5000
    // cents in, with payments of 2000 and 500, leave 2500, returned as 25.00. Both answers are
    // waited for in turn, and one that holds no such list counts as empty.
    qint64 cents = Money::toCents(prePays.sumForPayor(quint16(code)));
    Data::Request used(Data::BillPaymentListType, QString());
    used.setParameter(QStringLiteral("id"), patientId);
    used.setParameter(QStringLiteral("payType"), code);
    for (const Data::BillPayment &payment : socket->wait(used, 10000).data().value<Data::BillPaymentList>())
        cents -= Money::toCents(payment.amount());
    return centsToEuros(cents);
}
