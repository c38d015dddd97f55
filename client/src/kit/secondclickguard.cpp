#include "client/src/kit/secondclickguard.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyleHints>

namespace {
constexpr const char *SecondClickArmedProperty = "secondClickGuardArmed";
} // namespace

SecondClickGuard::SecondClickGuard(QObject *owner, ulong takenAt) : QObject(owner), m_takenAt(takenAt)
{
    owner->setProperty(SecondClickArmedProperty, true);
    qApp->installEventFilter(this);
}

SecondClickGuard::~SecondClickGuard()
{
    qApp->removeEventFilter(this);
}

void SecondClickGuard::arm(QObject *owner, ulong takenAt)
{
    if (owner && !owner->property(SecondClickArmedProperty).toBool())
        new SecondClickGuard(owner, takenAt);
}

bool SecondClickGuard::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!m_swallowing && partOfTheGesture(static_cast<QMouseEvent *>(event)->timestamp())) {
            m_swallowing = true;
            return true;
        }
        if (m_swallowing)
            return true;
        finish();
        return false;
    case QEvent::MouseButtonDblClick:
        m_swallowing = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_swallowing)
            return false;
        finish();
        return true;
    default:
        return false;
    }
}

bool SecondClickGuard::partOfTheGesture(ulong pressedAt) const
{
    return pressedAt >= m_takenAt && pressedAt - m_takenAt < ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void SecondClickGuard::finish()
{
    qApp->removeEventFilter(this);
    parent()->setProperty(SecondClickArmedProperty, false);
    deleteLater();
}
