#pragma once

#include "data/records/user.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The stand-in server's storage: one SQLite file (or memory) per server.
class Store
{
public:
    // `path` empty: a database in memory.
    explicit Store(const QString &path = QString());
    ~Store();

    bool isOpen() const;
    QSqlDatabase database() const;

    // Users log in with the text the client sends (the MD5 of the password in lower-case hex);
    // the server keeps only a salted, slow hash of that text.
    void addUser(const Data::User &user, const QString &password);
    // The user whose name and password text match; a user with id 0 when none does.
    Data::User authenticate(const QString &userName, const QByteArray &passwordText) const;
    // The same in two steps, so that the slow one can run off the server's thread: what is kept
    // of a user name (found or not), then the check, which costs the same for an unknown name.
    struct Credentials
    {
        bool found = false;
        QByteArray salt;
        QByteArray hash;
        QByteArray record;
    };
    Credentials credentials(const QString &userName) const;
    static Data::User verify(const Credentials &credentials, const QByteArray &passwordText);

    // The answers to saves already done, by user and request id, so that a save sent again after
    // its answer was lost is answered the same, not stored twice. The last few thousand are kept.
    void rememberAnswer(quint32 user, const QByteArray &requestId, const QByteArray &answer);
    QByteArray rememberedAnswer(quint32 user, const QByteArray &requestId) const;
    Data::User user(quint32 id) const;
    // Stores a user's record as an administrator saves it. An empty password text keeps the
    // stored hash (a new user without one cannot log in); false when the name is another user's.
    bool saveUser(const Data::User &user, const QByteArray &passwordText);
    quint32 nextUserId() const;
    Data::UserList users() const;
    bool isEmpty() const;

private:
    static QByteArray slowHash(const QByteArray &text, const QByteArray &salt);
    static Data::User readUser(const QByteArray &json);
    QString m_connection;
};
