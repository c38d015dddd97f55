// The personal settings' work plan against the stand-in server: the weekly grid marked with the
// tools and confirmed (the push read back from what the server stored, a failure keeping the
// marks), cancelled and dropped on close; the time-slot version hiding it; the profile version's
// clinics, profiles, new and copied profiles from the server's date and the list refreshed by 133.

#include "client/src/usersettings/usersettingsdialog.h"
#include "client/src/cache/createtables.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/kit/questions.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "devserver/demodata.h"
#include "devserver/schedules.h"
#include "devserver/users.h"
#include "tests/admin/adminfixture.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The dialog a call opens modally, read and closed; an empty profile when none opened.
Data::WorkScheduleProfile profileOpenedBy(const std::function<void()> &action)
{
    // Stays default-constructed unless the action opens a WorkProfile dialog, so callers compare
    // its fields to tell whether one opened.
    Data::WorkScheduleProfile seen;
    // The action blocks inside the modal dialog's own event loop, so nothing after the call could
    // close it. A timer still fires in that nested loop, finds the dialog and ends it. The timer
    // is local, so polling stops when the helper returns.
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Only a WorkProfile is read, and its profile is taken before it is rejected. A different
        // modal widget gets five seconds before it is closed, so an unexpected box yields an empty
        // profile instead of hanging the test.
        if (auto *dialog = qobject_cast<WorkProfile *>(QApplication::activeModalWidget())) {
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

// Makes the given clinics the whole content of the cache's DoctorClinicList, on the default
// database connection. The delete has no user condition, so rows of other users go as well. An
// empty list leaves the table empty.
void doctorClinics(quint32 userId, const QList<uint> &clinics)
{
    QSqlQuery query;
    // The table may be there already, since the client fills it too. IF NOT EXISTS keeps that one,
    // and the delete that follows empties it in both cases.
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS DoctorClinicList (userId INTEGER NOT NULL, clinicId INTEGER NOT NULL)"));
    query.exec(QStringLiteral("DELETE FROM DoctorClinicList"));
    query.prepare(QStringLiteral("INSERT INTO DoctorClinicList (userId, clinicId) VALUES(?,?)"));
    for (uint clinic : clinics) {
        query.bindValue(0, userId);
        query.bindValue(1, clinic);
        query.exec();
    }
}

// Reads the display texts of one column from the top-level rows, in the order the model shows
// them, so a comparison checks sorting as well as content. A null model gives an empty list.
QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

// Qt Test runs the private slots in declaration order, with init before each one. They share one
// server, one login and one cache, so a week saved by one test is still there for the next. That
// is why tests reload the local schedule, compare push counts with a starting value and mark
// different cells.
class WorkPlanTest : public QObject
{
    Q_OBJECT

private:
    // The fixture's objects are built in initTestCase and taken down by hand in cleanupTestCase,
    // whose order matters more than the declaration order here.
    std::unique_ptr<CacheDatabase> m_cache;
    std::unique_ptr<DevServerThread> m_server;
    LevelHost m_host;
    std::unique_ptr<Socket> m_socket;
    std::unique_ptr<Model> m_model;
    // Collects the text of every question or message the client would have shown. It is emptied
    // before each test, so an empty list means that the test ran without a complaint.
    QStringList m_messages;

    template<typename T>
    static T *child(QWidget *dialog, const char *name)
    {
        // Finds a widget by object name and type at any depth. It gives null when either does not
        // match, so a renamed widget in the form shows up here as a null pointer.
        return dialog->findChild<T *>(QLatin1String(name));
    }

    Data::Response fetch(const Data::Request &request)
    {
        // Turns the asynchronous request into a blocking call. The wait is one second longer than
        // the 5000 handed to send.
        return m_socket->send(request, 5000).waitForResult(6000, Data::Response());
    }

    // The local schedule of mari as the server holds it.
    void refreshLocalSchedule()
    {
        Data::Request request(Data::WorkScheduleListType, QString());
        // User 2 is mari, the account initTestCase logs in with.
        request.setParameter(QStringLiteral("userId"), 2u);
        // A failing QVERIFY returns from this helper only. The calling test is marked as failed
        // but carries on with its next line.
        QVERIFY(CreateTables::createWorkScheduleList(fetch(request)));
    }

    static void setFirm(LevelHost &host, const QByteArray &key, bool value)
    {
        // Inserting under the same level and key replaces the earlier value, so one call can
        // switch a setting on and a later one switch it off.
        host.stored.insert({int(Data::FirmLevel), key}, value);
    }

private slots:
    void initTestCase()
    {
        // Comes first because the clinics, requests and responses below all travel inside
        // QVariants.
        Data::registerTypes();
        m_cache = std::make_unique<CacheDatabase>();
        cacheTables();
        Data::ClinicList clinics;
        // The ids and the names sort differently: clinic 4, Aia kliinik, has the highest id but
        // comes before Kliinik 2 by name. The list checks in the tests can therefore tell sorting
        // by name from sorting by id.
        for (const auto &entry : QList<QPair<quint16, QString>>{{1, "Firma"}, {2, "Kliinik 2"}, {4, "Aia kliinik"}}) {
            Data::Clinic clinic;
            clinic.setId(entry.first);
            clinic.setName(entry.second);
            clinics << clinic;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        m_server = std::make_unique<DevServerThread>();
        // The demo data and the request handlers are in place before the client connects, so the
        // login below already finds its user.
        m_server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installUsers(server);
            installCodeTables(server);
            installWorkSchedules(server);
        });
        m_host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        // The port is known only once the server object exists, so the connection settings are
        // filled in after it and before the socket is started.
        m_host.settings.insert(QStringLiteral("Server/port"), m_server->port());
        m_host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        m_host.settings.insert(QStringLiteral("Server/timeout"), 30);
        m_socket = std::make_unique<Socket>(&m_host);
        m_model = std::make_unique<Model>();
        // Made now: making it empties the cache's clinics of the doctors.
        m_model->doctorListModel();
        // Connecting and logging in are asynchronous. The login is sent only once the link is up,
        // and the next wait asks for user id 2 as well as the authorization because the tests rely
        // on both.
        m_socket->start();
        QVERIFY(LinkFixture::waitFor([&] { return m_socket->linkState() == Socket::Connected; }));
        m_socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return m_socket->isAuthorized() && Socket::user().id() == 2; }));
        Data::Clinic signedIn;
        // Signs in to clinic 2. The tests expect that clinic to be preselected and to be the one
        // given to the first marked cells.
        signedIn.setId(2);
        m_host.setClinic(signedIn);
        // Replaces the message boxes by a recorder that answers Ok at once. A real box would block
        // the test until somebody closed it.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_messages << text;
            return QMessageBox::Ok;
        });
    }

    void cleanupTestCase()
    {
        // The recorder captures this object, so it is taken out before anything is torn down.
        Questions::setAsk({});
        // The client side goes before the server it talks to, and the cache database goes last.
        m_model.reset();
        m_socket.reset();
        m_server.reset();
        m_cache.reset();
    }

    void init()
    {
        // The user list of the login refills the clinics of the cache's doctors.
        doctorClinics(2, {1, 2, 4});
        // Messages and the three schedule settings are reset here rather than at the end of a
        // test, so a test that stops early does not pass its version or its messages on. init also
        // runs before each row of a data-driven test.
        m_messages.clear();
        for (const char *key : {"WorkSchedule/v2enabled", "WorkSchedule/v2allowUserChange", "WorkSchedule/v3enabled"})
            setFirm(m_host, key, false);
    }

    // A week marked with two tools in two clinics is sent as the grid's entries at their rows'
    // clock times followed by the stored empty-day markers, and counts as saved once the server's
    // copy read back shows it; the cache then holds the server's rows.
    void confirmSendsTheWeekAndTheMarkersAndReadsThemBack()
    {
        // An hour before the grid's first row: never shown, never sent, kept.
        m_server->run([](DevServer &, Store &store) {
            // Works on the server's own database inside run, while the marker rows further down go
            // into the client's cache through the default connection.
            QSqlQuery query(store.database());
            query.exec(QStringLiteral("INSERT INTO scheduleRows (userId, clinicId, workDate, workTime, workType, weekDay) "
                                      "VALUES (2, 2, '', '06:00', 2, 'E')"));
        });
        // Has to follow the insert above, so that the cache knows the 06:00 row before the dialog
        // loads the week.
        refreshLocalSchedule();
        QSqlQuery markers;
        // These two rows are written to the client's cache only, after the reload. The push is
        // thus their way to the server, and finding them there later shows that confirming sent
        // them.
        markers.exec(QStringLiteral("INSERT INTO workSchedule (id, userId, clinicId, weekDay, workDate, workTime, workType, text) "
                                    "VALUES (900001, 2, 2, 'EMP', '2026-12-21', '09:00', 2, 'vaba'), "
                                    "(900002, 2, 4, 'EMPTY', '2026-12-22', '10:15', 2, '')"));
        // The server counts pushes over the whole run, so the checks below compare with this
        // starting value.
        const int pushesBefore = m_server->pushedRecords(Data::WorkScheduleListType).size();
        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        // Opens the page by calling the slot directly. This is what prepares the clinic list and
        // the grid, so the widgets are looked at after it.
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        auto *tabs = child<QStackedWidget>(dialog.get(), "wscheduleTabs");
        QVERIFY(tabs->isVisible());
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(child<QWidget>(dialog.get(), "stdInfoBox")->isVisible());
        auto *clinics = child<QListView>(dialog.get(), "scheduleClinicView");
        // Clinic 1 never; by name; the signed-in clinic chosen.
        QCOMPARE(columnTexts(clinics->model(), 0), (QStringList{"Aia kliinik", "Kliinik 2"}));
        // Row 1 is Kliinik 2, the signed-in clinic, because Aia kliinik sorts before it.
        // Preselecting simply the first row would fail here.
        QCOMPARE(clinics->currentIndex().row(), 1);
        auto *grid = child<WorkScheduleView>(dialog.get(), "workScheduleView");
        QCOMPARE(grid->m_clinicId, quint16(2));
        auto *save = child<QToolButton>(dialog.get(), "btnWorkSave");
        QVERIFY(!save->isEnabled());
        // The tools wear the pictures of their work kinds.
        for (const char *tool : {"btnWork", "btnFirstAid", "btnLunch", "btnClear"})
            QVERIFY2(!child<QToolButton>(dialog.get(), tool)->icon().pixmap(24, 24).isNull(), tool);

        child<QToolButton>(dialog.get(), "btnWork")->click();
        // The tool sets the work type that the next click writes: 2 for btnWork, 3 for btnLunch
        // below and 4 for btnFirstAid in a later test.
        QCOMPARE(grid->type(), 2);
        const QModelIndex first = grid->model()->index(4, 1);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QVERIFY(save->isEnabled());
        QVERIFY(child<QToolButton>(dialog.get(), "btnWorkCancel")->isEnabled());
        // Another clinic names only the cells marked afterwards.
        dialog->on_scheduleClinicView_clicked(clinics->model()->index(0, 0));
        child<QToolButton>(dialog.get(), "btnLunch")->click();
        const QModelIndex second = grid->model()->index(6, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        // The marks are kept per cell index, each with its own clinic and type. The first must
        // still hold clinic 2 and type 2 after both the clinic and the tool were changed.
        const WorkScheduleModel *model = grid->scheduleModel();
        QCOMPARE(model->m_items.value(first).clinicId(), quint16(2));
        QCOMPARE(int(model->m_items.value(first).type()), 2);
        QCOMPARE(model->m_items.value(second).clinicId(), quint16(4));
        QCOMPARE(int(model->m_items.value(second).type()), 3);

        save->click();
        // Save goes off and the selection is cleared at once, without waiting for the server's
        // answer, whereas the push itself has to be waited for.
        QVERIFY(!save->isEnabled());
        QVERIFY(!grid->selectionModel()->hasSelection());
        QTRY_COMPARE(m_server->pushedRecords(Data::WorkScheduleListType).size(), pushesBefore + 1);
        const Data::WorkScheduleItemList sent =
            m_server->pushedRecords(Data::WorkScheduleListType).last().data().value<Data::WorkScheduleItemList>();
        // Builds a readable list of what was sent, used only as the failure text of the size
        // check.
        QStringList seen;
        for (const Data::WorkScheduleItem &item : sent)
            seen << QStringLiteral("%1 %2 %3 %4 %5").arg(QString::fromUtf8(item.weekDay()), item.time().toString(), item.date().toString()).arg(item.clinicId()).arg(int(item.type()));
        // Two marked cells and two markers make four. The 06:00 row would be a fifth, so this also
        // shows that it was left out.
        QVERIFY2(sent.size() == 4, qPrintable(seen.join(QLatin1String("; "))));
        // The weekday code is taken from the header of column 1, the column of both clicked cells,
        // rather than written out.
        const QByteArray day = grid->model()->headerData(1, Qt::Horizontal).toString().toUtf8();
        // A set, because the order of the two cells among themselves does not matter. What is
        // fixed is that they come before the markers, which are checked at positions 2 and 3.
        QSet<QString> cells;
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sent.at(i).weekDay(), day);
            QVERIFY(!sent.at(i).date().isValid());
            cells << sent.at(i).time().toString(QStringLiteral("hh:mm")) + QLatin1Char('/') + QString::number(sent.at(i).clinicId());
        }
        QCOMPARE(cells, (QSet<QString>{calendarRowTime(4, 1).toString(QStringLiteral("hh:mm")) + QStringLiteral("/2"),
                                       calendarRowTime(6, 1).toString(QStringLiteral("hh:mm")) + QStringLiteral("/4")}));
        QCOMPARE(sent.at(2).weekDay(), QByteArray("EMP"));
        QCOMPARE(sent.at(2).date(), QDate(2026, 12, 21));
        QCOMPARE(sent.at(2).time(), QTime(9, 0));
        QCOMPARE(sent.at(2).text(), QStringLiteral("vaba"));
        QCOMPARE(sent.at(3).weekDay(), QByteArray("EMPTY"));
        QCOMPARE(sent.at(3).clinicId(), quint16(4));

        // The server keeps the week (and the markers); the cache follows its answer.
        QTRY_VERIFY([&] {
            // The whole lambda is evaluated again on each try, so the query has to be run inside
            // it to see rows that arrive meanwhile.
            QSqlQuery query;
            query.exec(QStringLiteral("SELECT count(*) FROM workSchedule WHERE userId=2 AND weekDay='%1' AND id > 1000")
                           .arg(QString::fromUtf8(day)));
            return query.next() && query.value(0).toInt() == 2;
        }());
        QVERIFY(m_messages.isEmpty());
        Data::WorkScheduleItemList stored;
        m_server->run([&](DevServer &, Store &store) { stored = storedWorkRows(store, 2); });
        // Weekly rows are those without a date. The 06:00 row has none either, but it belongs to
        // day E, so the expected two are just the clicked cells.
        int weekly = 0;
        int marked = 0;
        for (const Data::WorkScheduleItem &item : stored) {
            weekly += !item.date().isValid() && item.weekDay() == day;
            marked += item.weekDay() == "EMP" || item.weekDay() == "EMPTY";
        }
        QCOMPARE(weekly, 2);
        QCOMPARE(marked, 2);

        // Confirming again, unchanged, replaces the week rather than doubling it; a read over the
        // same link comes after the push.
        const auto weeklyOnServer = [&] {
            Data::Request request(Data::WorkScheduleListType, QString());
            request.setParameter(QStringLiteral("userId"), 2u);
            int count = 0;
            for (const Data::WorkScheduleItem &item : fetch(request).data().value<Data::WorkScheduleItemList>())
                count += !item.date().isValid() && item.weekDay() == day;
            return count;
        };
        // Save was disabled by the first confirmation, and click() on a disabled button does
        // nothing. Selecting a cell has to enable it again without changing a mark; the push count
        // further down would be one short otherwise.
        grid->selectionModel()->select(first, QItemSelectionModel::Select);
        save->click();
        QCOMPARE(weeklyOnServer(), 2);

        // Erasing a cell takes it off the server's week.
        child<QToolButton>(dialog.get(), "btnClear")->click();
        // Takes the lunch cell off, which leaves only the first cell: the weekly count goes from 2
        // to 1.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        save->click();
        QCOMPARE(weeklyOnServer(), 1);
        // Three confirmations, three pushes: the first week, the unchanged one and the one with
        // the erased cell.
        QCOMPARE(m_server->pushedRecords(Data::WorkScheduleListType).size(), pushesBefore + 3);
        m_server->run([&](DevServer &, Store &store) { stored = storedWorkRows(store, 2); });
        // The row outside the grid has lived through all three replacements of the week, although
        // it was never part of what was sent.
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const Data::WorkScheduleItem &item) {
            return item.weekDay() == "E" && item.time() == QTime(6, 0);
        }));
        QVERIFY(m_messages.isEmpty());
    }

    // Another workstation is sent the confirmed week; the next login's refresh carries it; a
    // receptionist's push cannot replace mari's week.
    void confirmedWeekReachesOthersAndTheNextLogin()
    {
        refreshLocalSchedule();
        FakeHost otherHost;
        // The same connection settings lead the second workstation to the same server.
        otherHost.settings = m_host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("kati"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        // The dialog is handed no socket, so mari's is made the instance again after the second
        // one was created and logged in.
        Socket::makeInstance(m_socket.get());
        // The spy has to exist before the week is saved, or the push to the other workstation
        // could be missed.
        QSignalSpy pushed(&other, &Socket::receivedWorkList);

        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        auto *grid = child<WorkScheduleView>(dialog.get(), "workScheduleView");
        child<QToolButton>(dialog.get(), "btnWork")->click();
        const QModelIndex cell = grid->model()->index(8, 4);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        child<QToolButton>(dialog.get(), "btnWorkSave")->click();
        const QByteArray day = grid->model()->headerData(4, Qt::Horizontal).toString().toUtf8();
        // The clock time follows from row 8. The second argument stays 1 although the cell lies in
        // column 4, so it is not the column.
        const QString time = calendarRowTime(8, 1).toString(QStringLiteral("hh:mm"));
        // Looks for the clicked cell by user, weekday and clock time, among undated rows only. The
        // clinic and the work type are not compared.
        const auto holdsTheCell = [&](const Data::WorkScheduleItemList &items) {
            for (const Data::WorkScheduleItem &item : items) {
                if (item.userId() == 2 && item.weekDay() == day && item.time().toString(QStringLiteral("hh:mm")) == time
                    && !item.date().isValid())
                    return true;
            }
            return false;
        };
        // The emptiness check comes first because last() may not be called on an empty list. Only
        // the newest push is examined.
        QTRY_VERIFY(!pushed.isEmpty() && holdsTheCell(pushed.last().first().value<Data::Response>().data().value<Data::WorkScheduleItemList>()));
        QCOMPARE(pushed.last().first().value<Data::Response>().parameter(QStringLiteral("userId")).toUInt(), 2u);
        QVERIFY(holdsTheCell(fetch(Data::Request(Data::WorkScheduleListType)).data().value<Data::WorkScheduleItemList>()));

        // kati (reception) sends mari an empty week: mari's week stays.
        Data::WorkScheduleItem erased(2, 2, Data::WorkScheduleItem::Cancel, day);
        // Carries the time of the cell mari just saved, so the push is aimed at exactly the row
        // that is looked for afterwards.
        erased.setTime(calendarRowTime(8, 1));
        other.write(Data::Response(Data::WorkScheduleListType, QVariant::fromValue(Data::WorkScheduleItemList{erased}), QString()).toVariant());
        Data::Request reread(Data::WorkScheduleListType, QString());
        reread.setParameter(QStringLiteral("userId"), 2u);
        // The reread goes over kati's own link, behind her push. Once it is answered the server
        // has dealt with the push, and only then does the check through mari's link say anything.
        QVERIFY(other.send(reread, 5000).waitForResult(6000, Data::Response()).status() == Data::StatusSuccess);
        QVERIFY(holdsTheCell(fetch(reread).data().value<Data::WorkScheduleItemList>()));
        QVERIFY(m_messages.isEmpty());
    }

    // A week the server did not keep is reported and stays marked for another try.
    void unconfirmedWeekKeepsTheMarks()
    {
        refreshLocalSchedule();
        DevServer::PushHandler kept;
        m_server->run([&](DevServer &server, Store &) {
            // Takes the real handler out and puts an empty one in its place. The week still
            // arrives but is not stored, so the copy read back lacks the marked cell.
            kept = server.takeOverPush(Data::WorkScheduleListType);
            server.setPushHandler(Data::WorkScheduleListType, [](ServerSession *, const Data::Response &) {});
        });
        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        auto *grid = child<WorkScheduleView>(dialog.get(), "workScheduleView");
        child<QToolButton>(dialog.get(), "btnFirstAid")->click();
        const QModelIndex cell = grid->model()->index(10, 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        child<QToolButton>(dialog.get(), "btnWorkSave")->click();
        // The message appears only after the client has read the week back, so it is waited for.
        // The mark is checked after it, when the failure has been handled.
        QTRY_COMPARE(m_messages, QStringList{QStringLiteral("Töögraafiku salvestamine ebaõnnestus.")});
        QCOMPARE(int(grid->scheduleModel()->m_items.value(cell).type()), 4);
        // The server is shared, so the later tests need the real handler back.
        m_server->run([&](DevServer &server, Store &) { server.setPushHandler(Data::WorkScheduleListType, kept); });
    }

    // "Tühista" reloads the stored week; closing with marks sends nothing and the next window shows
    // the stored week.
    void cancelAndCloseDropUnconfirmedMarks()
    {
        refreshLocalSchedule();
        const int pushesBefore = m_server->pushedRecords(Data::WorkScheduleListType).size();
        // A plain pointer, because the dialog deletes itself when closed, as the QPointer below
        // confirms. An owning pointer would delete it a second time.
        auto *dialog = new UserSettingsDialog;
        dialog->show();
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        auto *grid = child<WorkScheduleView>(dialog, "workScheduleView");
        // A copy of the marks as loaded, so that its size can be compared after the cancel.
        const auto stored = grid->scheduleModel()->m_items;
        child<QToolButton>(dialog, "btnWork")->click();
        const QModelIndex cell = grid->model()->index(20, 5);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // Shows that the click really marked the cell. Without this, its absence after the cancel
        // would prove nothing.
        QVERIFY(grid->scheduleModel()->m_items.contains(cell));
        child<QToolButton>(dialog, "btnWorkCancel")->click();
        QVERIFY(!grid->scheduleModel()->m_items.contains(cell));
        QCOMPARE(grid->scheduleModel()->m_items.size(), stored.size());
        QVERIFY(!child<QToolButton>(dialog, "btnWorkSave")->isEnabled());

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QPointer<UserSettingsDialog> closing(dialog);
        dialog->close();
        // The deletion may happen only once the event loop runs again, so the pointer is polled
        // instead of being checked right after close().
        QTRY_VERIFY(closing.isNull());
        std::unique_ptr<UserSettingsDialog> next(new UserSettingsDialog);
        next->currentChanged(UserSettingsDialog::WorkPlan);
        QVERIFY(!child<WorkScheduleView>(next.get(), "workScheduleView")->scheduleModel()->m_items.contains(cell));
        QCOMPARE(m_server->pushedRecords(Data::WorkScheduleListType).size(), pushesBefore);
    }

    void timeSlotVersionHidesTheSchedule()
    {
        setFirm(m_host, "WorkSchedule/v3enabled", true);
        m_host.stored.insert({int(Data::UserLevel), QByteArrayLiteral("workFav/Start")}, QTime(8, 30));
        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        QVERIFY(!child<QWidget>(dialog.get(), "wscheduleTabs")->isVisible());
        QVERIFY(!child<QWidget>(dialog.get(), "stdInfoBox")->isVisible());
        QCOMPARE(child<QTimeEdit>(dialog.get(), "workFavStart")->time(), QTime(8, 30));
        // init resets only the three firm settings, so this user-level value is removed here.
        m_host.stored.remove({int(Data::UserLevel), QByteArrayLiteral("workFav/Start")});
    }

    void profileVersionWithoutChangesDisablesTheGroup()
    {
        // Changes by the user stay forbidden, since init has just set that setting to false.
        setFirm(m_host, "WorkSchedule/v2enabled", true);
        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        // Before the page was ever prepared there is no clinic list to choose from.
        dialog->on_addWorkProfile_clicked();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Kasutaja peab olema märgitud kliinikusse tööle ning kliinik valitud.")});
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        QCOMPARE(child<QStackedWidget>(dialog.get(), "wscheduleTabs")->currentIndex(), 1);
        QVERIFY(!child<QWidget>(dialog.get(), "stdInfoBox")->isVisible());
        for (const char *name : {"groupBox_4", "btnWorkSave", "btnWorkCancel", "workScheduleView", "scheduleClinicView",
                                 "wsChangeGroup"})
            QVERIFY2(!child<QWidget>(dialog.get(), name)->isEnabled(), name);
    }

    void profilesListAddCopyAndRefresh()
    {
        setFirm(m_host, "WorkSchedule/v2enabled", true);
        setFirm(m_host, "WorkSchedule/v2allowUserChange", true);
        // Loads the cache's profiles from the server before the page is opened.
        QVERIFY(CreateTables::createWorkScheduleProfileList(fetch(Data::Request(Data::WorkScheduleProfileListType, QString()))));
        // A fixed server date makes the proposed dates predictable: a new profile runs from 10
        // March to 17 March 2026, seven days later.
        m_host.serverTime = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        std::unique_ptr<UserSettingsDialog> dialog(new UserSettingsDialog);
        dialog->show();
        dialog->currentChanged(UserSettingsDialog::WorkPlan);
        QVERIFY(child<QWidget>(dialog.get(), "wsChangeGroup")->isEnabled());
        auto *clinics = child<QTreeView>(dialog.get(), "clinics_v2_view");
        auto *profiles = child<QTreeView>(dialog.get(), "profiles_v2_view");
        QCOMPARE(columnTexts(clinics->model(), 0), (QStringList{"Aia kliinik", "Kliinik 2"}));
        QCOMPARE(clinics->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nimi"));
        QVERIFY(clinics->isColumnHidden(1));
        QCOMPARE(profiles->model()->rowCount(), 0);

        clinics->setCurrentIndex(clinics->model()->index(1, 0));
        // setCurrentIndex does not emit clicked, so the slot is called by hand. Row 1 is Kliinik
        // 2, and the profile list stays empty until a clinic has been clicked.
        dialog->on_clinics_v2_view_clicked(clinics->model()->index(1, 0));
        QCOMPARE(columnTexts(profiles->model(), 3), QStringList{QStringLiteral("Tavaline nädal")});
        QVERIFY(profiles->isColumnHidden(0));

        const Data::WorkScheduleProfile added = profileOpenedBy([&] { dialog->on_addWorkProfile_clicked(); });
        QCOMPARE(added.clinic(), 2u);
        QCOMPARE(added.doctor(), 2u);
        // Id 0 stands for a profile not stored yet. The copy below must have it too, while opening
        // the existing profile keeps id 1.
        QCOMPARE(added.id(), 0u);
        QCOMPARE(added.from(), QDate(2026, 3, 10));
        QCOMPARE(added.to(), QDate(2026, 3, 17));

        // The demo profile runs to the end of 2026: its copy starts there, for a month.
        QAction copy(nullptr);
        // The action carries the id of the profile to copy, just as the entry in the context menu
        // does.
        copy.setData(1);
        const Data::WorkScheduleProfile copied = profileOpenedBy([&] { dialog->copyProfile(&copy); });
        QCOMPARE(copied.id(), 0u);
        QCOMPARE(copied.from(), QDate(2026, 12, 31));
        QCOMPARE(copied.to(), QDate(2027, 1, 31));
        const Data::WorkScheduleProfile opened =
            profileOpenedBy([&] { dialog->on_profiles_v2_view_clicked(profiles->model()->index(0, 1)); });
        QCOMPARE(opened.id(), 1u);
        QCOMPARE(opened.parameter(QStringLiteral("desc")), QStringLiteral("Tavaline nädal"));

        // The row's menu offers the copy of that profile; outside the rows there is none.
        QStringList menus;
        QTimer menuPoll;
        menuPoll.setInterval(10);
        // The menu blocks in its own event loop like a modal dialog. The timer notes each entry as
        // text and profile id, then closes the menu so that the call returns.
        connect(&menuPoll, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    menus << action->text() + QLatin1Char('/') + action->data().toString();
                menu->close();
            }
        });
        menuPoll.start();
        dialog->profileCustomContextMenu(profiles->visualRect(profiles->model()->index(0, 1)).center());
        QCOMPARE(menus, QStringList{QStringLiteral("Kopeeri/1")});
        // A point near the bottom of the viewport, below the only row. The list of menus must stay
        // at one entry.
        dialog->profileCustomContextMenu(QPoint(5, profiles->viewport()->height() - 5));
        QCOMPARE(menus.size(), 1);
        menuPoll.stop();

        // Saved elsewhere (as the profile dialog does), then the list is fetched again.
        Data::WorkScheduleProfile made;
        made.setClinic(2);
        made.setDoctor(2);
        made.setFrom(QDate(2027, 2, 1));
        made.setTo(QDate(2027, 2, 28));
        made.setEvenDays(true);
        made.setOddDays(true);
        made.setParameter(QStringLiteral("desc"), QStringLiteral("Veebruar"));
        QCOMPARE(fetch(Data::Request(Data::WorkScheduleProfileListType, 8, QVariant::fromValue(made), QString())).status(),
                 Data::StatusSuccess);
        dialog->refreshWorkProfile();
        // The refresh asks the server and returns before the answer, so the second row is waited
        // for.
        QTRY_COMPARE(profiles->model()->rowCount(), 2);
        QVERIFY(columnTexts(profiles->model(), 3).contains(QStringLiteral("Veebruar")));
        QVERIFY(!profiles->model()->index(0, 4).data().toString().isEmpty());
        // init does not reset the server time, so it is cleared here for the tests that follow.
        m_host.serverTime = QDateTime();
    }

    void copiesStartAtTheEndOrToday_data()
    {
        // The start of a copy is the later of the old end and today. The three rows cover an end
        // before, on and after 10 March 2026; the last one gives 30 April.
        QTest::addColumn<QDate>("ends");
        QTest::addColumn<QDate>("from");
        const QDate today(2026, 3, 10);
        QTest::newRow("ended") << QDate(2026, 1, 31) << today;
        QTest::newRow("ends today") << today << today;
        QTest::newRow("running") << QDate(2026, 4, 30) << QDate(2026, 4, 30);
    }

    void copiesStartAtTheEndOrToday()
    {
        QFETCH(QDate, ends);
        QFETCH(QDate, from);
        Data::WorkScheduleProfile stored;
        // A non-zero id, so that the 0 expected in the copy shows that it was reset.
        stored.setId(7);
        stored.setClinic(4);
        stored.setDoctor(2);
        stored.setFrom(QDate(2025, 1, 1));
        stored.setTo(ends);
        // Even and odd days differ on purpose: a copy that swapped them or set both alike would
        // fail.
        stored.setEvenDays(false);
        stored.setOddDays(true);
        stored.setDefaultPattern(true);
        stored.setPattern(QStringLiteral("<days/>"));
        const Data::WorkScheduleProfile copy = UserSettingsDialog::profileCopy(stored, QDate(2026, 3, 10));
        QCOMPARE(copy.id(), 0u);
        QCOMPARE(copy.from(), from);
        // One calendar month, not a fixed number of days: 10 March gives 10 April and 30 April
        // gives 30 May.
        QCOMPARE(copy.to(), from.addMonths(1));
        QCOMPARE(copy.clinic(), 4u);
        QVERIFY(!copy.evenDays());
        QVERIFY(copy.oddDays());
        QVERIFY(copy.defaultPattern());
        QCOMPARE(copy.pattern().toString(), QStringLiteral("<days/>"));
    }
};

// Supplies main() with an application object for the widgets. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WorkPlanTest)
#include "tst_workplan.moc"
