/*
 * Runs a polling loop on its own thread that notices cards, reads one and keeps its data, and
 * signs with that card when asked. m_mutex guards the context and the kept card, and also keeps
 * polling and signing from talking to the card at the same time. A second mutex covers just the
 * sleep between polls, so that stop() can cut it short.
 */
#include "idcard/idmanager.h"

#include "client/lib/threadstack/signalstack.h"
#include "idcard/eidcard.h"
#include "idcard/idemiacard.h"
#include "idcard/thalescard.h"

#include <QMutexLocker>

#include <memory>

IDManager *IDManager::instance()
{
    // The API is built first and so destroyed last, as the manager's destructor still releases its
    // context through it.
    static Pcsc::LiteApi api;
    static IDManager manager(&api);
    return &manager;
}

IDManager::IDManager(Pcsc::Api *api, int periodMs) : m_api(api), m_period(periodMs)
{
    qRegisterMetaType<IDManager::ReaderEvent>("ReaderEvent");
    qRegisterMetaType<IDManager::ReaderEvent>("IDManager::ReaderEvent");
    // Both slots run in the new thread in the order connected, so the signal stack is in place
    // before the polling starts.
    connect(&m_thread, &QThread::started, &giveThreadSignalStack);
    connect(&m_thread, &QThread::started, this, &IDManager::monitor);
    moveToThread(&m_thread);
}

IDManager::~IDManager()
{
    stop();
    // The loop uses the context until it ends, so the context is released after the wait.
    m_thread.wait();
    if (m_context)
        m_api->releaseContext(m_context);
}

bool IDManager::establishContext()
{
    QMutexLocker lock(&m_mutex);
    return establishContextLocked();
}

// Call with m_mutex held. The mutex is not recursive, so monitor(), which holds it already, calls
// this rather than establishContext().
bool IDManager::establishContextLocked()
{
    if (!m_context) {
        quintptr context = 0;
        if (m_api->establishContext(&context) == Pcsc::Success)
            m_context = context;
    }
    return m_context != 0;
}

void IDManager::start() { m_thread.start(QThread::InheritPriority); }

void IDManager::stop()
{
    m_thread.requestInterruption();
    m_thread.quit();
    QMutexLocker lock(&m_sleepMutex);
    m_wake.wakeAll();
}

CardData IDManager::cardData() const
{
    QMutexLocker lock(&m_mutex);
    return m_cardData;
}

QStringList IDManager::listReaders()
{
    QByteArray multiString;
    if (m_api->listReaders(m_context, &multiString) != Pcsc::Success)
        return QStringList();
    // Names are separated by NULs and the list ends with an extra one: "A", NUL, "B", NUL, NUL
    // splits into A, B and empty strings, which are dropped.
    QStringList names = QString::fromUtf8(multiString.constData(), multiString.size()).split(QChar(0));
    names.removeAll(QString());
    if (names.isEmpty())
        emit readerEvent(NoReader);
    return names;
}

// Called with m_mutex held, so a slot run directly by this signal must not call cardData() or
// sign().
void IDManager::clearKeptState()
{
    m_currentReader.clear();
    m_cardData = CardData::none();
    emit readerEvent(CardRemoved);
}

namespace {
std::unique_ptr<DefaultCard> makeCard(int kind, IDReader *reader)
{
    switch (kind) {
    case 1: return std::make_unique<IDEMIACard>(reader);
    case 2: return std::make_unique<ThalesCard>(reader);
    default: return std::make_unique<EidCard>(reader);
    }
}
} // namespace

void IDManager::monitor()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!establishContextLocked())
            return;
    }
    while (!QThread::currentThread()->isInterruptionRequested()) {
        {
            QMutexLocker lock(&m_mutex);
            const QStringList readers = listReaders();
            for (const QString &name : qAsConst(m_previousReaders))
                if (!readers.contains(name) && name == m_currentReader)
                    clearKeptState();
            for (const QString &name : readers) {
                IDReader reader(name, this);
                if (!reader.cardPresent()) {
                    if (name == m_currentReader)
                        clearKeptState();
                    continue;
                }
                // While one card is kept, cards in other readers are passed over, and the kept one
                // is not read again.
                if (!m_currentReader.isEmpty() || !m_cardData.isNull())
                    continue;
                const int kind = DefaultCard::kindOfAtr(reader.atr());
                if (kind == -1)
                    continue;
                std::unique_ptr<DefaultCard> card = makeCard(kind, &reader);
                card->readPersonalData();
                const CardData data = card->cardData();
                // A read that ended without a kind is not kept, so the next poll tries that card
                // again.
                if (data.kind() != -1) {
                    m_currentReader = name;
                    m_cardData = data;
                    emit readerEvent(CardRead);
                }
            }
            m_previousReaders = readers;
        }
        QMutexLocker sleepLock(&m_sleepMutex);
        // Checked under m_sleepMutex, which stop() takes after requesting the interruption, so its
        // wake-up cannot fall between this check and the wait.
        if (!QThread::currentThread()->isInterruptionRequested())
            m_wake.wait(&m_sleepMutex, ulong(m_period));
    }
}

CardResponse IDManager::sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                             QSsl::KeyAlgorithm keyAlgorithm)
{
    QMutexLocker lock(&m_mutex);
    if (m_cardData.isNull() || m_cardData.kind() == -1)
        return CardResponse();
    // Declared after the lock and before the card: the card goes first, then the reader ends the
    // transaction and disconnects, and the mutex is released last.
    IDReader reader(m_currentReader, this);
    CardResponse response;
    {
        std::unique_ptr<DefaultCard> card = makeCard(m_cardData.kind(), &reader);
        response = card->sign(pinType, hashType, pin, hash, keyAlgorithm);
    }
    return response;
}
