// The debts panel: a click anywhere on a row tells the bill id of its first column; closing only
// hides the panel.

#include "client/src/bills/billsmodel.h"
#include "client/src/payments/billsdebtlistwidget.h"

#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the panel as a user would, with real mouse events on a shown window, so the click path
// from view to billClicked is tested whole. Both tests build a fresh panel, and no state passes
// between them.
class DebtListTest : public QObject
{
    Q_OBJECT

private slots:
    void clickTellsTheBill_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<uint>("expected");
        QTest::newRow("a bill id") << "23" << 23u;
        // "arve" does not parse as a number, yet the click must still be told, with id 0.
        QTest::newRow("no number") << "arve" << 0u;
    }

    void clickTellsTheBill()
    {
        QFETCH(QString, first);
        QFETCH(uint, expected);
        BillsDebtListWidget panel;
        QStandardItemModel model(0, 3);
        // A row with id 5 stands above the clicked one, so a panel that told the first row's id
        // would fail.
        model.appendRow({new QStandardItem(QStringLiteral("5")), new QStandardItem(QStringLiteral("x")),
                         new QStandardItem(QStringLiteral("y"))});
        model.appendRow({new QStandardItem(first), new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b"))});
        panel.billsView()->setModel(&model);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy clicked(&panel, &BillsDebtListWidget::billClicked);
        // Every shown column of the row tells the same bill, the first column's.
        int shown = 0;
        for (int column = 0; column < model.columnCount(); ++column) {
            // A hidden column has no visible cell, so there is no point in it to click.
            if (panel.billsView()->isColumnHidden(column))
                continue;
            const QRect cell = panel.billsView()->visualRect(model.index(1, column));
            QTest::mouseClick(panel.billsView()->viewport(), Qt::LeftButton, {}, cell.center());
            ++shown;
            // One more signal per click: 1 after the first shown column, 2 after the second.
            QCOMPARE(clicked.size(), shown);
            QCOMPARE(clicked.last().first().toUInt(), expected);
        }
        // With all columns hidden the loop would check nothing and still pass.
        QVERIFY(shown > 0);
    }

    void closeHides()
    {
        BillsDebtListWidget panel;
        panel.show();
        QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QVERIFY(!panel.isVisible());
        // Showing it again proves that closing left the panel usable.
        panel.show();
        QVERIFY(panel.isVisible());
    }
};

} // namespace

QTEST_MAIN(DebtListTest)
#include "tst_debtlist.moc"
