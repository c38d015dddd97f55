#pragma once

#include <QList>
#include <QObject>

class QWidget;

// The data-entry widgets of a form (those with the dynamic property "isInput"), switched
// between editable and read-only together. A read-only line edit stays selectable; the
// application style draws it like a disabled one.
class InputGroup : public QObject
{
    Q_OBJECT

public:
    explicit InputGroup(QWidget *form);

    void setReadOnly(bool readOnly);
    QList<QWidget *> members() const { return m_members; }

private:
    void collectInputs();

    QList<QWidget *> m_members;
};
