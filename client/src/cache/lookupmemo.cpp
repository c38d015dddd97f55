/*
 * Answers a code-table statement from the rows kept for it while a LookupMemo lives, and from the
 * database otherwise.
 */
#include "client/src/cache/lookupmemo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

std::optional<QList<QVariantList>> LookupMemo::rows(const QString &sql, const QVariantList &binds, QString *error)
{
    const bool keep = active();
    QString key;
    if (keep) {
        key = sql;
        // The separator keeps bound values apart: "a", "bc" and "ab", "c" would otherwise share
        // one key.
        for (const QVariant &bound : binds)
            key += QChar(0x1f) + bound.toString();
        const auto kept = codeRows().constFind(key);
        if (kept != codeRows().constEnd())
            return *kept;
    }
    QSqlQuery query;
    bool read = false;
    if (binds.isEmpty()) {
        read = query.exec(sql);
    } else {
        query.prepare(sql);
        for (const QVariant &bound : binds)
            query.addBindValue(bound);
        read = query.exec();
    }
    std::optional<QList<QVariantList>> found;
    if (read) {
        found.emplace();
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << query.value(c);
            found->append(row);
        }
    } else if (error) {
        *error = query.lastError().text();
    }
    // A failed read is kept too, as an empty optional, so the statement is not tried again before
    // forget().
    if (keep)
        codeRows().insert(key, found);
    return found;
}
