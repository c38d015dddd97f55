#pragma once

// What the bill rows need of the price lists: a code's price by kind (10 on Health Insurance
// Fund bills, 20 on cash bills and for discount codes), the Fund coefficient, the VAT rate
// and the price multiplier. The price lists register theirs with setBillPricing; until one is
// registered nothing is found (an empty price reads as 0).

#include <QByteArray>
#include <QDate>
#include <QString>

class BillPricing
{
public:
    virtual ~BillPricing();
    // The code's price as text; empty when none is found.
    virtual QString clinicPriceForCode(const QByteArray &code, int priceKind, int clinicId, const QByteArray &extra,
                                       const QDate &date) const = 0;
    // The Fund coefficient as text: "1" for "5999" and for appointment types 33 and 31.
    virtual QString fundCoefficient(const QDate &date, const QByteArray &code, const QByteArray &profile,
                                    const QString &appType, int clinicId) const = 0;
    // The VAT rate of the code in the clinic as a fraction (0.09 for 9 %), the unit of the rows'
    // "vatPercent" whatever the name says; 0 when none applies.
    virtual double vatPercentForCode(const QByteArray &code, int clinicId) const = 0;
    // The same for a supply on that date, where the rate depends on it; by default as above.
    virtual double vatPercentOn(const QByteArray &code, int clinicId, const QDate &) const
    {
        return vatPercentForCode(code, clinicId);
    }
    // Every code is priced at the multiplier 1.0.
    double priceMultiplierForCode(const QByteArray &) const { return 1.0; }
};

// The registered pricing (not owned); null when none is.
const BillPricing *billPricing();
void setBillPricing(const BillPricing *pricing);
