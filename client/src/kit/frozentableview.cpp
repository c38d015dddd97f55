/*
 * Keeps chosen table columns in place by laying a second table view over the left edge of the main
 * one, and floats small panels over a parent's corner. setModel() builds the overlay from the main
 * view's settings at that moment; afterwards signals carry section sizes, scrolling and sort
 * indicators between the two, while a shared selection model keeps the selection common. The
 * floating panel trades places with a placeholder in a layout, leaves that layout when shown, and
 * then positions itself.
 */
#include "client/src/kit/frozentableview.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QVBoxLayout>

FrozenTableView::FrozenTableView(QWidget *parent) : QTableView(parent), m_separator(new QFrame(this))
{
    // Both views must scroll by pixels: their vertical scroll values are copied to each other
    // unchanged, and moveCursor() subtracts a pixel distance from the horizontal value.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFrameShadow(QFrame::Plain);
    m_separator->setLineWidth(2);
    QPalette palette = m_separator->palette();
    // A plain frame line is drawn in the WindowText colour, so this entry sets the separator's
    // colour.
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(palette.color(QPalette::Midlight)));
    m_separator->setPalette(palette);
    m_separator->hide();
}

void FrozenTableView::addFrozenColumn(int column)
{
    m_frozenColumns.insert(column);
}

// Null until setModel() has been called.
QTableView *FrozenTableView::frozenView() const
{
    return m_frozen;
}

QFrame *FrozenTableView::separator() const
{
    return m_separator;
}

void FrozenTableView::setModel(QAbstractItemModel *model)
{
    // The base call comes first because it creates the selection model that the overlay shares
    // below.
    QTableView::setModel(model);
    if (m_frozen)
        m_frozen->deleteLater();

    m_frozen = new QTableView(this);
    // Keyboard input stays with the main view, whose moveCursor() takes the overlay into account.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(horizontalHeader()->highlightSections());
    m_frozen->setModel(model);
    m_frozen->setSelectionModel(selectionModel());
    // These settings are copied once, so set them on the main view before the model.
    m_frozen->setShowGrid(showGrid());
    m_frozen->setGridStyle(gridStyle());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setAlternatingRowColors(alternatingRowColors());
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->show();
    m_separator->show();

    const int columns = model ? model->columnCount() : 0;
    // Unfrozen columns are hidden rather than left out, so a column number means the same in both
    // views. A null model gives no columns to go through.
    for (int column = 0; column < columns; ++column) {
        if (!m_frozenColumns.contains(column))
            m_frozen->setColumnHidden(column, true);
        else
            m_frozen->setColumnWidth(column, columnWidth(column));
    }

    // The viewport has to lie beneath both, or its cells would cover the overlay and the
    // separator.
    viewport()->stackUnder(m_frozen);
    viewport()->stackUnder(m_separator);
    updateFrozenGeometry();

    // The main view's headers outlive a change of model; the unique connection keeps a second
    // setModel() from connecting them twice.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenTableView::updateSectionWidth,
            Qt::UniqueConnection);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &FrozenTableView::updateSectionHeight,
            Qt::UniqueConnection);
    // The two scroll bars drive each other without an endless loop, because valueChanged is
    // emitted only when the value really changes.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &FrozenTableView::updateSortIndicators,
            Qt::UniqueConnection);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &FrozenTableView::updateSortIndicators);
    // Activating a cell in the overlay comes out as the main view's own signal, so owners need to
    // listen to one view only.
    connect(m_frozen, &QAbstractItemView::activated, this, &QAbstractItemView::activated);
}

// The base method is not virtual: call this through a FrozenTableView to reach the overlay as
// well. The same holds for setSortingEnabled().
void FrozenTableView::setItemDelegateForColumn(int column, QAbstractItemDelegate *delegate)
{
    if (m_frozen)
        m_frozen->setItemDelegateForColumn(column, delegate);
    QTableView::setItemDelegateForColumn(column, delegate);
}

void FrozenTableView::setSortingEnabled(bool enable)
{
    if (m_frozen)
        m_frozen->setSortingEnabled(enable);
    QTableView::setSortingEnabled(enable);
}

int FrozenTableView::frozenWidth() const
{
    int width = 0;
    for (int column : m_frozenColumns)
        width += columnWidth(column);
    return width;
}

// With a row header of 30, a frame of 1 and frozen columns of 80 and 120, the overlay starts at x
// 31 and is 200 wide, and the separator stands at 231. The overlay's height includes its own
// column header, while the separator starts below the header.
void FrozenTableView::updateFrozenGeometry()
{
    if (!m_frozen)
        return;
    const int width = frozenWidth();
    const int left = verticalHeader()->width() + frameWidth();
    m_frozen->setGeometry(left, frameWidth(), width, horizontalHeader()->height() + viewport()->height());
    m_separator->setGeometry(left + width, frameWidth() + horizontalHeader()->height(), m_separator->lineWidth(),
                             viewport()->height());
}

void FrozenTableView::updateSectionWidth(int logicalIndex, int, int newSize)
{
    // Other columns do not affect the overlay's width, so their resizing needs no new geometry.
    if (!m_frozen || !m_frozenColumns.contains(logicalIndex))
        return;
    m_frozen->setColumnWidth(logicalIndex, newSize);
    updateFrozenGeometry();
}

// Rows must be equally high in both views, or the frozen cells would drift away from their rows.
void FrozenTableView::updateSectionHeight(int logicalIndex, int, int newSize)
{
    if (m_frozen)
        m_frozen->setRowHeight(logicalIndex, newSize);
}

// Setting the other header emits this signal again; by then both stand on the section, so the
// second call changes nothing.
void FrozenTableView::updateSortIndicators(int logicalIndex, Qt::SortOrder order)
{
    QHeaderView *headers[] = {horizontalHeader(), m_frozen ? m_frozen->horizontalHeader() : nullptr};
    for (QHeaderView *header : headers) {
        if (header && header->sortIndicatorSection() != logicalIndex)
            header->setSortIndicator(logicalIndex, order);
    }
}

void FrozenTableView::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the viewport first, since the overlay takes its height from it.
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FrozenTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The overlay already shows this column; scrolling to it would drag the other columns back to
    // the left.
    if (m_frozenColumns.contains(index.column()))
        return;
    QTableView::scrollTo(index, hint);
}

QModelIndex FrozenTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Despite its name, this is the cell the cursor is about to move to.
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (m_frozen && cursorAction == MoveLeft && current.isValid() && !m_frozenColumns.contains(current.column())) {
        const int width = frozenWidth();
        const int left = visualRect(current).topLeft().x();
        // The target may lie under the overlay, which the base class does not know. With 200
        // frozen pixels and a cell starting at 150, the scroll value drops by 50 and the cell
        // starts just at the overlay's edge.
        if (left < width) {
            const int hidden = width - left;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
        }
    }
    return current;
}

FloatWidget::FloatWidget(QWidget *parent) : QWidget(parent)
{
    if (parent)
        parent->installEventFilter(this);
    reposition();
}

void FloatWidget::reposition()
{
    // resize() and move() send events to this panel, and event() calls back here; the flag ends
    // that recursion.
    if (m_repositioning)
        return;
    m_repositioning = true;
    const QSize size = layout() ? layout()->sizeHint() : this->size();
    resize(size);
    // A panel 100 wide in a parent 400 wide goes to x 294, y 6.
    if (QWidget *parent = parentWidget())
        move(parent->width() - width() - m_rightMargin, m_topMargin);
    raise();
    m_repositioning = false;
}

// Repositioning on every event lets the panel follow changes of its contents; the parent's
// resizing arrives through the filter instead.
bool FloatWidget::event(QEvent *event)
{
    reposition();
    return QWidget::event(event);
}

bool FloatWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        reposition();
    return QWidget::eventFilter(watched, event);
}

namespace {
// Takes the widget out of the layout or one of its nested layouts.
bool removeFrom(QLayout *layout, QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            // takeAt() hands over the layout item, which is deleted here; the widget itself lives
            // on.
            delete layout->takeAt(i);
            layout->invalidate();
            return true;
        }
        if (item->layout() && removeFrom(item->layout(), widget))
            return true;
    }
    return false;
}

// Replaces the widget in the layout or one of its nested layouts.
bool replaceIn(QLayout *layout, QWidget *from, QWidget *to)
{
    // indexOf() sees only direct items, hence the search through nested layouts below.
    // replaceWidget() returns the old item, which the caller has to delete.
    if (layout->indexOf(from) >= 0) {
        delete layout->replaceWidget(from, to, Qt::FindDirectChildrenOnly);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *inner = layout->itemAt(i)->layout()) {
            if (replaceIn(inner, from, to))
                return true;
        }
    }
    return false;
}
} // namespace

void FloatWidget::showEvent(QShowEvent *event)
{
    QWidget *holder = parentWidget();
    // The nearest ancestor with a layout may still hold the panel's place from makeFloating().
    // Taking it out frees the room and stops the layout from moving the panel; on later shows
    // nothing is found.
    while (holder && !holder->layout())
        holder = holder->parentWidget();
    if (holder)
        removeFrom(holder->layout(), this);
    reposition();
    QWidget::showEvent(event);
}

FloatWidget *FloatWidget::makeFloating(QWidget *placeholder)
{
    QWidget *parent = placeholder ? placeholder->parentWidget() : nullptr;
    if (!parent || !parent->layout())
        return nullptr;
    auto *panel = new FloatWidget(parent);
    // The swap must come before the placeholder moves into the panel, since moving it would lose
    // its place in the parent's layout. On failure the placeholder stays where it was.
    if (!replaceIn(parent->layout(), placeholder, panel)) {
        delete panel;
        return nullptr;
    }
    // The designed contents move over whole, with their layout, inside the floating panel.
    auto *holder = new QVBoxLayout(panel);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(placeholder);
    // An explicit show also brings up a placeholder that was hidden until now.
    placeholder->show();
    panel->reposition();
    return panel;
}
