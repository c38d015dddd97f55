#pragma once

// The codes a bill's status carries (`Data::BillStatus::status`), as the "billStatus" code table
// names them. The lists, the rights and the stand-in compare a bill's status by these names.

namespace Data {

enum BillStatusCode : int {
    // A bill not stored yet; the store makes it open unless it came approved.
    BillNoStatus = 0,
    // "Kinnitamata": saved, still editable.
    BillOpen = 1,
    // "Edastamata" of a Fund bill, "Maksmata" of a patient's bill.
    BillApproved = 2,
    // "Prinditud".
    BillPrinted = 3,
    // "Mahakantud": written off.
    BillWrittenOff = 4,
    // "Makstud".
    BillPaid = 5,
    // "Tähtajaks maksmata".
    BillOverdue = 6,
    // "Edastatud": sent to the Health Insurance Fund.
    BillSentToFund = 7,
    // "Vigane": the Fund refused it.
    BillRejected = 8,
    // "Kustutatud püsivalt": a deletion, never a removal.
    BillDeleted = 9,
};

// A deleted bill stays listed as deleted, but counts in no sum of any window: no list's total, no
// report, no debt and no reminder. A bill holding money is never deleted (Rights::billHoldsMoney),
// so nothing paid is left out by this.
constexpr bool countsInSums(int status)
{
    return status != BillDeleted;
}

} // namespace Data

namespace Data {

// What a bill pushed or sent asks of the server (`Data::Bill::action`); the bill's own codes,
// apart from the request actions.
enum BillActionCode : int {
    // Nothing asked: a bill as stored, or one its editor closed unchanged.
    BillNoAction = 0,
    // A new bill, also a stored one whose clinic changed.
    BillNewAction = 1,
    // A change of a stored bill.
    BillChangeAction = 2,
    BillDeletedAction = 3,
    // Moved to another patient.
    BillMovedAction = 5,
    // The server gives the bill a new number.
    BillNewNumberAction = 6,
};

} // namespace Data

namespace Data {

// What a payment record pushed or sent asks of the server (`Data::BillPayment::action`); the
// payments' own codes, apart from the bills' and the requests'.
enum BillPaymentActionCode : int {
    // A new record (a store's payments, a cash order); also a stored record as the server keeps it.
    PaymentNewAction = 0,
    // A record saved: a stored one changed, or, with no id, one the payment window adds.
    PaymentSavedAction = 1,
    PaymentDeletedAction = 2,
};

} // namespace Data
