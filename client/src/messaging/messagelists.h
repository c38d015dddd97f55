#pragma once

// The mass messages the server lists (kept in the temporary table MassMessageList) and the
// user's reminders (reminderList).

#include "data/records/ipaccess.h"
#include "data/records/region.h"
#include "data/stream/response.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>

// Columns: 0 the mass message's id, 1 its creator (shown by name), 2 its creation time (shown
// as a date). Made anew on construction; request 148 fills it.
class MassMessageListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MassMessageListModel(QObject *parent = nullptr);

    // Writes one mass message; a second copy of an id replaces the first.
    void insertMassMessage(const Data::MassMessage &message, bool noRequery);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Asks the server for the list again.
    void reload();

public slots:
    // Only a successful answer changes the list.
    void update(const Data::Response &response);

private:
    void createTable(bool fresh);
    bool insert(const Data::MassMessage &message);

    QSqlQuery m_insert;
};

// The table reminderList; without completed reminders unless asked. Past reminders are red,
// today's blue, completed ones grey, by the server's date.
class ReminderModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit ReminderModel(QObject *parent = nullptr);

    void setShowCompleted(bool all);
    Data::Reminder reminder(int row) const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
