#pragma once

// The stand-in's referrals as the referral editor keeps them: request 59 gives one by
// "directiveId" or a patient's by "id", to a signed-in user; pushed 58 stores a new paper
// referral or changes or cancels (action 2) a stored one; request 58 stores a digital one (8
// new, 6 change) and answers it; 94 action 32 with "directiveId" forwards a stored digital
// referral ("xtee" "2"). Changes only from the author or a manager or administrator, never of a
// forwarded referral. Tests add referrals with `addDirective`. Install after the X-tee relay.

#include "data/records/directive.h"

class DevServer;
class Store;

void installDirectives(DevServer &server);
// Stores the referral under a new id and returns it with that id.
Data::Directive addDirective(Store &store, const Data::Directive &directive);
