#include "client/src/kit/questions.h"

namespace Questions {

namespace {
Ask &installedAsk()
{
    static Ask ask;
    return ask;
}
} // namespace

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (installedAsk())
        return installedAsk()(parent, title, text, buttons, defaultButton);
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    if (installedAsk()) {
        installedAsk()(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void warn(QWidget *parent, const QString &title, const QString &text, const QString &informative, const QString &details)
{
    if (installedAsk()) {
        installedAsk()(parent, title, QStringList{text, informative, details}.join(QStringLiteral("\n\n")), QMessageBox::Ok,
                    QMessageBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(informative);
    box.setDetailedText(details);
    box.exec();
}

void critical(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    if (installedAsk()) {
        installedAsk()(parent, title, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, QMessageBox::Ok,
                       QMessageBox::Ok);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void setAsk(const Ask &ask)
{
    installedAsk() = ask;
}

} // namespace Questions
