/*
 * Collects rows of text and turns them into graphics items placed in a grid. render measures the
 * columns afresh on each call, passes the widths through fitWidths, and places the cells row by
 * row. Rows, flags, minimum widths and setMaximumSize therefore have to be set before it; the
 * maximum width starts at -1, which no table fits.
 */
#include "client/src/print/tablerenderer.h"

#include <QFontMetricsF>
#include <QGraphicsItemGroup>
#include <QGraphicsTextItem>
#include <QMessageLogger>

TableRenderer::TableRenderer(QObject *parent)
    : QObject(parent), m_font(QStringLiteral("Arial"), 9, QFont::Normal),
      m_headerFont(QStringLiteral("Arial"), 9, QFont::Bold)
{
    m_headerFont.setUnderline(true);
}

void TableRenderer::addRow(const QStringList &row)
{
    m_tableRows.append(row);
}

void TableRenderer::setColumnFlags(int column, int flags)
{
    m_columnFlags.insert(column, flags);
}

// Keeps the flags already set, where setColumnFlags replaces them: Fixed and then LeftOut gives 3.
void TableRenderer::addColumnFlags(int column, int flags)
{
    m_columnFlags.insert(column, columnFlags(column) | flags);
}

int TableRenderer::columnFlags(int column) const
{
    return m_columnFlags.value(column, 0);
}

void TableRenderer::setColumnMinWidth(int column, int width)
{
    m_minWidths.insert(column, width);
}

void TableRenderer::setDefaultMinWidth(int width)
{
    m_defaultMinWidth = width;
}

void TableRenderer::setMaximumSize(double width, double height)
{
    m_maxWidth = width;
    m_maxHeight = height;
}

QMap<int, int> TableRenderer::calculateColumnWidths() const
{
    QMap<int, int> widths;
    for (int r = 0; r < m_tableRows.size(); ++r) {
        const QFontMetrics metrics(r == 0 ? m_headerFont : m_font);
        const QStringList &row = m_tableRows.at(r);
        for (int i = 0; i < row.size(); ++i) {
            // The column gets no entry in the map, which render reads as width 0 and skips.
            if (columnFlags(i) & LeftOut)
                continue;
            const QRect bounds = metrics.boundingRect(row.at(i));
            // right() - left() is one less than the width, so a text 50 wide gives 65. An empty
            // cell still gives 15, which keeps its column in place.
            const int width = bounds.right() - bounds.left() + 16;
            widths[i] = qMax(widths.value(i, 0), width);
        }
    }

    return fitWidths(widths);
}

QMap<int, int> TableRenderer::fitWidths(QMap<int, int> widths) const
{
    auto minimum = [this](int column) {
        // A column minimum of 0 counts as not set and falls back to the default.
        const int own = m_minWidths.value(column, 0);
        return own != 0 ? own : m_defaultMinWidth;
    };
    int sum = 0;
    int excess = 0;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        sum += it.value();
        // What a shrinkable column has above its minimum and the 15 of padding: 100 wide with a
        // minimum of 20 adds 65.
        if (!(columnFlags(it.key()) & Fixed))
            excess += it.value() - minimum(it.key()) - 15;
    }
    if (sum <= m_maxWidth)
        return widths;
    // excess is the divisor below, so a table with nothing to shrink is returned as measured.
    if (excess == 0) {
        QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO)
            .warning("All columns exempt from discrimination. Cannot fit the table withing the required bounds.");
        return widths;
    }
    const int fixedPart = sum - excess;
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        if (columnFlags(it.key()) & Fixed)
            continue;
        const float ratio = float(it.value()) / float(excess);
        it.value() = int((m_maxWidth - fixedPart) * double(ratio) + minimum(it.key()));
    }
    return widths;
}

QGraphicsItemGroup *TableRenderer::render() const
{
    const QMap<int, int> widths = calculateColumnWidths();
    auto *group = new QGraphicsItemGroup;
    int y = 0;
    for (int r = 0; r < m_tableRows.size(); ++r) {
        const QStringList &row = m_tableRows.at(r);
        int x = 0;
        int height = 0;
        for (int i = 0; i < row.size(); ++i) {
            const int width = widths.value(i, 0);
            if (width == 0)
                continue;
            auto *item = new QGraphicsTextItem;
            item->setFont(r == 0 ? m_headerFont : m_font);
            item->setPlainText(row.at(i));
            // Longer texts wrap at the column width, so the height is known only after this.
            item->setTextWidth(width);
            item->setPos(x, y);
            group->addToGroup(item);
            x += width;
            // The tallest cell sets the row: cells 22 and 40 high put the next row 40 lower.
            height = qMax(height, int(item->boundingRect().height()));
        }
        y += height;
    }
    return group;
}
