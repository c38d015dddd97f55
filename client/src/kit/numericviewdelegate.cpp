/*
 * Supplies the right-aligned spin box editor for number cells and, for the basket, turns an edit
 * or a right-click pick into a quantity request. Both ways end in changeQuantity(), which asks the
 * ordering context and deals with a refusal by a back order or a warning. The context and the two
 * column numbers have to be set before the basket delegate can find its product and quantity.
 */
#include "client/src/kit/numericviewdelegate.h"
#include "client/src/kit/citoorderingcontext.h"
#include "client/src/kit/citoquantitymenu.h"
#include "client/src/kit/notifier.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

NumericViewDelegate::NumericViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *NumericViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Any other editor type passes through unchanged. The filled background keeps the painted cell
    // from showing through the spin box.
    if (auto *spinBox = qobject_cast<QSpinBox *>(editor)) {
        spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spinBox->setAutoFillBackground(true);
    }
    return editor;
}

CitoBasketQuantityViewDelegate::CitoBasketQuantityViewDelegate(QObject *parent) : NumericViewDelegate(parent) {}

void CitoBasketQuantityViewDelegate::setContext(CitoOrderingContext *context)
{
    m_context = context;
}

void CitoBasketQuantityViewDelegate::setIdColumn(int column)
{
    m_idColumn = column;
}

void CitoBasketQuantityViewDelegate::setQuantityColumn(int column)
{
    m_quantityColumn = column;
}

qint64 CitoBasketQuantityViewDelegate::productId(const QModelIndex &index) const
{
    // Read from the same row as the edited cell; a missing or non-numeric id comes out as 0.
    return index.sibling(index.row(), m_idColumn).data(Qt::DisplayRole).toLongLong();
}

QMenu *CitoBasketQuantityViewDelegate::quantityMenu(qint64 quantity)
{
    CitoQuantityMenu builder;
    builder.add(0);
    builder.setRange(0, std::numeric_limits<qint64>::max());
    builder.addAround(quantity, 6);
    builder.setCurrent(quantity);
    return builder.createMenu();
}

// With no context, or with an editor that is no spin box, the standard delegate writes the value
// to the model.
void CitoBasketQuantityViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                  const QModelIndex &index) const
{
    auto *spinBox = qobject_cast<QSpinBox *>(editor);
    if (!spinBox || !m_context) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Qt declares setModelData() const, while changeQuantity() is not, hence the cast.
    const_cast<CitoBasketQuantityViewDelegate *>(this)->changeQuantity(productId(index), spinBox->value());
}

bool CitoBasketQuantityViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Just the release of the right button opens the menu; other events keep their standard
    // handling, the start of editing included.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const qint64 quantity = index.sibling(index.row(), m_quantityColumn).data(Qt::EditRole).toLongLong();
    QMenu *menu = quantityMenu(quantity);
    QAction *picked = menu->exec(static_cast<QMouseEvent *>(event)->globalPos());
    // A menu closed without a pick returns null and leaves the quantity alone.
    if (picked)
        changeQuantity(productId(index), int(picked->data().toLongLong()));
    delete menu;
    return true;
}

void CitoBasketQuantityViewDelegate::changeQuantity(qint64 productId, int quantity)
{
    if (!m_context)
        return;
    const CitoOrderingContext::BasketChange answer = m_context->setQuantity(productId, quantity);
    if (answer.success)
        return;
    // With back orders allowed, a refused quantity is split. If 10 is refused and the chooser
    // gives 6 and 4, the basket is set to 6 and 4 goes to back order. A declined choice sends
    // nothing more and shows no warning.
    if (m_context->backOrdersAllowed()) {
        int inStock = 0;
        int backOrder = 0;
        if (m_context->chooseOrderQuantity(answer, quantity, &inStock, &backOrder)) {
            m_context->setQuantity(productId, inStock);
            m_context->addBackOrder(productId, backOrder);
        }
        return;
    }
    Notifier::warning(nullptr, QStringLiteral("Viga"),
                      answer.message.isEmpty() ? QStringLiteral("Koguse uuendamine nurjus!") : answer.message);
}
