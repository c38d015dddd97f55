// Matching 500 bank-statement lines to patients and unpaid bills, with the stand-in answering
// each bill query in 20 ms, beside 500 bare bill queries of the same references in the same run,
// five runs of each in turns.

#include "bench/benchtiming.h"
#include "client/src/cache/model.h"
#include "client/src/cache/workingtables.h"
#include "client/src/payors/import20022dialog.h"
#include "client/src/payors/statementlines.h"
#include "data/stream/requesttype.h"
#include "devserver/bills.h"
#include "tests/cache/cachetesthost.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStyledItemDelegate>

#include <cstdio>

namespace {

// Times the import dialog matching cached statement lines against the same number of bill queries
// sent straight over the socket. main fills bills_payment_20022 first, because Lines selects from
// it in its constructor and then registers itself through set(this); the dialog is handed no lines
// directly. Matches stay as pending edits in the table model, where main counts them and drops
// them between runs. If a counted run matches anything but half the lines, the program ends with 1
// and prints no ratio.
class Lines : public StatementLines
{
public:
    QSqlTableModel table;
    Lines()
    {
        table.setTable(QStringLiteral("bills_payment_20022"));
        table.setEditStrategy(QSqlTableModel::OnManualSubmit);
        table.setFilter(QStringLiteral("OK<>3"));
        table.select();
        set(this);
    }
    QSqlTableModel *model() override { return &table; }
    bool save() override { return table.submitAll(); }
    bool send(QString &) override { return false; }
    QAbstractItemDelegate *makeEditor(EditorColumn, QObject *parent) override { return new QStyledItemDelegate(parent); }
    void setBills(QAbstractItemDelegate *, const Data::BillList &, quint32) override {}
};

// reference(4) gives 10003 and reference(7) gives 97. Odd lines run from 91 to 9499, so none of
// them can equal 10003.
QString reference(int line)
{
    // Every other line finds the open demo bill; the rest find nothing.
    return line % 2 == 0 ? QStringLiteral("10003") : QStringLiteral("9%1").arg(line);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    CacheDatabase cache;
    LinkFixture link;
    link.addUser(9, QStringLiteral("tester"), QStringLiteral("zuvelo"), Data::User::ManagerLevel);
    link.server->run([](DevServer &server, Store &) {
        installBills(server);
        server.delay(Data::BillListType, 20);
    });
    if (!link.connect()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    link.socket->loginWithPassword(QStringLiteral("tester"), "zuvelo");
    // Waits for the login's outcome, so that neither side is timed before the socket is
    // authorized.
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    Model model;

    const int count = 500;
    WorkingTables::createBills20022Structure();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO bills_payment_20022 (OK, paymentId, ntryref, ref, payerIdCode, billId) "
                                  "VALUES (1, ?, ?, ?, '48001010005', 0)"));
    for (int line = 0; line < count; ++line) {
        insert.bindValue(0, line + 1);
        insert.bindValue(1, QStringLiteral("NTRY%1").arg(line));
        insert.bindValue(2, reference(line));
        insert.exec();
    }

    // The queries go out one after another, so at 20 ms an answer the 500 of them need at least 10
    // s.
    const auto bare = [&] {
        for (int line = 0; line < count; ++line) {
            Data::Request request(Data::BillListType, QString());
            request.setParameter(QStringLiteral("payor"), 1);
            request.setParameter(QStringLiteral("noRows"), true);
            request.setParameter(QStringLiteral("status"), 2);
            request.setParameter(QStringLiteral("refNo"), reference(line));
            link.socket->wait(request, 5000);
        }
    };

    // Declared before the dialog so that it is destroyed after it.
    Lines lines;
    Import20022Dialog dialog;
    dialog.show();
    // Counts the rows whose column 15 is nonzero. The model's data includes edits not yet
    // submitted, so matches show up here without a save.
    const auto matchedLines = [&] {
        int matched = 0;
        for (int row = 0; row < lines.table.rowCount(); ++row)
            matched += lines.table.index(row, 15).data(Qt::EditRole).toUInt() != 0;
        return matched;
    };
    // Untimed before each run: the dialog's run before it matched every line it could; the dialog
    // matches the lines as read, its matches of the run before (never saved) dropped.
    int turn = 0;
    QList<int> matched;
    const auto unmatched = [&] {
        // Even turns come before a dialog run, odd ones before a bare run: turn 0 reverts, turn 1
        // counts what the first dialog run matched, and so on. Swapping the dialog and bare
        // arguments of medianInTurns would break this pairing.
        if (turn++ % 2 == 1) {
            matched << matchedLines();
            return;
        }
        lines.table.revertAll();
    };
    const QPair<double, double> times = Bench::medianInTurns(5, unmatched, [&] { dialog.automagPatients(); }, bare);
    for (int lines : qAsConst(matched)) {
        if (lines != count / 2) {
            std::fprintf(stderr, "matched %d lines, not %d\n", lines, count / 2);
            return 1;
        }
    }
    const double matchMs = times.first, bareMs = times.second;
    std::printf("%-34s %8.0f ms   %-30s %8.0f ms   ratio %.2f (goal <= 1.2)\n", "matching 500 bank lines", matchMs,
                "500 bare bill queries", bareMs, matchMs / bareMs);
    return 0;
}
