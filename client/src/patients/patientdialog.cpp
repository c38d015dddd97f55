#include "client/src/patients/patientdialog.h"

#include "ui_patientdialog.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/inputgroup.h"
#include "client/src/kit/lineedit.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/lockobject.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/personalcode.h"
#include "data/stream/requesttype.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

namespace {

const quint16 HomeCountry = 49;
const quint32 ChernobylVeteran = 100;

void markError(QWidget *widget, bool error)
{
    if (widget->property("hasError").toBool() == error)
        return;
    widget->setProperty("hasError", error);
    widget->update();
}

} // namespace

PatientDialog::PatientDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::PatientDialog), m_lock(new LockObject(Data::PatientType, this))
{
    ui->setupUi(this);
    ui->cell->setType(LineEdit::Mobile);
    ui->phoneHome->setType(LineEdit::Phone);
    ui->phoneWork->setType(LineEdit::Phone);
    ui->email->setType(LineEdit::Email);
    ui->documentsPlace->hide();
    ui->statusLabel->hide();

    const QList<QWidget *> groups{ui->personGroup, ui->contactGroup, ui->addressGroup, ui->jobGroup, ui->paymentGroup};
    for (QWidget *group : groups) {
        for (QWidget *child : group->findChildren<QWidget *>()) {
            if (!qobject_cast<QLabel *>(child) && !child->objectName().startsWith(QLatin1String("qt_")))
                child->setProperty("isInput", true);
        }
    }
    m_inputs = new InputGroup(this);

    if (Model *model = Model::instance()) {
        ui->doctor->setModel(model->activeDoctorsComboModel());
        ui->doctor->setModelColumn(1);
        // The chain first, so that the first country shown already lists its counties.
        new RegionView(ui->country, ui->state, ui->city, ui->village, model->regionModel(), model->regionOtherModel(),
                       this);
        ui->country->setModel(model->countryModel());
    }

    connect(ui->patientCode, &QLineEdit::editingFinished, this, &PatientDialog::personalCodeEdited);
    connect(ui->firstName, &QLineEdit::editingFinished, this, &PatientDialog::capitalizeNames);
    connect(ui->lastName, &QLineEdit::editingFinished, this, &PatientDialog::capitalizeNames);
    connect(ui->editButton, &QPushButton::clicked, this, &PatientDialog::startEditing);
    connect(ui->saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(ui->saveVisitButton, &QPushButton::clicked, this, [this] {
        if (save()) {
            m_addVisit = true;
            accept();
        }
    });
    connect(ui->closeButton, &QPushButton::clicked, this, &PatientDialog::reject);
    connect(m_lock, &LockObject::lockStatusChanged, this, &PatientDialog::lockChanged);
    setPatient(Data::Patient(), true, true);
}

PatientDialog::~PatientDialog()
{
    delete ui;
}

void PatientDialog::setPatient(const Data::Patient &patient, bool edit, bool keepGiven)
{
    m_loaded = false;
    finishEditing();
    setStatus(QString());
    Data::Patient shown = patient;
    if (patient.id() != 0 && !keepGiven) {
        PatientListModel *shared = PatientListModel::shared();
        const Data::Patient full = shared ? shared->patient(uint(patient.id()), 2) : Data::Patient();
        if (full.id() == patient.id())
            shown = full;
        else
            setStatus(tr("Kliendi andmeid ei õnnestunud serverist laadida"));
    }
    load(shown);
    if (shown.id() != 0) {
        m_lock->setId(uint(shown.id()));
        setReadOnly(true);
        if (edit)
            startEditing();
    } else {
        m_editing = true;
        setReadOnly(false);
    }
    m_loaded = true;
}

void PatientDialog::load(const Data::Patient &patient)
{
    m_patient = patient;
    ui->titleLabel->setText(patient.id() == 0 ? tr("Uus klient")
                                              : tr("Klient nr %1: %2").arg(patient.id()).arg(patient.fullName(false)));
    ui->lastName->setText(patient.lastName());
    ui->firstName->setText(patient.firstName());
    ui->patientCode->setText(QString::fromUtf8(patient.patientCode()));
    ui->birthDate->setDate(patient.birthDate().isValid() ? patient.birthDate() : DateEdit::nullDate());
    ui->genderWoman->setAutoExclusive(false);
    ui->genderMan->setAutoExclusive(false);
    ui->genderWoman->setChecked(patient.gender() == 1);
    ui->genderMan->setChecked(patient.gender() == 2);
    ui->genderWoman->setAutoExclusive(true);
    ui->genderMan->setAutoExclusive(true);
    ui->est->setChecked(patient.est());
    ui->isComp->setChecked(patient.isComp());
    ui->language->setCurrentIndex(qBound(0, int(patient.language()), ui->language->count() - 1));

    ui->cell->setText(QString::fromUtf8(patient.cell()));
    ui->phoneHome->setText(QString::fromUtf8(patient.phoneHome()));
    ui->phoneWork->setText(QString::fromUtf8(patient.phoneWork()));
    ui->email->setText(QString::fromUtf8(patient.email()));
    ui->skype->setText(QString::fromUtf8(patient.skype()));
    ui->remindSMS->setChecked(patient.remindSMS());
    ui->remindEmail->setChecked(patient.remindEmail());

    // A new patient lives in the home country unless told otherwise.
    selectData(ui->country, patient.country() != 0 || patient.id() != 0 ? uint(patient.country()) : uint(HomeCountry));
    selectData(ui->state, uint(patient.state()));
    selectData(ui->city, uint(patient.city()));
    selectData(ui->village, uint(patient.village()));
    ui->address->setText(patient.address());
    ui->zip->setText(patient.zip());

    ui->jobName->setText(patient.jobName());
    ui->jobTitle->setText(patient.jobTitle());

    selectData(ui->doctor, uint(patient.doctorId()));
    ui->discount->setValue(patient.discount());
    ui->selfPayer->setChecked(patient.selfPayer());
    ui->chernobyl->setChecked(patient.company() == ChernobylVeteran);

    for (QWidget *widget : qAsConst(m_invalid))
        markError(widget, false);
    m_invalid.clear();
}

void PatientDialog::selectData(QComboBox *box, const QVariant &value)
{
    const int row = box->findData(value, Qt::UserRole);
    box->setCurrentIndex(row >= 0 ? row : (box->count() > 0 ? 0 : -1));
}

Data::Patient PatientDialog::gathered() const
{
    Data::Patient patient = m_patient;
    patient.setLastName(ui->lastName->text().trimmed());
    patient.setFirstName(ui->firstName->text().trimmed());
    patient.setPatientCode(ui->patientCode->text().trimmed().toUtf8());
    patient.setBirthDate(ui->birthDate->date() == DateEdit::nullDate() ? QDate() : ui->birthDate->date());
    patient.setGender(ui->genderWoman->isChecked() ? 1 : ui->genderMan->isChecked() ? 2 : 0);
    patient.setEst(ui->est->isChecked());
    patient.setIsComp(ui->isComp->isChecked());
    patient.setLanguage(quint8(qMax(0, ui->language->currentIndex())));

    patient.setCell(ui->cell->text().trimmed().toUtf8());
    patient.setPhoneHome(ui->phoneHome->text().trimmed().toUtf8());
    patient.setPhoneWork(ui->phoneWork->text().trimmed().toUtf8());
    patient.setEmail(ui->email->text().trimmed().toUtf8());
    patient.setSkype(ui->skype->text().trimmed().toUtf8());
    patient.setRemindSMS(ui->remindSMS->isChecked());
    patient.setRemindEmail(ui->remindEmail->isChecked());

    patient.setCountry(quint16(ui->country->currentData(Qt::UserRole).toUInt()));
    patient.setState(quint16(ui->state->currentData(Qt::UserRole).toUInt()));
    patient.setCity(quint16(ui->city->currentData(Qt::UserRole).toUInt()));
    patient.setVillage(quint16(ui->village->currentData(Qt::UserRole).toUInt()));
    patient.setAddress(ui->address->text().trimmed());
    patient.setZip(ui->zip->text().trimmed());

    patient.setJobName(ui->jobName->text().trimmed());
    patient.setJobTitle(ui->jobTitle->text().trimmed());

    patient.setDoctorId(quint16(ui->doctor->currentData(Qt::UserRole).toUInt()));
    patient.setDiscount(ui->discount->value());
    patient.setSelfPayer(ui->selfPayer->isChecked());
    if (ui->chernobyl->isChecked())
        patient.setCompany(ChernobylVeteran);
    else if (patient.company() == ChernobylVeteran)
        patient.setCompany(0);
    return patient;
}

bool PatientDialog::validate()
{
    const Data::Patient patient = gathered();
    const bool company = patient.isComp();
    const bool resident = patient.country() == HomeCountry || (ui->country->count() == 0 && patient.est());
    QList<QWidget *> invalid;
    if (patient.lastName().isEmpty())
        invalid << ui->lastName;
    if (!company && patient.firstName().isEmpty())
        invalid << ui->firstName;
    const QString code = QString::fromUtf8(patient.patientCode());
    if (!company && patient.est() && !code.isEmpty() && !isValidPersonalCode(code))
        invalid << ui->patientCode;
    else if (!company && resident && code.isEmpty())
        invalid << ui->patientCode;
    if (ui->country->count() > 0 && patient.country() == 0)
        invalid << ui->country;
    if (resident && ui->state->count() > 0 && patient.state() == 0)
        invalid << ui->state;
    for (QWidget *widget : qAsConst(m_invalid))
        markError(widget, false);
    for (QWidget *widget : qAsConst(invalid))
        markError(widget, true);
    m_invalid = invalid;
    return invalid.isEmpty();
}

bool PatientDialog::save()
{
    if (!m_editing)
        return false;
    capitalizeNames();
    if (!validate()) {
        setStatus(tr("Palun paranda punasega märgitud väljad"));
        return false;
    }
    const Data::Patient patient = gathered();
    Data::Response response;
    if (Socket *link = Socket::instance()) {
        Data::Request request(Data::PatientType, patient.id() == 0 ? Data::AddAction : Data::ChangeAction,
                              QVariant::fromValue(patient));
        const QByteArray sent = QJsonDocument(patient.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact);
        if (!m_unansweredId.isEmpty() && sent == m_unansweredPatient)
            request.setHash(m_unansweredId);
        response = link->call(this, request, SaveTimeoutMs);
        const bool answered = response.status() == Data::StatusSuccess || response.parameters().contains(QStringLiteral("error"));
        m_unansweredId = answered ? QByteArray() : request.hash();
        m_unansweredPatient = answered ? QByteArray() : sent;
    }
    const Data::Patient stored = response.data().value<Data::Patient>();
    if (response.status() != Data::StatusSuccess || stored.id() == 0) {
        QString reason = response.parameter(QStringLiteral("error")).toString();
        if (reason.isEmpty())
            reason = response.status() == 0 || response.status() == Data::StatusFailed
                ? tr("server ei vastanud")
                : tr("server keeldus");
        const QString text = tr("Kliendi andmeid ei salvestatud: %1. Sisestatud andmed on alles.").arg(reason);
        setStatus(text);
        Notifier::warning(this, tr("Kliendi kaart"), text);
        return false;
    }
    m_patient = stored;
    if (PatientListModel *shared = PatientListModel::shared())
        shared->patientSaved(stored);
    finishEditing();
    load(stored);
    setReadOnly(true);
    setStatus(QString());
    emit setRemindFlag(stored.remindSMS() || stored.remindEmail());
    return true;
}

bool PatientDialog::startEditing()
{
    if (m_editing)
        return true;
    if (m_patient.id() != 0) {
        if (!m_lock->tryLock()) {
            setStatus(tr("Kliendiinfo on lukustatud"));
            setReadOnly(true);
            return false;
        }
        m_locked = true;
    }
    m_editing = true;
    setStatus(QString());
    setReadOnly(false);
    ui->lastName->setFocus();
    return true;
}

void PatientDialog::finishEditing()
{
    if (m_locked)
        m_lock->releaseLock();
    m_locked = false;
    m_editing = false;
}

void PatientDialog::setReadOnly(bool readOnly)
{
    m_inputs->setReadOnly(readOnly);
    ui->editButton->setVisible(readOnly && m_patient.id() != 0);
    ui->saveButton->setEnabled(!readOnly);
    ui->saveVisitButton->setEnabled(!readOnly);
}

void PatientDialog::setStatus(const QString &text)
{
    const QString shown = text.isEmpty() ? m_insuredNotice : text;
    ui->statusLabel->setText(shown);
    ui->statusLabel->setVisible(!shown.isEmpty());
}

QString PatientDialog::statusText() const
{
    return ui->statusLabel->text();
}

QWidget *PatientDialog::documentsPlace() const
{
    return ui->documentsPlace;
}

void PatientDialog::lockChanged(const Data::Response &status)
{
    if (status.status() == Data::StatusLocked && !m_locked)
        setStatus(tr("Kliendiinfo on lukustatud"));
    else if (status.status() != Data::StatusLocked && ui->statusLabel->text() == tr("Kliendiinfo on lukustatud"))
        setStatus(QString());
}

void PatientDialog::capitalizeNames()
{
    if (ui->isComp->isChecked())
        return;
    for (QLineEdit *edit : {ui->firstName, ui->lastName}) {
        const QString capitalized = capitalizeName(edit->text().trimmed());
        if (capitalized != edit->text())
            edit->setText(capitalized);
    }
}

void PatientDialog::personalCodeEdited()
{
    queryInsuredStatus(true);
}

void PatientDialog::queryInsuredStatus(bool run)
{
    if (!run)
        return;
    const QString code = ui->patientCode->text().trimmed();
    const bool valid = isValidPersonalCode(code);
    if (valid && m_editing && !ui->isComp->isChecked()) {
        ui->birthDate->setDate(birthDateFromPersonalCode(code));
        const quint8 gender = genderFromPersonalCode(code);
        ui->genderWoman->setChecked(gender == 1);
        ui->genderMan->setChecked(gender == 2);
    }
    const bool hk = Socket::value("Company/HK", Data::FirmLevel, true).toBool();
    m_insuredNotice = valid && hk && ui->est->isChecked() && !ui->isComp->isChecked()
        ? tr("Ravikindlustuse kontroll Tervisekassast ei ole praegu saadaval.")
        : QString();
    setStatus(QString());
}

void PatientDialog::assignDoctor(uint userId)
{
    if (!m_loaded)
        return;
    const bool editable = m_editing || startEditing();
    if (editable)
        selectData(ui->doctor, userId);
    if (editable && save())
        return;
    if (confirmAbandon())
        reject();
}

bool PatientDialog::confirmAbandon()
{
    return QMessageBox::question(this, windowTitle(), tr("Oled sa kindel, et tahad katkestada kliendi lisamist"),
                                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void PatientDialog::applyInsuredNames(const QString &first, const QString &last)
{
    if (!m_loaded)
        return;
    m_patient.setFirstName(first);
    m_patient.setLastName(last);
    if (!(m_editing || startEditing()))
        return;
    ui->firstName->setText(first);
    ui->lastName->setText(last);
    save();
}

void PatientDialog::reject()
{
    finishEditing();
    QDialog::reject();
}
