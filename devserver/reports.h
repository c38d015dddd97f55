#pragma once

// The firm's reports (request 82) and the action log (188 kept, 185 listed, 184 one row read).
// Only the scripts the firm's "Reports/script"N settings name run, from demo generators over the
// store's bills, visits and payments; the caller's rights on the slot are checked here again.

#include "data/records/setting.h"

class DevServer;
class ServerSession;
class QByteArray;
class QString;

void installReports(DevServer &server);
// The five demo report slots with their rights, handed out with the code tables' settings.
Data::SettingList demoReportSettings();
// A month of demo log rows up to the server's day.
void seedDemoActionLog(DevServer &server);
// A row of the action log written by the server itself for what the session's user did.
void writeServerActionLog(DevServer &server, ServerSession *session, const QString &dataClass, const QByteArray &content);
