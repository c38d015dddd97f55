#pragma once

// The practice's message templates as the communication window edits them: a pushed template
// (80) is added (0), changed (1) or deleted (2) by a user of the reception or the management
// (reception or manager), and the list (81) is served from what is stored, starting from the demo
// templates. It also reports the reminder service's last runs (60 "smsServiceStatus"), and is
// installed after the message queue, whose questions of 60 it passes on.

class DevServer;

void installMessageTemplates(DevServer &server);
