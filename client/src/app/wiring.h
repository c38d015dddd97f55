#pragma once

// The application's install functions, one per area: each hands its area what it needs of the
// areas it may not include (hooks, static hooks, registrations, instances), at start-up; the
// main window's openers and factories too, handed to the window once it is made. What any of them
// leaves unset is named by `Application::unwired()`.

#include "data/records/appoint.h"

class Application;
class DocumentsWidget;
class MainWindow;
class QWidget;

namespace Install {

void patients(Application &app);
void calendar(Application &app);
void bills(Application &app);
void reports(Application &app);
void ehealth(Application &app);
void messaging(Application &app);
void pictures(Application &app);
void tooth(Application &app);
void session(Application &app);
void manager(Application &app);
// The session window's openers, panels, bill flow and tray routes, gathered at start-up
// (`SessionWindowWiring`) and handed to the window as the first login makes it.
void sessionWindow(Application &app);
void mainWindow(Application &app, MainWindow &main);

// The patient's documents panel for a visit (a patient alone: a visit without an id), filled as
// its answers come; and the patient card's, made in its place on first use.
DocumentsWidget *newDocumentsPanel(QWidget *parent, const Data::Appoint &visit);
void placeDocumentsPanel(QWidget *card, const Data::Appoint &visit);
// The treatment card as the calendar and the main window open it: beside the main window's
// calendar, where its bill steps set the visit's status.
QWidget *openCardBesideCalendar(const Data::Appoint &visit);
// The payer-company editor, run modally (from a bill and from the patient card).
void editCompanies(QWidget *parent);

} // namespace Install
