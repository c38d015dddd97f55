/*
 * Implements two implicitly shared records, a favourite phrase and a message template, whose
 * values live in a data object behind d. Each data class has one table that names the JSON members
 * and one that fixes the stream order; fromJson, toJson and the stream operators only hand the
 * data and the right table to Fields. Copies share one data object until a setter, fromJson or
 * operator>> reaches it for writing. A new field has to go into the data class, the tables it
 * should travel in, and operator==.
 */
#include "data/records/favorites.h"

#include "data/core/fields.h"
#include "data/records/bytekeytext.h"

namespace Data {

class FavoritesData : public QSharedData
{
public:
    quint32 id = 0;
    quint8 typeId = 0;
    QString alias;
    QString text;
    quint16 userId = 0;
    quint16 order = 0;

    // The quoted names are the JSON keys, so changing one changes the format, while the C++
    // members can be renamed freely. The table is a local static, built on the first call and used
    // by every record after that.
    static const Fields::JsonFields<FavoritesData> &json()
    {
        using D = FavoritesData;
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},     {"m_typeId", &D::typeId}, {"m_alias", &D::alias},
            {"m_text", &D::text}, {"m_userId", &D::userId}, {"m_order", &D::order},
        };
        return fields;
    }
    // Stream values carry no names, so this order is the format. Swapping userId and order, both
    // quint16, would still read older data without an error but exchange the two values.
    static const Fields::StreamFields<FavoritesData> &stream()
    {
        using D = FavoritesData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::typeId, &D::alias, &D::text, &D::userId, &D::order,
        };
        return fields;
    }
};

Favorites::Favorites() : d(new FavoritesData) {}

Favorites::Favorites(quint32 id) : d(new FavoritesData)
{
    d->id = id;
}

// Defaulted here because QSharedDataPointer needs the complete FavoritesData to copy or release
// it. Declaring them also suppresses the implicit move operations, so a moved-from record keeps
// its data and d is never null.
Favorites::Favorites(const Favorites &other) = default;
Favorites &Favorites::operator=(const Favorites &other) = default;
Favorites::~Favorites() = default;

bool Favorites::fromJson(const QJsonValue &value)
{
    // In this non-const method *d detaches before the read, so other copies keep their values.
    return Fields::readJson(value, *d, FavoritesData::json());
}

QJsonValue Favorites::toJson(int flags) const
{
    return Fields::writeJson(*d, FavoritesData::json(), flags);
}

int Favorites::id() const { return int(d->id); }
QString Favorites::title() const { return QStringLiteral("Lemmikud"); }
// The setters write through the non-const d->, which clones shared data first: with two copies of
// id 5, setId(7) on one leaves the other at 5.
void Favorites::setId(quint32 id) { d->id = id; }
quint8 Favorites::typeId() const { return d->typeId; }
void Favorites::setTypeId(quint8 typeId) { d->typeId = typeId; }
QString Favorites::alias() const { return d->alias; }
void Favorites::setAlias(const QString &alias) { d->alias = alias; }
QString Favorites::text() const { return d->text; }
void Favorites::setText(const QString &text) { d->text = text; }
quint16 Favorites::userId() const { return d->userId; }
void Favorites::setUserId(quint16 userId) { d->userId = userId; }
quint16 Favorites::order() const { return d->order; }
void Favorites::setOrder(quint16 order) { d->order = order; }

bool Favorites::operator==(const Favorites &other) const
{
    const FavoritesData &a = *d;
    const FavoritesData &b = *other.d;
    return a.id == b.id && a.typeId == b.typeId && a.alias == b.alias && a.text == b.text && a.userId == b.userId
        && a.order == b.order;
}

QDataStream &operator<<(QDataStream &stream, const Favorites &favorite)
{
    Fields::save(stream, *favorite.d, FavoritesData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Favorites &favorite)
{
    Fields::load(stream, *favorite.d, FavoritesData::stream());
    return stream;
}

// ---- message template ----

class MessageTemplateData : public QSharedData
{
public:
    qint32 id = 0;
    qint32 completed = 0;
    QString name;
    ByteKeyText::Map subject;
    ByteKeyText::Map text;
    qint32 action = 0;

    // Both language maps go through ByteKeyText instead of the plain member conversion. The flags
    // are ignored, so the maps are written alike whatever toJson is given.
    static QJsonValue writeSubject(const MessageTemplateData &d, int) { return ByteKeyText::toJson(d.subject); }
    static bool readSubject(const QJsonValue &v, MessageTemplateData &d) { return ByteKeyText::fromJson(v, d.subject); }
    static QJsonValue writeText(const MessageTemplateData &d, int) { return ByteKeyText::toJson(d.text); }
    static bool readText(const QJsonValue &v, MessageTemplateData &d) { return ByteKeyText::fromJson(v, d.text); }

    static const Fields::JsonFields<MessageTemplateData> &json()
    {
        using D = MessageTemplateData;
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_completed", &D::completed},
            {"m_name", &D::name},
            {"m_subject", &D::writeSubject, &D::readSubject},
            {"m_text", &D::writeText, &D::readText},
            {"m_action", &D::action},
        };
        return fields;
    }
    // The completed value does not travel on the stream.
    static const Fields::StreamFields<MessageTemplateData> &stream()
    {
        using D = MessageTemplateData;
        // The action goes out as one byte: 258 (0x102) would be sent as 2. JSON keeps the whole
        // number.
        static const Fields::StreamFields<D> fields{
            &D::id, &D::name, &D::subject, &D::text, Fields::asByte(&D::action),
        };
        return fields;
    }
};

MessageTemplate::MessageTemplate() : d(new MessageTemplateData) {}
MessageTemplate::MessageTemplate(const MessageTemplate &other) = default;
MessageTemplate &MessageTemplate::operator=(const MessageTemplate &other) = default;
MessageTemplate::~MessageTemplate() = default;

bool MessageTemplate::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, MessageTemplateData::json());
}

QJsonValue MessageTemplate::toJson(int flags) const
{
    return Fields::writeJson(*d, MessageTemplateData::json(), flags);
}

int MessageTemplate::id() const { return d->id; }
QString MessageTemplate::title() const { return QStringLiteral("Teatemall"); }
void MessageTemplate::setId(qint32 id) { d->id = id; }
qint32 MessageTemplate::completed() const { return d->completed; }
void MessageTemplate::setCompleted(qint32 completed) { d->completed = completed; }
QString MessageTemplate::name() const { return d->name; }
void MessageTemplate::setName(const QString &name) { d->name = name; }
QMap<QByteArray, QString> MessageTemplate::subject() const { return d->subject; }
void MessageTemplate::setSubject(const QMap<QByteArray, QString> &subject) { d->subject = subject; }
QMap<QByteArray, QString> MessageTemplate::text() const { return d->text; }
void MessageTemplate::setText(const QMap<QByteArray, QString> &text) { d->text = text; }
qint32 MessageTemplate::action() const { return d->action; }
void MessageTemplate::setAction(qint32 action) { d->action = action; }

bool MessageTemplate::operator==(const MessageTemplate &other) const
{
    const MessageTemplateData &a = *d;
    const MessageTemplateData &b = *other.d;
    // The completed value counts here though the stream leaves it out: a template saved with 1 and
    // loaded into a new one has 0, and the two compare unequal.
    return a.id == b.id && a.completed == b.completed && a.name == b.name && a.subject == b.subject
        && a.text == b.text && a.action == b.action;
}

QDataStream &operator<<(QDataStream &stream, const MessageTemplate &messageTemplate)
{
    Fields::save(stream, *messageTemplate.d, MessageTemplateData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MessageTemplate &messageTemplate)
{
    // A target that already has a completed value keeps it, as no table entry overwrites it.
    Fields::load(stream, *messageTemplate.d, MessageTemplateData::stream());
    return stream;
}

} // namespace Data
