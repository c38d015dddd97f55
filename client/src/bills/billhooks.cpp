#include "client/src/bills/billhooks.h"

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
