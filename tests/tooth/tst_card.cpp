// The treatment card: where it opens, what it asks the stand-in when it opens, how the answers
// land in the local working tables and what its closing leaves behind.

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/chart/toothcontextmenu.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/tooth/toothcardcache.h"
#include "client/src/tooth/toothchartstate.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/visitdiary.h"
#include "client/src/tooth/treatmentmodel.h"
#include "client/src/tooth/treatmentvisitview.h"
#include "client/src/tooth/treatmentwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/chart/toothscene.h"
#include "client/src/chart/graphicstoothitem.h"
#include "client/src/chart/teethgroup.h"
#include "client/src/chart/toothstatusview.h"
#include "client/src/chart/toothsides.h"
#include "client/src/tooth/cardheader.h"
#include "client/src/bills/billsmodel.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/kit/clickablelabel.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/payments/billsdebtlistwidget.h"
#include "client/src/tooth/toothvisitbills.h"
#include "data/records/bill.h"
#include "devserver/xtee.h"
#include "devserver/images.h"
#include "client/src/tooth/cardprint.h"
#include "client/src/tooth/cardsqlite.h"
#include "tests/chart/chartfixture.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/kit/windowplacement.h"
#include "data/core/registry.h"
#include "data/records/healthfund.h"
#include "data/records/setting.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/plans.h"
#include "devserver/directives.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/server.h"
#include "devserver/patients.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/linkfixture.h"
#include "data/core/blob.h"
#include "tests/support/pdfreader.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "ui_toothdialog.h"
#include "ui_toothvisitwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QPointer>
#include <QScrollBar>
#include <QToolBox>
#include <QListWidget>
#include <QGroupBox>
#include <QRadioButton>
#include <QProgressDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QRandomGenerator>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QGraphicsView>
#include <QImage>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

#include <functional>

namespace {

// Points the process's temporary folder into a folder of its own while it lives.
struct OwnTempFolder
{
    // Removed with its contents when the object goes. As the first member it is made while TMPDIR
    // still names the shared place, and destroyed last, after the destructor's body has put the
    // variable back.
    QTemporaryDir dir;
    // Kept apart from the value because qgetenv gives an empty array both for a variable that is
    // unset and for one set to nothing; the destructor has to unset the first and set the second
    // again.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray was = qgetenv("TMPDIR");

    // QDir::tempPath looks at TMPDIR on Unix, so code run after this line finds the new folder
    // without being told of it. The variable belongs to the whole process, hence the change is
    // bound to a scope.
    OwnTempFolder() { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~OwnTempFolder()
    {
        if (wasSet)
            qputenv("TMPDIR", was);
        else
            qunsetenv("TMPDIR");
    }
};

const QDate Today(2026, 3, 10);

// Builds an appointment on Today at 10:30 with doctor 4, who is also the user Linked logs in.
// Status 2 is one the card may be edited under and 9 one it may not (see editModeByStatus), so the
// third argument chooses between a working card and a read-only one. showNotes makes the card ask
// for the patient's notes.
Data::Appoint appointOf(quint32 patientId, quint32 appId, quint8 status = 2, bool showNotes = false)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setShowNotes(showNotes);
    Data::Appoint appoint(appId, Today, patient, 4);
    appoint.setAppStart(QTime(10, 30));
    appoint.setAppStatusId(status);
    return appoint;
}

// Patient 1's history of one visit a day back from today (appointments 600, 601, ...), an entry
// per visit of the tooth `toothOf` gives for it; `pairs`: two entries per visit.
Data::ToothVisitList dailyHistory(int visits, const std::function<quint8(int visit)> &toothOf, bool pairs = false)
{
    Data::ToothVisitList history;
    for (int visit = 0; visit < visits; ++visit) {
        Data::ToothVisit entry;
        Data::Appoint appoint = appointOf(1, quint32(600 + visit));
        // The date goes back a day per visit while the appointment number rises: visit 0 is 600 on
        // Today, visit 39 is 639 on the day 39 days before. Tests lean on this, since ascending
        // numbers are then the diary's order, newest first.
        appoint.setAppDate(Today.addDays(-visit));
        entry.setAppoint(appoint);
        entry.setId(visit + 1);
        entry.addTooth(toothOf(visit));
        history << entry;
        // The second entry shares appointment and tooth with the first and differs in its id
        // alone, so the two can be grouped into one block. Ids from 10000 up stay clear of visit +
        // 1 for the histories used here, the longest having 1000 visits.
        if (pairs) {
            entry.setId(visit + 10000);
            history << entry;
        }
    }
    return history;
}

// The height of the visits' frames listed in the card's diary, each with the list's spacing.
int listedHeight(const ToothDialog &card)
{
    int height = 0;
    QSet<QWidget *> frames;
    // Blocks of one visit share a parent frame, and the set keeps such a frame from being added
    // once per block. The size hint is used instead of the real height, so the sum means something
    // before the card has been shown and laid out.
    for (ToothVisitWidget *block : card.visitWidgets())
        if (!frames.contains(block->parentWidget())) {
            frames.insert(block->parentWidget());
            height += block->parentWidget()->sizeHint().height() + card.form()->visitListLayout->spacing();
        }
    return height;
}

// Runs a counting statement with a single placeholder, bound to patientId. A statement that fails
// gives -1, which no count can be, so a missing table shows as a failed comparison instead of
// passing for an empty one.
int count(const QString &sql, quint32 patientId)
{
    QSqlQuery query;
    query.prepare(sql);
    query.addBindValue(patientId);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

struct Linked
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;

    // Failures end the program through qFatal. A QVERIFY here would return from the constructor
    // alone, and the test would go on with a half-made link.
    Linked()
    {
        // The account has to exist by the login below. Number 4 is what later tests mean by the
        // user's own: it is the doctor of appointOf and of the rows addAction writes, and the
        // author of the entries marked as created by 4.
        link.addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        link.server->run([](DevServer &server, Store &store) {
            installAppointDetails(server);
            installBills(server);
            installToothEntries(server);
            installTreatment(server);
            // The demo history is of the demo patients, who are the practice's.
            seedDemoPatients(store);
            addDemoTreatment(store, Today);
        });
        if (!link.connect())
            qFatal("no link");
        link.socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
        // The login is answered some time after it is sent. What follows, and a card made after
        // it, relies on host.user() being doctor 4.
        if (!LinkFixture::waitFor([this] { return link.host.user().id() == 4; }))
            qFatal("no login");
        link.host.serverTime = QDateTime(Today, QTime(10, 0));
        // Made once user and server time are in place. The visit and chart tables follow at once,
        // because a card's answers are written into them and some tests insert rows before a card
        // has read any.
        model = std::make_unique<Model>();
        CreateTables::createVisitTable();
        CreateTables::createToothImageStructure();
        initChartResources();
    }
};

// Writes one chart row straight into the cache, past the server and ToothCardCache. Type 1 is a
// status row, 2 the work of a visit and 3 a row of a plan; position is the place on the chart and
// toothId the number recorded there. Group and side together name the slot, which the teeth key as
// group * 256 + side.
void addAction(quint32 patientId, quint32 appId, const QDateTime &at, int type, int position, int toothId, int group,
               int side, int action)
{
    QSqlQuery query;
    // appDoc is fixed at 4 in the text, so ten columns take nine placeholders. Values are bound by
    // position: the list below has to keep the order of the columns without appDoc.
    query.prepare(QStringLiteral("INSERT INTO toothImageData (patientID, appID, appDoc, appDateTime, typeID, objectID, "
                                 "toothID, actionGroupID, sideID, actionID) VALUES (?,?,4,?,?,?,?,?,?,?)"));
    for (const QVariant &value : {QVariant(patientId), QVariant(appId), QVariant(at), QVariant(type), QVariant(position),
                                  QVariant(toothId), QVariant(group), QVariant(side), QVariant(action)})
        query.addBindValue(value);
    // A row the table refuses would leave the chart different from what the test describes, and
    // the failure would turn up far from its cause.
    if (!query.exec())
        qFatal("insert failed");
}

// Answers every modal message box that comes up while it lives.
class CardBoxAnswer : public QObject
{
public:
    // The box comes up in a nested event loop, and the call that opened it does not return until
    // the box is closed. A timer started beforehand still fires in that loop and can press the
    // button, so the object has to be made before the call that asks.
    explicit CardBoxAnswer(QMessageBox::StandardButton button) : m_button(button)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A tick with no modal widget, or with one that is not a message box, does nothing.
            // The button asked for has to be one the box offers.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++answered;
                box->button(m_button)->click();
            }
        });
        m_timer.start();
    }
    // Lets a test assert that the question came up, and how often.
    int answered = 0;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

// The documents panel as far as the card reloads its referral list.
class DocumentsPanelStub : public QWidget, public DocumentLists
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    // One list per call of setDirectiveData, in order of arrival, so the size tells how many times
    // the card has reloaded the referrals.
    QList<Data::DirectiveList> directives;

    void setRecipeData(Data::Response) override {}
    void setDirectiveData(Data::Response response) override { directives << response.data().value<Data::DirectiveList>(); }
};

// Owns a tooth for every position from 0 to 32, 33 in all, for tests that need a chart without a
// scene. Position 0 is the record of the chart as a whole and carries its texts; 1 to 32 are
// teeth. It must not be copied, as both copies would delete the same teeth.
struct Chart
{
    ToothDataList teeth;
    Chart()
    {
        for (quint8 position = 0; position <= 32; ++position) {
            auto *tooth = new Data::Tooth;
            tooth->setObjectId(position);
            teeth.insert(position, tooth);
        }
    }
    ~Chart() { qDeleteAll(teeth); }
};

// Every value of the card's working tables after a long answer of entries and of chart rows,
// with its storage class, and the chart read back at a moment and as planned.
QStringList cardRowsWritten()
{
    CacheDatabase cache;
    CreateTables::createVisitTable();
    CreateTables::createToothImageStructure();
    Data::ToothVisitList entries;
    // Three entries fall on an appointment (i / 3), two on the last one, and the number of codes
    // runs 1, 2, 3, 1 and so on (i % 3). The 23 entries carry 45 codes: seven rounds of six, then
    // one and two.
    for (int i = 0; i < 23; ++i) {
        Data::ToothVisit entry;
        Data::Appoint appoint = appointOf(7, quint32(60 + i / 3));
        appoint.setAppDate(QDate(2026, 3, 1).addDays(i));
        entry.setAppoint(appoint);
        entry.setId(i + 1);
        entry.addTooth(quint8(11 + i % 8));
        // The space, the letter outside ASCII and the ampersand have to come through the encoding
        // of the params column alike on both write paths.
        entry.setMapValue(QStringLiteral("refId"), QStringLiteral("r%1 ü&").arg(i));
        // Quantities run 0.5, 1.0 and 1.5, so a path that stored them as whole numbers would give
        // other rows.
        for (int code = 0; code < 1 + i % 3; ++code)
            entry.addHKCode(1 + code, QByteArray::number(1000 * (i + 1) + code), QStringLiteral("Töö õ"), 0.5 * (code + 1),
                            Data::StringMap());
        entries << entry;
    }
    ToothCardCache::fillVisits(7, entries, true);
    Data::ToothList chart;
    // Twelve positions with three groups each make 36 actions. Types alternate between 1 and 2 and
    // appointments between 90 and 91, so the readings below differ by view: the status view leaves
    // the rows of type 2 out.
    for (quint8 position = 0; position < 12; ++position) {
        Data::Tooth tooth;
        tooth.setAppoint(appointOf(7, 90 + position % 2));
        tooth.setTypeId(1 + position % 2);
        tooth.setObjectId(position);
        tooth.setToothId(Data::Tooth::toothIdForPosition(position, 40));
        for (quint8 group = 1; group <= 3; ++group)
            tooth.setSideAction(group, quint8(position % 3), quint8(position + group));
        chart << tooth;
    }
    ToothCardCache::fillChart(7, chart, true);

    QStringList rows;
    // Read in rowid order: lists with the same rows written in another sequence are different
    // lists.
    for (const char *table : {"toothVisitMasterData", "toothVisitData", "toothImageData"}) {
        QSqlQuery query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        while (query.next()) {
            QStringList values;
            // The type name is that of the value the driver hands back, which follows the storage
            // class. The text 1 and the number 1 look alike through toString and are told apart by
            // this prefix.
            for (int column = 0; column < query.record().count(); ++column)
                values << QStringLiteral("%1:%2").arg(QLatin1String(query.value(column).typeName()),
                                                      query.value(column).toString());
            rows << values.join(QLatin1Char('|'));
        }
    }
    Data::Appoint active = appointOf(7, 91);
    active.setAppStart(QTime(10, 0));
    // Six readings: status (0), plans (1) and diary (2), each both windowed and grouped. Every one
    // starts from a fresh Chart, so nothing is carried over from the reading before.
    for (int view : {0, 1, 2}) {
        for (bool grouped : {false, true}) {
            Chart read;
            ToothChartState::load(read.teeth, 7, 40, view, active, QDateTime(Today, QTime(9, 0)), grouped);
            for (auto it = read.teeth.constBegin(); it != read.teeth.constEnd(); ++it) {
                QStringList sides;
                const auto actions = it.value()->sideActions();
                for (auto side = actions.constBegin(); side != actions.constEnd(); ++side)
                    sides << QStringLiteral("%1=%2").arg(side.key()).arg(side.value());
                rows << QStringLiteral("view %1 %2 position %3 tooth %4: %5")
                            .arg(view).arg(grouped).arg(it.key()).arg(it.value()->toothId()).arg(sides.join(QLatin1Char(',')));
            }
        }
    }
    return rows;
}

// Whether a button shows the kit's picture of that name, as drawn at the picture's own size.
bool showsIcon(const QAbstractButton *button, const char *name)
{
    // A name that is not in the resources loads as a null picture. The check below turns that into
    // a plain false, so a wrong name and a button without an icon cannot compare as equal.
    const QImage picture(QStringLiteral(":/images/images/%1.png").arg(QLatin1String(name)));
    if (picture.isNull() || button->icon().isNull())
        return false;
    // Pixels are compared, since two icons made from one file are still separate objects. Both
    // sides are brought to ARGB32 first because QImage treats images of different formats as
    // unequal.
    return button->icon().pixmap(picture.size()).toImage().convertToFormat(QImage::Format_ARGB32)
        == picture.convertToFormat(QImage::Format_ARGB32);
}

class TestToothCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The charts' menus read the catalogue once per process: the test catalogue's, whichever
        // test opens a chart first.
        CacheDatabase cache;
        // SharedToothData goes on holding the catalogue after this CacheDatabase is gone at the
        // end of the function, and later tests with databases of their own work with it.
        ChartDatabase::fillCatalogue();
        // An empty catalogue read here would be kept for the whole run and show up later as charts
        // and menus without actions. When initTestCase fails, Qt Test does not run the test
        // functions at all.
        QVERIFY(!SharedToothData::instance()->actions().isEmpty());
    }

    // A card stays where it was while 45 % of it is on a screen. Below that it is centred on the
    // main window, and the place found is kept on the screen.
    void placement_data()
    {
        QTest::addColumn<QRect>("card");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1000, 1000);
        // 45 % of a 100x100 card lies on screen: it stays.
        QTest::newRow("45 % stays") << QRect(955, 0, 100, 100) << QPoint(955, 0);
        // From x = 956 only 44 of the 100 columns lie on the 1000 px screen. The card is then
        // centred on the main window, whose centre is (500, 300): 500 - 50 = 450 and 300 - 50 =
        // 250.
        QTest::newRow("44 % moves") << QRect(956, 0, 100, 100) << QPoint(450, 250);
        QTest::newRow("off to the left, clamped") << QRect(-5000, 0, 1200, 800) << QPoint(0, 0);
        Q_UNUSED(screen)
    }
    void placement()
    {
        QFETCH(QRect, card);
        QFETCH(QPoint, expected);
        const QRect main(0, 0, 1001, 601); // centre (500, 300)
        const QList<QRect> screens{QRect(0, 0, 1000, 1000)};
        // The wide row alone takes this branch. Its main window lies to the upper left of the
        // screen with its centre at (-500, -500); centring the 1200x800 card there gives (-1100,
        // -900), which is brought back to the screen's corner (0, 0).
        if (card.width() > 1000)
            QCOMPARE(ToothCardPlacement::position(card, screens, QRect(-1000, -1000, 1001, 1001)), expected);
        else
            QCOMPARE(ToothCardPlacement::position(card, screens, main), expected);
    }

    // A window is cut to the width of the screen and to its height less the title bar, which the
    // test passes as 30. A size that fits already is left as it is.
    void fittedToTheScreen_data()
    {
        QTest::addColumn<QSize>("card");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("room enough") << QSize(1280, 860) << QRect(0, 0, 1600, 1000) << QSize(1280, 860);
        // 768 - 30 leaves 738 for the height; the width of 1280 fits into 1366 and stays.
        QTest::newRow("low screen, title bar kept") << QSize(1280, 860) << QRect(0, 0, 1366, 768) << QSize(1280, 738);
        QTest::newRow("narrow screen") << QSize(1280, 600) << QRect(0, 0, 1024, 768) << QSize(1024, 600);
        // The null rectangle stands for a screen that is not known. Cutting to it would leave a
        // window without size, so the card's size passes through unchanged.
        QTest::newRow("no screen") << QSize(1280, 860) << QRect() << QSize(1280, 860);
    }
    void fittedToTheScreen()
    {
        QFETCH(QSize, card);
        QFETCH(QRect, screen);
        QFETCH(QSize, expected);
        QCOMPARE(WindowPlacement::fitted(card, screen, 30), expected);
    }

    // Checks the column values fillVisits writes and which rows its clear flag takes away. The
    // counts in the second half build on one another, so a call put in between shifts the figures
    // that follow.
    void visitCacheColumns()
    {
        CacheDatabase cache;
        Data::ToothVisit entry;
        Data::Appoint appoint = appointOf(7, 55);
        entry.setAppoint(appoint);
        entry.setId(901);
        entry.addTooth(14);
        entry.setMapValue(QStringLiteral("refId"), QStringLiteral("a b&c=d"));
        // The quantity goes in as 0.0 and is read back below as 1.0: a work listed without a
        // quantity counts as one.
        entry.addHKCode(2, "7420", QStringLiteral("Plomm"), 0.0, Data::StringMap());
        ToothCardCache::fillVisits(7, {entry}, true);
        QSqlQuery query(QStringLiteral("SELECT createdTime, appointStart, params, toothID FROM toothVisitMasterData"));
        QVERIFY(query.next());
        // The entry was given no creation time. The column then holds the largest unsigned 32-bit
        // number, not null and not 0, so a reader of the column has to know that value as the
        // missing time.
        QCOMPARE(query.value(0).toLongLong(), 4294967295LL);
        // The start is kept as milliseconds since midnight: 10:30 is 630 minutes, which makes
        // 37,800,000.
        QCOMPARE(query.value(1).toInt(), (10 * 60 + 30) * 60 * 1000);
        // The value is percent-encoded because the column holds key=value pairs as one text; a
        // bare & or = inside a value would read as the end of a pair or of a key.
        QCOMPARE(query.value(2).toString(), QStringLiteral("refId=a%20b%26c%3Dd"));
        QCOMPARE(query.value(3).toInt(), 14);
        QSqlQuery rows(QStringLiteral("SELECT code, dataType, groupType, qty FROM toothVisitData"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("7420"));
        QCOMPARE(rows.value(2).toInt(), 2);
        QCOMPARE(rows.value(3).toDouble(), 1.0);

        // clear = false adds; clear = true replaces the patient's rows only.
        Data::ToothVisit other = entry;
        other.setAppoint(appointOf(8, 56));
        ToothCardCache::fillVisits(8, {other}, false);
        ToothCardCache::fillVisits(7, {entry}, false);
        // One row comes from the first call and one from the third: with clear false the same
        // entry is added a second time and not replaced.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 7), 2);
        ToothCardCache::fillVisits(7, {}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 8), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitData WHERE patientID = ?"), 8), 1);
        // The last patient's rows go too, and a row of no patient stays.
        QSqlQuery(QStringLiteral("INSERT INTO toothVisitMasterData (id) VALUES (5)"));
        // Clearing goes by the patient's number, so the row inserted just before without one is
        // not matched, even now that no patient has rows left.
        ToothCardCache::fillVisits(8, {}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitData WHERE patientID = ?"), 8), 0);
        // The count still binds patient 8, whose rows are gone; the one row found comes in through
        // id = 5.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ? OR id = 5"), 8), 1);
        // A valid time is stored as plain seconds since the epoch, here 1000.
        QCOMPARE(ToothCardCache::createdTimeValue(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)), 1000u);
    }

    // Long answers are written many rows to a statement: every row lands under its own entry, and
    // a row the unique index refuses costs only itself.
    void longAnswersFillEveryRow()
    {
        CacheDatabase cache;
        Data::ToothVisitList entries;
        // 37 entries with three codes each give 111 rows. The code is built from the entry's id as
        // 1000 * id + number, so 5002 is the third code of entry 5, and a row that landed under
        // the wrong entry gives itself away.
        for (int i = 0; i < 37; ++i) {
            Data::ToothVisit entry;
            entry.setAppoint(appointOf(7, quint32(60 + i / 3)));
            entry.setId(i + 1);
            for (int code = 0; code < 3; ++code)
                entry.addHKCode(1, QByteArray::number(1000 * (i + 1) + code), QStringLiteral("Töö"), 2.0, Data::StringMap());
            entries << entry;
        }
        ToothCardCache::fillVisits(7, entries, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitData WHERE patientID = ?"), 7), 111);
        QSqlQuery rows(QStringLiteral("SELECT m.id, d.code, d.qty FROM toothVisitData d "
                                      "JOIN toothVisitMasterData m ON m.tmpID = d.masterId ORDER BY d.tmpID"));
        int seen = 0;
        while (rows.next()) {
            // Whole-number division takes the id back out of the code, 5002 / 1000 = 5, and it has
            // to be the id of the master row the join found through masterId.
            QCOMPARE(rows.value(1).toString().toInt() / 1000, rows.value(0).toInt());
            QCOMPARE(rows.value(2).toDouble(), 2.0);
            ++seen;
        }
        QCOMPARE(seen, 111);

        Data::ToothList chart;
        for (quint8 position = 0; position < 12; ++position) {
            Data::Tooth tooth;
            tooth.setAppoint(appointOf(7, 90));
            tooth.setTypeId(1);
            tooth.setObjectId(position);
            tooth.setToothId(Data::Tooth::toothIdForPosition(position, 40));
            for (quint8 group = 1; group <= 6; ++group)
                tooth.setSideAction(group, 0, quint8(position + 1));
            chart << tooth;
        }
        // There are now 13 teeth with six actions each, 78 rows offered. Six clash with those of
        // position 2 and 72 remain, over 12 positions. The repeat stands in the middle of the
        // list, so good rows lie on both sides of the refused ones.
        chart.insert(5, chart.at(2)); // the same position's actions twice
        // Each of the repeated tooth's six actions is refused by the unique index.
        for (int group = 1; group <= 6; ++group)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("writeOneByOne.*UNIQUE constraint failed: toothImageData")));
        // A statement that carries many rows fails as a whole when one of them clashes. The
        // messages expected above come from writeOneByOne, where the rows are written singly and
        // just the clashing ones are lost.
        ToothCardCache::fillChart(7, chart, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 72);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT objectID) FROM toothImageData WHERE patientID = ?"), 7), 12);
    }

    // fillChart replaces the chart of the patient it is called for and takes in that patient's
    // records alone, so an answer about somebody else cannot mix two charts in one cache.
    void chartCacheOfAnotherPatient()
    {
        CacheDatabase cache;
        Data::Tooth mine;
        mine.setAppoint(appointOf(7, 55));
        mine.setTypeId(1);
        mine.setObjectId(3);
        mine.setSideAction(1, 2, 4);
        mine.setAdditionalValue("note", QStringLiteral("x"));
        ToothCardCache::fillChart(7, {mine}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 1);
        QSqlQuery query(QStringLiteral("SELECT actionGroupID, sideID, actionID FROM toothImageData"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 2);
        QCOMPARE(query.value(2).toInt(), 4);

        // The record names patient 8 while the call is for 7. The row of patient 7 is cleared as
        // for any new answer, and the foreign record is stored under neither number.
        Data::Tooth theirs = mine;
        theirs.setAppoint(appointOf(8, 56));
        ToothCardCache::fillChart(7, {theirs}, true);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 8), 0);

        // Without the chart permission only the additional values are kept.
        ToothCardCache::fillChart(7, {mine}, false);
        // The third argument says whether the chart may be kept. With false the actions are
        // dropped and the additional values, here the note, are written all the same.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 7), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageAdditional WHERE patientID = ?"), 7), 1);
    }

    void openingTraffic()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(1, 777, 2, true));
        // A window tall enough for the whole demo history: the diary makes the visits it shows.
        card->resize(1200, 6000);
        // missing() names the opening answers still awaited, so an empty list means the card has
        // taken them in. The ten seconds are a ceiling for a loaded machine and not a delay.
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QVERIFY(card->editModeEnabled());

        // Entries and chart are asked for separately, once each, and both requests carry the
        // patient's number as id.
        const QList<Data::Request> entries = f.link.server->requests(Data::ToothVisitType);
        const QList<Data::Request> chart = f.link.server->requests(Data::ToothListType);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(chart.size(), 1);
        QCOMPARE(entries.first().parameter(QStringLiteral("id")).toUInt(), 1u);
        QCOMPARE(chart.first().parameter(QStringLiteral("id")), entries.first().parameter(QStringLiteral("id")));
        const QVariantMap quick = f.link.server->requests(Data::QuickListType).first().parameters();
        // The facts wanted from the quick list travel as keys without a value, for the answer to
        // fill in. Keys that were sent with a value are left out of the comparison below.
        QStringList nullKeys;
        for (auto it = quick.begin(); it != quick.end(); ++it)
            if (it.value().isNull())
                nullKeys << it.key();
        nullKeys.sort();
        QCOMPARE(nullKeys, (QStringList{"debt", "debtAmnt", "debtAmount", "last3D", "lastPano", "lastVisit", "nextVisit"}));
        QCOMPARE(f.link.server->requests(Data::BillListType).size(), 1);
        const Data::Request questions = f.link.server->requests(Data::QuestionType).first();
        // The opening questionnaire is asked for by date, the day after the visit, and not by
        // appointment. Other tests count requests by their appId and rely on this one having none.
        QVERIFY(!questions.parameters().contains(QStringLiteral("appId")));
        QCOMPARE(questions.parameter(QStringLiteral("appointDate")).toDate(), Today.addDays(1));
        // The notes are asked for because this appointment was made with showNotes;
        // notesOnlyWhenFlagged covers the card that must not ask.
        QCOMPARE(f.link.server->requests(Data::PatientBlobType).size(), 1);
        QTRY_VERIFY(!f.link.server->requests(Data::LogDataClientActionType).isEmpty());
        const Data::Request logged = f.link.server->requests(Data::LogDataClientActionType).first();
        QCOMPARE(logged.action(), 6);
        const Data::LogDataRow row = logged.parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(row.loggedPatientId(), 1u);
        QCOMPARE(row.dataClass(), QStringLiteral("Ravikaart"));
        QCOMPARE(row.id(), 0);
        QCOMPARE(row.dataAction(), 14u);
        // The store is reached through run(), which passes the server and its store to the
        // function. A fresh copy of the lines is taken at every poll.
        const auto logLines = [&f] {
            QStringList lines;
            f.link.server->run([&lines](DevServer &, Store &store) { lines = clientLogLines(store); });
            return lines;
        };
        QTRY_VERIFY(logLines().contains(QStringLiteral("Create ToothDialog")));

        // The demo history: nine visits, the diary is current and, shown, shows their blocks. A
        // card not shown yet may have made only what its first height held (its history read from
        // the cache before the window was sized).
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ?"), 1), 9);
        // Nine visits with at least two records each make 18: what the visit found and what it
        // did.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1) >= 18);
        QCOMPARE(card->form()->toothToolBox->currentIndex(), 2);
        card->show();
        QTRY_COMPARE(card->visitWidgets().size(), 9);

        // The cached rows stay until the patient's last card closes.
        auto *second = new ToothDialog(appointOf(1, 778));
        QTRY_VERIFY_WITH_TIMEOUT(second->missing().isEmpty(), 10000);
        // Counted while both cards are open, and compared again after the first is deleted. The
        // rows are shared by the patient's cards: clearing them on the first close would empty the
        // chart of the card still open, and they go to zero only with the second.
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1);
        delete card;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1), rows);
        delete second;
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID = ?"), 1), 0);
    }

    // The card opens on the diary of a patient with entries, whichever of the chart's and the
    // entries' answers comes first, and the diary holds the entries' blocks.
    void openingPageWhicheverAnswerComesFirst_data()
    {
        // late is the request type whose answer is held back, lateName the word missing() uses for
        // that answer.
        QTest::addColumn<int>("late");
        QTest::addColumn<QString>("lateName");
        QTest::newRow("entries after the chart") << int(Data::ToothVisitType) << "ravikanded";
        QTest::newRow("chart after the entries") << int(Data::ToothListType) << "hambakaart";
    }

    void openingPageWhicheverAnswerComesFirst()
    {
        QFETCH(int, late);
        QFETCH(QString, lateName);
        Linked f;
        // Set before the card exists, since a card asks for its data as soon as it is made. The
        // 300 ms give the other answers time to arrive, so the state with a single one outstanding
        // can be seen.
        f.link.server->run([late](DevServer &server, Store &) { server.delay(late, 300); });
        std::unique_ptr<ToothDialog> card(new ToothDialog(appointOf(1, 777)));
        card->resize(1200, 6000); // tall enough for every block of the demo history
        // Every other answer is in while the late one is still on its way.
        QTRY_VERIFY_WITH_TIMEOUT(card->missing() == QStringList{lateName}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        // Page 2 is the diary, and it has to be in front whichever answer came last: the one that
        // arrives first must not settle the page for good.
        QCOMPARE(card->form()->toothToolBox->currentIndex(), 2);
        card->show();
        QTRY_COMPARE(card->visitWidgets().size(), 9);
    }

    // A page the user opens while the entries are on their way stays open when they come: the
    // opening page is the card's choice only until the user has made one.
    void aPageOpenedBeforeTheEntriesStaysOpen()
    {
        Linked f;
        // The answer is kept back until sendKeptAnswers is called. The click below thus comes
        // before the entries however fast or slow the machine is.
        f.link.server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::ToothVisitType); });
        std::unique_ptr<ToothDialog> card(new ToothDialog(appointOf(1, 777)));
        card->resize(1200, 6000); // tall enough for every block of the demo history
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing() == QStringList{QStringLiteral("ravikanded")}, 10000);
        QToolBox *pages = card->form()->toothToolBox;
        QAbstractButton *documents = nullptr;
        // QToolBox gives no access to its header buttons, so the one to press is found by its
        // caption. A mouse click is used and not setCurrentIndex, because it is the user's own
        // choice the card has to respect.
        for (QAbstractButton *button : pages->findChildren<QAbstractButton *>())
            if (button->text() == QLatin1String("Dokumendid"))
                documents = button;
        QVERIFY(documents);
        QTest::mouseClick(documents, Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 3);
        f.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        // The entries have arrived by now, and with them the moment at which the card would
        // otherwise have turned to the diary.
        QCOMPARE(pages->currentIndex(), 3);
        // The entries are taken in all the same: the diary opened now holds them.
        pages->setCurrentIndex(2);
        QTRY_COMPARE(card->visitWidgets().size(), 9);
    }

    // openToothDialog looks for an open card of the patient before it makes one. The card it finds
    // is returned as it stands, whatever appointment was asked for.
    void reusedPerPatient()
    {
        Linked f;
        QWidget main;
        // The hook hands out the address of a local widget while the installed places outlive the
        // test, hence the emptying on the last line.
        ToothCardPlaces::installed().mainWindow = [&main] { return &main; };
        ToothDialog *first = openToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(first->missing().isEmpty(), 10000);
        QCOMPARE(openToothDialog(appointOf(1, 779)), first);
        // The second call named appointment 779, yet the card still stands on 777: being found
        // again does not move it to another visit.
        QCOMPARE(first->appoint().appId(), 777u);
        QVERIFY(openToothDialog(appointOf(2, 780)) != first);
        ToothCardPlaces::installed().mainWindow = {};
    }

    // Without a locked view Escape closes the card and asks nothing. With one the close question
    // decides: refused, the card stays open; agreed, it goes.
    void closingWithUnsavedWork()
    {
        Linked f;
        QStringList asked;
        bool agree = false;
        // Takes the place of the question box. agree is captured by reference, so flipping it
        // later changes the reply without installing the function again, and asked keeps the
        // places the question named.
        ToothDialog::setCloseQuestionRun([&](const QString &place) {
            asked << place;
            return agree;
        });
        QPointer<ToothDialog> card = new ToothDialog(appointOf(1, 777));
        card->show();
        QTest::keyClick(card, Qt::Key_Escape);
        QVERIFY(asked.isEmpty());
        // A QPointer turns null when its object is destroyed, so this shows that closing also
        // deletes the card. That may take another turn of the event loop, hence the polling.
        QTRY_VERIFY(card.isNull());

        card = new ToothDialog(appointOf(1, 777));
        card->show();
        // The bills (4) and the plans (1) are both locked, yet the question is put once and names
        // the plans.
        card->lockView(4);
        card->lockView(1);
        QTest::keyClick(card, Qt::Key_Escape);
        QCOMPARE(asked, QStringList{QStringLiteral("raviplaanis")});
        QVERIFY(card->isVisible());
        agree = true;
        QTest::keyClick(card, Qt::Key_Escape);
        QTRY_VERIFY(card.isNull());
        ToothDialog::setCloseQuestionRun({});
    }

    // Statuses 0 to 9 are tried in turn: 2, 3, 4, 5 and 8 allow editing, the others leave the card
    // read-only. This is why tests pass 2 for a card to work in and 9 for one to read.
    void editModeByStatus()
    {
        CacheDatabase cache;
        initChartResources();
        for (int status = 0; status <= 9; ++status) {
            ToothDialog withId(appointOf(1, 777, quint8(status)));
            QCOMPARE(withId.editModeEnabled(), QList<int>({2, 3, 4, 5, 8}).contains(status));
        }
        // Editing needs an appointment to file things under. With number 0 the card stays
        // read-only although its status, 2, would allow work, and no bill can be added.
        ToothDialog withoutId(appointOf(1, 0, 2));
        QVERIFY(!withoutId.editModeEnabled());
        QVERIFY(!withoutId.form()->billAddButton->isEnabled());
    }

    // The chart's own fields where the chart is kept, the entry's own ones where it is not.
    void chartDependentFields_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::newRow("chart") << false;
        QTest::newRow("specialties, no chart") << true;
    }

    void chartDependentFields()
    {
        QFETCH(bool, specialties);
        CacheDatabase cache;
        initChartResources();
        // The hook is copied, replaced while the card is built and put back before anything is
        // checked. The comparisons below can therefore hold only if the card takes the setting
        // once, in its constructor.
        const auto before = ChartSession::instance().specialtiesEnabled;
        ChartSession::instance().specialtiesEnabled = [specialties] { return specialties; };
        ToothDialog card(appointOf(1, 777));
        ChartSession::instance().specialtiesEnabled = before;
        // The two kinds of card swap their fields. The second diagnosis box and the rights of the
        // clinic comment show where no chart is kept; the frame of the indices and the tooth
        // filter show where one is.
        QCOMPARE(card.chartEnabled(), !specialties);
        QCOMPARE(card.findChild<QWidget *>(QStringLiteral("visitAddDiagBox2"))->isHidden(), !specialties);
        QCOMPARE(card.findChild<QWidget *>(QStringLiteral("formulaFrame"))->isHidden(), specialties);
        QCOMPARE(card.form()->visitFilterToothComboBox->isHidden(), specialties);
        QCOMPARE(card.findChild<QWidget *>(QStringLiteral("visitAddCommentCRights"))->isHidden(), !specialties);
    }

    // An orthodontist's status view opens on the occlusion chart the first time only.
    void orthodontistStartsOnTheOcclusion_data()
    {
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<int>("firstTab");
        QTest::newRow("orthodontist") << QStringLiteral("E450") << 3;
        QTest::newRow("dentist") << QStringLiteral("E430") << 0;
    }

    void orthodontistStartsOnTheOcclusion()
    {
        QFETCH(QString, speciality);
        QFETCH(int, firstTab);
        Linked f;
        Data::User user = f.link.host.user();
        // The speciality is a parameter of the user and is set before the card is made. The
        // changed user is a copy, so it has to go back through setUser.
        user.setParam(QStringLiteral("speciality"), speciality);
        f.link.host.setUser(user);
        ToothDialog card(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        // Going to the diary and from there to the status page makes a real change of page.
        // Setting an index that is current already does nothing, and the page's first opening
        // would then not be seen.
        card.form()->toothToolBox->setCurrentIndex(2);
        card.form()->toothToolBox->setCurrentIndex(0);
        QCOMPARE(card.form()->tabWidget->currentIndex(), firstTab);
        // Picks another tab by hand. The round trip that follows must find it still in front,
        // since the opening tab is chosen for the first visit of the page alone.
        card.form()->tabWidget->setCurrentIndex(1);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.form()->toothToolBox->setCurrentIndex(0);
        QCOMPARE(card.form()->tabWidget->currentIndex(), 1);
    }

    // The picture strip stands beside the chart, the plans and the diary, not the documents or bills.
    void pictureStripPerView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("shown");
        QTest::newRow("status") << 0 << true;
        QTest::newRow("plans") << 1 << true;
        QTest::newRow("diary") << 2 << true;
        QTest::newRow("documents") << 3 << false;
        QTest::newRow("bills") << 4 << false;
    }

    void pictureStripPerView()
    {
        QFETCH(int, view);
        QFETCH(bool, shown);
        CacheDatabase cache;
        initChartResources();
        ToothCardPlaces &places = ToothCardPlaces::installed();
        // The hook has to be there while the card is built and is emptied right after. Its widget
        // has no name of its own; the card gives it the one it is looked up by below.
        places.pictureStrip = [](const Data::Appoint &, QWidget *parent) { return new QWidget(parent); };
        ToothDialog card(appointOf(1, 777));
        places.pictureStrip = {};
        QWidget *strip = card.findChild<QWidget *>(QStringLiteral("pictureStrip"));
        QVERIFY(strip);
        // Another view first, so that the page asked for is a change.
        card.form()->toothToolBox->setCurrentIndex(view == 3 ? 2 : 3);
        card.form()->toothToolBox->setCurrentIndex(view);
        // isHidden tells what the card has set on the strip itself. isVisible would be false for
        // every row, as this card is not shown.
        QCOMPARE(!strip->isHidden(), shown);
    }

    // The user's wish for the larger clinic note widens both note fields of the entry.
    void clinicNoteSize_data()
    {
        QTest::addColumn<bool>("prefer");
        QTest::newRow("preferred") << true;
        QTest::newRow("default") << false;
    }

    void clinicNoteSize()
    {
        QFETCH(bool, prefer);
        Linked f;
        // The wish is a setting kept on the server for the user. In the default row it is absent
        // altogether, and the card has to do without it.
        if (prefer)
            f.link.host.serverValues.insert("Settings/preferClinicComment", true);
        ToothDialog card(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        auto *clinic = card.visitEditor()->findChild<QTextEdit *>(QStringLiteral("visitAddCommentC"));
        auto *summary = card.visitEditor()->findChild<QTextEdit *>(QStringLiteral("visitAddComment"));
        // The minimum widths of 400 and 300 px come with the wish. 0 is what Qt gives a widget on
        // which none was set, so the default row shows that the card left both fields alone.
        QCOMPARE(clinic->minimumWidth(), prefer ? 400 : 0);
        QCOMPARE(summary->minimumWidth(), prefer ? 300 : 0);
        if (prefer) {
            // Both fields take spare height, but the clinic note alone asks for spare width; the
            // summary keeps to its preferred share.
            QCOMPARE(clinic->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(clinic->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(summary->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
            QCOMPARE(summary->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        }
    }

    // facts are the values of the quick list, debt the amount to be shown, caption the word beside
    // it and red the warning colour. An empty debt means the amount is not looked at, an empty
    // caption that the label keeps the text it had.
    void header_data()
    {
        QTest::addColumn<QVariantMap>("facts");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("red");
        // The word Jah makes it a debt. The amount is then taken from debtAmount, 12.5 shown as
        // 12.50, and the debtAmnt of 3 beside it is passed over.
        QTest::newRow("debt") << QVariantMap{{"debt", "Jah"}, {"debtAmount", 12.5}, {"debtAmnt", 3}}
                              << "12.50" << "" << true;
        QTest::newRow("prepayment") << QVariantMap{{"debtAmnt", 30}} << "30.00" << "Ettemaks" << false;
        // An amount of zero is no prepayment, so the caption is not changed.
        QTest::newRow("no prepayment") << QVariantMap{{"debtAmnt", 0}} << "" << "" << false;
        // The word is compared with its capital letter. In lower case it is no debt, and the row
        // falls through to the prepayment: 5.00, with that caption and without the red.
        QTest::newRow("other debt text") << QVariantMap{{"debt", "jah"}, {"debtAmnt", 5}} << "5.00" << "Ettemaks"
                                         << false;
    }
    void header()
    {
        QFETCH(QVariantMap, facts);
        QFETCH(QString, debt);
        QFETCH(QString, caption);
        QFETCH(bool, red);
        CacheDatabase cache;
        initChartResources();
        ToothDialog card(appointOf(1, 777));
        auto *debtLabel = card.findChild<QLabel *>(QStringLiteral("debtLabel"));
        auto *captionLabel = card.findChild<QLabel *>(QStringLiteral("labelDept"));
        QVERIFY(debtLabel && captionLabel);
        // Read before the list is handed over, because the rows without a caption are compared
        // with the text the label had from the start.
        const QString captionBefore = captionLabel->text();
        QMap<QByteArray, QVariant> values;
        for (auto it = facts.begin(); it != facts.end(); ++it)
            values.insert(it.key().toUtf8(), it.value());
        Data::QuickList list;
        list.setValues(values);
        card.setQuickList(Data::Response(Data::QuickListType, QVariant::fromValue(list), QString()));
        if (!debt.isEmpty())
            QCOMPARE(debtLabel->text(), debt);
        QCOMPARE(captionLabel->text(), caption.isEmpty() ? captionBefore : caption);
        QCOMPARE(debtLabel->styleSheet().contains(QStringLiteral("color: red")), red);
    }

    // load has two ways of reading the chart, chosen by its last argument. Both are run over the
    // same rows and have to agree on them, but for the one row the grouped case leaves out.
    void chartAtAMoment_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::newRow("windowed") << false;
        QTest::newRow("grouped") << true;
    }
    void chartAtAMoment()
    {
        QFETCH(bool, grouped);
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        const QDateTime now(Today, QTime(9, 0));
        // Position 3 (tooth 18) filled at 10:00, crowned at 14:00 and extracted at 23:58 today.
        addAction(1, 10, QDateTime(Today.addDays(-30), QTime(9, 0)), 1, 3, 18, 1, 0, 1);
        // Later on the same day than the active appointment's 10:00. The status view has to leave
        // it out while the diary's chart shows it; the row after this one, at 23:58, is beyond the
        // diary's chart as well.
        addAction(1, 11, QDateTime(Today, QTime(14, 0)), 1, 3, 18, 2, 0, 5);
        addAction(1, 12, QDateTime(Today, QTime(23, 58)), 1, 3, 18, 4, 0, 7);
        // Position 5 (tooth 17): a visit over a status of the same moment.
        addAction(1, 13, QDateTime(Today.addDays(-1), QTime(8, 0)), 1, 5, 17, 6, 1, 1);
        // Where two types meet at one moment, type 2 outranks type 1: the diary shows action 2,
        // while a status, which reads type 1 alone, shows action 1. For the grouped case the row
        // is not written, hence the 1 expected of it below.
        if (!grouped)
            addAction(1, 13, QDateTime(Today.addDays(-1), QTime(8, 0)), 2, 5, 17, 6, 1, 2);
        // Another patient's rows never show.
        addAction(2, 14, QDateTime(Today.addDays(-2), QTime(8, 0)), 1, 3, 18, 8, 0, 3);

        Data::Appoint active = appointOf(1, 20);
        active.setAppStart(QTime(10, 0));
        Chart status, diary;
        ToothChartState::load(status.teeth, 1, 40, 0, active, now, grouped);
        ToothChartState::load(diary.teeth, 1, 40, 2, active, now, grouped);
        QCOMPARE(status.teeth[3]->sideAction(1, 0), quint8(1));
        QCOMPARE(status.teeth[3]->sideAction(2, 0), quint8(0));
        QCOMPARE(diary.teeth[3]->sideAction(2, 0), quint8(5));
        // sideActions is keyed by group * 256 + side. 4 * 256 = 1024 asks for group 4 on side 0,
        // the extraction at 23:58, and 8 * 256 = 2048 for the group that just the other patient's
        // row uses.
        QVERIFY(!diary.teeth[3]->sideActions().contains(4 * 256));
        QVERIFY(!status.teeth[3]->sideActions().contains(8 * 256));
        QCOMPARE(status.teeth[5]->sideAction(6, 1), quint8(1));
        QCOMPARE(diary.teeth[5]->sideAction(6, 1), quint8(grouped ? 1 : 2));
        QCOMPARE(status.teeth[3]->toothId(), quint8(18));

        // A deciduous tooth without records shows its default explicitly.
        Chart child;
        // The third argument is the patient's age. At 6 position 9 holds a milk tooth, numbered
        // above 50, and it gets an entry under 3 * 256 = 768 although no row was written for it.
        ToothChartState::load(child.teeth, 1, 6, 0, active, now, grouped);
        const quint8 deciduous = child.teeth[9]->toothId();
        QVERIFY(deciduous > 50);
        QVERIFY(child.teeth[9]->sideActions().contains(3 * 256));
    }

    // The chart at a moment is picked in memory; over a history where positions change their
    // teeth, types meet at one moment and another patient's rows lie between, it must give what
    // the ranking statement gives.
    void chartPickMatchesTheRankingStatement()
    {
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        // The fixed seed gives the same history in every run, so a mismatch can be met again and
        // looked into.
        QRandomGenerator random(37);
        for (int visit = 0; visit < 40; ++visit) {
            // Visits lie three days apart and reach 117 days back, with the hour running from 8 to
            // 16 as visit % 9 goes round.
            const QDateTime at(Today.addDays(-3 * visit), QTime(8 + visit % 9, 15));
            for (int position = 0; position <= 32; ++position) {
                if (random.bounded(3) == 0)
                    continue;
                // Deciduous numbers in early visits, permanent ones later: a position changes its tooth.
                const int tooth = Data::Tooth::toothIdForPosition(quint8(position), visit > 25 ? 6 : 40);
                // Where both types are written they share one moment, so the order between them
                // matters. At about half of the positions there are rows of type 1 alone.
                for (int type : {1, 2}) {
                    if (type == 2 && random.bounded(2) == 0)
                        continue;
                    for (int group = 1; group <= 4; ++group)
                        if (random.bounded(2) == 0)
                            addAction(1, quint32(100 + visit), at, type, position, tooth, group, random.bounded(6),
                                      1 + random.bounded(9));
                }
            }
            // Patient 2 gets a row at the same moment, walking over the 33 positions from visit to
            // visit. A pick that forgot the patient would come out with foreign rows.
            addAction(2, quint32(500 + visit), at, 1, visit % 33, 11, 1, 0, 3);
        }
        // States the whole rule as one query. rn = 1 is the newest action of a tooth's slot, the
        // higher type winning at an equal moment; objectRn = 1 is the tooth recorded last at a
        // position. Actions of a tooth that its position no longer holds are dropped by the last
        // condition.
        const QString ranking = QStringLiteral(R"(
WITH d AS (
    SELECT
        ROW_NUMBER() OVER (PARTITION BY objectID ORDER BY appDateTime DESC, toothID) objectRn,
        ROW_NUMBER() OVER (PARTITION BY toothID, actionGroupID, sideID ORDER BY appDateTime DESC, typeId DESC) rn,
        d.objectID, d.toothID, d.actionGroupID, d.sideID, d.actionID
    FROM toothImageData d WHERE patientID=1 AND typeID <= ? AND appDateTime <= ?
)
SELECT objectID, toothID, actionGroupID, sideID, actionID FROM d
WHERE rn = 1 AND toothID IN (SELECT toothID FROM d WHERE objectRn = 1)
)");
        Data::Appoint active = appointOf(1, 20);
        // Visit 13 lies 39 days back and visit 14 lies 42, so the moment falls between them and
        // the history has rows on both sides of it. Without later rows the time limit would go
        // untested.
        active.setAppDate(Today.addDays(-40));
        active.setAppStart(QTime(12, 0));
        const QDateTime now(Today, QTime(9, 0));
        int compared = 0;
        for (int view : {0, 2}) {
            Chart chart;
            ToothChartState::load(chart.teeth, 1, 40, view, active, now, false);
            // The statement takes its type limit and its time from momentFor, so what is compared
            // is the picking of rows and not two readings of what the moment is.
            const ToothChartState::Moment moment = ToothChartState::momentFor(view, active, now);
            // From a position to its tooth number and that tooth's actions. The inner map is keyed
            // by group * 256 + side, like the sideActions it is compared with.
            QHash<int, QPair<int, QMap<int, int>>> expected;
            QSqlQuery query;
            query.prepare(ranking);
            query.addBindValue(moment.typeLimit);
            // Times are stored as text, so the bound is given as text of the same shape,
            // milliseconds included. SQLite then compares character by character, and for this
            // shape that is the order in time.
            query.addBindValue(moment.at.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")));
            QVERIFY(query.exec());
            while (query.next()) {
                auto &position = expected[query.value(0).toInt()];
                position.first = query.value(1).toInt();
                position.second.insert(query.value(2).toInt() * 256 + query.value(3).toInt(), query.value(4).toInt());
            }
            // Guards against a comparison of nothing: with next to no rows from the statement the
            // loop below would pass without having checked anything.
            QVERIFY(expected.size() > 20);
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                const Data::Tooth *tooth = chart.teeth.value(quint8(it.key()));
                QVERIFY(tooth);
                QCOMPARE(int(tooth->toothId()), it.value().first);
                for (auto side = it.value().second.constBegin(); side != it.value().second.constEnd(); ++side, ++compared)
                    QCOMPARE(int(tooth->sideActions().value(quint16(side.key()))), side.value());
                // The loop before has found every expected action; equal sizes show that load
                // added none of its own.
                QCOMPARE(tooth->sideActions().size(), it.value().second.size());
            }
        }
        QVERIFY(compared > 100);
    }

    // What store writes for a visit, load has to give back for it. store stamps the card's
    // appointment on the teeth and returns them as the list that goes to the server.
    void chartStoredAndReadBack()
    {
        CacheDatabase cache;
        CreateTables::createToothImageStructure();
        Data::Appoint active = appointOf(1, 30);
        Chart written;
        written.teeth[7]->setTypeId(1);
        written.teeth[7]->setToothId(16);
        written.teeth[7]->setSideAction(5, 2, 9);
        written.teeth[7]->setAdditionalValue("note", QStringLiteral("mõra"));
        const Data::ToothList list = ToothChartState::store(written.teeth, active);
        // The list has all 33 positions in order, recorded or not. An index into it is therefore a
        // position, which other tests rely on when they read at(9) or at(0).
        QCOMPARE(list.size(), 33);
        QCOMPARE(list.at(7).appoint().appId(), 30u);
        Chart read;
        ToothChartState::load(read.teeth, 1, 40, 0, active, QDateTime(Today, QTime(9, 0)), false);
        QCOMPARE(read.teeth[7]->sideAction(5, 2), quint8(9));
        // The text has a letter outside ASCII and would come back changed if the way through the
        // database lost its encoding.
        QCOMPARE(read.teeth[7]->additionalValue("note").toString(), QStringLiteral("mõra"));
    }

    // Where Qt's driver does not run on the program's SQLite, the card's rows go through Qt's
    // driver: they must be the same rows, read back to the same chart.
    void qtPathGivesTheSameRows()
    {
        {
            CacheDatabase cache;
            QVERIFY(CardSqlite::sharesLibrary());
        }
        const QStringList direct = cardRowsWritten();
        // The switch holds for the whole process. It is turned on again before the comparisons, so
        // a mismatch does not leave the tests that follow on the other path.
        CardSqlite::setDirectPathAllowed(false);
        const QStringList qt = cardRowsWritten();
        CardSqlite::setDirectPathAllowed(true);
        // Six readings of a chart with 33 positions give 198 lines before any table row is
        // counted. A list much shorter than that would mean both paths had agreed on having lost
        // something.
        QVERIFY(direct.size() > 150);
        QCOMPARE(qt, direct);
    }

    // Prints through a replaced print function and a replaced chooser: cancelled first, then with
    // everything ticked, then for one appointment. What the card hands on is looked at, and
    // nothing reaches paper.
    void printout()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QList<QPair<int, QVariantMap>> printed;
        ChartSession::instance().print = [&printed](int type, const QVariant &data, int) {
            printed << qMakePair(type, data.toMap());
        };
        QList<int> offered;
        bool cancel = true;
        // Called in place of running the chooser. The options are known by their ids in the button
        // group, and offered keeps them, so the test can compare what could be ticked with what
        // was handed over.
        ToothDialog::setPrintChooserRun([&](ToothPrintDialog *chooser) {
            offered.clear();
            for (QAbstractButton *button : chooser->options()->buttons()) {
                offered << chooser->options()->id(button);
                button->setChecked(true);
            }
            // The print button is the chooser's own and is found by its caption, while Cancel is a
            // standard button and can be asked for by role.
            QAbstractButton *print = nullptr;
            for (QAbstractButton *button : chooser->buttons())
                if (button->text() == QStringLiteral("Prindi"))
                    print = button;
            (cancel ? chooser->button(QMessageBox::Cancel) : print)->click();
        });
        // 0 asks for the whole card; an appointment's number, as further down, narrows the
        // printout to its entries.
        card->printCard(0);
        QVERIFY(printed.isEmpty());
        QVERIFY(offered.contains(5));
        QVERIFY(offered.contains(0));

        cancel = false;
        card->printCard(0);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().first, 9);
        const QVariantMap data = printed.first().second;
        QCOMPARE(data.value(QStringLiteral("visits")).value<Data::ToothVisitList>().size(), 9);
        QCOMPARE(data.value(QStringLiteral("appoint")).value<Data::Appoint>().appId(), 777u);
        QVERIFY(data.contains(QStringLiteral("paroUpper")));
        // Option 4 is the drawn chart. The scene goes along just when that option was there to be
        // ticked, and it is offered when the chart is not empty.
        QCOMPARE(data.contains(QStringLiteral("scene")), offered.contains(4));
        QCOMPARE(offered.contains(4), !card->chartIsEmpty());

        // One appointment: only its entries.
        const quint32 first = card->visitWidgets().first()->entries().first().appoint().appId();
        card->printCard(first);
        const Data::ToothVisitList one = printed.last().second.value(QStringLiteral("visits")).value<Data::ToothVisitList>();
        // The demo history has one entry on each of its nine appointments, so a single appointment
        // leaves one of the nine.
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().appoint().appId(), first);
        ToothDialog::setPrintChooserRun({});
        ChartSession::instance().print = {};
        delete card;
    }

    // The printout of the diary against the pages chosen for it, read back from the paper: each
    // sub-page of the visits ticked and unticked; the clinic's note (plain lines or an editor's
    // HTML) as plain text after the comment; a visit's prescription once in each of its entries;
    // a block of grouped entries as its first entry with all its teeth.
    void printedVisitsFollowTheChosenPages_data()
    {
        // unticked is the id of the option left out. The rows with 0 leave the pages looked at
        // below, 5, 6, 7 and 12 to 14, ticked.
        QTest::addColumn<int>("unticked");
        QTest::addColumn<QString>("clinicNote");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("notPrinted");
        const QString lines = QStringLiteral("Esimene rida\nTeine rida");
        // One text for each thing a page prints. without() takes away those of the page left out,
        // and the remaining ones must still be on the paper, so a page that takes a neighbour
        // along with it is caught.
        const QStringList all{"KOMMENTAAR", "Esimene rida", "Teine rida", "Komposiit", "ANAMNEES", "OBJEKTIIVNE"};
        const auto without = [&all](const QStringList &gone) {
            QStringList kept = all;
            for (const QString &text : gone)
                kept.removeAll(text);
            return kept;
        };
        QTest::newRow("every page") << 0 << lines << all << QStringList();
        QTest::newRow("6 materials unticked") << 6 << lines << without({"Komposiit"}) << QStringList{"Komposiit"};
        QTest::newRow("7 notes unticked") << 7 << lines << without({"KOMMENTAAR"}) << QStringList{"KOMMENTAAR"};
        QTest::newRow("12 clinic notes unticked")
            << 12 << lines << without({"Esimene rida", "Teine rida"}) << QStringList{"Esimene rida", "Teine rida"};
        QTest::newRow("13 anamnesis unticked") << 13 << lines << without({"ANAMNEES"}) << QStringList{"ANAMNEES"};
        QTest::newRow("14 objective findings unticked")
            << 14 << lines << without({"OBJEKTIIVNE"}) << QStringList{"OBJEKTIIVNE"};
        QTest::newRow("clinic note of the editor")
            << 0
            << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><meta name=\"qrichtext\" "
                              "content=\"1\" /></head><body><p>Kliiniku <b>tähelepanek</b></p></body></html>")
            << QStringList{"KOMMENTAAR", "Kliiniku tähelepanek"} << QStringList{"DOCTYPE", "qrichtext", "<b>"};
    }
    void printedVisitsFollowTheChosenPages()
    {
        QFETCH(int, unticked);
        QFETCH(QString, clinicNote);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, notPrinted);
        Linked f;
        quint32 recipeId = 0;
        f.link.server->run([&](DevServer &server, Store &store) {
            installPrescriptions(server);
            QSqlQuery query(store.database());
            // Inserted empty first, because the id is part of the record: the JSON can be written
            // only after the database has given one.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO prescriptions (patientId, record) VALUES (1, '')")));
            Data::Recipe recipe;
            recipe.m_recipeId = query.lastInsertId().toUInt();
            recipe.m_clientId = 1;
            recipe.m_recipeNumber = "1012000077";
            recipe.m_createdTime = QDateTime(Today, QTime(9, 15));
            recipe.m_discountCode = 50;
            recipe.m_drug.setDrugName(QStringLiteral("Amoksitsilliin"));
            recipe.m_drug.setATCamount("500mg");
            query.prepare(QStringLiteral("UPDATE prescriptions SET record = ? WHERE id = ?"));
            query.addBindValue(QJsonDocument(recipe.toJson().toObject()).toJson(QJsonDocument::Compact));
            query.addBindValue(recipe.m_recipeId);
            QVERIFY(query.exec());
            recipeId = recipe.m_recipeId;
        });
        QVERIFY(recipeId != 0);
        const auto specialties = ChartSession::instance().specialtiesEnabled;
        ChartSession::instance().specialtiesEnabled = [] { return true; };
        auto card = std::make_unique<ToothDialog>(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        // The local row holds ids alone, enough to tie the prescription to visit 901. Number, drug
        // and discount stand in the server's record, so they can reach the paper only if the card
        // fetches it.
        Data::Recipe listed;
        listed.m_recipeId = recipeId;
        listed.m_appointId = 901;
        listed.m_clientId = 1;
        CreateTables::createRecipeList(appointOf(1, 777), Data::Response(Data::RecipeListType,
                                                                         QVariant::fromValue(Data::RecipeList{listed}), QString()));
        // Visit 901: two entries of one diagnosis and work (one block of teeth 16 and 17), and
        // an entry of another diagnosis in a block of its own.
        Data::ToothVisitList history;
        const auto add = [&](int id, quint8 tooth, const QByteArray &diagnosis, const QString &comment) {
            Data::ToothVisit entry;
            entry.setAppoint(appointOf(1, 901));
            entry.setId(id);
            entry.setCreatedBy(4);
            entry.addTooth(tooth);
            entry.setRhkCode(diagnosis);
            entry.addHKCode(1, "7010", QStringLiteral("Plomm"));
            entry.addMaterial(1, "M1", QStringLiteral("Komposiit"), 1);
            entry.setComment(comment);
            entry.setCommentC(clinicNote);
            entry.setBlob(Data::Blob("visitAnamnesisText", "plain", QStringLiteral("ANAMNEES")));
            entry.setBlob(Data::Blob("visitObjectiveText", "plain", QStringLiteral("OBJEKTIIVNE")));
            history << entry;
        };
        // Equal diagnosis and codes make 9011 and 9012 one block. 9013 differs in its diagnosis
        // and gets a block of its own, so three entries print as two.
        add(9011, 16, "K02.1", QStringLiteral("KOMMENTAAR"));
        add(9012, 17, "K02.1", QStringLiteral("KOMMENTAAR"));
        add(9013, 26, "K04.0", QStringLiteral("KOMMENTAAR"));
        // The diary is opened before the entries are handed over, so their blocks are made for the
        // page in view.
        card->form()->toothToolBox->setCurrentIndex(2);
        card->setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));

        Print print;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("visiidid.pdf"));
        ModalDialogs::Handlers handlers;
        // Printing to a file asks for its name. The handler answers with a path in the temporary
        // folder, so no dialog opens and the test knows where to read the result.
        handlers.saveFileName = [&pdf](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
        ModalDialogs::install(handlers);
        Data::ToothVisitList handed;
        // Keeps the entries and then prints for real, with the target changed to a PDF file. Both
        // what the card passed on and what reached the paper can then be checked.
        ChartSession::instance().print = [&](int type, const QVariant &data, int) {
            handed = data.toMap().value(QStringLiteral("visits")).value<Data::ToothVisitList>();
            print.print(type, data, Print::PdfFile);
        };
        QList<int> offered;
        ToothDialog::setPrintChooserRun([&](ToothPrintDialog *chooser) {
            for (QAbstractButton *button : chooser->options()->buttons()) {
                offered << chooser->options()->id(button);
                // Every option is set, off as well as on, so it does not matter which of them the
                // chooser ticks on its own.
                button->setChecked(chooser->options()->id(button) != unticked);
            }
            for (QAbstractButton *button : chooser->buttons())
                if (button->text() == QStringLiteral("Prindi"))
                    button->click();
        });
        // Counted just before printing, so requests made while the card opened do not enter the
        // sum. One more is allowed: a prescription is fetched once, though two entries print it.
        const int asked = f.link.server->requests(Data::RecipeListType).size();
        card->printCard(0);
        ToothDialog::setPrintChooserRun({});
        ChartSession::instance().print = {};
        ChartSession::instance().specialtiesEnabled = specialties;
        ModalDialogs::install(ModalDialogs::Handlers());
        // Were an option not offered, its row would pass for the wrong reason, as a page that
        // cannot be ticked is not printed either.
        for (int page : {5, 6, 7, 12, 13, 14})
            QVERIFY2(offered.contains(page), qPrintable(QString::number(page)));
        // The block of two teeth is one entry.
        QCOMPARE(handed.size(), 2);
        QCOMPARE(handed.first().toothListText(), QStringLiteral("16,17"));
        QCOMPARE(f.link.server->requests(Data::RecipeListType).size(), asked + 1);
        QCOMPARE(f.link.server->requests(Data::RecipeListType).last().parameter(QStringLiteral("recipeId")).toUInt(), recipeId);

        const PdfReader paper = PdfReader::fromFile(pdf);
        QVERIFY(paper.isValid());
        QString text;
        QStringList lines;
        // text joins the pages for a search over the whole paper. lines keeps the line breaks,
        // without which two lines and a single line with both texts would look the same.
        for (int page = 0; page < paper.pageCount(); ++page) {
            text += paper.text(page) + QLatin1Char(' ');
            lines << paper.lines(page);
        }
        for (const QString &expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in: ") + text));
        for (const QString &gone : notPrinted)
            QVERIFY2(!text.contains(gone), qPrintable(gone + QStringLiteral(" printed in: ") + text));
        // The clinic's two lines are two lines of their own on the paper.
        if (printed.contains(QStringLiteral("Teine rida"))) {
            QVERIFY(lines.contains(QStringLiteral("Esimene rida")));
            QVERIFY(lines.contains(QStringLiteral("Teine rida")));
        }
        QVERIFY(text.contains(QStringLiteral("16,17")));
        const QString prescription = QStringLiteral("Väljastatud retsept nr: 1012000077, kuupäev: 10.03.2026, ravim: "
                                                    "Amoksitsilliin, toimeaine kogus: 500mg, soodustus: 50%");
        // The visit has one prescription and two printed entries, and it stands once under each.
        // Its date is the creation time of the server's record.
        QCOMPARE(text.count(prescription), 2);
    }

    // Enter in a measurement field of the side menu ends that field's input; the card's default
    // button (its printout) stays unpressed.
    void enterInAMenuFieldPressesNoButton_data()
    {
        // field is the input, sum the label with the total it counts towards, and key the Enter
        // pressed. With a single field filled in, the total is the 12 typed.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<int>("key");
        QTest::newRow("tooth width, Enter") << "orto_w_17" << "w_top" << int(Qt::Key_Enter);
        QTest::newRow("tooth width, Return") << "orto_w_18" << "w_bottom" << int(Qt::Key_Return);
        QTest::newRow("arch length") << "orto_h_2" << "h_bottom" << int(Qt::Key_Return);
    }

    void enterInAMenuFieldPressesNoButton()
    {
        QFETCH(QString, field);
        QFETCH(QString, sum);
        QFETCH(int, key);
        Linked f;
        ToothDialog card(appointOf(1, 777));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        int choosers = 0;
        // If Enter reached the default button, the chooser would open and wait for a user. The
        // replacement counts it and cancels, so the test fails where it would otherwise hang.
        ToothDialog::setPrintChooserRun([&choosers](ToothPrintDialog *chooser) {
            ++choosers;
            chooser->button(QMessageBox::Cancel)->click();
        });
        // The window has a default button for Enter to find.
        const QList<QPushButton *> buttons = card.findChildren<QPushButton *>();
        // Without a visible default button Enter would press nothing in any case, and the test
        // would show nothing.
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(), [](QPushButton *b) { return b->isDefault() && b->isVisible(); }));
        QStringList pressed;
        // Watches the other buttons too: in a dialog Enter presses whichever button is the default
        // at that moment, and that can change with the focus.
        for (QPushButton *button : buttons)
            connect(button, &QAbstractButton::clicked, this, [&pressed, button] { pressed << button->objectName(); });
        auto *edit = card.form()->toothMenuStack->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->setText(QStringLiteral("12"));
        // The key is sent to the field. A key the field leaves unhandled travels on to the dialog,
        // and that is how a default button comes to be pressed.
        QTest::keyClick(edit, Qt::Key(key));
        ToothDialog::setPrintChooserRun({});
        QCOMPARE(choosers, 0);
        QCOMPARE(pressed, QStringList());
        QVERIFY(card.isVisible());
        // The field took its value.
        QCOMPARE(card.form()->toothMenuStack->findChild<QLabel *>(sum)->text(), QStringLiteral("12"));
    }

    // A long history's visits are made as they come into view: before the card is shown as many
    // as its window could show, more as the diary is scrolled to its end or the window grows.
    void diaryFillsItsView()
    {
        CacheDatabase cache;
        initChartResources();
        Model model;
        // Two entries of one visit share a block.
        const Data::ToothVisitList history = dailyHistory(40, [](int) { return quint8(16); }, true);
        ToothDialog card(appointOf(1, 777, 9));
        // The size is set before the entries are handed over. While the card is not shown, its
        // window's height is what tells it how many visits to make.
        card.resize(1200, 800);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        const auto listedHeight = [&card] { return ::listedHeight(card); };
        const int made = card.visitWidgets().size();
        QVERIFY(made > 0);
        QVERIFY2(made < 40, qPrintable(QString::number(made)));
        // Blocks are counted here and not entries: the 80 entries lie in pairs and make 40 blocks.
        QCOMPARE(card.pendingBlocks(), 40 - made);
        // The visits made reach the window's bottom; one fewer would not.
        QVERIFY(listedHeight() >= 800);
        // Taking the last frame and its spacing off again has to bring the sum to the window's
        // height or below. Together with the check before, this leaves room for one number of
        // blocks: enough to fill the window and none to spare.
        QVERIFY(listedHeight() - card.visitWidgets().last()->parentWidget()->sizeHint().height()
                    - card.form()->visitListLayout->spacing() <= 800);
        QCOMPARE(card.visitWidgets().first()->entries().size(), 2);
        QCOMPARE(card.visitWidgets().first()->entries().first().appoint().appId(), 600u);
        // Made from the newest down without a gap, so the last one made carries the number 600 +
        // made - 1.
        QCOMPARE(card.visitWidgets().last()->entries().first().appoint().appId(), quint32(600 + made - 1));

        card.show();
        QScrollBar *bar = card.form()->visitScroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Shown in a diary lower than the window, nothing more is made until it is scrolled.
        QCOMPARE(card.visitWidgets().size(), made);
        // Going to the end brings the bottom of what is listed into view, and more is made below
        // it. Some visits stay pending, as a single scroll is not to make the whole history.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(card.visitWidgets().size() > made);
        const int scrolled = card.visitWidgets().size();
        QVERIFY(card.pendingBlocks() > 0);

        // A taller window shows more: its diary is filled without scrolling.
        bar->setValue(0);
        // Forty times the height listed so far is room for the visits still pending. With the bar
        // back at the top, the resize alone has to fill the diary.
        card.resize(1200, 800 + 40 * listedHeight());
        QTRY_VERIFY(card.visitWidgets().size() > scrolled);
        // The filling ends in one of two ways: no visit is left to make, or the list has reached
        // the bottom of the viewport.
        QTRY_VERIFY(card.pendingBlocks() == 0 || listedHeight() >= card.form()->visitScroll->viewport()->height());
    }

    // Shown before its answers come, as the program opens it, the card makes the visits its diary
    // shows beneath the chart that opens above it with the answers: none out of sight below.
    void shownCardMakesTheVisitsItsDiaryShows()
    {
        CacheDatabase cache;
        initChartResources();
        Model model;
        const Data::ToothVisitList history = dailyHistory(40, [](int) { return quint8(16); });
        Data::ToothList chart;
        for (quint8 position = 1; position <= 4; ++position) {
            Data::Tooth tooth;
            tooth.setAppoint(appointOf(1, 600));
            tooth.setTypeId(1);
            tooth.setObjectId(position);
            tooth.setToothId(Data::Tooth::toothIdForPosition(position, 40));
            tooth.setSideAction(1, 0, 1);
            chart << tooth;
        }
        ToothDialog card(appointOf(1, 777, 9));
        card.resize(1200, 800);
        // Shown first and filled afterwards, the other way round than in diaryFillsItsView, so the
        // real height of the diary is there to be measured when the entries come.
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // The answers in the order the stand-in sends them: the entries, then the chart.
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        // The chart's answer opens the chart above the diary, which loses height by it. Visits
        // made to fill the diary as it was before would now lie partly out of sight.
        card.setToothList(Data::Response(Data::ToothListType, QVariant::fromValue(chart), QString()));
        QCOMPARE(card.form()->toothToolBox->currentIndex(), 2);
        QVERIFY(card.form()->sceneStack->isVisible());
        const int view = card.form()->visitScroll->viewport()->height();
        // Makes sure the chart really took its room: a diary that kept nearly the whole 800 px
        // window would put nothing to the test.
        QVERIFY2(view < 500, qPrintable(QString::number(view)));
        // The visits made reach the diary's bottom; one fewer would not.
        const int made = card.visitWidgets().size();
        QVERIFY(made > 0);
        QCOMPARE(card.pendingBlocks(), 40 - made);
        QVERIFY(listedHeight(card) >= view);
        QVERIFY2(listedHeight(card) - card.visitWidgets().last()->parentWidget()->sizeHint().height()
                         - card.form()->visitListLayout->spacing()
                     <= view,
                 qPrintable(QStringLiteral("%1 visits, %2 px listed in a diary of %3 px").arg(made).arg(listedHeight(card)).arg(view)));
    }

    // The filter over a long history finds the visits further down that were not made yet, and
    // makes only those it shows; unfiltered again, the diary lists its visits in their order.
    void diaryFilterOverUnmadeVisits()
    {
        CacheDatabase cache;
        initChartResources();
        Model model;
        // One old visit of another tooth.
        const Data::ToothVisitList history = dailyHistory(60, [](int visit) { return quint8(visit == 50 ? 36 : 16); });
        ToothDialog card(appointOf(1, 777, 9));
        card.resize(1200, 800);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        const auto visitsListed = [&card] {
            QList<quint32> visits;
            for (ToothVisitWidget *block : card.visitWidgets())
                visits << block->entries().first().appoint().appId();
            return visits;
        };
        const QList<quint32> unfiltered = visitsListed();
        // Visit 50 is appointment 650, far below what an 800 px window holds. The test needs it
        // not yet made at this point.
        QVERIFY(!unfiltered.contains(650));
        QComboBox *filter = card.form()->visitFilterToothComboBox;
        // Index 0 is the whole list, 1 tooth 16 and 2 tooth 36. The count in brackets covers
        // visits without a block as well, since the only one of tooth 36 has none yet.
        QCOMPARE(filter->itemText(2), QStringLiteral("d36 (1)"));
        filter->setCurrentIndex(2);
        // The one visit of tooth 36 is made and shown; the visits of tooth 16 after it stay unmade.
        QList<quint32> shown;
        for (ToothVisitWidget *block : card.visitWidgets())
            if (!block->isHidden() && !block->parentWidget()->isHidden())
                shown << block->entries().first().appoint().appId();
        QCOMPARE(shown, QList<quint32>{650});
        // One block more than before: the filter made the visit it had to show and none of those
        // lying between it and the visits already made.
        QCOMPARE(visitsListed().size(), unfiltered.size() + 1);
        QVERIFY(card.pendingBlocks() > 0);
        filter->setCurrentIndex(0);
        // In the diary's order, the old visit below those made before it, and the visits made as
        // the diary is scrolled above it.
        QList<quint32> listed = visitsListed();
        // Appointment numbers rise as the days go back, so ascending numbers are the diary's order
        // from the newest down.
        QVERIFY(std::is_sorted(listed.begin(), listed.end()));
        QCOMPARE(listed.last(), 650u);
        card.show();
        QScrollBar *bar = card.form()->visitScroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(visitsListed().size() > listed.size());
        listed = visitsListed();
        QVERIFY(std::is_sorted(listed.begin(), listed.end()));
        // The old visit was made ahead of its turn. When the scrolling comes to its place, it must
        // not be made a second time.
        QCOMPARE(listed.count(650u), 1);
    }

    // A visit's stored prescription and referral open from its buttons, fetched from the stand-in
    // by the id the button carries; another patient's document opens nothing; a visit without
    // a document has no button.
    void storedDocumentsOpenFromTheDiary()
    {
        DocumentsPanelStub *panel = nullptr;
        // In place before the card is built, which asks it for the panel. The widget belongs to
        // the card through its parent; the test keeps the bare pointer to see which lists the card
        // hands over.
        ToothCardPlaces::installed().documentsPanel = [&panel](const Data::Appoint &, QWidget *parent) -> QWidget * {
            panel = new DocumentsPanelStub(parent);
            return panel;
        };
        Linked f;
        quint32 mine = 0, theirs = 0, referralId = 0;
        f.link.server->run([&](DevServer &server, Store &store) {
            installPrescriptions(server);
            installDirectives(server);
            QSqlQuery query(store.database());
            for (quint32 patient : {1u, 2u}) {
                QVERIFY(query.exec(QStringLiteral("INSERT INTO prescriptions (patientId, record) VALUES (%1, '')").arg(patient)));
                // Stored for two patients, with numbers 10001 and 10002 that end in the patient's
                // own, so it can be seen which of the two was opened.
                Data::Recipe recipe;
                recipe.m_recipeId = query.lastInsertId().toUInt();
                recipe.m_clientId = patient;
                recipe.m_recipeNumber = "1000" + QByteArray::number(patient);
                query.prepare(QStringLiteral("UPDATE prescriptions SET record = ? WHERE id = ?"));
                query.addBindValue(QJsonDocument(recipe.toJson().toObject()).toJson(QJsonDocument::Compact));
                query.addBindValue(recipe.m_recipeId);
                QVERIFY(query.exec());
                (patient == 1 ? mine : theirs) = recipe.m_recipeId;
            }
            Data::Directive referral;
            referral.setClientId(1);
            referral.setAppointId(901);
            referralId = addDirective(store, referral).directiveId();
        });
        QVERIFY(mine != 0 && theirs != 0 && referralId != 0);

        auto *card = new ToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QVERIFY(panel);
        // The local lists the documents panel keeps: visit 901 has a prescription and a referral,
        // 902 a prescription of another patient, 903 nothing.
        Data::RecipeList recipes;
        // Both prescriptions are listed under visits of this card, 901 and 902, though the second
        // is of patient 2. A click on its button does send a request; what must not follow is the
        // dialog.
        for (const auto &[id, visit, patient] : {std::make_tuple(mine, 901u, 1u), std::make_tuple(theirs, 902u, 2u)}) {
            Data::Recipe recipe;
            recipe.m_recipeId = id;
            recipe.m_appointId = visit;
            recipe.m_clientId = patient;
            recipe.m_createdTime = QDateTime(Today, QTime(9, 0));
            recipes << recipe;
        }
        CreateTables::createRecipeList(appointOf(1, 777),
                                       Data::Response(Data::RecipeListType, QVariant::fromValue(recipes), QString()));
        Data::Directive listed;
        // The id goes in by way of JSON. That text was taken from an empty record, so client and
        // visit are set after it is read back and not before.
        QJsonObject json = listed.toJson().toObject();
        json.insert(QStringLiteral("directiveId"), double(referralId));
        listed.fromJson(json);
        listed.setClientId(1);
        listed.setAppointId(901);
        CreateTables::createDirectiveList(
            appointOf(1, 777), Data::Response(Data::DirectiveListType, QVariant::fromValue(Data::DirectiveList({listed})), QString()));
        Data::ToothVisitList history;
        for (quint32 visit : {901u, 902u, 903u}) {
            Data::ToothVisit entry;
            entry.setAppoint(appointOf(1, visit));
            entry.setId(int(visit));
            entry.addTooth(16);
            history << entry;
        }
        // Hands the same history in again and collects the forms by visit. The blocks are then set
        // up with whatever hooks are installed at that time, which is why it is called once more
        // after the referral editor has been added.
        const auto blocks = [&] {
            card->form()->toothToolBox->setCurrentIndex(2);
            card->setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
            QHash<quint32, Ui::ToothVisitWidget *> byVisit;
            for (ToothVisitWidget *block : card->visitWidgets())
                byVisit.insert(block->entries().first().appoint().appId(), block->form());
            return byVisit;
        };
        QHash<quint32, Ui::ToothVisitWidget *> byVisit = blocks();
        // The button carries the id of its document in its object name, and the expected names are
        // built from the ids the store gave out.
        QCOMPARE(byVisit.value(901)->visitRecipe->objectName(), QStringLiteral("recipeButton_%1").arg(mine));
        QCOMPARE(byVisit.value(901)->visitDirective->objectName(), QStringLiteral("directiveButton_%1").arg(referralId));
        QVERIFY(byVisit.value(903)->visitRecipe->isHidden());
        QVERIFY(byVisit.value(903)->visitDirective->isHidden());
        // No referral editor in this build: its button says so.
        QVERIFY(!byVisit.value(901)->visitDirective->isEnabled());
        QVERIFY(!byVisit.value(901)->visitDirective->toolTip().isEmpty());

        QList<Data::Recipe> opened;
        // Takes the place of running the dialog: it notes the prescription the dialog was opened
        // on and rejects, as a user would who only looked.
        Prescriptions::setRun([&opened](RecipeDialog &dialog) {
            opened << dialog.recipe();
            return int(QDialog::Rejected);
        });
        byVisit.value(901)->visitRecipe->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().m_recipeId, mine);
        QCOMPARE(opened.first().m_recipeNumber, QByteArray("10001"));
        byVisit.value(902)->visitRecipe->click();
        // Still one. The request checked below shows that the other patient's prescription was
        // fetched and then not opened, and not merely passed over.
        QCOMPARE(opened.size(), 1);
        const QList<Data::Request> asked = f.link.server->requests(Data::RecipeListType);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().parameter(QStringLiteral("recipeId")).toUInt(), theirs);
        Prescriptions::setRun({});

        // With a referral editor: it opens on the stored referral; a change reloads the panel's list.
        QList<quint32> referrals;
        ToothCardPlaces::installed().storedReferral = [&referrals](const Data::Appoint &appoint,
                                                                   const Data::Directive &directive, QWidget *) {
            referrals << directive.directiveId() << appoint.appId();
            Data::Directive changed = directive;
            // The editor returns the referral with its action set, which tells the card that
            // something was changed and that the panel's list is to be asked for again.
            changed.setAction(0x2);
            return changed;
        };
        byVisit = blocks();
        QVERIFY(byVisit.value(901)->visitDirective->isEnabled());
        byVisit.value(901)->visitDirective->click();
        // The editor is given the card's own appointment, 777, and not the visit 901 the referral
        // belongs to.
        QCOMPARE(referrals, (QList<quint32>{referralId, 777}));
        QTRY_COMPARE(panel->directives.size(), 1);
        QCOMPARE(panel->directives.first().size(), 1);
        QCOMPARE(panel->directives.first().first().directiveId(), referralId);
        ToothCardPlaces::installed().storedReferral = {};
        ToothCardPlaces::installed().documentsPanel = {};
        delete card;
    }

    void diaryDayWindows_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("addsTooth");
        QTest::addColumn<bool>("composesBill");
        // Bills/visitDays 2 and Bills/billDays 31 on the server's today.
        QTest::newRow("tomorrow") << -1 << true << false;
        QTest::newRow("today") << 0 << true << true;
        QTest::newRow("yesterday") << 1 << true << true;
        QTest::newRow("two days ago") << 2 << false << true;
        QTest::newRow("30 days ago") << 30 << false << true;
        QTest::newRow("31 days ago") << 31 << false << false;
    }
    void diaryDayWindows()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, addsTooth);
        QFETCH(bool, composesBill);
        // Both limits count today as their first day: 2 covers today and yesterday, 31 reaches 30
        // days back. A date ahead still takes a tooth but gets no bill.
        QCOMPARE(VisitDiary::addsTooth(Today.addDays(-daysAgo), Today, 2), addsTooth);
        QCOMPARE(VisitDiary::composesBill(Today.addDays(-daysAgo), Today, 31), composesBill);
    }

    // One made-up history against cached bills and certificates: how entries fall into blocks,
    // which buttons a visit gets and what its age still allows. The order matters, as the tables
    // have to be filled before the entries are handed to the card and their blocks are made.
    void diaryVisits()
    {
        Linked f;
        f.link.server->run([](DevServer &server, Store &) {
            installProofs(server);
            // The book gives out ids in order of adding, 1 and 2. On the server the second
            // certificate is of patient 78, while the local table further down has it under 77: it
            // is there to be refused when it is fetched.
            Data::Proof own;
            own.m_appointId = 701;
            own.m_clientId = 77;
            ProofBook::of(server)->add(own); // id 1
            Data::Proof other;
            other.m_appointId = 702;
            other.m_clientId = 78;
            ProofBook::of(server)->add(other); // id 2: another patient's
        });
        // The visits below lie 0, 1, 2 and 31 days back, on both sides of the two limits set here.
        // The third value hides colleagues' bills from a doctor.
        f.link.host.serverValues.insert("Bills/visitDays", 2);
        f.link.host.serverValues.insert("Bills/billDays", 31);
        f.link.host.serverValues.insert("Bills/hideBills", true);
        // The server's today is the card's: the local clock is a year off.
        f.link.host.serverTime = QDateTime(Today, QTime(10, 0));
        ToothDialog card(appointOf(77, 701, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);

        CreateTables::createBillsStructure();
        QSqlQuery sql;
        // Writes a bill with a single row, whose visits text is a list of visit numbers with
        // commas between them. Payor 0 leads to the hk button and payor 1 to the cash one, and the
        // doctor's number becomes part of the button's name.
        const auto bill = [&sql](int id, int payor, int doctor, const char *serial, const char *number, int status,
                                 const char *visits) {
            sql.prepare(QStringLiteral("INSERT INTO bills (id, billSerialNo, billNo, patientId, payor, status, doctorId) "
                                       "VALUES (?,?,?,77,?,?,?)"));
            for (const QVariant &value : {QVariant(id), QVariant(serial), QVariant(number), QVariant(payor),
                                          QVariant(status), QVariant(doctor)})
                sql.addBindValue(value);
            QVERIFY(sql.exec());
            sql.prepare(QStringLiteral("INSERT INTO bills_row (billId, code, visitId, patientId) VALUES (?, '7400', ?, 77)"));
            sql.addBindValue(id);
            sql.addBindValue(QString::fromLatin1(visits));
            QVERIFY(sql.exec());
        };
        // Of these five bills two are to show: 4711 on visit 701 and 4714 on visit 702. A visit
        // number has to match a whole element of the list, so 7011 does not count as 701.
        bill(4711, 0, 4, "H1", "25", 1, "12,701");   // the visit as one element of the list
        bill(4712, 0, 7, "H1", "26", 1, "7011");     // not the visit
        bill(4713, 0, 7, "H1", "27", 4, "701");      // deleted
        bill(4714, 1, 4, "", "9", 2, "702");         // the user's own sales bill
        bill(4715, 0, 5, "H1", "28", 2, "702");      // a colleague's, hidden from a doctor
        // A table that exists already is used as it is. The insert after it names its columns, so
        // further ones in such a table are no hindrance.
        QVERIFY(sql.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS proofs (`proofID` INTEGER PRIMARY KEY NOT NULL, "
                                        "`appID` UINT(8) NOT NULL, `patientID` UINT(8) NOT NULL, `patientName` VARCHAR(100) NOT NULL, "
                                        "`date` INT UNSIGNED, `output` TEXT, `doctorID` UINT(8) NOT NULL, `doctor` VARCHAR(255), "
                                        "`deleted` UTINYINT(1) DEFAULT '0')")));
        QVERIFY(sql.exec(QStringLiteral("INSERT INTO proofs (proofID, appID, patientID, patientName, doctorID) VALUES "
                                        "(1, 701, 77, 'M', 4), (2, 702, 77, 'M', 4)")));

        Data::ToothVisitList history;
        const auto add = [&history](quint32 appId, int daysAgo, quint8 tooth, const char *diagnosis, const char *code) {
            Data::Patient patient;
            patient.setCommonId(77);
            Data::ToothVisit entry;
            entry.setAppoint(Data::Appoint(appId, Today.addDays(-daysAgo), patient, 4));
            entry.setId(qint32(history.size() + 1));
            entry.setCreatedBy(4);
            entry.addTooth(tooth);
            entry.setRhkCode(diagnosis);
            if (*code)
                entry.addHKCode(1, code, QStringLiteral("Töö"));
            history << entry;
        };
        // Entries of a visit that are alike in diagnosis and codes form a block: 16 and 17 join,
        // 21 and 22 stay apart, which makes three blocks for 701. The other visits have one entry
        // and so one block each.
        add(701, 0, 16, "K02.1", "7400");
        add(701, 0, 17, "K02.1", "7400"); // joins 16: same diagnosis and codes, no chart marks
        add(701, 0, 21, "K04.0", "");     // a block of its own, with a header
        add(701, 0, 22, "K04.0", "7401"); // same diagnosis, other codes: its header goes
        add(702, 1, 36, "K02.1", "");
        add(703, 2, 36, "K02.1", "");
        add(704, 31, 0, "", "");
        history.last().setMapValue(QStringLiteral("refId"), QStringLiteral("R1:2")); // a digital referral
        QList<quint32> referrals;
        ToothCardPlaces::installed().referrals = [&referrals](const Data::Appoint &appoint, QWidget *) {
            referrals << appoint.appId();
        };
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));

        // Blocks by visit, in the diary's order within each: for 701 at(0) holds teeth 16 and 17,
        // at(1) tooth 21 and at(2) tooth 22.
        QHash<quint32, QList<ToothVisitWidget *>> byVisit;
        for (ToothVisitWidget *block : card.visitWidgets())
            byVisit[block->entries().first().appoint().appId()] << block;
        QCOMPARE(byVisit.value(701).size(), 3);
        ToothVisitWidget *first = byVisit.value(701).at(0);
        QCOMPARE(first->entries().size(), 2);
        QCOMPARE(first->form()->visitDate->text(), Today.toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(!first->form()->visitDoctor->text().isEmpty());
        // The second block keeps a header for its own diagnosis but not the visit's print button.
        // The third has the same diagnosis as the second and goes without a header.
        QVERIFY(!byVisit.value(701).at(1)->form()->header->isHidden());
        QVERIFY(byVisit.value(701).at(1)->form()->visitPrint->isHidden());
        QVERIFY(byVisit.value(701).at(2)->form()->header->isHidden());

        // Name and caption together, sorted: one comparison covers which bills are there, whose
        // they are and what they say, and a button too many shows as well.
        const auto billButtons = [](ToothVisitWidget *block) {
            QStringList buttons;
            for (QPushButton *button : block->form()->billsWidget->findChildren<QPushButton *>())
                buttons << button->objectName() + QLatin1Char('=') + button->text();
            buttons.sort();
            return buttons;
        };
        // hk is the kind for payor 0, 4 the doctor and 4711 the bill. #H125 is the serial H1
        // followed by the number 25, and not a number of its own.
        QCOMPARE(billButtons(first), QStringList{QStringLiteral("BillButton_hk_4_4711=TK(avatud) #H125")});
        QVERIFY(qobject_cast<HKButton *>(first->form()->billsWidget->findChild<QPushButton *>(QStringLiteral("BillButton_hk_4_4711"))));
        QCOMPARE(billButtons(byVisit.value(702).first()), QStringList{QStringLiteral("BillButton_cash_4_4714=müügi #9")});
        QCOMPARE(first->form()->visitAddBill->objectName(), QStringLiteral("BillAddButton_701_4"));
        QCOMPARE(first->form()->visitAddTooth->objectName(), QStringLiteral("visitAddButton_701"));
        QCOMPARE(first->form()->visitPrint->objectName(), QStringLiteral("printButton_701"));
        // Every block shows the session's icons, the later ones too.
        for (QAbstractButton *button : {first->form()->visitPrint, byVisit.value(704).first()->form()->visitPrint,
                                        byVisit.value(704).first()->form()->btn_referral})
            QVERIFY(!button->icon().pixmap(16, 16).isNull());
        // 702 is of yesterday and still takes a tooth, 703 at two days does not. 703 can still be
        // billed, while 704 at 31 days is past that as well.
        QVERIFY(!byVisit.value(702).first()->form()->visitAddTooth->isHidden());
        QVERIFY(byVisit.value(703).first()->form()->visitAddTooth->isHidden());
        QVERIFY(!byVisit.value(703).first()->form()->visitAddBill->isHidden());
        QVERIFY(byVisit.value(704).first()->form()->visitAddBill->isHidden());
        // The digital referral's button opens the patient's referrals; a visit without one has none.
        QVERIFY(first->form()->btn_referral->isHidden());
        QVERIFY(!byVisit.value(704).first()->form()->btn_referral->isHidden());
        byVisit.value(704).first()->form()->btn_referral->click();
        QCOMPARE(referrals, QList<quint32>{704});
        ToothCardPlaces::installed().referrals = {};

        // The certificate: fetched by its id and opened only when it is the card's patient's.
        QList<quint32> opened;
        ToothDialog::setProofRun([&opened](ProofDialog *dialog) { opened << dialog->proof().m_proofId; });
        QCOMPARE(first->form()->visitProof->objectName(), QStringLiteral("proofButton_1"));
        QVERIFY(byVisit.value(703).first()->form()->visitProof->isHidden());
        first->form()->visitProof->click();
        QCOMPARE(opened, QList<quint32>{1});
        byVisit.value(702).first()->form()->visitProof->click();
        QCOMPARE(opened, QList<quint32>{1});
        ToothDialog::setProofRun({});
    }

    // shown says whether caption and value both stay visible, red the warning colour. pensioner is
    // the flag expected with the insuredStatus signal, as 1 or 0.
    void insuredStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<int>("age");
        QTest::addColumn<QByteArray>("pensionerFlag");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("red");
        QTest::addColumn<int>("pensioner"); // -1: no valid status, nothing handed on
        QTest::newRow("valid, 63") << "Kehtib" << QByteArray("48001010005") << 63 << QByteArray("Ei") << true << false << 1;
        // With the flag at Ei the age decides: 63 makes a pensioner and 62 does not. In the next
        // row a flag of Jah does so at 40.
        QTest::newRow("valid, 62") << "Kehtib" << QByteArray("48001010005") << 62 << QByteArray("Ei") << true << false << 0;
        QTest::newRow("valid, flagged") << "Kehtib" << QByteArray("48001010005") << 40 << QByteArray("Jah") << true << false << 1;
        QTest::newRow("not insured") << "Ei kehti" << QByteArray("48001010005") << 40 << QByteArray() << true << true << -1;
        // The status reads as valid, yet without a code the lines are hidden, the value is red and
        // nothing is handed on: a valid status counts only together with a code.
        QTest::newRow("no code") << "Kehtib" << QByteArray() << 40 << QByteArray() << false << true << -1;
    }
    void insuredStatus()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, ssid);
        QFETCH(int, age);
        QFETCH(QByteArray, pensionerFlag);
        QFETCH(bool, shown);
        QFETCH(bool, red);
        QFETCH(int, pensioner);
        // The header finds its labels by object name, so two labels in a bare widget are enough
        // for it and no card has to be built.
        QWidget header;
        auto *caption = new QLabel(&header);
        caption->setObjectName(QStringLiteral("labelInjured"));
        auto *value = new QLabel(&header);
        value->setObjectName(QStringLiteral("labelInjuredValue"));
        QWidget card;
        Data::Appoint appoint = appointOf(1, 701);
        Data::Patient patient = appoint.appPat();
        patient.setEst(true);
        patient.setCountry(49);
        // Counted back from the day the program itself takes for today, so the ages 62 and 63 are
        // exact on whatever day the test runs.
        patient.setBirthDate(Data::Patient::today().addYears(-age));
        appoint.setAppPat(patient);
        ToothCardHeader cardHeader(appoint, &header, &card);
        QList<QPair<QByteArray, bool>> handed;
        // Connected before the answer is given, because the result is looked at right after
        // setInjuredStatus returns, without waiting.
        connect(&cardHeader, &ToothCardHeader::insuredStatus, this,
                [&handed](const QByteArray &code, bool flag) { handed << qMakePair(code, flag); });
        Data::Injured injured;
        injured.setStatus(status);
        injured.setSsid(ssid);
        injured.setPensioner(pensionerFlag);
        cardHeader.setInjuredStatus(Data::Response(Data::XteeType, QVariant::fromValue(injured), QString()));
        QCOMPARE(value->text(), status);
        QCOMPARE(!caption->isHidden() && !value->isHidden(), shown);
        QCOMPARE(value->styleSheet().contains(QLatin1String("color: red")), red);
        if (pensioner < 0) {
            QVERIFY(handed.isEmpty());
        } else {
            QCOMPARE(handed.size(), 1);
            QCOMPARE(handed.first().first, ssid);
            QCOMPARE(handed.first().second, pensioner == 1);
        }
    }

    void insuredStatusFromTheFund()
    {
        Linked f;
        f.link.server->run([](DevServer &server, Store &) { installXtee(server); });
        // appointOf gives a patient without a code, about whom nothing is asked, as the last lines
        // of the test show. The marks of an Estonian patient and a code are added here, before the
        // card is made.
        Data::Appoint appoint = appointOf(77, 701);
        Data::Patient patient = appoint.appPat();
        patient.setEst(true);
        patient.setCountry(49);
        patient.setPatientCode("48001010005");
        appoint.setAppPat(patient);
        ToothDialog card(appoint);
        auto *value = card.form()->toothMenuStack->findChild<QLabel *>(QStringLiteral("labelInjuredValue"));
        QVERIFY(value);
        // Not one of the stand-in's insured people: not valid, in red, the lines kept.
        QTRY_COMPARE_WITH_TIMEOUT(value->text(), QStringLiteral("Ei kehti"), 10000);
        QVERIFY(value->styleSheet().contains(QLatin1String("color: red")));
        QVERIFY(!value->isHidden());

        // A patient without an Estonian code is not asked about.
        ToothDialog foreign(appointOf(78, 702));
        auto *other = foreign.form()->toothMenuStack->findChild<QLabel *>(QStringLiteral("labelInjuredValue"));
        QVERIFY(other->isHidden());
    }

    // The patient's overdue bills from the stand-in in the card's debts list; a click opens the
    // bill editor on that bill.
    void debtsListOpensTheBill()
    {
        Linked f;
        ModelFixture::billEditorTables();
        // Limits how long the bill editor waits for the patient. Set to 0 again at the end, as the
        // value holds beyond this test.
        BillDialog::setPatientWaitTimeout(200);
        f.link.server->run([](DevServer &server, Store &) {
            // The first bill is overdue: status 2, its pay date passed, of the card's own patient.
            // The other three differ from it in one point each: 902 is due in 2999, 903 has status
            // 1 and 904 is of patient 78.
            const auto bill = [](quint32 id, quint32 patientId, int status, const QDate &payDate) {
                Data::Bill b;
                b.setBillId(id);
                b.setBillNo(QByteArray::number(id));
                Data::Patient patient;
                patient.setCommonId(patientId);
                b.setPatient(patient);
                b.setPayor(Data::Bill::PatientPayor);
                b.setStatus(Data::BillStatus(id, status));
                b.setBillStarted(QDate(2020, 1, 1));
                b.setPayDate(payDate);
                return b;
            };
            BillBook *book = BillBook::of(server);
            // Overdue; not yet due; open; another patient's.
            book->put(bill(901, 77, 2, QDate(2020, 1, 1)));
            book->put(bill(902, 77, 2, QDate(2999, 1, 1)));
            book->put(bill(903, 77, 1, QDate(2020, 1, 1)));
            book->put(bill(904, 78, 2, QDate(2020, 1, 1)));
        });
        ToothDialog card(appointOf(77, 701));
        card.show();
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        BillsDebtListWidget *list = card.debtList();
        QVERIFY(list);
        QVERIFY(list->isHidden());
        auto *debt = card.form()->toothMenuStack->findChild<ClickableLabel *>(QStringLiteral("debtLabel"));
        QVERIFY(debt);
        QTest::mouseClick(debt, Qt::LeftButton);
        QVERIFY(!list->isHidden());
        // A child of the card itself and not of the menu its label stands in, so the menu's edges
        // do not cut the list off.
        QCOMPARE(list->parentWidget(), &card);
        QAbstractItemModel *bills = list->billsView()->model();
        QCOMPARE(bills->rowCount(), 1);
        QCOMPARE(bills->index(0, BillsModel::Id).data(Qt::EditRole).toInt(), 901);
        QVERIFY(list->billsView()->isColumnHidden(BillsModel::Payor));
        QVERIFY(list->billsView()->isColumnHidden(BillsModel::Status));

        // The number is read while the editor exists. The function takes the place of running the
        // dialog, and the pointer it gets is not kept.
        quint32 opened = 0;
        VisitBilling::setEditorRun([&opened](BillDialog *editor) { opened = editor->bill().billId(); });
        // visualRect gives coordinates of the viewport, which is also the widget that receives the
        // mouse in an item view; the click is sent there and not to the view.
        const QRect cell = list->billsView()->visualRect(bills->index(0, BillsModel::BillNo));
        QTest::mouseClick(list->billsView()->viewport(), Qt::LeftButton, {}, cell.center());
        VisitBilling::setEditorRun(nullptr);
        BillDialog::setPatientWaitTimeout(0);
        QCOMPARE(opened, 901u);
        QVERIFY(list->isHidden());
    }

    // chartActions turns the teeth into a map from tooth number to printed lines, each with the
    // sides it covers, or 0 where it concerns the whole tooth. Three teeth are recorded here and
    // two of them come out.
    void printedChartActions()
    {
        CacheDatabase cache;
        ChartDatabase::createTables();
        ChartDatabase::addGroup(2, "Täidised", "a");
        ChartDatabase::addGroup(3, "Hammas", "b");
        ChartDatabase::addGroup(4, "Kroonid", "c");
        ChartDatabase::addAction({2, 1, "", "Plomb", "#00ff00", nullptr, 0, 1, 1});
        ChartDatabase::addAction({3, 3, "", "Eemaldatud", "#000000", nullptr, 0, 3, 2});
        ChartDatabase::addAction({4, 1, "", "Metallkroon", "#ffd700", nullptr, 0, 1, 2});
        // An object of its own, made after the groups and actions above were written. The shared
        // instance already holds the catalogue from initTestCase and would not know these.
        SharedToothData catalogue;
        Chart chart;
        Data::Tooth *filled = chart.teeth[3];
        filled->setToothId(16);
        // The same action on two sides becomes one line with the sides joined by a comma. The
        // crown and the comment concern the whole tooth and get 0 in place of sides, which makes
        // three lines for this tooth.
        filled->setSideAction(2, 12, 1);
        filled->setSideAction(2, 14, 1);
        filled->setSideAction(4, 0, 1);
        filled->setSideAction(1, 0, 0);  // healthy: not listed
        filled->setSideAction(25, 0, 2); // not a printed group
        filled->setAdditionalValue("comment", QStringLiteral("mõra"));
        Data::Tooth *extracted = chart.teeth[4];
        extracted->setToothId(17);
        extracted->setSideAction(2, 12, 1);
        // Once the tooth is out, the extraction is its only line; the filling recorded beside it
        // is not printed.
        extracted->setSideAction(3, 0, 3);
        chart.teeth[5]->setToothId(18);
        chart.teeth[5]->setSideAction(3, 0, 4); // missing from birth: not listed

        const QVariantMap actions = CardPrint::chartActions(chart.teeth, catalogue);
        QCOMPARE(actions.keys(), (QStringList{"16", "17"}));
        const QVariantMap sixteen = actions.value(QStringLiteral("16")).toMap();
        // A filling of group 2 is printed by its name alone, while the actions of groups 3 and 4
        // have the name of their group in front.
        QCOMPARE(sixteen.value(QStringLiteral("Plomb")).toString(), Data::toothSideText(12) + ", " + Data::toothSideText(14));
        QCOMPARE(sixteen.value(QStringLiteral("Kroonid: Metallkroon")).toString(), QStringLiteral("0"));
        QCOMPARE(sixteen.value(QStringLiteral("Märkus: mõra")).toString(), QStringLiteral("0"));
        QCOMPARE(sixteen.size(), 3);
        QCOMPARE(actions.value(QStringLiteral("17")).toMap(),
                 (QVariantMap{{QStringLiteral("Hammas: Eemaldatud"), QStringLiteral("0")}}));
    }

    void printedPictures()
    {
        Linked f;
        quint32 pictureId = 0;
        f.link.server->run([&pictureId](DevServer &server, Store &) {
            installImages(server);
            Data::Image image;
            image.setId(555001);
            image.setParam("format", "png");
            // The bytes are no real picture. They are stored, fetched and put into a file, and the
            // test looks at the file's existence and not at its contents.
            ImageBank::of(server)->add(1, image, QByteArray(2048, 'x'), QByteArray());
            pictureId = 555001;
        });
        QVERIFY(pictureId != 0);
        ToothCardPlaces &places = ToothCardPlaces::installed();
        places.pictureStrip = [](const Data::Appoint &, QWidget *parent) { return new QWidget(parent); };
        // Gives the pictures to print. The strip made above is an empty widget, so this list is
        // what the printout goes by, and it has to be installed whenever printCard is called.
        places.pictureImages = [pictureId](QWidget *) {
            Data::Image image;
            image.setId(pictureId);
            Data::Image unknown;
            unknown.setId(999999); // the bank does not have it: left out
            return Data::ImageList{image, unknown};
        };
        auto *card = new ToothDialog(appointOf(1, 777));
        places.pictureStrip = {};
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QStringList filesAtPrint;
        QList<QVariantMap> printed;
        // The files are looked for inside the print call, as that is when they have to exist.
        // Their paths are kept, so it can be seen afterwards that they are gone.
        ChartSession::instance().print = [&](int, const QVariant &data, int) {
            printed << data.toMap();
            for (const Data::Image &image : data.toMap().value(QStringLiteral("images")).value<Data::ImageList>())
                if (QFile::exists(image.imagePath()))
                    filesAtPrint << image.imagePath();
        };
        QList<int> offered;
        ToothDialog::setPrintChooserRun([&](ToothPrintDialog *chooser) {
            offered.clear();
            for (QAbstractButton *button : chooser->options()->buttons()) {
                offered << chooser->options()->id(button);
                button->setChecked(true);
            }
            for (QAbstractButton *button : chooser->buttons())
                if (button->text() == QStringLiteral("Prindi"))
                    button->click();
        });
        bool cancel = false;
        // Called with the progress box while pictures are fetched. cancel is captured by
        // reference, so the same function lets the first printout through and stops the second.
        ToothDialog::setPictureFetchRun([&cancel](QProgressDialog *progress, int) {
            if (cancel)
                progress->cancel();
        }, 5000);
        card->printCard(0);
        QVERIFY(offered.contains(8));
        QVERIFY(offered.contains(11));
        QCOMPARE(printed.size(), 1);
        const Data::ImageList images = printed.first().value(QStringLiteral("images")).value<Data::ImageList>();
        QCOMPARE(images.size(), 1);
        QCOMPARE(filesAtPrint.size(), 1);
        QVERIFY(!QFile::exists(filesAtPrint.first()));
        QVERIFY(printed.first().contains(QStringLiteral("ortoanamnesis")));
        // The list of chart actions goes with the drawn chart: either both are handed over or
        // neither is.
        QCOMPARE(printed.first().contains(QStringLiteral("actions")), printed.first().contains(QStringLiteral("scene")));

        // Cancelled while the pictures come: nothing printed, nothing left behind. Looked for in a
        // temporary folder of its own: tests running beside this one use the shared one.
        {
            OwnTempFolder temp;
            QVERIFY(temp.dir.isValid());
            // A folder that does not exist lists as empty, so the comparison also holds when the
            // program has not made its own folder here yet.
            const QStringList before = QDir(QDir::tempPath() + QStringLiteral("/zuvelo_client")).entryList(QDir::Files);
            cancel = true;
            card->printCard(0);
            QCOMPARE(printed.size(), 1);
            QCOMPARE(QDir(QDir::tempPath() + QStringLiteral("/zuvelo_client")).entryList(QDir::Files), before);
        }
        ToothDialog::setPrintChooserRun({});
        ToothDialog::setPictureFetchRun({});
        ChartSession::instance().print = {};
        places.pictureImages = {};
        delete card;
    }

    void diaryFilters()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        Data::ToothVisitList history;
        // The appointment's doctor and the entry's author are given separately. Tooth 0 adds none
        // and makes the entry a general one, and the day comes from the number: 601 is of
        // yesterday, 604 four days back.
        const auto add = [&history](quint32 appId, quint16 doctor, quint16 author, quint8 tooth) {
            Data::Patient patient;
            patient.setCommonId(1);
            Data::ToothVisit entry;
            entry.setAppoint(Data::Appoint(appId, Today.addDays(-int(appId % 100)), patient, doctor));
            entry.setId(qint32(history.size() + 1));
            entry.setCreatedBy(author);
            if (tooth)
                entry.addTooth(tooth);
            history << entry;
        };
        add(601, 4, 4, 36);
        add(602, 2, 2, 36);
        add(603, 2, 2, 0);
        add(604, 4, 4, 16);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        QComboBox *filter = card.form()->visitFilterToothComboBox;
        QStringList items;
        for (int i = 0; i < filter->count(); ++i)
            items << filter->itemText(i);
        // The whole list comes first, then the general entries, then the teeth in ascending order,
        // although 36 was added before 16.
        QCOMPARE(items, (QStringList{"kõik (4)", "Üldine (1)", "d16 (1)", "d36 (2)"}));
        // The user's own entries are those written by 4, the user logged in: 601 and 604.
        QCOMPARE(card.form()->filterMyVisits->text(), QStringLiteral("minu kanded (2)"));
        QVERIFY(card.form()->filterMyVisits->isEnabled());

        const auto shownVisits = [&card] {
            QList<quint32> shown;
            for (ToothVisitWidget *block : card.visitWidgets())
                if (!block->isHidden())
                    shown << block->entries().first().appoint().appId();
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        QCOMPARE(shownVisits().size(), 4);
        // The author's own visit of yesterday can be changed and deleted: the card carries it out.
        for (ToothVisitWidget *block : card.visitWidgets()) {
            if (block->entries().first().appoint().appId() != 601)
                continue;
            QVERIFY(block->hostEditsVisits());
            QVERIFY(!block->form()->btnChange->isHidden());
            QVERIFY(!block->form()->btnDelete->isHidden());
        }
        filter->setCurrentIndex(3);
        QCOMPARE(shownVisits(), (QList<quint32>{601, 602}));
        filter->setCurrentIndex(1);
        QCOMPARE(shownVisits(), (QList<quint32>{603}));
        card.form()->filterMyVisits->setChecked(true);
        // Turning on the user's own entries sets the tooth choice back to the whole list and locks
        // it, so the two filters do not combine. With the general entries still chosen nothing
        // would be left, as 603 was written by another user.
        QCOMPARE(filter->currentIndex(), 0);
        QVERIFY(!filter->isEnabled());
        QCOMPARE(shownVisits(), (QList<quint32>{601, 604}));
    }

    // The tooth chooser grows with its counts: a long history's "kõik (2000)" is read whole, not
    // cut to the width the first, short list gave it.
    void diaryFilterShowsItsWholeCount()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        // A short history comes first and a long one after it in the same shown card, because the
        // width is settled by the first text and has to follow the second.
        card.resize(1280, 735);
        card.form()->toothToolBox->setCurrentIndex(2);
        card.setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(dailyHistory(3, [](int) { return 16; })),
                                              QString()));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QComboBox *filter = card.form()->visitFilterToothComboBox;
        QCOMPARE(filter->currentText(), QStringLiteral("kõik (3)"));
        // 1000 visits with two entries each: the figure in brackets counts entries and not blocks.
        card.setToothVisitList(Data::Response(Data::ToothVisitType,
                                              QVariant::fromValue(dailyHistory(1000, [](int) { return 16; }, true)),
                                              QString()));
        QCOMPARE(filter->currentText(), QStringLiteral("kõik (2000)"));
        // Asks the style for the rectangle left to the text once frame and arrow are taken off.
        // The width of the whole widget would be too generous a measure.
        const auto room = [filter] {
            QStyleOptionComboBox option;
            option.initFrom(filter);
            option.editable = filter->isEditable();
            option.currentText = filter->currentText();
            return filter->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, filter).width();
        };
        const int needed = filter->fontMetrics().horizontalAdvance(filter->currentText());
        // The chooser may get its new width in a later layout pass, so the room is measured again
        // at every poll.
        QTRY_VERIFY2(room() >= needed, qPrintable(QStringLiteral("%1 of %2").arg(room()).arg(needed)));
    }

    // updateAfterEtervisNullify takes the e-health mark off entries after their cancellation. They
    // are found by a key and its values, sent to the server and shown anew in their own blocks,
    // while the rest of the diary stays as it was.
    void eHealthCancellationInPlace()
    {
        Linked f;
        QPointer<ToothDialog> card = new ToothDialog(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        Data::ToothVisitList history;
        for (int i = 0; i < 3; ++i) {
            Data::ToothVisit entry;
            Data::Appoint appoint = appointOf(1, quint32(700 + i));
            appoint.setAppDate(Today.addDays(-i));
            entry.setAppoint(appoint);
            entry.setId(i + 1);
            entry.addTooth(16);
            // The two values make an entry count as sent. The e-health numbers run from EE-0 to
            // EE-2 while the ids run from 1 to 3, so a mix-up of the two keys would hit another
            // entry.
            entry.setMapValue(QStringLiteral("xtee"), QStringLiteral("1"));
            entry.setMapValue(QStringLiteral("xteeId"), QStringLiteral("EE-%1").arg(i));
            history << entry;
        }
        card->form()->toothToolBox->setCurrentIndex(2);
        card->setToothVisitList(Data::Response(Data::ToothVisitType, QVariant::fromValue(history), QString()));
        QCOMPARE(card->visitWidgets().size(), 3);
        // Kept to be compared by address later on: in a diary built anew the first block would be
        // another object.
        ToothVisitWidget *untouched = card->visitWidgets().at(0);
        card->lockView(0); // unsaved work elsewhere on the card survives

        // Looked up by id this time: 2 is the entry at index 1. It alone is pushed, with its
        // xteeId emptied.
        card->updateAfterEtervisNullify(QStringLiteral("id"), {QStringLiteral("2")});
        QTRY_COMPARE(f.link.server->pushedRecords(Data::ToothVisitTypeManager).size(), 1);
        const Data::ToothVisitList pushed =
            f.link.server->pushedRecords(Data::ToothVisitTypeManager).first().data().value<Data::ToothVisitList>();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first().id(), 2);
        QVERIFY(pushed.first().mapValue(QStringLiteral("xteeId")).isEmpty());
        // Lets events that are already queued run first, so a reload set off by the change would
        // have shown itself by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!card.isNull());
        QCOMPARE(card->visitWidgets().size(), 3);
        QCOMPARE(card->visitWidgets().at(0), untouched);
        QVERIFY(!card->visitWidgets().at(1)->entries().first().isSentToEHealth());
        QVERIFY(card->visitWidgets().at(2)->entries().first().isSentToEHealth());

        // Now the e-health number is the key: EE-2 is the entry at index 2. The one at index 0
        // must still count as sent after both calls.
        card->updateAfterEtervisNullify(QStringLiteral("xteeId"), {QStringLiteral("EE-2")});
        QTRY_COMPARE(f.link.server->pushedRecords(Data::ToothVisitTypeManager).size(), 2);
        QVERIFY(!card->visitWidgets().at(2)->entries().first().isSentToEHealth());
        QVERIFY(card->visitWidgets().at(0)->entries().first().isSentToEHealth());
        card->releaseView(0);
        delete card;
    }

    void openingTimeOut()
    {
        Linked f;
        // The answer to the questionnaire is held until release() is called, so the opening cannot
        // complete and the time limit has to strike.
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::QuestionType); });
        // Long enough for every answer that is not held to come in under a loaded machine.
        ToothDialog::setLoadTimeout(2000);
        ToothDialog card(appointOf(1, 777));
        // The button appears with the time-out, two seconds after the opening, and the text beside
        // it names the answer still lacking.
        QTRY_VERIFY(!card.form()->reloadButton->isHidden());
        QCOMPARE(card.missing(), QStringList{QStringLiteral("ankeet")});
        QVERIFY(card.form()->loadStateLabel->text().contains(QStringLiteral("ankeet")));
        f.link.server->run([](DevServer &server, Store &) { server.release(Data::QuestionType); });
        // Pressing it hides it at once and asks again. The hold was lifted just before, so this
        // time the answer comes and the text goes empty.
        card.form()->reloadButton->click();
        QVERIFY(card.form()->reloadButton->isHidden());
        QTRY_VERIFY(card.missing().isEmpty());
        QVERIFY(card.form()->loadStateLabel->text().isEmpty());
        // The limit is static and would otherwise stay at two seconds for the cards of later
        // tests.
        ToothDialog::setLoadTimeout(30000);
    }

    // Follows a status from opening to storing: it starts from the chart after the last visits, is
    // guarded against closing, is sent with 33 records, stays open until the answer is in and is
    // then read back for both views.
    void statusCycle()
    {
        Linked f;
        QStringList asked;
        // Refuses, so Escape leaves the card open, and notes the place the question was about.
        ToothDialog::setCloseQuestionRun([&asked](const QString &place) {
            asked << place;
            return false;
        });
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        // A status a month ago found caries on tooth 13; a visit since filled it and took tooth 11 out.
        addAction(1, 690, QDateTime(Today.addDays(-30), QTime(8, 0)), 1, 11, 13, 1, 1, 1);
        // The visit writes action 0 into the slot of the caries (group 1, side 1) and a filling
        // into group 2. The 0 has to be on record, since without it the caries found earlier would
        // still be the newest action of that slot.
        addAction(1, 695, QDateTime(Today.addDays(-10), QTime(9, 0)), 2, 11, 13, 1, 1, 0);
        addAction(1, 695, QDateTime(Today.addDays(-10), QTime(9, 0)), 2, 11, 13, 2, 1, 2);
        addAction(1, 695, QDateTime(Today.addDays(-10), QTime(9, 0)), 2, 15, 11, 3, 0, 3);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 20, 2, 3);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 20, 1, 4);
        addAction(1, 700, QDateTime(Today, QTime(8, 0)), 1, 9, 14, 1, 0, 1);
        // The rows above were written after the card had read its chart; going to the status page
        // makes it read them.
        card.form()->toothToolBox->setCurrentIndex(0);
        QVERIFY(card.form()->statusAddButton->isEnabled());
        auto *anamnesis = card.findChild<QTabWidget *>(QStringLiteral("anamnesisTabs"));
        QVERIFY(anamnesis);
        QCOMPARE(anamnesis->currentWidget()->objectName(), QStringLiteral("questionsText1"));
        // On a card as low as a 768 px screen leaves, the answers keep room of their own.
        card.resize(1280, 735);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY2(anamnesis->height() >= 200, qPrintable(QString::number(anamnesis->height())));
        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        QCOMPARE(card.form()->statusAddButton->text(), QStringLiteral("Salvesta staatus"));
        // The general anamnesis in front, open for answers.
        QCOMPARE(anamnesis->currentWidget()->objectName(), QStringLiteral("pageQuestions1"));
        QTest::keyClick(&card, Qt::Key_Escape);
        QCOMPARE(asked, QStringList{QStringLiteral("staatuses")});
        QVERIFY(card.statusOpen());

        // The answer to 12 is late: the status stays open until it comes.
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::ToothListType, 1000); });
        // The same button now saves. The questionnaire's answers are pushed while the chart's
        // reply is still a second away, and the button is disabled for that time, so the status
        // cannot be sent twice.
        card.form()->statusAddButton->click();
        QTRY_COMPARE(f.link.server->pushedRecords(Data::QuestionType).size(), 1);
        QVERIFY(card.statusOpen());
        QVERIFY(!card.form()->statusAddButton->isEnabled());
        QTRY_VERIFY(!card.statusOpen());
        // Saved, the summary of the general anamnesis is in front again, not the orthodontic form.
        QCOMPARE(anamnesis->currentWidget()->objectName(), QStringLiteral("questionsText1"));
        const Data::Request saved = f.link.server->requests(Data::ToothListType).last();
        QCOMPARE(saved.action(), 8);
        const Data::ToothList list = saved.parameter(QStringLiteral("list")).value<Data::ToothList>();
        QCOMPARE(list.size(), 33);
        const Data::Tooth tooth = list.at(9);
        QCOMPARE(tooth.appoint().appId(), 777u);
        QCOMPARE(tooth.sideAction(1, 0), quint8(1));
        QCOMPARE(tooth.sideAction(20, 1), quint8(4));
        // The periodontal value the new status cleared is stored as cleared.
        QVERIFY(tooth.sideActions().contains(20 * 256 + 2));
        // sideAction also gives 0 for a slot without a record, which is why the key 20 * 256 + 2 =
        // 5122 is looked for in the map first. Without a stored 0 the old value 3 would come back
        // at the next reading.
        QCOMPARE(tooth.sideAction(20, 2), quint8(0));
        // The visit's work is in the new status: tooth 13 filled, no caries; tooth 11 out.
        QCOMPARE(list.at(11).sideAction(1, 1), quint8(0));
        QCOMPARE(list.at(11).sideAction(2, 1), quint8(2));
        QCOMPARE(list.at(15).sideAction(3, 0), quint8(3));
        QCOMPARE(list.at(0).additionalValue("question").toString(), QString());

        // Read again: the status shows the value cleared, and the diary's chart of today no
        // caries on the filled tooth.
        ToothDataList teeth = SharedToothData::createToothMap();
        const QDateTime now(Today, QTime(10, 0));
        ToothChartState::load(teeth, 1, 30, 0, appointOf(1, 777, 2), now, false);
        QCOMPARE(teeth.value(9)->sideAction(20, 2), quint8(0));
        QCOMPARE(teeth.value(9)->sideAction(20, 1), quint8(4));
        ToothChartState::load(teeth, 1, 30, 2, appointOf(1, 777, 2), now, false);
        QCOMPARE(teeth.value(11)->sideAction(1, 1), quint8(0));
        QCOMPARE(teeth.value(11)->sideAction(2, 1), quint8(2));
        // createToothMap hands over teeth that the caller has to delete, unlike those in Chart.
        qDeleteAll(teeth);
        ToothDialog::setCloseQuestionRun({});
    }

    // A chart list with a record the chart could not be read back from is refused whole, not
    // answered as stored with that record dropped.
    void chartListWithUnreadableRecordRefused_data()
    {
        // stored says whether the list is to be accepted. Each refused row spoils one field:
        // appointment 0, type 4, or position 40 where the chart ends at 32.
        QTest::addColumn<quint32>("appId");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("stored");
        QTest::newRow("status") << 800u << 1 << 5 << true;
        QTest::newRow("no appointment") << 0u << 1 << 5 << false;
        QTest::newRow("no such type") << 800u << 4 << 5 << false;
        QTest::newRow("off the chart") << 800u << 1 << 40 << false;
    }
    void chartListWithUnreadableRecordRefused()
    {
        QFETCH(quint32, appId);
        QFETCH(int, type);
        QFETCH(int, position);
        QFETCH(bool, stored);
        Linked f;
        // A good record goes along in every list, under an appointment of its own, 801, so that it
        // can be looked for afterwards.
        Data::Tooth good;
        good.setAppoint(appointOf(2, 801));
        good.setTypeId(1);
        good.setObjectId(6);
        good.setToothId(46);
        good.setSideAction(1, 0, 1);
        Data::Tooth other = good;
        other.setAppoint(appointOf(2, appId));
        other.setTypeId(quint8(type));
        other.setObjectId(quint8(position));
        // Action 8 is the save the card itself sends. wait() gives the answer back to the caller,
        // so the server's checks can be tested without a card.
        Data::Request save(Data::ToothListType, 8, QVariant(), QString());
        save.setParameters({{QStringLiteral("list"), QVariant::fromValue(Data::ToothList{good, other})}});
        const Data::Response answer = f.link.socket->wait(save, 5000);
        QCOMPARE(answer.status() == Data::StatusSuccess, stored);
        Data::Request read(Data::ToothListType, QString());
        read.setParameter(QStringLiteral("id"), 2u);
        const Data::ToothList chart = f.link.socket->wait(read, 5000).data().value<Data::ToothList>();
        bool found = false;
        for (const Data::Tooth &record : chart)
            found = found || record.appoint().appId() == 801;
        // The good record is there just when the list was accepted, so a refusal has written
        // neither of the two.
        QCOMPARE(found, stored);
    }

    // The demo history's records carry the tooth's own number at its chart position, so that
    // none of them lands on the chart-wide record at position 0.
    void demoChartRecordsAreTeeth()
    {
        Linked f;
        Data::Request read(Data::ToothListType, QString());
        read.setParameter(QStringLiteral("id"), 1u);
        const Data::ToothList chart = f.link.socket->wait(read, 5000).data().value<Data::ToothList>();
        QVERIFY(!chart.isEmpty());
        for (const Data::Tooth &record : chart) {
            QVERIFY(record.objectId() != 0);
            // Worked out for the age of 30, when a position stands for its permanent tooth.
            // Position 0, the record of the chart as a whole, has been ruled out on the line
            // before.
            QCOMPARE(record.toothId(), Data::Tooth::toothIdForPosition(record.objectId(), 30));
        }
    }

    // The demo history shows on the charts: the status the caries each visit found, the diary's
    // chart the filling the visit put in, on the surface both were recorded on.
    void demoHistoryIsDrawn()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        ToothStatusView *charts = card.form()->tabWidget;
        // Called directly, since the tab may be in front already and no change would then be
        // signalled. The scene is asked for after it.
        charts->tabChanged(0);
        AbstractToothScene *scene = charts->scene(0);
        QVERIFY(scene);
        // Patient 1's latest demo visit is at position 28.
        GraphicsToothSides *sides = nullptr;
        // The scene holds items of several classes, so the one wanted is picked by its type and by
        // the position of its tooth.
        for (QGraphicsItem *item : scene->items()) {
            auto *candidate = dynamic_cast<GraphicsToothSides *>(item);
            if (candidate && candidate->tooth() && candidate->tooth()->objectId() == 28)
                sides = candidate;
        }
        QVERIFY(sides);
        // Surface 2 is one the chart paints (side 0 of a surface group paints nothing).
        QVERIFY(sides->sides().contains(2));
        // The record belongs to the scene and is filled anew as the pages change. The same pointer
        // therefore shows the status first and the diary's chart after it.
        Data::Tooth *tooth = sides->tooth();
        // The status: the caries ("Kaaries", group 1 action 1), no filling yet.
        card.form()->toothToolBox->setCurrentIndex(0);
        QTRY_COMPARE(tooth->sideAction(1, 2), quint8(1));
        QCOMPARE(tooth->sideAction(2, 2), quint8(0));
        // The diary's chart: the visit's composite filling (group 2 action 1), the caries gone.
        card.form()->toothToolBox->setCurrentIndex(2);
        QTRY_COMPARE(tooth->sideAction(2, 2), quint8(1));
        QCOMPARE(tooth->sideAction(1, 2), quint8(0));
    }

    // The indices follow a finding entered on the chart, without opening the card again.
    void indicesFollowTheChart()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.form()->toothToolBox->setCurrentIndex(0);
        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        ToothStatusView *charts = card.form()->tabWidget;
        charts->tabChanged(0);
        AbstractToothScene *scene = charts->scene(0);
        QVERIFY(scene);
        const auto field = [&card](const char *name) { return card.findChild<QLineEdit *>(QLatin1String(name))->text(); };
        // The figures the demo history gives at the start. The test looks at the step from them
        // and not at the figures themselves, so it does not depend on how many findings the demo
        // data hold.
        const int dmf = field("formula_DMF").toInt();
        const int dt = field("formula_DT").toInt();
        const QString bop = field("formula_BOP");
        // Position 18 holds no demo record: a caries on one surface, as the chart records it.
        Data::Tooth *tooth = scene->teeth().value(18);
        QVERIFY(tooth && tooth->sideAction(1, 1) == 0);
        // Setting the action on the record tells nobody. dataChanged, with position, group and
        // side, is the signal the card works its indices out on, so both lines are needed.
        tooth->setSideAction(1, 1, 1);
        emit scene->dataChanged(18, 1, 1);
        // The tooth had no caries before, so it adds one to the decayed teeth and, through them,
        // one to the sum of decayed, missing and filled ones.
        QCOMPARE(field("formula_DMF").toInt(), dmf + 1);
        QCOMPARE(field("formula_DT").toInt(), dt + 1);
        tooth->setSideAction(20, 1, 1);
        emit scene->dataChanged(18, 20, 1);
        QVERIFY2(field("formula_BOP") != bop, qPrintable(bop));
        // Undoing an open status with changes in it may ask first; the question is answered with
        // yes, so no box is left waiting.
        ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
        card.form()->statusUndoButton->click();
        ToothDialog::setCloseQuestionRun({});
    }

    // The card opens on the diary (the patient has entries), and the indices beside the patient's
    // facts are already the patient's: those the status page shows, not those of the chart of
    // the visits since (which filled the caries the status found).
    void firstViewShowsThePatientsIndices()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        card.show();
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        QCOMPARE(card.form()->toothToolBox->currentIndex(), 2);
        const auto indices = [&card] {
            QStringList shown;
            for (const char *name : {"formula_DMF", "formula_DT", "formula_DMFS"})
                shown << card.findChild<QLineEdit *>(QLatin1String(name))->text();
            return shown;
        };
        // Read before any change of page, when nothing but the opening can have filled the fields.
        // The same three are read on the status page and back on the diary, and must be the same
        // each time.
        const QStringList first = indices();
        card.form()->toothToolBox->setCurrentIndex(0);
        const QStringList status = indices();
        // A number of decayed teeth above zero gives the comparison its worth: after the visits
        // the caries are filled, so indices taken from that chart would be others.
        QVERIFY2(status.at(1).toInt() > 0, qPrintable(status.join(QLatin1Char('/'))));
        QCOMPARE(first, status);
        card.form()->toothToolBox->setCurrentIndex(2);
        QCOMPARE(indices(), status);
        // The visit's Fund bill takes that DMF.
        QCOMPARE(card.billing()->dmfText(), status.at(0));
    }

    // "Intaktne hammaskond" ticked in the card's questionnaire is the active tooth's diagnosis;
    // unticked, the diagnosis goes.
    void intactDentitionIsTheToothDiagnosis()
    {
        Linked f;
        // Linked brings no catalogue of diagnoses. The one row this test needs is put in before
        // the card has a reason to look it up.
        CacheDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RhkList (rhkID INTEGER, rhkItem TEXT, rhkEst TEXT, rhkLat TEXT)"));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList (rhkID, rhkItem, rhkEst, rhkLat) VALUES "
                                                   "(17858, 'Z01.2', 'Intaktne hammaskond', 'Examinatio dentalis')")));
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        ToothStatusView *charts = card.form()->tabWidget;
        charts->tabChanged(0);
        AbstractToothScene *scene = charts->scene(0);
        // Makes the tooth at position 9 the active one, as a click on the chart would. The
        // diagnosis goes to the active tooth, so there has to be one before the box is ticked.
        emit scene->activateObject(scene->teeth().value(9));
        auto *diagnosis = card.form()->toothMenuStack->findChild<PlainDiagnoseEdit *>(QStringLiteral("mainDiagnoses"));
        QVERIFY(diagnosis);
        QVERIFY(diagnosis->text().isEmpty());
        auto *intact = card.findChild<QCheckBox *>(QStringLiteral("a_1_11"));
        QVERIFY(intact);
        QCOMPARE(intact->text(), QStringLiteral("Intaktne hammaskond"));
        // setChecked emits toggled but not clicked, so the diagnosis has to follow the state of
        // the box and not the press of the mouse.
        intact->setChecked(true);
        QCOMPARE(diagnosis->text(), QStringLiteral("Z01.2"));
        intact->setChecked(false);
        QVERIFY(diagnosis->text().isEmpty());
        ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
        card.form()->statusUndoButton->click();
        ToothDialog::setCloseQuestionRun({});
    }

    // The tooth page lists what the tooth has after each chart action: a crown that marking the
    // tooth missing took away leaves the legend, and does not come back with the undoing. So on
    // the status's chart and on the diary's: there the page kept what it showed when opened.
    void toothPageFollowsTheChartsActions_data()
    {
        QTest::addColumn<bool>("diary");
        QTest::newRow("status chart") << false;
        QTest::newRow("diary chart") << true;
    }

    void toothPageFollowsTheChartsActions()
    {
        QFETCH(bool, diary);
        Linked f;
        ChartDatabase::fillCatalogue();
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        card.form()->toothToolBox->setCurrentIndex(1);
        card.form()->toothToolBox->setCurrentIndex(0);
        ToothStatusView *charts = card.form()->tabWidget;
        charts->tabChanged(0);
        AbstractToothScene *scene = charts->scene(0);
        if (diary) {
            card.form()->toothToolBox->setCurrentIndex(2);
            // The diary's chart is a scene of its own, shown in standardView, and not one of the
            // tabs of the status view.
            scene = qobject_cast<AbstractToothScene *>(card.findChild<QGraphicsView *>(QStringLiteral("standardView"))->scene());
            QVERIFY(scene);
        }
        Data::Tooth *tooth = scene->teeth().value(9);
        emit scene->activateObject(tooth);
        SharedToothData *catalogue = SharedToothData::instance();
        // Put together from the catalogue in use and not written out, since the first chart opened
        // in the process has settled which catalogue that is.
        const QString crownLine = catalogue->groupName(4) + QStringLiteral(": ") + catalogue->action(4, 1).desc();
        auto *legend = card.form()->toothMenuStack->findChild<QListWidget *>(QStringLiteral("materialsList"));
        QVERIFY(legend);
        const auto lines = [legend] {
            QStringList all;
            for (int i = 0; i < legend->count(); ++i)
                all << legend->item(i)->text();
            return all;
        };
        const auto apply = [&](int group, int id) {
            // The menu is built but not opened; applyAction does what a pick from it would do. Its
            // changesRecorded has to be passed on to the scene by hand here, or the page would not
            // hear of the change.
            ToothContextMenu menu(2, scene->teeth(), tooth, 0, false);
            connect(&menu, &ToothContextMenu::changesRecorded, scene, &AbstractToothScene::changesRecorded);
            // The catalogue is read once per process, by the first chart: the record is whole
            // whether or not that catalogue knew the action.
            Data::ToothActions action = catalogue->action(quint8(group), quint8(id));
            action.setActionGroup(quint8(group));
            action.setActionId(quint8(id));
            menu.applyAction(action, tooth, false);
        };
        // What the page lists after an action is what it lists for the tooth opened anew.
        const auto reopened = [&] {
            // Going to the tooth at position 11 and back makes the page fill its list from the
            // record again, whatever it showed before.
            emit scene->activateObject(scene->teeth().value(11));
            emit scene->activateObject(tooth);
            return lines();
        };
        const QStringList healthy = lines();
        apply(4, 1);
        const QStringList crowned = lines();
        QVERIFY(crowned != healthy);
        QCOMPARE(crowned, reopened());
        QVERIFY2(crowned.contains(crownLine), qPrintable(crowned.join('|')));
        // Action 4 of group 3 marks the tooth as missing, and that clears group 4 on the record:
        // the crown is gone from the data and not just from the list.
        apply(3, 4);
        QCOMPARE(tooth->groupAction(4), quint8(0));
        const QStringList missing = lines();
        QCOMPARE(missing, reopened());
        // Action 0 takes the mark back. The crown was cleared from the record, so there is nothing
        // left that could bring it back.
        apply(3, 0);
        QCOMPARE(tooth->groupAction(4), quint8(0));
        const QStringList undone = lines();
        QCOMPARE(undone, reopened());
        ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
        card.form()->statusUndoButton->click();
        ToothDialog::setCloseQuestionRun({});
    }

    // The diary's chart draws on the tooth records the status view saves: in a card that is
    // read-only it takes neither the active choice's click nor a pick from the tooth's menu, and
    // is shown disabled; an open entry's card takes both.
    // A chart that takes no change shows the card's green, rgba(223, 231, 199, 100), behind its
    // teeth: an empty corner of a read-only chart is that green over white; of a chart with a
    // status or an entry open, white.
    void readOnlyChartsAreTinted_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("open");
        QTest::newRow("status chart") << 0 << false;
        QTest::newRow("status chart, a status open") << 0 << true;
        QTest::newRow("diary chart") << 2 << false;
        QTest::newRow("diary chart, an entry open") << 2 << true;
    }
    void readOnlyChartsAreTinted()
    {
        QFETCH(int, page);
        QFETCH(bool, open);
        Linked f;
        ChartDatabase::fillCatalogue();
        ToothDialog card(appointOf(1, 777, 2));
        card.resize(1400, 900);
        card.show();
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.form()->toothToolBox->setCurrentIndex(page);
        if (open && page == 0) {
            card.form()->statusAddButton->click();
            QVERIFY(card.statusOpen());
        } else if (open) {
            auto *add = card.findChild<QPushButton *>(QStringLiteral("visitAddButton"));
            QVERIFY(add && add->isEnabled());
            add->click();
        }
        // Unfolds the chart whatever state the card left it in; a hidden view could not be looked
        // at.
        card.forceSceneExpand(true);
        QGraphicsView *view = page == 0 ? card.form()->tabWidget->view(0) : card.form()->standardView;
        QTRY_VERIFY(view->isVisible());
        // Taken from the viewport, so the points below are counted from the edge of the drawing
        // itself, without the frame around it.
        const QImage shot = view->viewport()->grab().toImage();
        // Over white, 100 of 255 of the green: 255 - (255 - c) * 100 / 255.
        const QColor tinted(242, 246, 233);
        // For red, 32 * 100 / 255 is about 13, which leaves 242; green comes to 246 and blue to
        // 233 in the same way. The comparison allows a step of one in either direction for the
        // rounding.
        const QColor expected = open ? QColor(Qt::white) : tinted;
        // The corner beside the teeth rows, left empty by every chart.
        for (const QPoint &at : {QPoint(2, 2), QPoint(8, 3), QPoint(3, 8)}) {
            const QColor seen = shot.pixelColor(at);
            QVERIFY2(qAbs(seen.red() - expected.red()) <= 1 && qAbs(seen.green() - expected.green()) <= 1
                         && qAbs(seen.blue() - expected.blue()) <= 1,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(at.x()).arg(at.y())));
        }
    }

    void diaryChartTakesChangesOnlyInAnOpenEntry_data()
    {
        QTest::addColumn<bool>("entryOpen");
        QTest::newRow("read-only card") << false;
        QTest::newRow("open entry") << true;
    }

    // Tries both ways of changing a tooth on the diary's chart: the context menu on tooth 36 and a
    // click with an active choice on tooth 37. In the read-only card the records have to stay
    // untouched, with an open entry each way has to take effect.
    void diaryChartTakesChangesOnlyInAnOpenEntry()
    {
        QFETCH(bool, entryOpen);
        Linked f;
        ChartDatabase::fillCatalogue();
        ToothDialog card(appointOf(1, 777, 2));
        card.resize(1400, 900);
        card.show();
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        if (entryOpen) {
            auto *add = card.findChild<QPushButton *>(QStringLiteral("visitAddButton"));
            QVERIFY(add && add->isEnabled());
            add->click();
        } else {
            card.form()->toothToolBox->setCurrentIndex(2);
        }
        card.forceSceneExpand(true);
        QGraphicsView *view = card.form()->standardView;
        QTRY_VERIFY(view->isVisible());
        auto *scene = qobject_cast<AbstractToothScene *>(view->scene());
        QVERIFY(scene);
        QCOMPARE(scene->teethGroup()->isActive(), entryOpen);

        // Finds a drawn tooth by its number and not by its chart position, and gives null when no
        // such tooth is on the scene.
        const auto toothItem = [scene](int toothId) -> GraphicsToothItem * {
            for (QGraphicsItem *item : scene->items()) {
                auto *drawn = dynamic_cast<GraphicsToothItem *>(item);
                if (drawn && drawn->tooth() && drawn->tooth()->toothId() == toothId)
                    return drawn;
            }
            return nullptr;
        };
        GraphicsToothItem *crowned = toothItem(36);
        GraphicsToothItem *taken = toothItem(37);
        QVERIFY(crowned && taken);
        // From the item's own coordinates to the scene's and on to the viewport's, which are the
        // ones mouse events carry.
        const auto at = [view](GraphicsToothItem *item, const QPointF &local) {
            return view->mapFromScene(item->mapToScene(local));
        };

        const auto actionsOf = [](GraphicsToothItem *item) { return item->tooth()->sideActions(); };
        // Copies of the maps, so they still hold the state before the clicks when they are
        // compared at the end.
        const auto crownedBefore = actionsOf(crowned);
        const auto takenBefore = actionsOf(taken);

        // The tooth's menu, on its crown: a crown (the catalogue the process read first names
        // it), picked with the keyboard.
        SharedToothData *catalogue = SharedToothData::instance();
        int menus = 0;
        Data::ToothActions picked;
        // The menu runs an event loop of its own inside the sendEvent below, so what picks from it
        // has to be waiting beforehand. The single shot at 0 ms fires in that loop, with the menu
        // open.
        QTimer pick;
        pick.setSingleShot(true);
        pick.setInterval(0);
        connect(&pick, &QTimer::timeout, &card, [&] {
            auto *menu = qobject_cast<ToothContextMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            ++menus;
            for (QAction *action : menu->actions()) {
                const Data::ToothActions offered = action->data().value<Data::ToothActions>();
                // Takes the first crown a user could pick: in group 4, neither 0, which clears the
                // group, nor 255, and on an entry that is visible and enabled.
                if (offered.actionGroup() == 4 && offered.actionId() != 0 && offered.actionId() != 255
                    && action->isVisible() && action->isEnabled()) {
                    picked = offered;
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // With no fitting entry the menu is closed all the same, as its loop would otherwise
            // hold the test.
            menu->close();
        });
        pick.start();
        const QPoint crown = at(crowned, crowned->crownRect().center());
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, crown, view->viewport()->mapToGlobal(crown));
        QCoreApplication::sendEvent(view->viewport(), &menuEvent);
        // In the read-only case no menu opens and the timer has not fired yet. It is stopped so
        // that it cannot go off during the click that follows.
        pick.stop();
        QCOMPARE(menus, entryOpen ? 1 : 0);

        // A plain click on the root with "Puuduv" the active choice.
        Data::ToothActions missing = catalogue->action(3, 4);
        missing.setActionGroup(3);
        missing.setActionId(4);
        SharedToothData::setActiveSelection(3, {missing});
        // The root: the end of the drawn tooth away from its crown.
        const QRectF drawn = taken->boundingRect();
        // Six pixels inside the upper edge of the drawing. If that end is the crown, the point
        // moves to six pixels inside the lower edge, so the same lines serve teeth of both jaws.
        QPointF root(drawn.center().x(), drawn.top() + 6);
        if (taken->crownRect().contains(root))
            root.setY(drawn.bottom() - 6);
        QVERIFY(!taken->crownRect().contains(root));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(taken, root));
        // The active choice is static and shared by the charts of the process; left in place it
        // would act on clicks in later tests.
        SharedToothData::clearActiveSelections();

        if (entryOpen) {
            // Shows that the menu opened and was used, so the equality on the next line is not one
            // of 0 with 0.
            QVERIFY(picked.actionId() != 0);
            QCOMPARE(crowned->tooth()->groupAction(4), picked.actionId());
            QCOMPARE(taken->tooth()->groupAction(3), quint8(4));
        } else {
            QCOMPARE(actionsOf(crowned), crownedBefore);
            QCOMPARE(actionsOf(taken), takenBefore);
        }
    }

    // A tooth clicked on the chart opens its page; a diagnosis picked from its context menu, its
    // comment and the chart's texts are stored with the status, and a picked date shows its own.
    void menuFieldsGoWithTheirStatus()
    {
        Linked f;
        CacheDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RhkList (rhkID INTEGER, rhkItem TEXT, rhkEst TEXT, rhkLat TEXT)"));
        QVERIFY(CacheDatabase::exec(QStringLiteral("INSERT INTO RhkList (rhkID, rhkItem, rhkEst, rhkLat) VALUES (77, 'K02.1', 'Dentiini kaaries', 'Caries dentini')")));
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        // An earlier status with texts of its own.
        addAction(1, 700, QDateTime(Today.addDays(-1), QTime(8, 0)), 1, 9, 14, 1, 0, 1);
        // Texts about the chart as a whole lie in toothImageAdditional under position 0 and tooth
        // 0, a row per key. The time is written in the text form the chart's rows have, with
        // milliseconds, so that it is the same moment as the status inserted before.
        QSqlQuery old;
        QVERIFY(old.exec(QStringLiteral("INSERT INTO toothImageAdditional (patientID, appID, appDateTime, objectID, toothID, "
                                        "actionID, actionValue) VALUES (1, 700, '%1', 0, 0, 'sMultiCom', 'eilne')")
                             .arg(QDateTime(Today.addDays(-1), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")))));
        // The rows were written after the card had read its chart. The status page is left and
        // entered again to make it read them, a step other tests with late rows take too.
        card.form()->toothToolBox->setCurrentIndex(1);
        card.form()->toothToolBox->setCurrentIndex(0);
        auto *multi = card.findChild<QTextEdit *>(QStringLiteral("statusMultiComments"));
        auto *comment = card.findChild<QTextEdit *>(QStringLiteral("statusComments"));
        auto *paro = card.findChild<QTextEdit *>(QStringLiteral("paroComments"));
        auto *model = card.findChild<QLineEdit *>(QStringLiteral("ortoModelNo"));
        auto *toothNo = card.findChild<QLabel *>(QStringLiteral("toothNumLabel"));
        auto *stack = card.form()->toothMenuStack->findChild<QStackedWidget *>(QStringLiteral("stack"));
        QCOMPARE(multi->toPlainText(), QStringLiteral("eilne"));

        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        ToothStatusView *charts = card.form()->tabWidget;
        charts->tabChanged(0);
        AbstractToothScene *scene = charts->scene(0);
        Data::Tooth *tooth = scene->teeth().value(9);
        emit scene->activateObject(tooth);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("singleToothPage"));
        QCOMPARE(toothNo->text(), QStringLiteral("14"));
        // 77 is the rhkID of the row inserted above. The saved tooth carries the code as diag and
        // this number as diagS.
        emit scene->triggerDiagnoses(77);
        comment->setPlainText(QStringLiteral("mõranenud"));
        multi->setPlainText(QStringLiteral("tänane"));
        // The periodontal page, then the orthodontic one: the tooth page's edits stay.
        charts->setCurrentIndex(1);
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("paroPage"));
        paro->setPlainText(QStringLiteral("igemed"));
        charts->setCurrentIndex(3);
        model->setText(QStringLiteral("M-12"));
        card.form()->statusAddButton->click();
        QTRY_VERIFY(!card.statusOpen());

        const Data::ToothList list = f.link.server->requests(Data::ToothListType).last()
                                         .parameter(QStringLiteral("list")).value<Data::ToothList>();
        // What was typed on the different pages is filed by what it is about: texts on the whole
        // chart go with record 0, the diagnosis and comment of the tooth with record 9.
        QCOMPARE(list.at(0).additionalValue("sMultiCom").toString(), QStringLiteral("tänane"));
        QCOMPARE(list.at(0).additionalValue("pComments").toString(), QStringLiteral("igemed"));
        QCOMPARE(list.at(0).additionalValue("oModelNo").toString(), QStringLiteral("M-12"));
        QCOMPARE(list.at(9).additionalValue("diag").toString(), QStringLiteral("K02.1"));
        QCOMPARE(list.at(9).additionalValue("diagS").toInt(), 77);
        QCOMPARE(list.at(9).additionalValue("comment").toString(), QStringLiteral("mõranenud"));

        // The earlier date shows its own texts and asks for its own questionnaire. Counted by the
        // visit: the saved status, shown again, asks for its own, and that request may still be on
        // its way.
        const auto askedFor = [&f](quint32 appId) {
            int count = 0;
            for (const Data::Request &request : f.link.server->requests(Data::QuestionType))
                count += request.parameter(QStringLiteral("appId")).toUInt() == appId ? 1 : 0;
            return count;
        };
        const int asked = askedFor(700);
        QAbstractItemModel *dates = card.form()->statusListWidget->model();
        int earlier = -1;
        // Column 4 of the date list holds the number of the status's appointment, by which the row
        // is found whatever its place in the list.
        for (int row = 0; row < dates->rowCount(); ++row)
            if (dates->index(row, 4).data(Qt::EditRole).toUInt() == 700)
                earlier = row;
        QVERIFY(earlier >= 0);
        card.selectStatusDate(dates->index(earlier, 0));
        QCOMPARE(multi->toPlainText(), QStringLiteral("eilne"));
        QVERIFY(paro->toPlainText().isEmpty());
        QTRY_COMPARE(askedFor(700), asked + 1);
    }

    // Status texts typed beside an open entry are kept only by a status: closing asks.
    void menuEditsCountInTheCloseGuard()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.addVisit();
        // An open entry without status texts names no place here, so what the next check finds
        // comes from the text typed in between.
        QCOMPARE(card.closeGuard().unsavedPlace(), QString());
        card.findChild<QTextEdit *>(QStringLiteral("statusMultiComments"))->setPlainText(QStringLiteral("uus"));
        QCOMPARE(card.closeGuard().unsavedPlace(), QStringLiteral("staatuses"));
    }

    // The chart is shown or hidden as asked, whatever it was: asking twice does not toggle it back.
    void theChartIsForcedOpenOrShut()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        QWidget *chart = card.form()->sceneStack;
        // Repeats in both directions with a change between them. A plain toggle would go wrong at
        // the second false and again at the second true.
        for (const bool shown : {false, false, true, true, false}) {
            card.forceSceneExpand(shown);
            QCOMPARE(!chart->isHidden(), shown);
            QCOMPARE(card.form()->tableExpandButton->isChecked(), shown);
        }
    }

    // Answers ticked into an open status go with it: "Katkesta" shows the stored questionnaire
    // again, asked anew, and so does a save.
    void theQuestionnaireIsAskedAgainAfterUndoAndSave()
    {
        Linked f;
        Data::Appoint visit = appointOf(1, 777, 2);
        f.link.server->run([&visit](DevServer &server, Store &) { visit.setAppDate(server.now().date()); });
        ToothDialog card(visit);
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        card.form()->toothToolBox->setCurrentIndex(0);
        const auto asked = [&f] {
            // Counts the requests that name visit 777. The one of the opening goes by date without
            // an appId, reads as 0 here and is left out.
            int count = 0;
            for (const Data::Request &request : f.link.server->requests(Data::QuestionType))
                count += request.parameter(QStringLiteral("appId")).toUInt() == 777 ? 1 : 0;
            return count;
        };
        auto *form = card.findChild<QWidget *>(QStringLiteral("pageQuestions1"));
        QVERIFY(form);
        auto *box = form->findChild<QCheckBox *>(QStringLiteral("a_1_1_8"));
        QVERIFY(box);

        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        box->click();
        QVERIFY(box->isChecked());
        // Taken after the tick and right before the undo, so the one request more is the undo's
        // own.
        const int beforeUndo = asked();
        card.form()->statusUndoButton->click();
        QVERIFY(!card.statusOpen());
        QTRY_COMPARE(asked(), beforeUndo + 1);
        // The tick was never saved. The stored answers, which do not have it, come in after the
        // undo and replace what the form showed.
        QTRY_VERIFY(!box->isChecked());

        card.form()->statusAddButton->click();
        QVERIFY(card.statusOpen());
        box->click();
        // A change keeps the save open to a click.
        QVERIFY(card.form()->statusAddButton->isEnabled());
        const int beforeSave = asked();
        card.form()->statusAddButton->click();
        QTRY_VERIFY(!card.statusOpen());
        // At least one more: unlike after the undo, no exact number of requests is held to for a
        // save.
        QTRY_VERIFY(asked() > beforeSave);
        // What the stand-in now keeps comes back into the form.
        QTRY_VERIFY(box->isChecked());
    }

    // Answers ticked while an earlier status (yesterday's) is changed are filed under that
    // status's visit, where the card reads them when the status is shown, and come back with it;
    // the card's own visit keeps none of them.
    void aChangedStatusKeepsItsOwnAnswers()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        addAction(1, 700, QDateTime(Today.addDays(-1), QTime(8, 0)), 1, 9, 14, 1, 0, 1);
        card.form()->toothToolBox->setCurrentIndex(1);
        card.form()->toothToolBox->setCurrentIndex(0);
        // The saved status installs a new date list: the row is looked up in the one shown.
        const auto yesterdays = [&card] {
            QAbstractItemModel *dates = card.form()->statusListWidget->model();
            for (int row = 0; row < dates->rowCount(); ++row)
                if (dates->index(row, 4).data(Qt::EditRole).toUInt() == 700)
                    return dates->index(row, 0);
            return QModelIndex();
        };
        QVERIFY(yesterdays().isValid());
        // The status of the day before becomes the one shown, and the change button then acts on
        // visit 700 and not on the card's own 777.
        card.selectStatusDate(yesterdays());
        QVERIFY(card.form()->statusChangeButton->isEnabled());
        card.form()->statusChangeButton->click();
        QVERIFY(card.statusOpen());
        auto *box = card.findChild<QWidget *>(QStringLiteral("pageQuestions1"))->findChild<QCheckBox *>(QStringLiteral("a_1_1_8"));
        QVERIFY(box);
        // Ticked for certain: a click on a box that is ticked already would clear it.
        if (!box->isChecked())
            box->click();
        card.form()->statusChangeButton->click();
        QTRY_VERIFY(!card.statusOpen());
        QTRY_COMPARE(f.link.server->pushedRecords(Data::QuestionType).size(), 1);
        const Data::QuestionList sent = f.link.server->pushedRecords(Data::QuestionType).first().data().value<Data::QuestionList>();
        QCOMPARE(quint32(sent.appointId()), 700u);
        QCOMPARE(quint32(sent.patientId()), 1u);
        QList<quint32> filed;
        f.link.server->run([&filed](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            // Read from the store, since the pushed record tells only what was sent. The single
            // row, for 700, also shows that nothing was filed under the card's visit 777.
            query.exec(QStringLiteral("SELECT appointId FROM questionnaires WHERE patientId = 1"));
            while (query.next())
                filed << query.value(0).toUInt();
        });
        QCOMPARE(filed, QList<quint32>{700});
        // Shown again, the status asks for its own answers and gets them back.
        const int asked = f.link.server->requests(Data::QuestionType).size();
        QVERIFY(yesterdays().isValid());
        // Choosing the date again makes the card ask with the status's own number, 700, while the
        // request of the opening goes by date.
        card.selectStatusDate(yesterdays());
        QTRY_VERIFY(f.link.server->requests(Data::QuestionType).size() > asked);
        QCOMPARE(f.link.server->requests(Data::QuestionType).last().parameter(QStringLiteral("appId")).toUInt(), 700u);
        QTRY_VERIFY(box->isChecked());
    }

    void anamnesisSummaryNamesTickedComplaints()
    {
        Linked f;
        // The visit of the stand-in's day, which keeps the answers under the day they came.
        Data::Appoint visit = appointOf(1, 777, 2);
        // The date has to be set before the first card is made, as both cards are opened on this
        // same appointment.
        f.link.server->run([&visit](DevServer &server, Store &) { visit.setAppDate(server.now().date()); });
        QPointer<ToothDialog> card = new ToothDialog(visit);
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        card->form()->toothToolBox->setCurrentIndex(0);
        card->form()->statusAddButton->click();
        QVERIFY(card->statusOpen());
        // Two joint complaints of the questionnaire, each a side under its row's caption.
        auto *form = card->findChild<QWidget *>(QStringLiteral("pageQuestions1"));
        QVERIFY(form);
        for (const char *name : {"a_1_1_8", "a_1_1_2"}) {
            auto *box = form->findChild<QCheckBox *>(QLatin1String(name));
            QVERIFY(box);
            box->click();
        }
        card->form()->statusAddButton->click();
        QTRY_VERIFY(!card->statusOpen());
        QCOMPARE(f.link.server->pushedRecords(Data::QuestionType).size(), 1);
        // The first card is gone before the second is made, so the new summary can come from
        // nothing but the server's copy.
        delete card;

        // Opened again, the summary is made from what the stand-in kept.
        ToothDialog again(visit);
        QTRY_VERIFY_WITH_TIMEOUT(again.missing().isEmpty(), 10000);
        const QString summary = again.findChild<QTextBrowser *>(QStringLiteral("questionsText1"))->toPlainText();
        // A heading, then a line per complaint made of the row's caption and the side ticked. The
        // boxes are labelled with the side alone, which would say nothing without its row.
        QVERIFY2(summary.contains(QStringLiteral("Liigesekaebused - ")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("* Valud sulgedes: vasak")), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("* Helid avades: parem")), qPrintable(summary));
        QVERIFY(again.findChild<QWidget *>(QStringLiteral("pageQuestions1"))->findChild<QCheckBox *>(QStringLiteral("a_1_1_8"))->isChecked());
    }

    // When the card's appointment has a status already, that one is selected on entering the page.
    // Adding is off and changing on, so the visit does not get a second status.
    void statusOfTheCardsAppointment()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        addAction(1, 777, QDateTime(Today, QTime(10, 30)), 1, 9, 14, 1, 0, 1);
        addAction(1, 700, QDateTime(Today.addDays(-30), QTime(8, 0)), 1, 9, 14, 1, 0, 2);
        card.form()->toothToolBox->setCurrentIndex(1);
        card.form()->toothToolBox->setCurrentIndex(0);
        // The appointment has a status: it is shown, and changed rather than added to.
        const QModelIndex current = card.form()->statusListWidget->currentIndex();
        QVERIFY(current.isValid());
        QCOMPARE(current.model()->index(current.row(), 4).data(Qt::EditRole).toUInt(), 777u);
        QVERIFY(!card.form()->statusAddButton->isEnabled());
        QVERIFY(card.form()->statusChangeButton->isEnabled());
        QToolBox *views = card.form()->toothToolBox;
        card.form()->statusChangeButton->click();
        QVERIFY(card.statusOpen());
        // The other pages are shut while a status is open, so that none of them can replace the
        // chart being worked on; the undo opens them again.
        for (int page = 0; page < views->count(); ++page)
            QCOMPARE(views->isItemEnabled(page), page == 0);
        card.form()->statusUndoButton->click();
        QVERIFY(!card.statusOpen());
        for (int page = 0; page < views->count(); ++page)
            QVERIFY(views->isItemEnabled(page));
    }

    // The card's own buttons in the words the clinic knows them by.
    void cardButtonsInTheirWords()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        Ui::ToothDialog *ui = card.form();
        QCOMPARE(ui->tableExpandButton->text(), QStringLiteral("Staatus"));
        QCOMPARE(ui->tableExpandButton->toolTip(), QStringLiteral("Näita/Peida hambakaart"));
        QCOMPARE(ui->buttonPrintVisit->text(), QStringLiteral("Ravikaardi\nprintimine"));
        QCOMPARE(ui->buttonPrintVisit->toolTip(), QStringLiteral("Prindi"));
        QCOMPARE(ui->buttonDigilugu->text(), QStringLiteral("Digilugu \npäring"));
        QCOMPARE(ui->billAddButton->text(), QStringLiteral("UUS arve"));
    }

    // The status buttons name what they do with their pictures: a new status is added or the
    // shown one changed, and the one that opened the status saves it.
    void statusButtonsTextsAndIcons()
    {
        Linked f;
        ToothDialog card(appointOf(1, 777, 2));
        QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 10000);
        Ui::ToothDialog *ui = card.form();
        ui->toothToolBox->setCurrentIndex(0);
        // A button with the caption and the picture it is to show.
        struct Look
        {
            QAbstractButton *button;
            const char *text, *icon;
        };
        // Gives the first difference in words, or an empty string when the buttons look as wanted.
        // Compared with QString(), a failure prints which button is off and in what.
        const auto looks = [](const QList<Look> &wanted) {
            for (const Look &look : wanted) {
                const QString name = look.button->objectName();
                if (look.button->text() != QLatin1String(look.text))
                    return QStringLiteral("%1 reads \"%2\"").arg(name, look.button->text());
                if (!showsIcon(look.button, look.icon))
                    return QStringLiteral("%1 does not show %2").arg(name, QLatin1String(look.icon));
            }
            return QString();
        };
        const QList<Look> idle = {{ui->statusAddButton, "UUS staatus", "add_16x16"},
                                  {ui->statusChangeButton, "MUUDA staatust", "replace_16x16"},
                                  {ui->statusUndoButton, "KATKESTA", "undo_16x16"}};
        QCOMPARE(looks(idle), QString());
        ui->statusAddButton->click();
        QVERIFY(card.statusOpen());
        // Saving is offered on the button that opened the status, here the one for adding; the
        // other keeps its caption and picture. Further down the roles are exchanged.
        QCOMPARE(looks({{ui->statusAddButton, "Salvesta staatus", "check_16x16"},
                        {ui->statusChangeButton, "MUUDA staatust", "replace_16x16"}}),
                 QString());
        ui->statusUndoButton->click();
        QVERIFY(!card.statusOpen());
        QCOMPARE(looks(idle), QString());

        // A status of the card's own appointment is changed: that button saves it.
        addAction(1, 777, QDateTime(Today, QTime(10, 30)), 1, 9, 14, 1, 0, 1);
        ui->toothToolBox->setCurrentIndex(1);
        ui->toothToolBox->setCurrentIndex(0);
        QVERIFY(ui->statusChangeButton->isEnabled());
        ui->statusChangeButton->click();
        QVERIFY(card.statusOpen());
        QCOMPARE(looks({{ui->statusAddButton, "UUS staatus", "add_16x16"},
                        {ui->statusChangeButton, "Salvesta staatus", "check_16x16"}}),
                 QString());
        ui->statusUndoButton->click();
        QCOMPARE(looks(idle), QString());
    }

    void statusChangeableDays_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("changeable");
        QTest::newRow("today") << 0 << true;
        QTest::newRow("yesterday") << 1 << true;
        QTest::newRow("two days ago") << 2 << false;
        QTest::newRow("tomorrow") << -1 << false;
    }
    void statusChangeableDays()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, changeable);
        // A status can be changed on its own day and on the day after it. A date ahead of today is
        // refused like one too far back.
        QCOMPARE(ToothDialog::statusChangeable(Today.addDays(-daysAgo), Today), changeable);
    }

    // Answers are free text and go into a summary written as HTML. Their mark-up characters have
    // to be escaped on the way, or the tags would vanish from the text and make it bold. The
    // field, which shows plain text, has to keep them as typed.
    void anamnesisSummaryKeepsAnswersAsText()
    {
        CacheDatabase cache;
        initChartResources();
        ToothDialog card(appointOf(1, 777));
        Data::Question question;
        question.setQuestionId("q_4");
        question.setPageId(1);
        question.setOptions({{"a_4_o", QStringLiteral("<b>lateks</b> & jood")}});
        Data::QuestionList list(1, 777);
        list << question;
        card.createQuestionList(Data::Response(Data::QuestionType, QVariant::fromValue(list), QString()));
        auto *line = card.findChild<QLineEdit *>(QStringLiteral("a_4_o"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("<b>lateks</b> & jood"));
        auto *summary = card.findChild<QTextBrowser *>(QStringLiteral("questionsText1"));
        QVERIFY(summary);
        QVERIFY(summary->toPlainText().contains(QStringLiteral("<b>lateks</b> & jood")));
        QVERIFY(summary->toPlainText().contains(QStringLiteral("4. Ülitundlikkus")));
        // The answers go back with the status save.
        bool found = false;
        // Looks through all the answers, as the form gives back those of its other questions too.
        for (const Data::Question &answer : card.anamnesisAnswers())
            found = found || answer.options().value("a_4_o").toString() == QStringLiteral("<b>lateks</b> & jood");
        QVERIFY(found);
    }

    // The side menu draws its facts from the questionnaire: sensitivities, illnesses, medicines,
    // the dates of the last pictures and the language. A group with nothing to list is hidden.
    void anamnesisSideFacts()
    {
        CacheDatabase cache;
        initChartResources();
        ToothDialog card(appointOf(1, 777));
        const auto answer = [](const char *id, const QMap<QByteArray, QVariant> &options) {
            Data::Question question;
            question.setQuestionId(id);
            question.setPageId(1);
            question.setOptions(options);
            return question;
        };
        QWidget *menu = card.form()->toothMenuStack;
        auto *pano = menu->findChild<QLabel *>(QStringLiteral("lastPanoLabel"));
        // One picture with a date and, below, one that reads none, so both outcomes of the
        // comparison with the 2019 dates in the answers are met.
        pano->setText(QStringLiteral("01.02.2020"));
        auto *threeD = menu->findChild<QLabel *>(QStringLiteral("last3DLabel"));
        threeD->setText(QStringLiteral("puudub"));
        Data::QuestionList list(1, 777);
        list << answer("q_4", {{"a_4_o", QStringLiteral("lateks, jood")}})
             << answer("q_3", {{"a_3_1", true}})
             << answer("q_2", {{"a_2_5", true}, {"a_2_5_d", QDate(2019, 5, 3)}, {"a_2_6", true}, {"a_2_6_d", QDate(2019, 5, 3)}})
             << answer("q_30", {{"a_30_1", true}});
        card.createQuestionList(Data::Response(Data::QuestionType, QVariant::fromValue(list), QString()));
        const auto items = [menu](const char *name) {
            QStringList texts;
            auto *entries = menu->findChild<QListWidget *>(QLatin1String(name));
            for (int i = 0; i < entries->count(); ++i)
                texts << entries->item(i)->text();
            return texts;
        };
        // The free text is cut at its comma, and the space after it does not become part of the
        // second entry.
        QCOMPARE(items("sensitivityList"), (QStringList{"lateks", "jood"}));
        QVERIFY(!menu->findChild<QGroupBox *>(QStringLiteral("sensitivityGroup"))->isHidden());
        QCOMPARE(items("illnessList").size(), 1);
        // Compared with the label of the box itself, so the test holds whatever the wording of the
        // form is.
        QCOMPARE(items("illnessList").first(), card.findChild<QCheckBox *>(QStringLiteral("a_3_1"))->text());
        QVERIFY(items("medicationsList").isEmpty());
        QVERIFY(menu->findChild<QGroupBox *>(QStringLiteral("medicationsGroup"))->isHidden());
        // A picture of 2019 is older than the one shown, newer than none.
        QCOMPARE(pano->text(), QStringLiteral("01.02.2020"));
        QCOMPARE(threeD->text(), QStringLiteral("03.05.2019"));
        auto *language = menu->findChild<QLabel *>(QStringLiteral("labelLanguageValue"));
        QVERIFY(!language->isHidden());
        QCOMPARE(language->text(), card.findChild<QRadioButton *>(QStringLiteral("a_30_1"))->text());

        // A failed answer clears the lists.
        card.createQuestionList(Data::Response(Data::LogMessageType, QVariant(), QString()));
        QVERIFY(items("sensitivityList").isEmpty());
        QVERIFY(menu->findChild<QGroupBox *>(QStringLiteral("sensitivityGroup"))->isHidden());
    }

    // A position of -1 writes no row. On a surface a row counts only with an action other than 0,
    // on a whole tooth (group 3, side 0) even with 0, and a row at position 0 does not count.
    void chartEmptiness_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << -1 << 0 << 0 << 0 << true;
        QTest::newRow("a surface without action") << 3 << 20 << 2 << 0 << true;
        QTest::newRow("a surface with an action") << 3 << 20 << 3 << 5 << false;
        QTest::newRow("a whole tooth, even as 0") << 3 << 3 << 0 << 0 << false;
        QTest::newRow("the status texts' position") << 0 << 2 << 0 << 1 << true;
    }
    void chartEmptiness()
    {
        QFETCH(int, position);
        QFETCH(int, group);
        QFETCH(int, side);
        QFETCH(int, action);
        QFETCH(bool, empty);
        CacheDatabase cache;
        initChartResources();
        CreateTables::createToothImageStructure();
        ToothDialog card(appointOf(1, 777));
        if (position >= 0)
            addAction(1, 30, QDateTime(Today.addDays(-3), QTime(9, 0)), 1, position, 16, group, side, action);
        // Makes the card read the row just written; 0 is the status view. Before this call the
        // card knows nothing of it.
        card.updateScenes(0);
        QCOMPARE(card.chartIsEmpty(), empty);
    }

    // A graphic plan through the card: proposed from the status with a gap, priced, saved with
    // its chart (35, then the plan's type-3 rows with 12), shown again from those rows and
    // approved into a frozen document that asks for no chart.
    void graphicPlanThroughTheCard()
    {
        Linked f;
        f.link.server->run([](DevServer &server, Store &) { installPlans(server); });
        // Set before the card is made, because the proposal box in the side menu is expected to
        // show it from the start.
        f.link.host.serverValues.insert("Treatment/Prot", true);
        auto *card = new ToothDialog(appointOf(1, 777));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        TreatmentWidget *plans = card->planWidget();
        QVERIFY(plans);
        // missing() is about the card's own opening answers. The plans are waited for separately,
        // by the patient they were loaded for.
        QTRY_COMPARE(plans->model()->patientId(), 1u);
        // A tooth missing since yesterday between the demo history's teeth at 7 and 11.
        addAction(1, 5, QDateTime(Today.addDays(-1), QTime(9, 0)), 1, 9, 14, 3, 0, 4);
        int chartRequests = 0;
        // Counts how often the plans ask the card for a chart. Later checks use it both ways: once
        // more where a chart is drawn from stored rows, no more where the document is frozen.
        connect(plans, &TreatmentWidget::loadTreatmentScene, this, [&chartRequests] { ++chartRequests; });
        // The side menu's proposal boxes show the user's settings and keep a click.
        auto *prot = card->findChild<QCheckBox *>(QStringLiteral("treatmentProt"));
        auto *treat = card->findChild<QCheckBox *>(QStringLiteral("treatmentTreat"));
        QVERIFY(prot->isChecked());
        QVERIFY(treat->isChecked());
        QSignalSpy kept(f.link.socket.get(), &Socket::valueChanged);
        // A click stands for the user's own choice, which has to be sent on as a setting at user
        // level. The second click further down turns the proposal on again, and the plan is made
        // with it on.
        prot->click();
        QCOMPARE(kept.count(), 1);
        QCOMPARE(kept.first().at(0).toByteArray(), QByteArray("Treatment/Prot"));
        QCOMPARE(kept.first().at(1).toInt(), int(Data::UserLevel));
        QCOMPARE(kept.first().at(2).toBool(), false);
        prot->click();

        card->form()->toothToolBox->setCurrentIndex(1);
        plans->findChild<QPushButton *>(QStringLiteral("treatmentViewAddTreatmentButton"))->click();
        auto *stack = plans->findChild<QStackedWidget *>(QStringLiteral("stack"));
        QCOMPARE(stack->currentIndex(), 2);
        QCOMPARE(chartRequests, 1);
        // The other pages, which would rebuild the chart under the plan, stay shut meanwhile.
        QVERIFY(!card->form()->toothToolBox->isItemEnabled(2));
        QVERIFY(!card->form()->toothToolBox->isItemEnabled(0));
        QVERIFY(plans->planScene());
        const ToothDataList teeth = plans->planScene()->teeth();
        // The gap at position 9 is filled in group 4, and the teeth on either side, at 7 and 11,
        // are marked in group 5 with a value of their own each.
        QCOMPARE(teeth.value(9)->sideAction(4, 0), quint8(1));
        QCOMPARE(teeth.value(7)->sideAction(5, 0), quint8(90));
        QCOMPARE(teeth.value(11)->sideAction(5, 0), quint8(91));
        QVERIFY(!plans->findChild<QLabel *>(QStringLiteral("labelStatus"))->pixmap(Qt::ReturnByValue).isNull());
        auto *visits = plans->findChild<TreatmentVisitView *>(QStringLiteral("treatmentVisitView"));
        QVERIFY(!visits->visits().isEmpty());

        // Priced in the price dialog.
        TreatmentVisitView::setDialogRun([](QDialog *dialog) {
            // Takes the place of the price dialog. The signal its list gives when the user picks a
            // work is emitted by hand, with one row of price 45 and amount 1, which makes the
            // total of 45.00.
            Data::BillRow row;
            row.setServiceCode("7400");
            row.setServiceDesc(QStringLiteral("Plommi paigaldamine"));
            row.setPrice(45);
            row.setAmount(1);
            emit dialog->findChild<WorkMaterialsView *>()->visitCodesQty({{quint8(19), {row}}}, {{QByteArray("7400"), quint8(1)}});
        });
        visits->priceClicked(visits->model()->index(0, 0));
        TreatmentVisitView::setDialogRun({});
        QCOMPARE(plans->findChild<QLineEdit *>(QStringLiteral("total"))->text(), QStringLiteral("45.00"));

        plans->findChild<QDialogButtonBox *>(QStringLiteral("treatmentEditTreatmentButtons"))->button(QDialogButtonBox::Save)->click();
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(card->form()->toothToolBox->isItemEnabled(2));
        const Data::Request added = f.link.server->requests(Data::TreatmentType).last();
        QCOMPARE(added.action(), 8);
        // The request's data is turned back into a plan, to see that type, total, visits and the
        // picture of the status all travel in it.
        const Data::TreatmentPlan sent(added.parameter(QStringLiteral("data")));
        QCOMPARE(sent.type(), 0);
        QCOMPARE(sent.parameter(QStringLiteral("total")).toString(), QStringLiteral("45.00"));
        QCOMPARE(sent.parameter(QStringLiteral("visits")).value<Data::ToothVisitList>().size(), visits->visits().size());
        QImage status;
        QVERIFY(status.loadFromData(sent.parameter(QStringLiteral("statusImg")).toByteArray()));
        auto *list = plans->findChild<QTreeView *>(QStringLiteral("treatmentViewList"));
        const Data::TreatmentPlan stored(list->currentIndex().data(TreatmentModel::PlanRole));
        // The id is the server's. The plan's chart is filed under it, so the chart cannot be sent
        // before the plan has one.
        QVERIFY(stored.id() != 0);

        // The plan's chart went to the server under the plan's id and creation moment.
        QTRY_VERIFY(!f.link.server->requests(Data::ToothListType).isEmpty()
                    && f.link.server->requests(Data::ToothListType).last().action() == 8);
        const Data::ToothList rows
            = f.link.server->requests(Data::ToothListType).last().parameter(QStringLiteral("list")).value<Data::ToothList>();
        bool gapSent = false;
        for (const Data::Tooth &row : rows) {
            // Rows of a plan use the appointment's fields for the plan itself: its id stands for
            // the appointment's number and its creation moment for date and start.
            QCOMPARE(row.typeId(), quint8(3));
            QCOMPARE(row.appoint().appId(), quint32(stored.id()));
            QCOMPARE(QDateTime(row.appoint().appDate(), row.appoint().appStart()), stored.createdDateTime());
            gapSent = gapSent || (row.objectId() == 9 && row.sideAction(4, 0) == 1);
        }
        QVERIFY(gapSent);
        // The expected number is summed from the records sent, a row for each action, so the local
        // table has to hold as many as went to the server.
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE typeID = 3 AND patientID = ?"), 1),
                     [&] {
                         int n = 0;
                         for (const Data::Tooth &row : rows)
                             n += row.sideActions().size();
                         return n;
                     }());

        // Shown again: the plan's own rows make its chart, put ahead of the document.
        card->form()->toothToolBox->setCurrentIndex(2);
        // The plan's teeth are emptied first, so what is seen on them afterwards must have been
        // read back from the stored rows.
        for (Data::Tooth *tooth : plans->planScene()->teeth())
            tooth->setSideActions({});
        const int before = chartRequests;
        plans->on_treatmentViewList_clicked(list->currentIndex());
        QCOMPARE(chartRequests, before + 1);
        // The card's own moment stays: a status changed next is not stored under the plan.
        QCOMPARE(card->activeAppoint().appId(), 777u);
        QCOMPARE(plans->planScene()->teeth().value(9)->sideAction(4, 0), quint8(1));
        auto *text = plans->findChild<QTextEdit *>(QStringLiteral("treatmentViewText"));
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Raviplaan: Mari Maasikas")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("Staatus")));
        // The chart is a picture kept in the text document as a resource under a fixed name. The
        // text could name it and still show nothing, so the picture itself is asked for.
        const QImage chart = text->document()->resource(QTextDocument::ImageResource, QUrl(TreatmentWidget::ChartImageName)).value<QImage>();
        QVERIFY(!chart.isNull());

        // Approval freezes the document with both pictures; shown again it asks for no chart.
        {
            // Approval asks in a modal box, and the click below returns only when that box is
            // closed. The answerer therefore has to exist before the click.
            CardBoxAnswer approve(QMessageBox::Save);
            plans->findChild<QPushButton *>(QStringLiteral("treatmentViewApproveButton"))->click();
            QCOMPARE(approve.answered, 1);
        }
        const Data::TreatmentPlan approved(list->currentIndex().data(TreatmentModel::PlanRole));
        QVERIFY(TreatmentModel::isApproved(approved));
        QDataStream frozen(approved.approvalData());
        // Set before anything is read, since the version governs how values are laid out in the
        // stream, and it has to be the one the data was written with.
        frozen.setVersion(19);
        QString key, html;
        quint8 images = 0;
        frozen >> key >> html >> images;
        QCOMPARE(key, QStringLiteral("html"));
        QCOMPARE(images, quint8(2));
        const int shown = chartRequests;
        // Emptied so that the text found below must come from this click and not from the showing
        // before.
        text->clear();
        plans->on_treatmentViewList_clicked(list->currentIndex());
        QCOMPARE(chartRequests, shown);
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Raviplaan: Mari Maasikas")));
        QVERIFY(!text->document()->resource(QTextDocument::ImageResource, QUrl(TreatmentWidget::ChartImageName)).value<QImage>().isNull());

        // A copy starts from the approved plan's chart and stores it under its own id.
        const int chartSaves = f.link.server->requests(Data::ToothListType).size();
        plans->findChild<QPushButton *>(QStringLiteral("treatmentViewCopyButton"))->click();
        QCOMPARE(stack->currentIndex(), 2);
        plans->findChild<QDialogButtonBox *>(QStringLiteral("treatmentEditTreatmentButtons"))->button(QDialogButtonBox::Save)->click();
        QCOMPARE(stack->currentIndex(), 0);
        const Data::TreatmentPlan copy(list->currentIndex().data(TreatmentModel::PlanRole));
        QVERIFY(copy.id() != 0 && copy.id() != stored.id());
        // The copy is a new plan under an id of its own and starts unapproved; the approval stays
        // with the plan it was taken from.
        QVERIFY(!TreatmentModel::isApproved(copy));
        QTRY_VERIFY(f.link.server->requests(Data::ToothListType).size() > chartSaves);
        bool copied = false;
        for (const Data::Tooth &row : f.link.server->requests(Data::ToothListType).last().parameter(QStringLiteral("list")).value<Data::ToothList>()) {
            // Every record of the copied chart is filed under the copy's id. Left under the old
            // one, the rows would belong to the approved plan.
            QCOMPARE(row.appoint().appId(), quint32(copy.id()));
            copied = copied || (row.objectId() == 9 && row.sideAction(4, 0) == 1);
        }
        QVERIFY(copied);
        delete card;
    }

    // Patient 2 comes without showNotes, and the card must not ask for notes that are not flagged.
    // The check stands after the opening has finished, so the request is not merely late.
    void notesOnlyWhenFlagged()
    {
        Linked f;
        auto *card = new ToothDialog(appointOf(2, 778, 9));
        QTRY_VERIFY_WITH_TIMEOUT(card->missing().isEmpty(), 10000);
        QVERIFY(f.link.server->requests(Data::PatientBlobType).isEmpty());
        QVERIFY(!card->editModeEnabled());
        delete card;
    }
};

} // namespace

// The form with a full QApplication is needed, because the tests build, show and grab widgets; the
// guiless one makes a QCoreApplication, under which no widget can be created.
QTEST_MAIN(TestToothCard)
#include "tst_card.moc"
