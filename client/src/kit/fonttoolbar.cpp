/*
 * Offers font and colour choices on a tool bar that floats in the window and is built when first
 * shown or toggled. The handlers share one QFont: each changes a single property and sends the
 * whole font with fontChanged, so earlier choices are kept. Colour goes its own way, as a style
 * sheet fragment in styleSheetChanged. The show flags are read only while building, so they must
 * be set before the first show.
 */
#include "client/src/kit/fonttoolbar.h"

#include "client/src/kit/kitresources.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QToolBar>

namespace {

fontToolbar::ColorQuestion &colorQuestion()
{
    // One question shared by all instances, created at first use.
    static fontToolbar::ColorQuestion question;
    return question;
}

} // namespace

// Replaces the colour dialog for every fontToolbar; an empty question brings QColorDialog back.
void fontToolbar::setColorQuestion(const ColorQuestion &question)
{
    colorQuestion() = question;
}

fontToolbar::fontToolbar(QWidget *parent, QFont font) : QWidget(parent), m_font(font)
{
    // Only the floating tool bar is seen; this widget marks its place. Shown with its parent, it
    // would lie over the parent's top left corner (a list's first row) and take its clicks.
    hide();
}

fontToolbar::~fontToolbar() = default;

bool fontToolbar::isToolbarVisible() const
{
    return m_toolbar && m_toolbar->isVisible();
}

// Does its work once; later calls return at the check, so callers may call it freely before using
// m_toolbar.
void fontToolbar::buildToolbar()
{
    if (m_toolbar)
        return;
    initKitResources();
    // The window is the parent, because a child of this hidden widget would not be shown.
    m_toolbar = new QToolBar(window());
    m_toolbar->setStyleSheet(QStringLiteral("QToolBar {border: 1px solid gray; background-color: white;}"));
    if (showBold) {
        m_bold = m_toolbar->addAction(QIcon(QStringLiteral(":/images/images/text_bold_24x24.png")), tr("Bold"), this,
                                      &fontToolbar::textToBold);
        m_bold->setCheckable(true);
    }
    if (showItalic) {
        m_italic = m_toolbar->addAction(QIcon(QStringLiteral(":/images/images/text_italics_24x24.png")), tr("Italic"),
                                        this, &fontToolbar::textToItalic);
        m_italic->setCheckable(true);
    }
    if (showUnderline) {
        m_underline = m_toolbar->addAction(QIcon(QStringLiteral(":/images/images/text_underlined_24x24.png")),
                                           tr("Underline"), this, &fontToolbar::textToUnderline);
        m_underline->setCheckable(true);
    }
    if (showBold || showItalic || showUnderline)
        m_toolbar->addSeparator();
    if (showColor)
        m_colorAction = m_toolbar->addAction(QIcon(QStringLiteral(":/images/images/text_palette_24x24.png")),
                                             tr("Text color"), this, &fontToolbar::textToColor);

    const QFontDatabase fonts;
    m_sizes = new QComboBox(m_toolbar);
    for (int size : QFontDatabase::standardSizes())
        m_sizes->addItem(QString::number(size));
    m_sizes->setMinimumWidth(40);
    // activated comes only from a user's choice, so presetting the boxes below does not emit
    // fontChanged.
    connect(m_sizes, qOverload<const QString &>(&QComboBox::activated), this, &fontToolbar::textToSize);
    m_toolbar->addWidget(m_sizes);

    m_families = new QComboBox(m_toolbar);
    m_families->addItems(fonts.families(QFontDatabase::Latin));
    m_families->setMinimumWidth(60);
    connect(m_families, qOverload<const QString &>(&QComboBox::activated), this, &fontToolbar::textToFont);
    m_toolbar->addWidget(m_families);
    m_toolbar->addSeparator();

    m_toolbar->addAction(QIcon(QStringLiteral(":/images/images/close.png")), tr("Peida fondi seaded"), this,
                         [this] { showToolbar(false); });

    // Places the bar 35 pixels above this widget's top left corner, in window coordinates: a
    // widget at (10, 100) puts it at (10, 65).
    m_toolbar->move(mapTo(window(), QPoint(0, -35)));
    m_toolbar->adjustSize();

    // A weight of 50 leaves the button off and 75 checks it, the two values textToBold sets.
    // setChecked does not fire triggered, so the handler is not run here.
    if (m_bold)
        m_bold->setChecked(m_font.weight() > 57);
    if (m_italic)
        m_italic->setChecked(m_font.italic());
    if (m_underline)
        m_underline->setChecked(m_font.underline());
    // A size missing from the list gives -1 from findText, which leaves the box without a
    // selection; the font keeps its size.
    m_sizes->setCurrentIndex(m_sizes->findText(QString::number(m_font.pointSize())));
    m_families->setCurrentIndex(m_families->findText(m_font.family()));
}

// Hiding emits toolbarClosed even if the bar was already hidden. The bar's own close button comes
// through here as well.
void fontToolbar::showToolbar(bool show)
{
    buildToolbar();
    m_toolbar->setVisible(show);
    if (show)
        m_toolbar->raise();
    else
        emit toolbarClosed();
}

void fontToolbar::toggleToolbar()
{
    // The bar must exist before its visibility is asked for.
    buildToolbar();
    showToolbar(!m_toolbar->isVisible());
}

void fontToolbar::textToBold()
{
    // The action has already switched its check mark when this runs. Without a bold button the
    // weight falls to 50.
    m_font.setWeight(m_bold && m_bold->isChecked() ? 75 : 50);
    emit fontChanged(m_font);
}

void fontToolbar::textToItalic()
{
    m_font.setItalic(m_italic && m_italic->isChecked());
    emit fontChanged(m_font);
}

void fontToolbar::textToUnderline()
{
    m_font.setUnderline(m_underline && m_underline->isChecked());
    emit fontChanged(m_font);
}

void fontToolbar::textToFont(QString fontFamily)
{
    m_font.setFamily(fontFamily);
    emit fontChanged(m_font);
}

void fontToolbar::textToSize(QString size)
{
    const double points = size.toDouble();
    // Text that is not a number converts to 0 and is dropped here too. A fraction is cut off
    // below, so "10.5" sets 10 points.
    if (points <= 0)
        return;
    m_font.setPointSize(int(points));
    emit fontChanged(m_font);
}

void fontToolbar::textToColor()
{
    // A cancelled dialog leaves an invalid colour, which the next one starts from.
    m_color = colorQuestion() ? colorQuestion()(this, m_color) : QColorDialog::getColor(m_color, this, QString());
    if (!m_color.isValid())
        return;
    // Pure red gives " color: #ff0000;". The name has no alpha part, so transparency is not passed
    // on.
    m_styleSheet = QStringLiteral(" color: ") + m_color.name() + QLatin1Char(';');
    emit styleSheetChanged(m_styleSheet);
}
