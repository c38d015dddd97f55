#include "data/core/registry.h"

#include "data/core/jsonfields.h"
#include "data/core/listjson.h"
#include "data/core/typeentry.h"
#include "data/core/variantjson.h"

#include <QHash>

#include <ctime>


namespace Data {

namespace Registry {

// The order in which registerTypes() registers the data types.
const QStringList &registrationOrder()
{
    static const QStringList order{
        "Data::Animal", "Data::AnimalList", "Data::AnimalOwner", "Data::AnimalOwnerList",
        "Data::AnimalAppTreatment", "Data::AnimalAppTreatmentList", "Data::AnimalAppoint",
        "Data::AnimalAppointList", "Data::Appoint", "Data::AppointList", "Data::Assistant",
        "Data::AssistantList", "Data::AuthMethod", "Data::Bill", "Data::BillRow", "Data::BillList",
        "Data::BillPart", "Data::BillPartList", "Data::BillPayment", "Data::BillPaymentList",
        "Data::BillStatus", "Data::BillStatusList", "Data::Blob", "Data::BlobList", "Data::BroadcastMessage",
        "Data::CalendarRoom", "Data::CalendarRoomList", "Data::CashDesk", "Data::CashDeskList",
        "Data::CitoBasketImportResult", "Data::CitoBasketImportResultList", "Data::ClientStatus",
        "Data::Clinic", "Data::ClinicBankAccount", "Data::ClinicList", "Data::ClinicBankAccountList",
        "Data::ClinicIdList", "Data::Common", "Data::Company", "Data::CompanyList", "Data::Contract",
        "Data::ContractList", "Data::Country", "Data::CountryList", "Data::Directive", "Data::DirectiveAnswer",
        "Data::DirectiveAnswerList", "Data::DirectiveList", "Data::Document", "Data::DocumentList",
        "Data::Drug", "Data::DrugList", "Data::DrugAgent", "Data::DrugAgentList", "Data::EtervisResource",
        "Data::EtervisResourceList", "Data::EtervisResourceDoctor", "Data::EtervisResourceDoctorList",
        "Data::ExportOption", "Data::ExportOptionList", "Data::Favorites", "Data::FavoritesList",
        "Data::FileData", "Data::FileDataList", "Data::HKPackage", "Data::HKPackageList",
        "Data::HKPackageStatus", "Data::HPAppReason", "Data::HPAppReasonList", "Data::HPAppReasonAssignment",
        "Data::HPAppReasonAssignmentList", "Data::Image", "Data::ImageList", "Data::Injured", "Data::IpAccess",
        "Data::IpAccessList", "Data::Language", "Data::LanguageMap", "Data::LanguageMapToInt",
        "Data::MassMessage", "Data::MassMessageList", "Data::Material", "Data::MaterialList",
        "Data::MessageTemplate", "Data::MessageTemplateList", "Data::Nomesco", "Data::NomescoList",
        "Data::OidId", "Data::OidIdList", "Data::Patient", "Data::Patient::FetchType", "Data::PatientFilters",
        "Data::PatientList", "Data::PatientSort", "Data::PatientSortRule", "Data::Price", "Data::PriceList",
        "Data::Proof", "Data::ProofList", "Data::PriceListMaster", "Data::PriceListMasterList",
        "Data::Question", "Data::QuestionList", "Data::QuickList", "Data::Recipe", "Data::RecipeList",
        "Data::Region", "Data::RegionList", "Data::RegionOther", "Data::RegionOtherList", "Data::Reserved",
        "Data::ReservedList", "Data::Reminder", "Data::ReminderList", "Data::Rhk10", "Data::Rhk10List",
        "Data::RhkFavorite", "Data::RhkFavoritesList", "Data::Salary", "Data::SalaryList",
        "Data::ServerMessage", "Data::Setting", "Data::SettingList", "Data::SMS", "Data::SMSList",
        "Data::StreamConfig", "Data::StringMap", "Data::StringMapList", "Data::SystemDiagnosticMessage",
        "Data::Tables", "Data::TablesList", "Data::Tooth", "Data::ToothActions", "Data::ToothActionsList",
        "Data::ToothActionsFavorite", "Data::ToothActionsFavoritesList", "Data::ToothCanalParameters",
        "Data::ToothList", "Data::ToothParameters", "Data::ToothParametersList", "Data::ToothMaterial",
        "Data::ToothMaterialList", "Data::ToothVisit", "Data::ToothVisitList", "Data::Transaction",
        "Data::TransactionList", "Data::TVL", "Data::TVLList", "Data::User", "Data::UserList",
        "Data::WorkScheduleItem", "Data::WorkScheduleItemList", "Data::WorkScheduleProfile",
        "Data::WorkScheduleProfileList", "Data::WorkScheduleTimeSlot", "Data::WorkScheduleTimeSlotNote",
        "Data::WorkScheduleTimeSlotList", "Data::WorkScheduleTimeSlotNoteList", "Data::XrayData",
        "Data::XRayRooms", "Data::XRayRoomsList", "Data::EtervisRow", "Data::EtervisRowList",
        "Data::LogDataRow", "Data::LogDataRowList", "Data::PatientPrePay", "Data::PatientPrePayList",
        "Data::RadiologyDevice", "Data::RadiologyDeviceList", "Data::Anamnesis", "QList<quint8>",
        // Registered after the rest, so that every earlier type keeps its id.
        "Data::HKLimit", "Data::HKLimitList",
    };
    return order;
}

// The supplier's record types, under bare names, in the order registerCitoTypes() uses.
const QStringList &citoRegistrationOrder()
{
    static const QStringList order{
        "AgreementProduct", "AgreementProductList", "BackOrderItem", "BackOrderItemList",
        "BasketEmptyResponse", "BasketHeader", "BasketItemChangeResponse", "BasketItem", "BasketItemList",
        "BasketMessage", "BasketMessageList", "BasketOrderFillResponse", "BasketSubmitResponse", "Client",
        "ClientList", "DocumentHeader", "DocumentHeaderList", "DocumentItem", "DocumentItemList", "Product",
        "ProductList", "ProductGroup", "ProductGroupList", "ProductServiceGroup", "ProductServiceGroupList",
        "Response", "SpecialOffer", "SpecialOfferProduct", "SpecialOfferProductList",
    };
    return order;
}

namespace {

struct Index
{
    QHash<QString, const Entry *> byName;      // "Data::Patient"
    QHash<QString, const Entry *> byTypedName; // "Patient"
    QHash<int, const Entry *> byTypeId;
};

const Index &index()
{
    static const Index built = [] {
        Index index;
        for (const Entry &entry : entries()) {
            const QString name = QString::fromLatin1(entry.name);
            index.byName.insert(name, &entry);
            if (entry.read)
                index.byTypedName.insert(typedName(entry.name), &entry);
            index.byTypeId.insert(entry.typeId(), &entry);
        }
        return index;
    }();
    return built;
}

void registerInOrder(const QStringList &order, const QVector<Entry> &table)
{
    QHash<QString, const Entry *> byName;
    for (const Entry &entry : table)
        byName.insert(QString::fromLatin1(entry.name), &entry);
    for (const QString &name : order) {
        const Entry *entry = byName.value(name);
        if (entry && entry->registerType)
            entry->registerType();
    }
}

} // namespace

const Entry *findByTypeId(int typeId)
{
    return index().byTypeId.value(typeId);
}

const Entry *findByTypedName(const QString &typeName)
{
    return index().byTypedName.value(typeName);
}

} // namespace Registry

void registerTypes()
{
    // Every program sets up its data here first. Without TZ, the C library checks the zone
    // file again on each local time conversion, a file status call per date read or written.
    // Named once as the system's own default, the zone stays the same and is read only once.
    // An empty TZ is the C library's UTC, not the default: it stays.
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        ::tzset();
    }
    Registry::registerInOrder(Registry::registrationOrder(), Registry::entries());
}

void registerCitoTypes()
{
    Registry::registerInOrder(Registry::citoRegistrationOrder(), Registry::citoEntries());
}

namespace {

bool readStringList(const QJsonValue &data, QVariant &out)
{
    QStringList texts;
    fromJson<QString>(data, texts, [](const QJsonValue &v, QString &s) { return fromJson(v, s); });
    out = texts;
    return true;
}

bool readUInt(const QJsonValue &data, QVariant &out)
{
    out = QVariant::fromValue(quint32(jsonInt(data)));
    return true;
}

bool readString(const QJsonValue &data, QVariant &out)
{
    QString text;
    const bool ok = fromJson(data, text);
    out = text;
    return ok;
}

bool readBytes(const QJsonValue &data, QVariant &out)
{
    QList<quint8> bytes;
    fromJson<quint8>(data, bytes, [](const QJsonValue &v, quint8 &b) {
        b = quint8(jsonInt(v));
        return v.isDouble();
    });
    out = QVariant::fromValue(bytes);
    return true;
}

bool readHash(const QJsonValue &data, QVariant &out)
{
    QVariantHash hash;
    fromJsonHash(data, hash);
    out = hash;
    return true;
}

} // namespace

bool registryRead(const QString &typeName, const QJsonValue &data, QVariant &out)
{
    using BuiltIn = bool (*)(const QJsonValue &, QVariant &);
    static const QHash<QString, BuiltIn> builtIns{
        {QStringLiteral("StringList"), &readStringList}, {QStringLiteral("uint"), &readUInt},
        {QStringLiteral("string"), &readString},         {QStringLiteral("QList<uchar>"), &readBytes},
        {QStringLiteral("QVariantHash"), &readHash},
    };
    if (const Registry::Entry *entry = Registry::findByTypedName(typeName))
        return entry->read(data, out);
    if (const BuiltIn read = builtIns.value(typeName))
        return read(data, out);
    // A name the registry does not read: the data as a map.
    QVariantMap map;
    fromJsonObject(data, map);
    out = map;
    return true;
}

} // namespace Data

namespace Data::Registry {

Entry bytes()
{
    Entry e;
    e.name = "QList<quint8>";
    e.typeId = &typeIdOf<QList<quint8>>;
    e.registerType = +[] {
        registerStreamOperators<QList<quint8>>(qRegisterMetaType<QList<quint8>>("QList<quint8>"));
    };
    e.write = +[](const QVariant &v, int) -> QJsonValue {
        return toJson<quint8>(v.value<QList<quint8>>(), [](const quint8 &b) { return QJsonValue(int(b)); });
    };
    return e;
}

Entry variantHashList()
{
    Entry e;
    e.name = "QList<QVariantHash>";
    e.typeId = &typeIdOf<QList<QVariantHash>>;
    e.write = +[](const QVariant &v, int flags) -> QJsonValue {
        return toJson<QVariantHash>(v.value<QList<QVariantHash>>(),
                                    [flags](const QVariantHash &hash) { return toJson(hash, flags); });
    };
    return e;
}

} // namespace Data::Registry
