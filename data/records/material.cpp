/*
 * Implements a material and a broadcast message as thin handles over reference-counted data
 * blocks. Each block lists its fields twice, by name for JSON and by position for the stream, and
 * the record's conversions hand the block and the matching list to the Fields helpers. Getters
 * read the block in place, while setters and readers detach it first, so copies of a record don't
 * see each other's changes. A new field has to be added to the block, to both lists and to
 * operator== to be carried and compared.
 */
#include "data/records/material.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonArray>

namespace Data {

class MaterialData : public QSharedData
{
public:
    quint32 id = 0;
    QByteArray code;
    QString description;
    QString alias;
    QByteArray rate;
    QByteArray unit;
    bool cito = false;
    bool deleted = false;
    QSet<quint8> workTypes;

    // Built on the first call and then shared by all materials. The strings are the JSON keys and
    // don't depend on the member names, so a member can be renamed while its key stays.
    static const Fields::JsonFields<MaterialData> &json()
    {
        using D = MaterialData;
        // workTypes is a set of bytes and goes through Fields::numbers, not through a bare member
        // pointer like the others.
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"code", &D::code},
            {"description", &D::description},
            {"alias", &D::alias},
            {"rate", &D::rate},
            {"unit", &D::unit},
            {"cito", &D::cito},
            {"deleted", &D::deleted},
            Fields::numbers("workTypes", &D::workTypes),
        };
        return fields;
    }
    static const Fields::StreamFields<MaterialData> &stream()
    {
        using D = MaterialData;
        // No names are listed here, so a field is known by its place alone; both ends of a stream
        // must use the same order.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::code, &D::description, &D::alias, &D::rate, &D::unit, &D::cito, &D::deleted, &D::workTypes,
        };
        return fields;
    }
};

Material::Material() : d(new MaterialData) {}
// A copy shares the block and raises its reference count. The defaults are written here and not in
// the class because QSharedDataPointer needs the complete MaterialData to count and delete it.
Material::Material(const Material &other) = default;
Material::Material(Material &&other) noexcept = default;
Material &Material::operator=(const Material &other) = default;
Material &Material::operator=(Material &&other) noexcept = default;
Material::~Material() = default;

bool Material::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches first, so other copies keep their values
    // while this one is filled.
    return Fields::readJson(value, *d, MaterialData::json());
}

QJsonValue Material::toJson(int flags) const
{
    return Fields::writeJson(*d, MaterialData::json(), flags);
}

// The block keeps the id unsigned, so one above 2147483647 comes out negative: 4294967295 gives
// -1.
int Material::id() const { return int(d->id); }
QString Material::title() const { return QStringLiteral("Materjal"); }
// Writing through d first makes a private copy of a shared block; the same holds for the setters
// below.
void Material::setId(quint32 id) { d->id = id; }
QByteArray Material::code() const { return d->code; }
void Material::setCode(const QByteArray &code) { d->code = code; }
QString Material::description() const { return d->description; }
void Material::setDescription(const QString &description) { d->description = description; }
QString Material::alias() const { return d->alias; }
void Material::setAlias(const QString &alias) { d->alias = alias; }
QByteArray Material::rate() const { return d->rate; }
void Material::setRate(const QByteArray &rate) { d->rate = rate; }
QByteArray Material::unit() const { return d->unit; }
void Material::setUnit(const QByteArray &unit) { d->unit = unit; }
bool Material::cito() const { return d->cito; }
void Material::setCito(bool cito) { d->cito = cito; }
bool Material::deleted() const { return d->deleted; }
void Material::setDeleted(bool deleted) { d->deleted = deleted; }
QSet<quint8> Material::workTypes() const { return d->workTypes; }
void Material::setWorkTypes(const QSet<quint8> &workTypes) { d->workTypes = workTypes; }

// Adding a type that is already there or removing a missing one leaves the set as it was: {1, 3}
// with 3 switched on stays {1, 3}.
void Material::setWorkType(quint8 workType, bool on)
{
    if (on)
        d->workTypes.insert(workType);
    else
        d->workTypes.remove(workType);
}

bool Material::hasWorkType(quint8 workType) const
{
    return d->workTypes.contains(workType);
}

bool Material::operator==(const Material &other) const
{
    // The const references read both blocks without detaching them. The deleted mark counts as
    // well, so two materials that differ only in it are unequal.
    const MaterialData &a = *d;
    const MaterialData &b = *other.d;
    return a.id == b.id && a.code == b.code && a.description == b.description && a.alias == b.alias
        && a.rate == b.rate && a.unit == b.unit && a.cito == b.cito && a.deleted == b.deleted
        && a.workTypes == b.workTypes;
}

QDataStream &operator<<(QDataStream &stream, const Material &material)
{
    Fields::save(stream, *material.d, MaterialData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Material &material)
{
    Fields::load(stream, *material.d, MaterialData::stream());
    return stream;
}

QString MaterialList::title() const { return QStringLiteral("Materjalid"); }

QDataStream &operator<<(QDataStream &stream, const MaterialList &list)
{
    // The cast selects Qt's operator for QList; without it this operator would call itself without
    // end. Qt writes the count and then each Material through its own operator.
    return stream << static_cast<const QList<Material> &>(list);
}

QDataStream &operator>>(QDataStream &stream, MaterialList &list)
{
    // The list is passed as its QList base, the same view of it that operator<< wrote.
    Stream::read(stream, static_cast<QList<Material> &>(list));
    return stream;
}

// A new block has targetLevel 0, which names no group until addTargetLevel sets a bit.
class BroadcastMessageData : public QSharedData
{
public:
    QString from;
    QString message;
    qint32 targetLevel = 0;
    QString targetDb;

    static const Fields::JsonFields<BroadcastMessageData> &json()
    {
        using D = BroadcastMessageData;
        static const Fields::JsonFields<D> fields{
            {"from", &D::from},
            {"message", &D::message},
            {"targetLevel", &D::targetLevel},
            {"targetDb", &D::targetDb},
        };
        return fields;
    }
    static const Fields::StreamFields<BroadcastMessageData> &stream()
    {
        using D = BroadcastMessageData;
        static const Fields::StreamFields<D> fields{&D::from, &D::message, &D::targetLevel, &D::targetDb};
        return fields;
    }
};

BroadcastMessage::BroadcastMessage() : d(new BroadcastMessageData) {}
BroadcastMessage::BroadcastMessage(const BroadcastMessage &other) = default;
BroadcastMessage &BroadcastMessage::operator=(const BroadcastMessage &other) = default;
BroadcastMessage::~BroadcastMessage() = default;

bool BroadcastMessage::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, BroadcastMessageData::json());
}

QJsonValue BroadcastMessage::toJson(int flags) const
{
    return Fields::writeJson(*d, BroadcastMessageData::json(), flags);
}

QString BroadcastMessage::from() const { return d->from; }
void BroadcastMessage::setFrom(const QString &from) { d->from = from; }
QString BroadcastMessage::message() const { return d->message; }
void BroadcastMessage::setMessage(const QString &message) { d->message = message; }
qint32 BroadcastMessage::targetLevel() const { return d->targetLevel; }
// Bits add up: 1 and then 4 gives 5, reception and managers. Passing a bit twice changes nothing,
// and no setter takes one away.
void BroadcastMessage::addTargetLevel(qint32 flags) { d->targetLevel |= flags; }
QString BroadcastMessage::targetDb() const { return d->targetDb; }
void BroadcastMessage::setTargetDb(const QString &targetDb) { d->targetDb = targetDb; }

bool BroadcastMessage::operator==(const BroadcastMessage &other) const
{
    return d->from == other.d->from && d->message == other.d->message && d->targetLevel == other.d->targetLevel
        && d->targetDb == other.d->targetDb;
}

QDataStream &operator<<(QDataStream &stream, const BroadcastMessage &message)
{
    Fields::save(stream, *message.d, BroadcastMessageData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BroadcastMessage &message)
{
    // The message is not const, so *message.d detaches before the fields are overwritten.
    Fields::load(stream, *message.d, BroadcastMessageData::stream());
    return stream;
}

} // namespace Data
