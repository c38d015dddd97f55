// The whole program against the demo practice: the demo doctor records a visit on the treatment
// card of one of her appointments (a tooth, a diagnosis, two work codes), saves it, answers the
// bill question and gets the sales bill composed in the bill editor; the card opened again lists
// the entry.

#include "tests/app/cardtesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/kit/notifier.h"
#include "data/stream/requesttype.h"
#include "client/src/link/socket.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

class TestVisitRecording : public QObject
{
    Q_OBJECT

private slots:
    void recordSaveAndBill();
};

void TestVisitRecording::recordSaveAndBill()
{
    TestHome home;
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    // The stand-in as ./run starts it, as far as the card and the bill editor ask it.
    seams.beforeLinkStart = cardPracticeStart(server);
    AppRun run({}, seams, false);
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    const quint16 doctor = quint16(Socket::user().id());

    // One of the doctor's demo visits of today with a patient, taken into the chair.
    const Data::Appoint visit = todaysVisitInChair(server.get(), doctor);
    QVERIFY(visit.appId() != 0);

    QStringList questions;
    VisitBilling::setQuestionRuns([&](QMessageBox *box) {
        questions << box->text();
        // The sales bill, a new one rather than an open one; yes to making it.
        if (box->text().startsWith(QLatin1String("Leiti avatud")))
            return 2;
        return box->buttons().size() == 3 ? 1 : 0;
    });
    QStringList billRows;
    VisitBilling::setEditorRun([&](BillDialog *editor) {
        if (BillsRowModel *sales = editor->patientRows()) {
            for (const Data::BillRow &row : sales->rows())
                billRows << QString::fromLatin1(row.serviceCode());
        }
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
            editor->show();
            editor->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/run-bill.png"));
        }
    });
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });

    QPointer<ToothDialog> card = openToothDialog(visit);
    QVERIFY(card);
    card->resize(1400, 900);
    card->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setCurrentIndex(2);
    QVERIFY(card->editsVisits());
    auto *add = card->findChild<QPushButton *>(QStringLiteral("visitAddButton"));
    QVERIFY(add);
    // Offered once the diary is read.
    QTRY_VERIFY(add->isEnabled());
    add->click();
    ToothVisitEditor *editor = card->visitEditor();
    QVERIFY(editor->isVisible());

    // A tooth, a diagnosis, two work codes.
    auto *tooth = card->findChild<QToolButton *>(QStringLiteral("toothButton_14"));
    QVERIFY(tooth);
    tooth->setChecked(true);
    auto *diagnosis = card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"));
    QVERIFY(diagnosis);
    diagnosis->setText(QStringLiteral("K02.1"));
    // A page and work type of the demo price list with at least two codes.
    const QStringList chosen = pickWorkCodes(editor->picker(), 2);
    QVERIFY2(chosen.size() == 2, "the demo price list offers codes for the work type");
    editor->findChild<QTextEdit *>(QStringLiteral("visitAddComment"))->setPlainText(QStringLiteral("Kaaries ravitud"));
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
        card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/run-editor.png"));

    // The demo visit has no type yet: the doctor chooses the first one offered.
    auto *type = editor->findChild<QComboBox *>(QStringLiteral("visitType"));
    if (type->currentIndex() < 0)
        type->setCurrentIndex(0);
    // Saved without a warning.
    const QStringList warnings = saveEntry(editor);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('|'))));
    QTRY_VERIFY(!editor->isVisible());
    QTRY_VERIFY(!questions.isEmpty());
    QTRY_COMPARE(billRows.size(), 2);
    QCOMPARE(billRows, chosen);

    // Opened again, the diary lists the saved entry.
    card->close();
    QTRY_VERIFY(card.isNull());
    QPointer<ToothDialog> again = openToothDialog(visit);
    again->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setCurrentIndex(2);
    QTRY_VERIFY(!again->visitWidgets().isEmpty());
    bool listed = false;
    for (ToothVisitWidget *block : again->visitWidgets()) {
        for (const Data::ToothVisit &entry : block->entries())
            listed = listed || (entry.appoint().appId() == visit.appId() && entry.rhkCode() == "K02.1");
    }
    QVERIFY(listed);
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
        again->resize(1400, 900);
        again->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/run-diary.png"));
    }
    again->close();
    VisitBilling::setQuestionRuns(nullptr);
    VisitBilling::setEditorRun(nullptr);
    ToothDialog::setCloseQuestionRun(nullptr);
    server.reset();
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestVisitRecording)
#include "tst_visitrecording.moc"
