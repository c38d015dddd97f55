#pragma once

// What the reservations area offers the others: its dialog behind the free-period search's
// reservation step, and the opening of a stored reservation (from the list and the calendar).

#include <QtGlobal>

class QWidget;

namespace Reservations {

// Sets the search dialog's reservation factory and the calendar's opener of reserved cells.
void install();
// Fetches the reservation (200 by id) and opens it when it has a patient; nothing otherwise.
void open(QWidget *parent, quint32 id);

} // namespace Reservations
