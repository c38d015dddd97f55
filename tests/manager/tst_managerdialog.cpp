// The manager's window: its page buttons by the firm's settings, the first-show preparation of
// each page, the page it opens on and what it keeps of itself as the user's settings.

#include "client/src/manager/managerdialog.h"
#include "client/src/reports/managerreports.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

QAbstractButton *buttonOf(ManagerDialog &window, const char *name)
{
    return window.findChild<QAbstractButton *>(QLatin1String(name));
}

QStackedWidget *stackOf(ManagerDialog &window)
{
    return window.findChild<QStackedWidget *>(QStringLiteral("tabWidget"));
}

QWidget *pageOf(ManagerDialog &window, const char *name)
{
    return window.findChild<QWidget *>(QLatin1String(name));
}

} // namespace

class TestManagerDialog : public QObject
{
    Q_OBJECT

    // The offline windows' failed document list speaks through it instead of a modal box.
    RecordingNotifier m_notifier;

private slots:
    void initTestCase() { Data::registerTypes(); }

    void formAndFrame()
    {
        ReportsFixture fixture;
        fixture.offline();
        ManagerDialog window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Juhataja"));
        QCOMPARE(window.minimumSize(), QSize(1200, 800));
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        const QStringList texts{QStringLiteral("Üldine"), QStringLiteral("Hinnakiri"), QStringLiteral("Töögraafik"),
                                QStringLiteral("Statistika"), QStringLiteral("Raportid"), QStringLiteral("Veeb")};
        const char *names[] = {"buttonGeneral", "buttonPriceList", "buttonWorkSchedule", "buttonStatistics",
                               "buttonRaports", "buttonHPAppReasons"};
        for (int i = 0; i < 6; ++i) {
            QAbstractButton *button = buttonOf(window, names[i]);
            QVERIFY2(button, names[i]);
            QCOMPARE(button->text(), texts.at(i));
            QVERIFY(button->isCheckable());
        }
        QCOMPARE(stackOf(window)->count(), 7);
        QVERIFY(window.styleSheet().contains(QStringLiteral("#toolBar QToolButton::checked")));
    }

    // "Töögraafik" names the profile page (2) or, with time slots on, the time-slot page (6).
    void workScheduleButtonId_data()
    {
        QTest::addColumn<bool>("timeSlots");
        QTest::addColumn<int>("id");
        QTest::newRow("profiles") << false << 2;
        QTest::newRow("time slots") << true << 6;
    }
    void workScheduleButtonId()
    {
        QFETCH(bool, timeSlots);
        QFETCH(int, id);
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.set("WorkSchedule/v3enabled", timeSlots);
        ManagerDialog window;
        auto *group = buttonOf(window, "buttonWorkSchedule")->group();
        QVERIFY(group);
        QCOMPARE(group->id(buttonOf(window, "buttonWorkSchedule")), id);
        // The other schedule page has no button: asking for it changes nothing.
        window.tabChanged(timeSlots ? 2 : 6);
        QCOMPARE(stackOf(window)->currentIndex(), 0);
    }

    // Any of the fifty report slots with a title enables "Raportid", a late one alone too.
    void reportsButton_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << -1 << false;
        QTest::newRow("first") << 0 << true;
        QTest::newRow("slot 17") << 17 << true;
        QTest::newRow("last") << 49 << true;
    }
    void reportsButton()
    {
        QFETCH(int, slot);
        QFETCH(bool, enabled);
        ReportsFixture fixture;
        fixture.offline();
        if (slot >= 0)
            fixture.host.slot(slot, QStringLiteral("Käive"), QStringLiteral("turnover.php"));
        ManagerDialog window;
        QCOMPARE(buttonOf(window, "buttonRaports")->isEnabled(), enabled);
        QVERIFY(window.reports());
        QCOMPARE(window.reports()->reportCount(), slot >= 0 ? 1 : 0);
    }

    // Specialty mode hides "Statistika" unless the firm does surgery; outside it the button stays.
    void statisticsButton_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<bool>("surgery");
        QTest::addColumn<bool>("shown");
        QTest::newRow("specialties, no surgery") << true << false << false;
        QTest::newRow("specialties, surgery") << true << true << true;
        QTest::newRow("no specialties") << false << false << true;
    }
    void statisticsButton()
    {
        QFETCH(bool, specialties);
        QFETCH(bool, surgery);
        QFETCH(bool, shown);
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.set("Specialtys/enabled", specialties);
        fixture.host.set("Specialtys/NLKirurgia", surgery);
        ManagerDialog window;
        QCOMPARE(!buttonOf(window, "buttonStatistics")->isHidden(), shown);
    }

    // The mode a user switches in the main window holds over the firm's setting: the button and the
    // statistics' tabs follow the session.
    void specialtyModeOfTheSession_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("tabs");
        QTest::newRow("switched on") << true << false << 0;
        QTest::newRow("switched off") << false << true << 7;
    }
    void specialtyModeOfTheSession()
    {
        QFETCH(bool, session);
        QFETCH(bool, shown);
        QFETCH(int, tabs);
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.set("Specialtys/enabled", !session);
        fixture.host.set("Specialtys/NLKirurgia", false);
        ManagerDialog::setSpecialtiesEnabled([session] { return session; });
        ManagerDialog window;
        window.tabChanged(3);
        ManagerDialog::setSpecialtiesEnabled({});
        QCOMPARE(!buttonOf(window, "buttonStatistics")->isHidden(), shown);
        QCOMPARE(window.findChild<QTabWidget *>(QStringLiteral("statisticTabs"))->count(), tabs);
    }

    // The first opening prepares the price-list page (no stored page) and still shows "Üldine";
    // a stored page is prepared instead; pages are prepared once.
    void openingPage_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("prepared");
        QTest::newRow("first opening") << QVariant() << QByteArray("tabPriceList");
        QTest::newRow("stored reports") << QVariant(4) << QByteArray("tabReportsMain");
        QTest::newRow("stored general") << QVariant(0) << QByteArray("tab");
    }
    void openingPage()
    {
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, prepared);
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.slot(0, QStringLiteral("Käive"), QStringLiteral("turnover.php"));
        if (stored.isValid())
            fixture.host.set("ManagerDialog/tabWidget", stored, 2);
        ManagerDialog window;
        QCOMPARE(stackOf(window)->currentIndex(), 0);
        QVERIFY(buttonOf(window, "buttonGeneral")->isChecked());
        QVERIFY(window.isPrepared(pageOf(window, "tab")));
        QVERIFY(window.isPrepared(pageOf(window, prepared.constData())));
        const QStringList others{QStringLiteral("tabWorkSchedule"), QStringLiteral("tabStatistics"),
                                 QStringLiteral("tabHPAppReasons"), QStringLiteral("tabWorkScheduleV3")};
        for (const QString &name : others)
            QVERIFY2(!window.isPrepared(pageOf(window, name.toLatin1().constData())), qPrintable(name));

        buttonOf(window, "buttonRaports")->click();
        QCOMPARE(stackOf(window)->currentIndex(), 4);
        QVERIFY(buttonOf(window, "buttonRaports")->isChecked());
        QVERIFY(!buttonOf(window, "buttonGeneral")->isChecked());
        QVERIFY(window.isPrepared(pageOf(window, "tabReportsMain")));
    }

    // Closing goes back to the general page and keeps geometry, maximized state and page 0 at the
    // user's level; the window is deleted; a stored maximized state maximizes the next one.
    void closingKeepsTheWindow()
    {
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.slot(3, QStringLiteral("Käive"), QStringLiteral("turnover.php"));
        QPointer<ManagerDialog> window = new ManagerDialog;
        window->show();
        buttonOf(*window, "buttonRaports")->click();
        QCOMPARE(stackOf(*window)->currentIndex(), 4);
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(fixture.host.levels[2].value("ManagerDialog/tabWidget").toInt(), 0);
        QCOMPARE(fixture.host.levels[2].value("ManagerDialog/state").toBool(), false);
        QVERIFY(!fixture.host.levels[2].value("ManagerDialog/geometry").toByteArray().isEmpty());
        QVERIFY(!fixture.host.levels[0].contains("ManagerDialog/tabWidget"));

        fixture.host.set("ManagerDialog/state", true, 2);
        ManagerDialog again;
        again.show();
        QVERIFY(again.isMaximized());
        QCOMPARE(stackOf(again)->currentIndex(), 0);
    }
};

QTEST_MAIN(TestManagerDialog)
#include "tst_managerdialog.moc"
