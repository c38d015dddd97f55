#pragma once

// The stand-in's answers to the bill administration window: the bill list (42) by payor kind and
// period ("dateFrom", "dateTo", and "byEndDate", which marks the question as the window's), narrowed by "clinic", "doctor", "billNo",
// a payor company ("patientPayorCompanyId", matched by its registry code),
// "payType" and a patient "id". Other questions of 42 keep their earlier handler.

class DevServer;

// After installBills and installMessages.
void installBillAdmin(DevServer &server);
