/*
 * Places printouts on a graphics scene or draws them straight onto the printer, and breaks the
 * pages. setupPage has to run first, since it sets the scale, fonts and line height; initPage then
 * sets the margins again and fits the scene to the page. The helpers draw from m_left and m_y, and
 * nextLine and skipLines move m_y down. When a line no longer fits, nextLine has flushPage render
 * the scene and start a page, but inside a block the overflow is only noted for retakeBlock.
 */
#include "client/src/print/printinterface.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/link/socket.h"

#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsTextItem>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The first paragraph of a text item takes the alignment.
void alignFirstParagraph(QGraphicsTextItem *item, int alignment)
{
    // A new cursor stands at the start of the document, so later paragraphs keep their own
    // alignment.
    QTextCursor cursor(item->document());
    QTextBlockFormat format = cursor.blockFormat();
    format.setAlignment(Qt::Alignment(alignment));
    cursor.setBlockFormat(format);
}

} // namespace

PrintInterface::PrintInterface() = default;

PrintInterface::~PrintInterface()
{
    delete m_metrics;
}

void PrintInterface::printWidget(QPrinter *, const QVariant &, QWidget *) {}

void PrintInterface::printData(QPrinter *, const QVariant &) {}

QString PrintInterface::utf8Text(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

QRect PrintInterface::pageRect() const
{
    return m_printer ? m_printer->pageRect(QPrinter::DevicePixel).toRect() : QRect();
}

// Afterwards m_metrics describes the font measured last, which need not be m_font. The printer is
// passed in because its text widths can differ from the screen's.
void PrintInterface::measure(const QFont &font)
{
    delete m_metrics;
    m_metrics = new QFontMetrics(font, m_printer);
}

QPageSize PrintInterface::receiptPaper()
{
    // ExactMatch keeps Qt from taking a standard size that is merely close. setupPage recognises
    // the paper by this name.
    return QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("Kassa"), QPageSize::ExactMatch);
}

QPageSize PrintInterface::pageSizeFor(const QByteArray &form)
{
    const QString paper =
        Socket::value(QStringLiteral("print/%1size").arg(QString::fromLatin1(form)).toLatin1(), Data::UserLevel,
                      QStringLiteral("A4"))
            .toString();
    if (paper == QLatin1String("A5"))
        return QPageSize(QPageSize::A5);
    if (paper == QLatin1String("Letter"))
        return QPageSize(QPageSize::Letter);
    if (paper == QLatin1String("Kassa"))
        return receiptPaper();
    return QPageSize(QPageSize::A4);
}

void PrintInterface::setupPage(QPrinter *printer, const QByteArray &form)
{
    m_printer = printer;
    // 96 dpi counts as scale 1, where a line is 14 pixels high; at 192 dpi it is 28.
    m_scale = printer->logicalDpiX() / 96.0;
    const QPageSize paper = pageSizeFor(form);
    int baseSize = 9;
    if (paper.name() == QLatin1String("Kassa")) {
        printer->setPageSize(paper);
        baseSize = 8;
    } else {
        printer->setPageSize(paper);
        // A5 is turned to landscape; A4, Letter and the receipt paper keep the printer's
        // orientation.
        if (paper.id() != QPageSize::A4 && paper.id() != QPageSize::Letter)
            printer->setPageOrientation(QPageLayout::Landscape);
    }
    // Read only after the paper and orientation are set, because both change the rectangle. For a
    // page from 0 to 793, m_left becomes 40 and m_right 744.
    const QRect page = pageRect();
    m_left = page.left() + 40;
    m_right = page.right() - page.left() - 49;
    m_y = page.top() + 30;
    m_lineHeight = int(m_scale * 14);
    m_fontSize = baseSize;
    m_font = QFont(QStringLiteral("Arial"), baseSize, QFont::Normal);
    m_boldFont = QFont(QStringLiteral("Arial"), baseSize, QFont::Bold);
    m_titleFont = QFont(QStringLiteral("Arial"), baseSize + 2, QFont::Bold);
    measure(m_font);
}

void PrintInterface::initPage(QPrinter *printer)
{
    m_printer = printer;
    const QRect page = pageRect();
    m_pageHeight = page.bottom() - page.top() + 1;
    m_left = page.left() + 40;
    m_right = page.right() - page.left() - 49;
    m_y = page.top() + 30;
    // flushPage renders this rectangle onto itself; without a fixed one the scene's rectangle
    // would grow with its items and the print would shift or scale.
    m_scene.setSceneRect(page);
}

int PrintInterface::lineOffset(int lines) const
{
    // The 4 extra pixels at size 12 are added once per call, not per line: with 14-pixel lines,
    // three lines give 46, while nextLine(3) moves three steps of 18.
    return lines * m_lineHeight + (m_fontSize == 12 ? 4 : 0);
}

void PrintInterface::nextLine(int lines)
{
    const int step = lineOffset(1);
    const int next = m_y + lines * step;
    const QRect page = pageRect();
    // For a page from 0 to 999 and a step of 14 the limit is 956, so m_y may reach 955; from 956
    // on the page is flushed.
    if (next < (page.bottom() - page.top()) - step - 29)
        m_y = next;
    else
        m_y = flushPage(&m_scene, true);
}

void PrintInterface::skipLines(int lines)
{
    m_y += lineOffset(lines);
}

int PrintInterface::flushPage(QGraphicsScene *scene, bool newPage)
{
    if (!m_paging) {
        m_overflow = true;
        return m_y;
    }
    const QRect page = pageRect();
    if (m_painter.isActive()) {
        // Onto the scene's own rectangle: scene items and the painter helpers share coordinates.
        scene->render(&m_painter, scene->sceneRect(), scene->sceneRect(), Qt::KeepAspectRatio);
        if (newPage) {
            // Only page breaks are counted, so m_pageCount stays 0 on the first page.
            m_printer->newPage();
            ++m_pageCount;
        }
    }
    // This deletes the items, so pointers returned by addText, addRightText or addLine must not be
    // used after a page break.
    scene->clear();
    return page.top() + lineOffset(1);
}

void PrintInterface::beginBlock()
{
    // Marks what is already on the scene; items without the mark are the block's own. There is one
    // saved position and one overflow flag, so blocks cannot be nested.
    const QList<QGraphicsItem *> items = m_scene.items();
    for (QGraphicsItem *item : items)
        item->setData(0, 1);
    m_savedY = m_y;
    m_savedPageCount = m_pageCount;
    m_paging = false;
    m_overflow = false;
}

bool PrintInterface::endBlock()
{
    // Has to happen before retakeBlock, whose flushPage would otherwise only note another overflow
    // and print nothing.
    m_paging = true;
    return m_overflow;
}

bool PrintInterface::retakeBlock()
{
    // If a page was started since beginBlock, the earlier items have already been printed and
    // there is nothing left to take back.
    if (!m_overflow || m_pageCount != m_savedPageCount)
        return false;
    const QList<QGraphicsItem *> items = m_scene.items();
    for (QGraphicsItem *item : items) {
        if (!item->data(0).isValid() && item->scene()) {
            // The block's items are deleted, not moved, so on true the caller has to create them
            // again. What came before the block is then printed on the old page.
            m_scene.removeItem(item);
            delete item;
        }
    }
    m_y = m_savedY;
    m_overflow = false;
    m_y = flushPage(&m_scene, true);
    return true;
}

QGraphicsSimpleTextItem *PrintInterface::addText(const QString &text, int x, const QFont &font, bool keepInside)
{
    if (keepInside) {
        measure(font);
        const int width = m_metrics->horizontalAdvance(text);
        // With m_left 40 and m_right 700, a text 100 wide at x 600 would end at 740, so x becomes
        // 560.
        if (m_left + width + x > m_right)
            x = qMax(0, m_right - m_left - width);
    }
    QGraphicsSimpleTextItem *item = m_scene.addSimpleText(text, font);
    item->setPos(m_left + x, m_y);
    return item;
}

QGraphicsSimpleTextItem *PrintInterface::addText(const QString &text, int x, bool keepInside)
{
    return addText(text, x, m_font, keepInside);
}

void PrintInterface::addTextBlock(const QString &text, int x, int dy, int width, int alignment)
{
    // A bill's every price, amount and sum is such a block; one that fits on its line is placed where the
    // block's document would lay it out, without a document and text control of its own.
    static const QRegularExpression breaks(QStringLiteral("[\\n\\t\\x{2028}\\x{2029}]"));
    const int horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (!text.isEmpty() && !text.contains(breaks)
        && (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight || horizontal == Qt::AlignHCenter)) {
        auto *line = new QGraphicsSimpleTextItem(text);
        line->setFont(m_font);
        static const qreal margin = QTextDocument().documentMargin();
        const qreal room = width - 2 * margin;
        const qreal used = line->boundingRect().width();
        if (used <= room) {
            // With width 100 and margin 4 the room is 92; a right-aligned text 30 wide gets left
            // 62, starts at 66 and ends at 96, just inside the margin.
            const qreal left = horizontal == Qt::AlignRight ? room - used : horizontal == Qt::AlignHCenter ? (room - used) / 2 : 0;
            line->setPos(m_left + x + margin + left, m_y + dy + margin);
            m_scene.addItem(line);
            return;
        }
        // Too wide for one line, so the text goes to a document that can wrap it. The item was not
        // yet on the scene and can simply be deleted.
        delete line;
    }
    auto *item = new QGraphicsTextItem;
    item->setFont(m_font);
    item->setPlainText(text);
    item->setTextWidth(width);
    alignFirstParagraph(item, alignment);
    item->setPos(m_left + x, m_y + dy);
    m_scene.addItem(item);
}

QGraphicsTextItem *PrintInterface::addRightText(const QString &text, int x, const QFont &font, int dy)
{
    measure(font);
    const int width = m_metrics->horizontalAdvance(text);
    auto *item = new QGraphicsTextItem;
    item->setFont(font);
    item->setPlainText(text);
    alignFirstParagraph(item, Qt::AlignRight | Qt::AlignTop);
    // x is the right end of the text: one 50 wide with x 300 starts at 250.
    item->setPos(m_left + x - width, m_y + dy);
    m_scene.addItem(item);
    return item;
}

QGraphicsLineItem *PrintInterface::addLine(int dy)
{
    return m_scene.addLine(m_left, m_y + dy, m_right, m_y + dy);
}

int PrintInterface::placeLogo(quint16 clinicId, int width, int height)
{
    const QPixmap logo = clinicLogo(clinicId);
    if (logo.isNull())
        return 0;
    // The ratio is kept, so a 400 x 100 logo in a 160 x 120 box becomes 160 x 40 and 40 is
    // returned. m_y does not move; the caller makes room by that height.
    const QPixmap scaled = logo.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QGraphicsPixmapItem *item = m_scene.addPixmap(scaled);
    item->setPos(m_left, m_y - 10);
    m_hasLogo = true;
    return scaled.height();
}

int PrintInterface::addLogo(quint16 clinicId)
{
    return placeLogo(clinicId, int(m_scale * 160), int(m_scale * 120));
}

int PrintInterface::addWideLogo(quint16 clinicId)
{
    return placeLogo(clinicId, int(m_scale * 200), int(m_scale * 80));
}

void PrintInterface::drawText(const QString &text, int x)
{
    if (m_painter.isActive())
        m_painter.drawText(m_left + x, m_y, text);
}

void PrintInterface::drawText(int value, int x)
{
    drawText(QString::number(value), x);
}

void PrintInterface::drawText(double value, int x)
{
    // Six significant digits without trailing zeros: 12.50 prints as 12.5, and 1234567 as
    // 1.23457e+06.
    drawText(QString::number(value, 'g', 6), x);
}

void PrintInterface::drawText(const char *text, int x)
{
    drawText(QString::fromLatin1(text), x);
}

void PrintInterface::drawText(const QByteArray &text, int x)
{
    drawText(utf8Text(text), x);
}

void PrintInterface::drawRule(bool advance)
{
    if (m_painter.isActive())
        m_painter.drawLine(m_left, m_y, m_right, m_y);
    if (advance)
        m_y += lineOffset(1);
    else
        m_y = int(m_y + 4 * m_scale);
}

QPixmap PrintInterface::clinicLogo(quint16 clinicId)
{
    Data::Clinic clinic = Socket::clinic();
    const quint16 id = clinicId != 0 ? clinicId : quint16(clinic.id());
    // The cache holds the logo as a file of its own; the session's record may not.
    const Data::Clinic listed = ClinicListModel::clinic(id);
    if (listed.id() != 0)
        clinic = listed;
    Data::Clinic owner;
    // 2 takes the clinic's own logo, 1 that of clinic 1 unless that clinic has logos turned off,
    // and other values give none.
    switch (clinic.useLogo()) {
    case 2:
        owner = clinic;
        break;
    case 1:
        owner = ClinicListModel::clinic(1);
        if (owner.useLogo() == 0)
            return QPixmap();
        break;
    default:
        return QPixmap();
    }
    const QByteArray logo = owner.logo();
    if (logo.isEmpty())
        return QPixmap();
    QPixmap pixmap;
    // The record's bytes are a file path, not image data; a file that cannot be loaded counts as
    // no logo.
    if (!pixmap.load(QString::fromUtf8(logo)))
        return QPixmap();
    return pixmap;
}
