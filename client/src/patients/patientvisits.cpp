/*
 * Keeps one PatientVisits value for the whole process; a reference from installed() also shows
 * what a later install() copies in.
 */
#include "client/src/patients/patientvisits.h"
#include "client/src/kit/wiring.h"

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

ZUVELO_WIRED_TABLE("PatientVisits", PatientVisits::installed())
