// The tool bar's extension menu: a command chosen there runs once, as from its own button.

#include "client/src/kit/toolbaroverflow.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

class TestToolBarOverflow : public QObject
{
    Q_OBJECT

private slots:
    void chosenCommandRunsOnce();
};

// A command that toggles its window (the self-update window, the notices) opened and closed it
// at once when it ran twice: once reported by the bar, once by the menu.
void TestToolBarOverflow::chosenCommandRunsOnce()
{
    QMainWindow window;
    QToolBar *bar = window.addToolBar(QStringLiteral("bar"));
    for (int i = 0; i < 12; ++i)
        bar->addAction(QStringLiteral("Käsk %1").arg(i));
    QStringList runs;
    ToolBarOverflow *overflow = ToolBarOverflow::install(bar, [&runs](QAction *action) { runs << action->text(); });
    connect(bar, &QToolBar::actionTriggered, this, [&runs](QAction *action) { runs << action->text(); });
    window.resize(220, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more);
    QTRY_VERIFY(more->isVisible());
    const QList<QAction *> hidden = overflow->hiddenActions();
    QVERIFY(!hidden.isEmpty());
    QAction *chosen = hidden.last();

    QString listedFirst;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        listedFirst = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    });
    QTest::mousePress(more, Qt::LeftButton);
    QCOMPARE(listedFirst, hidden.first()->text());
    QCOMPARE(runs, QStringList{chosen->text()});
}

QTEST_MAIN(TestToolBarOverflow)
#include "tst_toolbaroverflow.moc"
