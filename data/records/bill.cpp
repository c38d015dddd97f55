#include "data/records/bill.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/money.h"

#include <QJsonObject>

#include <cmath>

namespace Data {

namespace {
const double BillEekRate = Money::KroonsPerEuro;

qint64 billCents(double amount)
{
    return Money::toCents(amount);
}

StringMap billEuroParameters()
{
    StringMap parameters;
    parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    return parameters;
}

bool isEekCurrency(const QString &currency)
{
    return currency == QLatin1String("EEK");
}
} // namespace

// The field tables of the bill; a friend, since its members are plain.
struct BillTables
{
    static QJsonValue writeDiagnosis(const Bill &bill, int)
    {
        QJsonObject object;
        for (auto it = bill.m_diagnosis.constBegin(); it != bill.m_diagnosis.constEnd(); ++it)
            object.insert(QString::number(it.key()), it.value().toJson(PlainJson));
        return object;
    }

    static bool readDiagnosis(const QJsonValue &value, Bill &bill)
    {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        bool ok = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            DiagnoseHash hash;
            ok &= hash.fromJson(it.value());
            bill.m_diagnosis.insert(static_cast<quint8>(it.key().toInt()), hash);
        }
        return ok;
    }

    static const Fields::JsonFields<Bill> &json()
    {
        using B = Bill;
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
    static const Fields::StreamFields<Bill> &stream()
    {
        using B = Bill;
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

    static qint64 amountDueCents(const Bill &bill, bool withVat)
    {
        const bool eek = isEekCurrency(bill.parameter(QStringLiteral("cur")));
        qint64 total = billCents(bill.m_billSum);

        if (withVat) {
            const double vat = bill.parameter(QStringLiteral("vat")).toDouble();
            if (vat > 0)
                total += billCents(eek ? vat / BillEekRate : vat);
        }

        for (const BillPayment &payment : bill.m_payments) {
            double amount = payment.amount();
            if (std::fabs(amount) <= 1e-12)
                continue;
            if (payment.billType() == 4 && payment.parameter(QStringLiteral("direction")) == QLatin1String("1"))
                amount = -amount;
            if (isEekCurrency(payment.parameter(QStringLiteral("cur"))))
                amount /= BillEekRate;
            total -= billCents(amount);
        }

        // A share of the sum as stored; an amount in the bill's currency, kroons on a kroon-era bill.
        const Money::Discount discount = Money::readDiscount(bill.m_billDiscount);
        const double amount = discount.of(bill.m_billSum);
        return total - billCents(eek && !discount.percent ? amount / BillEekRate : amount);
    }
};

Bill::Bill() : m_parameters(billEuroParameters()) {}

Bill::Bill(unsigned int billId) : m_billId(billId), m_parameters(billEuroParameters()) {}

Bill::Bill(const Bill &other) = default;
Bill::Bill(Bill &&other) = default;
Bill &Bill::operator=(const Bill &other) = default;
Bill &Bill::operator=(Bill &&other) = default;
Bill::~Bill() = default;

bool Bill::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, BillTables::json());
}

QJsonValue Bill::toJson(int flags) const
{
    return Fields::writeJson(*this, BillTables::json(), flags);
}

int Bill::id() const { return int(m_billId); }
int Bill::patientId() const { return m_patient.id(); }
QString Bill::title() const { return QStringLiteral("Arve"); }

bool Bill::isCredit() const
{
    const QString credit = parameter(QStringLiteral("credit"));
    bool ok = false;
    return !credit.isNull() && credit.toInt(&ok, 10) == 1 && ok;
}

double Bill::amountDue(bool withVat) const
{
    return BillTables::amountDueCents(*this, withVat) / 100.0;
}

double Bill::totalAmountDue(const BillList &bills, bool withVat)
{
    // In whole cents a sum below one cent is exactly 0.
    qint64 sum = 0;
    for (const Bill &bill : bills)
        sum += BillTables::amountDueCents(bill, withVat);
    return sum / 100.0;
}

QByteArray Bill::referenceNumber(const QByteArray &base, qint64 number, const QVariant &minimumLength)
{
    QByteArray text = base;
    if (text.isEmpty()) {
        text = QByteArray::number(number);
        const int minimum = minimumLength.toInt();
        while (text.size() + 1 < minimum)
            text.prepend('0');
    }

    static const int weights[] = {7, 3, 1};
    QByteArray digits;
    int sum = 0;
    int position = 0;
    for (int i = text.size() - 1; i >= 0; --i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            continue;
        sum += (c - '0') * weights[position++ % 3];
        digits.prepend(c);
    }
    // A base without a digit has nothing to check: "0" alone is no reference any bank takes.
    if (digits.isEmpty())
        return QByteArray();
    const int check = (10 - sum % 10) % 10;
    return digits + char('0' + check);
}

bool Bill::operator==(const Bill &other) const
{
    return m_billId == other.m_billId && m_action == other.m_action && m_payor == other.m_payor
        && m_type == other.m_type && m_status == other.m_status && m_urgent == other.m_urgent
        && m_noWorkSheet == other.m_noWorkSheet && m_serialNo == other.m_serialNo && m_billNo == other.m_billNo
        && m_billPrefix == other.m_billPrefix && m_billStarted == other.m_billStarted
        && m_billClosed == other.m_billClosed && m_patient == other.m_patient
        && m_patientHKCode == other.m_patientHKCode && m_patientCountryCode == other.m_patientCountryCode
        && m_companyRegNo == other.m_companyRegNo && m_referredByType == other.m_referredByType
        && m_referredByDoctorCode == other.m_referredByDoctorCode && m_referredTo == other.m_referredTo
        && m_appType == other.m_appType && m_appProfile == other.m_appProfile && m_clinic == other.m_clinic
        && m_doctor == other.m_doctor && m_diagnosis == other.m_diagnosis && m_billSum == other.m_billSum
        && m_billPatientPaid == other.m_billPatientPaid && m_createdBy == other.m_createdBy
        && m_changedBy == other.m_changedBy && m_deletedBy == other.m_deletedBy
        && m_createdTime == other.m_createdTime && m_changedTime == other.m_changedTime
        && m_deletedTime == other.m_deletedTime && m_rows == other.m_rows
        && m_billDiscount == other.m_billDiscount && m_payDate == other.m_payDate
        && m_payments == other.m_payments && m_paymentType == other.m_paymentType
        && m_exported == other.m_exported && m_parameters == other.m_parameters
        && m_transactionList == other.m_transactionList;
}

QDataStream &operator<<(QDataStream &stream, const Bill &bill)
{
    Fields::save(stream, bill, BillTables::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Bill &bill)
{
    Fields::load(stream, bill, BillTables::stream());
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const BillList &list)
{
    return stream << static_cast<const QList<Bill> &>(list);
}

QDataStream &operator>>(QDataStream &stream, BillList &list)
{
    Stream::read(stream, static_cast<QList<Bill> &>(list));
    return stream;
}

// The accessors live here, not in the header: a change to one rebuilds this file, not every reader of the record.
quint32 Bill::billId() const { return m_billId; }
void Bill::setBillId(quint32 billId) { m_billId = billId; }
qint32 Bill::action() const { return m_action; }
void Bill::setAction(qint32 action) { m_action = action; }
Bill::Payors Bill::payor() const { return m_payor; }
void Bill::setPayor(Payors payor) { m_payor = payor; }
qint32 Bill::type() const { return m_type; }
void Bill::setType(qint32 type) { m_type = type; }
BillStatus Bill::status() const { return m_status; }
void Bill::setStatus(const BillStatus &status) { m_status = status; }
quint8 Bill::urgent() const { return m_urgent; }
void Bill::setUrgent(quint8 urgent) { m_urgent = urgent; }
quint8 Bill::noWorkSheet() const { return m_noWorkSheet; }
void Bill::setNoWorkSheet(quint8 noWorkSheet) { m_noWorkSheet = noWorkSheet; }
QByteArray Bill::serialNo() const { return m_serialNo; }
void Bill::setSerialNo(const QByteArray &serialNo) { m_serialNo = serialNo; }
QByteArray Bill::billNo() const { return m_billNo; }
void Bill::setBillNo(const QByteArray &billNo) { m_billNo = billNo; }
QByteArray Bill::billPrefix() const { return m_billPrefix; }
void Bill::setBillPrefix(const QByteArray &billPrefix) { m_billPrefix = billPrefix; }
QDate Bill::billStarted() const { return m_billStarted; }
void Bill::setBillStarted(const QDate &date) { m_billStarted = date; }
QDate Bill::billClosed() const { return m_billClosed; }
void Bill::setBillClosed(const QDate &date) { m_billClosed = date; }
Patient Bill::patient() const { return m_patient; }
void Bill::setPatient(const Patient &patient) { m_patient = patient; }
QByteArray Bill::patientHKCode() const { return m_patientHKCode; }
void Bill::setPatientHKCode(const QByteArray &code) { m_patientHKCode = code; }
QByteArray Bill::patientCountryCode() const { return m_patientCountryCode; }
void Bill::setPatientCountryCode(const QByteArray &code) { m_patientCountryCode = code; }
QByteArray Bill::companyRegNo() const { return m_companyRegNo; }
void Bill::setCompanyRegNo(const QByteArray &regNo) { m_companyRegNo = regNo; }
QByteArray Bill::referredByType() const { return m_referredByType; }
void Bill::setReferredByType(const QByteArray &type) { m_referredByType = type; }
QByteArray Bill::referredByDoctorCode() const { return m_referredByDoctorCode; }
void Bill::setReferredByDoctorCode(const QByteArray &code) { m_referredByDoctorCode = code; }
QByteArray Bill::referredTo() const { return m_referredTo; }
void Bill::setReferredTo(const QByteArray &referredTo) { m_referredTo = referredTo; }
QByteArray Bill::appType() const { return m_appType; }
void Bill::setAppType(const QByteArray &appType) { m_appType = appType; }
QByteArray Bill::appProfile() const { return m_appProfile; }
void Bill::setAppProfile(const QByteArray &appProfile) { m_appProfile = appProfile; }
Clinic Bill::clinic() const { return m_clinic; }
void Bill::setClinic(const Clinic &clinic) { m_clinic = clinic; }
User Bill::doctor() const { return m_doctor; }
void Bill::setDoctor(const User &doctor) { m_doctor = doctor; }
QHash<quint8, DiagnoseHash> Bill::diagnoses() const { return m_diagnosis; }
void Bill::setDiagnoses(const QHash<quint8, DiagnoseHash> &diagnoses) { m_diagnosis = diagnoses; }
DiagnoseHash Bill::diagnosis(quint8 kind) const { return m_diagnosis.value(kind); }
double Bill::billSum() const { return m_billSum; }
void Bill::setBillSum(double billSum) { m_billSum = billSum; }
double Bill::billPatientPaid() const { return m_billPatientPaid; }
void Bill::setBillPatientPaid(double paid) { m_billPatientPaid = paid; }
quint16 Bill::createdBy() const { return m_createdBy; }
void Bill::setCreatedBy(quint16 user) { m_createdBy = user; }
quint16 Bill::changedBy() const { return m_changedBy; }
void Bill::setChangedBy(quint16 user) { m_changedBy = user; }
quint16 Bill::deletedBy() const { return m_deletedBy; }
void Bill::setDeletedBy(quint16 user) { m_deletedBy = user; }
QDateTime Bill::createdTime() const { return m_createdTime; }
void Bill::setCreatedTime(const QDateTime &time) { m_createdTime = time; }
QDateTime Bill::changedTime() const { return m_changedTime; }
void Bill::setChangedTime(const QDateTime &time) { m_changedTime = time; }
QDateTime Bill::deletedTime() const { return m_deletedTime; }
void Bill::setDeletedTime(const QDateTime &time) { m_deletedTime = time; }
BillRowList Bill::rows() const { return m_rows; }
void Bill::setRows(const BillRowList &rows) { m_rows = rows; }
QByteArray Bill::billDiscount() const { return m_billDiscount; }
void Bill::setBillDiscount(const QByteArray &discount) { m_billDiscount = discount; }
QDate Bill::payDate() const { return m_payDate; }
void Bill::setPayDate(const QDate &payDate) { m_payDate = payDate; }
BillPaymentList Bill::payments() const { return m_payments; }
void Bill::setPayments(const BillPaymentList &payments) { m_payments = payments; }
qint32 Bill::paymentType() const { return m_paymentType; }
void Bill::setPaymentType(qint32 paymentType) { m_paymentType = paymentType; }
bool Bill::exported() const { return m_exported; }
void Bill::setExported(bool exported) { m_exported = exported; }
StringMap Bill::parameters() const { return m_parameters; }
void Bill::setParameters(const StringMap &parameters) { m_parameters = parameters; }
TransactionList Bill::transactionList() const { return m_transactionList; }
void Bill::setTransactionList(const TransactionList &transactions) { m_transactionList = transactions; }
QString Bill::parameter(const QString &key) const { return m_parameters.value(key); }
bool Bill::operator!=(const Bill &other) const { return !(*this == other); }

} // namespace Data
