/*
 * Registers the picture resources and builds cursors from them; schedulePaintCursor does the
 * registering itself, so callers need no earlier initScheduleResources call.
 */
#include "client/src/schedules/schedulepictures.h"

#include "client/src/kit/kitresources.h"

#include <QPixmap>

static void initCalendarPictures()
{
    // The web-booking and office cursors are the calendar's markers of those slots.
    Q_INIT_RESOURCE(calendar);
}

void initScheduleResources()
{
    Q_INIT_RESOURCE(schedules);
    initCalendarPictures();
    initKitResources();
}

QCursor schedulePaintCursor(const QString &image, int hotX, int hotY)
{
    initScheduleResources();
    QPixmap picture(image);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    // A 64 by 64 picture shrinks to 24 by 24, and the hot spot applies to that result.
    if (picture.width() > 24 || picture.height() > 24)
        picture = picture.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QCursor(picture, hotX, hotY);
}
