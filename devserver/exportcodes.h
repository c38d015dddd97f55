#pragma once

// The accounting exports' code mappings: project codes of users (request 99, kind
// "doctorCode": listed by "fieldType", added 8, changed 6, deleted 7; a code another user holds
// is refused) and product codes of price-list codes (request 100 "dataType" "serviceProduct"
// lists them as code -> [product code, description]; pushed 100 lists of one price add 8,
// change 6 the product code, delete 7). Changes need a manager or an administrator.

class DevServer;

void installExportCodes(DevServer &server);
// Demo: project codes of the demo doctors and a few product codes, one for a code the price
// list does not have.
void addExportCodesDemo(DevServer &server);
