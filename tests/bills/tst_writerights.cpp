// The stand-in refuses what the writer may not do on every path, request and push alike, and
// stores the same write from a user who may make it: each row writes through the client's link
// as one user and reads the stored record back on the server.

#include "data/core/password.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/records/directive.h"
#include "data/records/patient.h"
#include "data/records/recipe.h"
#include "data/records/setting.h"
#include "data/records/tvl.h"
#include "data/records/workschedule.h"
#include "data/records/ipaccess.h"
#include "data/records/rights.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/directives.h"
#include "devserver/firmsettings.h"
#include "devserver/install.h"
#include "devserver/patients.h"
#include "devserver/session.h"
#include "devserver/prescriptions.h"
#include "devserver/schedules.h"
#include "devserver/sickleave.h"
#include "devserver/users.h"
#include "tests/support/linkfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QSqlQuery>

namespace {

// Which of the stand-in a writer meets: the bills and the users, or all of it as its program
// installs it.
enum Installed { BillsAndUsers, WholeStandIn };

// Stands for one user's client on one fresh server. Each test row builds its own Writer, so what a
// row stores, renames or deletes cannot reach the next row. The calls on link.server->run fill
// local variables through reference captures and the code reads them straight afterwards, so the
// results count as complete once run returns.
struct Writer
{
    LinkFixture link;

    // Prepares the server before anyone connects: clock, patients, handlers, then users. Nothing
    // signs in here. The caller calls signIn() when the server is ready for its row, which lets a
    // test add handlers, settings or bills of its own first.
    explicit Writer(qint32 level, const QByteArray &ssid = QByteArray(), Installed installed = BillsAndUsers)
    {
        bool started = true;
        link.server->run([level, ssid, installed, &started](DevServer &server, Store &store) {
            // A fixed noon makes the date rules independent of the day the tests run. The
            // closed-period rows count on it: their payment is dated 10 February 2024 and has to
            // fall before the lock as seen from 9 March.
            server.setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(12, 0)); });
            // The records written name the demo patients, who are the practice's.
            seedDemoPatients(store);
            if (installed == WholeStandIn) {
                // Only the full installation reports whether it succeeded. With the smaller set
                // started keeps its initial true, so the check after the lambda has something to
                // say only about WholeStandIn.
                started = installStandIn(server, StandInOptions());
            } else {
                installBills(server);
                installUsers(server);
            }
            // The id 20 is relied on elsewhere: documentWrites uses it as the doctor of the
            // writer's own profile, and billRecords as a doctor the store knows. Change it in all
            // three places together.
            Data::User writer;
            writer.setId(20);
            writer.setUserName(QStringLiteral("writer"));
            writer.setLevel(level);
            writer.setSsid(ssid);
            store.addUser(writer, QStringLiteral("zuvelo"));
            // Users 1 and 7 are the targets of userWrites. Their masks are the same ones its rows
            // give to an administrator and a service-level writer, so a row can set a writer
            // against a user of equal, lower or higher level. User 1 has no service bit and user 7
            // no billing bit.
            for (const auto &entry : {std::make_pair(1u, Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel), std::make_pair(7u, Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel)}) {
                Data::User user;
                user.setId(entry.first);
                user.setUserName(entry.first == 1 ? QStringLiteral("admin") : QStringLiteral("hooldus"));
                user.setLevel(entry.second);
                store.addUser(user, QStringLiteral("zuvelo"));
            }
        });
        // The check stands outside the lambda because the QtTest macros return from the function
        // they are written in. Here that is the constructor, so a failure is recorded for the row
        // while the caller still holds a Writer.
        QVERIFY2(started, "the stand-in answers some type twice");
    }

    // Returns false when the connection is not made or when no authorization arrives while waitFor
    // waits. The name and password have to match the user stored by the constructor. A test that
    // expects a refused login needs another way in, as ipRulesAtLogin shows.
    bool signIn()
    {
        if (!link.connect())
            return false;
        link.socket->loginWithPassword(QStringLiteral("writer"), "zuvelo");
        return LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
    }

    // Reads the bill from the server's own book and not through the client, so a comparison sees
    // what was really kept, whatever answer the client got. Callers take a billId of 0 to mean
    // that there is no such bill.
    Data::Bill stored(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // Finds the demo bill with the lowest id that has this payor and status; demo(1, 5) gives a
    // paid patient bill, demo(0, 7) a Fund bill already sent. Without a match the result is an
    // empty bill, so callers check billId() before building on it.
    Data::Bill demo(int payor, int status)
    {
        // The scan covers ids 1 to 39. Bills the tests store themselves use 801, 802 and 903,
        // outside that range, so they cannot be picked up here as demo bills.
        for (quint32 id = 1; id < 40; ++id) {
            const Data::Bill bill = stored(id);
            if (bill.billId() != 0 && int(bill.payor()) == payor && bill.status().status() == status)
                return bill;
        }
        return Data::Bill();
    }

    // Pushes, then waits until the server has taken it (stored or refused).
    void push(int type, const QVariant &record)
    {
        // A push brings no answer back, so the only sign of its arrival is that the server's list
        // for this type has grown. The size must be taken before the write; taken after it, the
        // record might already be counted and the wait would run out.
        const int before = link.server->pushedRecords(type).size();
        QVERIFY(link.socket->write(Data::Response(type, record).toVariant()));
        // Arrival says nothing about acceptance: refused records are counted as well. A failed
        // check leaves only push(), and the calling test goes on to its own comparisons.
        QVERIFY(LinkFixture::waitFor([&] { return link.server->pushedRecords(type).size() > before; }));
    }

    // Unlike push(), this gives the caller a status and, on refusal, an error text to check. Tests
    // still compare the stored state afterwards, since an answer alone would not show whether the
    // record was changed.
    Data::Response ask(const Data::Request &request)
    {
        return link.socket->send(request, 5000).waitForResult(6000, Data::Response());
    }
};

// Rows carry the path as an int, because a value streamed into a test row must have exactly the
// type its column was declared with. That is why single rows write int(ByPush), and why levels are
// cast to qint32.
enum Path { ByPush, ByRequest };

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The names are therefore part of the wiring: renaming one of a pair alone separates the test from
// its rows.
class TestWriteRights : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, so the record types are registered before a Writer
    // packs any of them into a QVariant.
    void initTestCase() { Data::registerTypes(); }

    // Demo bills: patient bills of status 5 are paid, Fund bills of status 7 sent to the Fund.
    void billWrites_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("stored");
        // The same expectations are laid down for both paths, so a rule kept for requests but not
        // for pushes shows up as one failing row with the path in its name.
        for (int path : {ByPush, ByRequest}) {
            const char *how = path == ByPush ? "push" : "request";
            QTest::addRow("receptionist changes a paid bill's sum, %s", how) << qint32(Data::User::ReceptionLevel) << "paidSum" << path << false;
            QTest::addRow("doctor changes a paid bill's sum, %s", how) << qint32(Data::User::DoctorLevel) << "paidSum" << path << false;
            QTest::addRow("manager changes a paid bill's sum, %s", how) << qint32(Data::User::ManagerLevel) << "paidSum" << path << true;
            QTest::addRow("receptionist changes a sent Fund bill, %s", how) << qint32(Data::User::ReceptionLevel) << "sentFund" << path << false;
            QTest::addRow("doctor credits a sent Fund bill, %s", how) << qint32(Data::User::DoctorLevel) << "sentFund" << path << true;
        }
        // Deletion and reopening go as a status record of their own, which this test sends only by
        // push. The path column is still filled, because each row must give a value for all four
        // columns.
        QTest::addRow("receptionist deletes a paid bill") << qint32(Data::User::ReceptionLevel) << "deletePaid" << int(ByPush) << false;
        QTest::addRow("doctor deletes a paid bill") << qint32(Data::User::DoctorLevel) << "deletePaid" << int(ByPush) << false;
        // Not even the billing clerk or the administrator.
        QTest::addRow("billing clerk deletes a paid bill") << qint32(Data::User::BillsLevel) << "deletePaid" << int(ByPush) << false;
        QTest::addRow("administrator deletes a paid bill") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << "deletePaid" << int(ByPush) << false;
        QTest::addRow("receptionist reopens a paid bill") << qint32(Data::User::ReceptionLevel) << "reopenPaid" << int(ByPush) << false;
        QTest::addRow("manager reopens a paid bill") << qint32(Data::User::ManagerLevel) << "reopenPaid" << int(ByPush) << true;
        QTest::addRow("receptionist reopens a paid bill by its status") << qint32(Data::User::ReceptionLevel) << "reopenPaidAsBill" << int(ByPush) << false;
        QTest::addRow("receptionist pushes bank lines") << qint32(Data::User::ReceptionLevel) << "bankLines" << int(ByPush) << false;
        QTest::addRow("manager pushes bank lines") << qint32(Data::User::ManagerLevel) << "bankLines" << int(ByPush) << true;
    }

    // Has three endings. Bank lines are compared by amount, changed bill contents by sum and rows,
    // and status changes by the stored status. Each branch first makes sure of a known record on
    // the server, writes a different one as the user, and then expects either the new or the old
    // value.
    void billWrites()
    {
        QFETCH(int, level);
        QFETCH(QString, write);
        QFETCH(int, path);
        QFETCH(bool, stored);
        Writer w(level, QByteArray(), WholeStandIn);
        QVERIFY(w.signIn());

        // A line of 12.50 is in place before the push, and the pushed line has the same payment id
        // 1 but 99.00. One line must remain in both cases, so the amount alone tells a replaced
        // line from a kept one: 99.0 when stored, 12.5 when refused.
        if (write == QLatin1String("bankLines")) {
            Data::BillPayment line;
            line.setPaymentId(1);
            line.setAmount(12.5);
            w.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->setStatementLines({line}); });
            line.setAmount(99);
            w.push(Data::BillPayment20022ListType, QVariant::fromValue(Data::BillPaymentList{line}));
            Data::BillPaymentList lines;
            w.link.server->run([&](DevServer &server, Store &) { lines = BillBook::of(server)->statementLines(); });
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().amount(), stored ? 99.0 : 12.5);
            return;
        }

        // The Fund rows work on the demo bill itself. The other rows take the paid demo bill only
        // as a pattern and store a copy under id 801.
        const bool fund = write == QLatin1String("sentFund");
        Data::Bill before = fund ? w.demo(0, 7) : w.demo(1, 5);
        if (!fund) {
            // A paid bill of its own, without the demo's credit note.
            before.setBillId(801);
            // The status record holds the bill's id as well, so it has to be replaced along with
            // the id. Otherwise bill 801 would carry a status that names the demo bill it was
            // copied from.
            before.setStatus(Data::BillStatus(801, 5));
            Data::StringMap parameters = before.parameters();
            parameters.remove(QStringLiteral("creditId"));
            parameters.remove(QStringLiteral("creditAmnt"));
            before.setParameters(parameters);
            w.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(before); });
            // Read back so that the later comparisons start from the bill as the server holds it,
            // not as it was handed over.
            before = w.stored(801);
        }
        QVERIFY(before.billId() != 0);
        const quint32 id = before.billId();
        Data::Bill changed = before;
        int expectedStatus = before.status().status();
        if (write == QLatin1String("paidSum") || fund) {
            // The sum and the first row's price go down by the same 29, so the bill's total and
            // its rows change together. A bill of 100 with a first row of 60 would be sent as 71
            // with a row of 31.
            changed.setBillSum(before.billSum() - 29);
            Data::BillRowList rows = changed.rows();
            QVERIFY(!rows.isEmpty());
            rows.first().setPrice(rows.first().price() - 29);
            changed.setRows(rows);
            // The two paths name the action in different places: a pushed bill carries it in the
            // record, while a request has it as an argument of its own and the bill stays without
            // a new one.
            if (path == ByPush) {
                changed.setAction(2);
                w.push(Data::BillType, QVariant::fromValue(changed));
            } else {
                const Data::Response answer = w.ask(Data::Request(Data::BillType, 6, QVariant::fromValue(changed), QString()));
                // The answer and the stored record must agree: success exactly when the row
                // expects the write to be kept. A refusal has to give the user a text too.
                QCOMPARE(answer.status() == Data::StatusSuccess, stored);
                if (!stored)
                    QVERIFY(!answer.parameter(QStringLiteral("error")).toString().isEmpty());
            }
            QCOMPARE(w.stored(id).billSum(), stored ? changed.billSum() : before.billSum());
            // Compared with the rows that were sent, not with the old ones. After a refusal the
            // two lists must differ, which they do because the first price sent is 29 lower.
            QCOMPARE(w.stored(id).rows() == changed.rows(), stored);
            return;
        }
        // Reopening has two ways in. Here status 1 travels inside a whole bill; in the other
        // branch a status record is sent alone. The receptionist is refused on both, so a rule
        // placed only on the status record would fail this row.
        if (write == QLatin1String("reopenPaidAsBill")) {
            changed.setStatus(Data::BillStatus(id, 1));
            changed.setAction(2);
            w.push(Data::BillType, QVariant::fromValue(changed));
            expectedStatus = 1;
        } else {
            // Status 9 is the deletion and 1 the reopening. The final comparison expects this
            // number if the write is kept, and the status 5 of the paid bill if it is refused.
            expectedStatus = write == QLatin1String("deletePaid") ? 9 : 1;
            w.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(id, expectedStatus)));
        }
        QCOMPARE(w.stored(id).status().status(), stored ? expectedStatus : before.status().status());
    }

    // A user without a level (made so by the administrator) writes nothing at all; a receptionist
    // pays a bill but leaves payments to managers when the firm says so, pays nothing into a
    // closed period, and does not take back the approval of a bill its payments cover.
    void writesWithoutRights_data()
    {
        // The write names steer the test by prefix: those starting with patient and unapprove have
        // branches of their own, and the others are payments. A new row has to take a name that
        // lands in the right branch.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("stored");
        for (int path : {ByRequest, ByPush}) {
            const char *how = path == ByPush ? "push" : "request";
            QTest::addRow("no level pays a bill, %s", how) << 0x00 << "payment" << path << false;
            QTest::addRow("receptionist pays a bill, %s", how) << qint32(Data::User::ReceptionLevel) << "payment" << path << true;
            QTest::addRow("no level stores a cash order, %s", how) << 0x00 << "cashOrder" << path << false;
            QTest::addRow("receptionist stores a cash order, %s", how) << qint32(Data::User::ReceptionLevel) << "cashOrder" << path << true;
            // The pairs of rows differ only in level. With payments reserved for managers the
            // receptionist is refused and the manager is not, and in a closed period the billing
            // clerk still gets through, so each rule is seen both to hold and to let someone pass.
            QTest::addRow("receptionist pays while payments are the managers', %s", how) << qint32(Data::User::ReceptionLevel) << "denied" << path << false;
            QTest::addRow("manager pays while payments are the managers', %s", how) << qint32(Data::User::ManagerLevel) << "denied" << path << true;
            QTest::addRow("receptionist pays into a closed period, %s", how) << qint32(Data::User::ReceptionLevel) << "closed" << path << false;
            QTest::addRow("billing clerk pays into a closed period, %s", how) << qint32(Data::User::BillsLevel) << "closed" << path << true;
            QTest::addRow("receptionist un-approves a covered bill, %s", how) << qint32(Data::User::ReceptionLevel) << "unapprove" << path << false;
            QTest::addRow("manager un-approves a covered bill, %s", how) << qint32(Data::User::ManagerLevel) << "unapprove" << path << true;
        }
        QTest::addRow("receptionist un-approves a covered bill by its status") << qint32(Data::User::ReceptionLevel) << "unapproveStatus" << int(ByPush) << false;
        QTest::addRow("doctor un-approves a covered bill by its status") << qint32(Data::User::DoctorLevel) << "unapproveStatus" << int(ByPush) << false;
        QTest::addRow("manager un-approves a covered bill by its status") << qint32(Data::User::ManagerLevel) << "unapproveStatus" << int(ByPush) << true;
        // The counterpart of the covered bill: with only half of the amount paid, the same
        // receptionist may take the approval back. Coverage by the payments decides here, not the
        // mere presence of one.
        QTest::addRow("receptionist un-approves a bill paid in part") << qint32(Data::User::ReceptionLevel) << "unapprovePart" << int(ByPush) << true;
        QTest::addRow("no level adds a patient") << 0x00 << "patient" << int(ByRequest) << false;
        QTest::addRow("no level changes a patient") << 0x00 << "patientChange" << int(ByRequest) << false;
        QTest::addRow("receptionist adds a patient") << qint32(Data::User::ReceptionLevel) << "patient" << int(ByRequest) << true;
    }

    // A bill that holds money is deleted by no level, whichever way the deletion comes to the whole
    // stand-in: a status of its own (45), a bill pushed or sent carrying status 9 (41). A bill of
    // 132.10 with 50.00 paid in cash and a payment contract keeps its status and its payment; the
    // same bill unpaid goes.
    void billHoldingMoneyIsNeverDeleted_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("paid");
        // Each way of deleting gets the same levels. The last row of the loop sends the same
        // deletion for an unpaid bill at a level that is refused for the paid one, which shows
        // that the money stops the deletion and not the user's rights.
        for (const char *way : {"status", "bill push", "bill request"}) {
            QTest::addRow("manager and billing clerk, %s", way) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << way << true;
            QTest::addRow("billing clerk, %s", way) << qint32(Data::User::BillsLevel) << way << true;
            QTest::addRow("administrator, %s", way) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << way << true;
            QTest::addRow("manager, %s", way) << qint32(Data::User::ManagerLevel) << way << true;
            QTest::addRow("manager and billing clerk, unpaid, %s", way) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << way << false;
        }
        QTest::addRow("service level, status") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << "status" << true;
    }

    // Puts bill 903 on the server, tries to delete it in the row's way, then checks the status in
    // the book and the payments through the link. Starting from an approved demo bill supplies the
    // patient and the rows; the fields that matter are then set by hand.
    void billHoldingMoneyIsNeverDeleted()
    {
        QFETCH(int, level);
        QFETCH(QString, way);
        QFETCH(bool, paid);
        Writer w(level, QByteArray(), WholeStandIn);
        const quint32 id = 903;
        Data::Bill bill = w.demo(1, 2);
        QVERIFY(bill.billId() != 0);
        bill.setBillId(id);
        bill.setBillPrefix("KL");
        bill.setBillNo("3");
        bill.setStatus(Data::BillStatus(id, 2));
        bill.setBillSum(132.10);
        bill.setBillPatientPaid(132.10);
        Data::StringMap parameters = bill.parameters();
        // The contract is set on the unpaid bill as well, and that one is expected to go. So the
        // contract alone does not hold a bill back; the payment does.
        parameters.insert(QStringLiteral("mContractId"), QStringLiteral("4"));
        bill.setParameters(parameters);
        Data::BillPaymentList payments;
        if (paid) {
            Data::BillPayment cash;
            cash.setPaymentId(9903);
            cash.setPaymentType(0);
            cash.setBillId(id);
            cash.setPatientId(quint32(bill.patientId()));
            cash.setDate(QDate(2024, 3, 8));
            cash.setAmount(50.00);
            payments << cash;
        }
        // Set in both cases, so the list replaces any payments that came with the demo bill.
        // Without this an unpaid row could start with money on the bill and be refused for that.
        bill.setPayments(payments);
        w.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        QVERIFY(w.signIn());

        // Built from the stored record, so the bill that is sent differs from the server's only in
        // its status and action. A refusal then cannot come from some other field that changed.
        Data::Bill deleted = w.stored(id);
        deleted.setStatus(Data::BillStatus(id, Data::BillDeleted));
        deleted.setAction(Data::BillChangeAction);
        if (way == QLatin1String("status")) {
            w.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(id, Data::BillDeleted)));
        } else if (way == QLatin1String("bill push")) {
            // A pushed bill gets no answer, so this way is judged only by the stored status and
            // the payment list below. The request branch checks the answer too, which must be a
            // success just for the unpaid bill.
            w.push(Data::BillType, QVariant::fromValue(deleted));
        } else {
            const Data::Response answer
                = w.ask(Data::Request(Data::BillType, Data::ChangeAction, QVariant::fromValue(deleted), QString()));
            QCOMPARE(answer.status() == Data::StatusSuccess, !paid);
        }
        QCOMPARE(w.stored(id).status().status(), paid ? 2 : int(Data::BillDeleted));
        // The payment is still the bill's, as the payments window lists it.
        Data::Request listed(Data::BillPaymentListType, QString());
        listed.setParameter(QStringLiteral("billId"), id);
        // Asked through the client, so the check covers the listing as well as the book. The paid
        // rows expect the one payment, number 9903 over 50.00, and the unpaid rows an empty list.
        const Data::BillPaymentList kept = w.ask(listed).data().value<Data::BillPaymentList>();
        QCOMPARE(kept.size(), paid ? 1 : 0);
        if (paid) {
            QCOMPARE(kept.first().paymentId(), 9903u);
            QCOMPARE(kept.first().amount(), 50.00);
        }
    }

    // A deleted bill takes no money, by a push of the payment or by its store request.
    void deletedBillTakesNoMoney()
    {
        // This level is enough to pay an open bill, as the last step proves, so the refusals
        // before it come from the bill being deleted.
        Writer w(Data::User::ManagerLevel | Data::User::BillsLevel, QByteArray(), WholeStandIn);
        const Data::Bill deleted = w.demo(1, Data::BillDeleted);
        QVERIFY(deleted.billId() != 0);
        // The deleted demo bill must start without payments. The later check that its list is
        // still empty stands for all the attempts together and would mean nothing otherwise.
        QVERIFY(deleted.payments().isEmpty());
        QVERIFY(w.signIn());
        Data::BillPayment cash;
        cash.setPaymentType(0);
        cash.setBillId(deleted.billId());
        cash.setPatientId(quint32(deleted.patientId()));
        cash.setDate(QDate(2024, 3, 9));
        cash.setAmount(20.00);
        w.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{cash}));
        // Here the list travels as the parameter named data and the request's own value stays
        // empty. writesWithoutRights sends the list as the value, so between them the tests cover
        // both shapes of the store request.
        Data::Request store(Data::BillPaymentListType, Data::AddAction, QVariant(), QString());
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::BillPaymentList{cash}));
        QCOMPARE(w.ask(store).status(), int(Data::StatusFailed));
        // Nor by a cash order linked to it.
        Data::BillPayment order;
        // If there are no orders, value(0) gives a default payment instead of failing, and the
        // check of its id catches that.
        w.link.server->run([&](DevServer &server, Store &) { order = BillBook::of(server)->orders().value(0); });
        QVERIFY(order.paymentId() != 0);
        order.setBillId(deleted.billId());
        order.setAction(Data::PaymentSavedAction);
        w.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{order}));
        QVERIFY(w.stored(deleted.billId()).payments().isEmpty());
        // Fetched again by its own id, since the bill's list alone would not show whether the
        // order had taken on the bill's number. A billId of 0 means that the order belongs to no
        // bill.
        w.link.server->run([&](DevServer &server, Store &) { order = BillBook::of(server)->payment(order.paymentId()); });
        QCOMPARE(order.billId(), 0u);
        // An open bill takes the same payment.
        const Data::Bill open = w.demo(1, Data::BillPrinted);
        // The same payment and the same request are sent again with only the bill changed, which
        // rules out that the payment itself was the reason for the refusals. The bill was read
        // before this write, so its list must now be one longer.
        cash.setBillId(open.billId());
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(Data::BillPaymentList{cash}));
        QCOMPARE(w.ask(store).status(), int(Data::StatusSuccess));
        QCOMPARE(w.stored(open.billId()).payments().size(), open.payments().size() + 1);
    }

    // Sets the firm's rules, signs in and then follows one of three courses: patients,
    // un-approving, or payments and cash orders. The first two return early, so the code at the
    // end deals only with payment, cashOrder, denied and closed.
    void writesWithoutRights()
    {
        QFETCH(int, level);
        QFETCH(QString, write);
        QFETCH(int, path);
        QFETCH(bool, stored);
        Writer w(level, QByteArray(), WholeStandIn);
        // Both rules are set in each row, to false and 0 where the row is about something else.
        // With those values a receptionist's payment dated today goes through.
        w.link.server->run([&](DevServer &server, Store &) {
            BillBook::of(server)->denyPaymentChg = write == QLatin1String("denied");
            BillBook::of(server)->lockBillingAt = write == QLatin1String("closed") ? 5 : 0;
        });
        QVERIFY(w.signIn());
        // The server's today is 9 March 2024; with the lock day 5 February is closed.
        const QDate paid = write == QLatin1String("closed") ? QDate(2024, 2, 10) : QDate(2024, 3, 9);

        if (write.startsWith(QLatin1String("patient"))) {
            // Every stored patient as the store holds him.
            auto patients = [&] {
                // Turns the whole patient table into one text, the number of records followed by
                // the records themselves. An added patient changes the count and a renamed one
                // changes a record, so a single comparison notices either. With no patients the
                // text is just 0 and a colon.
                QString all;
                w.link.server->run([&](DevServer &, Store &store) {
                    QSqlQuery query(store.database());
                    query.exec(QStringLiteral("SELECT count(*), group_concat(record, '|') FROM patients"));
                    query.next();
                    all = query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
                });
                return all;
            };
            Data::Patient patient;
            patient.setFirstName(QStringLiteral("Mari"));
            patient.setLastName(QStringLiteral("Tamm"));
            patient.setPatientCode("49403136526");
            int action = Data::AddAction;
            // There must be a patient to change, so he is put straight into the store, which gives
            // him an id, and only then renamed in the local copy. The user's rights are not asked
            // for this preparation.
            if (write == QLatin1String("patientChange")) {
                w.link.server->run([&](DevServer &, Store &store) { patient = storePatient(store, patient); });
                QVERIFY(patient.id() != 0);
                patient.setFirstName(QStringLiteral("Muudetud"));
                action = Data::ChangeAction;
            }
            // Taken after the preparation; taken earlier, the patient stored above would look like
            // a change made by the user.
            const QString before = patients();
            const Data::Response answer = w.ask(Data::Request(Data::PatientType, action, QVariant::fromValue(patient), QString()));
            QCOMPARE(answer.status() == Data::StatusSuccess, stored);
            QCOMPARE(patients() == before, !stored);
            return;
        }

        if (write.startsWith(QLatin1String("unapprove"))) {
            // An approved bill of its own, its payments covering it (or half of it).
            Data::Bill bill = w.demo(1, 2);
            QVERIFY(bill.billId() != 0);
            bill.setBillId(802);
            bill.setStatus(Data::BillStatus(802, 2));
            // The demo bill's payments are cleared before the amount due is asked for, so the
            // figure is that of a bill with nothing paid on it.
            bill.setPayments({});
            const double due = bill.amountDue(false);
            QVERIFY(due > 1);
            Data::BillPayment payment;
            payment.setPaymentId(9802);
            payment.setBillId(802);
            payment.setDate(paid);
            // With 40.00 due, the covered rows pay 40.00 and the unapprovePart row 20.00. The
            // check that more than 1 is due keeps the half payment a real sum.
            payment.setAmount(write == QLatin1String("unapprovePart") ? due / 2 : due);
            bill.setPayments({payment});
            w.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
            // Confirms that the stored bill still has status 2 with its payment in place. If
            // storing it had already altered the status, the comparison at the end would say
            // nothing about the user's write.
            const Data::Bill before = w.stored(802);
            QCOMPARE(before.status().status(), 2);
            Data::Bill changed = before;
            changed.setStatus(Data::BillStatus(802, 1));
            // Only the plain unapprove rows look at the path and send a whole bill.
            // unapproveStatus and unapprovePart push a bare status record, which is why their rows
            // exist for the push path alone.
            if (write != QLatin1String("unapprove")) {
                w.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(802, 1)));
            } else if (path == ByPush) {
                changed.setAction(2);
                w.push(Data::BillType, QVariant::fromValue(changed));
            } else {
                const Data::Response answer = w.ask(Data::Request(Data::BillType, 6, QVariant::fromValue(changed), QString()));
                QCOMPARE(answer.status() == Data::StatusSuccess, stored);
            }
            QCOMPARE(w.stored(802).status().status(), stored ? 1 : 2);
            // The payment has to survive in both outcomes: taking back the approval changes the
            // status and does not remove the money.
            QCOMPARE(w.stored(802).payments().size(), 1);
            return;
        }

        const bool order = write == QLatin1String("cashOrder");
        const Data::Bill bill = w.demo(1, 2);
        QVERIFY(bill.billId() != 0);
        // Counts in the place where the row's write would land, the list of cash orders or the
        // payments of the chosen bill. It is called before and after the write, and the difference
        // must be 1 or 0.
        auto payments = [&] {
            int count = 0;
            w.link.server->run([&](DevServer &server, Store &) {
                count = order ? BillBook::of(server)->orders().size() : BillBook::of(server)->bill(bill.billId()).payments().size();
            });
            return count;
        };
        Data::BillPayment payment;
        // The bill number makes the difference between the two kinds: 0 gives a cash order that
        // belongs to no bill, any other number a payment of that bill.
        payment.setBillId(order ? 0 : bill.billId());
        payment.setPatientId(bill.patientId());
        payment.setDate(paid);
        payment.setAmount(10);
        const int before = payments();
        const QVariant list = QVariant::fromValue(Data::BillPaymentList{payment});
        if (path == ByPush) {
            w.push(Data::BillPaymentListType, list);
        } else {
            const Data::Response answer = w.ask(Data::Request(Data::BillPaymentListType, 8, list, QString()));
            QCOMPARE(answer.status() == Data::StatusSuccess, stored);
            if (!stored)
                QVERIFY(!answer.parameter(QStringLiteral("error")).toString().isEmpty());
        }
        QCOMPARE(payments(), before + (stored ? 1 : 0));
    }

    // Prescriptions and sick-leave certificates are a doctor's, referrals theirs who may open them,
    // a work-schedule profile the doctor's own or any for a manager.
    void documentWrites_data()
    {
        // There is no path column here. Referrals are pushed and the other documents are sent as
        // requests, as the test itself decides from the name of the write.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("stored");
        QTest::newRow("receptionist writes a prescription") << qint32(Data::User::ReceptionLevel) << "recipe" << false;
        QTest::newRow("manager writes a prescription") << qint32(Data::User::ManagerLevel) << "recipe" << false;
        QTest::newRow("doctor writes a prescription") << qint32(Data::User::DoctorLevel) << "recipe" << true;
        QTest::newRow("receptionist writes a sick-leave certificate") << qint32(Data::User::ReceptionLevel) << "sickLeave" << false;
        QTest::newRow("doctor writes a sick-leave certificate") << qint32(Data::User::DoctorLevel) << "sickLeave" << true;
        QTest::newRow("receptionist pushes a referral") << qint32(Data::User::ReceptionLevel) << "referral" << false;
        QTest::newRow("doctor pushes a referral") << qint32(Data::User::DoctorLevel) << "referral" << true;
        QTest::newRow("receptionist saves another doctor's profile") << qint32(Data::User::ReceptionLevel) << "profile" << false;
        // This row and the next two belong together. The same doctor is refused for profile and
        // accepted for ownProfile, and the manager is accepted for the profile the doctor was
        // refused.
        QTest::newRow("doctor saves another doctor's profile") << qint32(Data::User::DoctorLevel) << "profile" << false;
        QTest::newRow("doctor saves his own profile") << qint32(Data::User::DoctorLevel) << "ownProfile" << true;
        QTest::newRow("manager saves another doctor's profile") << qint32(Data::User::ManagerLevel) << "profile" << true;
        QTest::newRow("receptionist deletes another doctor's profile") << qint32(Data::User::ReceptionLevel) << "deleteProfile" << false;
        QTest::newRow("manager deletes another doctor's profile") << qint32(Data::User::ManagerLevel) << "deleteProfile" << true;
    }

    // Counts the records of the row's kind, writes one as the user and counts again. The handlers
    // for these documents are installed here, before the sign-in, because this Writer starts with
    // bills and users only.
    void documentWrites()
    {
        QFETCH(int, level);
        QFETCH(QString, write);
        QFETCH(bool, stored);
        Writer w(level);
        quint32 profileId = 0;
        w.link.server->run([&](DevServer &server, Store &store) {
            installPrescriptions(server);
            installSickLeave(server);
            installDirectives(server);
            installWorkSchedules(server);
            // Doctor 2 gives the profile rows an owner who exists in the store and is not the
            // writer, so the refusal concerns whose profile it is and not an unknown doctor.
            Data::User doctor;
            doctor.setId(2);
            doctor.setUserName(QStringLiteral("mari"));
            doctor.setLevel(Data::User::DoctorLevel);
            store.addUser(doctor, QStringLiteral("zuvelo"));
        });
        QVERIFY(w.signIn());
        // Built once by a lambda called on the spot, so the request can stay const. The id 1
        // matches the client named in the prescription, the certificate and the referral below; a
        // different one there would leave the count unchanged after a good write.
        const Data::Request listRequest = [&] {
            const int type = write == QLatin1String("recipe") ? Data::RecipeListType
                : write == QLatin1String("sickLeave")         ? Data::TVLListType
                : write == QLatin1String("referral")          ? Data::DirectiveListType
                                                              : Data::WorkScheduleProfileListType;
            Data::Request request(type);
            request.setParameter(QStringLiteral("id"), 1u);
            return request;
        }();
        auto count = [&]() -> int {
            // The capital letter differs between profile, ownProfile and deleteProfile, so the
            // test looks for the part they share. Profiles are counted in the table itself, the
            // other documents by asking for their list through the link.
            if (write.contains(QLatin1String("rofile"))) {
                int profiles = 0;
                w.link.server->run([&](DevServer &, Store &store) {
                    QSqlQuery query(store.database());
                    query.exec(QStringLiteral("SELECT COUNT(*) FROM scheduleProfiles"));
                    profiles = query.next() ? query.value(0).toInt() : -1;
                });
                return profiles;
            }
            const QVariant listed = w.ask(listRequest).data();
            if (write == QLatin1String("recipe"))
                return listed.value<Data::RecipeList>().size();
            if (write == QLatin1String("sickLeave"))
                return listed.value<Data::TVLList>().size();
            return listed.value<Data::DirectiveList>().size();
        };
        Data::WorkScheduleProfile profile;
        profile.setDoctor(write == QLatin1String("ownProfile") ? 20 : 2);
        profile.setClinic(2);
        profile.setFrom(QDate(2024, 3, 11));
        profile.setTo(QDate(2024, 3, 17));
        if (write == QLatin1String("deleteProfile")) {
            // Stored by the doctor himself first.
            w.link.server->run([&](DevServer &, Store &store) {
                QSqlQuery query(store.database());
                // Two steps are needed because the record contains its own id, which the database
                // gives out only on insertion. The row goes in with an empty record first, and the
                // record with the id follows by an update.
                query.prepare(QStringLiteral("INSERT INTO scheduleProfiles (doctor, record) VALUES(?, '')"));
                query.addBindValue(2);
                QVERIFY(query.exec());
                profileId = query.lastInsertId().toUInt();
                profile.setId(profileId);
                query.prepare(QStringLiteral("UPDATE scheduleProfiles SET record = ? WHERE id = ?"));
                query.addBindValue(QJsonDocument(profile.toJson(Data::PlainJson).toObject()).toJson(QJsonDocument::Compact));
                query.addBindValue(profileId);
                QVERIFY(query.exec());
            });
        }
        // Counted after the profile to be deleted has been stored, so a kept deletion gives one
        // less than this number.
        const int before = count();
        Data::Response answer;
        if (write == QLatin1String("recipe")) {
            Data::Recipe recipe;
            recipe.m_clientId = 1;
            recipe.m_clientCode = "48503140000";
            recipe.m_doctorCode = "D12345";
            answer = w.ask(Data::Request(Data::RecipeType, Data::AddAction, QVariant::fromValue(recipe), QString()));
        } else if (write == QLatin1String("sickLeave")) {
            Data::TVL leave;
            leave.m_clientId = 1;
            answer = w.ask(Data::Request(Data::TVLType, Data::AddAction, QVariant::fromValue(leave), QString()));
        } else if (write == QLatin1String("referral")) {
            Data::Directive referral;
            referral.setClientId(1);
            w.push(Data::DirectiveType, QVariant::fromValue(referral));
        } else {
            // Deletion and saving share the request type and differ only in the action, 7 against
            // 8. The profile sent for deletion carries the id noted when it was stored.
            const int action = write == QLatin1String("deleteProfile") ? 7 : 8;
            answer = w.ask(Data::Request(Data::WorkScheduleProfileListType, action, QVariant::fromValue(profile), QString()));
        }
        // The referral was pushed and answer is still the empty default, so there is nothing to
        // check in it; only the count judges that row.
        if (write != QLatin1String("referral")) {
            QCOMPARE(answer.status() == Data::StatusSuccess, stored);
            if (!stored)
                QCOMPARE(answer.status(), int(Data::StatusFailed));
        }
        // Starting from 3 records, a refused write leaves 3, a kept deletion 2 and any other kept
        // write 4.
        const int expected = !stored ? before : write == QLatin1String("deleteProfile") ? before - 1 : before + 1;
        QCOMPARE(count(), expected);
    }

    // A bill naming no known patient, or not a bill at all, is refused with a text and not stored,
    // by request and by push.
    void billRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("stored");
        // The last row is the control: a bill built the same way but with a known doctor and
        // clinic is stored. It shows that the unknown references cause the refusals above it.
        for (int path : {ByPush, ByRequest}) {
            const char *how = path == ByPush ? "push" : "request";
            QTest::addRow("unknown patient, %s", how) << "unknownPatient" << path << false;
            QTest::addRow("a map of wrong types, %s", how) << "map" << path << false;
            QTest::addRow("no data, %s", how) << "none" << path << false;
            QTest::addRow("unknown doctor, %s", how) << "unknownDoctor" << path << false;
            QTest::addRow("unknown clinic, %s", how) << "unknownClinic" << path << false;
            QTest::addRow("known doctor and clinic, %s", how) << "knownReferences" << path << true;
        }
    }

    // The writer is a manager, whose rights are enough for the bill in the control row, so the
    // refusals here come from the record. Success is measured by the number of bills on the
    // server.
    void billRecords()
    {
        QFETCH(QString, record);
        QFETCH(int, path);
        QFETCH(bool, stored);
        Writer w(Data::User::ManagerLevel);
        QVERIFY(w.signIn());
        int before = 0;
        w.link.server->run([&](DevServer &server, Store &) { before = BillBook::of(server)->bills().size(); });

        // Stays invalid for the record named none, which no branch below fills. That is the case
        // of a write with no data at all.
        QVariant data;
        if (record == QLatin1String("unknownPatient")) {
            Data::Bill bill = w.demo(1, 2);
            Data::Patient patient = bill.patient();
            // The rest of the patient is left as it was in the demo bill, so name and code still
            // look right and only the number 9999 is unknown.
            patient.setCommonId(9999);
            bill.setPatient(patient);
            bill.setBillId(0);
            bill.setAction(path == ByPush ? 1 : 8);
            data = QVariant::fromValue(bill);
        } else if (record.endsWith(QLatin1String("Doctor")) || record.endsWith(QLatin1String("Clinic"))
                   || record == QLatin1String("knownReferences")) {
            // A new bill of a demo patient; the writer (20) is a user of the store, clinic 2 a
            // clinic of the firm.
            Data::Bill bill = w.demo(1, 2);
            Data::User doctor;
            // Each unknown row spoils a single reference: doctor 9999 comes with clinic 2, and
            // clinic 99 with doctor 20. If both were wrong, one missing check could hide behind
            // the other.
            doctor.setId(record == QLatin1String("unknownDoctor") ? 9999 : 20);
            bill.setDoctor(doctor);
            Data::Clinic clinic;
            clinic.setId(record == QLatin1String("unknownClinic") ? 99 : 2);
            bill.setClinic(clinic);
            // With id 0 the record is a new bill and not a change of the demo bill it was copied
            // from, so storing it raises the number of bills by one.
            bill.setBillId(0);
            bill.setAction(path == ByPush ? 1 : 8);
            data = QVariant::fromValue(bill);
        } else if (record == QLatin1String("map")) {
            // Each field has a value of the wrong kind: text for the number, text for the patient
            // and a list for the sum. The server must refuse it without storing a half-read bill.
            data = QVariantMap{{QStringLiteral("billId"), QStringLiteral("x")},
                               {QStringLiteral("patient"), QStringLiteral("abc")},
                               {QStringLiteral("billSum"), QVariantList{1, 2}}};
        }
        if (path == ByPush) {
            w.push(Data::BillType, data);
        } else {
            Data::Request request(Data::BillType, 8, data, QString());
            if (!data.isValid())
                request = Data::Request(Data::BillType, 8, QVariant(), QString());
            const Data::Response answer = w.ask(request);
            // Compares the exact status, so a refusal has to be StatusFailed and not merely
            // something other than success.
            QCOMPARE(answer.status(), int(stored ? Data::StatusSuccess : Data::StatusFailed));
            if (!stored)
                QVERIFY(!answer.parameter(QStringLiteral("error")).toString().isEmpty());
        }
        int after = 0;
        w.link.server->run([&](DevServer &server, Store &) { after = BillBook::of(server)->bills().size(); });
        QCOMPARE(after, before + (stored ? 1 : 0));
    }

    // The clinic lock an administrator set stays on until an administrator clears it: a manager
    // no longer reaches the firm's settings, and his write of the lock is refused on every path.
    void clinicLockWrites_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("manager clears the lock by request") << qint32(Data::User::ManagerLevel) << int(ByRequest) << false;
        QTest::newRow("manager clears the lock by push") << qint32(Data::User::ManagerLevel) << int(ByPush) << false;
        QTest::newRow("administrator clears the lock") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << int(ByRequest) << true;
    }

    // Sets the lock on the server, lets the user try to clear it, and reads it back from the
    // server's settings. The lock must be on before the attempt, or a refused write could not be
    // told from one that was kept.
    void clinicLockWrites()
    {
        QFETCH(int, level);
        QFETCH(int, path);
        QFETCH(bool, cleared);
        Writer w(level);
        w.link.server->run([](DevServer &server, Store &) {
            installSession(server);
            SettingBook::of(server)->put(Data::Setting(Data::FirmLevel, "Clinics/locked", true), 1);
        });
        QVERIFY(w.signIn());
        const Data::Setting open(Data::FirmLevel, "Clinics/locked", false);
        if (path == ByPush) {
            w.push(Data::SettingType, QVariant::fromValue(open));
        } else {
            Data::Request request(Data::SettingType, QString());
            // This request carries its action and its setting separately, the setting as the
            // parameter named data, while the push sends the setting itself as the record.
            request.setAction(Data::ChangeAction);
            request.setParameter(QStringLiteral("data"), QVariant::fromValue(open));
            QCOMPARE(w.ask(request).status(), int(cleared ? Data::StatusSuccess : Data::StatusFailed));
        }
        // A push has no answer, so the value the server holds is the one check common to both
        // paths. It must still be true unless the row expects the administrator to clear it.
        bool locked = false;
        w.link.server->run([&](DevServer &server, Store &) {
            locked = SettingBook::of(server)->firmValue("Clinics/locked").toBool();
        });
        QCOMPARE(locked, !cleared);
    }

    // The administrator and the service user are written only by a writer of their level, in any
    // field; the administrator bit only by the service level.
    void userWrites_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<quint32>("target");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("stored");
        // Within the loop the writer lacks a bit that the target has, the administrator bit
        // against user 1 or the service bit against user 7. All of these rows are refused,
        // whichever field is written.
        for (const char *field : {"password", "name", "level", "deleted"}) {
            QTest::addRow("manager writes the administrator's %s", field) << qint32(Data::User::ManagerLevel) << 1u << field << false;
            QTest::addRow("manager writes the service user's %s", field) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << 7u << field << false;
            QTest::addRow("administrator writes the service user's %s", field) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 7u << field << false;
        }
        QTest::addRow("administrator writes the administrator's password") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 1u << "password" << true;
        QTest::addRow("administrator writes the administrator's name") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 1u << "name" << true;
        // An administrator may change the name and password of user 1, as the rows above show, but
        // not this bit. The next row sends the same change from the service level, where it is
        // kept.
        QTest::addRow("administrator removes the administrator bit") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 1u << "level" << false;
        QTest::addRow("service level removes the administrator bit") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << 1u << "level" << true;
        QTest::addRow("service level writes the service user's name") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << 7u << "name" << true;
    }

    // Sends the target user back with one thing changed, or asks for his deletion, and then
    // compares the stored user. On refusal nothing may have moved; otherwise the field that was
    // sent must have its new value.
    void userWrites()
    {
        QFETCH(int, level);
        QFETCH(quint32, target);
        QFETCH(QString, field);
        QFETCH(bool, stored);
        Writer w(level);
        QVERIFY(w.signIn());
        Data::User before;
        w.link.server->run([&](DevServer &, Store &store) { before = store.user(target); });
        QVERIFY(before.id() != 0);
        Data::User sent = before;
        // Takes out the password that came with the stored user, so only the password rows send
        // one.
        sent.setUserPwd(QByteArray());
        // Name, level and password are all changes of the user record. Only the rows named deleted
        // switch to another action, and they send the record with its other fields untouched.
        int action = Data::ChangeAction;
        if (field == QLatin1String("password"))
            sent.setUserPwd(Data::passwordDigest(QStringLiteral("uus")));
        else if (field == QLatin1String("name"))
            sent.setUserName(QStringLiteral("muudetud"));
        else if (field == QLatin1String("level"))
            sent.setLevel(before.level() & ~Data::User::AdministratorLevel);
        else
            action = Data::DeleteAction;
        const Data::Response answer = w.ask(Data::Request(Data::UserType, action, QVariant::fromValue(sent), QString()));
        QCOMPARE(answer.status() == Data::StatusSuccess, stored);
        Data::User after;
        bool passwordTaken = false;
        w.link.server->run([&](DevServer &, Store &store) {
            after = store.user(target);
            // Tries the new password under the name stored at this moment, so the attempt also
            // works after a rename. A user coming back with an id means that the password was
            // accepted.
            passwordTaken = store.authenticate(after.userName(), Data::passwordDigest(QStringLiteral("uus"))).id() != 0;
        });
        // All four fields are checked after a refusal, not just the one that was sent, so a write
        // that is refused but partly applied does not pass.
        if (!stored) {
            QCOMPARE(after.userName(), before.userName());
            QCOMPARE(after.level(), before.level());
            QCOMPARE(after.param(QStringLiteral("deleted")).toInt(), before.param(QStringLiteral("deleted")).toInt());
            QVERIFY(!passwordTaken);
        } else if (field == QLatin1String("password")) {
            QVERIFY(passwordTaken);
        } else if (field == QLatin1String("name")) {
            QCOMPARE(after.userName(), QStringLiteral("muudetud"));
        } else if (field == QLatin1String("level")) {
            QCOMPARE(after.level(), before.level() & ~Data::User::AdministratorLevel);
        }
    }

    // A user restricted by an IP rule signs in only from the addresses it names; his own rule
    // wins over the rule of all users.
    void ipRulesAtLogin_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QStringList>("everyone");
        QTest::addColumn<bool>("signedIn");
        // The rule for all users would let any address in, while the user's own names only
        // 10.0.0.5. The login is expected to fail, which shows that his own rule is the one
        // applied.
        QTest::newRow("restricted to another address") << QStringList{QStringLiteral("10.0.0.5")} << QStringList{QStringLiteral("*")} << false;
        QTest::newRow("restricted to this address") << QStringList{QStringLiteral("127.0.0.*")} << QStringList{} << true;
        QTest::newRow("all users from another address") << QStringList{} << QStringList{QStringLiteral("10.0.0.5")} << false;
    }

    // Writes the row's rules into the store, logs in by hand and waits for either outcome. It then
    // checks both ends: the signal the client received and whether a session on the server has a
    // user.
    void ipRulesAtLogin()
    {
        QFETCH(QStringList, own);
        QFETCH(QStringList, everyone);
        QFETCH(bool, signedIn);
        const QByteArray ssid = "48001010005";
        Writer w(Data::User::DoctorLevel, ssid);
        w.link.server->run([&](DevServer &, Store &store) {
            QSqlQuery query(store.database());
            // Rules already in the store are removed, so the row's own and everyone lists are the
            // only ones that can decide the login.
            query.exec(QStringLiteral("DELETE FROM ipRules"));
            for (const auto &entry : {std::make_pair(QString::fromLatin1(ssid), own), std::make_pair(QStringLiteral("*"), everyone)}) {
                // An empty list means that the row has no such rule. Skipping it keeps that apart
                // from a stored rule that names no address.
                if (entry.second.isEmpty())
                    continue;
                Data::IpAccess rule;
                rule.setSsid(entry.first);
                rule.setIpList(entry.second);
                // The rule is tied to the password method because that is how this test logs in.
                rule.setMethods({Data::PasswordAuthMethod});
                query.prepare(QStringLiteral("INSERT INTO ipRules (ssid, record) VALUES (?, ?)"));
                query.addBindValue(rule.ssid());
                query.addBindValue(QJsonDocument(rule.toJson(Data::PlainJson).toObject()).toJson(QJsonDocument::Compact));
                QVERIFY(query.exec());
            }
        });
        QVERIFY(w.link.connect());
        // Both spies must exist before the login starts, since a spy records only signals sent
        // after it was created. signIn() is not used because it waits for authorization alone and
        // would sit out its whole time on a refusal.
        QSignalSpy authorized(w.link.socket.get(), &Socket::authorized);
        QSignalSpy denied(w.link.socket.get(), &Socket::accessDenied);
        w.link.socket->loginWithPassword(QStringLiteral("writer"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return !authorized.isEmpty() || !denied.isEmpty(); }));
        // The signal has to have come and its first argument has to be true; the arrival of the
        // signal alone is not taken as a login.
        QCOMPARE(!authorized.isEmpty() && authorized.first().first().toBool(), signedIn);
        if (!signedIn)
            QCOMPARE(denied.first().first().toString(), QStringLiteral("ipNotAllowed"));
        // Looks at the server's sessions as well, so a client that is told no while its session
        // already holds the user would fail the row.
        bool credited = false;
        w.link.server->run([&](DevServer &server, Store &) {
            for (ServerSession *session : server.sessions())
                credited = credited || session->user().id() != 0;
        });
        QCOMPARE(credited, signedIn);
    }

    // The stand-in keeps no copy of who may do what: no file of it tests a bit of a user's level
    // or compares the level with anything but zero (signed in with some rights); it asks the
    // shared rules instead. Every source of the folder is read, so a new handler is held to it too.
    void standInCallsTheSharedRules_data()
    {
        QTest::addColumn<QString>("file");
        // Subfolders are included and only .cpp files are read. Each file becomes a row named by
        // its path inside the folder, so a failure points at the file directly.
        QDirIterator sources(QStringLiteral(ZUVELO_SOURCE_DIR "/devserver"), {QStringLiteral("*.cpp")}, QDir::Files,
                             QDirIterator::Subdirectories);
        int count = 0;
        while (sources.hasNext()) {
            const QString path = sources.next();
            QTest::newRow(qPrintable(QDir(QStringLiteral(ZUVELO_SOURCE_DIR "/devserver")).relativeFilePath(path))) << path;
            ++count;
        }
        // Guards against a wrong source folder. The iterator would then find nothing, and without
        // this check the rule would seem to hold for want of files to read.
        QVERIFY2(count > 20, "the stand-in's sources were not found");
    }

    // Searches the raw text of one source with regular expressions. Nothing is parsed, so a
    // matching phrase in a comment or a string counts as much as one in code.
    void standInCallsTheSharedRules()
    {
        QFETCH(QString, file);
        QFile source(file);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        const QString text = QString::fromUtf8(source.readAll());
        // The level (a call or a variable of that name) against a bit, a constant or a number;
        // a bit or a number against the level; the level compared with anything but zero, a
        // setting's level or another user's level (a change of level, not a right).
        const QString level = QStringLiteral("(\\blevel\\(\\)|\\blevel\\b)");
        // The patterns catch, in order, level() & 4, 4 & user.level(), level() == 3 and 3 ==
        // user.level(). The lookahead after & leaves level() && other alone. The third lets
        // level() != 0, a comparison with a name like Data::FirmLevel, and one with another
        // record's level() pass.
        const QStringList copies = {
            level + QStringLiteral("\\s*&(?!&)"),
            QStringLiteral("\\b(0x[0-9a-fA-F]+|\\d+|[A-Z]\\w*)\\s*&(?!&)\\s*[\\w.>()-]*\\blevel\\(\\)"),
            level + QStringLiteral("\\s*(==|!=|<=?|>=?)(?!\\s*0\\b)(?!\\s*Data::\\w*Level\\b)(?!\\s*[\\w>.-]+(\\.|->)level\\(\\))"),
            QStringLiteral("\\b(0x[0-9a-fA-F]+|\\d+)\\s*(==|!=|<=?|>=?)\\s*[\\w.>()-]*\\blevel\\(\\)"),
        };
        for (const QString &pattern : copies) {
            const QRegularExpressionMatch copy = QRegularExpression(pattern).match(text);
            // The message shows 160 characters of the source starting 80 before the match, enough
            // to find the place. qMax keeps the start at 0 when the match lies near the top of the
            // file, or when there is none and capturedStart() is -1.
            QVERIFY2(!copy.hasMatch(), qPrintable(text.mid(qMax(0, copy.capturedStart() - 80), 160)));
        }
    }
};

// The test class is declared in this source and not in a header, so the moc output has to be
// included here as well for its slots to be found.
QTEST_MAIN(TestWriteRights)
#include "tst_writerights.moc"
