// The stand-in server's bills: the demo bills, the list by bill id and by patient, and the pushed
// statuses, payments and bills applied after the level and billing-lock checks, by its clock.

#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/contracts.h"
#include "data/records/contract.h"
#include "tests/support/linkfixture.h"

namespace {

// Every test builds one of these on its stack: a server with a fixed clock, the demo patients and
// bills, and a client signed in at the level under test. The helpers either ask and return what
// came back, or push and return nothing, so a test that pushes must read the record again to see
// the effect.
struct SignedIn
{
    LinkFixture link;

    // The default time is noon on 9 March 2024. Expected values across the tests hang on it: the
    // contract date, the status and change times, and which months are closed. Moving it means
    // recalculating them.
    explicit SignedIn(qint32 level, const QDateTime &now = QDateTime(QDate(2024, 3, 9), QTime(12, 0)))
    {
        // Id 9 is what the server is later expected to write as deletedBy and changedBy. Id 2 is
        // the doctor named in the new contract; nobody signs in as that user here.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), level);
        link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
        // The clock is set before the demo bills are installed. The inner lambda holds its own
        // copy of now, because the server goes on calling the clock after this constructor has
        // returned.
        link.server->run([now](DevServer &server, Store &store) {
            server.setClock([now] { return now; });
            // The demo bills' and contracts' patients and doctor are the practice's.
            seedDemoPatients(store);
            installBills(server);
        });
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized(); }));
    }

    // Each map entry becomes a request parameter, so a test can combine filters freely. An answer
    // that carries no BillList turns into an empty list through value(), which is why a test that
    // expects bills must check the size or the id.
    Data::BillList list(const QVariantMap &parameters)
    {
        Data::Request request(Data::BillListType);
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            request.setParameter(it.key(), it.value());
        return link.socket->send(request, 5000).waitForResult(6000, Data::Response()).data().value<Data::BillList>();
    }

    // Anything but exactly one hit gives a default bill, whose billId is 0. Tests check for that 0
    // before they rely on the result.
    Data::Bill bill(quint32 id)
    {
        const Data::BillList found = list({{QStringLiteral("billId"), id}});
        return found.size() == 1 ? found.first() : Data::Bill();
    }

    // Pushes, then waits until the server has taken the push (applied or refused).
    void push(int type, const QVariant &record)
    {
        // The count is taken before the write; taken afterwards, it could already include this
        // push and the wait would never see it grow. Counting by type keeps a push of another type
        // from ending the wait early.
        const int before = link.server->pushedRecords(type).size();
        QVERIFY(link.socket->write(Data::Response(type, record).toVariant()));
        QVERIFY(LinkFixture::waitFor([&] { return link.server->pushedRecords(type).size() > before; }));
    }

    // The rules are set in the server's own BillBook through run(), after sign-in and before the
    // push they should affect. Both values are set on each call, so leaving out denyPayments
    // switches the denial off again.
    void setRules(int lockDay, bool denyPayments = false)
    {
        link.server->run([=](DevServer &server, Store &) {
            BillBook::of(server)->lockBillingAt = lockDay;
            BillBook::of(server)->denyPaymentChg = denyPayments;
        });
    }

    Data::Response ask(const Data::Request &request)
    {
        return link.socket->send(request, 5000).waitForResult(6000, Data::Response());
    }

    // The key chooses the lookup: "id" is the patient's id, "contractId" a single contract and
    // "dateTo" the contracts due by a date. The first leaves out deleted contracts, the second
    // still returns them.
    Data::ContractList contracts(const QString &key, const QVariant &value)
    {
        Data::Request request(Data::ContractListType);
        request.setParameter(key, value);
        return ask(request).data().value<Data::ContractList>();
    }

    // Add, change and delete share this one request and differ in the action. Unlike push(), it
    // yields an answer, so a refusal shows in the status.
    Data::Response saveContract(int action, const Data::Contract &contract)
    {
        return ask(Data::Request(Data::ContractListType, action, QVariant::fromValue(contract)));
    }

    // A bill of the demo set, by payor and status.
    Data::Bill demo(int payor, int status)
    {
        // One request is made per id, and the lowest matching id wins. With the demo set, payor 1
        // and status 2 passes the Fund bills 1 to 8 and bill 9 (status 1) and stops at bill 10. No
        // match gives a bill with id 0.
        for (quint32 id = 1; id < 40; ++id) {
            const Data::Bill b = bill(id);
            if (b.billId() != 0 && int(b.payor()) == payor && b.status().status() == status)
                return b;
        }
        return Data::Bill();
    }
};

// Payments by kind and amount.
using PaidParts = QList<QPair<int, double>>;

// Builds a payment of kind 1 without a paymentId, since the server hands that out. Tests for other
// kinds overwrite the kind afterwards.
Data::BillPayment transfer(const Data::Bill &bill, double amount, const QDate &date)
{
    Data::BillPayment payment;
    payment.setPaymentType(1);
    payment.setBillId(bill.billId());
    payment.setPatientId(quint32(bill.patientId()));
    payment.setDate(date);
    payment.setAmount(amount);
    return payment;
}

} // namespace

class TestBillServer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, because the records travel inside QVariant in every
    // request, answer and push.
    void initTestCase() { Data::registerTypes(); }

    // A contract added, linked to a bill, cancelled and deleted, each step read back.
    void contractsRoundTrip()
    {
        // Both levels are given because this test cancels, deletes and links a part with a bill,
        // which a doctor's level alone does not allow (see contractManagerRights).
        SignedIn s(Data::User::DoctorLevel | Data::User::ManagerLevel);
        // SignedIn installs only patients and bills, so each contract test adds the contracts
        // itself. The patients they refer to are in the store by then.
        s.link.server->run([](DevServer &server, Store &) { installContracts(server); });
        const QString byPatient = QStringLiteral("id");
        // The demo: patient 1 pays in six parts from two months back, the first one billed; patient
        // 3's contract was deleted.
        const Data::ContractList first = s.contracts(byPatient, 1u);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().pList().size(), 6);
        QCOMPARE(first.first().pList().first().billId(), 5u);
        QCOMPARE(first.first().pList().first().payDate(), QDate(2024, 1, 9));
        QVERIFY(s.contracts(byPatient, 3u).isEmpty());

        // The contract is sent without an id or a date, and its parts without ids. The checks
        // after the save show the server filling these in: an id above the demo contract's, the
        // clock's date, and a separate id for each part.
        Data::Contract contract;
        contract.setPatientId(7);
        contract.setDoctorId(2);
        contract.setAmount(500);
        contract.setPayorName(QStringLiteral("Jüri Saar"));
        Data::BillPartList parts;
        for (const QDate &day : {QDate(2024, 4, 15), QDate(2024, 5, 15)}) {
            Data::BillPart part;
            part.setPayDate(day);
            part.setPayAmount(250);
            parts.append(part);
        }
        contract.setPList(parts);
        const Data::Response added = s.saveContract(Data::AddAction, contract);
        QCOMPARE(added.status(), 4);
        const Data::Contract stored = added.data().value<Data::Contract>();
        QVERIFY(stored.contractId() > first.first().contractId());
        QCOMPARE(stored.contractDate(), QDate(2024, 3, 9));
        QCOMPARE(stored.pList().size(), 2);
        QVERIFY(stored.pList().at(0).partId() != 0);
        QVERIFY(stored.pList().at(0).partId() != stored.pList().at(1).partId());
        // Each part has to point back to its contract, whose id did not exist yet when the client
        // sent the parts.
        QCOMPARE(stored.pList().at(1).contractId(), stored.contractId());
        QCOMPARE(s.contracts(byPatient, 7u).value(0).payorName(), QStringLiteral("Jüri Saar"));

        // The monthly billing links the first part to the bill it made; a later change that sends
        // the part without it keeps the link.
        s.link.server->run([](DevServer &server, Store &) {
            Data::Bill made;
            made.setBillId(77);
            made.setBillNo("77");
            BillBook::of(server)->put(made);
        });
        // The pushed part is a copy of the stored one, so it carries the partId given by the
        // server. Its number "A-77" differs from the bill's own "77", so the later check shows
        // that the part's parameters were kept and not filled from the bill.
        Data::BillPart billed = stored.pList().at(0);
        billed.setBillId(77);
        Data::StringMap number;
        number.insert(QStringLiteral("billNo"), QStringLiteral("A-77"));
        billed.setParameters(number);
        s.push(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{billed}));
        // This copy comes from the answer to the first save, before the link was pushed, so its
        // first part knows nothing of bill 77. Saving it would wipe the link if the server simply
        // replaced the parts; the checks below expect 77 and "A-77" to survive.
        Data::Contract cancelled = stored;
        cancelled.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        const Data::Response changed = s.saveContract(Data::ChangeAction, cancelled);
        QCOMPARE(changed.status(), 4);
        const Data::Contract again = s.contracts(QStringLiteral("contractId"), QString::number(stored.contractId())).value(0);
        QCOMPARE(again.sMap().value(QStringLiteral("cancel")), QStringLiteral("true"));
        QCOMPARE(again.pList().at(0).billId(), 77u);
        QCOMPARE(again.pList().at(0).parameters().value(QStringLiteral("billNo")), QStringLiteral("A-77"));
        QCOMPARE(again.pList().at(0).partId(), stored.pList().at(0).partId());

        // Due by the end of March: the live, not cancelled contracts with their parts due by then.
        const Data::ContractList due = s.contracts(QStringLiteral("dateTo"), QDate(2024, 3, 31));
        QList<int> patients;
        for (const Data::Contract &c : due)
            patients << c.patientId();
        // Patient 7's contract is out on two counts: it is cancelled, and its first part falls due
        // on 15 April, after the date asked for.
        QCOMPARE(patients, (QList<int>{1, 2}));
        // The parts are filtered along with the contracts: three of patient 1's six parts are
        // returned, those due by 31 March.
        QCOMPARE(due.first().pList().size(), 3);

        // Deletion marks the contract and keeps it. It disappears from the patient's list but can
        // still be read by its id, with the user (9) and time of the deletion, and a later change
        // to it is refused.
        QCOMPARE(s.saveContract(Data::DeleteAction, stored).status(), 4);
        QVERIFY(s.contracts(byPatient, 7u).isEmpty());
        const Data::Contract deleted = s.contracts(QStringLiteral("contractId"), QString::number(stored.contractId())).value(0);
        QCOMPARE(deleted.deletedBy(), quint16(9));
        QVERIFY(deleted.deletedDateTime().isValid());
        QVERIFY(s.saveContract(Data::ChangeAction, stored).status() != Data::StatusSuccess);
    }

    // With level 0, reading still works but adding and deleting are refused. The last check reads
    // the list again, so that a refusal which had deleted the contract all the same would be
    // caught.
    void contractsWrittenOnlyWithARight()
    {
        SignedIn s(0);
        s.link.server->run([](DevServer &server, Store &) { installContracts(server); });
        Data::Contract contract;
        contract.setPatientId(7);
        contract.setAmount(100);
        QVERIFY(s.saveContract(Data::AddAction, contract).status() != Data::StatusSuccess);
        const Data::Contract demo = s.contracts(QStringLiteral("id"), 1u).value(0);
        QVERIFY(demo.contractId() != 0);
        QVERIFY(s.saveContract(Data::DeleteAction, demo).status() != Data::StatusSuccess);
        QCOMPARE(s.contracts(QStringLiteral("id"), 1u).size(), 1);
    }

    // Deleting, cancelling and linking a part with a bill are the manager's (level flag 4).
    void contractManagerRights()
    {
        SignedIn s(Data::User::DoctorLevel);
        s.link.server->run([](DevServer &server, Store &) { installContracts(server); });
        const Data::Contract demo = s.contracts(QStringLiteral("id"), 1u).value(0);
        QVERIFY(demo.contractId() != 0);
        QVERIFY(s.saveContract(Data::DeleteAction, demo).status() != Data::StatusSuccess);
        Data::Contract cancelled = demo;
        cancelled.setSMapValue(QStringLiteral("cancel"), QStringLiteral("true"));
        QVERIFY(s.saveContract(Data::ChangeAction, cancelled).status() != Data::StatusSuccess);
        // Part 1 is the second of the six and has no bill in the demo, so a billId of 0 afterwards
        // means that the link was refused. The push has no answer to test, hence the read back.
        Data::BillPart linked = demo.pList().at(1);
        linked.setBillId(88);
        s.push(Data::BillPartListType, QVariant::fromValue(Data::BillPartList{linked}));
        const Data::Contract again = s.contracts(QStringLiteral("id"), 1u).value(0);
        QVERIFY(!again.sMap().contains(QStringLiteral("cancel")));
        QCOMPARE(again.pList().at(1).billId(), 0u);
        // An ordinary change is still the doctor's to make.
        Data::Contract changed = demo;
        // This starts again from the untouched demo copy. Building on the cancelled one would send
        // the cancel mark along, and the change would be refused for that reason.
        changed.setPayorName(QStringLiteral("Jaan Tamm"));
        QCOMPARE(s.saveContract(Data::ChangeAction, changed).status(), 4);
    }

    void demoBillsOfBothPayorsInEveryStatus()
    {
        SignedIn s(Data::User::ManagerLevel);
        for (int payor = 0; payor <= 1; ++payor) {
            // Eight statuses for two payors (0 the Fund, 1 the patient) make the sixteen demo
            // bills. Other tests pick bills by these pairs or by fixed ids, so dropping or
            // reordering a demo bill breaks them too.
            for (int status : {1, 2, 3, 4, 5, 7, 8, 9}) {
                const Data::Bill b = s.demo(payor, status);
                QVERIFY2(b.billId() != 0, qPrintable(QStringLiteral("payor %1 status %2").arg(payor).arg(status)));
                QCOMPARE(b.rows().size(), 2);
            }
        }
        // paymentDeleted takes the first payment of this same bill, so the list must not be empty.
        QVERIFY(!s.demo(1, 5).payments().isEmpty());
    }

    void listByBillIdAndPatient()
    {
        SignedIn s(Data::User::DoctorLevel);
        QCOMPARE(s.list({{QStringLiteral("billId"), 3u}}).size(), 1);
        QCOMPARE(s.list({{QStringLiteral("billId"), 9999u}}).size(), 0);
        const Data::Bill one = s.bill(3);
        // Bill 3 is a Fund bill, so asking for payor 1 must leave it out and still find the same
        // patient's own bills. The loop checks all three filters on each bill: patient, payor and
        // no rows.
        const Data::BillList patients = s.list({{QStringLiteral("id"), quint32(one.patientId())},
                                                {QStringLiteral("payor"), 1},
                                                {QStringLiteral("noRows"), true}});
        QVERIFY(!patients.isEmpty());
        for (const Data::Bill &b : patients) {
            QCOMPARE(b.patientId(), one.patientId());
            QCOMPARE(int(b.payor()), 1);
            QVERIFY(b.rows().isEmpty());
        }
    }

    // The client marks a bill paid by pushing the payment first and then the status.
    void paidByTransferThenStatus()
    {
        SignedIn s(Data::User::DoctorLevel);
        // This is demo bill 10: 100.00 in all with 30.00 already paid, which leaves the 70.00 due
        // that the test pays next.
        const Data::Bill open = s.demo(1, 2);
        QCOMPARE(open.billSum(), 100.0);
        QCOMPARE(open.amountDue(false), 70.0);
        // The order matters at this level: without the payment a doctor's push of status 5 is
        // refused, as paidWithoutPayment shows. The payment brings the total to 30.00 + 70.00 =
        // 100.00 before the status arrives.
        s.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{transfer(open, 70.00, QDate(2024, 3, 9))}));
        s.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(open.billId(), 5)));
        const Data::Bill paid = s.bill(open.billId());
        QCOMPARE(paid.status().status(), 5);
        QCOMPARE(paid.payments().size(), 2);
        QCOMPARE(paid.payments().last().amount(), 70.0);
        QVERIFY(paid.payments().last().paymentId() != 0);
        // The pushed status carried no time, so noon on 9 March can only come from the server's
        // clock.
        QCOMPARE(paid.status().cDateTime(), QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
    }

    // A patient bill of 50.00 (of the transfer kind, as bills are made) paid by the payments given:
    // paid in full without a transfer it takes the kind that brought the most money.
    void paidBillTakesTheKindThatPaidIt_data()
    {
        QTest::addColumn<PaidParts>("payments");
        QTest::addColumn<int>("kind");
        using Paid = PaidParts;
        QTest::newRow("cash") << Paid{{0, 50.0}} << 0;
        QTest::newRow("card") << Paid{{2, 50.0}} << 2;
        // 49.98 in cash and 0.02 of kind 99 together make 50.00, so the bill counts as paid in
        // full and takes kind 0. Without the second payment it would be 0.02 short.
        QTest::newRow("cash with its rounding") << Paid{{0, 49.98}, {99, 0.02}} << 0;
        QTest::newRow("cash and more by card") << Paid{{0, 20.0}, {2, 30.0}} << 2;
        QTest::newRow("more cash than card") << Paid{{0, 30.0}, {2, 20.0}} << 0;
        // 20.00 of 50.00 is not full payment, so the bill stays at kind 1 although only cash has
        // come in.
        QTest::newRow("part paid in cash") << Paid{{0, 20.0}} << 1;
        QTest::newRow("by transfer") << Paid{{1, 50.0}} << 1;
        // The transfer decides here, not the larger amount: 30.00 in cash outweighs 20.00 by
        // transfer, and the bill still stays at kind 1.
        QTest::newRow("cash and a transfer") << Paid{{0, 30.0}, {1, 20.0}} << 1;
    }
    void paidBillTakesTheKindThatPaidIt()
    {
        // The PaidParts alias is needed here: the comma inside QPair<int, double> would split the
        // macro's arguments.
        QFETCH(PaidParts, payments);
        SignedIn s(Data::User::ManagerLevel);
        Data::Bill open = s.demo(1, 2);
        // A demo bill is reused under the unused id 700 with its sums set to 50 and its payments
        // cleared, so the payments in the data row are the only money on it. The status record
        // gets the new id as well, since it names its bill itself.
        open.setBillId(700);
        open.setStatus(Data::BillStatus(700, 2));
        open.setBillSum(50);
        open.setBillPatientPaid(50);
        open.setPayments({});
        open.setPaymentType(1);
        s.link.server->run([open](DevServer &server, Store &) { BillBook::of(server)->put(open); });
        Data::BillPaymentList list;
        for (const auto &paid : payments) {
            Data::BillPayment payment = transfer(open, paid.second, QDate(2024, 3, 9));
            payment.setPaymentType(paid.first);
            list << payment;
        }
        // All payments go in one push, so push() waits once for the whole list and the kind is
        // read after the last of them.
        s.push(Data::BillPaymentListType, QVariant::fromValue(list));
        QTEST(int(s.bill(700).paymentType()), "kind");
    }

    // A new patient bill is given the patient's reference for payments by transfer.
    void newPatientBillGetsAReference()
    {
        SignedIn s(Data::User::ManagerLevel);
        Data::Bill fresh = s.demo(1, 2);
        // Id 0 means that the bill is not stored yet. The demo bill's own "ref" is removed below;
        // left in place, it could pass for one the server had made.
        fresh.setBillId(0);
        fresh.setPayments({});
        Data::StringMap parameters = fresh.parameters();
        parameters.remove(QStringLiteral("ref"));
        fresh.setParameters(parameters);
        fresh.setAction(1);
        const Data::Response added = s.ask(Data::Request(Data::BillType, 8, QVariant::fromValue(fresh)));
        QCOMPARE(added.status(), Data::StatusSuccess);
        // The bill is read back by the id in the answer, so the test sees what was stored and not
        // just what was answered.
        const Data::Bill stored = s.bill(added.data().value<Data::Bill>().billId());
        QCOMPARE(stored.parameter(QStringLiteral("ref")),
                 QString::fromLatin1(Data::Bill::referenceNumber(QByteArray(), fresh.patientId(), QVariant())));
        // Needed beside the comparison above, which would also hold if both references were empty.
        QVERIFY(!stored.parameter(QStringLiteral("ref")).isEmpty());
    }

    void paidWithoutPayment_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        // Demo bill 10 still has 70.00 due. The two refused levels leave it at status 2, while the
        // manager and the administrator may mark it paid as it is.
        QTest::newRow("doctor refused") << qint32(Data::User::DoctorLevel) << 2;
        QTest::newRow("receptionist refused") << qint32(Data::User::ReceptionLevel) << 2;
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << 5;
        QTest::newRow("lifted limits") << qint32(Data::User::AdministratorLevel) << 5;
    }
    void paidWithoutPayment()
    {
        QFETCH(int, level);
        SignedIn s(level);
        const Data::Bill open = s.demo(1, 2);
        s.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(open.billId(), 5)));
        QTEST(s.bill(open.billId()).status().status(), "status");
        // One payment before and one after, whatever the level: marking the bill paid does not
        // make up a payment for the missing 70.00.
        QCOMPARE(s.bill(open.billId()).payments().size(), 1);
    }

    // The bills administration's statuses are held to its menu's rules, however they come: a
    // status of its own (45) or a bill carrying it (41, the Fund's marks).
    void adminStatusRules_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<quint32>("billId");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asBill");
        QTest::addColumn<bool>("applied");
        // Demo bills: Fund 1..8 and patient 9..16 in the statuses 1, 2, 3, 4, 5, 7, 8, 9; patient
        // bill 10 carries a payment, 13 (paid) has a credit note.
        QTest::newRow("manager deletes an unpaid patient bill") << qint32(Data::User::ManagerLevel) << 9u << 9 << false << true;
        QTest::newRow("manager may not delete a bill with payments") << qint32(Data::User::ManagerLevel) << 10u << 9 << false << false;
        QTest::newRow("billing clerk may not delete a bill with payments") << qint32(Data::User::BillsLevel) << 10u << 9 << false << false;
        QTest::newRow("administrator may not delete a bill with payments") << qint32(Data::User::AdministratorLevel) << 10u << 9 << false << false;
        QTest::newRow("a credited bill waits for its credit note") << qint32(Data::User::AdministratorLevel) << 13u << 9 << false << false;
        QTest::newRow("receptionist may not delete") << qint32(Data::User::ReceptionLevel) << 9u << 9 << false << false;
        QTest::newRow("a Fund bill is written off, not deleted") << qint32(Data::User::AdministratorLevel) << 2u << 9 << false << false;
        QTest::newRow("doctor writes off an unsent Fund bill") << qint32(Data::User::DoctorLevel) << 2u << 4 << false << true;
        QTest::newRow("receptionist may not write off") << qint32(Data::User::ReceptionLevel) << 1u << 4 << false << false;
        QTest::newRow("manager marks sent") << qint32(Data::User::ManagerLevel) << 2u << 7 << true << true;
        QTest::newRow("manager marks not sent") << qint32(Data::User::ManagerLevel) << 6u << 2 << true << true;
        // This row and the next make the same move, bill 4 from status 4 to 2, so the level alone
        // decides the outcome.
        QTest::newRow("doctor may not move a written-off bill back") << qint32(Data::User::DoctorLevel) << 4u << 2 << true << false;
        QTest::newRow("billing clerk moves a written-off bill back") << qint32(Data::User::BillsLevel) << 4u << 2 << true << true;
    }
    void adminStatusRules()
    {
        QFETCH(int, level);
        QFETCH(quint32, billId);
        QFETCH(int, status);
        QFETCH(bool, asBill);
        QFETCH(bool, applied);
        SignedIn s(level);
        Data::Bill bill = s.bill(billId);
        QVERIFY(bill.billId() != 0);
        const int before = bill.status().status();
        // Pushing the status that the bill already has would look the same whether applied or
        // refused, so such a data row fails here.
        QVERIFY(before != status);
        if (asBill) {
            // The bill goes back as it was read, with just its status and action changed, so no
            // other difference can be the reason for a refusal.
            bill.setStatus(Data::BillStatus(billId, status));
            bill.setAction(Data::BillChangeAction);
            s.push(Data::BillType, QVariant::fromValue(bill));
        } else {
            s.push(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(billId, status)));
        }
        QCOMPARE(s.bill(billId).status().status(), applied ? status : before);
    }

    void closedPeriodRefusedByServerClock_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QDate>("paymentDate");
        QTest::addColumn<int>("payments");
        // The lock day is 10 and the clock stands at the 9th, so the previous month is still open
        // while January is closed. A count of 2 is the demo bill's own payment plus the pushed
        // one; 1 means the push was refused.
        QTest::newRow("February open on 9 March") << qint32(Data::User::DoctorLevel) << QDate(2024, 2, 20) << 2;
        QTest::newRow("January closed") << qint32(Data::User::DoctorLevel) << QDate(2024, 1, 31) << 1;
        QTest::newRow("last year closed") << qint32(Data::User::DoctorLevel) << QDate(2023, 12, 31) << 1;
        // The same date as the row above, accepted because of the level.
        QTest::newRow("clerk never locked") << qint32(Data::User::BillsLevel) << QDate(2023, 12, 31) << 2;
    }
    void closedPeriodRefusedByServerClock()
    {
        QFETCH(int, level);
        QFETCH(QDate, paymentDate);
        SignedIn s(level);
        s.setRules(10);
        Data::Bill open = s.demo(1, 2);
        s.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{transfer(open, 5.00, paymentDate)}));
        QTEST(s.bill(open.billId()).payments().size(), "payments");
    }

    void paymentsOnlyForManagersWhenDenied()
    {
        SignedIn s(Data::User::DoctorLevel);
        // The payment is dated on the server's own day and the lock day is 0, so the denial is the
        // rule that refuses it.
        s.setRules(0, true);
        const Data::Bill open = s.demo(1, 2);
        s.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{transfer(open, 5.00, QDate(2024, 3, 9))}));
        QCOMPARE(s.bill(open.billId()).payments().size(), 1);
    }

    void paymentDeleted()
    {
        SignedIn s(Data::User::ManagerLevel);
        const Data::Bill paid = s.demo(1, 5);
        Data::BillPayment payment = paid.payments().first();
        // A payment is deleted by pushing it again with this action. It is taken from the stored
        // bill so that it carries the paymentId the server gave it.
        payment.setAction(Data::PaymentDeletedAction);
        s.push(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment}));
        QVERIFY(s.bill(paid.billId()).payments().isEmpty());
        // The deleted payment was the only one, so the whole 100.00 is due again.
        QCOMPARE(s.bill(paid.billId()).amountDue(false), 100.0);
    }

    // The editor's change of a stored bill (41, action 6) is refused without the client's right to
    // change it, as the client's own rights would refuse it, and then leaves the bill as it was.
    void editorChangeNeedsTheRight_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ownBill");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<bool>("newRows");
        QTest::addColumn<bool>("stored");
        // Neighbouring rows differ in one or two columns to single out a rule. Another doctor's
        // patient bill is refused to a doctor but open to the registrar; a paid bill takes a
        // comment from its doctor but new rows only from a manager; a sent Fund bill is refused
        // even to the manager.
        QTest::newRow("no level") << 0x00 << 1 << 2 << true << false << false << false;
        QTest::newRow("doctor, another's bill") << qint32(Data::User::DoctorLevel) << 1 << 2 << false << false << false << false;
        QTest::newRow("doctor, own bill") << qint32(Data::User::DoctorLevel) << 1 << 2 << true << false << false << true;
        QTest::newRow("registrar, another's bill") << qint32(Data::User::ReceptionLevel) << 1 << 2 << false << false << false << true;
        QTest::newRow("doctor, own paid bill, new rows") << qint32(Data::User::DoctorLevel) << 1 << 5 << true << false << true << false;
        QTest::newRow("doctor, own paid bill, same rows") << qint32(Data::User::DoctorLevel) << 1 << 5 << true << false << false << true;
        QTest::newRow("manager, paid bill, new rows") << qint32(Data::User::ManagerLevel) << 1 << 5 << false << false << true << true;
        QTest::newRow("doctor, own exported bill") << qint32(Data::User::DoctorLevel) << 1 << 2 << true << true << false << false;
        QTest::newRow("manager, exported bill") << qint32(Data::User::ManagerLevel) << 1 << 2 << false << true << false << true;
        QTest::newRow("doctor, another's Fund bill") << qint32(Data::User::DoctorLevel) << 0 << 2 << false << false << false << true;
        QTest::newRow("manager, Fund bill sent") << qint32(Data::User::ManagerLevel) << 0 << 7 << false << false << false << false;
    }

    void editorChangeNeedsTheRight()
    {
        QFETCH(int, level);
        QFETCH(int, payor);
        QFETCH(int, status);
        QFETCH(bool, ownBill);
        QFETCH(bool, exported);
        QFETCH(bool, newRows);
        QFETCH(bool, stored);
        SignedIn s(level);
        // A status 2 demo bill is the template for every row and then gets the status, doctor and
        // export mark of that row, under an id of its own.
        Data::Bill bill = s.demo(payor, 2);
        QVERIFY(bill.billId() != 0);
        bill.setBillId(801);
        bill.setStatus(Data::BillStatus(801, status));
        bill.setExported(exported);
        Data::User doctor;
        // User 9 is the one signed in, so id 9 makes the bill the user's own and 12 makes it
        // somebody else's.
        doctor.setId(ownBill ? 9 : 12);
        bill.setDoctor(doctor);
        // Put straight into the book, past the checks on requests and pushes, so a bill can be set
        // up that the level under test could not have made.
        s.link.server->run([&](DevServer &server, Store &) { BillBook::of(server)->put(bill); });
        const QByteArray before = s.bill(801).toJsonBytes();

        Data::Bill changed = s.bill(801);
        Data::StringMap parameters = changed.parameters();
        // The comment is the smallest change that can be seen, and it is made in every row. Where
        // newRows is false it is the only change, which separates the right to comment from the
        // right to alter rows.
        parameters.insert(QStringLiteral("bComm"), QStringLiteral("Helistada"));
        changed.setParameters(parameters);
        if (newRows) {
            Data::BillRowList rows = changed.rows();
            // Adding 1 makes the first row differ from the stored one, whatever its amount was.
            rows.first().setAmount(rows.first().amount() + 1);
            changed.setRows(rows);
        }
        const Data::Response answer = s.ask(Data::Request(Data::BillType, 6, QVariant::fromValue(changed), QString()));
        QCOMPARE(answer.status() == Data::StatusSuccess, stored);
        if (stored) {
            QCOMPARE(answer.data().value<Data::Bill>().parameter(QStringLiteral("bComm")), QStringLiteral("Helistada"));
            QCOMPARE(s.bill(801).parameter(QStringLiteral("bComm")), QStringLiteral("Helistada"));
        } else {
            QCOMPARE(answer.parameter(QStringLiteral("error")).toString(), QStringLiteral("Arvet ei saa muuta"));
            // The whole bill is compared as JSON, so a refusal that still touched a field such as
            // the change time would fail here.
            QCOMPARE(s.bill(801).toJsonBytes(), before);
        }
    }

    void pushedBillsNeedALevel()
    {
        SignedIn s(0x00);
        Data::Bill b = s.demo(1, 3);
        // Taken before the bill is altered, this is the stored state to compare with after the
        // refused push.
        const QByteArray before = b.toJsonBytes();
        Data::StringMap parameters = b.parameters();
        parameters.insert(QStringLiteral("bComm"), QStringLiteral("Helistada"));
        b.setParameters(parameters);
        b.setAction(Data::BillChangeAction);
        s.push(Data::BillType, QVariant::fromValue(b));
        QCOMPARE(s.bill(b.billId()).toJsonBytes(), before);
        const int bills = s.list({{QStringLiteral("id"), quint32(b.patientId())}}).size();
        // The second push offers the same data as a new bill. A refusal shows in the patient's
        // number of bills, which must not grow.
        b.setAction(Data::BillNewAction);
        s.push(Data::BillType, QVariant::fromValue(b));
        QCOMPARE(s.list({{QStringLiteral("id"), quint32(b.patientId())}}).size(), bills);
    }

    void changedBillReplacesStored()
    {
        // The comment is the managers' (another doctor's bill is not this doctor's to change).
        SignedIn s(Data::User::ManagerLevel);
        Data::Bill b = s.demo(1, 3);
        Data::StringMap parameters = b.parameters();
        parameters.insert(QStringLiteral("bComm"), QStringLiteral("Helistada"));
        b.setParameters(parameters);
        b.setAction(Data::BillChangeAction);
        // The pusher's own word on who changed or made the bill is not taken.
        const Data::Bill before = s.bill(b.billId());
        // These false values must not reach the store. The server is expected to write user 9 and
        // its own clock as the change, and to keep the creator it had.
        b.setChangedBy(1);
        b.setChangedTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
        b.setCreatedBy(1);
        s.push(Data::BillType, QVariant::fromValue(b));
        QCOMPARE(s.bill(b.billId()).parameter(QStringLiteral("bComm")), QStringLiteral("Helistada"));
        QCOMPARE(s.bill(b.billId()).changedBy(), quint16(9));
        QCOMPARE(s.bill(b.billId()).changedTime(), QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
        QCOMPARE(s.bill(b.billId()).createdBy(), before.createdBy());
        QCOMPARE(s.bill(b.billId()).createdTime(), before.createdTime());
        // The second push leaves the comment out, and it must vanish from the stored bill: the
        // parameters are replaced as a whole, not merged into the old ones.
        parameters.remove(QStringLiteral("bComm"));
        b.setParameters(parameters);
        s.push(Data::BillType, QVariant::fromValue(b));
        QVERIFY(!s.bill(b.billId()).parameters().contains(QStringLiteral("bComm")));
        QCOMPARE(s.bill(b.billId()).rows().size(), 2);
    }
};

// The client, the server and the waits need an event loop but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestBillServer)
#include "tst_billserver.moc"
