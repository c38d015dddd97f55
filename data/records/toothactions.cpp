#include "data/records/toothactions.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonObject>

namespace Data {

// ---- ToothActions ----

class ToothActionsData : public QSharedData
{
public:
    quint8 actionId = 0;
    quint8 actionGroup = 0;
    quint8 order = 0;
    quint8 menuId = 0;
    QByteArray color;
    QByteArray image;
    QString desc;
    QString name;
    qint16 rhk = 0;
    bool hidden = false;

    static const Fields::JsonFields<ToothActionsData> &json()
    {
        using D = ToothActionsData;
        static const Fields::JsonFields<D> fields{
            {"actionId", &D::actionId}, {"actionGroup", &D::actionGroup}, {"order", &D::order},
            {"menuId", &D::menuId},     {"color", &D::color},             {"image", &D::image},
            {"desc", &D::desc},         {"name", &D::name},               {"rhk", &D::rhk},
            {"hidden", &D::hidden},
        };
        return fields;
    }
    // The server reads the order and the menu at the end of the stream form.
    static const Fields::StreamFields<ToothActionsData> &stream()
    {
        using D = ToothActionsData;
        static const Fields::StreamFields<D> fields{
            &D::actionId, &D::actionGroup, &D::color,  &D::desc,  &D::name,
            &D::image,    &D::rhk,         &D::hidden, &D::order, &D::menuId,
        };
        return fields;
    }
};

ToothActions::ToothActions() : d(new ToothActionsData) {}

ToothActions::ToothActions(const QVariant &variant) : ToothActions(qvariant_cast<ToothActions>(variant)) {}

ToothActions::ToothActions(const ToothActions &other) = default;
ToothActions &ToothActions::operator=(const ToothActions &other) = default;
ToothActions::~ToothActions() = default;

bool ToothActions::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, ToothActionsData::json());
}

QJsonValue ToothActions::toJson(int flags) const
{
    return Fields::writeJson(*d, ToothActionsData::json(), flags);
}

int ToothActions::id() const { return d->actionId; }

quint8 ToothActions::actionId() const { return d->actionId; }
void ToothActions::setActionId(quint8 actionId) { d->actionId = actionId; }
quint8 ToothActions::actionGroup() const { return d->actionGroup; }
void ToothActions::setActionGroup(quint8 actionGroup) { d->actionGroup = actionGroup; }
quint8 ToothActions::order() const { return d->order; }
void ToothActions::setOrder(quint8 order) { d->order = order; }
quint8 ToothActions::menuId() const { return d->menuId; }
void ToothActions::setMenuId(quint8 menuId) { d->menuId = menuId; }
QByteArray ToothActions::color() const { return d->color; }
void ToothActions::setColor(const QByteArray &color) { d->color = color; }
QByteArray ToothActions::image() const { return d->image; }
void ToothActions::setImage(const QByteArray &image) { d->image = image; }
QString ToothActions::desc() const { return d->desc; }
void ToothActions::setDesc(const QString &desc) { d->desc = desc; }
QString ToothActions::name() const { return d->name; }
void ToothActions::setName(const QString &name) { d->name = name; }
qint16 ToothActions::rhk() const { return d->rhk; }
void ToothActions::setRhk(qint16 rhk) { d->rhk = rhk; }
bool ToothActions::hidden() const { return d->hidden; }
void ToothActions::setHidden(bool hidden) { d->hidden = hidden; }

QVariant ToothActions::toVariant() const
{
    return QVariant::fromValue(*this);
}

bool ToothActions::operator==(const ToothActions &other) const
{
    return d->actionId == other.d->actionId && d->actionGroup == other.d->actionGroup && d->order == other.d->order
        && d->menuId == other.d->menuId && d->color == other.d->color && d->image == other.d->image
        && d->desc == other.d->desc && d->name == other.d->name && d->rhk == other.d->rhk
        && d->hidden == other.d->hidden;
}

QDataStream &operator<<(QDataStream &stream, const ToothActions &action)
{
    Fields::save(stream, *action.d, ToothActionsData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothActions &action)
{
    Fields::load(stream, *action.d, ToothActionsData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ToothActionsList &list)
{
    return stream << static_cast<const QList<ToothActions> &>(list);
}

QDataStream &operator>>(QDataStream &stream, ToothActionsList &list)
{
    Stream::read(stream, static_cast<QList<ToothActions> &>(list));
    return stream;
}

// ---- favourites, canals, tooth parameters ----

// The field tables of the plain records; a friend of each.
struct ToothParameterTables
{
    static const Fields::JsonFields<ToothActionsFavorite> &favoriteJson()
    {
        using F = ToothActionsFavorite;
        static const Fields::JsonFields<F> fields{
            {"m_actionGroup", &F::m_actionGroup}, {"m_actionId", &F::m_actionId}, {"m_value", &F::m_value},
        };
        return fields;
    }
    static const Fields::StreamFields<ToothActionsFavorite> &favoriteStream()
    {
        using F = ToothActionsFavorite;
        static const Fields::StreamFields<F> fields{&F::m_actionGroup, &F::m_actionId, &F::m_value};
        return fields;
    }

    static const Fields::JsonFields<ToothCanalParameters> &canalJson()
    {
        using C = ToothCanalParameters;
        static const Fields::JsonFields<C> fields{
            {"m_rootChar", &C::m_rootChar}, {"m_rootSideId", &C::m_rootSideId}, {"m_x", &C::m_x}, {"m_y", &C::m_y},
        };
        return fields;
    }
    static const Fields::StreamFields<ToothCanalParameters> &canalStream()
    {
        using C = ToothCanalParameters;
        static const Fields::StreamFields<C> fields{&C::m_rootChar, &C::m_rootSideId, &C::m_x, &C::m_y};
        return fields;
    }

    // Canal numbers are decimal member names; a name that is no number is canal 0.
    static bool readCanals(const QJsonValue &value, ToothParameters &p)
    {
        if (!value.isObject())
            return false;
        bool ok = true;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            bool numberOk = false;
            const qint64 number = it.key().toLongLong(&numberOk, 10);
            ToothCanalParameters canal;
            ok &= canal.fromJson(it.value());
            p.m_canal.insert(numberOk ? quint8(number) : 0, canal);
        }
        return ok;
    }

    static QJsonValue writeCanals(const ToothParameters &p)
    {
        QJsonObject object;
        for (auto it = p.m_canal.constBegin(); it != p.m_canal.constEnd(); ++it)
            object.insert(QString::number(it.key()), it.value().toJson(PlainJson));
        return object;
    }

    static const Fields::JsonFields<ToothParameters> &parametersJson()
    {
        using P = ToothParameters;
        static const Fields::JsonFields<P> fields{
            {"m_canal", [](const P &p, int) { return writeCanals(p); }, &readCanals},
            {"m_default", &P::m_default},
            {"m_image", &P::m_image},
            {"m_toothId", &P::m_toothId},
            {"m_toothTypeId", &P::m_toothTypeId},
        };
        return fields;
    }
    static const Fields::StreamFields<ToothParameters> &parametersStream()
    {
        using P = ToothParameters;
        static const Fields::StreamFields<P> fields{
            &P::m_canal, &P::m_default, &P::m_image, &P::m_toothId, &P::m_toothTypeId,
        };
        return fields;
    }
};

bool ToothActionsFavorite::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, ToothParameterTables::favoriteJson());
}

QJsonValue ToothActionsFavorite::toJson(int flags) const
{
    return Fields::writeJson(*this, ToothParameterTables::favoriteJson(), flags);
}

int ToothActionsFavorite::id() const { return m_actionId; }

bool ToothActionsFavorite::operator==(const ToothActionsFavorite &other) const
{
    return m_actionGroup == other.m_actionGroup && m_actionId == other.m_actionId && m_value == other.m_value;
}

QDataStream &operator<<(QDataStream &stream, const ToothActionsFavorite &favorite)
{
    Fields::save(stream, favorite, ToothParameterTables::favoriteStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothActionsFavorite &favorite)
{
    Fields::load(stream, favorite, ToothParameterTables::favoriteStream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ToothActionsFavoritesList &list)
{
    return stream << static_cast<const QList<ToothActionsFavorite> &>(list);
}

QDataStream &operator>>(QDataStream &stream, ToothActionsFavoritesList &list)
{
    Stream::read(stream, static_cast<QList<ToothActionsFavorite> &>(list));
    return stream;
}

bool ToothCanalParameters::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, ToothParameterTables::canalJson());
}

QJsonValue ToothCanalParameters::toJson(int flags) const
{
    return Fields::writeJson(*this, ToothParameterTables::canalJson(), flags);
}

int ToothCanalParameters::id() const { return m_rootSideId; }

bool ToothCanalParameters::operator==(const ToothCanalParameters &other) const
{
    return m_rootChar == other.m_rootChar && m_rootSideId == other.m_rootSideId && m_x == other.m_x
        && m_y == other.m_y;
}

QDataStream &operator<<(QDataStream &stream, const ToothCanalParameters &canal)
{
    Fields::save(stream, canal, ToothParameterTables::canalStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothCanalParameters &canal)
{
    Fields::load(stream, canal, ToothParameterTables::canalStream());
    return stream;
}

bool ToothParameters::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, ToothParameterTables::parametersJson());
}

QJsonValue ToothParameters::toJson(int flags) const
{
    return Fields::writeJson(*this, ToothParameterTables::parametersJson(), flags);
}

int ToothParameters::id() const { return m_toothId; }

bool ToothParameters::operator==(const ToothParameters &other) const
{
    return m_canal == other.m_canal && m_default == other.m_default && m_image == other.m_image
        && m_toothId == other.m_toothId && m_toothTypeId == other.m_toothTypeId;
}

QDataStream &operator<<(QDataStream &stream, const ToothParameters &parameters)
{
    Fields::save(stream, parameters, ToothParameterTables::parametersStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothParameters &parameters)
{
    Fields::load(stream, parameters, ToothParameterTables::parametersStream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ToothParametersList &list)
{
    return stream << static_cast<const QList<ToothParameters> &>(list);
}

QDataStream &operator>>(QDataStream &stream, ToothParametersList &list)
{
    Stream::read(stream, static_cast<QList<ToothParameters> &>(list));
    return stream;
}

} // namespace Data
