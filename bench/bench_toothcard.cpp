// The treatment card over a long history. The chart at a moment over 50,000 cached chart rows,
// beside the same chart read the fastest plain way (the moment's rows through SQLite's own API,
// the latest of each tooth, group and side kept as they come); and the answers of a patient with
// 2,000 entries of five codes each (and 50 visits of 33 teeth with 10 actions) taken into the cache
// and shown in the diary of a card already shown on its opening page, as the program opens a card
// before the stand-in answers (the entries first, then the chart), until the diary is painted and
// the event loop idle, beside the same rows (every column, the same values) written through
// SQLite's own API, 50 rows to a statement, into copies of the card's tables with their indexes,
// plus 300 plain labels in a scroll area (and beside the entries' rows alone). Before the clock
// runs, the card's tables and the copies are compared whole, and so are both charts; the figures
// are not printed when they differ. With `--growth` the diary shows a history ten times as long
// too: 20,000 entries and 500 charted visits.

#include "bench/benchpaint.h"
#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/tooth/cardsqlite.h"
#include "client/src/tooth/toothcardcache.h"
#include "client/src/tooth/toothchartstate.h"
#include "client/src/tooth/toothdialog.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "ui_toothdialog.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>
#include <unordered_map>
#include <unordered_set>
#include <algorithm>
#include <cstring>
#include <tuple>

#include <sqlite3.h>

namespace {

const QDate Today(2026, 3, 10);
const quint32 PatientId = 1;

Data::Appoint visitOf(int visit)
{
    Data::Patient patient;
    patient.setCommonId(PatientId);
    Data::Appoint appoint(quint32(5000 + visit), Today.addDays(-7 * visit), patient, quint16(2 + visit % 3));
    appoint.setAppStart(QTime(8 + visit % 9, 0));
    return appoint;
}

Data::ToothList chartRows(int visits)
{
    Data::ToothList list;
    for (int visit = 0; visit < visits; ++visit) {
        for (quint8 position = 0; position <= 32; ++position) {
            Data::Tooth tooth;
            tooth.setAppoint(visitOf(visit));
            tooth.setTypeId(quint8(1 + visit % 2));
            tooth.setObjectId(position);
            tooth.setToothId(Data::Tooth::toothIdForPosition(position, 40));
            for (quint8 action = 0; action < 10; ++action)
                tooth.setSideAction(quint8(1 + action), quint8(action % 6), quint8(1 + (visit + action) % 4));
            list << tooth;
        }
    }
    return list;
}

Data::ToothVisitList entries(int count)
{
    Data::ToothVisitList list;
    for (int i = 0; i < count; ++i) {
        Data::ToothVisit entry;
        entry.setAppoint(visitOf(i / 4));
        entry.setId(i + 1);
        entry.addTooth(quint8(11 + i % 8));
        entry.setRhkCode("K02.1");
        entry.setRhkDescription(QStringLiteral("Dentiini kaaries"));
        entry.setComment(QStringLiteral("Kanne %1").arg(i));
        entry.setCreatedBy(2);
        for (int code = 0; code < 5; ++code)
            entry.addHKCode(quint8(1 + code % 3), QByteArray::number(7400 + code), QStringLiteral("Töö %1").arg(code));
        list << entry;
    }
    return list;
}

// The tables the baseline writes: copies of the card's own tables, made from their CREATE
// statements in the schema (indexes included) under other names, so that the plain inserts pay
// for the same columns, types and indexes as the card's.
const QStringList CardTables = {QStringLiteral("toothVisitMasterData"), QStringLiteral("toothVisitData"),
                                QStringLiteral("toothImageData"), QStringLiteral("toothImageAdditional")};

QString plainName(const QString &name)
{
    return QStringLiteral("plain_") + name;
}

bool copyCardTables()
{
    for (const QString &table : CardTables) {
        QSqlQuery schema;
        schema.prepare(QStringLiteral("SELECT type, sql, 1 FROM sqlite_temp_master WHERE tbl_name=? AND sql IS NOT NULL "
                                      "UNION ALL SELECT type, sql, 0 FROM sqlite_master WHERE tbl_name=? AND sql IS NOT NULL "
                                      "ORDER BY 3 DESC, 1 DESC"));
        schema.addBindValue(table);
        schema.addBindValue(table);
        if (!schema.exec())
            return false;
        int made = 0;
        while (schema.next()) {
            QString sql = schema.value(1).toString();
            const bool temporary = schema.value(2).toInt() == 1;
            if (schema.value(0).toString() == QLatin1String("table")) {
                const QRegularExpression head(QStringLiteral("^CREATE TABLE [`\"]?%1[`\"]?").arg(table));
                if (!sql.contains(head))
                    return false;
                sql.replace(head, QStringLiteral("CREATE %1TABLE %2").arg(temporary ? QStringLiteral("TEMPORARY ") : QString(),
                                                                          plainName(table)));
            } else {
                const QRegularExpression head(QStringLiteral("^CREATE (UNIQUE )?INDEX [`\"]?(\\w+)[`\"]? ON [`\"]?%1[`\"]?").arg(table));
                const QRegularExpressionMatch match = head.match(sql);
                if (!match.hasMatch())
                    return false;
                sql.replace(head, QStringLiteral("CREATE %1INDEX %2 ON %3")
                                      .arg(match.captured(1), plainName(match.captured(2)), plainName(table)));
            }
            QSqlQuery create;
            if (!create.exec(sql)) {
                std::fprintf(stderr, "copy of %s failed: %s\n", qPrintable(sql), qPrintable(create.lastError().text()));
                return false;
            }
            ++made;
        }
        if (made == 0)
            return false;
    }
    return true;
}

// A value as the baseline binds it, SQLite's own storage classes: the text is kept until its row
// is written, which binds it without a copy.
struct PlainValue
{
    enum Kind { Null, Integer, Real, Text } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QString text;
    PlainValue() = default;
    PlainValue(int value) : kind(Integer), integer(value) {}
    PlainValue(quint32 value) : kind(Integer), integer(value) {}
    PlainValue(qint64 value) : kind(Integer), integer(value) {}
    PlainValue(double value) : kind(Real), real(value) {}
    // A null text is stored as NULL, an empty one as ''.
    PlainValue(const QString &value) : kind(value.isNull() ? Null : Text), text(value) {}
};

void bindPlain(sqlite3_stmt *statement, int at, const PlainValue &value)
{
    switch (value.kind) {
    case PlainValue::Null: sqlite3_bind_null(statement, at); break;
    case PlainValue::Integer: sqlite3_bind_int64(statement, at, value.integer); break;
    case PlainValue::Real: sqlite3_bind_double(statement, at, value.real); break;
    case PlainValue::Text:
        sqlite3_bind_text16(statement, at, value.text.utf16(), value.text.size() * int(sizeof(QChar)), SQLITE_STATIC);
        break;
    }
}

sqlite3_stmt *preparePlain(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the baseline's statement failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return statement;
}

// Rows written through SQLite's own API, `Rows` to a statement prepared once (the rest in one
// statement at the end), as the fastest plain code writes many rows.
class PlainRows
{
public:
    static constexpr int Rows = 50;

    PlainRows(sqlite3 *db, const QString &head, int columns) : m_db(db), m_head(head), m_columns(columns)
    {
        m_full = preparePlain(db, statement(Rows));
        m_values.reserve(Rows * columns);
    }
    ~PlainRows() { sqlite3_finalize(m_full); }

    void add(std::initializer_list<PlainValue> row)
    {
        m_values.insert(m_values.end(), row.begin(), row.end());
        if (int(m_values.size()) == Rows * m_columns)
            flush();
    }

    void flush()
    {
        const int rows = int(m_values.size()) / m_columns;
        if (rows == 0)
            return;
        sqlite3_stmt *statement = rows == Rows ? m_full : preparePlain(m_db, this->statement(rows));
        for (int i = 0; i < int(m_values.size()); ++i)
            bindPlain(statement, i + 1, m_values[size_t(i)]);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            std::fprintf(stderr, "the baseline's insert failed: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
        sqlite3_reset(statement);
        if (statement != m_full)
            sqlite3_finalize(statement);
        m_values.clear();
    }

private:
    QString statement(int rows) const
    {
        QString one = QStringLiteral("(?") + QStringLiteral(",?").repeated(m_columns - 1) + QLatin1Char(')');
        QStringList all;
        for (int row = 0; row < rows; ++row)
            all << one;
        return m_head + all.join(QLatin1Char(','));
    }

    sqlite3 *m_db;
    QString m_head;
    int m_columns;
    sqlite3_stmt *m_full = nullptr;
    std::vector<PlainValue> m_values;
};

sqlite3 *plainHandle()
{
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !CardSqlite::sharesLibrary()) {
        std::fprintf(stderr, "the baseline needs SQLite's own handle of the cache\n");
        std::exit(1);
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The card's rows written into the copies the fastest plain way: SQLite's own API on the cache's
// connection, every column the card writes with the values it writes, the chart's and the entries'
// code rows 50 to a statement, each entry's row alone (its rows name the id it was given). `chart`
// empty leaves the chart tables empty, as the card does with an empty chart answer.
void plainInserts(const Data::ToothVisitList &list, const Data::ToothList &chart)
{
    sqlite3 *db = plainHandle();
    QSqlDatabase::database().transaction();
    QSqlQuery clear;
    for (const QString &table : CardTables)
        clear.exec(QStringLiteral("DELETE FROM %1").arg(plainName(table)));
    {
        PlainRows actions(db, QStringLiteral("INSERT INTO plain_toothImageData (patientID, appID, appDoc, appDateTime, typeID, "
                                             "objectID, toothID, actionGroupID, sideID, actionID) VALUES "),
                          10);
        PlainRows additional(db, QStringLiteral("INSERT INTO plain_toothImageAdditional (patientID, appID, appDateTime, "
                                                "objectID, toothID, actionID, actionValue) VALUES "),
                             7);
        for (const Data::Tooth &tooth : chart) {
            const Data::Appoint appoint = tooth.appoint();
            const QString at = QDateTime(appoint.appDate(), appoint.appStart()).toString(Qt::ISODateWithMs);
            const auto sides = tooth.sideActions();
            for (auto it = sides.constBegin(); it != sides.constEnd(); ++it)
                actions.add({appoint.patientId(), appoint.appId(), int(appoint.appDoc()), at, int(tooth.typeId()),
                             int(tooth.objectId()), int(tooth.toothId()), int(it.key() >> 8), int(it.key() & 0xff),
                             int(it.value())});
            const auto values = tooth.additional();
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                additional.add({PatientId, appoint.appId(), at, int(tooth.objectId()), int(tooth.toothId()),
                                QString::fromUtf8(it.key()), it.value().toString()});
        }
        actions.flush();
        additional.flush();
    }
    sqlite3_stmt *master = preparePlain(db, QStringLiteral(
        "INSERT INTO plain_toothVisitMasterData (id, appointID, appointDate, appointDoctor, appointType, toothID, objectID, "
        "rhkID, rhkDesc, comment, appointProfile, createdBy, createdTime, patientID, well, assistant, params, "
        "commentC, commentA, commentO, appointStart) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    {
        PlainRows data(db, QStringLiteral("INSERT INTO plain_toothVisitData (masterId, code, dataType, groupType, patientID, "
                                          "desc, qty, params) VALUES "),
                       8);
        // A quantity of zero is kept as one, and a creation time outside 32 bits as the largest value.
        const auto quantity = [](double qty) { return qAbs(qty) <= 1e-12 ? 1.0 : qty; };
        for (const Data::ToothVisit &entry : list) {
            const Data::Appoint appoint = entry.appoint();
            const QList<quint8> teeth = entry.toothList();
            const QList<quint8> objects = entry.objectList();
            const QDateTime created = entry.createdTime();
            const qint64 seconds = created.isValid() ? created.toSecsSinceEpoch() : -1;
            const QTime start = appoint.appStart();
            const PlainValue values[] = {entry.id(),
                                         appoint.appId(),
                                         appoint.appDate().toString(Qt::ISODate),
                                         int(appoint.appDoc()),
                                         int(appoint.appType()),
                                         teeth.isEmpty() ? 0 : int(teeth.first()),
                                         objects.isEmpty() ? 0 : int(objects.first()),
                                         QString::fromUtf8(entry.rhkCode()),
                                         entry.rhkDescription(),
                                         entry.comment(),
                                         QString::fromUtf8(appoint.appProfile()),
                                         int(entry.createdBy()),
                                         seconds >= 0 && seconds < 4294967295LL ? quint32(seconds) : 4294967295u,
                                         appoint.patientId(),
                                         int(entry.well()),
                                         int(entry.assistant()),
                                         QString::fromUtf8(entry.map().toQuery()),
                                         entry.commentC(),
                                         entry.blob("visitAnamnesisText").text(),
                                         entry.blob("visitObjectiveText").text(),
                                         start.isNull() ? 0 : start.msecsSinceStartOfDay()};
            for (int i = 0; i < int(std::size(values)); ++i)
                bindPlain(master, i + 1, values[i]);
            const bool stored = sqlite3_step(master) == SQLITE_DONE;
            sqlite3_reset(master);
            if (!stored)
                continue;
            const qint64 id = sqlite3_last_insert_rowid(db);
            const quint32 patient = appoint.patientId();
            const auto codes = entry.HKCodes();
            for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
                for (const Data::BillRow &code : it.value())
                    data.add({id, QString::fromUtf8(code.serviceCode()), 0, int(it.key()), patient, code.serviceDesc(),
                              quantity(code.amount()), QString::fromUtf8(code.parameters().toQuery())});
            const auto materials = entry.materials();
            for (auto it = materials.constBegin(); it != materials.constEnd(); ++it)
                for (const Data::ToothMaterial &material : it.value())
                    data.add({id, QString::fromUtf8(material.code()), 1, int(it.key()), patient, material.desc(),
                              quantity(material.qty()), QString()});
            for (const QByteArray &side : entry.sides())
                data.add({id, QString::fromUtf8(side), 2, 0, patient, QString(), PlainValue(), QString()});
        }
        data.flush();
    }
    sqlite3_finalize(master);
    QSqlDatabase::database().commit();
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (int i = 0; i < 300; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Kanne %1").arg(i)));
    area.setWidget(content);
    area.resize(900, 700);
    area.show();
    QCoreApplication::processEvents();
}

// A table's whole content, each value with its stored type, in the order of all its columns.
QStringList tableContent(const QString &table)
{
    QStringList columns;
    QSqlQuery info(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        columns << info.value(1).toString();
    QStringList select;
    for (const QString &column : columns)
        select << QStringLiteral("typeof(`%1`)").arg(column) << QStringLiteral("quote(`%1`)").arg(column);
    QStringList order;
    for (const QString &column : columns)
        order << QStringLiteral("`%1`").arg(column);
    QSqlQuery query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(select.join(QLatin1Char(',')), table,
                                                                          order.join(QLatin1Char(','))));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < select.size(); i += 2)
            values << query.value(i).toString() + QLatin1Char(':') + query.value(i + 1).toString();
        rows << values.join(QLatin1Char('|'));
    }
    if (rows.isEmpty() && columns.isEmpty())
        rows << QStringLiteral("no such table");
    return rows;
}

// The card's tables and their copies hold the same rows; the first difference is printed.
bool sameContent(const char *what)
{
    bool same = true;
    for (const QString &table : CardTables) {
        const QStringList card = tableContent(table), plain = tableContent(plainName(table));
        if (card == plain)
            continue;
        same = false;
        int i = 0;
        while (i < card.size() && i < plain.size() && card.at(i) == plain.at(i))
            ++i;
        std::fprintf(stderr, "%s: %s has %d rows, the baseline's copy %d; first difference at row %d:\n  card:  %s\n  plain: %s\n",
                     what, qPrintable(table), int(card.size()), int(plain.size()), i,
                     qPrintable(i < card.size() ? card.at(i) : QStringLiteral("(none)")),
                     qPrintable(i < plain.size() ? plain.at(i) : QStringLiteral("(none)")));
    }
    return same;
}

// The chart at a moment the fastest plain way: the moment's rows read once through SQLite's own
// API and the latest of each tooth number, group and side kept in a hash as they come (a later
// moment wins, then the higher type; only numbers a position held in its own latest row, the
// lower number winning a tie), then each tooth's additional values of the visit through one
// prepared statement.
void plainChartAt(const ToothDataList &teeth, quint32 patientId, quint8 age, const QByteArray &moment, const QString &visitAt)
{
    sqlite3 *db = plainHandle();
    for (Data::Tooth *tooth : teeth) {
        tooth->setSideActions({});
        tooth->setAdditional({});
        tooth->renumberForAge(age);
    }
    struct Latest
    {
        QByteArray at;
        int position, tooth, group, side, action, type;
    };
    std::unordered_map<quint32, Latest> latest;
    std::unordered_map<int, std::pair<QByteArray, int>> held;
    sqlite3_stmt *rows = preparePlain(db, QStringLiteral("SELECT objectID, toothID, actionGroupID, sideID, actionID, typeID, "
                                                         "appDateTime FROM toothImageData WHERE patientID=? AND typeID <= ? "
                                                         "AND appDateTime <= ?"));
    sqlite3_bind_int64(rows, 1, patientId);
    sqlite3_bind_int(rows, 2, 2);
    sqlite3_bind_text(rows, 3, moment.constData(), moment.size(), SQLITE_STATIC);
    QByteArray last;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rows, 6));
        const int bytes = sqlite3_column_bytes(rows, 6);
        if (last.size() != bytes || std::memcmp(last.constData(), text, size_t(bytes)) != 0)
            last = QByteArray(text, bytes);
        const Latest row{last,
                         sqlite3_column_int(rows, 0),
                         sqlite3_column_int(rows, 1),
                         sqlite3_column_int(rows, 2),
                         sqlite3_column_int(rows, 3),
                         sqlite3_column_int(rows, 4),
                         sqlite3_column_int(rows, 5)};
        const quint32 key = (quint32(row.tooth & 0xff) << 16) | (quint32(row.group & 0xff) << 8) | quint32(row.side & 0xff);
        const auto found = latest.emplace(key, row);
        if (!found.second && (row.at > found.first->second.at || (row.at == found.first->second.at && row.type > found.first->second.type)))
            found.first->second = row;
        const auto position = held.emplace(row.position, std::make_pair(row.at, row.tooth));
        if (!position.second
            && (row.at > position.first->second.first || (row.at == position.first->second.first && row.tooth < position.first->second.second)))
            position.first->second = std::make_pair(row.at, row.tooth);
    }
    sqlite3_finalize(rows);
    std::unordered_set<int> heldTeeth;
    for (const auto &position : held)
        heldTeeth.insert(position.second.second);
    std::vector<Latest> picks;
    for (const auto &pick : latest)
        if (heldTeeth.count(pick.second.tooth) != 0 && pick.second.position >= 0 && pick.second.position <= 32)
            picks.push_back(pick.second);
    std::sort(picks.begin(), picks.end(), [](const Latest &a, const Latest &b) {
        return std::tie(a.position, a.tooth, a.group, a.side) < std::tie(b.position, b.tooth, b.group, b.side);
    });
    for (const Latest &pick : picks) {
        if (Data::Tooth *tooth = teeth.value(quint8(pick.position))) {
            tooth->setToothId(quint8(pick.tooth));
            tooth->setSideAction(quint8(pick.group), quint8(pick.side), quint8(pick.action));
        }
    }
    sqlite3_stmt *additional = preparePlain(db, QStringLiteral(
        "SELECT actionID, actionValue FROM toothImageAdditional a WHERE patientID = ?1 AND objectID = ?2 AND toothID = ?3 "
        "AND appDateTime = (SELECT MAX(appDateTime) FROM toothImageAdditional WHERE patientID = ?1 AND objectID = ?2 "
        "AND toothID = ?3 AND appDateTime <= ?4) GROUP BY actionID"));
    sqlite3_bind_int64(additional, 1, patientId);
    sqlite3_bind_text16(additional, 4, visitAt.utf16(), visitAt.size() * int(sizeof(QChar)), SQLITE_STATIC);
    for (auto it = teeth.constBegin(); it != teeth.constEnd(); ++it) {
        Data::Tooth *tooth = it.value();
        if (!tooth)
            continue;
        sqlite3_bind_int(additional, 2, it.key());
        sqlite3_bind_int(additional, 3, tooth->toothId());
        while (sqlite3_step(additional) == SQLITE_ROW)
            tooth->setAdditionalValue(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(additional, 0)),
                                                 sqlite3_column_bytes(additional, 0)),
                                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(additional, 1)),
                                                        sqlite3_column_bytes(additional, 1)));
        sqlite3_reset(additional);
        if (tooth->toothId() > 50 && tooth->sideActions().isEmpty() && tooth->additional().isEmpty())
            tooth->setSideAction(3, 0, tooth->sideAction(3, 0));
    }
    sqlite3_finalize(additional);
}

bool sameChart(const ToothDataList &card, const ToothDataList &plain)
{
    for (auto it = card.constBegin(); it != card.constEnd(); ++it) {
        const Data::Tooth *other = plain.value(it.key());
        if (!it.value() || !other || it.value()->toothId() != other->toothId() || it.value()->sideActions() != other->sideActions()
            || it.value()->additional() != other->additional())
            return false;
    }
    return card.size() == plain.size();
}

// Cards and diaries the loop never painted: a figure without its paint measures something else.
int unpainted = 0;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    // As the application opens its cache: the card's tables are temporary ones, kept in memory.
    QSqlQuery(QStringLiteral("PRAGMA temp_store = MEMORY"));
    initChartResources();
    Model model;
    CreateTables::createVisitTable();
    CreateTables::createToothImageStructure();
    // The card's bill answer makes these before the diary reads its visits' bills.
    CreateTables::createBillsStructure();
    if (!copyCardTables()) {
        std::fprintf(stderr, "the card's tables could not be copied for the baseline\n");
        return 1;
    }

    // The chart at a moment over about 50,000 rows.
    ToothCardCache::fillChart(PatientId, chartRows(150), true);
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM toothImageData"));
    count.next();
    const int rows = count.value(0).toInt();
    ToothDataList teeth = SharedToothData::createToothMap();
    Data::Appoint active = visitOf(0);
    const QByteArray moment = QByteArrayLiteral("2026-03-10T23:55:55.000");
    const QString visitMoment = QDateTime(active.appDate(), active.appStart()).toString(Qt::ISODateWithMs);
    ToothDataList plainTeeth = SharedToothData::createToothMap();
    const auto plainChart = [&] { plainChartAt(plainTeeth, PatientId, 40, moment, visitMoment); };
    // Before the clock runs, once: both give the same chart.
    ToothChartState::load(teeth, PatientId, 40, 2, active, QDateTime(Today, QTime(9, 0)), false);
    plainChart();
    if (!sameChart(teeth, plainTeeth)) {
        std::fprintf(stderr, "the baseline's chart differs from the card's\n");
        return 1;
    }
    const auto chart = Bench::medianInTurns(
        7, [&] { ToothChartState::load(teeth, PatientId, 40, 2, active, QDateTime(Today, QTime(9, 0)), false); },
        plainChart);
    std::printf("chart at a moment over %d rows: %.1f ms, plain read and pick %.1f ms, ratio %.2f (goal <= 1.5)\n", rows, chart.first,
                chart.second, chart.first / chart.second);

    // The long history's answers into the diary: `count` entries (four a visit) and `chartVisits`
    // charted visits; both answers beside both answers' rows, and the entries' answer alone (a
    // patient whose visits charted nothing) beside the entries' rows alone.
    bool differs = false;
    const auto diaryTimes = [&differs](int count, int chartVisits) {
        const Data::ToothVisitList history = entries(count);
        const Data::ToothList visitsChart = chartRows(chartVisits);
        Data::Appoint opened = visitOf(0);
        opened.setAppStatusId(9);
        // The cards are made before the clock runs, one a run (five with a chart answer, five
        // without), and each is shown on its opening page and painted before its run, as the
        // program shows a card before the stand-in's answers come: the figure is from the answers
        // to the diary painted.
        std::vector<std::unique_ptr<ToothDialog>> cards;
        for (int i = 0; i < 10; ++i) {
            cards.push_back(std::make_unique<ToothDialog>(opened));
            cards.back()->resize(1400, 900);
        }
        size_t next = 0;
        const auto showNextCard = [&] {
            if (next < cards.size() && !cards.at(next)->isVisible())
                unpainted += !Bench::showAndPaint(cards.at(next).get());
        };
        const auto showDiary = [&](const Data::ToothList &chartAnswer) {
            ToothDialog &card = *cards.at(next++);
            Bench::Paints diaryPaints(card.form()->visitScroll->widget());
            // The answers in the order the stand-in sends them: the entries, then the chart.
            card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
            card.setToothList(Data::Response(Data::ToothListType, QVariant::fromValue(chartAnswer), QString()));
            unpainted += !Bench::paintUntilIdle(diaryPaints);
        };
        // Before the clock runs, once: the card's fill and the baseline write the same rows, with
        // and without a chart answer.
        for (const bool withChart : {true, false}) {
            ToothDialog check(opened);
            const Data::ToothList answer = withChart ? visitsChart : Data::ToothList();
            check.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
            check.setToothList(Data::Response(Data::ToothListType, QVariant::fromValue(answer), QString()));
            plainInserts(history, answer);
            if (!sameContent(withChart ? "with a chart answer" : "without a chart answer"))
                differs = true;
        }
        if (differs)
            return qMakePair(qMakePair(0.0, 0.0), qMakePair(0.0, 0.0));
        const auto both = Bench::medianInTurns(5, showNextCard, [&] { showDiary(visitsChart); },
                                               [&] { plainInserts(history, visitsChart); });
        const auto alone = Bench::medianInTurns(5, showNextCard, [&] { showDiary({}); }, [&] { plainInserts(history, {}); });
        return qMakePair(both, alone);
    };
    const auto diary = diaryTimes(2000, 50);
    if (differs) {
        std::fprintf(stderr, "the baseline's rows differ from the card's: no diary figures\n");
        return 1;
    }
    const bool growth = Bench::growthAsked(argc, argv);
    const auto grown = growth && unpainted == 0 ? diaryTimes(20000, 500) : decltype(diary)();
    if (differs) {
        std::fprintf(stderr, "the baseline's rows differ from the card's: no diary figures\n");
        return 1;
    }
    if (unpainted > 0) {
        std::fprintf(stderr, "%d cards or diaries were never painted: no diary figures\n", unpainted);
        return 1;
    }
    const char *size = "20,000 entries, 500 charted visits";
    std::printf("diary of 2,000 entries shown: %.1f ms, plain inserts of both answers' rows and 300 labels %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                diary.first.first, diary.first.second, diary.first.first / diary.first.second);
    if (growth)
        Bench::printGrowth(size, grown.first.first, diary.first.first, grown.first.second, diary.first.second);
    std::printf("diary of 2,000 entries without a chart answer shown: %.1f ms, plain inserts of the entries' rows and 300 labels %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                diary.second.first, diary.second.second, diary.second.first / diary.second.second);
    if (growth)
        Bench::printGrowth(size, grown.second.first, diary.second.first, grown.second.second, diary.second.second);
    qDeleteAll(teeth);
    qDeleteAll(plainTeeth);
    return 0;
}
