#pragma once

// The firm's record and its clinics as administrators keep them (the company is the clinic with
// id 1, clinics have the ids above 1): saves, additions and deletions (3, actions 6, 8, 7, only
// from managers and administrators; a name another clinic has is refused), the list with logos,
// accounts and parameters (4, the code-table refresh hands out the same), the coming visits of a
// clinic (25 with "clinicId"), a user's removal from a clinic (94 action 30) and the
// sport-benefit service's key: stored through its setting, never handed out again, set up (244)
// and its connection checked (245). Secret parameters are kept, and go out only as flags.

#include "data/records/clinic.h"

#include <QString>

class DevServer;
class Store;

void installClinics(DevServer &server);
// Stores a clinic of the firm as its save does (a firm with more clinics than the demo ones).
void storeClinic(Store &store, const Data::Clinic &clinic);
// The clinics as clients get them: secrets replaced by their "isSet" flags.
Data::ClinicList clientClinics(Store &store);
// A secret parameter of a clinic ("stebbyApiKey"), empty when none is kept; and its setting.
QString clinicSecret(Store &store, uint clinicId, const QString &key);
void setClinicSecret(Store &store, uint clinicId, const QString &key, const QString &value);
// The key the connection check takes as working.
inline QString demoStebbyKey()
{
    return QStringLiteral("stebby-demo-0001");
}
