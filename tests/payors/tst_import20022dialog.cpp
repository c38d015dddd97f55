// The bank-statement review window against the stand-in: matching lines to patients and
// unpaid bills by reference, the bills offered for one line, saving, importing and removing
// processed lines, over a lines model that records its saves and imports.

#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/payors/import20022dialog.h"
#include "client/src/payors/statementlines.h"
#include "data/records/bill.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "devserver/moneyfiles.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

const QDateTime serverNow(QDate(2024, 3, 9), QTime(12, 0));

// The lines model of the bank import, reduced to a table model that records what is asked.
class RecordedLines : public StatementLines
{
public:
    // Edits made through the dialog stay cached here until submitAll(), so shown() sees them while
    // the database does not.
    QSqlTableModel table;
    // While this is false, save() fails before it reaches submitAll(), so the pending edits stay
    // in the table model.
    bool saveWorks = true;
    int saves = 0;
    int sends = 0;
    QList<QPair<quint32, int>> offered; // patient, bills

    RecordedLines()
    {
        // The SQL table has to exist before setTable(), which reads its columns from the database.
        WorkingTables::createBills20022Structure();
        table.setTable(QStringLiteral("bills_payment_20022"));
        table.setEditStrategy(QSqlTableModel::OnManualSubmit);
        // Rows marked 3 stay in the database but drop out of the model at its next select;
        // processedLinesRemoved() counts them with a query of its own.
        table.setFilter(QStringLiteral("OK<>3"));
        table.select();
        set(this);
    }
    // Takes the registration back, so that no pointer to a destroyed model is left behind.
    ~RecordedLines() override { set(nullptr); }
    QSqlTableModel *model() override { return &table; }
    bool save() override
    {
        ++saves;
        return saveWorks && table.submitAll();
    }
    bool send(QString &error) override
    {
        ++sends;
        // A fixed text, so that importRefillsOnlyFromAnAnswer() can recognise it in the message
        // box.
        error = QStringLiteral("Makse ebaõnnestus");
        return false;
    }
    QAbstractItemDelegate *makeEditor(EditorColumn, QObject *parent) override { return new QStyledItemDelegate(parent); }
    void setBills(QAbstractItemDelegate *, const Data::BillList &bills, quint32 patientId) override
    {
        offered.append({patientId, bills.size()});
    }
};

// Members are destroyed in reverse order: the dialog goes before the lines model it works on, and
// both go before the link and the cache database.
struct Setup
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    RecordingNotifier notifier;
    std::unique_ptr<RecordedLines> lines;
    std::unique_ptr<Import20022Dialog> dialog;

    Setup()
    {
        link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
        link.server->run([](DevServer &server, Store &) {
            server.setClock([] { return serverNow; });
            installBills(server);
            installMoneyFiles(server);
            BillBook &book = *BillBook::of(server);
            // Two unpaid bills of one patient under one reference, and lines that test the rules.
            for (quint32 id : {40u, 41u}) {
                // Bill 10 is the template; its copies become bills 40 and 41 with the numbers 1040
                // and 1041.
                Data::Bill bill = book.bill(10);
                bill.setBillId(id);
                bill.setBillNo(QByteArray::number(1000 + id));
                Data::StringMap parameters = bill.parameters();
                parameters.insert(QStringLiteral("ref"), QStringLiteral("20002"));
                bill.setParameters(parameters);
                Data::Patient patient = bill.patient();
                patient.setCommonId(555);
                bill.setPatient(patient);
                book.put(bill);
            }
            Data::BillPaymentList all = book.statementLines();
            // Three copies of the first line. Apart from their ids and entry references they
            // differ from it in one respect: 900 points at the shared reference, 901 has status 0
            // and 902 already has bill 7. The last two keep the first line's reference, so only
            // those marks hold them back from a match of their own.
            Data::BillPayment twice = all.first();
            twice.setPaymentId(900);
            Data::StringMap fields = twice.parameters();
            fields.insert(QStringLiteral("ref"), QStringLiteral("20002"));
            twice.setParameters(fields);
            Data::BillPayment ignored = all.first();
            ignored.setPaymentId(901);
            fields = ignored.parameters();
            fields.insert(QStringLiteral("OK"), QStringLiteral("0"));
            ignored.setParameters(fields);
            Data::BillPayment matched = all.first();
            matched.setPaymentId(902);
            matched.setBillId(7);
            // Each line its own bank entry (the table keeps entries unique).
            for (Data::BillPayment *line : {&twice, &ignored, &matched}) {
                Data::StringMap entry = line->parameters();
                entry.insert(QStringLiteral("ntryref"), QStringLiteral("NTRY%1").arg(line->paymentId()));
                line->setParameters(entry);
            }
            all << twice << ignored << matched;
            book.setStatementLines(all);
        });
        link.host.serverTime = serverNow;
        QVERIFY(link.connect());
        link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
        // Waits for the user record as well as for the authorisation; id 9 is the user added
        // above.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized() && Socket::user().id() == 9; }));
        model = std::make_unique<Model>();
        // Blocks for up to five seconds. The answer has to be in the table before RecordedLines
        // selects from it.
        const Data::Response answer =
            link.socket->wait(Data::Request(Data::BillPayment20022ListType, QString()), 5000);
        WorkingTables::createBillsPayment20022List(answer);
        lines = std::make_unique<RecordedLines>();
        // No model is passed in, so RecordedLines must have registered itself by now.
        dialog = std::make_unique<Import20022Dialog>();
    }

    // Each line by id: status, patient, bill, bill text.
    QMap<quint32, QStringList> shown() const
    {
        QMap<quint32, QStringList> rows;
        const QSqlTableModel &t = lines->table;
        for (int row = 0; row < t.rowCount(); ++row) {
            // EditRole also returns edits that are not saved yet, which the tests rely on.
            auto at = [&](int column) { return t.index(row, column).data(Qt::EditRole).toString(); };
            // Column 1 is the key. In a test at(1) of the list is therefore the patient id and
            // at(2) the bill id; the fifth entry is the patient's name and code as text.
            rows.insert(at(1).toUInt(), {at(0), at(12), at(15), at(28), at(29)});
        }
        return rows;
    }

    // A running total, so tests compare it with an earlier reading instead of a fixed number.
    int billQueries()
    {
        return link.server->requests(Data::BillListType).size();
    }
};

} // namespace

class TestImport20022Dialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void form()
    {
        Setup s;
        QCOMPARE(s.dialog->windowTitle(), QStringLiteral("Panga väljavõtted"));
        QCOMPARE(s.dialog->size(), QSize(1365, 639));
        auto *table = s.dialog->findChild<QTableView *>(QStringLiteral("tableView20022"));
        QVERIFY(table);
        // The two lists together cover columns 0 to 17 and 28 to 29; columns 18 to 27 are not
        // checked. The line id and both texts that shown() reads are among the hidden ones.
        for (int column : {1, 2, 3, 4, 11, 13, 14, 17, 28, 29})
            QVERIFY2(table->isColumnHidden(column), qPrintable(QString::number(column)));
        for (int column : {0, 5, 6, 7, 8, 9, 10, 12, 15, 16})
            QVERIFY2(!table->isColumnHidden(column), qPrintable(QString::number(column)));
        // The three lines added by Setup and four of the server's own.
        QCOMPARE(s.lines->table.rowCount(), 7);
    }

    void matching()
    {
        Setup s;
        const QMap<quint32, QStringList> before = s.shown();
        s.dialog->automagPatients();
        const QMap<quint32, QStringList> after = s.shown();
        QVERIFY(s.dialog->overlay()->subTitle().isEmpty());
        const Data::Bill bill10 = [&] {
            Data::Bill b;
            s.link.server->run([&](DevServer &server, Store &) { b = BillBook::of(server)->bill(10); });
            return b;
        }();
        const QString patient = QStringLiteral("%1-%2").arg(bill10.patient().fullName(false),
                                                            QString::fromLatin1(bill10.patient().patientCode()));
        // QMap sorts its keys, so this is the line with the lowest id.
        const quint32 first = before.firstKey();
        // One bill for the reference: patient and bill.
        QCOMPARE(after.value(first), (QStringList{"1", QString::number(bill10.patientId()), "10", "1010 - 100.00€", patient}));
        // Two bills of one patient: the patient only.
        QCOMPARE(after.value(900).at(1), QStringLiteral("555"));
        // Bills 40 and 41 fit equally well, so neither is chosen and the bill id stays 0.
        QCOMPARE(after.value(900).at(2), QStringLiteral("0"));
        // No bill, no payer code, processed, ignored, already matched: untouched.
        for (quint32 id : before.keys()) {
            if (id != first && id != 900)
                QCOMPARE(after.value(id), before.value(id));
        }
        // A second run changes nothing.
        s.dialog->automagPatients();
        QCOMPARE(s.shown(), after);
        // Matching only edits the model; writing to the database is a separate step through
        // save().
        QCOMPARE(s.lines->saves, 0);
    }

    void billsForOneLine()
    {
        Setup s;
        s.dialog->automagPatients();
        // Read after the matching, so that bill queries made by it are not counted below.
        const int asked = s.billQueries();
        QSqlTableModel &t = s.lines->table;
        int withPatient = -1, without = -1;
        for (int row = 0; row < t.rowCount(); ++row) {
            // Leaves the last row of each kind in the two variables.
            const bool has = t.index(row, 12).data(Qt::EditRole).toUInt() != 0;
            (has ? withPatient : without) = row;
        }
        // Neither click may ask the server: the first is outside the bill column, the second is in
        // it but on a line without a patient.
        s.dialog->tableViewClickEvent(t.index(withPatient, 12));
        s.dialog->tableViewClickEvent(t.index(without, 15));
        QCOMPARE(s.billQueries(), asked);
        QVERIFY(s.lines->offered.isEmpty());
        s.dialog->tableViewClickEvent(t.index(withPatient, 15));
        QCOMPARE(s.billQueries(), asked + 1);
        QCOMPARE(s.lines->offered.size(), 1);
        QCOMPARE(s.lines->offered.first().first, t.index(withPatient, 12).data(Qt::EditRole).toUInt());
        QVERIFY(s.lines->offered.first().second >= 1);
    }

    void failedSaveKeepsEdits()
    {
        Setup s;
        s.dialog->automagPatients();
        s.lines->saveWorks = false;
        const QMap<quint32, QStringList> edited = s.shown();
        s.dialog->savePaymentsSlot();
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Salvestamine ebaõnnestus"));
        QCOMPARE(s.shown(), edited);
        // The edits are still pending, so the next save can write them.
        QVERIFY(s.lines->table.isDirty());
        s.lines->saveWorks = true;
        s.dialog->savePaymentsSlot();
        QCOMPARE(s.notifier.boxes.last().text, QStringLiteral("Salvestatud, laekumisi ei imporditud."));
        // A successful submitAll() selects the rows again, so an equal snapshot now shows that the
        // edits reached the database.
        QCOMPARE(s.shown(), edited);
    }

    void processedLinesRemoved()
    {
        Setup s;
        QMap<quint32, QStringList> before = s.shown();
        s.dialog->markDeletedSlot();
        const QMap<quint32, QStringList> after = s.shown();
        QCOMPARE(s.lines->saves, 1);
        for (quint32 id : before.keys()) {
            if (before.value(id).first() == QLatin1String("2"))
                QVERIFY(!after.contains(id));
            else
                QCOMPARE(after.value(id), before.value(id));
        }
        // Exactly one line has status 2, so seven rows become six.
        QCOMPARE(after.size(), before.size() - 1);
        // Queries the table directly because the model's filter hides the row: it is marked 3, not
        // deleted.
        QSqlQuery query(QStringLiteral("select count(*) from bills_payment_20022 where OK=3"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

    void importRefillsOnlyFromAnAnswer()
    {
        Setup s;
        s.dialog->sendPaymentsSlot();
        QCOMPARE(s.lines->sends, 1);
        QCOMPARE(s.notifier.boxes.first().text, QStringLiteral("Makse ebaõnnestus"));
        QCOMPARE(s.lines->table.rowCount(), 7);
        // From here the server holds back its answer to the list request, so the refill after the
        // import gets nothing to work with.
        s.link.server->run([](DevServer &server, Store &) { server.hold(Data::BillPayment20022ListType); });
        s.notifier.boxes.clear();
        s.dialog->sendPaymentsSlot();
        // One box more than the import error alone would give; the rows on screen must survive
        // both failures.
        QCOMPARE(s.notifier.boxes.size(), 2);
        QCOMPARE(s.lines->table.rowCount(), 7);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below
// it.
QTEST_MAIN(TestImport20022Dialog)
#include "tst_import20022dialog.moc"
