#pragma once

#include <QStyledItemDelegate>

class CitoOrderingContext;
class QMenu;

// A number cell: the spin box editor right-aligned and opaque.
class NumericViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit NumericViewDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The quantity cell of the supplier basket: an edited or picked quantity goes to the server
// through the ordering context; the model itself is not written.
class CitoBasketQuantityViewDelegate : public NumericViewDelegate
{
    Q_OBJECT

public:
    explicit CitoBasketQuantityViewDelegate(QObject *parent = nullptr);

    void setContext(CitoOrderingContext *context);
    void setIdColumn(int column);
    void setQuantityColumn(int column);

    // The popup of quantities around the current one (the caller deletes it).
    static QMenu *quantityMenu(qint64 quantity);
    void changeQuantity(qint64 productId, int quantity);

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    qint64 productId(const QModelIndex &index) const;

    CitoOrderingContext *m_context = nullptr;
    int m_idColumn = 0;
    int m_quantityColumn = 0;
};
