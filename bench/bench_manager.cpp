// The manager's price-list page: changing the shown version rebuilds its five Fund lists over
// 5,000 codes (1,000 of each kind) x 5 clinics x 2 versions, beside five bare SELECTs of the same
// rows and their clinic prices into QStandardItemModels, measured in turns in the same run.
// The time-slot page: a doctor with 200 schedules in one clinic and 20 in another, the schedule
// list, the grid of the latest schedule and the clash marking, beside one prepared query reading
// the same rows.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/schedules/slotschedulemodel.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace {

// Must stay a multiple of 50, the group size: 1,000 codes make 20 groups per kind, and both fill()
// and the count of bare codes in main() rely on that.
constexpr int CodesPerKind = 1000;
constexpr int Kinds = 5;
// Counts price columns, one for each clinic value fill() writes: 0, 2, 3, 4 and 5.
constexpr int Clinics = 5;

// Runs one statement on the default connection. A failure is printed and the program goes on, so a
// broken table shows up later as missing rows in the checks of main().
void exec(const QString &sql)
{
    QSqlQuery query;
    if (!query.exec(sql))
        std::printf("failed: %s\n", qPrintable(sql));
}

// Has to run before fill() and before the first ManagerDialog, which reads these tables as it
// opens.
void createTables()
{
    exec(QStringLiteral(
        "CREATE TABLE PriceList (tmpId INTEGER PRIMARY KEY AUTOINCREMENT, id INT UNSIGNED DEFAULT '0', "
        "type USMALLINT(4) NOT NULL, cat USMALLINT(4) DEFAULT '0', subCat USMALLINT(4) DEFAULT '0', "
        "code VARCHAR(16) DEFAULT '0', name VARCHAR(50) DEFAULT '', sideCount UTINYINT(1) DEFAULT '0', "
        "deleted tinyint(1) DEFAULT '0', itemChanged tinyint(1) DEFAULT '0', subCode VARCHAR(16) DEFAULT NULL, "
        "HKType INT UNSIGNED DEFAULT '0')"));
    exec(QStringLiteral("CREATE TABLE PriceListClinic (id INTEGER PRIMARY KEY AUTOINCREMENT, masterId USMALLINT(4) DEFAULT '0', "
                        "code VARCHAR(16) NOT NULL, clinicId TINYINT(4) NOT NULL, price REAL NULL, vat REAL NULL)"));
    // Allows one price for each version, code and clinic; a second insert of the same three is
    // refused.
    exec(QStringLiteral("CREATE UNIQUE INDEX CodeClinic ON PriceListClinic (masterId, code, clinicId)"));
    exec(QStringLiteral("CREATE TABLE PriceListVisitTypes (code VARCHAR(16) NOT NULL, visitTypeID UTINYINT(3) NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE PriceListMaster (id INT UNSIGNED PRIMARY KEY, validFrom INT UNSIGNED NOT NULL, "
                        "sign VARCHAR(50), comment VARCHAR(255), link VARCHAR(128), coef VARCHAR(5), imported INT UNSIGNED NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 VARCHAR(30), desc2 VARCHAR(30), desc3 VARCHAR(30), "
                        "desc4 VARCHAR(30), desc5 VARCHAR(30))"));
    exec(QStringLiteral("CREATE TABLE ClinicList (id INTEGER PRIMARY KEY, name CHAR)"));
    exec(QStringLiteral("INSERT INTO ClinicList VALUES (1,'Firma'),(2,'Kesklinn'),(3,'Tartu'),(4,'Pärnu'),(5,'Narva')"));
    // The start of validity is stored as a Julian day number. These two rows are the two versions
    // main() expects in the priceDate box.
    exec(QStringLiteral("INSERT INTO PriceListMaster VALUES (1, %1, '', '', '', '1', 0), (2, %2, '', '', '', '1.1', 0)")
             .arg(QDate(2025, 1, 1).toJulianDay())
             .arg(QDate(2026, 1, 1).toJulianDay()));
}

// Each kind: groups of 50 codes from category 2 on (the first the lists show), every code priced for the five clinics under
// both versions.
void fill()
{
    // One transaction around 5,100 list rows and 50,000 prices; without it SQLite would commit
    // each insert by itself, which is far slower.
    QSqlDatabase::database().transaction();
    QSqlQuery row, price;
    // The sub-category is a literal 0, so five values are bound, in the order of the question
    // marks.
    row.prepare(QStringLiteral("INSERT INTO PriceList (id, type, cat, subCat, code, name) VALUES (?, ?, ?, 0, ?, ?)"));
    price.prepare(QStringLiteral("INSERT INTO PriceListClinic (masterId, code, clinicId, price, vat) VALUES (?,?,?,?,0)"));
    int id = 1;
    for (int kind = 1; kind <= Kinds; ++kind) {
        // Runs for groups 0 to 19: 19 * 50 = 950 is still below 1,000, 20 * 50 is not.
        for (int group = 0; group * 50 < CodesPerKind; ++group) {
            row.addBindValue(id++);
            row.addBindValue(kind);
            row.addBindValue(2 + group);
            // A group row has the code 0, the same in every group, so only its category tells it
            // from the others. That is why bareKind() looks rows up by category and code together.
            row.addBindValue(QStringLiteral("0"));
            row.addBindValue(QStringLiteral("Rühm %1").arg(group));
            row.exec();
        }
        for (int i = 0; i < CodesPerKind; ++i) {
            // Kind 3 and i = 42 give 30042. The codes of two kinds cannot meet as long as a kind
            // has no more than 10,000.
            const QString code = QString::number(kind * 10000 + i);
            row.addBindValue(id++);
            row.addBindValue(kind);
            // Integer division puts 50 codes in a row into one category: i = 0 to 49 go to 2, i =
            // 120 goes to 4, the category of group 2.
            row.addBindValue(2 + i / 50);
            row.addBindValue(code);
            row.addBindValue(QStringLiteral("Teenus %1").arg(code));
            row.exec();
            for (int master : {1, 2}) {
                for (int clinic = 0; clinic < Clinics; ++clinic) {
                    price.addBindValue(master);
                    price.addBindValue(code);
                    // Clinic ids run 0, 2, 3, 4, 5. Id 1 gets no price rows of its own; the first
                    // column's prices are stored under 0.
                    price.addBindValue(clinic == 0 ? 0 : clinic + 1);
                    // For i = 100, clinic 2 and version 1 the price is 10 + 3 + 2 + 1 = 16.
                    // Version 2 is dearer by 1 throughout, so the two versions never show the same
                    // price for a code and clinic.
                    price.addBindValue(10.0 + i % 97 + clinic + master);
                    price.exec();
                }
            }
        }
    }
    QSqlDatabase::database().commit();
}

// One kind's rows (groups and codes) with their prices of the version into a table model: name,
// code and one column per clinic.
void bareKind(QStandardItemModel &model, int kind, int master)
{
    // The models are used again in each turn. clear() also drops the columns, so their number is
    // set anew.
    model.clear();
    model.setColumnCount(2 + Clinics);
    QSqlQuery query;
    // A code comes back once per clinic, so a kind gives 5,000 price rows and 20 group rows. The
    // version is tested in the ON clause because group rows have no price: in WHERE the test would
    // meet NULL and drop them.
    query.prepare(QStringLiteral("SELECT l.cat || '/' || l.code, l.name, c.clinicId, c.price FROM PriceList l LEFT JOIN PriceListClinic c "
                                 "ON c.code = l.code AND (c.masterId = 0 OR c.masterId = ?) WHERE l.type = ? "
                                 "ORDER BY l.cat, l.code"));
    // The version's question mark stands in the join, ahead of the kind's, so it is bound first.
    query.addBindValue(master);
    query.addBindValue(kind);
    query.exec();
    QHash<QString, int> rows;
    while (query.next()) {
        const QString code = query.value(0).toString();
        auto at = rows.constFind(code);
        // The first row of a code appends a model row, and the other four clinics find it through
        // the hash. rowCount() is read before the append, so it is the index the new row will get.
        if (at == rows.constEnd()) {
            at = rows.insert(code, model.rowCount());
            model.appendRow({new QStandardItem(query.value(1).toString()), new QStandardItem(code)});
        }
        // NULL here means the join found no price, as for the group rows; they keep only their
        // name and code.
        if (!query.value(2).isNull()) {
            const int clinic = query.value(2).toInt();
            // Columns 0 and 1 hold name and code. Clinic 0 goes to column 2, clinic 2 to column 3
            // and clinic 5 to column 6, the last one; qBound() keeps any other id inside the
            // clinic columns.
            model.setItem(*at, 2 + qBound(0, clinic == 0 ? 0 : clinic - 1, Clinics - 1),
                          new QStandardItem(QString::number(query.value(3).toDouble(), 'f', 2)));
        }
    }
}

// 200 weekly schedules of doctor 2 in clinic 2 (a week apart, ten slots each) and 20 in clinic 3.
void fillSchedules()
{
    // The timeslots table has to exist before the insert is prepared, since SQLite checks table
    // names at that point.
    CreateTables::createWorkScheduleTimeSlotList(Data::Response());
    QSqlDatabase::database().transaction();
    QSqlQuery row;
    // The doctor, the booking flag, the texts and the room are fixed in the statement, which
    // leaves six values to bind.
    row.prepare(QStringLiteral("INSERT INTO timeslots (userId, clinicId, weekDay, slotDate, slotStartTime, slotEndTime, slotType, "
                               "doubleBooking, slotDesc, slotResources, slotRoom) VALUES (2, ?, ?, ?, ?, ?, ?, 0, '', '', '101')"));
    // A Monday; the steps of 7 and 70 days below keep every schedule starting on one.
    const QDate first(2022, 1, 3);
    // All slots of one schedule carry the same start date, and weekDay alone says on which day a
    // slot falls.
    const auto add = [&](int clinic, const QDate &start, int weekDay, const QTime &from, const QTime &to, int type) {
        row.addBindValue(clinic);
        row.addBindValue(weekDay);
        row.addBindValue(start.toString(QStringLiteral("yyyy-MM-dd")));
        row.addBindValue(from.toString(QStringLiteral("hh:mm:ss.zzz")));
        row.addBindValue(to.toString(QStringLiteral("hh:mm:ss.zzz")));
        row.addBindValue(type);
        row.exec();
    };
    // 200 schedules x 5 days x 2 slots make 2,000 rows.
    for (int n = 0; n < 200; ++n) {
        for (int day = 1; day <= 5; ++day) {
            add(2, first.addDays(7 * n), day, QTime(8, 0), QTime(12, 0), 2);
            add(2, first.addDays(7 * n), day, QTime(12, 30), QTime(16, 0), 7);
        }
    }
    // Every tenth week of clinic 2 also starts a schedule here, the last in week 190 of 0 to 199.
    // Its 9:00 to 13:00 slots overlap both the morning slot and the first half hour of the
    // afternoon slot in clinic 2, which gives the clash marking something to find.
    for (int n = 0; n < 20; ++n) {
        for (int day = 1; day <= 5; ++day)
            add(3, first.addDays(70 * n), day, QTime(9, 0), QTime(13, 0), 2);
    }
    QSqlDatabase::database().commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // An in-memory database lasts only as long as its connection. This is the default connection,
    // so every QSqlQuery made without a database uses it.
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    createTables();
    fill();
    Model cache;

    // The window opens its price page at once (no page stored yet): version 1 is shown.
    ManagerDialog window;
    window.resize(1300, 870);
    auto *versions = window.findChild<QComboBox *>(QStringLiteral("priceDate"));
    if (!versions || versions->count() != 2) {
        std::printf("the price page shows no versions\n");
        return 1;
    }
    // The window starts at index 0, so the first change goes to 1 and later ones alternate.
    // Setting the index already shown would emit no change signal, and nothing would be rebuilt or
    // measured.
    int next = 1;
    QStandardItemModel bare[Kinds];
    const auto times = Bench::medianInTurns(
        9,
        [&] {
            versions->setCurrentIndex(next);
            next = 1 - next;
        },
        [&] {
            // 1 + next turns the index 0 or 1 into the version id 1 or 2. Both versions have the
            // same number of rows, so the bare work is equal whichever is read.
            for (int kind = 1; kind <= Kinds; ++kind)
                bareKind(bare[kind - 1], kind, 1 + next);
        });

    // Both really built the lists: every code in every view.
    int shownCodes = 0;
    // In the views the codes are children of their groups, so adding up the children leaves the
    // groups out.
    for (const char *name : {"treeType1", "treeType2", "treeType3", "treeType4", "treeType5"}) {
        QAbstractItemModel *model = window.findChild<QTreeView *>(QLatin1String(name))->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shownCodes += model->rowCount(model->index(r, 0));
    }
    int bareCodes = 0;
    // The bare models are flat: 1,020 rows less the 20 group rows leave 1,000 codes.
    for (const QStandardItemModel &model : bare)
        bareCodes += model.rowCount() - CodesPerKind / 50;
    std::printf("codes shown %d, bare %d\n", shownCodes, bareCodes);
    std::printf("%-64s %9.1f ms\n", "version change, five price lists of 1,000 codes x 5 clinics", times.first);
    std::printf("%-64s %9.1f ms\n", "five bare SELECTs into QStandardItemModels", times.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", times.first / times.second);
    // Either side missing a code of the 5,000 fails the run, as its time would then cover less
    // work. The ratio itself does not.
    if (shownCodes != Kinds * CodesPerKind || bareCodes != Kinds * CodesPerKind)
        return 1;

    // The time-slot page over a doctor's long history; the link stays down (its failed document
    // list speaks to the recorder, not to a box).
    RecordingNotifier notifier;
    // Filled before slotWindow is made, in the same database as the price lists.
    fillSchedules();
    FakeHost host;
    host.serverValues.insert("WorkSchedule/v3enabled", true);
    Data::Clinic own;
    // Clinic 2 is the one with 200 schedules; the 20 in clinic 3 are the other clinic's.
    own.setId(2);
    host.currentClinic = own;
    Socket link(&host);
    Data::User doctor;
    // The same id as the userId in the timeslots rows, which ties this doctor to the schedules.
    doctor.setId(2);
    doctor.setFirstName(QStringLiteral("Mari"));
    doctor.setLastName(QStringLiteral("Maasikas"));
    cache.doctorListModel()->setUsers(Data::UserList{doctor});
    // With OR IGNORE a pair that is already there does not count as a failure.
    exec(QStringLiteral("INSERT OR IGNORE INTO DoctorClinicList (userId, clinicId) VALUES (2, 2)"));
    ManagerDialog slotWindow;
    slotWindow.tabChanged(6);
    auto *schedules = slotWindow.findChild<QTreeView *>(QStringLiteral("v3scheduleList"));
    auto *grid = slotWindow.findChild<SlotScheduleView *>(QStringLiteral("slotView"));
    slotWindow.findChild<QAbstractButton *>(QStringLiteral("buttonV3alterSchedule"))->click();
    // setChecked() emits toggled() but not clicked(). The measured run calls
    // v3_initConflictMarking() itself in each turn.
    slotWindow.findChild<QAbstractButton *>(QStringLiteral("buttonV3conflicts"))->setChecked(true);
    // Overwritten in every measured run; the values of the last one are printed and decide the
    // exit code.
    int slotCells = 0;
    int clashCells = 0;
    const auto slotTimes = Bench::medianInTurns(
        9,
        [&] {
            // The order matters: the list is rebuilt first, then its last row is selected to load
            // the grid, and only then are clashes marked on the cells loaded.
            slotWindow.v3updateSlotScheduleList(QDate(), true);
            // With 200 schedules this is row 199. ClearAndSelect replaces whatever was selected
            // before.
            schedules->selectionModel()->select(schedules->model()->index(schedules->model()->rowCount() - 1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            slotWindow.v3_initConflictMarking();
            slotCells = grid->slotModel()->m_slots.size();
            clashCells = grid->slotModel()->m_conflicts.size();
        },
        [&] {
            // Reads the schedules of both clinics, 2,000 + 100 = 2,100 rows, as the clash marking
            // needs the other clinic's slots too.
            QSqlQuery query;
            query.prepare(QStringLiteral("SELECT * FROM timeslots WHERE userId = ? AND weekDay > 0 ORDER BY clinicId, slotDate"));
            query.addBindValue(2);
            query.exec();
            // SQLite hands over rows as next() steps through them, so the empty loop is what makes
            // the query read them all.
            while (query.next()) {
            }
        });
    std::printf("schedules listed %d, cells of the latest %d, clashing cells %d\n", schedules->model()->rowCount(), slotCells,
                clashCells);
    std::printf("%-64s %9.1f ms\n", "time slots: 200 schedules listed, grid loaded, clashes marked", slotTimes.first);
    std::printf("%-64s %9.1f ms\n", "one prepared query of the same rows", slotTimes.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", slotTimes.first / slotTimes.second);
    // Exactly 200 listed schedules are required, so the 20 of clinic 3 must not be in the list; an
    // empty grid or no clashes also fails the run.
    return schedules->model()->rowCount() == 200 && slotCells > 0 && clashCells > 0 ? 0 : 1;
}
