#pragma once

#include <QThread>

// The one thread of the process that hosts the watchers of all pending futures.
class FutureWatcherThread : public QThread
{
    Q_OBJECT

public:
    // Created and started on first use, exactly once even when threads race for it.
    static FutureWatcherThread *instance();

protected:
    void run() override;

private:
    FutureWatcherThread() = default;
};
