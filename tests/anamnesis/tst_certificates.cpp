// The attendance certificate and the implant search against the stand-in.

#include "client/src/anamnesis/proofdialog.h"
#include "client/src/anamnesis/searchimplantdialog.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/print/print.h"
#include "data/core/registry.h"
#include "devserver/treatment.h"
#include "tests/anamnesis/certificatesfixture.h"
#include "tests/support/pdfreader.h"
#include "ui_proofdialog.h"
#include "ui_searchimplantdialog.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Doctor 5 and clinic 2 both differ from the signed-in doctor 2 and the issuing clinic 1, so a
// certificate that took either from the visit would fail the prefill checks.
Data::Appoint visit(quint32 patientId, quint16 doctor = 5)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    Data::Appoint appoint(4001, QDate(2026, 3, 10), patient, doctor);
    appoint.setAppClinicId(2);
    return appoint;
}

template <class W>
W *certificateChild(QWidget *window, const char *name)
{
    W *widget = window->findChild<W *>(QLatin1String(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Works for line edits only; the decision is a FavoriteEdit and has to be read through
// certificateChild.
QString text(QWidget *window, const char *name)
{
    return certificateChild<QLineEdit>(window, name)->text();
}

QAction *action(QWidget *window, const char *name)
{
    return window->findChild<QAction *>(QLatin1String(name));
}

// The overlay covers the dialog while the patient's data is being fetched. Tests of a new
// certificate wait here before they read or change fields, since the prefill writes into those
// same fields.
bool prefilled(ProofDialog &dialog)
{
    return LinkFixture::waitFor([&] { return dialog.findChild<LoadingOverlay *>()->isHidden(); });
}

// Each test makes its own fixture and so starts with a fresh link and cache. Handlers for
// questions and file dialogs are shared by the whole process and need the reset in cleanup.
class TestCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    // Qt Test runs this after every test function, also after one that failed halfway, so an
    // installed answer cannot reach the next test.
    void cleanup()
    {
        Questions::setAsk({});
        ModalDialogs::install(ModalDialogs::Handlers());
    }

    void prefillFromPatient()
    {
        CertificatesFixture f;
        const Data::Patient patient = f.serverPatient(1);
        QSqlQuery region;
        // Gives the patient's own city id a name in the cache; without this row the expected
        // address could not start with a region.
        region.prepare(QStringLiteral("INSERT INTO RegionList VALUES (?, 'Kesklinna linnaosa')"));
        region.addBindValue(patient.city());
        QVERIFY(region.exec());
        Data::Proof passed;
        // A decision handed in with a certificate that was never stored does not survive: the
        // check below expects the standard wording instead of this text.
        passed.m_decision = QStringLiteral("Midagi muud");
        ProofDialog dialog(visit(1), passed);
        QVERIFY(prefilled(dialog));
        QCOMPARE(text(&dialog, "patientFirst"), patient.firstName());
        QCOMPARE(text(&dialog, "patientSS"), QString::fromLatin1(patient.patientCode()));
        QCOMPARE(text(&dialog, "patientDOB"), patient.birthDate().toString(QStringLiteral("dd.MM.yyyy")));
        // The patient's address begins with the region, the issuer's with its street.
        QCOMPARE(text(&dialog, "patientAddress"), QStringLiteral("Kesklinna linnaosa, %1").arg(patient.address()));
        QCOMPARE(text(&dialog, "address"), QStringLiteral("Narva mnt 5, Tallinn, 10117"));
        QCOMPARE(text(&dialog, "name"), QStringLiteral("Demo Hambakliinik OÜ"));
        QCOMPARE(text(&dialog, "regNo"), QStringLiteral("10000001"));
        QCOMPARE(certificateChild<FavoriteEdit>(&dialog, "decision")->toPlainText(), QStringLiteral("Viibis hambaravil"));
        // The signed-in doctor is the certificate's doctor, not the visit's; without a phone of
        // their own the issuer's.
        QCOMPARE(text(&dialog, "doctorName"), f.link->host.user().displayName(false));
        QCOMPARE(text(&dialog, "doctorCode"), QStringLiteral("D02222"));
        QCOMPARE(text(&dialog, "doctorPhone"), QStringLiteral("6000000"));
        // There is nothing stored yet to change or cancel, so both actions are off, and the action
        // code stays at 0.
        QVERIFY(!action(&dialog, "actionChange")->isEnabled());
        QVERIFY(!action(&dialog, "actionDelete")->isEnabled());
        QCOMPARE(dialog.proof().m_action, 0);
    }

    // Each row leaves exactly one required field empty, so the message can only come from that
    // field.
    void validation_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("decision");
        QTest::addColumn<QString>("message");
        QTest::newRow("no recipient") << QString() << "Viibis hambaravil" << "Väljastatud puudub.";
        QTest::newRow("no decision") << "Kool" << QString() << "Otsus puudub.";
    }
    void validation()
    {
        QFETCH(QString, output);
        QFETCH(QString, decision);
        QFETCH(QString, message);
        CertificatesFixture f;
        ProofDialog dialog(visit(1), Data::Proof());
        // Waiting matters most for the row without a decision: the prefill writes a default one,
        // which would otherwise replace the empty text set below.
        QVERIFY(prefilled(dialog));
        certificateChild<QLineEdit>(&dialog, "output")->setText(output);
        certificateChild<FavoriteEdit>(&dialog, "decision")->setPlainText(decision);
        action(&dialog, "actionSave")->trigger();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Tõendi salvestamine"));
        QCOMPARE(f.notifier.boxes.first().text, message);
        // A refused save leaves the dialog unfinished with result 0, and nothing may have been
        // sent to the server.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(f.link->server->pushedRecords(Data::ProofType).size(), 0);
    }

    void saveNewCertificate()
    {
        CertificatesFixture f;
        ProofDialog dialog(visit(1), Data::Proof());
        QVERIFY(prefilled(dialog));
        certificateChild<QLineEdit>(&dialog, "output")->setText(QStringLiteral("Tallinna Kool"));
        action(&dialog, "actionSave")->trigger();
        // The dialog closes only after the exchange with the server, so the check keeps events
        // running until the result arrives.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<Data::Response> pushed = f.link->server->pushedRecords(Data::ProofType);
        QCOMPARE(pushed.size(), 1);
        const Data::Proof sent = pushed.first().data().value<Data::Proof>();
        // Id 0 marks a certificate the server has not numbered yet, and action 0 a plain save;
        // changing sends 2 and cancelling 3.
        QCOMPARE(sent.m_proofId, 0u);
        QCOMPARE(sent.m_action, 0);
        QCOMPARE(sent.m_output, QStringLiteral("Tallinna Kool"));
        const Data::ProofList stored = f.storedProofs();
        QCOMPARE(stored.size(), 1);
        // The author on the stored record is the signed-in user 2, although the visit belongs to
        // doctor 5.
        QCOMPARE(stored.first().m_createdBy, quint16(2));
        QVERIFY(f.notifier.boxes.isEmpty());
    }

    void changeAndCancelStoredCertificate()
    {
        CertificatesFixture f;
        f.link->server->run([](DevServer &server, Store &) { addDemoProofs(server); });
        Data::Proof stored = f.storedProofs().first();
        {
            // The inner block destroys the first dialog before the second one opens on the changed
            // record.
            ProofDialog dialog(visit(1), stored);
            QVERIFY(action(&dialog, "actionChange")->isEnabled());
            // A stored certificate opens locked. Only actionChange makes saving possible, so a
            // stray edit cannot be sent by accident.
            QVERIFY(!action(&dialog, "actionSave")->isEnabled());
            QVERIFY(certificateChild<QLineEdit>(&dialog, "output")->isReadOnly());
            action(&dialog, "actionChange")->trigger();
            QVERIFY(action(&dialog, "actionSave")->isEnabled());
            certificateChild<QLineEdit>(&dialog, "output")->setText(QStringLiteral("Töökoht"));
            action(&dialog, "actionSave")->trigger();
            QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.proof().m_action, 2);
        }
        QCOMPARE(f.storedProofs().first().m_output, QStringLiteral("Töökoht"));
        // Read again after the change, because the second dialog must start from the text now
        // stored and the last check depends on it.
        stored = f.storedProofs().first();
        // Only the cancellation question gets a Yes. If the dialog asked anything else it would
        // hear No, and the test would stop at the result check.
        Questions::setAsk([](QWidget *, const QString &title, const QString &, QMessageBox::StandardButtons,
                             QMessageBox::StandardButton) {
            return title == QStringLiteral("Tõendi tühistamine") ? QMessageBox::Yes : QMessageBox::No;
        });
        ProofDialog dialog(visit(1), stored);
        action(&dialog, "actionChange")->trigger();
        // This edit is never saved. Cancelling must send the stored text, so the pushed record
        // still says "Töökoht" and not what stands in the field.
        certificateChild<QLineEdit>(&dialog, "output")->setText(QStringLiteral("Ei lähe kuhugi"));
        action(&dialog, "actionDelete")->trigger();
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        const Data::Proof cancel = f.link->server->pushedRecords(Data::ProofType).last().data().value<Data::Proof>();
        QCOMPARE(cancel.m_action, 3);
        QCOMPARE(cancel.m_output, QStringLiteral("Töökoht"));
        // Cancelling stamps the record with a time and keeps it in the book, which is why it can
        // still be read here.
        QVERIFY(f.storedProofs().first().m_deletedTime.isValid());
    }

    // Checks the rule at both ends: the dialog turns off changing and cancelling for doctor 5's
    // certificate while mari is signed in, and the server ignores a change sent around the dialog.
    void anotherDoctorsCertificate()
    {
        CertificatesFixture f;
        Data::Proof theirs;
        theirs.m_proofId = 1;
        theirs.m_doctorId = 5;
        theirs.m_createdBy = 5;
        theirs.m_output = QStringLiteral("Kool");
        ProofDialog dialog(visit(1), theirs);
        QVERIFY(!action(&dialog, "actionChange")->isEnabled());
        QVERIFY(!action(&dialog, "actionDelete")->isEnabled());
        QVERIFY(action(&dialog, "actionPrint")->isEnabled());
        // Nor does the stand-in take a change from them.
        f.link->server->run([](DevServer &server, Store &) {
            Data::Proof proof;
            proof.m_clientId = 1;
            proof.m_doctorId = 5;
            proof.m_createdBy = 5;
            proof.m_output = QStringLiteral("Kool");
            ProofBook::of(server)->add(proof);
        });
        Data::Proof change = f.storedProofs().first();
        change.m_output = QStringLiteral("Muudetud");
        change.m_action = 2;
        // Written straight to the socket, because the dialog offers no way to send this change.
        QVERIFY(f.link->socket->write(Data::Response(Data::ProofType, QVariant::fromValue(change), QString()).toVariant()));
        QTRY_COMPARE(f.link->server->pushedRecords(Data::ProofType).size(), 1);
        // The push has arrived but may not be handled yet; a full request and reply gives the
        // server time to deal with it before the stored text is compared.
        f.link->socket->wait(Data::Request(Data::ProofListType, QString()), 3000);
        QCOMPARE(f.storedProofs().first().m_output, QStringLiteral("Kool"));
    }

    // The certificate belongs to doctor 2, the signed-in user, so it is the cancellation time and
    // not ownership that locks the actions. Making a PDF stays possible.
    void cancelledCertificatePrintsOnly()
    {
        CertificatesFixture f;
        Data::Proof cancelled;
        cancelled.m_proofId = 1;
        cancelled.m_doctorId = 2;
        cancelled.m_deletedTime = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        ProofDialog dialog(visit(1), cancelled);
        QVERIFY(!action(&dialog, "actionChange")->isEnabled());
        QVERIFY(!action(&dialog, "actionDelete")->isEnabled());
        QVERIFY(!action(&dialog, "actionSave")->isEnabled());
        QVERIFY(action(&dialog, "actionPDF")->isEnabled());
    }

    void printingNewCertificateSavesIt()
    {
        CertificatesFixture f;
        Print print;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("toend.pdf"));
        ModalDialogs::Handlers handlers;
        // Answers the save dialog without opening a window. The path is captured by value because
        // the handler stays installed until cleanup, after this function's locals are gone.
        handlers.saveFileName = [path](QWidget *, const QString &, const QString &, const QString &) { return path; };
        ModalDialogs::install(handlers);
        ProofDialog dialog(visit(1), Data::Proof());
        QVERIFY(prefilled(dialog));
        // The first try has no recipient and must stop at the same check as saving, before any
        // file is written.
        action(&dialog, "actionPDF")->trigger();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Väljastatud puudub."));
        QVERIFY(!QFile::exists(path));
        certificateChild<QLineEdit>(&dialog, "output")->setText(QStringLiteral("Spordiklubi"));
        // With a recipient filled in, one trigger does both jobs: the certificate is stored, the
        // dialog is accepted and the PDF carries the recipient on its first page.
        action(&dialog, "actionPDF")->trigger();
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.storedProofs().size(), 1);
        const PdfReader pdf = PdfReader::fromFile(path);
        QVERIFY(pdf.isValid());
        QVERIFY(pdf.text(0).contains(QStringLiteral("Spordiklubi")));
    }

    void implantFound()
    {
        CertificatesFixture f;
        f.link->server->run([](DevServer &server, Store &store) { addDemoToothEntries(store, server.now()); });
        SearchImplantDialog dialog;
        dialog.show();
        // The spaces around the number are deliberate; the request checked below must carry
        // "IMP-1001" without them.
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral("  IMP-1001 "));
        dialog.fetchData();
        auto *table = certificateChild<QTableWidget>(&dialog, "impList");
        QStringList headers;
        for (int column = 0; column < table->columnCount(); ++column)
            headers << table->horizontalHeaderItem(column)->text();
        QCOMPARE(headers, (QStringList{"Visiidi kuupäev", "Raviarst", "Patsiendi nimi", "Patsiendi isikukood",
                                       "Implantaadi number", "Hamba number"}));
        // fetchData returns before the reply is in, so the row is waited for. The headers could be
        // read earlier because they do not depend on a search.
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(f.link->server->requests(Data::ToothType).last().parameter(QStringLiteral("impNumber")).toString(),
                 QStringLiteral("IMP-1001"));
        const Data::Patient patient = f.serverPatient(1);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("%1 %2").arg(f.link->host.user().firstName(),
                                                                         f.link->host.user().lastName()));
        QCOMPARE(table->item(0, 2)->text(), patient.fullName(false));
        QCOMPARE(table->item(0, 3)->text(), QString::fromLatin1(patient.patientCode()));
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("IMP-1001"));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("36"));
        // A second search empties the table first; an unknown doctor shows as the id.
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral("IMP-2002"));
        dialog.fetchData();
        // Waits for the tooth number and not the row count, since a count of 1 would also fit the
        // previous result. While the table is empty item() returns null, hence the fallback to an
        // empty string.
        QTRY_COMPARE(table->item(0, 5) ? table->item(0, 5)->text() : QString(), QStringLiteral("14"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Tiina Lõhmus"));
        // Leaves only mari in the list, so doctor 5 can no longer be named. The id takes the place
        // of the first name, and the expected text keeps the space that separates the two names.
        f.model->doctorListModel()->setUsers({f.link->host.user()});
        dialog.fetchData();
        QTRY_COMPARE(table->item(0, 1) ? table->item(0, 1)->text() : QString(), QStringLiteral("5 "));
        // Showing the window again clears both the rows and the search field, so a reused window
        // does not display the previous patient.
        dialog.hide();
        dialog.show();
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(certificateChild<QLineEdit>(&dialog, "searchImp")->text().isEmpty());
    }

    // A number the doctor gave a tooth on the chart is found by the search; of two visits that
    // name it, the later one.
    void implantOfTheChart()
    {
        CertificatesFixture f;
        // The fixture installs certificates and tooth entries only; storing a whole chart needs
        // the treatment handlers as well.
        f.link->server->run([](DevServer &server, Store &) { installTreatment(server); });
        // Both records share the number NB-4600 and differ in visit, date, patient and tooth, so
        // any column of the result shows which one was found.
        const auto chartRecord = [](quint32 appointId, const QDate &date, quint32 patientId, quint8 toothId) {
            Data::Patient patient;
            patient.setCommonId(patientId);
            Data::Tooth tooth(toothId);
            tooth.setTypeId(2);
            tooth.setObjectId(Data::Tooth::positionForToothId(toothId));
            tooth.setAppoint(Data::Appoint(appointId, date, patient, 2));
            tooth.setAdditionalValue("impNumber", QStringLiteral("NB-4600"));
            return tooth;
        };
        Data::ToothList chart;
        // The older visit is patient 2, tooth 11 in 2025; the later is patient 1, tooth 46 in
        // 2026. The single row expected below is therefore dated 02.02.26 and shows tooth 46.
        chart << chartRecord(4100, QDate(2025, 5, 5), 2, 11) << chartRecord(4101, QDate(2026, 2, 2), 1, 46);
        Data::Request store(Data::ToothListType, Data::AddAction, QVariant(), QString());
        store.setParameters({{QStringLiteral("list"), QVariant::fromValue(chart)}});
        // Waiting for success makes sure that the chart is stored before the search asks for it.
        QCOMPARE(f.link->socket->wait(store, 5000).status(), int(Data::StatusSuccess));

        SearchImplantDialog dialog;
        dialog.show();
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral("NB-4600"));
        dialog.fetchData();
        auto *table = certificateChild<QTableWidget>(&dialog, "impList");
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("02.02.26"));
        QCOMPARE(table->item(0, 2)->text(), f.serverPatient(1).fullName(false));
        QCOMPARE(table->item(0, 5)->text(), QStringLiteral("46"));
        QCOMPARE(f.notifier.boxes.size(), 0);
    }

    void implantNotFound()
    {
        CertificatesFixture f;
        SearchImplantDialog dialog;
        // Blanks alone count as empty: the user is told at once and no request leaves the client.
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral("   "));
        dialog.fetchData();
        QCOMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().text, QStringLiteral("Implantaadi numbri väli on tühi"));
        QCOMPARE(f.link->server->requests(Data::ToothType).size(), 0);
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral(" X-1 "));
        dialog.fetchData();
        // Whether the number exists is known only from the reply, so the second message is waited
        // for. It quotes the trimmed number, X-1.
        QTRY_COMPARE(f.notifier.boxes.size(), 2);
        QCOMPARE(f.notifier.boxes.last().title, QStringLiteral("Implantaadi otsing"));
        QCOMPARE(f.notifier.boxes.last().text, QStringLiteral("Implantaati(X-1) ei leitud"));
    }

    void heldImplantSearchEnds()
    {
        CertificatesFixture f;
        // The limit is static and shared by all search windows. 300 ms lets the search give up
        // well within the default waiting time of QTRY_COMPARE.
        SearchImplantDialog::setTimeout(300);
        // The server holds back its answer to tooth requests, so only the time limit can end this
        // search and bring up the message.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::ToothType); });
        SearchImplantDialog dialog;
        certificateChild<QLineEdit>(&dialog, "searchImp")->setText(QStringLiteral("IMP-1001"));
        dialog.fetchData();
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes.first().title, QStringLiteral("Implantaadi otsing"));
        // Being static, the short limit would otherwise stay in force for later searches in this
        // process.
        SearchImplantDialog::setTimeout(60000);
    }
};

} // namespace

QTEST_MAIN(TestCertificates)
#include "tst_certificates.moc"
