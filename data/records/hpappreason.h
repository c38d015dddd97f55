#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Data {

class HPAppReasonData;

// A visit reason that the online-booking portal offers patients.
class HPAppReason : public ToJson
{
public:
    HPAppReason();
    HPAppReason(const HPAppReason &other);
    HPAppReason &operator=(const HPAppReason &other);
    ~HPAppReason() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint16 id);
    // Nominal duration in minutes.
    quint16 length() const;
    void setLength(quint16 length);
    // When to notify: 0 never, 1 when the booked duration is shorter than the nominal one,
    // anything else always.
    quint8 notifyDoctor() const;
    void setNotifyDoctor(quint8 notify);
    quint8 notifyRegistrar() const;
    void setNotifyRegistrar(quint8 notify);
    QStringList profiles() const;
    void setProfiles(const QStringList &profiles);
    bool local() const;
    void setLocal(bool local);
    // The reason's name by language code: "et", "en", "ru", "fi".
    QMap<QByteArray, QString> languages() const;
    void setLanguages(const QMap<QByteArray, QString> &languages);
    // "pCode" holds the price-list code of the reason.
    StringMap param() const;
    void setParam(const StringMap &param);

    bool operator==(const HPAppReason &other) const;
    bool operator!=(const HPAppReason &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const HPAppReason &);
    friend QDataStream &operator>>(QDataStream &, HPAppReason &);
    QSharedDataPointer<HPAppReasonData> d;
};

QDataStream &operator<<(QDataStream &stream, const HPAppReason &reason);
QDataStream &operator>>(QDataStream &stream, HPAppReason &reason);

class HPAppReasonList : public QList<HPAppReason>
{
public:
    using QList<HPAppReason>::QList;
    HPAppReasonList() = default;
    HPAppReasonList(const QList<HPAppReason> &list) : QList<HPAppReason>(list) {}
};

class HPAppReasonAssignmentData;

// A visit reason assigned to a clinic and a user, with a length of its own.
class HPAppReasonAssignment : public ToJson
{
public:
    HPAppReasonAssignment();
    HPAppReasonAssignment(const HPAppReasonAssignment &other);
    HPAppReasonAssignment &operator=(const HPAppReasonAssignment &other);
    ~HPAppReasonAssignment() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The reason's id.
    int id() const override;
    QString title() const override;

    quint16 reasonId() const;
    void setReasonId(quint16 reasonId);
    quint16 clinicId() const;
    void setClinicId(quint16 clinicId);
    qint32 userId() const;
    void setUserId(qint32 userId);
    // In the unit of the reason's length.
    quint16 hplength() const;
    void setHplength(quint16 hplength);

    bool operator==(const HPAppReasonAssignment &other) const;
    bool operator!=(const HPAppReasonAssignment &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const HPAppReasonAssignment &);
    friend QDataStream &operator>>(QDataStream &, HPAppReasonAssignment &);
    QSharedDataPointer<HPAppReasonAssignmentData> d;
};

QDataStream &operator<<(QDataStream &stream, const HPAppReasonAssignment &assignment);
QDataStream &operator>>(QDataStream &stream, HPAppReasonAssignment &assignment);

class HPAppReasonAssignmentList : public RecordList<HPAppReasonAssignment>
{
public:
    using RecordList<HPAppReasonAssignment>::RecordList;
    HPAppReasonAssignmentList() = default;
    HPAppReasonAssignmentList(const QList<HPAppReasonAssignment> &list) : RecordList<HPAppReasonAssignment>(list) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const HPAppReasonAssignmentList &list);
QDataStream &operator>>(QDataStream &stream, HPAppReasonAssignmentList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::HPAppReason)
Q_DECLARE_METATYPE(Data::HPAppReasonList)
Q_DECLARE_METATYPE(Data::HPAppReasonAssignment)
Q_DECLARE_METATYPE(Data::HPAppReasonAssignmentList)
