/*
 * Registers the kit's embedded resources on the first call and does nothing afterwards.
 */
#include "client/src/kit/kitresources.h"

#include <QtGlobal>

void initKitResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(kit);
        return true;
    }();
    Q_UNUSED(done)
}
