#pragma once

// The calendar's small pictures, each read once from the resources and scaled to fit 13 x 13, so
// that painting a cell never loads or scales a file.

#include "data/records/workschedule.h"

#include <QObject>
#include <QPixmap>
#include <QVector>

class Pixmaps : public QObject
{
    Q_OBJECT

public:
    enum Picture {
        UsersFamily, Exclamation, About, CalendarOne, Briefcase, Clock, MobilePhone, MobilePhoneClock,
        MobilePhoneWarning, Apple, FirstAid, PalmTree, Pin, EarthTime, EHealth, Hospital, MailOk, MailClock, Smile,
        ToothProsthesis, Percent, PictureCount
    };

    static Pixmaps &instance();
    // The resource a picture is read from.
    static QString resource(Picture picture);

    const QPixmap &picture(Picture picture) const { return m_pictures.at(picture); }
    const QPixmap &usersFamily() const { return picture(UsersFamily); }
    const QPixmap &exclamation() const { return picture(Exclamation); }
    const QPixmap &about() const { return picture(About); }
    const QPixmap &calendarOne() const { return picture(CalendarOne); }
    const QPixmap &briefcase() const { return picture(Briefcase); }
    const QPixmap &clock() const { return picture(Clock); }
    const QPixmap &mobilePhone() const { return picture(MobilePhone); }
    const QPixmap &mobilePhoneClock() const { return picture(MobilePhoneClock); }
    const QPixmap &mobilePhoneWarning() const { return picture(MobilePhoneWarning); }
    const QPixmap &apple() const { return picture(Apple); }
    const QPixmap &firstAid() const { return picture(FirstAid); }
    const QPixmap &palmTree() const { return picture(PalmTree); }
    const QPixmap &pin() const { return picture(Pin); }
    const QPixmap &earthTime() const { return picture(EarthTime); }
    const QPixmap &eHealth() const { return picture(EHealth); }
    const QPixmap &hospital() const { return picture(Hospital); }
    const QPixmap &mailOk() const { return picture(MailOk); }
    const QPixmap &mailClock() const { return picture(MailClock); }
    const QPixmap &smile() const { return picture(Smile); }
    const QPixmap &toothProsthesis() const { return picture(ToothProsthesis); }
    const QPixmap &percent() const { return picture(Percent); }

    // The picture of a time-slot type, compared as a whole number; none for 2 (silently) and for
    // any type without one (with a debug line).
    const QPixmap *getSlotTypeImg_v3(Data::WorkScheduleTimeSlot::SlotTypes type) const;

private:
    Pixmaps();
    QVector<QPixmap> m_pictures;
};
