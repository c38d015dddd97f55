/*
 * Gates and carries the client's radiology requests. Two firm-level settings decide whether the
 * functions are offered, and the signed-in user's rights decide who may order. radiologySend()
 * passes each request to the socket under one shared time limit.
 */
#include "client/src/radiology/radiologyworklist.h"

#include "client/src/link/socket.h"
#include "client/src/kit/wiring.h"
#include "data/records/rights.h"

bool radiologyWorklistEnabled()
{
    return Socket::value("Image/radiologyWorklist", Data::FirmLevel, false).toBool()
        && !Socket::value("images/AccNr", Data::FirmLevel, QString()).toString().isEmpty();
}

bool radiologyOrderAllowed()
{
    return Data::Rights::mayOrderRadiology(Data::Rights::writerOf(Socket::user()));
}

namespace {
int s_timeoutMs = 30000;

RadiologySession &session()
{
    static RadiologySession installed;
    return installed;
}
} // namespace

const RadiologySession &RadiologySession::installed()
{
    return session();
}

void RadiologySession::install(const RadiologySession &given)
{
    // Assigned into the one static object, so references obtained earlier from installed() see the
    // new functions too.
    session() = given;
}

int radiologyRequestTimeoutMs()
{
    return s_timeoutMs;
}

void setRadiologyRequestTimeoutMs(int ms)
{
    s_timeoutMs = ms;
}

Future<Data::Response> radiologySend(const Data::Request &request)
{
    Socket *socket = Socket::instance();
    // Without a link the caller gets an already finished failed answer, so one continuation
    // handles both cases.
    if (!socket) {
        Data::Response failed(request);
        failed.setStatus(Data::StatusFailed);
        return Future<Data::Response>::ready(failed);
    }
    return socket->send(request, radiologyRequestTimeoutMs());
}

ZUVELO_WIRED_TABLE("RadiologySession", RadiologySession::installed())
