#pragma once

// What the main window's patient actions run: the patient search, a new patient card and the
// card of a given patient. Each returns the patient as the card left it (id 0 when nothing
// was saved or chosen).

#include "data/records/patient.h"

class QWidget;

namespace PatientActions {

// The search dialog; a chosen patient's card opens, "Lisa uus klient" opens a new card filled
// with what was typed.
Data::Patient searchPatients(QWidget *parent);
// An empty card for a new patient; `typed` fills names or the personal code.
Data::Patient newPatient(QWidget *parent, const Data::Patient &typed = Data::Patient());
// The card of a stored patient, read from the server and shown read-only until "Muuda".
Data::Patient openPatient(QWidget *parent, uint patientId);

} // namespace PatientActions
