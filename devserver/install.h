#pragma once

// Every feature of the stand-in, installed once in the order their take-overs need: what the
// program runs and what the tests that need the whole server build.

#include <QString>

#include <memory>

class DevServer;
struct SupportDesk;

struct StandInOptions
{
    // The folder of the CA and the people's certificates (the directory logins read it).
    QString certsFolder;
    // The firm pays by card at a terminal.
    bool cardTerminal = false;
    // The update and remote-support service's files; none: an empty desk.
    std::shared_ptr<SupportDesk> desk;
};

// Installs every request type's handler and the demo data; false when a type got a second
// handler or one says not whether it writes (logged), which is a fault: the stand-in must not
// start so.
bool installStandIn(DevServer &server, const StandInOptions &options);
// The program's start on its store: the demo practice's users, patients and visits (when the
// store is new) and every feature with its demo records, in one transaction. A new store's demo
// is some fifteen hundred rows; written one commit each, a busy disk took seconds to take them.
bool startStandIn(DevServer &server, const StandInOptions &options, const QString &demoPassword);
