#pragma once

#include <QVariantMap>
#include <QWidget>

class CardMonitor;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class SecretStore;
class Socket;

// The login window: the state of the server link and of the ID-card reader, the user's
// credentials handed to the link, refusals, the database choice and the loading progress that
// follows a successful login. It comes back when an ID-card session loses its card.
class Login : public QWidget
{
    Q_OBJECT

public:
    enum Page { IdCardPage = 0, PasswordPage = 1 };

    Login(Socket *socket, CardMonitor *card, SecretStore *secrets, QWidget *parent = nullptr);
    ~Login() override;

    // Data::AuthMethod of the last login action; 0 before the first.
    int authMethod() const { return m_authMethod; }
    void setAuthMethod(int method) { m_authMethod = method; }

    void setAuthorized(bool ok);
    void setInfoText(const QString &text, bool error);
    void showWaitText(const QString &text);

    static QString accessDeniedText(const QString &cause);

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
    // The link's status line (ID-card signing outcome) and the cache's refresh errors.
    void showStatus(const QString &text, bool error);
    // The code tables did not load: the user may log in again.
    void refreshFailed();
    void enableLogin();
    void loginEvent();

private:
    QByteArray databaseKey() const;

    Socket *m_socket;
    CardMonitor *m_card;
    SecretStore *m_secrets;
    int m_authMethod = 0;
    int m_lastCardEvent = -1;
    int m_socketState = 2;
    QLabel *m_labelAuthMethod;
    QTabWidget *m_tabs;
    QLabel *m_idInfo;
    QLineEdit *m_idHolder;
    QLineEdit *m_pin;
    QLabel *m_userInfo;
    QLineEdit *m_clinicCode;
    QLineEdit *m_userName;
    QLineEdit *m_password;
    QComboBox *m_databases;
    QLabel *m_databaseLabel;
    QPushButton *m_login;
    QProgressBar *m_progress;
    QLabel *m_version;
    QLabel *m_statusLabel;
};
