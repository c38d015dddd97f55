#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/moneyimports.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QFile>
#include <QHash>
#include <QPair>
#include <QWidget>

namespace {

const char *const StatementTitle = "Pangaväljavõtte import";

QString statementTitle()
{
    return QString::fromUtf8(StatementTitle);
}

} // namespace

namespace MoneyImports {

Data::BillPaymentList statementPayments(const Camt053::Statement &statement, const StatementAccountOf &accountOf,
                                        QStringList *skipped)
{
    Data::BillPaymentList payments;
    // A statement's thousands of entries name one account or a few, and a month's days: each
    // account is looked up in the cache and each date read once.
    QHash<QPair<QString, QString>, StatementAccount> accounts;
    QHash<QString, QDate> dates;
    for (const Camt053::Entry &entry : statement.entries) {
        // Outgoing payments (the bank's fees among them) are not receipts.
        if (entry.creditDebit.compare(QLatin1String("CRDT"), Qt::CaseInsensitive) != 0)
            continue;
        // Without a value date the booking date is the day the money came.
        const QString dateText = entry.valueDate.isEmpty() ? entry.bookingDate : entry.valueDate;
        auto knownDate = dates.constFind(dateText);
        if (knownDate == dates.constEnd())
            knownDate = dates.insert(dateText, QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd")));
        const QDate date = *knownDate;
        const QPair<QString, QString> accountKey(entry.accountIban, entry.ownerRegCode);
        auto knownAccount = accounts.constFind(accountKey);
        if (knownAccount == accounts.constEnd())
            knownAccount = accounts.insert(accountKey, accountOf(entry.accountIban, entry.ownerRegCode));
        const StatementAccount account = *knownAccount;
        for (const Camt053::Transaction &transaction : entry.transactions) {
            // A batch's transaction has its own amount; only a lone one may take the entry's.
            const bool own = !transaction.amount.isEmpty();
            const QString amountText = own ? transaction.amount : entry.transactions.size() == 1 ? entry.amount : QString();
            const QString currency = own && !transaction.currency.isEmpty() ? transaction.currency : entry.currency;
            bool number = false;
            const double amount = amountText.toDouble(&number);
            QString reason;
            if (!number || amount <= 0)
                reason = QStringLiteral("summa puudub");
            else if (!date.isValid())
                reason = dateText.isEmpty() ? QStringLiteral("kuupäev puudub") : QStringLiteral("kuupäev on loetamatu");
            else if (transaction.debtorAccount.isEmpty())
                reason = QStringLiteral("maksja konto puudub");
            // Booked as euros they would pay bills with the wrong amount.
            else if (currency.compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0)
                reason = QStringLiteral("Ccy peab olema EUR, on hetkel '%1'").arg(currency);
            if (!reason.isEmpty()) {
                skipped->append(QStringLiteral("%1 %2, %3, %4: %5")
                                    .arg(amountText.isEmpty() ? QStringLiteral("?") : amountText, currency,
                                         dateText.isEmpty() ? QStringLiteral("?") : dateText,
                                         transaction.debtorName.isEmpty() ? QStringLiteral("maksja nimeta")
                                                                          : transaction.debtorName,
                                         reason));
                continue;
            }
            Data::BillPayment payment;
            payment.setPaymentType(1);
            payment.setBillType(0);
            payment.setDate(date);
            payment.setAmount(amount);
            payment.setClinicId(quint16(account.clinicId));
            payment.setAction(0);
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
            payment.setParameter(QStringLiteral("cur"), currency);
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
    QStringList skipped;
    const Data::BillPaymentList payments = statementPayments(statement, accountOf, &skipped);
    if (!skipped.isEmpty())
        Notifier::warning(parent, statementTitle(),
                          QStringLiteral("Neid laekumisi ei imporditud:\n%1").arg(skipped.join(QLatin1Char('\n'))));
    if (payments.isEmpty()) {
        Notifier::information(parent, statementTitle(), QStringLiteral("Failis %1 ei ole imporditavaid laekumisi.").arg(path));
        return skipped.isEmpty();
    }
    if (!socket->write(Data::Response(Data::BillPayment20022ListType, QVariant::fromValue(payments), QString()).toVariant())) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Faili %1 laekumisi ei saadetud serverisse.").arg(path));
        return false;
    }
    return skipped.isEmpty();
}

} // namespace MoneyImports
