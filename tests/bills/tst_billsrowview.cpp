/*
 * Drives BillsRowView as a user would: it opens cells, types codes and discounts, adds and deletes
 * rows, and compares column widths and drawn pixels. Each data row gets a new ModelFixture with a
 * small PriceList table, then a BillsRowModel and a view over it, whose editors are found through
 * the cell they lie on. Two flags on the test object stand for the session's facts, and the view
 * reads them through callbacks. Settings and flags have to be in place before the view is made or
 * used.
 */
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/billsrowview.h"
#include "client/src/bills/priceentry.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/layoutcheck.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

namespace {

Data::BillRow coded(const QByteArray &code, double price = 10)
{
    Data::BillRow row;
    row.setServiceCode(code);
    row.setPrice(price);
    row.setAmount(1);
    return row;
}

// A header font small enough for every title to fit the widths chosen for the columns' values.
QFont fittingTitles()
{
    QFont font;
    font.setPixelSize(8);
    return font;
}

} // namespace

class TestBillsRowView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> fixture;
    // Read through the callbacks given in initTestCase(), so a change takes effect at the view's
    // next question; init() puts both back to these values.
    bool specialtyMode = false;
    bool estonianFirm = true;

    // Visit 77 on 9 March 2024 is what addRow() later looks for in a new row. The model must
    // outlive the view it is set on, so tests declare it first.
    std::unique_ptr<BillsRowModel> model(int kind, const Data::BillRowList &rows, const QByteArray &profile = QByteArray())
    {
        Data::Appoint appoint(77, Data::Patient());
        appoint.setAppDate(QDate(2024, 3, 9));
        appoint.setAppProfile(profile);
        auto m = std::make_unique<BillsRowModel>(appoint, 2, kind, rows, false);
        new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, m.get());
        return m;
    }

    // Tells whether the view lets a cell be edited, by trying it. An editor that did open is
    // closed and the current cell cleared, so one test can ask about several cells in turn.
    static bool opens(BillsRowView &view, int row, int column)
    {
        const QModelIndex cell = view.model()->index(row, column);
        view.edit(cell);
        const bool open = view.indexWidget(cell) != nullptr;
        if (open)
            view.closePersistentEditor(cell);
        view.setCurrentIndex(QModelIndex());
        return open;
    }

    // Null when the cell has no editor, and also when its editor is another kind of widget, such
    // as the quantity's number box.
    static QLineEdit *editorAt(BillsRowView &view, int row, int column)
    {
        return qobject_cast<QLineEdit *>(view.indexWidget(view.model()->index(row, column)));
    }

private slots:
    void initTestCase()
    {
        // The lambdas capture this and are kept beyond this call; they return the flags' values at
        // the time of asking, not those of now.
        BillsRowView::setSessionFacts([this] { return specialtyMode; }, [this] { return estonianFirm; });
    }
    void init()
    {
        Data::registerTypes();
        fixture = std::make_unique<ModelFixture>();
        QSqlQuery query;
        // CREATE TABLE fails if the table exists, so a new fixture has to start from a database
        // without it. The one code in it, 7001, is the known code of the tests below.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE PriceList (code TEXT, deleted INT, name TEXT, cat INT, subCat INT, "
                                          "type INT, sideCount INT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO PriceList VALUES ('7001', 0, 'Kontroll', 1, 1, 1, 0)")));
        specialtyMode = false;
        estonianFirm = true;
    }
    void cleanup() { fixture.reset(); }

    void cashPriceEditing_data()
    {
        QTest::addColumn<bool>("editAmount");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("opens");
        QTest::newRow("listed code") << true << QByteArray("7001") << true;
        // The setting holds "7001,7005" and the code is looked for in that text as a whole, so
        // "700" is found. An empty code is part of any text and opens as well.
        QTest::newRow("substring of the list") << true << QByteArray("700") << true;
        QTest::newRow("unlisted code") << true << QByteArray("7002") << false;
        QTest::newRow("no code") << true << QByteArray() << true;
        // Without the first setting the list does not matter, and a code outside it can be priced.
        QTest::newRow("setting off") << false << QByteArray("7002") << true;
    }
    void cashPriceEditing()
    {
        QFETCH(bool, editAmount);
        QFETCH(QByteArray, code);
        fixture->host.firmSettings.insert("Bills/billEditAmount", editAmount);
        fixture->host.firmSettings.insert("Bills/billEditCodes", QStringLiteral("7001,7005"));
        auto m = model(1, {coded(code)});
        BillsRowView view;
        view.setRowModel(m.get());
        view.show();
        QTEST(opens(view, 0, 6), "opens");
    }

    void fundPriceEditing_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("opens");
        QTest::newRow("5999") << QByteArray("5999") << QByteArray("S01") << true;
        QTest::newRow("other code") << QByteArray("7001") << QByteArray("S01") << false;
        // Under profile V99 the price opens for a code that stays closed under S01; 5999 needs no
        // such profile.
        QTest::newRow("profile V99") << QByteArray("7001") << QByteArray("V99") << true;
    }
    void fundPriceEditing()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, profile);
        auto m = model(0, {coded(code)}, profile);
        BillsRowView view;
        view.setRowModel(m.get());
        view.show();
        QTEST(opens(view, 0, 6), "opens");
        QVERIFY(!opens(view, 0, 5)); // the Fund coefficient comes from the price lists
    }

    // A code picked in the price list's popup of the description column becomes the row's code.
    void pickedCodeFillsTheRow()
    {
        registerPriceEntry();
        auto m = model(1, {coded(QByteArray())});
        BillsRowView view;
        view.setRowModel(m.get());
        view.show();
        auto *prices = qobject_cast<PriceListItemDelegate *>(view.itemDelegateForColumn(3));
        // The factory is static and would outlast this view. It is emptied before the first check,
        // since a failing QVERIFY returns at once and would skip it.
        BillsRowView::setCodeEditorFactory({});
        QVERIFY(prices);
        view.edit(m->index(0, 3));
        // The signal carries a code but no row: the row under edit, opened just before, is the one
        // that gets it.
        emit prices->codeSelected(QStringLiteral("7001"));
        QCOMPARE(m->index(0, 2).data(Qt::EditRole).toString(), QStringLiteral("7001"));
    }

    void codeChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("openColumn");
        // The code is stored in either case. What differs is where editing goes on: 9999 is not in
        // PriceList and stays in column 2, while 7001 leads to the quantity in column 7.
        QTest::newRow("unknown code keeps the code editor") << "9999" << 2;
        QTest::newRow("known code moves to the quantity") << "7001" << 7;
    }
    void codeChecked()
    {
        QFETCH(QString, typed);
        QFETCH(int, openColumn);
        auto m = model(1, {coded("")});
        BillsRowView view;
        view.setRowModel(m.get());
        // Neither trigger reacts to a change of the current cell, so the editor that appears after
        // Return is opened by the view's own code.
        view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.edit(m->index(0, 2));
        QLineEdit *editor = editorAt(view, 0, 2);
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The quantity's editor is a number box, the code's a line edit.
        QTRY_VERIFY(view.indexWidget(m->index(0, openColumn)) && view.indexWidget(m->index(0, openColumn)) != editor);
        QCOMPARE(QString::fromUtf8(m->rows().at(0).serviceCode()), typed);
    }

    void cashDiscountClosesWhateverItSays()
    {
        auto m = model(1, {coded("7001")});
        BillsRowView view;
        view.setRowModel(m.get());
        view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // On a cash bill the discount closes whatever it says.
        view.edit(m->index(0, 5));
        QLineEdit *editor = editorAt(view, 0, 5);
        QVERIFY(editor);
        // More than the row's price of 10, yet it is stored as typed and the editor does not come
        // back.
        editor->setText(QStringLiteral("150"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m->rows().at(0).multiplier2(), QByteArray("150"));
        QVERIFY(!editorAt(view, 0, 5));
    }

    void addRow_data()
    {
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<bool>("estonian");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("openRow");
        QTest::newRow("adds a row") << Data::BillRowList{coded("7001")} << false << true << 2 << 1;
        // An empty code in the last row is finished first: the count stays 2 and that row's code
        // opens again.
        QTest::newRow("re-opens an empty code") << Data::BillRowList{coded("7001"), coded("")} << false << true << 2 << 1;
        // No row is added here; the row with code 5 opens instead. The two rows below lift this,
        // one through specialty mode and the other through a firm outside Estonia.
        QTest::newRow("code 5 blocks in Estonia") << Data::BillRowList{coded("5"), coded("7001")} << false << true << 2 << 0;
        QTest::newRow("code 5 in specialty mode") << Data::BillRowList{coded("5")} << true << true << 2 << 1;
        QTest::newRow("code 5 outside Estonia") << Data::BillRowList{coded("5")} << false << false << 2 << 1;
    }
    void addRow()
    {
        QFETCH(Data::BillRowList, rows);
        QFETCH(bool, specialties);
        QFETCH(bool, estonian);
        QFETCH(int, openRow);
        specialtyMode = specialties;
        estonianFirm = estonian;
        auto m = model(0, rows);
        BillsRowView view;
        view.setRowModel(m.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.addRow();
        QTEST(m->rowCount(), "rowCount");
        const int column = specialties ? 3 : 2;
        // In specialty mode an editor in column 3 is accepted as well as one in column 2;
        // otherwise both halves ask about column 2.
        QVERIFY(editorAt(view, openRow, 2) || editorAt(view, openRow, column));
        // Only where a row was added is the last one new; it takes its date and visit number from
        // the model's visit.
        if (m->rowCount() > rows.size()) {
            QCOMPARE(m->rows().last().visitDate(), QDate(2024, 3, 9));
            QCOMPARE(m->rows().last().visitID(), QByteArray("77"));
        }
    }

    void deleteRemovesFirstSelected()
    {
        auto m = model(1, {coded("A"), coded("B"), coded("C")});
        BillsRowView view;
        view.setRowModel(m.get());
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.deleteRow(); // nothing selected
        QCOMPARE(m->rowCount(), 3);
        // The rows are selected without making either of them current, so deletion has to go by
        // the selection. Of B and C only B, the upper one, may go.
        view.selectionModel()->select(m->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.deleteRow();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->rows().at(1).serviceCode(), QByteArray("C"));
    }

    void setCodeNeedsAnEdit()
    {
        auto m = model(1, {coded("")});
        BillsRowView view;
        view.setRowModel(m.get());
        // With no cell under edit there is no row to fill, and the call must change nothing. The
        // same call works once column 3 is being edited.
        view.setCode(QStringLiteral("7001"));
        QCOMPARE(m->rows().at(0).serviceCode(), QByteArray());
        view.show();
        view.edit(m->index(0, 3));
        view.setCode(QStringLiteral("7001"));
        QCOMPARE(m->rows().at(0).serviceCode(), QByteArray("7001"));
    }

    void layout()
    {
        fixture->host.firmSettings.insert("Bills/cashTooth", true);
        Data::Appoint appoint;
        BillsRowModel sales(appoint, 2, 1, {}, true);
        BillsRowView view;
        // Has to come before setRowModel(): the widths are compared without showing the view, so
        // they are settled by that call, and a wide title would enlarge them.
        view.header()->setFont(fittingTitles());
        view.setRowModel(&sales);
        // Goods hide column 0 although the tooth setting is on; a cash bill with the same setting
        // shows it, as shownColumns() has it.
        QVERIFY(view.isColumnHidden(0));
        QVERIFY(view.isColumnHidden(9));
        QVERIFY(view.isColumnHidden(4));
        QCOMPARE(view.columnWidth(5), 100);
        auto fund = model(0, {});
        BillsRowView fundView;
        fundView.header()->setFont(fittingTitles());
        fundView.setRowModel(fund.get());
        QVERIFY(!fundView.isColumnHidden(0));
        QVERIFY(!fundView.isColumnHidden(9));
        QCOMPARE(fundView.columnWidth(0), 90);
    }

    // Every column's width, or "-" when hidden, of a view shown 700 pixels wide in a header font
    // whose titles fit the widths chosen for the values: how the view sets its columns up may
    // change, what the user sees may not.
    void shownColumns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sales");
        QTest::addColumn<bool>("rowDoctor");
        QTest::addColumn<QString>("columns");
        // One entry per model column, starting at column 0. The widths add up to 698 in each data
        // row, and column 3 takes what the others leave: showing column 4 at 100 brings it from
        // 278 down to 178.
        QTest::newRow("Fund") << 0 << false << false << "90 30 50 278 - 40 50 40 50 70";
        QTest::newRow("Fund, row doctors") << 0 << false << true << "90 30 50 178 100 40 50 40 50 70";
        QTest::newRow("cash") << 1 << false << false << "100 - 50 308 - 100 50 40 50 -";
        QTest::newRow("cash, row doctors") << 1 << false << true << "100 - 50 208 100 100 50 40 50 -";
        QTest::newRow("goods") << 1 << true << false << "- - 50 408 - 100 50 40 50 -";
    }
    void shownColumns()
    {
        QFETCH(int, kind);
        QFETCH(bool, sales);
        QFETCH(bool, rowDoctor);
        QFETCH(QString, columns);
        fixture->host.firmSettings.insert("Bills/cashTooth", true);
        fixture->host.firmSettings.insert("Bills/rowDoctor", rowDoctor);
        Data::Appoint appoint;
        BillsRowModel rows(appoint, 2, kind, {coded("7001")}, sales);
        BillsRowView view;
        view.header()->setFont(fittingTitles());
        view.setRowModel(&rows);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QStringList shown;
        for (int column = 0; column < rows.columnCount(); ++column)
            shown << (view.isColumnHidden(column) ? QStringLiteral("-") : QString::number(view.columnWidth(column)));
        QCOMPARE(shown.join(QLatin1Char(' ')), columns);
    }

    // A title wider than the width chosen for its column's values widens the column, also in the
    // bold face of the current column's title: "Soodustus EUR/%" never runs into "Hind".
    void titlesFitTheirSections_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sales");
        QTest::newRow("Fund") << 0 << false;
        QTest::newRow("cash") << 1 << false;
        QTest::newRow("goods") << 1 << true;
    }
    void titlesFitTheirSections()
    {
        QFETCH(int, kind);
        QFETCH(bool, sales);
        fixture->host.firmSettings.insert("Bills/cashTooth", true);
        fixture->host.firmSettings.insert("Bills/rowDoctor", true);
        Data::Appoint appoint;
        BillsRowModel rows(appoint, 2, kind, {coded("7001")}, sales);
        BillsRowView view;
        // The header keeps its normal font here, unlike in shownColumns(), so that titles wider
        // than their values do occur.
        view.setRowModel(&rows);
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The description takes what the others leave.
        const QString cut = LayoutCheck::cutTitles(view.header(), {3});
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        int checked = 0;
        for (int column = 0; column < rows.columnCount(); ++column)
            checked += !view.isColumnHidden(column) && column != 3;
        // Guards against passing with nothing looked at: if most columns were hidden, no title
        // could be cut.
        QVERIFY(checked >= 5);
    }

    // The rows are laid out at the first row's height: a view that measures every row draws the
    // same pixels over rows of every kind the bill holds.
    void rowHeights_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Fund") << 0;
        QTest::newRow("cash") << 1;
    }
    void rowHeights()
    {
        QFETCH(int, kind);
        fixture->host.firmSettings.insert("Bills/cashTooth", true);
        fixture->host.firmSettings.insert("Bills/rowDoctor", true);
        Data::BillRowList rows;
        for (int i = 0; i < 30; ++i) {
            // The differing remainders mix the cases: no code at rows 3, 10, 17 and so on, a
            // negative price at 4, 9, 14, a long description at 1, 5, 9. Rows with various
            // combinations of them thus stand in view together.
            Data::BillRow row = coded(i % 7 == 3 ? QByteArray() : QByteArray::number(7001 + i), i % 5 == 4 ? -12.5 : 10 + i);
            row.setServiceDesc(i % 4 == 1 ? QStringLiteral("Hamba ekstraktsioon koos luu eemaldamise ja õmblemisega, "
                                                           "lõualuu alumine tagumine piirkond")
                                          : QStringLiteral("Kontroll %1").arg(i));
            row.setMultiplier2(i % 3 == 0 ? "10%" : "");
            row.setToothFormula(i % 2 ? "36" : "");
            row.setVisitDate(QDate(2024, 3, 1 + i % 9));
            rows << row;
        }
        auto m = model(kind, rows);
        // Each call makes a view of its own with the same size and current cell, so the two
        // pictures can differ only through the row heights.
        const auto grab = [&](bool measured) {
            BillsRowView view;
            view.setRowModel(m.get());
            if (measured)
                view.setUniformRowHeights(false);
            view.resize(700, 400);
            view.show();
            view.setCurrentIndex(m->index(2, 3));
            return view.grab().toImage();
        };
        const QImage measured = grab(true);
        QCOMPARE(grab(false), measured);
    }
};

QTEST_MAIN(TestBillsRowView)
#include "tst_billsrowview.moc"
