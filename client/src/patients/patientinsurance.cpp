/*
 * Keeps one shared set of insurance hooks for the patient windows and decides who gets the
 * elevated benefit.
 */
#include "client/src/patients/patientinsurance.h"

#include "client/src/cache/regionmodel.h"
#include "data/records/healthfund.h"
#include "data/records/patient.h"
#include "client/src/kit/wiring.h"

namespace {
PatientInsurance &current()
{
    // Built on first call, so use during static initialisation is sound.
    static PatientInsurance services;
    return services;
}
} // namespace

const PatientInsurance &PatientInsurance::installed()
{
    return current();
}

void PatientInsurance::install(const PatientInsurance &services)
{
    // Replaces the whole set: a hook empty in `services` clears the earlier one, and references
    // from installed() see the change.
    current() = services;
}

bool PatientInsurance::elevatedBenefit(const Data::Injured &injured, const Data::Patient &patient)
{
    const qint8 age = qint8(patient.age());
    // Only an exact "Jah" counts; otherwise age 63 passes and 62 fails, given both residence
    // checks.
    return injured.pensioner() == "Jah" || injured.tvlPensioner() == "Jah"
        || (age >= 63 && patient.est() && patient.country() == RegionModel::HomeCountry);
}

ZUVELO_WIRED_TABLE("PatientInsurance", PatientInsurance::installed())
