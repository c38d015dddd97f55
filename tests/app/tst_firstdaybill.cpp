// The whole program against the demo practice, a clinic's first bill: the doctor records a
// filling of the clinic's price (70.00, 9 % VAT) on the treatment card of her visit; the sales
// bill composed from it adds up in the bill editor, the pay window asks its total, the payment is
// stored as cash, and the bill lists, the printout, the e-invoice and the report all carry the
// same total, while the diary and the card's bill list name the bill by the same number.

#include "client/src/print/print.h"
#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"
#include "tests/support/pdfreader.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportview.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/stream/requesttype.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/reports.h"
#include "devserver/store.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The column of a header text in a model.
int columnOf(const QAbstractItemModel *model, const QString &header)
{
    // The first column with exactly this header wins. The -1 for a missing header is checked by
    // the caller, which then leaves its text empty, so a later comparison fails there and no
    // invalid index is read.
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == header)
            return column;
    }
    return -1;
}

// The row of the bill id in a bill list (column 0 holds the id).
int rowOfBill(QAbstractItemModel *model, quint32 billId)
{
    // A model may hand out its rows in portions, and rowCount() knows just the portions fetched so
    // far. All of them are fetched first, or a bill further down would look absent. The test also
    // relies on this when it compares the footer with the row count.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row) {
        // The raw value under Qt::EditRole is compared, so the way the id is displayed does not
        // matter.
        if (model->index(row, 0).data(Qt::EditRole).toUInt() == billId)
            return row;
    }
    return -1;
}

// Reads a widget's text by object name, trying a label first and then a line edit, so callers need
// not know which of the two shows a value. A name found as neither ends the program through
// qFatal: a renamed widget must not pass for an empty text.
QString text(QWidget *parent, const char *name)
{
    if (auto *label = parent->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *edit = parent->findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    qFatal("no %s", name);
    return QString();
}

// The content of the first element of that name after `from`.
QString element(const QString &xml, const QString &name, int from = 0)
{
    // The tag is matched with both brackets, so TotalSum cannot hit TotalVATSum, and an opening
    // tag that carries attributes is not found.
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const int start = xml.indexOf(open, from);
    if (start < 0)
        return QString();
    const int end = xml.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), start);
    // For "<TotalSum>76.30</TotalSum>" start is 0, the opening tag has 10 characters and end is
    // 15, so mid(10, 5) gives "76.30".
    return xml.mid(start + open.size(), end - start - open.size());
}

} // namespace

// A single slot holds the whole journey because each step needs what the one before left behind:
// the id, number and date of the stored bill drive the lists, the e-invoice, the printout and the
// report.
class TestFirstDayBill : public QObject
{
    Q_OBJECT

private slots:
    void fillingBilledPaidAndListedAlike();
};

void TestFirstDayBill::fillingBilledPaidAndListedAlike()
{
    DemoSession session([](DevServer &stand, Store &store) {
        installPatients(stand);
        installAppointments(stand);
        installAppointDetails(stand);
        installBills(stand);
        installBillAdmin(stand);
        installBillEditorData(stand);
        installPayments(stand);
        installReports(stand);
        installMoneyFiles(stand);
        installToothEntries(stand);
        installTreatment(stand);
        addDemoTreatment(store, stand.now().date());
    });
    // Both names are references into the session, so resetting server at the end empties the
    // session's own pointer.
    AppRun &run = *session.run;
    std::unique_ptr<DevServerThread> &server = session.server;
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    const quint16 doctor = quint16(Socket::user().id());

    // One of the doctor's demo visits of today with a patient, taken into the chair.
    const Data::Appoint visit = todaysVisitInChair(server.get(), doctor);
    // Without a visit there is no patient to bill, and each later step hangs on this one.
    QVERIFY(visit.appId() != 0);
    const quint32 patientId = quint32(visit.patientId());

    // A sales bill, a new one; yes to making it.
    VisitBilling::setQuestionRuns([](QMessageBox *box) {
        // The text is tested before the number of buttons, so a box beginning with "Leiti avatud"
        // gets 2 even if it has three buttons. Another box with three buttons gets 1, and the rest
        // get 0.
        if (box->text().startsWith(QLatin1String("Leiti avatud")))
            return 2;
        return box->buttons().size() == 3 ? 1 : 0;
    });
    // Cash, no printout: the pay window's own question.
    BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &buttons) {
        // The answer is the index of the last button: with three buttons it is 2.
        return int(buttons.size()) - 1;
    });
    ToothDialog::setCloseQuestionRun([](const QString &) { return true; });

    // These are filled inside the callbacks and compared later in the test function itself,
    // because a failing QCOMPARE returns just from the function it stands in and would leave the
    // test running on from within a lambda.
    QString editorVat, editorTotal, payAsked, payTreeDebt, payDebt, paymentKind;
    // Set when the pay window is about to close, also after a refusal. It says that the payment
    // step is over; whether it succeeded shows in paymentKind.
    bool paid = false;
    VisitBilling::setEditorRun([&](BillDialog *editor) {
        editor->show();
        Ui::billDialog &ui = editor->form();
        editorVat = ui.billTotal_vat->text();
        editorTotal = ui.billTotal_3->text();
        // Pictures are saved just when the variable names a directory; unset or empty means none.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            editor->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/firstday-bill.png"));
        // "Salvesta ja maksa": the editor stores the bill and opens the pay window, modal.
        auto *poll = new QTimer(editor);
        // The pay window is modal, so the click below does not return while it is open. This timer
        // keeps firing in the window's own event loop and works the window from there, which is
        // why it has to be started before the click.
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, editor, [&, poll] {
            // Another modal widget, or none, gives null here, and the next tick looks again.
            auto *pay = qobject_cast<BillPayDialog *>(QApplication::activeModalWidget());
            if (!pay || !pay->isVisible())
                return;
            auto *tree = pay->findChild<QAbstractItemView *>(QStringLiteral("unpaidView"));
            // The window can be visible before its unpaid bills are listed. Reading the amounts
            // before the first row is there would catch them too early.
            if (!tree || !tree->model() || tree->model()->rowCount() == 0)
                return;
            // Stopped before anything is pressed, so a tick that fires while the save is under way
            // cannot press it a second time.
            poll->stop();
            pay->findChild<QRadioButton *>(QStringLiteral("methodCash"))->setChecked(true);
            payAsked = text(pay, "patientAmount");
            // The debt column is found by its header and not by a fixed position, so the check
            // survives reordered columns.
            const int debtColumn = columnOf(tree->model(), QStringLiteral("Võlg"));
            payTreeDebt = debtColumn >= 0 ? tree->model()->index(0, debtColumn).data().toString() : QString();
            payDebt = text(pay, "debtLabel") + QLatin1Char(' ') + text(pay, "debt");
            if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
                pay->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/firstday-pay.png"));
            // The number of message boxes is noted before the save, so a box raised during the
            // click itself already counts as a refusal.
            const int boxes = run.notifier.boxes.size();
            pay->findChild<QAbstractButton *>(QStringLiteral("btnSave"))->click();
            // The window lists the customer's payments again: the one the stand-in stored, by its
            // pay kind. A refusal ends the window too; the checks below then fail.
            auto *listed = new QTimer(pay);
            // pay, listed and boxes are captured by value because they are locals of the poll
            // tick, which ends long before this timer first fires. As a child of the window the
            // timer cannot outlive it.
            listed->setInterval(20);
            QObject::connect(listed, &QTimer::timeout, pay, [&, pay, listed, boxes] {
                QString amount;
                // With no new box, an empty amount means that the payment is not stored yet, and
                // the next tick asks again. With a new box the amount stays empty, which skips
                // both waits below and closes the window.
                if (run.notifier.boxes.size() == boxes) {
                    // The result comes back through the captured amount, which is used right after
                    // the call, so run must not return before the lambda is done.
                    server->run([&](DevServer &stand, Store &) {
                        // The last payment of the last paid bill of this patient is kept. Going
                        // through cents gives the text the list shows: 76.3 becomes 7630 and then
                        // "76.30".
                        for (const Data::Bill &bill : BillBook::of(stand)->bills()) {
                            if (quint32(bill.patientId()) == patientId && !bill.payments().isEmpty())
                                amount = Money::text(Money::toCents(bill.payments().last().amount()));
                        }
                    });
                    if (amount.isEmpty())
                        return;
                }
                QAbstractItemModel *payments = pay->findChild<QAbstractItemView *>(QStringLiteral("viewPayments"))->model();
                for (int row = 0; !amount.isEmpty() && payments && row < payments->rowCount(); ++row) {
                    if (payments->index(row, BillPaymentModel::Amount).data().toString() == amount)
                        paymentKind = payments->index(row, BillPaymentModel::PaymentType).data().toString();
                }
                if (!amount.isEmpty() && paymentKind.isNull())
                    return;
                listed->stop();
                paid = true;
                // Called through QDialog, where reject() is public; being virtual, it still runs
                // an override. Closing the window ends its modal loop and lets the click on
                // billApprovePay return.
                static_cast<QDialog *>(pay)->reject();
            });
            listed->start();
        });
        poll->start();
        // Returns after the pay window has closed, with the captured texts filled in by the
        // timers.
        editor->form().billApprovePay->click();
        // Needed when no pay window came up: the timer would otherwise go on looking for one.
        poll->stop();
        editor->close();
    });

    // The QPointer turns null once the dialog is destroyed, which the test waits for after closing
    // the card.
    QPointer<ToothDialog> card = openToothDialog(visit);
    QVERIFY(card);
    card->resize(1400, 900);
    card->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setCurrentIndex(2);
    QVERIFY(card->editsVisits());
    // Offered once the diary is read.
    auto *add = card->findChild<QPushButton *>(QStringLiteral("visitAddButton"));
    // click() on a disabled button does nothing, so without this wait the visit editor might not
    // open.
    QTRY_VERIFY(add->isEnabled());
    add->click();
    ToothVisitEditor *entry = card->visitEditor();
    QVERIFY(entry->isVisible());
    card->findChild<QToolButton *>(QStringLiteral("toothButton_14"))->setChecked(true);
    card->findChild<PlainDiagnoseEdit *>(QStringLiteral("visitDiagnoseEdit"))->setText(QStringLiteral("K02.1"));

    // The clinic's filling, 5102, wherever the picker offers it.
    WorkMaterialsView *picker = entry->picker();
    QTreeView *codes = picker->codesView();
    QTreeView *types = picker->workTypesView();
    QModelIndex filling;
    // The search stops at the first work type that offers the code, and neither the page nor the
    // type is changed after that. This matters because the found index belongs to the code list as
    // it is filled at that moment.
    for (int page : {0, 1}) {
        picker->changeServices(page);
        for (int row = 0; row < types->model()->rowCount() && !filling.isValid(); ++row) {
            // Setting the current index from code does not emit clicked(), so the slot that
            // follows a real click is called by hand.
            types->setCurrentIndex(types->model()->index(row, 1));
            picker->on_visitWorkTypesView_clicked(types->currentIndex());
            for (int code = 0; code < codes->model()->rowCount(); ++code) {
                if (codes->model()->index(code, 0).data().toString() == QLatin1String("5102"))
                    filling = codes->model()->index(code, 0);
            }
        }
        if (filling.isValid())
            break;
    }
    QVERIFY2(filling.isValid(), "the demo price list offers the clinic's filling 5102");
    codes->selectionModel()->select(filling, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto *type = entry->findChild<QComboBox *>(QStringLiteral("visitType"));
    // A combo box without a choice has index -1; the first visit type is then taken, and a choice
    // already made is kept.
    if (type->currentIndex() < 0)
        type->setCurrentIndex(0);

    // This click sets off the chain of question, editor and pay window. The wait after it keeps
    // the event loop running until the payment step reports its end.
    entry->findChild<QPushButton *>(QStringLiteral("visitSave"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(paid, 20000);

    // The editor: 70.00 net, VAT 6.30, 76.30 in all.
    QCOMPARE(editorVat, QStringLiteral("6.30"));
    QCOMPARE(editorTotal, QStringLiteral("76.30"));
    // The pay window asks the bill's total; the bill's debt is 76.30, none of it overdue.
    QCOMPARE(payAsked, QStringLiteral("76.30"));
    QCOMPARE(payTreeDebt, QStringLiteral("76.30"));
    QCOMPARE(payDebt, QStringLiteral("Võlgnevus: 0.00"));
    // After a refusal this text is still null, so a payment that was not taken fails here at the
    // latest.
    QCOMPARE(paymentKind, QStringLiteral("Sularaha"));

    // The stand-in keeps the bill with its total and one cash payment of 76.30.
    Data::Bill stored;
    // The patient may have older paid bills, so the one with the highest id is taken as the new
    // one. The expression is evaluated again on each try until a bill has been copied out.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 server->run([&](DevServer &stand, Store &) {
                                     for (const Data::Bill &bill : BillBook::of(stand)->bills()) {
                                         if (quint32(bill.patientId()) == patientId && !bill.payments().isEmpty()
                                             && bill.billId() > stored.billId())
                                             stored = bill;
                                     }
                                 });
                                 return stored.billId() != 0;
                             }()),
                             10000);
    QCOMPARE(stored.rows().size(), 1);
    // The rate is stored as a fraction: 0.09 stands for 9 %, so 70.00 gives 6.30 of VAT.
    QCOMPARE(stored.rows().first().parameters().value(QStringLiteral("vatPercent")), QStringLiteral("0.09"));
    QCOMPARE(Money::text(Money::toCents(stored.billPatientPaid())), QStringLiteral("76.30"));
    QCOMPARE(stored.payments().size(), 1);
    QCOMPARE(Money::text(Money::toCents(stored.payments().first().amount())), QStringLiteral("76.30"));
    QCOMPARE(stored.payments().first().paymentType(), 0);
    QCOMPARE(stored.status().status(), 5);
    // This one text is what the diary, the card, the bill list and the report are held against.
    const QString number = QString::fromUtf8(Data::billDisplayNumber(stored));
    QVERIFY(!number.isEmpty());

    // The diary and the card's bill list name it alike.
    QTRY_VERIFY(!card->visitWidgets().isEmpty());
    QStringList buttons;
    QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                 // The expression runs again on each try; without clearing, texts
                                 // from earlier tries would pile up and a button that is gone
                                 // could still count.
                                 buttons.clear();
                                 for (ToothVisitWidget *block : card->visitWidgets()) {
                                     for (QPushButton *button : block->findChildren<QPushButton *>()) {
                                         if (button->objectName().startsWith(QLatin1String("BillButton_cash_")))
                                             buttons << button->text();
                                     }
                                 }
                                 return buttons.contains(QStringLiteral("müügi #") + number);
                             }()),
                             qPrintable(QStringLiteral("bill %1, the diary's buttons: %2").arg(number, buttons.join(QLatin1String(", ")))),
                             10000);
    auto *cardBills = card->findChild<QTableWidget *>(QStringLiteral("billsView"));
    const auto cardList = [cardBills] {
        QStringList rows;
        for (int row = 0; row < cardBills->rowCount(); ++row)
            rows << cardBills->item(row, 0)->text() + QLatin1Char(' ') + cardBills->item(row, 2)->text();
        return rows.join(QLatin1String(", "));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                 for (int row = 0; row < cardBills->rowCount(); ++row) {
                                     // The row is found by the bill id kept under Qt::UserRole,
                                     // not by its text. A row with the right id but other texts
                                     // yields false, so the wait goes on while the table is still
                                     // being filled.
                                     if (cardBills->item(row, 0)->data(Qt::UserRole).toUInt() == stored.billId())
                                         return cardBills->item(row, 0)->text() == number
                                                && cardBills->item(row, 2)->text() == QLatin1String("76.30");
                                 }
                                 return false;
                             }()),
                             qPrintable(cardList()), 10000);
    card->close();
    // The dialog may be deleted later from the event loop and not within close(), hence the wait.
    QTRY_VERIFY(card.isNull());

    // The bill list of the sales page, reached from the main window: the bill with its total,
    // the footer counting what the list shows.
    QAction *billsAction = run->sessionWindow()->actionByCode(MainWindow::Action::Bills);
    // trigger() does nothing on a disabled action, so this is checked first to put a failure where
    // it arises.
    QVERIFY(billsAction && billsAction->isEnabled());
    billsAction->trigger();
    auto *admin = run->sessionWindow()->findChild<BillAdminDialog *>();
    QVERIFY(admin);
    admin->tabChanged(2);
    auto *all = admin->billsCashView_5;
    QVERIFY(all->model());
    // No pay kind chosen: the filter lists bills of every kind.
    QCOMPARE(admin->payTypeSelect->currentText(), QString());
    // Both ends are the bill's own date, which narrows the list to one day and does not depend on
    // the date of the machine running the test.
    admin->dateFrom_2->setDate(stored.billStarted());
    admin->dateTo_2->setDate(stored.billStarted());
    // Counted before the filter is applied, so a list request made on opening the page is not
    // taken for the filter's.
    const int asked = server->requests(Data::BillListType).size();
    admin->on_filterButton_2_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(server->requests(Data::BillListType).size() > asked, 10000);
    // What the filter asked, when the list lacks the bill.
    const auto asking = [&] {
        QStringList out;
        const QVariantMap parameters = server->requests(Data::BillListType).last().parameters();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            out << it.key() + QLatin1Char('=') + it.value().toString();
        return out.join(QLatin1Char(' '));
    };
    // The request having arrived does not mean the answer is shown, so the bill's row is waited
    // for separately. The lookup also fetches the remaining portions, which the footer checks
    // below need.
    QTRY_VERIFY2(rowOfBill(all->model(), stored.billId()) >= 0, qPrintable(asking()));
    const int listed = rowOfBill(all->model(), stored.billId());
    QCOMPARE(all->model()->index(listed, BillsAdminModel::Sum).data().toString(), QStringLiteral("76.30"));
    QCOMPARE(all->model()->index(listed, BillsAdminModel::BillNo).data().toString(), number);
    QCOMPARE(admin->labelCashRows_5->text(), QString::number(all->model()->rowCount()));
    // Added up in whole cents: 76.30 counts as 7630, and no binary fractions gather over the rows.
    qint64 listedCents = 0;
    for (int row = 0; row < all->model()->rowCount(); ++row)
        listedCents += Money::toCents(all->model()->index(row, BillsAdminModel::PatientSum).data(Qt::EditRole).toDouble());
    QCOMPARE(admin->labelCashTotal_5->text(), Money::text(listedCents));
    if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
        admin->resize(1400, 800);
        admin->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/firstday-list.png"));
    }

    // The e-invoice of the listed bills: the bill's invoice asks 76.30.
    QTemporaryDir exports;
    // These answers stand in for the file dialogs, which would otherwise wait for a person. They
    // refer to exports and pdfPath, so they must be taken out before those go out of scope.
    ModalDialogs::Handlers handlers;
    handlers.existingDirectory = [&](QWidget *, const QString &, const QString &) { return exports.path(); };
    const QString pdfPath = exports.filePath(QStringLiteral("arve.pdf"));
    handlers.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return pdfPath; };
    ModalDialogs::install(handlers);
    admin->exportMeritXML->click();
    QStringList files;
    const auto told = [&run] {
        QStringList texts;
        for (const auto &box : run.notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        return texts.join(QLatin1Char('\n'));
    };
    // The listing is assigned inside the condition, so the files seen by the successful try are
    // the ones used below. If none appears, the message boxes shown so far give the reason.
    QTRY_VERIFY2_WITH_TIMEOUT(!(files = QDir(exports.path()).entryList({QStringLiteral("*.xml")})).isEmpty(), qPrintable(told()),
                              10000);
    QFile xmlFile(exports.filePath(files.first()));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(xmlFile.readAll());
    // The export may hold several invoices. Searching from this bill's invoiceId onwards makes
    // element() find the first totals after it, not those of an earlier invoice.
    const int invoice = xml.indexOf(QStringLiteral("invoiceId=\"%1\"").arg(stored.billId()));
    QVERIFY2(invoice >= 0, qPrintable(xml.left(400)));
    QCOMPARE(element(xml, QStringLiteral("TotalVATSum"), invoice), QStringLiteral("6.30"));
    QCOMPARE(element(xml, QStringLiteral("TotalSum"), invoice), QStringLiteral("76.30"));

    // The printout, as a PDF read back: the bill's total and its VAT.
    BillDialog printed(Data::Appoint(), stored, false, true, run->sessionWindow());
    // The path comes from the saveFileName answer, so the handlers have to stay installed until
    // this call is done.
    printed.printBill(Print::PdfFile);
    ModalDialogs::install(ModalDialogs::Handlers());
    const PdfReader pdf = PdfReader::fromFile(pdfPath);
    QVERIFY(pdf.isValid());
    const QString page = pdf.text(0);
    QVERIFY2(page.contains(QStringLiteral("76.30")), qPrintable(page));
    QVERIFY2(page.contains(QStringLiteral("6.30")), qPrintable(page));
    // These amounts would come from taking the rate as 9 instead of 0.09: 70.00 times 9 is 630.00,
    // and with the net price 700.00.
    QVERIFY2(!page.contains(QStringLiteral("630.00")) && !page.contains(QStringLiteral("700.00")), qPrintable(page));

    // The report "Arved" of that day: the bill asks 76.30 and 76.30 came in.
    admin->tabChanged(4);
    auto *reports = admin->findChild<ManagerReports *>();
    QVERIFY(reports);
    reports->findChild<QDateEdit *>(QStringLiteral("dateFrom_R"))->setDate(stored.billStarted());
    reports->findChild<QDateEdit *>(QStringLiteral("dateTo_R"))->setDate(stored.billStarted());
    QVERIFY(!reports->reportViews().isEmpty());
    ReportView *billsReport = reports->reportViews().first();
    reports->on_filterButton_R_clicked();
    QStringList reportRow;
    // The model is asked for anew on each try, since the view may have none until the report
    // arrives. The row is recognised by the bill number in whichever column it stands.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 QAbstractItemModel *model = billsReport->model();
                                 for (int row = 0; model && row < model->rowCount(); ++row) {
                                     QStringList cells;
                                     for (int column = 0; column < model->columnCount(); ++column)
                                         cells << model->index(row, column).data().toString();
                                     if (cells.contains(number)) {
                                         reportRow = cells;
                                         return true;
                                     }
                                 }
                                 return false;
                             }()),
                             10000);
    // Exactly two cells must carry the total, the sum asked and the sum received; a payment of
    // another amount would leave one.
    QCOMPARE(reportRow.count(QStringLiteral("76.30")), 2);
    admin->close();
    // The hooks are static and the editor's one refers to locals of this function, so they are
    // taken out before those locals end.
    VisitBilling::setQuestionRuns(nullptr);
    VisitBilling::setEditorRun(nullptr);
    BillPayDialog::setChoiceRun({});
    ToothDialog::setCloseQuestionRun(nullptr);
    server.reset();
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestFirstDayBill)
#include "tst_firstdaybill.moc"
