#pragma once

// The anamnesis facts a clinician must see at once, copied from the general questionnaire's
// answers into the card's side menu: sensitivities, illnesses, medications, pregnancy, the
// patient's language and the dates of the last panoramic and 3D pictures.

#include "data/records/anamnesis.h"

class QGroupBox;
class QWidget;

namespace SideFacts {

// One answer of the general questionnaire in words: the answer widget `widget` (named by the
// option's key, in its question's group box `box`) with the caption that names its row
// ("Valud sulgedes: vasak"), its date or number and their trailing text. As plain text for the
// side menu, or as the card's summary shows it (escaped, each captioned answer on a line of its
// own). Empty for widgets that say nothing by themselves (a date, an uncaptioned number).
QString answerText(const QGroupBox *box, const Data::Question &question, const QByteArray &key, const QWidget *widget,
                   bool html);

// Clears the three lists of `sideMenu`; then, for the answers of page 1 whose group boxes are in
// `form`, fills the side menu's lists and labels. A null list (a failed answer) only clears.
void apply(const Data::QuestionList *answers, const QWidget *form, QWidget *sideMenu);

} // namespace SideFacts
