#pragma once

#include "data/records/user.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    // A statement prepared once and kept for the store's life: a batch writes the same few
    // statements hundreds of times, and SQLite's parse would be most of each write.
    QSqlQuery &statement(const QString &sql) const;

    // A request's work, its remembered answer included, is one write transaction: a kill in the
    // middle leaves all of it or none. The transaction takes the store's write lock before
    // anything is done and never waits for it: while another connection holds it, the request
    // is `Busy` and nothing has changed, so that the server can try it again later instead of
    // standing still. `Unwritable`: the store refuses writes (no transaction; the work meets
    // the refusal itself).
    enum class Turn { Begun, Busy, Unwritable };
    Turn beginTurn();
    // A request that only reads sees the store as one moment, without the write lock: another
    // connection's write (or a lock held by another process) does not hold it up, as the store
    // keeps a write-ahead log. Nothing can be written until endReadTurn. False when no
    // transaction could be begun (it reads without one).
    bool beginReadTurn();
    void endReadTurn();
    // Ends the transaction begun: `keep` false drops what was written. True when what was
    // written is kept.
    bool endTurn(bool keep);
    // A handler's own group of statements, kept or dropped together. Inside a request's
    // transaction it nests in it (a BEGIN there would fail and its COMMIT would end the
    // request's transaction before its answer is remembered); outside one it is a transaction
    // of its own.
    bool transaction();
    bool commit();
    bool rollback();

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
    // False when it could not be written.
    bool rememberAnswer(quint32 user, const QByteArray &requestId, const QByteArray &answer);
    QByteArray rememberedAnswer(quint32 user, const QByteArray &requestId) const;
    // The user of `id`; a user with id 0 when there is none. `failed`, when given, tells that
    // answer from a store that could not be read: a server error, never a user without rights.
    Data::User user(quint32 id, bool *failed = nullptr) const;
    // Stores a user's record as an administrator saves it. An empty password text keeps the
    // stored hash (a new user without one cannot log in); false when the name is another user's.
    bool saveUser(const Data::User &user, const QByteArray &passwordText);
    quint32 nextUserId() const;
    Data::UserList users() const;
    bool isEmpty() const;

private:
    // Whether a failed statement met another connection's lock.
    static bool isBusy(const QSqlError &error);
    static QByteArray slowHash(const QByteArray &text, const QByteArray &salt);
    static Data::User readUser(const QByteArray &json);
    QString m_connection;
    // The read transaction made the store read-only, and ends that with it.
    bool m_readOnlyTurn = false;
    struct Statement
    {
        QSqlQuery query;
        bool prepared;
    };
    mutable QHash<QString, Statement> m_statements;
};
