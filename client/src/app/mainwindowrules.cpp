/*
 * Holds the main window's decisions as free functions that keep no state between calls: which
 * actions to show, how the title and search fields are read, and whether a user works on a given
 * day. The visibility rules get settings through a lookup passed in by the caller and return maps
 * from action names to shown or hidden, so applying them is left to the caller. The two
 * working-day checks query the default database connection, which must be open before they run.
 * They treat a failed query like one that found no rows.
 */
#include "client/src/app/mainwindowrules.h"

#include "client/src/schedules/timeslots.h"
#include "data/records/rights.h"
#include "data/stream/response.h"

#include <QRegularExpression>

#include <QSqlQuery>
#include <QTime>
#include <QUrlQuery>

namespace MainWindowRules {

// Parts are not trimmed, so "4, 7" gives "4" and " 7". An unset value gives an empty list.
QStringList listOf(const QVariant &value)
{
    return value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool hasAccess(const Data::User &user, const QString &levels, int defaultMask)
{
    // Empty parts are dropped before the list counts as given: ",," is no list.
    return user.hasLevel(listOf(levels).join(QLatin1Char(',')), defaultMask);
}

QHash<QString, bool> constructionVisibility(const SettingLookup &value)
{
    QHash<QString, bool> shown;
    // The setting says hide while the map says shown, hence the negation; without the setting the
    // action is shown.
    shown.insert(QStringLiteral("actionGoods"), !value("Bills/hideGoods", 0, false).toBool());
    shown.insert(QStringLiteral("actionToggleSpecialty"), value("Specialtys/multi", 0, false).toBool());
    shown.insert(QStringLiteral("actionJIRA"), false);
    shown.insert(QStringLiteral("actionManageReserv"), false);
    shown.insert(QStringLiteral("actionAbi"), value("Calendar/mergeIcons", 2, false).toBool());
    return shown;
}

QHash<QString, bool> sessionVisibility(const Data::User &user, const SettingLookup &value, bool citoRights,
                                       bool estonian)
{
    QHash<QString, bool> shown;
    const qint32 level = user.level();
    // For level 0 none of these entries are made. A missing key means that no decision was taken
    // here, which differs from false, so a caller must not read it as hidden.
    if (level != 0) {
        shown.insert(QStringLiteral("actionSysteminfo"),
                     Data::Rights::mayWatchSessions(Data::Rights::writerOf(user), listOf(value("SysInfo/users", 0, QString()))));
        // The level is a bit mask: sharing one bit with the tested mask is enough, and other bits
        // do no harm.
        shown.insert(QStringLiteral("actionManager"), (level & Data::User::ManagerLevel) != 0);
        shown.insert(QStringLiteral("actionMaterials"), (level & Data::User::ManagerLevel) != 0 || citoRights);
        shown.insert(QStringLiteral("actionBillQuick"),
                     (level & (Data::User::DoctorLevel | Data::User::ManagerLevel)) != 0 || value("Bills/showQuick", 0, false).toBool());
        shown.insert(QStringLiteral("actionCompanySettings"),
                     Data::Rights::mayWriteClinics(Data::Rights::writerOf(user), value("Clinics/locked", 0, false).toBool(),
                                                   listOf(value("Supermanagers/userList", 0, QString()))));
        // Both conditions must hold: access by level alone does not show the action while the
        // module is off, and it is off by default.
        shown.insert(QStringLiteral("actionImportExport"),
                     hasAccess(user, value("Action/ViewImportExport", 0, QString()).toString(), Data::User::ManagerLevel)
                         && value("Modules/importExport", 0, false).toBool());
        shown.insert(QStringLiteral("actionEtervis"),
                     estonian && hasAccess(user, value("Action/ViewETervis", 0, QString()).toString(),
                                             Data::User::DoctorLevel | Data::User::ManagerLevel));
        shown.insert(QStringLiteral("actionLogData"), hasAccess(user, value("Action/ViewLog", 0, QString()).toString(),
                                                                   Data::User::DoctorLevel | Data::User::ManagerLevel));
        shown.insert(QStringLiteral("actionSearchImp"),
                     hasAccess(user, value("Action/ViewImplant", 0, QString()).toString(), Data::User::ReceptionLevel));
    }
    // Applies to level 0 too. This rule only ever hides: with the setting on, no entry is made and
    // the action keeps its present state.
    if (!value("WorkSchedule/v2enabled", 0, false).toBool())
        shown.insert(QStringLiteral("actionWorkScheduleSlotSearch"), false);
    return shown;
}

bool supportEnabled(int status, const QVariant &data)
{
    // The comparison is exact and case-sensitive: "TRUE" or "1" counts as not enabled, as does any
    // status other than success.
    return status == Data::StatusSuccess && data.toString() == QLatin1String("true");
}

QString windowTitle(const QString &userName, const QString &company, const QString &version, bool withServer,
                    const QString &host, const QString &database, const QString &ini)
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a user name stays as
    // it is. The server part is formatted separately before being appended for the same reason.
    QString title = QStringLiteral("%1 - %2 - Zuvelo [%3]").arg(userName, company, version);
    if (withServer)
        title += QStringLiteral(" - %1: %2 - %3").arg(host, database, ini);
    return title;
}

SearchTerms searchTerms(const QString &firstField, const QString &lastField)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression code(QStringLiteral("^\\d{5,11}$"));
    // Each field serves two purposes, told apart by digits. In the last-name field "Tamm" is a
    // name and "38001" a personal code, while "1234" or "Tamm2" is neither and sets nothing. In
    // the first-name field a single digit makes the whole text a phone number. An empty field
    // gives an empty name.
    SearchTerms terms;
    if (code.match(lastField).hasMatch())
        terms.personalCode = lastField;
    else if (!digit.match(lastField).hasMatch())
        terms.lastName = lastField;
    if (!digit.match(firstField).hasMatch())
        terms.firstName = firstField;
    else
        terms.phone = firstField;
    return terms;
}

bool worksByWorkSchedule(int userId, int clinicId, const QDate &day)
{
    QSqlQuery query;
    // A row dated on the day itself counts at once. A weekly row counts only if no dated row of
    // type 3, 5 or 6 exists for the same user, clinic and workTime, so an absence in one workTime
    // leaves the others standing.
    query.prepare(QStringLiteral(
        "\nSELECT 1 FROM workSchedule AS chedule WHERE chedule.userId = :user AND\nchedule.clinicId = :clinic\n"
        "AND chedule.workType IN ( 2, 4, 7 ) AND ( chedule.workDate = :date OR (\nchedule.weekDay = :day\n"
        "AND NOT EXISTS( SELECT 1 FROM workSchedule AS vacation WHERE\nvacation.userId = :user\n"
        "AND vacation.clinicId = :clinic AND vacation.workDate = :date AND\nvacation.workTime = chedule.workTime\n"
        "AND vacation.workType IN ( 3, 5, 6 ) ) ) );\n"));
    static const QStringList letters = {QStringLiteral("E"), QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("N"),
                                        QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("P")};
    query.bindValue(QStringLiteral(":user"), userId);
    query.bindValue(QStringLiteral(":clinic"), clinicId);
    query.bindValue(QStringLiteral(":date"), day.toString(QStringLiteral("yyyy-MM-dd")));
    // dayOfWeek() runs from 1 for Monday to 7, the list from 0: a Wednesday is 3, index 2, letter
    // "K". The order of the letters must therefore stay Monday first.
    query.bindValue(QStringLiteral(":day"), letters.value(day.dayOfWeek() - 1));
    return query.exec() && query.next();
}

namespace {

QTime slotTime(const QVariant &value)
{
    // Tries the form with milliseconds first, then the one without. Text that fits neither gives
    // an invalid QTime.
    QTime time = QTime::fromString(value.toString(), QStringLiteral("hh:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(value.toString(), QStringLiteral("hh:mm:ss"));
    return time;
}

struct Span
{
    QTime start;
    QTime end;
};

// Whether absences cover the whole interval; they are in start order.
bool covered(const QTime &start, const QTime &end, const QList<Span> &absences)
{
    for (const Span &absence : absences) {
        // Intervals that merely touch do not overlap: an absence ending at 12:00 is skipped for a
        // span starting at 12:00. The first overlapping absence decides, and every recursion gets
        // a strictly shorter span, which ends it.
        if (!(start < absence.end && absence.start < end))
            continue;
        if (start >= absence.start && absence.end >= end)
            return true;
        // The absence lies strictly inside, so both remainders need cover: 12:00-13:00 within
        // 09:00-17:00 leaves 09:00-12:00 and 13:00-17:00.
        if (start < absence.start && absence.end < end)
            return covered(start, absence.start, absences) && covered(absence.end, end, absences);
        // The beginning is covered and the rest is checked on. For 09:00-17:00, an absence
        // 09:00-12:00 leaves 12:00-17:00, which a second absence 12:00-17:00 then completes.
        if (start >= absence.start)
            return covered(absence.end, end, absences);
        return covered(start, absence.start, absences);
    }
    return false;
}

} // namespace

// Decides in three stages: rows dated on the day, then the recurring pattern, then whether the
// day's absences use up all of the pattern's intervals.
bool worksByTimeSlots(int userId, int clinicId, const QDate &day)
{
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    QSqlQuery query;
    query.prepare(QStringLiteral("\nSELECT *\nFROM timeslots t\nWHERE t.userId = :uId\nAND t.clinicId = :cId\n"
                                 "AND t.slotType IN (1,2,3,4,5,6,7,8)\nAND t.slotDate = :calDate\nAND t.weekDay = 0\n"));
    query.bindValue(QStringLiteral(":uId"), userId);
    query.bindValue(QStringLiteral(":cId"), clinicId);
    query.bindValue(QStringLiteral(":calDate"), dayText);
    bool datedRows = false;
    if (query.exec()) {
        while (query.next()) {
            const int type = query.value(QStringLiteral("slotType")).toInt();
            // Any dated row other than type 1, 5 or 8 settles the day as worked. Past this loop
            // the dated rows found are of those three types only, and they can merely take time
            // away from the pattern.
            if (type != 1 && type != 5 && type != 8)
                return true;
            datedRows = true;
        }
    }

    // The pattern's rows are stored under its own date and a day code, not under the day asked
    // about, so both values are needed to find them.
    const SlotPattern pattern = SlotPattern::lastScheduleDate(userId, clinicId, day);
    const QDate baseDate = pattern.date;
    const int dayNumber = pattern.dayCode(day);

    query.prepare(QStringLiteral("\nSELECT t.slotStartTime, t.slotEndTime\nFROM timeslots t\nWHERE t.userId = :uId\n"
                                 "AND t.clinicId = :cId\nAND t.slotType IN (2,4,6,7)\nAND t.weekDay = :day\n"
                                 "AND t.slotDate = :scheduleDate\nORDER BY t.slotStartTime ASC\n"));
    query.bindValue(QStringLiteral(":uId"), userId);
    query.bindValue(QStringLiteral(":cId"), clinicId);
    query.bindValue(QStringLiteral(":day"), dayNumber);
    query.bindValue(QStringLiteral(":scheduleDate"), baseDate.toString(QStringLiteral("yyyy-MM-dd")));
    QList<Span> base;
    if (query.exec()) {
        while (query.next())
            base << Span{slotTime(query.value(0)), slotTime(query.value(1))};
    }
    // Without pattern intervals there is nothing for absences to reduce, so the day is not worked.
    if (base.isEmpty())
        return false;
    // With no dated rows the pattern stands unchanged, which spares the third query.
    if (!datedRows)
        return true;

    // The ordering by start time is what covered() relies on. The excluded types are the same four
    // that the pattern query selects as working time.
    query.prepare(QStringLiteral("SELECT t.slotStartTime, t.slotEndTime FROM timeslots t WHERE t.userId = :uId AND "
                                 "t.clinicId = :cId AND t.slotType NOT IN (2,4,6,7) AND t.slotDate = :calDate AND "
                                 "t.weekDay = 0 ORDER BY slotStartTime ASC "));
    query.bindValue(QStringLiteral(":uId"), userId);
    query.bindValue(QStringLiteral(":cId"), clinicId);
    query.bindValue(QStringLiteral(":calDate"), dayText);
    QList<Span> absences;
    if (query.exec()) {
        while (query.next())
            absences << Span{slotTime(query.value(0)), slotTime(query.value(1))};
    }
    // One interval left partly open is enough. With 09:00-12:00 and 13:00-17:00 in the pattern and
    // an absence 09:00-12:00, the afternoon makes the day worked.
    for (const Span &interval : base) {
        if (!covered(interval.start, interval.end, absences))
            return true;
    }
    return false;
}

bool hasUnconfirmedDocuments(const QByteArray &answer)
{
    if (answer.isEmpty())
        return false;
    const QUrlQuery query(QString::fromUtf8(answer));
    // Full decoding turns "%0A" into the line breaks that are counted next. A missing item "0"
    // gives empty text.
    const QString text = query.queryItemValue(QStringLiteral("0"), QUrl::FullyDecoded);
    // More than two parts means at least two line breaks: "a\nb" is false, "a\nb\n" is true
    // because the empty last part counts. Empty text still splits into one part and gives false.
    return text.split(QLatin1Char('\n')).size() > 2;
}

} // namespace MainWindowRules
