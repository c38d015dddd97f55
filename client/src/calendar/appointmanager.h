#pragma once

// Fetches the appointment lists of the shown days (request 2) and hands them to whoever shows
// them; the caller does not wait.

#include "client/lib/future/future.h"
#include "data/records/appoint.h"
#include "data/stream/response.h"

#include <QObject>
#include <QVariantMap>

class AppointManager : public QObject
{
    Q_OBJECT

public:
    explicit AppointManager(QObject *parent = nullptr);

    static AppointManager *instance();

    // "patientFetchType", "fromDate", "toDate" and "doctorId" or "doctors".
    Future<Data::Response> fetch(const QVariantMap &parameters);
    QVariantMap lastParameters() const { return m_lastParameters; }

signals:
    void appointListChanged(const Data::AppointList &list);

private:
    QVariantMap m_lastParameters;
};
