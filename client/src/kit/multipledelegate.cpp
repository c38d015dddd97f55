/*
 * Paints a cell in layers: the standard cell once, then each added delegate over it in the order
 * of adding. addDelegate() marks a delegate as stacked, and CornerHintDelegate then leaves out its
 * own standard painting, which would cover the layers below. MaterialNameDelegate joins the two
 * and also prepares the line editor.
 */
#include "client/src/kit/multipledelegate.h"
#include "client/src/kit/badge.h"

#include <QLineEdit>
#include <QPainter>

StackableDelegate::~StackableDelegate() = default;

void StackableDelegate::setStacked(bool stacked)
{
    m_stacked = stacked;
}

bool StackableDelegate::isStacked() const
{
    return m_stacked;
}

CornerHintDelegate::CornerHintDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void CornerHintDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isStacked())
        QStyledItemDelegate::paint(painter, option, index);
    const QVariant value = index.data(Badge::CornerBrushRole);
    // A cell without data for this role gives an invalid QVariant, which does not convert, so it
    // gets no corner.
    if (!value.canConvert<QBrush>())
        return;
    const QBrush brush = value.value<QBrush>();
    if (brush.style() == Qt::NoBrush)
        return;
    const QRect r = option.rect;
    // With right() 99 and top() 20 the triangle is (91,20), (99,20), (99,28).
    const QPoint points[3] = {QPoint(r.right() - 8, r.top()), QPoint(r.right(), r.top()), QPoint(r.right(), r.top() + 8)};
    // The painter is shared with the layers and cells drawn next, so its pen and brush are put
    // back.
    painter->save();
    painter->setBrush(brush);
    painter->setPen(QPen(brush, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPolygon(points, 3);
    painter->restore();
}

MultipleDelegate::MultipleDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void MultipleDelegate::addDelegate(StackableDelegate *delegate)
{
    // The mark stays on the delegate, so it should not also serve a view on its own.
    delegate->setStacked(true);
    m_delegates.append(delegate);
}

void MultipleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    for (const StackableDelegate *delegate : m_delegates)
        delegate->paint(painter, option, index);
}

MaterialNameDelegate::MaterialNameDelegate(QObject *parent) : QStyledItemDelegate(parent), m_multiple(new MultipleDelegate)
{
    m_multiple->addDelegate(new CornerHintDelegate(this));
}

MaterialNameDelegate::~MaterialNameDelegate()
{
    // Made without a parent, so it is deleted here; the corner delegate is a child of this object
    // and goes with it afterwards.
    delete m_multiple;
}

void MaterialNameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_multiple->paint(painter, option, index);
}

QWidget *MaterialNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Another kind of editor, or none, fails the cast and is returned unchanged.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QAbstractItemModel *model = index.model();
        // The hint is column 2 of the same row, whichever column is edited, and shows while the
        // editor is empty.
        line->setPlaceholderText(model ? model->index(index.row(), 2).data(Qt::EditRole).toString() : QString());
    }
    return editor;
}
