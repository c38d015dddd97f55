/*
 * Shows one payment or cash order and lets the user change, save, print or delete it, sending the
 * result to the server as payment records. The constructor fills the form from m_payment; a record
 * with id 0 goes straight into editing, an existing one through on_paymentChange_clicked. save()
 * checks the form, builds a changed copy of the record and may split an overpayment into a second
 * record. Saving and deleting send one way and close, while printing a new payment waits for the
 * stored record. Choosing a patient may also query the available prepayment, which later limits
 * payment type 3.
 */
#include "client/src/payments/paymentdialog.h"

#include "client/src/bills/accessrights.h"
#include "client/src/bills/billchanges.h"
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
#include "client/src/link/linktexts.h"
#include "ui_paymentdialog.h"
#include "data/core/money.h"
#include "data/records/healthfund.h"
#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QSqlTableModel>

#include <cmath>

namespace {

// Accepts a comma or a point as the decimal mark, so "12,50" and "12.50" both give 12.5. Empty,
// unreadable or infinite input gives 0, which callers therefore can't tell from a typed zero.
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
    , ui(std::make_unique<Ui::PaymentDialog>())
{
    ui->setupUi(this);
    ui->prePay->hide();
    ui->bankBox->hide();
    // The bill kinds' codes, in the order the form lists them.
    const int billKinds[] = {0, 1, 3, 4};
    // Gives rows 0 to 3 the codes 0, 1, 3 and 4, so that findData below can turn a record's bill
    // type into a row: code 3 is row 2. The loop runs over the form's rows, so the array needs a
    // code for each of them.
    for (int row = 0; row < ui->billType->count(); ++row)
        ui->billType->setItemData(row, billKinds[row]);
    connect(ui->paymentPrint, &QPushButton::clicked, this, &PaymentDialog::on_paymentPrint_clicked);
    connect(ui->paymentDelete, &QPushButton::clicked, this, &PaymentDialog::on_paymentDelete_clicked);
    connect(ui->paymentChange, &QPushButton::clicked, this, &PaymentDialog::on_paymentChange_clicked);
    connect(ui->paymentSave, &QPushButton::clicked, this, &PaymentDialog::on_paymentSave_clicked);
    setWindowTitle(isOrder() ? tr("Kassa order") : tr("Makse"));
    PatientListModel *patients = Model::instance() ? Model::instance()->patientListModel() : nullptr;
    const Data::Patient patient = patients && payment.patientId() != 0
        ? patients->patient(quint32(payment.patientId()), 2)
        : Data::Patient();
    if (isOrder()) {
        ui->billData->hide();
        if (Model *shared = Model::instance()) {
            QAbstractItemModel *users = shared->usersComboModel();
            for (int row = 0; row < users->rowCount(); ++row)
                ui->selectUser->addItem(users->index(row, 1).data().toString(), users->index(row, 0).data());
        }
        // Filling an empty combo selects its first row. The selection is cleared before the signal
        // is connected, otherwise setUser would run and put a worker's name on the order.
        ui->selectUser->setCurrentIndex(-1);
        connect(ui->selectUser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PaymentDialog::setUser);
        connect(ui->selectPatient, &SearchPatientEdit::selected, this, &PaymentDialog::setPatient);
        if (payment.patientId() != 0)
            ui->selectPatient->selectPatient(uint(payment.patientId()));
        ui->editName->setText(payment.parameter(QStringLiteral("name")));
        ui->editSSID->setText(payment.parameter(QStringLiteral("ssid")));
        // Both texts are read back here because setPatient below overwrites the two fields; they
        // are restored after it.
        const QString name = ui->editName->text(), ssid = ui->editSSID->text();
        // The search field's patient is taken when the record carries no name and the field did
        // find one; otherwise the patient looked up above is used.
        setPatient(name.isEmpty() && payment.patientId() != 0 && ui->selectPatient->patient().id() != 0 ? ui->selectPatient->patient()
                                                                                                    : patient);
        // The order names its person as it was saved, even when the patient changed since.
        if (!name.isEmpty() || !ssid.isEmpty()) {
            ui->editName->setText(name);
            ui->editSSID->setText(ssid);
        }
        if (payment.paymentId() == 0)
            ui->paymentPrint->setText(tr("salvesta ja prindi"));
    } else {
        ui->personData->hide();
        // The person fields are hidden for a bill's payment; the call matters for m_patient and
        // for the prepayment query it may start.
        if (payment.patientId() != 0)
            setPatient(patient);
    }
    // A missing parameter gives 0, and then deleting the payment doesn't offer a reversal at the
    // card terminal.
    m_transactionId = payment.parameter(QStringLiteral("transactionId")).toUInt();
    ui->billNo->setText(QString::fromUtf8(payment.billNo()));
    ui->billSum->setText(Money::text(Money::toCents(number(payment.parameter(QStringLiteral("billSum"))))));
    QString name = patient.fullName(false).trimmed();
    if (name.isEmpty())
        name = payment.parameter(QStringLiteral("name"));
    ui->patientName->setText(name);
    ui->paymentAmount->setText(Money::amountText(payment.amount()));
    ui->paymentDate->setDate(payment.date().isValid() ? payment.date() : Socket::dateTime().date());

    if (Model *shared = Model::instance()) {
        QSqlQueryModel *clinics = shared->clinicsComboModel();
        for (int row = 0; row < clinics->rowCount(); ++row)
            ui->clinicName->addItem(clinics->index(row, 1).data().toString(), clinics->index(row, 0).data());
        QSqlQueryModel *kinds = shared->payTypesModel(false, false);
        for (int row = 0; row < kinds->rowCount(); ++row)
            ui->paymentType->addItem(kinds->index(row, 1).data().toString(), kinds->index(row, 0).data().toInt());
        QSqlTableModel *desks = shared->cashDeskModel();
        for (int row = 0; row < desks->rowCount(); ++row)
            ui->deskCombo->addItem(desks->index(row, 1).data().toString(), desks->index(row, 0).data());
        // The firm's bank accounts (an empty row first): name, and the IBAN as the item's data.
        ClinicZeroBankModel *banks = shared->clinicZeroBankModel();
        for (int row = 0; row < banks->rowCount(); ++row)
            ui->bankCombo->addItem(banks->index(row, 2).data().toString(), banks->index(row, 4).data().toString());
    }
    const quint16 clinic = payment.clinicId() != 0 ? payment.clinicId() : quint16(Socket::clinic().id());
    int clinicRow = ui->clinicName->findData(clinic);
    // A clinic the list does not name is still the record's.
    if (clinicRow < 0 && clinic != 0) {
        ui->clinicName->addItem(QString::number(clinic), clinic);
        clinicRow = ui->clinicName->count() - 1;
    }
    ui->clinicName->setCurrentIndex(clinicRow);
    int kindRow = ui->paymentType->findData(payment.paymentType());
    // A type missing from the list is added under its number: type 9 becomes a row "9". Without
    // that the first row would stay selected, and saving would change the payment's type
    // unnoticed.
    if (kindRow < 0) {
        ui->paymentType->addItem(QString::number(payment.paymentType()), payment.paymentType());
        kindRow = ui->paymentType->count() - 1;
    }
    ui->paymentType->setCurrentIndex(kindRow);
    // An unknown bill type shows as the first row. This is display only: save() doesn't read this
    // combo but works from the record's own bill type.
    ui->billType->setCurrentIndex(qMax(0, ui->billType->findData(payment.billType())));
    ui->checkNumber->setText(payment.parameter(QStringLiteral("checkNumber")));
    ui->orderType->setCurrentIndex(payment.parameter(QStringLiteral("direction")).toInt() == 1 ? 1 : 0);
    ui->description->setText(payment.parameter(QStringLiteral("reason")));
    ui->deskBox->setVisible(ui->deskCombo->count() > 0);
    ui->deskCombo->setCurrentIndex(ui->deskCombo->findData(payment.parameter(QStringLiteral("desk"))));
    // More than one row means there is a real account besides the empty one.
    // on_paymentType_currentIndexChanged applies the same test when the type changes, so the two
    // must stay in step.
    ui->bankBox->setVisible(ui->bankCombo->count() > 1 && payment.paymentType() == 1);
    const QString iban = payment.parameter(QStringLiteral("bankiban"));
    // Without a stored IBAN the empty first row stays selected, and save() then refuses a transfer
    // until a bank is picked.
    if (!iban.isEmpty())
        ui->bankCombo->setCurrentIndex(ui->bankCombo->findData(iban));
    QString cur = payment.parameter(QStringLiteral("cur"));
    // The currency is swapped inside the translated label, so a record with "EEK" reads "Summa
    // (EEK)". A translation has to keep the letters EUR for this to work.
    ui->amountLabel->setText(tr("Summa (EUR)").replace(QStringLiteral("EUR"), cur.isEmpty() ? QStringLiteral("EUR") : cur));
    // Connected after the stored type is selected, so that showing a record doesn't run the slot,
    // which can rewrite the amount.
    connect(ui->paymentType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PaymentDialog::on_paymentType_currentIndexChanged);
    if (Model *shared = Model::instance()) {
        QAbstractItemModel *users = shared->usersComboModel();
        for (int row = 0; row < users->rowCount(); ++row)
            ui->selectUserOut->addItem(users->index(row, 1).data().toString(), users->index(row, 0).data());
    }
    // The issuer: the record's, or the signed-in user for a record without one.
    const uint issuer = payment.cBy() != 0 ? uint(payment.cBy()) : uint(Socket::user().id());
    // The issuer is preselected when exactly one row carries the id. With no match or a duplicate
    // the combo is left as it is.
    int issuers = 0;
    for (int row = 0; row < ui->selectUserOut->count(); ++row)
        issuers += ui->selectUserOut->itemData(row).toUInt() == issuer ? 1 : 0;
    if (issuers == 1)
        ui->selectUserOut->setCurrentIndex(ui->selectUserOut->findData(issuer));

    // A new payment has nothing to delete and is editable at once, so it skips the rights checks
    // below; save() tests the billing lock for itself.
    if (payment.paymentId() == 0) {
        on_paymentChange_clicked();
        return;
    }
    if (payment.parameters().contains(QStringLiteral("dBy")))
        return;
    // Changing needs the right to change payments and an unlocked billing period for the record's
    // date. Deleting needs both of these plus the rule in Data::Rights, which also weighs the
    // firm's setting and today's date. Without an AccessRights instance both buttons are disabled.
    AccessRights *rights = AccessRights::instance();
    const bool open = rights && rights->canChangePayment() && !rights->isBillingLocked(payment.date());
    const bool deletable = open
                           && Data::Rights::mayDeletePayment(Data::Rights::writerOf(Socket::user()), payment.date(),
                                                             Socket::value("Bills/regDeleteToday", Data::FirmLevel, false).toBool(),
                                                             AccessRights::today());
    ui->paymentChange->setEnabled(open);
    ui->paymentDelete->setEnabled(deletable);
}

PaymentDialog::~PaymentDialog() = default;

// Finds the widgets by object name at any depth; a name that matches nothing is skipped.
// on_paymentChange_clicked enables many fields again, and it runs in the constructor for new
// payments and after a failed send, so a lock set here does not outlast it.
void PaymentDialog::disableWidgets(const QStringList &names)
{
    for (const QString &name : names) {
        if (auto *widget = findChild<QWidget *>(name))
            widget->setEnabled(false);
    }
}

// Rebuilds the list of payment types, leaving out the prepayment ones when both m_hidePrePayTypes
// and the firm's setting ask for it. If the record's type is no longer listed, the selection made
// by the refill stays.
void PaymentDialog::resetPayTypesModel()
{
    Model *shared = Model::instance();
    if (!shared)
        return;
    const bool hidePrepay = m_hidePrePayTypes && Socket::value("Pay/prePayEnabled", Data::FirmLevel, false).toBool();
    // Clearing and refilling change the current row several times; unblocked, each change would
    // run on_paymentType_currentIndexChanged and could overwrite the amount.
    const QSignalBlocker quiet(ui->paymentType);
    ui->paymentType->clear();
    QSqlQueryModel *kinds = shared->payTypesModel(false, hidePrepay);
    for (int row = 0; row < kinds->rowCount(); ++row)
        ui->paymentType->addItem(kinds->index(row, 1).data().toString(), kinds->index(row, 0).data().toInt());
    const int row = ui->paymentType->findData(m_payment.paymentType());
    if (row >= 0 && ui->paymentType->findData(m_payment.paymentType(), Qt::UserRole, Qt::MatchExactly) == row)
        ui->paymentType->setCurrentIndex(row);
    if (chosenCode() == 3)
        ui->paymentType->setEnabled(false);
}

// Puts a worker on the order in place of a patient. Clearing m_patient keeps save() from matching
// the typed personal code to a patient chosen earlier. With no row selected the id is 0 and an
// empty user fills the fields.
void PaymentDialog::setUser()
{
    m_patient = Data::Patient();
    const quint16 id = quint16(ui->selectUser->currentData().toUInt());
    const Data::User user = id != 0 ? Model::doctor(id, false) : Data::User();
    ui->editName->setText(user.displayName(false));
    ui->editSSID->setText(QString::fromLatin1(user.ssid()));
}

// Returns -1 when nothing is chosen, because a plain toInt() would give 0, which is the code for
// cash.
int PaymentDialog::chosenCode() const
{
    const QVariant code = ui->paymentType->currentData();
    return code.isValid() ? code.toInt() : -1;
}

quint16 PaymentDialog::chosenClinic() const
{
    return quint16(ui->clinicName->currentData().toUInt());
}

// Takes over the person and forgets the earlier prepayment: its box is hidden and m_prepayPending
// is set until a positive balance arrives. The balance is asked for when a new payment is made on
// a numbered bill for a known patient; in other cases the flag simply stays set.
void PaymentDialog::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
    ui->editName->setText(patient.fullName(false));
    ui->editSSID->setText(QString::fromLatin1(patient.patientCode()));
    ui->prePay->hide();
    m_prepayPending = true;
    Socket *socket = Socket::instance();
    if (!socket || patient.id() == 0 || m_payment.paymentId() != 0 || m_payment.billNo().isEmpty())
        return;
    Data::Request request(Data::QuickListType, QString());
    request.setParameter(QStringLiteral("debtAmnt"), QVariant());
    request.setParameter(QStringLiteral("id"), quint32(patient.id()));
    request.setParameter(QStringLiteral("payor"), 1);
    socket->sendTo(request, this, &PaymentDialog::setQuickList);
}

void PaymentDialog::setQuickList(const Data::Response &response)
{
    // The answer's text becomes cents. A missing, zero or negative amount ends here with
    // m_prepayPending still set, so type 3 stays barred for users without ServiceLevel. A positive
    // one is shown in the dept field, which the type slot and save() later read back as the
    // available prepayment.
    const qint64 cents = Money::toCents(number(response.data().value<Data::QuickList>().values().value("debtAmnt").toString()));
    if (cents <= 0)
        return;
    ui->dept->setText(Money::text(cents));
    ui->prePay->show();
    m_prepayPending = false;
}

// Opens the form for editing. Besides answering the button it serves new payments in the
// constructor, and it undoes the read-only state save() sets when the send fails.
void PaymentDialog::on_paymentChange_clicked()
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->selectUser, ui->selectPatient, ui->editName, ui->editSSID, ui->clinicName, ui->paymentType,
                                                       ui->paymentDate, ui->deskCombo, ui->bankCombo, ui->selectUserOut})
        w->setEnabled(true);
    ui->editName->setReadOnly(false);
    ui->editSSID->setReadOnly(false);
    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{ui->description, ui->paymentAmount, ui->checkNumber})
        edit->setReadOnly(false);
    // A stored payment made from prepayment (code 3) keeps its type, though its other fields open.
    if (m_payment.paymentId() != 0 && chosenCode() == 3)
        ui->paymentType->setEnabled(false);
    ui->orderType->setEnabled(m_payment.paymentType() == 4);
    ui->paymentChange->setEnabled(false);
    ui->paymentSave->setEnabled(true);
}

void PaymentDialog::on_paymentType_currentIndexChanged()
{
    // Choosing a transfer shows the bank box and leaves the amount as it stands.
    if (chosenCode() == 1 && ui->bankCombo->count() > 1) {
        ui->bankBox->show();
        return;
    }
    ui->bankBox->hide();
    // Offers the whole available prepayment as the amount once the balance is known; save() cuts
    // it to the bill's sum if it is larger.
    if (chosenCode() == 3 && !m_prepayPending) {
        ui->paymentAmount->setText(ui->dept->text());
        return;
    }
    // Brings back the record's amount, for instance after the prepayment has replaced it. A record
    // with a zero amount has nothing to bring back, so the typed text stays.
    if (std::fabs(m_payment.amount()) > 1e-12)
        ui->paymentAmount->setText(Money::amountText(m_payment.amount()));
}

// Checks the form, builds the record and sends it. Without wait the list is written one way and
// true means that it was sent. With wait the call is awaited, and true does not prove that the
// payment was stored: the caller checks m_payment's id for that.
bool PaymentDialog::save(bool wait)
{
    const QString saveTitle = tr("Makse salvestamine");
    const QString orderTitle = tr("Orderi salvestamine");
    AccessRights *rights = AccessRights::instance();
    // The date in the form is tested, not the record's stored one, so a payment can't be moved
    // into a closed period either.
    if (rights && rights->isBillingLocked(ui->paymentDate->date())) {
        Notifier::warning(this, tr("Laekumise salvestamine"),
                          tr("Arveldusperiood laekumisele kuupäevaga %1 on suletud!")
                              .arg(ui->paymentDate->date().toString(QStringLiteral("dd.MM.yyyy"))));
        return false;
    }
    // Returns false each time so that a check can warn, move the focus and leave in one statement.
    // All its uses stand before the fields turn read-only, so the user can correct the input right
    // away.
    auto refuse = [this](const QString &title, const QString &text, QWidget *focus) {
        Notifier::warning(this, title, text);
        if (focus)
            focus->setFocus();
        return false;
    };
    if (chosenClinic() == 0)
        return refuse(saveTitle, tr("Kliinik peab olema valitud."), ui->clinicName);
    const int code = chosenCode();
    if (code < 0)
        return refuse(saveTitle, tr("Makseviis peab olema täidetud."), ui->paymentType);
    // Sums are compared as whole cents to keep rounding of doubles out of the limits below.
    // Unreadable text counts as 0, which an order refuses.
    const qint64 typed = Money::toCents(number(ui->paymentAmount->text()));
    if (isOrder() && typed <= 0)
        return refuse(orderTitle, tr("Summa puudub või on vigane."), ui->paymentAmount);
    if (isOrder() && ui->editName->text().isEmpty() && ui->editSSID->text().isEmpty() && m_payment.patientId() == 0)
        return refuse(orderTitle, tr("Patsient või töötaja peab olema valitud."), ui->editName);
    // Users with the ServiceLevel bit skip both prepayment checks below. For others, a new payment
    // of type 3 needs a known positive balance and may not exceed it: with 30.00 available, 30.01
    // is refused as 3001 > 3000.
    const bool mayUsePrepay = Socket::user().level() & Data::User::ServiceLevel;
    const bool fresh = m_payment.paymentId() == 0;
    if (!mayUsePrepay && fresh && code == 3 && m_prepayPending)
        return refuse(isOrder() ? orderTitle : saveTitle,
                      isOrder() ? tr("Kassaorderi lisamisel ei saa valida makseviisiks ettemaksu kasutamist.")
                                : tr("Makse lisamisel ei saa valida makseviisiks ettemaksu kasutamist."),
                      ui->paymentType);
    if (!mayUsePrepay && fresh && code == 3 && typed > Money::toCents(number(ui->dept->text())))
        return refuse(saveTitle, tr("Ettemaksu kasutamise summa on suurem kui patsiendi ettemaks."), ui->paymentAmount);

    const bool banks = ui->bankCombo->count() >= 2 && code == 1;
    if (banks && ui->bankCombo->currentData().toString().isEmpty())
        return refuse(saveTitle, tr("Ülekande puhul on vaja märkida pank."), ui->bankCombo);

    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{ui->description, ui->paymentAmount, ui->checkNumber, ui->editName, ui->editSSID})
        edit->setReadOnly(true);
    // Changes go into a copy, so a failed write leaves m_payment as it was and the user can try
    // again from the same state.
    Data::BillPayment record = m_payment;
    record.setClinicId(chosenClinic());
    record.setAction(Data::PaymentSavedAction);
    record.setPaymentType(code);
    record.setDate(ui->paymentDate->date());
    // Cash may pay up to two cents over the bill's sum; anything more becomes a cash order.
    const qint64 billCents = Money::toCents(number(m_payment.parameter(QStringLiteral("billSum"))));
    const qint64 tolerance = code == 0 ? 2 : 0;
    // For a bill of 50.00, cash of 50.02 is stored whole, since 5002 is not above 5000 + 2, while
    // 50.03 is cut to 50.00. Other payment types are cut from 50.01 on. A missing or zero bill sum
    // sets no limit.
    const bool capped = billCents > 0 && typed > billCents + tolerance;
    record.setAmount(double(capped ? billCents : typed) / 100.0);
    // A key the record already has is written even when the field was emptied, so that the old
    // text is cleared; a record without the key doesn't gain an empty one. The reason below
    // follows the same rule.
    if (record.parameters().contains(QStringLiteral("checkNumber")) || !ui->checkNumber->text().isEmpty())
        record.setParameter(QStringLiteral("checkNumber"), ui->checkNumber->text());
    if (record.parameters().contains(QStringLiteral("reason")) || !ui->description->text().isEmpty())
        record.setParameter(QStringLiteral("reason"), ui->description->text());
    Data::StringMap parameters = record.parameters();
    if (code == 1 && !m_noSplit) {
        record.setBillType(0);
        parameters.remove(QStringLiteral("direction"));
    }
    record.setParameters(parameters);
    if (isOrder()) {
        record.setParameter(QStringLiteral("name"), ui->editName->text());
        record.setParameter(QStringLiteral("ssid"), ui->editSSID->text());
        record.setParameter(QStringLiteral("direction"), QString::number(ui->orderType->currentIndex()));
        // The patient is attached only while the personal code in the form is still that
        // patient's. If the code was typed over, the record keeps the patient id it came with.
        if (m_patient.id() != 0 && ui->editSSID->text() == QString::fromLatin1(m_patient.patientCode()))
            record.setPatientId(quint32(m_patient.id()));
    }
    // Read again because name, ssid and direction may just have been set on the record; writing
    // back the earlier copy would lose them.
    parameters = record.parameters();
    if (ui->deskCombo->count() == 0)
        parameters.remove(QStringLiteral("desk"));
    else
        parameters.insert(QStringLiteral("desk"), ui->deskCombo->currentData().toString());
    if (banks) {
        parameters.insert(QStringLiteral("bankname"), ui->bankCombo->currentText());
        parameters.insert(QStringLiteral("bankiban"), ui->bankCombo->currentData().toString());
    } else {
        // Drops the bank of an earlier save when the payment is no longer a transfer.
        parameters.remove(QStringLiteral("bankname"));
        parameters.remove(QStringLiteral("bankiban"));
    }
    // Estonia took up the euro on 1 January 2011, so a payment dated 31.12.2010 is marked as
    // kroons and one dated the next day is not. The amount itself isn't converted.
    if (record.date() < QDate(2011, 1, 1))
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
    // This parameter names the signed-in user, while setCBy below stores the chosen issuer, so the
    // two may differ.
    parameters.insert(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    // Links the saved record to the payment it was edited from.
    if (m_payment.paymentId() != 0)
        parameters.insert(QStringLiteral("parentId"), QString::number(m_payment.paymentId()));
    record.setParameters(parameters);
    // The issuer chosen in "Väljastaja"; the signed-in user when none is.
    const quint16 issuer = quint16(ui->selectUserOut->currentData().toUInt());
    record.setCBy(issuer != 0 ? issuer : quint16(Socket::user().id()));
    Data::BillPaymentList list{record};
    // The part above the bill's sum becomes an order of its own when the payment belongs to a
    // numbered bill and its direction isn't "1". With m_noSplit the amount is still cut, but no
    // order is added.
    if (!m_noSplit && capped && record.billId() != 0 && !record.billNo().isEmpty()
        && record.parameter(QStringLiteral("direction")) != QLatin1String("1")) {
        // Copying the finished record passes on its clinic, date, payment type, desk and issuer.
        // Everything tying it to the bill or to an earlier payment is then removed, so it goes out
        // as a new record. From 50.03 paid on a 50.00 bill it holds 5003 - 5000 = 3 cents, or
        // 0.03.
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
        order.setAction(Data::PaymentNewAction);
        order.setPaymentId(0);
        list << order;
    }
    Socket *socket = Socket::instance();
    if (!socket)
        return false;
    if (!wait) {
        if (!socket->write(Data::Response(Data::BillPaymentListType, QVariant::fromValue(list)).toVariant())) {
            Notifier::warning(this, saveTitle, LinkTexts::linkDown());
            on_paymentChange_clicked();
            return false;
        }
        m_payment = record;
        return true;
    }
    Data::Request request(Data::BillPaymentListType, Data::AddAction, QVariant());
    // The awaited request adds records, so each one is sent as new with id 0;
    // on_paymentPrint_clicked takes this path for unsaved payments only.
    for (Data::BillPayment &item : list) {
        item.setAction(Data::PaymentNewAction);
        item.setPaymentId(0);
    }
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(list));
    const Data::Response answer = socket->call(this, request, 10000);
    const Data::BillPaymentList stored = answer.data().value<Data::BillPaymentList>();
    // The form's version stands in until a successful answer replaces it with the stored one,
    // which carries the id. The first element is taken because the payment precedes a split-off
    // order in the list sent.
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
    // Remembered before save(), which replaces m_payment and may give it an id. A new payment must
    // be stored before it is printed; if it still has no id afterwards, the dialog closes without
    // printing. An existing payment is printed as stored and the dialog stays open.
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

// Returns whether the deletion should go on, which is not the same as the card being refunded:
// that is reported in reversed. When the terminal isn't ready or declines, the user decides, with
// No as the default. reversed isn't written when the terminal isn't ready, so the caller must set
// it to false first.
bool PaymentDialog::reverseCard(bool *reversed)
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
    // The number in the check field tells the terminal which transaction to take back, so it is
    // handed over before the reversal starts.
    terminal.setTransactionSTAN(ui->checkNumber->text());
    terminal.startReverseTransaction();
    terminal.exec();
    *reversed = terminal.m_transaction.returnCode() == "0";
    if (*reversed)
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
    const bool reversible = m_transactionId != 0 && TerminalDialog::enabled() && !ui->checkNumber->text().isEmpty()
        && ui->paymentDate->date() == AccessRights::today();
    bool reversed = false;
    // Answering No here skips the terminal and still deletes the payment. The deletion stops only
    // when the reversal was asked for and reverseCard returned false.
    if (reversible
        && Questions::ask(this, tr("Kaarditerminali makse tühistamine"),
                          tr("Selle laekumisega on seotud ka kaarditerminali kanne. Kas soovite tehingu ka terminalis "
                             "annulleerida?\n\nNB! Selleks peab olema olemas ka maksekaart millega tehing tehti."),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes
        && !reverseCard(&reversed))
        return;
    // Sends the record as it was loaded or last saved, marked as deleted; unsaved edits in the
    // form are not included.
    Data::BillPayment record = m_payment;
    record.setAction(Data::PaymentDeletedAction);
    Socket *socket = Socket::instance();
    if (!socket
        || !socket->write(Data::Response(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{record}))
                              .toVariant())) {
        // The card is refunded already: the payment stays shown, so that its deletion can be sent
        // again once the link is back (the terminal will not refund it twice).
        Notifier::warning(this, tr("Makse kustutamine"),
                          reversed ? BillChanges::refundedNotSentText()
                                   : LinkTexts::linkDown());
        return;
    }
    // Closes as soon as the deletion is written to the link, without waiting for an answer.
    accept();
}
