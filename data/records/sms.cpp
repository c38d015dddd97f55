/*
 * Converts messages and their attachments to and from JSON and writes whole messages to a stream,
 * all driven by the tables in SmsTables. The JSON table covers every member, while the stream
 * table leaves some out and narrows others. Attachments have no stream operators, so the message
 * table ends with a pair of functions that save and load the list by hand. Those two functions
 * must mirror each other field for field.
 */
#include "data/records/sms.h"

#include "data/core/fields.h"

namespace Data {

// The field tables of the message records; a friend of each, since their members are plain.
struct SmsTables
{
    static const Fields::JsonFields<SMSAttachment> &attachmentJson()
    {
        using A = SMSAttachment;
        static const Fields::JsonFields<A> fields{
            {"m_id", &A::m_id},
            {"m_name", &A::m_name},
            {"m_mimeType", &A::m_mimeType},
            // File content: as text it would end at the first zero byte.
            Fields::base64("m_data", &A::m_data),
        };
        return fields;
    }

    static const Fields::JsonFields<SMS> &json()
    {
        using S = SMS;
        // The entry for the attachments takes the whole list, whose elements have their own table
        // above. These names and the stream positions below are independent of each other.
        static const Fields::JsonFields<S> fields{
            {"m_id", &S::m_id},
            {"m_patientId", &S::m_patientId},
            {"m_dataId", &S::m_dataId},
            {"m_userId", &S::m_userId},
            {"m_from", &S::m_from},
            {"m_sendTo", &S::m_sendTo},
            {"m_text", &S::m_text},
            {"m_subject", &S::m_subject},
            {"m_sender", &S::m_sender},
            {"m_cTime", &S::m_cTime},
            {"m_sTime", &S::m_sTime},
            {"m_uTime", &S::m_uTime},
            {"m_type", &S::m_type},
            {"m_result", &S::m_result},
            {"m_dataType", &S::m_dataType},
            {"m_templateId", &S::m_templateId},
            {"m_attachments", &S::m_attachments},
            {"m_gateway", &S::m_gateway},
            {"m_gatewayResult", &S::m_gatewayResult},
            {"m_parameters", &S::m_parameters},
        };
        return fields;
    }

    static void saveAttachments(QDataStream &stream, const SMS &sms)
    {
        // A count and then four fields per attachment. The cast fixes the count at 32 bits, since
        // the type returned by size() differs between Qt versions and the loader reads a quint32.
        stream << quint32(sms.m_attachments.size());
        for (const SMSAttachment &a : sms.m_attachments)
            stream << a.m_id << a.m_name << a.m_mimeType << a.m_data;
    }

    // As Qt reads its own lists: a list cut short by the stream is dropped whole, and an error
    // the stream had before is kept.
    static void loadAttachments(QDataStream &stream, SMS &sms)
    {
        const QDataStream::Status before = stream.status();
        // The loop below tests the status to detect its own failures. An older error left in place
        // would make the first attachment look cut short.
        stream.resetStatus();
        SMSAttachmentList &list = sms.m_attachments;
        // The message may already hold attachments, and the loaded ones replace them.
        list.clear();
        // Stays 0 if the count cannot be read, so the loop is skipped and the list remains empty.
        quint32 count = 0;
        stream >> count;
        for (quint32 i = 0; i < count; ++i) {
            SMSAttachment a;
            stream >> a.m_id >> a.m_name >> a.m_mimeType >> a.m_data;
            // Tested before the append, so a half-read attachment is never stored. With a count of
            // 3 and data for only two, the third read fails and the two good ones are dropped as
            // well.
            if (stream.status() != QDataStream::Ok) {
                list.clear();
                break;
            }
            list.append(a);
        }
        if (before != QDataStream::Ok) {
            // QDataStream ignores setStatus() while an error is already set, so the reset must
            // come first for the older error to win.
            stream.resetStatus();
            stream.setStatus(before);
        }
    }

    // Gateway, gateway answer and parameters stay out of the stream.
    static const Fields::StreamFields<SMS> &stream()
    {
        using S = SMS;
        // The type, result and data type are 32-bit members sent in 8, 16 and 8 bits, so larger
        // numbers do not survive the trip. The data id stands near the end, unlike in the JSON
        // table.
        static const Fields::StreamFields<S> fields{
            &S::m_id,
            &S::m_patientId,
            &S::m_userId,
            &S::m_from,
            &S::m_sendTo,
            &S::m_text,
            &S::m_subject,
            &S::m_sender,
            &S::m_cTime,
            &S::m_sTime,
            &S::m_uTime,
            Fields::as<quint8>(&S::m_type),
            Fields::as<quint16>(&S::m_result),
            Fields::as<quint8>(&S::m_dataType),
            &S::m_dataId,
            &S::m_templateId,
            {&SmsTables::saveAttachments, &SmsTables::loadAttachments},
        };
        return fields;
    }
};

// ---- SMSAttachment ----

bool SMSAttachment::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, SmsTables::attachmentJson());
}

QJsonValue SMSAttachment::toJson(int flags) const
{
    return Fields::writeJson(*this, SmsTables::attachmentJson(), flags);
}

int SMSAttachment::id() const { return int(m_id); }

bool SMSAttachment::operator==(const SMSAttachment &other) const
{
    return m_id == other.m_id && m_name == other.m_name && m_mimeType == other.m_mimeType
        && m_data == other.m_data;
}

// ---- SMS ----

bool SMS::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, SmsTables::json());
}

QJsonValue SMS::toJson(int flags) const
{
    return Fields::writeJson(*this, SmsTables::json(), flags);
}

int SMS::id() const { return int(m_id); }

bool SMS::operator==(const SMS &other) const
{
    // The cast selects the comparison of QList, which goes element by element through
    // SMSAttachment::operator==. Gateway, its answer and the parameters count as well, so a
    // message with a gateway set does not equal its copy read from a stream into a fresh SMS.
    return m_id == other.m_id && m_patientId == other.m_patientId && m_dataId == other.m_dataId
        && m_userId == other.m_userId && m_from == other.m_from && m_sendTo == other.m_sendTo
        && m_text == other.m_text && m_subject == other.m_subject && m_sender == other.m_sender
        && m_cTime == other.m_cTime && m_sTime == other.m_sTime && m_uTime == other.m_uTime
        && m_type == other.m_type && m_result == other.m_result && m_dataType == other.m_dataType
        && m_templateId == other.m_templateId
        && static_cast<const QList<SMSAttachment> &>(m_attachments) == other.m_attachments
        && m_gateway == other.m_gateway && m_gatewayResult == other.m_gatewayResult
        && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const SMS &sms)
{
    Fields::save(stream, sms, SmsTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SMS &sms)
{
    Fields::load(stream, sms, SmsTables::stream());
    return stream;
}

} // namespace Data
