#pragma once

// What every window tells the user when the link to the practice server is down: one text,
// translated in one context, so that no window words the loss its own way.

#include <QString>

namespace LinkTexts {

// "Ühendus Zuvelo serveriga katkenud!" and the advice to check the internet connection.
QString linkDown();

} // namespace LinkTexts
