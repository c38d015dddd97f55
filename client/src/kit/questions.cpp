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

void setAsk(const Ask &ask)
{
    installed() = ask;
}

} // namespace Questions
