/*
 * Rewrites one patient's rows in the local SQLite tables from records the caller hands over, and
 * separately works out where a card window goes. A fill makes sure its tables exist, opens a
 * transaction, removes the patient's old rows where asked to, writes the new ones and commits.
 * Rows that come in large numbers pass through CardRowBatch, which gathers values and sends them
 * many to a statement, so its last flush has to come before the commit. A row that fails is logged
 * and the others still go in. The placement functions build on each other, from area to visible
 * share to position, and touch no database.
 */
#include "client/src/tooth/toothcardcache.h"

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"
#include "client/src/tooth/cardsqlite.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <QtMath>

#include <iterator>
#include <utility>

namespace {

// The patient's rows go from each table; a table that holds no other patient's rows is emptied
// whole, which SQLite does without visiting its rows.
void deletePatientRows(const QStringList &tables, quint32 patientId)
{
    QSqlQuery query;
    for (const QString &table : tables) {
        // Looks for one row that is not this patient's. A NULL patientID matches neither range, so
        // it is asked for by name; otherwise such rows would be lost in the whole-table delete.
        // Two ranges stand in for <> because SQLite can answer ranges from an index but not an
        // inequality.
        query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE patientID IS NULL OR patientID < ? OR patientID > ? LIMIT 1").arg(table));
        query.addBindValue(patientId);
        query.addBindValue(patientId);
        // A probe that fails counts as "others exist", so an error leads to the narrower delete
        // and never to emptying the table.
        const bool others = !query.exec() || query.next();
        // Ends the read before the same query object is prepared again for the delete.
        query.finish();
        if (others) {
            query.prepare(QStringLiteral("DELETE FROM %1 WHERE patientID=?").arg(table));
            query.addBindValue(patientId);
        } else {
            query.prepare(QStringLiteral("DELETE FROM %1").arg(table));
        }
        if (!query.exec())
            CacheSql::logFailed(Q_FUNC_INFO, query);
    }
}

// Rows written many to a statement: a statement's round through SQLite costs more than the rows
// it carries.
class CardRowBatch
{
public:
    // Each row takes one bound parameter per column, so a full statement holds 400 for the
    // 8-column entry rows and 500 for the 10-column chart rows. Raising this must keep the product
    // under SQLite's limit on parameters, which is 999 in older builds.
    static constexpr int Rows = 50;

    // Prepares the full-size statement once for the life of the batch. The head must end in
    // "VALUES " and name exactly `columns` columns, because statement() only appends groups of
    // placeholders to it.
    CardRowBatch(sqlite3 *db, const QString &head, int columns)
        : m_db(db), m_head(head), m_columns(columns), m_full(db, statement(Rows))
    {
        m_values.reserve(Rows * columns);
    }

    // One row's values, each kept as the variant it makes.
    template <typename... Values>
    void add(Values &&...row)
    {
        (m_values.append(QVariant(std::forward<Values>(row))), ...);
        // Values lie flat, one row after another, so the batch is full at Rows * columns values.
        // Each add() must pass exactly that many columns, or all later rows would shift.
        if (m_values.size() >= Rows * m_columns)
            flush();
    }

    // Writes what has gathered and empties the batch. Nothing calls this on destruction, so the
    // owner must call it after the last add(), or up to 49 rows are lost.
    void flush()
    {
        const int rows = m_values.size() / m_columns;
        if (rows == 0)
            return;
        if (rows == Rows) {
            write(m_full, rows);
        } else {
            // A remainder needs its own statement, as the number of placeholder groups is fixed
            // when a statement is prepared: 120 rows go out as 50, 50 and 20.
            CardSqlite::Statement partial(m_db, statement(rows));
            write(partial, rows);
        }
        // Cleared after a failed write too, so rows that could not be written are not tried again
        // with the next batch.
        m_values.clear();
    }

private:
    void write(CardSqlite::Statement &query, int rows)
    {
        if (!query.isValid()) {
            query.logFailed(Q_FUNC_INFO);
            return;
        }
        for (int i = 0; i < m_values.size(); ++i)
            query.bind(i, m_values.at(i));
        // SQLite undoes the whole of a plain INSERT that breaks a constraint, so none of the
        // batch's rows are in the table yet and writing them singly makes no duplicates.
        if (!query.exec())
            writeOneByOne(rows);
    }

    // A batch that failed (a row against a unique index, say) is written row by row, so that
    // only the failing rows are missing, as they would be written one to a statement.
    void writeOneByOne(int rows)
    {
        CardSqlite::Statement single(m_db, statement(1));
        if (!single.isValid()) {
            single.logFailed(Q_FUNC_INFO);
            return;
        }
        for (int row = 0; row < rows; ++row) {
            // Row r starts at r * columns in the flat list: with 8 columns, row 2 takes the values
            // 16 to 23.
            for (int column = 0; column < m_columns; ++column)
                single.bind(column, m_values.at(row * m_columns + column));
            if (!single.exec())
                single.logFailed(Q_FUNC_INFO);
        }
    }

    // Builds the head followed by `rows` groups of placeholders; for 3 columns and 2 rows it ends
    // in (?,?,?),(?,?,?).
    QString statement(int rows) const
    {
        QString one = QStringLiteral("(?");
        for (int column = 1; column < m_columns; ++column)
            one += QStringLiteral(",?");
        one += QLatin1Char(')');
        QStringList all;
        for (int row = 0; row < rows; ++row)
            all << one;
        return m_head + all.join(QLatin1Char(','));
    }

    // The order of these members matters: they are initialised as declared, and m_full is prepared
    // from text that statement() builds out of m_head and m_columns.
    sqlite3 *m_db;
    QString m_head;
    int m_columns;
    CardSqlite::Statement m_full;
    QVector<QVariant> m_values;
};

// The query text of a row's parameters; the rows of an answer mostly carry the same parameters,
// whose text is then made once.
class QueryTexts
{
public:
    // The reference points at the one kept text, so it holds only until the next call with a
    // different map; callers copy it into a QVariant at once.
    const QString &of(const Data::StringMap &map)
    {
        if (!m_made || map != m_map) {
            m_map = map;
            m_text = QString::fromUtf8(map.toQuery());
            m_made = true;
        }
        return m_text;
    }

private:
    Data::StringMap m_map;
    QString m_text;
    // Tells a first call with an empty map from a repeated one; the untouched m_map would compare
    // equal and hand back a text that was never made.
    bool m_made = false;
};

// A quantity of zero, or within 1e-12 of it, is stored as 1; others, such as 0.5 or -2, stay as
// they are.
double storedQuantity(double quantity)
{
    return qAbs(quantity) <= 1e-12 ? 1.0 : quantity;
}

} // namespace

namespace ToothCardCache {

quint32 createdTimeValue(const QDateTime &time)
{
    if (!time.isValid())
        return 4294967295u;
    const qint64 seconds = time.toSecsSinceEpoch();
    // Checked in 64 bits before narrowing: 4294967296 would otherwise wrap to 0 and pass for 1970.
    if (seconds < 0 || seconds >= 4294967295LL)
        return 4294967295u;
    return quint32(seconds);
}

void prepareTables()
{
    CreateTables::createVisitTable();
    CreateTables::createToothImageStructure();
    CreateTables::createBillsStructure();
}

// `patientId` only selects the rows to delete; the rows written take their patient from each
// entry's appointment.
void fillVisits(quint32 patientId, const Data::ToothVisitList &entries, bool clear)
{
    CreateTables::createVisitTable();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    if (clear)
        deletePatientRows({QStringLiteral("toothVisitMasterData"), QStringLiteral("toothVisitData")}, patientId);
    // An empty answer still commits, so with `clear` the patient's old entries are gone
    // afterwards.
    if (entries.isEmpty()) {
        db.commit();
        return;
    }
    sqlite3 *handle = CardSqlite::cacheHandle();
    CardSqlite::Statement master(handle, QStringLiteral(
        "INSERT INTO toothVisitMasterData (id, appointID, appointDate, appointDoctor, appointType, toothID, objectID, "
        "rhkID, rhkDesc, comment, appointProfile, createdBy, createdTime, patientID, well, assistant, params, "
        "commentC, commentA, commentO, appointStart) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    if (!master.isValid()) {
        master.logFailed(Q_FUNC_INFO);
        db.commit();
        return;
    }
    CardRowBatch data(handle, QStringLiteral("INSERT INTO toothVisitData (masterId, code, dataType, groupType, patientID, desc, "
                                             "qty, params) VALUES "),
                      8);
    // Two holders, because the entry's and the bill rows' parameters alternate and would push each
    // other's text out of a shared one.
    QueryTexts entryParams, rowParams;
    for (const Data::ToothVisit &entry : entries) {
        const Data::Appoint appoint = entry.appoint();
        const QList<quint8> teeth = entry.toothList();
        const QList<quint8> objects = entry.objectList();
        const QTime start = appoint.appStart();
        // The values stand in the order of the master statement's columns and are bound by index,
        // so a new column needs its place in both. Only the first tooth and object are kept, 0
        // when there is none. The start is in milliseconds of the day: 08:30 becomes 30600000, and
        // a missing start becomes 0, like midnight.
        const QVariant values[] = {entry.id(),
                                   appoint.appId(),
                                   CacheSql::boundDate(appoint.appDate()),
                                   appoint.appDoc(),
                                   appoint.appType(),
                                   teeth.isEmpty() ? 0 : teeth.first(),
                                   objects.isEmpty() ? 0 : objects.first(),
                                   QString::fromUtf8(entry.rhkCode()),
                                   entry.rhkDescription(),
                                   entry.comment(),
                                   QString::fromUtf8(appoint.appProfile()),
                                   entry.createdBy(),
                                   createdTimeValue(entry.createdTime()),
                                   appoint.patientId(),
                                   entry.well(),
                                   entry.assistant(),
                                   entryParams.of(entry.map()),
                                   entry.commentC(),
                                   entry.blob("visitAnamnesisText").text(),
                                   entry.blob("visitObjectiveText").text(),
                                   start.isNull() ? 0 : start.msecsSinceStartOfDay()};
        for (int i = 0; i < int(std::size(values)); ++i)
            master.bind(i, values[i]);
        // Without its master row an entry has no id for its codes, materials and sides to refer
        // to, so they are skipped with it.
        if (!master.exec()) {
            master.logFailed(Q_FUNC_INFO);
            continue;
        }
        // Read before any addRow(), since a batch that fills up runs its own INSERT on the way and
        // would move SQLite's last inserted row id.
        const QVariant masterId = master.lastInsertId(), patient = appoint.patientId();
        // All three kinds of detail share one table, told apart by dataType: 0 for service codes,
        // 1 for materials, 2 for sides. The group is the key of the map they came from, and 0 for
        // sides.
        auto addRow = [&](const QString &code, int dataType, int groupType, const QVariant &desc, const QVariant &qty,
                          const QVariant &params) {
            data.add(masterId, code, dataType, groupType, patient, desc, qty, params);
        };
        const auto codes = entry.HKCodes();
        for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
            for (const Data::BillRow &row : it.value())
                addRow(QString::fromUtf8(row.serviceCode()), 0, it.key(), row.serviceDesc(),
                       storedQuantity(row.amount()), rowParams.of(row.parameters()));
        const auto materials = entry.materials();
        for (auto it = materials.constBegin(); it != materials.constEnd(); ++it)
            for (const Data::ToothMaterial &material : it.value())
                addRow(QString::fromUtf8(material.code()), 1, it.key(), material.desc(), storedQuantity(material.qty()),
                       QString());
        for (const QByteArray &side : entry.sides())
            addRow(QString::fromUtf8(side), 2, 0, QString(), QVariant(), QString());
    }
    // One batch serves all entries, so the last ones' rows may still be waiting here.
    data.flush();
    db.commit();
}

void fillChart(quint32 patientId, const Data::ToothList &records, bool chartEnabled)
{
    CreateTables::createToothImageStructure();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    deletePatientRows({QStringLiteral("toothImageData"), QStringLiteral("toothImageAdditional")}, patientId);
    // Only the first record is checked, so the list is taken to belong to one patient. The
    // deletion above is committed either way.
    if (records.isEmpty() || quint32(records.first().appoint().patientId()) != patientId) {
        db.commit();
        return;
    }
    CardRowBatch actions(CardSqlite::cacheHandle(), QStringLiteral("INSERT INTO toothImageData (patientID, appID, appDoc, appDateTime, typeID, "
                                        "objectID, toothID, actionGroupID, sideID, actionID) VALUES "),
                         10);
    QSqlQuery additional;
    additional.prepare(QStringLiteral("INSERT INTO toothImageAdditional (patientID, appID, appDateTime, objectID, toothID, "
                                      "actionID, actionValue) VALUES (?,?,?,?,?,?,?)"));
    for (const Data::Tooth &record : records) {
        const Data::Appoint appoint = record.appoint();
        const QDateTime at(appoint.appDate(), appoint.appStart());
        const auto sides = record.sideActions();
        if (chartEnabled && !sides.isEmpty()) {
            // The text the driver would make of the moment, made once per record rather than per row.
            const QVariant patient = appoint.patientId(), appId = appoint.appId(), doctor = appoint.appDoc(),
                           moment = CacheSql::boundMoment(at), type = record.typeId(), object = record.objectId(),
                           tooth = record.toothId();
            // The map's key packs two numbers, the group in the upper part and the side in the low
            // byte: 770 (0x0302) is group 3, side 2.
            for (auto it = sides.constBegin(); it != sides.constEnd(); ++it)
                actions.add(patient, appId, doctor, moment, type, object, tooth, it.key() >> 8, it.key() & 0xff,
                            it.value());
        }
        const auto values = record.additional();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            additional.addBindValue(patientId);
            additional.addBindValue(appoint.appId());
            // ISO text with milliseconds has a fixed width, which lets the chart's queries compare
            // moments as plain text.
            additional.addBindValue(at.toString(Qt::ISODateWithMs));
            additional.addBindValue(record.objectId());
            additional.addBindValue(record.toothId());
            additional.addBindValue(QString::fromUtf8(it.key()));
            additional.addBindValue(it.value());
            if (!additional.exec())
                CacheSql::logFailed(Q_FUNC_INFO, additional);
        }
    }
    actions.flush();
    db.commit();
}

// The patient's entries in the two toothVisit tables are left in place.
void clearPatient(quint32 patientId)
{
    CreateTables::createToothImageStructure();
    QSqlDatabase db = CacheSql::database();
    db.transaction();
    deletePatientRows({QStringLiteral("toothImageData"), QStringLiteral("toothImageAdditional"), QStringLiteral("bills"),
                       QStringLiteral("bills_row")},
                      patientId);
    db.commit();
}

void removeEntriesWork(quint32 patientId, const QList<Data::ToothVisit> &entries)
{
    if (entries.isEmpty())
        return;
    // The visit of the first entry stands for all, so the entries passed together must come from
    // the same visit.
    const quint32 visit = entries.first().appoint().appId();
    QSqlQuery query;
    // Limited to rows of type 2; the chart's other types and the additional values of the same
    // tooth stay.
    query.prepare(QStringLiteral("DELETE FROM toothImageData WHERE patientID=? AND appID=? AND typeID=2 AND objectID=? "
                                 "AND toothID=?"));
    for (const Data::ToothVisit &entry : entries) {
        query.addBindValue(patientId);
        query.addBindValue(visit);
        query.addBindValue(entry.firstObject());
        query.addBindValue(entry.firstTooth());
        if (!query.exec())
            CacheSql::logFailed(Q_FUNC_INFO, query);
    }
}

} // namespace ToothCardCache

namespace ToothCardPlacement {

qint64 area(const QRect &rect)
{
    // Needed for more than speed: a rectangle with both sides negative would otherwise give a
    // positive product.
    if (rect.isEmpty())
        return 0;
    // QRect's right and bottom are the last pixels inside, hence the + 1: 0 to 99 is 100 wide. The
    // factors are widened first so that the product cannot overflow an int.
    return qint64(rect.right() - rect.left() + 1) * qint64(rect.bottom() - rect.top() + 1);
}

double visibleShare(const QRect &card, const QList<QRect> &screens)
{
    const qint64 own = area(card);
    // Avoids dividing by zero; an empty card counts as not visible, so position() centres it.
    if (own <= 0)
        return 0;
    qint64 shown = 0;
    for (const QRect &screen : screens)
        shown += area(card.intersected(screen));
    // The parts on each screen are added up, so a card split evenly across two adjoining screens
    // still counts as 1.
    return double(shown) / double(own);
}

QPoint position(const QRect &card, const QList<QRect> &screens, const QRect &mainWindow)
{
    if (visibleShare(card, screens) >= 0.45)
        return card.topLeft();
    const int cx = (mainWindow.left() + mainWindow.right()) / 2;
    const int cy = (mainWindow.top() + mainWindow.bottom()) / 2;
    // With a main window from 0 to 799, cx is 399; a card 1000 wide would start at -101 and is put
    // at 0, so its left edge stays in view.
    return QPoint(qMax(0, cx - card.width() / 2), qMax(0, cy - card.height() / 2));
}

} // namespace ToothCardPlacement
