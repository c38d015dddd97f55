/*
 * Declares a message, its attachments and the list types for both. The records are plain value
 * types: copying one copies its members, and the Qt containers inside share their contents until
 * changed. Attachments convert to JSON by themselves but have no stream operators, so in binary
 * form they are written as a part of their SMS. SmsTables is a friend of both records because it
 * maps their private members to the two formats.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Data {

// One file attached to a message. It travels in the stream only inside its message.
class SMSAttachment : public ToJson
{
public:
    SMSAttachment() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The quint32 member is returned as an int, so ids above 2147483647 do not come back as they
    // were set.
    int id() const override;

    void setId(quint32 id) { m_id = id; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString mimeType() const { return m_mimeType; }
    void setMimeType(const QString &mimeType) { m_mimeType = mimeType; }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

    bool operator==(const SMSAttachment &other) const;
    bool operator!=(const SMSAttachment &other) const { return !(*this == other); }

private:
    friend struct SmsTables;

    quint32 m_id = 0;
    QString m_name;
    QString m_mimeType;
    // Raw bytes of any content, zero bytes included; size() gives the length, not the first zero.
    QByteArray m_data;
};

// Built on RecordList, whereas SMSList below derives directly from QList.
class SMSAttachmentList : public RecordList<SMSAttachment>
{
public:
    using RecordList<SMSAttachment>::RecordList;
    SMSAttachmentList() = default;
    // Not explicit on purpose of use: a plain QList<SMSAttachment> can be passed straight to
    // setAttachments().
    SMSAttachmentList(const QList<SMSAttachment> &list) : RecordList<SMSAttachment>(list) {}
};

// One message to a patient, sent as an SMS (type 0) or as an e-mail.
class SMS : public ToJson
{
public:
    SMS() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    void setId(quint32 id) { m_id = id; }
    // The patient the message went to; the record's patientId() stays 0.
    quint32 targetPatientId() const { return m_patientId; }
    void setTargetPatientId(quint32 patientId) { m_patientId = patientId; }
    quint32 dataId() const { return m_dataId; }
    void setDataId(quint32 dataId) { m_dataId = dataId; }
    quint16 userId() const { return m_userId; }
    // Only 16 bits wide. A larger id is cut on the way in, for example 65537 becomes 1.
    void setUserId(quint16 userId) { m_userId = userId; }
    QByteArray from() const { return m_from; }
    void setFrom(const QByteArray &from) { m_from = from; }
    QByteArray sendTo() const { return m_sendTo; }
    void setSendTo(const QByteArray &sendTo) { m_sendTo = sendTo; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject) { m_subject = subject; }
    QString sender() const { return m_sender; }
    void setSender(const QString &sender) { m_sender = sender; }
    QDateTime cTime() const { return m_cTime; }
    void setCTime(const QDateTime &time) { m_cTime = time; }
    QDateTime sTime() const { return m_sTime; }
    void setSTime(const QDateTime &time) { m_sTime = time; }
    QDateTime uTime() const { return m_uTime; }
    void setUTime(const QDateTime &time) { m_uTime = time; }
    // Starts at 0, so a fresh message counts as an SMS until another type is set. The stream
    // carries this in 8 bits.
    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    qint32 result() const { return m_result; }
    // Any 32-bit number is kept here and compared, but the stream form has only 16 bits for it.
    void setResult(qint32 result) { m_result = result; }
    qint32 dataType() const { return m_dataType; }
    void setDataType(qint32 dataType) { m_dataType = dataType; }
    quint32 templateId() const { return m_templateId; }
    void setTemplateId(quint32 templateId) { m_templateId = templateId; }
    // Returns a copy: appending to it leaves the message unchanged. Fetch the list, alter it and
    // pass it to setAttachments().
    SMSAttachmentList attachments() const { return m_attachments; }
    void setAttachments(const SMSAttachmentList &attachments) { m_attachments = attachments; }
    QString gateway() const { return m_gateway; }
    // Travels in the JSON form only, as do the gateway result and the parameters; a message read
    // from a stream into a fresh SMS has all three empty.
    void setGateway(const QString &gateway) { m_gateway = gateway; }
    QString gatewayResult() const { return m_gatewayResult; }
    void setGatewayResult(const QString &gatewayResult) { m_gatewayResult = gatewayResult; }
    QVariantMap parameters() const { return m_parameters; }
    void setParameters(const QVariantMap &parameters) { m_parameters = parameters; }

    bool operator==(const SMS &other) const;
    bool operator!=(const SMS &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const SMS &);
    friend QDataStream &operator>>(QDataStream &, SMS &);
    friend struct SmsTables;

    // The numbers get explicit zeros because the defaulted constructor would otherwise leave them
    // undefined; the Qt members start out empty or null by themselves.
    quint32 m_id = 0;
    quint32 m_patientId = 0;
    quint32 m_dataId = 0;
    quint16 m_userId = 0;
    QByteArray m_from;
    QByteArray m_sendTo;
    QString m_text;
    QString m_subject;
    QString m_sender;
    QDateTime m_cTime;
    QDateTime m_sTime;
    QDateTime m_uTime;
    qint32 m_type = 0;
    qint32 m_result = 0;
    qint32 m_dataType = 0;
    quint32 m_templateId = 0;
    SMSAttachmentList m_attachments;
    QString m_gateway;
    QString m_gatewayResult;
    QVariantMap m_parameters;
};

// Declared in the namespace of SMS, so argument-dependent lookup finds them, also from Qt's own
// templates for streaming a QList.
QDataStream &operator<<(QDataStream &stream, const SMS &sms);
QDataStream &operator>>(QDataStream &stream, SMS &sms);

// Adds no members, so converting to and from QList<SMS> loses nothing.
class SMSList : public QList<SMS>
{
public:
    using QList<SMS>::QList;
    SMSList() = default;
    SMSList(const QList<SMS> &list) : QList<SMS>(list) {}
};

} // namespace Data

// Must stand at global scope. The macro needs a public default constructor, copy constructor and
// destructor, so these have to stay available on each type.
Q_DECLARE_METATYPE(Data::SMSAttachment)
Q_DECLARE_METATYPE(Data::SMS)
Q_DECLARE_METATYPE(Data::SMSList)
