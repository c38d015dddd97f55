#include "client/src/app/login.h"

#include "client/src/app/application.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/app/secretstore.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/settings/settings.h"
#include "data/core/enumtexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The stored page numbers are those of the full set of login pages.
constexpr int StoredIdCardPage = 0;
constexpr int StoredPasswordPage = 3;

} // namespace

Login::Login(Socket *socket, CardMonitor *card, SecretStore *secrets, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_socket(socket), m_card(card), m_secrets(secrets)
{
    setObjectName(QStringLiteral("LoginForm"));
    if (auto *application = qobject_cast<Application *>(QCoreApplication::instance()))
        application->setLanguage(Settings().value(QStringLiteral("Client/language"), QStringLiteral("et")).toString());

    setWindowTitle(tr("Zuvelo - Logi sisse"));
    resize(550, 320);
    setMaximumSize(550, 320);

    auto *layout = new QVBoxLayout(this);
    m_labelAuthMethod = new QLabel(tr("Valige autentimisviis"), this);
    m_labelAuthMethod->setObjectName(QStringLiteral("labelAuthMethod"));
    m_labelAuthMethod->setAlignment(Qt::AlignCenter);
    QFont bold = m_labelAuthMethod->font();
    bold.setPointSize(10);
    bold.setBold(true);
    m_labelAuthMethod->setFont(bold);
    layout->addWidget(m_labelAuthMethod);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabBar"));
    layout->addWidget(m_tabs);

    auto *idPage = new QWidget(m_tabs);
    idPage->setObjectName(QStringLiteral("idTab"));
    auto *idForm = new QFormLayout(idPage);
    m_idInfo = new QLabel(tr("Sisestage PIN1"), idPage);
    m_idInfo->setObjectName(QStringLiteral("idInfo"));
    m_idInfo->setAlignment(Qt::AlignCenter);
    m_idInfo->setWordWrap(true);
    idForm->addRow(m_idInfo);
    m_idHolder = new QLineEdit(idPage);
    m_idHolder->setObjectName(QStringLiteral("idIKInput"));
    m_idHolder->setEnabled(false);
    idForm->addRow(tr("Kasutaja"), m_idHolder);
    m_pin = new QLineEdit(idPage);
    m_pin->setObjectName(QStringLiteral("idPIN1Input"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setEnabled(false);
    idForm->addRow(tr("PIN1"), m_pin);
    m_databaseLabel = new QLabel(tr("Andmebaas"), idPage);
    m_databases = new QComboBox(idPage);
    m_databases->setObjectName(QStringLiteral("idDBInput"));
    idForm->addRow(m_databaseLabel, m_databases);
    m_databaseLabel->hide();
    m_databases->hide();
    m_tabs->addTab(idPage, tr("ID Kaart"));

    auto *userPage = new QWidget(m_tabs);
    userPage->setObjectName(QStringLiteral("userTab"));
    auto *userForm = new QFormLayout(userPage);
    m_userInfo = new QLabel(tr("Sisestage kasutajatunnus ja parool"), userPage);
    m_userInfo->setObjectName(QStringLiteral("userInfo"));
    m_userInfo->setAlignment(Qt::AlignCenter);
    m_userInfo->setWordWrap(true);
    userForm->addRow(m_userInfo);
    m_clinicCode = new QLineEdit(userPage);
    m_clinicCode->setObjectName(QStringLiteral("userDBIdInput"));
    userForm->addRow(tr("Kliiniku kood"), m_clinicCode);
    m_userName = new QLineEdit(userPage);
    m_userName->setObjectName(QStringLiteral("userUserNameInput"));
    userForm->addRow(tr("Kasutaja"), m_userName);
    m_password = new QLineEdit(userPage);
    m_password->setObjectName(QStringLiteral("userPasswordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    userForm->addRow(tr("Parool"), m_password);
    m_tabs->addTab(userPage, tr("Parool"));

    m_login = new QPushButton(tr("Logi sisse"), this);
    m_login->setObjectName(QStringLiteral("login"));
    m_login->setDefault(true);
    m_login->setEnabled(false);
    layout->addWidget(m_login);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadDataProgress"));
    m_progress->setRange(0, 3);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    layout->addWidget(m_progress);
    m_version = new QLabel(tr("versioon %1").arg(QCoreApplication::applicationVersion()), this);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignRight);
    layout->addWidget(m_version);

    setStyleSheet(QStringLiteral(
        "#idInfo, #userInfo { background-color: qlineargradient(spread:pad, x1:0.505682, y1:0.96, x2:0.505682, "
        "y2:0.034, stop:0.215909 rgba(193, 200, 173, 155), stop:1 rgba(231, 239, 207, 255)); border: 1px solid gray; }"
        "QLineEdit, QComboBox { border: 1px solid gray; }"));

    m_statusLabel = m_idInfo;
    for (QLineEdit *edit : {m_pin, m_userName, m_password})
        connect(edit, &QLineEdit::textChanged, this, &Login::enableLogin);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Login::enableLogin);
    connect(m_login, &QPushButton::clicked, this, &Login::loginEvent);
    connect(m_pin, &QLineEdit::returnPressed, this, &Login::loginEvent);
    connect(m_clinicCode, &QLineEdit::returnPressed, m_userName, qOverload<>(&QWidget::setFocus));
    connect(m_userName, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &Login::loginEvent);

    const int stored = Settings().value(QStringLiteral("Server/LoginType"), 0).toInt();
    m_tabs->setCurrentIndex(stored == StoredPasswordPage ? PasswordPage : IdCardPage);
    showSocketState(Socket::Disconnected);
    enableLogin();

    // The automatic login of a shared workstation: the password lives in the secret store only.
    Settings settings;
    const QString autoDb = settings.value(QStringLiteral("Autologin/DB")).toString();
    const QString autoUser = settings.value(QStringLiteral("Autologin/Username")).toString();
    if (!autoDb.isEmpty() && !autoUser.isEmpty() && m_secrets) {
        const QString autoPassword = m_secrets->read(QStringLiteral("Autologin/Password"));
        if (!autoPassword.isEmpty()) {
            m_tabs->setCurrentIndex(PasswordPage);
            for (QLineEdit *edit : {m_clinicCode, m_userName, m_password})
                edit->setReadOnly(true);
            m_clinicCode->setText(autoDb);
            m_userName->setText(autoUser);
            m_password->setText(autoPassword);
            m_login->setEnabled(true);
            loginEvent();
        }
    }
}

Login::~Login() = default;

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

bool Login::loginButtonVisible() const
{
    return !m_login->isHidden();
}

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
    return tr("Puugub ligipääs: %1").arg(cause);
}

void Login::setInfoText(const QString &text, bool error)
{
    const QString sheet = error ? QStringLiteral("QLabel { color : red; }") : QStringLiteral("QLabel { color : black; }");
    for (QLabel *label : {m_idInfo, m_userInfo}) {
        label->setText(text);
        label->setStyleSheet(sheet);
    }
}

void Login::showStatus(const QString &text, bool error)
{
    setInfoText(text, error);
}

void Login::setAuthorized(bool ok)
{
    m_login->setVisible(!ok);
    m_progress->setVisible(ok);
    if (ok) {
        Settings().setValue(QStringLiteral("Server/LoginType"),
                            m_tabs->currentIndex() == PasswordPage ? StoredPasswordPage : StoredIdCardPage);
    } else {
        m_progress->setValue(0);
        m_statusLabel->setText(tr("Puudub ligipääs"));
    }
}

void Login::showWaitText(const QString &text)
{
    m_statusLabel->setText(tr("Palun oota: ") + text);
    m_progress->setValue(qMin(m_progress->maximum(), m_progress->value() + 1));
}

void Login::refreshFailed()
{
    m_login->setVisible(true);
    m_progress->setVisible(false);
    m_progress->setValue(0);
    enableLogin();
}

void Login::showSocketState(int state)
{
    m_socketState = state;
    for (QLineEdit *edit : {m_clinicCode, m_userName, m_password})
        edit->setEnabled(state == Socket::Connected);
    if (state == Socket::Connecting) {
        setInfoText(tr("Loon ühendust serveriga"), false);
    } else if (state == Socket::Disconnected) {
        setInfoText(tr("Serveriga ei saa ühendust"), false);
    } else {
        m_userInfo->setText(tr("Sisestage kasutajatunnus ja parool"));
        if (m_tabs->currentIndex() == IdCardPage) {
            if (m_lastCardEvent != 0)
                showCardStatus(m_card && m_card->hasCard() ? 3 : 2);
            else
                showCardStatus(0);
        } else {
            m_clinicCode->setFocus();
        }
    }
    enableLogin();
}

void Login::showCardStatus(int event)
{
    m_pin->setEnabled(false);
    m_lastCardEvent = event;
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
            if (m_card->pin1RetryCount() > 0) {
                m_pin->setEnabled(true);
                m_pin->setFocus();
            } else {
                Notifier::warning(this, QStringLiteral("Zuvelo"),
                                  tr("PIN1 on blokeeritud!\nPIN1 lahti blokeerimiseks käivitage ID kaardi utiliit."));
            }
        }
        break;
    default:
        break;
    }
    enableLogin();
}

void Login::showDatabases(const QVariantMap &list)
{
    m_login->setEnabled(true);
    m_statusLabel->setText(tr("Vali andmebaas"));
    const bool idPage = m_tabs->currentIndex() == IdCardPage;
    m_databaseLabel->setVisible(idPage);
    m_databases->setVisible(idPage);
    m_databases->clear();
    for (auto it = list.constBegin(); it != list.constEnd(); ++it)
        m_databases->addItem(it.value().toString(), it.key());
    m_databases->model()->sort(0);
    int index = Settings().value(QStringLiteral("Server/db"), 0).toInt();
    const QRegularExpression dbArgument(QStringLiteral("\\Adb=.*\\z"));
    for (const QString &argument : QCoreApplication::arguments()) {
        if (dbArgument.match(argument).hasMatch()) {
            index = m_databases->findText(argument.mid(3), Qt::MatchExactly | Qt::MatchCaseSensitive);
            break;
        }
    }
    if (index >= 0 && index < m_databases->count())
        m_databases->setCurrentIndex(index);
    m_pin->setReadOnly(true);
}

void Login::Autologinblocked()
{
    Settings().remove(QStringLiteral("Autologin/Username"));
    if (m_secrets)
        m_secrets->remove(QStringLiteral("Autologin/Password"));
    m_statusLabel->setText(tr("Autologin keelatud"));
    m_password->clear();
}

void Login::accessDenied(const QString &cause)
{
    m_statusLabel->setText(accessDeniedText(cause));
    if (cause == QLatin1String("ipNotAllowed"))
        Notifier::warning(this, tr("Puudub ligipääs"),
                          tr("Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.\nTeie arvuti ei "
                             "kuulu lubatud aadresside nimekirja"));
    enableLogin();
}

void Login::enableLogin()
{
    if (m_tabs->currentIndex() == IdCardPage) {
        m_statusLabel = m_idInfo;
        static const QRegularExpression pin(QStringLiteral("\\A\\d{4,12}\\z"));
        m_login->setEnabled(pin.match(m_pin->text()).hasMatch() && m_socketState == Socket::Connected);
    } else {
        m_statusLabel = m_userInfo;
        m_login->setEnabled(!m_userName->text().isEmpty() && !m_password->text().isEmpty());
    }
}

QByteArray Login::databaseKey() const
{
    return m_databases->count() ? m_databases->currentData().toByteArray() : QByteArray();
}

void Login::loginEvent()
{
    if (!m_login->isEnabled())
        return;
    m_login->setEnabled(false);
    if (m_tabs->currentIndex() == IdCardPage) {
        m_authMethod = Data::IdCardAuthMethod;
        if (m_socket)
            m_socket->loginWithIdCard(m_card ? m_card->authenticationCertificate() : QByteArray(), m_pin->text(),
                                      databaseKey());
    } else {
        m_authMethod = Data::PasswordAuthMethod;
        if (m_socket)
            m_socket->loginWithPassword(QStringLiteral("%1-%2").arg(m_clinicCode->text(), m_userName->text()),
                                        m_password->text().toLatin1());
    }
    if (m_databases->count())
        Settings().setValue(QStringLiteral("Server/db"), m_databases->currentIndex());
}
