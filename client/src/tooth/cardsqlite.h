#pragma once

// The card's long answers and chart reads go to the cache's SQLite connection directly: through
// Qt's driver, the bookkeeping of every bound and read value (a placeholder name made and looked
// up per value bound, a variant per value read) cost about as much as SQLite's own work on the
// rows.

#include "client/src/cache/cachesql.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace CardSqlite {

// The cache's connection as SQLite's own handle, when the program may use it: only while Qt's
// driver runs on the very library the program links (a driver carrying its own copy would be
// handed our calls on its handle). None otherwise, and the card then reads and writes through
// Qt's driver, which gives the same rows.
sqlite3 *cacheHandle();

// Whether Qt's driver of the cache and the program share one SQLite library; checked once a
// process, from the driver's own library, and said once in the log when they do not.
bool sharesLibrary();

// Lets a test take Qt's path whatever the libraries are.
void setDirectPathAllowed(bool allowed);

// A statement prepared once on the cache's connection. Values are stored as Qt's SQLite driver
// stores them (the same storage class and text for each kind of value), so that the rows read
// back alike whichever way they were written. A text is bound without a copy: the value must
// live until the statement ran. Without a handle (`cacheHandle` gave none), the same statement
// runs through Qt's driver.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql) : m_db(db)
    {
        if (!m_db) {
            m_qt.reset(new QSqlQuery(CacheSql::database()));
            m_qt->setForwardOnly(true);
            m_qtPrepared = m_qt->prepare(sql);
            return;
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_qt ? m_qtPrepared : m_statement != nullptr; }

    // `index` counts from 0.
    void bind(int index, const QVariant &value)
    {
        if (m_qt) {
            m_qt->bindValue(index, value);
            return;
        }
        const int at = index + 1;
        if (value.isNull()) {
            sqlite3_bind_null(m_statement, at);
            return;
        }
        switch (value.userType()) {
        case QMetaType::QByteArray: {
            const auto *bytes = static_cast<const QByteArray *>(value.constData());
            sqlite3_bind_blob(m_statement, at, bytes->constData(), bytes->size(), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int(m_statement, at, value.toInt());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_statement, at, value.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            sqlite3_bind_int64(m_statement, at, value.toLongLong());
            break;
        case QMetaType::QString: {
            const auto *text = static_cast<const QString *>(value.constData());
            sqlite3_bind_text16(m_statement, at, text->utf16(), text->size() * int(sizeof(QChar)), SQLITE_STATIC);
            break;
        }
        case QMetaType::QDateTime:
            bindCopy(at, value.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QTime:
            bindCopy(at, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            break;
        default:
            bindCopy(at, value.toString());
            break;
        }
    }

    // Runs the statement once and makes it ready for the next values (every value is bound again
    // before it runs again).
    bool exec()
    {
        if (m_qt)
            return m_qt->exec();
        const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        return done;
    }

    // The next row of a query; false at its end and on a failure (`failed`). `finish` makes the
    // statement ready for the next values.
    bool next()
    {
        if (m_qt) {
            if (!m_qtRan) {
                m_qtRan = true;
                m_failed = !m_qt->exec();
                if (m_failed)
                    return false;
            }
            return m_qt->next();
        }
        const int result = sqlite3_step(m_statement);
        m_failed = result != SQLITE_ROW && result != SQLITE_DONE;
        return result == SQLITE_ROW;
    }
    bool failed() const { return m_failed; }
    void finish()
    {
        if (m_qt) {
            m_qt->finish();
            m_qtRan = false;
            return;
        }
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    int intAt(int column) const { return m_qt ? m_qt->value(column).toInt() : sqlite3_column_int(m_statement, column); }
    qint64 int64At(int column) const
    {
        return m_qt ? m_qt->value(column).toLongLong() : sqlite3_column_int64(m_statement, column);
    }
    // The column's text; a null text for NULL.
    QString textAt(int column) const
    {
        if (m_qt) {
            const QVariant value = m_qt->value(column);
            return value.isNull() ? QString() : value.toString();
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
    }
    // The column's text as UTF-8, not copied on SQLite's own path: valid until the next row.
    QByteArray rawTextAt(int column) const
    {
        if (m_qt)
            return m_qt->value(column).toString().toUtf8();
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArray::fromRawData(text, sqlite3_column_bytes(m_statement, column));
    }

    qint64 lastInsertId() const { return m_qt ? m_qt->lastInsertId().toLongLong() : sqlite3_last_insert_rowid(m_db); }

    // Names the builder and carries SQLite's error; never the bound values (personal data).
    void logFailed(const char *function) const
    {
        if (m_qt)
            qDebug("%s %s", function, qPrintable(m_qt->lastError().text()));
        else
            qDebug("%s %s", function, sqlite3_errmsg(m_db));
    }

private:
    void bindCopy(int at, const QString &text)
    {
        sqlite3_bind_text16(m_statement, at, text.utf16(), text.size() * int(sizeof(QChar)), SQLITE_TRANSIENT);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    std::unique_ptr<QSqlQuery> m_qt;
    bool m_qtPrepared = false;
    bool m_qtRan = false;
    bool m_failed = false;
};

} // namespace CardSqlite
