#pragma once

// The bill actions of the bills administration menu that undo or move bills: the Fund's
// transmitted marks, merging two Fund bills, credit notes, the crediting notice to the Fund and
// the deletion of bills. They live in BillsAdminView's registration table; install() fills it.
// Every change counts as done only when a re-read of the bill shows it.

#include "client/src/bills/billsadminview.h"

namespace BillActions {

// Registers every action with BillsAdminView; remove() takes them out again.
void install();
void remove();

// Merges the started source into this bill; with deleteBill the host gets mergeBill (and
// writes the source off after saving), else editBill.
void merge(BillsAdminView *view, quint32 targetId, bool deleteBill);

// The credit note of a bill's own discount ("5" → "-5", "12.50" → "-12.50"; a percentage
// stays), negated in cents.
QByteArray negatedDiscount(const QByteArray &discount);

// The Fund office's address for crediting notices (firm-wide "Bills/hkCreditNoticeEmail").
QString creditNoticeAddress();

// No bill is deleted with its money: true, with the user told under the title which payments the
// server holds on the bill (amount, date and way; and the contract whose bill it is), when it holds
// any, or when the server could not be asked. The list and the bill editor ask it before their
// question.
bool refusedForItsMoney(QWidget *parent, const Data::Bill &bill, const QString &title);

} // namespace BillActions
