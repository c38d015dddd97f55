// The pay window's extensions against the stand-in: the sport-benefit payment (its service list,
// calculation, errors, the card part before the confirmation and the confirmation before the
// store), gift cards redeemed once (also when the answer is lost), the instalment contract of a
// bill and the prosthetics bill.

#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/model.h"
#include "client/src/kit/questions.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billpaymentview.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/terminaldialog.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "devserver/bills.h"
#include "devserver/clinics.h"
#include "devserver/contracts.h"
#include "devserver/giftcards.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/stebby.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/payments/terminalthread.h"
#include "tests/support/droppedanswer.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QtTest>

namespace {

// The one "now" of these tests, given both to the server's clock and to the host's server time, so
// that dates come out the same on any day. With 10 March 2026 a bill made by addBill falls due on
// 24.03.2026, a card valid until 01.03.2026 has expired and one valid until 31.12.2026 has not.
const QDateTime extrasNow(QDate(2026, 3, 10), QTime(10, 0));
// The patient who pays. A gift card counts as redeemed once the patient id of its order has become
// this id, so it must differ from CardHolderId.
constexpr quint32 ExtrasPatientId = 778;
// The id under which unredeemed cards are booked. The tests that redeem or sell cards also put it,
// as text, into "Modules/giftCardPatient"; addCard uses the constant directly, so both sides have
// to name the same id for the window to find the cards.
constexpr quint32 CardHolderId = 500;
// The key by which the benefit service holds a balance and by which the insured status is asked.
// Tests that compare it with a QString convert it with fromLatin1.
const QByteArray PersonalCode("49001010010");

// The same record is stored at the server, written on each bill addBill makes and handed to the
// window, so that ids and personal code agree on the three sides. First and last name differ
// because the tests check their order: first name first on a redeemed card, last name first on a
// sale.
Data::Patient extrasPayer()
{
    Data::Patient patient;
    patient.setCommonId(ExtrasPatientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode(PersonalCode);
    return patient;
}

// The insured-status query as the e-health area gives it: answered by the test.
class InsuredQuery : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // Emitted by the tests themselves, at the moment they choose. That lets them check what the
    // window did before the answer as well as after it.
    void receivedResponse(const Data::Response &response);
};

// Installs the benefit widget and the insured-status query for one test and takes them away again.
struct InsuranceHooks
{
    // Both saved values are set by their initialisers, before the constructor body installs
    // anything, so they hold the hooks that were there before this test. The constructor changes
    // copies of them, and the destructor installs the saved ones.
    BillHooks savedBill = BillHooks::installed();
    PatientInsurance savedInsurance = PatientInsurance::installed();
    // What the window told the widget about its person, one entry for each call: the personal code
    // and whether the elevated benefit applies. The number of entries matters too, as the tests
    // expect exactly one.
    QList<QPair<QString, bool>> persons;
    QString askedCode;
    // A guarded pointer, because the query is created as a child of the object the window passes
    // in and is deleted with it. It turns null by itself then, and it is null as long as nothing
    // has been asked.
    QPointer<InsuredQuery> query;
    // The callback the window passes to its benefit widget. A test calls it to report limits as
    // the widget would, without a real widget being built.
    BillHooks::BenefitLimits limits;

    // Without a query the window has only the patient's own record to go by, which is the last row
    // of benefitPersonFromInsuredStatus. The closures installed here capture this object, so it
    // must be made before the window and outlive it.
    explicit InsuranceHooks(bool withQuery)
    {
        BillHooks hooks = savedBill;
        // Nothing is drawn into the frame. The closure keeps the limits callback and returns
        // another one that notes each person in persons, so both directions between window and
        // widget can be watched.
        hooks.benefitWidget = [this](QFrame *, const BillHooks::BenefitLimits &given) -> BillHooks::BenefitPatient {
            limits = given;
            return [this](const QString &code, bool pensioner) { persons << qMakePair(code, pensioner); };
        };
        BillHooks::install(hooks);
        PatientInsurance insurance = savedInsurance;
        // Cleared first, so that a query installed earlier cannot answer when the test wants none.
        insurance.injuredQuery = nullptr;
        if (withQuery) {
            insurance.injuredQuery = [this](const QString &code, QObject *parent,
                                            const PatientInsurance::InsuredAnswer &answered) -> QObject * {
                askedCode = code;
                query = new InsuredQuery(parent);
                // The connection has the window's object as its context, so it ends when that
                // object is destroyed, and the answer runs in that object's thread.
                QObject::connect(query, &InsuredQuery::receivedResponse, parent, answered);
                return query;
            };
        }
        PatientInsurance::install(insurance);
    }
    // The installed hooks belong to the process and not to a window. Left in place, they would
    // call into this destroyed object from the next test that opens a window.
    ~InsuranceHooks()
    {
        BillHooks::install(savedBill);
        PatientInsurance::install(savedInsurance);
    }
};

// One message box as the pay window asked for it, noted by the replacement given to setMessageRun
// instead of being shown.
struct Message
{
    QString title, text, informative;
};

// What a test needs around the pay window: a server with its services, a logged-in link, the
// model, and replacements for the boxes that would otherwise wait for a user. A test makes it
// before the window, so the window is destroyed first. The members go in reverse order too, the
// model before the link and the cache.
struct ExtrasSetup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    QStringList questions;
    // The reply to each question asked through Questions. It is No unless a test sets another
    // before the question comes up.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QList<Message> messages;
    // The number before the first bill: addBill counts up and then uses the value, so the first
    // bill of a test is 901 and the second 902.
    quint32 lastBill = 900;

    // withKey decides only whether the server holds the clinic's benefit key. The firm value that
    // tells the client a key is set becomes true either way, so passing false gives a client that
    // expects a key and a server without one, the first row of stebbyErrors.
    explicit ExtrasSetup(bool withKey = true)
    {
        ModelFixture::billEditorTables();
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        // The closures passed to run work on the server's own objects. Where one hands back a
        // result it does so through a captured reference, and the next line already uses it, so
        // run returns only after the closure is done.
        link.server->run([withKey](DevServer &server, Store &store) {
            server.setClock([] { return extrasNow; });
            installBills(server);
            installPayments(server);
            installGiftCards(server);
            installContracts(server);
            installClinics(server);
            installStebby(server);
            installPatients(server);
            storePatient(store, extrasPayer());
            if (withKey)
                setClinicSecret(store, 2, QStringLiteral("stebbyApiKey"), demoStebbyKey());
        });
        // The client takes its time from the host, so it needs the same moment as the server's
        // clock above. Otherwise a card could be expired on one side and valid on the other.
        link.host.serverTime = extrasNow;
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Being connected is not enough. The wait ends only when the login is accepted and the
        // current user is number 9, the id giftCardRedemption later finds in a redeemed card's
        // "cBy".
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }));
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.setClinic(clinic);
        setFirm("HP/8/aaQxhjhjFxsZsbQiq", true);
        model = std::make_unique<Model>();
        model->patientListModel()->setWaitTimeout(200);
        BillDialog::setPatientWaitTimeout(2000);
        // Unless a test replaces it, a choice is answered with the last button offered: of three
        // buttons the one with index 2. No test can hang on a choice box this way.
        BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &buttons) {
            return int(buttons.size()) - 1;
        });
        // The question is noted together with the number of its preselected button, so a test can
        // check that the cautious answer is the default. "Text" with No preselected becomes
        // "Text|default:" followed by the number of QMessageBox::No.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton defaultButton) {
            questions << text + QStringLiteral("|default:") + QString::number(int(defaultButton));
            return answer;
        });
        BillPayDialog::setMessageRun([this](QWidget *, const QString &title, const QString &text, const QString &informative) {
            messages << Message{title, text, informative};
        });
        // Short, so that the tests with a held answer reach the window's timeout message well
        // before the waiting macros give up.
        BillPayDialog::setStebbyTimeout(700);
        TerminalDialog::setTimings(20, 3000, 2000);
    }

    // The replacements are static and several of them capture this object, so each is taken back
    // before it dies. That includes those set by single tests, the editor, the gift-card box and
    // the extensions, whose closures refer to locals of the test function.
    ~ExtrasSetup()
    {
        BillPayDialog::setChoiceRun({});
        BillPayDialog::setMessageRun({});
        BillPayDialog::setEditorRun({});
        BillPayDialog::setGiftCardBoxRun({});
        BillPayDialog::installExtensions({});
        BillPayDialog::setStebbyTimeout(0);
        Questions::setAsk({});
    }

    // Sets one firm value, replacing an earlier one under the same key. The map is shared with the
    // host's readers, hence the lock. The tests set their values before they open the window.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    // Looks up the service that installStebby put on this server. Tests use it to set balances,
    // prices and failures beforehand and to read purchases and releases afterwards.
    StebbyService *stebby()
    {
        StebbyService *service = nullptr;
        link.server->run([&](DevServer &server, Store &) { service = StebbyService::of(server); });
        return service;
    }

    // A bill of the patient with rows of (code, quantity).
    quint32 addBill(double sum, const QList<QPair<QByteArray, double>> &rows = {}, double patientShare = -1)
    {
        // Counted up before use, so ids are unique within a test and the returned one names this
        // bill in stored() and in the window's list.
        const quint32 id = ++lastBill;
        Data::Bill bill;
        bill.setBillId(id);
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setType(Data::Bill::SalesBill);
        // Status 2 is the state of a bill still to be paid here; prostheticsBill expects 5 once a
        // bill has been settled.
        bill.setStatus(Data::BillStatus(id, 2));
        bill.setPatient(extrasPayer());
        bill.setBillNo(QByteArray::number(id));
        bill.setBillSum(sum);
        // A negative share means that none was given, and the patient owes the full sum. A share
        // of 0 would be taken as it stands. With a sum of 100.00 and a share of 45.00 the window
        // asks for 45.00.
        bill.setBillPatientPaid(patientShare < 0 ? sum : patientShare);
        bill.setBillStarted(extrasNow.date());
        bill.setBillClosed(extrasNow.date());
        // Fourteen days after 10 March gives 24.03.2026, the date contractFirstPayment looks for
        // and contractStored sees replaced.
        bill.setPayDate(extrasNow.date().addDays(14));
        Data::BillRowList list;
        // The rows carry a code and a quantity but no price. The bill's sum comes from the
        // argument alone, so the rows matter only to the benefit's service list.
        for (const auto &row : rows) {
            Data::BillRow line;
            line.setServiceCode(row.first);
            line.setAmount(row.second);
            list << line;
        }
        bill.setRows(list);
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
        bill.setParameters(parameters);
        link.server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        return id;
    }

    // Writes a whole bill back under its id. A test that needs payments or parameters addBill does
    // not set takes the bill with stored(), changes it and puts it here before it opens the
    // window.
    void put(const Data::Bill &bill)
    {
        link.server->run([bill](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
    }

    // Reads the bill as the server holds it now, past the window and its cache. What a test checks
    // with it was really stored and not merely shown.
    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // Reads one payment order by id. For a gift card its patient id tells who owns the card now.
    Data::BillPayment order(quint32 id)
    {
        Data::BillPayment found;
        link.server->run([&](DevServer &server, Store &) { found = BillBook::of(server)->payment(id); });
        return found;
    }

    // A card is an ordinary payment order booked on CardHolderId. Its number stands only at the
    // start of "reason", followed by a space, which is what the tests later search for when they
    // count a card's records. validDate is text such as "31.12.2026".
    quint32 addCard(const QString &number, const QString &validDate, double amount = 25.0)
    {
        Data::BillPayment card;
        card.setBillType(4);
        card.setPatientId(CardHolderId);
        card.setClinicId(2);
        card.setDate(QDate(2026, 1, 5));
        card.setAmount(amount);
        card.setParameter(QStringLiteral("KK"), QStringLiteral("1"));
        card.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        card.setParameter(QStringLiteral("reason"), number + QStringLiteral(" kinkekaardi ettemaks"));
        // Only a null string leaves the parameter out, which makes a card without a date; an empty
        // but non-null string would still be written.
        if (!validDate.isNull())
            card.setParameter(QStringLiteral("validDate"), validDate);
        quint32 id = 0;
        link.server->run([&](DevServer &server, Store &) {
            // The id is taken and the order put within one closure, and id leaves it through the
            // captured reference.
            card.setPaymentId(BillBook::of(server)->takePaymentId());
            BillBook::of(server)->putOrder(card);
            id = card.paymentId();
        });
        return id;
    }

    // Opens the window for the payer and lets events run until it shows the expected number of
    // unpaid bills, so a test starts from a loaded list. If the number never comes there is only a
    // warning, and the test's own checks then fail. The caller owns the returned window, and the
    // tests keep it in a unique_ptr.
    BillPayDialog *open(int bills, quint32 visit = 0)
    {
        auto *dialog = new BillPayDialog(Data::Appoint(visit, extrasPayer()));
        if (!LinkFixture::waitFor([&] { return text(dialog, "unpaidCount") == QString::number(bills); }))
            qWarning() << "bills not loaded" << text(dialog, "unpaidCount");
        return dialog;
    }

    // Looks for a label of that name first and then for a line edit, so one helper reads both
    // kinds of field. If neither exists the result is a null string, which fails a comparison with
    // a text instead of crashing.
    static QString text(QWidget *dialog, const char *name)
    {
        if (auto *label = dialog->findChild<QLabel *>(QLatin1String(name)))
            return label->text();
        auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
        return edit ? edit->text() : QString();
    }

    // Joins the notice and its "duration" property with a bar, for example "text|4000". An empty
    // result means the label does not exist, so comparing with an empty string proves that no
    // notice was made.
    static QString notice(QWidget *dialog)
    {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("billPayNotice"));
        return label ? label->text() + QStringLiteral("|") + label->property("duration").toString() : QString();
    }

    // A click and not setChecked, because the window has to react as it does to the user. With a
    // key set, this choice alone starts the key check and then the calculation.
    static void chooseStebby(QWidget *dialog)
    {
        dialog->findChild<QRadioButton *>(QStringLiteral("methodSportID"))->click();
    }

    // Turns payments into short texts such as "5:30.00", payment type and amount, in stored order.
    // One comparison then covers the number, order, type and amount of the payments.
    static QStringList kinds(const Data::BillPaymentList &payments)
    {
        QStringList out;
        for (const Data::BillPayment &p : payments)
            out << QStringLiteral("%1:%2").arg(p.paymentType()).arg(Money::amountText(p.amount()));
        return out;
    }
};

// A test function with a namesake ending in _data runs once for each row of that table. Each test
// builds its own ExtrasSetup, so servers, bills and balances are not carried from one row to the
// next.
class BillPayExtrasTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The settings paths go to a temporary directory, so the
    // user's own settings are neither read nor changed. This has to come before a QSettings object
    // exists, as setPath does not affect existing ones.
    void initTestCase()
    {
        Data::registerTypes();
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.path() + "/system");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path() + "/user");
    }

    // One entry per code over the chosen bills, the quantities cut to whole units first, in code
    // order; the calculation names the patient by the personal code.
    void stebbyServiceList()
    {
        ExtrasSetup s;
        // B7 stands before A1 so that the sorting by code shows. Its quantity 1.9 counts as 1, and
        // with the 2 of the second bill that makes 3; rounding would have given 2 + 2 = 4.
        s.addBill(30.00, {{"B7", 1.9}, {"A1", 1.0}});
        s.addBill(20.00, {{"B7", 2.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        const QVariantList list = dialog->getBillsListForStebby();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toMap(), (QVariantMap{{"code", "A1"}, {"amount", 1}}));
        QCOMPARE(list.at(1).toMap(), (QVariantMap{{"code", "B7"}, {"amount", 3}}));
        ExtrasSetup::chooseStebby(dialog.get());
        // The request goes out only after the key check has been answered, some time after the
        // click, hence the wait.
        QTRY_COMPARE(s.link.server->requests(Data::StebbyPurchaseCalculation).size(), 1);
        const Data::Request calculation = s.link.server->requests(Data::StebbyPurchaseCalculation).first();
        QCOMPARE(calculation.parameter(QStringLiteral("patientId")).toString(), QString::fromLatin1(PersonalCode));
        // What the server receives is the same list the window returned above, so checking the
        // list's content once is enough.
        QCOMPARE(calculation.parameter(QStringLiteral("billsData")).toList(), list);
    }

    // An empty amount means that nothing was taken from the benefit, and the test then also
    // expects no second part, a locked save and no reference. An empty notice or question means
    // that none appeared.
    void stebbyCalculation_data()
    {
        QTest::addColumn<QVariantMap>("given");   // the service's answer, or empty for the balance
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("question");
        const QVariantMap none;
        // The balance of 3000 cents is less than the unit value of 100.00 set in the test, so it
        // decides: 30.00 from the benefit, and the second part holds the other 20.00 of the 50.00
        // bill.
        QTest::newRow("30 of 50") << none << qint64(3000) << 0 << "30.00" << true << QString() << QString();
        // A rest of one cent is a rest like any other: 50.00 - 49.99 and 10.00 - 9.99 alike (the
        // second part by card, which is not rounded to five cents).
        QTest::newRow("49.99 of 50") << QVariantMap{{"totalAvailable", 49.99}, {"totalDifference", 0.0}} << qint64(0) << 0
                                     << "49.99" << true << QString() << QString();
        QTest::newRow("9.99 of 10") << QVariantMap{{"totalAvailable", 9.99}, {"totalDifference", 0.0}} << qint64(0) << 0
                                    << "9.99" << true << QString() << QString();
        // Half a cent is rounded up before the rest is worked out: 49.995 becomes 50.00, the rest
        // is 0 and no second part opens.
        QTest::newRow("49.995 of 50") << QVariantMap{{"totalAvailable", 49.995}, {"totalDifference", 0.0}} << qint64(0) << 0
                                      << "50.00" << false << QString() << QString();
        // This row and the next both end with nothing covered but must tell different things. Here
        // the balance itself is 0; in the next the service is made to answer that none of the
        // chosen services is compensated.
        QTest::newRow("balance 0") << none << qint64(0) << 0 << "" << false
                                   << "Stebby saldo on 0.00 €, ei saa katta ühtegi teenust|4000" << QString();
        QTest::newRow("nothing covered") << QVariantMap{{"totalAvailable", 0.0}, {"totalDifference", 0.0}} << qint64(0) << 0
                                         << "" << false << "Stebby ei kompenseeri ühtegi valitud teenust antud listist|4000"
                                         << QString();
        // The balance of 60.00 lies under the unit value of 100.00 but over the bill's 50.00, so
        // the user must agree to take the whole 60.00. The ending carries the preselected button,
        // which has to be No because the answer moves money.
        const QString surplus = QStringLiteral("Stebby teenuse hind (60.00 eurot) on suurem kui arve summa (50.00 eurot).\n\n"
                                               "Kui soovite jätkata saab võtta Stebby kogu summast ja kanda ülejäägid "
                                               "patsiendi ettemaksuks\n\n\n\nKas soovite jätkata?|default:%1")
                                    .arg(int(QMessageBox::No));
        QTest::newRow("surplus taken") << none << qint64(6000) << int(QMessageBox::Yes) << "60.00" << false << QString()
                                       << surplus;
        // Declining gives up the benefit payment altogether. It is not cut down to the 50.00 of
        // the bill.
        QTest::newRow("surplus declined") << none << qint64(6000) << int(QMessageBox::No) << "" << false
                                          << "Stebby makse tühistatud|4000" << surplus;
    }

    void stebbyCalculation()
    {
        QFETCH(QVariantMap, given);
        QFETCH(qint64, balance);
        QFETCH(int, answer);
        QFETCH(QString, amount);
        QFETCH(bool, second);
        QFETCH(QString, notice);
        QFETCH(QString, question);
        ExtrasSetup s;
        s.answer = QMessageBox::StandardButton(answer);
        s.stebby()->setBalance(QString::fromLatin1(PersonalCode), balance);
        // One unit of A1 is worth 100.00, more than either bill in this test, so the balance alone
        // limits what the service offers.
        s.stebby()->setUnitValue(QStringLiteral("A1"), 10000);
        // With an empty map the service calculates for itself from balance and unit value;
        // otherwise its next answer is the one given.
        if (!given.isEmpty())
            s.stebby()->setNextCalculation(given);
        const QLatin1String tag(QTest::currentDataTag());
        // The row's name chooses the bill, 10.00 for "9.99 of 10" and 50.00 for the others, and
        // the next condition makes card the default for the two rows with a rest of 0.01. Renaming
        // one of those rows means changing it here too.
        const qint64 billCents = tag == QLatin1String("9.99 of 10") ? 1000 : 5000;
        if (tag == QLatin1String("9.99 of 10") || tag == QLatin1String("49.99 of 50"))
            s.setFirm("Pay/defCard", true);
        s.addBill(double(billCents) / 100.0, {{"A1", 1.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(s.link.server->requests(Data::StebbyPurchaseCalculation).size(), 1);
        // The wait box closes when the answer has been dealt with. Reading the amount as soon as
        // the request was seen could still find the old value.
        QTRY_VERIFY(!dialog->findChild<QProgressDialog *>(QStringLiteral("billPayWaitBox")));
        const QString shown = ExtrasSetup::text(dialog.get(), "patientAmount");
        // A field showing "0.00" and an empty field both mean that nothing was covered, so they
        // are brought to one form before comparing.
        QCOMPARE(shown == QLatin1String("0.00") ? QString() : shown, amount);
        QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("boxSecond"))->isChecked(), second);
        // The second part is the rest of the bill.
        if (second)
            QCOMPARE(ExtrasSetup::text(dialog.get(), "patientAmount_2"),
                     Money::text(billCents - Money::toCents(amount.toDouble())));
        QCOMPARE(ExtrasSetup::notice(dialog.get()), notice);
        QCOMPARE(s.questions.isEmpty() ? QString() : s.questions.first(), question);
        // A usable amount, an open save and a reference go together: either the three are there or
        // none is. A reference of -1 stands for no calculation to confirm.
        const bool saving = !amount.isEmpty();
        QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("btnSave"))->isEnabled(), saving);
        QCOMPARE(dialog->stebbyReference() != -1, saving);
        // The outcomes in this table are told by a notice or a question. The message box is kept
        // for failures, which stebbyErrors covers.
        QVERIFY(s.messages.isEmpty());
    }

    // Without the clinic's key the benefit is typed: no button, no request, the save waits for an
    // amount. A new choice of bills voids a calculation.
    void stebbyWithoutKey()
    {
        ExtrasSetup s;
        // Replaces the true that the setup wrote. The server still has its key, so the window has
        // to decide by the firm value alone.
        s.setFirm("HP/8/aaQxhjhjFxsZsbQiq", false);
        s.addBill(50.00, {{"A1", 1.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        dialog->show();
        ExtrasSetup::chooseStebby(dialog.get());
        auto *check = dialog->findChild<QToolButton *>(QStringLiteral("checkStebby_tb"));
        QVERIFY(check->isHidden());
        auto *save = dialog->findChild<QToolButton *>(QStringLiteral("btnSave"));
        QVERIFY(!save->isEnabled());
        auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("patientAmount"));
        QVERIFY(amount->isEnabled());
        // Emptied first, so that the field holds exactly the 12 typed next and not digits added to
        // a prefilled amount.
        amount->clear();
        QTest::keyClicks(amount, QStringLiteral("12"));
        QVERIFY(save->isEnabled());
        // The typed 12 is still a valid amount, but with no bill chosen there is nothing to pay,
        // and the save must close again.
        dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"))->clearSelection();
        QVERIFY(!save->isEnabled());
        // A full round trip makes sure that a request sent before it would have reached the server
        // by now. Without it the zero below could just mean that a request was still under way.
        QVERIFY(LinkFixture::roundTrip(s.link.socket.get()));
        QCOMPARE(s.link.server->requests(Data::StebbyApiSetup).size(), 0);
    }

    // The fault says where the benefit service breaks: no key at the server, a refused
    // calculation, or one of the two requests held back until the window's timeout. The two late
    // rows share one text, since the user sees the same lost connection in both.
    void stebbyErrors_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::newRow("no key at the server") << "key" << "Stebby API võtme kontrollimine ebaõnnestus..."
                                              << "Kliinikul pole API võtit";
        QTest::newRow("calculation refused") << "calculation" << "Stebby kalkulatsioon ebaõnnestus" << "Konto suletud";
        QTest::newRow("key check late") << "hold 244" << "Stebby päring ebaõnnestus"
                                        << "Stebby serveriga ühendus katkes (Timeout)";
        QTest::newRow("calculation late") << "hold 246" << "Stebby päring ebaõnnestus"
                                          << "Stebby serveriga ühendus katkes (Timeout)";
    }

    void stebbyErrors()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        // Only the "key" row leaves the server without a key; the client still expects one and
        // therefore asks.
        ExtrasSetup s(fault != QLatin1String("key"));
        if (fault == QLatin1String("calculation"))
            s.stebby()->setFailingCalculations(QStringLiteral("Konto suletud"));
        // The holds must be in place before the benefit is chosen, as that click sends the first
        // request.
        s.link.server->run([fault](DevServer &server, Store &) {
            if (fault == QLatin1String("hold 244"))
                server.hold(Data::StebbyApiSetup);
            if (fault == QLatin1String("hold 246"))
                server.hold(Data::StebbyPurchaseCalculation);
        });
        s.addBill(50.00, {{"A1", 1.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(s.messages.size(), 1);
        QCOMPARE(s.messages.first().title, QStringLiteral("Ebaõnnestus"));
        QCOMPARE(s.messages.first().text, text);
        QCOMPARE(s.messages.first().informative, informative);
        // After a failure no reference may remain, or a save could try to confirm a purchase that
        // was never calculated. The wait box must be gone as well, so that the window can be used
        // again.
        QCOMPARE(dialog->stebbyReference(), -1);
        QVERIFY(!dialog->findChild<QProgressDialog *>(QStringLiteral("billPayWaitBox")));
    }

    // 30.00 of a 50.00 bill by the benefit, 20.00 by card: the card is charged first, then the
    // purchase confirmed, then both payments stored, the purchase named on the bill's records.
    void stebbyWithCard()
    {
        ExtrasSetup s;
        // Stands in for the card terminal and keeps the amounts charged on it, in cents.
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Pay/defCard", true);
        const quint32 bill = s.addBill(50.00, {{"A1", 2.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("30.00"));
        QCOMPARE(ExtrasSetup::text(dialog.get(), "patientAmount_2"), QStringLiteral("20.00"));
        // Chosen by a click although card is also the firm's default, so the second part is
        // certain to be a card payment before the save.
        dialog->findChild<QRadioButton *>(QStringLiteral("methodCard_2"))->click();
        // Made before the save, since the spy counts only signals emitted after its construction.
        // One save of two payments must announce the bill as paid once.
        QSignalSpy paid(dialog.get(), &BillPayDialog::billPaid);
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        // The terminal gets 2000 cents, the 20.00 the benefit does not cover, and not the whole
        // 50.00.
        QCOMPARE(terminal->charged(), QList<qint64>{2000});
        QTRY_COMPARE(ExtrasSetup::kinds(s.stored(bill).payments()), (QStringList{"5:30.00", "2:20.00"}));
        const QList<StebbyService::Purchase> purchases = s.stebby()->purchases();
        QCOMPARE(purchases.size(), 1);
        QCOMPARE(purchases.first().state, StebbyService::Purchase::Confirmed);
        // The purchase's id is what ties the stored payment to the benefit service: it has to
        // appear as "stebbyRefId" on the bill's first payment.
        const QString id = QString::number(purchases.first().ids.first());
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("stebbyRefId")), id);
        // The service took the whole 30.00 it had offered, so the balance ends at 0. A second
        // confirmation would have shown up as a second purchase above.
        QCOMPARE(s.stebby()->balance(QString::fromLatin1(PersonalCode)), qint64(0));
        // The window drops the ids once the payments are stored. Ids still held would mark a
        // confirmed purchase waiting to be stored, as in stebbyStoreFailsAfterConfirmation.
        QCOMPARE(dialog->stebbyPurchaseIds(), QStringList());
        QCOMPARE(paid.size(), 1);
    }

    // Two bills: the purchase is named on the first bill's records only.
    void stebbyFirstBillOnly()
    {
        ExtrasSetup s;
        // 100.00 covers both bills of 20.00, so the benefit pays 40.00 and there is no second
        // part.
        s.stebby()->setBalance(QString::fromLatin1(PersonalCode), 10000);
        const quint32 a = s.addBill(20.00, {{"A1", 1.0}}), b = s.addBill(20.00, {{"A1", 1.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("40.00"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        // The save writes to both bills. The check waits for the second bill's payment and then
        // for the end of the save before it reads either.
        QTRY_COMPARE(s.stored(b).payments().size(), 1);
        QTRY_VERIFY(!dialog->saving());
        const QString id = QString::number(s.stebby()->purchases().first().ids.first());
        const QString first = s.stored(a).payments().first().parameter(QStringLiteral("stebbyRefId"));
        const QString second = s.stored(b).payments().first().parameter(QStringLiteral("stebbyRefId"));
        // Of the two references exactly one contains the purchase id, and the next check wants the
        // other to be empty. The purchase is thus neither lost nor named twice.
        QCOMPARE(QStringList({first, second}).filter(id).size(), 1);
        QCOMPARE(QStringList({first, second}).filter(QRegularExpression(QStringLiteral("^$"))).size(), 1);
    }

    // An empty message stands for a confirmation that is never answered; the test then holds the
    // request. A text makes the service refuse with it, and the user has to see that text.
    void stebbyConfirmationFails_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::newRow("refused") << "Saldo muutus" << "Stebby makse ebaõnnestus..." << "Saldo muutus";
        QTest::newRow("late") << QString() << "Stebby päring ebaõnnestus" << "Stebby serveriga ühendus katkes (Timeout)";
    }

    // A confirmation refused (or unanswered): the purchase is released once, nothing is stored,
    // and the card part charged for the save is taken back at the terminal.
    void stebbyConfirmationFails()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        ExtrasSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        if (message.isEmpty())
            s.link.server->run([](DevServer &server, Store &) { server.hold(Data::StebbyPurchaseConfirmation); });
        else
            s.stebby()->setFailingConfirmations(true, message);
        const quint32 bill = s.addBill(50.00, {{"A1", 2.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("30.00"));
        dialog->findChild<QRadioButton *>(QStringLiteral("methodCard_2"))->click();
        // Read before the save, because the release sent after the failure must name exactly this
        // calculation.
        const int reference = dialog->stebbyReference();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        // A list with this one reference: released, and only once. The next check finds a single
        // release request at the server as well.
        QTRY_COMPARE(s.stebby()->releases(), QList<int>{reference});
        QCOMPARE(s.link.server->requests(Data::StebbyPurchase).size(), 1);
        QCOMPARE(s.messages.size(), 1);
        QCOMPARE(s.messages.first().text, text);
        QCOMPARE(s.messages.first().informative, informative);
        // The reference stays in the window after the failure. stebbyRetryAfterRefusal relies on
        // that when it waits for the reference to change.
        QCOMPARE(dialog->stebbyReference(), reference);
        QVERIFY(s.stored(bill).payments().isEmpty());
        QCOMPARE(s.link.server->requests(Data::BillPaymentListType).size() > 0, true);
        // Nothing is left charged: the 20.00 of this save is gone from the terminal's list.
        QCOMPARE(terminal->charged(), QList<qint64>());
        // A refusal comes with the id of its purchase, which the window still holds here. With no
        // answer at all there is no such id to check.
        if (!message.isEmpty())
            QCOMPARE(dialog->stebbyPurchaseIds().size(), 1);
    }

    // The confirmed purchase whose payments the server did not store stays in the window: the
    // user is told, and the next save stores it without confirming again.
    void stebbyStoreFailsAfterConfirmation()
    {
        ExtrasSetup s;
        s.stebby()->setBalance(QString::fromLatin1(PersonalCode), 10000);
        const quint32 bill = s.addBill(20.00, {{"A1", 1.0}});
        // Only the storing of payments fails; the benefit service still works. The save therefore
        // gets past the confirmation and breaks at the one point where the benefit has been taken
        // and the bill does not show it.
        s.link.server->run([](DevServer &server, Store &) { PaymentBook::of(server)->setFailStores(true); });
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("20.00"));
        auto *save = dialog->findChild<QToolButton *>(QStringLiteral("btnSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        const QString id = QString::number(s.stebby()->purchases().first().ids.first());
        QVERIFY(!s.notifier.boxes.isEmpty());
        // The box names the purchase id, because at this moment the window is the only place that
        // connects the purchase with the bill.
        QVERIFY(s.notifier.boxes.last().text.contains(QStringLiteral("Stebby makse on kinnitatud (ost %1)").arg(id)));
        // The kept id tells the next save that the purchase is already confirmed.
        QCOMPARE(dialog->stebbyPurchaseIds(), QStringList{id});
        s.link.server->run([](DevServer &server, Store &) { PaymentBook::of(server)->setFailStores(false); });
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        QTRY_COMPARE(ExtrasSetup::kinds(s.stored(bill).payments()), QStringList{"5:20.00"});
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("stebbyRefId")), id);
        // One confirmation over both saves. A second one would take the 20.00 from the balance
        // again.
        QCOMPARE(s.link.server->requests(Data::StebbyPurchaseConfirmation).size(), 1);
    }

    // A refused confirmation's purchase ids never reach the bill: after a new calculation the
    // stored payment names the confirmed purchase only.
    void stebbyRetryAfterRefusal()
    {
        ExtrasSetup s;
        s.stebby()->setBalance(QString::fromLatin1(PersonalCode), 10000);
        // The service answers each confirmation with a refusal until this is switched off below,
        // so the first save creates a purchase that is not confirmed.
        s.stebby()->setFailingConfirmations(true, QStringLiteral("Saldo muutus"));
        const quint32 bill = s.addBill(20.00, {{"A1", 1.0}});
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("20.00"));
        auto *save = dialog->findChild<QToolButton *>(QStringLiteral("btnSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        QTRY_COMPARE(s.messages.size(), 1);
        s.stebby()->setFailingConfirmations(false);
        // Kept so that the new calculation can be told from the old one, whose reference is still
        // in the window.
        const int refused = dialog->stebbyReference();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkStebby_tb")), Qt::LeftButton);
        // Two conditions, because the value may pass through -1 while the new calculation runs.
        // Only a reference that is neither the old one nor -1 is ready for the save.
        QTRY_VERIFY(dialog->stebbyReference() != refused && dialog->stebbyReference() != -1);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        QTRY_COMPARE(ExtrasSetup::kinds(s.stored(bill).payments()), QStringList{"5:20.00"});
        // Both purchases are on the service's list, the refused one first. The stored payment must
        // carry the id of the last one.
        const QList<StebbyService::Purchase> purchases = s.stebby()->purchases();
        QCOMPARE(purchases.size(), 2);
        QCOMPARE(purchases.last().state, StebbyService::Purchase::Confirmed);
        QCOMPARE(s.stored(bill).payments().first().parameter(QStringLiteral("stebbyRefId")),
                 QString::number(purchases.last().ids.first()));
    }

    // ---- gift cards ----

    void giftCardChoice_data()
    {
        // Against 10 March 2026, card 123 is valid, 456 ran out on 01.03.2026 and 789 has no date.
        // With valid cards only, 456 disappears, while 789 stays listed and red, as nothing says
        // until when it is valid.
        QTest::addColumn<bool>("validOnly");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("red");
        QTest::newRow("all cards") << false << QStringList{"KK-123", "KK-456", "KK-789"}
                                   << QStringList{"KK-456", "KK-789"};
        QTest::newRow("valid only") << true << QStringList{"KK-123", "KK-789"} << QStringList{"KK-789"};
    }

    // The redeemable cards: an expired one red or left out, one without a date always listed and
    // red; the search keeps the rows whose number holds the text.
    void giftCardChoice()
    {
        QFETCH(bool, validOnly);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, red);
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        s.setFirm("Modules/giftCardValid", validOnly);
        s.addCard(QStringLiteral("123"), QStringLiteral("31.12.2026"));
        s.addCard(QStringLiteral("456"), QStringLiteral("01.03.2026"));
        s.addCard(QStringLiteral("789"), QString());
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        QStringList listed, redRows, afterTwelve, afterNine;
        bool fits = false;
        // Runs in place of the box's own event loop, with the box already filled. It reads the
        // table, tries the search and returns Cancel, so no card is redeemed. It is called during
        // the click below, which is why the captured locals are filled right after it.
        BillPayDialog::setGiftCardBoxRun([&](QMessageBox &box) {
            auto *table = box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"));
            auto *search = box.findChild<QLineEdit *>(QStringLiteral("giftCardSearch"));
            // Shown, the box has room for every column without scrolling.
            box.show();
            // The columns together must not be wider than the visible area, or the box would need
            // a horizontal scroll bar.
            fits = table->horizontalHeader()->length() <= table->viewport()->width();
            for (int row = 0; row < table->rowCount(); ++row) {
                listed << table->item(row, 1)->text();
                // Only the cell in column 4 is looked at for the red mark; the card's number is
                // read from column 1.
                if (table->item(row, 4)->background().color() == QColor(Qt::red))
                    redRows << table->item(row, 1)->text();
            }
            // The search hides rows and leaves them in the table, so the visible ones are counted.
            // "12" is found in KK-123 alone, while "9" occurs in KK-789 and not in KK-123.
            const auto shownFor = [&](const QString &text) {
                search->setText(text);
                QStringList shown;
                for (int row = 0; row < table->rowCount(); ++row) {
                    if (!table->isRowHidden(row))
                        shown << table->item(row, 1)->text();
                }
                return shown;
            };
            afterTwelve = shownFor(QStringLiteral("12"));
            afterNine = shownFor(QStringLiteral("9"));
            return int(QMessageBox::Cancel);
        });
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        // Sorted before comparing, as the order of the cards in the box is not part of this test.
        listed.sort();
        redRows.sort();
        QCOMPARE(listed, rows);
        QCOMPARE(redRows, red);
        QVERIFY(fits);
        QCOMPARE(afterTwelve, QStringList{"KK-123"});
        QVERIFY(!afterNine.contains(QStringLiteral("KK-123")));
    }

    // moved is the number of cards that end up with the payer. It is 2 or 0 and never 1, since the
    // chosen cards are redeemed together or not at all. An empty told means that no box appears.
    void giftCardRedemption_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("told");
        QTest::newRow("two cards") << QString() << 2 << QString();
        QTest::newRow("one gone") << "gone" << 0 << QString();
        QTest::newRow("redeemed elsewhere") << "elsewhere" << 0
                                            << "Server ei salvestanud muudatust: Kinkekaart on juba realiseeritud";
    }

    // Two chosen cards go in one stored list; a card gone meanwhile writes nothing; a card another
    // desk redeemed first is refused by the server and the user told.
    void giftCardRedemption()
    {
        QFETCH(QString, fault);
        QFETCH(int, moved);
        QFETCH(QString, told);
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        const quint32 first = s.addCard(QStringLiteral("123"), QStringLiteral("31.12.2026"));
        const quint32 second = s.addCard(QStringLiteral("124"), QStringLiteral("31.12.2026"));
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        int otherDesk = -1;
        // The faults are made in here on purpose: the box is open and its list has been read, but
        // the user has not yet saved. The window's data is therefore out of date when the
        // redemption begins.
        BillPayDialog::setGiftCardBoxRun([&](QMessageBox &box) {
            auto *table = box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"));
            table->selectAll();
            if (fault == QLatin1String("gone")) {
                s.link.server->run([second](DevServer &server, Store &) {
                    Data::BillPayment removed = BillBook::of(server)->payment(second);
                    // The second card is marked deleted at the server while the box still shows
                    // it. The first card is untouched, yet it must not be redeemed on its own.
                    removed.setAction(Data::PaymentDeletedAction);
                    BillBook::of(server)->putOrder(removed);
                });
            }
            if (fault == QLatin1String("elsewhere")) {
                // Another patient of the practice redeems it at another desk.
                s.link.server->run([](DevServer &, Store &store) {
                    Data::Patient other;
                    other.setCommonId(4242);
                    storePatient(store, other);
                });
                Data::BillPayment copy = s.order(first);
                // The other desk's redemption is a copy of the card with a new owner, the card's
                // id in "parentId" and payment id 0. The server takes it as a change of that card,
                // as giftCardRedemptionWrittenAsARecord shows.
                copy.setPatientId(4242);
                copy.setParameter(QStringLiteral("parentId"), QString::number(first));
                copy.setAction(Data::PaymentSavedAction);
                copy.setPaymentId(0);
                Data::Request store(Data::BillPaymentListType, 8, QVariant(), QString());
                store.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::BillPaymentList{copy}));
                // This call waits for its answer, so the other desk has finished before this
                // window sends its own redemption.
                otherDesk = s.link.socket->call(nullptr, store, 5000).status();
            }
            return int(QMessageBox::Save);
        });
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        // Makes sure the other desk really succeeded. Without this check the refusal expected
        // below could have another cause. In the other rows nothing was sent and the value is
        // still -1.
        QCOMPARE(otherDesk, fault == QLatin1String("elsewhere") ? int(Data::StatusSuccess) : -1);
        int owned = 0;
        // Ownership is read from the server's orders. In the "elsewhere" row the first card
        // belongs to patient 4242 and the second is still unredeemed, so neither counts.
        for (quint32 card : {first, second})
            owned += quint32(s.order(card).patientId()) == ExtrasPatientId ? 1 : 0;
        QCOMPARE(owned, moved);
        if (fault.isEmpty()) {
            QList<Data::Request> stores;
            // The same request type is used for other payment requests too, so only those with the
            // storing action 8 are counted. Both cards must travel in one request, because two
            // requests could leave one card redeemed and the other not.
            for (const Data::Request &request : s.link.server->requests(Data::BillPaymentListType)) {
                if (request.action() == 8)
                    stores << request;
            }
            QCOMPARE(stores.size(), 1);
            QCOMPARE(stores.first().parameter(QStringLiteral("data")).value<Data::BillPaymentList>().size(), 2);
            const Data::BillPayment card = s.order(first);
            // The order keeps its own id and names that id as its parent; it also takes the
            // payer's name and the id of the user who redeemed it.
            QCOMPARE(card.parameter(QStringLiteral("parentId")), QString::number(first));
            QCOMPARE(card.parameter(QStringLiteral("name")), QStringLiteral("Mari Maasikas"));
            QCOMPARE(card.parameter(QStringLiteral("cBy")), QStringLiteral("9"));
        }
        if (told.isEmpty())
            QVERIFY(s.notifier.boxes.isEmpty());
        else
            QCOMPARE(s.notifier.boxes.last().text, told);
    }

    // received tells whether the server got the change before the answer was lost. sent is the
    // number of changes the server side then counts: 1 when reading again finds the change, 2 when
    // it had to be sent once more.
    void redemptionWithoutAnAnswer_data()
    {
        QTest::addColumn<bool>("received");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("sent");
        QTest::newRow("answer lost") << true << "Kinkekaardid loeti uuesti: muudatus on serveris." << 1;
        QTest::newRow("never received")
            << false << "Kinkekaardid loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?" << 2;
    }

    // A redemption whose answer never came is not told as failed: the card read again decides.
    // Kept, its answer lost: the card is the patient's and nothing is sent again. Never
    // received: the user is asked, and the redemption sent again moves the card. Either way the
    // card's money is one prepayment, the window shows it, and the card is not offered again.
    void redemptionWithoutAnAnswer()
    {
        QFETCH(bool, received);
        QFETCH(QString, told);
        QFETCH(int, sent);
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        const quint32 card = s.addCard(QStringLiteral("123"), QStringLiteral("31.12.2026"));
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        BillPayDialog::setGiftCardBoxRun([](QMessageBox &box) {
            box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"))->selectAll();
            return int(QMessageBox::Save);
        });
        auto *payments = dialog->findChild<QTreeView *>(QStringLiteral("viewPayments"));
        QCOMPARE(payments->model()->rowCount(), 0);
        // Put in place only after the window has loaded, so it catches the redemption and not the
        // first reading of the lists.
        DroppedAnswer dropped(*s.link.server, *s.link.socket, Data::BillPaymentListType, received);
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        // Both endings begin with the same sentence, that the outcome is unknown. What follows
        // depends on what reading the cards again showed.
        const QString unknown = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n");
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        if (received) {
            // When the change is found at the server a plain box is enough, and nothing may be
            // asked. In the other case it is the reverse: one question and no box.
            QCOMPARE(boxes, QStringList{QStringLiteral("Kinkekaardid|") + unknown + told});
            QCOMPARE(dropped.asked, QStringList());
        } else {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(dropped.asked, QStringList{unknown + told});
        }
        QCOMPARE(dropped.sent(), sent);
        QCOMPARE(quint32(s.order(card).patientId()), ExtrasPatientId);
        // Counts the orders whose reason starts with the card's number and a space, so that a
        // number such as 1234 would not be counted as 123. Two records would mean the same money
        // booked twice.
        int records = 0;
        s.link.server->run([&records](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders())
                records += order.parameter(QStringLiteral("reason")).startsWith(QLatin1String("123 ")) ? 1 : 0;
        });
        QCOMPARE(records, 1);
        // The list had no rows before the redemption and now has one: the card's money as a
        // prepayment not yet tied to a bill, which the label below also says.
        QTRY_COMPARE(payments->model()->rowCount(), 1);
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "debtLabel"), QStringLiteral("Sidumata ettemaks:"));
        // Emptied so that the second press can be judged by itself. It must bring one box saying
        // that no unused card was found.
        s.notifier.boxes.clear();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        QCOMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.notifier.boxes.first().text, QStringLiteral("Ühtegi sidumata kinkekaarti ei leitud"));
        QCOMPARE(quint32(s.order(card).patientId()), ExtrasPatientId);
    }

    // A redemption written as a record (the copy of the card naming it in "parentId") moves the
    // card to its new owner; it is no second record of the card's money.
    void giftCardRedemptionWrittenAsARecord()
    {
        ExtrasSetup s;
        const quint32 card = s.addCard(QStringLiteral("125"), QStringLiteral("31.12.2026"));
        Data::BillPayment copy = s.order(card);
        copy.setPatientId(ExtrasPatientId);
        copy.setParameter(QStringLiteral("name"), QStringLiteral("Mari Maasikas"));
        copy.setParameter(QStringLiteral("parentId"), QString::number(card));
        copy.setAction(Data::PaymentSavedAction);
        copy.setPaymentId(0);
        // Written without waiting for an answer, unlike the call in giftCardRedemption, so the
        // check on the next line has to wait for the change of owner.
        QVERIFY(s.link.socket->write(
            Data::Response(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{copy}), QString()).toVariant()));
        QTRY_COMPARE(quint32(s.order(card).patientId()), ExtrasPatientId);
        int records = 0;
        s.link.server->run([&records](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders())
                records += order.parameter(QStringLiteral("reason")).startsWith(QLatin1String("125 ")) ? 1 : 0;
        });
        // The copy had payment id 0, yet no new order appeared: the existing card was changed in
        // place.
        QCOMPARE(records, 1);
        QCOMPARE(s.order(card).parameter(QStringLiteral("name")), QStringLiteral("Mari Maasikas"));
    }

    void selectionKeptOverGiftCards_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::newRow("redemption") << false;
        QTest::newRow("sale") << true;
    }

    // The bill the user chose stays chosen, alone, once a gift card was redeemed or sold: what
    // the window asks to pay is still that bill's debt, not nothing and not every bill's.
    void selectionKeptOverGiftCards()
    {
        QFETCH(bool, sale);
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        s.addCard(QStringLiteral("321"), QStringLiteral("31.12.2026"));
        // 76.30 and 20.00 make 96.30 together, so the field for the amount tells which selection
        // is in force: 96.30 for both bills, 76.30 for the chosen one, and neither of these for
        // none.
        const quint32 owed = s.addBill(76.30);
        s.addBill(20.00);
        int sold = 0;
        BillPayDialog::Extensions extensions;
        // Reports a sale as stored at once, without a window. Calling done is what makes the pay
        // window read its lists again.
        extensions.sellGiftCard = [&](QWidget *, const Data::BillPayment &, const std::function<void()> &done) {
            ++sold;
            done();
        };
        // Installed before the window is opened. giftCardSale shows that a window opened without
        // this extension keeps its sale button off.
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 2);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("96.30"));
        int row = -1;
        // The row is looked up by the bill id in column 0, so the test does not depend on how the
        // list is sorted.
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, 0).data().toUInt() == owed)
                row = r;
        }
        QVERIFY(row >= 0);
        // ClearAndSelect drops both automatically chosen rows and takes this one alone.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
        const QString asked = ExtrasSetup::text(dialog.get(), "patientAmount");
        // The amount asked is compared with itself at the end of the test. An empty or zero value
        // here would make that comparison pass without proving anything.
        QVERIFY(!asked.isEmpty() && asked != QStringLiteral("0.00"));

        // Each list the window reads again is in: the bills (a sale), the payments and the
        // prepayment the redeemed card made (a redemption).
        QSignalSpy billsRead(view->model(), &QAbstractItemModel::modelReset);
        auto *payments = dialog->findChild<QTreeView *>(QStringLiteral("viewPayments"));
        QSignalSpy paymentsRead(payments->model(), &QAbstractItemModel::modelReset);
        if (sale) {
            QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addGiftCard")), Qt::LeftButton);
            QCOMPARE(sold, 1);
            QTRY_VERIFY(billsRead.count() > 0 && paymentsRead.count() > 0);
        } else {
            BillPayDialog::setGiftCardBoxRun([](QMessageBox &box) {
                box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"))->selectAll();
                return int(QMessageBox::Save);
            });
            QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
            QVERIFY(s.notifier.boxes.isEmpty());
            QTRY_VERIFY(paymentsRead.count() > 0 && payments->model()->rowCount() == 1);
            QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "debtLabel"), QStringLiteral("Sidumata ettemaks:"));
        }
        QCOMPARE(ExtrasSetup::text(dialog.get(), "unpaidCount"), QStringLiteral("2"));
        // Taken again from the selection and compared by bill id, because row positions need not
        // be the same after a reset.
        const QModelIndexList chosen = view->selectionModel()->selectedRows(0);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().data().toUInt(), owed);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
        QCOMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), asked);
    }

    // Two windows, each closed in two ways. A title-bar close stores nothing, but control still
    // comes back to the pay window, and the selection has to survive that as well.
    void theChosenBillStaysChosenHoweverAGiftCardWindowCloses_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("sale stored") << true << false;
        QTest::newRow("sale window closed by its title bar") << true << true;
        QTest::newRow("redemption stored") << false << false;
        QTest::newRow("redemption box closed by its title bar") << false << true;
    }

    // The other bill left out, the gift-card window run as it runs in the program (a modal window of
    // its own, the redemption's box too) and closed by a click on its button or by the window
    // system's close request, as a title bar's close button sends it: the bill chosen before is
    // still the only one chosen and what the window asks is its debt.
    void theChosenBillStaysChosenHoweverAGiftCardWindowCloses()
    {
        QFETCH(bool, sale);
        QFETCH(bool, byTitleBar);
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        s.addCard(QStringLiteral("321"), QStringLiteral("31.12.2026"));
        const quint32 owed = s.addBill(76.30);
        const quint32 other = s.addBill(20.00);
        // The sale window as the program opens it: modal, refreshing the pay window once it stored
        // a card, then closing itself.
        BillPayDialog::Extensions extensions;
        // Unlike the quick replacement in selectionKeptOverGiftCards, this one opens a real modal
        // window, so focus and activation move away from the pay window and back again.
        extensions.sellGiftCard = [](QWidget *parent, const Data::BillPayment &, const std::function<void()> &refresh) {
            QDialog window(parent);
            window.setObjectName(QStringLiteral("saleWindow"));
            window.resize(300, 200);
            auto *store = new QPushButton(QStringLiteral("Salvesta"), &window);
            store->setObjectName(QStringLiteral("store"));
            QObject::connect(store, &QPushButton::clicked, &window, [&window, refresh] {
                // The refresh comes first, so the pay window is told to read again while the sale
                // window is still open.
                refresh();
                window.close();
            });
            window.exec();
        };
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        // The window is really shown here, since the test is about what happens between it and a
        // modal window on top of it.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 2);
        int otherRow = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, 0).data().toUInt() == other)
                otherRow = r;
        }
        QVERIFY(otherRow >= 0);
        // Takes one bill out of the two chosen, as a user does who leaves one out. The first bill
        // is never selected anew, which is a different path from ClearAndSelect in the test above.
        view->selectionModel()->select(view->model()->index(otherRow, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
        const QString asked = ExtrasSetup::text(dialog.get(), "patientAmount");
        QCOMPARE(asked, QStringLiteral("76.30"));

        auto *billsModel = view->model();
        QSignalSpy billsRead(billsModel, &QAbstractItemModel::modelReset);
        auto *payments = dialog->findChild<QTreeView *>(QStringLiteral("viewPayments"));
        QSignalSpy paymentsRead(payments->model(), &QAbstractItemModel::modelReset);
        bool acted = false;
        // What the user does in the window while it runs modally.
        const auto act = [&] {
            // Until the gift-card window is up there is no other modal window. The function then
            // returns false and is tried again at the next turn of the timer.
            QWidget *window = QApplication::activeModalWidget();
            if (!window || window == dialog.get())
                return false;
            if (byTitleBar) {
                // Sent to the native window handle and not to the widget, so the close takes the
                // same path as a request from the window system.
                QCloseEvent close;
                QApplication::sendEvent(window->windowHandle(), &close);
            } else if (sale) {
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("store")), Qt::LeftButton);
            } else {
                auto *table = window->findChild<QTableWidget *>(QStringLiteral("giftCardTable"));
                // Clicks the middle of the number cell in the first row, which selects the only
                // card, and then the box's Save button. Nothing is selected by code here.
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
                auto *box = qobject_cast<QMessageBox *>(window);
                QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
            }
            return true;
        };
        // The click below does not return before the gift-card window has closed. A timer with
        // interval 0 keeps firing inside that window's event loop, so act can run there.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!acted && act()) {
                // Set only after act has really done something; the timer is then stopped, so no
                // later window is clicked by mistake.
                acted = true;
                poll.stop();
            }
        });
        poll.start();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QLatin1String(sale ? "addGiftCard" : "checkGiftCard")), Qt::LeftButton);
        // The click has returned, so the window is closed. This proves that it was the test that
        // closed it and that a window opened at all.
        QVERIFY(acted);
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog.get());
        // After a title-bar close nothing was stored, so there is no new reading to wait for, and
        // waiting for one would only time out.
        if (!byTitleBar) {
            // The lists the window reads again are in: the bills after a sale, the payments and the
            // redeemed card's prepayment after a redemption.
            if (sale)
                QTRY_VERIFY(billsRead.count() > 0);
            else
                QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "debtLabel"), QStringLiteral("Sidumata ettemaks:"));
            QTRY_VERIFY(paymentsRead.count() > 0);
        }
        QCOMPARE(ExtrasSetup::text(dialog.get(), "unpaidCount"), QStringLiteral("2"));
        const QModelIndexList chosen = view->selectionModel()->selectedRows(0);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().data().toUInt(), owed);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
        QCOMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), asked);
    }

    void aReadAgainKeepsTheChosenBill_data()
    {
        QTest::addColumn<QString>("reread");
        QTest::newRow("a payment changed") << "payment";
        QTest::newRow("a contract made") << "contract";
        QTest::newRow("a goods bill made") << "goods";
        QTest::newRow("a gift card sold") << "giftcard";
    }

    // One bill of three chosen by hand: whatever reads the list again, that bill alone is chosen
    // after it, and what the window asks is its debt, not the three bills'. A bill made meanwhile
    // is listed but not chosen.
    void aReadAgainKeepsTheChosenBill()
    {
        QFETCH(QString, reread);
        ExtrasSetup s;
        // The three bills differ: 76.30 for the chosen one against 106.30 for the three together.
        // A selection that fell back to every bill would show in the amount.
        s.addBill(10.00);
        const quint32 chosenBill = s.addBill(76.30);
        s.addBill(20.00);
        BillPayDialog::Extensions extensions;
        extensions.sellGiftCard = [](QWidget *, const Data::BillPayment &, const std::function<void()> &done) { done(); };
        // Stands for the contract editor: it stores the contract at the server and returns it with
        // the id it got there. That id is what the window then writes on the bill.
        extensions.editContract = [&s](QWidget *, const Data::Patient &patient, Data::Contract contract) {
            contract.setPatientId(quint32(patient.id()));
            Data::BillPart part;
            part.setPayDate(QDate(2026, 5, 10));
            part.setPayAmount(76.30);
            contract.setPList({part});
            quint32 stored = 0;
            s.link.server->run([&](DevServer &server, Store &) { stored = addStoredContract(server, contract); });
            contract.setContractId(stored);
            return contract;
        };
        BillPayDialog::installExtensions(extensions);
        quint32 made = 0;
        // Stands for the bill editor. A real bill of 5.50 is added at the server and its id
        // returned, so the next reading finds four bills, the new one among them.
        BillPayDialog::setEditorRun([&s, &made](BillDialog &editor) {
            made = s.addBill(5.50);
            Data::Bill bill = editor.bill();
            bill.setBillId(made);
            return bill;
        });
        std::unique_ptr<BillPayDialog> dialog(s.open(3));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        // The first read chooses every bill.
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 3);
        int row = -1;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            if (view->model()->index(r, 0).data().toUInt() == chosenBill)
                row = r;
        }
        QVERIFY(row >= 0);
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));

        QSignalSpy billsRead(view->model(), &QAbstractItemModel::modelReset);
        if (reread == QLatin1String("payment")) {
            // The payment window ends as it does once the change is stored.
            QTimer poll;
            // The signal emitted below opens a modal window and returns only when it has closed.
            // The timer fires inside that window's loop and accepts it.
            poll.setInterval(0);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                // Recognised by its class name, so the pay window and other dialogs are left
                // alone.
                if (window && window->inherits("PaymentDialog"))
                    window->accept();
            });
            poll.start();
            Data::BillPayment payment;
            payment.setPaymentId(4242);
            payment.setBillId(chosenBill);
            payment.setPatientId(ExtrasPatientId);
            payment.setClinicId(2);
            payment.setDate(extrasNow.date());
            payment.setAmount(1.00);
            // The test emits the view's own signal with a payment made up on the spot, as if the
            // user had opened it from the list. The window reads its lists again once the payment
            // dialog has been accepted.
            emit dialog->findChild<BillPaymentView *>(QStringLiteral("viewPayments"))->showPayment(payment);
        } else {
            const char *button = reread == QLatin1String("contract") ? "addContract"
                : reread == QLatin1String("goods")                   ? "buttonAddBill"
                                                                     : "addGiftCard";
            QTest::mouseClick(dialog->findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
        }
        // Only the goods bill makes the list longer, from 3 to 4. The other ways change something
        // about the bills or payments but add no bill.
        const int listed = reread == QLatin1String("goods") ? 4 : 3;
        QTRY_VERIFY(billsRead.count() > 0);
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "unpaidCount"), QString::number(listed));
        QCOMPARE(view->model()->rowCount(), listed);
        QList<quint32> chosen;
        for (const QModelIndex &index : view->selectionModel()->selectedRows(0))
            chosen << index.data().toUInt();
        // A list with exactly this id: the new bill is not in the selection, and the chosen one
        // has not been lost.
        QCOMPARE(chosen, QList<quint32>{chosenBill});
        QCOMPARE(ExtrasSetup::text(dialog.get(), "amountToPay1"), QStringLiteral("76.30"));
    }

    // A sale names the gift-card patient, the buyer last name first and no desk without desks.
    void giftCardSale()
    {
        ExtrasSetup s;
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        // No sale extension is installed yet, so there is nothing the button could open. The
        // window is then opened afresh, with the extension in place.
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("addGiftCard"))->isEnabled());
        dialog.reset();
        QList<Data::BillPayment> sales;
        BillPayDialog::Extensions extensions;
        // Only notes the prepared sale and does not call the refresh, so nothing is stored. The
        // test looks at what the window fills in beforehand.
        extensions.sellGiftCard = [&](QWidget *, const Data::BillPayment &sale, const std::function<void()> &) { sales << sale; };
        BillPayDialog::installExtensions(extensions);
        dialog.reset(s.open(0));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addGiftCard")), Qt::LeftButton);
        QCOMPARE(sales.size(), 1);
        QCOMPARE(quint32(sales.first().patientId()), CardHolderId);
        QCOMPARE(sales.first().billType(), 4);
        QCOMPARE(sales.first().date(), extrasNow.date());
        QCOMPARE(sales.first().parameter(QStringLiteral("name")), QStringLiteral("Maasikas Mari"));
        QCOMPARE(sales.first().parameter(QStringLiteral("direction")), QStringLiteral("0"));
        // The parameter has to be absent and not just empty, which is why the key is looked for
        // and not the value.
        QVERIFY(!sales.first().parameters().contains(QStringLiteral("desk")));
    }

    // ---- the instalment contract ----

    // The contract is for what the bill asks, VAT included and after its discount (the patient's
    // share), its first payment what was paid and credited, at most that share.
    void contractFirstPayment_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("share");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("credited");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("amount");
        QTest::newRow("share 45") << 100.0 << 45.0 << 40.0 << "-10" << 40.0 << 45.0;
        // Paid and credited money both count: 40.00 and the credit of 10.00, kept as "-10", give a
        // first payment of 50.00, within the share of 60.00. The contract's amount is the share
        // and not the sum of 100.00.
        QTest::newRow("share 60") << 100.0 << 60.0 << 40.0 << "-10" << 50.0 << 60.0;
        // The share lies above the sum because VAT is added: the contract is for 35.87 and not for
        // 29.40, with the 20.00 already paid as its first payment.
        QTest::newRow("VAT, part paid") << 29.40 << 35.87 << 20.0 << QString() << 20.0 << 35.87;
        QTest::newRow("no VAT") << 100.0 << 100.0 << 40.0 << QString() << 40.0 << 100.0;
    }

    void contractFirstPayment()
    {
        QFETCH(double, sum);
        QFETCH(double, share);
        QFETCH(double, paid);
        QFETCH(QString, credited);
        QFETCH(double, first);
        QFETCH(double, amount);
        ExtrasSetup s;
        const quint32 id = s.addBill(sum, {}, share);
        // The payment and the credit are written on the stored bill before the window opens, since
        // the window works out the contract from the bill it reads then.
        Data::Bill bill = s.stored(id);
        Data::BillPayment payment;
        payment.setPaymentId(88);
        payment.setBillId(id);
        payment.setAmount(paid);
        bill.setPayments({payment});
        Data::StringMap parameters = bill.parameters();
        if (!credited.isEmpty())
            parameters.insert(QStringLiteral("creditAmnt"), credited);
        bill.setParameters(parameters);
        // The prefix goes in front of the bill number in the contract: bill 901 becomes "26901",
        // while "billId" stays the bare 901.
        bill.setBillPrefix("26");
        s.put(bill);
        QList<Data::Contract> offered;
        BillPayDialog::Extensions extensions;
        extensions.editContract = [&](QWidget *, const Data::Patient &, const Data::Contract &contract) {
            offered << contract;
            // An empty contract is what the editor returns when the user gives up. The last check
            // of the test confirms that the bill then gets no contract id.
            return Data::Contract();
        };
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addContract")), Qt::LeftButton);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().firstPayAmount(), first);
        QCOMPARE(offered.first().amount(), amount);
        QCOMPARE(offered.first().sMapValue(QStringLiteral("billNo")), QStringLiteral("26%1").arg(id));
        QCOMPARE(offered.first().sMapValue(QStringLiteral("billId")), QString::number(id));
        QCOMPARE(offered.first().sMapValue(QStringLiteral("payDate2")), QStringLiteral("24.03.2026"));
        QCOMPARE(s.stored(id).parameter(QStringLiteral("mContractId")), QString());
    }

    // A live contract stops a second one; a stored contract links the bill, whose due date becomes
    // its last instalment's, as the server holds it.
    void contractStored()
    {
        ExtrasSetup s;
        const quint32 id = s.addBill(300.00);
        int edits = 0;
        BillPayDialog::Extensions extensions;
        extensions.editContract = [&](QWidget *, const Data::Patient &patient, Data::Contract contract) {
            ++edits;
            contract.setPatientId(quint32(patient.id()));
            Data::BillPartList parts;
            // Three parts of 100 fall on 10 April, 10 May and 10 June 2026. The last of these
            // dates becomes the bill's due date in place of 24.03.2026.
            for (int month = 1; month <= 3; ++month) {
                Data::BillPart part;
                part.setPayDate(QDate(2026, 3 + month, 10));
                part.setPayAmount(100);
                parts << part;
            }
            contract.setPList(parts);
            quint32 stored = 0;
            s.link.server->run([&](DevServer &server, Store &) { stored = addStoredContract(server, contract); });
            // The id is known only after storing. A returned contract that has one is taken as
            // made and gets linked to the bill.
            contract.setContractId(stored);
            return contract;
        };
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("addContract"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(edits, 1);
        // Read straight after the click without a wait, so the link must be at the server by the
        // time the button's handler returns. The window's own list may follow later, hence the
        // wait on its date below.
        const Data::Bill linked = s.stored(id);
        QVERIFY(linked.parameter(QStringLiteral("mContractId")).toUInt() != 0);
        QCOMPARE(linked.payDate(), QDate(2026, 6, 10));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        QTRY_COMPARE(view->model()->index(0, BillsAdminModel::PayDate).data().toString(), QStringLiteral("10.06.26"));
        // The bill now carries a contract, so the editor must not open a second time. edits stays
        // at 1 and a box says why.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(edits, 1);
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Sellele arvele on juba leping koostatud."));
    }

    // A bill linked to a contract whose lookup is not answered gets no second contract: the user
    // is told the server was not reached.
    void contractLookupUnanswered()
    {
        ExtrasSetup s;
        const quint32 id = s.addBill(300.00);
        Data::Bill bill = s.stored(id);
        Data::StringMap parameters = bill.parameters();
        // The bill names contract 41, so the window has to look that contract up before it can
        // allow a new one.
        parameters.insert(QStringLiteral("mContractId"), QStringLiteral("41"));
        bill.setParameters(parameters);
        s.put(bill);
        // Held before the window opens, so the lookup gets no answer. The window may not read that
        // silence as proof that there is no contract.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::ContractListType); });
        int edits = 0;
        BillPayDialog::Extensions extensions;
        extensions.editContract = [&](QWidget *, const Data::Patient &, const Data::Contract &contract) {
            ++edits;
            return contract;
        };
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("addContract")), Qt::LeftButton);
        QCOMPARE(edits, 0);
        QCOMPARE(s.notifier.boxes.last().title, QStringLiteral("Lepingu koostamine"));
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        // The bill keeps its old link: an unanswered lookup neither removes nor replaces it.
        QCOMPARE(s.stored(id).parameter(QStringLiteral("mContractId")), QStringLiteral("41"));
    }

    // The bill's link to a stored contract whose answer never came: the bill read again
    // decides. Kept, its answer lost: the bill is linked and nothing is sent again. Never
    // received: the user is asked and the change sent again links it. Not read again either: the
    // user is told to look; pressed again, the linked bill gets no second contract.
    void contractLinkWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("loss"); // "kept", "dropped", "unread"
        QTest::addColumn<QString>("told"); // a box, or a question (dropped)
        QTest::addColumn<int>("sent");     // changes of the bill the server got
        const QString unknown = QStringLiteral("Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n");
        QTest::newRow("answer lost") << "kept" << unknown + "Arve loeti uuesti: muudatus on serveris." << 1;
        QTest::newRow("never received")
            << "dropped" << unknown + "Arve loeti uuesti: muudatust serveris ei ole. Kas saadan muudatuse uuesti?" << 2;
        QTest::newRow("re-read unanswered")
            << "unread" << unknown + "Arvet ei õnnestunud uuesti lugeda. Palun vaadake arve üle, kui ühendus taastub." << 1;
    }

    void contractLinkWithoutAnAnswer()
    {
        QFETCH(QString, loss);
        QFETCH(QString, told);
        QFETCH(int, sent);
        ExtrasSetup s;
        const quint32 id = s.addBill(300.00);
        int edits = 0;
        quint32 contractId = 0;
        BillPayDialog::Extensions extensions;
        // The contract itself is stored without trouble. Only the change of the bill that follows
        // loses its answer, so contractId is known whatever happens to the link.
        extensions.editContract = [&](QWidget *, const Data::Patient &patient, Data::Contract contract) {
            ++edits;
            contract.setPatientId(quint32(patient.id()));
            Data::BillPart part;
            part.setPayDate(QDate(2026, 5, 10));
            part.setPayAmount(300);
            contract.setPList({part});
            s.link.server->run([&](DevServer &server, Store &) { contractId = addStoredContract(server, contract); });
            contract.setContractId(contractId);
            return contract;
        };
        BillPayDialog::installExtensions(extensions);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        // Counts the change requests for bills that reached the server. Other requests of the same
        // type are left out by their action.
        const auto changes = [&s] {
            int count = 0;
            for (const Data::Request &request : s.link.server->requests(Data::BillType))
                count += request.action() == Data::ChangeAction ? 1 : 0;
            return count;
        };
        // Just one of the two is made, and only after the window has loaded its list. Both lose
        // the answer to the bill's change; the second also leaves the reading of the bills
        // unanswered, so the window cannot find out what became of the change.
        std::unique_ptr<DroppedAnswer> dropped;
        std::unique_ptr<LostAnswerAndReread> unread;
        if (loss == QLatin1String("unread"))
            unread = std::make_unique<LostAnswerAndReread>(*s.link.server, *s.link.socket, Data::BillType, Data::BillListType);
        else
            dropped = std::make_unique<DroppedAnswer>(*s.link.server, *s.link.socket, Data::BillType, loss == QLatin1String("kept"));
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("addContract"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(edits, 1);
        QCOMPARE(changes(), sent);
        QStringList boxes;
        for (const RecordingNotifier::Box &box : qAsConst(s.notifier.boxes))
            boxes << box.title + QLatin1Char('|') + box.text;
        if (loss == QLatin1String("dropped")) {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(dropped->asked, QStringList{told});
        } else {
            // When there is nothing to decide the user gets one box. A question comes only where
            // the change is known to be missing, since only then does sending it again make sense.
            QCOMPARE(boxes, QStringList{QStringLiteral("Arve muutmine|") + told});
        }
        // What the server holds: the bill linked once, due when the contract's last part is.
        QCOMPARE(s.stored(id).parameter(QStringLiteral("mContractId")), QString::number(contractId));
        QCOMPARE(s.stored(id).payDate(), QDate(2026, 5, 10));
        if (unread) {
            unread->release();
            QCOMPARE(unread->applied(), 1);
        }
        // Ordinary answers come back before the second press, so what that press shows depends on
        // the bill's state and no longer on the lost answer.
        dropped.reset();
        unread.reset();
        s.notifier.boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(edits, 1);
        // The second press sends no further change. In the "unread" row this matters most: the
        // window could not see its own link earlier and still makes no second contract.
        QCOMPARE(changes(), sent);
        QCOMPARE(s.notifier.boxes.value(0).text, QStringLiteral("Sellele arvele on juba leping koostatud."));
    }

    // ---- the prosthetics bill ----

    // The benefit widget learns its person from the insured-status answer: a pensioner by the
    // answer is entitled to the elevated benefit although the patient is young.
    void benefitPersonFromInsuredStatus_data()
    {
        // The two pension fields hold "Jah" for yes and "Ei" for no. Either of them with "Jah" is
        // enough for the elevated benefit. Without a query there is no answer, and the window goes
        // by the patient record, which gives false here.
        QTest::addColumn<bool>("withQuery");
        QTest::addColumn<QByteArray>("pensioner");
        QTest::addColumn<QByteArray>("tvlPensioner");
        QTest::addColumn<bool>("elevated");
        QTest::newRow("old-age pensioner") << true << QByteArray("Jah") << QByteArray("Ei") << true;
        QTest::newRow("disability pensioner") << true << QByteArray("Ei") << QByteArray("Jah") << true;
        QTest::newRow("neither") << true << QByteArray("Ei") << QByteArray("Ei") << false;
        QTest::newRow("no query: the record alone") << false << QByteArray() << QByteArray() << false;
    }

    // The widget shows the payer's benefit in every firm; its prosthetics limit offers the
    // prosthetics bill only where the firm makes those bills here.
    void benefitShownWithoutProstheticsBills_data()
    {
        QTest::addColumn<bool>("prostheticsBills");
        QTest::newRow("prosthetics bills made here") << true;
        QTest::newRow("no prosthetics bills here") << false;
    }

    void benefitShownWithoutProstheticsBills()
    {
        QFETCH(bool, prostheticsBills);
        ExtrasSetup s;
        s.setFirm("Bills/proteesBillPay", prostheticsBills);
        // Installed before the window is opened, because the window asks for the insured status
        // and builds its widget while opening.
        InsuranceHooks hooks(true);
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        QCOMPARE(hooks.askedCode, QString::fromLatin1(PersonalCode));
        QVERIFY(hooks.query);
        // An answer with no field filled in is enough here: the widget gets its person in both
        // rows, whatever the firm's setting is.
        emit hooks.query->receivedResponse(Data::Response(Data::XteeType, QVariant::fromValue(Data::Injured())));
        QCOMPARE(hooks.persons.size(), 1);
        QVERIFY(hooks.limits);
        // Reports a limit of 300 as the widget would. The check uses isHidden, since the window is
        // not shown and isVisible would be false for its buttons in either case.
        hooks.limits(0, 300, QByteArray());
        QCOMPARE(!dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill"))->isHidden(), prostheticsBills);
    }

    void benefitPersonFromInsuredStatus()
    {
        QFETCH(bool, withQuery);
        QFETCH(QByteArray, pensioner);
        QFETCH(QByteArray, tvlPensioner);
        QFETCH(bool, elevated);
        ExtrasSetup s;
        s.setFirm("Bills/proteesBillPay", true);
        InsuranceHooks hooks(withQuery);
        std::unique_ptr<BillPayDialog> dialog(s.open(0));
        if (withQuery) {
            QCOMPARE(hooks.askedCode, QString::fromLatin1(PersonalCode));
            // Until the answer is in, the widget may not be given a person. Otherwise it could
            // first show the ordinary benefit and then have to correct itself.
            QVERIFY(hooks.persons.isEmpty());
            QVERIFY(hooks.query);
            Data::Injured injured;
            injured.setPensioner(pensioner);
            injured.setTvlPensioner(tvlPensioner);
            emit hooks.query->receivedResponse(Data::Response(Data::XteeType, QVariant::fromValue(injured)));
        }
        // One call in total, with or without a query, so the person is not reported once from the
        // record and again from the answer.
        QCOMPARE(hooks.persons.size(), 1);
        QCOMPARE(hooks.persons.first().first, QString::fromLatin1(PersonalCode));
        QCOMPARE(hooks.persons.first().second, elevated);
    }

    void prostheticsBill_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("benefit");
        QTest::addColumn<bool>("zeroPaid");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("status");
        // The price is the smaller of the rest and the benefit. With 800 - 300 = 500 left, a
        // benefit of 250 gives 250, and one of 900 gives 500 in the next row.
        QTest::newRow("benefit 250") << 800.0 << 300.0 << 250.0 << false << 250.0 << 2;
        QTest::newRow("benefit 900") << 800.0 << 300.0 << 900.0 << false << 500.0 << 2;
        // Status 5 needs two things: nothing left to pay and the firm's setting on. The next row
        // has the same amounts with the setting off and stays at 2.
        QTest::newRow("nothing left, zero paid") << 500.0 << 0.0 << 900.0 << true << 500.0 << 5;
        QTest::newRow("nothing left") << 500.0 << 0.0 << 900.0 << false << 500.0 << 2;
        // A five-figure sum with cents, to show that amounts this large keep their cents on the
        // way through text and back.
        QTest::newRow("share with cents above 10 000") << 12345.67 << 0.0 << 20000.0 << true << 12345.67 << 5;
    }

    // Sales bill 800, 300 paid: the row "5999" is the rest capped by the benefit, the editor's sum
    // by the rest; the closed bill's price comes off the sales bill, which is paid when nothing is
    // left and the firm says so.
    void prostheticsBill()
    {
        QFETCH(double, sum);
        QFETCH(double, paid);
        QFETCH(double, benefit);
        QFETCH(bool, zeroPaid);
        QFETCH(double, price);
        QFETCH(int, status);
        ExtrasSetup s;
        s.setFirm("Bills/zeroPaid", zeroPaid);
        const quint32 id = s.addBill(sum);
        if (paid > 0) {
            Data::Bill sales = s.stored(id);
            Data::BillPayment payment;
            payment.setPaymentId(77);
            payment.setBillId(id);
            payment.setAmount(paid);
            sales.setPayments({payment});
            s.put(sales);
        }
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        QVERIFY(dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill"))->isHidden());
        dialog->HKlimit(0, benefit, QByteArray());
        // A later report of 0 does not wipe out the limit already known: the window still holds
        // the first benefit, and the button stays on view.
        dialog->HKlimit(0, 0, QByteArray());
        QCOMPARE(dialog->prostheticsLimit(), benefit);
        QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill"))->isHidden());
        double limit = 0, rowPrice = 0;
        QByteArray rowCode;
        // Runs in place of the editor. It first notes what the window prepared, the highest sum
        // and the fund row, and then returns the bill closed and with an id, as a finished editor
        // would.
        BillPayDialog::setEditorRun([&](BillDialog &editor) {
            limit = editor.maxBillSum();
            rowCode = editor.fundRows()->rows().value(0).serviceCode();
            rowPrice = editor.fundRows()->rows().value(0).price();
            Data::Bill made = editor.bill();
            made.setRows(editor.fundRows()->rows());
            made.setBillClosed(extrasNow.date());
            made.setStatus(Data::BillStatus(1234, 2));
            return made;
        });
        QSignalSpy paidSignal(dialog.get(), &BillPayDialog::billPaid);
        QStringList asked;
        // Replaces the default choice so that the questions can be counted. The window asks only
        // when the sales bill has become paid.
        BillPayDialog::setChoiceRun([&](QWidget *, const QString &, const QString &text, const QStringList &) {
            asked << text;
            return 2;
        });
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill")), Qt::LeftButton);
        // The editor may go up to the whole rest, 500 in the first row, although the prepared row
        // costs only 250.
        QCOMPARE(limit, sum - paid);
        QCOMPARE(rowCode, QByteArray("5999"));
        QCOMPARE(rowPrice, price);
        const Data::Bill changed = s.stored(id);
        // The price is kept on the sales bill twice, as the parameter "HKd" and as the discount,
        // both as money text such as "250.00".
        QCOMPARE(changed.parameter(QStringLiteral("HKd")), Money::text(Money::toCents(price)));
        QCOMPARE(changed.billDiscount(), Money::text(Money::toCents(price)).toLatin1());
        // The price comes off the sum, not off the rest: 800 - 250 = 550 in the first row. The 300
        // already paid stays on the bill as a payment.
        QCOMPARE(changed.billPatientPaid(), sum - price);
        QCOMPARE(changed.status().status(), status);
        QCOMPARE(asked.size(), status == 5 ? 1 : 0);
        QCOMPARE(paidSignal.size(), status == 5 ? 1 : 0);
        // The listeners read the paid bills by id: the sales bill, not a fixed 1.
        if (status == 5)
            QCOMPARE(paidSignal.first().at(1).value<QList<int>>(), QList<int>{int(id)});
    }

    // Without a chosen sales bill the firm may ask for one; two are too many.
    void prostheticsRefusals()
    {
        ExtrasSetup s;
        s.addBill(100.00);
        s.addBill(200.00);
        s.setFirm("Bills/proteesBillSales", true);
        // Opening chooses both bills by itself, which gives the first refusal without a click in
        // the list.
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        dialog->HKlimit(0, 100, QByteArray());
        int runs = 0;
        BillPayDialog::setEditorRun([&](BillDialog &editor) {
            ++runs;
            return editor.bill();
        });
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Valitud on rohkem kui üks müügiarve!"));
        // With nothing chosen the firm's setting comes into play. It asks for exactly one sales
        // bill, so the second refusal has its own text.
        dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"))->clearSelection();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Valitud peab olema üks müügiarve!"));
        QCOMPARE(s.notifier.boxes.last().title, QStringLiteral("Proteesi arve koostamine"));
        // Both refusals come before the editor is opened, so no unfinished bill is left behind.
        QCOMPARE(runs, 0);
    }

    // The window after a bill paid by the benefit and the card and a gift card redeemed: every
    // button of its rows within the window, the payments listed, the gift-card box drawn.
    void picture()
    {
        ExtrasSetup s;
        TerminalThread terminal;
        s.setFirm("Modules/terminalIngenico", true);
        s.setFirm("Modules/giftCard", true);
        s.setFirm("Modules/giftCardPatient", QString::number(CardHolderId));
        BillPayDialog::Extensions extensions;
        extensions.sellGiftCard = [](QWidget *, const Data::BillPayment &, const std::function<void()> &) {};
        extensions.editContract = [](QWidget *, const Data::Patient &, const Data::Contract &) { return Data::Contract(); };
        BillPayDialog::installExtensions(extensions);
        const quint32 bill = s.addBill(50.00, {{"A1", 2.0}});
        s.addBill(12.40, {{"A2", 1.0}});
        s.addCard(QStringLiteral("321"), QStringLiteral("31.12.2026"));
        std::unique_ptr<BillPayDialog> dialog(s.open(2));
        dialog->resize(908, 801);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"));
        view->clearSelection();
        // Chooses the first row and, if that is not the 50.00 bill, the second one instead. With
        // two bills in the list it must be one of them.
        view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (view->model()->index(0, 0).data().toUInt() != bill) {
            view->clearSelection();
            view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ExtrasSetup::chooseStebby(dialog.get());
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "patientAmount"), QStringLiteral("30.00"));
        dialog->findChild<QRadioButton *>(QStringLiteral("methodCard_2"))->click();
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->saving());
        QTRY_COMPARE(ExtrasSetup::kinds(s.stored(bill).payments()), (QStringList{"5:30.00", "2:20.00"}));
        BillPayDialog::setGiftCardBoxRun([](QMessageBox &box) {
            box.findChild<QTableWidget *>(QStringLiteral("giftCardTable"))->selectAll();
            return int(QMessageBox::Save);
        });
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("checkGiftCard")), Qt::LeftButton);
        auto *payments = dialog->findChild<QTreeView *>(QStringLiteral("viewPayments"));
        // Two payments of the bill, benefit and card, and the redeemed gift card as a prepayment
        // make three rows. The 25.00 in the debt field below is the card's default amount in
        // addCard.
        QTRY_COMPARE(payments->model()->rowCount(), 3);
        QTRY_COMPARE(ExtrasSetup::text(dialog.get(), "debt"), QStringLiteral("25.00"));
        // Applies pending layout changes at once, so that the picture and the positions measured
        // below belong to the same state.
        dialog->layout()->activate();
        const QImage shot = dialog->grab().toImage();
        for (const char *name : {"checkStebby_tb", "btnSave", "btnSaveEmail", "addContract", "buttonAddBill", "btnCancel",
                                 "addGiftCard", "checkGiftCard"}) {
            auto *button = dialog->findChild<QToolButton *>(QLatin1String(name));
            // Positions are turned into coordinates of the whole window, since the buttons sit in
            // nested boxes. A button has to lie fully inside the window and may not be narrower
            // than its text needs.
            const QRect area(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QVERIFY2(QRect(QPoint(0, 0), dialog->size()).contains(area), name);
            QVERIFY2(area.width() >= button->sizeHint().width(), name);
        }
        auto *gift = dialog->findChild<QGroupBox *>(QStringLiteral("boxGiftCard"));
        const QRect giftArea(gift->mapTo(dialog.get(), QPoint(0, 0)), gift->size());
        // Every third pixel in both directions is enough to tell a drawn box from an empty area:
        // more than four different colours must be found.
        QSet<QRgb> colours;
        for (int y = giftArea.top(); y < giftArea.bottom(); y += 3) {
            for (int x = giftArea.left(); x < giftArea.right(); x += 3)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY(colours.size() > 4);
        // The picture is saved only when this variable names a folder. Without it the test still
        // checks everything else and leaves no file behind.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QStringLiteral("/billpay-extensions.png")));
    }

    // Without a chosen sales bill (and the firm not asking for one) the prosthetics bill costs 0
    // and changes no bill; the goods bill opens as a new goods bill.
    void billsWithoutSalesBill()
    {
        ExtrasSetup s;
        const quint32 id = s.addBill(100.00);
        std::unique_ptr<BillPayDialog> dialog(s.open(1));
        dialog->HKlimit(0, 300, QByteArray());
        // The only bill was chosen automatically on opening, so the choice is taken back to get a
        // window without a sales bill.
        dialog->findChild<QTreeView *>(QStringLiteral("unpaidView"))->clearSelection();
        QList<Data::Bill> opened;
        double limit = -1;
        BillPayDialog::setEditorRun([&](BillDialog &editor) {
            opened << editor.bill();
            // The same replacement serves both buttons. The first opening is the prosthetics bill,
            // which is returned closed with its rows; the second is the goods bill, which goes
            // back unchanged.
            if (editor.fundRows() && opened.size() == 1) {
                limit = editor.maxBillSum();
                Data::Bill made = editor.bill();
                made.setRows(editor.fundRows()->rows());
                made.setBillClosed(extrasNow.date());
                made.setStatus(Data::BillStatus(1, 2));
                return made;
            }
            return editor.bill();
        });
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("buttonProteesBill")), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().payor(), Data::Bill::HealthInsuranceFundPayor);
        QCOMPARE(opened.first().diagnosis(1).value("K08.1"), QByteArray("-"));
        // limit started at -1, so 0 here was really set by the window: with no sales bill there is
        // no rest to take the price from.
        QCOMPARE(limit, 0.0);
        // The sales bill, though listed, was not chosen and therefore keeps its share of 100.00
        // and gets no "HKd" entry.
        QCOMPARE(s.stored(id).billPatientPaid(), 100.0);
        QCOMPARE(s.stored(id).parameter(QStringLiteral("HKd")), QString());
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("buttonAddBill")), Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().type(), 2);
    }

private:
    // Lives as long as the test object and removes its directory when destroyed, so the settings
    // written during the run go with it.
    QTemporaryDir m_settings;
};

} // namespace

// Supplies main with a QApplication, which the widgets need, and runs the slots in order. The moc
// output is included below because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(BillPayExtrasTest)
#include "tst_billpayextras.moc"
