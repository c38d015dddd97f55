#pragma once

// The stand-in server's day plans: the visits of the chosen doctors from one day to another
// (request 25 with "date[from]", "date[to]" and "doctors", ids joined by ","), the three
// parameters carried back. Other questions of request 25 go to the handler installed before.

class DevServer;

// After installAppointDetails.
void installDayPlans(DevServer &server);
