#pragma once

// What the bill windows need of other areas, which depend on bills and so cannot be called from
// here directly; the application installs them at start-up.

#include "client/src/kit/hooktable.h"
#include "data/records/appoint.h"
#include "data/records/sms.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QWidget;
// A bill's e-mail (billmessage.h) holds a bill; this header, read by every window that prints, mails or opens
// one, only declares it.
struct BillMail;

namespace Data {
class Bill;
}

struct BillHooks : Wiring::Listed<BillHooks>
{
    // Lets the user choose one of the patient's referrals for the bill's referral field: the
    // chosen referral's number, none when the user closed the window without a choice.
    std::function<std::optional<QString>(QWidget *parent, const Data::Patient &patient)> pickReferral;

    // The Fund's benefit button of a Fund bill, placed into `frame`; `limits` gets the remaining
    // treatment and prosthetics benefit and the treatment type whenever they are known. Gives back
    // how the editor hands it the insured person (personal code, pensioner); unset: no button,
    // and the editor's benefit limits stay unknown (-1).
    using BenefitLimits = std::function<void(double treatment, double prosthetics, const QByteArray &type)>;
    using BenefitPatient = std::function<void(const QString &personalCode, bool pensioner)>;
    std::function<BenefitPatient(QFrame *frame, const BenefitLimits &limits)> benefitWidget;
    // Asks the Fund again, silently, for the benefit left to the patient of the widget that
    // benefitWidget placed into `frame`; the answer comes through its `limits`. Unset: the
    // widget keeps what it last read.
    std::function<void(QFrame *frame)> recheckBenefit;

    // Runs the payer-company editor modally; unset: no company can be added from a bill.
    std::function<void(QWidget *parent)> editCompanies;

    // The payment window of the visit's bills, run modally; `paid` hears of every payment made in
    // it (the visit and the paid bills' ids). Unset: a bill cannot be paid from its editor.
    using BillsPaid = std::function<void(const Data::Appoint &visit, const QList<int> &billIds)>;
    std::function<void(QWidget *parent, const Data::Appoint &visit, const BillsPaid &paid)> payBills;

    // Prints a stored bill (mode a Print::PrintMode: the user's choice of printer, or a PDF
    // file); unset: the editor's print and PDF buttons are disabled.
    std::function<void(QWidget *parent, const Data::Bill &bill, int mode)> printBill;
    // The bill's printout as PDF bytes, rendered without a dialog; empty when none was made.
    std::function<QByteArray(const Data::Bill &bill)> billPdf;
    // The message form for a bill's e-mail, run modally unless hidden; `einvoice` hears the id
    // of the e-invoice the form prepared. Unset (or without billPdf): no bill is mailed.
    using EinvoicePrepared = std::function<void(const QByteArray &einvoiceId)>;
    std::function<void(QWidget *parent, const BillMail &mail, const EinvoicePrepared &einvoice)> emailBill;

    // Moves a stored bill to another patient (the bill's id), pushing the bill itself; false when
    // it was not moved. Unset: a bill's patient cannot be changed.
    std::function<bool(uint oldPatientId, uint newPatientId, int billId)> changeBillPatient;

    // Shows a stored bill in the bill editor, modally; true when the user changed it there. Unset:
    // a bill of the pay window's list opens nothing.
    std::function<bool(QWidget *parent, const Data::Bill &bill)> openBill;

    // Opens a stored prescription a bill links to, by its id; unset: the link opens nothing.
    std::function<void(QWidget *parent, quint32 recipeId)> openPrescription;
    // Opens a stored attendance certificate of the visit's patient by its id; unset: no button.
    std::function<void(QWidget *parent, const Data::Appoint &visit, quint32 proofId)> openProof;
    // Places the patient's documents panel, for the visit, into a patient card opened from a
    // bill window; unset: the card shows the panel its own default gives.
    std::function<void(QWidget *card, const Data::Appoint &visit)> documentsPanel;
    // Opens a stored sick-leave certificate of the visit's patient by its id; unset: no button.
    std::function<void(QWidget *parent, const Data::Appoint &visit, quint32 tvlId)> openSickLeave;

    // Nothing installed: no referral can be picked (the field is typed).
    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("pickReferral", pickReferral);
        t.member("benefitWidget", benefitWidget);
        t.member("recheckBenefit", recheckBenefit);
        t.member("editCompanies", editCompanies);
        t.member("payBills", payBills);
        t.member("printBill", printBill);
        t.member("billPdf", billPdf);
        t.member("emailBill", emailBill);
        t.member("changeBillPatient", changeBillPatient);
        t.member("openBill", openBill);
        t.member("openPrescription", openPrescription);
        t.member("openSickLeave", openSickLeave);
        t.member("openProof", openProof);
        t.member("documentsPanel", documentsPanel);
        return t;
    }
    QStringList unsetMembers() const { return table().names(); }

    static const BillHooks &installed();
    static void install(const BillHooks &hooks);
};
