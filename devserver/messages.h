#pragma once

// The message queue (63 queues a message or cancels a waiting one, 62 lists a patient's messages)
// and what the message editor asks of the practice server: a patient's balance (60 "balance") and
// unpaid bills (42 "inDebt") and the mobile-number check (112); and the demo message templates and clinic arrival texts of the code tables.

#include "data/records/clinic.h"
#include "data/records/favorites.h"

#include "data/records/sms.h"

class DevServer;
class ServerSession;

// After installBills and installAppointDetails: 60 and 42 keep their other questions.
void installMessages(DevServer &server);

// Puts a message the server composed or checked itself into the queue, waiting (99): its id,
// 0 when the queue is not installed.
quint32 queueMessage(DevServer &server, ServerSession *session, const Data::SMS &sms, const QString &replyTo, bool html);

// A test's hook: the delivery service is down and every message is refused with "error" 999.
void setMessageQueueFailing(DevServer &server, bool failing);

// The national directory's e-mail certificates of the demo people (190), read from the folder of
// scripts/make-certs.
void installDirectory(DevServer &server, const QString &certificateFolder);

// Five templates in the five languages that use every mark, one of them an HTML text with a link.
Data::MessageTemplateList demoMessageTemplates();
// The clinics' arrival directions ("arriveEt" ...) and free text of the demo firm.
void addArrivalTexts(Data::Clinic &clinic);
