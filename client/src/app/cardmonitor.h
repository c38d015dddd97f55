#pragma once

#include <QByteArray>
#include <QObject>

class IdCardSigner;

// The ID-card reader monitor as the application uses it: a context for the current user, a
// thread that watches the readers, and the card it read. Tests give a stand-in.
class CardMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when a smart-card service answers for this user.
    virtual bool openContext() = 0;
    virtual void start() = 0;
    // Returns at once; the thread ends on its own.
    virtual void stop() = 0;
    // Personal data or a certificate of the card in the reader.
    virtual bool hasCard() const = 0;
    virtual QString holderName() const = 0;
    virtual int pin1RetryCount() const = 0;
    // DER; empty when none.
    virtual QByteArray authenticationCertificate() const = 0;
    virtual QByteArray signingCertificate() const = 0;
    // The signer the link's ID-card login uses; null when there is none.
    virtual IdCardSigner *signer() = 0;

signals:
    // 0 no card service, 1 no reader, 2 no card, 3 card read, 4 card removed.
    void readerEvent(int event);
};

// Over the process-wide ID-card manager.
CardMonitor *createIdCardMonitor(QObject *parent);
