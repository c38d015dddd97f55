#pragma once

#include "data/core/stringmap.h"
#include "data/records/appoint.h"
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
    // The mapping of this system's codes to an accounting system's (answer 99); not refreshed.
    static void createExportOptionsTable(const Data::Response &response);

    // Clinical reference tables, kept in the file across logins.
    bool createDirectiveEtervisTypesList(const Data::Response &response);
    bool createServiceList(const Data::Response &response);
    bool createDrugsTable(const Data::Response &response);
    bool createNomescoList(const Data::Response &response);
    bool createRhkList(const Data::Response &response);
    bool createToothActionsList(const Data::Response &response);
    bool createToothParametersList(const Data::Response &response);

    // The treatment card's working tables: created, never emptied here.
    static void createToothImageStructure();
    static void createVisitTable();
    // Made before the material list's answer comes, so that a card opened first lists none.
    static void createMaterialTables();
    bool createMaterialList(const Data::Response &response);
    bool createToothActionsFavoritesList(const Data::Response &response);

    // The working tables that windows fill with what they fetch themselves (bills, payments,
    // contracts, the fund's limits and packages, cash desks, a patient's documents); built in
    // WorkingTables, handed out here under the names the windows use.
    static void createBillsStructure();
    static void createBillsList(const Data::Response &response, Data::StringMap &counters, bool clear);
    static void createBillsPaymentList(const Data::Response &response, Data::StringMap &counters);
    static void createBills20022Structure();
    static void createBillsPayment20022List(const Data::Response &response);
    static void createContractsList(const Data::Appoint &appoint, const Data::Response &response);
    static void createHKStructure();
    static void createHKLimitsTable(const Data::Response &response);
    static void createHKPackageList(const Data::Response &response);
    static void createCashDeskTable(const Data::Response &response);
    static void createDirectiveList(const Data::Appoint &appoint, const Data::Response &response);
    static void createProofList(const Data::Appoint &appoint, const Data::Response &response);
    static void createRecipeList(const Data::Appoint &appoint, const Data::Response &response);
    static void createTVLList(const Data::Appoint &appoint, const Data::Response &response);

    static bool createFavoriteList(const Data::Response &response);
    static bool createHPAppReasonsList(const Data::Response &response);
    static bool createXRayUnitRoomsTable(const Data::Response &response);

    // The users who may order from the supplier (answer 176): a temporary table for this login,
    // with each user's name and role from DoctorList. Users it does not hold are left out, or,
    // for the rights tab, kept as "Kasutaja %1", so that a save does not revoke them.
    static bool createCitoUserRightsTable(const Data::Response &response, bool keepUnknownUsers = false);
    // The table, created when missing; its rows stay.
    static bool ensureCitoUserRightsTable();
    // The row a user of DoctorList gets (name "last first", role "arst" or "registraator");
    // false when DoctorList does not hold the id.
    static bool orderingRightRow(uint userId, QString *name, QString *role);
    static bool hasOrderingRight(uint userId);

    // Work schedule: an answer with "userId" (notes also "multiUsers") replaces only those
    // users' rows.
    static bool createWorkScheduleList(const Data::Response &response);
    static bool createWorkScheduleProfileList(const Data::Response &response);
    static bool createWorkScheduleTimeSlotList(const Data::Response &response);
    static bool createWorkScheduleTimeSlotNoteList(const Data::Response &response);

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
    // The stamp of a filled table is the answer's; a table that did not fill loses its stamp.
    bool finishStamped(const Data::Response &response, bool filled);
    // A stamped table refilled in one transaction: setup makes and empties it and answers false when that
    // failure should cost the stamp; bind sets one record's values; afterFill runs once the rows are in.
    // Defined in refilltable.h.
    template <typename List, typename Setup, typename Bind>
    bool refillStamped(const Data::Response &response, Setup setup, const QString &insert, Bind bind,
                       const QString &afterFill = QString());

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
