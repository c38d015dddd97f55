#include "devserver/billeditor.h"

#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

void ensureTables(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS guardians (patientId INTEGER, guardianId INTEGER, "
                              "PRIMARY KEY (patientId, guardianId))"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS contracts (id INTEGER PRIMARY KEY, patientId INTEGER, doctorId INTEGER, "
                              "created TEXT, amount REAL, payorName TEXT, cancelled INTEGER)"));
}

Data::ContractList contractsOf(Store &store, quint32 patientId)
{
    Data::ContractList list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT id, doctorId, created, amount, payorName, cancelled FROM contracts WHERE patientId = ? "
                                 "ORDER BY id"));
    query.addBindValue(patientId);
    query.exec();
    while (query.next()) {
        Data::Contract contract;
        contract.setContractId(query.value(0).toUInt());
        contract.setPatientId(patientId);
        contract.setDoctorId(query.value(1).toUInt());
        contract.setContractDate(QDate::fromString(query.value(2).toString(), Qt::ISODate));
        contract.setAmount(query.value(3).toDouble());
        contract.setPayorName(query.value(4).toString());
        if (query.value(5).toBool())
            contract.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        list << contract;
    }
    return list;
}

// Grete Tamm (a child) with her mother Mari, Siim Lill with two parents; Mari Tamm pays for her
// treatment under two contracts, one of them cancelled.
void seed(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT count(*) FROM guardians"));
    if (query.next() && query.value(0).toInt() > 0)
        return;
    addGuardian(store, 33, 1);
    addGuardian(store, 18, 3);
    addGuardian(store, 18, 4);
    Data::Contract contract;
    contract.setPatientId(1);
    contract.setDoctorId(2);
    contract.setContractDate(QDate(2024, 2, 1));
    contract.setAmount(1200);
    contract.setPayorName(QStringLiteral("Mari Tamm"));
    storeContract(store, contract);
    contract.setContractDate(QDate(2023, 5, 1));
    contract.setAmount(300);
    storeContract(store, contract, true);
}

} // namespace

Data::PatientList storedGuardians(Store &store, quint32 patientId)
{
    ensureTables(store);
    Data::PatientList list;
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT guardianId FROM guardians WHERE patientId = ? ORDER BY guardianId"));
    query.addBindValue(patientId);
    query.exec();
    while (query.next()) {
        const Data::Patient guardian = storedPatient(store, query.value(0).toUInt());
        if (guardian.id() != 0)
            list << guardian;
    }
    return list;
}

void addGuardian(Store &store, quint32 patientId, quint32 guardianId)
{
    ensureTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO guardians (patientId, guardianId) VALUES (?, ?)"));
    query.addBindValue(patientId);
    query.addBindValue(guardianId);
    query.exec();
}

Data::Contract storeContract(Store &store, const Data::Contract &contract, bool cancelled)
{
    ensureTables(store);
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO contracts (id, patientId, doctorId, created, amount, payorName, cancelled) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(contract.contractId() == 0 ? QVariant() : QVariant(contract.contractId()));
    query.addBindValue(uint(contract.patientId()));
    query.addBindValue(contract.doctorId());
    query.addBindValue(contract.contractDate().toString(Qt::ISODate));
    query.addBindValue(contract.amount());
    query.addBindValue(contract.payorName());
    query.addBindValue(cancelled ? 1 : 0);
    query.exec();
    Data::Contract stored = contract;
    if (contract.contractId() == 0)
        stored.setContractId(query.lastInsertId().toUInt());
    return stored;
}

void installBillEditorData(DevServer &server)
{
    ensureTables(*server.store());
    seed(*server.store());
    DevServer *self = &server;
    server.setHandler(Data::PatientGuardianType, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(storedGuardians(*self->store(), request.parameter(QStringLiteral("id")).toUInt())));
        self->answer(session, response);
    });
    server.setHandler(Data::ContractListType, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(contractsOf(*self->store(), request.parameter(QStringLiteral("id")).toUInt())));
        self->answer(session, response);
    });
}
