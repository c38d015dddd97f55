#pragma once

// The stand-in's relay of the national services over X-tee: one dispatcher of request 94
// (unsigned national queries, by "action"), request 90 (the Fund's signed queries: a challenge
// first, the answer only for a signature that verifies against "cert", by "list") and the
// signing actions of request 88 (Mobile-ID signs the challenge with the demo person's key).
// Later features add their services here. Also the visit-fee cap (232) and the benefit answers
// kept per person (106); the terminology value sets (238) are the incident reports' (adverseevents.h).

#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/access.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class DevServer;
class ServerSession;

class XteeRelay : public QObject
{
    Q_OBJECT

public:
    // An answer of request 94 for one action.
    using Answer = std::function<Data::Response(ServerSession *session, const Data::Request &request)>;
    // The Fund's reply document of one service ("list"), for the signed and the direct X-tee form.
    using Content = std::function<QByteArray(const Data::Request &request)>;

    // The server's own, made on first use.
    static XteeRelay *of(DevServer &server);

    // Whether an action or service may change what the stand-in keeps or the national registers
    // it plays hold (a submission, a cancellation), or only reads. An action taken over by
    // another feature that hands the rest on writes when either does.
    enum class Use { Reads, Writes };
    // `refusal`: what a user with no level is told of a write, in the answer's data as the
    // action's other failures are ("Puuduvad õigused" when empty).
    void addAction(int action, const Answer &answer, Use use, const QString &refusal = QString());
    Answer action(int action) const;
    void addService(const QString &list, const Content &content, Use use);
    // What request 94 (by "action", then by "list") and request 90 (by "list") write, for their
    // handler table's entries.
    HandlerAccess access(bool byAction) const;
    // The key (PEM) with which the stand-in's Mobile-ID signs for the demo person.
    bool setPersonKey(const QByteArray &pem);

    // How Mobile-ID signing goes (tests change them): status answers "RUNNING" before the end,
    // and the end result ("OK", "USER_CANCELLED", ...).
    int runningPolls = 1;
    QString mobileSignResult = QStringLiteral("OK");
    int controlCode = 7;

private:
    explicit XteeRelay(DevServer &server);
    friend void installXtee(DevServer &server);

    struct Private;
    Private *d;
};

// After installMobileId: its login actions stay with it.
void installXtee(DevServer &server);
// An X-tee answer body as the services wrap it.
QByteArray xteeEnvelope(const QString &body);

// A signature over a digest with the key; empty on failure. RSA signs the digest in its
// DigestInfo (the digest's size names its kind); EC signs it as it is.
QByteArray signDigest(const QByteArray &keyPem, const QByteArray &digest);
// Whether the signature over the digest verifies against the certificate's public key (DER).
bool verifyDigestSignature(const QByteArray &certificateDer, const QByteArray &digest, const QByteArray &signature);
