// The guard of the running program: after a real login against the stand-in, the program's own
// wiring check finds nothing unset, and every entry of the calendar's visit menu, every action of
// the main window and every entry of the bill lists' menus, for the demo doctor and the demo
// manager, shows the window it names (its class) or does its own work; an entry shown disabled
// fails the guard, since every hook behind the menus is set.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"
#include "tests/support/pdfreader.h"

#include "client/src/app/mainwindow.h"
#include "client/src/admin/adminsession.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/chart/chartsession.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/bills/cardterminal.h"
#include "client/src/calendar/calendarschedules.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "client/src/messaging/notification.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smslistwidget.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/patients/patientvisits.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/pictures/imagingsources.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/radiology/radiologyworklist.h"
#include "client/src/schedules/timeslotsearchdialog.h"
#include "client/src/tooth/digiluguwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/payors/companydialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/bills/billhooks.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsadminview.h"
#include "client/src/kit/loadingoverlay.h"
#include "data/stream/requesttype.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/reports/reportview.h"
#include "client/src/tooth/toothdialog.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billadmin.h"
#include "devserver/billeditor.h"
#include "devserver/cashdesk.h"
#include "devserver/codetables.h"
#include "devserver/bills.h"
#include "devserver/documents.h"
#include "devserver/images.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>

#include <map>


namespace {

// The demo practice with the features the guard walks through.
void guardPractice(DevServer &server, Store &store)
{
    installPatients(server);
    installAppointDetails(server);
    installBills(server);
    installPayments(server);
    installBillEditorData(server);
    installToothEntries(server);
    installTreatment(server);
    installDocuments(server);
    addDemoDocuments(server);
    installImages(server);
    installBillAdmin(server);
    installCashDesk(server);
    const QDate today = QDate::currentDate();
    seedDemoAppointments(store, today.addDays(1 - today.dayOfWeek()));
}

// A session of one demo user against the demo practice, on a workstation without printers whose
// PDF files go to `pdf`.
struct Session : DemoSession
{
    QTemporaryDir files;
    QString pdf;
    QString failure;

    Session() : DemoSession(&guardPractice) {}

    bool logIn(const QString &user)
    {
        run->answer = QMessageBox::No;
        pdf = files.filePath(QStringLiteral("teatis.pdf"));
        ModalDialogs::Handlers dialogs;
        dialogs.printerNames = [] { return QStringList(); };
        dialogs.usePrinter = [](QPrinter *, const QString &) { return false; };
        dialogs.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
        ModalDialogs::install(dialogs);
        if (!(*run)->isInitialized() || !DemoSession::logIn(user)) {
            // A strict run refuses to start with a hook unset: the failure names what.
            failure = QStringLiteral("did not start; unset: ") + (*run)->unwired().join(QStringLiteral(", "));
            qWarning().noquote() << failure;
            return false;
        }
        return true;
    }

    ~Session() { ModalDialogs::install(ModalDialogs::Handlers()); }

    Calendar *calendar() const { return run->app->sessionWindow()->form()->calendar; }
};

// Takes the web pages the program opens instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// Closes every modal window that shows up (a nested one first), noting its class.
struct ModalCloser
{
    QStringList seen;
    QTimer poll;

    ModalCloser()
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                seen << QString::fromLatin1(popup->metaObject()->className());
                popup->close();
                return;
            }
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (!modal->objectName().isEmpty())
                seen << modal->objectName();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        poll.start();
    }
};

QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMenu *>(widget) && widget->objectName() != QLatin1String("actionHint"))
            shown << widget;
    }
    return shown;
}

// What happened when one entry ran: the windows it opened, modal or not (their classes and names),
// whether it left an action pending in the grid, and whether it printed.
struct Outcome
{
    QStringList windows;
    bool pending = false;
    bool printed = false;
};

class TestHookGuard : public QObject
{
    Q_OBJECT

private slots:
    void everyHookTableIsFilled();
    void visitMenuEntriesDoTheirWork_data();
    void visitMenuEntriesDoTheirWork();
    void mainWindowActionsOpenTheirWindows_data();
    void mainWindowActionsOpenTheirWindows();
    void billListMenusOfferTheirEntries();
    void activationBillsTheMissedVisit();
    void patientCardOpensCompanyEditor();
};

} // namespace

void TestHookGuard::everyHookTableIsFilled()
{
    Session session;
    QVERIFY2(session.logIn(QStringLiteral("mari")), qPrintable(session.failure));
    // The program's own check, the one it runs at start-up and after login: every hook table (each
    // listing all its members once), static hook, registration and opener.
    const QStringList unset = session.run->app->unwired();
    QVERIFY2(unset.isEmpty(), qPrintable(QStringLiteral("unset: ") + unset.join(QStringLiteral(", "))));
    // The manager's window reaches the doctors' online-booking settings.
    QVERIFY(ManagerDialog::hasOnlineBookingFactory());
}

void TestHookGuard::visitMenuEntriesDoTheirWork_data()
{
    QTest::addColumn<QString>("user");
    // The entries the rules of the user's rights grey out: a study is ordered by a doctor.
    QTest::addColumn<QStringList>("greyed");
    QTest::newRow("the demo doctor") << QStringLiteral("mari") << QStringList();
    QTest::newRow("the demo manager") << QStringLiteral("jaan") << QStringList{QStringLiteral("Telli radioloogiline &uuring")};
}

void TestHookGuard::visitMenuEntriesDoTheirWork()
{
    QFETCH(QString, user);
    QFETCH(QStringList, greyed);
    Session session;
    QVERIFY(session.logIn(user));
    Calendar *calendar = session.calendar();
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    // A booked visit with a patient: every entry of the menu is offered on it.
    Data::Appoint visit;
    for (const Data::Appoint &appoint : calendar->appointments()) {
        if (appoint.patientId() != 0 && appoint.appStatusId() == 1 && appoint.appLength() >= 2
            && calendar->calendarModel()->indexOf(appoint).isValid()) {
            visit = appoint;
            break;
        }
    }
    QVERIFY(visit.appId() != 0);
    const QModelIndex cell = calendar->calendarModel()->indexOf(visit);

    // The entries that ask the user something before their work are answered "No" by the run's
    // question seam and close their boxes; the rest must show their effect.
    QStringList entries;
    QStringList disabled;
    {
        std::unique_ptr<QMenu> menu(calendar->contextMenuFor(cell));
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            entries << action->text();
            if (!action->isEnabled())
                disabled << action->text();
        }
    }
    QVERIFY2(disabled == greyed, qPrintable(QStringLiteral("disabled: ") + disabled.join(QStringLiteral(", "))));
    for (const char *expected : {"Müügiarve", "Prindi visiidi teatis", "Arve tasumine", "&Kliendi andmed", "&Ravikaart"})
        QVERIFY2(entries.contains(QString::fromUtf8(expected)), expected);

    const QHash<QString, QString> visitEntryWork{
        {QStringLiteral("&Kliendi andmed"), QStringLiteral("PatientDialog")},
        {QStringLiteral("&Ravikaart"), QStringLiteral("ToothDialog")},
        {QStringLiteral("Ava &ravikaart aktiivsena"), QStringLiteral("ToothDialog")},
        {QStringLiteral("&Liiguta"), QStringLiteral("pending")},
        {QStringLiteral("Kopee&ri"), QStringLiteral("pending")},
        {QStringLiteral("Muuda pikkust"), QStringLiteral("pending")},
        {QStringLiteral("&Näita ajalugu"), QStringLiteral("slotHistory")},
        {QStringLiteral("Arve tasumine"), QStringLiteral("BillPayDialog")},
        {QStringLiteral("Müügiarve"), QStringLiteral("BillDialog")},
        {QStringLiteral("Prindi visiidi teatis"), QStringLiteral("printed")},
        {QStringLiteral("Saada SMS/e-mail"), QStringLiteral("SMSWidget")},
        {QStringLiteral("Saada arstile teade"), QStringLiteral("NotificationWidget")},
        {QStringLiteral("Telli radioloogiline &uuring"), QStringLiteral("Zuvelo::RadiologyStudyDialog")},
    };
    for (const QString &text : entries) {
        // Deleting and splitting the visit would take it from the later entries.
        if (text == QLatin1String("&Kustuta") || text == QLatin1String("Poolita aeg") || greyed.contains(text))
            continue;
        std::unique_ptr<QMenu> menu(calendar->contextMenuFor(calendar->calendarModel()->indexOf(visit)));
        calendar->setCurrentIndex(calendar->calendarModel()->indexOf(visit));
        QAction *action = nullptr;
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == text)
                action = candidate;
        }
        QVERIFY2(action, qPrintable(text));
        QFile::remove(session.pdf);
        const QSet<QWidget *> before = shownWindows();
        Outcome outcome;
        {
            ModalCloser closer;
            action->trigger();
            QCoreApplication::processEvents();
            outcome.windows = closer.seen;
        }
        outcome.pending = calendar->pendingAction() != 0;
        outcome.printed = QFile::exists(session.pdf);
        for (QWidget *window : shownWindows() - before) {
            outcome.windows << QString::fromLatin1(window->metaObject()->className());
            window->close();
        }
        calendar->cancelPendingAction();
        // The entry's window (its class) shown, the grid's pending action, or the printout: a
        // request alone is no sign that the entry did its work.
        const QString wanted = visitEntryWork.value(text);
        bool didWork = false;
        if (wanted == QLatin1String("pending"))
            didWork = outcome.pending;
        else if (wanted == QLatin1String("printed"))
            didWork = outcome.printed;
        else
            didWork = !wanted.isEmpty() && outcome.windows.contains(wanted);
        QVERIFY2(didWork, qPrintable(text + QStringLiteral(" did not show ") + (wanted.isEmpty() ? QStringLiteral("its window (none named here)") : wanted)
                                     + QStringLiteral("; shown: ") + outcome.windows.join(',')));
        if (text == QLatin1String("Prindi visiidi teatis")) {
            QVERIFY(outcome.printed);
            const PdfReader pdf = PdfReader::fromFile(session.pdf);
            QVERIFY(pdf.isValid());
            QVERIFY2(pdf.text(0).contains(visit.appPat().lastName()), qPrintable(pdf.text(0)));
        }
    }
}

void TestHookGuard::mainWindowActionsOpenTheirWindows_data()
{
    visitMenuEntriesDoTheirWork_data();
}

// Every enabled action of the main window opens its window, panel, menu or page, or asks the
// stand-in; the disabled ones are those the rules of the user's rights switch off.
void TestHookGuard::mainWindowActionsOpenTheirWindows()
{
    QFETCH(QString, user);
    Session session;
    QVERIFY(session.logIn(user));
    MainWindow *main = session.run->app->sessionWindow();
    UrlCatcher urls;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    // What each action must show: the class of its window, or the kind of its own work (a web page,
    // one of the window's side panels, a menu of further actions, a switch).
    using Action = MainWindow::Action;
    const std::map<Action, QString> expected{
        {Action::Bills, QStringLiteral("BillAdminDialog")},
        {Action::Goods, QStringLiteral("SearchPatient")},
        {Action::BillQuick, QStringLiteral("SearchPatient")},
        {Action::Communications, QStringLiteral("CommunicationWindow")},
        {Action::Help, QStringLiteral("url")},
        {Action::Manager, QStringLiteral("ManagerDialog")},
        {Action::Schedule, QStringLiteral("PrintSchedule")},
        {Action::CompanySettings, QStringLiteral("SettingsDialog")},
        {Action::Systeminfo, QStringLiteral("SystemInfoWidget")},
        {Action::UserSettings, QStringLiteral("UserSettingsDialog")},
        {Action::ImportExport, QStringLiteral("ImportExportWindow")},
        {Action::Notifications, QStringLiteral("panel")},
        {Action::WorkScheduleSlotSearch, QStringLiteral("panel")},
        {Action::Etervis, QStringLiteral("EtervisList")},
        {Action::TeamViewer, QStringLiteral("url")},
        {Action::Materials, QStringLiteral("MaterialsDialog")},
        {Action::LogData, QStringLiteral("LogDataList")},
        {Action::JIRA, QStringLiteral("panel")},
        {Action::RestoreToolbars, QStringLiteral("toolbars")},
        {Action::ManageReserv, QStringLiteral("ManageReservWidget")},
        {Action::Abi, QStringLiteral("QMenu")},
        {Action::More, QStringLiteral("QMenu")},
        {Action::SearchImp, QStringLiteral("SearchImplantDialog")},
        {Action::EConsultMenu, QStringLiteral("QMenu")},
        {Action::OrganizationEConsultList, QStringLiteral("Zuvelo::OrganizationEConsultListDialog")},
        {Action::OrganizationEConsultResources, QStringLiteral("Zuvelo::OrganizationEConsultResourcesDialog")},
        {Action::ZuveloMaintainer, QStringLiteral("ZuveloMaintainerDialog")},
        {Action::ToggleSpecialty, QStringLiteral("checked")},
        {Action::PPLog, QStringLiteral("imageBankLog")},
    };
    QStringList disabled;
    QStringList idle;
    const QMetaEnum actions = QMetaEnum::fromType<Action>();
    for (int i = 0; i < actions.keyCount(); ++i) {
        const auto code = Action(actions.value(i));
        QAction *action = main->actionByCode(code);
        // An action placed in no menu or bar is no door (the rights leave it out).
        if (!action || !action->isVisible() || action->associatedWidgets().isEmpty())
            continue;
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(actions.key(i)), action->text());
        if (!action->isEnabled()) {
            disabled << name;
            continue;
        }
        const QSet<QWidget *> before = shownWindows();
        QList<QPointer<QWidget>> panels;
        QList<bool> panelsBefore;
        for (QWidget *panel : main->findChildren<QWidget *>()) {
            panels << panel;
            panelsBefore << panel->isVisible();
        }
        const int urlsBefore = urls.opened.size();
        // The layout to restore: the tool bar moved to the top.
        if (code == Action::RestoreToolbars && main->toolBarArea(main->form()->toolBar) == Qt::BottomToolBarArea)
            main->toggleToolbarPos();
        const bool checkedBefore = action->isChecked();
        QStringList windows;
        {
            ModalCloser closer;
            action->trigger();
            QCoreApplication::processEvents();
            windows = closer.seen;
        }
        for (QWidget *window : shownWindows() - before) {
            windows << QString::fromLatin1(window->metaObject()->className());
            window->close();
        }
        // A side panel of the window shown or hidden (one that was there before: a new child
        // widget alone is no panel).
        bool panelChanged = false;
        for (int p = 0; p < panels.size(); ++p)
            panelChanged = panelChanged || (panels.at(p) && panels.at(p)->isVisible() != panelsBefore.at(p));
        const auto found = expected.find(code);
        const QString wanted = found != expected.end() ? found->second : QString();
        bool worked = false;
        if (wanted == QLatin1String("url"))
            worked = urls.opened.size() > urlsBefore || !windows.isEmpty();
        else if (wanted == QLatin1String("panel"))
            worked = panelChanged;
        else if (wanted == QLatin1String("toolbars"))
            worked = main->toolBarArea(main->form()->toolBar) == Qt::BottomToolBarArea;
        else if (wanted == QLatin1String("checked"))
            worked = action->isChecked() != checkedBefore;
        else
            worked = !wanted.isEmpty() && windows.contains(wanted);
        if (!worked)
            idle << name + QStringLiteral(" (wanted ") + (wanted.isEmpty() ? QStringLiteral("an entry here") : wanted)
                    + QStringLiteral(", shown: ") + windows.join(QLatin1Char('/')) + QLatin1Char(')');
        if (action->isCheckable() && action->isChecked() != checkedBefore)
            action->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QVERIFY2(idle.isEmpty(), qPrintable(QStringLiteral("did nothing: ") + idle.join(QStringLiteral(", "))));
    // Every action the user reaches is enabled: each has its window in the program.
    QVERIFY2(disabled.isEmpty(), qPrintable(QStringLiteral("disabled: ") + disabled.join(QStringLiteral(", "))));
}

// The bill administration's lists, Fund and sales bills, each offer every entry of their menus
// enabled on a demo bill: the registered bill actions and the entries the window itself listens to.
void TestHookGuard::billListMenusOfferTheirEntries()
{
    Session session;
    QVERIFY(session.logIn(QStringLiteral("admin")));
    MainWindow *main = session.run->app->sessionWindow();
    main->statusBarAction(main->actionByCode(MainWindow::Action::Bills));
    auto *window = main->findChild<BillAdminDialog *>();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    // The program's check with the window open: nothing is missing either.
    const QStringList unset = session.run->app->unwired();
    QVERIFY2(unset.isEmpty(), qPrintable(QStringLiteral("unset: ") + unset.join(QStringLiteral(", "))));
    QStringList disabled;
    QStringList walked;
    const QList<std::tuple<QAbstractButton *, QAbstractButton *, QAbstractButton *, QTabWidget *>> pages{
        {window->buttonHK, window->dateAll, window->filterButton, window->hkTabWidget},
        {window->buttonCash, window->dateAll_2, window->filterButton_2, window->cashTabWidget}};
    for (const auto &page : pages) {
        std::get<0>(page)->click();
        std::get<1>(page)->setChecked(true);
        QTabWidget *tabs = std::get<3>(page);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            const int before = session.server->requests(Data::BillListType).size();
            std::get<2>(page)->click();
            QTRY_VERIFY_WITH_TIMEOUT(session.server->requests(Data::BillListType).size() > before
                                         && !window->loadingOverlay()->isVisible(),
                                     15000);
            for (BillsAdminView *view : tabs->currentWidget()->findChildren<BillsAdminView *>()) {
                if (!view->model() || view->model()->rowCount() == 0)
                    continue;
                view->setCurrentIndex(view->model()->index(0, 1));
                QMenu menu;
                if (!view->fillMenu(menu))
                    continue;
                walked << view->objectName();
                for (QAction *action : menu.actions()) {
                    // The crediting notice says why it waits for the Fund office's address.
                    const bool explained = action->toolTip().contains(QLatin1String("hkCreditNoticeEmail"));
                    if (!action->isEnabled() && !explained)
                        disabled << view->objectName() + QStringLiteral(": ") + action->text();
                }
            }
        }
    }
    // Every list set up now, each entry it offers enabled (its signal heard) and the check still empty.
    const QStringList unheard = session.run->app->unwired();
    QVERIFY2(unheard.isEmpty(), qPrintable(QStringLiteral("unset: ") + unheard.join(QStringLiteral(", "))));
    QVERIFY2(walked.size() >= 2, qPrintable(walked.join(',')));
    QVERIFY2(disabled.isEmpty(), qPrintable(QStringLiteral("disabled: ") + disabled.join(QStringLiteral(", "))));
}

// With the missed-visit fee on, activating the visit of a patient whose last visit was missed
// opens the bill editor for the visit with the fee's row at the clinic's price.
void TestHookGuard::activationBillsTheMissedVisit()
{
    // The firm's switches for the rest of this program's run (this test runs last).
    addRunSetting(Data::Setting(Data::FirmLevel, "Bills/missed", true));
    addRunSetting(Data::Setting(Data::FirmLevel, "Bills/missedCode", QStringLiteral("5101")));
    Session session;
    QVERIFY(session.logIn(QStringLiteral("jaan")));
    Calendar *calendar = session.calendar();
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    const QDate today = QDate::currentDate();
    Data::Appoint visit;
    for (const Data::Appoint &appoint : calendar->appointments()) {
        if (appoint.patientId() != 0 && appoint.appStatusId() == 1 && appoint.appDate() == today
            && PatientListModel::missingData(appoint.appPat()).isEmpty() && calendar->calendarModel()->indexOf(appoint).isValid()) {
            visit = appoint;
            break;
        }
    }
    if (visit.appId() == 0)
        QSKIP("the demo fortnight has no booked visit today");
    // The patient missed a visit yesterday evening.
    Data::Appoint missed = visit;
    missed.setAppId(0);
    missed.setAppDate(today.addDays(-1));
    missed.setAppStart(QTime(20, 0));
    missed.setAppStatusId(7);
    session.server->run([&](DevServer &, Store &store) { storeAppointment(store, missed); });

    calendar->setCurrentIndex(calendar->calendarModel()->indexOf(visit));
    std::unique_ptr<QMenu> menu(calendar->statusMenu(visit, nullptr));
    QAction *activate = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->data().toInt() == 2)
            activate = action;
    }
    QVERIFY(activate);
    QStringList codes;
    QList<double> prices;
    quint32 billPatient = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *editor = qobject_cast<BillDialog *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        poll.stop();
        billPatient = quint32(editor->bill().patient().id());
        if (BillsRowModel *rows = editor->patientRows()) {
            for (const Data::BillRow &row : rows->rows()) {
                codes << QString::fromLatin1(row.serviceCode());
                prices << row.price();
            }
        }
        editor->reject();
    });
    poll.start();
    QVERIFY(calendar->statusChanged(activate));
    QCOMPARE(codes, QStringList{QStringLiteral("5101")});
    QCOMPARE(prices, QList<double>{45.0});
    QCOMPARE(billPatient, quint32(visit.patientId()));
}

// The patient card's company button runs the application's payer-company editor over the card,
// once per click.
void TestHookGuard::patientCardOpensCompanyEditor()
{
    Session session;
    QVERIFY(session.logIn(QStringLiteral("mari")));
    PatientDialog card;
    card.setPatient(Data::Patient(), false, false);
    card.show();
    auto *button = card.findChild<QPushButton *>(QStringLiteral("buttonCompany"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QList<QWidget *> parents;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&parents] {
        if (auto *editor = qobject_cast<CompanyDialog *>(QApplication::activeModalWidget())) {
            parents << editor->parentWidget();
            editor->reject();
        }
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    watch.stop();
    QCOMPARE(parents, QList<QWidget *>{&card});
}

QTEST_APPLESS_MAIN(TestHookGuard)
#include "tst_hookguard.moc"
