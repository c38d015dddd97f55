// The frozen-column table view and the floating panel.

#include "client/src/kit/frozentableview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

namespace {
// Gives 60 rows, enough to scroll in a view 300 pixels high. Column 2 holds text with letters
// outside ASCII, the others numbers: row 3, column 4 holds 34.
void fill(QStandardItemModel &model)
{
    model.setRowCount(60);
    model.setColumnCount(8);
    for (int r = 0; r < 60; ++r) {
        for (int c = 0; c < 8; ++c)
            model.setData(model.index(r, c), c == 2 ? QStringLiteral("Materjal %1 õõ").arg(r) : QString::number(r * 10 + c));
    }
}
} // namespace

class TestFrozenTableView : public QObject
{
    Q_OBJECT

private slots:
    void overlayCoversTheFrozenColumns()
    {
        QStandardItemModel model;
        fill(model);
        FrozenTableView view;
        view.addFrozenColumn(2);
        view.resize(400, 300);
        view.setModel(&model);
        // With columns 0 and 1 hidden, column 2 is the first one shown, so its place in the main
        // view is the one the overlay covers.
        view.setColumnHidden(0, true);
        view.setColumnHidden(1, true);
        view.setColumnWidth(2, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTableView *frozen = view.frozenView();
        QVERIFY(frozen);
        // The overlay shares the selection model, so a row selected in one view is selected in the
        // other with no copying.
        QCOMPARE(frozen->selectionModel(), view.selectionModel());
        for (int c = 0; c < 8; ++c)
            QCOMPARE(frozen->isColumnHidden(c), c != 2);
        QCOMPARE(frozen->columnWidth(2), 120);
        // The overlay starts where the cells do: after the row header and the frame. It spans the
        // column header as well as the cells, while the separator, 2 pixels wide, begins below the
        // header.
        const int left = view.verticalHeader()->width() + view.frameWidth();
        QCOMPARE(frozen->geometry(), QRect(left, view.frameWidth(), 120,
                                           view.horizontalHeader()->height() + view.viewport()->height()));
        QCOMPARE(view.separator()->geometry(),
                 QRect(left + 120, view.frameWidth() + view.horizontalHeader()->height(), 2, view.viewport()->height()));

        // Widening the column in the main header widens the overlay and moves the separator.
        view.horizontalHeader()->resizeSection(2, 150);
        QCOMPARE(frozen->columnWidth(2), 150);
        QCOMPARE(frozen->width(), 150);
        QCOMPARE(view.separator()->x(), left + 150);
        // A column that is not frozen changes nothing of it.
        view.horizontalHeader()->resizeSection(4, 200);
        QCOMPARE(frozen->width(), 150);

        // Scrolling right keeps the frozen column where it is.
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        QCOMPARE(frozen->x(), left);

        // Vertical scrolling in either view scrolls the other.
        view.verticalScrollBar()->setValue(90);
        QCOMPARE(frozen->verticalScrollBar()->value(), 90);
        // The bars can drive each other without end being a concern: setting a value a bar already
        // has emits nothing.
        frozen->verticalScrollBar()->setValue(40);
        QCOMPARE(view.verticalScrollBar()->value(), 40);
        view.verticalHeader()->resizeSection(3, 50);
        QCOMPARE(frozen->rowHeight(3), 50);

        // One selection for both.
        view.selectRow(5);
        QVERIFY(frozen->selectionModel()->isRowSelected(5, QModelIndex()));

        // Enter on a frozen cell reaches the view's handlers.
        QSignalSpy activated(&view, &QAbstractItemView::activated);
        emit frozen->activated(model.index(1, 2));
        QCOMPARE(activated.size(), 1);

        const QString out = QDir::temp().filePath(QStringLiteral("zuvelo-kit-frozen.png"));
        // The picture stays in the temporary directory and is overwritten by the next run; the
        // test asks only that it could be written.
        QVERIFY(view.grab().save(out));
    }

    void secondModelReplacesTheOverlay()
    {
        QStandardItemModel first;
        fill(first);
        QStandardItemModel second;
        fill(second);
        FrozenTableView view;
        view.addFrozenColumn(0);
        view.setModel(&first);
        // A guarded pointer, which turns null when the overlay is deleted.
        QPointer<QTableView> old = view.frozenView();
        view.setModel(&second);
        // The old overlay is still alive here, so the new one cannot have got the same address and
        // the comparison is reliable.
        QVERIFY(view.frozenView() != old);
        QCOMPARE(view.frozenView()->model(), &second);
        QCOMPARE(view.frozenView()->selectionModel(), view.selectionModel());
        // The old overlay is not deleted inside setModel but later, through a posted event.
        QVERIFY(old);
        QTest::qWait(0);
        // Delivers the pending deletions here, so the next check does not depend on when an event
        // loop would run them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
    }

    void sortIndicatorsFollowEachOther()
    {
        QStandardItemModel model;
        fill(model);
        FrozenTableView view;
        view.addFrozenColumn(0);
        view.setModel(&model);
        view.setSortingEnabled(true);
        // The overlay already exists when sorting is switched on, so the setting has to be passed
        // on to it.
        QVERIFY(view.frozenView()->isSortingEnabled());
        view.frozenView()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void floatWidgetSitsInTheTopRightCorner()
    {
        QWidget parent;
        parent.resize(400, 200);
        auto *panel = new FloatWidget(&parent);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Lisa korvi"), panel);
        button->setFixedSize(100, 30);
        layout->addWidget(button);
        // The parent is not shown yet, so the test asks for the placing itself. The x is 400 - 100
        // - 6 = 294: parent width less panel width less a gap of 6, the same gap as at the top.
        panel->reposition();
        QCOMPARE(panel->geometry(), QRect(294, 6, 100, 30));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        parent.resize(500, 200);
        // No call to reposition() this time: the panel follows its parent's resize, to 500 - 100 -
        // 6 = 394.
        QCOMPARE(panel->pos(), QPoint(394, 6));
    }

    void makeFloatingTakesThePlaceholdersPlace()
    {
        QWidget lonely;
        auto *orphan = new QWidget(&lonely);
        // No layout holds this widget, so there is no place to take over: the result is null and
        // the widget keeps its parent.
        QVERIFY(!FloatWidget::makeFloating(orphan));
        QCOMPARE(orphan->parentWidget(), &lonely);

        QWidget window;
        window.resize(400, 200);
        auto *outer = new QVBoxLayout(&window);
        auto *row = new QHBoxLayout;
        // The placeholder sits in a nested layout, so looking through the window's top layout
        // alone would miss it.
        outer->addLayout(row);
        auto *view = new QLabel(QStringLiteral("Toodete vaade"), &window);
        row->addWidget(view);
        auto *placeholder = new QWidget(&window);
        auto *contents = new QHBoxLayout(placeholder);
        contents->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Tellimused"), placeholder);
        button->setFixedSize(100, 30);
        contents->addWidget(button);
        row->addWidget(placeholder);

        FloatWidget *panel = FloatWidget::makeFloating(placeholder);
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), &window);
        QCOMPARE(row->indexOf(placeholder), -1);
        // What stood in the placeholder now lives inside the panel.
        QVERIFY(panel->isAncestorOf(button));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window runs its layouts. The panel must belong to none of them, or they
        // would move it out of the corner.
        QCOMPARE(outer->indexOf(panel), -1);
        QCOMPARE(row->indexOf(panel), -1);
        QCOMPARE(panel->geometry(), QRect(294, 6, 100, 30));
        const QString out = QDir::temp().filePath(QStringLiteral("zuvelo-kit-float.png"));
        QVERIFY(window.grab().save(out));
    }
};

QTEST_MAIN(TestFrozenTableView)
#include "tst_frozentableview.moc"
