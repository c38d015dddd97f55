#include "devserver/appointments.h"

#include "data/records/rights.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/reservations.h"
#include "devserver/slothistory.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>

namespace {

void ensureAppointTable(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS appointments (id INTEGER PRIMARY KEY, day TEXT, doctor INTEGER, "
                              "deleted INTEGER, record BLOB)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS appointments_day ON appointments (day, doctor)"));
    // The start and length beside the record, for searches over months of visits; a store made
    // before they were kept gets the columns here (an error when they exist is of no concern).
    if (query.exec(QStringLiteral("SELECT start FROM appointments LIMIT 0")))
        return;
    query.exec(QStringLiteral("ALTER TABLE appointments ADD COLUMN start TEXT"));
    query.exec(QStringLiteral("ALTER TABLE appointments ADD COLUMN length INTEGER"));
}

Data::Appoint readAppoint(const QByteArray &json)
{
    Data::Appoint appoint;
    appoint.fromJson(QJsonDocument::fromJson(json).object());
    return appoint;
}

bool isDeleted(const Data::Appoint &appoint)
{
    return appoint.action() == 1 || appoint.appStatusId() == 6;
}

// The visit as the calendar reads it: the patient at the calendar's depth, so that the client
// needs no look-up of its own.
Data::Appoint withPatient(Store &store, Data::Appoint appoint)
{
    if (appoint.patientId() == 0)
        return appoint;
    Data::Patient patient = storedPatient(store, quint32(appoint.patientId()));
    if (patient.id() == 0)
        return appoint;
    patient.setFetchType(Data::Patient::CalendarFetch);
    appoint.setAppPat(patient);
    return appoint;
}

// "doctorId" (one id) or "doctors" ("12,40,0"; 0 stands for visits without a doctor); none: all.
QList<int> requestedDoctors(const Data::Request &request, bool *all)
{
    QList<int> doctors;
    const QVariant one = request.parameter(QStringLiteral("doctorId"));
    if (one.isValid())
        doctors << one.toInt();
    const QVariant listed = request.parameter(QStringLiteral("doctors"));
    if (listed.isValid()) {
        const QStringList ids = listed.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            bool ok = false;
            const int doctor = id.trimmed().toInt(&ok);
            if (ok)
                doctors << doctor;
        }
    }
    *all = !one.isValid() && !listed.isValid();
    return doctors;
}

// The waiting list's query: "statusIn" (the statuses), "doctors" (0: no doctor), and the dates:
// "date[allowNull]" takes undated visits, "date[from]"/"date[to]" dated ones in that range.
Data::AppointList listWaiting(Store &store, const Data::Request &request)
{
    bool all = false;
    const QList<int> doctors = requestedDoctors(request, &all);
    QList<quint8> statuses = request.parameter(QStringLiteral("statusIn")).value<QList<quint8>>();
    const bool allowNull = request.parameter(QStringLiteral("date[allowNull]")).toBool();
    const QDate from = request.parameter(QStringLiteral("date[from]")).toDate();
    const QDate to = request.parameter(QStringLiteral("date[to]")).toDate();
    Data::AppointList list;
    QSqlQuery query(store.database());
    if (!query.exec(QStringLiteral("SELECT doctor, record FROM appointments WHERE deleted = 0 ORDER BY day, id")))
        return list;
    while (query.next()) {
        if (!all && !doctors.contains(query.value(0).toInt()))
            continue;
        const Data::Appoint appoint = readAppoint(query.value(1).toByteArray());
        if (!statuses.contains(appoint.appStatusId()))
            continue;
        const QDate day = appoint.appDate();
        const bool dated = day.isValid() && from.isValid() && to.isValid() && day >= from && day <= to;
        if ((!day.isValid() && allowNull) || dated)
            list << withPatient(store, appoint);
    }
    return list;
}

Data::AppointList listAppointments(Store &store, const Data::Request &request)
{
    if (request.parameter(QStringLiteral("statusIn")).isValid())
        return listWaiting(store, request);
    bool all = false;
    const QList<int> doctors = requestedDoctors(request, &all);
    const QDate from = request.parameter(QStringLiteral("fromDate")).toDate();
    const QDate to = request.parameter(QStringLiteral("toDate")).toDate();
    Data::AppointList list;
    if (!from.isValid() || !to.isValid() || from > to)
        return list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT doctor, record FROM appointments WHERE deleted = 0 AND day BETWEEN ? AND ? ORDER BY day, id"));
    query.bindValue(0, from.toString(Qt::ISODate));
    query.bindValue(1, to.toString(Qt::ISODate));
    if (!query.exec())
        return list;
    while (query.next()) {
        if (!all && !doctors.contains(query.value(0).toInt()))
            continue;
        list << withPatient(store, readAppoint(query.value(1).toByteArray()));
    }
    return list;
}

// The periods held for reservations show in the grid beside the visits.
Data::AppointList withHeldPeriods(DevServer &server, const Data::Request &request)
{
    Data::AppointList list = listAppointments(*server.store(), request);
    bool all = false;
    const QList<int> doctors = requestedDoctors(request, &all);
    const QDate from = request.parameter(QStringLiteral("fromDate")).toDate();
    const QDate to = request.parameter(QStringLiteral("toDate")).toDate();
    if (!from.isValid() || !to.isValid() || from > to)
        return list;
    for (const Data::Appoint &held : heldVisits(server, from, to)) {
        if (all || doctors.contains(held.appDoc()))
            list << held;
    }
    return list;
}

// The sender's windows show the pushed visit already: they are given the stored one back, or,
// when none is stored under its id (a new visit, whose id request 1 gave), the visit as gone, so
// that they show it no more; and the user is told why.
void refuseAppoint(DevServer *server, ServerSession *session, const Data::Appoint &pushed, const QString &reason)
{
    const Data::Appoint stored = pushed.appId() != 0 ? storedAppointment(*server->store(), pushed.appId()) : Data::Appoint();
    if (stored.appId() != 0) {
        session->send(QVariant::fromValue(withPatient(*server->store(), stored)));
    } else if (pushed.appId() != 0) {
        Data::Appoint gone = pushed;
        gone.setAction(1);
        gone.setAppStatusId(6);
        session->send(QVariant::fromValue(gone));
    }
    Data::ServerMessage message;
    message.setType(14);
    message.setParameters({{QStringLiteral("from"), QStringLiteral("Zuvelo server")},
                           {QStringLiteral("message"), reason}});
    session->send(QVariant::fromValue(message));
}

// Why a pushed record is no whole visit: not a visit record, or a booked visit without its day,
// start or doctor, or a waiting-list entry without its patient, in the words the user reads.
// Empty when it is one.
QString malformedAppoint(const QVariant &data)
{
    if (data.userType() != qMetaTypeId<Data::Appoint>())
        return QStringLiteral("saadetud kirje ei ole visiit");
    const Data::Appoint visit = data.value<Data::Appoint>();
    // A waiting-list entry waits for its day, time and often its doctor, never for its patient.
    if (visit.appStatusId() == 10)
        return visit.patientId() == 0 ? QStringLiteral("ootel visiidil puudub patsient") : QString();
    if (!visit.appDate().isValid())
        return QStringLiteral("visiidil puudub kuupäev");
    if (!visit.appStart().isValid())
        return QStringLiteral("visiidil puudub algusaeg");
    if (visit.appDoc() == 0)
        return QStringLiteral("visiidil puudub arst");
    return QString();
}

// Why a visit cannot be kept although it is one: a doctor, patient or clinic it names that the
// server does not hold, no length, or a booked time that runs past midnight (a waiting-list entry
// without its day has no end to check). The refusal's text for the user; empty when it can.
QString visitRefused(DevServer &server, const Data::Appoint &visit)
{
    using WriteChecks::Named;
    const QString unknown = WriteChecks::unknownReference(server, {{"arst", Named::User, visit.appDoc()},
                                                                   {"patsient", Named::Patient, quint32(visit.patientId())},
                                                                   {"kliinik", Named::Clinic, visit.appClinicId()}});
    if (!unknown.isEmpty())
        return unknown;
    if (visit.appLength() == 0)
        return QStringLiteral("Visiidil puudub kestus");
    if (visit.appDate().isValid() && visit.appStart().isValid()) {
        int interval = WriteChecks::firmSetting(server, "Calendar/interval", 15).toInt();
        if (interval <= 0)
            interval = 15;
        const int end = visit.appStart().msecsSinceStartOfDay() / 60000 + int(visit.appLength()) * interval;
        if (end > 24 * 60)
            return QStringLiteral("Visiit peab lõppema samal päeval");
    }
    return QString();
}

} // namespace

Data::Appoint storedAppointment(Store &store, quint32 id)
{
    ensureAppointTable(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM appointments WHERE id = ?"));
    query.bindValue(0, id);
    if (query.exec() && query.next())
        return readAppoint(query.value(0).toByteArray());
    return Data::Appoint();
}

Data::Appoint storeAppointment(Store &store, const Data::Appoint &given)
{
    ensureAppointTable(store);
    Data::Appoint appoint = given;
    QSqlQuery query(store.database());
    if (appoint.appId() == 0) {
        query.exec(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM appointments"));
        query.next();
        appoint.setAppId(query.value(0).toUInt());
    }
    // The stored patient is the server's; a visit keeps only its id.
    Data::Patient patient;
    patient.setCommonId(quint32(appoint.patientId()));
    appoint.setAppPat(patient);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO appointments (id, day, doctor, deleted, record, start, length) "
                                 "VALUES(?,?,?,?,?,?,?)"));
    query.bindValue(0, appoint.appId());
    query.bindValue(1, appoint.appDate().toString(Qt::ISODate));
    query.bindValue(2, int(appoint.appDoc()));
    query.bindValue(3, isDeleted(appoint) ? 1 : 0);
    query.bindValue(4, QJsonDocument(appoint.toJson().toObject()).toJson(QJsonDocument::Compact));
    query.bindValue(5, appoint.appStart().toString(QStringLiteral("hh:mm:ss")));
    query.bindValue(6, int(appoint.appLength()));
    query.exec();
    return appoint;
}

quint32 reserveAppointmentId(Store &store)
{
    ensureAppointTable(store);
    QSqlQuery query(store.database());
    // A deleted row without a record: listed nowhere, read back as no visit.
    query.exec(QStringLiteral("INSERT INTO appointments (id, day, doctor, deleted, record) "
                              "SELECT coalesce(max(id), 0) + 1, '', 0, 1, '{}' FROM appointments"));
    return query.lastInsertId().toUInt();
}

Data::AppointList patientAppointments(Store &store, quint32 patientId)
{
    ensureAppointTable(store);
    Data::AppointList list;
    QSqlQuery query(store.database());
    if (!query.exec(QStringLiteral("SELECT record FROM appointments WHERE deleted = 0 ORDER BY day, id")))
        return list;
    while (query.next()) {
        const Data::Appoint appoint = readAppoint(query.value(0).toByteArray());
        if (quint32(appoint.patientId()) == patientId)
            list << appoint;
    }
    std::sort(list.begin(), list.end(), [](const Data::Appoint &a, const Data::Appoint &b) {
        return qMakePair(a.appDate(), a.appStart()) < qMakePair(b.appDate(), b.appStart());
    });
    return list;
}

Data::AppointList doctorAppointments(Store &store, const QDate &from, const QDate &to, const QList<quint16> &doctors)
{
    ensureAppointTable(store);
    Data::AppointList list;
    if (!from.isValid() || !to.isValid() || from > to)
        return list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT doctor, record FROM appointments WHERE deleted = 0 AND day BETWEEN ? AND ? ORDER BY day, id"));
    query.bindValue(0, from.toString(Qt::ISODate));
    query.bindValue(1, to.toString(Qt::ISODate));
    if (!query.exec())
        return list;
    while (query.next()) {
        if (doctors.contains(quint16(query.value(0).toUInt())))
            list << withPatient(store, readAppoint(query.value(1).toByteArray()));
    }
    return list;
}

namespace {

// The status groups of the demo table appStatus: code -> (reachable from a neighbouring group, group).
// Waiting (0), which the visit dialog adds itself and the table does not hold, goes with the booked.
QPair<bool, int> statusGroup(int code)
{
    static const QHash<int, QPair<bool, int>> groups{{0, {true, 1}},  {1, {true, 1}},  {2, {true, 2}}, {3, {false, 3}},
                                                     {4, {false, 3}}, {5, {false, 3}}, {6, {false, 4}}, {7, {true, 2}},
                                                     {8, {false, 3}}, {10, {true, 1}}};
    return groups.value(code, {false, -1});
}

// What the visit dialog offers a user without the right to every status: the statuses of the
// visit's group and the reachable ones of the two neighbouring groups, and waiting for a booked,
// waiting or missed visit.
bool statusChoiceAllowed(const Data::User &user, int from, int to)
{
    if (from == to || Data::Rights::mayGiveAnyVisitStatus(Data::Rights::writerOf(user)))
        return true;
    if (to == 0 && (from == 0 || from == 1 || from == 7))
        return true;
    int group = statusGroup(from).second;
    if (group < 0)
        return false;
    if (group == 9)
        group = 1;
    const QPair<bool, int> target = statusGroup(to);
    return target.second == group || (target.first && qAbs(target.second - group) == 1);
}

} // namespace

void installAppointments(DevServer &server)
{
    ensureAppointTable(*server.store());
    installSlotHistory(server);
    DevServer *self = &server;
    server.setHandler(Data::AppointListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(withHeldPeriods(*self, request)));
        self->answer(session, response);
    }, DevServer::Access::reads());

    self->setPushHandler(Data::AppointType, [self](ServerSession *session, const Data::Response &record) {
        const QString malformed = malformedAppoint(record.data());
        if (!malformed.isEmpty()) {
            // Not a whole visit: nothing is stored, no other workstation hears of it, and the
            // sender is told why (a visit of its record's id that it shows is taken back).
            qInfo().noquote() << QStringLiteral("visit of user %1 refused: %2").arg(session->user().id()).arg(malformed);
            refuseAppoint(self, session, record.data().value<Data::Appoint>(),
                          QStringLiteral("Visiiti ei salvestatud: %1.").arg(malformed));
            return;
        }
        const Data::Appoint pushed = record.data().value<Data::Appoint>();
        const Data::User user = session->user();
        const QString refused = visitRefused(*self, pushed);
        if (!refused.isEmpty()) {
            // Stored nowhere and relayed to no one; the sender learns why and gets the stored visit back.
            qInfo().noquote() << QStringLiteral("visit of user %1 refused: %2").arg(session->user().id()).arg(refused);
            refuseAppoint(self, session, pushed, QStringLiteral("Visiiti ei salvestatud: %1.").arg(refused));
            return;
        }
        if (pushed.appId() != 0 && self->isLockedByOther(Data::AppointType, pushed.appId(), session)) {
            refuseAppoint(self, session, pushed, QStringLiteral("Visiit on avatud teise kasutaja poolt, muudatust ei salvestatud."));
            return;
        }
        Data::Appoint appoint = pushed;
        const QDateTime now = QDateTime::currentDateTime();
        const Data::Appoint before = storedAppointment(*self->store(), pushed.appId());
        const int storedStatus = before.appId() != 0 ? before.appStatusId() : 1;
        // Cancelling is for booked and waiting visits; the dialog shows its button only then.
        if (pushed.action() == 1 && before.appId() != 0 && !(storedStatus == 0 || storedStatus == 1 || storedStatus == 10)
            && !Data::Rights::mayGiveAnyVisitStatus(Data::Rights::writerOf(user))) {
            refuseAppoint(self, session, pushed, QStringLiteral("Selles staatuses visiiti ei saa kustutada."));
            return;
        }
        // Paid (5) comes from the payment window for an active or billed visit, not from the dialog's choice.
        const int wanted = pushed.appStatusId();
        const bool paid = wanted == 5 && storedStatus >= 2 && storedStatus != 6 && storedStatus != 7;
        if (pushed.action() == 3 && !paid && !statusChoiceAllowed(user, storedStatus, wanted)) {
            refuseAppoint(self, session, pushed, QStringLiteral("Teil puuduvad õigused visiidi staatuse muutmiseks."));
            return;
        }
        if (before.appId() == 0) {
            appoint.setCreatedBy(quint16(user.id()));
            appoint.setCreatedDate(now);
        } else {
            appoint.setCreatedBy(before.createdBy());
            appoint.setCreatedDate(before.createdDate());
        }
        appoint.setChangedBy(quint16(user.id()));
        appoint.setChangedDate(now);
        if (appoint.action() == 1)
            appoint.setAppStatusId(6);
        const Data::Appoint stored = withPatient(*self->store(), storeAppointment(*self->store(), appoint));
        recordSlotHistory(*self->store(), before, stored, user);
        const QVariant value = QVariant::fromValue(stored);
        for (ServerSession *client : self->sessions()) {
            if (client->user().id() != 0)
                client->send(value);
        }
    }, CarriedRecord::of<Data::Appoint>());
    // A user with no level gets the stored visit back, and is told why his change is gone.
    self->setPushRefusal(Data::AppointType, [self](ServerSession *session, const Data::Response &record) {
        refuseAppoint(self, session, record.data().value<Data::Appoint>(), QStringLiteral("Teil puuduvad õigused visiitide muutmiseks."));
    });
}

void seedDemoAppointments(Store &store, const QDate &monday, const QDate &today)
{
    ensureAppointTable(store);
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT count(*) FROM appointments"));
    if (query.next() && query.value(0).toInt() > 0)
        return;
    struct Slot
    {
        QTime start;
        quint8 units;
        const char *comment;
    };
    static const Slot day[] = {{QTime(8, 0), 2, "Kontroll"},          {QTime(8, 30), 1, ""},
                               {QTime(9, 0), 4, "Juureravi 46, II etapp"}, {QTime(10, 0), 2, "Täidis 36"},
                               {QTime(11, 0), 1, "Valu all vasakul"}, {QTime(11, 30), 3, ""},
                               {QTime(13, 0), 2, "Hambakivi eemaldamine"}, {QTime(14, 0), 2, ""},
                               {QTime(15, 0), 1, "Konsultatsioon"},   {QTime(15, 30), 3, "Proteesi proov"}};
    const int doctors[] = {2, 5, 6};
    const QByteArray profiles[] = {"A66", "A68", "A36"};
    int serial = 0;
    const auto seedDay = [&](const QDate &date) {
        for (int doctor = 0; doctor < 3; ++doctor) {
            for (const Slot &slot : day) {
                ++serial;
                // Some free time in every day, different for each doctor.
                if ((serial + doctor) % 4 == 0)
                    continue;
                Data::Patient patient;
                patient.setCommonId(quint32(1 + serial % 36));
                Data::Appoint appoint(0, date, patient, quint16(doctors[doctor]));
                appoint.setAppStart(slot.start);
                appoint.setAppLength(slot.units);
                appoint.setAppClinicId(2);
                appoint.setAppComment(QString::fromUtf8(slot.comment));
                appoint.setAppReasonId(61);
                appoint.setAppProfile(serial % 5 == 0 ? QByteArray("A67") : profiles[doctor]);
                appoint.setAppStatusId(date < today ? (serial % 9 == 0 ? 7 : 2) : 1);
                appoint.setCreatedBy(1);
                appoint.setCreatedDate(QDateTime(monday.addDays(-7), QTime(9, 0)));
                if (serial % 3 == 0)
                    appoint.setParameter(QStringLiteral("ill0"), QStringLiteral("1"));
                if (serial % 4 == 1)
                    appoint.setParameter(QStringLiteral("ili1"), QStringLiteral("1"));
                if (serial % 5 == 2)
                    appoint.setParameter(QStringLiteral("ill2"), QStringLiteral("1"));
                if (serial % 7 == 0)
                    appoint.setParameter(QStringLiteral("first"), QStringLiteral("1"));
                if (serial % 11 == 0)
                    appoint.setParameter(QStringLiteral("hp"), QStringLiteral("1"));
                if (serial % 6 == 0)
                    appoint.setSmsResult(404);
                else if (date >= today && serial % 2 == 0)
                    appoint.setRemind(true);
                storeAppointment(store, appoint);
            }
        }
    };
    store.transaction();
    for (int d = 0; d < 14; ++d) {
        const QDate date = monday.addDays(d);
        if (date.dayOfWeek() <= 5)
            seedDay(date);
    }
    // The clinic keeps weekends free, but a demo started on a Saturday or Sunday still needs a day
    // of visits to try the chair with. Seeded after the weekdays, so theirs stay as on any other day.
    if (today.dayOfWeek() > 5 && today >= monday && today < monday.addDays(14))
        seedDay(today);
    store.commit();
}
