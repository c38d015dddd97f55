// The tooth menu beside the chart: its form, the page it shows, the chart-wide fields, the
// single-tooth page, the indices and the orthodontic model.

#include "tests/chart/chartfixture.h"

#include "client/src/chart/endomodel.h"
#include "client/src/chart/endoscene.h"
#include "client/src/chart/endowidget.h"
#include "client/src/kit/questions.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/link/socket.h"
#include "tests/support/fakehost.h"
#include "tests/support/recordingnotifier.h"
#include "client/src/chart/toothrenderer.h"
#include "client/src/diagnoses/diagnoseedit.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "data/core/registry.h"

#include "ui_endowidget.h"
#include "ui_toothmenu.h"

#include <QAbstractItemModelTester>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QSignalSpy>

// Runs the tooth menu, the endodontic panel and the print dialog as real widgets over tables the
// test fills itself. initTestCase writes the shared catalogue rows once; after that each test
// builds its own teeth and menu, acts through fields, buttons or synthetic scene events, and
// checks three places: the widgets, the values on the tooth, and the signals caught by spies. Qt
// Test calls the private slots in the order they are declared and feeds a function from the slot
// of the same name ending in _data. The database and the hooks in the session singletons outlive a
// single test, so a test that sets a hook takes it out again.
class TestToothMenu : public QObject
{
    Q_OBJECT

    ChartDatabase m_db;
    // Null until initTestCase has run. The menus borrow it through init(); being local to their
    // tests, they are gone before the test object, its parent, deletes it.
    ToothRenderer *m_renderer = nullptr;

    // One chart with its menu, new for each test, so that no field text or tooth value carries
    // over from one test to the next. The order of the members matters: each initialiser uses what
    // stands above it.
    struct Menu
    {
        // Declared before the menu because init() hands the teeth to it. Members are destroyed in
        // reverse order, so the menu goes first and the teeth it was given are still there while
        // it does.
        ToothMap map;
        ToothMenu menu;
        // Fetched after the menu is constructed but before the constructor body calls init(), so
        // form() has to return the finished form straight after construction.
        Ui::ToothMenu *ui = menu.form();
        explicit Menu(QObject *renderer) { menu.init(map.teeth, renderer); }
        QString page() const { return ui->stack->currentWidget()->objectName(); }
        // item() gives null for a cell that was never filled, and the result is dereferenced here.
        // The grid therefore needs an item in each cell a test reads, even where its text is
        // blank.
        QString cell(int row, int column) const { return ui->CPItableWidget->item(row, column)->text(); }
    };

    // The next widget of the focus chain that is not inside w (a text edit's viewport).
    static QString nextTab(QWidget *w)
    {
        // The chain holds inner widgets too, such as the viewport of a text edit, so the loop
        // walks on until it has left w. For statusMultiComments that makes the answer
        // mainDiagnoses rather than a part of the editor itself. A widget without an object name
        // would give an empty string.
        QWidget *next = w->nextInFocusChain();
        while (w->isAncestorOf(next))
            next = next->nextInFocusChain();
        return next->objectName();
    }

    // Sends a left press and release straight to the scene, so a test needs neither a view nor a
    // visible window. The point is in scene coordinates, and sendEvent returns after the scene has
    // handled the event, so results can be checked at once.
    static void click(QGraphicsScene *scene, const QPointF &at)
    {
        for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
            QGraphicsSceneMouseEvent event(type);
            event.setScenePos(at);
            event.setButton(Qt::LeftButton);
            // buttons() describes the state after the event: the left button is down after the
            // press and no button is down after the release, while button() names the left one in
            // both.
            event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
            QCoreApplication::sendEvent(scene, &event);
        }
    }

    // Stands for typing a value and leaving the field. setText does not emit editingFinished,
    // which Qt ties to Return or the loss of focus, so the signal is emitted by hand; without it
    // the code listening for the end of an edit would not run.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        emit field->editingFinished();
    }

private slots:
    // Runs once before the first test. If a check in here fails, Qt Test runs none of the test
    // functions, which keeps them from failing one by one over tables that are not there.
    void initTestCase()
    {
        Data::registerTypes();
        ChartDatabase::fillCatalogue();
        ChartDatabase::exec(QStringLiteral("CREATE TABLE RhkList (rhkID INTEGER, rhkItem TEXT, rhkEst TEXT, rhkLat TEXT)"));
        // Number 77 is the diagnosis the tests look up by id and by its typed code. Its two names
        // differ so that a test can tell which language was picked; 999 is left out on purpose of
        // the lookup for an unknown id.
        ChartDatabase::exec(QStringLiteral("INSERT INTO RhkList VALUES (77, 'K02.1', 'Dentiini kaaries', 'Caries dentini')"));
        QVERIFY(SharedToothData::instance());
        // Tooth 11 has two types, tooth 16 one with three canals.
        ChartDatabase::exec(QStringLiteral("CREATE TABLE toothTypes (toothId INTEGER, toothTypeId INTEGER, canals INTEGER, "
                                           "imageName TEXT, defaultRoot INTEGER)"));
        ChartDatabase::exec(QStringLiteral("CREATE TABLE toothTypes_canals (toothId INTEGER, toothTypeId INTEGER, "
                                           "rootCharId TEXT, rootSideId INTEGER, refPointX INTEGER, refPointY INTEGER)"));
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothTypes VALUES (11, 1, 1, 'tooth11', 1), (11, 2, 2, 'tooth11b', 1), "
                                           "(16, 1, 3, 'tooth16', 1)"));
        // The side numbers 101 to 103 are also the keys under which a canal's length is stored on
        // the tooth. Canal DB of tooth 16 has 102: the whole millimetres go to side 102 and the
        // decimals to side 2, which is what endoEncodings checks.
        ChartDatabase::exec(QStringLiteral("INSERT INTO toothTypes_canals VALUES (16, 1, 'MB', 101, 0, 0), "
                                           "(16, 1, 'DB', 102, 0, 0), (16, 1, 'P', 103, 0, 0), (11, 1, 'K', 101, 0, 0)"));
        // Parented to the test object, which deletes it at the end of the run.
        m_renderer = new ToothRenderer(this);
    }

    // Checks the form as it stands before any tooth or view is chosen. The page order is more than
    // looks: pagesRender compares the index of the stack with the same order.
    void formHoldsSixPagesInOrder()
    {
        Menu m(m_renderer);
        const QStringList pages = {"multiToothPage", "singleToothPage", "treatmentPage",
                                   "visitAddPage",   "paroPage",        "ortoPage"};
        // Checked before the loop, since QCOMPARE leaves the function on failure and widget(i)
        // would be null for a page that is not there.
        QCOMPARE(m.ui->stack->count(), 6);
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(m.ui->stack->widget(i)->objectName(), pages.at(i));
        QCOMPARE(m.page(), QStringLiteral("multiToothPage"));
        QCOMPARE(m.menu.objectName(), QStringLiteral("ToothMenu"));
        QVERIFY(!m.ui->formula_DMF->isEnabled());
        QCOMPARE(m.ui->pregnancyLabel->text(), QStringLiteral("Ei"));
        QCOMPARE(m.ui->debtLabel->text(), QStringLiteral("Ei"));
        QCOMPARE(m.ui->singleToothPageCommentsBox->title(), QStringLiteral("Hamba märkused*"));
        QCOMPARE(m.ui->label_5->text(), QStringLiteral("Hambad"));
        QCOMPARE(m.ui->sensitivityGroup->title(), QStringLiteral("Ülitundlikkus"));
        // Tooth buttons name the permanent tooth of their chart position.
        const QList<QPair<int, QString>> buttons = {{1, "18"}, {16, "41"}, {17, "21"}, {32, "38"}, {2, "48"}, {18, "31"}};
        // The number in a button's name is a chart position, not a tooth number. Positions 1 to 16
        // alternate between upper and lower right, 17 to 32 between upper and lower left: 1 is
        // tooth 18, 2 is 48, 16 is 41, 17 is 21, 18 is 31 and 32 is 38. The other tests address
        // teeth the same way, so map[5] is tooth 16 and map[20] is tooth 32.
        for (const auto &b : buttons)
            QCOMPARE(m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_%1").arg(b.first))->text(), b.second);
        QCOMPARE(m.ui->visitToothGroup->buttons().size(), 32);
        // Several teeth can be checked at once for one visit. An exclusive group would uncheck the
        // first button when the second is clicked, and visitPage relies on both staying down.
        QVERIFY(!m.ui->visitToothGroup->exclusive());
        // Two characters per measurement, digits only.
        QCOMPARE(m.ui->orto_w_17->maxLength(), 2);
        QCOMPARE(m.ui->orto_h_3->maxLength(), 2);
        QVERIFY(m.ui->orto_w_7->validator());
        // The fixed CPITN grid: blank cells, no headers, no editing.
        QCOMPARE(m.ui->CPItableWidget->minimumSize(), QSize(90, 60));
        QCOMPARE(m.ui->CPItableWidget->maximumSize(), QSize(90, 60));
        QVERIFY(!m.ui->CPItableWidget->horizontalHeader()->isVisible() || m.ui->CPItableWidget->horizontalHeader()->isHidden());
        QCOMPARE(m.ui->CPItableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
        // An empty text, but read through an existing item, so this also shows that the cells are
        // filled with items from the start.
        QCOMPARE(m.cell(0, 0), QString());
        // Focus order.
        const QList<QPair<QWidget *, QString>> chain = {
            {m.ui->sMainDiag, "statusMultiComments"},     {m.ui->statusMultiComments, "mainDiagnoses"},
            {m.ui->statusComments, "toothButton_1"},      {m.menu.findChild<QWidget *>("toothButton_31"), "toothButton_18"},
            {m.menu.findChild<QWidget *>("toothButton_16"), "toothTypeComboBox"},
            {m.ui->CPItableWidget, "paroComments"},       {m.ui->orto_h_4, "orto_w_18"},
            {m.ui->orto_w_8, "orto_h_5"},                 {m.ui->orto_w_7, "orto_w_17"}};
        // Checks single links of the focus chain rather than all of it. Among the tooth buttons
        // the chain passes from position 31, the end of the upper row, to 18 in the lower one, and
        // leaves the buttons after 16 for the type list.
        for (const auto &link : chain)
            QCOMPARE(nextTab(link.first), link.second);
    }

    // Views are 0 for the status chart, 1 for the treatment options and 2 for the visit. In view 0
    // the tab decides first: 1 and 2 give the periodontal page and 3 the orthodontic one, with or
    // without a tooth; under tab 0 the tooth chooses between the single-tooth and the multi-tooth
    // page. View 1 keeps its one page whatever the tooth.
    void pageFollowsViewTabAndTooth_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("call"); // 0 setActiveTooth, 1 setActiveStatusTooth, 2 setActiveTab, 3 setActiveView(,true)
        QTest::addColumn<bool>("tooth");
        QTest::addColumn<QString>("page");
        // True in the rows that end on the multi-tooth or the periodontal page, the two for which
        // the indices are worked out anew. The other pages must leave the index fields as they
        // were.
        QTest::addColumn<bool>("recomputed");
        QTest::newRow("status chart, tooth") << 0 << 0 << 0 << true << "singleToothPage" << false;
        QTest::newRow("status chart, none") << 0 << 0 << 1 << false << "multiToothPage" << true;
        QTest::newRow("perio tab") << 0 << 1 << 2 << false << "paroPage" << true;
        QTest::newRow("perio tab 2, tooth") << 0 << 2 << 0 << true << "paroPage" << true;
        QTest::newRow("ortho tab") << 0 << 3 << 2 << false << "ortoPage" << false;
        QTest::newRow("ortho tab, status tooth") << 0 << 3 << 1 << true << "ortoPage" << false;
        QTest::newRow("options, status tooth") << 1 << 0 << 1 << true << "treatmentPage" << false;
        QTest::newRow("options, none") << 1 << 0 << 0 << false << "treatmentPage" << false;
        QTest::newRow("visit, tooth") << 2 << 0 << 0 << true << "visitAddPage" << false;
        // The same view and tooth as the row above, with another page: a tooth given through
        // setActiveStatusTooth leads to its status page, one given through setActiveTooth to the
        // visit page.
        QTest::newRow("visit, status tooth") << 2 << 0 << 1 << true << "singleToothPage" << false;
        QTest::newRow("visit, status none") << 2 << 0 << 1 << false << "multiToothPage" << true;
        QTest::newRow("visit, tab none") << 2 << 0 << 2 << false << "multiToothPage" << true;
        QTest::newRow("visit, single page") << 2 << 0 << 3 << false << "visitAddPage" << false;
    }

    void pageFollowsViewTabAndTooth()
    {
        QFETCH(int, view);
        QFETCH(int, tab);
        QFETCH(int, call);
        QFETCH(bool, tooth);
        QFETCH(QString, page);
        QFETCH(bool, recomputed);
        Menu m(m_renderer);
        m.menu.setActiveView(view == 2 ? 1 : view); // leaves the visit page out of the way
        m.menu.setActiveTab(tab);
        m.menu.setActiveView(view);
        // A marker no computation would write: if it is gone after the call, the indices were
        // recomputed. It is set after the three calls above because those may recompute as well.
        m.ui->formula_BOP->setText(QStringLiteral("x"));
        // The menu is not shown here, so no layout has given the scroll bar a range. Without one
        // the value 50 would be cut to the maximum and a return to the top could not be seen.
        m.ui->menuScrollArea->verticalScrollBar()->setRange(0, 100);
        m.ui->menuScrollArea->verticalScrollBar()->setValue(50);
        Data::Tooth *t = tooth ? m.map[5] : nullptr;
        const QString before = m.page();
        switch (call) {
        case 0: m.menu.setActiveTooth(t); break;
        case 1: m.menu.setActiveStatusTooth(t); break;
        // The tab is already the current one when it is set again. In the periodontal row the page
        // therefore stays the same, yet the indices have to be worked out again.
        case 2: m.menu.setActiveTooth(t); m.menu.setActiveTab(tab); break;
        default: m.menu.setActiveView(view, true); break;
        }
        QCOMPARE(m.page(), page);
        QCOMPARE(m.ui->formula_BOP->text() != QLatin1String("x"), recomputed);
        // Every page change starts at the top of the menu.
        if (page != before)
            QCOMPARE(m.ui->menuScrollArea->verticalScrollBar()->value(), 0);
    }

    // With the second argument of setActiveView true the visit page stays, whichever of the two
    // calls brings a tooth, and no tooth becomes active. On this page the tooth comes from the
    // buttons or the visit data, as visitPage shows. Without that argument the status tooth would
    // switch to its own page.
    void visitPageHoldsItsTooth()
    {
        Menu m(m_renderer);
        m.menu.setActiveView(2, true);
        m.menu.setActiveTooth(m.map[5]);
        m.menu.setActiveStatusTooth(m.map[6]);
        QCOMPARE(m.page(), QStringLiteral("visitAddPage"));
        QVERIFY(!m.menu.activeTooth());
    }

    // Walks one set of mouth-wide fields through loading, an idle save, typing and a real save.
    // Loading must not look like an edit, and a save may announce just the values that differ from
    // the stored ones.
    void chartWideFieldsLoadQuietlyAndSaveChanges()
    {
        Menu m(m_renderer);
        // Position 0 stands for the whole mouth; the teeth have 1 to 32. The signals below
        // therefore carry 0 as their first argument.
        Data::Tooth *mouth = m.map[0];
        mouth->setAdditionalValue("pComments", QStringLiteral("igemed"));
        mouth->setAdditionalValue("oMainDiag", QStringLiteral("K07.2"));
        mouth->setAdditionalValue("oMainDesc", QStringLiteral("Hambumus"));
        mouth->setAdditionalValue("diagO", QByteArray("12"));
        // statusDataChanged exists with and without arguments, so the overload has to be named for
        // the spy. orthodonticModel listens to the one with three arguments.
        QSignalSpy changed(&m.menu, QOverload<>::of(&ToothMenu::statusDataChanged));
        QSignalSpy additional(&m.menu, &ToothMenu::updateAdditional);
        m.menu.loadStatusData(mouth);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m.ui->paroComments->toPlainText(), QStringLiteral("igemed"));
        QCOMPARE(m.ui->oMainDiag->rhkId(), 12);
        // Reads as: the tooltip and the text are not both empty. Either of them may carry the
        // description, so the check does not depend on how a long name is displayed.
        QCOMPARE(m.ui->oMainDiagDesc->toolTip().isEmpty() && m.ui->oMainDiagDesc->text().isEmpty(), false);

        m.menu.saveStatusData(mouth);
        // The fields hold exactly what was loaded, so the save finds no difference and stays
        // silent.
        QCOMPARE(additional.count(), 0);

        for (QTextEdit *field : {static_cast<QTextEdit *>(m.ui->statusComments), static_cast<QTextEdit *>(m.ui->statusMultiComments),
                                 static_cast<QTextEdit *>(m.ui->ortoComments)}) {
            // Cleared in each round so that the count belongs to one field: one signal per change
            // of text.
            changed.clear();
            field->setPlainText(QStringLiteral("x"));
            QCOMPARE(changed.count(), 1);
        }
        // Puts the stored texts back over the three x's. The save further down expects a single
        // signal, for pComments, so nothing else may differ from the record by then.
        m.menu.loadStatusData(mouth);
        changed.clear();
        m.ui->paroComments->setPlainText(QStringLiteral("igemed veritsevad"));
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(m.ui->ortoModelNo, Qt::Key_5); // read-only: typing changes nothing
        m.ui->ortoModelNo->setReadOnly(false);
        QTest::keyClick(m.ui->ortoModelNo, Qt::Key_5);
        // One signal from the comment above and one from the typed 5. The key sent while the field
        // was read-only added none.
        QCOMPARE(changed.count(), 2);
        // Emptied again so that the model number equals its stored value and the periodontal
        // comment is the one difference left to save.
        m.ui->ortoModelNo->setText(QString());
        m.menu.saveStatusData(mouth);
        QCOMPARE(additional.count(), 1);
        QCOMPARE(additional.at(0).at(0).value<uchar>(), uchar(0));
        QCOMPARE(additional.at(0).at(1).toByteArray(), QByteArray("pComments"));
        QCOMPARE(additional.at(0).at(2).toString(), QStringLiteral("igemed veritsevad"));

        // Same id, new text: only the text is stored.
        additional.clear();
        m.ui->oMainDiag->setText(QStringLiteral("K07.3"));
        m.ui->oMainDiag->setDescription(QStringLiteral("Hambumus"));
        // The id is set last and equals the stored 12. Of the code, the description and the id
        // just the code has changed, so one entry is written.
        m.ui->oMainDiag->setRhkId(12);
        m.menu.setOrtoDiagDesc();
        QCOMPARE(additional.count(), 1);
        QCOMPARE(additional.at(0).at(1).toByteArray(), QByteArray("oMainDiag"));
        QCOMPARE(mouth->additionalValue("oMainDiag").toString(), QStringLiteral("K07.3"));
    }

    // A diagnosis chosen by its id fills the code, the name and the tooltip of the active tooth's
    // fields. Without an active tooth nothing is filled, an unknown id leaves the fields alone,
    // and 0 empties them.
    void mainDiagnosisById()
    {
        Menu m(m_renderer);
        m.menu.setMainDiag(77); // no active tooth
        QVERIFY(m.ui->mainDiagnoses->text().isEmpty());
        m.menu.setActiveTooth(m.map[5]);
        m.menu.setMainDiag(77);
        QCOMPARE(m.ui->mainDiagnoses->text(), QStringLiteral("K02.1"));
        QCOMPARE(m.ui->mainDiagnoses->rhkId(), 77);
        QCOMPARE(m.ui->mainDiagnoses->description(), QStringLiteral("Dentiini kaaries"));
        QCOMPARE(m.ui->mainDiagnoses->toolTip(), QStringLiteral("Dentiini kaaries"));
        // The Latin name for a firm that is not Estonian.
        DiagnosesSession::instance().isEstonian = [] { return false; };
        m.menu.setMainDiag(77);
        // Taken out before the next check, not at the end: a failing QCOMPARE returns at once, and
        // the hook would then stay set for the tests that follow.
        DiagnosesSession::instance().isEstonian = nullptr;
        QCOMPARE(m.ui->mainDiagnoses->description(), QStringLiteral("Caries dentini"));
        // The second field must show the name in its text or in its tooltip; the check fails when
        // both are empty.
        QCOMPARE(m.ui->mainDiagnosesDesc->toolTip().isEmpty() && m.ui->mainDiagnosesDesc->text().isEmpty(), false);
        m.menu.setMainDiag(999); // unknown: unchanged
        QCOMPARE(m.ui->mainDiagnoses->rhkId(), 77);
        m.menu.setMainDiag(0);
        QVERIFY(m.ui->mainDiagnoses->text().isEmpty());
        QCOMPARE(m.ui->mainDiagnoses->rhkId(), 0);
        QVERIFY(m.ui->mainDiagnoses->toolTip().isEmpty());
        QVERIFY(m.ui->mainDiagnosesDesc->text().isEmpty());
    }

    // A code typed into the tooth's page shows its name as soon as the field is left, as the
    // chart-wide fields do; the name is not held back until the status is saved.
    void typedToothDiagnosisShowsItsName_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    // Uses real key events because the lookup is tied to leaving the field or pressing Return,
    // which setText would not bring about.
    void typedToothDiagnosisShowsItsName()
    {
        QFETCH(int, key);
        Menu m(m_renderer);
        m.menu.setActiveTooth(m.map[5]);
        m.menu.show();
        // Tab can move the focus on when the window is really there, so the test waits for it
        // instead of typing into a hidden menu.
        QVERIFY(QTest::qWaitForWindowExposed(&m.menu));
        PlainDiagnoseEdit *field = m.ui->mainDiagnoses;
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("K02.1"));
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(field->text(), QStringLiteral("K02.1"));
        QCOMPARE(field->description(), QStringLiteral("Dentiini kaaries"));
        // The name comes from the row with id 77, found here by its code alone. The typed code
        // must stay in the field as it was.
        QCOMPARE(m.ui->mainDiagnosesDesc->toolTip(), QStringLiteral("Dentiini kaaries"));
    }

    // The fields of the single-tooth page belong to one tooth at a time. Before another tooth
    // takes them over, what was changed has to go to the tooth that is leaving; loading and
    // unchanged fields must cause no signal.
    void switchingTeethStoresThePreviousOne()
    {
        Menu m(m_renderer);
        m.map[5]->setAdditionalValue("comment", QStringLiteral("vana"));
        QSignalSpy additional(&m.menu, &ToothMenu::updateAdditional);
        QSignalSpy changed(&m.menu, QOverload<>::of(&ToothMenu::statusDataChanged));
        m.menu.setActiveTooth(m.map[5]);
        QCOMPARE(m.ui->statusComments->toPlainText(), QStringLiteral("vana"));
        QCOMPARE(changed.count(), 0);
        m.menu.setActiveTooth(m.map[6]);
        QCOMPARE(additional.count(), 0); // nothing typed
        m.menu.setActiveTooth(m.map[5]);
        m.menu.setActiveView(0);
        m.menu.setActiveTooth(m.map[5]);
        m.menu.setMainDiag(77);
        m.menu.setActiveTooth(m.map[6]);
        // One diagnosis makes three entries on the tooth: the code, the description and the id,
        // announced in this order and for position 5, the tooth that was left.
        QCOMPARE(additional.count(), 3);
        QCOMPARE(additional.at(0).at(0).value<uchar>(), uchar(5));
        QCOMPARE(additional.at(0).at(1).toByteArray(), QByteArray("diag"));
        QCOMPARE(additional.at(1).at(1).toByteArray(), QByteArray("diagDesc"));
        QCOMPARE(additional.at(2).at(1).toByteArray(), QByteArray("diagS"));
        QCOMPARE(m.map[5]->additionalValue("diagS").toInt(), 77);
        QVERIFY(m.ui->mainDiagnoses->text().isEmpty()); // tooth at 6 has none

        // A save right after typing keeps the typed comment.
        additional.clear();
        m.ui->statusComments->setPlainText(QStringLiteral("uus"));
        // The mouth is passed, yet the active tooth's comment is expected to be stored too. The
        // one signal shows that the remaining fields were found unchanged.
        m.menu.saveStatusData(m.map[0]);
        QCOMPARE(m.map[6]->additionalValue("comment").toString(), QStringLiteral("uus"));
        QCOMPARE(additional.count(), 1);
    }

    // The surface list gathers the sides that share a finding, and the findings that share a side,
    // into one line each. The legend below it takes the entries for the whole tooth and the
    // implant number.
    void surfaceListAndLegend()
    {
        Menu m(m_renderer);
        Data::Tooth *t = m.map[3];
        // The arguments are group, side and action. Sides 12 and 14 have the same action in group
        // 1 and are joined as 1M,1D; side 3 has an entry in group 1 and one in group 2 and is
        // listed once with both names.
        t->setSideAction(1, 12, 1);
        t->setSideAction(1, 14, 1);
        t->setSideAction(2, 3, 1);
        t->setSideAction(1, 3, 2);
        t->setSideAction(4, 0, 1);   // a picture action: legend only
        // An action of 0 that was set is not the same as none: the legend has to show the line for
        // it. The untouched tooth at the end of visitPageOverStoredVisits shows no such line.
        t->setSideAction(5, 0, 0);
        t->setAdditionalValue("impNumber", QStringLiteral("IMP-7"));
        m.menu.setActiveTooth(t);
        QStringList sides;
        for (int i = 0; i < m.ui->sideList->count(); ++i)
            sides << m.ui->sideList->item(i)->text();
        QVERIFY2(sides.contains(QStringLiteral("1M,1D - Kaaries")), qPrintable(sides.join('|')));
        QVERIFY2(sides.contains(QStringLiteral("3 - Täidis, Plomb")), qPrintable(sides.join('|')));
        // Five surface and group entries were made with an action other than 0, but just two lines
        // may appear: the sides are merged and side 0 is kept out of this list.
        QCOMPARE(sides.size(), 2);
        QStringList legend;
        for (int i = 0; i < m.ui->materialsList->count(); ++i)
            legend << m.ui->materialsList->item(i)->text();
        QVERIFY2(legend.contains(QStringLiteral("Rühm: Metallkroon")), qPrintable(legend.join('|')));
        QVERIFY(legend.contains(QStringLiteral("Rühm: Sillata")));
        QCOMPARE(legend.last(), QStringLiteral("Implantaadi nr: IMP-7"));
        QCOMPARE(m.ui->toothNumLabel->text(), QString::number(t->toothId()));
    }

    // Checks the map built from the teeth without a menu. Its keys are tooth numbers as text, not
    // positions, and a tooth with nothing to explain has no key.
    void legendMap()
    {
        ToothMap map;
        map[1]->setSideAction(3, 0, 4);
        map[2]->setSideAction(6, 0, 0);
        map[3]->setSideAction(6, 12, 1);
        map[3]->setSideAction(6, 13, 1);
        map[4]->setSideAction(60, 0, 1);
        // This tooth is removed and also has a crown. The map below keeps the removal alone, since
        // the crown is no longer there to be explained.
        map[5]->setSideAction(3, 0, 3);
        map[5]->setSideAction(4, 0, 1);
        const QVariantMap legend = toothLegendMap(map.teeth);
        QVERIFY(!legend.contains(QString::number(map[1]->toothId())));
        QVERIFY(!legend.contains(QString::number(map[2]->toothId())));
        // Sides are joined with a comma and a space here, while the surface list of the menu
        // writes 1M,1D without the space. An entry for the whole tooth, as in the two checks
        // below, has 0 in place of the sides.
        QCOMPARE(legend.value(QString::number(map[3]->toothId())).toMap(),
                 QVariantMap({{QStringLiteral("Erosioon 1"), QStringLiteral("1M, 1B")}}));
        QCOMPARE(legend.value(QString::number(map[4]->toothId())).toMap(),
                 QVariantMap({{QStringLiteral("Rühm: Rist"), QStringLiteral("0")}}));
        QCOMPARE(legend.value(QString::number(map[5]->toothId())).toMap(),
                 QVariantMap({{QStringLiteral("Rühm: Eemaldatud"), QStringLiteral("0")}}));
    }

    // Each row gives chart entries and the three numbers expected from them: teeth affected, teeth
    // counted as decayed, and surfaces. A tooth lost as a whole counts five surfaces at the back
    // and four at the front, as rows two and three show.
    void cariesIndices_data()
    {
        QTest::addColumn<QList<QList<int>>>("actions"); // position, group, side, action
        QTest::addColumn<int>("dmf");
        QTest::addColumn<int>("dt");
        QTest::addColumn<int>("dmfs");
        using L = QList<QList<int>>;
        QTest::newRow("none") << L{} << 0 << 0 << 0;
        QTest::newRow("removed molar") << L{{3, 3, 0, 3}} << 1 << 1 << 5;
        QTest::newRow("missing incisor") << L{{15, 3, 0, 4}} << 1 << 1 << 4;
        // A crown is a filling of the whole tooth: counted, never decayed.
        QTest::newRow("crown") << L{{5, 4, 0, 1}} << 1 << 0 << 5;
        QTest::newRow("ceramic crown on 36") << L{{28, 4, 0, 2}} << 1 << 0 << 5;
        QTest::newRow("crown missing") << L{{5, 4, 0, 9}} << 1 << 1 << 5;
        // Removal goes before the crown: the tooth counts as decayed, as in the row for a removed
        // molar, and its surfaces are counted once, 5 and not 10.
        QTest::newRow("crown of a removed tooth") << L{{5, 3, 0, 3}, {5, 4, 0, 2}} << 1 << 1 << 5;
        QTest::newRow("root") << L{{5, 9, 0, 2}} << 1 << 1 << 5;
        // Positions 1 and 32 are teeth 18 and 38. Wisdom teeth stay out of all three numbers even
        // when they are removed.
        QTest::newRow("wisdom ignored") << L{{1, 3, 0, 3}, {32, 3, 0, 3}} << 0 << 0 << 0;
        // Two surfaces of one tooth, one decayed and one filled: the tooth counts once, is decayed
        // because of the first, and gives two surfaces.
        QTest::newRow("decay and filling") << L{{3, 1, 12, 1}, {3, 2, 3, 4}} << 1 << 1 << 2;
        QTest::newRow("filling only") << L{{3, 2, 3, 4}} << 1 << 0 << 1;
        // Three entries on sides 3 and 34 give a single surface, so the two sides belong to the
        // same one and an entry in both groups is not added twice.
        QTest::newRow("surface once") << L{{3, 1, 3, 1}, {3, 2, 3, 9}, {3, 1, 34, 4}} << 1 << 0 << 1;
        // The action number matters as well as the group: action 2 of group 1 and action 5 of
        // group 2 do not enter the indices.
        QTest::newRow("other ids ignored") << L{{3, 1, 3, 2}, {3, 2, 4, 5}} << 0 << 0 << 0;
    }

    void cariesIndices()
    {
        QFETCH(QList<QList<int>>, actions);
        QFETCH(int, dmf);
        QFETCH(int, dt);
        QFETCH(int, dmfs);
        Menu m(m_renderer);
        // The first number of each entry is the position, the rest are the arguments of
        // setSideAction, narrowed to bytes because the test data are plain integers.
        for (const QList<int> &a : actions)
            m.map[a[0]]->setSideAction(quint8(a[1]), quint8(a[2]), quint8(a[3]));
        // Passing group 1 asks for the caries indices as a change of that group in the chart
        // would. The periodontal test does the same with 20 and 23.
        m.menu.calcStatus(1);
        QCOMPARE(m.ui->formula_DMF->text(), QString::number(dmf));
        QCOMPARE(m.ui->formula_DT->text(), QString::number(dt));
        QCOMPARE(m.ui->formula_DMFS->text(), QString::number(dmfs));
    }

    // The removed entry that gives 1 and 5 for a permanent molar must give 0 here. What decides is
    // the tooth number, 55, not the position it stands on.
    void deciduousToothAddsNoCaries()
    {
        Menu m(m_renderer);
        m.map[7]->setToothId(55);
        m.map[7]->setSideAction(3, 0, 3);
        m.menu.calcStatusFormulas();
        QCOMPARE(m.ui->formula_DMF->text(), QStringLiteral("0"));
        QCOMPARE(m.ui->formula_DMFS->text(), QStringLiteral("0"));
    }

    // Builds up a few present teeth step by step and follows the percentages and the first cell of
    // the grid. Each present tooth adds four sides to the divisor, and the missing ones add none.
    void periodontalIndices()
    {
        Menu m(m_renderer);
        // Only the second and the third tooth are counted: every other one is missing.
        for (int p = 1; p <= 32; ++p)
            m.map[p]->setSideAction(3, 0, 4);
        m.menu.calcFormulas();
        // With every tooth missing there are no sides to divide by. The result has to be 0% and a
        // blank grid.
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("0%"));
        QCOMPARE(m.ui->formula_HI->text(), QStringLiteral("0%"));
        QCOMPARE(m.cell(0, 0), QString());

        // Action 0 in group 3 takes back the mark for a missing tooth, so tooth 16 is now the one
        // that counts.
        m.map[5]->setSideAction(3, 0, 0); // tooth 16
        for (quint8 side : {2, 3, 4, 5})
            m.map[5]->setSideAction(20, side, 1);
        m.menu.calcStatus(20);
        // All four sides of the one counted tooth bleed, 4 of 4. Two are cleared below, which
        // leaves 2 of 4, or 50%, and code 1 in the grid.
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("100%"));
        QCOMPARE(m.ui->formula_VPI->text(), QStringLiteral("0%"));
        m.map[5]->setSideAction(20, 4, 0);
        m.map[5]->setSideAction(20, 5, 0);
        m.menu.calcStatus(20);
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("50%"));
        QCOMPARE(m.cell(0, 0), QStringLiteral("1"));

        m.map[5]->setSideAction(20, 3, 0);
        m.map[3]->setSideAction(3, 0, 0); // tooth 17, same sextant
        m.map[1]->setSideAction(3, 0, 0); // tooth 18: counts, no sextant
        m.map[1]->setSideAction(23, 1, 12);
        m.menu.calcFormulas(0);
        // Three teeth are present now, so 12 sides, and one of them bleeds: 1 of 12 is 8.3 and is
        // shown as 8%.
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("8%"));
        m.map[5]->setSideAction(23, 1, 9);
        m.menu.calcStatus(23);
        // A depth of 9 on tooth 16 gives code 3. The 12 already entered on tooth 18 would have
        // given a higher one, but that tooth belongs to no sextant.
        QCOMPARE(m.cell(0, 0), QStringLiteral("3"));
        m.map[3]->setSideAction(23, 2, 10);
        m.menu.calcStatus(23);
        // A depth of 10 on tooth 17 raises the shared sextant to 4: the cell shows the worst code
        // of its teeth.
        QCOMPARE(m.cell(0, 0), QStringLiteral("4"));
        // One side each on teeth 18, 16 and 17 has a depth entry: 3 of 12 sides. Tooth 18 is
        // included here although the grid leaves it out.
        QCOMPARE(m.ui->formula_HI->text(), QStringLiteral("25%"));
        QCOMPARE(m.cell(0, 1), QString());

        // A deciduous 55 at position 7 counts for the percentages, never in the grid.
        m.map[7]->setToothId(55);
        m.map[7]->setSideAction(3, 0, 0);
        m.map[7]->setSideAction(20, 1, 1);
        m.menu.calcFormulas(0);
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("13%")); // 2 of 16 sides
        QCOMPARE(m.cell(0, 0), QStringLiteral("4"));

        // Cleared before each computation: no sextant keeps a code of a tooth gone missing.
        for (int p = 1; p <= 32; ++p)
            m.map[p]->setSideAction(3, 0, 4);
        m.menu.calcFormulas(0);
        QCOMPARE(m.cell(0, 0), QString());

        // Groups without indices leave everything as it is.
        m.ui->formula_DMF->setText(QStringLiteral("x"));
        m.ui->formula_BOP->setText(QStringLiteral("x"));
        // Neither group 22 nor group 4 starts a computation, so both markers must survive. Crowns
        // do enter the caries indices, but they are counted when those are next worked out.
        m.menu.calcStatus(22);
        m.menu.calcStatus(4);
        QCOMPARE(m.ui->formula_DMF->text(), QStringLiteral("x"));
        QCOMPARE(m.ui->formula_BOP->text(), QStringLiteral("x"));
    }

    // Follows the measurements of the orthodontic page from the field to the tooth and into the
    // sums. Heights are stored on the mouth under group 104 with the field's number as the side;
    // widths go to the tooth of that position under group 103, side 0.
    void orthodonticModel()
    {
        Menu m(m_renderer);
        m.menu.loadStatusData(m.map[0]);
        // Without any measurement the sums stay blank and do not read 0.
        QVERIFY(m.ui->h_bottom->text().isEmpty() && m.ui->h_top->text().isEmpty());
        QVERIFY(m.ui->w_bottom->text().isEmpty() && m.ui->w_top->text().isEmpty());
        QSignalSpy status(&m.menu, QOverload<uchar, uchar, uchar>::of(&ToothMenu::statusDataChanged));
        QSignalSpy scene(&m.menu, &ToothMenu::updateOrtoScene);
        type(m.ui->orto_h_2, QStringLiteral("12"));
        QCOMPARE(m.map[0]->sideAction(104, 2), quint8(12));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0), QVariantList({QVariant::fromValue(uchar(0)), QVariant::fromValue(uchar(104)),
                                             QVariant::fromValue(uchar(2))}));
        QCOMPARE(scene.count(), 1);
        QCOMPARE(m.ui->h_bottom->text(), QStringLiteral("12"));
        type(m.ui->orto_h_2, QStringLiteral("12"));
        // Entering the value already stored is no change: no second signal.
        QCOMPARE(status.count(), 1);

        // The 12 is removed first so that the lower sum comes from the new values alone: 5 + 7 is
        // 12 again, where a left-over 12 would make it 24.
        type(m.ui->orto_h_2, QString());
        type(m.ui->orto_h_1, QStringLiteral("5"));
        type(m.ui->orto_h_4, QStringLiteral("7"));
        QCOMPARE(m.ui->h_bottom->text(), QStringLiteral("12"));
        QVERIFY(m.ui->h_top->text().isEmpty());

        type(m.ui->orto_w_7, QStringLiteral("10"));
        type(m.ui->orto_w_9, QStringLiteral("12"));
        // Odd positions belong to the upper sum: 10 + 12 = 22, and the 1 at position 25 below
        // makes it 23. Position 8 is even, so its 3 goes to the lower sum.
        QCOMPARE(m.ui->w_top->text(), QStringLiteral("22"));
        QVERIFY(m.ui->w_bottom->text().isEmpty());
        type(m.ui->orto_w_8, QStringLiteral("3"));
        QCOMPARE(m.ui->w_bottom->text(), QStringLiteral("3"));
        type(m.ui->orto_w_25, QStringLiteral("1"));
        QCOMPARE(m.ui->w_top->text(), QStringLiteral("23"));

        type(m.ui->orto_w_17, QStringLiteral("8"));
        status.clear();
        type(m.ui->orto_w_17, QString());
        // Emptying a field writes 0 to the tooth and is announced like any other change, from the
        // tooth's own position.
        QCOMPARE(m.map[17]->sideAction(103, 0), quint8(0));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).value<uchar>(), uchar(17));

        // Stored values come back on loading.
        Menu other(m_renderer);
        // Written straight to the teeth, past the fields, so that the fields and the sums can get
        // these values through loadStatusData alone.
        other.map[0]->setSideAction(104, 6, 30);
        other.map[20]->setSideAction(103, 0, 9);
        other.menu.loadStatusData(other.map[0]);
        QCOMPARE(other.ui->orto_h_6->text(), QStringLiteral("30"));
        QCOMPARE(other.ui->h_top->text(), QStringLiteral("30"));
        QCOMPARE(other.ui->orto_w_20->text(), QStringLiteral("9"));
        QCOMPARE(other.ui->w_bottom->text(), QStringLiteral("9"));
    }

    // Covers the way from the visit page into the endodontic mode: the click on the picture asks
    // for it, with or without a tooth, and the tooth and the type chosen on the page reach the
    // scene and the record.
    void typePictureOpensTheEndodonticMode()
    {
        Menu m(m_renderer);
        QSignalSpy endo(&m.menu, &ToothMenu::updateEndoWidget);
        QTest::mouseClick(m.ui->visitAddTypeView, Qt::LeftButton);
        QCOMPARE(endo.count(), 1);
        // The tooth types of the visit tooth, and the choice passed to the scene and the record.
        m.menu.setActiveView(2, true);
        m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_15"))->click(); // 11: two types
        QCOMPARE(m.ui->toothTypeComboBox->count(), 2);
        QVERIFY(m.ui->toothTypeComboBox->isEnabled());
        QCOMPARE(m.ui->toothTypeComboBox->itemText(1), QStringLiteral("2. variant"));
        QCOMPARE(m.menu.endoScene()->tooth(), m.map[15]);
        m.menu.loadTypeImage(1);
        // The list counts from 0 and the stored types from 1, so index 1 is stored as type 2, the
        // entry shown as the second variant.
        QCOMPARE(m.map[15]->sideAction(61, 0), quint8(2));
    }

    // Most fields here are switched off as a whole, while the diagnosis field is made read-only.
    // The second half checks that the mode can be left again.
    void readOnlyMode()
    {
        Menu m(m_renderer);
        m.menu.setMenuReadOnly(true);
        QVERIFY(!m.ui->modelBoxTop->isEnabled());
        QVERIFY(!m.ui->paroComments->isEnabled());
        QVERIFY(m.ui->oMainDiag->isReadOnly());
        m.menu.setMenuReadOnly(false);
        QVERIFY(m.ui->modelBoxBottom->isEnabled());
        QVERIFY(!m.ui->ortoComments->isReadOnly());
    }

    // No user with a speciality is signed in here, so the four lists stay hidden. isHidden() tells
    // whether a widget itself was hidden; isVisible() would be false for everything in a menu that
    // is not shown.
    void severityFieldsHiddenForOthers()
    {
        Menu m(m_renderer);
        for (QComboBox *second : {m.ui->visitDiagnoseEditDiff1, m.ui->visitDiagnoseEditDiff2, m.ui->visitDiagnoseEditDiff3,
                                  m.ui->visitDiagnoseEditDiff4})
            QVERIFY(second->isHidden());
        QVERIFY(!m.ui->visitDiagnoseEditAddl->isHidden());
        QCOMPARE(m.ui->visitDiagnoseEditAddl->count(), 4);
    }

    // The six pages as the doctor sees them, with red patient lists and the indices filled.
    void pagesRender()
    {
        Menu m(m_renderer);
        m.map[5]->setSideAction(20, 2, 1);
        m.map[3]->setSideAction(1, 12, 1);
        m.map[3]->setSideAction(4, 0, 1);
        m.ui->illnessList->addItem(QStringLiteral("Diabeet"));
        m.menu.resize(350, 760);
        m.menu.show();
        // Pictures are written when this variable names a folder. The checks run either way.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        // Pairs of view and tab, listed in the order of the stack so that the loop index is also
        // the expected page index. The -1 stands for tab 0 with a tooth chosen afterwards, which
        // is how the single-tooth page is reached.
        const QList<QPair<int, int>> views = {{0, 0}, {0, -1}, {1, 0}, {2, 0}, {0, 1}, {0, 3}};
        for (int i = 0; i < views.size(); ++i) {
            m.menu.setActiveTab(qMax(0, views[i].second));
            m.menu.setActiveView(views[i].first, views[i].first == 2);
            if (views[i].second < 0)
                m.menu.setActiveStatusTooth(m.map[3]);
            // The indices read at the end of the loop body belong to the first page. Computing
            // them here fills the fields before the picture is taken.
            if (i == 0)
                m.menu.calcStatusFormulas();
            QCOMPARE(m.ui->stack->currentIndex(), i);
            for (int pass = 0; pass < 3; ++pass) // the layouts' posted requests, page by page
                QCoreApplication::processEvents();
            const QImage shot = m.menu.grab().toImage();

            if (!folder.isEmpty())
                shot.save(QStringLiteral("%1/toothmenu-%2.png").arg(folder).arg(i));
            // Only the shown page sizes the menu, and every page fits 350 pixels: no horizontal
            // scroll bar, and the page could not force one (its minimum within the frame).
            QVERIFY2(!m.ui->menuScrollArea->horizontalScrollBar()->isVisible(), qPrintable(QString::number(i)));
            // The frame of the stack takes its width on the left and on the right, so it is added
            // twice to the page's own minimum before the comparison with the viewport.
            const int frame = 2 * m.ui->stack->frameWidth();
            QVERIFY2(m.ui->stack->currentWidget()->minimumSizeHint().width() + frame <= m.ui->menuScrollArea->viewport()->width(),
                     qPrintable(QString::number(i)));
            if (i == 0) {
                // The illness list paints its text red.
                const QRect list = QRect(m.ui->illnessList->mapTo(&m.menu, QPoint()), m.ui->illnessList->size());
                bool red = false;
                for (int y = list.top(); y < list.bottom() && !red; ++y)
                    for (int x = list.left(); x < list.right() && !red; ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        // Thresholds instead of plain red, because the edges of smoothed letters
                        // are mixed with the background.
                        red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
                    }
                QVERIFY(red);
                QCOMPARE(m.ui->formula_DMF->text(), QStringLiteral("1"));
                // The tooth has a decayed side and a crown. The crown takes in the whole tooth, so
                // the result is 5 surfaces and not 6.
                QCOMPARE(m.ui->formula_DMFS->text(), QStringLiteral("5"));
            }
        }
    }

    // Bodies below the class, declarations here: Qt Test finds its functions among these slots,
    // and their order is the running order. visitPage below thus runs after
    // visitPageOverStoredVisits, whose tables are still in the database by then.
    void endoEncodings_data();
    void endoEncodings();
    void endoValidatorAndModel();
    void endoSceneMarks();
    void endoSceneToolsAndTypes();
    void endoMarksPaint();
    void endoWidgetSavesSceneThenTable();
    void endoButtonsShowLargeIcons();
    void endoWidgetCancelAsksOnlyWhenModified();
    void returnInTheEndoPanelPressesNoButton();
    void endoWidgetWarnsThroughTheNotifier();
    void printDialog();
    void visitPageOverStoredVisits();
    void severityFieldsForSpecialists();

    // Goes from a visit without a tooth to one, to two and back to one. The boxes for the comment,
    // the implant number and the type belong to a single tooth, so they are there while exactly
    // one button is down.
    void visitPage()
    {
        Menu m(m_renderer);
        m.map[20]->setAdditionalValue("comment", QStringLiteral("hamba märge"));
        // Marks the tooth as an implant, which is what brings up the box for the implant number
        // further down.
        m.map[20]->setSideAction(9, 0, 1);
        m.menu.setActiveView(2, true);
        Data::ToothVisit one;
        one.setRhkCode("CUSTOM");
        one.setRhkDescription(QStringLiteral("Oma kirjeldus"));
        // Without a tooth: the buttons are free and the per-tooth boxes hidden.
        m.menu.setVisitData({one});
        QVERIFY(m.ui->visitAddTeethGroupBox->isEnabled());
        // The code CUSTOM marks a diagnosis in the doctor's own words. It is not shown as a code;
        // the description goes to the field beside it.
        QVERIFY(m.ui->visitDiagnoseEdit->text().isEmpty());
        QCOMPARE(m.ui->visitDiagnoseEditDesc->toolTip().isEmpty() && m.ui->visitDiagnoseEditDesc->text().isEmpty(), false);
        QVERIFY(m.ui->visitAddCommentsBox->isHidden());
        // A click on one tooth button makes it the visit tooth.
        auto *button = m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_20"));
        button->click();
        QCOMPARE(m.menu.activeTooth(), m.map[20]);
        QVERIFY(!m.ui->visitAddCommentsBox->isHidden());
        QVERIFY(!m.ui->visitAddImpNumberBox->isHidden());
        QCOMPARE(m.ui->visitAddComments->toPlainText(), QStringLiteral("hamba märge"));
        // Tooth 32 has no row in the table of types, so there is nothing to choose from.
        QVERIFY(!m.ui->toothTypeComboBox->isEnabled());
        // A second checked button hides the per-tooth boxes; unchecking it brings the first back.
        auto *second = m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_22"));
        second->click();
        QVERIFY(m.ui->visitAddCommentsBox->isHidden());
        // A click toggles the button, so this second one takes the tooth out of the selection
        // again.
        second->click();
        QCOMPARE(m.menu.activeTooth(), m.map[20]);
        QSignalSpy visitAdditional(&m.menu, &ToothMenu::updateVisitAdditional);
        m.ui->visitAddComments->setPlainText(QStringLiteral("uus"));
        QCOMPARE(m.map[20]->additionalValue("comment").toString(), QStringLiteral("uus"));
        QCOMPARE(visitAdditional.count(), 1);
        m.menu.saveToothCommentFromVisit();
        QCOMPARE(m.map[20]->additionalValue("comment").toString(), QStringLiteral("uus"));
        // The direct call announces the comment even though the tooth already has it. Typing and
        // showing, in contrast, signal just a change.
        QCOMPARE(visitAdditional.count(), 2);
        QCOMPARE(visitAdditional.at(0).at(0).value<uchar>(), uchar(20));
        // What is typed into the comment goes to the tooth as it is typed, without a call.
        m.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m.menu));
        m.ui->visitAddComments->setFocus();
        // setPlainText leaves the cursor at the start. Without this step the typed word would land
        // in front of the text already there.
        m.ui->visitAddComments->moveCursor(QTextCursor::End);
        QTest::keyClicks(m.ui->visitAddComments, QStringLiteral(" kroon"));
        QCOMPARE(m.map[20]->additionalValue("comment").toString(), QStringLiteral("uus kroon"));
        QCOMPARE(visitAdditional.last().at(2).toString(), QStringLiteral("uus kroon"));
        // Showing the tooth again writes nothing: only a change is announced.
        const int announced = visitAdditional.count();
        second->click();
        // The first click hides the tooth's boxes and the second fills them again. Filling must
        // not count as an edit.
        second->click();
        QCOMPARE(m.ui->visitAddComments->toPlainText(), QStringLiteral("uus kroon"));
        QCOMPARE(visitAdditional.count(), announced);
    }

    // A tooth made an implant while its page is open asks for the number there; the typed
    // number is the tooth's and reaches the open entry.
    void implantNumberFollowsTheChart()
    {
        Menu m(m_renderer);
        m.map[20]->setAdditionalValue("impNumber", QStringLiteral("IMP-7"));
        m.menu.setActiveView(2, true);
        Data::ToothVisit one;
        one.setRhkCode("CUSTOM");
        m.menu.setVisitData({one});
        m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_20"))->click();
        QCOMPARE(m.menu.activeTooth(), m.map[20]);
        // The number is already stored, but the box depends on the tooth being an implant, not on
        // there being a number.
        QVERIFY(m.ui->visitAddImpNumberBox->isHidden());
        m.map[20]->setSideAction(9, 0, 1);
        // The chart was changed behind the menu's back, so it has to be told. A message about
        // another position must not touch the page; the one for position 20 below does.
        m.menu.followVisitTooth(22);
        QVERIFY(m.ui->visitAddImpNumberBox->isHidden());
        m.menu.followVisitTooth(20);
        QVERIFY(!m.ui->visitAddImpNumberBox->isHidden());
        QCOMPARE(m.ui->visitAddImpNumber->text(), QStringLiteral("IMP-7"));
        QSignalSpy visitAdditional(&m.menu, &ToothMenu::updateVisitAdditional);
        // Setting the text is enough: the number goes to the tooth at once and is announced once,
        // under its position and key.
        m.ui->visitAddImpNumber->setText(QStringLiteral("IMP-8"));
        QCOMPARE(m.map[20]->additionalValue("impNumber").toString(), QStringLiteral("IMP-8"));
        QCOMPARE(visitAdditional.count(), 1);
        QCOMPARE(visitAdditional.at(0).at(0).value<uchar>(), uchar(20));
        QCOMPARE(visitAdditional.at(0).at(1).toByteArray(), QByteArray("impNumber"));
        QCOMPARE(visitAdditional.at(0).at(2).toString(), QStringLiteral("IMP-8"));
        m.map[20]->setSideAction(9, 0, 0);
        m.menu.followVisitTooth(20);
        QVERIFY(m.ui->visitAddImpNumberBox->isHidden());
    }
};

// What is typed into a canal cell, the two bytes it becomes and the text shown afterwards. A
// decimals value of -1 means that byte is not checked.
void TestToothMenu::endoEncodings_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("21,5") << 0 << "21,5" << 21 << 5 << "21,5";
    QTest::newRow("21") << 0 << "21" << 21 << 0 << "21";
    QTest::newRow("0,5") << 0 << "0,5" << 0 << 5 << "0,5";
    // The digits after the comma are kept as a number of their own: 50 here and 5 in the first
    // row, so the two lengths stay distinct and each is shown as it was typed.
    QTest::newRow("21,50") << 0 << "21,50" << 21 << 50 << "21,50";
    QTest::newRow("21.5") << 1 << "21.5" << 21 << 5 << "21,5";
    QTest::newRow("0") << 1 << "0" << 0 << 0 << "";
    // Rows from here on hold file codes. They lie above 200, the longest length the pattern for
    // lengths allows, so one byte can hold either kind. Small letters are accepted and shown as
    // capitals.
    QTest::newRow("sx") << 1 << "sx" << 208 << -1 << "SX";
    QTest::newRow("f3") << 1 << "f3" << 203 << -1 << "F3";
    QTest::newRow("S2") << 1 << "S2" << 207 << -1 << "S2";
    QTest::newRow("d1") << 1 << "d1" << 209 << -1 << "D1";
}

// Row 0 of the table is group 62 and row 1 group 63. Column 1 is canal DB, side 102, whose
// decimals are at 102 - 100 = 2.
void TestToothMenu::endoEncodings()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, whole);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    ToothMap map;
    Data::Tooth *tooth = map[5]; // 16
    QCOMPARE(int(tooth->toothId()), 16);
    EndoModel model;
    model.setTooth(tooth);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("DB"));
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("Laiendus"));
    const quint8 group = row == 0 ? 62 : 63;
    // Leaves a 5 in the decimals. When 21 is typed next, that byte has to go back to 0, or the
    // cell would still read 21,5.
    model.setData(model.index(row, 1), QStringLiteral("21,5")); // what the cell held before
    QVERIFY(model.setData(model.index(row, 1), typed));
    QCOMPARE(int(model.value(group, 102)), whole);
    if (decimals >= 0) // a file code leaves the decimal side alone
        QCOMPARE(int(model.value(group, 2)), decimals);
    QCOMPARE(model.index(row, 1).data().toString(), shown);
    QVERIFY(model.isModified());
    QCOMPARE(int(tooth->sideAction(group, 102)), 0); // nothing reaches the record before saving
}

void TestToothMenu::endoValidatorAndModel()
{
    // Lengths go up to 200 and have no leading zeros. A zero right after the comma is refused as
    // well: the decimals are kept as a number, in which 05 and 5 would be the same.
    const QList<QPair<QString, bool>> lengths = {{"21,5", true}, {"200", true}, {"201", false}, {"21,05", false},
                                                {"007", false},  {"21,50", true}, {"sx", false}};
    for (const auto &c : lengths) {
        // Anchored so that the whole text has to match. Otherwise 201 would pass because of the 20
        // at its start.
        const QRegularExpression re(QRegularExpression::anchoredPattern(EndoDelegate::pattern(0)));
        QCOMPARE(re.match(c.first).hasMatch(), c.second);
    }
    const QRegularExpression widening(QRegularExpression::anchoredPattern(EndoDelegate::pattern(1)));
    QVERIFY(widening.match(QStringLiteral("sx")).hasMatch());
    QVERIFY(!widening.match(QStringLiteral("F6")).hasMatch());

    ToothMap map;
    EndoModel model;
    // Watches the model's signals and indices through the resets below. In this mode a broken rule
    // of the model interface counts as a failure of the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setTooth(map[5]);
    // An unsaved edit is left pending on purpose: the change to another tooth has to cope with it
    // while the columns disappear.
    model.setData(model.index(0, 0), QStringLiteral("18,5"));
    model.setTooth(map[7]); // 14: no canals in the table
    QCOMPARE(model.columnCount(), 0);
    map[5]->setToothId(55);
    model.setTooth(map[5]);
    QCOMPARE(model.columnCount(), 0);
    // The two rows stay even without canals; what goes is the columns.
    QCOMPARE(model.rowCount(), 2);
}

// Takes the marks of the scene through drawing, erasing, saving and loading. Tool 1 draws a line
// with two clicks, 2 sets a note with one and 3 erases. A line has its start in groups 64 and 65
// and its end in 66 and 67, x before y; a note has 68 and 69.
void TestToothMenu::endoSceneMarks()
{
    ToothMap map;
    Data::Tooth *tooth = map[5];
    EndoScene scene;
    QSignalSpy warnings(&scene, &EndoScene::warning);
    scene.setTooth(tooth);
    QCOMPARE(scene.toothTypes(), QList<quint8>{1});
    scene.setAction(1);
    for (int i = 0; i < 8; ++i) {
        click(&scene, QPointF(20 + 40 * i, 300));
        click(&scene, QPointF(20 + 40 * i, 200));
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).value(0).toString()));
    // The first click of a ninth line is already refused, so no half-drawn line remains.
    click(&scene, QPointF(50, 50));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("Märkida saab maksimaalselt 8 referentsipunkti."));
    // Bytes at i and i + 20: y 300 is 44 and 1.
    QCOMPARE(int(scene.value(65, 2)), 300 % 256);
    QCOMPARE(int(scene.value(65, 22)), 1);
    QCOMPARE(int(scene.value(66, 2)), 100);
    QCOMPARE(int(scene.value(67, 2)), 200);

    // The eraser frees index 2; the next line takes it.
    scene.setAction(3);
    click(&scene, QPointF(100, 250));
    // Erased items are deleted through the event loop, which does not run by itself inside a test.
    // This lets the deletion happen before the scene is used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(int(scene.value(66, 2)), 0);
    QCOMPARE(int(scene.value(65, 22)), 0);
    QCOMPARE(int(scene.value(66, 3)), 140);
    scene.setAction(1);
    click(&scene, QPointF(20, 400));
    click(&scene, QPointF(120, 420));
    QCOMPARE(int(scene.value(64, 2)), 20);
    QCOMPARE(int(scene.value(66, 2)), 120);

    // Notes: five, then the warning.
    scene.setAction(2);
    for (int j = 0; j < 5; ++j)
        click(&scene, QPointF(100 + 10 * j, 100));
    click(&scene, QPointF(200, 200));
    QCOMPARE(warnings.count(), 2);
    QCOMPARE(warnings.at(1).at(0).toString(), QStringLiteral("Märkida saab maksimaalselt 5 kommentaari."));

    QCOMPARE(int(scene.value(68, 4)), 140);
    // A position outside the picture stays inside it (1 ... size - 1), so the mark comes back.
    QCOMPARE(scene.sceneRect(), QRectF(0, 0, 360, 489));
    click(&scene, QPointF(100, 100)); // sixth note refused
    scene.setAction(3);
    // Erases the note at x 140, the one with index 4, so that the next note takes this index.
    click(&scene, QPointF(140, 100));
    scene.setAction(2);
    click(&scene, QPointF(-20, 600));
    QCOMPARE(int(scene.value(68, 4)), 1);
    // Clamped to 489 - 1 = 488, which does not fit one byte: 232 goes to side 4 and 1 to side 24,
    // and 256 + 232 gives it back. The x of -20 became 1.
    QCOMPARE(256 * scene.value(69, 24) + scene.value(69, 4), 488);

    // Saving writes only the endodontic keys that differ, in key order, and keeps other work.
    tooth->setSideAction(1, 3, 2); // chart work meanwhile
    QSignalSpy changed(&scene, &EndoScene::dataChanged);
    QVERIFY(scene.isModified());
    scene.save();
    QVERIFY(!scene.isModified());
    QCOMPARE(tooth->sideAction(1, 3), quint8(2));
    QVERIFY(changed.count() > 0);
    for (const QList<QVariant> &c : changed) {
        QCOMPARE(c.at(0).value<uchar>(), uchar(5));
        QVERIFY(c.at(1).value<uchar>() >= 61 && c.at(1).value<uchar>() <= 70);
    }
    changed.clear();
    scene.save();
    // After the first save the copy and the tooth agree, so there is nothing to write.
    QCOMPARE(changed.count(), 0);

    // Every mark comes back when the tooth is loaded again.
    EndoScene again;
    again.setTooth(tooth);
    int lines = 0, notes = 0;
    // A scene also holds items other than marks, so the type is checked before the cast.
    for (QGraphicsItem *item : again.items())
        if (item->type() == RefItem::Type)
            (static_cast<RefItem *>(item)->refType() == 1 ? lines : notes)++;
    // Eight again, since one line was erased and another took its place.
    QCOMPARE(lines, 8);
    QCOMPARE(notes, 5);
    QVERIFY(!again.isModified());
}

// Covers what must not count as a change of the chart: the choice of a type, which is written
// without a save, and a line that was started and then dropped.
void TestToothMenu::endoSceneToolsAndTypes()
{
    ToothMap map;
    Data::Tooth *tooth = map[15]; // 11, two types
    QCOMPARE(int(tooth->toothId()), 11);
    EndoScene scene;
    scene.setTooth(tooth);
    QCOMPARE(scene.toothTypes().size(), 2);
    // A type change is written at once and is no change of the chart.
    scene.setToothType(2);
    QCOMPARE(tooth->sideAction(61, 0), quint8(2));
    QVERIFY(!scene.isModified());

    // Switching the tool drops a line in progress; nothing of it was written.
    scene.setAction(1);
    click(&scene, QPointF(30, 40));
    scene.setAction(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int lines = 0;
    for (QGraphicsItem *item : scene.items())
        lines += item->type() == RefItem::Type && static_cast<RefItem *>(item)->refType() == 1;
    QCOMPARE(lines, 0);
    QVERIFY(!scene.isModified());

    // A deciduous tooth: no types, no picture, no marks.
    tooth->setToothId(51);
    // The same tooth is set again because the scene reads the number when a tooth is given to it.
    // With 51 there is nothing to show, and a null tooth has to work too.
    scene.setTooth(tooth);
    QVERIFY(scene.toothTypes().isEmpty());
    QVERIFY(scene.items().isEmpty());
    scene.setTooth(nullptr);
    QVERIFY(scene.sceneRect().isEmpty() || scene.items().isEmpty());
}

// Draws a line along x 50 and a note at (250, 250), then reads single pixels of the rendered
// scene.
void TestToothMenu::endoMarksPaint()
{
    ToothMap map;
    EndoScene scene;
    scene.setTooth(map[5]);
    scene.setSceneRect(0, 0, 360, 489);
    scene.setAction(1);
    click(&scene, QPointF(50, 400));
    click(&scene, QPointF(50, 100));
    scene.setAction(2);
    click(&scene, QPointF(250, 250));
    // Source and target are the same rectangle, so one scene unit is one pixel and the points
    // clicked above can be read from the image without conversion.
    const auto render = [&scene] {
        QImage image(360, 489, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 360, 489), QRectF(0, 0, 360, 489));
        return image;
    };
    QImage image = render();
    QCOMPARE(image.pixelColor(50, 250), QColor(Qt::red));  // the line
    QCOMPARE(image.pixelColor(50, 100), QColor(Qt::red));  // its reference point
    // 40 to the right of the note's centre, on its ring. The next check looks 30 above the centre,
    // which is still inside.
    QCOMPARE(image.pixelColor(290, 250), QColor(Qt::green)); // the note's ring
    QVERIFY(image.pixelColor(250, 250 - 30) != QColor(Qt::green)); // inside the ring: the picture
    // Under the eraser the line turns blue.
    scene.setAction(3);
    // A plain move without a button is enough to mark what the eraser would take. The note is out
    // of reach and keeps its green.
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(QPointF(50, 250));
    QCoreApplication::sendEvent(&scene, &move);
    image = render();
    QCOMPARE(image.pixelColor(50, 250), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(290, 250), QColor(Qt::green));
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty())
        image.save(folder + QStringLiteral("/endoscene.png"));
}

// The panel has two editors over one tooth, the scene and the table of canals. Saving writes the
// scene first and the table second, so for a canal both of them know, the table's value is the one
// that stays.
void TestToothMenu::endoWidgetSavesSceneThenTable()
{
    ToothMap map;
    Data::Tooth *tooth = map[5];
    EndoWidget widget;
    QSignalSpy changed(&widget, &EndoWidget::dataChanged);
    QSignalSpy leave(&widget, &EndoWidget::updateEndoWidget);
    widget.showWidget(tooth);
    QCOMPARE(widget.model()->columnCount(), 3);
    QCOMPARE(widget.scene()->action(), 1);
    QVERIFY(widget.form()->refToolButton->isChecked());
    // The tool buttons exclude each other and switch the scene's tool, so the first one is
    // released by this click.
    widget.form()->delToolButton->click();
    QCOMPARE(widget.scene()->action(), 3);
    QVERIFY(!widget.form()->refToolButton->isChecked());
    widget.form()->refToolButton->click();
    QCOMPARE(widget.scene()->action(), 1);
    // Nothing changed: nothing written or announced.
    widget.on_buttonSave_clicked();
    QCOMPARE(changed.count(), 0);

    widget.showWidget(tooth);
    widget.model()->setData(widget.model()->index(0, 0), QStringLiteral("21,5"));
    // The scene's copy holds an older length of the same canal; the table's value wins.
    click(widget.scene(), QPointF(40, 300));
    click(widget.scene(), QPointF(40, 100));
    widget.show();
    widget.on_buttonSave_clicked();
    QCOMPARE(tooth->sideAction(62, 101), quint8(21));
    QCOMPARE(tooth->sideAction(62, 1), quint8(5));
    QCOMPARE(int(tooth->sideAction(64, 0)), 40);
    // The line changes its start x 40, its start y 300 as the bytes 44 and 1, its end x 40 and its
    // end y 100; the length adds 21 and 5. That is seven entries, with a little room left in the
    // check.
    QVERIFY(changed.count() >= 6);
    // Scene entries (64-67) first, then the table's (62, 63).
    QCOMPARE(changed.first().at(1).value<uchar>(), uchar(64));
    QCOMPARE(changed.last().at(1).value<uchar>(), uchar(62));
    // Counted over both saves of this test.
    QCOMPARE(leave.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int marks = 0;
    for (QGraphicsItem *item : widget.scene()->items())
        marks += item->type() == RefItem::Type;
    // After the save the panel lets go of the tooth and its marks. The deferred deletions were run
    // above, or the items could still be listed.
    QCOMPARE(marks, 0);

    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        widget.showWidget(tooth);
        widget.resize(682, 509);
        widget.grab().save(folder + QStringLiteral("/endowidget.png"));
    }
}

// The endodontic mode's save and cancel buttons show the kit's 48-pixel tick and undo arrow.
void TestToothMenu::endoButtonsShowLargeIcons()
{
    EndoWidget widget;
    // A button's object name with a test for its colour. The lambdas capture nothing and can
    // therefore be stored as plain function pointers.
    struct Case
    {
        const char *button;
        bool (*ink)(const QColor &);
    };
    const Case cases[] = {
        {"buttonSave", [](const QColor &c) { return c.green() > 100 && c.green() > c.red() + 40 && c.green() > c.blue() + 40; }},
        {"buttonCancel", [](const QColor &c) { return c.red() > 130 && c.red() > c.blue() + 80 && c.green() > c.blue(); }},
    };
    for (const Case &test : cases) {
        auto *button = widget.findChild<QAbstractButton *>(QString::fromLatin1(test.button));
        QVERIFY2(button, test.button);
        QCOMPARE(button->iconSize(), QSize(48, 48));
        QVERIFY2(button->icon().availableSizes().contains(QSize(48, 48)), test.button);
        const QImage picture = button->icon().pixmap(48, 48).toImage();
        QCOMPARE(picture.size(), QSize(48, 48));
        // Drawn at full size, not a small picture scaled up: ink across the middle, clear corners.
        int ink = 0;
        for (int y = 8; y < 40; ++y)
            for (int x = 8; x < 40; ++x)
                ink += test.ink(picture.pixelColor(x, y)) && picture.pixelColor(x, y).alpha() > 200;
        // The square from 8 to 39 has 32 x 32 = 1024 pixels, and more than 150 of them must be in
        // the button's colour and almost opaque.
        QVERIFY2(ink > 150, test.button);
        for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47)})
            QCOMPARE(picture.pixelColor(corner).alpha(), 0);
    }
}

// The panel sits in the treatment card, whose first button (the printout) is the default one: Return
// on the canal table or a tool, which none of them takes, goes no further than the panel.
void TestToothMenu::returnInTheEndoPanelPressesNoButton()
{
    ToothMap map;
    CardWithPrintout card;
    // Child of the card's window, which deletes it; the panel also has to sit inside that window
    // for an unhandled key to be able to travel up to it.
    auto *widget = new EndoWidget(&card.window);
    widget->showWidget(map[5]);
    widget->show();
    QVERIFY(card.showWith(widget));
    QTableView *table = widget->form()->endoTable;
    table->setFocus();
    // A current cell is needed so that Return arrives in the state in which a doctor would press
    // it, with a canal selected.
    table->setCurrentIndex(widget->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    QToolButton *tool = widget->form()->comToolButton;
    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Enter);
    QCOMPARE(card.pressed, 0);
    QVERIFY(card.window.isVisible());
}

// Without changes the panel is left at once. With changes the question comes first, and No keeps
// the panel and its marks for another try.
void TestToothMenu::endoWidgetCancelAsksOnlyWhenModified()
{
    ToothMap map;
    EndoWidget widget;
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QString title;
    // Replaces the message box, which would block the test. The answer is read by reference, so
    // the test can change it later.
    Questions::setAsk([&](QWidget *, const QString &t, const QString &, QMessageBox::StandardButtons,
                          QMessageBox::StandardButton defaultButton) {
        ++asked;
        title = t;
        // Also checks the preselected button: if it were not No, the answer would be Cancel and
        // the last step could not leave the mode.
        return defaultButton == QMessageBox::No ? answer : QMessageBox::Cancel;
    });
    QSignalSpy leave(&widget, &EndoWidget::updateEndoWidget);
    widget.showWidget(map[5]);
    widget.on_buttonCancel_clicked();
    QCOMPARE(asked, 0);
    QCOMPARE(leave.count(), 1);

    widget.showWidget(map[5]);
    widget.scene()->setAction(2);
    click(widget.scene(), QPointF(100, 100));
    widget.on_buttonCancel_clicked();
    QCOMPARE(asked, 1);
    QCOMPARE(title, QStringLiteral("Kas soovite väljuda endo režiimist?"));
    QCOMPARE(leave.count(), 1); // stays in the mode
    answer = QMessageBox::Yes;
    widget.on_buttonCancel_clicked();
    QCOMPARE(leave.count(), 2);
    QCOMPARE(int(map[5]->sideAction(68, 0)), 0); // nothing written
    // The hook refers to local variables of this function, so it has to be removed before they go
    // out of scope.
    Questions::setAsk(Questions::Ask());
}

// A sixth comment on a tooth's picture is refused in the program's one message box.
void TestToothMenu::endoWidgetWarnsThroughTheNotifier()
{
    ToothMap map;
    EndoWidget widget;
    RecordingNotifier notifier;
    widget.showWidget(map[5]);
    widget.scene()->setAction(2);
    for (int note = 0; note < 6; ++note)
        click(widget.scene(), QPointF(40 + 20 * note, 100));
    // Five notes pass without a word and the sixth brings one box: the scene's warning signal has
    // to be passed on, and just once.
    QCOMPARE(notifier.boxes.size(), 1);
    QCOMPARE(notifier.boxes.first().kind, Notifier::Warning);
    QCOMPARE(notifier.boxes.first().text, QStringLiteral("Märkida saab maksimaalselt 5 kommentaari."));
}

// The visit page with a history behind it: chart work of an appointment, earlier visits of the
// patient and one of somebody else. The rows are chosen so that each wrong pick would show a
// different text.
void TestToothMenu::visitPageOverStoredVisits()
{
    ChartDatabase::exec(QStringLiteral("DELETE FROM toothImageData"));
    ChartDatabase::exec(QStringLiteral("INSERT INTO toothImageData VALUES(7, 70, 2, '2025-01-01T10:00:00', 2, 20, 32, 1, 2, 1)"));
    ChartDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ToothVisitMasterData (tmpID INTEGER, patientID INTEGER, "
                                       "toothID INTEGER, deleted INTEGER, rhkID TEXT, rhkDesc TEXT, createdTime TEXT)"));
    ChartDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS toothVisitData (masterId INTEGER, code TEXT, desc TEXT, "
                                       "dataType INTEGER)"));
    // The first row is the one to be offered. The second is later but has no code, and the third
    // is the latest of all but belongs to patient 8.
    ChartDatabase::exec(QStringLiteral("INSERT INTO ToothVisitMasterData VALUES (1, 7, 32, 0, 'K02.1', 'Dentiini kaaries', "
                                       "'2025-01-01 10:00'), (2, 7, 32, 0, 'CUSTOM', 'Oma', '2026-01-01 10:00'), "
                                       "(3, 8, 32, 0, 'K04.0', 'Pulpiit', '2026-02-01 10:00')"));
    // The same work is recorded in both visits and must be listed once. The B2 row has another
    // data type and must not appear among the tooth's work.
    ChartDatabase::exec(QStringLiteral("INSERT INTO toothVisitData VALUES (1, 'A1', 'Täidis kompomeer', 1), "
                                       "(2, 'A1', 'Täidis kompomeer', 1), (2, 'B2', 'Arve rida', 2)"));
    Data::Patient patient;
    patient.setCommonId(7);
    // The tooth comes twice, as its number for the entry's list and as its chart position for the
    // object: 32 is at position 20 and 33 at 22.
    const auto entry = [&patient](quint8 tooth, quint8 object, quint32 app) {
        Data::ToothVisit visit;
        visit.setToothList({QString::number(tooth)});
        visit.prependObject(object);
        visit.setAppoint(Data::Appoint(app, patient));
        return visit;
    };

    Menu m(m_renderer);
    m.menu.setPatient(patient);
    m.menu.setActiveView(2, true);
    QToolButton *b20 = m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_20"));
    QToolButton *b22 = m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_22"));
    // Recorded chart work for the appointment locks the teeth; the earlier coded diagnosis is
    // offered, never the later "CUSTOM" one nor another patient's.
    m.menu.setVisitData({entry(32, 20, 70)});
    QVERIFY(b20->isChecked());
    QCOMPARE(m.menu.activeTooth(), m.map[20]);
    QVERIFY(!m.ui->visitAddTeethGroupBox->isEnabled());
    QCOMPARE(m.ui->visitDiagnoseEdit->text(), QStringLiteral("K02.1"));
    QCOMPARE(m.ui->visitDiagnoseEdit->description(), QStringLiteral("Dentiini kaaries"));
    QVERIFY(m.ui->visitAddImpNumberBox->isHidden());
    QVERIFY(!m.ui->visitAddCommentsBox->isHidden());

    // A new visit without work leaves the buttons free; a filled diagnosis stays.
    Data::ToothVisit fresh = entry(32, 20, 71);
    fresh.setRhkCode("K04.0");
    fresh.setMapValue(QStringLiteral("diagA1"), QStringLiteral("+"));
    fresh.setMapValue(QStringLiteral("diagA2"), QStringLiteral("x"));
    m.menu.setVisitData({fresh});
    QVERIFY(m.ui->visitAddTeethGroupBox->isEnabled());
    QCOMPARE(m.ui->visitDiagnoseEdit->text(), QStringLiteral("K04.0"));
    QCOMPARE(m.ui->visitDiagnoseEditAddl->currentText(), QStringLiteral("+"));
    // A stored sign that the list does not offer selects nothing. The plus above is one of its
    // items and is shown.
    QCOMPARE(m.ui->visitDiagnoseEditAddl2->currentIndex(), -1);

    // Two entries: both buttons, no per-tooth widgets; unchecking one makes the other active.
    m.menu.setVisitData({entry(32, 20, 71), entry(33, 22, 71)});
    QVERIFY(b20->isChecked() && b22->isChecked());
    QVERIFY(m.ui->visitAddCommentsBox->isHidden());
    // Both buttons are down after two entries, so this click takes tooth 33 out and leaves 32 as
    // the single one.
    b22->click();
    QCOMPARE(m.menu.activeTooth(), m.map[20]);
    QVERIFY(!m.ui->visitAddCommentsBox->isHidden());

    // A deciduous tooth on its position reads its own number with the pink checked state.
    m.map[7]->setToothId(55);
    // The new number is set on the tooth first; the buttons are labelled again when visit data
    // arrive.
    m.menu.setVisitData({fresh});
    QToolButton *b7 = m.menu.findChild<QToolButton *>(QStringLiteral("toothButton_7"));
    QCOMPARE(b7->text(), QStringLiteral("55"));
    QVERIFY(b7->styleSheet().contains(QLatin1String("#ffd3d3")));
    // An empty list only resets the buttons.
    b20->setChecked(true);
    m.menu.setVisitData({});
    QVERIFY(!b20->isChecked());

    // The single-tooth page lists the tooth's earlier visit work once.
    Menu status(m_renderer);
    status.menu.setPatient(patient);
    status.menu.setActiveTooth(status.map[20]);
    QStringList legend;
    for (int i = 0; i < status.ui->materialsList->count(); ++i)
        legend << status.ui->materialsList->item(i)->text();
    QCOMPARE(legend, QStringList{QStringLiteral("Täidis kompomeer")});
}

namespace {

// Server settings kept whatever the level, every store counted.
class SettingsHost : public FakeHost
{
public:
    void setValue(const QByteArray &key, int level, const QVariant &value) override
    {
        // Takes the same lock as the host's other data, since a value may be stored from another
        // thread. The level is noted but is no part of the key, so a later read finds the value
        // whatever level it was stored at.
        QMutexLocker lock(&mutex);
        serverValues.insert(key, value);
        stores[key] += 1;
        levels[key] = level;
    }
    QHash<QByteArray, int> stores, levels;
};

// One call of the print hook, kept as a copy so that it can be checked after the dialog is gone.
struct PrintCall
{
    int type, mode;
    QVariantMap data;
};

} // namespace

// Three dialogs one after the other over the same settings: the first starts from the defaults,
// the second has to find what the first one stored, and the third is cancelled and must leave no
// trace.
void TestToothMenu::printDialog()
{
    SettingsHost host;
    Socket socket(&host);
    QList<PrintCall> printed;
    // Stands in for the real printing. It refers to the local list, so the session is put back at
    // the end of the test.
    ChartSession::instance().print = [&](int type, const QVariant &data, int mode) {
        printed << PrintCall{type, mode, data.toMap()};
    };
    ChartSession::instance().language = [] { return QStringLiteral("fi"); };

    const auto offer = [](ToothPrintDialog &dialog, const QStringList &visits) {
        dialog.setAnamnesis(QString());
        dialog.addOption(QStringLiteral("Hambakaart"), 4);
        dialog.addOption(QStringLiteral("Parokaart"), 0);
        dialog.setVisits(visits);
        dialog.addOption(QStringLiteral("Pildid"), 8);
    };
    {
        ToothPrintDialog dialog(true);
        offer(dialog, {QStringLiteral("01.02.2026")});
        // First use: the defaults.
        for (int id : {2, 3, 4, 5, 6, 7})
            QVERIFY2(dialog.isChecked(id), qPrintable(QString::number(id)));
        // Ids 9 and 13 have no button here, as the checks below show. Asking for them must answer
        // no instead of failing.
        for (int id : {0, 8, 9, 12, 13, 14, 1})
            QVERIFY2(!dialog.isChecked(id), qPrintable(QString::number(id)));
        QVERIFY(!dialog.options()->button(9));  // empty anamnesis: not offered
        QVERIFY(!dialog.options()->button(13)); // outside the specialist mode
        // With one visit there is nothing to choose; the second dialog has two and its list is
        // enabled.
        QVERIFY(!dialog.visitCombo()->isEnabled());
        // Each language beside its own flag, drawn at the flag's size.
        const QStringList flags = {QStringLiteral("flag_estonia_24x24"), QStringLiteral("flag_united_kingdom_24x24"),
                                   QStringLiteral("flag_latvia_24x24"), QStringLiteral("flag_russia_24x24")};
        QCOMPARE(dialog.languageCombo()->count(), flags.size());
        for (int item = 0; item < flags.size(); ++item) {
            const QImage flag(QStringLiteral(":/images/images/%1.png").arg(flags.at(item)));
            QVERIFY2(!flag.isNull(), qPrintable(flags.at(item)));
            const QIcon icon = dialog.languageCombo()->itemIcon(item);
            QVERIFY2(icon.availableSizes().contains(flag.size()), qPrintable(flags.at(item)));
            // Both pictures are brought to the same pixel format first, since images in different
            // formats do not compare as equal.
            QVERIFY2(icon.pixmap(flag.size()).toImage().convertToFormat(QImage::Format_ARGB32)
                         == flag.convertToFormat(QImage::Format_ARGB32),
                     qPrintable(flags.at(item)));
        }
        // Finnish has no item: none is current and the code stays.
        QCOMPARE(dialog.languageCombo()->currentIndex(), -1);
        // The code without an item must survive the empty selection, so that the printout still
        // gets it. Choosing an item below replaces it.
        QCOMPARE(dialog.m_data.value("language").toString(), QStringLiteral("fi"));
        dialog.languageCombo()->setCurrentIndex(dialog.languageCombo()->findText(QStringLiteral("Latvian")));
        QCOMPARE(dialog.m_data.value("language").toString(), QStringLiteral("lv"));
        // Option 3 is on by default, so this click turns it off. The second dialog has to come up
        // with it off.
        dialog.options()->button(3)->click();
        dialog.setResult(1); // "Salvesta PDF"
        dialog.print();
    }
    // Checked after the block, when the dialog is destroyed, so the counts include anything it
    // does on its way out.
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.at(0).type, 9);
    QCOMPARE(printed.at(0).mode, 4);
    QVERIFY(!printed.at(0).data.contains("company"));
    QCOMPARE(printed.at(0).data.value("patient").toBool(), true);
    QCOMPARE(printed.at(0).data.value("visit_date").toString(), QStringLiteral("01.02.2026"));
    QCOMPARE(printed.at(0).data.value("showTeeth").toBool(), true);
    // Each setting is written exactly once and for the user's level, 2. Options that are off are
    // stored as false and not left out, as the three checks after the loop show.
    QCOMPARE(host.stores.size(), 14);
    for (auto it = host.stores.cbegin(); it != host.stores.cend(); ++it) {
        QCOMPARE(it.value(), 1);
        QCOMPARE(host.levels.value(it.key()), 2);
    }
    QCOMPARE(host.serverValues.value("UserToothPrint/lastPrintCompany").toBool(), false);
    QCOMPARE(host.serverValues.value("UserToothPrint/lastPrintAnam").toBool(), false);
    QCOMPARE(host.serverValues.value("UserToothPrint/lastPrintVisitAnam").toBool(), false);

    // The next dialog remembers; the clinic's remarks can be turned off for the whole firm.
    host.serverValues.insert("Patient/disableRemarkToTreatmentPlan", true);
    // The user's own choice says yes, but the firm's setting goes first: the box is off and cannot
    // be changed. Printing then stores the false, as the last check on this key shows.
    host.serverValues.insert("UserToothPrint/lastPrintCMarkused", true);
    ChartSession::instance().language = [] { return QStringLiteral("ru"); };
    ChartSession::instance().specialtiesEnabled = [] { return true; };
    {
        ToothPrintDialog dialog(false);
        dialog.setAnamnesis(QStringLiteral("Allergia"));
        dialog.setVisits({QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(!dialog.isChecked(3));
        QVERIFY(!dialog.isChecked(12));
        QVERIFY(!dialog.options()->button(12)->isEnabled());
        QVERIFY(dialog.options()->button(13) && dialog.options()->button(14));
        QVERIFY(dialog.visitCombo()->isEnabled());
        QCOMPARE(dialog.languageCombo()->currentText(), QStringLiteral("Russian"));
        // The anamnesis was stored as off by the first dialog, so one click turns it on and its
        // text goes into the printout.
        dialog.options()->button(9)->click();
        dialog.setResult(0); // "Prindi"
        dialog.print();
    }
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(1).mode, 0);
    QCOMPARE(printed.at(1).data.value("anamnesis").toString(), QStringLiteral("Allergia"));
    QCOMPARE(host.serverValues.value("UserToothPrint/lastPrintCMarkused").toBool(), false);

    // Cancel: nothing printed, nothing stored.
    host.stores.clear();
    {
        ToothPrintDialog dialog(true);
        dialog.setResult(QMessageBox::Cancel);
    }
    QCOMPARE(printed.size(), 2);
    QVERIFY(host.stores.isEmpty());
    // Puts all hooks back at once, the print hook with its reference to the local list among them.
    ChartSession::instance() = ChartSession();
}

// The severity lists appear for a doctor with a speciality from the start of 2020 on. The server's
// clock decides, so the test sets it to the first day and then to the day before.
void TestToothMenu::severityFieldsForSpecialists()
{
    SettingsHost host;
    Data::User doctor;
    doctor.setLevel(Data::User::DoctorLevel);
    doctor.setParams({{QStringLiteral("speciality"), QStringLiteral("E300")}});
    host.currentUser = doctor;
    host.serverTime = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    host.serverValues.insert("ortoTabWidget-currentIndex", 2);
    // The host is filled before the menu is made, because the menu reads the user, the time and
    // the stored tab while it is being built.
    Socket socket(&host);
    ChartDatabase::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RTA (code TEXT, desc1 TEXT, desc2 TEXT, desc3 TEXT, desc4 TEXT)"));
    // The third column becomes the value behind an item and the fourth its name. The tooltip is
    // put together from both, one line per row.
    ChartDatabase::exec(QStringLiteral("INSERT INTO RTA VALUES ('11', 'diagvalue', '1', 'Kerge', 'ALL'), "
                                       "('12', 'diagvalue', '2', 'Raske', 'ALL')"));
    Menu m(m_renderer);
    // The orthodontic tab comes back from the user's setting and is stored at level 2.
    QCOMPARE(m.ui->ortoTabWidget->currentIndex(), 2);
    m.ui->ortoTabWidget->setCurrentIndex(1);
    QCOMPARE(host.serverValues.value("ortoTabWidget-currentIndex").toInt(), 1);
    QCOMPARE(host.levels.value("ortoTabWidget-currentIndex"), 2);
    QVERIFY(!m.ui->visitDiagnoseEditDiff1->isHidden());
    QCOMPARE(m.ui->visitDiagnoseEditDiff3->count(), 2);
    QCOMPARE(m.ui->visitDiagnoseEditDiff3->itemData(1).toString(), QStringLiteral("2"));
    QCOMPARE(m.ui->visitDiagnoseEditDiff3->toolTip(), QStringLiteral("Raskusaste\n1 - Kerge\n2 - Raske"));

    // Just the second menu sees the new time. It is built after the change, and its lists are
    // hidden.
    host.serverTime = QDateTime(QDate(2019, 12, 31), QTime(8, 0));
    Menu before(m_renderer);
    QVERIFY(before.ui->visitDiagnoseEditDiff2->isHidden());
}

QTEST_MAIN(TestToothMenu)
#include "tst_toothmenu.moc"
