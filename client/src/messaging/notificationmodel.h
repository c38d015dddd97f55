#pragma once

// The notice threads a user received: one row per thread (its description, the time of its last
// entry, whether it is unread), kept sorted by text or time.

#include "data/records/message.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QList>

struct NotificationRow
{
    bool unread = false;
    QString text;
    QDateTime time;
    QVariant message;
};

class NotificationModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // singleLine: the time cell of an older thread on one line (the documents panel).
    NotificationModel(QObject *parent, bool singleLine);
    ~NotificationModel() override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A Data::Message fills the row; any other value sets its unread flag.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sortRows(bool notify);
    // Empties the model (a reset).
    void clear();
    // The row of a thread; -1 when it has none.
    int rowOfThread(int id) const;
    // Stores each thread in its row (the later of two copies wins); threads without a row are
    // added at the end in one insertion.
    void storeThreads(const QList<Data::Message> &threads);

    int m_sortColumn = 1;
    int m_sortOrder = Qt::AscendingOrder;

private:
    QString timeText(const QDateTime &time) const;
    // Fills a row from a thread, without signals.
    void describe(NotificationRow *row, const QVariant &value);
    QString senderName(quint32 userId);
    QString topicName(quint16 topicId);

    QList<NotificationRow *> m_rows;
    bool m_singleLine;
    QHash<int, NotificationRow *> m_byThread;
    // Names read once per model: a list of thousands of threads asks the cache once per user and topic.
    QHash<quint32, QString> m_senders;
    QHash<quint16, QString> m_topics;
    // The rows' two fonts, made from the application's font when it is first asked or has changed:
    // a view asks a row's font for every cell it measures and paints.
    mutable QFont m_fontsOf;
    mutable QFont m_readFont;
    mutable QFont m_unreadFont;
    mutable bool m_fontsMade = false;
    // The server's time a day ago, as last read, and when it was read.
    mutable QDateTime m_dayAgo;
    mutable QElapsedTimer m_dayAgoRead;
};
