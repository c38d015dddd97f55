// Windows as a receptionist's hands open them, read for what they say and how they take a key:
// a reservation from its held period in the calendar, a new work profile of "Minu seaded", the
// calendar colours' dialog with its pictures and the implant search of the "Otsing" menu; each
// closed by Esc and by its title bar (the colours' dialog, untitled, by Esc and its buttons).

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QDate>
#include <QJsonArray>
#include <QStringList>
#include <QtTest>

namespace {

const QString TextsReservationTitle = QStringLiteral("Aegade reserveeringud");
const QString TextsSettingsTitle = QStringLiteral("Kasutaja seaded");
const QString TextsProfileTitle = QStringLiteral("Töögraafiku profiil");
const QString TextsImplantTitle = QStringLiteral("Implantaadi otsing");

QJsonObject textsOf(const QString &key, const QString &value)
{
    return {{key, value}};
}

class CalendarWindowsWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }
    bool present(const QJsonObject &what) { return m_walk.find(what).value(QLatin1String("found")).toBool(); }

    // A held period of a stored reservation in the calendar: a cell of no patient, its tool
    // tip's first line "Klient: " alone (the demo holds periods of its reservations in the
    // coming days); an empty object when none is in view.
    QJsonObject heldPeriod()
    {
        const QJsonObject anyVisit = textsOf(QStringLiteral("tip"), QStringLiteral("Klient: "));
        const int count = m_walk.find(anyVisit).value(QLatin1String("count")).toInt();
        for (int index = 0; index < count; ++index) {
            QJsonObject visit = anyVisit;
            visit.insert(QStringLiteral("index"), index);
            const QString tip = m_walk.find(visit).value(QLatin1String("text")).toString();
            if (tip.startsWith(QStringLiteral("Klient: \n")))
                return visit;
        }
        return {};
    }

    // The small calendar's today, clicked, and its arrow key to the right: the week shown starts
    // tomorrow, and holds the coming Monday, the day of the demo's held periods, whatever today is.
    bool weekFromTomorrow()
    {
        const QJsonObject days = textsOf(QStringLiteral("name"), QStringLiteral("qt_calendar_calendarview"));
        const int week = m_walk.waitFor(days).value(QLatin1String("chosen")).toArray().first().toInt(-1);
        const QString today = QString::number(QDate::currentDate().day());
        for (int column = 0; week >= 0 && column < 8; ++column) {
            QJsonObject cell = days;
            cell.insert(QStringLiteral("row"), week);
            cell.insert(QStringLiteral("column"), column);
            if (m_walk.find(cell).value(QLatin1String("text")).toString() == today)
                return m_walk.click(cell) && m_walk.key(QStringLiteral("Right"));
        }
        return false;
    }

    // The doctor's week in the calendar, chosen in its list of doctors; a click on the held
    // period there opens its reservation.
    bool openReservation()
    {
        // The probe lists the tree's top row; the doctors hang below it by last name, Mari
        // Maasikas the third of the demo's three.
        const QRect all = Walk::rect(m_walk.waitFor(textsOf(QStringLiteral("text"), QStringLiteral("Kõik arstid"))));
        // The pointer leaves the period that opened the window last: the calendar swallows a
        // click at the spot of the one that opened it until the pointer has moved away.
        if (all.isEmpty() || !m_walk.moveTo(all.center()))
            return false;
        // A second click on her would take her off again.
        if (heldPeriod().isEmpty()
            && (!m_walk.clickAt(QPoint(all.left() + 60, all.center().y() + 3 * all.height())) || !weekFromTomorrow()))
            return false;
        QJsonObject held;
        return m_walk.waitUntil([&] { return !(held = heldPeriod()).isEmpty(); }) && m_walk.click(held) && !m_walk.settledWindow(TextsReservationTitle).isEmpty();
    }

    // "Minu seaded", its "Töögraafik" page, "Lisa uus graafik": a new profile of the first clinic.
    bool openNewWorkProfile()
    {
        const QJsonObject add = Walk::in(TextsSettingsTitle, "name", QStringLiteral("addWorkProfile"));
        if (!present(add)
            && (!m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Minu seaded")}})
                || !m_walk.click(Walk::in(TextsSettingsTitle, "text", QStringLiteral("Töögraafik")))))
            return false;
        // The page is taller than the window: its button lies below, scrolled to.
        return m_walk.reveal(add).value(QLatin1String("found")).toBool() && m_walk.click(add)
               && !m_walk.settledWindow(TextsProfileTitle).isEmpty();
    }

    // The arrow at the right of "Otsing" opens its menu; its "Implantaadi otsing" the search.
    bool openImplantSearch()
    {
        const QRect more = Walk::rect(m_walk.waitFor(textsOf(QStringLiteral("text"), QStringLiteral("Otsing"))));
        return !more.isEmpty() && m_walk.clickAt(QPoint(more.right() - 3, more.center().y()))
               && m_walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), TextsImplantTitle}})
               && shown(Walk::in(TextsImplantTitle, "name", QStringLiteral("searchImp")));
    }

private slots:
    void initTestCase()
    {
        WALK_START(m_walk);
        // The firm lets its users write their own work profiles (the settings' "Kasutaja võib oma
        // tööplaani muuta"), set before the receptionist logs in.
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "WorkSchedule/v2allowUserChange", true), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("kati")));
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // A reservation of the calendar opened: its window tells for how long it keeps the times.
    void theReservationTellsHowLongItKeeps()
    {
        WALK_VERIFY2(openReservation(), QStringLiteral("no reservation opened from a held period of the calendar"));
        const QJsonObject hold = Walk::in(TextsReservationTitle, "name", QStringLiteral("label"));
        WALK_VERIFY2(m_walk.waitFor(hold).value(QLatin1String("text")).toString() == QStringLiteral("Säilita reserveeringuid"),
                     QStringLiteral("the hold time reads \"%1\"").arg(m_walk.find(hold).value(QLatin1String("text")).toString()));
        QVERIFY(shown(Walk::in(TextsReservationTitle, "text", QStringLiteral("tundi"))));
        m_walk.screenshot(QStringLiteral("reservation-hold-time"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(hold));

        QVERIFY(openReservation());
        QVERIFY(m_walk.closeByTitleBar(TextsReservationTitle));
        QVERIFY(m_walk.waitGone(hold));
        QVERIFY(m_walk.clientRunning());
    }

    // A day's start typed into a new profile and confirmed with Return stays as typed: Return
    // presses none of the day's presets ("Terve päev" would put 08:00-17:00 there).
    void aTypedStartOfTheDayStays()
    {
        QVERIFY(openNewWorkProfile());
        const QJsonObject weekday = Walk::in(TextsProfileTitle, "name", QStringLiteral("weekdayCombo"));
        const QJsonObject start = Walk::in(TextsProfileTitle, "name", QStringLiteral("dayStart"));
        const QJsonObject end = Walk::in(TextsProfileTitle, "name", QStringLiteral("dayEnd"));
        QVERIFY(m_walk.click(weekday));
        // The first weekday of the profile's period, the entry below "<Vali nädalapäev>".
        const QJsonObject firstDay{{QStringLiteral("window"), QString()}, {QStringLiteral("class"), QStringLiteral("QAbstractItemView")},
                                   {QStringLiteral("row"), 1}, {QStringLiteral("column"), 0}};
        const QString day = m_walk.waitFor(firstDay).value(QLatin1String("text")).toString();
        QVERIFY2(!day.isEmpty(), "no weekday offered");
        QVERIFY(m_walk.click(firstDay));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(weekday) == day && m_walk.find(start).value(QLatin1String("enabled")).toBool(); }));
        QCOMPARE(m_walk.value(start), QStringLiteral("00:00"));
        QVERIFY(m_walk.click(start));
        // The hours chosen as a user marks them (a digit typed beside them would make three);
        // the field moves on to the minutes once the hours are full.
        QVERIFY(m_walk.key(QStringLiteral("Home")));
        QVERIFY(m_walk.key(QStringLiteral("shift+Right")));
        QVERIFY(m_walk.key(QStringLiteral("shift+Right")));
        QVERIFY(m_walk.type(QStringLiteral("0930")));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.value(start) == QLatin1String("09:30"); }, 10000),
                     QStringLiteral("the start reads %1").arg(m_walk.value(start)));
        QVERIFY(m_walk.key(QStringLiteral("Return")));
        // The X server hands the program its input in order: once the click after Return has put
        // the keyboard into the pause's field, the Return has been read.
        const QJsonObject pause = Walk::in(TextsProfileTitle, "name", QStringLiteral("breakDur"));
        QVERIFY(m_walk.click(pause));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(pause).value(QLatin1String("focus")).toBool(); }, 10000));
        WALK_VERIFY2(m_walk.value(start) == QLatin1String("09:30") && m_walk.value(end) == QLatin1String("00:00"),
                     QStringLiteral("after Return the day reads %1-%2").arg(m_walk.value(start), m_walk.value(end)));
        QVERIFY(present(start));
        m_walk.screenshot(QStringLiteral("work-profile-typed-start"));
    }

    // Esc on the changed profile asks before what was typed is lost: "Ei" keeps the window with
    // the typed start, "Jah" closes it.
    void theWorkProfileClosesByEscape()
    {
        const QJsonObject start = Walk::in(TextsProfileTitle, "name", QStringLiteral("dayStart"));
        QVERIFY(shown(start));
        const QJsonObject question = textsOf(QStringLiteral("text"), QStringLiteral("Kas oled kindel, et soovid tühistada muudatused?"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(shown(question));
        m_walk.screenshot(QStringLiteral("work-profile-escape-asks"));
        QVERIFY(m_walk.click(textsOf(QStringLiteral("text"), QStringLiteral("Ei"))));
        QVERIFY(m_walk.waitGone(question));
        QVERIFY(present(start));
        QCOMPARE(m_walk.value(start), QStringLiteral("09:30"));
        QVERIFY(m_walk.click(start));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(shown(question));
        QVERIFY(m_walk.click(textsOf(QStringLiteral("text"), QStringLiteral("Jah"))));
        QVERIFY(m_walk.waitGone(start));
    }

    void theWorkProfileClosesByTitleBar()
    {
        QVERIFY(openNewWorkProfile());
        QVERIFY(m_walk.closeByTitleBar(TextsProfileTitle));
        QVERIFY(m_walk.waitGone(Walk::in(TextsProfileTitle, "name", QStringLiteral("dayStart"))));
        QVERIFY(m_walk.closeByTitleBar(TextsSettingsTitle));
        QVERIFY(m_walk.waitGone(Walk::in(TextsSettingsTitle, "name", QStringLiteral("addWorkProfile"))));
        QVERIFY(m_walk.clientRunning());
    }

    // "Minu seaded", its "Töögraafik" page: "Muuda Kalendri värve" shows its palette; the colours'
    // dialog shows each work kind with the calendar's picture of it. The dialog closes by Esc,
    // its "Tühista" and its "Salvesta"; the settings by their title bar.
    void theCalendarColoursShowTheirPictures()
    {
        const QJsonObject picker = Walk::in(TextsSettingsTitle, "name", QStringLiteral("calColPicker"));
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Minu seaded")}}));
        QVERIFY(m_walk.click(Walk::in(TextsSettingsTitle, "text", QStringLiteral("Töögraafik"))));
        QVERIFY(m_walk.reveal(picker).value(QLatin1String("found")).toBool());
        const QRect settings = Walk::rect(m_walk.settledWindow(TextsSettingsTitle), "frame");
        const QPoint away(settings.left() + 2, settings.bottom() + 30);
        QVERIFY(m_walk.moveTo(away));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.colouredPixels(m_walk.find(picker)) >= 20; }, 10000),
                     QStringLiteral("the colours' button shows no palette"));
        const QStringList kinds{"Office", "Lunch", "FirstAid", "Vacation", "Other"};
        const auto kind = [](const QString &name) { return textsOf(QStringLiteral("name"), QStringLiteral("defColor") + name); };
        const auto bare = [&] {
            QStringList without;
            for (const QString &name : kinds) {
                if (m_walk.colouredPixels(m_walk.find(kind(name))) < 20)
                    without << name;
            }
            return without.join(QStringLiteral(", "));
        };
        const QStringList ways{QStringLiteral("Escape"), QStringLiteral("colourCancel"), QStringLiteral("colourSave")};
        for (const QString &way : ways) {
            QVERIFY(m_walk.click(picker));
            QVERIFY(shown(kind(QStringLiteral("Office"))));
            if (way == ways.first()) {
                QVERIFY(m_walk.moveTo(away));
                WALK_VERIFY2(m_walk.waitUntil([&] { return bare().isEmpty(); }, 10000),
                             QStringLiteral("work kinds without their picture: %1").arg(bare()));
                m_walk.screenshot(QStringLiteral("calendar-colours"));
                QVERIFY(m_walk.key(way));
            } else {
                QVERIFY(m_walk.click(textsOf(QStringLiteral("name"), way)));
            }
            QVERIFY(m_walk.waitGone(kind(QStringLiteral("Office"))));
            QVERIFY(m_walk.clientRunning());
        }
        QVERIFY(m_walk.closeByTitleBar(TextsSettingsTitle));
        QVERIFY(m_walk.waitGone(picker));
    }

    // The implant search's list names the tooth's column by its word.
    void theImplantSearchNamesTheToothColumn()
    {
        QVERIFY(openImplantSearch());
        const QJsonObject tooth = Walk::in(TextsImplantTitle, "text", QStringLiteral("Hamba number"));
        WALK_VERIFY2(shown(tooth), QStringLiteral("no \"Hamba number\" column"));
        QCOMPARE(m_walk.find(tooth).value(QLatin1String("class")).toString(), QStringLiteral("QHeaderView"));
        m_walk.screenshot(QStringLiteral("implant-search-columns"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(Walk::in(TextsImplantTitle, "name", QStringLiteral("searchImp"))));

        QVERIFY(openImplantSearch());
        QVERIFY(m_walk.closeByTitleBar(TextsImplantTitle));
        QVERIFY(m_walk.waitGone(Walk::in(TextsImplantTitle, "name", QStringLiteral("searchImp"))));
    }
};

} // namespace

QTEST_GUILESS_MAIN(CalendarWindowsWalk)
#include "tst_calendarwindows.moc"
