#pragma once

// The one way the program signs a challenge of the Fund's services with the ID card: only a
// digest-sized challenge is signed, with that digest's kind (20 bytes SHA-1, 32, 48, 64 bytes
// SHA-2), by the authentication key (PIN1); anything else never reaches the card.

#include "client/src/link/linkhost.h"

#include <QByteArray>
#include <QString>

struct FundSignature
{
    QByteArray signature; // empty on failure
    QString error;        // the user's text when there is no signature
};

// The card's hash kind for a digest of this size; -1 when it is no digest.
int digestHashKind(int size);
// `certificate`: DER of the session's certificate, whose key kind the card must know.
FundSignature signFundChallenge(IdCardSigner *card, const QString &pin, const QByteArray &challenge,
                                const QByteArray &certificate);
// The text of a refusal by the card's status word ("6983", "63C1", ...; "9000" or empty: the
// card answered without a signature).
QString cardRefusalText(const QByteArray &statusWord);
// Overwrites the text in place before it is let go.
void wipeText(QString &text);
