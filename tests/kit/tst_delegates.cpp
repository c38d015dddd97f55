// The item delegates: badges, the basket quantity cell, check boxes, grid lines, the corner mark,
// the material name, the combo-box editor and the table view's row height.

#include "client/src/kit/badgesviewdelegate.h"
#include "client/src/kit/checkableviewdelegate.h"
#include "client/src/kit/citoorderingcontext.h"
#include "client/src/kit/comboboxitemdelegate.h"
#include "client/src/kit/griddelegate.h"
#include "client/src/kit/multipledelegate.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/kit/tableview.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// One recorded call of Notifier::show, without the parent widget.
struct Shown
{
    Notifier::Kind kind;
    QString title;
    QString text;
};

// Records messages instead of showing them, so a test can count them and no message box blocks the
// run.
class DelegateNotifier : public Notifier
{
public:
    void show(Kind kind, QWidget *, const QString &title, const QString &text) override { shown.append({kind, title, text}); }
    QList<Shown> shown;
};

// Plays the basket for the quantity delegate: it logs each call, and the test scripts its replies
// through answers, allowBackOrders and accept.
class FakeContext : public CitoOrderingContext
{
public:
    // Replies are taken from the front of the queue. Once it is empty every change succeeds, so a
    // test queues just the refusals it needs.
    BasketChange setQuantity(qint64 productId, int quantity) override
    {
        calls.append({productId, quantity});
        return answers.isEmpty() ? BasketChange{true, QString()} : answers.takeFirst();
    }
    bool backOrdersAllowed() const override { return allowBackOrders; }
    // Pretends that 4 pieces are in stock: a request for 30 is split into 4 and 26. Both outputs
    // are filled even when accept is false, so the caller must go by the return value.
    bool chooseOrderQuantity(const BasketChange &, int requested, int *inStock, int *backOrder) override
    {
        asked.append(requested);
        *inStock = 4;
        *backOrder = requested - 4;
        return accept;
    }
    void addBackOrder(qint64 productId, int quantity) override { backOrders.append({productId, quantity}); }

    QList<BasketChange> answers;
    QList<QPair<qint64, int>> calls;
    QList<int> asked;
    QList<QPair<qint64, int>> backOrders;
    bool allowBackOrders = false;
    bool accept = true;
};

// QDesktopServices calls its handler by slot name on a QObject, hence a class with an open(QUrl)
// slot rather than a lambda.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// One flat colour per icon lets a single pixel tell which badge was painted there. The 16 px size
// matches the badge rectangles expected below.
QIcon solidIcon(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Builds the option a view would pass for an enabled cell that is neither selected nor focused, so
// no highlight colour gets into the pixel checks.
QStyleOptionViewItem cellOption(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

// Paints one cell on white without a view. The cell starts at (0, 0), so image coordinates are
// cell coordinates.
QImage paintCell(QAbstractItemDelegate &delegate, const QModelIndex &index, const QSize &size = QSize(100, 24))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, cellOption(QRect(QPoint(0, 0), size)), index);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// The columns in which any pixel differs from white.
QList<int> inkedColumns(const QImage &image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                columns.append(x);
                // One differing pixel is enough; stopping here lists each column once, in rising
                // order.
                break;
            }
        }
    }
    return columns;
}

// Sends a lone button release to the delegate and returns whether it was consumed. The cell is
// always 100 x 24 at the origin, so the point is relative to the cell.
bool release(QAbstractItemDelegate &delegate, QAbstractItemModel *model, const QModelIndex &index, const QPoint &at,
             Qt::MouseButton button = Qt::LeftButton)
{
    // The buttons still held are none, as in a real release, where the released button is no
    // longer among them.
    QMouseEvent event(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
    return delegate.editorEvent(&event, model, cellOption(QRect(0, 0, 100, 24)), index);
}

} // namespace

class TestDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerBadgeTypes(); }
    // The notifiers are locals of the tests, so the global pointer is cleared after each one, also
    // after a failure. Otherwise the next test could reach a destroyed object.
    void cleanup() { Notifier::setInstance(nullptr); }

    void badgeRecord()
    {
        QVERIFY(Badge().isNull());
        Badge linked;
        linked.setUrl(QUrl(QStringLiteral("https://example.ee/")));
        QVERIFY(!linked.isNull());
        Badge broken;
        // The bracket of the IPv6 host is never closed, so the URL is invalid, and a badge with
        // nothing but an invalid link still counts as null.
        broken.setUrl(QUrl(QStringLiteral("http://[::1")));
        QVERIFY(broken.isNull());
        Badge waiting(QIcon(), QStringLiteral("Ootel"));
        // The copy must keep its own text when the original is changed afterwards.
        const Badge copy = waiting;
        waiting.setText(QStringLiteral("Muudetud"));
        QCOMPARE(copy.text(), QStringLiteral("Ootel"));
        // No tooltip was set, so the text stands in for it.
        QCOMPARE(waiting.toolTip(), QStringLiteral("Muudetud"));
        const QVariant carried = QVariant::fromValue(BadgeList{copy, waiting});
        QCOMPARE(carried.value<BadgeList>().size(), 2);
        QCOMPARE(carried.value<BadgeList>().at(1).text(), QStringLiteral("Muudetud"));
        // A variant of another type gives an empty list, so a cell with unrelated data simply has
        // no badges.
        QVERIFY(QVariant(42).value<BadgeList>().isEmpty());
    }

    void badgesSitRightToLeftAndTheTextBeforeThem()
    {
        QStandardItemModel model(1, 1);
        // The text is far wider than the cell, so it would run under the badges if it were not
        // clipped.
        model.setData(model.index(0, 0), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWW"));
        model.setData(model.index(0, 0), QVariant::fromValue(BadgeList{Badge(solidIcon(Qt::red)), Badge(solidIcon(Qt::blue))}),
                      Badge::BadgeListRole);
        OnlyBadgesViewDelegate delegate;
        const QList<BadgeCell::Placed> placed = BadgeCell::place(cellOption(QRect(0, 0, 100, 24)), model.index(0, 0));
        QCOMPARE(placed.size(), 2);
        // Counted from the right edge: 100 - 6 margin - 16 icon = 78. The next badge is at 78 - 6
        // - 16 = 56. Vertically (24 - 16) / 2 = 4.
        QCOMPARE(placed.at(0).rect, QRect(78, 4, 16, 16));
        QCOMPARE(placed.at(1).rect, QRect(56, 4, 16, 16));
        // Two icons and the gap between them are 16 + 6 + 16 = 38, plus 6 on either side. The text
        // has no part in the hint.
        QCOMPARE(delegate.sizeHint(cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)), QSize(38 + 12, 16));

        const QImage image = paintCell(delegate, model.index(0, 0));
        QCOMPARE(image.pixelColor(85, 12), QColor(Qt::red));
        QCOMPARE(image.pixelColor(63, 12), QColor(Qt::blue));
        // The text is clipped to x 0 ... 55: nothing between it and the badges.
        for (int x : inkedColumns(image))
            QVERIFY2(x <= 55 || (x >= 56 && x <= 71) || (x >= 78 && x <= 93), qPrintable(QString::number(x)));
        // Ink close to the clip edge proves that the text was drawn at all; without this check the
        // loop above would also pass for a missing text.
        QVERIFY(inkedColumns(image).contains(50));

        // Without badges the text may use the whole cell, and the hint is 12 wide.
        model.setData(model.index(0, 0), QVariant(), Badge::BadgeListRole);
        QCOMPARE(delegate.sizeHint(cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)), QSize(12, 0));
        // Column 70 lay under the second badge before; now the text reaches it.
        QVERIFY(inkedColumns(paintCell(delegate, model.index(0, 0))).contains(70));
    }

    // The opened and emitted columns are counts for one delegate; each row is run against both
    // badge delegates.
    void badgeClicks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("emitted");
        QTest::newRow("mode 1 opens on the desktop") << 1 << QStringLiteral("zvtest:patient/1") << 1 << 0;
        QTest::newRow("mode 2 asks the view") << 2 << QStringLiteral("zvtest:patient/1") << 0 << 1;
        QTest::newRow("other modes do nothing") << 3 << QStringLiteral("zvtest:patient/1") << 0 << 0;
        // The click hits a badge, so it is consumed even though there is nothing to open or to ask
        // for.
        QTest::newRow("an empty link is still consumed") << 1 << QString() << 0 << 0;
    }

    void badgeClicks()
    {
        QFETCH(int, mode);
        QFETCH(QString, url);
        QFETCH(int, opened);
        QFETCH(int, emitted);
        UrlCatcher catcher;
        // A scheme of the test's own sends desktop URLs to the catcher, so no outside program is
        // started.
        QDesktopServices::setUrlHandler(QStringLiteral("zvtest"), &catcher, "open");
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QVariant::fromValue(BadgeList{Badge(solidIcon(Qt::red), QString(), QUrl(url))}),
                      Badge::BadgeListRole);
        BadgesViewDelegate badges;
        OnlyBadgesViewDelegate only;
        badges.setUrlHandling(mode);
        only.setUrlHandling(mode);
        QSignalSpy badgesAsked(&badges, &BadgesViewDelegate::customUrlHandlerRequested);
        QSignalSpy onlyAsked(&only, &OnlyBadgesViewDelegate::customUrlHandlerRequested);
        // The point (85, 12) is inside the first badge, which covers x 78 to 93 and y 4 to 19.
        QVERIFY(release(badges, &model, model.index(0, 0), QPoint(85, 12)));
        QVERIFY(release(only, &model, model.index(0, 0), QPoint(85, 12)));
        // Both delegates report to the same catcher, hence twice the count, whereas each has its
        // own signal spy.
        QCOMPARE(catcher.opened.size(), 2 * opened);
        QCOMPARE(badgesAsked.size(), emitted);
        QCOMPARE(onlyAsked.size(), emitted);
        if (emitted)
            QCOMPARE(badgesAsked.at(0).at(0).toUrl(), QUrl(url));
        // Beside the badge the click is not the badge's.
        QVERIFY(!release(only, &model, model.index(0, 0), QPoint(20, 12)));
        // The handler is registered for the whole process, so it is removed before the next row
        // brings its own catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("zvtest"));
    }

    // The menu offers 0, then up to six steps below the quantity, the quantity itself and five
    // steps above. For 150 the step is 10, giving 90 to 200; for 20000 it is 1000, giving 14000 to
    // 25000. For 3 the step is 1 and the lower values stop at 0, which is listed once.
    void quantityMenu_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QList<qint64>>("offered");
        QTest::newRow("150 in steps of ten") << qint64(150)
                                             << QList<qint64>{0, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200};
        QTest::newRow("3, nothing below 0") << qint64(3) << QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("20000 in thousands") << qint64(20000)
                                            << QList<qint64>{0, 14000, 15000, 16000, 17000, 18000, 19000, 20000, 21000,
                                                             22000, 23000, 24000, 25000};
    }

    void quantityMenu()
    {
        QFETCH(qint64, quantity);
        QFETCH(QList<qint64>, offered);
        // The menu is handed over to the caller, which has to delete it.
        std::unique_ptr<QMenu> menu(CitoBasketQuantityViewDelegate::quantityMenu(quantity));
        QList<qint64> values;
        for (QAction *action : menu->actions()) {
            // The number to send travels in the action's data; the text shows the same number, and
            // the check mark is on the current quantity alone.
            values.append(action->data().toLongLong());
            QCOMPARE(action->text(), QString::number(action->data().toLongLong()));
            QCOMPARE(action->isChecked(), action->data().toLongLong() == quantity);
        }
        QCOMPARE(values, offered);
    }

    void pickedQuantityGoesToTheBasket()
    {
        QStandardItemModel model(1, 7);
        // The product's id and its quantity sit in different columns of one row. The delegate is
        // told both columns and has to find the id from the index of the clicked quantity.
        model.setData(model.index(0, 1), 4711);
        model.setData(model.index(0, 6), 150);
        FakeContext context;
        CitoBasketQuantityViewDelegate delegate;
        delegate.setContext(&context);
        delegate.setIdColumn(1);
        delegate.setQuantityColumn(6);
        // The release below does not return until the menu is closed, so the choice must be queued
        // beforehand. The timer fires inside the menu's own event loop, finds the menu as the
        // active popup and picks 120 by keyboard.
        QTimer::singleShot(0, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("120"))
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The values sent are checked right after this call, so the pick has to be complete when
        // it returns.
        QVERIFY(release(delegate, &model, model.index(0, 6), QPoint(10, 10), Qt::RightButton));
        QCOMPARE(context.calls, (QList<QPair<qint64, int>>{{4711, 120}}));
        QCOMPARE(model.index(0, 6).data().toInt(), 150); // the model is not written

        // The spin box editor sends its value the same way.
        QSpinBox spin;
        spin.setMaximum(1000);
        spin.setValue(7);
        // The editor's value goes to the context along with the id from the same row. The cell
        // stays at 150, because the delegate leaves the model alone.
        delegate.setModelData(&spin, &model, model.index(0, 6));
        QCOMPARE(context.calls.last(), (QPair<qint64, int>{4711, 7}));
        QCOMPARE(model.index(0, 6).data().toInt(), 150);
    }

    void refusedQuantity_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the server's message") << QStringLiteral("Toodet pole laos") << QStringLiteral("Toodet pole laos");
        // A refusal without a reason still has to tell the user something, so a fixed text takes
        // its place.
        QTest::newRow("no message") << QString() << QStringLiteral("Koguse uuendamine nurjus!");
    }

    void refusedQuantity()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        DelegateNotifier notifier;
        Notifier::setInstance(&notifier);
        FakeContext context;
        // The one queued reply refuses the change.
        context.answers.append({false, message});
        CitoBasketQuantityViewDelegate delegate;
        delegate.setContext(&context);
        delegate.changeQuantity(12, 30);
        QCOMPARE(notifier.shown.size(), 1);
        QCOMPARE(notifier.shown.at(0).kind, Notifier::Warning);
        QCOMPARE(notifier.shown.at(0).title, QStringLiteral("Viga"));
        QCOMPARE(notifier.shown.at(0).text, shown);
        // Back orders are off by default in the fake, so the refusal ends in a warning and the
        // user is not asked to split the order.
        QVERIFY(context.asked.isEmpty());
    }

    // With back orders allowed, a refusal leads to a question instead of a warning. Of the 30
    // requested, 4 are in stock: the basket is set again to 4 and the other 26 become a back
    // order.
    void refusedQuantityWithBackOrders()
    {
        DelegateNotifier notifier;
        Notifier::setInstance(&notifier);
        FakeContext context;
        context.allowBackOrders = true;
        context.answers.append({false, QStringLiteral("Laost müüdav kogus vaid 4")});
        CitoBasketQuantityViewDelegate delegate;
        delegate.setContext(&context);
        delegate.changeQuantity(12, 30);
        QCOMPARE(context.asked, QList<int>{30});
        // The second call finds the reply queue empty and therefore succeeds.
        QCOMPARE(context.calls, (QList<QPair<qint64, int>>{{12, 30}, {12, 4}}));
        QCOMPARE(context.backOrders, (QList<QPair<qint64, int>>{{12, 26}}));
        QVERIFY(notifier.shown.isEmpty());

        // If the user declines, just the refused attempt is added, the third call in all. There is
        // no second attempt, no back order and no warning, since the user has already answered.
        context.accept = false;
        context.answers.append({false, QString()});
        delegate.changeQuantity(12, 30);
        QCOMPARE(context.calls.size(), 3);
        QCOMPARE(context.backOrders.size(), 1);
        QVERIFY(notifier.shown.isEmpty());
    }

    void checkToggles_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("unchecked") << int(Qt::Unchecked) << int(Qt::Checked);
        // A partial check becomes a full one; it takes a second click to clear it.
        QTest::newRow("partially checked") << int(Qt::PartiallyChecked) << int(Qt::Checked);
        QTest::newRow("checked") << int(Qt::Checked) << int(Qt::Unchecked);
    }

    void checkToggles()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem;
        item->setCheckable(true);
        item->setCheckState(Qt::CheckState(before));
        model.setItem(0, 0, item);
        CheckableViewDelegate delegate;
        // Without an editor the state can change through editorEvent alone.
        QVERIFY(!delegate.createEditor(nullptr, cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)));
        // Presses and the like are swallowed without a change.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(delegate.editorEvent(&press, &model, cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)));
        QCOMPARE(int(item->checkState()), before);
        // The right button toggles as well, and (3, 3) is well away from the centred box, so the
        // whole cell reacts to the click.
        QVERIFY(release(delegate, &model, model.index(0, 0), QPoint(3, 3), Qt::RightButton));
        QCOMPARE(int(item->checkState()), after);
    }

    void checkBoxIsCentred()
    {
        QStandardItemModel model(1, 2);
        auto *item = new QStandardItem;
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        model.setItem(0, 0, item);
        CheckableViewDelegate delegate;
        const QList<int> inked = inkedColumns(paintCell(delegate, model.index(0, 0)));
        QVERIFY(!inked.isEmpty());
        // The middle of the 100 px cell is x 50. The box may be up to about 20 px wide, which
        // leaves room for different styles, but a left-aligned box would fail.
        QVERIFY2(inked.first() >= 40 && inked.last() <= 60, qPrintable(QStringLiteral("%1..%2").arg(inked.first()).arg(inked.last())));
        // A plain cell gets the standard behaviour.
        QVERIFY(!release(delegate, &model, model.index(0, 1), QPoint(3, 3)));
    }

    void gridDrawsOnlyTheChosenEdges()
    {
        QStandardItemModel model(1, 1);
        GridDelegate delegate;
        delegate.setLines(GridDelegate::Left);
        const QImage image = paintCell(delegate, model.index(0, 0), QSize(20, 10));
        const QColor grid(204, 204, 204);
        for (int y = 0; y < 10; ++y)
            QCOMPARE(image.pixelColor(0, y), grid);
        // Column 0 being the sole inked one shows that the other three edges were left out; a top
        // or bottom line would mark every column.
        QCOMPARE(inkedColumns(image), QList<int>{0});
        // The new set replaces the old one: the left edge is white again in the check at (0, 5).
        delegate.setLines(GridDelegate::Top | GridDelegate::Right);
        const QImage other = paintCell(delegate, model.index(0, 0), QSize(20, 10));
        QCOMPARE(other.pixelColor(19, 5), grid);
        QCOMPARE(other.pixelColor(10, 0), grid);
        QCOMPARE(other.pixelColor(10, 9), QColor(Qt::white));
        QCOMPARE(other.pixelColor(0, 5), QColor(Qt::white));
    }

    void cornerMarkOnlyWithABrush()
    {
        QStandardItemModel model(1, 1);
        CornerHintDelegate corner;
        QStyledItemDelegate plain;
        // The standard delegate's picture is the reference: without a usable brush the corner
        // delegate must match it pixel for pixel.
        const QImage bare = paintCell(plain, model.index(0, 0), QSize(40, 20));
        QCOMPARE(paintCell(corner, model.index(0, 0), QSize(40, 20)), bare);
        // A stored brush with no style is not the same as no data, yet it must not leave a mark
        // either.
        model.setData(model.index(0, 0), QBrush(Qt::NoBrush), Badge::CornerBrushRole);
        QCOMPARE(paintCell(corner, model.index(0, 0), QSize(40, 20)), bare);
        model.setData(model.index(0, 0), QBrush(Qt::red), Badge::CornerBrushRole);
        const QImage marked = paintCell(corner, model.index(0, 0), QSize(40, 20));
        // The mark fills the top right corner: red near the corner, along the top edge at x 33 and
        // down the right edge at y 6, but white at (31, 7) on the far side.
        QCOMPARE(marked.pixelColor(38, 1), QColor(Qt::red));
        QCOMPARE(marked.pixelColor(33, 0), QColor(Qt::red));
        QCOMPARE(marked.pixelColor(39, 6), QColor(Qt::red));
        QCOMPARE(marked.pixelColor(31, 7), QColor(Qt::white));

        // Stacked, the mark is drawn over the cell the stack painted, once.
        MultipleDelegate stack;
        CornerHintDelegate stacked;
        stack.addDelegate(&stacked);
        // Adding the delegate to a stack marks it as stacked; the cell itself is then painted by
        // the stack.
        QVERIFY(stacked.isStacked());
        model.setData(model.index(0, 0), QStringLiteral("Kroon"));
        const QImage both = paintCell(stack, model.index(0, 0), QSize(40, 20));
        QCOMPARE(both.pixelColor(38, 1), QColor(Qt::red));
        MaterialNameDelegate name;
        // The material name delegate must give the same picture, text included, as a stack holding
        // the corner mark.
        QCOMPARE(paintCell(name, model.index(0, 0), QSize(40, 20)), both);
    }

    void materialNamePlaceholder()
    {
        QStandardItemModel model(2, 3);
        model.setData(model.index(1, 2), QStringLiteral("Komposiit"));
        MaterialNameDelegate delegate;
        QWidget parent;
        // The editor belongs to the parent but is deleted here first, since it is declared later.
        // A deleted child leaves its parent, so nothing is deleted twice.
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, cellOption(QRect(0, 0, 100, 24)), model.index(1, 0)));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(line);
        // The edited cell is in column 0; the hint comes from column 2 of the same row.
        QCOMPARE(line->placeholderText(), QStringLiteral("Komposiit"));
    }

    void numericEditorIsRightAligned()
    {
        QStandardItemModel model(1, 1);
        // An integer value makes Qt's standard editor factory create a QSpinBox.
        model.setData(model.index(0, 0), 5);
        NumericViewDelegate delegate;
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)));
        auto *spin = qobject_cast<QSpinBox *>(editor.get());
        QVERIFY(spin);
        QCOMPARE(spin->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        // The filled background keeps the number painted in the cell from showing through behind
        // the editor.
        QVERIFY(spin->autoFillBackground());
    }

    // Each choice shows a name and carries a code in Qt::UserRole. The cell stores the code, so
    // the editor has to translate in both directions.
    void comboBoxEditor()
    {
        QStandardItemModel choices;
        for (const auto &pair : {qMakePair(QStringLiteral("Tallinn"), QStringLiteral("TLN")),
                                 qMakePair(QStringLiteral("Tartu"), QStringLiteral("TRT"))}) {
            auto *item = new QStandardItem(pair.first);
            item->setData(pair.second, Qt::UserRole);
            choices.appendRow(item);
        }
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("TRT"));
        ComboBoxItemDelegate delegate;
        delegate.setModel(&choices);
        QWidget parent;
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, cellOption(QRect(0, 0, 100, 24)), model.index(0, 0)));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(combo);
        delegate.setEditorData(combo, model.index(0, 0));
        // The code TRT in the cell selects the row whose user data matches it, and the user sees
        // the name.
        QCOMPARE(combo->currentText(), QStringLiteral("Tartu"));
        model.setData(model.index(0, 0), QStringLiteral("trt")); // case matters: no row, no change
        delegate.setEditorData(combo, model.index(0, 0));
        // The earlier choice is left in place when no code matches.
        QCOMPARE(combo->currentIndex(), 1);
        combo->setCurrentIndex(0);
        delegate.setModelData(combo, &model, model.index(0, 0));
        // Picking the first row writes its code, not the visible name.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("TLN"));
    }

    void tableRowsFollowTheFont()
    {
        TableView view;
        QCOMPARE(view.verticalHeader()->defaultSectionSize(), view.fontMetrics().height() + 4);
    }

    // Checks the same rules as the tests above, but in a real table view, where cells are offset
    // and the view supplies the style option.
    void badgeCellsLookRight()
    {
        QStandardItemModel model(3, 2);
        const QStringList names{QStringLiteral("Mari Tamm"), QStringLiteral("Jüri Õunapuu"), QStringLiteral("Ülle Äär")};
        for (int r = 0; r < 3; ++r) {
            model.setData(model.index(r, 0), names.at(r));
            BadgeList badges{Badge(solidIcon(Qt::red), QStringLiteral("Võlg"))};
            // Row 1 gets a single badge, so the second place is checked both filled and empty.
            if (r != 1)
                badges.append(Badge(solidIcon(QColor(0, 120, 0)), QStringLiteral("Kindlustatud")));
            model.setData(model.index(r, 0), QVariant::fromValue(badges), Badge::BadgeListRole);
            model.setData(model.index(r, 1), QBrush(Qt::red), Badge::CornerBrushRole);
            model.setData(model.index(r, 1), QStringLiteral("Komposiit"));
        }
        QTableView view;
        view.setModel(&model);
        // The view does not take ownership of its delegates, so they are locals here.
        OnlyBadgesViewDelegate badges;
        MaterialNameDelegate name;
        view.setItemDelegateForColumn(0, &badges);
        view.setItemDelegateForColumn(1, &name);
        view.setColumnWidth(0, 160);
        view.resize(340, 140);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.viewport()->grab().toImage();
        // The picture is saved for a human to look at when this variable names a folder; the
        // checks below do not depend on it.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QStringLiteral("kit-badges.png")));
        const QColor green(0, 120, 0);
        // Counts text pixels. Pure red has a lightness of about 127 and is not counted, but the
        // green badge, at 60, is, so the areas must stay clear of the badges.
        const auto darkPixels = [&shot](const QRect &area) {
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark += shot.pixelColor(x, y).lightness() < 110 ? 1 : 0;
            return dark;
        };
        for (int r = 0; r < 3; ++r) {
            // Badges from the cell's right edge leftwards, 16 px each with 6 px gaps.
            const QRect cell = view.visualRect(model.index(r, 0));
            const int middle = cell.center().y();
            // QRect::right() is the last column inside the rectangle, hence the + 1. A cell 100 px
            // wide at x 0 gives 99 + 1 - 6 - 16 = 78, as in the placement test.
            const QRect red(cell.right() + 1 - 6 - 16, middle - 8, 16, 16);
            const QRect second(red.left() - 6 - 16, middle - 8, 16, 16);
            QCOMPARE(shot.pixelColor(red.center()), QColor(Qt::red));
            // Testing near the corner as well as the centre catches an icon that is shifted or
            // scaled down.
            QCOMPARE(shot.pixelColor(red.topLeft() + QPoint(1, 1)), QColor(Qt::red));
            // Three pixels past the badge lies in the 6 px margin, which must stay free.
            QCOMPARE(shot.pixelColor(red.right() + 3, middle) == QColor(Qt::red), false);
            QCOMPARE(shot.pixelColor(second.center()) == green, r != 1);
            // The name stays left of the badges.
            const int badgesLeft = (r != 1 ? second : red).left();
            QVERIFY2(darkPixels(QRect(cell.left() + 2, cell.top() + 2, 50, cell.height() - 4)) > 10,
                     qPrintable(QStringLiteral("no name in row %1").arg(r)));
            // A strip 4 px wide, ending just short of the badge, must hold no text at all.
            QCOMPARE(darkPixels(QRect(badgesLeft - 5, cell.top() + 2, 4, cell.height() - 4)), 0);

            // The material's name with the red corner mark in its top right only.
            const QRect material = view.visualRect(model.index(r, 1));
            QCOMPARE(shot.pixelColor(material.right() - 1, material.top() + 1), QColor(Qt::red));
            QVERIFY(shot.pixelColor(material.right() - 1, material.bottom() - 1) != QColor(Qt::red));
            // Twelve pixels in from the right edge is already beyond the mark, so it has not
            // spread along the top.
            QVERIFY(shot.pixelColor(material.right() - 12, material.top() + 1) != QColor(Qt::red));
            QVERIFY(darkPixels(QRect(material.left() + 2, material.top() + 2, 50, material.height() - 4)) > 10);
        }
    }
};

QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
