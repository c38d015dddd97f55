/*
 * Turns a typed point or comma into the locale's decimal point in a decimal spin box. It sends a
 * new key press to the same widget and swallows the original; the new one already carries the
 * decimal point, so the filter lets it through.
 */
#include "client/src/kit/decimalkeys.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>

bool DecimalKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    if (typed != QLatin1String(".") && typed != QLatin1String(","))
        return false;
    auto *spin = qobject_cast<QDoubleSpinBox *>(watched);
    // The watched object can be the box or the line edit inside it.
    if (!spin)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            spin = qobject_cast<QDoubleSpinBox *>(edit->parentWidget());
    if (!spin || spin->decimals() == 0)
        return false;
    const QLocale locale = spin->locale();
    const QString point = locale.decimalPoint();
    // In a German locale a typed point stays, since it separates groups there.
    if (typed == point || typed == QString(locale.groupSeparator()))
        return false;
    QKeyEvent asPoint(QEvent::KeyPress, point == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_Period, key->modifiers(),
                      point, key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(watched, &asPoint);
    return true;
}
