#pragma once

// The devices of one clinic as a table: room id and device name.

#include "data/records/xraydata.h"

#include <QAbstractTableModel>

class RadiologyDeviceTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RadiologyDeviceTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setDevices(const Data::RadiologyDeviceList &devices);
    // A copy of the row's device; an empty device for a row outside the list.
    Data::RadiologyDevice device(int row) const;

private:
    Data::RadiologyDeviceList m_devices;
};
