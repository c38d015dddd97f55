#pragma once

// Lays a small table of texts out as one group of items for a printout's page scene: each column
// as wide as its widest cell, the shrinkable columns narrowed in proportion when the table is
// wider than allowed. The caller places the group and takes the page breaks.

#include <QFont>
#include <QMap>
#include <QObject>
#include <QStringList>

class QGraphicsItemGroup;

class TableRenderer : public QObject
{
    Q_OBJECT

public:
    enum ColumnFlag {
        // Keeps its measured width when the table is shrunk.
        Fixed = 1,
        // Neither measured nor laid out.
        LeftOut = 2,
    };

    explicit TableRenderer(QObject *parent = nullptr);

    // The first row is the header.
    void addRow(const QStringList &row);
    void setColumnFlags(int column, int flags);
    void addColumnFlags(int column, int flags);
    int columnFlags(int column) const;
    void setColumnMinWidth(int column, int width);
    void setDefaultMinWidth(int width);
    void setMaximumSize(double width, double height);

    QMap<int, int> calculateColumnWidths() const;
    // Measured widths by column, narrowed to the maximum width where the columns allow.
    QMap<int, int> fitWidths(QMap<int, int> widths) const;
    // Owned by the caller; its top left is at the group's (0, 0).
    QGraphicsItemGroup *render() const;

    QList<QStringList> m_tableRows;
    double m_maxWidth = -1.0;
    double m_maxHeight = -1.0;
    QMap<int, int> m_columnFlags;
    QMap<int, int> m_minWidths;
    int m_defaultMinWidth = 0;
    int m_fontSize = 9;
    QFont m_font;
    QFont m_headerFont;
};
