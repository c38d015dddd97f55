#pragma once

// Two fixtures of a save whose answer is lost. DroppedAnswer: a save whose answer never reaches
// the client, for one request type of the stand-in: either the
// server takes the first save and its answer is kept back (`received`), or the saves are dropped
// unread. Requests of the type that only read are answered all along: a save's re-read may be of
// its own type. Once such a save has reached the server, the client's wait for it ends as the
// link's own time-out would end it. The yes/no questions asked meanwhile are answered Yes and
// their texts kept; one asked after a dropped save, once the server takes saves again.

#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "tests/support/devserverthread.h"

#include <QAtomicInt>
#include <QTimer>

#include <functional>

#include <memory>

class DroppedAnswer
{
public:
    QStringList asked;

    DroppedAnswer(DevServerThread &server, Socket &socket, int type, bool received) : m_server(server), m_type(type), m_received(received)
    {
        auto dropping = std::make_shared<QAtomicInt>(1);
        m_dropping = dropping;
        server.run([type, received, dropping](DevServer &stand, Store &) {
            DevServer *self = &stand;
            const DevServer::Handler earlier = stand.takeOver(type);
            stand.setHandler(type, [self, earlier, type, received, dropping](ServerSession *session, const Data::Request &request) {
                const bool save = request.action() == Data::ChangeAction || request.action() == Data::AddAction;
                if (save && received && dropping->testAndSetOrdered(1, 0))
                    self->keepNextAnswer(type);
                else if (save && !received && dropping->loadAcquire() != 0)
                    return;
                if (earlier)
                    earlier(session, request);
            }, stand.accessOf(type));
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
            // A question after the dropped save: the server takes saves again.
            if (!m_received && sent() > 0)
                m_dropping->storeRelease(0);
            return QMessageBox::Yes;
        });
    }
    ~DroppedAnswer()
    {
        m_dropping->storeRelease(0);
        Questions::setAsk({});
    }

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
    bool m_received;
    std::shared_ptr<QAtomicInt> m_dropping;
    int m_before = 0;
    QTimer m_expire;
};

// One save of a type (the `store`-th from now, from 0) is kept by the server and its answer lost,
// and so are the requests of the type its outcome is read again by (the same type or another)
// that only read, from then until `release`: each wait for them ends as the link's own time-out
// would end it. `applied` counts the saves the server's handler ran: a save answered from the
// server's memory of it is none.
class LostAnswerAndReread
{
public:
    LostAnswerAndReread(DevServerThread &server, Socket &socket, int saveType, int readType, int store = 0)
        : m_types{saveType, readType}
    {
        auto state = m_state;
        server.run([state, store, saveType, readType](DevServer &stand, Store &) {
            DevServer *self = &stand;
            const auto isSave = [](const Data::Request &request) {
                return request.action() == Data::AddAction || request.action() == Data::ChangeAction;
            };
            const DevServer::Handler saves = stand.takeOver(saveType);
            stand.setHandler(saveType, [=](ServerSession *session, const Data::Request &request) {
                if (!isSave(request)) {
                    if (saveType == readType && state->dropping.loadAcquire() != 0) {
                        state->lost.ref();
                        return;
                    }
                } else {
                    if (state->saves.fetchAndAddOrdered(1) == store) {
                        self->keepNextAnswer(saveType);
                        state->dropping.storeRelease(1);
                        state->lost.ref();
                    }
                    state->applied.ref();
                }
                saves(session, request);
            }, stand.accessOf(saveType));
            if (readType == saveType)
                return;
            const DevServer::Handler reads = stand.takeOver(readType);
            stand.setHandler(readType, [=](ServerSession *session, const Data::Request &request) {
                if (state->dropping.loadAcquire() != 0) {
                    state->lost.ref();
                    return;
                }
                reads(session, request);
            }, stand.accessOf(readType));
        });
        m_expire.setInterval(5);
        QObject::connect(&m_expire, &QTimer::timeout, [this, &socket] {
            for (int type : m_types) {
                if (m_state->lost.loadAcquire() > m_expired && !socket.expireWaiting(type).isEmpty())
                    ++m_expired;
            }
        });
        m_expire.start();
    }
    ~LostAnswerAndReread() { release(); }

    void release() { m_state->dropping.storeRelease(0); }
    int applied() const { return m_state->applied.loadAcquire(); }

private:
    struct State
    {
        QAtomicInt saves;
        QAtomicInt applied;
        QAtomicInt dropping;
        QAtomicInt lost;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QList<int> m_types;
    int m_expired = 0;
    QTimer m_expire;
};

// The first save of a type from now is stored by the server and its answer lost; just after it,
// another workstation stores a record alike (`alike`, run on the server's thread once the save is
// in: the same content for the same patient or bill). The client's wait for the save ends as the
// link's own time-out would end it. The yes/no questions asked meanwhile are answered Yes and
// their texts kept.
class LostAnswerBesideAlike
{
public:
    QStringList asked;

    LostAnswerBesideAlike(DevServerThread &server, Socket &socket, int type, std::function<void(DevServer &)> alike)
        : m_type(type)
    {
        auto state = m_state;
        server.run([type, alike, state](DevServer &stand, Store &) {
            DevServer *self = &stand;
            const DevServer::Handler earlier = stand.takeOver(type);
            stand.setHandler(type, [self, earlier, type, alike, state](ServerSession *session, const Data::Request &request) {
                const bool save = request.action() == Data::ChangeAction || request.action() == Data::AddAction;
                const bool first = save && state->testAndSetOrdered(0, 1);
                if (first)
                    self->keepNextAnswer(type);
                if (earlier)
                    earlier(session, request);
                if (first) {
                    alike(*self);
                    state->storeRelease(2);
                }
            }, stand.accessOf(type));
        });
        m_expire.setInterval(5);
        QObject::connect(&m_expire, &QTimer::timeout, [this, &socket] {
            if (m_state->loadAcquire() == 2 && !socket.expireWaiting(m_type).isEmpty())
                m_expire.stop();
        });
        m_expire.start();
        Questions::setAsk([this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
            asked << text;
            return QMessageBox::Yes;
        });
    }
    ~LostAnswerBesideAlike() { Questions::setAsk({}); }

private:
    int m_type;
    // 0: waiting for the save, 1: the save in, 2: the record alike stored too.
    std::shared_ptr<QAtomicInt> m_state = std::make_shared<QAtomicInt>(0);
    QTimer m_expire;
};
