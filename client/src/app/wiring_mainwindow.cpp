// The session window: the windows of its coded actions (each found again while open, or made),
// its reservations box, notices and reminders, the bill flows and the tray routes.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/app/linkstatewindows.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/sessionwindowwiring.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/kit/wiring.h"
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

#include <QMetaEnum>

namespace {

void setOpeners(std::map<MainWindow::Action, MainWindow::Opener> &openers)
{
    using Action = MainWindow::Action;
    // "Materjalid": one materials window, hidden by closing and shown again.
    openers[Action::Materials] = [](MainWindow *main) { return main->findOrOpen<MaterialsDialog>(); };
    // "SMS/e-post": one communication window at a time, deleted when closed.
    openers[Action::Communications] = [](MainWindow *main) { return main->findOrOpen<CommunicationWindow>(); };
    // "Töögraafik": one day-plan print window, not modal.
    openers[Action::Schedule] = [](MainWindow *main) { return main->findOrOpen<PrintSchedule>(); };
    // "Logi": one action-log viewer, reused while open.
    openers[Action::LogData] = [](MainWindow *main) { return main->findOrOpen<LogDataList>(); };
    // "Arved": one bill administration window, kept while the main window lives.
    openers[Action::Bills] = [](MainWindow *main) { return main->findOrOpen<BillAdminDialog>(); };
    // "Import/Eksport": one money-files window at a time, deleted when closed.
    openers[Action::ImportExport] = [](MainWindow *main) { return main->findOrOpen<ImportExportWindow>(); };
    // "Juhataja": one manager's window at a time, deleted when closed.
    openers[Action::Manager] = [](MainWindow *main) { return main->findOrOpen<ManagerDialog>(); };
    // "E-tervis": one e-health documents window, hidden by closing and shown again.
    openers[Action::Etervis] = [](MainWindow *main) { return main->findOrOpen<EtervisList>(); };
}

// What a session window made now would lack, the window's own openers counted.
HookTable sessionWindowGaps()
{
    const SessionWindowWiring &wiring = SessionWindowWiring::gathered();
    HookTable table = HookTable::standalone();
    const QMetaEnum actions = QMetaEnum::fromType<MainWindow::Action>();
    for (int i = 0; i < actions.keyCount(); ++i) {
        const auto action = MainWindow::Action(actions.value(i));
        const auto given = wiring.openers.find(action);
        if (MainWindow::opensWindow(action) && !MainWindow::ownOpeners().count(action)
            && (given == wiring.openers.end() || !given->second))
            table.missing(QString::fromLatin1(actions.key(i)));
    }
    table.member("billEditor", wiring.billEditor)
        .member("reservationsFactory", wiring.reservationsFactory)
        .member("noticePanelFactory", wiring.noticePanelFactory)
        .member("remindersFactory", wiring.remindersFactory)
        .member("hasReminders", wiring.hasReminders)
        .member("openTreatmentCard", wiring.openTreatmentCard)
        .member("openBillPayment", wiring.openBillPayment);
    return table;
}

} // namespace

ZUVELO_WIRED(Wiring::Opener, "MainWindow", sessionWindowGaps())

SessionWindowWiring &SessionWindowWiring::gathered()
{
    static SessionWindowWiring wiring;
    return wiring;
}

namespace Install {

void sessionWindow(Application &app)
{
    SessionWindowWiring wiring;
    setOpeners(wiring.openers);
    wiring.reservationsFactory = [] { return new ManageReservWidget; };
    Application *application = &app;
    wiring.noticePanelFactory = [application](QWidget *parent) -> QWidget * {
        return new NotificationList(parent, application->trayIcon());
    };
    wiring.remindersFactory = []() -> QWidget * { return new RemindersWidget; };
    wiring.hasReminders = [](QWidget *page) {
        auto *reminders = qobject_cast<RemindersWidget *>(page);
        return reminders && reminders->hasReminders();
    };
    wiring.openTreatmentCard = [](const Data::Appoint &appoint) { Install::openCardBesideCalendar(appoint); };
    wiring.openBillPayment = [](MainWindow *main, const Data::Appoint &appoint) { BillPayDialog::run(main, appoint, {}); };
    // The goods and sales bills of a patient chosen there: a new bill of a known kind.
    wiring.billEditor = [](MainWindow *main, const Data::Appoint &appoint, const Data::Bill &bill) {
        BillDialog editor(appoint, bill, true, false, main);
        editor.setupDoctorSelection();
        editor.exec();
    };
    SessionWindowWiring::gathered() = wiring;
}

void mainWindow(Application &app, MainWindow &main)
{
    const SessionWindowWiring &wiring = SessionWindowWiring::gathered();
    main.setReservationsFactory(wiring.reservationsFactory);
    main.setNoticePanelFactory(wiring.noticePanelFactory);
    main.setRemindersFactory(wiring.remindersFactory, wiring.hasReminders);
    for (const auto &opener : wiring.openers)
        main.setOpener(opener.first, opener.second);
    QObject::connect(app.socket(), &Socket::customState, &main, &MainWindow::showSocketState);
    // The windows a user saves from tell of a lost link as the session window does.
    new LinkStateWindows(main.linkStateBar(), &main);
    QObject::connect(app.login(), &Login::languageChanged, &main, &MainWindow::translate);
    main.openTreatmentCard = wiring.openTreatmentCard;
    MainWindow *window = &main;
    if (const auto pay = wiring.openBillPayment)
        main.openBillPayment = [window, pay](const Data::Appoint &appoint) { pay(window, appoint); };
    main.setBillEditor(wiring.billEditor);
}

} // namespace Install
