/*
 * Switches selection off only while the base class handles a press on an editable cell, then
 * restores the former mode, so other presses select as usual.
 */
#include "client/src/ordering/materialsordertableview.h"

#include <QMouseEvent>

MaterialsOrderTableView::MaterialsOrderTableView(QWidget *parent) : QTableView(parent) {}

void MaterialsOrderTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const SelectionMode mode = selectionMode();
    if (index.isValid() && model() && (model()->flags(index) & Qt::ItemIsEditable))
        setSelectionMode(NoSelection);
    QTableView::mousePressEvent(event);
    setSelectionMode(mode);
}
