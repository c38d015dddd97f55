#include "client/src/payors/contractschedule.h"
#include "data/core/money.h"

namespace ContractSchedule {

namespace {

Row storedRow(const Data::BillPart &part)
{
    return {part.partId(), part.payDate(), Money::toCents(part.payAmount()), part.parameters().value(QStringLiteral("billNo"))};
}

// Half away from zero, in whole cents.
qint64 divideRounded(qint64 cents, int parts)
{
    const qint64 twice = 2 * cents / parts;
    return twice >= 0 ? (twice + 1) / 2 : -((-twice + 1) / 2);
}

} // namespace

QDate withDay(const QDate &date, int day)
{
    if (!date.isValid())
        return date;
    if (day < 1 || day > date.daysInMonth())
        day = date.daysInMonth();
    return QDate(date.year(), date.month(), day);
}

QList<Row> compute(const Terms &t)
{
    QList<Row> rows;
    const bool typed = Money::toCents(t.typedTotal) != 0;
    const qint64 totalCents = Money::toCents(typed ? t.typedTotal : t.listTotal);
    qint64 net = totalCents;
    if (!t.discount.isEmpty() && t.firstPercent == 100) {
        bool ok = false;
        const int discount = t.discount.toInt(&ok);
        if (ok)
            net = Money::toCents(double(100 - discount) * (totalCents / 100.0) / 100.0);
    }
    // A typed total below zero owes nothing.
    net = qMax<qint64>(0, net);
    qint64 first = Money::toCents(t.firstPercent * (net / 100.0) / 100.0);
    if (Money::toCents(t.typedFirst) != 0 || (t.billLinked && !t.manual))
        first = Money::toCents(t.typedFirst);
    // What was paid before the contract (a bill's payments, its credit) may exceed what the
    // contract covers: the first payment then settles it all, and no part turns negative.
    first = qBound<qint64>(0, first, net);

    int months = t.months;
    const Data::BillPart part0 = t.stored.value(0);
    if (part0.partId() != 0 && t.billLinked && !t.manual)
        --months;
    // No period lists no parts.
    qint64 part = months > 0 ? divideRounded(net - first, months) : 0;
    bool lastTakesRest = typed;
    if (!typed && months > 0 && net != months * part + first) {
        // The first payment takes the rounding difference only when that leaves it non-negative.
        const qint64 rest = net - months * part;
        if (rest >= 0)
            first = rest;
        else
            lastTakesRest = true;
    }
    // Parts rounded up over many months can add up to more than is left (1.00 in 36 parts of
    // 0.03 is 1.08): then they are rounded down and the last takes the rest, never below zero.
    if (lastTakesRest && months > 0 && net - first - (months - 1) * part < 0)
        part = (net - first) / months;

    QDate start = t.formDate;
    if (t.storedDate.isValid() && t.formLocked)
        start = t.storedDate;
    if (t.billLinked && t.manual)
        start = t.today;

    if (part0.partId() != 0)
        rows << storedRow(part0);
    else if (!t.billLinked)
        rows << Row{0, start, first, QString()};
    else if (t.manual)
        rows << Row{0, start, first, t.billNo};

    if (first == net)
        return rows;

    QDate date = t.fixedFirst ? t.fixedFirstDate : withDay(start.addMonths(1), t.payDay);
    for (int i = 0; i < months; ++i) {
        const Data::BillPart stored = t.stored.value(i + 1);
        if (stored.partId() != 0) {
            rows << storedRow(stored);
            date = date.addMonths(1);
            continue;
        }
        const qint64 amount = lastTakesRest && i == months - 1 ? net - first - (months - 1) * part : part;
        rows << Row{0, date, amount, t.billNo};
        if (i == 0 && t.fixedFirst) {
            date = withDay(date, t.payDay);
            if (t.fixedFirstDate.month() == date.month())
                date = date.addMonths(1);
        } else {
            date = withDay(QDate(date.year(), date.month(), 1).addMonths(1), t.payDay);
        }
    }
    return rows;
}

} // namespace ContractSchedule
