#pragma once

#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QObject>

// Speaks for one record on the practice server: watches it, asks for the edit lock, gives it
// back, and reports the lock changes the server announces for it.
class LockObject : public QObject
{
    Q_OBJECT

public:
    // `kind` is the record's request type: 1 appointments, 5 patients.
    explicit LockObject(int kind, QObject *parent = nullptr);
    ~LockObject() override;

    // Starts watching the record; only the first non-zero id counts.
    void setId(uint id);
    // True when the server granted the lock within 1000 ms.
    bool tryLock();
    void releaseLock();
    bool lockedByOther() const { return m_lockedByOther; }

signals:
    void lockStatusChanged(const Data::Response &status);

private slots:
    void parseData(const Data::Response &response);

private:
    Data::Request m_request;
    bool m_lockedByOther = false;
};
