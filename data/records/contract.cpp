/*
 * Holds a payment contract and converts it to and from JSON and a QDataStream. Its data lives in
 * three places: plain fields in a shared block, the inherited Common part, and a few extra values
 * kept as text in the inherited map. The field tables cover the block alone, so both conversions
 * and the comparison add the Common part in a separate step. The accessors for the extra values
 * translate between text and a bool, date or number on each call.
 */
#include "data/records/contract.h"

#include "data/core/fields.h"

namespace Data {

// A new field needs an entry in json(), one in stream() and a term in Contract::operator==;
// leaving one out drops it silently from that path.
class ContractData : public QSharedData
{
public:
    quint8 payor = 0;
    quint8 payDate = 0;
    quint8 period = 0;
    quint8 firstPay = 0;
    double firstPayAmount = 0;
    quint32 contractId = 0;
    quint32 patientId = 0;
    quint32 doctorId = 0;
    quint32 documentId = 0;
    quint32 clinicId = 0;
    double amount = 0;
    QDate contractDate;
    QString payorName;
    QString payorBank;
    QByteArray payorSSID;
    QByteArray payorPhone;
    QByteArray payorBankAcc;
    BillPartList pList;

    static const Fields::JsonFields<ContractData> &json()
    {
        using C = ContractData;
        // The second list names a part that is no member of this class. Contract::fromJson() gets
        // its value back from readJson(), and Contract::toJson() supplies it to writeJson().
        static const Fields::JsonFields<C> fields{{
            {"payor", &C::payor},
            {"payDate", &C::payDate},
            {"period", &C::period},
            {"firstPay", &C::firstPay},
            {"firstPayAmount", &C::firstPayAmount},
            {"contractId", &C::contractId},
            {"patientId", &C::patientId},
            {"doctorId", &C::doctorId},
            {"documentId", &C::documentId},
            {"clinicId", &C::clinicId},
            {"amount", &C::amount},
            {"contractDate", &C::contractDate},
            {"payorName", &C::payorName},
            {"payorBank", &C::payorBank},
            {"payorSSID", &C::payorSSID},
            {"payorPhone", &C::payorPhone},
            {"payorBankAcc", &C::payorBankAcc},
            {"pList", &C::pList},
        }, {"Common"}};
        return fields;
    }
    static const Fields::StreamFields<ContractData> &stream()
    {
        using C = ContractData;
        // At present this matches the order of the members, but the stream follows this list, so
        // moving a member does not change the layout.
        static const Fields::StreamFields<C> fields{
            &C::payor,      &C::payDate,    &C::period,       &C::firstPay,   &C::firstPayAmount,
            &C::contractId, &C::patientId,  &C::doctorId,     &C::documentId, &C::clinicId,
            &C::amount,     &C::contractDate, &C::payorName,  &C::payorBank,  &C::payorSSID,
            &C::payorPhone, &C::payorBankAcc, &C::pList,
        };
        return fields;
    }
};

namespace {
// These texts are the keys in saved data; with another spelling, existing entries would no longer
// be found.
const QString ContractPrefixKey = QStringLiteral("bCPref");
const QString ContractPayCheckKey = QStringLiteral("payCheck");
const QString ContractPayDate2Key = QStringLiteral("payDate2");
const QString ContractSignerKey = QStringLiteral("signerId");
} // namespace

Contract::Contract() : d(new ContractData) {}
Contract::Contract(const Contract &other) = default;
Contract &Contract::operator=(const Contract &other) = default;
Contract::~Contract() = default;

bool Contract::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    QJsonValue common;
    // readJson() hands back the "Common" value through the last argument, and the inherited part
    // is then read from it. That second read happens even if the first failed, so a false result
    // can leave a partly changed contract.
    bool ok = Fields::readJson(value.toObject(), *d, ContractData::json(), &common);
    ok &= Common::fromJson(common);
    return ok;
}

QJsonValue Contract::toJson(int flags) const
{
    // The same flags go to both parts, so the nested object is written in the same mode as the
    // contract's fields.
    return Fields::writeJson(*d, ContractData::json(), flags, {Common::toJson(flags)});
}

// Converted from unsigned, so an id above 2147483647 would come out negative; contractId() returns
// the full range.
int Contract::id() const { return int(d->contractId); }
int Contract::patientId() const { return int(d->patientId); }
QString Contract::title() const { return QStringLiteral("Leping"); }

quint8 Contract::payor() const { return d->payor; }
void Contract::setPayor(quint8 payor) { d->payor = payor; }
quint8 Contract::payDate() const { return d->payDate; }
void Contract::setPayDate(quint8 day) { d->payDate = day; }
quint8 Contract::period() const { return d->period; }
void Contract::setPeriod(quint8 months) { d->period = months; }
quint8 Contract::firstPay() const { return d->firstPay; }
void Contract::setFirstPay(quint8 percent) { d->firstPay = percent; }
double Contract::firstPayAmount() const { return d->firstPayAmount; }
// Independent of setFirstPay(): neither setter adjusts the other's value.
void Contract::setFirstPayAmount(double amount) { d->firstPayAmount = amount; }
quint32 Contract::contractId() const { return d->contractId; }
void Contract::setContractId(quint32 id) { d->contractId = id; }
void Contract::setPatientId(quint32 patientId) { d->patientId = patientId; }
quint32 Contract::doctorId() const { return d->doctorId; }
void Contract::setDoctorId(quint32 doctorId) { d->doctorId = doctorId; }
quint32 Contract::documentId() const { return d->documentId; }
void Contract::setDocumentId(quint32 documentId) { d->documentId = documentId; }
quint32 Contract::clinicId() const { return d->clinicId; }
void Contract::setClinicId(quint32 clinicId) { d->clinicId = clinicId; }
double Contract::amount() const { return d->amount; }
void Contract::setAmount(double amount) { d->amount = amount; }
QDate Contract::contractDate() const { return d->contractDate; }
void Contract::setContractDate(const QDate &date) { d->contractDate = date; }
QString Contract::payorName() const { return d->payorName; }
void Contract::setPayorName(const QString &name) { d->payorName = name; }
QString Contract::payorBank() const { return d->payorBank; }
void Contract::setPayorBank(const QString &bank) { d->payorBank = bank; }
QByteArray Contract::payorSSID() const { return d->payorSSID; }
void Contract::setPayorSSID(const QByteArray &ssid) { d->payorSSID = ssid; }
QByteArray Contract::payorPhone() const { return d->payorPhone; }
void Contract::setPayorPhone(const QByteArray &phone) { d->payorPhone = phone; }
QByteArray Contract::payorBankAcc() const { return d->payorBankAcc; }
void Contract::setPayorBankAcc(const QByteArray &account) { d->payorBankAcc = account; }
BillPartList Contract::pList() const { return d->pList; }
void Contract::setPList(const BillPartList &parts) { d->pList = parts; }

QString Contract::bCPref() const { return sMapValue(ContractPrefixKey); }
void Contract::setBCPref(const QString &prefix) { setSMapValueOrRemove(ContractPrefixKey, prefix); }

// Only the exact text "1" counts as true; "0", "true" or any other text reads as false.
bool Contract::payCheck() const { return sMapValue(ContractPayCheckKey) == QLatin1String("1"); }
void Contract::setPayCheck(bool check)
{
    // False is written as "0" rather than removed, so the entry stays in the map.
    setSMapValue(ContractPayCheckKey, check ? QStringLiteral("1") : QStringLiteral("0"));
}

QDate Contract::payDate2() const
{
    // Reads "05.03.2024" as 5 March 2024. Text in another form, such as "2024-03-05", gives an
    // invalid QDate, so callers should test isValid().
    return QDate::fromString(sMapValue(ContractPayDate2Key), QStringLiteral("dd.MM.yyyy"));
}
// The round trip depends on dateText() producing the same dd.MM.yyyy form that payDate2() parses.
void Contract::setPayDate2(const QDate &date) { setSMapValue(ContractPayDate2Key, dateText(date)); }

// toUInt() gives 0 for text that is not an unsigned number, so an unreadable entry cannot be told
// from a stored 0.
quint32 Contract::signerId() const { return sMapValue(ContractSignerKey).toUInt(); }
void Contract::setSignerId(quint32 signerId) { setSMapValue(ContractSignerKey, QString::number(signerId)); }

bool Contract::operator==(const Contract &other) const
{
    const ContractData &a = *d;
    const ContractData &b = *other.d;
    // The inherited part is compared first, and a difference there ends the check. The amounts are
    // compared exactly, without a tolerance: a sum computed as 0.1 + 0.2 does not equal 0.3. The
    // bill parts have to match in order as well as in content.
    return commonEquals(other) && a.payor == b.payor && a.payDate == b.payDate && a.period == b.period
        && a.firstPay == b.firstPay && a.firstPayAmount == b.firstPayAmount && a.contractId == b.contractId
        && a.patientId == b.patientId && a.doctorId == b.doctorId && a.documentId == b.documentId
        && a.clinicId == b.clinicId && a.amount == b.amount && a.contractDate == b.contractDate
        && a.payorName == b.payorName && a.payorBank == b.payorBank && a.payorSSID == b.payorSSID
        && a.payorPhone == b.payorPhone && a.payorBankAcc == b.payorBankAcc
        && static_cast<const QList<BillPart> &>(a.pList) == b.pList;
}

// The audit block comes last, after the bill parts.
QDataStream &operator<<(QDataStream &stream, const Contract &contract)
{
    Fields::save(stream, *contract.d, ContractData::stream());
    // The cast picks the base class's operator; passing the contract itself would recurse without
    // end.
    stream << static_cast<const Common &>(contract);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Contract &contract)
{
    // Detaches the block before filling it, so earlier copies keep their data. The stream's status
    // is not checked here, so that is left to the caller.
    Fields::load(stream, *contract.d, ContractData::stream());
    stream >> static_cast<Common &>(contract);
    return stream;
}

} // namespace Data
