// The whole program against the demo practice, the doctor's own documents and settings: her own
// data saved and read again keep her visit profiles and her place in the calendar; a prescription
// the practice server refuses says why; an attendance certificate is listed as soon as it is
// saved; a health-record page that nothing on the computer opens is said so.

#include "tests/app/apptesting.h"
#include "tests/app/cardtesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/anamnesis/proofdialog.h"
#include "client/src/app/mainwindow.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/patientreferralsdialog.h"
#include "client/src/settings/settings.h"
#include "client/src/tooth/digiluguwidget.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/usersettings/usersettingsdialog.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/healthrecord.h"
#include "devserver/medicalrecords.h"
#include "devserver/stylesheets.h"
#include "devserver/patientdocuments.h"
#include "devserver/patients.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/store.h"
#include "devserver/users.h"
#include "devserver/xtee.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// What the calendar reads of a doctor: her profiles and the clinics she works in.
QStringList calendarFacts(quint16 doctor)
{
    QStringList facts;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT profile FROM DoctorList WHERE id = ?"));
    query.addBindValue(doctor);
    if (query.exec() && query.next())
        facts << QStringLiteral("profile ") + query.value(0).toString();
    query.prepare(QStringLiteral("SELECT clinicId FROM DoctorClinicList WHERE userId = ? ORDER BY clinicId"));
    query.addBindValue(doctor);
    if (query.exec()) {
        while (query.next())
            facts << QStringLiteral("clinic ") + query.value(0).toString();
    }
    return facts;
}

int rows(QWidget *panel, const char *view)
{
    QAbstractItemModel *model = namedChild<QTreeView>(panel, view)->model();
    return model ? model->rowCount() : -1;
}

} // namespace

class TestDoctorDocuments : public QObject
{
    Q_OBJECT

private slots:
    void savedAsShownAndSaidWhenNot();
};

void TestDoctorDocuments::savedAsShownAndSaidWhenNot()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = cardPracticeStart(server, [](DevServer &stand, Store &store) {
        installUsers(stand);
        installPrescriptions(stand);
        addDemoPatientDocuments(stand);
        installProofs(stand);
        installXtee(stand);
        installHealthRecord(stand);
        installMedicalRecords(stand);
        // The doctor has her licence: prescriptions are hers to write.
        Data::User mari = store.user(2);
        mari.setLicense("D12345");
        store.saveUser(mari, QByteArray());
    });
    AppRun run({}, seams, false);
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    const quint16 doctor = quint16(Socket::user().id());
    QVERIFY(doctor != 0);
    auto *main = qobject_cast<MainWindow *>(run->mainWindow());
    QVERIFY(main);

    // "Minu andmed": the phone changed and saved; the profiles stay as they were.
    QTRY_VERIFY(calendarFacts(doctor).contains(QStringLiteral("profile A66,A36")));
    const QStringList calendarBefore = calendarFacts(doctor);
    main->statusBarAction(main->form()->actionUserSettings);
    auto *settings = main->findChild<UserSettingsDialog *>();
    QVERIFY(settings);
    auto *profiles = namedChild<QListView>(settings, "userProfileInput");
    QTRY_COMPARE(profiles->selectionModel()->selectedIndexes().size(), 2);
    namedChild<QToolButton>(settings, "userChange")->click();
    namedChild<QLineEdit>(settings, "userPhoneInput")->setText(QStringLiteral("5551234"));
    namedChild<QLineEdit>(settings, "userEmailInput")->setText(QStringLiteral("mari@kliinik.ee"));
    auto *speciality = namedChild<QComboBox>(settings, "userSpecialityInput");
    if (speciality->currentIndex() < 0)
        speciality->setCurrentIndex(0);
    namedChild<QToolButton>(settings, "userSave")->click();
    QTRY_COMPARE(namedChild<QLabel>(settings, "userStatusLabel")->text(), QStringLiteral("Salvestamine õnnestus"));
    Data::User stored;
    server->run([&](DevServer &, Store &store) { stored = store.user(2); });
    QCOMPARE(stored.phone(), QStringLiteral("5551234"));
    QCOMPARE(stored.param(QStringLiteral("profile")).toString(), QStringLiteral("A66,A36"));
    QCOMPARE(calendarFacts(doctor), calendarBefore);
    // Read again when the window opens anew.
    settings->close();
    QTRY_VERIFY(!main->findChild<UserSettingsDialog *>());
    main->statusBarAction(main->form()->actionUserSettings);
    settings = main->findChild<UserSettingsDialog *>();
    QVERIFY(settings);
    profiles = namedChild<QListView>(settings, "userProfileInput");
    QTRY_COMPARE(profiles->selectionModel()->selectedIndexes().size(), 2);
    QCOMPARE(namedChild<QLineEdit>(settings, "userPhoneInput")->text(), QStringLiteral("5551234"));
    settings->close();

    // The documents of a visit of hers.
    const Data::Appoint visit = todaysVisitInChair(server.get(), doctor);
    QVERIFY(visit.appId() != 0);
    DocumentsWidget panel;
    panel.setAppoint(visit);
    panel.sendRequests();
    QTRY_VERIFY(rows(&panel, "proofView") >= 0);

    // An attendance certificate is listed right after its save.
    const int certificates = rows(&panel, "proofView");
    DocumentsWidget::setEditorRun([](QDialog *dialog) {
        auto *proof = qobject_cast<ProofDialog *>(dialog);
        if (!proof)
            return int(QDialog::Rejected);
        proof->show();
        QTest::qWaitFor([proof] { return !namedChild<QLineEdit>(proof, "patientFirst")->text().isEmpty(); }, 10000);
        namedChild<QLineEdit>(proof, "output")->setText(QStringLiteral("Tallinna Kool"));
        proof->findChild<QAction *>(QStringLiteral("actionSave"))->trigger();
        QTest::qWaitFor([proof] { return proof->result() == QDialog::Accepted; }, 10000);
        return proof->result();
    });
    panel.on_proofAddButton_clicked();
    DocumentsWidget::setEditorRun({});
    QTRY_COMPARE(rows(&panel, "proofView"), certificates + 1);

    // A prescription the practice server refuses: its reason is shown.
    server->run([](DevServer &stand, Store &) { PrescriptionBook::of(stand)->failSaves = 1; });
    const int boxes = run.notifier.boxes.size();
    {
        RecipeDialog recipe(visit, Data::Recipe());
        // The demo doctor's stored speciality, kept through her own settings' save above.
        QCOMPARE(namedChild<QLineEdit>(&recipe, "inputDoctorSpeciality")->text(), QStringLiteral("E300"));
        namedChild<QLineEdit>(&recipe, "inputDiagnosisCode")->setText(QStringLiteral("K02.1"));
        namedChild<QRadioButton>(&recipe, "recipeTypeEx")->click();
        namedChild<QLineEdit>(&recipe, "ravikuuripikkus")->setText(QStringLiteral("5"));
        namedChild<QTextEdit>(&recipe, "drugExText")->setPlainText(QStringLiteral("Salv"));
        namedChild<QTextEdit>(&recipe, "textDosage")->setPlainText(QStringLiteral("Õhtul"));
        namedChild<QLineEdit>(&recipe, "inputTotal")->setText(QStringLiteral("1"));
        recipe.on_recipeSave_clicked();
        QTRY_VERIFY(run.notifier.boxes.size() > boxes);
    }
    QCOMPARE(run.notifier.boxes.at(boxes).text,
             QStringLiteral("Viga retsepti salvestamisel serverisse!\nPalun proovige uuesti.\n\nSalvestamine ebaõnnestus"));

    // A sent referral of the national medical record reopens: its style sheet comes from the
    // installation's allowed host, over the installation's own authority.
    StylesheetServer sheets;
    const QDir authority(DevServerThread::certificateFolder());
    QVERIFY(sheets.loadCertificate(authority.filePath(QStringLiteral("server.crt")),
                                   authority.filePath(QStringLiteral("server.key"))));
    QVERIFY(sheets.listen(QHostAddress::LocalHost, 0));
    SettingsSystem().setValue(QStringLiteral("MedicalRecord/stylesheetHosts"), QStringLiteral("localhost"));
    const QString patientCode = QString::fromLatin1(visit.appPat().patientCode());
    QVERIFY(!patientCode.isEmpty());
    server->run([&](DevServer &stand, Store &) {
        MedicalRecords *records = MedicalRecords::of(stand);
        records->styleSheetUrl = QStringLiteral("https://localhost:%1/xsl/cda.xsl").arg(sheets.serverPort());
        MedicalRecords::Referral sent = records->referrals().first();
        sent.extension = QStringLiteral("7001");
        QJsonObject body = sent.body;
        QJsonObject person = body.value(QStringLiteral("patient")).toObject();
        QJsonObject document = person.value(QStringLiteral("idDocument")).toObject();
        document.insert(QStringLiteral("idCode"), patientCode);
        person.insert(QStringLiteral("idDocument"), document);
        body.insert(QStringLiteral("patient"), person);
        sent.body = body;
        records->putReferral(sent);
    });
    static QList<QUrl> presented;
    presented.clear();
    UrlHandler::setDesktopOpener([](const QUrl &url) {
        presented << url;
        return true;
    });
    // The patient's referrals open modally: the list is worked from inside its loop.
    int shownBefore = run.notifier.boxes.size();
    bool opened = false;
    QStringList otherWindows;
    QPointer<Zuvelo::PatientReferralsDialog> referrals;
    auto *poll = new QTimer(&panel);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, &panel, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *list = qobject_cast<Zuvelo::PatientReferralsDialog *>(modal))
            referrals = list;
        else if (modal && referrals && modal->inherits("Zuvelo::LoadingDialog"))
            return; // the presentation's own wait
        else if (modal && referrals) {
            // A window of its own in between (the error window of a presentation that failed).
            otherWindows << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        if (!referrals || QApplication::activeModalWidget() != referrals)
            return;
        auto *table = referrals->findChild<QTableView *>(QStringLiteral("tableView_referrals"));
        if (!table || !table->model() || table->model()->rowCount() == 0)
            return;
        if (!opened) {
            opened = true;
            shownBefore = run.notifier.boxes.size();
            table->selectRow(0);
            referrals->findChild<QPushButton *>(QStringLiteral("button_openReferral"))->click();
            return;
        }
        // Ended once the page was handed out or something told why not.
        if (!presented.isEmpty() || run.notifier.boxes.size() > shownBefore || !otherWindows.isEmpty()) {
            poll->stop();
            referrals->reject();
        }
    });
    poll->start();
    panel.openReferrals();
    delete poll;
    QVERIFY(opened);
    QVERIFY2(otherWindows.isEmpty(), qPrintable(otherWindows.join(QLatin1Char(' '))));
    QCOMPARE(presented.size(), 1);
    QVERIFY(presented.first().toLocalFile().endsWith(QLatin1String(".html")));
    QCOMPARE(run.notifier.boxes.size(), shownBefore);
    UrlHandler::setDesktopOpener(nullptr);

    // The treatment card of a patient with a prescription counts it in its side menu.
    Data::Appoint withPrescription = visit;
    server->run([&](DevServer &, Store &store) { withPrescription.setAppPat(storedPatient(store, 1)); });
    QPointer<ToothDialog> card = openCardOnDiary(withPrescription);
    QVERIFY(card);
    auto *cardPanel = card->findChild<DocumentsWidget *>();
    QVERIFY(cardPanel);
    QTRY_VERIFY(rows(cardPanel, "recipesView") > 0);
    QTRY_COMPARE(namedChild<QLabel>(card, "activeRecipesLabel")->text(), QString::number(rows(cardPanel, "recipesView")));
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });
    card->close();
    QTRY_VERIFY(card.isNull());
    ToothDialog::setCloseQuestionRun(nullptr);

    // The time-critical data of the health record, with no program on the computer to show it.
    static QList<QUrl> handed;
    handed.clear();
    UrlHandler::setDesktopOpener([](const QUrl &url) {
        handed << url;
        return false;
    });
    // The window reached from the card, with the demo patient whose record the stand-in's health
    // service holds; it may delete itself when closed.
    QPointer<DigiluguWidget> record = new DigiluguWidget(main);
    Data::Patient patient;
    server->run([&](DevServer &, Store &store) { patient = storedPatient(store, 1); });
    record->setPatient(patient);
    record->show();
    const int before = run.notifier.boxes.size();
    record->on_timeCriticalButton_clicked();
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(run.notifier.boxes.size(), before + 1);
    QCOMPARE(run.notifier.boxes.last().text,
             QStringLiteral("Faili ei õnnestunud avada: arvutis pole programmi, mis seda näitaks.\n")
                 + handed.first().toLocalFile());
    QVERIFY(QFile::exists(handed.first().toLocalFile()));
    record->close();
    // The page with the patient's data goes with the window.
    QVERIFY(!QFile::exists(handed.first().toLocalFile()));
    delete record.data();
    UrlHandler::setDesktopOpener(nullptr);
    server.reset();
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestDoctorDocuments)
#include "tst_doctordocuments.moc"
