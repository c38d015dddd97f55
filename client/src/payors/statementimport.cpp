#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/moneyimports.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QFile>

namespace {

const char *const StatementTitle = "Pangaväljavõtte import";

QString statementTitle()
{
    return QString::fromUtf8(StatementTitle);
}

} // namespace

namespace MoneyImports {

Data::BillPaymentList statementPayments(const Camt053::Statement &statement, quint32 clinicId, const QString &bankName,
                                        QStringList *foreign)
{
    Data::BillPaymentList payments;
    for (const Camt053::Entry &entry : statement.entries) {
        // Outgoing payments, and incoming ones without the payer's account, are not receipts.
        if (entry.creditDebit.compare(QLatin1String("CRDT"), Qt::CaseInsensitive) != 0 || entry.debtorIban.isEmpty())
            continue;
        if (entry.currency.compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0) {
            // Booked as euros they would pay bills with the wrong amount.
            foreign->append(QStringLiteral("Ccy peab olema EUR, on hetkel '%1' (%2, %3)")
                                .arg(entry.currency, entry.ntryRef, entry.amount));
            continue;
        }
        Data::BillPayment payment;
        payment.setParameter(QStringLiteral("cur"), QStringLiteral("EUR"));
        payment.setPaymentType(1);
        payment.setBillType(0);
        payment.setDate(QDate::fromString(entry.valueDate.left(10), QStringLiteral("yyyy-MM-dd")));
        bool number = false;
        const double amount = entry.amount.toDouble(&number);
        payment.setAmount(number ? amount : 0);
        payment.setClinicId(quint16(clinicId));
        payment.setAction(0);
        payment.setParameter(QStringLiteral("AcctSvcrRef"), entry.acctSvcrRef);
        payment.setParameter(QStringLiteral("NtryRef"), entry.ntryRef);
        payment.setParameter(QStringLiteral("Ref"), entry.reference);
        payment.setParameter(QStringLiteral("ustrd"), entry.unstructured);
        payment.setParameter(QStringLiteral("IBAN"), statement.iban);
        payment.setParameter(QStringLiteral("payerName"), entry.debtorName);
        payment.setParameter(QStringLiteral("payerIdCode"),
                             entry.debtorPrivateId.isEmpty() ? entry.debtorOrgId : entry.debtorPrivateId);
        payment.setParameter(QStringLiteral("OK"), QStringLiteral("1"));
        payment.setParameter(QStringLiteral("cur"), entry.currency);
        payment.setParameter(QStringLiteral("MsgId"), statement.msgId);
        payment.setParameter(QStringLiteral("bankName"), bankName);
        payments << payment;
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
    Data::Clinic clinic = ClinicListModel::clinicByRegNo(statement.ownerRegCode);
    if (clinic.id() == 0)
        clinic = Socket::clinic();
    QStringList foreign;
    const Data::BillPaymentList payments =
        statementPayments(statement, quint32(clinic.id()), ClinicListModel::bankNameByIban(statement.iban), &foreign);
    if (!foreign.isEmpty())
        Notifier::warning(parent, statementTitle(),
                          QStringLiteral("Neid kandeid ei imporditud:\n%1").arg(foreign.join(QLatin1Char('\n'))));
    if (payments.isEmpty()) {
        Notifier::information(parent, statementTitle(), QStringLiteral("Failis %1 ei ole imporditavaid laekumisi.").arg(path));
        return foreign.isEmpty();
    }
    if (!socket->write(Data::Response(Data::BillPayment20022ListType, QVariant::fromValue(payments), QString()).toVariant())) {
        Notifier::warning(parent, statementTitle(), QStringLiteral("Faili %1 laekumisi ei saadetud serverisse.").arg(path));
        return false;
    }
    return foreign.isEmpty();
}

} // namespace MoneyImports
