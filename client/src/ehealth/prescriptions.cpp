/*
 * Runs the prescription editor modally for other windows and returns its prescription by value
 * once it closes. writeNew starts from an empty prescription, edit from a given one, and
 * openStored fetches by id and then goes through edit; all of them start the dialog through run,
 * which a test can replace.
 */
#include "client/src/ehealth/prescriptions.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

namespace {

// A function-local static shared by the process; while it is empty, run falls back to exec.
std::function<int(RecipeDialog &)> &runner()
{
    static std::function<int(RecipeDialog &)> run;
    return run;
}

int run(RecipeDialog &dialog)
{
    return runner() ? runner()(dialog) : dialog.exec();
}

} // namespace

namespace Prescriptions {

void setRun(const std::function<int(RecipeDialog &dialog)> &given)
{
    runner() = given;
}

Data::Recipe writeNew(QWidget *parent, const Data::Appoint &appoint, const QByteArray &diagnose,
                      const QString &description)
{
    RecipeDialog dialog(appoint, Data::Recipe(), parent);
    dialog.setDiagnose(diagnose);
    dialog.setDiagnoseDescription(description);
    run(dialog);
    return dialog.recipe();
}

std::optional<Data::Recipe> openStored(QWidget *parent, const Data::Appoint &appoint, quint32 recipeId)
{
    Data::Request request(Data::RecipeListType, QString());
    request.setParameter(QStringLiteral("recipeId"), recipeId);
    Socket *link = Socket::instance();
    // The answer needs a context to come back to, also when no window is given.
    QObject context;
    const Data::Response resp = link ? link->call(parent ? static_cast<QObject *>(parent) : &context, request, 10000)
                                     : Data::Response();
    const Data::RecipeList found = resp.status() == Data::StatusSuccess ? resp.data().value<Data::RecipeList>()
                                                                        : Data::RecipeList();
    // A failed request, an empty list and a record with another id all end in the same message, so
    // the editor does not open on a wrong prescription.
    if (found.isEmpty() || found.first().m_recipeId != recipeId) {
        Notifier::warning(parent, RecipeDialog::tr("Retsept"), RecipeDialog::tr("Retsepti ei leitud serverist."));
        return std::nullopt;
    }
    const Data::Recipe recipe = found.first();
    Data::Appoint visit = appoint;
    // A visit without a patient is rebuilt from the visit and client ids stored in the
    // prescription, since the editor takes a stored prescription's patient from the visit.
    if (visit.appPat().id() == 0) {
        visit = Data::Appoint(recipe.m_appointId,
                              Model::instance()->patientListModel()->patient(recipe.m_clientId, 2));
    }
    return edit(parent, visit, recipe);
}

Data::Recipe edit(QWidget *parent, const Data::Appoint &appoint, const Data::Recipe &recipe)
{
    RecipeDialog dialog(appoint, recipe, parent);
    run(dialog);
    return dialog.recipe();
}

} // namespace Prescriptions
