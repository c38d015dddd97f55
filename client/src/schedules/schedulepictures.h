#pragma once

#include <QCursor>
#include <QString>

// The area's icons and painting cursors live in its own resource file; loaded before first use.
void initScheduleResources();

// A painting cursor from one of the area's pictures (scaled to 24 x 24 when larger); the arrow
// when the picture is missing.
QCursor schedulePaintCursor(const QString &image, int hotX, int hotY);
