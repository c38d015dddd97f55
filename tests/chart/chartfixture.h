/*
 * Sets up what chart tests share: an in-memory SQLite database with known actions, a set of teeth
 * that frees itself, and a dialog for watching where the Return key goes. A ChartDatabase must be
 * alive before any of its static helpers run, because they use the default connection it opens.
 * fillCatalogue then creates the tables and inserts the actions and their groups, and the chart
 * code can read them through the same connection.
 */
#pragma once

// A throw-away cache on Qt's default connection holding a small tooth-action catalogue, and a
// chart built over it.

#include "client/src/chart/sharedtoothdata.h"

#include <QDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

// Filled from brace lists, so the values follow the order of the members; moving a member shifts
// the values in every row of the catalogue.
struct CatalogueRow
{
    int group, id;
    // Name and description are read as UTF-8, since they hold letters such as ä and õ; the colour
    // is plain "#rrggbb" text. A null image means the action has none.
    const char *name, *desc, *color, *image;
    int rhk, order, menu;
};

// Owns the default connection for as long as it lives, so keep one at a time: adding a connection
// under a name already in use replaces the earlier one.
struct ChartDatabase
{
    ChartDatabase()
    {
        // Added without a name, which makes it the default connection: every QSqlQuery built
        // without a database, here or in the chart code, reaches these tables.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        // The data lives only in this connection and is gone once it closes, so no test finds rows
        // of an earlier one.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
    }
    ~ChartDatabase()
    {
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns that the
            // connection is still in use when a QSqlDatabase for it is alive at that point.
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // A failed statement is printed and answered with false, but does not fail the test by itself;
    // a test that depends on the statement has to check the result.
    static bool exec(const QString &sql)
    {
        QSqlQuery query;
        if (!query.exec(sql))
            qWarning() << sql;
        return query.isActive();
    }

    // The tables as the cache makes them; unique = false lets a test store the same action twice.
    static void createTables(bool unique = true)
    {
        // Dropping first lets a test call this again on the same connection and start with empty
        // catalogue tables. The temporary table below is only created when absent, so its rows
        // survive a second call.
        exec(QStringLiteral("DROP TABLE IF EXISTS toothActions"));
        exec(QStringLiteral("DROP TABLE IF EXISTS toothActionGroups"));
        exec(QStringLiteral("CREATE TABLE toothActions (`actionGroupID` UTINYINT(2) NOT NULL, `actionID` UTINYINT(2) "
                            "NOT NULL, `name` VARCHAR(50), `desc` VARCHAR(50), `color` CHAR(7), `image` CHAR(20), `rhk` UINT(6) "
                            "DEFAULT NULL, `hidden` UTINYINT(1), `order` UTINYINT(2), `menuId` UTINYINT(1))"));
        // With the index in place, adding a group and action pair that is already stored fails the
        // check in addAction.
        if (unique)
            exec(QStringLiteral("CREATE UNIQUE INDEX toothActionsPrimary ON toothActions (`actionGroupID`, `actionID`)"));
        exec(QStringLiteral("CREATE TABLE toothActionGroups (`code` VARCHAR(5), `desc1` VARCHAR(255), `desc2` VARCHAR(255), "
                            "`desc3` VARCHAR(255))"));
        exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS toothImageData (`patientID` UINT(8) NOT NULL, `appID` UINT(8) NOT NULL, "
            "`appDoc` UINT(4) NOT NULL, `appDateTime` DATETIME NOT NULL, `typeID` UTINYINT(1) NOT NULL, "
            "`objectID` UTINYINT(2) NOT NULL, `toothID` UTINYINT(2) NOT NULL, `actionGroupID` UTINYINT(2) NOT NULL, "
            "`sideID` UTINYINT(2) NOT NULL, `actionID` UTINYINT(2) NOT NULL)"));
    }

    static void addAction(const CatalogueRow &row)
    {
        QSqlQuery query;
        // No columns are named, so the ten values must be bound in the order of the CREATE TABLE
        // statement; a column added there needs a place here too.
        query.prepare(QStringLiteral("INSERT INTO toothActions VALUES(?,?,?,?,?,?,?,?,?,?)"));
        query.addBindValue(row.group);
        query.addBindValue(row.id);
        query.addBindValue(QString::fromUtf8(row.name));
        query.addBindValue(QString::fromUtf8(row.desc));
        query.addBindValue(QString::fromLatin1(row.color));
        // Without an image a typed null is bound, so the column holds NULL and not an empty value;
        // otherwise the image's name is stored as bytes, not as text.
        query.addBindValue(row.image ? QVariant(QByteArray(row.image)) : QVariant(QVariant::ByteArray));
        query.addBindValue(row.rhk);
        // The hidden column, which CatalogueRow has no member for: every action added here is a
        // visible one.
        query.addBindValue(0);
        query.addBindValue(row.order);
        query.addBindValue(row.menu);
        QVERIFY(query.exec());
    }

    // The code is stored as text, the name goes into desc1 and the order key into desc3.
    static void addGroup(int code, const char *name, const char *orderKey)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO toothActionGroups VALUES(?,?,?,?)"));
        query.addBindValue(QString::number(code));
        query.addBindValue(QString::fromUtf8(name));
        query.addBindValue(QString());
        query.addBindValue(QString::fromLatin1(orderKey));
        QVERIFY(query.exec());
    }

    // The catalogue the chart tests draw with: every group the items and the menu rules name.
    static void fillCatalogue()
    {
        // Starts the catalogue over, so actions a test adds itself must come after this call. The
        // tables get their unique index, so a pair of group and id may stand only once in the list
        // below.
        createTables();
        // Read {1, 1, "K", "Kaaries", "#ff0000", nullptr, 1, 1, 1} as group 1, action 1, its short
        // name and description, red, no image, then rhk, order and menu. Order is separate from
        // the id: action 5 of group 2 has order 2.
        const CatalogueRow rows[] = {
            {1, 0, "", "Terve", "#ffffff", nullptr, 0, 0, 1},      {1, 1, "K", "Kaaries", "#ff0000", nullptr, 1, 1, 1},
            {1, 2, "T", "Täidis", "#0000ff", nullptr, 0, 2, 1},     {1, 3, "SK", "Sekundaarne", "#800080", nullptr, 0, 3, 1},
            {2, 0, "", "Puudub", "#ffffff", nullptr, 0, 0, 1},      {2, 1, "", "Plomb", "#00ff00", nullptr, 0, 1, 1},
            {2, 5, "", "Silant", "#ffff00", nullptr, 0, 2, 1},      {2, 255, "", "Korda", "#00ff00", nullptr, 0, 3, 1},
            {3, 0, "", "Paigas", "#ffffff", nullptr, 0, 0, 2},      {3, 1, "", "Nihkunud", "#ffffff", nullptr, 0, 1, 2},
            {3, 3, "", "Eemaldatud", "#000000", "extraction", 0, 3, 2},
            {3, 4, "", "Puuduv", "#808080", "missing", 0, 4, 2},    {3, 5, "", "Vahetus", "#ffffff", nullptr, 0, 5, 2},
            {4, 0, "", "Kroonita", "#ffffff", nullptr, 0, 0, 2},    {4, 1, "", "Metallkroon", "#ffd700", "crown", 0, 1, 2},
            {4, 2, "", "Keraamiline", "#c0c0c0", nullptr, 0, 2, 2}, {4, 5, "", "Ajutine", "#ff8000", nullptr, 0, 3, 2},
            {4, 6, "", "Fassett", "#fff0f0", nullptr, 0, 4, 2},     {4, 9, "", "Kroon puudub", "#ffffff", nullptr, 0, 5, 2},
            {4, 255, "", "Korda", "#ff8000", nullptr, 0, 6, 2},
            {5, 0, "", "Sillata", "#ffffff", nullptr, 0, 0, 2},     {5, 1, "", "Sild", "#b0b0b0", "bridge", 0, 1, 2},
            {5, 3, "", "Vahelüli", "#b0b0b0", nullptr, 0, 2, 2},    {5, 6, "", "Sild paremale", "#fff68f", nullptr, 0, 3, 2},
            {5, 7, "", "Sild vasakule", "#fff68f", nullptr, 0, 4, 2}, {5, 8, "", "Ankur", "#fff68f", nullptr, 0, 5, 2},
            {6, 0, "", "Kulumiseta", "#ffffff", nullptr, 0, 0, 2},  {6, 1, "E1", "Erosioon 1", "#ffffff", nullptr, 0, 1, 2},
            {6, 2, "E2", "Erosioon 2", "#ffffff", nullptr, 0, 2, 2}, {6, 3, "E3", "Erosioon 3", "#ffffff", nullptr, 0, 3, 2},
            {6, 4, "", "Murd", "#ffffff", "fracture", 0, 4, 2},     {6, 6, "", "Kiil", "#ffffff", nullptr, 0, 5, 2},
            {6, 7, "A1", "Atritsioon 1", "#ffffff", nullptr, 0, 6, 2}, {6, 10, "B1", "Abrasioon 1", "#ffffff", nullptr, 0, 7, 2},
            {6, 12, "B3", "Abrasioon 3", "#ffffff", nullptr, 0, 8, 2},
            {7, 0, "", "Proteesita", "#ffffff", nullptr, 0, 0, 2},  {7, 1, "", "Osaprotees", "#ffb6c1", "prosthesis", 0, 1, 2},
            {7, 3, "", "Kinnitus", "#ffb6c1", nullptr, 0, 2, 2},    {7, 4, "", "Täisprotees", "#ffc0cb", nullptr, 0, 3, 2},
            {9, 0, "", "Juur terve", "#ffffff", nullptr, 0, 0, 3},  {9, 1, "", "Implantaat", "#ffffff", "implant", 0, 1, 3},
            {9, 2, "", "Juur", "#ffffff", "root", 0, 2, 3},         {9, 3, "", "Juureta", "#ffffff", nullptr, 0, 3, 3},
            {9, 4, "R", "Resorptsioon", "#ffffff", nullptr, 0, 4, 3}, {9, 5, "", "Resektsioon", "#ffffff", nullptr, 0, 5, 3},
            {9, 6, "", "Lühike", "#ffffff", nullptr, 0, 6, 3},
            {10, 1, "", "Lahas", "#3060c0", "connect", 0, 1, 2},
            {11, 0, "", "Vaatlus", "#ffffff", nullptr, 0, 0, 3},
            {13, 0, "", "Vööta", "#ffffff", nullptr, 0, 0, 2},      {13, 1, "", "Vöö", "#aaaaff", nullptr, 0, 1, 2},
            {14, 0, "", "Lukuta", "#ffffff", nullptr, 0, 0, 2},     {14, 1, "", "Lukk", "#999999", "lock", 0, 1, 2},
            {14, 2, "", "Lukk 2", "#888888", nullptr, 0, 2, 2},
            {15, 0, "", "Lukuta", "#ffffff", nullptr, 0, 0, 2},     {15, 1, "", "Lukk", "#777777", "lock", 0, 1, 2},
            {15, 2, "", "Lukk 2", "#666666", nullptr, 0, 2, 2},
            {16, 0, "", "Tipuni", "#ffffff", nullptr, 0, 0, 3},     {16, 1, "", "Tipu põletik", "#e00000", nullptr, 4, 1, 3},
            {18, 0, "", "Kanalita", "#ffffff", nullptr, 0, 0, 3},   {18, 1, "", "Avatud", "#ff00ff", nullptr, 0, 1, 3},
            {18, 2, "", "Osaline", "#ff80ff", nullptr, 0, 2, 3},
            {19, 0, "", "Täitmata", "#ffffff", nullptr, 0, 0, 3},   {19, 1, "", "Täidetud", "#00ffff", "canal", 0, 1, 3},
            {19, 2, "", "Poolik", "#0000aa", nullptr, 0, 2, 3},     {19, 3, "", "Ajutine", "#00aaaa", nullptr, 0, 3, 3},
            {20, 1, "", "Veritsus", "#ff0000", nullptr, 0, 1, 0},   {60, 0, "", "Ristita", "#ffffff", nullptr, 0, 0, 2},
            {60, 1, "", "Rist", "#ff0000", "cross", 0, 1, 2},       {76, 1, "", "Ees", "#00ff00", nullptr, 0, 1, 0},
            {81, 0, "", "Märketa", "#ffffff", nullptr, 0, 0, 3},    {81, 1, "I", "Märge I", "#ffffff", "label", 0, 1, 3}};
        for (const CatalogueRow &row : rows)
            addAction(row);
        // Groups 20 and 76 have actions above but no entry here; they are also the ones whose menu
        // is 0.
        for (int group : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 18, 19, 60, 81})
            addGroup(group, "Rühm", QByteArray::number(group).constData());
    }
};

// The 33 records of a chart, deleted with the fixture.
struct ToothMap
{
    ToothDataList teeth = SharedToothData::createToothMap();
    // The list holds plain pointers and this struct owns them, so it must not be copied, or both
    // copies would delete the same teeth. Pointers taken from it end with it.
    ~ToothMap() { qDeleteAll(teeth); }
    // Gives a null pointer for a position the map does not hold. The position is cut to 8 bits
    // first, so 256 would look up 0.
    Data::Tooth *operator[](int position) const { return teeth.value(quint8(position)); }
};

// A window with a default button, as the treatment card has its printout: a chart panel put into it
// lets no Return reach that button.
struct CardWithPrintout
{
    // Stays the first member: the layout and the button below are created with it as their parent,
    // and its destructor deletes them, which is why the struct has no clean-up of its own.
    QDialog window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    QPushButton *print = new QPushButton(QStringLiteral("Prindi"), &window);
    int pressed = 0;

    CardWithPrintout()
    {
        layout->addWidget(print);
        // Return on a default button arrives as a click, so a test can press Return in the panel
        // and expect the counter to stay at 0. The lambda keeps a pointer to this object, which
        // therefore has to stay where it was built.
        QObject::connect(print, &QPushButton::clicked, &window, [this] { ++pressed; });
    }
    // Shows the window with the panel below the button; false when it did not come to the front.
    bool showWith(QWidget *panel)
    {
        // The layout makes the window the panel's parent, so a panel still inside is deleted with
        // the window; one on the stack must be declared after this object, so that it goes first.
        layout->addWidget(panel);
        window.resize(1200, 600);
        window.show();
        // Nobody calls setDefault: a QDialog picks an auto-default button when it is shown.
        // Checking it here keeps a test from passing merely because there was no default button
        // for Return to reach.
        return QTest::qWaitForWindowActive(&window) && print->isDefault();
    }
};
