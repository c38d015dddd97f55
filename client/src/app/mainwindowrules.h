#pragma once

// The main window's decisions that do not need the window: which commands a user sees, the
// window title, the patient search terms, whether a doctor works on a day (from the local
// schedule tables) and the e-health question at closing.

#include "data/records/user.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace MainWindowRules {

// A server setting by key, level and default.
using SettingLookup = std::function<QVariant(const QByteArray &key, int level, const QVariant &defaultValue)>;

// A setting list: the text split at "," with empty parts dropped.
QStringList listOf(const QVariant &value);

// True for the service level; otherwise, with no levels listed, when the level shares a bit with the
// mask; else when any listed level shares a bit with it.
bool hasAccess(const Data::User &user, const QString &levels, int defaultMask);

// Which actions are shown when the window is built, by object name.
QHash<QString, bool> constructionVisibility(const SettingLookup &value);

// Which actions are shown after login, by object name; only the actions the rules name.
// citoRights: the user has a row in CitoUserRights.
QHash<QString, bool> sessionVisibility(const Data::User &user, const SettingLookup &value, bool citoRights,
                                       bool estonian);

// Whether the answer to the "JIRA/enabled" question turns the support action on.
bool supportEnabled(int status, const QVariant &data);

// "%1 - %2 - Zuvelo [%3]", with " - host: database - ini" for the administrator bit.
QString windowTitle(const QString &userName, const QString &company, const QString &version, bool withServer,
                    const QString &host, const QString &database, const QString &ini);

struct SearchTerms
{
    QString firstName;
    QString lastName;
    QString personalCode;
    QString phone;
    bool operator==(const SearchTerms &other) const
    {
        return firstName == other.firstName && lastName == other.lastName && personalCode == other.personalCode
               && phone == other.phone;
    }
};
// The last-name field holds a last name or a personal code, the first-name field a first name or a
// phone number.
SearchTerms searchTerms(const QString &firstField, const QString &lastField);

// Whether the doctor works on the day in the clinic: the work-schedule table.
bool worksByWorkSchedule(int userId, int clinicId, const QDate &day);
// The same from the time slots.
bool worksByTimeSlots(int userId, int clinicId, const QDate &day);

// The answer of the unconfirmed e-health documents count asks the question when its "0" holds
// more than two lines.
bool hasUnconfirmedDocuments(const QByteArray &answer);

} // namespace MainWindowRules
