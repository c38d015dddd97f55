#pragma once

// The stand-in's history of calendar slots: every stored change of a visit is remembered for the
// slot (doctor, day, start) it left and the one it took, and request 139 lists a slot's history.

#include "data/records/appoint.h"
#include "data/records/user.h"

class DevServer;
class Store;

void installSlotHistory(DevServer &server);
// Remembers a stored change: `before` as it was (no id: new), `after` as stored, by `user`.
void recordSlotHistory(Store &store, const Data::Appoint &before, const Data::Appoint &after, const Data::User &user);
