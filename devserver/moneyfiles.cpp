#include "devserver/moneyfiles.h"

#include "data/records/price.h"

#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billparts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billfigures.h"
#include "devserver/bills.h"
#include "devserver/firmsettings.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QDebug>
#include <QHash>
#include <QMutexLocker>
#include <QSet>

namespace {

const QStringList ExportScripts = {QStringLiteral("exportBills.php"),    QStringLiteral("exportBillRows.php"),
                                   QStringLiteral("exportPayments.php"), QStringLiteral("exportClients.php"),
                                   QStringLiteral("exportVisits.php"),   QStringLiteral("exportAll.php"),
                                   QStringLiteral("hansaraama.php")};

// An export run is kept (the stand-in's record of what the accounting was handed).
QVariantList exportScriptNames()
{
    QVariantList names;
    for (const QString &script : ExportScripts)
        names << script;
    return names;
}

// A statement's reader sends the keys as the statement names them; the lines are kept, listed
// and read back into the client's table under lower-case ones.
Data::StringMap storedLineKeys(const Data::StringMap &fields)
{
    Data::StringMap stored;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("NtryRef") || key == QLatin1String("AcctSvcrRef") || key == QLatin1String("Ref"))
            stored.insert(key.toLower(), it.value());
        else
            stored.insert(key, it.value());
    }
    if (!stored.contains(QStringLiteral("OK")))
        stored.insert(QStringLiteral("OK"), QStringLiteral("1"));
    return stored;
}

// What tells one receipt from another: the bank's references and account, and, since a bank may
// give neither reference (nor one of its own to each receipt of a batch), what the receipt says.
// Receipts alike in all of it are told apart by their count: the n-th of them in a push repeats
// only the n-th already held. `seen` counts the alike ones met so far.
QString lineKey(const Data::BillPayment &line, QHash<QString, int> *seen)
{
    QStringList parts;
    for (const char *name : {"acctsvcrref", "ntryref", "IBAN", "ref", "payerName", "payerIdCode", "ustrd", "cur"})
        parts << line.parameter(QString::fromLatin1(name));
    parts << QString::number(Money::toCents(line.amount())) << line.date().toString(Qt::ISODate);
    const QString content = parts.join(QLatin1Char('\x1f'));
    return content + QLatin1Char('\x1e') + QString::number((*seen)[content]++);
}

} // namespace

MoneyFiles::MoneyFiles(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("moneyFiles"));
    m_importPushes.attach(server.store(), QStringLiteral("productListPushes"));
    m_importNumbers.attach(server.store(), QStringLiteral("productListPushNumbers"));
    m_scriptRuns.attach(server.store(), QStringLiteral("exportScriptRuns"));
    m_runNumbers.attach(server.store(), QStringLiteral("exportScriptRunNumbers"));
    // Demo bytes as the firm's scripts give them: Latin-1 text with Windows line ends.
    scriptOutputs.insert(QStringLiteral("hansaraama.php"),
                         QByteArray("ARVE;A1001;2024-01-10;Tamm Mari;122.00\r\nARVE;A1002;2024-01-11;M\xe4nd J\xfcri;45.50\r\n"));
    scriptOutputs.insert(QStringLiteral("exportBills.php"), QByteArray("A1001;122.00;M\xe4nd\r\n"));
    scriptOutputs.insert(QStringLiteral("exportBillRows.php"), QByteArray("A1001;R1;2;50.00\r\n"));
    scriptOutputs.insert(QStringLiteral("exportPayments.php"), QByteArray("A1001;122.00;2024-01-12\r\n"));
    scriptOutputs.insert(QStringLiteral("exportClients.php"), QByteArray("48001010005;Tamm;Mari\r\n"));
    scriptOutputs.insert(QStringLiteral("exportVisits.php"), QByteArray());
    scriptOutputs.insert(QStringLiteral("exportAll.php"), QByteArray("ALL;A1001;122.00\r\n"));
    Data::ExportOption visit;
    visit.m_type = "visitType";
    visit.m_other = QStringLiteral("1");
    visit.m_zuvelo = QStringLiteral("3");
    Data::ExportOption subType;
    subType.m_type = "visitSubType";
    subType.m_other = QStringLiteral("9");
    subType.m_zuvelo = QStringLiteral("4");
    exportOptions = Data::ExportOptionList({visit, subType});
}

MoneyFiles *MoneyFiles::of(DevServer &server)
{
    if (auto *existing = server.findChild<MoneyFiles *>(QStringLiteral("moneyFiles"), Qt::FindDirectChildrenOnly))
        return existing;
    return new MoneyFiles(server);
}

QList<Data::Response> MoneyFiles::importPushes() const
{
    QMutexLocker lock(&m_mutex);
    return m_importPushes.values();
}

QList<QPair<QString, QStringList>> MoneyFiles::scriptRuns() const
{
    QMutexLocker lock(&m_mutex);
    return m_scriptRuns.values();
}

void installMoneyFiles(DevServer &server)
{
    DevServer *self = &server;
    MoneyFiles *files = MoneyFiles::of(server);
    BillBook *book = BillBook::of(server);
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);

    server.setHandler(Data::BillPayment20022ListType, [self, book](ServerSession *session, const Data::Request &request) {
        const QVariant msgId = request.parameter(QStringLiteral("MsgId"));
        Data::BillPaymentList lines;
        for (const Data::BillPayment &line : book->statementLines()) {
            if (!msgId.isValid() || line.parameter(QStringLiteral("MsgId")) == msgId.toString())
                lines << line;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(lines));
        self->answer(session, response);
    }, DevServer::Access::reads());
    // Reviewed lines replace the stored ones of their id; new lines of a statement get ids,
    // and an entry the server holds already (same bank references and account) is not taken twice.
    server.setPushHandler(Data::BillPayment20022ListType, [self, book](ServerSession *session, const Data::Response &record) {
        const QString viewImportExport = WriteChecks::firmSetting(*self, "Action/ViewImportExport", QString()).toString();
        if (!Data::Rights::mayImportBankLines(session->user(), viewImportExport)) {
            qInfo("statement lines refused: user %u has not the import right", session->user().id());
            return;
        }
        // A line of nothing is no line read from a statement.
        const QString missing = WriteChecks::missingRecords<Data::BillPaymentList>(record.data());
        if (!missing.isEmpty()) {
            qInfo().noquote() << QStringLiteral("statement lines refused from user %1: %2").arg(session->user().id()).arg(missing);
            return;
        }
        Data::BillPaymentList stored = book->statementLines();
        QSet<QString> known;
        QHash<QString, int> held, pushed;
        for (const Data::BillPayment &kept : stored)
            known.insert(lineKey(kept, &held));
        for (Data::BillPayment line : record.data().value<Data::BillPaymentList>()) {
            // A reviewed line is matched to a bill and a patient the server holds.
            const QString unknown = WriteChecks::unknownReference(*self, {{"arve", WriteChecks::Named::Bill, line.billId()},
                                                                          {"patsient", WriteChecks::Named::Patient, quint32(line.patientId())}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "statement lines", unknown);
                continue;
            }
            line.setParameters(storedLineKeys(line.parameters()));
            bool replaced = false;
            if (line.paymentId() != 0) {
                for (Data::BillPayment &kept : stored) {
                    if (kept.paymentId() == line.paymentId()) {
                        kept = line;
                        replaced = true;
                    }
                }
            }
            if (replaced || line.paymentId() != 0)
                continue;
            const QString key = lineKey(line, &pushed);
            if (known.contains(key))
                continue;
            line.setPaymentId(book->takePaymentId());
            stored << line;
        }
        book->setStatementLines(stored);
    }, CarriedRecord::of<Data::BillPaymentList>());

    // Bills by their printed number, prefix and number together, as a receipts file names them.
    // The bill window's filters carry a number too, often an empty one: they are its lists'.
    const DevServer::Handler billLists = server.takeOver(Data::BillListType);
    server.setHandler(Data::BillListType, [self, book, billLists](ServerSession *session, const Data::Request &request) {
        const QVariant billNo = request.parameter(QStringLiteral("billNo"));
        // The bill administration's filters send "billNo" too (empty for every bill): theirs.
        if (!billNo.isValid() || request.parameter(QStringLiteral("byEndDate")).isValid()) {
            if (billLists)
                billLists(session, request);
            return;
        }
        Data::BillList found;
        for (const Data::Bill &bill : book->bills()) {
            if (!billNo.toString().isEmpty() && QString::fromLatin1(Data::billPrefixedNumber(bill)) == billNo.toString())
                found << bill;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::BillListType));

    const DevServer::Handler scripts = server.takeOver(Data::RunScriptType);
    server.setHandler(Data::RunScriptType, [self, files, scripts](ServerSession *session, const Data::Request &request) {
        const QString script = request.parameter(QStringLiteral("script")).toString();
        if (!ExportScripts.contains(script)) {
            if (scripts)
                scripts(session, request);
            return;
        }
        QByteArray output;
        QString failure;
        {
            QMutexLocker lock(&files->m_mutex);
            StoreBatch batch(self->store());
            files->m_scriptRuns.insert(files->m_runNumbers.take(),
                                       {script, request.parameter(QStringLiteral("params")).toStringList()});
            failure = files->failingScripts.value(script);
            output = files->scriptOutputs.value(script);
        }
        if (!failure.isEmpty()) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setData(failure);
            self->answer(session, refused);
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(output);
        self->answer(session, response);
    }, DevServer::Access::writesWith(QStringLiteral("script"), exportScriptNames()) | server.accessOf(Data::RunScriptType));

    server.setHandler(Data::ExportOptionsType, [self, files](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        QMutexLocker lock(&files->m_mutex);
        response.setData(QVariant::fromValue(files->exportOptions));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setPushHandler(Data::ImportExportType, [self, files](ServerSession *session, const Data::Response &record) {
        // What the imports push are price lists of something; anything else is no import.
        const QString missing = WriteChecks::missingRecords<Data::PriceList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "imports", missing);
        QMutexLocker lock(&files->m_mutex);
        StoreBatch batch(self->store());
        files->m_importPushes.insert(files->m_importNumbers.take(), record);
    }, CarriedRecord::of<Data::PriceList>());
}
