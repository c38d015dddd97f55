#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

class ReservedData;

// Free appointment slots held for one patient for a limited time, with the services chosen
// for the visit. The server numbers it, stamps it, sets its expiry and moves it through its
// states.
class Reserved : public ToJson
{
public:
    enum Status {
        Inactive = 0,
        Active = 1,
        Expired = 2,
        Booked = 3,
        Cancelled = 4,
    };

    Reserved();
    Reserved(const Reserved &other);
    Reserved &operator=(const Reserved &other);
    ~Reserved() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The reservation number.
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    quint32 patientID() const;
    void setPatientID(quint32 patientId);
    quint16 expiresInMin() const;
    void setExpiresInMin(quint16 minutes);
    // Seconds since 1970-01-01 UTC; 0 while the server has not set it.
    qint64 firstExpiresEpoch() const;
    void setFirstExpiresEpoch(qint64 epoch);
    int status() const;
    void setStatus(int status);
    QDateTime ctime() const;
    QDateTime dtime() const;
    // Slot row number (decimal text) to the slot's map.
    QVariantMap appList() const;
    void setAppList(const QVariantMap &appList);
    // Procedure code to the service's description.
    QVariantMap selectedCodes() const;
    // Also keeps the parameter "codes" (the codes in ascending order, joined with ",").
    void setSelectedCodes(const QVariantMap &codes);
    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);

    // The reservation list's text and background of the state; null texts for other states.
    QString statusText() const;
    QString statusColor() const;
    // Only inactive and active reservations can be changed; the others are shown read-only.
    bool isEditable() const;
    // In local time; while the server has not set it, `now` plus the hold time.
    QDateTime expiresAt(const QDateTime &now) const;
    // "dd.MM.yyyy hh:mm:ss", or the empty text while the server has not set the expiry.
    QString expiryText() const;
    // Whole minutes until the expiry, 0 when less than one is left.
    int minutesLeft(const QDateTime &now) const;

    bool operator==(const Reserved &other) const;
    bool operator!=(const Reserved &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Reserved &);
    friend QDataStream &operator>>(QDataStream &, Reserved &);
    QSharedDataPointer<ReservedData> d;
};

QDataStream &operator<<(QDataStream &stream, const Reserved &reserved);
QDataStream &operator>>(QDataStream &stream, Reserved &reserved);

class ReservedList : public QList<Reserved>
{
public:
    using QList<Reserved>::QList;
    ReservedList() = default;
    ReservedList(const QList<Reserved> &list) : QList<Reserved>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const ReservedList &list);
QDataStream &operator>>(QDataStream &stream, ReservedList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Reserved)
Q_DECLARE_METATYPE(Data::ReservedList)
