#pragma once

// What the stand-in's Mobile-ID and Smart-ID services and its directory share: the people they
// know (their certificates, by personal code), the authentications they completed, and the
// login methods 3, 4 and 5 that rest on them.

#include "data/records/user.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class DevServer;

class Identities : public QObject
{
    Q_OBJECT

public:
    // The server's own, made on first use (it lives as long as the server).
    static Identities *of(DevServer &server);

    // A person's authentication certificate (PEM or DER); the personal code is read from its
    // serial number. False when it cannot be read.
    bool addCertificate(const QByteArray &certificate);
    // DER; empty for a person the services do not know.
    QByteArray certificate(const QByteArray &personalCode) const;
    // The user of the practice with this personal code; id 0 when none.
    Data::User user(const QByteArray &personalCode) const;

    // A completed authentication of the person: the signature that the login then presents.
    QByteArray issueSignature(const QByteArray &personalCode);
    // The person whose completed authentication gave this certificate and signature; empty
    // when the pair was not given out by these services.
    QByteArray personOf(const QByteArray &certificate, const QByteArray &signature) const;

    // Logins with a personal code that the workstation read from its directory (method 4) are
    // refused unless the server was started to allow them: the code proves nothing by itself.
    bool directoryLogins = false;

    // How the next authentications go (tests change them): status questions answered "RUNNING"
    // before the end, the Mobile-ID result, the Smart-ID end result and the control code
    // (-1: a random one).
    int runningPolls = 1;
    QString mobileIdResult = QStringLiteral("OK");
    QString smartIdEndResult = QStringLiteral("OK");
    int controlCode = -1;
    int nextControlCode() const;

private:
    explicit Identities(DevServer &server);

    DevServer &m_server;
    QHash<QByteArray, QByteArray> m_certificates; // personal code -> DER
    QHash<QByteArray, QByteArray> m_signatures;   // signature -> personal code
};

