#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/moneyimports.h"
#include "data/core/money.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"

#include <QFile>
#include <QHash>
#include <QPair>
#include <QTimeZone>
#include <QWidget>

namespace {

const char *const StatementTitle = "Pangaväljavõtte import";

QString statementTitle()
{
    return QString::fromUtf8(StatementTitle);
}

// The clinic's day of a statement's date or time. A time the bank writes with its zone (UTC's "Z"
// or an offset) is taken to Tallinn's clock: a payment of 22:30 UTC in summer came the next day.
// A time without a zone is the bank's local time, as a date is.
QDate statementDay(const QString &text)
{
    if (text.size() > 10 && text.at(10) == QLatin1Char('T')) {
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid() && time.timeSpec() != Qt::LocalTime) {
            static const QTimeZone tallinn(QByteArrayLiteral("Europe/Tallinn"));
            return time.toTimeZone(tallinn).date();
        }
    }
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

namespace MoneyImports {

Data::BillPaymentList statementPayments(const Camt053::Statement &statement, const StatementAccountOf &accountOf,
                                        QList<UnbookedEntry> *unbooked)
{
    Data::BillPaymentList payments;
    // A statement's thousands of entries name one account or a few, and a month's days: each
    // account is looked up in the cache and each date read once.
    QHash<QPair<QString, QString>, StatementAccount> accounts;
    QHash<QString, QDate> dates;
    for (const Camt053::Entry &entry : statement.entries) {
        // Without a value date the booking date is the day the money came.
        const QString dateText = entry.valueDate.isEmpty() ? entry.bookingDate : entry.valueDate;
        auto knownDate = dates.constFind(dateText);
        if (knownDate == dates.constEnd())
            knownDate = dates.insert(dateText, statementDay(dateText));
        const QDate date = *knownDate;
        const QPair<QString, QString> accountKey(entry.accountIban, entry.ownerRegCode);
        auto knownAccount = accounts.constFind(accountKey);
        if (knownAccount == accounts.constEnd())
            knownAccount = accounts.insert(accountKey, accountOf(entry.accountIban, entry.ownerRegCode));
        const StatementAccount account = *knownAccount;
        // Only money the bank has booked has come: a pending entry may still fall through, and an
        // entry given for information moves nothing.
        QString entryReason;
        if (entry.status.isEmpty())
            entryReason = QStringLiteral("kande staatus puudub");
        else if (entry.status.compare(QLatin1String("PDNG"), Qt::CaseInsensitive) == 0)
            entryReason = QStringLiteral("kanne on ootel (PDNG)");
        else if (entry.status.compare(QLatin1String("INFO"), Qt::CaseInsensitive) == 0)
            entryReason = QStringLiteral("kanne on vaid teadmiseks (INFO)");
        else if (entry.status.compare(QLatin1String("BOOK"), Qt::CaseInsensitive) != 0)
            entryReason = QStringLiteral("kanne ei ole kirjendatud (%1)").arg(entry.status);
        // A reversal gives back what the bank took earlier: no one's payment.
        else if (entry.reversal)
            entryReason = QStringLiteral("tagasikanne");
        const bool entryCredit = entry.creditDebit.compare(QLatin1String("CRDT"), Qt::CaseInsensitive) == 0;

        // Each transaction's amount and sign: a batch's transaction has its own amount, only a
        // lone one may take the entry's; one without its own indicator has the entry's. Signed,
        // they add up to the entry, or the batch is not what the bank booked.
        struct Part
        {
            QString amountText;
            QString currency;
            bool credit = false;
            bool number = false;
            double amount = 0;
        };
        QList<Part> parts;
        qint64 batchCents = 0;
        bool readable = true;
        for (const Camt053::Transaction &transaction : entry.transactions) {
            Part part;
            const bool own = !transaction.amount.isEmpty();
            part.amountText = own ? transaction.amount : entry.transactions.size() == 1 ? entry.amount : QString();
            part.currency = own && !transaction.currency.isEmpty() ? transaction.currency : entry.currency;
            part.credit = transaction.creditDebit.isEmpty()
                              ? entryCredit
                              : transaction.creditDebit.compare(QLatin1String("CRDT"), Qt::CaseInsensitive) == 0;
            part.amount = part.amountText.toDouble(&part.number);
            readable = readable && part.number;
            if (part.number)
                batchCents += part.credit ? Money::toCents(part.amount) : -Money::toCents(part.amount);
            parts << part;
        }
        bool entryNumber = false;
        const double entryAmount = entry.amount.toDouble(&entryNumber);
        const qint64 entryCents = entryCredit ? Money::toCents(entryAmount) : -Money::toCents(entryAmount);
        const bool addsUp = readable && entryNumber && batchCents == entryCents;

        for (int i = 0; i < entry.transactions.size(); ++i) {
            const Camt053::Transaction &transaction = entry.transactions.at(i);
            const Part &part = parts.at(i);
            QString reason = entryReason;
            // Outgoing payments (the bank's fees among them) are not receipts.
            if (reason.isEmpty() && !part.credit)
                reason = QStringLiteral("väljaminev makse");
            const bool receipt = reason.isEmpty();
            if (!receipt) {
                // Named as what it is, whatever else it lacks.
            } else if (!part.number || part.amount <= 0) {
                reason = QStringLiteral("summa puudub");
            } else if (!addsUp) {
                reason = QStringLiteral("tehingute summa %1 ei võrdu kande summaga %2")
                             .arg(Money::text(batchCents), entryNumber ? Money::text(entryCents) : QStringLiteral("?"));
            } else if (!date.isValid()) {
                reason = dateText.isEmpty() ? QStringLiteral("kuupäev puudub") : QStringLiteral("kuupäev on loetamatu");
            } else if (transaction.debtorAccount.isEmpty()) {
                reason = QStringLiteral("maksja konto puudub");
            } else if (part.currency.compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0) {
                // Booked as euros they would pay bills with the wrong amount.
                reason = QStringLiteral("Ccy peab olema EUR, on hetkel '%1'").arg(part.currency);
            }
            if (!reason.isEmpty()) {
                UnbookedEntry left;
                left.receipt = receipt;
                left.text = QStringLiteral("%1 %2, %3, %4: %5")
                                .arg(part.amountText.isEmpty() ? QStringLiteral("?") : part.amountText, part.currency,
                                     dateText.isEmpty() ? QStringLiteral("?") : dateText,
                                     transaction.debtorName.isEmpty() ? QStringLiteral("maksja nimeta") : transaction.debtorName,
                                     reason);
                unbooked->append(left);
                continue;
            }
            Data::BillPayment payment;
            payment.setPaymentType(1);
            payment.setBillType(0);
            payment.setDate(date);
            payment.setAmount(part.amount);
            payment.setClinicId(quint16(account.clinicId));
            payment.setAction(Data::PaymentNewAction);
            payment.setParameter(QStringLiteral("AcctSvcrRef"),
                                 transaction.acctSvcrRef.isEmpty() ? entry.acctSvcrRef : transaction.acctSvcrRef);
            payment.setParameter(QStringLiteral("NtryRef"), entry.ntryRef);
            payment.setParameter(QStringLiteral("Ref"), transaction.reference);
            payment.setParameter(QStringLiteral("ustrd"), transaction.unstructured);
            payment.setParameter(QStringLiteral("IBAN"), entry.accountIban);
            payment.setParameter(QStringLiteral("payerName"), transaction.debtorName);
            payment.setParameter(QStringLiteral("payerIdCode"), transaction.debtorPrivateId.isEmpty()
                                                                    ? transaction.debtorOrgId
                                                                    : transaction.debtorPrivateId);
            payment.setParameter(QStringLiteral("OK"), QStringLiteral("1"));
            payment.setParameter(QStringLiteral("cur"), part.currency);
            payment.setParameter(QStringLiteral("MsgId"), statement.msgId);
            payment.setParameter(QStringLiteral("bankName"), account.bankName);
            payments << payment;
        }
    }
    return payments;
}

bool importStatement(const QString &path, QWidget *parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Faili %1 lugemine ebaõnnestus!").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    Camt053::Statement statement;
    QString error;
    if (!Camt053::read(bytes, &statement, &error)) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Fail %1 ei ole loetav väljavõte (%2).").arg(path, error));
        return false;
    }
    if (!statement.isStatement()) {
        Notifier::warning(parent, statementTitle(),
                          QStringLiteral("Fail %1 on %2, mitte kontoväljavõte (camt.053); sellest ei imporditud midagi.\n"
                                         "Laekumised imporditakse panga kontoväljavõttest.")
                              .arg(path, Camt053::messageName(statement.message)));
        return false;
    }
    Socket *socket = Socket::instance();
    if (!socket) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Ühendus serveriga puudub."));
        return false;
    }
    Data::Request check(Data::BillPayment20022ListType, QString());
    check.setParameter(QStringLiteral("MsgId"), statement.msgId);
    const Data::Response held = socket->call(parent, check, 3000);
    // Without the server's answer a second import of the same file could not be told apart.
    if (held.status() != Data::StatusSuccess) {
        Notifier::warning(parent, statementTitle(),
                          QStringLiteral("Server ei vastanud, kas fail %1 on juba imporditud; faili ei imporditud.").arg(path));
        return false;
    }
    if (!held.data().value<Data::BillPaymentList>().isEmpty()) {
        Notifier::warning(nullptr, statementTitle(), QStringLiteral("See fail on juba imporditud!"));
        return false;
    }
    const quint32 signedIn = quint32(Socket::clinic().id());
    const StatementAccountOf accountOf = [signedIn](const QString &iban, const QString &ownerRegCode) {
        StatementAccount account;
        account.clinicId = quint32(ClinicListModel::clinicByRegNo(ownerRegCode).id());
        if (account.clinicId == 0)
            account.clinicId = signedIn;
        account.bankName = ClinicListModel::bankNameByIban(iban);
        return account;
    };
    QList<UnbookedEntry> unbooked;
    const Data::BillPaymentList payments = statementPayments(statement, accountOf, &unbooked);
    // Every entry the import leaves out is named, the bank's fees too, so that the statement's
    // money can be accounted for; only a receipt left to be booked by hand is a warning.
    QStringList named;
    bool receiptLeft = false;
    for (const UnbookedEntry &left : unbooked) {
        named << left.text;
        receiptLeft = receiptLeft || left.receipt;
    }
    if (!named.isEmpty()) {
        const QString text = QStringLiteral("Neid kandeid ei imporditud:\n%1").arg(named.join(QLatin1Char('\n')));
        if (receiptLeft)
            Notifier::warning(parent, statementTitle(), text);
        else
            Notifier::information(parent, statementTitle(), text);
    }
    if (payments.isEmpty()) {
        Notifier::information(parent, statementTitle(), QStringLiteral("Failis %1 ei ole imporditavaid laekumisi.").arg(path));
        return !receiptLeft;
    }
    if (!socket->write(Data::Response(Data::BillPayment20022ListType, QVariant::fromValue(payments), QString()).toVariant())) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Faili %1 laekumisi ei saadetud serverisse.").arg(path));
        return false;
    }
    return !receiptLeft;
}

} // namespace MoneyImports
