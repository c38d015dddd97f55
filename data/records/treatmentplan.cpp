/*
 * Keeps a treatment plan in two parts: the common part inherited from CommonEx and a
 * TreatmentPlanData block that copies share until one is changed. JSON and stream each handle both
 * parts, the common one nested under its own key in JSON and placed first in the stream. The
 * block's fields go through static tables, and the alternatives of a textual plan convert
 * themselves through Variant's own methods. Both types are registered with the meta type system
 * during static initialisation.
 */
#include "data/records/treatmentplan.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/typeentry.h"

#include <QJsonObject>

namespace Data {

// Initialised from top to bottom within this file, so the plan is registered before its list. The
// extern declarations in the header give these constants external linkage, which a namespace-level
// const would not have by itself.
const int TreatmentPlanMetaTypeId = Registry::registerBeforeMain<TreatmentPlan>();
const int TreatmentPlanListMetaTypeId = Registry::registerBeforeMain<TreatmentPlanList>();

// ---- Variant ----

namespace {

const Fields::JsonFields<TreatmentPlan::Variant> &planVariantJsonFields()
{
    using V = TreatmentPlan::Variant;
    // These keys have no "m_" prefix, unlike those of the transaction, and are matched by name, so
    // their order is free.
    static const Fields::JsonFields<V> fields{
        {"care", &V::care},
        {"description", &V::description},
        {"summary", &V::summary},
        {"title", &V::title},
    };
    return fields;
}

} // namespace

bool TreatmentPlan::Variant::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, planVariantJsonFields());
}

QJsonValue TreatmentPlan::Variant::toJson(int) const
{
    // The caller's flags are not used: an alternative is written with PlainJson whatever the plan
    // was asked for.
    return Fields::writeJson(*this, planVariantJsonFields(), PlainJson);
}

bool TreatmentPlan::Variant::operator==(const Variant &other) const
{
    return care == other.care && description == other.description && summary == other.summary
        && title == other.title;
}

QDataStream &operator<<(QDataStream &stream, const TreatmentPlan::Variant &variant)
{
    // The order here and in the operator below must stay the same. All four members are texts, so
    // a swap would not fail on reading but would put one text in another's place.
    return stream << variant.care << variant.description << variant.summary << variant.title;
}

QDataStream &operator>>(QDataStream &stream, TreatmentPlan::Variant &variant)
{
    return stream >> variant.care >> variant.description >> variant.summary >> variant.title;
}

// ---- TreatmentPlan ----

class TreatmentPlanData : public QSharedData
{
public:
    quint32 patientId = 0;
    quint32 appointId = 0;
    QString comment;
    QString objective;
    QString status;
    QString reason;
    QByteArray approvalData;
    QList<TreatmentPlan::Variant> variants;
    // Held as 32 bits but streamed through asByte, so a value has to fit into one byte; the types
    // in use are 0 and 1.
    qint32 type = 0;
    QVariantHash parameters;

    // The approval bytes are kept out of JSON: only the stream carries them.
    static const Fields::JsonFields<TreatmentPlanData> &json()
    {
        using D = TreatmentPlanData;
        // The variants need a pair of functions instead of a member pointer, since each item in
        // the list is an object with its own conversion. The flags are handed on here, though
        // Variant::toJson then drops them.
        static const Fields::JsonFields<D> fields{
            {"patientId", &D::patientId},
            {"appointId", &D::appointId},
            {"comment", &D::comment},
            {"objective", &D::objective},
            {"status", &D::status},
            {"reason", &D::reason},
            {"variants",
             [](const D &d, int flags) { return Data::toJson(d.variants, flags); },
             [](const QJsonValue &v, D &d) { return Data::fromJson(v, d.variants); }},
            {"type", &D::type},
            {"parameters", &D::parameters},
        };
        return fields;
    }
    static const Fields::StreamFields<TreatmentPlanData> &stream()
    {
        using D = TreatmentPlanData;
        // The order is the stream format and differs from the member order: the approval bytes
        // come last, after the parameters.
        static const Fields::StreamFields<D> fields{
            &D::patientId, &D::appointId, &D::comment,    &D::objective,  &D::status,
            &D::reason,    &D::variants,  Fields::asByte(&D::type), &D::parameters, &D::approvalData,
        };
        return fields;
    }
};

TreatmentPlan::TreatmentPlan() : d(new TreatmentPlanData) {}
TreatmentPlan::TreatmentPlan(const TreatmentPlan &other) = default;

// d gets a default block first, so a variant that is invalid or of another type still leaves a
// usable plan. The assignment then takes over the common part as well as the block.
TreatmentPlan::TreatmentPlan(const QVariant &variant) : d(new TreatmentPlanData)
{
    if (variant.canConvert<TreatmentPlan>())
        *this = variant.value<TreatmentPlan>();
}

TreatmentPlan &TreatmentPlan::operator=(const TreatmentPlan &other) = default;
TreatmentPlan::~TreatmentPlan() = default;

bool TreatmentPlan::fromJson(const QJsonValue &value)
{
    // Anything but an object is refused before a field is touched, so the plan keeps its old
    // content.
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = CommonEx<unsigned int>::fromJson(object.value(QLatin1String("CommonEx")));
    // The &= lets the plan's own fields be read even when the common part failed, which && would
    // skip. After a false result the plan may therefore be partly filled.
    ok &= Fields::readJson(object, *d, TreatmentPlanData::json());
    return ok;
}

QJsonValue TreatmentPlan::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, TreatmentPlanData::json(), flags);
    // Gives an object such as {"patientId": 7, "type": 0, "CommonEx": ...}. None of the table's
    // nine keys is "CommonEx", so the insert overwrites nothing.
    object.insert(QLatin1String("CommonEx"), CommonEx<unsigned int>::toJson(flags));
    return object;
}

// The id lives in the common part, not in the shared block.
int TreatmentPlan::id() const { return int(commonId()); }
int TreatmentPlan::patientId() const { return int(d->patientId); }
QString TreatmentPlan::title() const { return QStringLiteral("Raviplaan"); }

QVariant TreatmentPlan::toVariant() const
{
    return QVariant::fromValue(*this);
}

void TreatmentPlan::setPatientId(quint32 patientId) { d->patientId = patientId; }
quint32 TreatmentPlan::appointId() const { return d->appointId; }
void TreatmentPlan::setAppointId(quint32 appointId) { d->appointId = appointId; }
QString TreatmentPlan::comment() const { return d->comment; }
void TreatmentPlan::setComment(const QString &comment) { d->comment = comment; }
QString TreatmentPlan::objective() const { return d->objective; }
void TreatmentPlan::setObjective(const QString &objective) { d->objective = objective; }
QString TreatmentPlan::status() const { return d->status; }
void TreatmentPlan::setStatus(const QString &status) { d->status = status; }
QString TreatmentPlan::reason() const { return d->reason; }
void TreatmentPlan::setReason(const QString &reason) { d->reason = reason; }
QByteArray TreatmentPlan::approvalData() const { return d->approvalData; }
void TreatmentPlan::setApprovalData(const QByteArray &approvalData) { d->approvalData = approvalData; }
QList<TreatmentPlan::Variant> TreatmentPlan::variants() const { return d->variants; }
void TreatmentPlan::setVariants(const QList<Variant> &variants) { d->variants = variants; }
qint32 TreatmentPlan::type() const { return d->type; }
void TreatmentPlan::setType(qint32 type) { d->type = type; }
QVariantHash TreatmentPlan::parameters() const { return d->parameters; }
void TreatmentPlan::setParameters(const QVariantHash &parameters) { d->parameters = parameters; }
QVariant TreatmentPlan::parameter(const QString &key) const { return d->parameters.value(key); }
// Replaces an earlier value under the key and, unlike the text overload below, also stores an
// invalid or empty one.
void TreatmentPlan::setParameter(const QString &key, const QVariant &value) { d->parameters.insert(key, value); }

void TreatmentPlan::setParameter(const QString &key, const QString &text)
{
    // A null text counts as empty, and removing a key that is absent does nothing.
    if (text.isEmpty())
        d->parameters.remove(key);
    else
        d->parameters.insert(key, text);
}

bool TreatmentPlan::operator==(const TreatmentPlan &other) const
{
    // Must come before the pointer test: two plans can share one block and still differ in the
    // common part, which lies outside it.
    if (!commonExEquals(other))
        return false;
    // Compares the pointers, so an unchanged copy is settled without looking at the fields.
    if (d == other.d)
        return true;
    const TreatmentPlanData &a = *d;
    const TreatmentPlanData &b = *other.d;
    // The approval bytes count here although JSON leaves them out, so a plan that has them is not
    // equal to a new one read back from its JSON.
    return a.appointId == b.appointId && a.approvalData == b.approvalData && a.comment == b.comment
        && a.objective == b.objective && a.reason == b.reason && a.status == b.status && a.variants == b.variants
        && a.type == b.type && a.parameters == b.parameters;
}

QDataStream &operator<<(QDataStream &stream, const TreatmentPlan &plan)
{
    plan.saveCommonEx(stream);
    Fields::save(stream, *plan.d, TreatmentPlanData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, TreatmentPlan &plan)
{
    // The common part was written first, so it has to be read first; the other order would read
    // its bytes as the plan's fields.
    plan.loadCommonEx(stream);
    Fields::load(stream, *plan.d, TreatmentPlanData::stream());
    return stream;
}

} // namespace Data
