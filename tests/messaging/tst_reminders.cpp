// The user's reminders: the editor, the context menu, and each change pushed to the stand-in
// and read back from it.

#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/messaging/messagelists.h"
#include "client/src/messaging/reminderswidget.h"
#include "devserver/notices.h"
#include "devserver/server.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_reminderswidget.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

namespace {

// Puts a reminders widget on a signed-in socket to an in-process development server, with client
// and server clocks both set to this moment so that "today" and the editor's starting hour can be
// compared exactly. init() sets up the server before the client signs in, and cleanup() takes them
// down in the opposite order. A change is checked at two ends: in the records the server received
// and in the list the model shows afterwards. Questions and context menus go to callbacks that
// record them and answer at once, so a test can go on without a user.
const QDateTime RemindersNow(QDate(2026, 3, 4), QTime(10, 17));

// A client with its own host, separate from the link fixture's, from which it takes only the
// settings. The socket keeps a pointer to the host, so the host is declared first and destroyed
// last.
struct ReminderStation
{
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // Returns with the socket signed in. It runs inside init(), so a wait that fails here counts
    // as a failure of init(), and Qt Test then skips the test function.
    explicit ReminderStation(LinkFixture &link)
    {
        host.settings = link.host.settings;
        Data::User mari;
        mari.setId(2);
        mari.setLevel(Data::User::DoctorLevel);
        host.currentUser = mari;
        // The same moment as the server's clock. With different days, the editor's default date
        // and the colour of today's reminder could not be checked against RemindersNow.
        host.serverTime = RemindersNow;
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // The login goes out over the connection, so the link has to be up before the password is
        // sent.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// Column 6 holds the reminder's text. The row order is kept, so comparing the result also checks
// the sorting.
QStringList texts(const ReminderModel &model)
{
    QStringList found;
    for (int row = 0; row < model.rowCount(); ++row)
        found << model.index(row, 6).data().toString();
    return found;
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    void init()
    {
        // No test uses the calendar fixture directly; it is built first and released last, so that
        // it spans the life of the server and the client.
        m_fixture = std::make_unique<CalendarFixture>();
        m_link = std::make_unique<LinkFixture>();
        // Id, name, password and level must agree with those ReminderStation signs in with.
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->server->run([](DevServer &server, Store &) {
            server.setClock([] { return RemindersNow; });
            installReminders(server);
        });
        m_station = std::make_unique<ReminderStation>(*m_link);
        // The callback captures this object and stays installed until it is replaced, so cleanup()
        // has to clear it. m_answer is read when the question comes, which lets a test change it
        // halfway.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            // Title and text are joined with a bar so that one comparison covers both.
            m_questions << title + QLatin1Char('|') + text;
            return m_answer;
        });
        // Takes the place of showing the menu, which would wait for a click. Only the texts and
        // actions are noted; the test triggers an action itself.
        RemindersWidget::setMenuRun([this](QMenu *menu, const QPoint &) {
            m_menu.clear();
            for (QAction *action : menu->actions())
                m_menu << action->text();
            // These pointers are not owned. Trigger an action before the next menu is asked for,
            // because that replaces the list.
            m_menuActions = menu->actions();
        });
    }
    void cleanup()
    {
        // The callbacks go first because they point into this object; then the client, then the
        // server it is connected to.
        Questions::setAsk({});
        RemindersWidget::setMenuRun({});
        m_station.reset();
        m_link.reset();
        m_fixture.reset();
    }

    // One continuous story in which each step starts from the state the last one left. The
    // server's count of pushed reminders runs through it: 1 after adding, 2 after marking as done,
    // 3 after the change, 4 after the deletion, and still 4 after the attempts without a link.
    void lifeOfAReminder()
    {
        RecordingNotifier boxes;
        RemindersWidget widget;
        widget.setLink(m_station->socket.get());
        // The column checks below depend on this narrow width: the text column must get over half
        // of it while nothing scrolls sideways.
        widget.resize(348, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Checks the model's signals and indexes through every later change and fails the test on
        // a breach.
        QAbstractItemModelTester tester(widget.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        Ui::RemindersWidget *ui = widget.form();
        QVERIFY(!widget.hasReminders());

        // A new reminder: today, the time filled in but switched off, not important, no text.
        ui->btn_openEditor->click();
        QCOMPARE(widget.currentWidget(), ui->page_edit);
        QCOMPARE(ui->dateEdit->date(), RemindersNow.date());
        // Only the hour is compared; the minutes the editor starts with are left open.
        QCOMPARE(ui->timeEdit->time().hour(), RemindersNow.time().hour());
        QVERIFY(!ui->checkBox_useTime->isChecked());
        QVERIFY(ui->timeEdit->isHidden());
        QVERIFY(!ui->checkBox_important->isChecked());
        QVERIFY(ui->textEdit->toPlainText().isEmpty());
        // The blanks at both ends are deliberate: the list and the pushed record must carry the
        // text without them.
        ui->textEdit->setPlainText(QStringLiteral("  Tellida kipsi  "));
        ui->checkBox_important->setChecked(true);
        ui->btn_save->click();
        QTRY_COMPARE(widget.currentWidget(), ui->page_list);
        // The stand-in's own reminder of the user and the new one, read back.
        QCOMPARE(texts(*widget.model()), (QStringList{QStringLiteral("Helistada laborisse"), QStringLiteral("Tellida kipsi")}));
        QVERIFY(widget.hasReminders());
        // The short columns fit their values and the text takes the rest, without scrolling.
        QHeaderView *header = ui->tableView->horizontalHeader();
        QVERIFY2(header->sectionSize(4) < 80, qPrintable(QString::number(header->sectionSize(4))));
        QVERIFY(header->sectionSize(6) > ui->tableView->viewport()->width() / 2);
        QVERIFY(!ui->tableView->horizontalScrollBar()->isVisible());
        // Row 1 is the new reminder, by the order just checked. Its time box stayed unchecked, so
        // the stored time must be invalid and not the hidden 10 o'clock value.
        const Data::Reminder stored = widget.model()->reminder(1);
        QVERIFY(stored.reminderId() != 0);
        QVERIFY(!stored.reminderTime().isValid());
        QVERIFY(stored.important());
        QVERIFY(!widget.model()->index(1, 3).data(Qt::DecorationRole).isNull());
        // Today's reminder is blue.
        QCOMPARE(widget.model()->index(1, 6).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        const QList<Data::Response> pushed = m_link->server->pushedRecords(Data::ReminderListType);
        QCOMPARE(pushed.size(), 1);
        // Action 0 marks a new reminder, 1 a change and 2 a deletion.
        QCOMPARE(pushed.first().data().value<Data::Reminder>().action(), 0);
        QCOMPARE(pushed.first().data().value<Data::Reminder>().reminderText(), QStringLiteral("Tellida kipsi"));

        // Its menu, then done: it leaves the list unless done ones are shown.
        const QPoint second = ui->tableView->visualRect(widget.model()->index(1, 6)).center();
        widget.showContextMenu(second);
        QCOMPARE(m_menu, (QStringList{QStringLiteral("Märgi tehtuks"), QStringLiteral("Muuda"), QStringLiteral("Kustuta")}));
        // The first entry marks the reminder as done. The server has to answer before the list
        // shrinks, hence the waiting check.
        m_menuActions.first()->trigger();
        QTRY_COMPARE(texts(*widget.model()), QStringList{QStringLiteral("Helistada laborisse")});
        ui->checkBox_showAll->setChecked(true);
        QCOMPARE(texts(*widget.model()).size(), 2);
        // Where a done reminder is sorted is not assumed, so its row is looked up by text.
        const int done = texts(*widget.model()).indexOf(QStringLiteral("Tellida kipsi"));
        QCOMPARE(widget.model()->index(done, 6).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#A9A9A9")));
        widget.showContextMenu(ui->tableView->visualRect(widget.model()->index(done, 6)).center());
        QCOMPARE(m_menu, (QStringList{QStringLiteral("Märgi mittetehtuks"), QStringLiteral("Kustuta")}));
        // An empty place opens no menu.
        m_menu.clear();
        widget.showContextMenu(QPoint(5, ui->tableView->viewport()->height() - 2));
        QVERIFY(m_menu.isEmpty());

        // A change of the open one: its time shows and can be taken off.
        const int open = 1 - done;
        widget.openEditor(widget.model()->reminder(open));
        QVERIFY(ui->checkBox_useTime->isChecked());
        QVERIFY(!ui->timeEdit->isHidden());
        // The remaining open reminder is the server's own, which is set for 10:00.
        QCOMPARE(ui->timeEdit->time(), QTime(10, 0));
        ui->checkBox_useTime->setChecked(false);
        ui->btn_save->click();
        QTRY_COMPARE(widget.currentWidget(), ui->page_list);
        QTRY_COMPARE(m_link->server->pushedRecords(Data::ReminderListType).size(), 3);
        const Data::Reminder changed = m_link->server->pushedRecords(Data::ReminderListType).last().data().value<Data::Reminder>();
        QCOMPARE(changed.action(), 1);
        QVERIFY(!changed.reminderTime().isValid());

        // Deleting asks; No keeps it.
        m_answer = QMessageBox::No;
        widget.deleteReminder(widget.model()->reminder(done));
        QCOMPARE(m_questions.last(), QStringLiteral("Meeldetuletuse kustutamine|Kustutatud meeldetuletusi ei ole hiljem võimalik vaadata? "));
        QCOMPARE(m_link->server->pushedRecords(Data::ReminderListType).size(), 3);
        m_answer = QMessageBox::Yes;
        widget.deleteReminder(widget.model()->reminder(done));
        // Done reminders are still being shown, so a single remaining row means that the other was
        // deleted and not merely hidden.
        QTRY_COMPARE(texts(*widget.model()), QStringList{QStringLiteral("Helistada laborisse")});
        QVERIFY(boxes.boxes.isEmpty());

        // No link: the change does not go out, the list stays as it was and the user is told.
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The client must have noticed the cut first; otherwise the next change could still be
        // written to the old connection.
        QTRY_VERIFY(m_station->socket->linkState() != Socket::Connected);
        widget.setReminderCompleted(widget.model()->reminder(0), true);
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, LinkTexts::linkDown());
        QCOMPARE(texts(*widget.model()), QStringList{QStringLiteral("Helistada laborisse")});

        // What was typed in the editor stays there for another try.
        ui->btn_openEditor->click();
        ui->textEdit->setPlainText(QStringLiteral("Tellida kipsi"));
        ui->btn_save->click();
        QTRY_COMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.last().text, LinkTexts::linkDown());
        QCOMPARE(widget.currentWidget(), ui->page_edit);
        QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral("Tellida kipsi"));
        // Neither attempt made without a link reached the server.
        QCOMPARE(m_link->server->pushedRecords(Data::ReminderListType).size(), 4);
    }

    // A reminder of nothing is not kept: the user reads why, the editor keeps what was typed and
    // nothing goes out; with a text it is saved.
    void aReminderWithoutTextIsRefusedInWords()
    {
        RecordingNotifier boxes;
        RemindersWidget widget;
        widget.setLink(m_station->socket.get());
        widget.show();
        Ui::RemindersWidget *ui = widget.form();
        ui->btn_openEditor->click();
        ui->checkBox_important->setChecked(true);
        ui->textEdit->setPlainText(QStringLiteral(" \n\t "));
        ui->btn_save->click();
        // No waiting here: the refusal is decided in the client, before anything is sent.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Meeldetuletusel puudub tekst."));
        QCOMPARE(widget.currentWidget(), ui->page_edit);
        QVERIFY(ui->checkBox_important->isChecked());
        // The typed blanks come back unchanged; trimming must not touch the editor when saving is
        // refused.
        QCOMPARE(ui->textEdit->toPlainText(), QStringLiteral(" \n\t "));
        QCOMPARE(m_link->server->pushedRecords(Data::ReminderListType).size(), 0);

        ui->textEdit->setPlainText(QStringLiteral("Helistada patsiendile"));
        ui->btn_save->click();
        QTRY_COMPARE(widget.currentWidget(), ui->page_list);
        QVERIFY(texts(*widget.model()).contains(QStringLiteral("Helistada patsiendile")));
        // Still the one box from the refused attempt, so the successful save raised none.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // The server's rule and the editor's are one: a new reminder without a text or a day is
    // refused with its reason; a change or a deletion is not asked about.
    void refusalOfANewReminder_data()
    {
        // An empty refusal means that the reminder is accepted. Action has the values 0 for new, 1
        // for a change and 2 for a deletion.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("kept") << "Tellida kipsi" << QDate(2026, 3, 4) << 0 << "";
        QTest::newRow("no text") << "" << QDate(2026, 3, 4) << 0 << "Meeldetuletusel puudub tekst.";
        QTest::newRow("blanks only") << "  \n" << QDate(2026, 3, 4) << 0 << "Meeldetuletusel puudub tekst.";
        QTest::newRow("no day") << "Tellida kipsi" << QDate() << 0 << "Meeldetuletusel puudub kuupäev.";
        QTest::newRow("a change") << "" << QDate() << 1 << "";
        QTest::newRow("a deletion") << "" << QDate() << 2 << "";
    }
    void refusalOfANewReminder()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QFETCH(int, action);
        QFETCH(QString, refusal);
        Data::Reminder reminder;
        reminder.setReminderText(text);
        reminder.setReminderDate(day);
        reminder.setAction(action);
        QCOMPARE(reminder.refusal(), refusal);
        if (action != 0)
            return;
        // Pushed as it is, past the editor: kept exactly when the rule says so.
        const int before = m_link->server->pushedRecords(Data::ReminderListType).size();
        QVERIFY(m_station->socket->write(Data::Response(Data::ReminderListType, QVariant::fromValue(reminder), QString()).toVariant()));
        // The server notes a pushed record even when it refuses it, so the count grows by one in
        // both cases. Waiting for that also makes sure the list is asked for after the push was
        // received.
        QTRY_COMPARE(m_link->server->pushedRecords(Data::ReminderListType).size(), before + 1);
        const Data::Response answer = m_station->socket->call(this, Data::Request(Data::ReminderListType, QString()), 20000);
        QCOMPARE(answer.status(), Data::StatusSuccess);
        bool kept = false;
        // Text and day must both match, so the server's own reminder is not mistaken for the
        // pushed one.
        for (const Data::Reminder &stored : answer.data().value<Data::ReminderList>())
            kept = kept || (stored.reminderText() == text && stored.reminderDate() == day);
        QCOMPARE(kept, refusal.isEmpty());
    }

private:
    std::unique_ptr<CalendarFixture> m_fixture;
    std::unique_ptr<LinkFixture> m_link;
    std::unique_ptr<ReminderStation> m_station;
    // Qt Test runs all test functions on one object, and this list is not cleared between them;
    // look at the last entry, not at the size.
    QStringList m_questions;
    QStringList m_menu;
    QList<QAction *> m_menuActions;
    // Yes unless a test changes it. The value carries over to later tests, so set it back after
    // use.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
