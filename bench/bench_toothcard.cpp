// The treatment card over a long history. The chart at a moment over 50,000 cached chart rows,
// beside the bare chart statement over the same rows; and the answers of a patient with 2,000
// entries of five codes each (and 50 visits of 33 teeth with 10 actions) taken into the cache and
// shown in the diary, beside the same rows through a plain prepared insert loop plus 300 plain
// labels in a scroll area (and beside the entries' rows alone). With `--growth` the diary shows a
// history ten times as long too: 20,000 entries and 500 charted visits.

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
#include <QScrollArea>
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

// The answers' rows through plain prepared inserts: the entries with their codes and, unless
// `chart` is empty, the chart's actions too.
void plainInserts(const Data::ToothVisitList &list, const Data::ToothList &chart)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery clear;
    clear.exec(QStringLiteral("DELETE FROM plainMaster"));
    clear.exec(QStringLiteral("DELETE FROM plainData"));
    clear.exec(QStringLiteral("DELETE FROM plainChart"));
    QSqlQuery actions;
    actions.prepare(QStringLiteral("INSERT INTO plainChart (patientID, appID, appDateTime, objectID, toothID, "
                                   "actionGroupID, sideID, actionID) VALUES (?,?,?,?,?,?,?,?)"));
    for (const Data::Tooth &tooth : chart) {
        const auto sides = tooth.sideActions();
        for (auto it = sides.constBegin(); it != sides.constEnd(); ++it) {
            actions.addBindValue(PatientId);
            actions.addBindValue(tooth.appoint().appId());
            actions.addBindValue(tooth.appoint().appDate());
            actions.addBindValue(tooth.objectId());
            actions.addBindValue(tooth.toothId());
            actions.addBindValue(it.key() >> 8);
            actions.addBindValue(it.key() & 0xff);
            actions.addBindValue(it.value());
            actions.exec();
        }
    }
    QSqlQuery master, data;
    master.prepare(QStringLiteral("INSERT INTO plainMaster (id, appointID, comment, patientID) VALUES (?,?,?,?)"));
    data.prepare(QStringLiteral("INSERT INTO plainData (masterId, code, descr, patientID) VALUES (?,?,?,?)"));
    for (const Data::ToothVisit &entry : list) {
        master.addBindValue(entry.id());
        master.addBindValue(entry.appoint().appId());
        master.addBindValue(entry.comment());
        master.addBindValue(PatientId);
        master.exec();
        const QVariant id = master.lastInsertId();
        const auto codes = entry.HKCodes();
        for (const auto &rows : codes)
            for (const Data::BillRow &row : rows) {
                data.addBindValue(id);
                data.addBindValue(row.serviceCode());
                data.addBindValue(row.serviceDesc());
                data.addBindValue(PatientId);
                data.exec();
            }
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
    QSqlQuery(QStringLiteral("CREATE TEMPORARY TABLE plainMaster (tmpID INTEGER PRIMARY KEY, id INT, appointID INT, "
                             "comment TEXT, patientID INT)"));
    QSqlQuery(QStringLiteral("CREATE TEMPORARY TABLE plainData (tmpID INTEGER PRIMARY KEY, masterId INT, code TEXT, "
                             "descr TEXT, patientID INT)"));
    QSqlQuery(QStringLiteral("CREATE TEMPORARY TABLE plainChart (patientID INT, appID INT, appDateTime TEXT, "
                             "objectID INT, toothID INT, actionGroupID INT, sideID INT, actionID INT)"));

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
    const auto diaryTimes = [](int count, int chartVisits) {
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
        const auto both = Bench::medianInTurns(3, [&] { showDiary(visitsChart); }, [&] { plainInserts(history, visitsChart); });
        const auto alone = Bench::medianInTurns(3, [&] { showDiary({}); }, [&] { plainInserts(history, {}); });
        return qMakePair(both, alone);
    };
    const auto diary = diaryTimes(2000, 50);
    const bool growth = Bench::growthAsked(argc, argv);
    const auto grown = growth ? diaryTimes(20000, 500) : decltype(diary)();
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
