#pragma once

// The one relay through which every change of a visit reaches the views: visits and lists the
// server pushes, visits saved here (write) and lists loaded here (loadAppointList) all end in
// appointListChanged. It keeps no cache that others read: a list is held only while it is
// being taken in.

#include "client/lib/future/future.h"
#include "data/records/appoint.h"
#include "data/stream/response.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

class Socket;

class AppointManager : public QObject
{
    Q_OBJECT

public:
    // A relay over one link; tests build one over a second link.
    explicit AppointManager(Socket *link, QObject *parent = nullptr);

    // The relay of the program's link (Socket::instance), made on first use.
    static AppointManager *instance();
    // The link this relay writes to and loads from.
    Socket *link() const;

    // Request 2 with the map as its whole parameter map; the list comes back through the
    // future and is announced once.
    Future<Data::AppointList> loadAppointList(const QVariantMap &parameters);
    // The main window's load of the shown days: "patientFetchType", "fromDate", "toDate" and
    // "doctorId" or "doctors".
    Future<Data::AppointList> fetch(const QVariantMap &parameters);
    QVariantMap lastParameters() const { return m_lastParameters; }

    // Sends a changed visit (a type-1 record, no answer awaited). Sent: announced at once and the
    // future holds the visit; the server's push of the stored visit follows and wins. Not sent
    // (no link): nothing is announced and the future is cancelled, so the caller keeps its state
    // and tells the user.
    Future<Data::Appoint> write(const Data::Appoint &appoint);

public slots:
    void receiveResponse(const Data::Response &response);
    void receiveAppoint(const Data::Appoint &appoint);
    void receiveAppointList(const Data::AppointList &list);

signals:
    void appointListChanged(const Data::AppointList &list);

private:
    void bind(Socket *link);
    void takeIn(const Data::Appoint &appoint);
    // Whether a type-2 answer is taken in: a load of this relay arrives twice (its future and
    // the link's announcement), and only the first counts.
    bool firstArrival(const QByteArray &hash);

    QPointer<Socket> m_link;
    QMap<quint32, Data::Appoint> m_batch;
    bool m_inList = false;
    QSet<QByteArray> m_loads;   // this relay's loads not yet arrived
    QSet<QByteArray> m_arrived; // arrived by one way, awaited by the other
    QVariantMap m_lastParameters;
};
