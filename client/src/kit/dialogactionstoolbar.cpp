/*
 * Puts a row of push buttons on a tool bar and keeps button and action in step both ways: a click
 * triggers the action, and the action's changed signal has syncButton copy its text, tool tip,
 * enabled state and icon to the button.
 */
#include "client/src/kit/dialogactionstoolbar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>

struct DialogActionsToolBar::Private
{
    QHBoxLayout *layout = nullptr;
    QToolBar *toolBar = nullptr;
};

DialogActionsToolBar::DialogActionsToolBar(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->toolBar = new QToolBar(this);
    d->toolBar->layout()->setContentsMargins(9, 9, 9, 9);
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->addWidget(d->toolBar);
}

DialogActionsToolBar::~DialogActionsToolBar() = default;

QPushButton *DialogActionsToolBar::addAction(QAction *action)
{
    auto *button = new QPushButton(this);
    connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
    // With the button as the context object, the connection ends when the button is destroyed, so
    // the lambda cannot reach a dead one.
    connect(action, &QAction::changed, button, [button, action] { syncButton(button, action); });
    syncButton(button, action);
    d->toolBar->addWidget(button);
    return button;
}

void DialogActionsToolBar::addStretch()
{
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->toolBar->addWidget(spacer);
}

void DialogActionsToolBar::syncButton(QPushButton *button, const QAction *action)
{
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    // The action's own choice, else the application's default.
    if (action->isIconVisibleInMenu())
        button->setIcon(action->icon());
}
