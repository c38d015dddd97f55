/*
 * Has an ID card sign a challenge that is already a digest, and turns a refusal into text for the
 * user. The result carries either a signature or an error.
 */
#include "client/src/ehealth/fundsigning.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslKey>

int digestHashKind(int size)
{
    switch (size) {
    case 20: return 0; // SHA-1
    case 32: return 2; // SHA-256
    case 48: return 3; // SHA-384
    case 64: return 4; // SHA-512
    default: return -1;
    }
}

QString cardRefusalText(const QByteArray &statusWord)
{
    // Upper case first, so that "63c2" is matched as "63C2".
    const QByteArray word = statusWord.toUpper();
    if (word == "6983" || word == "63C0")
        return QCoreApplication::translate("MispXteeDialog", "PIN1 blokeeritud!");
    if (word == "63C1" || word == "63C2" || word == "63C3")
        return QCoreApplication::translate("MispXteeDialog", "Vale PIN kood!");
    return QCoreApplication::translate("MispXteeDialog", "Viga ID-kaardiga suhtlemisel!");
}

FundSignature signFundChallenge(IdCardSigner *card, const QString &pin, const QByteArray &challenge,
                                const QByteArray &certificate)
{
    FundSignature result;
    // The hash kind follows from the length alone: 32 bytes give 2, 33 give -1. An unfitting
    // length ends here, before the card or the PIN is used.
    const int kind = digestHashKind(challenge.size());
    if (kind < 0) {
        result.error = QCoreApplication::translate("MispXteeDialog", "Andmete signeerimine ebaõnnestus!");
        return result;
    }
    if (!card) {
        // An empty status word matches no PIN case and gives the general card error.
        result.error = cardRefusalText(QByteArray());
        return result;
    }
    // The certificate must be in DER form; its public key tells the card which algorithm to sign
    // with.
    const QSsl::KeyAlgorithm algorithm = QSslCertificate(certificate, QSsl::Der).publicKey().algorithm();
    const IdCardSignature signed_ = card->sign(1, kind, pin, challenge, algorithm);
    if (signed_.signature.isEmpty())
        result.error = cardRefusalText(signed_.statusWord);
    else
        result.signature = signed_.signature;
    return result;
}

void wipeText(QString &text)
{
    if (!text.isEmpty()) {
        // Only this holder's buffer: a copy made elsewhere (the PIN field) is that holder's to wipe.
        QChar *data = text.data();
        for (int i = 0; i < text.size(); ++i)
            data[i] = QChar(u'\0');
    }
    // Clearing alone could release the buffer with its characters intact, so they are overwritten
    // first.
    text.clear();
}
