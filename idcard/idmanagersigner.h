#pragma once

#include "client/src/link/linkhost.h"

class IDManager;

// The ID-card manager as the link's ID-card login uses it.
class IDManagerSigner : public IdCardSigner
{
public:
    explicit IDManagerSigner(IDManager *manager);

    int cardKind() const override;
    IdCardSignature sign(int pinType, int hashType, const QString &pin, const QByteArray &data,
                         QSsl::KeyAlgorithm keyAlgorithm) override;

private:
    IDManager *m_manager;
};
