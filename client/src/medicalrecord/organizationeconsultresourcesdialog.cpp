/*
 * Shows which e-consultation services an organisation has registered and lets the user add or
 * delete them. A load asks for the registered resources and the catalogue side by side; what is
 * registered goes to the list, the rest of the catalogue to the combo box. Adding and deleting ask
 * the register again before acting, then emit resourcesLoadingRequested so that both lists are
 * rebuilt. The organisation's registration code goes into each query, so setUserOrganization has
 * to come before the window is shown.
 */
#include "client/src/medicalrecord/organizationeconsultresourcesdialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/referralservicehandler.h"
#include "client/src/medicalrecord/resourcemodels.h"
#include "ui_organizationeconsultresourcesdialog.h"

#include <QHideEvent>
#include <QSet>
#include <QSharedPointer>
#include <QtConcurrent>

#include <optional>

namespace Zuvelo {

// Both managers are borrowed, whereas the box and the two models are children of this window.
// Opening the window and a change to the register reach loadResources by separate signals.
OrganizationEConsultResourcesDialog::OrganizationEConsultResourcesDialog(MedicalResourceQueryManager *queries,
                                                                         MedicalResourceRequestManager *requests,
                                                                         QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::OrganizationEConsultResourcesDialog), m_queries(queries), m_requests(requests),
      m_loading(new LoadingDialog(this)), m_services(new ServicesModel(this)), m_addedServices(new ServicesModel(this))
{
    ui->setupUi(this);
    m_services->setPlaceholderText(tr("(valimata)"));
    ui->comboBox_services->setModel(m_services);
    ui->listView_addedResources->setModel(m_addedServices);

    connect(this, &OrganizationEConsultResourcesDialog::dialogOpened, this, &OrganizationEConsultResourcesDialog::loadResources);
    connect(this, &OrganizationEConsultResourcesDialog::userOrganizationChanged, this,
            &OrganizationEConsultResourcesDialog::showUserOrganization);
    connect(this, &OrganizationEConsultResourcesDialog::resourcesLoadingRequested, this,
            &OrganizationEConsultResourcesDialog::loadResources);
    connect(ui->btn_addResource, &QPushButton::clicked, this, [this] {
        // item() may give no service for the current row, in which case the click does nothing.
        if (const std::optional<MedicalService> service = m_services->item(ui->comboBox_services->currentIndex()))
            addService(*service);
    });
    connect(ui->btn_deleteResource, &QPushButton::clicked, this, [this] {
        // With nothing current in the list, for example when it is empty, the index is invalid and
        // the click is ignored.
        const QModelIndex current = ui->listView_addedResources->currentIndex();
        if (!current.isValid())
            return;
        if (const std::optional<MedicalService> service = m_addedServices->item(current.row()))
            deleteService(*service);
    });
}

OrganizationEConsultResourcesDialog::~OrganizationEConsultResourcesDialog()
{
    delete ui;
}

// Refreshes the name shown but loads nothing; the new organisation's services come with the next
// load.
void OrganizationEConsultResourcesDialog::setUserOrganization(const Organization &organization)
{
    m_organization = organization;
    emit userOrganizationChanged();
}

void OrganizationEConsultResourcesDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    emit dialogOpened();
}

void OrganizationEConsultResourcesDialog::hideEvent(QHideEvent *event)
{
    PersistentDialog::hideEvent(event);
    // Closed, not minimised: the load under way ends here, and its box with it.
    if (!event->spontaneous()) {
        // A load under way keeps its earlier number and finds it outdated when its answers come.
        // It then leaves without hiding the box, so that is done here.
        ++m_load;
        m_loading->hide();
    }
}

void OrganizationEConsultResourcesDialog::showUserOrganization()
{
    ui->lineEdit_organizationName->setText(QStringLiteral("%1 (%2)").arg(m_organization.name, m_organization.registrationCode));
}

// Inquirer and resource organisation are the same, which limits the answer to the organisation's
// own resources. Both codes get the same qualifiers: one coded A gives the entries 3029 with A and
// 3039 with A. An empty list gives the two bare codes, as the full load uses.
MedicalResourceQuery OrganizationEConsultResourcesDialog::buildResourceQuery(const QList<MedicalServiceQualifier> &qualifiers) const
{
    MedicalResourceQuery query;
    query.inquirerOrganizationCode = m_organization.registrationCode;
    query.resourceOrganizationCode = m_organization.registrationCode;
    for (const char *code : {"3029", "3039"}) {
        MedicalService service;
        service.codeSystem = CodeSystem::HealthServices;
        service.code = QLatin1String(code);
        service.qualifiers = qualifiers;
        query.services.append(service);
    }
    return query;
}

// Flattens the resources into one entry per distinct qualifier code, the first one met winning. If
// one service has qualifiers A and B and a later one has A again, the result is two entries, A and
// B.
QList<MedicalService> OrganizationEConsultResourcesDialog::addedServices(const QList<MedicalResourcesListItem> &resources)
{
    QList<MedicalService> added;
    QSet<QString> met;
    for (const MedicalResourcesListItem &resource : resources)
        for (const MedicalService &service : resource.services)
            for (const MedicalServiceQualifier &qualifier : service.qualifiers) {
                // Qualifiers from other code systems are passed over and don't mark their code as
                // met.
                if (!qualifier.codeSystem.contains(CodeSystem::EConsultServices) || met.contains(qualifier.code))
                    continue;
                met.insert(qualifier.code);
                MedicalService copy = service;
                // Each entry keeps just its own qualifier, so deleting it later asks the register
                // about that one alone.
                copy.qualifiers = {qualifier};
                added.append(copy);
            }
    return added;
}

void OrganizationEConsultResourcesDialog::loadResources()
{
    // The two answers meet here, in whichever order they come; the load acts once both are in.
    struct Join
    {
        // Optional, so that an answer not yet received differs from one that came back empty: an
        // empty catalogue still completes the load.
        std::optional<MedicalResourceQueryManager::Response<MedicalResourcesListItem>> resources;
        std::optional<QList<MedicalService>> catalogue;
    };
    // Shared by both continuations, because this function returns before either answer has to be
    // there.
    auto join = QSharedPointer<Join>::create();
    const quint32 load = ++m_load;
    // Runs once per answer. The first run finds the other half absent and does nothing; the second
    // has both and fills the lists.
    const auto done = [this, join, load] {
        // A window closed since, or loading again, has no use for these answers: a closed window
        // tells nothing, and its box would close whatever the user opened meanwhile.
        if (load != m_load)
            return;
        if (join->resources && join->catalogue)
            onResourcesLoaded(*join->resources, *join->catalogue);
    };
    // Shown before either request is made, so that even an immediate pair of answers finds the box
    // open and can hide it.
    m_loading->showMessage(tr("Teenuste pärimine"));
    m_queries->queryResources(buildResourceQuery({})).then(this, [join, done](const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &response) {
        join->resources = response;
        done();
    });
    ReferralServiceHandler::getEConsultServices().then(this, [join, done](const QList<MedicalService> &services) {
        join->catalogue = services;
        done();
    });
}

// Divides the catalogue in two: with A, B and C in it and B registered, the list shows B and the
// combo box offers A and C. If the resources could not be read, both keep their earlier content.
void OrganizationEConsultResourcesDialog::onResourcesLoaded(
    const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &resources, const QList<MedicalService> &catalogue)
{
    m_loading->hide();
    if (!resources.success) {
        showErrorDialog(tr("Teenuste pärimine ebaõnnestus"), resources.errorMessage, this);
        return;
    }
    const QList<MedicalService> added = addedServices(resources.items);
    m_addedServices->setItems(added);
    // Gathered from the registered entries, so the catalogue can be compared by code alone,
    // whatever the names say.
    QSet<QString> codes;
    for (const MedicalService &service : added)
        for (const MedicalServiceQualifier &qualifier : service.qualifiers)
            if (qualifier.codeSystem.contains(CodeSystem::EConsultServices))
                codes.insert(qualifier.code);
    QList<MedicalService> available;
    // A catalogue entry is compared by its first qualifier. One without qualifiers has no code to
    // compare and stays on offer.
    for (const MedicalService &service : catalogue)
        if (service.qualifiers.isEmpty() || !codes.contains(service.qualifiers.first().code))
            available.append(service);
    m_services->setItems(available);
    ui->comboBox_services->setCurrentIndex(0);
}

void OrganizationEConsultResourcesDialog::addService(const MedicalService &service)
{
    // The first qualifier gives the resource its name and the messages their text, so a service
    // without one can't be registered here.
    if (service.qualifiers.isEmpty())
        return;
    m_loading->showMessage(tr("Teenuse lisamine"));
    // The lists may be older than the register, for instance when a colleague has added the same
    // service. The register is therefore asked about this one before anything is submitted.
    m_queries->queryResources(buildResourceQuery(service.qualifiers))
        .then(this, [this, service](const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &response) {
            if (!response.success) {
                m_loading->hide();
                showErrorDialog(tr("Teenuse lisamine ebaõnnestus"), response.errorMessage, this);
                return;
            }
            const MedicalServiceQualifier &qualifier = service.qualifiers.first();
            // A single match is enough to count as registered. The reload then brings the outdated
            // lists up to date.
            if (!response.items.isEmpty()) {
                m_loading->hide();
                Notifier::warning(this, QString(), tr("Teenus '%1 (%2)' on juba lisatud").arg(qualifier.name, qualifier.code));
                emit resourcesLoadingRequested();
                return;
            }
            MedicalResourceSubmission submission;
            submission.resourceName = qualifier.name;
            submission.service = service;
            submission.organization = m_organization;
            // The box stays open from the check through the submission, so both requests look like
            // one step to the user.
            m_requests->submitResource(submission).then(this, [this](const MedicalResourceRequestManager::SubmissionResponse &result) {
                m_loading->hide();
                // Reloads after a refusal too, so the lists follow the register and not the
                // outcome expected here.
                emit resourcesLoadingRequested();
                if (result.success)
                    Notifier::information(this, QString(), tr("Teenuse lisamine õnnestus"));
                else
                    showErrorDialog(tr("Teenuse lisamine ebaõnnestus"), result.errorMessage, this);
            });
        });
}

void OrganizationEConsultResourcesDialog::deleteService(const MedicalService &service)
{
    if (!askYesNo(this, tr("Teenuse kustutamine"), tr("Kas oled kindel, et soovid teenuse kustutada?")))
        return;
    m_loading->showMessage(tr("Teenuse kustutamine"));
    // Finds the resources behind the chosen entry. The list keeps services, not resource ids, and
    // several resources may match.
    m_queries->queryResources(buildResourceQuery(service.qualifiers))
        .then(this, [this](const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &response) {
            if (!response.success) {
                m_loading->hide();
                showErrorDialog(tr("Teenuse kustutamine ebaõnnestus"), response.errorMessage, this);
                return;
            }
            if (response.items.isEmpty()) {
                m_loading->hide();
                Notifier::warning(this, QString(), tr("Teenus on juba kustutatud"));
                emit resourcesLoadingRequested();
                return;
            }
            // All matches are examined before the first deletion starts, so one unsuitable
            // resource stops the whole order with nothing deleted.
            for (const MedicalResourcesListItem &resource : response.items) {
                // Deleting a resource removes everything in it, so it may hold just one coded
                // service. One service with qualifiers A and B counts 2 and is refused; A beside a
                // qualifier with an empty code counts 1 and passes. Several services are refused
                // without counting.
                int coded = 0;
                if (resource.services.size() == 1)
                    for (const MedicalServiceQualifier &qualifier : resource.services.first().qualifiers)
                        coded += qualifier.code.isEmpty() ? 0 : 1;
                if (resource.services.size() > 1 || coded > 1) {
                    m_loading->hide();
                    // The markers are %2 and %3 as the text was written; arg fills the lowest first.
                    Notifier::warning(this, QString(),
                                      tr("Teenust ei saa kustutada, sest see on osa ressurssist (ID '%2 %3'), millega on seotud "
                                         "mitu teenust.\n\nRessursi kustutamiseks kasutage ressursi lisamiseks kasutatud tarkvara")
                                          .arg(resource.resourceId.root, resource.resourceId.extension));
                    return;
                }
            }
            // Runs on a pool thread because deleteResources waits for its answers, which would
            // freeze the window. QtConcurrent copies the code and the list, so they outlive this
            // continuation; the manager is passed as a pointer.
            Future<Deletion>(QtConcurrent::run(&OrganizationEConsultResourcesDialog::deleteResources, m_requests,
                                               m_organization.registrationCode, response.items, m_deletionTimeoutMs))
                .then(this, [this](const Deletion &deletion) {
                    m_loading->hide();
                    emit resourcesLoadingRequested();
                    // Tested first, since after a timeout the response is just a stand-by value
                    // and holds no answer from the service.
                    if (deletion.timedOut)
                        Notifier::warning(this, QString(), tr("Teenuse kustutamine ebaõnnestus: teenus ei vastanud."));
                    else if (deletion.response.success)
                        Notifier::information(this, QString(), tr("Teenuse kustutamine õnnestus"));
                    else
                        showErrorDialog(tr("Teenuse kustutamine ebaõnnestus"), deletion.response.errorMessage, this);
                });
        });
}

// Deletes one resource after another and stops at the first failure. If the second of three is
// refused, the first is already gone, the third is untouched and the second's answer is returned.
// Being static and given all it needs, it touches no widget from the pool thread. The caller has
// ruled out an empty list, which would return the untouched default.
OrganizationEConsultResourcesDialog::Deletion OrganizationEConsultResourcesDialog::deleteResources(
    MedicalResourceRequestManager *requests, const QString &organizationCode,
    const QList<MedicalResourcesListItem> &resources, int timeoutMs)
{
    Deletion last;
    for (const MedicalResourcesListItem &resource : resources) {
        MedicalResourceDeletion deletion;
        deletion.resourceId = resource.resourceId;
        deletion.resourceName = resource.resourceName;
        deletion.resourceOrganizationCode = organizationCode;
        const Future<MedicalResourceRequestManager::DeletionResponse> future = requests->deleteResource(deletion);
        // A bounded wait: an answer lost with the link must not hold this pool thread for ever.
        last.response = future.waitForResult(timeoutMs, MedicalResourceRequestManager::DeletionResponse());
        // The default response alone can't tell silence from a refusal; an unfinished future can.
        last.timedOut = !future.isFinished();
        if (!last.response.success)
            break;
    }
    return last;
}

} // namespace Zuvelo
