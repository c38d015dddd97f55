/*
 * Prices, edits and adds up the rows of one bill, held in m_rows. An edit enters through setData,
 * which changes a copy of the row, puts it back and then has recalcTotal emit the new sum; an
 * entered code also passes through setCode, which fetches price, coefficients and VAT. The
 * arithmetic splits on m_kind: a Fund bill multiplies the price by two coefficients, another kind
 * takes the row's payable unit. The firm's decimals and discount codes are read at construction
 * and again in reset.
 */
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/pricelookups.h"

#include "client/src/bills/billpricing.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/billfigures.h"

#include <cmath>

namespace {
// Values of a row's "cur" parameter. recalcTotal takes a row for kroons on an exact match with
// Eek; a missing mark counts as euros.
const QString Eek = QStringLiteral("EEK");
const QString Eur = QStringLiteral("EUR");
const QByteArray HandPricedCode = "5999";

// An unset multiplier reads as 0 and must leave the price whole, not wipe it out: an empty
// multiplier2 gives 1. A typed 0 therefore counts as 1 too.
double orOne(double value)
{
    return Prices::isZero(value) ? 1.0 : value;
}

// The allowed difference is a 1e-12th part of the smaller value, so against 0 nothing but an exact
// 0 passes.
bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

QString parameter(const Data::BillRow &row, const QString &key)
{
    return row.parameters().value(key);
}

void setParameter(Data::BillRow &row, const QString &key, const QString &value)
{
    Data::StringMap parameters = row.parameters();
    parameters.insert(key, value);
    row.setParameters(parameters);
}
} // namespace

BillsRowModel::BillsRowModel(const Data::Appoint &appoint, int clinicId, int kind, const Data::BillRowList &rows,
                             bool sales, QObject *parent)
    : QAbstractItemModel(parent), m_appoint(appoint), m_clinicId(clinicId), m_kind(kind), m_rows(rows), m_sales(sales)
{
    // m_precision and m_discountCodes have no value until this runs; nothing that rounds may come
    // before it.
    readSettings();
}

void BillsRowModel::readSettings()
{
    // No setting gives 2 decimals, text that is no number gives 0, and 9 is cut to 6.
    m_precision = qBound(0, Socket::value("Bills/serviceComma", Data::FirmLevel, 2).toInt(), 6);
    m_discountCodes = Socket::value("Bills/addDiscountCodes", Data::FirmLevel, QString()).toString().split(QLatin1Char(','));
}

void BillsRowModel::reset(const Data::Appoint &appoint, int clinicId, const Data::BillRowList &rows)
{
    // A list empty before and after shows nothing new: its views are not made to reset and lay
    // out again (an editor opened again resets the lists of all three pages, most of them empty).
    const bool shown = !m_rows.isEmpty() || !rows.isEmpty();
    if (shown)
        beginResetModel();
    m_appoint = appoint;
    m_clinicId = clinicId;
    m_rows = rows;
    readSettings();
    if (shown)
        endResetModel();
}

// Only -1 is turned away. A row past the end still gets a valid index, which is why rowAt checks
// the range itself and answers with an empty row.
QModelIndex BillsRowModel::index(int row, int column, const QModelIndex &) const
{
    if (row == -1 || column == -1)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BillsRowModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BillsRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int BillsRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 10;
}

Data::BillRow BillsRowModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : Data::BillRow();
}

QString BillsRowModel::figure(double amount, int decimals) const
{
    return QString::number(Money::round(amount, decimals), 'f', decimals);
}

// Not rounded here; the callers round. On a Fund bill a price of 20 with multiplier2 "0.5" and
// multiplier1 unset gives 0.5 * 1 * 20 = 10.
double BillsRowModel::unitPrice(const Data::BillRow &row) const
{
    if (m_kind == Data::Bill::FundBill)
        return orOne(row.multiplier2().toDouble()) * orOne(row.multiplier1()) * row.price();
    return row.payableUnit();
}

// The two Fund ways can differ by a cent. Price 0.33, coefficient 0.4, quantity 3: for display the
// factor 0.4 * 3 = 1.2 gives 0.396, so 0.40; otherwise the unit 0.132 is first rounded to 0.13 and
// gives 0.39. recalcTotal adds the display sums, so that the total agrees with the column.
double BillsRowModel::rowSum(const Data::BillRow &row, bool display) const
{
    if (m_kind == Data::Bill::FundBill && display) {
        const double factor = Money::round(orOne(row.multiplier2().toDouble()) * orOne(row.multiplier1()) * row.amount(), 3);
        return Money::round(factor * row.price(), 2);
    }
    return Money::round(Money::round(unitPrice(row), m_kind == Data::Bill::FundBill ? 2 : m_precision) * row.amount(), m_precision);
}

QString BillsRowModel::chargedDiscount(const Data::BillRow &row) const
{
    const QByteArray typed = row.multiplier2();
    if (typed.trimmed().isEmpty())
        return QString::fromUtf8(typed);
    // In the row's own currency, as the price beside it. A discount above the unit, which the
    // save refuses, is not cut to the unit (as a credit note's is not).
    Data::BillFigureRules rules;
    rules.decimals = m_precision;
    rules.credit = true;
    const Data::BillRowFigures figures = Data::billRowFigures(row, rules);
    const qint64 charged = Money::toCents(figures.unit) - Money::toCents(figures.payable);
    // At fewer decimals than cents the unit is rounded after the discount, and what comes off
    // is not what was typed ("1,25" takes 1 off at none): the column tells what is charged.
    const double unit = (Prices::isZero(row.multiplier1()) ? 1.0 : row.multiplier1()) * row.price();
    if (charged == Money::toCents(Money::readDiscount(typed).of(unit)))
        return QString::fromUtf8(typed);
    return figure(charged / 100.0, m_precision);
}

QVariant BillsRowModel::display(const Data::BillRow &row, int column) const
{
    switch (column) {
    case Tooth:
        return QString::fromUtf8(row.toothFormula());
    case Dmf:
        return parameter(row, QStringLiteral("DMF"));
    case Code:
        return QString::fromUtf8(row.serviceCode());
    case Description:
        return row.serviceDesc();
    case Performer: {
        const uint id = parameter(row, QStringLiteral("dID")).toUInt();
        if (id == 0 || !Model::instance() || !Model::instance()->doctorListModel())
            return QString();
        return Model::instance()->doctorListModel()->user(quint16(id)).displayName(true);
    }
    case Multiplier2:
        return m_kind == Data::Bill::FundBill ? QString::fromUtf8(row.multiplier2()) : chargedDiscount(row);
    case Price:
        return figure(unitPrice(row), m_kind == Data::Bill::FundBill ? 2 : m_precision);
    case Quantity:
        return row.amount();
    case Sum:
        return figure(rowSum(row, true), m_kind == Data::Bill::FundBill ? 2 : m_precision);
    case Date:
        return row.visitDate().toString(QStringLiteral("dd.MM.yyyy"));
    case Multiplier1:
        return QString::number(row.multiplier1(), 'f', 1);
    default:
        return QVariant();
    }
}

QVariant BillsRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Data::BillRow row = rowAt(index.row());
    if (role == Qt::DisplayRole)
        return display(row, index.column());
    switch (index.column()) {
    case Performer:
        return parameter(row, QStringLiteral("dID")).toUInt();
    case Multiplier2:
        // Edited as it was typed.
        return QString::fromUtf8(row.multiplier2());
    // The stored price, not the shown unit: a Fund price of 20 with coefficient 0.5 shows 10.00
    // but is edited as 20. Were the 10 offered, writing it back would apply the coefficient twice.
    case Price:
        return row.price();
    case Sum:
        return figure(rowSum(row, false), m_precision);
    case Date:
        return row.visitDate();
    default:
        return display(row, index.column());
    }
}

QString BillsRowModel::price(const QByteArray &code, int kind, int clinicId, const QDate &date) const
{
    const BillPricing *pricing = billPricing();
    return pricing ? pricing->clinicPriceForCode(code, kind, clinicId, QByteArray(), date) : QString();
}

// Depends on the code already set in the row and on the appointment's profile and type, so a
// change of either calls for a new lookup. A clinic id of 0 falls back on the clinic Socket
// reports.
QString BillsRowModel::fundCoefficient(const Data::BillRow &row, const QDate &date) const
{
    const BillPricing *pricing = billPricing();
    if (!pricing)
        return QString();
    const int clinic = m_clinicId != 0 ? m_clinicId : Socket::clinic().id();
    return pricing->fundCoefficient(date, row.serviceCode(), m_appoint.appProfile(), QString::number(m_appoint.appType()),
                                    clinic);
}

// The row must already carry the new code, as fundCoefficient reads it from there; setData sets it
// before the call.
void BillsRowModel::setCode(Data::BillRow &row, const QByteArray &code) const
{
    const BillPricing *pricing = billPricing();
    const bool fund = m_kind == Data::Bill::FundBill;
    // Discount codes are priced as a percentage of the ordinary rows as they stand.
    if (!fund && m_discountCodes.contains(QString::fromUtf8(code))) {
        const double pct = price(code, 20, m_clinicId, row.visitDate()).toDouble();
        if (Prices::isZero(pct))
            return;
        double base = 0;
        // Rows with discount codes are left out, so one discount is not reckoned on another.
        // Ordinary rows of 50.00 and 30.00 with a percentage of 10 give 80 * 10 / 100 = 8.00.
        for (const Data::BillRow &other : m_rows) {
            if (!m_discountCodes.contains(QString::fromUtf8(other.serviceCode())))
                base += display(other, Sum).toDouble();
        }
        row.setPrice(Money::round(base * pct / 100, m_precision));
        return;
    }
    const bool handPriced = parameter(row, QStringLiteral("HK")) == QLatin1String("true");
    if (!handPriced)
        row.setPrice(price(code, fund ? 10 : 20, m_clinicId, row.visitDate()).toDouble());
    // A Fund row marked "HK" with no price above 0 takes the price of its "cashCode" instead,
    // looked up under 20, the kind used for bills other than the Fund's.
    const QString cashCode = parameter(row, QStringLiteral("cashCode"));
    if (fund && row.price() <= 0 && !cashCode.isEmpty() && handPriced)
        row.setPrice(price(cashCode.toUtf8(), 20, m_clinicId, row.visitDate()).toDouble());
    // The minus moves from the price to the quantity: -15 becomes -1 times 15, and the sum stays
    // -15. A quantity entered before is replaced.
    if (!fund && row.price() < 0) {
        row.setAmount(-1);
        row.setPrice(-row.price());
    }
    if (fund) {
        row.setMultiplier1(pricing ? pricing->priceMultiplierForCode(code) : 1.0);
        row.setMultiplier2(fundCoefficient(row, row.visitDate()).toUtf8());
        // For these two appointment types the coefficient just looked up gives way to 1, so
        // multiplier1 alone scales the price. Set any earlier, the 1 would be overwritten.
        if (m_appoint.appType() == 33 || m_appoint.appType() == 31)
            row.setMultiplier2("1");
    }
    if (row.amount() == 0)
        row.setAmount(1);
    if (!fund || m_sales) {
        Data::StringMap parameters = row.parameters();
        setRowVat(parameters, pricing ? pricing->vatPercentOn(code, m_clinicId, row.visitDate()) : 0);
        row.setParameters(parameters);
    }
}

// Both keys are written in either case, so a row changed from a taxed to an untaxed code does not
// keep its old rate. A rate of 0.09 is stored as "0.09" with "true".
void BillsRowModel::setRowVat(Data::StringMap &parameters, double rate)
{
    const bool charged = !Prices::isZero(rate);
    parameters.insert(QStringLiteral("vatPercent"), charged ? QString::number(rate, 'g', 6) : QStringLiteral("0"));
    parameters.insert(QStringLiteral("vat"), charged ? QStringLiteral("true") : QStringLiteral("false"));
}

// An accepted edit resets the model even when it changes nothing, so a caller's index is void
// afterwards and must be made anew from the row number.
bool BillsRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    // From here on each case has to end in a break: a return would skip endResetModel and leave
    // the views in the middle of a reset.
    beginResetModel();
    Data::BillRow row = m_rows.at(index.row());
    const bool fund = m_kind == Data::Bill::FundBill;
    switch (index.column()) {
    case Tooth:
        row.setToothFormula(value.toByteArray());
        break;
    case Dmf:
        setParameter(row, QStringLiteral("DMF"), value.toString());
        break;
    case Performer:
        setParameter(row, QStringLiteral("dID"), QString::number(value.toUInt()));
        break;
    case Multiplier2: {
        QByteArray multiplier = value.toByteArray().replace(',', '.');
        if (fund && multiplier.isEmpty())
            multiplier = fundCoefficient(row, row.visitDate()).toUtf8();
        row.setMultiplier2(multiplier);
        break;
    }
    case Price:
        row.setPrice(qMax(0.0, value.toDouble()));
        break;
    case Quantity:
        row.setAmount(value.toDouble());
        break;
    case Date: {
        const QDate date = value.toDate();
        row.setVisitDate(date);
        if (fund && row.serviceCode() != HandPricedCode) {
            const BillPricing *pricing = billPricing();
            row.setMultiplier1(pricing ? pricing->priceMultiplierForCode(row.serviceCode()) : 1.0);
            row.setMultiplier2(fundCoefficient(row, date).toUtf8());
            row.setPrice(price(row.serviceCode(), 10, m_clinicId, date).toDouble());
        }
        // 31.12.2010 marks the row in kroons, 01.01.2011 in euros; recalcTotal converts by this
        // mark. It is set for the hand-priced code too.
        if (fund)
            setParameter(row, QStringLiteral("cur"), date < QDate(2011, 1, 1) ? Eek : Eur);
        break;
    }
    case Multiplier1: {
        const double multiplier = value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        if (fuzzyEqual(multiplier, 1.0) || fuzzyEqual(multiplier, 0.4))
            row.setMultiplier1(multiplier);
        break;
    }
    case Code: {
        const QByteArray code = value.toByteArray();
        row.setServiceCode(code);
        row.setServiceDesc(Model::priceListItemName(QString::fromUtf8(code)));
        setCode(row, code);
        break;
    }
    default:
        break;
    }
    m_rows[index.row()] = row;
    endResetModel();
    // Told once the reset is over: whoever adds the rows up again on the new total (the bill
    // editor's VAT and amount due) must find the rows changed, not its sums of before the edit.
    recalcTotal();
    return true;
}

void BillsRowModel::recalcTotal()
{
    if (m_rows.isEmpty()) {
        emit totalChanged(figure(0, m_precision), true);
        return;
    }
    double euros = 0;
    double kroons = 0;
    // The rows add up as shown, from the rounded figures themselves: a shown figure read back is
    // the same rounded amount, and no row is turned into text to be added.
    const QString currency = QStringLiteral("cur");
    for (const Data::BillRow &row : m_rows) {
        const double v = m_kind == Data::Bill::FundBill
                             ? Money::round(rowSum(row, true), m_precision)
                             : Money::round(row.amount() * Money::round(unitPrice(row), m_precision), m_precision);
        (parameter(row, currency) == Eek ? kroons : euros) += v;
    }
    // Without a euro sum the kroons are reported unconverted: rows of 100 and 50 kroons give
    // 150.00 and false at 2 decimals. Once there are euros, the kroons are converted, rounded and
    // added to them.
    const bool eur = !Prices::isZero(euros);
    const double total = eur ? Money::round(kroons / Money::KroonsPerEuro, m_precision) + euros : kroons;
    emit totalChanged(figure(total, m_precision), eur);
}

QVariant BillsRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Tooth: return QStringLiteral("Hambavalem");
    case Dmf: return QStringLiteral("DMF");
    case Code: return QStringLiteral("Kood");
    case Description: return QStringLiteral("Kirjeldus");
    case Performer: return QStringLiteral("Teostaja");
    case Multiplier2: return m_kind == Data::Bill::FundBill ? QStringLiteral("Koef") : QStringLiteral("Soodustus EUR/%");
    case Price: return QStringLiteral("Hind");
    case Quantity: return QStringLiteral("Kogus");
    case Sum: return QStringLiteral("Summa");
    case Date: return QStringLiteral("Kuupäev");
    case Multiplier1: return QStringLiteral("Koef1");
    default: return QVariant();
    }
}

Qt::ItemFlags BillsRowModel::flags(const QModelIndex &index) const
{
    // The root carries no flags (item-model rules), not even "enabled".
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    switch (index.column()) {
    case Sum:
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    case Tooth:
        if (m_kind == Data::Bill::SalesBill
            && !(Socket::value("Bills/cashTooth", Data::FirmLevel, false).toBool() && !m_sales))
            return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        return editable;
    case Multiplier1: {
        const QByteArray code = rowAt(index.row()).serviceCode();
        // Six characters beginning with 1, as in 100001; for other codes the multiplier set by
        // setCode stands.
        if (code.size() == 6 && code.startsWith('1'))
            return editable;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
    default:
        return editable;
    }
}

void BillsRowModel::appendRow(const Data::BillRow &row)
{
    beginResetModel();
    m_rows.append(row);
    endResetModel();
}

// Announced as changed data and not as a reset, so the views keep their current cell and
// selection.
void BillsRowModel::replaceRow(int row, const Data::BillRow &changed)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = changed;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void BillsRowModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginResetModel();
    m_rows.removeAt(row);
    endResetModel();
}

// The row is handed back, not added. Its date is set before the coefficient is looked up by it;
// the code is still empty then, and setCode looks again once one is entered.
Data::BillRow BillsRowModel::newRow() const
{
    Data::BillRow row;
    row.setVisitDate(m_appoint.appDate());
    row.setVisitID(QByteArray::number(m_appoint.appId()));
    if (m_kind == Data::Bill::FundBill)
        row.setMultiplier2(fundCoefficient(row, row.visitDate()).toUtf8());
    return row;
}

void BillsRowModel::setProfile(const QByteArray &profile, const QString &appType)
{
    beginResetModel();
    // The appointment is changed before the loop, since fundCoefficient reads the profile and type
    // from it. On other bills the typed discounts are cleared.
    m_appoint.setAppProfile(profile);
    m_appoint.setAppType(quint8(appType.toUInt()));
    // Each row's coefficient or discount is worked out anew for the new profile, as an emptied
    // cell is: a Fund row looks its coefficient up again (left empty it would be priced in full).
    for (Data::BillRow &row : m_rows)
        row.setMultiplier2(m_kind == Data::Bill::FundBill ? fundCoefficient(row, row.visitDate()).toUtf8() : QByteArray());
    endResetModel();
    // As the cells' edits would: no rows, no total.
    if (!m_rows.isEmpty())
        recalcTotal();
}
