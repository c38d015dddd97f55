/*
 * Holds the steps the card kinds share: connecting, sending file reads in pieces, picking tagged
 * values out of answers and wiping PINs. The constructor takes the ATR from the reader and opens
 * the transaction; a derived card then fills m_data through m_reader. That reader is borrowed, so
 * it must outlive the card.
 */
#include "idcard/defaultcard.h"

#include "idcard/eidcard.h"
#include "idcard/idemiacard.h"
#include "idcard/thalescard.h"

#include <QMultiMap>

DefaultCard::DefaultCard(IDReader *reader)
    : m_selectMf(apdu("00 A4 00 0C")),
      m_internalAuthenticate(apdu("00 88 00 00 00 00")),
      m_readBinary(apdu("00 B0 00 00 00")),
      m_readRecord(apdu("00 B2 00 04 00")),
      m_verify(apdu("00 20 00 00 00")),
      m_computeSignature(apdu("00 2A 9E 9A 00 00")),
      m_reader(reader)
{
    m_data.setAtr(reader->atr());
    if (reader->connectCard(2, 3))
        reader->beginTransaction();
}

DefaultCard::~DefaultCard() = default;

QByteArray DefaultCard::apdu(const char *hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

// Tags and lengths are one byte each. The four template tags are stored and then entered, so their
// contents land in the same map: 62 04 85 02 05 DC gives 62 with four bytes and 85 with 05 DC. A
// repeated tag keeps its last value.
QMap<quint8, QByteArray> DefaultCard::parseTlv(const QByteArray &data)
{
    QMap<quint8, QByteArray> tags;
    int position = 0;
    while (position + 1 < data.size()) {
        const quint8 tag = quint8(data.at(position));
        const int length = quint8(data.at(position + 1));
        const int start = position + 2;
        // A length running past the input is cut at its end rather than read beyond it.
        tags.insert(tag, data.mid(start, qMin(length, data.size() - start)));
        if (tag == 0x62 || tag == 0x64 || tag == 0x6F || tag == 0xA1)
            position = start;
        else
            position = start + length;
    }
    return tags;
}

// The bytes collected so far are the next offset, high byte first: after 300 bytes the command
// carries 01 2C. The last piece may take the result past size, and size 0 gives an empty array,
// not a failure.
std::optional<QByteArray> DefaultCard::readBinaryFile(const QByteArray &readCommand, int size)
{
    QByteArray der;
    while (der.size() < size) {
        QByteArray read = readCommand;
        read[2] = char(der.size() / 256);
        read[3] = char(der.size() % 256);
        const CardResponse chunk = m_reader->transmit(read);
        if (!chunk.isOk() || chunk.data.isEmpty())
            return std::nullopt;
        der.append(chunk.data);
    }
    return der;
}

CardResponse DefaultCard::transmitWiping(QByteArray &command, QByteArray &pin)
{
    const CardResponse response = m_reader->transmit(command);
    pin.fill('\0');
    command.fill('\0');
    return response;
}

QString DefaultCard::decodeText(const QByteArray &data)
{
    QByteArray bytes = data.trimmed();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

QString DefaultCard::firstEmail(const QSslCertificate &certificate)
{
    const QStringList emails = certificate.subjectAlternativeNames().values(QSsl::EmailEntry);
    return emails.isEmpty() ? QString() : emails.first();
}

int DefaultCard::kindOfAtr(const QString &atr)
{
    // Kind 0 is a valid match, hence the test against -1.
    for (int kind : {EidCard::matchAtr(atr), IDEMIACard::matchAtr(atr), ThalesCard::matchAtr(atr)})
        if (kind != -1)
            return kind;
    return -1;
}
