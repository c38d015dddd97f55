/*
 * Accepts the press, so it does not go on to the parent widget, and emits clicked() without
 * waiting for the release.
 */
#include "client/src/kit/clickablelabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit clicked();
}
