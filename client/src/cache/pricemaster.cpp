#include "client/src/cache/pricemaster.h"

#include "client/src/cache/preparedquery.h"

namespace PriceMaster {

// max() with bare columns takes the row of the latest start in one pass over the handful of
// masters; an ORDER BY ... LIMIT 1 would build and free a sorter at every look-up, and a bill
// prices each of its rows through here.
InForce onDay(const QDate &day)
{
    InForce master;
    PreparedQuery query(QStringLiteral("SELECT id, coef, max(validFrom) FROM PriceListMaster WHERE validFrom <= ?"));
    if (!query.exec({day.toJulianDay()}) || !query->next() || query->value(2).isNull())
        return master;
    master.found = true;
    master.id = quint8(query->value(0).toUInt());
    master.coef = query->value(1).toString();
    return master;
}

} // namespace PriceMaster
