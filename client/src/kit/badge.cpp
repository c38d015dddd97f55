/*
 * Keeps a badge's icon, tool tip and link in one implicitly shared block: copying a Badge shares
 * the block, and a setter detaches its own copy before writing.
 */
#include "client/src/kit/badge.h"

class BadgeData : public QSharedData
{
public:
    QIcon icon;
    QString toolTip;
    QUrl url;
};

Badge::Badge() : d(new BadgeData) {}

Badge::Badge(const QIcon &icon, const QString &toolTip, const QUrl &url) : d(new BadgeData)
{
    d->icon = icon;
    d->toolTip = toolTip;
    d->url = url;
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete BadgeData to
// copy or delete it.
Badge::Badge(const Badge &other) = default;
Badge &Badge::operator=(const Badge &other) = default;
Badge::~Badge() = default;

QIcon Badge::icon() const { return d->icon; }
void Badge::setIcon(const QIcon &icon) { d->icon = icon; }
QString Badge::toolTip() const { return d->toolTip; }
void Badge::setToolTip(const QString &toolTip) { d->toolTip = toolTip; }
QUrl Badge::url() const { return d->url; }
void Badge::setUrl(const QUrl &url) { d->url = url; }

bool Badge::isNull() const
{
    return d->icon.isNull() && d->toolTip.isEmpty() && !d->url.isValid();
}

void registerBadgeTypes()
{
    qRegisterMetaType<Badge>("Badge");
    qRegisterMetaType<BadgeList>("BadgeList");
}
