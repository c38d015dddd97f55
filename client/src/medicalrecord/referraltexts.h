#pragma once

// The referral texts and small view functions that the medical-record windows share: wire
// names and captions of the kinds, the tri-state and gender texts, who may send referrals and
// in whose name a resident works, and the sortable referral tables.

#include "client/src/medicalrecord/jsoncodes.h"
#include "client/src/medicalrecord/referralrecords.h"
#include "data/records/user.h"

#include <QString>

#include <optional>

class QAbstractItemModel;
class QTableView;

namespace Zuvelo {

// The kind's wire name; an error for 0 and values outside 1 to 6.
Checked<QString> referralTypeName(int type);
// The kind's caption, "(määramata)" for 0; an error outside 0 to 6.
Checked<QString> referralTypeText(int type);
// "false" for 1, "true" for 2, "undefined" for anything else.
QString triStateText(int status);
// "male" for 0, "female" for any other value.
QString genderText(int gender);

// A byte-string field of a record as the service's text: UTF-8 up to the first zero byte.
QString fieldText(const QByteArray &bytes);
// The user's licence (health-worker) code, compared with the authors of referrals and answers.
QString licenceCode(const Data::User &user);

// "Viimati uuendatud:" of the referral lists: now by the server's clock, as the lists' periods.
QString lastQueryTimeText();

bool isResident(const Data::User &user);
// Doctors may; residents only while the firm-wide setting "Disable/ReferralSubmissionForResident"
// does not forbid it.
bool canSubmitReferrals(const Data::User &user);
// A resident acts as the doctor named by "residentDoctor" (looked up in the local doctor list).
void resolveResidentDoctor(Data::User &user);

// The view shows the model through a new case-sensitive sort proxy, sorted by header clicks.
void attachSortProxy(QTableView *view, QAbstractItemModel *model);
// The source model's row of the first selected row; none when nothing is selected.
std::optional<int> selectedSourceRow(QTableView *view);
// After a list was asked again and `listed` became the view's source rows: chooses again, as a
// click would, the referral that was chosen before, where the new list still holds it. The user's
// next click (open, answer) is meant for it.
void chooseAgain(QTableView *view, const std::optional<ReferralListItem> &chosen, const QList<ReferralListItem> &listed);

} // namespace Zuvelo
