// The table of every data type the library knows: how each is registered, written and read.
// A new record is added here, in one line.

#include "data/core/blob.h"
#include "data/core/common.h"
#include "data/core/enumtexts.h"
#include "data/core/stringmap.h"
#include "data/core/typeentry.h"
#include "data/records/anamnesis.h"
#include "data/records/animal.h"
#include "data/records/appoint.h"
#include "data/records/calendarroom.h"
#include "data/records/cashdesk.h"
#include "data/records/clinic.h"
#include "data/records/contract.h"
#include "data/records/country.h"
#include "data/records/directive.h"
#include "data/records/directiveanswer.h"
#include "data/records/drug.h"
#include "data/records/etervis.h"
#include "data/records/exportoption.h"
#include "data/records/favorites.h"
#include "data/records/healthfund.h"
#include "data/records/hpappreason.h"
#include "data/records/image.h"
#include "data/records/ipaccess.h"
#include "data/records/language.h"
#include "data/records/material.h"
#include "data/records/message.h"
#include "data/records/patient.h"
#include "data/records/price.h"
#include "data/records/proof.h"
#include "data/records/rawaddress.h"
#include "data/records/recipe.h"
#include "data/records/region.h"
#include "data/records/reserved.h"
#include "data/records/servermessage.h"
#include "data/records/setting.h"
#include "data/records/sms.h"
#include "data/records/tables.h"
#include "data/records/tooth.h"
#include "data/records/toothactions.h"
#include "data/records/toothvisit.h"
#include "data/records/transaction.h"
#include "data/records/treatmentplan.h"
#include "data/records/tvl.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/records/xraydata.h"
#include "data/records/xrayrooms.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/stream/streamconfig.h"
#include "data/supplier/citorecords.h"

namespace Data::Registry {

// Builds the main table of data types, one Entry per row, and hands it out by const reference; a
// sibling function does the same for the Cito types in a table of its own. Each row pairs a C++
// type with the text name it goes by, and the helper chosen for the row decides what kind of Entry
// comes out. Wrappers such as beforeMain, notRead and metaTypeOnly take a finished Entry and pass
// on an adjusted one. Both tables are built on the first call and shared by later callers, so no
// set-up call has to come first.
const QVector<Entry> &entries()
{
    // Being a function-local static, the table is filled when control first gets here, so code
    // that runs during static initialisation in another source file still finds it complete; a
    // namespace-scope vector would depend on initialisation order. Threads arriving together wait
    // for one of them to finish building. The helpers called in the rows must therefore not call
    // entries() themselves, since re-entering the initialisation is undefined behaviour. The
    // compiler does not compare a row's string with its template argument:
    // record<Appoint>("Data::Apoint") would still build, so check both halves. Nested types carry
    // their full path, as in "Data::Patient::FetchType".
    static const QVector<Entry> table{
        streamOnly<AuthMethod>("Data::AuthMethod"),
        streamOnly<Blob>("Data::Blob"),
        list<BlobList>("Data::BlobList"),
        streamOnly<Common>("Data::Common"),
        record<StringMap>("Data::StringMap"),
        list<StringMapList>("Data::StringMapList"),
        beforeMain(record<Request>("Data::Request")),
        beforeMain(record<Response>("Data::Response")),
        record<StreamConfig>("Data::StreamConfig"),
        bytes(),
        variantHashList(),

        // patients, users, clinics, appointments and the link's own records
        record<Appoint>("Data::Appoint"),
        list<AppointList>("Data::AppointList"),
        record<ClientStatus>("Data::ClientStatus"),
        record<Clinic>("Data::Clinic"),
        streamOnly<ClinicBankAccount>("Data::ClinicBankAccount"),
        list<ClinicList>("Data::ClinicList"),
        record<ClinicBankAccountList>("Data::ClinicBankAccountList"),
        notRead(clinicIdList()),
        record<Patient>("Data::Patient"),
        streamOnly<Patient::FetchType>("Data::Patient::FetchType"),
        patientFilters(),
        list<PatientList>("Data::PatientList"),
        list<PatientSort>("Data::PatientSort"),
        record<PatientSortRule>("Data::PatientSortRule"),
        record<ServerMessage>("Data::ServerMessage"),
        record<SystemDiagnosticMessage>("Data::SystemDiagnosticMessage"),
        record<User>("Data::User"),
        record<UserList>("Data::UserList"),

        // billing and referrals
        billEntry(),
        record<BillRow>("Data::BillRow"),
        billListEntry(),
        record<BillPart>("Data::BillPart"),
        record<BillPartList>("Data::BillPartList"),
        record<BillPayment>("Data::BillPayment"),
        record<BillPaymentList>("Data::BillPaymentList"),
        record<BillStatus>("Data::BillStatus"),
        record<BillStatusList>("Data::BillStatusList"),
        metaTypeOnly(record<BillRowList>("Data::BillRowList")),
        record<Directive>("Data::Directive"),
        list<DirectiveList>("Data::DirectiveList"),
        record<Transaction>("Data::Transaction"),
        record<TransactionList>("Data::TransactionList"),

        // drugs, prescriptions, treatment plans, materials, rooms and messages
        record<CalendarRoom>("Data::CalendarRoom"),
        record<CalendarRoomList>("Data::CalendarRoomList"),
        record<CashDesk>("Data::CashDesk"),
        list<CashDeskList>("Data::CashDeskList"),
        record<Country>("Data::Country"),
        list<CountryList>("Data::CountryList"),
        record<Drug>("Data::Drug"),
        list<DrugList>("Data::DrugList"),
        record<DrugAgent>("Data::DrugAgent"),
        record<DrugAgentList>("Data::DrugAgentList"),
        record<ExportOption>("Data::ExportOption"),
        list<ExportOptionList>("Data::ExportOptionList"),
        record<BroadcastMessage>("Data::BroadcastMessage"),
        record<Material>("Data::Material"),
        record<MaterialList>("Data::MaterialList"),
        beforeMain(record<Message>("Data::Message")),
        beforeMain(list<MessageList>("Data::MessageList")),
        record<Recipe>("Data::Recipe"),
        list<RecipeList>("Data::RecipeList"),
        beforeMain(record<TreatmentPlan>("Data::TreatmentPlan")),
        beforeMain(list<TreatmentPlanList>("Data::TreatmentPlanList")),

        // settings, companies, assistants, action log, files and images, prices, regions, code tables
        record<Setting>("Data::Setting"),
        list<SettingList>("Data::SettingList"),
        record<Company>("Data::Company"),
        list<CompanyList>("Data::CompanyList"),
        record<Assistant>("Data::Assistant"),
        list<AssistantList>("Data::AssistantList"),
        record<LogDataRow>("Data::LogDataRow"),
        list<LogDataRowList>("Data::LogDataRowList"),
        record<FileData>("Data::FileData"),
        list<FileDataList>("Data::FileDataList"),
        record<Document>("Data::Document"),
        list<DocumentList>("Data::DocumentList"),
        record<Image>("Data::Image"),
        list<ImageList>("Data::ImageList"),
        record<Price>("Data::Price"),
        record<PriceList>("Data::PriceList"),
        metaTypeOnly(record<PriceVatMap>("Data::PriceVatMap")),
        record<PriceListMaster>("Data::PriceListMaster"),
        list<PriceListMasterList>("Data::PriceListMasterList"),
        streamOnly<Nomesco>("Data::Nomesco"),
        list<NomescoList>("Data::NomescoList"),
        record<Region>("Data::Region"),
        list<RegionList>("Data::RegionList"),
        record<RegionOther>("Data::RegionOther"),
        list<RegionOtherList>("Data::RegionOtherList"),
        record<Reminder>("Data::Reminder"),
        list<ReminderList>("Data::ReminderList"),
        record<Rhk10>("Data::Rhk10"),
        list<Rhk10List>("Data::Rhk10List"),
        record<RhkFavorite>("Data::RhkFavorite"),
        list<RhkFavoritesList>("Data::RhkFavoritesList"),
        record<Salary>("Data::Salary"),
        list<SalaryList>("Data::SalaryList"),
        streamOnly<Tables>("Data::Tables"),
        list<TablesList>("Data::TablesList"),

        // teeth, tooth materials, treatment entries, tooth actions and parameters
        record<Tooth>("Data::Tooth"),
        record<ToothList>("Data::ToothList"),
        record<ToothMaterial>("Data::ToothMaterial"),
        record<ToothMaterialList>("Data::ToothMaterialList"),
        record<ToothVisit>("Data::ToothVisit"),
        record<ToothVisitList>("Data::ToothVisitList"),
        record<ToothActions>("Data::ToothActions"),
        list<ToothActionsList>("Data::ToothActionsList"),
        record<ToothActionsFavorite>("Data::ToothActionsFavorite"),
        list<ToothActionsFavoritesList>("Data::ToothActionsFavoritesList"),
        record<ToothCanalParameters>("Data::ToothCanalParameters"),
        record<ToothParameters>("Data::ToothParameters"),
        list<ToothParametersList>("Data::ToothParametersList"),

        // work schedules, referral answers, addresses, reservations, anamnesis, X-ray data
        record<WorkScheduleItem>("Data::WorkScheduleItem"),
        record<WorkScheduleItemList>("Data::WorkScheduleItemList"),
        record<WorkScheduleProfile>("Data::WorkScheduleProfile"),
        list<WorkScheduleProfileList>("Data::WorkScheduleProfileList"),
        record<WorkScheduleTimeSlot>("Data::WorkScheduleTimeSlot"),
        record<WorkScheduleTimeSlotList>("Data::WorkScheduleTimeSlotList"),
        record<WorkScheduleTimeSlotNote>("Data::WorkScheduleTimeSlotNote"),
        record<WorkScheduleTimeSlotNoteList>("Data::WorkScheduleTimeSlotNoteList"),
        record<DirectiveAnswer>("Data::DirectiveAnswer"),
        list<DirectiveAnswerList>("Data::DirectiveAnswerList"),
        metaTypeOnly(record<RawAddress>("Data::RawAddress")),
        metaTypeOnly(list<RawAddressList>("Data::RawAddressList")),
        record<XRayRooms>("Data::XRayRooms"),
        list<XRayRoomsList>("Data::XRayRoomsList"),
        record<Reserved>("Data::Reserved"),
        list<ReservedList>("Data::ReservedList"),
        record<Question>("Data::Question"),
        record<QuestionList>("Data::QuestionList"),
        record<Anamnesis>("Data::Anamnesis"),
        record<XrayData>("Data::XrayData"),
        record<RadiologyDevice>("Data::RadiologyDevice"),
        record<RadiologyDeviceList>("Data::RadiologyDeviceList"),

        // SMS, Health Insurance Fund records, contracts, sick-leave certificates, certificates and prepayments
        record<SMS>("Data::SMS"),
        list<SMSList>("Data::SMSList"),
        metaTypeOnly(record<SMSAttachment, WithoutStream>("Data::SMSAttachment")),
        record<HKLimit>("Data::HKLimit"),
        list<HKLimitList>("Data::HKLimitList"),
        record<HKPackage>("Data::HKPackage"),
        list<HKPackageList>("Data::HKPackageList"),
        record<HKPackageStatus>("Data::HKPackageStatus"),
        record<Injured>("Data::Injured"),
        record<QuickList>("Data::QuickList"),
        record<Contract>("Data::Contract"),
        list<ContractList>("Data::ContractList"),
        record<TVL>("Data::TVL"),
        list<TVLList>("Data::TVLList"),
        record<Proof>("Data::Proof"),
        list<ProofList>("Data::ProofList"),
        record<PatientPrePay>("Data::PatientPrePay"),
        record<PatientPrePayList>("Data::PatientPrePayList"),

        // favourites, message templates, online booking, e-booking, animals, IP access, mass messages, languages
        record<Favorites>("Data::Favorites"),
        list<FavoritesList>("Data::FavoritesList"),
        record<MessageTemplate>("Data::MessageTemplate"),
        list<MessageTemplateList>("Data::MessageTemplateList"),
        record<HPAppReason>("Data::HPAppReason"),
        list<HPAppReasonList>("Data::HPAppReasonList"),
        record<HPAppReasonAssignment>("Data::HPAppReasonAssignment"),
        record<HPAppReasonAssignmentList>("Data::HPAppReasonAssignmentList"),
        notRead(oidId()),
        notRead(oidIdList()),
        record<EtervisResource>("Data::EtervisResource"),
        list<EtervisResourceList>("Data::EtervisResourceList"),
        record<EtervisResourceDoctor>("Data::EtervisResourceDoctor"),
        list<EtervisResourceDoctorList>("Data::EtervisResourceDoctorList"),
        record<EtervisRow>("Data::EtervisRow"),
        list<EtervisRowList>("Data::EtervisRowList"),
        record<Animal>("Data::Animal"),
        streamOnly<AnimalList>("Data::AnimalList"),
        record<AnimalOwner>("Data::AnimalOwner"),
        streamOnly<AnimalOwnerList>("Data::AnimalOwnerList"),
        record<AnimalAppoint>("Data::AnimalAppoint"),
        streamOnly<AnimalAppointList>("Data::AnimalAppointList"),
        record<AnimalAppTreatment>("Data::AnimalAppTreatment"),
        streamOnly<AnimalAppTreatmentList>("Data::AnimalAppTreatmentList"),
        record<IpAccess>("Data::IpAccess"),
        list<IpAccessList>("Data::IpAccessList"),
        record<MassMessage>("Data::MassMessage"),
        list<MassMessageList>("Data::MassMessageList"),
        streamOnly<Language>("Data::Language"),
        streamOnly<LanguageMap>("Data::LanguageMap"),
        streamOnly<LanguageMapToInt>("Data::LanguageMapToInt"),
        record<CitoBasketImportResult>("Data::CitoBasketImportResult"),
        streamOnly<CitoBasketImportResultList>("Data::CitoBasketImportResultList"),
    };
    // Callers get the one shared vector, not a copy, in the order the rows are written: index 0 is
    // Data::AuthMethod, and a row inserted higher up shifts the index of those below it. An
    // element and its list are separate rows, Appoint and then AppointList, so adding a list type
    // takes a row of its own. The helper can't be inferred from the type's name: AppointList goes
    // through list, UserList through record and AnimalList through streamOnly. When adding a row,
    // choose the helper by how the type must be handled instead of copying the neighbour's.
    return table;
}

// Gives the Cito types a table apart from the main one. Its names carry no "Data::" prefix, so
// Cito::Response is listed as "Response" while the main table has "Data::Response"; keep the
// strings bare here, because the two name styles are what tells such a pair apart. Nothing in this
// function touches the other table, so code that needs the types of both must call both functions.
// CitoBasketImportResult and its list are not here despite their names: they are rows of the main
// table, with prefixed names.
const QVector<Entry> &citoEntries()
{
    // The Cito:: qualifier in the template argument matters. Inside this namespace a plain
    // Response means Data::Response, the type the main table registers, so
    // citoType<Response>("Response") would name the wrong class under an unchanged string. Every
    // row uses the same helper, for single items and lists alike, so there is no helper to choose
    // as in the main table. A list still needs its own row beside its element, as with Client and
    // ClientList, while types such as BasketHeader and SpecialOffer stand alone. The build happens
    // once, on the first call, independently of whether entries() has run.
    static const QVector<Entry> table{
        citoType<Cito::AgreementProduct>("AgreementProduct"),
        citoType<Cito::AgreementProductList>("AgreementProductList"),
        citoType<Cito::BackOrderItem>("BackOrderItem"),
        citoType<Cito::BackOrderItemList>("BackOrderItemList"),
        citoType<Cito::BasketEmptyResponse>("BasketEmptyResponse"),
        citoType<Cito::BasketHeader>("BasketHeader"),
        citoType<Cito::BasketItemChangeResponse>("BasketItemChangeResponse"),
        citoType<Cito::BasketItem>("BasketItem"),
        citoType<Cito::BasketItemList>("BasketItemList"),
        citoType<Cito::BasketMessage>("BasketMessage"),
        citoType<Cito::BasketMessageList>("BasketMessageList"),
        citoType<Cito::BasketOrderFillResponse>("BasketOrderFillResponse"),
        citoType<Cito::BasketSubmitResponse>("BasketSubmitResponse"),
        citoType<Cito::Client>("Client"),
        citoType<Cito::ClientList>("ClientList"),
        citoType<Cito::DocumentHeader>("DocumentHeader"),
        citoType<Cito::DocumentHeaderList>("DocumentHeaderList"),
        citoType<Cito::DocumentItem>("DocumentItem"),
        citoType<Cito::DocumentItemList>("DocumentItemList"),
        citoType<Cito::Product>("Product"),
        citoType<Cito::ProductList>("ProductList"),
        citoType<Cito::ProductGroup>("ProductGroup"),
        citoType<Cito::ProductGroupList>("ProductGroupList"),
        citoType<Cito::ProductServiceGroup>("ProductServiceGroup"),
        citoType<Cito::ProductServiceGroupList>("ProductServiceGroupList"),
        citoType<Cito::Response>("Response"),
        citoType<Cito::SpecialOffer>("SpecialOffer"),
        citoType<Cito::SpecialOfferProduct>("SpecialOfferProduct"),
        citoType<Cito::SpecialOfferProductList>("SpecialOfferProductList"),
    };
    // The reference stays valid until static objects are destroyed at exit, so callers may keep
    // it, or pointers to its rows, while the program runs; destructors of static objects that were
    // constructed before the first call run after the table is gone and must not use it. Bind the
    // result to a const reference: a plain auto variable makes an implicitly shared copy, and a
    // non-const loop over that copy detaches it and duplicates the rows. Positions count within
    // this table alone: index 0 is AgreementProduct here but AuthMethod in the main one, so an
    // index is meaningless without knowing its table.
    return table;
}

} // namespace Data::Registry
