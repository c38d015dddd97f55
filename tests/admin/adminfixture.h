/*
 * Supplies the settings-page tests with a host that keeps settings by level in memory, a builder
 * for user records, and functions that fill the code tables and the clinic list. The tables are
 * built through QSqlQuery on the default connection, so a test opens its cache database before it
 * calls cacheTables(). LevelHost takes its lock and its current user from FakeHost.
 */
#pragma once

// The settings pages over a throw-away cache: code tables, two clinics and users, and a link
// whose statics answer from an application stand-in with settings by level.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "data/records/clinic.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/fakehost.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

class LevelHost : public FakeHost
{
public:
    // Searches from the asked level down to 0, so the nearest lower level answers: with a value
    // stored at 0 alone, a read at 2 tries 2, 1 and 0 and returns it. An entry at 3 is not seen
    // from 2.
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        for (int l = level; l >= 0; --l) {
            if (stored.contains({l, key}))
                return stored.value({l, key});
        }
        return defaultValue;
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        QMutexLocker lock(&mutex);
        stored.insert({level, key}, value);
    }
    void setUser(qint32 level, quint32 id = 1)
    {
        QMutexLocker lock(&mutex);
        currentUser.setId(id);
        currentUser.setLevel(level);
    }
    QHash<QPair<int, QByteArray>, QVariant> stored;
};

inline Data::User demoUser(quint32 id, const QString &login, const QString &first, const QString &last, qint32 level,
                           const QByteArray &ssid = QByteArray(), const QByteArray &licence = QByteArray())
{
    Data::User user;
    user.setId(id);
    user.setUserName(login);
    user.setFirstName(first);
    user.setLastName(last);
    user.setLevel(level);
    user.setSsid(ssid);
    user.setLicense(licence);
    return user;
}

// Drops the table first, so a second call replaces the rows. The name goes into the SQL text
// because an identifier cannot be bound. Each row needs at least two strings.
inline void codeTable(const QString &name, const QList<QStringList> &rows)
{
    QSqlQuery query;
    query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    query.exec(QStringLiteral("CREATE TABLE %1 (code VARCHAR(5), desc1 VARCHAR(30), desc2 VARCHAR(30))").arg(name));
    query.prepare(QStringLiteral("INSERT INTO %1 VALUES(?, ?, NULL)").arg(name));
    for (const QStringList &row : rows) {
        query.bindValue(0, row.at(0));
        query.bindValue(1, row.at(1));
        query.exec();
    }
}

inline void cacheTables()
{
    codeTable(QStringLiteral("specialities"), {{"E430", "Hambaarst"}, {"E440", "Ortodont"}, {"E450", "Suukirurg"}});
    codeTable(QStringLiteral("appProfiles"), {{"A36", "Suukirurgia"}, {"A66", "Hambaravi"}, {"A68", "Ortodontia"}});
    codeTable(QStringLiteral("appGroupTags"), {{"1", "Lapsed"}, {"2", "Täiskasvanud"}});
    Data::ClinicList clinics;
    for (quint16 id : {1, 2, 3}) {
        Data::Clinic clinic;
        clinic.setId(id);
        clinic.setName(QStringLiteral("Kliinik %1").arg(id));
        clinics << clinic;
    }
    ClinicListModel::setClinics(QVariant::fromValue(clinics));
}
