/*
 * Shows a notice over a parent widget and keeps it positioned as the parent resizes. The
 * constructor starts watching the parent's events; place() then runs on showing, on a parent
 * resize and when the placement changes while visible. Either the timer or a click on the action
 * label hides the toast and schedules its deletion, so it must live on the heap and callers must
 * not rely on a kept pointer.
 */
#include "client/src/kit/toastwidget.h"

#include "client/src/kit/clickablelabel.h"
#include "ui_toastwidget.h"

#include <QEvent>
#include <QTimer>

struct ToastWidget::Private
{
    Ui::Toast ui;
    QTimer hideTimer;
    Qt::Alignment placement = Qt::AlignTop | Qt::AlignHCenter;
};

ToastWidget::ToastWidget(QWidget *parent) : QWidget(parent), d(new Private)
{
    d->ui.setupUi(this);
    d->ui.actionSep->hide();
    d->ui.action->hide();
    d->hideTimer.setSingleShot(true);
    connect(&d->hideTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(&d->hideTimer, &QTimer::timeout, this, &QObject::deleteLater);
    // Slots run in connection order, so directly connected listeners of action() run before the
    // toast is hidden.
    connect(d->ui.action, &ClickableLabel::clicked, this, &ToastWidget::action);
    connect(d->ui.action, &ClickableLabel::clicked, this, &QWidget::hide);
    connect(d->ui.action, &ClickableLabel::clicked, this, &QObject::deleteLater);
    if (parent)
        parent->installEventFilter(this);
}

ToastWidget::~ToastWidget() = default;

void ToastWidget::setText(const QString &text) { d->ui.text->setText(text); }

// Calling it again restarts the countdown.
void ToastWidget::hideAfter(int msec) { d->hideTimer.start(msec); }

void ToastWidget::setPlacement(Qt::Alignment placement)
{
    d->placement = placement;
    if (isVisible())
        place();
}

ToastWidget *ToastWidget::showMessage(QWidget *parent, const QString &text, int msec)
{
    auto *toast = new ToastWidget(parent);
    toast->setText(text);
    toast->hideAfter(msec);
    toast->show();
    return toast;
}

void ToastWidget::place()
{
    adjustSize();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Only this exact pair selects the corner; other alignments give the top centre, where a toast
    // 200 wide in a parent 800 wide gets x = 300.
    if (d->placement == (Qt::AlignBottom | Qt::AlignRight))
        move(parent->width() - width() - 15, parent->height() - height() - 15);
    else
        move(parent->width() / 2 - width() / 2, 15);
}

bool ToastWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void ToastWidget::showEvent(QShowEvent *event)
{
    place();
    QWidget::showEvent(event);
}
