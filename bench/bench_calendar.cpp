// The calendar grid of 20 doctors, 7 days of 40 visits each with three tags (5,600 visits), beside
// a bare QTableView over a QStandardItemModel holding the same texts and spans, measured in the
// same run: a full repaint, scrolling one day row by row, and a day change from the relay's list
// to the grid painted; and the waiting list of 200 entries taking 50 single-visit announcements,
// each repainted, beside a bare QTreeView (as the list's) over a QStringListModel of the same keys
// with the changed row's text set in place; each step ends when its view has painted. It also counts the patient look-ups the grid made (the visits come with
// their patients, so there must be none).

#include "client/src/cache/model.h"
#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/calendar/calendardelegate.h"
#include "client/src/calendar/waitinglistmodel.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/support/devserverthread.h"
#include "tests/support/fakehost.h"
#include "bench/benchtiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTreeView>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace {

const int Doctors = 20;
const int Days = 7;
const int VisitsPerDay = 40;
const QDate Monday(2026, 3, 2);

class BenchHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int, const QVariant &defaultValue) const override
    {
        return values.value(key, defaultValue);
    }
    QHash<QByteArray, QVariant> values;
};

// Lengths of one doctor's day: 30 single and 10 double units, 50 of the 55 rows.
int lengthOf(int visit)
{
    return visit % 4 == 3 ? 2 : 1;
}

Data::AppointList dayOfVisits(int day)
{
    Data::AppointList list;
    quint32 id = quint32(day * Doctors * VisitsPerDay);
    for (int doctor = 0; doctor < Doctors; ++doctor) {
        QTime start(7, 0);
        for (int visit = 0; visit < VisitsPerDay; ++visit) {
            Data::Patient patient;
            patient.setCommonId(1 + (id % 3000));
            patient.setFirstName(QStringLiteral("Eesnimi%1").arg(id % 97));
            patient.setLastName(QStringLiteral("Perenimi%1").arg(id % 89));
            patient.setFetchType(Data::Patient::CalendarFetch);
            Data::Appoint appoint(++id, Monday.addDays(day), patient, quint16(doctor + 1));
            appoint.setAppStart(start);
            appoint.setAppLength(quint8(lengthOf(visit)));
            appoint.setAppStatusId(1);
            appoint.setAppComment(visit % 2 ? QStringLiteral("Kontroll") : QString());
            appoint.setParameter(QStringLiteral("ill0"), QStringLiteral("1"));
            appoint.setParameter(QStringLiteral("ili1"), QStringLiteral("1"));
            appoint.setParameter(QStringLiteral("ill2"), QStringLiteral("1"));
            list << appoint;
            start = start.addSecs(15 * 60 * lengthOf(visit));
        }
    }
    return list;
}

// Counts the paints of a widget, so that a timing shows it painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The bare table's day: the same texts, spans and row shading.
void fillBaseline(QStandardItemModel &model, QTableView &view, const Data::AppointList &list)
{
    view.clearSpans();
    model.clear();
    model.setRowCount(55);
    model.setColumnCount(Doctors);
    for (const Data::Appoint &appoint : list) {
        const int row = QTime(7, 0).secsTo(appoint.appStart()) / 900;
        const int column = appoint.appDoc() - 1;
        auto *item = new QStandardItem(QStringLiteral(" %1\n%2").arg(appoint.appPat().fullName(false), appoint.appComment()));
        item->setBackground(QColor(QStringLiteral("#F9F9C1")));
        model.setItem(row, column, item);
        if (appoint.appLength() > 1)
            view.setSpan(row, column, appoint.appLength(), 1);
    }
}

// A figure per step: the medians of the calendar's and the bare table's steps, taken in turns.
void report(const char *what, double ms, double baseMs, double goal)
{
    std::printf("%-40s %9.2f ms per step   bare QTableView %9.2f ms   ratio %.2f (goal <= %g)\n", what, ms, baseMs, ms / baseMs,
                goal);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE appStatus (code, desc1, desc2, desc3, desc4)"));
    query.exec(QStringLiteral("INSERT INTO appStatus VALUES (1, '1', 'Broneeritud', '#F9F9C1', '1')"));

    DevServerThread server;
    BenchHost host;
    host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
    host.settings.insert(QStringLiteral("Server/port"), server.port());
    host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
    Data::User user;
    user.setId(1);
    user.setLevel(Data::User::DoctorLevel);
    host.currentUser = user;
    const char *tags[][3] = {{"#E57373", "", "V"}, {"#FFB74D", "check_16x16.png", ""}, {"#64B5F6", "", "L"}};
    for (int i = 0; i < 3; ++i) {
        host.values.insert("Tags/name" + QByteArray::number(i), QStringLiteral("Silt %1").arg(i));
        host.values.insert("Tags/color" + QByteArray::number(i), QString::fromLatin1(tags[i][0]));
        host.values.insert("Tags/icon" + QByteArray::number(i), QString::fromLatin1(tags[i][1]));
        host.values.insert("Tags/letter" + QByteArray::number(i), QString::fromLatin1(tags[i][2]));
    }
    host.values.insert("Modules/waitinglist", true);
    Socket socket(&host);
    socket.start();
    Model cache;

    QList<Data::AppointList> week;
    for (int day = 0; day < Days; ++day)
        week << dayOfVisits(day);
    Data::UserList doctors;
    for (int doctor = 1; doctor <= Doctors; ++doctor) {
        Data::User u;
        u.setId(doctor);
        u.setFirstName(QStringLiteral("Arst"));
        u.setLastName(QStringLiteral("Number %1").arg(doctor));
        doctors << u;
    }

    const QSize size(1600, 600);
    Calendar calendar;
    calendar.resize(size);
    calendar.doctorsChanged(doctors, false, {});
    calendar.setDateCalendar(Monday);
    AppointManager::instance()->receiveAppointList(week.first());
    calendar.show();
    calendar.resizeRows(0, 0, 19);

    QStandardItemModel bareModel;
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(size);
    bare.setWordWrap(true);
    bare.verticalHeader()->setMinimumSectionSize(1);
    bare.verticalHeader()->setDefaultSectionSize(19);
    bare.horizontalHeader()->setDefaultSectionSize(100);
    fillBaseline(bareModel, bare, week.first());
    bare.show();
    QApplication::processEvents();

    // Each step of the calendar in turn with the bare table's, so that other work on the machine
    // weighs on both alike.
    const int frames = 30;
    const auto repaint = Bench::medianInTurns(frames, [&] { calendar.viewport()->repaint(); }, [&] { bare.viewport()->repaint(); });

    const auto scrollDay = [](QTableView &view) {
        QScrollBar *bar = view.verticalScrollBar();
        const int steps = bar->maximum() + 1;
        for (int value = 0; value < steps; ++value) {
            bar->setValue(value);
            view.viewport()->repaint();
        }
        bar->setValue(0);
        return steps;
    };
    int scrollSteps = 0;
    int bareSteps = 0;
    const auto scroll = Bench::medianInTurns(5, [&] { scrollSteps = scrollDay(calendar); }, [&] { bareSteps = scrollDay(bare); });

    const int changes = 14;
    int change = 0;
    int bareChange = 0;
    const auto dayChange = Bench::medianInTurns(
        changes,
        [&] {
            const int day = (++change) % Days;
            calendar.setDateCalendar(Monday.addDays(day));
            AppointManager::instance()->receiveAppointList(week.at(day));
            calendar.viewport()->repaint();
        },
        [&] {
            fillBaseline(bareModel, bare, week.at((++bareChange) % Days));
            bare.viewport()->repaint();
        });

    // The waiting list: 200 entries of the shown doctors and days, then 50 announcements of one
    // changed entry each, every one repainted.
    const int waitingEntries = 200;
    const int announcements = 50;
    WaitingListModel waiting;
    waiting.setDateRange(Monday, Monday.addDays(Days - 1));
    QSet<int> shown;
    for (int doctor = 1; doctor <= Doctors; ++doctor)
        shown.insert(doctor);
    waiting.setDoctors(shown);
    waiting.tryReload();
    Data::AppointList entries;
    for (int i = 0; i < waitingEntries; ++i) {
        Data::Patient patient;
        patient.setCommonId(quint32(5000 + i));
        patient.setFirstName(QStringLiteral("Ootaja%1").arg(i));
        patient.setLastName(QStringLiteral("Perenimi%1").arg(i % 37));
        patient.setFetchType(Data::Patient::CalendarFetch);
        Data::Appoint entry(quint32(900000 + i), i % 3 ? Monday.addDays(i % Days) : QDate(), patient, quint16(i % 4 ? 1 + i % Doctors : 0));
        entry.setAppStatusId(10);
        entry.setAppLength(2);
        entry.setCreatedDate(QDateTime(Monday, QTime(8, 0)).addSecs(i * 60));
        entry.setParameter(QStringLiteral("ill0"), i % 5 ? QString() : QStringLiteral("1"));
        entries << entry;
    }
    AppointManager::instance()->receiveAppointList(entries);
    QTreeView list;
    CalendarDelegate listDelegate(true, &list, nullptr);
    list.setModel(&waiting);
    list.setItemDelegate(&listDelegate);
    list.setUniformRowHeights(true);
    list.resize(305, 800);
    list.show();
    QStringList keys;
    for (const Data::Appoint &entry : qAsConst(entries))
        keys << waiting.sortKey(entry);
    std::sort(keys.begin(), keys.end());
    QStringListModel bareKeys(keys);
    // The list's own kind of view, its rows of one height: a change repaints the changed row.
    QTreeView bareList;
    bareList.setUniformRowHeights(true);
    bareList.setRootIsDecorated(false);
    bareList.setHeaderHidden(true);
    bareList.setModel(&bareKeys);
    bareList.resize(305, 800);
    bareList.show();
    QApplication::processEvents();
    PaintCounter listPaints;
    PaintCounter barePaints;
    list.viewport()->installEventFilter(&listPaints);
    bareList.viewport()->installEventFilter(&barePaints);
    // Each side's step ends when its own view has painted and what the change left for later
    // passes of the loop is done: left pending, it would be timed in the other side's step.
    const auto untilPainted = [](const PaintCounter &counter) {
        const int before = counter.paints;
        for (int pass = 0; pass < 1000 && counter.paints == before; ++pass)
            QApplication::processEvents();
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    };
    const auto pair = Bench::medianInTurns(
        announcements,
        [&] {
            static int i = 0;
            // A shown entry, so that every change is painted.
            Data::Appoint changed = waiting.appoints().at(i % 15);
            changed.setAppComment(QStringLiteral("Muudetud %1").arg(i++));
            AppointManager::instance()->receiveAppoint(changed);
            // What the view asked to repaint, painted.
            untilPainted(listPaints);
        },
        [&] {
            // The plain form of one changed entry: its row's text set in place, that row repainted.
            static int i = 0;
            const int row = i++ % 15;
            bareKeys.setData(bareKeys.index(row), bareKeys.index(row).data().toString() + QLatin1Char('x'));
            untilPainted(barePaints);
        });

    std::printf("calendar: %d doctors x %d days x %d visits, three tags each (%d on the shown day); %d rows scrolled per pass\n",
                Doctors, Days, VisitsPerDay, int(calendar.appointments().size()), scrollSteps);
    report("full repaint", repaint.first, repaint.second, 1.5);
    report("scrolling a day row by row", scroll.first / qMax(1, scrollSteps), scroll.second / qMax(1, bareSteps), 1.5);
    report("day change, relay to painted", dayChange.first, dayChange.second, 1.5);
    std::printf("%-40s %9.2f ms per step   bare QTreeView   %9.2f ms   ratio %.2f (goal <= 1.5; %d entries listed, %d and %d "
                "paints)\n",
                "waiting list, one announcement painted", pair.first, pair.second, pair.first / pair.second, waiting.rowCount(),
                listPaints.paints, barePaints.paints);
    QApplication::processEvents();
    const int fetches = server.requests(Data::PatientDataType).size() + server.requests(Data::PatientListType).size();
    std::printf("patient look-ups made by the grid: %d\n", fetches);
    return fetches == 0 ? 0 : 1;
}
