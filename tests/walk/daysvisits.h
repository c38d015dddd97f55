#pragma once

// The day's visits a money walk bills: booked ones of patients who owe nothing yet, each the
// patient's only visit that the calendar shows (the demo's first four patients owe on bills of
// their own, which the pay window would list too); a visit's card opened from its menu.

#include "tests/walk/walk.h"

#include <QJsonObject>
#include <QStringList>

// Up to `wanted` such patients, in the calendar's order; fewer when the calendar shows fewer.
inline QStringList patientsOfBookedVisitsOwingNothing(Walk &walk, int wanted)
{
    const QStringList owing{QStringLiteral("Mari Tamm"), QStringLiteral("Jüri Saar"), QStringLiteral("Kadri Sepp"),
                            QStringLiteral("Andres Mägi")};
    const QJsonObject anyVisit{{QStringLiteral("tip"), QStringLiteral("Klient: ")}};
    QStringList patients;
    if (!walk.waitUntil([&] { return walk.find(anyVisit).value(QLatin1String("found")).toBool(); }))
        return patients;
    const int count = walk.find(anyVisit).value(QLatin1String("count")).toInt();
    for (int index = 0; index < count && patients.size() < wanted; ++index) {
        QJsonObject visit = anyVisit;
        visit.insert(QStringLiteral("index"), index);
        const QStringList lines = walk.find(visit).value(QLatin1String("text")).toString().split(QLatin1Char('\n'));
        const QString patient = lines.value(0).mid(8);
        if (!patient.isEmpty() && !owing.contains(patient) && !patients.contains(patient)
            && lines.contains(QStringLiteral("Staatus: Broneeritud"))
            && walk.find({{QStringLiteral("tip"), QStringLiteral("Klient: ") + patient}}).value(QLatin1String("count")).toInt() == 1)
            patients << patient;
    }
    return patients;
}

// The entry of the patient's visit menu in the calendar ("Ravikaart", "Ava ravikaart aktiivsena"),
// and the card's question whether to make a visit of another day active answered yes when it
// asks: the card opens on the visit, ready for a new entry.
inline bool openVisitCard(Walk &walk, const QString &patient, const QString &entry)
{
    const QJsonObject yes{{QStringLiteral("window"), QStringLiteral("Staatuse muutmine")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
    const QJsonObject add{{QStringLiteral("name"), QStringLiteral("visitAddButton")}};
    if (!walk.click({{QStringLiteral("tip"), QStringLiteral("Klient: ") + patient}}, 3)
        || !walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), entry}})
        || !walk.waitUntil([&] { return walk.find(yes).value(QLatin1String("found")).toBool() || walk.find(add).value(QLatin1String("found")).toBool(); }))
        return false;
    if (walk.find(yes).value(QLatin1String("found")).toBool() && !walk.click(yes))
        return false;
    return walk.waitUntil([&] { return walk.find(add).value(QLatin1String("enabled")).toBool(); });
}
