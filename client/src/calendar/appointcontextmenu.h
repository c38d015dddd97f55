#pragma once

// The menu of actions on one visit: its patient card, treatment card, the visit dialog, the
// picture strip, deletion, a message to the patient and a radiology order. It runs the chosen action itself; the
// waiting list may run only its default action.

#include "data/records/appoint.h"

#include <QMenu>

class AppointContextMenu : public QMenu
{
    Q_OBJECT

public:
    enum ActionId { ClientData = 0, ToothCard = 1, Visit = 2, Pictures = 3, Delete = 4, Message = 5, Radiology = 6 };

    AppointContextMenu(const Data::Appoint &appoint, QWidget *parent = nullptr);

    // Runs the menu at a screen position and performs the chosen action.
    QAction *exec(const QPoint &position);
    QAction *runDefaultAction();
    void runAction(int id);
    QAction *actionOf(int id) const;

private:
    QAction *add(int id, const QString &text, const QString &icon);
    QWidget *window() const;

    Data::Appoint m_appoint;
};
