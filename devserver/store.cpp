#include "devserver/store.h"

#include "data/core/ownerfiles.h"
#include "data/core/password.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <openssl/evp.h>

namespace {
const int HashIterations = 20000;
}

Store::Store(const QString &path) : m_connection(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path.isEmpty() ? QStringLiteral(":memory:") : path);
    // The store holds the patients' personal codes: its file, and the log and index SQLite makes
    // beside it with the file's mode, are the owner's only.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !OwnerFiles::keepFile(path))
        qWarning() << "The store's file could not be kept to its owner" << path;
    // The serving thread never sits in SQLite's wait for another connection's lock: every
    // client would wait with it. A request that meets the lock is tried again later (beginTurn).
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        qWarning() << "Cannot open the store" << path << db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    // With a write-ahead log a connection that writes does not lock out readers: another
    // process's write lock holds back only what takes the lock itself (beginTurn); logins and
    // the server's own answers read on.
    if (!path.isEmpty() && !(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && query.next()
                             && query.value(0).toString() == QLatin1String("wal")))
        qWarning() << "The store keeps no write-ahead log; another connection's lock holds back its reads" << path;
    if (!path.isEmpty()) {
        // Those an earlier run left readable.
        for (const char *suffix : {"-wal", "-shm"})
            OwnerFiles::restrict(path + QLatin1String(suffix));
    }
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, "
                              "salt BLOB NOT NULL, hash BLOB NOT NULL, record BLOB NOT NULL)"));
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS answered (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "user INTEGER, request BLOB, answer BLOB)"));
    // Every save looks here first; up to five thousand answers are kept.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS answeredByRequest ON answered (user, request)"));
}

Store::~Store()
{
    // Kept statements belong to the connection: they go before it closes.
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Store::isOpen() const
{
    return database().isOpen();
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery &Store::statement(const QString &sql) const
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.insert(sql, Statement{QSqlQuery(database()), false});
    // One that did not prepare (its table not made yet) is tried again; its exec reports the fault.
    if (!it->prepared)
        it->prepared = it->query.prepare(sql);
    return it->query;
}

bool Store::isBusy(const QSqlError &error)
{
    // The driver gives SQLite's result code; an extended code keeps the primary one in its low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

Store::Turn Store::beginTurn()
{
    QSqlQuery query(database());
    // IMMEDIATE takes the write lock now, before the request has changed anything, so that a
    // lock held elsewhere is met here and not half-way through a handler's writes.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return isBusy(query.lastError()) ? Turn::Busy : Turn::Unwritable;
    // A mark of the request's own: endTurn sees by it whether the transaction is still the one begun.
    query.exec(QStringLiteral("SAVEPOINT turn"));
    return Turn::Begun;
}

bool Store::beginReadTurn()
{
    QSqlQuery query(database());
    // DEFERRED takes no lock until the first read, and a read takes none that a writer waits for.
    if (!query.exec(QStringLiteral("BEGIN DEFERRED")))
        return false;
    // A handler said to only read that writes all the same fails every time, logged, not only
    // while another connection holds the write lock. A store made read-only as a whole stays so.
    m_readOnlyTurn = query.exec(QStringLiteral("PRAGMA query_only")) && query.next() && query.value(0).toInt() == 0
        && query.exec(QStringLiteral("PRAGMA query_only = ON"));
    return true;
}

void Store::endReadTurn()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("COMMIT")))
        query.exec(QStringLiteral("ROLLBACK"));
    if (m_readOnlyTurn)
        query.exec(QStringLiteral("PRAGMA query_only = OFF"));
    m_readOnlyTurn = false;
}

bool Store::endTurn(bool keep)
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("RELEASE turn"))) {
        // A handler ended the transaction itself (a plain COMMIT of its own): what it wrote was
        // kept statement by statement, not as one.
        qWarning() << "A request's transaction was ended before its answer:" << query.lastError().text();
        return true;
    }
    if (keep && query.exec(QStringLiteral("COMMIT")))
        return true;
    if (keep)
        qWarning() << "Cannot keep a request's writes:" << query.lastError().text();
    query.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool Store::transaction()
{
    return QSqlQuery(database()).exec(QStringLiteral("SAVEPOINT work"));
}

bool Store::commit()
{
    return QSqlQuery(database()).exec(QStringLiteral("RELEASE work"));
}

bool Store::rollback()
{
    QSqlQuery query(database());
    return query.exec(QStringLiteral("ROLLBACK TO work")) && query.exec(QStringLiteral("RELEASE work"));
}

QByteArray Store::slowHash(const QByteArray &text, const QByteArray &salt)
{
    // The same PBKDF2 as QPasswordDigestor's, through the crypto library's own: it is many times faster, so a
    // login costs the server milliseconds rather than tens of them, while the stored digests stay as they were.
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), text.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), HashIterations, EVP_sha256(), key.size(),
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text, salt, HashIterations, 32);
    return key;
}

void Store::addUser(const Data::User &user, const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    // The record kept here never holds a password digest or a certificate.
    Data::User stored = user;
    stored.setUserPwd(QByteArray());
    stored.setCert(QByteArray());
    QSqlQuery query(database());
    query.prepare(QStringLiteral("REPLACE INTO users (id, name, salt, hash, record) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(user.id());
    query.addBindValue(user.userName());
    query.addBindValue(salt);
    query.addBindValue(slowHash(Data::passwordDigest(password), salt));
    query.addBindValue(QJsonDocument(stored.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact));
    if (!query.exec())
        qWarning() << "Cannot store user" << user.id() << query.lastError().text();
}

Data::User Store::readUser(const QByteArray &json)
{
    Data::User user;
    user.fromJson(QJsonDocument::fromJson(json).object());
    return user;
}

Data::User Store::authenticate(const QString &userName, const QByteArray &passwordText) const
{
    return verify(credentials(userName), passwordText);
}

Store::Credentials Store::credentials(const QString &userName) const
{
    Credentials found;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT salt, hash, record FROM users WHERE name = ?"));
    query.addBindValue(userName);
    if (query.exec() && query.next()) {
        found.found = true;
        found.salt = query.value(0).toByteArray();
        found.hash = query.value(1).toByteArray();
        found.record = query.value(2).toByteArray();
    }
    return found;
}

Data::User Store::verify(const Credentials &credentials, const QByteArray &passwordText)
{
    // An unknown name is checked against a made-up user, so that the time of the answer does
    // not tell which names exist.
    static const Credentials nobody = [] {
        Credentials made;
        made.salt = QByteArray(16, 'x');
        made.hash = slowHash(QByteArray::number(QRandomGenerator::system()->generate64()), made.salt);
        return made;
    }();
    const Credentials &checked = credentials.found ? credentials : nobody;
    const QByteArray actual = slowHash(passwordText, checked.salt);
    // Compare every byte so the time does not tell how much matched.
    if (checked.hash.size() != actual.size())
        return Data::User();
    int difference = 0;
    for (int i = 0; i < actual.size(); ++i)
        difference |= checked.hash.at(i) ^ actual.at(i);
    return difference == 0 && credentials.found ? readUser(credentials.record) : Data::User();
}

bool Store::rememberAnswer(quint32 user, const QByteArray &requestId, const QByteArray &answer)
{
    QSqlQuery &query = statement(QStringLiteral("INSERT INTO answered (user, request, answer) VALUES (?, ?, ?)"));
    query.addBindValue(user);
    query.addBindValue(requestId);
    query.addBindValue(answer);
    const bool written = query.exec();
    query.finish();
    if (!written)
        return false;
    QSqlQuery &trim = statement(QStringLiteral("DELETE FROM answered WHERE seq <= (SELECT max(seq) FROM answered) - 5000"));
    trim.exec();
    trim.finish();
    return true;
}

QByteArray Store::rememberedAnswer(quint32 user, const QByteArray &requestId) const
{
    QSqlQuery &query = statement(QStringLiteral("SELECT answer FROM answered WHERE user = ? AND request = ? ORDER BY seq LIMIT 1"));
    query.addBindValue(user);
    query.addBindValue(requestId);
    const QByteArray answer = query.exec() && query.next() ? query.value(0).toByteArray() : QByteArray();
    // A kept reading statement left open would hold its read lock past the request.
    query.finish();
    return answer;
}

Data::User Store::user(quint32 id, bool *failed) const
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT record FROM users WHERE id = ?"));
    query.addBindValue(id);
    const bool read = query.exec();
    if (failed)
        *failed = !read;
    if (!read) {
        qWarning() << "Cannot read user" << id << query.lastError().text();
        return Data::User();
    }
    if (!query.next())
        return Data::User();
    return readUser(query.value(0).toByteArray());
}

bool Store::saveUser(const Data::User &user, const QByteArray &passwordText)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT id FROM users WHERE name = ? AND id != ?"));
    query.addBindValue(user.userName());
    query.addBindValue(user.id());
    if (!query.exec() || query.next())
        return false;
    QByteArray salt;
    QByteArray hash;
    query.prepare(QStringLiteral("SELECT salt, hash FROM users WHERE id = ?"));
    query.addBindValue(user.id());
    if (query.exec() && query.next()) {
        salt = query.value(0).toByteArray();
        hash = query.value(1).toByteArray();
    }
    if (!passwordText.isEmpty() || hash.isEmpty()) {
        salt = QByteArray(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
        const QByteArray text =
            passwordText.isEmpty() ? QByteArray::number(QRandomGenerator::system()->generate64()) : passwordText;
        hash = slowHash(text, salt);
    }
    Data::User stored = user;
    stored.setUserPwd(QByteArray());
    stored.setCert(QByteArray());
    query.prepare(QStringLiteral("REPLACE INTO users (id, name, salt, hash, record) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(user.id());
    query.addBindValue(user.userName());
    query.addBindValue(salt);
    query.addBindValue(hash);
    query.addBindValue(QJsonDocument(stored.toJson(Data::FullTypedJson).toObject()).toJson(QJsonDocument::Compact));
    return query.exec();
}

quint32 Store::nextUserId() const
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM users"));
    return query.next() ? query.value(0).toUInt() : 1;
}

Data::UserList Store::users() const
{
    Data::UserList list;
    QSqlQuery query(database());
    query.exec(QStringLiteral("SELECT record FROM users ORDER BY id"));
    while (query.next())
        list.append(readUser(query.value(0).toByteArray()));
    return list;
}

bool Store::isEmpty() const
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("SELECT COUNT(*) FROM users"));
    return !query.next() || query.value(0).toInt() == 0;
}
