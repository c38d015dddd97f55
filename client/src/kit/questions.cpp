/*
 * Shows questions, warnings and critical messages, either in a modal QMessageBox or through an
 * installed function that answers in its place. Two such functions are kept, one for plain texts
 * and one for boxes carrying a widget of the caller's. Each call checks them first, and a box is
 * built only when no suitable one is set.
 */
#include "client/src/kit/questions.h"

#include <QGridLayout>
#include <QPushButton>

namespace Questions {

namespace {
// A static inside a function is built at its first use, so an answerer can be set even while other
// statics are still being initialised.
Ask &installedAsk()
{
    static Ask ask;
    return ask;
}

AskWith &installedAskWith()
{
    static AskWith ask;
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
        // Empty parts are joined too: "A", "" and "B" give "A" and "B" with four line breaks
        // between them. critical() instead drops the separator when there are no details.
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

// The widget's own answerer comes first, then the plain one, which gets neither the widget nor the
// OK text, then the box.
QMessageBox::StandardButton askWith(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QWidget *extra, QMessageBox::StandardButtons buttons, const QString &okText)
{
    if (installedAskWith())
        return installedAskWith()(parent, title, text, extra, buttons);
    // With no OK among the buttons, NoButton leaves the choice of default to QMessageBox.
    const QMessageBox::StandardButton defaultButton =
        buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
    if (installedAsk())
        return installedAsk()(parent, title, text, buttons, defaultButton);
    QMessageBox box(icon, title, text, buttons, parent);
    // button() returns null when OK was not asked for.
    if (!okText.isEmpty() && box.button(QMessageBox::Ok))
        box.button(QMessageBox::Ok)->setText(okText);
    if (extra) {
        // QMessageBox lays itself out in a grid; the cell at row 1, column 1 lies below the text.
        // Adding the widget there also makes the box its parent; without a grid the parent is set
        // by hand.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(extra, 1, 1);
        else
            extra->setParent(&box);
        extra->show();
    }
    const auto answer = QMessageBox::StandardButton(box.exec());
    // The caller reads it after the box is gone.
    if (extra) {
        // The box deletes its children when it leaves scope, so the widget is detached first. It
        // ends up with no parent, whatever it had before, and the caller has to delete it.
        extra->hide();
        extra->setParent(nullptr);
    }
    return answer;
}

void setAskWith(const AskWith &ask)
{
    installedAskWith() = ask;
}

} // namespace Questions
