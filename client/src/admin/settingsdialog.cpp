/*
 * Builds the settings window, where a column of checkable buttons switches a stack of pages, and
 * loads a page each time it is shown. Button id, stack index and the `Page` enum are the same
 * number, and `currentChanged` is the common route for clicks and for code. The editor pages are
 * separate widgets whose signals lock the other buttons or ask for the clinics to be reread. The
 * settings and report pages are built here from fields tagged with a `settingsKey` property, which
 * a helper for each page loads and stores. Values pushed by the socket can change what is visible
 * or writable while the window is open.
 */
#include "client/src/admin/settingsdialog.h"

#include "client/src/admin/settingsdialogassistant.h"
#include "client/src/admin/settingsdialogclinics.h"
#include "client/src/admin/settingsdialogcompany.h"
#include "client/src/admin/settingsdialogipaccess.h"
#include "client/src/admin/settingsdialoguser.h"
#include "client/src/cache/createtables.h"
#include "client/src/ehealth/hkmodels.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/settingswidgethelper.h"
#include "client/src/link/socket.h"
#include "data/records/rights.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A choice of levels whose first column holds the stored number and whose second the text.
QComboBox *levelChoice(QWidget *parent, const QList<QPair<int, QString>> &choices, const QString &key)
{
    // The model is a child of the box and goes with it. The choice {9, "Registraator/arved"}
    // becomes a row with "9" in column 0 and the text in column 1. The user sees column 1, while
    // the number stays beside it in the same row.
    auto *box = new QComboBox(parent);
    auto *model = new QStandardItemModel(0, 2, box);
    for (const auto &choice : choices)
        model->appendRow({new QStandardItem(QString::number(choice.first)), new QStandardItem(choice.second)});
    box->setModel(model);
    box->setModelColumn(1);
    // `settingsKey` ties a field to its setting. `buildReportsPage` makes these boxes under the
    // widget given to its helper, so a new choice needs no load or store code of its own.
    box->setProperty("settingsKey", key);
    return box;
}

} // namespace

// The order matters: pages first, then their buttons, then the connections, then the first load.
// `applyIpAccessButton` looks its button up in `m_buttons`, and `currentChanged` needs a filled
// stack, so both must come after the loop.
SettingsDialog::SettingsDialog(QWidget *parent) : PersistentDialog(parent)
{
    initKitResources();
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(tr("Seaded"));
    auto *layout = new QHBoxLayout(this);
    auto *column = new QVBoxLayout;
    layout->addLayout(column);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_stack, 1);
    m_buttons = new QButtonGroup(this);

    // The pages are made without a parent; `addWidget` in the loop below puts them under the
    // stack, which then owns them.
    m_company = new SettingsDialogCompany;
    m_company->setObjectName(QStringLiteral("company"));
    m_clinics = new SettingsDialogClinics;
    m_clinics->setObjectName(QStringLiteral("clinics"));
    m_users = new SettingsDialogUser;
    m_users->setObjectName(QStringLiteral("users"));
    m_assistants = new SettingsDialogAssistant;
    m_assistants->setObjectName(QStringLiteral("assistants"));
    m_ipAccess = new SettingsDialogIpAccess;
    m_ipAccess->setObjectName(QStringLiteral("ipAccess"));
    m_own = buildOwnPage();
    m_reports = buildReportsPage();
    // The rows must stay in the order of `enum Page`, because a row's position becomes both its
    // stack index and its button id. A row inserted in the middle without the matching enum value
    // would make `currentChanged` load a different page from the one shown.
    const struct
    {
        QWidget *page;
        const char *button;
        QString text;
    } pages[] = {{m_company, "buttonCompany", tr("Firma andmed")},
                 {m_clinics, "buttonClinics", tr("Kliinikud")},
                 {m_users, "buttonUsers", tr("Kasutajad")},
                 {m_assistants, "buttonAssistants", tr("Assistendid")},
                 {m_ipAccess, "buttonIpAccess", tr("IP-põhine ligipääs")},
                 {m_own, "buttonBills", tr("Seaded")},
                 {m_reports, "buttonReports", tr("Raportid")}};
    int index = 0;
    for (const auto &entry : pages) {
        m_stack->addWidget(entry.page);
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(entry.button));
        button->setText(entry.text);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(32);
        // The id is given explicitly so that `button(index)` and `setCurrentIndex(index)` mean the
        // same page: Company gets 0 and Reports gets 6.
        m_buttons->addButton(button, index++);
        column->addWidget(button);
    }
    column->addStretch();
    // Exclusive checking leaves one button pressed, so checking the new page's button releases the
    // old one.
    m_buttons->setExclusive(true);

    connect(m_company, &SettingsDialogCompany::enableTab, this, &SettingsDialog::setTabsEnabled);
    connect(m_company, &SettingsDialogCompany::refreshClinics, this, &SettingsDialog::refreshClinics);
    connect(m_clinics, &SettingsDialogClinics::enableTab, this, &SettingsDialog::setTabsEnabled);
    connect(m_clinics, &SettingsDialogClinics::refreshClinics, this, &SettingsDialog::refreshClinics);
    connect(m_users, &SettingsDialogUser::enableTab, this, &SettingsDialog::setTabsEnabled);
    connect(m_assistants, &SettingsDialogAssistant::enableTab, this, &SettingsDialog::setTabsEnabled);
    connect(m_ipAccess, &SettingsDialogIpAccess::enableTab, this, &SettingsDialog::setTabsEnabled);
    // Without a socket the window still opens; it just gets no pushed setting changes.
    if (Socket *socket = Socket::instance())
        connect(socket, &Socket::valueChanged, this, &SettingsDialog::settingsValueChanged);
    connect(m_buttons, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &SettingsDialog::currentChanged);
    applyIpAccessButton();
    // Opens the company page by the same route as a click, so its button is checked and its data
    // loaded.
    currentChanged(Company);
    resize(1200, 720);
}

QToolButton *SettingsDialog::pageButton(int index) const
{
    // Gives null for an id that no button has, so a caller with a computed index must check the
    // result.
    return qobject_cast<QToolButton *>(m_buttons->button(index));
}

int SettingsDialog::currentPage() const
{
    return m_stack->currentIndex();
}

// Runs for a click and for direct calls alike. It shows the page, marks its button, frees the
// buttons and then loads the page, in that order.
void SettingsDialog::currentChanged(int index)
{
    // An index outside the stack changes nothing, so the page, its button and the lock state stay
    // as they are.
    if (index < 0 || index >= m_stack->count())
        return;
    m_stack->setCurrentIndex(index);
    // A direct call has not pressed the button, so it is checked here. `setChecked` does not emit
    // `buttonClicked`, so this does not call the method again.
    if (QAbstractButton *button = m_buttons->button(index))
        button->setChecked(true);
    // The page's own loading may lock the window (no company yet), so the buttons are freed first.
    setTabsEnabled(true);
    switch (index) {
    case Company: m_company->loadPage(); break;
    case Clinics: m_clinics->loadPage(); break;
    case Users: m_users->loadPage(); break;
    case Assistants: m_assistants->loadPage(); break;
    case IpAccess: m_ipAccess->loadPage(); break;
    // This page also shows the limits, which come by a separate request; the switches are filled
    // without waiting for it.
    case Own:
        loadOwnSettings();
        loadFundLimits();
        break;
    case Reports: loadOwnSettings(); break;
    default: break;
    }
}

// A page sends false through `enableTab` when its edit begins. With Clinics (1) current, button 1
// stays enabled and the others are shut, so the user cannot leave a half-edited form; true opens
// them again.
void SettingsDialog::setTabsEnabled(bool enabled)
{
    const int current = m_stack->currentIndex();
    for (QAbstractButton *button : m_buttons->buttons())
        button->setEnabled(enabled || m_buttons->id(button) == current);
}

// Runs when the company or clinics page reports changed clinics. It redraws the pages that show
// clinic data, reloads the switches, and passes the news outside the window as "clinicList".
void SettingsDialog::refreshClinics()
{
    m_company->showCompany();
    m_clinics->updateData();
    loadOwnSettings();
    emit refreshSettings("clinicList");
}

// Reacts to firm-level values only; the same key at another level is ignored. The new value is not
// taken from the argument, since the apply methods read what they need from the socket.
void SettingsDialog::settingsValueChanged(const QByteArray &key, Data::SettingLevels level, const QVariant &)
{
    if (key == "Modules/ipAccess" && level == Data::FirmLevel)
        applyIpAccessButton();
    // The supermanager list counts as well as the lock, because both go into the decision on who
    // may write the lock.
    if ((key == "Clinics/locked" || key == "Supermanagers/userList") && level == Data::FirmLevel)
        applyClinicLock();
}

void SettingsDialog::applyClinicLock()
{
    // The box is found by the name that `check` made from its key: "Clinics/locked" became
    // "Clinics_locked". If it is not there, there is nothing to apply.
    auto *box = findChild<QCheckBox *>(QStringLiteral("Clinics_locked"));
    if (!box)
        return;
    const bool locked = Socket::value("Clinics/locked", Data::FirmLevel, false).toBool();
    // The list is stored as one comma-separated string. Skipping empty parts keeps an unset list
    // from becoming a list with one empty name.
    const QStringList supermanagers =
        Socket::value("Supermanagers/userList", Data::FirmLevel, QString()).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    const bool writable =
        Data::Rights::mayWriteFirmSetting(Data::Rights::writerOf(Socket::user()), "Clinics/locked", locked, supermanagers);
    box->setEnabled(writable);
    // A box that may not be written is put back to the stored value, dropping a tick made before
    // the right was lost. A writable box keeps the user's unsaved choice.
    if (!writable)
        box->setChecked(locked);
}

void SettingsDialog::applyIpAccessButton()
{
    // Two conditions must hold: the module is switched on for the firm and the user's level has
    // the manager bit. The level is a set of bits, so a user with other bits as well still passes.
    const bool shown = Socket::value("Modules/ipAccess", Data::FirmLevel, false).toBool() && (Socket::user().level() & Data::User::ManagerLevel);
    pageButton(IpAccess)->setVisible(shown);
}

// Fills both helper-driven pages whichever of them was opened. The lock goes last so that its
// enabled state and value are settled after the helper has written into the box.
void SettingsDialog::loadOwnSettings()
{
    m_ownHelper->load();
    m_reportsHelper->load();
    applyClinicLock();
}

void SettingsDialog::loadFundLimits()
{
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    // The answer may come after the view is gone. The guarded pointer then reads as null and the
    // answer is dropped.
    QPointer<HKLimitsView> view = m_fundLimits;
    // Passing `this` as the context ties the continuation to the window and runs it on the
    // window's thread, where widgets may be touched.
    socket->send(Data::Request(Data::HKLimitsType), FundLimitsTimeoutMs).then(this, [view](const Data::Response &answer) {
        if (answer.status() != Data::StatusSuccess || !view)
            return;
        // The answer goes into the cache table first and the model is reread after it; the other
        // way round the view would show the previous limits.
        CreateTables::createHKLimitsTable(answer);
        if (auto *model = qobject_cast<HKLimitsModel *>(view->model()))
            model->select();
    });
}

// Stores both pages in one call, whereas the "Salvesta" button on each page stores just its own.
void SettingsDialog::saveOwnSettings()
{
    m_ownHelper->store();
    m_reportsHelper->store();
}

// Builds the scrolled groups of switches, the limits list and a fixed button row. A firm switch is
// added with one `check` call, because its key property does the rest.
QWidget *SettingsDialog::buildOwnPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("bills"));
    auto *pageLayout = new QVBoxLayout(page);
    // On a low screen the settings scroll and "Salvesta" stays below them in view; the window is
    // as low as its lowest page allows.
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("ownScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each call appends a titled box to the scrolled column and returns the layout inside it, so
    // groups appear in the order of the calls.
    const auto group = [page, layout](const QString &title) {
        auto *box = new QGroupBox(title, page);
        layout->addWidget(box);
        return new QVBoxLayout(box);
    };
    const auto check = [page](QVBoxLayout *into, const char *key, const QString &text) {
        auto *box = new QCheckBox(text, page);
        box->setProperty("settingsKey", QLatin1String(key));
        // "/" becomes "_" to make the object name, as in "Bills/printDebt" to "Bills_printDebt".
        // `applyClinicLock` relies on this form, so a change here must be made there too.
        box->setObjectName(QString::fromLatin1(key).replace(QLatin1Char('/'), QLatin1Char('_')));
        into->addWidget(box);
        return box;
    };
    QVBoxLayout *bills = group(tr("Arved"));
    check(bills, "Bills/printDebt", tr("Trüki arvele patsiendi võlg"));
    check(bills, "Bills/hideSportID", tr("Peida arvelt spordikaardi number"));
    QVBoxLayout *modules = group(tr("Moodulid"));
    check(modules, "Modules/ipAccess", tr("IP-põhine ligipääs"));
    check(modules, "Modules/terminalIngenico", tr("Kaarditerminal"));
    check(modules, "Cito/enabled", tr("Tellimine tarnijalt"));
    check(modules, "Specialtys/enabled", tr("Erialad"));
    check(modules, "Specialtys/NLKirurgia", tr("Näo- ja lõualuukirurgia"));
    QVBoxLayout *clinics = group(tr("Kliinikud ja kalender"));
    check(clinics, "Clinics/locked", tr("Kliinikud lukus (kliiniku juhatajad)"));
    check(clinics, "Calendar/useGroupTags", tr("Kasuta kalendris gruppe"));
    auto *interval = new QSpinBox(page);
    // The arrows move in steps of 5 from 5 to 60. The step does not bind typed numbers, so 12 can
    // also be entered.
    interval->setRange(5, 60);
    interval->setSingleStep(5);
    interval->setSuffix(tr(" min"));
    interval->setProperty("settingsKey", QStringLiteral("Calendar/visibleinterval"));
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(tr("Kalendri rea pikkus"), page));
    intervalRow->addWidget(interval);
    intervalRow->addStretch();
    clinics->addLayout(intervalRow);
    QVBoxLayout *schedules = group(tr("Tööplaan"));
    check(schedules, "WorkSchedule/v2enabled", tr("Tööplaan (versioon 2)"));
    check(schedules, "WorkSchedule/v2allowUserChange", tr("Kasutaja võib oma tööplaani muuta"));
    check(schedules, "WorkSchedule/v3enabled", tr("Tööplaan (versioon 3)"));
    // The limits are read only; the view's model reads the cache's table, which must exist first.
    QVBoxLayout *limits = group(tr("Haigekassa limiidid"));
    CreateTables::createHKStructure();
    m_fundLimits = new HKLimitsView(page);
    m_fundLimits->setObjectName(QStringLiteral("hkLimits"));
    m_fundLimits->setRootIsDecorated(false);
    m_fundLimits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    limits->addWidget(m_fundLimits);
    layout->addStretch();
    // Set once the content's layout exists, as `QScrollArea` requires for the content to be sized
    // properly.
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(tr("Salvesta"), page);
    save->setObjectName(QStringLiteral("saveSettings"));
    auto *cancel = new QPushButton(tr("Tühista"), page);
    cancel->setObjectName(QStringLiteral("cancelSettings"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    pageLayout->addLayout(buttons);
    // Works on the page that holds the keyed fields. "Tühista" simply loads again, which replaces
    // unsaved input with the stored values.
    m_ownHelper = new SettingsWidgetHelper(page);
    connect(save, &QPushButton::clicked, this, [this] { m_ownHelper->store(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_ownHelper->load(); });
    return page;
}

// Lays the report slots out as a grid with a title, a script and two access levels in each row,
// and gives the grid a helper of its own.
QWidget *SettingsDialog::buildReportsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reports"));
    auto *layout = new QVBoxLayout(page);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    const QStringList headers = {tr("Nr"), tr("Pealkiri"), tr("Skript"), tr("Registratuur"), tr("Raviarst")};
    for (int column = 0; column < headers.size(); ++column) {
        auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(headers.at(column)), table);
        grid->addWidget(label, 0, column);
    }
    const QList<QPair<int, QString>> reception = {
        {0, tr("Kõik")}, {1, tr("Registraator")}, {9, tr("Registraator/arved")}, {5, tr("Registraator/juhataja")},
        {64, tr("Admin")}};
    const QList<QPair<int, QString>> doctors = {
        {0, tr("Kõik")}, {2, tr("Raviarst")}, {6, tr("Raviarst/juhataja")}, {64, tr("Admin")}};
    // Slots count from 0 in the keys and from 1 on screen, and grid row 0 holds the headers. Slot
    // 0 is row 1, labelled "1", with key "Reports/name0"; the last slot, 49, is row 50, labelled
    // "50", with "Reports/name49".
    for (int slot = 0; slot < ReportSlots; ++slot) {
        const int row = slot + 1;
        grid->addWidget(new QLabel(QString::number(slot + 1), table), row, 0);
        auto *name = new QLineEdit(table);
        name->setObjectName(QStringLiteral("reportName%1").arg(slot));
        name->setProperty("settingsKey", QStringLiteral("Reports/name%1").arg(slot));
        auto *script = new QLineEdit(table);
        script->setObjectName(QStringLiteral("reportScript%1").arg(slot));
        script->setProperty("settingsKey", QStringLiteral("Reports/script%1").arg(slot));
        QComboBox *rightr = levelChoice(table, reception, QStringLiteral("Reports/rightr%1").arg(slot));
        rightr->setObjectName(QStringLiteral("reportRightr%1").arg(slot));
        QComboBox *rightd = levelChoice(table, doctors, QStringLiteral("Reports/rightd%1").arg(slot));
        rightd->setObjectName(QStringLiteral("reportRightd%1").arg(slot));
        grid->addWidget(name, row, 1);
        grid->addWidget(script, row, 2);
        grid->addWidget(rightr, row, 3);
        grid->addWidget(rightd, row, 4);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    scroll->setWidget(table);
    layout->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(tr("Salvesta"), page);
    save->setObjectName(QStringLiteral("saveReports"));
    auto *cancel = new QPushButton(tr("Tühista"), page);
    cancel->setObjectName(QStringLiteral("cancelReports"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    m_reportsHelper = new SettingsWidgetHelper(table);
    connect(save, &QPushButton::clicked, this, [this] { m_reportsHelper->store(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_reportsHelper->load(); });
    return page;
}

// Keeps the maximized state as a setting of the user, apart from what the base class does on
// closing; `showEvent` reads it back.
void SettingsDialog::closeEvent(QCloseEvent *event)
{
    if (Socket *socket = Socket::instance())
        socket->setValue("SettingsDialog/state", Data::UserLevel, isMaximized());
    PersistentDialog::closeEvent(event);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // After the base restores the kept geometry, which would otherwise undo the user's maximized state.
    PersistentDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not maximize again. The flag is added to the present state, so other state
    // bits survive.
    if (!event->spontaneous() && Socket::value("SettingsDialog/state", Data::UserLevel).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}
