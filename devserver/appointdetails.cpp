#include "devserver/appointdetails.h"

#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/toothentries.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// The firm's "Calendar/interval" of the demo data.
const int IntervalMinutes = 15;

void ensureAppointDetailTables(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS toothVisits (id INTEGER PRIMARY KEY, appointId INTEGER, "
                              "patientId INTEGER, record BLOB, deleted INTEGER NOT NULL DEFAULT 0)"));
    query.exec(QStringLiteral("ALTER TABLE toothVisits ADD COLUMN deleted INTEGER NOT NULL DEFAULT 0"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS actionLog (id INTEGER PRIMARY KEY, userId INTEGER, patientId INTEGER, "
                              "dataClass TEXT, dataAction INTEGER, at TEXT)"));
}

// The visits of the doctors (ids joined by ",") in the days that hold time: cancelled ones
// (status 6) do not.
Data::AppointList bookedVisits(Store &store, const QDate &from, const QDate &to, const QString &doctorIds)
{
    QList<quint16> doctors;
    for (const QString &id : doctorIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        doctors << quint16(id.trimmed().toUInt());
    Data::AppointList booked;
    for (const Data::Appoint &visit : doctorAppointments(store, from, to, doctors)) {
        if (visit.appStatusId() != 6 && visit.appStart().isValid())
            booked << visit;
    }
    return booked;
}

bool quickTimeFree(Store &store, const Data::Appoint &wanted)
{
    const QTime start = wanted.appStart();
    const QTime end = start.addSecs(qMax<int>(1, wanted.appLength()) * IntervalMinutes * 60);
    for (const Data::Appoint &visit :
         bookedVisits(store, wanted.appDate(), wanted.appDate(), QString::number(wanted.appDoc()))) {
        const QTime visitEnd = visit.appStart().addSecs(int(visit.appLength()) * IntervalMinutes * 60);
        if (visit.appId() != wanted.appId() && start < visitEnd && end > visit.appStart())
            return false;
    }
    return true;
}

bool billOpen(const Data::Bill &bill)
{
    return bill.amountDue(false) > 0.004 && bill.status().status() != Data::BillWrittenOff && Data::countsInSums(bill.status().status());
}

Data::QuickList quickFacts(DevServer &server, const Data::Request &request)
{
    Store &store = *server.store();
    const quint32 patientId = request.parameter(QStringLiteral("id")).toUInt();
    const Data::AppointList visits = patientAppointments(store, patientId);
    QMap<QByteArray, QVariant> facts;
    const QVariantMap asked = request.parameters();

    if (asked.contains(QStringLiteral("duplicateApp"))) {
        const quint32 self = asked.value(QStringLiteral("duplicateApp")).toUInt();
        const QDateTime from = asked.value(QStringLiteral("startDate")).toDateTime();
        const QDateTime to = asked.value(QStringLiteral("endDate")).toDateTime();
        for (const Data::Appoint &visit : visits) {
            if (visit.appId() == self || !visit.appStart().isValid())
                continue;
            const QDateTime start(visit.appDate(), visit.appStart());
            const QDateTime end = start.addSecs(visit.appLength() * IntervalMinutes * 60);
            if (start <= to && end > from) {
                facts.insert("duplicateApp", uint(visit.appDoc()));
                facts.insert("startTime", visit.appStart());
                facts.insert("endTime", uint(visit.appLength()));
                break;
            }
        }
        Data::QuickList list;
        list.setValues(facts);
        return list;
    }

    const QDate day = asked.value(QStringLiteral("firstTime")).toDate();
    if (asked.contains(QStringLiteral("lastVisit"))) {
        // A null date (the calendar's activation asks so): the last visit before today.
        QDate before = asked.value(QStringLiteral("lastVisit")).toDate();
        if (!before.isValid())
            before = server.now().date();
        for (const Data::Appoint &visit : visits) {
            if (visit.appDate() < before) {
                facts.insert("lastVisit", visit.appDate());
                facts.insert("lastVisitStatus", uint(visit.appStatusId()));
            }
        }
    }
    if (asked.contains(QStringLiteral("firstTime"))) {
        bool earlier = false;
        for (const Data::Appoint &visit : visits)
            earlier = earlier || (visit.appDate() < day && visit.appStatusId() != 7);
        facts.insert("firstTime", !earlier);
    }
    if (asked.contains(QStringLiteral("missed"))) {
        uint missed = 0;
        for (const Data::Appoint &visit : visits)
            missed += visit.appStatusId() == 7;
        facts.insert("missed", missed);
    }
    if (asked.contains(QStringLiteral("case")))
        facts.insert("case", false);
    if (asked.contains(QStringLiteral("orto")))
        facts.insert("orto", false);
    const bool money = asked.contains(QStringLiteral("debtAmount")) || asked.contains(QStringLiteral("debtUnpaid"))
        || asked.contains(QStringLiteral("badPay")) || asked.contains(QStringLiteral("debt"));
    if (money) {
        double due = 0;
        uint late = 0;
        const QDate today = server.now().date();
        for (const Data::Bill &bill : BillBook::of(server)->bills()) {
            if (quint32(bill.patient().id()) != patientId || !billOpen(bill))
                continue;
            due += bill.amountDue(false);
            late += bill.payDate().isValid() && bill.payDate() < today;
        }
        if (asked.contains(QStringLiteral("debtAmount")))
            facts.insert("debtAmount", due);
        // The treatment card's yes/no question; the sum then comes as "debtAmount".
        if (asked.contains(QStringLiteral("debt")))
            facts.insert("debt", due > 0.005 ? QStringLiteral("Jah") : QStringLiteral("Ei"));
        if (asked.contains(QStringLiteral("debtUnpaid")))
            facts.insert("debtUnpaid", due);
        if (asked.contains(QStringLiteral("badPay")))
            facts.insert("badPay", late);
    }
    Data::QuickList list;
    list.setValues(facts);
    return list;
}

// What already hangs on a visit: its bills ("id|number"), its treatment entries, a sent message
// and a status beyond booked.
QVariantMap linkedData(DevServer &server, quint32 appointId)
{
    QVariantMap linked;
    const Data::Appoint visit = storedAppointment(*server.store(), appointId);
    if (visit.appId() == 0)
        return linked;
    QStringList bills;
    const QByteArray id = QByteArray::number(appointId);
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        for (const Data::BillRow &row : bill.rows()) {
            if (row.visitID() == id) {
                bills << QStringLiteral("%1|%2").arg(bill.billId()).arg(QString::fromUtf8(bill.billNo()));
                break;
            }
        }
    }
    if (!bills.isEmpty())
        linked.insert(QStringLiteral("bills"), bills);
    if (!pushedToothVisits(*server.store(), appointId).isEmpty())
        linked.insert(QStringLiteral("visits"), true);
    if (visit.smsResult() != 0)
        linked.insert(QStringLiteral("sms"), true);
    if (visit.appStatusId() > 2 && visit.appStatusId() != 7 && visit.appStatusId() != 10)
        linked.insert(QStringLiteral("status"), true);
    return linked;
}

} // namespace

Data::ToothVisitList pushedToothVisits(Store &store, quint32 appointId)
{
    ensureAppointDetailTables(store);
    Data::ToothVisitList list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM toothVisits WHERE appointId = ? AND deleted = 0 ORDER BY id"));
    query.addBindValue(appointId);
    if (!query.exec())
        return list;
    while (query.next()) {
        Data::ToothVisit entry;
        entry.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        list << entry;
    }
    return list;
}

int loggedActions(Store &store, quint32 patientId)
{
    ensureAppointDetailTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT count(*) FROM actionLog WHERE patientId = ?"));
    query.addBindValue(patientId);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

namespace {
// What the visit dialog shows a user with no level who books.
Data::Response noLevelBooking(const Data::Request &request)
{
    return refusal(request, QStringLiteral("Teil puuduvad õigused visiitide lisamiseks."));
}
} // namespace

void installAppointDetails(DevServer &server)
{
    ensureAppointDetailTables(*server.store());
    // Made now, not at a first read: a request that reads writes nothing.
    BillBook::of(server);
    DevServer *self = &server;

    server.setHandler(Data::AppointType, [self](ServerSession *session, const Data::Request &request) {
        // A quick bill books a time of its own; the time is refused when the doctor has a visit
        // that overlaps it (the check before the booking may be outrun by another workstation).
        const Data::Appoint wanted = request.parameter(QStringLiteral("appoint")).value<Data::Appoint>();
        if (wanted.appDate().isValid() && wanted.appStart().isValid() && wanted.appDoc() != 0
            && !quickTimeFree(*self->store(), wanted)) {
            self->answer(session, refusal(request, QStringLiteral("Valitud visiidi aeg on juba kinni")));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(reserveAppointmentId(*self->store()));
        self->answer(session, response);
    }, DevServer::Access::writes().refusedAs(noLevelBooking));

    server.setHandler(Data::QuickListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(quickFacts(*self, request)));
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::CheckDataType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(linkedData(*self, request.parameter(QStringLiteral("appointId")).toUInt()));
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::ClientAppointListType, [self](ServerSession *session, const Data::Request &request) {
        Data::AppointList list;
        Store &store = *self->store();
        const auto withPatient = [&store](Data::Appoint visit) {
            Data::Patient patient = storedPatient(store, quint32(visit.patientId()));
            if (patient.id() != 0)
                visit.setAppPat(patient);
            return visit;
        };
        const QVariant appointId = request.parameter(QStringLiteral("appointId"));
        const QVariantMap asked = request.parameters();
        if (asked.contains(QStringLiteral("doctors")) && asked.contains(QStringLiteral("fromDate"))
            && asked.contains(QStringLiteral("toDate"))) {
            // The quick bill's look at a doctor's day: the visits that hold time.
            for (const Data::Appoint &visit : bookedVisits(store, request.parameter(QStringLiteral("fromDate")).toDate(),
                                                            request.parameter(QStringLiteral("toDate")).toDate(),
                                                            request.parameter(QStringLiteral("doctors")).toString()))
                list << visit;
        } else if (appointId.isValid()) {
            const Data::Appoint visit = storedAppointment(store, appointId.toUInt());
            if (visit.appId() != 0)
                list << withPatient(visit);
        } else {
            for (const Data::Appoint &visit : patientAppointments(store, request.parameter(QStringLiteral("id")).toUInt()))
                list << withPatient(visit);
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::LogDataClientActionType, [self](ServerSession *session, const Data::Request &request) {
        // Written without an answer awaited; only signed-in users leave rows.
        const Data::LogDataRow row = request.parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("INSERT INTO actionLog (userId, patientId, dataClass, dataAction, at) VALUES (?,?,?,?,?)"));
        query.addBindValue(session->user().id());
        query.addBindValue(row.loggedPatientId());
        query.addBindValue(row.dataClass());
        query.addBindValue(row.dataAction());
        query.addBindValue(self->now().toString(Qt::ISODate));
        query.exec();
    }, DevServer::Access::writes().forEveryone().takes<Data::LogDataRow>());

    server.setHandler(Data::HPTemporaryRemoveType, [self](ServerSession *session, const Data::Request &request) {
        const QVariantMap holds = request.parameter(QStringLiteral("data")).toMap();
        Store &store = *self->store();
        bool released = false;
        for (const QVariant &hash : holds) {
            QSqlQuery query(store.database());
            query.exec(QStringLiteral("SELECT id FROM appointments WHERE deleted = 0"));
            QList<quint32> ids;
            while (query.next())
                ids << query.value(0).toUInt();
            for (quint32 id : ids) {
                Data::Appoint visit = storedAppointment(store, id);
                if (visit.patientId() != 0 || hash.toString().isEmpty() || visit.parameter(QStringLiteral("hash")) != hash.toString())
                    continue;
                visit.setAction(1);
                visit.setAppStatusId(6);
                visit.setChangedBy(quint16(session->user().id()));
                visit.setChangedDate(self->now());
                const QVariant stored = QVariant::fromValue(storeAppointment(store, visit));
                for (ServerSession *client : self->sessions()) {
                    if (client->user().id() != 0)
                        client->send(stored);
                }
                released = true;
            }
        }
        self->answer(session, released ? answerTo(request) : refusal(request, QStringLiteral("Broneeringut ei leitud")));
    }, DevServer::Access::writes());

    server.setPushHandler(Data::ToothVisitType, [self](ServerSession *session, const Data::Response &record) {
        const QString missing = WriteChecks::missingRecords<Data::ToothVisitList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "treatment entries", missing);
        applyToothEntryPush(*self, session->user(), record.data().value<Data::ToothVisitList>());
    }, CarriedRecord::of<Data::ToothVisitList>());
}
