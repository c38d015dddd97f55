// The whole program with the stand-in: the demo manager opens "Arved" from the main window and,
// through the lists' menus, credits a paid bill, deletes an unpaid one, merges two Fund bills,
// writes one off and marks one sent and not sent again; each change is read back from the server.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/loadingoverlay.h"
#include "data/records/billparts.h"
#include "data/stream/requesttype.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/cashdesk.h"
#include "devserver/fundpackages.h"
#include "devserver/patients.h"
#include "devserver/moneyfiles.h"
#include "devserver/payments.h"
#include "devserver/reports.h"
#include "devserver/users.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

// The bills the test works on, beside the demo ones: ids from 900 on.
enum : quint32 { PaidBill = 900, UnpaidBill, MergeSource, MergeTarget, WriteOff, SentMark };

// Amount and multiplier are both 1, so the price stands for the whole row. The credit bill's row
// is later expected to have the amount -1.0, the reverse of this one.
Data::BillRow billRow(const char *code, double price, const QDate &day)
{
    Data::BillRow row;
    row.setRowOrder(1);
    row.setServiceCode(code);
    row.setServiceDesc(QStringLiteral("Kontroll"));
    row.setAmount(1);
    row.setMultiplier1(1);
    row.setPrice(price);
    row.setVisitDate(day);
    return row;
}

// With `fund` the bill goes to the Health Insurance Fund, with a serial, the row 7001 and nothing
// paid by the patient; without it the patient pays all 40 for the row A100. Every bill has the
// same patient and doctor, which the merge relies on.
Data::Bill testBill(quint32 id, bool fund, int status, const QDate &day)
{
    Data::Patient patient;
    patient.setCommonId(1);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode("48503140000");
    Data::User doctor;
    doctor.setId(2);
    doctor.setFirstName(QStringLiteral("Mari"));
    doctor.setLastName(QStringLiteral("Maasikas"));
    Data::Bill bill(id);
    bill.setType(fund ? 0 : 1);
    bill.setPayor(fund ? Data::Bill::HealthInsuranceFundPayor : Data::Bill::PatientPayor);
    bill.setStatus(Data::BillStatus(id, status));
    if (fund)
        bill.setSerialNo("TK");
    else
        bill.setBillPrefix("A");
    // The number repeats the id, so the merge entry's text can be checked against the id: bill 902
    // is also "nr 902".
    bill.setBillNo(QByteArray::number(id));
    bill.setPatient(patient);
    bill.setDoctor(doctor);
    bill.setBillStarted(day);
    bill.setBillClosed(day);
    bill.setPayDate(day.addDays(14));
    bill.setRows({billRow(fund ? "7001" : "A100", 40, day)});
    bill.setBillSum(40);
    bill.setBillPatientPaid(fund ? 0 : 40);
    // The editor checks the diagnosis of a Fund bill against the catalogue, so the test waits
    // until K02.1 is known there before it opens one.
    if (fund) {
        bill.setAppType("2");
        bill.setAppProfile("A66");
        Data::DiagnoseHash caries;
        caries.insert("K02.1", "+");
        bill.setDiagnoses({{quint8(1), caries}});
    }
    return bill;
}

// One long scenario in a single program session. Apart from the merge, which takes two, each step
// has a bill of its own, so no step depends on the state another left on its bill. The helpers use
// the server and the window, so they work only once the test has set both.
class TestBillActions : public QObject
{
    Q_OBJECT

private slots:
    void managerUndoesBills();

private:
    Data::Bill stored(quint32 id);
    Data::BillList storedBills();
    bool filter(QAbstractButton *button);
    bool select(BillsAdminView *view, quint32 id);
    QAction *entry(QMenu &menu, BillsAdminView *view, BillsAdminView::Entry which);

    // Empty until the link start creates it. The start function holds a reference to this member,
    // not a copy.
    std::unique_ptr<DevServerThread> m_server;
    // Owned by the main window, found there as its child.
    BillAdminDialog *m_window = nullptr;
};

// The bill book belongs to the server's thread, so the bill is copied out in a call run there.
// This reads what the server holds, not what the window shows.
Data::Bill TestBillActions::stored(quint32 id)
{
    Data::Bill bill;
    m_server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
    return bill;
}

Data::BillList TestBillActions::storedBills()
{
    Data::BillList bills;
    m_server->run([&](DevServer &server, Store &) { bills = BillBook::of(server)->bills(); });
    return bills;
}

// Presses a filter button and waits for the fresh lists. The requests are counted before the
// click: with 2 already made, it waits for a third and for the overlay to go. The overlay alone
// would not do, as it may not show yet right after the click. False after 15 seconds.
bool TestBillActions::filter(QAbstractButton *button)
{
    const int before = m_server->requests(Data::BillListType).size();
    button->click();
    return QTest::qWaitFor([&] {
        return m_server->requests(Data::BillListType).size() > before && !m_window->loadingOverlay()->isVisible();
    }, 15000);
}

// Makes the bill's row the current one. False while the list has no such row, so callers repeat
// the call until the row has arrived.
bool TestBillActions::select(BillsAdminView *view, quint32 id)
{
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, BillsAdminModel::Id).data().toUInt() == id) {
            view->setCurrentIndex(model->index(row, 1));
            return true;
        }
    }
    return false;
}

// Fills the menu anew for the view and finds the entry by the number in its data, not by its text.
// Null when the view offers no menu or no such entry. Clearing may delete the actions of the call
// before, so use a returned action before calling this again.
QAction *TestBillActions::entry(QMenu &menu, BillsAdminView *view, BillsAdminView::Entry which)
{
    menu.clear();
    if (!view->fillMenu(menu))
        return nullptr;
    for (QAction *action : menu.actions()) {
        if (action->data().toInt() == int(which))
            return action;
    }
    return nullptr;
}

void TestBillActions::managerUndoesBills()
{
    // The home comes first: making the link start already writes a setting, which must land in the
    // temporary folder.
    TestHome home;
    ApplicationSeams seams;
    const QDate today = QDate::currentDate();
    // Runs later, on the server's thread and after the demo data is seeded, hence the copy of
    // `today`.
    seams.beforeLinkStart = demoPracticeStart(m_server, [today](DevServer &server, Store &) {
        installPatients(server);
        installBills(server);
        installBillAdmin(server);
        installPayments(server);
        installCashDesk(server);
        installFundPackages(server);
        installBillEditorData(server);
        installUsers(server);
        // As ./run has them: the bank files take over the bill lists asked by number.
        installReports(server);
        installMoneyFiles(server);
        BillBook *book = BillBook::of(server);
        // The status decides the list where a bill is looked for below: of the sales bills, 5 is
        // in billsCashView_4 and 2 in billsCashView_2; of the Fund bills, 1 is in billsView, 2 in
        // billsView2 and 7 in billsView3.
        Data::Bill paid = testBill(PaidBill, false, 5, today.addDays(-3));
        Data::BillPayment payment;
        payment.setPaymentId(book->takePaymentId());
        payment.setPaymentType(1);
        payment.setBillId(PaidBill);
        payment.setPatientId(1);
        payment.setDate(today.addDays(-3));
        // Covers the whole bill sum of 40.
        payment.setAmount(40);
        paid.setPayments({payment});
        book->put(paid);
        book->put(testBill(UnpaidBill, false, 2, today.addDays(-2)));
        Data::Bill source = testBill(MergeSource, true, 2, today.addDays(-6));
        source.setRows({billRow("7001", 40, today.addDays(-6))});
        book->put(source);
        Data::Bill target = testBill(MergeTarget, true, 2, today.addDays(-4));
        // A code and day other than the source's, so the merged bill shows which row came from
        // where.
        target.setRows({billRow("7005", 35, today.addDays(-4))});
        book->put(target);
        book->put(testBill(WriteOff, true, 1, today.addDays(-2)));
        book->put(testBill(SentMark, true, 2, today.addDays(-2)));
    });
    AppRun run({}, seams, false);
    run.answer = QMessageBox::Yes;
    QVERIFY(logInToSession(run, QStringLiteral("admin")));
    MainWindow *main = run->sessionWindow();
    QVERIFY(main);
    // The demo firm's settings arrived with the login.
    QTRY_VERIFY_WITH_TIMEOUT(!Socket::value("Bills/hkCreditNoticeEmail", Data::FirmLevel, QString()).toString().isEmpty(),
                             15000);

    // The reasons asked are typed, the bill editor saves what it was handed and closes.
    QStringList asked;
    int editorsSaved = 0;
    QTimer answering;
    answering.setInterval(5);
    // A modal window runs its own event loop inside the `trigger()` that opened it, so the test's
    // next line cannot answer it. The timer still fires in that loop and handles whichever modal
    // window is active.
    connect(&answering, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            // Not shown yet or already closing: a later tick looks again.
            if (!input->isVisible())
                return;
            asked << input->windowTitle();
            // This text comes back as the reason of the deleted bill.
            if (input->inputMode() == QInputDialog::TextInput)
                input->setTextValue(QStringLiteral("proov"));
            input->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!box->isVisible())
                return;
            asked << box->text();
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->accept();
        } else if (auto *editor = qobject_cast<BillDialog *>(modal)) {
            if (!editor->isVisible() || editor->property("saved").toBool())
                return;
            // Marked before saving, because a save that opens a box lets the timer fire again and
            // the same editor must not be saved or counted twice.
            editor->setProperty("saved", true);
            ++editorsSaved;
            editor->on_billSave_clicked();
            // An editor that stays open would hold up the test in its event loop.
            if (editor->isVisible())
                editor->reject();
        }
    });
    answering.start();
    // All that the program asked or showed so far, one per line, to explain a failed wait.
    const auto told = [&run, &asked] {
        QStringList texts = asked;
        for (const auto &box : run.notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        for (const auto &question : run.questions)
            texts << question.first + QLatin1Char('?') + question.second;
        return texts.join(QLatin1Char('\n'));
    };

    // The diagnosis the Fund bills name, in the catalogue the stand-in sent, as the editor checks it.
    QTRY_VERIFY_WITH_TIMEOUT(RhkModel::codeExists(QStringLiteral("K02.1")), 15000);

    // "Arved" from the main window.
    main->statusBarAction(main->actionByCode(MainWindow::Action::Bills));
    m_window = main->findChild<BillAdminDialog *>();
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible());
    QMenu menu;

    // Sales bills: a paid bill gets a credit bill, numbered in its prefix's run.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->buttonCash->isVisible(), 15000);
    m_window->buttonCash->click();
    m_window->dateAll_2->setChecked(true);
    QVERIFY(filter(m_window->filterButton_2));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsCashView_4, PaidBill), 15000);
    QAction *credit = entry(menu, m_window->billsCashView_4, BillsAdminView::CreditNote);
    QVERIFY(credit);
    QVERIFY(credit->isEnabled());
    credit->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(editorsSaved, 1, 15000);
    Data::Bill note;
    // The credit bill gets its id while being saved, so it is searched for by its parent, "900".
    // The search runs again at each try; an id of 0 means not found yet.
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            for (const Data::Bill &bill : storedBills()) {
                if (bill.isCredit() && bill.parameter(QStringLiteral("parentId")) == QString::number(PaidBill))
                    note = bill;
            }
            return note.billId() != 0;
        }(),
        qPrintable(told()), 15000);
    // The editor numbers it in the run of the clinic's credit prefix.
    QVERIFY2(note.billPrefix().contains('K'), note.billPrefix().constData());
    QVERIFY(!note.billNo().isEmpty());
    QCOMPARE(note.rows().size(), 1);
    QCOMPARE(note.rows().first().amount(), -1.0);
    // The link goes both ways: the credit bill names its parent and the paid bill names its credit
    // bill.
    QTRY_COMPARE_WITH_TIMEOUT(stored(PaidBill).parameter(QStringLiteral("creditId")), QString::number(note.billId()), 15000);

    // An unpaid one is deleted.
    QVERIFY(filter(m_window->filterButton_2));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsCashView_2, UnpaidBill), 15000);
    QAction *deletion = entry(menu, m_window->billsCashView_2, BillsAdminView::DeleteBill);
    QVERIFY(deletion);
    QVERIFY(deletion->isEnabled());
    deletion->trigger();
    // A deleted bill stays in the book with status 9 and the reason typed.
    QTRY_COMPARE_WITH_TIMEOUT(stored(UnpaidBill).status().status(), 9, 15000);
    QCOMPARE(stored(UnpaidBill).status().reason(), QStringLiteral("proov"));

    // Fund bills: two of one patient and doctor merged, the source written off once the merged
    // bill is saved.
    m_window->buttonHK->click();
    m_window->dateAll->setChecked(true);
    QVERIFY(filter(m_window->filterButton));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsView2, MergeSource), 15000);
    QAction *start = entry(menu, m_window->billsView2, BillsAdminView::StartMerge);
    QVERIFY(start && start->isEnabled());
    // Merging takes two menus: this one picks the source, then the target's menu offers to merge
    // with it.
    start->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsView2, MergeTarget), 15000);
    QAction *merge = entry(menu, m_window->billsView2, BillsAdminView::MergeWith);
    QVERIFY(merge && merge->isEnabled());
    QCOMPARE(merge->text(), QStringLiteral("Liida arvega nr %1").arg(MergeSource));
    merge->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(editorsSaved, 2, 15000);
    // One row from each bill, the source's 7001 ahead of the target's 7005.
    QTRY_VERIFY2_WITH_TIMEOUT(stored(MergeTarget).rows().size() == 2, qPrintable(told()), 15000);
    QCOMPARE(stored(MergeTarget).rows().first().serviceCode(), QByteArray("7001"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(MergeSource).status().status(), 4, 15000);

    // A Fund bill not yet sent is written off.
    QVERIFY(filter(m_window->filterButton));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsView, WriteOff), 15000);
    QAction *writeOff = entry(menu, m_window->billsView, BillsAdminView::DeleteFundBill);
    QVERIFY(writeOff && writeOff->isEnabled());
    writeOff->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(stored(WriteOff).status().status(), 4, 15000);

    // Marked sent, then not sent again; a sent bill offers the crediting notice.
    QVERIFY(filter(m_window->filterButton));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsView2, SentMark), 15000);
    QAction *sent = entry(menu, m_window->billsView2, BillsAdminView::MarkSent);
    QVERIFY(sent && sent->isEnabled());
    sent->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(stored(SentMark).status().status(), 7, 15000);
    QCOMPARE(stored(SentMark).parameter(QStringLiteral("xtee")), QStringLiteral("1"));
    // The bill has changed lists, so they are asked for again before it is looked for among the
    // sent ones.
    QVERIFY(filter(m_window->filterButton));
    QTRY_VERIFY_WITH_TIMEOUT(select(m_window->billsView3, SentMark), 15000);
    QAction *notice = entry(menu, m_window->billsView3, BillsAdminView::CreditNotice);
    QVERIFY(notice && notice->isEnabled());
    // Refills the menu, which is why `notice` is checked before this.
    QAction *notSent = entry(menu, m_window->billsView3, BillsAdminView::MarkNotSent);
    QVERIFY(notSent && notSent->isEnabled());
    notSent->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(stored(SentMark).status().status(), 2, 15000);
    // The mark is set back to "0", not removed.
    QCOMPARE(stored(SentMark).parameter(QStringLiteral("xtee")), QStringLiteral("0"));
    answering.stop();
    m_window = nullptr;
    m_server.reset();
}

} // namespace

// No application is made here, since AppRun builds the real one and a process can have only one at
// a time.
QTEST_APPLESS_MAIN(TestBillActions)
#include "tst_billactions.moc"
