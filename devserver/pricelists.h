#pragma once

// The stand-in's price lists: the demo price list and its masters for the code-table refresh,
// and the price-list pushes of managers, kept in the store and served at the next refresh.

#include "data/records/price.h"

class DevServer;

// The demo price list as a fresh store starts with it.
Data::PriceList demoPriceList();

// The price list the server holds now (pushed changes applied); the demo list before install.
Data::PriceList storedPriceList(DevServer &server);

// Takes over the refresh's answers for the price list (31) and its masters (32) and applies
// pushed price lists (31) from managers and administrators.
void installPriceLists(DevServer &server);
