#include "client/src/bills/pricelookups.h"

#include "client/src/cache/preparedquery.h"
#include "client/src/cache/pricemaster.h"
#include "client/src/cache/sqlplaceholders.h"

#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/clinic.h"
#include "data/records/user.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace Prices {

namespace {

QString sixDigits(double value)
{
    return QString::number(value, 'g', 6);
}

QDate orToday(const QDate &date)
{
    return date.isValid() ? date : Socket::dateTime().date();
}

// The day whose standard VAT rate the look-ups pick: the service level reads the raised rate of
// 2024 on any earlier day.
QDate vatDay(const QDate &date)
{
    const QDate day = orToday(date);
    return (Socket::user().level() & Data::User::ServiceLevel) && day < QDate(2024, 1, 1) ? QDate(2024, 1, 1) : day;
}

// Master "0" rows first, so that the current master's rows replace them.
const char *const MasterOrder = " ORDER BY masterId <> 0";

QByteArray untilNul(const QByteArray &text)
{
    const int nul = text.indexOf('\0');
    return nul >= 0 ? text.left(nul) : text;
}

// Hands each of the code's price rows to `take(clinic, price, ofMaster)`: the general list's
// first, then those of the master in force on the date, whose price wins a clash (`ofMaster`).
template <typename Take>
void readClinicPriceRows(const QByteArray &code, const QDate &date, Take take)
{
    // The code's rows on the (masterId, code) index, of the general list and of the master in
    // force on the date (none before every master), which the same statement reads as
    // PriceMaster::onDay does: a bill prices each of its rows here, and a second statement per
    // row cost as much again as the rows' own. Two seeks joined by UNION ALL, not "masterId IN
    // (0, ...)": SQLite builds and drops a temporary table for an IN list at every run, which
    // cost a third of the look-up.
    PreparedQuery query(QStringLiteral("SELECT clinicId, price, masterId FROM PriceListClinic WHERE masterId = 0 AND code = ? "
                                       "UNION ALL SELECT clinicId, price, masterId FROM PriceListClinic WHERE masterId = "
                                       "(SELECT id FROM (SELECT id, max(validFrom) FROM PriceListMaster WHERE validFrom <= ?)) "
                                       "AND code = ?"));
    const QString codeText = QString::fromUtf8(code);
    if (!query.exec({codeText, orToday(date).toJulianDay(), codeText}))
        return;
    while (query->next())
        take(quint8(query->value(0).toUInt()), query->value(1).toDouble(), query->value(2).toUInt() != 0);
}

// One clinic's price among a code's rows, the current master's winning over the general list's.
struct RowPrice
{
    bool found = false;
    double price = 0;

    void take(double rowPrice, bool ofMaster)
    {
        if (ofMaster || !found) {
            price = rowPrice;
            found = true;
        }
    }
};

} // namespace

QString priceText(double price)
{
    return Money::shortText(Money::toCents(price));
}

quint8 currentPriceListMasterId(const QDate &date)
{
    // Before every master the general list alone counts: 0.
    return PriceMaster::onDay(orToday(date)).id;
}

QMap<quint8, double> clinicPrices(const QByteArray &code, const QDate &date)
{
    QMap<quint8, double> prices;
    readClinicPriceRows(code, date, [&](quint8 clinic, double price, bool ofMaster) {
        if (ofMaster || !prices.contains(clinic))
            prices.insert(clinic, price);
    });
    return prices;
}

Data::Price::Prices codePriceMap(const QByteArray &code, quint8 masterId, bool byOwnMaster)
{
    Data::Price::Prices prices;
    PreparedQuery query(QStringLiteral("SELECT clinicId, price, masterId FROM PriceListClinic WHERE (masterId = 0 OR masterId = ?) "
                                       "AND code = ?") + QLatin1String(MasterOrder));
    if (!query.exec({int(masterId), QString::fromUtf8(code)}))
        return prices;
    while (query->next()) {
        const quint8 master = byOwnMaster ? quint8(query->value(2).toUInt()) : masterId;
        prices[master].insert(quint8(query->value(0).toUInt()), query->value(1).toDouble());
    }
    return prices;
}

Data::Price::VatMap vatMap(const QByteArray &code, quint8 masterId, const QDate &date)
{
    Data::Price::VatMap rates;
    PreparedQuery query(QStringLiteral("SELECT clinicId, vat, masterId FROM PriceListClinic WHERE (masterId = 0 OR masterId = ?) "
                                       "AND code = ?") + QLatin1String(MasterOrder));
    if (!query.exec({int(masterId), QString::fromUtf8(code)})) {
        qDebug() << __FILE__ << Q_FUNC_INFO << query->lastError().text();
        return rates;
    }
    // A stored 20 per cent is the old standard rate: the day's standard rate replaces it (22 per
    // cent from 2024, 24 from July 2025). Any other stored rate stands.
    const double standard = Money::standardVatRate(vatDay(date));
    while (query->next()) {
        double vat = query->value(1).toDouble();
        if (std::fabs(vat - 0.2) <= 0.2 * 1e-12)
            vat = standard;
        rates[quint8(query->value(2).toUInt())].insert(quint8(query->value(0).toUInt()), vat);
    }
    return rates;
}

double codeVat(const QByteArray &code, quint8 clinicId, const QDate &date)
{
    // The day's price list over the general one, as for the prices: a price typed in a price
    // list moves the code's rows, rates and all, under that list.
    const quint8 master = currentPriceListMasterId(date);
    const Data::Price::VatMap rates = vatMap(code, master, date);
    Data::PriceVatMap chosen = rates.value(0);
    if (master != 0) {
        const Data::PriceVatMap own = rates.value(master);
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            chosen.insert(it.key(), it.value());
    }
    if (chosen.contains(clinicId))
        return chosen.value(clinicId);
    if (chosen.contains(1))
        return chosen.value(1);
    if (!Model::issuerClinic().vatAll())
        return 0;
    PreparedQuery query(QStringLiteral("SELECT type FROM PriceList WHERE code = ? LIMIT 1"));
    const int type = query.exec({QString::fromUtf8(code)}) && query->next() ? query->value(0).toInt() : 0;
    if (type == 10)
        return 0.09;
    if (type == 20)
        return Money::standardVatRate(vatDay(date));
    return 0;
}

QString clinicPriceForCode(const QByteArray &code, int age, quint8 clinicId, const QString &discount,
                           const QDate &date)
{
    // Only the three prices that can be charged are kept: a bill prices each of its rows here,
    // and a map of every clinic's price, built and freed per row, was a fourteenth of the look-up.
    RowPrice fund, company, own;
    readClinicPriceRows(code, date, [&](quint8 clinic, double price, bool ofMaster) {
        if (clinic == 0)
            fund.take(price, ofMaster);
        if (clinic == 1)
            company.take(price, ofMaster);
        if (clinic == clinicId)
            own.take(price, ofMaster);
    });
    const bool fundPrice = age <= 18 && age != -1 && fund.found
        && Socket::value(QByteArrayLiteral("Company/HK"), Data::FirmLevel, true).toBool();
    if (!fundPrice) {
        if (own.found && std::fabs(own.price) > 1e-12)
            return applyPriceDiscount(priceText(own.price), discount);
        if (company.found)
            return applyPriceDiscount(priceText(company.price), discount);
    }
    return applyPriceDiscount(fund.found ? priceText(fund.price) : QString(), discount);
}

QString applyPriceDiscount(const QString &price, const QString &discount)
{
    if (discount.isNull())
        return price;
    const double amount = price.toDouble();
    double result;
    if (discount.endsWith(QLatin1Char('%')))
        result = amount - amount * discount.chopped(1).toDouble() / 100;
    else
        result = amount - discount.toDouble();
    return result < 0 ? QStringLiteral("0") : priceText(result);
}

QString fundCoefficient(const QDate &date, const QByteArray &code, const QByteArray &profile, const QString &type,
                        quint16 clinicId)
{
    const int typeNumber = type.toInt();
    if (code == "5999" || typeNumber == 33 || typeNumber == 31)
        return QStringLiteral("1");
    double masterCoef = 1;
    {
        bool ok = false;
        const double coef = PriceMaster::onDay(orToday(date)).coef.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            masterCoef = coef;
    }
    const QString profileText = QString::fromUtf8(untilNul(profile));
    const QStringList suffixes{profileText + type, profileText, QString()};
    QString taken;
    if (clinicId != 0) {
        const Data::Clinic clinic = Model::billingClinic(clinicId, false);
        if (clinic.id() == clinicId) {
            for (const QString &suffix : suffixes) {
                const QString value = clinic.parameter(QStringLiteral("HKcoef") + suffix).toString().trimmed();
                if (!value.isEmpty()) {
                    taken = value;
                    break;
                }
            }
        }
    }
    if (taken.isEmpty()) {
        for (const QString &suffix : suffixes) {
            const QVariant fallback = suffix.isEmpty() ? QVariant(1) : QVariant(QString());
            const QString value = Socket::value(QByteArrayLiteral("Bills/HKcoefficient") + suffix.toUtf8(),
                                                Data::FirmLevel, fallback)
                                      .toString()
                                      .trimmed()
                                      .replace(QLatin1Char(','), QLatin1Char('.'));
            if (!Prices::isZero(value.toDouble())) {
                taken = value;
                break;
            }
        }
    }
    if (taken.isEmpty())
        return sixDigits(masterCoef);
    return sixDigits(taken.replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * masterCoef);
}

QStringList codesWithSubCodes(const QStringList &codes)
{
    if (codes.isEmpty())
        return codes;
    const QString marks = sqlPlaceholders(int(codes.size()));
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT code FROM PriceList WHERE code <> '0' AND subCode <> code AND subCode IN (%1)")
                      .arg(marks));
    for (int i = 0; i < codes.size(); ++i)
        query.bindValue(i, codes.at(i));
    QStringList result = codes;
    if (!query.exec())
        return result;
    while (query.next())
        result << query.value(0).toString();
    return result;
}

QString TablePricing::clinicPriceForCode(const QByteArray &code, int priceKind, int clinicId, const QByteArray &extra,
                                         const QDate &date) const
{
    const QString discount = extra.isNull() ? QString() : QString::fromUtf8(extra);
    return Prices::clinicPriceForCode(code, priceKind, quint8(clinicId), discount, date);
}

QString TablePricing::fundCoefficient(const QDate &date, const QByteArray &code, const QByteArray &profile,
                                      const QString &appType, int clinicId) const
{
    return Prices::fundCoefficient(date, code, profile, appType, quint16(clinicId));
}

// The rate as the price tables hold it, a fraction (0.09 for 9 %): the bill rows keep it so, and
// only what shows them turns it into a percentage.
double TablePricing::vatPercentForCode(const QByteArray &code, int clinicId) const
{
    return codeVat(code, quint8(clinicId));
}

double TablePricing::vatPercentOn(const QByteArray &code, int clinicId, const QDate &date) const
{
    return codeVat(code, quint8(clinicId), date);
}

void registerTablePricing()
{
    static TablePricing pricing;
    setBillPricing(&pricing);
    PriceListVisitModel::setClinicPriceLookup([](const QByteArray &code, quint8 clinicId, const QDate &date) {
        return Prices::clinicPriceForCode(code, -1, clinicId, QString(), date);
    });
}

} // namespace Prices
