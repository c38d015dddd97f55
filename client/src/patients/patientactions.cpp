/*
 * Runs the patient dialogs modally and hands back the patient each card ends with. The search
 * leads either to a new card, also when the chosen record has no id, or to the card of the stored
 * patient.
 */
#include "client/src/patients/patientactions.h"

#include "client/src/patients/patientdialog.h"
#include "client/src/patients/searchpatient.h"

namespace PatientActions {

Data::Patient searchPatients(QWidget *parent)
{
    SearchPatient search(parent);
    const int choice = search.execFor(SearchPatient::Given, QObject::tr("Kliendi otsing"), QObject::tr("Ava kaart"));
    const Data::Patient chosen = search.patient();
    if (choice == SearchPatient::AddNew || (choice == SearchPatient::Chosen && chosen.id() == 0))
        return newPatient(parent, chosen);
    if (choice == SearchPatient::Chosen)
        return openPatient(parent, uint(chosen.id()));
    return Data::Patient();
}

Data::Patient newPatient(QWidget *parent, const Data::Patient &typed)
{
    PatientDialog card(parent);
    Data::Patient start = typed;
    // An id left in the typed record would make PatientDialog treat it as a stored patient, with a
    // lock and a read-only start.
    start.setCommonId(0);
    card.setPatient(start, true, true);
    card.exec();
    return card.patient();
}

Data::Patient openPatient(QWidget *parent, uint patientId)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    PatientDialog card(parent);
    card.setPatient(patient, false, false);
    card.queryInsuredStatus(true);
    card.exec();
    return card.patient();
}

} // namespace PatientActions
