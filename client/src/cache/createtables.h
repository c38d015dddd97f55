#pragma once

#include "data/records/calendarroom.h"
#include "data/records/sms.h"
#include "data/stream/response.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class CacheHost;

// Fills the local code tables from the server after a login and turns server answers into
// local tables for every window.
class CreateTables : public QObject
{
    Q_OBJECT

public:
    static constexpr int SchemaVersion = 260810;

    // Wipes a schema of another build; when the wipe does not take, the file is made anew.
    static void checkSchemaVersion();

    explicit CreateTables(CacheHost *host, QObject *parent = nullptr);
    ~CreateTables() override;

    // Writes every request of the refresh without waiting; may be called again to retry.
    void refresh();
    // A refresh not complete within this time is reported to the user as failed.
    void setTimeout(int ms) { m_timeout.setInterval(ms); }

    static QString tableName(int type);
    static QStringList packageTables();
    static QList<int> refreshTypes();
    void updateTimeStamp(const Data::Response &response);
    QHash<QString, QDateTime> timeStamps() const { return m_timeStamps; }
    QSet<int> pendingTypes() const { return m_pendingTypes; }

    // Builders: true when the tables were filled and committed.
    bool createDefaultTables(const Data::Response &response);
    bool createCountryList(const Data::Response &response);
    static bool createRhkFavoritesList(const Data::Response &response);
    bool createPriceListMasterList(const Data::Response &response);
    bool createPriceList(const Data::Response &response);
    static bool createCalendarRoomsTable(const Data::Response &response);
    // Any thread: the room is written on the thread of the cache, in the order of the calls.
    static void saveCalendarRoom(const Data::CalendarRoom &room);
    static void createSMSList(const Data::SMSList &list);
    static void createMessageTemplatesTable(const Data::Response &response);
    static void createReminderTable(const Data::Response &response);
    static Data::CalendarRoom calendarRoom(quint32 userId, quint32 clinicId, const QDate &date);

    static bool isUnchanged(const QVariant &data);
    // An identifier from the server, checked and quoted; empty when refused.
    static QString quotedIdentifier(const QString &name);

signals:
    void stop();
    // The refresh ran out of time; the login window shows the error and the user may retry.
    void timedOut();

public slots:
    void response(const Data::Response &response);

private:
    bool dispatch(const Data::Response &response);
    void complete();
    void expire();
    void dropStamp(const QString &name);

    CacheHost *m_host;
    QHash<QString, QDateTime> m_timeStamps;
    QSet<int> m_pendingTypes;
    // Stamps whose tables did not fill: their stored rows go, so the next refresh asks whole.
    QSet<QString> m_failedStamps;
    QTimer m_timeout;
    QByteArray m_database;
    QString m_speciality;
    bool m_completed = false;
};
