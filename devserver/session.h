#pragma once

// The stand-in server's answers to what the main window asks after login: the stored settings
// (57), the unconfirmed e-health documents (128) and single server settings (204). The visits
// (request 2) are devserver/appointments.cpp's.

class DevServer;

void installSession(DevServer &server);
