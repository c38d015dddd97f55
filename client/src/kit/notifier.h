#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can answer them instead
// of blocking on a modal box.
class Notifier
{
public:
    enum Kind { Information, Warning, Critical };

    virtual ~Notifier();
    virtual void show(Kind kind, QWidget *parent, const QString &title, const QString &text) = 0;

    // The installed notifier; message boxes when none was installed.
    static Notifier *instance();
    // Not owned; null restores the message boxes.
    static void setInstance(Notifier *notifier);

    static void information(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void critical(QWidget *parent, const QString &title, const QString &text);
};
