// The work-code picker's filter over a long price list: one keystroke in its filter over 5,000
// codes until the code list is repainted, beside a bare QSortFilterProxyModel filtering one column
// of the same rows in a plain tree view.

#include "bench/benchtiming.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

namespace {

// Each code gets one row in PriceList, PriceListClinic and PriceListVisitTypes, so seeding makes
// 15,000 inserts.
const int Codes = 5000;

// Runs one statement on the default connection, binding values to the question marks by position
// from 0. A failure is printed to stderr with its SQL and the run goes on.
void exec(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query;
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "failed: %s\n", qPrintable(sql));
}

// Needs the default connection open and none of these tables present, since the CREATE statements
// have no IF NOT EXISTS.
void seed()
{
    exec(QStringLiteral("CREATE TABLE PriceList (tmpId INTEGER PRIMARY KEY AUTOINCREMENT, id INT DEFAULT 0, type INT, "
                        "cat INT DEFAULT 0, subCat INT DEFAULT 0, code VARCHAR(16), name VARCHAR(50), sideCount INT DEFAULT 0, "
                        "deleted INT DEFAULT 0, itemChanged INT DEFAULT 0, subCode VARCHAR(16), HKType INT DEFAULT 0)"));
    exec(QStringLiteral("CREATE TABLE PriceListClinic (id INTEGER PRIMARY KEY AUTOINCREMENT, masterId INT, code VARCHAR(16), "
                        "clinicId INT, price REAL, vat REAL)"));
    exec(QStringLiteral("CREATE TABLE PriceListVisitTypes (code VARCHAR(16), visitTypeID INT)"));
    exec(QStringLiteral("CREATE TABLE PriceListMaster (id INT PRIMARY KEY, validFrom INT, sign TEXT, comment TEXT, link TEXT, "
                        "coef TEXT, imported INT)"));
    exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 TEXT, desc2 TEXT, desc3 TEXT, desc4 TEXT, desc5 TEXT)"));
    exec(QStringLiteral("CREATE TABLE favoriteList (localId INTEGER PRIMARY KEY AUTOINCREMENT, id INT, typeId INT, alias TEXT, "
                        "text TEXT, forder INT DEFAULT 0, altered INT DEFAULT 0)"));
    exec(QStringLiteral("CREATE TABLE Materials (id INTEGER, code TEXT, description TEXT, alias TEXT, rate TEXT, unit TEXT, "
                        "isCito INTEGER)"));
    exec(QStringLiteral("CREATE TABLE Materials_byVisitType (visitType INT, code TEXT)"));
    exec(QStringLiteral("CREATE TABLE materialUnits (code TEXT, desc2 TEXT)"));
    // The date is stored as a Julian day number, 2458850 here, and lies before the appointment's
    // day in 2025. The id 1 is the masterId that the price rows below carry.
    exec(QStringLiteral("INSERT INTO PriceListMaster VALUES (1, ?, '', '', '', '1', 0)"), {QDate(2020, 1, 1).toJulianDay()});
    exec(QStringLiteral("INSERT INTO visitTypes VALUES ('1', 'Ravi', '', '1', '0', '0')"));
    // One transaction around the loop spares SQLite a commit to the file for every insert.
    QSqlDatabase::database().transaction();
    for (int i = 0; i < Codes; ++i) {
        // Codes run from 10000 to 14999, so all have five digits and none repeats.
        const QString code = QStringLiteral("%1").arg(10000 + i);
        // The running number in the name decides what the filter finds: "teenus 12" fits 12, 120
        // to 129 and 1200 to 1299, 111 names, while "teenus 123" fits 123 and 1230 to 1239, 11
        // names.
        exec(QStringLiteral("INSERT INTO PriceList (type, cat, subCat, code, name, HKType) VALUES (1, 2, 1, ?, ?, 2)"),
             {code, QStringLiteral("Teenus %1 hammastele").arg(i)});
        exec(QStringLiteral("INSERT INTO PriceListClinic (masterId, code, clinicId, price) VALUES (1, ?, 0, ?)"),
             {code, 10 + i % 90});
        // Visit type 1 is also the one set on the appointment and on the plain model in main.
        exec(QStringLiteral("INSERT INTO PriceListVisitTypes VALUES (?, 1)"), {code});
    }
    QSqlDatabase::database().commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication is constructed, which is when Qt loads its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    // Added without a connection name, this becomes the default connection that exec() and seed()
    // use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    Model model;
    seed();

    Data::Patient patient;
    patient.setCountry(49);
    Data::Appoint appoint(1, QDate(2025, 5, 5), patient);
    appoint.setAppProfile("A36");
    appoint.setAppType(1);
    WorkMaterialsView picker;
    picker.resize(900, 600);
    // The widget must be visible, because repaint() does nothing on a hidden one.
    picker.show();
    picker.setAppoint(appoint);
    picker.changeServices(0);
    QTreeView *pickerList = picker.codesView();

    PriceListVisitModel plain;
    plain.setDate(appoint.appDate());
    plain.setVisitType(1);
    QSortFilterProxyModel bare;
    bare.setSourceModel(&plain);
    // Columns count from 0, so this is the fourth.
    bare.setFilterKeyColumn(3);
    // The typed text is in lower case while the seeded names begin with a capital.
    bare.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTreeView bareList;
    bareList.setModel(&bare);
    bareList.setUniformRowHeights(true);
    // Equal sizes keep the painting work of the two lists comparable.
    bareList.resize(pickerList->size());
    bareList.show();
    // Delivers the pending show and layout events now, so that they don't fall into the first
    // measured turn.
    app.processEvents();
    std::printf("rows: picker %d, bare %d\n", pickerList->model()->rowCount(), bare.rowCount());

    // One keystroke: "teenus 12" becomes "teenus 123".
    const auto keystroke = Bench::medianInTurns(
        15,
        [&] {
            // Puts both lists back to the shorter text and paints them, so each turn starts from
            // the same state. Without this, setting "teenus 123" again would change nothing in the
            // field.
            picker.filterEdit()->setText(QStringLiteral("teenus 12"));
            bare.setFilterFixedString(QStringLiteral("teenus 12"));
            pickerList->viewport()->repaint();
            bareList.viewport()->repaint();
        },
        [&] {
            picker.filterEdit()->setText(QStringLiteral("teenus 123"));
            // repaint() paints at once, where update() would leave the painting to the event loop,
            // after the step has ended.
            pickerList->viewport()->repaint();
        },
        [&] {
            bare.setFilterFixedString(QStringLiteral("teenus 123"));
            bareList.viewport()->repaint();
        });
    // The ratio is picker time over bare time: 6 ms against 4 ms gives 1.50. The goal is only
    // printed and does not affect the exit code.
    std::printf("filter keystroke over %d codes: picker %.2f ms, bare proxy %.2f ms, ratio %.2f (goal <= 1.5)\n", Codes,
                keystroke.first, keystroke.second, keystroke.first / keystroke.second);
    // Back to the whole list: every row passes again.
    const auto cleared = Bench::medianInTurns(
        15,
        [&] {
            // Narrows both lists again before each turn, so that clearing has rows to bring back.
            picker.filterEdit()->setText(QStringLiteral("teenus 123"));
            bare.setFilterFixedString(QStringLiteral("teenus 123"));
        },
        [&] {
            picker.filterEdit()->clear();
            pickerList->viewport()->repaint();
        },
        [&] {
            // An empty pattern matches everything, so the bare proxy goes from the few matching
            // rows back to its full source.
            bare.setFilterFixedString(QString());
            bareList.viewport()->repaint();
        });
    std::printf("filter cleared over %d codes: picker %.2f ms, bare proxy %.2f ms, ratio %.2f (goal <= 1.5)\n", Codes, cleared.first,
                cleared.second, cleared.first / cleared.second);
    return 0;
}
