#pragma once

#include <QLineEdit>

// A line edit that capitalises the first letter of what the user types (names).
class CapitalLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CapitalLineEdit(QWidget *parent = nullptr);

public slots:
    void setCapital(const QString &text);
};
