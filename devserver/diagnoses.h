#pragma once

// The stand-in's diagnosis catalogue (RHK-10 with Estonian and Latin names), NOMESCO codes and
// visit types, and the users' favourite diagnoses.

#include "data/records/price.h"
#include "data/records/region.h"

#include <QList>
#include <QStringList>

class DevServer;

Data::Rhk10List demoDiagnoses();
Data::NomescoList demoNomescoCodes();
// Rows of the visitTypes code table: code, name, colour, order, clinics, parent.
QList<QStringList> demoVisitTypes();

// The favourites every user starts with, until the user's own marks change them.
QList<int> demoFavouriteDiagnoses();

// Stores each user's favourite marks (push 66) and answers the favourites refresh (67) with
// the signed-in user's favourites.
void installDiagnoses(DevServer &server);
