// Notices between users: the thread model, the sliding list with its badge and tray texts, the
// receiver tree, the composer, the tray notifier, and threads travelling between two signed-in
// workstations through the stand-in.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/kit/questions.h"
#include "client/src/link/linktexts.h"
#include "client/src/messaging/broadcastmessagedialog.h"
#include "client/src/messaging/notification.h"
#include "client/src/messaging/notificationlist.h"
#include "client/src/messaging/notificationmodel.h"
#include "client/src/messaging/notificationreceivers.h"
#include "client/src/messaging/notificationwidget.h"
#include "devserver/notices.h"
#include "devserver/server.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_broadcastmessagedialog.h"
#include "ui_notificationlist.h"
#include "ui_notificationwidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

namespace {

// The level matters most here: it decides which receiver group a user falls into, whether the tray
// names the sender, and who may open a treatment card.
Data::User staff(qint32 id, const char *first, const char *last, qint32 level)
{
    Data::User user;
    user.setId(id);
    user.setFirstName(QString::fromUtf8(first));
    user.setLastName(QString::fromUtf8(last));
    user.setLevel(level);
    return user;
}

// Mari a doctor of speciality S1 in clinic 2; Kati at the reception; Jaan a manager of S1 in no
// clinic; Tiina a doctor of an unknown speciality; Peeter of group 0 and Rein deleted are never
// receivers.
void staffTables()
{
    // The users go in first, since the statements after this change rows that must already exist.
    // Speciality and the deleted mark are then set in SQL directly.
    Model::instance()->doctorListModel()->setUsers({staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), staff(3, "Kati", "Karu", Data::User::ReceptionLevel),
                                                    staff(4, "Jaan", "Tamm", Data::User::ManagerLevel), staff(5, "Tiina", "Tamm", Data::User::DoctorLevel),
                                                    staff(6, "Peeter", "Paju", 0), staff(7, "Rein", "Raud", Data::User::DoctorLevel)});
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("UPDATE DoctorList SET speciality='S1' WHERE id IN (2,4)")));
    // X9 is missing from the code table filled below, so Tiina belongs to the group for other
    // specialities.
    QVERIFY(query.exec(QStringLiteral("UPDATE DoctorList SET speciality='X9' WHERE id=5")));
    QVERIFY(query.exec(QStringLiteral("UPDATE DoctorList SET deleted=1 WHERE id=7")));
    // The table is emptied first, so that the memberships are exactly the three inserted next.
    // Kati and Jaan have none and must still appear as receivers.
    QVERIFY(query.exec(QStringLiteral("DELETE FROM DoctorClinicList")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorClinicList (userId, clinicId) VALUES (2, 2), (5, 2), (7, 2)")));
    // The two names differ only in the first letter's case. No user has S2, so the receiver tree
    // must show one group, under the name of S1.
    ModelFixture::codeTable(QStringLiteral("specialities"), 1, {{"S1", "Hambaarst"}, {"S2", "hambaarst"}});
    // The result is not checked, and the table is dropped because init() runs this for each test.
    // Topics 1 and 3 exist; 0 and 99 are used elsewhere as topics without a name.
    query.exec(QStringLiteral("DROP TABLE IF EXISTS messageTopic"));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE messageTopic (id CHAR, topic CHAR)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO messageTopic VALUES ('1', 'Meeldetuletus'), ('3', 'Patsient')")));
}

// The entry id defaults to 1, which is enough for threads of one entry. threadView() numbers its
// entries itself.
Data::Message::MessageData entry(quint32 from, const QString &text, const QDateTime &time, quint32 id = 1)
{
    Data::Message::MessageData data;
    data.messageId = id;
    data.fromId = from;
    data.message = text;
    data.time = time;
    return data;
}

// In threads that arrive, flag 1 is unread, 2 is read and 4 takes the thread off the list. The
// receivers are fixed at Mari and Kati, and topic 1 is Meeldetuletus.
Data::Message noticeThread(quint32 id, quint8 flag, const QList<Data::Message::MessageData> &entries, quint16 topic = 1)
{
    Data::Message message;
    message.setId(id);
    message.setFlag(flag);
    message.setTopicId(topic);
    message.setData(Data::Message::DataList(entries));
    message.setReceivers({2, 3});
    return message;
}

// The clock of the fixture and of the stations, so that "within a day" and the expected texts do
// not depend on when the tests run.
const QDateTime NoticesNow(QDate(2026, 3, 4), QTime(10, 0));

// The tray messages shown meanwhile.
struct TrayLog
{
    // The two lists grow together: the time at a position belongs to the text at the same
    // position.
    QStringList texts;
    QList<int> times;
    // Replaces the function that shows tray messages for the whole program. The function keeps a
    // pointer to this object, so the log must stay where it was created and must outlive whatever
    // it records.
    TrayLog()
    {
        Notification::setMessageShower([this](const QString &title, const QString &text, int msecs) {
            // A wrong title fails the test and leaves the function here, so that message is not
            // logged.
            QCOMPARE(title, QStringLiteral("Zuvelo"));
            texts << text;
            times << msecs;
        });
    }
    // Takes the function out again; otherwise a later tray message would write into a log that no
    // longer exists.
    ~TrayLog() { Notification::setMessageShower({}); }
};

// The user role of column 0 carries the whole thread, so the ids can be read in the order in which
// the view shows the rows.
QList<int> rowIds(const NotificationModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row, 0).data(Qt::UserRole).value<Data::Message>().id();
    return ids;
}

// The bare notice records a workstation wrote, in order.
QList<Data::Message> writtenNotices(DevServerThread &server)
{
    QList<Data::Message> notices;
    for (const QVariant &value : server.received()) {
        // Requests for threads arrive as message lists, which have another type id, and are left
        // out here. What remains is the single notices: new ones, replies and changes of flag.
        if (value.userType() == Data::MessageMetaTypeId)
            notices << value.value<Data::Message>();
    }
    return notices;
}

// A signed-in workstation of one user on the stand-in.
struct NoticeStation
{
    // Declared before the socket, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the socket goes first.
    CalendarHost host;
    std::unique_ptr<Socket> socket;

    // The user must already be known to the server under this name, through startServer() or
    // addUser(). The constructor returns only after the sign-in has succeeded or a wait has failed
    // the test.
    NoticeStation(LinkFixture &link, const Data::User &user, const QString &name)
    {
        // The settings are copied from the link fixture, so that the station connects the way the
        // fixture is set up.
        host.settings = link.host.settings;
        host.currentUser = user;
        host.serverTime = NoticesNow;
        socket = std::make_unique<Socket>(&host);
        socket->start();
        // The sign-in is sent only on a standing link, so the connection is waited for first.
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(name, QStringLiteral("zuvelo"));
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }
};

} // namespace

// Tests of the model or of a form use just the calendar fixture. Those that need a server call
// startServer() and then create one NoticeStation for each signed-in user.
class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        // The clock and the user are set on the new host before a test creates models or dialogs,
        // which read them. By default Mari, a doctor, is the one at the workstation.
        m_fixture->host.serverTime = NoticesNow;
        m_fixture->host.currentUser = staff(2, "Mari", "Maasikas", Data::User::DoctorLevel);
        staffTables();
        // Questions are answered from m_answer and noted as title, bar, text, so no modal box can
        // stop the test. Information boxes that go through the same hook are noted too.
        Questions::setAsk([this](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            m_questions << title + QLatin1Char('|') + text;
            return m_answer;
        });
        // Set again for each test, because marksAndRemovalGoToTheServer() changes it to No on the
        // way.
        m_answer = QMessageBox::Yes;
        m_questions.clear();
    }
    void cleanup()
    {
        // These hooks are shared by the whole program, and some hold references to this object or
        // to local variables of a test. They are put back to empty before anything they point to
        // could be used again.
        Questions::setAsk({});
        NotificationList::setThreadOpener({});
        NotificationWidget::setCloseQuestion({});
        NotificationHooks::installed() = NotificationHooks();
        // The server goes before the calendar fixture. The stations are local to their tests and
        // are gone by now.
        m_link.reset();
        m_fixture.reset();
    }

    void modelRows_data()
    {
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("shown");
        // 23 hours before 10:00 on 4 March is 11:00 the day before. It is another date but less
        // than a day ago, so only the time is shown.
        QTest::newRow("within a day") << false << NoticesNow.addSecs(-23 * 3600) << "11:00";
        // Older entries show the date too. The model's second argument decides whether date and
        // time are parted by a line break or by a blank.
        QTest::newRow("older, two lines") << false << QDateTime(QDate(2026, 3, 2), QTime(8, 5)) << "02.03.2026\n08:05";
        QTest::newRow("older, one line") << true << QDateTime(QDate(2026, 3, 2), QTime(8, 5)) << "02.03.2026 08:05";
    }
    void modelRows()
    {
        QFETCH(bool, singleLine);
        QFETCH(QDateTime, time);
        QFETCH(QString, shown);
        NotificationModel model(nullptr, singleLine);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A row is added empty and then filled through setData(), the two steps by which a thread
        // gets into the model.
        QVERIFY(model.insertRows(0, 1));
        QVERIFY(model.setData(model.index(0, 0), QVariant::fromValue(noticeThread(5, 1, {entry(2, QStringLiteral("Tere"), time)}))));
        QCOMPARE(model.index(0, 1).data().toString(), shown);
        // The tooltip always has the full date, also for the row that shows only the time, and the
        // edit role returns the time itself.
        QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole).toString(), time.toString(QStringLiteral("dd:MM:yyyy hh:mm")));
        QCOMPARE(model.index(0, 1).data(Qt::EditRole).toDateTime(), time);
        // The single-line form leaves out the topic, which otherwise takes the second line.
        QCOMPARE(model.index(0, 0).data().toString(),
                 singleLine ? QStringLiteral("Saatja: Mari Maasikas") : QStringLiteral("Saatja: Mari Maasikas\nMeeldetuletus"));
        // Column 2 is the unread mark, true for flag 1. It has no header text, as the last check
        // shows.
        QCOMPARE(model.index(0, 2).data().toBool(), true);
        // 75 is the bold weight, used for unread threads. modelDescriptions() expects 50, the
        // normal weight, for a read one.
        QCOMPARE(model.index(0, 1).data(Qt::FontRole).value<QFont>().weight(), 75);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Teatis"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Aeg"));
        QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    }

    void modelDescriptions()
    {
        NotificationModel model(nullptr, false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Topic 3 is the one about patients. A thread of this topic with a patient names the
        // patient in the first line instead of the sender.
        Data::Message withPatient = noticeThread(1, 2, {entry(2, QStringLiteral("a"), NoticesNow)}, 3);
        Data::Patient patient;
        patient.setCommonId(9);
        patient.setFirstName(QStringLiteral("Grete"));
        patient.setLastName(QStringLiteral("Tamm"));
        withPatient.setPatient(patient);
        Data::Message nameless = withPatient;
        nameless.setId(2);
        // The topic stays, but the patient has no name, so the first line goes back to the sender.
        nameless.setPatient(Data::Patient());
        // No entries: no time, no sender, no crash.
        const Data::Message empty = noticeThread(3, 1, {}, 99);
        QVERIFY(model.insertRows(0, 3));
        model.setData(model.index(0, 0), QVariant::fromValue(withPatient));
        model.setData(model.index(1, 0), QVariant::fromValue(nameless));
        model.setData(model.index(2, 0), QVariant::fromValue(empty));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Patsient: Grete Tamm\nPatsient"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Saatja: Mari Maasikas\nPatsient"));
        // With no entry to take a sender from and topic 99 missing from the table, both lines are
        // empty, and so is the line break between them.
        QCOMPARE(model.index(2, 0).data().toString(), QString());
        QVERIFY(!model.index(2, 1).data().isValid());
        QCOMPARE(model.index(0, 1).data(Qt::FontRole).value<QFont>().weight(), 50);
    }

    void modelSorting()
    {
        NotificationModel model(nullptr, false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.insertRows(0, 3));
        // The times are one minute ago, now and two minutes ago for threads 1, 2 and 3. Newest
        // first is therefore 2, 1, 3.
        model.setData(model.index(0, 0), QVariant::fromValue(noticeThread(1, 1, {entry(2, QStringLiteral("a"), NoticesNow.addSecs(-60))})));
        model.setData(model.index(1, 0), QVariant::fromValue(noticeThread(2, 1, {entry(3, QStringLiteral("b"), NoticesNow)}, 0)));
        model.setData(model.index(2, 0), QVariant::fromValue(noticeThread(3, 1, {entry(4, QStringLiteral("c"), NoticesNow.addSecs(-120))}, 0)));
        // The persistent index is bound to thread 2 and must move with it: row 0 when sorted
        // downwards, row 2 when sorted upwards. A sort that did not update such indexes would make
        // a view's selection jump to other threads.
        QPersistentModelIndex newest(model.index(1, 0));
        model.sort(1, Qt::DescendingOrder);
        QCOMPARE(rowIds(model), (QList<int>{2, 1, 3}));
        QCOMPARE(newest.row(), 0);
        model.sort(1, Qt::AscendingOrder);
        QCOMPARE(rowIds(model), (QList<int>{3, 1, 2}));
        QCOMPARE(newest.row(), 2);
        // The spy keeps the signal's arguments: their types are registered.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        // All three threads are unread, so column 2 gives no difference between them and the
        // earlier order 3, 1, 2 must stay. The layout change is still announced, once.
        model.sort(2, Qt::AscendingOrder);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(rowIds(model), (QList<int>{3, 1, 2}));
        // Column 0 sorts by its text, so Jaan comes before Kati and Mari. Thread 3 has topic 0,
        // which has no name, and its text is the sender line alone.
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Saatja: Jaan Tamm"));
        QVERIFY(model.removeRows(0, 2));
        // One row is left, so a request to remove two is refused as a whole and the row stays.
        QVERIFY(!model.removeRows(0, 2));
        QCOMPARE(rowIds(model).size(), 1);
    }

    // The Estonian noun changes with the number, teade for one and teadet for two, hence a row for
    // each. With nothing unread there is no tray message at all.
    void firstListSummary_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QStringList>("tray");
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("one") << 1 << QStringList{QStringLiteral("Teil on 1 lugemata teade")};
        QTest::newRow("two") << 2 << QStringList{QStringLiteral("Teil on 2 lugemata teadet")};
    }
    void firstListSummary()
    {
        QFETCH(int, unread);
        QFETCH(QStringList, tray);
        TrayLog log;
        // Created without a socket, so the list lives only on what is passed to notification(),
        // which takes a whole list as well as a single thread.
        NotificationList list(nullptr, nullptr);
        QAction action(QStringLiteral("Teated"));
        list.addAction(&action);
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        Data::MessageList threads;
        // The first "unread" threads get flag 1, the others 2. Each is a second older than the one
        // before, so the ids 1, 2, 3 are also the order from the newest.
        for (int i = 0; i < 3; ++i)
            threads << noticeThread(quint32(i + 1), i < unread ? 1 : 2, {entry(2, QStringLiteral("x"), NoticesNow.addSecs(-i))});
        list.notification(QVariant::fromValue(threads));
        QCOMPARE(log.texts, tray);
        // The summary stays for 5 seconds, a notice of a single thread for 10, as pushedThreads()
        // checks.
        if (!tray.isEmpty())
            QCOMPARE(log.times.first(), 5000);
        QCOMPARE(list.unreadCount(), unread);
        // Newest first, as the header shows.
        QCOMPARE(rowIds(*list.model()), (QList<int>{1, 2, 3}));
        // A later list is no first load.
        list.notification(QVariant::fromValue(threads));
        // The log is unchanged and the three threads replace themselves, since they are matched by
        // id.
        QCOMPARE(log.texts, tray);
        QCOMPARE(list.model()->rowCount(), 3);
    }

    void pushedThreads()
    {
        TrayLog log;
        NotificationList list(nullptr, nullptr);
        QAction action(QStringLiteral("Teated"));
        list.addAction(&action);
        QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One row per id: the later copy of a list wins.
        list.notification(QVariant::fromValue(Data::MessageList{noticeThread(7, 2, {entry(2, QStringLiteral("vana"), NoticesNow)}),
                                                                noticeThread(7, 1, {entry(4, QStringLiteral("uus"), NoticesNow)})}));
        QCOMPARE(rowIds(*list.model()), QList<int>{7});
        // Jaan's entry and the unread flag came with the second copy, so this text shows which
        // copy was kept.
        QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("Saatja: Jaan Tamm\nMeeldetuletus"));
        // The first list has already given its summary, which is not part of what follows.
        log.texts.clear();

        // One letter over the limit: the tray shows 50 characters of the text and then three dots.
        const QString long51 = QString(51, QLatin1Char('a'));
        list.notification(QVariant::fromValue(noticeThread(8, 1, {entry(2, long51, NoticesNow)})));
        list.notification(QVariant::fromValue(noticeThread(9, 1, {entry(3, QStringLiteral("Kati kiri"), NoticesNow)})));
        // A thread without entries has no sender and no text to quote, so the tray gives the
        // general line.
        list.notification(QVariant::fromValue(noticeThread(10, 1, {})));
        QCOMPARE(log.texts, (QStringList{QStringLiteral("Maasikas Mari saatis teate:\n") + QString(50, QLatin1Char('a')) + "...",
                                         // Kati is no doctor: the tray names no one.
                                         QStringLiteral("Teil on uus teade"), QStringLiteral("Teil on uus teade")}));
        QCOMPARE(log.times.last(), 10000);
        // Unread are 7 from the list and 8, 9 and 10 pushed after it.
        QCOMPARE(list.unreadCount(), 4);

        // Read elsewhere: the row changes in place, no tray message.
        list.notification(QVariant::fromValue(noticeThread(8, 2, {entry(2, long51, NoticesNow)})));
        QCOMPARE(log.texts.size(), 3);
        QCOMPARE(list.model()->rowCount(), 4);
        QCOMPARE(list.unreadCount(), 3);
        // Removed: the row goes; a removal of a thread not listed changes nothing else.
        list.notification(QVariant::fromValue(noticeThread(9, 4, {})));
        list.notification(QVariant::fromValue(noticeThread(99, 4, {})));
        // Thread 9 is gone, which leaves 7, 8 and 10. Of these 8 has been read, so two unread
        // remain.
        QCOMPARE(list.model()->rowCount(), 3);
        QVERIFY(!rowIds(*list.model()).contains(9));
        QCOMPARE(list.unreadCount(), 2);
        // The list puts its icon on the action it was given, so the action had none of its own at
        // the start.
        QVERIFY(!action.icon().isNull());
    }

    void badge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // A 32 pixel icon: 24 pixels of badge under ten, 29 from ten, at the bottom right.
        QTest::newRow("nine") << 9 << QPoint(10, 20) << QPoint(5, 17);
        // Point (5, 17) lies left of the small badge, which starts at x = 8, and inside the large
        // one, which starts at x = 3. The same point is therefore outside for nine and inside for
        // ten, which shows that the badge grows.
        QTest::newRow("ten") << 10 << QPoint(5, 17) << QPoint(2, 2);
    }
    void badge()
    {
        QFETCH(int, count);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        // A count of 0 gives the icon without a badge. It serves as the measure for the point
        // outside, which the badge must leave untouched.
        const QImage plain = NotificationList::badgePixmap(0).toImage();
        const QImage image = NotificationList::badgePixmap(count).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        const QColor in = image.pixelColor(inside);
        // Limits instead of one exact red, because the edge of the badge and the digits may be
        // blended with the icon.
        QVERIFY2(in.red() > 200 && in.green() < 60 && in.blue() < 60, qPrintable(in.name()));
        QCOMPARE(image.pixelColor(outside), plain.pixelColor(outside));
        // The count is written in white in the middle of the badge.
        const QRect badge = count < 10 ? QRect(8, 8, 24, 24) : QRect(3, 3, 29, 29);
        // Looks along the middle row through the middle third of the badge, x from 16 to 22 for
        // nine and from 12 to 21 for ten. One nearly white pixel is enough, since the shape of the
        // digits depends on the font.
        bool white = false;
        for (int x = badge.left() + badge.width() / 3; x < badge.right() - badge.width() / 3; ++x) {
            const QColor c = image.pixelColor(x, badge.center().y());
            white = white || (c.red() > 220 && c.green() > 220 && c.blue() > 220);
        }
        QVERIFY(white);
    }

    void marksAndRemovalGoToTheServer()
    {
        startServer();
        // The list gets this station's own socket, so what the server receives below is what
        // Mari's workstation wrote.
        NoticeStation mari(*m_link, staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), QStringLiteral("mari"));
        NotificationList list(nullptr, nullptr, mari.socket.get());
        QTRY_VERIFY(!m_link->server->received().isEmpty());
        // Construction asks for the current threads with an empty list.
        QVERIFY(LinkFixture::waitFor([&] {
            // The whole log is searched, because signing in writes requests of its own and the
            // place of this one among them is not fixed.
            for (const QVariant &value : m_link->server->received()) {
                if (value.userType() == Data::MessageListMetaTypeId && value.value<Data::MessageList>().isEmpty())
                    return true;
            }
            return false;
        }));
        // Threads 1 and 3 are unread and 2 is read, each older than the one before, so rows 0, 1
        // and 2 hold threads 1, 2 and 3.
        list.notification(QVariant::fromValue(Data::MessageList{noticeThread(1, 1, {entry(3, QStringLiteral("a"), NoticesNow)}),
                                                                noticeThread(2, 2, {entry(3, QStringLiteral("b"), NoticesNow.addSecs(-5))}),
                                                                noticeThread(3, 1, {entry(3, QStringLiteral("c"), NoticesNow.addSecs(-9))})}));
        QCOMPARE(rowIds(*list.model()), (QList<int>{1, 2, 3}));
        // Turns row numbers into indexes of column 0, the form in which the view hands over a
        // selection.
        const auto rows = [&](const QList<int> &positions) {
            QModelIndexList indexes;
            for (int row : positions)
                indexes << list.model()->index(row, 0);
            return indexes;
        };
        list.markRead(rows({0, 1}));   // thread 2 is read already
        list.markUnread(rows({0, 2})); // thread 3 is unread already
        // Marking thread 1 read left one unread, and marking it unread again makes two with thread
        // 3. The threads that already had the wanted state are not written, as the log further
        // down shows.
        QCOMPARE(list.unreadCount(), 2);
        list.form()->list->selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.form()->list->selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // With No the rows stay, and nothing may be sent either; the four notices expected below
        // leave no room for one more.
        m_answer = QMessageBox::No;
        list.on_remove_clicked();
        QCOMPARE(list.model()->rowCount(), 3);
        m_answer = QMessageBox::Yes;
        list.on_remove_clicked();
        QCOMPARE(m_questions.last(), QStringLiteral("Zuvelo|Kas soovite valitud teated nimekirjast eemaldada?"));
        // Rows 1 and 3 go, row 2 stays.
        QCOMPARE(rowIds(*list.model()), QList<int>{2});

        QList<Data::Message> written;
        // The writes travel through the socket, so they are waited for. They arrive in the order
        // of the calls, which the comparison of the whole list relies on.
        QVERIFY(LinkFixture::waitFor([&] {
            written = writtenNotices(*m_link->server);
            return written.size() >= 4;
        }));
        QList<QPair<int, int>> sent;
        for (const Data::Message &message : written) {
            // A change of state is sent without entries, so that the server cannot take it for a
            // reply.
            QVERIFY(message.data().isEmpty());
            sent << qMakePair(message.id(), int(message.flag()));
        }
        // As written by the client, flag 2 marks read, 5 marks unread and 3 removes. Thread 1 is
        // read, then unread, then removed; thread 3 is only removed; thread 2 does not occur.
        QCOMPARE(sent, (QList<QPair<int, int>>{{1, 2}, {1, 5}, {1, 3}, {3, 3}}));
        // The notice still carries the topic and the receivers of its thread, though it has no
        // text.
        QCOMPARE(written.first().topicId(), quint16(1));
        QCOMPARE(written.first().receivers(), (QList<quint32>{2, 3}));

        // "näita kõiki" empties the list and asks for every thread.
        list.on_showAll_clicked();
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(LinkFixture::waitFor([&] {
            // The request for every thread is a list with one blank message of id 0. The request
            // at construction is an empty list, so the two can be told apart.
            const QList<QVariant> received = m_link->server->received();
            return received.last().userType() == Data::MessageListMetaTypeId
                && received.last().value<Data::MessageList>().size() == 1
                && received.last().value<Data::MessageList>().first().id() == 0;
        }));

        // Without the link a thread is not removed: the server would list it again.
        list.notification(QVariant::fromValue(Data::MessageList{noticeThread(4, 2, {entry(3, QStringLiteral("d"), NoticesNow)})}));
        QCOMPARE(list.model()->rowCount(), 1);
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The socket notices the cut a little later. Without this wait the removal could still be
        // tried on a link that counts as connected.
        QTRY_VERIFY(mari.socket->linkState() != Socket::Connected);
        list.form()->list->selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.on_remove_clicked();
        // The answer is still Yes here, so it is the missing link and not a refusal that keeps the
        // row.
        QCOMPARE(m_questions.last(), QStringLiteral("No connection|") + LinkTexts::linkDown());
        QCOMPARE(rowIds(*list.model()), QList<int>{4});
    }

    void receiverTree()
    {
        NotificationReceiversModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tree is flattened to one text per group, "group:user,user", so that one comparison
        // covers the groups, their members and the order of both.
        QStringList groups;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList users;
            const QModelIndex group = model.index(row, 0);
            // A group has -1 where a user has an id, which keeps the two apart for code that reads
            // the selection.
            QCOMPARE(group.data(Qt::UserRole).toInt(), -1);
            for (int child = 0; child < model.rowCount(group); ++child)
                users << model.index(child, 0, group).data().toString();
            groups << group.data().toString() + QLatin1Char(':') + users.join(QLatin1Char(','));
        }
        // Jaan has speciality S1 but is listed as a manager, so for him the level decides. Tiina's
        // unknown speciality puts her under the other specialities, and the groups follow the
        // alphabet.
        QCOMPARE(groups, (QStringList{QStringLiteral("Hambaarst:Maasikas Mari"), QStringLiteral("juhataja:Tamm Jaan"),
                                      QStringLiteral("muud erialad:Tamm Tiina"), QStringLiteral("registratuur:Karu Kati")}));
        QCOMPARE(model.indexOfUser(4).data(Qt::UserRole).toInt(), 4);
        // Peeter of group 0 and the deleted Rein are not in the tree, and a search for them gives
        // an invalid index.
        QVERIFY(!model.indexOfUser(6).isValid());
        QVERIFY(!model.indexOfUser(7).isValid());
    }

    void groupClicks()
    {
        QSqlQuery query;
        // Has to be done before the model is created, which reads the table. Tiina then joins
        // Mari's group, and the group has one member to lock and one to leave free.
        QVERIFY(query.exec(QStringLiteral("UPDATE DoctorList SET speciality='S1' WHERE id=5")));
        NotificationReceiversModel model;
        NotificationReceiverSelectionModel selection(&model);
        // The fonts of the groups depend on which members are selected, so the model must hear of
        // each change of the selection.
        connect(&selection, &QItemSelectionModel::selectionChanged, &model, &NotificationReceiversModel::updateGroups);
        const QModelIndex group = model.index(0, 0);
        QCOMPARE(model.rowCount(group), 2); // Mari and Tiina
        const QModelIndex mari = model.indexOfUser(2);
        const QModelIndex tiina = model.indexOfUser(5);
        // Locked before it is selected, the same state in which the composer holds the author of a
        // new thread.
        NotificationReceiversModel::node(mari)->locked = true;
        selection.select(mari, QItemSelectionModel::Select);
        // Switched on only after Mari has been selected by code, so that what follows stands for
        // clicks of the user.
        selection.userSelection = true;
        // A group is bold as soon as one of its members is selected, and a user when selected.
        // Tiina is not, and keeps the normal weight.
        QCOMPARE(group.data(Qt::FontRole).value<QFont>().weight(), 75);
        QCOMPARE(tiina.data(Qt::FontRole).value<QFont>().weight(), 50);
        QCOMPARE(mari.data(Qt::FontRole).value<QFont>().weight(), 75);
        // A locked receiver stays whatever is clicked.
        selection.select(mari, QItemSelectionModel::Toggle);
        QVERIFY(selection.isSelected(mari));
        // The group adds its unlocked members, then takes them off again.
        selection.select(group, QItemSelectionModel::Toggle);
        QVERIFY(selection.isSelected(tiina));
        // A click on a group is turned into changes of its members; the group row itself does not
        // become selected.
        QVERIFY(!selection.isSelected(group));
        selection.select(group, QItemSelectionModel::Toggle);
        QVERIFY(!selection.isSelected(tiina));
        QVERIFY(selection.isSelected(mari));
        // Mari is locked and still selected after the second click, so the group stays bold.
        QCOMPARE(group.data(Qt::FontRole).value<QFont>().weight(), 75);
    }

    void composerText()
    {
        // The text is trimmed, then escaped, and line breaks become br elements. Escaping has to
        // come before the breaks are put in, or the br elements would be escaped as well.
        QCOMPARE(NotificationWidget::entryHtml(QStringLiteral("  <a & b>\nc \n")), QStringLiteral("&lt;a &amp; b&gt;<br>c"));
        // The dialog deletes itself when it closes, so it is created with new, and the guarded
        // pointer shows when it is gone.
        auto *dialog = new NotificationWidget(nullptr, 0);
        QPointer<NotificationWidget> guard(dialog);
        // The four parts are read as the bytes of one number: 48 * 256 + 57 = 12345.
        // appointmentLink() needs this to get a visit's id out of an address.
        QCOMPARE(dialog->ipv4toDecimal(QStringLiteral("0.0.48.57")), 12345u);
        // Three parts are no address and give 0, while a text without dots is read as a plain
        // number.
        QCOMPARE(dialog->ipv4toDecimal(QStringLiteral("1.2.3")), 0u);
        QCOMPARE(dialog->ipv4toDecimal(QStringLiteral("77")), 77u);
        // A part that is no number counts as 0, so 1.x.0.1 is 16777216 + 1.
        QCOMPARE(dialog->ipv4toDecimal(QStringLiteral("1.x.0.1")), 16777217u);
        // The author is a locked receiver of a new thread; no thread view.
        QVERIFY(dialog->receiverSelection()->isSelected(dialog->receiversModel()->indexOfUser(2)));
        QVERIFY(NotificationReceiversModel::node(dialog->receiversModel()->indexOfUser(2))->locked);
        // For a new thread the form has no view of earlier entries at all, so this pointer is null
        // and must be tested before use.
        QVERIFY(!dialog->form()->messages);
        QVERIFY(dialog->form()->tags->isHidden());
        QVERIFY(!dialog->form()->patientCard->isEnabled());
        // Blanks are no notice.
        dialog->form()->message->setPlainText(QStringLiteral("   \n "));
        dialog->verify();
        // The box with the error may be raised from the event loop and not inside verify(), so the
        // waiting events are run before the check.
        QCoreApplication::processEvents();
        QCOMPARE(m_questions.last(), QStringLiteral("Viga|Viga teate saatmisel:\nTeate text ei tohi olla tühi."));
        QVERIFY(guard);
        // Four characters close at once, without a question.
        dialog->form()->message->setPlainText(QStringLiteral("abcd"));
        // Answering false would keep the dialog open, so the question must neither be asked nor
        // decide anything for so short a text.
        bool asked = false;
        NotificationWidget::setCloseQuestion([&](QWidget *) {
            asked = true;
            return false;
        });
        dialog->reject();
        QVERIFY(!asked);
        // The deletion happens in the event loop after reject() has returned, so it is waited for.
        QTRY_VERIFY(!guard);
    }

    void threadView()
    {
        // The entries test three kinds of sender: a known user, an id nobody has, and 0 for the
        // server. The first text is already escaped, as entryHtml() leaves it; the third holds raw
        // markup.
        Data::Message message = noticeThread(4, 2,
                                       {entry(2, QStringLiteral("&lt;b&gt;tere&lt;/b&gt;<br>teine rida"), NoticesNow, 1),
                                        entry(99, QStringLiteral("kellegi teise"), NoticesNow, 2),
                                        entry(0, QStringLiteral("<script>alert(1)</script><a href=\"x\">y</a>"), NoticesNow, 3)});
        auto *dialog = new NotificationWidget(message, nullptr);
        const QString html = dialog->threadHtml();
        // Entry 1 plain, entry 2 (an unknown sender) hidden but counted, so entry 3 plain again.
        QVERIFY2(html.contains(QStringLiteral("<p><span><b>Maasikas Mari (")), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;tere&lt;/b&gt;<br>teine rida")));
        QVERIFY(!html.contains(QStringLiteral("kellegi teise")));
        QVERIFY(html.contains(QStringLiteral("<p><span><b>Server (")));
        // The class alt marks every second entry. The hidden entry 2 would have it, so no shown
        // entry may.
        QVERIFY(!html.contains(QStringLiteral("class=\"alt\"><b>")));
        // Markup other than the line breaks the composer writes is shown as text, so a notice
        // cannot bring a script or a link of its own into the view.
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        // The same text is checked in the widget itself, where the escaped tags must read as
        // ordinary characters.
        QVERIFY(dialog->form()->messages->toPlainText().contains(QStringLiteral("<script>alert(1)</script>")));
        // The thread's receivers are locked; another user joins the reply.
        auto *selection = dialog->receiverSelection();
        const QModelIndex kati = dialog->receiversModel()->indexOfUser(3);
        QVERIFY(selection->isSelected(kati));
        // Kati already receives the thread and is locked, so the click does not take her off.
        // Adding Jaan, who is not among the receivers, is still possible.
        selection->select(kati, QItemSelectionModel::Toggle);
        QVERIFY(selection->isSelected(kati));
        selection->select(dialog->receiversModel()->indexOfUser(4), QItemSelectionModel::Toggle);
        // The topic and the patient belong to the thread and cannot be changed in a reply.
        QVERIFY(!dialog->form()->topic->isEnabled());
        QVERIFY(!dialog->form()->patient->isEnabled());
        dialog->form()->message->setPlainText(QStringLiteral("Vastus"));
        QPointer<NotificationWidget> guard(dialog);
        // done() closes the dialog directly instead of through reject(), so the typed reply raises
        // no question.
        dialog->done(0);
        QTRY_VERIFY(!guard);
    }

    // A doctor may open the treatment card without further conditions, the reception only with the
    // setting showReg.
    void treatmentCardButton_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("showReg");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << true;
        QTest::newRow("reception") << qint32(Data::User::ReceptionLevel) << false << false;
        QTest::newRow("reception with showReg") << qint32(Data::User::ReceptionLevel) << true << true;
    }
    void treatmentCardButton()
    {
        QFETCH(int, level);
        QFETCH(bool, showReg);
        QFETCH(bool, enabled);
        // The user is copied, changed and put back as a whole, so the host holds a complete record
        // with the new level.
        Data::User user = m_fixture->host.currentUser;
        user.setLevel(level);
        m_fixture->host.currentUser = user;
        m_fixture->host.set("ToothDialog/showReg", showReg);
        QCOMPARE(canOpenTreatmentCard(), enabled);
        // Empty functions take the place of the dialogs behind the two buttons, since the test
        // only looks at whether the buttons are enabled.
        NotificationHooks::installed().openTreatmentCard = [](QWidget *, const Data::Appoint &) {};
        NotificationHooks::installed().openPatientCard = [](QWidget *, const Data::Patient &) {};
        // This dialog is never closed, so it does not delete itself and can live on the stack.
        NotificationWidget dialog(nullptr, 0);
        Data::Patient patient;
        patient.setCommonId(5);
        patient.setFirstName(QStringLiteral("Grete"));
        dialog.patient_changed(patient);
        // The card button follows canOpenTreatmentCard(), while the patient's details are open to
        // all three rows.
        QCOMPARE(dialog.form()->patientCard->isEnabled(), enabled);
        QVERIFY(dialog.form()->patientInfo->isEnabled());
        // A blank first name and no last name count as no patient, although the id is still 5.
        // Both buttons are then off, for a doctor too.
        patient.setFirstName(QStringLiteral(" "));
        dialog.patient_changed(patient);
        QVERIFY(!dialog.form()->patientInfo->isEnabled());
        QVERIFY(!dialog.form()->patientCard->isEnabled());
    }

    void appointmentLink()
    {
        startServer();
        NoticeStation mari(*m_link, staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), QStringLiteral("mari"));
        // Starts with id 77, so that the 0 expected later must come from the call and not from the
        // start value.
        Data::Appoint opened(77);
        int openings = 0;
        NotificationHooks::installed().openAppointment = [&](QWidget *, const Data::Appoint &appoint) {
            opened = appoint;
            ++openings;
        };
        // The dialog waits for the server's answer, and none comes here, so the wait is cut to a
        // second. The value is shared by all dialogs and is put back to 5000 below.
        NotificationWidget::setAppointmentTimeout(1000);
        auto *dialog = new NotificationWidget(noticeThread(4, 2, {entry(2, QStringLiteral("x"), NoticesNow)}), nullptr);
        dialog->setLink(mari.socket.get());
        // Only the scheme appointment leads to a visit. The same number behind https must open
        // nothing.
        dialog->anchorClicked(QUrl(QStringLiteral("https://12345")));
        QCOMPARE(openings, 0);
        dialog->anchorClicked(QUrl(QStringLiteral("appointment://12345")));
        QCOMPARE(openings, 1);
        // Nothing answers: the dialog opens on an empty visit.
        QCOMPARE(opened.id(), 0);
        const QList<Data::Request> asked = m_link->server->requests(Data::ClientAppointListType);
        // One request for two clicks shows that the https link did not reach the server either.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().parameter(QStringLiteral("appointId")).toUInt(), 12345u);
        NotificationWidget::setAppointmentTimeout(5000);
        // Neither closed nor owned by a parent, so the test frees the dialog before the station
        // and its socket go.
        delete dialog;
    }

    void trayNotifier()
    {
        TrayLog log;
        // show() returns a notice that frees itself later, hence the guarded pointer.
        QPointer<Notification> notice = Notification::show(QStringLiteral("Zuvelo"), QStringLiteral("Ühendus taastatud"));
        QCOMPARE(log.texts, QStringList{QStringLiteral("Ühendus taastatud")});
        QCOMPARE(log.times, QList<int>{10000});
        QVERIFY(notice->isTimerActive());
        QAction first(QStringLiteral("a"));
        QAction second(QStringLiteral("b"));
        // The second action is also the default one, which lets the two signals be counted apart.
        notice->setActions({&first, &second}, &second);
        // The handle ties the notice to the message shown on the desktop. Signals with another
        // handle belong to other messages and are ignored, as the first call below shows.
        notice->setHandle(7);
        qRegisterMetaType<QAction *>();
        QSignalSpy actions(notice.data(), &Notification::actionTriggered);
        QSignalSpy defaults(notice.data(), &Notification::defaultActionTriggered);
        notice->odActionTriggered(8, QStringLiteral("0"));
        notice->odActionTriggered(7, QStringLiteral("-1"));
        // The action's id is its position as text. With two actions only 0 and 1 are valid, so
        // neither -1 nor 2 may trigger anything.
        notice->odActionTriggered(7, QStringLiteral("2"));
        QCOMPARE(actions.size(), 0);
        notice->odActionTriggered(7, QStringLiteral("x")); // not a number: the first action
        notice->odActionTriggered(7, QStringLiteral("1"));
        // Both calls trigger an action, but only position 1 is the default, so the default signal
        // has come once.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(defaults.size(), 1);
        // A click on the tray message itself counts as the default action and raises both signals.
        notice->trayActivated();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(defaults.size(), 2);
        // Its time up, the notice is freed.
        emit notice->timeout();
        QTRY_VERIFY(!notice);
    }

    void twoWorkstations()
    {
        startServer();
        // Mari is added by startServer(); Kati must be known to the server before her station
        // signs in.
        addUser(staff(3, "Kati", "Karu", Data::User::ReceptionLevel), "kati");
        NoticeStation mari(*m_link, staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), QStringLiteral("mari"));
        NoticeStation kati(*m_link, staff(3, "Kati", "Karu", Data::User::ReceptionLevel), QStringLiteral("kati"));
        // Both lists run in this process, so the log collects the tray messages of both
        // workstations.
        TrayLog log;
        QAction mariAction(QStringLiteral("m"));
        QAction katiAction(QStringLiteral("k"));
        // Each list is tied to the socket of its own station, so it receives what the server sends
        // to that user.
        NotificationList mariList(nullptr, nullptr, mari.socket.get());
        mariList.addAction(&mariAction);
        NotificationList katiList(nullptr, nullptr, kati.socket.get());
        katiList.addAction(&katiAction);

        // Mari writes to Kati about a patient.
        Socket::makeInstance(mari.socket.get());
        m_fixture->host.currentUser = mari.host.currentUser;
        auto *compose = new NotificationWidget(nullptr, 0);
        compose->setLink(mari.socket.get());
        // Only Kati is picked; Mari is already a locked receiver as the author, so the thread goes
        // to 2 and 3.
        compose->receiverSelection()->select(compose->receiversModel()->indexOfUser(3), QItemSelectionModel::Toggle);
        compose->form()->topic->setCurrentIndex(compose->form()->topic->findText(QStringLiteral("Patsient")));
        compose->form()->message->setPlainText(QStringLiteral("Grete <Tamm> helistas\nPalun helista tagasi"));
        // Checks and sends the notice. The composer then closes and frees itself, so it is not
        // touched again.
        compose->verify();
        // Both lists are filled by what the server sends out, the author's too, so both are waited
        // for.
        QTRY_COMPARE(katiList.model()->rowCount(), 1);
        QTRY_COMPARE(mariList.model()->rowCount(), 1);
        QCOMPARE(katiList.unreadCount(), 1);
        QCOMPARE(mariList.unreadCount(), 0); // the author has read it
        // The tray shows the text as it was typed, with its line break and without escapes. It has
        // 42 characters and is not cut.
        QVERIFY(log.texts.contains(QStringLiteral("Maasikas Mari saatis teate:\nGrete <Tamm> helistas\nPalun helista tagasi")));
        const Data::Message received = katiList.model()->index(0, 0).data(Qt::UserRole).value<Data::Message>();
        QCOMPARE(received.topicId(), quint16(3));
        QCOMPARE(received.data().size(), 1);
        QCOMPARE(received.data().first().fromId, 2u);
        // The time is set on the way and not by the test, so only its presence is checked.
        QVERIFY(received.data().first().time.isValid());
        QCOMPARE(received.receivers(), (QList<quint32>{2, 3}));

        // Kati opens it (read on the server too) and answers.
        Socket::makeInstance(kati.socket.get());
        Data::Message opened;
        // The thread is copied out, because the pointer is only known to be good during the call.
        NotificationList::setThreadOpener([&](QWidget *, const Data::Message *thread) { opened = *thread; });
        katiList.on_list_doubleClicked(katiList.model()->index(0, 0));
        QCOMPARE(katiList.unreadCount(), 0);
        // Reads the flag of Kati's first stored thread in the server's own thread. run() has to
        // finish before the local flag is returned, and an empty list gives a default thread
        // instead of an error.
        const auto katisFlag = [&] {
            quint8 flag = 0;
            m_link->server->run([&](DevServer &server, Store &) { flag = storedThreads(server, 3).value(0).flag(); });
            return flag;
        };
        // Kati's list has changed at once, but the mark still has to reach the server.
        QTRY_COMPARE(katisFlag(), quint8(2));
        auto *reply = new NotificationWidget(opened, nullptr);
        reply->setLink(kati.socket.get());
        // The notice was escaped before it was sent and is shown with its line break, not escaped
        // a second time.
        QVERIFY(reply->threadHtml().contains(QStringLiteral("Grete &lt;Tamm&gt; helistas<br>Palun helista tagasi")));
        reply->form()->message->setPlainText(QStringLiteral("Helistan"));
        reply->verify();
        // The reply makes the thread unread again for Mari. It goes into her existing row, which
        // now has two entries.
        QTRY_COMPARE(mariList.unreadCount(), 1);
        QTRY_COMPARE(mariList.model()->index(0, 0).data(Qt::UserRole).value<Data::Message>().data().size(), 2);
        QCOMPARE(mariList.model()->rowCount(), 1);
        // Kati is no doctor: Mari's tray names no one.
        QCOMPARE(log.texts.last(), QStringLiteral("Teil on uus teade"));
        // Kati wrote the last entry, so her own copy does not become unread.
        QCOMPARE(katiList.unreadCount(), 0);
        const QString folder = qEnvironmentVariable("ZUVELO_MESSAGING_SHOTS");
        // Pictures of the widgets are written only when the variable names a folder. They are for
        // looking at, and nothing is compared with them.
        if (!folder.isEmpty()) {
            mariList.resize(360, 380);
            mariList.grab().save(folder + QStringLiteral("/noticepanel.png"));
            auto *view = new NotificationWidget(mariList.model()->index(0, 0).data(Qt::UserRole).value<Data::Message>(), nullptr);
            view->grab().save(folder + QStringLiteral("/noticethread.png"));
            delete view;
            BroadcastMessageDialog broadcast;
            broadcast.grab().save(folder + QStringLiteral("/broadcast.png"));
        }
        // The stations end with this function, so the shared socket is set back to one that lives
        // until cleanup().
        Socket::makeInstance(&m_fixture->socket);
    }

    // Without the link a notice is not closed away as sent: the composer stays with its text.
    void noticeUnsentStaysOpen()
    {
        startServer();
        NoticeStation mari(*m_link, staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), QStringLiteral("mari"));
        // The link is cut after the sign-in, so the composer meets a socket that has been in use
        // and lost its server.
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QTRY_VERIFY(mari.socket->linkState() != Socket::Connected);
        auto *compose = new NotificationWidget(nullptr, 0);
        QPointer<NotificationWidget> guard(compose);
        compose->setLink(mari.socket.get());
        compose->form()->message->setPlainText(QStringLiteral("Palun helista tagasi"));
        compose->verify();
        // Exactly one box: the failure is reported, and no second question about closing follows
        // it.
        QTRY_COMPARE(m_questions.size(), 1);
        QCOMPARE(m_questions.last(), QStringLiteral("No connection|") + LinkTexts::linkDown());
        // Runs a close that may be waiting in the event loop, so that it would show in the checks
        // below.
        QCoreApplication::processEvents();
        QVERIFY(guard);
        QCOMPARE(compose->result(), int(QDialog::Rejected));
        QCOMPARE(compose->form()->message->toPlainText(), QStringLiteral("Palun helista tagasi"));
        // The composer has stayed open and so has not freed itself.
        delete compose;
    }

    void broadcastForm_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("groups");
        QTest::addColumn<QString>("errors");
        // Blanks and line breaks count as empty. All errors come in one box: a heading, an empty
        // line, then the errors parted by a line break and a tab.
        QTest::newRow("all three") << "  " << " \n " << QList<bool>{false, false, false}
                                   << "Sõnumi saatmine nurjus:\n\nSõnumi saatja tühi\n\tSõnumi sisu tühi\n\tÜhtegi kasutajagruppi ei "
                                      "ole valitud";
        // A single error stands alone without a separator, and a text without blanks around it is
        // accepted as sender.
        QTest::newRow("no text") << "Mari" << "" << QList<bool>{true, false, false} << "Sõnumi saatmine nurjus:\n\nSõnumi sisu tühi";
    }
    void broadcastForm()
    {
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(QList<bool>, groups);
        QFETCH(QString, errors);
        // Catches the message boxes, which would otherwise wait for a click. It must exist before
        // the form is accepted.
        RecordingNotifier boxes;
        BroadcastMessageDialog dialog;
        // Not of the service level: the own name, the own database, not to be changed.
        QCOMPARE(dialog.form()->from->text(), QStringLiteral("Mari Maasikas"));
        QVERIFY(!dialog.form()->db->isEnabled());
        QVERIFY(!dialog.form()->dbLabel->isEnabled());
        dialog.form()->from->setText(from);
        dialog.form()->message->setPlainText(text);
        dialog.form()->groupRegistration->setChecked(groups.at(0));
        dialog.form()->groupDoctor->setChecked(groups.at(1));
        dialog.form()->groupManager->setChecked(groups.at(2));
        dialog.on_buttonBox_accepted();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Viga"));
        QCOMPARE(boxes.boxes.first().text, errors);
        // The form stays open with its values, so the user can correct them; the sender is kept
        // even when it is only blanks.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.form()->from->text(), from);
    }

    void broadcastReachesItsGroup()
    {
        startServer();
        // One user of each group is signed in, so that a broadcast sent to the wrong group would
        // be seen.
        addUser(staff(3, "Kati", "Karu", Data::User::ReceptionLevel), "kati");
        addUser(staff(4, "Jaan", "Tamm", Data::User::ManagerLevel), "jaan");
        NoticeStation mari(*m_link, staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), QStringLiteral("mari"));
        NoticeStation kati(*m_link, staff(3, "Kati", "Karu", Data::User::ReceptionLevel), QStringLiteral("kati"));
        NoticeStation jaan(*m_link, staff(4, "Jaan", "Tamm", Data::User::ManagerLevel), QStringLiteral("jaan"));
        RecordingNotifier boxes;
        Socket::makeInstance(mari.socket.get());
        BroadcastMessageDialog dialog;
        dialog.setLink(mari.socket.get());
        // A name that is not Mari's, set past the form's own defaults, to show that the receiver
        // does not get it.
        dialog.form()->from->setText(QStringLiteral("Quorvalent"));
        dialog.form()->message->setPlainText(QStringLiteral("Server taaskäivitub kell 13"));
        dialog.form()->groupRegistration->setChecked(true);
        dialog.form()->groupDoctor->setChecked(false);
        dialog.form()->groupManager->setChecked(false);
        // The target level is made from the ticked groups: 1 for the reception alone here, 4 for
        // the managers alone further down.
        QCOMPARE(dialog.message().targetLevel(), 1);
        dialog.on_buttonBox_accepted();
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Sõnum saadetud!"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The list is copied under the host's lock, because messages can be added from another
        // thread while the test reads.
        const auto messagesOf = [](NoticeStation &station) {
            QMutexLocker lock(&station.host.mutex);
            return station.host.serverMessages;
        };
        QTRY_COMPARE(messagesOf(kati).size(), 1);
        const Data::ServerMessage received = messagesOf(kati).first();
        QCOMPARE(received.type(), 14);
        QCOMPARE(received.message(), QStringLiteral("Server taaskäivitub kell 13"));
        // Not of the service level: the stand-in names the sender itself.
        QCOMPARE(received.parameters().value(QStringLiteral("from")).toString(), QStringLiteral("Mari Maasikas"));
        // A second broadcast to the managers only: Jaan gets that one, Kati nothing more.
        BroadcastMessageDialog managers;
        managers.setLink(mari.socket.get());
        managers.form()->message->setPlainText(QStringLiteral("Koosolek"));
        // The two other groups are switched off and the managers are left as the form starts,
        // which is ticked.
        managers.form()->groupRegistration->setChecked(false);
        managers.form()->groupDoctor->setChecked(false);
        QCOMPARE(managers.message().targetLevel(), 4);
        managers.on_buttonBox_accepted();
        QTRY_COMPARE(messagesOf(jaan).size(), 1);
        QCOMPARE(messagesOf(jaan).first().message(), QStringLiteral("Koosolek"));
        // Checked after Jaan has his message, so the second broadcast has already been delivered.
        // Kati still has only the first, and Mari, a doctor, has neither.
        QCOMPARE(messagesOf(kati).size(), 1);
        QVERIFY(messagesOf(mari).isEmpty());

        // The link down: nothing is reported sent and the dialog stays.
        m_link->server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QTRY_VERIFY(mari.socket->linkState() != Socket::Connected);
        BroadcastMessageDialog offline;
        offline.setLink(mari.socket.get());
        offline.form()->message->setPlainText(QStringLiteral("Kas keegi kuuleb?"));
        // The groups and the sender keep their defaults, so the form itself is complete and only
        // the link can fail.
        offline.on_buttonBox_accepted();
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(offline.result(), int(QDialog::Rejected));
        // Mari's socket ends with this function and must not stay behind as the shared one.
        Socket::makeInstance(&m_fixture->socket);
    }

private:
    void startServer()
    {
        m_link = std::make_unique<LinkFixture>();
        addUser(staff(2, "Mari", "Maasikas", Data::User::DoctorLevel), "mari");
        m_link->server->run([](DevServer &server, Store &) { installNotices(server); });
    }
    // The user is taken by value, so that the sign-in name can be set on the copy. All users get
    // the same password, the one NoticeStation signs in with.
    void addUser(Data::User user, const char *name)
    {
        user.setUserName(QString::fromLatin1(name));
        // The store belongs to the server's thread, so it is changed there, and the user is
        // captured by value for the trip.
        m_link->server->run([user](DevServer &, Store &store) { store.addUser(user, QStringLiteral("zuvelo")); });
    }

    std::unique_ptr<CalendarFixture> m_fixture;
    // Empty unless a test called startServer(). It is declared after the calendar fixture, so it
    // would also be destroyed before it.
    std::unique_ptr<LinkFixture> m_link;
    // Filled by the hook set in init(), oldest first, in the form "title|text".
    QStringList m_questions;
    // What the hook answers to the next question; a test may change it between two steps.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
