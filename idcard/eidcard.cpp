/*
 * Reads and signs with cards of kind 0. Reading goes from the personal records to the two
 * certificates, then the PIN counters, each step selecting the files it needs, and the results
 * gather in m_data. Signing restores the card's environment, verifies the PIN and then sends the
 * hash, all within the transaction opened by the base constructor.
 */
#include "idcard/eidcard.h"

#include <QStringList>
#include <QTextCodec>

namespace {
// DER DigestInfo prefixes of PKCS #1 by hash type (SHA-1, SHA-224, SHA-256, SHA-384, SHA-512).
QByteArray digestInfoPrefix(int hashType)
{
    switch (hashType) {
    case 0: return DefaultCard::apdu("30 21 30 09 06 05 2B 0E 03 02 1A 05 00 04 14");
    case 1: return DefaultCard::apdu("30 2D 30 0D 06 09 60 86 48 01 65 03 04 02 04 05 00 04 1C");
    case 2: return DefaultCard::apdu("30 31 30 0D 06 09 60 86 48 01 65 03 04 02 01 05 00 04 20");
    case 3: return DefaultCard::apdu("30 41 30 0D 06 09 60 86 48 01 65 03 04 02 02 05 00 04 30");
    case 4: return DefaultCard::apdu("30 51 30 0D 06 09 60 86 48 01 65 03 04 02 03 05 00 04 40");
    default: return QByteArray();
    }
}
} // namespace

EidCard::EidCard(IDReader *reader)
    : DefaultCard(reader),
      m_selectDf(apdu("00 A4 01 0C 02 EE EE")),
      m_selectPersonalFile(apdu("00 A4 02 0C 02 50 44")),
      m_selectAuthCertificate(apdu("00 A4 02 00 02 AA CE")),
      m_selectSignCertificate(apdu("00 A4 02 00 02 DD CE")),
      m_restoreEnvironment(apdu("00 22 F3 01")),
      m_selectPinFile(apdu("00 A4 02 0C 02 00 16")),
      m_codec(QTextCodec::codecForName("Windows-1252"))
{
}

// The comparison is exact, so the text must be upper-case hexadecimal without blanks, as
// IDReader::atr() gives it.
int EidCard::matchAtr(const QString &atr)
{
    static const QStringList atrs{QStringLiteral("3BFE1800008031FE454573744549442076657220312E30A8"),
                                  QStringLiteral("3BFE1800008031FE45803180664090A4162A00830F9000EF"),
                                  QStringLiteral("3BFA1800008031FE45FE654944202F20504B4903")};
    return atrs.contains(atr) ? 0 : -1;
}

void EidCard::readPersonalData()
{
    for (const QByteArray &command : {m_selectMf, m_selectDf, m_selectPersonalFile})
        if (!m_reader->transmit(command).isOk())
            return;
    // Record numbers equal the CardData field numbers 1 to 9, so record 6 is the birth date.
    // Email, field 10, has no record and comes from the certificate below.
    for (int record = 1; record <= 9; ++record) {
        QByteArray command = m_readRecord;
        command[2] = char(record);
        const CardResponse response = m_reader->transmit(command);
        if (!response.isOk())
            return;
        QString text = m_codec->toUnicode(response.data.trimmed());
        // An empty field can arrive as a single NUL, which trimming leaves in place.
        if (text == QString(QChar(0)))
            text.clear();
        if (record == CardData::BirthDate || record == CardData::ExpiryDate)
            m_data.setField(record, QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
        else
            m_data.setField(record, text);
    }
    // One flag serves both calls because readCertificate sets it and does not reset it. A file
    // that cannot be selected just yields a null certificate, while a broken read of its contents
    // ends the whole read.
    bool failed = false;
    m_data.setAuthCertificate(readCertificate(m_selectAuthCertificate, &failed));
    m_data.setSignCertificate(readCertificate(m_selectSignCertificate, &failed));
    if (failed)
        return;
    m_data.setField(CardData::Email, firstEmail(m_data.authCertificate()));
    readPinRetries();
    // The kind is set last because IDManager takes a kind other than -1 as the sign of a finished
    // read; an early return above skips this.
    m_data.setKind(matchAtr(m_data.atr()));
}

QSslCertificate EidCard::readCertificate(const QByteArray &select, bool *failed)
{
    QByteArray command = select;
    if (m_reader->activeProtocol() == 2)
        command.append('\0');
    const CardResponse selected = m_reader->transmit(command);
    if (!selected.isOk())
        return QSslCertificate();
    const auto tags = parseTlv(selected.data);
    // The size used when the select answer has no tag 85. Otherwise the tag holds it high byte
    // first: 05 DC is 5 * 256 + 220 = 1500.
    int size = 1536;
    if (tags.contains(0x85)) {
        const QByteArray value = tags.value(0x85);
        size = value.isEmpty() ? 0 : quint8(value.at(0)) * 256 + (value.size() > 1 ? quint8(value.at(1)) : 0);
    }
    const std::optional<QByteArray> der = readBinaryFile(m_readBinary, size);
    if (!der) {
        *failed = true;
        return QSslCertificate();
    }
    return QSslCertificate(*der, QSsl::Der);
}

void EidCard::readPinRetries()
{
    if (!m_reader->transmit(m_selectMf).isOk() || !m_reader->transmit(m_selectPinFile).isOk())
        return;
    // Record 1 describes PIN 1 and record 2 PIN 2, with the tries left in the sixth byte. A
    // shorter answer counts as no tries.
    for (int record = 1; record <= 2; ++record) {
        QByteArray command = m_readRecord;
        command[2] = char(record);
        const CardResponse response = m_reader->transmit(command);
        if (!response.isOk())
            return;
        m_data.setPinRetries(record, response.data.size() > 5 ? quint8(response.data.at(5)) : 0);
    }
}

// The PIN type is itself the card's PIN reference. PIN 1234 of type 1 gives 00 20 00 01 04 31 32
// 33 34.
CardResponse EidCard::verifyPin(int pinType, const QString &pin)
{
    QByteArray pinBytes = pin.toUtf8();
    QByteArray command = m_verify;
    command[3] = char(pinType);
    command[4] = char(pinBytes.size());
    command.append(pinBytes);
    return transmitWiping(command, pinBytes);
}

CardResponse EidCard::sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                           QSsl::KeyAlgorithm keyAlgorithm)
{
    for (const QByteArray &command : {m_selectMf, m_selectDf, m_restoreEnvironment}) {
        const CardResponse response = m_reader->transmit(command);
        if (!response.isOk())
            return response;
    }
    // A refused PIN ends the operation here, and its status word goes back so that the caller can
    // tell a wrong PIN from a blocked one.
    const CardResponse verified = verifyPin(pinType, pin);
    if (!verified.isOk())
        return verified;
    QByteArray command = pinType == 2 ? m_computeSignature : m_internalAuthenticate;
    const QByteArray data = (keyAlgorithm == QSsl::Rsa ? digestInfoPrefix(hashType) : QByteArray()) + hash;
    command[4] = char(data.size());
    // Inserting at index 5 keeps the template's closing zero, the expected answer length, behind
    // the data. An RSA SHA-256 hash makes 19 + 32 = 51 data bytes, so the length byte is 33 in
    // hexadecimal.
    command.insert(5, data);
    return m_reader->transmit(command);
}
