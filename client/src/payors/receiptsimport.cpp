/*
 * Books the receipts of a file as payments on the server, in two passes. The first resolves each
 * line to its patient and, for a bill payment, to its bill; the first error ends the import while
 * nothing has been sent. The second sends all prepayments as one list and then the bill payments
 * one by one, following in cents what is left of each bill. Both passes share the bills fetched in
 * the first, and a failed write stops all further sending.
 */
#include "client/src/cache/model.h"
#include "client/src/kit/csvreader.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/payors/moneyimports.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"

#include <QFile>
#include <QHash>
#include <QWidget>

namespace {

const char *const ReceiptsTitle = "Andmete import";
// The count that buttonClicked allows for a payments file must agree with this one, or a file
// could be chosen there that is always refused here.
constexpr int ReceiptFields = 8;

// A line that passed all checks and will be booked. The date is filled in for prepayments only; a
// bill payment takes the day of the import.
struct ReceiptLine
{
    QStringList fields;
    bool prepayment = false;
    Data::Patient patient;
    double amount = 0;
    QDate date;
};

QString receiptsTitle()
{
    return QString::fromUtf8(ReceiptsTitle);
}

// Without a model or patient list the result is an empty patient, the same as for an unknown code;
// the caller recognises both by the id 0.
Data::Patient receiptPatient(const QByteArray &code)
{
    Model *model = Model::instance();
    PatientListModel *patients = model ? model->patientListModel() : nullptr;
    return patients ? patients->patientByCode(code) : Data::Patient();
}

// True means that the data was written to the link; the server's answer is not waited for. Without
// a socket the result is false.
bool receiptPush(int type, const QVariant &data)
{
    Socket *socket = Socket::instance();
    return socket && socket->write(Data::Response(type, data, QString()).toVariant());
}

} // namespace

namespace MoneyImports {

// Returns true also for a file in which no line books anything, and false for a refused file or a
// broken link.
bool importReceipts(const QString &path, QWidget *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Notifier::warning(parent, receiptsTitle(), QStringLiteral("Faili %1 lugemine ebaõnnestus!").arg(path));
        return false;
    }
    CsvReader reader(&file, "ISO 8859-15");
    file.close();
    QList<ReceiptLine> lines;
    QHash<QString, Data::Bill> bills;
    QString error;
    Socket *socket = Socket::instance();
    // The check pass: the whole file is read and every line resolved before anything is sent.
    for (int number = 1; !reader.atEnd() && error.isEmpty(); ++number) {
        const QStringList fields = reader.readRow();
        if (fields.join(QString()).trimmed().isEmpty())
            continue;
        const QString where = QStringLiteral("rida %1: ").arg(number);
        // Stands before any field is read by its index, as the code below reaches up to index 6.
        if (fields.size() != ReceiptFields) {
            error = where + QStringLiteral("%1 välja, peab olema %2").arg(fields.size()).arg(ReceiptFields);
            break;
        }
        // A line without a personal code is passed over silently, whatever else it holds.
        if (fields.at(1).isEmpty())
            continue;
        ReceiptLine line;
        line.fields = fields;
        // Only the exact word "Payment" in the first field makes a prepayment; with any other text
        // the line is taken as a payment of a bill.
        line.prepayment = fields.at(0) == QLatin1String("Payment");
        // Every payer is known before anything else of the line counts, also on a line that
        // names no bill and books nothing.
        line.patient = receiptPatient(fields.at(1).toLatin1());
        if (line.patient.id() == 0) {
            error = where + QStringLiteral("Ei leitud isikukoodi: %1").arg(fields.at(1));
            break;
        }
        if (!line.prepayment && fields.at(6).isEmpty())
            continue;
        bool number_ok = false;
        // The decimal sign must be a point: "12.50" reads, "12,50" refuses the file.
        line.amount = fields.at(4).trimmed().toDouble(&number_ok);
        if (!number_ok) {
            error = where + QStringLiteral("summa '%1' ei ole arv").arg(fields.at(4));
            break;
        }
        if (line.prepayment) {
            line.date = QDate::fromString(fields.at(3).trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (!line.date.isValid()) {
                error = where + QStringLiteral("kuupäev '%1' ei ole kujul pp.kk.aaaa").arg(fields.at(3));
                break;
            }
        }
        if (!line.prepayment) {
            // A bill is asked for once a run; every line of it is checked against it.
            if (!bills.contains(fields.at(6))) {
                Data::Request request(Data::BillListType, QString());
                request.setParameter(QStringLiteral("billNo"), fields.at(6));
                // With no socket or no usable answer the list is empty, so a lost connection is
                // reported as a bill that was not found.
                const Data::BillList found =
                    socket ? socket->call(parent, request, 3000).data().value<Data::BillList>() : Data::BillList();
                if (found.isEmpty()) {
                    error = where + QStringLiteral("Ei leitud arvet: %1").arg(fields.at(6));
                    break;
                }
                bills.insert(fields.at(6), found.first());
            }
            const Data::Bill bill = bills.value(fields.at(6));
            // Made for every line and not just when the bill is fetched, since a second line may
            // name the same bill with another patient's code or another reference.
            if (bill.patient().patientCode() != fields.at(1).toLatin1()) {
                error = where + QStringLiteral("Arve %1 ei kuulu patsiendile %2").arg(fields.at(6), fields.at(1));
                break;
            }
            const QString reference = bill.parameter(QStringLiteral("ref"));
            // Compared as plain text, so a leading zero or a space that differs refuses the file.
            if (reference != fields.at(5)) {
                error = where
                    + QStringLiteral("Arve %1 viitenumber %2 erineb laekumiste failis olevast %3!")
                          .arg(fields.at(6), reference, fields.at(5));
                break;
            }
        }
        // Lines skipped above never get here, so the second pass needs no further tests for an
        // empty code or bill number.
        lines << line;
    }
    if (!error.isEmpty()) {
        Notifier::warning(parent, receiptsTitle(),
                          QStringLiteral("Faili %1 andmete importimine ebaõnnestus!\n%2").arg(path, error));
        return false;
    }

    const QString desk = Socket::value("Pay/desk", Data::UserLevel, 0).toString();
    // Prepayments have no bill to belong to, so they carry the current clinic's id; the bill
    // payments below carry a bill id instead.
    const quint16 clinicId = quint16(Socket::clinic().id());
    Data::BillPaymentList prepayments;
    for (const ReceiptLine &line : lines) {
        if (!line.prepayment)
            continue;
        Data::BillPayment payment;
        payment.setParameter(QStringLiteral("cur"), QStringLiteral("EUR"));
        // Payment type 1 with bill type 4 is how a prepayment is sent here; payments of bills go
        // out with 3 and 0.
        payment.setPaymentType(1);
        payment.setBillType(4);
        payment.setPatientId(quint32(line.patient.id()));
        payment.setDate(line.date);
        payment.setAmount(line.amount);
        payment.setClinicId(clinicId);
        payment.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
        payment.setParameter(QStringLiteral("desk"), desk);
        payment.setParameter(QStringLiteral("reason"), line.fields.at(2));
        payment.setParameter(QStringLiteral("name"), line.patient.fullName(false));
        payment.setParameter(QStringLiteral("ssid"), QString::fromLatin1(line.patient.patientCode()));
        prepayments << payment;
    }
    // Once this turns false, the loop below only runs through the remaining lines. What was
    // written before that stays sent.
    bool sent = true;
    if (!prepayments.isEmpty())
        sent = receiptPush(Data::BillPaymentListType, QVariant::fromValue(prepayments));

    // What is left of each bill goes down with every line of the run: two lines for one bill
    // never pay more than it asks.
    QHash<QString, qint64> left;
    // Kept in whole cents, because sums of doubles such as 0.1 + 0.2 do not compare exactly and a
    // fully paid bill could seem to have something left.
    for (auto it = bills.cbegin(); it != bills.cend(); ++it)
        left.insert(it.key(), Money::toCents(it.value().billPatientPaid())
                                  - Money::toCents(it.value().parameter(QStringLiteral("paid")).toDouble()));
    const QDate today = Socket::dateTime().date();
    for (const ReceiptLine &line : lines) {
        if (line.prepayment || !sent)
            continue;
        const QString number = line.fields.at(6);
        const Data::Bill bill = bills.value(number);
        const qint64 remaining = left.value(number);
        // With 30.00 left, lines of 20.00 and 15.00 give 2000 cents and then min(1500, 1000) =
        // 1000, which closes the bill. The lower bound of 0 keeps a negative sum, or a bill paid
        // beyond its amount, from giving a negative payment.
        const qint64 amount = qMax<qint64>(0, qMin(Money::toCents(line.amount), remaining));
        Data::BillPayment payment;
        payment.setParameter(QStringLiteral("cur"), QStringLiteral("EUR"));
        payment.setPaymentType(3);
        payment.setBillId(bill.billId());
        payment.setBillType(0);
        payment.setPatientId(quint32(bill.patient().id()));
        payment.setDate(today);
        payment.setAmount(amount / 100.0);
        sent = receiptPush(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment}));
        // The payment goes first, then the paid status, then the bill's id; each is sent only if
        // the one before it was written. So a bill is not marked as paid when its payment did not
        // leave.
        if (sent && amount >= remaining) {
            sent = receiptPush(Data::BillStatusType, QVariant::fromValue(Data::BillStatus(bill.billId(), Data::BillPaid)))
                && receiptPush(Data::BillPaymentIDType, QVariant::fromValue(bill.billId()));
        }
        // The next line for the same bill starts from this value, not from the state the bill had
        // when it was fetched.
        left[number] = remaining - amount;
    }
    // Part of the payments may have gone out by now, which is why the message says that not all
    // were sent.
    if (!sent) {
        Notifier::warning(parent, receiptsTitle(),
                          QStringLiteral("Ühendus serveriga katkes, faili %1 makseid ei saadetud kõiki.").arg(path));
        return false;
    }
    return true;
}

// Used when a file is chosen, before any reader runs. It counts the fields of the very first row,
// even if that is a header, and tells an empty file (0) from one that does not open (-1).
int firstLineFields(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    CsvReader reader(&file, "ISO 8859-15");
    return reader.atEnd() ? 0 : reader.readRow().size();
}

} // namespace MoneyImports
