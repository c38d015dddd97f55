#pragma once

// The materials window's own requests: who has the ordering page of a clinic open (162, a user
// is dropped 15 s after the last ping), the supplier code centre's bindings of the clinic's
// materials (169, the demo binds two codes at a clinic's first synchronisation) and the
// supplier's minimum-order notice (60 with "magnum").

class DevServer;

// After installAppointDetails (it takes over the other quick-list questions) and installSupplier.
void installMaterialsWindow(DevServer &server);
