#pragma once

// Hands the patient windows the Fund's insured-status query and the visit-fee box.
void installPatientInsurance();
