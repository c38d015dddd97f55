#pragma once

// The national image bank's address of a patient's pictures (request 104, "type" "pildipank"):
// the practice server signs in with the clinic's image-bank account and answers with the
// viewer's address, or with the bank's error text.

#include <QHash>
#include <QObject>
#include <QString>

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

private:
    explicit NationalImageBank(DevServer &server);
};

void installImageBank(DevServer &server);
