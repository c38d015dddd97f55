#include "client/src/messaging/notificationmodel.h"

#include "client/src/link/socket.h"

#include <QApplication>
#include <QFont>
#include <QSqlQuery>

#include <algorithm>

NotificationModel::NotificationModel(QObject *parent, bool singleLine) : QAbstractTableModel(parent), m_singleLine(singleLine) {}

NotificationModel::~NotificationModel()
{
    qDeleteAll(m_rows);
}

int NotificationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

int NotificationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant NotificationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Teatis");
    if (section == 1)
        return tr("Aeg");
    return QVariant();
}

QString NotificationModel::timeText(const QDateTime &time) const
{
    // "Now" is the server's.
    if (time > Socket::dateTime().addDays(-1))
        return time.toString(QStringLiteral("hh:mm"));
    return time.toString(QStringLiteral("dd.MM.yyyy")) + (m_singleLine ? QStringLiteral(" ") : QStringLiteral("\n"))
         + time.toString(QStringLiteral("hh:mm"));
}

QVariant NotificationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const NotificationRow *row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case 0:
            return row->text;
        case 1:
            if (!row->time.isValid())
                return QVariant();
            if (role == Qt::DisplayRole)
                return timeText(row->time);
            if (role == Qt::ToolTipRole)
                return row->time.toString(QStringLiteral("dd:MM:yyyy hh:mm"));
            return row->time;
        case 2:
            return row->unread;
        default:
            return row->message;
        }
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setWeight(row->unread ? 75 : 50);
        return font;
    }
    case Qt::UserRole:
        return row->message;
    default:
        return QVariant();
    }
}

bool NotificationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    NotificationRow *row = m_rows[index.row()];
    if (value.userType() == Data::MessageMetaTypeId) {
        const Data::Message message = value.value<Data::Message>();
        const Data::Message::DataList entries = message.data();
        QStringList lines;
        const QString patientName = message.patient().fullName(false).trimmed();
        if (!patientName.isEmpty()) {
            lines << tr("Patsient: %1").arg(patientName);
        } else if (!entries.isEmpty()) {
            // A thread without entries has no sender to name.
            QSqlQuery query;
            query.prepare(QStringLiteral("\nSELECT (coalesce(firstname,'') || ' ' || coalesce(lastname,'')) AS name\nFROM "
                                         "DoctorList\nWHERE id=? AND deleted=0\nLIMIT 1\n"));
            query.addBindValue(entries.last().fromId);
            if (query.exec() && query.next())
                lines << tr("Saatja: %1").arg(query.value(0).toString());
        }
        QSqlQuery topic;
        topic.prepare(QStringLiteral("SELECT topic FROM messageTopic WHERE id=?"));
        topic.addBindValue(message.topicId());
        if (topic.exec() && topic.next())
            lines << topic.value(0).toString();
        row->unread = message.flag() == 1;
        row->text = m_singleLine ? lines.value(0) : lines.join(QLatin1Char('\n'));
        row->time = entries.isEmpty() ? QDateTime() : entries.last().time;
        row->message = value;
    } else {
        row->unread = value.toBool();
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2), {});
    return true;
}

bool NotificationModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row > m_rows.size())
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.insert(row, new NotificationRow);
    endInsertRows();
    return true;
}

bool NotificationModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        delete m_rows.takeAt(row);
    endRemoveRows();
    return true;
}

void NotificationModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows(true);
}

void NotificationModel::sortRows(bool notify)
{
    if (notify)
        emit layoutAboutToBeChanged();
    const QModelIndexList before = notify ? persistentIndexList() : QModelIndexList();
    QList<NotificationRow *> rowsBefore;
    for (const QModelIndex &index : before)
        rowsBefore << m_rows.value(index.row());
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    if (m_sortColumn == 0) {
        std::sort(m_rows.begin(), m_rows.end(), [descending](const NotificationRow *a, const NotificationRow *b) {
            return descending ? b->text < a->text : a->text < b->text;
        });
    } else if (m_sortColumn == 1) {
        std::sort(m_rows.begin(), m_rows.end(), [descending](const NotificationRow *a, const NotificationRow *b) {
            return descending ? b->time < a->time : a->time < b->time;
        });
    }
    if (notify) {
        QModelIndexList after;
        for (int i = 0; i < before.size(); ++i)
            after << index(m_rows.indexOf(rowsBefore.at(i)), before.at(i).column());
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
}

void NotificationModel::clear()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
}
