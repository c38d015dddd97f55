/*
 * Frames the target by laying this widget over it in the coordinates of the highlight's own
 * parent. The constructor, both setters and the target's resize events all end in place(), which
 * works out the geometry afresh from the target and the margins. The target is held through a
 * QPointer, so place() does nothing once it is gone.
 */
#include "client/src/kit/widgethighlight.h"

#include <QEvent>

WidgetHighlight::WidgetHighlight(QWidget *target, QWidget *parent) : QFrame(parent), m_target(target)
{
    target->installEventFilter(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setColor(QColor(Qt::red));
}

WidgetHighlight::~WidgetHighlight() = default;

void WidgetHighlight::setColor(const QColor &color)
{
    setStyleSheet(QStringLiteral("border: 1.5px solid rgb(%1, %2, %3); border-radius: 5px; background: "
                                 "transparent; opacity: 0.6;")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue()));
    place();
}

void WidgetHighlight::setMargins(int vertical, int horizontal)
{
    m_verticalMargin = vertical;
    m_horizontalMargin = horizontal;
    place();
}

void WidgetHighlight::place()
{
    if (!m_target)
        return;
    // pos() counts from the target's parent, setGeometry() from the highlight's, so differing
    // parents need mapTo(), which requires an ancestor.
    QPoint position = m_target->pos();
    if (QWidget *targetParent = m_target->parentWidget()) {
        if (parentWidget() && targetParent != parentWidget())
            position = targetParent->mapTo(parentWidget(), position);
    }
    // With margins of 5, a 100x20 target at (30, 40) gets a 110x30 frame at (25, 35).
    setGeometry(position.x() - m_horizontalMargin, position.y() - m_verticalMargin,
                m_target->width() + 2 * m_horizontalMargin, m_target->height() + 2 * m_verticalMargin);
}

bool WidgetHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Resize)
        place();
    // False lets the target handle its own events as usual.
    return false;
}
