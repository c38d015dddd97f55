/*
 * Finds the input widgets of a form once, in the constructor, and later switches them together.
 * The form must therefore be complete, with "isInput" set on its widgets, before the group is
 * created; widgets added afterwards are not members. The form is also the group's parent, so it
 * must not be null.
 */
#include "client/src/kit/inputgroup.h"

#include "client/src/link/socket.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <type_traits>

InputGroup::InputGroup(QWidget *form) : QObject(form)
{
    collectInputs();
}

void InputGroup::collectInputs()
{
    // Fields the firm does not collect ("PatientData/noCollectData", names without "input")
    // keep their own state.
    const QStringList notCollected =
        Socket::value("PatientData/noCollectData", Data::FirmLevel, QString()).toStringList();
    auto *form = static_cast<QWidget *>(parent());
    QList<QWidget *> gathered;
    // The argument only carries a type, which is why null pointers are passed below.
    auto gather = [&](auto kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        for (Kind *widget : form->findChildren<Kind *>())
            gathered << widget;
    };
    gather(static_cast<QLineEdit *>(nullptr));
    gather(static_cast<QComboBox *>(nullptr));
    gather(static_cast<QDateEdit *>(nullptr));
    gather(static_cast<QAbstractButton *>(nullptr));
    gather(static_cast<QAbstractSpinBox *>(nullptr));
    gather(static_cast<QTextEdit *>(nullptr));
    gather(static_cast<QPlainTextEdit *>(nullptr));
    gather(static_cast<QTreeWidget *>(nullptr));
    gather(static_cast<QToolButton *>(nullptr));
    gather(static_cast<QPushButton *>(nullptr));
    for (QWidget *widget : qAsConst(gathered)) {
        const QString name = widget->objectName();
        // A widget named "inputCity" is left out when the setting lists "City".
        if (!name.isEmpty() && notCollected.contains(QString(name).remove(QStringLiteral("input"))))
            continue;
        // The searches overlap: a QToolButton is found as a QAbstractButton as well, and a
        // QDateEdit as a QAbstractSpinBox. The check keeps each widget in the list once.
        if (widget->property("isInput").toBool() && !m_members.contains(widget))
            m_members.append(widget);
    }
}

void InputGroup::setReadOnly(bool readOnly)
{
    for (QWidget *widget : qAsConst(m_members)) {
        // These classes have no "readOnly" property, so setting one would change nothing; they are
        // disabled instead.
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QTreeWidget *>(widget))
            widget->setEnabled(!readOnly);
        else
            widget->setProperty("readOnly", readOnly);
    }
}
