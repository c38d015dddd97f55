#pragma once

// Mass messages to patients: the count and preview of a target group (146: the stored patients
// narrowed by age, counted per communication language, the text with the patient marks filled for
// the first patient of each language) and the send (147, action 8: stored with its author and
// time, from the reception or the management only) and the list of those sent (148), kept in the
// store with two demo messages seeded into a new one.

class DevServer;

void installMassMessages(DevServer &server);
