#pragma once

#include <QComboBox>

// A combo box that reads and selects by one column of its model, for item-view editors whose
// cell holds another column's value than the one shown.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // -1: the combo box's own model column.
    void setDataColumn(int column);
    QVariant currentColumnData() const;
    // Row 0 when no row holds the value.
    void setCurrentColumnData(const QVariant &value);

private:
    int column() const;

    int m_dataColumn = -1;
};
