#pragma once

// Prints what a tree view shows: its visible columns at the view's widths, optional titles, a
// total line and a footer with the page number and the print time on every page. Every report
// list of the program prints and saves as PDF through it (Print::printTable).
//
// Options (a QVariantMap): "title", "title2", "landscape" ("true"), "boldColumn" (the column
// whose number decides a bold row, default 0), "total"/"total2" (summed columns) with
// "totalSum"/"total2Sum" (texts shown instead of the sums).

#include "client/src/print/printinterface.h"

#include <QHash>
#include <QModelIndex>
#include <QVector>

#include <memory>

class QTreeView;

class TablePrint : public PrintInterface
{
    Q_OBJECT

public:
    void printWidget(QPrinter *printer, const QVariant &data, QWidget *widget) override;

    // Counts the rows under a parent into m_rowCount, fetching every row the model holds back.
    void countRows(QTreeView *view, const QModelIndex &parent);

    int m_bottomMargin = 40;
    int m_padding = 4;
    int m_pages = 0;
    int m_page = 1;
    // The x of the first cell of a total column; -1 while none was seen.
    int m_totalX = -1;
    int m_total2X = -1;
    int m_rowCount = 0;
    int m_rowHeight = 0;
    double m_totalSum = 0;
    double m_total2Sum = 0;
    QFont m_viewFont;
    QFont m_viewBoldFont;

private:
    struct Cell
    {
        QString text;
        int x;
        int y;
        // Right-aligned within width when not 0.
        int rightWidth;
        bool bold;
    };
    using Page = QVector<Cell>;

    void printRows(QTreeView *view, int depth, const QModelIndex &parent, const QVariantMap &options);
    void addCell(const QString &text, int x, int y, bool bold, int rightWidth = 0);
    void breakPageWhenFull();

    QVector<Page> m_layout;
    // Cell texts as cut to their room ("<room>\x1f<text>") in the view's font and its bold, for one
    // printing.
    QHash<QString, QString> m_normalFits;
    QHash<QString, QString> m_boldFits;
    int m_pageTop = 0;
    int m_pageBottom = 0;
};
