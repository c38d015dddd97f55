/*
 * Fills the local SQLite cache from the server and keeps track of how fresh each table is. A
 * refresh sends one request per table type together with the time stamp of the copy at hand;
 * answers are passed by type to the builder of their table, and the type is struck off the pending
 * set. When the set is empty, the stamps are written to tableStatus and the end is signalled; if
 * that takes more than a minute, a timeout is reported instead. Stamps live in memory until then,
 * so an unfinished refresh stores none. The schema check has to run before an object is
 * constructed, since its wipe would also remove tableStatus.
 */
#include "client/src/cache/createtables.h"

#include "client/src/cache/cachehost.h"
#include "client/src/cache/cachesql.h"
#include "client/src/cache/lookupmemo.h"
#include "client/src/cache/refilltable.h"
#include "client/src/cache/workingtables.h"
#include "client/src/link/socket.h"
#include "data/core/textutil.h"
#include "data/records/country.h"
#include "data/records/exportoption.h"
#include "data/records/favorites.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/tables.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

CacheHost::~CacheHost() = default;

namespace {

QSqlDatabase cacheDatabase()
{
    return CacheSql::database();
}

int schemaObjectCount()
{
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')"))
        && query.next())
        return query.value(0).toInt();
    // A failed count gives -1 and not 0, so checkSchemaVersion treats it like a wipe that left
    // something behind.
    return -1;
}

void setSchemaVersion()
{
    QSqlQuery query;
    query.exec(QStringLiteral("PRAGMA user_version=%1").arg(CreateTables::SchemaVersion));
}

// Names sent in request 24 with no stamp, then those sent with their stored stamp.
const QStringList UnstampedPackageTables = {
    QStringLiteral("appGroupTags"), QStringLiteral("appProfiles"),  QStringLiteral("patientReferred"),
    QStringLiteral("specialities"), QStringLiteral("visitTypes"),   QStringLiteral("billDiscounts"),
    QStringLiteral("clinicGroup"),  QStringLiteral("billComments"), QStringLiteral("priceList_additional"),
    QStringLiteral("payTypes"),     QStringLiteral("appDReasons")};
// Each of these is sent with the stamp from m_timeStamps, or with a null one if none is held.
// createDefaultTables accepts no table whose name is missing from both lists, so a new code table
// has to be entered in one of them.
const QStringList StampedPackageTables = {
    QStringLiteral("appSlotTypes"),    QStringLiteral("appReasons"),        QStringLiteral("appStatus"),
    QStringLiteral("appTypes"),        QStringLiteral("appInsRegions"),     QStringLiteral("billStatus"),
    QStringLiteral("billEndReason"),   QStringLiteral("materialUnits"),     QStringLiteral("referredTypes"),
    QStringLiteral("toothActionGroups"), QStringLiteral("tvlEndType"),      QStringLiteral("tvlReasons"),
    QStringLiteral("tvlTreatmentType"), QStringLiteral("labSettingsView"),  QStringLiteral("cephList"),
    QStringLiteral("messageTopic"),    QStringLiteral("drugs_ravimvorm"),   QStringLiteral("drugs_settings"),
    QStringLiteral("directiveCodes"),  QStringLiteral("RTA")};

// The requests go out in this order. Each type is also put into the pending set, so it must appear
// in DispatchedTypes as well; otherwise response() would ignore its answer and the refresh could
// never complete.
const QList<int> RefreshTypes = {193, 14, 72, 31, 4, 8, 180, 9, 65, 176, 19, 67, 32, 37, 44, 40,
                                 81, 91, 93, 97, 101, 103, 114, 133, 212, 213, 170, 172, 135, 109, 182};

// Answers of other types are ignored by response(). Some types here, such as 6 and 98, are not in
// RefreshTypes: they are handled if they arrive during a refresh, but it does not wait for them.
const QSet<int> DispatchedTypes = {4,  6,  8,  9,  14, 19,  24,  28,  31,  32,  37,  40,  44,  65,  67,  72,  79, 81,
                                   91, 93, 97, 98, 101, 103, 109, 114, 133, 135, 170, 172, 176, 180, 182, 193, 212, 213};

// Answers whose tables the shared models of other areas own.
const QSet<int> ModelTypes = {4, 6, 14, 97, 101, 109, 182};

void logFailedInsert(const char *function, const QSqlQuery &query)
{
    CacheSql::logFailed(function, query);
}

// A working table refilled in one transaction: setup makes and empties it, bind sets one record's values.
// A row that does not go in is logged under function and the rest still go in.
template <typename List, typename Bind>
void refillLogged(const char *function, const QStringList &setup, const QString &insert, const List &list, Bind bind)
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    QSqlQuery query;
    for (const QString &statement : setup)
        query.exec(statement);
    // SQLite checks the table when it compiles a statement, so the INSERT can be prepared only
    // after the setup statements have created it.
    query.prepare(insert);
    for (const auto &record : list) {
        bind(query, record);
        if (!query.exec())
            logFailedInsert(function, query);
    }
    db.commit();
}

} // namespace

void CreateTables::checkSchemaVersion()
{
    // SQLite reports user_version 0 for a new file, so a new file differs from any non-zero
    // SchemaVersion and takes the same path as an outdated one.
    int version = 0;
    {
        // The inner block ends the query before the wipe. A SELECT that is still open on the
        // connection would stand in the way of the schema change and of VACUUM.
        QSqlQuery query;
        if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
            version = query.value(0).toInt();
    }
    if (version == SchemaVersion)
        return;
    {
        QSqlQuery query;
        // SQLite refuses to change sqlite_master unless writable_schema is on. Deleting the
        // entries leaves the old pages in the file without an owner; VACUUM then rebuilds the file
        // without them.
        query.exec(QStringLiteral("PRAGMA writable_schema = 1;"));
        query.exec(QStringLiteral("DELETE FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')"));
        query.exec(QStringLiteral("PRAGMA writable_schema = 0;"));
        query.exec(QStringLiteral("VACUUM"));
    }
    if (schemaObjectCount() != 0) {
        // The old tables survived the wipe; under the new version every later statement would
        // fail on them, so the file is made anew.
        qWarning("local cache: schema wipe did not take, making the database file anew");
        QSqlDatabase db = cacheDatabase();
        // The name is read first, as it is needed for the removal while the database is closed.
        const QString file = db.databaseName();
        db.close();
        // The empty suffix stands for the database file itself. The side files have to go with it,
        // because SQLite could otherwise try to apply an old journal to the new file.
        for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        db.open();
        QSqlQuery query;
        // temp_store belongs to the connection and is lost when it closes; encoding can be chosen
        // only while the database is still empty. Both therefore come right after the opening and
        // before any table is made.
        query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    }
    // Written last, so that a run broken off before this point finds the old version and starts
    // the wipe again.
    setSchemaVersion();
}

CreateTables::CreateTables(CacheHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    // One shot of 60000 ms: a refresh has one minute to complete before expire() runs.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(60000);
    connect(&m_timeout, &QTimer::timeout, this, &CreateTables::expire);

    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tableStatus (`tableName` CHAR, `timeStamp` CHAR)"));
    // complete() writes with REPLACE, which needs a unique index to recognise the older row.
    // Without it each refresh would add another row per table.
    query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tableName ON tableStatus (tableName)"));
    QSqlQuery exists;
    const bool prepared = exists.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"));
    // If the stamps cannot be read, none are held, and the refresh asks for the tables without a
    // stamp.
    if (!query.exec(QStringLiteral("SELECT tableName,timeStamp FROM tableStatus")))
        return;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!prepared)
            continue;
        exists.bindValue(0, name);
        // A stamp counts only while its table exists in the file; with a stamp for a lost table
        // the server could answer "unchanged" and the table would stay missing. Temporary tables
        // are not listed in sqlite_master, so the stamp of PriceList, for example, is not taken up
        // again in a new session and the list is fetched anew.
        if (exists.exec() && exists.next())
            m_timeStamps.insert(name, query.value(1).toDateTime());
    }
}

CreateTables::~CreateTables() = default;

// Gives the name under which the stamp of an answer type is kept. Types without a name, such as
// 24, get an empty text, and updateTimeStamp then does nothing; the tables of the package are
// stamped under their own names instead.
QString CreateTables::tableName(int type)
{
    switch (type) {
    case 4: return QStringLiteral("ClinicList");
    case 8: return QStringLiteral("RegionList");
    case 9: return QStringLiteral("CountryList");
    case 14: return QStringLiteral("DoctorList");
    case 19: return QStringLiteral("RhkList");
    case 31: return QStringLiteral("PriceList");
    case 32: return QStringLiteral("PriceListMaster");
    case 37: return QStringLiteral("toothActions");
    case 40: return QStringLiteral("Materials");
    case 44: return QStringLiteral("toothParameters");
    case 67: return QStringLiteral("RhkFavoritesList");
    case 81: return QStringLiteral("MessageTemplatesList");
    case 91: return QStringLiteral("DrugsList");
    case 93: return QStringLiteral("NomescoList");
    case 98: return QStringLiteral("HKLimits");
    case 101: return QStringLiteral("CompanyList");
    case 103: return QStringLiteral("CashDeskList");
    case 114: return QStringLiteral("HPAppReasonList");
    case 170: return QStringLiteral("services");
    case 172: return QStringLiteral("directiveEtervisTypes");
    case 176: return QStringLiteral("CitoUserRights");
    case 180: return QStringLiteral("RegionOtherList");
    case 193: return QStringLiteral("CalendarRooms");
    default: return QString();
    }
}

QStringList CreateTables::packageTables()
{
    return UnstampedPackageTables + StampedPackageTables;
}

QList<int> CreateTables::refreshTypes()
{
    return RefreshTypes;
}

bool CreateTables::isUnchanged(const QVariant &data)
{
    // The server sends the number 0 in place of a list when the copy at hand is still current. The
    // validity test keeps an answer without any data from passing for that.
    return data.isValid() && data == QVariant(0);
}

// Names of tables and columns cannot be bound as values and have to go into the SQL text. An empty
// result means the name is refused, so callers have to test for it before they build a statement.
QString CreateTables::quotedIdentifier(const QString &name)
{
    if (!Data::Tables::isValidIdentifier(name))
        return QString();
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Changes the stamp in memory only; complete() writes it to the database. A name that failed
// earlier is cleared from the failed set, or complete() would delete the row it has just written.
void CreateTables::updateTimeStamp(const Data::Response &response)
{
    const QString name = tableName(response.type());
    if (name.isEmpty())
        return;
    m_timeStamps.insert(name, response.timestamp());
    m_failedStamps.remove(name);
}

// The counterpart of updateTimeStamp: the next refresh finds no stamp and sends a null one, and
// complete() removes the stored row, so that an older stamp does not come back in the next
// session.
void CreateTables::dropStamp(const QString &name)
{
    m_timeStamps.remove(name);
    m_failedStamps.insert(name);
}

void CreateTables::refresh()
{
    const QString stored = m_host->setting(QStringLiteral("CreateTables/database")).toString();
    m_database = m_host->database();
    // With nothing stored yet the database does not count as changed.
    const bool databaseChanged = !stored.isEmpty() && stored.toUtf8() != m_database;

    if (Socket *link = m_host->link()) {
        // UniqueConnection matters when refresh() is called again before complete() has cut the
        // connections: a second connection would deliver each answer twice.
        for (auto signal : {&Socket::received, &Socket::receivedWorkList, &Socket::receivedTimeSlotList})
            connect(link, signal, this, &CreateTables::response, Qt::UniqueConnection);
    }

    // The braces are needed: with round brackets this line would declare a function. The one
    // object is reused for all the requests below, with type, stamp and parameters changed in
    // between.
    Data::Request request{QString()};
    request.setType(Data::TableRequestType);
    for (const QString &name : UnstampedPackageTables)
        request.setParameter(name, QVariant(QDateTime()));
    for (const QString &name : StampedPackageTables)
        request.setParameter(name, QVariant(m_timeStamps.value(name)));
    m_host->write(request.toVariant());

    // The types waited for are entered in a set, so calling refresh() again while answers are
    // outstanding does not make a type count twice.
    for (int type : RefreshTypes)
        m_pendingTypes.insert(type);
    m_pendingTypes.insert(Data::FavoritesListType);
    // A package answer after completion would never be seen; the refresh waits for it too.
    m_pendingTypes.insert(Data::TableRequestType);

    const Data::User user = m_host->user();
    // Kept in a member because complete() stores it. Until then the setting holds the value of the
    // last refresh that finished, and a broken one is noticed as a change again.
    m_speciality = user.param(QStringLiteral("speciality")).toString();
    const bool specialityChanged =
        m_speciality != m_host->setting(QStringLiteral("CreateTables/speciality")).toString();

    for (int type : RefreshTypes) {
        QDateTime stamp = m_timeStamps.value(tableName(type));
        // Lists 19 and 91 depend on the user's speciality, so a changed speciality makes their
        // stamps worthless and they are asked for without one.
        if (specialityChanged && (type == 19 || type == 91))
            stamp = QDateTime();
        // Stamps from another database say nothing about this one and are dropped, except for the
        // five types named here. After a change of database, type 31 goes out with a null stamp
        // and type 8 with its stored one; type 19 keeps its stamp unless the speciality has
        // changed too.
        if (databaseChanged && type != 8 && type != 180 && type != 19 && type != 91 && type != 170)
            stamp = QDateTime();
        request.setType(type);
        request.setTimestamp(stamp);
        m_host->write(request.toVariant());
    }
    request.setType(Data::FavoritesListType);
    // The favourites are requested without a stamp each time, and for the current user's id.
    request.setTimestamp(QDateTime());
    request.setParameter(QStringLiteral("id"), QVariant(uint(user.id())));
    m_host->write(request.toVariant());

    // While m_completed is true, response() ignores all answers, so it has to be reset for each
    // run. start() also restarts a timer that is still running from an earlier refresh.
    m_completed = false;
    m_timeout.start();
}

void CreateTables::response(const Data::Response &response)
{
    // After completion the tables are left alone, even if an answer comes late.
    if (m_completed || !DispatchedTypes.contains(response.type()))
        return;
    if (response.status() == Data::StatusSuccess)
        dispatch(response);
    else if (response.type() == Data::CitoUserRightsType)
        createCitoUserRightsTable(Data::Response()); // no rights of an earlier login stay
    // A failed answer also counts as arrived, so one refused table does not hold up the whole
    // refresh. Its stamp stays as it was. Striking off a type that was not pending does no harm.
    m_pendingTypes.remove(response.type());
    if (m_pendingTypes.isEmpty())
        complete();
}

// Tells whether the table was built, but response() makes no use of the result. A builder that
// fails therefore has to drop the stamp itself, as createPriceList does.
bool CreateTables::dispatch(const Data::Response &response)
{
    // A run of bills reads its code tables again after this.
    LookupMemo::forget();
    const int type = response.type();
    // Tested before the switch, so a case for one of these types below would never be reached.
    if (ModelTypes.contains(type)) {
        m_host->applyModelAnswer(response);
        return true;
    }
    switch (type) {
    case 8:
    case 180:
        // The stamp moves on even when the data is unchanged; the models are touched only when new
        // rows have come.
        updateTimeStamp(response);
        if (!isUnchanged(response.data()))
            m_host->applyModelAnswer(response);
        return true;
    case 9: return createCountryList(response);
    case 19: return createRhkList(response);
    case 24: return createDefaultTables(response);
    case 28: return createFavoriteList(response);
    case 31: return createPriceList(response);
    case 32: return createPriceListMasterList(response);
    case 37: return createToothActionsList(response);
    case 40: return createMaterialList(response);
    case 44: return createToothParametersList(response);
    // The builders called this way return nothing, so their answers count as handled.
    case 65: createReminderTable(response); return true;
    case 67: return createRhkFavoritesList(response);
    case 72: return createWorkScheduleList(response);
    case 79: return createToothActionsFavoritesList(response);
    case 81: createMessageTemplatesTable(response); return true;
    case 91: return createDrugsTable(response);
    case 93: return createNomescoList(response);
    case 98: createHKLimitsTable(response); return true;
    case 103: createCashDeskTable(response); return true;
    case 114: return createHPAppReasonsList(response);
    case 133: return createWorkScheduleProfileList(response);
    case 135: return createXRayUnitRoomsTable(response);
    case 170: return createServiceList(response);
    case 172: return createDirectiveEtervisTypesList(response);
    case 176: return createCitoUserRightsTable(response);
    case 193: return createCalendarRoomsTable(response);
    case 212: return createWorkScheduleTimeSlotList(response);
    case 213: return createWorkScheduleTimeSlotNoteList(response);
    default: return true;
    }
}

void CreateTables::complete()
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    {
        QSqlQuery replace;
        // Overwrites the row of the same name through the unique index that the constructor makes.
        replace.prepare(QStringLiteral("REPLACE INTO tableStatus ('tableName','timeStamp') VALUES(?,?)"));
        for (auto it = m_timeStamps.cbegin(); it != m_timeStamps.cend(); ++it) {
            replace.bindValue(0, it.key());
            replace.bindValue(1, it.value());
            replace.exec();
        }
        QSqlQuery remove;
        remove.prepare(QStringLiteral("DELETE FROM tableStatus WHERE tableName = ?"));
        // A table that could not be built may still have a stamp from an earlier session on file.
        // It is deleted, so that the next start does not take the broken table for a current one.
        for (const QString &name : qAsConst(m_failedStamps)) {
            remove.bindValue(0, name);
            remove.exec();
        }
    }
    db.commit();
    // Stored only now: a refresh into another database that never completed must not pass
    // for one that did.
    m_host->setSetting(QStringLiteral("CreateTables/database"), QString::fromUtf8(m_database));
    m_host->setSetting(QStringLiteral("CreateTables/speciality"), m_speciality);

    // Cuts all connections from the link to this object; refresh() makes them again.
    if (Socket *link = m_host->link())
        disconnect(link, nullptr, this, nullptr);
    m_timeout.stop();
    m_completed = true;
    // Emitted last, when the timer is stopped and the state is set. A slot may thus call refresh()
    // at once without its new timer or flag being undone here.
    emit stop();
}

void CreateTables::expire()
{
    if (m_completed)
        return;
    // Nothing is stored and the connections stay, so answers that come after the timeout are still
    // processed and may complete the refresh later.
    qWarning("local cache: refresh timed out with %d answers missing", int(m_pendingTypes.size()));
    m_host->showStatus(tr("Tabelite laadimine ebaõnnestus. Palun proovige uuesti."), true);
    emit timedOut();
}

// Rebuilds the code tables of a package in one transaction. Each table stands on its own: one that
// is refused or fails does not stop the others, and its result decides only over its own stamp.
// The return value is true only if all of them went in and the commit succeeded.
bool CreateTables::createDefaultTables(const Data::Response &response)
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    QSqlQuery query;
    const Data::TablesList package = response.data().value<Data::TablesList>();
    const QStringList known = packageTables();
    QStringList built;
    QSet<QString> failed;
    bool refused = false;
    for (const Data::Tables &table : package) {
        QByteArray raw = table.table();
        // The name may be padded with zero bytes; "payTypes" followed by two of them is cut at
        // position 8 and matches the list again.
        const int zero = raw.indexOf('\0');
        if (zero >= 0)
            raw.truncate(zero);
        const QString name = QString::fromUtf8(raw);
        // The name comes out of the answer and goes into SQL text, so it has to be on the known
        // lists and pass the identifier check too.
        const QString quoted = known.contains(name) ? quotedIdentifier(name) : QString();
        if (quoted.isEmpty()) {
            qWarning("local cache: refused a code table with an unknown name (%d bytes)", int(raw.size()));
            refused = true;
            continue;
        }
        // Dropped and not just emptied, because the number and names of the columns follow the
        // answer and may differ from the last time. A table that arrives without any rows stays
        // dropped; the constructor then ignores its stamp in the next session, as the table is not
        // in the file.
        query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted));
        bool ok = true;
        if (!table.list().isEmpty()) {
            const int columns = table.columnCount();
            // The layout follows the column count: with 3 columns the table gets code, desc1 and
            // desc2, and the INSERT gets "?,?,?".
            QString columnText = QStringLiteral("`code` VARCHAR(5) ");
            QString placeholders = QStringLiteral("?");
            for (int i = 1; i < columns; ++i) {
                columnText += QStringLiteral(",\t`desc%1` VARCHAR(30)").arg(i);
                placeholders += QStringLiteral(",?");
            }
            ok = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted, columnText));
            query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS code ON %1 (code)").arg(quoted));
            query.exec(QStringLiteral("DELETE FROM %1").arg(quoted));
            QSqlQuery insert;
            // prepare() stands on the left so that it runs even when ok is already false; an
            // earlier failure is still carried on.
            ok = insert.prepare(QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(quoted, placeholders)) && ok;
            for (const Data::Tables::Row &row : table.list()) {
                // A row need not fill all the columns. A missing one is bound as a null string,
                // which also replaces the value left over from the row before.
                for (int i = 0; i < columns; ++i)
                    insert.bindValue(i, row.contains(i) ? row.value(i) : QString());
                if (!insert.exec()) {
                    logFailedInsert(Q_FUNC_INFO, insert);
                    ok = false;
                }
            }
        } else if (!table.list2().isEmpty()) {
            // The columns come from the first row alone: a key that appears only in later rows is
            // not stored, and a key missing from a later row is bound as null. The keys are sorted
            // because a hash has no fixed order and the table should look the same each time.
            QStringList keys = table.list2().first().keys();
            keys.sort();
            QStringList columnTexts, quotedKeys, placeholders;
            for (const QString &key : qAsConst(keys)) {
                const QString quotedKey = quotedIdentifier(key);
                if (quotedKey.isEmpty()) {
                    ok = false;
                    break;
                }
                columnTexts << quotedKey + QStringLiteral(" CHAR");
                quotedKeys << quotedKey;
                placeholders << QLatin1Char(':') + key;
            }
            // Tested outside the loop over the keys, since the break above leaves only that loop.
            // The old table has been dropped by now, so its stamp must go as well.
            if (!ok) {
                qWarning("local cache: refused a code table with an unknown column name");
                failed.insert(name);
                continue;
            }
            ok = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted, columnTexts.join(QLatin1String(", "))));
            query.exec(QStringLiteral("DELETE FROM %1").arg(quoted));
            QSqlQuery insert;
            ok = insert.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                    .arg(quoted, quotedKeys.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))))
                 && ok;
            for (const QVariantHash &row : table.list2()) {
                for (const QString &key : qAsConst(keys))
                    insert.bindValue(QLatin1Char(':') + key, row.value(key));
                if (!insert.exec()) {
                    logFailedInsert(Q_FUNC_INFO, insert);
                    ok = false;
                }
            }
        }
        if (ok) {
            // The stamp is set before the commit; the names in built let it be taken back if the
            // commit fails.
            m_timeStamps.insert(name, table.timeStamp());
            m_failedStamps.remove(name);
            built << name;
        } else {
            failed.insert(name);
        }
    }
    const bool committed = db.commit();
    for (const QString &name : qAsConst(failed))
        dropStamp(name);
    // Without a commit the tables that went in well are lost too. If payTypes and visitTypes were
    // built, both stamps are dropped and the next refresh asks for both in full.
    if (!committed) {
        for (const QString &name : qAsConst(built))
            dropStamp(name);
    }
    return committed && failed.isEmpty() && !refused;
}

// The first function makes and empties the table, the second binds one record by position, in the
// order of the columns. CountryList is not temporary: it stays in the file, and its stamp remains
// of use in the next session.
bool CreateTables::createCountryList(const Data::Response &response)
{
    return refillStamped<Data::CountryList>(
        response,
        [](QSqlQuery &query) {
            query.exec(QStringLiteral("\nCREATE TABLE IF NOT EXISTS CountryList (\n"
                                      "`id` INT UNSIGNED PRIMARY KEY,\n"
                                      "`name` VARCHAR(16),\n"
                                      "`code` VARCHAR(3),\n"
                                      "`el` UTINYINT(1),\n"
                                      "`code2` VARCHAR(2)\n)\n"));
            query.exec(QStringLiteral("DELETE FROM CountryList"));
            return true;
        },
        QStringLiteral("INSERT INTO CountryList VALUES(?,?,?,?,?)"),
        [](QSqlQuery &query, const Data::Country &country) {
            query.bindValue(0, country.m_id);
            query.bindValue(1, country.m_name);
            query.bindValue(2, country.m_code);
            query.bindValue(3, int(country.m_el));
            query.bindValue(4, country.m_code2);
        });
}

bool CreateTables::createRhkFavoritesList(const Data::Response &response)
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS RhkFavorites (`rhkID` INT UNSIGNED PRIMARY KEY, "
                              "`favorite` INT DEFAULT '0')"));
    query.exec(QStringLiteral("DELETE FROM RhkFavorites"));
    query.prepare(QStringLiteral("INSERT INTO RhkFavorites VALUES(?,?)"));
    // A row in this table means "is a favourite", so the second value is the constant 1. An id
    // that comes twice is stopped by the primary key and the first row stays.
    for (const Data::RhkFavorite &favorite : response.data().value<Data::RhkFavoritesList>()) {
        query.bindValue(0, favorite.rhkId());
        query.bindValue(1, 1);
        query.exec();
    }
    return db.commit();
}

bool CreateTables::createPriceListMasterList(const Data::Response &response)
{
    return refillStamped<Data::PriceListMasterList>(
        response,
        [](QSqlQuery &query) {
            query.exec(QStringLiteral(
                "CREATE TEMPORARY TABLE IF NOT EXISTS PriceListMaster (`id` INT UNSIGNED PRIMARY KEY, "
                "`validFrom` INT UNSIGNED NOT NULL, `sign` VARCHAR(50), `comment` VARCHAR(255), "
                "`link` VARCHAR(128), `coef` VARCHAR(5), `imported` INT UNSIGNED NOT NULL)"));
            // Every priced row asks for the master of its date.
            query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS MasterValidFrom ON PriceListMaster (`validFrom`)"));
            query.exec(QStringLiteral("DELETE FROM PriceListMaster"));
            return true;
        },
        QStringLiteral("INSERT INTO PriceListMaster VALUES(?,?,?,?,?,?,?)"),
        [](QSqlQuery &query, const Data::PriceListMaster &master) {
            query.bindValue(0, int(quint8(master.id())));
            // Dates are stored as Julian day numbers, so that SQL can compare them as integers: 1
            // January 2000 becomes 2451545. Whoever reads the column has to convert it back.
            query.bindValue(1, master.validFrom().toJulianDay());
            query.bindValue(2, master.sign());
            query.bindValue(3, master.comment());
            query.bindValue(4, master.url());
            query.bindValue(5, master.coef());
            query.bindValue(6, master.imported().toJulianDay());
        });
}

// Spreads each price over three tables: the item itself, its prices by price list master and
// clinic, and the visit types it belongs to. The code links the three.
bool CreateTables::createPriceList(const Data::Response &response)
{
    // The tables keep what they hold and just the stamp moves on, so this has to be settled before
    // anything is deleted.
    if (isUnchanged(response.data())) {
        updateTimeStamp(response);
        return true;
    }
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    // Three queries, because all three INSERT statements stay prepared while the loop switches
    // between them for each price.
    QSqlQuery prices, clinics, visits;
    prices.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS PriceList (`tmpId` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`id` INT UNSIGNED DEFAULT '0', `type` USMALLINT(4) NOT NULL, `cat` USMALLINT(4) DEFAULT '0', "
        "`subCat` USMALLINT(4) DEFAULT '0', `code` VARCHAR(16) DEFAULT '0', `name` VARCHAR(50) DEFAULT '', "
        "`sideCount` UTINYINT(1) DEFAULT '0', `deleted` tinyint(1) DEFAULT '0', `itemChanged` tinyint(1) DEFAULT '0', "
        "`subCode` VARCHAR(16) DEFAULT NULL, `HKType` INT UNSIGNED DEFAULT '0')"));
    clinics.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS PriceListClinic (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
        "`masterId` USMALLINT(4) DEFAULT '0', `code` VARCHAR(16) NOT NULL, `clinicId` TINYINT(4) NOT NULL, "
        "`price` REAL NULL, `vat` REAL NULL)"));
    // Allows one price for a given master, code and clinic. A second one for the same three fails
    // to insert and the first stays.
    clinics.exec(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS CodeClinic ON PriceListClinic (`masterId`, `code`, `clinicId`)"));
    visits.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS PriceListVisitTypes (`code` VARCHAR(16) NOT NULL, "
                               "`visitTypeID` UTINYINT(3) NOT NULL)"));
    visits.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS CodeVisit ON PriceListVisitTypes (`code`, `visitTypeID`)"));
    prices.exec(QStringLiteral("DELETE FROM PriceList"));
    clinics.exec(QStringLiteral("DELETE FROM PriceListClinic"));
    visits.exec(QStringLiteral("DELETE FROM PriceListVisitTypes"));
    prices.prepare(QStringLiteral("INSERT INTO PriceList (`id`,`type`,`cat`,`subCat`,`code`,`name`,`sideCount`,"
                                  "`subCode`,`HKType`) VALUES(?,?,?,?,?,?,?,?,?)"));
    clinics.prepare(QStringLiteral("INSERT INTO PriceListClinic (`masterId`,`code`,`clinicId`,`price`,`vat`) VALUES(?,?,?,?,?)"));
    visits.prepare(QStringLiteral("INSERT INTO PriceListVisitTypes (`code`,`visitTypeID`) VALUES(?,?)"));
    bool ok = true;
    for (const Data::Price &price : response.data().value<Data::PriceList>()) {
        // Empty, not null: the columns are NOT NULL.
        const QString code = QString::fromUtf8(price.code()).append(QLatin1String(""));
        prices.bindValue(0, int(quint16(price.id())));
        prices.bindValue(1, int(price.type()));
        prices.bindValue(2, int(price.cat()));
        prices.bindValue(3, int(price.subCat()));
        // The column default applies only to a column that is left out of the INSERT, so the "0"
        // for an empty code has to be bound here.
        prices.bindValue(4, code.isEmpty() ? QStringLiteral("0") : code);
        prices.bindValue(5, price.name());
        prices.bindValue(6, int(price.sideCount()));
        prices.bindValue(7, QString::fromUtf8(price.subCode()).append(QLatin1String("")));
        prices.bindValue(8, price.htype());
        // exec() stands first so that the remaining prices are still inserted after a failure.
        // Only the rows of PriceList and the commit decide over ok; the clinic and visit type rows
        // do not.
        ok = prices.exec() && ok;
        const Data::Price::Prices map = price.prices();
        // One row for each pair of master and clinic: an item with 2 masters and 3 clinics under
        // each gives 6 rows.
        for (auto master = map.cbegin(); master != map.cend(); ++master) {
            for (auto clinic = master.value().cbegin(); clinic != master.value().cend(); ++clinic) {
                clinics.bindValue(0, int(master.key()));
                clinics.bindValue(1, code);
                clinics.bindValue(2, int(clinic.key()));
                clinics.bindValue(3, clinic.value());
                clinics.bindValue(4, price.vat(master.key(), clinic.key()));
                clinics.exec();
            }
        }
        for (quint8 group : price.groups()) {
            visits.bindValue(0, code);
            visits.bindValue(1, int(group));
            visits.exec();
        }
    }
    ok = db.commit() && ok;
    // After a failure the stamp is dropped, so that the next refresh asks for the whole list and
    // not for changes since a copy that is incomplete.
    ok ? updateTimeStamp(response) : dropStamp(tableName(response.type()));
    return ok;
}

namespace {
// Used for the whole list and for a single room. It replaces a row only because of the unique
// index over user, clinic and date; without that index it would add a second one.
const char *const RoomReplace = "REPLACE INTO CalendarRooms (_userId,_clinicId,_date,_text,_params) "
                                "VALUES(:userId,:clinicId,:date,:text,:params)";

bool writeRoom(QSqlQuery &query, const Data::CalendarRoom &room)
{
    query.bindValue(QStringLiteral(":userId"), room.userId());
    query.bindValue(QStringLiteral(":clinicId"), room.clinicId());
    query.bindValue(QStringLiteral(":date"), room.date());
    query.bindValue(QStringLiteral(":text"), room.text());
    // The parameters are stored as one query text, which calendarRoom() turns back into a map.
    query.bindValue(QStringLiteral(":params"), room.parameters().toQuery());
    return query.exec();
}
} // namespace

// There is no DELETE here: the answer is merged into what is there. A room with the same user,
// clinic and date replaces the old one, and rooms that the answer does not mention stay.
bool CreateTables::createCalendarRoomsTable(const Data::Response &response)
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS CalendarRooms (_userId INT, _clinicId INT, _date DATE, "
                              "_text CHAR, _params CHAR)"));
    query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS userclinicdate ON CalendarRooms (`_userId`, `_clinicId`, `_date`)"));
    bool ok = query.prepare(QLatin1String(RoomReplace));
    for (const Data::CalendarRoom &room : response.data().value<Data::CalendarRoomList>()) {
        if (!writeRoom(query, room)) {
            logFailedInsert(Q_FUNC_INFO, query);
            ok = false;
        }
    }
    // commit() stands first so that it runs even after a failed row; the rooms that did go in are
    // kept.
    return db.commit() && ok;
}

// A Qt database connection may be used only in the thread that opened it, so a call from another
// thread is passed on to the application's thread. The room is copied into the queued call, and
// the caller returns before it is stored, so reading it back at once may still give the old one.
void CreateTables::saveCalendarRoom(const Data::CalendarRoom &room)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [room] { saveCalendarRoom(room); }, Qt::QueuedConnection);
        return;
    }
    QSqlQuery query;
    // Needs the table from createCalendarRoomsTable. If it does not exist yet, preparing fails and
    // the room is logged and not saved.
    if (!query.prepare(QLatin1String(RoomReplace)) || !writeRoom(query, room))
        logFailedInsert(Q_FUNC_INFO, query);
}

Data::CalendarRoom CreateTables::calendarRoom(quint32 userId, quint32 clinicId, const QDate &date)
{
    Data::CalendarRoom room;
    QSqlQuery query;
    if (!query.prepare(QStringLiteral(
            "SELECT _userId,_clinicId,_date,_text,_params FROM CalendarRooms WHERE _userId=? AND _clinicId=? AND _date=?")))
        return room;
    query.bindValue(0, userId);
    query.bindValue(1, clinicId);
    query.bindValue(2, date);
    if (query.exec() && query.next()) {
        room.setUserId(query.value(0).toUInt());
        room.setClinicId(query.value(1).toUInt());
        room.setDate(query.value(2).toDate());
        room.setText(query.value(3).toString());
        room.setParameters(Data::StringMap(query.value(4).toByteArray()));
    }
    return room;
}

// Refills the messages and their attachments together, so that no attachment stays behind for a
// message that is gone. The attachments point to their message through smsId.
void CreateTables::createSMSList(const Data::SMSList &list)
{
    QSqlDatabase db = cacheDatabase();
    db.transaction();
    QSqlQuery query, attachments;
    query.exec(QStringLiteral(
        "CREATE TEMPORARY TABLE IF NOT EXISTS smsList (`smsId` INT, `from` varchar(50) DEFAULT NULL, "
        "`to` varchar(50) DEFAULT NULL, `patientId` INT, `subject` varchar(255) DEFAULT NULL, `text` varchar(255), "
        "`footer` varchar(50) DEFAULT NULL, `type` tinyint(1) DEFAULT '0', `result` smallint(4) DEFAULT '0', "
        "`cBy` smallint(4) DEFAULT '0', `cTime` datetime, `sTime` datetime, `uTime` datetime, "
        "`dataType` tinyint(1) DEFAULT NULL, `dataId` INT DEFAULT NULL, `smsCount` INT DEFAULT '1')"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS smsAttachment (`id` INT, `smsId` INT, "
                              "`name` VARCHAR(255), `mimeType` VARCHAR(255))"));
    query.exec(QStringLiteral("DELETE FROM smsList"));
    query.exec(QStringLiteral("DELETE FROM smsAttachment"));
    // The 16 values are bound by position and have to follow the column order of the CREATE
    // statement.
    query.prepare(QStringLiteral("INSERT INTO smsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    attachments.prepare(QStringLiteral("INSERT INTO smsAttachment VALUES (?,?,?,?)"));
    for (const Data::SMS &sms : list) {
        const int type = quint8(sms.type());
        query.bindValue(0, uint(sms.id()));
        query.bindValue(1, sms.from());
        query.bindValue(2, sms.sendTo());
        query.bindValue(3, sms.targetPatientId());
        query.bindValue(4, sms.subject());
        query.bindValue(5, sms.text());
        query.bindValue(6, sms.sender());
        query.bindValue(7, type);
        query.bindValue(8, int(quint16(sms.result())));
        query.bindValue(9, int(sms.userId()));
        query.bindValue(10, CacheSql::boundMoment(sms.cTime()));
        query.bindValue(11, CacheSql::boundMoment(sms.sTime()));
        query.bindValue(12, CacheSql::boundMoment(sms.uTime()));
        query.bindValue(13, int(quint8(sms.dataType())));
        query.bindValue(14, sms.dataId());
        // Parts are counted from the text for type 0 alone; a message of any other type counts as
        // one.
        query.bindValue(15, type == 0 ? Data::smsPartCount(sms.text()) : 1);
        if (!query.exec())
            logFailedInsert(Q_FUNC_INFO, query);
        for (const Data::SMSAttachment &attachment : sms.attachments()) {
            attachments.bindValue(0, uint(attachment.id()));
            attachments.bindValue(1, uint(sms.id()));
            attachments.bindValue(2, attachment.name());
            attachments.bindValue(3, attachment.mimeType());
            if (!attachments.exec())
                logFailedInsert(Q_FUNC_INFO, attachments);
        }
    }
    db.commit();
}

void CreateTables::createMessageTemplatesTable(const Data::Response &response)
{
    // The order has to match the language columns of the table. For i = 2, "RUS" goes to position
    // 2 + 2 = 4, subjectRus, and to 7 + 2 = 9, textRus.
    static const QByteArray languages[] = {"EST", "ENG", "RUS", "FIN", "SWE"};
    refillLogged(
        Q_FUNC_INFO,
        {QStringLiteral(
             "CREATE TEMPORARY TABLE IF NOT EXISTS messageTemplates (`id` int(5) NOT NULL, `name` varchar(64) DEFAULT NULL, "
             "`subjectEst` varchar(64) DEFAULT NULL, `subjectEng` varchar(64) DEFAULT NULL, `subjectRus` varchar(64) DEFAULT NULL, "
             "`subjectFin` varchar(64) DEFAULT NULL, `subjectSwe` varchar(64) DEFAULT NULL, `textEst` varchar(255) DEFAULT NULL, "
             "`textEng` varchar(255) DEFAULT NULL, `textRus` varchar(255) DEFAULT NULL, `textFin` varchar(255) DEFAULT NULL, "
             "`textSwe` varchar(255) DEFAULT NULL)"),
         QStringLiteral("DELETE FROM messageTemplates")},
        QStringLiteral("INSERT INTO messageTemplates VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
        response.data().value<Data::MessageTemplateList>(), [](QSqlQuery &query, const Data::MessageTemplate &item) {
            query.bindValue(0, item.id());
            query.bindValue(1, item.name());
            const QMap<QByteArray, QString> subject = item.subject();
            const QMap<QByteArray, QString> text = item.text();
            for (int i = 0; i < 5; ++i) {
                // A language the template does not have is bound as NULL, which keeps it apart
                // from one that was left empty on purpose.
                query.bindValue(2 + i, subject.contains(languages[i]) ? QVariant(subject.value(languages[i])) : QVariant(QVariant::String));
                query.bindValue(7 + i, text.contains(languages[i]) ? QVariant(text.value(languages[i])) : QVariant(QVariant::String));
            }
        });
}

void CreateTables::createReminderTable(const Data::Response &response)
{
    // The table has to be left alone here, as the refill below would empty it and the answer
    // brings no rows to put back.
    if (isUnchanged(response.data()))
        return;
    refillLogged(
        Q_FUNC_INFO,
        {QStringLiteral(
             "CREATE TEMPORARY TABLE IF NOT EXISTS reminderList (`reminderId` int(11) NOT NULL, `appId` int(11) DEFAULT NULL, "
             "`completed` tinyint(1) DEFAULT NULL, `important` tinyint(1) DEFAULT NULL, `reminderDate` date DEFAULT NULL, "
             "`reminderTime` time DEFAULT NULL, `reminderText` char(255) DEFAULT NULL, "
             "`cTime` timestamp NOT NULL DEFAULT '0000-00-00 00:00:00', `dTime` timestamp NULL DEFAULT '0000-00-00 00:00:00')"),
         QStringLiteral("DELETE FROM reminderList")},
        QStringLiteral("INSERT INTO reminderList VALUES(?,?,?,?,?,?,?,?,?)"), response.data().value<Data::ReminderList>(),
        [](QSqlQuery &query, const Data::Reminder &reminder) {
            query.bindValue(0, reminder.reminderId());
            query.bindValue(1, reminder.appId());
            query.bindValue(2, reminder.completed());
            query.bindValue(3, reminder.important());
            query.bindValue(4, reminder.reminderDate());
            query.bindValue(5, reminder.reminderTime());
            query.bindValue(6, reminder.reminderText());
            // An unset creation time takes the column's default instead of losing the reminder.
            query.bindValue(7, reminder.cTime().isValid() ? QVariant(reminder.cTime())
                                                          : QVariant(QStringLiteral("0000-00-00 00:00:00")));
            // This column may be NULL, so unlike the creation time it needs no substitute.
            query.bindValue(8, reminder.dTime());
        });
}

void CreateTables::createExportOptionsTable(const Data::Response &response)
{
    refillLogged(Q_FUNC_INFO,
                 {QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ExportOptions (`dataType` CHAR, `zuveloValue` CHAR, "
                                 "`otherValue` CHAR)"),
                  QStringLiteral("DELETE FROM ExportOptions")},
                 QStringLiteral("INSERT INTO ExportOptions (`dataType`,`zuveloValue`,`otherValue`) "
                                "VALUES(:dataType,:zuveloValue,:otherValue)"),
                 response.data().value<Data::ExportOptionList>(), [](QSqlQuery &query, const Data::ExportOption &option) {
                     // The bytes are turned into text first, because SQLite does not treat a blob
                     // as equal to a text with the same content.
                     query.bindValue(QStringLiteral(":dataType"), QString::fromUtf8(option.m_type));
                     query.bindValue(QStringLiteral(":zuveloValue"), option.m_zuvelo);
                     query.bindValue(QStringLiteral(":otherValue"), option.m_other);
                 });
}

// From here on the calls are handed to WorkingTables unchanged, so a change to one of these tables
// belongs there.
void CreateTables::createBillsStructure() { WorkingTables::createBillsStructure(); }
// The counters are passed by reference, so whatever WorkingTables writes into them reaches the
// caller.
void CreateTables::createBillsList(const Data::Response &response, Data::StringMap &counters, bool clear)
{
    WorkingTables::createBillsList(response, counters, clear);
}
void CreateTables::createBillsPaymentList(const Data::Response &response, Data::StringMap &counters)
{
    WorkingTables::createBillsPaymentList(response, counters);
}
void CreateTables::createBills20022Structure() { WorkingTables::createBills20022Structure(); }
void CreateTables::createBillsPayment20022List(const Data::Response &response)
{
    WorkingTables::createBillsPayment20022List(response);
}
void CreateTables::createContractsList(const Data::Appoint &appoint, const Data::Response &response)
{
    WorkingTables::createContractsList(appoint, response);
}
void CreateTables::createHKStructure() { WorkingTables::createHKStructure(); }
// Also called by dispatch() for answers of type 98.
void CreateTables::createHKLimitsTable(const Data::Response &response) { WorkingTables::createHKLimitsTable(response); }
void CreateTables::createHKPackageList(const Data::Response &response) { WorkingTables::createHKPackageList(response); }
// Also called by dispatch() for answers of type 103, which a refresh waits for.
void CreateTables::createCashDeskTable(const Data::Response &response) { WorkingTables::createCashDeskTable(response); }
void CreateTables::createDirectiveList(const Data::Appoint &appoint, const Data::Response &response)
{
    WorkingTables::createDirectiveList(appoint, response);
}
void CreateTables::createProofList(const Data::Appoint &appoint, const Data::Response &response)
{
    WorkingTables::createProofList(appoint, response);
}
void CreateTables::createRecipeList(const Data::Appoint &appoint, const Data::Response &response)
{
    WorkingTables::createRecipeList(appoint, response);
}
void CreateTables::createTVLList(const Data::Appoint &appoint, const Data::Response &response)
{
    WorkingTables::createTVLList(appoint, response);
}
