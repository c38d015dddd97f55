// The bill's entries of the type table (types.cpp), apart from it: see typeentry.h.

#include "data/core/typeentry.h"
#include "data/records/bill.h"

namespace Data::Registry {

Entry billEntry()
{
    return record<Bill>("Data::Bill");
}

Entry billListEntry()
{
    return list<BillList>("Data::BillList");
}

} // namespace Data::Registry
