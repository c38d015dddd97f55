#pragma once

// The stand-in server's visits: kept in its store, listed for the calendar and the waiting list
// (request 2, the patients filled at the calendar's depth), and changed by the records clients
// push (type 1): a new visit gets an id, the stored visit goes to every signed-in client, the
// sender included. A user without rights, or a change of a visit that another user holds
// locked, is refused: the sender gets the stored visit back and a server message saying why.

#include "data/records/appoint.h"

#include <QDate>

class DevServer;
class Store;

void installAppointments(DevServer &server);
// The visit of an id as stored (id 0 when there is none).
Data::Appoint storedAppointment(Store &store, quint32 id);
// Stores a visit as it is (id 0: a new id); the stored visit.
Data::Appoint storeAppointment(Store &store, const Data::Appoint &appoint);
// A busy fortnight from `monday` for the demo doctors, in an empty visit table; `today` decides
// which visits are already over (and, on a weekend, gets a working day of its own).
void seedDemoAppointments(Store &store, const QDate &monday, const QDate &today = QDate::currentDate());
// A fresh visit id for a booking, kept from later bookings until the visit is pushed.
quint32 reserveAppointmentId(Store &store);
// The stored visits of the doctors from one day to another, with their patients, by day.
Data::AppointList doctorAppointments(Store &store, const QDate &from, const QDate &to, const QList<quint16> &doctors);
// The stored visits of a patient that are not deleted, by date and time.
Data::AppointList patientAppointments(Store &store, quint32 patientId);
