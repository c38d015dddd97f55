/*
 * Turns the weekly grid into rows for the server, confirms that they were stored, and reads,
 * creates and copies schedule profiles. Saving takes three steps: itemsToSend() gathers the grid's
 * cells and the markers kept in the cache, save() pushes them and asks for the user's rows again,
 * and weekHeld() compares the two lists. The local cache is replaced only when that comparison
 * succeeds. The profile functions stand apart from this and share no state with it.
 */
#include "client/src/schedules/weeklyschedule.h"

#include "client/src/cache/createtables.h"
#include "client/src/calendar/timegrid.h"
#include "client/src/link/socket.h"
#include "client/src/schedules/workschedulemodel.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QSqlQuery>

namespace {

// The weekly rows of a user by weekday and clock time: clinic and kind of each.
QHash<QString, QString> weeklyScheduleRows(const Data::WorkScheduleItemList &items, quint16 userId)
{
    // Both lists in weekHeld() pass through here, so they are compared by place in the week and
    // not by row id or order. If two rows share a weekday and time, the later one counts.
    QHash<QString, QString> rows;
    for (const Data::WorkScheduleItem &item : items) {
        const QByteArray weekDay = item.weekDay();
        // Rows with a date belong to a single day and the markers to no weekday, so neither takes
        // part in the comparison.
        if (item.userId() != userId || item.date().isValid() || weekDay.isEmpty() || weekDay == "EMP" || weekDay == "EMPTY")
            continue;
        // A row on "T" at 09:15 in clinic 3 of type 2 becomes the key "T|09:15" with the value
        // "3|2".
        rows.insert(QString::fromUtf8(weekDay) + QLatin1Char('|') + item.time().toString(QStringLiteral("hh:mm")),
                    QStringLiteral("%1|%2").arg(item.clinicId()).arg(int(item.type())));
    }
    return rows;
}

} // namespace

namespace WeeklySchedule {

// The clock time is derived anew from the cell's row, so the time kept in the stored item does not
// matter. The user id is set on each item as well, which lets a grid be sent for the given user.
Data::WorkScheduleItemList itemsToSend(const WorkScheduleModel *model, quint16 userId)
{
    Data::WorkScheduleItemList list;
    for (auto it = model->m_items.cbegin(); it != model->m_items.cend(); ++it) {
        // A stored row whose code names no weekday ("EMPTY") has no cell and so no clock time; the
        // markers follow as stored.
        if (!it.key().isValid())
            continue;
        Data::WorkScheduleItem item = it.value();
        item.setUserId(userId);
        item.setTime(calendarRowTime(it.key().row(), 1));
        list.append(item);
    }
    // The markers are read from the cache because they have no cell in the grid. If the query
    // fails, the list goes out with the grid's rows alone.
    QSqlQuery markers;
    markers.prepare(QStringLiteral("SELECT * FROM workSchedule WHERE userId=? AND (weekDay='EMP' OR weekDay='EMPTY')"));
    markers.bindValue(0, int(userId));
    if (markers.exec()) {
        while (markers.next()) {
            Data::WorkScheduleItem item;
            item.setId(quint32(-1));
            item.setUserId(userId);
            item.setClinicId(quint16(markers.value(QStringLiteral("clinicId")).toUInt()));
            item.setType(Data::WorkScheduleItem::Types(markers.value(QStringLiteral("workType")).toInt()));
            item.setDate(markers.value(QStringLiteral("workDate")).toDate());
            item.setTime(QTime::fromString(markers.value(QStringLiteral("workTime")).toString(), QStringLiteral("hh:mm")));
            item.setWeekDay(markers.value(QStringLiteral("weekDay")).toString().toUtf8());
            item.setText(markers.value(QStringLiteral("text")).toString());
            list.append(item);
        }
    }
    return list;
}

// Rows of hours the grid does not show are not the grid's to judge.
bool weekHeld(const Data::WorkScheduleItemList &sent, const Data::WorkScheduleItemList &stored, quint16 userId)
{
    // The check runs one way: each sent row must be found as sent, while further stored rows do
    // not fail it.
    const QHash<QString, QString> held = weeklyScheduleRows(stored, userId);
    const QHash<QString, QString> wanted = weeklyScheduleRows(sent, userId);
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // Types 0 and 1 stand for an erased cell, which is held when the server has no row at that
        // place. The bar in the suffix matters: "3|10" ends in "0" but not in "|0", so type 10 is
        // not taken for an erased cell.
        const bool erased = it.value().endsWith(QLatin1String("|0")) || it.value().endsWith(QLatin1String("|1"));
        if (erased ? held.contains(it.key()) : held.value(it.key()) != it.value())
            return false;
    }
    return true;
}

// The push gets no answer of its own (and the server may not echo it), so the week is read back.
void save(const Data::WorkScheduleItemList &items, quint16 userId, int timeoutMs, QObject *context,
          const std::function<void(bool saved)> &done)
{
    // Without a connection done(false) is called before save() returns, so a caller must be ready
    // for its callback at once.
    Socket *socket = Socket::instance();
    if (!socket || socket->linkState() != Socket::Connected) {
        done(false);
        return;
    }
    // The push has to go out before the request, otherwise the answer would show the week as it
    // was.
    socket->write(Data::Response(Data::WorkScheduleListType, QVariant::fromValue(items), QString()).toVariant());
    Data::Request reread(Data::WorkScheduleListType, QString());
    reread.setParameter(QStringLiteral("userId"), uint(userId));
    socket->send(reread, timeoutMs).then(context, [items, userId, done](const Data::Response &answer) {
        const Data::WorkScheduleItemList stored = answer.data().value<Data::WorkScheduleItemList>();
        // A failed answer, one for another user or one that differs from what was sent all count
        // as not saved, and the cache keeps its former rows.
        if (answer.status() != Data::StatusSuccess || answer.parameter(QStringLiteral("userId")).toUInt() != userId
            || !weekHeld(items, stored, userId)) {
            done(false);
            return;
        }
        // The answer holds all of the doctor's rows: the cache takes them, the calendar follows.
        CreateTables::createWorkScheduleList(answer);
        done(true);
    });
}

// A missing row and a failed query both give a default profile, so callers cannot tell the two
// apart.
Data::WorkScheduleProfile storedProfile(int id)
{
    Data::WorkScheduleProfile profile;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT * FROM workScheduleProfile WHERE id=:id LIMIT 1"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return profile;
    profile.setId(query.value(QStringLiteral("id")).toUInt());
    profile.setClinic(query.value(QStringLiteral("clinic")).toUInt());
    profile.setDoctor(query.value(QStringLiteral("doctor")).toUInt());
    profile.setFrom(query.value(QStringLiteral("fromDate")).toDate());
    profile.setTo(query.value(QStringLiteral("toDate")).toDate());
    profile.setEvenDays(query.value(QStringLiteral("evenDays")).toBool());
    profile.setOddDays(query.value(QStringLiteral("oddDays")).toBool());
    profile.setDefaultPattern(query.value(QStringLiteral("defPattern")).toBool());
    profile.setCTime(QDateTime::fromString(query.value(QStringLiteral("cTime")).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    profile.setCBy(query.value(QStringLiteral("cBy")).toUInt());
    profile.setPattern(query.value(QStringLiteral("pattern")));
    profile.setParameters(Data::StringMap(query.value(QStringLiteral("params")).toByteArray()));
    return profile;
}

// The first doctor of the list becomes the profile's own, or 0 when the list is empty, while the
// whole list is kept beside it. The period runs from today to the same weekday a week later, on
// even and odd days alike.
Data::WorkScheduleProfile newProfile(uint clinic, const QList<qint32> &doctors, const QDate &today)
{
    Data::WorkScheduleProfile profile;
    profile.setClinic(clinic);
    profile.setDoctor(doctors.isEmpty() ? 0 : uint(doctors.first()));
    profile.setMultidoc(doctors);
    profile.setFrom(today);
    profile.setTo(today.addDays(7));
    profile.setEvenDays(true);
    profile.setOddDays(true);
    profile.setDefaultPattern(false);
    return profile;
}

// Leaves out the id, the creation data and the parameters of the stored profile, so the copy is
// not tied to that record.
Data::WorkScheduleProfile profileCopy(const Data::WorkScheduleProfile &stored, const QDate &today)
{
    Data::WorkScheduleProfile copy;
    copy.setClinic(stored.clinic());
    copy.setDoctor(stored.doctor());
    copy.setMultidoc({qint32(stored.doctor())});
    // The copy starts at the later of the stored end and today. Seen on 10 June, a profile ending
    // on 30 June gives 30 June to 30 July; one that ended in May gives 10 June to 10 July.
    const QDate from = stored.to().isValid() && stored.to() > today ? stored.to() : today;
    copy.setFrom(from);
    copy.setTo(from.addMonths(1));
    copy.setEvenDays(stored.evenDays());
    copy.setOddDays(stored.oddDays());
    copy.setDefaultPattern(stored.defaultPattern());
    copy.setPattern(stored.pattern());
    return copy;
}

// The position is taken in the viewport's coordinates, both to find the row and to place the menu.
void profileMenu(QAbstractItemView *profiles, const QPoint &pos, QWidget *parent,
                 const std::function<void(QAction *)> &copy)
{
    const QModelIndex index = profiles->indexAt(pos);
    if (!index.isValid())
        return;
    // A click inside the present selection keeps it; a click on another row moves the selection
    // there first.
    if (!profiles->selectionModel()->isSelected(index))
        profiles->setCurrentIndex(index);
    // The id comes from column 0 of the clicked row; a row without a positive number there gets no
    // menu.
    const int id = index.sibling(index.row(), 0).data().toInt();
    if (id < 1)
        return;
    QMenu menu(parent);
    auto *group = new QActionGroup(&menu);
    QAction *action = menu.addAction(QIcon(QStringLiteral(":/images/images/copy_16x16.png")),
                                     QCoreApplication::translate("WeeklySchedule", "Kopeeri"));
    action->setData(id);
    group->addAction(action);
    // The callback receives the action and finds the profile's id in its data. Action and menu end
    // with this function, so the callback must not keep the pointer.
    QObject::connect(group, &QActionGroup::triggered, parent, copy);
    menu.exec(profiles->viewport()->mapToGlobal(pos));
}

} // namespace WeeklySchedule
