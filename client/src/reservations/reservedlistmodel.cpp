/*
 * Serves a list of reservations as a read-only table of six columns. setList() replaces the rows
 * within a model reset, and data() takes text and row colour from the record at that row.
 */
#include "client/src/reservations/reservedlistmodel.h"

#include <QColor>

ReservedListModel::ReservedListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ReservedListModel::setList(const Data::ReservedList &list)
{
    beginResetModel();
    // The reset is sent even for an equal list, so views refresh and lose their selection either
    // way.
    if (list != m_list)
        m_list = list;
    endResetModel();
}

int ReservedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

int ReservedListModel::columnCount(const QModelIndex &parent) const
{
    // Goes with the column check in data() and the cases of both switches; a new column needs all
    // of them changed.
    return parent.isValid() ? 0 : 6;
}

QVariant ReservedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size() || index.column() >= 6)
        return QVariant();
    const Data::Reserved &reserved = m_list.at(index.row());
    if (role == Qt::BackgroundRole) {
        // The state's colour and text are the record's own.
        const QString colour = reserved.statusColor();
        // An empty colour gives no value, which leaves the background to the view.
        return colour.isEmpty() ? QVariant() : QVariant(QColor(colour));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    // ManageReservWidget reads this column to know which reservation to open.
    case 0: return uint(reserved.id());
    case 1: return reserved.parameter(QStringLiteral("patName"));
    case 2: return reserved.ctime();
    case 3:
        // The expiry is in seconds since the epoch, shown in local time; 0 means none is set and
        // leaves the cell empty.
        return reserved.firstExpiresEpoch() != 0
                   ? QDateTime::fromSecsSinceEpoch(reserved.firstExpiresEpoch()).toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                   : QString();
    case 4: return reserved.statusText();
    case 5: return reserved.dtime();
    default: return QVariant();
    }
}

QVariant ReservedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row numbers start at 1; a section outside the list gets none.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_list.size() ? QVariant(section + 1) : QVariant();
    switch (section) {
    case 0: return tr("ID");
    case 1: return tr("Patsient");
    case 2: return tr("Loodud");
    case 3: return tr("Aegub");
    case 4: return tr("Status");
    case 5: return tr("Muudetud");
    default: return QVariant();
    }
}
