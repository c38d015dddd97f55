#pragma once

// Patient-safety incident reports (239): action 0 queries a patient's reports ("list" true gives
// the summary of each; "sourceIdentifier", "actuality" and the date bounds narrow them), 8 stores
// a new report (its id and a new UUID as "sourceIdentifier"), 6 changes the report named by
// "targetEventId" (or its "sourceIdentifier") of the same patient; saves from users above level
// 0. Answers are JSON objects: {"data": ...} or, with status 3, {"error": {"code", "errorMsg"}}.
// Also the terminology value sets of the incident form (238): every entry {"system",
// "definition", "display"} of the form's eleven sets and one set the form does not use.
// Demo: two reports of patient 1 and one of patient 2, seeded into a new store once; the reports
// are kept in the server's store.

#include "devserver/storedrecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>

class DevServer;

class AdverseEventBook : public QObject
{
    Q_OBJECT

public:
    static AdverseEventBook *of(DevServer &server);

    QList<QJsonObject> reports() const { return m_reports.values(); }
    // Adds a report as the server stores it: gives it the next id (and a source identifier when
    // it has none).
    QJsonObject add(QJsonObject report);
    // Only into a store that is new to the reports.
    void seedDemo(const QDate &today);

    // Actions of 239 answered with an error object; tests set them.
    QSet<int> failing;
    // Whether 238 fails with an error object.
    bool failingValueSets = false;

    static QJsonArray valueSets(const QString &system);

private:
    explicit AdverseEventBook(DevServer &server);
    friend void installAdverseEvents(DevServer &server);

    // By id, so the reports list in the order they were made.
    StoredMap<int, QJsonObject> m_reports;
    StoredCounter m_nextId;
    bool m_newStore = false;
};

void installAdverseEvents(DevServer &server);
