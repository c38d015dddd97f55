#pragma once

#include "idcard/carddata.h"
#include "idcard/idreader.h"

#include <QByteArray>
#include <QMap>
#include <QSsl>

#include <optional>

// What the three ID-card kinds share: the reader, the record and the common command templates.
// Building a card connects to it and opens a transaction; destroying the reader ends both.
class DefaultCard
{
public:
    explicit DefaultCard(IDReader *reader);
    virtual ~DefaultCard();

    virtual void readPersonalData() = 0;
    virtual CardResponse verifyPin(int pinType, const QString &pin) = 0;
    // Hash type: 0 SHA-1, 1 SHA-224, 2 SHA-256, 3 SHA-384, 4 SHA-512. Key algorithm: QSsl numbering.
    virtual CardResponse sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                              QSsl::KeyAlgorithm keyAlgorithm) = 0;

    CardData cardData() const { return m_data; }

    static QMap<quint8, QByteArray> parseTlv(const QByteArray &data);
    // Command templates are written as hexadecimal text in which blanks do not count.
    static QByteArray apdu(const char *hex);
    static QString firstEmail(const QSslCertificate &certificate);
    // The card kind of an ATR text, trying the kinds in order; -1 when none matches.
    static int kindOfAtr(const QString &atr);

protected:
    // Reads size bytes of the selected file through readCommand, whose offset bytes are set for each piece;
    // nothing when a piece fails or comes back empty, as asking again at the same offset would never end.
    std::optional<QByteArray> readBinaryFile(const QByteArray &readCommand, int size);
    // Sends a command that carries the PIN, then wipes both so the PIN stays in memory no longer than needed.
    CardResponse transmitWiping(QByteArray &command, QByteArray &pin);
    // Text fields are padded and may end in NUL on some card kinds.
    static QString decodeText(const QByteArray &data);

    const QByteArray m_selectMf;
    const QByteArray m_internalAuthenticate;
    const QByteArray m_readBinary;
    const QByteArray m_readRecord;
    const QByteArray m_verify;
    const QByteArray m_computeSignature;
    IDReader *m_reader;
    CardData m_data;
};
