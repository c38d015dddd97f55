#pragma once

// The anamnesis facts a clinician must see at once, copied from the general questionnaire's
// answers into the card's side menu: sensitivities, illnesses, medications, pregnancy, the
// patient's language and the dates of the last panoramic and 3D pictures.

#include "data/records/anamnesis.h"

class QWidget;

namespace SideFacts {

// Clears the three lists of `sideMenu`; then, for the answers of page 1 whose group boxes are in
// `form`, fills the side menu's lists and labels. A null list (a failed answer) only clears.
void apply(const Data::QuestionList *answers, const QWidget *form, QWidget *sideMenu);

} // namespace SideFacts
