#include "client/src/patients/patientinsurance.h"

namespace {
PatientInsurance &current()
{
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
    current() = services;
}
