#pragma once

// The stand-in server's answers to what the main window asks after login: the stored settings
// (57), the day's appointments (2), the unconfirmed e-health documents (128) and single server
// settings (204).

class DevServer;

void installSession(DevServer &server);
