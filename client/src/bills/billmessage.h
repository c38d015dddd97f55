#pragma once

#include "data/records/appoint.h"
#include "data/records/bill.h"
#include "data/records/sms.h"

#include <QByteArray>
#include <QString>

// A bill's e-mail as the editor prepared it for the message form.
struct BillMail
{
    Data::SMS message;      // subject, text, the PDF attachment, the recipient, the template
    Data::Appoint visit;    // the visit the bill is of
    Data::Bill bill;        // the editor's bill, for the form's payer and e-invoice operator
    bool offerSms = true;   // the SMS part is offered beside the e-mail
    bool hidden = false;    // no window: the message is completed and sent at once

    // The text of a bill's e-mail: the note that the bill is attached, or nothing when the firm
    // has its staff write every text themselves ("Bills/emailManualText").
    static QString attachedText();

    // The e-mail of a stored bill with its PDF ("arve_<prefix><number>.pdf"), linked to the bill
    // (data type 6) and written by the signed-in user.
    static Data::SMS billMessage(const Data::Bill &stored, const QByteArray &pdf, quint32 patientId,
                                 const QByteArray &sendTo);
};
