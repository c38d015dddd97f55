#pragma once

#include "data/core/tojson.h"
#include "data/records/appoint.h"
#include "data/records/clinic.h"
#include "data/records/image.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Data {

// Tells the image-transfer program on the workstation to which patient, visit, clinic and
// user a new X-ray image belongs. Its users set and read the members directly.
class XrayData : public ToJson
{
public:
    XrayData();
    XrayData(const XrayData &other);
    XrayData &operator=(const XrayData &other);
    ~XrayData() override;

    bool fromJson(const QJsonValue &value) override;
    // The user goes out without the password digest and certificate, whatever the flags.
    QJsonValue toJson(int flags = PlainJson) const override;

    bool operator==(const XrayData &other) const;
    bool operator!=(const XrayData &other) const { return !(*this == other); }

    QString m_path;
    Appoint m_appoint;
    Clinic m_clinic;
    Patient m_patient;
    User m_user;
    QByteArray m_image;
    Image m_imageData;
    // JSON only: the stream form has no place for it.
    QDateTime m_dateTime;
};

// The user goes out without the password digest and certificate.
QDataStream &operator<<(QDataStream &stream, const XrayData &xray);
QDataStream &operator>>(QDataStream &stream, XrayData &xray);

// One imaging device of a clinic room, as the radiology settings keep it.
class RadiologyDevice : public ToJson
{
public:
    RadiologyDevice();
    RadiologyDevice(const RadiologyDevice &other);
    RadiologyDevice &operator=(const RadiologyDevice &other);
    ~RadiologyDevice() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    quint32 clinicId() const { return m_clinicId; }
    void setClinicId(quint32 clinicId) { m_clinicId = clinicId; }
    // Also the key by which a device is deleted.
    QString roomId() const { return m_roomId; }
    void setRoomId(const QString &roomId) { m_roomId = roomId; }
    // The 7th character of the accession number.
    QString deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &deviceName) { m_deviceName = deviceName; }
    QStringList procedureCodes() const { return m_procedureCodes; }
    void setProcedureCodes(const QStringList &codes) { m_procedureCodes = codes; }

    bool operator==(const RadiologyDevice &other) const;
    bool operator!=(const RadiologyDevice &other) const { return !(*this == other); }

private:
    friend struct RadiologyDeviceTables;

    quint32 m_clinicId = 0;
    QString m_roomId;
    QString m_deviceId;
    QString m_deviceName;
    QStringList m_procedureCodes;
};

QDataStream &operator<<(QDataStream &stream, const RadiologyDevice &device);
QDataStream &operator>>(QDataStream &stream, RadiologyDevice &device);

class RadiologyDeviceList : public RecordList<RadiologyDevice>
{
public:
    RadiologyDeviceList() = default;
    RadiologyDeviceList(const QList<RadiologyDevice> &devices) : RecordList<RadiologyDevice>(devices) {}
    RadiologyDeviceList(std::initializer_list<RadiologyDevice> devices) : RecordList<RadiologyDevice>(devices) {}
};

QDataStream &operator<<(QDataStream &stream, const RadiologyDeviceList &list);
QDataStream &operator>>(QDataStream &stream, RadiologyDeviceList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::XrayData)
Q_DECLARE_METATYPE(Data::RadiologyDevice)
Q_DECLARE_METATYPE(Data::RadiologyDeviceList)
