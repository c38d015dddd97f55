// The whole program against the stand-in server when the server goes away under an open
// session and comes back: the window tells of the lost link, the automatic login refills the
// shared lists, and neither the open patient card nor the calendar lose what they showed.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/linkstatebar.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/calendar/calendar.h"
#include "client/src/cache/doctorstreemodel.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/settings/settings.h"
#include "data/stream/requesttype.h"
#include "devserver/demodata.h"
#include "devserver/patients.h"
#include "devserver/store.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSystemTrayIcon>

namespace {

Data::Patient storedPatient(DevServerThread *server, quint32 id)
{
    Data::Patient found;
    server->run([&](DevServer &, Store &store) {
        QSqlQuery query(store.database());
        query.prepare(QStringLiteral("SELECT record FROM patients WHERE id=?"));
        query.bindValue(0, id);
        if (query.exec() && query.next())
            found.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
    });
    return found;
}

QString shown(PatientDialog *card, const char *box)
{
    return card->findChild<QComboBox *>(QLatin1String(box))->currentText();
}

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void sessionSurvivesAReconnect_data();
    void sessionSurvivesAReconnect();
    void stoppedServerShowsSoon();
};

void TestReconnect::sessionSurvivesAReconnect_data()
{
    QTest::addColumn<QString>("cell");
    QTest::newRow("phone changed") << "58000009";
    QTest::newRow("nothing changed") << "";
}

void TestReconnect::sessionSurvivesAReconnect()
{
    QFETCH(QString, cell);
    TestHome home;
    // The keep-alive tick reconnects; every second, so that the test need not wait long.
    Settings().setValue(QStringLiteral("Server/timeout"), 1);
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = demoPracticeStart(server, [](DevServer &server, Store &store) {
        Data::User second;
        second.setId(5);
        second.setUserName(QStringLiteral("liis"));
        second.setFirstName(QStringLiteral("Liis"));
        second.setLastName(QStringLiteral("Lepp"));
        second.setLevel(Data::User::DoctorLevel);
        store.addUser(second, QStringLiteral("zuvelo"));
        installPatients(server);
    });
    AppRun run({}, seams, false);
    // Like most Linux desktops: no tray to show notices in.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    MainWindow *window = run->sessionWindow();
    Ui::MainWindow *form = window->form();
    QCOMPARE(window->sessionLoads(), 1);
    QVERIFY(!window->linkStateBar()->isVisible());

    // Another clinic, another day, and every doctor instead of the user's own week.
    const int otherClinic = form->comboClinicId->findData(3, Qt::UserRole);
    QVERIFY(otherClinic >= 0);
    form->comboClinicId->setCurrentIndex(otherClinic);
    window->setClinicId();
    const QDate day = form->schedulerCalendar->selectedDate().addDays(2);
    form->schedulerCalendar->setSelectedDate(day);
    DoctorsTreeModel *tree = window->doctorsTreeModel();
    QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Kõik arstid"));
    form->groupDoctorsTreeView->selectionModel()->select(tree->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // By name: the demo's Kuusk, the test's Lepp, Maasikas.
    const QStringList doctors{QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("2")};
    QCOMPARE(form->calendar->doctorIds(), doctors);
    QCOMPARE(form->calendar->date(), day);

    // Mari Tamm's card: Harju maakond, Tallinn, her doctor Maasikas Mari.
    auto *card = new PatientDialog(window);
    Data::Patient tamm;
    tamm.setCommonId(1);
    card->setPatient(tamm, false, false);
    card->show();
    QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("lastName"))->text(), QStringLiteral("Tamm"));
    QCOMPARE(shown(card, "state"), QStringLiteral("Harju maakond"));
    QCOMPARE(shown(card, "city"), QStringLiteral("Tallinn"));
    QCOMPARE(shown(card, "doctor"), QStringLiteral("Maasikas Mari"));

    // The server stops: the window says so, with the time of the loss, while it retries.
    const quint16 port = server->port();
    server->run([](DevServer &server, Store &) {
        server.close();
        server.cutConnections();
    });
    QTRY_VERIFY_WITH_TIMEOUT(window->linkStateBar()->isVisible(), 10000);
    QVERIFY(window->linkStateBar()->lostAt().isValid());
    QVERIFY(window->linkStateBar()->text().startsWith(QStringLiteral("Ühendus Zuvelo serveriga katkenud!")));
    QVERIFY(window->linkStateBar()->text().contains(window->linkStateBar()->lostAt().toString(QStringLiteral("HH:mm:ss"))));
    QVERIFY(window->linkStateBar()->geometry().bottom() <= form->calendar->geometry().top());
    const QString shot = qEnvironmentVariable("ZUVELO_LINKSTATE_SHOT");
    if (!shot.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(window->linkStateBar()->text().contains(QStringLiteral("Loon ühendust")), 10000);
        card->hide();
        window->showNormal();
        window->resize(1400, 860);
        QCoreApplication::processEvents();
        window->grab().save(shot);
        card->show();
    }

    // Back again: the automatic login loads the session anew under the open windows.
    bool listening = false;
    server->run([&](DevServer &server, Store &) { listening = server.listen(QHostAddress::LocalHost, port); });
    QVERIFY(listening);
    QTRY_VERIFY_WITH_TIMEOUT(window->sessionLoads() == 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->linkStateBar()->isVisible(), 10000);
    bool told = false;
    for (ToastWidget *toast : window->findChildren<ToastWidget *>()) {
        for (QLabel *label : toast->findChildren<QLabel *>())
            told = told || label->text() == QStringLiteral("Ühendus Zuvelo serveriga taastunud!");
    }
    QVERIFY(told);
    QCOMPARE(form->comboClinicId->currentData(Qt::UserRole).toInt(), 3);
    QCOMPARE(run->clinic().id(), 3);
    QCOMPARE(form->schedulerCalendar->selectedDate(), day);
    QCOMPARE(form->calendar->date(), day);
    QCOMPARE(form->calendar->doctorIds(), doctors);

    // The card shows the patient's values again, and a save keeps them.
    QTRY_COMPARE(shown(card, "state"), QStringLiteral("Harju maakond"));
    QTRY_COMPARE(shown(card, "city"), QStringLiteral("Tallinn"));
    QTRY_COMPARE(shown(card, "doctor"), QStringLiteral("Maasikas Mari"));
    card->findChild<QPushButton *>(QStringLiteral("editButton"))->click();
    QVERIFY(card->isEditing());
    if (!cell.isEmpty()) {
        auto *edit = card->findChild<QLineEdit *>(QStringLiteral("cell"));
        edit->clear();
        QTest::keyClicks(edit, cell);
    }
    card->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    QVERIFY(!card->isVisible());
    const Data::Patient stored = storedPatient(server.get(), 1);
    QCOMPARE(stored.state(), quint16(1));
    QCOMPARE(stored.city(), quint16(4));
    QCOMPARE(stored.doctorId(), quint16(2));
    QCOMPARE(QString::fromUtf8(stored.cell()), cell.isEmpty() ? QStringLiteral("51234567") : cell);
    server.reset(); // while the application's loop still runs
}

// The server stops without closing anything (a hung process, a network path that dropped): the
// idle session's window shows the lost link within seconds, not at the next save.
void TestReconnect::stoppedServerShowsSoon()
{
    DemoSession session;
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(session.logIn(QStringLiteral("mari")));
    MainWindow *window = run->sessionWindow();
    LinkStateBar *bar = window->linkStateBar();
    QVERIFY(!bar->isVisible());
    server->freeze();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 5000);
    QVERIFY(bar->text().startsWith(QStringLiteral("Ühendus Zuvelo serveriga katkenud!")));
    QCOMPARE(run->socket()->linkState(), int(Socket::Disconnected));
    const QString shot = qEnvironmentVariable("ZUVELO_STOPPED_SHOT");
    if (!shot.isEmpty()) {
        window->showNormal();
        window->resize(1200, 800);
        QCoreApplication::processEvents();
        window->grab().save(shot);
    }
    server->thaw();
    server.reset(); // while the application's loop still runs
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
