/*
 * Holds the notice threads as rows of prepared text, time and unread mark, so that painting needs
 * no database query. The rows are owned through m_rows, which gives their order, and m_byThread
 * finds the same objects by thread id; methods that add, change or remove rows must keep both in
 * step. A thread gets into a row through describe(), called by setData() for one and by
 * storeThreads() for many. Neither sorts, so the caller follows up with sortRows().
 */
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
    // The table is flat: a valid parent is a cell, and cells have no children.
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
    // "Now" is the server's, read again after a tenth of a second: a view measuring and painting a
    // list asks for thousands of times at once, and the server's clock costs a local-time reckoning.
    if (!m_dayAgoRead.isValid() || m_dayAgoRead.hasExpired(100)) {
        m_dayAgo = Socket::dateTime().addDays(-1);
        m_dayAgoRead.start();
    }
    // The limit is 24 hours back, not midnight. At 15:00 a notice from 16:00 yesterday shows as
    // "16:00", one from 14:00 yesterday with its date.
    if (time > m_dayAgo)
        return time.toString(QStringLiteral("hh:mm"));
    return time.toString(m_singleLine ? QStringLiteral("dd.MM.yyyy hh:mm") : QStringLiteral("dd.MM.yyyy\nhh:mm"));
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
            // A thread without entries has no time, and its cell stays empty.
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
        const QFont application = QApplication::font();
        // The two fonts are made once and again when the application's font changes, since views
        // ask for them for each cell they paint.
        if (!m_fontsMade || !(application == m_fontsOf)) {
            m_fontsOf = application;
            m_readFont = application;
            m_readFont.setWeight(50);
            m_unreadFont = application;
            m_unreadFont.setWeight(75);
            m_fontsMade = true;
        }
        return row->unread ? m_unreadFont : m_readFont;
    }
    // The whole thread is given for any column, so callers need not care which cell they hold.
    case Qt::UserRole:
        return row->message;
    default:
        return QVariant();
    }
}

QString NotificationModel::senderName(quint32 userId)
{
    // Ids that were not found are kept as well, as null texts, so an unknown sender costs one
    // query and not one per thread. clear() leaves these names in place.
    auto found = m_senders.constFind(userId);
    if (found != m_senders.constEnd())
        return *found;
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT (coalesce(firstname,'') || ' ' || coalesce(lastname,'')) AS name\nFROM "
                                 "DoctorList\nWHERE id=? AND deleted=0\nLIMIT 1\n"));
    query.addBindValue(userId);
    // A null text: no such user (the line is left out); an empty name is a name all the same.
    const QString name = query.exec() && query.next() ? query.value(0).toString() : QString();
    m_senders.insert(userId, name);
    return name;
}

QString NotificationModel::topicName(quint16 topicId)
{
    auto found = m_topics.constFind(topicId);
    if (found != m_topics.constEnd())
        return *found;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT topic FROM messageTopic WHERE id=?"));
    query.addBindValue(topicId);
    // As with senders, null means that there is no such topic, and describe() then leaves the line
    // out.
    const QString topic = query.exec() && query.next() ? query.value(0).toString() : QString();
    m_topics.insert(topicId, topic);
    return topic;
}

// Works out all that a row shows from its thread and enters the row under the thread's id. It
// tells no view; the caller has to emit the signals.
void NotificationModel::describe(NotificationRow *row, const QVariant &value)
{
    const Data::Message message = value.value<Data::Message>();
    const Data::Message::DataList entries = message.data();
    QStringList lines;
    // The patient's name takes the place of the sender's; the two never appear together.
    const QString patientName = message.patient().fullName(false).trimmed();
    if (!patientName.isEmpty()) {
        lines << tr("Patsient: %1").arg(patientName);
    } else if (!entries.isEmpty()) {
        // A thread without entries has no sender to name.
        const QString sender = senderName(entries.last().fromId);
        if (!sender.isNull())
            lines << tr("Saatja: %1").arg(sender);
    }
    const QString topic = topicName(message.topicId());
    if (!topic.isNull())
        lines << topic;
    row->unread = message.flag() == 1;
    // The single line is the first one found: patient, else sender, else topic, else an empty
    // text.
    row->text = m_singleLine ? lines.value(0) : lines.join(QLatin1Char('\n'));
    row->time = entries.isEmpty() ? QDateTime() : entries.last().time;
    // The old id is taken out while the row still holds the old thread. The comparison protects
    // the entry of another row that has since taken over that id.
    if (row->message.isValid() && m_byThread.value(row->message.value<Data::Message>().id()) == row)
        m_byThread.remove(row->message.value<Data::Message>().id());
    row->message = value;
    m_byThread.insert(message.id(), row);
}

bool NotificationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    NotificationRow *row = m_rows[index.row()];
    // The type of the value decides, not the column: a thread refills the row, anything else is
    // read as the unread mark.
    if (value.userType() == Data::MessageMetaTypeId)
        describe(row, value);
    else
        row->unread = value.toBool();
    // A new thread may change all three columns, so the whole row is reported.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2), {});
    return true;
}

// Positions shift with sorting and removal, so the map holds the row object and its place is
// searched when asked for. The result is -1 for an unknown id.
int NotificationModel::rowOfThread(int id) const
{
    NotificationRow *row = m_byThread.value(id);
    return row ? m_rows.indexOf(row) : -1;
}

void NotificationModel::storeThreads(const QList<Data::Message> &threads)
{
    QList<NotificationRow *> added;
    bool changed = false;
    for (const Data::Message &thread : threads) {
        // describe() enters a new row at once, so an id that comes twice in the list finds the row
        // made for it. Ids 7, 9, 7 add two rows, and 7 shows its last version.
        NotificationRow *row = m_byThread.value(thread.id());
        if (!row) {
            row = new NotificationRow;
            added << row;
        } else if (!added.contains(row)) {
            changed = true;
        }
        describe(row, QVariant::fromValue(thread));
    }
    // One signal covers the whole table instead of one for each changed thread.
    if (changed && !m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 2), {});
    if (added.isEmpty())
        return;
    // New rows are announced as one block, and the last position is inclusive: 3 rows and 2 new
    // ones give 3 to 4. Until the block is added, rowOfThread() answers -1 for these threads.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + added.size() - 1);
    m_rows += added;
    endInsertRows();
}

bool NotificationModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends. The new rows are blank and cannot be found
    // by thread id until setData() gives them a thread.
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
    for (int i = 0; i < count; ++i) {
        // Taken from the same position each time, because the rows below move up by one.
        NotificationRow *gone = m_rows.takeAt(row);
        const int id = gone->message.value<Data::Message>().id();
        // A blank row never had an entry, and an entry that belongs to another row must stay.
        if (gone->message.isValid() && m_byThread.value(id) == gone)
            m_byThread.remove(id);
        delete gone;
    }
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
    // Fetched after the signal, since views may make persistent indexes in answer to it.
    const QModelIndexList before = notify ? persistentIndexList() : QModelIndexList();
    QList<NotificationRow *> rowsBefore;
    // The row objects are remembered because positions lose their meaning in the sort. With them a
    // selected thread that moves from row 0 to row 2 stays selected.
    for (const QModelIndex &index : before)
        rowsBefore << m_rows.value(index.row());
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    if (m_sortColumn == 0) {
        std::sort(m_rows.begin(), m_rows.end(), [descending](const NotificationRow *a, const NotificationRow *b) {
            // Descending order swaps the operands. Negating the comparison would make equal rows
            // each come before the other, which std::sort does not allow.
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
    // The map points at the rows just deleted, so it has to be emptied along with the list.
    m_byThread.clear();
    endResetModel();
}
