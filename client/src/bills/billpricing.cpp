#include "client/src/bills/billpricing.h"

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
    registered = pricing;
}
