#pragma once

#include "data/core/clinicidlist.h"
#include "data/core/tojson.h"
#include "data/records/patient.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class MessageThreadData;

// A thread of messages that users of the practice send one another about a patient. State
// changes (flag 2-5) travel as a copy of the thread with an empty message list.
class Message : public ToJson
{
public:
    // One message of a thread.
    class MessageData : public ToJson
    {
    public:
        bool fromJson(const QJsonValue &value) override;
        QJsonValue toJson(int flags = PlainJson) const override;
        int id() const override;

        bool operator==(const MessageData &other) const;
        bool operator!=(const MessageData &other) const { return !(*this == other); }

        quint32 messageId = 0;
        // Line breaks are kept as "<br>".
        QString message;
        quint32 fromId = 0;
        QDateTime time;
    };

    class DataList : public RecordList<MessageData>
    {
    public:
        using RecordList<MessageData>::RecordList;
        DataList() = default;
        DataList(const QList<MessageData> &list) : RecordList<MessageData>(list) {}
    };

    Message();
    Message(const Message &other);
    Message &operator=(const Message &other);
    ~Message() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    QVariant toVariant() const;

    void setId(quint32 id);
    // An id of the message-topic code table.
    quint16 topicId() const;
    void setTopicId(quint16 topicId);
    Patient patient() const;
    void setPatient(const Patient &patient);
    // 1 new (unread), 2 read, 3 removed from this user's list, 4 removed for every receiver,
    // 5 asks the server to mark it unread again.
    quint8 flag() const;
    void setFlag(quint8 flag);
    QString tags() const;
    void setTags(const QString &tags);
    DataList data() const;
    void setData(const DataList &data);
    // The users the thread goes to.
    QList<quint32> receivers() const;
    void setReceivers(const QList<quint32> &receivers);

    bool operator==(const Message &other) const;
    bool operator!=(const Message &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Message &);
    friend QDataStream &operator>>(QDataStream &, Message &);
    QSharedDataPointer<MessageThreadData> d;
};

QDataStream &operator<<(QDataStream &stream, const Message::MessageData &data);
QDataStream &operator>>(QDataStream &stream, Message::MessageData &data);
QDataStream &operator<<(QDataStream &stream, const Message &message);
QDataStream &operator>>(QDataStream &stream, Message &message);

class MessageList : public QList<Message>
{
public:
    using QList<Message>::QList;
    MessageList() = default;
    MessageList(const QList<Message> &list) : QList<Message>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const MessageList &list);
QDataStream &operator>>(QDataStream &stream, MessageList &list);

// Kept from the registration before main; the link compares received variants with them.
extern const int MessageMetaTypeId;
extern const int MessageListMetaTypeId;

} // namespace Data

Q_DECLARE_METATYPE(Data::Message)
Q_DECLARE_METATYPE(Data::MessageList)
