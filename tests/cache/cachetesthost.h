/*
 * Records what the cache code asks of its host and gives tests direct SQL access to the tables it
 * wrote. FakeCacheHost answers from public members that a test fills beforehand, and appends
 * requests, status texts and model answers to lists the test reads afterwards. CacheDatabase
 * registers an SQLite file as Qt's default connection, so the code under test and the static query
 * helpers meet there without passing a handle. One CacheDatabase may therefore exist at a time,
 * and it must be created before anything that queries.
 */
#pragma once

// A stand-in for the application around the local cache, and a throw-away cache database on
// Qt's default connection.

#include "client/src/cache/cachehost.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class FakeCacheHost : public CacheHost
{
public:
    QVariant setting(const QString &key, const QVariant &defaultValue) const override
    {
        return settings.value(key, defaultValue);
    }
    void setSetting(const QString &key, const QVariant &value) override { settings.insert(key, value); }
    Data::User user() const override { return currentUser; }
    QByteArray database() const override { return currentDatabase; }
    Socket *link() override { return linkObject; }
    bool write(const QVariant &message) override
    {
        // A variant that holds no Data::Request still adds an entry, a default-constructed one, so
        // the list length equals the number of calls.
        written.append(message.value<Data::Request>());
        return true;
    }
    void showStatus(const QString &text, bool error) override { statuses.append({text, error}); }
    void applyModelAnswer(const Data::Response &response) override { modelAnswers.append(response); }

    QVariantMap settings;
    Data::User currentUser;
    QByteArray currentDatabase = "demo";
    Socket *linkObject = nullptr;
    QList<Data::Request> written;
    QList<QPair<QString, bool>> statuses;
    QList<Data::Response> modelAnswers;
};

// The cache file in a temporary folder, opened the way the application opens it.
struct CacheDatabase
{
    QTemporaryDir dir;
    QString file;

    CacheDatabase() : file(dir.filePath(QStringLiteral("cache.db"))) { open(); }
    // The destructor body runs before the members are destroyed, so the file is closed before
    // QTemporaryDir deletes its folder.
    ~CacheDatabase() { close(); }

    // `options`: the driver's connect options, e.g. "QSQLITE_BUSY_TIMEOUT=0".
    void open(const QString &options = QString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(file);
        db.setConnectOptions(options);
        db.open();
        QSqlQuery query;
        query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    }
    void close()
    {
        {
            // The handle lives in its own block: removeDatabase() warns that the connection is
            // still in use while a QSqlDatabase copy exists.
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    void reopen(const QString &options = QString())
    {
        close();
        open(options);
    }

    static QVariant scalar(const QString &sql)
    {
        QSqlQuery query;
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }
    static bool exec(const QString &sql)
    {
        QSqlQuery query;
        return query.exec(sql);
    }
    static bool hasTable(const QString &name)
    {
        QSqlQuery query;
        // Temporary tables are listed in sqlite_temp_master, the others in sqlite_master. Both
        // also list indexes, so an index name is found too.
        query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? UNION ALL "
                                     "SELECT 1 FROM sqlite_temp_master WHERE name = ?"));
        query.addBindValue(name);
        query.addBindValue(name);
        return query.exec() && query.next();
    }
    static QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        QSqlQuery query;
        // A failed statement and one without rows both give an empty list.
        if (!query.exec(sql))
            return out;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            out << row;
        }
        return out;
    }
};

inline Data::Response answer(int type, const QVariant &data, const QDateTime &stamp = QDateTime(), int status = 4)
{
    Data::Response response(type, data);
    response.setStatus(status);
    response.setTimestamp(stamp);
    return response;
}
