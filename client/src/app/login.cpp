/*
 * Builds the login window and takes the user through one of five proofs: ID card, Mobile-ID,
 * Smart-ID, password or directory code. Field edits, tab changes and card events lead to
 * enableLogin, which sets the button and the label that receives messages; loginEvent then hands
 * the page's data to the socket. Mobile-ID and Smart-ID first question the server, paced by
 * single-shot timers, and log in once the proof is complete. If showDatabases offers a choice, the
 * button is pressed a second time with the chosen database. Shown again in an authorized session,
 * the window acts as a lock screen and drops the earlier proof.
 */
#include "client/src/app/login.h"

#include "client/src/app/application.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/app/directorylookup.h"
#include "client/src/app/maintainerdialog.h"
#include "client/src/kit/kitresources.h"
#include "client/src/patients/personalcode.h"
#include "client/src/app/secretstore.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/enumtexts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void initLoginResources()
{
    Q_INIT_RESOURCE(login);
    initKitResources();
    Q_INIT_RESOURCE(translations);
}

namespace {

// The Mobile-ID status is asked every five seconds; Smart-ID waits five seconds before its first
// question and then asks every second.
constexpr int MobileIdPollMs = 5000;
constexpr int SmartIdFirstPollMs = 5000;
constexpr int SmartIdPollMs = 1000;

// Holds the replaceable directory lookup, shared by all Login objects. It is created on first use
// and starts empty, which makes runDirectoryLookup fall back to DirectoryLookup::signedInUserCode.
std::function<QString()> &directoryLookup()
{
    static std::function<QString()> lookup;
    return lookup;
}

// Looks a key up in the user's settings first and in the system-wide ones after that. A key that
// exists for the user wins even when its value is empty, because contains decides and not the
// value.
QVariant installationSetting(const QString &key, const QVariant &defaultValue = QVariant())
{
    const Settings user;
    if (user.contains(key))
        return user.value(key, defaultValue);
    return SettingsSystem().value(key, defaultValue);
}

// Tells whether the whole text fits the pattern, not just a part of it. The group is needed for
// alternatives: without it, "3725\\d+|5\\d+" would tie \A to the first branch and \z to the last,
// and "xx5123" would pass. \z also refuses a trailing line break, which $ would let through.
bool wholeMatch(const char *pattern, const QString &text)
{
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern))).match(text).hasMatch();
}

QLabel *infoLabel(const char *name, QWidget *parent, bool wrap = true)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wrap);
    return label;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLabel *fieldLabel(QWidget *parent)
{
    return new QLabel(parent);
}

// The application's clock, or the computer's own when no Application object exists. The
// certificate check measures expiry against it.
QDateTime now()
{
    if (Application *application = Application::instance())
        return application->currentDateTime();
    return QDateTime::currentDateTime();
}

} // namespace

// The order of the steps matters: resources before the form that loads pictures from them, the
// language before the texts, and the form before the settings that are put into its boxes. The
// hints leave the window without the usual title bar, so buildForm adds its own buttons and the
// mouse handlers move it.
Login::Login(Socket *socket, CardMonitor *card, SecretStore *secrets, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint), m_socket(socket), m_card(card), m_secrets(secrets)
{
    initLoginResources();
    setObjectName(QStringLiteral("LoginForm"));
    const QString storedLanguage = Settings().value(QStringLiteral("Client/language"), QStringLiteral("et")).toString();
    // The form has no labels yet, so retranslate must not run here. buildForm calls it as its last
    // step, when the language is already in place.
    applyLanguage(storedLanguage, false);

    buildForm();

    // A stored language that the box does not offer leaves it without a current item, and
    // that change switches the program to Estonian.
    connect(m_languageBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &Login::changeLanguage);
    // The signal is connected only now, so that filling the box in buildForm could not overwrite
    // the stored language. "Eesti keel" is the first item and already current, so a stored "et"
    // raises no signal. A stored "lv" moves the box to its third item and passes through
    // changeLanguage, which saves the same code and translates the form again.
    m_languageBox->setCurrentIndex(
        m_languageBox->findText(languageItemText(storedLanguage), Qt::MatchExactly | Qt::MatchCaseSensitive));

    // The item data holds the country code and the visible text is translated, so the search goes
    // by data. A stored code that is not among the items leaves the first one, EE, selected.
    const QString country = Settings().value(QStringLiteral("Client/country"), QStringLiteral("EE")).toString();
    for (int i = 0; i < m_smartidCountry->count(); ++i) {
        if (m_smartidCountry->itemData(i).toString() == country)
            m_smartidCountry->setCurrentIndex(i);
    }

    m_tabs->setCurrentIndex(Settings().value(QStringLiteral("Server/LoginType"), 0).toInt());
    // Has to follow the language choice above: retranslate puts the ordinary prompts back into the
    // info labels and would replace the connection message written here.
    showSocketState(Socket::Disconnected);
    enableLogin();

    // The automatic login of a shared workstation: the password lives in the secret store only.
    Settings settings;
    const QString autoDb = settings.value(QStringLiteral("Autologin/DB")).toString();
    const QString autoUser = settings.value(QStringLiteral("Autologin/Username")).toString();
    // The secret store is asked only when both the clinic and the user name are configured. A
    // missing store or an empty password gives an empty string, and the window then waits for the
    // user as usual.
    const QString autoPassword = m_secrets && !autoDb.isEmpty() && !autoUser.isEmpty()
                                     ? m_secrets->read(QStringLiteral("Autologin/Password"))
                                     : QString();
    if (!autoPassword.isEmpty()) {
        m_tabs->setCurrentIndex(PasswordPage);
        for (QLineEdit *edit : {m_clinicCode, m_userName, m_password})
            edit->setReadOnly(true);
        m_clinicCode->setText(autoDb);
        m_userName->setText(autoUser);
        m_password->setText(autoPassword);
        // loginEvent returns at once while the button is disabled, so the button has to be brought
        // up to date with the filled fields first.
        enableLogin();
        loginEvent();
    }
}

Login::~Login() = default;

// Creates the widgets once, in the constructor, and connects them at the end. Labels and tabs are
// made without text here; retranslate fills them, so that a change of language needs no second
// build.
void Login::buildForm()
{
    setWindowTitle(tr("Zuvelo - Logi sisse"));
    resize(550, 320);
    setMaximumSize(550, 320);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto *left = new QVBoxLayout;
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logoView"));
    m_logo->setFixedSize(228, 228);
    m_logo->setScaledContents(true);
    // December brings another picture. The month is taken from Socket::dateTime(), not from now().
    m_logo->setPixmap(QPixmap(Socket::dateTime().date().month() == 12
                                  ? QStringLiteral(":/images/images/login_background_christmas.png")
                                  : QStringLiteral(":/images/images/login_background.png")));
    left->addWidget(m_logo);
    m_contact = new QLabel(this);
    m_contact->setObjectName(QStringLiteral("labelContact"));
    QFont contactFont = m_contact->font();
    contactFont.setPointSize(10);
    m_contact->setFont(contactFont);
    m_contact->setWordWrap(true);
    // A link in the contact text is opened by the system instead of just raising a signal.
    m_contact->setOpenExternalLinks(true);
    // Who answers the clinic's calls is the installation's business.
    m_contact->setText(installationSetting(QStringLiteral("Login/contact")).toString());
    left->addWidget(m_contact);
    left->addStretch();
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *header = new QHBoxLayout;
    header->addStretch();
    m_languageBox = new QComboBox(this);
    m_languageBox->setObjectName(QStringLiteral("languageBox"));
    // Wide enough for the flag and "Eesti keel" in the window's font.
    m_languageBox->setMinimumWidth(145);
    m_languageBox->setIconSize(QSize(24, 24));
    m_languageBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_languageBox->addItem(QIcon(QStringLiteral(":/images/images/flag_estonia_24x24.png")), QStringLiteral("Eesti keel"));
    m_languageBox->addItem(QIcon(QStringLiteral(":/images/images/flag_united_kingdom_24x24.png")), QStringLiteral("English"));
    m_languageBox->addItem(QIcon(QStringLiteral(":/images/images/flag_latvia_24x24.png")), QStringLiteral("Latvian"));
    m_languageBox->addItem(QIcon(QStringLiteral(":/images/images/flag_russia_24x24.png")), QStringLiteral("Russian"));
    header->addWidget(m_languageBox);
    // These two buttons stand in for the title bar that the window flags take away. Without them
    // the window could not be minimised or closed with the mouse.
    m_minimize = new QToolButton(this);
    m_minimize->setObjectName(QStringLiteral("buttonMinimize"));
    m_minimize->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    m_minimize->setAutoRaise(true);
    connect(m_minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    header->addWidget(m_minimize);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("buttonClose"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    header->addWidget(m_close);
    right->addLayout(header);

    m_labelAuthMethod = new QLabel(this);
    m_labelAuthMethod->setObjectName(QStringLiteral("labelAuthMethod"));
    m_labelAuthMethod->setAlignment(Qt::AlignCenter);
    QFont bold = m_labelAuthMethod->font();
    bold.setPointSize(10);
    bold.setBold(true);
    m_labelAuthMethod->setFont(bold);
    right->addWidget(m_labelAuthMethod);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabBar"));
    // Five pages share the narrow column beside the picture.
    QFont tabFont = m_tabs->tabBar()->font();
    tabFont.setPointSize(8);
    m_tabs->tabBar()->setFont(tabFont);
    m_tabs->setElideMode(Qt::ElideNone);
    right->addWidget(m_tabs);

    // Makes an empty page with its form layout and returns both. The page is not a tab until
    // addTab is called for it further down.
    const auto page = [this](const char *name) {
        auto *widget = new QWidget(m_tabs);
        widget->setObjectName(QLatin1String(name));
        auto *form = new QFormLayout(widget);
        form->setContentsMargins(6, 6, 6, 6);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return std::make_pair(widget, form);
    };
    // Adds a hidden row for choosing a database and hands the label and the box back through the
    // reference parameters. The row stays hidden until showDatabases has a list to offer.
    const auto databaseRow = [](QFormLayout *form, QWidget *parent, const char *labelName, const char *boxName,
                                QLabel *&label, QComboBox *&box) {
        label = fieldLabel(parent);
        label->setObjectName(QLatin1String(labelName));
        box = new QComboBox(parent);
        box->setObjectName(QLatin1String(boxName));
        form->addRow(label, box);
        label->hide();
        box->hide();
    };

    auto [idPage, idForm] = page("idTab");
    m_idInfo = infoLabel("idInfo", idPage);
    idForm->addRow(m_idInfo);
    m_idHolderLabel = fieldLabel(idPage);
    m_idHolder = lineEdit("idIKInput", idPage);
    // The holder's name is shown here, not typed: showCardStatus fills it from the card.
    m_idHolder->setEnabled(false);
    idForm->addRow(m_idHolderLabel, m_idHolder);
    m_pinLabel = fieldLabel(idPage);
    m_pin = lineEdit("idPIN1Input", idPage);
    m_pin->setEchoMode(QLineEdit::Password);
    // The PIN field is opened by showCardStatus alone, when a card is present and PIN1 still has
    // attempts left.
    m_pin->setEnabled(false);
    idForm->addRow(m_pinLabel, m_pin);
    databaseRow(idForm, idPage, "idDBLabel", "idDBInput", m_idDbLabel, m_idDb);
    // The pages must be added in the order of the constants IdCardPage, MobileIdPage, SmartIdPage,
    // PasswordPage and DirectoryPage, because the constants serve as tab indexes in retranslate,
    // setTabEnabled and the switches on currentIndex. A page inserted between them would shift
    // every later one.
    m_tabs->addTab(idPage, QString());

    auto [mobilePage, mobileForm] = page("mobileTab");
    m_mobileInfo = infoLabel("mobileInfo", mobilePage);
    mobileForm->addRow(m_mobileInfo);
    m_mobileCodeLabel = fieldLabel(mobilePage);
    m_mobileCode = lineEdit("mobileIKInput", mobilePage);
    mobileForm->addRow(m_mobileCodeLabel, m_mobileCode);
    m_mobilePhoneLabel = fieldLabel(mobilePage);
    m_mobilePhone = lineEdit("mobileNoInput", mobilePage);
    mobileForm->addRow(m_mobilePhoneLabel, m_mobilePhone);
    databaseRow(mobileForm, mobilePage, "mobileDBLabel", "mobileDBInput", m_mobileDbLabel, m_mobileDb);
    m_tabs->addTab(mobilePage, QString());

    auto [smartPage, smartForm] = page("smartidTab");
    m_smartidInfo = infoLabel("smartidInfo", smartPage);
    smartForm->addRow(m_smartidInfo);
    m_smartidCountryLabel = fieldLabel(smartPage);
    m_smartidCountry = new QComboBox(smartPage);
    m_smartidCountry->setObjectName(QStringLiteral("smartidCountry"));
    // Only the codes are set here. retranslate names the items by position, so the order EE, LV,
    // LT must stay the same as there.
    for (const char *code : {"EE", "LV", "LT"})
        m_smartidCountry->addItem(QString(), QString::fromLatin1(code));
    smartForm->addRow(m_smartidCountryLabel, m_smartidCountry);
    m_smartidCodeLabel = fieldLabel(smartPage);
    m_smartidCode = lineEdit("smartidSSID", smartPage);
    smartForm->addRow(m_smartidCodeLabel, m_smartidCode);
    databaseRow(smartForm, smartPage, "smartidDBLabel", "smartidDB", m_smartidDbLabel, m_smartidDb);
    m_tabs->addTab(smartPage, QString());

    auto [userPage, userForm] = page("userTab");
    m_userInfo = infoLabel("userInfo", userPage);
    userForm->addRow(m_userInfo);
    m_clinicCodeLabel = fieldLabel(userPage);
    m_clinicCode = lineEdit("userDBIdInput", userPage);
    userForm->addRow(m_clinicCodeLabel, m_clinicCode);
    m_userNameLabel = fieldLabel(userPage);
    m_userName = lineEdit("userUserNameInput", userPage);
    userForm->addRow(m_userNameLabel, m_userName);
    m_passwordLabel = fieldLabel(userPage);
    m_password = lineEdit("userPasswordInput", userPage);
    m_password->setEchoMode(QLineEdit::Password);
    userForm->addRow(m_passwordLabel, m_password);
    m_tabs->addTab(userPage, QString());

    auto [adPage, adForm] = page("adTab");
    m_adInfo = infoLabel("adInfo", adPage, false);
    m_adInfo->setFrameShape(QFrame::Box);
    adForm->addRow(m_adInfo);
    m_adUserLabel = fieldLabel(adPage);
    m_adUser = lineEdit("adUser", adPage);
    m_adUser->setReadOnly(true);
    adForm->addRow(m_adUserLabel, m_adUser);
    databaseRow(adForm, adPage, "adDBLabel", "adDBInput", m_adDbLabel, m_adDb);
    m_tabs->addTab(adPage, QString());
    // Closed until runDirectoryLookup finds a personal code for the signed-in user.
    m_tabs->setTabEnabled(DirectoryPage, false);

    // One list of databases for every page; each box keeps its own choice.
    for (QComboBox *box : {m_mobileDb, m_smartidDb, m_adDb})
        box->setModel(m_idDb->model());

    m_login = new QPushButton(this);
    m_login->setObjectName(QStringLiteral("login"));
    m_login->setDefault(true);
    m_login->setEnabled(false);
    right->addWidget(m_login);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadDataProgress"));
    // Three steps, one for each showWaitText call from zero until the bar is full.
    m_progress->setRange(0, 3);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    right->addWidget(m_progress);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = m_version->font();
    small.setPointSize(9);
    m_version->setFont(small);
    m_versionInfo = new QToolButton(this);
    m_versionInfo->setObjectName(QStringLiteral("versionInfoButton"));
    m_versionInfo->setAutoRaise(true);
    m_versionInfo->setIcon(QIcon(QStringLiteral(":/images/images/monitor_32x32.png")));
    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(m_version, 1);
    versionRow->addWidget(m_versionInfo);
    right->addLayout(versionRow);
    layout->addLayout(right, 1);

    // The selectors find the widgets by the object names given above. A renamed object silently
    // loses its style.
    setStyleSheet(QStringLiteral(
        "#idInfo, #mobileInfo, #userInfo, #adInfo, #smartidInfo { background-color: qlineargradient(spread:pad, "
        "x1:0.505682, y1:0.96, x2:0.505682, y2:0.034, stop:0.215909 rgba(193, 200, 173, 155), stop:1 rgba(231, 239, "
        "207, 255)); }"
        "QLineEdit, QComboBox, #logoView, #idInfo, #mobileInfo, #userInfo, #smartidInfo { border: 1px solid gray; }"
        "#labelAuthMethod { color: rgb(136, 138, 133); }"
        "#labelAuthMethod:disabled { color: rgb(190, 190, 190); }"
        "#versionLabel { color: rgb(85, 87, 83); }"
        "QTabBar::tab { padding: 3px 5px; }"
        "QProgressBar { background-color: rgb(231, 239, 207); border-radius: 5px; border: 1px solid gray; }"
        "QProgressBar::chunk { background-color: #C5D297; width: 10px; margin: 0.5px; }"));

    // Gives the status pointer a target at once, since several methods write through it without a
    // check. enableLogin moves it to the label of the page in front.
    m_statusLabel = m_idInfo;
    m_mobilePoll = new QTimer(this);
    m_mobilePoll->setObjectName(QStringLiteral("mobilePoll"));
    // Single-shot on purpose: the handler of the answer starts the timer again when another
    // question is needed, so a slow answer does not let questions pile up.
    m_mobilePoll->setSingleShot(true);
    connect(m_mobilePoll, &QTimer::timeout, this, &Login::createMobileStatusRequest);
    m_smartIdPoll = new QTimer(this);
    m_smartIdPoll->setObjectName(QStringLiteral("smartIdPoll"));
    m_smartIdPoll->setSingleShot(true);
    connect(m_smartIdPoll, &QTimer::timeout, this, &Login::createSmartIDStatusRequest);

    // setText and clear raise textChanged too, so filling or emptying one of these fields from
    // code also re-evaluates the button. The clinic code is not connected, as enableLogin does not
    // look at it.
    for (QLineEdit *edit : {m_pin, m_mobileCode, m_mobilePhone, m_smartidCode, m_userName, m_password})
        connect(edit, &QLineEdit::textChanged, this, &Login::enableLogin);
    // Changing the page moves the status label as well as the button, because both depend on which
    // page is in front.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Login::enableLogin);
    connect(m_login, &QPushButton::clicked, this, &Login::loginEvent);
    connect(m_versionInfo, &QToolButton::clicked, this, [] { ZuveloMaintainerDialog::showDialog(nullptr); });
    // Enter takes the same path as the button, and loginEvent ignores it while the button is
    // disabled. Enter in an incomplete form therefore sends nothing.
    connect(m_pin, &QLineEdit::returnPressed, this, &Login::loginEvent);
    connect(m_mobileCode, &QLineEdit::returnPressed, m_mobilePhone, qOverload<>(&QWidget::setFocus));
    connect(m_mobilePhone, &QLineEdit::returnPressed, this, &Login::loginEvent);
    connect(m_smartidCode, &QLineEdit::returnPressed, this, &Login::loginEvent);
    connect(m_clinicCode, &QLineEdit::returnPressed, m_userName, qOverload<>(&QWidget::setFocus));
    connect(m_userName, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &Login::loginEvent);
    setTabOrder(m_pin, m_login);
    setTabOrder(m_login, m_clinicCode);
    setTabOrder(m_clinicCode, m_userName);
    setTabOrder(m_userName, m_password);

    retranslate();
}

// Sets all translated texts of the form. It also puts the info labels of the five pages back to
// their prompts, so a status message that should outlast a language change has to be written after
// this call.
void Login::retranslate()
{
    setWindowTitle(tr("Zuvelo - Logi sisse"));
    m_labelAuthMethod->setText(tr("Valige autentimisviis"));
    m_tabs->setTabText(IdCardPage, tr("ID Kaart"));
    m_tabs->setTabText(MobileIdPage, tr("Mobiil ID"));
    m_tabs->setTabText(SmartIdPage, tr("Smart-ID"));
    m_tabs->setTabText(PasswordPage, tr("Parool"));
    m_tabs->setTabText(DirectoryPage, tr("AD"));
    m_idInfo->setText(tr("Sisestage PIN1"));
    m_mobileInfo->setText(tr("Sisestage isikukood ja telefoninumber"));
    m_smartidInfo->setText(tr("Valige riik ja sisestage isikukood"));
    m_userInfo->setText(tr("Sisestage kasutajatunnus ja parool"));
    m_adInfo->setText(tr("Valige andmebaas"));
    m_idHolderLabel->setText(tr("Kasutaja"));
    m_pinLabel->setText(tr("PIN1"));
    m_mobileCodeLabel->setText(tr("Isikukood"));
    m_mobilePhoneLabel->setText(tr("Telefoni number"));
    m_smartidCountryLabel->setText(tr("Riik"));
    m_smartidCodeLabel->setText(tr("Isikukood"));
    m_clinicCodeLabel->setText(tr("Kliiniku kood"));
    m_userNameLabel->setText(tr("Kasutaja"));
    m_passwordLabel->setText(tr("Parool"));
    m_adUserLabel->setText(tr("Kasutaja"));
    for (QLabel *label : {m_idDbLabel, m_mobileDbLabel, m_smartidDbLabel, m_adDbLabel})
        label->setText(tr("Andmebaas"));
    m_smartidCountry->setItemText(0, tr("Eesti"));
    m_smartidCountry->setItemText(1, tr("Läti"));
    m_smartidCountry->setItemText(2, tr("Leedu"));
    m_login->setText(tr("Logi sisse"));
    m_version->setText(tr("versioon %1").arg(QCoreApplication::applicationVersion()));
}

// Switches the program's language and, on request, the texts of this form. The flag must be false
// while the form is not built, because retranslate uses the labels without checking them.
void Login::applyLanguage(const QString &code, bool retranslateForm)
{
    if (Application *application = Application::instance())
        application->setLanguage(code);
    if (retranslateForm)
        retranslate();
}

// Saves the language picked in the box and applies it at once. An index of -1 gives an empty item
// text, which languageCode turns into "et". The signal goes out last, when the form already shows
// the new language.
void Login::changeLanguage(int index)
{
    const QString code = languageCode(m_languageBox->itemText(index));
    Settings().setValue(QStringLiteral("Client/language"), code);
    applyLanguage(code, true);
    emit languageChanged();
}

// Maps the text of a box item to the stored code. This works in every language of the program
// because the item texts are fixed and never translated. An unknown or empty text gives Estonian.
QString Login::languageCode(const QString &itemText)
{
    if (itemText == QLatin1String("English"))
        return QStringLiteral("en");
    if (itemText == QLatin1String("Finnish"))
        return QStringLiteral("fi");
    if (itemText == QLatin1String("Latvian"))
        return QStringLiteral("lv");
    if (itemText == QLatin1String("Russian"))
        return QStringLiteral("ru");
    if (itemText == QLatin1String("Swedish"))
        return QStringLiteral("se");
    return QStringLiteral("et");
}

// The reverse of languageCode; the two lists have to be changed together. It also names languages
// that the box does not hold, such as "fi", and findText then gives -1 for them.
QString Login::languageItemText(const QString &code)
{
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("fi"))
        return QStringLiteral("Finnish");
    if (code == QLatin1String("lv"))
        return QStringLiteral("Latvian");
    if (code == QLatin1String("ru"))
        return QStringLiteral("Russian");
    if (code == QLatin1String("se"))
        return QStringLiteral("Swedish");
    return QStringLiteral("Eesti keel");
}

// Replaces the lookup for all Login objects; an empty function brings the built-in one back. It
// takes effect the next time showSocketState reports a connection.
void Login::setDirectoryLookup(const std::function<QString()> &lookup)
{
    directoryLookup() = lookup;
}

// The message on the page last handled by enableLogin, so it belongs to the page in front and not
// to a fixed label.
QString Login::statusText() const
{
    return m_statusLabel->text();
}

QString Login::cardText() const
{
    return m_idInfo->text();
}

int Login::progress() const
{
    return m_progress->value();
}

// Asks about the button itself. isVisible would also be false whenever the whole window is off the
// screen.
bool Login::loginButtonVisible() const
{
    return !m_login->isHidden();
}

// Turns a refusal code into a message. The codes are compared exactly, and one that is not listed
// is shown as it came, so that the user can pass it on.
QString Login::accessDeniedText(const QString &cause)
{
    if (cause == QLatin1String("authFailLimitExceeded"))
        return tr("Liiga palju vigaseid sisenemisi");
    if (cause == QLatin1String("adBadConfig"))
        return tr("AD seadistuse viga");
    if (cause == QLatin1String("ipNotAllowed"))
        return tr("Lubamatu IP-aadress");
    if (cause == QLatin1String("CARD_CERT_VALIDATION_FAILED"))
        return tr("Sertifikaadi valideerimine ebaõnnestus");
    if (cause == QLatin1String("CARD_CERT_INVALID"))
        return tr("Sertifikaat ei kehti");
    return tr("Puudub ligipääs: %1").arg(cause);
}

// Two cases with the same number: a delayed login is still going to be checked after the given
// seconds, while otherwise the user has to try again after them.
QString Login::throttledText(int seconds, bool delayed)
{
    if (delayed)
        return tr("Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie sisselogimist kontrollitakse "
                  "%1 sekundi pärast, palun oodake.")
            .arg(seconds);
    return tr("Liiga palju vigaseid sisenemisi. Proovige uuesti %1 sekundi pärast.").arg(seconds);
}

// Writes to all five pages, so the message stays in view when the user changes the tab. The colour
// belongs to the label and holds until the next call, also for texts written directly through
// m_statusLabel.
void Login::setInfoText(const QString &text, bool error)
{
    const QString sheet = error ? QStringLiteral("QLabel { color : red; }") : QStringLiteral("QLabel { color : black; }");
    for (QLabel *label : {m_idInfo, m_mobileInfo, m_smartidInfo, m_userInfo, m_adInfo}) {
        label->setText(text);
        label->setStyleSheet(sheet);
    }
}

void Login::showStatus(const QString &text, bool error)
{
    setInfoText(text, error);
}

// Swaps the login button for the progress bar on success and back on refusal. The PIN is dropped
// in both cases. Only a successful login stores the page, which the constructor opens next time.
// Whether the button can be pressed is not decided here but in enableLogin.
void Login::setAuthorized(bool ok)
{
    forgetPin();
    m_login->setVisible(!ok);
    m_progress->setVisible(ok);
    if (ok) {
        Settings().setValue(QStringLiteral("Server/LoginType"), m_tabs->currentIndex());
    } else {
        m_progress->setValue(0);
        m_statusLabel->setText(tr("Puudub ligipääs"));
    }
}

// Shows what is being waited for and moves the bar one step. QProgressBar ignores a value outside
// its range, so the sum is capped: at 3 of 3 the next call computes 4 and sets 3.
void Login::showWaitText(const QString &text)
{
    m_statusLabel->setText(tr("Palun oota: ") + text);
    m_progress->setValue(qMin(m_progress->maximum(), m_progress->value() + 1));
}

// Undoes the progress view of setAuthorized when loading fails after the login, and judges the
// fields again. A PIN has been cleared by then, so the ID-card page needs it typed once more.
void Login::refreshFailed()
{
    m_login->setVisible(true);
    m_progress->setVisible(false);
    m_progress->setValue(0);
    enableLogin();
}

void Login::updateDownloadProgress(qulonglong received, uint total)
{
    if (total == 0)
        return;
    m_progress->setValue(int(received * 100 / total));
}

// Follows the link to the server. Without a connection it shows the state on all pages and stops;
// with one it restores the prompts, prepares the page in front and looks for a directory user. The
// state is kept because enableLogin and showCardStatus depend on it.
void Login::showSocketState(int state)
{
    m_socketState = state;
    for (QLineEdit *edit : {m_mobileCode, m_clinicCode, m_userName, m_password, m_smartidCode})
        edit->setEnabled(state == Socket::Connected);
    if (state == Socket::Connecting) {
        setInfoText(tr("Loon ühendust serveriga"), false);
        return;
    }
    if (state != Socket::Connected) {
        setInfoText(tr("Serveriga ei saa ühendust"), false);
        return;
    }
    m_mobileInfo->setText(tr("Sisestage isikukood ja telefoninumber"));
    m_userInfo->setText(tr("Sisestage kasutajatunnus ja parool"));
    m_smartidInfo->setText(tr("Valige riik ja sisestage isikukood"));
    // A card inserted while the server was away was held back by showCardStatus, so the card state
    // is worked out again here when the ID-card page is in front. The other pages just get the
    // cursor in their first field to fill.
    switch (m_tabs->currentIndex()) {
    case IdCardPage:
        // Without a card service there is no monitor whose card could be shown.
        if (m_lastCardEvent == 0)
            showCardStatus(0);
        else
            showCardStatus(m_card && m_card->hasCard() ? 3 : 2);
        break;
    case MobileIdPage:
        m_mobileCode->setFocus();
        break;
    case SmartIdPage:
        m_smartidCode->setFocus();
        break;
    case PasswordPage:
        m_clinicCode->setFocus();
        break;
    default:
        break;
    }
    // Comes last because it may bring the directory page to the front, whatever page was prepared
    // above.
    runDirectoryLookup();
}

// Asks for the personal code of the signed-in user each time the link comes up. With a code the
// directory page is opened and shown, otherwise it is closed again.
void Login::runDirectoryLookup()
{
    // The first pair of parentheses returns the stored function, the second one calls it. The test
    // before it keeps an empty std::function from being called, which would throw.
    m_directoryCode = directoryLookup() ? directoryLookup()() : DirectoryLookup::signedInUserCode();
    const bool found = !m_directoryCode.isEmpty();
    m_tabs->setTabEnabled(DirectoryPage, found);
    if (found)
        m_tabs->setCurrentIndex(DirectoryPage);
    // The tab switch above may already have run enableLogin while this field was still empty, and
    // the field is not connected to it. That is why the button is enabled explicitly when a code
    // was found.
    m_adUser->setText(m_directoryCode);
    m_adInfo->setText(found ? tr("Palun sisene") : tr("Ei leitud isikukoodi Active Directorie-st"));
    // Without a code the button follows the page in front, whose fields may be ready to log in.
    if (found)
        m_login->setEnabled(true);
    else
        enableLogin();
}

// Shows a card event: 0 the card service does not work, 1 no reader, 2 no card, 3 a card is ready,
// 4 the card was removed. The PIN field is closed first and opened again only for event 3 with
// attempts left. The text goes to the ID-card page's own label, so a card event does not overwrite
// a message on another page.
void Login::showCardStatus(int event)
{
    m_pin->setEnabled(false);
    // Must be stored before the early return below. showSocketState reads it when the link comes
    // up, to tell a card service that is not working from one that is.
    m_lastCardEvent = event;
    // A ready card is of no use before the server can be reached, so the connection message stays.
    // showSocketState takes the event up again later.
    if (m_socketState != Socket::Connected && event == 3)
        return;
    m_idHolder->clear();
    switch (event) {
    case 0:
        m_idInfo->setText(tr("ID teenus ei tööta"));
        break;
    case 1:
        m_idInfo->setText(tr("ID kaardi lugejat ei leitud"));
        break;
    case 2:
        m_idInfo->setText(tr("Sisesta ID kaart"));
        break;
    case 4:
        m_idInfo->setText(tr("ID kaart eemaldati lugejast"));
        break;
    case 3:
        m_idInfo->setText(tr("Sisestage PIN1"));
        if (m_card) {
            m_idHolder->setText(m_card->holderName());
            // With no attempts left the PIN field stays closed and the user is told that PIN1 is
            // blocked.
            if (m_card->pin1RetryCount() > 0) {
                m_pin->setEnabled(true);
                m_pin->setFocus();
            } else {
                Notifier::warning(this, QStringLiteral("Zuvelo"),
                                  tr("PIN1 on blokeeritud!\nPIN1 lahti blokeerimiseks käivitage ID kaardi utiliit."));
            }
        }
        checkCertificateExpiry();
        break;
    default:
        break;
    }
    enableLogin();
}

// Warns once about a card whose certificate has expired or is about to. The first certificate that
// can be read settles it for this window, also when nothing needs to be said, so repeated card
// events do not repeat the message.
void Login::checkCertificateExpiry()
{
    if (m_certificateWarned || !m_card)
        return;
    const QSslCertificate certificate(m_card->authenticationCertificate(), QSsl::Der);
    // An unreadable or missing certificate leaves the flag unset, so the next ready card is tried
    // again.
    if (certificate.isNull())
        return;
    m_certificateWarned = true;
    const QDateTime expiry = certificate.expiryDate();
    const QDateTime current = now();
    // Only the shown text is converted to local time. The comparisons below work on points in
    // time, whatever time zone the two values carry.
    const QString date = expiry.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    if (expiry < current) {
        Notifier::warning(this, QStringLiteral("Zuvelo"),
                          tr("Teie ID kaardi sertifikaadid on aegunud (%1)\nSertifikaate saate uuendada Politsei- ja "
                             "Piirivalveametis")
                              .arg(date));
    } else if (!(current.addMonths(1) < expiry)) {
        // Reached when the expiry is at most one month ahead. With 10 March as today, 10 April at
        // the same hour still warns and 11 April does not. The address can be set by the
        // installation, so it is escaped before it goes into the markup of the link.
        const QString address =
            installationSetting(QStringLiteral("Login/idCardCheckUrl"), QStringLiteral("https://www.id.ee")).toString();
        Notifier::warning(this, QStringLiteral("Zuvelo"),
                          tr("Teie ID kaardi sertifikaadid hakkavad aeguma (%1)<br />Sertifikaate saate uuendada "
                             "aadressil ")
                                  .arg(date)
                              + QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    }
}

// The database box of a page. The password page has none, as the clinic code is typed there, and
// gives null like an unknown page; callers have to check.
QComboBox *Login::databaseBox(int page) const
{
    switch (page) {
    case IdCardPage:
        return m_idDb;
    case MobileIdPage:
        return m_mobileDb;
    case SmartIdPage:
        return m_smartidDb;
    case DirectoryPage:
        return m_adDb;
    default:
        return nullptr;
    }
}

// Pairs with databaseBox and must cover the same pages, since showDatabases uses both results
// without a check.
QLabel *Login::databaseLabel(int page) const
{
    switch (page) {
    case IdCardPage:
        return m_idDbLabel;
    case MobileIdPage:
        return m_mobileDbLabel;
    case SmartIdPage:
        return m_smartidDbLabel;
    case DirectoryPage:
        return m_adDbLabel;
    default:
        return nullptr;
    }
}

// Offers the databases the user can log in to; the map goes from key to visible name. The button,
// disabled by loginEvent, is opened again so that the next press sends the chosen key along with
// the same proof.
void Login::showDatabases(const QVariantMap &list)
{
    m_login->setEnabled(true);
    m_statusLabel->setText(tr("Vali andmebaas"));
    // Only the page in front shows its row. On the password page all four stay hidden.
    for (int page : {IdCardPage, MobileIdPage, SmartIdPage, DirectoryPage}) {
        const bool current = m_tabs->currentIndex() == page;
        databaseLabel(page)->setVisible(current);
        databaseBox(page)->setVisible(current);
    }
    // The four boxes share this model, so clearing and filling it once serves all of them. The map
    // runs in the order of its keys, hence the sort by name afterwards; each key is stored with
    // its item and moves along.
    m_idDb->clear();
    for (auto it = list.constBegin(); it != list.constEnd(); ++it)
        m_idDb->addItem(it.value().toString(), it.key());
    m_idDb->model()->sort(0);

    // The remembered choice is a row number in the sorted list, not a key, so it is applied only
    // after sorting.
    int index = Settings().value(QStringLiteral("Server/db"), 0).toInt();
    static const QRegularExpression dbArgument(QStringLiteral("\\Adb=.*\\z"));
    for (const QString &argument : QCoreApplication::arguments()) {
        if (dbArgument.match(argument).hasMatch()) {
            // An argument such as "db=Central" replaces the remembered row: mid(3) cuts off "db="
            // and the rest must equal a name exactly. The first such argument counts. A name that
            // is not in the list gives -1, so no database is chosen.
            index = m_idDb->findText(argument.mid(3), Qt::MatchExactly | Qt::MatchCaseSensitive);
            break;
        }
    }
    // The list may have become shorter since the row was stored: row 3 in a list of two gives -1,
    // and the user has to pick. databaseKey then returns an empty key.
    for (QComboBox *box : {m_idDb, m_mobileDb, m_smartidDb, m_adDb})
        box->setCurrentIndex(index < m_idDb->count() ? index : -1);
    // A repeated ID-card login keeps the PIN already given.
    m_pin->setReadOnly(true);
}

// Ends the automatic login. Without the user name the constructor no longer asks the secret store,
// and the password is deleted there as well. Clearing the password field also disables the button
// through enableLogin when the password page is in front.
void Login::Autologinblocked()
{
    Settings().remove(QStringLiteral("Autologin/Username"));
    if (m_secrets)
        m_secrets->remove(QStringLiteral("Autologin/Password"));
    m_statusLabel->setText(tr("Autologin keelatud"));
    m_password->clear();
}

void Login::forgetPin()
{
    // The PIN serves one login, a database choice included; it is never kept for another.
    m_pin->clear();
    // Lifts the lock that showDatabases puts on the field, so that a new PIN can be typed.
    m_pin->setReadOnly(false);
}

// Shows why the server refused the login. The PIN is cleared before enableLogin looks at the
// fields: the ID-card page then waits for a new PIN, while the password page can be sent again as
// it stands.
void Login::accessDenied(const QString &cause)
{
    forgetPin();
    m_statusLabel->setText(accessDeniedText(cause));
    if (cause == QLatin1String("ipNotAllowed"))
        Notifier::warning(this, tr("Puudub ligipääs"),
                          tr("Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.\nTeie arvuti ei "
                             "kuulu lubatud aadresside nimekirja"));
    // The user may try again at once with what is filled in.
    enableLogin();
}

// Handles a login slowed down after too many failures. When it is merely delayed, the button stays
// disabled as loginEvent left it and the PIN is kept, so a second login is not started beside the
// waiting one.
void Login::loginThrottled(int seconds, bool delayed)
{
    m_statusLabel->setText(throttledText(seconds, delayed));
    // A login held back is still under way: its answer follows by itself.
    if (delayed)
        return;
    forgetPin();
    enableLogin();
}

// Decides for the page in front whether its fields are ready, and points m_statusLabel at that
// page's label. Methods that report through m_statusLabel rely on this having run since the last
// tab change.
void Login::enableLogin()
{
    switch (m_tabs->currentIndex()) {
    case IdCardPage:
        m_statusLabel = m_idInfo;
        // The PIN is 4 to 12 digits and nothing else. The connection is checked here too, so
        // typing a PIN while the server is away does not open the button.
        m_login->setEnabled(wholeMatch("\\d{4,12}", m_pin->text()) && m_socketState == Socket::Connected);
        break;
    case MobileIdPage:
        m_statusLabel = m_mobileInfo;
        // Accepts the three spellings that normalisedPhoneNumber can bring to one form: +3725...,
        // 3725... and 5..., with digits only after the prefix.
        m_login->setEnabled(isValidPersonalCode(m_mobileCode->text())
                            && wholeMatch("\\+3725\\d+|3725\\d+|5\\d+", m_mobilePhone->text()));
        break;
    case SmartIdPage:
        m_statusLabel = m_smartidInfo;
        m_login->setEnabled(!m_smartidCode->text().isEmpty());
        break;
    case PasswordPage:
        m_statusLabel = m_userInfo;
        m_login->setEnabled(!m_userName->text().isEmpty() && !m_password->text().isEmpty());
        break;
    case DirectoryPage:
        m_statusLabel = m_adInfo;
        m_login->setEnabled(!m_adUser->text().isEmpty());
        break;
    default:
        m_login->setEnabled(false);
        break;
    }
}

// The key of the chosen database as stored by showDatabases. A missing box, an empty list or no
// selection gives an empty key; that is the normal case on the first attempt, before a list has
// been offered.
QByteArray Login::databaseKey(QComboBox *box) const
{
    return box && box->count() ? box->currentData().toByteArray() : QByteArray();
}

// Sends the login of the page in front. Mobile-ID and Smart-ID take two stages: the first press
// starts the authentication and returns, and once the proof is there a further press, usually
// after choosing a database, sends it with the key.
void Login::loginEvent()
{
    if (!m_login->isEnabled())
        return;
    // Closed before anything is sent, so that a second Enter or click does not send the login
    // twice. The methods that handle the answers open it again.
    m_login->setEnabled(false);
    const int page = m_tabs->currentIndex();
    switch (page) {
    case IdCardPage:
        m_authMethod = Data::IdCardAuthMethod;
        if (m_socket)
            m_socket->loginWithIdCard(m_card ? m_card->authenticationCertificate() : QByteArray(), m_pin->text(),
                                      databaseKey(m_idDb));
        break;
    case MobileIdPage:
        m_authMethod = Data::MobileIdAuthMethod;
        if (!m_mobileIdDone) {
            startMobileId();
            return;
        }
        if (m_socket)
            m_socket->loginWithMobileId(m_mobileIdCertificate, m_mobileIdSignature, databaseKey(m_mobileDb));
        break;
    case SmartIdPage:
        m_authMethod = Data::SmartIdAuthMethod;
        if (!m_smartIdDone) {
            startSmartId();
            return;
        }
        if (m_socket)
            m_socket->loginWithSmartId(m_smartIdCertificate, m_smartIdSignature, databaseKey(m_smartidDb));
        break;
    case PasswordPage:
        m_authMethod = Data::PasswordAuthMethod;
        // The clinic code and the user name travel as one name: "12" and "mari" become "12-mari".
        // The two-argument form of arg fills both places in one pass, so a percent sign typed into
        // the first cannot catch the second.
        if (m_socket)
            m_socket->loginWithPassword(QStringLiteral("%1-%2").arg(m_clinicCode->text(), m_userName->text()),
                                        m_password->text());
        break;
    case DirectoryPage:
        m_authMethod = Data::ActiveDirectoryAuthMethod;
        if (m_socket)
            m_socket->loginWithActiveDirectory(m_directoryCode.toLatin1(), databaseKey(m_adDb));
        break;
    default:
        return;
    }
    // Remembers the chosen row for showDatabases. An empty box is skipped, because its index of -1
    // would overwrite the row stored by an earlier login.
    QComboBox *box = page == PasswordPage ? m_idDb : databaseBox(page);
    if (box && box->count())
        Settings().setValue(QStringLiteral("Server/db"), box->currentIndex());
}

// ---- Mobile-ID and Smart-ID ----

QString Login::normalisedPhoneNumber(const QString &number)
{
    if (wholeMatch("3725\\d+", number))
        return QLatin1Char('+') + number;
    if (wholeMatch("5\\d+", number))
        return QStringLiteral("+372") + number;
    return number;
}

// Pads the control code to four digits, so that 42 is shown as 0042 and the user can compare it
// with the phone. A longer code is not cut.
QString Login::controlCodeText(const QVariant &code)
{
    return code.toString().rightJustified(4, QLatin1Char('0'));
}

// The message for a Smart-ID session that ended without success. An unknown result gives an empty
// string, and the caller then leaves the present text alone.
QString Login::smartIdEndResultText(const QString &endResult)
{
    if (endResult == QLatin1String("USER_REFUSED"))
        return tr("Kasutaja katkestas päringu");
    if (endResult == QLatin1String("TIMEOUT"))
        return tr("Päring aegus");
    if (endResult == QLatin1String("DOCUMENT_UNUSABLE"))
        return tr("Teadmata viga - palun kontrollige telefonis SmartID programmi");
    if (endResult == QLatin1String("WRONG_VC"))
        return tr("Kasutaja sisestas vale koodi");
    return QString();
}

// Starts the Mobile-ID authentication. The number is also kept in the application object in its
// international form. The answer arrives in receivedMobileStatus, which shows the control code and
// starts the polling.
void Login::startMobileId()
{
    const QString phone = normalisedPhoneNumber(m_mobilePhone->text());
    if (Application *application = Application::instance())
        application->mobileNumber = phone;
    Data::Request request(Data::MobileType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("MobileAuthenticate")));
    request.setParameter(QStringLiteral("SKtype"), QVariant(QStringLiteral("REST")));
    request.setParameter(QStringLiteral("sscode"), QVariant(m_mobileCode->text()));
    request.setParameter(QStringLiteral("mobile"), QVariant(phone));
    if (m_socket)
        m_socket->sendTo(request, this, &Login::receivedMobileStatus);
}

// Sent by the timer. It carries no code or number of the user, just the action; the answer goes to
// the same handler as that of the first request.
void Login::createMobileStatusRequest()
{
    Data::Request request(Data::MobileType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("GetMobileAuthenticateStatus")));
    request.setParameter(QStringLiteral("SKtype"), QVariant(QStringLiteral("REST")));
    if (m_socket)
        m_socket->sendTo(request, this, &Login::receivedMobileStatus);
}

// Handles the answers to the three Mobile-ID requests, told apart by "action". The usual path is
// MobileAuthenticate, then GetMobileAuthenticateStatus until the state is COMPLETE, then the
// login, and finally GetMobileCertificate for the certificate used in signing. A failed answer is
// shown as text and ends the polling, because the timer is not started again.
void Login::receivedMobileStatus(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        m_mobileInfo->setText(answer.data().toString());
        return;
    }
    const QVariantMap map = answer.data().toMap();
    const QString action = map.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("MobileAuthenticate")) {
        m_login->setEnabled(false);
        m_mobileInfo->setText(
            tr("Kontrollkood: %1\n(kasutaja tuvastamine)").arg(controlCodeText(map.value(QStringLiteral("code")))));
        m_mobilePoll->start(MobileIdPollMs);
    } else if (action == QLatin1String("GetMobileAuthenticateStatus")) {
        const QVariantMap data = map.value(QStringLiteral("data")).toMap();
        const QString state = data.value(QStringLiteral("state")).toString();
        // Only RUNNING asks again after five seconds. Any other unfinished state stops the
        // questions.
        if (state != QLatin1String("COMPLETE")) {
            if (state == QLatin1String("RUNNING"))
                m_mobilePoll->start(MobileIdPollMs);
            return;
        }
        // COMPLETE just means that the session is over, so the result has to be checked before the
        // certificate and the signature are read.
        if (data.value(QStringLiteral("result")).toString() == QLatin1String("USER_CANCELLED")) {
            m_mobileInfo->setText(Data::authenticationStatusText(7));
            m_login->setEnabled(true);
            return;
        }
        m_mobileIdCertificate = QByteArray::fromBase64(data.value(QStringLiteral("cert")).toByteArray());
        m_mobileIdSignature = QByteArray::fromBase64(
            data.value(QStringLiteral("signature")).toMap().value(QStringLiteral("value")).toByteArray());
        m_mobileInfo->setText(tr("Kasutaja tuvastatud"));
        // The first login goes without a database key. The proof stays in the members and
        // m_mobileIdDone is set, so if a database has to be chosen, loginEvent can send the same
        // proof again without another round on the phone.
        if (m_socket)
            m_socket->loginWithMobileId(m_mobileIdCertificate, m_mobileIdSignature, QByteArray());
        m_mobileIdDone = true;
        Data::Request request(Data::MobileType, QString());
        request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("GetMobileCertificate")));
        request.setParameter(QStringLiteral("SKtype"), QVariant(QStringLiteral("REST")));
        request.setParameter(QStringLiteral("sscode"), QVariant(m_mobileCode->text()));
        request.setParameter(QStringLiteral("mobile"), QVariant(normalisedPhoneNumber(m_mobilePhone->text())));
        if (m_socket)
            m_socket->sendTo(request, this, &Login::receivedMobileStatus);
        m_login->setEnabled(true);
    } else if (action == QLatin1String("GetMobileCertificate")) {
        // This certificate is not the one used for logging in: it is handed to the socket for
        // signing.
        const QVariantMap data = map.value(QStringLiteral("data")).toMap();
        if (m_socket)
            m_socket->setSigningCertificate(QByteArray::fromBase64(data.value(QStringLiteral("cert")).toByteArray()));
    }
}

// Starts the Smart-ID authentication and remembers the country for the next start, where the
// constructor selects it again. The answer arrives in recievedSmartIDStatus.
void Login::startSmartId()
{
    const QString country = m_smartidCountry->currentData().toString();
    Data::Request request(Data::SmartIDType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("SmartIDAuthenticate")));
    request.setParameter(QStringLiteral("country"), QVariant(country));
    request.setParameter(QStringLiteral("sscode"), QVariant(m_smartidCode->text()));
    Settings().setValue(QStringLiteral("Client/country"), country);
    if (m_socket)
        m_socket->sendTo(request, this, &Login::recievedSmartIDStatus);
}

// Asks for the state of the running session. The same question serves both rounds, the
// authentication and the certificate choice; recievedSmartIDStatus tells them apart by the answer.
void Login::createSmartIDStatusRequest()
{
    Data::Request request(Data::SmartIDType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("SmartIDStatus")));
    if (m_socket)
        m_socket->sendTo(request, this, &Login::recievedSmartIDStatus);
}

// Handles all Smart-ID answers in two rounds. SmartIDAuthenticate starts the first; SmartIDStatus
// is then asked until COMPLETE, and a signature in the result leads to the login and a
// SmartIDChoice request. That answer starts the second round of SmartIDStatus, which ends with a
// certificate but no signature.
void Login::recievedSmartIDStatus(const Data::Response &answer)
{
    if (answer.status() != Data::StatusSuccess) {
        const QVariant errorCode = answer.parameter(QStringLiteral("errorCode"));
        // An answer with an error code gets a message built from the number, with 203 as the user
        // who was not found. Without a code the answer's own text is shown.
        if (errorCode.isValid()) {
            const int code = errorCode.toInt();
            m_smartidInfo->setText(code == 203 ? tr("SmartID viga: %1").arg(QStringLiteral("kasutajat ei leitud"))
                                               : QStringLiteral("Network error: %1").arg(code));
        } else {
            m_smartidInfo->setText(answer.data().toString());
        }
        return;
    }
    const QVariantMap map = answer.data().toMap();
    const QString action = map.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("SmartIDAuthenticate")) {
        m_login->setEnabled(false);
        m_smartidInfo->setText(
            tr("Kontrollkood: %1\n(kasutaja tuvastamine)").arg(controlCodeText(map.value(QStringLiteral("code")))));
        m_smartIdPoll->start(SmartIdFirstPollMs);
        return;
    }
    // The second round has begun. The user is already identified, so the button is opened while
    // the polling goes on in the background.
    if (action == QLatin1String("SmartIDChoice")) {
        m_smartIdPoll->start(SmartIdFirstPollMs);
        m_login->setEnabled(true);
        return;
    }
    if (action != QLatin1String("SmartIDStatus")) {
        m_login->setEnabled(true);
        return;
    }
    const QVariantMap data = map.value(QStringLiteral("data")).toMap();
    // Any state but COMPLETE is asked again after a second; the longer wait applies just to the
    // first question of a round.
    if (data.value(QStringLiteral("state")).toString() != QLatin1String("COMPLETE")) {
        m_smartIdPoll->start(SmartIdPollMs);
        return;
    }
    const QVariantMap result = data.value(QStringLiteral("result")).toMap();
    const QString endResult = result.value(QStringLiteral("endResult")).toString();
    if (endResult != QLatin1String("OK")) {
        const QString text = smartIdEndResultText(endResult);
        if (!text.isEmpty())
            m_smartidInfo->setText(text);
        m_login->setEnabled(true);
        return;
    }
    const QByteArray certificate =
        QByteArray::fromBase64(data.value(QStringLiteral("cert")).toMap().value(QStringLiteral("value")).toByteArray());
    const QByteArray signature = QByteArray::fromBase64(
        data.value(QStringLiteral("signature")).toMap().value(QStringLiteral("value")).toByteArray());
    // The signature is what separates the rounds: the authentication returns one, the certificate
    // choice does not. Without this return the choice would log in again with an empty signature
    // and start yet another choice.
    if (signature.isEmpty()) {
        // The end of the certificate choice: the certificate the session signs with.
        if (m_socket)
            m_socket->setSigningCertificate(certificate);
        return;
    }
    m_smartIdCertificate = certificate;
    m_smartIdSignature = signature;
    m_smartidInfo->setText(tr("Kasutaja tuvastatud"));
    // As with Mobile-ID, the first attempt names no database, and the kept proof is used again
    // when one has been chosen.
    if (m_socket)
        m_socket->loginWithSmartId(m_smartIdCertificate, m_smartIdSignature, QByteArray());
    m_smartIdDocumentNumber = result.value(QStringLiteral("documentNumber")).toString();
    m_smartIdDone = true;
    Data::Request request(Data::SmartIDType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(QStringLiteral("SmartIDChoice")));
    // The document number from the finished authentication tells the server which of the user's
    // documents the certificate is wanted for.
    request.setParameter(QStringLiteral("documentno"), QVariant(m_smartIdDocumentNumber));
    request.setParameter(QStringLiteral("sscode"), QVariant(m_smartidCode->text()));
    if (m_socket)
        m_socket->sendTo(request, this, &Login::recievedSmartIDStatus);
}

// ---- the window ----

void Login::mousePressEvent(QMouseEvent *event)
{
    // Keeps the distance between the pointer and the window's corner. With the window at (100, 50)
    // and a press at (300, 200) it is (200, 150); a move to (310, 205) then puts the window at
    // (110, 55).
    m_dragOffset = event->globalPos() - pos();
    event->accept();
}

void Login::mouseMoveEvent(QMouseEvent *event)
{
    move(event->globalPos() - m_dragOffset);
    event->accept();
}

// Runs each time the window appears. The progress view is always reset; the rest applies only when
// the session is already authorized, that is, when the program has been locked.
void Login::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_progress->hide();
    m_progress->setValue(0);
    if (!m_socket || !m_socket->isAuthorized())
        return;
    // Locked: whoever unlocks proves again who they are.
    m_statusLabel->setText(tr("Programmi on lukustanud ") + Socket::user().displayName(false));
    forgetPin();
    m_pin->setFocus();
    m_password->clear();
    m_password->setFocus();
    // The finished proofs must go as well. With the flags still set, loginEvent would send the
    // stored certificate and signature again and the phone would not be asked.
    m_mobileIdDone = false;
    m_smartIdDone = false;
    m_mobileIdCertificate.clear();
    m_mobileIdSignature.clear();
    m_smartIdCertificate.clear();
    m_smartIdSignature.clear();
}
