#pragma once

#include <QObject>

// A decimal spin box takes only its locale's decimal point: in Estonian a typed "205.76" lost its
// point and became 20576.00. A point or a comma typed into one, where the locale uses the other
// and neither is its group separator, is taken as the decimal point. Installed once on the whole
// application.
class DecimalKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;
};
