#include "client/lib/future/localwait.h"

#include <QEvent>
#include <QThread>
#include <QTimer>

LocalWait::LocalWait(QObject *context)
{
    if (!context)
        return;
    connect(context, &QObject::destroyed, this, [this] {
        m_contextGone = true;
        m_loop.quit();
    });
    for (QObject *object = context; object; object = object->parent()) {
        // A filter sees only the events of its own thread's objects.
        if (object->thread() != thread())
            break;
        object->installEventFilter(this);
        m_guarded << object;
    }
}

LocalWait::~LocalWait()
{
    for (const QPointer<QObject> &object : qAsConst(m_guarded)) {
        if (object)
            object->removeEventFilter(this);
    }
    // Deletions asked for during the wait happen now, in the caller's turn of the event loop.
    for (const QPointer<QObject> &object : qAsConst(m_heldBack)) {
        if (object)
            object->deleteLater();
    }
}

LocalWait::Outcome LocalWait::exec(int limitMs, QEventLoop::ProcessEventsFlags flags)
{
    bool timedOut = false;
    if (!m_quit && !m_contextGone) {
        QTimer limit;
        if (limitMs >= 0) {
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, &m_loop, [this, &timedOut] {
                timedOut = true;
                m_loop.quit();
            });
            limit.start(limitMs);
        }
        m_running = true;
        m_loop.exec(flags);
        m_running = false;
    }
    // Released here and not only at the end of this object's life: the caller may go on to
    // wait again (a dialog's exec) before it lets go of the wait.
    for (const QPointer<QObject> &object : qAsConst(m_heldBack)) {
        if (object)
            object->deleteLater();
    }
    m_heldBack.clear();
    if (m_contextGone)
        return ContextGone;
    if (m_quit)
        return Ended;
    return timedOut ? TimedOut : Ended;
}

void LocalWait::quit()
{
    m_quit = true;
    m_loop.quit();
}

bool LocalWait::eventFilter(QObject *watched, QEvent *event)
{
    if (m_running && event->type() == QEvent::DeferredDelete) {
        if (!m_heldBack.contains(watched))
            m_heldBack << watched;
        return true;
    }
    return QObject::eventFilter(watched, event);
}
