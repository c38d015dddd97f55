#pragma once

// The weekly grid's save and the profile lists' records, shared by every window that edits a
// doctor's working time (the personal settings for the signed-in doctor, the manager's window for
// any doctor): one way to send a week and know it arrived, one way to start a new or copied profile.

#include "data/records/workschedule.h"

#include <QDate>
#include <QList>

#include <functional>

class QAbstractItemView;
class QAction;
class QPoint;
class QWidget;

class QObject;
class WorkScheduleModel;

namespace WeeklySchedule {

// The list "Kinnita" sends: the grid's entries at their rows' clock times, then the doctor's
// empty-day markers as stored.
Data::WorkScheduleItemList itemsToSend(const WorkScheduleModel *model, quint16 userId);

// A sent week shows on the server as sent: each marked cell with its clinic and kind, no row
// where a cell was erased.
bool weekHeld(const Data::WorkScheduleItemList &sent, const Data::WorkScheduleItemList &stored, quint16 userId);

// Pushes the week (72, no answer of its own) and reads the doctor's rows back; done(true) once the
// server holds what was sent, after the cache took the rows. False at once without a link.
void save(const Data::WorkScheduleItemList &items, quint16 userId, int timeoutMs, QObject *context,
          const std::function<void(bool saved)> &done);

// A profile of the local table by id (an id of 0 when there is none).
Data::WorkScheduleProfile storedProfile(int id);
// A new profile of the doctors in the clinic: today to a week later, even and odd days, no default.
Data::WorkScheduleProfile newProfile(uint clinic, const QList<qint32> &doctors, const QDate &today);
// The copy of a stored profile: from its end when that lies ahead, else from today, for one month.
Data::WorkScheduleProfile profileCopy(const Data::WorkScheduleProfile &stored, const QDate &today);

// The profile list's menu at a point of its viewport: the row there becomes current and "Kopeeri" is offered
// for its profile; `copy` gets the chosen action, whose data is the profile's id. No row or no id: no menu.
void profileMenu(QAbstractItemView *profiles, const QPoint &pos, QWidget *parent,
                 const std::function<void(QAction *)> &copy);

} // namespace WeeklySchedule
