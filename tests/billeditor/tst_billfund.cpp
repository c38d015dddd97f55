// The bill editor's exchange with the Health Insurance Fund against the stand-in (sending a
// benefit bill over X-tee or signed with the ID card, the answers of sending, cancelling and
// checking a bill, the summary-bill query), spreading a reimbursed sum, reference numbers, the
// corrections menu of a stored bill and the bill's e-mail.

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billmessage.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/kit/questions.h"
#include "client/src/patients/searchpatientedit.h"
#include "data/stream/requesttype.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/fundexchange.h"
#include "devserver/patients.h"
#include "devserver/xtee.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QApplication>
#include <QDateEdit>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSslCertificate>
#include <QTimer>

namespace {

// Runs the bill editor against a test server in the same process and compares what the user was
// told with what the server stored. One FundShared, built before the first test, holds the link,
// the login, the model and the fake ID card for the whole run; a Setup at the start of a test puts
// its changeable parts back to known values. The usual path is storeFundBill to place a bill and
// choose the Fund's answer, open to show an editor on it, a call into the editor, then stored to
// read the server's copy. Boxes land in the notifier, questions in FundAnswers and card prompts in
// FundShared, so nothing waits for a person. The server keeps its bills and request log between
// tests, which is why tests use fresh bill ids and count requests from a remembered position.
const quint32 FundUserId = 7;

// Reads a whole file from the test server's certificate folder. A file that cannot be opened gives
// an empty array here, without a failed check at this point.
QByteArray certsFile(const char *name)
{
    QFile file(QDir(DevServerThread::certificateFolder()).filePath(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The ID card of the demo person: signs with the person's key when the PIN is right.
class FakeCard : public IdCardSigner
{
public:
    // The same key file is given to the server's X-tee relay in FundShared, so a signature made
    // here belongs to the person the server knows.
    QByteArray key = certsFile("person.key");
    QString goodPin = QStringLiteral("1234");
    // Holds the data of each successful signing, oldest first. The card is shared by all tests, so
    // a test that counts signings clears this list beforehand.
    QList<QByteArray> signedData;

    int cardKind() const override { return 1; }
    // Ignores the slot, key and algorithm arguments and decides on the PIN alone. The status words
    // follow the smart card standard: 9000 is success, 63C2 a failed PIN check with two tries
    // left. The number of tries does not run down here, so a wrong PIN can be repeated without
    // blocking the card.
    IdCardSignature sign(int, int, const QString &pin, const QByteArray &data, QSsl::KeyAlgorithm) override
    {
        IdCardSignature result;
        if (pin != goodPin) {
            result.statusWord = "63C2";
            return result;
        }
        // Reached only after the PIN matched, so a wrong PIN leaves no trace in the list and an
        // empty list means that nothing was signed.
        signedData << data;
        result.statusWord = "9000";
        result.signature = signDigest(key, data);
        return result;
    }
};

// Builds a bill row with just the values that decide its worth: price times coefficient times
// quantity. The coefficient stays text, as in the bill itself, so a test can also pass one that is
// no number.
Data::BillRow fundRow(const QByteArray &code, double price, double quantity, const QByteArray &coefficient = "1.00")
{
    Data::BillRow r;
    r.setServiceCode(code);
    r.setPrice(price);
    r.setAmount(quantity);
    r.setMultiplier2(coefficient);
    return r;
}

// Answers every question with the given button and keeps what was asked.
struct FundAnswers
{
    // Question texts in the order they were put; an empty list shows that the editor decided
    // without asking.
    QStringList asked;
    QMessageBox::StandardButton reply;

    explicit FundAnswers(QMessageBox::StandardButton answer = QMessageBox::Yes) : reply(answer)
    {
        // The callback holds this object's address, so a FundAnswers has to stay where it was
        // created while it is installed. The offered buttons and the default button are ignored:
        // the reply is given even if the question did not offer it.
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked << text;
            return reply;
        });
    }
    // Takes the callback out again before the object it points to disappears; otherwise a question
    // in a later test would write into a dead list.
    ~FundAnswers() { Questions::setAsk(Questions::Ask()); }
};

// The surroundings that are too slow to build for each test. Members are built from top to bottom
// and destroyed in reverse, so the model goes before the link and the link before the cache
// database.
struct FundShared
{
    CacheDatabase cache;
    LinkFixture link;
    // Created in the constructor's body rather than as a plain member, because it has to wait
    // until the login has succeeded.
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    FakeCard card;
    // Read through the session's authType callback at the time of the call, so a test switches
    // between card and password login by assigning to it.
    int method = Data::IdCardAuthMethod;
    // PINs to be entered, used up from the front. When the list is empty the prompt gets an empty
    // string, which is how a test plays a user who cancels.
    QStringList pins;
    QStringList prompts;
    // The file holds PEM text while the session is given the certificate as DER bytes, hence the
    // conversion.
    QByteArray certificate = QSslCertificate(certsFile("person.crt"), QSsl::Pem).toDer();

    // Order matters: the user and the server's handlers have to exist before the client connects
    // and logs in, and the model is made after that. A failed QVERIFY returns from the constructor
    // at once; it counts against initTestCase, and QtTest then runs none of the test functions.
    FundShared()
    {
        ModelFixture::billEditorTables();
        link.addUser(FundUserId, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
            installXtee(server);
            // Gives the relay the demo person's key, the one FakeCard signs with, so that the
            // server can check signatures from the card.
            XteeRelay::of(server)->setPersonKey(certsFile("person.key"));
            installBillEditorData(server);
            installBills(server);
            installFundExchange(server);
        });
        link.host.serverTime = QDateTime::currentDateTime();
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // The login is answered asynchronously. Waiting for the user id as well as for the
        // authorized state makes sure that the user's data has arrived before the model is built.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == FundUserId; }));
        model = std::make_unique<Model>();
        // The callbacks capture this and read the members when called, not now. That lets tests
        // change the method, the PINs or the card's log later, and it requires the FundShared
        // object to live as long as the session is in use.
        XteeSession session;
        session.authType = [this] { return method; };
        session.signerCertificate = [this] { return certificate; };
        session.signer = [this]() -> IdCardSigner * { return &card; };
        session.askPin = [this](QWidget *, const QString &prompt) {
            prompts << prompt;
            // The prompt is recorded before the PIN is looked up, so a cancelled prompt is counted
            // too.
            return pins.isEmpty() ? QString() : pins.takeFirst();
        };
        XteeSession::install(session);
    }
};

// Set between initTestCase and cleanupTestCase and null outside them. It is a pointer because
// building a FundShared needs the running application and the registered data types, which do not
// exist when globals are initialised.
FundShared *fundShared = nullptr;

// Per-test state: the constructor resets what an earlier test may have changed, the destructor
// removes the hooks. Tests declare it before their editors, so it is destroyed after them. The
// references below are taken from fundShared, which therefore has to exist first.
struct Setup
{
    LinkFixture &link = fundShared->link;
    RecordingNotifier &notifier = fundShared->notifier;

    // The defaults give a manager in a clinic with its own X-tee link. With xtee false the two
    // settings are missing and benefit bills take the other way, signed with the ID card.
    explicit Setup(qint32 level = Data::User::ManagerLevel, bool xtee = true)
    {
        notifier.boxes.clear();
        fundShared->prompts.clear();
        fundShared->pins.clear();
        fundShared->method = Data::IdCardAuthMethod;
        // The host's values are guarded by its mutex. The lock is held until the constructor ends,
        // so the user, the clinic and the settings change together.
        QMutexLocker lock(&link.host.mutex);
        // Drops everything earlier tests put in with setFirm. It follows that setFirm has to be
        // called after the Setup is built, not before.
        link.host.serverValues.clear();
        if (xtee) {
            link.host.serverValues.insert("Xtee/useXtee", true);
            link.host.serverValues.insert("Xtee/oid", QStringLiteral("1.3.6.1.4.1"));
        }
        link.host.currentUser.setId(FundUserId);
        link.host.currentUser.setLevel(level);
        // This personal code comes back as the "user" parameter of the signed requests, where
        // benefitBillSignedWithTheCard checks it.
        link.host.currentUser.setSsid("48001010005");
        Data::Clinic clinic;
        clinic.setId(2);
        link.host.currentClinic = clinic;
    }
    // Hooks installed by a test often refer to its local lists; replacing them with empty ones
    // keeps such references from being used by the next test.
    ~Setup() { BillHooks::install(BillHooks()); }

    // Adds or replaces one setting of the firm under the host's lock. It lasts until the next
    // Setup clears the settings.
    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&link.host.mutex);
        link.host.serverValues.insert(key, value);
    }

    // A Fund bill the stand-in stores, with the given status, outcome and parameters.
    Data::Bill storeFundBill(int status, FundExchange::Outcome outcome, const QMap<QString, QString> &parameters = {},
                             const QByteArray &type = "33")
    {
        Data::Bill bill;
        bill.setType(Data::Bill::FundBill);
        bill.setPayor(Data::Bill::HealthInsuranceFundPayor);
        bill.setSerialNo("H1");
        bill.setAppType(type);
        // Keeps type and profile in step: type 31 goes with A67, the others used here with A66.
        bill.setAppProfile(type == "31" ? "A67" : "A66");
        bill.setBillStarted(QDate::currentDate());
        bill.setBillClosed(QDate::currentDate());
        // Two rows of 50 make the bill's sum of 100. The checks count on this: when the Fund
        // grants 90, the rows have to become 50 and 40.
        bill.setRows({fundRow("7001", 50, 1), fundRow("7002", 50, 1)});
        bill.setBillSum(100);
        Data::StringMap marks;
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            marks.insert(it.key(), it.value());
        bill.setParameters(marks);
        // The work is done inside run, and the bill captured by reference gets its id, number and
        // status there. The caller's copy is complete once run has returned.
        link.server->run([&](DevServer &server, Store &) {
            BillBook *book = BillBook::of(server);
            quint32 id = 1000;
            // Takes the next id above the highest in the book and never one below 1000: with 1000
            // and 1001 stored, the new bill becomes 1002. The book is not emptied between tests,
            // so this keeps one test's bill from replacing another's.
            for (const Data::Bill &b : book->bills())
                id = qMax(id, b.billId() + 1);
            bill.setBillId(id);
            bill.setBillNo(QByteArray::number(id));
            // The status carries the bill's id itself, so it can be set only after the id is
            // known.
            bill.setStatus(Data::BillStatus(id, status));
            book->put(bill);
            // The answer is chosen per bill id, so two bills in one test can get different
            // answers, as in cancellingAtTheFund.
            FundExchange::of(server)->outcomes.insert(id, outcome);
        });
        return bill;
    }

    // Reads the bill from the server's book, not from the editor, so the checks see what really
    // was saved. The result is filled by reference, which works because run returns after the
    // function has been carried out.
    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // Opens an editor with a visit that has only the bill's type and profile and no patient. Tests
    // that need the patient build their BillDialog themselves.
    std::unique_ptr<BillDialog> open(const Data::Bill &bill)
    {
        Data::Appoint visit;
        visit.setAppType(quint8(bill.appType().toInt()));
        visit.setAppProfile(bill.appProfile());
        auto editor = std::make_unique<BillDialog>(visit, bill, true, false);
        // The window has to be shown, because the tests use isVisible afterwards to tell whether
        // the editor closed itself.
        editor->show();
        return editor;
    }

    // Gives each box as "title|text", so one comparison covers both the wording and the number of
    // boxes.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : notifier.boxes)
            texts << box.title + QLatin1Char('|') + box.text;
        return texts;
    }

    // Waits for at least this many boxes counted since the list was last cleared, not for new
    // ones: after a first box, a second is awaited with 2.
    bool waitForBoxes(int count) const
    {
        return LinkFixture::waitFor([&] { return notifier.boxes.size() >= count; });
    }
};

// An adult's treatment visit of profile A66, its patient fetched whole.
Data::Appoint benefitVisit()
{
    Data::Appoint visit;
    visit.setAppType(33);
    visit.setAppProfile("A66");
    visit.setAppDate(QDate::currentDate());
    Data::Patient patient;
    patient.setCommonId(41);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode("38001085718");
    patient.setBirthDate(QDate(1980, 1, 8));
    // Marks the patient as already complete.
    patient.setFetchType(Data::Patient::FetchType(2));
    visit.setAppPat(patient);
    return visit;
}

// Fills and confirms the next correction box; `fill` gets the box.
void confirmNextBox(const std::function<void(QMessageBox *)> &fill, bool ok = true)
{
    // Call this before the code that opens the box. The timer cannot fire until an event loop
    // runs, and that is the loop of the modal box, which holds up the caller until somebody closes
    // it. The arguments are captured by value because this function has returned by then.
    QTimer::singleShot(0, [fill, ok] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // When no message box is the active modal widget, nothing is filled in and nothing is
        // closed.
        if (!box)
            return;
        if (fill)
            fill(box);
        // Ends the box with the given result code without a click on a button, after the fields
        // have been filled.
        box->done(ok ? QMessageBox::Ok : QMessageBox::Cancel);
    });
}

// The stand-in's answer to one query of the Fund's overlay, as the editor's overlay would get it.
Data::Response fundReply(QWidget *parent, int xteeAction, int mispAction, const QByteArray &ssid, const QVariant &data)
{
    MispXteeDialog frame(QString(), parent);
    // The spy is attached before the request is sent, so a quick answer cannot be missed.
    QSignalSpy spy(&frame, &MispXteeDialog::receivedResponse);
    frame.setService(xteeAction, mispAction, ssid, data);
    frame.sendRequest(true);
    LinkFixture::waitFor([&] { return spy.count() > 0; });
    // Takes the first argument of the first signal. If no answer came in time, both value calls
    // fall back to empty ones and the result is a default-constructed response.
    return spy.value(0).value(0).value<Data::Response>();
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending runs once for each row, fetching
// the columns by name. A failed check leaves the function at once, so clean-up that later tests
// need sits in destructors or comes before the checks.
class TestBillFund : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The types are registered before the link is built, since answers carry them inside
        // variants and through signals.
        Data::registerTypes();
        fundShared = new FundShared;
    }

    void cleanupTestCase()
    {
        delete fundShared;
        // Cleared so that the pointer does not outlive the object it named.
        fundShared = nullptr;
    }

    // ---- amounts ----

    void spreadingAReimbursedSum_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<QByteArray>>("coefficients");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QList<double>>("expected");
        // The sum fills the rows from the top: the first keeps its 50, and the remaining 20 become
        // the price of the second.
        QTest::newRow("50 + 50 with 70") << QList<double>{50, 50} << QList<double>{1, 1} << QList<QByteArray>{"1.00", "1.00"} << 70.0
                                         << QList<double>{50, 20};
        // The price is for one unit, so 40 spread over a quantity of 2 gives 20.
        QTest::newRow("2 x 30 with 40") << QList<double>{30} << QList<double>{2} << QList<QByteArray>{"1.00"} << 40.0
                                        << QList<double>{20};
        // The row is worth 100 * 0.40 = 40, more than the 30 granted. The price is therefore 30 /
        // 0.40 = 75, while the coefficient stays.
        QTest::newRow("coefficient 0.4 with 30") << QList<double>{100} << QList<double>{1} << QList<QByteArray>{"0.40"} << 30.0
                                                 << QList<double>{75};
        QTest::newRow("sum 0") << QList<double>{50, 50} << QList<double>{1, 1} << QList<QByteArray>{"1.00", "1.00"} << 0.0
                               << QList<double>{0, 0};
        // Prices are cut but never raised: the rows are worth 100, so a sum of 500 leaves both at
        // 50.
        QTest::newRow("sum above the rows") << QList<double>{50, 50} << QList<double>{1, 1} << QList<QByteArray>{"1.00", "1.00"}
                                            << 500.0 << QList<double>{50, 50};
        // A coefficient that cannot be read counts as 1, so the first row takes 50 of the 60 and
        // leaves 10.
        QTest::newRow("a coefficient that is no number") << QList<double>{50, 50} << QList<double>{1, 1}
                                                         << QList<QByteArray>{"x", "1.00"} << 60.0 << QList<double>{50, 10};
        // The negative row keeps its price and neither uses up nor adds to the sum, so the second
        // row gets the full 40.
        QTest::newRow("a negative row counts 0") << QList<double>{-20, 50} << QList<double>{1, 1}
                                                 << QList<QByteArray>{"1.00", "1.00"} << 40.0 << QList<double>{-20, 40};
    }

    void spreadingAReimbursedSum()
    {
        QFETCH(QList<double>, prices);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<QByteArray>, coefficients);
        QFETCH(double, sum);
        QFETCH(QList<double>, expected);
        Data::BillRowList rows;
        for (int i = 0; i < prices.size(); ++i)
            rows << fundRow("1", prices.at(i), quantities.at(i), coefficients.at(i));
        const Data::BillRowList spread = spreadFundSum(rows, sum);
        QList<double> got;
        double total = 0;
        for (const Data::BillRow &r : spread) {
            got << r.price();
            const double c = r.multiplier2().toDouble();
            total += qMax(0.0, r.price() * (c == 0 ? 1 : c)) * r.amount();
        }
        QCOMPARE(got, expected);
        // Adding the rows up again has to give the sum back. The row with 500 is left out, because
        // bills worth 100 cannot reach it, and a list that starts with a negative price is
        // excused.
        if (sum < 100)
            QVERIFY2(qAbs(total - sum) < 1e-9 || prices.first() < 0, qPrintable(QString::number(total)));
    }

    void referenceNumbers_data()
    {
        QTest::addColumn<bool>("fromBill");
        QTest::addColumn<int>("least");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<int>("patient");
        QTest::addColumn<QString>("expected");
        // The last digit completes the 7-3-1 weighting of Estonian reference numbers, counted from
        // the right: 3*7 + 2*3 + 1*1 = 28, and 2 more make 30, so 123 becomes 1232. The patient's
        // id 5 plays no part when the number is made from the bill.
        QTest::newRow("base 123") << true << 0 << QByteArray("123") << 5 << "1232";
        // Padded in front, as every other reference of the patient (messages, contracts) is.
        QTest::newRow("patient, least 8") << false << 8 << QByteArray("260157") << 1234 << "00012344";
        // With the setting off, the bill's number is ignored and the patient's id is used: 4*7 +
        // 3*3 + 2*1 + 1*7 = 46, so the check digit is 4.
        QTest::newRow("patient, no least") << false << 0 << QByteArray("260157") << 1234 << "12344";
        // The two literals join into 260157, as a prefix and a number do on a bill. The least
        // length of 12 does not apply to a number made from the bill, so the result keeps its 7
        // digits.
        QTest::newRow("prefix 26 and 0157") << true << 12 << QByteArray("26" "0157") << 1234 << "2601575";
    }

    void referenceNumbers()
    {
        QFETCH(bool, fromBill);
        QFETCH(int, least);
        QFETCH(QByteArray, base);
        QFETCH(int, patient);
        QFETCH(QString, expected);
        Setup s;
        // Both settings are read during the call below, so they have to be in place before it, and
        // after the Setup that clears them.
        s.setFirm("Bills/refNoBill", fromBill);
        s.setFirm("Bills/patRefNoMinLength", least);
        QCOMPARE(BillDialog::referenceNumber(base, patient), expected);
    }

    void summaryQueryData_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("order");
        // The query number is the series followed directly by the bill number: H1 and 2045 give
        // H12045.
        QTest::newRow("treatment") << QByteArray("H1") << QByteArray("A66") << "H12045" << "ZH";
        QTest::newRow("prosthetics, no series") << QByteArray() << QByteArray("A67") << "2045" << "ZP";
        // An empty profile is treated like prosthetics: of these three rows only A66 gives ZH.
        QTest::newRow("no profile") << QByteArray("H1") << QByteArray() << "H12045" << "ZP";
    }

    void summaryQueryData()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, profile);
        QFETCH(QString, number);
        QFETCH(QString, order);
        Data::Bill bill;
        bill.setSerialNo(serial);
        bill.setBillNo("2045");
        bill.setAppProfile(profile);
        bill.setBillStarted(QDate(2024, 3, 7));
        // Needs neither a Setup nor an editor, as the query is made from the bill alone.
        const Data::StringMap query = BillDialog::summaryQuery(bill);
        QCOMPARE(query.value(QStringLiteral("billno")), number);
        QCOMPARE(query.value(QStringLiteral("orderType")), order);
        QCOMPARE(query.value(QStringLiteral("dateFrom")), QStringLiteral("2024-03-07"));
    }

    // ---- the benefit bill ----

    void benefitBillOverXtee_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        // An accepted bill goes from status 2 to 7, and the box names the whole 100 as reimbursed.
        QTest::newRow("accepted") << int(FundExchange::Accepted) << true << 7
                                  << "Arve salvestamine|Arve saatmine Tervisekassasse õnnestus!\nHüvitatav summa: 100.00";
        // All faults of the answer are listed, each on its own line, and the bill keeps status 2.
        QTest::newRow("two faults") << int(FundExchange::Refused) << false << 2
                                    << "Arve salvestamine|Arve saatmine Tervisekassasse ebaõnnestus:\n\n"
                                       "ZHY01 - Isikul puudub hüvitise jääk\nZHY02 - Teenuse kood on vale";
        // Counts as sent, although the Fund took nothing new: what matters is that the bill is
        // there.
        QTest::newRow("already at the Fund") << int(FundExchange::AlreadyThere) << true << 7
                                             << "Arve salvestamine|Kuna selle numbriga arve on juba varem Tervisekassasse "
                                                "edastatud, siis märgitakse see ka Zuvelos edastatuks!";
        // The bill may or may not have arrived, so it is neither marked sent nor reported as
        // refused; the user is told to check its state.
        QTest::newRow("no reply document") << int(FundExchange::NoContent) << false << 2
                                           << "Arve salvestamine|Tervisekassa vastust ei õnnestunud lugeda. Arve on salvestatud, "
                                              "kuid edastatuks märkimata.\nPalun kontrollige arve seisu tegevusega \"Kontrolli "
                                              "arve staatust Tervisekassast\".";
    }

    void benefitBillOverXtee()
    {
        QFETCH(int, outcome);
        QFETCH(bool, sent);
        QFETCH(int, status);
        QFETCH(QString, box);
        Setup s;
        FundAnswers yes;
        const Data::Bill bill = s.storeFundBill(2, FundExchange::Outcome(outcome));
        auto editor = s.open(bill);
        // The request log covers the whole run. Its length before the call is the index of the
        // first request that the call makes.
        const int asked = s.link.server->requests(Data::XteeType).size();
        QCOMPARE(editor->sendBenefitBill(bill), sent);
        QCOMPARE(yes.asked, QStringList{QStringLiteral("Kas edastame selle arve Tervisekassasse?")});
        const Data::Request request = s.link.server->requests(Data::XteeType).value(asked);
        QCOMPARE(request.parameter(QStringLiteral("action")).toInt(), 34);
        QCOMPARE(request.parameter(QStringLiteral("list")).toString(), QStringLiteral("HKbill"));
        QCOMPARE(s.boxTexts().value(0), box);
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), status);
        // A bill that was not sent has no "xtee" parameter at all, which reads as an empty string.
        QCOMPARE(now.parameter(QStringLiteral("xtee")), sent ? QStringLiteral("1") : QString());
        // A refusal lets the next save store and send the bill again; an unread reply does not.
        QCOMPARE(editor->fundBillStored(), outcome != FundExchange::Refused);
    }

    void benefitBillSignedWithTheCard()
    {
        // Without the X-tee settings the bill has to be signed. Type 31 makes it a prosthetics
        // bill, hence the title of the first box.
        Setup s(Data::User::ManagerLevel, false);
        const Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted, {}, "31");
        auto editor = s.open(bill);

        // A password login cannot sign.
        fundShared->method = 1;
        QVERIFY(!editor->sendBenefitBill(bill));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Proteesiarve salvestamine|Proteesiarve saatmiseks Tervisekassasse "
                                                          "tuleb Zuvelo programmi siseneda ID kaardiga!")});
        fundShared->method = Data::IdCardAuthMethod;

        // The PIN asked is cancelled: nothing is signed or marked.
        s.notifier.boxes.clear();
        // The list of PINs is empty, so the prompt comes back as cancelled. That is the user's own
        // choice and brings no box.
        QVERIFY(!editor->sendBenefitBill(bill));
        QVERIFY(s.notifier.boxes.isEmpty());
        // Exactly one prompt after two attempts: the attempt with the password login was turned
        // away before any PIN was asked.
        QCOMPARE(fundShared->prompts.size(), 1);
        // Before entering the PIN the signer has to see what is being signed: the number with its
        // series, the sum and the receiver.
        QVERIFY2(fundShared->prompts.first().contains(QString::fromUtf8(bill.serialNo() + bill.billNo()))
                     && fundShared->prompts.first().contains(QStringLiteral("100.00"))
                     && fundShared->prompts.first().contains(QStringLiteral("Tervisekassa")),
                 qPrintable(fundShared->prompts.first()));

        // A wrong PIN.
        fundShared->pins = QStringList{QStringLiteral("0000")};
        QVERIFY(!editor->sendBenefitBill(bill));
        // The only box so far, which confirms again that cancelling stayed silent.
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve salvestamine|Vale PIN kood!")});
        QCOMPARE(s.stored(bill.billId()).status().status(), 2);

        // The right PIN signs the stand-in's 20-byte digest, which it checks against the card.
        s.notifier.boxes.clear();
        fundShared->card.signedData.clear();
        fundShared->pins = QStringList{QStringLiteral("1234")};
        // Taken just before the successful attempt, as the cancelled and the wrong PIN may have
        // left requests in the log.
        const int asked = s.link.server->requests(Data::MISPType).size();
        QVERIFY(editor->sendBenefitBill(bill));
        QCOMPARE(fundShared->card.signedData.size(), 1);
        QCOMPARE(fundShared->card.signedData.first().size(), 20);
        const QList<Data::Request> calls = s.link.server->requests(Data::MISPType).mid(asked);
        // One sending takes two requests: action 7, whose answer brings the data to sign, and then
        // action 2. The PIN is asked between them.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).parameter(QStringLiteral("action")).toInt(), 7);
        QCOMPARE(calls.at(1).parameter(QStringLiteral("action")).toInt(), 2);
        QCOMPARE(calls.at(0).parameter(QStringLiteral("user")).toByteArray(), QByteArray("48001010005"));
        QCOMPARE(s.stored(bill.billId()).status().status(), 7);
    }

    void aBlobThatIsNoDigestIsNotSigned()
    {
        Setup s(Data::User::ManagerLevel, false);
        const Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        auto editor = s.open(bill);
        DevServer::Handler before;
        s.link.server->run([&](DevServer &server, Store &) {
            // Keeps the server's own handler so that it can be put back later; for now every
            // request of this type gets the answer below.
            before = server.takeOver(Data::MISPType);
            DevServer *self = &server;
            server.setHandler(Data::MISPType, [self](ServerSession *session, const Data::Request &request) {
                Data::Response response = answerTo(request);
                // One byte longer than the 20 bytes of a digest, and otherwise well-formed base64,
                // so the length alone has to give it away.
                response.setData(QByteArray(21, '\x07').toBase64());
                self->answer(session, response);
            });
        });
        // The right PIN lies ready, so the refusal cannot come from the card.
        fundShared->pins = QStringList{QStringLiteral("1234")};
        fundShared->card.signedData.clear();
        QVERIFY(!editor->sendBenefitBill(bill));
        // Put back before the remaining checks: a failed check leaves the function, and later
        // tests use the same server.
        s.link.server->run([&](DevServer &server, Store &) { server.setHandler(Data::MISPType, before); });
        QVERIFY(fundShared->card.signedData.isEmpty());
        // The length is checked before the PIN is asked, so the user is not troubled for something
        // that will not be signed.
        QVERIFY(fundShared->prompts.isEmpty());
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve salvestamine|Tervisekassa allkirjastatav andmeplokk ei ole räsi. "
                                                          "Arvet ei allkirjastatud.")});
    }

    void reimbursedBenefitMovesToThePatientBill()
    {
        Setup s;
        FundAnswers yes;
        // The Fund's answer for this bill will grant 90 of its 100.
        const Data::Bill bill = s.storeFundBill(2, FundExchange::SumDiffers);
        Data::Bill fresh;
        fresh.setType(Data::Bill::FundBill);
        fresh.setPayor(Data::Bill::HealthInsuranceFundPayor);
        // The editor is opened on a new bill without an id and with a full patient, while the bill
        // being sent is the stored one passed to sendBenefitBill.
        auto editor = std::make_unique<BillDialog>(benefitVisit(), fresh, true, false);
        editor->show();
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join(QLatin1Char('|'))));
        // The first limits count; once both are known later answers change nothing.
        editor->HKlimit(200, 100, "TAVA");
        editor->HKlimit(300, 50, "KORGE");
        QCOMPARE(editor->treatmentLimit(), 200.0);
        QCOMPARE(editor->prostheticsLimit(), 100.0);

        QVERIFY(editor->sendBenefitBill(bill));
        QVERIFY2(s.boxTexts().value(0).endsWith(QStringLiteral("Hüvitatav summa: 90.00")), qPrintable(s.boxTexts().join(QLatin1Char('|'))));
        // The Fund bill is cut to the Fund's sum and marked sent.
        const Data::Bill sent = s.stored(bill.billId());
        QCOMPARE(sent.status().status(), 7);
        QCOMPARE(sent.billSum(), 90.0);
        QCOMPARE(sent.rows().at(0).price(), 50.0);
        // The cut falls on the end of the list: 90 less the first row's 50 leaves 40.
        QCOMPARE(sent.rows().at(1).price(), 40.0);
        // Its services moved to the patient bill, the Fund's part as its discount.
        BillsRowModel *cash = editor->patientRows();
        QVERIFY(cash);
        QCOMPARE(cash->rowCount(), 2);
        for (const Data::BillRow &r : cash->rows())
            QCOMPARE(r.parameters().value(QStringLiteral("HK")), QStringLiteral("true"));
        QCOMPARE(editor->form().editDiscountText->text(), QStringLiteral("Hambaravi hüvitis"));
        // The patient bill takes over the services at full value, and the 90 paid by the Fund is
        // taken off as a discount.
        QCOMPARE(editor->form().patientDiscount->text(), QStringLiteral("90"));
        // What remains of the treatment limit: 200 less the 90 just used.
        QCOMPARE(editor->bill().parameter(QStringLiteral("HKlimit")), QStringLiteral("110"));
    }

    // The Fund's reimbursement used some of the benefit: over the clinic's own X-tee link the
    // benefit widget asks the Fund again, silently.
    void reimbursementAsksTheBenefitAgain_data()
    {
        QTest::addColumn<bool>("xtee");
        QTest::addColumn<int>("asked");
        QTest::newRow("own X-tee link") << true << 1;
        QTest::newRow("signed queries") << false << 0;
    }

    void reimbursementAsksTheBenefitAgain()
    {
        QFETCH(bool, xtee);
        QFETCH(int, asked);
        Setup s(Data::User::ManagerLevel, xtee);
        QStringList frames;
        BillHooks hooks;
        // A null frame is recorded as an empty name, so the call is counted either way and the
        // name check below would notice it.
        hooks.recheckBenefit = [&frames](QFrame *frame) { frames << (frame ? frame->objectName() : QString()); };
        BillHooks::install(hooks);
        Data::Bill fresh;
        fresh.setType(Data::Bill::FundBill);
        fresh.setPayor(Data::Bill::HealthInsuranceFundPayor);
        // The editor is never shown here; only the call to the hook is of interest.
        BillDialog editor(benefitVisit(), fresh, true, false);
        // No stored Fund bill here: nothing moves and nothing is saved.
        editor.changeHyvitisAmounts(90);
        // The number of calls tells the two ways apart: one repeat query with the clinic's own
        // link, none when queries have to be signed.
        QCOMPARE(frames.size(), asked);
        QVERIFY(frames.isEmpty() || frames.first() == QLatin1String("protees"));
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join(QLatin1Char('|'))));
    }

    // ---- the answers of the new-rules services ----

    void failuresOfTheServices_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("question");
        // The columns are the service that answered, its error text, the bill's status before, the
        // expected box and the expected question. An empty box or question means that none may
        // appear.
        QTest::newRow("send, other") << "rta_bill" << "E: 120 Vigane" << 2 << "Arve edastamine Tervisekassasse|Viga arve edastamisel:\n\nE: 120 Vigane"
                                     << QString();
        QTest::newRow("cancel, other") << "rta_tyista" << "E: 100 Ei saa" << 7 << "Arve tühistamine|Viga arve tühistamisel:\n\nE: 100 Ei saa"
                                       << QString();
        // With 091 the bill is already cancelled at the Fund, so it is reported and marked not
        // sent without a question.
        QTest::newRow("cancel, 091") << "rta_tyista" << "E: 091 Tühistatud" << 7 << "Arve tühistamine|\nE: 091 Tühistatud" << QString();
        // With 092 the Fund does not know the bill, and the user decides whether it is marked not
        // sent.
        QTest::newRow("cancel, 092") << "rta_tyista" << "E: 092 Ei leitud" << 7 << QString()
                                     << "Sellise numbriga arvet ei leitud Tervisekassas\nKas soovite arve märkida mitteedastatuks?";
        QTest::newRow("details, 005 sent") << "rta_detail" << "E: 005" << 7 << QString()
                                           << "See arve on Zuvelos märgitud edastatuks, kuid Tervisekassas seda arvet ei ole!\n"
                                              "Kas soovite arve märkida mitteedastatuks?";
        // The Fund lacks a bill that is not marked sent here either. Both sides agree, so nothing
        // is said or changed.
        QTest::newRow("details, 005 unsent") << "rta_detail" << "E: 005" << 2 << QString() << QString();
        QTest::newRow("details, other") << "rta_detail" << "Aeg läbi" << 7 << "Arve staatuse pärimine|Viga staatuse pärimisel:\n\nAeg läbi"
                                        << QString();
    }

    void failuresOfTheServices()
    {
        QFETCH(QString, list);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(QString, box);
        QFETCH(QString, question);
        Setup s;
        FundAnswers yes;
        // All rows start with the marks of a sent bill, also the one with status 2, so any change
        // to the marks can be seen.
        const Data::Bill bill = s.storeFundBill(status, FundExchange::Accepted, {{"newRTA", "true"}, {"xtee", "1"}, {"HKID", "HK9"}});
        auto editor = s.open(bill);
        // The answer is put together by hand. The editor picks the service's handler by the "list"
        // parameter and reads the error from the data.
        Data::Response answer;
        answer.setStatus(Data::StatusFailed);
        answer.setData(error);
        answer.setParameter(QStringLiteral("list"), list);
        editor->receivedRTAResponse(answer);
        QCOMPARE(s.boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(yes.asked, question.isEmpty() ? QStringList() : QStringList{question});
        // Marking not sent reaches the stand-in and closes the editor.
        const bool marked = !question.isEmpty() || error.contains(QLatin1String("E: 091"));
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), marked ? 2 : status);
        // Marking not sent writes "0" and does not remove the parameter, whereas the Fund's id
        // below is removed.
        QCOMPARE(now.parameter(QStringLiteral("xtee")), marked ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(now.parameters().contains(QStringLiteral("HKID")), !marked);
        QCOMPARE(editor->isVisible(), !marked);
    }

    void sendingAnswers_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QByteArray>("coefficient");
        QTest::newRow("accepted") << int(FundExchange::Accepted) << 7 << 100.0 << QByteArray("1.00");
        // The stored rows start with a coefficient of 1.00; after the answer the first row has
        // 0.85 and the bill's sum is 90.
        QTest::newRow("a sum difference with a contract coefficient") << int(FundExchange::SumDiffers) << 7 << 90.0 << QByteArray("0.85");
        // The request itself succeeds but the answer names no bill, so the bill must not be
        // marked.
        QTest::newRow("no bill in the reply") << int(FundExchange::NoBill) << 2 << 100.0 << QByteArray("1.00");
    }

    void sendingAnswers()
    {
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(double, sum);
        QFETCH(QByteArray, coefficient);
        Setup s;
        const Data::Bill bill = s.storeFundBill(2, FundExchange::Outcome(outcome), {{"newRTA", "true"}});
        auto editor = s.open(bill);
        // The answer is fetched through a separate overlay and then handed to the editor, which
        // tests the handling of the answer apart from the sending.
        editor->receivedRTAResponse(fundReply(editor.get(), 43, 21, QByteArray(), QVariant::fromValue(Data::BillList{bill})));
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), status);
        QCOMPARE(now.billSum(), sum);
        if (status == 7) {
            // The server forms its id for a bill as HK and the bill's id, so bill 1005 gets
            // HK1005.
            QCOMPARE(now.parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(bill.billId()));
            QCOMPARE(now.parameter(QStringLiteral("xtee")), QStringLiteral("1"));
            QCOMPARE(now.rows().first().multiplier2(), coefficient);
            QVERIFY(!editor->isVisible());
        } else {
            QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve päring|Viga vastuse töötlemisel!\n\nÜhtegi arvet ei leitud.")});
            QVERIFY(editor->isVisible());
        }
    }

    void cancellingAtTheFund()
    {
        Setup s;
        const QMap<QString, QString> sent{{"newRTA", "true"}, {"xtee", "1"}, {"HKID", "HK9"}};
        const Data::Bill bill = s.storeFundBill(7, FundExchange::Accepted, sent);
        auto editor = s.open(bill);
        // The third argument carries the reason for cancelling; it comes back below as the reason
        // of the new status.
        editor->receivedRTAResponse(fundReply(editor.get(), 44, 22, "01 - ", QVariant::fromValue(Data::BillList{bill})));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve tühistamine|Arve tühistamine õnnestus.")});
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), 2);
        QCOMPARE(now.status().reason(), QStringLiteral("01 - "));
        QCOMPARE(now.parameter(QStringLiteral("xtee")), QStringLiteral("0"));
        QVERIFY(!now.parameters().contains(QStringLiteral("HKID")));
        QVERIFY(!editor->isVisible());

        // A reply without the cancelled bill changes nothing.
        s.notifier.boxes.clear();
        // The marks are those of the first bill, and only the chosen answer differs, so the
        // different result comes from the answer alone.
        const Data::Bill other = s.storeFundBill(7, FundExchange::NoBill, sent);
        auto second = s.open(other);
        second->receivedRTAResponse(fundReply(second.get(), 44, 22, "01 - ", QVariant::fromValue(Data::BillList{other})));
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve tühistamine|Viga arve tühistamise vastuse töötlemisel!\n\n"
                                                          "Ühtegi arvet ei leitud.")});
        QCOMPARE(s.stored(other.billId()).status().status(), 7);
        QVERIFY(second->isVisible());
    }

    void alreadySentIsMarkedAfterItsDetails()
    {
        Setup s;
        FundAnswers yes;
        const Data::Bill bill = s.storeFundBill(2, FundExchange::AlreadyThere, {{"newRTA", "true"}});
        auto editor = s.open(bill);
        // This answer only says that the bill is there. It does not mark the bill: after the
        // user's yes the editor asks for the details by itself.
        editor->receivedRTAResponse(fundReply(editor.get(), 43, 21, QByteArray(), QVariant::fromValue(Data::BillList{bill})));
        QCOMPARE(yes.asked, QStringList{QStringLiteral("\nSee arve on juba Tervisekassasse edastatud!\n"
                                                       "Kas soovite selle märkida edastatuks ka Zuvelos?")});
        // The details of the bill at the Fund follow, and they mark it.
        QVERIFY(LinkFixture::waitFor([&] { return !editor->isVisible(); }));
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), 7);
        QCOMPARE(now.parameter(QStringLiteral("xtee")), QStringLiteral("1"));
        // The Fund's id is part of the details, which is why marking waits for them.
        QCOMPARE(now.parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(bill.billId()));
    }

    void unreadableAndResponseBodies_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::newRow("not XML") << QByteArray("Teenus ei vasta") << "Arve staatuse pärimine|Viga vastuse töötlemisel!";
        // Well-formed XML, but "responseX" is not taken for "response": the element's name has to
        // match in full.
        QTest::newRow("no body") << QByteArray("<a><responseX/></a>")
                                 << "Arve staatuse pärimine|Viga vastuse töötlemisel!\n\nElement \"keha\" on NULL.";
        // Without "keha", the first "response" is the body.
        QTest::newRow("response as body") << QByteArray("<Envelope><response><raviarve><arveNumber>H1</arveNumber>"
                                                        "<arveHkId>HK5</arveHkId><arveSummad><arveSumma>100</arveSumma>"
                                                        "</arveSummad><arveStaatus>X</arveStaatus></raviarve></response></Envelope>")
                                          << "Arve info|Arve number: H1\nArve TK ID: HK5\nArve summa: 100.00\nArve staatus: ";
    }

    void unreadableAndResponseBodies()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        Setup s;
        // HK5 is also the id in the readable answer below, so that answer brings nothing to store.
        Data::Bill bill = s.storeFundBill(7, FundExchange::Accepted, {{"newRTA", "true"}, {"xtee", "1"}, {"HKID", "HK5"}});
        auto editor = s.open(bill);
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setParameter(QStringLiteral("list"), QStringLiteral("rta_detail"));
        answer.setParameter(QStringLiteral("content"), content);
        editor->receivedRTAResponse(answer);
        QCOMPARE(s.boxTexts(), QStringList{box});
        // Nothing new was learnt: the bill stays as it was and the editor open.
        QCOMPARE(s.stored(bill.billId()).status().status(), 7);
        QVERIFY(editor->isVisible());
    }

    void detailsCheckIdentifiesTheBill()
    {
        Setup s;
        // The entry that turns the Fund's status code ESITATUD into the readable text expected in
        // the box.
        ModelFixture::codeTable(QStringLiteral("RTA"), 4, {{"1", "billstatus", "ESITATUD", "Esitatud", "ALL"}});
        // Marked sent but without the Fund's id, so the check has something to learn and to save.
        const Data::Bill bill = s.storeFundBill(7, FundExchange::Accepted, {{"newRTA", "true"}, {"xtee", "1"}});
        auto editor = s.open(bill);
        // True asks for the bill's details; false, used in the tests below, sends the summary-bill
        // query.
        editor->checkFundStatus(true);
        QVERIFY(s.waitForBoxes(1));
        QCOMPARE(s.boxTexts().first(), QStringLiteral("Arve info|Arve number: H1%1\nArve TK ID: HK%1\nArve summa: 100.00\nArve staatus: Esitatud")
                                           .arg(bill.billId()));
        QVERIFY(LinkFixture::waitFor([&] { return !editor->isVisible(); }));
        QCOMPARE(s.stored(bill.billId()).parameter(QStringLiteral("HKID")), QStringLiteral("HK%1").arg(bill.billId()));

        // Known already and paid in full: only the report.
        s.notifier.boxes.clear();
        // Opened from the server's copy, which has the Fund's id by now; the earlier bill object
        // still lacks it.
        auto again = s.open(s.stored(bill.billId()));
        again->checkFundStatus(true);
        QVERIFY(s.waitForBoxes(1));
        // Nothing stored after the report closes it.
        QVERIFY(LinkFixture::roundTrip(s.link.socket.get()));
        QVERIFY(again->isVisible());
    }

    // ---- the summary-bill query of older bills ----

    void summaryAnswers_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("xtee");
        QTest::addColumn<double>("sum");
        QTest::addColumn<bool>("asked");
        // An empty "xtee" column stands for a bill that stays unchanged; the test reads from it
        // whether the editor should close. Here the Fund does not know a bill marked sent, and it
        // goes from 7 back to 2.
        QTest::newRow("unknown, marked sent") << int(FundExchange::Unknown) << 7 << 2 << "0" << 100.0 << true;
        QTest::newRow("unknown, not sent") << int(FundExchange::Unknown) << 2 << 2 << "" << 100.0 << false;
        QTest::newRow("cancelled there") << int(FundExchange::Cancelled) << 7 << 4 << "0" << 100.0 << true;
        // An answer that lacks the cancel mark altogether is handled like a cancelled bill: the
        // status becomes 4.
        QTest::newRow("no cancel mark counts as cancelled") << int(FundExchange::NoCancelMark) << 7 << 4 << "0" << 100.0 << true;
        // The reverse case: cancelled here but valid at the Fund, so status 4 becomes 7 again.
        QTest::newRow("cancelled here only") << int(FundExchange::Accepted) << 4 << 7 << "1" << 100.0 << true;
        QTest::newRow("sent, not marked") << int(FundExchange::Accepted) << 2 << 7 << "1" << 100.0 << true;
        QTest::newRow("sent and marked") << int(FundExchange::Accepted) << 7 << 7 << "" << 100.0 << false;
        // The status is right already but the sum is not, so the bill is still saved, with 90 in
        // place of 100.
        QTest::newRow("a sum difference") << int(FundExchange::SumDiffers) << 7 << 7 << "1" << 90.0 << true;
    }

    void summaryAnswers()
    {
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(int, expected);
        QFETCH(QString, xtee);
        QFETCH(double, sum);
        QFETCH(bool, asked);
        Setup s;
        FundAnswers yes;
        const Data::Bill bill = s.storeFundBill(status, FundExchange::Outcome(outcome));
        auto editor = s.open(bill);
        editor->checkFundStatus(false);
        const bool changes = !xtee.isEmpty();
        // Rows without a question may end with a report or with nothing at all, so for them a wait
        // that runs out is no failure.
        QVERIFY(LinkFixture::waitFor([&] { return !yes.asked.isEmpty() || !s.notifier.boxes.isEmpty(); }) || !asked);
        // Whatever the answer brings after the first question or report is in.
        QVERIFY(LinkFixture::roundTrip(s.link.socket.get()));
        QCOMPARE(!yes.asked.isEmpty(), asked);
        QCOMPARE(yes.asked.size() <= 1, true);
        // The five outcomes are exclusive: one question or one report at most.
        QVERIFY(yes.asked.size() + s.notifier.boxes.size() <= 1);
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.status().status(), expected);
        QCOMPARE(now.parameter(QStringLiteral("xtee")), xtee);
        QCOMPARE(now.billSum(), sum);
        // The difference is taken from the rows by the same rule as in spreadingAReimbursedSum: 50
        // + 50 with 90 gives 50 and 40.
        if (outcome == FundExchange::SumDiffers) {
            QCOMPARE(now.rows().at(0).price(), 50.0);
            QCOMPARE(now.rows().at(1).price(), 40.0);
        }
        // The editor closes exactly when the bill was changed; after a mere report it stays open.
        QCOMPARE(editor->isVisible(), !changes);
    }

    void eachAnswerReachesItsOwnHandler()
    {
        Setup s;
        // Answering no keeps any question from changing the bill.
        FundAnswers no(QMessageBox::No);
        const Data::Bill bill = s.storeFundBill(7, FundExchange::Accepted, {{"newRTA", "true"}, {"xtee", "1"}, {"HKID", "HK1"}});
        auto editor = s.open(bill);
        // The overlay is made by the details check; the summary check after it still gets its report.
        editor->checkFundStatus(true);
        QVERIFY(s.waitForBoxes(1));
        QVERIFY(s.boxTexts().first().contains(QStringLiteral("Arve TK ID")));
        editor->checkFundStatus(false);
        // The count includes the box of the details check, so 2 means that the summary's own
        // report has come.
        QVERIFY(s.waitForBoxes(2));
        QVERIFY2(s.boxTexts().at(1).contains(QStringLiteral("Koondarve number: K-%1").arg(bill.billId())), qPrintable(s.boxTexts().at(1)));

        // And the reverse.
        s.notifier.boxes.clear();
        auto other = s.open(bill);
        other->checkFundStatus(false);
        QVERIFY(s.waitForBoxes(1));
        QVERIFY(s.boxTexts().first().contains(QStringLiteral("Koondarve number")));
        other->checkFundStatus(true);
        QVERIFY(s.waitForBoxes(2));
        QVERIFY(s.boxTexts().at(1).contains(QStringLiteral("Arve TK ID")));
    }

    // ---- the corrections menu ----

    void correctionEntries_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("payor");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("newRTA");
        QTest::addColumn<QString>("xtee");
        // The codes as the tests below use them: 0 doctor, 1 dates, 2 discount reason, 3 the
        // Fund's part, 4 contract, 5 clinic, 7 patient, 8 comment, 9 new number, 14 patient pays,
        // 15 reference number. The lists are compared in order, so the menu's sequence is fixed
        // too.
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("doctor, Fund bill of type 31") << qint32(Data::User::DoctorLevel) << 0 << QByteArray("31") << "true" << "" << QList<int>{6, 11};
        QTest::newRow("doctor, sent new-rules bill") << qint32(Data::User::DoctorLevel) << 0 << QByteArray("2") << "true" << "1" << QList<int>{6, 12, 13};
        // The parameter is compared with its exact spelling: "True" loses entry 12, while entry 13
        // remains because it does not depend on it.
        QTest::newRow("doctor, \"True\" is not the new rules") << qint32(Data::User::DoctorLevel) << 0 << QByteArray("2") << "True" << "1" << QList<int>{6, 13};
        // Entry 4 is missing because the editor opened here has no patient with contracts;
        // contractMakesTheBillPaid waits for it to appear.
        QTest::newRow("manager, patient bill") << qint32(Data::User::ManagerLevel) << 1 << QByteArray("2") << "" << "" << QList<int>{0, 10, 1, 2, 3, 5, 6, 7, 8, 15};
        QTest::newRow("accountant, patient bill") << qint32(Data::User::BillsLevel) << 1 << QByteArray("2") << "" << "" << QList<int>{6, 8, 15};
        QTest::newRow("above, Fund bill") << qint32(Data::User::AdministratorLevel) << 0 << QByteArray("2") << "" << "" << QList<int>{0, 10, 1, 2, 3, 5, 6, 9};
    }

    void correctionEntries()
    {
        QFETCH(int, level);
        QFETCH(int, payor);
        QFETCH(QByteArray, type);
        QFETCH(QString, newRTA);
        QFETCH(QString, xtee);
        QFETCH(QList<int>, codes);
        Setup s(level);
        s.setFirm("Bills/refNo", true);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted, {{"newRTA", newRTA}, {"xtee", xtee}}, type);
        // The payor is changed after storing, so only the editor's copy has it. That is enough, as
        // the menu is made from that copy and nothing is saved.
        bill.setPayor(Data::Bill::Payors(payor));
        auto editor = s.open(bill);
        QCOMPARE(editor->correctionCodes(), codes);
    }

    void correctionsReachTheStandIn_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("discount reason") << 2 << "dText" << "Pensionär";
        QTest::newRow("comment") << 8 << "bComm" << "Helistada";
        // The box is filled with 300, so 260 is what the limit leaves of it.
        QTest::newRow("the Fund's part, at most 260") << 3 << "HKd" << "260";
        // An empty expected value means that the parameter has to be gone from the stored bill,
        // not merely emptied.
        QTest::newRow("the patient pays") << 14 << "comp" << QString();
    }

    void correctionsReachTheStandIn()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, value);
        Setup s(Data::User::ManagerLevel);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted, {{"comp", "5"}});
        bill.setPayor(Data::Bill::PatientPayor);
        // Stored again under the same id, so the server's copy has the changed payor too and the
        // correction starts from equal copies.
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto editor = s.open(bill);
        // One filler serves all four boxes: it sets whichever of the three kinds of field the open
        // box contains.
        confirmNextBox([value](QMessageBox *box) {
            if (auto *line = box->findChild<QLineEdit *>())
                line->setText(value);
            // A spin box contains a line edit of its own, which the step above may have filled
            // with 260. Setting 300 afterwards leaves it to the limit to bring the value down.
            if (auto *spin = box->findChild<QDoubleSpinBox *>())
                spin->setValue(300);
            for (QRadioButton *radio : box->findChildren<QRadioButton *>()) {
                if (radio->text() == QLatin1String("Klient"))
                    radio->setChecked(true);
            }
        });
        // Returns after the box has been closed by the timer and the correction has been carried
        // out, so the results can be checked straight away.
        editor->runCorrection(code);
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join('\n')));
        const Data::Bill now = s.stored(bill.billId());
        if (value.isEmpty())
            QVERIFY(!now.parameters().contains(key));
        else
            QCOMPARE(now.parameter(key), value);
        QVERIFY(!editor->isVisible());
    }

    void newNumberAndReferenceNumber()
    {
        Setup s(Data::User::AdministratorLevel | Data::User::ManagerLevel);
        s.setFirm("Bills/refNo", true);
        s.setFirm("Bills/refNoBill", true);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        auto editor = s.open(bill);
        confirmNextBox({});
        editor->runCorrection(9);
        const Data::Bill renumbered = s.stored(bill.billId());
        QVERIFY(renumbered.billNo() != bill.billNo());
        QVERIFY(!editor->isVisible());

        // Goes on with the server's copy, since the first correction changed the number.
        bill = renumbered;
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setBillPrefix("26");
        bill.setBillNo("0157");
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto second = s.open(bill);
        confirmNextBox({});
        // This correction shows two boxes one after the other. The first is closed by the
        // immediate timer; 50 ms later a new timer is set within the second box's loop and closes
        // that one.
        QTimer::singleShot(50, [] { confirmNextBox({}); });
        second->runCorrection(15);
        // The same digits as in the table of referenceNumbers: 26 and 0157 with the check digit 5.
        QCOMPARE(s.stored(bill.billId()).parameter(QStringLiteral("ref")), QStringLiteral("2601575"));

        // A number without a digit gives no reference: said in the box, the bill's kept.
        bill = s.stored(bill.billId());
        bill.setBillPrefix("KV");
        bill.setBillNo("A");
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto third = s.open(bill);
        confirmNextBox({});
        QString said;
        // The text is copied before the box is closed. The variable is captured by reference,
        // which works because runCorrection does not return before the box is gone.
        QTimer::singleShot(50, [&said] { confirmNextBox([&said](QMessageBox *box) { said = box->text(); }); });
        third->runCorrection(15);
        QCOMPARE(said, QStringLiteral("Arve numbris ei ole ühtegi numbrit: viitenumbrit ei saa genereerida."));
        QCOMPARE(s.stored(bill.billId()).parameter(QStringLiteral("ref")), QStringLiteral("2601575"));
    }

    void contractMakesTheBillPaid()
    {
        Setup s(Data::User::ManagerLevel);
        Data::Patient patient;
        patient.setCommonId(1);
        patient.setFirstName(QStringLiteral("Grete"));
        patient.setLastName(QStringLiteral("Tamm"));
        patient.setFetchType(Data::Patient::FetchType(2));
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted, {{"vat", "9"}});
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setType(Data::Bill::SalesBill);
        bill.setPatient(patient);
        // Without a closing date to begin with, today's date at the end can come only from the
        // correction.
        bill.setBillClosed(QDate());
        bill.setBillPatientPaid(100);
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        // The visit needs the patient here, because the contracts offered are those of the
        // patient; that is why open is not used.
        Data::Appoint visit;
        visit.setAppPat(patient);
        auto editor = std::make_unique<BillDialog>(visit, bill, true, false);
        editor->show();
        // The contracts are loaded in the background, and entry 4 is offered only after they have
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(editor->correctionCodes().contains(4), 10000);
        QAbstractItemModel *contracts = editor->form().contractCombo->model();
        // Column 0 of the second row holds the contract's id. The box is set to the same index
        // below, so both have to list the contracts in the same order.
        const QString chosen = contracts->index(1, 0).data().toString();
        confirmNextBox([](QMessageBox *box) {
            box->findChild<QComboBox *>()->setCurrentIndex(1);
        });
        editor->runCorrection(4);
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join('\n')));
        const Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.parameter(QStringLiteral("contractId")), chosen);
        QVERIFY(!now.parameters().contains(QStringLiteral("vat")));
        // The contract covers everything: each row gets a coefficient of 100%, so nothing is left
        // to pay and the amount paid is set back from 100 to 0.
        QCOMPARE(now.billSum(), 0.0);
        QCOMPARE(now.billPatientPaid(), 0.0);
        for (const Data::BillRow &r : now.rows())
            QCOMPARE(r.multiplier2(), QByteArray("100%"));
        QCOMPARE(now.status().status(), 5);
        QCOMPARE(now.billClosed(), QDate::currentDate());
        QVERIFY(!editor->isVisible());
    }

    void clinicOfAFundBillUnderTheClinicRule()
    {
        Setup s(Data::User::AdministratorLevel);
        Data::Clinic company(1, QStringLiteral("Demo Hambaravi OÜ"), "L-1", 0);
        company.setRegNo("10000001");
        Data::Clinic clinic(2, QStringLiteral("Kesklinna kliinik"), "L-2", 0);
        clinic.setRegNo("10000002");
        clinic.setParameter(QStringLiteral("HKUseSelectedClinic"), true);
        // The setting's name ends with the bill type, and storeFundBill uses type 33 by default,
        // so this rule applies to the bill below.
        clinic.setParameter(QStringLiteral("hkCType33"), true);
        // Feeds the list to the model as if the server had sent it; the select after it refreshes
        // the list offered in the box.
        fundShared->model->applyAnswer(Data::Response(Data::ClinicListType, QVariant::fromValue(Data::ClinicList{company, clinic})));
        fundShared->model->clinicListModel()->select();
        const Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        auto editor = s.open(bill);
        confirmNextBox([](QMessageBox *box) {
            auto *choice = box->findChild<QComboBox *>();
            for (int row = 0; row < choice->count(); ++row) {
                // Looks for the id in column 0 and does not rely on the order in which the clinics
                // are listed.
                if (choice->model()->index(row, 0).data().toUInt() == 2)
                    choice->setCurrentIndex(row);
            }
        });
        editor->runCorrection(5);
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join('\n')));
        // The company issues the clinic's type-33 Fund bills; the bill stays the same bill.
        const Data::Bill now = s.stored(bill.billId());
        // The two fields part ways on purpose: the bill belongs to clinic 2 but bears the registry
        // number of company 1.
        QCOMPARE(now.clinic().id(), 2);
        QCOMPARE(now.companyRegNo(), QByteArray("10000001"));
        QCOMPARE(now.billNo(), bill.billNo());
        QVERIFY(!editor->isVisible());
    }

    void doctorAndDates()
    {
        // The widest level with the registrar's right to change patient bills, bound by the lock.
        Setup s(Data::User::AdministratorLevel | Data::User::ReceptionLevel);
        Data::User resident;
        resident.setId(31);
        resident.setFirstName(QStringLiteral("Rein"));
        resident.setLastName(QStringLiteral("Resident"));
        resident.setLevel(Data::User::DoctorLevel);
        resident.setLicense("D3100");
        Data::User doctor;
        doctor.setId(30);
        doctor.setFirstName(QStringLiteral("Tiina"));
        doctor.setLastName(QStringLiteral("Arst"));
        doctor.setLevel(Data::User::DoctorLevel);
        doctor.setLicense("D3000");
        // Ties the resident with id 31 to the doctor, so that choosing the doctor also brings the
        // resident's licence onto the bill.
        doctor.setResidentDoctor(31);
        fundShared->model->applyAnswer(Data::Response(Data::UserListType, QVariant::fromValue(Data::UserList({doctor, resident}))));
        // The server knows them too: a bill naming a doctor it does not know is refused.
        s.link.addUser(30, QStringLiteral("tiina"), QStringLiteral("zuvelo"));
        s.link.addUser(31, QStringLiteral("rein"), QStringLiteral("zuvelo"));
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        bill.setPayor(Data::Bill::PatientPayor);
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto editor = s.open(bill);
        confirmNextBox([](QMessageBox *box) {
            auto *choice = box->findChild<QComboBox *>();
            for (int row = 0; row < choice->count(); ++row) {
                if (choice->model()->index(row, 0).data().toUInt() == 30)
                    choice->setCurrentIndex(row);
            }
        });
        editor->runCorrection(0);
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join('\n')));
        Data::Bill now = s.stored(bill.billId());
        QCOMPARE(now.doctor().id(), 30);
        // The bill keeps the doctor's full name in the first name field.
        QCOMPARE(now.doctor().firstName(), QStringLiteral("Tiina Arst"));
        // D3100 is the licence of the resident, not of the chosen doctor, whose own is D3000.
        QCOMPARE(now.parameter(QStringLiteral("rLicNo")), QStringLiteral("D3100"));

        // The dates, the payment date too on a bill the patient pays: a start in this month, as a
        // date of an earlier month may be closed (every date of the year before is, from 1 January).
        const QDate today = AccessRights::today();
        // On the 10th this gives the 7th; on the 1st to the 3rd it is today itself, so the start
        // never falls into the month before.
        const QDate start = today.day() > 3 ? today.addDays(-3) : today;
        auto second = s.open(now);
        confirmNextBox([start](QMessageBox *box) {
            // Three date fields appear because the patient pays. The tests fill date0, the start,
            // and date2, the payment date.
            QCOMPARE(box->findChildren<QDateEdit *>().size(), 3);
            box->findChild<QDateEdit *>(QStringLiteral("date0"))->setDate(start);
            box->findChild<QDateEdit *>(QStringLiteral("date2"))->setDate(start.addDays(14));
        });
        second->runCorrection(1);
        now = s.stored(bill.billId());
        QCOMPARE(now.billStarted(), start);
        QCOMPARE(now.payDate(), start.addDays(14));
        QVERIFY(!second->isVisible());

        // A new date in a closed period is refused before anything is pushed.
        s.setFirm("Bills/lockBillingAt", 5);
        auto third = s.open(now);
        confirmNextBox([](QMessageBox *box) {
            box->findChild<QDateEdit *>(QStringLiteral("date0"))->setDate(QDate::currentDate().addYears(-1));
        });
        third->runCorrection(1);
        QCOMPARE(s.notifier.boxes.size(), 1);
        QCOMPARE(s.stored(bill.billId()).billStarted(), start);
        QVERIFY(third->isVisible());
    }

    void patientChangeMovesTheStoredBill()
    {
        Setup s(Data::User::ManagerLevel);
        QList<QList<uint>> moves;
        BillHooks hooks;
        // The calendar's move: the stored bill gets the new patient.
        hooks.changeBillPatient = [&](uint from, uint to, int billId) {
            moves << QList<uint>{from, to, uint(billId)};
            s.link.server->run([&](DevServer &server, Store &store) {
                Data::Bill bill = BillBook::of(server)->bill(quint32(billId));
                bill.setPatient(storedPatient(store, to));
                BillBook::of(server)->put(bill);
            });
            return true;
        };
        BillHooks::install(hooks);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        bill.setPayor(Data::Bill::PatientPayor);
        Data::Patient first;
        first.setCommonId(1);
        bill.setPatient(first);
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto editor = s.open(bill);
        confirmNextBox([](QMessageBox *box) { box->findChild<SearchPatientEdit *>()->selectPatient(2); });
        editor->runCorrection(7);
        QVERIFY2(s.notifier.boxes.isEmpty(), qPrintable(s.boxTexts().join('\n')));
        // The inner parentheses keep the commas of the braces from being read as further macro
        // arguments.
        QCOMPARE(moves, (QList<QList<uint>>{{1u, 2u, uint(bill.billId())}}));
        QCOMPARE(s.stored(bill.billId()).patient().id(), 2);
        QVERIFY(!editor->isVisible());

        // No patient chosen: nothing moves and the editor stays.
        auto second = s.open(s.stored(bill.billId()));
        // Id 0 stands for no patient, so the box is confirmed with an empty choice.
        confirmNextBox([](QMessageBox *box) { box->findChild<SearchPatientEdit *>()->selectPatient(0); });
        second->runCorrection(7);
        QCOMPARE(moves.size(), 1);
        QVERIFY(second->isVisible());
    }

    void refusedCorrectionsPushNothing()
    {
        // Not a manager or clerk: a date of an earlier year is in a closed period.
        Setup s(Data::User::AdministratorLevel);
        s.setFirm("Bills/lockBillingAt", 5);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        // Both dates lie a year back, so neither of them is in an open period.
        bill.setBillStarted(QDate::currentDate().addYears(-1));
        bill.setBillClosed(QDate::currentDate().addYears(-1));
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        // Taken after the bill was stored again, so the comparison of the whole bill below shows
        // even the smallest change.
        const Data::Bill before = s.stored(bill.billId());
        auto editor = s.open(bill);
        // No box is prepared for: the refusal has to come before the correction's own box, which
        // nothing here would close.
        editor->runCorrection(6);
        QCOMPARE(s.notifier.boxes.size(), 1);
        QVERIFY(s.boxTexts().first().contains(QStringLiteral("on suletud")));
        QCOMPARE(s.stored(bill.billId()), before);
        QVERIFY(editor->isVisible());

        // A sent Fund bill cannot be changed at all.
        s.notifier.boxes.clear();
        const Data::Bill sent = s.storeFundBill(7, FundExchange::Accepted);
        auto other = s.open(sent);
        other->runCorrection(6);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("Arve muutmine|Teil puudub õigus seda arvet muuta!")});
        QVERIFY(other->isVisible());
    }

    // ---- e-mail ----

    void billEmail()
    {
        Setup s(Data::User::ManagerLevel);
        QList<BillMail> mails;
        BillHooks hooks;
        hooks.billPdf = [](const Data::Bill &) { return QByteArray("%PDF-1.4 arve"); };
        // Plays the message form: it keeps the mail and, if the editor wants an e-invoice, reports
        // its id at once as the form would after preparing it.
        hooks.emailBill = [&](QWidget *, const BillMail &mail, const BillHooks::EinvoicePrepared &einvoice) {
            mails << mail;
            if (einvoice)
                einvoice("EI-77");
        };
        BillHooks::install(hooks);
        Data::Bill bill = s.storeFundBill(2, FundExchange::Accepted);
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setBillPrefix("H");
        bill.setBillNo("0042");
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        auto editor = s.open(bill);
        editor->on_billEmail_clicked();
        QCOMPARE(mails.size(), 1);
        const Data::SMS message = mails.first().message;
        QCOMPARE(message.attachments().size(), 1);
        // The file is named after the prefix and the number: H and 0042 give arve_H0042.pdf.
        QCOMPARE(message.attachments().first().name(), QStringLiteral("arve_H0042.pdf"));
        QVERIFY(message.attachments().first().data().startsWith("%PDF"));
        QCOMPARE(message.subject(), QStringLiteral("Arve"));
        QCOMPARE(message.text(), QStringLiteral("Teie arve on lisatud manusesse"));
        QCOMPARE(message.dataType(), 6);
        // Ties the message to its bill by id.
        QCOMPARE(message.dataId(), bill.billId());
        QVERIFY(!mails.first().hidden);
        // The e-invoice's id reaches the stand-in and the editor's bill.
        QVERIFY(LinkFixture::waitFor([&] { return s.stored(bill.billId()).parameter(QStringLiteral("einvoiceid")) == QLatin1String("EI-77"); }));
        QCOMPARE(editor->bill().parameter(QStringLiteral("einvoiceid")), QStringLiteral("EI-77"));

        // The firm writes its own text.
        s.setFirm("Bills/emailManualText", true);
        editor->on_billEmail_clicked();
        QCOMPARE(mails.size(), 2);
        // The mail still goes to the form, but with an empty text instead of the standard
        // sentence.
        QVERIFY(mails.last().message.text().isEmpty());

        // A bill the server does not give back is not mailed; nor is a Fund bill.
        Data::Bill unknown = bill;
        unknown.setBillId(987654);
        // The editor is a temporary here and lives until the end of the statement, long enough for
        // the click to be handled.
        s.open(unknown)->on_billEmail_clicked();
        s.open(s.storeFundBill(2, FundExchange::Accepted))->on_billEmail_clicked();
        // Still the two mails from before, so neither of the two clicks reached the form.
        QCOMPARE(mails.size(), 2);

        // In the background: the caller's address and template, no SMS part, no window.
        editor->sendBillEmail(QStringLiteral("mari@example.ee"), 12);
        QCOMPARE(mails.size(), 3);
        QCOMPARE(mails.last().message.sendTo(), QByteArray("mari@example.ee"));
        QCOMPARE(mails.last().message.templateId(), 12u);
        // This is what sets it apart from the mail sent with the button, where hidden was false.
        QVERIFY(mails.last().hidden);
        QVERIFY(!mails.last().offerSms);

        // Without the message form the background mail says so.
        BillHooks::install(BillHooks());
        s.notifier.boxes.clear();
        editor->sendBillEmail(QStringLiteral("mari@example.ee"), 12);
        QCOMPARE(s.boxTexts(), QStringList{QStringLiteral("E-posti saatmine|Arve e-postiga saatmine ei ole saadaval.")});
    }
};

// Supplies a main function that creates the application object and runs the slots. The generated
// file included below is needed because the class with Q_OBJECT is declared in a source file, not
// in a header.
QTEST_MAIN(TestBillFund)
#include "tst_billfund.moc"
