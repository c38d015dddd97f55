// The code-table refresh of a first login: about 100,000 rows over several tables, from the
// answers in hand to committed rows, beside a plain prepared-insert loop of the same rows into
// SQLite in one transaction per table, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/cache/cachehost.h"
#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/drug.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/user.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// These counts size the generated lists, and so the work of both the refresh and the plain
// inserts.
const int Diagnoses = 30000;
const int Drugs = 20000;
const int Services = 20000;
const int Prices = 10000; // each in two clinics: 30,000 rows over three tables

// A host with nothing behind it: settings read as their defaults, written ones are dropped, there
// is no socket, and write() reports success without sending. The refresh is thus measured without
// network or stored settings.
class BenchHost : public CacheHost
{
public:
    QVariant setting(const QString &, const QVariant &defaultValue) const override { return defaultValue; }
    void setSetting(const QString &, const QVariant &) override {}
    Data::User user() const override { return Data::User(); }
    QByteArray database() const override { return "bench"; }
    Socket *link() override { return nullptr; }
    bool write(const QVariant &) override { return true; }
    void showStatus(const QString &, bool) override {}
    void applyModelAnswer(const Data::Response &) override {}
};

// Wraps a payload as a successful response. The timestamp is a fixed UTC moment, so the input does
// not differ between runs.
Data::Response answer(int type, const QVariant &data)
{
    Data::Response response(type, data);
    response.setStatus(Data::StatusSuccess);
    response.setTimestamp(QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC));
    return response;
}

Data::Rhk10List diagnoses()
{
    Data::Rhk10List list;
    list.reserve(Diagnoses);
    for (int i = 0; i < Diagnoses; ++i) {
        Data::Rhk10 rhk;
        // Ids start at 1 and don't repeat, as rhkID is a primary key. For i = 12345 the record has
        // id 12346, number "345", code "K12345", subsection "K05" and item "12345".
        rhk.setRhkId(quint32(i + 1));
        rhk.setRhkNumber(QByteArray::number(i % 1000));
        rhk.setRhkCode("K" + QByteArray::number(i));
        rhk.setRhkSectionCode("K00-K14");
        rhk.setRhkSubSectionCode("K0" + QByteArray::number(i % 10));
        rhk.setRhkItem(QByteArray::number(i));
        rhk.setRhkEst(QStringLiteral("Diagnoos number %1").arg(i));
        rhk.setRhkLat(QStringLiteral("Diagnosis %1").arg(i));
        list << rhk;
    }
    return list;
}

Data::DrugList drugs()
{
    Data::DrugList list;
    list.reserve(Drugs);
    for (int i = 0; i < Drugs; ++i) {
        Data::Drug drug;
        // Unique, because it becomes the primary key of DrugsList. Other fields repeat on purpose
        // of the modulo: i = 1234 gives ATC code "M01AE34", ingredient "toimeaine 234" and form id
        // 34.
        drug.setDrugId(quint32(i + 1));
        drug.setDrugName(QStringLiteral("Ravim %1").arg(i));
        drug.setDrugForm(QStringLiteral("tablett"));
        drug.setDrugUnitTotal("20");
        drug.setATCcode("M01AE" + QByteArray::number(i % 100));
        drug.setATCname(QStringLiteral("toimeaine %1").arg(i % 500));
        drug.setDrugContentAmount(400);
        drug.setDrugContentUnit("mg");
        // True for i = 0, 3, 6 and so on, so both the "jah" and the "ei" branch of the insert are
        // used.
        drug.setDrugLicenced(i % 3 == 0);
        drug.setFormId(i % 40);
        list << drug;
    }
    return list;
}

QVariantList services()
{
    QVariantList list;
    list.reserve(Services);
    for (int i = 0; i < Services; ++i)
        list << QVariantMap{{QStringLiteral("code"), QString::number(100000 + i)},
                            {QStringLiteral("name"), QStringLiteral("Teenus %1").arg(i)},
                            {QStringLiteral("speciality"), QStringLiteral("D0%1").arg(i % 10)},
                            {QStringLiteral("specialityName"), QStringLiteral("Eriala %1").arg(i % 10)}};
    return list;
}

Data::PriceList prices()
{
    Data::PriceList list;
    list.reserve(Prices);
    for (int i = 0; i < Prices; ++i) {
        Data::Price price;
        // The cast to 16 bits keeps ids distinct only while Prices stays at or below 65536.
        price.setId(quint16(i));
        price.setType(1);
        // Codes run from 70000 to 79999 without repeats, which the unique indexes on clinic prices
        // and visit types rely on.
        price.setCode(QByteArray::number(70000 + i));
        price.setName(QStringLiteral("Protseduur %1").arg(i));
        // Both prices are under master 1, for clinics 2 and 3. For i = 123, code 70123 costs 33
        // and 35 there and gets group 4, so it leads to one PriceList row, two PriceListClinic
        // rows and one PriceListVisitTypes row.
        price.setPrice(1, 2, 10 + i % 100);
        price.setPrice(1, 3, 12 + i % 100);
        price.setVat(1, 2, 0.22);
        price.addGroup(quint8(1 + i % 5));
        list << price;
    }
    return list;
}

void openDatabase(const QString &file)
{
    // Registers the default connection, which each QSqlQuery made without a database uses.
    // closeDatabase() has to remove it before the next run opens its own file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(file);
    db.open();
    QSqlQuery query;
    // Keeps temporary tables in memory, which concerns the three price tables of plainInserts().
    query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // SQLite accepts an encoding only while the database is still empty, so this comes before any
    // table is created.
    query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
}

void closeDatabase()
{
    {
        // The handle lives in an inner block because removeDatabase() must not be called while a
        // QSqlDatabase for that connection still exists.
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// The same rows, bound the same way, through one prepared insert per table.
void plainInserts(const Data::Rhk10List &rhk, const Data::DrugList &drugList, const QVariantList &serviceList,
                  const Data::PriceList &priceList)
{
    QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery query;
    // Without an open transaction SQLite would commit after each insert, and the file syncs would
    // dominate the time.
    db.transaction();
    query.exec(QStringLiteral("CREATE TABLE RhkList (rhkID INT UNSIGNED PRIMARY KEY, rhkNumber CHAR(5) NOT NULL, rhkCode CHAR(7) NOT NULL, "
                              "rhkSectionCode CHAR(7) NOT NULL, rhkSubSectionCode CHAR(3) NOT NULL, rhkItem CHAR(6), "
                              "rhkEst VARCHAR(255), rhkLat VARCHAR(255))"));
    query.prepare(QStringLiteral("INSERT INTO RhkList VALUES(?,?,?,?,?,?,?,?)"));
    for (const Data::Rhk10 &r : rhk) {
        // Positions follow the column order of the CREATE TABLE above, as the INSERT names no
        // columns.
        query.bindValue(0, r.rhkId());
        query.bindValue(1, r.rhkNumber());
        query.bindValue(2, r.rhkCode());
        query.bindValue(3, r.rhkSectionCode());
        query.bindValue(4, r.rhkSubSectionCode());
        query.bindValue(5, r.rhkItem());
        query.bindValue(6, r.rhkEst());
        query.bindValue(7, r.rhkLat());
        query.exec();
    }
    db.commit();
    db.transaction();
    query.exec(QStringLiteral("CREATE TABLE DrugsList (id INT UNSIGNED PRIMARY KEY, name, amount, license, narco, "
                              "replace, discount, device, atc, atcName, contentAmount, contentUnit, formId, form, atcAmount)"));
    query.prepare(QStringLiteral("INSERT INTO DrugsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::Drug &d : drugList) {
        query.bindValue(0, d.drugId());
        query.bindValue(1, d.drugName());
        query.bindValue(2, d.drugUnitTotal());
        // Stored as the words "jah" or "ei", not as a number like the flags below.
        query.bindValue(3, d.drugLicenced() ? QStringLiteral("jah") : QStringLiteral("ei"));
        query.bindValue(4, int(d.drugNarco()));
        query.bindValue(5, int(d.drugReplace()));
        query.bindValue(6, d.drugDiscount());
        query.bindValue(7, int(d.drugDevice()));
        query.bindValue(8, QString::fromUtf8(d.ATCcode()));
        query.bindValue(9, d.ATCname());
        query.bindValue(10, d.drugContentAmount());
        query.bindValue(11, d.drugContentUnit());
        query.bindValue(12, d.formId());
        query.bindValue(13, d.drugForm());
        query.bindValue(14, d.ATCamount());
        query.exec();
    }
    db.commit();
    db.transaction();
    query.exec(QStringLiteral("CREATE TABLE services (code CHAR(6), name TEXT, speciality CHAR(4), specialityName VARCHAR(64))"));
    query.prepare(QStringLiteral("INSERT INTO services VALUES(?,?,?,?)"));
    // The order of the keys is the column order of services, so index i serves both the lookup and
    // the binding. A key absent from a map would be bound as NULL.
    const QStringList keys = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("speciality"), QStringLiteral("specialityName")};
    for (const QVariant &element : serviceList) {
        const QVariantMap map = element.toMap();
        for (int i = 0; i < 4; ++i)
            query.bindValue(i, map.value(keys.at(i)));
        query.exec();
    }
    db.commit();
    db.transaction();
    // Three query objects, because the loop below switches between three prepared statements for
    // each price; a single object would have to prepare again at each switch.
    QSqlQuery clinics, visits;
    // Temporary tables belong to the connection and vanish with it, so their rows have to be
    // counted before closeDatabase(). tmpId is left out of the insert and numbered by SQLite.
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE PriceList (tmpId INTEGER PRIMARY KEY AUTOINCREMENT, id, type, cat, subCat, "
                              "code, name, sideCount, subCode, HKType)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE PriceListClinic (id INTEGER PRIMARY KEY AUTOINCREMENT, masterId, code, clinicId, "
                              "price, vat)"));
    // Created before the rows, so the upkeep of the index is part of the measured time.
    query.exec(QStringLiteral("CREATE UNIQUE INDEX CodeClinic ON PriceListClinic (masterId, code, clinicId)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE PriceListVisitTypes (code, visitTypeID)"));
    query.exec(QStringLiteral("CREATE UNIQUE INDEX CodeVisit ON PriceListVisitTypes (code, visitTypeID)"));
    query.prepare(QStringLiteral("INSERT INTO PriceList (id,type,cat,subCat,code,name,sideCount,subCode,HKType) VALUES(?,?,?,?,?,?,?,?,?)"));
    clinics.prepare(QStringLiteral("INSERT INTO PriceListClinic (masterId,code,clinicId,price,vat) VALUES(?,?,?,?,?)"));
    visits.prepare(QStringLiteral("INSERT INTO PriceListVisitTypes (code,visitTypeID) VALUES(?,?)"));
    for (const Data::Price &p : priceList) {
        // Decoded to a QString because the SQLite driver binds a QByteArray as a blob, and a blob
        // never equals a text of the same bytes. The same text is used in all three tables.
        const QString code = QString::fromUtf8(p.code());
        query.bindValue(0, int(p.id()));
        query.bindValue(1, int(p.type()));
        query.bindValue(2, int(p.cat()));
        query.bindValue(3, int(p.subCat()));
        query.bindValue(4, code);
        query.bindValue(5, p.name());
        query.bindValue(6, int(p.sideCount()));
        query.bindValue(7, QString::fromUtf8(p.subCode()));
        query.bindValue(8, p.htype());
        query.exec();
        // Kept in a local so that the iterators of both loops stay valid. The outer key is the
        // master, the inner key the clinic, and the inner value the price.
        const Data::Price::Prices map = p.prices();
        for (auto master = map.cbegin(); master != map.cend(); ++master)
            for (auto clinic = master.value().cbegin(); clinic != master.value().cend(); ++clinic) {
                clinics.bindValue(0, int(master.key()));
                clinics.bindValue(1, code);
                clinics.bindValue(2, int(clinic.key()));
                clinics.bindValue(3, clinic.value());
                clinics.bindValue(4, p.vat(master.key(), clinic.key()));
                clinics.exec();
            }
        for (quint8 group : p.groups()) {
            visits.bindValue(0, code);
            visits.bindValue(1, int(group));
            visits.exec();
        }
    }
    db.commit();
}

qint64 rowCount()
{
    qint64 rows = 0;
    QSqlQuery query;
    // Covers the six tables plainInserts() fills. A table that is missing makes exec() fail and
    // adds nothing, so it shows up as a lower total.
    for (const char *table : {"RhkList", "DrugsList", "services", "PriceList", "PriceListClinic", "PriceListVisitTypes"})
        if (query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) && query.next())
            rows += query.value(0).toLongLong();
    return rows;
}

// One run on a fresh database file, in milliseconds, with the rows it left.
double timeOnce(const std::function<void()> &work, qint64 *rows)
{
    // Declared first and so destroyed last: the directory is deleted after closeDatabase() has
    // released the file in it.
    QTemporaryDir dir;
    openDatabase(dir.filePath(QStringLiteral("cache.db")));
    // Run ahead of the timer for both kinds of work, so its cost is in neither result.
    CreateTables::checkSchemaVersion();
    QElapsedTimer timer;
    timer.start();
    work();
    // Read before rowCount(), which keeps the counting out of the time.
    const double ms = timer.nsecsElapsed() / 1e6;
    *rows = rowCount();
    closeDatabase();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Data::registerTypes();

    // The lists are built once, outside the timing, and both sides write from the same data.
    const Data::Rhk10List rhk = diagnoses();
    const Data::DrugList drugList = drugs();
    const QVariantList serviceList = services();
    const Data::PriceList priceList = prices();
    // Pairs each payload with its response type number. The services are already a QVariantList,
    // which converts to QVariant by itself; the other lists are custom types and need fromValue().
    const QList<Data::Response> answers = {answer(19, QVariant::fromValue(rhk)), answer(91, QVariant::fromValue(drugList)),
                                           answer(170, serviceList), answer(31, QVariant::fromValue(priceList))};

    // Five runs of each in turns, each on a database of its own; the medians.
    qint64 refreshRows = 0, plainRows = 0;
    QList<double> refreshes, plains;
    for (int run = 0; run < 5; ++run) {
        refreshes << timeOnce(
            [&] {
                // Host and tables are made anew inside the timed work, so no state carries over
                // between runs. The host is declared first because tables keeps being used with a
                // pointer to it.
                BenchHost host;
                CreateTables tables(&host);
                // Starts the refresh before the prepared answers are handed in one after another,
                // in the place of a server's replies.
                tables.refresh();
                for (const Data::Response &response : answers)
                    tables.response(response);
            },
            &refreshRows);
        // The row counters are overwritten by each run, so the report shows those of the last one.
        plains << timeOnce([&] { plainInserts(rhk, drugList, serviceList, priceList); }, &plainRows);
    }
    const double refreshMs = Bench::median(refreshes), plainMs = Bench::median(plains);

    std::printf("%-44s %9.1f ms  (%lld rows, %8.0f rows/s)\n", "refresh: answers to committed rows", refreshMs,
                static_cast<long long>(refreshRows), refreshRows / (refreshMs / 1e3));
    std::printf("%-44s %9.1f ms  (%lld rows, %8.0f rows/s)\n", "baseline: prepared inserts, one transaction", plainMs,
                static_cast<long long>(plainRows), plainRows / (plainMs / 1e3));
    // The refresh writes the rows the baseline writes, in one transaction as the baseline does: its
    // table checks and bookkeeping may add a little, not a second write.
    std::printf("ratio %.2f (goal <= 1.3)\n", refreshMs / plainMs);
    // The times compare only if both sides left equally many rows, so a difference makes the
    // program exit with 1. The ratio itself does not affect the exit code.
    return refreshRows == plainRows ? 0 : 1;
}
