/*
 * Wraps one reader's PC/SC calls: the constructor fetches the reader's state, a connection and
 * transaction may follow, and the destructor undoes them. Commands go through transmit(), which
 * handles the card's requests to fetch more data or repeat with another length, on top of
 * exchange(), which does a single round trip.
 */
#include "idcard/idreader.h"

#include "idcard/idmanager.h"

// The length is given because the second byte is a NUL, which would otherwise end the literal.
bool CardResponse::isOk() const { return sw == QByteArray("\x90\x00", 2); }

int CardResponse::pinStatus() const
{
    if (isOk())
        return 0;
    if (sw.size() != 2)
        return 3;
    const quint16 word = quint16(quint8(sw.at(0)) << 8 | quint8(sw.at(1)));
    // The last digit of 63Cx is the number of tries left, so 63C2 is a wrong PIN with two more
    // tries, while 63C0 means blocked, as 6983 does.
    switch (word) {
    case 0x63C0:
    case 0x6983:
        return 2;
    case 0x63C1:
    case 0x63C2:
    case 0x63C3:
        return 1;
    default:
        return 3;
    }
}

IDReader::IDReader(const QString &name, IDManager *manager)
    : m_api(manager->pcscApi()), m_context(manager->contextHandle()), m_name(name.toUtf8())
{
    refreshState();
}

IDReader::~IDReader()
{
    // The transaction has to end while the card is still connected.
    if (m_inTransaction && m_api->endTransaction(m_card) == Pcsc::Success)
        m_inTransaction = false;
    if (m_card) {
        m_api->disconnect(m_card);
        refreshState();
    }
    m_protocol = 0;
    m_card = 0;
}

void IDReader::refreshState()
{
    if (!*m_context)
        return;
    // Hands the last seen state back as the known one, so that the call reports changes against
    // it.
    m_state.currentState = m_state.eventState;
    m_api->getStatusChange(*m_context, m_name, &m_state);
}

QString IDReader::atr() const { return QString::fromLatin1(m_state.atr.toHex().toUpper()); }

bool IDReader::cardPresent() const { return m_state.eventState & Pcsc::StatePresent; }

bool IDReader::connectCard(quint32 shareMode, quint32 protocols)
{
    const qint32 result = m_api->connect(*m_context, m_name, shareMode, protocols, &m_card, &m_protocol);
    refreshState();
    return result == Pcsc::Success;
}

bool IDReader::beginTransaction()
{
    m_inTransaction = m_api->beginTransaction(m_card) == Pcsc::Success;
    return m_inTransaction;
}

CardResponse IDReader::exchange(const QByteArray &apdu)
{
    CardResponse response;
    QByteArray answer;
    const qint32 result = m_api->transmit(m_card, m_protocol == 1 ? 1 : 2, apdu, &answer);
    if (result != Pcsc::Success) {
        response.error = result;
        return response;
    }
    if (answer.size() < 2) {
        // No status word to read: a failed exchange, not a slice of negative length.
        response.error = Pcsc::CommError;
        return response;
    }
    response.sw = answer.right(2);
    response.data = answer.left(answer.size() - 2);
    return response;
}

CardResponse IDReader::transmit(const QByteArray &apdu)
{
    CardResponse response = exchange(apdu);
    if (response.sw.isEmpty())
        return response;

    // 61 xx announces xx more bytes: 61 10 is answered with 00 C0 00 00 10. The call repeats
    // itself while more is announced, and each earlier piece goes in front, so the data stays in
    // order under the last status word.
    if (quint8(response.sw.at(0)) == 0x61) {
        QByteArray getResponse = QByteArray::fromHex("00C00000");
        getResponse.append(response.sw.at(1));
        CardResponse rest = transmit(getResponse);
        rest.data.prepend(response.data);
        return rest;
    }
    // 6C xx names the right length: 00 B0 00 00 00 answered by 6C 20 is sent again as 00 B0 00 00
    // 20. Going through exchange() limits this to one repeat.
    if (quint8(response.sw.at(0)) == 0x6C) {
        QByteArray again = apdu;
        if (again.size() > 4)
            again[4] = response.sw.at(1);
        else
            again.append(response.sw.at(1));
        return exchange(again);
    }
    return response;
}
