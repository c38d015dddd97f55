/*
 * Moves prescriptions between their storage forms and turns an XML record of the national service
 * into a Recipe. Two tables of member pointers drive the JSON and stream code, so reading and
 * writing in one format share one field list. fromPrescriptionRecord goes another way: it pulls
 * values out of the XML by path through a small reader, settles the kind of drug first, and lets
 * that kind choose which paths are read and where they land. A new member has to be added to both
 * tables and to operator== by hand, as nothing here ties the three lists together.
 */
#include "data/records/recipe.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/xmlpath.h"

#include <QDomElement>

#include <tuple>

namespace Data {

namespace {

// Pairs each JSON key with the member it fills; fromJson and toJson both use it, so the keys
// cannot drift apart. A member left out of this table would be neither read nor written.
const Fields::JsonFields<Recipe> &recipeJsonFields()
{
    // A function-local static is built on the first call and then reused, which also keeps it
    // independent of the order in which other global objects are initialised.
    static const Fields::JsonFields<Recipe> fields{
        {"m_recipeId", &Recipe::m_recipeId},
        {"m_appointId", &Recipe::m_appointId},
        {"m_clientId", &Recipe::m_clientId},
        {"m_clientAddressCode", &Recipe::m_clientAddressCode},
        {"m_createdBy", &Recipe::m_createdBy},
        {"m_deletedBy", &Recipe::m_deletedBy},
        {"m_clientAgeYear", &Recipe::m_clientAgeYear},
        {"m_clientAgeMonth", &Recipe::m_clientAgeMonth},
        {"m_discountCode", &Recipe::m_discountCode},
        {"m_noWork", &Recipe::m_noWork},
        {"m_repeat", &Recipe::m_repeat},
        {"m_valid", &Recipe::m_valid},
        {"m_clientSex", &Recipe::m_clientSex},
        {"m_recipeNumber", &Recipe::m_recipeNumber},
        {"m_clientCode", &Recipe::m_clientCode},
        {"m_clientHKCode", &Recipe::m_clientHKCode},
        {"m_diagnoseCode", &Recipe::m_diagnoseCode},
        {"m_doctorCode", &Recipe::m_doctorCode},
        {"m_doctorPhone", &Recipe::m_doctorPhone},
        {"m_doctorSpeciality", &Recipe::m_doctorSpeciality},
        {"m_clinicRegNo", &Recipe::m_clinicRegNo},
        {"m_clientCountry", &Recipe::m_clientCountry},
        {"m_clientName", &Recipe::m_clientName},
        {"m_clientFirstName", &Recipe::m_clientFirstName},
        {"m_clientLastName", &Recipe::m_clientLastName},
        {"m_clientAddress", &Recipe::m_clientAddress},
        {"m_dosage", &Recipe::m_dosage},
        {"m_doctorName", &Recipe::m_doctorName},
        {"m_clinicInfo", &Recipe::m_clinicInfo},
        {"m_deletedComment", &Recipe::m_deletedComment},
        {"m_replaceableCode", &Recipe::m_replaceableCode},
        {"m_replaceableReason", &Recipe::m_replaceableReason},
        {"m_info", &Recipe::m_info},
        {"m_treatmentType", &Recipe::m_treatmentType},
        {"m_treatmentLength", &Recipe::m_treatmentLength},
        {"m_treatmentUnit", &Recipe::m_treatmentUnit},
        {"m_treatmentTimeUnit", &Recipe::m_treatmentTimeUnit},
        {"m_diagnoseDesc", &Recipe::m_diagnoseDesc},
        {"m_status", &Recipe::m_status},
        {"m_createdTime", &Recipe::m_createdTime},
        {"m_deletedTime", &Recipe::m_deletedTime},
        {"m_clientDOB", &Recipe::m_clientDOB},
        {"m_treatmentAmount", &Recipe::m_treatmentAmount},
        {"m_treatmentTimes", &Recipe::m_treatmentTimes},
        {"m_xtee", &Recipe::m_xtee},
        {"m_doctorAgree", &Recipe::m_doctorAgree},
        {"m_drug", &Recipe::m_drug},
        {"m_parameters", &Recipe::m_parameters},
        {"m_action", &Recipe::m_action},
        {"m_type", &Recipe::m_type},
    };
    return fields;
}

// The status comes only from the national service and never travels in the stream.
const Fields::StreamFields<Recipe> &recipeStreamFields()
{
    // There are no keys here, so writer and reader have to agree on the order and types of these
    // entries; moving one changes the stream format. The two qint32 members at the end go through
    // asByte, while the JSON table holds them directly.
    static const Fields::StreamFields<Recipe> fields{
        &Recipe::m_recipeId,
        &Recipe::m_appointId,
        &Recipe::m_clientId,
        &Recipe::m_clientAddressCode,
        &Recipe::m_createdBy,
        &Recipe::m_deletedBy,
        &Recipe::m_clientAgeYear,
        &Recipe::m_clientAgeMonth,
        &Recipe::m_discountCode,
        &Recipe::m_noWork,
        &Recipe::m_repeat,
        &Recipe::m_valid,
        &Recipe::m_clientSex,
        &Recipe::m_recipeNumber,
        &Recipe::m_clientCode,
        &Recipe::m_clientHKCode,
        &Recipe::m_diagnoseCode,
        &Recipe::m_doctorCode,
        &Recipe::m_doctorPhone,
        &Recipe::m_doctorSpeciality,
        &Recipe::m_clinicRegNo,
        &Recipe::m_clientCountry,
        &Recipe::m_clientName,
        &Recipe::m_clientFirstName,
        &Recipe::m_clientLastName,
        &Recipe::m_clientAddress,
        &Recipe::m_dosage,
        &Recipe::m_doctorName,
        &Recipe::m_clinicInfo,
        &Recipe::m_deletedComment,
        &Recipe::m_replaceableCode,
        &Recipe::m_replaceableReason,
        &Recipe::m_info,
        &Recipe::m_treatmentType,
        &Recipe::m_treatmentLength,
        &Recipe::m_treatmentUnit,
        &Recipe::m_treatmentTimeUnit,
        &Recipe::m_diagnoseDesc,
        &Recipe::m_createdTime,
        &Recipe::m_deletedTime,
        &Recipe::m_clientDOB,
        &Recipe::m_treatmentAmount,
        &Recipe::m_treatmentTimes,
        &Recipe::m_xtee,
        &Recipe::m_doctorAgree,
        &Recipe::m_drug,
        &Recipe::m_parameters,
        Fields::asByte(&Recipe::m_action),
        Fields::asByte(&Recipe::m_type),
    };
    return fields;
}

// Reading one prescription element of the national service's answer.
class PrescriptionReader
{
public:
    explicit PrescriptionReader(const QDomElement &element) : m_element(element) {}

    // The path is wrapped as Latin-1 without conversion, so callers pass plain literals.
    QString text(const char *path) const { return xmlPathText(m_element, QLatin1String(path)); }
    // A text that is not a number, an empty one included, gives 0 rather than an error; real()
    // behaves the same way. Callers therefore cannot tell a missing number from a written zero.
    int number(const char *path) const { return text(path).toInt(); }
    double real(const char *path) const { return text(path).toDouble(); }
    // Our byte fields hold UTF-8 text everywhere else, so units such as "µg" stay readable.
    QByteArray bytes(const char *path) const { return text(path).toUtf8(); }
    // A text that does not match this pattern exactly yields an invalid QDate.
    QDate date(const char *path) const { return QDate::fromString(text(path), QStringLiteral("yyyy-MM-dd")); }
    QDomElement element(const char *path) const { return xmlPathElement(m_element, QLatin1String(path)); }
    // Tests for the element itself, so an element that is present but empty still counts.
    bool has(const char *path) const { return !element(path).isNull(); }

private:
    QDomElement m_element;
};

} // namespace

Recipe::~Recipe() = default;

bool Recipe::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, recipeJsonFields());
}

QJsonValue Recipe::toJson(int flags) const
{
    return Fields::writeJson(*this, recipeJsonFields(), flags);
}

int Recipe::id() const { return int(m_recipeId); }
int Recipe::patientId() const { return int(m_clientId); }
QString Recipe::title() const { return QStringLiteral("Retsept"); }

QString Recipe::parameter(const QString &key) const
{
    // value() leaves the map alone when the key is missing. Adding an empty entry on lookup would
    // change what operator== compares and what is saved.
    return m_parameters.value(key);
}

void Recipe::setParameter(const QString &key, const QString &value)
{
    // Replaces the old value of an existing key. An empty value is stored as well, unlike in
    // setParameterOrRemove, so the key then exists with nothing in it.
    m_parameters.insert(key, value);
}

void Recipe::setParameterOrRemove(const QString &key, const QString &value)
{
    if (value.isEmpty())
        m_parameters.remove(key);
    else
        m_parameters.insert(key, value);
}

// Starts from a default Recipe and fills in what the record offers. The local ids, such as
// m_recipeId and m_clientId, are not touched and stay 0, so a caller that needs them has to set
// them afterwards.
Recipe Recipe::fromPrescriptionRecord(const QDomElement &record)
{
    const PrescriptionReader in(record);
    Recipe recipe;
    Drug drug;
    // Type 0 is the digital kind and already the default; m_xtee is not, it starts out as false.
    recipe.m_type = 0;
    recipe.m_xtee = true;

    const int kind = in.number("retseptiLiik");
    // Kind 2 sets only the narcotic flag. The type is still chosen by the chain below, so a
    // narcotic can end up as any type there except MedicalDevice.
    if (kind == 2)
        drug.setDrugNarco(true);
    // The order of the tests decides mixed records: kind 3 wins over any text, and a record with
    // both an extemporaneous description and a reason code becomes Extemporaneous. With neither
    // text it is taken as an active substance.
    if (kind == 3)
        drug.setType(Drug::MedicalDevice);
    else if (!in.text("ekstemporaal_kirjeldus").isEmpty())
        drug.setType(Drug::Extemporaneous);
    else if (!in.text("asendamatuse_pohjus_kood").isEmpty())
        drug.setType(Drug::MedicinalProduct);
    else
        drug.setType(Drug::ActiveSubstance);

    recipe.m_recipeNumber = in.bytes("retseptinumber");
    recipe.m_clientFirstName = in.text("eesnimi");
    recipe.m_clientLastName = in.text("perenimi");
    recipe.m_clientCode = in.bytes("isikukood");
    recipe.m_clientDOB = in.date("synniaeg");
    // The text holds a date alone, so the time part becomes midnight.
    recipe.m_createdTime = QDateTime::fromString(in.text("koostatud"), QStringLiteral("yyyy-MM-dd"));
    // Validity is stored as a number of days with both ends counted, hence the + 1: created on the
    // 1st and valid until the 30th of the same month gives 29 + 1 = 30. m_createdTime has to be
    // set before this line.
    recipe.m_valid = quint8(recipe.m_createdTime.date().daysTo(in.date("kehtiv_kuni")) + 1);
    recipe.m_repeat = quint8(in.number("kordsus"));

    recipe.m_doctorName = in.text("koostaja/dr_nimi");
    recipe.m_doctorCode = in.bytes("koostaja/dr_kood");
    recipe.m_doctorSpeciality = in.bytes("koostaja/dr_eriala");
    recipe.m_doctorPhone = in.bytes("koostaja/dr_telefon");
    // Stored even when the service gives no address, so the "email" key is present in each recipe
    // built here.
    recipe.setParameter(QStringLiteral("email"), in.text("koostaja/dr_email"));
    recipe.m_clinicRegNo = in.bytes("koostaja/tto_kood");
    recipe.m_clinicInfo = in.text("koostaja/tto_nimi");
    recipe.m_diagnoseCode = in.bytes("diagnoosiKood");

    // Read back once the type is settled; the branches below rely on it, so the type must not
    // change after this point.
    const int drugKind = drug.type();
    // The presence of r_raviandmed tells the full form from the short one. The short form leaves
    // amounts, units, form and discount at their defaults, while the dosage and course further
    // down are read for both.
    if (!in.has("r_raviandmed")) {
        // The short form of a list: names only.
        if (drugKind == Drug::MedicalDevice) {
            drug.setATCname(in.text("ravimvorm/ravimvormiNimetus"));
        } else {
            const QString name = in.text("toimeaine/ATCNimi") + QLatin1Char('/') + in.text("preparaatNimetus");
            // With both names empty the joined text is just "/", and the form's name is used
            // instead. With one name missing the slash stays, as in "A/" or "/B".
            drug.setATCname(name == QLatin1String("/") ? in.text("ravimvorm/ravimvormiNimetus") : name);
        }
    } else {
        if (drugKind == Drug::Extemporaneous) {
            drug.setATCname(in.text("ekstemporaal_kirjeldus"));
        } else if (drugKind == Drug::MedicalDevice) {
            drug.setDrugName(in.text("r_raviandmed/preparaatNimetus"));
            // The form code serves as the ATC code of a device; the same element is read again
            // below as the numeric form id.
            drug.setATCcode(in.bytes("r_raviandmed/ravimvormiKood"));
            drug.setATCname(in.text("r_raviandmed/ravimvormiNimetus"));
            drug.setDrugContentAmount(in.real("r_raviandmed/preparaadi_kogus"));
            drug.setDrugUnitTotal(in.bytes("r_raviandmed/yhikute_kogus"));
            drug.setDrugContentUnit(in.bytes("r_raviandmed/yhikute_yhik"));
        } else {
            // A medicinal product gets these extra values and then shares the rest with an active
            // substance, which has no product name or id.
            if (drugKind == Drug::MedicinalProduct) {
                drug.setDrugName(in.text("r_raviandmed/preparaatNimetus"));
                drug.setDrugId(quint32(in.number("r_raviandmed/preparaatKood")));
                recipe.m_replaceableCode = in.text("asendamatuse_pohjus_kood");
                const QString licenceCode = in.text("myygiluba/taotluse_pohjus_kood");
                // An empty application reason code means the drug is licensed. Otherwise the code
                // itself is kept as the "licCode" parameter.
                drug.setDrugLicenced(licenceCode.isEmpty());
                if (!drug.drugLicenced())
                    recipe.setParameter(QStringLiteral("licCode"), licenceCode);
            }
            drug.setATCcode(in.bytes("r_raviandmed/toimeaine/ATCKood"));
            drug.setATCname(in.text("r_raviandmed/toimeaine/ATCNimi"));
            drug.setDrugContentAmount(in.real("r_raviandmed/preparaadi_kogus"));
            drug.setDrugUnitTotal(in.bytes("r_raviandmed/yhikute_kogus"));
            drug.setDrugContentUnit(in.bytes("r_raviandmed/yhikute_yhik"));
            QStringList amounts;
            const QDomElement agents = in.element("r_raviandmed/toimeaine/toimeained");
            // Agents of 500 and 30 give "500+30". An agent with an empty content still adds its
            // place, giving "500+", so positions match the agents. A missing list gives a null
            // element, the loop does not run and the amount stays empty.
            for (QDomElement agent = agents.firstChildElement(); !agent.isNull(); agent = agent.nextSiblingElement())
                amounts.append(xmlPathText(agent, QStringLiteral("toimeaine_sisaldus")));
            drug.setATCamount(amounts.join(QLatin1Char('+')).toUtf8());
        }
        drug.setFormId(in.number("r_raviandmed/ravimvormiKood"));
        drug.setDrugForm(in.text("r_raviandmed/ravimvormiNimetus"));
        recipe.m_discountCode = quint8(in.number("r_raviandmed/soodusmaar"));
    }

    // One source text goes to one of two members, so the other stays null.
    if (drugKind == Drug::Extemporaneous)
        recipe.m_info = in.text("selgitus");
    else
        recipe.m_dosage = in.text("selgitus");
    // Anything but "F", a missing value included, counts as a continuous course.
    recipe.m_treatmentType = in.text("annustamine/ravikuuri_tyyp") == QLatin1String("F")
        ? QStringLiteral("Fiskeeritud")
        : QStringLiteral("Pidev");
    recipe.m_treatmentLength = in.text("annustamine/ravikuuri_pikkus");
    // An empty text gives 0 here, which replaces the member's default of 1.0; the same goes for
    // m_treatmentTimes.
    recipe.m_treatmentAmount = in.real("annustamine/tykke");
    recipe.m_treatmentUnit = in.text("annustamine/tykke_yhik");
    recipe.m_treatmentTimes = in.real("annustamine/kordi");
    recipe.m_treatmentTimeUnit = in.text("annustamine/ajayhik");
    recipe.m_status = in.text("staatus");

    // The drug is built in a local and handed over here, so its setters have to run before this
    // line.
    recipe.m_drug = drug;
    return recipe;
}

bool Recipe::operator==(const Recipe &other) const
{
    // One lambda serves both sides, so the members are compared in the same order. The tuples hold
    // references, not copies, and the parameters are cast to their QMap base to use its
    // comparison. The status is compared too although the stream omits it, so a recipe with a
    // status differs from a fresh one read back from the stream.
    const auto members = [](const Recipe &r) {
        return std::tie(r.m_recipeId, r.m_appointId, r.m_clientId, r.m_clientAddressCode, r.m_createdBy,
                        r.m_deletedBy, r.m_clientAgeYear, r.m_clientAgeMonth, r.m_discountCode, r.m_noWork,
                        r.m_repeat, r.m_valid, r.m_clientSex, r.m_recipeNumber, r.m_clientCode, r.m_clientHKCode,
                        r.m_diagnoseCode, r.m_doctorCode, r.m_doctorPhone, r.m_doctorSpeciality, r.m_clinicRegNo,
                        r.m_clientCountry, r.m_clientName, r.m_clientFirstName, r.m_clientLastName,
                        r.m_clientAddress, r.m_dosage, r.m_doctorName, r.m_clinicInfo, r.m_deletedComment,
                        r.m_replaceableCode, r.m_replaceableReason, r.m_info, r.m_treatmentType,
                        r.m_treatmentLength, r.m_treatmentUnit, r.m_treatmentTimeUnit, r.m_diagnoseDesc,
                        r.m_status, r.m_createdTime, r.m_deletedTime, r.m_clientDOB, r.m_treatmentAmount,
                        r.m_treatmentTimes, r.m_xtee, r.m_doctorAgree, r.m_drug,
                        static_cast<const QMap<QString, QString> &>(r.m_parameters), r.m_action, r.m_type);
    };
    return members(*this) == members(other);
}

QDataStream &operator<<(QDataStream &stream, const Recipe &recipe)
{
    Fields::save(stream, recipe, recipeStreamFields());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Recipe &recipe)
{
    Fields::load(stream, recipe, recipeStreamFields());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const RecipeList &list)
{
    // The cast picks Qt's operator for QList. Without it the call would resolve to this same
    // function and recurse without end.
    return stream << static_cast<const QList<Recipe> &>(list);
}

QDataStream &operator>>(QDataStream &stream, RecipeList &list)
{
    // Fills the base list in place through Stream::read; RecipeList adds no members of its own, so
    // nothing else needs restoring.
    Stream::read(stream, static_cast<QList<Recipe> &>(list));
    return stream;
}

} // namespace Data
