/*
 * Stores tooth charts, questionnaires and patient notes in SQLite and answers the requests for
 * them. Each table has a unique key, and writes use INSERT OR REPLACE, so saving the same thing
 * again overwrites its row. Charts and questionnaires are JSON records beside their key columns,
 * and reading decodes the record. A pushed or added record is checked before anything is written.
 * The demo data fills the chart here and adds matching treatment entries through addToothEntry().
 */
#include "devserver/treatment.h"

#include "data/records/anamnesis.h"
#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/toothvisit.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// The UNIQUE constraints do real work: without them INSERT OR REPLACE would add a second row at
// every save. A chart row is one position of one record type at one visit, a questionnaire is one
// per visit, and notes are one text per patient.
void ensureTreatmentTables(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS chartRecords (patientId INTEGER, appointId INTEGER, "
                              "typeId INTEGER, objectId INTEGER, record BLOB, "
                              "UNIQUE (patientId, appointId, typeId, objectId))"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS questionnaires (patientId INTEGER, appointId INTEGER, "
                              "appointDate TEXT, record BLOB, UNIQUE (patientId, appointId))"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patientNotes (patientId INTEGER PRIMARY KEY, notes TEXT)"));
}

// Within a visit the order by typeId puts the status rows (1) ahead of the work done (2). Visits
// follow each other by appointment number, not by date.
Data::ToothList chartOf(Store &store, quint32 patientId)
{
    Data::ToothList list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT record FROM chartRecords WHERE patientId = ? ORDER BY appointId, typeId, objectId"));
    query.addBindValue(patientId);
    if (query.exec()) {
        while (query.next()) {
            Data::Tooth record;
            record.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
            list << record;
        }
    }
    return list;
}

Data::QuestionList questionnaireOf(Store &store, const Data::Request &request)
{
    const quint32 patientId = request.parameter(QStringLiteral("patientId")).toUInt();
    const QVariant appId = request.parameter(QStringLiteral("appId"));
    QSqlQuery query(store.database());
    // A missing appId and an appId of 0 both mean that no particular visit is asked for, which
    // leads to the search by date.
    if (appId.isValid() && appId.toUInt() != 0) {
        query.prepare(QStringLiteral("SELECT record FROM questionnaires WHERE patientId = ? AND appointId = ?"));
        query.addBindValue(patientId);
        query.addBindValue(appId.toUInt());
    } else {
        // The latest answers before the day after the card's appointment.
        query.prepare(QStringLiteral("SELECT record FROM questionnaires WHERE patientId = ? AND appointDate < ? "
                                     "ORDER BY appointDate DESC, appointId DESC LIMIT 1"));
        query.addBindValue(patientId);
        // Dates are stored as ISO text, so comparing the strings compares the days: "2024-05-09"
        // sorts before "2024-05-10". The comparison is strict, so answers dated on the given day
        // itself are left out. An invalid date matches no row.
        query.addBindValue(request.parameter(QStringLiteral("appointDate")).toDate().toString(Qt::ISODate));
    }
    Data::QuestionList list;
    if (query.exec() && query.next())
        list.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
    return list;
}

} // namespace

// The key columns are copied out of the record, so its appointment, type and position must be set
// before the call. Saving the same position again at the same visit replaces the earlier record.
void addChartRecord(Store &store, const Data::Tooth &record)
{
    ensureTreatmentTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO chartRecords (patientId, appointId, typeId, objectId, record) "
                                 "VALUES (?,?,?,?,?)"));
    query.addBindValue(record.appoint().patientId());
    query.addBindValue(record.appoint().appId());
    query.addBindValue(record.typeId());
    query.addBindValue(record.objectId());
    query.addBindValue(toothRecordJson(record));
    query.exec();
}

// Finds the tooth that carries an implant number, taking the latest visit if several do. A result
// with toothId 0 means none was found. The number is compared as given, so the caller trims it.
Data::Tooth chartRecordOfImplant(Store &store, const QString &number)
{
    ensureTreatmentTables(store);
    Data::Tooth found;
    // Without this return, a record whose impNumber is blank would match an empty search.
    if (number.isEmpty())
        return found;
    QSqlQuery query(store.database());
    // A coarse filter that spares decoding records which never mention the key. The number itself
    // is compared below on the decoded value, as a text search could hit it in another field.
    query.prepare(QStringLiteral("SELECT record FROM chartRecords WHERE instr(record, 'impNumber') > 0"));
    if (!query.exec())
        return found;
    while (query.next()) {
        Data::Tooth record;
        record.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
        // Records with toothId 0 have to be passed over, because 0 in found stands for "nothing
        // yet" and the next match would replace such a record whatever its date.
        if (record.toothId() == 0 || record.additionalValue("impNumber").toString().trimmed() != number)
            continue;
        // The later date wins, and on the same day the higher appointment number: of visits 90103
        // and 90104 on one day, 90104 is later.
        const auto later = [](const Data::Appoint &a, const Data::Appoint &b) {
            return a.appDate() != b.appDate() ? a.appDate() > b.appDate() : a.appId() > b.appId();
        };
        if (found.toothId() == 0 || later(record.appoint(), found.appoint()))
            found = record;
    }
    return found;
}

// Replaces the whole text; earlier notes are not appended to.
void setPatientNotes(Store &store, quint32 patientId, const QString &text)
{
    ensureTreatmentTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO patientNotes (patientId, notes) VALUES (?,?)"));
    query.addBindValue(patientId);
    query.addBindValue(text);
    query.exec();
}

void installTreatment(DevServer &server)
{
    DevServer *self = &server;
    // The handlers below query these tables directly or through chartOf() and questionnaireOf(),
    // none of which creates them, so this has to come first.
    ensureTreatmentTables(*server.store());
    server.setHandler(Data::ToothListType, [self](ServerSession *session, const Data::Request &request) {
        Store &store = *self->store();
        if (request.action() == Data::AddAction) {
            const Data::ToothList list = request.parameter(QStringLiteral("list")).value<Data::ToothList>();
            // A record the chart cannot be read back from (no patient, no appointment, a type
            // that is neither a status, a visit nor a plan, a position off the chart) refuses the
            // whole list: nothing of it is stored, and the client is not told it was.
            for (const Data::Tooth &record : list) {
                // Types 1 to 3 and positions up to 32 pass. The ids must not be 0 because they are
                // part of the row's key.
                if (record.typeId() < 1 || record.typeId() > 3 || record.appoint().patientId() == 0
                    || record.appoint().appId() == 0 || record.objectId() > 32) {
                    self->answer(session, answerTo(request, Data::StatusFailed));
                    return;
                }
                const QString unknown = WriteChecks::unknownReference(
                    *self, {{"patsient", WriteChecks::Named::Patient, quint32(record.appoint().patientId())},
                            {"arst", WriteChecks::Named::User, record.appoint().appDoc()}});
                if (!unknown.isEmpty()) {
                    self->answer(session, refusal(request, unknown));
                    return;
                }
            }
            // Starts after the whole list has passed, so none of the early returns above can leave
            // a transaction open.
            store.transaction();
            for (const Data::Tooth &record : list)
                addChartRecord(store, record);
            store.commit();
            self->answer(session, answerTo(request));
            return;
        }
        Data::Response response = answerTo(request);
        // For any other action the request is a read, and "id" is the patient whose chart is
        // wanted.
        response.setData(QVariant::fromValue(chartOf(store, request.parameter(QStringLiteral("id")).toUInt())));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction}));
    server.setHandler(Data::QuestionType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(questionnaireOf(*self->store(), request)));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setPushHandler(Data::QuestionType, [self](ServerSession *session, const Data::Response &record) {
        // A questionnaire without answers may be saved, but it still has to name its patient and
        // visit, since these two are the key of its row.
        const QString missing = WriteChecks::missingRecords<Data::QuestionList>(record.data(), WriteChecks::EmptyList::Allowed);
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "questionnaires", missing);
        const Data::QuestionList list = record.data().value<Data::QuestionList>();
        if (list.patientId() == 0 || list.appointId() == 0)
            return WriteChecks::refused(session, "questionnaires", QStringLiteral("a questionnaire of no patient or visit"));
        const QString unknown =
            WriteChecks::unknownReference(*self, {{"patsient", WriteChecks::Named::Patient, quint32(list.patientId())}});
        if (!unknown.isEmpty())
            return WriteChecks::refused(session, "questionnaires", unknown);
        Store &store = *self->store();
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO questionnaires (patientId, appointId, appointDate, record) "
                                     "VALUES (?,?,?,?)"));
        query.addBindValue(list.patientId());
        query.addBindValue(list.appointId());
        // The date is the server's current day, not one taken from the questionnaire. Saving again
        // moves it forward, and the search for the latest answers goes by it.
        query.addBindValue(self->now().date().toString(Qt::ISODate));
        query.addBindValue(toothRecordJson(list));
        query.exec();
    }, CarriedRecord::of<Data::QuestionList>());
    server.setHandler(Data::PatientBlobType, [self](ServerSession *session, const Data::Request &request) {
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("SELECT notes FROM patientNotes WHERE patientId = ?"));
        query.addBindValue(request.parameter(QStringLiteral("id")).toUInt());
        Data::Response response = answerTo(request);
        // A patient without a notes row gets an empty text, the same as after a failed query. The
        // value is read only once next() has stepped onto a row.
        response.setData(query.exec() && query.next() ? query.value(0).toString() : QString());
        self->answer(session, response);
    }, DevServer::Access::reads());
}

void addDemoTreatment(Store &store, const QDate &today)
{
    ensureTreatmentTables(store);
    // A store that already holds the demo's visits keeps them as they were edited: seeding them
    // again at the next start would give every demo patient each visit twice.
    QSqlQuery seeded(store.database());
    // The bounds come to 90100 and 93699, the numbers given out below. Rows marked deleted count
    // too, so deleting demo entries does not bring them back. If toothVisits does not exist yet,
    // the query fails and seeding goes ahead; addToothEntry() then creates the table.
    seeded.prepare(QStringLiteral("SELECT 1 FROM toothVisits WHERE appointId BETWEEN ? AND ? LIMIT 1"));
    seeded.addBindValue(90000 + 1 * 100);
    seeded.addBindValue(90000 + 36 * 100 + 99);
    if (seeded.exec() && seeded.next())
        return;
    for (quint32 patientId = 1; patientId <= 36; ++patientId) {
        Data::Patient patient;
        patient.setCommonId(patientId);
        // A visit every four months over three years, each with a status row and the work done:
        // the status finds a caries on the tooth's surface 2, the visit fills that surface (which
        // ends the caries). Both sit on a surface the chart paints, not on the whole-tooth side 0.
        for (int visit = 0; visit < 9; ++visit) {
            // Patient 7's visit 3 becomes 90703. Nine visits stay well below 100, so the numbers
            // of two patients cannot meet.
            const quint32 appointId = 90000 + patientId * 100 + quint32(visit);
            // Visit 0 falls 36 months back and visit 8 four months back, so every demo visit lies
            // in the past.
            Data::Appoint appoint(appointId, today.addMonths(-36 + visit * 4), patient, 2);
            appoint.setAppStart(QTime(9 + visit % 6, 0));
            appoint.setAppStatusId(5);
            // Gives positions 3 to 30: patient 1's first visit lands on 3 + 1 = 4. A patient's
            // visits are 3 apart and span 24, less than 28, so each one treats a different tooth.
            const quint8 position = quint8(3 + (visit * 3 + patientId) % 28);
            // The tooth's own number at its chart position: a record reads back by both.
            const quint8 toothId = Data::Tooth::toothIdForPosition(position, 30);
            Data::Tooth status;
            status.setAppoint(appoint);
            status.setTypeId(1);
            status.setToothId(toothId);
            status.setObjectId(position);
            status.setSideAction(1, 2, 1);
            addChartRecord(store, status);
            // The copy keeps the visit, tooth and position; the new type alone gives it a row of
            // its own, and without it the work would replace the status.
            Data::Tooth work = status;
            work.setTypeId(2);
            // Drops the caries copied from the status, so that the two lines below alone say what
            // the visit did: caries ended with 0, filling set with 1.
            work.setSideActions({});
            work.setSideAction(1, 2, 0);
            work.setSideAction(2, 2, 1);
            addChartRecord(store, work);

            Data::ToothVisit entry;
            entry.setAppoint(appoint);
            entry.addTooth(toothId);
            entry.setRhkCode("K02.1");
            entry.setRhkDescription(QStringLiteral("Dentiini kaaries"));
            entry.setComment(QStringLiteral("Täidis, patsient talus hästi."));
            entry.setCreatedBy(2);
            entry.addHKCode(1, "7420", QStringLiteral("Plommi paigaldamine"));
            // Also leaves the row that the check at the top finds at the next start.
            addToothEntry(store, entry);
        }
    }
    // Runs only when the demo is seeded, so notes edited since then are not overwritten.
    setPatientNotes(store, 1, QStringLiteral("Allergiline lateksile. Eelistab hommikusi aegu."));
}
