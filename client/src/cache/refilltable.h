/*
 * Refills a cached table from a response in one transaction: setup runs first, the insert is
 * prepared once, bind fills it for each record, and finishStamped() receives the outcome; an
 * unchanged response skips the fill.
 */
#pragma once

#include "client/src/cache/cachesql.h"
#include "client/src/cache/createtables.h"

#include <QSqlDatabase>
#include <QSqlQuery>

template <typename List, typename Setup, typename Bind>
bool CreateTables::refillStamped(const Data::Response &response, Setup setup, const QString &insert, Bind bind,
                                 const QString &afterFill)
{
    if (isUnchanged(response.data()))
        return finishStamped(response, true);
    QSqlDatabase db = CacheSql::database();
    // One transaction for the whole fill: thousands of rows would otherwise each be a commit.
    db.transaction();
    QSqlQuery query;
    bool ok = setup(query);
    ok = query.prepare(insert) && ok;
    for (const auto &record : response.data().value<List>()) {
        bind(query, record);
        // exec() stands before ok, so one failed row does not keep the later ones from being
        // tried.
        ok = query.exec() && ok;
    }
    if (!afterFill.isEmpty())
        query.exec(afterFill);
    return finishStamped(response, db.commit() && ok);
}
