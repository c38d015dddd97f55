#pragma once

#include <QTableView>

// The table of the catalogue and basket tabs: a press on an editable cell (the quantity) opens
// its editor without selecting the row, so the product side bar does not jump.
class MaterialsOrderTableView : public QTableView
{
    Q_OBJECT

public:
    explicit MaterialsOrderTableView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
