/*
 * Wraps the process-wide IDManager behind the CardMonitor interface. manager() fetches it on first
 * use, through openContext(), start() or signer(). Until then the card getters return empty values
 * or zero, and stop() does nothing.
 */
#include "client/src/app/cardmonitor.h"

#include "idcard/idmanager.h"
#include "idcard/idmanagersigner.h"

#include <memory>

namespace {

class IdManagerMonitor : public CardMonitor
{
public:
    explicit IdManagerMonitor(QObject *parent) : CardMonitor(parent) {}

    IDManager *manager()
    {
        if (!m_manager) {
            m_manager = IDManager::instance();
            // Queued, so listeners run in this object's thread even when the event comes from the
            // thread that watches the readers.
            connect(m_manager, &IDManager::readerEvent, this,
                    [this](IDManager::ReaderEvent event) { emit readerEvent(int(event)); }, Qt::QueuedConnection);
        }
        return m_manager;
    }

    bool openContext() override { return manager()->establishContext(); }
    void start() override { manager()->start(); }
    void stop() override
    {
        if (m_manager)
            m_manager->stop();
    }
    bool hasCard() const override
    {
        if (!m_manager)
            return false;
        // One copy serves the three tests, so they judge the same card; any one of them is enough.
        const CardData card = m_manager->cardData();
        return !card.fields().isEmpty() || !card.authCertificate().isNull() || !card.signCertificate().isNull();
    }
    QString holderName() const override
    {
        if (!m_manager)
            return QString();
        const CardData card = m_manager->cardData();
        return QStringLiteral("%1 %2").arg(card.field(CardData::FirstName).toString(),
                                           card.field(CardData::Surname).toString());
    }
    int pin1RetryCount() const override { return m_manager ? m_manager->cardData().pinRetries(1) : 0; }
    QByteArray authenticationCertificate() const override
    {
        return m_manager ? m_manager->cardData().authCertificate().toDer() : QByteArray();
    }
    QByteArray signingCertificate() const override
    {
        return m_manager ? m_manager->cardData().signCertificate().toDer() : QByteArray();
    }
    IdCardSigner *signer() override
    {
        // Created once and kept by the monitor: the caller gets a borrowed pointer that dies with
        // it.
        if (!m_signer)
            m_signer = std::make_unique<IDManagerSigner>(manager());
        return m_signer.get();
    }

private:
    IDManager *m_manager = nullptr;
    std::unique_ptr<IDManagerSigner> m_signer;
};

} // namespace

CardMonitor *createIdCardMonitor(QObject *parent)
{
    // The result has no owner but the parent; with a null parent the caller must delete it.
    return new IdManagerMonitor(parent);
}
