/*
 * Holds drugs and the agents they are made up of, and converts both to and from JSON and a Qt data
 * stream. Each of the two types keeps its fields in a data class with one table of JSON keys and
 * one of stream order, and the conversion methods only hand the data and the right table to the
 * Fields helpers. A drug contains its list of agents, so converting a drug converts the agents
 * with it. The form id has no field of its own but lives as text among the parameters.
 */
#include "data/records/drug.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

namespace Data {

// The QSharedData base supplies the reference count for sharing. A field added here must also go
// into both tables and into DrugAgent::operator==, which lists the members one by one.
class DrugAgentData : public QSharedData
{
public:
    quint32 m_drugAgentId = 0;
    // Bytes and not a number, so amounts compare as written: "1" and "1.0" are different.
    QByteArray m_drugAgentAmount;
    QString m_drugAgentName;
    QString m_drugAgentUnit;
    QString m_drugAgentType;
    // A fresh agent starts at 1, unlike the id, which starts at 0. The type holds nothing above
    // 255.
    quint8 m_drugAgentOrder = 1;

    static const Fields::JsonFields<DrugAgentData> &json()
    {
        // The keys include the m_ prefix, so they look like the member names but are independent
        // strings: a renamed member must keep its old key for existing JSON to match.
        static const Fields::JsonFields<DrugAgentData> fields{
            {"m_drugAgentId", &DrugAgentData::m_drugAgentId},
            {"m_drugAgentAmount", &DrugAgentData::m_drugAgentAmount},
            {"m_drugAgentName", &DrugAgentData::m_drugAgentName},
            {"m_drugAgentUnit", &DrugAgentData::m_drugAgentUnit},
            {"m_drugAgentType", &DrugAgentData::m_drugAgentType},
            {"m_drugAgentOrder", &DrugAgentData::m_drugAgentOrder},
        };
        return fields;
    }
    static const Fields::StreamFields<DrugAgentData> &stream()
    {
        // Order is the only link between the streamed values and the fields. Name, unit and type
        // are all QString, so a swap among them would go unnoticed by the compiler.
        static const Fields::StreamFields<DrugAgentData> fields{
            &DrugAgentData::m_drugAgentId,   &DrugAgentData::m_drugAgentAmount, &DrugAgentData::m_drugAgentName,
            &DrugAgentData::m_drugAgentUnit, &DrugAgentData::m_drugAgentType,   &DrugAgentData::m_drugAgentOrder,
        };
        return fields;
    }
};

DrugAgent::DrugAgent() : d(new DrugAgentData) {}
DrugAgent::DrugAgent(const DrugAgent &other) = default;
DrugAgent &DrugAgent::operator=(const DrugAgent &other) = default;
DrugAgent::~DrugAgent() = default;

bool DrugAgent::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, DrugAgentData::json());
}

// The flags argument is left unnamed because it has no effect: an agent is written with PlainJson
// whatever the caller asks for.
QJsonValue DrugAgent::toJson(int) const
{
    return Fields::writeJson(*d, DrugAgentData::json(), PlainJson);
}

// Ids above 2147483647 turn negative in the conversion; drugAgentId() returns the full unsigned
// range.
int DrugAgent::id() const { return int(d->m_drugAgentId); }
quint32 DrugAgent::drugAgentId() const { return d->m_drugAgentId; }
QByteArray DrugAgent::drugAgentAmount() const { return d->m_drugAgentAmount; }
QString DrugAgent::drugAgentName() const { return d->m_drugAgentName; }
QString DrugAgent::drugAgentUnit() const { return d->m_drugAgentUnit; }
QString DrugAgent::drugAgentType() const { return d->m_drugAgentType; }
quint8 DrugAgent::drugAgentOrder() const { return d->m_drugAgentOrder; }

// Compares the contents only, with no shortcut for two agents that share their data.
bool DrugAgent::operator==(const DrugAgent &other) const
{
    return d->m_drugAgentId == other.d->m_drugAgentId && d->m_drugAgentAmount == other.d->m_drugAgentAmount
        && d->m_drugAgentName == other.d->m_drugAgentName && d->m_drugAgentUnit == other.d->m_drugAgentUnit
        && d->m_drugAgentType == other.d->m_drugAgentType && d->m_drugAgentOrder == other.d->m_drugAgentOrder;
}

QDataStream &operator<<(QDataStream &stream, const DrugAgent &agent)
{
    Fields::save(stream, *agent.d, DrugAgentData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, DrugAgent &agent)
{
    Fields::load(stream, *agent.d, DrugAgentData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const DrugAgentList &list)
{
    // The cast leads to Qt's QList operator, which writes the count and then each agent through
    // the operator above. Without it the call would come back to this function.
    return stream << static_cast<const QList<DrugAgent> &>(list);
}

QDataStream &operator>>(QDataStream &stream, DrugAgentList &list)
{
    Stream::read(stream, static_cast<QList<DrugAgent> &>(list));
    return stream;
}

// Declared after the agent types' functions, this class nests their list as an ordinary field. Its
// members are repeated in json(), stream() and Drug::operator==, and a new one belongs in all
// three.
class DrugData : public QSharedData
{
public:
    quint32 m_drugId = 0;
    QString m_drugName;
    QString m_drugForm;
    QString m_ATCname;
    QByteArray m_drugUnitTotal;
    QByteArray m_drugContentUnit;
    QByteArray m_drugDiscount;
    QByteArray m_ATCcode;
    // Text-like bytes again, in contrast to the two double amounts below, so no arithmetic is
    // possible without converting it first.
    QByteArray m_ATCamount;
    double m_drugAmount = 0.0;
    double m_drugContentAmount = 0.0;
    bool m_drugLicenced = false;
    bool m_drugNarco = false;
    bool m_drugReplace = false;
    bool m_drugDevice = false;
    // Also carries the form id under the key "formId", so replacing the whole map would lose that
    // as well.
    StringMap parameters;
    DrugAgentList m_agentList;
    qint32 m_type = 0;

    static const Fields::JsonFields<DrugData> &json()
    {
        // Most keys repeat the m_ prefix but "parameters" has none, matching its member; the
        // spelling of each string matters and not a common pattern.
        static const Fields::JsonFields<DrugData> fields{
            {"m_drugId", &DrugData::m_drugId},
            {"m_drugName", &DrugData::m_drugName},
            {"m_drugForm", &DrugData::m_drugForm},
            {"m_ATCname", &DrugData::m_ATCname},
            {"m_drugUnitTotal", &DrugData::m_drugUnitTotal},
            {"m_drugContentUnit", &DrugData::m_drugContentUnit},
            {"m_drugDiscount", &DrugData::m_drugDiscount},
            {"m_ATCcode", &DrugData::m_ATCcode},
            {"m_ATCamount", &DrugData::m_ATCamount},
            {"m_drugAmount", &DrugData::m_drugAmount},
            {"m_drugContentAmount", &DrugData::m_drugContentAmount},
            {"m_drugLicenced", &DrugData::m_drugLicenced},
            {"m_drugNarco", &DrugData::m_drugNarco},
            {"m_drugReplace", &DrugData::m_drugReplace},
            {"m_drugDevice", &DrugData::m_drugDevice},
            {"parameters", &DrugData::parameters},
            {"m_agentList", &DrugData::m_agentList},
            {"m_type", &DrugData::m_type},
        };
        return fields;
    }
    static const Fields::StreamFields<DrugData> &stream()
    {
        // The map and the agent list vary in length and stand before m_type, so both must be read
        // completely before the type can be found. m_type is wrapped in asByte here, while the
        // JSON table takes the plain member; the wrapper is part of the stream layout and has to
        // stay for both directions.
        static const Fields::StreamFields<DrugData> fields{
            &DrugData::m_drugId,
            &DrugData::m_drugName,
            &DrugData::m_drugForm,
            &DrugData::m_ATCname,
            &DrugData::m_drugUnitTotal,
            &DrugData::m_drugContentUnit,
            &DrugData::m_drugDiscount,
            &DrugData::m_ATCcode,
            &DrugData::m_ATCamount,
            &DrugData::m_drugAmount,
            &DrugData::m_drugContentAmount,
            &DrugData::m_drugLicenced,
            &DrugData::m_drugNarco,
            &DrugData::m_drugReplace,
            &DrugData::m_drugDevice,
            &DrugData::parameters,
            &DrugData::m_agentList,
            Fields::asByte(&DrugData::m_type),
        };
        return fields;
    }
};

Drug::Drug() : d(new DrugData) {}
Drug::Drug(const Drug &other) = default;
Drug &Drug::operator=(const Drug &other) = default;
Drug::~Drug() = default;

bool Drug::fromJson(const QJsonValue &value)
{
    // There is no test for an object here, unlike in Directive::fromJson; the value goes on as it
    // is and the helper's result is the answer.
    return Fields::readJson(value, *d, DrugData::json());
}

QJsonValue Drug::toJson(int flags) const
{
    // Passes the caller's flags on, which DrugAgent::toJson does not do.
    return Fields::writeJson(*d, DrugData::json(), flags);
}

// Shares the int limit of the common interface: 4294967295 would come out as -1.
int Drug::id() const { return int(d->m_drugId); }
quint32 Drug::drugId() const { return d->m_drugId; }
void Drug::setDrugId(quint32 drugId) { d->m_drugId = drugId; }
QString Drug::drugName() const { return d->m_drugName; }
void Drug::setDrugName(const QString &drugName) { d->m_drugName = drugName; }
QString Drug::drugForm() const { return d->m_drugForm; }
void Drug::setDrugForm(const QString &drugForm) { d->m_drugForm = drugForm; }
QString Drug::ATCname() const { return d->m_ATCname; }
void Drug::setATCname(const QString &ATCname) { d->m_ATCname = ATCname; }
QByteArray Drug::drugUnitTotal() const { return d->m_drugUnitTotal; }
void Drug::setDrugUnitTotal(const QByteArray &drugUnitTotal) { d->m_drugUnitTotal = drugUnitTotal; }
QByteArray Drug::drugContentUnit() const { return d->m_drugContentUnit; }
void Drug::setDrugContentUnit(const QByteArray &drugContentUnit) { d->m_drugContentUnit = drugContentUnit; }
QByteArray Drug::drugDiscount() const { return d->m_drugDiscount; }
void Drug::setDrugDiscount(const QByteArray &drugDiscount) { d->m_drugDiscount = drugDiscount; }
QByteArray Drug::ATCcode() const { return d->m_ATCcode; }
void Drug::setATCcode(const QByteArray &ATCcode) { d->m_ATCcode = ATCcode; }
QByteArray Drug::ATCamount() const { return d->m_ATCamount; }
void Drug::setATCamount(const QByteArray &ATCamount) { d->m_ATCamount = ATCamount; }
double Drug::drugAmount() const { return d->m_drugAmount; }
void Drug::setDrugAmount(double drugAmount) { d->m_drugAmount = drugAmount; }
double Drug::drugContentAmount() const { return d->m_drugContentAmount; }
void Drug::setDrugContentAmount(double drugContentAmount) { d->m_drugContentAmount = drugContentAmount; }
bool Drug::drugLicenced() const { return d->m_drugLicenced; }
void Drug::setDrugLicenced(bool drugLicenced) { d->m_drugLicenced = drugLicenced; }
bool Drug::drugNarco() const { return d->m_drugNarco; }
void Drug::setDrugNarco(bool drugNarco) { d->m_drugNarco = drugNarco; }
bool Drug::drugReplace() const { return d->m_drugReplace; }
void Drug::setDrugReplace(bool drugReplace) { d->m_drugReplace = drugReplace; }
bool Drug::drugDevice() const { return d->m_drugDevice; }
void Drug::setDrugDevice(bool drugDevice) { d->m_drugDevice = drugDevice; }
StringMap Drug::parameters() const { return d->parameters; }
DrugAgentList Drug::agentList() const { return d->m_agentList; }
qint32 Drug::type() const { return d->m_type; }
void Drug::setType(qint32 type) { d->m_type = type; }

int Drug::formId() const
{
    // A missing key gives an empty text, and toInt() returns 0 for that as for anything that is
    // not a whole number in int range. A result of 0 therefore does not tell whether a form was
    // set.
    return d->parameters.value(QStringLiteral("formId")).toInt();
}

void Drug::setFormId(int formId)
{
    // Stored as decimal text, so 12 becomes "12" and formId() turns it back into 12. It travels
    // with the parameters and needs no table entry. Setting 0 stores "0" and does not remove the
    // key, so such a drug differs from one that never had a form id, although formId() returns 0
    // for both.
    d->parameters.insert(QStringLiteral("formId"), QString::number(formId));
}

bool Drug::operator==(const Drug &other) const
{
    const DrugData &a = *d;
    const DrugData &b = *other.d;
    // The two double amounts are compared exactly, so values that differ only by rounding make the
    // drugs unequal. The casts pick the comparisons of the plain Qt map and list. The list
    // comparison respects order: the same agents in another sequence do not match.
    return a.m_drugId == b.m_drugId && a.m_drugName == b.m_drugName && a.m_drugForm == b.m_drugForm
        && a.m_ATCname == b.m_ATCname && a.m_drugUnitTotal == b.m_drugUnitTotal
        && a.m_drugContentUnit == b.m_drugContentUnit && a.m_drugDiscount == b.m_drugDiscount
        && a.m_ATCcode == b.m_ATCcode && a.m_ATCamount == b.m_ATCamount && a.m_drugAmount == b.m_drugAmount
        && a.m_drugContentAmount == b.m_drugContentAmount && a.m_drugLicenced == b.m_drugLicenced
        && a.m_drugNarco == b.m_drugNarco && a.m_drugReplace == b.m_drugReplace && a.m_drugDevice == b.m_drugDevice
        && static_cast<const QMap<QString, QString> &>(a.parameters)
               == static_cast<const QMap<QString, QString> &>(b.parameters)
        && static_cast<const QList<DrugAgent> &>(a.m_agentList) == static_cast<const QList<DrugAgent> &>(b.m_agentList)
        && a.m_type == b.m_type;
}

QDataStream &operator<<(QDataStream &stream, const Drug &drug)
{
    // Takes the agents along through the table, so nothing has to be written after this call.
    Fields::save(stream, *drug.d, DrugData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Drug &drug)
{
    Fields::load(stream, *drug.d, DrugData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const DrugList &list)
{
    // Cast to the plain list for the same reason as with the agents: the overload for DrugList is
    // this very function.
    return stream << static_cast<const QList<Drug> &>(list);
}

QDataStream &operator>>(QDataStream &stream, DrugList &list)
{
    // Reads the layout of the operator above, in which each drug brings its own agent list.
    Stream::read(stream, static_cast<QList<Drug> &>(list));
    return stream;
}

} // namespace Data
