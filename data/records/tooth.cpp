#include "data/records/tooth.h"

#include "data/stream/boundedread.h"

#include "data/core/bytemaps.h"
#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/core/variantjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace Data {

quint16 sideKey(quint8 group, quint8 side)
{
    return quint16(group) << 8 | side;
}

quint8 highByte(quint16 key)
{
    return quint8(key >> 8);
}

quint8 lowByte(quint16 key)
{
    return quint8(key & 0xFF);
}

QString toothSideText(quint8 side)
{
    if (side < 10)
        return QString::number(side);
    static const char *const letters[10] = {"", "", "M", "B", "D", "L", "", "", "", ""};
    return QString::number(side / 10) + QLatin1String(letters[side % 10]);
}

// ---- Tooth ----

class ToothData : public QSharedData
{
public:
    qint32 id = 0;
    quint8 typeId = 0;
    quint8 objectId = 0;
    quint8 toothId = 0;
    bool treat = false;
    Appoint appoint;
    QMap<quint16, quint8> sideAction;
    QMap<QByteArray, QVariant> additional;

    static bool readSideActions(const QJsonValue &value, ToothData &d)
    {
        if (!value.isObject())
            return false;
        bool ok = true;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            bool keyOk = false;
            qint64 key = it.key().toLongLong(&keyOk, 10);
            if (!keyOk) {
                key = 0;
                ok = false;
            }
            if (!it.value().isDouble()) {
                ok = false;
                continue;
            }
            d.sideAction.insert(quint16(key), quint8(jsonInt(it.value())));
        }
        return ok;
    }

    static QJsonValue writeSideActions(const ToothData &d)
    {
        QJsonObject object;
        for (auto it = d.sideAction.constBegin(); it != d.sideAction.constEnd(); ++it)
            object.insert(QString::number(it.key()), int(it.value()));
        return object;
    }

    static bool readAdditional(const QJsonValue &value, ToothData &d) { return fromJsonObject(value, d.additional); }
    static QJsonValue writeAdditional(const ToothData &d, int flags) { return toJsonObject(d.additional, flags); }

    static const Fields::JsonFields<ToothData> &json()
    {
        using D = ToothData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"typeId", &D::typeId},
            {"objectId", &D::objectId},
            {"toothId", &D::toothId},
            {"treat", &D::treat},
            {"appoint", &D::appoint},
            {"sideAction", [](const D &d, int) { return writeSideActions(d); }, &readSideActions},
            {"additional", &writeAdditional, &readAdditional},
        };
        return fields;
    }
    // treat does not travel.
    static const Fields::StreamFields<ToothData> &stream()
    {
        using D = ToothData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::typeId, &D::objectId, &D::toothId, &D::appoint, &D::sideAction, &D::additional,
        };
        return fields;
    }
};

Tooth::Tooth() : d(new ToothData) {}

Tooth::Tooth(quint8 toothId) : d(new ToothData)
{
    d->toothId = toothId;
    d->objectId = positionForToothId(toothId);
}

Tooth::Tooth(const Tooth &other) = default;
Tooth &Tooth::operator=(const Tooth &other) = default;
Tooth::~Tooth() = default;

bool Tooth::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, ToothData::json());
}

QJsonValue Tooth::toJson(int flags) const
{
    return Fields::writeJson(*d, ToothData::json(), flags);
}

int Tooth::id() const { return d->id; }
int Tooth::patientId() const { return d->appoint.patientId(); }
QString Tooth::title() const { return QStringLiteral("Hammas"); }

quint8 Tooth::typeId() const { return d->typeId; }
void Tooth::setTypeId(quint8 typeId) { d->typeId = typeId; }
quint8 Tooth::objectId() const { return d->objectId; }
quint8 Tooth::toothId() const { return d->toothId; }
bool Tooth::treat() const { return d->treat; }
void Tooth::setTreat(bool treat) { d->treat = treat; }
Appoint Tooth::appoint() const { return d->appoint; }
void Tooth::setAppoint(const Appoint &appoint) { d->appoint = appoint; }
QMap<quint16, quint8> Tooth::sideActions() const { return d->sideAction; }
void Tooth::setSideActions(const QMap<quint16, quint8> &sideActions) { d->sideAction = sideActions; }
QMap<QByteArray, QVariant> Tooth::additional() const { return d->additional; }
void Tooth::setAdditional(const QMap<QByteArray, QVariant> &additional) { d->additional = additional; }
QVariant Tooth::additionalValue(const QByteArray &key) const { return d->additional.value(key); }
void Tooth::setAdditionalValue(const QByteArray &key, const QVariant &value) { d->additional.insert(key, value); }

void Tooth::setToothId(quint8 toothId)
{
    d->toothId = toothId;
    d->objectId = positionForToothId(toothId);
}

void Tooth::setObjectId(quint8 objectId)
{
    d->objectId = objectId;
    const quint8 base = toothIdForPosition(objectId, d->appoint.appPat().age());
    if (d->toothId != base && d->toothId != quint8(base + 40))
        d->toothId = base;
}

void Tooth::renumberForAge(quint8 age)
{
    d->toothId = toothIdForPosition(d->objectId, age);
}

quint8 Tooth::sideAction(quint8 group, quint8 side) const
{
    const auto it = d->sideAction.constFind(sideKey(group, side));
    return it == d->sideAction.constEnd() ? defaultAction(group) : it.value();
}

quint8 Tooth::groupAction(quint8 group) const
{
    return sideAction(group, 0);
}

void Tooth::setSideAction(quint8 group, quint8 side, quint8 action)
{
    d->sideAction.insert(sideKey(group, side), action);
}

void Tooth::setGroupAction(quint8 group, quint8 action)
{
    setSideAction(group, 0, action);
}

QHash<quint8, quint8> Tooth::groupActions() const
{
    QHash<quint8, quint8> groups;
    for (auto it = d->sideAction.constBegin(); it != d->sideAction.constEnd(); ++it) {
        if (lowByte(it.key()) == 0)
            groups.insert(highByte(it.key()), it.value());
    }
    return groups;
}

QMultiHash<quint8, quint8> Tooth::sideGroups() const
{
    QMultiHash<quint8, quint8> groups;
    for (auto it = d->sideAction.constBegin(); it != d->sideAction.constEnd(); ++it) {
        if (lowByte(it.key()) != 0 && it.value() != 0)
            groups.insert(highByte(it.key()), groupAction(highByte(it.key())));
    }
    return groups;
}

bool Tooth::isGroup3Action3() const { return groupAction(3) == 3; }
bool Tooth::isGroup3Action4() const { return groupAction(3) == 4; }

QString Tooth::sidesText() const
{
    QStringList texts;
    for (auto it = d->sideAction.constBegin(); it != d->sideAction.constEnd(); ++it) {
        const quint8 side = lowByte(it.key());
        if (side == 0 || it.value() == 0 || highByte(it.key()) > 2)
            continue;
        const QString text = toothSideText(side);
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts.join(QLatin1String(", "));
}

bool Tooth::isDeciduous() const { return d->toothId > 50; }

bool Tooth::hasValidPosition() const
{
    return !(d->toothId > 50 && isMolarPosition());
}

bool Tooth::isMolarPosition() const { return d->objectId < 7 || d->objectId > 26; }
bool Tooth::isWisdomPosition() const { return d->objectId < 3 || d->objectId > 30; }
bool Tooth::isUpper() const { return d->objectId % 2 == 1; }
bool Tooth::isLower() const { return d->objectId % 2 == 0; }
int Tooth::half() const { return d->objectId <= 16 ? 1 : 2; }

int Tooth::quadrant() const
{
    if (isUpper())
        return d->objectId <= 16 ? 1 : 2;
    return d->objectId > 16 ? 3 : 4;
}

quint8 Tooth::rightSideToothId() const
{
    switch (quadrant()) {
    case 2:
        return quint8(d->toothId - 10);
    case 3:
        return quint8(d->toothId + 10);
    default:
        return d->toothId;
    }
}

quint8 Tooth::positionForToothId(quint8 toothId)
{
    int quadrant = toothId / 10;
    const int unit = toothId % 10;
    if (unit < 1 || unit > 8 || quadrant < 1 || quadrant > 8)
        return 0;
    if (quadrant > 4)
        quadrant -= 4;
    // Columns 1-8 run from 18/48 to 11/41, columns 9-16 from 21/31 to 28/38; upper odd, lower even.
    const bool rightSide = quadrant == 1 || quadrant == 4;
    const int column = rightSide ? 9 - unit : 8 + unit;
    const bool upper = quadrant == 1 || quadrant == 2;
    return quint8(upper ? 2 * column - 1 : 2 * column);
}

quint8 Tooth::toothIdForPosition(quint8 position, quint8 age)
{
    quint8 permanent = 0;
    if (position >= 1 && position <= 32) {
        const int column = (position + 1) / 2;
        const bool upper = position % 2 == 1;
        if (column <= 8)
            permanent = quint8(upper ? 19 - column : 49 - column);
        else
            permanent = quint8(upper ? 12 + column : 22 + column);
    }
    const qint8 years = qint8(age);
    if (years < 0 || years >= 10)
        return permanent;
    if (years < 6)
        return quint8(permanent + 40);
    switch (permanent) {
    case 11: case 12: case 16: case 21: case 22: case 26:
    case 31: case 32: case 36: case 41: case 42: case 46:
        return permanent;
    default:
        return quint8(permanent + 40);
    }
}

quint8 Tooth::defaultAction(quint8 group)
{
    switch (group) {
    case 28: case 29: case 30: case 31:
        return 4;
    case 61:
        return 1;
    case 72:
        return 12;
    case 73:
        return 2;
    case 74:
        return 20;
    case 75:
        return 36;
    case 78:
        return 40;
    default:
        return 0;
    }
}

bool Tooth::operator==(const Tooth &other) const
{
    return d->id == other.d->id && d->typeId == other.d->typeId && d->objectId == other.d->objectId
        && d->toothId == other.d->toothId && d->treat == other.d->treat && d->appoint == other.d->appoint
        && d->sideAction == other.d->sideAction && d->additional == other.d->additional;
}

QDataStream &operator<<(QDataStream &stream, const Tooth &tooth)
{
    Fields::save(stream, *tooth.d, ToothData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Tooth &tooth)
{
    Fields::load(stream, *tooth.d, ToothData::stream());
    return stream;
}

QString ToothList::title() const { return QStringLiteral("Hambad"); }

QDataStream &operator<<(QDataStream &stream, const ToothList &teeth)
{
    return stream << static_cast<const QList<Tooth> &>(teeth);
}

QDataStream &operator>>(QDataStream &stream, ToothList &teeth)
{
    Stream::read(stream, static_cast<QList<Tooth> &>(teeth));
    return stream;
}

// ---- ToothMaterial ----

class ToothMaterialData : public QSharedData
{
public:
    qint32 globalId = 0;
    quint16 groupId = 0;
    QByteArray globalCode;
    QByteArray code;
    QString desc;
    double qty = 0;
    double consumption = 0;

    static const Fields::JsonFields<ToothMaterialData> &json()
    {
        using D = ToothMaterialData;
        static const Fields::JsonFields<D> fields{
            {"m_globalId", &D::globalId}, {"m_groupId", &D::groupId}, {"m_globalCode", &D::globalCode},
            {"m_code", &D::code},         {"m_desc", &D::desc},       {"m_qty", &D::qty},
            {"m_consumption", &D::consumption},
        };
        return fields;
    }
    static const Fields::StreamFields<ToothMaterialData> &stream()
    {
        using D = ToothMaterialData;
        static const Fields::StreamFields<D> fields{
            &D::globalId, &D::groupId, &D::globalCode, &D::code, &D::desc, &D::qty, &D::consumption,
        };
        return fields;
    }
};

ToothMaterial::ToothMaterial() : d(new ToothMaterialData) {}

ToothMaterial::ToothMaterial(quint8 groupId, const QByteArray &code, const QString &desc, double qty)
    : d(new ToothMaterialData)
{
    d->groupId = groupId;
    d->code = code;
    d->desc = desc;
    d->qty = qty;
}

ToothMaterial::ToothMaterial(const ToothMaterial &other) = default;
ToothMaterial &ToothMaterial::operator=(const ToothMaterial &other) = default;
ToothMaterial::~ToothMaterial() = default;

bool ToothMaterial::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, ToothMaterialData::json());
}

QJsonValue ToothMaterial::toJson(int flags) const
{
    return Fields::writeJson(*d, ToothMaterialData::json(), flags);
}

int ToothMaterial::id() const { return d->globalId; }
qint32 ToothMaterial::globalId() const { return d->globalId; }
quint16 ToothMaterial::groupId() const { return d->groupId; }
QByteArray ToothMaterial::globalCode() const { return d->globalCode; }
QByteArray ToothMaterial::code() const { return d->code; }
QString ToothMaterial::desc() const { return d->desc; }
double ToothMaterial::qty() const { return d->qty; }
double ToothMaterial::consumption() const { return d->consumption; }

bool ToothMaterial::operator==(const ToothMaterial &other) const
{
    return d->globalId == other.d->globalId && d->groupId == other.d->groupId
        && d->globalCode == other.d->globalCode && d->code == other.d->code && d->desc == other.d->desc
        && d->qty == other.d->qty && d->consumption == other.d->consumption;
}

QDataStream &operator<<(QDataStream &stream, const ToothMaterial &material)
{
    Fields::save(stream, *material.d, ToothMaterialData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothMaterial &material)
{
    Fields::load(stream, *material.d, ToothMaterialData::stream());
    return stream;
}

bool ToothMaterialList::fromJson(const QJsonValue &value)
{
    return Data::fromJson(value, static_cast<QList<ToothMaterial> &>(*this));
}

QJsonValue ToothMaterialList::toJson(int flags) const
{
    return Data::toJson(static_cast<const QList<ToothMaterial> &>(*this), flags);
}

QDataStream &operator<<(QDataStream &stream, const ToothMaterialList &materials)
{
    return stream << static_cast<const QList<ToothMaterial> &>(materials);
}

QDataStream &operator>>(QDataStream &stream, ToothMaterialList &materials)
{
    Stream::read(stream, static_cast<QList<ToothMaterial> &>(materials));
    return stream;
}

} // namespace Data
