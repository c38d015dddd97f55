// The pay window against the stand-in server (and the stand-in terminal): the amounts in cents,
// the checks before a save, the records a save stores, card payments end to end, and the payment
// window's save, change and deletion.

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billmessage.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/payments/terminaldialog.h"
#include "data/records/billfigures.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/records/recipe.h"
#include "data/records/setting.h"
#include "data/records/tvl.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/patientrecords.h"
#include "devserver/prescriptions.h"
#include "devserver/proofs.h"
#include "devserver/sickleave.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/payments/terminalthread.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QSqlQuery>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// The one clock of these tests: PaySetup gives it to the server and to the client's host, and
// bills, payments and cash orders are dated from it. What depends on today or yesterday, such as
// taking back a card payment on the day it was made, thus comes out the same whenever the tests
// run.
const QDateTime serverNow(QDate(2026, 3, 10), QTime(10, 0));
constexpr quint32 PatientId = 777;

// The payer as the client knows him. PaySetup stores a patient with the same id on the server but
// without a name, so the name expected in a cash order, Mari Maasikas, comes from this record.
Data::Patient payer()
{
    Data::Patient patient;
    patient.setCommonId(PatientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    return patient;
}

// What a store of payments whose answer is lost asks: only its request tells its outcome.
const QString payLostAnswer = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                             "Kas saadan muudatuse uuesti? Kui server selle juba salvestas, ei "
                                             "salvesta ta seda teist korda.");

// A whole pay desk for one test: the local cache, a server with bills and payments, a signed-in
// client, the models and a recorder of message boxes. Members go in reverse order of declaration,
// so the models are gone before the link and the cache they were set up over.
struct PaySetup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    QStringList questions;
    // The reply to the questions that reach the asker set below. It is read at the moment of
    // asking, so a test can change it between two steps, as those do that confirm a deletion with
    // Yes.
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Counted up before use, so the first bill of a test is 901. The same number serves as the
    // bill's printed number, which is why an attachment can be expected as arve_901.pdf.
    quint32 lastBill = 900;

    // `keepAliveSeconds` is also how soon a link that fell tries the server again.
    explicit PaySetup(qint32 level = Data::User::ManagerLevel, int keepAliveSeconds = 30)
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        // The patient who pays and the staff a cash order names are the practice's.
        link.addUser(21, QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        link.addUser(22, QStringLiteral("rein"), QStringLiteral("zuvelo"));
        link.server->run([](DevServer &server, Store &store) {
            server.setClock([] { return serverNow; });
            Data::Patient payer;
            payer.setCommonId(PatientId);
            storePatient(store, payer);
            installBills(server);
            installPayments(server);
        });
        link.host.serverTime = serverNow;
        QVERIFY(link.connect(keepAliveSeconds));
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // The link being authorized is not enough: the windows take the signed-in user from
        // Socket::user(), which belongs to the class and not to this socket, so the wait goes on
        // until that is user 9.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }));
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.setClinic(clinic);
        model = std::make_unique<Model>();
        model->patientListModel()->setWaitTimeout(500);
        // The choice is made by position: the last button is taken whatever the text of the
        // question. emailPaidBill() puts in its own choice of the first button, and the destructor
        // clears either one.
        BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &buttons) {
            return int(buttons.size()) - 1; // "Ei": nothing printed
        });
        // Questions are written down before they are answered, so a test can check both which were
        // asked and how many. The function holds a pointer to this object.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            questions << text;
            return answer;
        });
        TerminalDialog::setTimings(20, 3000, 2000);
    }

    ~PaySetup()
    {
        // Both functions are set on the classes and would outlive this object. The asker uses its
        // members, so it has to be taken out before they are gone.
        BillPayDialog::setChoiceRun({});
        Questions::setAsk({});
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        // The firm's values are shared through the host and guarded by its mutex. Tests that need
        // a setting for the window's buttons set it before they open the window.
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    quint32 addBill(double sum, const QString &currency = QStringLiteral("EUR"), const Data::Patient &patient = payer())
    {
        const quint32 id = ++lastBill;
        Data::Bill bill;
        bill.setBillId(id);
        // The patient is the payer and the bill's sum and the patient's share are the same, so the
        // whole sum is his debt. With status 2 the window lists the bill as unpaid; a bill paid in
        // full is expected to move to status 5.
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setType(Data::Bill::SalesBill);
        bill.setStatus(Data::BillStatus(id, 2));
        bill.setPatient(patient);
        bill.setBillNo(QByteArray::number(id));
        bill.setBillSum(sum);
        bill.setBillPatientPaid(sum);
        bill.setBillStarted(serverNow.date());
        bill.setBillClosed(serverNow.date());
        bill.setPayDate(serverNow.date().addDays(14));
        Data::StringMap parameters;
        // The currency is carried as a parameter of the bill, not with the sum; kroonBill()
        // changes it to have the window convert the amount.
        parameters.insert(QStringLiteral("cur"), currency);
        bill.setParameters(parameters);
        link.server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        return id;
    }

    void put(const Data::Bill &bill)
    {
        link.server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
    }

    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        // Each call reads the bill afresh on the server's side. That lets QTRY_COMPARE call it
        // again and again until a save that is still under way has arrived.
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    Data::BillPaymentList orders()
    {
        Data::BillPaymentList found;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders()) {
                // Only cash orders of the test's patient are returned. An order made out to an
                // employee carries patient id 0 and does not show up here.
                if (quint32(order.patientId()) == PatientId)
                    found << order;
            }
        });
        return found;
    }

    Data::TransactionList transactions()
    {
        Data::TransactionList found;
        link.server->run([&](DevServer &server, Store &) { found = PaymentBook::of(server)->transactions(); });
        return found;
    }

    // The window over the patient's bills, every bill loaded and chosen.
    BillPayDialog *open(int bills)
    {
        // The bills arrive some time after the window is made, so the number of unpaid bills it
        // shows is polled until it is the number expected. A list that does not come is only
        // warned about: the window is returned either way and belongs to the caller.
        auto *dialog = new BillPayDialog(Data::Appoint(0, payer()));
        if (!LinkFixture::waitFor([&] { return label(dialog, "unpaidCount") == QString::number(bills); }))
            qWarning() << "bills not loaded" << label(dialog, "unpaidCount");
        return dialog;
    }

    // One bill of `sum` and the window with the card chosen, the firm paying at the terminal.
    BillPayDialog *openForCard(double sum, quint32 &bill)
    {
        // The firm's terminal setting and the bill are in place before the window opens. A test
        // that lets the card be charged makes its TerminalThread before calling this, so that the
        // address of the terminal is already in the settings.
        setFirm("Modules/terminalIngenico", true);
        bill = addBill(sum);
        BillPayDialog *dialog = open(1);
        click(dialog, "methodCard");
        return dialog;
    }

    static QString label(QWidget *dialog, const char *name)
    {
        // A label that is not there reads as an empty text, which lets open() go on polling.
        // field() makes no such allowance and must be given the name of an edit that exists.
        auto *found = dialog->findChild<QLabel *>(QLatin1String(name));
        return found ? found->text() : QString();
    }

    static QString field(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
        // The old text is cleared and the new one typed key by key, so the edit goes through the
        // same changes and checks as under a user's hands.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    static void click(QWidget *dialog, const char *name)
    {
        auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        // A radio button is pressed through its own click(), which does not depend on where a
        // mouse press lands within it; other buttons get a real mouse event.
        if (auto *radio = qobject_cast<QRadioButton *>(button))
            radio->click();
        else
            QTest::mouseClick(button, Qt::LeftButton);
    }

    static void second(QWidget *dialog, bool on)
    {
        dialog->findChild<QGroupBox *>(QStringLiteral("boxSecond"))->setChecked(on);
    }

    // Runs the save; true once the window has finished it.
    static void save(BillPayDialog *dialog)
    {
        click(dialog, "btnSave");
        // saving() stays true until the whole save is over, including terminal and server steps
        // that finish after the press itself has returned. Checks made right after save()
        // therefore see the window at rest, though the server may still be busy.
        QTRY_VERIFY(!dialog->saving());
    }

    static QStringList kinds(const Data::BillPaymentList &payments)
    {
        QStringList out;
        // One text for each payment, its kind and its amount, in stored order: a rounding record
        // of two cents reads "99:-0.02". Comparing such lists checks the number, kinds, amounts
        // and order of the records at once.
        for (const Data::BillPayment &p : payments)
            out << QStringLiteral("%1:%2").arg(p.paymentType()).arg(Money::amountText(p.amount()));
        return out;
    }
};

class BillPayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Data::registerTypes();
    }

    void init()
    {
        // Runs before each test and each data row. TerminalThread turns the settings to a folder
        // of its own that disappears with it, so they are turned back here to one that lasts for
        // the whole run.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
    }

    void amounts_data()
    {
        QTest::addColumn<QList<double>>("debts");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // amountToPay1, patientAmount, le_round1, payBackValue
        QTest::newRow("cash 12.52") << QList<double>{12.52} << "methodCash" << QString()
                                    << QStringList{"12.52", "12.50", "0.02", "0.00"};
        // Each bill is rounded by itself, not their total: 10.03 becomes 10.05, twice that is
        // 20.10, and the rounding is 20.06 less 20.10, or -0.04. Rounding the total to five cents
        // would have given 20.05.
        QTest::newRow("cash 2 x 10.03") << QList<double>{10.03, 10.03} << "methodCash" << QString()
                                        << QStringList{"20.06", "20.10", "-0.04", "0.00"};
        // A card is charged to the cent, so nothing is rounded. The transfer in the next row takes
        // no money at the desk, and its amount is 0.00 while the debt still shows.
        QTest::newRow("card") << QList<double>{12.52} << "methodCard" << QString()
                              << QStringList{"12.52", "12.52", "0.00", "0.00"};
        QTest::newRow("transfer") << QList<double>{12.52} << "methodTransfer" << QString()
                                  << QStringList{"12.52", "0.00", "0.00", "0.00"};
        // The change is counted from the rounded sum: 20.00 less 12.50 is 7.50, while the rounding
        // stays 0.02.
        QTest::newRow("change on 20.00") << QList<double>{12.52} << "methodCash" << "20.00"
                                         << QStringList{"12.52", "20.00", "0.02", "7.50"};
    }

    void amounts()
    {
        QFETCH(QList<double>, debts);
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        PaySetup s;
        // The firm's setting for giving change back has to be on for payBackValue to show an
        // amount; cashSave() needs it for the same reason.
        s.setFirm("Bills/payBack", true);
        for (double debt : debts)
            s.addBill(debt);
        std::unique_ptr<BillPayDialog> dialog(s.open(debts.size()));
        PaySetup::click(dialog.get(), kind.toLatin1().constData());
        if (!typed.isEmpty())
            PaySetup::type(dialog.get(), "patientAmount", typed);
        QCOMPARE((QStringList{PaySetup::field(dialog.get(), "amountToPay1"), PaySetup::field(dialog.get(), "patientAmount"),
                              PaySetup::field(dialog.get(), "le_round1"), PaySetup::field(dialog.get(), "payBackValue")}),
                 expected);
        if (!typed.isEmpty()) {
            // The change goes to the prepayment instead: none is given back.
            dialog->findChild<QCheckBox *>(QStringLiteral("payBackPrepay"))->setChecked(true);
            QCOMPARE(PaySetup::field(dialog.get(), "payBackValue"), QStringLiteral("0.00"));
        }
    }

    // The firm's own kinds are offered in both parts, less the hidden ones; a payment keeps its code.
    void extraKinds()
    {
        PaySetup s;
        s.setFirm("Bills/hidePayTypes", QStringLiteral("7"));
        // Four codes, four outcomes: 0 is plain cash, which has its own button; 7 is hidden by the
        // setting above; 8 is offered; 99 is the kind of the rounding records and gets no button.
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1,
                                {{"0", "sularahas"}, {"7", "Kinkekaart"}, {"8", "Partnerkaart"}, {"99", "Ümardus"}});
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("payType7")));
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("payType99")));
        // One button for each of the two parts of a payment, both under the same object name.
        QCOMPARE(dialog->findChildren<QRadioButton *>(QStringLiteral("payType8")).size(), 2);
        PaySetup::click(dialog.get(), "payType8");
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("10.00"));
        PaySetup::save(dialog.get());
        QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{"8:10.00"});
    }

    // An unbound prepayment of 25.00 (a cash order taken in) shows in place of the debt and
    // offers the prepayment kind, which pays at most what is left of it.
    void prepayment()
    {
        PaySetup s;
        s.addBill(30.00);
        Data::BillPayment order;
        order.setBillType(4);
        order.setPatientId(PatientId);
        order.setClinicId(2);
        order.setDate(serverNow.date());
        order.setAmount(25.00);
        // Bill type 4 marks a cash order and direction "0" money taken in; with direction "1" it
        // would be money paid out, as in cashOrderOut().
        order.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        s.link.server->run([order](DevServer &server, Store &) mutable {
            // The order needs an id from the book before it is put there. The captured copy is
            // changed for this, which is why the lambda is mutable.
            order.setPaymentId(BillBook::of(server)->takePaymentId());
            BillBook::of(server)->putOrder(order);
        });
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QTRY_COMPARE(PaySetup::label(dialog.get(), "debt"), QStringLiteral("25.00"));
        QCOMPARE(PaySetup::label(dialog.get(), "debtLabel"), QStringLiteral("Sidumata ettemaks:"));
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("methodPrePay"))->isHidden());
        QVERIFY(!dialog->findChild<QRadioButton *>(QStringLiteral("methodPrePay_2"))->isHidden());
        PaySetup::click(dialog.get(), "methodPrePay");
        // The debt is 30.00 but only 25.00 was paid ahead, so the smaller sum is offered and 5.00
        // is left to be paid in another way.
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("25.00"));
    }

    // As designed the window is taller than a 1366 x 768 screen: shown, it is made as small as
    // the screen's free area asks (title bar included) or its layout allows, its title bar on the
    // screen, and its pay buttons at the bottom are within it. (The test screen is 800 x 600,
    // lower than the window's least height.)
    void theWindowKeepsWithinTheScreen()
    {
        PaySetup s;
        s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect room = dialog->screen()->availableGeometry();
        const int frame = WindowPlacement::frameAllowance(dialog.get()).height();
        // The height allowed is the free area less the title bar, but never under the window's own
        // minimum. On a 600 high screen with a taller minimum it is the minimum that counts, and
        // the window may then reach below the screen's edge.
        const int fit = qMax(room.height() - frame, dialog->minimumHeight());
        QVERIFY2(dialog->y() >= room.top() && dialog->height() <= fit,
                 qPrintable(QStringLiteral("%1 + %2 in %3, fit %4").arg(dialog->y()).arg(dialog->height())
                                .arg(room.height()).arg(fit)));
        for (const char *name : {"btnSave", "btnSaveEmail", "btnCancel"}) {
            auto *button = dialog->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            // A button's own position is relative to its parent widget, so it is mapped into the
            // window before being compared with the window's rectangle.
            const QRect area(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(area), name);
        }
    }

    // On the clinics' screens the window and its frame lie within the screen's free area, its pay
    // buttons in view; where the designed 908 x 801 fits, the window keeps it.
    void theWindowFitsTheClinicsScreens_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("designed");
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << false;
        // The same screen with 40 rows fewer. Neither height has room for the designed 801, so in
        // both rows the window must give way.
        QTest::newRow("1366 x 768 under a task bar") << QRect(0, 0, 1366, 728) << false;
        QTest::newRow("1600 x 1000") << QRect(0, 0, 1600, 1000) << true;
    }
    void theWindowFitsTheClinicsScreens()
    {
        QFETCH(QRect, area);
        QFETCH(bool, designed);
        // Puts a made-up screen area in place and takes it out again when the scope ends, also
        // when a failed check returns early. It is declared before the window, so the area still
        // holds while the window is destroyed.
        const struct StandIn
        {
            explicit StandIn(const QRect &area) { WindowPlacement::setAvailableArea(area); }
            ~StandIn() { WindowPlacement::setAvailableArea(QRect()); }
        } screen(area);
        PaySetup s;
        s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // For a top-level window pos() includes the frame and size() does not, so the frame's
        // allowance is added to the size to get the whole rectangle on the screen.
        const QRect framed(dialog->pos(), dialog->size() + WindowPlacement::frameAllowance(dialog.get()));
        QVERIFY2(area.contains(framed), qPrintable(QStringLiteral("%1,%2 %3 x %4, least height %5")
                                                       .arg(framed.x()).arg(framed.y()).arg(framed.width())
                                                       .arg(framed.height()).arg(dialog->minimumHeight())));
        // (The test's fonts ask a little more width than the designed one.)
        // The bill to pay stays in sight above the list's scroll bar.
        auto *unpaid = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        QTRY_VERIFY(unpaid->model()->rowCount() > 0);
        // The row's rectangle is in the coordinates of the viewport, so lying between 0 and the
        // viewport's height means that the row is wholly in sight.
        const QRect bill = unpaid->visualRect(unpaid->model()->index(0, 0));
        QVERIFY2(bill.top() >= 0 && bill.bottom() < unpaid->viewport()->height(),
                 qPrintable(QStringLiteral("row %1 to %2 of %3").arg(bill.top()).arg(bill.bottom()).arg(unpaid->viewport()->height())));
        // Larger fonts can push the minimum size above the designed one, and then the larger of
        // the two is expected in each direction.
        if (designed)
            QCOMPARE(dialog->size(), QSize(908, 801).expandedTo(dialog->minimumSize()));
        for (const char *name : {"btnSave", "btnSaveEmail", "btnCancel"}) {
            auto *button = dialog->findChild<QToolButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            QTRY_VERIFY2(dialog->rect().contains(QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size())), name);
        }
    }

    // A double-click shows the bill as the server holds it; a bill changed there is listed anew.
    void doubleClickOpensTheBill()
    {
        PaySetup s;
        const quint32 bill = s.addBill(10.00);
        QList<quint32> opened;
        BillHooks hooks = BillHooks::installed();
        // The hook takes the place of the bill's window and notes which bill it was given. It
        // returns true, after which the window is expected to read its lists again.
        hooks.openBill = [&opened](QWidget *, const Data::Bill &shown) {
            opened << shown.billId();
            return true;
        };
        BillHooks::install(hooks);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        const int listsBefore = s.link.server->requests(Data::BillListType).size();
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        emit view->doubleClicked(view->model()->index(0, 2));
        // The installed hook holds a reference to a local list, so it is removed before that list
        // goes, and ahead of the checks, which may return early.
        hooks.openBill = nullptr;
        BillHooks::install(hooks);
        QCOMPARE(opened, QList<quint32>{bill});
        // More than one further list request has to reach the server: one read alone would leave
        // the count at listsBefore + 1 and fail.
        QTRY_VERIFY(s.link.server->requests(Data::BillListType).size() > listsBefore + 1);
    }

    // The visit's bills get a button each (the newest first), opening the bill; other visits' not.
    void visitBills()
    {
        PaySetup s;
        auto visitBill = [&](quint32 visit, int status, int type) {
            const quint32 id = s.addBill(10.00);
            Data::Bill bill = s.stored(id);
            Data::BillRow row;
            // A bill has no visit of its own; it belongs to the visit that its rows name. The
            // helper therefore takes an ordinary bill from addBill() and puts it back with one
            // such row and the status and type asked for.
            row.setVisitID(QByteArray::number(visit));
            bill.setRows({row});
            bill.setStatus(Data::BillStatus(id, status));
            bill.setType(type);
            s.link.server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
            return id;
        };
        // The sales bill is made first and the goods bill second, so the goods bill has the higher
        // id and is expected at the left as the newest.
        const quint32 sales = visitBill(55, 2, 1), goods = visitBill(55, 1, 2);
        visitBill(56, 2, 1);
        ModelFixture::billEditorTables();
        // A bill of the visit is shown for the visit, to be printed or handed over, not changed.
        QList<quint32> opened;
        // Starts out as the opposite of what is expected, so the check below would also fail if
        // the editor had never been shown.
        bool changeOffered = true;
        quint32 shownVisit = 0;
        // The editor is looked at instead of being run, and its bill is handed back as it came.
        // What has to be checked is copied out here, since the editor is only at hand during this
        // call.
        BillPayDialog::setEditorRun([&](BillDialog &editor) {
            opened << editor.bill().billId();
            changeOffered = editor.findChild<QToolButton *>(QStringLiteral("billChange"))->isEnabled();
            shownVisit = editor.appoint().appId();
            return editor.bill();
        });
        Data::Appoint visit(55, payer());
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(visit));
        auto *group = dialog->findChild<QGroupBox *>(QStringLiteral("groupDocuments"));
        QTRY_COMPARE(group->findChildren<QPushButton *>().size(), 2);
        auto *row = qobject_cast<QHBoxLayout *>(group->layout());
        // The order is read from the layout, because findChildren() goes by the parent's list of
        // children and not by what stands where.
        QCOMPARE(row->itemAt(0)->widget()->objectName(), QStringLiteral("bill%1").arg(goods));
        QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(0)->widget())->text(), QStringLiteral("kaupade arve (avatud)"));
        QCOMPARE(qobject_cast<QPushButton *>(row->itemAt(1)->widget())->text(), QStringLiteral("müügiarve"));
        QTest::mouseClick(group->findChild<QPushButton *>(QStringLiteral("bill%1").arg(sales)), Qt::LeftButton);
        BillPayDialog::setEditorRun({});
        QCOMPARE(opened, QList<quint32>{sales});
        QVERIFY(!changeOffered);
        QCOMPARE(shownVisit, 55u);
    }

    // The visit's sick-leave certificates that stand get a button each, opening the certificate by id.
    // Opening the window is an action on the patient's data: the action log names the patient.
    void openingIsLogged()
    {
        PaySetup s;
        const int before = s.link.server->requests(Data::LogDataClientActionType).size();
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(0, payer())));
        // Exactly one entry for each opening: the count taken before the window was made must go
        // up by one.
        QTRY_COMPARE(s.link.server->requests(Data::LogDataClientActionType).size(), before + 1);
        const Data::LogDataRow row
            = s.link.server->requests(Data::LogDataClientActionType).last().parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(row.loggedPatientId(), PatientId);
        QCOMPARE(row.dataClass(), QStringLiteral("Arve tasumine"));
        QCOMPARE(row.dataAction(), 14u);
    }

    void visitSickLeaves()
    {
        // A doctor at the desk: only a doctor writes a new certificate.
        PaySetup s(Data::User::DoctorLevel | Data::User::ManagerLevel);
        s.link.server->run([](DevServer &server, Store &) { installSickLeave(server); });
        const auto store = [&s](quint32 visit) {
            Data::TVL tvl;
            tvl.m_clientId = PatientId;
            tvl.m_appointId = visit;
            // The certificate is stored through the client's socket and the server's version of it
            // returned, since the id in m_id is given by the server. The button's name and the
            // deletion both depend on that id.
            const Data::Response stored = s.link.socket->call(
                nullptr, Data::Request(Data::TVLType, Data::AddAction, QVariant::fromValue(tvl), QString()), 5000);
            return stored.data().value<Data::TVL>();
        };
        // Two certificates for visit 55, of which one is cancelled, and one for visit 56. Only the
        // first may get a button: one of the others no longer stands, the other belongs elsewhere.
        const Data::TVL kept = store(55);
        const Data::TVL cancelled = store(55);
        store(56);
        // The cancellation has to succeed for the test to mean anything, as a certificate that
        // still stood would rightly have a button.
        QCOMPARE(s.link.socket
                     ->call(nullptr, Data::Request(Data::TVLType, Data::DeleteAction, QVariant::fromValue(cancelled), QString()),
                            5000)
                     .status(),
                 int(Data::StatusSuccess));
        QList<quint32> opened;
        BillHooks hooks = BillHooks::installed();
        hooks.openSickLeave = [&opened](QWidget *, const Data::Appoint &visit, quint32 tvlId) {
            QCOMPARE(visit.appId(), 55u);
            opened << tvlId;
        };
        BillHooks::install(hooks);
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(55, payer())));
        auto *group = dialog->findChild<QGroupBox *>(QStringLiteral("groupDocuments"));
        QTRY_VERIFY(group->findChild<QPushButton *>(QStringLiteral("tvl%1").arg(kept.m_id)));
        // The box holds buttons for other documents too, so those of certificates are counted by
        // the start of their name.
        QCOMPARE(group->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^tvl"))).size(), 1);
        // The window asks for its visit's certificates, and the server answers those alone.
        QCOMPARE(s.link.server->requests(Data::TVLListType).last().parameter(QStringLiteral("appointId")).toUInt(), 55u);
        // The server is asked directly for the other visit, which shows that the choice by visit
        // is made there and not in the window.
        Data::Request visitOnly(Data::TVLListType, QString());
        visitOnly.setParameter(QStringLiteral("id"), PatientId);
        visitOnly.setParameter(QStringLiteral("appointId"), 56u);
        QCOMPARE(s.link.socket->call(nullptr, visitOnly, 5000).data().value<Data::TVLList>().size(), 1);
        QTest::mouseClick(group->findChild<QPushButton *>(QStringLiteral("tvl%1").arg(kept.m_id)), Qt::LeftButton);
        hooks.openSickLeave = nullptr;
        BillHooks::install(hooks);
        QCOMPARE(opened, QList<quint32>{kept.m_id});
    }

    // A list that did not come keeps the rows shown and says so.
    void failedListKeepsRows()
    {
        PaySetup s;
        s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        Data::Response failed(Data::BillListType, QVariant());
        failed.setStatus(3);
        // The failed answer is handed straight to the window, so no server fault has to be staged;
        // the row loaded earlier must outlast it.
        dialog->setBillList(failed);
        QCOMPARE(dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"))->model()->rowCount(), 1);
        QVERIFY(s.notifier.boxes.last().text.contains(QStringLiteral("ebaõnnestus")));
    }

    void aReadThatDropsTheChosenBill_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("another bill still listed") << true;
        QTest::newRow("no bill left") << false;
    }

    // The bill chosen by hand was paid elsewhere meanwhile: the next read no longer lists it,
    // nothing is chosen, and the window asks for nothing.
    void aReadThatDropsTheChosenBill()
    {
        QFETCH(bool, another);
        PaySetup s;
        const quint32 chosen = s.addBill(76.30);
        if (another)
            s.addBill(10.00);
        const int listed = another ? 2 : 1;
        std::unique_ptr<BillPayDialog> dialog(s.open(listed));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        // At first the window chooses all the bills it lists. The test waits for that and then
        // picks one by hand, otherwise the late choice could undo its own.
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), listed);
        int row = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            // The row is found by the bill's id in the first column, so the test does not depend
            // on how the list is sorted.
            if (view->model()->index(r, 0).data().toUInt() == chosen)
                row = r;
        }
        QVERIFY(row >= 0);
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(PaySetup::field(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("76.30"));

        Data::Bill paid = s.stored(chosen);
        paid.setStatus(Data::BillStatus(chosen, Data::BillPaid));
        s.put(paid);
        // The bill was marked paid on the server behind the window's back, so the window learns of
        // it only from this read.
        dialog->reloadBills();
        QTRY_COMPARE(PaySetup::label(dialog.get(), "unpaidCount"), QString::number(listed - 1));
        // The choice must not slip over to the bill that is left: with 10.00 still listed, the
        // amounts have to be 0.00 and not 10.00, or the user would be asked for a bill he never
        // picked.
        QVERIFY(view->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(PaySetup::field(dialog.get(), "amountToPay1"), QStringLiteral("0.00"));
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("0.00"));
    }

    // A payment the pay window stored, opened from its payment list by a click: the list fetches
    // it again by its id, and the payment window shows the bill it paid by its number and sum and
    // caps a change at that sum, the rest taken in as a cash order.
    void paymentFromTheListKnowsItsBill()
    {
        PaySetup s;
        const quint32 bill = s.addBill(76.30);
        Data::Bill numbered = s.stored(bill);
        // The prefix and the number together make up the number shown, KL1. The payment window can
        // only know it from the bill, since this test never puts it into the payment.
        numbered.setBillPrefix("KL");
        numbered.setBillNo("1");
        s.put(numbered);
        std::unique_ptr<BillPayDialog> pay(s.open(1));
        auto *list = pay->findChild<BillPaymentView *>(QStringLiteral("viewPayments"));
        pay->show();
        QVERIFY(QTest::qWaitForWindowExposed(pay.get()));
        // Fitted to the test's small screen the receipts give way down to their header: the list
        // gets the room of the row to click.
        list->setMinimumHeight(120);
        PaySetup::save(pay.get());
        QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{QStringLiteral("0:76.30")});
        QTRY_COMPARE(list->model()->rowCount(), 1);

        QString shownNumber, shownSum;
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        // The payment window is modal and holds up the code that opened it, so a timer does the
        // work inside its event loop. It stops itself before touching the window; otherwise the
        // next tick would begin the same steps again.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *window = qobject_cast<PaymentDialog *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            poll.stop();
            opened = true;
            shownNumber = PaySetup::field(window, "billNo");
            shownSum = PaySetup::field(window, "billSum");
            PaySetup::click(window, "paymentChange");
            PaySetup::type(window, "paymentAmount", QStringLiteral("100.00"));
            PaySetup::click(window, "paymentSave");
            // If the save was refused the window is still open, and it is closed here so that the
            // test fails at a check instead of hanging.
            if (window->isVisible())
                window->reject();
        });
        poll.start();
        const int pushesBefore = s.link.server->pushedRecords(Data::BillPaymentListType).size();
        const QRect row = list->visualRect(list->model()->index(0, BillPaymentModel::Amount));
        // The click goes to the viewport, as that is the widget whose coordinates visualRect()
        // gives.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTRY_VERIFY(opened);
        QCOMPARE(shownNumber, QStringLiteral("KL1"));
        QCOMPARE(shownSum, QStringLiteral("76.30"));

        QTRY_COMPARE(s.link.server->pushedRecords(Data::BillPaymentListType).size(), pushesBefore + 1);
        const Data::BillPaymentList sent
            = s.link.server->pushedRecords(Data::BillPaymentListType).last().data().value<Data::BillPaymentList>();
        // Of the 100.00 typed the bill can take 76.30; the other 23.70 is sent in the same list as
        // a cash order.
        QCOMPARE(PaySetup::kinds(sent), (QStringList{QStringLiteral("0:76.30"), QStringLiteral("0:23.70")}));
        QCOMPARE(sent.last().billType(), 4);
        QTRY_COMPARE(PaySetup::kinds(s.orders()), QStringList{QStringLiteral("0:23.70")});
        QCOMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{QStringLiteral("0:76.30")});
    }

    // The stand-in's payment lists: by pay kind, and the last few first.
    void paymentLists()
    {
        PaySetup s;
        const quint32 a = s.addBill(10.00), b = s.addBill(20.00);
        Data::BillPaymentList list;
        // Twelve payments go back one day each, taking turns between the two bills, and only the
        // fourth is by card. At 0.50 apiece each bill gets 3.00, well within its sum.
        for (int i = 0; i < 12; ++i) {
            Data::BillPayment p;
            p.setBillId(i % 2 ? a : b);
            p.setPatientId(PatientId);
            p.setPaymentType(i == 3 ? 2 : 0);
            p.setAmount(0.5);
            p.setDate(serverNow.date().addDays(-i));
            list << p;
        }
        Data::Request store(Data::BillPaymentListType, 8, QVariant());
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(list));
        const Data::Response stored = s.link.socket->send(store, 5000).waitForResult(6000, Data::Response());
        QCOMPARE(stored.status(), int(Data::StatusSuccess));
        const Data::BillPaymentList withIds = stored.data().value<Data::BillPaymentList>();
        QCOMPARE(withIds.size(), 12);
        // The stored payments come back in the order sent, with ids that rise strictly, so later
        // ones can be told by their id.
        for (int i = 1; i < withIds.size(); ++i)
            QVERIFY(withIds.at(i).paymentId() > withIds.at(i - 1).paymentId());
        auto ask = [&](const QVariantMap &parameters) {
            Data::Request request(Data::BillPaymentListType, QString());
            // Without an action the same request type reads the payments instead of storing them;
            // the parameters then narrow the list.
            for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
                request.setParameter(it.key(), it.value());
            return s.link.socket->send(request, 5000).waitForResult(6000, Data::Response()).data().value<Data::BillPaymentList>();
        };
        const Data::BillPaymentList cards = ask({{"id", PatientId}, {"payType", 2}});
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().date(), serverNow.date().addDays(-3));
        const Data::BillPaymentList last = ask({{"id", PatientId}, {"limit", 10}});
        QCOMPARE(last.size(), 10);
        QCOMPARE(last.first().date(), serverNow.date());
        // Ten of twelve are returned, newest first: from today back to nine days ago. The two
        // oldest are left out.
        QCOMPARE(last.last().date(), serverNow.date().addDays(-9));
        // Stored without it, each listed payment names its bill as the cash page does.
        for (const Data::BillPayment &payment : last)
            QCOMPARE(payment.billNo(), Data::billDisplayNumber(s.stored(payment.billId())));
        QVERIFY(!last.first().billNo().isEmpty());
    }

    void secondPart()
    {
        PaySetup s;
        s.addBill(12.52);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::click(dialog.get(), "methodCard");
        PaySetup::second(dialog.get(), true);
        PaySetup::click(dialog.get(), "methodCash_2");
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("5.00"));
        // The second part takes over what the first leaves: 12.52 less 5.00 by card is 7.52. Being
        // cash it is then rounded to 7.50, with 0.02 in the rounding field, while the card part
        // keeps its exact amount.
        QCOMPARE(PaySetup::field(dialog.get(), "amountToPay2"), QStringLiteral("7.52"));
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount_2"), QStringLiteral("7.50"));
        QCOMPARE(PaySetup::field(dialog.get(), "le_round2"), QStringLiteral("0.02"));
    }

    void kroonBill()
    {
        PaySetup s;
        s.addBill(156.47, QStringLiteral("EEK"));
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        // At the fixed rate of 15.6466 kroons to the euro 156.47 kroons make 10.00 euros, and from
        // there on the window counts in euros.
        QCOMPARE(PaySetup::label(dialog.get(), "unpaidAmount"), QStringLiteral("10.00"));
        PaySetup::click(dialog.get(), "methodCard");
        QCOMPARE(PaySetup::field(dialog.get(), "amountToPay1"), QStringLiteral("10.00"));
    }

    void refusals_data()
    {
        // The step names what refusals() does wrong before it presses save; the text is the whole
        // message expected.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing chosen") << "none" << "Valige arve(d), mida soovite tasuda.";
        QTest::newRow("no pay kind") << "nokind" << "Ühtegi makseviisi ei ole valitud.";
        QTest::newRow("cash twice") << "cash2" << "Sularahamaksed kahes osas ei ole lubatud.";
        QTest::newRow("1000000.00") << "large" << "Makstav summa on liiga suur.\nMaksimaalne makse summa on 999999.99";
        QTest::newRow("receipt of 5") << "receipt" << "Kviitungi number peab olema 6 kohaline";
    }

    void refusals()
    {
        QFETCH(QString, step);
        QFETCH(QString, text);
        PaySetup s;
        s.setFirm("Bills/checkNumberRequired", true);
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        // The window opens with all its bills chosen, so taking off the mark for all is what
        // leaves none.
        if (step == QLatin1String("none"))
            dialog->findChild<QCheckBox *>(QStringLiteral("unpaidCheckAll"))->setChecked(false);
        if (step == QLatin1String("nokind")) {
            auto *cash = dialog->findChild<QRadioButton *>(QStringLiteral("methodCash"));
            // An exclusive group does not let its checked button be unchecked, so the
            // exclusiveness is lifted first; otherwise cash would stay chosen and the save would
            // go through.
            cash->group()->setExclusive(false);
            cash->setChecked(false);
        }
        if (step == QLatin1String("cash2")) {
            PaySetup::second(dialog.get(), true);
            dialog->findChild<QRadioButton *>(QStringLiteral("methodCash_2"))->setChecked(true);
        }
        // One cent above the largest payment allowed; largestAmountPasses() tries the limit
        // itself.
        if (step == QLatin1String("large"))
            PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("1000000.00"));
        if (step == QLatin1String("receipt")) {
            PaySetup::click(dialog.get(), "methodCard");
            PaySetup::type(dialog.get(), "methodCardText", QStringLiteral("12345"));
        }
        PaySetup::save(dialog.get());
        QVERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, text);
        QVERIFY(s.stored(bill).payments().isEmpty());
        // Reading the payments and storing them use the same request type. Up to two requests are
        // put down to the window's own reads; any more would mean that something was sent in spite
        // of the refusal.
        QVERIFY(s.link.server->requests(Data::BillPaymentListType).size() <= 2);
    }

    // A prepayment kind of the firm pays no more than its balance (the stand-in keeps none).
    void prepaymentKindBalance()
    {
        PaySetup s;
        // The firm must have prepayments switched on and kind 8 named as one of them; without
        // both, kind 8 would pay like any other kind and no balance would be asked for.
        s.setFirm("Pay/prePayEnabled", true);
        s.setFirm("Pay/prePayTypes", QStringLiteral("8"));
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"0", "sularahas"}, {"8", "Hambaravi ettemaks"}});
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::click(dialog.get(), "payType8");
        PaySetup::save(dialog.get());
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Makstav summa ületab ettemaksukontol olevad vahendid"));
        QVERIFY(s.stored(bill).payments().isEmpty());
        QVERIFY(!s.link.server->requests(Data::PatientPrePayListType).isEmpty());
    }

    // The balance beside a prepayment kind is its own prepayments, to the cent, whatever else the
    // server's list holds; a bill within it is paid by that kind.
    void prepaymentKindBalanceShown()
    {
        PaySetup s;
        s.setFirm("Pay/prePayEnabled", true);
        s.setFirm("Pay/prePayTypes", QStringLiteral("8"));
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"0", "sularahas"}, {"8", "Hambaravi ettemaks"}});
        s.link.server->run([](DevServer &server, Store &) {
            // The server's own handling of this list is taken over before the handler below is
            // set, so that the balance is made of the entries given here.
            server.takeOver(Data::PatientPrePayListType);
            server.setHandler(Data::PatientPrePayListType, [&server](ServerSession *session, const Data::Request &request) {
                Data::PatientPrePayList list;
                // The entries of kind 8 make 0.10 + 30.20 - 5.00 = 25.30. The 100.00 belongs to
                // kind 7 and must be left out. None of the fractions in 0.1 and 30.2 is exact in
                // binary, so the shown sum also depends on counting in cents.
                for (const auto &entry : {qMakePair(8, 0.1), qMakePair(7, 100.0), qMakePair(8, 30.2), qMakePair(8, -5.0)}) {
                    Data::PatientPrePay prePay;
                    prePay.m_patientId = PatientId;
                    prePay.m_payorId = quint16(entry.first);
                    prePay.m_amt = entry.second;
                    list.append(prePay);
                }
                Data::Response response = answerTo(request);
                response.setData(QVariant::fromValue(list));
                server.answer(session, response);
            });
        });
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QStringList shown;
        for (QRadioButton *button : dialog->findChildren<QRadioButton *>(QStringLiteral("payType8"))) {
            // The balance stands in a label beside the button, not in the button's text, so it is
            // looked for among the labels of the same parent. There is one for each part of the
            // payment.
            for (QLabel *label : button->parentWidget()->findChildren<QLabel *>())
                shown << label->text();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("25.30"), QStringLiteral("25.30")}));
        PaySetup::click(dialog.get(), "payType8");
        PaySetup::save(dialog.get());
        // The bill of 10.00 is within 25.30, so the message of prepaymentKindBalance() must not
        // appear, whatever other boxes there may be.
        for (const RecordingNotifier::Box &box : s.notifier.boxes)
            QVERIFY2(!box.text.contains(QStringLiteral("ettemaksukontol")), qPrintable(box.text));
        QCOMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{QStringLiteral("8:10.00")});
    }

    // A prepayment kind of the firm pays one part only: chosen for the first, its button of the
    // second part is off and the second part pays by cash, or by card when the firm says so. Of
    // another kind, or without prepayment kinds, the second part keeps its choice.
    void secondPartOfAPrepaymentKind_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("defCash");
        QTest::addColumn<bool>("off");
        QTest::addColumn<QString>("chosen");
        // Kind 8 is the one clicked in every row. The first two rows count it among the prepayment
        // kinds, the third names only 7, and the last switches prepayments off altogether.
        QTest::newRow("cash") << true << QStringLiteral("7,8") << true << true << QStringLiteral("methodCash_2");
        QTest::newRow("card") << true << QStringLiteral("8") << false << true << QStringLiteral("methodCard_2");
        QTest::newRow("another kind") << true << QStringLiteral("7") << true << false << QStringLiteral("payType8");
        QTest::newRow("no prepayments") << false << QStringLiteral("8") << true << false << QStringLiteral("payType8");
    }
    void secondPartOfAPrepaymentKind()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, kinds);
        QFETCH(bool, defCash);
        QFETCH(bool, off);
        QFETCH(QString, chosen);
        PaySetup s;
        s.setFirm("Pay/prePayEnabled", enabled);
        s.setFirm("Pay/prePayTypes", kinds);
        s.setFirm("Pay/defCash", defCash);
        // Just one of the two defaults is on, so the row decides which button the second part
        // falls back to.
        s.setFirm("Pay/defCard", !defCash);
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"0", "sularahas"}, {"8", "Hambaravi ettemaks"}});
        s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        auto *cash2 = dialog->findChild<QRadioButton *>(QStringLiteral("methodCash_2"));
        // The kind's button of each part: the second part's is in the group of its cash button.
        QRadioButton *first = nullptr;
        QRadioButton *second = nullptr;
        // Both buttons have the same object name, so they are told apart by their group: the one
        // that shares a group with the second part's cash button belongs to the second part.
        for (QRadioButton *button : dialog->findChildren<QRadioButton *>(QStringLiteral("payType8")))
            (button->group() == cash2->group() ? second : first) = button;
        QVERIFY(first && second && first != second);
        PaySetup::second(dialog.get(), true);
        // The second part chooses the kind first. Choosing it in the first part afterwards must
        // then push it out of the second, and not merely keep it from being chosen later.
        second->click();
        QVERIFY(second->isChecked());
        first->click();
        QCOMPARE(!second->isEnabled(), off);
        QCOMPARE(cash2->group()->checkedButton()->objectName(), chosen);
        // Another first kind frees it again.
        PaySetup::click(dialog.get(), "methodCard");
        QVERIFY(second->isEnabled());
    }

    void largestAmountPasses()
    {
        PaySetup s;
        const quint32 bill = s.addBill(999999.99);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::click(dialog.get(), "methodCard");
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("999999.99"));
        PaySetup::save(dialog.get());
        // Status 5 is that of a bill paid in full, so the whole sum went through and no cent was
        // lost on the way.
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
    }

    // Cash 20.00 for a debt of 12.38: the bill is rounded up to 12.40 with a rounding record of
    // -0.02; the change is given back, or kept as a prepayment cash order of 7.60.
    // A prescription is a sensitive document: its button opens it only for those who may view
    // such documents (doctors, and the reception where the firm allows it).
    void visitPrescriptionsByRight_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<bool>("receptionMay");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << true;
        QTest::newRow("reception") << qint32(Data::User::ReceptionLevel) << false << false;
        QTest::newRow("reception the firm allows") << qint32(Data::User::ReceptionLevel) << true << true;
    }

    void visitPrescriptionsByRight()
    {
        QFETCH(qint32, level);
        QFETCH(bool, receptionMay);
        QFETCH(bool, enabled);
        PaySetup s(level);
        // The setting is given in all three rows, but it decides only for the reception: the
        // doctor's button is enabled although it is false.
        s.setFirm("allowRegViewSensitiveDocuments", receptionMay);
        quint32 id = 0;
        s.link.server->run([&id](DevServer &server, Store &store) {
            installPrescriptions(server);
            Data::Recipe recipe;
            recipe.m_clientId = PatientId;
            recipe.m_appointId = 55;
            // The row is made first, because its id is needed inside the record; the record is
            // then written to that row as JSON.
            id = PatientRecords::addRow(store.database(), QStringLiteral("prescriptions"), PatientId);
            recipe.m_recipeId = id;
            PatientRecords::write(store.database(), QStringLiteral("prescriptions"), id, recipe.toJson().toObject());
        });
        BillHooks hooks = BillHooks::installed();
        const BillHooks saved = hooks;
        // The hook does nothing, as the button is never pressed here; only whether it is enabled
        // counts.
        hooks.openPrescription = [](QWidget *, quint32) {};
        BillHooks::install(hooks);
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(55, payer())));
        auto *group = dialog->findChild<QGroupBox *>(QStringLiteral("groupDocuments"));
        QTRY_VERIFY(group->findChild<QPushButton *>(QStringLiteral("recipe%1").arg(id)));
        // The state is read out before the hooks are put back and compared after, so that a failed
        // comparison cannot leave this test's hook installed for the next one.
        const bool shown = group->findChild<QPushButton *>(QStringLiteral("recipe%1").arg(id))->isEnabled();
        BillHooks::install(saved);
        QCOMPARE(shown, enabled);
    }

    // The visit's attendance certificates that stand get a button each, opening the certificate by id.
    void visitProofs()
    {
        PaySetup s;
        quint32 kept = 0;
        s.link.server->run([&kept](DevServer &server, Store &) {
            installProofs(server);
            Data::Proof proof;
            proof.m_clientId = PatientId;
            proof.m_appointId = 55;
            // One record is stored three times with changes in between: standing for visit 55,
            // deleted for visit 55, and standing for visit 56. The id of the first is kept, as
            // only that one may have a button.
            kept = ProofBook::of(server)->add(proof).m_proofId;
            proof.m_deletedTime = serverNow;
            ProofBook::of(server)->add(proof);
            // The deletion time is cleared again so that the third certificate differs from the
            // first in its visit alone; otherwise its absence would prove nothing about visits.
            proof.m_deletedTime = QDateTime();
            proof.m_appointId = 56;
            ProofBook::of(server)->add(proof);
        });
        QList<quint32> opened;
        BillHooks hooks = BillHooks::installed();
        hooks.openProof = [&opened](QWidget *, const Data::Appoint &visit, quint32 proofId) {
            QCOMPARE(visit.appId(), 55u);
            opened << proofId;
        };
        BillHooks::install(hooks);
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(55, payer())));
        auto *group = dialog->findChild<QGroupBox *>(QStringLiteral("groupDocuments"));
        QTRY_VERIFY(group->findChild<QPushButton *>(QStringLiteral("proof%1").arg(kept)));
        const QList<QPushButton *> buttons = group->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^proof")));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("tõend"));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        hooks.openProof = nullptr;
        BillHooks::install(hooks);
        QCOMPARE(opened, QList<quint32>{kept});
    }

    // "Vaata kliendi andmeid" shows the payer's card beside the window, with the visit's documents.
    void openPatientCard()
    {
        PaySetup s;
        QList<qint64> panels;
        BillHooks hooks = BillHooks::installed();
        // The hook is called with the card and the visit. Noting the visit each time shows both
        // that the panel was asked for once and that it was for visit 55.
        hooks.documentsPanel = [&panels](QWidget *card, const Data::Appoint &visit) {
            QVERIFY(qobject_cast<PatientDialog *>(card));
            panels << visit.appId();
        };
        BillHooks::install(hooks);
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(55, payer())));
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("openPatient"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Vaata kliendi andmeid"));
        QTest::mouseClick(button, Qt::LeftButton);
        hooks.documentsPanel = nullptr;
        BillHooks::install(hooks);
        // The card is found as a child of the pay window. It stays open beside it instead of
        // blocking, which is why it can be looked at after the click has returned.
        auto *card = dialog->findChild<PatientDialog *>(QStringLiteral("payPatientCard"));
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QVERIFY(!card->isAddVisitOffered());
        QCOMPARE(quint32(card->patient().id()), PatientId);
        QCOMPARE(panels, QList<qint64>{55});
    }

    // The Chernobyl kind is offered only with the firm's setting and only to a veteran; a payment
    // made with it is stored under code 4.
    void chernobylKind_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("veteran");
        QTest::addColumn<bool>("shown");
        QTest::newRow("veteran") << true << "1" << true;
        QTest::newRow("not a veteran") << true << "0" << false;
        QTest::newRow("not offered") << false << "1" << false;
    }

    void chernobylKind()
    {
        QFETCH(bool, offered);
        QFETCH(QString, veteran);
        QFETCH(bool, shown);
        PaySetup s;
        s.setFirm("Bills/chernobPay", offered);
        const quint32 bill = s.addBill(10.00);
        Data::Patient patient = payer();
        // Being a veteran is set on the patient handed to the window and not on the server, so the
        // window must go by the record it was given. For this reason it is made here and not by
        // open().
        patient.setParameter(QStringLiteral("tsernobol"), veteran);
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(0, patient)));
        QTRY_COMPARE(PaySetup::label(dialog.get(), "unpaidCount"), QStringLiteral("1"));
        auto *kind = dialog->findChild<QRadioButton *>(QStringLiteral("methodTsernobol"));
        QVERIFY(kind);
        QCOMPARE(kind->text(), QStringLiteral("tsernobol"));
        // The button exists in every row and is only hidden when not offered. isHidden() tells
        // this although the window itself is never shown, which isVisible() would not.
        QCOMPARE(!kind->isHidden(), shown);
        // Rows without the offered button end here, as there is nothing to pay with.
        if (!shown)
            return;
        PaySetup::click(dialog.get(), "methodTsernobol");
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("10.00"));
        PaySetup::save(dialog.get());
        QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{"4:10.00"});
    }

    // A paid bill's e-mail: its text follows the firm's "Bills/emailManualText" as the bill
    // editor's does; an e-invoice sent from the form is recorded on the bill and closes the window.
    void emailPaidBill_data()
    {
        QTest::addColumn<bool>("manualText");
        QTest::addColumn<QString>("einvoice");
        QTest::addColumn<QString>("text");
        QTest::newRow("e-mail") << false << QString() << "Teie arve on lisatud manusesse";
        QTest::newRow("manual text") << true << QString() << "";
        QTest::newRow("e-invoice") << false << "EI-91" << "Teie arve on lisatud manusesse";
    }

    void emailPaidBill()
    {
        QFETCH(bool, manualText);
        QFETCH(QString, einvoice);
        QFETCH(QString, text);
        PaySetup s;
        s.setFirm("Bills/emailManualText", manualText);
        const quint32 bill = s.addBill(10.00);
        QStringList texts;
        QStringList attachments;
        BillHooks hooks = BillHooks::installed();
        // A few bytes stand in for the printed bill, so no PDF has to be drawn; the attachment is
        // judged by its name.
        hooks.billPdf = [](const Data::Bill &) { return QByteArray("%PDF-1.4"); };
        hooks.emailBill = [&](QWidget *, const BillMail &mail, const BillHooks::EinvoicePrepared &prepared) {
            texts << mail.message.text();
            for (const Data::SMSAttachment &attachment : mail.message.attachments())
                attachments << attachment.name();
            // Calling prepared() plays the part of the e-mail form when an e-invoice has been
            // made. With an empty id it is not called, and the window sees a plain e-mail.
            if (!einvoice.isEmpty() && prepared)
                prepared(einvoice.toLatin1());
        };
        BillHooks::install(hooks);
        // Replaces the choice PaySetup made, the last button, by the first.
        BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &) { return 0; });
        // The window deletes itself in the e-invoice row, so a guarded pointer is needed: it turns
        // null then, where an owning pointer would delete the window a second time.
        QPointer<BillPayDialog> dialog(s.open(1));
        dialog->show();
        PaySetup::click(dialog.data(), "btnSaveEmail");
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
        hooks.billPdf = nullptr;
        hooks.emailBill = nullptr;
        BillHooks::install(hooks);
        QCOMPARE(texts, QStringList{text});
        QCOMPARE(attachments, QStringList{QStringLiteral("arve_%1.pdf").arg(bill)});
        // After a plain e-mail the window has to stay open and usable. Nothing else deletes it in
        // this case, so the test does so itself before it returns.
        if (einvoice.isEmpty()) {
            QVERIFY(dialog);
            QVERIFY(!dialog->saving());
            QVERIFY(dialog->isVisible());
            delete dialog.data();
            return;
        }
        QTRY_COMPARE(s.stored(bill).parameter(QStringLiteral("einvoiceid")), einvoice);
        // The closing is proved by the pointer having become null, that is, by the window being
        // gone and not merely hidden.
        QTRY_VERIFY(!dialog);
    }

    void cashSave_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("change given") << false;
        QTest::newRow("kept as prepayment") << true;
    }

    void cashSave()
    {
        QFETCH(bool, keep);
        PaySetup s;
        s.setFirm("Bills/payBack", true);
        const quint32 bill = s.addBill(12.38);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("20.00"));
        dialog->findChild<QCheckBox *>(QStringLiteral("payBackPrepay"))->setChecked(keep);
        PaySetup::save(dialog.get());
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
        const Data::BillPaymentList payments = s.stored(bill).payments();
        // The two records together make up the debt: 12.40 less 0.02 is 12.38. What was handed
        // over, 20.00, appears in neither amount.
        QCOMPARE(PaySetup::kinds(payments), (QStringList{"99:-0.02", "0:12.40"}));
        QVERIFY(payments.at(0).parameter(QStringLiteral("pTotal")).isNull());
        // The sum handed over is noted on the cash record only when change is given; pBack is then
        // 20.00 less 12.40, or 7.60. Kept as a prepayment, the same 7.60 becomes a cash order and
        // the record stays without it.
        QCOMPARE(payments.at(1).parameter(QStringLiteral("pTotal")).isNull(), keep);
        if (!keep)
            QCOMPARE(payments.at(1).parameter(QStringLiteral("pBack")), QStringLiteral("7.60"));
        const Data::BillPaymentList orders = s.orders();
        QCOMPARE(orders.size(), keep ? 1 : 0);
        if (keep) {
            QCOMPARE(orders.first().billType(), 4);
            // The order holds the change and not the whole 20.00, and its direction "0" says that
            // the money came in, so that it counts as a prepayment later.
            QCOMPARE(Money::amountText(orders.first().amount()), QStringLiteral("7.60"));
            QCOMPARE(orders.first().parameter(QStringLiteral("direction")), QStringLiteral("0"));
        }
    }

    void smallDebt()
    {
        PaySetup s;
        const quint32 bill = s.addBill(0.03);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("0.05"));
        PaySetup::save(dialog.get());
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
        // A debt below five cents: though 0.05 is typed, the record is for the debt of 0.03, and
        // no rounding record is written beside it. The bill still counts as paid.
        QCOMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{"0:0.03"});
    }

    void transferMarksOnly()
    {
        PaySetup s;
        const quint32 a = s.addBill(10.00), b = s.addBill(20.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        PaySetup::click(dialog.get(), "methodTransfer");
        PaySetup::save(dialog.get());
        // A transfer only notes on each bill that it will be paid that way, with kind 1 and an
        // amount of nothing. The bills keep status 2, as the money has not come yet.
        QTRY_COMPARE(PaySetup::kinds(s.stored(a).payments()), QStringList{"1:0.00"});
        QCOMPARE(PaySetup::kinds(s.stored(b).payments()), QStringList{"1:0.00"});
        QCOMPARE(s.stored(a).status().status(), 2);
        // No change of status may have been sent at all, which is stricter than finding the status
        // unchanged.
        QVERIFY(s.link.server->pushedRecords(Data::BillStatusType).isEmpty());
    }

    // Card 15.00 at the terminal over two bills of 10.00: the first is paid (status 5), the second
    // gets 5.00; the card transaction names the stored payment carrying its STAN.
    void cardEndToEnd()
    {
        PaySetup s;
        // Made before the window, since its constructor writes the terminal's address and port to
        // the settings. Being declared later than PaySetup it also ends first.
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        const quint32 a = s.addBill(10.00), b = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        PaySetup::click(dialog.get(), "methodCard");
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("15.00"));
        // The spy has to listen before the save; the signal comes within it.
        QSignalSpy paid(dialog.get(), &BillPayDialog::billPaid);
        PaySetup::save(dialog.get());
        QTRY_COMPARE(s.stored(a).status().status(), 5);
        QCOMPARE(PaySetup::kinds(s.stored(a).payments()), QStringList{"2:10.00"});
        QCOMPARE(PaySetup::kinds(s.stored(b).payments()), QStringList{"2:5.00"});
        QCOMPARE(s.stored(b).status().status(), 2);
        QTRY_COMPARE(s.transactions().size(), 1);
        const Data::Transaction transaction = s.transactions().first();
        // One charge of the card can pay several bills, yet its transaction names a single
        // payment: here the last one stored, that of the second bill.
        QCOMPARE(transaction.paymentId(), s.stored(b).payments().first().paymentId());
        QCOMPARE(s.stored(b).payments().first().parameter(QStringLiteral("checkNumber")),
                 transaction.transactionData().value(QStringLiteral("Stan")));
        // The terminal counts in cents and is charged once for both bills, 1500 and not 1000 and
        // 500.
        QCOMPARE(terminal->charged(), QList<qint64>{1500});
        QCOMPARE(paid.size(), 1);
        // The signal names only the bills paid in full; the one that got 5.00 is not among them.
        QCOMPARE(paid.first().at(1).value<QList<int>>(), QList<int>{int(a)});
    }

    // The terminal window stands in front of the pay window while the card is read: its status,
    // the seconds counting and the stop button; the approval's receipt number goes into
    // "Kviitungi #" and is stored with the payment.
    void cardWindowWhileTheTerminalWorks()
    {
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(10.00, bill));
        // The approval is held back for a while, so that the terminal window stays up long enough
        // for the watcher to see it at work.
        terminal->queue(TerminalSimulator::Approve, 400);
        QStringList statuses, progress;
        bool stoppable = false;
        QTimer watcher;
        // The save does not return while the terminal is busy, so the window is looked at from a
        // timer, every few milliseconds. Statuses pass quickly and are gathered in lists, to be
        // searched once the save is over.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto *window = dialog->findChild<TerminalDialog *>();
            if (!window || !window->isVisible())
                return;
            auto *bar = window->findChild<QProgressBar *>(QStringLiteral("progressBar"));
            statuses << window->findChild<QLabel *>(QStringLiteral("labelStatus"))->text();
            if (bar->value() > 0)
                progress << bar->text();
            auto *stop = window->findChild<QToolButton *>(QStringLiteral("stopTransaction"));
            // Once seen, it stays true: the stop button need not be usable to the very end, only
            // at some moment while the card was awaited.
            stoppable = stoppable || (stop->isVisible() && stop->isEnabled());
        });
        watcher.start(5);
        QStringList receipts;
        // The receipt number is caught as it changes, because the field may be emptied again by
        // the time the save has finished.
        QObject::connect(dialog->findChild<QLineEdit *>(QStringLiteral("methodCardText")), &QLineEdit::textChanged,
                         [&receipts](const QString &text) { receipts << text; });
        PaySetup::save(dialog.get());
        watcher.stop();
        QVERIFY(statuses.contains(QStringLiteral("Sisesta kaart")));
        QVERIFY(!progress.isEmpty());
        QVERIFY2(progress.last().endsWith(QStringLiteral(" sek")), qPrintable(progress.last()));
        QVERIFY(stoppable);
        QCOMPARE(terminal->approvedStans().size(), 1);
        const QString stan = terminal->approvedStans().first();
        QVERIFY(receipts.contains(stan));
        QTRY_COMPARE(s.stored(bill).payments().size(), 1);
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("checkNumber")), stan);
    }

    void cardFailures_data()
    {
        // The last column is the number of charges left standing at the terminal. A cut link
        // leaves one, so the money may have been taken and the result is told as unknown; a wrong
        // amount is taken back and leaves none.
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("charges");
        QTest::newRow("declined") << int(TerminalSimulator::Decline) << "Keeldutud" << 0;
        QTest::newRow("cut") << int(TerminalSimulator::Cut) << "makse tulemus on teadmata" << 1;
        QTest::newRow("wrong amount") << int(TerminalSimulator::WrongAmount) << "vale summaga; makse tühistati" << 0;
    }

    void cardFailures()
    {
        QFETCH(int, script);
        QFETCH(QString, message);
        QFETCH(int, charges);
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(10.00, bill));
        terminal->queue(TerminalSimulator::Script(script));
        PaySetup::save(dialog.get());
        QVERIFY(!s.notifier.boxes.isEmpty());
        QVERIFY2(s.notifier.boxes.last().text.contains(message), qPrintable(s.notifier.boxes.last().text));
        QVERIFY(s.stored(bill).payments().isEmpty());
        // None of these outcomes may send a store, the unknown one included; the requests seen are
        // the window's reads of the payments.
        QVERIFY(s.link.server->requests(Data::BillPaymentListType).size() <= 2);
        QCOMPARE(terminal->charged().size(), charges);
        // The receipt field is what marks an approved card in the window, as failedStoreRetried()
        // relies on, so after a failure it has to be empty.
        QVERIFY(PaySetup::field(dialog.get(), "methodCardText").isEmpty());
    }

    void stopReachesTerminal()
    {
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(10.00, bill));
        // With Hold the terminal takes the request and gives no answer, so the payment can end
        // only through the stop button.
        terminal->queue(TerminalSimulator::Hold);
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto *window = dialog->findChild<TerminalDialog *>();
            // Having the window on the screen is not enough: the press waits until the terminal
            // has the payment request. Pressed sooner, there might be nothing to cancel and the
            // test would check something else.
            if (!window || !window->isVisible() || !terminal->received().contains(QStringLiteral("TransactionRequest")))
                return;
            stopper.stop();
            QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("stopTransaction")), Qt::LeftButton);
        });
        stopper.start(10);
        PaySetup::save(dialog.get());
        QVERIFY(terminal->received().contains(QStringLiteral("CancelAllOperationsRequest")));
        QVERIFY(s.stored(bill).payments().isEmpty());
        QVERIFY(s.notifier.boxes.last().text.contains(QStringLiteral("Operation cancelled manually")));
    }

    // The second card part is declined after the first was approved: the first is taken back at
    // the terminal; when the terminal refuses that, the first part is stored and the rest told.
    void secondPartDeclined_data()
    {
        QTest::addColumn<bool>("refuseReversal");
        QTest::newRow("first reversed") << false;
        QTest::newRow("reversal refused") << true;
    }

    void secondPartDeclined()
    {
        QFETCH(bool, refuseReversal);
        PaySetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        const quint32 bill = s.addBill(12.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        PaySetup::click(dialog.get(), "methodCard");
        PaySetup::second(dialog.get(), true);
        PaySetup::click(dialog.get(), "methodCard_2");
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("5.00"));
        QCOMPARE(PaySetup::field(dialog.get(), "patientAmount_2"), QStringLiteral("7.00"));
        terminal->setRefuseReversals(refuseReversal);
        // The answers are used in the order queued: the first part of 5.00 is approved and the
        // second of 7.00 declined.
        terminal->queue(TerminalSimulator::Approve);
        terminal->queue(TerminalSimulator::Decline);
        PaySetup::save(dialog.get());
        if (!refuseReversal) {
            // Taken back, the first charge leaves no trace: nothing charged, nothing stored, and
            // the user can begin again.
            QCOMPARE(terminal->reversedStans().size(), 1);
            QVERIFY(terminal->charged().isEmpty());
            QVERIFY(s.stored(bill).payments().isEmpty());
            return;
        }
        // The 5.00 could not be taken back, so it is money received and has to be stored. The bill
        // stays open with status 2, as 7.00 of the 12.00 is still owed.
        QCOMPARE(terminal->charged(), QList<qint64>{500});
        QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{"2:5.00"});
        QCOMPARE(s.stored(bill).status().status(), 2);
        QVERIFY(std::any_of(s.notifier.boxes.cbegin(), s.notifier.boxes.cend(), [](const RecordingNotifier::Box &box) {
            return box.text.contains(QStringLiteral("Tasumata jäi teine osa: 7.00 EUR"));
        }));
        QTRY_COMPARE(s.transactions().size(), 1);
    }

    // The server does not answer the store: nothing is marked paid, the card's STAN stays in the
    // window, and the next try stores without a second charge.
    void failedStoreRetried()
    {
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(10.00, bill));
        // The server keeps back this type of request until it is released, which plays a store
        // that gets no answer while the link itself stays up.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::BillPaymentListType); });
        PaySetup::save(dialog.get());
        QCOMPARE(terminal->charged().size(), 1);
        const QString stan = terminal->approvedStans().first();
        QCOMPARE(PaySetup::field(dialog.get(), "methodCardText"), stan);
        QVERIFY(s.link.server->pushedRecords(Data::BillStatusType).isEmpty());
        // A transaction names the id of a stored payment. While the store has not been answered
        // there is no such id to name, so none may have been sent.
        QVERIFY(s.transactions().isEmpty());
        // Closing now asks first.
        s.answer = QMessageBox::No;
        dialog->close();
        QVERIFY(dialog->isVisible() || !s.questions.isEmpty());
        // The card has been charged and only the window knows of it, so closing it must warn of a
        // payment that is not saved.
        QVERIFY(s.questions.last().contains(QStringLiteral("ei ole salvestatud")));
        s.link.server->run([](DevServer &server, Store &) { server.release(Data::BillPaymentListType); });
        PaySetup::save(dialog.get());
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
        // Two saves, one payment request at the terminal: the receipt number left in the window
        // tells the second save that the card has already been charged.
        QCOMPARE(terminal->received().count(QStringLiteral("TransactionRequest")), 1);
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("checkNumber")), stan);
        QTRY_COMPARE(s.transactions().size(), 1);
    }

    // The store's answer is lost after the server stored, and the user does not send it again at
    // once ("Ei"): the retry is the same save under the first request id and is not stored twice;
    // an amount corrected after the approval is refused, since the terminal charged the first one.
    void lateStoreNotStoredTwice()
    {
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(10.00, bill));
        // The type is given twice because the store and the reading of the payments share it: both
        // the answer and a read made after it are kept from the client.
        LostAnswerAndReread lost(*s.link.server, *s.link.socket, Data::BillPaymentListType, Data::BillPaymentListType);
        PaySetup::save(dialog.get());
        QCOMPARE(terminal->charged().size(), 1);
        QCOMPARE(s.questions.filter(QStringLiteral("Server ei vastanud")), QStringList{payLostAnswer});
        QVERIFY(s.notifier.boxes.last().text.contains(QStringLiteral("kviitungi number jääb aknasse")));
        // The server has stored the payment although the client could not learn of it. This is
        // what makes a second store under a new id dangerous.
        QCOMPARE(s.stored(bill).payments().size(), 1);
        lost.release();
        const auto stores = [&s] {
            QList<Data::Request> found;
            for (const Data::Request &request : s.link.server->requests(Data::BillPaymentListType)) {
                // Only requests with the store's action are counted, as the window's reads of the
                // payments have the same type.
                if (request.action() == 8)
                    found << request;
            }
            return found;
        };
        const int tries = stores().size();
        QCOMPARE(tries, 1);

        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("9.00"));
        PaySetup::save(dialog.get());
        // The refusal names the approved 10.00 and not the 9.00 typed, so the user can see which
        // amount to put back.
        QVERIFY2(s.notifier.boxes.last().text.contains(QStringLiteral("summale 10.00 EUR")),
                 qPrintable(s.notifier.boxes.last().text));
        QCOMPARE(stores().size(), tries);

        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("10.00"));
        PaySetup::save(dialog.get());
        QTRY_COMPARE(stores().size(), tries + 1);
        QTRY_VERIFY(!s.link.server->pushedRecords(Data::BillStatusType).isEmpty());
        QCOMPARE(s.stored(bill).payments().size(), 1);
        // Two requests arrived and one was carried out: the server knew the second by its id and
        // answered it without storing again.
        QCOMPARE(lost.applied(), 1);
        QCOMPARE(terminal->received().count(QStringLiteral("TransactionRequest")), 1);
        // The equal hash is what identifies both requests as one save, even though the amount was
        // changed and changed back in between.
        QCOMPARE(stores().last().hash(), stores().first().hash());
    }

    // A card payment whose answer is lost while another workstation stores a payment alike on the
    // same bill: sent again under its first id, the store is answered with its own record, and
    // the card transaction names that one, never the other workstation's.
    void lostPaymentIsNotTakenForOneAlike()
    {
        PaySetup s;
        TerminalThread terminal;
        quint32 bill = 0;
        std::unique_ptr<BillPayDialog> dialog(s.openForCard(20.00, bill));
        // Only half of the bill is paid here, which leaves room on it for the other workstation's
        // payment of the same amount.
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("10.00"));
        // The id is set from within the server's work and read by the test afterwards; shared
        // ownership keeps it alive for both.
        auto other = std::make_shared<quint32>(0);
        LostAnswerBesideAlike lost(*s.link.server, *s.link.socket, Data::BillPaymentListType, [bill, other](DevServer &server) {
            BillBook *book = BillBook::of(server);
            Data::Bill held = book->bill(bill);
            Data::BillPaymentList paid = held.payments();
            // The other payment is a copy of the one just stored, differing only in its id. Kind,
            // amount, date and bill cannot tell them apart, so only the request's own answer can.
            Data::BillPayment alike = paid.last();
            alike.setPaymentId(book->takePaymentId());
            paid << alike;
            held.setPayments(paid);
            book->put(held);
            *other = alike.paymentId();
        });
        PaySetup::save(dialog.get());
        QTRY_COMPARE(s.transactions().size(), 1);
        const Data::BillPaymentList paid = s.stored(bill).payments();
        QCOMPARE(paid.size(), 2);
        QVERIFY(*other != 0);
        QVERIFY(paid.first().paymentId() != *other);
        // The first payment on the bill is this window's own and the second the copy. The
        // transaction must name the first.
        QCOMPARE(s.transactions().first().paymentId(), paid.first().paymentId());
        QCOMPARE(terminal->received().count(QStringLiteral("TransactionRequest")), 1);
        QCOMPARE(lost.asked, QStringList{payLostAnswer});
    }

    // A cash save whose answer never came is not told as failed: only its request tells its
    // outcome, never the bills' payments alike. Kept, its answer lost, or never received: the user
    // is asked, the store sent again under its first id is kept once, and the bill is paid; a
    // payment alike made before is not taken for it. Not sent again ("Ei"): nothing is marked,
    // and the next press is the same save, stored once.
    void paymentsWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("loss");   // "kept", "dropped", "declined"
        QTest::addColumn<bool>("before");    // 10.00 paid alike by an earlier save
        QTest::newRow("answer lost") << "kept" << false;
        QTest::newRow("never received") << "dropped" << false;
        QTest::newRow("a payment alike before, never received") << "dropped" << true;
        QTest::newRow("not sent again") << "declined" << false;
    }

    void paymentsWithoutAnAnswer()
    {
        QFETCH(QString, loss);
        QFETCH(bool, before);
        PaySetup s;
        // With an earlier payment the bill is twice as large, so 10.00 remains to be paid by a
        // second payment that looks just like the first.
        const quint32 bill = s.addBill(before ? 20.00 : 10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        const QStringList paid = before ? QStringList{"0:10.00", "0:10.00"} : QStringList{"0:10.00"};
        if (before) {
            PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("10.00"));
            PaySetup::save(dialog.get());
            QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{"0:10.00"});
            QTRY_COMPARE(PaySetup::label(dialog.get(), "unpaidCount"), QStringLiteral("1"));
            // A save leaves no bill chosen: the user chooses the rest of it again.
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
            QVERIFY(view->selectionModel()->selectedRows().isEmpty());
            view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        const auto stores = [&s] {
            int count = 0;
            // Reads of the payments have the same type but another action and are left out, so the
            // count is that of attempts to store.
            for (const Data::Request &request : s.link.server->requests(Data::BillPaymentListType))
                count += request.action() == Data::AddAction ? 1 : 0;
            return count;
        };
        // The earlier payment of the "before" row has already added a store, so later counts are
        // taken as a difference from this one.
        const int earlier = stores();
        std::unique_ptr<DroppedAnswer> dropped;
        std::unique_ptr<LostAnswerAndReread> declined;
        // The two helpers end differently: the dropped answer is followed by sending again within
        // the same press, while in the declined row the question is answered No and the window is
        // left with its save unfinished.
        if (loss == QLatin1String("declined"))
            declined = std::make_unique<LostAnswerAndReread>(*s.link.server, *s.link.socket, Data::BillPaymentListType,
                                                             Data::BillPaymentListType);
        else
            dropped = std::make_unique<DroppedAnswer>(*s.link.server, *s.link.socket, Data::BillPaymentListType,
                                                      loss == QLatin1String("kept"));
        s.notifier.boxes.clear();
        s.questions.clear();
        PaySetup::type(dialog.get(), "patientAmount", QStringLiteral("10.00"));
        QSignalSpy billPaid(dialog.get(), &BillPayDialog::billPaid);
        PaySetup::save(dialog.get());
        // Two attempts when the store is sent again at once, one when the user declines. Either
        // way the server is to hold a single new payment.
        QCOMPARE(stores() - earlier, declined ? 1 : 2);
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        QCOMPARE(boxes, QStringList());
        // The question is noted in a different place in each case: by the helper when it answers,
        // otherwise by the setup's own asker. It must be the only one.
        QCOMPARE(dropped ? dropped->asked : s.questions, QStringList{payLostAnswer});
        // What the server holds: the payment once.
        QCOMPARE(PaySetup::kinds(s.stored(bill).payments()), paid);
        if (declined) {
            // Not known to be stored: nothing is marked, and the window keeps the save.
            QCOMPARE(billPaid.size(), 0);
            QCOMPARE(s.stored(bill).status().status(), 2);
            QCOMPARE(PaySetup::field(dialog.get(), "patientAmount"), QStringLiteral("10.00"));
            declined->release();
            // Pressing save again without changing anything sends the same save, so the attempts
            // go up to two and the number carried out stays at one.
            PaySetup::save(dialog.get());
            QCOMPARE(stores() - earlier, 2);
            QCOMPARE(declined->applied(), 1);
            QCOMPARE(PaySetup::kinds(s.stored(bill).payments()), paid);
            QVERIFY(s.notifier.boxes.isEmpty());
        }
        // Both ways end alike: the bill is told as paid once, and only after an answer to the
        // store was received.
        QCOMPARE(billPaid.size(), 1);
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
    }

    void paymentWindowSave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("order");
        // Cash for 10.03 rounds to 10.05, so two cents over the bill are accepted as rounding and
        // stay with the payment. Beyond that the bill takes its 10.03 and the rest becomes a cash
        // order: 12.00 less 10.03 is 1.97. A card gets no such allowance, and one cent over is
        // split off.
        QTest::newRow("cash within two cents") << 0 << "10.05" << "10.05" << QString();
        QTest::newRow("cash over") << 0 << "12.00" << "10.03" << "1.97";
        QTest::newRow("card capped exactly") << 2 << "10.04" << "10.03" << "0.01";
    }

    void paymentWindowSave()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, order);
        PaySetup s;
        const quint32 bill = s.addBill(10.03);
        Data::BillPayment payment;
        payment.setBillId(bill);
        payment.setBillNo(QByteArray::number(bill));
        payment.setPatientId(PatientId);
        payment.setClinicId(2);
        payment.setPaymentType(kind);
        payment.setDate(serverNow.date());
        // The window gets the bill's sum as a parameter of the payment; it is the limit against
        // which the typed amount is split.
        payment.setParameter(QStringLiteral("billSum"), QStringLiteral("10.03"));
        PaymentDialog dialog(payment);
        PaySetup::type(&dialog, "paymentAmount", typed);
        // The print button saves as well, so pressing it alone has to store the payment and accept
        // the window.
        PaySetup::click(&dialog, "paymentPrint");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_COMPARE(PaySetup::kinds(s.stored(bill).payments()), QStringList{QStringLiteral("%1:%2").arg(kind).arg(stored)});
        const Data::BillPaymentList orders = s.orders();
        QCOMPARE(orders.size(), order.isEmpty() ? 0 : 1);
        if (!order.isEmpty()) {
            QCOMPARE(Money::amountText(orders.first().amount()), order);
            QCOMPARE(orders.first().parameter(QStringLiteral("direction")), QStringLiteral("0"));
            // The order for the rest is not tied to the bill; it is the patient's money without a
            // bill of its own.
            QCOMPARE(orders.first().billId(), 0u);
        }
    }

    // "Kassa väljaminek": a cash order paid out to the patient, its person and direction fixed.
    void cashOrderOut()
    {
        PaySetup s;
        s.setFirm("Bills/ordersBillPay", true);
        s.addBill(10.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        bool directionLocked = false;
        QTimer waiter;
        // The order's window holds up the click that opens it, so a timer fills it in and saves.
        // It stops at the first sight of the window, so that nothing is typed twice.
        QObject::connect(&waiter, &QTimer::timeout, [&] {
            auto *order = dialog->findChild<PaymentDialog *>();
            if (!order || !order->isVisible())
                return;
            waiter.stop();
            // The combo box is read while the window is open, as the window is gone by the time
            // the click returns.
            directionLocked = !order->findChild<QComboBox *>(QStringLiteral("orderType"))->isEnabled();
            PaySetup::type(order, "paymentAmount", QStringLiteral("15.00"));
            PaySetup::click(order, "paymentSave");
        });
        waiter.start(10);
        auto *out = dialog->findChild<QToolButton *>(QStringLiteral("boxOrderOut"));
        QVERIFY(out->isEnabled() && !out->isHidden());
        out->click();
        QVERIFY(directionLocked);
        QTRY_COMPARE(s.orders().size(), 1);
        const Data::BillPayment order = s.orders().first();
        QCOMPARE(order.billType(), 4);
        // Direction "1" is money paid out. The amount stays positive; the direction alone tells
        // which way the money went.
        QCOMPARE(order.parameter(QStringLiteral("direction")), QStringLiteral("1"));
        QCOMPARE(Money::amountText(order.amount()), QStringLiteral("15.00"));
        QCOMPARE(order.parameter(QStringLiteral("name")), QStringLiteral("Mari Maasikas"));
    }

    void paymentWindowRefusals_data()
    {
        QTest::addColumn<int>("billType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("person");
        QTest::addColumn<QString>("text");
        // Bill type 4 makes the record a cash order and 0 a payment; kind 3 is paying from a
        // prepayment. The person column tells whether a name is given.
        QTest::newRow("order without an amount") << 4 << 0 << "0" << true << "Summa puudub või on vigane.";
        QTest::newRow("order without a person") << 4 << 0 << "5.00" << false << "Patsient või töötaja peab olema valitud.";
        QTest::newRow("prepayment not known") << 0 << 3 << "5.00" << true
                                             << "Makse lisamisel ei saa valida makseviisiks ettemaksu kasutamist.";
        QTest::newRow("order from an unknown prepayment") << 4 << 3 << "5.00" << true
                                                         << "Kassaorderi lisamisel ei saa valida makseviisiks ettemaksu kasutamist.";
    }

    void paymentWindowRefusals()
    {
        QFETCH(int, billType);
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(bool, person);
        QFETCH(QString, text);
        PaySetup s;
        Data::BillPayment payment;
        payment.setBillType(billType);
        payment.setPaymentType(kind);
        payment.setClinicId(2);
        payment.setDate(serverNow.date());
        // For a cash order a name in the parameters is enough to count as a person, so no patient
        // or employee has to be looked up.
        if (person)
            payment.setParameter(QStringLiteral("name"), QStringLiteral("Mari Maasikas"));
        PaymentDialog dialog(payment);
        PaySetup::type(&dialog, "paymentAmount", amount);
        PaySetup::click(&dialog, "paymentSave");
        QVERIFY(!s.notifier.boxes.isEmpty());
        QCOMPARE(s.notifier.boxes.last().text, text);
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The check is on what was sent to the server, so a refused record may not even have been
        // tried.
        QVERIFY(s.link.server->pushedRecords(Data::BillPaymentListType).isEmpty());
    }

    // A cash order names an employee or a patient; the issuer chosen in "Väljastaja" goes with it.
    void cashOrderPerson()
    {
        PaySetup s;
        s.model->doctorListModel();
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, ssid, deleted) "
                                          "VALUES (21, 'Tiina', 'Tamm', 2, '47001010001', 0), (22, 'Rein', 'Raud', 2, '', 0)")));
        Data::BillPayment order;
        order.setBillType(4);
        order.setClinicId(2);
        order.setDate(serverNow.date());
        order.setParameter(QStringLiteral("direction"), QStringLiteral("1"));
        PaymentDialog dialog(order);
        auto *user = dialog.findChild<QComboBox *>(QStringLiteral("selectUser"));
        auto *issuer = dialog.findChild<QComboBox *>(QStringLiteral("selectUserOut"));
        QVERIFY(user && issuer && dialog.findChild<QLineEdit *>(QStringLiteral("selectPatient")));
        QVERIFY(user->isEnabled());
        // Choosing by the id kept as the item's data does not depend on the order or the wording
        // of the names in the list.
        user->setCurrentIndex(user->findData(21));
        QCOMPARE(PaySetup::field(&dialog, "editName"), QStringLiteral("Tiina Tamm"));
        QCOMPARE(PaySetup::field(&dialog, "editSSID"), QStringLiteral("47001010001"));
        // A patient chosen for the order gives way to the employee.
        dialog.setPatient(payer());
        QCOMPARE(PaySetup::field(&dialog, "editName"), QStringLiteral("Mari Maasikas"));
        user->setCurrentIndex(user->findData(22));
        QCOMPARE(PaySetup::field(&dialog, "editName"), QStringLiteral("Rein Raud"));
        // Employee 22 has no personal code, so the field must become empty; a code left from the
        // person chosen before would go out with the wrong name.
        QCOMPARE(PaySetup::field(&dialog, "editSSID"), QString());
        issuer->setCurrentIndex(issuer->findData(21));
        PaySetup::type(&dialog, "paymentAmount", QStringLiteral("5.00"));
        PaySetup::click(&dialog, "paymentSave");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Two people are recorded: the issuer picked in the window, 21, in the record's own field,
        // and the signed-in user, 9, in the parameter of the same name.
        QCOMPARE(dialog.payment().cBy(), quint16(21));
        QCOMPARE(dialog.payment().parameter(QStringLiteral("cBy")), QStringLiteral("9"));
        QCOMPARE(dialog.payment().parameter(QStringLiteral("name")), QStringLiteral("Rein Raud"));
        // The patient chosen in between must leave nothing behind: an order for an employee has no
        // patient.
        QCOMPARE(dialog.payment().patientId(), 0u);
    }

    // A recorded payment shows its own issuer, a new one the signed-in user.
    void paymentIssuer()
    {
        PaySetup s;
        s.model->doctorListModel();
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, deleted) "
                                          "VALUES (9, 'Test', 'Kasutaja', 2, 0), (21, 'Tiina', 'Tamm', 2, 0)")));
        Data::BillPayment payment;
        payment.setBillType(4);
        payment.setClinicId(2);
        payment.setDate(serverNow.date());
        PaymentDialog fresh(payment);
        QCOMPARE(fresh.findChild<QComboBox *>(QStringLiteral("selectUserOut"))->currentData().toUInt(), 9u);
        // An id makes the record one already stored. The window then shows the issuer kept in it
        // instead of the signed-in user, and the choice is locked.
        payment.setPaymentId(77);
        payment.setCBy(21);
        PaymentDialog recorded(payment);
        auto *issuer = recorded.findChild<QComboBox *>(QStringLiteral("selectUserOut"));
        QCOMPARE(issuer->currentData().toUInt(), 21u);
        QVERIFY(!issuer->isEnabled());
        QVERIFY(!recorded.findChild<QComboBox *>(QStringLiteral("selectUser"))->isEnabled());
    }

    // Ellore KKIS: a card payment the terminal marks as KKIS is recorded under the firm's KKIS kind,
    // which the pay window does not offer itself.
    void kkisPayType_data()
    {
        QTest::addColumn<bool>("kkis");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("returnCode");
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<int>("expected");
        // The KKIS code 12 takes the place of card code 2 only when all conditions hold. Each
        // following row takes one of them away: the module, the mark's value, the mark itself, the
        // approval, the card data and at last the card as the kind of payment.
        QTest::newRow("KKIS card") << true << 2 << QByteArray("0") << true << "1" << 12;
        QTest::newRow("module off") << false << 2 << QByteArray("0") << true << "1" << 2;
        QTest::newRow("not KKIS") << true << 2 << QByteArray("0") << true << "0" << 2;
        QTest::newRow("mark absent") << true << 2 << QByteArray("0") << true << QString() << 2;
        QTest::newRow("declined") << true << 2 << QByteArray("1") << true << "1" << 2;
        QTest::newRow("no card read") << true << 2 << QByteArray("0") << false << "1" << 2;
        QTest::newRow("cash") << true << 0 << QByteArray("0") << true << "1" << 0;
    }

    void kkisPayType()
    {
        QFETCH(bool, kkis);
        QFETCH(int, code);
        QFETCH(QByteArray, returnCode);
        QFETCH(bool, card);
        QFETCH(QString, marked);
        QFETCH(int, expected);
        PaySetup s;
        s.setFirm("Modules/elloreKKIS", kkis);
        s.setFirm("Modules/elloreKKISType", QStringLiteral("12"));
        Data::Transaction transaction;
        transaction.setReturnCode(returnCode);
        if (card) {
            Data::StringMap cardData;
            cardData.insert(QStringLiteral("CardName"), QStringLiteral("VISA"));
            transaction.setCardData(cardData);
        }
        Data::StringMap data;
        // A null text leaves the mark out of the data altogether, which is a different case from a
        // mark of "0"; both must keep the plain card code.
        if (!marked.isNull())
            data.insert(QStringLiteral("KKISTransaction"), marked);
        transaction.setTransactionData(data);
        // The choice of the kind is a function of the class, so it can be tried with a transaction
        // made by hand, without a window or a terminal.
        QCOMPARE(BillPayDialog::cardPayType(code, transaction), expected);
    }

    void kkisKindNotOffered()
    {
        PaySetup s;
        QSqlQuery query;
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS payTypes (code TEXT, desc1 TEXT)"));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO payTypes VALUES ('7', 'Kinkekaart'), ('12', 'KKIS')")));
        s.setFirm("Modules/elloreKKISType", QStringLiteral("12"));
        for (bool kkis : {false, true}) {
            s.setFirm("Modules/elloreKKIS", kkis);
            s.addBill(10.00);
            // The loop adds a bill each time and the earlier one remains unpaid, so the second
            // round waits for two.
            std::unique_ptr<BillPayDialog> dialog(s.open(1 + int(kkis)));
            QStringList offered;
            for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
                offered << radio->text();
            QVERIFY(offered.contains(QStringLiteral("Kinkekaart")));
            // With the module off, code 12 is an ordinary kind of the firm and is offered; with it
            // on, it is kept for the terminal's answer and must not be chosen by hand. The other
            // kind, checked above, stays in both cases.
            QCOMPARE(offered.contains(QStringLiteral("KKIS")), !kkis);
        }
    }

    // A transfer names the firm's bank account it went to, when the firm has more than one.
    void transferNamesTheBank()
    {
        PaySetup s;
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ClinicAccounts (id INTEGER, clinicId INTEGER, "
                                          "name TEXT, account TEXT, iban TEXT, swift TEXT)")));
        // Both accounts belong to clinic 0, the one the model refreshed below goes by its name to
        // serve. Two are needed, because the bank is asked for only when there is a choice.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO ClinicAccounts VALUES (1, 0, 'Swedbank', '1', 'EE382200221020145685', 'HABAEE2X'),"
                                          " (2, 0, 'SEB', '2', 'EE471000001020145685', 'EEUHEE2X')")));
        // The rows were written straight to the table, so the model has to read it again before
        // the window fills its list.
        s.model->clinicZeroBankModel()->refresh();
        const quint32 bill = s.addBill(10.00);
        Data::BillPayment payment;
        payment.setBillId(bill);
        payment.setPatientId(PatientId);
        payment.setClinicId(2);
        payment.setPaymentType(1);
        payment.setAmount(10.00);
        payment.setDate(serverNow.date());
        PaymentDialog dialog(payment);
        QVERIFY(!dialog.findChild<QGroupBox *>(QStringLiteral("bankBox"))->isHidden());
        PaySetup::click(&dialog, "paymentSave");
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Ülekande puhul on vaja märkida pank."));
        // The refusal leaves the window open with what was entered, and the test goes on in the
        // same window after choosing a bank.
        QVERIFY(dialog.result() != QDialog::Accepted);
        auto *banks = dialog.findChild<QComboBox *>(QStringLiteral("bankCombo"));
        banks->setCurrentIndex(banks->findText(QStringLiteral("SEB")));
        PaySetup::click(&dialog, "paymentSave");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTRY_COMPARE(s.stored(bill).payments().size(), 1);
        // The bank's details are copied into the payment itself, so that it still tells them
        // without a look at the list of accounts.
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("bankiban")),
                 QStringLiteral("EE471000001020145685"));
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("bankname")), QStringLiteral("SEB"));
    }

    // The stand-in stops after a patient paid part of a bill; the pay window then opened for
    // another patient shows none of the first one's bills or payments (the windows' shared tables
    // still hold them) and tells that the bills could not be read. Once the stand-in is back, its
    // lists are the second patient's own; a read that fails after keeps those rows.
    void anotherPatientsRowsAreNeverShown()
    {
        // The second argument is how soon a fallen link is tried again; the usual 30 seconds would
        // make this test wait long for the reconnection.
        PaySetup s(Data::User::ManagerLevel, 1);
        Data::Patient second;
        second.setCommonId(PatientId + 1);
        second.setFirstName(QStringLiteral("Peeter"));
        second.setLastName(QStringLiteral("Paju"));
        s.link.server->run([second](DevServer &, Store &store) { storePatient(store, second); });
        const quint32 firstBill = s.addBill(10.00);
        const quint32 secondBill = s.addBill(7.00, QStringLiteral("EUR"), second);
        {
            // The first patient's window lives only in this block. What it leaves behind is the
            // rows in the shared tables, which the next window must not show.
            std::unique_ptr<BillPayDialog> first(s.open(1));
            PaySetup::type(first.get(), "patientAmount", QStringLiteral("4.00"));
            PaySetup::save(first.get());
            QTRY_COMPARE(s.stored(firstBill).payments().size(), 1);
            QTRY_COMPARE(first->findChild<QTreeView *>(QStringLiteral("viewPayments"))->model()->rowCount(), 1);
        }
        const auto stopStandIn = [&s](bool stopped) {
            s.link.server->run([stopped](DevServer &server, Store &) {
                ServerLimits limits = server.limits();
                // The limits go down to 0 before the connections are cut, so the client cannot
                // simply come back. Going back, they are taken from a fresh ServerLimits, which
                // holds the usual values.
                limits.anonymousPerAddress = stopped ? 0 : ServerLimits().anonymousPerAddress;
                limits.connectionsPerAddress = stopped ? 0 : ServerLimits().connectionsPerAddress;
                server.setLimits(limits);
                if (stopped)
                    server.cutConnections();
            });
        };
        stopStandIn(true);
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() != Socket::Connected; }));
        s.notifier.boxes.clear();
        std::unique_ptr<BillPayDialog> dialog(new BillPayDialog(Data::Appoint(0, second)));
        auto *bills = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        auto *payments = dialog->findChild<QTreeView *>(QStringLiteral("viewPayments"));
        // One message for the whole failed opening, though the window wants both bills and
        // payments.
        QTRY_COMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.notifier.boxes.first().title + QLatin1Char('|') + s.notifier.boxes.first().text,
                 QStringLiteral("Arve tasumine|Tekkis viga arvete laadimisel serverist!\nPalun proovige uuesti."));
        QCOMPARE(bills->model()->rowCount(), 0);
        QCOMPARE(payments->model()->rowCount(), 0);
        QCOMPARE(PaySetup::label(dialog.get(), "unpaidCount"), QStringLiteral("0"));
        // A sort reads the tables again; they are the bill administration's too and keep its rows.
        bills->sortByColumn(2, Qt::DescendingOrder);
        payments->sortByColumn(7, Qt::AscendingOrder);
        QCOMPARE(bills->model()->rowCount(), 0);
        QCOMPARE(payments->model()->rowCount(), 0);
        QSqlQuery shared(QStringLiteral("SELECT (SELECT count(*) FROM bills), (SELECT count(*) FROM bills_payment)"));
        QVERIFY(shared.next());
        // Both counts in one number: 11 is one bill and one payment. The first patient's rows are
        // still in the tables, so the empty lists above come from the window's own choice of rows.
        QCOMPARE(shared.value(0).toInt() * 10 + shared.value(1).toInt(), 11);

        stopStandIn(false);
        // The link must be up and signed in again without any help from the test. The time allowed
        // is long, since this depends on the client's own tries.
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() == Socket::Connected && s.link.socket->isAuthorized(); }, 60000));
        // Meanwhile the second patient paid 2.00 of his bill elsewhere.
        s.link.server->run([secondBill, second](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            Data::Bill bill = book->bill(secondBill);
            Data::BillPayment payment;
            // The payment is put into the bill directly, as another workstation's would be; its id
            // is read back from the server below to check that the list shows this one.
            payment.setPaymentId(book->takePaymentId());
            payment.setBillId(secondBill);
            payment.setPatientId(quint32(second.id()));
            payment.setAmount(2.00);
            payment.setDate(serverNow.date());
            bill.setPayments({payment});
            book->put(bill);
        });
        dialog->getBillList(true);
        dialog->getPaymentList(true);
        QTRY_COMPARE(bills->model()->rowCount(), 1);
        QCOMPARE(bills->model()->index(0, 0).data().toUInt(), secondBill);
        QTRY_COMPARE(payments->model()->rowCount(), 1);
        QCOMPARE(payments->model()->index(0, 0).data().toUInt(), s.stored(secondBill).payments().first().paymentId());

        s.notifier.boxes.clear();
        stopStandIn(true);
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() != Socket::Connected; }));
        dialog->getBillList(true);
        // This time the window has rows of the right patient, so it keeps them and says that they
        // are the last ones read, where the first failure had nothing to show.
        QCOMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.notifier.boxes.first().text,
                 QStringLiteral("Arvete laadimine serverist ebaõnnestus. Näidatud on viimati laaditud arved."));
        QCOMPARE(bills->model()->rowCount(), 1);
        QCOMPARE(bills->model()->index(0, 0).data().toUInt(), secondBill);
        stopStandIn(false);
    }

    // The card was refunded at the terminal but the deletion could not go out: the user is told
    // both, and the payment stays in its window.
    void refundedCardWhoseDeletionDidNotGoOut()
    {
        PaySetup s;
        s.setFirm("Modules/terminalIngenico", true);
        TerminalThread terminal;
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> pay(s.open(1));
        PaySetup::click(pay.get(), "methodCard");
        PaySetup::save(pay.get());
        QTRY_COMPARE(s.stored(bill).payments().size(), 1);
        Data::BillPayment payment = s.stored(bill).payments().first();
        // The number of the card transaction is added by hand to the copy; with it the payment is
        // one that can be taken back at the terminal.
        payment.setParameter(QStringLiteral("transactionId"), QStringLiteral("1"));
        pay.reset();
        // The server is removed for good and not merely held, so the deletion has nowhere to go,
        // while the terminal on its own thread still answers.
        s.link.server.reset();
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() != Socket::Connected; }));

        s.answer = QMessageBox::Yes;
        PaymentDialog dialog(payment);
        PaySetup::click(&dialog, "paymentDelete");
        // The order of the two steps shows here: the card is refunded first and the deletion sent
        // after, so a failure in between leaves a refunded payment still on record.
        QCOMPARE(terminal->reversedStans().size(), 1);
        // The window must not close as if the deletion had been done, because the user has to
        // delete the payment again once the link is back.
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(s.notifier.boxes.last().text,
                 QStringLiteral("Kaardimakse tühistati terminalis, kuid makse kustutamine ei jõudnud Zuvelo serverisse.\n"
                                "Palun kontrollige internetiühendust ja kustutage makse uuesti."));
    }

    // A change is a new record naming the old one; a deletion sends the record with action 2 and
    // reopens the bill it paid; only a card payment of today offers the reversal.
    void paymentWindowChangeAndDelete()
    {
        PaySetup s;
        s.setFirm("Modules/terminalIngenico", true);
        TerminalThread terminal;
        const quint32 bill = s.addBill(10.00);
        std::unique_ptr<BillPayDialog> pay(s.open(1));
        PaySetup::click(pay.get(), "methodCard");
        PaySetup::save(pay.get());
        QTRY_COMPARE(s.stored(bill).status().status(), 5);
        QTRY_COMPARE(s.transactions().size(), 1);
        Data::BillPayment payment = s.stored(bill).payments().first();
        // The id of the transaction is set on the test's copy, and the changed record made from it
        // in the window below carries it on to the deletion.
        payment.setParameter(QStringLiteral("transactionId"), QStringLiteral("1"));

        {
            PaymentDialog dialog(payment);
            PaySetup::click(&dialog, "paymentChange");
            PaySetup::type(&dialog, "description", QStringLiteral("parandus"));
            PaySetup::click(&dialog, "paymentSave");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QTRY_VERIFY(!s.link.server->pushedRecords(Data::BillPaymentListType).isEmpty());
        const Data::BillPayment changed
            = s.link.server->pushedRecords(Data::BillPaymentListType).last().data().value<Data::BillPaymentList>().first();
        QCOMPARE(changed.action(), 1);
        // The changed record names the one it replaces, by which the server can put it in the old
        // one's place: the bill then has the new reason in its first payment.
        QCOMPARE(changed.parameter(QStringLiteral("parentId")), QString::number(payment.paymentId()));
        QTRY_COMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("reason")), QStringLiteral("parandus"));

        s.answer = QMessageBox::Yes;
        {
            // The record is read from the server again, since the change has given the bill
            // another payment than the copy held here.
            PaymentDialog dialog(s.stored(bill).payments().first());
            PaySetup::click(&dialog, "paymentDelete");
        }
        QTRY_VERIFY(s.stored(bill).payments().isEmpty());
        QVERIFY(s.questions.join(QLatin1Char('\n')).contains(QStringLiteral("annulleerida")));
        QCOMPARE(terminal->reversedStans().size(), 1);
        // With its only payment gone the bill is owed again and returns from status 5 to 2.
        QTRY_COMPARE(s.stored(bill).status().status(), 2);

        // Yesterday's card payment: deleted without the reversal being offered.
        s.questions.clear();
        // The copy of the first payment is dated a day back. It still has its transaction number,
        // so the date alone is what keeps the reversal from being offered.
        payment.setDate(serverNow.date().addDays(-1));
        PaymentDialog old(payment);
        QVERIFY(old.findChild<QPushButton *>(QStringLiteral("paymentDelete"))->isEnabled());
        PaySetup::click(&old, "paymentDelete");
        QCOMPARE(old.result(), int(QDialog::Accepted));
        // One question is left, the one about deleting; the question about the card does not come,
        // and the count of reversals stays at the one made above.
        QCOMPARE(s.questions.size(), 1);
        QVERIFY(!s.questions.first().contains(QStringLiteral("annulleerida")));
        QCOMPARE(terminal->reversedStans().size(), 1);
    }

private:
    // Belongs to the test object and so lasts for the whole run, longer than any terminal's own
    // folder; init() points the settings here again before each test.
    QTemporaryDir m_settings;
};

} // namespace

QTEST_MAIN(BillPayTest)
#include "tst_billpay.moc"
