#include "client/src/calendar/reservationcells.h"

#include "client/src/kit/wiring.h"

namespace {

ReservationCells::Opener &stored()
{
    static ReservationCells::Opener opener;
    return opener;
}

} // namespace

void ReservationCells::setOpener(const Opener &opener)
{
    stored() = opener;
}

const ReservationCells::Opener &ReservationCells::opener()
{
    return stored();
}

// The calendar opens a reserved cell through the reservations area.
ZUVELO_WIRED(Wiring::Static, "ReservationCells", HookTable().member("opener", ReservationCells::opener()))
