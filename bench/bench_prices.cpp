// Price look-ups and editors over large cached price lists, each beside a bare baseline in the
// same run: a code's price over 20,000 codes x 5 clinics x 2 masters beside one bare SELECT,
// prepared once, run per look-up; the price-list tree of 5,000 codes x 5 clinics beside one SELECT of their
// rows; a key typed into a code cell until its filtered popup shows, over 10,000 completer rows,
// beside the same list filtered by a bare QSortFilterProxyModel into a popup view; a key typed into the
// personal settings' service search over 5,000 services, beside a bare QSortFilterProxyModel over the
// same tree, and the memory over 1,000 such keys.

#include "bench/benchtiming.h"
#include "client/src/bills/pricelistmodel.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/bills/priceentry.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/usersettings/usersettingsdialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

void exec(const QString &sql)
{
    QSqlQuery query;
    query.exec(sql);
}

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
    exec(QStringLiteral("CREATE UNIQUE INDEX CodeClinic ON PriceListClinic (masterId, code, clinicId)"));
    exec(QStringLiteral("CREATE TABLE PriceListVisitTypes (code VARCHAR(16) NOT NULL, visitTypeID UTINYINT(3) NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE PriceListMaster (id INT UNSIGNED PRIMARY KEY, validFrom INT UNSIGNED NOT NULL, "
                        "sign VARCHAR(50), comment VARCHAR(255), link VARCHAR(128), coef VARCHAR(5), imported INT UNSIGNED NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE visitTypes (code VARCHAR(5), desc1 VARCHAR(30), desc3 VARCHAR(30), desc5 VARCHAR(30))"));
    exec(QStringLiteral("CREATE TABLE ClinicList (id INTEGER PRIMARY KEY, name CHAR)"));
    exec(QStringLiteral("INSERT INTO ClinicList VALUES (1,'Firma'),(2,'Kesklinn'),(3,'Tartu'),(4,'Pärnu'),(5,'Narva')"));
    exec(QStringLiteral("INSERT INTO PriceListMaster VALUES (1, %1, '', '', '', '1', 0), (2, %2, '', '', '', '1.1', 0)")
             .arg(QDate(2024, 1, 1).toJulianDay())
             .arg(QDate(2025, 1, 1).toJulianDay()));
}

// `codes` codes of type 1 in groups of 50, priced for clinics 1 to 5 under masters 1 and 2.
void fill(int codes)
{
    QSqlDatabase::database().transaction();
    QSqlQuery row, price;
    row.prepare(QStringLiteral("INSERT INTO PriceList (id, type, cat, subCat, code, name) VALUES (?, 1, ?, 0, ?, ?)"));
    price.prepare(QStringLiteral("INSERT INTO PriceListClinic (masterId, code, clinicId, price, vat) VALUES (?,?,?,?,0.22)"));
    for (int group = 0; group * 50 < codes; ++group) {
        row.bindValue(0, 100000 + group);
        row.bindValue(1, group % 250);
        row.bindValue(2, QStringLiteral("0"));
        row.bindValue(3, QStringLiteral("Rühm %1").arg(group));
        row.exec();
    }
    for (int i = 0; i < codes; ++i) {
        const QString code = QString::number(100000 + i);
        row.bindValue(0, i + 1);
        row.bindValue(1, (i / 50) % 250);
        row.bindValue(2, code);
        row.bindValue(3, QStringLiteral("Teenus number %1").arg(i));
        row.exec();
        for (int master : {1, 2}) {
            for (int clinic = 1; clinic <= 5; ++clinic) {
                price.bindValue(0, master);
                price.bindValue(1, code);
                price.bindValue(2, clinic);
                price.bindValue(3, 10.0 + i % 97 + clinic);
                price.exec();
            }
        }
    }
    QSqlDatabase::database().commit();
}

void reset()
{
    exec(QStringLiteral("DELETE FROM PriceList"));
    exec(QStringLiteral("DELETE FROM PriceListClinic"));
}

void line(const char *what, double ms, const char *baseline, double baseMs, double goal)
{
    std::printf("%-64s %9.1f ms\n", what, ms);
    std::printf("%-64s %9.1f ms\n", baseline, baseMs);
    std::printf("ratio %.2f (goal <= %g)\n", ms / baseMs, goal);
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The offscreen platform complains at every popup it shows; the timings stay readable without.
QtMessageHandler defaultHandler = nullptr;

void quietPopups(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietPopups);
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    createTables();

    fill(20000);
    const QDate day(2025, 6, 1);
    const int lookups = 20000;
    const auto lookup = Bench::medianInTurns(
        5,
        [&] {
            for (int i = 0; i < lookups; ++i)
                Prices::clinicPriceForCode(QByteArray::number(100000 + i), 40, quint8(1 + i % 5), QString(), day);
        },
        [&] {
            // As plain Qt code would look prices up: one forward-only statement prepared once, bound
            // per code, reading the code's rows of the general list and of the master in force on
            // the day (two index seeks) and the values of each row.
            QSqlQuery query;
            query.setForwardOnly(true);
            query.prepare(QStringLiteral("SELECT clinicId, price FROM PriceListClinic WHERE masterId = 0 AND code = ? "
                                         "UNION ALL SELECT clinicId, price FROM PriceListClinic WHERE masterId = "
                                         "(SELECT id FROM (SELECT id, max(validFrom) FROM PriceListMaster WHERE validFrom <= ?)) "
                                         "AND code = ?"));
            const qint64 julian = day.toJulianDay();
            double sum = 0;
            for (int i = 0; i < lookups; ++i) {
                const QString code = QString::number(100000 + i);
                query.bindValue(0, code);
                query.bindValue(1, julian);
                query.bindValue(2, code);
                query.exec();
                while (query.next())
                    sum += query.value(0).toUInt() + query.value(1).toDouble();
            }
            Q_UNUSED(sum)
        });
    line("clinicPriceForCode, 20,000 look-ups (20,000 codes x 5 clinics x 2)", lookup.first,
         "bare SELECT prepared once, run per look-up", lookup.second, 1.5);

    reset();
    fill(5000);
    const auto tree = Bench::medianInTurns(
        5, [] { PriceListModel model(2, 1, 0); },
        [] {
            QSqlQuery query;
            query.prepare(QStringLiteral("SELECT l.*, c.clinicId, c.price FROM PriceList l LEFT JOIN PriceListClinic c "
                                         "ON c.code = l.code AND (c.masterId = 0 OR c.masterId = ?) WHERE l.type = 1"));
            query.bindValue(0, 2);
            query.exec();
            while (query.next()) {
            }
        });
    line("PriceListModel of 5,000 codes x 5 clinics", tree.first, "one SELECT of their rows", tree.second, 3);

    reset();
    fill(10000);
    exec(QStringLiteral("DELETE FROM PriceListClinic WHERE masterId = 1"));
    Model holder;
    PriceListCompleter completer(2, false, false);
    QLineEdit edit;
    edit.setCompleter(&completer);
    edit.show();

    // The baseline: the same list filtered by a bare proxy into the same kind of popup, on every
    // edit of its own line.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(completer.model());
    proxy.setFilterKeyColumn(2);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTreeView bareView;
    bareView.setWindowFlags(Qt::Popup);
    bareView.setRootIsDecorated(false);
    bareView.header()->hide();
    bareView.setFixedHeight(200);
    bareView.setModel(&proxy);
    for (int hidden : {3, 4, 5, 6, 8})
        bareView.setColumnHidden(hidden, true);
    QLineEdit bareEdit;
    QObject::connect(&bareEdit, &QLineEdit::textEdited, &bareView, [&](const QString &text) {
        proxy.setFilterFixedString(text);
        if (proxy.rowCount() == 0) {
            bareView.hide();
            return;
        }
        bareView.move(bareEdit.mapToGlobal(QPoint(0, bareEdit.height())));
        bareView.resize(400, 200);
        bareView.show();
    });
    bareEdit.show();

    // What the cell holds and the key typed next: matches everywhere, in a few hundred rows, in a
    // handful, in one near the end, and nowhere (the whole list read to find none).
    const QList<QPair<QString, QChar>> keys{{QString(), QLatin1Char('t')},
                                           {QStringLiteral("numbe"), QLatin1Char('r')},
                                           {QStringLiteral("number 12"), QLatin1Char('3')},
                                           {QStringLiteral("number 999"), QLatin1Char('9')},
                                           {QStringLiteral("teenus"), QLatin1Char('x')}};
    auto type = [](QLineEdit &line, QChar key) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(&line, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(&line, &release);
        // Until the popup is laid out and painted.
        QCoreApplication::processEvents();
    };
    std::printf("completer rows: %d\n", completer.model()->rowCount());
    double completerTotal = 0;
    double bareTotal = 0;
    for (const auto &key : keys) {
        const QString typed = key.first + key.second;
        auto prepare = [&] {
            // Each key is typed afresh: no earlier result of the completer helps it (its engine,
            // with its cache of earlier prefixes, is made again).
            completer.popup()->hide();
            bareView.hide();
            completer.setCaseSensitivity(Qt::CaseSensitive);
            completer.setCaseSensitivity(Qt::CaseInsensitive);
            edit.setText(key.first);
            bareEdit.setText(key.first);
            proxy.setFilterFixedString(key.first);
            QCoreApplication::processEvents();
        };
        const auto times = Bench::medianInTurns(
            9, prepare, [&] { type(edit, key.second); }, [&] { type(bareEdit, key.second); });
        // Both really filtered: the same matches, the popup shown when there are any.
        prepare();
        type(edit, key.second);
        type(bareEdit, key.second);
        const int matches = completer.completionCount();
        std::printf("  \"%s\": %6.2f ms, bare %6.2f ms; %d matches (bare %d), popup %s (bare %s)\n", qPrintable(typed),
                    times.first, times.second, matches, proxy.rowCount(),
                    completer.popup()->isVisible() ? "shown" : "hidden", bareView.isVisible() ? "shown" : "hidden");
        if (completer.completionPrefix() != typed || matches != proxy.rowCount()) {
            std::printf("the completer did not filter \"%s\"\n", qPrintable(typed));
            return 1;
        }
        completerTotal += times.first;
        bareTotal += times.second;
    }
    line("typed key to the filtered popup, code completer over 10,000 rows", completerTotal,
         "bare QSortFilterProxyModel into a popup view", bareTotal, 1.5);

    // The service search of the personal settings: a name typed key by key into the page's search,
    // beside a bare proxy over the same tree (keeping the groups of matches, as the page does) into
    // a tree view, both laid out and painted after every key.
    reset();
    fill(5100);
    UserSettingsDialog dialog;
    dialog.resize(1000, 700);
    dialog.show();
    dialog.currentChanged(UserSettingsDialog::Services);
    auto *search = dialog.findChild<QLineEdit *>(QStringLiteral("serviceSearchDesc"));
    auto *services = dialog.findChild<QTreeView *>(QStringLiteral("servicesThreeView"));
    PriceListModel bareTree(Prices::currentPriceListMasterId(QDate::currentDate()), 1, 2);
    QSortFilterProxyModel treeProxy;
    treeProxy.setSourceModel(&bareTree);
    treeProxy.setRecursiveFilteringEnabled(true);
    treeProxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTreeView bareTreeView;
    bareTreeView.resize(480, 600);
    bareTreeView.setModel(&treeProxy);
    QLineEdit bareSearch;
    QObject::connect(&bareSearch, &QLineEdit::textEdited, &bareTreeView, [&](const QString &text) {
        treeProxy.setFilterFixedString(text);
        bareTreeView.expandToDepth(0);
    });
    bareTreeView.show();
    bareSearch.show();
    const QString name = QStringLiteral("number 12");
    auto typeName = [&](QLineEdit &line) {
        for (const QChar key : name)
            type(line, key);
    };
    const auto searchTimes = Bench::medianInTurns(
        7,
        [&] {
            search->clear();
            bareSearch.clear();
            treeProxy.setFilterFixedString(QString());
            QCoreApplication::processEvents();
        },
        [&] { typeName(*search); }, [&] { typeName(bareSearch); });
    // Both really filtered: the page keeps every group (blank codes always show), the bare proxy
    // only the groups with a match; the services shown are the same.
    search->clear();
    bareSearch.clear();
    typeName(*search);
    typeName(bareSearch);
    int shown = 0;
    for (int row = 0; row < services->model()->rowCount(); ++row)
        shown += services->model()->rowCount(services->model()->index(row, 0));
    int bareShown = 0;
    for (int row = 0; row < treeProxy.rowCount(); ++row)
        bareShown += treeProxy.rowCount(treeProxy.index(row, 0));
    std::printf("services shown for \"%s\": %d (bare %d)\n", qPrintable(search->text()), shown, bareShown);
    if (shown != bareShown || shown == 0) {
        std::printf("the service search did not filter\n");
        return 1;
    }
    line("keys of a service search over 5,000 services, personal settings", searchTimes.first,
         "bare QSortFilterProxyModel over the same tree", searchTimes.second, 1.5);
    search->clear();
    for (int i = 0; i < 100; ++i)
        type(*search, QLatin1Char(i % 2 ? '1' : '2'));
    const long before = residentKb();
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 9)
            search->clear();
        else
            type(*search, QLatin1Char('0' + i % 10));
    }
    std::printf("memory over 1,000 keys of the service search: %+ld KB\n", residentKb() - before);
    return 0;
}
