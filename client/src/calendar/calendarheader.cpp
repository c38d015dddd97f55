/*
 * Wraps, measures and draws the column titles through one shared line breaker. sectionLines()
 * splits a title for the section's present width; sectionSizeFromContents() counts those lines for
 * the height and paintSection() draws them, so measured and drawn lines agree. After a change of
 * column widths refit() has to run, or the header keeps a height worked out for the old lines.
 */
#include "client/src/calendar/calendarheader.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionHeader>

CalendarHeader::CalendarHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As a table view's own header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QFont CalendarHeader::sectionFont(int logicalIndex) const
{
    const QVariant font = model() ? model()->headerData(logicalIndex, orientation(), Qt::FontRole) : QVariant();
    return font.canConvert<QFont>() ? font.value<QFont>() : this->font();
}

int CalendarHeader::textWidth(int logicalIndex) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // Never below 1, so a section narrower than its two margins still gives a usable width.
    return qMax(1, sectionSize(logicalIndex) - 2 * margin);
}

QStringList CalendarHeader::sectionLines(int logicalIndex) const
{
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const QFontMetrics metrics(sectionFont(logicalIndex));
    const int width = textWidth(logicalIndex);
    QStringList lines;
    // Line feeds from the model are kept and each piece is wrapped by itself; an empty text still
    // gives one empty line.
    for (const QString &given : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(given) <= width) {
            lines << given;
            continue;
        }
        QString line;
        for (const QString &word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word is taken whatever its width, else a word too wide would put an empty
            // line before it. With room for 10 equal letters, "aaaa bbbb cccc" becomes "aaaa bbbb"
            // and "cccc".
            if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            lines << metrics.elidedText(line, Qt::ElideRight, width);
            line = word;
        }
        lines << metrics.elidedText(line, Qt::ElideRight, width);
    }
    return lines;
}

void CalendarHeader::refit()
{
    // Without sections the range would run from 0 to -1.
    if (count() > 0)
        headerDataChanged(orientation(), 0, count() - 1);
    updateGeometry();
}

QSize CalendarHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int lines = sectionLines(logicalIndex).size();
    // Two lines of 18 pixels with a margin of 4 need 44; the base height stays the minimum.
    size.setHeight(qMax(size.height(), lines * QFontMetrics(sectionFont(logicalIndex)).lineSpacing() + 2 * margin));
    return size;
}

void CalendarHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    // Only the section's frame; the style is given no text, as the wrapped lines follow below.
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const QVariant foreground = model() ? model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole) : QVariant();
    painter->setPen(foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color() : palette().color(QPalette::ButtonText));
    painter->setFont(sectionFont(logicalIndex));
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    painter->setClipRect(rect);
    painter->drawText(rect.adjusted(margin, 0, -margin, 0), Qt::AlignCenter, sectionLines(logicalIndex).join(QLatin1Char('\n')));
    painter->restore();
}
