/*
 * Drives small dialogs and widgets through their child widgets, found by object name, and checks
 * the results, the signals and the painted pixels. A dialog run with exec() blocks, so the button
 * press is queued with a zero timer beforehand and fires inside the dialog's own event loop.
 * Signal spies count what the scene view and the font tool bar emit, including the cases that must
 * stay silent. The renderer is judged by painting a form into an image and looking for colours in
 * chosen areas. The tests stand alone, except that the colour question of the font tool bar is
 * static and has to be reset.
 */
#include "client/src/kit/comboboxdialog.h"
#include "client/src/kit/dateeditdialog.h"
#include "client/src/kit/fonttoolbar.h"
#include "client/src/kit/smallviews.h"
#include "client/src/kit/textdialog.h"
#include "client/src/kit/widgetrenderer.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

class SmallWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void dateDialogCancelledWithoutDate()
    {
        DateEditDialog dialog;
        // The dialog is not on screen, so isVisible() would be false for any child. isVisibleTo()
        // tells whether the button would show together with the dialog.
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btnNull"))->isVisibleTo(&dialog));
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.date().isNull());
    }

    void dateDialogNullButtonAcceptsNull()
    {
        DateEditDialog dialog;
        // A date is set first, so that the null date at the end can only come from the button.
        dialog.setDate(QDate(2024, 5, 6));
        dialog.setNullButtonVisible(true);
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnNull")), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(dialog.date().isNull());
    }

    void dateDialogOkTakesCalendarAndCancelKeeps()
    {
        DateEditDialog dialog;
        auto *calendar = dialog.findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        dialog.setDate(QDate(2024, 5, 6));
        QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 6));
        calendar->setSelectedDate(QDate(2024, 5, 9));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // The calendar already stands on 9 May, but Cancel must leave date() at 6 May.
        QTimer::singleShot(0, &dialog, [&] { buttons->button(QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.date(), QDate(2024, 5, 6));
        // The same dialog runs a second time. The calendar was not moved back by the cancelled
        // run, so OK now takes 9 May.
        QTimer::singleShot(0, &dialog, [&] { buttons->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.date(), QDate(2024, 5, 9));
    }

    void comboDialog()
    {
        ComboBoxDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("ComboBoxDialog"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Valik:"));
        dialog.setText(QStringLiteral("Kliinik:"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Kliinik:"));
        // The caller fills the box directly and reads the choice from it after exec() has
        // returned.
        dialog.comboBox()->addItems({QStringLiteral("A"), QStringLiteral("B")});
        dialog.comboBox()->setCurrentIndex(1);
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTimer::singleShot(0, &dialog, [&] { buttons->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.comboBox()->currentText(), QStringLiteral("B"));
    }

    void textDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // The "<3" does not make this markup: the text and its line break must come through whole,
        // while the tags of the next row disappear.
        QTest::newRow("plain") << "Rida 1\nRida 2 <3" << "Rida 1\nRida 2 <3";
        QTest::newRow("markup") << "<b>Paks</b> tekst" << "Paks tekst";
    }

    void textDialog()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        TextDialog dialog(text);
        QCOMPARE(dialog.objectName(), QStringLiteral("Text"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zuvelo"));
        auto *edit = dialog.findChild<QTextEdit *>(QStringLiteral("text"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->toPlainText(), plain);
        // Shown without exec(), so the click can follow directly and needs no timer.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    void tabularLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Even an empty text gives one row with one cell. Each cell ends in a space.
        QTest::newRow("empty") << "" << "<table><tr><td> </td></tr></table>";
        // Tabs part cells and newlines part rows; a short row is not filled up, so "c" stands
        // alone in the second row.
        QTest::newRow("cells") << "a\tb\nc" << "<table><tr><td>a </td><td>b </td></tr><tr><td>c </td></tr></table>";
        // The newline opens a new row even with nothing after it.
        QTest::newRow("trailing newline") << "a\n" << "<table><tr><td>a </td></tr><tr><td> </td></tr></table>";
        QTest::newRow("outside markup escaped")
            << "<a href=\"x\">y</a>\t&" << "<table><tr><td>&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt; </td><td>&amp; </td></tr></table>";
    }

    void tabularLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        TabularLabel label;
        label.setText(text);
        // text() gives back the table built from the input, not the input itself.
        QCOMPARE(label.text(), html);
    }

    void stackedGraphicsView()
    {
        StackedGraphicsView view;
        QGraphicsScene three, one, replacement;
        QSignalSpy changed(&view, &StackedGraphicsView::currentChanged);
        // The indexes need not be in sequence. The first scene added becomes the current one and
        // is signalled; the second is only kept.
        QCOMPARE(view.addScene(3, &three), 3);
        QCOMPARE(view.addScene(1, &one), 1);
        QCOMPARE(view.scene(), &three);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3);

        // Replacing the current scene shows the new one without a signal.
        view.addScene(3, &replacement);
        QCOMPARE(view.scene(), &replacement);
        QCOMPARE(changed.count(), 1);

        view.setCurrentIndex(1);
        QCOMPARE(view.scene(), &one);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toInt(), 1);
        // Choosing the index that is already current still emits, so the count goes from 2 to 3.
        view.setCurrentIndex(1);
        QCOMPARE(changed.count(), 3);
        // No scene has index 7: the view goes empty, but the index is kept and signalled all the
        // same.
        view.setCurrentIndex(7);
        QCOMPARE(view.scene(), nullptr);
        QCOMPARE(view.currentIndex(), 7);
        QCOMPARE(changed.last().at(0).toInt(), 7);
    }

    void fontToolbarShowsAndHides()
    {
        QWidget window;
        window.resize(400, 300);
        QFont start(QStringLiteral("Arial"), 10);
        start.setWeight(QFont::Bold);
        start.setUnderline(true);
        auto *tool = new fontToolbar(&window, start);
        tool->move(50, 100);
        window.show();
        QSignalSpy closed(tool, &fontToolbar::toolbarClosed);
        // The tool bar is built on first use, so there is none before the first toggle.
        QVERIFY(!tool->toolbar());
        tool->toggleToolbar();
        QVERIFY(tool->isToolbarVisible());
        QCOMPARE(closed.size(), 0);
        // The tool bar belongs to the window, not to the tool, so its position is in window
        // coordinates.
        QCOMPARE(tool->toolbar()->parentWidget(), &window);
        // It opens 35 pixels above the tool: moved to (50, 100), the tool puts it at (50, 65).
        QCOMPARE(tool->toolbar()->pos(), QPoint(50, 65));
        // The buttons start from the given font, which is bold and underlined but not italic.
        QVERIFY(tool->boldAction()->isChecked());
        QVERIFY(!tool->italicAction()->isChecked());
        QVERIFY(tool->underlineAction()->isChecked());
        QCOMPARE(tool->sizeBox()->currentText(), QStringLiteral("10"));
        tool->toggleToolbar();
        QVERIFY(!tool->isToolbarVisible());
        QCOMPARE(closed.size(), 1);

        // The close action hides it and says so.
        tool->showToolbar(true);
        QAction *close = tool->toolbar()->actions().last();
        QCOMPARE(close->text(), QStringLiteral("Peida fondi seaded"));
        close->trigger();
        QVERIFY(!tool->isToolbarVisible());
        QCOMPARE(closed.size(), 2);

        // Hiding before any build builds it hidden and still tells.
        fontToolbar fresh(&window, start);
        QSignalSpy freshClosed(&fresh, &fontToolbar::toolbarClosed);
        fresh.showToolbar(false);
        QVERIFY(fresh.toolbar());
        QVERIFY(!fresh.isToolbarVisible());
        QCOMPARE(freshClosed.size(), 1);
    }

    void fontToolbarChanges()
    {
        QWidget window;
        fontToolbar tool(&window, QFont(QStringLiteral("Arial"), 10));
        // Builds the tool bar without showing it; the actions triggered below do not exist before
        // that.
        tool.showToolbar(false);
        QSignalSpy fonts(&tool, &fontToolbar::fontChanged);
        // Zero, a negative number and a word are not sizes and must change nothing.
        for (const QString &refused : {QStringLiteral("0"), QStringLiteral("-4"), QStringLiteral("suur")})
            tool.textToSize(refused);
        QCOMPARE(fonts.size(), 0);
        tool.textToSize(QStringLiteral("14.7"));
        // The fraction is cut off, not rounded: 14.7 gives 14, not 15.
        QCOMPARE(fonts.last().at(0).value<QFont>().pointSize(), 14);
        tool.boldAction()->trigger();
        // 75 is QFont::Bold and 50 is QFont::Normal on the scale used here, so a second press
        // returns to the normal weight.
        QCOMPARE(fonts.last().at(0).value<QFont>().weight(), 75);
        tool.boldAction()->trigger();
        QCOMPARE(fonts.last().at(0).value<QFont>().weight(), 50);
        tool.italicAction()->trigger();
        QVERIFY(fonts.last().at(0).value<QFont>().italic());
        tool.textToFont(QStringLiteral("Tahoma"));
        QCOMPARE(fonts.last().at(0).value<QFont>().family(), QStringLiteral("Tahoma"));
        // One signal for each accepted change: size, bold on, bold off, italic and family.
        QCOMPARE(fonts.size(), 5);

        // A cancelled colour emits nothing, and the next question starts from the invalid colour.
        QList<QColor> starts;
        QColor answer(QStringLiteral("#123456"));
        // Answers in place of a colour dialog, which would block the test, and notes the colour
        // that each question starts from.
        fontToolbar::setColorQuestion([&](QWidget *, const QColor &from) {
            starts << from;
            return answer;
        });
        QSignalSpy sheets(&tool, &fontToolbar::styleSheetChanged);
        tool.textToColor();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.last().at(0).toString(), QStringLiteral(" color: #123456;"));
        answer = QColor();
        tool.textToColor();
        QCOMPARE(sheets.size(), 1);
        answer = QColor(Qt::red);
        tool.textToColor();
        // The first question has no colour yet, the second starts from the accepted #123456, and
        // the third follows the cancelled one.
        QCOMPARE(starts.size(), 3);
        QVERIFY(!starts[0].isValid());
        QCOMPARE(starts[1].name(), QStringLiteral("#123456"));
        QVERIFY(!starts[2].isValid());
        QCOMPARE(sheets.last().at(0).toString(), QStringLiteral(" color: #ff0000;"));
        // The question is static and its lambda refers to locals of this test, so it must be
        // emptied before they go out of scope.
        fontToolbar::setColorQuestion({});
    }

    void fontToolbarWithoutStyleButtons()
    {
        QWidget window;
        fontToolbar tool(&window, QFont(QStringLiteral("Arial"), 10));
        // These flags count when the tool bar is built, so they must be set before the first
        // showToolbar().
        tool.showBold = tool.showItalic = tool.showUnderline = false;
        tool.showToolbar(false);
        const QList<QAction *> actions = tool.toolbar()->actions();
        // With the whole style group gone, no separator may be left over in front of the colour
        // action.
        QVERIFY(!actions.first()->isSeparator());
        QCOMPARE(actions.first(), tool.colorAction());
        QVERIFY(!tool.boldAction());
        tool.showBold = true; // too late: the tool bar is built
        tool.showToolbar(true);
        QVERIFY(!tool.boldAction());

        fontToolbar plain(&window, QFont(QStringLiteral("Arial"), 10));
        plain.showColor = plain.showUnderline = false;
        plain.showToolbar(false);
        QVERIFY(!plain.colorAction());
        QVERIFY(!plain.underlineAction());
        // Bold and italic take places 0 and 1, so without underline the separator moves up to
        // place 2.
        QVERIFY(plain.toolbar()->actions().at(2)->isSeparator());
    }

    void widgetRendererPaintsAFormOnce()
    {
        // A form never shown: the root at (12, 12), a picture larger than its label, a hidden
        // right-aligned label, and a boxed frame holding a label.
        QWidget root;
        root.setGeometry(12, 12, 160, 100);
        QPixmap red(60, 60);
        red.fill(Qt::red);
        auto *picture = new QLabel(&root);
        picture->setGeometry(0, 0, 40, 30);
        picture->setPixmap(red);
        auto *right = new QLabel(QStringLiteral("IIIII"), &root);
        right->setGeometry(0, 40, 160, 20);
        right->setAlignment(Qt::AlignRight | Qt::AlignTop);
        right->hide();
        auto *box = new QFrame(&root);
        box->setGeometry(80, 0, 60, 30);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setLineWidth(2);
        box->setStyleSheet(QStringLiteral("color: blue"));
        auto *inner = new QLabel(QStringLiteral("III"), box);
        inner->setGeometry(10, 8, 40, 16);

        // Larger than the form, which ends at 12 + 160 = 172 across and 12 + 100 = 112 down, so
        // paint that spills over it can be seen.
        QImage page(220, 140, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&page);
            painter.setPen(Qt::black);
            WidgetRenderer(&root).render(&painter);
        }
        // True as soon as one pixel of the area passes the test. QRect's right() and bottom()
        // still belong to the area, hence the <= in both loops.
        auto colourIn = [&page](const QRect &area, auto test) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (test(page.pixelColor(x, y)))
                        return true;
            return false;
        };
        auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 50 && c.blue() < 50; };
        // Pure blue has a lightness of 127, so the blue border does not count as dark.
        auto isDark = [](const QColor &c) { return c.lightness() < 100; };
        auto isBlue = [](const QColor &c) { return c.blue() > 150 && c.red() < 80; };

        // The picture is cut to its label, at the root's own position.
        QVERIFY(isRed(page.pixelColor(12, 12)));
        // The last pixel of the 40 by 30 label: 12 + 39 = 51 and 12 + 29 = 41. The strips checked
        // next begin one pixel further, at 52 and at 42.
        QVERIFY(isRed(page.pixelColor(51, 41)));
        QVERIFY(!colourIn(QRect(52, 12, 10, 40), isRed));
        QVERIFY(!colourIn(QRect(12, 42, 40, 10), isRed));
        QVERIFY(!colourIn(QRect(0, 0, 220, 12), isRed));
        // The hidden label is painted, at the right of its line.
        QVERIFY(colourIn(QRect(130, 52, 42, 20), isDark));
        QVERIFY(!colourIn(QRect(12, 52, 100, 20), isDark));
        // The frame's border where the frame is, and the label inside it moved by both parents.
        QVERIFY(colourIn(QRect(92, 12, 60, 2), isBlue));
        QVERIFY(!colourIn(QRect(152, 12, 40, 30), isBlue));
        // Both offsets add up: 12 + 80 + 10 = 102 across and 12 + 0 + 8 = 20 down.
        QVERIFY(colourIn(QRect(102, 20, 40, 16), isDark));
        // The gap between the border and the label must stay free of text.
        QVERIFY(!colourIn(QRect(94, 14, 6, 24), isDark));
    }
};

QTEST_MAIN(SmallWidgetsTest)
#include "tst_smallwidgets.moc"
