// The national health-record window against the stand-in: what its requests carry in each mode,
// the list and its columns, the pages opened on the desktop and removed again, failures, and a
// digital referral saved into the program.

#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/tooth/digiluguwidget.h"
#include "data/records/etervis.h"
#include "data/records/setting.h"
#include "devserver/healthrecord.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// The list is static because a plain function records into it and has no fixture at hand. It lasts
// for the whole process, so each fixture empties it when it starts.
QList<QUrl> &openedOnDesktop()
{
    static QList<QUrl> urls;
    return urls;
}

// Takes the place of the desktop's viewer. Returning true reports the page as opened, so no
// message about a missing viewer follows.
bool recordDesktopOpen(const QUrl &url)
{
    openedOnDesktop() << url;
    return true;
}

// Adds to the e-health fixture everything the window would otherwise ask of the desktop or the
// user: the opener, the questions, the menu and the temporary folder. These hooks are
// process-wide, so two of these fixtures must not live at the same time.
struct HealthRecordFixture : EHealthFixture
{
    QTemporaryDir folder;
    QStringList questions;
    // The hook reads the reply when a question comes up, so a test can change it after the fixture
    // is built.
    QMessageBox::StandardButton reply = QMessageBox::Yes;
    QList<Data::Directive> openedReferrals;

    explicit HealthRecordFixture(qint32 level = Data::User::DoctorLevel)
    {
        // The level is changed once the sign-in has arrived, since a user arriving later would
        // replace it. The lock is taken anew in each try, which lets the sign-in through in
        // between.
        LinkFixture::waitFor([this] {
            QMutexLocker lock(&link->host.mutex);
            return link->host.currentUser.userName() == QLatin1String("mari");
        });
        {
            QMutexLocker lock(&link->host.mutex);
            link->host.currentUser.setLevel(level);
        }
        link->server->run([](DevServer &server, Store &) { installHealthRecord(server); });
        // The "own" folder is made here because the window is expected to write into an existing
        // one. The failures case names a folder that was not made.
        QDir(folder.path()).mkdir(QStringLiteral("own"));
        DigiluguWidget::setTemporaryFolder(QDir(folder.path()).filePath(QStringLiteral("own")));
        openedOnDesktop().clear();
        UrlHandler::setDesktopOpener(&recordDesktopOpen);
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return reply;
        });
        DigiluguWidget::setReferralOpener([this](const Data::Directive &directive) { openedReferrals << directive; });
        // Returning true means the menu's entry was chosen, so a right click on a referral goes
        // straight on to saving it.
        DigiluguWidget::setMenuRun([](QWidget *, const QPoint &) { return true; });
    }
    // Several hooks hold a pointer to this fixture and must be cleared before it goes. A window
    // declared after the fixture in a test is destroyed first and still finds its folder and
    // hooks.
    ~HealthRecordFixture()
    {
        UrlHandler::setDesktopOpener(nullptr);
        Questions::setAsk({});
        DigiluguWidget::setReferralOpener({});
        DigiluguWidget::setMenuRun({});
        DigiluguWidget::setTemporaryFolder(QString());
    }

    // Picks the requests of one action, in the order the server lists them. In these tests 19 asks
    // for the list, 20 for a document and 35 for saving a referral.
    QList<Data::Request> healthRequests(int action)
    {
        QList<Data::Request> found;
        for (const Data::Request &request : link->server->requests(Data::XteeType)) {
            if (request.parameter(QStringLiteral("action")).toInt() == action)
                found << request;
        }
        return found;
    }
    QStringList texts() const
    {
        QStringList all;
        for (const auto &box : notifier.boxes)
            all << box.text;
        return all;
    }
};

QTableView *documents(DigiluguWidget &window)
{
    return window.findChild<QTableView *>(QStringLiteral("documentsList"));
}

// The list of a patient, filled.
void listed(DigiluguWidget &window, int rows)
{
    window.on_buttonQuery_clicked();
    // The answer comes through the event loop, which this macro keeps running until the count fits
    // or the time is up. A failure here leaves just this helper; the calling test goes on with the
    // failure recorded.
    QTRY_COMPARE(window.model()->rowCount(), rows);
}

// The centre of a row's first cell in the view's viewport.
QPoint rowPoint(DigiluguWidget &window, int row)
{
    QTableView *view = documents(window);
    // visualRect gives viewport coordinates, which is what the context menu slot takes.
    return view->visualRect(window.model()->index(row, 0)).center();
}

// Column 2 holds the document's number. It is read from the model, so it is found even when the
// view hides the column. The result is -1 when no row has the number.
int rowOf(DigiluguWidget &window, const QString &number)
{
    for (int row = 0; row < window.model()->rowCount(); ++row) {
        if (window.model()->index(row, 2).data().toString() == number)
            return row;
    }
    return -1;
}

} // namespace

// Each case builds its own fixture, so the server's requests, the pages opened and the questions
// are counted from zero.
class TestHealthRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void documentTime_data()
    {
        // The first twelve digits decide what is shown: 20240315123045.250 loses its seconds and
        // fraction and becomes 15.03.2024 12:30. A text with the date alone gives nothing, rather
        // than a midnight nobody stated.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12") << "202403151230" << "15.03.2024 12:30";
        QTest::newRow("14") << "20240315123045" << "15.03.2024 12:30";
        QTest::newRow("18") << "20240315123045.250" << "15.03.2024 12:30";
        QTest::newRow("date alone") << "20240315" << "";
        QTest::newRow("empty") << "" << "";
    }

    void documentTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DigiluguWidget::documentTime(text), shown);
    }

    void requestsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("all documents") << 0;
        QTest::newRow("digital referrals") << 1;
    }

    void requestsByMode()
    {
        QFETCH(int, mode);
        HealthRecordFixture f;
        DigiluguWidget window(nullptr);
        window.setPatient(f.serverPatient(1));
        window.setMode(mode);
        QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("buttonQuery"))->text(),
                 mode == 0 ? QStringLiteral("Päri kõiki dokumente") : QStringLiteral("Päri digisaatekirju"));
        // isVisibleTo tells whether the button would show along with its window. The window itself
        // is never shown, so isVisible would be false in both modes.
        QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("teethStatusButton"))->isVisibleTo(&window), mode == 0);
        listed(window, mode == 0 ? 4 : 2);
        const Data::Request query = f.healthRequests(19).first();
        // The types are checked apart from the values, because QVariant converts readily: a code
        // sent as a string instead of bytes would still compare equal after toByteArray.
        QCOMPARE(query.parameter(QStringLiteral("action")).userType(), int(QMetaType::Int));
        QCOMPARE(query.parameter(QStringLiteral("list")).userType(), int(QMetaType::QString));
        QCOMPARE(query.parameter(QStringLiteral("patientSsCode")).userType(), int(QMetaType::QByteArray));
        QCOMPARE(query.parameter(QStringLiteral("patientSsCode")).toByteArray(), f.demoCode(1));
        QCOMPARE(query.parameter(QStringLiteral("clinic2")).userType(), int(QMetaType::QByteArray));
        QCOMPARE(query.parameter(QStringLiteral("clinic2")).toByteArray(), FirmRegNo);
        QCOMPARE(query.parameter(QStringLiteral("serviceEventCode")).toString(), QStringLiteral("clinical_document"));
        const QDate today = Socket::dateTime().date();
        // The query starts on the first day of the same month a year back: on 15 March 2024 that
        // is 20230301. Day 1 exists in every month, so 29 February gives a valid date too.
        QCOMPARE(query.parameter(QStringLiteral("dateFrom")).toString(),
                 QDate(today.year() - 1, today.month(), 1).toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(query.parameter(QStringLiteral("documentType")).isValid(), mode == 1);

        // A document of the list by its OID and number; the teeth status card by neither.
        const int row = rowOf(window, QStringLiteral("SK-%1-1").arg(QString::fromLatin1(f.demoCode(1).right(4))));
        QVERIFY(row >= 0);
        window.tableViewClicked(window.model()->index(row, 3));
        // The page opens after the answer has come, so by then the request is certain to be in the
        // server's list.
        QTRY_COMPARE(openedOnDesktop().size(), 1);
        const Data::Request fetch = f.healthRequests(20).first();
        // Column 8 holds the OID. It is hidden in the view but still read from the model.
        QCOMPARE(fetch.parameter(QStringLiteral("docOID")).toString(), window.model()->index(row, 8).data().toString());
        QCOMPARE(fetch.parameter(QStringLiteral("docNr")).userType(), int(QMetaType::QString));
        QCOMPARE(fetch.parameter(QStringLiteral("documentType")).isValid(), mode == 1);
        window.on_teethStatusButton_clicked();
        QTRY_COMPARE(openedOnDesktop().size(), 2);
        // The card is asked for with the same action 20 as a document, so it is the last such
        // request, and its list parameter tells it apart.
        const Data::Request card = f.healthRequests(20).last();
        QCOMPARE(card.parameter(QStringLiteral("list")).toString(), QStringLiteral("teethstatuscard"));
        QVERIFY(!card.parameter(QStringLiteral("docOID")).isValid() && !card.parameter(QStringLiteral("docNr")).isValid());

        // The referral save.
        window.on_documentsList_customContextMenuRequested(rowPoint(window, row));
        QTRY_COMPARE(f.healthRequests(35).size(), 1);
        const Data::Request save = f.healthRequests(35).first();
        // The document and the patient travel as Data::OidId, a type of the program's own, so its
        // id comes from qMetaTypeId and not from Qt's built-in list.
        QCOMPARE(save.parameter(QStringLiteral("documentId")).userType(), qMetaTypeId<Data::OidId>());
        QCOMPARE(save.parameter(QStringLiteral("documentId")).value<Data::OidId>().ext(),
                 window.model()->index(row, 2).data().toString());
        QCOMPARE(save.parameter(QStringLiteral("patientId")).userType(), qMetaTypeId<Data::OidId>());
        QCOMPARE(save.parameter(QStringLiteral("zuveloPatientId")).userType(), int(QMetaType::UInt));
        // The program's own id of the patient goes along with the national code, which is in
        // patientId.
        QCOMPARE(save.parameter(QStringLiteral("zuveloPatientId")).toUInt(), 1u);
    }

    void theList()
    {
        HealthRecordFixture f;
        DigiluguWidget window(nullptr);
        window.setPatient(f.serverPatient(1));
        QCOMPARE(window.windowTitle(), QStringLiteral("Digilugu - %1 %2")
                                           .arg(f.serverPatient(1).fullName(false), QString::fromLatin1(f.demoCode(1))));
        // Setting the patient is enough to send one log entry, before any list is asked for.
        QTRY_COMPARE(f.link->server->requests(Data::LogDataClientActionType).size(), 1);
        const Data::LogDataRow logged
            = f.link->server->requests(Data::LogDataClientActionType).first().parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(logged.toJson().toObject().value(QStringLiteral("dataClass")).toString(), QStringLiteral("Digilugu"));
        window.setMode(1);
        listed(window, 2);
        QStandardItemModel *model = window.model();
        QCOMPARE(model->columnCount(), 11);
        // The first referral has a time and the second has a date alone, so the two rows cover
        // both results of documentTime.
        QCOMPARE(model->index(0, 1).data().toString(),
                 QDateTime(QDate::currentDate().addDays(-20), QTime(8, 0)).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        QCOMPARE(model->index(0, 9).data().toString(), QStringLiteral("Suu-, näo- ja lõualuukirurgia"));
        // No leading separator for a missing speciality; a date alone shows no time.
        QCOMPARE(model->index(1, 9).data().toString(), QStringLiteral("Ortodontia konsultatsioon/Toomas Tamm"));
        QCOMPARE(model->index(1, 1).data().toString(), QString());
        QVERIFY(model->index(0, 0).data(Qt::UserRole).toString().startsWith(QLatin1String(DigiluguWidget::ReferralTypePrefix)));
        QTableView *view = documents(window);
        // The hidden columns stay in the model, where clicks and the referral's saving find the
        // number and the OID.
        QVERIFY(view->isColumnHidden(2) && view->isColumnHidden(4) && view->isColumnHidden(8));
        QVERIFY(!view->isColumnHidden(9) && !view->isColumnHidden(10));
        window.setMode(0);
        // Changing the mode hides the referral columns at once, without a new query.
        QVERIFY(view->isColumnHidden(9) && view->isColumnHidden(10));
    }

    void numberColumnFor0x40()
    {
        {
            // The inner block ends the first fixture before the second starts. If they overlapped,
            // one destructor could clear the hooks the other had set.
            HealthRecordFixture f(Data::User::DoctorLevel | Data::User::AdministratorLevel);
            DigiluguWidget window(nullptr);
            QVERIFY(!documents(window)->isColumnHidden(2));
            QVERIFY(window.findChild<QPushButton *>(QStringLiteral("timeCriticalButton"))->isVisibleTo(&window));
        }
        HealthRecordFixture g(Data::User::AdministratorLevel);
        DigiluguWidget other(nullptr);
        // The administrator level without the doctor's does not give the button. Above, where both
        // are set, it shows along with the number column.
        QVERIFY(!other.findChild<QPushButton *>(QStringLiteral("timeCriticalButton"))->isVisibleTo(&other));
    }

    void pagesGoWithTheWindow()
    {
        HealthRecordFixture f;
        // The window is on the heap so that closing and deleting are separate steps: the page must
        // be gone after close, while the object still exists.
        auto *window = new DigiluguWidget(nullptr);
        window->setPatient(f.serverPatient(1));
        listed(*window, 4);
        window->tableViewClicked(window->model()->index(0, 0));
        QTRY_COMPARE(openedOnDesktop().size(), 1);
        const QString page = openedOnDesktop().first().toLocalFile();
        QVERIFY(page.startsWith(QDir(f.folder.path()).filePath(QStringLiteral("own"))));
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Ambulatoorne epikriis"));
        // The mask keeps the read bits of the group and of others, and both must be off because
        // the page holds a patient's record.
        QCOMPARE(QFileInfo(page).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
        window->close();
        QVERIFY(!QFile::exists(page));
        delete window;
    }

    // Without a viewer on the desktop the time-critical data is not lost in silence.
    void aPageNothingOpensIsSaidSo()
    {
        HealthRecordFixture f;
        // Replaces the fixture's opener with one that notes the page and then reports failure. The
        // fixture's destructor clears this one as well.
        UrlHandler::setDesktopOpener([](const QUrl &url) {
            openedOnDesktop() << url;
            return false;
        });
        DigiluguWidget window(nullptr);
        window.setPatient(f.serverPatient(1));
        listed(window, 4);
        window.on_timeCriticalButton_clicked();
        QTRY_COMPARE(openedOnDesktop().size(), 1);
        QCOMPARE(f.texts().size(), 1);
        QVERIFY(f.texts().first().startsWith(QStringLiteral("Faili ei õnnestunud avada: arvutis pole programmi")));
        // The message ends with the file's path, so the user can still find the page and open it
        // by hand.
        QVERIFY(f.texts().first().endsWith(openedOnDesktop().first().toLocalFile()));
    }

    void failures()
    {
        HealthRecordFixture f;
        DigiluguWidget window(nullptr);
        window.setPatient(f.serverPatient(1));
        listed(window, 4);
        // A document the service does not know: the list stays.
        window.model()->setData(window.model()->index(0, 8), QStringLiteral("2.25.999"));
        window.tableViewClicked(window.model()->index(0, 0));
        // The whole list of messages is compared, so an extra message fails as well as a missing
        // one.
        QTRY_COMPARE(f.texts(), QStringList{"Dokumenti ei leitud"});
        QCOMPARE(window.model()->rowCount(), 4);
        QVERIFY(openedOnDesktop().isEmpty());
        // An answer neither failed nor done names its status; the list stays.
        Data::Response locked(Data::Request(Data::XteeType, QString()));
        locked.setStatus(Data::StatusLocked);
        // The answer is handed straight to the receiving method, with no request sent. The status
        // appears by its number, 2 for StatusLocked.
        window.doQueryRecieve(locked);
        QCOMPARE(f.texts().last(), QStringLiteral("Viga päringu teostamisel: staatus=2"));
        QCOMPARE(window.model()->rowCount(), 4);
        // A folder that cannot take the page.
        DigiluguWidget::setTemporaryFolder(QDir(f.folder.path()).filePath(QStringLiteral("missing/deeper")));
        window.on_timeCriticalButton_clicked();
        // The third message comes from the time-critical page, which was fetched but could not be
        // written. It follows the unknown document and the locked answer.
        QTRY_COMPARE(f.texts().size(), 3);
        QCOMPARE(f.texts().last(), QStringLiteral("Dokumenti ei õnnestunud avada."));
        QVERIFY(openedOnDesktop().isEmpty());
    }

    void referralSave_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("opened") << true;
        QTest::newRow("not opened") << false;
    }

    void referralSave()
    {
        QFETCH(bool, yes);
        HealthRecordFixture f;
        // The reply is set before the save, since the question comes up by itself once the server
        // has answered.
        f.reply = yes ? QMessageBox::Yes : QMessageBox::No;
        DigiluguWidget window(nullptr);
        const Data::Patient patient = f.serverPatient(1);
        window.setPatient(patient);
        listed(window, 4);
        // Not a referral, or no row: no menu and no request.
        bool asked = false;
        // This hook replaces the fixture's and notes whether a menu was called for at all, which
        // tells a refused row from a menu left without a choice.
        DigiluguWidget::setMenuRun([&asked](QWidget *, const QPoint &) {
            asked = true;
            return true;
        });
        const int epicrisis = rowOf(window, QStringLiteral("EPI-%1").arg(QString::fromLatin1(f.demoCode(1).right(4))));
        window.on_documentsList_customContextMenuRequested(rowPoint(window, epicrisis));
        // 2000 pixels down is below the last row, so the point belongs to no document.
        window.on_documentsList_customContextMenuRequested(QPoint(5, 2000));
        QVERIFY(!asked);
        const int referral = rowOf(window, QStringLiteral("SK-%1-1").arg(QString::fromLatin1(f.demoCode(1).right(4))));
        window.on_documentsList_customContextMenuRequested(rowPoint(window, referral));
        QVERIFY(asked);
        // The question shows that the save was answered. The referral is opened in the same step,
        // so its count can be checked without another wait.
        QTRY_COMPARE(f.questions.size(), 1);
        QCOMPARE(f.questions.first(),
                 QStringLiteral("Patsiendi %1 digisaatekiri on Zuvelosse laetud. Kas avame selle?").arg(patient.fullName(false)));
        QCOMPARE(f.openedReferrals.size(), yes ? 1 : 0);
        if (yes)
            QCOMPARE(f.openedReferrals.first().clientSSID(), f.demoCode(1));
        const Data::OidId person = f.healthRequests(35).first().parameter(QStringLiteral("patientId")).value<Data::OidId>();
        // The OID names the kind of code and ext carries the code itself. patientFromAbroad
        // expects a different OID here.
        QCOMPARE(person.oid(), QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1"));
        QCOMPARE(person.ext(), QString::fromLatin1(f.demoCode(1)));
    }

    // A person who is no registered patient (the e-health list's query by code): his documents are
    // listed, but a referral has no record to be saved into.
    void noReferralSavedForAPersonNotRegistered()
    {
        HealthRecordFixture f;
        DigiluguWidget window(nullptr);
        Data::Patient person;
        // Just the code is set, no id of the program. That is enough for the list, which is asked
        // for by code, but not for a save, which needs a patient record.
        person.setPatientCode(f.demoCode(1));
        window.setPatient(person);
        listed(window, 4);
        bool asked = false;
        DigiluguWidget::setMenuRun([&asked](QWidget *, const QPoint &) {
            asked = true;
            return true;
        });
        const int referral = rowOf(window, QStringLiteral("SK-%1-1").arg(QString::fromLatin1(f.demoCode(1).right(4))));
        // The row must exist first, or a click that hits nothing would pass for a refused menu.
        QVERIFY(referral >= 0);
        window.on_documentsList_customContextMenuRequested(rowPoint(window, referral));
        QVERIFY(!asked);
        QCOMPARE(f.healthRequests(35).size(), 0);
    }

    void patientFromAbroad()
    {
        HealthRecordFixture f;
        DigiluguWidget window(nullptr);
        Data::Patient patient = f.serverPatient(1);
        // Nothing but the country differs from referralSave, so the other OID in the request comes
        // from the country alone. The code itself stays as it was.
        patient.setCountry(246);
        window.setPatient(patient);
        listed(window, 4);
        const int referral = rowOf(window, QStringLiteral("SK-%1-1").arg(QString::fromLatin1(f.demoCode(1).right(4))));
        // The fixture's own menu hook is in force here and picks the entry, so the click leads to
        // the save request.
        window.on_documentsList_customContextMenuRequested(rowPoint(window, referral));
        QTRY_COMPARE(f.healthRequests(35).size(), 1);
        QCOMPARE(f.healthRequests(35).first().parameter(QStringLiteral("patientId")).value<Data::OidId>().oid(),
                 QStringLiteral("1.3.6.1.4.1.28284.6.2.2.16.1"));
    }
};

QTEST_MAIN(TestHealthRecord)
#include "tst_healthrecord.moc"
