#pragma once

#include <QStyledItemDelegate>

// A delegate that can paint on top of a cell another delegate has already painted.
class StackableDelegate
{
public:
    virtual ~StackableDelegate();
    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;

    void setStacked(bool stacked);
    bool isStacked() const;

private:
    bool m_stacked = false;
};

// A filled triangle in the cell's top right corner, in the brush the model gives in the
// corner-brush role.
class CornerHintDelegate : public QStyledItemDelegate, public StackableDelegate
{
    Q_OBJECT

public:
    explicit CornerHintDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Paints the cell once, then each added delegate on top, in the order added (not owned).
class MultipleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MultipleDelegate(QObject *parent = nullptr);

    void addDelegate(StackableDelegate *delegate);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QList<StackableDelegate *> m_delegates;
};

// The material-name cell: text with the corner mark; the editor suggests the current name.
class MaterialNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MaterialNameDelegate(QObject *parent = nullptr);
    ~MaterialNameDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MultipleDelegate *m_multiple;
};
