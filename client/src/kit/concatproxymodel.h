#pragma once

#include <QAbstractProxyModel>

// Two columns over a flat source: the main column, and several source columns joined into one
// text (first and last name side by side in a combo box). It does not follow source changes.
class ConcatProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit ConcatProxyModel(QObject *parent = nullptr);

    void setMainColumn(int column);
    void setColumns(const QList<int> &columns);
    void setSeparator(const QString &separator);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    int m_mainColumn = 0;
    QList<int> m_columns;
    QString m_separator = QStringLiteral(" ");
};
