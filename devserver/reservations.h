#pragma once

// The stand-in server's slot reservations: a reservation of free periods for a patient (196:
// 8 creates, 6 saves, 7 cancels), the periods held for it by hash with an expiry (197 holds, 199
// extends and answers "firstExpires", 198 releases in its three key forms), the list by status
// or by id (200); the offer e-mails (63 with data type 8, kept, never sent as the typed address)
// and the clinic's own booking address (122).

#include "data/records/appoint.h"
#include "data/records/reserved.h"
#include "data/records/sms.h"

class DevServer;
class Store;

void installReservations(DevServer &server);
// The status of a stored reservation (-1 when there is none).
int storedReservationStatus(Store &store, quint32 id);
Data::Reserved storedReservation(Store &store, quint32 id);
// The hashes of the periods held now (expired holds left out).
QStringList heldHashes(DevServer &server);
// The offer e-mails accepted, oldest first; the typed sender is kept as "replyTo".
Data::SMSList reservationMails(Store &store);
// The booking address request 122 answers.
QString bookingAddress();
// The periods held for active reservations between two dates, as visits without a patient that
// name their reservation ("reserv") and its patient ("patient"), so that the calendar shows them.
Data::AppointList heldVisits(DevServer &server, const QDate &from, const QDate &to);
// Demo reservations in every status for the demo patients (./run).
void addDemoReservations(DevServer &server);
