#pragma once

// The supplier-ordering rights of the practice's users (answer 176, and the list a manager
// pushes back as 176): kept in the store, the demo doctor mari holding the right at the start.

#include "data/records/user.h"

class DevServer;

void installOrderingRights(DevServer &server);
Data::UserList storedOrderingRights(DevServer &server);
