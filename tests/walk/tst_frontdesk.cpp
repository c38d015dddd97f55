// The front desk's morning as a receptionist's hands go: a free time of a doctor found with "Otsi
// aega", a visit booked there for a patient found by name, the visit moved to another free time,
// and a patient put on the waiting list; each checked by what the calendar and the lists show.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QDate>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString DeskSlotsTitle = QStringLiteral("Vaba visiidi otsing");
const QString DeskSearchTitle = QStringLiteral("Visiidi lisamine");
const QString DeskDoctor = QStringLiteral("Mari Maasikas");
const QString DeskNote = QStringLiteral("Valu hambas 36");
const QString DeskWaitingNote = QStringLiteral("Helistada, kui aeg vabaneb");

// A free time as the search lists it.
struct DeskSlot
{
    QDate day;
    QString start; // "HH:mm"
    int row = -1;  // in the search's list
    int column = -1; // of its date there
};

// The calendar's day header reads the weekday's letter and the date.
QString deskDayHeader(const QDate &day)
{
    static const char *const letters[] = {"E", "T", "K", "N", "R", "L", "P"};
    return QStringLiteral("%1 %2").arg(QLatin1String(letters[day.dayOfWeek() - 1]), day.toString(QStringLiteral("dd.MM.yyyy")));
}

class FrontDeskWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    DeskSlot m_booked;
    DeskSlot m_moved;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    QString cellText(const QString &window, const QString &view, int row, int column)
    {
        return m_walk
            .find({{QStringLiteral("window"), window}, {QStringLiteral("name"), view}, {QStringLiteral("row"), row},
                   {QStringLiteral("column"), column}})
            .value(QLatin1String("text"))
            .toString();
    }

    // Found at the same place on several looks in a row: the search panel slides in.
    bool settledAt(const QJsonObject &what)
    {
        QRect last;
        int same = 0;
        return m_walk.waitUntil([&] {
            const QRect now = Walk::rect(m_walk.find(what));
            same = !now.isEmpty() && now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
    }

    // The free times of the doctor that the search lists, in its order.
    QList<DeskSlot> doctorsSlots()
    {
        QList<DeskSlot> times;
        const int rows = m_walk.find(Walk::in(DeskSlotsTitle, "name", QStringLiteral("tableView"))).value(QLatin1String("items")).toInt();
        static const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
        static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d$"));
        for (int row = 0; row < rows; ++row) {
            DeskSlot slot;
            slot.row = row;
            bool doctors = false;
            for (int column = 0; column < 8; ++column) {
                const QString text = cellText(DeskSlotsTitle, QStringLiteral("tableView"), row, column);
                doctors = doctors || text == DeskDoctor;
                if (date.match(text).hasMatch()) {
                    slot.day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
                    slot.column = column;
                }
                else if (time.match(text).hasMatch())
                    slot.start = text;
            }
            if (doctors && slot.day.isValid() && !slot.start.isEmpty())
                times << slot;
        }
        return times;
    }

    // An item of a widget of the session window by its text, of the widget's class.
    QJsonObject itemOf(const char *widgetClass, const QString &text)
    {
        for (int index = 0; index < 50; ++index) {
            const QJsonObject answer = m_walk.find({{QStringLiteral("window"), QStringLiteral("MainWindow")},
                                                    {QStringLiteral("text"), text}, {QStringLiteral("index"), index}});
            if (!answer.value(QLatin1String("found")).toBool())
                break;
            if (answer.value(QLatin1String("class")).toString() == QLatin1String(widgetClass))
                return answer;
        }
        return {};
    }

    // Where the calendar shows a time of the shown week, as a user finds it: under the day's
    // header, on the hour's line of the time column and the quarters below it.
    QPoint pointOf(const DeskSlot &slot)
    {
        const QRect hour = Walk::rect(itemOf("QHeaderView", slot.start.left(3) + QStringLiteral("00")), "rect");
        const QRect day = Walk::rect(itemOf("CalendarHeader", deskDayHeader(slot.day)), "rect");
        if (hour.isEmpty() || day.isEmpty())
            return {};
        const int quarters = slot.start.mid(3).toInt() / 15;
        return {day.center().x(), hour.top() + quarters * hour.height() + hour.height() / 2};
    }

    // The visit's lines in the calendar's tool tip, once it shows.
    QString visitTip(const QString &patient)
    {
        const QJsonObject visit = m_walk.waitFor({{QStringLiteral("tip"), QStringLiteral("Klient: ") + patient}}, 10000);
        return visit.value(QLatin1String("text")).toString();
    }

    // From the patient search of "Lisa visiit": the patient typed by last name, picked, added.
    bool pickPatient(const QString &last, const QString &first)
    {
        const QJsonObject row{{QStringLiteral("window"), DeskSearchTitle}, {QStringLiteral("class"), QStringLiteral("QTableView")},
                              {QStringLiteral("row"), 0}, {QStringLiteral("column"), 1}};
        return shown(Walk::in(DeskSearchTitle, "class", QStringLiteral("QLineEdit"))) && m_walk.type(last)
               && m_walk.waitUntil([&] { return m_walk.find(row).value(QLatin1String("text")).toString() == first; })
               && m_walk.click(row) && m_walk.click(Walk::in(DeskSearchTitle, "text", QStringLiteral("Lisa visiit")));
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "kati");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Otsi aega" with its first choices lists the doctors' free times; the doctor's first one,
    // double-clicked, shows her week with that time in view.
    void aFreeTimeIsFound()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Otsi aega")}}));
        const QJsonObject search{{QStringLiteral("name"), QStringLiteral("buttonSearch")}};
        QVERIFY(settledAt(search));
        QVERIFY(m_walk.click(search));
        QVERIFY(m_walk.waitUntil([&] { return !doctorsSlots().isEmpty(); }));
        const QList<DeskSlot> times = doctorsSlots();
        m_booked = times.first();
        // Another free time of the same week to move the visit to.
        for (const DeskSlot &slot : times)
            if (m_booked.day.daysTo(slot.day) >= 0 && m_booked.day.daysTo(slot.day) < 7
                && (slot.day != m_booked.day || slot.start != m_booked.start) && !m_moved.day.isValid())
                m_moved = slot;
        WALK_VERIFY2(m_moved.day.isValid(), QStringLiteral("one free time of %1 in the week").arg(DeskDoctor));
        QVERIFY(m_walk.doubleClick({{QStringLiteral("window"), DeskSlotsTitle}, {QStringLiteral("name"), QStringLiteral("tableView")},
                                    {QStringLiteral("row"), m_booked.row}, {QStringLiteral("column"), m_booked.column}}));
        QVERIFY(m_walk.waitGone(Walk::in(DeskSlotsTitle, "name", QStringLiteral("tableView"))));
        QVERIFY(m_walk.click({{QStringLiteral("name"), QStringLiteral("buttonClose")}, {QStringLiteral("text"), QStringLiteral("Sulge")}}));
        QVERIFY(m_walk.waitGone({{QStringLiteral("name"), QStringLiteral("buttonSearch")}}));
        WALK_VERIFY2(m_walk.waitUntil([&] { return !pointOf(m_booked).isNull(); }),
                     QStringLiteral("the calendar shows no cell of %1 %2").arg(deskDayHeader(m_booked.day), m_booked.start));
    }

    // The free cell's "Lisa visiit", the patient found by her last name: the visit's window
    // names the doctor and the patient; saved, the calendar shows it where it was booked.
    void aVisitIsBookedThere()
    {
        QVERIFY(m_walk.clickAt(pointOf(m_booked), 3));
        // The menu of a free cell: a window of no title.
        QVERIFY(m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Lisa visiit")}}));
        QVERIFY(pickPatient(QStringLiteral("Kask"), QStringLiteral("Liis")));
        const QString title = QStringLiteral("Klient: Liis Kask ");
        QVERIFY(shown(Walk::in(title, "name", QStringLiteral("inputAppReasonText"))));
        QCOMPARE(m_walk.value(Walk::in(title, "name", QStringLiteral("inputAppDoc"))), DeskDoctor);
        QCOMPARE(m_walk.value(Walk::in(title, "name", QStringLiteral("inputAppClient"))), QStringLiteral("Liis Kask"));
        QVERIFY2(m_walk.value(Walk::in(title, "name", QStringLiteral("inputAppTime"))).startsWith(m_booked.start),
                 qPrintable(m_walk.value(Walk::in(title, "name", QStringLiteral("inputAppTime")))));
        QVERIFY(m_walk.click(Walk::in(title, "name", QStringLiteral("inputAppReasonText"))));
        QVERIFY(m_walk.type(DeskNote));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(Walk::in(title, "name", QStringLiteral("inputAppReasonText"))) == DeskNote; }, 10000));
        QVERIFY(m_walk.click(Walk::in(title, "name", QStringLiteral("buttonSave"))));
        QVERIFY(m_walk.waitGone(Walk::in(title, "name", QStringLiteral("buttonSave"))));
        const QString tip = visitTip(QStringLiteral("Liis Kask"));
        for (const QString &line : {QStringLiteral("Kuupäev: ") + m_booked.day.toString(QStringLiteral("dd.MM")),
                                    QStringLiteral("Kellaaeg: ") + m_booked.start, QStringLiteral("Staatus: Broneeritud"),
                                    QStringLiteral("Raviarst: ") + DeskDoctor, QStringLiteral("Kommentaar: ") + DeskNote})
            WALK_VERIFY2(tip.split(QLatin1Char('\n')).contains(line) || tip.contains(line + QLatin1Char(' ')),
                         QStringLiteral("the visit's tip lacks \"%1\": %2").arg(line, tip));
    }

    // "Liiguta" of the visit's menu, then a click on the other free time: the visit is there,
    // once, and its time and day follow.
    void theVisitIsMoved()
    {
        const QJsonObject visit{{QStringLiteral("tip"), QStringLiteral("Klient: Liis Kask")}};
        QVERIFY(m_walk.click(visit, 3));
        QVERIFY(m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Liiguta")}}));
        QVERIFY(m_walk.waitGone({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), QStringLiteral("Liiguta")}}));
        const QPoint target = pointOf(m_moved);
        QVERIFY(!target.isNull());
        QVERIFY(m_walk.clickAt(target));
        const QString time = QStringLiteral("Kellaaeg: ") + m_moved.start;
        const QString day = QStringLiteral("Kuupäev: ") + m_moved.day.toString(QStringLiteral("dd.MM"));
        WALK_VERIFY2(m_walk.waitUntil([&] {
                         const QStringList lines = m_walk.find(visit).value(QLatin1String("text")).toString().split(QLatin1Char('\n'));
                         return lines.contains(time) && lines.contains(day);
                     }, 10000),
                     QStringLiteral("the moved visit: %1").arg(m_walk.find(visit).value(QLatin1String("text")).toString()));
        QCOMPARE(m_walk.find(visit).value(QLatin1String("count")).toInt(), 1);
        QVERIFY(m_walk.find(visit).value(QLatin1String("text")).toString().contains(QStringLiteral("Kommentaar: ") + DeskNote));
    }

    // The waiting list's "Lisa visiit": a visit of no time, saved with its note, is the list's
    // one entry, and opens again on the patient.
    void aPatientGoesOnTheWaitingList()
    {
        const QJsonObject list{{QStringLiteral("name"), QStringLiteral("list")}, {QStringLiteral("class"), QStringLiteral("QTreeView")}};
        QCOMPARE(m_walk.find(list).value(QLatin1String("items")).toInt(), 0);
        QVERIFY(m_walk.click({{QStringLiteral("name"), QStringLiteral("addAppoint")}, {QStringLiteral("class"), QStringLiteral("QPushButton")}}));
        QVERIFY(pickPatient(QStringLiteral("Vaher"), QStringLiteral("Helen")));
        const QString dialog = QStringLiteral("waitingAppointDialog");
        QVERIFY(shown(Walk::in(dialog, "name", QStringLiteral("inputAppReasonText"))));
        QCOMPARE(m_walk.value(Walk::in(dialog, "name", QStringLiteral("inputAppClient"))), QStringLiteral("Helen Vaher"));
        QVERIFY(m_walk.click(Walk::in(dialog, "name", QStringLiteral("inputAppReasonText"))));
        QVERIFY(m_walk.type(DeskWaitingNote));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(Walk::in(dialog, "name", QStringLiteral("inputAppReasonText"))) == DeskWaitingNote; }, 10000));
        QVERIFY(m_walk.click(Walk::in(dialog, "name", QStringLiteral("buttonSave"))));
        QVERIFY(m_walk.waitGone(Walk::in(dialog, "name", QStringLiteral("buttonSave"))));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(list).value(QLatin1String("items")).toInt() == 1; }, 10000));
        const QJsonObject entry{{QStringLiteral("tip"), QStringLiteral("Kommentaar: ") + DeskWaitingNote}};
        QVERIFY(shown(entry));
        QVERIFY(m_walk.doubleClick(entry));
        const QString reopened = QStringLiteral("Klient: Helen Vaher ");
        QVERIFY(shown(Walk::in(reopened, "name", QStringLiteral("inputAppClient"))));
        QCOMPARE(m_walk.value(Walk::in(reopened, "name", QStringLiteral("inputAppClient"))), QStringLiteral("Helen Vaher"));
        QCOMPARE(m_walk.value(Walk::in(reopened, "name", QStringLiteral("inputAppReasonText"))), DeskWaitingNote);
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(Walk::in(reopened, "name", QStringLiteral("inputAppClient"))));
        QCOMPARE(m_walk.find(list).value(QLatin1String("items")).toInt(), 1);
    }
};

} // namespace

QTEST_GUILESS_MAIN(FrontDeskWalk)
#include "tst_frontdesk.moc"
