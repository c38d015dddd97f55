// The communication window: its pages by the user's level, the sent-messages page against the
// stand-in's message log, the message view with its attachments, and the automatic-message rule.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/messagelists.h"
#include "client/src/messaging/massmessagewidget.h"
#include "client/src/messaging/messagetemplates.h"
#include "client/src/messaging/reminderrules.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smslistwidget.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smsviewdialog.h"
#include "client/src/messaging/templatessettingswidget.h"
#include "client/src/messaging/templateswidget.h"
#include "client/src/messaging/smswidget.h"
#include "data/core/jsonfields.h"
#include "data/core/textutil.h"
#include "devserver/messages.h"
#include "devserver/server.h"
#include "devserver/massmessages.h"
#include "devserver/patients.h"
#include "devserver/templates.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "client/src/cache/clinicmodels.h"
#include "ui_communicationwindow.h"
#include "ui_massmessage.h"
#include "ui_massmessagepreview.h"
#include "ui_massmessagetab.h"
#include "ui_smslistwidget.h"
#include "ui_smsviewdialog.h"
#include "ui_templatessettingswidget.h"
#include "ui_templateswidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Exercises the communication window and its pages as Qt Test cases, some on a local host alone
// and some against a server run by the test. init builds a new CalendarFixture before a case; a
// case that needs a link calls startServer, which makes m_link, installs the message handlers and
// then logs m_station in. Server state is reached through m_link->server->run, while questions and
// opened files are recorded by hooks that cleanup removes. Now is the clock given to the hosts and
// the server, so expected dates such as 1 to 14 March 2024 follow from it.
const QDateTime Now(QDate(2024, 3, 14), QTime(10, 0));

// A logged-in client with a host of its own. The socket keeps a pointer to host, so host is
// declared first: members are destroyed in reverse order and the socket goes before what it points
// to.
struct Station
{
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // The constructor blocks until the login is through, so a case that has built a Station can
    // send requests at once. The level given here has to equal the one the server holds for user
    // 2; startServer passes the same value to both.
    explicit Station(LinkFixture &link, qint32 level = Data::User::DoctorLevel)
    {
        // The settings of the link fixture are taken over before the socket is made and started,
        // because the socket gets everything it knows from this host.
        host.settings = link.host.settings;
        Data::User mari;
        mari.setId(2);
        mari.setLevel(level);
        host.currentUser = mari;
        host.serverTime = Now;
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // The password goes out after the connection stands, and the constructor ends after the
        // login is accepted; both happen through events, hence the waiting instead of a plain
        // check.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(QStringLiteral("mari"), QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

// One row of the stand-in's message log.
void logMessage(Store &store, int patient, int type, const QString &to, int result, int by, const QDateTime &at, int dataId = 0)
{
    QSqlQuery query(store.database());
    // Nine placeholders are filled by position, so the list bound below must keep the order of the
    // columns. Sender, subject and body are the same in all rows, as no case tells rows apart by
    // them.
    query.prepare(QStringLiteral("INSERT INTO messageQueue (patient, type, sendTo, sender, subject, body, result, cBy, cTime, "
                                 "uTime, dataType, dataId) VALUES (?,?,?,'Kliinik','Teema','Tere',?,?,?,?,?,?)"));
    // The time is bound twice, as cTime and uTime. The data type follows from the id: dataId 41 is
    // stored as type 7 with id 41, dataId 0 as type 0 with id 0, which is a message about no
    // record.
    for (const QVariant &value : QVariantList{patient, type, to, result, by, at.toString(Qt::ISODateWithMs),
                                              at.toString(Qt::ISODateWithMs), dataId ? 7 : 0, dataId})
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// The titles carry the number of messages in their list once it is loaded, so comparing them
// checks in one step how the server's rows were spread over the tabs.
QStringList tabTitles(SMSListWidget &page)
{
    QStringList titles;
    for (int tab = 0; tab < page.form()->tabs->count(); ++tab)
        titles << page.form()->tabs->tabText(tab);
    return titles;
}

} // namespace

// One object runs all the cases, so plain members keep their values from case to case; the three
// fixtures are made anew and dropped by init, startServer and cleanup.
class TestCommunication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    // Runs before every case and every data row. The two hooks are static and capture this, and
    // they take the place of a message box and of the desktop's file opener, which would otherwise
    // stop the run to wait for a user.
    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        m_fixture->host.serverTime = Now;
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_questions << text;
            return m_answer;
        });
        SMSFormWidget::setFileOpener([this](const QString &path) {
            m_opened << path;
            return true;
        });
    }
    // Runs after a failed case too. The hooks go first, then the fixtures in the reverse order of
    // their making: the client before the server it is connected to, and the host fixture last.
    void cleanup()
    {
        Questions::setAsk({});
        SMSFormWidget::setFileOpener({});
        m_station.reset();
        m_link.reset();
        m_fixture.reset();
    }

    // The five flags stand in the order of the button list in pagesByLevel: statistics, filter,
    // posting, templates, settings. Statistics is off in all four rows.
    void pagesByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<bool>>("enabled");
        // The cast gives the level the column's type; Qt Test checks the type of a streamed value
        // against its column and does not convert an enum value.
        QTest::newRow("reception") << qint32(Data::User::ReceptionLevel) << QList<bool>{false, true, true, true, false};
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << QList<bool>{false, true, true, true, true};
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << QList<bool>{false, true, false, false, false};
        // 0xff sets the eight low bits at once, and such a user gets the same pages as a manager;
        // statistics stays off even then.
        QTest::newRow("everything") << 0xff << QList<bool>{false, true, true, true, true};
    }
    void pagesByLevel()
    {
        QFETCH(int, level);
        QFETCH(QList<bool>, enabled);
        // The user is copied, changed and written back before the window is built, because the
        // button states are compared right after the construction with no refresh between.
        Data::User user = m_fixture->host.currentUser;
        user.setLevel(level);
        m_fixture->host.currentUser = user;
        // The window lives on the heap and is watched by a QPointer because closing it makes it
        // delete itself; on the stack it would be destroyed twice.
        auto *window = new CommunicationWindow;
        QPointer<CommunicationWindow> guard(window);
        // Empty widgets take the places of pages 2 to 4, which this case does not look into. Page
        // 1, the sent messages, stays the real one and is checked below.
        for (int page = 2; page <= 4; ++page)
            window->setPage(page, new QWidget);
        Ui::CommunicationWindow *ui = window->form();
        const QList<QToolButton *> buttons{ui->buttonStatistics, ui->buttonFilter, ui->buttonPosting, ui->buttonTemplates,
                                           ui->buttonSettings};
        QList<bool> found;
        for (QToolButton *button : buttons)
            found << button->isEnabled();
        QCOMPARE(found, enabled);
        // It opens on the sent messages, built at once; nothing is asked yet.
        QCOMPARE(ui->tabs->currentIndex(), 1);
        QVERIFY(ui->buttonFilter->isChecked());
        QVERIFY(!ui->buttonStatistics->isChecked());
        QVERIFY(window->messagesPage()->isLoaded());
        QCOMPARE(window->windowTitle(), QStringLiteral("SMS/e-post"));
        window->close();
        // The deletion comes through the event loop and not inside close(), so the guard is
        // polled.
        QTRY_VERIFY(!guard);
    }

    // Follows a change of templates from one page to another: the settings page and the templates
    // page are both built by switching to them, the template table is refilled, and the signal of
    // the templates page must make the settings page fill its boxes again.
    void pagesOfAManager()
    {
        Data::User user = m_fixture->host.currentUser;
        user.setLevel(Data::User::ManagerLevel);
        m_fixture->host.currentUser = user;
        CommunicationWindow window;
        QVERIFY(window.form()->buttonFilter->isEnabled());
        QVERIFY(window.form()->buttonTemplates->isEnabled());
        QVERIFY(window.form()->buttonSettings->isEnabled());
        QVERIFY(window.form()->buttonPosting->isEnabled());
        // Changed templates reach the settings page.
        window.currentChanged(4);
        QVERIFY(window.settingsPage()->isLoaded());
        window.currentChanged(3);
        // The number of choices before the refill is kept so that the last check can prove growth:
        // a box that had been full from the start would pass the comparison with the demo
        // templates but not this one.
        const int before = window.settingsPage()->form()->smsComboBox_1->count();
        CreateTables::createMessageTemplatesTable(
            Data::Response(Data::MessageTemplateListType, QVariant::fromValue(demoMessageTemplates())));
        emit window.templatesPage()->messagesChanged();
        // The empty choice and the templates.
        QCOMPARE(window.settingsPage()->form()->smsComboBox_1->count(), demoMessageTemplates().size() + 1);
        QVERIFY(before < window.settingsPage()->form()->smsComboBox_1->count());
    }

    // Starts from the period a fresh page shows, the first of the month up to today, and goes
    // through the period buttons and then the two date fields, which keep each other in order.
    void periodButtons()
    {
        SMSListWidget page;
        page.ensureLoaded();
        Ui::SMSListWidget *ui = page.form();
        QCOMPARE(ui->dateFrom->date(), QDate(2024, 3, 1));
        QCOMPARE(ui->dateTo->date(), Now.date());
        ui->dateLastMonth->click();
        QCOMPARE(ui->dateFrom->date(), QDate(2024, 2, 1));
        // 2024 is a leap year, so the last month as seen from 14 March is 1 to 29 February.
        QCOMPARE(ui->dateTo->date(), QDate(2024, 2, 29));
        ui->dateAll->click();
        QCOMPARE(ui->dateFrom->date(), QDate(2000, 1, 1));
        QCOMPARE(ui->dateTo->date(), Now.date());
        ui->dateToday->click();
        QCOMPARE(ui->dateFrom->date(), Now.date());
        // Both fields stand at 14 March after the button for today. A start of 20 March lies past
        // the end and pulls the end to 20 March; an end of 2 March then lies before the start and
        // pulls the start back to 2 March.
        ui->dateFrom->setDate(QDate(2024, 3, 20));
        QCOMPARE(ui->dateTo->date(), QDate(2024, 3, 20));
        ui->dateTo->setDate(QDate(2024, 3, 2));
        QCOMPARE(ui->dateFrom->date(), QDate(2024, 3, 2));
        // Only "Ootel" SMS can be called back.
        QStringList cancels;
        // The six lists are searched for the cancel action by its text, and the names of those
        // that have it are collected. The comparison needs exactly one entry, so the action on a
        // second list, or twice on the same one, would fail.
        for (int tab = 0; tab < 6; ++tab) {
            for (QAction *action : page.list(tab)->actions()) {
                if (action->text() == QStringLiteral("Tühista"))
                    cancels << page.list(tab)->objectName();
            }
        }
        QCOMPARE(cancels, QStringList{QStringLiteral("SMSListViewScheduled")});
        QCOMPARE(page.overlay()->title(), QStringLiteral("Filtreerin..."));
    }

    // Checks which keys a request carries when the filters are as good as empty. Three spaces in
    // the address add no "to" key, and a name merely typed into the patient field, with no patient
    // chosen, adds no key either.
    void listRequestKeys()
    {
        SMSListWidget page;
        page.ensureLoaded();
        Ui::SMSListWidget *ui = page.form();
        ui->address->setText(QStringLiteral("   "));
        ui->patientSelect->setText(QStringLiteral("Tamm"));
        Data::Request request = page.listRequest();
        QCOMPARE(request.type(), int(Data::SMSListType));
        QStringList keys = request.parameters().keys();
        // Sorted so that the comparison does not hang on the order in which the parameters hand
        // out their keys.
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("dateFrom"), QStringLiteral("dateTo"), QStringLiteral("function"),
                                    QStringLiteral("pushRelatedPatients"), QStringLiteral("userId")}));
        QCOMPARE(request.parameter(QStringLiteral("pushRelatedPatients")).toBool(), true);
        // A missing key would read as 0 as well; the list of keys above is what proves that userId
        // is really sent.
        QCOMPARE(request.parameter(QStringLiteral("userId")).toUInt(), 0u);
        ui->address->setText(QStringLiteral(" 5123 "));
        QCOMPARE(page.listRequest().parameter(QStringLiteral("to")).toString(), QStringLiteral("5123"));
    }

    // Takes the page through a whole life on a real connection: no list before the first request,
    // the spread over six tabs, a wider period, calling back a waiting SMS, a list that times out
    // and a wait that is cancelled.
    void listsFromTheServer()
    {
        startServer();
        // Type 0 is SMS and type 1 e-mail, and the result decides the tab: the two SMS with 404
        // land on tab 0, the two with 99 on tab 1, the mail with 403 on tab 3 and the mail with 13
        // on tab 5. Sixty days before 14 March is 14 January, outside the default period that
        // starts on 1 March, so that last row is missing at first.
        m_link->server->run([](DevServer &, Store &store) {
            logMessage(store, 7, 0, QStringLiteral("+37251234567"), 404, 2, Now.addDays(-1));
            logMessage(store, 7, 0, QStringLiteral("+37251234567"), 404, 3, Now.addDays(-2));
            logMessage(store, 8, 0, QStringLiteral("+37255555555"), 99, 2, Now.addSecs(-10), 41);
            logMessage(store, 8, 0, QStringLiteral("+37255555555"), 99, 2, Now.addSecs(-5), 0);
            logMessage(store, 8, 1, QStringLiteral("mari@example.ee"), 403, 2, Now.addDays(-3));
            logMessage(store, 8, 1, QStringLiteral("mari@example.ee"), 13, 2, Now.addDays(-60)); // before the period
        });
        RecordingNotifier boxes;
        SMSListWidget page;
        page.setLink(m_station->socket.get());
        page.ensureLoaded();
        // No list before the first "Filtreeri".
        QCOMPARE(tabTitles(page).first(), QStringLiteral("SMS - kohale toim"));
        page.form()->filterButton->click();
        page.resize(1000, 600);
        // A tab with no messages shows its title without a number, so the three plain titles here
        // state that those lists are empty.
        QTRY_COMPARE(tabTitles(page), (QStringList{QStringLiteral("SMS - kohate toim (2)"), QStringLiteral("SMS - ootel (2)"),
                                                   QStringLiteral("SMS - vigased"), QStringLiteral("Email - saadetud (1)"),
                                                   QStringLiteral("Email - ootel"), QStringLiteral("Email - vigased")}));
        // The tester stays attached for the rest of the case and checks the model's signals and
        // indexes while the later reloads change its rows; a breach is reported as a failure of
        // this case.
        QAbstractItemModelTester tester(page.list(1)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        shot(&page, "sentmessages");
        QVERIFY(page.overlay()->isHidden());
        const Data::Request asked = m_link->server->requests(Data::SMSListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("dateFrom")).toDate(), QDate(2024, 3, 1));
        QVERIFY(!asked.parameters().contains(QStringLiteral("to")));

        // "kõik" reaches the old e-mail.
        page.form()->dateAll->click();
        page.form()->filterButton->click();
        QTRY_COMPARE(tabTitles(page).at(5), QStringLiteral("Email - vigased (1)"));
        QCOMPARE(m_link->server->requests(Data::SMSListType).last().parameter(QStringLiteral("dateFrom")).toDate(), QDate(2000, 1, 1));

        // A waiting SMS about no record is not called back; one about a visit is.
        page.form()->tabs->setCurrentIndex(1);
        SMSManagerView *waiting = page.list(1);
        // Finds the row of a message by the record it is about, so that the case does not depend
        // on the sorting of the list. When nothing matches, -1 gives an invalid index and so no
        // current row.
        const auto rowOfData = [&](uint dataId) {
            auto *model = qobject_cast<SMSModel *>(waiting->model());
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->getSMS(row).dataId() == dataId)
                    return row;
            }
            return -1;
        };
        waiting->setCurrentIndex(waiting->model()->index(rowOfData(0), 0));
        const int listsBefore = m_link->server->requests(Data::SMSListType).size();
        page.cancelCurrentSMS();
        // Shows that no new list is asked for at once. That no cancel went out either is proved
        // further down, where the server has seen exactly one although two attempts were made.
        QCOMPARE(m_link->server->requests(Data::SMSListType).size(), listsBefore);
        waiting->setCurrentIndex(waiting->model()->index(rowOfData(41), 0));
        page.cancelCurrentSMS();
        // The cancel goes out, then the whole list again: one waiting SMS is left.
        QTRY_COMPARE(tabTitles(page).at(1), QStringLiteral("SMS - ootel (1)"));
        const QList<Data::Request> cancels = m_link->server->requests(Data::SMSSendType);
        QCOMPARE(cancels.size(), 1);
        // A cancel is the waiting SMS itself, sent under "data" with its result set to 111 and its
        // dataId unchanged, which is how the server can tell which one is meant.
        const Data::SMS cancelled = cancels.first().parameter(QStringLiteral("data")).value<Data::SMS>();
        QCOMPARE(cancelled.result(), 111);
        QCOMPARE(cancelled.dataId(), 41u);

        // A list that does not come keeps the lists shown and says so.
        m_link->server->run([](DevServer &server, Store &) { server.hold(Data::SMSListType); });
        page.setListTimeout(300);
        page.form()->filterButton->click();
        // The server now withholds its answers to list requests, so the box can come only after
        // the 300 ms set above; the short limit is there to keep the case quick.
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Andmete laadimine ebaõnnestus"));
        QCOMPARE(tabTitles(page).at(0), QStringLiteral("SMS - kohate toim (2)"));
        QVERIFY(page.overlay()->isHidden());
        // A cancelled wait takes no later answer.
        page.setListTimeout(60000);
        page.form()->filterButton->click();
        // The limit was raised to 60000 ms so that the time running out cannot be what hides the
        // overlay: it is gone directly after the call, with no events handled between.
        page.cancelWaiting();
        QVERIFY(page.overlay()->isHidden());
    }

    // Without the link a waiting SMS is not called back: the user is told, nothing is asked again.
    void cancelWithoutTheLink()
    {
        startServer();
        m_link->server->run([](DevServer &, Store &store) {
            logMessage(store, 8, 0, QStringLiteral("+37255555555"), 99, 2, Now.addSecs(-10), 41);
        });
        RecordingNotifier boxes;
        SMSListWidget page;
        page.setLink(m_station->socket.get());
        page.ensureLoaded();
        page.form()->filterButton->click();
        QTRY_COMPARE(tabTitles(page).at(1), QStringLiteral("SMS - ootel (1)"));
        page.form()->tabs->setCurrentIndex(1);
        SMSManagerView *waiting = page.list(1);
        waiting->setCurrentIndex(waiting->model()->index(0, 0));
        // The number of list requests is noted before the connections are cut, to show at the end
        // that the refused cancel did not ask for the list again.
        const int lists = m_link->server->requests(Data::SMSListType).size();
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The client learns of the cut through events. Without this wait the cancel could still be
        // started on a link that the socket takes to be up, and another path would be tested.
        QTRY_VERIFY(m_station->socket->linkState() != Socket::Connected);
        page.cancelCurrentSMS();
        // Compared directly and not polled: the user has to be told within the call itself, not
        // after a timeout.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, LinkTexts::linkDown());
        QCOMPARE(tabTitles(page).at(1), QStringLiteral("SMS - ootel (1)"));
        QVERIFY(page.overlay()->isHidden());
        QCOMPARE(m_link->server->requests(Data::SMSListType).size(), lists);
        QVERIFY(m_link->server->requests(Data::SMSSendType).isEmpty());
    }

    // Choosing a mass message older than the period raises a question. With No the period stays
    // and the request still names the message; with Yes both dates move to the day of the message.
    // The hook reads m_answer at the moment of the question, so it is set before each choice.
    void massMessageOutsideThePeriod()
    {
        SMSListWidget page;
        page.ensureLoaded();
        Model::instance()->massMessageListModel()->insertMassMessage(massMessage(5, QDateTime(QDate(2023, 12, 1), QTime(9, 0))), false);
        Ui::SMSListWidget *ui = page.form();
        // Entry 0 is the empty choice and the inserted message comes after it, so the box has at
        // least two entries once the model's change has arrived.
        QTRY_VERIFY(ui->massMessage->count() >= 2);
        m_answer = QMessageBox::No;
        ui->massMessage->setCurrentIndex(1);
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(ui->dateFrom->date(), QDate(2024, 3, 1));
        Data::Request request = page.listRequest();
        // The message filter is independent of the answer: the request carries the message's id as
        // dataId, with type 7, the same type logMessage stores for a row about a record.
        QCOMPARE(request.parameter(QStringLiteral("dataId")).toUInt(), 5u);
        QCOMPARE(request.parameter(QStringLiteral("dataType")).toInt(), 7);
        // Back to the empty choice first, because a combo box signals a change of index only;
        // setting 1 while it stands at 1 would ask nothing.
        ui->massMessage->setCurrentIndex(0);
        m_answer = QMessageBox::Yes;
        ui->massMessage->setCurrentIndex(1);
        QCOMPARE(ui->dateFrom->date(), QDate(2023, 12, 1));
        QCOMPARE(ui->dateTo->date(), QDate(2023, 12, 1));
    }

    // Builds the dialog from a message made by hand, with no server. The doctor list is filled
    // first because the dialog shows the creator's name for user id 2.
    void viewOfAnSms()
    {
        Model::instance()->doctorListModel()->setUsers({[] {
            Data::User mari;
            mari.setId(2);
            mari.setFirstName(QStringLiteral("Mari"));
            mari.setLastName(QStringLiteral("Maasikas"));
            mari.setLevel(Data::User::DoctorLevel);
            return mari;
        }()});
        Data::SMS sms;
        sms.setType(0);
        // The length is given because a plain literal would be cut at the zero byte: 12 characters
        // of number, the zero and 7 more make 20. The dialog must show the number up to the zero
        // byte.
        sms.setSendTo(QByteArray("+37251234567\0garbage", 20));
        sms.setSender(QStringLiteral("Hambaravi"));
        sms.setText(QStringLiteral("Tõnu „tere“"));
        sms.setResult(404);
        sms.setUserId(2);
        sms.setCTime(QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
        SMSViewDialog view(sms);
        Ui::SMSViewDialog *ui = view.form();
        // isHidden is asked instead of isVisible because the dialog is never shown: all its
        // children are invisible then, while isHidden is true just for those hidden on purpose.
        QVERIFY(!ui->smsGroupBox->isHidden());
        QVERIFY(ui->emailGroupBox->isHidden());
        QCOMPARE(ui->smsPhone->text(), QStringLiteral("+37251234567"));
        // The text is shown as it is sent: õ becomes ò and the low and high quotes become straight
        // ones. Each is replaced by one character, so the length stays 11: four for the name, one
        // space, six for the quoted word.
        QCOMPARE(ui->smsLength->text(), QStringLiteral("11"));
        QCOMPARE(ui->smsCount->text(), QStringLiteral("1"));
        QCOMPARE(ui->msgText->toPlainText(), QStringLiteral("Tònu \"tere\""));
        QCOMPARE(ui->sender->text(), QStringLiteral("Hambaravi"));
        QCOMPARE(ui->createdBy->text(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(ui->createTime->text(), QStringLiteral("01.03.2024 09:05"));
        QCOMPARE(ui->sendTime->text(), QString());
        QCOMPARE(ui->status->text(), SMSModel::statusText(404));

        // Type 2 is neither SMS nor e-mail; for such a type the dialog hides both groups and the
        // SMS counters instead of taking one of the two as a default.
        sms.setType(2);
        SMSViewDialog other(sms);
        QVERIFY(other.form()->smsGroupBox->isHidden());
        QVERIFY(other.form()->emailGroupBox->isHidden());
        QVERIFY(other.form()->smsBottom->isHidden());
    }

    // Puts each limit next to the first value past it: 160 characters for a text within the GSM
    // alphabet, 70 as soon as it is outside it. An empty text has no part at all.
    void smsParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("parts");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("160 GSM") << QString(160, QLatin1Char('a')) << 1;
        QTest::newRow("161 GSM") << QString(161, QLatin1Char('a')) << 2;
        QTest::newRow("70 other") << QString(70, QChar(0x0416)) << 1;
        QTest::newRow("71 other") << QString(71, QChar(0x0416)) << 2;
        // A character of the extension table takes two places, so 80 braces and one letter count
        // as 161 and need a second part, though the string has 81 characters.
        QTest::newRow("extension characters twice") << QString(80, QLatin1Char('{')) + QString(1, QLatin1Char('a')) << 2;
        // Counted as other text, 160 of these letters would be far past the limit of 70. They
        // count as GSM letters, which fits the dialog's replacement of õ by ò.
        QTest::newRow("õ is a GSM letter here") << QString(160, QChar(0x00F5)) << 1;
    }
    void smsParts()
    {
        QFETCH(QString, text);
        QFETCH(int, parts);
        QCOMPARE(Data::smsPartCount(text), parts);
    }

    // Follows an attachment from the server's table to a file on disk: written and handed to the
    // opener, written again under a new name, written but not opened, not found, and cancelled
    // while under way.
    void attachments()
    {
        startServer();
        const QByteArray pdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
        // The explicit length of 14 keeps the bytes after the first zero byte, where a literal
        // without it would end.
        const QByteArray program("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff", 14);
        m_link->server->run([&](DevServer &, Store &store) {
            logMessage(store, 7, 1, QStringLiteral("mari@example.ee"), 403, 2, Now);
            QSqlQuery query(store.database());
            // The message is fixed at 1, meaning the one mail logged just before in the new store.
            query.prepare(QStringLiteral("INSERT INTO messageQueueFiles (id, message, name, mimeType, data) VALUES (?,1,?,?,?)"));
            // Both rows are stored as application/pdf, the second one under a name ending in .exe.
            // The different treatment expected below can therefore not come from the stored type
            // alone.
            for (const QVariantList &row : {QVariantList{51, QStringLiteral("R&D.pdf"), QStringLiteral("application/pdf"), pdf},
                                            QVariantList{52, QStringLiteral("..\\x.exe"), QStringLiteral("application/pdf"), program}}) {
                // The prepared query is used for both rows: after exec the next addBindValue
                // begins again at the first placeholder.
                for (const QVariant &value : row)
                    query.addBindValue(value);
                QVERIFY(query.exec());
            }
        });
        // Files left by an earlier run are removed first; with one of them in place the first
        // download would already get a numbered name and the comparisons below would fail.
        QFile::remove(SMSFormWidget::attachmentPath(QStringLiteral("R&D.pdf")));
        QFile::remove(SMSFormWidget::attachmentPath(QStringLiteral("x.exe")));
        RecordingNotifier boxes;
        Data::SMS mail;
        mail.setType(1);
        mail.setFrom("info@zuvelo.example");
        mail.setSendTo("mari@example.ee");
        mail.setText(QStringLiteral("<b>Arve</b>"));
        Data::SMSAttachment first;
        first.setId(51);
        first.setName(QStringLiteral("R&D.pdf"));
        Data::SMSAttachment second;
        second.setId(52);
        second.setName(QStringLiteral("..\\x.exe"));
        mail.setAttachments({first, second});
        SMSViewDialog view(mail);
        view.setLink(m_station->socket.get());
        Ui::SMSViewDialog *ui = view.form();
        QVERIFY(ui->smsGroupBox->isHidden());
        QVERIFY(ui->smsBottom->isHidden());
        // The tags are part of the plain text, which shows that the body of a mail is displayed as
        // characters and not rendered as HTML.
        QCOMPARE(ui->msgText->toPlainText(), QStringLiteral("<b>Arve</b>"));
        QCOMPARE(ui->sender->text(), QStringLiteral("info@zuvelo.example"));
        QCOMPARE(ui->attachments->count(), 2);
        auto *link = qobject_cast<QLabel *>(ui->attachments->itemAt(0)->widget());
        // The label is rich text because of its link, so the ampersand in the file name has to be
        // escaped.
        QCOMPARE(link->text(), QStringLiteral("<a href=\"#\">R&amp;D.pdf</a>"));

        view.loadAttachment(51, QStringLiteral("R&D.pdf"));
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("R&D.pdf"));
        QFile written(m_opened.first());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), pdf);
        // The same again: a file of its own beside the first.
        view.loadAttachment(51, QStringLiteral("R&D.pdf"));
        QTRY_COMPARE(m_opened.size(), 2);
        QCOMPARE(QFileInfo(m_opened.last()).fileName(), QStringLiteral("R&D (2).pdf"));
        QFile::remove(m_opened.last());

        // A program is written under its base name and never opened.
        view.loadAttachment(52, QStringLiteral("..\\x.exe"));
        // The last written path still names the second PDF until the new file is there, so waiting
        // for a non-empty path would not do; the ending tells the two apart.
        QTRY_VERIFY(!view.lastWritten().isEmpty() && view.lastWritten().endsWith(QStringLiteral("x.exe")));
        QCOMPARE(QFileInfo(view.lastWritten()).fileName(), QStringLiteral("x.exe"));
        // The name begins with a step to the parent folder; comparing the absolute folders proves
        // that the file still landed inside the attachment folder.
        QCOMPARE(QFileInfo(view.lastWritten()).absolutePath(), QFileInfo(SMSFormWidget::attachmentFolder()).absoluteFilePath());
        QCOMPARE(m_opened.size(), 2);

        // A fetch that fails writes nothing; a cancelled one is ignored when it comes.
        const QString before = view.lastWritten();
        view.loadAttachment(99, QStringLiteral("missing.pdf"));
        // Two boxes are expected in all by now, and the last of them must be the one about the
        // failed fetch.
        QTRY_COMPARE(boxes.boxes.size() - 1, 1);
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Manust ei õnnestunud serverist laadida."));
        QVERIFY(!QFile::exists(SMSFormWidget::attachmentPath(QStringLiteral("missing.pdf"))));
        holdFrames(true);
        view.loadAttachment(51, QStringLiteral("R&D.pdf"));
        view.cancelAttachmentRequest();
        holdFrames(false);
        // The answers come in order, so once this round trip is through, the answer to the
        // cancelled request has arrived as well. The unchanged count and path below then mean that
        // it was ignored, not that it is still on its way.
        QVERIFY(LinkFixture::roundTrip(Socket::instance()));
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(view.lastWritten(), before);
        QFile::remove(m_opened.first());
        QFile::remove(before);
    }

    // Takes one template through its life: refused for a short name, added, changed, protected
    // while in use and deleted. The level is one whose templates the server accepts;
    // templatesOnlyFromTheirUsers covers the other kind.
    void templates()
    {
        startServer(Data::User::ReceptionLevel);
        RecordingNotifier boxes;
        TemplatesWidget page;
        page.setLink(m_station->socket.get());
        page.ensureLoaded();
        Ui::TemplatesWidget *ui = page.form();
        QVERIFY(!ui->name->isEnabled());
        QVERIFY(!ui->buttonChange->isEnabled());
        QSignalSpy changed(&page, &TemplatesWidget::messagesChanged);
        // Reads the names from column 1 of the view's own model; column 0 holds the id. It is a
        // lambda because the rows change with every push.
        const auto names = [&] {
            QStringList found;
            for (int row = 0; row < ui->view->model()->rowCount(); ++row)
                found << ui->view->model()->index(row, 1).data().toString();
            return found;
        };

        // A name of one letter is refused.
        ui->buttonAdd->click();
        QVERIFY(ui->name->isEnabled());
        QVERIFY(!ui->view->isEnabled());
        // The spaces do not count: trimmed, the name has one character and falls below the minimum
        // of two.
        ui->name->setText(QStringLiteral(" a "));
        ui->buttonSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Viga malli salvestamisel"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Malli nimi peab olema vähemalt 2 tähemärki pikk"));
        QVERIFY(ui->name->isEnabled());
        QVERIFY(m_link->server->pushedRecords(Data::MessageTemplateType).isEmpty());

        // A new one: id 0, action 0, all five languages in both maps.
        ui->name->setText(QStringLiteral("  Kontroll-visiit  "));
        page.languageTab(0)->textEdit()->setPlainText(QStringLiteral("Tere {pfirst}!"));
        // The counter follows the current language tab: five for the greeting with its space,
        // eight for the mark and one for the exclamation mark make 14, and the next tab, still
        // empty, shows 0.
        QCOMPARE(ui->charCount->text(), QStringLiteral("14"));
        ui->tabs->setCurrentIndex(1);
        QCOMPARE(ui->charCount->text(), QStringLiteral("0"));
        // A mark goes into the text, or into the subject while that has the focus.
        page.on_markerLabel_linkActivated(QStringLiteral("{vkp}"));
        // A widget gets the focus only in an active window, so the page is shown and activated
        // before the subject field is focused; otherwise the second mark would go into the text
        // like the first.
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.languageTab(1)->titleEdit()->setFocus();
        QTRY_VERIFY(page.languageTab(1)->titleEdit()->hasFocus());
        page.on_markerLabel_linkActivated(QStringLiteral("{kp}"));
        QCOMPARE(page.languageTab(1)->textEdit()->toPlainText(), QStringLiteral("{vkp}"));
        ui->buttonSave->click();
        QTRY_COMPARE(changed.size(), 1);
        QTRY_VERIFY(names().contains(QStringLiteral("Kontroll-visiit")));
        shot(&page, "templates");
        const Data::MessageTemplate sent =
            m_link->server->pushedRecords(Data::MessageTemplateType).first().data().value<Data::MessageTemplate>();
        QCOMPARE(sent.id(), 0);
        QCOMPARE(sent.action(), 0);
        QCOMPARE(sent.name(), QStringLiteral("Kontroll-visiit"));
        // All five languages are sent even though three were left empty. Tab 0 writes EST and tab
        // 1 writes ENG; the keys come sorted, not in tab order.
        QCOMPARE(sent.text().keys(), (QList<QByteArray>{"ENG", "EST", "FIN", "RUS", "SWE"}));
        QCOMPARE(sent.subject().keys(), sent.text().keys());
        QCOMPARE(sent.text().value("EST"), QStringLiteral("Tere {pfirst}!"));
        QCOMPARE(sent.subject().value("ENG"), QStringLiteral("{kp}"));
        QVERIFY(!ui->name->isEnabled());

        // Chosen, it fills the form; a change keeps its id.
        const int row = names().indexOf(QStringLiteral("Kontroll-visiit"));
        const QModelIndex index = ui->view->model()->index(row, 1);
        ui->view->setCurrentIndex(index);
        // Setting the current index does not send the view's clicked signal, so the slot is called
        // by hand to fill the form.
        page.on_view_clicked(index);
        QCOMPARE(page.languageTab(0)->textEdit()->toPlainText(), QStringLiteral("Tere {pfirst}!"));
        const uint id = ui->view->model()->index(row, 0).data().toUInt();
        QVERIFY(id != 0);
        ui->buttonChange->click();
        ui->name->setText(QStringLiteral("Kontroll"));
        ui->buttonSave->click();
        QTRY_COMPARE(changed.size(), 2);
        // contains compares whole strings, so the old longer name, which begins the same way, does
        // not satisfy this.
        QTRY_VERIFY(names().contains(QStringLiteral("Kontroll")));
        const Data::MessageTemplate change =
            m_link->server->pushedRecords(Data::MessageTemplateType).last().data().value<Data::MessageTemplate>();
        QCOMPARE(change.action(), 1);
        QCOMPARE(uint(change.id()), id);

        // In use by an automatic notification: not deleted.
        const int again = names().indexOf(QStringLiteral("Kontroll"));
        ui->view->setCurrentIndex(ui->view->model()->index(again, 1));
        page.on_view_clicked(ui->view->model()->index(again, 1));
        // A template is in use when a setting of the notification page holds its id. Setting that
        // key to the id blocks the deletion, and 0, which names no template, frees it again.
        m_station->host.set("SMSSettings/emailComboBox_birthday", id);
        ui->buttonDelete->click();
        QCOMPARE(boxes.boxes.last().title, QStringLiteral("Malli kustutamine"));
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Kasutuses olevat malli ei saa kustutada!"));
        // The add and the change are the only pushes so far: the refused deletion was stopped in
        // the client and sent nothing.
        QCOMPARE(m_link->server->pushedRecords(Data::MessageTemplateType).size(), 2);
        m_station->host.set("SMSSettings/emailComboBox_birthday", 0);
        ui->buttonDelete->click();
        QTRY_COMPARE(changed.size(), 3);
        QTRY_VERIFY(!names().contains(QStringLiteral("Kontroll")));
        QCOMPARE(m_link->server->pushedRecords(Data::MessageTemplateType).last().data().value<Data::MessageTemplate>().action(), 2);
    }

    // Without the link a template is neither pushed nor left as saved: the form keeps it.
    void templateUnsentKeepsTheForm()
    {
        startServer(Data::User::ReceptionLevel);
        RecordingNotifier boxes;
        TemplatesWidget page;
        page.setLink(m_station->socket.get());
        page.ensureLoaded();
        Ui::TemplatesWidget *ui = page.form();
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The page was loaded while the link was up; saving starts only after the client has
        // noticed the cut, so that it is the page's own check of the link that is tested.
        QTRY_VERIFY(m_station->socket->linkState() != Socket::Connected);
        ui->buttonAdd->click();
        ui->name->setText(QStringLiteral("Kontroll-visiit"));
        page.languageTab(0)->textEdit()->setPlainText(QStringLiteral("Tere {pfirst}!"));
        ui->buttonSave->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, LinkTexts::linkDown());
        // An enabled name field means that the form is still in editing, so the user can save
        // again later without typing the text anew.
        QVERIFY(ui->name->isEnabled());
        QCOMPARE(ui->name->text(), QStringLiteral("Kontroll-visiit"));
        QCOMPARE(page.languageTab(0)->textEdit()->toPlainText(), QStringLiteral("Tere {pfirst}!"));
        QVERIFY(m_link->server->pushedRecords(Data::MessageTemplateType).isEmpty());
    }

    void templatesOnlyFromTheirUsers()
    {
        // A doctor's push changes nothing on the stand-in.
        startServer(Data::User::DoctorLevel);
        TemplatesWidget page;
        page.setLink(m_station->socket.get());
        page.ensureLoaded();
        page.form()->buttonAdd->click();
        page.form()->name->setText(QStringLiteral("Arsti mall"));
        QSignalSpy changed(&page, &TemplatesWidget::messagesChanged);
        page.form()->buttonSave->click();
        // The signal comes for the refused push too, so it is no sign that a template was stored.
        // The push did reach the server, and the rows below, which must not show the name, are
        // what tell.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(m_link->server->pushedRecords(Data::MessageTemplateType).size(), 1);
        for (int row = 0; row < page.form()->view->model()->rowCount(); ++row)
            QVERIFY(page.form()->view->model()->index(row, 1).data().toString() != QStringLiteral("Arsti mall"));
    }

    // Checks the page from loading to saving: how stored values are shown, how a template switches
    // its row, which equal values are refused, what is written and where, and that a lost link
    // leaves both the store and the form as they were.
    void notificationSettings()
    {
        startServer(Data::User::ManagerLevel);
        // The template table and the two settings are in place before ensureLoaded, since the page
        // fills its boxes and fields from them while loading.
        CreateTables::createMessageTemplatesTable(
            Data::Response(Data::MessageTemplateListType, QVariant::fromValue(demoMessageTemplates())));
        m_station->host.set("SMSSettings/checkDiff1", 0);
        m_station->host.set("SMSSettings/autoMsg", true);
        RecordingNotifier boxes;
        TemplatesSettingsWidget page;
        page.setLink(m_station->socket.get());
        page.resize(683, 725);
        page.show();
        page.ensureLoaded();
        Ui::TemplatesSettingsWidget *ui = page.form();
        // Loading sets many fields, and none of that may count as a change by the user; saving
        // becomes possible with the first choice made below.
        QVERIFY(!ui->buttonSave->isEnabled());
        // A missing sending hour shows 10:00; an interval stored as 0 is switched off at 6.
        QCOMPARE(ui->sendTime->time(), QTime(10, 0));
        QVERIFY(!ui->checkDiffEnabled1->isChecked());
        QCOMPARE(ui->checkDiff1->value(), 6);
        QVERIFY(!ui->checkDiff1->isEnabled());
        QVERIFY(ui->emailComboBox_confirm->isHidden());
        QVERIFY(ui->emailComboBox_confirmOnlineSelf->isHidden());
        // The run label shows only today's run.
        QTRY_COMPARE(ui->regularRemStatus->text(), QStringLiteral("14.03.2024 06:00:12"));
        QCOMPARE(ui->samedaySMSStatus->text(), QStringLiteral("14.03.2024 07:30:05"));
        // This run's label carries a picture in place of a time.
        QVERIFY(ui->samedayEmailStatus->text().isEmpty());
        QVERIFY(ui->samedayEmailStatus->pixmap());

        // A template switches its row on; the box itself cannot be clicked.
        QVERIFY(!ui->smsCheckBox_1->isEnabled());
        QVERIFY(!ui->smsSpinBox_1->isEnabled());
        ui->smsComboBox_1->setCurrentIndex(1);
        QVERIFY(ui->smsCheckBox_1->isChecked());
        QVERIFY(ui->smsSpinBox_1->isEnabled());
        QVERIFY(ui->buttonSave->isEnabled());
        // Choosing the empty entry undoes both effects, so the tick and the spin box follow the
        // template in both directions.
        ui->smsComboBox_1->setCurrentIndex(0);
        QVERIFY(!ui->smsCheckBox_1->isChecked());
        QVERIFY(!ui->smsSpinBox_1->isEnabled());

        // Two active check-up rows with the same days are refused and framed.
        ui->smsCheckDiffTemplate0->setCurrentIndex(1);
        // The two rows get different templates and the same 5 days; it is the equal days that make
        // them clash, not the template.
        ui->smsCheckDiffTemplate1->setCurrentIndex(2);
        ui->smsCheckDiff0->setValue(5);
        ui->smsCheckDiff1->setValue(5);
        // The host counts its writes, so an equal number after the click proves that the refused
        // save stored nothing, not even the fields that were in order.
        const int writes = m_station->host.writes;
        ui->buttonSave->click();
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Punasega märgistatud väljad ei tohi sisaldada sama väärtust."));
        QCOMPARE(page.highlightCount(), 2);
        QCOMPARE(m_station->host.writes, writes);
        // With one row off the same days pass.
        ui->smsCheckDiffTemplate1->setCurrentIndex(0);
        QCOMPARE(page.highlightCount(), 0);
        // The second pair compares checkDiff with checkDiff1 as long as the latter is ticked: 6
        // and 6 are refused and framed, and taking the tick off lets the same numbers pass.
        ui->checkDiffEnabled1->setChecked(true);
        ui->checkDiff->setValue(6);
        ui->checkDiff1->setValue(6);
        ui->buttonSave->click();
        QCOMPARE(page.highlightCount(), 2);
        ui->checkDiffEnabled1->setChecked(false);
        ui->buttonSave->click();
        QVERIFY(!ui->buttonSave->isEnabled());

        // Every key of the page, firm-wide.
        QStringList keys;
        {
            // The map is read directly here, so the host's own mutex is held meanwhile; the inner
            // block releases it before the host's methods are called again.
            QMutexLocker lock(&m_station->host.mutex);
            for (auto it = m_station->host.levels[0].cbegin(); it != m_station->host.levels[0].cend(); ++it) {
                if (it.key().startsWith("SMSSettings/"))
                    keys << QString::fromUtf8(it.key());
            }
        }
        // Counts all keys with the page's prefix, including the two set at the start of the case.
        // A setting added to the page or taken from it changes this number.
        QCOMPARE(keys.size(), 73);
        shot(&page, "settings");
        QVERIFY(m_station->host.levels[1].isEmpty() && m_station->host.levels[2].isEmpty());
        QCOMPARE(m_station->host.value("SMSSettings/msgSendTime", 0, QVariant()).toString(), QStringLiteral("10:00"));
        // The field shows 6, but with its tick off the stored interval is 0, the same form from
        // which the page read it as switched off when loading.
        QCOMPARE(m_station->host.value("SMSSettings/checkDiff1", 0, QVariant()).toInt(), 0);
        QCOMPARE(m_station->host.value("SMSSettings/smsCheckDiff0Enabled", 0, QVariant()).toInt(), 1);
        // What is stored is the template's id, taken from column 0 of the box's model, and not the
        // position 1 that was chosen.
        QCOMPARE(m_station->host.value("SMSSettings/smsCheckDiff0Template", 0, QVariant()).toInt(),
                 ui->smsCheckDiffTemplate0->model()->index(1, 0).data().toInt());
        QCOMPARE(m_station->host.value("SMSSettings/reminderClinics", 0, QVariant()).toString(), QString());

        // Without the link nothing is stored and the change stays to be saved.
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QTRY_VERIFY(m_station->socket->linkState() != Socket::Connected);
        ui->sendTime->setTime(QTime(9, 30));
        QVERIFY(ui->buttonSave->isEnabled());
        // Taken after the change of the hour and before the click, so the comparison covers
        // exactly what the save without a link does.
        const int before = m_station->host.writes;
        const int shown = boxes.boxes.size();
        ui->buttonSave->click();
        QCOMPARE(boxes.boxes.size(), shown + 1);
        QCOMPARE(boxes.boxes.last().text, LinkTexts::linkDown());
        QCOMPARE(m_station->host.writes, before);
        // The button stays enabled because the change to 9:30 is still unsaved, while the stored
        // hour remains 10:00.
        QVERIFY(ui->buttonSave->isEnabled());
        QCOMPARE(m_station->host.value("SMSSettings/msgSendTime", 0, QVariant()).toString(), QStringLiteral("10:00"));
    }

    // Marks that will not be replaced are warned about, and the warning goes away with them. The
    // same tab also shows a notice when its language has no recipients.
    void massMessageTags()
    {
        // Every occurrence is returned, in text order and with repeats, so the unknown mark used
        // twice comes twice. The three known marks are left out, and braces with spaces inside are
        // not taken for a mark.
        QCOMPARE(MassMessageTabWidget::unsupportedTags(QStringLiteral("{nimi} ja {pfirst} {plast} {kp} {nimi} { pfirst }")),
                 (QStringList{QStringLiteral("{nimi}"), QStringLiteral("{nimi}")}));
        MassMessageTabWidget tab;
        tab.form()->text->setPlainText(QStringLiteral("Tere {nimi}, {nimi}!"));
        QVERIFY(!tab.form()->badTagsLabel->isHidden());
        QCOMPARE(tab.form()->badTagsLabel->text(), QStringLiteral("Sõnumis kasutatud märke <b>{nimi}, {nimi}</b> ei asendata reaalsete andmetega!"));
        // The marks are counted as typed: five characters up to the first mark, 6 and 6 for the
        // two marks, two between them and one at the end make 20.
        QCOMPARE(tab.form()->charCount->text(), QStringLiteral("20"));
        tab.form()->text->setPlainText(QStringLiteral("Tere {pfirst}!"));
        QVERIFY(tab.form()->badTagsLabel->isHidden());
        tab.setRecipientCount(0);
        QVERIFY(!tab.form()->nobodyLabel->isHidden());
        tab.setRecipientCount(3);
        QVERIFY(tab.form()->nobodyLabel->isHidden());
    }

    // Criteria left at their neutral value must not appear in the message at all, so the sets of
    // keys are compared, not just the values. The clinic key is the exception: it is present even
    // when no clinic is chosen.
    void massMessageParameters()
    {
        // Clinics and doctors are put into the models before the page is built, as the page takes
        // its lists from them.
        massMessageClinics();
        MassMessageWidget page;
        Ui::MassMessage *ui = page.form();
        Data::MassMessage message = page.buildMassMessage();
        QStringList keys = message.parameters().keys();
        QCOMPARE(keys, QStringList{QStringLiteral("target_clinics")});
        QVERIFY(message.parameters().value(QStringLiteral("target_clinics")).value<Data::ClinicIdList>().isEmpty());
        QCOMPARE(message.text().size(), 5);
        // Selects the first row through the selection model, as a click would. That row turns out
        // to be clinic 2, although the company with id 1 was set first.
        ui->clinicListView->selectionModel()->select(ui->clinicListView->model()->index(0, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(ui->patientGroupBox->isEnabled());
        // An age from 0 excludes nobody and so yields no minimum key, while the upper limit of 65
        // is sent; the first entry of the country box adds no key either.
        ui->ageFrom->setText(QStringLiteral("0"));
        ui->ageTo->setText(QStringLiteral("65"));
        ui->country->setCurrentIndex(0);
        ui->multiDocCombo->setSelected(QList<quint32>{5, 2});
        message = page.buildMassMessage();
        keys = message.parameters().keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("target_age_max"), QStringLiteral("target_clinics"),
                                    QStringLiteral("target_visit_doc")}));
        QCOMPARE(message.parameters().value(QStringLiteral("target_age_max")).toInt(), 65);
        // The doctors were selected as 5 and 2 and are sent as one string in ascending order.
        QCOMPARE(message.parameters().value(QStringLiteral("target_visit_doc")).toString(), QStringLiteral("2,5"));
        QCOMPARE(message.parameters().value(QStringLiteral("target_clinics")).value<Data::ClinicIdList>(), Data::ClinicIdList{2});
        // The visit keys come only with their group.
        ui->visitGroupBox->setChecked(true);
        ui->visitOutRadioButton->setChecked(true);
        message = page.buildMassMessage();
        QCOMPARE(message.parameters().value(QStringLiteral("target_visit_date_in")).toBool(), false);
        QCOMPARE(message.parameters().value(QStringLiteral("target_visit_date_max")).toDate(), Now.date());
        QVERIFY(message.parameters().contains(QStringLiteral("target_visit_date_min")));
        // The period cannot be turned round.
        QCOMPARE(ui->visitFrom->maximumDate(), Now.date());
    }

    // Goes from counting to sending on a real connection: a count without a clinic, one that is
    // cancelled, two in quick succession, then the preview and the message that reaches the
    // server.
    void massMessageCountAndSend()
    {
        startServer(Data::User::ReceptionLevel);
        m_link->server->run([](DevServer &, Store &store) { seedDemoPatients(store); });
        massMessageClinics();
        RecordingNotifier boxes;
        MassMessageWidget page;
        page.setLink(m_station->socket.get());
        Ui::MassMessage *ui = page.form();
        // No clinic: none, and the reason.
        ui->patientCountButton->click();
        QTRY_VERIFY(!ui->patientCountLabel->isHidden());
        QCOMPARE(ui->patientCountLabel->text(), QStringLiteral("Valitud kriteeriumitele vastab 0 patsienti\nKliiniku valik tegemata!"));
        QVERIFY(!ui->previewButton->isEnabled());
        QVERIFY(!page.languageTab(0)->form()->nobodyLabel->isHidden());

        ui->clinicListView->selectionModel()->select(ui->clinicListView->model()->index(0, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A new selection hides the count at once, because the number shown belonged to the former
        // criteria.
        QVERIFY(ui->patientCountLabel->isHidden());
        page.languageTab(0)->form()->text->setPlainText(QStringLiteral("Tere {pfirst}! Kliinik on 24.12 suletud."));
        // A count cancelled is not shown when it comes.
        holdFrames(true);
        ui->patientCountButton->click();
        page.cancelPreviewLoading();
        holdFrames(false);
        // After this round trip the held answer has arrived too, so a label that is still hidden
        // shows that the cancelled count was dropped.
        QVERIFY(LinkFixture::roundTrip(Socket::instance()));
        QVERIFY(ui->patientCountLabel->isHidden());
        // A second count supersedes the first.
        ui->ageTo->setText(QStringLiteral("1"));
        // The first count is limited to an age of at most 1 and the second has no limit. Both are
        // under way together, and the label has to end up with the second one's number.
        ui->patientCountButton->click();
        ui->ageTo->clear();
        ui->patientCountButton->click();
        QTRY_VERIFY(!ui->patientCountLabel->isHidden());
        // The label may already be right while an answer is still to come; the round trip lets it
        // in before the text is read, so a late first answer could not go unnoticed.
        QVERIFY(LinkFixture::roundTrip(Socket::instance()));
        QVERIFY(ui->patientCountLabel->text().startsWith(QStringLiteral("Valitud kriteeriumitele vastab ")));
        QVERIFY(!ui->patientCountLabel->text().contains(QStringLiteral("vastab 0 ")));
        QVERIFY(ui->previewButton->isEnabled());
        QVERIFY(page.languageTab(0)->form()->nobodyLabel->isHidden());
        page.resize(1029, 701);
        shot(&page, "massmessage");

        // The preview, then "Saada".
        QVariantMap previewed;
        // The hook runs in place of the dialog's own event loop, which would wait for a user. The
        // dialog is read inside it and the values are copied out, so that nothing below needs the
        // pointer.
        MassMessageWidget::setPreviewRun([&](MassMessagePreviewDialog *dialog) {
            previewed[QStringLiteral("patients")] = dialog->form()->patientCountLabel->text();
            previewed[QStringLiteral("tabs")] = dialog->form()->tabWidget->count();
            previewed[QStringLiteral("first")] = dialog->form()->tabWidget->tabText(0);
            previewed[QStringLiteral("text")] = dialog->form()->textEst->text();
            dialog->on_sendButton_clicked();
            return dialog->choice();
        });
        ui->previewButton->click();
        QTRY_COMPARE(boxes.boxes.size(), 1);
        // The hook refers to the local map above, so it is removed before the case ends and the
        // map is gone.
        MassMessageWidget::setPreviewRun({});
        QVERIFY(previewed.value(QStringLiteral("first")).toString().startsWith(QStringLiteral("Eesti (")));
        // The preview shows the text with the mark filled in, while the message sent further down
        // still holds the mark itself.
        QVERIFY(!previewed.value(QStringLiteral("text")).toString().contains(QStringLiteral("{pfirst}")));
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Massipostitus"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Sõnumid on lisatud saatmisjärjekorda. Saatmine algab peatselt."));
        QVERIFY(page.languageTab(0)->text().isEmpty());
        // Sending empties the form and drops the clinic selection too, and without a clinic the
        // patient group is disabled again.
        QVERIFY(!ui->patientGroupBox->isEnabled());
        const QList<Data::Request> sent = m_link->server->requests(Data::MassMessageType);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().action(), int(Data::AddAction));
        QCOMPARE(sent.first().parameter(QStringLiteral("data")).value<Data::MassMessage>().text().value(Data::EstonianLanguage),
                 QStringLiteral("Tere {pfirst}! Kliinik on 24.12 suletud."));
    }

    // A count is shown whatever bytes its request's id holds. Ids are random: counts are asked
    // until one id began with a zero byte (one in 256), each count's answer awaited and shown.
    void massMessageCountWhateverItsId()
    {
        startServer(Data::User::ReceptionLevel);
        massMessageClinics();
        MassMessageWidget page;
        page.setLink(m_station->socket.get());
        Ui::MassMessage *ui = page.form();
        bool zeroFirst = false;
        // The limit only keeps a broken run from going on for ever: the chance that none of 4000
        // random ids begins with a zero byte is about one in six million.
        for (int asked = 0; asked < 4000 && !zeroFirst; ++asked) {
            // A changed criterion hides the last count.
            ui->ageFrom->setText(QString::number(asked % 2 + 1));
            // The age changes between 1 and 2 from round to round, so there is a real change each
            // time. The hidden label makes sure that the wait below sees the new answer and not
            // the last one.
            QVERIFY(ui->patientCountLabel->isHidden());
            ui->patientCountButton->click();
            QVERIFY2(LinkFixture::waitFor([&] { return !ui->patientCountLabel->isHidden(); }),
                     qPrintable(QStringLiteral("count %1 not shown, its id %2")
                                    .arg(asked)
                                    .arg(QString::fromLatin1(
                                        m_link->server->requests(Data::MassMessagePreviewType).last().hash().toHex()))));
            // The character is compared as one byte, where a zero given as a string would be an
            // empty prefix and match any id.
            zeroFirst = m_link->server->requests(Data::MassMessagePreviewType).last().hash().startsWith('\0');
        }
        QVERIFY(zeroFirst);
    }

    // A count or preview that does not come is no group of nobody: the user reads that it failed.
    void massMessageCountWithoutTheLink()
    {
        startServer(Data::User::ReceptionLevel);
        massMessageClinics();
        RecordingNotifier boxes;
        MassMessageWidget page;
        page.setLink(m_station->socket.get());
        Ui::MassMessage *ui = page.form();
        int previews = 0;
        // Counts how often a preview would open; it refers to a local variable and is therefore
        // taken out again at the end of the case.
        MassMessageWidget::setPreviewRun([&](MassMessagePreviewDialog *) { ++previews; return 0; });
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QTRY_VERIFY(m_station->socket->linkState() != Socket::Connected);
        ui->patientCountButton->click();
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Andmete laadimine ebaõnnestus"));
        QVERIFY(ui->patientCountLabel->isHidden());
        QVERIFY(page.overlay()->isHidden());
        // Without a count the button is disabled and a click on it would do nothing, so it is
        // enabled by hand to reach the preview's own failure path.
        ui->previewButton->setEnabled(true);
        ui->previewButton->click();
        QTRY_COMPARE(boxes.boxes.size(), 2);
        QCOMPARE(previews, 0);
        MassMessageWidget::setPreviewRun(nullptr);
    }

    // Fills the dialog with an answer made by hand. The counts per language, not the texts, decide
    // which pages stay: 12 and 2 make the 14 patients, Russian has no count and English has
    // readers but no text.
    void massMessagePreview()
    {
        MassMessagePreviewDialog dialog;
        Data::LanguageMap texts{{Data::EstonianLanguage, QStringLiteral("Tere Mari!")}, {Data::RussianLanguage, QStringLiteral("Привет")}};
        Data::LanguageMapToInt counts{{Data::EstonianLanguage, 12}, {Data::EnglishLanguage, 2}};
        dialog.fillPreview({{QStringLiteral("patientCount"), 14}, {QStringLiteral("smsCount"), 0},
                            {QStringLiteral("text"), QVariant::fromValue(texts)},
                            {QStringLiteral("languageCounts"), QVariant::fromValue(counts)}});
        Ui::MassMessagePreview *ui = dialog.form();
        QCOMPARE(ui->patientCountLabel->text(), QStringLiteral("14 patsienti"));
        QCOMPARE(ui->messageCountLabel->text(), QStringLiteral("0 sõnumit"));
        // Russian has a text but no one to read it: its page goes.
        QCOMPARE(ui->tabWidget->count(), 2);
        QCOMPARE(ui->tabWidget->tabText(0), QStringLiteral("Eesti (12)"));
        QCOMPARE(ui->tabWidget->tabText(1), QStringLiteral("Inglise (2)"));
        QCOMPARE(ui->textEst->text(), QStringLiteral("Tere Mari!"));
        // A language with recipients keeps its page even without a text, and the page says that
        // nothing will be sent in it.
        QCOMPARE(ui->textEng->text(), QStringLiteral("Antud keeles sõnumeid ei saadeta, kuna puudub tekst"));
        // There is nothing to send with 0 messages, whatever the number of patients. The choice
        // starts at 0 and cancelling makes it 1.
        QVERIFY(!ui->sendButton->isEnabled());
        QCOMPARE(dialog.choice(), 0);
        dialog.on_cancelButton_clicked();
        QCOMPARE(dialog.choice(), 1);
    }

    void massMessageRefused()
    {
        // A doctor may not send mass messages: the stand-in refuses and the form stays.
        startServer(Data::User::DoctorLevel);
        RecordingNotifier boxes;
        MassMessageWidget page;
        page.setLink(m_station->socket.get());
        page.languageTab(0)->form()->text->setPlainText(QStringLiteral("Tere"));
        Data::Response preview(Data::MassMessagePreviewType);
        // The hook answers 2, the choice that stands for sending, so the message really goes out
        // and the refusal comes from the server.
        MassMessageWidget::setPreviewRun([](MassMessagePreviewDialog *dialog) {
            dialog->on_sendButton_clicked();
            return 2;
        });
        // The slot is called directly because the preview button opens only after a count with
        // recipients, and this case makes none.
        page.on_previewButton_clicked();
        QTRY_VERIFY(!m_link->server->requests(Data::MassMessagePreviewType).isEmpty());
        QTRY_COMPARE(boxes.boxes.size(), 1);
        MassMessageWidget::setPreviewRun({});
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Sõnumite saatmisel esines viga"));
        QCOMPARE(page.languageTab(0)->text(), QStringLiteral("Tere"));
    }

    // A message is sent when automatic messages are on and at least one way is complete: SMS needs
    // its flag, a phone number and a due reminder, e-mail its flag and a due reminder. The rows
    // take these conditions away one at a time or together.
    void autoMessageCheck_data()
    {
        QTest::addColumn<bool>("autoMsg");
        QTest::addColumn<bool>("remindSms");
        QTest::addColumn<QByteArray>("phone");
        QTest::addColumn<bool>("remindEmail");
        QTest::addColumn<bool>("smsDue");
        QTest::addColumn<bool>("emailDue");
        QTest::addColumn<bool>("sends");
        QTest::newRow("off") << false << true << QByteArray("5123") << true << true << true << false;
        QTest::newRow("sms flag without phone") << true << true << QByteArray() << false << true << true << false;
        QTest::newRow("sms") << true << true << QByteArray("5123") << false << true << false << true;
        QTest::newRow("e-mail first") << true << false << QByteArray() << true << false << true << true;
        // The patient wants both and e-mail is not due; the answer must not stop there but go on
        // to the SMS, which is due.
        QTest::newRow("e-mail not due, sms decides") << true << true << QByteArray("5123") << true << true << false << true;
        QTest::newRow("neither due") << true << true << QByteArray("5123") << true << false << false << false;
    }
    void autoMessageCheck()
    {
        QFETCH(bool, autoMsg);
        QFETCH(bool, remindSms);
        QFETCH(QByteArray, phone);
        QFETCH(bool, remindEmail);
        QFETCH(bool, smsDue);
        QFETCH(bool, emailDue);
        QFETCH(bool, sends);
        m_fixture->host.set("SMSSettings/autoMsg", autoMsg);
        // A visit in three days; "due" means a reminder two days before, not yet passed.
        m_fixture->host.set("SMSSettings/smsCheckBox_1", smsDue);
        // The visit is on 17 March, so two days before it is 15 March, still ahead of the 14th.
        // The number is the same in all rows; whether a reminder is due is decided by its check
        // box alone.
        m_fixture->host.set("SMSSettings/smsSpinBox_1", 2);
        m_fixture->host.set("SMSSettings/emailCheckBox_1", emailDue);
        m_fixture->host.set("SMSSettings/emailSpinBox_1", 2);
        Data::Patient patient;
        patient.setCommonId(9);
        patient.setRemindSMS(remindSms);
        patient.setCell(phone);
        patient.setRemindEmail(remindEmail);
        patient.setEmail("mari.tamm@example.ee");
        Data::Appoint appoint(1, Now.date().addDays(3), patient);
        QCOMPARE(AutoMessageCheck::instance().willSendAutoMessage(appoint), sends);
        // "Today" is the server's: a visit that is past by the server's clock gets nothing.
        m_fixture->host.serverTime = Now.addDays(10);
        // The clock now says 24 March and the visit of the 17th is past, so even the rows that
        // sent before must say no.
        QVERIFY(!AutoMessageCheck::instance().willSendAutoMessage(appoint));
    }

private:
    // With ZUVELO_MESSAGING_SHOTS naming a folder, the pages are saved there as pictures to look at.
    static void shot(QWidget *widget, const char *name)
    {
        // With the variable unset the folder is empty and no picture is made, so a normal run
        // writes nothing.
        const QString folder = qEnvironmentVariable("ZUVELO_MESSAGING_SHOTS");
        if (!folder.isEmpty())
            widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    // Sets up a company with id 1, a clinic with id 2 and two doctors, 2 and 5, who both belong to
    // clinic 2. The clinics are set before the model is told to select, which is what brings them
    // into its rows.
    static void massMessageClinics()
    {
        Data::Clinic company;
        company.setId(1);
        company.setName(QStringLiteral("Demo Hambaravi OÜ"));
        Data::Clinic centre;
        centre.setId(2);
        centre.setName(QStringLiteral("Kesklinna kliinik"));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{company, centre}));
        Model::instance()->clinicListModel()->select();
        Data::User mari;
        mari.setId(2);
        mari.setFirstName(QStringLiteral("Mari"));
        mari.setLastName(QStringLiteral("Maasikas"));
        mari.setLevel(Data::User::DoctorLevel);
        mari.setClinics({2});
        // A copy, so the second doctor shares surname, level and clinics with the first; only the
        // id and the first name are replaced.
        Data::User tiina = mari;
        tiina.setId(5);
        tiina.setFirstName(QStringLiteral("Tiina"));
        Model::instance()->doctorListModel()->setUsers({mari, tiina});
    }

    // Made through fromJson, the way a message from the server is read. The id is widened to
    // qint64 because QJsonValue has no constructor for an unsigned number and the call would be
    // ambiguous.
    static Data::MassMessage massMessage(quint32 id, const QDateTime &time)
    {
        Data::MassMessage message;
        message.fromJson(QJsonObject{{QStringLiteral("id"), qint64(id)}, {QStringLiteral("cBy"), 2},
                                     {QStringLiteral("cTime"), Data::toJsonValue(time)}});
        return message;
    }

    // While held, the stand-in reads no frame of its connections: a request sent meanwhile is
    // answered after its release, in order, so that its answer surely comes after a cancel.
    void holdFrames(bool hold)
    {
        // The sessions belong to the server, so they are reached inside its run; all of them are
        // held or released, so it does not matter which one is the client's.
        m_link->server->run([hold](DevServer &server, Store &) {
            for (ServerSession *session : server.sessions())
                hold ? session->holdFrames() : session->releaseFrames();
        });
    }

    // The order matters: the user, the clock and the handlers must be in place before the Station
    // connects, since its constructor logs in with this user at once. The level goes to both sides
    // so that client and server agree on the rights.
    void startServer(qint32 level = Data::User::DoctorLevel)
    {
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), level);
        m_link->server->run([](DevServer &server, Store &) {
            server.setClock([] { return Now; });
            installMessages(server);
            installMessageTemplates(server);
            installMassMessages(server);
        });
        m_station = std::make_unique<Station>(*m_link, level);
    }

    // Declared in the order in which they are made, so that even without cleanup the client would
    // be destroyed before the server and the server before the host fixture.
    std::unique_ptr<CalendarFixture> m_fixture;
    std::unique_ptr<LinkFixture> m_link;
    std::unique_ptr<Station> m_station;
    // Neither this list nor m_opened is emptied between cases. massMessageOutsideThePeriod counts
    // on exactly one question and attachments on exactly one opened file, so a case placed before
    // them must not add to these lists.
    QStringList m_questions;
    QStringList m_opened;
    // What the question hook returns. It also outlasts a case, so a case that sets it to No has to
    // set it back to Yes, as massMessageOutsideThePeriod does.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

QTEST_MAIN(TestCommunication)
#include "tst_communication.moc"
