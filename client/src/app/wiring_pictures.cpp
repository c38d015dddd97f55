// The pictures, the X-ray sources and the radiology: the image-bank account, the visit's picture
// strip and the radiology study ordered from the visit menu.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/radiology/radiologyworklist.h"
#include "client/src/xray/xraysources.h"

namespace Install {

void pictures(Application &app)
{
    ImageModel::setTemporaryFolder(app.temporaryFolder());
    PicturesSession pictures;
    pictures.hasImageBankAccount = [](quint32 clinicId) {
        return Application::instance() && Application::instance()->hasImageBankAccount(clinicId);
    };
    pictures.specialtiesEnabled = [] { return Application::instance() && Application::instance()->specialtiesEnabled(); };
    pictures.imageBankAccountOf = [](quint32 clinicId) {
        Application *app = Application::instance();
        return app ? app->imageBankAccount(clinicId == 0 ? uint(app->clinic().id()) : clinicId) : QString();
    };
    PicturesSession::install(pictures);
    XRaySources::install();
    // The visit's picture strip, in the window the calendar opens for it.
    AppointHooks strip;
    strip.picturesStrip = [](QWidget *parent, uint patientId, uint appointId, uint clinicId) -> QWidget * {
        auto *pictures = new PicturesWidget(parent);
        pictures->hideExpandButton();
        pictures->setParameter(QStringLiteral("patientId"), patientId);
        pictures->setParameter(QStringLiteral("appointId"), appointId);
        pictures->setParameter(QStringLiteral("clinicId"), int(clinicId));
        pictures->sendRequest();
        return pictures;
    };
    AppointHooks::install(strip);
    RadiologySession radiology;
    radiology.imageBankAccount = [](unsigned clinicId) {
        Application *app = Application::instance();
        if (!app)
            return QString();
        return app->imageBankAccount(clinicId == 0 ? uint(app->clinic().id()) : clinicId);
    };
    RadiologySession::install(radiology);
    // The visit menu orders a radiology study while the firm's worklist is switched on, for a doctor.
    AppointHooks radiologyOrder;
    radiologyOrder.radiologyOffered = [] { return radiologyWorklistEnabled() && radiologyOrderAllowed(); };
    radiologyOrder.orderRadiology = [](QWidget *, const Data::Appoint &appoint) {
        Zuvelo::RadiologyStudy study(&appoint);
        Zuvelo::RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        dialog.setMode(Zuvelo::RadiologyStudyDialog::OrderMode);
        dialog.exec();
    };
    AppointHooks::install(radiologyOrder);
}

} // namespace Install
