/*
 * Gives X-ray hand-over records and radiology devices their JSON and binary forms. Each class has
 * a tables struct with one field table for JSON and one for the stream, and the public methods and
 * operators only pass the record and its table to the Fields helpers. JSON entries are matched by
 * key, while stream entries have no name, so their order is the format. A new member therefore
 * needs an entry in the tables and a term in operator==.
 */
#include "data/records/xraydata.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"

#include <QJsonArray>

namespace Data {

// ---- XrayData ----

struct XrayDataTables
{
    // The record leaves the practice for a program on the workstation, which has no use for
    // the user's credentials.
    static User userWithoutSecrets(const User &user)
    {
        // With both values null there is nothing to remove. An empty but non-null value does not
        // count as null and takes the path below.
        if (user.userPwd().isNull() && user.cert().isNull())
            return user;
        // Work on a copy, so the record in memory keeps its user unchanged and only the outgoing
        // form lacks the two values.
        User stripped = user;
        stripped.setUserPwd(QByteArray());
        stripped.setCert(QByteArray());
        return stripped;
    }

    static const Fields::JsonFields<XrayData> &json()
    {
        using X = XrayData;
        // Built on the first call and kept for the life of the program, so returning a reference
        // is fine and later calls reuse it.
        static const Fields::JsonFields<X> fields{
            {"m_path", &X::m_path},
            {"m_appoint", &X::m_appoint},
            {"m_clinic", &X::m_clinic},
            {"m_patient", &X::m_patient},
            {"m_user", [](const X &x, int flags) { return userWithoutSecrets(x.m_user).toJson(flags); },
             [](const QJsonValue &v, X &x) { return x.m_user.fromJson(v); }},
            Fields::base64Text("m_image", &X::m_image),
            {"m_imageData", &X::m_imageData},
            {"m_dateTime", &X::m_dateTime},
        };
        return fields;
    }

    static const Fields::StreamFields<XrayData> &stream()
    {
        using X = XrayData;
        // The order differs from the JSON table, with the appointment before the path. Moving,
        // adding or dropping an entry shifts what follows it, so writer and reader must change
        // together.
        static const Fields::StreamFields<X> fields{
            &X::m_appoint,
            &X::m_path,
            &X::m_clinic,
            &X::m_patient,
            {[](QDataStream &s, const X &x) { s << userWithoutSecrets(x.m_user); },
             [](QDataStream &s, X &x) { s >> x.m_user; }},
            &X::m_image,
            &X::m_imageData,
        };
        return fields;
    }
};

// Defaulted here and not in the header, so code that includes the header does not generate these
// member-by-member copies itself.
XrayData::XrayData() = default;
XrayData::XrayData(const XrayData &other) = default;
XrayData &XrayData::operator=(const XrayData &other) = default;
XrayData::~XrayData() = default;

bool XrayData::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, XrayDataTables::json());
}

QJsonValue XrayData::toJson(int flags) const
{
    return Fields::writeJson(*this, XrayDataTables::json(), flags);
}

bool XrayData::operator==(const XrayData &o) const
{
    // Compares m_dateTime too, which the stream does not carry: a record with a time set, written
    // and then read into a fresh XrayData, is not equal to the original.
    return m_path == o.m_path && m_appoint == o.m_appoint && m_clinic == o.m_clinic && m_patient == o.m_patient
        && m_user == o.m_user && m_image == o.m_image && m_imageData == o.m_imageData && m_dateTime == o.m_dateTime;
}

QDataStream &operator<<(QDataStream &stream, const XrayData &xray)
{
    Fields::save(stream, xray, XrayDataTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, XrayData &xray)
{
    // The table has no entry for m_dateTime, so the target keeps the time it had before.
    Fields::load(stream, xray, XrayDataTables::stream());
    return stream;
}

// ---- RadiologyDevice ----

struct RadiologyDeviceTables
{
    // Never JSON null: a null text goes out as the empty one.
    static Fields::JsonField<RadiologyDevice> text(const char *key, QString RadiologyDevice::*m)
    {
        // Both lambdas capture the member pointer by value, because they live on in the static
        // table after this function has returned.
        return {key, [m](const RadiologyDevice &r, int) { return QJsonValue(r.*m); },
                [m](const QJsonValue &v, RadiologyDevice &r) { return Data::fromJson(v, r.*m); }};
    }

    static QJsonValue writeCodes(const RadiologyDevice &r, int)
    {
        // No codes give an empty array, not a missing value.
        return QJsonArray::fromStringList(r.m_procedureCodes);
    }

    // Appends to the codes already held; a non-text element appends a null text.
    static bool readCodes(const QJsonValue &value, RadiologyDevice &r)
    {
        // A device holding "A" that reads ["B"] ends up with "A", "B". Read into a fresh device to
        // get just the codes in the JSON.
        return Data::fromJson<QString>(value, r.m_procedureCodes,
                                       [](const QJsonValue &v, QString &code) { return Data::fromJson(v, code); });
    }

    static const Fields::JsonFields<RadiologyDevice> &json()
    {
        using R = RadiologyDevice;
        static const Fields::JsonFields<R> fields{
            {"clinicId", &R::m_clinicId},
            text("roomId", &R::m_roomId),
            text("deviceId", &R::m_deviceId),
            text("deviceName", &R::m_deviceName),
            {"procedureCodes", &RadiologyDeviceTables::writeCodes, &RadiologyDeviceTables::readCodes},
        };
        return fields;
    }

    static const Fields::StreamFields<RadiologyDevice> &stream()
    {
        using R = RadiologyDevice;
        // Here the codes go through the member directly, without the JSON helpers above.
        static const Fields::StreamFields<R> fields{
            &R::m_clinicId, &R::m_roomId, &R::m_deviceId, &R::m_deviceName, &R::m_procedureCodes};
        return fields;
    }
};

RadiologyDevice::RadiologyDevice() = default;
RadiologyDevice::RadiologyDevice(const RadiologyDevice &other) = default;
RadiologyDevice &RadiologyDevice::operator=(const RadiologyDevice &other) = default;
RadiologyDevice::~RadiologyDevice() = default;

bool RadiologyDevice::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, RadiologyDeviceTables::json());
}

QJsonValue RadiologyDevice::toJson(int flags) const
{
    return Fields::writeJson(*this, RadiologyDeviceTables::json(), flags);
}

bool RadiologyDevice::operator==(const RadiologyDevice &o) const
{
    // QString treats null and empty as equal, so a null text that went out as an empty one still
    // matches. The codes must agree in order as well as content.
    return m_clinicId == o.m_clinicId && m_roomId == o.m_roomId && m_deviceId == o.m_deviceId
        && m_deviceName == o.m_deviceName && m_procedureCodes == o.m_procedureCodes;
}

QDataStream &operator<<(QDataStream &stream, const RadiologyDevice &device)
{
    Fields::save(stream, device, RadiologyDeviceTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, RadiologyDevice &device)
{
    Fields::load(stream, device, RadiologyDeviceTables::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const RadiologyDeviceList &list)
{
    // The cast selects Qt's operator for the plain list. Without it this line would call this same
    // function again without end.
    return stream << static_cast<const QList<RadiologyDevice> &>(list);
}

QDataStream &operator>>(QDataStream &stream, RadiologyDeviceList &list)
{
    // Reading does not use Qt's list operator, so Stream::read has to accept the layout that the
    // operator above writes.
    Stream::read(stream, static_cast<QList<RadiologyDevice> &>(list));
    return stream;
}

} // namespace Data
