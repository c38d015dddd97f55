#pragma once

#include "client/src/kit/badge.h"
#include "client/src/kit/numericviewdelegate.h"

// Where a cell's badges lie and how a click or a tool-tip request on them is handled; shared by
// the two badge delegates.
class BadgeCell
{
public:
    struct Placed
    {
        Badge badge;
        QPixmap pixmap;
        QRect rect;
    };

    static QList<Placed> place(const QStyleOptionViewItem &option, const QModelIndex &index);
    static void paint(const QStyledItemDelegate *delegate, QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index);
    static QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index);
    // The badge under the position, when there is one.
    static bool hit(const QStyleOptionViewItem &option, const QModelIndex &index, const QPointF &position, Badge *badge);
};

// Badges drawn at the right end of a cell (with the basket quantity handling underneath).
class BadgesViewDelegate : public CitoBasketQuantityViewDelegate
{
    Q_OBJECT

public:
    explicit BadgesViewDelegate(QObject *parent = nullptr);

    // 1 opens a clicked badge's link on the desktop, 2 emits customUrlHandlerRequested.
    void setUrlHandling(int mode);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void customUrlHandlerRequested(const QUrl &url);

private:
    int m_urlHandling = 1;
};

// Badges drawn at the right end of a plain cell.
class OnlyBadgesViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OnlyBadgesViewDelegate(QObject *parent = nullptr);

    void setUrlHandling(int mode);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void customUrlHandlerRequested(const QUrl &url);

private:
    int m_urlHandling = 1;
};
