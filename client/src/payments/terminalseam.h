#pragma once

namespace Payments {

// Registers the terminal window as the card terminal of the payment lists (reversals).
void installCardTerminal();

} // namespace Payments
