/*
 * Switches one graphics view between scenes kept by index, and turns tab-separated text into an
 * HTML table for a label.
 */
#include "client/src/kit/smallviews.h"

StackedGraphicsView::StackedGraphicsView(QWidget *parent) : QGraphicsView(parent) {}

int StackedGraphicsView::addScene(int index, QGraphicsScene *scene)
{
    m_scenes.insert(index, scene);
    if (m_current == -1) {
        setScene(scene);
        m_current = index;
        emit currentChanged(index);
    } else if (index == m_current) {
        // Adding again under the current index swaps the displayed scene; the index is unchanged,
        // so currentChanged is not emitted.
        setScene(scene);
    }
    return index;
}

void StackedGraphicsView::setCurrentIndex(int index)
{
    // value() gives null for an unknown index, which clears the view; a scene added later under
    // that index appears at once through addScene().
    setScene(m_scenes.value(index));
    m_current = index;
    emit currentChanged(index);
}

TabularLabel::TabularLabel(QWidget *parent) : QLabel(parent) {}

void TabularLabel::setText(const QString &text)
{
    QString rows;
    for (const QString &row : text.split(QLatin1Char('\n'))) {
        QString cells;
        // Cells come from records: escaped, so their text never turns into markup or links.
        for (const QString &cell : row.split(QLatin1Char('\t')))
            cells += QStringLiteral("<td>%1 </td>").arg(cell.toHtmlEscaped());
        rows += QStringLiteral("<tr>%1</tr>").arg(cells);
    }
    QLabel::setText(QStringLiteral("<table>%1</table>").arg(rows));
}
