/*
 * Defines the records a bill is made of (rows, payments, statuses, instalment parts and
 * diagnoses), with their JSON form, stream form, comparison and price arithmetic. BillPartsTables
 * holds two field tables for a row, payment, status or part, one with JSON keys and one giving the
 * stream order; the record's fromJson, toJson and stream operators only hand the matching table to
 * the Fields helpers. Saving and loading use the same table, so the two directions cannot drift
 * apart. A new field therefore has to be added to both tables and to operator==. The list and
 * diagnosis types pass their base container to the stream instead.
 */
#include "data/records/billparts.h"

#include "data/stream/boundedread.h"

#include "data/core/bytemaps.h"
#include "data/core/fields.h"
#include "data/core/money.h"

#include <QJsonArray>

namespace Data {

namespace {
StringMap billPartEuroParameters()
{
    // Rows and payments start out in euros, so a newly made one already carries a currency before
    // setParameters is called.
    StringMap parameters;
    parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    return parameters;
}
} // namespace

// The field tables of the bill parts; a friend of each, since their members are plain.
struct BillPartsTables
{
    // The keys are written out as text, so renaming a member leaves the JSON as it is, while
    // changing a key changes what the other side must send and expect.
    static const Fields::JsonFields<BillRow> &rowJson()
    {
        using R = BillRow;
        // A function-local static is built once, on the first call, and shared by the calls after
        // it. Its initialisation is thread-safe in C++11 and later.
        static const Fields::JsonFields<R> fields{
            {"m_rowOrder", &R::m_rowOrder},       {"m_structure", &R::m_structure},
            {"m_serviceCode", &R::m_serviceCode}, {"m_serviceDesc", &R::m_serviceDesc},
            {"m_amount", &R::m_amount},           {"m_multiplier1", &R::m_multiplier1},
            {"m_multiplier2", &R::m_multiplier2}, {"m_price", &R::m_price},
            {"m_visitID", &R::m_visitID},         {"m_visitDate", &R::m_visitDate},
            {"m_toothFormula", &R::m_toothFormula}, {"m_parameters", &R::m_parameters},
        };
        return fields;
    }
    static const Fields::StreamFields<BillRow> &rowStream()
    {
        using R = BillRow;
        // The stream carries no names: a field is known by its place alone. Moving, adding or
        // removing an entry changes the format, and data written in the former order would land in
        // the wrong members.
        static const Fields::StreamFields<R> fields{
            &R::m_rowOrder,    &R::m_structure, &R::m_serviceCode, &R::m_serviceDesc,
            &R::m_amount,      &R::m_multiplier1, &R::m_multiplier2, &R::m_price,
            &R::m_visitID,     &R::m_visitDate, &R::m_toothFormula, &R::m_parameters,
        };
        return fields;
    }

    static const Fields::JsonFields<BillPayment> &paymentJson()
    {
        using P = BillPayment;
        // Order matters little here, since the entries are found by key; compare the stream table
        // below, where the bill number comes before m_cBy.
        static const Fields::JsonFields<P> fields{
            {"m_paymentId", &P::m_paymentId}, {"m_paymentType", &P::m_paymentType},
            {"m_billPaymentType", &P::m_billPaymentType}, {"m_billId", &P::m_billId},
            {"m_billType", &P::m_billType},   {"m_patientId", &P::m_patientId},
            {"m_date", &P::m_date},           {"m_amount", &P::m_amount},
            {"m_clinicId", &P::m_clinicId},   {"m_cBy", &P::m_cBy},
            {"m_billNo", &P::m_billNo},       {"m_action", &P::m_action},
            {"m_parameters", &P::m_parameters},
        };
        return fields;
    }
    // The bill's payment type travels after the action, not next to the payment type.
    static const Fields::StreamFields<BillPayment> &paymentStream()
    {
        using P = BillPayment;
        // The entries wrapped in Fields::asByte are stored differently from plain ones. Dropping
        // or adding a wrapper alters the format just as a move would, and shifts the fields that
        // follow.
        static const Fields::StreamFields<P> fields{
            &P::m_paymentId,
            Fields::asByte(&P::m_paymentType),
            &P::m_billId,
            Fields::asByte(&P::m_billType),
            &P::m_patientId,
            &P::m_date,
            &P::m_amount,
            &P::m_clinicId,
            &P::m_billNo,
            &P::m_cBy,
            Fields::asByte(&P::m_action),
            Fields::asByte(&P::m_billPaymentType),
            &P::m_parameters,
        };
        return fields;
    }

    static const Fields::JsonFields<BillStatus> &statusJson()
    {
        using S = BillStatus;
        static const Fields::JsonFields<S> fields{
            {"m_billId", &S::m_billId}, {"m_status", &S::m_status}, {"m_type", &S::m_type},
            {"m_reason", &S::m_reason}, {"m_cBy", &S::m_cBy},       {"m_cDateTime", &S::m_cDateTime},
        };
        return fields;
    }
    static const Fields::StreamFields<BillStatus> &statusStream()
    {
        using S = BillStatus;
        // Status and type are wrapped, though both are handled as qint32 in memory. The wrapper
        // belongs to the stream form and has no counterpart in the JSON table above.
        static const Fields::StreamFields<S> fields{
            &S::m_billId, Fields::asByte(&S::m_status), Fields::asByte(&S::m_type),
            &S::m_reason, &S::m_cBy,                    &S::m_cDateTime,
        };
        return fields;
    }

    static const Fields::JsonFields<BillPart> &partJson()
    {
        using P = BillPart;
        static const Fields::JsonFields<P> fields{
            {"m_partId", &P::m_partId},       {"m_contractId", &P::m_contractId},
            {"m_billId", &P::m_billId},       {"m_patientId", &P::m_patientId},
            {"m_payDate", &P::m_payDate},     {"m_payAmount", &P::m_payAmount},
            {"m_action", &P::m_action},       {"m_parameters", &P::m_parameters},
        };
        return fields;
    }
    static const Fields::StreamFields<BillPart> &partStream()
    {
        using P = BillPart;
        // The amount goes before the date here, the reverse of the JSON table, so neither table
        // can be copied from the other.
        static const Fields::StreamFields<P> fields{
            &P::m_partId,    &P::m_contractId, &P::m_billId,                &P::m_patientId,
            &P::m_payAmount, &P::m_payDate,    Fields::asByte(&P::m_action), &P::m_parameters,
        };
        return fields;
    }
};

// ---- BillRow ----

BillRow::BillRow() : m_parameters(billPartEuroParameters()) {}

bool BillRow::fromJson(const QJsonValue &value)
{
    // The result of Fields::readJson is passed on as it is; a caller that needs to know whether
    // the value could be read has to check it.
    return Fields::readJson(value, *this, BillPartsTables::rowJson());
}

QJsonValue BillRow::toJson(int flags) const
{
    return Fields::writeJson(*this, BillPartsTables::rowJson(), flags);
}

double BillRow::unitAfterDiscount() const
{
    // A multiplier of 0, or within 1e-12 of it, counts as 1, so that a row whose multiplier was
    // not filled in keeps its price. billRowFigures applies the same rule and the two must stay
    // alike.
    const double unit = (qAbs(m_multiplier1) <= 1e-12 ? 1.0 : m_multiplier1) * m_price;
    // With a price of 50, a multiplier of 2 and a discount of "10%", the unit is 100 and the
    // result 90. The discount is reckoned on the multiplied unit, not on the bare price. The
    // result is neither rounded nor held at zero, which credit notes rely on.
    return unit - Money::readDiscount(m_multiplier2).of(unit);
}

// The unit for ordinary bills: the discounted unit, held at zero where the discount is larger than
// the price. billRowFigures takes unitAfterDiscount instead when the bill is a credit note.
double BillRow::payableUnit() const
{
    const double unit = unitAfterDiscount();
    // A row priced below zero on purpose (a discount code's row) keeps its price.
    const bool pricedBelowZero = (qAbs(m_multiplier1) <= 1e-12 ? 1.0 : m_multiplier1) * m_price < 0;
    // A price of 20 less a discount of 30 gives -10, which becomes 0 for a quantity of 1. With a
    // quantity of -1 the -10 stays, and so it does not turn a returned row into a free one. A
    // price of -5 stays -5, because the row was below zero before its discount.
    return unit < 0 && m_amount > 0 && !pricedBelowZero ? 0.0 : unit;
}

double BillRow::discountedTotal() const
{
    // Not rounded, unlike the net of billRowFigures: 3 times a unit of 0.333 is 0.999 here, while
    // there the unit is first rounded to 0.33 and the net is 99 cents. The two can differ, so they
    // should not be mixed in one sum.
    return m_amount * payableUnit();
}

bool BillRow::operator==(const BillRow &other) const
{
    // Amounts and prices are compared exactly, without a tolerance: 0.1 + 0.2 and 0.3 count as
    // different rows. The place in the bill counts too, so the same service at another m_rowOrder
    // is not equal.
    return m_rowOrder == other.m_rowOrder && m_structure == other.m_structure
        && m_serviceCode == other.m_serviceCode && m_serviceDesc == other.m_serviceDesc
        && m_amount == other.m_amount && m_multiplier1 == other.m_multiplier1
        && m_multiplier2 == other.m_multiplier2 && m_price == other.m_price && m_visitID == other.m_visitID
        && m_visitDate == other.m_visitDate && m_toothFormula == other.m_toothFormula
        && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const BillRow &row)
{
    // A list of rows writes its elements through this operator, so a change of the row's format
    // also changes that of BillRowList.
    Fields::save(stream, row, BillPartsTables::rowStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BillRow &row)
{
    // Fields are filled in the order they were written. As usual with QDataStream, a failure shows
    // in the stream's status, so the caller should check it before using the row.
    Fields::load(stream, row, BillPartsTables::rowStream());
    return stream;
}

// ---- BillPayment ----

BillPayment::BillPayment() : m_parameters(billPartEuroParameters()) {}

bool BillPayment::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, BillPartsTables::paymentJson());
}

QJsonValue BillPayment::toJson(int flags) const
{
    return Fields::writeJson(*this, BillPartsTables::paymentJson(), flags);
}

// The common id is a signed int; paymentId() gives the same number unsigned, as it is kept.
int BillPayment::id() const { return int(m_paymentId); }
int BillPayment::patientId() const { return int(m_patientId); }
// A fixed Estonian text, without the number or amount, so titles do not tell two payments apart.
QString BillPayment::title() const { return QStringLiteral("Makse"); }

bool BillPayment::operator==(const BillPayment &other) const
{
    // The payment id is part of the comparison: two payments alike in all else, one not yet
    // numbered, are unequal.
    return m_paymentId == other.m_paymentId && m_paymentType == other.m_paymentType
        && m_billPaymentType == other.m_billPaymentType && m_billId == other.m_billId
        && m_billType == other.m_billType && m_patientId == other.m_patientId && m_date == other.m_date
        && m_amount == other.m_amount && m_clinicId == other.m_clinicId && m_cBy == other.m_cBy
        && m_billNo == other.m_billNo && m_action == other.m_action && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const BillPayment &payment)
{
    Fields::save(stream, payment, BillPartsTables::paymentStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BillPayment &payment)
{
    Fields::load(stream, payment, BillPartsTables::paymentStream());
    return stream;
}

// ---- BillStatus ----

BillStatus::BillStatus(unsigned int billId, int status) : m_billId(billId), m_status(status) {}

bool BillStatus::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, BillPartsTables::statusJson());
}

QJsonValue BillStatus::toJson(int flags) const
{
    return Fields::writeJson(*this, BillPartsTables::statusJson(), flags);
}

// A status has no id of its own and answers with its bill's, so several statuses of one bill share
// an id and it cannot serve as a unique key among them.
int BillStatus::id() const { return int(m_billId); }
QString BillStatus::title() const { return QStringLiteral("Arve staatus"); }

bool BillStatus::operator==(const BillStatus &other) const
{
    // The user and the time count as well, so setting the same status again at a later moment
    // gives an unequal record.
    return m_billId == other.m_billId && m_status == other.m_status && m_type == other.m_type
        && m_reason == other.m_reason && m_cBy == other.m_cBy && m_cDateTime == other.m_cDateTime;
}

QDataStream &operator<<(QDataStream &stream, const BillStatus &status)
{
    Fields::save(stream, status, BillPartsTables::statusStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BillStatus &status)
{
    Fields::load(stream, status, BillPartsTables::statusStream());
    return stream;
}

// ---- BillPart ----

bool BillPart::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, BillPartsTables::partJson());
}

QJsonValue BillPart::toJson(int flags) const
{
    return Fields::writeJson(*this, BillPartsTables::partJson(), flags);
}

// The part's own id, not that of the bill or the contract it belongs to; those have accessors of
// their own.
int BillPart::id() const { return int(m_partId); }
int BillPart::patientId() const { return int(m_patientId); }
QString BillPart::title() const { return QStringLiteral("Osamakse"); }

bool BillPart::operator==(const BillPart &other) const
{
    // The amount is compared exactly as a double, as in the rows and payments.
    return m_partId == other.m_partId && m_contractId == other.m_contractId && m_billId == other.m_billId
        && m_patientId == other.m_patientId && m_payDate == other.m_payDate && m_payAmount == other.m_payAmount
        && m_action == other.m_action && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const BillPart &part)
{
    Fields::save(stream, part, BillPartsTables::partStream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, BillPart &part)
{
    Fields::load(stream, part, BillPartsTables::partStream());
    return stream;
}

// ---- DiagnoseHash ----

bool DiagnoseHash::fromJson(const QJsonValue &value)
{
    // The entries are data and not fixed members, so there is no field table here: the map helpers
    // read the keys as they come.
    return fromJsonObjectOrPairs(value, *this);
}

QJsonValue DiagnoseHash::toJson(int flags) const
{
    return toJsonObjectOrPairs(*this, flags, &Data::toJsonValue);
}

QDataStream &operator<<(QDataStream &stream, const DiagnoseHash &hash)
{
    // The cast picks Qt's operator for the base QHash. Without it the call would choose this very
    // overload again and recurse without end.
    return stream << static_cast<const QHash<QByteArray, QByteArray> &>(hash);
}

QDataStream &operator>>(QDataStream &stream, DiagnoseHash &hash)
{
    // Writing uses Qt's own operator but reading goes through Stream::read, so the two have to
    // agree on the layout. The cast to a reference makes it fill this object and not a copy.
    Stream::read(stream, static_cast<QHash<QByteArray, QByteArray> &>(hash));
    return stream;
}

// ---- lists ----

QString BillPaymentList::title() const { return QStringLiteral("Maksed"); }
QString BillStatusList::title() const { return QStringLiteral("Arve staatused"); }

QDataStream &operator<<(QDataStream &stream, const BillRowList &rows)
{
    // Qt writes the number of elements and then the elements, so an empty list still takes up its
    // count in the stream. The cast prevents endless recursion, as for the diagnoses.
    return stream << static_cast<const QList<BillRow> &>(rows);
}

QDataStream &operator>>(QDataStream &stream, BillRowList &rows)
{
    Stream::read(stream, static_cast<QList<BillRow> &>(rows));
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BillPaymentList &payments)
{
    return stream << static_cast<const QList<BillPayment> &>(payments);
}

QDataStream &operator>>(QDataStream &stream, BillPaymentList &payments)
{
    Stream::read(stream, static_cast<QList<BillPayment> &>(payments));
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BillStatusList &statuses)
{
    return stream << static_cast<const QList<BillStatus> &>(statuses);
}

QDataStream &operator>>(QDataStream &stream, BillStatusList &statuses)
{
    Stream::read(stream, static_cast<QList<BillStatus> &>(statuses));
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BillPartList &parts)
{
    return stream << static_cast<const QList<BillPart> &>(parts);
}

QDataStream &operator>>(QDataStream &stream, BillPartList &parts)
{
    Stream::read(stream, static_cast<QList<BillPart> &>(parts));
    return stream;
}

// The accessors live here, not in the header: a change to one rebuilds this file, not every reader of the record.
quint8 BillRow::rowOrder() const { return m_rowOrder; }
// A quint8 holds 0 to 255; a larger number is cut when the argument is passed, so 256 would arrive
// as 0.
void BillRow::setRowOrder(quint8 rowOrder) { m_rowOrder = rowOrder; }
QByteArray BillRow::structure() const { return m_structure; }
void BillRow::setStructure(const QByteArray &structure) { m_structure = structure; }
QByteArray BillRow::serviceCode() const { return m_serviceCode; }
void BillRow::setServiceCode(const QByteArray &serviceCode) { m_serviceCode = serviceCode; }
QString BillRow::serviceDesc() const { return m_serviceDesc; }
void BillRow::setServiceDesc(const QString &serviceDesc) { m_serviceDesc = serviceDesc; }
double BillRow::amount() const { return m_amount; }
// No sign check: a quantity below zero is accepted, and payableUnit then leaves a negative unit as
// it is.
void BillRow::setAmount(double amount) { m_amount = amount; }
double BillRow::multiplier1() const { return m_multiplier1; }
// A 0 is stored as 0 and is treated as 1 only when the price is worked out, so multiplier1() may
// return 0 for a row that costs its full price.
void BillRow::setMultiplier1(double multiplier) { m_multiplier1 = multiplier; }
QByteArray BillRow::multiplier2() const { return m_multiplier2; }
// Kept as the text typed, an amount or a percentage; it is parsed again whenever a unit is worked
// out.
void BillRow::setMultiplier2(const QByteArray &multiplier) { m_multiplier2 = multiplier; }
double BillRow::price() const { return m_price; }
void BillRow::setPrice(double price) { m_price = price; }
QByteArray BillRow::visitID() const { return m_visitID; }
void BillRow::setVisitID(const QByteArray &visitID) { m_visitID = visitID; }
QDate BillRow::visitDate() const { return m_visitDate; }
void BillRow::setVisitDate(const QDate &visitDate) { m_visitDate = visitDate; }
QByteArray BillRow::toothFormula() const { return m_toothFormula; }
void BillRow::setToothFormula(const QByteArray &toothFormula) { m_toothFormula = toothFormula; }
// Returns a copy: changing it does not touch the row until it is given back through setParameters.
StringMap BillRow::parameters() const { return m_parameters; }
// Replaces the whole map, the "cur" entry set by the constructor included. billRowFigures reads
// the row's VAT rate from "vatPercent" in it, as a fraction such as 0.22, and takes a row without
// that entry as exempt.
void BillRow::setParameters(const StringMap &parameters) { m_parameters = parameters; }
// Defined as the negation of ==, here and in the other records, so a new field has to be added to
// the comparison in one place.
bool BillRow::operator!=(const BillRow &other) const { return !(*this == other); }

quint32 BillPayment::paymentId() const { return m_paymentId; }
void BillPayment::setPaymentId(quint32 paymentId) { m_paymentId = paymentId; }
qint32 BillPayment::paymentType() const { return m_paymentType; }
void BillPayment::setPaymentType(qint32 paymentType) { m_paymentType = paymentType; }
qint32 BillPayment::billPaymentType() const { return m_billPaymentType; }
void BillPayment::setBillPaymentType(qint32 billPaymentType) { m_billPaymentType = billPaymentType; }
quint32 BillPayment::billId() const { return m_billId; }
void BillPayment::setBillId(quint32 billId) { m_billId = billId; }
qint32 BillPayment::billType() const { return m_billType; }
void BillPayment::setBillType(qint32 billType) { m_billType = billType; }
// Its counterpart is patientId() further up, which returns the number as an int.
void BillPayment::setPatientId(quint32 patientId) { m_patientId = patientId; }
QDate BillPayment::date() const { return m_date; }
void BillPayment::setDate(const QDate &date) { m_date = date; }
double BillPayment::amount() const { return m_amount; }
// Stored as given, unrounded; billPaidCents turns it into cents when it adds up the payments.
void BillPayment::setAmount(double amount) { m_amount = amount; }
quint16 BillPayment::clinicId() const { return m_clinicId; }
void BillPayment::setClinicId(quint16 clinicId) { m_clinicId = clinicId; }
quint16 BillPayment::cBy() const { return m_cBy; }
void BillPayment::setCBy(quint16 user) { m_cBy = user; }
QByteArray BillPayment::billNo() const { return m_billNo; }
void BillPayment::setBillNo(const QByteArray &billNo) { m_billNo = billNo; }
qint32 BillPayment::action() const { return m_action; }
void BillPayment::setAction(qint32 action) { m_action = action; }
StringMap BillPayment::parameters() const { return m_parameters; }
// As for a row, the map is replaced and not merged: to change one entry, take parameters(), edit
// the copy and set it back.
void BillPayment::setParameters(const StringMap &parameters) { m_parameters = parameters; }
QString BillPayment::parameter(const QString &key) const { return m_parameters.value(key); }
bool BillPayment::operator!=(const BillPayment &other) const { return !(*this == other); }

quint32 BillStatus::billId() const { return m_billId; }
void BillStatus::setBillId(quint32 billId) { m_billId = billId; }
qint32 BillStatus::status() const { return m_status; }
// Changes the number alone. Reason, user and time keep their former values, so a caller recording
// a new status sets those too.
void BillStatus::setStatus(qint32 status) { m_status = status; }
qint32 BillStatus::type() const { return m_type; }
void BillStatus::setType(qint32 type) { m_type = type; }
QString BillStatus::reason() const { return m_reason; }
void BillStatus::setReason(const QString &reason) { m_reason = reason; }
quint32 BillStatus::cBy() const { return m_cBy; }
// A quint32 here, while a payment's user is a quint16; an id copied from a status to a payment is
// narrowed.
void BillStatus::setCBy(quint32 user) { m_cBy = user; }
QDateTime BillStatus::cDateTime() const { return m_cDateTime; }
void BillStatus::setCDateTime(const QDateTime &dateTime) { m_cDateTime = dateTime; }
bool BillStatus::operator!=(const BillStatus &other) const { return !(*this == other); }

quint32 BillPart::partId() const { return m_partId; }
void BillPart::setPartId(quint32 partId) { m_partId = partId; }
quint32 BillPart::contractId() const { return m_contractId; }
void BillPart::setContractId(quint32 contractId) { m_contractId = contractId; }
quint32 BillPart::billId() const { return m_billId; }
// Sets the link alone: the contract and patient ids are independent fields and nothing here checks
// that they match the bill.
void BillPart::setBillId(quint32 billId) { m_billId = billId; }
void BillPart::setPatientId(quint32 patientId) { m_patientId = patientId; }
QDate BillPart::payDate() const { return m_payDate; }
void BillPart::setPayDate(const QDate &payDate) { m_payDate = payDate; }
double BillPart::payAmount() const { return m_payAmount; }
void BillPart::setPayAmount(double payAmount) { m_payAmount = payAmount; }
qint32 BillPart::action() const { return m_action; }
void BillPart::setAction(qint32 action) { m_action = action; }
StringMap BillPart::parameters() const { return m_parameters; }
void BillPart::setParameters(const StringMap &parameters) { m_parameters = parameters; }
bool BillPart::operator!=(const BillPart &other) const { return !(*this == other); }

} // namespace Data
