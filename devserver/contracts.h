#pragma once

// The stand-in's payment contracts (request 107), kept in the store: a patient's contracts by
// "id", one contract by "contractId" (a deleted one too, so that a caller can tell), the
// contracts with instalments due by "dateTo" for the monthly billing; saves by action 8 (new
// contract and instalment ids), 6 (change; the bills already linked stay linked) and 7 (marked
// deleted). Pushed instalment lists (48) link an instalment to its bill. Every request needs a
// login; saves and links need a user above level 0.

#include <QtGlobal>

class DevServer;

void installContracts(DevServer &server);

namespace Data {
class Contract;
}

// Stores a contract as a new one: it and its instalments get the next ids.
quint32 addStoredContract(DevServer &server, Data::Contract contract);
