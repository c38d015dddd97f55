/*
 * Checks the layers laid over a window: the plain and the loading overlay, the stacker that drives
 * one, the toast and the highlight frame. Most tests show a parent window and wait until it is
 * exposed, since isVisible() is false for a child of a hidden window and events such as resizes
 * are held back until then. Inner labels and buttons are found by object name, so those names are
 * part of what is tested. Where timing matters, results are read before events are processed, or
 * waited for with a generous upper limit.
 */
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/kit/widgethighlight.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts the paint events of some widgets.
class PaintCounter : public QObject
{
public:
    // Filters are installed on the given widgets only, so painting of other widgets goes
    // uncounted.
    explicit PaintCounter(const QList<QWidget *> &widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }
    // A widget that was not painted has no entry and gives 0.
    int count(QObject *widget) const { return m_counts.value(widget); }
    int total() const
    {
        int sum = 0;
        for (int n : m_counts)
            sum += n;
        return sum;
    }
    void clear() { m_counts.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_counts[watched];
        // Returning false lets the event go on to the widget, so counting does not stop the
        // painting.
        return false;
    }

private:
    QHash<QObject *, int> m_counts;
};

} // namespace

class OverlaysTest : public QObject
{
    Q_OBJECT

private slots:
    void overlayFollowsParentOnePixelInside()
    {
        QWidget parent;
        parent.resize(200, 100);
        Overlay overlay(&parent);
        // One pixel is left free on each side: 200 by 100 becomes 198 by 98, starting at (1, 1).
        QCOMPARE(overlay.geometry(), QRect(1, 1, 198, 98));
        // Resize events reach the filter once the parent is on screen.
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        parent.resize(333, 222);
        // Read right after the resize, with no event loop between: the overlay must follow within
        // the parent's resize event.
        QCOMPARE(overlay.geometry(), QRect(1, 1, 331, 220));
        QCOMPARE(overlay.palette().color(QPalette::Window), QColor(255, 255, 255, 196));
        QVERIFY(overlay.autoFillBackground());
    }

    void delayedShowCancelledByHide()
    {
        QWidget parent;
        parent.resize(200, 100);
        Overlay overlay(&parent);
        // A child that was not hidden explicitly would appear together with its parent.
        overlay.hide();
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        int shows = 0;
        struct Watcher : QObject
        {
            int *count;
            explicit Watcher(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } watcher(&shows);
        // Installed after the set-up, so only shows from here on are counted.
        overlay.installEventFilter(&watcher);

        overlay.showDelayed(300);
        overlay.hide();
        // A later delayed show proves the earlier one would have had time to fire.
        overlay.showDelayed(600);
        // Returns as soon as the overlay is visible; the 15 seconds are only a limit for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(overlay.isVisible(), 15000);
        QCOMPARE(shows, 1);
    }

    void delayedShowOnVisibleOverlayChangesNothing()
    {
        QWidget parent;
        parent.resize(200, 100);
        Overlay overlay(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(overlay.isVisible());
        overlay.showDelayed(10);
        const QTimer *timer = overlay.findChild<QTimer *>();
        // Both no timer and a stopped one are fine. What must not exist is a pending show on a
        // layer that is already visible.
        QVERIFY(!timer || !timer->isActive());
        overlay.hide();
        QVERIFY(!overlay.isVisible());
    }

    void subtitleAndCancelButton()
    {
        QWidget parent;
        parent.resize(300, 300);
        LoadingOverlay overlay(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        auto *subTitle = overlay.findChild<QLabel *>(QStringLiteral("subTitle"));
        auto *cancel = overlay.findChild<QPushButton *>(QStringLiteral("buttonCancel"));
        QVERIFY(subTitle && cancel);
        QCOMPARE(overlay.title(), QStringLiteral("Laadimine"));
        // The line is hidden, not just empty, while there is no subtitle.
        QVERIFY(!subTitle->isVisible());
        QVERIFY(!cancel->isVisible());

        overlay.setSubTitle(QStringLiteral("arved"));
        QVERIFY(subTitle->isVisible());
        overlay.setSubTitle(QString());
        QVERIFY(!subTitle->isVisible());

        overlay.setCancelVisible(true);
        QVERIFY(cancel->isVisible());
        // Without a text argument the button carries its default caption; the next call replaces
        // it.
        QCOMPARE(cancel->text(), QStringLiteral("Katkesta"));
        overlay.setCancelVisible(true, QStringLiteral("Peata"));
        QCOMPARE(cancel->text(), QStringLiteral("Peata"));
        overlay.setCancelVisible(false);
        QVERIFY(!cancel->isVisible());
    }

    // A shown layer paints a changed text at once, there only and not cut to the old text's
    // width; the window beneath is painted again when the layer's lines move. A hidden layer
    // paints nothing.
    void textPaintedAtOnceWhereItChanged()
    {
        QWidget parent;
        parent.resize(600, 300);
        // Created before the overlay, so it lies beneath it in the stacking order.
        auto *beneath = new QWidget(&parent);
        beneath->setGeometry(0, 0, 600, 40); // a strip at the top, away from the centred lines
        LoadingOverlay overlay(&parent);
        overlay.hide();
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        auto *title = overlay.findChild<QLabel *>(QStringLiteral("label"));
        auto *subTitle = overlay.findChild<QLabel *>(QStringLiteral("subTitle"));
        QVERIFY(title && subTitle);
        // Starts counting after the window's first painting, which would otherwise spoil the zero
        // check below.
        PaintCounter paints({beneath, title, subTitle});

        overlay.setTitle(QStringLiteral("Peidus"));
        QCOMPARE(paints.total(), 0);
        overlay.show();
        // Works off the paints caused by show() itself, so they are not credited to the first
        // step.
        QCoreApplication::processEvents();

        // Checked before any event is processed: the paints come from the calls themselves.
        const struct
        {
            bool subTitleCall;
            const char *text;
            // The label that must be repainted, or nullptr when the step checks no label.
            QLabel *painted;
            bool windowPainted;
        } steps[] = {
            {true, "Arved 1-50 (kokku 120)", subTitle, true}, // the subtitle's line appears
            {true, "Arved 101-120 (kokku 120)", subTitle, false},
            {false, "Arvete edastamine Tervisekassasse", title, false},
            {true, "", nullptr, true}, // the subtitle's line goes
        };
        for (const auto &step : steps) {
            paints.clear();
            if (step.subTitleCall)
                overlay.setSubTitle(QString::fromUtf8(step.text));
            else
                overlay.setTitle(QString::fromUtf8(step.text));
            if (step.painted) {
                QVERIFY2(paints.count(step.painted) > 0, step.text);
                // The label must already have the width its new text asks for, without waiting for
                // a later layout pass.
                QVERIFY2(step.painted->width() >= step.painted->sizeHint().width(), qPrintable(QStringLiteral("%1: %2 < %3").arg(QString::fromUtf8(step.text)).arg(step.painted->width()).arg(step.painted->sizeHint().width())));
            }
            // The strip lies away from the texts, so a change within a line must leave it alone;
            // it is repainted only when a line appears or goes.
            QCOMPARE(paints.count(beneath) > 0, step.windowPainted);
        }
    }

    void cancelHidesBeforeSignal()
    {
        QWidget parent;
        parent.resize(300, 300);
        LoadingOverlay overlay(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        overlay.setCancelVisible(true);
        overlay.show();
        // Starts as true, so false can only come from the handler having run while the overlay was
        // hidden.
        bool visibleAtSignal = true;
        // The trailing underscore is needed because signals is a macro in Qt.
        int signals_ = 0;
        connect(&overlay, &LoadingOverlay::cancelled, this, [&] {
            ++signals_;
            visibleAtSignal = overlay.isVisible();
        });
        QTest::mouseClick(overlay.findChild<QPushButton *>(QStringLiteral("buttonCancel")), Qt::LeftButton);
        QCOMPARE(signals_, 1);
        QVERIFY(!visibleAtSignal);
    }

    void stackerShowsTopPair()
    {
        QWidget parent;
        parent.resize(300, 300);
        LoadingOverlay overlay(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        LoadingOverlayStacker stacker(&overlay);
        // The overlay came up with its parent, so this shows that the stacker hides it while
        // nothing is pushed.
        QVERIFY(!overlay.isVisible());
        auto *subTitle = overlay.findChild<QLabel *>(QStringLiteral("subTitle"));

        stacker.push(QStringLiteral("A"), QStringLiteral("a"));
        QVERIFY(overlay.isVisible());
        // An empty subtitle belongs to the pair as well: it must hide "a" rather than leave it
        // standing under "B".
        stacker.push(QStringLiteral("B"), QString());
        QCOMPARE(overlay.title(), QStringLiteral("B"));
        QVERIFY(!subTitle->isVisible());
        // Brings back the whole earlier pair, with the subtitle line visible again.
        stacker.pop();
        QCOMPARE(overlay.title(), QStringLiteral("A"));
        QVERIFY(subTitle->isVisible());
        QCOMPARE(subTitle->text(), QStringLiteral("a"));
        QVERIFY(overlay.isVisible());
        stacker.pop();
        QVERIFY(!overlay.isVisible());
        // A pop without a push is a caller's slip, not a crash.
        stacker.pop();
        QVERIFY(!overlay.isVisible());
    }

    void toastCentredAtTopAndGoesAway()
    {
        QWidget parent;
        parent.resize(600, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // QPointer turns null when the toast is deleted, so the last check proves that it is gone
        // and not merely hidden. The 300 ms cannot run out before that check, because no events
        // are processed in between.
        QPointer<ToastWidget> toast = ToastWidget::showMessage(&parent, QStringLiteral("<b>Salvestatud</b>"), 300);
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->y(), 15);
        QCOMPARE(toast->x(), 600 / 2 - toast->width() / 2);
        // Outside text is shown as it is, never as markup.
        QCOMPARE(toast->findChild<QLabel *>(QStringLiteral("text"))->textFormat(), Qt::PlainText);
        QVERIFY(!toast->findChild<QWidget *>(QStringLiteral("action"))->isVisible());

        // An odd width pins down the rounding: 901 / 2 is 450, less half the toast's width, also
        // rounded down.
        parent.resize(901, 400);
        QCOMPARE(toast->y(), 15);
        QCOMPARE(toast->x(), 901 / 2 - toast->width() / 2);
        QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 15000);
    }

    void highlightMargins()
    {
        QWidget parent;
        parent.resize(400, 300);
        QWidget group(&parent);
        group.setGeometry(20, 30, 300, 200);
        QWidget target(&group);
        target.setGeometry(10, 40, 100, 20);

        WidgetHighlight highlight(&target, &parent);
        // The target sits in a group, so both offsets add up: 20 + 10 - 5 = 25 and 30 + 40 - 5 =
        // 65. The margin of 5 on both sides makes 100 by 20 into 110 by 30.
        QCOMPARE(highlight.geometry(), QRect(20 + 10 - 5, 30 + 40 - 5, 110, 30));
        QVERIFY(highlight.styleSheet().contains(QStringLiteral("rgb(255, 0, 0)")));
        highlight.setColor(QColor(Qt::yellow));
        QVERIFY(highlight.styleSheet().contains(QStringLiteral("rgb(255, 255, 0)")));
        // The first value is the margin above and below, the second the one left and right, so the
        // size becomes 100 + 6 by 20 + 2.
        highlight.setMargins(1, 3);
        QCOMPARE(highlight.geometry(), QRect(20 + 10 - 3, 30 + 40 - 1, 106, 22));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        target.resize(150, 20);
        // The frame follows the target's own resize: 150 + 6 wide, with the height unchanged.
        QCOMPARE(highlight.size(), QSize(156, 22));
        QVERIFY(highlight.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void clicksPassThroughHighlight()
    {
        QWidget parent;
        parent.resize(300, 200);
        QPushButton button(QStringLiteral("x"), &parent);
        button.setGeometry(50, 50, 100, 30);
        WidgetHighlight highlight(&button, &parent);
        parent.show();
        highlight.show();
        // Puts the frame above the button, so that it really covers the point clicked below.
        highlight.raise();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QCOMPARE(parent.childAt(QPoint(100, 65)), &button);
        // The click goes to whatever childAt() finds at the button's centre. childAt() skips
        // widgets that are transparent for mouse events, so a frame without that attribute would
        // take the click instead.
        QTest::mouseClick(parent.childAt(QPoint(100, 65)), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(OverlaysTest)
#include "tst_overlays.moc"
