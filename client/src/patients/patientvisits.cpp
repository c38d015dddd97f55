#include "client/src/patients/patientvisits.h"

namespace {
PatientVisits &current()
{
    static PatientVisits visits;
    return visits;
}
} // namespace

const PatientVisits &PatientVisits::installed()
{
    return current();
}

void PatientVisits::install(const PatientVisits &visits)
{
    current() = visits;
}
