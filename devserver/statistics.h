#pragma once

// The manager's statistics (request 82 with the "statistics_*.php" scripts): visits, treatments by
// the price list's kinds, X-rays and the doctors' booking queues over the store, for a period,
// a clinic and a doctor ("params": from, to, clinic id, doctor id; "0" for all). Only managers
// and administrators (the manager or administrator bit) get them; other scripts go to the handler before.

class DevServer;

void installStatistics(DevServer &server);
