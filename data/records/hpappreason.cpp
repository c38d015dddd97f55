/*
 * Implements a visit reason and its assignment to a clinic and user as implicitly shared records,
 * plus the title and stream form of the assignment list. Each data class supplies a JSON table and
 * a stream table, and the conversions pass the data and a table to Fields, with small adapters for
 * the profiles and the language texts. Reading and the setters detach the data first, so copies
 * made earlier do not change. The list streams as its plain QList base, which in turn uses the
 * operators of the single assignment.
 */
#include "data/records/hpappreason.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/records/bytekeytext.h"

#include <QJsonArray>

namespace Data {

class HPAppReasonData : public QSharedData
{
public:
    quint16 id = 0;
    quint16 length = 0;
    quint8 notifyDoctor = 0;
    quint8 notifyRegistrar = 0;
    QStringList profiles;
    // The one default that is not zero or empty: a new reason reads as local before anything has
    // been set or loaded.
    bool local = true;
    ByteKeyText::Map languages;
    StringMap param;

    // The strings become a JSON array in list order, and an empty list gives an empty array. The
    // flags have no influence.
    static QJsonValue writeProfiles(const HPAppReasonData &d, int)
    {
        return QJsonArray::fromStringList(d.profiles);
    }
    static bool readProfiles(const QJsonValue &value, HPAppReasonData &d)
    {
        // The explicit <QString> selects the list form of fromJson, which uses the lambda for the
        // single elements; the call inside the lambda, without it, converts one string.
        return Data::fromJson<QString>(value, d.profiles,
                                       [](const QJsonValue &v, QString &text) { return Data::fromJson(v, text); });
    }
    // The texts go through ByteKeyText because the map has byte array keys, while a JSON object
    // has string keys.
    static QJsonValue writeLanguages(const HPAppReasonData &d, int) { return ByteKeyText::toJson(d.languages); }
    static bool readLanguages(const QJsonValue &v, HPAppReasonData &d) { return ByteKeyText::fromJson(v, d.languages); }

    static const Fields::JsonFields<HPAppReasonData> &json()
    {
        using D = HPAppReasonData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"length", &D::length},
            {"notifyDoctor", &D::notifyDoctor},
            {"notifyRegistrar", &D::notifyRegistrar},
            {"profiles", &D::writeProfiles, &D::readProfiles},
            {"local", &D::local},
            {"languages", &D::writeLanguages, &D::readLanguages},
            {"param", &D::param},
        };
        return fields;
    }
    // Saving and loading walk this same table, so the two cannot drift apart within one build.
    // Moving an entry still breaks data written before: notifyDoctor and notifyRegistrar have the
    // same type and would trade values without an error.
    static const Fields::StreamFields<HPAppReasonData> &stream()
    {
        using D = HPAppReasonData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::length, &D::notifyDoctor, &D::notifyRegistrar, &D::profiles, &D::local, &D::languages, &D::param,
        };
        return fields;
    }
};

HPAppReason::HPAppReason() : d(new HPAppReasonData) {}
// These stand where HPAppReasonData is complete, which QSharedDataPointer needs to clone or delete
// it. With them declared there is no implicit move, so a moved-from reason still has its data.
HPAppReason::HPAppReason(const HPAppReason &other) = default;
HPAppReason &HPAppReason::operator=(const HPAppReason &other) = default;
HPAppReason::~HPAppReason() = default;

bool HPAppReason::fromJson(const QJsonValue &value)
{
    // The non-const *d gives this object its own data before the first field is read, so a read
    // that fails also leaves other copies alone.
    return Fields::readJson(value, *d, HPAppReasonData::json());
}

QJsonValue HPAppReason::toJson(int flags) const
{
    return Fields::writeJson(*d, HPAppReasonData::json(), flags);
}

int HPAppReason::id() const { return d->id; }
// QStringLiteral stores the text at compile time, so the compiler has to read this source as UTF-8
// for the õ to come out right.
QString HPAppReason::title() const { return QStringLiteral("Visiidi põhjus"); }
// Going through the non-const d-> clones the data when it is shared, even if the new value equals
// the old one. The getters are const and never clone.
void HPAppReason::setId(quint16 id) { d->id = id; }
quint16 HPAppReason::length() const { return d->length; }
void HPAppReason::setLength(quint16 length) { d->length = length; }
quint8 HPAppReason::notifyDoctor() const { return d->notifyDoctor; }
void HPAppReason::setNotifyDoctor(quint8 notify) { d->notifyDoctor = notify; }
quint8 HPAppReason::notifyRegistrar() const { return d->notifyRegistrar; }
void HPAppReason::setNotifyRegistrar(quint8 notify) { d->notifyRegistrar = notify; }
QStringList HPAppReason::profiles() const { return d->profiles; }
void HPAppReason::setProfiles(const QStringList &profiles) { d->profiles = profiles; }
bool HPAppReason::local() const { return d->local; }
void HPAppReason::setLocal(bool local) { d->local = local; }
QMap<QByteArray, QString> HPAppReason::languages() const { return d->languages; }
void HPAppReason::setLanguages(const QMap<QByteArray, QString> &languages) { d->languages = languages; }
StringMap HPAppReason::param() const { return d->param; }
void HPAppReason::setParam(const StringMap &param) { d->param = param; }

bool HPAppReason::operator==(const HPAppReason &other) const
{
    // Both references come from const access, so a comparison leaves shared data shared.
    const HPAppReasonData &a = *d;
    const HPAppReasonData &b = *other.d;
    return a.id == b.id && a.length == b.length && a.notifyDoctor == b.notifyDoctor
        && a.notifyRegistrar == b.notifyRegistrar && a.profiles == b.profiles && a.local == b.local
        && a.languages == b.languages && a.param == b.param;
}

QDataStream &operator<<(QDataStream &stream, const HPAppReason &reason)
{
    Fields::save(stream, *reason.d, HPAppReasonData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, HPAppReason &reason)
{
    Fields::load(stream, *reason.d, HPAppReasonData::stream());
    return stream;
}

// ---- assignment ----

class HPAppReasonAssignmentData : public QSharedData
{
public:
    // The reason and the clinic are unsigned 16-bit numbers, while the user is a signed 32-bit one
    // and can also hold negative values.
    quint16 reasonId = 0;
    quint16 clinicId = 0;
    qint32 userId = 0;
    quint16 hplength = 0;

    static const Fields::JsonFields<HPAppReasonAssignmentData> &json()
    {
        using D = HPAppReasonAssignmentData;
        static const Fields::JsonFields<D> fields{
            {"reasonId", &D::reasonId},
            {"clinicId", &D::clinicId},
            {"userId", &D::userId},
            {"hplength", &D::hplength},
        };
        return fields;
    }
    static const Fields::StreamFields<HPAppReasonAssignmentData> &stream()
    {
        using D = HPAppReasonAssignmentData;
        // The clinic comes before the reason here, the reverse of the JSON table. Both are
        // quint16, so a wrong order would go unnoticed: clinic 3 with reason 12 is sent as 3, 12
        // and would be read as reason 3 in clinic 12.
        static const Fields::StreamFields<D> fields{&D::clinicId, &D::reasonId, &D::userId, &D::hplength};
        return fields;
    }
};

HPAppReasonAssignment::HPAppReasonAssignment() : d(new HPAppReasonAssignmentData) {}
HPAppReasonAssignment::HPAppReasonAssignment(const HPAppReasonAssignment &other) = default;
HPAppReasonAssignment &HPAppReasonAssignment::operator=(const HPAppReasonAssignment &other) = default;
HPAppReasonAssignment::~HPAppReasonAssignment() = default;

bool HPAppReasonAssignment::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, HPAppReasonAssignmentData::json());
}

QJsonValue HPAppReasonAssignment::toJson(int flags) const
{
    return Fields::writeJson(*d, HPAppReasonAssignmentData::json(), flags);
}

// Returns the reason's id, so assignments of one reason to several clinics or users share it. It
// cannot serve as a unique key for an assignment.
int HPAppReasonAssignment::id() const { return d->reasonId; }
QString HPAppReasonAssignment::title() const { return QStringLiteral("Põhjuse kood"); }
quint16 HPAppReasonAssignment::reasonId() const { return d->reasonId; }
void HPAppReasonAssignment::setReasonId(quint16 reasonId) { d->reasonId = reasonId; }
quint16 HPAppReasonAssignment::clinicId() const { return d->clinicId; }
void HPAppReasonAssignment::setClinicId(quint16 clinicId) { d->clinicId = clinicId; }
qint32 HPAppReasonAssignment::userId() const { return d->userId; }
void HPAppReasonAssignment::setUserId(qint32 userId) { d->userId = userId; }
quint16 HPAppReasonAssignment::hplength() const { return d->hplength; }
void HPAppReasonAssignment::setHplength(quint16 hplength) { d->hplength = hplength; }

bool HPAppReasonAssignment::operator==(const HPAppReasonAssignment &other) const
{
    // Compares all four values, so two assignments with the same id() can still be unequal.
    return d->reasonId == other.d->reasonId && d->clinicId == other.d->clinicId && d->userId == other.d->userId
        && d->hplength == other.d->hplength;
}

QDataStream &operator<<(QDataStream &stream, const HPAppReasonAssignment &assignment)
{
    Fields::save(stream, *assignment.d, HPAppReasonAssignmentData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, HPAppReasonAssignment &assignment)
{
    Fields::load(stream, *assignment.d, HPAppReasonAssignmentData::stream());
    return stream;
}

QString HPAppReasonAssignmentList::title() const
{
    return QStringLiteral("Põhjuse koodid");
}

QDataStream &operator<<(QDataStream &stream, const HPAppReasonAssignmentList &list)
{
    // The cast selects the operator for a plain QList. Without it the call would match this very
    // function and recurse without end.
    return stream << static_cast<const QList<HPAppReasonAssignment> &>(list);
}

QDataStream &operator>>(QDataStream &stream, HPAppReasonAssignmentList &list)
{
    // The base reference lets Stream::read fill the caller's list directly, as a QList of
    // assignments.
    Stream::read(stream, static_cast<QList<HPAppReasonAssignment> &>(list));
    return stream;
}

} // namespace Data
