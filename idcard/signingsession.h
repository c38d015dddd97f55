#pragma once

#include <QByteArray>
#include <QString>

class IDManager;

// What the signing dialog needs of the session it signs in. The application installs one;
// tests install their own.
class SigningSession
{
public:
    virtual ~SigningSession();

    // The login method of the session (Data::AuthMethod).
    virtual int authMethod() const = 0;
    // The Smart-ID document number the Smart-ID login kept.
    virtual QString smartIdDocumentNumber() const = 0;
    // The signer's certificate in DER: the card's signing certificate after an ID-card login,
    // the one the login kept otherwise; empty when there is none.
    virtual QByteArray signingCertificate() const = 0;
    // The reader monitor that signs with the card.
    virtual IDManager *idManager() const;

    // Null until the application installs one.
    static SigningSession *instance();
    // Not owned; null removes it.
    static void setInstance(SigningSession *session);
};
