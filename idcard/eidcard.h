/*
 * Declares the card class of kind 0, whose command templates are fixed at construction and copied
 * before being filled in.
 */
#pragma once

#include "idcard/defaultcard.h"

class QTextCodec;

// The older EstEID cards.
class EidCard : public DefaultCard
{
public:
    explicit EidCard(IDReader *reader);

    static int matchAtr(const QString &atr);

    void readPersonalData() override;
    CardResponse verifyPin(int pinType, const QString &pin) override;
    CardResponse sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                      QSsl::KeyAlgorithm keyAlgorithm) override;

private:
    // Sets failed when the contents cannot be read; a null certificate alone does not mean
    // failure.
    QSslCertificate readCertificate(const QByteArray &select, bool *failed);
    void readPinRetries();

    const QByteArray m_selectDf;
    const QByteArray m_selectPersonalFile;
    const QByteArray m_selectAuthCertificate;
    const QByteArray m_selectSignCertificate;
    const QByteArray m_restoreEnvironment;
    const QByteArray m_selectPinFile;
    // Belongs to Qt, so the card does not delete it.
    QTextCodec *m_codec;
};
