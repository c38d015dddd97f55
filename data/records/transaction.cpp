/*
 * Holds one card payment as a value type whose copies share a TransactionData block until one of
 * them is changed. Two static tables, one by name for JSON and one by position for the binary
 * stream, drive the reading and writing, so the conversion methods only hand the block and its
 * table to the Fields helpers. The setters for the result text and the card data mask card numbers
 * before storing; the other setters store what they get. The list operators at the end pass a
 * whole list on as its QList base.
 */
#include "data/records/transaction.h"

#include "data/stream/boundedread.h"

#include "data/core/cardmask.h"
#include "data/core/fields.h"

namespace Data {

// A new field that is to be saved and compared needs an entry in json(), in stream() and in
// operator== as well as here.
class TransactionData : public QSharedData
{
public:
    quint32 tId = 0;
    quint32 paymentId = 0;
    quint32 appointId = 0;
    quint32 patientId = 0;
    quint16 cBy = 0;
    QDateTime dateTime;
    QByteArray returnCode;
    QString returnText;
    StringMap cardData;
    StringMap terminalData;
    StringMap transactionData;

    static const Fields::JsonFields<TransactionData> &json()
    {
        using D = TransactionData;
        // The names are the keys in the JSON, so renaming one makes it differ from JSON written
        // earlier. The table is built on the first call and then shared by all transactions.
        static const Fields::JsonFields<D> fields{
            {"m_tId", &D::tId},
            {"m_paymentId", &D::paymentId},
            {"m_appointId", &D::appointId},
            {"m_patientId", &D::patientId},
            {"m_cBy", &D::cBy},
            {"m_dateTime", &D::dateTime},
            {"m_returnCode", &D::returnCode},
            {"m_returnText", &D::returnText},
            {"m_cardData", &D::cardData},
            {"m_terminalData", &D::terminalData},
            {"m_transactionData", &D::transactionData},
        };
        return fields;
    }
    static const Fields::StreamFields<TransactionData> &stream()
    {
        using D = TransactionData;
        // The entries carry no names, so their order is the format: saving and loading use this
        // one table, and moving an entry makes bytes written before land in the wrong fields.
        static const Fields::StreamFields<D> fields{
            &D::tId,        &D::paymentId,  &D::appointId,    &D::patientId,    &D::cBy,            &D::dateTime,
            &D::returnCode, &D::returnText, &D::cardData,     &D::terminalData, &D::transactionData,
        };
        return fields;
    }
};

// d is set here and no method resets it to null, so the code below dereferences it unchecked.
Transaction::Transaction() : d(new TransactionData) {}
// Defaulted here and not in the header, because QSharedDataPointer needs the complete
// TransactionData to copy and release it.
Transaction::Transaction(const Transaction &other) = default;
Transaction &Transaction::operator=(const Transaction &other) = default;
Transaction::~Transaction() = default;

bool Transaction::fromJson(const QJsonValue &value)
{
    // Dereferencing d in a non-const method detaches it first, so filling this transaction leaves
    // its copies as they were.
    return Fields::readJson(value, *d, TransactionData::json());
}

QJsonValue Transaction::toJson(int flags) const
{
    return Fields::writeJson(*d, TransactionData::json(), flags);
}

int Transaction::id() const { return int(d->tId); }
int Transaction::patientId() const { return int(d->patientId); }

quint32 Transaction::tId() const { return d->tId; }
void Transaction::setTId(quint32 tId) { d->tId = tId; }
quint32 Transaction::paymentId() const { return d->paymentId; }
void Transaction::setPaymentId(quint32 paymentId) { d->paymentId = paymentId; }
quint32 Transaction::appointId() const { return d->appointId; }
void Transaction::setAppointId(quint32 appointId) { d->appointId = appointId; }
void Transaction::setPatientId(quint32 patientId) { d->patientId = patientId; }
quint16 Transaction::cBy() const { return d->cBy; }
void Transaction::setCBy(quint16 user) { d->cBy = user; }
QDateTime Transaction::dateTime() const { return d->dateTime; }
void Transaction::setDateTime(const QDateTime &dateTime) { d->dateTime = dateTime; }
QByteArray Transaction::returnCode() const { return d->returnCode; }
void Transaction::setReturnCode(const QByteArray &returnCode) { d->returnCode = returnCode; }
QString Transaction::returnText() const { return d->returnText; }
// The terminal's reason may name the card (a decline as "Kaart 4111111111111111 keelatud", its
// track even): only its last four digits are kept, so that no window, bill note or log the text
// reaches later shows or stores the whole number.
void Transaction::setReturnText(const QString &returnText) { d->returnText = CardMask::forLog(returnText); }
StringMap Transaction::cardData() const { return d->cardData; }
// The terminal sends the card's number whole: it is kept by its last four digits (its "Pan" and
// a number in any other of the card's elements, a track's), so that neither the stored
// transaction nor the card receipt printed from it holds the whole number.
void Transaction::setCardData(const StringMap &cardData)
{
    StringMap masked = cardData;
    // Only the values change, the keys stay. The key test is case-sensitive: the value under "Pan"
    // goes to cardNumber, one under "PAN" or another key to cardNumbers.
    for (auto it = masked.begin(); it != masked.end(); ++it)
        it.value() = it.key() == QLatin1String("Pan") ? CardMask::cardNumber(it.value()) : CardMask::cardNumbers(it.value());
    d->cardData = masked;
}
StringMap Transaction::terminalData() const { return d->terminalData; }
void Transaction::setTerminalData(const StringMap &terminalData) { d->terminalData = terminalData; }
StringMap Transaction::transactionData() const { return d->transactionData; }
void Transaction::setTransactionData(const StringMap &transactionData) { d->transactionData = transactionData; }

bool Transaction::operator==(const Transaction &other) const
{
    const TransactionData &a = *d;
    const TransactionData &b = *other.d;
    // All eleven fields take part. Two dateTime values are equal when they are the same moment,
    // even if written in different time zones.
    return a.tId == b.tId && a.paymentId == b.paymentId && a.appointId == b.appointId && a.patientId == b.patientId
        && a.cBy == b.cBy && a.dateTime == b.dateTime && a.returnCode == b.returnCode
        && a.returnText == b.returnText && a.cardData == b.cardData && a.terminalData == b.terminalData
        && a.transactionData == b.transactionData;
}

QDataStream &operator<<(QDataStream &stream, const Transaction &transaction)
{
    Fields::save(stream, *transaction.d, TransactionData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Transaction &transaction)
{
    Fields::load(stream, *transaction.d, TransactionData::stream());
    return stream;
}

QString TransactionList::title() const
{
    return QStringLiteral("Kaardimakse info");
}

QDataStream &operator<<(QDataStream &stream, const TransactionList &transactions)
{
    // Without the cast the call would pick this same operator again and recurse without end.
    return stream << static_cast<const QList<Transaction> &>(transactions);
}

QDataStream &operator>>(QDataStream &stream, TransactionList &transactions)
{
    // Has to take in exactly what QList's own operator wrote above: the count, then the
    // transactions one by one.
    Stream::read(stream, static_cast<QList<Transaction> &>(transactions));
    return stream;
}

} // namespace Data
