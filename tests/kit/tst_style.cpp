/*
 * Checks the application style by painting widgets and single style elements into images and
 * reading pixels back, and by comparing palettes and menu sizes with expected values. The first
 * step installs one DefaultStyle on the application; later tests call it through m_style or create
 * widgets that take it from the application. A separate Fusion style serves as the yardstick for
 * menu item sizes. The registered header view and its colour are state of the shared style, so the
 * test that sets them also clears them.
 */
#include "client/src/kit/defaultstyle.h"

#include <QHeaderView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Paints one header section of `header` with the given font weight and returns the colour of
// its top-left pixel (where the gradient starts).
QColor headerPixel(QStyle *style, QHeaderView *header, bool bold)
{
    QImage image(60, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The weight is handed over through the painter's font alone; the option carries no word of
    // it.
    QFont font = painter.font();
    font.setBold(bold);
    painter.setFont(font);
    QStyleOptionHeader option;
    // Takes state and palette from the header but not its orientation, which is therefore set by
    // hand. The rectangle is replaced too, to match the image.
    option.initFrom(header);
    option.orientation = header->orientation();
    option.rect = QRect(0, 0, 60, 24);
    style->drawControl(QStyle::CE_HeaderSection, &option, &painter, header);
    painter.end();
    return image.pixelColor(0, 0);
}

// The pixel lies half a pixel into the gradient.
bool near(const QColor &actual, const QColor &expected)
{
    // A tolerance of 8 per channel still tells the two header colours apart: their red values are
    // 141 and 248.
    return qAbs(actual.red() - expected.red()) <= 8 && qAbs(actual.green() - expected.green()) <= 8
        && qAbs(actual.blue() - expected.blue()) <= 8;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and reports
// that line.
#define COMPARE_NEAR(actual, expected)                                                                            \
    QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1 is not near %2").arg((actual).name(), (expected).name())))

} // namespace

class TestStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void palette();
    void headerGradient_data();
    void headerGradient();
    void registeredHeaderInClinicColour();
    void readOnlyInputLooksDisabled_data();
    void readOnlyInputLooksDisabled();
    void menuItemsTwoPixelsLower();
    void disabledMenuEntryLooksGreyed();
    void selectedItemPanel();
    void invalidFieldHasARedBorder_data();
    void invalidFieldHasARedBorder();

private:
    // Not owned here: QApplication::setStyle() takes the style over.
    DefaultStyle *m_style = nullptr;
    // The factory leaves ownership to the caller, so this one is freed with the test object.
    std::unique_ptr<QStyle> m_fusion;
};

void TestStyle::initTestCase()
{
    m_style = new DefaultStyle;
    QApplication::setStyle(m_style);
    m_fusion.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(DefaultStyle::instance(), m_style);
}

void TestStyle::palette()
{
    const QColor green(QStringLiteral("#DFE7C7"));
    const QPalette standard = m_style->standardPalette();
    // Polishing changes the palette in place. The untouched copy is needed for the last two
    // comparisons.
    QPalette palette = standard;
    m_style->polish(palette);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(palette.color(group, QPalette::Highlight), green);
        QCOMPARE(palette.color(group, QPalette::HighlightedText), QColor(Qt::black));
    }
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), green.darker(105));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Button), green.darker(105));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window), green.darker(105));
    // lighter() scales the brightness, and black has none, so the expected text colour is still
    // black.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(Qt::black).lighter(105));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Button), green.lighter(105));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Window), green);
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Button), green);
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Window), green);
    // Everything else is left as it was.
    QCOMPARE(palette.color(QPalette::Active, QPalette::Base), standard.color(QPalette::Active, QPalette::Base));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Text), standard.color(QPalette::Active, QPalette::Text));
}

void TestStyle::headerGradient_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("expected");

    const QColor green(QStringLiteral("#8DA35A"));
    const QColor yellow(QStringLiteral("#F8CE69"));
    // In these rows bold turns yellow in a single-selection table and in a vertical header. An
    // extended-selection table keeps its horizontal header green, and so does the tree.
    QTest::newRow("plain section") << "single table" << int(Qt::Horizontal) << false << green;
    QTest::newRow("bold, single-selection table") << "single table" << int(Qt::Horizontal) << true << yellow;
    QTest::newRow("bold, extended-selection table") << "extended table" << int(Qt::Horizontal) << true << green;
    QTest::newRow("bold, tree") << "tree" << int(Qt::Horizontal) << true << green;
    QTest::newRow("bold, vertical") << "extended table" << int(Qt::Vertical) << true << yellow;
    QTest::newRow("plain, vertical") << "extended table" << int(Qt::Vertical) << false << green;
}

void TestStyle::headerGradient()
{
    QFETCH(QString, view);
    QFETCH(int, orientation);
    QFETCH(bool, bold);
    QFETCH(QColor, expected);

    QTableView table;
    // Both views are built for every row, so the chosen header stays valid until the end of the
    // function.
    QTreeView tree;
    QHeaderView *header = nullptr;
    if (view == QLatin1String("tree")) {
        // A tree has only a horizontal header, so the orientation is not looked at here.
        header = tree.header();
    } else {
        table.setSelectionMode(view == QLatin1String("single table") ? QAbstractItemView::SingleSelection
                                                                      : QAbstractItemView::ExtendedSelection);
        header = orientation == Qt::Horizontal ? table.horizontalHeader() : table.verticalHeader();
    }
    COMPARE_NEAR(headerPixel(m_style, header, bold), expected);
}

void TestStyle::registeredHeaderInClinicColour()
{
    QTableView calendar;
    QTableView other;
    const QColor clinic(QStringLiteral("#3366CC"));
    // The view is registered, not its header. The other table shows that the colour stays with the
    // registered one.
    m_style->setHeaderView(&calendar);
    m_style->setHeaderColor(clinic);
    // Compared exactly, since a plain fill has no gradient to allow for. The next line shows that
    // bold makes no difference here.
    QCOMPARE(headerPixel(m_style, calendar.horizontalHeader(), false).rgb(), clinic.rgb());
    QCOMPARE(headerPixel(m_style, calendar.horizontalHeader(), true).rgb(), clinic.rgb());
    COMPARE_NEAR(headerPixel(m_style, other.horizontalHeader(), false), QColor(QStringLiteral("#8DA35A")));
    // An invalid colour turns the plain fill off.
    m_style->setHeaderColor(QColor());
    COMPARE_NEAR(headerPixel(m_style, calendar.horizontalHeader(), false), QColor(QStringLiteral("#8DA35A")));
    // The table is a local and the style outlives it, so the style must not keep a pointer to it.
    m_style->setHeaderView(nullptr);
}

void TestStyle::readOnlyInputLooksDisabled_data()
{
    QTest::addColumn<bool>("isInput");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("disabledBase");
    QTest::newRow("read-only input") << true << true << true;
    QTest::newRow("editable input") << true << false << false;
    QTest::newRow("read-only, not an input") << false << true << false;
}

void TestStyle::readOnlyInputLooksDisabled()
{
    QFETCH(bool, isInput);
    QFETCH(bool, readOnly);
    QFETCH(bool, disabledBase);
    QLineEdit edit;
    edit.resize(120, 30);
    if (isInput)
        edit.setProperty("isInput", true);
    edit.setReadOnly(readOnly);
    // grab() paints the widget without showing it. The field is empty, so its middle pixel is pure
    // background.
    const QImage image = edit.grab().toImage();
    const QColor inside = image.pixelColor(image.width() / 2, image.height() / 2);
    const QColor expected = disabledBase ? edit.palette().color(QPalette::Disabled, QPalette::Base)
                                         : edit.palette().color(QPalette::Active, QPalette::Base);
    QCOMPARE(inside.rgb(), expected.rgb());
    // If both base colours were the same, the comparison above would prove nothing.
    QVERIFY(edit.palette().color(QPalette::Disabled, QPalette::Base)
            != edit.palette().color(QPalette::Active, QPalette::Base));
}

void TestStyle::menuItemsTwoPixelsLower()
{
    QStyleOptionMenuItem item;
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Sulge aken");
    // Both styles get the same option and contents, so a difference in size can come only from the
    // styles.
    item.fontMetrics = QFontMetrics(QApplication::font());
    const QSize contents(80, 20);
    // Lower means less high here: the item is two pixels shorter than Fusion's. Separators keep
    // Fusion's size.
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, &item, contents).height(),
             m_fusion->sizeFromContents(QStyle::CT_MenuItem, &item, contents).height() - 2);
    item.menuItemType = QStyleOptionMenuItem::Separator;
    QCOMPARE(m_style->sizeFromContents(QStyle::CT_MenuItem, &item, contents),
             m_fusion->sizeFromContents(QStyle::CT_MenuItem, &item, contents));
}

namespace {

// The darkest grey of the text in an area of the picture (0 black, 255 white).
int darkestGrey(const QImage &image, const QRect &area)
{
    // Starts at white, so an area without text gives a high value.
    int found = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found = qMin(found, qGray(image.pixel(x, y)));
    }
    return found;
}

} // namespace

void TestStyle::disabledMenuEntryLooksGreyed()
{
    // Fields keep near-black text when disabled (the palette above); a menu entry that cannot be
    // chosen must still read as such beside one that can.
    QMenu menu;
    QAction *offered = menu.addAction(QStringLiteral("Saada arstile teade"));
    QAction *refused = menu.addAction(QStringLiteral("Telli radioloogiline uuring"));
    refused->setEnabled(false);
    // The menu is never popped up, so it is polished and sized by hand before its picture and the
    // places of its entries are taken.
    menu.ensurePolished();
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const int enabledText = darkestGrey(image, menu.actionGeometry(offered));
    const int disabledText = darkestGrey(image, menu.actionGeometry(refused));
    // The two limits keep the entries more than 50 grey levels apart. The number found is printed
    // on failure.
    QVERIFY2(enabledText < 60, qPrintable(QString::number(enabledText)));
    QVERIFY2(disabledText > 110, qPrintable(QString::number(disabledText)));
    QVERIFY(offered->isEnabled());
}

void TestStyle::selectedItemPanel()
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // The state stays the same for both drawings, so only showDecorationSelected can account for
    // the different colour.
    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    option.showDecorationSelected = true;
    m_style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter);
    QCOMPARE(image.pixelColor(10, 10).rgb(), QColor(QStringLiteral("#B6C58D")).rgb());
    // Without the decoration shown as selected, Fusion draws the selection.
    image.fill(Qt::white);
    option.showDecorationSelected = false;
    m_style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter);
    QVERIFY(image.pixelColor(10, 10) != QColor(QStringLiteral("#B6C58D")));
    painter.end();
}


void TestStyle::invalidFieldHasARedBorder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hasError");
    for (const char *kind : {"line edit", "date edit", "combo box"}) {
        // Each kind gets a valid and an invalid row, six in all. The row name is copied, so the
        // temporary string may go.
        QTest::newRow(qPrintable(QStringLiteral("%1, valid").arg(QLatin1String(kind)))) << kind << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, invalid").arg(QLatin1String(kind)))) << kind << true;
    }
}

void TestStyle::invalidFieldHasARedBorder()
{
    QFETCH(QString, kind);
    QFETCH(bool, hasError);
    std::unique_ptr<QWidget> field;
    if (kind == QLatin1String("line edit"))
        field = std::make_unique<QLineEdit>();
    else if (kind == QLatin1String("date edit"))
        field = std::make_unique<QDateEdit>();
    else
        field = std::make_unique<QComboBox>();
    // A field that is never shown has no useful size of its own, so it gets one before it is
    // painted.
    field->resize(140, 30);
    // Set before the first painting, and set to false in the valid rows as well.
    field->setProperty("hasError", hasError);
    const QImage image = field->grab().toImage();
    // The left edge, half-way down, inside the frame line.
    const QColor edge = image.pixelColor(1, image.height() / 2);
    const bool red = edge.red() > 180 && edge.green() < 90 && edge.blue() < 90;
    // Works both ways: an invalid field must have a red edge, and a valid one must not.
    QVERIFY2(red == hasError, qPrintable(edge.name()));
}

// Creates the QApplication that the widgets need and then runs the slots.
QTEST_MAIN(TestStyle)
#include "tst_style.moc"
