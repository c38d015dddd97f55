// The bills administration list against the stand-in: its columns, the click that opens a bill,
// the menu of each list and user, the actions other features register, and the changes that
// only count once a re-read of the bill shows them.

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billactions.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billpaymentmodel.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/bills/cardterminal.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"
#include "devserver/bills.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>


namespace {

const QDateTime serverNow(QDate(2024, 3, 9), QTime(12, 0));

// Demo bills of the stand-in, by payor and status (see devserver/bills.cpp).
enum DemoBill : quint32 {
    // The names tell the status a bill starts with; a test may move it on. Bill numbers are 1000 +
    // id, so FundOpen is 1002, and bill 18, used below by its number, is 1018: the credit note of
    // PatientPaid.
    FundUnconfirmed = 1, FundOpen = 2, FundWrittenOff = 4, FundSent = 6,
    PatientUnconfirmed = 9, PatientOpen = 10, PatientPrinted = 11, PatientPaid = 13
};

// Answers the next one-line input dialogs: each answer is a text, or a null text to cancel.
class InputAnswers : public QObject
{
public:
    struct Asked
    {
        QString title;
        QString label;
        QString prefilled;
    };
    QList<Asked> asked;

    // A modal dialog runs its own event loop inside the call under test, so the test cannot touch
    // it from outside. The timer keeps firing in that loop and answers from there. Make this
    // object before the action and keep it until the action is over.
    explicit InputAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Message boxes and other modal widgets are passed over, so they must have a helper of
            // their own or go through the notifier.
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Noted before the answer, because the dialog is gone once the action goes on.
            asked.append({dialog->windowTitle(), dialog->labelText(), dialog->textValue()});
            // With no answers left the dialog is cancelled, so an unexpected question shows up as
            // one entry too many in `asked` and does not hang the test.
            const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
            // Null and empty differ here: QString() cancels, while QStringLiteral("") is accepted
            // as an empty text.
            if (answer.isNull()) {
                dialog->reject();
            } else if (dialog->inputMode() == QInputDialog::DoubleInput) {
                // A number dialog has its content in doubleValue and not in textValue, so the
                // noted text is replaced by the number with two decimals, for instance 12345.67.
                asked.last().prefilled = QString::number(dialog->doubleValue(), 'f', 2);
                dialog->setDoubleValue(answer.toDouble());
                dialog->accept();
            } else {
                dialog->setTextValue(answer);
                dialog->accept();
            }
        });
        m_timer.start();
    }

private:
    QStringList m_answers;
    QTimer m_timer;
};

// Answers the yes/no questions in turn (Yes for true) and keeps their texts.
struct QuestionAnswers
{
    QStringList asked;
    QList<bool> answers;
    explicit QuestionAnswers(QList<bool> given) : answers(std::move(given))
    {
        // The hook keeps a pointer to this object, so the object must not be copied or moved while
        // it is set, and two of them cannot serve at the same time: the later one takes the hook
        // over.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked << text;
            // Once the answers run out the reply is No, which ends a chain of questions instead of
            // confirming something the test did not foresee.
            return !answers.isEmpty() && answers.takeFirst() ? QMessageBox::Yes : QMessageBox::No;
        });
    }
    // Without this the hook would go on pointing at a dead object after the test.
    ~QuestionAnswers() { Questions::setAsk({}); }
};

// A terminal that answers as told, and records the STAN it was asked to reverse.
struct FakeTerminal : CardTerminal
{
    // The view makes and drops its terminal itself through the factory, so what the terminal is
    // told to do, and what it did, is kept here, where the test can still read it afterwards.
    struct Script
    {
        bool ready = true;
        QString error;
        // The outcome the terminal reports. With 0 the deletion goes on; with 17 the user is shown
        // the text and asked whether to continue, see deletePayment_data.
        QByteArray code = "0";
        QString text;
        QStringList reversed;
        int made = 0;
        // Runs once the terminal has refunded.
        std::function<void()> afterReversal;
    };
    // Not owned: the script is a local of the test and must outlive each terminal made from it.
    Script *script;
    QString stan;
    explicit FakeTerminal(Script *s) : script(s) {}
    bool isReady() const override { return script->ready; }
    QString errorText() const override { return script->error; }
    void setTransactionStan(const QString &number) override { stan = number; }
    void startReverseTransaction() override
    {
        // Records the number set last, so setTransactionStan has to come before this call for the
        // list to hold it.
        script->reversed << stan;
        if (script->afterReversal)
            script->afterReversal();
    }
    // Returns at once, so no dialog waits for a card and the result can be read from transaction()
    // straight away.
    int exec() override { return 0; }
    Data::Transaction transaction() const override
    {
        Data::Transaction outcome;
        outcome.setReturnCode(script->code);
        outcome.setReturnText(script->text);
        return outcome;
    }
};

// Picks the first bill of the linking box and saves (or cancels), keeping what the box showed.
class LinkBoxAnswer : public QObject
{
public:
    QString title;
    QString text;
    QStringList debts;
    // Works like InputAnswers but for one message box with a table inside. With `save` false the
    // box is cancelled.
    explicit LinkBoxAnswer(bool save)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this, save] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped first, so that the click below, which may open another box, is not answered
            // by this object a second time.
            m_timer.stop();
            title = box->windowTitle();
            text = box->text();
            auto *table = box->findChild<QTableWidget *>(QStringLiteral("billsToLink"));
            // Column 6 holds the debt text. Without the table the loop ends at once and `debts`
            // stays empty, which the test then sees.
            for (int row = 0; table && row < table->rowCount(); ++row)
                debts << table->item(row, 6)->text();
            // A row must be selected before Save is clicked, as the selection says which bill the
            // payment goes to.
            if (table && table->rowCount() > 0)
                table->selectRow(0);
            box->button(save ? QMessageBox::Save : QMessageBox::Cancel)->click();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Members are destroyed from the last to the first, so each view goes before its model, and both
// before the link and the cache they work on. Keep that order when adding members.
struct AdminSetup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    std::unique_ptr<BillsAdminModel> bills;
    std::unique_ptr<BillsAdminView> view;

    explicit AdminSetup(qint32 level, const std::function<void(BillBook &)> &change = {})
    {
        // Id 9 is the tester throughout: the wait below looks for it, and linkOutgoingOrder finds
        // it in the payment as the one who linked it.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        // Work on the server's data is passed in as a function and goes through run, here and in
        // the other helpers. `change` comes after the demo bills are installed, so it can take one
        // and put it back altered.
        link.server->run([change](DevServer &server, Store &) {
            server.setClock([] { return serverNow; });
            installBills(server);
            if (change)
                change(*BillBook::of(server));
        });
        // Server and client get the same fixed moment, so that dates filled in by either of them
        // can be compared exactly.
        link.host.serverTime = serverNow;
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Two things are awaited: the link has to be authorized and the user's record has to be in
        // place, since menus and actions ask for the user's level.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }));
        model = std::make_unique<Model>();
        refill();
    }

    // The local bills as the server holds them now.
    void refill()
    {
        // The bills are taken straight from the server's book and handed to the cache as if they
        // had come as an answer. That happens once, in the constructor; later changes on the
        // server are looked up with stored().
        Data::BillList all;
        link.server->run([&all](DevServer &server, Store &) { all = BillBook::of(server)->bills(); });
        Data::StringMap counters;
        WorkingTables::createBillsList(Data::Response(Data::BillListType, QVariant::fromValue(all)), counters, true);
    }

    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        // Reads the server's copy and not the local cache, so a test sees whether a change was
        // really kept there.
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // The client's own idea of the user's level; the server keeps the one it signed in with.
    void setLevel(qint32 level)
    {
        // fundMarks relies on this: the user signed in as a manager is turned into a doctor on the
        // client alone, so that the client's own period check applies to him.
        QMutexLocker lock(&link.host.mutex);
        link.host.currentUser.setLevel(level);
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        // A setting of the client alone. Bills/lockBillingAt set here makes the client warn, while
        // refusedInAClosedPeriod sets the lock in the server's book and has the server refuse.
        link.host.serverValues.insert(key, value);
    }

    // A view over one list with the bill `current` as its current row.
    BillsAdminView &list(int payor, int filter, quint32 current = 0)
    {
        // The view goes first, because it points to the model that the next line replaces. A
        // reference returned by an earlier call is dead from here on.
        view.reset();
        bills = std::make_unique<BillsAdminModel>(Data::Bill::Payors(payor), filter);
        view = std::make_unique<BillsAdminView>();
        view->setModel(bills.get());
        view->resize(1100, 320);
        // With 0 no row is made current. A bill that the filter leaves out changes nothing either,
        // which is why menu() checks currentBillId before it compares texts.
        if (current != 0) {
            const int row = rowOf(current);
            // Column 1 and not 0: the id column is hidden from users below the service level.
            if (row >= 0)
                view->setCurrentIndex(bills->index(row, 1));
        }
        return *view;
    }

    int rowOf(quint32 id) const
    {
        for (int row = 0; row < bills->rowCount(); ++row) {
            if (bills->index(row, 0).data().toUInt() == id)
                return row;
        }
        // Tests of the row order and of presence use this value: -1 tells that the current list
        // does not hold the bill.
        return -1;
    }

    QStringList menuTexts(bool *shown = nullptr)
    {
        QMenu menu;
        // The menu is filled but not opened, so no popup has to be closed. The returned flag tells
        // whether the view would show it at all, which is separate from its being empty.
        const bool filled = view->fillMenu(menu);
        if (shown)
            *shown = filled;
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        return texts;
    }

    // The payments list of a patient (or of one bill) as the window shows it.
    BillPaymentView &payments(const QString &key, quint32 value, quint32 current = 0)
    {
        // The key chooses the list: "id" asks for a patient's payments, "billId" for those of one
        // bill. The list is asked from the server over the socket, as opposed to refill, which
        // goes round it.
        Data::Request request(Data::BillPaymentListType);
        request.setParameter(key, value);
        const Data::Response answer = link.socket->wait(request, 5000);
        Data::StringMap counters;
        // The local table is filled before the model is built over it.
        WorkingTables::createBillsPaymentList(answer, counters);
        // As in list(): the old view is dropped before the model it points to.
        paymentView.reset();
        paymentModel = std::make_unique<BillPaymentModel>();
        paymentView = std::make_unique<BillPaymentView>();
        paymentView->setModel(paymentModel.get());
        // The payment with id `current` becomes the current row; with 0, or an id not in the list,
        // the view is left without one.
        for (int row = 0; row < paymentModel->rowCount(); ++row) {
            if (paymentModel->index(row, 0).data().toUInt() == current)
                paymentView->setCurrentIndex(paymentModel->index(row, 1));
        }
        return *paymentView;
    }
    std::unique_ptr<BillPaymentModel> paymentModel;
    std::unique_ptr<BillPaymentView> paymentView;

    Data::BillPayment payment(quint32 id)
    {
        Data::BillPayment found;
        // For a payment that is gone the record comes back with id 0, and the deletion tests read
        // exactly that.
        link.server->run([&](DevServer &server, Store &) { found = BillBook::of(server)->payment(id); });
        return found;
    }

    // The id of the stored payment that fits.
    quint32 paymentWhere(const std::function<bool(const Data::BillPayment &)> &fits)
    {
        quint32 id = 0;
        link.server->run([&](DevServer &server, Store &) {
            // Cash orders are kept apart from the bills' payments, so both are gathered before the
            // search.
            Data::BillPaymentList all = BillBook::of(server)->orders();
            for (const Data::Bill &bill : BillBook::of(server)->bills())
                all << bill.payments();
            for (const Data::BillPayment &p : all) {
                // The last match wins and 0 means none, so the condition should fit a single
                // payment.
                if (fits(p))
                    id = p.paymentId();
            }
        });
        return id;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes)
            texts << box.text;
        return texts;
    }
};

// Entries are compared by their full text and in their order, so a renamed or moved entry fails
// the menu tests.
const QString Delete = QStringLiteral("Kustuta arve");
const QString Comment = QStringLiteral("Muuda arve kommentaari");
const QString Transfer = QStringLiteral("Märgi kogu arve makstuks ülekandena");
const QString WithOptions = QStringLiteral("Märgi makstuks valikutega");
const QString Credit = QStringLiteral("Koosta kreeditarve");
const QString PaidNoPayments = QStringLiteral("Arve makstuks märkimine laekumisi sisestamata");
const QString UnpaidKeep = QStringLiteral("Arve mittemakstuks märkimine laekumisi mõjutamata");
const QString Payments = QStringLiteral("Näita selle arvega seotud laekumisi");
const QString WriteOff = QStringLiteral("Tervisekassa arve mahakandmine");
const QString StartMerge = QStringLiteral("Alustan arve liitmist");
const QString Notice = QStringLiteral("Saada arve krediteerimise teatis Tervisekassa e-mailile");
const QString Sent = QStringLiteral("Liiguta arve edastatute alla ja märgi TK'sse edastatuks");
// Two ways lead back to not sent: this one stands in the list of sent bills, filter 7, and the
// next one in the list of written-off bills, filter 4.
const QString NotSent = QStringLiteral("Liiguta arve edastamata alla ja märgi TK'sse mitteedastatuks");
const QString BackToNotSent = QStringLiteral("Liiguta arve edastamata alla");

} // namespace

// Each test makes its own AdminSetup, with a new server and cache, so bills changed in one test do
// not reach another. The caught mails are kept here in the object and are therefore cleared before
// use.
class TestBillsAdminView : public QObject
{
    Q_OBJECT
    QList<QUrl> mails;

public slots:
    // The crediting notice's mail, caught instead of the desktop's mail program.
    void openMail(const QUrl &url) { mails << url; }

private slots:
    // Run once before the tests. A signal spy can keep a Data::Bill or a payor argument only when
    // the type is known to Qt's meta-type system.
    void initTestCase()
    {
        Data::registerTypes();
        qRegisterMetaType<Data::Bill>();
        qRegisterMetaType<Data::Bill::Payors>();
    }

    void columns()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillsAdminView &view = s.list(1, 10);
        QVERIFY(view.isColumnHidden(0));
        for (int column : {3, 12, 13, 15, 16, 20, 24})
            QVERIFY2(view.isColumnHidden(column), qPrintable(QString::number(column)));
        QVERIFY(view.isColumnHidden(6)); // one clinic at most
        QVERIFY(!view.isColumnHidden(19));
        QCOMPARE(view.columnWidth(2), 70);
        QCOMPARE(view.columnWidth(29), 120);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        // The service level joined to the manager's shows the id column, and the firm's hideTerm
        // setting hides column 19. A new list is built after the change, and `view` above must not
        // be used any more.
        s.setLevel(Data::User::ManagerLevel | Data::User::ServiceLevel);
        s.setFirm("Bills/hideTerm", true);
        BillsAdminView &ids = s.list(1, 10);
        QVERIFY(!ids.isColumnHidden(0));
        QVERIFY(ids.isColumnHidden(19));
    }

    void menu_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("filter");
        QTest::addColumn<uint>("bill");
        QTest::addColumn<QStringList>("texts");
        // The list matters as much as the level: with filter 10 the clerk is left with deletion
        // and the comment, although the same bill may offer more in the list of its status.
        QTest::newRow("clerk, all patient bills") << qint32(Data::User::BillsLevel) << 1 << 10 << uint(PatientPrinted) << QStringList{Delete, Comment};
        QTest::newRow("receptionist, unpaid with a payment")
            << qint32(Data::User::ReceptionLevel) << 1 << 2 << uint(PatientOpen) << QStringList{Transfer, WithOptions, Credit, Payments};
        // Offered with the payment: the deletion then names it and refuses.
        QTest::newRow("manager, unpaid with a payment")
            << qint32(Data::User::ManagerLevel) << 1 << 2 << uint(PatientOpen) << QStringList{Transfer, WithOptions, Credit, PaidNoPayments, Delete, Payments, Comment};
        // The administrator's level gets the manager's entries without the comment: its menu is
        // not the sum of the others, so it has a row of its own.
        QTest::newRow("lifted limits, unpaid")
            << qint32(Data::User::AdministratorLevel) << 1 << 2 << uint(PatientOpen) << QStringList{Transfer, WithOptions, Credit, PaidNoPayments, Delete, Payments};
        QTest::newRow("manager, paid") << qint32(Data::User::ManagerLevel) << 1 << 5 << uint(PatientPaid) << QStringList{Credit, UnpaidKeep, Payments, Comment};
        QTest::newRow("doctor, paid") << qint32(Data::User::DoctorLevel) << 1 << 5 << uint(PatientPaid) << QStringList{Credit, Payments};
        // The same bill as in the receptionist's row, but in the overdue list. The doctor may
        // delete here, while the entry for the payments is missing.
        QTest::newRow("doctor, overdue with a payment") << qint32(Data::User::DoctorLevel) << 1 << 6 << uint(PatientOpen) << QStringList{Transfer, WithOptions, Credit, Delete};
        QTest::newRow("doctor, unconfirmed") << qint32(Data::User::DoctorLevel) << 1 << 1 << uint(PatientUnconfirmed) << QStringList{Delete};
        // No entry is offered, yet menu() still expects fillMenu to report the menu as shown.
        QTest::newRow("receptionist, Fund") << qint32(Data::User::ReceptionLevel) << 0 << 2 << uint(FundOpen) << QStringList{};
        QTest::newRow("doctor, Fund not sent") << qint32(Data::User::DoctorLevel) << 0 << 2 << uint(FundOpen) << QStringList{WriteOff, StartMerge};
        QTest::newRow("manager, Fund not sent")
            << qint32(Data::User::ManagerLevel) << 0 << 2 << uint(FundOpen) << QStringList{WriteOff, StartMerge, Sent, Comment};
        QTest::newRow("manager, Fund sent") << qint32(Data::User::ManagerLevel) << 0 << 7 << uint(FundSent) << QStringList{Notice, NotSent, Comment};
        QTest::newRow("doctor, Fund sent") << qint32(Data::User::DoctorLevel) << 0 << 7 << uint(FundSent) << QStringList{Notice};
        QTest::newRow("clerk, Fund written off") << qint32(Data::User::BillsLevel) << 0 << 4 << uint(FundWrittenOff) << QStringList{Comment, BackToNotSent};
        QTest::newRow("manager, all Fund bills") << qint32(Data::User::ManagerLevel) << 0 << 10 << uint(FundSent) << QStringList{Comment};
    }
    void menu()
    {
        QFETCH(int, level);
        QFETCH(int, payor);
        QFETCH(int, filter);
        QFETCH(uint, bill);
        AdminSetup s(level);
        s.list(payor, filter, bill);
        // Makes sure that the filter really lists the bill; otherwise an empty or shorter menu
        // could come from a missing current row.
        QCOMPARE(s.view->currentBillId(), bill);
        bool shown = false;
        QTEST(s.menuTexts(&shown), "texts");
        QVERIFY(shown);
    }

    void mergeEntryNamesTheSource()
    {
        AdminSetup s(Data::User::DoctorLevel);
        BillsAdminView &view = s.list(0, 1, FundUnconfirmed);
        // The merging entry appears once a source is set, and it names that source by number, not
        // by id. The menu_data rows for Fund bills, with no source set, do not have it.
        view.setMergeSource(FundOpen, QStringLiteral("1002"));
        QCOMPARE(s.menuTexts(), (QStringList{WriteOff, StartMerge, QStringLiteral("Liida arvega nr 1002")}));
    }

    // "Kustuta arve" is offered by the level's rule; a bill that holds money is then refused by the
    // action, whatever the level, with its payments named (and the contract whose bill it is).
    void deletionOffer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("billDelete");
        QTest::addColumn<int>("closedDaysAgo");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("contract");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("refusal");
        const QString none;
        const QString cent = QStringLiteral("Arvel on laekumisi, seda ei saa kustutada!\n0.01 EUR, 08.03.2024, Sularaha\n"
                                            "Palun kustutage enne arve laekumised.");
        // With the rule on and two days of grace, a bill closed yesterday can still be deleted and
        // one closed two days ago cannot. With the rule off, 30 days make no difference.
        QTest::newRow("doctor, grace 2, closed yesterday") << qint32(Data::User::DoctorLevel) << true << 1 << 0.0 << false << true << none;
        QTest::newRow("doctor, grace 2, closed two days ago") << qint32(Data::User::DoctorLevel) << true << 2 << 0.0 << false << false << none;
        QTest::newRow("doctor, no deletion rule") << qint32(Data::User::DoctorLevel) << false << 30 << 0.0 << false << true << none;
        QTest::newRow("doctor, with a payment") << qint32(Data::User::DoctorLevel) << false << 1 << 0.01 << false << true << cent;
        QTest::newRow("manager, a cent paid") << qint32(Data::User::ManagerLevel) << false << 1 << 0.01 << false << true << cent;
        QTest::newRow("clerk, a cent paid") << qint32(Data::User::BillsLevel) << false << 1 << 0.01 << false << true << cent;
        QTest::newRow("manager and clerk, a cent paid") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << false << 1 << 0.01 << false << true << cent;
        QTest::newRow("lifted limits, a cent paid") << qint32(Data::User::AdministratorLevel) << false << 1 << 0.01 << false << true << cent;
        QTest::newRow("receptionist") << qint32(Data::User::ReceptionLevel) << false << 1 << 0.0 << false << false << none;
        // An unpaid contract bill is kept from managers and clerks by not offering the entry; the
        // administrator's level is offered it and can delete the bill.
        QTest::newRow("manager, contract bill") << qint32(Data::User::ManagerLevel) << false << 1 << 0.0 << true << false << none;
        QTest::newRow("clerk, contract bill") << qint32(Data::User::BillsLevel) << false << 1 << 0.0 << true << false << none;
        QTest::newRow("lifted limits, contract bill") << qint32(Data::User::AdministratorLevel) << false << 1 << 0.0 << true << true << none;
        // Money on a contract bill stops the administrator's level too, and the refusal then names
        // contract 4 besides the payment.
        QTest::newRow("lifted limits, part paid contract bill")
            << qint32(Data::User::AdministratorLevel) << false << 1 << 50.00 << true << true
            << QStringLiteral("Arvel on laekumisi, seda ei saa kustutada!\n50.00 EUR, 08.03.2024, Sularaha\n"
                              "Arve on seotud maksegraafiku lepinguga nr 4.\nPalun kustutage enne arve laekumised.");
    }
    void deletionOffer()
    {
        QFETCH(int, level);
        QFETCH(bool, billDelete);
        QFETCH(int, closedDaysAgo);
        QFETCH(double, paid);
        QFETCH(bool, contract);
        QFETCH(bool, offered);
        QFETCH(QString, refusal);
        AdminSetup s(level, [=](BillBook &book) {
            Data::Bill bill = book.bill(PatientPrinted);
            // The closing date is counted back from the server's fixed day, so 1 gives 08.03.2024
            // and 2 gives 07.03.2024.
            bill.setBillClosed(serverNow.date().addDays(-closedDaysAgo));
            if (paid > 0) {
                Data::BillPayment payment;
                payment.setPaymentId(900);
                payment.setPaymentType(0);
                payment.setBillId(bill.billId());
                payment.setDate(serverNow.date().addDays(-1));
                payment.setAmount(paid);
                // The payments are replaced and not added to, so the refusal has exactly one
                // payment to name.
                bill.setPayments({payment});
            }
            if (contract) {
                Data::StringMap parameters = bill.parameters();
                // Both keys go in together, and the number in contractId is the one the refusal
                // shows.
                parameters.insert(QStringLiteral("manualAdd"), QStringLiteral("true"));
                parameters.insert(QStringLiteral("contractId"), QStringLiteral("4"));
                bill.setParameters(parameters);
            }
            book.put(bill);
        });
        // The refusal names the payment type in words, and the word for type 0 comes from this
        // table in the cache. It is filled after AdminSetup, which owns the cache.
        ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"0", "Sularaha"}, {"2", "Pangakaart"}});
        s.setFirm("Bills/billDelete", billDelete);
        s.setFirm("Bills/billDeleteGracePeriod", 2);
        s.list(1, 10, PatientPrinted);
        QCOMPARE(s.menuTexts().contains(Delete), offered);
        // When the entry is not offered there is nothing to run, and the actions have not been
        // installed yet, so nothing needs taking back.
        if (!offered)
            return;
        // The view holds just the entry; the deletion itself is one of the actions that install
        // registers.
        BillActions::install();
        InputAnswers reason({QStringLiteral("")});
        s.view->deleteCashBill();
        BillActions::remove();
        // Refused before the question: the bill and its payment stay.
        QCOMPARE(s.boxTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        // An allowed deletion asks once for a reason, and the empty one is accepted. A refused one
        // does not get as far as asking.
        QCOMPARE(reason.asked.size(), refusal.isEmpty() ? 1 : 0);
        const Data::Bill now = s.stored(PatientPrinted);
        // 9 is the status a deleted bill ends with; the record stays on the server. A refused bill
        // keeps 3, the printed status it started with.
        QCOMPARE(now.status().status(), refusal.isEmpty() ? 9 : 3);
        QCOMPARE(now.payments().size(), paid > 0 ? 1 : 0);
    }

    // The menu acts on the current row, whatever row the pointer is over; an entry whose work is
    // another feature's is disabled until that feature registers it, and then gets the bill.
    void entriesOfOtherFeatures()
    {
        // A second unpaid bill, listed first.
        AdminSetup s(Data::User::ManagerLevel, [](BillBook &book) {
            Data::Bill other = book.bill(PatientOpen);
            other.setBillId(40);
            other.setBillNo("1040");
            // Sixty days earlier puts bill 40 in the first row, which leaves PatientOpen, the
            // current bill, further down.
            other.setBillStarted(other.billStarted().addDays(-60));
            book.put(other);
        });
        BillsAdminView &view = s.list(1, 2, PatientOpen);
        view.show();
        // The positions of rows and the popup need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Opens the context menu by an event and picks the entry with this text. The result is 1
        // when it was enabled and triggered, 0 when it was there but disabled and -1 when it was
        // missing.
        auto open = [&view](const QString &text) {
            bool enabled = false;
            bool found = false;
            QTimer poll;
            poll.setInterval(5);
            // The popup keeps sendEvent below from returning, so the timer does the looking, the
            // triggering and the closing from inside the menu's own loop.
            connect(&poll, &QTimer::timeout, &view, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                // Stopped before an entry is triggered, since an action that runs its own event
                // loop would otherwise let this function start again.
                poll.stop();
                for (QAction *action : menu->actions()) {
                    if (action->text() == text) {
                        found = true;
                        enabled = action->isEnabled();
                        if (enabled)
                            action->trigger();
                    }
                }
                // Closing the menu ends its loop and lets sendEvent return with `found` and
                // `enabled` filled in.
                menu->close();
            });
            poll.start();
            // The pointer over the first row, which is not the current one.
            const QPoint at = view.visualRect(view.model()->index(0, 1)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
            QApplication::sendEvent(view.viewport(), &event);
            return found ? (enabled ? 1 : 0) : -1;
        };
        // The test proves something only if the row under the pointer is not the current one.
        QVERIFY(s.rowOf(PatientOpen) != 0);

        QCOMPARE(open(Credit), 0);
        QList<quint32> credited;
        // An action is registered for the class and not for one view, and is told on which view
        // and for which bill it was called.
        BillsAdminView::setBillAction(BillsAdminView::CreditNote,
                                      [&](BillsAdminView *on, quint32 billId) {
                                          QCOMPARE(on, &view);
                                          credited << billId;
                                      });
        QCOMPARE(open(Credit), 1);
        // An empty function takes the registration back, so the entry does not call into this
        // test's locals later on.
        BillsAdminView::setBillAction(BillsAdminView::CreditNote, {});
        QCOMPARE(credited, QList<quint32>{PatientOpen});

        // The host's own entries: enabled once the host listens.
        QCOMPARE(open(WithOptions), 0);
        // The spy is itself a listener, and that is what enables the entry: the view sees a
        // receiver on the signal.
        QSignalSpy withOptions(&view, &BillsAdminView::changeToPaid2);
        QCOMPARE(open(WithOptions), 1);
        QCOMPARE(withOptions.count(), 1);
        QSignalSpy payments(&view, &BillsAdminView::showBillPayments);
        QCOMPARE(open(Payments), 1);
        QCOMPARE(payments.count(), 1);
        // The signal carries the bill's number as text, not its id.
        QCOMPARE(payments.at(0).at(0).toString(), QString::fromLatin1(s.stored(PatientOpen).billNo()));
    }

    void fundActionsGetTheirBill()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillsAdminView &view = s.list(0, 7, FundSent);
        QList<QPair<int, quint32>> calls;
        for (auto entry : {BillsAdminView::CreditNotice, BillsAdminView::MarkNotSent}) {
            // `entry` is captured by value, so each registered function notes the entry it was
            // made for.
            BillsAdminView::setBillAction(entry, [&calls, entry](BillsAdminView *, quint32 billId) {
                calls.append({entry, billId});
            });
        }
        view.creditHKBill();
        view.forceHKBill2();
        // A given id goes before the current row: FundOpen is not even in this list of sent bills.
        view.forceHKBill2(FundOpen);
        BillsAdminView::setBillAction(BillsAdminView::CreditNotice, {});
        BillsAdminView::setBillAction(BillsAdminView::MarkNotSent, {});
        QCOMPARE(calls, (QList<QPair<int, quint32>>{{BillsAdminView::CreditNotice, FundSent},
                                                   {BillsAdminView::MarkNotSent, FundSent},
                                                   {BillsAdminView::MarkNotSent, FundOpen}}));
    }

    void noPatientMenuWhileTheBillIsHeld()
    {
        AdminSetup s(Data::User::ManagerLevel);
        // The server now keeps back its answers about bills. A patient bill has to be read before
        // its menu can be made, so that menu is not shown, while the Fund menu needs no such
        // reading.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::BillListType); });
        s.list(1, 2, PatientOpen);
        // Set to the opposite of what is expected, so that an unchanged flag would fail.
        bool shown = true;
        s.menuTexts(&shown);
        QVERIFY(!shown);
        s.list(0, 2, FundOpen);
        QCOMPARE(s.menuTexts(&shown), (QStringList{WriteOff, StartMerge, Sent, Comment}));
        QVERIFY(shown);
    }

    void clickOpensTheBill()
    {
        AdminSetup s(Data::User::DoctorLevel);
        BillsAdminView &view = s.list(1, 10);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy opened(&view, &BillsAdminView::showBill);
        const int row = s.rowOf(PatientPrinted);
        const QPoint at = view.visualRect(s.bills->index(row, 2)).center();
        // Another button on the same row comes first and must open nothing; the left click after
        // it opens the bill once.
        QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, at);
        QCOMPARE(opened.count(), 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.count(), 1);
        const Data::Bill bill = opened.at(0).at(0).value<Data::Bill>();
        QCOMPARE(bill.billId(), quint32(PatientPrinted));
        // The signal brings the whole bill with its rows, so the receiver has no need to read it
        // again.
        QCOMPARE(bill.rows().size(), 2);
    }

    // 100.00 with 30.00 paid: a transfer of 70.00 of the server's date, seen by the server before
    // the status is sent.
    void paidByTransfer()
    {
        AdminSetup s(Data::User::DoctorLevel);
        // Recording starts after the sign-in, so that the order checked at the end holds the
        // action's own messages.
        s.link.server->run([](DevServer &server, Store &) { server.setRecording(true); });
        BillsAdminView &view = s.list(1, 2, PatientOpen);
        QCOMPARE(s.bills->index(s.rowOf(PatientOpen), BillsAdminModel::Sum).data().toString(), QStringLiteral("100.00"));
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        view.changeToPaid();
        QCOMPARE(s.boxTexts(), QStringList());
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(refreshed.at(0).at(0).value<Data::Bill::Payors>(), Data::Bill::PatientPayor);
        const Data::Bill paid = s.stored(PatientOpen);
        QCOMPARE(paid.status().status(), 5);
        const Data::BillPayment transfer = paid.payments().last();
        QCOMPARE(paid.payments().size(), 2);
        // Compared in whole cents, because 100.00 - 30.00 held as a double need not be equal to a
        // written constant.
        QCOMPARE(Money::toCents(transfer.amount()), 7000);
        QCOMPARE(transfer.paymentType(), 1);
        QCOMPARE(transfer.date(), serverNow.date());
        QCOMPARE(transfer.patientId(), paid.patientId());
        QVERIFY(transfer.parameters().contains(QStringLiteral("cur")));
        // The payment, a re-read, then the status, which its answer confirms.
        QList<int> order;
        for (const QVariant &message : s.link.server->received()) {
            // A record that the client pushes arrives as a Response and a question as a Request;
            // anything else gets -1 and is left out below.
            const int type = message.userType() == Data::ResponseMetaTypeId ? message.value<Data::Response>().type()
                : message.userType() == Data::RequestMetaTypeId             ? message.value<Data::Request>().type()
                                                                            : -1;
            if (type == Data::BillPaymentListType || type == Data::BillStatusType || type == Data::BillListType)
                order << type;
        }
        // The payment goes first, because the server has to know the whole sum as paid before it
        // is told that the bill is. The re-read between them shows that the payment was stored.
        QCOMPARE(order, (QList<int>{Data::BillPaymentListType, Data::BillListType, Data::BillStatusType}));
    }

    // Paid without payments is the managers': the stand-in refuses it from others, and the
    // client tells its reason instead of refreshing.
    void paidWithoutPayments_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("refreshes");
        // The refusal is the server's: the doctor's client asks for the reason and sends the
        // change, and the status stays 2.
        QTest::newRow("doctor refused")
            << qint32(Data::User::DoctorLevel) << 2 << QStringList{QStringLiteral("Server ei salvestanud muudatust: Arve staatust 2 ei saa muuta staatuseks 5")}
            << 0;
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << 5 << QStringList{} << 1;
        QTest::newRow("lifted limits") << qint32(Data::User::AdministratorLevel) << 5 << QStringList{} << 1;
    }
    void paidWithoutPayments()
    {
        QFETCH(int, level);
        AdminSetup s(level);
        BillsAdminView &view = s.list(1, 2, PatientOpen);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        InputAnswers answers({QStringLiteral("Tasutud sularahas")});
        view.payZeroBill();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked.at(0).title, QStringLiteral("Arve makstuks märkimine"));
        QCOMPARE(answers.asked.at(0).label, QStringLiteral("Soovi korral sisestage makstuks märkimise põhjus."));
        QCOMPARE(answers.asked.at(0).prefilled, QString());
        QTEST(s.boxTexts(), "boxes");
        QTEST(int(refreshed.count()), "refreshes");
        const Data::Bill now = s.stored(PatientOpen);
        QTEST(now.status().status(), "status");
        // Marking the bill paid this way adds no payment: the one of 30.00 stays alone.
        QCOMPARE(now.payments().size(), 1);
        // A reason is kept with the change it explains, so there is none to compare when the
        // change was refused.
        if (now.status().status() == Data::BillPaid)
            QCOMPARE(now.status().reason(), QStringLiteral("Tasutud sularahas"));
    }

    void unpaidAgainKeepsPayments()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillsAdminView &view = s.list(1, 5, PatientPaid);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        // The first dialog is cancelled and the second accepted with an empty text. The cancelled
        // one must leave status 5 and send no refresh, which gives one refresh for two calls.
        InputAnswers answers({QString(), QStringLiteral("")});
        view.payZeroBillBack();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(s.stored(PatientPaid).status().status(), 5);
        view.payZeroBillBack();
        QCOMPARE(answers.asked.size(), 2);
        QCOMPARE(answers.asked.at(1).title, QStringLiteral("Arve mittemakstuks märkimine"));
        QCOMPARE(answers.asked.at(1).label, QStringLiteral("Soovi korral sisestage mittemakstuks märkimise põhjus."));
        QCOMPARE(s.stored(PatientPaid).status().status(), 2);
        QCOMPARE(s.stored(PatientPaid).payments().size(), 1);
        QCOMPARE(refreshed.count(), 1);
    }

    // A second workstation reads what the first one changed; an empty comment removes the key.
    void commentSeenByAnotherClient()
    {
        AdminSetup s(Data::User::ManagerLevel);
        FakeHost otherHost;
        // The second host shares the settings of the first, so its socket finds the same server.
        otherHost.settings = s.link.host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        s.link.addUser(10, QStringLiteral("teine"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        other.loginWithPassword(QStringLiteral("teine"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        // Asks over the second connection, past the first client's cache. A missing bill or an
        // answer that does not come in time gives an empty bill with id 0.
        auto seenByOther = [&other] {
            Data::Request request(Data::BillListType);
            request.setParameter(QStringLiteral("billId"), uint(PatientPrinted));
            const Data::BillList found =
                other.send(request, 5000).waitForResult(6000, Data::Response()).data().value<Data::BillList>();
            return found.size() == 1 ? found.first() : Data::Bill();
        };

        // The view's socket was made after the other one: it is the program's link.
        s.link.socket.reset();
        QVERIFY(s.link.connect());
        // The new socket starts without a session, so the tester signs in once more before the
        // view sends anything.
        s.link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->isAuthorized(); }));

        BillsAdminView &view = s.list(1, 10, PatientPrinted);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        // The first call stores the text and the second, with an empty answer, takes it away
        // again. The second dialog must open with the stored comment already in it.
        InputAnswers answers({QStringLiteral("Helistada enne"), QStringLiteral("")});
        view.changeComment();
        QCOMPARE(seenByOther().parameter(QStringLiteral("bComm")), QStringLiteral("Helistada enne"));
        view.changeComment();
        QCOMPARE(answers.asked.size(), 2);
        QCOMPARE(answers.asked.at(0).title, QStringLiteral("Arve kommentaari muutmine"));
        QCOMPARE(answers.asked.at(0).label, QStringLiteral("Sisestage kommentaar"));
        QCOMPARE(answers.asked.at(1).prefilled, QStringLiteral("Helistada enne"));
        const Data::Bill cleared = seenByOther();
        // Checked before the key, since the empty bill given when nothing was found has no comment
        // either and would pass.
        QVERIFY(cleared.billId() != 0);
        QVERIFY(!cleared.parameters().contains(QStringLiteral("bComm")));
        // Saving a comment sends the bill, and its two rows must come through that unchanged.
        QCOMPARE(cleared.rows().size(), 2);
        QCOMPARE(refreshed.count(), 2);
    }

    void movedBackAmongNotSent()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillsAdminView &view = s.list(0, 4, FundWrittenOff);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        // Done without a question: no answering helper is set up here. The status goes from 4 back
        // to 2, and xtee becomes 0 along with it.
        view.moveToApproved();
        const Data::Bill moved = s.stored(FundWrittenOff);
        QCOMPARE(moved.status().status(), 2);
        QCOMPARE(moved.parameter(QStringLiteral("xtee")), QStringLiteral("0"));
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(refreshed.at(0).at(0).value<Data::Bill::Payors>(), Data::Bill::HealthInsuranceFundPayor);
    }

    // A change in a closed billing period is refused by the server: the user is told.
    void refusedInAClosedPeriod()
    {
        // The lock is set in the server's book alone. The client does not know of it, so the
        // change does go out and the text shown is built from the server's reason.
        AdminSetup s(Data::User::DoctorLevel, [](BillBook &book) { book.lockBillingAt = 5; });
        BillsAdminView &view = s.list(1, 2, PatientOpen);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        // The demo bill has to be closed before March for the lock to reach it; this stops the
        // test if the demo data move.
        QVERIFY(s.stored(PatientOpen).billClosed() < QDate(2024, 3, 1));
        view.changeToPaid();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Server ei salvestanud muudatust: Arveldusperiood on suletud")});
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(s.stored(PatientOpen).status().status(), 2);
    }


    // A change whose answer never came is not told as lost: the outcome is not known, and the bill
    // read again decides. Stored by the server, its answer lost: the re-read shows it and nothing
    // is sent again. Never received: the re-read does not show it, the user is asked, and the
    // change sent again is stored, once.
    void changeWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("received");
        // Three kinds of change, each with the answer lost and with the message itself lost, make
        // six rows.
        for (const char *kind : {"comment", "status change", "write-off"}) {
            QTest::addRow("%s, answer lost", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s, never received", kind) << QString::fromLatin1(kind) << false;
        }
    }
    void changeWithoutAnAnswer()
    {
        QFETCH(QString, kind);
        QFETCH(bool, received);
        AdminSetup s(Data::User::ManagerLevel);
        BillActions::install();
        const bool comment = kind == QLatin1String("comment");
        // A comment is sent as a bill and the other two as a status change, and both the counting
        // and the dropping below have to watch the right message type.
        const int type = comment ? Data::BillType : Data::BillStatusType;
        const quint32 billId = comment ? PatientPrinted : kind == QLatin1String("status change") ? PatientOpen : FundOpen;
        // The changes the server's handler took: an answer it gives again from memory is none.
        auto applied = std::make_shared<QAtomicInt>(0);
        s.link.server->run([type, applied](DevServer &server, Store &) {
            server.setRecording(true);
            // The handler in place is taken out and called from the new one, so the change is
            // counted and still carried out.
            const DevServer::Handler earlier = server.takeOver(type);
            server.setHandler(type, [earlier, applied](ServerSession *session, const Data::Request &request) {
                applied->ref();
                earlier(session, request);
            });
        });
        // `received` decides which half is lost: true lets the server store the change and loses
        // the answer, false loses the change on its way.
        DroppedAnswer dropped(*s.link.server, *s.link.socket, type, received);
        // Each kind needs a list that holds its bill: the printed one from all patient bills, the
        // unpaid one from filter 2 and the Fund bill from the unsent ones.
        BillsAdminView &view = comment ? s.list(1, 10, billId) : kind == QLatin1String("status change") ? s.list(1, 2, billId)
                                                                                                      : s.list(0, 2, billId);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        InputAnswers answers({QStringLiteral("Helistada enne")});
        if (comment)
            view.changeComment();
        else if (kind == QLatin1String("status change"))
            view.payZeroBill();
        else
            view.deleteHKBill();
        BillActions::remove();
        // Sending again uses the text already given; the user is not asked for it twice.
        QCOMPARE(answers.asked.size(), 1);
        // Told as not known, never as "Muudatus ei jõudnud serverisse.".
        const QString unknown = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n");
        // Found on the server, the change is reported in a box and no question follows. Not found,
        // there is no box but a question, whose Yes sends the change again.
        if (received) {
            QCOMPARE(s.boxTexts(), QStringList{unknown + QStringLiteral("Arve loeti uuesti: muudatus on serveris.")});
            QCOMPARE(dropped.asked, QStringList());
        } else {
            QCOMPARE(s.boxTexts(), QStringList());
            QCOMPARE(dropped.asked, QStringList{unknown + QStringLiteral("Arve loeti uuesti: muudatust serveris ei ole. "
                                                                 "Kas saadan muudatuse uuesti?")});
        }
        const Data::Bill now = s.stored(billId);
        if (comment)
            QCOMPARE(now.parameter(QStringLiteral("bComm")), QStringLiteral("Helistada enne"));
        else
            QCOMPARE(now.status().status(), kind == QLatin1String("status change") ? 5 : 4);
        // Stored once in both cases, although the client sent it twice when the first message was
        // lost.
        QCOMPARE(int(*applied), 1);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(dropped.sent(), received ? 1 : 2);
        // The bill was read again after the change that got no answer, before anything else.
        QList<int> order;
        for (const QVariant &message : s.link.server->received()) {
            const int sent = message.userType() == Data::RequestMetaTypeId ? message.value<Data::Request>().type() : -1;
            // Readings of bills before the first recorded change are skipped, so the order starts
            // with the change itself.
            if (sent == type || (sent == Data::BillListType && !order.isEmpty()))
                order << sent;
        }
        QCOMPARE(order.mid(0, 2), (QList<int>{type, Data::BillListType}));
    }

    // The registered actions: marks, merges, credit notes, the crediting notice and deletions.
    void fundMarks()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillActions::install();
        BillsAdminView &view = s.list(0, 2, FundOpen);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        // Three calls, three answers: a text, a cancel and an empty text. Held by a pointer so
        // that it can be dropped before the next helper is made.
        auto answers = std::make_unique<InputAnswers>(QStringList{QStringLiteral("käsitsi saadetud"), QString(), QStringLiteral("")});
        view.forceHKBill();
        Data::Bill sent = s.stored(FundOpen);
        QCOMPARE(sent.status().status(), 7);
        QCOMPARE(sent.status().reason(), QStringLiteral("käsitsi saadetud"));
        // The mark in xtee moves together with the status: 1 with status 7, 0 with status 2.
        QCOMPARE(sent.parameter(QStringLiteral("xtee")), QStringLiteral("1"));
        QCOMPARE(answers->asked.at(0).title, QStringLiteral("Tervisekassa arve märkimine TK'sse edastatuks"));
        // Cancelled: nothing changes.
        view.forceHKBill2(FundOpen);
        QCOMPARE(s.stored(FundOpen).status().status(), 7);
        // An empty reason is taken.
        view.forceHKBill2(FundOpen);
        sent = s.stored(FundOpen);
        QCOMPARE(sent.status().status(), 2);
        QCOMPARE(sent.parameter(QStringLiteral("xtee")), QStringLiteral("0"));
        // Three calls but two refreshes: the cancelled one changed nothing.
        QCOMPARE(refreshed.count(), 2);
        // Two of these helpers alive together would both answer the next dialog, so the first one
        // ends here.
        answers.reset();

        // A closed period: the warning after the reason, and nothing sent.
        s.setLevel(Data::User::DoctorLevel);
        // A manager's level would not be held back by the lock, hence the change of level before
        // it. The check is the client's own, which is why the box has no word of the server.
        s.setFirm("Bills/lockBillingAt", 5);
        BillsAdminView &locked = s.list(0, 7, FundSent);
        InputAnswers reason({QStringLiteral("x")});
        locked.forceHKBill2();
        BillActions::remove();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arveldusperiood arvele kuupäevaga %1 on suletud!")
                                              .arg(s.stored(FundSent).billClosed().toString("dd.MM.yyyy"))});
        QCOMPARE(s.notifier.boxes.at(0).title, QStringLiteral("Arve muutmine"));
        QCOMPARE(s.stored(FundSent).status().status(), 7);
    }

    void merges()
    {
        auto row = [](const char *code, const QDate &date) {
            Data::BillRow r;
            r.setServiceCode(code);
            r.setVisitDate(date);
            return r;
        };
        AdminSetup s(Data::User::ManagerLevel, [&row](BillBook &book) {
            Data::Bill source = book.bill(FundOpen);
            // The visits are dated so that they interleave: 3 and 10 May in the source, 5 May in
            // the target. Rows simply appended would come out as s3, s10, t5.
            source.setRows({row("s3", QDate(2024, 5, 3)), row("s10", QDate(2024, 5, 10))});
            source.setBillStarted(QDate(2024, 5, 1));
            source.setBillClosed(QDate(2024, 5, 12));
            book.put(source);
            Data::Bill target = book.bill(FundWrittenOff);
            target.setPatient(source.patient());
            target.setRows({row("t5", QDate(2024, 5, 5))});
            target.setBillStarted(QDate(2024, 5, 5));
            target.setBillClosed(QDate(2024, 5, 10));
            book.put(target);
            // Another patient and another doctor: the patient is named first.
            Data::Bill stranger = book.bill(3);
            Data::User doctor;
            doctor.setId(77);
            stranger.setDoctor(doctor);
            Data::Patient patient = stranger.patient();
            patient.setCommonId(999);
            stranger.setPatient(patient);
            book.put(stranger);
            // Same patient, other doctor: the patients' check lets it pass and the doctors' check
            // has to stop it.
            Data::Bill colleague = book.bill(5);
            colleague.setPatient(source.patient());
            colleague.setDoctor(doctor);
            book.put(colleague);
        });
        BillActions::install();
        BillsAdminView &view = s.list(0, 10, FundOpen);
        QSignalSpy merged(&view, &BillsAdminView::mergeBill);
        // Remembers the current bill as the source. The bill that is current when the merge is
        // called is then the target, into which the source goes.
        view.mergeStartHKBill();
        QCOMPARE(view.mergeSourceId(), quint32(FundOpen));
        QCOMPARE(view.mergeSourceNo(), QString::fromLatin1(s.stored(FundOpen).billNo()));
        // Source and target are still the same bill here, which gives the first of the three
        // refusals.
        view.mergeDeleteHKBill();
        view.setCurrentIndex(s.bills->index(s.rowOf(3), 1));
        view.mergeDeleteHKBill();
        view.setCurrentIndex(s.bills->index(s.rowOf(5), 1));
        view.mergeDeleteHKBill();
        QCOMPARE(s.boxTexts(), (QStringList{QStringLiteral("Arvet ei saa liita iseendaga!"),
                                            QStringLiteral("Valitud arvete patsiendid on erinevad!"),
                                            QStringLiteral("Valitud arvete raviarstid on erinevad!")}));
        QCOMPARE(merged.count(), 0);
        // A refused merge keeps the source, so the user can go to another bill and try again.
        QCOMPARE(view.mergeSourceId(), quint32(FundOpen));

        view.setCurrentIndex(s.bills->index(s.rowOf(FundWrittenOff), 1));
        view.mergeDeleteHKBill();
        BillActions::remove();
        QCOMPARE(merged.count(), 1);
        const Data::Bill bill = merged.at(0).at(0).value<Data::Bill>();
        // The second argument names the bill that is to be removed once the merged one is saved.
        QCOMPARE(merged.at(0).at(1).toUInt(), uint(FundOpen));
        QCOMPARE(bill.billId(), quint32(FundWrittenOff));
        QStringList codes;
        for (const Data::BillRow &r : bill.rows())
            codes << QString::fromLatin1(r.serviceCode());
        QCOMPARE(codes, (QStringList{"s3", "t5", "s10"}));
        // The period is widened to hold both bills: the earlier start, 1 May, and the later end,
        // 12 May, both from the source here.
        QCOMPARE(bill.billStarted(), QDate(2024, 5, 1));
        QCOMPARE(bill.billClosed(), QDate(2024, 5, 12));
        // A finished merge forgets its source, so it has to be set again for the second way below.
        QCOMPARE(view.mergeSourceId(), quint32(0));
        // Nothing went to the server: the host saves the merged bill.
        QCOMPARE(s.stored(FundWrittenOff).rows().size(), 1);
        // Without deletion the merged bill goes to the editor.
        QSignalSpy edited(&view, &BillsAdminView::editBill);
        view.setMergeSource(FundOpen, QStringLiteral("1002"));
        view.mergeHKBill();
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).value<Data::Bill>().rows().size(), 3);
        // The merge without deletion goes out through editBill alone; the earlier signal is not
        // sent again.
        QCOMPARE(merged.count(), 1);
    }

    void negatedDiscounts_data()
    {
        QTest::addColumn<QByteArray>("discount");
        QTest::addColumn<QByteArray>("credited");
        // A percentage keeps its sign, because it is taken from amounts that are themselves
        // negated. A fixed sum has to turn: 5 becomes -5, and -0.10 becomes 0.10 with its decimals
        // kept.
        QTest::newRow("percentage") << QByteArray("10%") << QByteArray("10%");
        QTest::newRow("whole") << QByteArray("5") << QByteArray("-5");
        QTest::newRow("cents") << QByteArray("12.50") << QByteArray("-12.50");
        QTest::newRow("negative") << QByteArray("-0.10") << QByteArray("0.10");
        QTest::newRow("none") << QByteArray() << QByteArray();
    }
    void negatedDiscounts()
    {
        QFETCH(QByteArray, discount);
        QTEST(BillActions::negatedDiscount(discount), "credited");
    }

    void creditNote()
    {
        AdminSetup s(Data::User::ManagerLevel, [](BillBook &book) {
            Data::Bill bill = book.bill(PatientPrinted);
            // The note's prefix is the bill's with a K added: A gives AK.
            bill.setBillPrefix("A");
            bill.setBillDiscount("12.50");
            Data::BillRowList rows = bill.rows();
            rows[1].setMultiplier2("10%");
            rows[0].setMultiplier2("5");
            bill.setRows(rows);
            book.put(bill);
            // Bill 18 is already the credit note of PatientPaid. Its prefix and number are set so
            // that the refusal at the end can be seen to join them as AK123.
            Data::Bill note = book.bill(18);
            note.setBillPrefix("AK");
            note.setBillNo("123");
            book.put(note);
        });
        BillActions::install();
        BillsAdminView &view = s.list(1, 10, PatientPrinted);
        QSignalSpy edited(&view, &BillsAdminView::editBill);
        view.creditBill();
        QCOMPARE(edited.count(), 1);
        const Data::Bill note = edited.at(0).at(0).value<Data::Bill>();
        QCOMPARE(note.billPrefix(), QByteArray("AK"));
        // Id 0 marks a bill that is not stored yet: the note goes to the editor and the server has
        // not heard of it.
        QCOMPARE(note.billId(), quint32(0));
        QCOMPARE(note.action(), 1);
        // The quantities are turned and the prices are not, 1 to -1 and 2 to -2, which is what
        // makes the rows count the other way.
        QCOMPARE(note.rows().at(0).amount(), -1.0);
        // 5 off each unit: the negated quantity takes it off with the row.
        QCOMPARE(note.rows().at(0).multiplier2(), QByteArray("5"));
        QCOMPARE(note.rows().at(1).amount(), -2.0);
        QCOMPARE(note.rows().at(1).multiplier2(), QByteArray("10%"));
        QCOMPARE(note.billDiscount(), QByteArray("-12.50"));
        // The note credits what the bill asks, to the cent: its net, its VAT and its total below zero.
        const Data::BillSums asked = Data::billSums(s.stored(PatientPrinted));
        const Data::BillSums credited = Data::billSums(note);
        // Two zero sums would be equal whatever the sign, so the bill must ask something first.
        QVERIFY(asked.total() > 0);
        QCOMPARE(credited.net(), -asked.net());
        QCOMPARE(credited.vat(), -asked.vat());
        QCOMPARE(credited.total(), -asked.total());
        QCOMPARE(note.billStarted(), serverNow.date());
        QCOMPARE(note.billClosed(), serverNow.date());
        QCOMPARE(note.parameter(QStringLiteral("credit")), QStringLiteral("1"));
        // The link back to the credited bill; deletions shows the other side, the keys that the
        // parent loses with its note.
        QCOMPARE(note.parameter(QStringLiteral("parentId")), QString::number(PatientPrinted));

        // A bill with a live credit note, and a credit note itself.
        s.list(1, 10, PatientPaid);
        // PatientPaid has its note already, and bill 18 is a note: both are refused before the
        // editor is opened, which leaves `edited` out of it.
        s.view->creditBill();
        s.list(1, 10, 18);
        s.view->creditBill();
        BillActions::remove();
        QCOMPARE(s.boxTexts(), (QStringList{QStringLiteral("Sellel arvel on juba kreeditarve: AK123"),
                                            QStringLiteral("Kreeditarvet ei saa krediteerida!")}));
    }

    void creditNotice()
    {
        AdminSetup s(Data::User::ManagerLevel, [](BillBook &book) {
            Data::Bill bill = book.bill(FundSent);
            // A sum with cents, for the arithmetic below, and a row of its own code 5999, the one
            // that the credited sum is taken from.
            bill.setBillSum(12345.67);
            Data::BillRowList rows = bill.rows();
            rows[1].setServiceCode("5999");
            bill.setRows(rows);
            book.put(bill);
        });
        BillActions::install();
        // Mail links are led to openMail while the test runs, so no mail program is started. The
        // handler is taken back as soon as the action is over.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openMail");
        mails.clear();
        // No address: the entry stays off and says why.
        BillsAdminView &view = s.list(0, 7, FundSent);
        {
            QMenu menu;
            view.fillMenu(menu);
            QAction *notice = menu.actions().at(0);
            QCOMPARE(notice->text(), Notice);
            // The entry stands in the menu but cannot be used, and its tip names the setting that
            // has to be filled in.
            QVERIFY(!notice->isEnabled());
            QVERIFY(notice->toolTip().contains("Bills/hkCreditNoticeEmail"));
        }
        s.setFirm("Bills/hkCreditNoticeEmail", QStringLiteral("krediit@tervisekassa.invalid"));
        // Yes to the first question and No to the second. The changed bill and the single mail
        // below are what this pair of answers must lead to.
        QuestionAnswers questions({true, false});
        InputAnswers amount({QStringLiteral("12235.67")});
        view.creditHKBill();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        BillActions::remove();
        QCOMPARE(amount.asked.at(0).label, QStringLiteral("Arve summa: 12345.67\nSisestage krediteeritav summa: "));
        QCOMPARE(amount.asked.at(0).prefilled, QStringLiteral("12345.67"));
        QCOMPARE(questions.asked.size(), 2);
        const Data::Bill changed = s.stored(FundSent);
        // 12345.67 - 12235.67 leaves 110.00, which is 11000 cents.
        QCOMPARE(Money::toCents(changed.billSum()), qint64(11000));
        // The row is rewritten as one piece at the remaining price, so that quantity times price
        // gives the bill's new sum without a rest.
        QCOMPARE(changed.rows().at(1).amount(), 1.0);
        QCOMPARE(changed.rows().at(1).multiplier1(), 1.0);
        QCOMPARE(Money::toCents(changed.rows().at(1).price()), qint64(11000));
        QCOMPARE(changed.rows().at(0).serviceCode(), QByteArray("7001"));
        // Crediting leaves the bill among those sent.
        QCOMPARE(changed.status().status(), 7);
        QCOMPARE(mails.size(), 1);
        const QUrl mail = mails.first();
        QCOMPARE(mail.path(), QStringLiteral("krediit@tervisekassa.invalid"));
        const QUrlQuery query(mail);
        const QString number = QStringLiteral("TK%1").arg(1000 + FundSent);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("proteesiarve nr %1 krediteerimine").arg(number));
        const QStringList lines = query.queryItemValue("body", QUrl::FullyDecoded).split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), QStringLiteral("ik: %1 ").arg(QString::fromLatin1(changed.patient().patientCode())));
        QCOMPARE(lines.at(2), QStringLiteral("arve nr: %1").arg(number));
        // The mail gives the sum the bill had before the change, not the credited one and not the
        // 110.00 that is left.
        QCOMPARE(lines.at(3), QStringLiteral("summa: 12345.67"));
        // The line breaks have to travel encoded in the link, or the body would arrive as one
        // line.
        QVERIFY(mail.toString(QUrl::FullyEncoded).contains("%0A"));
    }

    void deletions()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillActions::install();
        // A credited bill goes only after its note.
        s.list(1, 10, PatientPaid);
        // Refused before a reason is asked for; no helper is there yet to answer a dialog. The
        // refusal names the note by its number, 1018.
        s.view->deleteCashBill();
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("See arve on krediteeritud!\nPalun kustutage enne kreeditarve: 1018")});
        QCOMPARE(s.stored(PatientPaid).status().status(), 5);
        // The note: its parent loses the link, then the note is deleted for good.
        BillsAdminView &view = s.list(1, 10, 18);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        InputAnswers reason({QStringLiteral("vale summa"), QStringLiteral("")});
        view.deleteCashBill();
        QCOMPARE(s.stored(18).status().status(), 9);
        QCOMPARE(s.stored(18).status().reason(), QStringLiteral("vale summa"));
        const Data::Bill parent = s.stored(PatientPaid);
        // With the note gone the parent must not look credited any more, so the three keys are
        // removed and not just emptied.
        for (const char *key : {"credit", "creditAmnt", "creditId"})
            QVERIFY2(!parent.parameters().contains(QString::fromLatin1(key)), key);
        QCOMPARE(refreshed.count(), 1);
        // A Fund bill is written off.
        s.list(0, 2, FundOpen);
        // Takes the second of the two answers, the empty one. The bill ends with status 4 and not
        // with the 9 of a deleted patient bill.
        s.view->deleteHKBill();
        BillActions::remove();
        QCOMPARE(s.stored(FundOpen).status().status(), 4);
        QCOMPARE(reason.asked.at(1).title, QStringLiteral("Tervisekassa arve tühistamine"));
    }

    void paymentsListAndMenu()
    {
        AdminSetup s(Data::User::ManagerLevel);
        // Bill type 4 marks a cash order, as opposed to a payment made on a bill.
        const quint32 order = s.paymentWhere([](const Data::BillPayment &p) { return p.billType() == 4; });
        BillPaymentView &view = s.payments(QStringLiteral("id"), quint32(s.stored(15).patientId()), order);
        QCOMPARE(s.paymentModel->rowCount(), 4);
        QCOMPARE(s.paymentModel->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Kuupäev"));
        QVERIFY(view.isColumnHidden(0));
        QVERIFY(view.isColumnHidden(9));
        QCOMPARE(view.menuEntries().size(), 3);
        QCOMPARE(view.menuEntries().at(2).first, QStringLiteral("&Seo arvega"));
        // The same view answers differently after the setting and the level change, so its entries
        // are worked out at each call. The first entry then only looks, and one of the three
        // entries is gone.
        s.setFirm("Bills/denyPaymentChg", true);
        s.setLevel(Data::User::DoctorLevel);
        QCOMPARE(view.menuEntries().at(0).first, QStringLiteral("&Vaata"));
        QCOMPARE(view.menuEntries().size(), 2);
        QSignalSpy shown(&view, &BillPaymentView::showPayment);
        view.runEntry(BillPaymentView::Open);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<Data::BillPayment>().paymentId(), order);
        // A left click opens a payment; another button does not.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint at = view.visualRect(s.paymentModel->index(0, 1)).center();
        // The right button belongs to the menu: the count has to stay at 1, where runEntry left
        // it.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(shown.count(), 1);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(shown.count(), 2);
        // Without a current payment no entry has anything to work on.
        view.setCurrentIndex(QModelIndex());
        QVERIFY(view.menuEntries().isEmpty());
    }

    void orderTitles_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("title");
        QTest::newRow("in, no own prefix") << "0" << QString() << "KO-42";
        QTest::newRow("out") << "1" << QString() << "VKO-42";
        QTest::newRow("its own number") << "1" << "K-7" << "K-7";
    }
    void orderTitles()
    {
        QFETCH(QString, direction);
        QFETCH(QString, no);
        AdminSetup s(Data::User::ManagerLevel);
        // Only the outgoing prefix is set, so the incoming order shows the built-in KO and the
        // outgoing one the firm's VKO.
        s.setFirm("Order/counterPrefixOut", QStringLiteral("VKO"));
        Data::BillPayment order;
        order.setPaymentId(42);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("direction"), direction);
        // A null text leaves the key out altogether. An order that has a number of its own shows
        // that number and no prefix.
        if (!no.isNull())
            parameters.insert(QStringLiteral("no"), no);
        order.setParameters(parameters);
        QTEST(BillPaymentView::orderTitle(order), "title");
    }

    void linkIncomingOrder_data()
    {
        QTest::addColumn<double>("order");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<int>("status");
        // The debt is 60.00 - 30.00 = 30.00. Of an order of 50.00 just 30.00 is linked and the
        // bill becomes paid, status 5; an order of 20.00 goes in whole and the bill stays unpaid.
        QTest::newRow("more than the debt") << 50.00 << qint64(3000) << 5;
        QTest::newRow("less") << 20.00 << qint64(2000) << 2;
    }
    void linkIncomingOrder()
    {
        QFETCH(double, order);
        AdminSetup s(Data::User::ManagerLevel, [order](BillBook &book) {
            Data::Bill open = book.bill(PatientOpen);
            open.setBillPatientPaid(60.00); // 30.00 paid: a debt of 30.00
            book.put(open);
            // Starts from any order and then looks for an incoming one, direction 0, so that the
            // record keeps the fields of a stored order.
            Data::BillPayment in = book.payment(book.orders().first().paymentId());
            for (const Data::BillPayment &o : book.orders()) {
                if (o.parameter(QStringLiteral("direction")) == QLatin1String("0"))
                    in = o;
            }
            // The box offers bills of the order's patient, so the order is given to the patient of
            // PatientOpen.
            in.setPatientId(quint32(open.patientId()));
            in.setAmount(order);
            Data::StringMap named = in.parameters();
            named.insert(QStringLiteral("patientName"), QStringLiteral("Mari Maasikas"));
            in.setParameters(named);
            book.putOrder(in);
        });
        const quint32 id = s.paymentWhere([](const Data::BillPayment &p) {
            return p.billType() == 4 && p.parameter(QStringLiteral("direction")) == QLatin1String("0");
        });
        BillPaymentView &view = s.payments(QStringLiteral("id"), quint32(s.stored(PatientOpen).patientId()), id);
        QSignalSpy refreshed(&view, &BillPaymentView::refreshView);
        LinkBoxAnswer answer(true);
        view.runEntry(BillPaymentView::LinkToBill);
        QCOMPARE(answer.title, QStringLiteral("Makse sidumine - KO-%1").arg(id));
        QCOMPARE(answer.debts, QStringList{QStringLiteral("30.00")});
        // The name comes from the order's own parameters, and the count is of the unpaid bills
        // found for the patient.
        QCOMPARE(answer.text, QStringLiteral("Mari Maasikas - tasumata arveid: 1"));
        const Data::Bill bill = s.stored(PatientOpen);
        QCOMPARE(bill.payments().size(), 2);
        // The bill gets a new payment of type 3 beside the one it had.
        QCOMPARE(bill.payments().last().paymentType(), 3);
        QTEST(Money::toCents(bill.payments().last().amount()), "paid");
        QTEST(bill.status().status(), "status");
        QCOMPARE(refreshed.count(), 1);
    }

    void linkOutgoingOrder()
    {
        quint32 orderId = 0;
        AdminSetup s(Data::User::ManagerLevel, [&orderId](BillBook &book) {
            Data::Bill note = book.bill(18);
            // The credit note's share as sums of doubles leave it: not exactly -25.
            note.setBillPatientPaid(-(0.1 + 0.2) * 250 / 3);
            book.put(note);
            Data::BillPayment out;
            out.setPaymentId(700);
            out.setBillType(4);
            out.setPatientId(quint32(note.patientId()));
            // An order going out, direction 1, pays money back and so is matched with a credit
            // note, whose sum is below zero.
            out.setDate(serverNow.date());
            out.setAmount(25.00);
            Data::StringMap direction;
            direction.insert(QStringLiteral("direction"), QStringLiteral("1"));
            out.setParameters(direction);
            book.putOrder(out);
            orderId = out.paymentId();
        });
        // Keeps the test honest: if the sum came out as exactly -25 it would prove nothing about
        // the rounding.
        QVERIFY(s.stored(18).billPatientPaid() != -25.0);
        BillPaymentView &view = s.payments(QStringLiteral("id"), quint32(s.stored(18).patientId()), orderId);
        LinkBoxAnswer answer(true);
        view.runEntry(BillPaymentView::LinkToBill);
        QCOMPARE(answer.debts.size(), 1);
        const Data::BillPaymentList payments = s.stored(18).payments();
        QCOMPARE(payments.size(), 1);
        // The order itself becomes the note's payment under its own id, and cBy names the user who
        // linked it, id 9.
        QCOMPARE(payments.first().paymentId(), orderId);
        QCOMPARE(payments.first().parameter(QStringLiteral("cBy")), QStringLiteral("9"));
    }

    void deletePayment_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QStringList>("reversed");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("lastQuestion");
        const QString reverse = QStringLiteral("Selle laekumisega on seotud ka kaarditerminali kanne. Kas soovite tehingu ka terminalis annulleerida?\n\nNB! Selleks peab olema olemas ka maksekaart millega tehing tehti.");
        // The answers go in the order of the questions: delete the payment, reverse it at the
        // terminal, and go on after a failure.
        QTest::newRow("today, reversed") << "today" << QList<bool>{true, true} << true << QByteArray("0")
                                         << QStringList{"000120"} << true << reverse;
        // Declining the reversal does not stop the deletion: the payment goes and the terminal is
        // not used.
        QTest::newRow("today, reversal declined") << "today" << QList<bool>{true, false} << true << QByteArray("0")
                                                  << QStringList{} << true << reverse;
        // The terminal was asked and answered 17. The third question shows its text, and No keeps
        // the payment.
        QTest::newRow("today, refused, stop") << "today" << QList<bool>{true, true, false} << true << QByteArray("17")
                                              << QStringList{"000120"} << false << "Kaart puudub\n\nKas soovite jätkata laekumise kustutamist?";
        // A terminal that is not ready is not asked to reverse anything, so the list stays empty;
        // Yes to the third question deletes the payment all the same.
        QTest::newRow("today, not ready") << "today" << QList<bool>{true, true, true} << false << QByteArray("0")
                                          << QStringList{} << true
                                          << "Ühenduse loomine kaardimakse terminaliga ebaõnnestus.\n\nTerminal: 10.0.0.5:4445\n\nKas soovite jätkata zuvelost laekumise kustutamist?";
        // The reversal is offered for a payment of the same day. Yesterday's gets the single
        // question about deleting.
        QTest::newRow("yesterday: no offer") << "yesterday" << QList<bool>{true} << true << QByteArray("0")
                                             << QStringList{} << true << "Olete kindel, et soovite selle makse kustutada?";
        QTest::newRow("not confirmed") << "today" << QList<bool>{false} << true << QByteArray("0") << QStringList{}
                                       << false << "Olete kindel, et soovite selle makse kustutada?";
    }
    void deletePayment()
    {
        QFETCH(QString, which);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, ready);
        QFETCH(QByteArray, code);
        QTemporaryDir settings;
        // Both scopes are led into a temporary folder before the settings are first opened, so the
        // terminal's values do not end up among the machine's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path() + "/user");
        Settings().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("10.0.0.5"));
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("..."));
        AdminSetup s(Data::User::ManagerLevel);
        s.setFirm("Modules/terminalIngenico", true);
        // Whether a payment is of today is judged by this clock, so it is set to the day of the
        // demo payments.
        AccessRights::setClock([] { return serverNow.date(); });
        FakeTerminal::Script script;
        script.ready = ready;
        script.code = code;
        script.text = QStringLiteral("Kaart puudub");
        // Each terminal the view asks for works from the one script, so what it was asked to
        // reverse can be read after it is gone.
        CardTerminal::setFactory([&script](QWidget *) { return std::make_unique<FakeTerminal>(&script); });
        const QDate day = which == QLatin1String("today") ? serverNow.date() : serverNow.date().addDays(-1);
        // Bill 15 has card payments of both days; a transactionId marks a payment made at the
        // terminal.
        const quint32 id = s.paymentWhere([day](const Data::BillPayment &p) {
            return !p.parameter(QStringLiteral("transactionId")).isEmpty() && p.date() == day;
        });
        BillPaymentView &view = s.payments(QStringLiteral("billId"), 15, id);
        QSignalSpy refreshed(&view, &BillPaymentView::refreshView);
        QuestionAnswers questions(answers);
        view.runEntry(BillPaymentView::Delete);
        CardTerminal::setFactory({});
        AccessRights::setClock({});
        QTEST(script.reversed, "reversed");
        // The server's record decides: a deleted payment comes back with id 0.
        QTEST(s.payment(id).paymentId() == 0, "deleted");
        QTEST(questions.asked.last(), "lastQuestion");
        QCOMPARE(refreshed.count(), s.payment(id).paymentId() == 0 ? 1 : 0);
    }

    // The card is refunded at the terminal, then the link falls before the deletion goes out: the
    // user learns both, and the payment stays, to be deleted again once the link is back.
    void refundedCardWhoseDeletionDidNotGoOut()
    {
        QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path() + "/user");
        Settings().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("10.0.0.5"));
        SettingsSystem().setValue(QStringLiteral("Terminal/IP"), QStringLiteral("..."));
        AdminSetup s(Data::User::ManagerLevel);
        s.setFirm("Modules/terminalIngenico", true);
        AccessRights::setClock([] { return serverNow.date(); });
        FakeTerminal::Script script;
        script.afterReversal = [&s] {
            // Runs between the refund and the deletion, the one moment at which the two can come
            // apart.
            s.link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
            // The client learns of the cut a little later than the server makes it. Waiting until
            // a write fails makes sure that the deletion finds the link down and does not go into
            // a socket that still seems open.
            QTRY_VERIFY(!Socket::instance()->write(Data::Response(Data::PingType, QVariant()).toVariant()));
        };
        CardTerminal::setFactory([&script](QWidget *) { return std::make_unique<FakeTerminal>(&script); });
        const quint32 id = s.paymentWhere([](const Data::BillPayment &p) {
            return !p.parameter(QStringLiteral("transactionId")).isEmpty() && p.date() == serverNow.date();
        });
        BillPaymentView &view = s.payments(QStringLiteral("billId"), 15, id);
        QSignalSpy refreshed(&view, &BillPaymentView::refreshView);
        QuestionAnswers questions({true, true});
        view.runEntry(BillPaymentView::Delete);
        CardTerminal::setFactory({});
        AccessRights::setClock({});
        QCOMPARE(script.reversed, QStringList{QStringLiteral("000120")});
        QCOMPARE(s.boxTexts(), QStringList{BillChanges::refundedNotSentText()});
        QVERIFY(s.boxTexts().first().startsWith(QStringLiteral("Kaardimakse tühistati terminalis")));
        // No refresh, since the list on the screen still matches what the server holds.
        QCOMPARE(refreshed.count(), 0);
    }

    // A deletion counts only when the server's answer no longer holds the payment: a re-read
    // that gets no answer (held, then the link falls) is an empty list too; the user is told the
    // outcome is not known, and the list is read again once the link is back.
    void deletedPaymentNeedsAnAnswer_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("no answer") << false;
    }
    void deletedPaymentNeedsAnAnswer()
    {
        QFETCH(bool, answered);
        AdminSetup s(Data::User::ManagerLevel);
        const quint32 id = s.stored(PatientPaid).payments().first().paymentId();
        BillPaymentView &view = s.payments(QStringLiteral("billId"), PatientPaid, id);
        if (!answered) {
            // The deletion is applied; the re-read after it gets no answer.
            s.link.server->run([](DevServer &server, Store &) {
                const DevServer::PushHandler apply = server.takeOverPush(Data::BillPaymentListType);
                // The handler runs long after this function has ended, so it keeps a pointer to
                // the server and not the parameter's name.
                DevServer *self = &server;
                server.setPushHandler(Data::BillPaymentListType, [apply, self](ServerSession *session, const Data::Response &record) {
                    // The order matters: the deletion is carried out first and the answers are
                    // held after it, so just the re-read is left waiting.
                    apply(session, record);
                    self->hold(Data::BillPaymentListType);
                });
            });
        }
        // The list has already been asked for while the view was built, so the timer counts from
        // here.
        const int asked = s.link.server->requests(Data::BillPaymentListType).size();
        // The held re-read ends when the link falls, once it has reached the server.
        QTimer cut;
        cut.setInterval(5);
        QObject::connect(&cut, &QTimer::timeout, [&] {
            // Cutting earlier could lose the deletion itself, and the test would then show another
            // case.
            if (s.link.server->requests(Data::BillPaymentListType).size() < asked + 2)
                return;
            cut.stop();
            s.link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        });
        if (!answered)
            cut.start();
        QSignalSpy refreshed(&view, &BillPaymentView::refreshView);
        QuestionAnswers questions({true});
        view.runEntry(BillPaymentView::Delete);
        QCOMPARE(questions.asked.size(), 1);
        // Deleted on the server in both rows; what differs is whether the client could learn of
        // it.
        QCOMPARE(s.payment(id).paymentId(), 0u);
        QCOMPARE(refreshed.count(), answered ? 1 : 0);
        QCOMPARE(s.boxTexts(), answered ? QStringList()
                                        : QStringList{QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis "
                                                                     "serverisse.\nNimekiri loetakse uuesti, kui ühendus taastub.")});
        if (!answered) {
            // The link signs in again (as its keep-alive tick would): the list is read again, once.
            s.link.server->run([](DevServer &server, Store &) { server.release(Data::BillPaymentListType); });
            // A sign-in that failed must not start the reading. The first good one does, and the
            // second finds nothing left to do, so the count stops at 1.
            emit s.link.socket->authorized(false);
            QCOMPARE(refreshed.count(), 0);
            emit s.link.socket->authorized(true);
            emit s.link.socket->authorized(true);
            QCOMPARE(refreshed.count(), 1);
        }
    }

    void deletePaymentGuards()
    {
        AdminSetup s(Data::User::ManagerLevel, [](BillBook &book) {
            Data::Bill paid = book.bill(PatientPaid);
            Data::BillPaymentList payments = paid.payments();
            // Made a cash payment, so that no terminal comes into it and the first question is
            // about the deletion itself.
            payments[0].setPaymentType(0);
            paid.setPayments(payments);
            book.put(paid);
        });
        const quint32 id = s.stored(PatientPaid).payments().first().paymentId();
        BillPaymentView &view = s.payments(QStringLiteral("billId"), PatientPaid, id);
        {
            // The block ends this helper before the next one is made; its destructor would
            // otherwise clear the hook that the second one has set.
            QuestionAnswers questions({false});
            view.runEntry(BillPaymentView::Delete);
            QCOMPARE(questions.asked, QStringList{QStringLiteral("Makstud arve puhul märgitakse arve taas tasumata arveks.\nOlete kindel, et soovite selle makse kustutada?")});
        }
        s.setLevel(Data::User::DoctorLevel);
        // For a doctor the closed period ends the deletion before any question, so `none` has
        // nothing to answer and must stay empty.
        s.setFirm("Bills/lockBillingAt", 5);
        QuestionAnswers none({});
        view.runEntry(BillPaymentView::Delete);
        QCOMPARE(none.asked, QStringList{});
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arveldusperiood laekumisele kuupäevaga %1 on suletud!")
                                              .arg(s.stored(PatientPaid).payments().first().date().toString("dd.MM.yyyy"))});
        QCOMPARE(s.stored(PatientPaid).payments().size(), 1);
    }

    void writeOffSeenByAnotherClient()
    {
        AdminSetup s(Data::User::ManagerLevel);
        FakeHost otherHost;
        // Same server through the same settings, but a user and a session of its own, as at a
        // second desk.
        otherHost.settings = s.link.host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        s.link.addUser(10, QStringLiteral("teine"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        other.loginWithPassword(QStringLiteral("teine"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        // The view's socket was made after the other one: it is the program's link.
        s.link.socket.reset();
        QVERIFY(s.link.connect());
        // The replaced socket has to sign in again before the view can send the write-off through
        // it.
        s.link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->isAuthorized(); }));

        BillActions::install();
        s.list(0, 2, FundOpen);
        InputAnswers reason({QStringLiteral("topelt")});
        s.view->deleteHKBill();
        BillActions::remove();
        Data::Request request(Data::BillListType);
        request.setParameter(QStringLiteral("billId"), uint(FundOpen));
        const Data::BillList seen =
            other.send(request, 5000).waitForResult(6000, Data::Response()).data().value<Data::BillList>();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().status().status(), 4);
        QCOMPARE(seen.first().status().reason(), QStringLiteral("topelt"));
    }

    void offline()
    {
        AdminSetup s(Data::User::ManagerLevel);
        BillsAdminView &view = s.list(1, 2, PatientOpen);
        QSignalSpy refreshed(&view, &BillsAdminView::refreshView);
        s.link.server.reset();
        // The client needs a moment to notice that the server is gone. Without the wait the change
        // could be sent and end as one without an answer, which has another text.
        QVERIFY(LinkFixture::waitFor([&] { return s.link.socket->linkState() != Socket::Connected; }));
        view.changeToPaid();
        // With the link known to be down nothing is sent, so the user is told of the broken
        // connection and not of an unknown outcome.
        QCOMPARE(s.boxTexts(),
                 QStringList{QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust.")});
        QCOMPARE(refreshed.count(), 0);
    }
};

QTEST_MAIN(TestBillsAdminView)
#include "tst_billsadminview.moc"
