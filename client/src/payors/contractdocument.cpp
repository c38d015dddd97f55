/*
 * Builds the HTML of a contract from the chosen templates and the schedule rows shown in the
 * dialog. compose() first settles the amounts, then fills the discount text with its own values,
 * and finally replaces the placeholders in the joined templates one after another. The order of
 * that list matters, because inserted text is searched again for the placeholders that come later.
 * Missing schedule rows give zero amounts or empty text.
 */
#include "client/src/payors/contractdocument.h"
#include "data/records/bill.h"

#include <QLocale>
#include <QPair>

namespace ContractDocument {

// The header's extern declaration gives this constant external linkage; without it a
// namespace-level const would be local to this source.
const char *const PageBreak = "<p style=\"page-break-after: always;\"></p>";

namespace {

QString two(double value)
{
    return QString::number(value, 'f', 2);
}

// Text that is not a number, including an empty cell, counts as 0.
double amountOf(const QString &text)
{
    return QLocale::c().toDouble(text.trimmed());
}

// Line breaks are converted after escaping; the other way round, the tags themselves would be
// escaped and printed.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br />"));
}

// Without the first payment the loop starts at row 1 and numbers it 1, so the monthly parts count
// from one in both tables. The caller passes the total that fits the rows listed. For a contract
// made from a bill the bill number cells stay empty.
QString table(const QList<QStringList> &rows, bool withFirst, bool billLinked, double total)
{
    QString html = QStringLiteral("<table border=\"0\">")
                   + QStringLiteral("<tr><td width=\"20\"></td><td width=\"90\"><b>Kuupäev</b></td><td><b>Summa EUR</b></td></tr>");
    for (int r = withFirst ? 0 : 1; r < rows.size(); ++r) {
        html += QStringLiteral("<tr><td>") + QString::number(withFirst ? r + 1 : r) + QStringLiteral(".</td>");
        const QStringList &row = rows.at(r);
        for (int c = 0; c < 3; ++c) {
            if (c == 2 && billLinked)
                html += QStringLiteral("<td></td>");
            else
                html += QStringLiteral("<td>") + escaped(row.value(c)) + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("<tr><td></td><td><b>Kokku:</b></td><td><b>") + two(total) + QStringLiteral("</b></td></tr>")
            + QStringLiteral("</table>");
    return html;
}

} // namespace

QString compose(const QStringList &templates, const Inputs &in)
{
    const Data::Contract &c = in.contract;
    const double amount = c.amount();
    double scheduleTotal = 0;
    for (const QStringList &row : in.schedule)
        scheduleTotal += amountOf(row.value(1));
    const double firstRow = in.schedule.isEmpty() ? 0 : amountOf(in.schedule.first().value(1));
    const bool billLinked = !c.sMapValue(QStringLiteral("billId")).isEmpty();
    const bool manual = c.sMap().contains(QStringLiteral("manual"));
    // A contract made from a bill, with no "manual" key, takes its first payment from the
    // contract, since its schedule need not begin with that payment. Otherwise the first schedule
    // row holds it.
    const double stated = billLinked && !manual ? c.firstPayAmount() : firstRow;
    // With nothing stated, the percentage decides: 20 % of 1200 gives 240.00. A contract made from
    // a bill keeps its zero.
    const double first = qAbs(stated) <= 1e-12 && !billLinked ? amount * c.firstPay() / 100.0 : stated;
    // A stated amount wins over the chosen percentage: 300 of 1200 prints 25.00 even when 20 was
    // selected.
    const double percent = qAbs(stated) > 1e-12 ? stated / amount * 100.0 : double(c.firstPay());
    const double second = in.schedule.size() < 2 ? 0 : amountOf(in.schedule.at(1).value(1));
    const QString discount = c.sMapValue(QStringLiteral("discount"));
    const bool discounted = !discount.isEmpty();
    bool isInteger = false;
    int discountValue = discount.toInt(&isInteger);
    // A discount that is not a whole number is still printed as typed, but takes nothing off the
    // total.
    if (!isInteger)
        discountValue = 0;
    const double discountTotal = amount * (100 - discountValue) / 100.0;
    // The document's body applies the discount only when everything is paid at once. For 1200 with
    // a discount of 5 and a first payment of 20 %, the body shows 1200.00 while the discount text
    // shows 1140.00.
    const double documentDiscountTotal = discounted && c.firstPay() == 100 ? discountTotal : amount;

    QString discountText = discounted && c.firstPay() == 100 ? in.text2 : in.text1;
    const QList<QPair<QString, QString>> inText{
        {QStringLiteral("[contractTotal]"), two(amount)},
        {QStringLiteral("[contractTotalMinusFirst]"), two(amount - first)},
        {QStringLiteral("[firstPay]"), two(first)},
        {QStringLiteral("[firstProcent]"), two(percent)},
        {QStringLiteral("[secondPay]"), two(second)},
        {QStringLiteral("[contractDiscount]"), escaped(discount)},
        {QStringLiteral("[contractDiscountTotal]"), two(discounted ? discountTotal : amount)},
    };
    // Filled before it enters the document, so the discount text gets its own discounted total
    // rather than the body's.
    for (const auto &pair : inText)
        discountText.replace(pair.first, pair.second);

    const QString refNo = in.refNoPatient
                              ? QString::fromLatin1(Data::Bill::referenceNumber(QByteArray(), c.patientId(), in.refNoMinLength))
                              : QString();
    // QList::value gives an empty default for a row or column that does not exist, so a short
    // schedule leaves these placeholders blank.
    auto at = [&](int row, int column) { return escaped(in.schedule.value(row).value(column)); };
    const QList<QPair<QString, QString>> placeholders{
        {QStringLiteral("[contractNum]"), QString::number(c.contractId())},
        {QStringLiteral("[contractDate]"), c.contractDate().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("[firstPay]"), two(first)},
        {QStringLiteral("[firstProcent]"), two(percent)},
        {QStringLiteral("[secondPay]"), two(second)},
        {QStringLiteral("[contractDiscount]"), escaped(discount)},
        {QStringLiteral("[contractDiscountTotal]"), two(documentDiscountTotal)},
        {QStringLiteral("[contractDiscountText]"), discountText},
        {QStringLiteral("[contractTotal]"), two(amount)},
        {QStringLiteral("[contractTotalMinusFirst]"), two(amount - first)},
        {QStringLiteral("[contractMonths]"), QString::number(c.period())},
        {QStringLiteral("[firstBillDate]"), at(0, 0)},
        {QStringLiteral("[firstBillNum]"), at(0, 2)},
        {QStringLiteral("[HKpays]"), two(amountOf(c.sMapValue(QStringLiteral("HK"))))},
        {QStringLiteral("[contractName]"), escaped(c.payorName())},
        {QStringLiteral("[contractSSID]"), escaped(QString::fromLatin1(c.payorSSID()))},
        {QStringLiteral("[contractPhone]"), escaped(QString::fromLatin1(c.payorPhone()))},
        {QStringLiteral("[contractEmail]"), escaped(c.sMapValue(QStringLiteral("cEmail")))},
        {QStringLiteral("[contractAddr]"), escaped(c.sMapValue(QStringLiteral("cAddr")))},
        {QStringLiteral("[signerName]"), escaped(in.signerName)},
        {QStringLiteral("[logo]"), QStringLiteral("<img src=\"") + in.logo.toHtmlEscaped() + QStringLiteral("\">")},
        {QStringLiteral("[graafikNotFirst]"), table(in.schedule, false, billLinked, scheduleTotal - first)},
        {QStringLiteral("[graafik]"), table(in.schedule, true, billLinked, scheduleTotal)},
        {QStringLiteral("[contractText]"), escaped(c.sMapValue(QStringLiteral("cText")))},
        {QStringLiteral("[secondBillDate]"), at(1, 0)},
        {QStringLiteral("[secondBillNum]"), at(1, 2)},
        {QStringLiteral("[clinicBillPrefix]"), escaped(c.bCPref())},
        {QStringLiteral("[refNo]"), refNo},
    };
    QString text = templates.join(QLatin1String(PageBreak));
    // Placeholders listed after the discount text, such as [contractMonths], are also replaced
    // inside it. Those listed earlier, such as [contractNum], have had their turn and would stay
    // there as written.
    for (const auto &pair : placeholders)
        text.replace(pair.first, pair.second);
    return text;
}

} // namespace ContractDocument
