#pragma once

// What the patient's documents panel asks of the Fund through the X-tee relay: the sick-leave
// list of a period ("tvl_list", by "ssid" and {"from", "to"}), the prescription list from a day
// ("retsept_loetelu") and one prescription by its number ("retsept_vaatamine"). The demo
// patient 1 has two sheets and two prescriptions with the Fund; other people none.
// The demo documents of patient 1 (a prescription, a sick-leave sheet, a referral of either
// kind the panel lists, a message thread and a radiology study) beside the contracts and
// certificates of their own features.

class DevServer;

// After installXtee.
void installPatientDocumentLists(DevServer &server);
// After the features whose tables it fills (prescriptions, sick leave, directives, notices,
// radiology); once per store.
void addDemoPatientDocuments(DevServer &server);
