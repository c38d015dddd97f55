#pragma once

// Notices between the clinic's users, the broadcast to connected users and the users' own
// reminders.
//
// Notice threads travel as bare Data::Message / Data::MessageList records in both directions.
// The stand-in keeps every thread with its receivers and each receiver's state (unread, read,
// removed), fills in an entry's author, id and time itself, and pushes a changed thread to
// every signed-in session of each receiver with that receiver's own flag. Only a receiver may
// reply to a thread or change its state.
//
// A broadcast (164) goes to the signed-in users whose level shares a bit with its target groups,
// as a server message of type 14; the sender's name and database come from the session unless
// the sender has the service level.
//
// Reminders (65): a pushed Data::Reminder adds (0), changes (1) or deletes (2) one of the
// user's own reminders; request 65 answers the user's reminders of the last three months
// and every one not done.

#include "data/records/message.h"

#include <QList>

class DevServer;

void installNotices(DevServer &server);
void installReminders(DevServer &server);

// Keeps a thread as sent (its entries with author and time) under a new id; nobody is told.
void addNotice(DevServer &server, const Data::Message &message);

// A test's view of the stand-in's threads (all of them, each with the flag of `userId`; 0: as
// stored for the first receiver).
Data::MessageList storedThreads(DevServer &server, quint32 userId);
