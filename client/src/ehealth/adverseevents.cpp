/*
 * Turns incident report searches and saves into requests to the server and waits for the answers.
 * A search goes from fetchReports through listRequest, a save from createReport or updateReport
 * through saveRequest and reportParameters, and both end in run, which makes the call. Searches
 * and saves share one request type, so the action tells them apart. The caller gets the answer in
 * result and success as the return value.
 */
#include "client/src/ehealth/adverseevents.h"

#include "client/src/ehealth/xtee.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

AdverseEventHandler::AdverseEventHandler(QObject *parent) : QObject(parent) {}

// Collects the record under the parameter names sent to the server. Most keys are present in every
// save, even when their text is empty; only the target event and the occurrence date and time can
// be left out.
QVariantMap AdverseEventHandler::reportParameters(const AdverseEventRecord &record, bool skipTarget,
                                                  bool withOccurrenceDate, bool withOccurrenceTime)
{
    QVariantMap map;
    map.insert(QStringLiteral("age"), int(record.age));
    map.insert(QStringLiteral("ageInMonths"), int(record.ageInMonths));
    map.insert(QStringLiteral("ageInDays"), int(record.ageInDays));
    // Pairs each parameter name with a pointer into the record, which outlives this call, so the
    // texts are copied only once, into the map. A new text field needs its line here to be sent.
    const QList<QPair<const char *, const QString *>> texts{
        {"gender", &record.gender},
        {"status", &record.status},
        {"actuality", &record.actuality},
        {"preventability", &record.preventability},
        {"category", &record.category},
        {"categoryOther", &record.categoryOther},
        {"intraoperativeComplicationSeverity", &record.intraoperativeComplicationSeverity},
        {"postoperativeComplicationSeverity", &record.postoperativeComplicationSeverity},
        {"code", &record.code},
        {"locationType", &record.locationType},
        {"location", &record.location},
        {"outcome", &record.outcome},
        {"preventiveAction", &record.preventiveAction},
        {"riskLevel", &record.riskLevel},
        {"note", &record.note},
        {"sourceIdentifier", &record.sourceIdentifier},
        {"identifier", &record.identifier},
    };
    for (const auto &text : texts)
        map.insert(QLatin1String(text.first), QVariant(*text.second));
    // The server reads these two as numbers, never as booleans.
    map.insert(QStringLiteral("intraoperativeComplicationTransfusion"), int(record.intraoperativeComplicationTransfusion));
    map.insert(QStringLiteral("postoperativeComplicationDisability"), int(record.postoperativeComplicationDisability));
    map.insert(QStringLiteral("detectedDate"), record.detectedDate);
    map.insert(QStringLiteral("patientId"), record.patientId);
    // The key is left out, not sent as 0, when the report has no target event.
    if (record.targetEventId && !skipTarget)
        map.insert(QStringLiteral("targetEventId"), *record.targetEventId);
    // The caller's flag decides, not the value: an occurrence date or time that is not known is
    // left out instead of being sent as an empty one.
    if (withOccurrenceDate)
        map.insert(QStringLiteral("occurrenceDate"), record.occurrenceDate);
    if (withOccurrenceTime)
        map.insert(QStringLiteral("occurrenceTime"), record.occurrenceTime);
    return map;
}

Data::Request AdverseEventHandler::saveRequest(const AdverseEventRecord &record, int action, bool withOccurrenceDate,
                                               bool withOccurrenceTime)
{
    Data::Request request(Data::AdverseEventType, QString());
    request.setAction(action);
    // A save passes false for skipTarget, so a target event that is set is sent along.
    const QVariantMap parameters = reportParameters(record, false, withOccurrenceDate, withOccurrenceTime);
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        request.setParameter(it.key(), it.value());
    return request;
}

// Builds a search in which each filter that is not set adds no parameter. The patient is optional
// rather than 0 for none, so a patientId of 0 that is set would still be sent.
Data::Request AdverseEventHandler::listRequest(bool list, bool skipLogging, std::optional<quint32> patientId,
                                               const QString &sourceIdentifier, const QString &actuality,
                                               std::optional<DateBound> detected, std::optional<DateBound> occurrence,
                                               std::optional<TimeBound> time)
{
    Data::Request request(Data::AdverseEventType, QString());
    request.setAction(Data::NoAction);
    request.setParameter(QStringLiteral("list"), QVariant(list));
    request.setParameter(QStringLiteral("skip_logging"), QVariant(skipLogging));
    if (patientId)
        request.setParameter(QStringLiteral("patientId"), QVariant(*patientId));
    if (!sourceIdentifier.isEmpty())
        request.setParameter(QStringLiteral("sourceIdentifier"), QVariant(sourceIdentifier));
    if (!actuality.isEmpty())
        request.setParameter(QStringLiteral("actuality"), QVariant(actuality));
    // A bound is one-sided: direction 0 fills the "from" name, any other value the "to" name. A
    // detected bound of 2024-03-01 with direction 0 becomes dDateFrom, with direction 1 dDateTo,
    // so one request never carries both ends for the same field.
    const auto bound = [&request](const char *from, const char *to, int direction, const QVariant &value) {
        request.setParameter(QLatin1String(direction == 0 ? from : to), value);
    };
    if (detected)
        bound("dDateFrom", "dDateTo", detected->direction, detected->date);
    if (occurrence)
        bound("oDateFrom", "oDateTo", occurrence->direction, occurrence->date);
    // These two names speak of dates but carry the time bound; the occurrence date has its own
    // pair above.
    if (time)
        bound("dateFrom", "dateTo", time->direction, time->time);
    return request;
}

bool AdverseEventHandler::run(QJsonObject &result, const Data::Request &request)
{
    // Emptied first, so a caller that reuses its object can't read an earlier answer when there is
    // no connection object and the call returns early.
    result = QJsonObject();
    Socket *link = Socket::instance();
    if (!link)
        return false;
    const Data::Response response = link->call(this, request, TimeoutMs);
    // Filled before the status is looked at, so that a caller can read the "error" object of a
    // failed answer, as AdverseEventModel::loadFromJson does.
    result = responseObject(response);
    return response.status() != Data::StatusFailed;
}

bool AdverseEventHandler::fetchReports(QJsonObject &result, bool list, bool skipLogging,
                                       std::optional<quint32> patientId, const QString &sourceIdentifier,
                                       const QString &actuality, std::optional<DateBound> detected,
                                       std::optional<DateBound> occurrence, std::optional<TimeBound> time)
{
    return run(result, listRequest(list, skipLogging, patientId, sourceIdentifier, actuality, detected, occurrence, time));
}

// Differs from updateReport only in the action. The record is sent as given, without a check of
// its fields here.
bool AdverseEventHandler::createReport(QJsonObject &result, const AdverseEventRecord &record, bool withOccurrenceDate,
                                       bool withOccurrenceTime)
{
    return run(result, saveRequest(record, Data::AddAction, withOccurrenceDate, withOccurrenceTime));
}

bool AdverseEventHandler::updateReport(QJsonObject &result, const AdverseEventRecord &record, bool withOccurrenceDate,
                                       bool withOccurrenceTime)
{
    return run(result, saveRequest(record, Data::ChangeAction, withOccurrenceDate, withOccurrenceTime));
}
