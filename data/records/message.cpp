/*
 * Implements message threads: a thread's fields sit in a shared block behind Message, while the
 * single messages in it are plain structs copied member by member. JSON goes through named field
 * lists for both. On the stream a single message is written field by field, and a thread follows
 * the positional list of its block, which in turn streams the messages it holds. Both thread types
 * are registered with the meta-type system during static initialisation, before any of this is
 * used from main.
 */
#include "data/records/message.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/typeentry.h"

#include <QJsonArray>

namespace Data {

// A namespace-scope const is normally private to its source file; the extern declarations in the
// header give these two external linkage, so that header has to be included here.
const int MessageMetaTypeId = Registry::registerBeforeMain<Message>();
const int MessageListMetaTypeId = Registry::registerBeforeMain<MessageList>();

// ---- MessageData ----

namespace {

const Fields::JsonFields<Message::MessageData> &messageDataJsonFields()
{
    using M = Message::MessageData;
    // Reading and writing share this one table, built on the first call, so a key can't differ
    // between the two directions.
    static const Fields::JsonFields<M> fields{
        {"messageId", &M::messageId},
        {"message", &M::message},
        {"fromId", &M::fromId},
        {"time", &M::time},
    };
    return fields;
}

} // namespace

bool Message::MessageData::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, messageDataJsonFields());
}

QJsonValue Message::MessageData::toJson(int flags) const
{
    return Fields::writeJson(*this, messageDataJsonFields(), flags);
}

int Message::MessageData::id() const { return int(messageId); }

bool Message::MessageData::operator==(const MessageData &other) const
{
    return messageId == other.messageId && message == other.message && fromId == other.fromId
        && time == other.time;
}

QDataStream &operator<<(QDataStream &stream, const Message::MessageData &data)
{
    // The stream carries no field names, so this order and the one in operator>> must change
    // together.
    return stream << data.messageId << data.message << data.fromId << data.time;
}

QDataStream &operator>>(QDataStream &stream, Message::MessageData &data)
{
    return stream >> data.messageId >> data.message >> data.fromId >> data.time;
}

// ---- Message ----

class MessageThreadData : public QSharedData
{
public:
    quint32 id = 0;
    quint16 topicId = 0;
    Patient m_patient;
    // A new thread starts out as unread.
    quint8 flag = 1;
    QString tags;
    Message::DataList data;
    QList<quint32> receivers;

    static const Fields::JsonFields<MessageThreadData> &json()
    {
        using D = MessageThreadData;
        // The key "m_patient" includes the prefix as part of the JSON name; changing it would
        // change the format, not only the code.
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"topicId", &D::topicId},
            {"m_patient", &D::m_patient},
            {"flag", &D::flag},
            {"tags", &D::tags},
            {"data", &D::data},
            Fields::numbers("receivers", &D::receivers),
        };
        return fields;
    }
    static const Fields::StreamFields<MessageThreadData> &stream()
    {
        using D = MessageThreadData;
        // The order differs from the JSON list: the patient comes before topicId, and flag follows
        // the messages. The messages use a pair of functions in place of a member pointer, one to
        // write and one to read, and both treat the list as its QList base.
        static const Fields::StreamFields<D> fields{
            &D::id,
            &D::m_patient,
            &D::topicId,
            &D::tags,
            {[](QDataStream &s, const D &d) { s << static_cast<const QList<Message::MessageData> &>(d.data); },
             [](QDataStream &s, D &d) { Stream::read(s, static_cast<QList<Message::MessageData> &>(d.data)); }},
            &D::flag,
            &D::receivers,
        };
        return fields;
    }
};

Message::Message() : d(new MessageThreadData) {}
Message::Message(const Message &other) = default;
Message &Message::operator=(const Message &other) = default;
Message::~Message() = default;

bool Message::fromJson(const QJsonValue &value)
{
    // The non-const *d detaches a shared block, so reading into one copy of a thread leaves the
    // others alone.
    return Fields::readJson(value, *d, MessageThreadData::json());
}

QJsonValue Message::toJson(int flags) const
{
    return Fields::writeJson(*d, MessageThreadData::json(), flags);
}

int Message::id() const { return int(d->id); }
void Message::setId(quint32 id) { d->id = id; }

QVariant Message::toVariant() const
{
    // The variant holds its own Message, which shares the block with this one until either is
    // changed.
    return QVariant::fromValue(*this);
}

quint16 Message::topicId() const { return d->topicId; }
void Message::setTopicId(quint16 topicId) { d->topicId = topicId; }
Patient Message::patient() const { return d->m_patient; }
void Message::setPatient(const Patient &patient) { d->m_patient = patient; }
quint8 Message::flag() const { return d->flag; }
void Message::setFlag(quint8 flag) { d->flag = flag; }
QString Message::tags() const { return d->tags; }
void Message::setTags(const QString &tags) { d->tags = tags; }
Message::DataList Message::data() const { return d->data; }
void Message::setData(const DataList &data) { d->data = data; }
QList<quint32> Message::receivers() const { return d->receivers; }
void Message::setReceivers(const QList<quint32> &receivers) { d->receivers = receivers; }

bool Message::operator==(const Message &other) const
{
    // Access through const references doesn't detach. Messages and receivers are compared in
    // order, so receivers 3, 5 and 5, 3 make two threads unequal.
    const MessageThreadData &a = *d;
    const MessageThreadData &b = *other.d;
    return a.id == b.id && a.topicId == b.topicId && a.m_patient == b.m_patient && a.flag == b.flag
        && a.tags == b.tags
        && static_cast<const QList<MessageData> &>(a.data) == static_cast<const QList<MessageData> &>(b.data)
        && a.receivers == b.receivers;
}

QDataStream &operator<<(QDataStream &stream, const Message &message)
{
    Fields::save(stream, *message.d, MessageThreadData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Message &message)
{
    Fields::load(stream, *message.d, MessageThreadData::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const MessageList &list)
{
    // Without the cast to QList the call would resolve to this same operator and never end.
    return stream << static_cast<const QList<Message> &>(list);
}

QDataStream &operator>>(QDataStream &stream, MessageList &list)
{
    // Passes the QList base to match the writer; each element is a whole thread in the order of
    // MessageThreadData::stream().
    Stream::read(stream, static_cast<QList<Message> &>(list));
    return stream;
}

} // namespace Data
