#pragma once

// The national radiology worklist as the practice server relays it, and the firm's radiology
// devices by room (request 233: "getDevices", "addDevice", "modifyDevice", "deleteDevice"; the
// changes only from administrators). A new order (227) gets its accession number, the order's
// prefix and a running number, and the state "Scheduled"; 228 cancels, 229 completes with the
// result description, 231 is accepted, 226 lists a patient's studies. Per scheduled study a
// DICOM worklist file is kept in `worklistFolder` (when set) for a modality worklist server to
// serve, and removed when the study is cancelled or completed.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtGlobal>

class DevServer;

class RadiologyWorklist : public QObject
{
    Q_OBJECT

public:
    static RadiologyWorklist *of(DevServer &server);

    // Requests of these types fail (status 3) with the text in "error".
    QHash<int, QString> failures;
    // Device tasks that fail ("addDevice", ...).
    QSet<QString> failingTasks;
    // Where the worklist files go (one "<accession number>.wl" per scheduled study); none when empty.
    QString worklistFolder;
    // The AE title the entries are scheduled for.
    QString stationAeTitle = QStringLiteral("ZUVELORTG");

    // The stored record of a study; empty when unknown.
    QJsonObject study(const QString &accessionNumber) const;

private:
    explicit RadiologyWorklist(DevServer &server);
};

void installRadiology(DevServer &server);
// A scheduled panoramic study of the patient, once.
void addDemoRadiologyStudy(DevServer &server, quint32 patientId);
// Two rooms with devices for each demo clinic, once.
void seedDemoRadiology(DevServer &server);
