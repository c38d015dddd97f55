// The boxes under the firm's own codes and the goods: their checks in order with the field they
// focus, the company price's text, picking, moving a code to another group, deleting and reusing
// a code, and a code added in the box that reaches the server with the price list's save.

#include "client/src/cache/createtables.h"
#include "client/src/kit/questions.h"
#include "client/src/manager/managerdialog.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "devserver/codetables.h"
#include "tests/bills/pricefixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

namespace {

// Looks the widget up by its object name anywhere below the window, and by type as well. A name or
// type that does not match gives null, and the callers here use the result without a check, so
// renaming a widget in the dialog means renaming it in these tests too.
template <class W>
W *editorChild(ManagerDialog &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

QLineEdit *field(ManagerDialog &window, const char *name)
{
    return editorChild<QLineEdit>(window, name);
}

// A disabled button ignores click(), so a press on one leaves the dialog as it was; a test that
// relies on the press must check its effect, not the press itself.
void press(ManagerDialog &window, const char *name)
{
    editorChild<QAbstractButton>(window, name)->click();
}

Data::Clinic editorClinic(quint32 id, const QString &name)
{
    Data::Clinic clinic;
    clinic.setId(id);
    clinic.setName(name);
    return clinic;
}

// Two work types; firm codes 5101 (Fund code 7001, 40 €) and 5102 (no Fund code, no price) and a
// deleted 5109; the Fund's 7001; the goods A10.
void seedEditorPrices()
{
    // The tables come first, then the rows. In the code() calls the first number ends up as the
    // row's type (10 for the firm's codes) and the second as its cat, which is the id of the work
    // type; the SQL checks below query both columns.
    PriceFixture::createTables();
    PriceFixture::master(1, QDate(2025, 1, 1), QStringLiteral("1.0"));
    PriceFixture::visitType(1, QStringLiteral("Läbivaatus"), 1);
    PriceFixture::visitType(2, QStringLiteral("Ravi"), 2);
    // The Fund's own 7001 has a second use: it is the valid Fund code for 5101, and it is a code
    // that a new firm code may not take.
    PriceFixture::code(1, 1, 0, QStringLiteral("7001"), QStringLiteral("Läbivaatus"), 0, QString(), 0, 1);
    PriceFixture::code(10, 1, 0, QStringLiteral("5101"), QStringLiteral("Kliiniku läbivaatus"), 0, QStringLiteral("7001"), 0, 2);
    PriceFixture::link(QStringLiteral("5101"), 1);
    // A price of the firm's own code is stored under master 0, not under a price-list version.
    // Clinic 1 stands for the company, so this 40 is what the company price field shows as
    // "40,00".
    PriceFixture::price(0, QStringLiteral("5101"), 1, 40, 0.22);
    // The second clinic's 45 is never shown in the box; it is there so that changeAndMove can
    // prove that renaming and moving the code leave it alone.
    PriceFixture::price(0, QStringLiteral("5101"), 5, 45, 0.22);
    // A Fund code of "0" counts as none: addAndPick expects the Fund code field to be empty for
    // this row. It has no price row either, so the price field must be empty too.
    PriceFixture::code(10, 2, 0, QStringLiteral("5102"), QStringLiteral("Plomm"), 0, QStringLiteral("0"), 0, 3);
    PriceFixture::link(QStringLiteral("5102"), 2);
    // code() returns the tmpId of the new row, which the UPDATE below uses to mark just this row
    // as deleted before a dialog exists.
    const int deleted = PriceFixture::code(10, 2, 0, QStringLiteral("5109"), QStringLiteral("Vana kood"), 0, QString(), 0, 4);
    PriceFixture::exec(QStringLiteral("UPDATE PriceList SET deleted = 1 WHERE tmpId = ?"), {deleted});
    PriceFixture::code(20, 0, 0, QStringLiteral("A10"), QStringLiteral("Hambahari"), 0, QString(), 0, 5);
    PriceFixture::price(0, QStringLiteral("A10"), 1, 3.5, 0.22);
}

// Keeps the local database and the recorded message boxes together for one test. It is declared
// before the dialog in each test, so it is destroyed after it.
struct EditorFixture
{
    ReportsFixture reports;
    RecordingNotifier notifier;

    // Has to run before a ManagerDialog is built: addAndPick finds both groups in the combo box
    // straight after construction, so the rows must already be there.
    void offline()
    {
        reports.offline();
        seedEditorPrices();
        // Clinic 1 is the company's own row and clinic 5 an ordinary clinic, matching the clinic
        // numbers used in the seeded prices.
        ClinicListModel::setClinics(QVariant::fromValue(
            Data::ClinicList{editorClinic(1, QStringLiteral("Firma")), editorClinic(5, QStringLiteral("Tartu"))}));
    }
    // Joins title and text, for example "Koodi salvestamine: Kood on puudu", so one comparison
    // covers both.
    QStringList messages() const
    {
        QStringList texts;
        // Boxes titled "Dokumendid" belong to the dialog's document list and not to the price
        // editors, so they are left out; otherwise an empty list could not stand for "no
        // complaint".
        for (const RecordingNotifier::Box &box : notifier.boxes) {
            if (box.title != QStringLiteral("Dokumendid"))
                texts << box.title + QStringLiteral(": ") + box.text;
        }
        return texts;
    }
};

// The row of a code (or of a name, in column 0) in a one- or two-level tree.
QModelIndex rowOf(QAbstractItemModel *model, const QString &code, int column = 0, int in = 1)
{
    // The parameter "in" is the column searched and "column" is the column of the index returned,
    // so a test can find a row by its code and get the cell of a price. A top row is compared
    // before its own children.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        if (model->index(r, in).data().toString() == code)
            return top.siblingAtColumn(column);
        for (int k = 0; k < model->rowCount(top); ++k) {
            if (model->index(k, in, top).data().toString() == code)
                return model->index(k, column, top);
        }
    }
    // An invalid index means not found; the tests use it to prove that a code has left the tree.
    return QModelIndex();
}

// The firm's code without a Fund code shows no code in the list: it is found by its name.
QModelIndex plommRow(QAbstractItemModel *model)
{
    // Searches column 0, the name, in place of the default column 1.
    return rowOf(model, QStringLiteral("Plomm"), 0, 0);
}

// Clicking a row as the user does: it becomes current, then the click slot runs.
void pick(ManagerDialog &window, QTreeView *view, const QModelIndex &index)
{
    // The slot is called directly, so a pick needs neither a shown window nor mouse events, and it
    // also gets through when the view is disabled. The current index is set first to keep the
    // order of a real click.
    view->setCurrentIndex(index);
    // The two trees have separate slots; any view other than "goodsTree" is taken to be the firm
    // codes' tree.
    if (view->objectName() == QLatin1String("goodsTree"))
        window.on_goodsTree_clicked(index);
    else
        window.on_treeTypeUser_clicked(index);
}

// Returns the first column of the first row as an integer, which may be a count or a price. A
// failed statement or an empty result gives -1, so a mistake in the SQL cannot pass for an
// expected 0.
int rowCount(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query;
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// Every test that opens a dialog builds its own fixture and its own window, so edits, messages and
// button states do not carry over from one test or data row to the next.
class TestManagerPriceEditors : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the data types are registered before a clinic list is
    // wrapped in a QVariant or a request is sent.
    void initTestCase() { Data::registerTypes(); }

    void companyPriceText_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents") << 12.5 << QStringLiteral("12,50");
        QTest::newRow("whole") << 40.0 << QStringLiteral("40,00");
        // No price is shown as an empty field, not as "0,00".
        QTest::newRow("zero") << 0.0 << QString();
        // The zero test has to allow for rounding noise: 1e-13 is not equal to 0 but must still
        // give an empty text.
        QTest::newRow("almost zero") << 1e-13 << QString();
        // The double nearest to 1.005 lies slightly below it, so plain rounding to two decimals
        // would give 1,00. The expected 1,01 requires rounding that makes up for this.
        QTest::newRow("half a cent") << 1.005 << QStringLiteral("1,01");
    }
    void companyPriceText()
    {
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(ManagerDialog::companyPriceText(price), text);
        double read = -1;
        // The reader accepts a decimal comma and ignores spaces around the number.
        QVERIFY(ManagerDialog::readCompanyPrice(QStringLiteral(" 12,50 "), &read));
        QCOMPARE(read, 12.5);
        QVERIFY(!ManagerDialog::readCompanyPrice(QStringLiteral("12 eur"), &read));
        // A failed read also writes its result: the 12.5 left by the call before is replaced by 0,
        // so a caller cannot go on with an old price.
        QCOMPARE(read, 0.0);
    }

    // The first failing check speaks, focuses its field and changes nothing.
    void checks_data()
    {
        // One data row per check. Where possible the later fields are wrong as well, so a row
        // passes only if its own check runs before theirs.
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QStringList>("fields"); // name, code, Fund code (firm codes), price
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("focus");
        const QString code = QStringLiteral("Koodi salvestamine: ");
        const QString goods = QStringLiteral("Kauba salvestamine: ");
        // All four fields are bad here: spaces for a name, no code, the unknown Fund code "x" and
        // no price. Only the name may be reported, which puts that check first.
        QTest::newRow("no name") << QByteArray("customPriceAddButton") << QStringList{"  ", "", "x", ""}
                                 << code + "Nimetus on puudu" << QByteArray("customPriceDesc");
        QTest::newRow("no code") << QByteArray("customPriceAddButton") << QStringList{"Uus", " ", "x", ""}
                                 << code + "Kood on puudu" << QByteArray("customPriceCode");
        // A firm code may not repeat a code of the Fund's list either. The bad Fund code "x" and
        // the missing price must stay unreported, as their checks come later.
        QTest::newRow("code in use") << QByteArray("customPriceAddButton") << QStringList{"Uus", "7001", "x", ""}
                                     << code + "See kood on juba kasutusel" << QByteArray("customPriceCode");
        // The code is compared without its surrounding spaces: " 5102 " is the existing 5102. The
        // empty Fund code is allowed and the price is good, so nothing else can fail.
        QTest::newRow("firm code in use") << QByteArray("customPriceAddButton") << QStringList{"Uus", " 5102 ", "", "1"}
                                          << code + "See kood on juba kasutusel" << QByteArray("customPriceCode");
        // No seeded row has the code 9999, while 5200 is free and the price is valid.
        QTest::newRow("unknown Fund code") << QByteArray("customPriceAddButton") << QStringList{"Uus", "5200", "9999", "1"}
                                           << code + "Tervisekassa kood on vigane" << QByteArray("customPriceHKCode");
        // A price of nothing but spaces counts as missing, with a message of its own, and not as a
        // bad number.
        QTest::newRow("no price") << QByteArray("customPriceAddButton") << QStringList{"Uus", "5200", "7001", "  "}
                                  << code + "Firma hind on puudu" << QByteArray("customPriceCompany");
        QTest::newRow("price no number") << QByteArray("customPriceAddButton") << QStringList{"Uus", "5200", "", "12 eur"}
                                         << code + "Firma hind peab olema number." << QByteArray("customPriceCompany");
        // Goods have no Fund code, so the third entry is just a filler that keeps the price at
        // index 3.
        QTest::newRow("goods without name") << QByteArray("goodsAdd") << QStringList{"", "B2", "", "1"}
                                            << goods + "Nimetus on puudu" << QByteArray("goodsDesc");
        QTest::newRow("goods code in use") << QByteArray("goodsAdd") << QStringList{"Suuvesi", "A10", "", "1"}
                                           << goods + "See kood on juba kasutusel" << QByteArray("goodsCode");
        QTest::newRow("goods price") << QByteArray("goodsAdd") << QStringList{"Suuvesi", "B2", "", "kolm"}
                                     << goods + "Firma hind peab olema number." << QByteArray("goodsPrice");
    }
    void checks()
    {
        QFETCH(QByteArray, button);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(QByteArray, focus);
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        // The application reports a focus widget only while one of its windows is active; without
        // the show and the wait the focus comparison below would see null.
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const bool goods = button.startsWith("goods");
        // The list follows the order of the fields column: name, code, Fund code, price. The null
        // for goods marks the field they lack, and the loop skips it.
        const QList<QLineEdit *> edits = goods ? QList<QLineEdit *>{field(window, "goodsDesc"), field(window, "goodsCode"),
                                                                    nullptr, field(window, "goodsPrice")}
                                               : QList<QLineEdit *>{field(window, "customPriceDesc"), field(window, "customPriceCode"),
                                                                    field(window, "customPriceHKCode"), field(window, "customPriceCompany")};
        for (int i = 0; i < 4; ++i) {
            if (edits.at(i))
                edits.at(i)->setText(fields.at(i));
        }
        // Counted before the press, so the test need not know how many rows were seeded.
        const int rows = rowCount(QStringLiteral("SELECT count(*) FROM PriceList"));
        press(window, button.constData());
        // Exactly one message: the first failed check must stop the ones after it.
        QCOMPARE(f.messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget(), editorChild<QWidget>(window, focus.constData()));
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList")), rows);
        // The typed text stays as it was, spaces included, so " 5102 " is not trimmed in the field
        // after a refusal.
        QCOMPARE(edits.at(1)->text(), fields.at(1));
        // The save button is enabled by a change, so it must still be off after a refused one.
        QVERIFY(!editorChild<QAbstractButton>(window, "buttonSavePrices")->isEnabled());
    }

    // A new code goes into the chosen group with its company price; picking it shows the price
    // again; a code without a Fund code or price shows empty fields; group rows and price columns
    // load nothing.
    void addAndPick()
    {
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        auto *tree = editorChild<QTreeView>(window, "treeTypeUser");
        auto *groups = editorChild<QComboBox>(window, "customPriceGroup");
        // One entry for each of the two seeded work types. Index 1 is "Ravi" with id 2, which
        // later appears as the row's cat.
        QCOMPARE(groups->count(), 2);
        groups->setCurrentIndex(1);
        // The name gets a trailing space and the code a leading one on purpose. The query below
        // expects 'Kroon ' as typed but '5200' trimmed.
        field(window, "customPriceDesc")->setText(QStringLiteral("Kroon "));
        field(window, "customPriceCode")->setText(QStringLiteral(" 5200"));
        field(window, "customPriceCompany")->setText(QStringLiteral("12,50"));
        press(window, "customPriceAddButton");
        QVERIFY(f.messages().isEmpty());
        QVERIFY(editorChild<QAbstractButton>(window, "buttonSavePrices")->isEnabled());
        QVERIFY(field(window, "customPriceCode")->text().isEmpty());
        // itemChanged = 1 marks the row as a local change that has not been saved to the server
        // yet.
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = '5200' AND cat = 2 AND type = 10 "
                                         "AND itemChanged = 1 AND name = 'Kroon '")),
                 1);
        // The company price lies under master 0 and clinic 1. Multiplying by 100 lets the integer
        // helper compare cents: 12,50 becomes 1250.
        QCOMPARE(rowCount(QStringLiteral("SELECT price * 100 FROM PriceListClinic WHERE code = '5200' AND masterId = 0 "
                                         "AND clinicId = 1")),
                 1250);
        // Read after the Add, so the model and the index taken from it are those the Add left in
        // the view.
        QAbstractItemModel *model = tree->model();
        const QModelIndex added = rowOf(model, QStringLiteral("5200"));
        QVERIFY(added.isValid());
        QCOMPARE(added.parent().data().toString(), QStringLiteral("Ravi"));

        // Moves the combo box away from "Ravi" first; without this it would already stand at index
        // 1 and the check after the pick would prove nothing.
        groups->setCurrentIndex(0);
        pick(window, tree, added);
        QCOMPARE(groups->currentIndex(), 1);
        QCOMPARE(field(window, "customPriceCompany")->text(), QStringLiteral("12,50"));
        // While a picked code is being edited the tree is disabled, so another row cannot be
        // chosen halfway. Cancel, a change or a delete ends the edit.
        QVERIFY(!tree->isEnabled());
        QVERIFY(editorChild<QAbstractButton>(window, "customPriceChangeButton")->isEnabled());
        press(window, "customPriceCancelButton");
        QVERIFY(tree->isEnabled());
        QVERIFY(field(window, "customPriceDesc")->text().isEmpty());
        QVERIFY(!editorChild<QAbstractButton>(window, "customPriceDeleteButton")->isEnabled());

        // The stored Fund code "0" and the missing price must both come out as empty fields, not
        // as "0" or "0,00".
        pick(window, tree, plommRow(model));
        QCOMPARE(field(window, "customPriceDesc")->text(), QStringLiteral("Plomm"));
        QVERIFY(field(window, "customPriceHKCode")->text().isEmpty());
        QVERIFY(field(window, "customPriceCompany")->text().isEmpty());
        press(window, "customPriceCancelButton");

        // A top row is a group, not a code, so picking it must load nothing.
        pick(window, tree, model->index(0, 0));
        QVERIFY(field(window, "customPriceDesc")->text().isEmpty());
        // Column 3 is a price cell of a real code. The tree staying enabled afterwards shows that
        // no edit was begun.
        pick(window, tree, rowOf(model, QStringLiteral("5101"), 3));
        QVERIFY(field(window, "customPriceDesc")->text().isEmpty());
        QVERIFY(tree->isEnabled());
    }

    // Without a matching group Add is refused and changes nothing.
    void addWithoutGroup()
    {
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        // Index -1 means no selection. The other fields are valid, so the group check is the only
        // one that can refuse.
        editorChild<QComboBox>(window, "customPriceGroup")->setCurrentIndex(-1);
        field(window, "customPriceDesc")->setText(QStringLiteral("Kroon"));
        field(window, "customPriceCode")->setText(QStringLiteral("5200"));
        field(window, "customPriceCompany")->setText(QStringLiteral("1"));
        const int rows = rowCount(QStringLiteral("SELECT count(*) FROM PriceList"));
        press(window, "customPriceAddButton");
        QCOMPARE(f.messages(), QStringList{QStringLiteral("Koodi salvestamine: Grupp on valimata.")});
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList")), rows);
        // The fields are cleared only after a successful Add; here the user can choose a group and
        // try again.
        QCOMPARE(field(window, "customPriceCode")->text(), QStringLiteral("5200"));
        QVERIFY(!editorChild<QAbstractButton>(window, "buttonSavePrices")->isEnabled());
    }

    // Changing the name alone passes (the own code is not re-checked); another group replaces
    // the code there and marks the old row deleted, keeping the clinics' prices.
    void changeAndMove()
    {
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        auto *tree = editorChild<QTreeView>(window, "treeTypeUser");
        pick(window, tree, rowOf(tree->model(), QStringLiteral("5101")));
        QCOMPARE(field(window, "customPriceHKCode")->text(), QStringLiteral("7001"));
        QCOMPARE(field(window, "customPriceCompany")->text(), QStringLiteral("40,00"));
        // The code field still holds 5101, which is in the table, so the in-use check must let the
        // picked row keep its own code.
        field(window, "customPriceDesc")->setText(QStringLiteral("Läbivaatus kliinikus"));
        press(window, "customPriceChangeButton");
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = '5101' AND name = 'Läbivaatus kliinikus' "
                                         "AND deleted = 0 AND itemChanged = 1")),
                 1);

        // A new code text takes the group link with it.
        pick(window, tree, rowOf(tree->model(), QStringLiteral("5101")));
        // 5111 is free, so this is a plain rename within the same group.
        field(window, "customPriceCode")->setText(QStringLiteral("5111"));
        press(window, "customPriceChangeButton");
        QVERIFY(rowOf(tree->model(), QStringLiteral("5111")).isValid());
        // No link may be left under the old code, or a group would point to a code that no longer
        // exists.
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceListVisitTypes WHERE code = '5101'")), 0);
        // Renames the code back, so the move below starts again from 5101 in the first group.
        pick(window, tree, rowOf(tree->model(), QStringLiteral("5111")));
        field(window, "customPriceCode")->setText(QStringLiteral("5101"));
        press(window, "customPriceChangeButton");
        QVERIFY(f.messages().isEmpty());

        pick(window, tree, rowOf(tree->model(), QStringLiteral("5101")));
        editorChild<QComboBox>(window, "customPriceGroup")->setCurrentIndex(1);
        press(window, "customPriceChangeButton");
        QVERIFY(f.messages().isEmpty());
        // A move leaves two rows for 5101: the old one with cat 1, now deleted and marked as
        // changed, and a live one with cat 2. Queries by code alone have to look at the deleted
        // flag.
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = '5101' AND cat = 1 AND deleted = 1 "
                                         "AND itemChanged = 1")),
                 1);
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = '5101' AND cat = 2 AND deleted = 0")), 1);
        const QModelIndex moved = rowOf(tree->model(), QStringLiteral("5101"));
        QCOMPARE(moved.parent().data().toString(), QStringLiteral("Ravi"));
        // 5101 was the only firm code under the first work type, so that group is now empty but
        // still shown.
        QCOMPARE(tree->model()->rowCount(tree->model()->index(0, 0)), 0);
        // The other clinic's 45 has been through two renames and a move; none of them may lose a
        // price that the box does not show.
        QCOMPARE(rowCount(QStringLiteral("SELECT price FROM PriceListClinic WHERE code = '5101' AND clinicId = 5")), 45);
    }

    // A deleted code leaves the tree and may be used again, as may a code deleted earlier.
    void deleteAndReuse()
    {
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        auto *tree = editorChild<QTreeView>(window, "treeTypeUser");
        pick(window, tree, plommRow(tree->model()));
        press(window, "customPriceDeleteButton");
        QVERIFY(!plommRow(tree->model()).isValid());
        // Deleting marks the row and keeps it in the table.
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = '5102' AND deleted = 1 AND itemChanged = 1")), 1);
        QVERIFY(editorChild<QAbstractButton>(window, "buttonSavePrices")->isEnabled());
        // 5102 was deleted in this window and 5109 before it opened. Both still have rows in the
        // table, so the in-use check must pass over rows marked deleted.
        for (const char *code : {"5102", "5109"}) {
            field(window, "customPriceDesc")->setText(QStringLiteral("Uus"));
            field(window, "customPriceCode")->setText(QLatin1String(code));
            field(window, "customPriceCompany")->setText(QStringLiteral("5"));
            press(window, "customPriceAddButton");
            QVERIFY(rowOf(tree->model(), QLatin1String(code)).isValid());
        }
        QVERIFY(f.messages().isEmpty());
    }

    // Goods: add, pick (only the name and code columns), change in place, delete.
    void goods()
    {
        EditorFixture f;
        f.offline();
        ManagerDialog window;
        auto *tree = editorChild<QTreeView>(window, "goodsTree");
        field(window, "goodsDesc")->setText(QStringLiteral("Suuvesi"));
        field(window, "goodsCode")->setText(QStringLiteral("B2"));
        // One decimal is enough when typing; the pick below shows the same price as "6,20".
        field(window, "goodsPrice")->setText(QStringLiteral("6,2"));
        press(window, "goodsAdd");
        QVERIFY(f.messages().isEmpty());
        const QModelIndex added = rowOf(tree->model(), QStringLiteral("B2"));
        QVERIFY(added.isValid());
        // Column 2 is outside the name and code columns, so this pick must leave the fields empty
        // and the tree enabled.
        pick(window, tree, added.siblingAtColumn(2));
        QVERIFY(field(window, "goodsDesc")->text().isEmpty());
        pick(window, tree, added.siblingAtColumn(1));
        QCOMPARE(field(window, "goodsPrice")->text(), QStringLiteral("6,20"));
        QVERIFY(!tree->isEnabled());
        // Renames the goods in place: afterwards B3 is in the tree and B2 is gone, with no second
        // row shown.
        field(window, "goodsCode")->setText(QStringLiteral("B3"));
        press(window, "goodsChange");
        QVERIFY(rowOf(tree->model(), QStringLiteral("B3")).isValid());
        QVERIFY(!rowOf(tree->model(), QStringLiteral("B2")).isValid());
        pick(window, tree, rowOf(tree->model(), QStringLiteral("A10")));
        press(window, "goodsDelete");
        QVERIFY(!rowOf(tree->model(), QStringLiteral("A10")).isValid());
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM PriceList WHERE code = 'A10' AND deleted = 1")), 1);
        // Ending an edit by deleting must enable the tree again, just as Cancel does.
        QVERIFY(tree->isEnabled());
        QVERIFY(f.messages().isEmpty());
    }

    // A manager's new firm code and a code moved to another group go out with the save, come back
    // and close the window; the next refresh of the price list holds them.
    void addedCodeReachesTheServer()
    {
        EditorFixture f;
        QVERIFY(f.reports.signIn(QStringLiteral("mari"), Data::User::ManagerLevel, [](DevServer &server, Store &) { installCodeTables(server); }));
        ClinicListModel::setClinics(QVariant::fromValue(demoClinics()));
        CreateTables tables(nullptr);
        // Sends a request and waits for the answer. The wait of 6000 is longer than the 5000 given
        // to send, and an empty Response is the result if nothing arrives.
        const auto fetch = [&](int type) {
            return f.reports.socket->send(Data::Request(Data::RequestType(type)), 5000).waitForResult(6000, Data::Response());
        };
        // The dialog works on the local tables, so the server's versions and codes are stored
        // before it is built.
        QVERIFY(tables.createPriceListMasterList(fetch(Data::PriceListMasterType)));
        QVERIFY(tables.createPriceList(fetch(Data::PriceListType)));
        // The 5101 picked further down comes from the server's list, so this call has to leave the
        // rows stored above in place.
        PriceFixture::createTables();
        // Replaces the work types with two known ones, so combo index 0 is id 2 and index 1 is id
        // 3, the ids checked in the server's list at the end.
        PriceFixture::exec(QStringLiteral("DELETE FROM visitTypes"));
        PriceFixture::visitType(2, QStringLiteral("Läbivaatus"), 1);
        PriceFixture::visitType(3, QStringLiteral("Täidised"), 2);
        // This setting is shared by all dialogs, so it is put back once the window has closed.
        ManagerDialog::setPriceRefreshTimeout(5000);

        // The window deletes itself after a successful save, so it is made on the heap, and the
        // QPointer turns null when that happens.
        QPointer<ManagerDialog> window = new ManagerDialog;
        window->show();
        editorChild<QAbstractButton>(*window, "buttonPriceList")->click();
        field(*window, "customPriceDesc")->setText(QStringLiteral("Kliiniku konsultatsioon"));
        field(*window, "customPriceCode")->setText(QStringLiteral("5150"));
        field(*window, "customPriceCompany")->setText(QStringLiteral("33,30"));
        press(*window, "customPriceAddButton");
        QVERIFY(f.messages().isEmpty());
        auto *tree = editorChild<QTreeView>(*window, "treeTypeUser");
        pick(*window, tree, rowOf(tree->model(), QStringLiteral("5101")));
        QCOMPARE(field(*window, "customPriceDesc")->text(), QStringLiteral("Kliiniku läbivaatus"));
        editorChild<QComboBox>(*window, "customPriceGroup")->setCurrentIndex(1);
        press(*window, "customPriceChangeButton");
        QCOMPARE(rowOf(tree->model(), QStringLiteral("5101")).parent().data().toString(), QStringLiteral("Täidised"));
        press(*window, "buttonSavePrices");
        // Runs the event loop while it waits, which the exchange with the server needs. A null
        // pointer means the save went out, came back and closed the window.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 8000);
        ManagerDialog::setPriceRefreshTimeout(30000);
        QVERIFY(f.messages().isEmpty());

        bool found = false;
        bool moved = false;
        // Asks the server again instead of reading the local tables, so the test sees what was
        // really stored.
        for (const Data::Price &price : fetch(Data::PriceListType).data().value<Data::PriceList>()) {
            // The move must arrive as one live code with its group changed from 2 to 3. The row
            // marked deleted locally must not make the server drop 5101.
            if (price.code() == "5101") {
                QVERIFY(!price.deleted());
                moved = price.groups().contains(3) && !price.groups().contains(2);
            }
            if (price.code() == "5150" && !price.deleted()) {
                found = true;
                QCOMPARE(price.type(), quint8(10));
                QCOMPARE(price.name(), QStringLiteral("Kliiniku konsultatsioon"));
                // Master 0 and clinic 1 are the company price, typed above as "33,30".
                QCOMPARE(price.price(0, 1), 33.3);
            }
        }
        QVERIFY(found);
        QVERIFY(moved);
    }
};

// Provides the main function with a QApplication, which the widgets need.
QTEST_MAIN(TestManagerPriceEditors)
#include "tst_managerpriceeditors.moc"
