#pragma once

#include <QWidget>

// The goods search box of the main window: a line edit completing from the goods price list.
class FindProduct : public QWidget
{
    Q_OBJECT

public:
    explicit FindProduct(QWidget *parent = nullptr);
};
