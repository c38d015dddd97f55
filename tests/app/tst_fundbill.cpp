// The whole program with the stand-in: a Fund bill for a demo visit is approved and sent to the
// Fund over the firm's X-tee connection, opened again as sent, and saved as a PDF.

#include "data/records/bill.h"
#include "client/src/print/print.h"
#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/demodata.h"
#include "devserver/fundexchange.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"

#include <QFile>

#include <algorithm>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

class TestFundBill : public QObject
{
    Q_OBJECT

private slots:
    void fundBillSentAndPrinted();
};

} // namespace

// A failed QVERIFY or QCOMPARE returns from this function at once, so each step can rely on
// everything checked before it.
void TestFundBill::fundBillSentAndPrinted()
{
    TestHome home;
    // Empty until the link start below fills it, so nothing may dereference it before the run is
    // up.
    std::unique_ptr<DevServerThread> server;
    ApplicationSeams seams;
    seams.beforeLinkStart = servedLinkStart(server, [](DevServerThread *server) {
        server->installCodeTables();
        server->installSession();
        server->run([](DevServer &server, Store &store) {
            seedDemoData(store, QStringLiteral("zuvelo"));
            installPatients(server);
            installXtee(server);
            installBills(server);
            installFundExchange(server);
            installBillEditorData(server);
            installAppointments(server);
            const QDate today = QDate::currentDate();
            // Qt counts Monday as 1, so this gives the Monday of the current week: on a Wednesday
            // 1 - 3 = -2 days, on a Sunday 1 - 7 = -6.
            seedDemoAppointments(store, today.addDays(1 - today.dayOfWeek()));
        });
    });
    AppRun run({}, seams, false);
    QTRY_VERIFY_WITH_TIMEOUT(run->socket()->linkState() == Socket::Connected, 15000);
    run->login()->setAuthMethod(Data::PasswordAuthMethod);
    run->socket()->loginWithPassword(QStringLiteral("demo-mari"), "zuvelo");
    QTRY_VERIFY_WITH_TIMEOUT(run->sessionWindow() && run->sessionWindow()->isVisible(), 30000);
    // The demo firm's settings: the Fund over its own X-tee connection.
    QTRY_VERIFY_WITH_TIMEOUT(MispXteeDialog::directXteeMode(), 15000);

    // A demo visit of today's fortnight with a patient who has a personal code.
    Data::Appoint visit =
        demoVisitOf(server.get(), [](const Data::Patient &patient) { return !patient.patientCode().isEmpty(); });
    // An id of 0 means no seeded visit matched the condition.
    QVERIFY(visit.id() != 0);
    visit.setAppProfile("A66");
    visit.setAppType(2);

    Data::Bill fresh;
    fresh.setType(Data::Bill::FundBill);
    fresh.setPayor(Data::Bill::HealthInsuranceFundPayor);
    auto *editor = new BillDialog(visit, fresh, true, true, run->sessionWindow());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The editor deletes itself on closing, which clears this pointer. That is how the test sees
    // it close; neither `editor` nor `ui` may be used afterwards.
    QPointer<BillDialog> watched(editor);
    editor->show();
    Ui::billDialog &ui = editor->form();
    // The discount reasons as the cache refreshed from the stand-in holds them, in their order.
    QStringList reasons;
    for (int i = 0; i < ui.discountCombo->count(); ++i)
        reasons << ui.discountCombo->itemText(i) + QLatin1Char('=') + ui.discountCombo->itemData(i).toString();
    // Compares text, stored key and order together; the first entry is the blank choice with key
    // 0.
    QCOMPARE(reasons, QStringList({QStringLiteral("=0"), QStringLiteral("Pensionär=pension"), QStringLiteral("Õpilane=opilane"),
                                   QStringLiteral("Muu=muu")}));
    QVERIFY(!ui.discountCombo->isHidden());
    // findData gives -1 for a missing profile, which would clear the selection; qMax falls back to
    // the first entry.
    ui.profile->setCurrentIndex(qMax(0, ui.profile->findData(QStringLiteral("A66"))));
    // Adds the visit type when the list lacks it, so that the lookup below always finds an index.
    if (ui.type->findData(QStringLiteral("2")) < 0)
        ui.type->addItem(QStringLiteral("2"), QStringLiteral("2"));
    ui.type->setCurrentIndex(ui.type->findData(QStringLiteral("2")));
    // The diagnosis the bill names, in the local catalogue.
    QSqlQuery catalogue;
    catalogue.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RhkList (rhkID INT, rhkNumber TEXT, rhkCode TEXT, rhkSectionCode TEXT, "
                                  "rhkSubSectionCode TEXT, rhkItem TEXT, rhkEst TEXT, rhkLat TEXT)"));
    // rhkItem must equal the code typed into diag1 below.
    catalogue.exec(QStringLiteral("INSERT INTO RhkList (rhkID, rhkNumber, rhkCode, rhkSectionCode, rhkSubSectionCode, rhkItem) VALUES (990001, '1', 'K00-K14', 'K00-K93', 'K02', 'K02.1')"));
    ui.diag1->setText(QStringLiteral("K02.1"));
    ui.diagAddl1->setCurrentIndex(ui.diagAddl1->count() - 1);
    Data::BillRow row;
    row.setServiceCode("7001");
    row.setServiceDesc(QStringLiteral("Hamba ravi"));
    // 42 times an amount of 1 makes the total of 42 by which the stored bill is found later.
    row.setPrice(42);
    row.setAmount(1);
    row.setVisitDate(ui.dateBegin->date());
    editor->fundRows()->appendRow(row);
    editor->fundRows()->recalcTotal();

    run.answer = QMessageBox::Yes;
    // Drops earlier messages, so that a failure text shows only the boxes raised from here on.
    run.notifier.boxes.clear();
    editor->on_billApproveAndSend_clicked();
    // Sent: the Fund's report, the bill stored as sent and the editor closed.
    const auto told = [&run] {
        QStringList texts;
        for (const auto &box : run.notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        for (const auto &question : run.questions)
            texts << question.first + QLatin1Char('?') + question.second;
        return texts.join(QLatin1Char('\n'));
    };
    // The text is built after the wait, so it includes whatever the program reported while
    // sending.
    QTRY_VERIFY2_WITH_TIMEOUT(watched.isNull(), qPrintable(told()), 20000);
    Data::Bill sent;
    server->run([&](DevServer &server, Store &) {
        for (const Data::Bill &bill : BillBook::of(server)->bills()) {
            // Patient, payor and sum together pick out the bill. Without a match `sent` keeps its
            // default id, which the next check rejects.
            if (quint32(bill.patientId()) == quint32(visit.appPat().id()) && bill.payor() == Data::Bill::HealthInsuranceFundPayor
                && bill.billSum() == 42.0)
                sent = bill;
        }
    });
    QVERIFY(sent.billId() != 0);
    QCOMPARE(sent.status().status(), 7);
    QCOMPARE(sent.parameter(QStringLiteral("xtee")), QStringLiteral("1"));
    // The expected Fund number is derived from the bill's own id: bill 12 would carry HK12.
    QCOMPARE(sent.parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(sent.billId()));
    const QList<Data::Request> fundQueries = server->requests(Data::XteeType);
    // Sending may make several X-tee queries, so one with this list name is enough.
    QVERIFY(std::any_of(fundQueries.cbegin(), fundQueries.cend(), [](const Data::Request &r) {
        return r.parameter(QStringLiteral("list")).toString() == QLatin1String("rta_bill");
    }));

    // Opened again, it is sent; its PDF is the Fund's printout of it.
    BillDialog again(Data::Appoint(), sent, false, true, run->sessionWindow());
    QCOMPARE(again.bill().status().status(), 7);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("arve.pdf"));
    ModalDialogs::Handlers handlers;
    // Answers the file question with the temporary path, so no dialog waits for a user.
    handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
    ModalDialogs::install(handlers);
    // Counted just before printing, since only requests made by the printing itself matter.
    const int paymentsAsked = server->requests(Data::BillPaymentListType).size();
    again.printBill(Print::PdfFile);
    // The handler refers to the local `file`, so it must not stay installed after this function.
    ModalDialogs::install(ModalDialogs::Handlers());
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(4) == "%PDF");
    // A Fund bill's printout needs no payments.
    QCOMPARE(server->requests(Data::BillPaymentListType).size(), paymentsAsked);
    // Ends the server here; left to scope exit, it would outlive `run`, which is declared after
    // it.
    server.reset();
}

// This macro creates no application object, so the one the widgets need has to come from within
// the test.
QTEST_APPLESS_MAIN(TestFundBill)
#include "tst_fundbill.moc"
