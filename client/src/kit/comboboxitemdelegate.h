#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

// A cell edited by choosing from a list model: the cell holds the chosen row's user-role value.
class ComboBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxItemDelegate(QObject *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    void setModelColumn(int column);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QPointer<QAbstractItemModel> m_model;
    int m_column = 0;
};
