#pragma once

// What the bill windows need of other areas, which depend on bills and so cannot be called from
// here directly; the application installs them at start-up.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QWidget;
namespace Data {
class Patient;
}

struct BillHooks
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

    // Runs the payer-company editor modally; unset: no company can be added from a bill.
    std::function<void(QWidget *parent)> editCompanies;

    // Opens a stored prescription a bill links to, by its id; unset: the link opens nothing.
    std::function<void(QWidget *parent, quint32 recipeId)> openPrescription;

    // Nothing installed: no referral can be picked (the field is typed).
    static const BillHooks &installed();
    static void install(const BillHooks &hooks);
};
