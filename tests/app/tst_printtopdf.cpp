// The whole program against the stand-in on a workstation without printers: the bill editor's
// "Prindi arve", the pay window's "Maksa arved ja prindi" (the bill on receipt paper), the payment
// window's cash order and the treatment card's printout each reach the PDF choice, and the files
// the user names hold the printouts.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"
#include "tests/support/pdfreader.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/link/socket.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/tooth/toothdialog.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/demodata.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class TestPrintToPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void billEditorPrintsTheBill();
    void cancelledFileChoicePrintsNothing();
    void payWindowPrintsTheReceipt();
    void paymentWindowPrintsTheCashOrder();
    void treatmentCardPrintout();

private:
    // Puts an unpaid sales bill of the visit's patient, of one 70.00 row, into the stand-in.
    Data::Bill putBill(const QByteArray &number);
    // The text of the PDF the last print wrote, all pages; empty when none was written.
    QString printed() const;
    static void click(QWidget *window, const char *name);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<AppRun> m_run;
    Data::Appoint m_visit;
    QTemporaryDir m_files;
    // What the file dialog was asked (the proposed names) and answers (empty: cancelled).
    QStringList m_proposed;
    QString m_answer;
    quint32 m_lastBill = 88000;
};

} // namespace

void TestPrintToPdf::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    ApplicationSeams seams;
    seams.beforeLinkStart = demoPracticeStart(m_server, [](DevServer &server, Store &store) {
        installPatients(server);
        installBills(server);
        installPayments(server);
        installBillEditorData(server);
        installAppointments(server);
        installToothEntries(server);
        installTreatment(server);
        const QDate today = QDate::currentDate();
        seedDemoAppointments(store, today.addDays(1 - today.dayOfWeek()));
    });
    m_run = std::make_unique<AppRun>(QStringList(), seams, false);
    QVERIFY(logInToSession(*m_run, QStringLiteral("mari")));
    // Once its clinic is set the session asks for the settings list again, and that list replaces
    // every value changed before it came: the tests change the print settings only after it.
    const auto settled = [this] {
        const int clinics = m_server->requests(Data::SetClinicType).size();
        return clinics > 0 && m_server->requests(Data::SettingListType).size() > clinics;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
    // The stand-in answers a connection's requests in order (pings go ahead of any waiting), and
    // the link hands the list to the application before it reads a later answer: once the answer
    // to a later request is here, the list waits among the posted events, if not applied yet.
    Data::Request later(Data::ServerSettingType);
    later.setParameter(QStringLiteral("key"), QStringLiteral("JIRA/enabled"));
    QCOMPARE(m_run->app->socket()->call(nullptr, later, 15000).status(), int(Data::StatusSuccess));
    QCoreApplication::processEvents();

    m_visit = demoVisitOf(m_server.get(), [](const Data::Patient &patient) { return !patient.lastName().isEmpty(); });
    QVERIFY(m_visit.id() != 0);

    // This workstation has no printer.
    ModalDialogs::Handlers dialogs;
    dialogs.printerNames = [] { return QStringList(); };
    dialogs.usePrinter = [](QPrinter *, const QString &) { return false; };
    dialogs.saveFileName = [this](QWidget *, const QString &, const QString &path, const QString &) {
        // The printout's own name; its folder is the user's (the last PDF's or the documents folder).
        m_proposed << QFileInfo(path).fileName();
        return m_answer;
    };
    ModalDialogs::install(dialogs);
}

void TestPrintToPdf::cleanupTestCase()
{
    ModalDialogs::install(ModalDialogs::Handlers());
    BillPayDialog::setChoiceRun({});
    ToothDialog::setPrintChooserRun({});
    m_server.reset();
    m_run.reset();
    m_home.reset();
}

Data::Bill TestPrintToPdf::putBill(const QByteArray &number)
{
    const quint32 id = ++m_lastBill;
    Data::Bill bill;
    bill.setBillId(id);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setType(Data::Bill::SalesBill);
    bill.setStatus(Data::BillStatus(id, 2));
    bill.setPatient(m_visit.appPat());
    bill.setBillNo(number);
    bill.setBillSum(70);
    bill.setBillPatientPaid(70);
    bill.setBillStarted(QDate::currentDate());
    bill.setBillClosed(QDate::currentDate());
    bill.setPayDate(QDate::currentDate().addDays(14));
    Data::BillRow row;
    row.setServiceCode("5102");
    row.setServiceDesc(QStringLiteral("Plomm, kliiniku hind"));
    row.setPrice(70);
    row.setAmount(1);
    row.setVisitDate(QDate::currentDate());
    bill.setRows({row});
    m_server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
    return bill;
}

QString TestPrintToPdf::printed() const
{
    const PdfReader pdf = PdfReader::fromFile(m_answer);
    QString text;
    for (int page = 0; pdf.isValid() && page < pdf.pageCount(); ++page)
        text += pdf.text(page) + QLatin1Char(' ');
    return text;
}

void TestPrintToPdf::click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestPrintToPdf::billEditorPrintsTheBill()
{
    const Data::Bill bill = putBill("K881");
    BillDialog editor(Data::Appoint(), bill, false, true, m_run->app->sessionWindow());
    editor.show();
    m_proposed.clear();
    m_answer = m_files.filePath(QStringLiteral("arve.pdf"));
    m_run->notifier.boxes.clear();
    click(&editor, "billPrint");
    QCOMPARE(m_proposed, QStringList{QStringLiteral("arve_K881.pdf")});
    const QString text = printed();
    QVERIFY2(text.contains(QStringLiteral("K881")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Plomm, kliiniku hind")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("70.00")), qPrintable(text));
    QVERIFY(m_run->notifier.boxes.isEmpty());
}

void TestPrintToPdf::cancelledFileChoicePrintsNothing()
{
    const Data::Bill bill = putBill("K882");
    BillDialog editor(Data::Appoint(), bill, false, true, m_run->app->sessionWindow());
    editor.show();
    m_proposed.clear();
    m_answer.clear();
    m_run->notifier.boxes.clear();
    const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
    click(&editor, "billPrint");
    QCOMPARE(m_proposed, QStringList{QStringLiteral("arve_K882.pdf")});
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
    QVERIFY(m_run->notifier.boxes.isEmpty());
}

void TestPrintToPdf::payWindowPrintsTheReceipt()
{
    // The bill on the receipt roll, as a cash desk prints it.
    m_run->app->socket()->setValue("print/BILLsize", Data::UserLevel, QStringLiteral("Kassa"));
    const Data::Bill bill = putBill("K883");
    BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &text, const QStringList &buttons) {
        // "Kas soovite arve printida?": one copy; anything else is declined.
        return text == QStringLiteral("Kas soovite arve printida?") ? 0 : int(buttons.size()) - 1;
    });
    m_proposed.clear();
    m_answer = m_files.filePath(QStringLiteral("kviitung.pdf"));
    m_run->notifier.boxes.clear();
    {
        BillPayDialog window(Data::Appoint(0, m_visit.appPat()));
        window.show();
        auto *amount = window.findChild<QLineEdit *>(QStringLiteral("patientAmount"));
        QVERIFY(amount);
        // The patient's unpaid bills, this one chosen alone.
        auto *unpaid = window.findChild<QAbstractItemView *>(QStringLiteral("unpaidView"));
        QVERIFY(unpaid);
        const auto rowOf = [unpaid] {
            const QAbstractItemModel *model = unpaid->model();
            for (int row = 0; model && row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    if (model->index(row, column).data().toString().contains(QStringLiteral("K883")))
                        return row;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf() >= 0, 10000);
        unpaid->selectionModel()->select(unpaid->model()->index(rowOf(), 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("70.00"));
        click(&window, "btnSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window.saving(), 10000);
    }
    m_run->app->socket()->setValue("print/BILLsize", Data::UserLevel, QStringLiteral("A4"));
    BillPayDialog::setChoiceRun({});
    QCOMPARE(m_proposed, QStringList{QStringLiteral("arve_K883.pdf")});
    const PdfReader pdf = PdfReader::fromFile(m_answer);
    QVERIFY(pdf.isValid());
    // The receipt roll is 80 mm wide.
    QVERIFY2(qAbs(pdf.pageSize(0).width() - 80 * 72 / 25.4) < 2, qPrintable(QString::number(pdf.pageSize(0).width())));
    const QString text = printed();
    QVERIFY2(text.contains(QStringLiteral("K883")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("70.00")), qPrintable(text));
    QVERIFY(m_run->notifier.boxes.isEmpty());
}

void TestPrintToPdf::paymentWindowPrintsTheCashOrder()
{
    const Data::Bill bill = putBill("K884");
    Data::BillPayment payment;
    payment.setBillId(bill.billId());
    payment.setBillNo(bill.billNo());
    payment.setPatientId(m_visit.appPat().id());
    payment.setClinicId(Socket::clinic().id());
    payment.setPaymentType(0);
    payment.setDate(QDate::currentDate());
    payment.setParameter(QStringLiteral("billSum"), QStringLiteral("70.00"));
    m_proposed.clear();
    m_answer = m_files.filePath(QStringLiteral("kassaorder.pdf"));
    m_run->notifier.boxes.clear();
    PaymentDialog window(payment);
    window.show();
    auto *amount = window.findChild<QLineEdit *>(QStringLiteral("paymentAmount"));
    QVERIFY(amount);
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("70.00"));
    click(&window, "paymentPrint");
    QCOMPARE(m_proposed, QStringList{QStringLiteral("kassa.pdf")});
    const QString text = printed();
    QVERIFY2(text.contains(QStringLiteral("Kassa sissetuleku order")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("70.00")), qPrintable(text));
    QVERIFY(m_run->notifier.boxes.isEmpty());
}

void TestPrintToPdf::treatmentCardPrintout()
{
    ToothDialog card(m_visit, m_run->app->sessionWindow());
    card.show();
    QTRY_VERIFY_WITH_TIMEOUT(card.missing().isEmpty(), 15000);
    ToothDialog::setPrintChooserRun([](ToothPrintDialog *chooser) {
        for (QAbstractButton *button : chooser->buttons())
            if (button->text() == QStringLiteral("Prindi"))
                button->click();
    });
    m_proposed.clear();
    m_answer = m_files.filePath(QStringLiteral("ravikaart.pdf"));
    m_run->notifier.boxes.clear();
    click(&card, "buttonPrintVisit");
    ToothDialog::setPrintChooserRun({});
    QCOMPARE(m_proposed, QStringList{QStringLiteral("visiit.pdf")});
    const QString text = printed();
    QVERIFY2(text.contains(m_visit.appPat().lastName()), qPrintable(text));
    QVERIFY(m_run->notifier.boxes.isEmpty());
}

QTEST_APPLESS_MAIN(TestPrintToPdf)
#include "tst_printtopdf.moc"
