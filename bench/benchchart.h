#pragma once

// What the chart benchmarks share: the demo tooth-action catalogue in an in-memory cache, and
// the median of repeated timings.

#include "client/src/chart/sharedtoothdata.h"
#include "data/core/registry.h"
#include "devserver/toothcatalogue.h"

#include <QElapsedTimer>
#include <QRectF>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

inline void fillDemoCatalogue()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE toothActions (`actionGroupID` UTINYINT(2), `actionID` UTINYINT(2), `name` VARCHAR(50), "
                              "`desc` VARCHAR(50), `color` CHAR(7), `image` CHAR(20), `rhk` UINT(6), `hidden` UTINYINT(1), "
                              "`order` UTINYINT(2), `menuId` UTINYINT(1))"));
    query.exec(QStringLiteral("CREATE TABLE toothActionGroups (`code` VARCHAR(5), `desc1` TEXT, `desc2` TEXT, `desc3` TEXT)"));
    query.prepare(QStringLiteral("INSERT INTO toothActions VALUES(?,?,?,?,?,?,?,?,?,?)"));
    for (const Data::ToothActions &a : demoToothActions()) {
        for (const QVariant &v : {QVariant(a.actionGroup()), QVariant(a.actionId()), QVariant(a.name()), QVariant(a.desc()),
                                  QVariant(QString::fromLatin1(a.color())), QVariant(a.image()), QVariant(a.rhk()),
                                  QVariant(0), QVariant(a.order()), QVariant(a.menuId())})
            query.addBindValue(v);
        query.exec();
    }
    query.prepare(QStringLiteral("INSERT INTO toothActionGroups VALUES(?,?,?,?)"));
    for (const QStringList &row : demoToothActionGroups()) {
        for (const QString &cell : row)
            query.addBindValue(cell);
        query.exec();
    }
}

template <class F>
inline double median(int runs, F f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}


// The catalogue in the cache and the charts' shared instance read from it.
inline void prepareChartBench()
{
    Data::registerTypes();
    fillDemoCatalogue();
    SharedToothData::instance();
}

// One element of the tooth document drawn by id into a rectangle, as a chart draws it.
struct Element
{
    QString id;
    QRectF rect;
};
