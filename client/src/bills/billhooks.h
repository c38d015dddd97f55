#pragma once

// What the bill windows need of other areas, which depend on bills and so cannot be called from
// here directly; the application installs them at start-up.

#include <QString>

#include <functional>
#include <optional>

class QWidget;
namespace Data {
class Patient;
}

struct BillHooks
{
    // Lets the user choose one of the patient's referrals for the bill's referral field: the
    // chosen referral's number, none when the user closed the window without a choice.
    std::function<std::optional<QString>(QWidget *parent, const Data::Patient &patient)> pickReferral;

    // Nothing installed: no referral can be picked (the field is typed).
    static const BillHooks &installed();
    static void install(const BillHooks &hooks);
};
