#include "client/src/calendar/reservationcells.h"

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
