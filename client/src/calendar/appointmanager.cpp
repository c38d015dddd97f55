#include "client/src/calendar/appointmanager.h"

#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QPointer>

AppointManager::AppointManager(QObject *parent) : QObject(parent) {}

AppointManager *AppointManager::instance()
{
    static QPointer<AppointManager> manager;
    if (!manager)
        manager = new AppointManager(QCoreApplication::instance());
    return manager;
}

Future<Data::Response> AppointManager::fetch(const QVariantMap &parameters)
{
    m_lastParameters = parameters;
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<Data::Response>();
    Data::Request request(Data::AppointListType);
    request.setParameters(parameters);
    Future<Data::Response> future = socket->send(request, 20000);
    future.then(this, [this](const Data::Response &response) {
        if (response.status() == Data::StatusSuccess)
            emit appointListChanged(response.data().value<Data::AppointList>());
    });
    return future;
}
