// A stored bill of 200 rows in the bill editor, from construction to its first paint, beside a
// bare QTreeView over a QStandardItemModel of the same rows, shown and painted, in the same run:
// each window shown, its posted events delivered and painted by the event loop, as the
// application's loop does, and destroyed.
// And one keystroke in the bill discount of a 200-row patient page to every total repainted,
// beside the bare view whose edit of one cell sums the rows into one label in a loop.

#include "bench/benchpaint.h"
#include "bench/benchtiming.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "data/records/bill.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>

namespace {

// Compares the bill editor with plain Qt widgets in two measurements over the same 200 rows. main
// first fills an in-memory database with small lookup tables, then times a stored bill's editor
// from construction to destruction beside a bare tree view. After that it keeps one editor and one
// bare window open and times single edits in each, up to the repaint. Both parts take their rows
// from bill() and show their windows through showAndPaint, whose count of unpainted windows
// decides the exit code at the end.
const int Rows = 200;
const int Runs = 15;

// Creates a table of text values with generated column names: three columns give code,desc1,desc2
// and the marks ?,?,?. The name goes into the SQL as it is, so it must be a plain identifier. A
// row shorter than the column count is padded with null strings, and cells beyond the count are
// ignored.
void table(const QString &name, int columns, const QList<QStringList> &rows)
{
    QStringList names;
    QStringList marks;
    for (int i = 0; i < columns; ++i) {
        names << (i == 0 ? QStringLiteral("code") : QStringLiteral("desc%1").arg(i));
        marks << QStringLiteral("?");
    }
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, names.join(QLatin1Char(','))));
    query.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(QLatin1Char(','))));
    for (const QStringList &row : rows) {
        for (int i = 0; i < columns; ++i)
            query.bindValue(i, row.value(i));
        query.exec();
    }
}

// The rows vary by index so that cells differ: row 5 has price 15, amount 3, multiplier 10%, 6
// March and tooth 16. Every fifth row, 40 in all, has the multiplier. The dates stay between the
// bill's start and close, 1 to 9 March.
Data::Bill bill()
{
    Data::Bill bill;
    bill.setBillId(501);
    bill.setType(Data::Bill::SalesBill);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setStatus(Data::BillStatus(501, 2));
    bill.setBillNo("24001");
    bill.setBillStarted(QDate(2024, 3, 1));
    bill.setBillClosed(QDate(2024, 3, 9));
    Data::Patient patient;
    patient.setCommonId(4);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm"));
    patient.setPatientCode("48001010005");
    bill.setPatient(patient);
    Data::BillRowList rows;
    for (int i = 0; i < Rows; ++i) {
        Data::BillRow row;
        row.setServiceCode(QByteArray::number(1000 + i));
        row.setServiceDesc(QStringLiteral("Teenus number %1").arg(i));
        row.setPrice(10 + i % 40);
        row.setAmount(1 + i % 3);
        row.setMultiplier2(i % 5 == 0 ? "10%" : "");
        row.setVisitDate(QDate(2024, 3, 1 + i % 9));
        row.setToothFormula(QByteArray::number(11 + i % 8));
        rows << row;
    }
    bill.setRows(rows);
    return bill;
}

// Windows the loop never painted: a figure without its first paint measures something else.
int unpainted = 0;

// The window shown as the application shows it, until painted (bench/benchpaint.h).
void showAndPaint(QWidget *window)
{
    if (!Bench::showAndPaint(window))
        ++unpainted;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept, which lets the figures be taken on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    // This becomes the default connection, which the queries in table() use without naming it, so
    // it must be open before the first call. The database starts empty on each run, so CREATE
    // TABLE meets no older table.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    table(QStringLiteral("appTypes"), 3, {{"1", "Esmane", "30"}, {"2", "Korduv", "20"}, {"33", "Täiskasvanu", "30"}});
    table(QStringLiteral("appProfiles"), 2, {{"A36", "Suukirurgia"}, {"A66", "Hambaravi"}, {"A67", "Proteetika"}});
    table(QStringLiteral("billDiscounts"), 4, {{"1", "1", "Pensionär", "10"}});
    table(QStringLiteral("billComments"), 2, {{"1", "Tasuda 14 päeva jooksul"}, {"2", "muu"}});
    table(QStringLiteral("billEndReason"), 2, {{"1", "Ravi lõpetatud"}});
    table(QStringLiteral("referredTypes"), 2, {{"1", "Konsultatsioon"}});
    table(QStringLiteral("appInsRegions"), 4, {{"1", "1", "Harju osakond", "01"}});
    table(QStringLiteral("RTA"), 5, {{"1", "source", "RA", "Ravikindlustus", "ALL"}});
    Model model;
    const Data::Bill stored = bill();

    // Warm up both paths once (fonts, styles, the form's icons).
    {
        BillDialog warm(Data::Appoint(), stored, false, false);
        showAndPaint(&warm);
    }
    // The dialog is destroyed when the lambda returns, so its teardown is part of the measured
    // time, as the view's is in bare.
    const auto editor = [&] {
        BillDialog dialog(Data::Appoint(), stored, false, false);
        dialog.resize(900, 900);
        showAndPaint(&dialog);
    };
    // The model is declared before the view, so the view goes first. Building the items and
    // formatting their texts is timed too, since the editor also has to build its rows.
    const auto bare = [&] {
        QStandardItemModel rows(0, 11);
        for (const Data::BillRow &row : stored.rows()) {
            QList<QStandardItem *> cells;
            // Empty items hold the second, fifth and last places, which keeps each text in its own
            // column of the 11.
            cells << new QStandardItem(QString::fromUtf8(row.toothFormula())) << new QStandardItem()
                  << new QStandardItem(QString::fromUtf8(row.serviceCode())) << new QStandardItem(row.serviceDesc())
                  << new QStandardItem() << new QStandardItem(QString::fromUtf8(row.multiplier2()))
                  << new QStandardItem(QString::number(row.price(), 'f', 2)) << new QStandardItem(QString::number(row.amount()))
                  << new QStandardItem(QString::number(row.discountedTotal(), 'f', 2))
                  << new QStandardItem(row.visitDate().toString(QStringLiteral("dd.MM.yyyy"))) << new QStandardItem();
            rows.appendRow(cells);
        }
        QTreeView view;
        view.setModel(&rows);
        view.resize(900, 900);
        showAndPaint(&view);
    };
    const QPair<double, double> times = Bench::medianInTurns(Runs, editor, bare);
    std::printf("%-60s %9.2f ms\n", "bill editor: stored 200-row bill, construction to first paint", times.first);
    std::printf("%-60s %9.2f ms\n", "bare QTreeView over a QStandardItemModel of the rows", times.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", times.first / times.second);

    // A discount keystroke on a new bill's patient page: the page's VAT, final sum and tab title.
    Data::Patient patient = stored.patient();
    patient.setFetchType(Data::Patient::FetchType(2));
    Data::Appoint visit(0, QDate(2024, 3, 1), patient);
    Data::Bill fresh;
    fresh.setType(Data::Bill::SalesBill);
    BillDialog typing(visit, fresh, true, false);
    // Each row is copied, because it gets a VAT rate that the stored bill must not carry; the bare
    // view below reads the stored rows again.
    for (Data::BillRow row : stored.rows()) {
        Data::StringMap parameters = row.parameters();
        parameters.insert(QStringLiteral("vatPercent"), QStringLiteral("0.22"));
        row.setParameters(parameters);
        typing.patientRows()->appendRow(row);
    }
    typing.patientRows()->recalcTotal();
    typing.resize(900, 900);
    // Only the current tab page is visible and painted, so the page with the discount must be in
    // front or the keystroke would be timed without its repaint.
    typing.form().billTab->setCurrentWidget(typing.form().tab_bill);
    showAndPaint(&typing);
    QLineEdit *discount = typing.form().patientDiscount;
    bool typed = false;
    // Types 5 and deletes it in turns, so the field goes from empty to 5 and back instead of
    // growing to 55, 555 and so on. The event is sent straight to the field, so the window needs
    // no focus.
    const auto keystroke = [&] {
        const int key = typed ? Qt::Key_Backspace : Qt::Key_5;
        const QString text = typed ? QString() : QStringLiteral("5");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(discount, &press);
        typed = !typed;
        // What changed is painted: the discount, the VAT, the final sum and the tab's title.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    // Declared before the window that shows it, so it outlives the view. The view and the label
    // belong to bareWindow.
    QStandardItemModel rows(0, 3);
    for (const Data::BillRow &row : stored.rows())
        rows.appendRow({new QStandardItem(row.serviceDesc()), new QStandardItem(QString::number(row.price(), 'f', 2)),
                        new QStandardItem(QString::number(row.amount()))});
    QWidget bareWindow;
    auto *layout = new QVBoxLayout(&bareWindow);
    auto *view = new QTreeView(&bareWindow);
    view->setModel(&rows);
    auto *total = new QLabel(&bareWindow);
    layout->addWidget(view);
    layout->addWidget(total);
    bareWindow.resize(900, 900);
    showAndPaint(&bareWindow);
    int edits = 0;
    const auto bareEdit = [&] {
        // The price flips between 11.00 and 10.00, starting with 11.00 because row 0 holds 10.00.
        // Setting an equal value would signal no change and leave nothing to repaint. Row 0 has
        // amount 1, so the sum moves by 1.00 and the label changes as well.
        rows.setData(rows.index(0, 1), QString::number(10 + (++edits % 2), 'f', 2));
        double sum = 0;
        for (int r = 0; r < rows.rowCount(); ++r)
            sum += rows.index(r, 1).data().toDouble() * rows.index(r, 2).data().toDouble();
        total->setText(QString::number(sum, 'f', 2));
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };
    // A single edit is much shorter than opening a window, so 60 runs of each are taken instead of
    // 15.
    const QPair<double, double> keys = Bench::medianInTurns(Runs * 4, keystroke, bareEdit);
    std::printf("%-60s %9.2f ms\n", "bill editor: discount keystroke, 200 rows, totals repainted", keys.first);
    std::printf("%-60s %9.2f ms\n", "bare QTreeView: one cell edited, a label summed in a loop", keys.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", keys.first / keys.second);
    // The figures are already printed by now; the exit code tells a caller not to rely on them.
    if (unpainted != 0) {
        std::fprintf(stderr, "%d windows were never painted: the figures are not of a first paint\n", unpainted);
        return 1;
    }
    return 0;
}
