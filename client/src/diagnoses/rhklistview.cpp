/*
 * Lists diagnoses and turns a menu choice or a double click into adding or removing a favourite,
 * as m_favoritesView decides. Both ways first make the row current, because moveToFavorites and
 * removeFromFavorites take no argument and act on the current index. Adding marks the row and
 * signals its id; removing goes through UserRhkModel and then asks for a refresh.
 */
#include "client/src/diagnoses/rhklistview.h"

#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/kitresources.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

RhkListView::RhkListView(QWidget *parent) : QTreeView(parent)
{
    initKitResources();
    setRootIsDecorated(false);
    header()->hide();
    setAcceptDrops(true);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    connect(this, &QAbstractItemView::doubleClicked, this, qOverload<const QModelIndex &>(&RhkListView::doubleClicked));
}

void RhkListView::setModel(QAbstractItemModel *model)
{
    // The base call comes first: the header has no columns to hide or size until a model is set.
    QTreeView::setModel(model);
    setColumnHidden(0, true);
    setColumnHidden(3, true);
    setColumnWidth(1, 60);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::DragDrop);
}

bool RhkListView::isFavouriteRow(const QModelIndex &index) const
{
    // RhkModel paints this colour where column 3 is not 0. UserRhkModel paints none, so its rows
    // never count here and can still be removed.
    return index.data(Qt::BackgroundRole).value<QColor>() == RhkModel::favoriteColor();
}

void RhkListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    setCurrentIndex(index);
    if (!index.isValid() || isFavouriteRow(index))
        return;
    QMenu menu;
    if (m_favoritesView)
        menu.addAction(QIcon(QStringLiteral(":/images/images/delete_16x16.png")), tr("&Eemalda lemmikutest"), this,
                       qOverload<>(&RhkListView::removeFromFavorites));
    else
        menu.addAction(QIcon(QStringLiteral(":/images/images/check_16x16.png")), tr("&Lisa lemmikute hulka"), this,
                       qOverload<>(&RhkListView::moveToFavorites));
    menu.exec(event->globalPos());
}

void RhkListView::moveToFavorites()
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        m_lastIndex = current;
        // With a catalogue model, which submits manually, this only changes the model's cached
        // row: it takes the favourite colour at once, while rhkView stays as it was.
        model()->setData(current.sibling(current.row(), 3), 1, Qt::EditRole);
    }
    // UserRole gives the id from column 0 whichever column is current; without a current row the
    // signal carries 0.
    emit moveToFavorites(current.isValid() ? current.data(Qt::UserRole).toInt() : 0);
}

void RhkListView::removeFromFavorites()
{
    const QModelIndex current = currentIndex();
    // Without a row there is no code whose mark could go to the server.
    if (!current.isValid())
        return;
    if (auto *favourites = qobject_cast<UserRhkModel *>(model()))
        favourites->setFavorite(current.data(Qt::UserRole).toInt(), false);
    emit refreshRhkList();
}

void RhkListView::doubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    if (m_favoritesView)
        removeFromFavorites();
    else if (!isFavouriteRow(index))
        moveToFavorites();
}
