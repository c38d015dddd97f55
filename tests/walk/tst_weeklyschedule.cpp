// A doctor's own weekly schedule in "Minu seaded" ("Töögraafik"), of a firm without the dated
// profiles (its "WorkSchedule/v2enabled" off, set before she logs in): with the "Tööaeg" tool in
// hand, Tab brings the keyboard into the week's grid and paints no cell; the window closes by Esc
// and by its title bar.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QtTest>

namespace {

const QString WeeklySettingsTitle = QStringLiteral("Kasutaja seaded");

QJsonObject weeklyIn(const QString &name)
{
    return Walk::in(WeeklySettingsTitle, "name", name);
}

class WeeklyScheduleWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    // The colour that fills most of a cell's inside (its lines and the current cell's frame left
    // out) in the settings window as the program paints it.
    QRgb cellColour(const QJsonObject &cell)
    {
        const QJsonObject answer = m_walk.find(cell);
        const QJsonObject window = answer.value(QLatin1String("window")).toObject();
        const QImage picture = m_walk.picture(window);
        const QRect inside = Walk::rect(answer, "rect").translated(-Walk::rect(window, "geometry").topLeft()).adjusted(3, 3, -3, -3);
        QHash<QRgb, int> counts;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[picture.pixel(x, y)];
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        return most;
    }

    QString focused() { return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("name")).toString(); }

    bool openWeek()
    {
        return m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Minu seaded")}})
               && m_walk.click(Walk::in(WeeklySettingsTitle, "text", QStringLiteral("Töögraafik")))
               && m_walk.waitFor(weeklyIn(QStringLiteral("workScheduleView"))).value(QLatin1String("found")).toBool();
    }

private slots:
    void initTestCase()
    {
        WALK_START(m_walk);
        WALK_VERIFY2(m_walk.storeFirmSetting(QStringLiteral("admin"), "WorkSchedule/v2enabled", false), m_walk.error());
        QVERIFY(m_walk.logIn(QStringLiteral("mari")));
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // The clinics' list clicked, then shift+Tab until the week's grid has the keyboard: its first
    // cell, which the grid makes current then, holds what it held and shows the colour it showed,
    // and nothing waits to be confirmed.
    void theTabIntoTheWeekPaintsNoCell()
    {
        QVERIFY(openWeek());
        QVERIFY(m_walk.click(weeklyIn(QStringLiteral("btnWork"))));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(weeklyIn(QStringLiteral("btnWork"))).value(QLatin1String("value")).toBool(); }));
        QJsonObject first = weeklyIn(QStringLiteral("workScheduleView"));
        first.insert(QStringLiteral("row"), 0);
        first.insert(QStringLiteral("column"), 0);
        const QString before = m_walk.find(first).value(QLatin1String("text")).toString();
        const QRgb filled = cellColour(first);
        QVERIFY(m_walk.click(weeklyIn(QStringLiteral("scheduleClinicView"))));
        QVERIFY(m_walk.waitUntil([&] { return focused() == QLatin1String("scheduleClinicView"); }));
        for (int step = 0; step < 12 && focused() != QLatin1String("workScheduleView"); ++step) {
            const QString was = focused();
            QVERIFY(m_walk.key(QStringLiteral("shift+Tab")));
            QVERIFY(m_walk.waitUntil([&] { return focused() != was; }, 10000));
        }
        WALK_VERIFY2(focused() == QLatin1String("workScheduleView"), QStringLiteral("the keyboard is in \"%1\"").arg(focused()));
        m_walk.screenshot(QStringLiteral("weekly-grid-tabbed-into"));
        // The current cell is drawn a shade off its colour.
        const auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
        };
        WALK_VERIFY2(near(cellColour(first), filled), QStringLiteral("the first cell turned from %1 to %2")
                                                      .arg(QColor(filled).name(), QColor(cellColour(first)).name()));
        WALK_VERIFY2(m_walk.find(first).value(QLatin1String("text")).toString() == before,
                     QStringLiteral("the first cell reads \"%1\" after the Tab").arg(m_walk.find(first).value(QLatin1String("text")).toString()));
        QVERIFY(!m_walk.find(weeklyIn(QStringLiteral("btnWorkSave"))).value(QLatin1String("enabled")).toBool());
        QVERIFY(m_walk.chosenRows(weeklyIn(QStringLiteral("workScheduleView"))).isEmpty());
    }

    void theWindowCloses()
    {
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(weeklyIn(QStringLiteral("workScheduleView"))));
        QVERIFY(openWeek());
        QVERIFY(m_walk.closeByTitleBar(WeeklySettingsTitle));
        QVERIFY(m_walk.waitGone(weeklyIn(QStringLiteral("workScheduleView"))));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(WeeklyScheduleWalk)
#include "tst_weeklyschedule.moc"
