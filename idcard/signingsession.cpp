#include "idcard/signingsession.h"

#include "client/src/kit/wiring.h"
#include "idcard/idmanager.h"

namespace {
// Without it a Smart-ID session's signing would take the ID card's way.
Wiring::StaticHook<SigningSession *> s_session("SigningSession", "instance", Wiring::Instance);
} // namespace

SigningSession::~SigningSession() = default;

IDManager *SigningSession::idManager() const { return IDManager::instance(); }

SigningSession *SigningSession::instance() { return *s_session; }

void SigningSession::setInstance(SigningSession *session) { *s_session = session; }
