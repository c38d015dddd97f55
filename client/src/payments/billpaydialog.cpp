#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billpaysettings.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/print/print.h"
#include "client/src/settings/settings.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/setting.h"
#include "data/records/tvl.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace {

BillPayDialog::ChoiceRun s_choiceRun;

QVariant own(const char *key, const QVariant &fallback)
{
    return Socket::value(key, Data::UserLevel, fallback);
}

QLineEdit *amountField(QWidget *parent, const char *name, bool editable)
{
    QLineEdit *field = editable ? new LineEditDot(parent) : new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setText(QStringLiteral("0.00"));
    field->setEnabled(editable);
    field->setMaxLength(9);
    field->setMinimumWidth(70);
    field->setMaximumWidth(90);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QRadioButton *kind(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QToolButton *tool(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

BillPayDialog::ChoiceRun billPayChoiceRun()
{
    return s_choiceRun;
}

BillPayDialog::BillPayDialog(const Data::Appoint &appointment, QWidget *parent)
    : PersistentDialog(parent)
    , m_appoint(appointment)
{
    setObjectName(QStringLiteral("billPayDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(BillPay::title());
    if (Model *shared = Model::instance()) {
        const Data::Patient patient = shared->patientListModel()->patient(quint32(appointment.patientId()), 2);
        if (patient.id() != 0)
            m_appoint.setAppPat(patient);
    }
    build();
    patientLabel->setText(m_appoint.appPat().fullName(false));
    WorkingTables::createBillsStructure();
    if (Socket *socket = Socket::instance()) {
        Data::Request log(Data::LogDataClientActionType, 6, QVariant());
        log.setParameter(QStringLiteral("function"), QString());
        socket->write(log.toVariant());
    }
    m_bills = new BillsAdminModel(Data::Bill::Payors(1), 2, this);
    unpaidView->setModel(m_bills);
    for (int column = 0; column < m_bills->columnCount(); ++column) {
        static const QList<int> shown{2, 5, 9, 10, 11, 14, 17, 25, 26, 27, 28, 29, 30};
        unpaidView->setColumnHidden(column, !shown.contains(column));
    }
    connect(unpaidView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BillPayDialog::updateAmounts);
    connect(unpaidView, &QTreeView::doubleClicked, this, &BillPayDialog::on_unpaidView_doubleClicked);
    m_paymentsModel = new BillPaymentModel(this);
    viewPayments->setModel(m_paymentsModel);
    // The payer is this window's patient: who paid and on what terms the list need not repeat.
    for (int column : {2, 3, 6, 10, 12, 13})
        viewPayments->setColumnHidden(column, true);
    viewPayments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    unpaidView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(viewPayments, &BillPaymentView::showPayment, this, &BillPayDialog::showPayment);
    connect(viewPayments, &BillPaymentView::refreshView, this, [this] {
        getBillList();
        getPaymentList();
    });
    setUpPayKinds();
    if (m_appoint.patientId() == 0) {
        Notifier::warning(this, BillPay::title(), tr("Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti."));
        return;
    }
    getBillList(false);
    getPaymentList(true);
    Socket *socket = Socket::instance();
    if (m_appoint.appId() != 0 && socket && BillHooks::installed().openPrescription) {
        Data::Request recipes(Data::RecipeListType, QString());
        recipes.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
        recipes.setParameter(QStringLiteral("appointId"), m_appoint.appId());
        socket->sendTo(recipes, this, "1setRecipeList");
    }
    if (m_appoint.appId() != 0 && socket && BillHooks::installed().openSickLeave) {
        Data::Request sickLeaves(Data::TVLListType, QString());
        sickLeaves.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
        socket->sendTo(sickLeaves, this, "1setTVLList");
    }
}

BillPayDialog::~BillPayDialog() = default;

// The newest document stands first in the row.
void BillPayDialog::addDocumentButton(QPushButton *button)
{
    auto *row = qobject_cast<QHBoxLayout *>(groupDocuments->layout());
    if (!row) {
        row = new QHBoxLayout(groupDocuments);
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
    if (recipes.isEmpty() || quint32(recipes.first().patientId()) != quint32(m_appoint.patientId()))
        return;
    for (const Data::Recipe &recipe : recipes) {
        auto *button = new QPushButton(QIcon(QStringLiteral(":/images/images/form_green_48x48.png")), tr("retsept"), this);
        button->setObjectName(QStringLiteral("recipe%1").arg(recipe.id()));
        addDocumentButton(button);
    }
}

// The visit's sick-leave certificates that are not cancelled.
void BillPayDialog::setTVLList(const Data::Response &response)
{
    if (response.type() != Data::TVLListType)
        return;
    for (const Data::TVL &tvl : response.data().value<Data::TVLList>()) {
        if (tvl.m_clientId != quint32(m_appoint.patientId()) || tvl.m_appointId != m_appoint.appId()
            || tvl.m_deletedDate.isValid())
            continue;
        auto *button = new QPushButton(QIcon(QStringLiteral(":/images/images/form_green_48x48.png")),
                                       tr("töövõimetusleht"), this);
        button->setObjectName(QStringLiteral("tvl%1").arg(tvl.m_id));
        addDocumentButton(button);
    }
}

void BillPayDialog::documentsButtonClicked(QPushButton *button)
{
    const QString name = button->objectName();
    const BillHooks &hooks = BillHooks::installed();
    if (name.startsWith(QLatin1String("recipe"))) {
        if (hooks.openPrescription)
            hooks.openPrescription(this, name.mid(6).toUInt());
    } else if (name.startsWith(QLatin1String("tvl"))) {
        if (hooks.openSickLeave)
            hooks.openSickLeave(this, m_appoint, name.mid(3).toUInt());
    } else if (name.startsWith(QLatin1String("bill")) && hooks.openBill) {
        const Data::Bill bill = BillChanges::fetch(name.mid(4).toUInt(), 3000);
        if (bill.billId() != 0)
            hooks.openBill(this, bill);
    }
}

void BillPayDialog::build()
{
    resize(908, 801);
    auto *layout = new QVBoxLayout(this);
    patientLabel = new QLabel(this);
    patientLabel->setObjectName(QStringLiteral("patientLabel"));
    patientLabel->setStyleSheet(QStringLiteral("background: white; border: 1px solid black; padding: 3px;"));
    layout->addWidget(patientLabel);

    auto *unpaid = new QGroupBox(tr("Tasumata arved"), this);
    unpaid->setObjectName(QStringLiteral("groupUnpaid"));
    auto *unpaidLayout = new QGridLayout(unpaid);
    unpaidCheckAll = new QCheckBox(tr("vali kõik"), unpaid);
    unpaidCheckAll->setObjectName(QStringLiteral("unpaidCheckAll"));
    unpaidView = new QTreeView(unpaid);
    unpaidView->setObjectName(QStringLiteral("unpaidView"));
    unpaidView->setRootIsDecorated(false);
    unpaidView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    unpaidView->setSelectionMode(QAbstractItemView::MultiSelection);
    unpaidView->setSelectionBehavior(QAbstractItemView::SelectRows);
    unpaidView->setMinimumWidth(480);
    unpaidCount = new QLabel(QStringLiteral("0"), unpaid);
    unpaidCount->setObjectName(QStringLiteral("unpaidCount"));
    unpaidAmount = new QLabel(QStringLiteral("0"), unpaid);
    unpaidAmount->setObjectName(QStringLiteral("unpaidAmount"));
    unpaidAmountPaid = new QLabel(QStringLiteral("0"), unpaid);
    unpaidAmountPaid->setObjectName(QStringLiteral("unpaidAmountPaid"));
    unpaidLayout->addWidget(unpaidCheckAll, 0, 0);
    unpaidLayout->addWidget(unpaidView, 1, 0, 1, 5);
    unpaidLayout->addWidget(new QLabel(tr("Arveid kokku:"), unpaid), 2, 0);
    unpaidLayout->addWidget(unpaidCount, 2, 1);
    unpaidLayout->addWidget(unpaidAmount, 2, 2);
    unpaidLayout->addWidget(unpaidAmountPaid, 2, 3);
    layout->addWidget(unpaid, 3);

    gb_payments = new QGroupBox(tr("Kliendi viimased 10 laekumist"), this);
    gb_payments->setObjectName(QStringLiteral("gb_payments"));
    auto *paymentsLayout = new QVBoxLayout(gb_payments);
    viewPayments = new BillPaymentView(gb_payments);
    viewPayments->setObjectName(QStringLiteral("viewPayments"));
    auto *loadAll = new QPushButton(tr("Lae kõik laekumised"), gb_payments);
    loadAll->setObjectName(QStringLiteral("pb_loadAllPayments"));
    connect(loadAll, &QPushButton::clicked, this, [this] { getPaymentList(false); });
    paymentsLayout->addWidget(viewPayments);
    paymentsLayout->addWidget(loadAll, 0, Qt::AlignRight);
    layout->addWidget(gb_payments, 2);

    groupDocuments = new QGroupBox(tr("Viimase visiidi jooksul koostatud dokumendid (arved, retseptid, saatekirjad jms)"), this);
    groupDocuments->setObjectName(QStringLiteral("groupDocuments"));
    layout->addWidget(groupDocuments);

    auto *debtRow = new QHBoxLayout;
    debtLabel = new QLabel(tr("Võlgnevus:"), this);
    debtLabel->setObjectName(QStringLiteral("debtLabel"));
    debt = new QLabel(QStringLiteral("0"), this);
    debt->setObjectName(QStringLiteral("debt"));
    debtRow->addStretch();
    debtRow->addWidget(debtLabel);
    debtRow->addWidget(debt);
    layout->addLayout(debtRow);

    auto *parts = new QHBoxLayout;
    auto *first = new QGroupBox(tr("Ühes osas"), this);
    first->setObjectName(QStringLiteral("boxFirst"));
    auto *firstLayout = new QGridLayout(first);
    methodCash = kind(first, "methodCash", tr("sularahas"));
    methodTransfer = kind(first, "methodTransfer", tr("ülekanne"));
    methodCard = kind(first, "methodCard", tr("kaardimakse"));
    methodPrePay = kind(first, "methodPrePay", tr("ettemakse kasutamine"));
    methodCardText = new QLineEdit(first);
    methodCardText->setObjectName(QStringLiteral("methodCardText"));
    methodCardText->setPlaceholderText(tr("Kviitungi #"));
    methodCardText->setEnabled(false);
    amountToPay1 = amountField(first, "amountToPay1", false);
    le_round1 = amountField(first, "le_round1", false);
    patientAmount = amountField(first, "patientAmount", true);
    payBackWidget = new QWidget(first);
    payBackWidget->setObjectName(QStringLiteral("payBackWidget"));
    auto *payBackLayout = new QHBoxLayout(payBackWidget);
    payBackLayout->setContentsMargins(0, 0, 0, 0);
    payBackValue = amountField(payBackWidget, "payBackValue", false);
    payBackPrepay = new QCheckBox(tr(" kasuta ettemaksuks"), payBackWidget);
    payBackPrepay->setObjectName(QStringLiteral("payBackPrepay"));
    payBackLayout->addWidget(new QLabel(tr("Tagasi anda"), payBackWidget));
    payBackLayout->addWidget(payBackValue);
    payBackLayout->addWidget(payBackPrepay);
    firstLayout->addWidget(methodCash, 0, 0);
    firstLayout->addWidget(methodTransfer, 1, 0);
    firstLayout->addWidget(methodCard, 2, 0);
    firstLayout->addWidget(methodCardText, 2, 1);
    firstLayout->addWidget(methodPrePay, 3, 0);
    firstLayout->addWidget(new QLabel(tr("Kokku Tasuda"), first), 0, 2);
    firstLayout->addWidget(amountToPay1, 0, 3);
    firstLayout->addWidget(new QLabel(tr("Ümardus"), first), 1, 2);
    firstLayout->addWidget(le_round1, 1, 3);
    firstLayout->addWidget(new QLabel(tr("Klient maksab"), first), 2, 2);
    firstLayout->addWidget(patientAmount, 2, 3);
    firstLayout->addWidget(payBackWidget, 3, 2, 1, 2);
    dynamicMethodsLayout = new QVBoxLayout;
    firstLayout->addLayout(dynamicMethodsLayout, 4, 0, 1, 2);
    parts->addWidget(first);

    boxSecond = new QGroupBox(tr("Kahes osas"), this);
    boxSecond->setObjectName(QStringLiteral("boxSecond"));
    boxSecond->setCheckable(true);
    boxSecond->setChecked(false);
    auto *secondLayout = new QGridLayout(boxSecond);
    methodCash_2 = kind(boxSecond, "methodCash_2", tr("sularahas"));
    methodCard_2 = kind(boxSecond, "methodCard_2", tr("kaardimakse"));
    methodPrePay_2 = kind(boxSecond, "methodPrePay_2", tr("ettemakse kasutamine"));
    methodCardText2 = new QLineEdit(boxSecond);
    methodCardText2->setObjectName(QStringLiteral("methodCardText2"));
    methodCardText2->setPlaceholderText(tr("Kviitungi #"));
    amountToPay2 = amountField(boxSecond, "amountToPay2", false);
    le_round2 = amountField(boxSecond, "le_round2", false);
    patientAmount_2 = amountField(boxSecond, "patientAmount_2", true);
    secondLayout->addWidget(methodCash_2, 0, 0);
    secondLayout->addWidget(methodCard_2, 1, 0);
    secondLayout->addWidget(methodCardText2, 1, 1);
    secondLayout->addWidget(methodPrePay_2, 2, 0);
    secondLayout->addWidget(new QLabel(tr("Tasuda jäänud"), boxSecond), 0, 2);
    secondLayout->addWidget(amountToPay2, 0, 3);
    secondLayout->addWidget(new QLabel(tr("Ümardus"), boxSecond), 1, 2);
    secondLayout->addWidget(le_round2, 1, 3);
    secondLayout->addWidget(new QLabel(tr("Klient maksab"), boxSecond), 2, 2);
    secondLayout->addWidget(patientAmount_2, 2, 3);
    dynamicMethodsLayout_2 = new QVBoxLayout;
    secondLayout->addLayout(dynamicMethodsLayout_2, 3, 0, 1, 2);
    parts->addWidget(boxSecond);
    layout->addLayout(parts);

    auto *bottom = new QHBoxLayout;
    boxOrder = new QGroupBox(tr("Kassaorder"), this);
    boxOrder->setObjectName(QStringLiteral("boxOrder"));
    auto *orderLayout = new QHBoxLayout(boxOrder);
    QToolButton *orderIn = tool(boxOrder, "boxOrderIn", tr("Kassa sissetulek"));
    QToolButton *orderOut = tool(boxOrder, "boxOrderOut", tr("Kassa väljaminek"));
    connect(orderIn, &QToolButton::clicked, this, &BillPayDialog::on_boxOrderIn_clicked);
    connect(orderOut, &QToolButton::clicked, this, &BillPayDialog::on_boxOrderOut_clicked);
    orderLayout->addWidget(orderIn);
    orderLayout->addWidget(orderOut);
    bottom->addWidget(boxOrder);
    deskBox = new QGroupBox(tr("Kassa"), this);
    deskBox->setObjectName(QStringLiteral("deskBox"));
    auto *deskLayout = new QHBoxLayout(deskBox);
    deskCombo = new QComboBox(deskBox);
    deskCombo->setObjectName(QStringLiteral("deskCombo"));
    deskLayout->addWidget(new QLabel(tr("Vali kassa"), deskBox));
    deskLayout->addWidget(deskCombo);
    bottom->addWidget(deskBox);
    bottom->addStretch();
    btnSave = tool(this, "btnSave", tr("Maksa arved ja prindi"));
    btnSave->setIcon(QIcon(QStringLiteral(":/images/images/money_32x32.png")));
    btnSaveEmail = tool(this, "btnSaveEmail", tr("Maksa ja saada e-mailile"));
    btnSaveEmail->setIcon(QIcon(QStringLiteral(":/images/images/mail_32x32.png")));
    btnCancel = tool(this, "btnCancel", tr("katkesta"));
    btnCancel->setIcon(QIcon(QStringLiteral(":/images/images/undo_16x16.png")));
    bottom->addWidget(btnSave);
    bottom->addWidget(btnSaveEmail);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    connect(btnSave, &QToolButton::clicked, this, &BillPayDialog::on_btnSave_clicked);
    connect(btnSaveEmail, &QToolButton::clicked, this, &BillPayDialog::on_btnSaveEmail_clicked);
    connect(btnCancel, &QToolButton::clicked, this, &BillPayDialog::close);
    connect(unpaidCheckAll, &QCheckBox::toggled, this, &BillPayDialog::on_unpaidCheckAll_toggled);
    connect(patientAmount, &QLineEdit::textEdited, this, &BillPayDialog::splitPayment);
    connect(patientAmount_2, &QLineEdit::textEdited, this, &BillPayDialog::on_patientAmount_2_textEdited);
    connect(boxSecond, &QGroupBox::toggled, this, &BillPayDialog::on_boxSecond_toggled);
    connect(payBackPrepay, &QCheckBox::toggled, this, &BillPayDialog::splitPayment);
    connect(methodCard, &QRadioButton::toggled, methodCardText, &QLineEdit::setEnabled);
    connect(methodCard_2, &QRadioButton::toggled, methodCardText2, &QLineEdit::setEnabled);
}

void BillPayDialog::setUpPayKinds()
{
    m_payTypeGroup = new QButtonGroup(this);
    m_payTypeGroup->addButton(methodCash, 0);
    m_payTypeGroup->addButton(methodCard, 2);
    m_payTypeGroup->addButton(methodTransfer, 1);
    m_payTypeGroup->addButton(methodPrePay, 3);
    m_payTypeGroup2 = new QButtonGroup(this);
    m_payTypeGroup2->addButton(methodCash_2, 0);
    m_payTypeGroup2->addButton(methodCard_2, 2);
    m_payTypeGroup2->addButton(methodPrePay_2, 3);
    methodPrePay->hide();
    methodPrePay_2->hide();
    if (BillPay::firm("Pay/defCash", true).toBool()) {
        methodCash->setChecked(true);
        methodCash_2->setChecked(true);
    }
    if (BillPay::firm("Pay/defCard", false).toBool()) {
        methodCard->setChecked(true);
        methodCard_2->setChecked(true);
    }
    if (BillPay::firm("Pay/defTransfer", false).toBool())
        methodTransfer->setChecked(true);
    QSqlTableModel *desks = Model::instance() ? Model::instance()->cashDeskModel() : nullptr;
    if (desks) {
        deskCombo->setModel(desks);
        deskCombo->setModelColumn(1);
        const int wanted = own("Pay/desk", 0).toInt();
        for (int row = 0; row < desks->rowCount(); ++row) {
            if (desks->index(row, 0).data(Qt::EditRole).toInt() == wanted) {
                deskCombo->setCurrentIndex(row);
                break;
            }
        }
    }
    deskBox->setVisible(desks && desks->rowCount() > 0);
    boxOrder->setVisible(BillPay::firm("Bills/ordersBillPay", false).toBool());
    m_payBack = own("Bills/payBack", false).toBool();
    payBackWidget->setVisible(m_payBack);
    connect(m_payTypeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BillPayDialog::payType_clicked);
    loadPayTypes();
    connect(m_payTypeGroup2, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &BillPayDialog::splitPayment);
}

namespace {

void clearLayout(QLayout *layout)
{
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
    clearLayout(dynamicMethodsLayout);
    clearLayout(dynamicMethodsLayout_2);
    Model *shared = Model::instance();
    if (!shared)
        return;
    const int kkis = BillPay::firm("Modules/elloreKKISType", QStringLiteral("0")).toInt();
    const bool skipKkis = BillPay::firm("Modules/elloreKKIS", false).toBool();
    const bool prePayEnabled = BillPay::firm("Pay/prePayEnabled", false).toBool();
    const QStringList prePayKinds = BillPay::firm("Pay/prePayTypes", QString()).toString().split(QLatin1Char(','));
    QSqlQueryModel *kinds = shared->payTypesModel(true, false);
    for (int row = 0; row < kinds->rowCount(); ++row) {
        const int code = kinds->index(row, 0).data().toInt();
        if (code <= 5 || code >= 99 || (skipKkis && code == kkis))
            continue;
        const QString name = kinds->index(row, 1).data().toString();
        QString balance;
        if (prePayEnabled && prePayKinds.contains(QString::number(code)))
            balance = Money::text(Money::toCents(prePayBalance(quint32(m_appoint.patientId()), code)));
        const QList<QPair<QVBoxLayout *, QButtonGroup *>> parts{{dynamicMethodsLayout, m_payTypeGroup},
                                                                {dynamicMethodsLayout_2, m_payTypeGroup2}};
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
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? Money::toCents(value) : 0;
}

double BillPayDialog::centsToEuros(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2).toDouble();
}

qint64 BillPayDialog::billDebt(const QSqlRecord &record)
{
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
    return m_appoint.appClinicId() != 0 ? m_appoint.appClinicId() : quint16(Socket::clinic().id());
}

bool BillPayDialog::desksShown() const
{
    return deskCombo->model() && deskCombo->model()->rowCount() > 0;
}

void BillPayDialog::setChoiceRun(const ChoiceRun &run)
{
    s_choiceRun = run;
}

void BillPayDialog::run(QWidget *parent, const Data::Appoint &visit, const BillHooks::BillsPaid &paid)
{
    auto *dialog = new BillPayDialog(visit, parent);
    if (paid)
        connect(dialog, &BillPayDialog::billPaid, dialog, paid);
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
    if (wait)
        setBillList(socket->call(this, request, 50000));
    else
        socket->sendTo(request, this, "1setBillList");
}

void BillPayDialog::setBillList(const Data::Response &response)
{
    m_prepayment = 0;
    getQuickList();
    if (response.type() != Data::BillListType)
        return;
    // A list that did not come keeps the rows shown: an empty list would say there is no debt.
    if (response.status() != Data::StatusSuccess) {
        Notifier::warning(this, BillPay::title(), tr("Arvete laadimine serverist ebaõnnestus. Näidatud on viimati laaditud arved."));
        return;
    }
    Data::StringMap counters;
    WorkingTables::createBillsList(response, counters, true);
    m_bills->select();
    unpaidCount->setText(QString::number(m_bills->rowCount()));
    unpaidAmount->setText(Money::text(updateTotals()));
    const Data::BillList bills = response.data().value<Data::BillList>();
    if (bills.isEmpty() || quint32(bills.first().patientId()) != quint32(m_appoint.patientId()))
        return;
    for (QPushButton *old : groupDocuments->findChildren<QPushButton *>()) {
        if (old->objectName().contains(QLatin1String("bill")))
            old->deleteLater();
    }
    if (m_appoint.appId() != 0 && BillHooks::installed().openBill) {
        for (const Data::Bill &bill : bills) {
            const bool ofVisit = !bill.rows().isEmpty() && bill.rows().first().visitID().toUInt() == m_appoint.appId();
            if (!ofVisit || (bill.payor() == 0 && bill.status().status() == 4))
                continue;
            QString caption = bill.payor() == 0 ? tr("TK arve") : bill.type() == 2 ? tr("kaupade arve") : tr("müügiarve");
            if (bill.status().status() == 1)
                caption += tr(" (avatud)");
            const QString icon = bill.payor() == 0 ? QStringLiteral(":/images/images/piggy_bank_32x32.png")
                : bill.type() == 2                 ? QStringLiteral(":/images/images/product_green_32x32.png")
                                                   : QStringLiteral(":/images/images/money_32x32.png");
            auto *button = new QPushButton(QIcon(icon), caption, groupDocuments);
            button->setObjectName(QStringLiteral("bill%1").arg(bill.billId()));
            addDocumentButton(button);
        }
    }
    if (BillPay::firm("Bills/showLastToday", false).toBool()) {
        const QDate today = Socket::dateTime().date();
        for (int row = 0; row < m_bills->rowCount(); ++row) {
            if (m_bills->record(row).value(BillsAdminModel::Closed).toDate() >= today)
                unpaidView->selectionModel()->select(m_bills->index(row, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    } else if (unpaidCheckAll->isChecked()) {
        on_unpaidCheckAll_toggled(true);
    } else {
        unpaidCheckAll->setChecked(true);
    }
    if (methodTransfer->isChecked())
        payType_clicked();
}

qint64 BillPayDialog::updateTotals()
{
    debtLabel->setText(tr("Võlgnevus:"));
    methodPrePay->hide();
    methodPrePay_2->hide();
    qint64 sum = 0, paid = 0, overdue = 0;
    const QDate today = Socket::dateTime().date();
    for (int row = 0; row < m_bills->rowCount(); ++row) {
        const QSqlRecord record = m_bills->record(row);
        const bool kroons = record.value(BillsAdminModel::Currency).toString() == QLatin1String("EEK");
        const double rowPaid = record.value(BillsAdminModel::Paid).toDouble();
        const qint64 paidCents = kroons ? Money::fromKroons(rowPaid) : Money::toCents(rowPaid);
        const qint64 owed = billDebt(record);
        sum += owed + paidCents;
        paid += paidCents;
        const QDate due = record.value(BillsAdminModel::PayDate).toDate();
        if (due.isValid() && due < today)
            overdue += owed;
    }
    debt->setText(Money::text(overdue));
    unpaidAmountPaid->setText(Money::text(paid));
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
    gb_payments->setTitle(tr("Kliendi laekumised"));
    if (limit) {
        request.setParameter(QStringLiteral("limit"), 10);
        gb_payments->setTitle(tr("Kliendi viimased 10 laekumist"));
    }
    socket->sendTo(request, this, "1setBillPaymentList");
}

void BillPayDialog::setBillPaymentList(const Data::Response &response)
{
    if (response.type() != Data::BillPaymentListType || response.status() != Data::StatusSuccess)
        return;
    Data::StringMap counters;
    WorkingTables::createBillsPaymentList(response, counters);
    m_paymentsModel->sort(7, Qt::DescendingOrder);
    m_paymentsModel->select();
}

void BillPayDialog::getQuickList()
{
    Socket *socket = Socket::instance();
    if (m_appoint.patientId() == 0 || !socket)
        return;
    Data::Request request(Data::QuickListType, QString());
    request.setParameter(QStringLiteral("debtAmnt"), QVariant());
    request.setParameter(QStringLiteral("id"), quint32(m_appoint.patientId()));
    request.setParameter(QStringLiteral("payor"), 1);
    socket->sendTo(request, this, "1setQuickList");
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
    if (m_prepayment <= 0)
        return;
    debt->setText(Money::text(m_prepayment));
    debtLabel->setText(tr("Sidumata ettemaks:"));
    methodPrePay->show();
    methodPrePay_2->show();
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
    const Data::Bill bill = BillChanges::fetch(m_bills->index(index.row(), 0).data().toUInt(), 5000);
    if (bill.billId() == 0)
        return;
    if (open(this, bill)) {
        unpaidView->clearSelection();
        getBillList(false);
    }
}

void BillPayDialog::on_unpaidCheckAll_toggled(bool checked)
{
    if (checked)
        unpaidView->selectAll();
    else
        unpaidView->clearSelection();
}

// ---- amounts ----

QList<BillPayDialog::Chosen> BillPayDialog::chosenBills() const
{
    QList<Chosen> chosen;
    for (const QModelIndex &index : unpaidView->selectionModel()->selectedRows(0)) {
        const QSqlRecord record = m_bills->record(index.row());
        chosen << Chosen{record.value(BillsAdminModel::Id).toUInt(), billDebt(record),
                         record.value(BillsAdminModel::Closed).toDate()};
    }
    return chosen;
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
        m_totalRounded += Money::roundToFiveCents(bill.debt);
    }
}

void BillPayDialog::payType_clicked()
{
    if (boxSecond->isChecked()) {
        for (QAbstractButton *button : m_payTypeGroup2->buttons())
            button->setEnabled(true);
        if (methodCash->isChecked()) {
            methodCash_2->setEnabled(false);
            if (methodCash_2->isChecked())
                methodCard_2->setChecked(true);
        }
    }
    patientAmount->setEnabled(!methodTransfer->isChecked());
    payBackWidget->setVisible(m_payBack && methodCash->isChecked());
    updateAmounts();
}

void BillPayDialog::updateAmounts()
{
    for (QLineEdit *field : {amountToPay2, le_round1, le_round2, patientAmount_2, patientAmount})
        setAmount(field, 0);
    sumSelectedBills();
    setAmount(amountToPay1, m_total);
    if (methodTransfer->isChecked())
        return;
    const bool cash = methodCash->isChecked();
    const qint64 prepayment = toCents(debt->text());
    const bool prepayCap = methodPrePay->isChecked() && m_total > prepayment;
    setAmount(patientAmount, cash ? m_totalRounded : prepayCap ? prepayment : m_total);
    setAmount(le_round1, cash ? m_total - m_totalRounded : 0);
    m_rest = 0;
    if (prepayCap || boxSecond->isChecked())
        splitPayment();
    else
        setAmount(payBackValue, 0);
}

void BillPayDialog::splitPayment()
{
    if (m_payBack && methodCash->isChecked() && !payBackPrepay->isChecked()
        && toCents(patientAmount->text()) >= m_totalRounded) {
        const qint64 given = toCents(patientAmount->text());
        if (boxSecond->isChecked())
            boxSecond->setChecked(false);
        setAmount(payBackValue, given - m_totalRounded);
        patientAmount->setText(Money::text(given));
    } else {
        setAmount(payBackValue, 0);
    }
    if (!boxSecond->isChecked()) {
        for (QLineEdit *field : {amountToPay2, le_round2, patientAmount_2})
            setAmount(field, 0);
        m_rest = 0;
        return;
    }
    if (!methodCash->isChecked()) {
        m_rest = m_total - toCents(patientAmount->text());
        setAmount(amountToPay2, m_rest);
        updateSecondPart(true);
        return;
    }
    qint64 rest = toCents(patientAmount->text());
    qint64 rounding = 0;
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
    setAmount(amountToPay2, -rest);
    setAmount(patientAmount_2, m_rest);
    setAmount(le_round2, 0);
    setAmount(le_round1, rounding);
}

void BillPayDialog::on_patientAmount_2_textEdited()
{
    updateSecondPart(false);
}

void BillPayDialog::updateSecondPart(bool fill)
{
    if (!boxSecond->isChecked() || toCents(patientAmount->text()) >= toCents(amountToPay1->text())) {
        for (QLineEdit *field : {amountToPay2, le_round2, patientAmount_2})
            setAmount(field, 0);
        m_rest = 0;
        return;
    }
    if (!methodCash_2->isChecked()) {
        setAmount(amountToPay2, m_rest);
        setAmount(le_round2, 0);
        if (methodPrePay_2->isChecked()) {
            const qint64 avail = toCents(debt->text()) - (methodPrePay->isChecked() ? toCents(patientAmount->text()) : 0);
            m_rest = qMin(m_rest, avail);
        }
        setAmount(patientAmount_2, m_rest);
        m_rest = 0;
        return;
    }
    qint64 paid1 = toCents(patientAmount->text());
    qint64 entered = fill || patientAmount_2->text().isEmpty() ? 0 : toCents(patientAmount_2->text());
    qint64 rounding = 0, sum = 0;
    bool crossed = false;
    for (const Chosen &bill : chosenBills()) {
        if (bill.debt <= 0)
            continue;
        const qint64 debt5 = Money::roundToFiveCents(bill.debt);
        if (!crossed) {
            paid1 -= bill.debt;
            if (paid1 >= 1)
                continue;
            crossed = true;
            const qint64 rem = -paid1;
            const qint64 rem5 = Money::roundToFiveCents(rem);
            if (fill) {
                rounding += rem - rem5;
                sum += rem5;
            } else if (rem5 <= entered) {
                entered -= rem5;
                rounding += rem - rem5;
            } else {
                setAmount(le_round2, 0);
                return;
            }
        } else if (fill) {
            rounding += bill.debt - debt5;
            sum += debt5;
        } else if (entered < debt5) {
            setAmount(le_round2, rounding);
            return;
        } else {
            entered -= debt5;
            rounding += bill.debt - debt5;
        }
    }
    if (fill)
        setAmount(patientAmount_2, sum);
    setAmount(le_round2, rounding);
}

void BillPayDialog::on_boxSecond_toggled(bool checked)
{
    if (checked) {
        payType_clicked();
        splitPayment();
    } else {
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
    qint64 cents = 0;
    for (const Data::PatientPrePay &entry : socket->wait(prepaid, 10000).data().value<Data::PatientPrePayList>()) {
        if (entry.m_payorId == code)
            cents += Money::toCents(entry.m_amt);
    }
    Data::Request used(Data::BillPaymentListType, QString());
    used.setParameter(QStringLiteral("id"), patientId);
    used.setParameter(QStringLiteral("payType"), code);
    for (const Data::BillPayment &payment : socket->wait(used, 10000).data().value<Data::BillPaymentList>())
        cents -= Money::toCents(payment.amount());
    return centsToEuros(cents);
}
