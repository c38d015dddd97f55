#pragma once

// The work-schedules area's seams: what it installs into the calendar at start, and the relay
// that keeps the local schedule tables current while the server pushes changes.

#include "data/stream/response.h"

#include <QObject>

class QWidget;

// Fills CalendarSchedules: the loaders of a day's work entries, slots and notes, the colours of
// their types, and the opener of a clicked note. Called once at start by the application.
void installSchedules();

// Applies the schedule rows the server pushes for named users (work entries 72, slots 212, notes
// 213) to the local cache and says what changed; the full tables of a login's refresh stay the
// cache's own.
class ScheduleRelay : public QObject
{
    Q_OBJECT

public:
    // Listens to the link given, else to the program's (Socket::instance).
    explicit ScheduleRelay(QObject *link = nullptr, QObject *parent = nullptr);

signals:
    // The work entries of a user changed.
    void workListChanged(int userId);
    // Slots (212) or notes (213) changed.
    void timeSlotsChanged(int type);

private slots:
    void applyWorkList(const Data::Response &response);
    void applyTimeSlots(const Data::Response &response);
};
