#pragma once

// How other windows open the prescription editor: the documents panel writes a new one for its
// visit, the treatment card and the payment dialog open a stored one by its id (fetched with
// request 21). Each returns the prescription as the editor left it; its m_action tells the caller
// whether to reload its list (1 new, 2 cancelled, 4 changed).

#include "data/records/appoint.h"
#include "data/records/recipe.h"

#include <functional>
#include <optional>

class QWidget;
class RecipeDialog;

namespace Prescriptions {

Data::Recipe writeNew(QWidget *parent, const Data::Appoint &appoint, const QByteArray &diagnose,
                      const QString &description);
// The editor on a prescription already fetched, opened on the given visit.
Data::Recipe edit(QWidget *parent, const Data::Appoint &appoint, const Data::Recipe &recipe);
// None when the server has no such prescription (the user was told). Without a visit's patient
// the prescription's own patient is loaded.
std::optional<Data::Recipe> openStored(QWidget *parent, const Data::Appoint &appoint, quint32 recipeId);

// Tests run the editor instead of its modal loop; an empty function restores exec.
void setRun(const std::function<int(RecipeDialog &dialog)> &run);

} // namespace Prescriptions
