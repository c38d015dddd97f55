// The manager's weekly schedules with time slots off: any doctor's week saved through the
// stand-in and read back, a refused save told, and the profile version's list with its new,
// copied and refreshed profiles.

#include "client/src/cache/createtables.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/manager/manageronlinebookingpanel.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/schedules.h"
#include "tests/reports/reportsfixture.h"
#include "tests/schedules/schedulefixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QIcon>
#include <QPixmap>
#include <QtTest>

namespace {

template <class W>
W *wsWidget(ManagerDialog &window, const char *name)
{
    W *found = window.findChild<W *>(QLatin1String(name));
    if (!found)
        qWarning("no widget %s", name);
    return found;
}

// Signed in at the level, the schedules' stand-in answering, the demo's doctors in the cache:
// Mari Maasikas (2) and Kati Karu (3) in clinic 2, Jaan Tamm (4) in clinic 3.
struct WeeklyFixture
{
    ReportsFixture link;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

    bool signIn(qint32 level, bool profiles)
    {
        link.host.set("WorkSchedule/v3enabled", false);
        link.host.set("WorkSchedule/v2enabled", profiles);
        if (!link.signIn(QStringLiteral("juhataja"), level, [](DevServer &server, Store &store) {
                installCodeTables(server);
                installWorkSchedules(server);
                // The clinics' doctors (the signed-in user is 4) are the practice's.
                DevServerThread::addColleagues(store, {2, 3});
            }))
            return false;
        ScheduleFixture::tables();
        const Data::Response profileList =
            link.socket->send(Data::Request(Data::WorkScheduleProfileListType, QString()), 5000).waitForResult(6000, Data::Response());
        if (!CreateTables::createWorkScheduleProfileList(profileList))
            return false;
        QSqlQuery query;
        if (!query.exec(QStringLiteral("INSERT OR IGNORE INTO DoctorClinicList (userId, clinicId) VALUES (2, 2), (3, 2), (4, 3)")))
            return false;
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            messages << text;
            return answer;
        });
        return true;
    }
    ~WeeklyFixture() { Questions::setAsk({}); }

    Data::WorkScheduleItemList stored(quint16 userId)
    {
        Data::Request request(Data::WorkScheduleListType, QString());
        request.setParameter(QStringLiteral("userId"), uint(userId));
        return link.socket->send(request, 5000).waitForResult(6000, Data::Response()).data().value<Data::WorkScheduleItemList>();
    }
    // Whether the server holds the weekly cell of the day's column and the grid's row.
    bool holds(quint16 userId, const QByteArray &day, int row, quint16 clinicId, int type)
    {
        for (const Data::WorkScheduleItem &item : stored(userId)) {
            if (!item.date().isValid() && item.weekDay() == day && item.time() == calendarRowTime(row, 1)
                && item.clinicId() == clinicId && int(item.type()) == type)
                return true;
        }
        return false;
    }
};

// Records what the page asks of the online-booking panel.
class FakeBookingPanel : public ManagerOnlineBookingPanel
{
public:
    using ManagerOnlineBookingPanel::ManagerOnlineBookingPanel;
    void setPageKind(int kind) override { calls << QStringLiteral("kind %1").arg(kind); }
    void setUserId(quint16 userId) override { calls << QStringLiteral("user %1").arg(userId); }
    void setClinicId(quint16 clinicId) override { calls << QStringLiteral("clinic %1").arg(clinicId); }
    void reload() override { calls << QStringLiteral("reload"); }
    void selectAppWorkTypes() override { calls << QStringLiteral("types"); }
    QStringList calls;
};

void clickRow(QTreeView *view, const QString &text, int column)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, column);
        if (index.data().toString() == text) {
            // As a click: the row becomes current and selected, then the view tells.
            view->setCurrentIndex(index);
            emit view->clicked(index);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row %1").arg(text)));
}

void paint(WorkScheduleView *grid, const QModelIndex &cell)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// Runs the action; a profile window it opens is read and closed, a menu gets its first entry.
Data::WorkScheduleProfile profileOpened(const std::function<void()> &action)
{
    Data::WorkScheduleProfile seen;
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The menu's entry opens the window while the menu is still up.
        if (auto *dialog = qobject_cast<WorkProfile *>(QApplication::activeModalWidget())) {
            seen = dialog->profile();
            dialog->reject();
        } else if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // Chosen outside the poll, whose timer stays blocked while the window the entry opens runs.
            QMetaObject::invokeMethod(
                menu,
                [menu] {
                    QTest::keyClick(menu, Qt::Key_Down);
                    QTest::keyClick(menu, Qt::Key_Return);
                },
                Qt::QueuedConnection);
        } else if (QWidget *other = QApplication::activeModalWidget(); other && waited.elapsed() > 5000) {
            other->close();
        }
    });
    poll.start();
    action();
    return seen;
}

} // namespace

class ManagerWorkScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // A manager paints another user's Monday and the stand-in keeps it; a user neither that
    // doctor nor a manager is refused, told so, and the server's week stays as it was.
    void weekSavedForTheChosenUser_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("saved");
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << true;
        QTest::newRow("administrator") << qint32(Data::User::AdministratorLevel) << true;
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel) << false;
    }
    void weekSavedForTheChosenUser()
    {
        QFETCH(int, level);
        QFETCH(bool, saved);
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(level, false));
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        QVERIFY(wsWidget<QToolButton>(window, "buttonWorkSchedule")->isEnabled());
        QCOMPARE(wsWidget<QStackedWidget>(window, "worksched_select")->currentIndex(), 0);
        auto *users = wsWidget<QTreeView>(window, "scheduleUserView");
        auto *clinics = wsWidget<QTreeView>(window, "scheduleClinicView");
        auto *grid = wsWidget<WorkScheduleView>(window, "workScheduleView");
        // The signed-in user (4, Jaan Tamm) first, with the clinic he works in.
        QCOMPARE(window.scheduleUserId(), quint16(4));
        QCOMPARE(clinics->model()->rowCount(), 1);
        QCOMPARE(grid->m_clinicId, quint16(3));
        QVERIFY(users->isColumnHidden(0));
        QVERIFY(!users->isColumnHidden(1));

        clickRow(users, QStringLiteral("Maasikas"), 2);
        QCOMPARE(window.scheduleUserId(), quint16(2));
        QCOMPARE(grid->scheduleModel()->userId(), quint16(2));
        QCOMPARE(grid->m_clinicId, quint16(2));
        const int before = fixture.stored(2).size();

        auto *save = wsWidget<QPushButton>(window, "btnWorkSave");
        QVERIFY(!save->isEnabled());
        wsWidget<QToolButton>(window, "btnWork")->click();
        paint(grid, grid->model()->index(4, 1));
        wsWidget<QToolButton>(window, "btnWorkWeb")->click();
        paint(grid, grid->model()->index(5, 1));
        QVERIFY(save->isEnabled());
        save->click();
        QVERIFY(!save->isEnabled());

        const QByteArray day = grid->model()->headerData(1, Qt::Horizontal).toString().toUtf8();
        if (saved) {
            QTRY_VERIFY(fixture.holds(2, day, 4, 2, 2));
            QVERIFY(fixture.holds(2, day, 5, 2, 7));
            // The cache takes the server's rows after the read-back.
            QTRY_VERIFY([] {
                QSqlQuery query;
                return query.exec(QStringLiteral("SELECT count(*) FROM workSchedule WHERE userId=2 AND workType=7"))
                       && query.next() && query.value(0).toInt() == 1;
            }());
            QVERIFY(fixture.messages.isEmpty());
        } else {
            QTRY_COMPARE(fixture.messages, QStringList{QStringLiteral("Töögraafiku salvestamine ebaõnnestus.")});
            QVERIFY(!fixture.holds(2, day, 4, 2, 2));
            QCOMPARE(fixture.stored(2).size(), before);
        }
    }

    // Marks left when another user is chosen (or "Tühista" pressed) are asked about: Yes sends
    // them for the user they were made for, No drops them.
    void marksAskedAboutOnLeaving_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("viaCancel");
        QTest::newRow("other user, yes") << true << false;
        QTest::newRow("other user, no") << false << false;
        QTest::newRow("cancel, yes") << true << true;
        QTest::newRow("cancel, no") << false << true;
    }
    void marksAskedAboutOnLeaving()
    {
        QFETCH(bool, yes);
        QFETCH(bool, viaCancel);
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(Data::User::ManagerLevel, false));
        fixture.answer = yes ? QMessageBox::Yes : QMessageBox::No;
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        auto *users = wsWidget<QTreeView>(window, "scheduleUserView");
        auto *grid = wsWidget<WorkScheduleView>(window, "workScheduleView");
        clickRow(users, QStringLiteral("Maasikas"), 2);
        wsWidget<QToolButton>(window, "btnLunch")->click();
        paint(grid, grid->model()->index(8, 2));
        const QByteArray day = grid->model()->headerData(2, Qt::Horizontal).toString().toUtf8();
        const int pushes = fixture.link.server->pushedRecords(Data::WorkScheduleListType).size();
        if (viaCancel)
            wsWidget<QPushButton>(window, "btnWorkCancel")->click();
        else
            clickRow(users, QStringLiteral("Karu"), 2);
        QCOMPARE(fixture.messages,
                 QStringList{QStringLiteral("Aktiivse kasutaja töögraafikut on muudetud.\nKas soovite muudatused salvestada?")});
        QCOMPARE(window.scheduleUserId(), quint16(viaCancel ? 2 : 3));
        QVERIFY(!grid->selectionModel()->hasSelection());
        QVERIFY(!wsWidget<QPushButton>(window, "btnWorkSave")->isEnabled());
        if (yes) {
            QTRY_VERIFY(fixture.holds(2, day, 8, 2, 3));
        } else {
            QCOMPARE(fixture.link.server->pushedRecords(Data::WorkScheduleListType).size(), pushes);
            QVERIFY(!fixture.holds(2, day, 8, 2, 3));
        }
        // The grid shows the server's week of the user now chosen, the saved cell once it is read back.
        if (viaCancel && yes)
            QTRY_VERIFY(grid->scheduleModel()->m_items.contains(grid->model()->index(8, 2)));
        else
            QVERIFY(!grid->scheduleModel()->m_items.contains(grid->model()->index(8, 2)));
    }

    // The panel beside the page follows the chosen user and clinic (or doctor) and shows the
    // stored settings again on every showing of the page; without a factory there is none.
    // The tools show the pictures of their work kinds, the ones the schedules' grids paint with.
    void toolPictures_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("icon");
        QTest::newRow("web") << QByteArray("btnWorkWeb") << QStringLiteral(":/images/images/marker_24x24.png");
        QTest::newRow("work") << QByteArray("btnWork") << QStringLiteral(":/images/images/marker_24x24.png");
        QTest::newRow("first aid") << QByteArray("btnFirstAid") << QStringLiteral(":/images/images/first_aid_24x24.png");
        QTest::newRow("lunch") << QByteArray("btnLunch") << QStringLiteral(":/images/images/apple_24x24.png");
        QTest::newRow("clear") << QByteArray("btnClear") << QStringLiteral(":/images/images/eraser_24x24.png");
    }
    void toolPictures()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, icon);
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(Data::User::ManagerLevel, false));
        ManagerDialog window;
        window.tabChanged(2);
        const QIcon shown = wsWidget<QToolButton>(window, button.constData())->icon();
        QVERIFY(!QPixmap(icon).isNull());
        QVERIFY(!shown.pixmap(24, 24).isNull());
        QCOMPARE(shown.pixmap(24, 24).toImage(), QIcon(icon).pixmap(24, 24).toImage());
    }

    void onlineBookingPanelFollowsTheChoice_data()
    {
        QTest::addColumn<bool>("profiles");
        QTest::newRow("weekly grid") << false;
        QTest::newRow("profiles") << true;
    }
    void onlineBookingPanelFollowsTheChoice()
    {
        QFETCH(bool, profiles);
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(Data::User::ManagerLevel, profiles));
        {
            ManagerDialog window;
            window.tabChanged(2);
            QVERIFY(!window.onlineBookingPanel());
        }
        ManagerDialog::setOnlineBookingFactory([](int kind, QWidget *parent) {
            auto *panel = new FakeBookingPanel(parent);
            panel->calls << QStringLiteral("made %1").arg(kind);
            return panel;
        });
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        ManagerDialog::setOnlineBookingFactory({});
        auto *panel = static_cast<FakeBookingPanel *>(window.onlineBookingPanel());
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        if (profiles) {
            QCOMPARE(panel->calls, (QStringList{"made 0", "kind 1", "user 4", "clinic 3", "reload", "reload"}));
            panel->calls.clear();
            clickRow(wsWidget<QTreeView>(window, "clinics_v2_view"), QStringLiteral("Kesklinna Hambakliinik"), 0);
            clickRow(wsWidget<QTreeView>(window, "doctors_v2_view"), QStringLiteral("Maasikas"), 2);
            QCOMPARE(panel->calls.mid(panel->calls.size() - 4), (QStringList{"user 2", "clinic 2", "reload", "types"}));
        } else {
            QCOMPARE(panel->calls, (QStringList{"made 0", "user 4", "clinic 3", "reload", "reload"}));
            panel->calls.clear();
            clickRow(wsWidget<QTreeView>(window, "scheduleUserView"), QStringLiteral("Maasikas"), 2);
            QCOMPARE(panel->calls, (QStringList{"user 2", "clinic 2", "reload"}));
        }
        panel->calls.clear();
        window.tabChanged(1);
        window.tabChanged(2);
        QCOMPARE(panel->calls, QStringList{"reload"});
    }

    // The profile version: a clinic's doctors make one profile for all of them from the server's
    // today; the list shows one doctor's profiles; a copy of a profile that ends ahead starts at
    // its end; a profile saved elsewhere shows after the list's refresh.
    void profilesOfAClinicsDoctors()
    {
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(Data::User::ManagerLevel, true));
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        QCOMPARE(wsWidget<QStackedWidget>(window, "worksched_select")->currentIndex(), 1);
        auto *clinics = wsWidget<QTreeView>(window, "clinics_v2_view");
        auto *doctors = wsWidget<QTreeView>(window, "doctors_v2_view");
        auto *profiles = wsWidget<QTreeView>(window, "profiles_v2_view");
        QCOMPARE(clinics->model()->rowCount(), 2);
        QCOMPARE(clinics->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nimi"));

        clickRow(clinics, QStringLiteral("Kesklinna Hambakliinik"), 0);
        QVERIFY(doctors->model());
        QCOMPARE(doctors->model()->rowCount(), 2);
        QCOMPARE(doctors->model()->index(0, 2).data().toString(), QStringLiteral("Karu"));
        QCOMPARE(doctors->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Perenimi"));
        doctors->selectAll();
        QVERIFY(!profiles->model());
        const Data::WorkScheduleProfile added =
            profileOpened([&] { wsWidget<QPushButton>(window, "addWorkProfile")->click(); });
        QCOMPARE(added.clinic(), 2u);
        QCOMPARE(added.multidoc(), (QList<qint32>{3, 2}));
        QCOMPARE(added.from(), QDate(2026, 3, 31));
        QCOMPARE(added.to(), QDate(2026, 4, 7));
        QVERIFY(added.evenDays());
        QVERIFY(added.oddDays());
        QVERIFY(!added.defaultPattern());

        clickRow(doctors, QStringLiteral("Maasikas"), 2);
        QVERIFY(profiles->model());
        const int shown = profiles->model()->rowCount();
        QVERIFY(shown >= 1);
        QVERIFY(profiles->isColumnHidden(0));
        const QModelIndex first = profiles->model()->index(0, 1);
        const Data::WorkScheduleProfile opened = profileOpened([&] {
            QTest::mouseClick(profiles->viewport(), Qt::LeftButton, {}, profiles->visualRect(first).center());
        });
        QVERIFY(opened.id() != 0);
        const Data::WorkScheduleProfile copied = profileOpened([&] {
            emit profiles->customContextMenuRequested(profiles->visualRect(first).center());
        });
        QCOMPARE(copied.id(), 0u);
        const QDate from = opened.to() > QDate(2026, 3, 31) ? opened.to() : QDate(2026, 3, 31);
        QCOMPARE(copied.from(), from);
        QCOMPARE(copied.to(), from.addMonths(1));
        QCOMPARE(copied.doctor(), 2u);

        // Saved from another window; the page reads the list again.
        Data::WorkScheduleProfile made;
        made.setClinic(2);
        made.setDoctor(2);
        made.setFrom(QDate(2027, 2, 1));
        made.setTo(QDate(2027, 2, 28));
        made.setEvenDays(true);
        made.setOddDays(true);
        made.setParameter(QStringLiteral("desc"), QStringLiteral("Veebruar"));
        QCOMPARE(fixture.link.socket->send(Data::Request(Data::WorkScheduleProfileListType, 8, QVariant::fromValue(made), QString()), 5000)
                     .waitForResult(6000, Data::Response())
                     .status(),
                 Data::StatusSuccess);
        window.refreshWorkProfile();
        QTRY_COMPARE(profiles->model()->rowCount(), shown + 1);
    }
};

QTEST_MAIN(ManagerWorkScheduleTest)
#include "tst_managerworkschedule.moc"
