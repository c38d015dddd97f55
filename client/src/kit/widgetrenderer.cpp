/*
 * Walks the widget tree depth first and paints each parent before its children, so children land
 * on top. geometry() is relative to the parent, so each call passes its absolute corner down as
 * the origin for the next level. The private class carries the root and the recursion, and the
 * public class owns it and starts the walk at the origin.
 */
#include "client/src/kit/widgetrenderer.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QTextOption>

class WidgetRendererPrivate
{
public:
    explicit WidgetRendererPrivate(QWidget *root) : root(root) {}

    void renderWidget(const QPoint &parentOrigin, QWidget *widget, QPainter *painter);

    QWidget *root;
};

void WidgetRendererPrivate::renderWidget(const QPoint &parentOrigin, QWidget *widget, QPainter *painter)
{
    // A form that was never shown may have a pending layout; activating it here gives the children
    // their geometry before the recursion reads it.
    if (QLayout *layout = widget->layout())
        layout->activate();
    const QRect rect = widget->geometry().translated(parentOrigin);

    painter->save();
    // QLabel is itself a QFrame, so it has to be tested first.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        painter->setFont(label->font());
        // The label's own alignment and wrapping, so that a form prints as it was designed.
        QTextOption option(label->alignment());
        option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        if (!label->text().isEmpty())
            painter->drawText(QRectF(rect), label->text(), option);
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        if (!pixmap.isNull()) {
            // The picture is capped per direction and never enlarged: 200x80 in a 150x100 label is
            // drawn at 150x80.
            const QRect target(rect.topLeft(),
                               QSize(qMin(pixmap.width(), rect.width()), qMin(pixmap.height(), rect.height())));
            painter->drawPixmap(target, pixmap);
        }
    } else if (qobject_cast<QFrame *>(widget)) {
        // Empty flags leave out DrawChildren; the recursion below paints the children, which would
        // otherwise appear twice.
        widget->render(painter, rect.topLeft(), QRegion(), QWidget::RenderFlags());
    }
    painter->restore();

    const QList<QWidget *> children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        renderWidget(rect.topLeft(), child, painter);
}

WidgetRenderer::WidgetRenderer(QWidget *root) : d(new WidgetRendererPrivate(root)) {}

WidgetRenderer::~WidgetRenderer()
{
    delete d;
}

void WidgetRenderer::render(QPainter *painter)
{
    if (d->root && painter)
        d->renderWidget(QPoint(), d->root, painter);
}
