#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDomElement>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Data {

// A certificate of incapacity for work (sick, maternity, care or adoption leave) issued for a
// patient and sent to the national health insurance service. A plain value: the dialogs and
// printouts work on the members directly.
class TVL : public ToJson
{
public:
    TVL() = default;

    // Built from one entry of the national service's certificate list.
    static TVL fromXtee(const QDomElement &entry);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    void setParameter(const QString &key, const QString &value);
    // The value of a mark, empty when absent.
    QString parameter(const QString &key) const { return m_parameters.value(key); }
    // The number of the first sheet of a chain of follow-up sheets.
    QString initialId() const { return parameter(QStringLiteral("initialId")); }
    bool isFromList() const { return parameter(QStringLiteral("fromList")) == QLatin1String("true"); }
    // The next submission to the Fund is a test run.
    bool isTest() const { return parameter(QStringLiteral("test")) == QLatin1String("true"); }
    void setTest(bool test) { setParameter(QStringLiteral("test"), test ? QStringLiteral("true") : QStringLiteral("false")); }
    // Belongs to the newer dialog.
    void setNew() { setParameter(QStringLiteral("isNew"), QStringLiteral("true")); }
    // The kind as a lower-case word; anything unknown is a sick leave.
    QString typeText() const;

    bool operator==(const TVL &other) const;
    bool operator!=(const TVL &other) const { return !(*this == other); }

    quint32 m_id = 0;
    quint32 m_appointId = 0;
    QByteArray m_number;
    // "1" sick, "2" maternity, "3" care, "4" adoption leave.
    QByteArray m_type;
    // A first certificate rather than a continuation.
    bool m_initial = false;
    QDate m_date;
    quint32 m_clientId = 0;
    // The person cared for.
    quint32 m_clientId2 = 0;
    QByteArray m_ssId;
    QByteArray m_ssId2;
    QString m_firstName;
    QString m_lastName;
    QString m_firstName2;
    QString m_lastName2;
    quint8 m_reason = 0;
    // "A" outpatient or day care, "H" inpatient, "AT" and "HT" rehabilitation.
    QByteArray m_treatmentType1;
    QByteArray m_treatmentType2;
    QByteArray m_treatmentType3;
    QByteArray m_treatmentType4;
    QDate m_treatmentFrom1;
    QDate m_treatmentFrom2;
    QDate m_treatmentFrom3;
    QDate m_treatmentFrom4;
    QDate m_treatmentTo1;
    QDate m_treatmentTo2;
    QDate m_treatmentTo3;
    QDate m_treatmentTo4;
    QDate m_neglectDate;
    // 1 intoxication, 2 other neglect of treatment, 3 missed appointment; 0 none.
    quint8 m_neglectType = 0;
    bool m_disability = false;
    quint8 m_endReason = 0;
    QDate m_endDate;
    QDate m_AEKDate;
    QDate m_AEKDecisionDate;
    bool m_AEKDecision = false;
    QByteArray m_regNo;
    QByteArray m_phone;
    QString m_name;
    QString m_address;
    quint32 m_doctorId = 0;
    QByteArray m_doctorSpeciality;
    QByteArray m_doctorCode;
    QString m_doctorName;
    // Only 0 to 255 survive the stream.
    qint32 m_action = 0;
    QDate m_deletedDate;
    bool m_xtee = false;
    // "fromList", "diag", "initialId", "isNew", "test".
    StringMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const TVL &tvl);
QDataStream &operator>>(QDataStream &stream, TVL &tvl);

class TVLList : public QList<TVL>
{
public:
    using QList<TVL>::QList;
    TVLList() = default;
    TVLList(const QList<TVL> &list) : QList<TVL>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::TVL)
Q_DECLARE_METATYPE(Data::TVLList)
