/*
 * Keeps one program-wide pointer to the price source, set and read through two functions, and
 * lists for the wiring check which price registrations are still absent.
 */
#include "client/src/bills/billpricing.h"

#include "client/src/cache/featuremodels.h"
#include "client/src/kit/wiring.h"

namespace {
const BillPricing *registered = nullptr;
}

BillPricing::~BillPricing() = default;

const BillPricing *billPricing()
{
    return registered;
}

void setBillPricing(const BillPricing *pricing)
{
    // Replaces the earlier pointer without deleting it, so the caller must keep the object alive
    // while registered.
    registered = pricing;
}

namespace {
// Unset, every bill row prices at 0.
HookTable pricingRegistrations()
{
    HookTable table = HookTable::standalone();
    if (!billPricing())
        table.missing(QStringLiteral("setBillPricing"));
    if (!PriceListVisitModel::hasClinicPriceLookup())
        table.missing(QStringLiteral("PriceListVisitModel::setClinicPriceLookup"));
    return table;
}
} // namespace

ZUVELO_WIRED(Wiring::Registration, "Prices", pricingRegistrations())
