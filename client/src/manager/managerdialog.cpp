/*
 * Builds the manager window and moves it between its pages. Page changes meet in tabChanged,
 * whether they start from a menu button, from the stack's own signal or from code, and it settles
 * unsaved prices and prepares a page on its first showing. The button ids are the page indexes of
 * the stack, so both must change together. Firm settings read while the window is built decide
 * which schedule page is used and which buttons can be reached. Size, maximized state and page
 * index are kept as user settings, written on closing and read back on showing or building.
 */
#include "client/src/manager/managerdialog.h"

#include "client/src/kit/questions.h"
#include "client/src/kit/tabtitles.h"
#include "client/src/kit/wiring.h"
#include "client/src/manager/manageronlinebookingpanel.h"
#include "client/src/link/socket.h"
#include "client/src/reports/managerreports.h"
#include "client/src/schedules/schedulepictures.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QButtonGroup>
#include <QCloseEvent>

// The toolbar's and the time-slot page's own pictures.
static void initManagerPictures()
{
    // The macro declares a function, so it has to be expanded outside any namespace; that is why
    // this helper stands apart from the unnamed one below.
    Q_INIT_RESOURCE(manager);
}

namespace {

Wiring::StaticHook<std::function<bool()>> specialtiesHook("ManagerDialog", "specialtiesEnabled");

// The firm's report slots (Reports/name0 ... name49); one titled slot is enough for the page.
constexpr int ManagerReportSlots = 50;

bool anyReportTitled()
{
    for (int slot = 0; slot < ManagerReportSlots; ++slot) {
        const QByteArray key = "Reports/name" + QByteArray::number(slot);
        if (!Socket::value(key, Data::FirmLevel).toString().isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Replaces the answer for the whole program, not for one window. Setting an empty function brings
// the firm's setting back into force.
void ManagerDialog::setSpecialtiesEnabled(const std::function<bool()> &enabled)
{
    *specialtiesHook = enabled;
}

bool ManagerDialog::specialtiesEnabled()
{
    if (*specialtiesHook)
        return (*specialtiesHook)();
    return Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool();
}

ManagerDialog::ManagerDialog(QWidget *parent)
    : PersistentDialog(parent)
    , ui(new Ui::ManagerDialog)
{
    // The time-slot brushes show the schedules' and the calendar's slot pictures.
    initScheduleResources();
    // Registered before setupUi, since the form may load its pictures while it is being built.
    initManagerPictures();
    ui->setupUi(this);
    connect(ui->tabWidget, &QStackedWidget::currentChanged, this, &ManagerDialog::tabChanged);
    setAttribute(Qt::WA_DeleteOnClose);

    const bool timeSlots = Socket::value("WorkSchedule/v3enabled", Data::FirmLevel, false).toBool();

    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    m_pageButtons->addButton(ui->buttonGeneral, 0);
    m_pageButtons->addButton(ui->buttonPriceList, 1);
    // With time slots on, this button gets id 6 and no button has id 2, so tabChanged(2), for
    // example from a stored page 2, finds no button and returns without preparing that page.
    m_pageButtons->addButton(ui->buttonWorkSchedule, timeSlots ? 6 : 2);
    m_pageButtons->addButton(ui->buttonStatistics, 3);
    m_pageButtons->addButton(ui->buttonRaports, 4);
    m_pageButtons->addButton(ui->buttonHPAppReasons, 5);
    // buttonClicked comes from a user's click and not from setChecked, so tabChanged can check a
    // button without calling itself.
    connect(m_pageButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &ManagerDialog::tabChanged);

    if (timeSlots) {
        m_v3PageButtons = new QButtonGroup(this);
        m_v3PageButtons->addButton(ui->buttonV3Schedule, 0);
        m_v3PageButtons->addButton(ui->buttonV3Web, 1);
        m_v3PageButtons->addButton(ui->buttonV3Help, 2);
        connect(m_v3PageButtons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &ManagerDialog::v3tabChanged);
        ui->v3menu->show();
        ui->v3menuHide->show();
        ui->v3menuShow->hide();
    }
    ui->statisticTabs->setStyleSheet(TabTitles::chosenBoldSheet(ui->statisticTabs, 10.5, 135));
    ui->tabWidgetPrice->setStyleSheet(TabTitles::chosenBoldSheet(ui->tabWidgetPrice, 10.5, 160)
                                      + QStringLiteral("\nQTabBar::tab { min-height: 5ex; }"));
    // The template buttons wait for the list.
    ui->documentAdd->setEnabled(false);
    ui->documentEdit->setEnabled(false);
    ui->documentRemove->setEnabled(false);
    if (Socket *link = Socket::instance()) {
        link->send(Data::Request(Data::DocumentListType, QString()))
            .then(this, [this](const Data::Response &answer) { recieveDocumentList(answer); });
    }

    // Creates the contracts model and the busy overlay, which the contract slots use without a
    // null check.
    prepareContracts();

    m_reports = new ManagerReports(ui->tabReportsMain);
    ui->reportsMainLayout->addWidget(m_reports);
    ui->buttonRaports->setEnabled(anyReportTitled());

    // The stored page is prepared when it differs from the one the form opens on; the window
    // itself always opens on the general page.
    ui->tabWidget->setCurrentIndex(Socket::value("ManagerDialog/tabWidget", Data::UserLevel, 1).toInt());
    // Must follow the line above: a stored 3 first switches the stack to page 3, whose signal
    // prepares it, and this call then goes back to page 0.
    tabChanged(0);

    // Hides just the button; page 3 stays in the stack and keeps its id.
    if (specialtiesEnabled() && !Socket::value("Specialtys/NLKirurgia", Data::FirmLevel, false).toBool())
        ui->buttonStatistics->setVisible(false);

    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

ManagerDialog::~ManagerDialog()
{
    delete ui;
}

void ManagerDialog::tabChanged(int id)
{
    if (!m_pageButtons)
        return;
    QAbstractButton *button = m_pageButtons->button(id);
    if (!button)
        return;
    button->setChecked(true);
    if (ui->tabWidget->currentIndex() != id) {
        // The stack's signal runs this again for the same id, which does the rest once.
        ui->tabWidget->setCurrentIndex(id);
        return;
    }

    // The save button's enabled state serves as the mark of unsaved prices. The stack has already
    // switched by now, so the question appears over the new page.
    if (ui->buttonSavePrices->isEnabled()) {
        const QMessageBox::StandardButton answer = Questions::ask(
            this, tr("Hinnakirja salvestamine"), tr("Hinnakirja on muudetud.\nKas soovite muudatused salvestada?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            on_buttonSavePrices_clicked();
        else
            discardPriceChanges();
    }

    // The general and reports pages are ready from the form.
    QWidget *page = ui->tabWidget->currentWidget();
    if (page != ui->tabHPAppReasons)
        maskApiKey();
    if (!m_preparedPages.value(page)) {
        // Marked before preparing, so a page change set off by the preparation does not start it
        // again.
        m_preparedPages.insert(page, true);
        if (page == ui->tabPriceList)
            preparePriceList();
        else if (page == ui->tabStatistics)
            prepareStatistics();
        else if (page == ui->tabWorkScheduleV3)
            prepareTimeSlots();
        else if (page == ui->tabWorkSchedule)
            prepareWorkSchedule();
        else if (page == ui->tabHPAppReasons)
            prepareOnlineBooking();
    }
    // The online-booking panel shows the stored settings each time a schedule page is shown.
    if ((page == ui->tabWorkSchedule || page == ui->tabWorkScheduleV3) && m_onlineBookingSettings)
        m_onlineBookingSettings->reload();
    // The time slots the server pushes reach the page while it is shown.
    disconnect(m_v3SlotPushes);
    // The previous connection was dropped just above on every page change, so returning here
    // leaves one connection and each push is handled once.
    if (page == ui->tabWorkScheduleV3) {
        v3toggleDeleteConfirm(true);
        if (Socket *link = Socket::instance())
            m_v3SlotPushes = connect(link, &Socket::receivedTimeSlotList, this, &ManagerDialog::v3slotListReceived);
    }
}

void ManagerDialog::closeEvent(QCloseEvent *event)
{
    // Passing through the general page brings up the question about unsaved prices before the
    // window goes away.
    tabChanged(0);
    if (Socket *link = Socket::instance()) {
        link->setValue("ManagerDialog/geometry", Data::UserLevel, saveGeometry());
        link->setValue("ManagerDialog/state", Data::UserLevel, isMaximized());
        link->setValue("ManagerDialog/tabWidget", Data::UserLevel, ui->tabWidget->currentIndex());
    }
    PersistentDialog::closeEvent(event);
}

void ManagerDialog::showEvent(QShowEvent *event)
{
    const QByteArray geometry = Socket::value("ManagerDialog/geometry", Data::UserLevel).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // Applied after restoreGeometry, which sets the window state itself and could otherwise undo
    // this.
    if (Socket::value("ManagerDialog/state", Data::UserLevel, false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    PersistentDialog::showEvent(event);
}
