/*
 * Declares the value types for a prescribed item and its active substances, each with a JSON form,
 * a QDataStream form and equality. Drug and DrugAgent keep their fields behind a
 * QSharedDataPointer, so a copy only takes a reference, and the first write through a shared copy
 * detaches it. Accessors return by value: changing the list from agentList() leaves the Drug as it
 * was.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

// Only declared here: the copy members and the destructor have to be defined where this class is
// complete, because QSharedDataPointer copies and deletes it there.
class DrugAgentData;

// One active substance of a medicinal product, as the drug register gives it.
class DrugAgent : public ToJson
{
public:
    DrugAgent();
    DrugAgent(const DrugAgent &other);
    DrugAgent &operator=(const DrugAgent &other);
    ~DrugAgent() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 drugAgentId() const;
    // The amount comes as bytes, not as a number, so a caller that calculates with it has to
    // convert it first.
    QByteArray drugAgentAmount() const;
    QString drugAgentName() const;
    QString drugAgentUnit() const;
    QString drugAgentType() const;
    quint8 drugAgentOrder() const;

    bool operator==(const DrugAgent &other) const;
    // Defined through operator== so that the two can't disagree when a field is added.
    bool operator!=(const DrugAgent &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const DrugAgent &);
    friend QDataStream &operator>>(QDataStream &, DrugAgent &);
    QSharedDataPointer<DrugAgentData> d;
};

QDataStream &operator<<(QDataStream &stream, const DrugAgent &agent);
QDataStream &operator>>(QDataStream &stream, DrugAgent &agent);

class DrugAgentList : public RecordList<DrugAgent>
{
public:
    using RecordList<DrugAgent>::RecordList;
    // The converting constructor below suppresses the implicit default constructor, and inherited
    // constructors don't bring one in, so it is asked for explicitly.
    DrugAgentList() = default;
    DrugAgentList(const QList<DrugAgent> &list) : RecordList<DrugAgent>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const DrugAgentList &list);
QDataStream &operator>>(QDataStream &stream, DrugAgentList &list);

class DrugData;

// One item a prescription names: a medicinal product, an active substance, a medical device
// or a device group, with the drug register's data and the amount prescribed.
class Drug : public ToJson
{
public:
    // The numbering starts at 1, so 0 names no kind. type() and setType() use a plain qint32, so
    // the compiler doesn't confine a value to this list.
    enum Type {
        ActiveSubstance = 1,
        MedicinalProduct = 2,
        MedicalDevice = 3,
        Extemporaneous = 4,
        MedicalDeviceGroup = 5,
    };

    Drug();
    Drug(const Drug &other);
    Drug &operator=(const Drug &other);
    ~Drug() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 drugId() const;
    void setDrugId(quint32 drugId);
    QString drugName() const;
    void setDrugName(const QString &drugName);
    QString drugForm() const;
    void setDrugForm(const QString &drugForm);
    QString ATCname() const;
    void setATCname(const QString &ATCname);
    QByteArray drugUnitTotal() const;
    void setDrugUnitTotal(const QByteArray &drugUnitTotal);
    QByteArray drugContentUnit() const;
    void setDrugContentUnit(const QByteArray &drugContentUnit);
    QByteArray drugDiscount() const;
    void setDrugDiscount(const QByteArray &drugDiscount);
    QByteArray ATCcode() const;
    void setATCcode(const QByteArray &ATCcode);
    QByteArray ATCamount() const;
    void setATCamount(const QByteArray &ATCamount);
    double drugAmount() const;
    void setDrugAmount(double drugAmount);
    double drugContentAmount() const;
    void setDrugContentAmount(double drugContentAmount);
    bool drugLicenced() const;
    void setDrugLicenced(bool drugLicenced);
    bool drugNarco() const;
    void setDrugNarco(bool drugNarco);
    bool drugReplace() const;
    void setDrugReplace(bool drugReplace);
    bool drugDevice() const;
    void setDrugDevice(bool drugDevice);
    // parameters() and agentList() have no setter. Inserting into the returned map or list changes
    // only the caller's copy.
    StringMap parameters() const;
    DrugAgentList agentList() const;
    qint32 type() const;
    void setType(qint32 type);

    // The register's id of the pharmaceutical form, kept as the parameter "formId".
    int formId() const;
    void setFormId(int formId);

    bool operator==(const Drug &other) const;
    bool operator!=(const Drug &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Drug &);
    friend QDataStream &operator>>(QDataStream &, Drug &);
    QSharedDataPointer<DrugData> d;
};

QDataStream &operator<<(QDataStream &stream, const Drug &drug);
QDataStream &operator>>(QDataStream &stream, Drug &drug);

// Adds no data to QList<Drug>, so passing it as the base type loses nothing. QList has no virtual
// destructor, so don't delete a DrugList through a QList pointer.
class DrugList : public QList<Drug>
{
public:
    using QList<Drug>::QList;
    DrugList() = default;
    DrugList(const QList<Drug> &list) : QList<Drug>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const DrugList &list);
QDataStream &operator>>(QDataStream &stream, DrugList &list);

} // namespace Data

// These declarations let the types travel in a QVariant. They must stand outside the namespace
// with qualified names, after the classes are complete.
Q_DECLARE_METATYPE(Data::Drug)
Q_DECLARE_METATYPE(Data::DrugList)
Q_DECLARE_METATYPE(Data::DrugAgent)
Q_DECLARE_METATYPE(Data::DrugAgentList)
