/*
 * Lets the logged-in user view and change their own record, calendar display, printing choices and
 * the payment terminal's settings, with one page per tool bar button. The form is built once, and
 * currentChanged loads a page's data when it is opened; button ids, stack positions and the page
 * constants have to agree for that. The personal page stays locked until the user asks to change
 * it, and its save sends a whole user record based on the one read from the server. Preferences,
 * print choices and calendar display go through Socket as separate user-level values, while the
 * terminal's settings are kept in local settings.
 */
#include "client/src/usersettings/usersettingsdialog.h"

#include "client/src/usersettings/printgroup.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/diagnoses/rhksettings.h"
#include "client/src/kit/capitallineedit.h"
#include "client/src/kit/emailaddress.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/windowplacement.h"
#include "client/src/link/socket.h"
#include "client/src/payments/terminaldialog.h"
#include "client/src/schedules/schedulepictures.h"
#include "client/src/settings/settings.h"
#include "data/core/password.h"
#include "data/stream/requesttype.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QPushButton>
#include <QTimeEdit>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QFormLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog's own pictures.
static void initUserSettingsPictures()
{
    // Q_INIT_RESOURCE declares a function of the global namespace, so this helper has to stay
    // outside the anonymous namespace below.
    Q_INIT_RESOURCE(usersettings);
}

namespace {

// Milliseconds given to reading the user's record and to saving it; shared by every window of this
// class.
int s_saveTimeoutMs = 10000;
// While empty, the colour dialog asks QColorDialog; a function set here answers in its place.
std::function<QColor(const QColor &, QWidget *)> s_colourChooser;

// The work types of the colour dialog in row order: settings name, label, icon, built-in colour
// (the calendar falls back to the same colours).
const struct
{
    // Part of the object names and of the settings key: "Work" makes the button "calColorWork" and
    // the setting "Cal/calColorWork". Renaming an entry would cut it off from the colours users
    // have stored.
    const char *name;
    const char *label;
    const char *icon;
    const char *builtIn;
} WorkColours[] = {
    {"Work", QT_TRANSLATE_NOOP("UserSettingsDialog", "Tööaeg"), "", "#ABFD9F"},
    {"WorkWeb", QT_TRANSLATE_NOOP("UserSettingsDialog", "Tööaeg - Veebibroneering"), ":/calendar/images/earth_time_24x24.png", "#6ED45E"},
    {"Office", QT_TRANSLATE_NOOP("UserSettingsDialog", "Sisene"), ":/calendar/images/hospital_64x64.png", "#9E96A9"},
    {"Lunch", QT_TRANSLATE_NOOP("UserSettingsDialog", "Lõuna"), ":/calendar/images/apple_32x32.png", "#FEFCAB"},
    {"FirstAid", QT_TRANSLATE_NOOP("UserSettingsDialog", "Esmaabi"), ":/calendar/images/first_aid_32x32.png", "#FED9C0"},
    {"Vacation", QT_TRANSLATE_NOOP("UserSettingsDialog", "Puhkus"), ":/calendar/images/palm_tree_32x32.png", "#FEFCCC"},
    {"Other", QT_TRANSLATE_NOOP("UserSettingsDialog", "Muu"), ":/calendar/images/pin2_green_32x32.png", "#EEEAAA"},
};

// The palette is also where the colour is read back from on save, so it is the store of a choice
// not yet saved. The three groups get the same colour, otherwise the button would change its look
// when the window loses focus or is disabled.
void paintButton(QPushButton *button, const QColor &colour)
{
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Button, colour);
    button->setPalette(palette);
}

// The document kinds in page order: title, settings key, the one paper size when it is fixed.
const struct
{
    const char *title;
    // PrintGroup builds its settings keys from this one and compares it with "print/BILL" to offer
    // one more paper size, so a changed key loses the stored choices and possibly that size.
    const char *key;
    const char *fixedSize;
} PrintKinds[] = {
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Arved"), "print/BILL", ""},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Tervisekassa arved"), "print/HKBILL", "A4"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Tervisekassa koondarve"), "print/HKPACK", "A4"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Retseptid"), "print/RECIPE", "A5"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Töövõimetuslehed"), "print/TVL", "A4"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Tõendid"), "print/PROOF", ""},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Raportid, koondid"), "print/TABLE", "A4"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Päevaplaan, kalender"), "print/CAL", ""},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Kassa order"), "print/CASHORDER", ""},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Raviplaani väljatrükk"), "print/VISITPRINTOUT", "A4"},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Visiidi teatis"), "print/CALENDARVISIT", ""},
    {QT_TRANSLATE_NOOP("UserSettingsDialog", "Dokumendid"), "print/TEXT", "A4"},
};

// The macro merely marks the text for translation in the dialog's context; tr() looks it up when
// the tooltips are set.
const char *const PasswordTip = QT_TRANSLATE_NOOP(
    "UserSettingsDialog", "Parool peab sisalda suuri-, väiketähti, numbrit ja peab olema pikem kui 7 tähemärki.");

// Joins the first-column codes of the selected rows with commas, in row order whatever the order
// of clicking: rows with codes 5 and 9 selected give "5,9". No model or no selection gives an
// empty string.
QString codesOfSelection(const QListView *view)
{
    QStringList codes;
    if (!view->model() || !view->selectionModel())
        return QString();
    // The view selects the item of its shown column only, never a whole row of the table.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->selectionModel()->rowIntersectsSelection(row, QModelIndex()))
            codes << view->model()->index(row, 0).data().toString();
    }
    return codes.join(QLatin1Char(','));
}

// The stored list when the user left its choice as it was (the same codes in any order), so that a
// save changes only what was changed.
QByteArray keptOrChosen(const QVariant &stored, const QString &chosen)
{
    // Compared as sets, so order and repeats don't count. Stored "7,3" against chosen "3,7" is no
    // change and "7,3" goes back as it was; chosen "3" alone differs and replaces it.
    const QStringList before = stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList after = chosen.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (QSet<QString>(before.begin(), before.end()) == QSet<QString>(after.begin(), after.end()))
        return stored.toString().toLatin1();
    return chosen.toLatin1();
}

// The counterpart of codesOfSelection: replaces the view's selection with the rows whose code is
// in the comma-separated list. Codes that no row carries are passed over.
void selectCodes(QListView *view, const QString &joined)
{
    if (!view->model() || !view->selectionModel())
        return;
    const QStringList codes = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QItemSelection selection;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        // The code is read from column 0, but the item selected is in column 1, the one the views
        // show.
        if (codes.contains(view->model()->index(row, 0).data().toString())) {
            const QModelIndex item = view->model()->index(row, 1);
            selection.select(item, item);
        }
    }
    // The selection is collected first and applied in one step, so listeners see one change. With
    // no hits ClearAndSelect still removes what was selected before.
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Chooses the row whose first column equals the code, although the box displays another column.
// The box is emptied first, so a missing, empty or unknown code shows no choice instead of the one
// left from an earlier fill.
void selectByCode(QComboBox *box, const QVariant &code)
{
    box->setCurrentIndex(-1);
    if (!box->model() || !code.isValid() || code.toString().isEmpty())
        return;
    // The search starts at row 0 of column 0 and stops at the first hit, so the result has one
    // entry or none. MatchExactly compares the values as variants rather than as text patterns.
    const QModelIndexList hits =
        box->model()->match(box->model()->index(0, 0), Qt::EditRole, code, 1, Qt::MatchExactly);
    if (hits.size() == 1)
        box->setCurrentIndex(hits.first().row());
}

// The counterpart of selectByCode: the code in column 0 of the chosen row. No choice gives an
// invalid variant, which toInt() turns into 0.
QVariant codeOf(const QComboBox *box)
{
    if (!box->model() || box->currentIndex() < 0)
        return QVariant();
    return box->model()->index(box->currentIndex(), 0).data(Qt::EditRole);
}

QToolButton *pageButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(32, 32));
    // Checkable, so that the button group can keep the open page's button pressed.
    button->setCheckable(true);
    button->setMinimumWidth(73);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

// Takes the page button's look and undoes what suits pages alone: there is no checked state, no
// minimum width, and the frame appears on hovering.
QToolButton *formButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    QToolButton *button = pageButton(parent, name, text, icon);
    button->setCheckable(false);
    button->setMinimumWidth(0);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The form has to exist before the rest runs, since everything after it works on the page buttons
// and widgets. The constructor ends by opening the personal page, which fills it from local data
// and starts a read of the server's record.
UserSettingsDialog::UserSettingsDialog(QWidget *parent)
    : PersistentDialog(parent)
{
    buildForm();
    // Closing deletes the window, so it has to be created on the heap, and a plain pointer to it
    // must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    // The button is hidden rather than left out: ids are given by position, and dropping it would
    // shift the pages that follow.
    m_pages->button(Materials)->hide();
    // The computer page holds the payment terminal's settings, so its button appears where the
    // firm's terminal module is switched on.
    m_pages->button(Computer)->setVisible(Socket::value("Modules/terminalIngenico", Data::FirmLevel, false).toBool());
    // buttonClicked follows clicks and not setChecked(), so currentChanged can check the button
    // itself without being called a second time.
    connect(m_pages, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &UserSettingsDialog::currentChanged);

    m_profileVersion = Socket::value("WorkSchedule/v2enabled", Data::FirmLevel, false).toBool();
    m_profilesChangeable = Socket::value("WorkSchedule/v2allowUserChange", Data::FirmLevel, false).toBool();
    currentChanged(Preferences);
}

UserSettingsDialog::~UserSettingsDialog() = default;

void UserSettingsDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // Taller than a 1366 x 768 screen as designed: fitted, its pages scroll and nothing is cut off
    // below the screen.
    WindowPlacement::keepWithinScreen(this);
}

// The function is shared by all windows of this class; passing an empty one brings QColorDialog
// back.
void UserSettingsDialog::setColourChooser(const std::function<QColor(const QColor &, QWidget *)> &chooser)
{
    s_colourChooser = chooser;
}

// Takes effect with the next request; one already sent keeps the time it was given.
void UserSettingsDialog::setSaveTimeout(int ms)
{
    s_saveTimeoutMs = ms;
}

int UserSettingsDialog::saveTimeout()
{
    return s_saveTimeoutMs;
}

// Pairs a settings key with the object name of its check box; the two may differ, as
// "Settings/changelog" and "showChangelog" do. Loading and saving both walk this list. A new
// preference therefore needs an entry here and a check box of that name in buildPreferencesPage,
// and a line in preferenceDefault if it starts ticked. An entry whose box isn't found is passed
// over silently.
const QList<UserSettingsDialog::Preference> &UserSettingsDialog::preferences()
{
    static const QList<Preference> list = {
        {"Settings/systemTrayMessages", "systemTrayMessages"},
        {"Settings/namesBold", "namesBold"},
        {"Settings/timeLine", "timeLine"},
        {"Settings/visitQuantity", "visitQuantity"},
        {"Settings/preferClinicComment", "preferClinicComment"},
        {"Settings/preferBiggerClinicComment", "preferBiggerClinicComment"},
        {"Settings/visitAuto", "visitAuto"},
        {"Settings/visitAutoKV", "visitAutoKV"},
        {"Bills/payBack", "payBack"},
        {"Settings/changelog", "showChangelog"},
        {"Bills/billFocusRowDesc", "billFocusRowDesc"},
        {"Calendar/iconBig", "iconBig"},
        {"Calendar/mergeIcons", "calendarMerge"},
    };
    return list;
}

// What a box shows while the user has nothing stored under the key. A save writes the boxes as
// they stand, so from then on the user has a stored value and a default changed here no longer
// reaches them.
bool UserSettingsDialog::preferenceDefault(const char *key) const
{
    const QByteArray name(key);
    if (name == "Settings/systemTrayMessages" || name == "Settings/visitAuto" || name == "Settings/changelog")
        return true;
    // This default follows the firm: the box starts ticked where specialities are enabled and
    // unticked elsewhere.
    if (name == "Bills/billFocusRowDesc")
        return Socket::value("Specialtys/enabled", Data::FirmLevel, false).toBool();
    return false;
}

// Builds the tool bar and the stack of pages without loading any user data; currentChanged does
// that later. Pages must be added in the order of the buttons, because one index selects both.
void UserSettingsDialog::buildForm()
{
    setObjectName(QStringLiteral("UserSettingsDialog"));
    resize(1200, 800);
    setWindowTitle(tr("Kasutaja seaded"));
    setStyleSheet(QStringLiteral("\n #toolBar { background-color: white; border: 1px solid gray; }\n #toolBar "
                                 "QToolButton { border: 0px; }\n #toolBar QToolButton::checked { background-color: "
                                 "rgba(197,210,151,200); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    auto *toolBarLayout = new QHBoxLayout(toolBar);
    toolBarLayout->setObjectName(QStringLiteral("toolBarLayout"));
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QButtonGroup(this);
    const struct
    {
        const char *name;
        const char *text;
        const char *icon;
    } buttons[] = {
        {"buttonPreferences", QT_TR_NOOP("Minu andmed"), ":/images/images/user_view_48x48.png"},
        {"buttonWorkPlan", QT_TR_NOOP("Töögraafik"), ":/images/images/chart_gantt.png"},
        {"buttonMaterials", QT_TR_NOOP("Materjalid"), ":/images/images/shelf_32x32.png"},
        {"buttonRhk", QT_TR_NOOP("Diagnoosid"), ":/images/images/book_open_16x16.png"},
        {"buttonServices", QT_TR_NOOP("Teenused"), ":/images/images/text_tree_24x24.png"},
        {"buttonPrint", QT_TR_NOOP("Printimine"), ":/images/images/printer_48x48.png"},
        {"buttonComputer", QT_TR_NOOP("Arvuti seaded"), ":/images/images/monitor_32x32.png"},
    };
    // Ids count up from 0 in the order of the table, so "buttonPreferences" gets 0 and
    // "buttonComputer" 6. They have to match the page constants used with m_pages and m_stack.
    int id = 0;
    for (const auto &entry : buttons) {
        QToolButton *button = pageButton(toolBar, entry.name, tr(entry.text), entry.icon);
        toolBarLayout->addWidget(button);
        m_pages->addButton(button, id++);
    }
    toolBarLayout->addStretch(1);
    m_pages->button(Preferences)->setChecked(true);
    layout->addWidget(toolBar);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    // Created without a parent because the scroll area takes ownership of the stack in
    // setWidget(), as the stack does of the pages added to it.
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("tabWidget"));
    scrollArea->setWidget(m_stack);
    layout->addWidget(scrollArea);

    m_stack->addWidget(buildPreferencesPage());
    m_stack->addWidget(buildWorkPlanPage());
    // An empty page that keeps index 2 occupied, so that the diagnoses stay at 3 and the pages
    // after them keep their button ids.
    auto *materials = new QWidget;
    materials->setObjectName(QStringLiteral("tabMaterials"));
    m_stack->addWidget(materials);
    m_stack->widget(Materials)->setEnabled(false);
    m_rhk = new RhkSettings;
    m_rhk->setObjectName(QStringLiteral("tabRhk"));
    m_rhk->setMaximumHeight(400);
    m_stack->addWidget(m_rhk);
    m_stack->addWidget(buildServicesPage());
    m_stack->addWidget(buildPrintPage());
    m_stack->addWidget(buildComputerPage());
    m_stack->setCurrentIndex(Preferences);
}

// Lays out the personal page: a status line, the grid of record fields and preferences, then the
// buttons. The fields and check boxes live in m_group, so that one enable or disable call locks
// them together. Nothing is filled here; fillRecord does that, and the selection boxes get their
// models in currentChanged.
QWidget *UserSettingsDialog::buildPreferencesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabPreferences"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("tabPreferencesLayout"));
    // The page scrolls rather than squeezing its rows into one another.
    pageLayout->setSizeConstraint(QLayout::SetMinimumSize);

    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("userStatusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->hide();
    pageLayout->addWidget(m_status);

    m_group = new QWidget(page);
    m_group->setObjectName(QStringLiteral("userGroupWidget"));
    auto *grid = new QGridLayout(m_group);
    grid->setObjectName(QStringLiteral("userGroupLayout"));
    // Makes the label in column 0 and returns it, since the callers keep it as a member for
    // failCheck to turn red.
    const auto label = [this, grid](const char *name, const QString &text, int row) {
        auto *made = new QLabel(text, m_group);
        made->setObjectName(QLatin1String(name));
        grid->addWidget(made, row, 0);
        return made;
    };
    const auto line = [this, grid](QLineEdit *edit, const char *name, int row) {
        edit->setObjectName(QLatin1String(name));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_firstLabel = label("userFirstLabel", tr("Eesnimi"), 0);
    m_first = line(new CapitalLineEdit(m_group), "userFirstInput", 0);
    m_lastLabel = label("userLastLabel", tr("Perekonnanimi"), 1);
    m_last = line(new CapitalLineEdit(m_group), "userLastInput", 1);
    m_ssidLabel = label("userSSCodeLabel", tr("Isikukood"), 2);
    m_ssid = line(new QLineEdit(m_group), "userSSCodeInput", 2);
    // The personal code is shown for information; a save leaves it as the record has it.
    m_ssid->setReadOnly(true);
    m_ssid->setStyleSheet(QStringLiteral("background-color: rgb(202, 202, 202);"));
    m_ssid->setCursor(Qt::ForbiddenCursor);
    m_phoneLabel = label("userPhoneLabel", tr("Telefon"), 3);
    m_phone = line(new QLineEdit(m_group), "userPhoneInput", 3);
    m_emailLabel = label("userEmailLabel", tr("E-mail"), 4);
    m_email = line(new QLineEdit(m_group), "userEmailInput", 4);
    m_userNameLabel = label("userUsernameLabel", tr("Kasutajanimi"), 5);
    m_userName = line(new QLineEdit(m_group), "userUsernameInput", 5);
    m_passwordLabel = label("userPasswordLabel", tr("Parool*"), 6);
    m_password = line(new QLineEdit(m_group), "userPasswordInput", 6);
    m_passwordAgainLabel = label("userPasswordAgainLabel", tr("Parool uuesti*"), 7);
    m_passwordAgain = line(new QLineEdit(m_group), "userPasswordAgainInput", 7);
    for (QLineEdit *edit : {m_password, m_passwordAgain}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setToolTip(tr(PasswordTip));
    }
    m_licenseLabel = label("userLicenseLabel", tr("Litsentsi nr."), 8);
    m_license = line(new QLineEdit(m_group), "userLicenseInput", 8);
    // Six characters hold one letter and five digits, the form on_userSave_clicked asks for. The
    // limit also matters to that check, whose alternatives are not all anchored.
    m_license->setMaxLength(6);
    m_specialityLabel = label("userSpecialityLabel", tr("Eriala"), 9);
    m_speciality = new QComboBox(m_group);
    m_speciality->setObjectName(QStringLiteral("userSpecialityInput"));
    grid->addWidget(m_speciality, 9, 1);
    m_occupationLabel = label("userOccupationLabel", tr("Amet"), 10);
    m_occupation = line(new QLineEdit(m_group), "userOccupationInput", 10);
    m_assistantLabel = label("userAssistantLabel", tr("Assistent"), 11);
    m_assistant = new QComboBox(m_group);
    m_assistant->setObjectName(QStringLiteral("userAssistantInput"));
    grid->addWidget(m_assistant, 11, 1);

    auto *pair = new QHBoxLayout;
    m_profileLabel = label("userProfileLabel", tr("Profiil"), 12);
    m_profile = new QListView(m_group);
    m_profile->setObjectName(QStringLiteral("userProfileInput"));
    m_groupTagLabel = new QLabel(tr("Grupp"), m_group);
    m_groupTagLabel->setObjectName(QStringLiteral("groupTagLabel"));
    m_groupTag = new QListView(m_group);
    m_groupTag->setObjectName(QStringLiteral("groupTag"));
    // MultiSelection lets a click switch one row on or off without clearing the others. Editing is
    // turned off because the views show models obtained from Model, which a double click must not
    // open for input.
    for (QListView *view : {m_profile, m_groupTag}) {
        view->setMinimumHeight(70);
        view->setMaximumHeight(70);
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    pair->addWidget(m_profile);
    pair->addWidget(m_groupTagLabel);
    pair->addWidget(m_groupTag);
    grid->addLayout(pair, 12, 1);
    grid->setRowMinimumHeight(12, 74);

    m_managerLabel = label("userClinicManagerLabel", tr("Juhataja"), 13);
    auto *info = new QLabel(tr("* Parool peab sisaldama numbreid ja tähti ning olema vähemalt 8 tähemärki pikk."), m_group);
    info->setObjectName(QStringLiteral("userInfoLabel"));
    info->setWordWrap(true);
    grid->addWidget(info, 13, 1);
    m_manager = new QLabel(m_group);
    m_manager->setObjectName(QStringLiteral("userClinicManager"));
    grid->addWidget(m_manager, 15, 1);
    auto *rule = new QFrame(m_group);
    rule->setObjectName(QStringLiteral("line"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    grid->addWidget(rule, 17, 0, 1, 2);

    // The first member becomes the check box's object name and has to equal the box name of an
    // entry in preferences(), since loading and saving find the box by it. The number is the grid
    // row.
    const struct
    {
        const char *box;
        const char *text;
        int row;
    } boxes[] = {
        {"systemTrayMessages", QT_TR_NOOP("Näita kalendri teateid hüpikakendena"), 18},
        {"namesBold", QT_TR_NOOP("Näita kalendris nimed rasvaselt"), 19},
        {"timeLine", QT_TR_NOOP("Näita kalendris kellaaja joont"), 20},
        {"payBack", QT_TR_NOOP("Arve tasumise aknas näidata \"Tagasi anda\" infot"), 21},
        {"visitQuantity", QT_TR_NOOP("Ravikaardil määran ise teenuse kogused"), 22},
        {"preferClinicComment", QT_TR_NOOP("Ravikaardil näita kliiniku märkuste välja suuremana"), 23},
        {"preferBiggerClinicComment",
         QT_TR_NOOP("Ravikaardil eriarsti vaates märkuste ja ravi kokkuvõtte väljad suuremana"), 24},
        {"visitAuto", QT_TR_NOOP("Ravipäevikus automaatne graafilise staatuse muutmine valitud teenuste põhjal"), 25},
        {"visitAutoKV", QT_TR_NOOP("Vaikimisi täidiste materjal on komposiit-valguskõvastuv"), 26},
        {"showChangelog", QT_TR_NOOP("Näita programmi valikulisi uuendusi"), 27},
        {"billFocusRowDesc", QT_TR_NOOP("Rea lisamisel fokusseeri teenuse kirjeldusele"), 28},
        {"iconBig", QT_TR_NOOP("Suuremad ikoonid kalendris"), 29},
        {"calendarMerge", QT_TR_NOOP("Koonda kalendri abi menüüd ühe nupu alla"), 31},
    };
    for (const auto &entry : boxes) {
        auto *box = new QCheckBox(tr(entry.text), m_group);
        box->setObjectName(QLatin1String(entry.box));
        grid->addWidget(box, entry.row, 0, 1, 2);
    }
    m_group->findChild<QCheckBox *>(QStringLiteral("systemTrayMessages"))->setChecked(true);
    // The page starts locked. The change, save and cancel buttons are children of the page and not
    // of m_group, so the lock doesn't reach them.
    m_group->setEnabled(false);
    pageLayout->addWidget(m_group);
    pageLayout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("userButtonLayout"));
    buttons->addStretch(1);
    m_change = formButton(page, "userChange", tr("Muuda"), ":/images/images/replace_48.png");
    m_save = formButton(page, "userSave", tr("Salvesta"), ":/images/images/check_48x48.png");
    m_cancel = formButton(page, "userCancel", tr("Tühista"), ":/images/images/undo_48x48.png");
    m_cancel->setEnabled(false);
    buttons->addWidget(m_change);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    pageLayout->addLayout(buttons);
    connect(m_change, &QToolButton::clicked, this, &UserSettingsDialog::on_userChange_clicked);
    connect(m_save, &QToolButton::clicked, this, &UserSettingsDialog::on_userSave_clicked);
    connect(m_cancel, &QToolButton::clicked, this, &UserSettingsDialog::on_userCancel_clicked);
    return page;
}

// Opens a page and loads what it shows. Coming back to the personal page runs the cancel path, so
// text typed there and not saved is replaced, whereas the print page keeps what is on screen.
void UserSettingsDialog::currentChanged(int index)
{
    m_status->hide();
    if (QAbstractButton *button = m_pages->button(index))
        button->setChecked(true);
    m_stack->setCurrentIndex(index);
    switch (index) {
    case Preferences:
        m_save->hide();
        // The models are set before the record is filled in, because choosing an entry by its code
        // needs rows to search. Without a Model these lists keep what they had, and the record is
        // still filled.
        if (Model *model = Model::instance()) {
            m_speciality->setModel(model->specialitiesModel());
            m_speciality->setModelColumn(1);
            m_profile->setModel(model->appProfilesModel());
            m_profile->setModelColumn(1);
            // A new filter is made on every visit. The model it replaces is recognised by having
            // the box as its parent and is released, so filters don't pile up; a model owned by
            // somebody else is left alone.
            if (QAbstractItemModel *old = m_assistant->model(); old && old->parent() == m_assistant)
                old->deleteLater();
            m_assistant->setModel(new AssistantFilterModel(true, model->assistantModel(), m_assistant));
            m_assistant->setModelColumn(1);
            m_groupTag->setModel(model->appGroupTagsModel());
            m_groupTag->setModelColumn(1);
        }
        // Cancelling and loading are the same work: fill the fields from the record, lock them and
        // ask the server for a fresh copy.
        on_userCancel_clicked();
        break;
    case WorkPlan:
        loadWorkPlanPage();
        break;
    case Rhk:
        m_rhk->setupPage();
        break;
    case Services:
        loadServicesPage();
        break;
    case Print:
        loadPrintPage();
        break;
    case Computer:
        loadComputerPage();
        break;
    default:
        break;
    }
}

// Puts a record and the user's stored preferences into the widgets. It may run twice for one
// visit, first with the local copy and again when the server answers, so whatever it sets
// conditionally is cleared first. Locking is left to lockForm.
void UserSettingsDialog::fillRecord(const Data::User &user)
{
    // Removes the red that failCheck may have left on a label.
    for (QLabel *label : m_group->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    m_first->setText(user.firstName());
    m_last->setText(user.lastName());
    m_ssid->setText(QString::fromLatin1(user.ssid()));
    m_phone->setText(user.phone());
    m_email->setText(user.param(QStringLiteral("email")).toString());
    m_userName->setText(user.userName());
    m_occupation->setText(user.param(QStringLiteral("occupation")).toString());
    // A password is not shown back: both fields start empty, and a digest is sent when something
    // was typed.
    m_password->clear();
    m_passwordAgain->clear();

    const bool managers = Socket::value("Clinics/locked", Data::FirmLevel, false).toBool();
    m_managerLabel->setVisible(managers);
    m_manager->setVisible(managers);
    if (managers) {
        QStringList names;
        // The parameter holds clinic ids separated by commas: "3, 8" is split, trimmed and shown
        // as the names of clinics 3 and 8.
        for (const QString &id : user.param(QStringLiteral("clinicManager")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << ClinicListModel::clinic(id.trimmed().toUInt()).name();
        m_manager->setText(names.join(QStringLiteral(", ")));
    }

    // The level is a set of bits, so the doctor's bit is tested by itself. A widget enabled here
    // still can't be used while m_group is disabled, because a disabled parent disables its
    // children.
    const bool doctor = user.level() & Data::User::DoctorLevel;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_licenseLabel, m_license, m_specialityLabel, m_speciality,
                                                          m_assistantLabel, m_assistant, m_profileLabel, m_profile})
        widget->setEnabled(doctor);
    // Emptied for everyone before the doctor's values go in, so that nothing from an earlier fill
    // stays on screen.
    m_license->clear();
    m_speciality->setCurrentIndex(-1);
    m_assistant->setCurrentIndex(-1);
    if (m_profile->selectionModel())
        m_profile->selectionModel()->clearSelection();
    // A doctor who also has the service bit gets these fields enabled but empty.
    if (doctor && !(user.level() & Data::User::ServiceLevel)) {
        m_license->setText(QString::fromLatin1(user.license()));
        selectByCode(m_speciality, user.param(QStringLiteral("speciality")));
        // A record without an assistant gives 0 here, the same number a save writes when no
        // assistant is chosen.
        selectByCode(m_assistant, user.param(QStringLiteral("assistant")).toInt());
        selectCodes(m_profile, user.param(QStringLiteral("profile")).toString());
    }

    // Preferences are read from the user's settings and not from the record, so they are the same
    // whichever copy of the record is being shown.
    for (const Preference &preference : preferences()) {
        if (auto *box = m_group->findChild<QCheckBox *>(QLatin1String(preference.box)))
            box->setChecked(Socket::value(preference.key, Data::UserLevel, preferenceDefault(preference.key)).toBool());
    }

    if (m_groupTag->selectionModel())
        m_groupTag->selectionModel()->clearSelection();
    // Where the firm doesn't use group tags the list is hidden. The save tests the same setting
    // and then leaves the record's tags untouched.
    const bool tags = Socket::value("Calendar/useGroupTags", Data::FirmLevel, false).toBool();
    m_groupTag->setVisible(tags);
    m_groupTagLabel->setVisible(tags);
    m_groupTag->setEnabled(tags);
    if (tags)
        selectCodes(m_groupTag, user.param(QStringLiteral("groupTag")).toString());
}

// Returns the page to viewing: fields disabled, the change button in place of the save button. A
// user with the service bit sees the change button but can't press it, so their fields stay
// locked.
void UserSettingsDialog::lockForm(const Data::User &user)
{
    m_group->setEnabled(false);
    m_change->show();
    m_change->setEnabled(!(user.level() & Data::User::ServiceLevel));
    m_save->hide();
    m_cancel->setEnabled(false);
}

// Puts the record back in two steps: at once from the local list of doctors, or from the login
// record when the list gives no such user, and then from the server through readOwnRecord. This is
// also how the page is first loaded.
void UserSettingsDialog::on_userCancel_clicked()
{
    const Data::User own = Socket::user();
    Data::User user = Model::instance() ? Model::doctor(quint16(own.id()), false) : Data::User();
    // An id of 0 marks an empty record, which is what is left when there is no Model.
    if (user.id() == 0)
        user = own;
    m_record = user;
    // The copy shown now is good for display but not as the basis of a save; the flag is set again
    // once the server's record has arrived.
    m_recordFresh = false;
    fillRecord(user);
    lockForm(user);
    readOwnRecord();
}

// What an administrator changed since login (level, clinics, parameters) must survive the own save:
// the record is read afresh and the save changes only this page's fields of it.
void UserSettingsDialog::readOwnRecord()
{
    Socket *socket = Socket::instance();
    if (!socket || Socket::user().id() == 0)
        return;
    Data::Request request(Data::UserType);
    request.setParameter(QStringLiteral("userId"), uint(Socket::user().id()));
    // Numbers the reads so that a late answer can be told apart. After two cancels in a row the
    // counter stands at 2, and the answer to read 1 is dropped even if it arrives last.
    const int generation = ++m_readGeneration;
    socket->send(request, s_saveTimeoutMs).then(this, [this, generation](const Data::Response &answer) {
        const Data::User user = answer.data().value<Data::User>();
        // An answer that carries no user converts to an empty record, which the comparison of ids
        // turns away along with failed and outdated answers.
        if (generation != m_readGeneration || answer.status() != Data::StatusSuccess || user.id() != Socket::user().id())
            return;
        m_record = user;
        m_recordFresh = true;
        // Typed input is never overwritten: the fields follow the server only while locked.
        if (!m_group->isEnabled()) {
            fillRecord(user);
            lockForm(user);
        }
    });
}

// From here until a save or a cancel, an answer to readOwnRecord renews m_record but leaves the
// fields to the user.
void UserSettingsDialog::on_userChange_clicked()
{
    m_group->setEnabled(true);
    m_change->hide();
    m_save->show();
    m_cancel->setEnabled(true);
}

// Marks the label red and moves the focus to the field to correct. The save casts the result to
// void, so that it can report and leave in one statement; the red goes away at the next save or
// fill.
bool UserSettingsDialog::failCheck(QLabel *label, QWidget *input)
{
    label->setStyleSheet(QStringLiteral("color: red;"));
    input->setFocus();
    return false;
}

// Makes sure of the record first, because its level decides which fields are checked, then checks
// the fields one by one and stops at the first problem. Up to that point nothing has been written.
// After the checks it builds the new record, sends it and waits for the answer, updates the local
// list on success, and last stores the preferences.
void UserSettingsDialog::on_userSave_clicked()
{
    for (QLabel *label : m_group->findChildren<QLabel *>())
        label->setStyleSheet(QString());
    m_status->hide();
    Socket *socket = Socket::instance();
    // Reached when the read started by readOwnRecord has failed or hasn't been answered yet. This
    // one is waited for, since the fields below are laid over its result.
    if (!m_recordFresh && socket) {
        // The save starts from the server's record only: the login-time copy may be stale.
        Data::Request read(Data::UserType);
        read.setParameter(QStringLiteral("userId"), uint(Socket::user().id()));
        const Data::Response answer = socket->wait(read, s_saveTimeoutMs);
        const Data::User user = answer.data().value<Data::User>();
        if (answer.status() == Data::StatusSuccess && user.id() == Socket::user().id()) {
            m_record = user;
            m_recordFresh = true;
        }
    }
    const Data::User own = m_recordFresh ? m_record : Socket::user();
    if (m_first->text().trimmed().isEmpty())
        return void(failCheck(m_firstLabel, m_first));
    if (m_last->text().trimmed().isEmpty())
        return void(failCheck(m_lastLabel, m_last));
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    const QString userName = m_userName->text().trimmed();
    // The text as typed is searched for white space, not the trimmed one, so a space at either end
    // is refused just like one in the middle.
    if (userName.isEmpty() || m_userName->text().contains(blank))
        return void(failCheck(m_userNameLabel, m_userName));
    if (Model *model = Model::instance()) {
        DoctorListModel *users = model->doctorListModel();
        for (int row = 0; row < users->rowCount(); ++row) {
            // Column 5 is compared with the new name exactly, upper and lower case included. The
            // user's own row is passed over by its id, otherwise keeping one's name would count as
            // a clash.
            if (users->index(row, 5).data().toString() == userName && users->userAt(row).id() != own.id())
                return void(failCheck(m_userNameLabel, m_userName));
        }
    }
    const QString typed = m_password->text();
    if (Data::passwordProblem(typed) != Data::PasswordProblem::None)
        return void(failCheck(m_passwordLabel, m_password));
    // Both labels turn red when the two entries differ, since either may hold the typing mistake;
    // the focus goes to the first.
    if (typed != m_passwordAgain->text()) {
        m_passwordAgainLabel->setStyleSheet(QStringLiteral("color: red;"));
        return void(failCheck(m_passwordLabel, m_password));
    }
    const bool doctor = own.level() & Data::User::DoctorLevel;
    if (doctor) {
        // Written back to the field so that the text checked, shown and saved is the same:
        // "d12345" becomes "D12345".
        m_license->setText(m_license->text().toUpper());
        // Accepts one capital letter with five digits, or one of the listed texts as it stands.
        // The listed ones are not anchored, but they have six characters and the field holds no
        // more than six, so a match still covers the whole text.
        static const QRegularExpression licence(QStringLiteral("^[A-Z]{1}\\d{5}$|DXXXXX|D00000|DNNNNN|DEEEEE|DAAAAA"));
        if (m_license->text().isEmpty() || !licence.match(m_license->text()).hasMatch())
            return void(failCheck(m_licenseLabel, m_license));
        if (m_speciality->currentIndex() < 0)
            return void(failCheck(m_specialityLabel, m_speciality));
        if (!m_profile->selectionModel() || !m_profile->selectionModel()->hasSelection())
            return void(failCheck(m_profileLabel, m_profile));
    }
    if (!isValidEmail(m_email->text().trimmed()))
        return void(failCheck(m_emailLabel, m_email));

    // Starts as a copy of the record, so that what this page doesn't set, such as the level, goes
    // back as it was read.
    Data::User user = own;
    user.setFirstName(m_first->text().trimmed());
    user.setLastName(m_last->text().trimmed());
    user.setPhone(m_phone->text().trimmed());
    user.setParam(QStringLiteral("email"), m_email->text().trimmed());
    user.setUserName(userName);
    // The digest is sent instead of the typed text. An empty array stands for no password typed.
    user.setUserPwd(typed.isEmpty() ? QByteArray() : Data::passwordDigest(typed));
    user.setParam(QStringLiteral("occupation"), m_occupation->text().trimmed());
    user.setLicense(m_license->text().trimmed().toLatin1());
    user.setParam(QStringLiteral("speciality"), codeOf(m_speciality));
    // No assistant chosen gives an invalid code, which is stored as 0.
    user.setParam(QStringLiteral("assistant"), codeOf(m_assistant).toInt());
    // Compared with the list in the record being saved: the same codes in another order put the
    // record's own text back.
    user.setParam(QStringLiteral("profile"), keptOrChosen(own.param(QStringLiteral("profile")), codesOfSelection(m_profile)));
    // Tested again because the hidden list is left empty where tags are not in use; taking its
    // selection would wipe the tags the record has.
    if (Socket::value("Calendar/useGroupTags", Data::FirmLevel, false).toBool())
        user.setParam(QStringLiteral("groupTag"), keptOrChosen(own.param(QStringLiteral("groupTag")), codesOfSelection(m_groupTag)));
    // The picture and the CV travel only with the administrators' saves.
    QVariantHash params = user.params();
    params.remove(QStringLiteral("userImage"));
    params.remove(QStringLiteral("userDesc"));
    user.setParams(params);

    Data::Request request(Data::UserType);
    request.setAction(Data::ChangeAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(user));
    const Data::Response answer = socket ? socket->wait(request, s_saveTimeoutMs) : Data::Response();
    const bool saved = answer.status() == Data::StatusSuccess;
    m_status->setStyleSheet(QStringLiteral("background: white; font-weight: bold; border: 1px solid %1;")
                                .arg(saved ? QStringLiteral("white") : QStringLiteral("red")));
    m_status->setText(saved ? tr("Salvestamine õnnestus") : tr("Salvestamine ebaõnnestus"));
    m_status->show();
    // After a failure none of this runs: the fields stay open with what was typed, so the user can
    // try again.
    if (saved) {
        m_password->clear();
        m_passwordAgain->clear();
        // The digest was needed for the request alone; m_record and the local list get the record
        // without it.
        user.setUserPwd(QByteArray());
        m_record = user;
        lockForm(user);
        if (Model *model = Model::instance()) {
            // This page never changes the clinics: the local list keeps those it has, which the
            // calendar shows the doctor by (the record read for the save may not carry them).
            const Data::User listed = model->doctorListModel()->user(quint16(user.id()), true);
            // An id of 0 means the local list gave no such user, and then there are no clinics to
            // carry over.
            if (listed.id() != 0)
                user.setClinics(listed.clinics());
            model->doctorListModel()->update(user);
        }
        // Sent after the local list has been updated, so a listener that reads the list finds the
        // new record in it.
        emit refreshSettings(QByteArrayLiteral("userList"));
    }
    // The preferences are settings of their own and are written whether or not the server took the
    // record. A failed check above returns earlier, so in that case they stay unsaved too.
    for (const Preference &preference : preferences()) {
        if (auto *box = m_group->findChild<QCheckBox *>(QLatin1String(preference.box)); box && socket)
            socket->setValue(preference.key, Data::UserLevel, box->isChecked());
    }
}

// Builds the frame of the page without any groups; loadPrintPage adds them on the first visit. It
// finds the inner layout by the name "tabPrintLayout", so the name must be kept. The groups go
// into that inner layout to stay above the stretch and the buttons.
QWidget *UserSettingsDialog::buildPrintPage()
{
    m_printPage = new QWidget;
    m_printPage->setObjectName(QStringLiteral("tabPrint"));
    auto *pageLayout = new QVBoxLayout(m_printPage);
    pageLayout->setObjectName(QStringLiteral("tabPrintPageLayout"));
    auto *groups = new QVBoxLayout;
    groups->setObjectName(QStringLiteral("tabPrintLayout"));
    pageLayout->addLayout(groups);
    pageLayout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("tabPrintButtonLayout"));
    buttons->addStretch(1);
    m_printChange = formButton(m_printPage, "btnPrintChange", tr("Muuda"), ":/images/images/replace_48.png");
    m_printSave = formButton(m_printPage, "btnPrintSave", tr("Salvesta"), ":/images/images/check_48x48.png");
    for (QToolButton *button : {m_printChange, m_printSave})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_printSave->setEnabled(false);
    buttons->addWidget(m_printChange);
    buttons->addWidget(m_printSave);
    pageLayout->addLayout(buttons);
    connect(m_printChange, &QToolButton::clicked, this, &UserSettingsDialog::on_btnPrintChange_clicked);
    connect(m_printSave, &QToolButton::clicked, this, &UserSettingsDialog::on_btnPrintSave_clicked);
    return m_printPage;
}

// Built once per window: later visits keep what is on screen, saved or not, and the system is
// asked for its printers only once.
void UserSettingsDialog::loadPrintPage()
{
    // The groups themselves are the sign that the page has been loaded, so no separate flag is
    // needed.
    if (!m_printPage->findChildren<PrintGroup *>().isEmpty())
        return;
    const QStringList printers = ModalDialogs::printerNames();
    auto *groups = m_printPage->findChild<QVBoxLayout *>(QStringLiteral("tabPrintLayout"));
    // Groups are added in the order of the table, which is the order on the page. They share one
    // list of printers, and each starts locked by its own constructor.
    for (const auto &kind : PrintKinds) {
        auto *group = new PrintGroup(tr(kind.title), QByteArray(kind.key), QByteArray(kind.fixedSize), printers, m_printPage);
        groups->addWidget(group);
    }
    for (PrintGroup *group : m_printPage->findChildren<PrintGroup *>())
        group->loadSettings();
}

void UserSettingsDialog::disableEnablePrint(bool disable)
{
    // True unlocks: the name is the one the form's callers know.
    for (PrintGroup *group : m_printPage->findChildren<PrintGroup *>())
        group->setEnabled(disable);
    // The two buttons are opposites, so one of them can be pressed at any time: change while the
    // groups are locked, save while they are open.
    m_printSave->setEnabled(disable);
    m_printChange->setEnabled(!disable);
}

void UserSettingsDialog::on_btnPrintChange_clicked()
{
    disableEnablePrint(true);
}

// Every group writes its mode, printer and size, changed or not, and the page is locked again.
// There is no cancel here: edits left unsaved stay on screen until the window closes.
void UserSettingsDialog::on_btnPrintSave_clicked()
{
    for (PrintGroup *group : m_printPage->findChildren<PrintGroup *>())
        group->saveSettings();
    disableEnablePrint(false);
}

// Builds the calendar display box and lets buildSchedulePart add the rest to the same grid. The
// values are filled in by calendarDisplaySettingsInit.
QWidget *UserSettingsDialog::buildWorkPlanPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabWorkPlan"));
    auto *pageLayout = new QGridLayout(page);
    pageLayout->setObjectName(QStringLiteral("tabWorkPlanLayout"));
    auto *box = new QGroupBox(tr("Eelistused"), page);
    box->setObjectName(QStringLiteral("groupBox_3"));
    auto *grid = new QGridLayout(box);
    m_satSun = new QCheckBox(tr("Peida Laupäev ja Pühapäev kui neile ei ole visiite loodud"), box);
    m_satSun->setObjectName(QStringLiteral("workFavSatSun"));
    grid->addWidget(m_satSun, 0, 0, 1, 4);
    auto *rangeLabel = new QLabel(tr("Näita vaikimisi vahemikku "), box);
    rangeLabel->setObjectName(QStringLiteral("label_25"));
    grid->addWidget(rangeLabel, 1, 0);
    m_start = new QTimeEdit(box);
    m_start->setObjectName(QStringLiteral("workFavStart"));
    m_start->setDisplayFormat(QStringLiteral("H:mm"));
    // The start is held between 0:00 and 12:00 and the end between 12:00 and 23:55, so the end
    // can't come before the start and no check is needed on save.
    m_start->setTimeRange(QTime(0, 0), QTime(12, 0));
    grid->addWidget(m_start, 1, 1);
    auto *toLabel = new QLabel(tr("kuni"), box);
    toLabel->setObjectName(QStringLiteral("label_18"));
    grid->addWidget(toLabel, 1, 2);
    m_end = new QTimeEdit(box);
    m_end->setObjectName(QStringLiteral("workFavEnd"));
    m_end->setDisplayFormat(QStringLiteral("H:mm"));
    m_end->setTimeRange(QTime(12, 0), QTime(23, 55));
    grid->addWidget(m_end, 1, 3);
    auto *lengthLabel = new QLabel(tr("Vaikimisi visiidi pikkus"), box);
    lengthLabel->setObjectName(QStringLiteral("label_26"));
    grid->addWidget(lengthLabel, 2, 0);
    m_visitLength = new QComboBox(box);
    m_visitLength->setObjectName(QStringLiteral("favVisitLength"));
    grid->addWidget(m_visitLength, 2, 1, 1, 3);
    // Registers the dialog's pictures before the icons below are looked up by their paths.
    initUserSettingsPictures();
    auto *picker = new QPushButton(QIcon(QStringLiteral(":/images/images/palette2_32x32.png")), tr("Muuda Kalendri värve"), box);
    picker->setObjectName(QStringLiteral("calColPicker"));
    m_favChange = new QPushButton(QIcon(QStringLiteral(":/images/images/replace_16x16.png")), tr("muuda"), box);
    m_favChange->setObjectName(QStringLiteral("workFavChange"));
    m_favSave = new QPushButton(QIcon(QStringLiteral(":/images/images/check_16x16.png")), tr("salvesta"), box);
    m_favSave->setObjectName(QStringLiteral("workFavSave"));
    grid->addWidget(picker, 3, 1);
    grid->addWidget(m_favChange, 3, 2);
    grid->addWidget(m_favSave, 3, 3);
    // The colour button is left out of this list: its dialog has a save and a cancel of its own
    // and doesn't depend on the lock.
    for (QWidget *control : std::initializer_list<QWidget *>{m_satSun, m_start, m_end, m_visitLength, m_favSave})
        control->setEnabled(false);
    pageLayout->addWidget(box, 0, 0);
    buildSchedulePart(page, pageLayout);
    connect(picker, &QPushButton::clicked, this, &UserSettingsDialog::on_calColPicker_clicked);
    connect(m_favChange, &QPushButton::clicked, this, &UserSettingsDialog::on_workFavChange_clicked);
    connect(m_favSave, &QPushButton::clicked, this, &UserSettingsDialog::on_workFavSave_clicked);
    return page;
}

// Shows the stored calendar display values. With nothing stored these are weekends not hidden,
// 7:00 to 20:30 and a visit of 15 minutes.
void UserSettingsDialog::calendarDisplaySettingsInit()
{
    // Filled once, so that another call doesn't repeat the entries. The text is in minutes while
    // the entry's data counts quarter hours: 2 reads "30 min".
    if (m_visitLength->count() == 0) {
        for (int length = 1; length <= 4; ++length)
            m_visitLength->addItem(tr("%1 min").arg(length * 15), length);
    }
    m_satSun->setChecked(Socket::value("workFav/SatSun", Data::UserLevel, false).toBool());
    m_start->setTime(Socket::value("workFav/Start", Data::UserLevel, QTime(7, 0)).toTime());
    m_end->setTime(Socket::value("workFav/End", Data::UserLevel, QTime(20, 30)).toTime());
    // A stored length outside the four shows (and saves) the shortest.
    const int row = m_visitLength->findData(Socket::value("workFav/VisitLength", Data::UserLevel, 1).toInt());
    m_visitLength->setCurrentIndex(row >= 0 ? row : 0);
}

// Opens the same five widgets that on_workFavSave_clicked locks; the two lists have to stay alike,
// or a widget would remain open or locked.
void UserSettingsDialog::on_workFavChange_clicked()
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_satSun, m_start, m_end, m_visitLength, m_favSave})
        control->setEnabled(true);
    m_favChange->setEnabled(false);
}

void UserSettingsDialog::on_workFavSave_clicked()
{
    // Locking comes first and so happens even without a connection. The values are read
    // afterwards, which works because a disabled widget still reports what it holds.
    for (QWidget *control : std::initializer_list<QWidget *>{m_satSun, m_start, m_end, m_visitLength, m_favSave})
        control->setEnabled(false);
    m_favChange->setEnabled(true);
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    socket->setValue("workFav/SatSun", Data::UserLevel, m_satSun->isChecked());
    socket->setValue("workFav/Start", Data::UserLevel, m_start->time());
    socket->setValue("workFav/End", Data::UserLevel, m_end->time());
    // Stores the entry's data, 1 to 4 quarter hours, which is what calendarDisplaySettingsInit
    // searches for, and not the minutes shown.
    socket->setValue("workFav/VisitLength", Data::UserLevel, m_visitLength->currentData().toInt());
}

// Makes one row per work type: the left button shows the built-in colour and restores it, the
// right one shows the colour in use and lets the user choose another. Choices stay in the palettes
// of the right-hand buttons until the save button writes them, so cancelling needs no undoing. The
// caller runs the dialog and deletes it.
QDialog *UserSettingsDialog::makeColourDialog()
{
    auto *dialog = new QDialog(this);
    auto *grid = new QGridLayout(dialog);
    grid->setSpacing(3);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->addWidget(new QLabel(tr("Algne värv"), dialog), 0, 0);
    grid->addWidget(new QLabel(tr("Uus värv"), dialog), 0, 1);
    int row = 1;
    // The work types carry the calendar's own pictures of their slots.
    initScheduleResources();
    for (const auto &type : WorkColours) {
        const QColor builtIn(QLatin1String(type.builtIn));
        auto *initial = new QPushButton(tr(type.label), dialog);
        initial->setObjectName(QStringLiteral("defColor") + QLatin1String(type.name));
        initial->setFlat(true);
        initial->setAutoFillBackground(true);
        paintButton(initial, builtIn);
        if (*type.icon)
            initial->setIcon(QIcon(QLatin1String(type.icon)));
        initial->setStyleSheet(QStringLiteral("text-align:left"));
        initial->setMinimumWidth(150);
        initial->setToolTip(tr("Taasta algne värv"));
        auto *current = new QPushButton(dialog);
        current->setObjectName(QStringLiteral("calColor") + QLatin1String(type.name));
        current->setFlat(true);
        current->setAutoFillBackground(true);
        // The stored text is parsed as a colour. Text that names none gives an invalid QColor, and
        // the built-in colour is painted instead.
        const QColor stored(Socket::value(QByteArray("Cal/calColor") + type.name, Data::UserLevel,
                                          QLatin1String(type.builtIn))
                                .toString());
        paintButton(current, stored.isValid() ? stored : builtIn);
        // The repainted button is the connection's context object, so Qt drops the connection when
        // that button is destroyed and the captured pointer isn't used afterwards. Restoring
        // changes the button alone; the setting follows on save.
        connect(initial, &QPushButton::clicked, current, [current, builtIn] { paintButton(current, builtIn); });
        connect(current, &QPushButton::clicked, dialog, [current, dialog] {
            const QColor now = current->palette().color(QPalette::Button);
            const QColor chosen = s_colourChooser ? s_colourChooser(now, dialog) : QColorDialog::getColor(now, dialog);
            // A dismissed colour dialog returns an invalid colour, which leaves the button as it
            // was.
            if (chosen.isValid() && chosen.name() != now.name())
                paintButton(current, chosen);
        });
        grid->addWidget(initial, row, 0);
        grid->addWidget(current, row, 1);
        ++row;
    }
    auto *save = new QPushButton(QIcon(QStringLiteral(":/images/images/check_16x16.png")), tr("Salvesta"), dialog);
    save->setObjectName(QStringLiteral("colourSave"));
    auto *cancel = new QPushButton(QIcon(QStringLiteral(":/images/images/undo_16x16.png")), tr("Tühista"), dialog);
    cancel->setObjectName(QStringLiteral("colourCancel"));
    grid->addWidget(save, row, 0);
    grid->addWidget(cancel, row, 1);
    connect(save, &QPushButton::clicked, dialog, [dialog] {
        if (Socket *socket = Socket::instance()) {
            static const QRegularExpression colourButton(QStringLiteral("^calColor"));
            // Finds the right-hand buttons by the start of their names; the left-hand ones begin
            // with "defColor" and are passed over. What is stored is the colour's name in the form
            // "#rrggbb", the same form as the built-in ones, and it is written for each work type
            // even if unchanged.
            for (QPushButton *button : dialog->findChildren<QPushButton *>(colourButton)) {
                // Kept by name: the calendar reads the colours back through it.
                socket->setValue("Cal/" + button->objectName().toLatin1(), Data::UserLevel,
                                 button->palette().color(QPalette::Button).name());
            }
        }
        dialog->accept();
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return dialog;
}

void UserSettingsDialog::on_calColPicker_clicked()
{
    QDialog *dialog = makeColourDialog();
    dialog->exec();
    // The dialog is a child of this window, so without this each opening would leave one behind
    // until the window closes.
    delete dialog;
}

// This page has no save button: every edit goes straight to saveComputer. The signals are
// connected last, after the starting values are set, so that building the page writes nothing.
QWidget *UserSettingsDialog::buildComputerPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabComputer"));
    auto *form = new QFormLayout(page);
    form->setObjectName(QStringLiteral("tabComputerLayout"));
    auto *ipLabel = new QLabel(tr("Terminali IP"), page);
    ipLabel->setObjectName(QStringLiteral("terminalIPLabel"));
    m_terminalIp = new QLineEdit(page);
    m_terminalIp->setObjectName(QStringLiteral("terminalIP"));
    // With this mask an empty field still returns its dots, "...", as text. That is why loading
    // and saving strip the dots before they test an address for being empty.
    m_terminalIp->setInputMask(QStringLiteral("000.000.000.000;_"));
    form->addRow(ipLabel, m_terminalIp);
    auto *portLabel = new QLabel(tr("Terminal port"), page);
    portLabel->setObjectName(QStringLiteral("label"));
    portLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_terminalPort = new QLineEdit(page);
    m_terminalPort->setObjectName(QStringLiteral("terminalPort"));
    m_terminalPort->setInputMask(QStringLiteral("00000;_"));
    m_terminalPort->setText(QStringLiteral("4445"));
    form->addRow(portLabel, m_terminalPort);
    auto *name = new QToolButton(page);
    name->setObjectName(QStringLiteral("btn_setXMLECRName"));
    name->setText(tr("Seadista kassa nimi"));
    name->setIcon(QIcon(QStringLiteral(":/images/images/tooth_form_16x16.png")));
    name->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    form->addRow(QString(), name);
    auto *timeoutLabel = new QLabel(tr("Timeout"), page);
    timeoutLabel->setObjectName(QStringLiteral("label_2"));
    m_terminalTimeout = new QSpinBox(page);
    m_terminalTimeout->setObjectName(QStringLiteral("terminalTimeout"));
    // The spin box keeps any value within 60 to 300, so a stored 30 would be shown as 60.
    m_terminalTimeout->setRange(60, 300);
    m_terminalTimeout->setSingleStep(60);
    m_terminalTimeout->setValue(120);
    m_terminalTimeout->setSuffix(tr("sek"));
    form->addRow(timeoutLabel, m_terminalTimeout);
    m_terminalCheck = new QCheckBox(tr("Prindi tšekk"), page);
    m_terminalCheck->setObjectName(QStringLiteral("terminalCheck"));
    form->addRow(QString(), m_terminalCheck);
    m_terminalLog = new QCheckBox(tr("Salvesta terminali logi serverisse"), page);
    m_terminalLog->setObjectName(QStringLiteral("terminalLog"));
    form->addRow(QString(), m_terminalLog);
    // textEdited reports typing and not setText(), while the signals of the check boxes and the
    // spin box also come when the program sets a value. m_fillingComputer covers those during
    // loading.
    connect(m_terminalIp, &QLineEdit::textEdited, this, &UserSettingsDialog::saveComputer);
    connect(m_terminalPort, &QLineEdit::textEdited, this, &UserSettingsDialog::saveComputer);
    connect(m_terminalCheck, &QCheckBox::stateChanged, this, &UserSettingsDialog::saveComputer);
    connect(m_terminalLog, &QCheckBox::stateChanged, this, &UserSettingsDialog::saveComputer);
    connect(m_terminalTimeout, QOverload<int>::of(&QSpinBox::valueChanged), this, &UserSettingsDialog::saveComputer);
    connect(name, &QToolButton::clicked, this, &UserSettingsDialog::on_btn_setXMLECRName_clicked);
    return page;
}

// Takes the five values together from one place, the machine's settings or the user's, so that an
// address from one is not combined with a port from the other.
void UserSettingsDialog::loadComputerPage()
{
    // Called before anything is read, so that the values looked at below are those left after the
    // move.
    TerminalDialog::moveOldSettings();
    SettingsSystem machine;
    Settings user;
    // When the machine's file could not take the keys they stay in the user's, which is read then.
    const bool onMachine = !machine.value(QStringLiteral("Terminal/IP")).toString().remove(QLatin1Char('.')).trimmed().isEmpty()
        || user.value(QStringLiteral("Terminal/IP")).toString().remove(QLatin1Char('.')).trimmed().isEmpty();
    // The user's settings are read in one case: they have an address and the machine's have none.
    // With an address in both, or in neither, the machine's are read. An address made up of dots
    // alone counts as none.
    QSettings &from = onMachine ? static_cast<QSettings &>(machine) : static_cast<QSettings &>(user);
    // Setting a check box or the timeout emits its change signal. Without the flag the first of
    // them would save the form while the remaining widgets still held their old values.
    m_fillingComputer = true;
    m_terminalIp->setText(from.value(QStringLiteral("Terminal/IP")).toString());
    m_terminalPort->setText(from.value(QStringLiteral("Terminal/port"), QStringLiteral("4445")).toString());
    m_terminalCheck->setChecked(from.value(QStringLiteral("Terminal/Check"), false).toBool());
    m_terminalLog->setChecked(from.value(QStringLiteral("Terminal/Log"), false).toBool());
    m_terminalTimeout->setValue(from.value(QStringLiteral("Terminal/Timeout"), 120).toInt());
    m_fillingComputer = false;
}

// Writes all five values on each edit, so typing an address stores it character by character,
// unfinished states included.
void UserSettingsDialog::saveComputer()
{
    if (m_fillingComputer)
        return;
    QString address = m_terminalIp->text();
    // An address field without digits reads "..."; it is stored as empty text, so that other
    // readers don't take the dots for an address.
    if (QString(address).remove(QLatin1Char('.')).trimmed().isEmpty())
        address.clear();
    SettingsSystem machine;
    Settings user;
    // The machine's settings are preferred; where this user can't write them, the values go to the
    // user's own, which loadComputerPage also looks into. The casts give both branches the type
    // QSettings, which the reference needs.
    QSettings &target = machine.isWritable() ? static_cast<QSettings &>(machine) : static_cast<QSettings &>(user);
    target.setValue(QStringLiteral("Terminal/IP"), address);
    target.setValue(QStringLiteral("Terminal/port"), m_terminalPort->text());
    target.setValue(QStringLiteral("Terminal/Check"), m_terminalCheck->isChecked());
    target.setValue(QStringLiteral("Terminal/Log"), m_terminalLog->isChecked());
    target.setValue(QStringLiteral("Terminal/Timeout"), m_terminalTimeout->value());
}

// Sets the cash register's name on the terminal. Whether the terminal can be used is known once
// the dialog is constructed; if it can't, a warning is shown and nothing is run.
void UserSettingsDialog::on_btn_setXMLECRName_clicked()
{
    auto *terminal = new TerminalDialog(this);
    if (!terminal->m_ready) {
        // The terminal's own explanation is preferred; without one, a general text names the
        // address and port that were tried. The text is put together before the dialog it comes
        // from is deleted.
        const QString text = !terminal->m_notReadyText.isEmpty()
            ? terminal->m_notReadyText
            : tr("Ühenduse loomine terminaliga ebaõnnestus.")
                + QStringLiteral("\n\nTerminal: %1:%2").arg(TerminalDialog::address(), TerminalDialog::port());
        delete terminal;
        Questions::warn(this, tr("Toiming katkestatud"), text);
        return;
    }
    // Two steps run in the same dialog, the name first and the terminal's parameters after it.
    // exec() returns when the dialog is closed, so the second step doesn't begin before the first
    // has ended.
    terminal->setXMLECRName();
    terminal->exec();
    terminal->getTerminalParams();
    terminal->exec();
    delete terminal;
}
