// The money files at a month's size, each beside a baseline of the same run:
// - a 5,000-entry bank statement from file to lines stored by the server, beside a bare libxml2
//   parse of the same bytes plus one raw push of the same 5,000 lines;
// - 2,000 confirmed sales bills exported as one e-invoice file, beside the same 2,000 bill calls
//   made at once and the same file checked and written.

#include "client/src/billadmin/billadmindialog.h"
#include "client/src/billadmin/einvoice.h"
#include "client/src/cache/model.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/payors/moneyimports.h"
#include "bench/benchtiming.h"
#include "data/records/billparts.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "devserver/reports.h"
#include "devserver/users.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <libxml/parser.h>

#include <cstdio>

namespace {

// Swallows every notice, so that nothing raised during a measured step is shown or waits for a
// user. Main installs it by pointer and takes it out again before it is destroyed.
class QuietNotifier : public Notifier
{
public:
    void show(Kind, QWidget *, const QString &, const QString &) override {}
};

// Builds a camt.053 statement of credit entries with distinct numbers. The run number goes into
// the message id and each servicer reference, so entry 4 of run 3 is R3-4 and no two runs share a
// reference.
QByteArray bigStatement(int entries, int run)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">"
                     "<BkToCstmrStmt><GrpHdr><MsgId>BENCH-"
        + QByteArray::number(run)
        + "</MsgId></GrpHdr><Stmt><Acct><Id><IBAN>EE382200221020145685</IBAN></Id></Acct>";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Amounts repeat every 90 entries, from 10.50 to 99.50; entry 95 gets 15.50.
        xml += "<Ntry><NtryRef>" + n + "</NtryRef><Amt Ccy=\"EUR\">" + QByteArray::number(10 + i % 90) + ".50</Amt>"
               "<CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-03-04</Dt></BookgDt><ValDt><Dt>2024-03-05</Dt></ValDt>"
               "<NtryDtls><TxDtls><Refs><AcctSvcrRef>R" + QByteArray::number(run) + "-" + n + "</AcctSvcrRef></Refs>"
               "<RltdPties><Dbtr><Nm>Maksja " + n + "</Nm><Id><PrvtId><Othr><Id>4800101" + n.rightJustified(4, '0')
               + "</Id></Othr></PrvtId></Id></Dbtr><DbtrAcct><Id><IBAN>EE47100000102014" + n.rightJustified(4, '0')
               + "</IBAN></Id></DbtrAcct></RltdPties><RmtInf><Ustrd>Arve " + n + "</Ustrd><Strd><CdtrRefInf><Ref>" + n
               + "7</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>";
    }
    return xml + "</Stmt></BkToCstmrStmt></Document>";
}

} // namespace

// Sets up one server, one login and one cache for both measurements. A failed connection, login,
// first export or final bill count ends the program with 1; a ratio above its goal is only
// printed.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    // Keeps info and debug logging out of the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    QuietNotifier quiet;
    Notifier::setInstance(&quiet);

    CacheDatabase cache;
    LinkFixture link;
    // The login further down must send this same name and password.
    link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
    // The handlers are installed before the client connects, so the server can answer from the
    // first call on.
    link.server->run([](DevServer &server, Store &) {
        installBills(server);
        installUsers(server);
        installReports(server);
        installMoneyFiles(server);
    });
    if (!link.connect()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    Model model;
    QTemporaryDir dir;

    // The statement.
    const int entries = 5000;
    int run = 0;
    QByteArray bytes;
    const QString path = dir.filePath(QStringLiteral("statement.xml"));
    // Counts the lines held by the server. The count is a local filled through a reference, so
    // this relies on run returning only after its function has finished.
    const auto storedLines = [&link] {
        int count = 0;
        link.server->run([&count](DevServer &server, Store &) { count = BillBook::of(server)->statementLines().size(); });
        return count;
    };
    // The lines the bare side pushes, made once and outside the timing by the application's own
    // conversion. Run -1 gives them references such as R-1-0, which no measured statement uses, as
    // those count from 1.
    Data::BillPaymentList rawLines;
    {
        Camt053::Statement statement;
        QString error;
        Camt053::read(bigStatement(entries, -1), &statement, &error);
        QList<MoneyImports::UnbookedEntry> unbooked;
        rawLines = MoneyImports::statementPayments(
            statement, [](const QString &, const QString &) { return MoneyImports::StatementAccount{2, QString()}; },
            &unbooked);
    }
    // The first function is the untimed preparation; the second is the import and the third the
    // bare side.
    const auto statement = Bench::medianInTurns(
        5,
        [&] {
            // The measured steps wait until exactly 5,000 lines are stored, so lines left from an
            // earlier step would end that wait at once.
            link.server->run([](DevServer &server, Store &) { BillBook::of(server)->setStatementLines({}); });
            // The bytes are kept outside the function because the bare side parses the same ones
            // from memory. The file is closed when the function ends, so its content is on disk
            // before the import opens it.
            bytes = bigStatement(entries, ++run);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        },
        [&] {
            if (!MoneyImports::importStatement(path, nullptr))
                std::fprintf(stderr, "the statement was refused\n");
            // The import counts as done only when the server holds all the lines, not when the
            // call returns. A refused statement would use up the whole 60 seconds here.
            LinkFixture::waitFor([&] { return storedLines() == entries; }, 60000);
        },
        [&] {
            // Only the parse is measured: the tree is freed unread, and XML_PARSE_NONET keeps
            // libxml2 from fetching anything over the network.
            xmlDocPtr doc = xmlReadMemory(bytes.constData(), bytes.size(), "s.xml", nullptr, XML_PARSE_NONET);
            xmlFreeDoc(doc);
            // All lines go out in one message with no reply awaited; the stored count tells when
            // it has been handled.
            link.socket->write(Data::Response(Data::BillPayment20022ListType, QVariant::fromValue(rawLines), QString()).toVariant());
            LinkFixture::waitFor([&] { return storedLines() == entries; }, 60000);
        });
    std::printf("statement of %d entries to stored lines: %.1f ms, bare parse + one push %.1f ms, ratio %.2f (goal <= 2)\n",
                entries, statement.first, statement.second, statement.first / statement.second);

    // The e-invoice export.
    const int billCount = 2000;
    Data::BillList bills;
    Data::Clinic paidTo;
    paidTo.setId(2);
    paidTo.setName(QStringLiteral("Kesklinna kliinik"));
    paidTo.setRegNo("12345678");
    Data::ClinicBankAccount account;
    account.setName(QStringLiteral("Demo Pank"));
    account.setAccount("EE982200221033554467");
    paidTo.setAccounts({account});
    for (int i = 0; i < billCount; ++i) {
        Data::Bill bill;
        bill.setBillId(quint32(50000 + i));
        bill.setBillPrefix("M");
        bill.setBillNo(QByteArray::number(50000 + i));
        bill.setPayor(Data::Bill::PatientPayor);
        // Reads the id back from the bill, so it has to follow setBillId.
        bill.setStatus(Data::BillStatus(bill.billId(), 2));
        // Matches the rows below: two rows of 50 with 22 percent VAT are 2 x 61 = 122, paid in
        // full by the patient.
        bill.setBillSum(122);
        bill.setBillPatientPaid(122);
        // The remainder by 28 keeps the day valid: bill 30 is dated 3 March.
        bill.setBillStarted(QDate(2024, 3, 1 + i % 28));
        bill.setBillClosed(QDate(2024, 3, 1 + i % 28));
        // The clinic the bill is paid to, with the account an e-invoice needs: without it every
        // bill is refused and the export writes nothing.
        bill.setClinic(paidTo);
        Data::BillRowList rows;
        for (int r = 0; r < 2; ++r) {
            Data::BillRow row;
            row.setServiceCode("R" + QByteArray::number(r));
            // The ampersand makes the export escape text in every row, as XML requires.
            row.setServiceDesc(QStringLiteral("Hambaravi & hooldus %1").arg(r));
            row.setAmount(1);
            row.setPrice(50);
            row.setParameters(Data::StringMap({{QStringLiteral("vatPercent"), QStringLiteral("0.22")}}));
            rows << row;
        }
        bill.setRows(rows);
        bills << bill;
    }
    // The server gets the same bills as the window, so that a call for a single bill by its id
    // finds it.
    link.server->run([&bills](DevServer &server, Store &) {
        for (const Data::Bill &bill : bills)
            BillBook::of(server)->put(bill);
    });
    ModalDialogs::Handlers handlers;
    const QString folder = dir.path();
    // Answers the folder question with the temporary directory, so the export never stops at a
    // dialog.
    handlers.existingDirectory = [folder](QWidget *, const QString &, const QString &) { return folder; };
    ModalDialogs::install(handlers);
    BillAdminDialog window;
    window.tabChanged(2);
    // The list is handed over as a successful server answer, so loading it is no part of the
    // measured export.
    Data::Response listed(Data::BillListType, QVariant::fromValue(bills), QString());
    listed.setStatus(Data::StatusSuccess);
    window.setBillList(listed);
    // The file the export writes, as the bare writes it: every bill asked for at once, as the
    // export asks, the answers taken, the same bytes checked against the e-invoice schema (the one
    // libxml2 validation the export makes too) and saved to a file of a fresh name.
    window.exportBillsXML(false);
    QByteArray document;
    // Exactly one match is expected, as only one export has run so far; with none or several the
    // document stays empty and the program stops below.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_merit_*.xml")}, QDir::Files);
    if (files.size() == 1) {
        QFile written(QDir(folder).filePath(files.first()));
        if (written.open(QIODevice::ReadOnly))
            document = written.readAll();
    }
    if (document.isEmpty()) {
        std::fprintf(stderr, "the export wrote no file\n");
        return 1;
    }
    int bareRun = 0;
    int bareBills = 0;
    const auto exported = Bench::medianInTurns(
        5, [&] { window.exportBillsXML(false); },
        [&] {
            // Every request is sent before the first answer is awaited, so the calls overlap
            // instead of each adding a full round trip.
            QList<Future<Data::Response>> answers;
            for (const Data::Bill &bill : bills) {
                Data::Request request(Data::BillListType, QString());
                request.setParameter(QStringLiteral("billId"), bill.billId());
                answers << link.socket->send(request, 3000);
            }
            // Starts again each round, so the check after the timing sees the last round's count.
            // An answer without a bill list adds 0.
            bareBills = 0;
            for (const Future<Data::Response> &answer : qAsConst(answers))
                bareBills += answer.waitForResult(3000, Data::Response()).data().value<Data::BillList>().size();
            if (!EInvoice::schemaProblems(document).isEmpty())
                std::fprintf(stderr, "the exported file does not match the schema\n");
            // QSaveFile writes to a temporary file, and only commit puts it under its final name.
            // The running number gives each round a new file, as in bare-1.xml.
            QSaveFile file(QDir(folder).filePath(QStringLiteral("bare-%1.xml").arg(++bareRun)));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(document);
                file.commit();
            }
        });
    // A bare side that received fewer bills would have done less work, and the ratio would mean
    // nothing.
    if (bareBills != billCount) {
        std::fprintf(stderr, "the bare calls got %d bills of %d\n", bareBills, billCount);
        return 1;
    }
    std::printf("%d bills exported as e-invoice: %.1f ms, the same bill calls at once, the file checked and written %.1f ms, "
                "ratio %.2f (goal <= 1.3)\n",
                billCount, exported.first, exported.second, exported.first / exported.second);
    // Both are global hooks: the handlers are emptied, and the notifier pointer is cleared while
    // the object it points to still exists.
    ModalDialogs::install({});
    Notifier::setInstance(nullptr);
    return 0;
}
