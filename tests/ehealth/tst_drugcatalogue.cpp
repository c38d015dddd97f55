// The drug catalogue's pick lists and look-up over a seeded DrugsList, and the patient's
// e-health document lists over the login's temporary tables.

#include "client/src/ehealth/documentlists.h"
#include "client/src/ehealth/drugcatalogue.h"
#include "client/src/ehealth/drugpickers.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QBrush>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlError>
#include <QTreeView>

namespace {

// One catalogue row in plain C++ types. The tests fill it by position in braces, so the order of
// the fields is part of its use: moving one shifts the values in Catalogue. It has no field for
// the table's `replace` column, which seedCatalogue fills itself.
struct Row
{
    quint32 id;
    const char *name;
    const char *amount;
    const char *license;
    int narco;
    const char *discount;
    int device;
    const char *atc;
    const char *atcName;
    double content;
    const char *unit;
    int formId;
    const char *form;
    const char *atcAmount;
};

// Makes the DrugsList table if it is not there yet and inserts the given rows. The ids are the
// primary key, so the same rows cannot go in twice: a second call on a database that still holds
// them fails at its first insert.
void seedCatalogue(const QList<Row> &rows)
{
    QSqlQuery query;
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS DrugsList (`id` INT UNSIGNED PRIMARY KEY, `name` VARCHAR(128), "
        "`amount` VARCHAR(32), `license` VARCHAR(8), `narco` INT UNSIGNED, `replace` INT UNSIGNED, "
        "`discount` VARCHAR(7), `device` INT UNSIGNED, `atc` VARCHAR(16), `atcName` VARCHAR(255), "
        "`contentAmount` DOUBLE, `contentUnit` VARCHAR(20), `formId` INT UNSIGNED, `form` VARCHAR(128), "
        "`atcAmount` VARCHAR(32))"));
    // Prepared once and run again for each row. The fifteen marks stand for the table's columns in
    // the order of the CREATE statement, since the INSERT names no columns.
    query.prepare(QStringLiteral("INSERT INTO DrugsList VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Row &r : rows) {
        // The literal 1 after narco goes to `replace`, which Row lacks; it brings the fourteen
        // fields up to the fifteen values the statement takes. Leaving it out would push discount
        // and all that follows one column to the left.
        const QVariantList values{r.id, r.name, r.amount, r.license, r.narco, 1, r.discount, r.device, r.atc,
                                  QString::fromUtf8(r.atcName), r.content, r.unit, r.formId, QString::fromUtf8(r.form),
                                  r.atcAmount};
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        // In a helper like this a failed check marks the test as failed but returns from the
        // helper alone. The remaining rows are then not inserted, while the calling test carries
        // on.
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
}

// Each row is here to settle a case. 11 and 12 share ingredient, strength and form, so they merge
// in the ingredient list; 13 has its licence in capitals; 15 has no ATC code; 21 and 22 share
// device group 1201, and 23 is alone in 1202. Several tests count rows or expect exact ids, so a
// new row can change their results.
const QList<Row> Catalogue{
    {11, "Ibuprofen A", "20 tk", "jah", 0, "50", 0, "M01AE01", "ibuprofeen", 20, "tk", 1, "tablett", "400mg"},
    {12, "Ibuprofen B", "50 tk", "jah", 0, "100_1", 0, "M01AE01", "ibuprofeen", 50, "tk", 1, "tablett", "400mg"},
    {13, "Nurofen", "10 tk", "JAH", 1, "75", 0, "M01AE01", "ibuprofeen", 10, "tk", 1, "tablett", "200mg"},
    {14, "Lidokaiin geel", "30 g", "jah", 0, "0", 0, "N01BB02", "lidokaiin", 30, "g", 4, "geel", "2%"},
    {15, "Ilma ATCta", "1 tk", "jah", 0, "0", 0, "", "", 1, "tk", 1, "tablett", ""},
    {21, "Proteesikreem", "1 tk", "jah", 0, "90", 1, "1201", "Kinnitusvahendid", 1, "tk", 0, "", ""},
    {22, "Proteesipasta", "2 tk", "jah", 0, "90", 1, "1201", "Kinnitusvahendid", 2, "tk", 0, "", ""},
    {23, "Puhastustabletid", "30 tk", "jah", 0, "90", 1, "1202", "Puhastusvahendid", 30, "tk", 0, "", ""},
};

// Reads the display text of one column from the top-level rows, top to bottom, so that a single
// comparison checks the contents, the order and the number of rows. A column the model does not
// have gives empty strings, not a shorter list.
QStringList column(QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Makes the three document tables on the default connection. Temporary tables are seen only by the
// connection that made them, so the models must read through that same one. The column order is
// what recipeRow and the literal rows in the tests rely on, because insert names no columns.
void createDocumentTables()
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE recipes (recipeID INTEGER PRIMARY KEY, recipeNumber, appID, "
                              "patientID INTEGER, recipeDate, diagnose, discount, noWork, hkCode, replaceableCode, medicine, "
                              "dosage, valid, created, deleted, xtee, recipeType, drugType)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE tvls (tvlID INTEGER PRIMARY KEY, appID, patientID INTEGER, date, endDate, "
                              "doctor, deleted, xtee, endReason)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE proofs (proofID INTEGER PRIMARY KEY, appID, patientID INTEGER, "
                              "patientName, date, output, doctorID, doctor, deleted)"));
}

// Builds one question mark for each value, so three values give VALUES(?,?,?), and binds them in
// order. The number of values must equal the number of columns in the table. The table name is put
// into the text because SQL has no placeholder for it.
void insert(const QString &table, const QVariantList &values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(table, marks.join(QLatin1Char(','))));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Makes the appointment that the document models are built with. The patient's common id is the
// part that picks the rows; the 5 is the number the test rows carry in appID.
Data::Appoint appointOf(quint32 patientId)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    return Data::Appoint(5, patient);
}

// Lists the eighteen values of a recipes row in table order, for patient 7. The Julian day in
// created is used twice, as recipeDate and as created; valid is a number of days, and paper ends
// up in recipeType.
QVariantList recipeRow(quint32 id, qint64 created, int valid, int deleted, int xtee, int paper)
{
    return {id, "101", 5, 7, created, "K02.1", 50, 0, "", "", "Ibuprofen", "1 tk", valid, created, deleted, xtee, paper, 2};
}

// Builds a referral with a given id, and with a deletion time if one is passed, by writing the
// object to JSON, changing the keys and reading it back. Starting from the object's own JSON keeps
// the other keys at their defaults.
Data::Directive directive(quint32 id, const QDateTime &deleted = QDateTime())
{
    Data::Directive d;
    QJsonObject json = d.toJson().toObject();
    // The cast is needed because QJsonValue has no constructor for unsigned integers, and a
    // quint32 would be ambiguous between those it has.
    json.insert(QStringLiteral("directiveId"), double(id));
    if (deleted.isValid()) {
        // A second object serves only to turn the time into JSON: its createdTime value is copied
        // to deletedTime. The test thus uses the class's own time format and need not spell it
        // out.
        Data::Directive stamp;
        stamp.setCreatedTime(deleted);
        json.insert(QStringLiteral("deletedTime"), stamp.toJson().toObject().value(QStringLiteral("createdTime")));
    }
    d.fromJson(json);
    return d;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need a database make their own fixture and seed it again, so a
// test may delete or add rows without upsetting the next.
class TestDrugCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the types are registered by the time a
    // spy records a Data::Drug.
    void initTestCase() { Data::registerTypes(); }

    // Checks which DrugsList rows each of the four pick lists takes, how it groups and orders
    // them, and which texts it shows.
    void pickListsFollowTheCatalogue()
    {
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        Model *model = f.model.get();
        // Asking twice must give the same object: a list is built once and then shared.
        // vanishedRowGivesOnlyTheKind depends on this, as the list there has to keep a row that
        // the table has lost.
        QVERIFY(model->drugsAgentModel() == model->drugsAgentModel());
        // The tester checks the model's structure in its constructor and is destroyed at the end
        // of each pass, so this covers the model as loaded and not later changes.
        for (QAbstractItemModel *m : std::initializer_list<QAbstractItemModel *>{
                 model->drugsAgentModel(), model->drugsDrugModel(), model->drugsDeviceModel(),
                 model->drugsDeviceGroupModel()})
            QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Authorised medicines only, one row per ingredient, strength and form; the largest
        // discount as text ("50" above "100" once the marker is gone), the id of its row.
        DrugsAgentModel *agents = model->drugsAgentModel();
        // Eight rows shrink to two. 11 and 12 become one, 13 drops out because its licence reads
        // "JAH" and not "jah", 15 has no ATC code, and 21 to 23 are devices.
        QCOMPARE(column(agents, 1), QStringList({"ibuprofeen", "lidokaiin"}));
        QCOMPARE(agents->index(0, 4).data().toString(), QStringLiteral("50"));
        QCOMPARE(agents->index(0, 0).data().toUInt(), 11u);
        QCOMPARE(agents->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Soodustuse%"));
        // Column 0 holds the id and has no title. Titles are given just for the horizontal header
        // and the display role.
        QVERIFY(!agents->headerData(0, Qt::Horizontal).isValid());
        QVERIFY(!agents->headerData(1, Qt::Vertical).isValid());
        QVERIFY(!agents->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());

        // Products, authorised or not, with an ATC code.
        DrugsDrugModel *drugs = model->drugsDrugModel();
        // The order is by name and not by id, which is why 13 (Nurofen) comes after 14 (Lidokaiin
        // geel).
        QCOMPARE(column(drugs, 1), QStringList({"Ibuprofen A", "Ibuprofen B", "Lidokaiin geel", "Nurofen"}));
        QCOMPARE(drugs->index(3, 7).data().toString(), QStringLiteral("JAH"));
        QCOMPARE(drugs->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Pakendikood"));

        QCOMPARE(column(model->drugsDeviceModel(), 2), QStringList({"Proteesikreem", "Proteesipasta", "Puhastustabletid"}));
        // One row for each ATC code, so 21 and 22 give a single line. The text joins code and
        // name, which lets a user find a group by typing its number.
        QCOMPARE(column(model->drugsDeviceGroupModel(), 1),
                 QStringList({"1201 Kinnitusvahendid", "1202 Puhastusvahendid"}));
    }

    // The kinds are 1 for an ingredient, 2 for a product, 3 for a device and 5 for a device group.
    // The same id is looked up under two kinds, 11 as 2 and 1, and 21 as 5 and 3, to show that the
    // kind decides whether the name is filled in.
    void lookUp_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("licenced");
        QTest::addColumn<QByteArray>("discount");
        QTest::newRow("product keeps its name") << 11u << 2 << "Ibuprofen A" << true << QByteArray("50");
        QTest::newRow("ingredient is nameless") << 11u << 1 << "" << true << QByteArray("50");
        QTest::newRow("group is nameless") << 21u << 5 << "" << true << QByteArray("90");
        QTest::newRow("device keeps its name") << 21u << 3 << "Proteesikreem" << true << QByteArray("90");
        // The look-up passes the discount on as stored, "100_1" included, while the ingredient
        // list cuts the marker off before it compares.
        QTest::newRow("marker kept") << 12u << 2 << "Ibuprofen B" << true << QByteArray("100_1");
        // The row is found and its name and discount are filled in; only the licence flag is
        // false, because the comparison with "jah" minds the case. This agrees with the ingredient
        // list, which leaves the row out.
        QTest::newRow("JAH is not licenced") << 13u << 2 << "Nurofen" << false << QByteArray("75");
    }

    void lookUp()
    {
        QFETCH(quint32, id);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, licenced);
        QFETCH(QByteArray, discount);
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        const Data::Drug drug = drugFromDrugsList(id, kind);
        QCOMPARE(drug.drugId(), id);
        QCOMPARE(drug.type(), kind);
        QCOMPARE(drug.drugName(), name);
        QCOMPARE(drug.drugLicenced(), licenced);
        QCOMPARE(drug.drugDiscount(), discount);
    }

    // An id with no row still gives a drug of the kind asked for, with id 0 and no name. Callers
    // can tell a miss by the id.
    void missingRowGivesOnlyTheKind()
    {
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        for (quint32 id : {0u, 999u}) {
            const Data::Drug drug = drugFromDrugsList(id, 2);
            QCOMPARE(drug.drugId(), 0u);
            QCOMPARE(drug.type(), 2);
            QVERIFY(drug.drugName().isEmpty());
            // The key itself must be absent: a miss writes no form at all, which is different from
            // a form id of 0.
            QVERIFY(!drug.parameters().contains(QStringLiteral("formId")));
        }
        // The counterpart: a row that exists fills in the form, the strength and the content
        // amount as well, fields that lookUp does not compare.
        const Data::Drug found = drugFromDrugsList(14, 2);
        QCOMPARE(found.formId(), 4);
        QCOMPARE(found.drugForm(), QStringLiteral("geel"));
        QCOMPARE(found.ATCamount(), QByteArray("2%"));
        QCOMPARE(found.drugContentAmount(), 30.0);
    }

    void completerMatchesAnywhereInAnyCase()
    {
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        DrugsDrugEdit edit;
        auto *completer = qobject_cast<DrugsCompleter *>(edit.completer());
        QVERIFY(completer);
        QSignalSpy picked(&edit, &DrugsEdit::drugSelected);
        // Sets the filter directly, without key events. "PROF" is found inside "Ibuprofen A" and
        // "Ibuprofen B" but not in "Nurofen", so two rows are left.
        completer->setCompletionPrefix(QStringLiteral("PROF"));
        QCOMPARE(completer->completionCount(), 2);
        QCOMPARE(column(completer->completionModel(), 1), QStringList({"Ibuprofen A", "Ibuprofen B"}));
        // The product list shows the package code in column 0. The ingredient list hides that
        // column, as its id belongs to just one of the packages merged into the row.
        QVERIFY(!completer->popupView()->isColumnHidden(0));
        QCOMPARE(completer->popupView()->columnWidth(0), 80);

        // A row chosen in the list hands its catalogue row on, while the field holds text.
        edit.setText(QStringLiteral("prof"));
        QCOMPARE(picked.count(), 0);
        completer->complete();
        // The index has to come from the completion model, which holds the filtered rows. Row 1
        // there is Ibuprofen B, hence id 12 below. Making the row current is enough to pick it; no
        // click or Enter is needed.
        completer->popupView()->setCurrentIndex(completer->completionModel()->index(1, 0));
        QVERIFY(!picked.isEmpty());
        QCOMPARE(picked.last().at(0).value<Data::Drug>().drugId(), 12u);
        QCOMPARE(picked.last().at(0).value<Data::Drug>().type(), 2);

        DrugsAgentEdit agentEdit;
        auto *agents = qobject_cast<DrugsCompleter *>(agentEdit.completer());
        QVERIFY(agents->popupView()->isColumnHidden(0));
        // As wide as its columns; at most 500 high, as high as its rows below that.
        QCOMPARE(agents->popupView()->minimumWidth(), 650);
        QCOMPARE(agents->popupView()->maximumSize(), QSize(650, 500));
    }

    // Each typed text leaves one row in its list, so the test can take row 0 without searching.
    // The device group is found by its code, "1202", and gives id 23, the one device in that
    // group.
    void pickersGiveTheirKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("ingredient") << 1 << "lido" << 14u << "";
        QTest::newRow("product") << 2 << "nuro" << 13u << "Nurofen";
        QTest::newRow("device") << 3 << "pasta" << 22u << "Proteesipasta";
        QTest::newRow("device group") << 5 << "1202" << 23u << "";
    }

    void pickersGiveTheirKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(quint32, id);
        QFETCH(QString, name);
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        std::unique_ptr<DrugsEdit> picker;
        switch (kind) {
        case 1: picker = std::make_unique<DrugsAgentEdit>(); break;
        case 2: picker = std::make_unique<DrugsDrugEdit>(); break;
        case 3: picker = std::make_unique<DrugsDeviceEdit>(); break;
        default: picker = std::make_unique<DrugsDeviceGroupEdit>(); break;
        }
        QCOMPARE(picker->kind(), kind);
        picker->show();
        // The window must be on screen before keys are sent to the field and a list can open
        // beneath it.
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        QSignalSpy picked(picker.get(), &DrugsEdit::drugSelected);
        // Typing opens the list; no row is current yet, so nothing is picked.
        QTest::keyClicks(picker.get(), typed);
        auto *completer = qobject_cast<DrugsCompleter *>(picker->completer());
        QTRY_VERIFY(completer->popupView()->isVisible());
        QCOMPARE(picked.count(), 0);
        completer->popupView()->setCurrentIndex(completer->completionModel()->index(0, 0));
        // How many signals one choice sends is left open; the test asks for at least one and reads
        // the last.
        QVERIFY(picked.count() >= 1);
        const Data::Drug drug = picked.last().at(0).value<Data::Drug>();
        QCOMPARE(drug.type(), kind);
        QCOMPARE(drug.drugId(), id);
        QCOMPARE(drug.drugName(), name);

        // An empty field picks nothing, even with a row current.
        picked.clear();
        picker->clear();
        // Column 1 is used because column 0 of this row is already current: setting the same index
        // again would change nothing, and the check would pass without testing the empty field.
        completer->popupView()->setCurrentIndex(completer->completionModel()->index(0, 1));
        QCOMPARE(picked.count(), 0);
    }

    // Checks that a mouse press in the field opens the list, filtered by the text that is there,
    // and leaves the cursor and selection alone.
    void pressOpensTheList()
    {
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        DrugsDrugEdit picker;
        picker.resize(300, 24);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto *completer = qobject_cast<DrugsCompleter *>(picker.completer());
        // Before any typing: every row.
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
        QTRY_VERIFY(completer->popupView()->isVisible());
        // Four of the eight seeded rows are products with an ATC code: 11, 12, 13 and 14.
        QCOMPARE(completer->completionCount(), 4);
        // The four rows under the header, the list no higher than they need.
        QTreeView *list = completer->popupView();
        // As wide as its columns, but within the screen (the test's is narrower than that).
        QCOMPARE(list->maximumWidth(), 900);
        QCOMPARE(list->width(), qMin(900, QGuiApplication::primaryScreen()->availableGeometry().width()));
        // Row 3 is the last of the four. Its rectangle must lie wholly inside the viewport, so the
        // list is tall enough to need no scrolling.
        const QRect last = list->visualRect(list->model()->index(3, 1));
        QVERIFY(list->viewport()->rect().contains(last));
        // The upper limit is the header, four rows and the frame at top and bottom, with 2 pixels
        // to spare. Together with the check above it holds the height from both sides.
        QVERIFY(list->height() <= list->header()->height() + 4 * list->sizeHintForRow(0) + 2 * list->frameWidth() + 2);
        // The picture is saved only when the variable is set; its value is used as the folder for
        // the file.
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SCREENSHOTS"))
            completer->popupView()->grab().save(qEnvironmentVariable("ZUVELO_SCREENSHOTS") + QStringLiteral("/product-picker.png"));
        completer->popup()->hide();

        QTest::keyClicks(&picker, QStringLiteral("ibu"));
        completer->popup()->hide();
        // The cursor is put after the first letter of "ibu", and the click then lands at x = 290
        // in a field 300 wide, far beyond the text. A plain line edit would move the cursor to the
        // end, position 3; here it has to stay at 1.
        picker.setCursorPosition(1);
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(290, 12));
        QTRY_VERIFY(completer->popupView()->isVisible());
        QCOMPARE(completer->completionCount(), 2);
        QCOMPARE(picker.cursorPosition(), 1);
        QVERIFY(!picker.hasSelectedText());
        // A move from 290 to 200 after the press must not start a selection either.
        QTest::mouseEvent(QTest::MouseMove, &picker, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
        QVERIFY(!picker.hasSelectedText());
        completer->popup()->hide();

        // Text that matches no row keeps the list closed.
        picker.clear();
        QTest::keyClicks(&picker, QStringLiteral("zzz"));
        completer->popup()->hide();
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
        QVERIFY(!completer->popupView()->isVisible());
    }

    // A field near the screen's right edge: its list opens under it, within the screen's free
    // area (moved left, or no wider than the area), wherever the field is.
    void listKeepsWithinTheScreen_data()
    {
        QTest::addColumn<int>("kind");
        // Distance in pixels from the field's left edge to the right edge of the free area; width
        // is the field's own. With 150 and 150 the field ends exactly at the edge, with 500 and
        // 100 there are 400 pixels free beyond it.
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<int>("width");
        QTest::newRow("device groups: room enough") << 5 << 500 << 100;
        QTest::newRow("device groups near the edge: moved left") << 5 << 150 << 150;
        QTest::newRow("ingredients at the edge: moved left") << 1 << 200 << 200;
        QTest::newRow("products: wider than the screen") << 2 << 300 << 300;
    }
    void listKeepsWithinTheScreen()
    {
        QFETCH(int, kind);
        QFETCH(int, fromRight);
        QFETCH(int, width);
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        std::unique_ptr<DrugsEdit> picker;
        if (kind == 1)
            picker = std::make_unique<DrugsAgentEdit>();
        else if (kind == 2)
            picker = std::make_unique<DrugsDrugEdit>();
        else
            picker = std::make_unique<DrugsDeviceGroupEdit>();
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the last pixel inside, so 1 is added to get the edge. In an area from
        // 0 to 799, a fromRight of 150 puts the field at x = 650, and with a width of 150 it ends
        // on pixel 799.
        picker->setGeometry(QRect(room.right() + 1 - fromRight, room.top() + 100, width, 24));
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        auto *completer = qobject_cast<DrugsCompleter *>(picker->completer());
        // The maximum width is the full width of the columns, 900 for products and 650 for
        // ingredients. It is what the list would take if the screen had room.
        const int wanted = completer->popupView()->maximumWidth();
        // Typing opens the list and each letter filters it anew.
        QTest::keyClicks(picker.get(), QStringLiteral("e"));
        QTRY_VERIFY(completer->popupView()->isVisible());
        // The second letter filters a list that is already open, so its placement must hold after
        // that too. "en" occurs in "ibuprofeen", "Ibuprofen" and "vahendid", so each kind tested
        // here keeps at least one row.
        QTest::keyClicks(picker.get(), QStringLiteral("n"));
        QVERIFY(completer->completionCount() > 0);
        QTreeView *list = completer->popupView();
        // The list is a window of its own, so its geometry is in screen coordinates and can be
        // compared with the free area directly. The check is retried because the placement may
        // settle a little later; the message gives position and size if it never does.
        QTRY_VERIFY2(room.contains(list->geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(list->x()).arg(list->y()).arg(list->width())
                                    .arg(list->height())));
        QCOMPARE(list->width(), qMin(wanted, room.width()));
        // Under the field, reaching across it.
        const QRect field(picker->mapToGlobal(QPoint(0, 0)), picker->size());
        // bottom() is the field's last pixel line, so a list placed right below starts at bottom()
        // + 1. The check also accepts an overlap of up to three lines.
        QVERIFY(list->y() >= field.bottom() - 2 && list->y() <= field.bottom() + 1);
        QVERIFY(list->x() <= field.left() && list->geometry().right() >= qMin(field.right(), room.right()));
        // If the full width fits between the field's left edge and the edge of the screen, the
        // list must not be moved and starts level with the field. Ingredients need 650 and have
        // 200, so they are not held to this.
        if (room.width() - fromRight >= 0 && wanted <= fromRight)
            QCOMPARE(list->x(), field.left());
    }

    // The row is deleted after the list has read it, so it can still be chosen. Choosing looks it
    // up in the table again, finds nothing and gives the same result as an unknown id: the kind 3
    // with id 0.
    void vanishedRowGivesOnlyTheKind()
    {
        EHealthFixture f(false);
        seedCatalogue(Catalogue);
        DrugsDeviceEdit picker;
        Model::instance()->drugsDeviceModel(); // the list keeps the rows it read
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("DELETE FROM DrugsList WHERE id=23")));
        QSignalSpy picked(&picker, &DrugsEdit::drugSelected);
        // The text has to be there because an empty field picks nothing. setText does not feed the
        // completer as typing does, so the prefix is set separately below.
        picker.setText(QStringLiteral("tabl"));
        auto *completer = qobject_cast<DrugsCompleter *>(picker.completer());
        completer->setCompletionPrefix(QStringLiteral("tabl"));
        completer->popupView()->setCurrentIndex(completer->completionModel()->index(0, 0));
        QVERIFY(!picked.isEmpty());
        const Data::Drug drug = picked.last().at(0).value<Data::Drug>();
        QCOMPARE(drug.type(), 3);
        QCOMPARE(drug.drugId(), 0u);
        QVERIFY(drug.drugName().isEmpty());
    }

    // Feeds the referral model by hand, with no database, and checks order, texts, colours and
    // when it resets.
    void referralList()
    {
        DirectiveModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setDirectives({});
        // Setting an empty list on an empty model is no change and sends no reset. Emptying a
        // filled one does, as the end of the test shows.
        QCOMPARE(resets.count(), 0);

        Data::Directive digital = directive(3);
        digital.setType(4);
        digital.setCreatedTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // The data holds near misses on purpose. The first diagnosis has type "main" in small
        // letters and is passed over for the "MAIN" one, giving "K02.1 - Kaaries". The city under
        // location is null, so the text uses the address instead, and the empty doctor object
        // gives an empty cell.
        digital.setJsonParams(QJsonObject{
            {QStringLiteral("diagnoses"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("main")},
                                    {QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K01")}}}},
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("MAIN")},
                                    {QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K02.1")},
                                                                          {QStringLiteral("name"), QStringLiteral("Kaaries")}}}}}},
            {QStringLiteral("company"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("Kliinik")},
                         {QStringLiteral("location"), QJsonObject{{QStringLiteral("city"), QJsonValue::Null}}},
                         {QStringLiteral("address"), QJsonObject{{QStringLiteral("city"), QStringLiteral("Tartu")},
                                                                 {QStringLiteral("line"), QStringLiteral("Riia 1")}}}}},
            {QStringLiteral("doctor"), QJsonObject{}}});
        Data::Directive xray = directive(2, QDateTime(QDate(2026, 1, 6), QTime(9, 0)));
        xray.setType(2);
        xray.setCreatedTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        xray.setParameter(QStringLiteral("xray_room_desc"), QStringLiteral("KL-RTG1"));
        Data::Directive unknown = directive(1);
        unknown.setType(7);
        unknown.setCreatedTime(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));

        // Passed in as March, February, January. The model sorts by creation time, so the rows
        // come out as xray, unknown, digital.
        model.setDirectives({digital, unknown, xray});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toUInt(), 2u); // oldest first
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("05.01.2026"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("KL-RTG1"));
        // The X-ray referral is the one with a deletion time, and it gets the grey background.
        QCOMPARE(model.index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#dedede"));
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("tundmatu"));
        QCOMPARE(model.index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#ffffff"));
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("K02.1 - Kaaries"));
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("Kliinik, Tartu, Riia 1"));
        QCOMPARE(model.index(2, 4).data().toString(), QString());
        QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#8fbc8f"));
        // Three referrals and six columns: the first index past either end must be invalid.
        QVERIFY(!model.index(3, 0).isValid());
        QVERIFY(!model.index(0, 6).isValid());

        model.setDirectives({});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.rowCount(), 0);
    }

    void prescriptionList()
    {
        EHealthFixture f;
        const QDate today(2026, 5, 20);
        // Fixes today at 20 May 2026, so that the day counts below do not depend on when the test
        // is run.
        f.link->host.serverTime = QDateTime(today, QTime(12, 0));
        createDocumentTables();
        // Created 30 days ago and valid for 30 days: the last day still counts. The next row is
        // one day older and has run out.
        insert(QStringLiteral("recipes"), recipeRow(1, today.addDays(-30).toJulianDay(), 30, 0, 0, 0));
        insert(QStringLiteral("recipes"), recipeRow(2, today.addDays(-31).toJulianDay(), 30, 0, 1, 0));
        insert(QStringLiteral("recipes"), recipeRow(3, today.toJulianDay(), 30, 1, 0, 0));
        insert(QStringLiteral("recipes"), recipeRow(4, today.addDays(-1).toJulianDay(), 30, 0, 0, 1));
        insert(QStringLiteral("recipes"), recipeRow(5, today.toJulianDay(), 30, 0, 0, 0));
        // Gives row 5 to another patient. It is otherwise a valid prescription of today, so only
        // the patient id can keep it out of the four rows expected.
        QSqlQuery().exec(QStringLiteral("UPDATE recipes SET patientID = 8 WHERE recipeID = 5"));

        RecipesModel model(nullptr, appointOf(7));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        // Newest first: 3 (today), 4, 1 (day 30: still valid), 2 (day 31).
        QCOMPARE(column(&model, 0), QStringList({"3", "4", "1", "2"}));
        // Row 3 is from today but reads "Ei", because a deleted prescription is not valid whatever
        // its age.
        QCOMPARE(column(&model, 13), QStringList({"Ei", "Jah", "Jah", "Ei"}));
        // Rows 3 and 4 have not been sent either, yet show "Tühistatud" and "Paberretsept":
        // deletion and paper come before the sending state. Only row 1 is left to read as unsent,
        // and it is shown in red.
        QCOMPARE(column(&model, 15), QStringList({"Tühistatud", "Paberretsept", "Tervisekassasse edastamata",
                                                  "Tervisekassasse edastatud"}));
        QCOMPARE(model.index(2, 15).data(Qt::ForegroundRole).value<QColor>(), QColor("red"));
        QVERIFY(!model.index(1, 15).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(3, 15).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.index(2, 4).data().toString(), today.addDays(-30).toString(QStringLiteral("dd.MM.yy")));
        QCOMPARE(model.headerData(13, Qt::Horizontal).toString(), QStringLiteral("Kehtiv"));

        RecipesView view;
        view.setModel(&model);
        QVERIFY(view.isColumnHidden(0) && view.isColumnHidden(17) && !view.isColumnHidden(13));
        QCOMPARE(view.columnWidth(10), 200);
    }

    void certificateLists()
    {
        EHealthFixture f(false);
        createDocumentTables();
        // Dates are stored as Julian day numbers, so a day earlier or later is plain arithmetic.
        // Each certificate below is one day older than the one before, and the list shows them
        // newest first.
        const qint64 day = QDate(2026, 4, 1).toJulianDay();
        insert(QStringLiteral("tvls"), {1, 5, 7, day, QVariant(), "Dr Mari", 0, 0, 0});
        insert(QStringLiteral("tvls"), {2, 5, 7, day - 1, day + 3, "Dr Mari", 1, 0, 0});
        // This row and the next are both sent and have the same end date; they differ in the end
        // reason. With 6 the certificate reads as ended, with 2 as still open, so the reason
        // decides and not the end date.
        insert(QStringLiteral("tvls"), {3, 5, 7, day - 2, day + 3, "Dr Mari", 0, 1, 6});
        insert(QStringLiteral("tvls"), {4, 5, 7, day - 3, day + 3, "Dr Mari", 0, 1, 2});
        DisabilityModel tvls(nullptr, appointOf(7));
        QAbstractItemModelTester tester(&tvls, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(column(&tvls, 7), QStringList({"Tervisekassasse edastamata!", "Kustutatud",
                                                "Tervisekassasse edastatud ja lõpetatud",
                                                "Tervisekassasse edastatud aga avatud"}));
        // The first certificate has a null end date, which shows as an empty cell.
        QCOMPARE(tvls.index(0, 4).data().toString(), QString());
        QCOMPARE(tvls.index(0, 3).data().toString(), QStringLiteral("01.04.26"));
        QCOMPARE(tvls.index(0, 7).data(Qt::ForegroundRole).value<QColor>(), QColor("red"));
        // The deleted certificate was not sent either, but deletion comes first, so it is not
        // marked in red.
        QVERIFY(!tvls.index(1, 7).data(Qt::ForegroundRole).isValid());

        insert(QStringLiteral("proofs"), {1, 5, 7, "Mari Maasikas", day, "Tööandjale", 2, "Dr Mari", 0});
        // The newer certificate is the deleted one: it still comes first in the list and is told
        // apart by its grey background, while the live one is green.
        insert(QStringLiteral("proofs"), {2, 5, 7, "Mari Maasikas", day + 1, "Koolile", 2, "Dr Mari", 1});
        ProofModel proofs(nullptr, appointOf(7));
        QCOMPARE(column(&proofs, 5), QStringList({"Koolile", "Tööandjale"}));
        QCOMPARE(proofs.index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#dedede"));
        QCOMPARE(proofs.index(1, 5).data(Qt::BackgroundRole).value<QBrush>().color(), QColor("#8fbc8f"));
        ProofView view;
        view.setModel(&proofs);
        QVERIFY(view.isColumnHidden(8) && !view.isColumnHidden(7));
        QCOMPARE(view.columnWidth(5), 250);
    }
};

// Supplies main(), which makes the application object the widgets need and runs the slots. The moc
// file is included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestDrugCatalogue)
#include "tst_drugcatalogue.moc"
