// Bank statements from file to payments: the camt.053 reader, the import against the stand-in
// (duplicates, refused files, the stored lines), the lines model and its editors, and sending the
// reviewed lines as payments.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/combobox.h"
#include "client/src/kit/questions.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/searchpatientedit.h"
#include "client/src/payors/camtstatement.h"
#include "client/src/payors/import20022dialog.h"
#include "client/src/payors/import20022model.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/payors/moneyimports.h"
#include "client/src/payors/statementlines.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "data/records/patient.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "devserver/patients.h"
#include "devserver/payments.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/memorytranslator.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QColor>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The first line of the import's list of what it did not book.
const QString NotImportedHeading = QStringLiteral("Neid kandeid ei imporditud:\n");

// One statement entry as the tests write it. Only the amount has no default, so a test sets it. An
// empty string leaves its element out of the XML: clearing debtorIban gives a payer without an
// account. Each string in details becomes one TxDtls, so two strings would make a batch entry of
// two transactions, while an empty list gives an empty NtryDtls.
struct CamtEntry
{
    QString amount;
    QString currency = QStringLiteral("EUR");
    QString indicator = QStringLiteral("CRDT");
    QString debtorIban = QStringLiteral("EE471000001020145685");
    QString privateId;
    QString orgId;
    QStringList details = {QStringLiteral("Arve 1001")};
    QString reference;
};

// Writes the entries as a camt.053 document by nesting strings from the inside out. Nothing is
// escaped, so a value holding an ampersand or an angle bracket would break the XML. Entries are
// numbered from 1 in the order given, and the tests look for those numbers again as N1, N2 and
// SVC1, SVC2.
QByteArray camtDocument(const QList<CamtEntry> &entries, const QString &msgId = QStringLiteral("MSG-1"),
                        const QString &prefix = QString())
{
    // With prefix "c" this is "c:", and element() then gives c:Nm instead of Nm. Without a prefix
    // it stays empty and the names stand bare.
    const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char(':');
    // The three values go into one arg() call on purpose of correctness: that form replaces all
    // placeholders at once, so a percent sign and digit inside already nested content is left as
    // it is. Three chained arg() calls would search the content too.
    const auto element = [&p](const QString &name, const QString &content) {
        return QStringLiteral("<%1%2>%3</%1%2>").arg(p, name, content);
    };
    QString body;
    int n = 0;
    // One Ntry for each entry. Two equal CamtEntry values still differ in the document, because
    // the counter goes into both NtryRef and AcctSvcrRef; this is what lets a test put the same
    // receipt in twice and expect two lines.
    for (const CamtEntry &entry : entries) {
        ++n;
        QString details;
        for (const QString &text : entry.details) {
            QString debtor = element(QStringLiteral("Nm"), QStringLiteral("Mari Tamm"));
            // An entry with both codes gets two Id elements under one debtor, the private one
            // first. The reader test uses this to see which of the two becomes the payer's code.
            if (!entry.privateId.isEmpty())
                debtor += element(QStringLiteral("Id"),
                                  element(QStringLiteral("PrvtId"), element(QStringLiteral("Othr"), element(QStringLiteral("Id"), entry.privateId))));
            if (!entry.orgId.isEmpty())
                debtor += element(QStringLiteral("Id"),
                                  element(QStringLiteral("OrgId"), element(QStringLiteral("Othr"), element(QStringLiteral("Id"), entry.orgId))));
            QString parties = element(QStringLiteral("Dbtr"), debtor);
            if (!entry.debtorIban.isEmpty())
                parties += element(QStringLiteral("DbtrAcct"), element(QStringLiteral("Id"), element(QStringLiteral("IBAN"), entry.debtorIban)));
            // The free text and the structured reference stand side by side in RmtInf, so a
            // receipt can have the text "Arve 1001" and the reference 1234561 together, and the
            // reader must keep them apart.
            QString remittance = element(QStringLiteral("Ustrd"), text);
            if (!entry.reference.isEmpty())
                remittance += element(QStringLiteral("Strd"),
                                      element(QStringLiteral("CdtrRefInf"), element(QStringLiteral("Ref"), entry.reference)));
            // The blanks around the bank reference are part of the test: the reader test expects
            // "SVC1" from " SVC1 ". The number is the entry's, not the transaction's, so several
            // details of one entry would share it.
            details += element(QStringLiteral("TxDtls"),
                               element(QStringLiteral("Refs"), element(QStringLiteral("AcctSvcrRef"), QStringLiteral(" SVC%1 ").arg(n)))
                                   + element(QStringLiteral("RltdPties"), parties) + element(QStringLiteral("RmtInf"), remittance));
        }
        // The booking date lies one day before the value date, so a test can tell which of them a
        // payment took. The word BOOK appears twice, as the status and again as SubFmlyCd inside
        // the transaction code; an element has to be known by its place in the tree, not by its
        // text.
        body += element(QStringLiteral("Ntry"),
                        element(QStringLiteral("NtryRef"), QStringLiteral("N%1").arg(n))
                            + QStringLiteral("<%1Amt Ccy=\"%2\">%3</%1Amt>").arg(p, entry.currency, entry.amount)
                            + element(QStringLiteral("CdtDbtInd"), entry.indicator) + element(QStringLiteral("Sts"), QStringLiteral("BOOK"))
                            + element(QStringLiteral("BookgDt"), element(QStringLiteral("Dt"), QStringLiteral("2024-03-04")))
                            + element(QStringLiteral("ValDt"), element(QStringLiteral("Dt"), QStringLiteral("2024-03-05")))
                            + element(QStringLiteral("BkTxCd"),
                                      element(QStringLiteral("Domn"),
                                              element(QStringLiteral("Cd"), QStringLiteral("PMNT"))
                                                  + element(QStringLiteral("Fmly"), element(QStringLiteral("Cd"), QStringLiteral("RCDT"))
                                                                                        + element(QStringLiteral("SubFmlyCd"), QStringLiteral("BOOK")))))
                            + element(QStringLiteral("NtryDtls"), details));
    }
    // The same namespace is bound either as the default one or to the prefix. Both spellings mean
    // the same document to an XML reader that follows namespaces, which is why the reader test
    // runs its checks over both.
    const QString ns = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02");
    const QString root = prefix.isEmpty() ? QStringLiteral("<Document xmlns=\"%1\">").arg(ns)
                                          : QStringLiteral("<%1:Document xmlns:%1=\"%2\">").arg(prefix, ns);
    // The message id is wrapped in a line break and blanks, and must come out trimmed. The balance
    // holds an Amt, a CdtDbtInd and a Dt like an entry does, but outside any Ntry, so it must not
    // be counted as a payment. The owner's code 99999999 is what the reader test's account lookup
    // waits for.
    const QString statement = element(
        QStringLiteral("BkToCstmrStmt"),
        element(QStringLiteral("GrpHdr"), element(QStringLiteral("MsgId"), QStringLiteral("\n  %1 ").arg(msgId))
                                              + element(QStringLiteral("CreDtTm"), QStringLiteral("2024-03-06T06:00:00")))
            + element(QStringLiteral("Stmt"),
                      element(QStringLiteral("Id"), msgId) + element(QStringLiteral("CreDtTm"), QStringLiteral("2024-03-06T06:00:00"))
                          + element(QStringLiteral("Acct"),
                              element(QStringLiteral("Id"), element(QStringLiteral("IBAN"), QStringLiteral("EE382200221020145685")))
                                  + element(QStringLiteral("Ownr"),
                                            element(QStringLiteral("Id"),
                                                    element(QStringLiteral("OrgId"),
                                                            element(QStringLiteral("Othr"), element(QStringLiteral("Id"), QStringLiteral("99999999")))))))
                          + element(QStringLiteral("Bal"),
                                    element(QStringLiteral("Tp"), element(QStringLiteral("CdOrPrtry"), element(QStringLiteral("Cd"), QStringLiteral("CLBD"))))
                                        + QStringLiteral("<%1Amt Ccy=\"EUR\">0.00</%1Amt>").arg(p)
                                        + element(QStringLiteral("CdtDbtInd"), QStringLiteral("CRDT"))
                                        + element(QStringLiteral("Dt"), element(QStringLiteral("Dt"), QStringLiteral("2024-03-05"))))
                          + body));
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root + statement
            + (prefix.isEmpty() ? QStringLiteral("</Document>") : QStringLiteral("</%1:Document>").arg(prefix)))
        .toUtf8();
}

// Returns the full path. The QFile closes when it goes out of scope at the return, so the bytes
// are on disk before the caller opens the path. A second call with the same name replaces the
// content, so tests that need several files at once give them different names.
QString writeStatementFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// A client signed in to the dev server, with the cache, the session's models and a notifier around
// it. The order of the members is part of the design: they are destroyed from the last to the
// first, so the notifier goes first, then the models, the link and at the end the cache. Moving
// the cache down would take the database away from models still alive.
struct BankSetup
{
    CacheDatabase cache;
    LinkFixture link;
    // The statement lines live under the session's models and go with them, before the cache.
    std::unique_ptr<Model> model{new Model};
    // Keeps the message boxes in the order they were shown. Tests read first() or last() or count
    // them, so an additional message from the code under test makes some of them fail.
    RecordingNotifier notifier;

    // The demo patients are in the store: the demo bills and the statement lines name them as stored.
    BankSetup()
    {
        // A doctor who manages: bank-statement lines are the import window's users', managers by default.
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::DoctorLevel | Data::User::ManagerLevel);
        // The patients and the handlers for bills, payments and statement files are in place
        // before the client connects, so its first request already finds them. Helpers here read
        // variables filled inside run() as soon as it returns, so they count on the work being
        // done by then.
        link.server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installBills(server);
            installPayments(server);
            installMoneyFiles(server);
        });
        // A failure here can only leave the constructor, not stop the test. The fixture is then
        // simply not signed in, and this is why the tests using it check isAuthorized() right
        // after creating it; a new test needs the same check.
        if (!link.connect())
            return;
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // The result of the wait is not looked at here. If the login is not through in time, the
        // isAuthorized() check at the start of the test reports it.
        LinkFixture::waitFor([this] { return link.socket->isAuthorized(); });
    }

    // A copy of the statement lines the server holds at this moment. Tests that import take its
    // size first and compare with that size plus the lines they expect, so they do not depend on
    // how many lines the server starts with.
    Data::BillPaymentList storedLines()
    {
        Data::BillPaymentList lines;
        link.server->run([&lines](DevServer &server, Store &) { lines = BillBook::of(server)->statementLines(); });
        return lines;
    }

    // The stand-in's bill with that id, its share to pay and no payments.
    void putBill(quint32 id, double share, quint32 patientId = 1)
    {
        // The values are captured by copy. The whole sum is the patient's share, so a bill put
        // with 100 is paid in full by exactly 100.00, and a line of 130 leaves 30.00 over. The
        // starting day comes from the server's clock, not the client's.
        link.server->run([=](DevServer &server, Store &) {
            Data::Bill bill;
            bill.setBillId(id);
            bill.setBillPrefix("P");
            bill.setBillNo(QByteArray::number(id));
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setBillSum(share);
            bill.setBillPatientPaid(share);
            bill.setBillStarted(server.now().date());
            Data::Patient patient;
            // The patient is given by id alone, without name or code. Tests that show a patient's
            // name take it from the line's patientInfo or set up a complete patient themselves.
            patient.setCommonId(patientId);
            bill.setPatient(patient);
            BillBook::of(server)->put(bill);
        });
    }

    // A copy of the bill taken now, not a view of it: tests call this again after sending to see
    // new payments. The total paid is read from its "paid" parameter as text with two decimals.
    Data::Bill storedBill(quint32 id)
    {
        Data::Bill bill;
        link.server->run([&](DevServer &server, Store &) { bill = BillBook::of(server)->bill(id); });
        return bill;
    }

    // How many records of this type clients have pushed so far. The number covers the whole test,
    // so a check that nothing more was sent compares it with a count taken before.
    int pushes(int type) { return link.server->pushedRecords(type).size(); }

    // The cents of the patient's prepayments the stand-in holds (cash orders of no bill).
    qint64 prepaidCents(quint32 patientId)
    {
        // The sum is kept in whole cents, so adding amounts held as doubles cannot drift. For
        // example 30.00 and 10.00 give exactly 4000.
        qint64 cents = 0;
        link.server->run([&](DevServer &server, Store &) {
            for (const Data::BillPayment &order : BillBook::of(server)->orders()) {
                // An order counts only when it has type 4, names no bill and belongs to the
                // patient. The part of an overpaying receipt that does go on the bill is therefore
                // not counted here a second time.
                if (order.billType() == 4 && order.billId() == 0 && quint32(order.patientId()) == patientId)
                    cents += Money::toCents(order.amount());
            }
        });
        return cents;
    }
};

// Answers the questions of the code under test with one button and keeps their texts.
struct Answerer
{
    // The question texts in the order they were asked. A test can count them, to see that nobody
    // was asked without need, or look into the last one for the payer and the amount still owed.
    QStringList texts;
    explicit Answerer(QMessageBox::StandardButton button)
    {
        // The handler is set for the whole program and holds a pointer to this object, so the
        // Answerer has to outlive the code that may ask. Each question gets the same button,
        // whatever buttons were offered and whichever was the default. A second Answerer would
        // replace the first one's handler.
        Questions::setAsk([this, button](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) {
            texts << text;
            return button;
        });
    }
    // Puts an empty handler back, so no later question calls into an object that no longer exists.
    ~Answerer() { Questions::setAsk(Questions::Ask()); }
};

// A marker push after the ones under test: once it has arrived, so have they.
void waitForPushes(BankSetup &setup)
{
    // The count before is needed because earlier markers are counted as well. Without it the
    // second call in a test would be satisfied by the first call's marker and return at once.
    const int before = setup.pushes(Data::LogMessageType);
    setup.link.socket->write(Data::Response(Data::LogMessageType, QStringLiteral("marker"), QString()).toVariant());
    // This rests on the server taking the pushes of one connection in the order they were written.
    // If the marker does not come, the macro fails the test but returns only from this helper, so
    // the caller still runs on to its next check.
    QTRY_VERIFY(setup.pushes(Data::LogMessageType) > before);
}

// A statement line as it is after import and perhaps matching. OK holds the state: "0" set aside,
// "1" open, "2" processed, "3" deleted. A billType of 0 means payment of a bill and 3 a
// prepayment. The id also goes into both bank references, so lines with different ids are never
// the same receipt. The hyphen in the first name of patientInfo matters to the sending test, which
// splits name and code at the last hyphen.
Data::BillPayment statementLine(quint32 id, const QString &ok, double amount, quint32 billId, int billType, quint32 patientId)
{
    Data::BillPayment line;
    line.setPaymentId(id);
    line.setAmount(amount);
    line.setBillId(billId);
    line.setBillType(billType);
    line.setPatientId(patientId);
    line.setClinicId(2);
    line.setDate(QDate(2024, 3, 5));
    line.setParameters(Data::StringMap({{QStringLiteral("OK"), ok},
                                        {QStringLiteral("ntryref"), QStringLiteral("N%1").arg(id)},
                                        {QStringLiteral("acctsvcrref"), QStringLiteral("S%1").arg(id)},
                                        {QStringLiteral("IBAN"), QStringLiteral("EE382200221020145685")},
                                        {QStringLiteral("ustrd"), QStringLiteral("Arve tasumine")},
                                        {QStringLiteral("bankName"), QStringLiteral("Swedbank")},
                                        {QStringLiteral("patientInfo"), QStringLiteral("Mari-Liis Tamm-48001010005")},
                                        {QStringLiteral("MsgId"), QStringLiteral("M")}}));
    return line;
}

// Loads the answer into the cache table the lines model reads. A model already constructed does
// not take this up by itself in these tests: they either fill first or call select() afterwards.
void fillLines(const Data::Response &answer)
{
    CreateTables::createBillsPayment20022List(answer);
}

// Wraps the lines in a successful answer of the list type and passes it through the same function
// as a real server answer. This fills the cache only; a test that sends the lines and then looks
// at the server must give the server the same list with setStatementLines().
void fillLines(const Data::BillPaymentList &lines)
{
    Data::Response answer(Data::BillPayment20022ListType, QVariant::fromValue(lines), QString());
    answer.setStatus(Data::StatusSuccess);
    fillLines(answer);
}

} // namespace

// Each private slot is a test of its own, and one with a partner ending in _data runs once per row
// of it. The tests share no fixture: each creates its own cache and, where needed, its own server,
// so they can be run singly and in any order.
class BankImportTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the registration is done before any list
    // travels inside a QVariant.
    void initTestCase() { Data::registerTypes(); }

    // Five entries go in, two payments come out and three are reported as left out. The reader
    // itself drops nothing: the statement still has all five entries, and statementPayments()
    // decides what can be booked.
    void readerKeepsIncomingPaymentsWithAnAccount()
    {
        // The entry with everything set: blanks around the amount, both kinds of payer code and a
        // structured reference. It is the source of most of the field checks below.
        CamtEntry both;
        both.amount = QStringLiteral(" 100.50 ");
        both.privateId = QStringLiteral("48001010005");
        both.orgId = QStringLiteral("10000001");
        both.reference = QStringLiteral("1234561");
        // The plain company payer. The next three entries are copies with one change each, so each
        // is refused for exactly that change. The lower-case "eur" is accepted as euro, and kept
        // as written.
        CamtEntry company;
        company.amount = QStringLiteral("20");
        company.orgId = QStringLiteral("10000001");
        company.currency = QStringLiteral("eur");
        CamtEntry noAccount = company;
        noAccount.debtorIban.clear();
        CamtEntry outgoing = company;
        outgoing.indicator = QStringLiteral("DBIT");
        CamtEntry dollars = company;
        dollars.currency = QStringLiteral("USD");
        // The same checks run for bare and for prefixed element names, so a reader that compares
        // the raw tag text would fail in the second round.
        for (const QString &prefix : {QString(), QStringLiteral("c")}) {
            Camt053::Statement statement;
            QString error;
            QVERIFY(Camt053::read(camtDocument({both, company, noAccount, outgoing, dollars}, QStringLiteral("MSG-7"), prefix),
                                  &statement, &error));
            QCOMPARE(statement.msgId, QStringLiteral("MSG-7"));
            QCOMPARE(statement.entries.size(), 5);
            QList<MoneyImports::UnbookedEntry> unbooked;
            // The payments do not get their clinic from the file. The statement gives the
            // account's IBAN and its owner's code, and the callback turns them into a clinic and a
            // bank name.
            const Data::BillPaymentList payments = MoneyImports::statementPayments(
                statement,
                [](const QString &iban, const QString &owner) {
                    // Clinic 3 is returned only for the owner's code in the document; any other
                    // value gives 0. The check for clinic 3 below thus proves that the code of the
                    // account's owner was handed over, and not that of some payer.
                    return MoneyImports::StatementAccount{owner == QLatin1String("99999999") ? 3u : 0u,
                                                          iban + QStringLiteral(" Swedbank")};
                },
                &unbooked);
            QCOMPARE(payments.size(), 2);
            // Neither the receipt without the payer's account nor the dollars are dropped unsaid,
            // nor the outgoing payment, which is no receipt.
            QStringList skipped, receipts;
            // The entries left out arrive in the order of the file. The receipt flag separates
            // money that came in and still needs somebody's attention from payments going out.
            for (const MoneyImports::UnbookedEntry &left : unbooked) {
                skipped << left.text;
                if (left.receipt)
                    receipts << left.text;
            }
            // The amount and the currency are repeated as the bank wrote them, "20 eur" and not
            // "20.00 EUR", and the day is the value date. The last part gives the one reason for
            // leaving the entry out.
            QCOMPARE(skipped,
                     QStringList({QStringLiteral("20 eur, 2024-03-05, Mari Tamm: maksja konto puudub"),
                                  QStringLiteral("20 eur, 2024-03-05, Mari Tamm: väljaminev makse"),
                                  QStringLiteral("20 USD, 2024-03-05, Mari Tamm: Ccy peab olema EUR, on hetkel 'USD'")}));
            // Of the three only the outgoing payment, at index 1, is missing here.
            QCOMPARE(receipts, QStringList({skipped.at(0), skipped.at(2)}));
            const Data::BillPayment first = payments.at(0);
            QCOMPARE(first.amount(), 100.5);
            // This is the value date; the booking date in the same entry is a day earlier.
            QCOMPARE(first.date(), QDate(2024, 3, 5));
            QCOMPARE(first.clinicId(), quint16(3));
            QCOMPARE(first.paymentType(), 1);
            // The private code wins when a payer has both. The next payment shows the other case:
            // with a company code alone, that code is used.
            QCOMPARE(first.parameter(QStringLiteral("payerIdCode")), QStringLiteral("48001010005"));
            QCOMPARE(first.parameter(QStringLiteral("ustrd")), QStringLiteral("Arve 1001"));
            QCOMPARE(first.parameter(QStringLiteral("AcctSvcrRef")), QStringLiteral("SVC1"));
            QCOMPARE(first.parameter(QStringLiteral("Ref")), QStringLiteral("1234561"));
            QCOMPARE(first.parameter(QStringLiteral("IBAN")), QStringLiteral("EE382200221020145685"));
            QCOMPARE(first.parameter(QStringLiteral("bankName")), QStringLiteral("EE382200221020145685 Swedbank"));
            QCOMPARE(first.parameter(QStringLiteral("MsgId")), QStringLiteral("MSG-7"));
            QCOMPARE(payments.at(1).parameter(QStringLiteral("payerIdCode")), QStringLiteral("10000001"));
            // The comparison with EUR ignores case, but the line keeps the bank's spelling.
            QCOMPARE(payments.at(1).parameter(QStringLiteral("cur")), QStringLiteral("eur"));
        }
    }

    void readerRefusesBrokenAndTypedFiles()
    {
        CamtEntry entry;
        entry.amount = QStringLiteral("5");
        const QByteArray whole = camtDocument({entry});
        Camt053::Statement statement;
        QString error;
        // Cutting 40 bytes takes nothing but closing tags off the end. The message id, the amount
        // and the payer all stand complete before the cut, and the file must still be refused:
        // half a file could lack entries without any other sign of it.
        QVERIFY(!Camt053::read(whole.left(whole.size() - 40), &statement, &error));
        // The message begins with the place in the file, so the user can find where reading
        // stopped.
        QVERIFY2(error.startsWith(QStringLiteral("rida ")), qPrintable(error));
        // An entity that would read a local file, or a DTD of any kind, is refused unread.
        const QByteArray entity = QByteArray("<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                             "<Document><BkToCstmrStmt><GrpHdr><MsgId>&x;</MsgId></GrpHdr></BkToCstmrStmt></Document>");
        QVERIFY(!Camt053::read(entity, &statement, &error));
        // The statement is the object already used for the cut file, where a message id had been
        // present. After a refusal it must hold none, neither the entity's content nor one left
        // over from the read before.
        QVERIFY(statement.msgId.isEmpty());
    }

    // Statements as banks write them, one case a file: what each becomes on the server, to the
    // cent, and what the import names as not taken (every entry not booked, with amount, date,
    // payer and why), and whether every receipt was booked: a debit, an entry the bank has not
    // booked and a reversal are named but are no receipts, so they leave the import complete.
    void statementsAsBanksWriteThem_data()
    {
        // Each row gives a file, the lines expected on the server with their fields joined by "|",
        // the texts of the entries left out, and the result of the import. An empty place between
        // two bars means the bank gave no such value, and the field must then be empty, not
        // guessed.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<bool>("complete");
        // amount|date|payer|payer's code|reference|bank reference|entry reference|account|clinic|bank
        QTest::newRow("batch entry") << QStringLiteral("batch.xml")
                                     << QStringList{QStringLiteral("400.00|2024-03-05|Mari Maasikas|48001010005|10003|"
                                                                   "2024030500017-1|1|EE382200221020145685|2|Swedbank"),
                                                    QStringLiteral("372.88|2024-03-05|Jaan Tamm|38001010006|10016|"
                                                                   "2024030500017-2|1|EE382200221020145685|2|Swedbank")}
                                     << QStringList() << true;
        QTest::newRow(".001.08 names and dates")
            << QStringLiteral("v08-names-dates.xml")
            << QStringList{QStringLiteral("120.50|2024-03-07|Kati Kask|49002020006|10029|2024030700051|2024030701|"
                                          "EE382200221020145685|2|Swedbank"),
                           QStringLiteral("65.00|2024-03-06|Firma OÜ|10000001||2024030700088|2024030702|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // The two receipts agree in amount, day and payer and have no entry reference. Only the
        // bank reference tells them apart, so a check for duplicates that left it out would lose
        // 25.00.
        QTest::newRow("bank reference on the entry")
            << QStringLiteral("entry-reference.xml")
            << QStringList{QStringLiteral("25.00|2024-03-09|Mari Maasikas|||RE0309-000101||EE382200221020145685|2|Swedbank"),
                           QStringLiteral("25.00|2024-03-09|Mari Maasikas|||RE0309-000102||EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // One file, two accounts. Each line must follow the account of its own statement, to
        // clinic 2 or to clinic 3, and not the first account found in the file.
        QTest::newRow("two statements")
            << QStringLiteral("two-statements.xml")
            << QStringList{QStringLiteral("50.00|2024-03-12|Mari Maasikas||10003|TWO-A-1|T1-1|EE382200221020145685|2|Swedbank"),
                           QStringLiteral("60.00|2024-03-12|Jaan Tamm||10016|TWO-B-1|T2-1|EE212200001234567897|3|SEB")}
            << QStringList() << true;
        QTest::newRow("no value date")
            << QStringLiteral("no-value-date.xml")
            << QStringList{QStringLiteral("33.30|2024-03-08|Jaan Tamm|||NV0308-7|NV-1|EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // A payer's account given by another kind of number counts as an account, so both receipts
        // are booked. They have no bank or entry reference at all, which leaves the other fields
        // to tell them apart.
        QTest::newRow("payer's account without IBAN")
            << QStringLiteral("other-account-id.xml")
            << QStringList{QStringLiteral("80.00|2024-03-11|Peeter Sepp||10032|||EE382200221020145685|2|Swedbank"),
                           QStringLiteral("19.99|2024-03-11|Peeter Sepp|||||EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // Both entries left out are named, but only the deposit makes the import incomplete: 15.87
        // came in and is booked nowhere, while the 1.20 went out.
        QTest::newRow("debit and a cash deposit")
            << QStringLiteral("debit-and-cash.xml")
            << QStringList{QStringLiteral("45.00|2024-03-11|Kati Kask|||DB0311-3|D-3|EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("1.20 EUR, 2024-03-11, maksja nimeta: väljaminev makse"),
                           QStringLiteral("15.87 EUR, 2024-03-11, maksja nimeta: maksja konto puudub")}
            << false;
        // A netted batch: the refund paid out of it is no receipt, and 400.00 - 27.12 is the entry.
        QTest::newRow("a debit inside a credit batch, .001.08")
            << QStringLiteral("batch-debit-v08.xml")
            << QStringList{QStringLiteral("400.00|2024-03-13|Mari Maasikas|48001010005|10003|2024031300042-1|2024031301|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("27.12 EUR, 2024-03-13, Hambakliinik OÜ: väljaminev makse")} << true;
        // 120.00 + 100.00 is not the entry's 250.00: neither is booked, the other entry is.
        QTest::newRow("a batch that does not add up")
            << QStringLiteral("batch-sum-v02.xml")
            << QStringList{QStringLiteral("30.00|2024-03-14|Kati Kask|||2024031400031|2|EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("120.00 EUR, 2024-03-14, Mari Maasikas: tehingute summa 220.00 ei võrdu kande summaga 250.00"),
                           QStringLiteral("100.00 EUR, 2024-03-14, Jaan Tamm: tehingute summa 220.00 ei võrdu kande summaga 250.00")}
            << false;
        // The pending 80.00 is named so that the user knows of it, yet the import counts as
        // complete. The entry is not booked at the bank, so there is no money to account for yet.
        QTest::newRow("a pending entry")
            << QStringLiteral("pending-v02.xml")
            << QStringList{QStringLiteral("55.00|2024-03-15|Kati Kask|||PD0315-2|P-2|EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("80.00 EUR, 2024-03-15, Peeter Sepp: kanne on ootel (PDNG)")} << true;
        QTest::newRow("pending and information entries, .001.08")
            << QStringLiteral("pending-v08.xml")
            << QStringList{QStringLiteral("90.50|2024-03-18|Kati Kask||10029|2024031800012|2024031801|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("64.00 EUR, 2024-03-19, Firma OÜ: kanne on ootel (PDNG)"),
                           QStringLiteral("12.40 EUR, 2024-03-20, Jaan Tamm: kanne on vaid teadmiseks (INFO)")}
            << true;
        // The bank undoes the clinic's own earlier payment: money back, but no patient's receipt.
        QTest::newRow("a reversal")
            << QStringLiteral("reversal-v04.xml")
            << QStringList{QStringLiteral("60.00|2024-03-19|Mari Maasikas|48001010005|10003|RV0319-2|R-2|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList{QStringLiteral("49.90 EUR, 2024-03-19, Hambakliinik OÜ: tagasikanne")} << true;
        // The payer named only as the ultimate debtor; beside a debtor the debtor is the payer.
        QTest::newRow("an ultimate debtor only")
            << QStringLiteral("ultimate-debtor-v02.xml")
            << QStringList{QStringLiteral("70.00|2024-03-20|Liis Lepp|49403136526|10045|UD0320-1|U-1|"
                                          "EE382200221020145685|2|Swedbank"),
                           QStringLiteral("90.00|2024-03-20|Firma OÜ|10000001||UD0320-2|U-2|EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // The same two cases in the newer message version: the ultimate debtor stands in for a
        // missing debtor, and a debtor that is present is preferred.
        QTest::newRow("an ultimate debtor only, .001.08")
            << QStringLiteral("ultimate-debtor-v08.xml")
            << QStringList{QStringLiteral("42.75|2024-03-21|Liis Lepp|49403136526|10045|2024032100008|2024032101|"
                                          "EE382200221020145685|2|Swedbank"),
                           QStringLiteral("75.00|2024-03-21|Firma OÜ|10000001||2024032100019|2024032102|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
        // A debtor given by its personal code alone, named as the ultimate debtor; a booking time
        // in UTC late in the evening is the next day in Tallinn.
        QTest::newRow("a debtor's code alone, a booking time in UTC, .001.08")
            << QStringLiteral("id-only-debtor-utc-v08.xml")
            << QStringList{QStringLiteral("58.00|2025-06-05|Liis Lepp|49403136526|10045|2025060500044|2025060501|"
                                          "EE382200221020145685|2|Swedbank"),
                           QStringLiteral("80.00|2025-06-06|Jaan Tamm|||2025060600003|2025060502|"
                                          "EE382200221020145685|2|Swedbank")}
            << QStringList() << true;
    }

    // A bank's notification of credits and its intraday report hold entries too, but what they
    // tell comes again, booked, in the statement: read as one, a receipt would be booked twice.
    // Each is named as what it is, and nothing of it is stored.
    void otherBankMessagesAreNamedNotBooked_data()
    {
        // The second column is the name by which the refusal calls the message, with its camt
        // number, so the user can tell which file was picked by mistake.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        QTest::newRow("a notification, camt.054") << QStringLiteral("notification-v02.xml")
                                                  << QStringLiteral("pangateatis (camt.054)");
        QTest::newRow("an account report, camt.052") << QStringLiteral("account-report-v02.xml")
                                                     << QStringLiteral("kontoaruanne (camt.052)");
    }

    void otherBankMessagesAreNamedNotBooked()
    {
        QFETCH(QString, file);
        QFETCH(QString, named);
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        const QString path = QFINDTESTDATA(QStringLiteral("statements/") + file);
        QVERIFY(!path.isEmpty());
        // Taken before the refused import. The comparison at the end spans both imports, so a line
        // stored from the refused file would show up as a third one.
        const int before = setup.storedLines().size();
        // False and exactly one warning: the user gets the name of the message and where to find
        // the receipts instead, not a list of its entries as left out.
        QVERIFY(!MoneyImports::importStatement(path, nullptr));
        QCOMPARE(setup.notifier.boxes.size(), 1);
        QCOMPARE(setup.notifier.boxes.first().kind, Notifier::Warning);
        QCOMPARE(setup.notifier.boxes.first().text,
                 QStringLiteral("Fail %1 on %2, mitte kontoväljavõte (camt.053); sellest ei imporditud midagi.\n"
                                "Laekumised imporditakse panga kontoväljavõttest.")
                     .arg(path, named));
        // A statement imported after it is still read: the server holds nothing of the report.
        const QString statement = QFINDTESTDATA("statements/ultimate-debtor-v08.xml");
        QVERIFY(MoneyImports::importStatement(statement, nullptr));
        // The import can return before the server has taken in the pushed lines. Counting without
        // this wait could see the old number.
        waitForPushes(setup);
        QCOMPARE(setup.storedLines().size(), before + 2);
    }

    void statementsAsBanksWriteThem()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, skipped);
        QFETCH(bool, complete);
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Two clinics with one account each, matching the accounts in the statement files. The
        // lines' clinic and bank name are expected from this list, which is why it has to be set
        // before the import.
        Data::ClinicList clinics;
        const struct
        {
            quint32 id;
            const char *regNo, *iban, *bank;
        } owners[] = {{2, "12345678", "EE382200221020145685", "Swedbank"}, {3, "87654321", "EE212200001234567897", "SEB"}};
        for (const auto &owner : owners) {
            Data::Clinic clinic;
            clinic.setId(owner.id);
            clinic.setName(QStringLiteral("Kliinik %1").arg(owner.id));
            clinic.setRegNo(owner.regNo);
            Data::ClinicBankAccount account;
            account.setAccount(owner.iban);
            account.setIban(owner.iban);
            account.setName(QString::fromLatin1(owner.bank));
            clinic.setAccounts({account});
            clinics << clinic;
        }
        ClinicListModel::setClinics(QVariant::fromValue(clinics));
        // The signed-in clinic is number 4, which no expected line has. If the lookup by account
        // failed and the line fell to the signed-in clinic, the comparison would show it at once.
        Data::Clinic signedIn;
        signedIn.setId(4);
        setup.link.host.setClinic(signedIn);
        const QString path = QFINDTESTDATA(QStringLiteral("statements/") + file);
        QVERIFY(!path.isEmpty());
        const int before = setup.storedLines().size();
        const bool imported = MoneyImports::importStatement(path, nullptr);
        waitForPushes(setup);
        QStringList stored;
        const Data::BillPaymentList all = setup.storedLines();
        // New lines are at the end of the server's list, so everything from the earlier size on
        // belongs to this import. The order is compared too and must be that of the file.
        for (const Data::BillPayment &line : all.mid(before)) {
            // Going through cents gives the amount two decimals and no rounding tail, so 400 is
            // compared as "400.00". The order of the fields here must stay that of the expected
            // strings in the data rows.
            QStringList fields{Money::text(Money::toCents(line.amount())), line.date().toString(Qt::ISODate)};
            for (const char *key : {"payerName", "payerIdCode", "ref", "acctsvcrref", "ntryref", "IBAN"})
                fields << line.parameter(QString::fromLatin1(key));
            fields << QString::number(line.clinicId()) << line.parameter(QStringLiteral("bankName"));
            stored << fields.join(QLatin1Char('|'));
        }
        QCOMPARE(stored, lines);
        QStringList warnings, named;
        // Warnings are counted separately from the list of entries left out, because that list
        // also comes as plain information when no receipt is among them. The heading ends in a
        // line break, so dropping the first piece of the split leaves one entry per string. If no
        // such box was shown, the list stays empty and must match an empty expectation.
        for (const auto &box : setup.notifier.boxes) {
            if (box.kind == Notifier::Warning)
                warnings << box.text;
            if (box.text.startsWith(NotImportedHeading))
                named = box.text.split(QLatin1Char('\n')).mid(1);
        }
        QCOMPARE(named, skipped);
        QCOMPARE(imported, complete);
        // Only a receipt left unbooked is warned of.
        QCOMPARE(warnings.size(), complete ? 0 : 1);
    }

    void importPushesOnceAndRefusesTheSameFileAgain()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        QTemporaryDir dir;
        CamtEntry entry;
        entry.amount = QStringLiteral("12.30");
        entry.privateId = QStringLiteral("48001010005");
        // The same entry twice in one file is two receipts, told apart by the references N1 and
        // N2, SVC1 and SVC2. Both must be stored.
        const QString path = writeStatementFile(dir, QStringLiteral("s.xml"), camtDocument({entry, entry}, QStringLiteral("MSG-42")));
        // No clinic of the cache has the account owner's registry code: the signed-in one gets the lines.
        Data::Clinic signedIn;
        signedIn.setId(3);
        setup.link.host.setClinic(signedIn);
        const int before = setup.storedLines().size();
        QVERIFY(MoneyImports::importStatement(path, nullptr));
        // The lines reach the server after the import has returned, so the size is polled and not
        // read once.
        QTRY_COMPARE(setup.storedLines().size(), before + 2);
        const Data::BillPayment stored = setup.storedLines().last();
        QCOMPARE(stored.clinicId(), quint16(3));
        // The id is given by the server; the file knows none. A line with id 0 could not be
        // addressed later when it is marked as processed.
        QVERIFY(stored.paymentId() != 0);
        QCOMPARE(stored.parameter(QStringLiteral("ntryref")), QStringLiteral("N2"));
        QCOMPARE(stored.parameter(QStringLiteral("acctsvcrref")), QStringLiteral("SVC2"));
        QCOMPARE(stored.parameter(QStringLiteral("OK")), QStringLiteral("1"));

        // The same file again: refused by its message id, nothing pushed.
        const int pushed = setup.pushes(Data::BillPayment20022ListType);
        // The message id decides here, before anything is sent. The marker push after it matters:
        // without waiting for it, an unchanged count could merely mean that a push was still on
        // its way.
        QVERIFY(!MoneyImports::importStatement(path, nullptr));
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("See fail on juba imporditud!"));
        waitForPushes(setup);
        QCOMPARE(setup.pushes(Data::BillPayment20022ListType), pushed);
        // The same entries under another message id are not stored twice either.
        const QString copy = writeStatementFile(dir, QStringLiteral("c.xml"), camtDocument({entry, entry}, QStringLiteral("MSG-43")));
        // The import succeeds, because the file as such is new, but the number of lines stays the
        // same. The same receipts can come again in another statement, and then the entries
        // themselves have to be recognised.
        QVERIFY(MoneyImports::importStatement(copy, nullptr));
        waitForPushes(setup);
        QCOMPARE(setup.storedLines().size(), before + 2);

        // A cut-off file is refused before any request.
        const QByteArray bytes = camtDocument({entry}, QStringLiteral("MSG-44"));
        const QString broken = writeStatementFile(dir, QStringLiteral("b.xml"), bytes.left(bytes.size() / 2));
        // The number of requests is the proof that the file was read to its end first. Had the
        // server been asked for the message id before that, this count would have gone up by one.
        const int checks = setup.link.server->requests(Data::BillPayment20022ListType).size();
        QVERIFY(!MoneyImports::importStatement(broken, nullptr));
        QVERIFY(setup.notifier.boxes.last().text.contains(broken));
        QCOMPARE(setup.link.server->requests(Data::BillPayment20022ListType).size(), checks);

        // Only debits: nothing pushed, and said.
        CamtEntry debit = entry;
        debit.indicator = QStringLiteral("DBIT");
        const QString debits = writeStatementFile(dir, QStringLiteral("d.xml"), camtDocument({debit}, QStringLiteral("MSG-45")));
        // True, since no receipt was left out, and for the same reason the message is information
        // and not a warning.
        QVERIFY(MoneyImports::importStatement(debits, nullptr));
        QCOMPARE(setup.notifier.boxes.last().kind, Notifier::Information);
    }

    void modelShowsStatusesColoursAndEditableCells()
    {
        CacheDatabase cache;
        // Five lines for the four states: set aside, open without a match, open and matched to a
        // patient as a prepayment, processed, and deleted. The fifth must not appear in the model
        // at all.
        fillLines({statementLine(1, QStringLiteral("0"), 5, 0, 0, 0), statementLine(2, QStringLiteral("1"), 5, 0, 0, 0),
                   statementLine(3, QStringLiteral("1"), 5, 0, 3, 7), statementLine(4, QStringLiteral("2"), 5, 11, 0, 7),
                   statementLine(5, QStringLiteral("3"), 5, 0, 0, 0)});
        Import20022Model model(nullptr);
        // Lives for the rest of the test and checks the model's signals and indexes on each
        // change, including the setData() at the end, so a missing or wrong signal fails here too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4); // "OK != 3"
        const QStringList texts = {QStringLiteral("ignoreeri"), QStringLiteral("töötlemata"), QStringLiteral("töötlemata"),
                                   QStringLiteral("töödeldud")};
        // The colour follows state and match together: set aside, open without a match (no
        // colour), open with a match, processed. Rows 1 and 2 are both open and differ only in
        // having a patient and a kind.
        const QList<QVariant> colours = {QColor(QStringLiteral("#FED9C0")), QVariant(), QColor(QStringLiteral("#FEFCAB")),
                                         QColor(QStringLiteral("#ABFD9F"))};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(model.index(row, 0).data().toString(), texts.at(row));
            QCOMPARE(model.index(row, 6).data(Qt::BackgroundRole), colours.at(row));
        }
        QCOMPARE(model.index(0, 8).data().toString(), QStringLiteral("05.03.2024"));
        QCOMPARE(model.index(0, 10).data().toString(), QStringLiteral("5.00"));
        // The cell shows text with two decimals but gives the number itself for editing, so code
        // that calculates with the amount must ask for the edit role.
        QCOMPARE(model.index(0, 10).data(Qt::EditRole).toDouble(), 5.0);
        // The kind is 3 on row 2 and 0 on row 1; the words shown are made from these codes.
        QCOMPARE(model.index(2, 16).data().toString(), QStringLiteral("ettemaks"));
        QCOMPARE(model.index(1, 16).data().toString(), QStringLiteral("arve"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Staatus"));
        // A processed line: only its status can change.
        for (int column : {12, 15, 16, 28, 29})
            QVERIFY(!(model.flags(model.index(3, column)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(3, 0)) & Qt::ItemIsEditable);
        // The open line accepts a bill, but its amount stays locked: what the bank reported is not
        // the user's to change.
        QVERIFY(model.flags(model.index(1, 15)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(1, 10)) & Qt::ItemIsEditable));
        // Status 0 is coloured whatever the match.
        model.setData(model.index(2, 0), 0);
        QCOMPARE(model.index(2, 6).data(Qt::BackgroundRole), QVariant(QColor(QStringLiteral("#FED9C0"))));
    }

    void editorsWriteTheMatch()
    {
        CacheDatabase cache;
        // The line begins as set aside, state 0. The last check of the first part depends on this:
        // matching a bill has to open it again.
        fillLines({statementLine(1, QStringLiteral("0"), 5, 0, 0, 0)});
        Import20022Model model(nullptr);
        QWidget parent;
        BillComboDelegate bills(&parent);
        Data::Patient patient;
        patient.setCommonId(8);
        patient.setFirstName(QStringLiteral("Mari"));
        patient.setLastName(QStringLiteral("Tamm"));
        patient.setPatientCode("48001010005");
        Data::Bill bill;
        bill.setBillId(31);
        bill.setBillPrefix("A");
        bill.setBillNo("77");
        bill.setBillPatientPaid(12.5);
        bill.setPatient(patient);
        // With 0 as the second argument the text begins with the patient's name, which the user
        // needs to tell the bills of different patients apart. The cell itself later shows the
        // bill without the name.
        bills.setBills({bill}, 0);
        QCOMPARE(bills.bills()->index(0, 1).data().toString(), QStringLiteral("Mari Tamm Arve nr A77 - 12.50€"));
        const QModelIndex cell = model.index(0, 15);
        // The three delegate calls are made in the order a view makes them: create, fill, write
        // back. Nothing is picked in between, so the one bill on offer is what gets written. The
        // parent is declared before the editor and is destroyed after it.
        std::unique_ptr<QWidget> editor(bills.createEditor(&parent, {}, cell));
        bills.setEditorData(editor.get(), cell);
        bills.setModelData(editor.get(), &model, cell);
        QCOMPARE(model.index(0, 15).data(Qt::EditRole).toUInt(), 31u);
        QCOMPARE(model.index(0, 15).data().toString(), QStringLiteral("A77 - 12.50€"));
        // One choice writes several cells. The bill brings its patient along, both id and text,
        // and the state goes from 0 to 1, so the line will be included in the next sending.
        QCOMPARE(model.index(0, 12).data(Qt::EditRole).toUInt(), 8u);
        QCOMPARE(model.index(0, 12).data().toString(), QStringLiteral("Mari Tamm-48001010005"));
        QCOMPARE(model.index(0, 0).data(Qt::EditRole).toUInt(), 1u);

        // Choosing a patient drops the bill.
        Data::Patient other;
        other.setCommonId(9);
        other.setFirstName(QStringLiteral("Jaan"));
        other.setLastName(QStringLiteral("Lepp"));
        other.setPatientCode("38001010006");
        // Writes through the model without an editor, the same way the picker does it. The bill
        // cell has to be emptied along with it: bill 31 belongs to patient 8, and left in place it
        // would be paid by a line that now names patient 9.
        PatientComboDelegate::writePatient(&model, model.index(0, 12), other);
        QCOMPARE(model.index(0, 15).data(Qt::EditRole).toUInt(), 0u);
        QCOMPARE(model.index(0, 15).data().toString(), QString());
        QCOMPARE(model.index(0, 12).data().toString(), QStringLiteral("Jaan Lepp-38001010006"));

        // The status editor writes the chosen code.
        OKDelegate status(&parent);
        std::unique_ptr<QWidget> statusEditor(status.createEditor(&parent, {}, model.index(0, 0)));
        auto *combo = qobject_cast<ComboBox *>(statusEditor.get());
        QVERIFY(combo);
        status.setEditorData(combo, model.index(0, 0));
        QCOMPARE(combo->currentText(), QStringLiteral("töötlemata"));
        // Position 3 in the list is the choice "kustuta". The cell then shows the finished form,
        // "kustutatud". The row is still there, because lines with state 3 are filtered out when
        // the table is read, not when the cell changes.
        combo->setCurrentIndex(3);
        status.setModelData(combo, &model, model.index(0, 0));
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("kustutatud"));
    }

    // A typed text that names no row is the cell's value as a number (0 when it is none); it stays
    // out of the codes the next editor offers.
    void typedCodesLeaveTheChoicesAlone_data()
    {
        // What is typed, into which column, the code expected in the cell and the choices on
        // offer. The choices are the same for all rows of one column, as typing must not change
        // them.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("written");
        QTest::addColumn<QStringList>("choices");
        const QStringList statuses = {QStringLiteral("töötlemata"), QStringLiteral("töödeldud"), QStringLiteral("ignoreeri"),
                                      QStringLiteral("kustuta")};
        const QStringList kinds = {QStringLiteral("arve"), QStringLiteral("ettemaks")};
        QTest::newRow("status, a code's number") << 0 << QStringLiteral("2") << 2u << statuses;
        QTest::newRow("status, no number") << 0 << QStringLiteral("x") << 0u << statuses;
        QTest::newRow("status, a choice's text") << 0 << QStringLiteral("kustuta") << 3u << statuses;
        // The kinds have the codes 0 and 3 but only two rows. A typed 3 is therefore the code for
        // a prepayment and not a position in the list, where no row 3 exists.
        QTest::newRow("kind, a code's number") << 16 << QStringLiteral("3") << 3u << kinds;
        QTest::newRow("kind, no number") << 16 << QStringLiteral("x") << 0u << kinds;
    }

    void typedCodesLeaveTheChoicesAlone()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(uint, written);
        QFETCH(QStringList, choices);
        CacheDatabase cache;
        fillLines({statementLine(1, QStringLiteral("1"), 5, 0, 0, 0)});
        Import20022Model model(nullptr);
        QWidget parent;
        // The delegate is created with a parent and also held by the unique_ptr. This works out
        // because it is declared after the parent and is destroyed first, which takes it off the
        // parent's list of children.
        std::unique_ptr<QAbstractItemDelegate> delegate(
            model.makeEditor(column == 0 ? StatementLines::Status : StatementLines::Kind, &parent));
        const QModelIndex cell = model.index(0, column);
        QVERIFY(model.flags(cell) & Qt::ItemIsEditable);
        // The second round is the real test. Return in an editable QComboBox adds the typed text
        // to its rows by default; if the editors shared one list, the second editor would offer
        // that text as a choice.
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, {}, cell));
            auto *combo = qobject_cast<ComboBox *>(editor.get());
            QVERIFY(combo);
            QStringList offered;
            for (int row = 0; row < combo->count(); ++row)
                offered << combo->itemText(row);
            QCOMPARE(offered, choices);
            delegate->setEditorData(combo, cell);
            // Selecting everything first makes the typing replace the current text. Without it "2"
            // would be added to the word already in the field and no longer be a number.
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), typed);
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            delegate->setModelData(combo, &model, cell);
            QCOMPARE(model.index(0, column).data(Qt::EditRole).toUInt(), written);
        }
    }

    // The bill list's text is looked up as the list's own, whole: the number's prefix and digits
    // are two parts of it.
    void billListTextFollowsItsTranslation()
    {
        MemoryTranslator translator;
        // The translator knows this one text, as a whole and under this context. If the list put
        // its text together from separately translated parts, the lookup would find nothing and
        // the original wording would appear in the check below.
        translator.add("BillComboDelegate", "Arve nr %1%2 - %3€", QString::fromUtf8("Счёт %1%2 - %3€"));
        qApp->installTranslator(&translator);
        // Declared after the translator, so it runs before the translator is destroyed, and it
        // runs also when a check fails and leaves the test early. Otherwise later tests would see
        // translated texts.
        const auto removed = qScopeGuard([&translator] { qApp->removeTranslator(&translator); });
        QWidget parent;
        BillComboDelegate bills(&parent);
        Data::Bill bill;
        bill.setBillId(31);
        bill.setBillPrefix("A");
        bill.setBillNo("77");
        bill.setBillPatientPaid(12.5);
        bills.setBills({bill}, 5);
        QCOMPARE(bills.bills()->index(0, 1).data().toString(), QString::fromUtf8("Счёт A77 - 12.50€"));
    }

    void sendingPaysEachMatchedLineOnce()
    {
        Answerer prepay(QMessageBox::Yes);
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(901, 100);
        setup.putBill(902, 100);
        setup.putBill(903, 100);
        // Three open lines and one set aside: 100 pays bill 901 exactly, 40 pays part of 902, and
        // 130 on 903 is 30 too much. The line of 70 on bill 902 is in state 0 and must stay out;
        // if it were sent, 902 would show 100.00 instead of 40.00.
        const Data::BillPaymentList held = {statementLine(5001, QStringLiteral("1"), 100, 901, 0, 1),
                                            statementLine(5002, QStringLiteral("1"), 40, 902, 0, 1),
                                            statementLine(5003, QStringLiteral("1"), 130, 903, 0, 1),
                                            statementLine(5004, QStringLiteral("0"), 70, 902, 0, 1)};
        // The server and the cache get the same lines. Sending reads them from the cache through
        // the model, and the marks it sets are checked on both sides, so a list missing on one
        // side would make half of the checks meaningless.
        setup.link.server->run([&held](DevServer &server, Store &) { BillBook::of(server)->setStatementLines(held); });
        fillLines(held);
        Import20022Model model(nullptr);
        QString text;
        QVERIFY2(model.send20022Payments(text), qPrintable(text));
        waitForPushes(setup);
        QCOMPARE(setup.storedBill(901).parameter(QStringLiteral("paid")), QStringLiteral("100.00"));
        QCOMPARE(setup.storedBill(902).parameter(QStringLiteral("paid")), QStringLiteral("40.00"));
        // The bill takes what it owes and no more: 100.00 out of the 130.
        QCOMPARE(setup.storedBill(903).parameter(QStringLiteral("paid")), QStringLiteral("100.00"));
        QCOMPARE(setup.storedBill(901).status().status(), 5);
        QVERIFY(setup.storedBill(902).status().status() != Data::BillPaid);
        // 45 and 85 for the two bills paid in full.
        QCOMPARE(setup.pushes(Data::BillStatusType), 2);
        QCOMPARE(setup.pushes(Data::BillPaymentIDType), 2);
        // The excess of 130 is a prepayment of the signed-in clinic, name and code split at the last "-".
        Data::BillPayment excess;
        // Searches all payments pushed to the server for the one of type 4. There is one such
        // payment in this test; with several, the last would be kept.
        for (const Data::Response &push : setup.link.server->pushedRecords(Data::BillPaymentListType)) {
            for (const Data::BillPayment &payment : push.data().value<Data::BillPaymentList>()) {
                if (payment.billType() == 4)
                    excess = payment;
            }
        }
        // 130 received less the 100 owed.
        QCOMPARE(excess.amount(), 30.0);
        // Only the overpaying line asked.
        QCOMPARE(prepay.texts.size(), 1);
        QCOMPARE(excess.parameter(QStringLiteral("name")), QStringLiteral("Mari-Liis Tamm"));
        QCOMPARE(excess.parameter(QStringLiteral("ssid")), QStringLiteral("48001010005"));
        QCOMPARE(excess.parameter(QStringLiteral("bankname")), QStringLiteral("Swedbank"));
        QSqlQuery query(QStringLiteral("SELECT OK, mlog FROM bills_payment_20022 ORDER BY paymentId"));
        QList<QPair<int, QString>> rows;
        while (query.next())
            rows.append({query.value(0).toInt(), query.value(1).toString()});
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).first, 2);
        QVERIFY(rows.at(0).second.startsWith(QStringLiteral("paybill ")));
        QVERIFY(rows.at(2).second.startsWith(QStringLiteral("paybillprepay ")));
        QCOMPARE(rows.at(3).first, 0);
        const Data::BillPaymentList stored = setup.storedLines();
        QCOMPARE(stored.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(stored.at(i).parameter(QStringLiteral("OK")), i < 3 ? QStringLiteral("2") : QStringLiteral("0"));
        QVERIFY(stored.at(2).parameter(QStringLiteral("mlog")).contains(QStringLiteral("amt=30 ")));

        // Sent again, nothing is paid twice.
        const int payments = setup.pushes(Data::BillPaymentListType);
        // The model is read again from the cache, where the three lines are now in state 2.
        // Sending then finds nothing open, reports success and pushes no further payment.
        model.select();
        QVERIFY(model.send20022Payments(text));
        waitForPushes(setup);
        QCOMPARE(setup.pushes(Data::BillPaymentListType), payments);
    }

    // A line's log states the amounts to the cent, also past six digits.
    void sentLineLogsWholeAmounts()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(911, 12345.67);
        // The amount has seven digits. Written with the six significant digits that are the
        // default for a double in QString::number(), it would appear as 12345.7 in the log.
        const Data::BillPaymentList held = {statementLine(5101, QStringLiteral("1"), 12345.67, 911, 0, 1)};
        setup.link.server->run([&held](DevServer &server, Store &) { BillBook::of(server)->setStatementLines(held); });
        fillLines(held);
        Import20022Model model(nullptr);
        QString text;
        QVERIFY2(model.send20022Payments(text), qPrintable(text));
        waitForPushes(setup);
        const Data::BillPaymentList stored = setup.storedLines();
        QCOMPARE(stored.size(), 1);
        const QString log = stored.first().parameter(QStringLiteral("mlog"));
        // amt is the whole line, atp the part put on the bill and arp the part left over. Here the
        // line pays the bill exactly, so the first two are equal and the last is 0.
        QVERIFY2(log.contains(QStringLiteral("bId=911 amt=12345.67 atp=12345.67 arp=0 ... ")), qPrintable(log));
    }

    // Two payers send 70 each with the reference of one bill that owes 100: the second line
    // puts on the bill only what it still owes, and the rest becomes the patient's prepayment
    // only when the user says so; otherwise that line stays unlinked, whole. No cent is lost. A
    // second line that finds the bill paid puts nothing on it: no payment of 0.00 beside the
    // prepayment.
    void anOverpaymentIsPrepaidOrLeftUnlinkedAsTheUserChooses_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<bool>("prepay");
        QTest::addColumn<QString>("billPaid");
        QTest::addColumn<qint64>("prepaid");
        QTest::addColumn<qint64>("unlinked");
        QTest::addColumn<QString>("owedText");
        // With 70 and 70 on a bill of 100, the second line finds 30.00 owed. It pays those 30 and
        // the other 40 become the prepayment, 4000 cents. No open line is left.
        QTest::newRow("the rest as a prepayment") << 70.0 << true << QStringLiteral("100.00") << qint64(4000) << qint64(0)
                                                  << "tasumata osa 30.00 €";
        // Answered with no, the second line is not split. The bill stays at 70.00 and the whole
        // line, 7000 cents, is open again.
        QTest::newRow("the line left unlinked") << 70.0 << false << QStringLiteral("70.00") << qint64(0) << qint64(7000)
                                                << "tasumata osa 30.00 €";
        // Here the first line overpays already: 100 go on the bill and 30 become a prepayment. The
        // second line is 140 - 130 = 10 and finds nothing owed, so all 10 are prepaid as well,
        // which makes 4000 cents together.
        QTest::newRow("the bill paid by the first line") << 130.0 << true << QStringLiteral("100.00") << qint64(4000)
                                                         << qint64(0) << "tasumata osa 0.00 €";
    }
    void anOverpaymentIsPrepaidOrLeftUnlinkedAsTheUserChooses()
    {
        QFETCH(double, first);
        QFETCH(bool, prepay);
        QFETCH(QString, billPaid);
        QFETCH(qint64, prepaid);
        QFETCH(qint64, unlinked);
        QFETCH(QString, owedText);
        Answerer answer(prepay ? QMessageBox::Yes : QMessageBox::No);
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(931, 100, 7);
        // The second amount is whatever is missing to 140, so each row brings in the same total
        // and the balance at the end can be one fixed number.
        Data::BillPaymentList held = {statementLine(8001, QStringLiteral("1"), first, 931, 0, 7),
                                      statementLine(8002, QStringLiteral("1"), 140 - first, 931, 0, 7)};
        held[1].setParameter(QStringLiteral("payerName"), QStringLiteral("Firma OÜ"));
        setup.link.server->run([&held](DevServer &server, Store &) { BillBook::of(server)->setStatementLines(held); });
        fillLines(held);
        Import20022Model model(nullptr);
        QString text;
        QVERIFY2(model.send20022Payments(text), qPrintable(text));
        waitForPushes(setup);

        QVERIFY(!answer.texts.isEmpty());
        // With a first line of 130 there are two questions, one for each line. The last one
        // belongs to the second line, the one given a payer's name, so name and open amount are
        // looked for there.
        QVERIFY2(answer.texts.last().contains(QStringLiteral("(Firma OÜ)")), qPrintable(answer.texts.last()));
        QVERIFY2(answer.texts.last().contains(owedText), qPrintable(answer.texts.last()));
        const Data::Bill bill = setup.storedBill(931);
        for (const Data::BillPayment &payment : bill.payments())
            QVERIFY2(Money::toCents(payment.amount()) != 0, "a payment of 0.00 on the bill");
        QCOMPARE(bill.parameter(QStringLiteral("paid")), billPaid);
        // The bill is paid in full exactly when the user agreed to the prepayment; after a no it
        // still lacks 30.00.
        QCOMPARE(bill.status().status() == Data::BillPaid, prepay);
        QCOMPARE(setup.prepaidCents(7), prepaid);
        // The second line: processed, or still open without its bill for the user to match again.
        const Data::BillPaymentList stored = setup.storedLines();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).parameter(QStringLiteral("OK")), QStringLiteral("2"));
        QCOMPARE(stored.at(1).parameter(QStringLiteral("OK")), prepay ? QStringLiteral("2") : QStringLiteral("1"));
        // A line left open must lose its bill on the server. If it kept number 931, sending again
        // would ask about the same overpayment once more.
        QCOMPARE(stored.at(1).billId(), prepay ? 931u : 0u);
        qint64 open = 0;
        for (const Data::BillPayment &line : stored) {
            if (line.parameter(QStringLiteral("OK")) == QLatin1String("1"))
                open += Money::toCents(line.amount());
        }
        QCOMPARE(open, unlinked);
        // Every cent of the statement is on the bill, a prepayment or an open line.
        QCOMPARE(Money::toCents(bill.parameter(QStringLiteral("paid")).toDouble()) + setup.prepaidCents(7) + open, qint64(14000));
        // The same answer has to be in the local table, since the review table shows that one and
        // not the server's list.
        QSqlQuery query(QStringLiteral("SELECT billId, OK FROM bills_payment_20022 WHERE paymentId = 8002"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toUInt(), prepay ? 931u : 0u);
    }

    // The window's matching by reference names the patient with the personal code the patient
    // has in the store.
    void matchingShowsThePatientsStoredCode()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        // Loads the lines the server holds for the demo, over the link and with up to five seconds
        // to answer, as opposed to lines made up by the test.
        fillLines(setup.link.socket->wait(Data::Request(Data::BillPayment20022ListType, QString()), 5000));
        Import20022Model model(nullptr);
        // The dialog works on the model registered here, so this comes before the dialog is
        // created. It is taken back at the end, because the model lives only as long as this
        // function.
        StatementLines::set(&model);
        Import20022Dialog dialog;
        QVERIFY(model.rowCount() > 0);
        dialog.automagPatients();
        QStringList matched;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Picks the open line with reference 10003 whose payer has a code of its own. Such a
            // line has two possible codes, the one from the bank and the one of the patient found
            // by the reference, and the check below says which is shown.
            if (model.index(row, Import20022Model::Ref).data().toString() == QLatin1String("10003")
                && model.index(row, Import20022Model::Ok).data(Qt::EditRole).toInt() == 1
                && !model.index(row, Import20022Model::PayerIdCode).data().toString().isEmpty())
                matched << model.index(row, Import20022Model::PatientId).data().toString();
        }
        StatementLines::set(nullptr);
        QCOMPARE(matched, QStringList{QStringLiteral("Kadri Sepp-49006212241")});
    }

    void aPatientAndABillPickedByHandBookTheReceipt_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::newRow("click") << QStringLiteral("click");
        QTest::newRow("double click") << QStringLiteral("double click");
        QTest::newRow("Down and Return") << QStringLiteral("keys");
    }

    // A receipt whose payer gave no personal code is matched by hand, as a user's hands do it: the
    // patient typed into "Patsient" and picked from the search pop-up (by a click, a double click
    // or Down and Return) is the line's; "Arve nr" then offers that patient's bill, a click on it
    // is the line's bill, and the receipt is booked on that bill.
    void aPatientAndABillPickedByHandBookTheReceipt()
    {
        QFETCH(QString, pick);
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        Data::Patient payer;
        payer.setFirstName(QStringLiteral("Helju"));
        payer.setLastName(QStringLiteral("Kuusik"));
        payer.setPatientCode("46502030004");
        constexpr quint32 BillId = 820;
        // The patient is stored first and assigned back through the reference, so that the bill
        // and the later checks carry the id the store gave. BillId needs no capture, as it is a
        // compile-time constant.
        setup.link.server->run([&payer](DevServer &server, Store &store) {
            installPatients(server);
            payer = storePatient(store, payer);
            Data::Bill bill;
            bill.setBillId(BillId);
            bill.setBillPrefix("KL");
            bill.setBillNo("5");
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setStatus(Data::BillStatus(BillId, Data::BillApproved));
            bill.setBillSum(76.30);
            bill.setBillPatientPaid(76.30);
            bill.setBillStarted(server.now().date());
            bill.setPatient(payer);
            BillBook::of(server)->put(bill);
        });
        QVERIFY(payer.id() != 0);

        QTemporaryDir dir;
        CamtEntry receipt;
        // The amount equals the bill's share, so booking leaves nothing over and no question comes
        // up. No payer code is set, which is the reason this line has to be matched by hand.
        receipt.amount = QStringLiteral("76.30");
        receipt.details = QStringList{QStringLiteral("Arve KL5")};
        // A line below it, as a statement has: keys the editor passes over would move there.
        CamtEntry next;
        next.amount = QStringLiteral("10.00");
        next.privateId = QStringLiteral("38001010006");
        const QString file = writeStatementFile(dir, QStringLiteral("byhand.xml"), camtDocument({receipt, next}, QStringLiteral("BYHAND-1")));
        ImportExportWindow window;
        window.findChild<QLineEdit *>(QStringLiteral("import20022"))->setText(file);
        // The import goes through the window here, and the result is known when the call returns.
        // The lines have to be on the server before the button that opens them is used.
        window.importFiles();
        QVERIFY(window.lastRunSucceeded());
        window.button20022Clicked(1);
        // A guarded pointer, because the dialog deletes itself after being closed; the end of the
        // test waits for it to become null.
        QPointer<Import20022Dialog> dialog;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<Import20022Dialog *>(top))
                dialog = found;
        }
        QVERIFY(dialog);
        // A row that fails leaves no window to the next.
        const auto closeAtEnd = qScopeGuard([&dialog] { delete dialog.data(); });
        dialog->show();
        // Keyboard focus goes to widgets of the active window. Without this wait the keys typed
        // below could go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView20022"));
        QAbstractItemModel *lines = table->model();
        int row = -1;
        for (int r = 0; r < lines->rowCount(); ++r) {
            if (row < 0 && lines->index(r, Import20022Model::MsgId).data(Qt::EditRole).toString() == QLatin1String("BYHAND-1"))
                row = r;
        }
        // Both rows are needed: the line to be matched, and one below it that a stray Down key
        // would move to.
        QVERIFY(row >= 0 && row + 1 < lines->rowCount());
        QCOMPARE(lines->index(row, Import20022Model::PayerIdCode).data().toString(), QString());
        // Plain indexes, used through the whole matching. They stay good only while rows are not
        // inserted, removed or reset, so the editors must change cells in place; a fresh read of
        // the table after each edit would invalidate them.
        const QModelIndex patientCell = lines->index(row, Import20022Model::PatientId);
        const QModelIndex billCell = lines->index(row, Import20022Model::BillId);

        // "Arve nr" of a line without a patient offers no bill.
        const QPoint billAt = table->visualRect(billCell).center();
        // The click makes the cell current, the double click opens its editor. The editor is then
        // found as the widget sitting on that index.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, billAt);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, billAt);
        QPointer<ComboBox> bills = qobject_cast<ComboBox *>(table->indexWidget(billCell));
        QVERIFY(bills);
        QCOMPARE(bills->count(), 0);
        QTest::keyClick(bills, Qt::Key_Escape);
        // Closing an editor deletes it later from the event loop, so its absence has to be waited
        // for.
        QTRY_VERIFY(!table->indexWidget(billCell));

        const QPoint patientAt = table->visualRect(patientCell).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, patientAt);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, patientAt);
        QPointer<SearchPatientEdit> search = qobject_cast<SearchPatientEdit *>(table->indexWidget(patientCell));
        QVERIFY(search);
        QTRY_COMPARE(QApplication::focusWidget(), search.data());
        QTest::keyClicks(search, QStringLiteral("Kuusik"));
        // The pop-up and the editor are both watched through guarded pointers. Either can go while
        // the events below are handled, and then the pointer is null instead of dangling.
        QPointer<PatientListView> found = search->listView();
        // The search runs on the server, so the answer takes a moment. Exactly one row must come
        // back, as the test picks the first one.
        QTRY_VERIFY(found && found->isVisible() && found->model()->rowCount() == 1);
        QCOMPARE(found->model()->index(0, 0).data().toString(), QStringLiteral("Kuusik"));
        // A window manager shows the pop-up without handing it the keyboard (the offscreen
        // platform hands it over): the keyboard stays in the field.
        QApplication::setActiveWindow(dialog);
        QTRY_VERIFY(search && QApplication::focusWidget() == search);
        QVERIFY(found && found->isVisible());
        if (pick == QLatin1String("keys")) {
            // The keyboard's keys go where the keyboard is.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            // A window manager gives the window clicked the keyboard: the pop-up is the active
            // window when the button comes up on its row.
            QApplication::setActiveWindow(found);
            QVERIFY2(found && found->isVisible(), "the pop-up went with the editor when it was clicked");
            // The place is kept in screen coordinates and worked out before the first click. That
            // click may close the pop-up, and the second press of a double click would then fall
            // on the table at the same spot, which can no longer be asked of the list.
            const QPoint at = found->viewport()->mapToGlobal(found->visualRect(found->model()->index(0, 1)).center());
            QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->viewport()->mapFromGlobal(at));
            if (pick == QLatin1String("double click")) {
                // The second press lands on what lies under the pointer by then.
                QWidget *under = found && found->isVisible() ? found->viewport() : table->viewport();
                QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
            }
            QApplication::setActiveWindow(dialog);
        }
        // The cell holds the patient's id for editing and shows name and code as text. Both are
        // checked, because a match that wrote just the text would look right and book nothing.
        QTRY_COMPARE(patientCell.data(Qt::EditRole).toUInt(), quint32(payer.id()));
        QCOMPARE(patientCell.data().toString(), QStringLiteral("Helju Kuusik-46502030004"));
        QTRY_VERIFY(!search);

        // Now the bill cell (moved by the wider patient column) offers the patient's bill, and
        // picking it makes it the line's.
        const QPoint billNowAt = table->visualRect(billCell).center();
        // The position was worked out anew just before: the column widths have changed since the
        // first visit, and the old point could hit another cell.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, billNowAt);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, billNowAt);
        bills = qobject_cast<ComboBox *>(table->indexWidget(billCell));
        QVERIFY(bills);
        // The same cell offered nothing before the patient was chosen. The list depends on the
        // line's patient, and with him given the text leaves out the name.
        QCOMPARE(bills->count(), 1);
        QCOMPARE(bills->itemText(0), QStringLiteral("Arve nr KL5 - 76.30€"));
        // The list opened from the keyboard and the bill clicked in it (a list opened by a press
        // takes no release this soon after).
        QTest::keyClick(bills, Qt::Key_F4);
        QAbstractItemView *offered = bills->view();
        QTRY_VERIFY(offered->isVisible());
        // Column 1 of the list's model holds the text that is shown, so the click goes to that
        // column's rectangle.
        QTest::mouseClick(offered->viewport(), Qt::LeftButton, {}, offered->visualRect(offered->model()->index(0, 1)).center());
        QTRY_COMPARE(billCell.data(Qt::EditRole).toUInt(), BillId);
        QCOMPARE(billCell.data().toString(), QStringLiteral("KL5 - 76.30€"));
        QTRY_VERIFY(!bills);

        // Passing through the patient's cell again keeps the line's patient and its bill.
        const QPoint patientNowAt = table->visualRect(patientCell).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, patientNowAt);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, patientNowAt);
        QTRY_VERIFY(qobject_cast<SearchPatientEdit *>(table->indexWidget(patientCell)));
        // Clicking another cell ends the editor without a new choice. Since choosing a patient
        // clears the bill, an editor that wrote its old patient back as if newly chosen would lose
        // the match just made.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(lines->index(row, Import20022Model::Amount)).center());
        QTRY_VERIFY(!table->indexWidget(patientCell));
        QCOMPARE(patientCell.data(Qt::EditRole).toUInt(), quint32(payer.id()));
        QCOMPARE(billCell.data(Qt::EditRole).toUInt(), BillId);

        // Booked: the receipt pays the bill.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sisesta")), Qt::LeftButton);
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Laekumised edukalt imporditud"));
        // 76.30 as cents. value(0) gives an empty payment while none has arrived, so the polling
        // can begin safely before the payment is there.
        QTRY_COMPARE(Money::toCents(setup.storedBill(BillId).payments().value(0).amount()), qint64(7630));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void anUnknownBillStopsBeforeAnyPayment()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(911, 50);
        // The first line is in order and the second names a bill that does not exist. The order is
        // deliberate for the check: a sender that looked up each bill just before paying it would
        // already have booked the first 50.
        fillLines({statementLine(1, QStringLiteral("1"), 50, 911, 0, 1), statementLine(2, QStringLiteral("1"), 10, 999, 0, 1)});
        Import20022Model model(nullptr);
        QString text;
        QVERIFY(!model.send20022Payments(text));
        QCOMPARE(text, QStringLiteral("Ei leia arvet 999 list.size() == 0"));
        waitForPushes(setup);
        QCOMPARE(setup.pushes(Data::BillPaymentListType), 0);
        // The lines are not marked either. If the first were set to processed here, the next
        // sending would skip it without its payment ever having been made.
        QCOMPARE(setup.pushes(Data::BillPayment20022ListType), 0);
    }

    void theWindowReadsTheDemoStatementAndOpensItsLines()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        const QString demo = QFINDTESTDATA("../../devserver/demo/statement-camt053.xml");
        QVERIFY(!demo.isEmpty());
        ImportExportWindow window;
        window.resize(879, 581);
        window.findChild<QLineEdit *>(QStringLiteral("import20022"))->setText(demo);
        const int before = setup.storedLines().size();
        window.importFiles();
        // The closing message comes last, after the list of what was left out. It is shown because
        // the fee is not a receipt; a receipt left out would have suppressed it.
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Andmete importimine lõpetatud!"));
        QVERIFY(window.lastRunSucceeded());
        // The bank's fee is no receipt, but it is named.
        QCOMPARE(setup.notifier.boxes.size(), 2);
        QCOMPARE(setup.notifier.boxes.first().kind, Notifier::Information);
        QCOMPARE(setup.notifier.boxes.first().text,
                 NotImportedHeading + QStringLiteral("12.00 EUR, 2024-03-06, maksja nimeta: väljaminev makse"));
        // Three incoming payments, two of them in one batch entry; the bank's fee is not one.
        QTRY_COMPARE(setup.storedLines().size(), before + 3);
        window.button20022Clicked(1);
        Import20022Dialog *dialog = nullptr;
        // The window does not hand out the dialog it opens, so it is looked for among the
        // program's top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<Import20022Dialog *>(top))
                dialog = found;
        }
        QVERIFY(dialog);
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView20022"));
        // The table shows the lines the server had before as well as the three new ones, so the
        // dialog works on the whole list and not on the last import alone.
        QCOMPARE(table->model()->rowCount(), before + 3);
        QStringList payers;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            payers << table->model()->index(row, Import20022Model::PayerName).data().toString();
        QVERIFY(payers.contains(QStringLiteral("Firma OÜ")));
        QVERIFY(payers.contains(QStringLiteral("Mari Tamm")));
        QVERIFY(payers.contains(QStringLiteral("Jaan Tamm")));
        // The batch entry's two receipts find a bill each by their references: the demo's open
        // bill 10 (10003) and a second open bill of 10016.
        setup.link.server->run([](DevServer &server, Store &) {
            // The second bill is a copy of the demo's bill 10 with its own id, number and
            // reference and with no payments. Everything else that makes the first one a candidate
            // for matching is carried over.
            Data::Bill second = BillBook::of(server)->bill(10);
            second.setBillId(801);
            second.setBillNo("1801");
            second.setPayments({});
            Data::StringMap parameters = second.parameters();
            parameters.insert(QStringLiteral("ref"), QStringLiteral("10016"));
            second.setParameters(parameters);
            BillBook::of(server)->put(second);
        });
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_patient_automag"))->click();
        QMap<QString, quint32> billOf;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString ref = table->model()->index(row, Import20022Model::Ref).data(Qt::EditRole).toString();
            // Limited to this file's message id, because other lines on the server can have the
            // same reference and would overwrite the entry in the map.
            if (table->model()->index(row, Import20022Model::MsgId).data(Qt::EditRole).toString() == QLatin1String("DEMO-STMT-2024-03"))
                billOf.insert(ref, table->model()->index(row, Import20022Model::BillId).data(Qt::EditRole).toUInt());
        }
        QCOMPARE(billOf.value(QStringLiteral("10003")), 10u);
        QCOMPARE(billOf.value(QStringLiteral("10016")), 801u);
        // Saves pictures of the window and the dialog when the variable names a folder. Nothing is
        // checked here, and without the variable the test runs the same.
        if (qEnvironmentVariableIsSet("ZUVELO_SHOTS")) {
            const QString folder = QString::fromLocal8Bit(qgetenv("ZUVELO_SHOTS"));
            window.grab().save(folder + QStringLiteral("/importexport.png"));
            dialog->resize(1100, 420);
            dialog->grab().save(folder + QStringLiteral("/statementlines.png"));
        }
        // Its lines' queries go before the test's cache does.
        const QPointer<Import20022Dialog> closing(dialog);
        dialog->close();
        // close() only schedules the deletion. Waiting for the pointer to become null makes sure
        // the dialog is gone before the cache in the fixture is.
        QTRY_VERIFY(closing.isNull());
        // The same file again is refused: the run is not reported as done.
        window.importFiles();
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("See fail on juba imporditud!"));
        QVERIFY(!window.lastRunSucceeded());
    }

    // While the import waits for the server, the window offers no statement lines: read then, the
    // list would go out before the lines being imported and show the lines without them.
    void theLinesWaitForTheImport()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        const QString demo = QFINDTESTDATA("../../devserver/demo/statement-camt053.xml");
        QVERIFY(!demo.isEmpty());
        ImportExportWindow window;
        window.findChild<QLineEdit *>(QStringLiteral("import20022"))->setText(demo);
        auto *lines = window.findChild<QPushButton *>(QStringLiteral("pushButton20022"));
        QVERIFY(lines && lines->isEnabled());
        // The server's answer whether the file is imported already is kept until the window
        // has been seen waiting for it.
        setup.link.server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::BillPayment20022ListType); });
        int seenWaiting = 0;
        bool offeredMeanwhile = false;
        // The timer can fire only if importFiles() lets the event loop run while it waits, which
        // is exactly the time in which a user could press the button.
        QTimer looking;
        looking.setInterval(10);
        QObject::connect(&looking, &QTimer::timeout, [&] {
            // Once true this stays true, so a button enabled for a single tick is still noticed.
            offeredMeanwhile = offeredMeanwhile || lines->isEnabled();
            // The third tick lets the held answer go, and the comparison with exactly 3 makes that
            // happen once. Until then the import cannot proceed, so the first ticks surely fall
            // into the wait.
            if (++seenWaiting == 3)
                setup.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        });
        looking.start();
        window.importFiles();
        looking.stop();
        // Guards the next check: with no tick at all, the button would never have been looked at
        // and "not offered" would prove nothing.
        QVERIFY2(seenWaiting >= 3, "the import did not wait for the server");
        QVERIFY(!offeredMeanwhile);
        QVERIFY(lines->isEnabled());
        QCOMPARE(setup.notifier.boxes.last().text, QStringLiteral("Andmete importimine lõpetatud!"));
    }

    // A day's statement with the bank's fee, a cash deposit and a receipt that names no bill: the
    // import's one message names the fee and the deposit with amount, date, payer and reason, and
    // the receipt waits in the review table, linked to no one, for the user to link it.
    void theImportNamesEveryEntryItLeavesOut()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        const QString path = QFINDTESTDATA("statements/debit-and-cash.xml");
        QVERIFY(!path.isEmpty());
        ImportExportWindow window;
        window.findChild<QLineEdit *>(QStringLiteral("import20022"))->setText(path);
        const int before = setup.storedLines().size();
        window.importFiles();
        // One message for both entries. The usual closing message must not follow, as it would
        // tell the user that nothing is left to do.
        QCOMPARE(setup.notifier.boxes.size(), 1);
        QCOMPARE(setup.notifier.boxes.first().kind, Notifier::Warning);
        QCOMPARE(setup.notifier.boxes.first().text,
                 NotImportedHeading
                     + QStringLiteral("1.20 EUR, 2024-03-11, maksja nimeta: väljaminev makse\n"
                                      "15.87 EUR, 2024-03-11, maksja nimeta: maksja konto puudub"));
        // The deposit is money to book by hand: the run is not reported as done.
        QVERIFY(!window.lastRunSucceeded());
        QTRY_COMPARE(setup.storedLines().size(), before + 1);

        window.button20022Clicked(1);
        Import20022Dialog *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<Import20022Dialog *>(top))
                dialog = found;
        }
        QVERIFY(dialog);
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView20022"));
        QAbstractItemModel *lines = table->model();
        QCOMPARE(lines->rowCount(), before + 1);
        QList<int> rows;
        for (int row = 0; row < lines->rowCount(); ++row) {
            // The message id picks out this file's line among those already on the server. Exactly
            // one may carry it, since the fee and the deposit were not stored.
            if (lines->index(row, Import20022Model::MsgId).data(Qt::EditRole).toString() == QLatin1String("STMT-DEBIT-20240311"))
                rows << row;
        }
        QCOMPARE(rows.size(), 1);
        const int row = rows.first();
        QCOMPARE(lines->index(row, Import20022Model::PayerName).data().toString(), QStringLiteral("Kati Kask"));
        QCOMPARE(lines->index(row, Import20022Model::Amount).data().toString(), QStringLiteral("45.00"));
        QCOMPARE(lines->index(row, Import20022Model::Ok).data().toString(), QStringLiteral("töötlemata"));
        QCOMPARE(lines->index(row, Import20022Model::PatientId).data().toString(), QString());
        // No patient and no bill: the import makes no guess from the payer's name. The cells for
        // patient, bill and kind are open for editing instead.
        QCOMPARE(lines->index(row, Import20022Model::BillId).data(Qt::EditRole).toUInt(), 0u);
        for (int column : {int(Import20022Model::PatientId), int(Import20022Model::BillId), int(Import20022Model::BillType)})
            QVERIFY(lines->flags(lines->index(row, column)) & Qt::ItemIsEditable);
        // Linked by hand to a patient, the line shows whose it is.
        Data::Patient patient;
        patient.setCommonId(8);
        patient.setFirstName(QStringLiteral("Kati"));
        patient.setLastName(QStringLiteral("Kask"));
        patient.setPatientCode("49002020006");
        PatientComboDelegate::writePatient(lines, lines->index(row, Import20022Model::PatientId), patient);
        QCOMPARE(lines->index(row, Import20022Model::PatientId).data().toString(), QStringLiteral("Kati Kask-49002020006"));
        // The colour of an open line with a match. A patient alone is enough for it; the bill is
        // still 0 here.
        QCOMPARE(lines->index(row, Import20022Model::PayerName).data(Qt::BackgroundRole), QVariant(QColor(QStringLiteral("#FEFCAB"))));
        const QPointer<Import20022Dialog> closing(dialog);
        dialog->close();
        QTRY_VERIFY(closing.isNull());
    }

    // A review that was not stored or not sent says so and keeps what the user changed, whether
    // saved or imported; removing the processed lines then leaves them shown, as the server still
    // holds them.
    void aFailedSaveSaysSoAndKeepsTheEdits_data()
    {
        // Three actions and two faults. "store" makes the local table refuse updates while the
        // link is up, and "link" cuts the link while the table works. The text told depends on the
        // fault, not on the action.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        const QString linkDown = QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust.");
        const QString refused = QStringLiteral("Salvestamine ebaõnnestus");
        QTest::newRow("save, the table refuses") << "save" << "store" << refused;
        QTest::newRow("save, the lines not sent") << "save" << "link" << linkDown;
        QTest::newRow("import, the table refuses") << "import" << "store" << refused;
        QTest::newRow("import, the lines not sent") << "import" << "link" << linkDown;
        QTest::newRow("remove processed, the table refuses") << "remove" << "store" << refused;
        QTest::newRow("remove processed, the lines not sent") << "remove" << "link" << linkDown;
    }
    void aFailedSaveSaysSoAndKeepsTheEdits()
    {
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(QString, told);
        const bool remove = action == QLatin1String("remove");
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        fillLines({statementLine(7001, QStringLiteral("1"), 10, 0, 0, 0), statementLine(7002, QStringLiteral("2"), 20, 0, 0, 0)});
        Import20022Model model(nullptr);
        StatementLines::set(&model);
        Import20022Dialog dialog;
        // Finds a line by its payment id and not by position, so the checks hold even if an action
        // reads the table again. It gives -1 when the line is gone.
        const auto rowOf = [&model](quint32 id) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.index(row, Import20022Model::PaymentId).data(Qt::EditRole).toUInt() == id)
                    return row;
            }
            return -1;
        };
        QCOMPARE(model.rowCount(), 2);
        // The user sets the first line aside.
        if (!remove)
            QVERIFY(model.setData(model.index(rowOf(7001), Import20022Model::Ok), 0));
        if (fault == QLatin1String("store")) {
            QSqlQuery refuse;
            // The trigger aborts any update of the lines table, which is how a full disk or a
            // damaged table looks to the code above it. Reading and inserting still work, so the
            // lines stay visible.
            QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuseLines BEFORE UPDATE ON bills_payment_20022 "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
            if (!remove)
                QTest::ignoreMessage(QtDebugMsg, "statement lines: \"disk full Unable to fetch row\"");
        } else {
            setup.link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
            // The client notices the cut only when the event loop runs. Acting earlier would test
            // a link it still believes to be up.
            QTRY_VERIFY(setup.link.socket->linkState() != Socket::Connected);
        }
        const int pushed = setup.pushes(Data::BillPayment20022ListType);
        if (remove)
            dialog.markDeletedSlot();
        else if (action == QLatin1String("import"))
            dialog.sendPaymentsSlot();
        else
            dialog.savePaymentsSlot();
        QStringList texts;
        for (const RecordingNotifier::Box &box : setup.notifier.boxes)
            texts << box.text;
        // value(0) gives an empty text if no message was shown, so a silent failure ends in a
        // failed comparison and not in a crash.
        QCOMPARE(texts.value(0), told);
        QCOMPARE(model.rowCount(), 2);
        // After a failed save or import the user's 0 is still there. When removing, nothing was
        // edited and the line keeps its 1. The processed line is 2 in all cases: it must not be
        // shown as deleted while the server still has it.
        QCOMPARE(model.index(rowOf(7001), Import20022Model::Ok).data(Qt::EditRole).toInt(), remove ? 1 : 0);
        QCOMPARE(model.index(rowOf(7002), Import20022Model::Ok).data(Qt::EditRole).toInt(), 2);
        if (fault == QLatin1String("store")) {
            waitForPushes(setup);
            // Lines the local table refused must not reach the server, or the two would disagree.
            // This is checked only with the table's fault, as the marker push needs a working
            // link.
            QCOMPARE(setup.pushes(Data::BillPayment20022ListType), pushed);
        }
        StatementLines::set(nullptr);
    }

    void aRetryAfterACutLinkPaysNothingTwice()
    {
        BankSetup setup;
        QVERIFY(setup.link.socket->isAuthorized());
        setup.putBill(921, 20);
        setup.putBill(922, 30);
        const Data::BillPaymentList held = {statementLine(6001, QStringLiteral("1"), 20, 921, 0, 1),
                                            statementLine(6002, QStringLiteral("1"), 30, 922, 0, 1)};
        // The link breaks right after the first payment is booked: whatever follows it is lost.
        setup.link.server->run([&held](DevServer &server, Store &) {
            BillBook::of(server)->setStatementLines(held);
            // Takes the server's own handler out and puts one around it. The payment is booked
            // first and the session cut afterwards, so the client loses the link at the worst
            // moment: the money is on the bill, but the rest of the sending is not.
            const DevServer::PushHandler payments = server.takeOverPush(Data::BillPaymentListType);
            // The flag is shared because the handler is stored as a copy and runs after this
            // function has ended. It limits the cut to the first payment, so the retry goes
            // through the same handler undisturbed.
            auto cut = std::make_shared<bool>(false);
            server.setPushHandler(Data::BillPaymentListType, [payments, cut](ServerSession *session, const Data::Response &record) {
                payments(session, record);
                if (!*cut) {
                    *cut = true;
                    session->cut();
                }
            });
        });
        fillLines(held);
        Import20022Model model(nullptr);
        QString text;
        // The result is not checked: the link breaks somewhere during the call, and what counts is
        // the state after the retry.
        model.send20022Payments(text);
        const auto sessions = [&setup] {
            int count = 0;
            setup.link.server->run([&count](DevServer &server, Store &) { count = server.sessionCount(); });
            return count;
        };
        // Waits until the server has dropped the old session, so the new login does not meet a
        // half-closed one.
        QTRY_COMPARE(sessions(), 0);

        // Signed in again, the window reads the server's lines and is sent once more.
        QVERIFY(setup.link.connect());
        setup.link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        QTRY_VERIFY(setup.link.socket->isAuthorized());
        // The retry has to begin with the server's view of the lines. The cache may hold marks
        // that never arrived, and a line marked only there would be skipped and never paid.
        fillLines(setup.link.socket->wait(Data::Request(Data::BillPayment20022ListType, QString()), 5000));
        model.select();
        QVERIFY2(model.send20022Payments(text), qPrintable(text));
        waitForPushes(setup);
        for (quint32 id : {921u, 922u}) {
            const Data::Bill bill = setup.storedBill(id);
            QVERIFY2(bill.payments().size() <= 1, qPrintable(QString::number(id)));
            QVERIFY(bill.parameter(QStringLiteral("paid")).toDouble() <= bill.billPatientPaid());
        }
        // The booked line is not paid again; the line the cut left unmarked is paid by the retry.
        QCOMPARE(setup.storedBill(921).parameter(QStringLiteral("paid")), QStringLiteral("20.00"));
        QCOMPARE(setup.storedBill(922).parameter(QStringLiteral("paid")), QStringLiteral("30.00"));
        // The first was marked processed before its payment went.
        const Data::BillPaymentList stored = setup.storedLines();
        QCOMPARE(stored.first().parameter(QStringLiteral("OK")), QStringLiteral("2"));
        QVERIFY(stored.first().parameter(QStringLiteral("mlog")).contains(QStringLiteral("bId=921 amt=20 ")));
    }
};

// Creates the QApplication that the widget tests need and runs the slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(BankImportTest)
#include "tst_bankimport.moc"
