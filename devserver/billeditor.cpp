/*
 * Keeps pairs of patient and guardian ids in a table of the store and answers guardian requests
 * from it. Installing creates the table, fills it if it is empty and registers a read handler.
 * Each request then goes through storedGuardians, which turns the ids into patient records as they
 * are stored at that moment.
 */
#include "devserver/billeditor.h"

#include "devserver/contracts.h"

#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

void ensureGuardianTables(Store &store)
{
    QSqlQuery query(store.database());
    // The pair is the key: a patient can have several guardians and a guardian several patients,
    // but no pair twice.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS guardians (patientId INTEGER, guardianId INTEGER, "
                              "PRIMARY KEY (patientId, guardianId))"));
}

// Grete Tamm (a child) with her mother Mari, Siim Lill with two parents.
void seedGuardians(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT count(*) FROM guardians"));
    // Any row at all stops the seeding, so a table emptied later gets the demo pairs again at the
    // next install.
    if (query.next() && query.value(0).toInt() > 0)
        return;
    addGuardian(store, 33, 1);
    addGuardian(store, 18, 3);
    addGuardian(store, 18, 4);
}

} // namespace

Data::PatientList storedGuardians(Store &store, quint32 patientId)
{
    ensureGuardianTables(store);
    Data::PatientList list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT guardianId FROM guardians WHERE patientId = ? ORDER BY guardianId"));
    query.addBindValue(patientId);
    query.exec();
    while (query.next()) {
        const Data::Patient guardian = storedPatient(store, query.value(0).toUInt());
        // An id without a stored patient is left out: patient 18 with rows 3 and 4 gets one record
        // if 4 is gone.
        if (guardian.id() != 0)
            list << guardian;
    }
    return list;
}

void addGuardian(Store &store, quint32 patientId, quint32 guardianId)
{
    ensureGuardianTables(store);
    QSqlQuery query(store.database());
    // A repeated pair meets the table's key and is ignored, so calling this twice changes nothing.
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO guardians (patientId, guardianId) VALUES (?, ?)"));
    query.addBindValue(patientId);
    query.addBindValue(guardianId);
    query.exec();
}

void installBillEditorData(DevServer &server)
{
    installContracts(server);
    ensureGuardianTables(*server.store());
    seedGuardians(*server.store());
    DevServer *self = &server;
    server.setHandler(Data::PatientGuardianType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        // A missing or non-numeric id becomes 0, which matches none of the seeded pairs.
        response.setData(QVariant::fromValue(storedGuardians(*self->store(), request.parameter(QStringLiteral("id")).toUInt())));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
