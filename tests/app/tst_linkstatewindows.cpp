// The whole program with the stand-in: every window a user saves from, shown maximised over the
// session window, tells of a lost link within seconds, as the session window's bar tells it, and
// stops telling when the link is back.

#include "data/records/bill.h"
#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"
#include "tests/support/imagecompare.h"

#include "client/src/admin/ipaccessdialog.h"
#include "client/src/admin/settingsdialog.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/app/linkstatebar.h"
#include "client/src/app/linkstatewindows.h"
#include "client/src/app/mainwindow.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/ehealth/directiveanswerdialog.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/ehealth/etervissettings.h"
#include "client/src/ehealth/hkproteesorder.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/ehealth/rtacontract.h"
#include "client/src/ehealth/rtaorder.h"
#include "client/src/ehealth/tvldialognew.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/medicalrecord/econsultanswercreationdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/referralanswers.h"
#include "client/src/medicalrecord/referralcreationdialog.h"
#include "client/src/messaging/billmail.h"
#include "client/src/messaging/broadcastmessagedialog.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/billquickdialog.h"
#include "client/src/payors/companydialog.h"
#include "client/src/payors/contractswidget.h"
#include "client/src/payors/giftcarddialog.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/reservations/reserveslots.h"
#include "client/src/schedules/timeslotnote.h"
#include "client/src/schedules/workprofile.h"
#include "client/src/settings/settings.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/usersettings/usersettingsdialog.h"
#include "devserver/appointments.h"
#include "devserver/demodata.h"
#include "devserver/install.h"

#include <QLayout>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using WindowOpener = std::function<QWidget *(QWidget *main, const Data::Appoint &visit)>;

// Each saving window as its opener makes it, for a visit of the signed-in doctor.
const QMap<QString, WindowOpener> &savingWindows()
{
    // The map is built on the first call and kept for the rest of the run. It holds openers, not
    // windows, so calling this function makes no window; a test that runs an opener deletes the
    // window it got. QMap sorts by key, which makes the names, and so the test rows, come in
    // alphabetical order rather than in the order written here.
    static const QMap<QString, WindowOpener> windows{
        {QStringLiteral("treatment card"), [](QWidget *, const Data::Appoint &visit) -> QWidget * { return openToothDialog(visit); }},
        {QStringLiteral("bill editor"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             // Type and payor are set before the editor is made because the bill goes in through
             // the constructor; there is no later call here that could change it.
             Data::Bill bill;
             bill.setType(1);
             bill.setPayor(Data::Bill::PatientPayor);
             return new BillDialog(visit, bill, true, false, main);
         }},
        {QStringLiteral("pay window"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * { return new BillPayDialog(visit, main); }},
        {QStringLiteral("quick bill"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new BillQuickDialog(main); }},
        {QStringLiteral("visit document"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             // The bracketed word is a placeholder in the document's text, so the window opens on
             // a text with something to fill in.
             Data::Document document;
             document.setTitle(QStringLiteral("Teatis"));
             document.setText(QStringLiteral("Patsient [patientName]"));
             return new DocumentDialog(unsigned(visit.patientId()), document, main);
         }},
        {QStringLiteral("patient card"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             // The patient card and the visit window take their record in a second call after the
             // constructor, so the opener has to do both steps before it hands the window over.
             auto *card = new PatientDialog(main);
             card->setPatient(visit.appPat(), false, false);
             return card;
         }},
        {QStringLiteral("visit"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             auto *dialog = new AppointDialog(main);
             dialog->setAppoint(visit, QModelIndex());
             return dialog;
         }},
        {QStringLiteral("referral"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * { return new DirectiveDialog(visit, Data::Directive(), main); }},
        {QStringLiteral("national referral"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             return Zuvelo::openReferralCreation(main, visit.appPat(), {});
         }},
        {QStringLiteral("attendance certificate"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * { return new ProofDialog(visit, Data::Proof(), main); }},
        {QStringLiteral("sick leave"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * { return new TVLDialogNew(Data::TVL(), visit, main); }},
        {QStringLiteral("gift card"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             // The gift card window takes its sale as a payment already filled with clinic, date,
             // type, direction and patient. The clinic is read each time the opener runs, which is
             // after initTestCase has logged in; a run before the login would have no session
             // clinic to give.
             Data::BillPayment sale;
             sale.setClinicId(quint16(Socket::clinic().id()));
             sale.setDate(visit.appDate());
             sale.setBillType(4);
             sale.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
             sale.setPatientId(visit.patientId());
             return new GiftCardDialog(sale, main);
         }},
        {QStringLiteral("payment contract"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             return new ContractsWidget(visit.appPat(), Data::Contract(), false, main);
         }},
        {QStringLiteral("payer company"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new CompanyDialog(main); }},
        {QStringLiteral("notice to a colleague"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             return new NotificationWidget(main, uint(visit.patientId()));
         }},
        {QStringLiteral("referral answer"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * {
             auto *dialog = new DirectiveAnswerDialog(main);
             dialog->setDirectiveAnswer(Data::DirectiveAnswer());
             return dialog;
         }},
        {QStringLiteral("e-consultation answer"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * {
             // The dialog needs its two managers at construction and they need the client, so the
             // client is made first and without a parent. It becomes the dialog's child
             // afterwards, and deleting the dialog then deletes the client with it.
             auto *client = new Zuvelo::MedicalRecordManagerClient;
             auto *dialog = new Zuvelo::EConsultAnswerCreationDialog(new Zuvelo::ReferralAnswerStateManager(client, client),
                                                                     new Zuvelo::ReferralAnswerQueryManager(client, client), main);
             client->setParent(dialog);
             return dialog;
         }},
        {QStringLiteral("prescription"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * { return new RecipeDialog(visit, Data::Recipe(), main); }},
        {QStringLiteral("bill e-mail"),
         [](QWidget *main, const Data::Appoint &visit) -> QWidget * {
             Data::Bill bill;
             bill.setType(1);
             bill.setPatient(visit.appPat());
             // The attachment is just the opening bytes of a PDF. The test opens the mail window
             // and never sends, so it needs no complete document.
             return new BillMailDialog(bill, QByteArray("%PDF-1.4"), main);
         }},
        {QStringLiteral("broadcast message"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new BroadcastMessageDialog(main); }},
        {QStringLiteral("messages"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new CommunicationWindow(main); }},
        {QStringLiteral("materials"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new MaterialsDialog(main); }},
        {QStringLiteral("money files"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new ImportExportWindow(main); }},
        {QStringLiteral("slot reservation"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new ReserveSlots(main, Data::Reserved(), true); }},
        {QStringLiteral("work schedule profile"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new WorkProfile(Data::WorkScheduleProfile(), main); }},
        {QStringLiteral("time slot note"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new TimeSlotNote(Data::WorkScheduleTimeSlotNote(), main); }},
        {QStringLiteral("own settings"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new UserSettingsDialog(main); }},
        {QStringLiteral("settings"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new SettingsDialog(main); }},
        {QStringLiteral("address rules"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new IpAccessDialog(main); }},
        {QStringLiteral("e-health settings"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new EtervisSettings(main); }},
        {QStringLiteral("e-health documents"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new EtervisList(main); }},
        {QStringLiteral("manager"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new ManagerDialog(main); }},
        {QStringLiteral("bills"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new BillAdminDialog(main); }},
        {QStringLiteral("picture editor"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new PicturesDialog(QMap<quint8, Data::Tooth *>(), main); }},
        {QStringLiteral("Fund's order"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new RTAOrder(main); }},
        {QStringLiteral("Fund's contract"), [](QWidget *main, const Data::Appoint &) -> QWidget * { return new RTAContract(main); }},
        {QStringLiteral("prosthetics order"),
         [](QWidget *main, const Data::Appoint &) -> QWidget * { return new HKProteesOrder(false, main); }},
    };
    return windows;
}

// The bar's background as it is drawn, a few pixels in from its border.
QImage barCorner(QWidget *window, const LinkStateBar *bar)
{
    // The bar's geometry is relative to its parent, while grab() takes the window's coordinates;
    // the two agree because the bar sits directly in the window. For a bar at (0, 0) this takes
    // pixels 3 to 6 in both directions. At a device pixel ratio of 1 the result is 4 by 4, the
    // size of the image it is compared with.
    const QRect corner(bar->geometry().topLeft() + QPoint(3, 3), QSize(4, 4));
    return window->grab(corner).toImage();
}

// One program, one login and one server serve all the rows here, because starting them for each
// window would be slow. The price is shared state: a test that stops the server or changes the
// session window's bar has to put it back, and cleanup() does so when the test stopped halfway.
class TestLinkStateWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void savingWindowTellsOfTheLostLink_data();
    void savingWindowTellsOfTheLostLink();
    void aWindowOpenedDuringTheLossTellsOfIt();
    void theBarKeepsTheWindowsSize_data();
    void theBarKeepsTheWindowsSize();

private:
    // A pair: stopServing() takes the server off its port and notes how far the session had come,
    // and serveAgain() puts it back on the same port. The server thread and its data live on in
    // between, so the demo visit is still there after the reconnect.
    void stopServing();
    void serveAgain();

    std::unique_ptr<TestHome> m_home;
    // Filled by the hook that initTestCase sets, while the program starts its link, not by an
    // assignment in this class.
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
    Data::Appoint m_visit;
    // Noted once after the first start. The client goes on trying the address it logged in to, so
    // the server has to return to exactly this port.
    quint16 m_port = 0;
    // True from stopServing() until the server listens again; it tells cleanup() which of its two
    // repairs is needed.
    bool m_stopped = false;
    // The session window's load count when the server went away. A higher count later means that a
    // login after the loss has gone through.
    int m_loadsAtStop = 0;
};

} // namespace

// The order matters: the test home comes before the first setting is written, the setting before
// the program starts, and the port and the visit are asked for after the login, when the server
// exists. If a check fails here, Qt Test runs none of the test functions.
void TestLinkStateWindows::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    // The keep-alive tick reconnects; every second, so that a test waits for little.
    Settings().setValue(QStringLiteral("Server/timeout"), 1);
    ApplicationSeams seams;
    // The hook gets the member itself, not a copy, so the server it makes can be reached through
    // m_server below.
    seams.beforeLinkStart = wholeStandInStart(m_server);
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    m_port = m_server->port();
    // The visit's patient must have a personal code, since the same visit is used for every window
    // in the map, the e-health ones included. An id of 0 means that the demo data held no such
    // visit.
    m_visit = demoVisitOf(m_server.get(), [](const Data::Patient &patient) { return !patient.patientCode().isEmpty(); });
    QVERIFY(m_visit.id() != 0);
    // Answers the treatment card's closing question with yes in place of a dialog. Without it a
    // question could wait for a user who is not there. The hook is static, so cleanupTestCase
    // takes it away again.
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
}

// The server goes before the program that talks to it, and the home goes last, when nothing that
// ran in it is left.
void TestLinkStateWindows::cleanupTestCase()
{
    ToothDialog::setCloseQuestionRun(nullptr);
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

void TestLinkStateWindows::cleanup()
{
    // A failed test leaves the next one a served link and a bar that tells of none lost.
    MainWindow *main = (*m_run)->sessionWindow();
    // theBarKeepsTheWindowsSize sets the bar to the lost state by hand while the server is still
    // up. If it fails in between, no reconnect would ever correct the bar, so it is told here.
    // After a test that passed, this changes nothing.
    if (!m_stopped) {
        main->linkStateBar()->showLinkState(int(Socket::Connected));
        return;
    }
    // Listening again is not enough: the next test notes the load count at its start, and a login
    // that arrived after that would upset its count. So the wait is for a load beyond the one
    // noted at the stop.
    serveAgain();
    QTRY_VERIFY_WITH_TIMEOUT(main->sessionLoads() > m_loadsAtStop, 30000);
}

void TestLinkStateWindows::stopServing()
{
    m_stopped = true;
    // Read before the connections are cut, so that no later login can be counted as one from
    // before the loss.
    m_loadsAtStop = (*m_run)->sessionWindow()->sessionLoads();
    // The server stops listening first and cuts its connections second. The other way round, a
    // client could reconnect in the gap and the loss might pass unseen.
    m_server->run([](DevServer &server, Store &) {
        server.close();
        server.cutConnections();
    });
}

void TestLinkStateWindows::serveAgain()
{
    bool listening = false;
    // The flag is a local captured by reference and read on the next line, so this relies on run()
    // coming back after the lambda has finished.
    m_server->run([&](DevServer &server, Store &) { listening = server.listen(QHostAddress::LocalHost, m_port); });
    // A failed check leaves this helper, not the test that called it. It also skips the line
    // below, so m_stopped stays true and cleanup() tries once more.
    QVERIFY(listening);
    m_stopped = false;
}

// The rows come from the map's keys, so a window added to savingWindows() is tested with no change
// here.
void TestLinkStateWindows::savingWindowTellsOfTheLostLink_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : savingWindows().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestLinkStateWindows::savingWindowTellsOfTheLostLink()
{
    QFETCH(QString, window);
    MainWindow *main = (*m_run)->sessionWindow();
    // The name is a key of the map, so the opener is there; an unknown name would give an empty
    // function, and calling that throws. QPointer turns null if the window is deleted early, which
    // makes the delete at the end harmless in that case.
    QPointer<QWidget> shown = savingWindows().value(window)(main, m_visit);
    QVERIFY(shown);
    QVERIFY(LinkStateWindows::isSavingWindow(shown));
    shown->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    LinkStateBar *bar = LinkStateWindows::barOf(shown);
    QVERIFY(bar);
    QVERIFY(bar->isHidden());
    // Taken while the bar is hidden, as the measure for both later checks: moved down by the bar's
    // height during the loss, and back to this top afterwards.
    const QRect contents = shown->contentsRect();
    const int loads = main->sessionLoads();

    // The server goes away: within seconds the window says so, as the session window does.
    stopServing();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    // Just the opening sentence is spelled out. The whole text is compared with the session
    // window's bar below, so the rest can change without a change here.
    QVERIFY2(bar->text().startsWith(QStringLiteral("Ühendus Zuvelo serveriga katkenud! Palun kontrollige internetiühendust.")),
             qPrintable(bar->text()));
    QCOMPARE(bar->text(), main->linkStateBar()->text());
    QCOMPARE(bar->styleSheet(), main->linkStateBar()->styleSheet());
    // Along the whole top edge, with the window's own contents moved below it, none covered.
    QCOMPARE(bar->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(bar->width(), shown->width());
    QVERIFY(bar->height() > 0);
    // The room for the bar comes out of the window's contents rectangle: with contents starting at
    // 0 and a bar 30 pixels high, they must now start at 30.
    QCOMPARE(shown->contentsRect().top(), contents.top() + bar->height());
    // Direct children alone, because their geometry has the same origin as the bar's; a deeper
    // child's is relative to its own parent. Hidden children cover nothing, and a child that is a
    // window of its own has screen coordinates, so both are passed over.
    for (QWidget *child : shown->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != bar && child->isVisible() && !child->isWindow())
            QVERIFY2(!child->geometry().intersects(bar->geometry()), qPrintable(child->objectName()));
    }
    // What the window shows there is the bar's own colour.
    QImage expected(4, 4, QImage::Format_ARGB32);
    expected.fill(QColor(255, 222, 117));
    const QString differs = ImageCompare::difference(barCorner(shown, bar), expected);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));

    // Back again: the automatic login, and the window shows all of its own contents again.
    serveAgain();
    // Exactly one load more than before the loss: the automatic login must bring the session back
    // once, not several times.
    QTRY_VERIFY_WITH_TIMEOUT(main->sessionLoads() == loads + 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 10000);
    QCOMPARE(shown->contentsRect().top(), contents.top());
    delete shown;
}

// A window opened while the link is down tells of the loss from its first paint.
void TestLinkStateWindows::aWindowOpenedDuringTheLossTellsOfIt()
{
    MainWindow *main = (*m_run)->sessionWindow();
    const int loads = main->sessionLoads();
    stopServing();
    // The window is opened only after the session window has registered the loss. Opened earlier,
    // it would just repeat the case of the test above.
    QTRY_VERIFY_WITH_TIMEOUT(main->linkStateBar()->lostAt().isValid(), 5000);
    QPointer<QWidget> card = savingWindows().value(QStringLiteral("patient card"))(main, m_visit);
    card->showMaximized();
    LinkStateBar *bar = LinkStateWindows::barOf(card);
    QVERIFY(bar);
    // A plain check with no waiting: a bar that appeared some moments after the window would fail
    // here.
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), main->linkStateBar()->text());
    serveAgain();
    QTRY_VERIFY_WITH_TIMEOUT(main->sessionLoads() == loads + 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 10000);
    delete card;
}

void TestLinkStateWindows::theBarKeepsTheWindowsSize_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("fixed");
    // A window the user sizes keeps its size, its contents moved down within it; one whose
    // layout fixes its size grows by the bar, and back.
    QTest::newRow("patient card, sized by the user") << QStringLiteral("patient card") << false;
    QTest::newRow("gift card, of a fixed size") << QStringLiteral("gift card") << true;
}

void TestLinkStateWindows::theBarKeepsTheWindowsSize()
{
    QFETCH(QString, window);
    QFETCH(bool, fixed);
    MainWindow *main = (*m_run)->sessionWindow();
    QPointer<QWidget> shown = savingWindows().value(window)(main, m_visit);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Puts the window 40 pixels wider and 20 higher than its minimum, so that its size and its
    // minimum differ and the checks below can tell which of them the bar changed.
    if (!fixed)
        shown->resize(shown->minimumSize().width() + 40, shown->minimumSize().height() + 20);
    // Makes sure the row still describes the window: if the layout's size constraint is changed,
    // this fails instead of the size checks further down.
    QCOMPARE(shown->layout()->sizeConstraint() == QLayout::SetFixedSize, fixed);
    // Layouts settle through posted events. They are delivered here and after each change of the
    // bar, so that the sizes read are final ones.
    QCoreApplication::sendPostedEvents();
    const QSize size = shown->size();
    const QSize minimum = shown->minimumSize();
    LinkStateBar *bar = LinkStateWindows::barOf(shown);
    QVERIFY(bar);

    // The session window's bar is the one state the windows follow.
    main->linkStateBar()->showLinkState(int(Socket::Disconnected));
    QVERIFY(bar->isVisible());
    QCoreApplication::sendPostedEvents();
    QVERIFY(bar->height() > 0);
    // With a bar 30 pixels high, a fixed window of 400 by 300 becomes 400 by 330, while a window
    // sized by the user stays as it was.
    QCOMPARE(shown->size(), fixed ? size + QSize(0, bar->height()) : size);
    // A fixed window's minimum grows along with its size, so the minimum is compared here for the
    // other kind alone; once the bar is gone it is compared for both.
    if (!fixed)
        QCOMPARE(shown->minimumSize(), minimum);
    QCOMPARE(bar->width(), shown->width());

    main->linkStateBar()->showLinkState(int(Socket::Connected));
    QVERIFY(bar->isHidden());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(shown->size(), size);
    QCOMPARE(shown->minimumSize(), minimum);
    delete shown;
}

// The variant without an application object, because AppRun starts the program's own in
// initTestCase.
QTEST_APPLESS_MAIN(TestLinkStateWindows)
#include "tst_linkstatewindows.moc"
