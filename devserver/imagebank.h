#pragma once

// The national image bank's address of a patient's pictures (request 104, "type" "pildipank"):
// the practice server signs in with the clinic's image-bank account and answers with the
// viewer's address, or with the bank's error text.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DevServer;

class NationalImageBank : public QObject
{
    Q_OBJECT

public:
    static NationalImageBank *of(DevServer &server);

    // The image-bank accounts by clinic id; the demo clinic 1 has one.
    QHash<uint, QString> accounts;
    // The viewer's address; "%1" is the account, "%2" the patient's personal code.
    QString viewer = QStringLiteral("https://pildipank.localhost/viewer?account=%1&patient=%2");

    struct Answer
    {
        bool ok = false;
        QString text; // the address, or the bank's error
    };
    Answer address(uint clinicId, const QString &personalCode) const;

    // The 3D study uploads (request 224): a session per createSession, the chunks appended per
    // base file name, each file checked with dcmtk when it is handed on to the bank's PACS.
    struct Upload
    {
        QVariantMap study;              // createSession's parameters
        QByteArray patientCode;         // the study's patient, from the store
        QMap<QString, QByteArray> files; // by file name, as the chunks arrived
        QStringList submitted;          // files the PACS took, in order
        QString state = QStringLiteral("open"); // "open", "completed", "aborted"
    };
    QMap<QString, Upload> uploads; // by session id
    QStringList tasks;             // every task received, in order ("storeChunk" with its size)
    // Test hooks: tasks answered with status 3; tasks left unanswered.
    QSet<QString> failingTasks;
    QSet<QString> heldTasks;

private:
    explicit NationalImageBank(DevServer &server);
};

// Patient ID (0010,0020) of a whole DICOM file, read as the bank's PACS reads it; null when the
// bytes are no DICOM file that parses, or nest deeper than `Dicom::MaxNesting`.
QByteArray dicomPatientIdOf(const QByteArray &file);

void installImageBank(DevServer &server);
// Request 224, the 3D study uploads.
void installImageBankUploads(DevServer &server);
