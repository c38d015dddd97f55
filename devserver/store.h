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
    Data::User user(quint32 id) const;
    Data::UserList users() const;
    bool isEmpty() const;

private:
    static QByteArray slowHash(const QByteArray &text, const QByteArray &salt);
    static Data::User readUser(const QByteArray &json);
    QString m_connection;
};
