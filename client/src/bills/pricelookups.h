#pragma once

// What a code costs, its VAT and the Fund's coefficient, read from the cached price tables.
// Clinic 0 holds the Fund's price, clinic 1 the company's; master "0" is the general list and the
// other masters are validity periods. When master "0" and the current master both price a
// clinic, the current master wins. Prices travel as exact texts made from cents; percentages
// and coefficients keep six significant digits. The look-ups run bound statements of the default
// connection, compiled once per connection (`PreparedQuery`), and keep no results.

#include "client/src/bills/billpricing.h"
#include "data/records/price.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Prices {

// The master valid on the date; 0 when none is.
quint8 currentPriceListMasterId(const QDate &date);
// Clinic -> price under master "0" and the date's master, the latter winning.
QMap<quint8, double> clinicPrices(const QByteArray &code, const QDate &date);
// Master -> clinic -> price under master "0" and `masterId`; every row filed under its own
// master when `byOwnMaster`, else under `masterId` (the current master winning a clash).
Data::Price::Prices codePriceMap(const QByteArray &code, quint8 masterId, bool byOwnMaster);
// Master -> clinic -> VAT fraction; a stored 0.2 reads 0.22 for supply dates from 2024-01-01
// (an invalid date: the server's today) and for users of the service level.
Data::Price::VatMap vatMap(const QByteArray &code, quint8 masterId, const QDate &date = QDate());
// The VAT fraction of the code in the clinic: the clinic's, the company's, then by the issuer's
// "vatAll" (clinic prices 0.09, goods 0.2, read through the date rule above).
double codeVat(const QByteArray &code, quint8 clinicId, const QDate &date = QDate());
// The price to charge, after the discount; empty when none is found and no discount is given.
// With `Company/HK` on, patients up to 18 pay the Fund's price when the code has one.
QString clinicPriceForCode(const QByteArray &code, int age, quint8 clinicId, const QString &discount,
                           const QDate &date);
// A null discount leaves the text as it is; "10%" takes a tenth, "5" five euros; never below 0.
QString applyPriceDiscount(const QString &price, const QString &discount);
// The Fund's coefficient as text ("1" for "5999" and visit types 31 and 33).
QString fundCoefficient(const QDate &date, const QByteArray &code, const QByteArray &profile, const QString &type,
                        quint16 clinicId);
inline double codeCoefficient(const QByteArray &) { return 1.0; }
// The codes extended by the codes whose fund code they are.
QStringList codesWithSubCodes(const QStringList &codes);

// Prices and VAT rates are doubles read from texts; a zero is anything this close to it.
inline bool isZero(double value) { return value >= -1e-12 && value <= 1e-12; }

// A price as the look-ups write it: from cents, shortest form.
QString priceText(double price);

// The bill rows' pricing on these look-ups: the rows' price kind is the patient's age the rows
// stand for (10 a child on Fund bills, 20 an adult on cash bills) and their extra text the discount.
class TablePricing : public BillPricing
{
public:
    QString clinicPriceForCode(const QByteArray &code, int priceKind, int clinicId, const QByteArray &extra,
                               const QDate &date) const override;
    QString fundCoefficient(const QDate &date, const QByteArray &code, const QByteArray &profile,
                            const QString &appType, int clinicId) const override;
    double vatPercentForCode(const QByteArray &code, int clinicId) const override;
    // The rate of the supply date (a stored 20 % reads 22 % from 2024).
    double vatPercentOn(const QByteArray &code, int clinicId, const QDate &date) const override;
};

// Registers one process-wide TablePricing with setBillPricing.
void registerTablePricing();

} // namespace Prices
