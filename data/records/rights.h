#pragma once

// Who may write what. The client asks these before it offers a control; the stand-in asks them
// again for every write that reaches it, by request or by push, since a disabled button protects
// nothing. Each question is answered here once: neither side keeps a copy of its own.
//
// The answers read only what they are given (the writer, the record, the firm's settings, today),
// so the client passes its signed-in user and the server's settings as it knows them, and the
// stand-in the session's user and its own.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Data {

class Bill;
class IpAccessList;
class User;

namespace Rights {

// Whoever asks: the level and the user id.
struct Writer
{
    qint32 level = 0;
    quint32 id = 0;
};
Writer writerOf(const User &user);

// A user with no level ("Piiratud õigused", made so by the administrator) writes nothing: no
// record of the practice, by any window or path, but what is each signed-in user's own (his
// record and password, his own settings). Every other rule of writing starts from this one.
bool writesNothing(const Writer &writer);

// The firm-wide settings of the bill rules, with their defaults.
struct BillSettings
{
    int lockBillingAt = 0;              // "Bills/lockBillingAt"
    bool denyPaymentChg = false;        // "Bills/denyPaymentChg"
    bool billDelete = false;            // "Bills/billDelete"
    int billDeleteGracePeriod = 0;      // "Bills/billDeleteGracePeriod"
};

// Modes of the bill rule.
enum BillMode { OpenBill = 0, ChangeBill = 1, DeleteBill = 2 };

// The billing period holding the date is closed for the writer.
bool billingLocked(const Writer &writer, const QDate &date, const BillSettings &settings, const QDate &today);
// The writer may add, change or delete payments: not a user with no level, and not a user
// without the manager's right while the firm keeps payments to managers.
bool mayChangePayments(const Writer &writer, const BillSettings &settings);
// A payment made on `paid` may be deleted by the writer: a receptionist without manager or
// billing rights deletes only today's payments while the firm says so ("Bills/regDeleteToday").
bool mayDeletePayment(const Writer &writer, const QDate &paid, bool regDeleteToday, const QDate &today);
// A patient bill counts as paid once it is marked paid (status 5) or once its payments cover its
// total, whatever its status number says: such a bill is the managers' to change or reopen. A
// credit note carries no payments of its own, and a Fund bill is not the patient's to pay.
bool billCountsAsPaid(const Bill &bill);
// The bill editor's question: may the writer change (1) or delete (2) this bill.
bool mayEditBill(const Writer &writer, const Bill &bill, int mode, const BillSettings &settings, const QDate &today);
// A bill holds money while any payment is booked on it (a cash order linked to it, a credit note's
// pay-out among them). Such a bill is deleted by nobody, whatever the level: its payments are
// deleted first, or the money stays behind belonging to no bill.
bool billHoldsMoney(const Bill &bill);
// The bills administration's "Kustuta arve" on a patient bill, as the writer's level and the bill's
// own marks allow it, before its money: a bill that counts as paid is offered to nobody. What the
// bill holds is asked apart, so that the refusal can name the payments.
bool mayOfferDeletion(const Writer &writer, const Bill &bill, const BillSettings &settings, const QDate &today);
// The deletion itself, by whichever window or request; paid: the bill is paid or carries payments
// as the caller knows them. A bill that is paid or holds money is deleted by nobody.
bool mayDeleteFromList(const Writer &writer, const Bill &bill, bool paid, const BillSettings &settings,
                       const QDate &today);
// An exported patient bill is the managers' to delete.
bool exportedBeyondWriter(const Writer &writer, const Bill &bill);
// The menu's Fund actions: writing off an unsent Fund bill, the crediting notice of a sent one.
bool mayWriteOffFundBill(const Writer &writer);
bool mayCreditFundBill(const Writer &writer);
// A bill may be marked paid without its payments covering it.
bool mayMarkPaidUncovered(const Writer &writer);
// Whether the writer may give the stored bill this status, by whichever window: deleting (9),
// writing off (4), paying (5; covered: its payments cover it), reopening a paid, deleted or
// written-off bill, moving a sent Fund bill back among the unsent.
bool mayGiveStatus(const Writer &writer, const Bill &stored, int status, bool covered, bool paid,
                   const BillSettings &settings, const QDate &today);
// True when the changed bill differs from the stored one only in its status and the marks other
// windows set on a bill they may not change (the Fund's sent mark, a credit note's link, the comment).
bool onlyMarksDiffer(const Bill &stored, const Bill &changed);
// Whether the writer may store the changed bill over the stored one (its content; a status it
// carries is asked of mayGiveStatus).
bool mayStoreBillChange(const Writer &writer, const Bill &stored, const Bill &changed, const BillSettings &settings,
                        const QDate &today);

// A level of 128 or more is the service level.
bool isServiceLevel(qint32 level);
// The writer may open the users' page and write users at all.
bool mayWriteUsers(const Writer &writer);
// Whether the writer may store sent over stored (stored with id 0 for a new user, sent equal to
// stored for a deletion or restoring). A user whose level has the administrator bit or the service level is written
// only by a writer of at least that level, in any field; granting or removing the administrator bit
// or the service level is the service level's.
bool mayWriteUser(const Writer &writer, const User &stored, const User &sent);
// The level the user page saves: the bits it shows, with the service level's bits of the stored
// user kept (the page has no button for them).
qint32 savedLevel(qint32 storedLevel, qint32 pageLevel);

// The firm's clinics ("Firma seaded"): the administrator, or a manager while the clinics are not
// locked and the supermanagers' list is empty or names him.
bool mayWriteClinics(const Writer &writer, bool clinicsLocked, const QStringList &supermanagers);
// A setting of the firm (firm-wide or intermediate level): managers and administrators write them.
// The two that decide who may open "Firma seaded" ("Clinics/locked", "Supermanagers/userList") are
// written only from there, by whoever may open it now: while an administrator keeps the clinics
// locked, no manager clears the lock, nor adds himself to the supermanagers.
bool mayWriteFirmSetting(const Writer &writer, const QByteArray &key, bool clinicsLocked, const QStringList &supermanagers);

// A work-schedule profile of the doctor: the doctor's own, or any doctor's for managers and administrators.
bool mayWriteWorkProfile(const Writer &writer, quint32 doctorId);

// Referrals and prescriptions: doctors, and receptionists when the firm lets them
// ("allowRegViewSensitiveDocuments" or "ToothDialog/showReg").
bool mayViewSensitiveDocuments(const Writer &writer, bool receptionistsMay);
// Who may open referrals may write them.
bool mayWriteReferrals(const Writer &writer, bool receptionistsMay);
// A new prescription or sick-leave certificate is a doctor's; a stored one (stored: a change or a
// cancellation) a doctor's, a manager's or an administrator's.
bool mayWritePrescriptions(const Writer &writer, bool stored = false);
bool mayWriteSickLeave(const Writer &writer, bool stored = false);

// A login by the method (the numbers of Data::AuthMethod) from the IPv4 address, by the firm's IP
// rules: the user's own rule (by personal code) decides when it restricts that method, else the
// rule of all users ("*"), else nothing restricts it. A rule admits the addresses of its list,
// an entry "*" every address and a part "*" any value of that part.
bool mayLogInFrom(const IpAccessList &rules, const QByteArray &ssid, int method, const QString &address);

// Bank-statement lines: the import window's users ("Action/ViewImportExport", managers by default).
bool mayImportBankLines(const User &user, const QString &viewImportExport);

// Visits: an administrator gives a visit any status and deletes it in any status; others move it
// within the status groups the visit dialog offers and delete only booked and waiting visits.
bool mayGiveAnyVisitStatus(const Writer &writer);
// Deleting or cancelling a contract, and linking an instalment's bill to it, are the managers'.
bool mayDeleteContract(const Writer &writer);
bool mayLinkInstalmentBill(const Writer &writer);
// A referral is changed by its author (createdBy 0: no author recorded) or a manager or
// administrator; one sent to the national system (sentNationally) stays as it was sent.
bool mayChangeReferral(const Writer &writer, quint32 createdBy, bool sentNationally);
// A doctor submits referrals to the national system; a resident only while the firm allows it
// ("Disable/ReferralSubmissionForResident" unset).
bool maySubmitReferrals(const Writer &writer, bool resident, bool residentsDisabled);
// The document templates and the proof texts' firm-wide parts are the managers' and administrators'.
bool mayEditDocumentTemplates(const Writer &writer);
// A proof (certificate) is changed by its doctor or author, or by a manager or administrator.
bool mayChangeProof(const Writer &writer, quint32 doctorId, quint32 createdBy);
// An e-health document's exchange is reset by a manager.
bool mayResetEhealthDocument(const Writer &writer);
// A doctor with no further rights sees only his own e-health documents.
bool seesOnlyOwnEhealthDocuments(const Writer &writer);
// The Fund's contract limits are read by those who may open the firm's settings.
bool mayReadFundLimits(const Writer &writer);
// The Fund's treatment packages are changed by managers and billing clerks.
bool mayChangeFundPackages(const Writer &writer);
// An image is deleted by a manager or administrator, or by its author within the firm's visit days
// ("Bills/visitDays") after saving it; an image of the imaging system (external) by nobody here.
bool mayDeleteImage(const Writer &writer, quint32 author, const QDateTime &saved, bool external,
                    const QDateTime &now, int visitDays);
// Mass messages and the message templates are the reception's and the management's.
bool maySendMassMessages(const Writer &writer);
bool mayChangeMessageTemplates(const Writer &writer);
// The service level speaks to the workstations in any name and database, and commands their sessions.
bool mayBroadcastAsAnyone(const Writer &writer);
bool mayCommandSessions(const Writer &writer);
// The connected-clients view ("Süsteemiinfo"): the administrator and the service level, or a user
// the firm names in "SysInfo/users" (its ids); never a user without a level.
bool mayWatchSessions(const Writer &writer, const QStringList &sysInfoUsers);
// A broadcast to the groups in targetLevel (reception, doctors, managers) reaches the writer.
bool receivesBroadcast(const Writer &writer, qint32 targetLevel);
// The firm's statistics are the managers' and administrators'.
bool mayRunStatistics(const Writer &writer);
// Another user's tooth-card entry is changed or deleted by a manager or administrator.
bool mayChangeOthersToothEntries(const Writer &writer);
// The user treats patients: he has a calendar, signs as a doctor and holds a licence.
bool isDoctor(const Writer &writer);
// Ordering rights are granted, price lists edited and time-slot schedules set by managers and administrators.
bool mayGrantOrderingRights(const Writer &writer);
bool mayEditPriceLists(const Writer &writer);
bool mayEditTimeSlotSchedules(const Writer &writer);
// A radiology study is ordered by a doctor, in his own name or one he names; the reception books
// the visit but orders no study.
bool mayOrderRadiology(const Writer &writer);
// The imaging devices and any user's supplier accounts are the administrator's set-up work.
bool mayManageImagingDevices(const Writer &writer);
bool mayViewSupplierAccounts(const Writer &writer);

} // namespace Rights
} // namespace Data
