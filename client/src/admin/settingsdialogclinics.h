#pragma once

#include "data/records/clinic.h"
#include "data/stream/response.h"

#include <QColor>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class ClinicBankModel;
class ClinicListModel;
class DoctorFilterModel;
class MultipleSortFilterProxyModel;
class QAbstractItemModel;
class QButtonGroup;
class QSqlQueryModel;

namespace Ui {
class SettingsDialogClinics;
}

// The settings page "Kliinikud": the firm's clinics, one shown at a time with its data and the
// settings in ten tabs (logo and colour, legal entity, bank accounts, the Fund, bills, SMS and
// web, the supplier, directions, radiology devices, the sport-benefit key), and the users who
// work in it. View mode shows, "Muuda" edits, "Salvesta" checks and stores with request 3; while
// editing the other pages are locked.
class SettingsDialogClinics : public QWidget
{
    Q_OBJECT

public:
    // What the key field shows while a key is stored: the key itself never comes back.
    static const QString Mask;

    explicit SettingsDialogClinics(QWidget *parent = nullptr);
    ~SettingsDialogClinics() override;

    void loadPage();
    // What the logo chooser does with the file the user picked: a copy of it becomes the logo.
    void chooseLogo(const QString &path);
    void hideStebbyOption(bool hide);
    void showStoredClinic();
    void showClinic(const Data::Clinic &clinic);
    void selectClinic(uint id);
    void setEditMode(bool edit);
    bool isEditing() const { return m_editing; }
    void setClinicAdditionalInfoParams(const Data::Clinic &clinic);

    bool setStebbyApi();
    void setStebbyStatusIndicator(const QString &picture, const QString &text);
    void saveStebbyApiKey();
    void maskStebbyApiKey();
    void sendStebbyApiSetup(uint clinicId, bool test);
    void checkStebbyConnection();

    Ui::SettingsDialogClinics *form() const { return ui.get(); }
    // How long a user's addition to or removal from a clinic may take to come back from the server
    // (tests shorten it).
    static void setRemovalConfirmMs(int ms);
    uint clinicId() const { return m_clinicId; }
    Data::Clinic clinic() const { return m_clinic; }
    QString logoPath() const { return m_logoPath; }
    QColor clinicColour() const;
    // The record a save would send, from the form as it stands.
    Data::Clinic clinicFromForm();
    QWidget *radiologyView() const { return m_radiologyView; }

signals:
    void enableTab(bool enable);
    void refreshClinics();

public slots:
    void updateData();
    void clinicsArrived(const Data::Response &response);
    void on_buttonClinicDataCancel_clicked();
    void on_buttonClinicDataChange_clicked();
    void getClinicAdditionalInfoParams(Data::Clinic &c);
    void on_buttonClinicDoctorsAdd_clicked();
    void on_buttonClinicDoctorsRemove_clicked();
    void on_buttonClinicNamesAdd_clicked();
    void on_buttonClinicNamesRemove_clicked();
    void on_buttonDoctorDataCancel_clicked();
    void on_buttonDoctorDataSave_clicked();
    void on_clinicBankAdd_clicked();
    void on_clinicBankDelete_clicked();
    void on_clinicCompany_toggled(bool on);
    void on_inputClinicAddLogo_clicked();
    void on_inputClinicDeleteLogo_clicked();
    void on_inputClinicCountry_currentIndexChanged(int index);
    void on_listClinicDoctors_clicked(const QModelIndex &index);
    void on_listClinicNames_clicked(const QModelIndex &index);
    void on_selectDoctorsView_entered(const QModelIndex &index);
    void on_selectDoctorsView_clicked(const QModelIndex &index);
    void on_useHKSelectedClinic_toggled(bool enable);
    void on_citoUsername_textChanged();
    void on_StebbyStatusIndicator_pb_clicked();

private slots:
    void supplierClientsLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkAndWarn(bool condition, const QString &message, QWidget *field);
    bool validate();
    bool saveClinic(const Data::Clinic &clinic, int action);
    void requestClinics();
    void showLogo();
    void setColour(const QColor &colour);
    void chooseColour();
    void colourMenu(const QPoint &position);
    void showSelection();
    void storeBookingSettings(uint id);
    // The change of the users' clinic lists is done when the server's pushes of the users show it
    // (the clinic among theirs, or gone from them); otherwise the user is told under `title`.
    void confirmLinks(const QList<quint16> &userIds, uint clinicId, bool linked, const QString &title);

    std::unique_ptr<Ui::SettingsDialogClinics> ui;
    Data::Clinic m_clinic;
    uint m_clinicId = 0;
    // Added by this page and not yet in a list that came back.
    uint m_addedClinicId = 0;
    QString m_logoPath;
    bool m_editing = false;
    // The colour was reset: the save removes the stored one.
    bool m_colourReset = false;
    ClinicListModel *m_clinicModel = nullptr;
    ClinicBankModel *m_bankModel = nullptr;
    QSqlQueryModel *m_doctorsModel = nullptr;
    MultipleSortFilterProxyModel *m_doctorsProxy = nullptr;
    DoctorFilterModel *m_selectModel = nullptr;
    QButtonGroup *m_logoGroup = nullptr;
    QObject *m_citoContext = nullptr;
    QAbstractItemModel *m_citoClients = nullptr;
    QPointer<QWidget> m_radiologyView;
};
