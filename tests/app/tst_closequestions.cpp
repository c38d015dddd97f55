// The whole program with the stand-in: the prescription and the bill editor, closed the ways a
// user closes a window (the program's Ctrl+W "Sulge aken", Esc, the window's X), ask before
// typed input is lost, and close without a question when nothing was typed.

#include "data/records/bill.h"
#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/link/socket.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/demodata.h"
#include "devserver/patients.h"
#include "devserver/prescriptions.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Opens one dialog per data row, types into it or not, closes it in the row's way and counts the
// questions asked. The program, the server and the visit are made once in initTestCase and shared
// by the rows, so each row clears the recorded questions and ends with its dialog gone. With typed
// input the row closes twice: the answer No must keep the window, the answer Yes must let it go.
class TestCloseQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closing_data();
    void closing();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
    // Has id 0 until initTestCase finds a suitable visit; both dialogs are opened for it.
    Data::Appoint m_visit;
};

} // namespace

void TestCloseQuestions::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    ApplicationSeams seams;
    // Nothing else here assigns m_server, so this start must have filled it before m_server->run
    // is called below.
    seams.beforeLinkStart = demoPracticeStart(m_server, [](DevServer &server, Store &store) {
        installPatients(server);
        installAppointments(server);
        installBills(server);
        installBillEditorData(server);
        installPrescriptions(server);
        const QDate today = QDate::currentDate();
        // The Monday of the current week: on a Thursday dayOfWeek() is 4, and adding 1 - 4 = -3
        // days gives Monday.
        seedDemoAppointments(store, today.addDays(1 - today.dayOfWeek()));
    });
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    // A demo visit of mari's with a patient who has a personal code.
    m_server->run([this](DevServer &, Store &store) {
        const QDate today = QDate::currentDate();
        // The search starts at the same Monday as the seeding and needs the user's id, so it can
        // only follow the login.
        for (const Data::Appoint &a : doctorAppointments(store, today.addDays(1 - today.dayOfWeek()), today.addDays(14),
                                                         {quint16(Socket::user().id())})) {
            // The first match is kept: once m_visit has an id, later visits are passed over.
            // Entries without a patient or without a code do not qualify.
            if (m_visit.id() == 0 && a.appPat().id() != 0 && !a.appPat().patientCode().isEmpty())
                m_visit = a;
        }
    });
    QVERIFY(m_visit.id() != 0);
}

void TestCloseQuestions::cleanupTestCase()
{
    // The explicit resets take the server down before the program; left to member destruction, the
    // program would go first.
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

void TestCloseQuestions::closing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("typed");
    // closing() compares these texts: a window other than "Retsept" opens the bill editor, and a
    // way other than the two keys sends a close event. Rows are named like "Arve, Esc, nothing
    // typed".
    for (const char *window : {"Retsept", "Arve"}) {
        for (const char *way : {"Ctrl+W", "Esc", "X"}) {
            for (bool typed : {true, false}) {
                QTest::addRow("%s, %s, %s", window, way, typed ? "typed" : "nothing typed")
                    << QString::fromLatin1(window) << QString::fromLatin1(way) << typed;
            }
        }
    }
}

void TestCloseQuestions::closing()
{
    QFETCH(QString, window);
    QFETCH(QString, way);
    QFETCH(bool, typed);
    AppRun &run = *m_run;
    QWidget *main = run->sessionWindow();
    QDialog *dialog = nullptr;
    if (window == QLatin1String("Retsept")) {
        dialog = new RecipeDialog(m_visit, Data::Recipe(), main);
    } else {
        Data::Bill bill;
        bill.setType(Data::Bill::SalesBill);
        bill.setPayor(Data::Bill::PatientPayor);
        dialog = new BillDialog(m_visit, bill, true, false, main);
    }
    // An accepted close then deletes the dialog and the QPointer turns null, which is how the test
    // sees it closed. Without the attribute the dialog would only be hidden.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> open(dialog);
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    if (auto *recipe = qobject_cast<RecipeDialog *>(dialog)) {
        auto *diagnosis = namedChild<QLineEdit>(recipe, "inputDiagnosisCode");
        // Focus is set even when nothing is typed, because closeOnce sends its keys to the focused
        // widget.
        diagnosis->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), diagnosis);
        if (typed) {
            QTest::keyClicks(diagnosis, QStringLiteral("K02.1"));
            auto *substance = namedChild<QLineEdit>(recipe, "inputAgent");
            // Moving on takes the focus from the code field, so its editing is finished before the
            // second field is filled.
            substance->setFocus();
            QTest::keyClicks(substance, QStringLiteral("ibuprofeen"));
        }
    } else {
        auto *editor = static_cast<BillDialog *>(dialog);
        Ui::billDialog &ui = editor->form();
        // A field on a hidden tab cannot hold the keyboard focus, so its tab is brought forward
        // first.
        ui.billTab->setCurrentWidget(ui.tab_bill);
        if (typed) {
            // A new line, then a discount typed.
            QTest::mouseClick(ui.addRow2, Qt::LeftButton);
            QCOMPARE(editor->patientRows()->rowCount(), 1);
        }
        ui.patientDiscount->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), ui.patientDiscount);
        if (typed)
            QTest::keyClicks(ui.patientDiscount, QStringLiteral("5%"));
    }

    const auto closeOnce = [&] {
        // Looked up on each call, since a question asked in between may have moved the focus.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == dialog);
        if (way == QLatin1String("Ctrl+W")) {
            QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        } else if (way == QLatin1String("Esc")) {
            // A list still open under a field takes the first Esc.
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            // As the window system's close button sends it: notify, unlike sendEvent, keeps it
            // spontaneous.
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(dialog, &close);
        }
    };
    run.questions.clear();
    run.answer = QMessageBox::No;
    closeOnce();
    if (!typed) {
        // value(0) yields an empty pair when no question was asked, where first() must not be
        // called on an empty list.
        QVERIFY2(run.questions.isEmpty(), qPrintable(run.questions.value(0).second));
        QTRY_VERIFY(open.isNull());
        return;
    }
    QCOMPARE(run.questions.size(), 1);
    QVERIFY2(run.questions.first().second.startsWith(QStringLiteral("Olete muutnud andmeid")),
             qPrintable(run.questions.first().second));
    // The pointer is tested first, so a dialog already deleted is not touched.
    QVERIFY(open && dialog->isVisible());
    run.answer = QMessageBox::Yes;
    closeOnce();
    QCOMPARE(run.questions.size(), 2);
    // The deletion is carried out by the event loop, so the check is retried while events are
    // processed.
    QTRY_VERIFY(open.isNull());
}

// This main creates no application object, so nothing that needs one can run before m_run is made.
QTEST_APPLESS_MAIN(TestCloseQuestions)
#include "tst_closequestions.moc"
