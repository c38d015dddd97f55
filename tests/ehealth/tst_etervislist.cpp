// The e-health documents list against the stand-in: the period and its limit, the tabs a user
// gets, the four state lists and the exchange log, failed loads, confirming keys one after
// another, the menus with their answers, the health-record query, the settings and the stored
// filter choices.

#include "client/src/cache/clinicmodels.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/ehealth/etervissettings.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/xteeresults.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/print/print.h"
#include "client/src/reports/reportmodels.h"
#include "data/records/healthfund.h"
#include "devserver/etervis.h"
#include "devserver/healthrecord.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"
#include "ui_etervislist.h"
#include "ui_etervissettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The login method that the session's authType callback reports. It lives at namespace scope
// because that callback captures nothing and reads the variable at the moment of the call. A test
// sets it after building the fixture and before building the list, since the fixture's constructor
// puts it back to the card login.
int etervisAuth = Data::IdCardAuthMethod;
// Paths handed to recordOpen, in the order they came. The fixture's constructor clears the list,
// so counts and positions in it belong to the running test.
QStringList openedUrls;

// Takes the place of the desktop's own opener, so no outside program starts during the tests.
// Returning true reports the file as opened. A URL that is not a local file would be noted as an
// empty string, because toLocalFile gives nothing for it.
bool recordOpen(const QUrl &url)
{
    openedUrls << url.toLocalFile();
    return true;
}

// A cache with two clinics and the demo doctors, a link signed in to a stand-in that holds the
// demo patients and the demo exchange log, its clock on 31 March 2026.
struct EtervisFixture
{
    CacheDatabase cache;
    // The socket is built with the address of this host, so the host has to outlive it. The
    // destructor's explicit resets see to that.
    ReportsHost host;
    RecordingNotifier notifier;
    std::unique_ptr<DevServerThread> server;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<Model> model;

    // The setters on EtervisList are static, so a runner, hook or timeout set by one test would
    // stay in force for the next. Putting them back here, not at the end of a test, also covers a
    // test that stopped early at a failed check. The temporary folder and the ModalDialogs
    // handlers are not reset here; the tests that set them restore them.
    EtervisFixture()
    {
        host.serverTime = QDateTime(QDate(2026, 3, 31), QTime(10, 0));
        XteeSession session;
        session.authType = [] { return etervisAuth; };
        XteeSession::install(session);
        etervisAuth = Data::IdCardAuthMethod;
        openedUrls.clear();
        EtervisList::setMenuRun({});
        // Answers 0 for each dialog without running it, so a modal dialog cannot hold up a test
        // that waits for nobody's click.
        EtervisList::setDialogRun([](QDialog *) { return 0; });
        EtervisList::setPatientChoice({});
        EtervisList::setTimeouts(0, 0);
        EtervisList::install({});
    }
    ~EtervisFixture()
    {
        // The reverse of the order in which signIn creates them: the client's side goes first, so
        // the link is closed while the server thread it talks to is still there.
        model.reset();
        socket.reset();
        server.reset();
    }

    bool signIn(quint32 id, qint32 level)
    {
        server = std::make_unique<DevServerThread>();
        // The work runs on the server through this lambda, which takes the locals by reference.
        // The tests read what such lambdas wrote straight after run returns, so run must not come
        // back before the work is done.
        server->run([&](DevServer &devServer, Store &store) {
            // Starts from whatever the store holds for this id and overwrites the name and the
            // level. The id carries meaning for the tests: 2 and 5 are also ids in the cached
            // doctor list.
            Data::User user = store.user(id);
            user.setId(id);
            user.setUserName(QStringLiteral("user%1").arg(id));
            user.setLevel(level);
            store.addUser(user, QStringLiteral("zuvelo"));
            devServer.setClock([] { return QDateTime(QDate(2026, 3, 31), QTime(10, 0)); });
            installPatients(devServer);
            seedDemoPatients(store);
            installXtee(devServer);
            installHealthRecord(devServer);
            installEtervis(devServer);
            // Requests are kept from here on. The tests count them exactly, for example one list
            // request after one filtering, so an additional request sent by the window at start-up
            // would show as a wrong count.
            devServer.setRecording(true);
        });
        // The address, the port and the certificate file have to be in the host's settings before
        // the socket starts and connects.
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), server->port());
        host.settings.insert(QStringLiteral("Server/caFile"), DevServerThread::caFile());
        host.settings.insert(QStringLiteral("Server/timeout"), 30);
        socket = std::make_unique<Socket>(&host);
        makeCache();
        socket->start();
        // Logging in needs a standing connection, so the two waits cannot be merged or swapped.
        if (!LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }))
            return false;
        socket->loginWithPassword(QStringLiteral("user%1").arg(id), QStringLiteral("zuvelo"));
        if (!LinkFixture::waitFor([this] { return socket->isAuthorized(); }))
            return false;
        host.setLevel(level, id);
        return true;
    }

    // Without a server: requests fail at once.
    void offline(qint32 level, quint32 id = 4)
    {
        // This socket is never started, so no login takes place. The level given to the host is
        // enough for the window to build its tabs, buttons and filters.
        socket = std::make_unique<Socket>(&host);
        makeCache();
        host.setLevel(level, id);
    }

    // Fills the client's cache by hand, since nothing is loaded from the server. It has to run
    // before an EtervisList is created, as the list's clinic and doctor choices are checked right
    // after its construction.
    void makeCache()
    {
        model = std::make_unique<Model>();
        Data::ClinicList clinics;
        for (int id : {1, 2, 3}) {
            Data::Clinic clinic;
            clinic.setId(quint32(id));
            clinic.setName(id == 1 ? QStringLiteral("Demo Hambakliinik OÜ") : id == 2 ? QStringLiteral("Kesklinna kliinik")
                                                                                         : QStringLiteral("Tartu kliinik"));
            // The three clinics share one registration number. This is the value confirmKinds
            // expects in the clinic2 parameter, so that check does not depend on which clinic a
            // document belongs to.
            clinic.setRegNo("10000001");
            clinics << clinic;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        model->doctorListModel();
        // A query without a named connection runs on Qt's default database. The ids matter: 2 is
        // the user of doctorSeesOwnDocumentsOnly and the doctor filtered by in printedList, and 5
        // is the user whose name tabsAndRights expects in the locked doctor choice.
        QSqlQuery query;
        query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId) VALUES "
                                  "(2, 'Mari', 'Maasikas', 2), (5, 'Tiina', 'Lõhmus', 2), (6, 'Rein', 'Kuusk', 2)"));
    }

    // The exchange's requests share one type and differ in their action parameter, so both have to
    // be looked at. A request without an action counts as action 0, because toInt gives 0 for a
    // missing value.
    QList<Data::Request> xteeRequests(int action)
    {
        QList<Data::Request> found;
        for (const Data::Request &request : server->requests(Data::XteeType))
            if (request.parameter(QStringLiteral("action")).toInt() == action)
                found << request;
        return found;
    }
};

// Filters and waits until the state lists came.
bool filterAndWait(EtervisList &list)
{
    // Relies on the click disabling the button at once and on the list enabling it again when the
    // load ends. The button also comes back after a failed load, so true means finished and not
    // successful. The exchange log arrives on its own, and tests that read it need a further wait
    // on its row count.
    list.form()->filterButton->click();
    return LinkFixture::waitFor([&list] { return list.form()->filterButton->isEnabled(); });
}

// Gives the first row whose cell contains the text, or -1. Matching a part is intended: "9002"
// finds the row whose key cell is "1|501|9001|2|2,1|501|9002|2|3". A text that is also part of an
// earlier row's cell would give that earlier row.
int rowOf(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, column).data().toString().contains(text))
            return row;
    return -1;
}

// The confirmation overlay's subtitles as painted, each once.
class SubtitleWatch : public QObject
{
public:
    // The window is used just to look up the overlay and is not owned. It has to outlive the time
    // during which the filter is installed.
    explicit SubtitleWatch(QWidget *window) : m_window(window) {}
    QStringList seen;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint of whichever widget in the application is taken as the sign to look. The overlay
        // is searched for anew each time, because it need not exist before the confirming starts.
        // One subtitle can be followed by many paints, hence the check for those already seen.
        if (event->type() == QEvent::Paint) {
            auto *overlay = m_window->findChild<LoadingOverlay *>(QStringLiteral("confirmOverlay"));
            // The form's own text before the first subtitle is not one.
            if (overlay && overlay->subTitle().startsWith(QLatin1String("Dokumendid")) && !seen.contains(overlay->subTitle()))
                seen << overlay->subTitle();
        }
        // The base class returns false, so the event goes on to its receiver. Returning true would
        // swallow the paints this watch depends on.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

} // namespace

// Qt Test runs the private slots one by one and repeats a slot for each row of the _data slot with
// the same name. The tests create their own EtervisFixture first and the list after it: the
// fixture resets the shared static state, and being declared first it is destroyed after a list
// declared in the same scope.
class TestEtervisList : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the other slots. The recording opener stays in place for the whole run;
    // the fixture clears what it noted but does not install it again.
    void initTestCase()
    {
        Data::registerTypes();
        UrlHandler::setDesktopOpener(recordOpen);
    }

    void periodLinks_data()
    {
        // The rows are picked at the edges of the calendar. February 2024 ends on the 29th, a
        // January date reaches back into December of the previous year, and yesterday of 1 March
        // 2024 is 29 February. "All" goes back 366 days, so 15 March 2024 gives 15 March 2023. The
        // month links that reach into the present end today, not at the end of the month.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("last month, leap year") << QDate(2024, 3, 15) << "dateLastMonth" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("last month in January") << QDate(2026, 1, 10) << "dateLastMonth" << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("all") << QDate(2024, 3, 15) << "dateAll" << QDate(2024, 3, 15).addDays(-366) << QDate(2024, 3, 15);
        QTest::newRow("this month") << QDate(2024, 3, 15) << "dateThisMonth" << QDate(2024, 3, 1) << QDate(2024, 3, 15);
        QTest::newRow("from last month") << QDate(2024, 3, 15) << "dateFromLast" << QDate(2024, 2, 1) << QDate(2024, 3, 15);
        QTest::newRow("today") << QDate(2024, 3, 15) << "dateToday" << QDate(2024, 3, 15) << QDate(2024, 3, 15);
        QTest::newRow("yesterday") << QDate(2024, 3, 1) << "dateYesterday" << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    }

    void periodLinks()
    {
        QFETCH(QDate, today);
        QFETCH(QString, link);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        EtervisFixture fixture;
        // Has to come before the list is created: the starting period checked below, from the
        // first of the month to today, is taken from this clock.
        fixture.host.serverTime = QDateTime(today, QTime(12, 0));
        fixture.offline(Data::User::ManagerLevel);
        EtervisList list;
        QCOMPARE(list.form()->dateFrom->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(list.form()->dateTo->date(), today);
        // Start from a period the link must move both ends of.
        list.form()->dateFrom->setDate(today.addYears(-3));
        list.form()->dateTo->setDate(today.addYears(-3));
        // Calls the slot by its name, built from the row: "dateAll" becomes
        // "on_dateAll_linkActivated". invokeMethod returns false if there is no such slot callable
        // without arguments, so renaming a link's slot fails here at run time and not at compile
        // time.
        QVERIFY(QMetaObject::invokeMethod(&list, QStringLiteral("on_%1_linkActivated").arg(link).toLatin1().constData()));
        QCOMPARE(list.form()->dateFrom->date(), from);
        QCOMPARE(list.form()->dateTo->date(), to);
    }

    void reversedDatesAreCoupled()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel);
        EtervisList list;
        // The period starts as 1 to 31 March 2026. A start of 10 April lies after the end, so the
        // end is pulled to 10 April. An end of 1 February then lies before the start, and the
        // start follows. The date set last wins, and the period never stays reversed.
        list.form()->dateFrom->setDate(QDate(2026, 4, 10));
        QCOMPARE(list.form()->dateTo->date(), QDate(2026, 4, 10));
        list.form()->dateTo->setDate(QDate(2026, 2, 1));
        QCOMPARE(list.form()->dateFrom->date(), QDate(2026, 2, 1));
    }

    void periodLimitWithoutPatient()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel));
        EtervisList list;
        // From 31 March 2026 this goes back to 30 March 2025, a span of 366 days. That is the
        // longest span the limit lets through, so the "all" link works without a chosen patient.
        list.on_dateAll_linkActivated();
        QCOMPARE(list.form()->dateFrom->date().daysTo(list.form()->dateTo->date()), 366);
        QVERIFY(filterAndWait(list));
        QVERIFY(fixture.notifier.boxes.isEmpty());
        QCOMPARE(fixture.server->requests(Data::XteeListType).size(), 1);

        // One day more makes the span 367 days, which is just over the limit.
        list.form()->dateFrom->setDate(list.form()->dateFrom->date().addDays(-1));
        // Typed text that names no chosen patient does not lift the limit.
        list.form()->patientSelect->setText(QStringLiteral("Tamm"));
        list.form()->filterButton->click();
        QCOMPARE(fixture.notifier.boxes.size(), 1);
        QCOMPARE(fixture.notifier.boxes.first().title, QStringLiteral("Filtreerimine"));
        QCOMPARE(fixture.notifier.boxes.first().text,
                 QStringLiteral("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 1 aasta(t)!"));
        // The refusal comes before a load starts: the button was not left disabled, and the count
        // of list requests below stays at the one from the first filtering.
        QVERIFY(list.form()->filterButton->isEnabled());
        QCOMPARE(fixture.server->requests(Data::XteeListType).size(), 1);
    }

    void tabsAndRights_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<int>("auth");
        QTest::addColumn<bool>("exchangeTab");
        QTest::addColumn<bool>("settingsButton");
        QTest::addColumn<bool>("doctorLocked");
        // The columns follow different rules. The exchange tab needs the AdministratorLevel bit,
        // and a password login takes it away even then. The settings button appears in the rows
        // with the ManagerLevel bit and not in the doctor rows. The doctor choice is locked when
        // the whole level equals DoctorLevel; one more bit unlocks it, as the last row shows.
        QTest::newRow("administrator by card") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << int(Data::IdCardAuthMethod) << true << true << false;
        QTest::newRow("administrator by password") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << int(Data::PasswordAuthMethod) << false << true << false;
        QTest::newRow("manager by card, no 0x40") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << int(Data::MobileIdAuthMethod) << false << true << false;
        QTest::newRow("doctor, level exactly 2") << qint32(Data::User::DoctorLevel) << int(Data::IdCardAuthMethod) << false << false << true;
        QTest::newRow("doctor with more bits") << qint32(Data::User::DoctorLevel | Data::User::AdministratorLevel) << int(Data::IdCardAuthMethod) << true << false << false;
    }

    void tabsAndRights()
    {
        QFETCH(qint32, level);
        QFETCH(int, auth);
        QFETCH(bool, exchangeTab);
        QFETCH(bool, settingsButton);
        QFETCH(bool, doctorLocked);
        EtervisFixture fixture;
        // Set after the fixture, whose constructor would overwrite it, and before the list, which
        // decides on its tabs while it is built.
        etervisAuth = auth;
        // User 5 is also doctor 5 in the cache, Tiina Lõhmus, so a locked doctor choice has a name
        // to show.
        fixture.offline(level, 5);
        EtervisList list;
        QCOMPARE(list.form()->tabEtervis->count(), exchangeTab ? 5 : 4);
        // A tab taken out of the tab widget gives index -1, while its page can still be reached
        // through the form.
        QCOMPARE(list.form()->tabEtervis->indexOf(list.form()->tab_etervistabel) >= 0, exchangeTab);
        // The list is never shown in this test, so isVisible would be false for both outcomes.
        // isVisibleTo asks whether the button would appear if the list were shown.
        QCOMPARE(list.form()->btnSettings->isVisibleTo(&list), settingsButton);
        QCOMPARE(!list.form()->doctorSelect->isEnabled(), doctorLocked);
        if (doctorLocked)
            QCOMPARE(list.form()->doctorSelect->currentText(), QStringLiteral("Lõhmus Tiina"));
        else
            QCOMPARE(list.form()->doctorSelect->currentIndex(), 0);
        // Directive/digi is not set here, so this button stays hidden whatever the level.
        // settingsButtons sets it and finds the button.
        QVERIFY(!list.form()->btnResourceSettings->isVisibleTo(&list));
        // Hidden columns stay in the model: other tests find log rows by the id in column 0 even
        // though the user does not see it.
        QVERIFY(list.form()->viewEtervis4->isColumnHidden(0));
        QVERIFY(list.form()->viewEtervis4->isColumnHidden(2));
    }

    // The printed list: the tab's title with its count and the period, then the filters.
    void printedList()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        // Directs table printing to a PDF file. The file name is then asked through saveFileName,
        // which the handler below answers with a path in the temporary folder.
        fixture.host.set("print/TABLE", int(Print::PdfFile), 2);
        Print print;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("etervis.pdf"));
        ModalDialogs::Handlers handlers;
        handlers.saveFileName = [path](QWidget *, const QString &, const QString &, const QString &) { return path; };
        ModalDialogs::install(handlers);
        EtervisList list;
        // Both choices are found by their text, so the test does not rest on row positions. The
        // request checked below must carry the ids behind the texts, which are 2 for the clinic
        // and 2 for the doctor.
        list.form()->clinicSelect->setCurrentIndex(list.form()->clinicSelect->findText(QStringLiteral("Kesklinna kliinik")));
        list.form()->doctorSelect->setCurrentIndex(list.form()->doctorSelect->findText(QStringLiteral("Maasikas Mari")));
        QVERIFY(filterAndWait(list));
        const Data::Request asked = fixture.server->requests(Data::XteeListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("clinic")).toInt(), 2);
        QCOMPARE(asked.parameter(QStringLiteral("doctor")).toInt(), 2);
        // With this clinic and doctor one waiting row remains of the three that
        // statesAndExchangeLog gets without filters. The printed title must show this same count.
        QCOMPARE(list.form()->tabEtervis->tabText(0), QStringLiteral("Kinnitamata (1)"));
        list.form()->printEtervis->click();
        // The handlers are shared by the whole program and the fixture does not reset them. Left
        // in place, this one would answer file questions in later tests with a path in a folder
        // that is gone.
        ModalDialogs::install(ModalDialogs::Handlers());
        const PdfReader pdf = PdfReader::fromFile(path);
        QVERIFY(pdf.pageCount() >= 1);
        // Simplifying turns line breaks and runs of spaces into single spaces, so the checks below
        // do not depend on where the printed text wraps.
        const QString text = pdf.text(0).simplified();
        QVERIFY2(text.contains(QStringLiteral("Kinnitamata (1) 01.03.2026 - 31.03.2026")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Kliinik: Kesklinna kliinik, Raviarst: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Tamm, Mari")), qPrintable(text));
    }

    void settingsButtons()
    {
        EtervisFixture fixture;
        fixture.host.set("Directive/digi", true);
        fixture.offline(Data::User::ManagerLevel);
        QStringList dialogs;
        // Notes the class of each dialog instead of running it. The order of the two names later
        // proves which button opened which dialog.
        EtervisList::setDialogRun([&dialogs](QDialog *dialog) {
            dialogs << QString::fromLatin1(dialog->metaObject()->className());
            return 0;
        });
        EtervisList list;
        // A resource path that leads nowhere gives a null image without raising an error, so a
        // picture left out of the resources would otherwise just be blank. The path is passed as
        // the message to tell which one failed.
        for (const char *picture : {":/etervis/images/etervis16x16.png", ":/etervis/images/etervis24x24.png",
                                    ":/etervis/images/etervis48x48.png", ":/images/images/document_find_48x48.png",
                                    ":/images/images/user1_16x16.png", ":/images/images/folder3_document_32x32.png",
                                    ":/images/images/folder_refresh_32x32.png"})
            QVERIFY2(!QImage(QLatin1String(picture)).isNull(), picture);
        QVERIFY(list.form()->btnResourceSettings->isVisibleTo(&list));
        list.form()->btnResourceSettings->click();
        list.form()->btnSettings->click();
        QCOMPARE(dialogs, (QStringList{QStringLiteral("EtervisResourceSettingsDialog"), QStringLiteral("EtervisSettings")}));
        // Both were modal and are gone.
        QVERIFY(list.findChildren<QDialog *>().isEmpty());
    }

    void statesAndExchangeLog()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        // The four state lists and the exchange log come in separate answers. filterAndWait covers
        // the first, so the count on the fifth tab is not certain until the log has rows.
        QVERIFY(LinkFixture::waitFor([&list] { return list.exchangeModel()->rowCount() > 0; }));
        QCOMPARE(tabTitles(list.form()->tabEtervis),
                 (QStringList{QStringLiteral("Kinnitamata (3)"), QStringLiteral("Edastamisel (1)"), QStringLiteral("Edastatud (2)"),
                              QStringLiteral("Vigased (1)"), QStringLiteral("Päringud (7)")}));
        // The request as the stand-in got it: the period as dates, "all" as 0, no patient.
        const Data::Request asked = fixture.server->requests(Data::XteeListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("dateFrom")).toDate(), QDate(2026, 3, 1));
        QCOMPARE(asked.parameter(QStringLiteral("dateTo")).toDate(), QDate(2026, 3, 31));
        QCOMPARE(asked.parameter(QStringLiteral("clinic")).toInt(), 0);
        QCOMPARE(asked.parameter(QStringLiteral("patient")).toString(), QString());

        ReportsModel *waiting = list.stateModel(0);
        // A visit's two documents in one row: their keys joined by a plain comma.
        const int pair = rowOf(waiting, 0, QStringLiteral("9002"));
        QVERIFY(pair >= 0);
        // The parts of a key are split by bars and the keys by a comma. The fifth part is the
        // kind: 2 for the visit and 3 for the referral, which matches the two words in column 6.
        // Confirming splits this cell again, so a space after the comma would end up in a key.
        QCOMPARE(waiting->index(pair, 0).data().toString(), QStringLiteral("1|501|9001|2|2,1|501|9002|2|3"));
        QCOMPARE(waiting->index(pair, 6).data().toString(), QStringLiteral("Ambulatoorne visiit, saatekiri"));
        QVERIFY(waiting->index(pair, 2).data().toString().contains(QLatin1String(", ")));
        QCOMPARE(waiting->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kuupäev"));
        // "H" and "h" both hide the keys.
        for (QTreeView *view : {list.form()->viewEtervis0, list.form()->viewEtervis3})
            QVERIFY(view->isColumnHidden(0));
        // This column links a forwarded document to its exchange: 7001 is also the id of a log
        // row. The menu's record and reset entries send this number.
        QCOMPARE(list.stateModel(1)->index(0, 8).data().toString(), QStringLiteral("7001"));

        QStandardItemModel *log = list.exchangeModel();
        const int incoming = rowOf(log, 4, QStringLiteral("clinical_document"));
        QVERIFY(incoming >= 0);
        QCOMPARE(log->index(incoming, 4).data().toString(), QStringLiteral("clinical_document"));
        QCOMPARE(log->index(incoming, 3).data().toString(), QStringLiteral("sisse"));
        // The outgoing counterpart of the check above: the direction column is tested with one row
        // of each kind, since a column that showed the same word for both would pass a single
        // check.
        QCOMPARE(log->index(rowOf(log, 0, QStringLiteral("7001")), 3).data().toString(), QStringLiteral("välja"));
        // The day, the month and the hour are left open; the year, the minutes and the seconds are
        // fixed. What is tested is the format of the shown time.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.2026 \\d\\d:15:00$"))
                    .match(log->index(incoming, 5).data().toString())
                    .hasMatch());
    }

    // The stand-in applies the rule the window only shows: a level-2 doctor gets his own rows.
    void doctorSeesOwnDocumentsOnly()
    {
        EtervisFixture fixture;
        // The user's id 2 is also the id of a doctor. Of the three waiting rows a manager sees one
        // remains, and the two forwarded ones drop to none.
        QVERIFY(fixture.signIn(2, Data::User::DoctorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        QCOMPARE(list.form()->tabEtervis->tabText(0), QStringLiteral("Kinnitamata (1)"));
        QCOMPARE(list.form()->tabEtervis->tabText(3), QStringLiteral("Vigased (1)"));
        QCOMPARE(list.form()->tabEtervis->tabText(2), QStringLiteral("Edastatud (0)"));
        // Nor does he open an incoming document of the log by its id, as he cannot look at its exchange.
        Data::Request exchange(Data::EtervisRowType, QString());
        exchange.setParameter(QStringLiteral("id"), 7005);
        QCOMPARE(fixture.socket->call(fixture.socket.get(), exchange, 5000).status(), int(Data::StatusFailed));
        Data::Request document(Data::XteeType, QString());
        // Action 20 with a documentId asks for a document of the log. The same number with a list
        // name asks for a health-record page, as earlierActionsStay does, so the parameters tell
        // the two apart. An administrator does get document 7005, in exchangeLogMenuAndDocument.
        document.setParameter(QStringLiteral("action"), 20);
        document.setParameter(QStringLiteral("documentId"), 7005);
        QCOMPARE(fixture.socket->call(fixture.socket.get(), document, 5000).status(), int(Data::StatusFailed));
    }

    void failedLoadKeepsRows_data()
    {
        QTest::addColumn<int>("how");
        // Three ways to fail. Row 0 answers with a failed status, row 1 answers successfully with
        // a body that does not hold four lists, and row 2 gives no answer at all. Row 1 shows that
        // a good status alone is not enough for the list to replace its rows.
        QTest::newRow("refused") << 0;
        QTest::newRow("not the four lists") << 1;
        QTest::newRow("no answer") << 2;
    }

    void failedLoadKeepsRows()
    {
        QFETCH(int, how);
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        QCOMPARE(list.stateModel(0)->rowCount(), 3);
        // The handler is swapped after one good load, so there are rows to lose. It takes how by
        // value because it stays installed after this test function's lambda has returned.
        fixture.server->run([how](DevServer &server, Store &) {
            server.setHandler(Data::XteeListType, [how, &server](ServerSession *session, const Data::Request &request) {
                if (how == 0)
                    server.answer(session, answerTo(request, Data::StatusFailed, QStringLiteral("Teenus ei vasta")));
                else if (how == 1)
                    server.answer(session, answerTo(request, Data::StatusSuccess, QByteArray("0=a%2Cb")));
            });
        });
        // For the row without an answer this timeout is what ends the load and brings the button
        // back. The next fixture sets the timeouts to 0 again.
        EtervisList::setTimeouts(300, 0);
        QVERIFY(filterAndWait(list));
        // Both the rows and the count in the title are those of the first load, and the user gets
        // a single message about it.
        QCOMPARE(list.stateModel(0)->rowCount(), 3);
        QCOMPARE(list.form()->tabEtervis->tabText(0), QStringLiteral("Kinnitamata (3)"));
        QCOMPARE(fixture.notifier.boxes.size(), 1);
        QCOMPARE(fixture.notifier.boxes.last().text, QStringLiteral("Nimekirja laadimine ebaõnnestus."));
        QVERIFY(!list.findChild<QLabel *>(QStringLiteral("busyLabel"))->isVisible());
    }

    // A link that is down fails both lists at once: one message, the button back.
    void offlineLoadWarnsOnce()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel | Data::User::AdministratorLevel);
        EtervisList list;
        QVERIFY(filterAndWait(list));
        QVERIFY(LinkFixture::waitFor([&fixture] { return !fixture.notifier.boxes.isEmpty(); }));
        // Gives a second failure the chance to deliver its message before the count. Without this
        // step the check for one box could pass because the other had not arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.notifier.boxes.size(), 1);
        QCOMPARE(fixture.notifier.boxes.first().text, QStringLiteral("Nimekirja laadimine ebaõnnestus."));
        // No load has succeeded, so the title carries no count, not even a zero.
        QCOMPARE(list.form()->tabEtervis->tabText(0), QStringLiteral("Kinnitamata"));
    }

    void confirmKinds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("listName");
        // The fifth part of the key picks the action and the list name: 2 gives action 24 with
        // "visiit" and 3 gives 32 with "saatekiri". Whatever else stands there falls back to 14
        // with "visiit": another number such as 7, a key with three parts, or an "x" that is no
        // number.
        QTest::newRow("visit document") << "1|2|3|4|2" << 24 << "visiit";
        QTest::newRow("referral") << "1|2|3|4|3" << 32 << "saatekiri";
        QTest::newRow("another kind") << "1|2|3|4|7" << 14 << "visiit";
        QTest::newRow("no kind") << "1|2|3" << 14 << "visiit";
        QTest::newRow("kind no number") << "1|2|3|4|x" << 14 << "visiit";
    }

    void confirmKinds()
    {
        QFETCH(QString, key);
        QFETCH(int, action);
        QFETCH(QString, listName);
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        fixture.server->run([key](DevServer &server, Store &) {
            EtervisBook *book = EtervisBook::of(server);
            // This is a copy, so changing its keys does not touch the book until setDocument
            // writes it back at position 0. It has to happen before the list loads, because the
            // window sends the keys it was given.
            EtervisBook::Document first = book->documents().first();
            first.keys = QStringList{key};
            book->setDocument(0, first);
        });
        EtervisList list;
        QVERIFY(filterAndWait(list));
        const int row = rowOf(list.stateModel(0), 0, key);
        QVERIFY(row >= 0);
        // The Rows flag selects the whole row from one cell, as a user's click in the view would.
        // Without it a single cell of the hidden key column would be selected.
        list.form()->viewEtervis0->selectionModel()->select(list.stateModel(0)->index(row, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The slot returns after the answers are in: the sent requests and the message are read
        // right below without waiting.
        list.on_btnSend_clicked();
        const QList<Data::Request> sent = fixture.xteeRequests(action);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().parameter(QStringLiteral("list")).toString(), listName);
        QCOMPARE(sent.first().parameter(QStringLiteral("id")).toString(), key);
        QCOMPARE(sent.first().parameter(QStringLiteral("clinic2")).toByteArray(), QByteArray("10000001"));
        QCOMPARE(fixture.notifier.boxes.last().title, QStringLiteral("E-tervis"));
        QVERIFY2(fixture.notifier.boxes.last().text.startsWith(QStringLiteral("Dokumentide kinnitamine õnnestus.\n")),
                 qPrintable(fixture.notifier.boxes.last().text));
    }

    // Two rows with three keys: one call each, in turn, under a counting subtitle; the lists
    // come again and show what the stand-in moved on.
    void confirmThreeKeys()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        ReportsModel *waiting = list.stateModel(0);
        // Row 9002 carries two keys and row 9003 one, so two selected rows lead to three calls.
        // The subtitle counts keys, hence "1 3-st" and not "1 2-st".
        for (const QString &document : {QStringLiteral("9002"), QStringLiteral("9003")})
            list.form()->viewEtervis0->selectionModel()->select(waiting->index(rowOf(waiting, 0, document), 0),
                                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The overlay repaints the window at each new subtitle: the paints show what was seen.
        list.resize(1072, 647);
        // A window that is not on the screen gets no paint events, and the watch would see
        // nothing.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        SubtitleWatch watch(&list);
        // Installed on the application, so that it sees paints whichever widget gets them. It
        // covers just the confirming, which has finished when the slot returns.
        qApp->installEventFilter(&watch);
        list.on_btnSend_clicked();
        qApp->removeEventFilter(&watch);
        const QStringList subtitles = watch.seen;
        QCOMPARE(subtitles, (QStringList{QStringLiteral("Dokumendid 1 3-st"), QStringLiteral("Dokumendid 2 3-st"),
                                         QStringLiteral("Dokumendid 3 3-st")}));
        QStringList keys;
        // No filter by action here, so the count of three also shows that confirming sent nothing
        // else to the exchange.
        for (const Data::Request &request : fixture.server->requests(Data::XteeType))
            keys << request.parameter(QStringLiteral("id")).toString();
        QCOMPARE(keys.size(), 3);
        QVERIFY(keys.contains(QStringLiteral("2|502|9003|2|1")));
        // The titles count rows, not keys: two of three waiting rows leave one, and forwarding
        // grows from one to three. The wait is needed because the lists load again after the slot
        // has returned.
        QVERIFY(LinkFixture::waitFor([&list] { return list.form()->tabEtervis->tabText(0) == QLatin1String("Kinnitamata (1)"); }));
        QCOMPARE(list.form()->tabEtervis->tabText(1), QStringLiteral("Edastamisel (3)"));
        // The overlay may be gone or merely hidden afterwards; both are accepted.
        QVERIFY(!list.findChild<LoadingOverlay *>(QStringLiteral("confirmOverlay"))
                || !list.findChild<LoadingOverlay *>(QStringLiteral("confirmOverlay"))->isVisible());
    }

    // A refusal of the second key: the first stays confirmed, the third is not sent.
    void confirmStopsAtFailure()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        // The refused key is the second one of the row that also holds 9001. The stop thus falls
        // inside a row, with one key of that row already confirmed.
        fixture.server->run([](DevServer &server, Store &) { EtervisBook::of(server)->refusedKey = QStringLiteral("1|501|9002|2|3"); });
        EtervisList list;
        QVERIFY(filterAndWait(list));
        ReportsModel *waiting = list.stateModel(0);
        QItemSelectionModel *selection = list.form()->viewEtervis0->selectionModel();
        for (const QString &document : {QStringLiteral("9001"), QStringLiteral("9003")})
            selection->select(waiting->index(rowOf(waiting, 0, document), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.on_btnSend_clicked();
        QStringList sent;
        for (const Data::Request &request : fixture.server->requests(Data::XteeType))
            sent << request.parameter(QStringLiteral("id")).toString();
        // Keys go out in the order of the rows and, within a cell, in the order they stand there.
        // The key of 9003 is missing, so nothing was sent after the refusal.
        QCOMPARE(sent, (QStringList{QStringLiteral("1|501|9001|2|2"), QStringLiteral("1|501|9002|2|3")}));
        QCOMPARE(fixture.notifier.boxes.last().title, QStringLiteral("E-tervis"));
        QCOMPARE(fixture.notifier.boxes.last().text,
                 QStringLiteral("Dokumentide kinnitamine ebaõnnestus.\nSaatekirjal puudub vastuvõtja"));
        QStringList confirmed;
        fixture.server->run([&confirmed](DevServer &server, Store &) { confirmed = EtervisBook::of(server)->confirmed(); });
        QCOMPARE(confirmed, QStringList{QStringLiteral("1|501|9001|2|2")});
        // The lists come again.
        QVERIFY(LinkFixture::waitFor([&fixture] { return fixture.server->requests(Data::XteeListType).size() == 2; }));
        QVERIFY(LinkFixture::waitFor([&list] { return list.form()->filterButton->isEnabled(); }));
    }

    void confirmNothingSelected()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel);
        EtervisList list;
        // Without a selection the slot reports this and stops. The one box also shows that no
        // attempt to send was made, which on this dead link would have raised a failure message.
        list.on_btnSend_clicked();
        QCOMPARE(fixture.notifier.boxes.size(), 1);
        QCOMPARE(fixture.notifier.boxes.first().text, QStringLiteral("Ühtegi dokumenti ei ole valitud!"));
    }

    void stateMenus_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<qint32>("level");
        QTest::addColumn<QStringList>("entries");
        const QString info = QStringLiteral("Patsiendi info");
        const QString record = QStringLiteral("Vaata kande lisainfot");
        const QString reset = QStringLiteral("Lähtesta xtee tulemused ja saada uuesti");
        // The reset entry depends on two things: the forwarding tab and the ManagerLevel bit. The
        // second row takes away the bit and the last two change the tab, and in each case the
        // entry is gone while the first two stay.
        QTest::newRow("forwarding, 0x4") << 1 << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << QStringList{info, record, reset};
        QTest::newRow("forwarding, no 0x4") << 1 << qint32(Data::User::AdministratorLevel) << QStringList{info, record};
        QTest::newRow("forwarded, 0x4") << 2 << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << QStringList{info, record};
        QTest::newRow("failed, 0x4") << 3 << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << QStringList{info, record};
    }

    void stateMenus()
    {
        QFETCH(int, tab);
        QFETCH(qint32, level);
        QFETCH(QStringList, entries);
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, level));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        list.form()->tabEtervis->setCurrentIndex(tab);
        QStringList shown;
        // Returning no action is what a menu gives when it is dismissed, so the entries are read
        // and nothing is carried out.
        EtervisList::setMenuRun([&shown](QMenu *menu, const QPoint &) -> QAction * {
            for (QAction *action : menu->actions())
                shown << action->text();
            return nullptr;
        });
        QTreeView *view = tab == 1 ? list.form()->viewEtervis1 : tab == 2 ? list.form()->viewEtervis2 : list.form()->viewEtervis3;
        list.resize(1072, 647);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The slot takes a point in the view and finds the row from it, so the window must be laid
        // out first. Column 1 gives a cell to aim at; a cell in a hidden column has an empty
        // rectangle.
        list.viewErrorModelContextMenu(view->visualRect(view->model()->index(0, 1)).center());
        QCOMPARE(shown, entries);
    }

    void exchangeRecordAndReset()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        list.form()->tabEtervis->setCurrentIndex(1);
        list.resize(1072, 647);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTreeView *view = list.form()->viewEtervis1;
        const QPoint at = view->visualRect(view->model()->index(0, 1)).center();

        QVariantMap shown;
        EtervisList::setDialogRun([&shown](QDialog *dialog) {
            shown.insert(QStringLiteral("dialog"), QString::fromLatin1(dialog->metaObject()->className()));
            return 0;
        });
        // Entry 1 shows the exchange record and entry 2, used further down, resets it. The
        // positions follow the order stateMenus checks, so an entry put in between breaks this
        // test as well.
        EtervisList::setMenuRun([](QMenu *menu, const QPoint &) { return menu->actions().at(1); });
        list.viewErrorModelContextMenu(at);
        // The record is fetched from the server first and the dialog opens when the answer comes,
        // so the runner is called some time after the menu has closed.
        QVERIFY(LinkFixture::waitFor([&shown] { return !shown.isEmpty(); }));
        QCOMPARE(shown.value(QStringLiteral("dialog")).toString(), QStringLiteral("XteeResults"));
        const Data::Request asked = fixture.server->requests(Data::QuickListType).last();
        QCOMPARE(asked.parameter(QStringLiteral("id")).toString(), QStringLiteral("7001"));
        QVERIFY(asked.parameter(QStringLiteral("xteeRec")).toBool());

        EtervisList::setMenuRun([](QMenu *menu, const QPoint &) { return menu->actions().at(2); });
        list.viewErrorModelContextMenu(at);
        // Waiting for the first box works because showing the record above raised none.
        QVERIFY(LinkFixture::waitFor([&fixture] { return !fixture.notifier.boxes.isEmpty(); }));
        QCOMPARE(fixture.notifier.boxes.last().title, QStringLiteral("Ok"));
        QCOMPARE(fixture.notifier.boxes.last().text, QStringLiteral("Lähtestamine õnnestus"));
        QCOMPARE(fixture.xteeRequests(47).last().parameter(QStringLiteral("etervisId")).toString(), QStringLiteral("7001"));
        QList<int> resets;
        fixture.server->run([&resets](DevServer &server, Store &) { resets = EtervisBook::of(server)->resets(); });
        // The message alone would prove just the window's side. This checks that the server noted
        // one reset, and for the right id.
        QCOMPARE(resets, QList<int>{7001});
    }

    void patientCardFromTheMenu()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        QList<Data::Appoint> panels;
        EtervisList::Hooks hooks;
        // The card gets its documents through this hook. The test notes the appointment it is
        // given: id 0, so no real appointment, but with the patient filled in.
        hooks.documentsPanel = [&panels](QWidget *, const Data::Appoint &appoint) { panels << appoint; };
        EtervisList::install(hooks);
        EtervisList list;
        QVERIFY(filterAndWait(list));
        list.form()->tabEtervis->setCurrentIndex(2);
        list.resize(1072, 647);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTreeView *view = list.form()->viewEtervis2;
        // The first part of the key is the patient's id. Key "5|505|..." must therefore open the
        // card of patient 5, which the last check confirms.
        const int row = rowOf(view->model(), 0, QStringLiteral("5|505|"));
        QVERIFY(row >= 0);
        EtervisList::setMenuRun([](QMenu *menu, const QPoint &) { return menu->actions().at(0); });
        list.viewErrorModelContextMenu(view->visualRect(view->model()->index(row, 1)).center());
        // The card is there as soon as the menu slot returns, and it is visible although the
        // dialog runner in force answers 0 without showing anything. It stays open beside the list
        // and deletes itself on closing, so the list keeps no hold on it.
        auto *card = list.findChild<PatientDialog *>(QStringLiteral("etervisPatientCard"));
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QVERIFY(card->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(panels.size(), 1);
        QCOMPARE(panels.first().id(), 0u);
        QCOMPARE(panels.first().appPat().id(), 5u);
        card->close();
    }

    // The stand-in refuses a reset to a user without 0x4 even when the window were to offer it.
    void resetRefusedWithoutRight()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::AdministratorLevel));
        EtervisList list;
        Data::Request request(Data::XteeType, QString());
        request.setParameter(QStringLiteral("action"), 47);
        request.setParameter(QStringLiteral("etervisId"), QStringLiteral("7001"));
        // The request goes out directly with the list's own callback, because the menu would not
        // offer the entry at this level. The failed answer takes the same path as one to a request
        // from the menu.
        fixture.socket->sendTo(request, &list, &EtervisList::resetXteeCallback);
        QVERIFY(LinkFixture::waitFor([&fixture] { return !fixture.notifier.boxes.isEmpty(); }));
        QCOMPARE(fixture.notifier.boxes.last().title, QStringLiteral("Ebaõnnestus"));
        QCOMPARE(fixture.notifier.boxes.last().text, QStringLiteral("Lähtestamine ebaõnnestus"));
    }

    // The stand-in's list actions share 20 and 32 with the health record and the referrals.
    void earlierActionsStay()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        Data::Request page(Data::XteeType, QString());
        page.setParameter(QStringLiteral("action"), 20);
        // The list name and the patient's code mark this as a health-record page. It must not be
        // taken for the document request that shares action 20.
        page.setParameter(QStringLiteral("list"), QStringLiteral("teethstatuscard"));
        page.setParameter(QStringLiteral("patientSsCode"), QVariant(QByteArray("38001085718")));
        Data::Response answer = fixture.socket->call(fixture.socket.get(), page, 5000);
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        QVERIFY(answer.data().toByteArray().contains("Hammaste staatuse kaart"));
        Data::Request referral(Data::XteeType, QString());
        referral.setParameter(QStringLiteral("action"), 32);
        // A referral sent with directiveId and no id belongs to the other use of action 32. It
        // fails here, and the empty list of confirmed keys shows that it was not taken for a
        // confirmation.
        referral.setParameter(QStringLiteral("directiveId"), 5);
        answer = fixture.socket->call(fixture.socket.get(), referral, 5000);
        QCOMPARE(answer.status(), int(Data::StatusFailed));
        QStringList confirmed;
        fixture.server->run([&confirmed](DevServer &server, Store &) { confirmed = EtervisBook::of(server)->confirmed(); });
        QVERIFY(confirmed.isEmpty());
    }

    void emptyExchangeRecord()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel);
        EtervisList list;
        Data::QuickList empty;
        // The status is success, but the record under "data" is empty. The callback has to look at
        // the content: judged by the status alone, it would open a results dialog with nothing in
        // it.
        empty.setValues({{"data", QVariantMap()}});
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(QVariant::fromValue(empty));
        list.showXteeRec(answer);
        QCOMPARE(fixture.notifier.boxes.size(), 1);
        QCOMPARE(fixture.notifier.boxes.first().title, QStringLiteral("Viga"));
        QCOMPARE(fixture.notifier.boxes.first().text, QStringLiteral("Xtee kannet ei leitud!"));
    }

    void exchangeLogMenuAndDocument()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        QTemporaryDir folder;
        // A static setting that the fixture does not reset, so the last line of the test clears
        // it. Otherwise later lists would write to a folder that is deleted with this test.
        EtervisList::setTemporaryFolder(folder.path());
        // On the heap, so that the test can destroy the list while it is still running and then
        // look for the files it left.
        auto *list = new EtervisList;
        QVERIFY(filterAndWait(*list));
        QVERIFY(LinkFixture::waitFor([list] { return list->exchangeModel()->rowCount() == 7; }));
        list->form()->tabEtervis->setCurrentIndex(4);
        list->resize(1072, 647);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTreeView *view = list->form()->viewEtervis4;
        QStandardItemModel *log = list->exchangeModel();
        // Turns a log id into a point in its row. The id is looked up in hidden column 0, and the
        // point is taken from column 1.
        const auto pointOf = [view, log](const QString &id) {
            const int row = rowOf(log, 0, id);
            return view->visualRect(log->index(row, 1)).center();
        };
        int menus = 0;
        EtervisList::setMenuRun([&menus](QMenu *menu, const QPoint &) {
            ++menus;
            // value(0) gives a null action for a menu without entries, where at(0) would stop the
            // program.
            return menu->actions().value(0);
        });
        // Outgoing, another command: no menu.
        list->view4ModelContextMenu(pointOf(QStringLiteral("7001")));
        list->view4ModelContextMenu(pointOf(QStringLiteral("7007")));
        QCOMPARE(menus, 0);
        for (const QString &id : {QStringLiteral("7005"), QStringLiteral("7006")})
            list->view4ModelContextMenu(pointOf(id));
        QCOMPARE(menus, 2);
        QVERIFY(LinkFixture::waitFor([] { return openedUrls.size() == 2; }));
        // The list keeps the paths of the files it wrote in the order it opened them. This record
        // is what lets it delete them later.
        QCOMPARE(list->temporaryFiles(), openedUrls);
        for (const QString &file : qAsConst(openedUrls)) {
            QVERIFY(file.startsWith(folder.path()));
            QVERIFY(file.endsWith(QLatin1String(".html")));
            // The file object ends with each pass of the loop, so the page is closed before the
            // list tries to delete it. Some platforms do not delete a file that is still open.
            QFile page(file);
            QVERIFY(page.open(QIODevice::ReadOnly));
            QVERIFY(page.readAll().contains("<!DOCTYPE html>"));
        }
        // Two documents opened from one list need different names; with a shared name the second
        // would overwrite the first while it is being viewed.
        QVERIFY(openedUrls.at(0) != openedUrls.at(1));
        const QStringList files = openedUrls;
        // Destroying the list removes its temporary files. The documents hold patients' data, so
        // they must not remain on the disk after the window is gone.
        delete list;
        for (const QString &file : files)
            QVERIFY(!QFile::exists(file));
        EtervisList::setTemporaryFolder(QString());
    }

    void exchangeContent()
    {
        EtervisFixture fixture;
        QVERIFY(fixture.signIn(4, Data::User::ManagerLevel | Data::User::AdministratorLevel));
        EtervisList list;
        QVERIFY(filterAndWait(list));
        QVERIFY(LinkFixture::waitFor([&list] { return list.exchangeModel()->rowCount() == 7; }));
        QString content;
        EtervisList::setDialogRun([&content](QDialog *dialog) {
            // The text has to be taken inside the runner, as the dialog need not exist after it
            // returns. A dialog without a text field leaves content empty, and the check below
            // fails.
            if (auto *edit = dialog->findChild<QPlainTextEdit *>())
                content = edit->toPlainText();
            return 0;
        });
        list.view4Model_clicked(list.exchangeModel()->index(rowOf(list.exchangeModel(), 0, QStringLiteral("7006")), 1));
        QVERIFY(content.contains(QLatin1String("<TeethStatusCard>")));
    }

    void healthRecordQuery_data()
    {
        QTest::addColumn<int>("auth");
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("registrarAllowed");
        QTest::addColumn<QString>("warning");
        // An empty warning means that the query goes through. A password login is refused for a
        // doctor too, and a registrar is refused even with a card unless Allow/regEtervis is set.
        QTest::newRow("password login") << int(Data::PasswordAuthMethod) << qint32(Data::User::DoctorLevel) << false
                                        << "Digiloo andmete pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!";
        QTest::newRow("registrar") << int(Data::IdCardAuthMethod) << qint32(Data::User::ReceptionLevel) << false
                                   << "Registraatoril ei ole lubatud E-tervise päringuid teha!";
        QTest::newRow("registrar allowed") << int(Data::IdCardAuthMethod) << qint32(Data::User::ReceptionLevel) << true << "";
        QTest::newRow("doctor by card") << int(Data::IdCardAuthMethod) << qint32(Data::User::DoctorLevel) << false << "";
    }

    void healthRecordQuery()
    {
        QFETCH(int, auth);
        QFETCH(qint32, level);
        QFETCH(bool, registrarAllowed);
        QFETCH(QString, warning);
        EtervisFixture fixture;
        etervisAuth = auth;
        fixture.host.set("Allow/regEtervis", registrarAllowed);
        fixture.offline(level);
        QList<Data::Patient> queried;
        EtervisList::Hooks hooks;
        hooks.healthRecord = [&queried](QWidget *, const Data::Patient &person) { queried << person; };
        EtervisList::install(hooks);
        // A person who is no registered patient: the code typed into the search.
        EtervisList::setPatientChoice([](QWidget *, Data::Patient *chosen) {
            chosen->setPatientCode("38001085718");
            return true;
        });
        EtervisList list;
        // The button is enabled in the refused cases as well. The user learns the reason from the
        // message after the click.
        QVERIFY(list.form()->digiLuguButton->isEnabled());
        list.form()->digiLuguButton->click();
        if (warning.isEmpty()) {
            QVERIFY(fixture.notifier.boxes.isEmpty());
            QCOMPARE(queried.size(), 1);
            QCOMPARE(queried.first().id(), 0u);
            QCOMPARE(queried.first().patientCode(), QByteArray("38001085718"));
        } else {
            QCOMPARE(queried.size(), 0);
            QCOMPARE(fixture.notifier.boxes.size(), 1);
            QCOMPARE(fixture.notifier.boxes.first().text, warning);
        }
    }

    void settingsDialog()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel);
        fixture.host.set("Etervis/noCodes", QStringLiteral("7001 7002"));
        fixture.host.set("Etervis/notice", true);
        EtervisSettings settings;
        // The dialog reads the stored values while it is built, so they are set before it. The
        // setting for the third box was never stored, and the box starts unchecked.
        QCOMPARE(settings.form()->noCodes->text(), QStringLiteral("7001 7002"));
        QVERIFY(settings.form()->showNotice->isChecked());
        QVERIFY(!settings.form()->enableDigireg->isChecked());
        // Spaces at the ends are cut when saving and those between the codes stay: "  7001 7003  "
        // is stored as "7001 7003".
        settings.form()->noCodes->setText(QStringLiteral("  7001 7003  "));
        settings.form()->oid->setText(QStringLiteral(" 1.3.6.1.4.1.28284 "));
        settings.form()->showNotice->setChecked(false);
        settings.form()->enableDigireg->setChecked(true);
        // Closing without saving stores nothing.
        settings.form()->btnClose->click();
        QVERIFY(fixture.host.stored.isEmpty());
        // Closing has hidden the dialog but kept its fields, so saving now stores the values typed
        // before. Result 1 is QDialog's accepted code.
        settings.form()->btnSave->click();
        QCOMPARE(settings.result(), 1);
        QCOMPARE(fixture.host.levels[0].value("Etervis/noCodes").toString(), QStringLiteral("7001 7003"));
        QCOMPARE(fixture.host.levels[0].value("Etervis/notice").toBool(), false);
        QCOMPARE(fixture.host.levels[0].value("Xtee/oid").toString(), QStringLiteral("1.3.6.1.4.1.28284"));
        QCOMPARE(fixture.host.levels[0].value("Etervis/digireg").toBool(), true);
        // A fresh dialog proves the way back: the keys it reads are the ones the first dialog
        // wrote.
        EtervisSettings again;
        QCOMPARE(again.form()->noCodes->text(), QStringLiteral("7001 7003"));
        QVERIFY(again.form()->enableDigireg->isChecked());
    }

    void storedChoices()
    {
        EtervisFixture fixture;
        fixture.offline(Data::User::ManagerLevel);
        {
            EtervisList list;
            list.form()->clinicSelect->setCurrentIndex(2);
            list.form()->doctorSelect->setCurrentIndex(1);
            list.form()->patientSelect->setText(QStringLiteral("Tamm Mari"));
            // Closing is what stores the choices. A widget gets its close event even if it was
            // never shown, so the test needs no window on the screen.
            list.close();
        }
        QCOMPARE(fixture.host.levels[2].value("EtervisList/clinicSelect").toInt(), 2);
        // The row is stored and not the doctor's id: the cached doctors have the ids 2, 5 and 6,
        // so 1 cannot be one of them. The same stored row may mean another doctor once the doctor
        // list changes.
        QCOMPARE(fixture.host.levels[2].value("EtervisList/doctorSelect").toInt(), 1);
        QCOMPARE(fixture.host.levels[2].value("EtervisList/patientSelect").toString(), QStringLiteral("Tamm Mari"));
        {
            EtervisList list;
            QCOMPARE(list.form()->clinicSelect->currentIndex(), 2);
            QCOMPARE(list.form()->doctorSelect->currentIndex(), 1);
            QCOMPARE(list.form()->patientSelect->text(), QStringLiteral("Tamm Mari"));
        }
        // A clinic the model no longer has: the first row.
        fixture.host.set("EtervisList/clinicSelect", 9, 2);
        EtervisList list;
        QCOMPARE(list.form()->clinicSelect->currentIndex(), 0);
    }
};

// Creates the application object and runs the slots. The class is declared in this source file, so
// its generated moc code has to be included below it.
QTEST_MAIN(TestEtervisList)
#include "tst_etervislist.moc"
