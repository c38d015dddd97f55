#pragma once

// The PC/SC calls the ID-card library makes, behind an interface so that tests can script a
// reader and a card. Result codes are the PC/SC codes as 32-bit signed numbers (0 is success).

#include <QByteArray>
#include <QtGlobal>

namespace Pcsc {

enum : qint32 {
    Success = 0,
    CommError = qint32(0x80100013u),
    NoService = qint32(0x8010001Du),
    NoReadersAvailable = qint32(0x8010002Eu),
};

enum : quint32 { StatePresent = 0x20 };

// One reader's state as the status call leaves it.
struct ReaderState
{
    quint32 currentState = 0;
    quint32 eventState = 0;
    QByteArray atr;
};

class Api
{
public:
    virtual ~Api();

    // User scope; a context of 0 is never a held context.
    virtual qint32 establishContext(quintptr *context) = 0;
    virtual qint32 releaseContext(quintptr context) = 0;
    // The readers as a multi-string (names each ended by a NUL byte).
    virtual qint32 listReaders(quintptr context, QByteArray *multiString) = 0;
    // Time-out 0: reads the state at once and never waits for a change.
    virtual qint32 getStatusChange(quintptr context, const QByteArray &reader, ReaderState *state) = 0;
    virtual qint32 connect(quintptr context, const QByteArray &reader, quint32 shareMode, quint32 protocols,
                           quintptr *card, quint32 *activeProtocol) = 0;
    virtual qint32 beginTransaction(quintptr card) = 0;
    // The answer holds data and status word together, at most 1024 bytes.
    virtual qint32 transmit(quintptr card, quint32 protocol, const QByteArray &apdu, QByteArray *answer) = 0;
    virtual qint32 endTransaction(quintptr card) = 0;
    virtual qint32 disconnect(quintptr card) = 0;
};

// pcsc-lite, the platform's PC/SC service.
class LiteApi : public Api
{
public:
    qint32 establishContext(quintptr *context) override;
    qint32 releaseContext(quintptr context) override;
    qint32 listReaders(quintptr context, QByteArray *multiString) override;
    qint32 getStatusChange(quintptr context, const QByteArray &reader, ReaderState *state) override;
    qint32 connect(quintptr context, const QByteArray &reader, quint32 shareMode, quint32 protocols,
                   quintptr *card, quint32 *activeProtocol) override;
    qint32 beginTransaction(quintptr card) override;
    qint32 transmit(quintptr card, quint32 protocol, const QByteArray &apdu, QByteArray *answer) override;
    qint32 endTransaction(quintptr card) override;
    qint32 disconnect(quintptr card) override;
};

} // namespace Pcsc
