/*
 * Funnels visits from the link, from loads and from local writes through takeIn into one signal. A
 * single visit is emitted at once, while a list is gathered in m_batch and emitted once at its
 * end. Loads are tracked by request hash, because the same answer can come both through the link's
 * signal and through the future.
 */
#include "client/src/calendar/appointmanager.h"

#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QDebug>

AppointManager::AppointManager(Socket *link, QObject *parent) : QObject(parent)
{
    bind(link);
}

AppointManager *AppointManager::instance()
{
    // The application object owns the relay, so the pointer turns null when that object is
    // destroyed and the next call builds a new one.
    static QPointer<AppointManager> manager;
    if (!manager)
        manager = new AppointManager(Socket::instance(), QCoreApplication::instance());
    else if (manager->m_link != Socket::instance())
        manager->bind(Socket::instance()); // a new run of the application made a new link
    return manager;
}

Socket *AppointManager::link() const
{
    return m_link.data();
}

void AppointManager::bind(Socket *link)
{
    if (m_link)
        disconnect(m_link, nullptr, this, nullptr);
    m_link = link;
    // Hashes noted for the previous link are dropped, so they cannot suppress an answer on the new
    // one.
    m_loads.clear();
    m_arrived.clear();
    if (!link)
        return;
    connect(link, &Socket::received, this, &AppointManager::receiveResponse);
    connect(link, &Socket::receivedAppoint, this, &AppointManager::receiveAppoint);
    connect(link, &Socket::receivedAppointList, this, &AppointManager::receiveAppointList);
}

void AppointManager::takeIn(const Data::Appoint &appoint)
{
    if (appoint.appId() == 0)
        return;
    if (m_inList) {
        // Keyed by id, so a list with visits 7, 3, 7 is announced as 3, 7, with the later copy of
        // 7.
        m_batch.insert(appoint.appId(), appoint);
        return;
    }
    emit appointListChanged(Data::AppointList{appoint});
}

void AppointManager::receiveAppoint(const Data::Appoint &appoint)
{
    takeIn(appoint);
}

void AppointManager::receiveAppointList(const Data::AppointList &list)
{
    m_inList = true;
    for (const Data::Appoint &appoint : list)
        takeIn(appoint);
    // Reset before the signal, as is the batch below, so a slot that calls write gets its visit
    // announced instead of left in a finished batch.
    m_inList = false;
    if (m_batch.isEmpty())
        return;
    const Data::AppointList batch = m_batch.values();
    m_batch.clear();
    emit appointListChanged(batch);
}

// For an own load the first call moves the hash from m_loads to m_arrived and returns true; the
// second removes it and returns false. A hash in neither set returns true.
bool AppointManager::firstArrival(const QByteArray &hash)
{
    if (m_arrived.remove(hash))
        return false;
    if (m_loads.remove(hash))
        m_arrived.insert(hash);
    return true;
}

void AppointManager::receiveResponse(const Data::Response &response)
{
    if (response.type() != Data::AppointListType || !firstArrival(response.hash()))
        return;
    receiveAppointList(response.data().value<Data::AppointList>());
}

Future<Data::AppointList> AppointManager::loadAppointList(const QVariantMap &parameters)
{
    Data::Request request(Data::AppointListType);
    request.setParameters(parameters);
    if (!m_link)
        return Future<Data::AppointList>::ready(Data::AppointList());
    // Noted before sending, so an answer is recognised whichever way it comes first.
    m_loads.insert(request.hash());
    const Future<Data::Response> answer = m_link->send(request, 20000);
    const QByteArray hash = request.hash();
    answer.then(this, [this, hash](const Data::Response &response) {
        if (response.status() != Data::StatusSuccess) {
            // No answer came; one that comes late is announced like anybody else's.
            m_loads.remove(hash);
            return;
        }
        if (firstArrival(response.hash()))
            receiveAppointList(response.data().value<Data::AppointList>());
    });
    // Data that holds no list converts to an empty one, so the caller cannot tell a failed load
    // from a period without visits by the list alone.
    return answer.then([](const Data::Response &response) { return response.data().value<Data::AppointList>(); });
}

Future<Data::AppointList> AppointManager::fetch(const QVariantMap &parameters)
{
    m_lastParameters = parameters;
    return loadAppointList(parameters);
}

Future<Data::Appoint> AppointManager::write(const Data::Appoint &appoint)
{
    if (appoint.appId() == 0)
        qWarning() << "AppointManager does not support inserting of appointments";
    const Data::Response record(Data::AppointType, appoint.toVariant(), QString());
    if (!m_link || !m_link->write(record.toVariant())) {
        // Finished as well as cancelled, so whoever waits on the future is released.
        QFutureInterface<Data::Appoint> cancelled;
        cancelled.reportStarted();
        cancelled.reportCanceled();
        cancelled.reportFinished();
        return Future<Data::Appoint>(cancelled.future());
    }
    takeIn(appoint);
    return Future<Data::Appoint>::ready(appoint);
}
