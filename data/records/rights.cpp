/*
 * Decides what a user may do, from a Writer that holds his level bits and id. Today's date and the
 * firm's settings come in as arguments, so a caller has to pass current ones. The bill rules build
 * on each other: billCountsAsPaid() feeds the editing, deleting and status rules, and
 * mayDeleteFromList() adds the money test to mayOfferDeletion(). A level is masked with & where
 * one role among several is enough, and compared with == where the user must hold that role and no
 * other.
 */
#include "data/records/rights.h"

#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/ipaccess.h"
#include "data/records/user.h"
#include "data/records/billstatus.h"

#include <algorithm>

namespace Data {
namespace Rights {

namespace {

bool isFundBill(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor;
}

bool isContractBill(const Bill &bill)
{
    // The flag must be exactly "true", while for the contract the presence of the key is enough,
    // whatever its value.
    return bill.parameter(QStringLiteral("manualAdd")) == QLatin1String("true")
        && bill.parameters().contains(QStringLiteral("contractId"));
}

// A doctor alone may delete his bill only within the firm's grace period after its closing.
bool pastGracePeriod(const Writer &writer, const Bill &bill, const BillSettings &settings, const QDate &today)
{
    // Compared with ==, so a doctor who is also a manager or a receptionist is not bound by the
    // period.
    if (writer.level != User::DoctorLevel || !settings.billDelete)
        return false;
    const QDate closed = bill.billClosed();
    // A bill without a closing date counts as closed today, so a positive grace period has not run
    // out for it.
    const qint64 days = closed.isValid() ? closed.daysTo(today) : 0;
    // With a period of 3, a bill closed on the 1st gives 2 on the 3rd and may still go; on the 4th
    // it gives 3 and is past.
    return days >= settings.billDeleteGracePeriod;
}

// The marks a window may set on a bill whose content the user may not change (and the paid sum
// the server's lists show).
const char *const MarkKeys[] = {"xtee", "creditId", "creditAmnt", "bComm", "paid"};

// Takes the map by value, so the caller's own stays whole. Removing an absent key does nothing.
StringMap withoutMarks(StringMap parameters)
{
    for (const char *key : MarkKeys)
        parameters.remove(QLatin1String(key));
    return parameters;
}

// What sets the service level apart from an administrator and an administrator from the rest.
int rank(qint32 level)
{
    // Asked first, because a level in the service range may carry the administrator bit as well
    // and would otherwise rank as 1.
    if (isServiceLevel(level))
        return 2;
    return (level & User::AdministratorLevel) ? 1 : 0;
}

} // namespace

Writer writerOf(const User &user)
{
    return Writer{user.level(), quint32(user.id())};
}

bool billingLocked(const Writer &writer, const QDate &date, const BillSettings &settings, const QDate &today)
{
    // Managers and billing clerks are never locked out, whatever the date.
    if (writer.level & (User::ManagerLevel | User::BillsLevel))
        return false;
    // A lock day of 0 switches the lock off, and without a date there is nothing to compare.
    if (date.isNull() || settings.lockBillingAt == 0)
        return false;
    // Works in calendar months, not in days. Within one year and with lock day 10, a March date is
    // open until 9 April, locked from 10 April and locked on every day of May. Later months give a
    // negative difference and stay open.
    const int yearDiff = today.year() - date.year();
    const int monthDiff = today.month() - date.month();
    if (yearDiff > 0)
        return true;
    if (yearDiff < 0)
        return false;
    if (monthDiff >= 2)
        return true;
    return monthDiff == 1 && today.day() >= settings.lockBillingAt;
}

bool writesNothing(const Writer &writer)
{
    return writer.level == 0;
}

bool mayChangePayments(const Writer &writer, const BillSettings &settings)
{
    // The firm's ban on changing payments does not bind managers, but a user with level 0 is
    // refused with or without it.
    return !writesNothing(writer) && !(settings.denyPaymentChg && !(writer.level & User::ManagerLevel));
}

bool mayDeletePayment(const Writer &writer, const QDate &paid, bool regDeleteToday, const QDate &today)
{
    // Despite its name this allows other roles: a receptionist who is also a doctor still counts,
    // and only the manager or billing bit lifts the restriction.
    const bool receptionistOnly = (writer.level & User::ReceptionLevel) && !(writer.level & (User::ManagerLevel | User::BillsLevel));
    // With the setting on, such a receptionist may delete a payment only on the day it was made.
    return !receptionistOnly || !regDeleteToday || paid == today;
}

bool billCountsAsPaid(const Bill &bill)
{
    // Comes before the status test, so a Fund bill or a credit note does not count as paid here
    // even with the paid status. Callers that care about that status test it themselves.
    if (isFundBill(bill) || bill.isCredit())
        return false;
    if (bill.status().status() == Data::BillPaid)
        return true;
    // What it asks and what it has paid by the bills' one rule of paid and owed.
    const qint64 asked = Money::toCents(billTotalAsked(bill));
    // Without the first half a bill that asks nothing would count as paid, since 0 >= 0 holds.
    // Whole cents avoid rounding trouble: 2499 paid of 2500 asked is not enough.
    return asked > 0 && billPaidCents(bill, false) >= asked;
}

bool mayEditBill(const Writer &writer, const Bill &bill, int mode, const BillSettings &settings, const QDate &today)
{
    // Only changing and deleting are judged here; every other mode passes.
    if (mode != ChangeBill && mode != DeleteBill)
        return true;
    const bool fund = isFundBill(bill);
    const int status = bill.status().status();
    // A Fund bill already sent cannot be changed, and it can be deleted only when its "newRTA"
    // parameter is "true".
    if (fund && status == Data::BillSentToFund) {
        if (mode == ChangeBill || bill.parameter(QStringLiteral("newRTA")) != QLatin1String("true"))
            return false;
    }
    // Fund bills end here: the tests for payment, export, ownership and grace period below concern
    // the other payors.
    if (fund)
        return true;
    // Both halves are needed: a credit note with the paid status is caught only by the first, a
    // bill covered by its payments only by the second.
    if (status == Data::BillPaid || billCountsAsPaid(bill))
        return false;
    const qint32 bits = writer.level;
    if (bill.exported() && !(bits & User::ManagerLevel))
        return false;
    // Must stand before the ownership test, as receptionists change bills of any doctor.
    if (mode == ChangeBill && (bits & User::ReceptionLevel))
        return true;
    // From here on a user without the manager bit has to be the bill's own doctor.
    if (!(bits & User::ManagerLevel) && writer.id != quint32(bill.doctor().id()))
        return false;
    if (mode == ChangeBill)
        return true;
    // Managers leave before the grace period and the contract test, so neither holds them back.
    if (bits & User::ManagerLevel)
        return true;
    if (pastGracePeriod(writer, bill, settings, today))
        return false;
    if (isContractBill(bill))
        return false;
    // Refuses someone whose sole role is reception; any further role bit lets the deletion
    // through.
    return bits != User::ReceptionLevel;
}

bool billHoldsMoney(const Bill &bill)
{
    // Any payment entry counts, even when the entries add up to zero.
    return !bill.payments().isEmpty();
}

bool mayOfferDeletion(const Writer &writer, const Bill &bill, const BillSettings &settings, const QDate &today)
{
    // Not even by a manager or an administrator.
    if (billCountsAsPaid(bill))
        return false;
    const qint32 bits = writer.level;
    // Stands above the contract test, so an administrator may be offered the deletion of a
    // contract bill while a manager may not.
    if (bits & User::AdministratorLevel)
        return true;
    if (isContractBill(bill))
        return false;
    if (bits & (User::BillsLevel | User::ManagerLevel))
        return true;
    if (!(bits & User::DoctorLevel))
        return false;
    // The grace period counts for every doctor here, not only a doctor alone.
    if (!settings.billDelete)
        return true;
    // Mirrors pastGracePeriod(): the same count of days, allowed while below the limit. Whose bill
    // it is plays no part here, unlike in mayEditBill().
    const QDate closed = bill.billClosed();
    const qint64 days = closed.isValid() ? closed.daysTo(today) : 0;
    return days < settings.billDeleteGracePeriod;
}

bool mayDeleteFromList(const Writer &writer, const Bill &bill, bool paid, const BillSettings &settings,
                       const QDate &today)
{
    // Whatever the level: no bill is deleted with its money.
    if (paid || billHoldsMoney(bill))
        return false;
    return mayOfferDeletion(writer, bill, settings, today);
}

bool exportedBeyondWriter(const Writer &writer, const Bill &bill)
{
    // The administrator bit alone does not lift the export lock; it takes the manager bit.
    return bill.exported() && !(writer.level & User::ManagerLevel);
}

bool mayWriteOffFundBill(const Writer &writer)
{
    // The masked bits turn into a bool, so any one of the three roles is enough.
    return writer.level & (User::DoctorLevel | User::ManagerLevel | User::BillsLevel);
}

bool mayCreditFundBill(const Writer &writer)
{
    return writer.level & (User::DoctorLevel | User::ManagerLevel | User::BillsLevel);
}

bool mayMarkPaidUncovered(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayGiveStatus(const Writer &writer, const Bill &stored, int status, bool covered, bool paid,
                   const BillSettings &settings, const QDate &today)
{
    if (writer.level == 0)
        return false;
    const int now = stored.status().status();
    // Keeping the status is no change, so it passes before any rule is asked, for a deleted bill
    // too.
    if (status == now)
        return true;
    const bool fund = isFundBill(stored);
    const qint32 bits = writer.level;
    // Deleted for good stays deleted.
    if (now == Data::BillDeleted)
        return false;
    // The wanted status is judged first, and the cases that return settle the matter. Any other
    // target falls through to the rules below, which look at the status the bill is leaving.
    switch (status) {
    case Data::BillDeleted:
        if (fund || exportedBeyondWriter(writer, stored))
            return false;
        // A paid bill counts as paid whatever its payments, but a credit note: it carries none.
        return mayDeleteFromList(writer, stored, paid || (now == Data::BillPaid && !stored.isCredit()), settings, today);
    case Data::BillWrittenOff:
        // A merged bill's source is written off whatever its payor.
        return mayWriteOffFundBill(writer);
    case Data::BillPaid:
        // A bill whose payments do not cover it can be marked paid only by a manager or an
        // administrator.
        return covered || mayMarkPaidUncovered(writer);
    case Data::BillSentToFund:
        // The sending flow marks bills sent for every user who sends them, and the Fund's answer
        // may find sent a bill written off here.
        return fund;
    default:
        break;
    }
    // Back from paid, or from approved with its payments covering it: "maksmata" with its
    // payments kept is the managers'.
    if (now == Data::BillPaid || billCountsAsPaid(stored))
        return bits & User::ManagerLevel;
    // A written-off Fund bill goes back among the unsent by the managers' and billing clerks' hand.
    if (now == Data::BillWrittenOff)
        return fund && (bits & (User::ManagerLevel | User::BillsLevel));
    // A sent one by the marking or the crediting notice.
    if (now == Data::BillSentToFund)
        return fund && ((bits & User::ManagerLevel) || mayCreditFundBill(writer));
    // What is left is an ordinary change between open states, so it needs the same right as
    // editing the bill.
    return mayEditBill(writer, stored, ChangeBill, settings, today);
}

bool onlyMarksDiffer(const Bill &stored, const Bill &changed)
{
    // Starts from the changed bill and puts back the stored value of each part that is allowed to
    // vary, then compares the whole. Whatever is not put back counts as content, so a new kind of
    // mark has to be added here or to MarkKeys.
    Bill same = changed;
    same.setStatus(stored.status());
    same.setAction(stored.action());
    same.setChangedBy(stored.changedBy());
    same.setChangedTime(stored.changedTime());
    same.setPayments(stored.payments());
    // A changed bill without rows is taken as one that leaves them alone, so emptying the rows
    // does not register as a difference.
    if (same.rows().isEmpty())
        same.setRows(stored.rows());
    // Stripping the marks and restoring the stored ones hides added, altered and removed marks
    // alike. With "paid" 10 stored, and "paid" 20 plus a new "xtee" sent, both are dropped, 10
    // returns and the maps are equal.
    StringMap parameters = withoutMarks(changed.parameters());
    const StringMap storedParameters = stored.parameters();
    for (const char *key : MarkKeys) {
        const QString name = QLatin1String(key);
        if (storedParameters.contains(name))
            parameters.insert(name, storedParameters.value(name));
    }
    same.setParameters(parameters);
    return same == stored;
}

bool mayStoreBillChange(const Writer &writer, const Bill &stored, const Bill &changed, const BillSettings &settings,
                        const QDate &today)
{
    if (writer.level == 0)
        return false;
    // Has to come before the general rule at the end, because mayEditBill() refuses every change
    // to a sent Fund bill.
    if (isFundBill(stored) && stored.status().status() == Data::BillSentToFund) {
        // Moved back among the unsent with its mark, or its sum lowered by the crediting notice.
        if (onlyMarksDiffer(stored, changed))
            return changed.status().status() != Data::BillSentToFund;
        return mayCreditFundBill(writer);
    }
    // Stands before the paid branch, so on an exported bill even a change of marks needs the
    // manager bit.
    if (exportedBeyondWriter(writer, stored))
        return false;
    if (stored.status().status() == Data::BillPaid || billCountsAsPaid(stored)) {
        // A paid bill keeps its rows and sums but for the managers; the marks other windows set
        // (a credit note's link) may change.
        return onlyMarksDiffer(stored, changed) || (writer.level & (User::ManagerLevel | User::AdministratorLevel));
    }
    return mayEditBill(writer, stored, ChangeBill, settings, today);
}

bool isServiceLevel(qint32 level)
{
    // A comparison by size and not by bit: any level at or above the service value qualifies,
    // whichever bits it is made of.
    return level >= User::ServiceLevel;
}

bool mayWriteUsers(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayWriteUser(const Writer &writer, const User &stored, const User &sent)
{
    if (!mayWriteUsers(writer))
        return false;
    // The higher of the old and the new level counts, so an administrator can neither edit a
    // service user nor turn someone into one.
    const int needed = qMax(rank(stored.level()), rank(sent.level()));
    if (rank(writer.level) < needed)
        return false;
    // Granting and removing alike.
    const qint32 guarded = User::AdministratorLevel | ~qint32(0xFF) | User::ServiceLevel;
    // Rank alone is not enough for these bits. An administrator who raises a colleague to
    // administrator passes the rank test with 1 against 1 and is refused here, because the guarded
    // bits differ and he is not of the service level.
    if ((stored.level() & guarded) != (sent.level() & guarded) && !isServiceLevel(writer.level))
        return false;
    return true;
}

qint32 savedLevel(qint32 storedLevel, qint32 pageLevel)
{
    // Takes the bits above the lowest seven from the stored level, so saving the page cannot drop
    // them: stored 0x181 and page 0x02 give 0x182.
    return pageLevel | (storedLevel & ~qint32(0x7F));
}

bool mayWriteClinics(const Writer &writer, bool clinicsLocked, const QStringList &supermanagers)
{
    if (writer.level & User::AdministratorLevel)
        return true;
    if (!(writer.level & User::ManagerLevel) || clinicsLocked)
        return false;
    // An empty list means that every manager may write; otherwise the writer's id has to be in it
    // as decimal text.
    return supermanagers.isEmpty() || supermanagers.contains(QString::number(writer.id));
}

bool mayWriteFirmSetting(const Writer &writer, const QByteArray &key, bool clinicsLocked, const QStringList &supermanagers)
{
    // These two keys feed the clinic rule itself. Under the general rule a manager could lift the
    // lock or add himself to the list, so they need the right they control.
    if (key == "Clinics/locked" || key == "Supermanagers/userList")
        return mayWriteClinics(writer, clinicsLocked, supermanagers);
    return (writer.level & (User::ManagerLevel | User::AdministratorLevel | User::ServiceLevel)) != 0;
}

bool mayWriteWorkProfile(const Writer &writer, quint32 doctorId)
{
    if (writer.level & (User::ManagerLevel | User::AdministratorLevel))
        return true;
    // Both tests against 0 matter: without the one on doctorId a writer with id 0 would match a
    // profile that names no doctor.
    return writer.level != 0 && doctorId != 0 && writer.id == doctorId;
}

bool mayViewSensitiveDocuments(const Writer &writer, bool receptionistsMay)
{
    // The doctor bit settles it first, so the setting for receptionists cannot take the right from
    // someone who is both.
    if (writer.level & User::DoctorLevel)
        return true;
    if (!(writer.level & User::ReceptionLevel))
        return false;
    return receptionistsMay;
}

bool mayWritePrescriptions(const Writer &writer, bool stored)
{
    // Writing a new prescription takes a doctor; one that is already stored may be written by
    // managers and administrators as well.
    return writer.level & (stored ? (User::DoctorLevel | User::ManagerLevel | User::AdministratorLevel) : User::DoctorLevel);
}

bool mayWriteReferrals(const Writer &writer, bool receptionistsMay)
{
    return mayViewSensitiveDocuments(writer, receptionistsMay);
}

bool mayWriteSickLeave(const Writer &writer, bool stored)
{
    return writer.level & (stored ? (User::DoctorLevel | User::ManagerLevel | User::AdministratorLevel) : User::DoctorLevel);
}

namespace {

bool addressMatches(const QString &pattern, const QString &address)
{
    // A lone star matches any address, including those that are not four dotted parts and would
    // fail below.
    if (pattern == QLatin1String("*"))
        return true;
    const QStringList wanted = pattern.split(QLatin1Char('.'));
    const QStringList parts = address.split(QLatin1Char('.'));
    if (wanted.size() != 4 || parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (wanted.at(i) != QLatin1String("*") && wanted.at(i).toInt() != parts.at(i).toInt())
            return false;
    }
    return true;
}

} // namespace

bool mayLogInFrom(const IpAccessList &rules, const QByteArray &ssid, int method, const QString &address)
{
    // These point into the caller's list, which is why the loop below takes each rule by
    // reference; a copy would be gone after its turn.
    const IpAccess *own = nullptr;
    const IpAccess *everyone = nullptr;
    for (const IpAccess &rule : rules) {
        // A rule for other login methods is skipped entirely, so it neither allows nor forbids
        // anything here.
        if (!rule.methods().contains(AuthMethod(method)))
            continue;
        // A later match overwrites an earlier one, so among several rules for the same user the
        // last decides.
        if (rule.ssid() == QLatin1String("*"))
            everyone = &rule;
        else if (!ssid.isEmpty() && rule.ssid() == QString::fromLatin1(ssid))
            own = &rule;
    }
    // The user's own rule replaces the common one and is not merged with it: an address allowed
    // only by the "*" rule is refused once he has his own.
    const IpAccess *deciding = own ? own : everyone;
    // No rule for this user and method means no restriction. A rule with an empty address list is
    // the opposite: nothing matches and the login is refused.
    if (!deciding)
        return true;
    const QStringList list = deciding->ipList();
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &pattern) { return addressMatches(pattern, address); });
}

bool mayImportBankLines(const User &user, const QString &viewImportExport)
{
    // Drops empty entries before asking, so "5,,12," is passed on as "5,12".
    QStringList parts = viewImportExport.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return user.hasLevel(parts.join(QLatin1Char(',')), User::ManagerLevel);
}

bool mayGiveAnyVisitStatus(const Writer &writer)
{
    return writer.level & User::AdministratorLevel;
}

bool mayDeleteContract(const Writer &writer)
{
    return writer.level & User::ManagerLevel;
}

bool mayLinkInstalmentBill(const Writer &writer)
{
    return writer.level & User::ManagerLevel;
}

bool mayChangeReferral(const Writer &writer, quint32 createdBy, bool sentNationally)
{
    if (writer.id == 0 || writer.level == 0 || sentNationally)
        return false;
    // A referral without a recorded creator is open to whoever got past the test above; otherwise
    // it takes its creator, a manager or an administrator.
    return createdBy == writer.id || createdBy == 0 || (writer.level & (User::ManagerLevel | User::AdministratorLevel));
}

bool maySubmitReferrals(const Writer &writer, bool resident, bool residentsDisabled)
{
    if (!(writer.level & User::DoctorLevel))
        return false;
    // Refuses only when both hold: the doctor is a resident and the firm has disabled residents.
    return !resident || !residentsDisabled;
}

bool mayEditDocumentTemplates(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayChangeProof(const Writer &writer, quint32 doctorId, quint32 createdBy)
{
    if (writer.level & (User::ManagerLevel | User::AdministratorLevel))
        return true;
    // The test of the id keeps a writer with id 0 from matching a record whose doctor or creator
    // is 0.
    return writer.id != 0 && (writer.id == doctorId || writer.id == createdBy);
}

bool mayResetEhealthDocument(const Writer &writer)
{
    return writer.level & User::ManagerLevel;
}

bool seesOnlyOwnEhealthDocuments(const Writer &writer)
{
    // Compared with ==, so any second role lifts the restriction.
    return writer.level == User::DoctorLevel;
}

bool mayReadFundLimits(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayChangeFundPackages(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::BillsLevel);
}

bool mayDeleteImage(const Writer &writer, quint32 author, const QDateTime &saved, bool external,
                    const QDateTime &now, int visitDays)
{
    // Asked before the roles, so not even an administrator deletes an external image.
    if (external)
        return false;
    if (writer.level & (User::AdministratorLevel | User::ManagerLevel))
        return true;
    // The author has visitDays from the moment of saving, to the millisecond: with 2 days, at noon
    // on 10 May an image saved on 8 May at 12:01 may still go, one saved at 12:00 may not.
    return author == writer.id && saved.isValid() && now.addDays(-visitDays) < saved;
}

bool maySendMassMessages(const Writer &writer)
{
    return writer.level & (User::ReceptionLevel | User::ManagerLevel);
}

bool mayChangeMessageTemplates(const Writer &writer)
{
    return writer.level & (User::ReceptionLevel | User::ManagerLevel);
}

bool mayBroadcastAsAnyone(const Writer &writer)
{
    return writer.level & User::ServiceLevel;
}

bool mayCommandSessions(const Writer &writer)
{
    return writer.level & User::ServiceLevel;
}

bool mayWatchSessions(const Writer &writer, const QStringList &sysInfoUsers)
{
    // Needed before the list is consulted, or a listed user with level 0 would get through.
    if (writer.level == 0)
        return false;
    return (writer.level & (User::AdministratorLevel | User::ServiceLevel)) != 0 || sysInfoUsers.contains(QString::number(writer.id));
}

bool receivesBroadcast(const Writer &writer, qint32 targetLevel)
{
    // Writer and target have to share one of the three role bits. A doctor who is also an
    // administrator gets a broadcast to doctors, while someone who is only an administrator gets
    // none.
    return writer.id != 0 && (writer.level & targetLevel & (User::ReceptionLevel | User::DoctorLevel | User::ManagerLevel));
}

bool mayRunStatistics(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayChangeOthersToothEntries(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool isDoctor(const Writer &writer)
{
    return writer.level & User::DoctorLevel;
}

bool mayOrderRadiology(const Writer &writer)
{
    // Beyond the doctor bit an order needs a known writer, so id 0 is refused.
    return writer.id != 0 && (writer.level & User::DoctorLevel);
}

bool mayGrantOrderingRights(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayEditPriceLists(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayEditTimeSlotSchedules(const Writer &writer)
{
    return writer.level & (User::ManagerLevel | User::AdministratorLevel);
}

bool mayManageImagingDevices(const Writer &writer)
{
    // Takes the administrator bit itself; unlike for the price lists and schedules above, being a
    // manager is not enough.
    return writer.level & User::AdministratorLevel;
}

bool mayViewSupplierAccounts(const Writer &writer)
{
    return writer.level & User::AdministratorLevel;
}

} // namespace Rights
} // namespace Data
