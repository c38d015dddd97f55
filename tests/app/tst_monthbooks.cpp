// The whole program with the stand-in: the demo manager's small month of money. One bill is paid
// from a bank statement (two payers with the bill's reference, the second paying more than is
// left), one in the pay window in cash, by card and from a gift card sold and redeemed there, one
// in cash rounded to five cents, a fourth goes on a contract of three instalments, a fifth paid by
// card is credited from the bill list, and a sixth is deleted unpaid. The bill list, the cash
// page, the bills report and its CSV and the accounting export then agree to the cent with what
// was paid, by which method, owed and prepaid: the credit note paid its own total once, and the
// pair of cash orders that moved the credit to the patient's prepayment took no money in; the
// deleted bill is in no report. A paid bill is deleted by nobody.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billchanges.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payors/contractschedule.h"
#include "client/src/payors/import20022dialog.h"
#include "client/src/payors/import20022model.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportview.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "data/records/billparts.h"
#include "data/records/contract.h"
#include "data/stream/requesttype.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/cashdesk.h"
#include "devserver/contracts.h"
#include "devserver/giftcards.h"
#include "devserver/moneyfiles.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/reports.h"
#include "devserver/users.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// The month's bills, beside the demo ones.
enum : quint32 { BankBill = 960, DeskBill, ContractBill, CardBill, DroppedBill, RoundedBill };

const char *const BankReference = "96003";

Data::Patient monthPatient(const char *first, const char *last, const QByteArray &code)
{
    Data::Patient patient;
    patient.setFirstName(QString::fromUtf8(first));
    patient.setLastName(QString::fromUtf8(last));
    patient.setPatientCode(code);
    return patient;
}

Data::Bill monthBill(quint32 id, const Data::Patient &patient, double sum, const QDate &day, quint16 clinic)
{
    Data::Bill bill(id);
    bill.setType(Data::Bill::SalesBill);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setStatus(Data::BillStatus(id, 2));
    bill.setBillPrefix("M");
    bill.setBillNo(QByteArray::number(id));
    bill.setPatient(patient);
    Data::User doctor;
    doctor.setId(2);
    bill.setDoctor(doctor);
    // The clinic as the editor stores it with the bill: the account the bill is paid to.
    Data::Clinic owner;
    owner.setId(clinic);
    Data::ClinicBankAccount account;
    account.setAccount("EE982200221033554467");
    owner.setAccounts({account});
    bill.setClinic(owner);
    bill.setBillStarted(day);
    bill.setBillClosed(day);
    bill.setPayDate(day.addDays(14));
    Data::BillRow row;
    row.setRowOrder(1);
    row.setServiceCode("A100");
    row.setServiceDesc(QStringLiteral("Ravi"));
    row.setAmount(1);
    row.setMultiplier1(1);
    row.setPrice(sum);
    row.setVisitDate(day);
    bill.setRows({row});
    bill.setBillSum(sum);
    bill.setBillPatientPaid(sum);
    if (id == BankBill) {
        Data::StringMap parameters = bill.parameters();
        parameters.insert(QStringLiteral("ref"), QString::fromLatin1(BankReference));
        bill.setParameters(parameters);
    }
    return bill;
}

// A camt.053 statement of the day: each entry an incoming payment with the payer's account,
// code and the reference given.
QByteArray statement(const QDate &day, const QList<QStringList> &entries)
{
    QString body;
    int n = 0;
    for (const QStringList &entry : entries) {
        ++n;
        const QString idKind = entry.at(2).size() == 11 ? QStringLiteral("PrvtId") : QStringLiteral("OrgId");
        body += QStringLiteral("<Ntry><NtryRef>MB-N%1</NtryRef><Amt Ccy=\"EUR\">%2</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
                               "<BookgDt><Dt>%3</Dt></BookgDt><ValDt><Dt>%3</Dt></ValDt><BkTxCd><Domn><Cd>PMNT</Cd><Fmly>"
                               "<Cd>RCDT</Cd><SubFmlyCd>BOOK</SubFmlyCd></Fmly></Domn></BkTxCd><NtryDtls><TxDtls>"
                               "<Refs><AcctSvcrRef>MB-A%1</AcctSvcrRef></Refs><RltdPties><Dbtr><Nm>%4</Nm>"
                               "<Id><%5><Othr><Id>%6</Id></Othr></%5></Id></Dbtr><DbtrAcct><Id><IBAN>EE47100000102014568%1</IBAN>"
                               "</Id></DbtrAcct></RltdPties><RmtInf><Ustrd>Arve tasumine</Ustrd><Strd><CdtrRefInf>"
                               "<Ref>%7</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>")
                    .arg(n)
                    .arg(entry.at(0), day.toString(Qt::ISODate), entry.at(1), idKind, entry.at(2), entry.at(3));
    }
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                           "camt.053.001.02\"><BkToCstmrStmt><GrpHdr><MsgId>MONTH-%1</MsgId><CreDtTm>%2T06:00:00</CreDtTm></GrpHdr>"
                           "<Stmt><Id>MONTH-%1</Id><CreDtTm>%2T06:00:00</CreDtTm><Acct><Id><IBAN>EE382200221020145685</IBAN>"
                           "</Id></Acct><Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">0.00</Amt>"
                           "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>%2</Dt></Dt></Bal>")
                .arg(day.toString(QStringLiteral("yyyyMMdd")), day.toString(Qt::ISODate))
            + body + QStringLiteral("</Stmt></BkToCstmrStmt></Document>"))
        .toUtf8();
}

QString plainCell(const QModelIndex &index)
{
    // The report marks right-aligned cells with an arrow.
    return index.data().toString().remove(QChar(0x2192)).trimmed();
}

class TestMonthBooks : public QObject
{
    Q_OBJECT

private slots:
    void managerClosesAMonth();

private:
    Data::Bill stored(quint32 id);
    Data::BillPaymentList orders();
    BillPayDialog *payWindow(const Data::Patient &patient);
    void pay(const Data::Patient &patient, const char *kind, const QString &amount);

    std::unique_ptr<DevServerThread> m_server;
    Data::Patient m_laura;
    Data::Patient m_oliver;
    Data::Patient m_merle;
    Data::Patient m_rasmus;
};

Data::Bill TestMonthBooks::stored(quint32 id)
{
    Data::Bill bill;
    m_server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
    return bill;
}

Data::BillPaymentList TestMonthBooks::orders()
{
    Data::BillPaymentList list;
    m_server->run([&](DevServer &server, Store &) { list = BillBook::of(server)->orders(); });
    return list;
}

BillPayDialog *TestMonthBooks::payWindow(const Data::Patient &patient)
{
    auto *dialog = new BillPayDialog(Data::Appoint(0, patient));
    dialog->show();
    if (!QTest::qWaitFor([dialog] { return dialog->findChild<QLabel *>(QStringLiteral("unpaidCount"))->text() == QLatin1String("1"); },
                         15000))
        qWarning() << "pay window: bills not loaded";
    return dialog;
}

// The pay window over the patient's one open bill, paid with one kind and amount.
void TestMonthBooks::pay(const Data::Patient &patient, const char *kind, const QString &amount)
{
    std::unique_ptr<BillPayDialog> dialog(payWindow(patient));
    auto *button = dialog->findChild<QRadioButton *>(QLatin1String(kind));
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), 15000);
    button->click();
    auto *typed = dialog->findChild<QLineEdit *>(QStringLiteral("patientAmount"));
    typed->clear();
    QTest::keyClicks(typed, amount);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->saving(), 15000);
}

void TestMonthBooks::managerClosesAMonth()
{
    TestHome home;
    ApplicationSeams seams;
    const QDate today = QDate::currentDate();
    seams.beforeLinkStart = demoPracticeStart(m_server, [this, today](DevServer &server, Store &store) {
        installPatients(server);
        installBills(server);
        installBillAdmin(server);
        installPayments(server);
        installGiftCards(server);
        seedDemoGiftCards(server);
        installCashDesk(server);
        installBillEditorData(server);
        installUsers(server);
        installContracts(server);
        installReports(server);
        installMoneyFiles(server);
        m_laura = storePatient(store, monthPatient("Laura", "Lepp", "49203150214"));
        m_oliver = storePatient(store, monthPatient("Oliver", "Org", "38811220339"));
        m_merle = storePatient(store, monthPatient("Merle", "Mets", "47506120246"));
        m_rasmus = storePatient(store, monthPatient("Rasmus", "Rand", "39002050318"));
        BillBook *book = BillBook::of(server);
        // Laura's first bill asks 100.00 with the VAT on its rows' 81.97.
        Data::Bill taxed = monthBill(BankBill, m_laura, 100, today, 0);
        taxed.setBillSum(81.97);
        Data::StringMap vat = taxed.parameters();
        vat.insert(QStringLiteral("vat"), QStringLiteral("18.03"));
        taxed.setParameters(vat);
        book->put(taxed);
        book->put(monthBill(DeskBill, m_oliver, 60, today, 0));
        book->put(monthBill(ContractBill, m_laura, 90, today, 0));
        // Merle's bill was paid by card at the desk.
        Data::Bill carded = monthBill(CardBill, m_merle, 23.67, today, 0);
        carded.setStatus(Data::BillStatus(CardBill, 5));
        carded.setPaymentType(2);
        Data::BillPayment card;
        card.setPaymentId(book->takePaymentId());
        card.setPaymentType(2);
        card.setBillId(CardBill);
        card.setPatientId(quint32(m_merle.id()));
        card.setDate(today);
        card.setAmount(23.67);
        carded.setPayments({card});
        book->put(carded);
        // Rasmus pays his in cash, rounded to five cents.
        book->put(monthBill(RoundedBill, m_rasmus, 59.78, today, 0));
        // A bill made by mistake, deleted unpaid.
        book->put(monthBill(DroppedBill, m_merle, 12.00, today, 0));
    });
    AppRun run({}, seams, false);
    run.answer = QMessageBox::Yes;
    QVERIFY(logInToSession(run, QStringLiteral("jaan")));
    MainWindow *main = run->sessionWindow();
    QVERIFY(main);
    QTRY_VERIFY_WITH_TIMEOUT(Socket::value("Modules/giftCardPatient", Data::FirmLevel, QString()).toUInt() != 0, 15000);
    const quint32 holder = Socket::value("Modules/giftCardPatient", Data::FirmLevel, QString()).toUInt();
    // Merle's card was taken at the signed-in clinic's desk.
    const quint16 desk = quint16(Socket::clinic().id());
    m_server->run([desk](DevServer &server, Store &) {
        BillBook *book = BillBook::of(server);
        Data::Bill carded = book->bill(CardBill);
        Data::BillPaymentList payments = carded.payments();
        payments[0].setClinicId(desk);
        carded.setPayments(payments);
        book->put(carded);
    });
    const auto told = [&run] {
        QStringList texts;
        for (const auto &box : run.notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        for (const auto &question : run.questions)
            texts << question.first + QLatin1Char('?') + question.second;
        return texts.join(QLatin1Char('\n'));
    };
    BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &buttons) {
        return int(buttons.size()) - 1; // nothing printed or mailed
    });

    // ---- the pay window: cash and card on Oliver's bill ----
    pay(m_oliver, "methodCash", QStringLiteral("20.00"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(DeskBill).parameter(QStringLiteral("paid")), QStringLiteral("20.00"), 15000);
    pay(m_oliver, "methodCard", QStringLiteral("15.00"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(DeskBill).parameter(QStringLiteral("paid")), QStringLiteral("35.00"), 15000);

    // ---- cash rounded to five cents: 59.80 taken for 59.78, the rounding kept as its record ----
    pay(m_rasmus, "methodCash", QStringLiteral("59.80"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(RoundedBill).parameter(QStringLiteral("paid")), QStringLiteral("59.78"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(stored(RoundedBill).status().status(), 5, 15000);
    QStringList roundedKinds;
    for (const Data::BillPayment &payment : stored(RoundedBill).payments())
        roundedKinds << QStringLiteral("%1:%2").arg(payment.paymentType()).arg(Money::text(Money::toCents(payment.amount())));
    roundedKinds.sort();
    QCOMPARE(roundedKinds, (QStringList{"0:59.80", "99:-0.02"}));
    QCOMPARE(stored(RoundedBill).paymentType(), 0);

    // ---- a gift card of 25.00 sold (paid by bank transfer) and redeemed for Oliver ----
    Data::BillPayment sale;
    sale.setPatientId(holder);
    sale.setBillType(4);
    sale.setPaymentType(1);
    sale.setAmount(25.00);
    sale.setDate(today);
    sale.setClinicId(quint16(Socket::clinic().id()));
    sale.setAction(Data::PaymentSavedAction);
    sale.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
    sale.setParameter(QStringLiteral("reason"), QStringLiteral("7001"));
    sale.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
    sale.setParameter(QStringLiteral("name"), QStringLiteral("Ostja Olev"));
    sale.setParameter(QStringLiteral("validDate"), today.addYears(1).toString(QStringLiteral("dd.MM.yyyy")));
    Data::Request sell(Data::BillPaymentListType, 8, QVariant(), QString());
    sell.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::BillPaymentList{sale}));
    const Data::Response sold = run->socket()->call(nullptr, sell, 10000);
    QCOMPARE(sold.status(), Data::StatusSuccess);
    const quint32 card = sold.data().value<Data::BillPaymentList>().value(0).paymentId();
    QVERIFY(card != 0);
    {
        std::unique_ptr<BillPayDialog> dialog(payWindow(m_oliver));
        BillPayDialog::setGiftCardBoxRun([](QMessageBox &box) {
            box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"))->selectAll();
            return int(QMessageBox::Save);
        });
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        BillPayDialog::setGiftCardBoxRun({});
    }
    // The sold card itself is Oliver's now: no second record of its money.
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            for (const Data::BillPayment &order : orders()) {
                if (order.paymentId() == card)
                    return quint32(order.patientId()) == quint32(m_oliver.id());
            }
            return false;
        }(),
        qPrintable(told()), 15000);
    int cardRecords = 0;
    for (const Data::BillPayment &order : orders())
        cardRecords += order.parameter(QStringLiteral("reason")) == QLatin1String("7001") ? 1 : 0;
    QCOMPARE(cardRecords, 1);
    // Oliver pays the rest of his bill from it, as the use of a prepayment.
    pay(m_oliver, "methodPrePay", QStringLiteral("25.00"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(DeskBill).parameter(QStringLiteral("paid")), QStringLiteral("60.00"), 15000);
    QStringList deskKinds;
    for (const Data::BillPayment &payment : stored(DeskBill).payments())
        deskKinds << QStringLiteral("%1:%2").arg(payment.paymentType()).arg(Money::text(Money::toCents(payment.amount())));
    deskKinds.sort();
    QCOMPARE(deskKinds, (QStringList{"0:20.00", "2:15.00", "3:25.00"}));
    // Paid in full at the desk, most of it in cash: no longer a bill to pay by transfer.
    QCOMPARE(stored(DeskBill).paymentType(), 0);

    // ---- the bank statement: two payers with the reference of Laura's bill of 100.00 ----
    const QString statementPath = home.dir.filePath(QStringLiteral("statement.xml"));
    {
        QFile file(statementPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(statement(today, {{QStringLiteral("70.00"), QStringLiteral("Laura Lepp"), QStringLiteral("49203150214"),
                                      QString::fromLatin1(BankReference)},
                                     {QStringLiteral("70.00"), QStringLiteral("Firma OÜ"), QStringLiteral("10000001"),
                                      QString::fromLatin1(BankReference)}}));
    }
    main->statusBarAction(main->actionByCode(MainWindow::Action::ImportExport));
    auto *imports = main->findChild<ImportExportWindow *>();
    QVERIFY(imports);
    imports->findChild<QLineEdit *>(QStringLiteral("import20022"))->setText(statementPath);
    imports->importFiles();
    QVERIFY2(imports->lastRunSucceeded(), qPrintable(told()));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            int lines = 0;
            m_server->run([&](DevServer &server, Store &) {
                for (const Data::BillPayment &line : BillBook::of(server)->statementLines())
                    lines += line.parameter(QStringLiteral("MsgId")).startsWith(QLatin1String("MONTH-")) ? 1 : 0;
            });
            return lines == 2;
        }(),
        15000);
    imports->button20022Clicked(1);
    Import20022Dialog *lines = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<Import20022Dialog *>(top))
            lines = found;
    }
    QVERIFY(lines);
    lines->automagPatients();
    const int asked = run.questions.size();
    lines->sendPaymentsSlot();
    // The second payer's 70.00 meets 30.00 left: the user is asked, and says prepayment.
    QCOMPARE(run.questions.size(), asked + 1);
    QVERIFY2(run.questions.last().second.contains(QStringLiteral("40.00 € patsiendi ettemaksuks")),
             qPrintable(run.questions.last().second));
    QTRY_COMPARE_WITH_TIMEOUT(stored(BankBill).parameter(QStringLiteral("paid")), QStringLiteral("100.00"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(stored(BankBill).status().status(), 5, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const Data::BillPayment &order : orders()) {
                if (quint32(order.patientId()) == quint32(m_laura.id()) && order.billType() == 4)
                    return Money::toCents(order.amount()) == 4000;
            }
            return false;
        }(),
        15000);
    lines->close();

    // ---- a contract of three instalments for Laura's second bill ----
    ContractSchedule::Terms terms;
    terms.listTotal = 90;
    terms.months = 3;
    terms.payDay = 15;
    terms.formDate = today;
    terms.today = today;
    terms.billLinked = true;
    terms.billNo = QStringLiteral("M%1").arg(ContractBill);
    const QList<ContractSchedule::Row> rows = ContractSchedule::compute(terms);
    Data::Contract contract;
    contract.setPatientId(quint32(m_laura.id()));
    contract.setAmount(90);
    contract.setPeriod(3);
    contract.setPayDate(15);
    contract.setContractDate(today);
    contract.setClinicId(quint32(Socket::clinic().id()));
    contract.setDoctorId(2);
    Data::BillPartList parts;
    for (const ContractSchedule::Row &row : rows) {
        if (row.cents == 0)
            continue;
        Data::BillPart part;
        part.setPatientId(quint32(m_laura.id()));
        part.setPayDate(row.date);
        part.setPayAmount(row.cents / 100.0);
        parts << part;
    }
    contract.setPList(parts);
    // Stored as the contract window stores it.
    QCOMPARE(run->socket()->wait(Data::Request(Data::ContractListType, 8, QVariant::fromValue(contract)), 10000).status(),
             Data::StatusSuccess);
    Data::Request asking(Data::ContractListType, QString());
    asking.setParameter(QStringLiteral("id"), uint(m_laura.id()));
    const Data::ContractList contracts = run->socket()->wait(asking, 10000).data().value<Data::ContractList>();
    QCOMPARE(contracts.size(), 1);
    QStringList instalments;
    qint64 scheduled = 0;
    for (const Data::BillPart &part : contracts.first().pList()) {
        QVERIFY(part.payAmount() > 0);
        instalments << Money::text(Money::toCents(part.payAmount()));
        scheduled += Money::toCents(part.payAmount());
    }
    QCOMPARE(instalments, (QStringList{"30.00", "30.00", "30.00"}));
    QCOMPARE(scheduled, qint64(9000));

    main->statusBarAction(main->actionByCode(MainWindow::Action::Bills));
    auto *window = main->findChild<BillAdminDialog *>();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->buttonCash->isVisible(), 15000);
    window->buttonCash->click();
    window->dateAll_2->setChecked(true);
    const auto listBills = [&] {
        if (!QTest::qWaitFor([&] { return !window->loadingOverlay()->isVisible(); }, 15000))
            return false;
        const int before = m_server->requests(Data::BillListType).size();
        window->filterButton_2->click();
        return QTest::qWaitFor([&] {
            return m_server->requests(Data::BillListType).size() > before && !window->loadingOverlay()->isVisible();
        }, 15000);
    };
    const auto select = [](BillsAdminView *view, quint32 id) {
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, BillsAdminModel::Id).data().toUInt() == id) {
                view->setCurrentIndex(model->index(row, 1));
                return true;
            }
        }
        return false;
    };
    const auto offered = [](BillsAdminView *view, BillsAdminView::Entry which) -> QAction * {
        static QMenu menu;
        menu.clear();
        if (!view->fillMenu(menu))
            return nullptr;
        for (QAction *action : menu.actions()) {
            if (action->data().toInt() == int(which))
                return action;
        }
        return nullptr;
    };

    // ---- a paid bill is deleted by nobody: not offered, and refused when sent all the same ----
    QVERIFY(listBills());
    QTRY_VERIFY_WITH_TIMEOUT(select(window->billsCashView_4, DeskBill), 15000);
    QVERIFY(offered(window->billsCashView_4, BillsAdminView::CreditNote));
    QVERIFY(!offered(window->billsCashView_4, BillsAdminView::DeleteBill));
    QVERIFY(run->socket()->write(
        Data::Request(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(DeskBill, 9))).toVariant()));
    // The bill read back after the push (answered behind it): still paid.
    QCOMPARE(BillChanges::fetch(DeskBill, 10000).status().status(), 5);
    QCOMPARE(stored(DeskBill).status().status(), 5);

    // ---- Merle's card-paid bill credited from the list: the editor approves the note it was handed ----
    int editorsSaved = 0;
    QTimer answering;
    answering.setInterval(5);
    connect(&answering, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->isVisible())
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            if (input->isVisible()) {
                input->setTextValue(QStringLiteral("vale arve"));
                input->accept();
            }
        } else if (auto *editor = qobject_cast<BillDialog *>(modal)) {
            if (!editor->isVisible() || editor->property("saved").toBool())
                return;
            editor->setProperty("saved", true);
            ++editorsSaved;
            editor->on_billApprove_clicked();
            if (editor->isVisible())
                editor->reject();
        }
    });
    answering.start();
    QTRY_VERIFY_WITH_TIMEOUT(select(window->billsCashView_4, CardBill), 15000);
    QAction *credit = offered(window->billsCashView_4, BillsAdminView::CreditNote);
    QVERIFY(credit);
    credit->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(editorsSaved, 1, 15000);
    // The unpaid mistake is deleted from the unpaid list.
    QVERIFY(listBills());
    QTRY_VERIFY_WITH_TIMEOUT(select(window->billsCashView_2, DroppedBill), 15000);
    QAction *deletion = offered(window->billsCashView_2, BillsAdminView::DeleteBill);
    QVERIFY(deletion);
    deletion->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(stored(DroppedBill).status().status(), 9, 15000);
    answering.stop();
    const quint32 note = stored(CardBill).parameter(QStringLiteral("creditId")).toUInt();
    QVERIFY2(note != 0, qPrintable(told()));
    QVERIFY(stored(note).isCredit());
    QCOMPARE(stored(note).billPatientPaid(), -23.67);
    // The credit of a bill paid in full is the patient's unused prepayment, by a pair of cash orders.
    QVERIFY2(told().contains(QStringLiteral("Patsiendile koostati kasutamata ettemaks summas: 23.67")), qPrintable(told()));
    // What the note took in is its own total, once.
    QCOMPARE(stored(note).parameter(QStringLiteral("paid")), QStringLiteral("23.67"));

    // ---- what the windows say: paid, owed and prepaid to the cent ----
    struct Expected
    {
        quint32 bill;
        QString asked;
        QString paid;
        QString owed;
        int status; // the list it is on: 5 paid, 2 unpaid
    };
    const QList<Expected> expected{{BankBill, QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("0.00"), 5},
                                   {DeskBill, QStringLiteral("60.00"), QStringLiteral("60.00"), QStringLiteral("0.00"), 5},
                                   {ContractBill, QStringLiteral("90.00"), QStringLiteral("0.00"), QStringLiteral("90.00"), 2},
                                   {CardBill, QStringLiteral("23.67"), QStringLiteral("23.67"), QStringLiteral("0.00"), 5},
                                   {RoundedBill, QStringLiteral("59.78"), QStringLiteral("59.78"), QStringLiteral("0.00"), 5},
                                   {note, QStringLiteral("-23.67"), QStringLiteral("-23.67"), QStringLiteral("0.00"), 5}};

    // The bill list.
    QVERIFY(listBills());
    for (const Expected &bill : expected) {
        QAbstractItemModel *bills = (bill.status == Data::BillPaid ? window->billsCashView_4 : window->billsCashView_2)->model();
        int row = -1;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (int r = 0; r < bills->rowCount(); ++r) {
                    if (bills->index(r, BillsAdminModel::Id).data().toUInt() == bill.bill)
                        row = r;
                }
                return row >= 0;
            }(),
            qPrintable(QStringLiteral("bill %1 (status %2) not listed").arg(bill.bill).arg(stored(bill.bill).status().status())),
            15000);
        QCOMPARE(bills->index(row, BillsAdminModel::Paid).data().toString(), bill.paid);
        QCOMPARE(bills->index(row, BillsAdminModel::Debt).data().toString(), bill.owed);
    }

    // The accounting export of the approved bills: each bill once, what it asks and what its
    // patient pays, by the kind that paid it; the credit note for its own total, nothing paid by
    // a method; the deleted bill in none.
    {
        const QString folder = home.dir.filePath(QStringLiteral("books"));
        QVERIFY(QDir().mkpath(folder));
        ModalDialogs::Handlers choose;
        choose.existingDirectory = [folder](QWidget *, const QString &, const QString &) { return folder; };
        ModalDialogs::install(choose);
        window->exportBillsXML(false);
        ModalDialogs::install({});
        const QStringList files = QDir(folder).entryList({QStringLiteral("*_merit_*.xml")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(QDir(folder).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        const auto value = [](const QString &block, const QString &name) {
            const QRegularExpression tag(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
            return tag.match(block).captured(1);
        };
        QMap<QString, QString> invoices;
        const QRegularExpression invoice(QStringLiteral("<Invoice[ >].*?</Invoice>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = invoice.globalMatch(xml); it.hasNext();) {
            const QString block = it.next().captured(0);
            const QString method = value(block, QStringLiteral("PaymentMethod"));
            invoices.insert(value(block, QStringLiteral("InvoiceNumber")),
                            value(block, QStringLiteral("PaymentTotalSum")) + QLatin1Char('/')
                                + (method.isEmpty() ? QStringLiteral("-") : method));
        }
        const QString noteNumber = QString::fromLatin1(Data::billDisplayNumber(stored(note)));
        QCOMPARE(invoices.value(QStringLiteral("M960")), QStringLiteral("100.00/1"));
        QCOMPARE(invoices.value(QStringLiteral("M961")), QStringLiteral("60.00/0"));
        QCOMPARE(invoices.value(QStringLiteral("M962")), QStringLiteral("90.00/1"));
        QCOMPARE(invoices.value(QStringLiteral("M963")), QStringLiteral("23.67/2"));
        QCOMPARE(invoices.value(QStringLiteral("M965")), QStringLiteral("59.78/0"));
        QCOMPARE(invoices.value(noteNumber), QStringLiteral("-23.67/-"));
        QVERIFY2(!invoices.contains(QStringLiteral("M964")), qPrintable(invoices.keys().join(QLatin1Char(','))));
    }

    // The cash page, patient by patient: what came in, and the cash of the box.
    window->buttonMoney->click();
    window->dateAll_4->setChecked(true);
    for (int row = 0; row < window->clinicSelect_4->count(); ++row) {
        if (window->clinicSelect_4->model()->index(row, 0).data().toUInt() == Socket::clinic().id())
            window->clinicSelect_4->setCurrentIndex(row);
    }
    const auto cashPage = [&](const Data::Patient &patient) {
        // An answer still on its way (the credit's refresh of the page) comes first.
        if (!QTest::qWaitFor([&] { return !window->loadingOverlay()->isVisible(); }, 15000))
            return false;
        window->patientSelect_4->selectPatient(uint(patient.id()));
        const int before = m_server->requests(Data::BillPaymentListType).size();
        window->filterButton_4->click();
        return QTest::qWaitFor([&] {
            return m_server->requests(Data::BillPaymentListType).size() > before && !window->loadingOverlay()->isVisible();
        }, 15000);
    };
    QVERIFY(cashPage(m_laura));
    // Two bank payments on the bill (70.00 and 30.00) and the prepayment of 40.00.
    QCOMPARE(window->labelCashRows_6->text(), QStringLiteral("3"));
    QCOMPARE(window->labelCashTotal_6->text(), QStringLiteral("140.00"));
    // The bill's payments name it by its shown number and what it asks, VAT included.
    QCOMPARE(window->labelCashTotalBill->text(), QStringLiteral("100.00"));
    const auto listedBillNumbers = [&] {
        QStringList numbers;
        QAbstractItemModel *rows = window->paymentsView->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            numbers << rows->index(row, 4).data().toString();
        numbers.sort();
        return numbers;
    };
    QCOMPARE(listedBillNumbers().filter(QStringLiteral("M")), (QStringList{"M960", "M960"}));
    // Each payment of a bill under the bill's own payment terms, as the bill list shows them.
    const auto billTerms = [&](const QString &number) {
        QStringList terms;
        QAbstractItemModel *rows = window->paymentsView->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 4).data().toString() == number)
                terms << rows->index(row, 6).data().toString();
        }
        return terms;
    };
    QCOMPARE(billTerms(QStringLiteral("M960")), (QStringList{"ülekanne", "ülekanne"}));
    QVERIFY(cashPage(m_merle));
    // The card payment, and the credit's pair of cash orders, out on the note and in as the
    // prepayment, netting to nothing.
    QCOMPARE(window->labelCashRows_6->text(), QStringLiteral("3"));
    QCOMPARE(window->labelCashTotal_6->text(), QStringLiteral("23.67"));
    QCOMPARE(billTerms(QStringLiteral("M963")), QStringList{QStringLiteral("kaardimakse")});
    QVERIFY(cashPage(m_oliver));
    // Cash, card, the redeemed card (sold by transfer) and its use on the bill.
    QCOMPARE(window->labelCashRows_6->text(), QStringLiteral("4"));
    QCOMPARE(window->labelCashTotal_6->text(), QStringLiteral("60.00"));
    QCOMPARE(listedBillNumbers().filter(QStringLiteral("M")), (QStringList{"M961", "M961", "M961"}));
    QCOMPARE(window->prepaySum->text(), QStringLiteral("25.00"));
    QVERIFY(cashPage(m_rasmus));
    // The cash and its rounding, the rounding under its own method's name.
    QCOMPARE(window->labelCashRows_6->text(), QStringLiteral("2"));
    QCOMPARE(window->labelCashTotal_6->text(), QStringLiteral("59.78"));
    {
        QStringList methods;
        QAbstractItemModel *rows = window->paymentsView->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            methods << rows->index(row, 5).data().toString() + QLatin1Char(' ') + rows->index(row, 8).data().toString();
        methods.sort();
        QCOMPARE(methods, (QStringList{"Sularaha 59.80", "Sularaha ümardus -0.02"}));
    }
    // Only the cash went through the box this month (the credit's pair nets to nothing), beside
    // the demo's own orders of the centre (50.00 in, 25.00 out).
    QCOMPARE(window->lineEditSalvestaHetkeseis->text(), QStringLiteral("104.78 EUR"));

    // The bills report and its CSV.
    window->buttonRep->click();
    auto *reports = window->findChild<ManagerReports *>(QStringLiteral("managerReports"));
    QVERIFY(reports);
    auto *tabs = reports->findChild<QTabWidget *>(QStringLiteral("tabReports"));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabWhatsThis(i) == QLatin1String("arved"))
            tabs->setCurrentIndex(i);
    }
    reports->findChild<QRadioButton *>(QStringLiteral("dateAll_R"))->setChecked(true);
    reports->findChild<QTextEdit *>(QStringLiteral("filterInput"))
        ->setPlainText(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                           .arg(BankBill)
                           .arg(DeskBill)
                           .arg(ContractBill)
                           .arg(CardBill)
                           .arg(note)
                           .arg(DroppedBill)
                           .arg(RoundedBill));
    reports->on_filterButton_R_clicked();
    auto *runButton = reports->findChild<QAbstractButton *>(QStringLiteral("filterButton_R"));
    QTRY_VERIFY_WITH_TIMEOUT(runButton->isEnabled(), 15000);
    ReportView *report = nullptr;
    for (ReportView *view : reports->reportViews()) {
        if (tabs->tabWhatsThis(tabs->indexOf(view)) == QLatin1String("arved"))
            report = view;
    }
    QVERIFY(report);
    QTRY_VERIFY_WITH_TIMEOUT(report->model()->rowCount() == expected.size() + 1, 15000);
    QAbstractItemModel *reportRows = report->model();
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(plainCell(reportRows->index(i, 4)), expected.at(i).asked);
        QCOMPARE(plainCell(reportRows->index(i, 5)), expected.at(i).paid);
    }
    // The credit note and the bill it credits cancel out; the deleted bill is in no row.
    const int totalRow = expected.size();
    QCOMPARE(plainCell(reportRows->index(totalRow, 1)), QStringLiteral("Kokku"));
    QCOMPARE(plainCell(reportRows->index(totalRow, 4)), QStringLiteral("309.78"));
    QCOMPARE(plainCell(reportRows->index(totalRow, 5)), QStringLiteral("219.78"));

    const QString csvPath = home.dir.filePath(QStringLiteral("arved.csv"));
    ModalDialogs::Handlers dialogs;
    dialogs.saveFileName = [csvPath](QWidget *, const QString &, const QString &, const QString &) { return csvPath; };
    ModalDialogs::install(dialogs);
    ManagerReports::saveCSV(report, QStringLiteral("aruanne-arved.csv"));
    ModalDialogs::install({});
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The CSV has the report's rows: the bill, what it asks and what was paid, in the user's
    // decimal comma, and the total row.
    QStringList csvRows = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(csvRows.size(), expected.size() + 2);
    const auto comma = [](QString amount) { return amount.replace(QLatin1Char('.'), QLatin1Char(',')); };
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList cells = csvRows.at(i + 1).split(QLatin1Char(';'));
        QCOMPARE(cells.value(0), QString::fromLatin1(Data::billDisplayNumber(stored(expected.at(i).bill))));
        QCOMPARE(cells.value(3), comma(expected.at(i).asked));
        QCOMPARE(cells.value(4), comma(expected.at(i).paid));
    }
    const QStringList total = csvRows.last().split(QLatin1Char(';'));
    QCOMPARE(total.value(0), QStringLiteral("Kokku"));
    QCOMPARE(total.value(3), QStringLiteral("309,78"));
    QCOMPARE(total.value(4), QStringLiteral("219,78"));

    BillPayDialog::setChoiceRun({});
    m_server.reset();
}

} // namespace

QTEST_APPLESS_MAIN(TestMonthBooks)
#include "tst_monthbooks.moc"
