/*
 * Implements four veterinary records: the animal, a person connected to it, its visit and a
 * treatment service of that visit. Each public class is a thin handle on a shared data object, and
 * copies share that object until one of them is written to. The data class also owns two field
 * tables, one for JSON and one for the stream, which the Fields helpers walk in both directions. A
 * new persistent field thus needs a member, an entry in each table and a term in operator==. The
 * records refer to each other by id only, and nothing here checks that such an id exists.
 */
#include "data/records/animal.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"

namespace Data {

namespace AnimalJson {
// The parameter maps go out through the variant writer, so the flags pick plain or typed texts.
template <class D>
Fields::JsonField<D> parameters(StringMap D::*m)
{
    // Both lambdas capture the member pointer by value, because the returned field outlives this
    // call. The writer passes keys through unchanged; the reader leaves the parsing to StringMap
    // and returns its result. D is deduced from the argument, so one helper serves the four data
    // classes.
    return {"m_parameters",
            [m](const D &d, int flags) { return Data::toJson(d.*m, flags, [](QString key) { return key; }); },
            [m](const QJsonValue &v, D &d) { return (d.*m).fromJson(v); }};
}
} // namespace AnimalJson

class AnimalData : public QSharedData
{
public:
    // The initialisers are needed: "new AnimalData" alone would leave the plain numbers
    // indeterminate.
    quint32 id = 0;
    quint32 patientId = 0;
    QString name;
    quint32 speciesId = 0;
    QString speciesName;
    quint32 breedId = 0;
    QString breedName;
    qint32 sex = 0;
    float weight = 0;
    // A default QDate is null, so isValid() tells a date that was set from one that was not.
    QDate lastAppDate;
    QString passportNumber;
    QByteArray insuranceEmail;
    QString microchipNumber;
    QString idNumber;
    QDate dateOfBirth;
    QDate dateOfDeath;
    QString allergies;
    StringMap parameters;
    quint32 connectedPersonId = 0;

    static const Fields::JsonFields<AnimalData> &json()
    {
        using D = AnimalData;
        // Entries are matched by key, so their order may differ from the stream table, and it
        // does: the name comes before the patient id here. The last entry has no key in sight
        // because the helper supplies "m_parameters".
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_name", &D::name},
            {"m_patientId", &D::patientId},
            {"m_speciesId", &D::speciesId},
            {"m_speciesName", &D::speciesName},
            {"m_breedId", &D::breedId},
            {"m_breedName", &D::breedName},
            {"m_sex", &D::sex},
            {"m_weight", &D::weight},
            {"m_lastAppDate", &D::lastAppDate},
            {"m_passportNumber", &D::passportNumber},
            {"m_insuranceEmail", &D::insuranceEmail},
            {"m_microchipNumber", &D::microchipNumber},
            {"m_idNumber", &D::idNumber},
            {"m_dateOfBirth", &D::dateOfBirth},
            {"m_dateOfDeath", &D::dateOfDeath},
            {"m_allergies", &D::allergies},
            {"m_connectedPersonId", &D::connectedPersonId},
            AnimalJson::parameters(&D::parameters),
        };
        return fields;
    }
    // The sex is sign-extended when read back.
    static const Fields::StreamFields<AnimalData> &stream()
    {
        using D = AnimalData;
        // Reader and writer share this one table, which keeps them in step with each other, but
        // its order is the byte layout: inserting, moving or retyping an entry breaks data written
        // with the old one. Narrowing the sex to a byte limits it to -128 to 127.
        static const Fields::StreamFields<D> fields{
            &D::id,
            &D::patientId,
            &D::name,
            &D::speciesId,
            &D::speciesName,
            &D::breedId,
            &D::breedName,
            Fields::as<qint8>(&D::sex),
            &D::weight,
            &D::lastAppDate,
            &D::passportNumber,
            &D::insuranceEmail,
            &D::microchipNumber,
            &D::idNumber,
            &D::dateOfBirth,
            &D::dateOfDeath,
            &D::allergies,
            &D::connectedPersonId,
            &D::parameters,
        };
        return fields;
    }
};

// Each record starts with its own data object, which is why the methods below use d without a null
// check.
Animal::Animal() : d(new AnimalData) {}
// Copies the pointer and raises the reference count; the fields themselves are not copied. These
// members are defined in this file because they need the complete AnimalData, which the header
// only forward declares.
Animal::Animal(const Animal &other) = default;
Animal &Animal::operator=(const Animal &other) = default;
Animal::~Animal() = default;

bool Animal::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches first, so other copies of this animal keep
    // their values. The fields are read straight into the live data, with no temporary to fall
    // back on.
    return Fields::readJson(value, *d, AnimalData::json());
}

QJsonValue Animal::toJson(int flags) const
{
    // In a const method *d is const and does not detach, so writing JSON leaves the sharing
    // intact.
    return Fields::writeJson(*d, AnimalData::json(), flags);
}

// The ids are unsigned inside, but this method and patientId() return int; values above 2147483647
// come out negative.
int Animal::id() const { return int(d->id); }
int Animal::patientId() const { return int(d->patientId); }
// A fixed Estonian text that does not go through tr().
QString Animal::title() const { return QStringLiteral("Patsient"); }
// As in every setter here, the write through d detaches when the data is shared. That copy is made
// even if the new value equals the old one.
void Animal::setId(quint32 id) { d->id = id; }
void Animal::setPatientId(quint32 patientId) { d->patientId = patientId; }
QString Animal::name() const { return d->name; }
void Animal::setName(const QString &name) { d->name = name; }
quint32 Animal::speciesId() const { return d->speciesId; }
// Sets the id alone. The species name is a separate field, so a caller changing the species has to
// set both; the same goes for the breed.
void Animal::setSpeciesId(quint32 speciesId) { d->speciesId = speciesId; }
QString Animal::speciesName() const { return d->speciesName; }
void Animal::setSpeciesName(const QString &speciesName) { d->speciesName = speciesName; }
quint32 Animal::breedId() const { return d->breedId; }
void Animal::setBreedId(quint32 breedId) { d->breedId = breedId; }
QString Animal::breedName() const { return d->breedName; }
void Animal::setBreedName(const QString &breedName) { d->breedName = breedName; }
qint32 Animal::sex() const { return d->sex; }
void Animal::setSex(qint32 sex) { d->sex = sex; }
float Animal::weight() const { return d->weight; }
void Animal::setWeight(float weight) { d->weight = weight; }
QDate Animal::lastAppDate() const { return d->lastAppDate; }
void Animal::setLastAppDate(const QDate &date) { d->lastAppDate = date; }
QString Animal::passportNumber() const { return d->passportNumber; }
void Animal::setPassportNumber(const QString &passportNumber) { d->passportNumber = passportNumber; }
QByteArray Animal::insuranceEmail() const { return d->insuranceEmail; }
void Animal::setInsuranceEmail(const QByteArray &insuranceEmail) { d->insuranceEmail = insuranceEmail; }
QString Animal::microchipNumber() const { return d->microchipNumber; }
void Animal::setMicrochipNumber(const QString &microchipNumber) { d->microchipNumber = microchipNumber; }
QString Animal::idNumber() const { return d->idNumber; }
void Animal::setIdNumber(const QString &idNumber) { d->idNumber = idNumber; }
QDate Animal::dateOfBirth() const { return d->dateOfBirth; }
void Animal::setDateOfBirth(const QDate &date) { d->dateOfBirth = date; }
QDate Animal::dateOfDeath() const { return d->dateOfDeath; }
void Animal::setDateOfDeath(const QDate &date) { d->dateOfDeath = date; }
QString Animal::allergies() const { return d->allergies; }
void Animal::setAllergies(const QString &allergies) { d->allergies = allergies; }
// Returned by value: to change one parameter, take the map, edit it and hand it back through
// setParameters.
StringMap Animal::parameters() const { return d->parameters; }
void Animal::setParameters(const StringMap &parameters) { d->parameters = parameters; }
quint32 Animal::connectedPersonId() const { return d->connectedPersonId; }
void Animal::setConnectedPersonId(quint32 personId) { d->connectedPersonId = personId; }

bool Animal::operator==(const Animal &other) const
{
    // References to the const data keep the long comparison readable and cause no detach.
    const AnimalData &a = *d;
    const AnimalData &b = *other.d;
    // Two handles on the same data are still compared field by field. The weight is compared
    // exactly, with no tolerance, so a NaN weight makes a record unequal even to its own copy. Two
    // null dates count as equal.
    return a.id == b.id && a.patientId == b.patientId && a.name == b.name && a.speciesId == b.speciesId
        && a.speciesName == b.speciesName && a.breedId == b.breedId && a.breedName == b.breedName
        && a.sex == b.sex && a.weight == b.weight && a.lastAppDate == b.lastAppDate
        && a.passportNumber == b.passportNumber && a.insuranceEmail == b.insuranceEmail
        && a.microchipNumber == b.microchipNumber && a.idNumber == b.idNumber && a.dateOfBirth == b.dateOfBirth
        && a.dateOfDeath == b.dateOfDeath && a.allergies == b.allergies && a.parameters == b.parameters
        && a.connectedPersonId == b.connectedPersonId;
}

QDataStream &operator<<(QDataStream &stream, const Animal &animal)
{
    // The animal is const, so the shared data is read in place without a copy.
    Fields::save(stream, *animal.d, AnimalData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Animal &animal)
{
    // Detaches and then overwrites the existing data in place, unlike the anamnesis readers, which
    // fill a temporary first. Whether the read succeeded shows only in the stream's status.
    Fields::load(stream, *animal.d, AnimalData::stream());
    return stream;
}

// ---- owner ----

class AnimalOwnerData : public QSharedData
{
public:
    // Three ids with different roles: the record's own, the person's patient record and the animal
    // the person is connected to.
    quint32 id = 0;
    quint32 patientId = 0;
    QString patientFullName;
    quint32 animalId = 0;
    StringMap parameters;

    static const Fields::JsonFields<AnimalOwnerData> &json()
    {
        using D = AnimalOwnerData;
        // The order is the same as in the stream table below, but only the stream depends on it.
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_patientId", &D::patientId},
            {"m_patientFullName", &D::patientFullName},
            {"m_animalId", &D::animalId},
            AnimalJson::parameters(&D::parameters),
        };
        return fields;
    }
    static const Fields::StreamFields<AnimalOwnerData> &stream()
    {
        using D = AnimalOwnerData;
        // This order is the byte layout, so a field cannot be moved without breaking existing
        // data.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::patientId, &D::patientFullName, &D::animalId, &D::parameters,
        };
        return fields;
    }
};

// Ownership works as in Animal: d is set from the start, copies share it and the first write
// detaches.
AnimalOwner::AnimalOwner() : d(new AnimalOwnerData) {}
AnimalOwner::AnimalOwner(const AnimalOwner &other) = default;
AnimalOwner &AnimalOwner::operator=(const AnimalOwner &other) = default;
AnimalOwner::~AnimalOwner() = default;

bool AnimalOwner::fromJson(const QJsonValue &value)
{
    // Detaches before reading, so copies made earlier are unaffected.
    return Fields::readJson(value, *d, AnimalOwnerData::json());
}

QJsonValue AnimalOwner::toJson(int flags) const
{
    return Fields::writeJson(*d, AnimalOwnerData::json(), flags);
}

int AnimalOwner::id() const { return int(d->id); }
// This is the person's patient id, whereas the method of the same name in Animal gives the one
// linked to the animal.
int AnimalOwner::patientId() const { return int(d->patientId); }
QString AnimalOwner::title() const { return QStringLiteral("Seotud isik"); }
void AnimalOwner::setId(quint32 id) { d->id = id; }
void AnimalOwner::setPatientId(quint32 patientId) { d->patientId = patientId; }
QString AnimalOwner::patientFullName() const { return d->patientFullName; }
// Changes the stored text only; the patient id is left alone and the two are not checked against
// each other.
void AnimalOwner::setPatientFullName(const QString &name) { d->patientFullName = name; }
quint32 AnimalOwner::animalId() const { return d->animalId; }
void AnimalOwner::setAnimalId(quint32 animalId) { d->animalId = animalId; }
StringMap AnimalOwner::parameters() const { return d->parameters; }
void AnimalOwner::setParameters(const StringMap &parameters) { d->parameters = parameters; }

bool AnimalOwner::operator==(const AnimalOwner &other) const
{
    const AnimalOwnerData &a = *d;
    const AnimalOwnerData &b = *other.d;
    // The name takes part as well, so two records with the same ids but differently spelled names
    // are unequal.
    return a.id == b.id && a.patientId == b.patientId && a.patientFullName == b.patientFullName
        && a.animalId == b.animalId && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const AnimalOwner &owner)
{
    Fields::save(stream, *owner.d, AnimalOwnerData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AnimalOwner &owner)
{
    // The mutable owner makes *owner.d detach, so the bytes land in this handle's data only.
    Fields::load(stream, *owner.d, AnimalOwnerData::stream());
    return stream;
}

// ---- visit ----

class AnimalAppointData : public QSharedData
{
public:
    // id is the visit's own number and appId that of its calendar appointment; the two are set
    // independently.
    quint32 id = 0;
    quint32 appId = 0;
    quint32 animalId = 0;
    quint32 doctorId = 0;
    QDate createDate;
    QString diagnosis;
    QString selectedTreatments;
    QString anamnesis;
    QString treatmentGuide;
    // The weight kept with the visit. It is separate from the weight in AnimalData, and setting
    // one does not update the other.
    float animalWeight = 0;
    StringMap parameters;

    static const Fields::JsonFields<AnimalAppointData> &json()
    {
        using D = AnimalAppointData;
        // The keys follow the member names with m_ in front, animalWeight included; in Animal the
        // weight goes under "m_weight".
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_appId", &D::appId},
            {"m_animalId", &D::animalId},
            {"m_doctorId", &D::doctorId},
            {"m_createDate", &D::createDate},
            {"m_diagnosis", &D::diagnosis},
            {"m_selectedTreatments", &D::selectedTreatments},
            {"m_anamnesis", &D::anamnesis},
            {"m_treatmentGuide", &D::treatmentGuide},
            {"m_animalWeight", &D::animalWeight},
            AnimalJson::parameters(&D::parameters),
        };
        return fields;
    }
    static const Fields::StreamFields<AnimalAppointData> &stream()
    {
        using D = AnimalAppointData;
        // Fields are told apart by position alone. The entries are packed several to a row, so
        // read them left to right when comparing the layout with another program's.
        static const Fields::StreamFields<D> fields{
            &D::id,        &D::appId,          &D::animalId,     &D::doctorId,   &D::createDate, &D::diagnosis,
            &D::selectedTreatments, &D::anamnesis, &D::treatmentGuide, &D::animalWeight, &D::parameters,
        };
        return fields;
    }
};

AnimalAppoint::AnimalAppoint() : d(new AnimalAppointData) {}
AnimalAppoint::AnimalAppoint(const AnimalAppoint &other) = default;
AnimalAppoint &AnimalAppoint::operator=(const AnimalAppoint &other) = default;
AnimalAppoint::~AnimalAppoint() = default;

bool AnimalAppoint::fromJson(const QJsonValue &value)
{
    // Passes on the result of the table reader; the visit adds no checks of its own, for instance
    // that animalId is set.
    return Fields::readJson(value, *d, AnimalAppointData::json());
}

QJsonValue AnimalAppoint::toJson(int flags) const
{
    // The flags go through untouched, and the parameters entry hands them on to the variant
    // writer.
    return Fields::writeJson(*d, AnimalAppointData::json(), flags);
}

int AnimalAppoint::id() const { return int(d->id); }
QString AnimalAppoint::title() const { return QStringLiteral("Patsiendi visiit"); }
void AnimalAppoint::setId(quint32 id) { d->id = id; }
quint32 AnimalAppoint::appId() const { return d->appId; }
void AnimalAppoint::setAppId(quint32 appId) { d->appId = appId; }
quint32 AnimalAppoint::animalId() const { return d->animalId; }
void AnimalAppoint::setAnimalId(quint32 animalId) { d->animalId = animalId; }
quint32 AnimalAppoint::doctorId() const { return d->doctorId; }
void AnimalAppoint::setDoctorId(quint32 doctorId) { d->doctorId = doctorId; }
QDate AnimalAppoint::createDate() const { return d->createDate; }
// Takes the date as given, null included; the record does not fill in the current day by itself.
void AnimalAppoint::setCreateDate(const QDate &date) { d->createDate = date; }
QString AnimalAppoint::diagnosis() const { return d->diagnosis; }
void AnimalAppoint::setDiagnosis(const QString &diagnosis) { d->diagnosis = diagnosis; }
QString AnimalAppoint::selectedTreatments() const { return d->selectedTreatments; }
// Replaces the whole text. AnimalAppTreatment records of the same visit are not touched.
void AnimalAppoint::setSelectedTreatments(const QString &treatments) { d->selectedTreatments = treatments; }
QString AnimalAppoint::anamnesis() const { return d->anamnesis; }
void AnimalAppoint::setAnamnesis(const QString &anamnesis) { d->anamnesis = anamnesis; }
QString AnimalAppoint::treatmentGuide() const { return d->treatmentGuide; }
void AnimalAppoint::setTreatmentGuide(const QString &guide) { d->treatmentGuide = guide; }
float AnimalAppoint::animalWeight() const { return d->animalWeight; }
void AnimalAppoint::setAnimalWeight(float weight) { d->animalWeight = weight; }
StringMap AnimalAppoint::parameters() const { return d->parameters; }
void AnimalAppoint::setParameters(const StringMap &parameters) { d->parameters = parameters; }

bool AnimalAppoint::operator==(const AnimalAppoint &other) const
{
    const AnimalAppointData &a = *d;
    const AnimalAppointData &b = *other.d;
    // The weight is again compared exactly: 4.5 equals 4.5, but two results of different
    // arithmetic may differ in the last bit and make the visits unequal.
    return a.id == b.id && a.appId == b.appId && a.animalId == b.animalId && a.doctorId == b.doctorId
        && a.createDate == b.createDate && a.diagnosis == b.diagnosis && a.selectedTreatments == b.selectedTreatments
        && a.anamnesis == b.anamnesis && a.treatmentGuide == b.treatmentGuide && a.animalWeight == b.animalWeight
        && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const AnimalAppoint &appoint)
{
    Fields::save(stream, *appoint.d, AnimalAppointData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AnimalAppoint &appoint)
{
    // Replaces the fields of this handle after a detach; other handles on the old visit keep what
    // they had.
    Fields::load(stream, *appoint.d, AnimalAppointData::stream());
    return stream;
}

// ---- treatment service ----

class AnimalAppTreatmentData : public QSharedData
{
public:
    // appId and animalId tie the service to an appointment and an animal, and treatmentId says
    // which treatment it is.
    quint32 id = 0;
    quint32 appId = 0;
    quint32 animalId = 0;
    quint32 treatmentId = 0;
    QString treatmentName;
    // Starts out false and changes only through setMark, assignment or the reset in operator>>.
    bool mark = false;
    StringMap parameters;

    static const Fields::JsonFields<AnimalAppTreatmentData> &json()
    {
        using D = AnimalAppTreatmentData;
        // With no entry for mark, toJson gives the same output for a marked and an unmarked
        // service.
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_appId", &D::appId},
            {"m_animalId", &D::animalId},
            {"m_treatmentId", &D::treatmentId},
            {"m_treatmentName", &D::treatmentName},
            AnimalJson::parameters(&D::parameters),
        };
        return fields;
    }
    static const Fields::StreamFields<AnimalAppTreatmentData> &stream()
    {
        using D = AnimalAppTreatmentData;
        // An entry for mark would add bytes to the layout, and a reader with the old table would
        // then be out of step from that point on.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::appId, &D::animalId, &D::treatmentId, &D::treatmentName, &D::parameters,
        };
        return fields;
    }
};

AnimalAppTreatment::AnimalAppTreatment() : d(new AnimalAppTreatmentData) {}
AnimalAppTreatment::AnimalAppTreatment(const AnimalAppTreatment &other) = default;
AnimalAppTreatment &AnimalAppTreatment::operator=(const AnimalAppTreatment &other) = default;
AnimalAppTreatment::~AnimalAppTreatment() = default;

bool AnimalAppTreatment::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, AnimalAppTreatmentData::json());
}

QJsonValue AnimalAppTreatment::toJson(int flags) const
{
    return Fields::writeJson(*d, AnimalAppTreatmentData::json(), flags);
}

int AnimalAppTreatment::id() const { return int(d->id); }
QString AnimalAppTreatment::title() const { return QStringLiteral("Patsiendi raviteenused"); }
void AnimalAppTreatment::setId(quint32 id) { d->id = id; }
quint32 AnimalAppTreatment::appId() const { return d->appId; }
void AnimalAppTreatment::setAppId(quint32 appId) { d->appId = appId; }
quint32 AnimalAppTreatment::animalId() const { return d->animalId; }
void AnimalAppTreatment::setAnimalId(quint32 animalId) { d->animalId = animalId; }
quint32 AnimalAppTreatment::treatmentId() const { return d->treatmentId; }
void AnimalAppTreatment::setTreatmentId(quint32 treatmentId) { d->treatmentId = treatmentId; }
QString AnimalAppTreatment::treatmentName() const { return d->treatmentName; }
// Stores the name beside the id without looking either of them up, so callers changing the
// treatment set both.
void AnimalAppTreatment::setTreatmentName(const QString &name) { d->treatmentName = name; }
bool AnimalAppTreatment::mark() const { return d->mark; }
// Detaches like the other setters: marking one copy leaves the remaining copies unmarked.
void AnimalAppTreatment::setMark(bool mark) { d->mark = mark; }
StringMap AnimalAppTreatment::parameters() const { return d->parameters; }
void AnimalAppTreatment::setParameters(const StringMap &parameters) { d->parameters = parameters; }

bool AnimalAppTreatment::operator==(const AnimalAppTreatment &other) const
{
    const AnimalAppTreatmentData &a = *d;
    const AnimalAppTreatmentData &b = *other.d;
    // The mark counts here although it is not streamed. A service with mark true that is written
    // and read back has mark false and so differs from the original.
    return a.id == b.id && a.appId == b.appId && a.animalId == b.animalId && a.treatmentId == b.treatmentId
        && a.treatmentName == b.treatmentName && a.mark == b.mark && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const AnimalAppTreatment &treatment)
{
    Fields::save(stream, *treatment.d, AnimalAppTreatmentData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AnimalAppTreatment &treatment)
{
    // The stream has no value for the mark, so without this line an object reused for reading
    // would keep the mark of its previous content. The access also detaches, which keeps the reset
    // away from other copies.
    treatment.d->mark = false;
    Fields::load(stream, *treatment.d, AnimalAppTreatmentData::stream());
    return stream;
}

} // namespace Data
