#pragma once

// A save whose answer never reaches the client, for one request type of the stand-in: either the
// server takes it and its answer is kept back (`received`), or the request is dropped unread.
// Once such a request has reached the server, the client's wait for it ends as the link's own
// time-out would end it. The yes/no questions asked meanwhile are answered Yes, after the server
// takes requests of the type again, and their texts kept.

#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "tests/support/devserverthread.h"

#include <QTimer>

class DroppedAnswer
{
public:
    QStringList asked;

    DroppedAnswer(DevServerThread &server, Socket &socket, int type, bool received) : m_server(server), m_type(type)
    {
        server.run([type, received](DevServer &stand, Store &) {
            if (received)
                stand.keepNextAnswer(type);
            else
                stand.hold(type);
        });
        m_before = saves();
        m_expire.setInterval(5);
        QObject::connect(&m_expire, &QTimer::timeout, [this, &socket] {
            if (saves() > m_before && !socket.expireWaiting(m_type).isEmpty())
                m_expire.stop();
        });
        m_expire.start();
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked << text;
            m_server.run([type = m_type](DevServer &stand, Store &) { stand.release(type); });
            return QMessageBox::Yes;
        });
    }
    ~DroppedAnswer() { Questions::setAsk({}); }

    // The saves (changes and additions) of the type the server has received since.
    int sent() { return saves() - m_before; }

private:
    int saves()
    {
        int count = 0;
        for (const Data::Request &request : m_server.requests(m_type))
            count += request.action() == Data::ChangeAction || request.action() == Data::AddAction ? 1 : 0;
        return count;
    }

    DevServerThread &m_server;
    int m_type;
    int m_before = 0;
    QTimer m_expire;
};
