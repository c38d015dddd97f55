/*
 * Upper-cases the first character after each user edit; setText() emits no textEdited, so the slot
 * does not trigger itself.
 */
#include "client/src/kit/capitallineedit.h"

CapitalLineEdit::CapitalLineEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &CapitalLineEdit::setCapital);
}

void CapitalLineEdit::setCapital(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString first = text.left(1).toUpper();
    if (first == text.left(1))
        return;
    // setText() moves the cursor to the end, so its place is kept for an edit made at the start.
    const int cursor = cursorPosition();
    setText(first + text.mid(1));
    setCursorPosition(cursor);
}
