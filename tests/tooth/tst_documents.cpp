// Visit documents from templates: the placeholders, the visit document filed as a PDF and the
// manager's template editor, against the stand-in.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/tooth/treatmentdocument.h"
#include "data/core/registry.h"
#include "devserver/documents.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/pdfreader.h"
#include "tests/support/recordingnotifier.h"

#include <QComboBox>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the document dialog, the treatment document chooser and the placeholder filling against a
// development server, and checks both ends: what the dialog and its model show, and what the
// server received or stored. A test builds a DocumentsFixture, which logs in, fills the clinic
// tables and answers the file dialogs; NewTemplateEditor puts an unsaved template on top of it.
// The server's data is reached through link.server->run. Answers arrive through the event loop, so
// tests set up their signal spies before accept, wait with the QTRY macros and read message boxes
// from the notifier.
const QString Hostile = QStringLiteral("Pärnu mnt 1 <img src=\"file:///etc/hosts\">");

struct DocumentsFixture
{
    // Members are destroyed in reverse order, so the model goes before the link and the cache
    // database it was built on. Keep the cache first.
    CacheDatabase cache;
    RecordingNotifier notifier;
    LinkFixture link;
    std::unique_ptr<Model> model;
    QTemporaryDir dir;
    // The handlers read these when a file dialog is asked for, so a test can set them after the
    // fixture is built. Left empty, they answer with an empty path.
    QString openAnswer, saveAnswer;
    QList<QStringList> saveAsked;

    DocumentsFixture()
    {
        // Id 4 ties the fixture together: it is the login waited for below, the single entry of
        // the doctor list and the doctor of the test appointment.
        link.addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), Data::User::DoctorLevel | Data::User::ManagerLevel);
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            // Tests rely on this demo data by position: patient 1 is Mari Tamm, the first template
            // is the notice with the company placeholders, and the last one is a PDF of type 2.
            seedDemoPatients(store);
            installDocuments(server);
            addDemoDocuments(server);
        });
        // A test assertion in a constructor would merely return from it, and the test would go on
        // without a connection. qFatal ends the run instead.
        if (!link.connect())
            qFatal("no link");
        link.socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
        if (!LinkFixture::waitFor([this] { return link.host.user().id() == 4; }))
            qFatal("no login");
        // A fixed server time makes [today] come out as 10.03.2026 whatever the date of the
        // machine.
        link.host.serverTime = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        Data::Clinic clinic;
        // Clinic 2 is the current one, while the company placeholders take their values from
        // clinic 1. The two rows below differ so that a mix-up shows.
        clinic.setId(2);
        link.host.setClinic(clinic);
        model = std::make_unique<Model>();
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE ClinicList (id INT, name TEXT, regNo BLOB, licenceNo BLOB, "
                                  "vatNo BLOB, address TEXT, zip TEXT, city INT, phone1 BLOB, email BLOB)"));
        query.exec(QStringLiteral("INSERT INTO ClinicList VALUES (1, 'Demo Hambakliinik OÜ', '10000001', 'L-1', 'EE100', "
                                  "'Narva mnt 5', '10117', 784, '6000000', 'info@demo.ee')"));
        query.prepare(QStringLiteral("INSERT INTO ClinicList VALUES (2, 'Kesklinna kliinik', '', '', '', ?, '10141', "
                                     "784, '6111111', 'kesklinn@demo.ee')"));
        // The address holds an image tag that points to a local file. If a record's value were
        // ever taken as HTML, the tag would vanish from the text; binding stores it character for
        // character.
        query.addBindValue(Hostile);
        query.exec();
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE ClinicAccounts (clinicId INT, name TEXT, account BLOB, "
                                  "iban BLOB, swift BLOB)"));
        // Clinic 2 gets no account on purpose: [companyBankIban1] has a value to show, and
        // [clinicBankIban1] has to become empty.
        query.exec(QStringLiteral("INSERT INTO ClinicAccounts VALUES (1, 'Swedbank', '221', 'EE382200221020145685', 'HABAEE2X')"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE RegionList (id INT, name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO RegionList VALUES (784, 'Tallinn')"));
        Data::User juhan;
        juhan.setId(4);
        juhan.setFirstName(QStringLiteral("Juhan"));
        juhan.setLastName(QStringLiteral("Juht"));
        // The doctor's name in a filled document comes from this list, where id 4 gives "Juhan
        // Juht".
        model->doctorListModel()->setUsers({juhan});

        ModalDialogs::Handlers handlers;
        handlers.openFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return openAnswer; };
        handlers.saveFileName = [this](QWidget *, const QString &caption, const QString &path, const QString &filter) {
            // The caption, suggested path and filter are kept so that a test can check what the
            // user would have been offered.
            saveAsked << QStringList{caption, path, filter};
            return saveAnswer;
        };
        ModalDialogs::install(handlers);
    }
    // The installed handlers capture this fixture, so they are replaced by empty ones before its
    // members go away.
    ~DocumentsFixture() { ModalDialogs::install(ModalDialogs::Handlers()); }

    Data::DocumentList templates()
    {
        Data::DocumentList list;
        // The lambda writes to a local variable by reference and the list is returned right after,
        // which relies on run finishing its work before it returns. The result is a snapshot: call
        // again after a save to see the change.
        link.server->run([&](DevServer &server, Store &) { list = DocumentTemplates::of(server)->templates(); });
        return list;
    }
    QList<QPair<Data::Image, QByteArray>> filed()
    {
        QList<QPair<Data::Image, QByteArray>> list;
        link.server->run([&](DevServer &server, Store &) { list = DocumentTemplates::of(server)->filed(); });
        return list;
    }
};

// The editor of a template just added to the stand-in's list: a treatment document titled "Uus dokument".
struct NewTemplateEditor
{
    DocumentsModel model;
    QTableView view;
    int row = 0;
    // The dialog may be deleted before this struct is. The QPointer then turns null, and the
    // delete in the destructor does nothing.
    QPointer<DocumentDialog> dialog;

    explicit NewTemplateEditor(DocumentsFixture &f) : model(f.templates())
    {
        view.setModel(&model);
        model.insertRows(model.rowCount(), 1);
        row = model.rowCount() - 1;
        // The dialog is handed the view alone, so the current index has to point at the new row
        // before the dialog is constructed.
        view.setCurrentIndex(model.index(row, 0));
        dialog = new DocumentDialog(&view);
        // Entry 3 of the combo box is the treatment document; it reaches the server as type 3.
        dialog->findChild<QComboBox *>(QStringLiteral("typeCombo"))->setCurrentIndex(3);
        title()->setText(QStringLiteral("Uus dokument"));
        dialog->textEdit()->setPlainText(QStringLiteral("Tere, [patientName]"));
    }
    ~NewTemplateEditor() { delete dialog.data(); }

    QLineEdit *title() const { return dialog->findChild<QLineEdit *>(QStringLiteral("titleEdit")); }
    // Reads the row of the model and not the dialog, so it still works when the dialog is closed
    // and shows the id that came back with the save.
    Data::Document shown() const { return model.index(row, 0).data(Qt::UserRole).value<Data::Document>(); }
};

Data::Appoint appointment(quint32 id)
{
    // Single-digit day, month, hour and minute show the zero padding: 05.03.2024 and 09:05. An id
    // of 0 makes the same appointment count as no visit, whatever its date and time.
    Data::Appoint appoint(id, QDate(2024, 3, 5), Data::Patient(), 4);
    appoint.setAppStart(QTime(9, 5));
    return appoint;
}

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("appointId");
        QTest::addColumn<QString>("filled");
        QTest::newRow("twice") << "[patientName] / [patientName]" << 0u << "Mari Tamm / Mari Tamm";
        // Placeholder names are matched with their letter case, so these two stay as they were
        // typed.
        QTest::newRow("other letter case") << "[PatientName] [patientname]" << 0u << "[PatientName] [patientname]";
        QTest::newRow("no visit") << "[visitDate] [visitTime]" << 0u << "[visitDate] [visitTime]";
        QTest::newRow("visit") << "[visitDate] [visitTime]" << 7u << "05.03.2024 09:05";
        // A known placeholder without a value is replaced by nothing, unlike an unknown one such
        // as [tomorrow], which stays. The angle brackets belong to the template's own text and are
        // not escaped.
        QTest::newRow("clinic without accounts") << "<[clinicBankIban1]>" << 0u << "<>";
        QTest::newRow("company's account") << "[companyBankName1] [companyBankIban1] [companyBankSwift1]" << 0u
                                           << "Swedbank EE382200221020145685 HABAEE2X";
        QTest::newRow("names") << "[clinicName], [companyName], [companyRegNo], [doctorName]" << 0u
                               << "Kesklinna kliinik, Demo Hambakliinik OÜ, 10000001, Juhan Juht";
        // The personal code is read from the patient list when the test runs, and %code marks its
        // place until then.
        QTest::newRow("patient") << "[patientSSID] [patientDOB] [patientPhone] [patientEmail]" << 0u
                                 << "%code 14.03.1985 51234567 mari.tamm@example.ee";
        QTest::newRow("today and unknown") << "[today] [tomorrow]" << 0u << "10.03.2026 [tomorrow]";
        // Values from records are escaped before they enter the HTML of the template, so < becomes
        // &lt; and the quote becomes &quot;.
        QTest::newRow("markup in a record stays text") << "[clinicAddr]" << 0u
                                                       << "Pärnu mnt 1 &lt;img src=&quot;file:///etc/hosts&quot;&gt;";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(quint32, appointId);
        QFETCH(QString, filled);
        DocumentsFixture f;
        const QByteArray code = f.model->patientListModel()->patient(1, 2).patientCode();
        filled.replace(QStringLiteral("%code"), QString::fromLatin1(code));
        // The numbers are clinic 2, doctor 4 and patient 1.
        QCOMPARE(DocumentDialog::fillTemplate(text, 2, 4, 1, appointment(appointId)), filled);
    }

    void everyPlaceholderOfTheDemoNotice()
    {
        DocumentsFixture f;
        const Data::Document notice = f.templates().first();
        // Makes sure the notice really has placeholders to fill; without this the check for
        // leftovers could pass on a plain text.
        QVERIFY(notice.text().contains(QStringLiteral("[companyVillage]")));
        // The appointment needs an id other than 0, or the visit's date and time would stay
        // unfilled and match the pattern below.
        const QString filled = DocumentDialog::fillTemplate(notice.text(), 2, 4, 1, appointment(7));
        QVERIFY2(!QRegularExpression(QStringLiteral("\\[[a-zA-Z0-9]+\\]")).match(filled).hasMatch(), qPrintable(filled));
    }

    void treatmentDocumentChooser()
    {
        DocumentsFixture f;
        QWidget card;
        int saved = 0;
        QStringList offered;
        int choose = QMessageBox::Ok;
        bool select = true;
        // Runs in place of the modal message box: it notes the titles offered, selects the first
        // row if select is set and returns the button in choose. It refers to local variables, so
        // both hooks are cleared at the end of the test.
        TreatmentDocumentChooser::setChooserRun([&](QMessageBox *box) {
            auto *table = box->findChild<QTableView *>(QStringLiteral("documents"));
            offered.clear();
            for (int row = 0; row < table->model()->rowCount(); ++row)
                offered << table->model()->index(row, 0).data(Qt::UserRole).value<Data::Document>().titleText();
            if (select && table->model()->rowCount() > 0)
                table->selectRow(0);
            return choose;
        });
        int filed = QDialog::Rejected;
        QStringList edited;
        // Stands for the user's work in the editor: the start of the text is noted and the value
        // of filed is returned as the dialog's result.
        TreatmentDocumentChooser::setEditorRun([&](DocumentDialog *dialog) {
            edited << dialog->textEdit()->toPlainText().left(20);
            return filed;
        });
        const auto run = [&] {
            offered.clear();
            auto *chooser = new TreatmentDocumentChooser(1, &card, [&saved] { ++saved; });
            QSignalSpy gone(chooser, &QObject::destroyed);
            chooser->start();
            // The chooser is not deleted here. Its own destruction marks the end of a round, so
            // the counters are read after every answer has been handled.
            QTRY_VERIFY_WITH_TIMEOUT(!gone.isEmpty(), 10000);
        };
        // Only the treatment templates are offered; the editor cancelled files nothing.
        run();
        QCOMPARE(offered, QStringList{QStringLiteral("Ravidokument")});
        QCOMPARE(edited.size(), 1);
        QCOMPARE(saved, 0);
        // OK without a row chosen, or Cancel: no editor.
        select = false;
        run();
        QCOMPARE(edited.size(), 1);
        select = true;
        choose = QMessageBox::Cancel;
        run();
        QCOMPARE(edited.size(), 1);
        // A filed document: the picture strip is asked to reload.
        choose = QMessageBox::Ok;
        filed = QDialog::Accepted;
        run();
        QCOMPARE(edited.size(), 2);
        QCOMPARE(saved, 1);
        TreatmentDocumentChooser::setChooserRun({});
        TreatmentDocumentChooser::setEditorRun({});
    }

    void visitDocumentIsFiled()
    {
        DocumentsFixture f;
        Data::Document record = f.templates().at(1);
        record.setText(QStringLiteral("<p>[patientName], [clinicAddr]</p>"));
        QPointer<DocumentDialog> dialog = new DocumentDialog(1, record);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        const QString shown = dialog->textEdit()->toPlainText();
        // The plain text shows the address with its tag as typed, because the escaped characters
        // are turned back into text. Parsed as markup, the tag would be missing here.
        QCOMPARE(shown, QStringLiteral("Mari Tamm, ") + Hostile);
        dialog->show();
        dialog->accept();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        const auto filed = f.filed();
        QCOMPARE(filed.size(), 1);
        // The server files the document as an image record of type 5 for patient 1, with the
        // template's title as its description.
        QCOMPARE(filed.first().first.typeId(), 5);
        QCOMPARE(filed.first().first.patientId(), 1);
        QCOMPARE(filed.first().first.shortDesc(), record.titleText());
        QCOMPARE(filed.first().first.param("format"), QByteArray("PDF"));
        const PdfReader pdf(filed.first().second);
        QVERIFY(pdf.isValid());
        QVERIFY(pdf.text(0).contains(QStringLiteral("Mari Tamm")));
        // The markup of the address is printed as its text, and nothing was read from the disk.
        QVERIFY(pdf.text(0).contains(QStringLiteral("<img src=")));
        QVERIFY(pdf.text(0).contains(QStringLiteral("///etc/hosts")));
    }

    void failedUploadKeepsTheDocument()
    {
        DocumentsFixture f;
        // With patient 0 the upload fails. The dialog must stay open with the text in it, so
        // finished is not emitted and the test deletes the dialog itself.
        QPointer<DocumentDialog> dialog = new DocumentDialog(0, f.templates().at(1));
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->show();
        dialog->accept();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Dokumendi üleslaadimine ebaõnnestus"));
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog && dialog->isVisible());
        delete dialog;
    }

    void heldUploadEnds()
    {
        DocumentsFixture f;
        // The timeout is shared by all dialogs of the class. It is cut to 300 ms because the
        // server holds the image request and nothing else would end the wait, and it is raised
        // again before the second save.
        DocumentDialog::setTimeout(300);
        f.link.server->run([](DevServer &server, Store &) { server.hold(Data::ImageType); });
        QWidget window;
        window.show();
        QPointer<DocumentDialog> dialog = new DocumentDialog(1, f.templates().at(1), &window);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->show();
        dialog->accept();
        // The overlay is looked up in the window that is the dialog's parent. It covers the window
        // while the upload runs and must be gone once the wait times out.
        auto *overlay = window.findChild<LoadingOverlay *>();
        QVERIFY(overlay && !overlay->isHidden());
        QTRY_VERIFY(overlay->isHidden());
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Dokumendi üleslaadimine ebaõnnestus"));
        QCOMPARE(finished.size(), 0);
        // The document can be saved again.
        f.link.server->run([](DevServer &server, Store &) { server.release(Data::ImageType); });
        DocumentDialog::setTimeout(60000);
        dialog->accept();
        QTRY_COMPARE(finished.size(), 1);
    }

    void newPdfTemplateNeedsAFile()
    {
        DocumentsFixture f;
        DocumentsModel model(f.templates());
        QTableView view;
        view.setModel(&model);
        model.insertRows(model.rowCount(), 1);
        view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
        QPointer<DocumentDialog> dialog = new DocumentDialog(&view);
        dialog->findChild<QComboBox *>(QStringLiteral("typeCombo"))->setCurrentIndex(2);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("fileLabel"))->isHidden());
        QVERIFY(dialog->textEdit()->isHidden());
        // The count is compared right after accept, without waiting: the missing file is noticed
        // before anything is sent.
        const int before = f.link.server->requests(Data::DocumentType).size();
        dialog->accept();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Zuvelo"));
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Palun valige fail üleslaadimiseks"));
        QCOMPARE(f.link.server->requests(Data::DocumentType).size(), before);
        // Rejecting a template that was never saved removes the inserted row, so the model is back
        // to the server's number of templates.
        dialog->reject();
        QCOMPARE(model.rowCount(), f.templates().size());
    }

    void newTemplateIsStored()
    {
        DocumentsFixture f;
        NewTemplateEditor editor(f);
        DocumentDialog *dialog = editor.dialog;
        QSignalSpy finished(dialog, &QDialog::finished);
        // The answer could come before the next line: it is delayed so that the save is seen running.
        f.link.server->run([](DevServer &server, Store &) { server.delay(Data::DocumentType, 300); });
        dialog->accept();
        // While the answer is awaited a reject is ignored.
        QVERIFY(dialog->isSaving());
        // Had this reject gone through, finished would have come with 0. The single signal checked
        // below carries 1, from the save.
        dialog->reject();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        const Data::Document stored = editor.shown();
        QVERIFY(stored.id() != 0);
        QCOMPARE(stored.type(), quint8(3));
        QCOMPARE(stored.titleText(), QStringLiteral("Uus dokument"));
        QCOMPARE(f.link.server->requests(Data::DocumentType).last().action(), int(Data::AddAction));
        QCOMPARE(f.templates().last().titleText(), QStringLiteral("Uus dokument"));
    }

    // A new template the server stored but whose answer was lost: saved again, it is stored once,
    // also when its title was changed before the second save.
    void aLostTemplateSaveIsStoredOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same form") << QStringLiteral("Uus dokument");
        QTest::newRow("changed form") << QStringLiteral("Uus dokument, parandatud");
    }

    void aLostTemplateSaveIsStoredOnce()
    {
        QFETCH(QString, second);
        DocumentsFixture f;
        const int before = f.templates().size();
        NewTemplateEditor editor(f);
        QSignalSpy finished(editor.dialog.data(), &QDialog::finished);
        {
            // The scope limits the loss to the first save: the server stores the template, but its
            // answer does not arrive. Once this object is gone, the second save gets its answer.
            DroppedAnswer dropped(*f.link.server, *f.link.socket, Data::DocumentType, true);
            editor.dialog->accept();
            QTRY_COMPARE(f.notifier.boxes.size(), 1);
            QCOMPARE(dropped.sent(), 1);
        }
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Dokumendi salvestamine ebaõnnestus"));
        QVERIFY(!editor.dialog->isSaving());
        QCOMPARE(finished.size(), 0);
        // The dialog reports a failure although the server already has the template. The next save
        // must therefore land on that same record and leave the count at before + 1.
        QCOMPARE(f.templates().size(), before + 1);

        editor.title()->setText(second);
        editor.dialog->accept();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        QCOMPARE(f.notifier.boxes.size(), 1);
        const Data::DocumentList after = f.templates();
        QCOMPARE(after.size(), before + 1);
        // The second save has to carry its own content: in the changed form the stored title
        // becomes the new one, not the one kept from the first attempt.
        QCOMPARE(after.last().titleText(), second);
        QCOMPARE(editor.shown().id(), after.last().id());
        QCOMPARE(editor.shown().titleText(), second);
    }

    void pdfTemplateFile()
    {
        DocumentsFixture f;
        DocumentsModel model(f.templates());
        QTableView view;
        view.setModel(&model);
        const int row = model.rowCount() - 1;
        const Data::Document pdf = model.index(row, 0).data(Qt::UserRole).value<Data::Document>();
        QCOMPARE(pdf.type(), quint8(2));
        view.setCurrentIndex(model.index(row, 0));
        QPointer<DocumentDialog> dialog = new DocumentDialog(&view);
        auto *download = dialog->findChild<QToolButton *>(QStringLiteral("downloadButton"));
        QVERIFY(!download->isHidden());
        f.saveAnswer = f.dir.filePath(QStringLiteral("alla.pdf"));
        download->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Dokumendi salvestamine õnnestus"));
        // The suggested name is the template's title with .pdf, placed in the home folder; the
        // path actually used is the one in saveAnswer.
        QCOMPARE(f.saveAsked.first().at(1), QDir::homePath() + QDir::separator() + pdf.titleText() + QStringLiteral(".pdf"));
        QFile saved(f.saveAnswer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("%PDF"));

        // A new file for the stored template goes with the save.
        QFile replacement(f.dir.filePath(QStringLiteral("uus.pdf")));
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        // Not a complete PDF, just short content that differs from the stored file and can be
        // compared byte for byte.
        replacement.write("%PDF-1.4 uus");
        replacement.close();
        f.openAnswer = replacement.fileName();
        // Choosing the file does not finish the edit. The content travels with the save, which
        // marks it with blobUpdated.
        dialog->findChild<QToolButton *>(QStringLiteral("uploadButton"))->click();
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->accept();
        QTRY_COMPARE(finished.size(), 1);
        const Data::Request sent = f.link.server->requests(Data::DocumentType).last();
        QVERIFY(sent.parameter(QStringLiteral("blobUpdated")).toBool());
        QByteArray file;
        f.link.server->run([&](DevServer &server, Store &) { file = DocumentTemplates::of(server)->file(pdf.id()); });
        QCOMPARE(file, QByteArray("%PDF-1.4 uus"));
    }

    // A download asked for while a save waits for its answer: each answer goes to its own request,
    // so the file is offered and the save still closes the dialog.
    void downloadWhileSaving()
    {
        DocumentsFixture f;
        DocumentsModel model(f.templates());
        QTableView view;
        view.setModel(&model);
        view.setCurrentIndex(model.index(model.rowCount() - 1, 0));
        QPointer<DocumentDialog> dialog = new DocumentDialog(&view);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        f.saveAnswer = f.dir.filePath(QStringLiteral("alla.pdf"));
        // Applies to the next answer alone, so it must be set before accept: the save's answer is
        // kept back, and the download asked for afterwards is answered at once.
        f.link.server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::DocumentType); });
        dialog->accept();
        QVERIFY(dialog->isSaving());
        auto *download = dialog->findChild<QToolButton *>(QStringLiteral("downloadButton"));
        download->click();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Dokumendi salvestamine õnnestus"));
        // The download is complete and its button usable again, while the save is still open. Had
        // the download's answer been taken for the save's, finished would already have been
        // emitted.
        QVERIFY(download->isEnabled());
        QCOMPARE(finished.size(), 0);
        f.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
    }
};

} // namespace

// The test class lives in this source file, so its moc output is included after it.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
