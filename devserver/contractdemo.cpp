/*
 * Adds five contracts to the store, for the patients 5 to 9, so that billing this month's
 * instalments meets several different cases. Each is built in memory with its dates and amounts
 * and then handed to addStoredContract, which gives out the ids. A marker row in a table of its
 * own keeps a later call from adding them again.
 */
#include "devserver/contractdemo.h"

#include "data/records/contract.h"
#include "devserver/contracts.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QSqlQuery>

namespace {

// Makes one instalment of the given amount for each day. The days have to run from the oldest,
// since the first becomes the contract date. Sixty days at 25 give a contract of 1500 with a
// period of 59, because the period leaves out the first payment.
Data::Contract demoBillingContract(quint32 patient, const QString &prefix, const QList<QDate> &days, double amount)
{
    Data::Contract contract;
    contract.setPatientId(patient);
    contract.setDoctorId(2);
    contract.setClinicId(2);
    contract.setAmount(amount * days.size());
    contract.setContractDate(days.value(0));
    contract.setPeriod(quint8(qMin(days.size() - 1, 255)));
    contract.setPayorName(QStringLiteral("Demo klient %1").arg(patient));
    contract.setBCPref(prefix);
    contract.setCreatedBy(2);
    Data::BillPartList parts;
    for (const QDate &day : days) {
        Data::BillPart part;
        part.setPayDate(day);
        part.setPayAmount(amount);
        parts << part;
    }
    contract.setPList(parts);
    return contract;
}

} // namespace

void addContractBillingDemo(DevServer &server)
{
    // Once per store: a restarted stand-in keeps what it has.
    QSqlQuery query(server.store()->database());
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS contractBillingDemo (added INTEGER)"));
    if (query.exec(QStringLiteral("SELECT 1 FROM contractBillingDemo")) && query.next())
        return;
    query.exec(QStringLiteral("INSERT INTO contractBillingDemo VALUES (1)"));
    const QDate today = server.now().date();
    // The 20th exists in every month, so stepping back by months below does not shift the day.
    const QDate due(today.year(), today.month(), qMin(20, today.daysInMonth()));

    Data::Contract quiet = demoBillingContract(5, QStringLiteral("L"), {due}, 150);
    quiet.setSMapValue(QStringLiteral("cEmail"), QStringLiteral("klient5@example.ee"));
    quiet.setSMapValue(QStringLiteral("noEmail"), QStringLiteral("true"));
    addStoredContract(server, quiet);

    Data::Contract mailed = demoBillingContract(6, QStringLiteral("L"), {due}, 200);
    mailed.setSMapValue(QStringLiteral("cEmail"), QStringLiteral("klient6@example.ee"));
    mailed.setSMapValue(QStringLiteral("noEmail"), QStringLiteral("false"));
    addStoredContract(server, mailed);

    addStoredContract(server, demoBillingContract(7, QStringLiteral("PA"), {due}, 99));
    addStoredContract(server, demoBillingContract(8, QStringLiteral("L"), {QDate(2020, 5, 20), QDate(2020, 6, 20)}, 80));

    // Sixty instalments up to this month; the earlier ones were billed in their months.
    QList<QDate> days;
    for (int month = 59; month >= 0; --month)
        days << due.addMonths(-month);
    Data::Contract longOne = demoBillingContract(9, QStringLiteral("L"), days, 25);
    Data::BillPartList parts = longOne.pList();
    // Stops one short of the end: the parts 0 to 58 get the bills 900000 to 900058, and this
    // month's part stays unbilled.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        parts[i].setBillId(quint32(900000 + i));
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("billNo"), QString::number(900000 + i));
        parts[i].setParameters(parameters);
    }
    longOne.setPList(parts);
    addStoredContract(server, longOne);
}
