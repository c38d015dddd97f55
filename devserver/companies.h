#pragma once

// The payer companies (request 102 written by the company editor: 8 adds, 6 changes, 7 deletes),
// kept in the store and sent back to every signed-in client as the stored company; the code
// tables hand out the list (101). Demo: two companies.

#include "data/records/setting.h"

class DevServer;

void installCompanies(DevServer &server);
Data::CompanyList storedCompanies(DevServer &server);
