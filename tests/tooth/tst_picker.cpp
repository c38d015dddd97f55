// The picker of a visit's work codes and materials: what is chosen, what it costs and what the
// Fund pays of it, the pages it follows from the patient's benefits and the quantity menu.

#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/notifier.h"
#include "client/src/tooth/workmaterialsview.h"
#include "tests/bills/billshost.h"
#include "tests/bills/pricefixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeView>
#include <QtTest>

namespace {

// Favourites sent while no server listens are refused: their warning is only counted.
class CountingNotifier : public Notifier
{
public:
    QStringList texts;
    void show(Kind, QWidget *, const QString &, const QString &text) override { texts << text; }
};

// Members are built in the order they are declared, so the notifier and the cache exist before the
// host, and the host before the socket that is given its address. Tests declare a Fixture ahead of
// their views, which makes the views go first at the end of the test.
struct Fixture
{
    CountingNotifier notifier;
    CacheDatabase cache;
    BillsHost host;
    Socket socket{&host};
    std::unique_ptr<Model> model{new Model};

    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the notifier it names still exists.
    ~Fixture() { Notifier::setInstance(nullptr); }
    Fixture()
    {
        // Registered ahead of all other setup, so that a message raised from here on lands in
        // texts.
        Notifier::setInstance(&notifier);
        // The same day as the default visit date of pickerVisit, so a visit made without a date
        // falls on the server's day.
        host.serverTime = QDateTime(QDate(2025, 5, 5), QTime(12, 0));
        Data::Clinic clinic;
        clinic.setId(5);
        host.currentClinic = clinic;
        PriceFixture::createTables();
        PriceFixture::master(1, QDate(2020, 1, 1), QStringLiteral("1"));
        // Work types: 1 treatment with its sub-type 3, 2 prosthetics.
        QSqlQuery query;
        // A Fixture is built anew for every data row, so a table already standing under this name
        // is removed before it is filled.
        query.exec(QStringLiteral("DROP TABLE IF EXISTS visitTypes"));
        ModelFixture::codeTable(QStringLiteral("visitTypes"), 5,
                                {{"1", "Ravi", "", "1", "0", "0"},
                                 {"2", "Proteesid", "", "2", "0", "0"},
                                 {"3", "Täidised", "", "3", "0", "1"}});
        PriceFixture::code(1, 2, 1, QStringLiteral("0"), QStringLiteral("Ravi"));
        // 7010 a benefit code (HKType bit 2), 7020 free care only, 8000 an ordinary Fund code,
        // 9100 the Fund's prosthetics code behind the clinic's P100.
        PriceFixture::code(1, 2, 1, QStringLiteral("7010"), QStringLiteral("Plomm"), 2);
        PriceFixture::code(1, 2, 1, QStringLiteral("7020"), QStringLiteral("Juur"), 1);
        PriceFixture::code(1, 2, 1, QStringLiteral("8000"), QStringLiteral("Hambakivi"), 8);
        PriceFixture::code(1, 2, 1, QStringLiteral("9100"), QStringLiteral("Proteesi hüvitis"), 5);
        PriceFixture::code(10, 2, 1, QStringLiteral("P100"), QStringLiteral("Kroon"), 0, QStringLiteral("9100"));
        // Each Fund code costs 10, which is where the round sums of the selection tests come from:
        // two chosen codes make 20.00.
        for (const char *code : {"7010", "7020", "8000", "9100"})
            PriceFixture::price(1, QString::fromLatin1(code), 0, 10);
        PriceFixture::price(0, QStringLiteral("P100"), 5, 150);
        // These three links give work type 1 its three listed rows; the row counts of 3 in the
        // tests depend on them.
        for (const char *code : {"7010", "7020", "8000"})
            PriceFixture::link(QString::fromLatin1(code), 1);
        PriceFixture::link(QStringLiteral("P100"), 2);
        PriceFixture::link(QStringLiteral("9100"), 2);
        // The columns must hold what the picker writes when a favourite is added: quantityMenu
        // counts the new row by alias and typeId 43, the same typeId as the favourite seeded
        // below.
        query.exec(QStringLiteral(
            "CREATE TEMPORARY TABLE IF NOT EXISTS favoriteList (localId INTEGER PRIMARY KEY AUTOINCREMENT, "
            "id INTEGER UNSIGNED, typeId UTINYINT(4) NOT NULL, alias VARCHAR(31) NULL, text VARCHAR(255) NOT NULL, "
            "forder USMALLINT(6) NOT NULL DEFAULT 0, altered TINYINT(1) NOT NULL DEFAULT 0)"));
        query.exec(QStringLiteral("INSERT INTO favoriteList(id,typeId,alias,text) VALUES(1,43,'8000','Hambakivi')"));
        // Both materials are filed under work type 1, so its material list has two rows. The
        // descriptions are chosen so that the listed order differs from the order of insertion.
        for (const char *sql :
             {"CREATE TEMPORARY TABLE Materials (`id` INTEGER, `code` VARCHAR(255), `description` VARCHAR(64), "
              "`alias` VARCHAR(64), `rate` CHAR(8), `unit` CHAR(5), `isCito` INTEGER NOT NULL)",
              "CREATE TEMPORARY TABLE Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))",
              "DROP TABLE IF EXISTS materialUnits", "CREATE TABLE materialUnits (code CHAR(5), desc2 CHAR(30))",
              "INSERT INTO Materials VALUES (1, 'M1', 'Komposiit', '', '1', '', 0), (2, 'M2', 'Anesteetikum', '', '1', '', 0)",
              "INSERT INTO Materials_byVisitType VALUES (1, 'M1'), (1, 'M2')"})
            query.exec(QString::fromLatin1(sql));
    }
};

// Makes a visit for a patient who has completed the given number of years. The extra day back puts
// the birthday behind today: with age 40 the patient was born 40 years and one day ago, so the age
// does not hang on the birthday itself.
Data::Appoint pickerVisit(const QByteArray &profile = "A36", quint8 type = 1, int age = 40, const QDate &date = QDate(2025, 5, 5))
{
    Data::Patient patient;
    patient.setCountry(49);
    patient.setEst(true);
    patient.setBirthDate(Data::Patient::today().addYears(-age).addDays(-1));
    Data::Appoint appoint(77, date, patient);
    appoint.setAppProfile(profile);
    appoint.setAppType(type);
    return appoint;
}

// Builds a bill row by hand, so price and amount need not agree with the tables. The discount is
// text: "10%" is a share of the price, a bare "5" an amount of money, and empty means none.
Data::BillRow row(const QByteArray &code, double price, double amount = 1.0, const QByteArray &discount = QByteArray())
{
    Data::BillRow r;
    r.setServiceCode(code);
    r.setPrice(price);
    r.setAmount(amount);
    r.setMultiplier2(discount);
    return r;
}

// Looks a code up by the text of column 0 and gives an invalid index when the list does not show
// it, as under a filter. Look the row up again after each change of filter or page, since row
// numbers shift and old indexes no longer hold.
QModelIndex pickerRowOf(QTreeView *view, const QByteArray &code)
{
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString().toUtf8() == code)
            return view->model()->index(r, 0);
    }
    return QModelIndex();
}

// Goes straight to the selection model and so passes by the mouse handling, which
// eachClickTogglesARow covers. The Rows flag selects every column of the row at once, yet the
// picker must count the code once.
void toggle(QTreeView *view, const QByteArray &code)
{
    const QModelIndex index = pickerRowOf(view, code);
    QVERIFY(index.isValid());
    view->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Lists the codes filed under one work type in the order the view holds them, whether or not the
// list shows them now. A code stored in two rows appears twice, and a type with nothing chosen
// gives an empty list.
QStringList chosen(WorkMaterialsView &view, quint8 type)
{
    QStringList list;
    for (const Data::BillRow &r : view.codes().value(type))
        list << QString::fromUtf8(r.serviceCode());
    return list;
}

} // namespace

class TestPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }
    // The menu hook is static and outlives a single view. The one set in quantityMenu refers to
    // local variables of that test, so it is taken away after every test function, also after a
    // failed one.
    void cleanup() { WorkMaterialsView::setMenuRun(nullptr); }

    // Each row gives the limits handed to HKlimit, where -1 stands for no limit given, and the
    // texts of the three sum fields. Patient and Fund always add up to the total, so a rounding
    // that favours one is taken from the other.
    void sums_data()
    {
        QTest::addColumn<QByteArray>("amountType");
        QTest::addColumn<double>("ravi");
        QTest::addColumn<double>("prot");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<Data::BillRowList>("rows");
        QTest::addColumn<QStringList>("expected"); // total, patient, Fund
        QTest::addColumn<bool>("red");
        const QDate day(2025, 5, 5);
        // Half of 33.33 is 16.665; the Fund's part goes up to 16.67 and the patient pays the
        // remaining 16.66.
        QTest::newRow("TAVA half rounded up") << QByteArray("TAVA") << 100.0 << -1.0 << day
                                               << Data::BillRowList{row("7010", 33.33)}
                                               << QStringList{"33.33", "16.66", "16.67"} << false;
        // Half of 1022 cents is exactly 511, so rounding up must not add a cent because of an
        // inexact floating point product.
        QTest::newRow("exact half, no extra cent") << QByteArray("TAVA") << 100.0 << -1.0 << day
                                                   << Data::BillRowList{row("7010", 10.22)}
                                                   << QStringList{"10.22", "5.11", "5.11"} << false;
        // The visit's date picks the rate: on the last day of 2023 it is 0.85, so 20.00 gives
        // 17.00. The next row, one day later, uses 0.875 and gives 17.50.
        QTest::newRow("KORGE before 2024") << QByteArray("KORGE") << 100.0 << -1.0 << QDate(2023, 12, 31)
                                           << Data::BillRowList{row("7010", 20)}
                                           << QStringList{"20.00", "3.00", "17.00"} << false;
        QTest::newRow("KORGE from 2024") << QByteArray("KORGE") << 100.0 << -1.0 << QDate(2024, 1, 1)
                                         << Data::BillRowList{row("7010", 20)}
                                         << QStringList{"20.00", "2.50", "17.50"} << false;
        // 10.04 times 0.85 is 8.534. Rounding to the nearest cent would give 8.53, so 8.54 shows
        // that the share goes up.
        QTest::newRow("KORGE 0.85 up") << QByteArray("KORGE") << 100.0 << -1.0 << QDate(2023, 6, 1)
                                       << Data::BillRowList{row("7010", 10.04)}
                                       << QStringList{"10.04", "1.50", "8.54"} << false;
        // The half of 7010 would be 16.67, but only 10.00 of the benefit is left. Code 8000 earns
        // no share, so the patient pays 34.33 less 10.00, and the Fund's field turns red because
        // the limit cut the share.
        QTest::newRow("benefit cap") << QByteArray("TAVA") << 10.0 << -1.0 << day
                                     << Data::BillRowList{row("7010", 33.33), row("8000", 1)}
                                     << QStringList{"34.33", "24.33", "10.00"} << true;
        // With a limit of 0 there is no share to cut, so the field stays in its usual colour,
        // unlike in the row above.
        QTest::newRow("no benefit left, no share") << QByteArray("TAVA") << 0.0 << -1.0 << day
                                                   << Data::BillRowList{row("7010", 33.33)}
                                                   << QStringList{"33.33", "33.33", "0.00"} << false;
        // Prosthetics are paid in full up to their own limit, not by half: of 150 the Fund pays
        // 120 and the patient 30. The treatment limit of 100 plays no part.
        QTest::newRow("prosthetics cap") << QByteArray("TAVA") << 100.0 << 120.0 << day
                                         << Data::BillRowList{row("P100", 150)}
                                         << QStringList{"150.00", "30.00", "120.00"} << true;
        QTest::newRow("prosthetics within") << QByteArray("TAVA") << 100.0 << 500.0 << day
                                            << Data::BillRowList{row("P100", 75, 2)}
                                            << QStringList{"150.00", "0.00", "150.00"} << false;
        // For free care the Fund pays 7020 whole and nothing of 8000, even though no limit is
        // given.
        QTest::newRow("free care") << QByteArray("TASUTA") << -1.0 << -1.0 << day
                                   << Data::BillRowList{row("7020", 12), row("8000", 5)}
                                   << QStringList{"17.00", "5.00", "12.00"} << false;
        // Both kinds of discount bring 50 down to 45: ten per cent of it in the first row, 5 off
        // in the second.
        QTest::newRow("discounts") << QByteArray("other") << -1.0 << -1.0 << day
                                   << Data::BillRowList{row("8000", 50, 1, "10%"), row("8000", 50, 1, "5")}
                                   << QStringList{"90.00", "90.00", "0.00"} << false;
        // The discount comes off the unit price: 5 less 7 is below zero and counts as 0, twice.
        // Taken once from the row's 10 it would leave 3.00.
        QTest::newRow("discount never pays out") << QByteArray("other") << -1.0 << -1.0 << day
                                                 << Data::BillRowList{row("8000", 5, 2, "7")}
                                                 << QStringList{"0.00", "0.00", "0.00"} << false;
    }
    void sums()
    {
        QFETCH(QByteArray, amountType);
        QFETCH(double, ravi);
        QFETCH(double, prot);
        QFETCH(QDate, date);
        QFETCH(Data::BillRowList, rows);
        QFETCH(QStringList, expected);
        QFETCH(bool, red);
        Fixture f;
        WorkMaterialsView view;
        view.setAppoint(pickerVisit("A1", 1, 40, date));
        // The limits must follow the visit, because a view without a visit ignores them;
        // limitsChoosePage checks this.
        view.HKlimit(ravi, prot, amountType);
        // Rows of one code share one quantity: file them under types of their own.
        QHash<quint8, Data::BillRowList> codes;
        // The first row goes under type 10, the second under 11. Neither is the type on show, so
        // the expected totals also prove that the sums cover every work type held.
        for (int i = 0; i < rows.size(); ++i)
            codes[quint8(10 + i)] << rows.at(i);
        view.setCodes(codes);
        QCOMPARE((QStringList{view.sumEdit(0)->text(), view.sumEdit(1)->text(), view.sumEdit(2)->text()}), expected);
        // The colour is found by plain text search, so the view's style sheet must spell it
        // exactly so, without a space after the colon.
        QCOMPARE(view.sumEdit(2)->styleSheet().contains(QLatin1String("color:red")), red);
    }

    // Compares the share with the product at each rate. The bounds demand rounding up to a whole
    // cent: at least the product and less than one cent above it, so 1 cent at half gives 1.
    void shareIsExactOnCents()
    {
        // Every cent amount up to 100 euros at every rate: never more than the exact product.
        for (qint64 cents = 1; cents <= 10000; ++cents) {
            for (const char *type : {"TAVA", "KORGE"}) {
                for (const QDate &date : {QDate(2023, 1, 1), QDate(2024, 1, 1)}) {
                    // The function works in whole cents and returns whole cents, which keeps the
                    // result free of the errors of decimal fractions in doubles.
                    const qint64 share = WorkMaterialsView::benefitShareCents(cents, type, date);
                    // The date matters for KORGE only; TAVA is a half in both years. The small
                    // allowance in the check below absorbs the inexactness of this double, not of
                    // the share.
                    const double exact = double(cents)
                                         * (qstrcmp(type, "TAVA") == 0 ? 0.5 : date.year() >= 2024 ? 0.875 : 0.85);
                    QVERIFY2(share >= exact - 1e-6 && share < exact + 1, qPrintable(QString::number(cents)));
                }
            }
        }
        // A type without a rate gives -1, which is a mark and not an amount: callers must tell it
        // from a share of 0. An invalid date, in the next check, counts as before 2024, so 2000
        // cents give 1700.
        QCOMPARE(WorkMaterialsView::benefitShareCents(500, "TASUTA", QDate()), qint64(-1));
        QCOMPARE(WorkMaterialsView::benefitShareCents(2000, "KORGE", QDate()), qint64(1700));
    }

    // One view goes through all the steps, and each step builds on the choice the one before it
    // left, so a step cannot be moved or dropped without reworking those after it.
    void selectionFiltersAndQuantities()
    {
        Fixture f;
        WorkMaterialsView view;
        view.resize(900, 400);
        view.setAppoint(pickerVisit());
        QCOMPARE(view.page(), 0);
        QCOMPARE(view.currentWorkType(), quint8(1));
        QTreeView *codes = view.codesView();
        QCOMPARE(codes->model()->rowCount(), 3);
        // Set up after the visit, so it records only the changes made by the selections below.
        QSignalSpy groups(&view, &WorkMaterialsView::visitCodesGroupChanged);

        // A whole row selected counts once.
        toggle(codes, "7010");
        QCOMPARE(chosen(view, 1), QStringList{"7010"});
        // Argument 1 of the signal names the chosen code; argument 2, checked further down, names
        // codes taken away.
        QCOMPARE(groups.last().at(1).toStringList(), QStringList{"7010"});
        toggle(codes, "8000");
        QCOMPARE(view.sumEdit(0)->text(), QStringLiteral("20.00"));

        // A filter that hides chosen rows keeps them and their sums; shown again, they are selected.
        view.filterEdit()->setText(QStringLiteral("juur"));
        // The typed "juur" is lower case while the description is "Juur", so the filter looks at
        // descriptions and ignores case. Only 7020 is left, and neither chosen code is listed.
        QCOMPARE(codes->model()->rowCount(), 1);
        QCOMPARE(chosen(view, 1), (QStringList{"7010", "8000"}));
        QCOMPARE(view.sumEdit(0)->text(), QStringLiteral("20.00"));
        view.filterEdit()->clear();
        QCOMPARE(codes->model()->rowCount(), 3);
        QVERIFY(codes->selectionModel()->isRowSelected(pickerRowOf(codes, "7010").row(), QModelIndex()));
        // Selecting a chosen row again adds nothing.
        codes->selectionModel()->select(pickerRowOf(codes, "7010"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Each change of the filter rebuilds the list and selects the chosen rows again. That must
        // not pass for a new choice, or the codes would be stored twice.
        view.filterEdit()->setText(QStringLiteral("7"));
        view.filterEdit()->clear();
        QCOMPARE(chosen(view, 1), (QStringList{"7010", "8000"}));

        // Only favourites: chosen codes stay listed besides the favourite 8000.
        toggle(codes, "8000");
        // With 8000 just deselected, the list must hold one code for each reason: 7010 is chosen
        // but no favourite, 8000 a favourite but not chosen. 7020 is neither and drops out.
        view.favouritesOnlyBox()->click();
        QStringList listed;
        for (int r = 0; r < codes->model()->rowCount(); ++r)
            listed << codes->model()->index(r, 0).data().toString();
        QCOMPARE(listed, (QStringList{"7010", "8000"}));
        QVERIFY(codes->selectionModel()->isRowSelected(pickerRowOf(codes, "7010").row(), QModelIndex()));
        view.favouritesOnlyBox()->click();
        QCOMPARE(codes->model()->rowCount(), 3);

        // Deselecting removes every row of the code.
        QHash<quint8, Data::BillRowList> stored;
        // Code 7010 is stored in two rows but listed once, so one deselection has to remove both
        // and leave 7020 alone.
        stored[1] = Data::BillRowList{row("7010", 10), row("7010", 10), row("7020", 10)};
        view.setCodes(stored);
        QVERIFY(codes->selectionModel()->isRowSelected(pickerRowOf(codes, "7020").row(), QModelIndex()));
        toggle(codes, "7010");
        QCOMPARE(chosen(view, 1), QStringList{"7020"});
        // The signal names the removed code once, though two stored rows went.
        QCOMPARE(groups.last().at(2).toStringList(), QStringList{"7010"});

        // Stored amounts the menu cannot show stay as they are.
        stored[1] = Data::BillRowList{row("7010", 10, 2.5), row("7020", 10, 300), row("8000", 10, 3)};
        // 2.5 is no whole number and 300 is more than a quint8 can hold, so passing either through
        // the quantities would change it. The total shows both kept: 25 and 3000 and 30 make 3055.
        view.setCodes(stored);
        const Data::BillRowList back = view.codes().value(1);
        QCOMPARE(back.at(0).amount(), 2.5);
        QCOMPARE(back.at(1).amount(), 300.0);
        QCOMPARE(back.at(2).amount(), 3.0);
        QCOMPARE(view.sumEdit(0)->text(), QStringLiteral("3055.00"));
    }

    // Each click on a code's row, on its check box or beside it, ticks it or takes the tick away,
    // as a user's hand does it: pressed and released on the list.
    void eachClickTogglesARow_data()
    {
        QTest::addColumn<bool>("onTheBox");
        QTest::addColumn<int>("page");
        QTest::newRow("on the check box") << true << 0;
        QTest::newRow("on the code") << false << 0;
        QTest::newRow("the clinic's services, on the check box") << true << 1;
        QTest::newRow("the clinic's services, on the code") << false << 1;
    }
    void eachClickTogglesARow()
    {
        QFETCH(bool, onTheBox);
        QFETCH(int, page);
        Fixture f;
        // Gives the two codes prices among the clinic's own services too, so that they are listed
        // on page 1 as well as on page 0.
        for (const char *code : {"7010", "8000"})
            PriceFixture::price(0, QString::fromLatin1(code), 5, 10);
        WorkMaterialsView view;
        view.resize(900, 400);
        view.setAppoint(pickerVisit());
        // Comes after the visit is set, since setting a visit can choose a page by itself.
        view.changeServices(page);
        view.show();
        // The row positions and the window handle used for the clicks need a window that is really
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTreeView *codes = view.codesView();
        QVERIFY(pickerRowOf(codes, "7010").isValid() && pickerRowOf(codes, "8000").isValid());
        // Given to the window at the spot, as the window system does: whatever lies over the
        // list there takes the click.
        const auto clickOn = [&view, codes, onTheBox](const QByteArray &code) {
            // Measured anew for every click, as a click may lay the list out again.
            const QRect cell = codes->visualRect(pickerRowOf(codes, code));
            // Three pixels into the cell lies on the check box; 40 pixels in and halfway down is
            // past the box, on the code's text.
            const QPoint at = onTheBox ? cell.topLeft() + QPoint(3, 3) : QPoint(cell.left() + 40, cell.center().y());
            QTest::mouseClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, codes->viewport()->mapTo(&view, at));
        };
        clickOn("7010");
        QCOMPARE(chosen(view, 1), QStringList{"7010"});
        // The second click must add to the choice instead of replacing it, as a plain click in an
        // ordinary list would do; the third must take away only its own row.
        clickOn("8000");
        QCOMPARE(chosen(view, 1), (QStringList{"7010", "8000"}));
        clickOn("7010");
        QCOMPARE(chosen(view, 1), QStringList{"8000"});
        QVERIFY(!codes->selectionModel()->isRowSelected(pickerRowOf(codes, "7010").row(), QModelIndex()));
        QVERIFY(codes->selectionModel()->isRowSelected(pickerRowOf(codes, "8000").row(), QModelIndex()));
    }

    void quantityMenu()
    {
        Fixture f;
        WorkMaterialsView view;
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setAppoint(pickerVisit());
        QTreeView *codes = view.codesView();
        QSignalSpy quantities(&view, &WorkMaterialsView::visitCodesQty);
        QStringList entries;
        // -1 cannot come from the spin box, whose range starts at 0, so a value left at -1 means
        // that the hook never ran.
        int spinMin = -1, spinMax = -1, spinValue = -1;
        QString checked;
        // Arms the hook that stands in for the user at the next context menu. The hook notes what
        // the menu offers, sets the spin box if asked and returns the entry with the given text.
        // It stays armed until the next call.
        auto choose = [&](const QString &text, int spinTo = -1) {
            // The text and the spin value are captured by copy because they are parameters of
            // choose and gone by the time the menu opens; the rest refers to locals of the test.
            WorkMaterialsView::setMenuRun([&, text, spinTo](QMenu *menu) -> QAction * {
                entries.clear();
                checked.clear();
                QAction *hit = nullptr;
                for (QAction *action : menu->actions()) {
                    entries << action->text();
                    if (action->isChecked())
                        checked = action->text();
                    // The whole text must match, the ampersand of the shortcut included.
                    if (action->text() == text)
                        hit = action;
                }
                auto *spin = menu->findChild<QSpinBox *>();
                spinMin = spin->minimum();
                spinMax = spin->maximum();
                spinValue = spin->value();
                // Set before the entry is returned, because the picker reads the spin box after
                // the choice. Left at -1, the box keeps the value the picker gave it.
                if (spinTo >= 0)
                    spin->setValue(spinTo);
                return hit;
            });
        };
        const QPoint at = codes->visualRect(pickerRowOf(codes, "7010")).center();

        // An unselected row is chosen by the click; no quantity stored yet: "1", spin box at 11.
        choose(QStringLiteral("3"));
        view.HKViewContextMenuEvent(at);
        QCOMPARE(chosen(view, 1), QStringList{"7010"});
        // The hook notes the state at opening, so this is the quantity before the choice, while
        // the amount of 3 checked below is the result.
        QCOMPARE(checked, QStringLiteral("1"));
        QCOMPARE(spinMin, 0);
        QCOMPARE(spinMax, 64);
        QCOMPARE(spinValue, 11);
        QVERIFY(entries.contains(QStringLiteral("&Lisa lemmikute hulka")));
        QCOMPARE(view.codes().value(1).first().amount(), 3.0);
        QCOMPARE(view.sumEdit(0)->text(), QStringLiteral("30.00"));
        using Quantities = QHash<QByteArray, quint8>;
        // The alias above is needed because the comma inside the template's brackets would split
        // the macro's arguments.
        QCOMPARE(quantities.last().at(1).value<Quantities>().value("7010"), quint8(3));

        // "Muuda" takes the spin box's value.
        choose(QStringLiteral("Muuda"), 15);
        view.HKViewContextMenuEvent(at);
        QCOMPARE(checked, QStringLiteral("3"));
        QCOMPARE(view.quantities().value("7010"), quint8(15));
        choose(QStringLiteral("Muuda"));
        view.HKViewContextMenuEvent(at);
        // 15 has no entry of its own, so none is checked and only the spin box shows it. Accepting
        // it untouched must leave 15.
        QCOMPARE(checked, QString());
        QCOMPARE(spinValue, 15);
        QCOMPARE(view.quantities().value("7010"), quint8(15));

        // A favourite is added, leaving the quantity; the 8000 row offers its removal.
        choose(QStringLiteral("&Lisa lemmikute hulka"));
        view.HKViewContextMenuEvent(at);
        QCOMPARE(view.quantities().value("7010"), quint8(15));
        const QString added = QStringLiteral("SELECT count(*) FROM favoriteList WHERE alias = '7010' AND typeId = 43");
        // The favourite must be in the local cache table even though no server answers; the row
        // counted here is new, as only 8000 was seeded.
        QCOMPARE(CacheDatabase::scalar(added).toInt(), 1);
        choose(QString());
        view.HKViewContextMenuEvent(codes->visualRect(pickerRowOf(codes, "8000")).center());
        QVERIFY(entries.contains(QStringLiteral("&Eemalda lemmikutest")));
        // Empty space offers no favourite entry.
        view.HKViewContextMenuEvent(QPoint(5, codes->viewport()->height() - 3));
        QVERIFY(!entries.contains(QStringLiteral("&Lisa lemmikute hulka")));
        QVERIFY(!entries.contains(QStringLiteral("&Eemalda lemmikutest")));

        // The quantity column shows on chosen rows only; the code column's box follows the choice.
        view.repaint();
        // A picture is written only when the environment variable names a folder; an ordinary run
        // leaves no file behind.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS"))
            view.grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/picker.png"));
        // Taken from the viewport, because visualRect gives positions in the viewport's own
        // coordinates.
        const QImage image = codes->viewport()->grab().toImage();
        const QRect chosenBox = codes->visualRect(pickerRowOf(codes, "7010"));
        // 7020 serves as the row not chosen: 7010 was chosen by the first menu and 8000 by the
        // right click on its row.
        const QRect otherBox = codes->visualRect(pickerRowOf(codes, "7020"));
        // Compares the 12 by 12 pixels in the top left corner of two cells, where the check box is
        // drawn, and stops at the first difference.
        auto differs = [&](const QRect &a, const QRect &b) {
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    if (image.pixel(a.left() + x, a.top() + y) != image.pixel(b.left() + x, b.top() + y))
                        return true;
            return false;
        };
        QVERIFY(differs(chosenBox, otherBox));
        // The empty box's grey frame on the row not chosen.
        QCOMPARE(qGray(image.pixel(otherBox.left(), otherBox.top() + 5)), 0x70);
    }

    // The first five rows share the same benefit of 50, so the page differs only through profile,
    // age and work type: A66 leads to page 2 and A67 to page 0, and a 19-year-old gets page 1 for
    // type 1 but page 2 for type 33.
    void limitsChoosePage_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("amountType");
        QTest::addColumn<double>("ravi");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("box");
        QTest::newRow("A66 with benefit") << QByteArray("A66") << 40 << 1 << QByteArray("TAVA") << 50.0 << 2 << true;
        QTest::newRow("A67 with benefit") << QByteArray("A67") << 40 << 1 << QByteArray("TAVA") << 50.0 << 0 << true;
        QTest::newRow("19, type 1") << QByteArray("A66") << 19 << 1 << QByteArray("TAVA") << 50.0 << 1 << true;
        QTest::newRow("19, type 33") << QByteArray("A66") << 19 << 33 << QByteArray("TAVA") << 50.0 << 2 << true;
        QTest::newRow("type 3") << QByteArray("A66") << 40 << 3 << QByteArray("TAVA") << 50.0 << 1 << true;
        // A benefit of 0 hides the benefit box, yet the button of page 2 stays, as the last check
        // of the test demands for every row.
        QTest::newRow("free care, no benefit") << QByteArray("A1") << 40 << 1 << QByteArray("TASUTA") << 0.0 << 1 << false;
    }
    void limitsChoosePage()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, age);
        QFETCH(int, type);
        QFETCH(QByteArray, amountType);
        QFETCH(double, ravi);
        QFETCH(int, page);
        QFETCH(bool, box);
        Fixture f;
        WorkMaterialsView view;
        // The checks of isVisible below need the window shown, since a child of a hidden window
        // never counts as visible.
        view.show();
        // Start on the clinic's services so that every change of page shows.
        view.changeServices(1);
        Data::Appoint appoint = pickerVisit(profile, quint8(type), age);
        view.HKlimit(ravi, 10, amountType);
        // Limits given before any visit are dropped, so the value is still the -1 the view starts
        // with.
        QCOMPARE(view.ravi(), -1.0);
        view.setAppoint(appoint);
        // Repeated because setting the visit may have changed the page; the check after it makes
        // sure that the move tested comes from HKlimit.
        view.changeServices(1);
        QCOMPARE(view.page(), 1);
        view.HKlimit(ravi, -1, amountType);
        QCOMPARE(view.ravi(), ravi);
        QCOMPARE(view.amountType(), amountType);
        QCOMPARE(view.page(), page);
        QCOMPARE(view.benefitBox()->isVisible(), box);
        QVERIFY(view.pageButton(2)->isVisible());
    }

    // With both limits at -1 the amount type is still taken over, but page 2 is not offered. This
    // differs from a benefit of 0, for which limitsChoosePage expects the button.
    void noLimitsKeepTheBenefitPageHidden()
    {
        Fixture f;
        WorkMaterialsView view;
        view.show();
        view.setAppoint(pickerVisit("A66"));
        view.HKlimit(-1, -1, "KORGE");
        QCOMPARE(view.amountType(), QByteArray("KORGE"));
        QVERIFY(!view.pageButton(2)->isVisible());
    }

    void materialsFollowTheSelection()
    {
        Fixture f;
        WorkMaterialsView view;
        view.setAppoint(pickerVisit());
        QTreeView *materials = view.materialsView();
        QCOMPARE(materials->model()->rowCount(), 2);
        // Row 1 is M1 although it was inserted first: Anesteetikum is listed before Komposiit.
        materials->selectionModel()->select(materials->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(view.materials().value(1).size(), 1);
        QCOMPARE(view.materials().value(1).first().code(), QByteArray("M1"));
        QCOMPARE(view.materials().value(1).first().qty(), 0.0);

        // Stored materials show selected when their work type is shown again.
        QHash<quint8, QList<Data::ToothMaterial>> stored;
        stored[1] = {Data::ToothMaterial(1, "M2", QStringLiteral("Anesteetikum"), 2.0)};
        view.setMaterials(stored);
        // setMaterials only stores the lists; showing the work type again is what selects the
        // stored rows.
        view.updateWorkTypesView();
        QVERIFY(materials->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(!materials->selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(view.materials().value(1).size(), 1);
        QCOMPARE(view.materials().value(1).first().code(), QByteArray("M2"));
        // The stored quantity of 2.0 does not come back: a material selected in the picker reports
        // 0, just as one picked by hand does.
        QCOMPARE(view.materials().value(1).first().qty(), 0.0);
    }

    // The plan's picker and the card's keep their own lists.
    void pickersAreIndependent()
    {
        Fixture f;
        WorkMaterialsView card;
        WorkMaterialsView plan;
        card.setAppoint(pickerVisit());
        plan.setAppoint(pickerVisit());
        plan.changeServices(1);
        // Making a row current is not a click, so the slot is called by hand on the next line,
        // after the index it is given has been set.
        plan.workTypesView()->setCurrentIndex(plan.workTypesView()->model()->index(1, 1));
        plan.on_visitWorkTypesView_clicked(plan.workTypesView()->currentIndex());
        QVERIFY(plan.currentWorkType() != 1);
        QCOMPARE(card.page(), 0);
        QCOMPARE(card.currentWorkType(), quint8(1));
        QCOMPARE(card.codesView()->model()->rowCount(), 3);
    }

    // Each visit set asks the benefit widget for the patient's list again; without a widget
    // nothing is asked.
    void visitReloadsTheBenefitList()
    {
        Fixture f;
        PickerBenefitWidget &benefit = PickerBenefitWidget::installed();
        // The installed widget is shared by all pickers, so its two functions are kept here and
        // put back at the end for the tests that follow.
        const auto keptMake = benefit.make;
        const auto keptReload = benefit.reload;
        QList<QFrame *> reloaded;
        // An empty make means that no benefit widget exists. The view in the block below is built
        // under this setting and must not call reload even when given a visit.
        benefit.make = {};
        benefit.reload = [&reloaded](QFrame *frame) { reloaded << frame; };
        {
            WorkMaterialsView bare;
            bare.setAppoint(pickerVisit());
            QVERIFY(reloaded.isEmpty());
        }
        // Set before the next view is built, so that this one gets a widget; the patient function
        // it returns does nothing.
        benefit.make = [](QFrame *, const PickerBenefitWidget::Limits &) {
            return PickerBenefitWidget::Patient([](const QString &, bool) {});
        };
        WorkMaterialsView view;
        auto *frame = view.findChild<QFrame *>(QStringLiteral("protees"));
        view.setAppoint(pickerVisit());
        view.setAppoint(pickerVisit("A66"));
        // Two visits give two calls, both with the picker's own frame, so the list is asked for
        // again even when the patient's data are alike.
        QCOMPARE(reloaded, (QList<QFrame *>{frame, frame}));
        benefit.make = keptMake;
        benefit.reload = keptReload;
    }
};

// Supplies main and runs the private slots. The moc file is included after it because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
