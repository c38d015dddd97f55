#pragma once

// Whether a visit gets an automatic reminder: the firm's reminder switches and timing by
// message kind, the patient's consent and contact data. The appointment dialog sets the visit's
// `remind` flag from it.

#include "data/records/appoint.h"

#include <QString>

// Whether an automatic message of a kind ("sms" or "email") about the visit is still due, by
// the firm's "SMSSettings/<kind>CheckBox_1_2" (any later day) and the two rules of days before
// the visit; today is the server's date unless given.
bool isAutoMessageDue(const Data::Appoint &appoint, const QString &kind, const QDate &today = QDate());

class AutoReminderRules
{
public:
    static AutoReminderRules &instance();
    // Off without "SMSSettings/autoMsg"; otherwise by e-mail when the patient accepts it, has a
    // valid address and the e-mail timing is due, else by SMS when the patient accepts it, has a
    // phone and the SMS timing is due.
    bool check(const Data::Appoint &appoint) const;
    // The name the communication window's pages know it by.
    bool willSendAutoMessage(const Data::Appoint &appoint) const { return check(appoint); }

private:
    AutoReminderRules() = default;
};

// Whether an appointment's patient gets an automatic e-mail or SMS; one rule under two names.
using AutoMessageCheck = AutoReminderRules;
