#pragma once

// The stand-in's prescriptions: request 20 stores them (8 a new one with its id, 6 a change that
// keeps the patient, doctor and clinic it was written with, 7 a cancellation that marks it
// deleted), request 21 lists a patient's ("id") or gives one ("recipeId"). The Fund's
// e-prescription services answer through the X-tee relay, each demo drug in its own way:
// interaction notices and an interaction, one or two discount conditions, a device quantity,
// a national number with notes (560, 713), the refusals 794 and 572, the sale-unit question 786,
// the status, the cancellation (709) and an answer that is not XML. Also the demo drug catalogue
// and the prescription code lists of the code-table refresh.

#include "data/records/drug.h"

#include <QObject>
#include <QVariantHash>

class DevServer;

class PrescriptionBook : public QObject
{
    Q_OBJECT

public:
    static PrescriptionBook *of(DevServer &server);

    // Tests: the next saves (20) refused, or answered without a stored prescription.
    int failSaves = 0;
    int answerWithoutRecord = 0;

private:
    explicit PrescriptionBook(DevServer &server);
};

void installPrescriptions(DevServer &server);

// The demo catalogue (DrugsList) and the rows of drugs_settings (code, desc1, desc2, desc3).
Data::DrugList demoDrugs();
QList<QVariantHash> demoDrugSettings();

// Package codes of the demo catalogue with their own Fund answers.
namespace DemoDrugs {
enum : quint32 {
    Ibuprofen = 1001,      // notice ZKT.005, one discount condition, a number with note 560
    Chlorhexidine = 1002,  // notice ZKT.006, two discount conditions, a number with note 713
    Amoxicillin = 1003,    // an interaction, no discount condition
    Metronidazole = 1004,  // a notice that stops the forwarding
    Paracetamol = 1005,    // confirmation refused with 794
    Lidocaine = 1006,      // confirmation refused with 572
    Diclofenac = 1007,     // a confirmation answer that is not XML
    Unlicensed = 1008,     // no marketing authorisation
    Tramadol = 1009,       // narcotic
    EmptyPackage = 1010,   // package content 0
    DentureCream = 2001,   // device: a discount with a quantity of 2
    DentureCleaner = 2002, // device: the sale-unit change reason (786) until one is given
    Naproxen = 1011,       // an interactions answer without its body
};
}
