#include "client/src/bills/accessrights.h"
#include "data/core/registry.h"
#include "data/records/bill.h"
#include "data/records/directive.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "tests/bills/billshost.h"

#include <QtTest>

namespace {
// The clock installed in initTestCase reads this at every call, so an assignment takes effect at
// once.
QDate today;

// The default doctor id 7 equals the default user id of setUserLevel, so a bill built without an
// id belongs to the signed-in user. Cases pass 99 to get somebody else's bill.
Data::Bill bill(int payor, int status, quint32 doctorId = 7)
{
    Data::Bill b;
    b.setPayor(Data::Bill::Payors(payor));
    b.setStatus(Data::BillStatus(1, status));
    Data::User doctor;
    doctor.setId(doctorId);
    b.setDoctor(doctor);
    return b;
}
} // namespace

// Qt Test pairs each slot with the _data slot of the same name, and runs it once per row.
class TestAccessRights : public QObject
{
    Q_OBJECT

    BillsHost host;
    Socket *socket = nullptr;
    // One object serves all rows while the host changes underneath it, so the expected answers
    // hold only if level and settings are looked up anew for each question.
    AccessRights *rights = AccessRights::instance();

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The socket gets the address of host, a member that outlives it because cleanupTestCase
        // deletes the socket first.
        socket = new Socket(&host);
        AccessRights::setClock([] { return today; });
    }
    void cleanupTestCase()
    {
        // Takes the test's clock out again, so that the shared object no longer holds a function
        // from this test.
        AccessRights::setClock({});
        delete socket;
    }
    // Qt Test calls this before every data row, not just once per slot. A setting made by one row,
    // such as a grace period, is therefore gone in the next.
    void init()
    {
        host.firmSettings.clear();
        host.setUserLevel(Data::User::DoctorLevel);
        today = QDate(2024, 3, 9);
    }

    // A month stays open until the lock day of the following month: with day 10, February 2024 is
    // open on 9 March and closed on 10 March.
    void billingLock_data()
    {
        QTest::addColumn<int>("lockDay");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date");
        // Rows must stream exactly the column's type, which is why the level values are cast to
        // qint32 instead of being passed as enumerators.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("locked");
        QTest::newRow("day 10, 9 March, February open") << 10 << QDate(2024, 3, 9) << QDate(2024, 2, 20) << qint32(Data::User::DoctorLevel) << false;
        QTest::newRow("day 10, 9 March, January closed") << 10 << QDate(2024, 3, 9) << QDate(2024, 1, 31) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("day 10, 10 March, February closed") << 10 << QDate(2024, 3, 10) << QDate(2024, 2, 1) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("day 10, 10 March, March open") << 10 << QDate(2024, 3, 10) << QDate(2024, 3, 1) << qint32(Data::User::DoctorLevel) << false;
        // The turn of the year does not wait for the lock day: on 3 January, with day 10, a date
        // of 31 December is already expected to be locked.
        QTest::newRow("day 10, 3 January, December closed") << 10 << QDate(2024, 1, 3) << QDate(2023, 12, 31) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("day 10, 3 January, last year's March closed") << 10 << QDate(2024, 1, 3) << QDate(2023, 3, 1) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("day 15, 14 March") << 15 << QDate(2024, 3, 14) << QDate(2024, 2, 28) << qint32(Data::User::DoctorLevel) << false;
        QTest::newRow("day 15, 15 March") << 15 << QDate(2024, 3, 15) << QDate(2024, 2, 28) << qint32(Data::User::DoctorLevel) << true;
        // The lock day in the current month counts only for the month just before: on 1 March,
        // January has been closed since 15 February.
        QTest::newRow("day 15, 1 March, 31 January") << 15 << QDate(2024, 3, 1) << QDate(2024, 1, 31) << qint32(Data::User::DoctorLevel) << true;
        // April has no 31st, so with day 31 March stays open through 30 April and closes on 1 May.
        QTest::newRow("day 31, 30 April, March open") << 31 << QDate(2024, 4, 30) << QDate(2024, 3, 5) << qint32(Data::User::DoctorLevel) << false;
        QTest::newRow("day 31, 1 May, March closed") << 31 << QDate(2024, 5, 1) << QDate(2024, 3, 5) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("day 1, 1 January, 31 December") << 1 << QDate(2024, 1, 1) << QDate(2023, 12, 31) << qint32(Data::User::DoctorLevel) << true;
        QTest::newRow("next year's date open") << 10 << QDate(2024, 12, 15) << QDate(2025, 1, 10) << qint32(Data::User::DoctorLevel) << false;
        // Day 0 switches the lock off, even for a date four years back.
        QTest::newRow("day 0 never locks") << 0 << QDate(2024, 3, 9) << QDate(2020, 1, 1) << qint32(Data::User::DoctorLevel) << false;
        QTest::newRow("null date never locked") << 10 << QDate(2024, 3, 9) << QDate() << qint32(Data::User::DoctorLevel) << false;
        // Manager and billing clerk are each exempt from the lock, whereas reception and doctor
        // levels combined still give no exemption.
        QTest::newRow("manager never locked") << 10 << QDate(2024, 3, 9) << QDate(2020, 1, 1) << qint32(Data::User::ManagerLevel) << false;
        QTest::newRow("billing clerk never locked") << 10 << QDate(2024, 3, 9) << QDate(2020, 1, 1) << qint32(Data::User::BillsLevel) << false;
        QTest::newRow("doctor and receptionist locked") << 10 << QDate(2024, 3, 9) << QDate(2020, 1, 1) << qint32(Data::User::ReceptionLevel | Data::User::DoctorLevel) << true;
    }
    void billingLock()
    {
        QFETCH(int, lockDay);
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        QFETCH(int, level);
        QFETCH(bool, locked);
        host.setFirm("Bills/lockBillingAt", lockDay);
        // The local variable fetched from the row hides the file-level one, so the clock's date
        // has to be set through the :: prefix.
        host.setUserLevel(level);
        ::today = today;
        QCOMPARE(rights->isBillingLocked(date), locked);
    }

    void changePayment_data()
    {
        QTest::addColumn<bool>("deny");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("not denied, receptionist") << false << qint32(Data::User::ReceptionLevel) << true;
        QTest::newRow("denied, receptionist") << true << qint32(Data::User::ReceptionLevel) << false;
        // The clerk level, which lifts the billing lock, does not help here; of the levels tried
        // under the denial, the manager's alone passes.
        QTest::newRow("denied, doctor and clerk") << true << qint32(Data::User::DoctorLevel | Data::User::BillsLevel) << false;
        QTest::newRow("denied, manager") << true << qint32(Data::User::ManagerLevel) << true;
    }
    void changePayment()
    {
        QFETCH(bool, deny);
        QFETCH(int, level);
        QFETCH(bool, allowed);
        host.setFirm("Bills/denyPaymentChg", deny);
        host.setUserLevel(level);
        QCOMPARE(rights->canChangePayment(), allowed);
    }

    // Modes are 0 for opening, 1 for changing and 2 for deleting, as in billRule.
    void sensitiveDocuments_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowReg");
        QTest::addColumn<bool>("showReg");
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allowed");
        // Default-built records are enough, as the expected answers differ by record type, level,
        // settings and mode, not by content.
        const QVariant directive = QVariant::fromValue(Data::Directive());
        const QVariant recipe = QVariant::fromValue(Data::Recipe());
        const QVariant proof = QVariant::fromValue(Data::Proof());
        QTest::newRow("doctor, referral") << qint32(Data::User::DoctorLevel) << false << false << directive << 0 << true;
        // The two settings speak for receptionists: a manager or clerk without that level is
        // refused even with both switched on.
        QTest::newRow("manager alone, referral") << qint32(Data::User::ManagerLevel) << true << true << directive << 0 << false;
        QTest::newRow("clerk alone, prescription") << qint32(Data::User::BillsLevel) << true << true << recipe << 0 << false;
        QTest::newRow("receptionist, no setting") << qint32(Data::User::ReceptionLevel) << false << false << recipe << 0 << false;
        // Either setting alone is enough for a receptionist.
        QTest::newRow("receptionist, allowReg") << qint32(Data::User::ReceptionLevel) << true << false << recipe << 0 << true;
        QTest::newRow("receptionist, showReg") << qint32(Data::User::ReceptionLevel) << false << true << directive << 0 << true;
        QTest::newRow("receptionist and manager, no setting") << qint32(Data::User::ReceptionLevel | Data::User::ManagerLevel) << false << false << directive << 0 << false;
        QTest::newRow("certificate opened by anybody") << qint32(Data::User::BillsLevel) << false << false << proof << 0 << true;
        QTest::newRow("certificate never changed") << qint32(Data::User::ManagerLevel) << false << false << proof << 1 << false;
        QTest::newRow("certificate never deleted") << qint32(Data::User::ManagerLevel) << false << false << proof << 2 << false;
        // A doctor may open a referral, yet mode 1 is refused, so the right to view does not carry
        // over to changes.
        QTest::newRow("referral never changed") << qint32(Data::User::DoctorLevel) << false << false << directive << 1 << false;
    }
    void sensitiveDocuments()
    {
        QFETCH(int, level);
        QFETCH(bool, allowReg);
        QFETCH(bool, showReg);
        QFETCH(QVariant, record);
        QFETCH(int, mode);
        QFETCH(bool, allowed);
        host.setUserLevel(level);
        host.setFirm("allowRegViewSensitiveDocuments", allowReg);
        host.setFirm("ToothDialog/showReg", showReg);
        // The direct question is asked only where it must agree with canOpen. A certificate opens
        // without the sensitive-document right, and modes 1 and 2 are refused even to a doctor who
        // may view.
        if (mode == 0 && !record.canConvert<Data::Proof>())
            QCOMPARE(rights->canViewSensitiveDocuments(), allowed);
        QCOMPARE(rights->canOpen(record, mode), allowed);
    }

    void billRule_data()
    {
        QTest::addColumn<Data::Bill>("bill");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("allowed");
        // Must stay equal to the date set in init(), since the closing dates below are counted
        // from it while the clock answers with the other.
        const QDate day(2024, 3, 9);
        // Adds one parameter and keeps those already there, so calls can be nested to set two.
        // Working on a by-value bill lets several rows start from the same one.
        const auto with = [](Data::Bill b, const QString &key, const QString &value) {
            Data::StringMap parameters = b.parameters();
            parameters.insert(key, value);
            b.setParameters(parameters);
            return b;
        };
        const auto closed = [](Data::Bill b, const QDate &date) {
            b.setBillClosed(date);
            return b;
        };
        const auto exported = [](Data::Bill b) {
            b.setExported(true);
            return b;
        };
        // An empty map leaves both deletion settings unset, because init() has cleared the host.
        const QVariantMap graceOff;
        const auto grace = [](int days) {
            return QVariantMap{{QStringLiteral("Bills/billDelete"), true},
                               {QStringLiteral("Bills/billDeleteGracePeriod"), days}};
        };
        const Data::Bill sent = bill(0, 7);
        QTest::newRow("view anything") << bill(1, 5, 99) << qint32(Data::User::ReceptionLevel) << 0 << graceOff << true;
        // The newRTA parameter opens the way to deleting a sent Fund bill, not to changing it. Its
        // value is matched by case: "true" allows the deletion, "True" does not.
        QTest::newRow("sent Fund bill not changed") << with(sent, "newRTA", "true") << qint32(Data::User::ManagerLevel) << 1 << graceOff << false;
        QTest::newRow("sent Fund bill not deleted") << sent << qint32(Data::User::ManagerLevel) << 2 << graceOff << false;
        QTest::newRow("sent Fund bill, newRTA true, deleted") << with(sent, "newRTA", "true") << qint32(Data::User::ReceptionLevel) << 2 << graceOff << true;
        QTest::newRow("sent Fund bill, newRTA True, not deleted") << with(sent, "newRTA", "True") << qint32(Data::User::ManagerLevel) << 2 << graceOff << false;
        // Apart from the sent state, Fund bills are free of the patient-bill limits: paid,
        // exported or another doctor's, even a receptionist may change or delete them.
        QTest::newRow("paid Fund bill changed by anybody") << bill(0, 5, 99) << qint32(Data::User::ReceptionLevel) << 1 << graceOff << true;
        QTest::newRow("exported Fund bill deleted by anybody") << exported(bill(0, 2, 99)) << qint32(Data::User::ReceptionLevel) << 2 << graceOff << true;
        // For a patient's bill, paid is final even for a manager, while exported stops only the
        // doctor in these rows.
        QTest::newRow("paid patient bill, manager change") << bill(1, 5) << qint32(Data::User::ManagerLevel) << 1 << graceOff << false;
        QTest::newRow("paid patient bill, manager delete") << bill(1, 5) << qint32(Data::User::ManagerLevel) << 2 << graceOff << false;
        QTest::newRow("exported, doctor") << exported(bill(1, 2)) << qint32(Data::User::DoctorLevel) << 1 << graceOff << false;
        QTest::newRow("exported, manager") << exported(bill(1, 2)) << qint32(Data::User::ManagerLevel) << 2 << graceOff << true;
        QTest::newRow("receptionist changes another's bill") << bill(1, 2, 99) << qint32(Data::User::ReceptionLevel) << 1 << graceOff << true;
        // The bill carries the user's own id 7, which shows that ownership does not give a
        // receptionist the right to delete.
        QTest::newRow("receptionist deletes none") << bill(1, 2, 7) << qint32(Data::User::ReceptionLevel) << 2 << graceOff << false;
        QTest::newRow("doctor changes another's bill") << bill(1, 2, 99) << qint32(Data::User::DoctorLevel) << 1 << graceOff << false;
        QTest::newRow("doctor changes own bill") << bill(1, 2) << qint32(Data::User::DoctorLevel) << 1 << graceOff << true;
        QTest::newRow("doctor deletes own bill") << bill(1, 2) << qint32(Data::User::DoctorLevel) << 2 << graceOff << true;
        QTest::newRow("manager deletes another's bill") << bill(1, 3, 99) << qint32(Data::User::ManagerLevel) << 2 << graceOff << true;
        // With the grace rule on, 0 days bars a doctor from deleting even an open bill, but leaves
        // changing alone.
        QTest::newRow("grace 0, open bill") << bill(1, 2) << qint32(Data::User::DoctorLevel) << 2 << grace(0) << false;
        QTest::newRow("grace 0, still changed") << bill(1, 2) << qint32(Data::User::DoctorLevel) << 1 << grace(0) << true;
        QTest::newRow("grace 1, open bill") << bill(1, 2) << qint32(Data::User::DoctorLevel) << 2 << grace(1) << true;
        // The days since closing must be fewer than the grace period. Closed yesterday is 1 day:
        // refused with a period of 1, allowed with 2; closed two days ago is refused with 2.
        QTest::newRow("grace 1, closed today") << closed(bill(1, 2), day) << qint32(Data::User::DoctorLevel) << 2 << grace(1) << true;
        QTest::newRow("grace 1, closed yesterday") << closed(bill(1, 2), day.addDays(-1)) << qint32(Data::User::DoctorLevel) << 2 << grace(1) << false;
        QTest::newRow("grace 2, closed yesterday") << closed(bill(1, 2), day.addDays(-1)) << qint32(Data::User::DoctorLevel) << 2 << grace(2) << true;
        QTest::newRow("grace 2, closed two days ago") << closed(bill(1, 2), day.addDays(-2)) << qint32(Data::User::DoctorLevel) << 2 << grace(2) << false;
        // The grace period binds a doctor without the reception level; with both levels, a bill
        // closed 30 days ago can go even at 0 days.
        QTest::newRow("doctor and receptionist not held by grace") << closed(bill(1, 2), day.addDays(-30)) << qint32(Data::User::ReceptionLevel | Data::User::DoctorLevel) << 2 << grace(0) << true;
        // Deletion is barred to the doctor when manualAdd is exactly "true" and a contractId is
        // present as well. The manager is exempt, and the rows below drop one condition at a time.
        QTest::newRow("manualAdd with contractId, doctor") << with(with(bill(1, 2), "manualAdd", "true"), "contractId", "") << qint32(Data::User::DoctorLevel) << 2 << graceOff << false;
        QTest::newRow("manualAdd with contractId, manager") << with(with(bill(1, 2), "manualAdd", "true"), "contractId", "3") << qint32(Data::User::ManagerLevel) << 2 << graceOff << true;
        QTest::newRow("manualAdd without contractId") << with(bill(1, 2), "manualAdd", "true") << qint32(Data::User::DoctorLevel) << 2 << graceOff << true;
        QTest::newRow("manualAdd True with contractId") << with(with(bill(1, 2), "manualAdd", "True"), "contractId", "3") << qint32(Data::User::DoctorLevel) << 2 << graceOff << true;
    }
    void billRule()
    {
        QFETCH(Data::Bill, bill);
        QFETCH(int, level);
        QFETCH(int, mode);
        QFETCH(QVariantMap, settings);
        QFETCH(bool, allowed);
        host.setUserLevel(level);
        // The map holds text keys while the host looks settings up by byte array, hence the
        // conversion.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            host.setFirm(it.key().toUtf8(), it.value());
        // Asks once with the bill itself and once with it wrapped in a QVariant, so that the two
        // overloads cannot drift apart.
        QCOMPARE(rights->canOpen(bill, mode), allowed);
        QCOMPARE(rights->canOpen(QVariant::fromValue(bill), mode), allowed);
    }
};

// Runs without a GUI application. The .moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestAccessRights)
#include "tst_accessrights.moc"
