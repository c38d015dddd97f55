// What the areas read of the session: the firm's country and specialties, the language, and the
// administration's radiology devices and supplier accounts.

#include "client/src/app/wiring.h"

#include "client/src/admin/adminsession.h"
#include "client/src/app/application.h"
#include "client/src/chart/chartsession.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/radiology/radiologydeviceadminview.h"
#include "client/src/settings/settings.h"

namespace {

// Gives the diagnoses, administration and chart sessions functions to call instead of fixed
// values, so that each question is answered from the application or the settings as they are at
// that moment. The firm questions share two helpers, which answer false while there is no
// Application. The administration callbacks pass their views and contexts as plain QWidget and
// QObject pointers and cast them back here.
bool estonianFirm()
{
    return Application::instance() && Application::instance()->isEstonian();
}

bool specialtiesOn()
{
    return Application::instance() && Application::instance()->specialtiesEnabled();
}

} // namespace

namespace Install {

void session(Application &)
{
    DiagnosesSession::instance().isEstonian = &estonianFirm;
    DiagnosesSession::instance().specialtiesEnabled = &specialtiesOn;
    AdminSession &admin = AdminSession::instance();
    admin.isEstonian = &estonianFirm;
    admin.specialtiesEnabled = &specialtiesOn;
    admin.radiologyDeviceView = [](QWidget *parent) -> QWidget * { return new RadiologyDeviceAdminView(parent); };
    admin.setRadiologyClinic = [](QWidget *view, int clinicId) {
        // The view returns as a plain QWidget; one of another type, or null, is ignored.
        if (auto *devices = qobject_cast<RadiologyDeviceAdminView *>(view))
            devices->setClinicId(clinicId);
    };
    admin.supplierContext = [](QObject *parent) -> QObject * {
        CitoTransientContext *context = CitoSettings::instance()->createTransientContext();
        // The parent takes ownership, so the context lives as long as the object that asked for
        // it.
        context->setParent(parent);
        return context;
    };
    admin.supplierClients = [](QObject *context, const std::function<void()> &loaded) -> QAbstractItemModel * {
        auto *transient = qobject_cast<CitoTransientContext *>(context);
        CitoClientsModel *clients = transient ? transient->clientsModel() : nullptr;
        // The context is the connection's receiver, so the callback stops when the context is
        // destroyed. An empty function is not connected, since calling it would throw.
        if (clients && loaded)
            QObject::connect(clients, &CitoClientsModel::loaded, context, loaded);
        return clients;
    };
    admin.setSupplierUser = [](QObject *context, const QString &username, int clinicId) {
        if (auto *transient = qobject_cast<CitoTransientContext *>(context))
            transient->setUser(username, clinicId);
    };
    ChartSession::instance().specialtiesEnabled = &specialtiesOn;
    ChartSession::instance().language = [] {
        // Falls back to "et" when no language is stored.
        return Settings().value(QStringLiteral("Client/language"), QStringLiteral("et")).toString();
    };
}

} // namespace Install
