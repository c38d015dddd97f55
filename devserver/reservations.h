#pragma once

// The stand-in server's slot reservations: a reservation of free periods for a patient (196:
// 8 creates, 6 saves, 7 cancels), the periods held for it by hash with an expiry (197 holds, 199
// extends and answers "firstExpires", 198 releases in its three key forms), the list by status
// or by id (200).

#include "data/records/reserved.h"

class DevServer;
class Store;

void installReservations(DevServer &server);
// The status of a stored reservation (-1 when there is none).
int storedReservationStatus(Store &store, quint32 id);
Data::Reserved storedReservation(Store &store, quint32 id);
// The hashes of the periods held now (expired holds left out).
QStringList heldHashes(DevServer &server);
