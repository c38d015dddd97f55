/*
 * Declares a card type that plugs into DefaultCard by overriding how personal data is read, a PIN
 * checked and a hash signed. The static helpers need no card object, and the two const byte arrays
 * are fixed at construction.
 */
#pragma once

#include "idcard/defaultcard.h"

#include <optional>

class ThalesCard : public DefaultCard
{
public:
    explicit ThalesCard(IDReader *reader);

    static int matchAtr(const QString &atr);
    static QByteArray padPin(const QString &pin);

    void readPersonalData() override;
    CardResponse verifyPin(int pinType, const QString &pin) override;
    CardResponse sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                      QSsl::KeyAlgorithm keyAlgorithm) override;

private:
    bool readPersonalFields();
    std::optional<QSslCertificate> readCertificate(const QByteArray &path);
    void readPinRetry(const QByteArray &getData, int pin);

    const QByteArray m_selectPkcs15;
    const QByteArray m_selectDocumentData;
};
