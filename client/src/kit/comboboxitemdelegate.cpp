/*
 * Edits a cell through a combo box over a separate list model. The list shows one column's display
 * text while the cell's edit role holds the user-role value: opening the editor finds the row with
 * that value, and committing writes the chosen row's value back.
 */
#include "client/src/kit/comboboxitemdelegate.h"

#include <QComboBox>

ComboBoxItemDelegate::ComboBoxItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void ComboBoxItemDelegate::setModel(QAbstractItemModel *model)
{
    m_model = model;
}

void ComboBoxItemDelegate::setModelColumn(int column)
{
    m_column = column;
}

QWidget *ComboBoxItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    if (m_model)
        combo->setModel(m_model);
    combo->setModelColumn(m_column);
    return combo;
}

void ComboBoxItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // findData() searches the combo box's model column, which createEditor() set to m_column;
    // setModelData() reads the same column.
    const int row = combo->findData(index.data(Qt::EditRole), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A value missing from the list leaves the combo box on the row it already had.
    if (row >= 0)
        combo->setCurrentIndex(row);
}

void ComboBoxItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || !m_model) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, m_model->index(combo->currentIndex(), m_column).data(Qt::UserRole), Qt::EditRole);
}
