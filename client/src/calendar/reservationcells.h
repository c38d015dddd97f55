#pragma once

// A cell of the grid that holds periods of a reservation opens that reservation; the
// reservations area registers how (the calendar does not link it).

#include <QtGlobal>

#include <functional>

class QWidget;

namespace ReservationCells {

using Opener = std::function<void(QWidget *parent, quint32 reservationId)>;
void setOpener(const Opener &opener);
const Opener &opener();

} // namespace ReservationCells
