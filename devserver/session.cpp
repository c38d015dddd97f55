#include "devserver/session.h"

#include "devserver/server.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QMutex>

#include <memory>

namespace {

// The demo practice's visits: two a working day for the demo doctor, in the first clinic.
Data::AppointList demoAppointments(const QDate &from, const QDate &to, const QList<int> &doctors)
{
    struct Visit
    {
        QTime start;
        quint8 minutes;
        const char *first;
        const char *last;
        const char *comment;
    };
    static const Visit visits[] = {{QTime(9, 0), 30, "Peeter", "Saar", "Kontroll"},
                                   {QTime(10, 30), 60, "Liis", "Kask", "Täidis 36"}};
    const int doctor = 2;
    Data::AppointList list;
    if (!from.isValid() || !to.isValid() || from.daysTo(to) > 31 || (!doctors.isEmpty() && !doctors.contains(doctor)))
        return list;
    quint32 id = 0;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        for (const Visit &visit : visits) {
            ++id;
            if (day.dayOfWeek() > 5)
                continue;
            Data::Patient patient;
            patient.setFirstName(QString::fromUtf8(visit.first));
            patient.setLastName(QString::fromUtf8(visit.last));
            Data::Appoint appoint(quint32(day.toJulianDay() % 100000) * 10 + id, patient);
            appoint.setAppDate(day);
            appoint.setAppStart(visit.start);
            appoint.setAppLength(visit.minutes);
            appoint.setAppDoc(quint16(doctor));
            appoint.setAppClinicId(2);
            appoint.setAppComment(QString::fromUtf8(visit.comment));
            list << appoint;
        }
    }
    return list;
}

bool signedOut(DevServer *server, ServerSession *session, const Data::Request &request)
{
    if (session->user().id() != 0)
        return false;
    Data::Response response(request);
    response.setStatus(Data::StatusFailed);
    server->answer(session, response);
    return true;
}

} // namespace

void installSession(DevServer &server)
{
    DevServer *self = &server;
    // Settings a user stored, by user id; the stand-in keeps them only while it runs.
    auto stored = std::make_shared<QHash<quint32, QHash<QByteArray, QVariant>>>();
    auto mutex = std::make_shared<QMutex>();

    server.setHandler(Data::SettingType, [self, stored, mutex](ServerSession *session, const Data::Request &request) {
        if (signedOut(self, session, request))
            return;
        const Data::Setting setting = request.parameter(QStringLiteral("data")).value<Data::Setting>();
        {
            QMutexLocker lock(mutex.get());
            // Firm-wide values are the managers' to change.
            if (setting.level() != Data::UserLevel && !(session->user().level() & (0x04 | 0x40 | 0x80))) {
                Data::Response refused(request);
                refused.setStatus(Data::StatusFailed);
                self->answer(session, refused);
                return;
            }
            (*stored)[session->user().id()].insert(setting.key(), setting.value());
        }
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        self->answer(session, response);
    });

    server.setHandler(Data::AppointListType, [self](ServerSession *session, const Data::Request &request) {
        if (signedOut(self, session, request))
            return;
        QList<int> doctors;
        if (request.parameter(QStringLiteral("doctorId")).isValid())
            doctors << request.parameter(QStringLiteral("doctorId")).toInt();
        const QStringList listed = request.parameter(QStringLiteral("doctors")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : listed)
            doctors << id.toInt();
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(demoAppointments(request.parameter(QStringLiteral("fromDate")).toDate(),
                                                              request.parameter(QStringLiteral("toDate")).toDate(), doctors)));
        self->answer(session, response);
    });

    // No unconfirmed documents: an answer without data.
    server.setHandler(Data::XteeListType, [self](ServerSession *session, const Data::Request &request) {
        if (signedOut(self, session, request))
            return;
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        response.setData(QByteArray());
        self->answer(session, response);
    });

    server.setHandler(Data::ServerSettingType, [self](ServerSession *session, const Data::Request &request) {
        if (signedOut(self, session, request))
            return;
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        // The support-message service is not offered by the stand-in.
        const QString key = request.parameter(QStringLiteral("key")).toString();
        response.setData(key == QLatin1String("JIRA/enabled") ? QStringLiteral("false") : QString());
        self->answer(session, response);
    });
}
