#pragma once

// What the patient windows show of the Health Insurance Fund (the insured status and the
// visit-fee cap) comes from the e-health area, which depends on patients; the application
// installs it here, so that this area does not depend on that one.

#include "client/src/kit/hooktable.h"
#include <QString>

#include <functional>

class QObject;
class QWidget;
namespace Data {
class Injured;
class Patient;
class Response;
}

struct PatientInsurance : Wiring::Listed<PatientInsurance>
{
    // Sends the insured-status query of a personal code; the returned object, a child of
    // `parent`, hands the answer to `answered` while both live.
    using InsuredAnswer = std::function<void(const Data::Response &answer)>;
    std::function<QObject *(const QString &code, QObject *parent, const InsuredAnswer &answered)> injuredQuery;
    // The visit-fee box (object name "visitFeeLabel"), and how a patient is loaded into it.
    std::function<QWidget *(QWidget *parent)> visitFeeLabel;
    std::function<void(QWidget *label, const Data::Patient &patient)> loadVisitFee;
    // The Fund's benefit widget (object name "protees"), and how the insured person is handed
    // to it (personal code, entitled to the prosthetics benefit).
    std::function<QWidget *(QWidget *parent)> benefitWidget;
    std::function<void(QWidget *widget, const QByteArray &code, bool protEntitled)> loadBenefit;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("injuredQuery", injuredQuery);
        t.member("visitFeeLabel", visitFeeLabel);
        t.member("loadVisitFee", loadVisitFee);
        t.member("benefitWidget", benefitWidget);
        t.member("loadBenefit", loadBenefit);
        return t;
    }

    // Whether the Fund prices the person as a pensioner (the elevated benefit): an old-age or
    // disability pensioner by the insured-status answer, or an Estonian resident of 63 or more.
    // The age is read as a signed byte: an unknown age (255) counts as young.
    static bool elevatedBenefit(const Data::Injured &injured, const Data::Patient &patient);

    // Nothing installed: no query is made and no box is shown.
    static const PatientInsurance &installed();
    static void install(const PatientInsurance &services);
};
