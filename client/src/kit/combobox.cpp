/*
 * Finds and reads rows by the display-role value of one column under the combo box's root index,
 * using the model column while the data column is -1.
 */
#include "client/src/kit/combobox.h"

#include <QAbstractItemModel>

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent) {}

void ComboBox::setDataColumn(int column) { m_dataColumn = column; }

int ComboBox::column() const { return m_dataColumn == -1 ? modelColumn() : m_dataColumn; }

QVariant ComboBox::currentColumnData() const
{
    return model()->index(currentIndex(), column(), rootModelIndex()).data(Qt::DisplayRole);
}

void ComboBox::setCurrentColumnData(const QVariant &value)
{
    const QAbstractItemModel *m = model();
    const int rows = m->rowCount(rootModelIndex());
    for (int row = 0; row < rows; ++row) {
        // When several rows hold the value, the first one is selected.
        if (m->index(row, column(), rootModelIndex()).data(Qt::DisplayRole) == value) {
            setCurrentIndex(row);
            return;
        }
    }
    setCurrentIndex(0);
}
