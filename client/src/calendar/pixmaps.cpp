/*
 * Loads the calendar's pictures into one shared list on first use and hands out references and
 * pointers into it. The list is indexed by the Picture enum. Since it holds pixmaps, instance()
 * needs a running QGuiApplication.
 */
#include "client/src/calendar/pixmaps.h"
#include "client/src/kit/kitresources.h"

#include <QDebug>

// Q_INIT_RESOURCE has to be used outside any namespace, and must run before the first picture is
// read.
static void initCalendarResources()
{
    Q_INIT_RESOURCE(calendar);
    initKitResources();
}

Pixmaps::Pixmaps() : m_pictures(PictureCount)
{
    initCalendarResources();
    for (int i = 0; i < PictureCount; ++i) {
        const QPixmap source(resource(Picture(i)));
        // A picture that fails to load leaves a null pixmap in its place, so the indexes still
        // match the enum.
        if (!source.isNull())
            m_pictures[i] = source.scaled(13, 13, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

Pixmaps &Pixmaps::instance()
{
    static Pixmaps pixmaps;
    return pixmaps;
}

QString Pixmaps::resource(Picture picture)
{
    // Same order as the Picture enum; an entry inserted in one list alone shifts the pictures
    // after it.
    static const char *const files[PictureCount] = {
        "users_family_16x16.png",   "exclamation_black_16x16.png", "about_16x16.png",
        "calendar_1_16x16.png",     "briefcase2_16x16.png",        "clock_16x16.png",
        "mobilephone_16x16.png",    "mobilephone_16x16_clock.png", "mobilephone_16x16_warning.png",
        "apple_32x32.png",          "first_aid_32x32.png",         "palm_tree_32x32.png",
        "pin2_green_32x32.png",     "earth_time_24x24.png",        "etervis16x16.png",
        "hospital_64x64.png",       "mail_ok_16x16.png",           "mail_clock_16x16.png",
        "emoticon_smile_16x16.png", "tooth_prothesis_16x16.png",   "symbol_percent_16x16.png"};
    return QStringLiteral(":/calendar/images/") + QLatin1String(files[picture]);
}

// The pointers lead into the singleton's list, so callers must not delete them.
const QPixmap *Pixmaps::getSlotTypeImg_v3(Data::WorkScheduleTimeSlot::SlotTypes type) const
{
    switch (int(type)) {
    case 2: return nullptr;
    case 3: return &apple();
    case 4: return &firstAid();
    case 5: return &palmTree();
    case 7: return &earthTime();
    case 8: return &hospital();
    default:
        qDebug() << "getSlotTypeImg:undefined slot type img";
        return nullptr;
    }
}
