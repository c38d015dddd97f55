#pragma once

// The practice's message templates as the communication window edits them: a pushed template
// (80) is added (0), changed (1) or deleted (2) by a user of the reception or the management
// (0x1 or 0x4), and the list (81) is served from what is stored, starting from the demo
// templates.

class DevServer;

void installMessageTemplates(DevServer &server);
