// The 3D study upload window against the stand-in: chunks of 1 MiB through request 224, the
// bank's check of the patient's code on a copy made for it, the failure of every step and the
// checks of the files and the form, and the window on the clinics' screens.

#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/xray/dicom3dsubmissiondialog.h"
#include "devserver/imagebank.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/deepdicom.h"
#include "tests/support/layoutcheck.h"
#include "tests/xray/dicomfixture.h"
#include "client/src/xray/dicom3dsubmissiondialog_p.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct UploadFixture : PatientsFixture
{
    // Holds the files ct() makes and is removed with the fixture, so files of one test cannot meet
    // those of another.
    QTemporaryDir dir;
    Data::Patient patient;
    // The texts asked so far, in order. Tests compare the count to show that a batch raises one
    // question and not one for each file.
    QStringList questions;
    // Read at the moment a question comes, so a test can change it between two calls of addFiles()
    // on the same window.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    UploadFixture()
        : PatientsFixture(true)
    {
        // Both installs run inside the server's run(), where the helpers below also do their
        // reading, so the bank is touched in one place. They must come before a window sends its
        // first request.
        link->server->run([](DevServer &server, Store &) {
            installImageBank(server);
            installImageBankUploads(server);
        });
        patient = serverPatient(1);
        PicturesSession session;
        // Both answers disregard the number they are given, so the account exists whoever asks. A
        // study sent under account "PP1001" is expected in chunksThenSubmitted() with the
        // accPrefix "PP10".
        session.hasImageBankAccount = [](quint32) { return true; };
        session.imageBankAccountOf = [](quint32) { return QStringLiteral("PP1001"); };
        PicturesSession::install(session);
        // The hook keeps a pointer to this fixture. The destructor therefore has to clear it, or a
        // later question would write into a destroyed list.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return answer;
        });
    }
    ~UploadFixture()
    {
        Questions::setAsk({});
        PicturesSession::install(PicturesSession());
        // failures() cuts this limit to 400 for the held chunk. Restoring it here also works when
        // a failed check returns early from the test.
        Dicom3DSubmissionDialog::setStepTimeout(60000);
    }

    // Returns the path of the new file, or an empty string when it could not be written. Files
    // keep series "1.2.3" unless told otherwise, so they pass as one study.
    QString ct(const QString &name, qint64 size, const QByteArray &code = QByteArray(), const QByteArray &series = "1.2.3",
               const QByteArray &modality = "CT")
    {
        const QString path = dir.filePath(name);
        // A null code stands for the patient's own, which is why tests can pass {} to reach the
        // series argument. The test is isNull() and not isEmpty(), so an empty but non-null code
        // would be written as it is.
        if (!makeCtFile(path, size, code.isNull() ? patient.patientCode() : code, series, modality))
            return QString();
        return path;
    }
    NationalImageBank *bank()
    {
        NationalImageBank *found = nullptr;
        link->server->run([&](DevServer &server, Store &) { found = NationalImageBank::of(server); });
        return found;
    }
    // The list is copied within run() and returned afterwards, so the test compares a snapshot and
    // not a list the server may still append to. A stored chunk appears with its length, as in
    // "storeChunk 4000".
    QStringList tasks()
    {
        QStringList found;
        link->server->run([&](DevServer &server, Store &) { found = NationalImageBank::of(server)->tasks; });
        return found;
    }
    // Gives back a default Upload when the bank has none. It looks at the first one alone, so a
    // test has to call it before making a second session of its own.
    NationalImageBank::Upload upload()
    {
        NationalImageBank::Upload found;
        link->server->run([&](DevServer &server, Store &) {
            const auto uploads = NationalImageBank::of(server)->uploads;
            // Calling first() on an empty Qt container is not allowed, hence the check.
            if (!uploads.isEmpty())
                found = uploads.first();
        });
        return found;
    }
    // Replaces both sets at once: leaving out the second argument also lets go of what was held
    // before. A failing task is answered with a failure, a held one gets no answer, which is what
    // the time-out row needs.
    void setTasks(const QSet<QString> &failing, const QSet<QString> &held = {})
    {
        link->server->run([&](DevServer &server, Store &) {
            NationalImageBank::of(server)->failingTasks = failing;
            NationalImageBank::of(server)->heldTasks = held;
        });
    }
    // Keeps the order in which the boxes came, so a comparison with a one-item list proves both
    // the text and that nothing else of that kind was shown.
    QStringList boxes(Notifier::Kind kind) const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes) {
            if (box.kind == kind)
                texts << box.text;
        }
        return texts;
    }
};

// Submits a ready form and waits for the window's outcome: -1 when none came.
int submit(Dicom3DSubmissionDialog &window)
{
    // The choice a new window starts with is refused as "Protseduur valimata", see formErrors().
    // Index 1 is the procedure chunksThenSubmitted() finds as "Hambad koonuskimp".
    window.form()->comboBox_procedures->setCurrentIndex(1);
    // The spy has to exist before the click, since the outcome may already be signalled while
    // click() runs.
    QSignalSpy finished(&window, &Dicom3DSubmissionDialog::sessionFinished);
    window.form()->btn_submit->click();
    // QSignalSpy::wait() waits for a further signal. Without the isEmpty() check an outcome that
    // came during the click would be followed by 20 seconds of waiting and a false -1.
    if (finished.isEmpty() && !finished.wait(20000))
        return -1;
    // 1 is a study sent, 0 a failed one. More than one outcome gives -2, so a window that reports
    // twice fails both kinds of expectation.
    return finished.size() == 1 ? int(finished.first().first().toBool()) : -2;
}

// Each test below the set-up makes its own UploadFixture, so the bank's task list starts empty and
// a comparison with the whole list is possible.
class TestUpload3d : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void chunksThenSubmitted()
    {
        UploadFixture f;
        // 2621440 bytes are two and a half chunks: 1048576 + 1048576 + 524288. The 4000 bytes of
        // the small file fit in one, so both a split file and a whole one are covered.
        const QString big = f.ct(QStringLiteral("big.dcm"), 2621440);
        const QString small = f.ct(QStringLiteral("small.dcm"), 4000);
        QVERIFY(!big.isEmpty() && !small.isEmpty());
        Dicom3DSubmissionDialog window(f.patient, 7);
        window.addFiles({big, small});
        QCOMPARE(window.form()->label_fileCount->text(), QStringLiteral("2"));
        // Pictures are saved only when the variable names a folder. The orderer is there for the
        // picture alone.
        if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS")) {
            window.form()->ppDocInput->setOrderer(PildipankDoctor{"Jaan", "Kask", "D12345"});
            window.show();
            window.grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/upload3d.png"));
            // Taken away again before the study is submitted, as the check further down wants a
            // study without an "orderer" entry.
            window.form()->ppDocInput->setOrderer(std::nullopt);
        }
        QStringList queueTexts;
        // The label is read inside the signals because its text changes as the files go. When the
        // session is made it says 2 waiting and 0 sent, after the first file 1 and 1.
        connect(&window, &Dicom3DSubmissionDialog::sessionCreated, &window,
                [&] { queueTexts << window.form()->label_loadingMsg->text(); });
        connect(&window, &Dicom3DSubmissionDialog::fileSubmitted, &window, [&] {
            queueTexts << window.form()->label_loadingMsg->text();
            if (qEnvironmentVariableIsSet("ZUVELO_SCREENSHOTS") && queueTexts.size() == 2)
                window.grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/upload3d-sending.png"));
        });
        QCOMPARE(submit(window), 1);
        // Only the first two texts are compared; the signal of the second file adds one more,
        // which mid(0, 2) leaves out.
        QCOMPARE(queueTexts.mid(0, 2).join(" | "), (QStringList{QStringLiteral("<b>Saatmisel</b>: 2<br><b>Saadetud</b>: 0"),
                                          QStringLiteral("<b>Saatmisel</b>: 1<br><b>Saadetud</b>: 1")}).join(" | "));
        const QStringList tasks = f.tasks();
        QCOMPARE(tasks.first(), QStringLiteral("createSession"));
        QCOMPARE(tasks.last(), QStringLiteral("completeSession"));
        const QStringList bigChunks = {"storeChunk 1048576", "storeChunk 1048576", "storeChunk 524288", "submitToPacs"};
        const QStringList smallChunks = {"storeChunk 4000", "submitToPacs"};
        // The six tasks between createSession and completeSession are four for the big file and
        // two for the small one. Either file may go first, but the tasks of the two must not mix,
        // and a file is submitted only after its last chunk.
        QVERIFY2(tasks.mid(1, 6) == bigChunks + smallChunks || tasks.mid(1, 6) == smallChunks + bigChunks,
                 qPrintable(tasks.join(", ")));
        const NationalImageBank::Upload upload = f.upload();
        QCOMPARE(upload.state, QStringLiteral("completed"));
        QCOMPARE(upload.study.value("accPrefix").toString(), QStringLiteral("PP10"));
        QCOMPARE(upload.study.value("procedureCode").toString(), QStringLiteral("KTKPE008"));
        QCOMPARE(window.form()->comboBox_procedures->currentText(), QStringLiteral("Hambad koonuskimp"));
        QCOMPARE(upload.study.value("appointmentId").toUInt(), 7u);
        // The entry has to be absent, not just empty, when no orderer was given.
        QVERIFY(!upload.study.contains("orderer"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing all bytes shows that the three chunks were joined in the right order with
        // nothing lost at their borders.
        QCOMPARE(upload.files.value("big.dcm"), file.readAll());
        QCOMPARE(f.boxes(Notifier::Information), QStringList{QStringLiteral("Uuring edastatud")});
        QVERIFY(f.boxes(Notifier::Critical).isEmpty());
        // The window closes itself once the study is through; the test never calls close().
        QVERIFY(!window.isVisible());
    }

    void otherPatientsFileGoesAsACopy()
    {
        UploadFixture f;
        QStringList batch;
        // All three files carry the same foreign code, so that one question can cover the batch.
        for (int i = 0; i < 3; ++i)
            batch << f.ct(QStringLiteral("other%1.dcm").arg(i), 3000, "39001010004");
        QFile first(batch.first());
        QVERIFY(first.open(QIODevice::ReadOnly));
        // Kept to be compared after the submission, when the bank has been given a changed code.
        const QByteArray before = first.readAll();
        first.close();
        Dicom3DSubmissionDialog window(f.patient, 0);
        f.answer = QMessageBox::No;
        window.addFiles(batch);
        // One question for three files, and after "No" none of them is kept.
        QCOMPARE(f.questions.size(), 1);
        QVERIFY(f.questions.first().contains(QStringLiteral("(39001010004)")));
        QVERIFY(window.files().isEmpty());
        f.answer = QMessageBox::Yes;
        // The refusal is not remembered: the same batch asks again, which makes two questions in
        // all, and this time the three files go in.
        window.addFiles(batch);
        QCOMPARE(f.questions.size(), 2);
        QCOMPARE(window.files().size(), 3);
        QCOMPARE(submit(window), 1);
        // The bank got the patient's code; the file on the disk is as the device wrote it.
        const NationalImageBank::Upload upload = f.upload();
        QCOMPARE(upload.submitted.size(), 3);
        QVERIFY(upload.files.value("other0.dcm").contains(f.patient.patientCode()));
        QVERIFY(!upload.files.value("other0.dcm").contains("39001010004"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), before);
    }

    void bankRefusesAnotherPatientsCode()
    {
        // The stand-in checks what the client does: a file of another patient sent unchanged is
        // refused by the bank, and a chunk may not name a path.
        UploadFixture f;
        QObject context;
        // Sends one request of the upload type straight over the socket, with no window between,
        // so the bank's own checks are met. The task name travels as a parameter beside the
        // others, and the call returns the answer.
        auto call = [&](const QString &task, const QVariantMap &parameters) {
            Data::Request request(Data::Dicom3DSubmission, QString());
            request.setParameter(QStringLiteral("task"), task);
            for (auto it = parameters.begin(); it != parameters.end(); ++it)
                request.setParameter(it.key(), it.value());
            return f.link->socket->call(&context, request, 10000);
        };
        // Patient 1 is the one the fixture loaded, so the file made below with another code is
        // foreign to this session.
        const Data::Response created = call("createSession", {{"accPrefix", "PP10"}, {"patientId", 1u}});
        QCOMPARE(created.status(), int(Data::StatusSuccess));
        const QString id = created.parameter("sessionId").toString();
        QVERIFY(!id.isEmpty());
        QFile other(f.ct("other.dcm", 3000, "39001010004"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        const QByteArray bytes = other.readAll();
        // The same bytes are accepted in the next call under a plain name, so it is the "../" in
        // the name that is refused here.
        QCOMPARE(call("storeChunk", {{"sessionId", id}, {"fileName", "../other.dcm"}, {"data", bytes}}).status(),
                 int(Data::StatusFailed));
        // Storing succeeds although the code is another patient's. The code is compared when the
        // file is submitted, not as its chunks arrive.
        QCOMPARE(call("storeChunk", {{"sessionId", id}, {"fileName", "other.dcm"}, {"data", bytes}}).status(),
                 int(Data::StatusSuccess));
        QCOMPARE(call("submitToPacs", {{"sessionId", id}, {"fileName", "other.dcm"}}).status(), int(Data::StatusFailed));
        // Differs from the first call in the prefix alone, so the refusal is due to "XX99".
        QCOMPARE(call("createSession", {{"accPrefix", "XX99"}, {"patientId", 1u}}).status(), int(Data::StatusFailed));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("text");
        // Says whether abortSession must reach the bank. That is so when a file fails within an
        // open session; it is not when no session could be made, nor when completing it is the
        // step that failed.
        QTest::addColumn<bool>("aborted");
        QTest::newRow("createSession") << "createSession" << "" << "Uuringu loomine ebaõnnestus" << false;
        QTest::newRow("storeChunk") << "storeChunk" << "" << "Faili big.dcm üleslaadimine ebaõnnestus" << true;
        QTest::newRow("submitToPacs") << "submitToPacs" << "" << "Faili big.dcm saatmine Pildipanka ebaõnnestus" << true;
        QTest::newRow("completeSession") << "completeSession" << "" << "Uuringu lõpetamine ebaõnnestus" << false;
        QTest::newRow("held chunk times out") << "" << "storeChunk" << "Faili big.dcm üleslaadimine ebaõnnestus" << true;
    }
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, held);
        QFETCH(QString, text);
        QFETCH(bool, aborted);
        UploadFixture f;
        // An empty column has to become an empty set. A set holding an empty string would be a
        // different thing: one entry that names no task.
        f.setTasks(failing.isEmpty() ? QSet<QString>() : QSet<QString>{failing},
                   held.isEmpty() ? QSet<QString>() : QSet<QString>{held});
        // A held task gets no answer, so the limit is cut to 400 to end the step long before
        // submit() gives up. The other rows keep the long limit, so that their failure comes from
        // the refusal and not from the clock.
        Dicom3DSubmissionDialog::setStepTimeout(held.isEmpty() ? 60000 : 400);
        Dicom3DSubmissionDialog window(f.patient, 0);
        window.addFiles({f.ct(QStringLiteral("big.dcm"), 2621440)});
        // The file of 2621440 bytes needs three chunks, so a failing storeChunk stops the upload
        // with part of the file unsent.
        QCOMPARE(submit(window), 0);
        QCOMPARE(f.boxes(Notifier::Critical), QStringList{text});
        QVERIFY(f.boxes(Notifier::Information).isEmpty());
        QCOMPARE(f.tasks().contains(QStringLiteral("abortSession")), aborted);
        // The window closes after a failure as well, in all five rows.
        QVERIFY(!window.isVisible());
    }

    void refusedBatchAddsNothing()
    {
        UploadFixture f;
        Dicom3DSubmissionDialog window(f.patient, 0);
        // The unfit file stands in the middle, so there is a good file before it and one after it,
        // and neither may be kept.
        const QStringList batch = {f.ct("a.dcm", 3000, {}, "1.2.7"), f.ct("mr.dcm", 3000, {}, "1.2.7", "MR"),
                                   f.ct("c.dcm", 3000, {}, "1.2.7")};
        window.addFiles(batch);
        QVERIFY(window.files().isEmpty());
        QCOMPARE(window.form()->label_fileCount->text(), QStringLiteral("0"));
        QCOMPARE(f.boxes(Notifier::Warning),
                 QStringList{QStringLiteral("Fail '%1' ei sobi:\n- Modaliteet ei ole CT (computer tomography)").arg(batch.at(1))});
        // The refused batch's series is not remembered: a batch of another series goes in.
        const QString other = f.ct("d.dcm", 3000, {}, "1.2.8");
        window.addFiles({other});
        QCOMPARE(window.files(), QStringList{other});
        // Adding a file already in the list changes nothing and shows no box: the count of two
        // warnings below is one for the MR file and one for the series.
        window.addFiles({other});
        QCOMPARE(window.files().size(), 1);
        // The window now holds series "1.2.8" and this file is of "1.2.7", so it is turned away
        // though it would be fine by itself.
        window.addFiles({batch.first()});
        QCOMPARE(f.boxes(Notifier::Warning).size(), 2);
        QVERIFY(f.boxes(Notifier::Warning).last().endsWith(
            QStringLiteral("Lisatud failid on erinevast uuringust. Palun kontrolli, et valitud failid kuuluvad sama "
                           "ülesvõtte alla.")));
    }

    // A slice nested far deeper than any device writes, in the folder of a study: the window
    // refuses the batch as it refuses a file it cannot read, and the well-formed slice beside
    // it goes on alone. The bank refuses such a file too, were it sent.
    void deepNestingIsRefused_data()
    {
        DeepDicom::addNestRows();
    }
    void deepNestingIsRefused()
    {
        UploadFixture f;
        DeepDicom::Shape deep = DeepDicom::rowShape();
        // Another patient's code: the window would ask, and copy the file, were it read.
        deep.patientId = "39001010004";
        // Copied from the deep shape, so that the two differ just in the nesting and the patient's
        // code set here.
        DeepDicom::Shape plain = deep;
        plain.place = DeepDicom::Place::DataSet;
        plain.depth = 3;
        // The patient's own code, so this slice gives the window no reason to ask.
        plain.patientId = f.patient.patientCode();
        const QString deepPath = f.dir.filePath(QStringLiteral("VOL_1/deep.dcm"));
        const QString plainPath = f.dir.filePath(QStringLiteral("VOL_1/plain.dcm"));
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("VOL_1")));
        QVERIFY(DeepDicom::write(deepPath, deep));
        QVERIFY(DeepDicom::write(plainPath, plain));
        Dicom3DSubmissionDialog window(f.patient, 0);
        // The good slice comes first in the batch and still must not stay, as a batch is taken
        // whole or not at all.
        window.addFiles({plainPath, deepPath});
        QVERIFY(window.files().isEmpty());
        QCOMPARE(f.boxes(Notifier::Warning),
                 QStringList{QStringLiteral("Fail '%1' ei sobi:\n- Faili ei saa lugeda").arg(deepPath)});
        // No question means the file was turned away before its patient code was compared.
        QVERIFY(f.questions.isEmpty());
        window.addFiles({plainPath});
        QCOMPARE(window.files(), QStringList{plainPath});
        QCOMPARE(submit(window), 1);
        QCOMPARE(f.upload().submitted, QStringList{QStringLiteral("plain.dcm")});

        QObject context;
        auto call = [&](const QString &task, const QVariantMap &parameters) {
            Data::Request request(Data::Dicom3DSubmission, QString());
            request.setParameter(QStringLiteral("task"), task);
            for (auto it = parameters.begin(); it != parameters.end(); ++it)
                request.setParameter(it.key(), it.value());
            return f.link->socket->call(&context, request, 10000);
        };
        const QString id = call("createSession", {{"accPrefix", "PP10"}, {"patientId", 1u}}).parameter("sessionId").toString();
        QVERIFY(!id.isEmpty());
        // Now the deep file has the right code, so the bank's refusal below cannot come from its
        // check of the patient.
        deep.patientId = f.patient.patientCode();
        for (const auto &file : {std::make_pair(QStringLiteral("deep.dcm"), DeepDicom::file(deep)),
                                 std::make_pair(QStringLiteral("plain.dcm"), DeepDicom::file(plain))}) {
            // In chunks of the bank's size, as the window sends a file.
            for (int at = 0; at < file.second.size(); at += 1048576)
                QCOMPARE(call("storeChunk", {{"sessionId", id}, {"fileName", file.first}, {"data", file.second.mid(at, 1048576)}})
                             .status(),
                         int(Data::StatusSuccess));
        }
        const Data::Response refused = call("submitToPacs", {{"sessionId", id}, {"fileName", "deep.dcm"}});
        QCOMPARE(refused.status(), int(Data::StatusFailed));
        // The same session still takes the good file after refusing the deep one.
        QCOMPARE(call("submitToPacs", {{"sessionId", id}, {"fileName", "plain.dcm"}}).status(), int(Data::StatusSuccess));
    }

    void formErrors()
    {
        UploadFixture f;
        Dicom3DSubmissionDialog window(f.patient, 0);
        // First name and code are filled in and only the surname is empty, so of the orderer just
        // the surname is complained about.
        window.form()->ppDocInput->setOrderer(PildipankDoctor{"Jaan", "", "D12345"});
        window.form()->btn_submit->click();
        QCOMPARE(f.boxes(Notifier::Warning),
                 QStringList{QStringLiteral("Uuringu info on puudulik:\n- Ühtegi faili ei ole valitud\n- Protseduur "
                                            "valimata\n- Puudub uuringu tellija perekonnanimi")});
        // The form is checked before anything is sent: not even createSession has reached the
        // bank.
        QVERIFY(f.tasks().isEmpty());
        // The form stays in view, so the user can correct it and press the button again.
        QVERIFY(!window.form()->widget_form->isHidden());
        QCOMPARE(window.form()->label_guide->text(),
                 QStringLiteral("Kui uuringu ülesvõte on jaotatud mitmesse DICOM faili (igas failis üks kiht), siis lisa "
                                "kõik uuringu failid.\nSamas kaustas olevad failid saab valida kasutades klahve CTRL+A "
                                "või hoida all SHIFT klahvi hiirega valides."));
    }

    // On the clinics' screens the window, framed, can be no taller than the screen's free area,
    // with its buttons inside it: the form's area scrolls rather than push them off the screen.
    // Where the designed 650 high form fits, it keeps that.
    void windowFitsTheClinicsScreens_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("designed");
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << false;
        QTest::newRow("1600 x 1000") << QRect(0, 0, 1600, 1000) << true;
    }
    void windowFitsTheClinicsScreens()
    {
        QFETCH(QRect, area);
        QFETCH(bool, designed);
        const LayoutCheck::DesktopFont font;
        // Puts the given area in place of the screen's for as long as the test runs. As a local
        // object it also takes it back when a check returns early, and being declared before the
        // window it outlives it.
        const struct StandIn
        {
            explicit StandIn(const QRect &area) { WindowPlacement::setAvailableArea(area); }
            ~StandIn() { WindowPlacement::setAvailableArea(QRect()); }
        } screen(area);
        UploadFixture f;
        Dicom3DSubmissionDialog window(f.patient, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize frame = WindowPlacement::frameAllowance(&window);
        // Asks about the least height and not the present one: a larger minimum would keep the
        // window too tall whatever the placement tried.
        QVERIFY2(window.minimumHeight() + frame.height() <= area.height(),
                 qPrintable(QStringLiteral("least height %1 with a frame of %2").arg(window.minimumHeight()).arg(frame.height())));
        // For a top-level window pos() is the corner of the frame while size() leaves the frame
        // out, so the allowance is added to get the outer rectangle.
        const QRect framed(window.pos(), window.size() + frame);
        QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(framed.x()).arg(framed.y())
                                                       .arg(framed.width()).arg(framed.height())));
        const auto *ui = window.form();
        // The buttons at the foot and the labels of the form must not be cut off. The check is
        // repeated for a while because the layout settles only as events are handled.
        for (const QWidget *shown : {static_cast<QWidget *>(ui->buttonBox->button(QDialogButtonBox::Cancel)),
                                     static_cast<QWidget *>(ui->btn_submit), static_cast<QWidget *>(ui->label),
                                     static_cast<QWidget *>(ui->label_patientId), static_cast<QWidget *>(ui->widget_form)})
            QTRY_VERIFY2(LayoutCheck::cutOff(shown).isEmpty(), qPrintable(LayoutCheck::cutOff(shown)));
        if (designed)
            QCOMPARE(ui->widget_form->minimumHeight(), 650);
        // Holds in both directions: on the 1000 high screen the form's area has at least its 650,
        // and on the 768 high one it must have less, since the window would not fit otherwise.
        QCOMPARE(ui->widget_form->height() >= 650, designed);
    }

    void handedOverFilesAreCheckedToo()
    {
        UploadFixture f;
        const QStringList files = {f.ct("p1.dcm", 3000, "39001010004"), f.ct("p2.dcm", 3000, "39001010004")};
        // Set before the window exists, as files handed to the constructor lead to a question
        // without any call of addFiles().
        f.answer = QMessageBox::No;
        Dicom3DSubmissionDialog window(f.patient, 0, files, true, true);
        // After the constructor the files are not in the list yet; their check comes with show().
        QVERIFY(window.files().isEmpty());
        QVERIFY(window.form()->btn_addFile->isHidden());
        window.show();
        QCOMPARE(f.questions.size(), 1);
        QVERIFY(window.files().isEmpty());
        // Showing the window a second time must not ask again about files already refused.
        window.hide();
        window.show();
        QCOMPARE(f.questions.size(), 1);
    }
};

} // namespace

// A Q_OBJECT class defined in a .cpp file needs the .moc include that follows; without it the test
// would not link.
QTEST_MAIN(TestUpload3d)
#include "tst_upload3d.moc"
