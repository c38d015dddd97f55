/*
 * Sends each message to a single current notifier: the installed one, or a built-in one that opens
 * QMessageBox dialogs. The static helpers only choose the kind, so replacing the instance
 * redirects all three.
 */
#include "client/src/kit/notifier.h"

#include <QMessageBox>

namespace {

class MessageBoxNotifier : public Notifier
{
public:
    void show(Kind kind, QWidget *parent, const QString &title, const QString &text) override
    {
        switch (kind) {
        case Information:
            QMessageBox::information(parent, title, text, QMessageBox::Ok);
            break;
        case Warning:
            QMessageBox::warning(parent, title, text, QMessageBox::Ok);
            break;
        case Critical:
            QMessageBox::critical(parent, title, text, QMessageBox::Ok);
            break;
        }
    }
};

Notifier *s_installed = nullptr;

} // namespace

Notifier::~Notifier() = default;

Notifier *Notifier::instance()
{
    static MessageBoxNotifier boxes;
    // Looked up at each call, so installing or clearing a notifier takes effect from the next
    // message.
    return s_installed ? s_installed : &boxes;
}

void Notifier::setInstance(Notifier *notifier)
{
    // Only the pointer is kept: the notifier must stay alive until another one or null replaces
    // it.
    s_installed = notifier;
}

void Notifier::information(QWidget *parent, const QString &title, const QString &text)
{
    instance()->show(Information, parent, title, text);
}

void Notifier::warning(QWidget *parent, const QString &title, const QString &text)
{
    instance()->show(Warning, parent, title, text);
}

void Notifier::critical(QWidget *parent, const QString &title, const QString &text)
{
    instance()->show(Critical, parent, title, text);
}
