// The clinic materials list over 5,000 materials and 20 visit types: the list built from the
// cache tables and sorted by a visit type's check column through the kit's materials proxy,
// beside a bare QSqlQueryModel of the same rows fetched and sorted by a column, in the same run.

#include "bench/benchtiming.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/kit/materialsortfilterproxymodel.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <cstdio>

namespace {

// Also the modulus that spreads the description numbers in fill. 7919 shares no factor with 5000,
// so no two materials get the same number.
const int Materials = 5000;
const int VisitTypes = 20;

// Runs one statement on the default connection, so main must open that connection before fill is
// called.
void exec(const QString &sql)
{
    QSqlQuery query;
    query.exec(sql);
}

// Builds the cache tables the materials model reads, so it has to finish before the first
// MaterialModel is made.
void fill()
{
    exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 VARCHAR(30), desc3 VARCHAR(30))"));
    exec(QStringLiteral("CREATE TABLE materialUnits (code CHAR(5), desc2 CHAR(30))"));
    exec(QStringLiteral("INSERT INTO materialUnits VALUES ('tk', 'tükk'), ('g', 'gramm'), ('pk', 'pakk')"));
    exec(QStringLiteral("CREATE TABLE Materials (`id` INTEGER, `code` VARCHAR(255), `description` VARCHAR(64), "
                        "`alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), `isCito` INTEGER NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))"));
    // One transaction around all the inserts; otherwise SQLite would commit each row on its own,
    // and filling would take far longer.
    QSqlDatabase::database().transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO visitTypes VALUES (?, ?, ?)"));
    for (int type = 1; type <= VisitTypes; ++type) {
        insert.addBindValue(QString::number(type));
        insert.addBindValue(QStringLiteral("Töö liik %1").arg(type));
        insert.addBindValue(QString::number(type));
        insert.exec();
    }
    const QStringList words{QStringLiteral("Komposiit"), QStringLiteral("kindad"), QStringLiteral("Õmblusniit"),
                            QStringLiteral("Anesteetikum"), QStringLiteral("süljeimur"), QStringLiteral("Ümbris")};
    // The fourth unit, ml, has no row in materialUnits, so every fourth material carries a unit
    // without a description there.
    const QStringList units{QStringLiteral("tk"), QStringLiteral("g"), QStringLiteral("pk"), QStringLiteral("ml")};
    QSqlQuery link;
    insert.prepare(QStringLiteral("INSERT INTO Materials VALUES (?,?,?,?,?,?,?)"));
    link.prepare(QStringLiteral("INSERT INTO Materials_byVisitType VALUES (?, ?)"));
    for (int i = 0; i < Materials; ++i) {
        const QString code = QStringLiteral("MAT-%1").arg(i);
        insert.addBindValue(i + 1);
        insert.addBindValue(code);
        // Material 1 becomes "kindad 2919", since 7919 % 5000 is 2919. The numbers do not follow
        // the insertion order, so a sort by description has real work to do.
        insert.addBindValue(QStringLiteral("%1 %2").arg(words.at(i % words.size())).arg((i * 7919) % Materials));
        // Every fifth material has an alias; the null string of the others is stored as NULL.
        insert.addBindValue(i % 5 == 0 ? QStringLiteral("L%1").arg(i) : QString());
        insert.addBindValue(QByteArray("1"));
        insert.addBindValue(units.at(i % units.size()).toUtf8());
        insert.addBindValue(i % 3 == 0 ? 1 : 0);
        insert.exec();
        // Most materials belong to two or three visit types; every seventh to none.
        if (i % 7 == 0)
            continue;
        // Material 1 is linked to types 2, 4 and 12. The three formulas can meet: material 10
        // gives 11 three times, and the table has no unique key, so the repeated rows stay. In
        // all, 4,285 materials write 12,855 links.
        for (int type : {1 + i % VisitTypes, 1 + (i * 3) % VisitTypes, 1 + (i * 11) % VisitTypes}) {
            link.addBindValue(type);
            link.addBindValue(code);
            link.exec();
        }
    }
    QSqlDatabase::database().commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // An in-memory database belongs to its connection, so the tables exist only for queries on
    // this default one.
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    fill();

    int rows = 0, baseRows = 0;
    QString first, baseFirst;
    const auto times = Bench::medianInTurns(
        7,
        [&] {
            // Model and proxy are made inside the measured step, so loading the tables counts
            // along with the sort.
            MaterialModel model;
            MaterialSortFilterProxyModel proxy;
            proxy.setSourceModel(&model);
            proxy.sort(MaterialModel::FirstVisitTypeColumn + 4, Qt::AscendingOrder);
            rows = proxy.rowCount();
            first = proxy.index(0, MaterialModel::NameColumn).data().toString();
        },
        [&] {
            QSqlQueryModel model;
            model.setQuery(QStringLiteral("SELECT id, code, description, alias, rate, unit, isCito FROM Materials"));
            // QSqlQueryModel reads SQLite rows in blocks; without this loop the proxy would sort
            // only the first block.
            while (model.canFetchMore())
                model.fetchMore();
            QSortFilterProxyModel proxy;
            proxy.setSourceModel(&model);
            // Column 2 of the SELECT is the description. The two first names printed below may
            // therefore differ, while the row counts should agree.
            proxy.sort(2, Qt::AscendingOrder);
            baseRows = proxy.rowCount();
            baseFirst = proxy.index(0, 2).data().toString();
        });
    std::printf("rows %d (bare %d); first \"%s\" (bare \"%s\")\n", rows, baseRows, qPrintable(first), qPrintable(baseFirst));
    std::printf("%-64s %9.1f ms\n", "materials list of 5,000 x 20 visit types, sorted by a check column", times.first);
    std::printf("%-64s %9.1f ms\n", "bare QSqlQueryModel of the rows, fetched and sorted", times.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", times.first / times.second);
    return 0;
}
