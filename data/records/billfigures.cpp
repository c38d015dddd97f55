/*
 * Turns a bill and its rows into the numbers, totals and VAT sums shown for it, keeping no state
 * between calls. billSums leads the reckoning: billRowFigures gives a row's cents, the rows are
 * grouped by VAT rate, billDiscountOff finds what the bill discount takes, and shares splits that
 * over the rates. Prices come in as doubles and are rounded to whole cents at the row, so the sums
 * after that are exact integer additions.
 */
#include "data/records/billfigures.h"

#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"

#include <QMap>

#include <cmath>

namespace Data {

QByteArray billPrefixedNumber(const Bill &bill)
{
    return bill.billPrefix() + bill.billNo();
}

QByteArray billSerialNumber(const Bill &bill)
{
    return bill.serialNo() + bill.billNo();
}

QByteArray billDisplayNumber(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor ? billSerialNumber(bill) : billPrefixedNumber(bill);
}

double billTotalAsked(const Bill &bill)
{
    return bill.payor() == Bill::HealthInsuranceFundPayor ? bill.billSum() : bill.billPatientPaid();
}

qint64 billPaidCents(const Bill &bill, bool creditBooked)
{
    if (bill.isCredit())
        return creditBooked ? qAbs(Money::toCents(bill.billPatientPaid())) : 0;
    // Converted payment by payment, so that whole cents are added and the fractions of binary
    // doubles do not build up.
    qint64 cents = 0;
    for (const BillPayment &payment : bill.payments())
        cents += Money::toCents(payment.amount());
    return cents;
}

namespace {

bool isZero(double value)
{
    return std::fabs(value) <= 1e-12;
}

double inEuros(double amount, const BillFigureRules &rules)
{
    return rules.kroons ? amount / Money::KroonsPerEuro : amount;
}

// The result is in cents whatever the decimals: with decimals 0, an amount of 12.6 becomes 13 and
// then 1300.
qint64 rounded(double amount, const BillFigureRules &rules)
{
    return Money::toCents(Money::round(amount, qBound(0, rules.decimals, 2)));
}

double euros(qint64 cents)
{
    return double(cents) / 100;
}

// `whole` shared out over `parts` in proportion to their weights; the last part that weighs
// anything takes what the others leave, so that the shares add up to the whole.
QVector<qint64> shares(qint64 whole, const QVector<qint64> &weights)
{
    // A whole of 100 over the weights 1, 1, 1 gives 33, 33 and, as the remainder, 34. A part of
    // weight 0 gets 0.
    QVector<qint64> result(weights.size(), 0);
    qint64 weight = 0;
    int last = -1;
    for (int i = 0; i < weights.size(); ++i) {
        weight += weights.at(i);
        if (weights.at(i) != 0)
            last = i;
    }
    // Weights that are all zero or cancel out, such as 500 and -500, leave nothing to divide by:
    // the shares stay 0 and the whole is not handed out.
    if (last < 0 || weight == 0)
        return result;
    qint64 left = whole;
    for (int i = 0; i < last; ++i) {
        result[i] = qint64(std::llround(double(whole) * double(weights.at(i)) / double(weight)));
        left -= result.at(i);
    }
    result[last] = left;
    return result;
}

} // namespace

BillFigureRules billFigureRules(const Bill &bill, int decimals)
{
    BillFigureRules rules;
    rules.credit = bill.isCredit();
    rules.decimals = decimals;
    rules.kroons = bill.parameter(QStringLiteral("cur")) == QLatin1String("EEK");
    return rules;
}

BillRowFigures billRowFigures(const BillRow &row, const BillFigureRules &rules)
{
    BillRowFigures figures;
    const int decimals = qBound(0, rules.decimals, 2);
    const double multiplier = isZero(row.multiplier1()) ? 1.0 : row.multiplier1();
    figures.unit = Money::round(inEuros(multiplier * row.price(), rules), decimals);
    figures.list = rounded(figures.unit * row.amount(), rules);
    figures.payable = Money::round(inEuros(rules.credit ? row.unitAfterDiscount() : row.payableUnit(), rules), decimals);
    figures.net = rounded(figures.payable * row.amount(), rules);
    const QString rateText = row.parameters().value(QStringLiteral("vatPercent"));
    // Text that is not a number reads as 0 here, so such a row is reckoned as exempt.
    const double rate = rateText.isEmpty() ? 0.0 : rateText.toDouble();
    if (!isZero(rate)) {
        figures.rate = rate;
        figures.vat = rounded(euros(figures.net) * rate, rules);
    }
    return figures;
}

void billDiscountOff(qint64 rowsNet, qint64 rowsVat, const QByteArray &discount, const BillFigureRules &rules,
                     qint64 *netOff, qint64 *vatOff)
{
    const int decimals = qBound(0, rules.decimals, 2);
    const double net = euros(rowsNet);
    QByteArray typed = discount;
    // An amount off a kroon-era bill was typed in kroons, as its prices were.
    const Money::Discount read = Money::readDiscount(discount);
    // A percentage has no currency and stays as typed. Seventeen significant digits carry the
    // converted double through the text unchanged.
    if (rules.kroons && !read.percent && !isZero(read.value))
        typed = QByteArray::number(read.value / Money::KroonsPerEuro, 'g', 17);
    *netOff = rowsNet - Money::toCents(Money::afterDiscount(net, typed, rules.credit, 0, decimals));
    *vatOff = rowsVat - Money::toCents(Money::afterDiscount(euros(rowsVat), typed, rules.credit, net, decimals));
}

BillSums billSums(const BillRowList &rows, const QByteArray &discount, const BillFigureRules &rules)
{
    BillSums sums;
    QMap<qint64, BillRateFigures> byRate;
    for (const BillRow &row : rows) {
        const BillRowFigures figures = billRowFigures(row, rules);
        // The key is a whole number (0.22 gives 2200), so rates that differ by floating-point
        // noise fall into one group.
        BillRateFigures &group = byRate[qint64(std::llround(figures.rate * 10000))];
        group.rate = figures.rate;
        group.net += figures.net;
        group.vat += figures.vat;
        sums.rowsNet += figures.net;
        sums.rowsVat += figures.vat;
    }
    if (!discount.trimmed().isEmpty())
        billDiscountOff(sums.rowsNet, sums.rowsVat, discount, rules, &sums.netOff, &sums.vatOff);
    // A discount on no net at all (a credit note's, pushed below zero) comes off the exempt rows.
    if (sums.netOff != 0 && sums.rowsNet == 0 && !byRate.contains(0))
        byRate.insert(0, BillRateFigures());
    // QMap hands its values out by rising key, which is what puts the exempt group first.
    sums.rates = byRate.values().toVector();
    QVector<qint64> nets;
    QVector<qint64> vats;
    for (const BillRateFigures &group : qAsConst(sums.rates)) {
        nets << group.net;
        vats << group.vat;
    }
    // With a net of 0 shares would hand out nothing, so the discount goes undivided to the exempt
    // group, added above if no row made one.
    if (sums.rowsNet == 0) {
        for (BillRateFigures &group : sums.rates) {
            if (isZero(group.rate)) {
                group.netOff = sums.netOff;
                break;
            }
        }
    } else {
        const QVector<qint64> netShares = shares(sums.netOff, nets);
        for (int i = 0; i < sums.rates.size(); ++i)
            sums.rates[i].netOff = netShares.at(i);
    }
    // Weighted by VAT and not by net, so the exempt group, whose VAT is 0, takes none of it.
    const QVector<qint64> vatShares = shares(sums.vatOff, vats);
    for (int i = 0; i < sums.rates.size(); ++i)
        sums.rates[i].vatOff = vatShares.at(i);
    return sums;
}

BillSums billSums(const Bill &bill, int decimals)
{
    return billSums(bill.rows(), bill.billDiscount(), billFigureRules(bill, decimals));
}

} // namespace Data
