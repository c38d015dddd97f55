/*
 * Keeps a bill as a value with shared data and works out what is still owed on it. Field tables in
 * a helper struct drive JSON and the binary stream, and the same struct holds the calculation in
 * cents, which both the single amount and the total over a list use. That calculation starts from
 * the stored sum, adds VAT if asked, then takes off the payments and the discount, turning kroons
 * into euros on the way. The currency, the VAT and the credit mark are not fields of their own but
 * texts in the bill's parameters. Reference numbers are made separately, from the caller's
 * arguments alone.
 */
#include "data/records/bill.h"
#include "data/records/billstatus.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/money.h"

#include <QJsonObject>

#include <cmath>

namespace Data {

namespace {
// Kroons for one euro: dividing a kroon amount by it gives euros.
const double BillEekRate = Money::KroonsPerEuro;

// Each amount in the due calculation is turned into cents here before it is added or taken off, so
// the adding itself is done in whole numbers and gathers no floating-point error.
qint64 billCents(double amount)
{
    return Money::toCents(amount);
}

// The parameters a constructed bill starts with. Reading or setting other parameters later can
// replace them, so "cur" may be absent on a bill in use.
StringMap billEuroParameters()
{
    StringMap parameters;
    parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    return parameters;
}

bool isEekCurrency(const QString &currency)
{
    // An exact match: a missing currency, or one written in small letters, counts as euros.
    return currency == QLatin1String("EEK");
}
} // namespace

// The block that copies of a bill share until one is changed. A field added here also belongs in
// the JSON table, in the comparison and, if it should travel, in the stream table.
class BillData : public QSharedData
{
public:
    quint32 m_billId = 0;
    qint32 m_action = 0;
    Bill::Payors m_payor = Bill::PatientPayor;
    qint32 m_type = 1;
    BillStatus m_status;
    quint8 m_urgent = 0;
    quint8 m_noWorkSheet = 0;
    QByteArray m_serialNo;
    QByteArray m_billNo;
    QByteArray m_billPrefix;
    QDate m_billStarted;
    QDate m_billClosed;
    Patient m_patient;
    QByteArray m_patientHKCode;
    QByteArray m_patientCountryCode;
    QByteArray m_companyRegNo;
    QByteArray m_referredByType;
    QByteArray m_referredByDoctorCode;
    QByteArray m_referredTo;
    QByteArray m_appType;
    QByteArray m_appProfile;
    Clinic m_clinic;
    User m_doctor;
    // One set of diagnoses for each kind, with the kind as the key.
    QHash<quint8, DiagnoseHash> m_diagnosis;
    // Used as stored in the due calculation and never divided by the kroon rate, even on a bill
    // marked EEK.
    double m_billSum = 0;
    // Kept and carried along, but the due calculation does not read it; it goes by the payments.
    double m_billPatientPaid = 0;
    quint16 m_createdBy = 0;
    quint16 m_changedBy = 0;
    quint16 m_deletedBy = 0;
    QDateTime m_createdTime;
    QDateTime m_changedTime;
    QDateTime m_deletedTime;
    BillRowList m_rows;
    // Kept as raw text and parsed each time the amount due is worked out.
    QByteArray m_billDiscount;
    QDate m_payDate;
    BillPaymentList m_payments;
    qint32 m_paymentType = 1;
    bool m_exported = false;
    StringMap m_parameters;
    TransactionList m_transactionList;
};

// The field tables of the bill's data; a friend of the bill, which holds it.
struct BillTables
{
    // JSON keys are texts, so kind 3 is written under "3". The flags are not passed on: the
    // diagnoses are written as plain JSON whatever the caller asked for.
    static QJsonValue writeDiagnosis(const BillData &bill, int)
    {
        QJsonObject object;
        for (auto it = bill.m_diagnosis.constBegin(); it != bill.m_diagnosis.constEnd(); ++it)
            object.insert(QString::number(it.key()), it.value().toJson(PlainJson));
        return object;
    }

    static bool readDiagnosis(const QJsonValue &value, BillData &bill)
    {
        // Anything but an object is refused before the bill's diagnoses are touched.
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        bool ok = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            DiagnoseHash hash;
            // Combined with &= so that one bad entry does not stop the rest: each entry is read
            // and stored, and a failure only shows in the result.
            ok &= hash.fromJson(it.value());
            // Keys are expected to be decimal numbers from 0 to 255. An entry replaces the one of
            // the same kind, while kinds the object does not name stay as they were.
            bill.m_diagnosis.insert(static_cast<quint8>(it.key().toInt()), hash);
        }
        return ok;
    }

    static const Fields::JsonFields<BillData> &json()
    {
        using B = BillData;
        // Fields are matched by name here, so the order is free. The diagnoses need their own pair
        // of functions because their numeric keys have to become texts.
        static const Fields::JsonFields<B> fields{
            {"m_billId", &B::m_billId},
            {"m_action", &B::m_action},
            {"m_payor", &B::m_payor},
            {"m_type", &B::m_type},
            {"m_status", &B::m_status},
            {"m_urgent", &B::m_urgent},
            {"m_noWorkSheet", &B::m_noWorkSheet},
            {"m_serialNo", &B::m_serialNo},
            {"m_billNo", &B::m_billNo},
            {"m_billPrefix", &B::m_billPrefix},
            {"m_billStarted", &B::m_billStarted},
            {"m_billClosed", &B::m_billClosed},
            {"m_patient", &B::m_patient},
            {"m_patientHKCode", &B::m_patientHKCode},
            {"m_patientCountryCode", &B::m_patientCountryCode},
            {"m_companyRegNo", &B::m_companyRegNo},
            {"m_referredByType", &B::m_referredByType},
            {"m_referredByDoctorCode", &B::m_referredByDoctorCode},
            {"m_referredTo", &B::m_referredTo},
            {"m_appType", &B::m_appType},
            {"m_appProfile", &B::m_appProfile},
            {"m_clinic", &B::m_clinic},
            {"m_doctor", &B::m_doctor},
            {"m_diagnosis", &BillTables::writeDiagnosis, &BillTables::readDiagnosis},
            {"m_billSum", &B::m_billSum},
            {"m_billPatientPaid", &B::m_billPatientPaid},
            {"m_createdBy", &B::m_createdBy},
            {"m_changedBy", &B::m_changedBy},
            {"m_deletedBy", &B::m_deletedBy},
            {"m_createdTime", &B::m_createdTime},
            {"m_changedTime", &B::m_changedTime},
            {"m_deletedTime", &B::m_deletedTime},
            {"m_rows", &B::m_rows},
            {"m_billDiscount", &B::m_billDiscount},
            {"m_payDate", &B::m_payDate},
            {"m_payments", &B::m_payments},
            {"m_paymentType", &B::m_paymentType},
            {"m_exported", &B::m_exported},
            {"m_parameters", &B::m_parameters},
            {"m_transactionList", &B::m_transactionList},
        };
        return fields;
    }

    // Each user travels next to its time; the transactions do not travel at all.
    static const Fields::StreamFields<BillData> &stream()
    {
        using B = BillData;
        // The order is the format, as the entries have no names: reader and writer must agree on
        // it, and a change breaks data already written. It differs from the JSON table, for
        // instance in the payments coming last, so neither list can be copied from the other. The
        // four entries wrapped in asByte are wider in memory than the others of their kind on the
        // wire, so their values should stay small.
        static const Fields::StreamFields<B> fields{
            &B::m_billId,
            Fields::asByte(&B::m_action),
            Fields::asByte(&B::m_payor),
            Fields::asByte(&B::m_type),
            &B::m_status,
            &B::m_urgent,
            &B::m_noWorkSheet,
            &B::m_serialNo,
            &B::m_billNo,
            &B::m_billPrefix,
            &B::m_billStarted,
            &B::m_billClosed,
            &B::m_patient,
            &B::m_patientHKCode,
            &B::m_patientCountryCode,
            &B::m_companyRegNo,
            &B::m_referredByType,
            &B::m_referredByDoctorCode,
            &B::m_referredTo,
            &B::m_appType,
            &B::m_appProfile,
            &B::m_clinic,
            &B::m_doctor,
            &B::m_diagnosis,
            &B::m_billSum,
            &B::m_billPatientPaid,
            &B::m_createdBy,
            &B::m_createdTime,
            &B::m_changedBy,
            &B::m_changedTime,
            &B::m_deletedBy,
            &B::m_deletedTime,
            &B::m_rows,
            &B::m_billDiscount,
            &B::m_payDate,
            Fields::asByte(&B::m_paymentType),
            &B::m_exported,
            &B::m_parameters,
            &B::m_payments,
        };
        return fields;
    }

    // Works out what is still owed, in cents. With a sum of 100, a VAT of 20, a payment of 50 and
    // a fixed discount of 10, all in euros, it runs 10000, 12000, 7000, 6000. Nothing holds the
    // result at zero, so an overpaid bill comes out negative.
    static qint64 amountDueCents(const Bill &bill, bool withVat)
    {
        // This is the bill's own currency; it decides how the VAT and a fixed discount are read,
        // not the payments.
        const bool eek = isEekCurrency(bill.parameter(QStringLiteral("cur")));
        qint64 total = billCents(bill.d->m_billSum);

        if (withVat) {
            // The parameter holds an amount of money, not a rate. A missing or unreadable text
            // gives 0, and then nothing is added.
            const double vat = bill.parameter(QStringLiteral("vat")).toDouble();
            if (vat > 0)
                total += billCents(eek ? vat / BillEekRate : vat);
        }

        for (const BillPayment &payment : bill.d->m_payments) {
            double amount = payment.amount();
            // A payment of practically nothing cannot change the total, so its type and currency
            // are not looked at.
            if (std::fabs(amount) <= 1e-12)
                continue;
            // Type 4 with direction "1" counts the other way: an amount of 20 becomes -20, and
            // taking that off raises the amount due by 20.
            if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
                amount = -amount;
            // Each payment has its own currency, so a euro bill can hold kroon payments and the
            // other way round. Rounding to cents comes after the division, once for each payment.
            if (isEekCurrency(payment.parameter(QStringLiteral("cur"))))
                amount /= BillEekRate;
            total -= billCents(amount);
        }

        // A share of the sum as stored; an amount in the bill's currency, kroons on a kroon-era bill.
        const Money::Discount discount = Money::readDiscount(bill.d->m_billDiscount);
        // Taken from the stored sum alone, so neither VAT nor payments change the size of the
        // discount.
        const double amount = discount.of(bill.d->m_billSum);
        // A percentage is a share of the stored sum, which is not converted either, so only a
        // fixed amount on a kroon bill is divided by the rate.
        return total - billCents(eek && !discount.percent ? amount / BillEekRate : amount);
    }
};

// Both constructors set the currency themselves, because a bare BillData has no parameters.
Bill::Bill() : d(new BillData)
{
    d->m_parameters = billEuroParameters();
}

Bill::Bill(unsigned int billId) : d(new BillData)
{
    d->m_billId = billId;
    d->m_parameters = billEuroParameters();
}

Bill::Bill(const Bill &other) = default;

// A moved-from bill is an empty one, never one without data: it reads and takes values as any bill does.
Bill::Bill(Bill &&other) : d(std::move(other.d))
{
    // Made once and shared by the bills that have been moved from, so a move allocates nothing
    // after the first time. Writing to such a bill detaches it and leaves this block as it is.
    // Unlike a constructed bill it has no "cur" parameter, which the sums treat as euros.
    static const QSharedDataPointer<BillData> empty(new BillData);
    // The move above leaves the other pointer null, and the accessors would then read through
    // null.
    other.d = empty;
}

Bill &Bill::operator=(const Bill &other) = default;

// As Qt's own values do, the two swap.
Bill &Bill::operator=(Bill &&other)
{
    // The old data of this bill lives on in the other one until that is destroyed or assigned to.
    // Moving a bill onto itself changes nothing.
    d.swap(other.d);
    return *this;
}
Bill::~Bill() = default;

bool Bill::fromJson(const QJsonValue &value)
{
    // The data is detached before reading, so copies made earlier keep their values.
    return Fields::readJson(value, *d, BillTables::json());
}

QJsonValue Bill::toJson(int flags) const
{
    return Fields::writeJson(*d, BillTables::json(), flags);
}

int Bill::id() const { return int(d->m_billId); }
int Bill::patientId() const { return d->m_patient.id(); }
QString Bill::title() const { return QStringLiteral("Arve"); }

bool Bill::isCredit() const
{
    const QString credit = parameter(QStringLiteral("credit"));
    bool ok = false;
    // The order matters: toInt sets ok, and ok is read only after it. "1" makes a credit bill,
    // while "0", "yes" or an absent key does not.
    return !credit.isNull() && credit.toInt(&ok, 10) == 1 && ok;
}

double Bill::amountDue(bool withVat) const
{
    // Divides only at the end, so 6000 cents become 60.0.
    return BillTables::amountDueCents(*this, withVat) / 100.0;
}

double Bill::totalAmountDue(const BillList &bills, bool withVat)
{
    // In whole cents a sum below one cent is exactly 0.
    qint64 sum = 0;
    // Bills whose status does not count are left out altogether. The rest are added in cents, and
    // a negative amount on one bill lowers the total of the others.
    for (const Bill &bill : bills) {
        if (countsInSums(bill.status().status()))
            sum += BillTables::amountDueCents(bill, withVat);
    }
    return sum / 100.0;
}

// Builds a reference number with a 7-3-1 check digit at the end. For the base "1234" the sum from
// the right is 4*7 + 3*3 + 2*1 + 1*7 = 46, the check digit is 4 and the result "12344". The number
// and the minimum length are used only when the base is empty.
QByteArray Bill::referenceNumber(const QByteArray &base, qint64 number, const QVariant &minimumLength)
{
    QByteArray text = base;
    if (text.isEmpty()) {
        text = QByteArray::number(number);
        const int minimum = minimumLength.toInt();
        // The 1 leaves room for the check digit, so the minimum is the length of the finished
        // reference: 123 with a minimum of 6 becomes "00123" and then "001232". An unset minimum
        // converts to 0 and pads nothing.
        while (text.size() + 1 < minimum)
            text.prepend('0');
    }

    static const int weights[] = {7, 3, 1};
    QByteArray digits;
    int sum = 0;
    int position = 0;
    for (int i = text.size() - 1; i >= 0; --i) {
        const char c = text.at(i);
        // Other characters are dropped from the result and do not move the weights on, so "12-34"
        // gives the same reference as "1234".
        if (c < '0' || c > '9')
            continue;
        // The weights start with 7 at the last digit, which is why the loop runs from the end;
        // prepending restores the reading order.
        sum += (c - '0') * weights[position++ % 3];
        digits.prepend(c);
    }
    // A base without a digit has nothing to check: "0" alone is no reference any bank takes.
    if (digits.isEmpty())
        return QByteArray();
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten: 50 gives the
    // check digit 0.
    const int check = (10 - sum % 10) % 10;
    return digits + char('0' + check);
}

bool Bill::operator==(const Bill &other) const
{
    // Compares the whole data, with the sums as exact doubles. The transactions count too, though
    // the stream leaves them out, so a bill that has some is not equal to its streamed copy.
    return d->m_billId == other.d->m_billId && d->m_action == other.d->m_action && d->m_payor == other.d->m_payor
        && d->m_type == other.d->m_type && d->m_status == other.d->m_status && d->m_urgent == other.d->m_urgent
        && d->m_noWorkSheet == other.d->m_noWorkSheet && d->m_serialNo == other.d->m_serialNo && d->m_billNo == other.d->m_billNo
        && d->m_billPrefix == other.d->m_billPrefix && d->m_billStarted == other.d->m_billStarted
        && d->m_billClosed == other.d->m_billClosed && d->m_patient == other.d->m_patient
        && d->m_patientHKCode == other.d->m_patientHKCode && d->m_patientCountryCode == other.d->m_patientCountryCode
        && d->m_companyRegNo == other.d->m_companyRegNo && d->m_referredByType == other.d->m_referredByType
        && d->m_referredByDoctorCode == other.d->m_referredByDoctorCode && d->m_referredTo == other.d->m_referredTo
        && d->m_appType == other.d->m_appType && d->m_appProfile == other.d->m_appProfile && d->m_clinic == other.d->m_clinic
        && d->m_doctor == other.d->m_doctor && d->m_diagnosis == other.d->m_diagnosis && d->m_billSum == other.d->m_billSum
        && d->m_billPatientPaid == other.d->m_billPatientPaid && d->m_createdBy == other.d->m_createdBy
        && d->m_changedBy == other.d->m_changedBy && d->m_deletedBy == other.d->m_deletedBy
        && d->m_createdTime == other.d->m_createdTime && d->m_changedTime == other.d->m_changedTime
        && d->m_deletedTime == other.d->m_deletedTime && d->m_rows == other.d->m_rows
        && d->m_billDiscount == other.d->m_billDiscount && d->m_payDate == other.d->m_payDate
        && d->m_payments == other.d->m_payments && d->m_paymentType == other.d->m_paymentType
        && d->m_exported == other.d->m_exported && d->m_parameters == other.d->m_parameters
        && d->m_transactionList == other.d->m_transactionList;
}

QDataStream &operator<<(QDataStream &stream, const Bill &bill)
{
    Fields::save(stream, *bill.d, BillTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Bill &bill)
{
    // The transactions are not in the table, so they cannot be restored from a stream.
    Fields::load(stream, *bill.d, BillTables::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BillList &list)
{
    // Without the cast this operator would pick itself again and never end.
    return stream << static_cast<const QList<Bill> &>(list);
}

QDataStream &operator>>(QDataStream &stream, BillList &list)
{
    // Lists are read through Stream::read, not through the base list's own operator.
    Stream::read(stream, static_cast<QList<Bill> &>(list));
    return stream;
}

// The accessors live here, not in the header: a change to one rebuilds this file, not every reader of the record.
quint32 Bill::billId() const { return d->m_billId; }
// Setters detach the shared data first, so a change stays in this bill, and they update nothing
// else: no user, time or sum follows from them.
void Bill::setBillId(quint32 billId) { d->m_billId = billId; }
qint32 Bill::action() const { return d->m_action; }
void Bill::setAction(qint32 action) { d->m_action = action; }
Bill::Payors Bill::payor() const { return d->m_payor; }
void Bill::setPayor(Payors payor) { d->m_payor = payor; }
qint32 Bill::type() const { return d->m_type; }
void Bill::setType(qint32 type) { d->m_type = type; }
BillStatus Bill::status() const { return d->m_status; }
// The status has no part in a single bill's amount due; it only decides whether the bill counts in
// a total.
void Bill::setStatus(const BillStatus &status) { d->m_status = status; }
quint8 Bill::urgent() const { return d->m_urgent; }
void Bill::setUrgent(quint8 urgent) { d->m_urgent = urgent; }
quint8 Bill::noWorkSheet() const { return d->m_noWorkSheet; }
void Bill::setNoWorkSheet(quint8 noWorkSheet) { d->m_noWorkSheet = noWorkSheet; }
QByteArray Bill::serialNo() const { return d->m_serialNo; }
void Bill::setSerialNo(const QByteArray &serialNo) { d->m_serialNo = serialNo; }
QByteArray Bill::billNo() const { return d->m_billNo; }
void Bill::setBillNo(const QByteArray &billNo) { d->m_billNo = billNo; }
QByteArray Bill::billPrefix() const { return d->m_billPrefix; }
void Bill::setBillPrefix(const QByteArray &billPrefix) { d->m_billPrefix = billPrefix; }
QDate Bill::billStarted() const { return d->m_billStarted; }
void Bill::setBillStarted(const QDate &date) { d->m_billStarted = date; }
QDate Bill::billClosed() const { return d->m_billClosed; }
void Bill::setBillClosed(const QDate &date) { d->m_billClosed = date; }
Patient Bill::patient() const { return d->m_patient; }
void Bill::setPatient(const Patient &patient) { d->m_patient = patient; }
QByteArray Bill::patientHKCode() const { return d->m_patientHKCode; }
void Bill::setPatientHKCode(const QByteArray &code) { d->m_patientHKCode = code; }
QByteArray Bill::patientCountryCode() const { return d->m_patientCountryCode; }
void Bill::setPatientCountryCode(const QByteArray &code) { d->m_patientCountryCode = code; }
QByteArray Bill::companyRegNo() const { return d->m_companyRegNo; }
void Bill::setCompanyRegNo(const QByteArray &regNo) { d->m_companyRegNo = regNo; }
QByteArray Bill::referredByType() const { return d->m_referredByType; }
void Bill::setReferredByType(const QByteArray &type) { d->m_referredByType = type; }
QByteArray Bill::referredByDoctorCode() const { return d->m_referredByDoctorCode; }
void Bill::setReferredByDoctorCode(const QByteArray &code) { d->m_referredByDoctorCode = code; }
QByteArray Bill::referredTo() const { return d->m_referredTo; }
void Bill::setReferredTo(const QByteArray &referredTo) { d->m_referredTo = referredTo; }
QByteArray Bill::appType() const { return d->m_appType; }
void Bill::setAppType(const QByteArray &appType) { d->m_appType = appType; }
QByteArray Bill::appProfile() const { return d->m_appProfile; }
void Bill::setAppProfile(const QByteArray &appProfile) { d->m_appProfile = appProfile; }
Clinic Bill::clinic() const { return d->m_clinic; }
void Bill::setClinic(const Clinic &clinic) { d->m_clinic = clinic; }
User Bill::doctor() const { return d->m_doctor; }
void Bill::setDoctor(const User &doctor) { d->m_doctor = doctor; }
QHash<quint8, DiagnoseHash> Bill::diagnoses() const { return d->m_diagnosis; }
void Bill::setDiagnoses(const QHash<quint8, DiagnoseHash> &diagnoses) { d->m_diagnosis = diagnoses; }
// A kind the bill does not have gives an empty set and is not added to the bill.
DiagnoseHash Bill::diagnosis(quint8 kind) const { return d->m_diagnosis.value(kind); }
double Bill::billSum() const { return d->m_billSum; }
void Bill::setBillSum(double billSum) { d->m_billSum = billSum; }
double Bill::billPatientPaid() const { return d->m_billPatientPaid; }
void Bill::setBillPatientPaid(double paid) { d->m_billPatientPaid = paid; }
quint16 Bill::createdBy() const { return d->m_createdBy; }
void Bill::setCreatedBy(quint16 user) { d->m_createdBy = user; }
quint16 Bill::changedBy() const { return d->m_changedBy; }
void Bill::setChangedBy(quint16 user) { d->m_changedBy = user; }
quint16 Bill::deletedBy() const { return d->m_deletedBy; }
void Bill::setDeletedBy(quint16 user) { d->m_deletedBy = user; }
QDateTime Bill::createdTime() const { return d->m_createdTime; }
void Bill::setCreatedTime(const QDateTime &time) { d->m_createdTime = time; }
QDateTime Bill::changedTime() const { return d->m_changedTime; }
void Bill::setChangedTime(const QDateTime &time) { d->m_changedTime = time; }
QDateTime Bill::deletedTime() const { return d->m_deletedTime; }
void Bill::setDeletedTime(const QDateTime &time) { d->m_deletedTime = time; }
// Returns a copy: changing it leaves the bill alone until it is passed to setRows, which in turn
// does not work out the bill's sum again.
BillRowList Bill::rows() const { return d->m_rows; }
void Bill::setRows(const BillRowList &rows) { d->m_rows = rows; }
QByteArray Bill::billDiscount() const { return d->m_billDiscount; }
void Bill::setBillDiscount(const QByteArray &discount) { d->m_billDiscount = discount; }
QDate Bill::payDate() const { return d->m_payDate; }
void Bill::setPayDate(const QDate &payDate) { d->m_payDate = payDate; }
BillPaymentList Bill::payments() const { return d->m_payments; }
// Replaces the whole list; the next call for the amount due uses it, as no result is kept.
void Bill::setPayments(const BillPaymentList &payments) { d->m_payments = payments; }
qint32 Bill::paymentType() const { return d->m_paymentType; }
void Bill::setPaymentType(qint32 paymentType) { d->m_paymentType = paymentType; }
bool Bill::exported() const { return d->m_exported; }
void Bill::setExported(bool exported) { d->m_exported = exported; }
StringMap Bill::parameters() const { return d->m_parameters; }
// Replaces the whole map, so "cur", "vat" and "credit" are lost unless the new one holds them, and
// the amount due can change with it.
void Bill::setParameters(const StringMap &parameters) { d->m_parameters = parameters; }
TransactionList Bill::transactionList() const { return d->m_transactionList; }
void Bill::setTransactionList(const TransactionList &transactions) { d->m_transactionList = transactions; }
// An absent key gives a null text, which isCredit tests for.
QString Bill::parameter(const QString &key) const { return d->m_parameters.value(key); }
bool Bill::operator!=(const Bill &other) const { return !(*this == other); }

} // namespace Data
