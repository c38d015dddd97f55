#include "devserver/adverseevents.h"

#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

namespace {

struct IncidentValue
{
    const char *system;
    const char *definition;
    const char *display;
};

const IncidentValue IncidentValueSets[] = {
    {"poju-staatus", "1", "Esialgne"},
    {"poju-staatus", "2", "Lõplik"},
    {"poju-staatus", "3", "Tühistatud"},
    {"poju-valditavus", "1", "Välditav"},
    {"poju-valditavus", "2", "Mittevälditav"},
    {"poju-valditavus", "3", "Teadmata"},
    {"poju-olemus", "1", "Toimunud juhtum"},
    {"poju-olemus", "2", "Ohuolukord"},
    {"poju-tyyp", "1", "Ravimiga seotud"},
    {"poju-tyyp", "2", "Protseduuriga seotud"},
    {"poju-tyyp", "3", "Meditsiiniseadmega seotud"},
    {"poju-tyyp", "4", "Kukkumine"},
    {"poju-kategooria", "1", "Operatsiooniaegne tüsistus"},
    {"poju-kategooria", "2", "Operatsioonijärgne tüsistus"},
    {"poju-kategooria", "3", "Ravimi kõrvaltoime"},
    {"poju-kategooria", "24", "Muu protseduuriga seotud juhtum"},
    {"poju-kategooria", "25", "Muu"},
    {"poju-operatsiooniaegsed", "1", "Kerge"},
    {"poju-operatsiooniaegsed", "2", "Mõõdukas"},
    {"poju-operatsiooniaegsed", "3", "Raske"},
    {"poju-operatsioonijargsed", "1", "Kerge"},
    {"poju-operatsioonijargsed", "2", "Mõõdukas"},
    {"poju-operatsioonijargsed", "3", "Raske"},
    {"poju-toimumiskoht", "1", "Ravikabinet"},
    {"poju-toimumiskoht", "2", "Operatsioonituba"},
    {"poju-toimumiskoht", "3", "Röntgenikabinet"},
    {"poju-toimumiskoht", "4", "Ooteala"},
    {"poju-tagajarg", "1", "Kahju ei tekkinud"},
    {"poju-tagajarg", "2", "Ajutine kahju"},
    {"poju-tagajarg", "3", "Püsiv kahju"},
    {"poju-ennetustegevused", "1", "Protsessi muutmine"},
    {"poju-ennetustegevused", "2", "Personali koolitus"},
    {"poju-ennetustegevused", "3", "Seadme vahetus"},
    {"poju-ennetustegevused", "4", "Ei vaja tegevusi"},
    {"poju-riskiaste", "1", "Madal"},
    {"poju-riskiaste", "2", "Keskmine"},
    {"poju-riskiaste", "3", "Kõrge"},
    // A set of the national catalogue that the incident form has no field for.
    {"poju-teavitaja", "1", "Tervishoiutöötaja"},
};

Data::Response incidentError(const Data::Request &request, int code, const QString &message)
{
    const QVariantMap error{{QStringLiteral("code"), code}, {QStringLiteral("errorMsg"), message}};
    return answerTo(request, Data::StatusFailed, QVariantMap{{QStringLiteral("error"), error}});
}

// A user with no level reports no incident: the service's own "forbidden".
Data::Response noLevelIncident(const Data::Request &request)
{
    return incidentError(request, 403, QStringLiteral("Õigused puuduvad"));
}

Data::Response incidentData(const Data::Request &request, const QJsonValue &data)
{
    return answerTo(request, Data::StatusSuccess,
                    QJsonObject{{QStringLiteral("data"), data}}.toVariantMap());
}

// A typed request parameter as the JSON the server keeps: dates and times as ISO texts.
QJsonValue incidentJsonOf(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODate);
    default: return QJsonValue::fromVariant(value);
    }
}

QDate incidentDate(const QJsonObject &report, const char *key)
{
    return QDate::fromString(report.value(QLatin1String(key)).toString().left(10), Qt::ISODate);
}

bool incidentMatches(const QJsonObject &report, const QVariantMap &query)
{
    const auto has = [&query](const char *key) { return query.contains(QLatin1String(key)); };
    if (has("patientId") && report.value(QStringLiteral("patientId")).toInt() != query.value(QStringLiteral("patientId")).toInt())
        return false;
    for (const char *key : {"sourceIdentifier", "actuality"})
        if (has(key) && report.value(QLatin1String(key)).toString() != query.value(QLatin1String(key)).toString())
            return false;
    const struct
    {
        const char *from;
        const char *to;
        const char *field;
    } bounds[] = {{"dDateFrom", "dDateTo", "detectedDate"}, {"oDateFrom", "oDateTo", "occurrenceDate"},
                  {"dateFrom", "dateTo", "modifiedTime"}};
    for (const auto &bound : bounds) {
        const QDate date = incidentDate(report, bound.field);
        if (has(bound.from) && (!date.isValid() || date < query.value(QLatin1String(bound.from)).toDate()))
            return false;
        if (has(bound.to) && (!date.isValid() || date > query.value(QLatin1String(bound.to)).toDate()))
            return false;
    }
    return true;
}

} // namespace

AdverseEventBook::AdverseEventBook(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("adverseEvents"));
    m_newStore = m_reports.attach(server.store(), QStringLiteral("adverseEvents"));
    m_nextId.attach(server.store(), QStringLiteral("adverseEventIds"));
}

AdverseEventBook *AdverseEventBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<AdverseEventBook *>(QStringLiteral("adverseEvents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new AdverseEventBook(server);
}

QJsonArray AdverseEventBook::valueSets(const QString &system)
{
    QJsonArray entries;
    for (const IncidentValue &value : IncidentValueSets) {
        if (!system.isEmpty() && system != QLatin1String(value.system))
            continue;
        entries << QJsonObject{{QStringLiteral("system"), QLatin1String(value.system)},
                               {QStringLiteral("definition"), QLatin1String(value.definition)},
                               {QStringLiteral("display"), QString::fromUtf8(value.display)}};
    }
    return entries;
}

QJsonObject AdverseEventBook::add(QJsonObject report)
{
    const int id = int(m_nextId.take());
    report.insert(QStringLiteral("id"), id);
    if (report.value(QStringLiteral("sourceIdentifier")).toString().isEmpty())
        report.insert(QStringLiteral("sourceIdentifier"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_reports.insert(id, report);
    return report;
}

void AdverseEventBook::seedDemo(const QDate &today)
{
    if (!m_newStore)
        return;
    m_newStore = false;
    const struct
    {
        int patientId;
        int daysAgo;
        const char *category;
        const char *categoryOther;
        const char *note;
        const char *identifier;
    } demo[] = {{1, 40, "3", "", "Lööve pärast antibiootikumi.", "POHAK-2024-0117"},
                {1, 5, "24", "Instrument murdus juurekanalis", "", ""},
                {2, 12, "25", "Patsient libises ooteruumis", "Põrand oli märg.", ""}};
    for (const auto &row : demo) {
        const QDate detected = today.addDays(-row.daysAgo);
        const QString stamp = QDateTime(detected.addDays(1), QTime(10, 15)).toString(Qt::ISODate);
        add(QJsonObject{{QStringLiteral("patientId"), row.patientId},
                        {QStringLiteral("age"), 34},
                        {QStringLiteral("ageInMonths"), 0},
                        {QStringLiteral("ageInDays"), 0},
                        {QStringLiteral("gender"), row.patientId == 1 ? QStringLiteral("naine") : QStringLiteral("mees")},
                        {QStringLiteral("status"), QStringLiteral("1")},
                        {QStringLiteral("actuality"), QStringLiteral("1")},
                        {QStringLiteral("preventability"), QStringLiteral("1")},
                        {QStringLiteral("category"), QLatin1String(row.category)},
                        {QStringLiteral("categoryOther"), QString::fromUtf8(row.categoryOther)},
                        {QStringLiteral("intraoperativeComplicationSeverity"), QString()},
                        {QStringLiteral("intraoperativeComplicationTransfusion"), 0},
                        {QStringLiteral("postoperativeComplicationSeverity"), QString()},
                        {QStringLiteral("postoperativeComplicationDisability"), 0},
                        {QStringLiteral("code"), QStringLiteral("2")},
                        {QStringLiteral("detectedDate"), detected.toString(Qt::ISODate)},
                        {QStringLiteral("occurrenceDate"), detected.toString(Qt::ISODate)},
                        {QStringLiteral("locationType"), QStringLiteral("1")},
                        {QStringLiteral("location"), QStringLiteral("L01234")},
                        {QStringLiteral("outcome"), QStringLiteral("2")},
                        {QStringLiteral("preventiveAction"), QStringLiteral("2")},
                        {QStringLiteral("riskLevel"), QStringLiteral("1")},
                        {QStringLiteral("note"), QString::fromUtf8(row.note)},
                        {QStringLiteral("identifier"), QLatin1String(row.identifier)},
                        {QStringLiteral("createdTime"), stamp},
                        {QStringLiteral("modifiedTime"), stamp},
                        {QStringLiteral("cTime"), stamp},
                        {QStringLiteral("cBy"), 2}});
    }
}

void installAdverseEvents(DevServer &server)
{
    DevServer *self = &server;
    AdverseEventBook *book = AdverseEventBook::of(server);
    server.setHandler(Data::TermxValueSetType, [self, book](ServerSession *session, const Data::Request &request) {
        if (book->failingValueSets) {
            self->answer(session, incidentError(request, 503, QStringLiteral("Terminoloogiaserver ei vasta")));
            return;
        }
        self->answer(session, incidentData(request, AdverseEventBook::valueSets(
                                                         request.parameter(QStringLiteral("system")).toString())));
    }, DevServer::Access::reads());
    server.setHandler(Data::AdverseEventType, [self, book](ServerSession *session, const Data::Request &request) {
        const Data::User user = session->user();
        const int action = request.action();
        if (book->failing.contains(action)) {
            self->answer(session, incidentError(request, 500, QStringLiteral("POJU teenus ei ole kättesaadav")));
            return;
        }
        QVariantMap parameters = request.parameters();
        parameters.remove(QStringLiteral("function"));
        if (action == Data::NoAction) {
            const bool list = parameters.value(QStringLiteral("list")).toBool();
            QJsonArray found;
            for (const QJsonObject &report : book->m_reports) {
                if (!incidentMatches(report, parameters))
                    continue;
                if (!list) {
                    found << report;
                    continue;
                }
                QJsonObject summary;
                for (const char *key : {"id", "sourceIdentifier", "createdTime", "modifiedTime", "detectedDate"})
                    summary.insert(QLatin1String(key), report.value(QLatin1String(key)));
                found << summary;
            }
            self->answer(session, incidentData(request, found));
            return;
        }
        if (action != Data::ChangeAction && action != Data::AddAction) {
            self->answer(session, incidentError(request, 400, QStringLiteral("Tundmatu tegevus")));
            return;
        }
        const QDate detected = parameters.value(QStringLiteral("detectedDate")).toDate();
        if (parameters.value(QStringLiteral("patientId")).toUInt() == 0 || !detected.isValid()) {
            self->answer(session, incidentError(request, 422, QStringLiteral("Patsient või avastamise kuupäev puudub")));
            return;
        }
        const QString unknown = WriteChecks::unknownReference(
            *self, {{"patsient", WriteChecks::Named::Patient, parameters.value(QStringLiteral("patientId")).toUInt()}});
        if (!unknown.isEmpty()) {
            self->answer(session, incidentError(request, 422, unknown));
            return;
        }
        QJsonObject report;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            if (it.key() != QLatin1String("targetEventId"))
                report.insert(it.key(), incidentJsonOf(it.value()));
        const QString now = self->now().toString(Qt::ISODate);
        report.insert(QStringLiteral("modifiedTime"), now);
        report.insert(QStringLiteral("cTime"), now);
        report.insert(QStringLiteral("cBy"), int(user.id()));
        if (action == Data::AddAction) {
            report.insert(QStringLiteral("createdTime"), now);
            report.remove(QStringLiteral("sourceIdentifier"));
            report = book->add(report);
        } else {
            const int target = parameters.value(QStringLiteral("targetEventId"), -1).toInt();
            const QString source = parameters.value(QStringLiteral("sourceIdentifier")).toString();
            auto stored = std::find_if(book->m_reports.begin(), book->m_reports.end(), [&](const QJsonObject &r) {
                return parameters.contains(QStringLiteral("targetEventId")) ? r.value(QStringLiteral("id")).toInt() == target
                                                                            : r.value(QStringLiteral("sourceIdentifier")).toString() == source;
            });
            if (stored == book->m_reports.end()
                || stored->value(QStringLiteral("patientId")).toInt() != report.value(QStringLiteral("patientId")).toInt()) {
                self->answer(session, incidentError(request, 404, QStringLiteral("POJU teadet ei leitud")));
                return;
            }
            for (const char *key : {"id", "sourceIdentifier", "createdTime"})
                report.insert(QLatin1String(key), stored->value(QLatin1String(key)));
            book->m_reports.insert(stored.key(), report);
        }
        self->answer(session, incidentData(request, QJsonObject{{QStringLiteral("id"), report.value(QStringLiteral("id"))},
                                                                {QStringLiteral("sourceIdentifier"),
                                                                 report.value(QStringLiteral("sourceIdentifier"))}}));
    }, DevServer::Access::writesOn({Data::ChangeAction, Data::AddAction}).refusedAs(noLevelIncident));
}
