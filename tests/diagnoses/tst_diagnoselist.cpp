// A document's list of diagnoses: the model with its JSON form and edit rules, and the widget
// with its buttons, limit and read-only state.

#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/diagnoselistmodel.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "tests/diagnoses/diagnosesfixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTreeView>

namespace {

// Text that is not valid JSON gives a null document, so isArray() is false and the result is an
// empty object, not a null value. An object at the top level stays an object, which is how the "no
// array" case reaches fromJson.
QJsonValue parse(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The texts are read as UTF-8, so Estonian letters survive. QJsonObject compares by key, so the
// order of the three entries here has no effect when a test compares whole lists.
QJsonObject diagnosis(const char *code, const char *name, const char *type, int statType)
{
    return QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QString::fromUtf8(code)},
                                                             {QStringLiteral("name"), QString::fromUtf8(name)}}},
                       {QStringLiteral("type"), QString::fromUtf8(type)},
                       {QStringLiteral("statType"), statType}};
}

} // namespace

// Each test builds its own model or widget, so the tests can run alone or in another order. A slot
// ending in _data supplies the rows for the test with the same name, which then runs once for each
// row.
class TestDiagnoseList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function and its data rows.
    void initTestCase() { Data::registerTypes(); }

    // Columns 2 and 3 carry two values per cell: the display role gives the Estonian text, the
    // edit role the stored code. For example "OUTER" shows as "välispõhjus" while the edit role
    // still returns "OUTER".
    void jsonRoundTrip()
    {
        DiagnoseListModel model;
        // The tester is attached while the model is still empty, so it also checks the signals
        // sent during loading.
        QAbstractItemModelTester tester(&model);
        const QJsonArray list{diagnosis("K02.1", "Dentiinikaaries", "MAIN", 1),
                              diagnosis("X59", "Kokkupuude", "OUTER", 2)};
        model.fromJson(list);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("välispõhjus"));
        QCOMPARE(model.index(1, 2).data(Qt::EditRole).toString(), QStringLiteral("OUTER"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("esmashaigestumine"));
        QCOMPARE(model.index(0, 3).data(Qt::EditRole).toInt(), 1);
        // Column 1 shows the name but offers no edit value; readOnlyFlags checks that it is not
        // editable either.
        QVERIFY(!model.index(0, 1).data(Qt::EditRole).isValid());
        QCOMPARE(model.toJson(), QJsonValue(list));
    }

    // "kind" and "statType" hold the display texts expected in columns 2 and 3. They stay empty
    // for "no array" because the test returns before comparing them when no row is left.
    void readingOddValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("statType");
        QTest::newRow("no array") << QByteArray(R"({"rhk10": {"code": "K02"}})") << 0 << QString() << QString();
        QTest::newRow("missing type") << QByteArray(R"([{"rhk10": {"code": "K02", "name": "Kaaries"}, "statType": 2}])")
                                      << 1 << QString() << QStringLiteral("korduvhaigestumine");
        // A type outside the known codes is shown as it stands, and a missing statType is shown as
        // "0" rather than as an empty cell.
        QTest::newRow("unknown type kept") << QByteArray(R"([{"rhk10": {"code": "K02"}, "type": "XYZ"}])") << 1
                                           << QStringLiteral("XYZ") << QStringLiteral("0");
        // A code given as a number does not cost the row: it still counts, and its other two
        // fields are read normally.
        QTest::newRow("mistyped code") << QByteArray(R"([{"rhk10": {"code": 12}, "type": "MAIN", "statType": 3}])") << 1
                                       << QStringLiteral("põhihaigus") << QStringLiteral("esialgne diagnoos");
    }

    void readingOddValues()
    {
        QFETCH(QByteArray, json);
        DiagnoseListModel model;
        QAbstractItemModelTester tester(&model);
        // The row added here shows that loading replaces the list. With "no array" the count must
        // go from 1 to 0, and the other cases must end with 1 row, not 2.
        model.appendRow();
        model.fromJson(parse(json.constData()));
        QTEST(model.rowCount(), "rows");
        if (model.rowCount() == 0)
            return;
        QTEST(model.index(0, 2).data().toString(), "kind");
        QTEST(model.index(0, 3).data().toString(), "statType");
    }

    void newRowsAndRowsWithoutCode()
    {
        DiagnoseListModel model;
        QAbstractItemModelTester tester(&model);
        model.appendRow();
        QCOMPARE(model.index(0, 0).data().toString(), QString());
        QCOMPARE(model.index(0, 1).data().toString(), QString());
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("põhihaigus"));
        QCOMPARE(model.index(0, 2).data(Qt::EditRole).toString(), QStringLiteral("MAIN"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("esialgne diagnoos"));
        // A row without a code lives in the model but is left out of the JSON, so rowCount() and
        // the length of toJson() can differ. Below, two rows with one code give an array of one.
        QCOMPARE(model.toJson(), QJsonValue(QJsonArray()));
        model.appendRow();
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("K02")));
        QCOMPARE(model.toJson().toArray().size(), 1);
        // With two rows the valid numbers are 0 and 1, so 2 and -1 are the nearest ones outside.
        // Both calls must leave the list alone.
        model.removeRow(2);
        model.removeRow(-1);
        QCOMPARE(model.rowCount(), 2);
        // Row 0 is the one without a code. Once it is gone, the row with K02 moves up from 1 to 0.
        model.removeRow(0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("K02"));
    }

    void editRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("kind code") << 2 << QVariant(QStringLiteral("BY_ILLNESS")) << true;
        // Kind codes are case-sensitive: "main" is refused although "MAIN" is the code a new row
        // starts with.
        QTest::newRow("kind in lower case") << 2 << QVariant(QStringLiteral("main")) << false;
        QTest::newRow("statistical type 2") << 3 << QVariant(2) << true;
        QTest::newRow("statistical type 0") << 3 << QVariant(0) << false;
        QTest::newRow("statistical type 4") << 3 << QVariant(4) << false;
        QTest::newRow("statistical type 257") << 3 << QVariant(257) << true;
        QTest::newRow("statistical type as text") << 3 << QVariant(QStringLiteral("kaks")) << false;
    }

    void editRules()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        DiagnoseListModel model;
        QAbstractItemModelTester tester(&model);
        model.appendRow();
        // A new row starts with MAIN and 3. The accepted values differ from these, so a successful
        // edit is a real change.
        const QVariant before = model.index(0, column).data(Qt::EditRole);
        // The spy starts after appendRow(), so it counts only what setData() sends: one signal for
        // an accepted value, none for a refused one.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.setData(model.index(0, column), value), accepted);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(model.index(0, column).data(Qt::EditRole), before);
        // Writing goes through the edit role only. The display role is refused even for a value
        // that was accepted just above.
        QVERIFY(!model.setData(model.index(0, column), value, Qt::DisplayRole));
    }

    void readOnlyFlags()
    {
        DiagnoseListModel model;
        model.appendRow();
        for (int column : {0, 2, 3})
            QVERIFY(model.flags(model.index(0, column)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        model.setReadOnly(true);
        // Read-only mode takes away editing in all four columns but keeps the cells selectable.
        for (int column = 0; column < 4; ++column) {
            QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsEditable));
            QVERIFY(model.flags(model.index(0, column)) & Qt::ItemIsSelectable);
        }
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stat. liik"));
    }

    // Adding is allowed while the number of rows is below the maximum: 0 of 1 enables the button,
    // 1 of 1 and 0 of 0 do not. A maximum of -1 means no limit, so three rows still leave it
    // enabled.
    void widgetLimit_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("addEnabled");
        QTest::newRow("0 on an empty list") << 0 << 0 << false;
        QTest::newRow("1 with one row loaded") << 1 << 1 << false;
        QTest::newRow("1 on an empty list") << 1 << 0 << true;
        QTest::newRow("no limit") << -1 << 3 << true;
    }

    void widgetLimit()
    {
        QFETCH(int, maximum);
        QFETCH(int, loaded);
        // Locals are destroyed in reverse order, so the fixture declared first outlives the widget
        // that follows it.
        DiagnosesFixture f;
        DiagnoseListWidget widget;
        QAbstractItemModelTester tester(widget.model());
        // The limit is set before loading, so fromJson() has to update the button as well. With a
        // maximum of 1, the button must be off after the single row arrives.
        widget.setMaximumCount(maximum);
        QJsonArray list;
        for (int i = 0; i < loaded; ++i)
            list << diagnosis("K02", "Kaaries", "MAIN", 3);
        widget.fromJson(list);
        auto *add = widget.findChild<QPushButton *>(QStringLiteral("btnAdd"));
        QTEST(add->isEnabled(), "addEnabled");
        QCOMPARE(widget.isEmpty(), loaded == 0);
    }

    void widgetAddsAndRemoves()
    {
        DiagnosesFixture f;
        DiagnoseListWidget widget;
        widget.setMaximumCount(2);
        widget.show();
        auto *add = widget.findChild<QPushButton *>(QStringLiteral("btnAdd"));
        auto *remove = widget.findChild<QPushButton *>(QStringLiteral("btnRemove"));
        auto *view = widget.findChild<QTreeView *>(QStringLiteral("treeView"));
        add->click();
        QCOMPARE(widget.model()->rowCount(), 1);
        // isEmpty() looks at rows, not at the JSON: the new row has no code yet, so the widget is
        // not empty while toJson() is.
        QVERIFY(!widget.isEmpty());
        QCOMPARE(widget.toJson(), QJsonValue(QJsonArray()));
        // Adding a row must also leave a DiagnoseRowEdit open in its code cell, ready for typing.
        QVERIFY(qobject_cast<DiagnoseRowEdit *>(view->indexWidget(widget.model()->index(0, 0))));
        add->click();
        QVERIFY(!add->isEnabled());

        // Without a selection a click on remove must change nothing, so both rows stay.
        view->clearSelection();
        remove->click();
        QCOMPARE(widget.model()->rowCount(), 2);
        // The Rows flag widens the selection from this one cell to the whole of row 1.
        view->selectionModel()->select(widget.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(widget.model()->rowCount(), 1);
        QVERIFY(add->isEnabled());
    }

    void widgetReadOnly()
    {
        DiagnosesFixture f;
        DiagnoseListWidget widget;
        widget.fromJson(QJsonArray{diagnosis("K02.1", "Dentiinikaaries", "MAIN", 1)});
        widget.show();
        auto *add = widget.findChild<QPushButton *>(QStringLiteral("btnAdd"));
        auto *remove = widget.findChild<QPushButton *>(QStringLiteral("btnRemove"));
        auto *view = widget.findChild<QTreeView *>(QStringLiteral("treeView"));
        widget.setReadOnly(true);
        QVERIFY(!add->isEnabled());
        QVERIFY(!remove->isEnabled());
        // Selecting a row while read-only must not bring the remove button back.
        view->selectionModel()->select(widget.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(!remove->isEnabled());
        // The view is asked directly to edit the kind cell; no editor may appear there.
        view->edit(widget.model()->index(0, 2));
        QVERIFY(!view->indexWidget(widget.model()->index(0, 2)));

        // The row selected during read-only mode is still selected, so remove becomes available at
        // once, without a new selection.
        widget.setReadOnly(false);
        QVERIFY(add->isEnabled());
        QVERIFY(remove->isEnabled());
    }

    void kindComboStoresTheCode()
    {
        DiagnosesFixture f;
        DiagnoseListWidget widget;
        widget.fromJson(QJsonArray{diagnosis("K02.1", "Dentiinikaaries", "MAIN", 3)});
        widget.show();
        auto *view = widget.findChild<QTreeView *>(QStringLiteral("treeView"));
        // Each pair is a column and the text to pick there. The row starts with MAIN and 3, so
        // "kaasuv haigus" must turn into BY_ILLNESS and "korduvhaigestumine" into 2.
        for (const auto &choice : {qMakePair(2, QStringLiteral("kaasuv haigus")), qMakePair(3, QStringLiteral("korduvhaigestumine"))}) {
            const QModelIndex cell = widget.model()->index(0, choice.first);
            QAbstractItemDelegate *delegate = view->itemDelegateForColumn(choice.first);
            // The delegate is called directly, so the view does not own this editor; the scoped
            // pointer deletes it at the end of each pass.
            QScopedPointer<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), cell));
            auto *combo = qobject_cast<QComboBox *>(editor.data());
            QVERIFY(combo);
            delegate->setEditorData(combo, cell);
            // findText() returns -1 for a text the combo lacks, which would clear the choice and
            // make the final comparisons fail.
            combo->setCurrentIndex(combo->findText(choice.second));
            delegate->setModelData(combo, widget.model(), cell);
        }
        const QJsonObject row = widget.toJson().toArray().first().toObject();
        QCOMPARE(row.value(QStringLiteral("type")).toString(), QStringLiteral("BY_ILLNESS"));
        QCOMPARE(row.value(QStringLiteral("statType")).toInt(), 2);
    }
};

QTEST_MAIN(TestDiagnoseList)
#include "tst_diagnoselist.moc"
