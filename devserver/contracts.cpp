/*
 * Stores payment contracts with their instalments and serves them to the clients. Each contract is
 * one row holding the whole serialized record, so a change reads the record, alters it in memory
 * and writes it back complete. Ids for contracts and instalments come from a counter table, which
 * also shows whether the demo contracts were already added. Reads, saves and deletions arrive
 * through one request handler, while the links from instalments to their bills arrive as pushes.
 * Deleting only marks a contract, so each read has to decide whether it wants the deleted ones.
 */
#include "devserver/contracts.h"

#include "data/records/rights.h"
#include "data/records/contract.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"

#include <QDataStream>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Fixes the stream version, which has to equal the one in fromBytes. The bytes stay in the store,
// so changing the version or the streamed layout of a contract also affects the rows already
// written.
QByteArray toBytes(const Data::Contract &contract)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << contract;
    return bytes;
}

Data::Contract fromBytes(const QByteArray &bytes)
{
    Data::Contract contract;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    stream >> contract;
    return contract;
}

// Either mark is enough to count as deleted. A cancelled contract is still live here; dueBy tests
// for that separately.
bool isLive(const Data::Contract &contract)
{
    return contract.deletedBy() == 0 && !contract.deletedDateTime().isValid();
}

// Writes the whole row, replacing an earlier one with the same id. The patient is kept in a column
// as well as inside the record, because a query cannot look into the serialized bytes; both come
// from the same contract here and so agree.
void putContract(QSqlDatabase db, const Data::Contract &contract)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("REPLACE INTO contracts (id, patientId, record) VALUES (?, ?, ?)"));
    query.addBindValue(contract.contractId());
    query.addBindValue(quint32(contract.patientId()));
    query.addBindValue(toBytes(contract));
    if (!query.exec())
        qWarning() << "contracts: could not store contract" << contract.contractId();
}

// The condition is pasted into the statement as it stands, so it has to be fixed text with a
// leading space and at most one placeholder, whose value is bound. An invalid value means no
// placeholder. The result is empty both when nothing matches and when the query fails.
Data::ContractList selectContracts(QSqlDatabase db, const QString &where, const QVariant &value)
{
    Data::ContractList contracts;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT record FROM contracts") + where + QStringLiteral(" ORDER BY id"));
    if (value.isValid())
        query.addBindValue(value);
    if (!query.exec())
        return contracts;
    while (query.next())
        contracts.append(fromBytes(query.value(0).toByteArray()));
    return contracts;
}

// Gives out the next number of the named counter and stores the one after it: the first call for a
// name returns 1 and leaves 2 behind. The numbers do not depend on the rows in the contracts
// table, so the id of a deleted contract is not given out again.
quint32 nextId(QSqlDatabase db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM contractCounters WHERE name = ?"));
    query.addBindValue(table);
    query.exec();
    const quint32 id = query.next() ? query.value(0).toUInt() : 1;
    query.prepare(QStringLiteral("REPLACE INTO contractCounters (name, value) VALUES (?, ?)"));
    query.addBindValue(table);
    query.addBindValue(id + 1);
    query.exec();
    return id;
}

Data::BillPart part(const QDate &day, double amount)
{
    Data::BillPart p;
    p.setPayDate(day);
    p.setPayAmount(amount);
    return p;
}

// The demo contracts: mari's patient 1 pays 1200 in six monthly parts from two months back (the
// first one billed), patient 2 pays under a "PA" numbered contract, patient 3's contract was
// deleted and patient 4's was cancelled.
void seedContracts(DevServer &server)
{
    QSqlDatabase db = server.store()->database();
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS contracts (id INTEGER PRIMARY KEY, patientId INTEGER NOT NULL, "
                              "record BLOB NOT NULL)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS contractCounters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)"));
    // A counter row exists as soon as the first id was given out, and that marks the store as
    // seeded. An id drawn before this check would therefore keep the demo contracts out.
    if (query.exec(QStringLiteral("SELECT 1 FROM contractCounters")) && query.next())
        return;
    const QDate today = server.now().date();
    const QDate start = today.addMonths(-2);
    struct Demo
    {
        quint32 patient;
        double amount;
        int parts;
        const char *prefix;
        bool deleted;
        bool cancelled;
    } demo[] = {{1, 1200, 6, "", false, false}, {2, 600, 3, "PA", false, false}, {3, 300, 2, "", true, false},
                {4, 900, 3, "K", false, true}};
    for (const Demo &entry : demo) {
        Data::Contract contract;
        contract.setContractId(nextId(db, QStringLiteral("contract")));
        contract.setPatientId(entry.patient);
        contract.setDoctorId(2);
        contract.setClinicId(2);
        contract.setAmount(entry.amount);
        contract.setContractDate(start);
        // The first part is the first payment; the period counts the monthly ones.
        contract.setPeriod(quint8(entry.parts - 1));
        contract.setPayDate(quint8(start.day()));
        contract.setPayorName(QStringLiteral("Mari Tamm"));
        contract.setBCPref(QString::fromLatin1(entry.prefix));
        contract.setCreatedBy(2);
        contract.setCreatedDateTime(QDateTime(start, QTime(10, 0)));
        if (entry.cancelled)
            contract.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        if (entry.deleted) {
            contract.setDeletedBy(2);
            contract.setDeletedDateTime(QDateTime(start.addDays(3), QTime(9, 0)));
        }
        Data::BillPartList parts;
        for (int i = 0; i < entry.parts; ++i) {
            // Patient 1 gets six parts of 1200 / 6 = 200, dated from two months back to three
            // months ahead, so three of them are due by today.
            Data::BillPart p = part(start.addMonths(i), entry.amount / entry.parts);
            p.setPartId(nextId(db, QStringLiteral("part")));
            p.setContractId(contract.contractId());
            p.setPatientId(entry.patient);
            if (entry.patient == 1 && i == 0) {
                p.setBillId(5);
                Data::StringMap parameters;
                parameters.insert(QStringLiteral("billNo"), QStringLiteral("5"));
                p.setParameters(parameters);
            }
            parts.append(p);
        }
        contract.setPList(parts);
        putContract(db, contract);
    }
}

Data::Response contractsAnswer(const Data::Request &request, const Data::ContractList &contracts)
{
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(contracts));
    return response;
}

// The contracts with instalments due by the day, each with only those instalments.
Data::ContractList dueBy(const Data::ContractList &all, const QDate &day)
{
    Data::ContractList due;
    // Works on a copy of each contract, so cutting down its instalments leaves the stored record
    // alone. The contract's amount is still the full one.
    for (Data::Contract contract : all) {
        if (!isLive(contract) || contract.sMap().value(QStringLiteral("cancel")) == QLatin1String("true"))
            continue;
        Data::BillPartList parts;
        for (const Data::BillPart &p : contract.pList()) {
            // Only the date decides. An instalment that already has a bill is returned too, with
            // its bill id, and the day itself counts as due.
            if (p.payDate().isValid() && p.payDate() <= day)
                parts.append(p);
        }
        if (parts.isEmpty())
            continue;
        contract.setPList(parts);
        due.append(contract);
    }
    return due;
}

// The parts as sent, numbered: a known part keeps its id and the bill already linked to it.
Data::BillPartList numberedParts(QSqlDatabase db, const Data::Contract &sent, const Data::Contract &stored)
{
    QHash<quint32, Data::BillPart> known;
    for (const Data::BillPart &p : stored.pList())
        known.insert(p.partId(), p);
    Data::BillPartList parts;
    for (Data::BillPart p : sent.pList()) {
        // An id that is not among this contract's stored parts is replaced by a new one, so a sent
        // part cannot take over the number of another contract's instalment. For a new contract
        // nothing is known, and every part is numbered afresh.
        if (p.partId() == 0 || !known.contains(p.partId()))
            p.setPartId(nextId(db, QStringLiteral("part")));
        const Data::BillPart before = known.value(p.partId());
        // The stored bill wins over whatever was sent, so a client saving from an older copy does
        // not undo a link made in the meantime. Only parts in the sent list are returned; a stored
        // part that was left out drops from the contract.
        if (before.billId() != 0) {
            p.setBillId(before.billId());
            p.setParameters(before.parameters());
        }
        p.setContractId(sent.contractId());
        p.setPatientId(quint32(sent.patientId()));
        parts.append(p);
    }
    return parts;
}

// Handles add, change and delete. The sent record is completed or corrected from the stored one
// and from the session's user, then written and returned, so the client gets the ids and stamps
// given here. Each refusal returns before anything of the contract is written.
void saveContract(DevServer *server, ServerSession *session, const Data::Request &request)
{
    QSqlDatabase db = server->store()->database();
    const Data::User user = session->user();
    Data::Contract sent = request.parameter(QStringLiteral("data")).value<Data::Contract>();
    const QList<Data::Contract> found = selectContracts(db, QStringLiteral(" WHERE id = ?"), sent.contractId());
    // Gives an empty contract when the id is unknown; the check of the found list further down has
    // to come before its fields are relied on.
    const Data::Contract stored = found.value(0);
    const QDateTime now = server->now();
    // A contract names a patient, a doctor and a clinic of the firm (a change keeps the patient).
    using WriteChecks::Named;
    // A deletion skips this check because it uses nothing but the contract id from the sent
    // record.
    const QString unknown = request.action() == Data::DeleteAction
        ? QString()
        : WriteChecks::unknownReference(*server, {{"patsient", Named::Patient, quint32(sent.patientId())},
                                                  {"arst", Named::User, sent.doctorId()},
                                                  {"kliinik", Named::Clinic, sent.clinicId()}});
    if (!unknown.isEmpty()) {
        server->answer(session, refusal(request, unknown));
        return;
    }
    if (request.action() == Data::AddAction) {
        if (sent.patientId() == 0 || sent.amount() <= 0) {
            server->answer(session, refusal(request, QStringLiteral("Lepingu andmed puuduvad")));
            return;
        }
        // The id has to be set before the parts are numbered, as numberedParts copies it into each
        // of them.
        sent.setContractId(nextId(db, QStringLiteral("contract")));
        sent.setCreatedBy(quint16(user.id()));
        sent.setCreatedDateTime(now);
        if (!sent.contractDate().isValid())
            sent.setContractDate(now.date());
        sent.setPList(numberedParts(db, sent, Data::Contract()));
    } else {
        if (found.isEmpty() || !isLive(stored)) {
            server->answer(session, refusal(request, QStringLiteral("Lepingut ei leitud")));
            return;
        }
        // The patient and the author stay the stored ones.
        sent.setPatientId(quint32(stored.patientId()));
        sent.setCreatedBy(stored.createdBy());
        sent.setCreatedDateTime(stored.createdDateTime());
        sent.setChangedBy(quint16(user.id()));
        sent.setChangedDateTime(now);
        // Deleting and cancelling a contract are the manager's (level flag 4).
        const bool cancels = sent.sMap().contains(QStringLiteral("cancel")) && !stored.sMap().contains(QStringLiteral("cancel"));
        // A cancellation is recognised by the key "cancel" being new in the map, whatever its
        // value. Saving a contract that is already cancelled therefore does not need the manager's
        // right again.
        if ((request.action() == Data::DeleteAction || cancels) && !Data::Rights::mayDeleteContract(Data::Rights::writerOf(user))) {
            server->answer(session, refusal(request, QStringLiteral("Õigused puuduvad")));
            return;
        }
        if (request.action() == Data::DeleteAction) {
            // Starts again from the stored record, so a deletion cannot slip in other changes. It
            // also drops the change stamp set above, leaving just the deletion marks.
            sent = stored;
            sent.setDeletedBy(quint16(user.id()));
            sent.setDeletedDateTime(now);
        } else {
            sent.setPList(numberedParts(db, sent, stored));
        }
    }
    putContract(db, sent);
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(sent));
    server->answer(session, response);
}

} // namespace

// Seeds first, because the ids drawn here would otherwise make the store look seeded. In a new
// store the four demo contracts use up the contract ids 1 to 4 and the part ids 1 to 14, so the
// first contract added here gets 5 and its first part 15. Ids already in the given contract are
// overwritten, and the checks of saveContract do not apply.
quint32 addStoredContract(DevServer &server, Data::Contract contract)
{
    seedContracts(server);
    QSqlDatabase db = server.store()->database();
    contract.setContractId(nextId(db, QStringLiteral("contract")));
    Data::BillPartList parts = contract.pList();
    for (Data::BillPart &p : parts) {
        p.setPartId(nextId(db, QStringLiteral("part")));
        p.setContractId(contract.contractId());
        p.setPatientId(quint32(contract.patientId()));
    }
    contract.setPList(parts);
    putContract(db, contract);
    return contract.contractId();
}

void installContracts(DevServer &server)
{
    seedContracts(server);
    DevServer *self = &server;
    // The action is looked at first, then the parameters in the order contractId, id, dateTo; the
    // first one present decides the answer and the others are ignored.
    server.setHandler(Data::ContractListType, [self](ServerSession *session, const Data::Request &request) {
        const int action = request.action();
        if (action == Data::AddAction || action == Data::ChangeAction || action == Data::DeleteAction) {
            saveContract(self, session, request);
            return;
        }
        QSqlDatabase db = self->store()->database();
        if (request.parameters().contains(QStringLiteral("contractId"))) {
            // Text that is not a number becomes 0. The counter starts at 1, so that finds no
            // contract and the answer is an empty list.
            const uint id = request.parameter(QStringLiteral("contractId")).toString().toUInt();
            self->answer(session, contractsAnswer(request, selectContracts(db, QStringLiteral(" WHERE id = ?"), id)));
            return;
        }
        if (request.parameters().contains(QStringLiteral("id"))) {
            Data::ContractList live;
            for (const Data::Contract &contract :
                 selectContracts(db, QStringLiteral(" WHERE patientId = ?"), request.parameter(QStringLiteral("id")).toUInt())) {
                if (isLive(contract))
                    live.append(contract);
            }
            self->answer(session, contractsAnswer(request, live));
            return;
        }
        if (request.parameters().contains(QStringLiteral("dateTo"))) {
            const QDate day = request.parameter(QStringLiteral("dateTo")).toDate();
            self->answer(session, contractsAnswer(request, dueBy(selectContracts(db, QString(), QVariant()), day)));
            return;
        }
        self->answer(session, refusal(request, QStringLiteral("Tundmatu päring")));
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::Contract>());
    // A bill made for an instalment: its id (and number) go onto the stored instalment.
    server.setPushHandler(Data::BillPartListType, [self](ServerSession *session, const Data::Response &record) {
        if (!Data::Rights::mayLinkInstalmentBill(Data::Rights::writerOf(session->user()))) {
            qWarning("contracts: an instalment link of user %u without rights refused", unsigned(session->user().id()));
            return;
        }
        const QString missing = WriteChecks::missingRecords<Data::BillPartList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "contracts", missing);
        QSqlDatabase db = self->store()->database();
        for (const Data::BillPart &linked : record.data().value<Data::BillPartList>()) {
            // Reads the contract anew for each link. When two links in one push belong to the same
            // contract, the second then builds on what the first has written instead of
            // overwriting it.
            const QList<Data::Contract> found = selectContracts(db, QStringLiteral(" WHERE id = ?"), linked.contractId());
            if (found.isEmpty())
                continue;
            // Checked link by link: one with an unknown bill is refused and skipped, and the rest
            // of the list is still carried out.
            const QString unknown = WriteChecks::unknownReference(*self, {{"arve", WriteChecks::Named::Bill, linked.billId()}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "contracts", unknown);
                continue;
            }
            Data::Contract contract = found.first();
            Data::BillPartList parts = contract.pList();
            for (Data::BillPart &p : parts) {
                if (p.partId() != linked.partId())
                    continue;
                p.setBillId(linked.billId());
                Data::StringMap parameters = p.parameters();
                const QString number = linked.parameters().value(QStringLiteral("billNo"));
                // A link without a number leaves the stored "billNo" as it was, and the other
                // parameters of the instalment are kept either way.
                if (!number.isEmpty())
                    parameters.insert(QStringLiteral("billNo"), number);
                p.setParameters(parameters);
            }
            contract.setPList(parts);
            putContract(db, contract);
        }
    }, CarriedRecord::of<Data::BillPartList>());
}
