// The clinical reference tables: medicines, NOMESCO codes, ICD-10 diagnoses, services by
// speciality, the chart's tooth actions and tooth types, and the e-health referral types. They
// live in the database file and are replaced only when the server sends new contents.

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/refilltable.h"
#include "data/records/drug.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/toothactions.h"

#include <QHash>
#include <QList>

#include <algorithm>

namespace {

// The colour names a tooth action may carry besides the "#" forms.
const QHash<QString, quint32> &namedColours()
{
    // Built once, at the first call. Keys must be lower case and without spaces, because
    // colourName() brings a name to that form before looking it up; values are 0xRRGGBB.
    static const QHash<QString, quint32> colours = {
        {QStringLiteral("black"), 0x000000},       {QStringLiteral("white"), 0xffffff},
        {QStringLiteral("red"), 0xff0000},         {QStringLiteral("green"), 0x008000},
        {QStringLiteral("blue"), 0x0000ff},        {QStringLiteral("yellow"), 0xffff00},
        {QStringLiteral("cyan"), 0x00ffff},        {QStringLiteral("aqua"), 0x00ffff},
        {QStringLiteral("magenta"), 0xff00ff},     {QStringLiteral("fuchsia"), 0xff00ff},
        {QStringLiteral("gray"), 0x808080},        {QStringLiteral("grey"), 0x808080},
        {QStringLiteral("darkgray"), 0xa9a9a9},    {QStringLiteral("darkgrey"), 0xa9a9a9},
        {QStringLiteral("lightgray"), 0xd3d3d3},   {QStringLiteral("lightgrey"), 0xd3d3d3},
        {QStringLiteral("silver"), 0xc0c0c0},      {QStringLiteral("maroon"), 0x800000},
        {QStringLiteral("darkred"), 0x8b0000},     {QStringLiteral("olive"), 0x808000},
        {QStringLiteral("lime"), 0x00ff00},        {QStringLiteral("darkgreen"), 0x006400},
        {QStringLiteral("lightgreen"), 0x90ee90},  {QStringLiteral("teal"), 0x008080},
        {QStringLiteral("navy"), 0x000080},        {QStringLiteral("darkblue"), 0x00008b},
        {QStringLiteral("lightblue"), 0xadd8e6},   {QStringLiteral("skyblue"), 0x87ceeb},
        {QStringLiteral("purple"), 0x800080},      {QStringLiteral("violet"), 0xee82ee},
        {QStringLiteral("orange"), 0xffa500},      {QStringLiteral("darkorange"), 0xff8c00},
        {QStringLiteral("pink"), 0xffc0cb},        {QStringLiteral("brown"), 0xa52a2a},
        {QStringLiteral("gold"), 0xffd700},        {QStringLiteral("beige"), 0xf5f5dc},
        {QStringLiteral("ivory"), 0xfffff0},       {QStringLiteral("khaki"), 0xf0e68c},
        {QStringLiteral("salmon"), 0xfa8072},      {QStringLiteral("coral"), 0xff7f50},
        {QStringLiteral("tomato"), 0xff6347},      {QStringLiteral("crimson"), 0xdc143c},
        {QStringLiteral("orchid"), 0xda70d6},      {QStringLiteral("indigo"), 0x4b0082},
        {QStringLiteral("turquoise"), 0x40e0d0},   {QStringLiteral("tan"), 0xd2b48c},
        {QStringLiteral("chocolate"), 0xd2691e},   {QStringLiteral("wheat"), 0xf5deb3},
    };
    return colours;
}

// "#" and 3, 6, 8, 9 or 12 hexadecimal digits; false for anything else.
bool parseHexColour(const QString &digits, int &a, int &r, int &g, int &b)
{
    bool ok = false;
    // Checked character by character because toInt() with base 16 would also take a sign or a "0x"
    // prefix, and gives 0 for text it can't read. An empty string passes this loop and is refused
    // by the switch on the size.
    for (const QChar c : digits) {
        const QChar lower = c.toLower();
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (lower >= QLatin1Char('a') && lower <= QLatin1Char('f'))))
            return false;
    }
    auto part = [&](int from, int length) { return digits.mid(from, length).toInt(&ok, 16); };
    // Opaque unless the 8-digit form below brings its own alpha.
    a = 255;
    switch (digits.size()) {
    case 3:
        // Multiplying by 0x11 doubles the digit: "f80" gives 15 * 17 = 255, 8 * 17 = 136 and 0,
        // the same as "ff8800".
        r = part(0, 1) * 0x11;
        g = part(1, 1) * 0x11;
        b = part(2, 1) * 0x11;
        return true;
    case 6:
        r = part(0, 2);
        g = part(2, 2);
        b = part(4, 2);
        return true;
    case 8:
        // Alpha comes first, not last: "80ff0000" is red with alpha 128.
        a = part(0, 2);
        r = part(2, 2);
        g = part(4, 2);
        b = part(6, 2);
        return true;
    case 9:
        // Three digits make a 12-bit channel, and the shift keeps its upper 8 bits: "800" is 2048,
        // and 2048 >> 4 is 128.
        r = part(0, 3) >> 4;
        g = part(3, 3) >> 4;
        b = part(6, 3) >> 4;
        return true;
    case 12:
        // Four digits make a 16-bit channel, again cut to the upper 8 bits: "ffff" is 65535 and
        // becomes 255.
        r = part(0, 4) >> 8;
        g = part(4, 4) >> 8;
        b = part(8, 4) >> 8;
        return true;
    default:
        return false;
    }
}

// Shape of the toothActions table's colour column: "#rrggbb", "#aarrggbb" when not opaque.
QString colourName(const QByteArray &color)
{
    QByteArray raw = color;
    // The text ends at the first zero byte; anything after it would stay in the string and spoil
    // both the digit check and the name lookup.
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    const QString text = QString::fromUtf8(raw).trimmed();
    int a = 255, r = 0, g = 0, b = 0;
    bool known = false;
    if (text.startsWith(QLatin1Char('#'))) {
        known = parseHexColour(text.mid(1), a, r, g, b);
    } else {
        // Case and inner spaces don't matter: "Dark Red" is looked up as "darkred".
        const QString name = text.toLower().remove(QLatin1Char(' '));
        if (name == QLatin1String("transparent")) {
            // The channels stay 0, so the stored text becomes "#00000000".
            a = 0;
            known = true;
        } else if (namedColours().contains(name)) {
            const quint32 rgb = namedColours().value(name);
            // Takes the packed value apart: orange, 0xffa500, gives 255, 165 and 0.
            r = int(rgb >> 16) & 0xff;
            g = int(rgb >> 8) & 0xff;
            b = int(rgb) & 0xff;
            known = true;
        }
    }
    // Empty text, an unknown name or a malformed "#" form is stored as opaque black, so the column
    // always holds a colour in "#" form.
    if (!known)
        return QStringLiteral("#000000");
    // Pads to two digits, so 5 becomes "05"; without the zero the channels would run together and
    // the length would be wrong.
    auto hex = [](int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')); };
    return QLatin1Char('#') + (a == 255 ? QString() : hex(a)) + hex(r) + hex(g) + hex(b);
}

// The two tables whose data is a list of maps: dropped and made anew for every answer with data.
bool refillFromMaps(const QVariant &data, const QString &table, const QString &columns, const QStringList &keys,
                    const char *warning)
{
    QSqlDatabase db = CacheSql::database();
    // One transaction for the whole fill: thousands of rows would otherwise each be a commit.
    db.transaction();
    // Built without a connection, the query uses Qt's default one. That is the connection
    // CacheSql::database() names, so these statements belong to the transaction begun above.
    QSqlQuery query;
    // Dropping instead of emptying lets a changed column list take effect in a database file that
    // already has the table.
    query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    bool ok = query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    QStringList placeholders;
    for (int i = 0; i < keys.size(); ++i)
        placeholders << QStringLiteral("?");
    QSqlQuery insert;
    // Prepared only after the table is made, since SQLite checks a statement against the existing
    // tables. The call stands before "&& ok" so that it runs even if CREATE failed, while the
    // earlier failure is still remembered.
    ok = insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, keys.join(QLatin1String(", ")), placeholders.join(QLatin1String(", "))))
         && ok;
    // Data that holds no list gives an empty one: the table ends up empty and the fill still
    // counts as a success.
    for (const QVariant &element : data.toList()) {
        const QVariantMap map = element.toMap();
        // Values are found by key, so the order inside a map is irrelevant. A missing key binds
        // null, which a NOT NULL column refuses and other columns store.
        for (int i = 0; i < keys.size(); ++i)
            insert.bindValue(i, map.value(keys.at(i)));
        // A refused row is reported and skipped; the rows after it are still tried.
        if (!insert.exec()) {
            qWarning("%s %s", warning, qPrintable(insert.lastError().text()));
            ok = false;
        }
    }
    // The commit comes first in the expression, so the good rows are kept even when some failed.
    // The false result then makes finishStamped() drop the stamp.
    return db.commit() && ok;
}

} // namespace

// Ties the table's stamp to the outcome of its fill: a complete fill records the stamp of the
// answer, a failed one removes the stamp, so a partly filled table is not marked as current. The
// result is passed through for the callers to return.
bool CreateTables::finishStamped(const Data::Response &response, bool filled)
{
    if (filled)
        updateTimeStamp(response);
    else
        dropStamp(tableName(response.type()));
    return filled;
}

bool CreateTables::createDirectiveEtervisTypesList(const Data::Response &response)
{
    // Must come before the refill, which drops the table: an unchanged answer leaves the rows
    // alone and only renews the stamp.
    if (isUnchanged(response.data()))
        return finishStamped(response, true);
    // `ext` is the primary key, so a type sent twice has its second row refused. The first stays,
    // but the whole fill counts as failed.
    return finishStamped(response, refillFromMaps(response.data(), QStringLiteral("directiveEtervisTypes"),
                                                  QStringLiteral("`ext` VARCHAR(255) NOT NULL PRIMARY KEY, "
                                                                 "`name` VARCHAR(255) NOT NULL"),
                                                  {QStringLiteral("ext"), QStringLiteral("name")},
                                                  "Could not insert directiveEtervisType:"));
}

bool CreateTables::createServiceList(const Data::Response &response)
{
    if (isUnchanged(response.data()))
        return finishStamped(response, true);
    // No primary key here: the same code may fill several rows, for instance one for each
    // speciality that offers the service.
    return finishStamped(response,
                         refillFromMaps(response.data(), QStringLiteral("services"),
                                        QStringLiteral("`code` CHAR(6), `name` TEXT, `speciality` CHAR(4), "
                                                       "`specialityName` VARCHAR(64)"),
                                        {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("speciality"),
                                         QStringLiteral("specialityName")},
                                        "Could not insert service:"));
}

bool CreateTables::createDrugsTable(const Data::Response &response)
{
    if (isUnchanged(response.data()))
        return finishStamped(response, true);
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    QSqlQuery query;
    // The old table goes first because CREATE TABLE IF NOT EXISTS would keep an older layout, and
    // the INSERT below needs exactly fifteen columns.
    query.exec(QStringLiteral("DROP TABLE IF EXISTS DrugsList"));
    bool ok = query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS DrugsList (`id` INT UNSIGNED PRIMARY KEY, `name` VARCHAR(128), "
        "`amount` VARCHAR(32), `license` VARCHAR(8), `narco` INT UNSIGNED, `replace` INT UNSIGNED, "
        "`discount` VARCHAR(7), `device` INT UNSIGNED, `atc` VARCHAR(16), `atcName` VARCHAR(255), "
        "`contentAmount` DOUBLE, `contentUnit` VARCHAR(20), `formId` INT UNSIGNED, `form` VARCHAR(128), "
        "`atcAmount` VARCHAR(32))"));
    query.exec(QStringLiteral("DELETE FROM DrugsList"));
    // The INSERT names no columns, so bind position n is column n of the CREATE statement above. A
    // column added or moved there needs the same change in the bindings.
    ok = query.prepare(QStringLiteral("INSERT INTO DrugsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")) && ok;
    for (const Data::Drug &drug : response.data().value<Data::DrugList>()) {
        query.bindValue(0, drug.drugId());
        query.bindValue(1, drug.drugName());
        query.bindValue(2, drug.drugUnitTotal());
        // This flag is stored as the words "jah" and "ei"; the other flags of the row are stored
        // as 1 and 0.
        query.bindValue(3, drug.drugLicenced() ? QStringLiteral("jah") : QStringLiteral("ei"));
        query.bindValue(4, drug.drugNarco() ? 1 : 0);
        query.bindValue(5, drug.drugReplace() ? 1 : 0);
        query.bindValue(6, drug.drugDiscount());
        query.bindValue(7, drug.drugDevice() ? 1 : 0);
        query.bindValue(8, QString::fromUtf8(drug.ATCcode()));
        query.bindValue(9, drug.ATCname());
        query.bindValue(10, drug.drugContentAmount());
        query.bindValue(11, drug.drugContentUnit());
        // The form's id comes from the drug's parameter map; when the entry is missing, 0 is
        // stored rather than null.
        query.bindValue(12, drug.parameters().value(QStringLiteral("formId")).toUInt());
        query.bindValue(13, drug.drugForm());
        query.bindValue(14, drug.ATCamount());
        // A repeated drug id breaks the primary key and lands here: the row is logged and left
        // out, and the loop goes on with the next drug.
        if (!query.exec()) {
            CacheSql::logFailed(Q_FUNC_INFO, query);
            ok = false;
        }
    }
    // The argument is evaluated before the call, so the transaction has ended by the time the
    // stamp is written or dropped, and a failed commit counts as a failed fill.
    return finishStamped(response, db.commit() && ok);
}

bool CreateTables::createNomescoList(const Data::Response &response)
{
    // Hands refillStamped() the parts that differ from table to table: a step that makes and
    // empties the table, the INSERT, and the binding of one record.
    return refillStamped<Data::NomescoList>(
        response,
        [](QSqlQuery &query) {
            // Succeeds also when the table is already there, so false means a real failure. An
            // existing table keeps its layout: a column changed here does not reach a database
            // file that already has the table.
            const bool made = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS NomescoList (`code` CHAR(6) PRIMARY "
                                                        "KEY, `name` VARCHAR(64), `desc` VARCHAR(128))"));
            // The old rows must go before the new ones arrive, or codes present in both would
            // collide on the primary key.
            query.exec(QStringLiteral("DELETE FROM NomescoList"));
            return made;
        },
        QStringLiteral("INSERT INTO NomescoList VALUES(?,?,?)"),
        [](QSqlQuery &query, const Data::Nomesco &nomesco) {
            // Positions follow the columns of the CREATE statement, as the INSERT names none.
            query.bindValue(0, nomesco.code());
            query.bindValue(1, nomesco.name());
            query.bindValue(2, nomesco.desc());
        });
}

bool CreateTables::createRhkList(const Data::Response &response)
{
    return refillStamped<Data::Rhk10List>(
        response,
        [](QSqlQuery &query) {
            const bool made = query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS RhkList (`rhkID` INT UNSIGNED PRIMARY KEY, `rhkNumber` CHAR(5) NOT NULL, "
                "`rhkCode` CHAR(7) NOT NULL, `rhkSectionCode` CHAR(7) NOT NULL, `rhkSubSectionCode` CHAR(3) NOT NULL, "
                "`rhkItem` CHAR(6) DEFAULT NULL, `rhkEst` VARCHAR(255), `rhkLat` VARCHAR(255))"));
            // The item code isn't the primary key, so it gets an index of its own to spare lookups
            // by it a scan of the whole list. IF NOT EXISTS lets the statement run again at each
            // refill.
            query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS rhkItem ON RhkList (rhkItem)"));
            query.exec(QStringLiteral("DELETE FROM RhkList"));
            return made;
        },
        QStringLiteral("INSERT INTO RhkList VALUES(?,?,?,?,?,?,?,?)"),
        [](QSqlQuery &query, const Data::Rhk10 &rhk) {
            // As text: the codes are looked up by equality with a typed code, and SQLite never
            // finds text equal to a blob.
            query.bindValue(0, rhk.rhkId());
            query.bindValue(1, QString::fromUtf8(rhk.rhkNumber()));
            query.bindValue(2, QString::fromUtf8(rhk.rhkCode()));
            query.bindValue(3, QString::fromUtf8(rhk.rhkSectionCode()));
            query.bindValue(4, QString::fromUtf8(rhk.rhkSubSectionCode()));
            query.bindValue(5, QString::fromUtf8(rhk.rhkItem()));
            query.bindValue(6, rhk.rhkEst());
            query.bindValue(7, rhk.rhkLat());
        });
}

bool CreateTables::createToothActionsList(const Data::Response &response)
{
    // Passes one argument more than the lists above: a unique index over group and action id. The
    // table declares no primary key, so this index is what keeps the pair unique.
    return refillStamped<Data::ToothActionsList>(
        response,
        [](QSqlQuery &query) {
            const bool made = query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS toothActions (`actionGroupID` UTINYINT(2) NOT NULL, `actionID` UTINYINT(2) "
                "NOT NULL, `name` VARCHAR(50), `desc` VARCHAR(50), `color` CHAR(7), `image` CHAR(20), `rhk` UINT(6) "
                "DEFAULT NULL, `hidden` UTINYINT(1), `order` UTINYINT(2), `menuId` UTINYINT(1))"));
            query.exec(QStringLiteral("DELETE FROM toothActions"));
            return made;
        },
        QStringLiteral("INSERT INTO toothActions (`actionGroupID`,`actionID`,`name`,`desc`,`color`,"
                       "`image`,`rhk`,`hidden`,`order`,`menuId`) VALUES(?,?,?,?,?,?,?,?,?,?)"),
        [](QSqlQuery &query, const Data::ToothActions &action) {
            query.bindValue(0, int(action.actionGroup()));
            query.bindValue(1, int(action.actionId()));
            query.bindValue(2, action.name());
            query.bindValue(3, action.desc());
            // Brought to one "#" form here, so readers of the table need not know the names and
            // digit counts that colourName() accepts. A colour that isn't opaque takes nine
            // characters; SQLite doesn't enforce the declared CHAR(7).
            query.bindValue(4, colourName(action.color()));
            query.bindValue(5, action.image());
            query.bindValue(6, int(action.rhk()));
            query.bindValue(7, action.hidden() ? 1 : 0);
            query.bindValue(8, int(action.order()));
            query.bindValue(9, int(action.menuId()));
        },
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS toothActionsPrimary ON toothActions (`actionGroupID`, `actionID`)"));
}

bool CreateTables::createToothParametersList(const Data::Response &response)
{
    if (isUnchanged(response.data()))
        return finishStamped(response, true);
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    // Two queries, because both prepared INSERTs stay in use at once: each tooth row is followed
    // by the rows of its canals.
    QSqlQuery types, canals;
    // Fails once the tables exist; that is expected.
    types.exec(QStringLiteral("CREATE TABLE toothTypes (`toothId` TINYINT UNSIGNED NOT NULL, "
                              "`toothTypeId` TINYINT UNSIGNED NOT NULL, `canals` TINYINT UNSIGNED NOT NULL, "
                              "`imageName` VARCHAR, `defaultRoot` TINYINT NOT NULL)"));
    canals.exec(QStringLiteral("CREATE TABLE toothTypes_canals (`toothId` TINYINT UNSIGNED NOT NULL, "
                               "`toothTypeId` TINYINT UNSIGNED NOT NULL, `rootCharId` CHAR(2) NOT NULL, "
                               "`rootSideId` TINYINT UNSIGNED NOT NULL, `refPointX` SMALLINT, `refPointY` SMALLINT)"));
    // Both tables are emptied together, since the canal rows belong to the tooth rows and neither
    // table has a key that would stop old rows from staying beside new ones.
    types.exec(QStringLiteral("DELETE FROM toothTypes"));
    canals.exec(QStringLiteral("DELETE FROM toothTypes_canals"));
    bool ok = types.prepare(QStringLiteral("INSERT INTO toothTypes VALUES(?,?,?,?,?)"));
    ok = canals.prepare(QStringLiteral("INSERT INTO toothTypes_canals VALUES(?,?,?,?,?,?)")) && ok;
    for (const Data::ToothParameters &tooth : response.data().value<Data::ToothParametersList>()) {
        const QHash<quint8, Data::ToothCanalParameters> canalMap = tooth.canal();
        types.bindValue(0, int(tooth.toothId()));
        types.bindValue(1, int(tooth.toothTypeId()));
        // The number of canal rows that follow for this tooth: three canals store 3 here and bring
        // three rows in toothTypes_canals.
        types.bindValue(2, canalMap.size());
        types.bindValue(3, tooth.image());
        types.bindValue(4, int(tooth.defaultRoot()));
        // The call stands before "&& ok" on purpose: the other way round, one failed row would
        // keep all later ones from being inserted.
        ok = types.exec() && ok;
        // In the canals' own order: the root-canal table shows them in the rows' order, and a
        // hash's order changes from one run of the program to the next.
        QList<quint8> numbers = canalMap.keys();
        // With the keys 3, 1 and 2 the rows are written as 1, 2, 3.
        std::sort(numbers.begin(), numbers.end());
        for (const quint8 number : qAsConst(numbers)) {
            const Data::ToothCanalParameters canal = canalMap.value(number);
            // Tooth id and type id are repeated in each canal row and are its only link to the
            // tooth. The canal's number isn't stored; only the order of insertion reflects it.
            canals.bindValue(0, int(tooth.toothId()));
            canals.bindValue(1, int(tooth.toothTypeId()));
            canals.bindValue(2, canal.rootChar());
            canals.bindValue(3, int(canal.rootSideId()));
            canals.bindValue(4, int(canal.x()));
            canals.bindValue(5, int(canal.y()));
            ok = canals.exec() && ok;
        }
    }
    // One failed tooth or canal row is enough to drop the stamp, though the rows that did go in
    // are committed.
    return finishStamped(response, db.commit() && ok);
}
