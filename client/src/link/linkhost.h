#pragma once

// What the server link needs of the application around it: the session's facts it hands on
// (queued to the application's thread), the local settings, the session's user and clinic, the
// server time, the ID card and the places where pushed records are kept. The application
// implements it; tests give the link a small stand-in.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSsl>
#include <QString>
#include <QVariant>

namespace Data {
class CalendarRoom;
class Clinic;
class Material;
class Response;
class ServerMessage;
class User;
} // namespace Data

// The result of signing with the ID card.
struct IdCardSignature
{
    QByteArray signature;
    QByteArray certificate;
    QByteArray statusWord; // "9000" on success
    int status = 0;        // on failure: 1 wrong PIN, 2 PIN blocked, other: card error
    bool ok() const { return statusWord == "9000"; }
};

// The ID-card manager as the login uses it.
class IdCardSigner
{
public:
    virtual ~IdCardSigner();
    // The kind of card in the reader; -1 when there is none; 2 signs the SHA-256 digest.
    virtual int cardKind() const = 0;
    virtual IdCardSignature sign(int pinType, int kindFlag, const QString &pin, const QByteArray &data,
                                 QSsl::KeyAlgorithm keyAlgorithm) = 0;
};

class LinkHost
{
public:
    virtual ~LinkHost();

    // The object on whose thread the link's calls below run (queued to it from the link's thread).
    virtual QObject *applicationObject() = 0;
    // The logged-in user (again when an administrator changed it), the clinic chosen (whole, or by
    // the id the server confirmed), the server-side settings' list, the server time a ping brought
    // and a message of the server.
    virtual void setUser(const Data::User &user) = 0;
    virtual void setClinic(const Data::Clinic &clinic) = 0;
    virtual void setClinic(uint clinicId) = 0;
    virtual void updateSettings(const Data::Response &list) = 0;
    virtual void setDateTime(const QDateTime &dateTime) = 0;
    virtual void processServerMessage(const Data::ServerMessage &message) = 0;
    // The login window while it is the top window, else null; the link's status lines reach it
    // through `showLoginStatus`, run on its thread.
    virtual QObject *loginWindow() = 0;
    virtual void showLoginStatus(const QString &text, bool error) = 0;

    // Start-up arguments given as name=value ("host", "port").
    virtual QHash<QString, QString> arguments() const = 0;
    virtual QString language() const = 0;
    virtual Data::User user() const = 0;
    virtual Data::Clinic clinic() const = 0;
    // The server's time as last received, else the local clock.
    virtual QDateTime currentDateTime() const = 0;
    virtual int screenDpi() const = 0;

    // Server-side settings by level.
    virtual QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const = 0;
    virtual void setValue(const QByteArray &key, int level, const QVariant &value) = 0;
    virtual QVariantMap values(int level, const QString &key) const = 0;

    // Local settings ("Server/host", "Server/port", "Server/timeout", "Server/protocol",
    // "Server/caFile", "Server/trustedHosts", "Autologin/Username").
    virtual bool hasSetting(const QString &key) const = 0;
    virtual QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const = 0;
    virtual void setSetting(const QString &key, const QVariant &value) = 0;

    // Pushed records kept locally; called on the link's thread, the host moves the work to the
    // thread that owns the cache and the models. Nothing is sent back to the server.
    virtual void saveCalendarRoom(const Data::CalendarRoom &room) = 0;
    virtual void applyPushedMaterial(const Data::Material &material) = 0;

    // Null when there is no card reader.
    virtual IdCardSigner *idCard() = 0;

    // A warning box for the user (title, text), shown on the GUI thread.
    virtual void warn(const QString &title, const QString &text) = 0;
};
