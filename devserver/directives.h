#pragma once

// The stand-in's referrals as the referral editor keeps them: request 59 gives one by
// "directiveId" or a patient's by "id", to a signed-in user. Tests add them with `addDirective`.

#include "data/records/directive.h"

class DevServer;
class Store;

void installDirectives(DevServer &server);
// Stores the referral under a new id and returns it with that id.
Data::Directive addDirective(Store &store, const Data::Directive &directive);
