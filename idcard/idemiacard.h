/*
 * Declares the card class of kind 1, with one select template per application and one environment
 * template per key.
 */
#pragma once

#include "idcard/defaultcard.h"

class IDEMIACard : public DefaultCard
{
public:
    explicit IDEMIACard(IDReader *reader);

    static int matchAtr(const QString &atr);
    /* Returns a plain copy of the PIN, which the caller has to wipe after use. */
    static QByteArray padPin(const QString &pin);

    void readPersonalData() override;
    CardResponse verifyPin(int pinType, const QString &pin) override;
    CardResponse sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                      QSsl::KeyAlgorithm keyAlgorithm) override;

private:
    QSslCertificate readCertificate(const QByteArray &selectDirectory, const QByteArray &selectFile, bool *failed);
    void readPinRetries();
    /* Expects PIN 1 to have been verified in the same transaction, as sign() does. */
    CardResponse authenticate(const QByteArray &hash);

    const QByteArray m_selectMain;
    const QByteArray m_selectAuthApplication;
    const QByteArray m_selectSignApplication;
    const QByteArray m_setAuthEnvironment;
    const QByteArray m_setSignEnvironment;
};
