/*
 * Lays the whole tree out as lists of positioned cells, one list per page, and paints them only
 * afterwards, because the footer of the first page already names the number of pages. printWidget
 * resets the state, adds titles and headings, and lets printRows walk the model recursively,
 * adding cells, sums and page breaks as it goes. The position m_y, the sums and the layout are
 * members shared by that recursion, so they have to be reset before each printing.
 */
#include "client/src/print/tableprint.h"

#include "client/src/link/socket.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPrinter>
#include <QTreeView>

namespace {

// The longest beginning of the text that fits the width: what dropping the last character
// until it fits leaves, found without measuring every length.
QString fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    // Binary search: a beginning of low characters fits, or low is 0, and one longer than high
    // does not. With 10 characters of which 6 fit, the middles tried are 5, 7 and 6.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    int low = 0;
    int high = text.size() - 1;
    while (low < high) {
        // Rounded up, so low = middle always moves forward; rounded down, the loop would hang once
        // high is low + 1.
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(low);
}

double number(const QVariant &value)
{
    // Read with a point as the decimal separator whatever the locale; a text that is no number
    // adds 0 to a sum.
    return value.toString().toDouble();
}

} // namespace

// Adds to m_rowCount over the whole recursion, so the caller sets it to 0 first.
void TablePrint::countRows(QTreeView *view, const QModelIndex &parent)
{
    QAbstractItemModel *model = view->model();
    // A lazily loading model reports just the rows fetched so far, so fetching has to finish
    // before rowCount is read.
    while (model->canFetchMore(parent))
        model->fetchMore(parent);
    const int rows = model->rowCount(parent);
    m_rowCount += rows;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (model->hasChildren(index))
            countRows(view, index);
    }
}

// Records the cell on the newest page without painting it, so m_layout must already hold a page. y
// is the top of the text, not its baseline.
void TablePrint::addCell(const QString &text, int x, int y, bool bold, int rightWidth)
{
    m_layout.last().append(Cell{text, x, y, rightWidth, bold});
}

void TablePrint::breakPageWhenFull()
{
    // On a page 1000 high m_pageBottom is 999, so a new page starts once m_y has passed 930, above
    // the footer at 960.
    if (m_y <= m_pageBottom - 69)
        return;
    m_layout.append(Page());
    // Later pages begin straight with rows; the titles and column headings stand only on the
    // first.
    m_y = m_pageTop + 50;
    ++m_page;
}

// Places the rows under one parent and, right after each row, its children one level deeper. Sums
// and m_y run on through the recursion, so nested rows count towards the totals as well.
void TablePrint::printRows(QTreeView *view, int depth, const QModelIndex &parent, const QVariantMap &options)
{
    QAbstractItemModel *model = view->model();
    const int columns = model->columnCount(parent);
    const int boldColumn = options.value(QStringLiteral("boldColumn"), 0).toInt();
    // A missing option also reads as column 0, so these flags tell "no total" from "total in
    // column 0".
    const bool hasTotal = options.contains(QStringLiteral("total"));
    const bool hasTotal2 = options.contains(QStringLiteral("total2"));
    const int totalColumn = options.value(QStringLiteral("total")).toInt();
    const int total2Column = options.value(QStringLiteral("total2")).toInt();
    // Measured for the printer, since screen metrics could cut texts at the wrong place.
    const QFontMetrics normalMetrics(m_viewFont, m_printer);
    const QFontMetrics boldMetrics(m_viewBoldFont, m_printer);
    const int indent = depth * 20;

    while (model->canFetchMore(parent))
        model->fetchMore(parent);
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        // Bold rows are marked by the low byte of a number; a cell that is no number marks
        // nothing.
        bool numeric = false;
        const int mark = model->index(row, boldColumn, parent).data().toString().toInt(&numeric);
        // 0, 3, 256 and 259 make the row bold; 5 does not.
        const bool bold = numeric && ((mark & 0xff) == 0 || (mark & 0xff) == 3);
        const QFontMetrics &metrics = bold ? boldMetrics : normalMetrics;

        int x = indent;
        int shown = 0;
        for (int c = 0; c < columns; ++c) {
            if (view->isColumnHidden(c))
                continue;
            // Only the first shown column moves with the depth, also when the second is hidden.
            if (shown == 1)
                x -= indent;
            const QModelIndex index = model->index(row, c, parent);
            const int cellWidth = view->columnWidth(c) + 10;
            // The indented cell loses its indent, so it still ends at its column's edge: 100 wide
            // at depth 2 leaves 60. An indent wider than the column leaves an empty text.
            const int room = view->columnWidth(c) - (shown == 0 ? indent : 0);
            const QVariant value = index.data();
            // Lists repeat their texts (names, codes, statuses): each is fitted once per font and room.
            const QString whole = value.toString();
            QHash<QString, QString> &fits = bold ? m_boldFits : m_normalFits;
            // The separator keeps room 1 with text "23" apart from room 12 with text "3".
            const QString key = QString::number(room) + QLatin1Char('\x1f') + whole;
            auto known = fits.constFind(key);
            if (known == fits.constEnd())
                known = fits.insert(key, fitted(whole, metrics, room));
            // Refers into the hash; addCell copies it into the cell before anything else is
            // inserted.
            const QString &text = *known;
            if (hasTotal && c == totalColumn) {
                // A hidden total column never gets here, so its x stays -1 and no total is printed
                // for it.
                if (m_totalX < 0)
                    m_totalX = x;
                // The sum takes the model's value, not the text that may have been cut to fit.
                m_totalSum += number(value);
            }
            if (hasTotal2 && c == total2Column) {
                if (m_total2X < 0)
                    m_total2X = x;
                m_total2Sum += number(value);
            }
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            // The box starts 10 early and is 10 wider than the column, so the text ends at the
            // column's right edge, clear of the next one.
            if (alignment.isValid() && alignment.toInt() == Qt::AlignRight)
                addCell(text, m_left + x - 10, m_y + 2 * m_padding, bold, cellWidth);
            else
                addCell(text, m_left + x, m_y + 2 * m_padding, bold);
            x += cellWidth;
            ++shown;
        }
        m_y += m_rowHeight + 2;

        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            printRows(view, depth + 1, first, options);
        breakPageWhenFull();
    }
}

void TablePrint::printWidget(QPrinter *printer, const QVariant &data, QWidget *widget)
{
    auto *view = qobject_cast<QTreeView *>(widget);
    if (!view || !view->model())
        return;
    const QVariantMap options = data.toMap();
    // Orientation and size have to be set before begin to apply to the first page.
    if (options.value(QStringLiteral("landscape")).toString() == QLatin1String("true"))
        printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageSize(QPageSize(QPageSize::A4));

    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);

    m_bottomMargin = 40;
    m_padding = 4;
    m_viewFont = view->font();
    m_viewBoldFont = view->font();
    m_viewBoldFont.setBold(true);
    const QRect page = pageRect();
    m_pageTop = page.top();
    m_pageBottom = page.bottom() - page.top();
    m_layout = {Page()};
    m_page = 1;
    m_totalX = m_total2X = -1;
    m_totalSum = m_total2Sum = 0;
    m_rowCount = 0;

    for (const QString key : {QStringLiteral("title"), QStringLiteral("title2")}) {
        if (!options.contains(key))
            continue;
        addCell(options.value(key).toString(), m_left, m_y, true);
        m_y += 20;
    }

    QApplication::processEvents();
    // Affects the view on screen, which stays expanded; printRows takes children from the model
    // whatever is expanded.
    view->expandAll();
    m_rowHeight = m_padding + m_font.pointSize();
    // With a height of 1000, m_y at 60 and rows of 14 this is 900 / 14 - 3, cut to 61. At least 1,
    // as it is the divisor of the first page estimate, which the real count replaces later.
    const int perPage = qMax(1, int(double(page.height() - m_y - m_bottomMargin) / m_rowHeight - 3));
    countRows(view, QModelIndex());
    QApplication::processEvents();
    m_pages = (m_rowCount + perPage - 1) / perPage;

    QAbstractItemModel *model = view->model();
    int x = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        addCell(model->headerData(c, Qt::Horizontal).toString(), m_left + x, m_y + 2 * m_padding, true);
        // The same step as in printRows, so headings stand above their cells.
        x += view->columnWidth(c) + 10;
    }
    m_y += m_padding + m_rowHeight;

    printRows(view, 0, QModelIndex(), options);

    if (options.contains(QStringLiteral("total")) && m_totalX >= 0) {
        m_y += m_rowHeight + 2;
        const QString sum = options.contains(QStringLiteral("totalSum"))
                                ? options.value(QStringLiteral("totalSum")).toString()
                                : QString::number(m_totalSum, 'f', 2);
        // The label is moved left by its own width, so the sum starts just right of the column's
        // x: a label 45 wide for a column at 200 starts at 155. The second total is printed only
        // together with the first.
        const int labelWidth = QFontMetrics(m_viewBoldFont, printer).horizontalAdvance(QStringLiteral("Kokku:"));
        addCell(QStringLiteral("Kokku: %1").arg(sum), m_left + m_totalX - labelWidth, m_y + 2 * m_padding, true);
        if (options.contains(QStringLiteral("total2")) && m_total2X >= 0) {
            const QString sum2 = options.contains(QStringLiteral("total2Sum"))
                                     ? options.value(QStringLiteral("total2Sum")).toString()
                                     : QString::number(m_total2Sum, 'f', 2);
            addCell(sum2, m_left + m_total2X, m_y + 2 * m_padding, true);
        }
    }
    // A page the last row filled exactly stays blank.
    if (m_layout.size() > 1 && m_layout.last().isEmpty())
        m_layout.removeLast();

    // The footer numbers the pages actually laid out.
    m_pages = m_layout.size();
    const QString printed = Socket::dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QFontMetrics normalMetrics(m_viewFont, printer);
    const QFontMetrics boldMetrics(m_viewBoldFont, printer);
    const int footerY = page.height() - m_bottomMargin;
    for (int p = 0; p < m_layout.size(); ++p) {
        // begin has already opened the first page.
        if (p > 0)
            printer->newPage();
        const Page &cells = m_layout.at(p);
        // Matches neither 0 nor 1, so the first cell of each page sets its font; the footer of the
        // page before left the normal one.
        int bold = -1;
        for (const Cell &cell : cells) {
            const QFontMetrics &metrics = cell.bold ? boldMetrics : normalMetrics;
            if (int(cell.bold) != bold) {
                bold = int(cell.bold);
                m_painter.setFont(cell.bold ? m_viewBoldFont : m_viewFont);
            }
            // A rectangle places text by its top, a point by its baseline; adding the ascent
            // brings both kinds of cell to the same height.
            if (cell.rightWidth > 0)
                m_painter.drawText(QRect(cell.x, cell.y, cell.rightWidth, metrics.height()),
                                   Qt::AlignRight | Qt::AlignTop, cell.text);
            else
                m_painter.drawText(cell.x, cell.y + metrics.ascent(), cell.text);
        }
        m_painter.setFont(m_viewFont);
        m_painter.drawText(m_left, footerY + normalMetrics.ascent(),
                           QStringLiteral("Lehekülg %1 / %2").arg(p + 1).arg(m_pages));
        // 150 from the right edge, further left when the view's font is wider than that.
        m_painter.drawText(qMin(page.width() - 150, page.width() - normalMetrics.horizontalAdvance(printed) - 10),
                           footerY + normalMetrics.ascent(), printed);
    }
    m_page = m_layout.size();
    m_layout.clear();
    // The keys don't name the font, so texts fitted for this view's font must not survive into the
    // next printing.
    m_normalFits.clear();
    m_boldFits.clear();
    m_painter.end();
}
