#pragma once

// What each session window is handed as it is made: the openers of its coded actions beyond its
// own, its panels' factories, the bill flow and the tray routes. `Install::sessionWindow` gathers
// them at start-up, so that the start-up check names what is missing before the first login, and
// `Install::mainWindow` hands them to the window the first login makes.

#include "client/src/app/mainwindow.h"

#include <functional>
#include <map>

struct SessionWindowWiring
{
    std::map<MainWindow::Action, MainWindow::Opener> openers;
    MainWindow::BillEditor billEditor;
    MainWindow::ReservationsFactory reservationsFactory;
    MainWindow::NoticePanelFactory noticePanelFactory;
    MainWindow::RemindersFactory remindersFactory;
    std::function<bool(QWidget *reminders)> hasReminders;
    std::function<void(const Data::Appoint &)> openTreatmentCard;
    std::function<void(MainWindow *main, const Data::Appoint &)> openBillPayment;

    static SessionWindowWiring &gathered();
};
