#pragma once

#include <QPointer>
#include <QSet>
#include <QTableView>

class QFrame;

// A table view whose chosen columns stay at the left edge while the others scroll: a second
// view over the same model shows only those columns over the left edge and follows the
// vertical scrolling and the selection of the main view.
class FrozenTableView : public QTableView
{
    Q_OBJECT

public:
    explicit FrozenTableView(QWidget *parent = nullptr);

    // Only columns added before setModel are frozen.
    void addFrozenColumn(int column);
    void setModel(QAbstractItemModel *model) override;
    void setItemDelegateForColumn(int column, QAbstractItemDelegate *delegate);
    void setSortingEnabled(bool enable);

    QTableView *frozenView() const;
    QFrame *separator() const;
    void updateFrozenGeometry();

public slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);
    void updateSortIndicators(int logicalIndex, Qt::SortOrder order);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    int frozenWidth() const;

    QPointer<QTableView> m_frozen;
    QFrame *m_separator;
    QSet<int> m_frozenColumns;
};

// A small panel floating over the top right corner of its parent instead of taking space in
// the parent's layout.
class FloatWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FloatWidget(QWidget *parent = nullptr);

    void reposition();
    // Floats the placeholder's contents: a new panel takes over its layout and its place in the
    // parent's layout; null when the placeholder's parent has no layout.
    static FloatWidget *makeFloating(QWidget *placeholder);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_rightMargin = 6;
    int m_topMargin = 6;
    bool m_repositioning = false;
};
