/*
 * Sets the default row height to the font height plus 4 pixels, measured once at construction.
 */
#include "client/src/kit/tableview.h"

#include <QHeaderView>

TableView::TableView(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}
