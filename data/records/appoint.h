#pragma once

#include "data/core/stringmap.h"
#include "data/records/patient.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QTime>
#include <QVariant>

namespace Data {

class AppointData;

// A booked time of one doctor for one patient in one clinic: the calendar's visit.
class Appoint : public ToJson
{
public:
    Appoint();
    explicit Appoint(quint32 appId);
    Appoint(quint32 appId, const Patient &appPat);
    Appoint(quint32 appId, const QDate &appDate, const Patient &appPat);
    Appoint(quint32 appId, const QDate &appDate, const Patient &appPat, quint16 appDoc);
    Appoint(const Appoint &other);
    Appoint &operator=(const Appoint &other);
    ~Appoint() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 appId() const;
    void setAppId(quint32 appId);
    QDate appDate() const;
    void setAppDate(const QDate &appDate);
    QTime appStart() const;
    void setAppStart(const QTime &appStart);
    Patient appPat() const;
    void setAppPat(const Patient &appPat);
    quint16 appDoc() const;
    void setAppDoc(quint16 appDoc);
    QString appComment() const;
    void setAppComment(const QString &appComment);
    quint16 appClinicId() const;
    void setAppClinicId(quint16 appClinicId);
    quint8 appStatusId() const;
    void setAppStatusId(quint8 appStatusId);
    quint8 appReasonId() const;
    void setAppReasonId(quint8 appReasonId);
    quint8 appType() const;
    void setAppType(quint8 appType);
    QByteArray appProfile() const;
    void setAppProfile(const QByteArray &appProfile);
    // In calendar slots.
    quint8 appLength() const;
    void setAppLength(quint8 appLength);
    // Set when the appointment is pasted into the calendar; never streamed.
    QVariant appSlotText() const;
    void setAppSlotText(const QVariant &appSlotText);
    // 1 deleted, 2 added, 3 changed, 5 status changed, 6 patient changed, 7 created in the grid.
    qint32 action() const;
    void setAction(qint32 action);
    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    QDateTime createdDate() const;
    void setCreatedDate(const QDateTime &date);
    quint16 changedBy() const;
    void setChangedBy(quint16 user);
    QDateTime changedDate() const;
    void setChangedDate(const QDateTime &date);
    quint8 deleteReasonId() const;
    void setDeleteReasonId(quint8 deleteReasonId);
    qint32 smsResult() const;
    void setSmsResult(qint32 smsResult);
    StringMap parameters() const;
    bool remind() const;
    void setRemind(bool remind);

    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    // An empty value removes the key.
    void setParameter(const QString &key, const QString &value);
    // The parameter "smstype" as an unsigned number; 0 when absent or no number.
    uint smsType() const;
    bool isStatusZeroOrTen() const;

    // The length for a calendar slot of slotMinutes.
    QString lengthText(int slotMinutes) const;
    // "2 h 15 min", "45 min".
    static QString durationText(int minutes);

    QVariant toVariant() const;

    bool operator==(const Appoint &other) const;
    bool operator!=(const Appoint &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Appoint &);
    friend QDataStream &operator>>(QDataStream &, Appoint &);
    QSharedDataPointer<AppointData> d;
};

QDataStream &operator<<(QDataStream &stream, const Appoint &appoint);
QDataStream &operator>>(QDataStream &stream, Appoint &appoint);

class AppointList : public QList<Appoint>
{
public:
    using QList<Appoint>::QList;
    AppointList() = default;
    AppointList(const QList<Appoint> &list) : QList<Appoint>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const AppointList &list);
QDataStream &operator>>(QDataStream &stream, AppointList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Appoint)
Q_DECLARE_METATYPE(Data::AppointList)
