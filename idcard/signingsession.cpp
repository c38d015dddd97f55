#include "idcard/signingsession.h"

#include "idcard/idmanager.h"

namespace {
SigningSession *s_session = nullptr;
} // namespace

SigningSession::~SigningSession() = default;

IDManager *SigningSession::idManager() const { return IDManager::instance(); }

SigningSession *SigningSession::instance() { return s_session; }

void SigningSession::setInstance(SigningSession *session) { s_session = session; }
