/*
 * Holds a list of devices, shows it as a read-only table of two columns and gives back the whole
 * device behind a row.
 */
#include "client/src/radiology/radiologydevicetablemodel.h"

RadiologyDeviceTableModel::RadiologyDeviceTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int RadiologyDeviceTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_devices.size();
}

int RadiologyDeviceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RadiologyDeviceTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_devices.size())
        return QVariant();
    const Data::RadiologyDevice &device = m_devices.at(index.row());
    return index.column() == 0 ? device.roomId() : device.deviceName();
}

QVariant RadiologyDeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles are left to the base class, which numbers the rows from 1.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return tr("Ruumi ID");
    if (section == 1)
        return tr("Seadme nimi");
    return QVariant();
}

void RadiologyDeviceTableModel::setDevices(const Data::RadiologyDeviceList &devices)
{
    // The list may change only between these two calls, which make attached views drop their old
    // indexes and read everything again.
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

Data::RadiologyDevice RadiologyDeviceTableModel::device(int row) const
{
    // The range is checked first because at() must not be given an index outside the list.
    return row >= 0 && row < m_devices.size() ? m_devices.at(row) : Data::RadiologyDevice();
}
