/*
 * Opens the medical-record windows and wires them to the service client and its managers. Two
 * opener objects each share one client among their windows, build a window on first demand and
 * keep it in a QPointer, which turns null when the window is destroyed so that the next demand
 * builds another. Since windows are reused, user, organisation and ids are set anew before each
 * exec. The referral editor instead gets a client of its own that ends with it, and the bill's
 * picker keeps its opener but drops the list window after each choice.
 */
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/kit/notifier.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/econsultanswercreationdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalresources.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/organizationeconsultresourcesdialog.h"
#include "client/src/medicalrecord/patientreferralsdialog.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "client/src/medicalrecord/referralanswersdialog.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"

#include <QWidget>

namespace Zuvelo {

namespace {
// A null parent leaves the client to the caller, who must give it an owner, as
// openReferralCreation does.
MedicalRecordManagerClient *windowClient(QObject *parent)
{
    auto *client = new MedicalRecordManagerClient(parent);
    client->setTimeout(MedicalRecordManagerClient::WindowTimeoutMs);
    return client;
}
} // namespace

Organization issuerOrganization()
{
    const Data::Clinic clinic = Model::issuerClinic();
    return {fieldText(clinic.regNo()), clinic.name()};
}

// The client is declared before the managers in the class and so is initialised first; they take
// its pointer in this list. All are handed the main window as parent, not this object.
EConsultWindows::EConsultWindows(QWidget *mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_client(windowClient(mainWindow)),
      m_records(new RecordQueryManager(m_client, mainWindow)),
      m_referralQueries(new ReferralQueryManager(m_client, mainWindow)),
      m_answerQueries(new ReferralAnswerQueryManager(m_client, mainWindow)),
      m_answerStates(new ReferralAnswerStateManager(m_client, mainWindow)),
      m_resourceQueries(new MedicalResourceQueryManager(m_client, mainWindow)),
      m_resourceRequests(new MedicalResourceRequestManager(m_client, mainWindow))
{
    // The name under which of() finds this object; without it every call would make another
    // opener.
    setObjectName(QStringLiteral("eConsultWindows"));
}

EConsultWindows::~EConsultWindows() = default;

EConsultWindows *EConsultWindows::of(QWidget *mainWindow)
{
    if (auto *existing = mainWindow->findChild<EConsultWindows *>(QStringLiteral("eConsultWindows"), Qt::FindDirectChildrenOnly))
        return existing;
    // Becomes a direct child of the main window, so the next call finds it and nobody has to
    // delete it.
    return new EConsultWindows(mainWindow);
}

// The signals are connected only where the window is made; connected on each call, one signal
// would open the answers several times.
OrganizationEConsultListDialog *EConsultWindows::listDialog()
{
    if (!m_list) {
        m_list = new OrganizationEConsultListDialog(m_referralQueries, m_records, m_mainWindow);
        connect(m_list, &OrganizationEConsultListDialog::answersListRequested, this, &EConsultWindows::showAnswers);
        connect(m_list, &OrganizationEConsultListDialog::answerCreationRequested, this, &EConsultWindows::createAnswer);
    }
    return m_list;
}

ReferralAnswersDialog *EConsultWindows::answersDialog()
{
    if (!m_answers) {
        m_answers = new ReferralAnswersDialog(m_answerQueries, m_answerStates, m_records, m_mainWindow);
        // Calls listDialog(), which makes the list if it does not exist yet, so that a deleted
        // answer makes the list inquire its referrals again.
        connect(m_answers, &ReferralAnswersDialog::answerDeleted, listDialog(), &OrganizationEConsultListDialog::inquireReferrals);
    }
    return m_answers;
}

OrganizationEConsultResourcesDialog *EConsultWindows::resourcesDialog()
{
    if (!m_resources)
        m_resources = new OrganizationEConsultResourcesDialog(m_resourceQueries, m_resourceRequests, m_mainWindow);
    return m_resources;
}

void EConsultWindows::openList()
{
    // Organisation and user are read at each opening, because the kept window may date from an
    // earlier one.
    OrganizationEConsultListDialog *list = listDialog();
    list->setOrganizationCode(issuerOrganization().registrationCode);
    list->setUser(Socket::user());
    list->exec();
}

void EConsultWindows::openResources()
{
    OrganizationEConsultResourcesDialog *dialog = resourcesDialog();
    dialog->setUserOrganization(issuerOrganization());
    dialog->exec();
}

void EConsultWindows::showAnswers(const ItemId &referralId, const IdDocument &patientId)
{
    ReferralAnswersDialog *answers = answersDialog();
    // The window is shared by all referrals: clearing it first keeps the previous referral's
    // answers from showing under the new one.
    answers->clearAnswers();
    answers->setUser(Socket::user());
    answers->setOrganizationCode(issuerOrganization().registrationCode);
    answers->setReferralId(referralId);
    answers->setPatientId(patientId);
    answers->exec();
}

// Unlike the other windows, the editor is made anew for each answer. Both a submitted answer and
// the finding that the referral was already answered make the list inquire again.
void EConsultWindows::createAnswer(const QByteArray &referralXmlData)
{
    auto *dialog = new EConsultAnswerCreationDialog(m_answerStates, m_answerQueries, m_mainWindow);
    OrganizationEConsultListDialog *list = listDialog();
    connect(dialog, &EConsultAnswerCreationDialog::answerSubmitted, list, &OrganizationEConsultListDialog::inquireReferrals);
    connect(dialog, &EConsultAnswerCreationDialog::foundAlreadyAnsweredReferral, list,
            &OrganizationEConsultListDialog::inquireReferrals);
    // With this attribute exec() deletes the dialog before it returns, so the pointer must not be
    // used after that call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setReferralXmlData(referralXmlData);
    dialog->setAuthorOrganization(issuerOrganization());
    Data::User author = Socket::user();
    // Must come before setAuthor, so that the dialog receives the user as resolved here.
    resolveResidentDoctor(author);
    dialog->setAuthor(author);
    dialog->exec();
}

// Client and managers are children of this object, not of the parent window as in EConsultWindows,
// so they end with the opener.
PatientReferralWindows::PatientReferralWindows(QWidget *parent)
    : QObject(parent), m_parent(parent), m_client(windowClient(this)), m_records(new RecordQueryManager(m_client, this)),
      m_referralQueries(new ReferralQueryManager(m_client, this)), m_referralStates(new ReferralStateManager(m_client, this)),
      m_answerQueries(new ReferralAnswerQueryManager(m_client, this)),
      m_answerStates(new ReferralAnswerStateManager(m_client, this))
{
}

// The destructor's body runs before QObject deletes the children, so the windows go while the
// managers they were given still exist. Had the parent window already destroyed them, the
// QPointers would be null and the deletes would do nothing.
PatientReferralWindows::~PatientReferralWindows()
{
    // The windows are children of the parent window, for their place on the screen; they go
    // with their opener.
    delete m_answers.data();
    delete m_referrals.data();
}

PatientReferralsDialog *PatientReferralWindows::referralsDialog()
{
    if (!m_referrals) {
        m_referrals = new PatientReferralsDialog(m_referralQueries, m_referralStates, m_records, m_parent);
        connect(m_referrals, &PatientReferralsDialog::answersListRequested, this, &PatientReferralWindows::showAnswers);
    }
    return m_referrals;
}

ReferralAnswersDialog *PatientReferralWindows::answersDialog()
{
    if (!m_answers)
        m_answers = new ReferralAnswersDialog(m_answerQueries, m_answerStates, m_records, m_parent);
    return m_answers;
}

// Shared by open and choose: fills the kept window with patient, user and organisation, leaving
// the choice mode and exec() to the caller.
void PatientReferralWindows::prepare(const Data::Patient &patient)
{
    PatientReferralsDialog *dialog = referralsDialog();
    dialog->setPatient(patient);
    dialog->setUser(Socket::user());
    dialog->setOrganizationCode(issuerOrganization().registrationCode);
}

void PatientReferralWindows::open(const Data::Patient &patient)
{
    prepare(patient);
    // Set on every opening, since an earlier choose() leaves the kept window in choice mode.
    referralsDialog()->setChoiceMode(false);
    referralsDialog()->exec();
}

std::optional<ItemId> PatientReferralWindows::choose(const Data::Patient &patient)
{
    prepare(patient);
    referralsDialog()->setChoiceMode(true);
    // Anything but Accepted counts as no choice, so an id is read only after an accepted exec().
    if (referralsDialog()->exec() != QDialog::Accepted)
        return std::nullopt;
    return referralsDialog()->chosenReferralId();
}

void PatientReferralWindows::showAnswers(const ItemId &referralId, const IdDocument &patientId)
{
    ReferralAnswersDialog *answers = answersDialog();
    answers->clearAnswers();
    answers->setUser(Socket::user());
    answers->setOrganizationCode(issuerOrganization().registrationCode);
    answers->setReferralId(referralId);
    answers->setPatientId(patientId);
    answers->exec();
}

// Returns without waiting for the window to close. The pointer does not own the window and becomes
// invalid once it closes and deletes itself, so a caller who keeps it should hold it in a
// QPointer.
ReferralCreationDialog *openReferralCreation(QWidget *parent, const Data::Patient &patient,
                                             const std::function<void(const ItemId &)> &created)
{
    // Whoever opens it, only a user who may submit referrals gets the window.
    if (!canSubmitReferrals(Socket::user())) {
        Notifier::warning(parent, QObject::tr("Saatekiri"), QObject::tr("Teil puudub õigus saatekirja koostamiseks."));
        return nullptr;
    }
    // The managers go with the window; a picture transfer holds its own until it ends.
    auto *client = windowClient(nullptr);
    // The window's constructor needs the managers, so the client is made first without a parent;
    // as the managers' parent it takes them along when it is handed to the window in the next
    // step.
    auto *window = new ReferralCreationDialog(new ReferralStateManager(client, client),
                                              new MedicalResourceQueryManager(client, client), parent);
    client->setParent(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setPatient(patient);
    Data::User user = Socket::user();
    resolveResidentDoctor(user);
    window->setUser(user);
    // The author institution must carry register numbers: a branch without its own writes in the
    // company's name, as the other documents the clinic issues do.
    window->setClinic(Model::issuerClinic());
    // An empty function is not connected, as calling one throws. With the window as context, the
    // connection ends with it.
    if (created)
        QObject::connect(window, &ReferralCreationDialog::created, window, created);
    // Comes after all the setters, as it decides by the patient and shows the window. On refusal,
    // deleting the window also deletes the client and its managers.
    if (!window->showIfPatientReachable()) {
        delete window;
        return nullptr;
    }
    window->raise();
    window->activateWindow();
    return window;
}

std::optional<QString> pickReferralNumber(QWidget *parent, const Data::Patient &patient)
{
    // The service client and its managers stay with the bill for its next choice; the list
    // window lives for one choice.
    auto *windows = parent->findChild<PatientReferralWindows *>(QStringLiteral("billReferralWindows"), Qt::FindDirectChildrenOnly);
    if (!windows) {
        // The name tells this opener from any other PatientReferralWindows under the same parent
        // and lets the next choice find it.
        windows = new PatientReferralWindows(parent);
        windows->setObjectName(QStringLiteral("billReferralWindows"));
    }
    const std::optional<ItemId> chosen = windows->choose(patient);
    // Done before the result is tested, so the list window goes whether or not a referral was
    // chosen. The id was returned by value and outlives it, and the opener's QPointer turns null,
    // so the next choice builds a new window.
    delete windows->referralsDialog();
    if (!chosen)
        return std::nullopt;
    return chosen->extension;
}

} // namespace Zuvelo
