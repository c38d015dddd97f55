#pragma once

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QUrl>

class BadgeData;

// A small icon in a cell, with a tool tip and a link; models hand a cell's badges to the badge
// delegates as a BadgeList in the role BadgeListRole.
class Badge
{
public:
    enum { BadgeListRole = 1282, CornerBrushRole = 1283 };

    Badge();
    Badge(const QIcon &icon, const QString &toolTip = QString(), const QUrl &url = QUrl());
    Badge(const Badge &other);
    Badge &operator=(const Badge &other);
    ~Badge();

    QIcon icon() const;
    void setIcon(const QIcon &icon);
    QString toolTip() const;
    void setToolTip(const QString &toolTip);
    // The badge's short text: what the delegates show as its tool tip.
    QString text() const { return toolTip(); }
    void setText(const QString &text) { setToolTip(text); }
    QUrl url() const;
    void setUrl(const QUrl &url);

    // No icon, no text and no valid link.
    bool isNull() const;

private:
    QSharedDataPointer<BadgeData> d;
};

typedef QList<Badge> BadgeList;

Q_DECLARE_METATYPE(Badge)
Q_DECLARE_METATYPE(BadgeList)

// Registers "BadgeList" so that it travels in a QVariant between models and views.
void registerBadgeTypes();
