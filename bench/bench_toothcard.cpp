// The treatment card over a long history. The chart at a moment over 50,000 cached chart rows,
// beside the bare chart statement over the same rows; and the answers of a patient with 2,000
// entries of five codes each (and 50 visits of 33 teeth with 10 actions) taken into the cache and
// shown in the diary, beside the same rows (every column, the same values) through a plain
// prepared insert loop into copies of the card's tables with their indexes, plus 300 plain labels
// in a scroll area (and beside the entries' rows alone). Before the clock runs, the card's tables
// and the copies are compared whole; the diary figures are not printed when they differ. With
// `--growth` the diary shows a history ten times as long too: 20,000 entries and 500 charted visits.

#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/chart/sharedtoothdata.h"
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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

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

// The card's rows through plain prepared inserts into the copies: every column the card writes,
// with the values it writes, one statement prepared per table and executed per row; `chart` empty
// leaves the chart tables empty, as the card does with an empty chart answer.
void plainInserts(const Data::ToothVisitList &list, const Data::ToothList &chart)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery clear;
    for (const QString &table : CardTables)
        clear.exec(QStringLiteral("DELETE FROM %1").arg(plainName(table)));
    QSqlQuery actions, additional;
    actions.prepare(QStringLiteral("INSERT INTO plain_toothImageData (patientID, appID, appDoc, appDateTime, typeID, objectID, "
                                   "toothID, actionGroupID, sideID, actionID) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    additional.prepare(QStringLiteral("INSERT INTO plain_toothImageAdditional (patientID, appID, appDateTime, objectID, toothID, "
                                      "actionID, actionValue) VALUES (?,?,?,?,?,?,?)"));
    for (const Data::Tooth &tooth : chart) {
        const Data::Appoint appoint = tooth.appoint();
        const QDateTime at(appoint.appDate(), appoint.appStart());
        const auto sides = tooth.sideActions();
        for (auto it = sides.constBegin(); it != sides.constEnd(); ++it) {
            actions.bindValue(0, appoint.patientId());
            actions.bindValue(1, appoint.appId());
            actions.bindValue(2, appoint.appDoc());
            actions.bindValue(3, at);
            actions.bindValue(4, tooth.typeId());
            actions.bindValue(5, tooth.objectId());
            actions.bindValue(6, tooth.toothId());
            actions.bindValue(7, it.key() >> 8);
            actions.bindValue(8, it.key() & 0xff);
            actions.bindValue(9, it.value());
            actions.exec();
        }
        const auto values = tooth.additional();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            additional.bindValue(0, PatientId);
            additional.bindValue(1, appoint.appId());
            additional.bindValue(2, at);
            additional.bindValue(3, tooth.objectId());
            additional.bindValue(4, tooth.toothId());
            additional.bindValue(5, QString::fromUtf8(it.key()));
            additional.bindValue(6, it.value());
            additional.exec();
        }
    }
    QSqlQuery master, data;
    master.prepare(QStringLiteral(
        "INSERT INTO plain_toothVisitMasterData (id, appointID, appointDate, appointDoctor, appointType, toothID, objectID, "
        "rhkID, rhkDesc, comment, appointProfile, createdBy, createdTime, patientID, well, assistant, params, "
        "commentC, commentA, commentO, appointStart) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    data.prepare(QStringLiteral("INSERT INTO plain_toothVisitData (masterId, code, dataType, groupType, patientID, desc, qty, "
                                "params) VALUES (?,?,?,?,?,?,?,?)"));
    // A quantity of zero is kept as one, and a creation time outside 32 bits as the largest value.
    const auto quantity = [](double qty) { return qAbs(qty) <= 1e-12 ? 1.0 : qty; };
    for (const Data::ToothVisit &entry : list) {
        const Data::Appoint appoint = entry.appoint();
        const QList<quint8> teeth = entry.toothList();
        const QList<quint8> objects = entry.objectList();
        const QDateTime created = entry.createdTime();
        const qint64 seconds = created.isValid() ? created.toSecsSinceEpoch() : -1;
        const QTime start = appoint.appStart();
        master.bindValue(0, entry.id());
        master.bindValue(1, appoint.appId());
        master.bindValue(2, appoint.appDate());
        master.bindValue(3, appoint.appDoc());
        master.bindValue(4, appoint.appType());
        master.bindValue(5, teeth.isEmpty() ? 0 : int(teeth.first()));
        master.bindValue(6, objects.isEmpty() ? 0 : int(objects.first()));
        master.bindValue(7, QString::fromUtf8(entry.rhkCode()));
        master.bindValue(8, entry.rhkDescription());
        master.bindValue(9, entry.comment());
        master.bindValue(10, QString::fromUtf8(appoint.appProfile()));
        master.bindValue(11, entry.createdBy());
        master.bindValue(12, seconds >= 0 && seconds < 4294967295LL ? quint32(seconds) : 4294967295u);
        master.bindValue(13, appoint.patientId());
        master.bindValue(14, entry.well());
        master.bindValue(15, entry.assistant());
        master.bindValue(16, QString::fromUtf8(entry.map().toQuery()));
        master.bindValue(17, entry.commentC());
        master.bindValue(18, entry.blob("visitAnamnesisText").text());
        master.bindValue(19, entry.blob("visitObjectiveText").text());
        master.bindValue(20, start.isNull() ? 0 : start.msecsSinceStartOfDay());
        if (!master.exec())
            continue;
        const QVariant id = master.lastInsertId();
        const auto row = [&](const QString &code, int dataType, int groupType, const QVariant &desc, const QVariant &qty,
                             const QVariant &params) {
            data.bindValue(0, id);
            data.bindValue(1, code);
            data.bindValue(2, dataType);
            data.bindValue(3, groupType);
            data.bindValue(4, appoint.patientId());
            data.bindValue(5, desc);
            data.bindValue(6, qty);
            data.bindValue(7, params);
            data.exec();
        };
        const auto codes = entry.HKCodes();
        for (auto it = codes.constBegin(); it != codes.constEnd(); ++it)
            for (const Data::BillRow &code : it.value())
                row(QString::fromUtf8(code.serviceCode()), 0, it.key(), code.serviceDesc(), quantity(code.amount()),
                    QString::fromUtf8(code.parameters().toQuery()));
        const auto materials = entry.materials();
        for (auto it = materials.constBegin(); it != materials.constEnd(); ++it)
            for (const Data::ToothMaterial &material : it.value())
                row(QString::fromUtf8(material.code()), 1, it.key(), material.desc(), quantity(material.qty()), QString());
        for (const QByteArray &side : entry.sides())
            row(QString::fromUtf8(side), 2, 0, QString(), QVariant(), QString());
    }
    db.commit();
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
    const QString bare = QStringLiteral(R"(
WITH d AS (
    SELECT
        ROW_NUMBER() OVER (PARTITION BY objectID ORDER BY appDateTime DESC, toothID) objectRn,
        ROW_NUMBER() OVER (PARTITION BY toothID, actionGroupID, sideID ORDER BY appDateTime DESC, typeId DESC) rn,
        d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID, d.typeID
    FROM toothImageData d WHERE patientID=? AND typeID <= ? AND appDateTime <= ?
)
SELECT
    d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID, d.typeID
FROM d
WHERE rn = 1 AND toothID IN (SELECT toothID FROM d WHERE objectRn = 1)
)");
    const auto chart = Bench::medianInTurns(
        7,
        [&] { ToothChartState::load(teeth, PatientId, 40, 2, active, QDateTime(Today, QTime(9, 0)), false); },
        [&] {
            QSqlQuery query;
            query.prepare(bare);
            query.addBindValue(PatientId);
            query.addBindValue(2);
            query.addBindValue(QStringLiteral("2026-03-10T23:55:55.000"));
            query.exec();
            int sum = 0;
            while (query.next())
                sum += query.value(4).toInt();
            Q_UNUSED(sum)
        });
    std::printf("chart at a moment over %d rows: %.1f ms, bare statement %.1f ms, ratio %.2f (goal <= 1.5)\n", rows, chart.first,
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
        // The cards are made before the clock runs: the figure is from the answers to the diary shown.
        std::vector<std::unique_ptr<ToothDialog>> cards;
        for (int i = 0; i < 6; ++i) {
            cards.push_back(std::make_unique<ToothDialog>(opened));
            cards.back()->form()->toothToolBox->setCurrentIndex(2);
            cards.back()->resize(1400, 900);
        }
        size_t next = 0;
        const auto showDiary = [&](const Data::ToothList &chartAnswer) {
            ToothDialog &card = *cards.at(next++);
            card.setToothList(Data::Response(Data::ToothListType, QVariant::fromValue(chartAnswer), QString()));
            card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
            card.show();
            QCoreApplication::processEvents();
        };
        // Before the clock runs, once: the card's fill and the baseline write the same rows, with
        // and without a chart answer.
        for (const bool withChart : {true, false}) {
            ToothDialog check(opened);
            const Data::ToothList answer = withChart ? visitsChart : Data::ToothList();
            check.setToothList(Data::Response(Data::ToothListType, QVariant::fromValue(answer), QString()));
            check.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
            plainInserts(history, answer);
            if (!sameContent(withChart ? "with a chart answer" : "without a chart answer"))
                differs = true;
        }
        if (differs)
            return qMakePair(qMakePair(0.0, 0.0), qMakePair(0.0, 0.0));
        const auto both = Bench::medianInTurns(3, [&] { showDiary(visitsChart); }, [&] { plainInserts(history, visitsChart); });
        const auto alone = Bench::medianInTurns(3, [&] { showDiary({}); }, [&] { plainInserts(history, {}); });
        return qMakePair(both, alone);
    };
    const auto diary = diaryTimes(2000, 50);
    if (differs) {
        std::fprintf(stderr, "the baseline's rows differ from the card's: no diary figures\n");
        return 1;
    }
    const bool growth = Bench::growthAsked(argc, argv);
    const auto grown = growth ? diaryTimes(20000, 500) : decltype(diary)();
    if (differs) {
        std::fprintf(stderr, "the baseline's rows differ from the card's: no diary figures\n");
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
    return 0;
}
