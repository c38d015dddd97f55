#pragma once

#include <QObject>

// Keeps the mouse wheel from changing combo boxes and spin boxes that the user has not
// focused (a page scrolled with the wheel would otherwise change values under the pointer).
// Installed once on the whole application.
class ScrollGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;
};
