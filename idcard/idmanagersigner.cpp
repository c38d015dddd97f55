/*
 * Passes a signing request to the manager and turns the card's response into the link's result,
 * adding the certificate that belongs to the PIN used.
 */
#include "idcard/idmanagersigner.h"

#include "idcard/idmanager.h"

IDManagerSigner::IDManagerSigner(IDManager *manager) : m_manager(manager) {}

int IDManagerSigner::cardKind() const
{
    const CardData data = m_manager->cardData();
    return data.isNull() ? -1 : data.kind();
}

IdCardSignature IDManagerSigner::sign(int pinType, int hashType, const QString &pin, const QByteArray &data,
                                      QSsl::KeyAlgorithm keyAlgorithm)
{
    const CardResponse response = m_manager->sign(pinType, hashType, pin, data, keyAlgorithm);
    const CardData card = m_manager->cardData();
    IdCardSignature result;
    // Hexadecimal text such as "9000", or empty when the exchange itself failed.
    result.statusWord = response.sw.toHex().toUpper();
    result.status = response.pinStatus();
    // Signature and certificate stay empty on failure, so callers should look at the status first.
    if (response.isOk()) {
        result.signature = response.data;
        result.certificate = (pinType == 2 ? card.signCertificate() : card.authCertificate()).toDer();
    }
    return result;
}
