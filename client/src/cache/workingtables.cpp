/*
 * Turns the lists carried by a Data::Response into rows of temporary SQL tables on the default
 * database connection. A fill creates its tables if they are absent, deletes the rows it is about
 * to replace, then binds and runs one prepared insert per record, with deletes and inserts sharing
 * a transaction. Bills, payments, fund limits, packages and cash desks are handled as whole
 * tables, while contracts and patient documents replace only the rows of the appointment's
 * patient. The bill and payment fills also add up money in whole cents and return the totals
 * through a counters map. Temporary tables belong to one connection and vanish with it, so whoever
 * reads them must use that same connection.
 */
#include "client/src/cache/workingtables.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/companymodel.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/cashdesk.h"
#include "data/records/contract.h"
#include "data/records/directive.h"
#include "data/records/healthfund.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/tvl.h"
#include "data/records/billstatus.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {


// Callers pass Q_FUNC_INFO, so the line in the log names the fill that failed. Nothing is thrown
// or returned: it is up to the caller to go on with the next record.
void logFailure(const char *function, const QSqlQuery &query)
{
    qDebug("%s %s", function, qPrintable(query.lastError().text()));
}

// The context "CreateTables" is part of the lookup key, so renaming it would detach the existing
// translations. When no translation is found, Qt returns the text itself.
QString translated(const char *text)
{
    return QCoreApplication::translate("CreateTables", text);
}

// A parameter read as a number in the C locale; absent or malformed text reads 0.
double number(const QString &text)
{
    // The C locale wants a point as decimal separator: "12.5" gives 12.5, while "12,5" fails to
    // convert and gives 0.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// A minus sign, a fraction or a value beyond 32 bits fails the conversion just as missing text
// does. A result of 0 may therefore mean a real 0 or nothing usable, and callers can't tell the
// two apart.
uint unsignedNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? value : 0u;
}

// A null variant that still has the string type. The driver writes it as SQL NULL, which keeps
// "name not known" distinct from a name that is merely empty.
QVariant nullText()
{
    return QVariant(QVariant::String);
}

// Days are stored as plain integers, so SQL can compare and sort them without date functions. 1
// January 2000, for example, becomes 2451545 and the next day 2451546.
qint64 julianDay(const QDate &date)
{
    // An unset date gives the smallest 64-bit number, as the readers expect.
    return date.toJulianDay();
}

// A parameter map as URL-query bytes; an empty map is no value at all.
QVariant queryText(const Data::StringMap &map)
{
    return map.isEmpty() ? QVariant(QVariant::ByteArray) : QVariant(map.toQuery());
}

// QDateTime::isNull() is true only when both the date and the time are null, so a deletion time
// with either part set marks the record as deleted.
int deletedFlag(const QDateTime &time)
{
    return time.isNull() ? 0 : 1;
}

} // namespace

// ---- bills ----

void WorkingTables::createBillsStructure()
{
    // Safe to repeat, since each statement carries IF NOT EXISTS. Both createBillsList and
    // createBillsPaymentList call it before preparing their statements, because SQLite compiles a
    // statement against the tables that exist at that moment and would refuse one that names a
    // missing table.
    QSqlQuery query;
    // The insert in createBillsList gives no column names, so its 34 placeholders must follow this
    // column order exactly; a column added here needs a placeholder at the same position there. As
    // that insert supplies every column, the DEFAULT values don't come into play for it, and the
    // id is the bill's own rather than a generated one.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS bills (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `billSerialNo` char(2) DEFAULT NULL, "
        "`billNo` varchar(20) DEFAULT NULL, `billStarted` date DEFAULT NULL, `billClosed` date DEFAULT NULL, "
        "`ehkCode` char(3) DEFAULT NULL, `patientId` int(8) NOT NULL, `patientFirstName` char(40) DEFAULT NULL, "
        "`patientLastName` char(40) DEFAULT NULL, `appProfileCode` char(3) DEFAULT NULL, `billSum` double DEFAULT NULL, "
        "`paydByPatientSum` double DEFAULT NULL, `clinicName` char(32) DEFAULT NULL, `doctorName` char(64) DEFAULT NULL, "
        "`payor` tinyint(1) DEFAULT NULL, `billDiscount` char(6) DEFAULT NULL, `status` tinyint(1) DEFAULT '1', "
        "`clinicId` INT DEFAULT NULL, `doctorId` INT DEFAULT NULL, `payDate` date DEFAULT NULL, "
        "`reason` VARCHAR(255) DEFAULT NULL, `defPaymentType` tinyint(1) DEFAULT NULL, `paid` double DEFAULT NULL, "
        "`cur` char(3) DEFAULT NULL, `params` varchar(512) DEFAULT NULL, `appType` tinyint(1) DEFAULT NULL, "
        "`packDate` date DEFAULT NULL, `raviType` varchar(8) DEFAULT NULL, `RTA` tinyint(1) DEFAULT '0', "
        "`createdBy` INT DEFAULT NULL, `createdTime` INT DEFAULT NULL, `patientSsid` char(20) DEFAULT NULL, "
        "`patientPayorCompanyName` char(40) DEFAULT NULL, `overWork` tinyint(1) DEFAULT NULL)"));
    // There is no unique key here, so the table itself would accept the same bill row twice.
    // Keeping rows single is left to createBillsList, which deletes a bill's rows before writing
    // them. The visitDate column holds a Julian day number, unlike the date columns of the bills
    // table.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS bills_row (`billId` INT, `toothFormula` char(40) DEFAULT NULL, "
        "`code` char(16) DEFAULT NULL, `desc` char(100), `multiplier1` double DEFAULT '1', `multiplier2` char(6) DEFAULT '1', "
        "`price` double, `qty` double, `total` double DEFAULT '0', `visitId` char(50) DEFAULT '', "
        "`visitDate` INT UNSIGNED DEFAULT NULL, `structure` CHAR(3) DEFAULT NULL, `patientId` int(8) NOT NULL)"));
    // Each bill stored clears its rows of an earlier fill first: without the index every bill
    // read all the rows stored before it, and 5,000 bills took seconds.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS bills_row_billId ON bills_row (billId)"));
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS bills_part (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `billId` int(8) DEFAULT NULL, "
        "`billNo` int(8) DEFAULT NULL, `patientId` int(8) DEFAULT NULL, `payDate` date DEFAULT NULL, "
        "`paidDate` date DEFAULT NULL, `payAmount` double DEFAULT NULL, `new` tinyint(1) DEFAULT '0', "
        "`status` tinyint(1) DEFAULT '2', `interest` double DEFAULT NULL, `total` double DEFAULT NULL)"));
    // Several columns hold text for display where the name suggests an id: clinicId takes the
    // clinic's name, patientId the patient's name and deskId the desk's name. The amount and
    // billSum columns have text affinity and hold formatted money, so SQL compares them as text
    // unless they are cast to numbers first.
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS bills_payment (`paymentId` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`clinicId` char(32) DEFAULT NULL, `patientId` char(128) DEFAULT NULL, `ssid` char(20) DEFAULT NULL, "
        "`billNo` varchar(10) DEFAULT NULL, `paymentType` char(32) DEFAULT NULL, `billType` char(32) DEFAULT NULL, "
        "`date` date DEFAULT NULL, `amount` char(16) DEFAULT NULL, `billPayType` tinyint(1) DEFAULT NULL, "
        "`billSum` char(16) DEFAULT NULL, `deskId` char(16) DEFAULT NULL, `text` char(128) DEFAULT NULL, "
        "`checkNo` char(16) DEFAULT NULL, `bank` char(8) DEFAULT NULL, `reason` char(128) DEFAULT NULL)"));
}

namespace {

// Running totals for one call of createBillsList. Sums are kept as integer cents, so adding
// thousands of bills gathers no floating-point error; they become text only in write().
struct BillCounters
{
    struct Entry
    {
        qint64 count = 0;
        qint64 cents = 0;
        // The count rises even for an amount of 0. That lets a bill be counted in a list without
        // changing the list's sum.
        void add(qint64 amount)
        {
            ++count;
            cents += amount;
        }
    };
    // The entries overlap and must not be added together: a paid bill is counted in both paid and
    // closed, and an overdue approved bill in approved, unpaid and closed.
    Entry open, closed, approved, unpaid, paid, sentToHK, rejected, deleted;
    // These two sum what the patient still owes, whereas the approved and unpaid entries sum the
    // whole amount asked on the bill.
    qint64 approved2 = 0, unpaid2 = 0;

    // Entries that stayed at zero are written too, so the caller finds the full set of keys even
    // after an empty list.
    void write(Data::StringMap &map) const
    {
        // Builds two keys from one name: "Open" gives cntOpen with the number of bills and
        // totalOpen with their sum as text. Readers look the keys up by these exact spellings.
        const auto put = [&map](const char *name, const Entry &entry) {
            map.insert(QLatin1String("cnt") + QLatin1String(name), QString::number(entry.count));
            map.insert(QLatin1String("total") + QLatin1String(name), Money::text(entry.cents));
        };
        put("Open", open);
        put("Closed", closed);
        put("Approved", approved);
        put("Unpaid", unpaid);
        put("Paid", paid);
        put("SentToHK", sentToHK);
        put("Rejected", rejected);
        put("Deleted", deleted);
        map.insert(QStringLiteral("totalApproved2"), Money::text(approved2));
        map.insert(QStringLiteral("totalUnpaid2"), Money::text(unpaid2));
    }
};

} // namespace

// With clear set the tables are emptied and refilled; without it the bills are added to those
// already stored. The counters describe only the bills inserted by this call, so in the second
// case they don't cover the whole table.
void WorkingTables::createBillsList(const Data::Response &response, Data::StringMap &counters, bool clear)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction spans the entire fill. Without it SQLite would run each insert as a
    // transaction of its own, which is much slower for long lists.
    db.transaction();
    createBillsStructure();
    QSqlQuery query;
    if (clear) {
        query.exec(QStringLiteral("DELETE FROM bills"));
        query.exec(QStringLiteral("DELETE FROM bills_row"));
    }
    // Prepared once and run many times, so the SQL is parsed only here. The three statements are
    // separate objects because a QSqlQuery holds a single prepared statement, and the loop
    // alternates between them.
    QSqlQuery bills, rows, oldRows;
    bills.prepare(QStringLiteral(
        "INSERT INTO bills VALUES(:id,:billSerialNo,:billNo,:billStarted,:billClosed,:ehkCode,:patientId,"
        ":patientFirstName,:patientLastName,:appProfileCode,:billSum,:paydByPatientSum,:clinicName,:doctorName,:payor,"
        ":billDiscount,:status,:clinicId,:doctorId,:payDate,:reason,:defPaymentType,:paid,:cur,:params,:appType,"
        ":packDate,:raviType,:RTA,:createdBy,:createdTime,:patientSsid,:patientPayorCompanyName,:overWork)"));
    rows.prepare(QStringLiteral(
        "INSERT INTO bills_row VALUES(:billId,:toothFormula,:code,:desc,:multiplier1,:multiplier2,:price,:qty,:total,"
        ":visitId,:visitDate,:structure,:patientId)"));
    oldRows.prepare(QStringLiteral("DELETE FROM bills_row WHERE billId=?"));

    const Data::BillList list = response.data().value<Data::BillList>();
    // The names are fetched once before the loop instead of once per bill.
    const QMap<quint16, QString> clinicNames = ClinicListModel::clinicNames();
    // Without a Model instance there is no company list; the pointer stays null and the company
    // column is left NULL for all bills.
    CompanyModel *companies = Model::instance() ? Model::instance()->companyModel() : nullptr;
    // Read once, so that every bill of a fill is judged overdue or not against the same day.
    const QDate today = Socket::dateTime().date();
    BillCounters count;

    for (const Data::Bill &bill : list) {
        const Data::StringMap parameters = bill.parameters();
        const auto param = [&parameters](const char *key) { return parameters.value(QLatin1String(key)); };
        const Data::Patient patient = bill.patient();
        const Data::Clinic clinic = bill.clinic();
        const Data::User doctor = bill.doctor();
        // The map of clinic names is keyed by 16-bit numbers, hence the narrowing. It serves the
        // name lookup only; the clinicId column below receives the id unnarrowed.
        const quint16 clinicId = quint16(clinic.id());

        // The credit is added to the paid part only while both together stay within
        // billPatientPaid(), which acts here as the sum due from the patient. With 60 paid and a
        // credit of -40, the sign is dropped and 100 results; if only 80 is due, 100 would exceed
        // it and the value falls back to 60.
        const double paidPart = number(param("paid"));
        const double credit = std::fabs(number(param("creditAmnt")));
        double paid = paidPart + credit;
        if (paid > bill.billPatientPaid())
            paid = paidPart;

        // A bill with clinic id 0 shows the name it carries itself. Any other id takes the name
        // from the clinic list, and an id missing from that list leaves NULL.
        QVariant clinicName = nullText();
        if (clinicId == 0)
            clinicName = clinic.name();
        else if (clinicNames.contains(clinicId))
            clinicName = clinicNames.value(clinicId);

        // An absent or unreadable "comp" parameter is looked up as number 0. A returned company
        // with id 0 is treated as none found, and the column stays NULL.
        QVariant companyName = nullText();
        if (companies) {
            const Data::Company company = companies->company(unsignedNumber(param("comp")));
            if (company.id() != 0)
                companyName = company.name();
        }

        // Bound values stay with the query after exec(), so every placeholder has to be bound
        // again for each bill. One left out would silently repeat the value of the bill before.
        bills.bindValue(QStringLiteral(":id"), bill.billId());
        bills.bindValue(QStringLiteral(":billSerialNo"), bill.serialNo());
        bills.bindValue(QStringLiteral(":billNo"), Data::billPrefixedNumber(bill));
        bills.bindValue(QStringLiteral(":billStarted"), bill.billStarted());
        bills.bindValue(QStringLiteral(":billClosed"), bill.billClosed());
        bills.bindValue(QStringLiteral(":ehkCode"), bill.patientHKCode());
        bills.bindValue(QStringLiteral(":patientId"), uint(patient.id()));
        bills.bindValue(QStringLiteral(":patientFirstName"), patient.firstName());
        bills.bindValue(QStringLiteral(":patientLastName"), patient.lastName());
        bills.bindValue(QStringLiteral(":appProfileCode"), bill.appProfile());
        // Sums go into the table as they stand on the bill, in the bill's own currency given by
        // the cur column. Conversion from kroons happens further down and affects the counters
        // only.
        bills.bindValue(QStringLiteral(":billSum"), bill.billSum());
        bills.bindValue(QStringLiteral(":paydByPatientSum"), bill.billPatientPaid());
        bills.bindValue(QStringLiteral(":clinicName"), clinicName);
        bills.bindValue(QStringLiteral(":doctorName"), doctor.firstName());
        bills.bindValue(QStringLiteral(":payor"), int(bill.payor()));
        bills.bindValue(QStringLiteral(":billDiscount"), bill.billDiscount());
        bills.bindValue(QStringLiteral(":status"), bill.status().status());
        bills.bindValue(QStringLiteral(":clinicId"), uint(clinic.id()));
        bills.bindValue(QStringLiteral(":doctorId"), uint(doctor.id()));
        bills.bindValue(QStringLiteral(":payDate"), bill.payDate());
        bills.bindValue(QStringLiteral(":reason"), bill.status().reason());
        bills.bindValue(QStringLiteral(":defPaymentType"), bill.paymentType());
        bills.bindValue(QStringLiteral(":paid"), paid);
        bills.bindValue(QStringLiteral(":cur"), param("cur"));
        bills.bindValue(QStringLiteral(":params"), queryText(parameters));
        bills.bindValue(QStringLiteral(":appType"), bill.appType());
        // Text in any form other than yyyy-MM-dd parses to a null date, which the driver stores as
        // NULL.
        bills.bindValue(QStringLiteral(":packDate"), QDate::fromString(param("packDate"), QStringLiteral("yyyy-MM-dd")));
        bills.bindValue(QStringLiteral(":raviType"), param("raviType"));
        // The flag needs both the exact text "true" in newRTA and the health insurance fund as
        // payor. A bill with newRTA=true but another payor is stored with 0.
        bills.bindValue(QStringLiteral(":RTA"),
                        parameters.contains(QStringLiteral("newRTA")) && param("newRTA") == QLatin1String("true")
                                && bill.payor() == Data::Bill::HealthInsuranceFundPayor
                            ? 1
                            : 0);
        bills.bindValue(QStringLiteral(":createdBy"), int(bill.createdBy()));
        bills.bindValue(QStringLiteral(":createdTime"), bill.createdTime());
        bills.bindValue(QStringLiteral(":patientSsid"), patient.patientCode());
        bills.bindValue(QStringLiteral(":patientPayorCompanyName"), companyName);
        // Only the exact text "true" sets the flag; a missing parameter or a text such as "1"
        // gives 0.
        bills.bindValue(QStringLiteral(":overWork"), param("overWork") == QLatin1String("true") ? 1 : 0);

        if (!bills.exec()) {
            // A bill already stored keeps its rows; writing them again would double them.
            logFailure(Q_FUNC_INFO, bills);
            // Leaving the loop body here also skips the counters, so a bill that was refused, for
            // instance because its id is already in the table, isn't counted a second time.
            continue;
        }

        // Bills in kroons go through Money::fromKroons and the others through Money::toCents, so
        // that both kinds can be added up in the same totals.
        const bool kroons = param("cur") == QLatin1String("EEK");
        const double base = Data::billTotalAsked(bill);
        const qint64 amount = kroons ? Money::fromKroons(base) : Money::toCents(base);
        // The part the patient still owes: with 100 due and 60 paid, 40 remains. Since paid may
        // include the credit worked out above, a credit lowers this figure as well.
        const double open = bill.billPatientPaid() - std::fabs(paid);
        const qint64 outstanding = kroons ? Money::fromKroons(open) : Money::toCents(open);
        const int status = bill.status().status();
        // The status picks at most one main entry. Only approved bills can enter a second one
        // here, the unpaid entry.
        switch (status) {
        case Data::BillOpen: count.open.add(amount); break;
        case Data::BillApproved:
            count.approved.add(amount);
            count.approved2 += outstanding;
            // The pay date must lie strictly before today. An approved bill due yesterday is
            // counted as approved and unpaid; one due today, or one without a valid pay date, is
            // counted as approved only.
            if (bill.payDate().isValid() && bill.payDate() < today) {
                count.unpaid.add(amount);
                count.unpaid2 += outstanding;
            }
            break;
        case Data::BillWrittenOff: count.deleted.add(amount); break;
        case Data::BillPaid: count.paid.add(amount); break;
        case Data::BillSentToFund: count.sentToHK.add(amount); break;
        case Data::BillRejected: count.rejected.add(amount); break;
        // Statuses without an entry of their own are not lost: unless the status is BillNoStatus,
        // they still reach the closed entry below.
        default: break;
        }
        // A deleted bill is listed among the closed ones, but counts in no total.
        if (status != Data::BillNoStatus && status != Data::BillOpen)
            count.closed.add(Data::countsInSums(status) ? amount : 0);

        // Rows left by an earlier fill of a bill that the caller removed since.
        oldRows.bindValue(0, bill.billId());
        // Has to run before the inserts that follow, as it removes every row with this bill's id.
        // For a bill with no earlier rows it deletes nothing.
        oldRows.exec();
        // Bound once per bill, outside the row loop: the value stays bound, so all rows inserted
        // below carry the same bill id.
        rows.bindValue(QStringLiteral(":billId"), bill.billId());
        for (const Data::BillRow &row : bill.rows()) {
            rows.bindValue(QStringLiteral(":toothFormula"), row.toothFormula());
            rows.bindValue(QStringLiteral(":code"), row.serviceCode());
            rows.bindValue(QStringLiteral(":desc"), row.serviceDesc());
            rows.bindValue(QStringLiteral(":multiplier1"), row.multiplier1());
            rows.bindValue(QStringLiteral(":multiplier2"), row.multiplier2());
            rows.bindValue(QStringLiteral(":price"), row.price());
            rows.bindValue(QStringLiteral(":qty"), row.amount());
            // The column receives a constant 0. Price, quantity and the two multipliers are stored
            // beside it as separate values and are not multiplied here.
            rows.bindValue(QStringLiteral(":total"), 0);
            rows.bindValue(QStringLiteral(":visitId"), row.visitID());
            // Stored as a Julian day number. An unset date becomes the smallest 64-bit integer
            // rather than NULL, the same as julianDay() gives.
            rows.bindValue(QStringLiteral(":visitDate"), row.visitDate().toJulianDay());
            rows.bindValue(QStringLiteral(":structure"), row.structure());
            rows.bindValue(QStringLiteral(":patientId"), uint(patient.id()));
            if (!rows.exec())
                logFailure(Q_FUNC_INFO, rows);
        }
    }
    // The figures are complete only after the loop, so the caller's map is filled in this one
    // place.
    count.write(counters);
    db.commit();
}

// ---- payments ----

void WorkingTables::createBillsPaymentList(const Data::Response &response, Data::StringMap &counters)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    createBillsStructure();
    QSqlQuery query;
    // This table is always refilled from scratch. The other tables made by createBillsStructure()
    // are left as they are, so loading payments doesn't disturb a list of bills already stored.
    query.exec(QStringLiteral("DELETE FROM bills_payment"));
    const Data::BillPaymentList list = response.data().value<Data::BillPaymentList>();
    // Counts the payments received, before any insert is tried. The money totals at the end cover
    // only the payments that were actually stored.
    counters.insert(QStringLiteral("rows"), QString::number(list.size()));
    const QMap<quint16, QString> clinicNames = ClinicListModel::clinicNames();
    const QMap<quint8, QString> deskNames = Model::cashDeskNames();
    // The 16 placeholders are filled by position, so the indexes 0 to 15 below must keep to the
    // column order of the CREATE statement.
    query.prepare(QStringLiteral("INSERT INTO bills_payment VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Read once for the whole list; cash orders without a number of their own use it to build one.
    const QString prefix = Socket::value("Order/counterPrefix", Data::FirmLevel, QStringLiteral("KO")).toString();

    qint64 total = 0, totalBill = 0, totalPrepay = 0;
    // A bill paid in parts appears once per payment, each time with the full bill sum. Remembering
    // the bill ids keeps that sum from being added more than once.
    QSet<quint32> billsSeen;
    for (const Data::BillPayment &payment : list) {
        const auto param = [&payment](const char *key) { return payment.parameter(QLatin1String(key)); };
        // Bill type 4 marks a cash order, and its "direction" parameter tells whether money comes
        // in or goes out. Outgoing amounts get a minus sign: an order of 25 paid out is shown as
        // -25 and lowers the total by 25.
        const bool cashOrder = payment.billType() == 4;
        const bool moneyOut = cashOrder && param("direction") == QLatin1String("1");
        const double signedAmount = moneyOut ? -payment.amount() : payment.amount();
        double billSum = number(param("billSum"));
        if (param("billCur") == QLatin1String("EEK"))
            billSum /= Money::KroonsPerEuro;

        QVariant billNo = payment.billNo();
        // A cash order shows its own "no" parameter whenever that key is present. Otherwise a
        // number is made from the prefix and the payment id: with prefix KO, payment 123 becomes
        // KO-123. Other payments keep the bill's number.
        if (cashOrder) {
            billNo = payment.parameters().contains(QStringLiteral("no"))
                         ? param("no")
                         : QStringLiteral("%1-%2").arg(prefix).arg(payment.paymentId());
        }
        QString kind;
        // The texts are translation keys as well as the wording shown when no translation exists,
        // so editing one also breaks its link to the translations. Every type other than 0, 2 and
        // 99 is shown under the default text.
        switch (payment.billPaymentType()) {
        case 0: kind = translated("sularahas"); break;
        case 2: kind = translated("kaardimakse"); break;
        case 99: kind = translated("sularahaümardus"); break;
        default: kind = translated("ülekanne"); break;
        }
        // Desk names are keyed by 8-bit numbers, so the id is narrowed to match: 256 would be
        // looked up as 0. An id missing from the map leaves the column NULL.
        const quint8 desk = quint8(unsignedNumber(param("desk")));
        // The mere presence of the KK parameter adds the prefix; its value is not looked at.
        const QString reason = payment.parameters().contains(QStringLiteral("KK")) ? QStringLiteral("KK: ") + param("reason")
                                                                                  : param("reason");

        query.bindValue(0, payment.paymentId());
        query.bindValue(1, clinicNames.contains(payment.clinicId()) ? QVariant(clinicNames.value(payment.clinicId())) : nullText());
        query.bindValue(2, param("patientName"));
        query.bindValue(3, param("ssid"));
        query.bindValue(4, billNo);
        query.bindValue(5, Model::payTypeName(quint8(payment.paymentType())));
        query.bindValue(6, kind);
        query.bindValue(7, payment.date());
        // The sign is already applied, so money paid out shows as negative in the list too.
        query.bindValue(8, Money::text(Money::toCents(signedAmount)));
        query.bindValue(9, payment.billType());
        query.bindValue(10, Money::text(Money::toCents(billSum)));
        query.bindValue(11, deskNames.contains(desk) ? QVariant(deskNames.value(desk)) : nullText());
        query.bindValue(12, cashOrder ? (moneyOut ? translated("väljaminek") : translated("sissetulek")) : QString(QLatin1String("")));
        query.bindValue(13, param("checkNumber"));
        query.bindValue(14, param("bankname"));
        query.bindValue(15, reason);
        if (!query.exec()) {
            logFailure(Q_FUNC_INFO, query);
            // A payment that was not stored must not enter the totals either, so the rest of the
            // loop body is skipped.
            continue;
        }

        // A prepayment goes to totalPrepay alone. It adds 0 to the general total and to the bill
        // total, so no amount is counted under two headings.
        const bool prepayment = payment.paymentType() == 3;
        const double prepayPart = prepayment ? signedAmount : 0.0;
        const double totalPart = prepayment ? 0.0 : signedAmount;
        const double billPart = prepayment ? 0.0 : number(param("billSum"));
        const bool kroons = param("cur") == QLatin1String("EEK");
        // Each amount is turned into whole cents before it is added, which keeps the running sums
        // exact and lets payments in kroons join the same totals.
        const auto cents = [kroons](double amount) { return kroons ? Money::fromKroons(amount) : Money::toCents(amount); };
        // Two payments of 30 and 20 towards a bill of 100 raise totalBill by 100 once and total by
        // 50.
        if (!billsSeen.contains(payment.billId())) {
            totalBill += cents(billPart);
            // A bill is remembered only once a sum other than zero has been counted for it. If the
            // first payment carries no bill sum, or is a prepayment, a later payment for the same
            // bill can still supply it. The small threshold stands in for an exact comparison of
            // doubles with zero.
            if (std::fabs(billPart) > 1e-12)
                billsSeen.insert(payment.billId());
        }
        total += cents(totalPart);
        totalPrepay += cents(prepayPart);
    }
    counters.insert(QStringLiteral("total"), Money::text(total));
    counters.insert(QStringLiteral("totalBill"), Money::text(totalBill));
    counters.insert(QStringLiteral("totalPrepay"), Money::text(totalPrepay));
    db.commit();
}

void WorkingTables::createBills20022Structure()
{
    // The order matters, as the indexes need the table to exist. The first index refuses a second
    // row with the same acctsvcrref, ntryref and IBAN; SQLite treats NULLs as different from one
    // another there, so rows with a NULL in any of the three don't clash. The second index allows
    // each paymentId only once.
    const QStringList statements = {
        QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS bills_payment_20022 (`OK` tinyint(1) DEFAULT 1, `paymentId` INTEGER, "
            "`ntryref` varchar(50) DEFAULT NULL, `acctsvcrref` varchar(50) DEFAULT NULL, `IBAN` varchar(50) DEFAULT NULL, "
            "`ref` varchar(50) DEFAULT NULL, `payerName` varchar(128) DEFAULT NULL, `payerIdCode` varchar(24) DEFAULT NULL, "
            "`date` date DEFAULT NULL, `ustrd` varchar(255) DEFAULT NULL, `amount` double DEFAULT NULL, "
            "`clinicId` smallint(5) DEFAULT NULL, `patientId` BIGINT DEFAULT NULL, `billNo` varchar(10) DEFAULT NULL, "
            "`paymentType` tinyint(1) DEFAULT NULL, `billId` int(8) DEFAULT NULL, `billType` tinyint(1) DEFAULT NULL, "
            "`cBy` smallint(5) DEFAULT NULL, `billPayType` tinyint(1) DEFAULT NULL, `billSum` double DEFAULT NULL, "
            "`deskId` tinyint(1) DEFAULT NULL, `text` DEFAULT NULL, `checkNo` char(16) DEFAULT NULL, "
            "`cur` char(3) DEFAULT NULL, `billCur` char(3) DEFAULT NULL, `mlog` varchar(1024) DEFAULT NULL, "
            "`automag` tinyint(1) DEFAULT 0, `MsgId` varchar(64) DEFAULT NULL, `billInfo` varchar(255) DEFAULT NULL, "
            "`patientInfo` varchar(255) DEFAULT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS bills20022UniqIndex ON bills_payment_20022 (acctsvcrref, ntryref, IBAN)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS bills20022paymentIdUniqIndex ON bills_payment_20022 (paymentId)")};
    // Each statement runs on its own, and a failure is logged without stopping the ones after it.
    for (const QString &statement : statements) {
        QSqlQuery query;
        if (!query.exec(statement))
            logFailure(Q_FUNC_INFO, query);
    }
}

void WorkingTables::createBillsPayment20022List(const Data::Response &response)
{
    // Runs before the transaction is opened, so the table and its indexes stay in place whatever
    // becomes of the fill.
    createBills20022Structure();
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("DELETE FROM bills_payment_20022"));
    const Data::BillPaymentList list = response.data().value<Data::BillPaymentList>();
    query.prepare(QStringLiteral("INSERT INTO bills_payment_20022 VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::BillPayment &payment : list) {
        const auto param = [&payment](const char *key) { return payment.parameter(QLatin1String(key)); };
        // The order of the 30 values is the column order of bills_payment_20022 and must change
        // together with it. Unlike bills_payment, this table keeps numeric amounts and the ids of
        // clinic, patient and desk instead of names, and its text column takes the whole parameter
        // map as a query string.
        const QVariantList values = {param("OK"),
                                     payment.paymentId(),
                                     param("ntryref"),
                                     param("acctsvcrref"),
                                     param("IBAN"),
                                     param("ref"),
                                     param("payerName"),
                                     param("payerIdCode"),
                                     payment.date(),
                                     param("ustrd"),
                                     payment.amount(),
                                     int(payment.clinicId()),
                                     uint(payment.patientId()),
                                     payment.billNo(),
                                     payment.paymentType(),
                                     payment.billId(),
                                     payment.billType(),
                                     int(payment.cBy()),
                                     payment.billPaymentType(),
                                     number(param("billSum")),
                                     unsignedNumber(param("desk")),
                                     queryText(payment.parameters()),
                                     param("checkNumber"),
                                     param("cur"),
                                     param("billCur"),
                                     param("mlog"),
                                     0,
                                     param("MsgId"),
                                     param("billInfo"),
                                     param("patientInfo")};
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        // Entries that break one of the unique indexes are refused here. The first one stored
        // stays, the later one is logged, and the loop goes on.
        if (!query.exec())
            logFailure(Q_FUNC_INFO, query);
    }
    db.commit();
}

// ---- contracts, the fund's limits and packages, cash desks ----

void WorkingTables::createContractsList(const Data::Appoint &appoint, const Data::Response &response)
{
    // The temporary object lives for this one call, so its statements are prepared anew each time.
    // Code that writes contracts repeatedly gains by keeping a ContractsTable and calling write()
    // on it.
    ContractsTable().write(appoint, response);
}

// Destroying a std::unique_ptr requires the complete type it points to. The constructor and
// destructor are defined here, where QSqlQuery is included.
WorkingTables::ContractsTable::ContractsTable() = default;
WorkingTables::ContractsTable::~ContractsTable() = default;

void WorkingTables::ContractsTable::write(const Data::Appoint &appoint, const Data::Response &response)
{
    // An answer of another type leaves the table untouched, including the patient's present rows.
    if (response.type() != Data::ContractListType)
        return;
    // m_remove stands for all four statements: they are created together and reset together, so a
    // non-null pointer means that all of them are prepared. The table and index are therefore made
    // only until the first successful preparation.
    if (!m_remove) {
        QSqlDatabase db = QSqlDatabase::database();
        db.transaction();
        QSqlQuery create;
        create.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS contracts (`contractID` INTEGER PRIMARY KEY NOT NULL, `patientID` UINT(8) NOT NULL, "
            "`doctorID` UINT(8), `created` INT UNSIGNED, `amount` DOUBLE, `payorName` CHAR(64), `cBPref` CHAR(16), "
            "`doctorName` CHAR(64), `cancel` CHAR(6))"));
        // Every write deletes by patient first; the index spares that delete a scan of the whole
        // table.
        create.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS contracts_patientID ON contracts (patientID)"));
        m_remove = std::make_unique<QSqlQuery>();
        m_insert = std::make_unique<QSqlQuery>();
        m_begin = std::make_unique<QSqlQuery>();
        m_commit = std::make_unique<QSqlQuery>();
        // Statements that could not be prepared are made again by the next write. The
        // transaction's own two are prepared too: the driver's would parse them anew each time,
        // which costs more than writing a patient's few rows.
        const bool prepared =
            m_remove->prepare(QStringLiteral("DELETE FROM contracts WHERE patientID=?"))
            && m_insert->prepare(QStringLiteral("INSERT INTO contracts VALUES(:contractID,:patientID,:doctorID,:created,:amount,"
                                                ":payorName,:cBPref,:doctorName,:cancel)"))
            && m_begin->prepare(QStringLiteral("BEGIN")) && m_commit->prepare(QStringLiteral("COMMIT"));
        // Comes before the check so that the transaction is closed on the failure path too. It
        // also has to end before m_begin runs, because SQLite doesn't allow a BEGIN inside an open
        // transaction.
        db.commit();
        if (!prepared) {
            // All four are dropped, even those that were prepared, so that the check on m_remove
            // above stays truthful for the next write.
            m_remove.reset();
            m_insert.reset();
            m_begin.reset();
            m_commit.reset();
            return;
        }
    }
    m_begin->exec();
    // Once m_begin has run, each way out of this method has to go through this call. A transaction
    // left open would make the next BEGIN fail.
    const auto commit = [this] { m_commit->exec(); };
    const uint patientId = uint(appoint.appPat().id());
    // The old rows go before the answer is looked at, so an empty answer clears the patient's
    // contracts.
    m_remove->bindValue(0, patientId);
    m_remove->exec();
    const Data::ContractList list = response.data().value<Data::ContractList>();
    // Only the first contract is compared, on the premise that an answer concerns a single
    // patient. If it belongs to someone else nothing is inserted, yet the delete above is still
    // committed.
    if (list.isEmpty() || uint(list.first().patientId()) != patientId)
        return commit();
    QSqlQuery &query = *m_insert;
    for (const Data::Contract &contract : list) {
        const QString cancel = contract.sMapValue(QStringLiteral("cancel"));
        query.bindValue(QStringLiteral(":contractID"), contract.contractId());
        query.bindValue(QStringLiteral(":patientID"), uint(contract.patientId()));
        query.bindValue(QStringLiteral(":doctorID"), contract.doctorId());
        query.bindValue(QStringLiteral(":created"), julianDay(contract.contractDate()));
        query.bindValue(QStringLiteral(":amount"), contract.amount());
        query.bindValue(QStringLiteral(":payorName"), contract.payorName());
        query.bindValue(QStringLiteral(":cBPref"), contract.sMapValue(QStringLiteral("bCPref")));
        // The name is resolved now and stored as text, so a later change of the doctor's name
        // shows only after the contracts are written again.
        query.bindValue(QStringLiteral(":doctorName"), Model::doctor(quint16(contract.doctorId()), true).displayName(false));
        query.bindValue(QStringLiteral(":cancel"), cancel.isNull() ? QString(QLatin1String("")) : cancel);
        query.exec();
    }
    commit();
}

void WorkingTables::createHKStructure()
{
    // Shared by the limits and the packages fills; whichever comes first creates all three tables,
    // and the later calls change nothing.
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS HKLimits (`limitID` INTEGER PRIMARY KEY NOT NULL, "
                              "`limitDate` INT UNSIGNED NOT NULL, `limitCount` INT UNSIGNED NULL, `limitAmount` DOUBLE NULL)"));
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS HKPackages (`packageID` INTEGER PRIMARY KEY NOT NULL, "
        "`dateCreated` INT UNSIGNED NOT NULL, `dateFrom` INT UNSIGNED NOT NULL, `dateTo` INT UNSIGNED NOT NULL, "
        "`code` VARCHAR(10) DEFAULT NULL, `clinic` tinyint(3) DEFAULT '0', `total` double, `status` TINYINT(1) DEFAULT '0', "
        "`cur` char(3) DEFAULT NULL, `credit` TINYINT(1) DEFAULT '0', `approved` TINYINT(1) DEFAULT '0')"));
    // SQLite gives integer affinity to any declared type whose name contains INT, which holds for
    // both columns as they are spelled here.
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS HKPackageItems (`packageID` INTENGER, `billID` INTERGER)"));
}

void WorkingTables::createHKLimitsTable(const Data::Response &response)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    createHKStructure();
    QSqlQuery query;
    // The answer replaces all limits held so far; an empty answer leaves the table empty.
    query.exec(QStringLiteral("DELETE FROM HKLimits"));
    query.prepare(QStringLiteral("INSERT INTO HKLimits VALUES(?,?,?,?)"));
    // value() returns the list by value, and the range-for keeps that temporary alive until the
    // loop ends.
    for (const Data::HKLimit &limit : response.data().value<Data::HKLimitList>()) {
        query.bindValue(0, uint(limit.id()));
        query.bindValue(1, int(limit.date()));
        query.bindValue(2, limit.count());
        query.bindValue(3, limit.amount());
        if (!query.exec())
            logFailure(Q_FUNC_INFO, query);
    }
    db.commit();
}

void WorkingTables::createHKPackageList(const Data::Response &response)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    createHKStructure();
    QSqlQuery query;
    query.exec(QStringLiteral("DELETE FROM HKPackages"));
    // Items refer to packages by id, so they are cleared along with them; otherwise they could
    // point at packages of an earlier answer.
    query.exec(QStringLiteral("DELETE FROM HKPackageItems"));
    query.prepare(QStringLiteral("INSERT INTO HKPackages VALUES(?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::HKPackage &package : response.data().value<Data::HKPackageList>()) {
        const Data::StringMap parameters = package.parameters();
        query.bindValue(0, uint(package.id()));
        query.bindValue(1, package.dateCreated());
        query.bindValue(2, package.dateFrom());
        query.bindValue(3, package.dateTo());
        query.bindValue(4, package.code());
        query.bindValue(5, parameters.value(QStringLiteral("clinic")));
        query.bindValue(6, package.total());
        query.bindValue(7, package.status().status());
        query.bindValue(8, parameters.value(QStringLiteral("cur")));
        // A missing or unreadable flag becomes 0 through unsignedNumber(), so credit and approved
        // hold a number in each stored row.
        query.bindValue(9, unsignedNumber(parameters.value(QStringLiteral("credit"))));
        query.bindValue(10, unsignedNumber(parameters.value(QStringLiteral("approved"))));
        if (!query.exec())
            logFailure(Q_FUNC_INFO, query);
    }
    db.commit();
}

void WorkingTables::createCashDeskTable(const Data::Response &response)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS CashDesk (id INT, name CHAR, clinic INT)"));
    // The table has no unique key, so without this delete a second fill would list every desk
    // twice.
    query.exec(QStringLiteral("DELETE FROM CashDesk"));
    // The columns are named here, so this insert doesn't depend on their order in the CREATE
    // statement.
    query.prepare(QStringLiteral("INSERT INTO CashDesk (id,name,clinic) VALUES(:id,:name,:clinic)"));
    for (const Data::CashDesk &desk : response.data().value<Data::CashDeskList>()) {
        // Only the low 16 bits of the id are kept: 65537 would be stored as 1.
        query.bindValue(QStringLiteral(":id"), int(quint16(desk.id())));
        query.bindValue(QStringLiteral(":name"), desk.name());
        query.bindValue(QStringLiteral(":clinic"), desk.clinic());
        if (!query.exec())
            logFailure(Q_FUNC_INFO, query);
    }
    db.commit();
}

// ---- documents of the appointment's patient ----

namespace {

// Starts the replacement of one patient's rows: false when the answer is of another type.
template<typename List>
bool beginDocuments(const Data::Appoint &appoint, const Data::Response &response, int type, const QString &create,
                    const QString &table, List &list, uint (*patientOf)(const typename List::value_type &))
{
    // Tested before the transaction is opened, so a caller that gets false has nothing to close.
    if (response.type() != type)
        return false;
    // This transaction outlives the function when it returns true. The caller must then end with
    // insertAll(), which commits it; on the false path below it is committed here.
    QSqlDatabase::database().transaction();
    QSqlQuery query;
    query.exec(create);
    // arg() replaces both markers at once: for "recipes" the index recipes_patientID is made on
    // recipes. The index serves the delete by patient that follows.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_patientID ON %1 (patientID)").arg(table));
    const uint patientId = uint(appoint.appPat().id());
    // SQL can't bind a table name as a parameter, so it is put into the text, while the patient id
    // is bound as a value.
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE patientID=?").arg(table));
    query.bindValue(0, patientId);
    query.exec();
    // Handed back through the reference parameter, so the caller doesn't have to unpack the answer
    // again.
    list = response.data().value<List>();
    // An answer that came for another patient (the panel moved on) inserts nothing.
    if (list.isEmpty() || patientOf(list.first()) != patientId) {
        // Committing keeps the delete above: after an empty answer the patient has no rows left of
        // this kind, which is what the answer said.
        QSqlDatabase::database().commit();
        return false;
    }
    return true;
}

// Values are bound by position, so each list must hold as many entries as the query has
// placeholders, in column order. The closing commit ends the transaction that beginDocuments()
// opened, so this belongs after a call of it that returned true.
void insertAll(QSqlQuery &query, const QList<QVariantList> &rows)
{
    for (const QVariantList &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        query.exec();
    }
    QSqlDatabase::database().commit();
}

} // namespace

void WorkingTables::createDirectiveList(const Data::Appoint &appoint, const Data::Response &response)
{
    // The type of this variable decides the template's List type. The lambda passed below captures
    // nothing, which is what lets it convert to the plain function pointer that beginDocuments()
    // expects.
    Data::DirectiveList list;
    if (!beginDocuments(appoint, response, 59,
                        QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS directives (`directiveID` INTEGER PRIMARY KEY NOT NULL, "
                                       "`appID` UINT(8) NOT NULL, `patientID` UINT(8) NOT NULL, `created` INT UNSIGNED, "
                                       "`diagnose` VARCHAR(8), `doctor` VARCHAR(255), `directive` VARCHAR(255), "
                                       "`directiveDoctor` VARCHAR(255), `deleted` UTINYINT(1) DEFAULT '0', `type` INT DEFAULT 0, "
                                       "`params` TEXT DEFAULT NULL)"),
                        QStringLiteral("directives"), list, [](const Data::Directive &d) { return d.clientId(); }))
        return;
    // Prepared only after beginDocuments() has returned true, because that call creates the table
    // the statement refers to.
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO directives VALUES(?,?,?,?,?,?,?,?,?,?,?)"));
    QList<QVariantList> rows;
    for (const Data::Directive &d : list) {
        // Laid out two values to a line, yet still read left to right in column order:
        // directCompany() goes into the directive column and directConsultation() into
        // directiveDoctor.
        rows << QVariantList{d.directiveId(),          d.appointId(),
                             d.clientId(),             julianDay(d.createdTime().date()),
                             d.diagnose(),             d.doctorName(),
                             d.directCompany(),        d.directConsultation(),
                             deletedFlag(d.deletedTime()), int(quint8(d.type())),
                             queryText(d.parameters())};
    }
    insertAll(query, rows);
}

void WorkingTables::createProofList(const Data::Appoint &appoint, const Data::Response &response)
{
    Data::ProofList list;
    if (!beginDocuments(appoint, response, 74,
                        QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS proofs (`proofID` INTEGER PRIMARY KEY NOT NULL, "
                                       "`appID` UINT(8) NOT NULL, `patientID` UINT(8) NOT NULL, `patientName` VARCHAR(100) NOT NULL, "
                                       "`date` INT UNSIGNED, `output` TEXT, `doctorID` UINT(8) NOT NULL, `doctor` VARCHAR(255), "
                                       "`deleted` UTINYINT(1) DEFAULT '0')"),
                        QStringLiteral("proofs"), list, [](const Data::Proof &p) { return p.m_clientId; }))
        return;
    QSqlQuery query;
    // Nine placeholders for the nine columns of proofs; the value lists below have to keep that
    // number and order.
    query.prepare(QStringLiteral("INSERT INTO proofs VALUES(?,?,?,?,?,?,?,?,?)"));
    QList<QVariantList> rows;
    for (const Data::Proof &p : list) {
        // The patient's name is stored last name first. Passing both names to a single arg() call
        // replaces the markers in one pass, so a percent sign within a name can't be mistaken for
        // a marker.
        rows << QVariantList{p.m_proofId,
                             p.m_appointId,
                             p.m_clientId,
                             QStringLiteral("%1 %2").arg(p.m_clientLastName, p.m_clientFirstName),
                             julianDay(p.m_date),
                             p.m_output,
                             int(p.m_doctorId),
                             p.m_doctorName,
                             deletedFlag(p.m_deletedTime)};
    }
    insertAll(query, rows);
}

void WorkingTables::createRecipeList(const Data::Appoint &appoint, const Data::Response &response)
{
    Data::RecipeList list;
    if (!beginDocuments(appoint, response, 21,
                        QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS recipes (`recipeID` INTEGER PRIMARY KEY NOT NULL, "
                                       "`recipeNumber` VARCHAR(10) DEFAULT NULL, `appID` UINT(8) NOT NULL, "
                                       "`patientID` UINT(8) NOT NULL, `recipeDate` INT UNSIGNED NOT NULL, `diagnose` VARCHAR(16), "
                                       "`discount` UTINYINT(1), `noWork` UTINYINT(1), `hkCode` VARCHAR(5), "
                                       "`replaceableCode` VARCHAR(5), `medicine` VARCHAR(255), `dosage` VARCHAR(255), "
                                       "`valid` UINT(3), `created` INT UNSIGNED, `deleted` UTINYINT(1) DEFAULT '0', "
                                       "`xtee` UTINYINT(1) DEFAULT '0', `recipeType` UTINYINT(1) DEFAULT '0', "
                                       "`drugType` UTINYINT(1) DEFAULT '0')"),
                        QStringLiteral("recipes"), list, [](const Data::Recipe &r) { return r.m_clientId; }))
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO recipes VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QList<QVariantList> rows;
    for (const Data::Recipe &r : list) {
        // Used for two columns, recipeDate and created, which therefore always hold the same day.
        // Only the date is kept; the time of day is dropped.
        const qint64 created = julianDay(r.m_createdTime.date());
        // A drug without a name of its own is listed under its ATCname(), so the medicine column
        // isn't left blank as long as one of the two is known.
        const QString medicine = r.m_drug.drugName().isEmpty() ? r.m_drug.ATCname() : r.m_drug.drugName();
        rows << QVariantList{r.m_recipeId,
                             r.m_recipeNumber,
                             r.m_appointId,
                             r.m_clientId,
                             created,
                             r.m_diagnoseCode,
                             int(r.m_discountCode),
                             int(r.m_noWork),
                             r.m_clientHKCode,
                             r.m_replaceableCode,
                             medicine,
                             r.m_dosage,
                             int(r.m_valid),
                             created,
                             deletedFlag(r.m_deletedTime),
                             r.m_xtee ? 1 : 0,
                             int(quint8(r.m_type)),
                             int(quint8(r.m_drug.type()))};
    }
    insertAll(query, rows);
}

void WorkingTables::createTVLList(const Data::Appoint &appoint, const Data::Response &response)
{
    Data::TVLList list;
    if (!beginDocuments(appoint, response, 54,
                        QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tvls (`tvlID` INTEGER PRIMARY KEY NOT NULL, "
                                       "`appID` UINT(8) NOT NULL, `patientID` UINT(8) NOT NULL, `date` INT UNSIGNED, "
                                       "`endDate` INT UNSIGNED DEFAULT NULL, `doctor` VARCHAR(255), "
                                       "`deleted` UTINYINT(1) DEFAULT '0', `xtee` UTINYINT(1) DEFAULT '0', "
                                       "`endReason` UTINYINT(1) DEFAULT '0')"),
                        QStringLiteral("tvls"), list, [](const Data::TVL &t) { return t.m_clientId; }))
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO tvls VALUES(?,?,?,?,?,?,?,?,?)"));
    QList<QVariantList> rows;
    for (const Data::TVL &t : list) {
        // The date 01.01.2000 is stored as 0 instead of its Julian day 2451545, while 02.01.2000
        // is stored normally as 2451546. An unset date doesn't match that text and goes through
        // julianDay(), giving the smallest 64-bit number, so readers of endDate meet two special
        // values.
        const qint64 endDate = t.m_endDate.toString(QStringLiteral("dd.MM.yyyy")) == QLatin1String("01.01.2000")
                                   ? 0
                                   : julianDay(t.m_endDate);
        // The deleted flag follows from m_deletedDate being a valid date, without deletedFlag();
        // an unset or impossible date counts as not deleted.
        rows << QVariantList{t.m_id,
                             t.m_appointId,
                             t.m_clientId,
                             julianDay(t.m_date),
                             endDate,
                             t.m_doctorName,
                             t.m_deletedDate.isValid() ? 1 : 0,
                             t.m_xtee ? 1 : 0,
                             int(t.m_endReason)};
    }
    insertAll(query, rows);
}
