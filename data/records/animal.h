/*
 * Declares the value types for animal patients, the persons connected to them, their visits and
 * the treatment services of a visit. They are built alike: a ToJson subclass with getters and
 * setters over a QSharedDataPointer, so passing one by value costs little more than a reference
 * count. Their contents live in data classes that are only named here, which keeps the field
 * layout out of this header. Records are linked through plain ids, with animalId pointing from the
 * other three to the animal.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

// An incomplete type is enough for the pointer member below, as long as the constructors,
// assignment and destructor are defined where AnimalData is complete. Defaulting them in this
// header would not compile.
class AnimalData;

// An animal patient of the veterinary edition.
class Animal : public ToJson
{
public:
    Animal();
    Animal(const Animal &other);
    // Afterwards both animals share one data object until either is changed.
    Animal &operator=(const Animal &other);
    ~Animal() override;

    // Reads into this object, and the result says whether the reading succeeded. Copies taken
    // earlier keep their values.
    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    // The patient record linked to the animal.
    int patientId() const override;
    QString title() const override;

    void setId(quint32 id);
    void setPatientId(quint32 patientId);
    QString name() const;
    void setName(const QString &name);
    quint32 speciesId() const;
    void setSpeciesId(quint32 speciesId);
    QString speciesName() const;
    void setSpeciesName(const QString &speciesName);
    quint32 breedId() const;
    void setBreedId(quint32 breedId);
    QString breedName() const;
    void setBreedName(const QString &breedName);
    // Travels on the stream as one signed byte.
    qint32 sex() const;
    // Use values from -128 to 127. A larger one is kept in memory but does not survive the stream:
    // 200 comes back as -56.
    void setSex(qint32 sex);
    float weight() const;
    // Stored as given, with no unit attached and no range check.
    void setWeight(float weight);
    QDate lastAppDate() const;
    void setLastAppDate(const QDate &date);
    QString passportNumber() const;
    void setPassportNumber(const QString &passportNumber);
    QByteArray insuranceEmail() const;
    void setInsuranceEmail(const QByteArray &insuranceEmail);
    QString microchipNumber() const;
    void setMicrochipNumber(const QString &microchipNumber);
    QString idNumber() const;
    void setIdNumber(const QString &idNumber);
    QDate dateOfBirth() const;
    void setDateOfBirth(const QDate &date);
    QDate dateOfDeath() const;
    void setDateOfDeath(const QDate &date);
    QString allergies() const;
    void setAllergies(const QString &allergies);
    // Returns a copy; editing it has no effect until it is passed to setParameters.
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);
    quint32 connectedPersonId() const;
    void setConnectedPersonId(quint32 personId);

    // Compares the contents, not the data pointers, so separately built animals with equal fields
    // are equal.
    bool operator==(const Animal &other) const;
    bool operator!=(const Animal &other) const { return !(*this == other); }

private:
    // The stream operators work on the data object directly and need access to d.
    friend QDataStream &operator<<(QDataStream &, const Animal &);
    friend QDataStream &operator>>(QDataStream &, Animal &);
    // Never null: the constructor allocates it, and since the class declares its own copy
    // operations it has no implicit move, so std::move copies and leaves the source intact.
    QSharedDataPointer<AnimalData> d;
};

QDataStream &operator<<(QDataStream &stream, const Animal &animal);
QDataStream &operator>>(QDataStream &stream, Animal &animal);

// A plain QList, so unlike QuestionList it carries no patient or visit id of its own.
typedef QList<Animal> AnimalList;

class AnimalOwnerData;

// A person connected to an animal.
class AnimalOwner : public ToJson
{
public:
    AnimalOwner();
    AnimalOwner(const AnimalOwner &other);
    AnimalOwner &operator=(const AnimalOwner &other);
    ~AnimalOwner() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    // The connected person's patient record.
    int patientId() const override;
    QString title() const override;

    void setId(quint32 id);
    void setPatientId(quint32 patientId);
    QString patientFullName() const;
    // The name is stored next to the patient id, and neither setter updates the other.
    void setPatientFullName(const QString &name);
    // The id of the animal, to be matched against Animal::id() and not Animal::patientId().
    quint32 animalId() const;
    void setAnimalId(quint32 animalId);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    bool operator==(const AnimalOwner &other) const;
    bool operator!=(const AnimalOwner &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const AnimalOwner &);
    friend QDataStream &operator>>(QDataStream &, AnimalOwner &);
    // Shared until written, with the same guarantees as the pointer in Animal.
    QSharedDataPointer<AnimalOwnerData> d;
};

QDataStream &operator<<(QDataStream &stream, const AnimalOwner &owner);
QDataStream &operator>>(QDataStream &stream, AnimalOwner &owner);

typedef QList<AnimalOwner> AnimalOwnerList;

class AnimalAppointData;

// A visit of an animal.
class AnimalAppoint : public ToJson
{
public:
    AnimalAppoint();
    AnimalAppoint(const AnimalAppoint &other);
    AnimalAppoint &operator=(const AnimalAppoint &other);
    ~AnimalAppoint() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The visit's own id, distinct from appId(). patientId() is not overridden in this class; the
    // patient is reached through animalId().
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    // The calendar appointment of the visit.
    quint32 appId() const;
    void setAppId(quint32 appId);
    quint32 animalId() const;
    void setAnimalId(quint32 animalId);
    quint32 doctorId() const;
    void setDoctorId(quint32 doctorId);
    QDate createDate() const;
    void setCreateDate(const QDate &date);
    QString diagnosis() const;
    void setDiagnosis(const QString &diagnosis);
    // One text, not a list of AnimalAppTreatment records; the two are kept separately.
    QString selectedTreatments() const;
    void setSelectedTreatments(const QString &treatments);
    QString anamnesis() const;
    void setAnamnesis(const QString &anamnesis);
    QString treatmentGuide() const;
    void setTreatmentGuide(const QString &guide);
    float animalWeight() const;
    // Affects this visit only; Animal::weight() stays as it was.
    void setAnimalWeight(float weight);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    bool operator==(const AnimalAppoint &other) const;
    bool operator!=(const AnimalAppoint &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const AnimalAppoint &);
    friend QDataStream &operator>>(QDataStream &, AnimalAppoint &);
    QSharedDataPointer<AnimalAppointData> d;
};

QDataStream &operator<<(QDataStream &stream, const AnimalAppoint &appoint);
// Overwrites the given visit; check stream.status() afterwards, as the operator itself reports
// nothing.
QDataStream &operator>>(QDataStream &stream, AnimalAppoint &appoint);

typedef QList<AnimalAppoint> AnimalAppointList;

class AnimalAppTreatmentData;

// One treatment service of an animal's visit.
class AnimalAppTreatment : public ToJson
{
public:
    AnimalAppTreatment();
    AnimalAppTreatment(const AnimalAppTreatment &other);
    AnimalAppTreatment &operator=(const AnimalAppTreatment &other);
    ~AnimalAppTreatment() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // Identifies this entry, while treatmentId() names the treatment, so one treatment can appear
    // under several ids.
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    quint32 appId() const;
    void setAppId(quint32 appId);
    quint32 animalId() const;
    void setAnimalId(quint32 animalId);
    quint32 treatmentId() const;
    void setTreatmentId(quint32 treatmentId);
    QString treatmentName() const;
    void setTreatmentName(const QString &name);
    // A local mark; neither the stream nor JSON carries it.
    bool mark() const;
    void setMark(bool mark);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);

    // Includes the mark, so a marked service differs from an otherwise equal unmarked one.
    bool operator==(const AnimalAppTreatment &other) const;
    bool operator!=(const AnimalAppTreatment &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const AnimalAppTreatment &);
    friend QDataStream &operator>>(QDataStream &, AnimalAppTreatment &);
    QSharedDataPointer<AnimalAppTreatmentData> d;
};

QDataStream &operator<<(QDataStream &stream, const AnimalAppTreatment &treatment);
// Clears the mark before reading, so a reused object does not carry it over.
QDataStream &operator>>(QDataStream &stream, AnimalAppTreatment &treatment);

typedef QList<AnimalAppTreatment> AnimalAppTreatmentList;

} // namespace Data

// Makes the records and their list types usable in a QVariant. This relies on the public default
// constructor, copy constructor and destructor of each class.
Q_DECLARE_METATYPE(Data::Animal)
Q_DECLARE_METATYPE(Data::AnimalList)
Q_DECLARE_METATYPE(Data::AnimalOwner)
Q_DECLARE_METATYPE(Data::AnimalOwnerList)
Q_DECLARE_METATYPE(Data::AnimalAppoint)
Q_DECLARE_METATYPE(Data::AnimalAppointList)
Q_DECLARE_METATYPE(Data::AnimalAppTreatment)
Q_DECLARE_METATYPE(Data::AnimalAppTreatmentList)
