#pragma once

// The price list master in force on a day, as the cache holds the masters: the one of the latest
// start not after the day. Prices, the Fund coefficient and the price list of a visit all read it
// here.

#include <QDate>
#include <QString>

namespace PriceMaster {

struct InForce
{
    // False before every master: the general list alone counts then.
    bool found = false;
    quint8 id = 0;
    // The master's coefficient as stored (either decimal separator).
    QString coef;
};

InForce onDay(const QDate &day);

} // namespace PriceMaster
