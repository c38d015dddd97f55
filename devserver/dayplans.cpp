/*
 * Answers the appointment-list request itself when it names doctors and both ends of a range of
 * days, and passes other forms of the request to the handler it displaced, or refuses them when
 * there was none.
 */
#include "devserver/dayplans.h"

#include "devserver/appointments.h"
#include "devserver/server.h"
#include "devserver/session.h"
#include "data/stream/requesttype.h"

void installDayPlans(DevServer &server)
{
    DevServer *self = &server;
    // The earlier handler has to be fetched before setHandler puts the new one in its place,
    // because the lambda keeps it as its fallback.
    const DevServer::Handler earlier = server.takeOver(Data::ClientAppointListType);
    server.setHandler(Data::ClientAppointListType, [self, earlier](ServerSession *session, const Data::Request &request) {
        // The day plans ask by doctors and a closed range; other questions with a start day (a
        // clinic's coming visits) are not theirs.
        const QVariantMap asked = request.parameters();
        if (!asked.contains(QStringLiteral("date[from]")) || !asked.contains(QStringLiteral("date[to]"))
            || !asked.contains(QStringLiteral("doctors"))) {
            if (earlier)
                earlier(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Tundmatu päring")));
            return;
        }
        QList<quint16> doctors;
        // Empty pieces are skipped and spaces trimmed, so "2,, 5" gives doctors 2 and 5, while an
        // empty text gives an empty list.
        for (const QString &id : request.parameter(QStringLiteral("doctors")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            doctors << quint16(id.trimmed().toUInt());
        const QDate from = request.parameter(QStringLiteral("date[from]")).toDate();
        const QDate to = request.parameter(QStringLiteral("date[to]")).toDate();
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(doctorAppointments(*self->store(), from, to, doctors)));
        for (const QString &key : {QStringLiteral("date[from]"), QStringLiteral("date[to]"), QStringLiteral("doctors")})
            response.setParameter(key, request.parameter(key));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::ClientAppointListType));
}
