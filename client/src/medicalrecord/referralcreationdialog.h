#pragma once

// The window in which a doctor writes one referral of the six national kinds, or one
// e-consultation request, for a patient and sends it to the medical-record service. The kind is
// chosen once on the first page; the form below shows what that kind asks for. An orthodontic
// e-consultation of a clinic with an image-bank account goes out with its pictures through an
// image session, on a pool thread.

#include "client/src/medicalrecord/referralrecords.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class ReferralCreationDialog;
}

class QLabel;
class DiagnoseListWidget;

namespace Zuvelo {

class InfectionSelectorHandler;
class LoadingDialog;
class MedicalRecordManagerClient;
class MedicalResourceQueryManager;
class OrthoEConsultForm;
class ReferralStateManager;
class ResourceDoctorsModel;
class ServicePicker;
class ServiceProvidersModel;
class SpecialtiesModel;

class ReferralCreationDialog : public QMainWindow
{
    Q_OBJECT

public:
    // Bounds of the picture transfer's waits: a call, and the upload of one picture.
    static constexpr qint64 CallWaitMs = 120000;
    static constexpr qint64 PictureWaitMs = 300000;

    // The outcome of a transfer with pictures.
    struct Result
    {
        bool success = false;
        QString message;
        QString details;
        ItemId referralId;
        // The roll-back of a submitted referral failed: it stays at the service.
        bool referralLeft = false;
    };

    ReferralCreationDialog(ReferralStateManager *stateManager, MedicalResourceQueryManager *queryManager,
                           QWidget *parent = nullptr);
    ~ReferralCreationDialog() override;

    void setPatient(const Data::Patient &patient) { m_patient = patient; }
    void setUser(const Data::User &user) { m_user = user; }
    void setClinic(const Data::Clinic &clinic) { m_clinic = clinic; }

    // Shows the window when the patient can be reached (a phone or an e-mail); else says why not.
    // False when not shown.
    bool showIfPatientReachable();

    ReferralType referralType() const { return m_referralType; }
    QString getCurrentEConsultService() const;
    bool isOrthodontic() const;
    void loadServices();

    QList<QWidget *> validateReferral(const Referral &referral);
    QList<QWidget *> validateEConsultation(const EConsultationReferral &referral);
    // The record of the window's kind, as the form stands; false when the diagnoses cannot be read.
    bool buildReferral(Referral &referral);
    EConsultationReferral eConsultationReferral(bool *ok = nullptr);

    // Sends the checked e-consultation with its pictures; returns at once.
    void sendEConsultWithImages(EConsultationReferral referral, const QList<QByteArray> &images);
    bool transferRunning() const { return m_transferRunning; }

    // The session request of a transfer: the patient without contact data and the account's prefix.
    static QJsonObject imageSessionBody(const ReferralPatient &patient, const QString &imageBankAccount);
    // The transfer itself, on the calling thread; `progress` gets the waiting dialog's texts.
    static Result transferEConsult(MedicalRecordManagerClient *client, ReferralStateManager *states,
                                   EConsultationReferral referral, const QJsonObject &sessionBody,
                                   const QList<QByteArray> &images, const IdDocument &patientId,
                                   const QString &organizationCode, const std::function<void(const QString &)> &progress);

signals:
    void created(const Zuvelo::ItemId &referralId);
    void dialogOpened();
    void referralTypeChanged(Zuvelo::ReferralType newType);
    void loadingMessage(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseReferralType();
    void setUpForType(ReferralType type);
    void fillReadOnlyFields();
    void openServicePicker();
    void serviceChosen();
    void loadProviders();
    void loadDoctors();
    void updateOrthodonticVisibility();
    void submit();
    void scrollToTopmost(const QList<QWidget *> &labels);
    void transferDone(const Result &result);
    template <class R>
    void submitWith(const R &referral);

    Ui::ReferralCreationDialog *ui;
    ReferralType m_referralType = NoReferralType;
    Data::Patient m_patient;
    Data::User m_user;
    Data::Clinic m_clinic;
    ReferralStateManager *m_stateManager;
    MedicalResourceQueryManager *m_queryManager;
    SpecialtiesModel *m_specialtiesModel;
    ServiceProvidersModel *m_providersModel;
    ResourceDoctorsModel *m_doctorsModel;
    InfectionSelectorHandler *m_infectionHandler;
    LoadingDialog *m_loadingDialog;
    ServicePicker *m_servicePicker;
    bool m_closeAllowed = false;
    bool m_filled = false;
    bool m_placed = false;
    bool m_transferRunning = false;
    QJsonArray m_seenMainDiagnoses;
};

} // namespace Zuvelo

Q_DECLARE_METATYPE(Zuvelo::ReferralCreationDialog::Result)
