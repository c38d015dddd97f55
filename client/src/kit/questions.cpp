#include "client/src/kit/questions.h"

namespace Questions {

namespace {
Ask &installed()
{
    static Ask ask;
    return ask;
}
} // namespace

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (installed())
        return installed()(parent, title, text, buttons, defaultButton);
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    if (installed()) {
        installed()(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void setAsk(const Ask &ask)
{
    installed() = ask;
}

} // namespace Questions
