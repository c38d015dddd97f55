#include "client/src/patients/patientvisits.h"

namespace {
PatientVisits &currentVisits()
{
    static PatientVisits visits;
    return visits;
}
} // namespace

const PatientVisits &PatientVisits::installed()
{
    return currentVisits();
}

void PatientVisits::install(const PatientVisits &visits)
{
    currentVisits() = visits;
}
