#pragma once

// The stand-in's demo catalogue of tooth-chart actions and their groups, for every group the
// charts draw.

#include "data/records/toothactions.h"

#include <QStringList>

Data::ToothActionsList demoToothActions();
// Rows of toothActionGroups: code, name, (unused), display order key.
QList<QStringList> demoToothActionGroups();
