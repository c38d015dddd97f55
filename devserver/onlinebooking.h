#pragma once

// The online-booking portal's firm settings on the server: its API key (119, managers and
// administrators only, each look, copy and renewal written to the action log) and the visit
// reasons it offers (114 listed, 115 added, changed and deleted). A global reason is the
// portal's: its names and profiles stay and it cannot be deleted.

#include "data/records/hpappreason.h"

#include <QString>

class DevServer;

void installOnlineBooking(DevServer &server);
// The stored reasons (seeded with the demo firm's local and global ones), in id order.
Data::HPAppReasonList storedBookingReasons(DevServer &server);
// Tests: an empty key means none exists.
void setBookingApiKey(DevServer &server, const QString &key);
QString bookingApiKey(DevServer &server);
