#pragma once

// The shared models over a throw-away cache: the link's statics answer from a stand-in
// application whose firm-wide settings, user, clinic and server time the test sets.

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

class SettingsHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        return level == 0 && firmSettings.contains(key) ? firmSettings.value(key) : defaultValue;
    }

    QHash<QByteArray, QVariant> firmSettings;
};

struct ModelFixture
{
    CacheDatabase cache;
    SettingsHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};

    // Rows of a code table of the request-24 package (code, desc1, ...).
    static void codeTable(const QString &name, int descColumns, const QList<QVariantList> &rows)
    {
        QStringList columns{QStringLiteral("code VARCHAR(5)")};
        QStringList marks{QStringLiteral("?")};
        for (int i = 1; i <= descColumns; ++i) {
            columns << QStringLiteral("desc%1 VARCHAR(30)").arg(i);
            marks << QStringLiteral("?");
        }
        QSqlQuery query;
        query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QLatin1Char(',')))));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(name, marks.join(QLatin1Char(',')))));
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                query.bindValue(i, row.at(i));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }
};
