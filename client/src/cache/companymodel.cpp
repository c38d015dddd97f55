/*
 * Holds the payor companies in a temporary table and shows them, sorted by name below a blank row,
 * to combo boxes. A full list replaces the table, while a single change, deletion or addition from
 * the server edits one company. After the table has changed, the model's query is run again and a
 * signal tells the listeners. The lookups read the table and not the model, so they never return
 * the blank row.
 */
#include "client/src/cache/companymodel.h"

#include "data/stream/requesttype.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

namespace {

const char *const InsertCompany =
    "INSERT INTO Company (id,name,regNo,address,showPatient) VALUES(:id,:name,:regNo,:address,:showPatient)";

// Works for the INSERT and for the UPDATE in update(), since both use the same placeholder names.
// A new column has to be added in both statements and here.
void bindCompany(QSqlQuery &query, const Data::Company &company)
{
    query.bindValue(QStringLiteral(":id"), uint(company.id()));
    query.bindValue(QStringLiteral(":name"), company.name());
    query.bindValue(QStringLiteral(":regNo"), company.regNo());
    query.bindValue(QStringLiteral(":address"), company.address());
    query.bindValue(QStringLiteral(":showPatient"), company.parameter(QStringLiteral("showPatient")));
}

} // namespace

CompanyModel::CompanyModel(QObject *parent) : QSqlQueryModel(parent)
{
    // An empty list still creates the table and runs the query, so the blank row is there from the
    // start and update() has a table to work on.
    setCompanies(Data::CompanyList());
}

void CompanyModel::setCompanies(const Data::CompanyList &companies)
{
    QSqlDatabase db = QSqlDatabase::database();
    // Emptying and refilling form one transaction, and the model is queried again after the
    // commit, so the view sees the complete list.
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS Company (id INT, name CHAR, regNo CHAR, address CHAR, showPatient CHAR)"));
    query.exec(QStringLiteral("DELETE FROM Company"));
    query.prepare(QLatin1String(InsertCompany));
    for (const Data::Company &company : companies) {
        bindCompany(query, company);
        query.exec();
    }
    db.commit();
    refreshQuery();
    emit companysUpdated();
}

// The signal at the end goes out in all cases, also for an action that is not handled and for a
// company that was already there.
void CompanyModel::update(const Data::Response &res)
{
    const Data::Company company = res.data().value<Data::Company>();
    QSqlQuery query;
    switch (res.action()) {
    case Data::ChangeAction:
        query.prepare(QStringLiteral(
            "UPDATE Company SET name=:name,regNo=:regNo,address=:address,showPatient=:showPatient WHERE id=:id"));
        bindCompany(query, company);
        query.exec();
        refreshQuery();
        break;
    case Data::DeleteAction:
        query.prepare(QStringLiteral("DELETE FROM Company WHERE id=:id"));
        query.bindValue(QStringLiteral(":id"), uint(company.id()));
        query.exec();
        refreshQuery();
        break;
    case Data::AddAction:
        // The table has no unique key on id, so a second INSERT would show the same company twice.
        if (isCompanyAlreadyAdded(company)) {
            qInfo("Company %s is already added", qPrintable(company.name()));
            break;
        }
        query.prepare(QLatin1String(InsertCompany));
        bindCompany(query, company);
        query.exec();
        refreshQuery();
        break;
    default:
        break;
    }
    emit companysUpdated();
}

bool CompanyModel::isCompanyAlreadyAdded(const Data::Company &company) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM Company WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), uint(company.id()));
    if (!query.exec()) {
        qWarning("Failed to check if company ID exists: %s", qPrintable(query.lastError().text()));
        // A failed check counts as "not there", so update() goes on and tries the insert.
        return false;
    }
    return query.next() && query.value(0).toInt() > 0;
}

Data::Company CompanyModel::company(uint id) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM Company WHERE id=? LIMIT 1"));
    query.bindValue(0, id);
    if (query.exec() && query.next())
        return companyFromQuery(query);
    return Data::Company();
}

Data::CompanyList CompanyModel::companies() const
{
    Data::CompanyList list;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT * FROM Company"))) {
        while (query.next())
            list << companyFromQuery(query);
    }
    return list;
}

// Reads by position and therefore depends on SELECT * giving the columns in the order of the
// CREATE statement: id, name, regNo, address, showPatient.
Data::Company CompanyModel::companyFromQuery(const QSqlQuery &query)
{
    Data::Company company;
    company.setId(query.value(0).toUInt());
    company.setName(query.value(1).toString());
    company.setRegNo(query.value(2).toByteArray());
    company.setAddress(query.value(3).toString());
    company.setParameter(QStringLiteral("showPatient"), query.value(4).toString());
    return company;
}

void CompanyModel::refreshQuery()
{
    // The blank row needs one literal per column of Company, five at present, or SQLite rejects
    // the UNION. Its empty name sorts it above the named companies.
    setQuery(QStringLiteral("SELECT 0,'','','','' UNION SELECT * FROM Company ORDER BY name"));
}
