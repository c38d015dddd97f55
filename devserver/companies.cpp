/*
 * Keeps the payer companies in a table of the server's store and announces each stored change to
 * the signed-in sessions. A written record is checked, stored by its action and then sent on as a
 * push, so the sender learns the id of an added company from that push and not from an answer.
 * Refusals go to the sender alone. The list for other code is read from the same table, which is
 * created with its demo rows on first use.
 */
#include "devserver/companies.h"
#include "data/stream/requesttype.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"

#include <QSqlQuery>

namespace {

// The demo rows go in only together with the new table, so a demo company that was changed or
// deleted stays that way on later calls. They take the ids 1 and 2; AUTOINCREMENT then continues
// with 3 and does not reuse the id of a deleted company.
void createCompanyTable(DevServer &server)
{
    QSqlQuery query(server.store()->database());
    if (query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'companies'")) && query.next())
        return;
    query.exec(QStringLiteral("CREATE TABLE companies (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, regNo TEXT, "
                              "address TEXT, showPatient TEXT)"));
    query.exec(QStringLiteral("INSERT INTO companies VALUES (1, 'Kindlustus AS', '10000001', 'Tartu mnt 10, Tallinn', '1')"));
    query.exec(QStringLiteral("INSERT INTO companies VALUES (2, 'Hambaabi OÜ', '12345678', 'Riia 5, Tartu', '0')"));
}

// Fills the first four placeholders in the order name, regNo, address, showPatient. The INSERT and
// the UPDATE below list their columns in the same order, so a new column has to go into all three
// places.
void bind(QSqlQuery &query, const Data::Company &company)
{
    query.addBindValue(company.name());
    query.addBindValue(QString::fromUtf8(company.regNo()));
    query.addBindValue(company.address());
    query.addBindValue(company.parameter(QStringLiteral("showPatient")));
}

Data::CompanyList selectCompanies(DevServer &server, const QString &where, const QVariant &value = QVariant())
{
    QSqlQuery query(server.store()->database());
    query.prepare(QStringLiteral("SELECT id, name, regNo, address, showPatient FROM companies") + where
                  + QStringLiteral(" ORDER BY id"));
    // An invalid variant means that the condition has no placeholder, as when the whole list is
    // read.
    if (value.isValid())
        query.addBindValue(value);
    query.exec();
    Data::CompanyList list;
    while (query.next()) {
        Data::Company company;
        company.setId(query.value(0).toUInt());
        company.setName(query.value(1).toString());
        company.setRegNo(query.value(2).toString().toUtf8());
        company.setAddress(query.value(3).toString());
        company.setParameter(QStringLiteral("showPatient"), query.value(4).toString());
        list << company;
    }
    return list;
}

} // namespace

Data::CompanyList storedCompanies(DevServer &server)
{
    createCompanyTable(server);
    return selectCompanies(server, QString());
}

void installCompanies(DevServer &server)
{
    createCompanyTable(server);
    DevServer *self = &server;
    // The editor writes its changes without awaiting an answer; the stored company goes to every
    // signed-in client, the sender included, whose cache follows it.
    server.setHandler(Data::CompanyType, [self](ServerSession *session, const Data::Request &record) {
        const QVariant data = record.parameter(QStringLiteral("data"));
        const int action = record.action();
        // Only a company record makes a company, and an added or changed one needs its name.
        const QString missing = WriteChecks::missingRecord(data, qMetaTypeId<Data::Company>());
        if (!missing.isEmpty()) {
            self->answer(session, refusal(record, missing));
            return;
        }
        Data::Company company = data.value<Data::Company>();
        if (action != Data::DeleteAction && company.name().trimmed().isEmpty()) {
            self->answer(session, refusal(record, QStringLiteral("Firma nimi puudub")));
            return;
        }
        QSqlQuery query(self->store()->database());
        if (action == Data::AddAction) {
            query.prepare(QStringLiteral("INSERT INTO companies (name, regNo, address, showPatient) VALUES (?, ?, ?, ?)"));
            bind(query, company);
            if (!query.exec())
                return;
            // The id in the sent record plays no part in an add; the push has to carry the one the
            // table assigned.
            company.setId(query.lastInsertId().toUInt());
        } else if (action == Data::ChangeAction || action == Data::DeleteAction) {
            // In SQL an UPDATE or DELETE that matches no row still succeeds, so without this check
            // an unknown id would be announced to everyone as changed or deleted.
            if (selectCompanies(*self, QStringLiteral(" WHERE id = ?"), uint(company.id())).isEmpty())
                return;
            if (action == Data::ChangeAction) {
                query.prepare(QStringLiteral("UPDATE companies SET name = ?, regNo = ?, address = ?, showPatient = ? WHERE id = ?"));
                bind(query, company);
            } else {
                query.prepare(QStringLiteral("DELETE FROM companies WHERE id = ?"));
            }
            // The id is bound last: it is the fifth value of the UPDATE and the only one of the
            // DELETE.
            query.addBindValue(uint(company.id()));
            if (!query.exec())
                return;
        } else {
            return;
        }
        Data::Response push(Data::CompanyType, QVariant::fromValue(company));
        push.setAction(action);
        push.setStatus(Data::StatusSuccess);
        const QVariant value = push.toVariant();
        for (ServerSession *other : self->sessions()) {
            if (other->user().id() != 0)
                other->send(value);
        }
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::Company>());
}
