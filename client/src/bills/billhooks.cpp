/*
 * Keeps the single table of hooks; installing replaces it whole, so members left unset become
 * unset again.
 */
#include "client/src/bills/billhooks.h"

#include "client/src/kit/wiring.h"

namespace {
BillHooks &hooks()
{
    static BillHooks installed;
    return installed;
}
} // namespace

const BillHooks &BillHooks::installed()
{
    return hooks();
}

void BillHooks::install(const BillHooks &installed)
{
    hooks() = installed;
}

ZUVELO_WIRED_TABLE("BillHooks", BillHooks::installed())
