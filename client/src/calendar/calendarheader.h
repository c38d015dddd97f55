#pragma once

// The calendar's column header. Its texts ("E 28.12.2026", a doctor's name) are drawn in the
// model's own font, larger than the header's: measured in the header's font they would be cut
// too late and run into the next column. Here a text wider than its column breaks at its
// spaces onto lines of their own (a word still too wide is elided), and the header is as tall
// as its tallest column needs.

#include <QHeaderView>
#include <QStringList>

class CalendarHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit CalendarHeader(QWidget *parent = nullptr);

    // The font a section's text is drawn in: the model's, else the header's.
    QFont sectionFont(int logicalIndex) const;
    // The width its text may take at the section's present size.
    int textWidth(int logicalIndex) const;
    // The lines the section's text is drawn in at that width.
    QStringList sectionLines(int logicalIndex) const;
    // After the columns changed their widths: the height follows their lines.
    void refit();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
