/*
 * Stands in for the PC/SC layer behind Pcsc::Api, so that card code runs without hardware. A test
 * adds readers and cards first; connect() then looks the card up by reader name and keeps it in
 * m_connected, and transmit() logs each APDU and passes it to FakeCard::answer(). That method
 * matches the whole command as upper-case hex against the card's tables. One mutex guards the
 * readers, cards, connection and log. The public result fields make a chosen call fail and have to
 * be set before that call.
 */
#pragma once

// A scripted PC/SC service for the ID-card tests: readers, cards with APDU transcripts and
// binary files, and a log of every command sent. Safe to use from the monitor's thread.

#include "idcard/pcsc.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

inline QByteArray hexBytes(const char *hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// Has no lock of its own: FakePcsc calls answer() with its mutex held, so a test should finish
// scripting before the card is in use. answer() changes the card, since it uses up scripted
// answers and moves the current file.
struct FakeCard
{
    QByteArray atr;
    quint32 protocol = 2;
    // Command (upper-case hex) -> answers (hex, data and status word); the last answer repeats.
    QHash<QByteArray, QList<QByteArray>> script;
    // SELECT command (upper-case hex) -> content served by READ BINARY after that SELECT.
    QHash<QByteArray, QByteArray> files;
    // Bytes served per READ BINARY, whatever length the command asks for.
    int chunk = 200;
    QByteArray fallback = "6A82";
    QByteArray current;
    bool hasCurrent = false;

    // Replaces earlier answers for the command, which lets a test override one step of a fixture.
    // The key is normalised to the form answer() builds from the APDU.
    void on(const QByteArray &command, const QList<QByteArray> &answers)
    {
        script.insert(command.toUpper().replace(' ', ""), answers);
    }
    // Registers the command twice: in files for the content and in script for the reply to the
    // SELECT itself. A later on() with the same command changes only the reply.
    void file(const QByteArray &select, const QByteArray &content, const QByteArray &answer = "9000")
    {
        const QByteArray key = select.toUpper().replace(' ', "");
        files.insert(key, content);
        on(key, {answer});
    }

    // Order matters: a file is made current first, then a scripted answer wins, then READ BINARY
    // is served, and what remains gets the fallback. A command not listed in files leaves the
    // current file as it was.
    QByteArray answer(const QByteArray &apdu)
    {
        const QByteArray key = apdu.toHex().toUpper();
        if (files.contains(key)) {
            current = files.value(key);
            hasCurrent = true;
        }
        auto it = script.find(key);
        if (it != script.end() && !it->isEmpty()) {
            // Answers are used up until one is left, and that one stays.
            const QByteArray hex = it->size() > 1 ? it->takeFirst() : it->first();
            return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
        }
        // The quint8 casts are needed because char may be signed: 0xB0 would compare as a negative
        // number, and offset bytes from 0x80 up would go wrong.
        if (apdu.size() >= 4 && quint8(apdu.at(1)) == 0xB0 && hasCurrent) {
            const int offset = quint8(apdu.at(2)) * 256 + quint8(apdu.at(3));
            if (offset >= current.size())
                return hexBytes("6B00");
            // A 450-byte file with chunk 200 gives 200, 200 and 50 bytes at offsets 0, 200 and
            // 400; offset 450 or more gets 6B00.
            return current.mid(offset, chunk) + hexBytes("9000");
        }
        return QByteArray::fromHex(fallback);
    }
};

class FakePcsc : public Pcsc::Api
{
public:
    qint32 establishResult = Pcsc::Success;
    qint32 listResult = Pcsc::Success;
    qint32 connectResult = Pcsc::Success;
    qint32 beginResult = Pcsc::Success;
    qint32 transmitError = Pcsc::Success;
    // Answers given verbatim, in order, before the card is asked (for the exchange tests).
    QList<QByteArray> rawAnswers;
    QAtomicInt listings = 0;
    int endTransactions = 0;
    int disconnects = 0;

    void addReader(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_readers.append(name);
    }
    // The card goes with its reader, so a reader added again under that name starts empty.
    void removeReader(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_readers.removeAll(name);
        m_cards.remove(name);
    }
    void insert(const QString &reader, std::shared_ptr<FakeCard> card)
    {
        QMutexLocker lock(&m_mutex);
        m_cards.insert(reader, std::move(card));
    }
    // Affects later status queries and connects only; m_connected shares ownership, so an open
    // connection keeps answering.
    void eject(const QString &reader)
    {
        QMutexLocker lock(&m_mutex);
        m_cards.remove(reader);
    }
    QList<QByteArray> sent() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sent;
    }
    void clearSent()
    {
        QMutexLocker lock(&m_mutex);
        m_sent.clear();
    }
    int transmits() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sent.size();
    }

    qint32 establishContext(quintptr *context) override
    {
        *context = establishResult == Pcsc::Success ? 0x1234 : 0;
        return establishResult;
    }
    qint32 releaseContext(quintptr) override { return Pcsc::Success; }
    qint32 listReaders(quintptr, QByteArray *multiString) override
    {
        QMutexLocker lock(&m_mutex);
        // Atomic, so a test can poll the count without the mutex while another thread lists
        // readers.
        listings.fetchAndAddOrdered(1);
        multiString->clear();
        for (const QString &name : qAsConst(m_readers))
            multiString->append(name.toUtf8()).append('\0');
        // Each name ends in a zero byte and one more closes the list; with no readers that last
        // byte is all there is.
        multiString->append('\0');
        return listResult;
    }
    // Returns at once instead of waiting for a change. An empty reader and an unknown name look
    // the same: state 0 and no ATR.
    qint32 getStatusChange(quintptr, const QByteArray &reader, Pcsc::ReaderState *state) override
    {
        QMutexLocker lock(&m_mutex);
        const auto card = m_cards.value(QString::fromUtf8(reader));
        state->eventState = card ? quint32(Pcsc::StatePresent) : 0u;
        state->atr = card ? card->atr : QByteArray();
        return Pcsc::Success;
    }
    // Holds one connection at a time: a new connect replaces the card that transmit() talks to,
    // and the handle passed there is ignored.
    qint32 connect(quintptr, const QByteArray &reader, quint32, quint32, quintptr *card, quint32 *protocol) override
    {
        QMutexLocker lock(&m_mutex);
        const auto fake = m_cards.value(QString::fromUtf8(reader));
        m_connected = fake;
        *card = fake ? 0x77 : 0;
        *protocol = fake ? fake->protocol : 0;
        return fake ? connectResult : qint32(0x8010000C);
    }
    qint32 beginTransaction(quintptr) override { return beginResult; }
    qint32 transmit(quintptr, quint32, const QByteArray &apdu, QByteArray *answer) override
    {
        QMutexLocker lock(&m_mutex);
        // Logged before any error or raw answer is considered, so sent() also shows commands that
        // failed.
        m_sent.append(apdu.toHex().toUpper());
        answer->clear();
        if (transmitError != Pcsc::Success)
            return transmitError;
        // Raw answers come before the connection check, so exchange tests need no card.
        if (!rawAnswers.isEmpty()) {
            *answer = QByteArray::fromHex(rawAnswers.takeFirst());
            return Pcsc::Success;
        }
        if (!m_connected)
            return qint32(0x80100069);
        *answer = m_connected->answer(apdu);
        return Pcsc::Success;
    }
    qint32 endTransaction(quintptr) override
    {
        ++endTransactions;
        return Pcsc::Success;
    }
    qint32 disconnect(quintptr) override
    {
        ++disconnects;
        QMutexLocker lock(&m_mutex);
        m_connected.reset();
        return Pcsc::Success;
    }

private:
    // Mutable so that the const getters can lock it. It is not recursive: a method holding it must
    // not call another that locks.
    mutable QMutex m_mutex;
    QStringList m_readers;
    QHash<QString, std::shared_ptr<FakeCard>> m_cards;
    std::shared_ptr<FakeCard> m_connected;
    QList<QByteArray> m_sent;
};
