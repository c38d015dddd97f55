#include "client/src/payments/paymentdialog.h"

#include "client/src/bills/accessrights.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/searchpatientedit.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QComboBox *choice(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, bool enabled)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(enabled);
    return b;
}

double number(const QString &text)
{
    bool ok = false;
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

PaymentDialog::PaymentDialog(const Data::BillPayment &payment, QWidget *parent)
    : PersistentDialog(parent)
    , m_payment(payment)
{
    setObjectName(QStringLiteral("paymentDialog"));
    build();
    setWindowTitle(isOrder() ? tr("Kassa order") : tr("Makse"));
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    const Data::Patient patient = patients && payment.patientId() != 0
        ? patients->patient(quint32(payment.patientId()), 2)
        : Data::Patient();
    if (isOrder()) {
        billData->hide();
        if (Model *shared = Model::instance()) {
            QAbstractItemModel *users = shared->usersComboModel();
            for (int row = 0; row < users->rowCount(); ++row)
                selectUser->addItem(users->index(row, 1).data().toString(), users->index(row, 0).data());
        }
        selectUser->setCurrentIndex(-1);
        connect(selectUser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PaymentDialog::setUser);
        connect(selectPatient, &SearchPatientEdit::selected, this, &PaymentDialog::setPatient);
        if (payment.patientId() != 0)
            selectPatient->selectPatient(uint(payment.patientId()));
        editName->setText(payment.parameter(QStringLiteral("name")));
        editSSID->setText(payment.parameter(QStringLiteral("ssid")));
        const QString name = editName->text(), ssid = editSSID->text();
        setPatient(name.isEmpty() && payment.patientId() != 0 && selectPatient->patient().id() != 0 ? selectPatient->patient()
                                                                                                    : patient);
        // The order names its person as it was saved, even when the patient changed since.
        if (!name.isEmpty() || !ssid.isEmpty()) {
            editName->setText(name);
            editSSID->setText(ssid);
        }
        if (payment.paymentId() == 0)
            paymentPrint->setText(tr("salvesta ja prindi"));
    } else {
        personData->hide();
        if (payment.patientId() != 0)
            setPatient(patient);
    }
    m_transactionId = payment.parameter(QStringLiteral("transactionId")).toUInt();
    billNo->setText(QString::fromUtf8(payment.billNo()));
    billSum->setText(Money::text(Money::toCents(number(payment.parameter(QStringLiteral("billSum"))))));
    QString name = patient.fullName(false).trimmed();
    if (name.isEmpty())
        name = payment.parameter(QStringLiteral("name"));
    patientName->setText(name);
    paymentAmount->setText(Money::amountText(payment.amount()));
    paymentDate->setDate(payment.date().isValid() ? payment.date() : Socket::dateTime().date());

    if (Model *shared = Model::instance()) {
        QSqlQueryModel *clinics = shared->clinicsComboModel();
        for (int row = 0; row < clinics->rowCount(); ++row)
            clinicName->addItem(clinics->index(row, 1).data().toString(), clinics->index(row, 0).data());
        QSqlQueryModel *kinds = shared->payTypesModel(false, false);
        for (int row = 0; row < kinds->rowCount(); ++row)
            paymentType->addItem(kinds->index(row, 1).data().toString(), kinds->index(row, 0).data().toInt());
        QSqlTableModel *desks = shared->cashDeskModel();
        for (int row = 0; row < desks->rowCount(); ++row)
            deskCombo->addItem(desks->index(row, 1).data().toString(), desks->index(row, 0).data());
        // The firm's bank accounts (an empty row first): name, and the IBAN as the item's data.
        ClinicZeroBankModel *banks = shared->clinicZeroBankModel();
        for (int row = 0; row < banks->rowCount(); ++row)
            bankCombo->addItem(banks->index(row, 2).data().toString(), banks->index(row, 4).data().toString());
    }
    const quint16 clinic = payment.clinicId() != 0 ? payment.clinicId() : quint16(Socket::clinic().id());
    int clinicRow = clinicName->findData(clinic);
    // A clinic the list does not name is still the record's.
    if (clinicRow < 0 && clinic != 0) {
        clinicName->addItem(QString::number(clinic), clinic);
        clinicRow = clinicName->count() - 1;
    }
    clinicName->setCurrentIndex(clinicRow);
    int kindRow = paymentType->findData(payment.paymentType());
    if (kindRow < 0) {
        paymentType->addItem(QString::number(payment.paymentType()), payment.paymentType());
        kindRow = paymentType->count() - 1;
    }
    paymentType->setCurrentIndex(kindRow);
    billType->setCurrentIndex(qMax(0, billType->findData(payment.billType())));
    checkNumber->setText(payment.parameter(QStringLiteral("checkNumber")));
    orderType->setCurrentIndex(payment.parameter(QStringLiteral("direction")).toInt() == 1 ? 1 : 0);
    description->setText(payment.parameter(QStringLiteral("reason")));
    deskBox->setVisible(deskCombo->count() > 0);
    deskCombo->setCurrentIndex(deskCombo->findData(payment.parameter(QStringLiteral("desk"))));
    bankBox->setVisible(bankCombo->count() > 1 && payment.paymentType() == 1);
    const QString iban = payment.parameter(QStringLiteral("bankiban"));
    if (!iban.isEmpty())
        bankCombo->setCurrentIndex(bankCombo->findData(iban));
    QString cur = payment.parameter(QStringLiteral("cur"));
    amountLabel->setText(tr("Summa (EUR)").replace(QStringLiteral("EUR"), cur.isEmpty() ? QStringLiteral("EUR") : cur));
    connect(paymentType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PaymentDialog::on_paymentType_currentIndexChanged);
    if (Model *shared = Model::instance()) {
        QAbstractItemModel *users = shared->usersComboModel();
        for (int row = 0; row < users->rowCount(); ++row)
            selectUserOut->addItem(users->index(row, 1).data().toString(), users->index(row, 0).data());
    }
    // The issuer: the record's, or the signed-in user for a record without one.
    const uint issuer = payment.cBy() != 0 ? uint(payment.cBy()) : uint(Socket::user().id());
    int issuers = 0;
    for (int row = 0; row < selectUserOut->count(); ++row)
        issuers += selectUserOut->itemData(row).toUInt() == issuer ? 1 : 0;
    if (issuers == 1)
        selectUserOut->setCurrentIndex(selectUserOut->findData(issuer));

    if (payment.paymentId() == 0) {
        on_paymentChange_clicked();
        return;
    }
    if (payment.parameters().contains(QStringLiteral("dBy")))
        return;
    AccessRights *rights = AccessRights::instance();
    const bool open = rights && rights->canChangePayment() && !rights->isBillingLocked(payment.date());
    bool deletable = open;
    const qint32 level = Socket::user().level();
    if ((level & 0x1) && !(level & (0x4 | 0x8)) && Socket::value("Bills/regDeleteToday", Data::FirmLevel, false).toBool())
        deletable = deletable && payment.date() == AccessRights::today();
    paymentChange->setEnabled(open);
    paymentDelete->setEnabled(deletable);
}

PaymentDialog::~PaymentDialog() = default;

void PaymentDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    prePay = new QFrame(this);
    prePay->setObjectName(QStringLiteral("prePay"));
    prePay->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
    auto *prePayLayout = new QHBoxLayout(prePay);
    dept = new QLabel(QStringLiteral("0.00"), prePay);
    dept->setObjectName(QStringLiteral("dept"));
    prePayLayout->addWidget(new QLabel(tr("Sidumata ettemaks:"), prePay));
    prePayLayout->addWidget(dept);
    prePay->hide();
    layout->addWidget(prePay);

    billData = new QGroupBox(tr("Andmed"), this);
    auto *billForm = new QFormLayout(billData);
    billNo = line(billData, "billNo");
    billSum = line(billData, "billSum");
    patientName = line(billData, "patientName");
    billForm->addRow(tr("Arve number"), billNo);
    billForm->addRow(tr("Arve summa"), billSum);
    billForm->addRow(tr("Patsient"), patientName);
    layout->addWidget(billData);

    personData = new QGroupBox(tr("Andmed"), this);
    auto *personForm = new QFormLayout(personData);
    selectUser = choice(personData, "selectUser");
    selectPatient = new SearchPatientEdit(personData);
    selectPatient->setObjectName(QStringLiteral("selectPatient"));
    selectPatient->setEnabled(false);
    editName = line(personData, "editName");
    editSSID = line(personData, "editSSID");
    personForm->addRow(tr("Vali töötaja"), selectUser);
    personForm->addRow(tr("Vali patsient"), selectPatient);
    personForm->addRow(tr("Nimi"), editName);
    personForm->addRow(tr("Isikukood"), editSSID);
    layout->addWidget(personData);

    auto *main = new QGroupBox(this);
    auto *form = new QFormLayout(main);
    clinicName = choice(main, "clinicName");
    paymentAmount = new LineEditDot(main);
    paymentAmount->setObjectName(QStringLiteral("paymentAmount"));
    paymentAmount->setReadOnly(true);
    amountLabel = new QLabel(tr("Summa (EUR)"), main);
    paymentDate = new QDateEdit(main);
    paymentDate->setObjectName(QStringLiteral("paymentDate"));
    paymentDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    paymentDate->setCalendarPopup(true);
    paymentDate->setEnabled(false);
    paymentType = choice(main, "paymentType");
    billType = choice(main, "billType");
    billType->addItem(tr("arve"), 0);
    billType->addItem(tr("osamakse"), 1);
    billType->addItem(tr("ettemakse"), 3);
    billType->addItem(tr("order"), 4);
    checkNumber = line(main, "checkNumber");
    orderType = choice(main, "orderType");
    orderType->addItem(tr("sissetulek"));
    orderType->addItem(tr("väljaminek"));
    description = line(main, "description");
    form->addRow(tr("Kliinik"), clinicName);
    form->addRow(amountLabel, paymentAmount);
    form->addRow(tr("Kande kuupäev"), paymentDate);
    form->addRow(tr("Makseviis"), paymentType);
    form->addRow(tr("Arve tüüp"), billType);
    form->addRow(tr("Kviitungi #"), checkNumber);
    form->addRow(tr("Orderi tüüp"), orderType);
    selectUserOut = choice(main, "selectUserOut");
    form->addRow(tr("Selgitus"), description);
    form->addRow(tr("Väljastaja"), selectUserOut);
    layout->addWidget(main);

    deskBox = new QGroupBox(this);
    deskBox->setObjectName(QStringLiteral("deskBox"));
    auto *deskLayout = new QFormLayout(deskBox);
    deskCombo = choice(deskBox, "deskCombo");
    deskLayout->addRow(tr("Kassa"), deskCombo);
    layout->addWidget(deskBox);

    bankBox = new QGroupBox(this);
    bankBox->setObjectName(QStringLiteral("bankBox"));
    auto *bankLayout = new QFormLayout(bankBox);
    bankCombo = choice(bankBox, "bankCombo");
    bankLayout->addRow(tr("Pank"), bankCombo);
    bankBox->hide();
    layout->addWidget(bankBox);

    auto *buttons = new QHBoxLayout;
    paymentPrint = button(this, "paymentPrint", tr("Prindi"), true);
    paymentDelete = button(this, "paymentDelete", tr("Kustuta"), false);
    paymentChange = button(this, "paymentChange", tr("Muuda"), false);
    paymentSave = button(this, "paymentSave", tr("Salvesta"), false);
    for (QPushButton *b : {paymentPrint, paymentDelete, paymentChange, paymentSave})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(paymentPrint, &QPushButton::clicked, this, &PaymentDialog::on_paymentPrint_clicked);
    connect(paymentDelete, &QPushButton::clicked, this, &PaymentDialog::on_paymentDelete_clicked);
    connect(paymentChange, &QPushButton::clicked, this, &PaymentDialog::on_paymentChange_clicked);
    connect(paymentSave, &QPushButton::clicked, this, &PaymentDialog::on_paymentSave_clicked);
}

void PaymentDialog::disableWidgets(const QStringList &names)
{
    for (const QString &name : names) {
        if (auto *widget = findChild<QWidget *>(name))
            widget->setEnabled(false);
    }
}

void PaymentDialog::resetPayTypesModel()
{
    Model *shared = Model::instance();
    if (!shared)
        return;
    const bool hidePrepay = m_hidePrePayTypes && Socket::value("Pay/prePayEnabled", Data::FirmLevel, false).toBool();
    const QSignalBlocker quiet(paymentType);
    paymentType->clear();
    QSqlQueryModel *kinds = shared->payTypesModel(false, hidePrepay);
    for (int row = 0; row < kinds->rowCount(); ++row)
        paymentType->addItem(kinds->index(row, 1).data().toString(), kinds->index(row, 0).data().toInt());
    const int row = paymentType->findData(m_payment.paymentType());
    if (row >= 0 && paymentType->findData(m_payment.paymentType(), Qt::UserRole, Qt::MatchExactly) == row)
        paymentType->setCurrentIndex(row);
    if (chosenCode() == 3)
        paymentType->setEnabled(false);
}

void PaymentDialog::setUser()
{
    m_patient = Data::Patient();
    const quint16 id = quint16(selectUser->currentData().toUInt());
    const Data::User user = id != 0 ? Model::doctor(id, false) : Data::User();
    editName->setText(user.displayName(false));
    editSSID->setText(QString::fromLatin1(user.ssid()));
}

int PaymentDialog::chosenCode() const
{
    const QVariant code = paymentType->currentData();
    return code.isValid() ? code.toInt() : -1;
}

quint16 PaymentDialog::chosenClinic() const
{
    return quint16(clinicName->currentData().toUInt());
}

void PaymentDialog::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
    editName->setText(patient.fullName(false));
    editSSID->setText(QString::fromLatin1(patient.patientCode()));
    prePay->hide();
    m_prepayPending = true;
    Socket *socket = Socket::instance();
    if (!socket || patient.id() == 0 || m_payment.paymentId() != 0 || m_payment.billNo().isEmpty())
        return;
    Data::Request request(Data::QuickListType, QString());
    request.setParameter(QStringLiteral("debtAmnt"), QVariant());
    request.setParameter(QStringLiteral("id"), quint32(patient.id()));
    request.setParameter(QStringLiteral("payor"), 1);
    socket->sendTo(request, this, "1setQuickList");
}

void PaymentDialog::setQuickList(const Data::Response &response)
{
    const qint64 cents = Money::toCents(number(response.data().value<Data::QuickList>().values().value("debtAmnt").toString()));
    if (cents <= 0)
        return;
    dept->setText(Money::text(cents));
    prePay->show();
    m_prepayPending = false;
}

void PaymentDialog::on_paymentChange_clicked()
{
    for (QWidget *w : std::initializer_list<QWidget *>{selectUser, selectPatient, editName, editSSID, clinicName, paymentType,
                                                       paymentDate, deskCombo, bankCombo, selectUserOut})
        w->setEnabled(true);
    editName->setReadOnly(false);
    editSSID->setReadOnly(false);
    for (QLineEdit *edit : {description, paymentAmount, checkNumber})
        edit->setReadOnly(false);
    if (m_payment.paymentId() != 0 && chosenCode() == 3)
        paymentType->setEnabled(false);
    orderType->setEnabled(m_payment.paymentType() == 4);
    paymentChange->setEnabled(false);
    paymentSave->setEnabled(true);
}

void PaymentDialog::on_paymentType_currentIndexChanged()
{
    if (chosenCode() == 1 && bankCombo->count() > 1) {
        bankBox->show();
        return;
    }
    bankBox->hide();
    if (chosenCode() == 3 && !m_prepayPending) {
        paymentAmount->setText(dept->text());
        return;
    }
    if (std::fabs(m_payment.amount()) > 1e-12)
        paymentAmount->setText(Money::amountText(m_payment.amount()));
}

bool PaymentDialog::save(bool wait)
{
    const QString saveTitle = tr("Makse salvestamine");
    const QString orderTitle = tr("Orderi salvestamine");
    AccessRights *rights = AccessRights::instance();
    if (rights && rights->isBillingLocked(paymentDate->date())) {
        Notifier::warning(this, tr("Laekumise salvestamine"),
                          tr("Arveldusperiood laekumisele kuupäevaga %1 on suletud!")
                              .arg(paymentDate->date().toString(QStringLiteral("dd.MM.yyyy"))));
        return false;
    }
    auto refuse = [this](const QString &title, const QString &text, QWidget *focus) {
        Notifier::warning(this, title, text);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (chosenClinic() == 0)
        return refuse(saveTitle, tr("Kliinik peab olema valitud."), clinicName);
    const int code = chosenCode();
    if (code < 0)
        return refuse(saveTitle, tr("Makseviis peab olema täidetud."), paymentType);
    const qint64 typed = Money::toCents(number(paymentAmount->text()));
    if (isOrder() && typed <= 0)
        return refuse(orderTitle, tr("Summa puudub või on vigane."), paymentAmount);
    if (isOrder() && editName->text().isEmpty() && editSSID->text().isEmpty() && m_payment.patientId() == 0)
        return refuse(orderTitle, tr("Patsient või töötaja peab olema valitud."), editName);
    const bool mayUsePrepay = Socket::user().level() & 0x80;
    const bool fresh = m_payment.paymentId() == 0;
    if (!mayUsePrepay && fresh && code == 3 && m_prepayPending)
        return refuse(isOrder() ? orderTitle : saveTitle,
                      isOrder() ? tr("Kassaorderi lisamisel ei saa valida makseviisiks ettemaksu kasutamist.")
                                : tr("Makse lisamisel ei saa valida makseviisiks ettemaksu kasutamist."),
                      paymentType);
    if (!mayUsePrepay && fresh && code == 3 && typed > Money::toCents(number(dept->text())))
        return refuse(saveTitle, tr("Ettemaksu kasutamise summa on suurem kui patsiendi ettemaks."), paymentAmount);

    const bool banks = bankCombo->count() >= 2 && code == 1;
    if (banks && bankCombo->currentData().toString().isEmpty())
        return refuse(saveTitle, tr("Ülekande puhul on vaja märkida pank."), bankCombo);

    for (QLineEdit *edit : {description, paymentAmount, checkNumber, editName, editSSID})
        edit->setReadOnly(true);
    Data::BillPayment record = m_payment;
    record.setClinicId(chosenClinic());
    record.setAction(1);
    record.setPaymentType(code);
    record.setDate(paymentDate->date());
    // Cash may pay up to two cents over the bill's sum; anything more becomes a cash order.
    const qint64 billCents = Money::toCents(number(m_payment.parameter(QStringLiteral("billSum"))));
    const qint64 tolerance = code == 0 ? 2 : 0;
    const bool capped = billCents > 0 && typed > billCents + tolerance;
    record.setAmount(double(capped ? billCents : typed) / 100.0);
    if (record.parameters().contains(QStringLiteral("checkNumber")) || !checkNumber->text().isEmpty())
        record.setParameter(QStringLiteral("checkNumber"), checkNumber->text());
    if (record.parameters().contains(QStringLiteral("reason")) || !description->text().isEmpty())
        record.setParameter(QStringLiteral("reason"), description->text());
    Data::StringMap parameters = record.parameters();
    if (code == 1 && !m_noSplit) {
        record.setBillType(0);
        parameters.remove(QStringLiteral("direction"));
    }
    record.setParameters(parameters);
    if (isOrder()) {
        record.setParameter(QStringLiteral("name"), editName->text());
        record.setParameter(QStringLiteral("ssid"), editSSID->text());
        record.setParameter(QStringLiteral("direction"), QString::number(orderType->currentIndex()));
        if (m_patient.id() != 0 && editSSID->text() == QString::fromLatin1(m_patient.patientCode()))
            record.setPatientId(quint32(m_patient.id()));
    }
    parameters = record.parameters();
    if (deskCombo->count() == 0)
        parameters.remove(QStringLiteral("desk"));
    else
        parameters.insert(QStringLiteral("desk"), deskCombo->currentData().toString());
    if (banks) {
        parameters.insert(QStringLiteral("bankname"), bankCombo->currentText());
        parameters.insert(QStringLiteral("bankiban"), bankCombo->currentData().toString());
    } else {
        parameters.remove(QStringLiteral("bankname"));
        parameters.remove(QStringLiteral("bankiban"));
    }
    if (record.date() < QDate(2011, 1, 1))
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
    parameters.insert(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    if (m_payment.paymentId() != 0)
        parameters.insert(QStringLiteral("parentId"), QString::number(m_payment.paymentId()));
    record.setParameters(parameters);
    // The issuer chosen in "Väljastaja"; the signed-in user when none is.
    const quint16 issuer = quint16(selectUserOut->currentData().toUInt());
    record.setCBy(issuer != 0 ? issuer : quint16(Socket::user().id()));
    Data::BillPaymentList list{record};
    if (!m_noSplit && capped && record.billId() != 0 && !record.billNo().isEmpty()
        && record.parameter(QStringLiteral("direction")) != QLatin1String("1")) {
        Data::BillPayment order = record;
        order.setBillId(0);
        order.setBillType(4);
        order.setAmount(double(typed - billCents) / 100.0);
        order.setBillNo(QByteArray());
        Data::StringMap orderParameters = order.parameters();
        orderParameters.insert(QStringLiteral("direction"), QStringLiteral("0"));
        orderParameters.remove(QStringLiteral("billSum"));
        orderParameters.remove(QStringLiteral("parentId"));
        order.setParameters(orderParameters);
        order.setAction(0);
        order.setPaymentId(0);
        list << order;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    if (!wait) {
        if (!socket->write(Data::Response(Data::BillPaymentListType, QVariant::fromValue(list)).toVariant())) {
            Notifier::warning(this, saveTitle, tr("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
            on_paymentChange_clicked();
            return false;
        }
        m_payment = record;
        return true;
    }
    Data::Request request(Data::BillPaymentListType, 8, QVariant());
    for (Data::BillPayment &item : list) {
        item.setAction(0);
        item.setPaymentId(0);
    }
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(list));
    const Data::Response answer = socket->call(this, request, 10000);
    const Data::BillPaymentList stored = answer.data().value<Data::BillPaymentList>();
    m_payment = record;
    if (answer.status() == Data::StatusSuccess && !stored.isEmpty())
        m_payment = stored.first();
    return true;
}

void PaymentDialog::on_paymentSave_clicked()
{
    if (save(false))
        accept();
}

void PaymentDialog::on_paymentPrint_clicked()
{
    const bool fresh = m_payment.paymentId() == 0;
    if (fresh) {
        if (!save(true))
            return;
        if (m_payment.paymentId() == 0) {
            accept();
            return;
        }
    }
    if (Print *print = Print::instance())
        print->print(Print::CASHORDER, QVariant::fromValue(m_payment));
    if (fresh)
        accept();
}

bool PaymentDialog::reverseCard()
{
    const QString goOn = tr("Kas soovite jätkata zuvelost laekumise kustutamist?");
    TerminalDialog terminal(this);
    if (!terminal.m_ready) {
        const QString text = terminal.m_notReadyText.isEmpty()
            ? tr("Ühenduse loomine kaardimakse terminaliga ebaõnnestus.")
                + QStringLiteral("\n\nTerminal: %1:%2\n\n%3").arg(TerminalDialog::address(), TerminalDialog::port(), goOn)
            : QStringLiteral("%1\n\n%2").arg(terminal.m_notReadyText, goOn);
        return Questions::ask(this, tr("Viga"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    terminal.setTransactionSTAN(checkNumber->text());
    terminal.startReverseTransaction();
    terminal.exec();
    if (terminal.m_transaction.returnCode() == "0")
        return true;
    const QString reason = terminal.m_transaction.returnText().isEmpty() ? tr("Annulleerimine ebaõnnestus!!")
                                                                          : terminal.m_transaction.returnText();
    return Questions::ask(this, tr("Kaardimakse annuleerimine ebaõnnestus"),
                          QStringLiteral("%1\n\n%2").arg(reason, tr("Kas soovite jätkata laekumise kustutamist?")),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void PaymentDialog::on_paymentDelete_clicked()
{
    const QString question = m_payment.paymentType() == 0
        ? tr("Makstud arve puhul märgitakse arve taas tasumata arveks.\nOlete kindel, et soovite selle makse kustutada?")
        : tr("Olete kindel, et soovite selle makse kustutada?");
    if (Questions::ask(this, tr("Makse kustutamine"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Only a payment of today can still be taken back at the terminal.
    const bool reversible = m_transactionId != 0 && TerminalDialog::enabled() && !checkNumber->text().isEmpty()
        && paymentDate->date() == AccessRights::today();
    if (reversible
        && Questions::ask(this, tr("Kaarditerminali makse tühistamine"),
                          tr("Selle laekumisega on seotud ka kaarditerminali kanne. Kas soovite tehingu ka terminalis "
                             "annulleerida?\n\nNB! Selleks peab olema olemas ka maksekaart millega tehing tehti."),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes
        && !reverseCard())
        return;
    Data::BillPayment record = m_payment;
    record.setAction(2);
    Socket *socket = Socket::instance();
    if (!socket
        || !socket->write(Data::Response(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{record}))
                              .toVariant())) {
        Notifier::warning(this, tr("Makse kustutamine"),
                          tr("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        return;
    }
    accept();
}
