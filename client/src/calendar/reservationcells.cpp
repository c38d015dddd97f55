/*
 * Keeps the one opener; setOpener() replaces it whole, and an empty function clears it, so test
 * opener() before calling it.
 */
#include "client/src/calendar/reservationcells.h"

#include "client/src/kit/wiring.h"

namespace {

Wiring::StaticHook<ReservationCells::Opener> storedHook("ReservationCells", "opener");

ReservationCells::Opener &stored()
{
    return *storedHook;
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
