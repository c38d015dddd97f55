/*
 * Keeps settings in three in-memory levels behind one mutex and joins them with a cache database,
 * a socket and a model, so that a test gets a working set from one object. Reads fall back from
 * the asked level towards 0, while a write touches a single level. Tests seed values through set,
 * which leaves the write counter alone, so the counter shows just what arrived through setValue.
 */
#pragma once

// The calendar over a throw-away cache: the link's statics answer from a stand-in application
// whose settings (by level, with the fall-back from the user's to the firm's), user, clinic and
// server time the test sets.

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/fakehost.h"

#include <QSqlQuery>
#include <memory>

class CalendarHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        // A key stored only at level 0 and asked for at level 2 is found on the third step. A
        // stored null counts as absent, so the search goes on below it.
        for (int l = level; l >= 0; --l) {
            const QVariant stored = levels[l].value(key);
            if (stored.isValid() && !stored.isNull())
                return stored;
        }
        return defaultValue;
    }
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        QMutexLocker lock(&mutex);
        // Out-of-range levels are clamped: 5 writes to level 2, -1 to level 0.
        levels[qBound(0, level, 2)].insert(key, value);
        ++writes;
    }
    QVariantMap values(int level, const QString &key) const override
    {
        QMutexLocker lock(&mutex);
        QVariantMap found;
        const QHash<QByteArray, QVariant> &stored = levels[qBound(0, level, 2)];
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            // Matches the text anywhere in the key, so an empty one returns the whole level. Lower
            // levels are not consulted.
            if (QString::fromUtf8(it.key()).contains(key))
                found.insert(QString::fromUtf8(it.key()), it.value());
        }
        return found;
    }
    void set(const QByteArray &key, const QVariant &value, int level = 0)
    {
        QMutexLocker lock(&mutex);
        levels[level].insert(key, value);
    }

    QHash<QByteArray, QVariant> levels[3];
    int writes = 0;
};

// Member order matters: the socket takes the host's address, so the host is built before it and
// destroyed after it. The model is built before the constructor body sets user, clinic and time.
struct CalendarFixture
{
    CacheDatabase cache;
    CalendarHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};

    CalendarFixture()
    {
        Data::User user;
        user.setId(2);
        user.setLevel(Data::User::DoctorLevel);
        host.currentUser = user;
        Data::Clinic clinic;
        clinic.setId(2);
        host.currentClinic = clinic;
        host.serverTime = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    }

    // The status table: code, name, colour, group.
    static void statusTable()
    {
        // The number equals the count of values after the code: 4 here, 1 for the pairs below. The
        // constructor doesn't fill these tables, so a test that needs them calls this itself.
        ModelFixture::codeTable(QStringLiteral("appStatus"), 4,
                                {{0, "1", "Ootel", "#C0C0C0", "1"},
                                 {1, "1", "Broneeritud", "#F9F9C1", "1"},
                                 {2, "1", "Aktiivne", "#9FD4A3", "2"},
                                 {7, "2", "Ei ilmunud", "#F4A6A6", "3"}});
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}, {"A68", "Ortodontia"}});
    }
};
