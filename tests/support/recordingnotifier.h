#pragma once

// Keeps the message boxes a test's windows would show, for the test to read; include only where
// the kit is linked.

#include "client/src/kit/notifier.h"

#include <QList>
#include <QString>

#include <functional>

class RecordingNotifier : public Notifier
{
public:
    struct Box
    {
        Kind kind;
        QString title;
        QString text;
    };
    QList<Box> boxes;
    // Called as each box would show, while the window under it is as the user would see it.
    std::function<void(const Box &box)> shown;

    RecordingNotifier() { Notifier::setInstance(this); }
    ~RecordingNotifier() override
    {
        if (Notifier::instance() == this)
            Notifier::setInstance(nullptr);
    }
    void show(Kind kind, QWidget *, const QString &title, const QString &text) override
    {
        boxes.append({kind, title, text});
        if (shown)
            shown(boxes.last());
    }
};
