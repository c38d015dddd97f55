#include "client/src/radiology/radiologyworklist.h"

#include "client/src/link/socket.h"

bool radiologyWorklistEnabled()
{
    return Socket::value("Image/radiologyWorklist", Data::FirmLevel, false).toBool()
        && !Socket::value("images/AccNr", Data::FirmLevel, QString()).toString().isEmpty();
}

namespace {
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
    session() = given;
}
