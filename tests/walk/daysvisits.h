#pragma once

// The day's visits a money walk bills: booked ones of patients who owe nothing yet, each the
// patient's only visit that the calendar shows (the demo's first four patients owe on bills of
// their own, which the pay window would list too); a visit's card opened from its menu.

#include "tests/walk/walk.h"

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QStringList>

#include <functional>

// The demo's patients born from 2006 on, younger than 21 in these years, whose care the Fund pays:
// a doctor's entry of theirs asks which bill to make, and the card of those under 19 opens on the
// Fund's codes. Every other demo patient is an adult whose entry asks whether to make a sales bill.
inline QStringList demoYoungPatients()
{
    return {QStringLiteral("Mari-Liis Kuusk"), QStringLiteral("Siim Lill"), QStringLiteral("Maarja Uibo"),
            QStringLiteral("Grete Tamm"), QStringLiteral("Oskar Vares")};
}

// Whether a visit's tool tip lines tell an adult's visit of dental care, for `fits` below: its card
// opens on dental work (a prosthetics visit's on other work), and its entry asks no more than
// whether to make a sales bill (a child's or a prosthetics visit's may ask which bill to make).
inline bool dentalVisitOfAnAdult(const QStringList &visit)
{
    return !demoYoungPatients().contains(visit.value(0).mid(8)) && visit.contains(QStringLiteral("Profiil: Hambaravi"));
}

// Up to `wanted` such patients, in the calendar's order; fewer when the calendar shows fewer. Which
// patients come first follows the date, as the demo's weeks fall on it: a walk that needs a kind of
// patient or visit says so in `fits`, which is given the visit's tool tip lines.
inline QStringList patientsOfBookedVisitsOwingNothing(Walk &walk, int wanted,
                                                      const std::function<bool(const QStringList &)> &fits = {})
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
            && lines.contains(QStringLiteral("Staatus: Broneeritud")) && (!fits || fits(lines))
            && walk.find({{QStringLiteral("tip"), QStringLiteral("Klient: ") + patient}}).value(QLatin1String("count")).toInt() == 1)
            patients << patient;
    }
    return patients;
}

// A visit of the calendar by its patient, as its tool tip names him.
inline QJsonObject visitOf(const QString &patient)
{
    return {{QStringLiteral("tip"), QStringLiteral("Klient: ") + patient}};
}

// An entry of the patient's visit's menu (a popup: a window of no title), chosen.
inline bool openFromVisitMenu(Walk &walk, const QString &patient, const QString &entry)
{
    return walk.click(visitOf(patient), 3) && walk.click({{QStringLiteral("window"), QString()}, {QStringLiteral("text"), entry}});
}

// The visit's menu entry "Ravikaart", the card's question whether to change the visit's status
// answered yes when it asks: the title of the patient's card once it is drawn, empty when it
// did not open.
inline QString openCardFromVisitMenu(Walk &walk, const QString &patient)
{
    const QJsonObject yes{{QStringLiteral("window"), QStringLiteral("Staatuse muutmine")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
    const auto found = [&](const QJsonObject &what) { return walk.find(what).value(QLatin1String("found")).toBool(); };
    const auto card = [&] {
        for (const QJsonObject &window : walk.windows()) {
            const QString title = window.value(QLatin1String("title")).toString();
            if (title.startsWith(QStringLiteral("Ravikaart - ") + patient))
                return title;
        }
        return QString();
    };
    if (!openFromVisitMenu(walk, patient, QStringLiteral("Ravikaart"))
        || !walk.waitUntil([&] { return found(yes) || !card().isEmpty(); }))
        return QString();
    if (found(yes) && !walk.click(yes))
        return QString();
    if (!walk.waitUntil([&] { return !card().isEmpty(); }))
        return QString();
    const QString title = card();
    return walk.settledWindow(title).isEmpty() ? QString() : title;
}

// The entry of the patient's visit menu in the calendar ("Ravikaart", "Ava ravikaart aktiivsena"),
// and the card's question whether to make a visit of another day active answered yes when it
// asks: the card opens on the visit, ready for the doctor's new entry ("LISA uus kanne" offered),
// or, with `newEntry` false (the doctor's entry of the visit is there), with its diary listed.
inline bool openVisitCard(Walk &walk, const QString &patient, const QString &entry, bool newEntry = true)
{
    const QJsonObject yes{{QStringLiteral("window"), QStringLiteral("Staatuse muutmine")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
    const QJsonObject add{{QStringLiteral("name"), QStringLiteral("visitAddButton")}};
    if (!openFromVisitMenu(walk, patient, entry)
        || !walk.waitUntil([&] { return walk.find(yes).value(QLatin1String("found")).toBool() || walk.find(add).value(QLatin1String("found")).toBool(); }))
        return false;
    if (walk.find(yes).value(QLatin1String("found")).toBool() && !walk.click(yes))
        return false;
    const QJsonObject listed{{QStringLiteral("class"), QStringLiteral("ToothVisitWidget")}};
    return walk.waitUntil([&] {
        const QJsonObject button = walk.find(add);
        return newEntry ? button.value(QLatin1String("enabled")).toBool()
                        : button.value(QLatin1String("found")).toBool() && walk.find(listed).value(QLatin1String("found")).toBool();
    });
}

// Every widget or item that matches `what`, each answer with the index that asks for it again.
inline QList<QJsonObject> allMatches(Walk &walk, const QJsonObject &what)
{
    QList<QJsonObject> found;
    for (int index = 0; index < 100; ++index) {
        QJsonObject one = what;
        one.insert(QStringLiteral("index"), index);
        QJsonObject answer = walk.find(one);
        if (!answer.value(QLatin1String("found")).toBool())
            break;
        answer.insert(QStringLiteral("index"), index);
        found << answer;
    }
    return found;
}

// The probe's answer (with its index) for the widget of this object name within the diary's entry
// whose note holds `note`: the block (a ToothVisitWidget) around that note. An empty object when
// no block holds the note or the block has no such widget.
inline QJsonObject diaryBlockField(Walk &walk, const QString &note, const QString &name)
{
    const auto named = [](const QString &objectName) { return QJsonObject{{QStringLiteral("name"), objectName}}; };
    QRect block;
    for (const QJsonObject &text : allMatches(walk, named(QStringLiteral("edit"))))
        if (text.value(QLatin1String("value")).toString().contains(note))
            for (const QJsonObject &entry : allMatches(walk, {{QStringLiteral("class"), QStringLiteral("ToothVisitWidget")}}))
                if (Walk::rect(entry, "rect").contains(Walk::rect(text, "rect")))
                    block = Walk::rect(entry, "rect");
    if (block.isEmpty())
        return {};
    for (const QJsonObject &field : allMatches(walk, named(name)))
        if (block.contains(Walk::rect(field, "rect")))
            return field;
    return {};
}

// The title of a shown window that begins with `start`; empty when none.
inline QString windowTitleStarting(Walk &walk, const QString &start)
{
    for (const QJsonObject &window : walk.windows()) {
        const QString title = window.value(QLatin1String("title")).toString();
        if (title.startsWith(start))
            return title;
    }
    return QString();
}

// The first visit of the signed-in doctor's calendar opened, its visit window's "Salvesta ja ava
// ravikaart": the card's title once the card has settled; empty when it does not come.
inline QString openFirstVisitsCard(Walk &walk)
{
    QString title;
    if (!walk.doubleClick({{QStringLiteral("tip"), QStringLiteral("Klient: ")}})
        || !walk.click(QJsonObject{{QStringLiteral("name"), QStringLiteral("buttonSaveTooth")}})
        || !walk.waitUntil([&] { return !(title = windowTitleStarting(walk, QStringLiteral("Ravikaart - "))).isEmpty(); }))
        return QString();
    return walk.settledWindow(title).isEmpty() ? QString() : title;
}
