// The session window: the windows of its coded actions (each found again while open, or made),
// its reservations box, notices and reminders, the bill flows and the tray routes.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/app/linkstatewindows.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/notificationlist.h"
#include "client/src/messaging/reminderswidget.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/print/printschedule.h"
#include "client/src/reports/logdatalist.h"
#include "client/src/reservations/managereservwidget.h"
#include "client/src/tooth/toothdialog.h"

namespace {

void setOpeners(MainWindow &main)
{
    using Action = MainWindow::Action;
    // "Materjalid": one materials window, hidden by closing and shown again.
    main.setOpener(Action::Materials, [](MainWindow *main) { return main->findOrOpen<MaterialsDialog>(); });
    // "SMS/e-post": one communication window at a time, deleted when closed.
    main.setOpener(Action::Communications, [](MainWindow *main) { return main->findOrOpen<CommunicationWindow>(); });
    // "Töögraafik": one day-plan print window, not modal.
    main.setOpener(Action::Schedule, [](MainWindow *main) { return main->findOrOpen<PrintSchedule>(); });
    // "Logi": one action-log viewer, reused while open.
    main.setOpener(Action::LogData, [](MainWindow *main) { return main->findOrOpen<LogDataList>(); });
    // "Arved": one bill administration window, kept while the main window lives. Its lists'
    // entries that the window itself carries out are checked once it is there.
    main.setOpener(Action::Bills, [](MainWindow *main) {
        QWidget *window = main->findOrOpen<BillAdminDialog>();
        if (Application *app = Application::instance())
            app->checkWiring("bill administration");
        return window;
    });
    // "Import/Eksport": one money-files window at a time, deleted when closed.
    main.setOpener(Action::ImportExport, [](MainWindow *main) { return main->findOrOpen<ImportExportWindow>(); });
    // "Juhataja": one manager's window at a time, deleted when closed.
    main.setOpener(Action::Manager, [](MainWindow *main) { return main->findOrOpen<ManagerDialog>(); });
    // "E-tervis": one e-health documents window, hidden by closing and shown again.
    main.setOpener(Action::Etervis, [](MainWindow *main) { return main->findOrOpen<EtervisList>(); });
}

} // namespace

namespace Install {

void mainWindow(Application &app, MainWindow &main)
{
    main.setReservationsFactory([] { return new ManageReservWidget; });
    Application *application = &app;
    main.setNoticePanelFactory(
        [application](QWidget *parent) -> QWidget * { return new NotificationList(parent, application->trayIcon()); });
    main.setRemindersFactory([]() -> QWidget * { return new RemindersWidget; }, [](QWidget *page) {
        auto *reminders = qobject_cast<RemindersWidget *>(page);
        return reminders && reminders->hasReminders();
    });
    setOpeners(main);
    QObject::connect(app.socket(), &Socket::customState, &main, &MainWindow::showSocketState);
    // The windows a user saves from tell of a lost link as the session window does.
    new LinkStateWindows(main.linkStateBar(), &main);
    QObject::connect(app.login(), &Login::languageChanged, &main, &MainWindow::translate);
    // The goods and sales bills of a patient chosen there: a new bill of a known kind.
    main.openTreatmentCard = [](const Data::Appoint &appoint) { openToothDialog(appoint); };
    MainWindow *window = &main;
    main.openBillPayment = [window](const Data::Appoint &appoint) { BillPayDialog::run(window, appoint, {}); };
    main.setBillEditor([](MainWindow *main, const Data::Appoint &appoint, const Data::Bill &bill) {
        BillDialog editor(appoint, bill, true, false, main);
        editor.setupDoctorSelection();
        editor.exec();
    });
}

} // namespace Install
