#pragma once

// What the local cache needs of the application around it: the local settings, the session's
// user and database, the link's fire-and-forget write, the login window's status text and the
// shared models that own some of the refreshed tables. The application implements it; tests
// give the cache a small stand-in.

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Data {
class Response;
class User;
} // namespace Data
class Socket;

class CacheHost
{
public:
    virtual ~CacheHost();

    virtual QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const = 0;
    virtual void setSetting(const QString &key, const QVariant &value) = 0;

    virtual Data::User user() const = 0;
    // The practice database of the current login.
    virtual QByteArray database() const = 0;

    // The link whose signals received, receivedWorkList and receivedTimeSlotList (each with a
    // Data::Response) carry the answers of the refresh; null when answers are handed in directly.
    virtual Socket *link() = 0;
    // Sends without waiting; false when the link is down and the message was dropped.
    virtual bool write(const QVariant &message) = 0;

    // The login window's status line ("laen tabeleid", or an error the user can retry from).
    virtual void showStatus(const QString &text, bool error) = 0;

    // Answers whose tables belong to the shared models of other areas (clinics, users,
    // regions, assistants, companies, documents, patients); called on the
    // GUI thread with answers of status 4 only.
    virtual void applyModelAnswer(const Data::Response &response) = 0;
};
