/*
 * Provides two list models over the local SQL cache, created by Model on first use and kept for
 * later calls. The mass message list is copied from the server's answer into a temporary table and
 * shown from there: reload() asks, update() stores the rows and requeries. The reminder list reads
 * the table reminderList directly, by default only the open entries. Both override data() to
 * format values for display, while the edit role keeps returning what is stored.
 */
#include "client/src/messaging/messagelists.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QColor>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTime>

// Outside any namespace: the resource's initialiser is declared at global scope.
static void initMessagingResources()
{
    Q_INIT_RESOURCE(messaging);
}

MassMessageListModel *Model::massMessageListModel()
{
    if (!m_massMessageListModel) {
        m_massMessageListModel = new MassMessageListModel(this);
        MassMessageListModel *model = m_massMessageListModel;
        // The refill function is kept under the model, so Model can fill it again without knowing
        // its type. It captures a plain pointer, so its entry must not outlive the model.
        m_refills.insert(model, [model] { model->reload(); });
    }
    return m_massMessageListModel;
}

ReminderModel *Model::reminderModel()
{
    if (!m_reminderModel) {
        m_reminderModel = new ReminderModel(this);
        ReminderModel *model = m_reminderModel;
        m_refills.insert(model, [model] { model->select(); });
    }
    return m_reminderModel;
}

MassMessageListModel::MassMessageListModel(QObject *parent) : QSqlQueryModel(parent)
{
    createTable(true);
    // The columns before the request: an answer that is already there when it is sent fills the
    // list at once, and must not be replaced by this empty query afterwards.
    setQuery(QStringLiteral("SELECT * FROM `MassMessageList` LIMIT 1"));
    reload();
}

// The table is temporary: a cache opened again at a later login has lost it.
void MassMessageListModel::createTable(bool fresh)
{
    QSqlQuery schema;
    if (fresh)
        schema.exec(QStringLiteral("DROP TABLE IF EXISTS `MassMessageList`"));
    if (!schema.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS `MassMessageList` (`massMessageId` INTEGER PRIMARY "
                                    "KEY NOT NULL, `cBy` INTEGER NOT NULL, `cTime` DATETIME NOT NULL)")))
        qWarning("MassMessageList: %s", qPrintable(schema.lastError().text()));
    // A prepared statement belongs to the connection it was prepared on, and it needs the table to
    // exist. It is therefore prepared again at each call, after the table has been created.
    m_insert = QSqlQuery();
    m_insert.prepare(QStringLiteral("INSERT OR REPLACE INTO `MassMessageList` (`massMessageId`, `cBy`, `cTime`) VALUES (?,?,?)"));
}

void MassMessageListModel::reload()
{
    // Without a link nothing is asked, and the list keeps its present rows.
    if (Socket *link = Socket::instance())
        link->sendTo(Data::Request(Data::MassMessageListType, QString()), this, &MassMessageListModel::update);
}

bool MassMessageListModel::insert(const Data::MassMessage &message)
{
    // The positions follow the column order in the INSERT of createTable(): id, author, time.
    m_insert.bindValue(0, message.id());
    m_insert.bindValue(1, message.cBy());
    m_insert.bindValue(2, message.cTime());
    if (m_insert.exec())
        return true;
    qWarning("MassMessageList: %s", qPrintable(m_insert.lastError().text()));
    return false;
}

// An id already in the table is replaced, so a message that arrives both after a send and in a
// later list shows up once. Callers adding many rows pass true for noRequery and run the query
// themselves at the end.
void MassMessageListModel::insertMassMessage(const Data::MassMessage &message, bool noRequery)
{
    insert(message);
    if (!noRequery)
        setQuery(QStringLiteral("SELECT * FROM `MassMessageList`"));
}

void MassMessageListModel::update(const Data::Response &response)
{
    // A failed answer leaves the rows already shown untouched.
    if (response.status() != Data::StatusSuccess)
        return;
    const Data::MassMessageList list = response.data().value<Data::MassMessageList>();
    // False keeps existing rows: the answer is merged into the table by id, and rows it does not
    // mention remain.
    createTable(false);
    // One transaction for the whole answer: a long list would otherwise sync the file per row.
    QSqlDatabase database = QSqlDatabase::database();
    // If no transaction could be started, the rows are still inserted, each on its own, and there
    // is nothing to commit.
    const bool batch = database.transaction();
    for (const Data::MassMessage &message : list)
        insertMassMessage(message, true);
    if (batch)
        database.commit();
    setQuery(QStringLiteral("SELECT * FROM `MassMessageList`"));
}

QVariant MassMessageListModel::data(const QModelIndex &index, int role) const
{
    // Column 1 stores the author's id and shows the name; other roles still get the id.
    if (role == Qt::DisplayRole && index.column() == 1)
        return Model::doctor(quint16(QSqlQueryModel::data(index).toUInt()), false).displayName(false);
    if (role == Qt::DisplayRole && index.column() == 2)
        return QSqlQueryModel::data(index).toDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    return QSqlQueryModel::data(index, role);
}

ReminderModel::ReminderModel(QObject *parent) : QSqlTableModel(parent)
{
    // data() loads the exclamation mark from these resources.
    initMessagingResources();
    setTable(QStringLiteral("reminderList"));
    setFilter(QStringLiteral("completed = '0'"));
    select();
}

void ReminderModel::setShowCompleted(bool all)
{
    setFilter(all ? QString() : QStringLiteral("completed = '0'"));
    select();
}

Data::Reminder ReminderModel::reminder(int row) const
{
    // Reads through the base class, because this model's own data() shortens values for display:
    // column 4 would come back as "dd.MM", without its year. The numbers are the column positions
    // in reminderList, so a changed column order has to be followed here and in data().
    const auto at = [this, row](int column) { return QSqlTableModel::data(index(row, column), Qt::EditRole); };
    Data::Reminder reminder;
    reminder.setReminderId(at(0).toInt());
    reminder.setAppId(at(1).toInt());
    reminder.setCompleted(at(2).toInt());
    reminder.setImportant(at(3).toInt());
    reminder.setReminderDate(at(4).toDate());
    reminder.setReminderTime(at(5).toTime());
    reminder.setReminderText(at(6).toString());
    reminder.setCTime(at(7).toDateTime());
    reminder.setDTime(at(8).toDateTime());
    return reminder;
}

QVariant ReminderModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // Fetches another column of the same row, since the colour of every cell depends on columns 2
    // and 4.
    const auto stored = [&](int c) { return QSqlTableModel::data(index.sibling(index.row(), c), Qt::EditRole); };
    switch (role) {
    case Qt::DisplayRole:
        // Importance is shown as an icon, so its number is kept out of the cell.
        if (column == 3)
            return QVariant();
        if (column == 4)
            return stored(4).toDate().toString(QStringLiteral("dd.MM"));
        if (column == 5) {
            const QTime time = stored(5).toTime();
            // A reminder without a valid time gets an empty cell.
            return time.isValid() ? QVariant(time.toString(QStringLiteral("hh:mm"))) : QVariant();
        }
        break;
    case Qt::DecorationRole:
        if (column == 3) {
            if (stored(3).toInt() != 0)
                return QPixmap(QStringLiteral(":/images/images/exclamation_mark_16x16.png"));
            // A transparent picture of the icon's size keeps rows with and without the mark laid
            // out alike.
            QPixmap none(16, 16);
            none.fill(Qt::transparent);
            return none;
        }
        break;
    case Qt::ForegroundRole: {
        // Completed is tested first, so a finished reminder is grey even when its date has passed.
        // For open ones, if today is 10 May, 9 May is red, 10 May blue and 11 May keeps the
        // default colour, as does a reminder without a valid date.
        if (stored(2).toInt() != 0)
            return QColor(QStringLiteral("#A9A9A9"));
        const QDate date = stored(4).toDate();
        const QDate now = Socket::dateTime().date();
        if (date.isValid() && date < now)
            return QColor(Qt::red);
        if (date.isValid() && date == now)
            return QColor(Qt::blue);
        return QVariant();
    }
    default:
        break;
    }
    return QSqlTableModel::data(index, role);
}
