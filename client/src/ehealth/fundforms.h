#pragma once

// What the Fund's query dialogs share: the clinic choice and the code lists of the RTA table.

class QComboBox;
class QString;

// The clinics of the combo model, the session's clinic chosen (by name, any case).
void setUpClinicChoice(QComboBox *box);
// One item per code of the RTA group, in the codes' text order: text the code's text, data the code.
void fillRtaCodes(QComboBox *box, const QString &group);
// Whether the firm lets a query choose its clinic ("Clinics/locked").
bool clinicsLocked();
