#pragma once

// The one owner of the item models over the local cache that many windows share, and the
// look-ups of single values in the same tables.

#include "data/records/clinic.h"
#include "data/records/image.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/core/stringmap.h"
#include "data/stream/response.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QSqlQueryModel;
class QSqlTableModel;
class QSqlQueryModelEx;
class QSqlTableModelEx;
class AssistantModel;
class ClinicListModel;
class ClinicZeroBankModel;
class CompanyModel;
class CountryModel;
class DoctorListModel;
class DoctorsTreeModel;
class DocumentsModel;
class DrugsAgentModel;
class DrugsDeviceGroupModel;
class DrugsDeviceModel;
class DrugsDrugModel;
class MaterialModel;
class MaterialVisitModel;
class NomescoModel;
class HPAppReasonModel;
class PatientListModel;
class PriceListVisitModel;
class PriceGroupsModel;
class PriceListFullModel;
class RegionModel;
class RegionOtherModel;
class RhkModel;
class MessageTemplatesModel;
class MassMessageListModel;
class ReminderModel;
class UserRhkModel;

class Model : public QObject
{
    Q_OBJECT

public:
    explicit Model(QObject *parent = nullptr);
    ~Model() override;

    // The Model of the running application; null before it is made.
    static Model *instance();

    // Every model handed out stays the same object for the whole run; at each login its rows
    // are rebuilt from the tables and the settings of the new session.
    void refreshForLogin();
    // Applies a code-table answer whose rows these models own: clinics (4), regions (8, 180;
    // data 0 means unchanged), users (14), assistants (97), payor companies (101), the
    // documents (109) and the firm-wide bank accounts (182). False for any other type.
    bool applyAnswer(const Data::Response &response);

    CompanyModel *companyModel() const { return m_companyModel; }
    AssistantModel *assistantModel();
    ClinicListModel *clinicListModel();
    ClinicZeroBankModel *clinicZeroBankModel();
    CountryModel *euCountryModel();
    CountryModel *countryModel();
    // Holds every row.
    DoctorListModel *doctorListModel();
    // The main window's doctors tree; the window fills it.
    DoctorsTreeModel *doctorsTreeModel();
    RegionModel *regionModel();
    RegionOtherModel *regionOtherModel();

    // The first call builds the model with its list; a later non-empty list replaces the
    // documents, an empty one leaves them.
    DocumentsModel *documentsModel(const Data::DocumentList &documents);
    // The document templates of the last code-table refresh; none before it.
    DocumentsModel *documentsModel() const { return m_documentsModel; }
    PriceListVisitModel *priceListVisitModel();
    // Built on first use and not refreshed while they live.
    PriceGroupsModel *priceGroupsModel();
    // The completers' codes: the clinics' (kind 1), the Fund's (2) and goods (3).
    PriceListFullModel *clinicCodesModel();
    PriceListFullModel *fundCodesModel();
    PriceListFullModel *goodsCodesModel();
    HPAppReasonModel *hpAppReasonModel();
    HPAppReasonModel *hpAppReasonEditModel();

    QSqlQueryModel *appProfilesModel();
    QSqlQueryModel *appGroupTagsModel();
    QSqlQueryModel *appInsRegionsModel();
    QSqlQueryModel *specialitiesModel();
    // The Fund contract's dental specialities (the RTA table), "code - name", under an empty row.
    QSqlQueryModel *rtaSpecialitiesComboModel();
    QSqlQueryModel *clinicGroupsComboModel();
    QSqlQueryModel *clinicsComboModel();
    QSqlQueryModel *drugFormsModel();
    QSqlQueryModel *materialUnitsModel();
    // Every material of the clinic, read again at each login; pushed materials are applied to it.
    MaterialModel *materialModel();
    // The materials of one visit type; rebuilt for its visit type at each login.
    MaterialVisitModel *materialVisitModel();
    QSqlQueryModel *patientReferredComboModel();
    QSqlQueryModel *tvlEndTypeComboModel();
    QSqlQueryModel *tvlTreatmentTypeComboModel();
    QSqlQueryModel *xrayUnitRoomsModel();
    QSqlQueryModel *hpAppReasonsComboModel();
    // The clinics the logged-in user manages.
    QSqlQueryModel *userClinicsModel();
    QSqlQueryModel *userClinicsWithHkModel();

    QSqlQueryModelEx *activeDoctorsComboModel();
    QSqlQueryModelEx *doctorsComboModel();
    QSqlQueryModelEx *usersComboModel();
    QSqlQueryModelEx *allUsersComboModel();

    QSqlTableModel *billEndReasonModel();
    QSqlTableModel *billStatusModel();
    QSqlTableModel *tvlReasonsModel();
    // The cash desks of the current clinic.
    QSqlTableModel *cashDeskModel();
    QSqlTableModelEx *patientsComboModel() const { return m_patientsComboModel; }
    // The patients seen in this run (searches, look-ups, pushes). Defined with the patients
    // area, which every caller links.
    PatientListModel *patientListModel();
    // The diagnosis catalogue, the user's favourite diagnoses and the NOMESCO codes; rhkView
    // is made again at each login. Defined with the diagnoses area, which every caller links.
    RhkModel *rhkModel();
    // The clinic's message templates. Defined with the messaging area.
    MessageTemplatesModel *messageTemplatesModel();
    // The mass messages (asked from the server on first use and at each login) and the
    // reminders. Defined with the messaging area.
    MassMessageListModel *massMessageListModel();
    ReminderModel *reminderModel();
    UserRhkModel *userRhkModel();
    NomescoModel *nomescoModel();
    // The drug catalogue's pick lists, read once on first use and kept for the run. Defined
    // with the e-health area, which every caller links.
    DrugsAgentModel *drugsAgentModel();
    DrugsDrugModel *drugsDrugModel();
    DrugsDeviceModel *drugsDeviceModel();
    DrugsDeviceGroupModel *drugsDeviceGroupModel();

    // Re-queried on every call.
    QSqlQueryModel *appTypesModel(const QStringList &excludedCodes = QStringList());
    QSqlQueryModel *cashDeskComboModel();
    // nameColumns: "lastname|firstname" or "firstname|lastname".
    QSqlQueryModelEx *doctorsQueryModel(uint clinicId, const QList<uint> &clinicIds, const QString &nameColumns);
    QSqlQueryModelEx *groupUsersModel(quint8 groupMask, const QString &nameColumns);
    QSqlQueryModelEx *clinicUsersModel(uint clinicId);
    QSqlQueryModel *usersComboModelExcluding(const QList<uint> &userIds);
    // One model per pair of flags, its rows following the firm-wide pay-type settings.
    QSqlQueryModel *payTypesModel(bool onlyAbove5, bool hidePrepay);
    // One model per clinic and doctor.
    QSqlQueryModel *workScheduleProfilesModel(uint clinicId, uint doctorId);

    // The clinics (ids above 1) by id; with the empty entry 0 when asked.
    QMap<uint, QString> clinicNames(bool withEmptyEntry);

    // ---- look-ups ----
    static Data::Clinic company();
    static Data::Clinic issuerClinic();
    static Data::Clinic billingClinic(quint16 clinicId, bool withContacts);
    static bool codeHasVat(const QByteArray &code, quint8 clinicId);
    // A code of the adult treatment benefit in the firm's own price list.
    static bool isBenefitCode(const QByteArray &code);
    // Code to text of one list of the fund's RTA table valid for the key.
    static Data::StringMap rtaCodes(const QString &group, bool numericOrder, const QString &key);
    static QMap<quint8, QString> appTypeNames();
    static QString appProfileName(const QByteArray &code);
    static QString appDReasonName(quint8 code);
    static QString payTypeName(quint8 code);
    static QMap<quint8, QString> cashDeskNames();
    static QString cashDeskName(quint8 id);
    static QString priceListItemName(const QString &code);
    static quint8 priceCodeVisitType(const QByteArray &code);
    static bool isPriceCodeType20Or30(const QByteArray &code);
    QByteArray hkSubCode(const QByteArray &code);
    bool isHkPriceCode(const QByteArray &code);
    bool hasHkTypeBit2(const QByteArray &code);
    bool hasHkTypeBits1Or4(const QByteArray &code);
    static QMap<uint, QString> columnsToMap(QAbstractItemModel *model, int keyColumn, int valueColumn);
    static Data::Assistant assistant(quint16 id, bool idAsName);
    static Data::User doctor(quint16 id, bool idAsName);
    static Data::User deletedUserBySsid(const QString &ssid);
    static Data::User userByName(const QString &userName);

private:
    QSqlQueryModel *queryModel(const QString &key, const std::function<void(QSqlQueryModel *)> &fill);
    // A model of one fixed statement.
    QSqlQueryModel *sqlModel(const QString &key, const QString &sql);
    QSqlQueryModelEx *userModel(const QString &key, const QString &sql);
    QSqlTableModel *tableModel(const QString &key, const QString &table);
    QSqlQueryModelEx *sharedUserModel(const QString &key);

    CompanyModel *m_companyModel;
    QSqlTableModelEx *m_patientsComboModel;
    AssistantModel *m_assistantModel = nullptr;
    ClinicListModel *m_clinicListModel = nullptr;
    ClinicZeroBankModel *m_clinicZeroBankModel = nullptr;
    CountryModel *m_euCountryModel = nullptr;
    CountryModel *m_countryModel = nullptr;
    DoctorListModel *m_doctorListModel = nullptr;
    DoctorsTreeModel *m_doctorsTreeModel = nullptr;
    RegionModel *m_regionModel = nullptr;
    RegionOtherModel *m_regionOtherModel = nullptr;
    DocumentsModel *m_documentsModel = nullptr;
    PriceListVisitModel *m_priceListVisitModel = nullptr;
    PriceGroupsModel *m_priceGroupsModel = nullptr;
    PriceListFullModel *m_codesModels[3] = {nullptr, nullptr, nullptr};
    HPAppReasonModel *m_hpAppReasonModel = nullptr;
    HPAppReasonModel *m_hpAppReasonEditModel = nullptr;
    PatientListModel *m_patientListModel = nullptr;
    RhkModel *m_rhkModel = nullptr;
    MessageTemplatesModel *m_messageTemplatesModel = nullptr;
    MassMessageListModel *m_massMessageListModel = nullptr;
    ReminderModel *m_reminderModel = nullptr;
    UserRhkModel *m_userRhkModel = nullptr;
    NomescoModel *m_nomescoModel = nullptr;
    DrugsAgentModel *m_drugsAgentModel = nullptr;
    DrugsDrugModel *m_drugsDrugModel = nullptr;
    DrugsDeviceModel *m_drugsDeviceModel = nullptr;
    DrugsDeviceGroupModel *m_drugsDeviceGroupModel = nullptr;
    // Models by name, and how each is filled again at the next login.
    QHash<QString, QObject *> m_models;
    QHash<QObject *, std::function<void()>> m_refills;
    QMap<uint, QString> m_clinicNames;
};

// Whether the price list holds the code as a live item.
bool priceListCodeExists(const QString &code);
