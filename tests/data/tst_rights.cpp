// The shared write rules where their cases are many: who may write users of the guarded levels,
// who may write the firm's clinics, who may change payments and delete an earlier day's payment, which IP rule
// decides a login, who may change or submit a referral, who may delete an image, which bill
// counts as paid and that a paid patient bill is deleted by nobody.

#include "data/records/bill.h"
#include "data/records/ipaccess.h"
#include "data/records/rights.h"
#include "data/records/user.h"

#include <QtTest>

namespace {

// All users built here share id 5, so in the tables below an id of 5 (a listed supermanager, a
// referral's or image's author) means the writer himself, and 7 or 9 means somebody else. Changing
// the 5 here would silently turn the rows about one's own records into rows about another's.
Data::User userOf(qint32 level)
{
    Data::User user;
    user.setId(5);
    user.setLevel(level);
    return user;
}

// Builds one login rule: whom it is for, the addresses it lets in and the login methods it covers.
// loginFrom() combines two of these to see which one decides.
Data::IpAccess rule(const QString &ssid, const QStringList &addresses, QSet<Data::AuthMethod> methods)
{
    Data::IpAccess access;
    access.setSsid(ssid);
    access.setIpList(addresses);
    access.setMethods(methods);
    return access;
}

} // namespace

// Qt Test runs each test slot once for each row that the slot of the same name with _data has
// filled. The rules get their dates, settings and bill as arguments, so a row gives the same
// result on whatever day it is run.
class TestRights : public QObject
{
    Q_OBJECT

private slots:
    // A patient bill counts as paid by its mark or by payments that cover it, whatever its status.
    void billCountsAsPaid_data()
    {
        // The column types must match what the rows stream in exactly, since Qt Test stops on a
        // mismatch. The payor and status therefore travel as int and become the records' own types
        // only in the test body.
        QTest::addColumn<int>("payor");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("paid");
        // Several payments are added up: 60.00 + 40.00 reaches the 100.00 asked, though neither
        // payment does so alone.
        QTest::newRow("approved, covered") << 1 << 2 << 100.0 << QList<double>{60.0, 40.0} << false << true;
        QTest::newRow("approved, paid over") << 1 << 2 << 100.0 << QList<double>{100.01} << false << true;
        // There is no tolerance for a missing cent: 99.99 against 100.00 leaves the bill unpaid.
        QTest::newRow("approved, one cent short") << 1 << 2 << 100.0 << QList<double>{99.99} << false << false;
        // Status 1 is still open, yet the payments alone make the bill count as paid.
        QTest::newRow("open, covered") << 1 << 1 << 100.0 << QList<double>{100.0} << false << true;
        // The reverse of the row above: status 5 is enough although the payments add up to
        // nothing.
        QTest::newRow("marked paid, no payments") << 1 << 5 << 100.0 << QList<double>{} << false << true;
        // Comparing the sums alone would say paid here, as 0.00 covers 0.00. A bill without any
        // payment and without the paid mark must still not count.
        QTest::newRow("nothing to pay, nothing paid") << 1 << 2 << 0.0 << QList<double>{} << false << false;
        // The payments equal the sum here too (-100.00 each), so it is the credit mark that keeps
        // the bill from counting as paid.
        QTest::newRow("a credit note") << 1 << 2 << -100.0 << QList<double>{-100.0} << true << false;
        // The same sum and payment as in the open, covered row, but with payor 0: payments make
        // only a patient's bill count as paid.
        QTest::newRow("a Fund bill, covered") << 0 << 2 << 100.0 << QList<double>{100.0} << false << false;
    }

    void billCountsAsPaid()
    {
        QFETCH(int, payor);
        QFETCH(int, status);
        QFETCH(double, sum);
        QFETCH(QList<double>, payments);
        QFETCH(bool, credit);
        QFETCH(bool, paid);
        Data::Bill bill;
        // The bill, its status and its payments all carry the bill id 3, so that they belong
        // together as they would in stored data.
        bill.setBillId(3);
        bill.setPayor(Data::Bill::Payors(payor));
        bill.setStatus(Data::BillStatus(3, status));
        // The sum asked, as the rows' net and as what the payer is asked in all (no VAT here).
        bill.setBillSum(sum);
        bill.setBillPatientPaid(sum);
        Data::BillPaymentList list;
        for (double amount : payments) {
            Data::BillPayment payment;
            payment.setBillId(3);
            payment.setAmount(amount);
            list << payment;
        }
        bill.setPayments(list);
        // A credit note is known by its "credit" parameter, not by the sign of its sum, so the
        // parameter has to be set for the row to test what its name says.
        if (credit) {
            Data::StringMap parameters;
            parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
            bill.setParameters(parameters);
        }
        // QCOMPARE leaves the slot when it fails, so the receptionist's check below runs only once
        // the paid state itself is right. That check expects the exact opposite of paid: an unpaid
        // patient bill is open to the receptionist. Payor 0 is left out, because there an unpaid
        // result says nothing about who may edit.
        QCOMPARE(Data::Rights::billCountsAsPaid(bill), paid);
        // Such a bill is no receptionist's to change.
        if (payor != 0)
            QCOMPARE(Data::Rights::mayEditBill({Data::User::ReceptionLevel, 5}, bill, Data::Rights::ChangeBill, {}, QDate(2024, 3, 9)), !paid);
    }

    // A row holds three levels: the writer's, that of the user as stored, and that of the user as
    // sent for saving. Where stored and sent are equal, the row asks whether such a user may be
    // written at all. Where they differ, it asks whether that change of bits is allowed.
    void writeUser_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("allowed");
        // The levels are bits joined with |, and the cast to qint32 gives the int that the columns
        // were declared with.
        QTest::newRow("manager, a doctor") << qint32(Data::User::ManagerLevel) << qint32(Data::User::DoctorLevel) << qint32(Data::User::DoctorLevel) << true;
        // The writer and the written user share id 5, so a doctor is refused even where the record
        // has his own id.
        QTest::newRow("doctor, a doctor") << qint32(Data::User::DoctorLevel) << qint32(Data::User::DoctorLevel) << qint32(Data::User::DoctorLevel) << false;
        // Nothing changes between stored and sent. The administrator bit in the stored level is
        // enough to close the record to a manager who lacks that bit.
        QTest::newRow("manager, the administrator") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << false;
        QTest::newRow("manager, the service user") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << false;
        // The stored user is one that a manager may write, so the refusal comes from the bit added
        // in the sent level. Checking the stored level alone would let this through.
        QTest::newRow("manager grants the administrator bit") << qint32(Data::User::ManagerLevel) << qint32(Data::User::ManagerLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << false;
        QTest::newRow("administrator, the administrator") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << true;
        // The writer has the administrator bit but not the service bit, and the stored user has
        // the service bit. The record is closed to him although he would change nothing.
        QTest::newRow("administrator, the service user") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << false;
        // An administrator may save another administrator unchanged, as two rows above, but may
        // not take the bit away. The next row shows that he may not give it either.
        QTest::newRow("administrator removes the administrator bit") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << false;
        QTest::newRow("administrator grants the administrator bit") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << false;
        // The service level is what allows the administrator bit to change: the same change of
        // levels was refused to an administrator two rows above.
        QTest::newRow("service level removes the administrator bit") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << true;
        QTest::newRow("service level removes the service level") << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel) << qint32(Data::User::ManagerLevel | Data::User::AdministratorLevel) << true;
        // The stored user is an ordinary manager, so only a look at the sent level can find the
        // service bit being added.
        QTest::newRow("administrator makes a service user") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << qint32(Data::User::ManagerLevel) << qint32(Data::User::ManagerLevel | Data::User::ServiceLevel) << false;
    }

    void writeUser()
    {
        QFETCH(int, writer);
        QFETCH(int, stored);
        QFETCH(int, sent);
        // The writer goes through writerOf(), while the stored and sent users are passed whole.
        // QTEST takes the expected value from the row's "allowed" column by its name.
        QTEST(Data::Rights::mayWriteUser(Data::Rights::writerOf(userOf(writer)), userOf(stored), userOf(sent)), "allowed");
    }

    // The page has no button for the service level: a service user saved from it stays one.
    void savedLevelKeepsTheServiceLevel()
    {
        // The first argument is the stored level and the second the one chosen on the page. The
        // service bit is missing from the choice but present in the result.
        QCOMPARE(Data::Rights::savedLevel((Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel), (Data::User::ManagerLevel | Data::User::AdministratorLevel)), (Data::User::ManagerLevel | Data::User::AdministratorLevel | Data::User::ServiceLevel));
        // Only the service bit is carried over. An administrator bit left out on the page is
        // really gone from the result, or it could not be removed at all.
        QCOMPARE(Data::Rights::savedLevel((Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel), (Data::User::ManagerLevel | Data::User::BillsLevel)), (Data::User::ManagerLevel | Data::User::BillsLevel));
        // Bits added on the page pass through: a doctor who is also made a receptionist gets both.
        QCOMPARE(Data::Rights::savedLevel(Data::User::DoctorLevel, (Data::User::ReceptionLevel | Data::User::DoctorLevel)), (Data::User::ReceptionLevel | Data::User::DoctorLevel));
    }

    void writeClinics_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("supermanagers");
        QTest::addColumn<bool>("allowed");
        // An administrator passes both hurdles at once: the clinics are locked and the list names
        // only user 9, while the writer is user 5.
        QTest::newRow("administrator, locked") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << true << QStringList{QStringLiteral("9")} << true;
        // An empty list means that no managers are singled out, so any manager passes while the
        // clinics are open.
        QTest::newRow("manager, open, no list") << qint32(Data::User::ManagerLevel) << false << QStringList() << true;
        QTest::newRow("manager, locked") << qint32(Data::User::ManagerLevel) << true << QStringList() << false;
        // As soon as the list has an entry it shuts out the managers it does not name: the writer
        // is 5 and the list holds only 9.
        QTest::newRow("manager, not listed") << qint32(Data::User::ManagerLevel) << false << QStringList{QStringLiteral("9")} << false;
        // The list holds user ids as text, and the writer's "5" is found although it is not the
        // first entry.
        QTest::newRow("manager, listed") << qint32(Data::User::ManagerLevel) << false << QStringList{QStringLiteral("9"), QStringLiteral("5")} << true;
        // Open clinics and an empty list lift the limits for managers only. They give a doctor
        // nothing.
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << QStringList() << false;
    }

    void writeClinics()
    {
        QFETCH(int, level);
        QFETCH(bool, locked);
        QFETCH(QStringList, supermanagers);
        QTEST(Data::Rights::mayWriteClinics(Data::Rights::writerOf(userOf(level)), locked, supermanagers), "allowed");
    }

    // The lock of the firm's settings is written by whoever may open them now; the firm's other
    // values by managers and administrators, lock or no lock.
    void writeFirmSetting_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("supermanagers");
        QTest::addColumn<bool>("allowed");
        // "locked" is the state before the write. The value to be written is not an argument of
        // the rule, so clearing the lock and setting it are judged alike, by whether the writer
        // may open the clinics now.
        QTest::newRow("manager clears the administrator's lock") << qint32(Data::User::ManagerLevel) << QByteArray("Clinics/locked") << true << QStringList() << false;
        QTest::newRow("administrator clears the lock") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << QByteArray("Clinics/locked") << true << QStringList() << true;
        QTest::newRow("manager locks the open clinics") << qint32(Data::User::ManagerLevel) << QByteArray("Clinics/locked") << false << QStringList() << true;
        // The lock key follows the supermanager list as well: user 5 is not on a list that holds
        // only 9.
        QTest::newRow("manager not listed locks") << qint32(Data::User::ManagerLevel) << QByteArray("Clinics/locked") << false << QStringList{QStringLiteral("9")} << false;
        // The list of supermanagers is guarded by the lock like the lock itself. Otherwise a
        // manager could change who is let in while the settings are closed to him.
        QTest::newRow("manager lists himself while locked")
            << qint32(Data::User::ManagerLevel) << QByteArray("Supermanagers/userList") << true << QStringList() << false;
        // The same manager and the same lock as in the first row, but another key: the lock does
        // not reach the firm's other values.
        QTest::newRow("manager's other setting while locked") << qint32(Data::User::ManagerLevel) << QByteArray("Calendar/useGroupTags") << true << QStringList() << true;
        // The service bit is enough alone, without the manager or administrator bit.
        QTest::newRow("service user's setting") << qint32(Data::User::ServiceLevel) << QByteArray("Calendar/useGroupTags") << false << QStringList() << true;
        QTest::newRow("doctor's firm setting") << qint32(Data::User::DoctorLevel) << QByteArray("Calendar/useGroupTags") << false << QStringList() << false;
        QTest::newRow("doctor locks") << qint32(Data::User::DoctorLevel) << QByteArray("Clinics/locked") << false << QStringList() << false;
    }

    void writeFirmSetting()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, key);
        QFETCH(bool, locked);
        QFETCH(QStringList, supermanagers);
        QTEST(Data::Rights::mayWriteFirmSetting(Data::Rights::writerOf(userOf(level)), key, locked, supermanagers), "allowed");
    }

    // Payments are changed by every level but none, and by managers only while the firm keeps
    // them to managers.
    void changePayments_data()
    {
        // The levels are given as plain bits here: 0x1 receptionist, 0x4 manager, 0x8 billing
        // clerk. They are int literals already and need no cast.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("denyPaymentChg");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no level") << 0x0 << false << false;
        // A user without any level is refused with the setting on or off, so the setting cannot
        // open payments to him.
        QTest::newRow("no level, payments the managers'") << 0x0 << true << false;
        QTest::newRow("receptionist") << 0x1 << false << true;
        QTest::newRow("receptionist, payments the managers'") << 0x1 << true << false;
        QTest::newRow("billing clerk") << 0x8 << false << true;
        QTest::newRow("manager, payments the managers'") << 0x4 << true << true;
    }

    void changePayments()
    {
        QFETCH(int, level);
        QFETCH(bool, denyPaymentChg);
        // Only denyPaymentChg is set from the row. The other settings keep their defaults.
        Data::Rights::BillSettings settings;
        settings.denyPaymentChg = denyPaymentChg;
        QTEST(Data::Rights::mayChangePayments(Data::Rights::writerOf(userOf(level)), settings), "allowed");
    }

    // The limit to today's payments applies when the firm has set it, the writer has the
    // receptionist bit and no higher bit lifts it. The rows change one of these at a time,
    // starting from the case that is refused.
    void deletePayment_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("regDeleteToday");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("receptionist, yesterday's, firm limits") << qint32(Data::User::ReceptionLevel) << true << 1 << false;
        QTest::newRow("receptionist, today's, firm limits") << qint32(Data::User::ReceptionLevel) << true << 0 << true;
        QTest::newRow("receptionist, yesterday's, no limit") << qint32(Data::User::ReceptionLevel) << false << 1 << true;
        // The receptionist bit is still there, but the manager bit beside it lifts the limit. The
        // billing clerk's bit does the same in the next row.
        QTest::newRow("receptionist and manager") << qint32(Data::User::ReceptionLevel | Data::User::ManagerLevel) << true << 1 << true;
        QTest::newRow("receptionist and billing clerk") << qint32(Data::User::ReceptionLevel | Data::User::BillsLevel) << true << 1 << true;
        // The limit hangs on the receptionist bit and not on the lack of a manager bit, so a
        // doctor may delete yesterday's payment.
        QTest::newRow("doctor without receptionist bit") << qint32(Data::User::DoctorLevel) << true << 1 << true;
    }

    void deletePayment()
    {
        QFETCH(int, level);
        QFETCH(bool, regDeleteToday);
        QFETCH(int, daysAgo);
        // A fixed day instead of the current one: with daysAgo 1 the payment is dated 1 March
        // 2026, with 0 it is dated 2 March.
        const QDate today(2026, 3, 2);
        QTEST(Data::Rights::mayDeletePayment(Data::Rights::writerOf(userOf(level)), today.addDays(-daysAgo), regDeleteToday, today),
              "allowed");
    }

    // A patient bill of 40.00 with the status and payments given: whether "Kustuta arve" is offered
    // for it, and whether it is deleted from the list (by the menu) or given status 9 (by any
    // window). No level deletes a bill that holds money, whether or not the caller knew of it.
    void deletePaidBill_data()
    {
        // "offered" and "allowed" are separate because the two answers may differ: a part-paid
        // bill still shows the command, but the deletion itself is refused.
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<double>>("payments");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("allowed");
        const QList<double> none;
        // 25.00 + 15.00 is exactly the 40.00 asked, so this list covers the bill.
        const QList<double> covering{25.00, 15.00};
        QTest::newRow("manager, paid") << qint32(Data::User::ManagerLevel) << 5 << covering << false << false << false;
        QTest::newRow("administrator, paid") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 5 << covering << false << false << false;
        QTest::newRow("billing clerk, paid") << qint32(Data::User::BillsLevel) << 5 << covering << false << false << false;
        // No money is held here; the paid status alone keeps the bill from being offered or
        // deleted.
        QTest::newRow("administrator, paid status without payments") << qint32(Data::User::AdministratorLevel) << 5 << none << false << false << false;
        // The opposite case: status 2 says unpaid, but the payments cover the 40.00, and that
        // counts.
        QTest::newRow("administrator, covered but status unpaid") << qint32(Data::User::AdministratorLevel) << 2 << covering << false << false << false;
        // 25.00 of 40.00 does not make the bill paid, so it is offered. It does hold money, so the
        // deletion is refused even to an administrator.
        QTest::newRow("administrator, part paid") << qint32(Data::User::AdministratorLevel) << 2 << QList<double>{25.00} << false << true << false;
        QTest::newRow("service level, part paid") << qint32(Data::User::AdministratorLevel | Data::User::ServiceLevel) << 2 << QList<double>{25.00} << false << true << false;
        // 39.99 is one cent short of paid, the highest part payment possible, and 0.01 in the next
        // row the lowest. Both give the same answer.
        QTest::newRow("billing clerk, part paid") << qint32(Data::User::BillsLevel) << 2 << QList<double>{39.99} << false << true << false;
        QTest::newRow("manager and billing clerk, part paid") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel) << 2 << QList<double>{0.01} << false << true << false;
        QTest::newRow("manager, part paid") << qint32(Data::User::ManagerLevel) << 2 << QList<double>{25.00} << false << true << false;
        QTest::newRow("manager, unpaid") << qint32(Data::User::ManagerLevel) << 2 << none << false << true << true;
        // A credit note does not count as paid even with status 5, so without payments it can be
        // deleted where an ordinary bill with that status cannot.
        QTest::newRow("manager, a credit note") << qint32(Data::User::ManagerLevel) << 5 << none << true << true << true;
        // Its own payment of 40.00 blocks the credit note's deletion just as a part payment blocks
        // an ordinary bill's.
        QTest::newRow("administrator, a credit note with its pay-out order") << qint32(Data::User::AdministratorLevel) << 5 << QList<double>{40.00} << true
                                                                              << true << false;
    }

    void deletePaidBill()
    {
        QFETCH(int, level);
        QFETCH(int, status);
        QFETCH(QList<double>, payments);
        QFETCH(bool, credit);
        QFETCH(bool, offered);
        QFETCH(bool, allowed);
        Data::Bill bill(31);
        bill.setType(Data::Bill::SalesBill);
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setStatus(Data::BillStatus(31, status));
        // A credit note has the sums of an ordinary bill with the sign turned, here -40.
        bill.setBillSum(credit ? -40 : 40);
        bill.setBillPatientPaid(credit ? -40 : 40);
        Data::BillPaymentList list;
        for (double amount : payments) {
            Data::BillPayment payment;
            // The size is read before the payment is appended, so the payments get the ids 1, 2
            // and so on, and none has the id 0.
            payment.setPaymentId(quint32(list.size() + 1));
            payment.setBillId(31);
            payment.setAmount(amount);
            list << payment;
        }
        bill.setPayments(list);
        if (credit) {
            Data::StringMap parameters;
            parameters.insert(QStringLiteral("credit"), QStringLiteral("1"));
            parameters.insert(QStringLiteral("parentId"), QStringLiteral("30"));
            bill.setParameters(parameters);
        }
        const Data::Rights::Writer writer = Data::Rights::writerOf(userOf(level));
        const QDate today(2026, 3, 2);
        // What a well-informed caller would pass on. The next line checks that the bill itself
        // gives the same answer from its payments.
        const bool hasPayments = !payments.isEmpty();
        QCOMPARE(Data::Rights::billHoldsMoney(bill), hasPayments);
        // The offer takes no word from the caller about payments; it is judged from the bill and
        // the writer.
        QCOMPARE(Data::Rights::mayOfferDeletion(writer, bill, {}, today), offered);
        QCOMPARE(Data::Rights::mayDeleteFromList(writer, bill, hasPayments, {}, today), allowed);
        // Giving status 9 is deletion by another way, so it has to give the same answer as
        // deleting from the list. If the two differed, a refused deletion could be done through a
        // window.
        QCOMPARE(Data::Rights::mayGiveStatus(writer, bill, 9, false, hasPayments, {}, today), allowed);
        // A caller that did not know of the payments is refused all the same.
        QCOMPARE(Data::Rights::mayDeleteFromList(writer, bill, false, {}, today), allowed);
        // The rule has to look at the bill's own payments as well as at the flag: in the part-paid
        // rows the flag says false, the bill holds 25.00, and the answer must stay no.
        QCOMPARE(Data::Rights::mayGiveStatus(writer, bill, 9, false, false, {}, today), allowed);
    }

    void loginFrom_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("allowed");
        // Everyone by password from anywhere; the user's own rule narrows password and ID-card logins.
        QTest::newRow("own rule, its address") << "192.168.1.17" << int(Data::PasswordAuthMethod) << true;
        QTest::newRow("own rule wins over everyone's") << "127.0.0.1" << int(Data::PasswordAuthMethod) << false;
        QTest::newRow("own rule, another of its methods") << "10.0.0.5" << int(Data::IdCardAuthMethod) << true;
        // Neither rule names this method, and a method without a rule is not limited.
        QTest::newRow("no rule for the method") << "127.0.0.1" << int(Data::SmartIdAuthMethod) << true;
        // The pattern 192.168.1.* is compared part by part: the third part is 10, not 1. Comparing
        // only the beginning of the text, "192.168.1", would wrongly let it in.
        QTest::newRow("a part is no prefix") << "192.168.10.1" << int(Data::PasswordAuthMethod) << false;
    }

    void loginFrom()
    {
        QFETCH(QString, address);
        QFETCH(int, method);
        // The general rule stands first in the list and the user's own second, so a search that
        // stopped at the first match would fail the rows where the own rule must win.
        const Data::IpAccessList rules{
            rule(QStringLiteral("*"), {QStringLiteral("*")}, {Data::PasswordAuthMethod}),
            rule(QStringLiteral("48001010005"), {QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.*")},
                 {Data::PasswordAuthMethod, Data::IdCardAuthMethod})};
        QTEST(Data::Rights::mayLogInFrom(rules, "48001010005", method, address), "allowed");
    }

    // A referral: its author, or a manager or administrator, until it is sent to the national system.
    void changeReferral_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("createdBy");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("author") << qint32(Data::User::DoctorLevel) << 5u << false << true;
        QTest::newRow("another doctor's") << qint32(Data::User::DoctorLevel) << 7u << false << false;
        // Author 0 means that none was recorded. Such a referral belongs to nobody in particular,
        // so even a receptionist may change it.
        QTest::newRow("no author recorded") << qint32(Data::User::ReceptionLevel) << 0u << false << true;
        QTest::newRow("manager, another's") << qint32(Data::User::ManagerLevel) << 7u << false << true;
        QTest::newRow("administrator, another's") << qint32(Data::User::AdministratorLevel) << 7u << false << true;
        // Once the referral is sent, being its author no longer helps, and the next row shows the
        // same for the administrator.
        QTest::newRow("author, sent") << qint32(Data::User::DoctorLevel) << 5u << true << false;
        QTest::newRow("administrator, sent") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << 7u << true << false;
        // The author id matches, but a writer with no level at all is refused before authorship
        // can count.
        QTest::newRow("no rights, own") << 0x0 << 5u << false << false;
    }

    void changeReferral()
    {
        QFETCH(int, level);
        QFETCH(uint, createdBy);
        QFETCH(bool, sent);
        QTEST(Data::Rights::mayChangeReferral(Data::Rights::writerOf(userOf(level)), createdBy, sent), "allowed");
    }

    void submitReferrals_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("resident");
        QTest::addColumn<bool>("residentsDisabled");
        QTest::addColumn<bool>("allowed");
        // residentsDisabled is set on purpose: it must not touch a doctor who is no resident.
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << false << true << true;
        QTest::newRow("resident, allowed") << qint32(Data::User::DoctorLevel) << true << false << true;
        QTest::newRow("resident, disabled") << qint32(Data::User::DoctorLevel) << true << true << false;
        // The higher bits do not stand in for the doctor bit here, unlike in the rules above where
        // a manager or administrator may do more.
        QTest::newRow("manager without doctor bit") << qint32(Data::User::ManagerLevel | Data::User::BillsLevel | Data::User::AdministratorLevel) << false << false << false;
    }

    void submitReferrals()
    {
        QFETCH(int, level);
        QFETCH(bool, resident);
        QFETCH(bool, residentsDisabled);
        QTEST(Data::Rights::maySubmitReferrals(Data::Rights::writerOf(userOf(level)), resident, residentsDisabled), "allowed");
    }

    // An image: its author within the visit days after saving it; one of the imaging system by nobody.
    void deleteImage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("author");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("allowed");
        // The test allows 2 days, which is 48 hours, so an image saved 47 hours ago is still
        // within them.
        QTest::newRow("author, within the days") << qint32(Data::User::DoctorLevel) << 5u << 47 << false << true;
        // The end is not included: at exactly 48 hours the author's right is over.
        QTest::newRow("author, at the end of the days") << qint32(Data::User::DoctorLevel) << 5u << 48 << false << false;
        QTest::newRow("another's, within the days") << qint32(Data::User::DoctorLevel) << 7u << 1 << false << false;
        // For a manager neither the author nor the age counts: 1000 hours is over 41 days.
        QTest::newRow("manager, another's old one") << qint32(Data::User::ManagerLevel) << 7u << 1000 << false << true;
        // The external mark comes before the level, so even an administrator is refused.
        QTest::newRow("administrator, external") << qint32(Data::User::AdministratorLevel) << 7u << 1 << true << false;
        // An hoursAgo of -1 stands for an image with no time of saving. Without that time the days
        // cannot be counted, and the author is refused.
        QTest::newRow("author, never saved") << qint32(Data::User::DoctorLevel) << 5u << -1 << false << false;
    }

    void deleteImage()
    {
        QFETCH(int, level);
        QFETCH(uint, author);
        QFETCH(int, hoursAgo);
        QFETCH(bool, external);
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
        // A negative value gives an invalid QDateTime instead of a time in the future. Otherwise
        // the hours are counted back from noon on 2 March, so 47 hours gives 13:00 on 28 February.
        const QDateTime saved = hoursAgo < 0 ? QDateTime() : now.addSecs(-3600 * hoursAgo);
        QTEST(Data::Rights::mayDeleteImage(Data::Rights::writerOf(userOf(level)), author, saved, external, now, 2), "allowed");
    }
};

// Runs the tests without a GUI application, as only records and rules are used. The .moc file has
// to be included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
