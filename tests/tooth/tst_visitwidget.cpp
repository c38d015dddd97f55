// The visit block of the treatment card over cache fixtures, and its changes, e-health
// cancellation and log lines against the stand-in.

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "data/core/registry.h"
#include "devserver/patients.h"
#include "devserver/toothentries.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"
#include "ui_toothvisitwidget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QSqlError>
#include <QTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QtTest>

namespace {

// The fixture sets the fake clock to 10:00 on this day, and appointments default to it, so an
// entry is made today unless a test passes another date. The literal time in addChartAction spells
// the same day; change both together.
const QDate WidgetToday(2026, 3, 10);
// The same id goes into the appointment, the cache rows and the patient record put on the dev
// server, so all three speak of one patient.
const quint32 WidgetPatientId = 1;
// addEntry writes this id into the row and appoint() returns it, so entries of one fixture belong
// to one visit and can be grouped in one block.
const quint32 AppointId = 501;

// Serves as the parent window of the blocks and as the host they report to. It acts on nothing and
// keeps what it was called with, so a test reads the outcome from its fields. Bill clicks are not
// kept; billButtons watches the block's signal instead.
struct HostDouble : QWidget, ToothVisitHost
{
    QList<QList<Data::ToothVisit>> changed, deleted;
    // Counts visitSaved calls. Tests of changes wait for 1 as the sign that the change is
    // finished, and expect 0 after one that failed.
    int saved = 0;
    QList<QPair<QString, QStringList>> nullified;
    QList<QList<int>> assistants;

    void setAssistantsToAppoint(int appointId, int assistantId, int technicianId) override
    {
        // The type is spelled out so that the three ids are appended as one element: a call with
        // 501, 0, 0 leaves {{501, 0, 0}}.
        assistants << QList<int>{appointId, assistantId, technicianId};
    }
    void visitChangeClicked(const QList<Data::ToothVisit> &entries) override { changed << entries; }
    void visitDeleteClicked(const QList<Data::ToothVisit> &entries) override { deleted << entries; }
    void visitSaved() override { ++saved; }
    void updateAfterEtervisNullify(const QString &field, const QStringList &ids) override { nullified << qMakePair(field, ids); }
    void visitBillButtonClicked(QAbstractButton *) override {}
};

// Values of one row in toothVisitMasterData. The defaults describe a general entry by user 2
// without diagnosis or notes. addEntry copies the values into the row, so a test may change the
// same object and add it again without touching the earlier row.
struct Entry
{
    // 0 means a general entry, which the block heads with "Üldine" instead of a number.
    quint8 tooth = 0;
    QByteArray rhk;
    QString rhkDesc;
    // Key and value pairs joined like a URL query. Further diagnoses live here beside the main one
    // in rhk, as in "diag2=K04.0&desc2=Pulpiit", and so do the e-health mark xtee, xteeId, hjn and
    // speciality.
    QString params;
    quint16 createdBy = 2;
    // Goes into the id column and is the entry's id on the server. It is not the local key
    // addEntry returns; tests that push a change set it to what storeOnServer gave.
    qint32 serverId = 0;
    QString comment;
    // Stored in the commentA column, apart from comment.
    QString anamnesis;
};

// The names follow from the id, so user 7 is "Test Arst7" in the doctor list, the text menuChanges
// looks for. resident is the id of this user's resident doctor; 0 leaves the parameter unset
// rather than storing a zero.
Data::User person(quint16 id, qint32 level, quint32 resident = 0)
{
    Data::User user;
    user.setId(id);
    user.setFirstName(QStringLiteral("Arst%1").arg(id));
    user.setLastName(QStringLiteral("Test"));
    user.setLevel(level);
    if (resident)
        user.setParam(QStringLiteral("residentDoctor"), resident);
    return user;
}

// A throw-away cache with the visit tables, and the session's user, clock and settings.
struct VisitFixture
{
    // Members are destroyed in reverse order of declaration: the host goes first and takes its
    // child blocks with it, then the model and the sockets, and the cache last. Keep the cache at
    // the top so that it outlives what reads it.
    CacheDatabase cache;
    // Message boxes are recorded here with title and text in the order they came, so first() and
    // last() tell the earliest and the latest.
    RecordingNotifier notifier;
    // Set only when the constructor gets a level. Tests that use f.link must therefore pass one;
    // fake() takes the pointer as the sign of which host is in use.
    std::unique_ptr<LinkFixture> link;
    // The host in use when there is no link. Setting its currentUser has an effect only in
    // fixtures built without a level.
    FakeHost ownHost;
    // A socket that is never connected, which is what offlineChangeIsNotSaved relies on.
    std::unique_ptr<Socket> offline;
    std::unique_ptr<Model> model;
    ToothRenderer *renderer = nullptr;
    HostDouble host;

    // linkedLevel: signed in to the stand-in as user 4 with that level; 0: no link.
    explicit VisitFixture(qint32 linkedLevel = 0)
    {
        // Users, handlers and the patient are put on the server before the client connects, so the
        // login and all later messages find them there.
        if (linkedLevel) {
            link = std::make_unique<LinkFixture>();
            // Name and password must match those given to loginWithPassword below, and the id is
            // the one the wait for the user compares with.
            link->addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), linkedLevel);
            // The visit's doctor and patient, and the doctor an entry moves to, are the practice's.
            link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
            link->addUser(7, QStringLiteral("arst7"), QStringLiteral("zuvelo"));
            link->server->run([](DevServer &server, Store &store) {
                installXtee(server);
                installToothEntries(server);
                Data::Patient patient;
                patient.setCommonId(WidgetPatientId);
                storePatient(store, patient);
            });
            if (!link->connect())
                qFatal("no link");
            link->socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
            // waitFor gives false when the condition does not come true in time. qFatal ends the
            // process, so the statuses the login window received are printed before it; they are
            // the only hint to why the login failed.
            if (!LinkFixture::waitFor([this] { return link->socket->isAuthorized(); })) {
                for (const auto &status : link->host.loginWindowObject.statuses)
                    qWarning() << status.first;
                qFatal("no login");
            }
            // The signed-in user reaches the host as a queued call after the login's answer.
            if (!LinkFixture::waitFor([this] { return link->host.user().id() == 4; }))
                qFatal("no user");
        } else {
            // Without a link the user is doctor 2, the default author of Entry, so entries are the
            // user's own unless a test changes either side.
            offline = std::make_unique<Socket>(&ownHost);
            ownHost.currentUser = person(2, Data::User::DoctorLevel);
        }
        // Edit rights depend on an entry's age, so the clock is fixed; with the real date the
        // results would change from day to day. It must follow the creation of the link, because
        // fake() chooses the host by it.
        fake().serverTime = QDateTime(WidgetToday, QTime(10, 0));
        model = std::make_unique<Model>();
        // The tables have to exist before addEntry, addRow and addChartAction insert into them.
        CreateTables::createVisitTable();
        CreateTables::createToothImageStructure();
        // User 7 has user 2 as resident doctor, and user 4 is the one who signs in over a link.
        // editButtons replaces this list with its own.
        model->doctorListModel()->setUsers({person(2, Data::User::DoctorLevel), person(7, Data::User::DoctorLevel, 2), person(4, Data::User::DoctorLevel | Data::User::ManagerLevel)});
        initChartResources();
        renderer = new ToothRenderer(&host);
    }
    // The hooks and time-outs are static and would carry over into the next test, where hooks that
    // captured a test's locals by reference would point at variables that are gone. Cleaning up in
    // the destructor also covers a test that a failed QCOMPARE left early. An empty function
    // removes a hook.
    ~VisitFixture()
    {
        ToothVisitWidget::setMenuRun({});
        ToothVisitWidget::setEditorRun({});
        ToothVisitWidget::setPickerRun({});
        ToothVisitWidget::setTimeouts(60000, 5000);
        Questions::setAsk({});
    }

    // The host whose user and clock count in this fixture: the link's when there is one, otherwise
    // ownHost.
    FakeHost &fake() { return link ? link->host : ownHost; }

    // The date decides the age of the entries, as the block takes it from the appointment and not
    // from the cached row. editButtons passes the day one or two days before WidgetToday.
    Data::Appoint appoint(const QDate &date = WidgetToday) const
    {
        Data::Patient patient;
        patient.setCommonId(WidgetPatientId);
        return Data::Appoint(AppointId, date, patient, 2);
    }

    // Stores the entry and returns its local row key, the tmpID column, which block() and addEntry
    // of the widget take. A failed insert ends the process, since no test could mean anything
    // without its row.
    int addEntry(const Entry &entry)
    {
        QSqlQuery query;
        // Eleven values are bound and the twelfth, deleted, is always 0. The bindings below must
        // keep the order of the column list.
        query.prepare(QStringLiteral("INSERT INTO toothVisitMasterData (id, appointID, toothID, objectID, rhkID, rhkDesc, "
                                     "comment, createdBy, patientID, params, commentA, deleted) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)"));
        query.addBindValue(entry.serverId);
        query.addBindValue(AppointId);
        query.addBindValue(entry.tooth);
        // The object id is derived from the tooth number, so the two columns cannot disagree.
        query.addBindValue(Data::Tooth::positionForToothId(entry.tooth));
        query.addBindValue(entry.rhk);
        query.addBindValue(entry.rhkDesc);
        query.addBindValue(entry.comment);
        query.addBindValue(entry.createdBy);
        query.addBindValue(WidgetPatientId);
        query.addBindValue(entry.params);
        query.addBindValue(entry.anamnesis);
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        return query.lastInsertId().toInt();
    }

    // Adds a line of work to an entry: data type 0 is a work code, shown in the hk box, and 1 a
    // material. The group type is fixed at 3, which is why workCodes looks under key 3. Add the
    // rows before the block loads the entry, as the tests here do.
    void addRow(int masterId, const QByteArray &code, int dataType, const QString &desc, double qty = 1)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO toothVisitData (masterId, code, dataType, groupType, patientID, desc, qty) "
                                     "VALUES (?,?,?,3,?,?,?)"));
        query.addBindValue(masterId);
        query.addBindValue(code);
        query.addBindValue(dataType);
        query.addBindValue(WidgetPatientId);
        query.addBindValue(desc);
        query.addBindValue(qty);
        query.exec();
    }

    // Puts one chart action into the visit; the group decides which picture the block shows (see
    // chartPictures_data). It also has to happen before the block is built.
    void addChartAction(quint8 tooth, quint8 group, quint8 side)
    {
        QSqlQuery query;
        // The values are given without column names, so they depend on the column order that
        // createToothImageStructure makes. A column added there must be added here too.
        query.prepare(QStringLiteral("INSERT INTO toothImageData VALUES (?,?,2,'2026-03-10 10:00:00',2,?,?,?,?,1)"));
        query.addBindValue(WidgetPatientId);
        query.addBindValue(AppointId);
        query.addBindValue(Data::Tooth::positionForToothId(tooth));
        query.addBindValue(tooth);
        query.addBindValue(group);
        query.addBindValue(side);
        query.exec();
    }

    // Builds a block from the cached row with an empty chart, so no implant number can appear. The
    // host is the block's parent and deletes it; tests do not.
    ToothVisitWidget *block(int tmpId, const QDate &date = WidgetToday)
    {
        return new ToothVisitWidget(appoint(date), tmpId, {}, renderer, &host);
    }

    // Entries stored on the stand-in; their server ids.
    qint32 storeOnServer(const Data::ToothVisit &entry)
    {
        // Needs a link. The id is filled in by the lambda and read right afterwards, so this
        // counts on run() returning only when the lambda is done.
        qint32 id = 0;
        link->server->run([&](DevServer &, Store &store) { id = addToothEntry(store, entry); });
        return id;
    }
};

// Looks at the widget's own hidden flag, so it works although most tests never open the host
// window, where isVisible() would be false for everything. It does not look at parents: a child of
// a hidden frame can still count as shown.
bool shownIn(const QWidget *widget)
{
    return !widget->isHidden();
}

// Qt Test runs the private slots, once per row where a matching _data slot exists, and every test
// starts from a fixture of its own. Display tests fill the cache, build a block and read its form.
// Change tests send a context menu event, let the menu hook pick an action and the editor hook
// fill the dialog, then check the pushed record and the host's calls. Actions are known by data
// code: 0 doctor, 1 date, 2 assistants, 3 comment, 5 tooth, 7 diagnoses, 9 clinic comment.
class TestVisitWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    // Runs before each test and each data row. The chart session is shared by the whole process
    // and the fixture does not restore this function, so findingsOfTheSameSpeciality would
    // otherwise leave specialist mode on for those after it.
    void init() { ChartSession::instance().specialtiesEnabled = [] { return false; }; }

    void entryHeader_data()
    {
        QTest::addColumn<int>("tooth");
        QTest::addColumn<QByteArray>("rhk");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("toothText");
        QTest::addColumn<QString>("diagnoses");
        QTest::addColumn<bool>("diagnosesShown");
        // The description is set even here, so this row also shows that a description without a
        // code brings up no diagnosis.
        QTest::newRow("general without diagnosis") << 0 << QByteArray() << QString() << "Üldine" << QString() << false;
        QTest::newRow("general with diagnosis") << 0 << QByteArray("K02.1") << "diag2=K04.0&desc2=Pulpiit" << "Üldine"
                                                << "K02.1 - Kaaries\nK04.0 - Pulpiit" << true;
        // The code "custom" is recognised in any case. On a general entry it hides the whole
        // label, even though diag2 holds a second diagnosis.
        QTest::newRow("general custom in lower case") << 0 << QByteArray("custom") << "diag2=K04.0&desc2=Pulpiit"
                                                      << "Üldine" << QString() << false;
        // On a tooth the custom main diagnosis only leaves its line empty. The text is then an
        // empty first line, a line break and "K04.0 - Pulpiit", hence the leading break in the
        // expected value.
        QTest::newRow("tooth with custom main") << 21 << QByteArray("CuStOm") << "diag2=K04.0&desc2=Pulpiit"
                                                << "21" << "\nK04.0 - Pulpiit" << true;
        // The main diagnosis comes from rhk and the other three from diag2 to diag4 with desc2 to
        // desc4, one line each in that order.
        QTest::newRow("tooth with four") << 21 << QByteArray("K02.1")
                                         << "diag2=K04.0&desc2=Pulpiit&diag3=K05.1&desc3=Gingiviit&diag4=K08.1&desc4=Kaotus"
                                         << "21" << "K02.1 - Kaaries\nK04.0 - Pulpiit\nK05.1 - Gingiviit\nK08.1 - Kaotus"
                                         << true;
    }
    void entryHeader()
    {
        QFETCH(int, tooth);
        QFETCH(QByteArray, rhk);
        QFETCH(QString, params);
        QFETCH(QString, toothText);
        QFETCH(QString, diagnoses);
        QFETCH(bool, diagnosesShown);
        VisitFixture f;
        Entry entry;
        entry.tooth = quint8(tooth);
        entry.rhk = rhk;
        entry.rhkDesc = QStringLiteral("Kaaries");
        entry.params = params;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QCOMPARE(widget->form()->toothLabel->text(), toothText);
        QCOMPARE(shownIn(widget->form()->diagnosesLabel), diagnosesShown);
        // The text of a hidden label does not matter, so it is compared only in the rows that show
        // it.
        if (diagnosesShown)
            QCOMPARE(widget->form()->diagnosesLabel->text(), diagnoses);
        // No chart action was added, so there are no surfaces to name, whatever the tooth.
        QCOMPARE(shownIn(widget->form()->sidesLabel), false);
    }

    // The numbers stand in the order the entries were added, not sorted: 21 comes first because
    // the block was built from it.
    void groupedTeeth()
    {
        VisitFixture f;
        Entry entry;
        entry.tooth = 21;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        // Measured before grouping, since the check below is about growth: two more numbers must
        // add at least 2 × 30 = 60.
        const int width = widget->form()->toothLabel->width();
        for (quint8 tooth : {quint8(11), quint8(12)}) {
            entry.tooth = tooth;
            widget->addEntry(f.addEntry(entry));
        }
        QCOMPARE(widget->form()->toothLabel->text(), QStringLiteral("21, 11, 12"));
        // 30 more per number, and never less than the numbers need at the label's bold font.
        QLabel *label = widget->form()->toothLabel;
        QVERIFY(label->width() >= width + 60);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QCOMPARE(widget->entries().size(), 3);
        QVERIFY(widget->isGrouped());
    }

    // Marks 1 and 2 bring up the button and differ in the tool tip, sent or not sent. Row 3 shows
    // that another value is not taken for either.
    void eHealthButton_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("none") << QString() << false << QString();
        QTest::newRow("sent") << "xtee=1" << true << "E-tervisesse edastatud";
        QTest::newRow("not sent") << "xtee=2" << true << "E-tervisesse edastamata";
        QTest::newRow("other") << "xtee=3" << false << QString();
    }
    void eHealthButton()
    {
        QFETCH(QString, params);
        QFETCH(bool, shown);
        QFETCH(QString, toolTip);
        VisitFixture f;
        Entry entry;
        entry.params = params;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QCOMPARE(shownIn(widget->form()->btnEtervis), shown);
        if (shown)
            QCOMPARE(widget->form()->btnEtervis->toolTip(), toolTip);
    }

    // Every combination of the entry's age (yesterday or the day before), the user's manager and
    // 0x40 bits, authorship (own, or the author's resident doctor) and the e-health mark.
    void editButtons_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("resident");
        QTest::addColumn<bool>("flag40");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<bool>("shown");
        // Each bit of the counter is one condition, so 6 bits give all 64 cases. For example 6 is
        // a manager's own entry one day old and shows the buttons; 7 is the same at two days and
        // does not; 23 adds the 0x40 bit and shows them again; 55 adds the mark and hides them.
        for (int combination = 0; combination < 64; ++combination) {
            const int daysAgo = combination & 1 ? 2 : 1;
            // A bit that is set gives a value such as 16, which turns into true when it
            // initialises a bool, so no shifting is needed.
            const bool manager = combination & 2, own = combination & 4, resident = combination & 8,
                       flag40 = combination & 16, mark = combination & 32;
            // The limit is the 2 that editButtons stores as Bills/visitDays: one day old is within
            // it, two days old is not.
            const bool recent = daysAgo < 2;
            // The e-health mark outweighs everything. Without it the 0x40 bit is enough at any
            // age, while a manager, the author or the author's resident doctor also needs a recent
            // entry.
            const bool shown = !mark && (flag40 || ((manager || own || resident) && recent));
            QTest::addRow("%d days ago%s%s%s%s%s", daysAgo, manager ? ", manager" : "", own ? ", own" : "",
                          resident ? ", resident" : "", flag40 ? ", 0x40" : "", mark ? ", e-health" : "")
                << daysAgo << manager << own << resident << flag40 << mark << shown;
        }
    }
    void editButtons()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, manager);
        QFETCH(bool, own);
        QFETCH(bool, resident);
        QFETCH(bool, flag40);
        QFETCH(bool, mark);
        QFETCH(bool, shown);
        VisitFixture f;
        // Has to agree with the limit in editButtons_data, where the expected value is worked out
        // from the same number.
        f.ownHost.serverValues.insert("Bills/visitDays", 2);
        // The signed-in user 9 is the author (own) or the resident doctor of author 7.
        f.model->doctorListModel()->setUsers({person(7, Data::User::DoctorLevel, resident ? 9 : 0), person(9, Data::User::DoctorLevel)});
        // The right is checked against the host's user, so the level bits are set here and not
        // only in the doctor list.
        f.ownHost.currentUser = person(9, Data::User::DoctorLevel | (manager ? Data::User::ManagerLevel : 0) | (flag40 ? Data::User::AdministratorLevel : 0));
        Entry entry;
        entry.tooth = 21;
        // With own set the author is user 9, so the resident setting of user 7 has no bearing on
        // the entry.
        entry.createdBy = own ? 9 : 7;
        entry.params = mark ? QStringLiteral("xtee=2") : QString();
        ToothVisitWidget *widget = f.block(f.addEntry(entry), WidgetToday.addDays(-daysAgo));
        QCOMPARE(shownIn(widget->form()->btnChange), shown);
        QCOMPARE(shownIn(widget->form()->btnDelete), shown);
    }

    // Eight codes make the box taller than a short default would be. The block is given just its
    // size hint as height, so the hint itself must leave room for them all without scrolling.
    void everyCodeLineInSight()
    {
        VisitFixture f;
        Entry entry;
        entry.tooth = 21;
        const int tmpId = f.addEntry(entry);
        for (int code = 0; code < 8; ++code)
            f.addRow(tmpId, QByteArray::number(7400 + code), 0, QStringLiteral("Töö %1").arg(code), 1);
        ToothVisitWidget *widget = f.block(tmpId);
        widget->resize(900, widget->sizeHint().height());
        f.host.show();
        // The geometry is settled while events are handled after show(), so the check waits for
        // the box to be visible before measuring.
        QTRY_VERIFY(widget->form()->hk->isVisible());
        QTextEdit *codes = widget->form()->hk;
        // The last line of codes lies within the edit's view.
        QTextBlock last = codes->document()->lastBlock();
        // The text ends with a line break, which leaves an empty block at the end; step back to
        // the last one that has text.
        while (last.isValid() && last.text().isEmpty())
            last = last.previous();
        // The rectangle is in document coordinates, which match the viewport's as long as the box
        // is not scrolled.
        const QRectF line = codes->document()->documentLayout()->blockBoundingRect(last);
        QVERIFY2(line.bottom() <= codes->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(line.bottom()).arg(codes->viewport()->height())));
    }

    // Checks how the lines are written: quantity, code and description for work codes, and the
    // description alone for materials. A short code is followed by a run of spaces, the
    // twelve-character one by a single space.
    void workCodes()
    {
        VisitFixture f;
        Entry entry;
        entry.tooth = 21;
        const int tmpId = f.addEntry(entry);
        // The limit for a code's description is 90 characters: 90 stay whole, while 90 plus one
        // more are cut to 90 and get three dots.
        const QString ninety(90, QLatin1Char('a'));
        const QString ninetyOne = QString(90, QLatin1Char('b')) + QLatin1Char('c');
        f.addRow(tmpId, "D01", 0, ninety, 2);
        f.addRow(tmpId, "E0123456789X", 0, ninetyOne, 1);
        // Materials are cut at 25 in the same way, so M1 stays whole and M2, with 26, loses its
        // last character.
        f.addRow(tmpId, "M1", 1, QString(25, QLatin1Char('m')));
        f.addRow(tmpId, "M2", 1, QString(25, QLatin1Char('n')) + QLatin1Char('o'));
        ToothVisitWidget *widget = f.block(tmpId);
        QCOMPARE(widget->form()->hk->toPlainText(),
                 QStringLiteral("2 x D01         %1\n1 x E0123456789X %2...\n").arg(ninety, QString(90, QLatin1Char('b'))));
        QCOMPARE(widget->form()->materials->toPlainText(),
                 QStringLiteral("%1\n%2...\n").arg(QString(25, QLatin1Char('m')), QString(25, QLatin1Char('n'))));
        QVERIFY(shownIn(widget->form()->tableFrame));
        QVERIFY(shownIn(widget->form()->materialsLabel));
        // The same rows read through the loaded entry: quantities are keyed by code, while codes
        // and materials are keyed by the group type 3 that addRow writes.
        const Data::ToothVisit loaded = widget->entries().first();
        QCOMPARE(loaded.quantities().value("D01"), quint8(2));
        QCOMPARE(loaded.HKCodes().value(3).size(), 2);
        QCOMPARE(loaded.materials().value(3).size(), 2);
    }

    // Three blocks in one fixture: nothing at all, work codes without materials, and a comment of
    // spaces.
    void emptyFramesHidden()
    {
        VisitFixture f;
        Entry entry;
        entry.tooth = 21;
        const int bare = f.addEntry(entry);
        ToothVisitWidget *widget = f.block(bare);
        QVERIFY(!shownIn(widget->form()->tableFrame));
        QVERIFY(!shownIn(widget->form()->commentFrame));
        // The frame holds both codes and materials, so with codes alone it stays and only the
        // material label and box are hidden within it.
        const int codesOnly = f.addEntry(entry);
        f.addRow(codesOnly, "D01", 0, QStringLiteral("Plomb"));
        widget = f.block(codesOnly);
        QVERIFY(shownIn(widget->form()->tableFrame));
        QVERIFY(!shownIn(widget->form()->materialsLabel));
        QVERIFY(!shownIn(widget->form()->materials));
        // A comment of nothing but spaces counts as none. The entry has no rows either, so nothing
        // else could bring up the comment frame.
        entry.comment = QStringLiteral("   ");
        widget = f.block(f.addEntry(entry));
        QVERIFY(!shownIn(widget->form()->commentFrame));
    }

    // Groups 0 and 1 give the surface picture, 5 the tooth, 64 the root canal widget outside the
    // scene, and 60 no picture. The scene needs 50 for surfaces and 152 for the tooth, together 50
    // + 152 = 202. The height in the rows without a scene is not compared.
    void chartPictures_data()
    {
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<bool>("sceneShown");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("toothShown");
        QTest::addColumn<bool>("sidesShown");
        QTest::addColumn<bool>("endoShown");
        QTest::newRow("surfaces only") << QList<int>{1} << true << 50 << false << true << false;
        QTest::newRow("tooth only") << QList<int>{5} << true << 152 << true << false << false;
        QTest::newRow("both") << QList<int>{0, 5} << true << 202 << true << true << false;
        QTest::newRow("group 60 only") << QList<int>{60} << false << 50 << false << false << false;
        QTest::newRow("endodontic") << QList<int>{64} << false << 50 << false << false << true;
    }
    void chartPictures()
    {
        QFETCH(QList<int>, groups);
        QFETCH(bool, sceneShown);
        QFETCH(int, height);
        QFETCH(bool, toothShown);
        QFETCH(bool, sidesShown);
        QFETCH(bool, endoShown);
        VisitFixture f;
        Entry entry;
        entry.tooth = 36;
        for (int group : groups)
            f.addChartAction(36, quint8(group), 1);
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QCOMPARE(shownIn(widget->form()->sceneFrame), sceneShown);
        // The minimum height is what the block sets itself; the actual height would depend on a
        // layout that is never run here, as the host is not shown.
        if (sceneShown)
            QCOMPARE(widget->form()->sceneFrame->minimumHeight(), height);
        // shownIn does not look at parents, so the two views say something only when the frame
        // around them is shown.
        if (sceneShown) {
            QCOMPARE(shownIn(widget->form()->toothView), toothShown);
            QCOMPARE(shownIn(widget->form()->sideView), sidesShown);
        }
        QCOMPARE(shownIn(widget->form()->endoWidget), endoShown);
    }

    // The anamnesis appears only in specialist mode, and then for an entry without a speciality or
    // with the user's own, "orto". One marked "kirurgia" stays out of sight.
    void findingsOfTheSameSpeciality_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("shown");
        QTest::newRow("specialist mode off") << false << QString() << false;
        QTest::newRow("no speciality") << true << QString() << true;
        QTest::newRow("same speciality") << true << "speciality=orto" << true;
        QTest::newRow("other speciality") << true << "speciality=kirurgia" << false;
    }
    void findingsOfTheSameSpeciality()
    {
        QFETCH(bool, specialties);
        QFETCH(QString, params);
        QFETCH(bool, shown);
        VisitFixture f;
        // Replaces what init() set. The flag is captured by value because the function stays in
        // the shared session after this test has returned.
        ChartSession::instance().specialtiesEnabled = [specialties] { return specialties; };
        Data::User user = person(2, Data::User::DoctorLevel);
        user.setParam(QStringLiteral("speciality"), QStringLiteral("orto"));
        // Has to be set before the block is built, which compares the user's speciality with the
        // entry's.
        f.ownHost.currentUser = user;
        Entry entry;
        entry.params = params;
        // There is no ordinary comment, so the frame depends on the anamnesis alone. The angle
        // brackets check that the text is escaped before it goes into the label's HTML.
        entry.anamnesis = QStringLiteral("Valu <öösiti>\nteine rida");
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QCOMPARE(shownIn(widget->form()->commentFrame), shown);
        if (shown) {
            // Reading the label's HTML back through a document gives what the user sees. An
            // unescaped <öösiti> would be taken for a tag and missing from the plain text.
            QTextDocument document;
            document.setHtml(widget->form()->edit->text());
            QVERIFY(document.toPlainText().contains(QStringLiteral("Anamnees, kaebus:")));
            QVERIFY(document.toPlainText().contains(QStringLiteral("Valu <öösiti>")));
        }
    }

    // Both teeth carry an implant number, but only that of the entry's own tooth may appear, and
    // it is enough to show the frame without any comment. The brackets in the number must come
    // through as text.
    void implantNumberNote()
    {
        VisitFixture f;
        Data::Tooth implant(36);
        implant.setAdditionalValue("impNumber", QStringLiteral("IMP-<1>"));
        Data::Tooth other(11);
        other.setAdditionalValue("impNumber", QStringLiteral("IMP-2"));
        // The map is keyed by object id, not by tooth number.
        QMap<quint8, Data::Tooth *> chart{{implant.objectId(), &implant}, {other.objectId(), &other}};
        Entry entry;
        entry.tooth = 36;
        // Built directly, because block() passes an empty chart.
        auto *widget = new ToothVisitWidget(f.appoint(), f.addEntry(entry), chart, f.renderer, &f.host);
        QVERIFY(shownIn(widget->form()->commentFrame));
        QTextDocument document;
        document.setHtml(widget->form()->edit->text());
        QCOMPARE(document.toPlainText().trimmed(), QStringLiteral("Implantaadi nr: IMP-<1>"));
    }

    // Bill buttons are made outside the block and handed to it. Their object names carry a prefix
    // by which removeBillButtons later picks those to drop.
    void billButtons()
    {
        VisitFixture f;
        ToothVisitWidget *widget = f.block(f.addEntry(Entry()));
        auto *first = new QPushButton(QStringLiteral("Arve 1"));
        first->setObjectName(QStringLiteral("cashButton_1"));
        auto *second = new QPushButton(QStringLiteral("HK 2"));
        second->setObjectName(QStringLiteral("hkButton_2"));
        widget->addBillButton(first);
        widget->addBillButton(second);
        // QSignalSpy stores the arguments as QVariants, so the pointer type has to be known to the
        // meta-type system before the spy is made.
        qRegisterMetaType<QAbstractButton *>();
        QSignalSpy clicked(widget, &ToothVisitWidget::visitBillButtonClicked);
        second->click();
        QCOMPARE(clicked.size(), 1);
        widget->removeBillButtons(QStringLiteral("nothing"));
        // Deletion with deleteLater waits for an event loop, which the test does not run, so the
        // pending deletions are carried out here. Doing it after the prefix that matches nothing
        // as well proves that no button was marked for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(widget->form()->billsWidget->findChildren<QPushButton *>().size(), 2);
        widget->removeBillButtons(QStringLiteral("cashButton_"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only cashButton_1 matched the prefix; hkButton_2 is the one left.
        QCOMPARE(widget->form()->billsWidget->findChildren<QPushButton *>().size(), 1);
        // Takes away the button that adds a bill and the bills themselves, while the referral
        // button stays.
        widget->hideActionButtons();
        QVERIFY(widget->form()->visitAddBill->isHidden());
        QVERIFY(widget->form()->billsWidget->isHidden());
        QVERIFY(!widget->form()->btn_referral->isHidden());
    }

    // What a block of each kind of entry shows: its texts and the buttons in sight, and its pixels
    // as the references data/visitblock-<kind>.png show them (ZUVELO_WRITE_GOLDEN=1 writes a
    // missing reference; a changed look is a new reference, looked at and committed).
    void blockShowsAsBefore_data()
    {
        // Each expected list follows the order in which the test gathers the parts: labels, code
        // boxes, note, buttons, pictures. A hidden part, or an empty label, leaves no line at all,
        // but "buttons=" and "pictures=" are always there, even with nothing after them.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("shown");
        const QString visitButtons = QStringLiteral("visitAddTooth,visitAddBill,visitRecipe,visitDirective,visitProof,visitPrint");
        QTest::newRow("tooth") << "tooth"
                               << QStringList{"toothLabel=36", "sidesLabel=pinnad: 1",
                                              "diagnosesLabel=K02.1 - Kaaries\nK04.0 - Pulpiit",
                                              "hk=2 x D01         Plomb\n1 x E02         Röntgen\n",
                                              "materials=Komposiit\n", "edit=Plomb pandud",
                                              "buttons=" + visitButtons + ",btnChange,btnDelete",
                                              "pictures=toothView,sideView"};
        // The note comes from commentC, and its bold markup does not show up in the plain text.
        QTest::newRow("general") << "general"
                                 << QStringList{"toothLabel=Üldine", "diagnosesLabel=K05.1 - Gingiviit", "edit=Igemed korras",
                                                "buttons=" + visitButtons + ",btnChange,btnDelete", "pictures="};
        // All three teeth have the same work code, yet the block shows it as one line with
        // quantity 1.
        QTest::newRow("grouped") << "grouped"
                                 << QStringList{"toothLabel=21, 11, 12", "diagnosesLabel=K02.1 - Kaaries",
                                                "hk=1 x D01         Plomb\n",
                                                "buttons=" + visitButtons + ",btnChange,btnDelete", "pictures="};
        // The mark xtee=1 brings the e-health button and removes change and delete. hjn gives the
        // text "HJ#: H77", and a 1 in the well column gives "Saneeritud".
        QTest::newRow("e-health") << "e-health"
                                  << QStringList{"customText=HJ#: H77", "toothLabel=14", "visitWell=Saneeritud",
                                                 "diagnosesLabel=K02.1 - Kaaries", "buttons=" + visitButtons + ",btnEtervis",
                                                 "pictures="};
        // The kind, not the row's name, selects the branch in the test and the name of the
        // reference picture.
        QTest::newRow("root canals") << "endo"
                                     << QStringList{"toothLabel=46", "diagnosesLabel=K04.0 - Pulpiit",
                                                    "buttons=" + visitButtons + ",btnChange,btnDelete", "pictures=endoView"};
        // A following entry of the same visit leaves out the buttons that concern the whole visit
        // and keeps its own change and delete.
        QTest::newRow("following") << "following"
                                   << QStringList{"toothLabel=25", "diagnosesLabel=K02.1 - Kaaries",
                                                  "buttons=btnChange,btnDelete", "pictures="};
    }
    void blockShowsAsBefore()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        VisitFixture f;
        // A column the fixture's entries leave at its default.
        const auto setColumn = [](int tmpId, const char *column, const QString &value) {
            QSqlQuery sql;
            // A column name cannot be bound as a value, so it is put into the text; the value
            // itself is bound. The update has to come before the block is built.
            sql.prepare(QStringLiteral("UPDATE toothVisitMasterData SET %1 = ? WHERE tmpID = ?").arg(QLatin1String(column)));
            sql.addBindValue(value);
            sql.addBindValue(tmpId);
            return sql.exec();
        };
        Entry entry;
        entry.rhk = "K02.1";
        entry.rhkDesc = QStringLiteral("Kaaries");
        ToothVisitWidget *widget = nullptr;
        if (kind == QLatin1String("tooth")) {
            entry.tooth = 36;
            entry.params = QStringLiteral("diag2=K04.0&desc2=Pulpiit");
            entry.comment = QStringLiteral("Plomb pandud");
            f.addChartAction(36, 0, 1);
            f.addChartAction(36, 5, 1);
            const int id = f.addEntry(entry);
            f.addRow(id, "D01", 0, QStringLiteral("Plomb"), 2);
            f.addRow(id, "E02", 0, QStringLiteral("Röntgen"), 1);
            f.addRow(id, "M1", 1, QStringLiteral("Komposiit"));
            widget = f.block(id);
        } else if (kind == QLatin1String("general")) {
            entry.rhk = "K05.1";
            entry.rhkDesc = QStringLiteral("Gingiviit");
            const int id = f.addEntry(entry);
            QVERIFY(setColumn(id, "commentC", QStringLiteral("<b>Igemed</b> korras")));
            widget = f.block(id);
        } else if (kind == QLatin1String("grouped")) {
            entry.tooth = 21;
            const int first = f.addEntry(entry);
            f.addRow(first, "D01", 0, QStringLiteral("Plomb"));
            // The block starts with 21 and takes the others one by one, which gives the order 21,
            // 11, 12 in the label.
            widget = f.block(first);
            for (quint8 tooth : {quint8(11), quint8(12)}) {
                entry.tooth = tooth;
                const int id = f.addEntry(entry);
                f.addRow(id, "D01", 0, QStringLiteral("Plomb"));
                widget->addEntry(id);
            }
        } else if (kind == QLatin1String("e-health")) {
            entry.tooth = 14;
            entry.params = QStringLiteral("xtee=1&hjn=H77");
            const int id = f.addEntry(entry);
            QVERIFY(setColumn(id, "well", QStringLiteral("1")));
            widget = f.block(id);
        } else if (kind == QLatin1String("endo")) {
            entry.tooth = 46;
            entry.rhk = "K04.0";
            entry.rhkDesc = QStringLiteral("Pulpiit");
            f.addChartAction(46, 64, 1);
            widget = f.block(f.addEntry(entry));
        } else {
            entry.tooth = 25;
            widget = f.block(f.addEntry(entry));
            widget->setFollowingEntry(true);
        }
        // A fixed width and the hinted height give the picture the same size on each run. The
        // window must be exposed before visibility is read and the block is drawn.
        widget->resize(900, widget->sizeHint().height());
        f.host.resize(widget->size());
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));

        QStringList texts;
        // Tells whether the child would be seen if the block were, so a hidden frame in between
        // counts, unlike with shownIn.
        const auto inSight = [widget](const QWidget *child) { return child->isVisibleTo(widget); };
        const Ui::ToothVisitWidget *form = widget->form();
        for (const QLabel *label : {form->visitDate, form->customText, form->toothLabel, form->visitWell, form->sidesLabel,
                                    form->diagnosesLabel})
            if (inSight(label) && !label->text().isEmpty())
                texts << label->objectName() + QLatin1Char('=') + label->text();
        for (const QTextEdit *edit : {form->hk, form->materials})
            if (inSight(edit))
                texts << edit->objectName() + QLatin1Char('=') + edit->toPlainText();
        if (inSight(form->edit)) {
            QTextDocument note;
            note.setHtml(form->edit->text());
            texts << QStringLiteral("edit=") + note.toPlainText().trimmed();
        }
        QStringList buttons, pictures;
        // The casts give the list one element type although the buttons may be of different
        // classes. The order here is the order of names in the expected text.
        for (const QAbstractButton *button : {static_cast<QAbstractButton *>(form->visitAddTooth),
                                              static_cast<QAbstractButton *>(form->visitAddBill),
                                              static_cast<QAbstractButton *>(form->visitRecipe),
                                              static_cast<QAbstractButton *>(form->visitDirective),
                                              static_cast<QAbstractButton *>(form->visitProof),
                                              static_cast<QAbstractButton *>(form->visitPrint),
                                              static_cast<QAbstractButton *>(form->btnEtervis),
                                              static_cast<QAbstractButton *>(form->btnChange),
                                              static_cast<QAbstractButton *>(form->btnDelete)})
            if (inSight(button))
                buttons << button->objectName();
        texts << QStringLiteral("buttons=") + buttons.join(QLatin1Char(','));
        // A view without a scene has nothing to draw, so it does not count as a picture.
        for (const QGraphicsView *view : {form->toothView, form->sideView, form->endoView})
            if (inSight(view) && view->scene())
                pictures << view->objectName();
        texts << QStringLiteral("pictures=") + pictures.join(QLatin1Char(','));
        // Compared before the pixels, because a wrong text or button explains itself far better
        // than a count of differing pixels.
        QCOMPARE(texts, shown);

        // Both images are brought to one format without transparency, so that equal colours
        // compare as equal values.
        const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QStringLiteral("data/visitblock-%1.png").arg(kind);
        const QString path = QFINDTESTDATA(name);
        // Only a missing reference is written, into the data directory beside the source; an
        // existing one must be removed first. The run then counts as skipped, not passed. Without
        // the variable a missing reference is a failure.
        if (path.isEmpty() && qEnvironmentVariableIsSet("ZUVELO_WRITE_GOLDEN")) {
            QVERIFY(drawn.save(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QLatin1Char('/') + name));
            QSKIP("reference written");
        }
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        const QImage before = QImage(path).convertToFormat(QImage::Format_RGB32);
        // The loops below read both images at the same coordinates, so a difference in size has to
        // end the test here.
        QCOMPARE(drawn.size(), before.size());
        // Every pixel outside the chart pictures is the same. The tooth renderer smooths a picture's
        // edges after the scale it drew at last, so a picture may differ in a few edge pixels.
        QList<QRect> pictureAreas;
        // The areas are moved into the block's coordinates, the ones the grabbed image uses.
        for (const QGraphicsView *view : {form->toothView, form->sideView, form->endoView})
            if (inSight(view))
                pictureAreas << QRect(view->mapTo(widget, QPoint(0, 0)), view->size());
        int outside = 0, inPictures = 0, pictureArea = 0;
        for (const QRect &area : qAsConst(pictureAreas))
            pictureArea += area.width() * area.height();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) == before.pixel(x, y))
                    continue;
                const bool picture = std::any_of(pictureAreas.cbegin(), pictureAreas.cend(),
                                                  [x, y](const QRect &area) { return area.contains(x, y); });
                // Adds to one of the two counters, depending on where the differing pixel lies.
                ++(picture ? inPictures : outside);
            }
        // Saved for any difference, also one within the allowance for pictures, so it can be
        // compared by eye with the reference.
        if (outside || inPictures)
            drawn.save(QDir::temp().filePath(QStringLiteral("visitblock-%1-now.png").arg(kind)));
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels drawn differently; see visitblock-%2-now.png in the "
                                                         "temporary folder").arg(outside).arg(kind)));
        // At most one picture pixel in 200 may differ: for a picture area of 100 × 100 = 10000
        // that is 50. Without pictures both sides are 0 and the check holds.
        QVERIFY2(inPictures * 200 <= pictureArea, qPrintable(QStringLiteral("%1 of %2 picture pixels differ")
                                                                 .arg(inPictures).arg(pictureArea)));
    }

    void commentLinksOpenOnlyOnTheWeb()
    {
        VisitFixture f;
        // Static, so that the opener can use the list without capturing it; cleared because a
        // static keeps its content between runs.
        static QList<QUrl> opened;
        opened.clear();
        UrlHandler::setDesktopOpener([](const QUrl &url) {
            opened << url;
            return true;
        });
        Entry entry;
        entry.comment = QStringLiteral("HTML <a href=\"https://example.ee/a\">veeb</a> <a href=\"file:///etc/passwd\">fail</a>");
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QVERIFY(widget->form()->edit->text().contains(QStringLiteral("veeb")));
        // The signal is raised directly instead of clicking at a place in the text. The file link
        // must go nowhere and the web link must reach the opener, so one address is recorded.
        emit widget->form()->edit->linkActivated(QStringLiteral("file:///etc/passwd"));
        emit widget->form()->edit->linkActivated(QStringLiteral("https://example.ee/a"));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.ee/a"))});
        // With this property on, QLabel would open links by itself without emitting linkActivated,
        // and the handler's choice would be passed by.
        QVERIFY(!widget->form()->edit->openExternalLinks());
        // The fixture does not reset the opener, so the test does.
        UrlHandler::setDesktopOpener(nullptr);
    }

    void rightClicksOnButtonsAreSwallowed()
    {
        VisitFixture f;
        // A manager, because a plain doctor gets no menu anywhere and the zero for the button
        // would prove nothing.
        f.ownHost.currentUser = person(2, Data::User::DoctorLevel | Data::User::ManagerLevel);
        int menus = 0;
        // Counts the menus and returns no action, which means that nothing was chosen.
        ToothVisitWidget::setMenuRun([&menus](QMenu *) {
            ++menus;
            return nullptr;
        });
        ToothVisitWidget *widget = f.block(f.addEntry(Entry()));
        QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(2, 2));
        // A context menu event that a widget ignores is passed on to its parent, so without the
        // button swallowing it the block would open its menu.
        QApplication::sendEvent(widget->form()->visitPrint, &onButton);
        QCOMPARE(menus, 0);
        QContextMenuEvent onBlock(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &onBlock);
        // The same click on the block itself does open the menu, which shows that the zero above
        // came from the button.
        QCOMPARE(menus, 1);
    }

    // The e-health mark takes "Kustuta" from a manager's menu but not from that of a user with the
    // 0x40 bit, who needs no manager bit for the menu. The first row also shows that being the
    // author is not enough.
    void menuNeedsManager_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << QString() << QStringList();
        QTest::newRow("manager")
            << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << QString()
            << QStringList{"Muuda raviarsti", "Muuda kuupäeva", "Muuda assistenti/tehnikut", "Muuda kommentaari",
                           "Muuda kliiniku kommentaari", "Muuda hamba numbrit", "Muuda diagnoose", "Kustuta"};
        QTest::newRow("manager, not sent to e-health")
            << qint32(Data::User::DoctorLevel | Data::User::ManagerLevel) << "xtee=2"
            << QStringList{"Muuda raviarsti", "Muuda kuupäeva", "Muuda assistenti/tehnikut", "Muuda kommentaari",
                           "Muuda kliiniku kommentaari", "Muuda hamba numbrit", "Muuda diagnoose"};
        QTest::newRow("0x40, not sent to e-health")
            << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << "xtee=2"
            << QStringList{"Muuda raviarsti", "Muuda kuupäeva", "Muuda assistenti/tehnikut", "Muuda kommentaari",
                           "Muuda kliiniku kommentaari", "Muuda hamba numbrit", "Muuda diagnoose", "Kustuta"};
    }
    void menuNeedsManager()
    {
        QFETCH(int, level);
        QFETCH(QString, params);
        QFETCH(QStringList, entries);
        VisitFixture f;
        f.ownHost.currentUser = person(2, level);
        QStringList offered;
        bool shown = false;
        // Notes the texts in menu order and chooses nothing, so no editor opens.
        ToothVisitWidget::setMenuRun([&](QMenu *menu) {
            shown = true;
            for (QAction *action : menu->actions())
                offered << action->text();
            return nullptr;
        });
        Entry entry;
        entry.params = params;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        // Where there is nothing to offer, the menu is not run at all, rather than opened empty.
        QCOMPARE(shown, !entries.isEmpty());
        QCOMPARE(offered, entries);
    }

    // Follows a comment change all the way: menu, editor, one pushed record for the whole block,
    // confirmation, the host's saved call and the log line.
    void commentChangeIsPushedAndConfirmed()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Data::ToothVisit stored;
        stored.setAppoint(f.appoint());
        stored.addTooth(21);
        stored.setCreatedBy(2);
        Entry entry;
        entry.tooth = 21;
        // The entry is stored on the server first and its id given to the cached row, so that the
        // server can find the entry when the change arrives.
        entry.serverId = f.storeOnServer(stored);
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        entry.tooth = 11;
        entry.serverId = f.storeOnServer(stored);
        widget->addEntry(f.addEntry(entry));
        // The action is found by its data code, 3 for the comment, so its text and place in the
        // menu do not matter.
        ToothVisitWidget::setMenuRun([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == 3)
                    return action;
            return static_cast<QAction *>(nullptr);
        });
        // Runs in place of the dialog: it fills the editor within the box and returns the button
        // the user would have pressed.
        ToothVisitWidget::setEditorRun([](QMessageBox *box, int) {
            box->findChild<FavoriteEdit *>()->setHtml(QStringLiteral("<b>Uus</b> kommentaar"));
            return int(QMessageBox::Ok);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.host.saved, 1);
        const QList<Data::Response> pushed = f.link->server->pushedRecords(Data::ToothVisitTypeManager);
        // Both entries of the block travel in a single record, not in one each.
        QCOMPARE(pushed.size(), 1);
        const Data::ToothVisitList list = pushed.first().data().value<Data::ToothVisitList>();
        QCOMPARE(list.size(), 2);
        for (const Data::ToothVisit &sent : list) {
            // cBy names the signed-in user 4, who made the change, while the entry was created by
            // user 2. The comment is sent as plain text, so the bold markup is gone.
            QCOMPARE(sent.mapValue(QStringLiteral("cBy")), QStringLiteral("4"));
            QCOMPARE(sent.comment(), QStringLiteral("Uus kommentaar"));
        }
        QStringList lines;
        // The log line comes separately from the confirmation, so the log is fetched anew on each
        // try. The comma expression does the fetch before the comparison, and the outer
        // parentheses keep it a single macro argument.
        QTRY_VERIFY((f.link->server->run([&](DevServer &, Store &store) { lines = clientLogLines(store); }),
                     lines.contains(QStringLiteral("Saved ToothDialog visitList manager"))));
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    // Each editor's change reaches every entry of the block in the pushed record.
    void menuChanges_data()
    {
        // The code is that of the menu action, except 19, which stands for action 9 with the
        // editor left empty.
        QTest::addColumn<int>("code");
        QTest::newRow("doctor") << 0;
        QTest::newRow("date") << 1;
        QTest::newRow("diagnoses") << 7;
        QTest::newRow("clinic comment") << 9;
        QTest::newRow("empty clinic comment") << 19;
    }
    void menuChanges()
    {
        QFETCH(int, code);
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Data::ToothVisit stored;
        stored.setAppoint(f.appoint());
        stored.addTooth(21);
        stored.setCreatedBy(2);
        stored.setCommentC(QStringLiteral("<p>vana</p>"));
        Entry entry;
        entry.tooth = 21;
        entry.rhk = "K02.1";
        entry.params = QStringLiteral("diag2=K04.0&desc2=Pulpiit");
        entry.serverId = f.storeOnServer(stored);
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        entry.tooth = 22;
        entry.serverId = f.storeOnServer(stored);
        widget->addEntry(f.addEntry(entry));
        // Turns 19 back into the real action 9; the editor hook still sees 19 and clears the text.
        const int menuCode = code == 19 ? 9 : code;
        ToothVisitWidget::setMenuRun([menuCode](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == menuCode)
                    return action;
            return static_cast<QAction *>(nullptr);
        });
        ToothVisitWidget::setEditorRun([code](QMessageBox *box, int) {
            if (code == 0) {
                auto *doctors = box->findChild<QComboBox *>();
                // The list shows the last name first, so user 7 made by person() reads "Test
                // Arst7".
                doctors->setCurrentIndex(doctors->findText(QStringLiteral("Test Arst7")));
            } else if (code == 1) {
                box->findChild<QDateEdit *>()->setDate(QDate(2026, 3, 1));
            } else if (code == 7) {
                QList<PlainDiagnoseEdit *> edits = box->findChildren<PlainDiagnoseEdit *>();
                // Sorted by name so that index 0 is the main diagnosis and 1 the second, whatever
                // order the edits were created in.
                std::sort(edits.begin(), edits.end(),
                          [](QObject *a, QObject *b) { return a->objectName() < b->objectName(); });
                edits.at(0)->setText(QStringLiteral("K05.1"));
                edits.at(0)->setDescription(QStringLiteral("Gingiviit"));
                // The second diagnosis is emptied, code and description, to see that its removal
                // is sent too.
                edits.at(1)->clear();
                edits.at(1)->setDescription(QString());
            } else {
                box->findChild<FavoriteEdit *>()->setPlainText(code == 9 ? QStringLiteral("Kliinikule") : QString());
            }
            return int(QMessageBox::Ok);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.host.saved, 1);
        const Data::ToothVisitList list =
            f.link->server->pushedRecords(Data::ToothVisitTypeManager).first().data().value<Data::ToothVisitList>();
        QCOMPARE(list.size(), 2);
        for (const Data::ToothVisit &sent : list) {
            switch (code) {
            case 0: QCOMPARE(sent.createdBy(), quint16(7)); break;
            case 1:
                QCOMPARE(sent.appoint().appDate(), QDate(2026, 3, 1));
                // Only the date moves; the entry stays with appointment 501.
                QCOMPARE(sent.appoint().appId(), AppointId);
                break;
            case 7:
                QCOMPARE(sent.rhkCode(), QByteArray("K05.1"));
                QCOMPARE(sent.rhkDescription(), QStringLiteral("Gingiviit"));
                QCOMPARE(sent.mapValue(QStringLiteral("diag2")), QString());
                // QCOMPARE takes a null and an empty string as equal, so this check is what tells
                // a key sent with an empty value from one not sent. The diagnosis that was removed
                // and the one never filled in must both be sent as empty.
                QVERIFY(!sent.mapValue(QStringLiteral("diag2")).isNull());
                QVERIFY(!sent.mapValue(QStringLiteral("desc4")).isNull());
                break;
            case 9: QVERIFY(sent.commentC().contains(QStringLiteral("Kliinikule"))); break;
            // An emptied editor must give an empty string and not the markup of an empty document.
            case 19: QCOMPARE(sent.commentC(), QString()); break;
            }
        }
    }

    // Assistant and technician belong to the visit and not to the entry, so the choice goes to the
    // host and no entry record is pushed. Nothing is chosen in the editor, so both ids are 0.
    void assistantsGoToTheCard()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Entry entry;
        entry.tooth = 21;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        ToothVisitWidget::setMenuRun([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == 2)
                    return action;
            return static_cast<QAction *>(nullptr);
        });
        ToothVisitWidget::setEditorRun([](QMessageBox *, int) { return int(QMessageBox::Ok); });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.host.saved, 1);
        QCOMPARE(f.host.assistants, (QList<QList<int>>{{int(AppointId), 0, 0}}));
        QVERIFY(f.link->server->pushedRecords(Data::ToothVisitTypeManager).isEmpty());
    }

    void unconfirmedChangeIsReported()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Entry entry;
        entry.tooth = 21;
        // No entry with this id was stored on the server, so the change cannot be confirmed.
        entry.serverId = 999;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        // Picks by place in the menu; the second action changes the date. value() gives null for a
        // place that does not exist.
        ToothVisitWidget::setMenuRun([](QMenu *menu) { return menu->actions().value(1); });
        ToothVisitWidget::setEditorRun([](QMessageBox *, int) { return int(QMessageBox::Ok); });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Muudatus ei jõudnud serverisse."));
        // The host must not hear of a saved visit when all the user got was the message.
        QCOMPARE(f.host.saved, 0);
    }

    void offlineChangeIsNotSaved()
    {
        VisitFixture f;
        // The manager bit is needed for the menu to open; the change then fails because the
        // fixture's socket has no connection.
        f.ownHost.currentUser = person(2, Data::User::DoctorLevel | Data::User::ManagerLevel);
        Entry entry;
        entry.tooth = 21;
        entry.serverId = 5;
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        ToothVisitWidget::setMenuRun([](QMenu *menu) { return menu->actions().value(0); });
        ToothVisitWidget::setEditorRun([](QMessageBox *, int) { return int(QMessageBox::Ok); });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text,
                 QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(f.host.saved, 0);
    }

    // The menu is the client's; the stand-in takes a pushed change only from the entry's author
    // or a manager.
    void strangersChangeIsRefused()
    {
        // User 4 signs in as a plain doctor, while the entry's author is user 2, so neither
        // condition for a change is met.
        VisitFixture f(Data::User::DoctorLevel);
        Data::ToothVisit stored;
        stored.setAppoint(f.appoint());
        stored.addTooth(21);
        stored.setCreatedBy(2);
        stored.setComment(QStringLiteral("Algne"));
        // The id has to be in place before the copy is made, or the change would not refer to the
        // stored entry.
        stored.setId(f.storeOnServer(stored));
        Data::ToothVisit changed = stored;
        changed.setComment(QStringLiteral("Võõras muudatus"));
        // Written straight to the socket, because the block would offer this user no menu to start
        // from.
        QVERIFY(f.link->socket->write(
            Data::Response(Data::ToothVisitTypeManager, QVariant::fromValue(Data::ToothVisitList({changed})), QString())
                .toVariant()));
        // Sent over the same connection after the change, so the answer shows the entry as it is
        // once the change has been dealt with. The id here is the patient's.
        Data::Request reread(Data::ToothVisitType, QString());
        reread.setParameter(QStringLiteral("id"), WidgetPatientId);
        const Data::Response answer = f.link->socket->wait(reread, 3000);
        QCOMPARE(answer.data().value<Data::ToothVisitList>().first().comment(), QStringLiteral("Algne"));
    }

    void toothPicker()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Data::ToothVisit stored;
        stored.setAppoint(f.appoint());
        stored.addTooth(21);
        stored.setCreatedBy(2);
        Entry entry;
        entry.tooth = 21;
        entry.serverId = f.storeOnServer(stored);
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        ToothVisitWidget::setMenuRun([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == 5)
                    return action;
            return static_cast<QAction *>(nullptr);
        });
        // 21 stays checked and 11 is added: two teeth at once.
        ToothVisitWidget::setPickerRun([](QDialog *picker) {
            picker->findChild<QAbstractButton *>(QStringLiteral("toothButton_1"))->setChecked(true);
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(widget, &click);
        // Two teeth give a message and no push; the entry keeps tooth 21, so the next attempt
        // starts from the same state.
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Visiidi salvestamine"));
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Korraga saab valida ainult ühe hamba"));
        QCOMPARE(widget->entries().first().toothList(), QList<quint8>{21});

        // Nothing checked: a general entry, its 0 in front of the old number.
        ToothVisitWidget::setPickerRun([](QDialog *picker) {
            for (QAbstractButton *button : picker->findChildren<QAbstractButton *>())
                button->setChecked(false);
        });
        QApplication::sendEvent(widget, &click);
        QTRY_COMPARE(f.host.saved, 1);
        const Data::ToothVisitList list =
            f.link->server->pushedRecords(Data::ToothVisitTypeManager).first().data().value<Data::ToothVisitList>();
        QCOMPARE(list.first().toothList(), (QList<quint8>{0, 21}));
        // The object ids change in step with the tooth numbers, so the two lists still match place
        // by place.
        QCOMPARE(list.first().objectList(), (QList<quint8>{0, Data::Tooth::positionForToothId(21)}));
    }

    void eHealthCancellation()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        // Answers the question before the cancellation with yes, so no dialog waits for a user.
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        f.link->server->run([](DevServer &server, Store &) {
            // Handles action 22, the cancellation, with a fixed answer, so the entry itself need
            // not exist on the server. The empty piece in "1,,2" must be skipped: the host gets 1
            // and 2.
            XteeRelay::of(server)->addAction(22, [](ServerSession *, const Data::Request &request) {
                Data::Response answer = answerTo(request);
                answer.setParameter(QStringLiteral("_docIds"), QStringLiteral("1,,2"));
                return answer;
            }, XteeRelay::Use::Writes);
        });
        Entry entry;
        entry.tooth = 21;
        entry.serverId = 77;
        entry.params = QStringLiteral("xtee=1");
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        // The mark alone hides the change button, although the user is a manager and the entry is
        // from today.
        QVERIFY(shownIn(widget->form()->btnChange) == false);
        widget->form()->btnEtervis->click();
        QTRY_COMPARE(f.host.nullified.size(), 1);
        QCOMPARE(f.host.nullified.first().first, QStringLiteral("id"));
        QCOMPARE(f.host.nullified.first().second, (QStringList{"1", "2"}));
        const Data::Request sent = f.link->server->requests(Data::XteeType).last();
        QCOMPARE(sent.parameter(QStringLiteral("action")).toInt(), 22);
        QCOMPARE(sent.parameter(QStringLiteral("toothVisitMasterDataID")).toInt(), 77);
        // The entry has no xteeId, so the parameter is left out of the request rather than sent
        // empty.
        QVERIFY(!sent.parameter(QStringLiteral("xteeId")).isValid());
        QCOMPARE(sent.parameter(QStringLiteral("xtee")).toString(), QStringLiteral("1"));
        QVERIFY(sent.parameter(QStringLiteral("clinic2")).isValid());
        // After a success the mark is gone from the entry in memory as well as the button from the
        // form, so the block does not offer the same cancellation again.
        QVERIFY(!shownIn(widget->form()->btnEtervis));
        QVERIFY(widget->entries().first().mapValue(QStringLiteral("xtee")).isNull());
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Tühistamine õnnestus"));
    }

    void eHealthCancellationFails()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        Entry entry;
        entry.tooth = 21;
        // No document EE-404 was put on the server, so the cancellation is answered with an error.
        entry.params = QStringLiteral("xtee=2&xteeId=EE-404");
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        widget->form()->btnEtervis->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Tühistamine ebaõnnestus"));
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("E-tervise dokumenti ei leitud"));
        QCOMPARE(f.link->server->requests(Data::XteeType).last().parameter(QStringLiteral("xteeId")).toString(),
                 QStringLiteral("EE-404"));
        // A failure leaves things as they were: the button stays for another try, the host is not
        // told, and the overlay no longer covers the block.
        QVERIFY(shownIn(widget->form()->btnEtervis));
        QVERIFY(f.host.nullified.isEmpty());
        auto *overlay = f.host.findChild<LoadingOverlay *>();
        QVERIFY(overlay && overlay->isHidden());
    }

    void heldCancellationTimesOut()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::Yes; });
        // Shortens the wait for the cancellation from 60 seconds to 300 ms; the fixture's
        // destructor puts the usual value back.
        ToothVisitWidget::setTimeouts(300, 5000);
        f.link->server->run([](DevServer &server, Store &) {
            XteeRelay::of(server)->addAction(22, [](ServerSession *, const Data::Request &request) {
                Data::Response answer = answerTo(request);
                answer.setParameter(QStringLiteral("_docIds"), QStringLiteral("5"));
                return answer;
            }, XteeRelay::Use::Writes);
            // The server works out the answer but holds it until sendKeptAnswers, so the client
            // runs into its time-out while the cancellation has in fact been carried out.
            server.keepNextAnswer(Data::XteeType);
        });
        Entry entry;
        entry.params = QStringLiteral("xtee=1&xteeId=EE-1");
        f.host.show();
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        widget->form()->btnEtervis->click();
        auto *overlay = f.host.findChild<LoadingOverlay *>();
        QVERIFY(overlay);
        // The overlay must be up as soon as the click returns, before any answer could come.
        QVERIFY(!overlay->isHidden());
        QTRY_VERIFY(overlay->isHidden());
        // No answer yet: the register may still have cancelled it, so no failure is told.
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Tühistamise tulemus pole teada"));
        QVERIFY(shownIn(widget->form()->btnEtervis));
        // The answer that comes after the time-out is taken.
        f.link->server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        // The late answer has the same effect as a timely one: the host is told, success is
        // reported and the button goes.
        QTRY_COMPARE(f.host.nullified.size(), 1);
        QCOMPARE(f.host.nullified.first().second, QStringList{QStringLiteral("5")});
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Tühistamine õnnestus"));
        QVERIFY(!shownIn(widget->form()->btnEtervis));
    }

    // A cancellation whose answer is late may have cancelled the document all the same: the block
    // sends no second one meanwhile, and the first's late success is recorded.
    void lateCancellationIsNotReplaced()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        // Counts the questions, to show that the second click is turned away before the user is
        // asked anything.
        int asked = 0;
        Questions::setAsk([&asked](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            ++asked;
            return QMessageBox::Yes;
        });
        ToothVisitWidget::setTimeouts(300, 5000);
        Data::ToothVisit stored;
        stored.setAppoint(f.appoint());
        stored.addTooth(21);
        stored.setCreatedBy(2);
        // The server's own handling of the cancellation is used here, so the stored entry needs
        // the same mark and document id as the cached one.
        stored.updateMapValue(QStringLiteral("xtee"), QStringLiteral("1"));
        stored.updateMapValue(QStringLiteral("xteeId"), QStringLiteral("EE-31"));
        Entry entry;
        entry.tooth = 21;
        entry.params = QStringLiteral("xtee=1&xteeId=EE-31");
        entry.serverId = f.storeOnServer(stored);
        f.link->server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::XteeType); });
        f.host.show();
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        // Counts only requests with action 22, so that other e-health requests do not disturb the
        // result.
        const auto cancellations = [&f] {
            int count = 0;
            for (const Data::Request &request : f.link->server->requests(Data::XteeType))
                count += request.parameter(QStringLiteral("action")).toInt() == 22 ? 1 : 0;
            return count;
        };
        widget->form()->btnEtervis->click();
        auto *overlay = f.host.findChild<LoadingOverlay *>();
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->isHidden());
        QTRY_COMPARE(cancellations(), 1);
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Tühistamise tulemus pole teada"));

        widget->form()->btnEtervis->click();
        // Compared without waiting: the second click is refused on the spot, while the first
        // cancellation is still open.
        QCOMPARE(f.notifier.boxes.size(), 2);
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Tühistamise tulemus pole teada"));
        QCOMPARE(f.notifier.boxes.last().text,
                 QStringLiteral("Eelmise tühistamise tulemus pole veel teada; vastus võetakse arvesse, kui see saabub."));
        QCOMPARE(asked, 1);
        QVERIFY(overlay->isHidden());
        // Answered in order: had a second cancellation gone out, the stand-in would have it by now.
        f.link->socket->wait(Data::Request(Data::ToothVisitType, QString()), 3000);
        QCOMPARE(cancellations(), 1);

        f.link->server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        QTRY_COMPARE(f.host.nullified.size(), 1);
        QCOMPARE(f.host.nullified.first().first, QStringLiteral("id"));
        // The server's own answer names the entry by its server id, unlike the made-up ids in the
        // other cancellation tests.
        QCOMPARE(f.host.nullified.first().second, QStringList{QString::number(entry.serverId)});
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Tühistamine õnnestus"));
        QVERIFY(!shownIn(widget->form()->btnEtervis));
        QVERIFY(widget->entries().first().mapValue(QStringLiteral("xtee")).isNull());
    }

    void declinedCancellationSendsNothing()
    {
        VisitFixture f(Data::User::DoctorLevel | Data::User::ManagerLevel);
        Questions::setAsk([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) { return QMessageBox::No; });
        Entry entry;
        entry.params = QStringLiteral("xtee=1");
        ToothVisitWidget *widget = f.block(f.addEntry(entry));
        // The count is taken before the click and compared afterwards, so requests sent earlier
        // for other reasons do not matter.
        const int before = f.link->server->requests(Data::XteeType).size();
        widget->form()->btnEtervis->click();
        // Answered in order: had the cancellation gone out, the stand-in would have it by now.
        f.link->socket->wait(Data::Request(Data::ToothVisitType, QString()), 3000);
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), before);
    }
};

} // namespace

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The class has
// Q_OBJECT in a .cpp, so its moc output is included after it.
QTEST_MAIN(TestVisitWidget)
#include "tst_visitwidget.moc"
