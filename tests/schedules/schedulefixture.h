/*
 * Constructing the fixture makes the schedule tables and fills the clinic, doctor and slot type
 * lists through the client's own models; a test then adds its rows with slotRow and workRow. Those
 * two write straight to the tables by SQL on the default database connection, so the tables must
 * exist first. The helpers are static and keep nothing in the object: what they share is the
 * database and the application-wide models.
 */
#pragma once

// The work schedules over a throw-away cache: the calendar's stand-in application (settings by
// level, user 2 in clinic 2), the schedule tables as the cache makes them, two clinics, three
// doctors and the slot types.

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "tests/calendar/calendarfixture.h"

#include <QSqlError>

struct ScheduleFixture : CalendarFixture
{
    ScheduleFixture() { tables(); }

    static void tables()
    {
        CreateTables::createWorkScheduleList(Data::Response());
        CreateTables::createWorkScheduleTimeSlotList(Data::Response());
        CreateTables::createWorkScheduleTimeSlotNoteList(Data::Response());
        Data::Clinic first;
        first.setId(2);
        first.setName(QStringLiteral("Kesklinna Hambakliinik"));
        Data::Clinic second;
        second.setId(3);
        second.setName(QStringLiteral("Mustamäe filiaal"));
        ClinicListModel::setClinics(QVariant::fromValue(Data::ClinicList{first, second}));
        Data::UserList doctors;
        // Id, first name, last name and profile codes, in that order.
        for (const auto &person : QList<QStringList>{{"2", "Mari", "Maasikas", "A66,A68"},
                                                     {"3", "Kati", "Karu", ""},
                                                     {"4", "Jaan", "Tamm", "A70"}}) {
            Data::User doctor;
            doctor.setId(person.at(0).toUInt());
            doctor.setFirstName(person.at(1));
            doctor.setLastName(person.at(2));
            doctor.setLevel(Data::User::DoctorLevel);
            // Kati Karu is left without the profile parameter altogether, which differs from
            // having an empty one.
            if (!person.at(3).isEmpty())
                doctor.setParam(QStringLiteral("profile"), person.at(3));
            doctors << doctor;
        }
        Model::instance()->doctorListModel()->setUsers(doctors);
        ModelFixture::codeTable(QStringLiteral("appSlotTypes"), 4,
                                {{"1", "Ravi", "2", "Ravi", "1"},
                                 {"2", "Esmaabi", "4", "EA", "2"},
                                 {"3", "Veebiaeg", "7", "Veeb", "3"}});
    }

    static void slotRow(int id, int user, int clinic, int weekDay, const QDate &date, const QTime &start,
                        const QTime &end, int type, const QString &room = QString())
    {
        QSqlQuery query;
        // Values are bound by position: eight in column order, then the room, after the three
        // fixed columns.
        query.prepare(QStringLiteral("INSERT INTO timeslots (id, userId, clinicId, weekDay, slotDate, slotStartTime, "
                                     "slotEndTime, slotType, doubleBooking, slotDesc, slotResources, slotRoom) "
                                     "VALUES(?,?,?,?,?,?,?,?,0,'','',?)"));
        query.addBindValue(id);
        query.addBindValue(user);
        query.addBindValue(clinic);
        query.addBindValue(weekDay);
        query.addBindValue(date.toString(QStringLiteral("yyyy-MM-dd")));
        // Times are stored as text of fixed width, 08:30 as 08:30:00.000, so comparing the texts
        // orders them by time.
        query.addBindValue(start.toString(QStringLiteral("hh:mm:ss.zzz")));
        query.addBindValue(end.toString(QStringLiteral("hh:mm:ss.zzz")));
        query.addBindValue(type);
        query.addBindValue(room);
        // On failure QVERIFY2 returns from this helper only; the calling test is marked failed but
        // runs on.
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    // Unlike in slotRow, the weekday, date and time are texts stored exactly as given, so the
    // caller is answerable for their format.
    static void workRow(int id, int user, int clinic, const QString &weekDay, const QString &date, const QString &time,
                        int type)
    {
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO workSchedule (id, userId, clinicId, weekDay, workDate, workTime, "
                                     "workType, text) VALUES(?,?,?,?,?,?,?,'')"));
        query.addBindValue(id);
        query.addBindValue(user);
        query.addBindValue(clinic);
        query.addBindValue(weekDay);
        query.addBindValue(date);
        query.addBindValue(time);
        query.addBindValue(type);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
};
