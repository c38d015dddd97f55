/*
 * Drives the window in which a clinic's user fills in a medical referral and sends it. The user
 * first picks a referral type, which decides the visible fields and the list of services; the
 * chosen service then brings its providers, and the chosen provider its doctors. On submit the
 * fields are gathered into a referral object of the matching type, checked, and handed to the
 * state manager. An orthodontic e-consultation with pictures goes another way: a pool thread opens
 * an image session, sends the referral, uploads the pictures and reports back through queued
 * signals. The chosen type and the running-transfer flag steer most of these steps, and the
 * patient, user and clinic have to be in place before the window is shown.
 */
#include "client/src/medicalrecord/referralcreationdialog.h"

#include "client/src/diagnoses/diagnoselistmodel.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/kit/emailaddress.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/infectionselector.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalresources.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referralservicehandler.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/medicalrecord/resourcemodels.h"
#include "client/src/medicalrecord/servicepicker.h"
#include "ui_referralcreationdialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QtConcurrent>

namespace Zuvelo {

namespace {


// A red mark under a field keeps its place when the answer hides it, so that the form does not
// move under the user's next click; the place goes with the next check.
void markField(QLabel *label, const QString &message)
{
    label->setText(message);
    QSizePolicy policy = label->sizePolicy();
    // sizePolicy() returns a copy, so the change has no effect until it is set back on the label.
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->show();
}

// Stands for "nothing chosen" in the combo box models and in the service name line.
const QString Placeholder = QStringLiteral("(määramata)");
// Compared with the code of the chosen service's first qualifier, not with the code of the service
// itself.
const QString OrthodonticService = QStringLiteral("EOD01");
// Joins the consent texts and the user's own notes into the single notes field of a referral.
const QString NotesSeparator = QStringLiteral("\n\n===\n\n");
// Has one equals sign more than the separator above, so the image bank note at the head stays
// distinct from the joined notes after it.
const QString ImageBankNoteSeparator = QStringLiteral("\n\n====\n\n");

// Carries the transfer's progress and result from the pool thread to the window; the window's
// connections end with the window, while the relay lives until the transfer is done.
class TransferRelay : public QObject
{
    Q_OBJECT

signals:
    void progress(const QString &message);
    // The result is copied into the window's thread by a queued connection, which is why the
    // constructor registers its type.
    void finished(const Zuvelo::ReferralCreationDialog::Result &result);
};

// Call it on the GUI thread with an object made there: deleteLater() runs the destructor in the
// thread the object lives in, whichever thread lets go of it last.
template <class T>
std::shared_ptr<T> shareWithGuiThread(T *object)
{
    // The last holder may be the pool thread: the object goes on its own thread.
    return std::shared_ptr<T>(object, [](T *held) { held->deleteLater(); });
}

// The order of the list is the order of preference, and emptiness is judged after fieldText().
// With an empty cell number, a home number "5551234" and a work number, the home number is
// returned; with nothing filled in, an empty string.
QString firstNonEmpty(const QList<QByteArray> &values)
{
    for (const QByteArray &value : values)
        if (!fieldText(value).isEmpty())
            return fieldText(value);
    return QString();
}

} // namespace

ReferralCreationDialog::ReferralCreationDialog(ReferralStateManager *stateManager, MedicalResourceQueryManager *queryManager,
                                               QWidget *parent)
    : QMainWindow(parent), ui(new Ui::ReferralCreationDialog), m_stateManager(stateManager), m_queryManager(queryManager),
      m_specialtiesModel(new SpecialtiesModel(this)), m_providersModel(new ServiceProvidersModel(this)),
      m_doctorsModel(new ResourceDoctorsModel(this)), m_loadingDialog(new LoadingDialog(this)),
      m_servicePicker(new ServicePicker(this))
{
    // Needed before a transfer starts, because its result travels from the pool thread as a queued
    // signal argument.
    qRegisterMetaType<Zuvelo::ReferralCreationDialog::Result>();
    ui->setupUi(this);
    for (QLabel *label : {ui->label_patientEmailError, ui->label_serviceError, ui->label_serviceProviderError,
                          ui->label_referralPurposeError, ui->label_anamnesisError, ui->label_mainDiagnosisError,
                          ui->label_concomitantDiagnosisError, ui->label_priorityError})
        label->hide();
    ui->mainDiagnosisListWidget->setColumnHidden(2, true);
    ui->concomitantDiagnosesListWidget->setColumnHidden(2, true);
    // buildReferral() takes just the first entry of this list, so a second one would be lost.
    ui->mainDiagnosisListWidget->setMaximumCount(1);

    // The item data is the number of months that submit() adds to today's date; the text is for
    // display.
    ui->comboBox_referralValidityPeriod->addItem(tr("6 kuud"), 6);
    ui->comboBox_referralValidityPeriod->addItem(tr("1 aasta"), 12);
    ui->comboBox_referralValidityPeriod->addItem(tr("3 aastat"), 36);
    // The type travels as item data, so chooseReferralType() does not depend on the order or the
    // wording of the rows.
    for (int type : {NoReferralType, AmbulatoryReferralType, HospitalReferralType, AnalysisReferralType,
                     ExaminationReferralType, ProcedureReferralType, EConsultationReferralType})
        ui->comboBox_referralType->addItem(referralTypeText(type).value, type);

    m_infectionHandler = new InfectionSelectorHandler(ui->comboBox_mrsa, ui->comboBox_esbl, this);

    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Stays hidden until a type is chosen, since submit() has nothing to send without one.
    ui->button_submitReferral->hide();
    ui->stackedWidget->setCurrentWidget(ui->page_referralTypeSelector);
    ui->widget_orthoEConsultForm->hide();
    ui->groupBox_anamnesis->show();
    ui->groupBox_referralPurpose->show();

    // Cancelling goes through close(), so closeEvent() can still ask for confirmation or refuse.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(ui->button_submitReferral, &QPushButton::clicked, this, &ReferralCreationDialog::submit);
    connect(ui->button_selectReferralType, &QPushButton::clicked, this, &ReferralCreationDialog::chooseReferralType);
    // The signal comes with every show event; fillReadOnlyFields() itself makes sure that the work
    // is done once.
    connect(this, &ReferralCreationDialog::dialogOpened, this, &ReferralCreationDialog::fillReadOnlyFields);
    connect(this, &ReferralCreationDialog::referralTypeChanged, this, &ReferralCreationDialog::setUpForType);
    connect(ui->btn_selectService, &QPushButton::clicked, this, &ReferralCreationDialog::openServicePicker);
    connect(m_servicePicker, &ServicePicker::choiceChanged, this, &ReferralCreationDialog::serviceChosen);
    // For ambulatory referrals this connection also makes the first load: setUpForType() moves the
    // index instead of calling loadServices().
    connect(ui->comboBox_serviceSpecialty, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReferralCreationDialog::loadServices);
    // Runs for changes made by code as well as by the user, so resetting the provider list also
    // resets the doctors when the index moves.
    connect(ui->comboBox_serviceProvider, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        loadDoctors();
        ui->label_serviceProviderError->hide();
    });
    // During a picture transfer the messages arrive here from the pool thread, by way of the relay
    // and this signal.
    connect(this, &ReferralCreationDialog::loadingMessage, m_loadingDialog, &LoadingDialog::showMessage);
    // The flag has to be set before close(), or closeEvent() would ask whether to drop a referral
    // that has already been sent.
    connect(this, &ReferralCreationDialog::created, this, [this] {
        m_closeAllowed = true;
        close();
    });
    connect(ui->lineEdit_patientEmailAddress, &QLineEdit::textChanged, ui->label_patientEmailError, &QWidget::hide);
    connect(ui->textEdit_referralPurpose, &QPlainTextEdit::textChanged, ui->label_referralPurposeError, &QWidget::hide);
    connect(ui->textEdit_anamnesis, &QPlainTextEdit::textChanged, ui->label_anamnesisError, &QWidget::hide);
    connect(ui->groupBox_referralPriority, &QGroupBox::toggled, ui->label_priorityError, &QWidget::hide);
    connect(ui->textEdit_priorityExplanation, &QTextEdit::textChanged, ui->label_priorityError, &QWidget::hide);
    // Any change of the main diagnosis takes its message away (the list tells of its changes).
    QAbstractItemModel *mainDiagnoses = ui->mainDiagnosisListWidget->model();
    // A model signal alone does not prove a change. The content is compared with what was last
    // seen, so a signal that leaves the diagnoses as they were keeps the message in place.
    const auto mainDiagnosisChanged = [this] {
        const QJsonArray now = ui->mainDiagnosisListWidget->toJson().toArray();
        if (now != m_seenMainDiagnoses)
            ui->label_mainDiagnosisError->hide();
        m_seenMainDiagnoses = now;
    };
    connect(mainDiagnoses, &QAbstractItemModel::dataChanged, this, mainDiagnosisChanged);
    connect(mainDiagnoses, &QAbstractItemModel::rowsInserted, this, mainDiagnosisChanged);
    connect(mainDiagnoses, &QAbstractItemModel::rowsRemoved, this, mainDiagnosisChanged);
    connect(mainDiagnoses, &QAbstractItemModel::modelReset, this, mainDiagnosisChanged);
}

ReferralCreationDialog::~ReferralCreationDialog()
{
    delete ui;
}

// Use this in place of show(): without a phone number or an email address it tells the user why
// and returns false, and the window stays closed. One filled contact is enough, so a patient with
// just an email address passes.
bool ReferralCreationDialog::showIfPatientReachable()
{
    if (firstNonEmpty({m_patient.cell(), m_patient.phoneHome(), m_patient.phoneWork(), m_patient.email()}).isEmpty()) {
        // The message gets no parent because this window is not on screen yet.
        Notifier::critical(nullptr, QString(),
                           tr("Puuduvad patsiendi kontaktandmed saatekirja koostamiseks.") + QStringLiteral("\n\n")
                               + tr("Lisa patsiendi andmetesse meiliaadress või telefoninumber."));
        return false;
    }
    show();
    return true;
}

void ReferralCreationDialog::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once, before it is first drawn: the window system centres it over its opener, which may
    // itself reach beyond the screen (a session window taller than a 1366 x 768 screen).
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::keepOnScreen(this);
    }
    // Sent on each show, not just the first, so whatever listens must bear being called again.
    emit dialogOpened();
}

void ReferralCreationDialog::fillReadOnlyFields()
{
    // Once: a window restored from the task bar keeps what the user typed.
    if (m_filled)
        return;
    m_filled = true;
    ui->lineEdit_patientName->setText(QStringLiteral("%1 %2").arg(m_patient.firstName(), m_patient.lastName()));
    ui->lineEdit_patientIdCode->setText(fieldText(m_patient.patientCode()));
    // The same order of preference as in buildReferral(), so the number shown is the number sent.
    ui->lineEdit_patientPhoneNumber->setText(firstNonEmpty({m_patient.cell(), m_patient.phoneHome(), m_patient.phoneWork()}));
    ui->lineEdit_patientEmailAddress->setText(fieldText(m_patient.email()));
    ui->lineEdit_authorName->setText(QStringLiteral("%1 %2").arg(m_user.firstName(), m_user.lastName()));
    ui->lineEdit_authorHealthWorkerCode->setText(licenceCode(m_user));
    ui->lineEdit_authorPhoneNumber->setText(m_user.phone());
    ui->lineEdit_authorEmailAddress->setText(m_user.param(QStringLiteral("email")).toString());
    ui->lineEdit_organizationName->setText(m_clinic.name());
    ui->lineEdit_organizationCode->setText(fieldText(m_clinic.regNo()));
}

// Moves from the type page to the content page. With no type chosen it warns and leaves the window
// as it was.
void ReferralCreationDialog::chooseReferralType()
{
    const int type = ui->comboBox_referralType->currentData().toInt();
    if (type == NoReferralType) {
        Notifier::warning(this, QString(), tr("Saatekirja tüüp valimata"));
        return;
    }
    // Has to be stored before the signal goes out: setUpForType() ends in loadServices(), which
    // reads the member and not the signal's argument.
    m_referralType = ReferralType(type);
    ui->button_submitReferral->show();
    ui->stackedWidget->setCurrentWidget(ui->page_content);
    emit referralTypeChanged(m_referralType);
}

// Fits the content page to the type and starts the first load of services. It hides parts without
// ever showing them again, so it counts on running once for a window.
void ReferralCreationDialog::setUpForType(ReferralType type)
{
    ui->label_referralType->setText(referralTypeText(type).value);
    // Lets eventFilter() open the service picker on a click in the name line.
    ui->lineEdit_serviceName->installEventFilter(this);
    m_providersModel->setPlaceholderText(Placeholder);
    m_doctorsModel->setPlaceholderText(Placeholder);
    ui->comboBox_serviceProvider->setModel(m_providersModel);
    ui->comboBox_serviceDoctor->setModel(m_doctorsModel);
    if (type == AmbulatoryReferralType) {
        m_specialtiesModel->setPlaceholderText(Placeholder);
        // Attaching and filling the model moves the current index. Without the blocker each move
        // would run loadServices() before the page is ready; it lasts until the end of this block.
        const QSignalBlocker blocker(ui->comboBox_serviceSpecialty);
        ui->comboBox_serviceSpecialty->setModel(m_specialtiesModel);
        m_specialtiesModel->setItems(ReferralServiceHandler::getAmbulatorySpecialties());
        // Leaves no row current, so that the later move from -1 to 0 is a real change and emits
        // the signal that loads the services.
        ui->comboBox_serviceSpecialty->setCurrentIndex(-1);
    } else {
        ui->label_serviceSpecialty->hide();
        ui->comboBox_serviceSpecialty->hide();
    }
    // An e-consultation is addressed to an organization, and loadDoctors() returns at once for
    // this type.
    if (type == EConsultationReferralType) {
        ui->label_serviceDoctor->hide();
        ui->comboBox_serviceDoctor->hide();
    }
    // The star marks the field as required, in step with validateEConsultation(), which refuses a
    // referral without a provider. The other types may be sent without one.
    ui->label_serviceProvider->setText(type == EConsultationReferralType ? tr("Asutus") + QStringLiteral(" *") : tr("Asutus"));
    // The period chosen here is used for ambulatory and hospital referrals alone; an
    // e-consultation gets a fixed term in eConsultationReferral().
    if (type == EConsultationReferralType || type == AnalysisReferralType || type == ExaminationReferralType
        || type == ProcedureReferralType)
        ui->groupBox_referralValidityPeriod->hide();
    // The email address is required for this type, so the user may correct or add it here; for the
    // others the line just shows the patient's data.
    if (type == EConsultationReferralType) {
        ui->groupBox_referralPriority->hide();
        ui->label_patientEmail->setText(tr("E-post *"));
        ui->lineEdit_patientEmailAddress->setReadOnly(false);
    } else {
        ui->lineEdit_patientEmailAddress->setReadOnly(true);
    }
    // The index change calls loadServices() through the connected signal, so calling it here as
    // well would load the ambulatory services twice.
    if (type == AmbulatoryReferralType)
        ui->comboBox_serviceSpecialty->setCurrentIndex(0);
    else
        loadServices();
}

// Fetches the services for the chosen type and hands them to the picker. Ambulatory services are
// at hand at once, while the other types wait for an answer behind the loading dialog.
void ReferralCreationDialog::loadServices()
{
    // Shared by both ways of loading. The name line goes back to the placeholder because a choice
    // from the former list no longer applies.
    const auto arrived = [this](const QList<MedicalService> &services) {
        m_servicePicker->setServices(services);
        ui->lineEdit_serviceName->setText(Placeholder);
    };
    Future<QList<MedicalService>> pending;
    switch (m_referralType) {
    case EConsultationReferralType:
        pending = ReferralServiceHandler::getEConsultServices();
        break;
    case AmbulatoryReferralType: {
        const std::optional<MedicalSpecialty> specialty = m_specialtiesModel->item(ui->comboBox_serviceSpecialty->currentIndex());
        // The placeholder row asks for the services of the empty code (a null code would match none).
        arrived(ReferralServiceHandler::getAmbulatoryServices(specialty ? specialty->code : QStringLiteral("")));
        return;
    }
    case HospitalReferralType:
        pending = ReferralServiceHandler::getInpatientServices();
        break;
    case AnalysisReferralType:
        pending = ReferralServiceHandler::getAnalysisServices();
        break;
    // Examinations and procedures are chosen from one and the same list.
    case ExaminationReferralType:
    case ProcedureReferralType:
        pending = ReferralServiceHandler::getProcedureServices();
        break;
    // Leaves before the loading dialog is shown; with no request pending, nothing would hide it
    // again.
    default:
        qWarning() << QStringLiteral("Referral type '%1' is unexpected").arg(int(m_referralType));
        return;
    }
    m_loadingDialog->showMessage(tr("Teenuste pärimine"));
    pending.then(this, [this, arrived](const QList<MedicalService> &services) {
        m_loadingDialog->hide();
        arrived(services);
    });
}

void ReferralCreationDialog::openServicePicker()
{
    // The return value is not needed: the choice arrives through choiceChanged, which runs
    // serviceChosen().
    m_servicePicker->exec();
}

// Makes the service name line act as a button: a left press opens the picker and is consumed, so
// the line does not handle it. Other events pass through as usual.
bool ReferralCreationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lineEdit_serviceName && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openServicePicker();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Everything that depends on the service follows from here: its providers, and the orthodontic
// form, which is decided by the service's qualifier.
void ReferralCreationDialog::serviceChosen()
{
    ui->lineEdit_serviceName->setText(m_servicePicker->chosenServiceName());
    loadProviders();
    updateOrthodonticVisibility();
    ui->label_serviceError->hide();
}

// Refills the provider list for the chosen service. It is emptied first, so that a provider of the
// former service cannot be sent with the new one, even if the query fails or finds nothing.
void ReferralCreationDialog::loadProviders()
{
    m_providersModel->setItems({});
    ui->comboBox_serviceProvider->setCurrentIndex(0);
    const std::optional<MedicalService> service = m_servicePicker->chosenService();
    if (!service)
        return;
    m_loadingDialog->showMessage(tr("Teenusepakkujate pärimine"));
    MedicalResourceQuery query;
    query.inquirerOrganizationCode = fieldText(m_clinic.regNo());
    query.services = {*service};
    m_queryManager->queryResources(query).then(this, [this](const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &answer) {
        // Hidden before any error dialog opens, so the two do not stand on top of each other.
        m_loadingDialog->hide();
        if (!answer.success) {
            showErrorDialog(tr("Teenusepakkujate pärimine ebaõnnestus"), answer.errorMessage, this);
            return;
        }
        if (answer.items.isEmpty())
            return;
        // One organization may answer with several resources, and the first of them stands for it.
        // With resources A1 and A2 of organization 10 and B1 of organization 20, the list holds A1
        // and B1, and loadDoctors() later asks for the doctors of A1.
        QList<MedicalResourcesListItem> providers;
        QSet<QString> seen;
        for (const MedicalResourcesListItem &item : answer.items) {
            if (seen.contains(item.organization.registrationCode))
                continue;
            seen.insert(item.organization.registrationCode);
            providers.append(item);
        }
        m_providersModel->setItems(providers);
        ui->comboBox_serviceProvider->setCurrentIndex(0);
    });
}

// Refills the doctor list for the current provider. As with providers, the old entries go first,
// so a doctor of another provider cannot remain chosen.
void ReferralCreationDialog::loadDoctors()
{
    if (m_referralType == EConsultationReferralType)
        return;
    const std::optional<MedicalResourcesListItem> provider = m_providersModel->item(ui->comboBox_serviceProvider->currentIndex());
    m_doctorsModel->setItems({});
    ui->comboBox_serviceDoctor->setCurrentIndex(0);
    // The placeholder row has no provider behind it, so there is nothing to ask for.
    if (!provider)
        return;
    m_loadingDialog->showMessage(tr("Raviarstide pärimine"));
    m_queryManager->queryDoctors(provider->resourceId).then(this, [this](const MedicalResourceQueryManager::Response<Practitioner> &answer) {
        m_loadingDialog->hide();
        if (!answer.success) {
            showErrorDialog(tr("Raviarstide pärimine ebaõnnestus"), answer.errorMessage, this);
            return;
        }
        if (answer.items.isEmpty())
            return;
        // A doctor listed more than once is kept once, by health worker code, at the place of the
        // first mention.
        QList<Practitioner> doctors;
        QSet<QString> seen;
        for (const Practitioner &doctor : answer.items) {
            if (seen.contains(doctor.healthWorkerCode))
                continue;
            seen.insert(doctor.healthWorkerCode);
            doctors.append(doctor);
        }
        m_doctorsModel->setItems(doctors);
        ui->comboBox_serviceDoctor->setCurrentIndex(0);
    });
}

// Gives the code of the chosen service's first qualifier. It is empty for other referral types,
// before a service is chosen, and when the service has no qualifiers; callers take empty as "no
// special form".
QString ReferralCreationDialog::getCurrentEConsultService() const
{
    const std::optional<MedicalService> service = m_servicePicker->chosenService();
    if (m_referralType != EConsultationReferralType || !service)
        return QString();
    if (service->qualifiers.isEmpty()) {
        qWarning() << "e-consult service qualifiers missing";
        return QString();
    }
    return service->qualifiers.first().code;
}

// Asked afresh each time instead of being stored, so the form, the built referral and the checks
// follow the picker's current choice.
bool ReferralCreationDialog::isOrthodontic() const
{
    return getCurrentEConsultService() == OrthodonticService;
}

// The orthodontic form takes the place of the purpose and anamnesis boxes. buildReferral() and
// validateReferral() branch on the same test, so the texts sent and checked are those the user can
// see.
void ReferralCreationDialog::updateOrthodonticVisibility()
{
    const bool orthodontic = isOrthodontic();
    ui->widget_orthoEConsultForm->setVisible(orthodontic);
    ui->groupBox_anamnesis->setVisible(!orthodontic);
    ui->groupBox_referralPurpose->setVisible(!orthodontic);
}

// Fills the part common to all types from the widgets and the patient and clinic data; the caller
// sets the expiry date and the performer. On false the user has already been told and the referral
// is only partly filled, so it must not be sent.
bool ReferralCreationDialog::buildReferral(Referral &referral)
{
    const bool orthodontic = isOrthodontic();
    OrthoEConsultForm *ortho = ui->widget_orthoEConsultForm;
    referral.purpose = orthodontic ? ortho->purposeText() : ui->textEdit_referralPurpose->toPlainText();
    referral.anamnesis = orthodontic ? ortho->anamnesisText() : ui->textEdit_anamnesis->toPlainText();
    referral.priority.urgent = ui->groupBox_referralPriority->isChecked();
    // An explanation typed before the box was unticked is left out.
    referral.priority.explanation = referral.priority.urgent ? ui->textEdit_priorityExplanation->toPlainText() : QString();

    const Checked<QList<Diagnosis>> main = readDiagnoses(ui->mainDiagnosisListWidget->toJson().toArray());
    const Checked<QList<Diagnosis>> concomitant = readDiagnoses(ui->concomitantDiagnosesListWidget->toJson().toArray());
    // This is about entries that cannot be read. An empty list is not an error here: it gives an
    // empty main diagnosis, which validateReferral() then marks.
    if (!main.ok() || !concomitant.ok()) {
        showErrorDialog(tr("Diagnooside andmed on vigased."), main.ok() ? concomitant.error : main.error, this);
        return false;
    }
    referral.mainDiagnosis = main.value.isEmpty() ? Diagnosis() : main.value.first();
    referral.concomitantDiagnoses = concomitant.value;

    ReferralPatient &patient = referral.patient;
    patient.idDocument.country = m_patient.est() ? EST : NoCountry;
    patient.idDocument.idCode = fieldText(m_patient.patientCode());
    patient.name = {m_patient.firstName(), m_patient.lastName()};
    // Only 1 is passed on as it is; any other value, such as 2, becomes 0.
    patient.gender = m_patient.gender() == 1 ? 1 : 0;
    patient.birthdate = m_patient.birthDate();
    patient.contactInfo.phoneNumber = firstNonEmpty({m_patient.cell(), m_patient.phoneHome(), m_patient.phoneWork()});
    // Taken from the line and not from the patient's data, since the user may edit it for an
    // e-consultation. Spaces alone count as empty once trimmed.
    patient.contactInfo.emailAddress = ui->lineEdit_patientEmailAddress->text().trimmed();

    referral.infectiousDiseaseInfo = m_infectionHandler->selections();
    referral.authorOrganization.registrationCode = fieldText(m_clinic.regNo());
    referral.authorOrganization.name = m_clinic.name();
    referral.authorOrganization.contactInfo.phoneNumber = firstNonEmpty({m_clinic.phone1(), m_clinic.phone2()});
    referral.authorOrganization.contactInfo.emailAddress = fieldText(m_clinic.email());
    // Without a choice this is an empty service, which validateReferral() recognizes by its empty
    // code.
    referral.requestedService = m_servicePicker->chosenService().value_or(MedicalService());
    // No provider leaves the field unset, and just the e-consultation check treats that as an
    // error.
    if (const std::optional<MedicalResourcesListItem> provider = m_providersModel->item(ui->comboBox_serviceProvider->currentIndex()))
        referral.performerOrganization = provider->organization;
    else
        referral.performerOrganization.reset();
    // Consents come first and the user's notes last. Two consents A and B with notes N give A, B
    // and N with the separator between neighbours; without the orthodontic form the notes stand
    // alone.
    QStringList notes = orthodontic ? ortho->consentTexts() : QStringList();
    notes.append(ui->textEdit_notes->toPlainText());
    referral.notes = notes.join(NotesSeparator);
    return true;
}

// Returns the referral even when building it failed, so a caller that means to send it has to pass
// ok and look at it; a null ok is allowed.
EConsultationReferral ReferralCreationDialog::eConsultationReferral(bool *ok)
{
    EConsultationReferral referral;
    const bool built = buildReferral(referral);
    // A fixed term, as the user has no period to choose for this type: a referral made on 1 March
    // expires on 16 March.
    referral.expiryDate = Socket::dateTime().date().addDays(15);
    if (ok)
        *ok = built;
    return referral;
}

// Marks each failing field and returns the labels it showed; an empty list means the common checks
// passed. It goes through all the checks instead of stopping at the first, so the user sees
// everything that is wanting at once.
QList<QWidget *> ReferralCreationDialog::validateReferral(const Referral &referral)
{
    QList<QWidget *> shown;
    const auto fail = [&shown](QLabel *label, const QString &message) {
        markField(label, message);
        shown.append(label);
    };
    // The orthodontic form supplies purpose and anamnesis itself and has its own validate(),
    // called from validateEConsultation().
    const bool orthodontic = isOrthodontic();
    if (!orthodontic && referral.purpose.isEmpty())
        fail(ui->label_referralPurposeError, tr("Puudub suunamise eesmärk"));
    if (!orthodontic && referral.anamnesis.isEmpty())
        fail(ui->label_anamnesisError, tr("Puudub anamnees"));
    if (referral.priority.urgent && referral.priority.explanation.isEmpty())
        fail(ui->label_priorityError, tr("Puudub prioriteetse (CITO) saatekirja põhjendus"));
    if (referral.mainDiagnosis.rhk10Code.isEmpty())
        fail(ui->label_mainDiagnosisError, tr("Puudub põhidiagnoos"));
    if (referral.requestedService.code.isEmpty())
        fail(ui->label_serviceError, tr("Tervishoiuteenus valimata"));
    return shown;
}

// Adds the e-consultation's own demands to the common ones and returns all marks in one list, so
// that scrolling can choose among them.
QList<QWidget *> ReferralCreationDialog::validateEConsultation(const EConsultationReferral &referral)
{
    QList<QWidget *> shown = validateReferral(referral);
    if (isOrthodontic())
        shown += ui->widget_orthoEConsultForm->validate();
    const auto fail = [&shown](QLabel *label, const QString &message) {
        markField(label, message);
        shown.append(label);
    };
    if (!referral.performerOrganization)
        fail(ui->label_serviceProviderError, tr("Puudub e-konsultatsiooni teenusepakkuja"));
    const QString email = referral.patient.contactInfo.emailAddress;
    // A missing and a malformed address share one label, so just one of the two messages can be
    // shown.
    if (email.isEmpty())
        fail(ui->label_patientEmailError, tr("Puudub patsiendi meiliaadress"));
    else if (!isValidEmail(email))
        fail(ui->label_patientEmailError, tr("Patsiendi meiliaadress on vigane"));
    return shown;
}

// Brings the highest of the given marks into view, whatever their order in the list. With marks at
// heights 420, 130 and 300 it goes to the one at 130; an empty list leaves the scroll position
// alone.
void ReferralCreationDialog::scrollToTopmost(const QList<QWidget *> &labels)
{
    QWidget *content = ui->widget_scrollAreaContent;
    QWidget *topmost = nullptr;
    int top = 0;
    for (QWidget *label : labels) {
        // The labels sit in different group boxes, so their own positions cannot be compared;
        // mapping them to the common content widget makes the heights comparable. That widget has
        // to be an ancestor of each label.
        const int y = label->mapTo(content, QPoint(0, 0)).y();
        if (!topmost || y < top) {
            topmost = label;
            top = y;
        }
    }
    if (topmost)
        ui->scrollArea->ensureWidgetVisible(topmost, 50, 50);
}

// Picks the manager's method for the referral type at compile time. Types not named in a branch
// fall to the last one, the procedure referral, so a new type needs its own branch before it.
template <class R>
void ReferralCreationDialog::submitWith(const R &referral)
{
    Future<ReferralStateManager::SubmissionResponse> pending;
    if constexpr (std::is_same_v<R, EConsultationReferral>)
        pending = m_stateManager->submitEConsultationReferral(referral);
    else if constexpr (std::is_same_v<R, AmbulatoryReferral>)
        pending = m_stateManager->submitAmbulatoryReferral(referral);
    else if constexpr (std::is_same_v<R, HospitalReferral>)
        pending = m_stateManager->submitHospitalReferral(referral);
    else if constexpr (std::is_same_v<R, AnalysisReferral>)
        pending = m_stateManager->submitAnalysisReferral(referral);
    else if constexpr (std::is_same_v<R, ExaminationReferral>)
        pending = m_stateManager->submitExaminationReferral(referral);
    else
        pending = m_stateManager->submitProcedureReferral(referral);
    m_loadingDialog->showMessage(tr("Saatekirja saatmine"));
    pending.then(this, [this](const ReferralStateManager::SubmissionResponse &answer) {
        m_loadingDialog->hide();
        // On failure the window stays open with everything the user typed, ready for another try.
        if (!answer.success) {
            showErrorDialog(tr("Saatekirja saatmine ebaõnnestus"), answer.errorMessage, this);
            return;
        }
        Notifier::information(this, QString(), tr("Saatekiri on edastatud"));
        // Closes the window through the constructor's connection, so it comes after the message to
        // the user.
        emit created(answer.referralId);
    });
}

// Collects, checks and sends. Nothing is sent if the diagnoses cannot be read or a check leaves a
// mark; the window then stays as it is.
void ReferralCreationDialog::submit()
{
    // A second click during a picture transfer would start another transfer of the same referral.
    if (m_transferRunning)
        return;
    // The places of the marks answered since the last check are given back now, on the click.
    for (QLabel *label : ui->widget_scrollAreaContent->findChildren<QLabel *>()) {
        // isHidden() is true for labels hidden on purpose, not for those merely scrolled away.
        // Marks still showing keep their place.
        if (label->isHidden() && label->sizePolicy().retainSizeWhenHidden()) {
            QSizePolicy policy = label->sizePolicy();
            policy.setRetainSizeWhenHidden(false);
            label->setSizePolicy(policy);
        }
    }
    const QDate today = Socket::dateTime().date();
    const int months = ui->comboBox_referralValidityPeriod->currentData().toInt();
    const std::optional<Practitioner> doctor = m_doctorsModel->item(ui->comboBox_serviceDoctor->currentIndex());
    // Stays empty when no doctor is chosen. The e-consultation branch does not use it.
    ReferralPerformer performer;
    if (doctor) {
        performer.healthWorkerCode = doctor->healthWorkerCode;
        performer.name = doctor->name;
    }
    if (m_referralType == AmbulatoryReferralType)
        if (const std::optional<MedicalSpecialty> specialty = m_specialtiesModel->item(ui->comboBox_serviceSpecialty->currentIndex()))
            performer.specialty = *specialty;

    // Nothing goes out while a field is marked: the topmost mark is scrolled into view.
    const auto check = [this](const QList<QWidget *> &errors) {
        if (errors.isEmpty())
            return true;
        scrollToTopmost(errors);
        return false;
    };
    switch (m_referralType) {
    case EConsultationReferralType: {
        bool built = false;
        const EConsultationReferral referral = eConsultationReferral(&built);
        // The order matters: a failed build has already shown its own error, and the half-filled
        // referral must not be checked and marked on top of that.
        if (!built || !check(validateEConsultation(referral)))
            return;
        // Only the orthodontic form can offer pictures, and just with the image bank enabled;
        // otherwise the e-consultation goes the common way.
        if (isOrthodontic() && ui->widget_orthoEConsultForm->imageBankEnabled())
            sendEConsultWithImages(referral, ui->widget_orthoEConsultForm->images());
        else
            submitWith(referral);
        return;
    }
    case AmbulatoryReferralType:
    case HospitalReferralType: {
        // Takes its own copy of whichever type is passed in, so one body serves both types and
        // submitWith() still sees the exact type.
        const auto send = [&](auto referral) {
            // addMonths() falls back to the last day of a shorter month: 31 August plus 6 months
            // gives the end of February.
            referral.expiryDate = today.addMonths(months);
            referral.performer = performer;
            if (!buildReferral(referral) || !check(validateReferral(referral)))
                return;
            submitWith(referral);
        };
        if (m_referralType == AmbulatoryReferralType)
            send(AmbulatoryReferral());
        else
            send(HospitalReferral());
        return;
    }
    case AnalysisReferralType:
    case ExaminationReferralType:
    case ProcedureReferralType: {
        // Sets no expiry date, in line with the validity period being hidden for these types.
        const auto send = [&](auto referral) {
            referral.performer = performer;
            if (!buildReferral(referral) || !check(validateReferral(referral)))
                return;
            submitWith(referral);
        };
        if (m_referralType == AnalysisReferralType)
            send(AnalysisReferral());
        else if (m_referralType == ExaminationReferralType)
            send(ExaminationReferral());
        else
            send(ProcedureReferral());
        return;
    }
    default:
        return;
    }
}

// Contact details are taken out, so phone and email do not go to the image session. The prefix is
// the first four characters of the account: "12345678" gives "1234", and a shorter account is used
// whole.
QJsonObject ReferralCreationDialog::imageSessionBody(const ReferralPatient &patient, const QString &imageBankAccount)
{
    QJsonObject patientJson = patient.toJson();
    patientJson.remove(QStringLiteral("contactInfo"));
    return {{QStringLiteral("patient"), patientJson}, {QStringLiteral("accessionNumberPrefix"), imageBankAccount.left(4)}};
}

// Runs the whole transfer step by step, blocking on each answer, so it belongs on a pool thread.
// It works on its arguments alone and touches no widget; progress is called on the same pool
// thread and must not touch one either. The session comes first because the referral's notes carry
// the study name, and the pictures last because a refused referral needs none.
ReferralCreationDialog::Result ReferralCreationDialog::transferEConsult(
    MedicalRecordManagerClient *client, ReferralStateManager *states, EConsultationReferral referral,
    const QJsonObject &sessionBody, const QList<QByteArray> &images, const IdDocument &patientId,
    const QString &organizationCode, const std::function<void(const QString &)> &progress)
{
    using ServiceResponse = MedicalRecordManagerClient::ServiceResponse;
    // The error text of the stand-by answers given to the waits, so that silence ends up as an
    // ordinary failure.
    const QString noAnswer = tr("Teenus ei vastanud.");
    Result result;
    const ServiceResponse session =
        client->createEConsultImageSession(sessionBody).waitForResult(CallWaitMs, ServiceResponse{false, {}, noAnswer});
    // Nothing has been created yet, so there is nothing to take back or close.
    if (!session.ok) {
        result.message = tr("Saatekirja piltide uuringu loomine ebaõnnestus");
        result.details = session.error;
        return result;
    }
    const QString studyName = session.body.value(QLatin1String("studyName")).toString();
    const QString sessionId = session.body.value(QLatin1String("sessionId")).toString();
    // The session is closed whatever happens next: an open one holds the study at the bank.
    const auto closeSession = [&] {
        // The answer is ignored: the outcome is settled by then and does not depend on it.
        client->deleteEConsultImageSession(sessionId).waitForResult(CallWaitMs, ServiceResponse());
    };
    // Put before the notes so that the reader meets the study name first. The referral is this
    // function's own copy, so the window's data stays unchanged.
    referral.notes = tr("Saatekirja pildid on leitavad Pildipangast patsiendi uuringute hulgast. Uuringu nimi: ") + studyName
                     + ImageBankNoteSeparator + referral.notes;
    ReferralStateManager::SubmissionResponse refused;
    refused.errorMessage = noAnswer;
    const ReferralStateManager::SubmissionResponse submitted =
        states->submitEConsultationReferral(referral).waitForResult(CallWaitMs, refused);
    if (!submitted.success) {
        closeSession();
        result.message = tr("Saatekirja saatmine ebaõnnestus");
        result.details = submitted.errorMessage;
        return result;
    }
    // Uploads one picture after another and stops at the first failure. The count shown starts
    // from one, so the first of three reads "1 / 3"; an empty list goes straight to closing the
    // session.
    for (int i = 0; i < images.size(); ++i) {
        progress(tr("Pildi edastamine: ") + QStringLiteral("%1 / %2").arg(i + 1).arg(images.size()));
        const ServiceResponse uploaded =
            client->uploadEConsultImage(sessionId, images.at(i)).waitForResult(PictureWaitMs, ServiceResponse{false, {}, noAnswer});
        if (uploaded.ok)
            continue;
        // The referral has already been sent and points to a study that is now incomplete, so it
        // is withdrawn instead of being left half done.
        RecordDeletion deletion;
        deletion.recordId = submitted.referralId;
        deletion.recordType = eConsultationRecordType();
        deletion.patientId = patientId;
        deletion.authorOrganizationCode = organizationCode;
        ReferralStateManager::DeletionResponse notDeleted;
        // Set outright, so that a deletion without an answer counts as not done and the user is
        // warned.
        notDeleted.success = false;
        const ReferralStateManager::DeletionResponse deleted = states->deleteReferral(deletion).waitForResult(CallWaitMs, notDeleted);
        closeSession();
        result.message = tr("Pildi üleslaadimine ebaõnnestus");
        result.details = uploaded.error;
        if (!deleted.success) {
            // Sending again would make a second referral: the user is told which one is left.
            result.referralLeft = true;
            result.referralId = submitted.referralId;
            result.message += QStringLiteral("\n")
                              + tr("Saatekirja %1 tagasivõtmine ebaõnnestus: saatekiri jäi teenusesse alles.")
                                    .arg(submitted.referralId.extension);
        }
        return result;
    }
    closeSession();
    result.success = true;
    result.referralId = submitted.referralId;
    return result;
}

// Prepares everything on the GUI thread and starts the transfer. The pool thread gets copies and
// no pointer to the window; the outcome comes back in transferDone().
void ReferralCreationDialog::sendEConsultWithImages(EConsultationReferral referral, const QList<QByteArray> &images)
{
    m_loadingDialog->showMessage(tr("Saatekirja saatmine"));
    // From here until transferDone() both submit() and closeEvent() refuse, so it has to be set
    // before the work starts.
    m_transferRunning = true;
    const QJsonObject sessionBody = imageSessionBody(referral.patient, OrthoEConsultForm::imageBankAccount(m_clinic.id()));
    const IdDocument patientId = referral.patient.idDocument;
    const QString organizationCode = fieldText(m_clinic.regNo());

    // The transfer holds its own client, manager and relay: none of them goes with the window.
    auto *client = new MedicalRecordManagerClient;
    // Gives the client as much time as the wait for a picture, so that it does not give up on a
    // slow upload sooner.
    client->setTimeout(int(PictureWaitMs));
    const std::shared_ptr<MedicalRecordManagerClient> sharedClient = shareWithGuiThread(client);
    // The manager works through the same client, so the task below holds on to both until it ends.
    const std::shared_ptr<ReferralStateManager> states = shareWithGuiThread(new ReferralStateManager(client));
    const std::shared_ptr<TransferRelay> relay = shareWithGuiThread(new TransferRelay);
    // The signals are emitted on the pool thread, while the slots touch widgets; queueing makes
    // them run in the window's own thread.
    connect(relay.get(), &TransferRelay::progress, this, &ReferralCreationDialog::loadingMessage, Qt::QueuedConnection);
    connect(relay.get(), &TransferRelay::finished, this, &ReferralCreationDialog::transferDone, Qt::QueuedConnection);
    QtConcurrent::run([sharedClient, states, relay, referral, sessionBody, images, patientId, organizationCode] {
        // Capturing the relay by reference is enough here, as transferEConsult() returns before
        // the task and its captures end.
        const Result result = transferEConsult(sharedClient.get(), states.get(), referral, sessionBody, images, patientId,
                                               organizationCode, [&relay](const QString &text) { emit relay->progress(text); });
        emit relay->finished(result);
    });
}

void ReferralCreationDialog::transferDone(const Result &result)
{
    // Cleared before anything else: created leads to close(), and closeEvent() would refuse it
    // while the flag is set.
    m_transferRunning = false;
    m_loadingDialog->hide();
    if (result.success) {
        Notifier::information(this, QString(), tr("Saatekiri on edastatud"));
        emit created(result.referralId);
        return;
    }
    // The referral still exists at the service, so sending from this window is switched off; it
    // can still be closed. After other failures the button stays usable for another try.
    if (result.referralLeft)
        ui->button_submitReferral->setEnabled(false);
    showErrorDialog(result.message, result.details, this);
}

// Decides in order: a running transfer refuses outright, a sent referral closes without a
// question, and otherwise the user is asked.
void ReferralCreationDialog::closeEvent(QCloseEvent *event)
{
    if (m_transferRunning) {
        Notifier::warning(this, QString(), tr("Saatekirja saatmine on pooleli."));
        event->ignore();
        return;
    }
    // The flag is tested first, so no question appears after a successful submission.
    if (!m_closeAllowed && !askYesNo(this, tr("Kinnitus"), tr("Soovid sulgeda akna?"))) {
        event->ignore();
        return;
    }
    event->accept();
}

// A main window does not close on Escape by itself as a dialog does. Going through close() keeps
// the checks in closeEvent() in force.
void ReferralCreationDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace Zuvelo

#include "referralcreationdialog.moc"
