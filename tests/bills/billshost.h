#pragma once

// The link's statics answer from a stand-in application whose firm-wide settings, user and
// server time a bills test sets.

#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"

class BillsHost : public FakeHost
{
public:
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        QMutexLocker lock(&mutex);
        return level == 0 && firmSettings.contains(key) ? firmSettings.value(key) : defaultValue;
    }

    void setUserLevel(qint32 level, quint32 id = 7)
    {
        QMutexLocker lock(&mutex);
        currentUser.setLevel(level);
        currentUser.setId(id);
    }

    void setFirm(const QByteArray &key, const QVariant &value)
    {
        QMutexLocker lock(&mutex);
        firmSettings.insert(key, value);
    }

    QHash<QByteArray, QVariant> firmSettings;
};
