#pragma once

// A delegate that measures each text once. Lists that size their columns to their contents ask
// every row for its size at every rebuild, and the style lays the text out anew for each one;
// the manager's lists are rebuilt from the same dates, codes and prices again and again.

#include <QFont>
#include <QHash>
#include <QStyle>
#include <QStyledItemDelegate>

class MeasuredTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // What a plain text cell's size depends on.
    struct Looks
    {
        QString text;
        QFont font;
        QStyleOptionViewItem::ViewItemFeatures features;
        QSize decorationSize;
        QStyle::State state;
        const QStyle *style = nullptr;
        bool operator==(const Looks &other) const
        {
            return text == other.text && features == other.features && decorationSize == other.decorationSize
                   && state == other.state && style == other.style && font == other.font;
        }
    };
    friend uint qHash(const Looks &looks, uint seed) { return qHash(looks.text, seed) ^ qHash(looks.font, seed); }

    mutable QHash<Looks, QSize> m_sizes;
};
