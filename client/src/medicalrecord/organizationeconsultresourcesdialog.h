#pragma once

// The e-consultation services the user's organisation offers in the register of medical
// resources: one row per e-consultation service found among its resources, a service of the
// national catalogue added as a resource of its own, a service removed with its resources.

#include "client/src/kit/persistentdialog.h"
#include "client/src/medicalrecord/medicalresources.h"

namespace Ui {
class OrganizationEConsultResourcesDialog;
}

namespace Zuvelo {

class LoadingDialog;
class ServicesModel;

class OrganizationEConsultResourcesDialog : public PersistentDialog
{
    Q_OBJECT

public:
    OrganizationEConsultResourcesDialog(MedicalResourceQueryManager *queries, MedicalResourceRequestManager *requests,
                                        QWidget *parent = nullptr);
    ~OrganizationEConsultResourcesDialog() override;

    void setUserOrganization(const Organization &organization);

    MedicalResourceQuery buildResourceQuery(const QList<MedicalServiceQualifier> &qualifiers) const;
    // One service per e-consultation qualifier code met first, carrying that qualifier alone.
    static QList<MedicalService> addedServices(const QList<MedicalResourcesListItem> &resources);

    void loadResources();
    void addService(const MedicalService &service);
    void deleteService(const MedicalService &service);

    // How long the deletion of one resource is waited for (a minute; tests shorten it).
    void setDeletionTimeout(int milliseconds) { m_deletionTimeoutMs = milliseconds; }

signals:
    void dialogOpened();
    void userOrganizationChanged();
    void resourcesLoadingRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Deletion
    {
        MedicalResourceRequestManager::DeletionResponse response;
        bool timedOut = false;
    };
    static Deletion deleteResources(MedicalResourceRequestManager *requests, const QString &organizationCode,
                                    const QList<MedicalResourcesListItem> &resources, int timeoutMs);
    void showUserOrganization();
    void onResourcesLoaded(const MedicalResourceQueryManager::Response<MedicalResourcesListItem> &resources,
                           const QList<MedicalService> &catalogue);

    Ui::OrganizationEConsultResourcesDialog *ui;
    MedicalResourceQueryManager *m_queries;
    MedicalResourceRequestManager *m_requests;
    LoadingDialog *m_loading;
    Organization m_organization;
    ServicesModel *m_services;
    ServicesModel *m_addedServices;
    int m_deletionTimeoutMs = 60000;
    // The number of the load whose answers count; a closing counts too, ending the one under way.
    quint32 m_load = 0;
};

} // namespace Zuvelo
