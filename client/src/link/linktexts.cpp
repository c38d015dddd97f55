/*
 * Translates one Estonian source text in the "Socket" context; rewording it loses existing
 * translations.
 */
#include "client/src/link/linktexts.h"

#include <QCoreApplication>

namespace LinkTexts {

QString linkDown()
{
    return QCoreApplication::translate("Socket", "Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust.");
}

} // namespace LinkTexts
