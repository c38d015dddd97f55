// The manager's time-slot page: the schedule queries over the local timeslots table, the clinic's
// doctors with their name filter, each doctor's dated schedules and the grid of the one chosen,
// the pushes that reload the page while it is shown, and the grid's zoom.

#include "client/src/cache/createtables.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/manager/manageronlinebookingpanel.h"
#include "client/src/schedules/slotschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/timeslotschedules.h"
#include "tests/reports/reportsfixture.h"
#include "tests/schedules/schedulefixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QIcon>
#include <QPixmap>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

template <class W>
W *slotChild(ManagerDialog &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

struct TimeSlotFixture : ScheduleFixture
{
    RecordingNotifier notifier;

    TimeSlotFixture()
    {
        host.set("WorkSchedule/v3enabled", true);
        // All three doctors work in clinic 2, Jaan Tamm in clinic 3 too.
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT OR IGNORE INTO DoctorClinicList (userId, clinicId) VALUES "
                                          "(2, 2), (3, 2), (4, 2), (4, 3)")));
        const QTime nine(9, 0);
        const QTime noon(12, 0);
        // Mari Maasikas in clinic 2: one-week from 1 January, one-week from 4 March, two-week from 3 June;
        // a row outside every schedule. Jaan Tamm in clinic 3.
        slotRow(1, 2, 2, 1, QDate(2024, 1, 1), nine, noon, 2);
        slotRow(2, 2, 2, 3, QDate(2024, 1, 1), nine, noon, 2);
        slotRow(3, 2, 2, 2, QDate(2024, 3, 4), nine, noon, 2);
        slotRow(4, 2, 2, 1, QDate(2024, 6, 3), nine, noon, 2);
        slotRow(5, 2, 2, 12, QDate(2024, 6, 3), nine, noon, 3);
        slotRow(6, 2, 2, 0, QDate(2024, 2, 1), nine, noon, 2);
        slotRow(7, 4, 3, 1, QDate(2024, 2, 5), nine, noon, 2);
        // His only schedule in clinic 2 is an empty two-week one.
        slotRow(8, 4, 2, 10, QDate(2024, 5, 6), nine, nine, 1);
    }
};

// A signed-in workstation with the stand-in's time slots in its cache, kept current by pushes
// (applied before any window hears of them), and the demo's clinics and doctors.
struct SlotLinkFixture
{
    ReportsFixture link;
    RecordingNotifier notifier;
    // The cache is written on this thread, as the application's cache is.
    QObject cacheThread;

    bool signIn(qint32 level)
    {
        link.host.set("WorkSchedule/v3enabled", true);
        Data::Clinic own;
        own.setId(2);
        link.host.currentClinic = own;
        if (!link.signIn(QStringLiteral("mari"), level, [](DevServer &server, Store &store) {
                installCodeTables(server);
                installTimeSlotSchedules(server);
                // The doctor whose slots are kept is the practice's.
                DevServerThread::addColleagues(store, {2});
            }))
            return false;
        ClinicListModel::setClinics(QVariant::fromValue(demoClinics()));
        QObject::connect(link.socket.get(), &Socket::receivedTimeSlotList, &cacheThread,
                         [](const Data::Response &push) { CreateTables::createWorkScheduleTimeSlotList(push); });
        const Data::Response list = link.socket->send(Data::Request(Data::WorkScheduleTimeSlotsListType), 5000)
                                        .waitForResult(6000, Data::Response());
        if (!CreateTables::createWorkScheduleTimeSlotList(list))
            return false;
        Data::User doctor;
        doctor.setId(2);
        doctor.setFirstName(QStringLiteral("Mari"));
        doctor.setLastName(QStringLiteral("Maasikas"));
        doctor.setLevel(Data::User::DoctorLevel);
        Model::instance()->doctorListModel()->setUsers(Data::UserList{doctor});
        QSqlQuery query;
        return query.exec(QStringLiteral("INSERT OR IGNORE INTO DoctorClinicList (userId, clinicId) VALUES (2, 2), (2, 3)"));
    }
    QList<Data::Request> deletes() const
    {
        QList<Data::Request> found;
        for (const Data::Request &request : link.server->requests(Data::WorkScheduleTimeSlotsListType)) {
            if (request.action() == 8)
                found << request;
        }
        return found;
    }
};

Data::WorkScheduleTimeSlotList savedSlots(const Data::Request &request)
{
    return request.parameter(QStringLiteral("data")).value<Data::WorkScheduleTimeSlotList>();
}

// The stand-in's demo on the server's day 2026-03-31: doctor 2 in clinic 2 has a one-week
// schedule from 2025-12-29 (Monday to Friday, three rows a day) and a two-week one from 2026-03-02.
const QDate EndedStart(2025, 12, 29);
const QDate CurrentStart(2026, 3, 2);

QStringList rowTexts(QAbstractItemModel *model, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << model->index(row, c).data().toString();
    return texts;
}

void selectDoctor(ManagerDialog &window, const QString &lastName, QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect)
{
    QTreeView *doctors = slotChild<QTreeView>(window, "v3docList");
    QAbstractItemModel *model = doctors->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 2).data().toString() == lastName) {
            doctors->selectionModel()->select(model->index(row, 0), how | QItemSelectionModel::Rows);
            return;
        }
    }
    QFAIL("no such doctor");
}

// The online-booking page as the window drives it: the doctor and clinic it was given, its reloads.
class RecordingBookingPage : public ManagerOnlineBookingPanel
{
public:
    using ManagerOnlineBookingPanel::ManagerOnlineBookingPanel;
    void setPageKind(int) override {}
    void setUserId(quint16 userId) override { user = userId; }
    void setClinicId(quint16 clinicId) override { clinic = clinicId; }
    void reload() override { reloads << user; }
    void selectAppWorkTypes() override {}
    quint16 user = 0;
    quint16 clinic = 0;
    QList<quint16> reloads;
};

} // namespace

class TestManagerTimeSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void scheduleQueries()
    {
        TimeSlotFixture fixture;
        const QDate none;
        QCOMPARE(ManagerDialog::v3scheduleStartAt(QDate(2024, 3, 3), 2, 2), QDate(2024, 1, 1));
        QCOMPARE(ManagerDialog::v3scheduleStartAt(QDate(2024, 3, 4), 2, 2), QDate(2024, 3, 4));
        QCOMPARE(ManagerDialog::v3scheduleStartAt(QDate(2023, 12, 31), 2, 2), none);
        QCOMPARE(ManagerDialog::v3scheduleStartAt(QDate(2024, 3, 1), 4, 3), QDate(2024, 2, 5));
        QCOMPARE(ManagerDialog::v3scheduleStartAt(QDate(2024, 3, 1), 2, 3), none);
        QCOMPARE(ManagerDialog::v3nextScheduleStart(QDate(2024, 1, 1), 2, 2), QDate(2024, 3, 4));
        // The row of no schedule (weekDay 0) starts nothing.
        QCOMPARE(ManagerDialog::v3nextScheduleStart(QDate(2024, 1, 15), 2, 2), QDate(2024, 3, 4));
        QCOMPARE(ManagerDialog::v3nextScheduleStart(QDate(2024, 6, 3), 2, 2), none);
        QCOMPARE(ManagerDialog::v3scheduleStartsBetween(QDate(2024, 1, 1), QDate(2024, 3, 4), 2, 2),
                 (QList<QDate>{QDate(2024, 3, 4), QDate(2024, 1, 1)}));
        QCOMPARE(ManagerDialog::v3scheduleStartsBetween(QDate(2024, 1, 2), QDate(2024, 3, 3), 2, 2), QList<QDate>());
        QCOMPARE(ManagerDialog::mondayOf(QDate(2024, 3, 6)), QDate(2024, 3, 4));
        QCOMPARE(ManagerDialog::mondayOf(QDate(2024, 3, 4)), QDate(2024, 3, 4));
        QCOMPARE(ManagerDialog::mondayOf(QDate(2024, 3, 10)), QDate(2024, 3, 4));
    }

    // "Töögraafik" opens the time-slot page on the user's clinic with its doctors by last name;
    // a doctor's schedules run until the next one starts; the grid shows the chosen one with the
    // second week only for a two-week pattern.
    void schedulesOfADoctor()
    {
        TimeSlotFixture fixture;
        ManagerDialog window;
        slotChild<QAbstractButton>(window, "buttonWorkSchedule")->click();
        QCOMPARE(slotChild<QStackedWidget>(window, "tabWidget")->currentIndex(), 6);
        QCOMPARE(window.v3clinicId(), quint16(2));
        QTreeView *doctors = slotChild<QTreeView>(window, "v3docList");
        QCOMPARE(doctors->model()->rowCount(), 3);
        QCOMPARE(rowTexts(doctors->model(), 0, 3), (QStringList{"3", "Kati", "Karu"}));
        QCOMPARE(doctors->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Eesnimi"));
        QCOMPARE(doctors->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Perekonnanimi"));
        QVERIFY(doctors->isColumnHidden(0));
        // The first doctor is chosen; she has no schedules.
        QCOMPARE(window.v3selectedDoctorIds(), QList<quint16>{3});
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        auto *grid = slotChild<SlotScheduleView>(window, "slotView");
        QCOMPARE(schedules->model()->rowCount(), 0);
        QVERIFY(!grid->isEnabled());

        selectDoctor(window, QStringLiteral("Maasikas"));
        QCOMPARE(window.v3selectedDoctorIds(), QList<quint16>{2});
        QAbstractItemModel *list = schedules->model();
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(rowTexts(list, 0, 3), (QStringList{"2024-01-01", "2024-03-03", "Ühenädalane"}));
        QCOMPARE(rowTexts(list, 1, 3), (QStringList{"2024-03-04", "2024-06-02", "Ühenädalane"}));
        QCOMPARE(rowTexts(list, 2, 3), (QStringList{"2024-06-03", "", "Kahenädalane"}));
        QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Algus"));
        QVERIFY(schedules->isColumnHidden(3));
        QVERIFY(grid->isEnabled());
        // The first schedule is shown: Monday and Wednesday worked, one week only.
        SlotScheduleModel *cells = grid->slotModel();
        QCOMPARE(cells->date(), QDate(2024, 1, 1));
        QCOMPARE(cells->userId(), quint16(2));
        int worked[14] = {};
        for (auto it = cells->m_slots.cbegin(); it != cells->m_slots.cend(); ++it)
            ++worked[it.key().column()];
        QVERIFY(worked[0] > 0 && worked[2] > 0 && worked[1] == 0);
        QVERIFY(grid->isColumnHidden(7));
        QVERIFY(!grid->isColumnHidden(6));

        schedules->selectionModel()->select(list->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(cells->date(), QDate(2024, 6, 3));
        QVERIFY(!grid->isColumnHidden(7));
        QVERIFY(!grid->isColumnHidden(13));
        QCOMPARE(slotChild<QComboBox>(window, "v3patternSelect")->currentIndex(), 1);

        // An empty two-week schedule is listed as two-week.
        selectDoctor(window, QStringLiteral("Tamm"));
        QCOMPARE(rowTexts(schedules->model(), 0, 3), (QStringList{"2024-05-06", "", "Kahenädalane"}));

        // Two doctors: no list and no grid.
        selectDoctor(window, QStringLiteral("Maasikas"), QItemSelectionModel::Select);
        QCOMPARE(window.v3selectedDoctorIds().size(), 2);
        QCOMPARE(schedules->model()->rowCount(), 0);
        QVERIFY(!grid->isEnabled());
        QVERIFY(!cells->date().isValid());

        // Another clinic lists its own doctors.
        auto *clinics = slotChild<QComboBox>(window, "v3clinicSelect");
        clinics->setCurrentIndex(clinics->findText(QStringLiteral("Mustamäe filiaal")));
        QCOMPARE(window.v3clinicId(), quint16(3));
        QCOMPARE(doctors->model()->rowCount(), 1);
        QCOMPARE(rowTexts(schedules->model(), 0, 1), QStringList{"2024-02-05"});
    }

    // The name filter matches "first last" anywhere, without regard to case.
    void doctorFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("hidden"); // Karu, Maasikas, Tamm
        QTest::newRow("empty") << QString() << QList<bool>{false, false, false};
        QTest::newRow("across the names") << QStringLiteral("RI MAA") << QList<bool>{true, false, true};
        QTest::newRow("last name") << QStringLiteral("tamm") << QList<bool>{true, true, false};
        QTest::newRow("nobody") << QStringLiteral("Kask") << QList<bool>{true, true, true};
    }
    void doctorFilter()
    {
        QFETCH(QString, text);
        QFETCH(QList<bool>, hidden);
        TimeSlotFixture fixture;
        ManagerDialog window;
        window.tabChanged(6);
        slotChild<QLineEdit>(window, "v3docInput")->setText(text);
        QTreeView *doctors = slotChild<QTreeView>(window, "v3docList");
        for (int row = 0; row < 3; ++row)
            QCOMPARE(doctors->isRowHidden(row, QModelIndex()), hidden.at(row));
    }

    // A push reloads the list and grid while the page is shown, not after another page is.
    void pushesWhileShown()
    {
        TimeSlotFixture fixture;
        ManagerDialog window;
        window.tabChanged(6);
        selectDoctor(window, QStringLiteral("Maasikas"));
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        QCOMPARE(schedules->model()->rowCount(), 3);
        ScheduleFixture::slotRow(20, 2, 2, 1, QDate(2024, 9, 2), QTime(8, 0), QTime(10, 0), 2);
        emit fixture.socket.receivedTimeSlotList(Data::Response());
        QCOMPARE(schedules->model()->rowCount(), 4);
        QCOMPARE(schedules->model()->index(2, 1).data().toString(), QStringLiteral("2024-09-01"));

        window.tabChanged(0);
        ScheduleFixture::slotRow(21, 2, 2, 1, QDate(2024, 12, 2), QTime(8, 0), QTime(10, 0), 2);
        emit fixture.socket.receivedTimeSlotList(Data::Response());
        QCOMPARE(schedules->model()->rowCount(), 4);
        // Shown again, the page listens again.
        window.tabChanged(6);
        emit fixture.socket.receivedTimeSlotList(Data::Response());
        QCOMPARE(schedules->model()->rowCount(), 5);
    }

    // The grid's zoom stays within 1 to 6.
    void zoom()
    {
        TimeSlotFixture fixture;
        ManagerDialog window;
        window.tabChanged(6);
        auto *grid = slotChild<SlotScheduleView>(window, "slotView");
        window.on_buttonV3zoomIn_clicked();
        QCOMPARE(grid->collapseFactor(), 1);
        for (int i = 0; i < 7; ++i)
            window.on_buttonV3zoomOut_clicked();
        QCOMPARE(grid->collapseFactor(), 6);
        window.on_buttonV3zoomIn_clicked();
        QCOMPARE(grid->collapseFactor(), 5);
        window.on_buttonV3zoomReset_clicked();
        QCOMPARE(grid->collapseFactor(), 1);
    }

    // A new schedule's grid shows the weeks its pattern choice names, also for a doctor none of
    // whose schedules was shown before: a one-week choice leaves the second week out of sight (and
    // out of what is saved), a two-week choice brings it back.
    void newScheduleShowsTheWeeksOfItsPattern()
    {
        TimeSlotFixture fixture;
        ManagerDialog window;
        window.tabChanged(6);
        QCOMPARE(window.v3selectedDoctorIds(), QList<quint16>{3});
        auto *pattern = slotChild<QComboBox>(window, "v3patternSelect");
        auto *grid = slotChild<SlotScheduleView>(window, "slotView");
        QCOMPARE(pattern->currentIndex(), 0);
        slotChild<QAbstractButton>(window, "buttonV3newSchedule")->click();
        QVERIFY(grid->isEnabled());
        QVERIFY(!grid->isColumnHidden(6));
        for (int column = 7; column < 14; ++column)
            QVERIFY2(grid->isColumnHidden(column), qPrintable(QString::number(column)));
        pattern->setCurrentIndex(1);
        QVERIFY(!grid->isColumnHidden(13));
    }

    // The brushes show the pictures of their slot kinds, the same ones the calendar and the
    // booking panel use; the page's other tools and the window's toolbar show pictures of their own,
    // none of them a picture that is missing.
    void brushIcons_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("icon");
        QTest::newRow("work") << QByteArray("buttonV3slotWork") << QStringLiteral(":/images/images/marker_24x24.png");
        QTest::newRow("office") << QByteArray("buttonV3slotOffice") << QStringLiteral(":/calendar/images/hospital_64x64.png");
        QTest::newRow("first aid") << QByteArray("buttonV3slotFirstAid") << QStringLiteral(":/images/images/first_aid_24x24.png");
        QTest::newRow("lunch") << QByteArray("buttonV3slotLunch") << QStringLiteral(":/images/images/apple_24x24.png");
        QTest::newRow("vacation") << QByteArray("buttonV3slotVacation") << QStringLiteral(":/images/images/palm_tree_24x24.png");
        QTest::newRow("clear") << QByteArray("buttonV3slotClear") << QStringLiteral(":/images/images/eraser_24x24.png");
        QTest::newRow("conflicts") << QByteArray("buttonV3conflicts") << QStringLiteral(":/svg/images/view_delete.png");
        QTest::newRow("zoom in") << QByteArray("buttonV3zoomIn") << QStringLiteral(":/images/images/zoom_in_32x32.png");
        QTest::newRow("zoom reset") << QByteArray("buttonV3zoomReset") << QStringLiteral(":/images/images/view_1_1_32x32.png");
        QTest::newRow("zoom out") << QByteArray("buttonV3zoomOut") << QStringLiteral(":/images/images/zoom_out_32x32.png");
        QTest::newRow("hide list") << QByteArray("v3menuHide") << QStringLiteral(":/images/images/navigate_left.png");
        QTest::newRow("show list") << QByteArray("v3menuShow") << QStringLiteral(":/images/images/navigate_right.png");
        QTest::newRow("general") << QByteArray("buttonGeneral") << QStringLiteral(":/images/images/qa_24x24.png");
        QTest::newRow("price list") << QByteArray("buttonPriceList") << QStringLiteral(":/images/images/chart_gantt.png");
        QTest::newRow("work schedule") << QByteArray("buttonWorkSchedule") << QStringLiteral(":/images/images/history2_48x48.png");
        QTest::newRow("statistics") << QByteArray("buttonStatistics") << QStringLiteral(":/images/images/chart_column_32x32.png");
        QTest::newRow("reports") << QByteArray("buttonRaports") << QStringLiteral(":/images/images/chart_gantt.png");
        QTest::newRow("web") << QByteArray("buttonHPAppReasons") << QStringLiteral(":/images/images/workplace_edit_48x48.png");
    }

    void brushIcons()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, icon);
        TimeSlotFixture fixture;
        ManagerDialog window;
        const QIcon shown = slotChild<QAbstractButton>(window, button.constData())->icon();
        QVERIFY(!shown.isNull());
        QVERIFY(!QPixmap(icon).isNull());
        QCOMPARE(shown.pixmap(16, 16).toImage(), QIcon(icon).pixmap(16, 16).toImage());
        // A picture's button still says its word where the word is all the user has to go by.
        if (button == "buttonV3conflicts")
            QCOMPARE(slotChild<QToolButton>(window, button.constData())->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }

    // Confirming a deletion sends the schedule's rows once (212 action 8) and the doctor to tell;
    // the server's push takes the schedule off the list. Rows already gone locally still send
    // the request, with an empty list.
    void deleteThroughTheStandIn()
    {
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::ManagerLevel));
        ManagerDialog window;
        window.tabChanged(6);
        QCOMPARE(window.v3selectedDoctorIds(), QList<quint16>{2});
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        QCOMPARE(schedules->model()->rowCount(), 2);
        const QDate ended = QDate::fromString(schedules->model()->index(0, 0).data().toString(), QStringLiteral("yyyy-MM-dd"));
        auto *remove = slotChild<QAbstractButton>(window, "buttonV3deleteSchedule");
        auto *confirm = slotChild<QAbstractButton>(window, "buttonV3confirmDelete");
        QVERIFY(remove->isEnabled());
        QVERIFY(confirm->isHidden());
        remove->click();
        QVERIFY(!confirm->isHidden());
        QVERIFY(remove->isHidden());
        confirm->click();
        QCOMPARE(f.deletes().size(), 1);
        const Data::Request sent = f.deletes().first();
        QCOMPARE(sent.parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 15);
        QCOMPARE(sent.parameter(QStringLiteral("toBeBroadcasted")).toStringList(), QStringList{"2"});
        QCOMPARE(sent.parameter(QStringLiteral("isSchedule")).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(schedules->model()->rowCount(), 1, 5000);
        QVERIFY(schedules->model()->index(0, 0).data().toString() != ended.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(confirm->isHidden());
        QVERIFY(f.notifier.boxes.isEmpty() || f.notifier.boxes.last().text != QStringLiteral("Graafiku kustutamine ebaõnnestus."));

        QSqlQuery gone;
        QVERIFY(gone.exec(QStringLiteral("DELETE FROM timeslots WHERE userId = 2 AND clinicId = 2 AND weekDay > 0")));
        QVERIFY(ManagerDialog::v3deleteSchedule(2, 2, QDate(2024, 1, 1)));
        QCOMPARE(f.deletes().size(), 2);
        QCOMPARE(f.deletes().last().parameter(QStringLiteral("toBeDeleted")).toStringList(), QStringList());
    }

    // Saving sends one 212 action 8: a new schedule without an end its runs dated from its start
    // and nothing to delete; a changed one its own rows once and the grid as runs; a shortened one
    // with "Tühja graafikut" the empty-schedule marker after its end and its rows twice.
    void saveThroughTheStandIn()
    {
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::ManagerLevel));
        SlotScheduleView::setTextQuestion([](QWidget *, const QString &) { return QStringLiteral("101"); });
        ManagerDialog window;
        window.tabChanged(6);
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        QCOMPARE(rowTexts(schedules->model(), 0, 2), (QStringList{"2025-12-29", "2026-03-01"}));
        auto *grid = slotChild<SlotScheduleView>(window, "slotView");
        auto *save = slotChild<QAbstractButton>(window, "buttonV3save");
        QVERIFY(!save->isEnabled());

        // New, from 6 April, without an end: two cells on Monday and one on Wednesday's last row.
        slotChild<QAbstractButton>(window, "buttonV3newSchedule")->click();
        QVERIFY(save->isEnabled());
        QVERIFY(!slotChild<QWidget>(window, "v3docList")->isEnabled());
        slotChild<QDateEdit>(window, "v3sDate")->setDate(QDate(2026, 4, 6));
        QCOMPARE(slotChild<QDateEdit>(window, "v3eDate")->date(), QDate(2026, 5, 6));
        slotChild<QAbstractButton>(window, "buttonV3slotWork")->click();
        SlotScheduleModel *cells = grid->slotModel();
        const int last = cells->rowCount() - 1;
        grid->viewClicked(cells->index(0, 0));
        grid->viewClicked(cells->index(1, 0));
        grid->viewClicked(cells->index(last, 2));
        save->click();
        QCOMPARE(f.deletes().size(), 1);
        Data::Request sent = f.deletes().last();
        QCOMPARE(sent.parameter(QStringLiteral("toBeDeleted")).toStringList(), QStringList());
        QCOMPARE(sent.parameter(QStringLiteral("isSchedule")).toBool(), true);
        QCOMPARE(sent.parameter(QStringLiteral("timeout")).toInt(), 10000);
        Data::WorkScheduleTimeSlotList runs = savedSlots(sent);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.at(0).weekDay(), quint16(1));
        QCOMPARE(runs.at(0).slotDate(), QDate(2026, 4, 6));
        QCOMPARE(runs.at(0).slotStartTime(), calendarRowTime(0, 1));
        QCOMPARE(runs.at(0).slotEndTime(), calendarRowTime(2, 1));
        QCOMPARE(runs.at(0).userId(), quint16(2));
        QCOMPARE(runs.at(0).clinicId(), quint16(2));
        QCOMPARE(runs.at(0).slotRoom(), QStringLiteral("101"));
        QCOMPARE(runs.at(1).weekDay(), quint16(3));
        // A run in the last row ends where the row after it would start.
        QCOMPARE(runs.at(1).slotEndTime(), calendarRowTime(last + 1, 1));
        QVERIFY(!save->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(schedules->model()->rowCount(), 3, 5000);

        // The two-week schedule changed with its end as it is: a schedule already follows, so no
        // copy; its seven rows go twice. Changed without an end: once. Its cells return as seven
        // runs (Monday, Wednesday, Friday; Tuesday and Thursday of week two in two parts).
        const auto alterCurrent = [&] {
            schedules->selectionModel()->select(schedules->model()->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QCOMPARE(cells->date(), CurrentStart);
            slotChild<QAbstractButton>(window, "buttonV3alterSchedule")->click();
        };
        alterCurrent();
        QVERIFY(!slotChild<QWidget>(window, "v3sDate")->isEnabled());
        QVERIFY(slotChild<QCheckBox>(window, "v3eDateEnabled")->isChecked());
        QCOMPARE(slotChild<QDateEdit>(window, "v3eDate")->date(), QDate(2026, 4, 5));
        save->click();
        QCOMPARE(f.deletes().size(), 2);
        QCOMPARE(f.deletes().last().parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 14);
        QCOMPARE(savedSlots(f.deletes().last()).size(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(schedules->model()->rowCount(), 3, 5000);
        alterCurrent();
        slotChild<QCheckBox>(window, "v3eDateEnabled")->setChecked(false);
        save->click();
        QCOMPARE(f.deletes().size(), 3);
        sent = f.deletes().last();
        QCOMPARE(sent.parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 7);
        QCOMPARE(sent.parameter(QStringLiteral("toBeDeleted")).toStringList().removeDuplicates(), 0);
        runs = savedSlots(sent);
        QCOMPARE(runs.size(), 7);
        QList<int> days;
        for (const Data::WorkScheduleTimeSlot &run : runs) {
            days << run.weekDay();
            QCOMPARE(run.slotDate(), CurrentStart);
            QCOMPARE(run.id(), 0);
        }
        QCOMPARE(days, (QList<int>{1, 3, 5, 12, 12, 14, 14}));

        // The ended schedule shortened to 31 January with an empty schedule after it.
        QTRY_COMPARE_WITH_TIMEOUT(schedules->model()->rowCount(), 3, 5000);
        schedules->selectionModel()->select(schedules->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        slotChild<QAbstractButton>(window, "buttonV3alterSchedule")->click();
        QVERIFY(slotChild<QCheckBox>(window, "v3eDateEnabled")->isChecked());
        QCOMPARE(slotChild<QDateEdit>(window, "v3eDate")->date(), QDate(2026, 3, 1));
        slotChild<QDateEdit>(window, "v3eDate")->setDate(QDate(2026, 1, 31));
        QVERIFY(!slotChild<QWidget>(window, "formV3nextSchedule")->isHidden());
        QVERIFY(slotChild<QRadioButton>(window, "radioV3next")->isChecked());
        QVERIFY(!slotChild<QRadioButton>(window, "radioV3prev")->isEnabled());
        slotChild<QRadioButton>(window, "radioV3blank")->setChecked(true);
        save->click();
        QCOMPARE(f.deletes().size(), 4);
        sent = f.deletes().last();
        QCOMPARE(sent.parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 30);
        runs = savedSlots(sent);
        QCOMPARE(runs.first().weekDay(), quint16(10));
        QCOMPARE(runs.first().slotDate(), QDate(2026, 2, 1));
        QCOMPARE(runs.first().slotStartTime(), runs.first().slotEndTime());
        QCOMPARE(runs.size(), 1 + 15);
        SlotScheduleView::setTextQuestion(nullptr);
    }

    // Two managers' workstations on one stand-in: a two-week schedule saved on one reaches the
    // other's page, shown the whole time, through the server's push to that workstation alone
    // (only its pushes write its cache here).
    void scheduleSavedOnOneWorkstationShowsOnAnother()
    {
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::ManagerLevel));
        ManagerDialog seen;
        seen.tabChanged(6);
        // The page makes its list anew on each reload.
        QTreeView *seenList = slotChild<QTreeView>(seen, "v3scheduleList");
        QCOMPARE(rowTexts(seenList->model(), 1, 3), (QStringList{"2026-03-02", "", "Kahenädalane"}));
        QCOMPARE(seenList->model()->rowCount(), 2);

        // The other workstation is made last: the link's statics answer for it from here on.
        f.link.server->run([](DevServer &, Store &store) {
            Data::User manager;
            manager.setId(5);
            manager.setUserName(QStringLiteral("juhan"));
            manager.setLevel(Data::User::ManagerLevel);
            store.addUser(manager, QStringLiteral("zuvelo"));
        });
        ReportsHost otherHost;
        otherHost.settings = f.link.host.settings;
        otherHost.serverTime = f.link.host.serverTime;
        otherHost.currentClinic = f.link.host.currentClinic;
        otherHost.set("WorkSchedule/v3enabled", true);
        otherHost.setLevel(Data::User::ManagerLevel, 5);
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("juhan"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        QCOMPARE(Socket::instance(), &other);

        SlotScheduleView::setTextQuestion([](QWidget *, const QString &) { return QStringLiteral("101"); });
        ManagerDialog editor;
        editor.tabChanged(6);
        QCOMPARE(editor.v3selectedDoctorIds(), QList<quint16>{2});
        slotChild<QAbstractButton>(editor, "buttonV3newSchedule")->click();
        slotChild<QDateEdit>(editor, "v3sDate")->setDate(QDate(2026, 4, 6));
        slotChild<QComboBox>(editor, "v3patternSelect")->setCurrentIndex(1);
        slotChild<QAbstractButton>(editor, "buttonV3slotWork")->click();
        auto *grid = slotChild<SlotScheduleView>(editor, "slotView");
        SlotScheduleModel *cells = grid->slotModel();
        grid->viewClicked(cells->index(0, 0));
        grid->viewClicked(cells->index(0, 8));
        slotChild<QAbstractButton>(editor, "buttonV3save")->click();
        SlotScheduleView::setTextQuestion(nullptr);
        QCOMPARE(f.deletes().size(), 1);
        QList<int> days;
        for (const Data::WorkScheduleTimeSlot &run : savedSlots(f.deletes().first()))
            days << run.weekDay();
        QCOMPARE(days, (QList<int>{1, 12}));

        QTRY_COMPARE_WITH_TIMEOUT(seenList->model()->rowCount(), 3, 5000);
        QCOMPARE(rowTexts(seenList->model(), 1, 3), (QStringList{"2026-03-02", "2026-04-05", "Kahenädalane"}));
        QCOMPARE(rowTexts(seenList->model(), 2, 3), (QStringList{"2026-04-06", "", "Kahenädalane"}));
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    // Shortening with "Eelnevat graafikut" copies the schedule before it after the new end, as new
    // rows; a two-week source an odd number of weeks away has its weeks swapped (3 to 13, 15 to 5).
    void previousScheduleAfterTheEnd_data()
    {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<int>>("copiedDays");
        QTest::newRow("odd weeks") << QDate(2026, 3, 8) << QList<int>{13, 5};
        QTest::newRow("even weeks") << QDate(2026, 3, 15) << QList<int>{3, 15};
    }
    void previousScheduleAfterTheEnd()
    {
        QFETCH(QDate, end);
        QFETCH(QList<int>, copiedDays);
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::ManagerLevel));
        // Known here only: a two-week schedule from 2 February and one from 1 June.
        ScheduleFixture::slotRow(900, 2, 2, 3, QDate(2026, 2, 2), QTime(9, 0), QTime(12, 0), 2);
        ScheduleFixture::slotRow(901, 2, 2, 15, QDate(2026, 2, 2), QTime(9, 0), QTime(12, 0), 3);
        ScheduleFixture::slotRow(902, 2, 2, 1, QDate(2026, 6, 1), QTime(9, 0), QTime(12, 0), 2);
        ManagerDialog window;
        window.tabChanged(6);
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        QCOMPARE(rowTexts(schedules->model(), 2, 2), (QStringList{"2026-03-02", "2026-05-31"}));
        schedules->selectionModel()->select(schedules->model()->index(2, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        slotChild<QAbstractButton>(window, "buttonV3alterSchedule")->click();
        slotChild<QDateEdit>(window, "v3eDate")->setDate(end);
        // Both neighbours exist: the previous one is proposed.
        QVERIFY(slotChild<QRadioButton>(window, "radioV3prev")->isChecked());
        QVERIFY(slotChild<QRadioButton>(window, "radioV3next")->isEnabled());
        slotChild<QAbstractButton>(window, "buttonV3save")->click();
        QCOMPARE(f.deletes().size(), 1);
        const Data::WorkScheduleTimeSlotList sent = savedSlots(f.deletes().first());
        QCOMPARE(sent.size(), 2 + 7);
        QList<int> days;
        for (int i = 0; i < 2; ++i) {
            days << sent.at(i).weekDay();
            QCOMPARE(sent.at(i).slotDate(), end.addDays(1));
            QCOMPARE(sent.at(i).id(), 0);
        }
        QCOMPARE(days, copiedDays);
        QCOMPARE(f.deletes().first().parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 14);
    }

    // A new schedule on a start the doctor already has asks first: No sends nothing, Yes replaces
    // it. A user without the right is refused with the message and keeps drawing.
    void saveQuestionAndRefusal()
    {
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::DoctorLevel));
        QStringList asked;
        QMessageBox::StandardButton answer = QMessageBox::No;
        Questions::setAsk([&](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) {
            asked << text;
            return answer;
        });
        ManagerDialog window;
        window.tabChanged(6);
        slotChild<QAbstractButton>(window, "buttonV3newSchedule")->click();
        slotChild<QDateEdit>(window, "v3sDate")->setDate(CurrentStart);
        auto *save = slotChild<QAbstractButton>(window, "buttonV3save");
        save->click();
        QCOMPARE(asked, QStringList{QStringLiteral("Arstil Mari Maasikas on juba graafik, mis algab 02.03.2026. Kas asendada?")});
        QCOMPARE(f.deletes().size(), 0);
        answer = QMessageBox::Yes;
        save->click();
        Questions::setAsk(nullptr);
        QCOMPARE(f.deletes().size(), 1);
        QCOMPARE(f.deletes().first().parameter(QStringLiteral("toBeDeleted")).toStringList().size(), 7);
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Graafiku salvestamine ebaõnnestus."));
        QVERIFY(save->isEnabled());
    }

    // Clashes with the doctor's schedules in another clinic: a one-week one marks both weeks of a
    // two-week drawing; "Vaba" never clashes, lunch does; an ended schedule is left out, as is one
    // starting on or after an enabled end; two schedules on one cell give two lines; unchecking
    // clears the marks.
    void clashesWithOtherClinics()
    {
        TimeSlotFixture fixture;
        // Doctor 2 in clinic 3: an ended schedule, one from 1 January to 31 May, one from 1 June.
        ScheduleFixture::slotRow(40, 2, 3, 1, QDate(2023, 1, 2), QTime(7, 0), QTime(18, 0), 2);
        ScheduleFixture::slotRow(41, 2, 3, 1, QDate(2024, 1, 1), QTime(8, 0), QTime(12, 0), 2);
        ScheduleFixture::slotRow(42, 2, 3, 2, QDate(2024, 1, 1), QTime(8, 0), QTime(12, 0), 1);
        ScheduleFixture::slotRow(43, 2, 3, 3, QDate(2024, 1, 1), QTime(12, 0), QTime(12, 30), 3);
        ScheduleFixture::slotRow(44, 2, 3, 1, QDate(2024, 6, 1), QTime(10, 0), QTime(11, 0), 5);
        ManagerDialog window;
        window.tabChanged(6);
        selectDoctor(window, QStringLiteral("Maasikas"));
        slotChild<QAbstractButton>(window, "buttonV3newSchedule")->click();
        slotChild<QDateEdit>(window, "v3sDate")->setDate(QDate(2024, 3, 4));
        slotChild<QComboBox>(window, "v3patternSelect")->setCurrentIndex(1);
        auto *clashes = slotChild<QAbstractButton>(window, "buttonV3conflicts");
        clashes->click();
        SlotScheduleModel *cells = slotChild<SlotScheduleView>(window, "slotView")->slotModel();
        const auto rowAt = [](const QTime &time) {
            int row = 0;
            while (calendarRowTime(row, 1) < time)
                ++row;
            return row;
        };
        const QString first = QStringLiteral("Mustamäe filiaal  2024-01-01 - 2024-06-01");
        const QString second = QStringLiteral("Mustamäe filiaal  2024-06-01");
        const auto text = [&](const QTime &time, int column) { return cells->m_conflicts.value(cells->index(rowAt(time), column)); };
        QCOMPARE(text(QTime(8, 0), 0), first);
        QCOMPARE(text(QTime(11, 45), 7), first);
        QCOMPARE(text(QTime(10, 0), 0), first + QLatin1Char('\n') + second);
        QCOMPARE(text(QTime(12, 0), 0), QString());
        QCOMPARE(text(QTime(7, 0), 0), QString());
        QCOMPARE(text(QTime(8, 0), 1), QString());
        QCOMPARE(text(QTime(12, 15), 2), first);
        QCOMPARE(text(QTime(12, 15), 9), first);

        // An end before 1 June leaves the later schedule out.
        slotChild<QCheckBox>(window, "v3eDateEnabled")->setChecked(true);
        slotChild<QDateEdit>(window, "v3eDate")->setDate(QDate(2024, 5, 31));
        window.v3_initConflictMarking();
        QCOMPARE(text(QTime(10, 0), 0), first);

        clashes->click();
        QVERIFY(cells->m_conflicts.isEmpty());
        // Leaving editing ends the marking.
        clashes->click();
        QVERIFY(!cells->m_conflicts.isEmpty());
        slotChild<QAbstractButton>(window, "buttonV3reset")->click();
        QVERIFY(!clashes->isChecked());
        QVERIFY(cells->m_conflicts.isEmpty());
    }

    // A user without the manager's right is refused: the message, and the list stays.
    void refusedDelete()
    {
        SlotLinkFixture f;
        QVERIFY(f.signIn(Data::User::DoctorLevel));
        ManagerDialog window;
        window.tabChanged(6);
        QTreeView *schedules = slotChild<QTreeView>(window, "v3scheduleList");
        QCOMPARE(schedules->model()->rowCount(), 2);
        slotChild<QAbstractButton>(window, "buttonV3deleteSchedule")->click();
        slotChild<QAbstractButton>(window, "buttonV3confirmDelete")->click();
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Graafiku kustutamine ebaõnnestus."));
        QCOMPARE(schedules->model()->rowCount(), 2);
        QVERIFY(slotChild<QAbstractButton>(window, "buttonV3confirmDelete")->isHidden());
    }

    // The confirmation flips without reset and always ends with it.
    void deleteConfirmation()
    {
        TimeSlotFixture fixture;
        ManagerDialog window;
        window.tabChanged(6);
        auto *remove = slotChild<QAbstractButton>(window, "buttonV3deleteSchedule");
        auto *confirm = slotChild<QAbstractButton>(window, "buttonV3confirmDelete");
        auto *cancel = slotChild<QAbstractButton>(window, "buttonV3cancelDelete");
        window.v3toggleDeleteConfirm(false);
        QVERIFY(!confirm->isHidden() && !cancel->isHidden() && remove->isHidden());
        QVERIFY(slotChild<QWidget>(window, "buttonV3newSchedule")->isHidden());
        QVERIFY(slotChild<QWidget>(window, "buttonV3alterSchedule")->isHidden());
        window.v3toggleDeleteConfirm(false);
        QVERIFY(confirm->isHidden() && cancel->isHidden() && !remove->isHidden());
        window.v3toggleDeleteConfirm(false);
        window.v3toggleDeleteConfirm(true);
        QVERIFY(confirm->isHidden() && !remove->isHidden());
        window.v3toggleDeleteConfirm(true);
        QVERIFY(confirm->isHidden() && !remove->isHidden());
        // Another doctor chosen ends a pending deletion.
        cancel->click();
        remove->click();
        selectDoctor(window, QStringLiteral("Tamm"));
        QVERIFY(confirm->isHidden());
    }

    // "Veebibroneering" shows the chosen doctor's online-booking settings in the chosen clinic,
    // reloaded once the choice settles; without the page it stays off.
    void webPageShowsTheChosenDoctorsOnlineBooking()
    {
        TimeSlotFixture fixture;
        {
            ManagerDialog window;
            window.tabChanged(6);
            QVERIFY(!slotChild<QAbstractButton>(window, "buttonV3Web")->isEnabled());
        }
        int kind = -1;
        ManagerDialog::setOnlineBookingFactory([&kind](int made, QWidget *parent) {
            kind = made;
            return new RecordingBookingPage(parent);
        });
        ManagerDialog window;
        window.show();
        window.tabChanged(6);
        ManagerDialog::setOnlineBookingFactory({});
        QCOMPARE(kind, 2);
        auto *page = static_cast<RecordingBookingPage *>(window.onlineBookingPanel());
        QVERIFY(page);
        auto *web = slotChild<QAbstractButton>(window, "buttonV3Web");
        QVERIFY(web->isEnabled());
        web->click();
        auto *stack = slotChild<QStackedWidget>(window, "stackV3");
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("tabV3Web"));
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(slotChild<QStackedWidget>(window, "onlineBookingStackV3")->isEnabled());
        QVERIFY(slotChild<QWidget>(window, "formV3schedule")->isHidden());
        QCOMPARE(page->clinic, quint16(2));
        page->reloads.clear();
        selectDoctor(window, QStringLiteral("Tamm"));
        QVERIFY(!slotChild<QStackedWidget>(window, "onlineBookingStackV3")->isEnabled());
        QTRY_VERIFY(slotChild<QStackedWidget>(window, "onlineBookingStackV3")->isEnabled());
        QCOMPARE(page->reloads, QList<quint16>{4});
        QCOMPARE(page->clinic, quint16(2));
        // One doctor at a time on this sub-page.
        QCOMPARE(slotChild<QTreeView>(window, "v3docList")->selectionMode(), QAbstractItemView::SingleSelection);
        // Another page and back: the panel drops what was not saved and shows the stored settings.
        window.tabChanged(0);
        page->reloads.clear();
        window.tabChanged(6);
        QCOMPARE(page->reloads.size(), 1);
    }

    // Without time slots the button opens the weekly page; the time-slot page cannot be reached.
    void buttonByTheSetting()
    {
        TimeSlotFixture fixture;
        fixture.host.set("WorkSchedule/v3enabled", false);
        ManagerDialog window;
        QVERIFY(slotChild<QAbstractButton>(window, "buttonWorkSchedule")->isEnabled());
        window.tabChanged(6);
        QCOMPARE(slotChild<QStackedWidget>(window, "tabWidget")->currentIndex(), 0);
    }
};

QTEST_MAIN(TestManagerTimeSlots)
#include "tst_managertimeslots.moc"
