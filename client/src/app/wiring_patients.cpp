// The patients area: the card's insurance and visit services, its company editor and the
// documents panel that the e-health area fills.

#include "client/src/app/wiring.h"

#include "client/src/calendar/patientappointmodel.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/patientinsurancehooks.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientvisits.h"
#include "client/src/payors/companydialog.h"
#include "data/records/patient.h"

#include <QLayout>

namespace {

void showVisitDocuments(DocumentsWidget *panel, const Data::Appoint &visit)
{
    panel->setAppoint(visit);
    panel->sendRequests();
    panel->setPojuList();
}

} // namespace

namespace Install {

DocumentsWidget *newDocumentsPanel(QWidget *parent, const Data::Appoint &visit)
{
    auto *panel = new DocumentsWidget(parent);
    showVisitDocuments(panel, visit);
    return panel;
}

// Switched to the visit after its first use.
void placeDocumentsPanel(QWidget *card, const Data::Appoint &visit)
{
    auto *patientCard = qobject_cast<PatientDialog *>(card);
    if (!patientCard || visit.appPat().id() == 0)
        return;
    QWidget *place = patientCard->documentsPlace();
    if (auto *panel = place->findChild<DocumentsWidget *>()) {
        showVisitDocuments(panel, visit);
    } else {
        place->layout()->addWidget(newDocumentsPanel(place, visit));
        // The panel scrolls within its place, which shows a few rows of each list; the card
        // itself scrolls within its screen.
        place->setMinimumHeight(320);
    }
    place->show();
}

void editCompanies(QWidget *parent)
{
    CompanyDialog dialog(parent);
    dialog.exec();
}

void patients(Application &)
{
    // A patient's age decides the Fund's benefits and the visit types offered: it counts from the
    // server's day, as every rule that compares with today, not from the workstation's clock.
    Data::Patient::setTodaySource(+[] { return Socket::dateTime().date(); });
    installPatientInsurance();
    PatientVisits::install(PatientAppointModel::patientCardVisits());
    PatientCardHooks cardHooks;
    cardHooks.editCompanies = &editCompanies;
    PatientCardHooks::install(cardHooks);
    PatientDialog::setDocumentsPanel([](PatientDialog *card) { placeDocumentsPanel(card, Data::Appoint(0, card->patient())); });
}

} // namespace Install
