#pragma once

#include <QSqlQueryModel>

// The clinic's materials from the local table Materials, a flat list: column 2 the name, the
// columns above 5 flags shown as check states.
class MaterialModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MaterialModel(QObject *parent = nullptr);

    void refresh();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
