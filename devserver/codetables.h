#pragma once

// The stand-in server's code tables: the package of request 24 and the per-table answers of
// the client's refresh after login, with a small demo practice behind them.

#include "data/records/clinic.h"
#include "data/records/material.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"

#include <QDateTime>

class DevServer;

// The time stamp of the demo tables: a client that sends it (or a later one) gets "unchanged". A
// table of the package whose rows changed since carries a later stamp of its own.
QDateTime codeTablesStamp();

// The firm's clinics (the company first), as the refresh hands them out.
Data::ClinicList demoClinics();
// The settings the refresh hands out.
Data::SettingList demoSettings();
// A firm setting of this run of the program, handed out before the demo ones (call before serving).
void addRunSetting(const Data::Setting &setting);

// A staff member as the stand-in hands him out: working in the two clinics unless the store says otherwise.
Data::User withDemoClinics(Data::User user);
// The demo time slots of this week, as the refresh hands them out.
Data::WorkScheduleTimeSlotList demoTimeSlots();

// The firm's demo materials, as the refresh hands them out.
Data::MaterialList demoMaterials();

// Installs the handlers of request 24, of the per-table requests of the refresh and of 28.
void installCodeTables(DevServer &server);
