#pragma once

// Patient-safety incident reports ("POJU") on the practice server (request 239): the record the
// incident form fills, and the one place that turns it into a request and queries stored reports.
// Every call waits for its answer (5000 ms) and hands the answer's JSON object back: "data" on
// success, "error" {"code", "errorMsg"} on failure (empty after a time-out).

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTime>
#include <QVariantMap>

#include <optional>

namespace Data {
class Request;
}

struct AdverseEventRecord
{
    QDate detectedDate;
    QDate occurrenceDate;
    QTime occurrenceTime;
    QString locationType;
    QString location;
    QString outcome;
    QString preventiveAction;
    QString riskLevel;
    QString note;
    QString sourceIdentifier;
    QString identifier;
    QString gender;
    QString status;
    QString actuality;
    QString preventability;
    QString category;
    QString categoryOther;
    QString intraoperativeComplicationSeverity;
    QString postoperativeComplicationSeverity;
    QString code;
    std::optional<qint32> targetEventId;
    quint32 patientId = 0;
    quint16 age = 0;
    quint16 ageInMonths = 0;
    quint16 ageInDays = 0;
    quint8 postoperativeComplicationDisability = 0;
    quint8 intraoperativeComplicationTransfusion = 0;
};

class AdverseEventHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 5000;

    // A query bound: 0 a lower bound, any other direction an upper one.
    struct DateBound
    {
        QDate date;
        int direction = 0;
    };
    struct TimeBound
    {
        QDateTime time;
        int direction = 0;
    };

    explicit AdverseEventHandler(QObject *parent = nullptr);

    // True unless the answer failed (status 3, also a time-out or no connection).
    bool fetchReports(QJsonObject &result, bool list, bool skipLogging, std::optional<quint32> patientId,
                      const QString &sourceIdentifier, const QString &actuality,
                      std::optional<DateBound> detected = std::nullopt, std::optional<DateBound> occurrence = std::nullopt,
                      std::optional<TimeBound> time = std::nullopt);
    bool createReport(QJsonObject &result, const AdverseEventRecord &record, bool withOccurrenceDate,
                      bool withOccurrenceTime);
    bool updateReport(QJsonObject &result, const AdverseEventRecord &record, bool withOccurrenceDate,
                      bool withOccurrenceTime);

    // Every field a top-level parameter; texts go even when empty, since a new report has no
    // source identifier yet and the optional texts may be blank.
    static QVariantMap reportParameters(const AdverseEventRecord &record, bool skipTarget, bool withOccurrenceDate,
                                        bool withOccurrenceTime);
    static Data::Request listRequest(bool list, bool skipLogging, std::optional<quint32> patientId,
                                     const QString &sourceIdentifier, const QString &actuality,
                                     std::optional<DateBound> detected, std::optional<DateBound> occurrence,
                                     std::optional<TimeBound> time);
    static Data::Request saveRequest(const AdverseEventRecord &record, int action, bool withOccurrenceDate,
                                     bool withOccurrenceTime);

private:
    bool run(QJsonObject &result, const Data::Request &request);
};
