#pragma once

#include "data/stream/response.h"

#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class CardMonitor;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class SecretStore;
class Socket;

// The login window: the state of the server link and of the ID-card reader, five ways to log
// in (ID card, Mobile-ID, Smart-ID, password, directory), the database choice, refusals, the
// language and the loading progress that follows a successful login. The Mobile-ID and
// Smart-ID authentications run through the practice server before the login itself. It comes
// back when the program locks.
class Login : public QWidget
{
    Q_OBJECT

public:
    enum Page { IdCardPage = 0, MobileIdPage = 1, SmartIdPage = 2, PasswordPage = 3, DirectoryPage = 4 };

    Login(Socket *socket, CardMonitor *card, SecretStore *secrets, QWidget *parent = nullptr);
    ~Login() override;

    // Data::AuthMethod of the last login action; 0 before the first.
    int authMethod() const { return m_authMethod; }
    void setAuthMethod(int method) { m_authMethod = method; }

    void setAuthorized(bool ok);
    void setInfoText(const QString &text, bool error);
    void showWaitText(const QString &text);

    static QString accessDeniedText(const QString &cause);
    // What the login window says of a login the server's throttle refused or holds back.
    static QString throttledText(int seconds, bool delayed);
    // Language code of a language box text, and the text of a code.
    static QString languageCode(const QString &itemText);
    static QString languageItemText(const QString &code);
    // The number a Mobile-ID login sends: "+372" put in front of a number typed without it.
    static QString normalisedPhoneNumber(const QString &number);
    // The control code as the phone shows it (at least four digits).
    static QString controlCodeText(const QVariant &code);
    static QString smartIdEndResultText(const QString &endResult);

    // The document number of the Smart-ID account that logged in; the session signs with it.
    QString smartIdDocumentNumber() const { return m_smartIdDocumentNumber; }

    // How the personal code of the signed-in directory user is found; null: the directory that
    // the settings name. Tests give their own.
    static void setDirectoryLookup(const std::function<QString()> &lookup);

    // For tests and the set-up: the texts the user sees.
    QString statusText() const;
    QString cardText() const;
    int lastCardEvent() const { return m_lastCardEvent; }
    int progress() const;
    bool loginButtonVisible() const;

signals:
    void languageChanged();

public slots:
    void showCardStatus(int event);
    void showSocketState(int state);
    void showDatabases(const QVariantMap &list);
    void Autologinblocked();
    void accessDenied(const QString &cause);
    // Too many failed logins: this one is refused for `seconds`, or (`delayed`) checked after them.
    void loginThrottled(int seconds, bool delayed);
    // The link's status line (ID-card signing outcome) and the cache's refresh errors.
    void showStatus(const QString &text, bool error);
    // The code tables did not load: the user may log in again.
    void refreshFailed();
    void updateDownloadProgress(qulonglong received, uint total);
    void enableLogin();
    void loginEvent();
    void changeLanguage(int index);

    // The Mobile-ID and Smart-ID dialogues with the practice server.
    void createMobileStatusRequest();
    void receivedMobileStatus(const Data::Response &answer);
    void createSmartIDStatusRequest();
    void recievedSmartIDStatus(const Data::Response &answer);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void applyLanguage(const QString &code, bool retranslateForm);
    QComboBox *databaseBox(int page) const;
    QLabel *databaseLabel(int page) const;
    QByteArray databaseKey(QComboBox *box) const;
    void runDirectoryLookup();
    void startMobileId();
    void startSmartId();
    void checkCertificateExpiry();
    void forgetPin();

    Socket *m_socket;
    CardMonitor *m_card;
    SecretStore *m_secrets;
    QPoint m_dragOffset;
    bool m_certificateWarned = false;
    bool m_mobileIdDone = false;
    bool m_smartIdDone = false;
    QString m_directoryCode;
    int m_authMethod = 0;
    QByteArray m_mobileIdCertificate;
    QByteArray m_smartIdCertificate;
    QByteArray m_mobileIdSignature;
    QByteArray m_smartIdSignature;
    QString m_smartIdDocumentNumber;
    int m_lastCardEvent = -1;
    int m_socketState = 2;

    QComboBox *m_languageBox;
    QToolButton *m_minimize;
    QToolButton *m_close;
    QLabel *m_logo;
    QLabel *m_contact;
    QLabel *m_labelAuthMethod;
    QTabWidget *m_tabs;
    // ID card
    QLabel *m_idInfo;
    QLabel *m_idHolderLabel;
    QLineEdit *m_idHolder;
    QLabel *m_pinLabel;
    QLineEdit *m_pin;
    QLabel *m_idDbLabel;
    QComboBox *m_idDb;
    // Mobile-ID
    QLabel *m_mobileInfo;
    QLabel *m_mobileCodeLabel;
    QLineEdit *m_mobileCode;
    QLabel *m_mobilePhoneLabel;
    QLineEdit *m_mobilePhone;
    QLabel *m_mobileDbLabel;
    QComboBox *m_mobileDb;
    // Smart-ID
    QLabel *m_smartidInfo;
    QLabel *m_smartidCountryLabel;
    QComboBox *m_smartidCountry;
    QLabel *m_smartidCodeLabel;
    QLineEdit *m_smartidCode;
    QLabel *m_smartidDbLabel;
    QComboBox *m_smartidDb;
    // password
    QLabel *m_userInfo;
    QLabel *m_clinicCodeLabel;
    QLineEdit *m_clinicCode;
    QLabel *m_userNameLabel;
    QLineEdit *m_userName;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    // directory
    QLabel *m_adInfo;
    QLabel *m_adUserLabel;
    QLineEdit *m_adUser;
    QLabel *m_adDbLabel;
    QComboBox *m_adDb;

    QPushButton *m_login;
    QProgressBar *m_progress;
    QLabel *m_version;
    QToolButton *m_versionInfo;
    QLabel *m_statusLabel;
    QTimer *m_mobilePoll;
    QTimer *m_smartIdPoll;
};
