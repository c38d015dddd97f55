#include "idcard/pcsc.h"

#include <winscard.h>

namespace Pcsc {

Api::~Api() = default;

namespace {
qint32 code(LONG result) { return qint32(quint32(result)); }
} // namespace

qint32 LiteApi::establishContext(quintptr *context)
{
    SCARDCONTEXT handle = 0;
    const LONG result = SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &handle);
    *context = result == SCARD_S_SUCCESS ? quintptr(handle) : 0;
    return code(result);
}

qint32 LiteApi::releaseContext(quintptr context) { return code(SCardReleaseContext(SCARDCONTEXT(context))); }

qint32 LiteApi::listReaders(quintptr context, QByteArray *multiString)
{
    multiString->clear();
    DWORD length = 0;
    LONG result = SCardListReaders(SCARDCONTEXT(context), nullptr, nullptr, &length);
    // pcsc-lite reports an empty listing as an error; the login window still has to learn
    // that there is no reader, so it counts as a successful empty listing.
    if (result == SCARD_E_NO_READERS_AVAILABLE)
        return Success;
    if (result != SCARD_S_SUCCESS)
        return code(result);
    QByteArray buffer(int(length), '\0');
    result = SCardListReaders(SCARDCONTEXT(context), nullptr, buffer.data(), &length);
    if (result == SCARD_E_NO_READERS_AVAILABLE)
        return Success;
    if (result != SCARD_S_SUCCESS)
        return code(result);
    *multiString = buffer.left(int(length));
    return Success;
}

qint32 LiteApi::getStatusChange(quintptr context, const QByteArray &reader, ReaderState *state)
{
    SCARD_READERSTATE record{};
    record.szReader = reader.constData();
    record.dwCurrentState = state->currentState;
    const LONG result = SCardGetStatusChange(SCARDCONTEXT(context), 0, &record, 1);
    // With time-out 0 pcsc-lite answers "timed out" when nothing changed since the state the
    // caller knew; the record then still holds the reader's state.
    if (result == SCARD_S_SUCCESS || result == SCARD_E_TIMEOUT) {
        // The changed flag belongs to this call; copied back as current state it would make
        // every later call report a change.
        state->eventState = quint32(record.dwEventState) & ~quint32(SCARD_STATE_CHANGED);
        const DWORD atrLength = qMin<DWORD>(record.cbAtr, MAX_ATR_SIZE);
        state->atr = QByteArray(reinterpret_cast<const char *>(record.rgbAtr), int(atrLength));
    }
    return code(result);
}

qint32 LiteApi::connect(quintptr context, const QByteArray &reader, quint32 shareMode, quint32 protocols,
                        quintptr *card, quint32 *activeProtocol)
{
    SCARDHANDLE handle = 0;
    DWORD protocol = 0;
    const LONG result = SCardConnect(SCARDCONTEXT(context), reader.constData(), shareMode, protocols, &handle, &protocol);
    *card = quintptr(handle);
    *activeProtocol = quint32(protocol);
    return code(result);
}

qint32 LiteApi::beginTransaction(quintptr card) { return code(SCardBeginTransaction(SCARDHANDLE(card))); }

qint32 LiteApi::transmit(quintptr card, quint32 protocol, const QByteArray &apdu, QByteArray *answer)
{
    unsigned char buffer[1024] = {};
    DWORD length = sizeof buffer;
    const SCARD_IO_REQUEST *pci = protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    const LONG result = SCardTransmit(SCARDHANDLE(card), pci, reinterpret_cast<const unsigned char *>(apdu.constData()),
                                      DWORD(apdu.size()), nullptr, buffer, &length);
    answer->clear();
    if (result == SCARD_S_SUCCESS)
        *answer = QByteArray(reinterpret_cast<const char *>(buffer), int(qMin<DWORD>(length, sizeof buffer)));
    return code(result);
}

qint32 LiteApi::endTransaction(quintptr card) { return code(SCardEndTransaction(SCARDHANDLE(card), SCARD_LEAVE_CARD)); }

qint32 LiteApi::disconnect(quintptr card) { return code(SCardDisconnect(SCARDHANDLE(card), SCARD_LEAVE_CARD)); }

} // namespace Pcsc
