// The manager's weekly schedules with time slots off: any doctor's week saved through the
// stand-in and read back, a refused save told, and the profile version's list with its new,
// copied and refreshed profiles.

#include "client/src/cache/createtables.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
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

    bool signIn(qint32 level, bool profiles)
    {
        link.host.set("WorkSchedule/v3enabled", false);
        link.host.set("WorkSchedule/v2enabled", profiles);
        if (!link.signIn(QStringLiteral("juhataja"), level, [](DevServer &server, Store &) {
                installCodeTables(server);
                installWorkSchedules(server);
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
            return QMessageBox::Ok;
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
};

void chooseDoctors(ManagerDialog &window, const QStringList &lastNames)
{
    auto *doctors = wsWidget<QTreeView>(window, "wsDocList");
    QItemSelection selection;
    for (int row = 0; row < doctors->model()->rowCount(); ++row) {
        if (lastNames.contains(doctors->model()->index(row, 2).data().toString()))
            selection.select(doctors->model()->index(row, 0), doctors->model()->index(row, 2));
    }
    doctors->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (auto *dialog = qobject_cast<WorkProfile *>(QApplication::activeModalWidget())) {
            seen = dialog->profile();
            dialog->reject();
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

    // A manager paints another doctor's Monday and the stand-in keeps it; a user of neither the
    // doctor nor the managers is refused, told so, and the server's week stays as it was.
    void weekSavedForTheChosenDoctor_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("saved");
        QTest::newRow("manager") << 0x04 << true;
        QTest::newRow("administrator") << 0x40 << true;
        QTest::newRow("receptionist") << 0x01 << false;
    }
    void weekSavedForTheChosenDoctor()
    {
        QFETCH(int, level);
        QFETCH(bool, saved);
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(level, false));
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        auto *button = wsWidget<QToolButton>(window, "buttonWorkSchedule");
        QVERIFY(button->isEnabled());
        auto *stack = wsWidget<QStackedWidget>(window, "wsStack");
        auto *grid = wsWidget<WorkScheduleView>(window, "wsScheduleView");
        QCOMPARE(stack->currentIndex(), 0);
        auto *doctors = wsWidget<QTreeView>(window, "wsDocList");
        QCOMPARE(doctors->model()->rowCount(), 3);
        QCOMPARE(doctors->model()->index(0, 2).data().toString(), QStringLiteral("Karu"));

        chooseDoctors(window, {QStringLiteral("Tamm")});
        QCOMPARE(window.wsSelectedDoctorIds(), QList<quint16>{4});
        QCOMPARE(window.wsClinicId(), quint16(3));
        chooseDoctors(window, {QStringLiteral("Maasikas")});
        QCOMPARE(window.wsClinicId(), quint16(2));
        QCOMPARE(grid->scheduleModel()->userId(), quint16(2));
        QCOMPARE(grid->m_clinicId, quint16(2));
        const int before = fixture.stored(2).size();

        auto *save = wsWidget<QPushButton>(window, "wsSave");
        QVERIFY(!save->isEnabled());
        wsWidget<QToolButton>(window, "wsWork")->click();
        const QModelIndex cell = grid->model()->index(4, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QVERIFY(save->isEnabled());
        save->click();

        const QByteArray day = grid->model()->headerData(1, Qt::Horizontal).toString().toUtf8();
        const auto heldCell = [&] {
            for (const Data::WorkScheduleItem &item : fixture.stored(2)) {
                if (!item.date().isValid() && item.weekDay() == day && item.time() == calendarRowTime(4, 1)
                    && item.clinicId() == 2 && int(item.type()) == 2)
                    return true;
            }
            return false;
        };
        if (saved) {
            QTRY_VERIFY(heldCell());
            // The cache takes the server's rows after the read-back.
            QTRY_VERIFY([] {
                QSqlQuery query;
                return query.exec(QStringLiteral("SELECT count(*) FROM workSchedule WHERE userId=2 AND workType=2 AND weekDay <> ''"))
                       && query.next() && query.value(0).toInt() >= 1;
            }());
            QVERIFY(fixture.messages.isEmpty());
        } else {
            QTRY_COMPARE(fixture.messages, QStringList{QStringLiteral("Töögraafiku salvestamine ebaõnnestus.")});
            QVERIFY(!heldCell());
            QCOMPARE(fixture.stored(2).size(), before);
        }
    }

    // The profile version: several doctors make one profile for all of them from the server's
    // today; a copy of a profile that ends ahead starts at its end; a profile saved elsewhere
    // shows after the list's refresh.
    void profilesForChosenDoctors()
    {
        WeeklyFixture fixture;
        QVERIFY(fixture.signIn(0x04, true));
        ManagerDialog window;
        window.show();
        window.tabChanged(2);
        QCOMPARE(wsWidget<QStackedWidget>(window, "wsStack")->currentIndex(), 1);
        auto *profiles = wsWidget<QTreeView>(window, "wsProfiles");

        chooseDoctors(window, {QStringLiteral("Maasikas"), QStringLiteral("Karu")});
        QCOMPARE(window.wsSelectedDoctorIds(), (QList<quint16>{3, 2}));
        QCOMPARE(window.wsClinicId(), quint16(2));
        const Data::WorkScheduleProfile added =
            profileOpened([&] { wsWidget<QPushButton>(window, "wsAddProfile")->click(); });
        QCOMPARE(added.clinic(), 2u);
        QCOMPARE(added.multidoc(), (QList<qint32>{3, 2}));
        QCOMPARE(added.from(), QDate(2026, 3, 31));
        QCOMPARE(added.to(), QDate(2026, 4, 7));
        QVERIFY(added.evenDays());
        QVERIFY(added.oddDays());
        QVERIFY(!added.defaultPattern());

        chooseDoctors(window, {QStringLiteral("Maasikas")});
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
        const QDate expectedFrom = opened.to() > QDate(2026, 3, 31) ? opened.to() : QDate(2026, 3, 31);
        QCOMPARE(copied.from(), expectedFrom);
        QCOMPARE(copied.to(), expectedFrom.addMonths(1));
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
        window.wsRefreshProfiles();
        QTRY_COMPARE(profiles->model()->rowCount(), shown + 1);
    }
};

QTEST_MAIN(ManagerWorkScheduleTest)
#include "tst_managerworkschedule.moc"
