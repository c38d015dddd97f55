#pragma once

// The clinic's slot reservations as a table: id, patient, created, expiry, status and last change,
// each row in its status's colour.

#include "data/records/reserved.h"

#include <QAbstractTableModel>
#include <QStringList>

class ReservedListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReservedListModel(QObject *parent = nullptr);

    void setList(const Data::ReservedList &list);
    Data::ReservedList list() const { return m_list; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Data::ReservedList m_list;
};
