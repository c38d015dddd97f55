#pragma once

// The yes/no questions of the windows go through here, so that tests can answer them
// instead of blocking on a modal box.

#include <QMessageBox>

#include <functional>

namespace Questions {

using Ask = std::function<QMessageBox::StandardButton(QWidget *parent, const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)>;

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
// A warning with an OK button; a test's answerer sees it as a question with only OK.
void warn(QWidget *parent, const QString &title, const QString &text);
// A warning with an informative and a detailed text; an answerer sees the three joined by blank
// lines.
void warn(QWidget *parent, const QString &title, const QString &text, const QString &informative, const QString &details);
// A critical box with one OK button and a detailed text (none when empty); an answerer sees the
// text and the details joined by a blank line.
void critical(QWidget *parent, const QString &title, const QString &text, const QString &details);
// An empty function restores the message box.
void setAsk(const Ask &ask);

// A box that shows a widget of the caller's under its text (a list to choose from, a long text to
// read): the caller reads the widget after the answer, which stays the caller's. An OK text names
// the OK button in the caller's words ("Koosta"). A test's answerer gets the widget to select in;
// without one, an answerer of ask() sees it as a question (the widget untouched).
using AskWith = std::function<QMessageBox::StandardButton(QWidget *parent, const QString &title, const QString &text,
                                                          QWidget *extra, QMessageBox::StandardButtons buttons)>;

QMessageBox::StandardButton askWith(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QWidget *extra, QMessageBox::StandardButtons buttons,
                                    const QString &okText = QString());
// An empty function restores the message box.
void setAskWith(const AskWith &ask);

} // namespace Questions
