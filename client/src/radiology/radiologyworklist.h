#pragma once

// The radiology worklist as the client reaches it through the practice server: the switch that
// offers it, what the area takes of the session, and the bounds of its requests.

#include "client/src/kit/hooktable.h"
#include "client/lib/future/future.h"
#include "data/stream/response.h"

#include <QString>

#include <functional>

// Whether the worklist functions are offered: the firm's switch "Image/radiologyWorklist" is on
// and its image-bank account "images/AccNr" is set.
bool radiologyWorklistEnabled();
// The same switch under the name the documents panel and the calendar use.
inline bool isRadiologyWorklistEnabled() { return radiologyWorklistEnabled(); }
// Whether the signed-in user may order a study (the stand-in asks the same of every order).
bool radiologyOrderAllowed();

// Every worklist and device request ends after this (30 s) with the failure text: an answer that
// never comes must not leave a window busy for good. Tests shorten it.
int radiologyRequestTimeoutMs();
void setRadiologyRequestTimeoutMs(int ms);
// A worklist or device request within that bound; failed at once when there is no link.
Future<Data::Response> radiologySend(const Data::Request &request);

struct RadiologySession : Wiring::Listed<RadiologySession>
{
    // The image-bank account number of a clinic (0: the current one); empty when none.
    std::function<QString(unsigned clinicId)> imageBankAccount;

    // Every member by name, for the application's guard: what nobody set is listed.
    HookTable table() const
    {
        HookTable t(*this);
        t.member("imageBankAccount", imageBankAccount);
        return t;
    }

    static const RadiologySession &installed();
    static void install(const RadiologySession &session);
};
