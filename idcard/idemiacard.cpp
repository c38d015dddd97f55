/*
 * Reads and signs with cards of kind 1, whose data and keys are spread over several applications
 * on the card. Each operation therefore selects the application or directory it needs before its
 * real command, and the order of those selections matters. Reading fills m_data from small files,
 * certificates and PIN counters; signing verifies the PIN first and then takes one of two paths by
 * PIN type.
 */
#include "idcard/idemiacard.h"

#include <QStringList>

IDEMIACard::IDEMIACard(IDReader *reader)
    : DefaultCard(reader),
      m_selectMain(apdu("00 A4 04 00 10 A0 00 00 00 77 01 08 00 07 00 00 FE 00 00 01 00")),
      m_selectAuthApplication(apdu("00 A4 04 0C 0D E8 28 BD 08 0F F2 50 4F 54 20 41 57 50")),
      m_selectSignApplication(apdu("00 A4 04 0C 10 51 53 43 44 20 41 70 70 6C 69 63 61 74 69 6F 6E")),
      m_setAuthEnvironment(apdu("00 22 41 A4 09 80 04 FF 20 08 00 84 01 81")),
      m_setSignEnvironment(apdu("00 22 41 B6 09 80 04 FF 15 08 00 84 01 9F"))
{
}

int IDEMIACard::matchAtr(const QString &atr)
{
    return atr == QLatin1String("3BDB960080B1FE451F830012233F536549440F9000F1") ? 1 : -1;
}

// Fills the PIN up to 12 bytes with FF: a four-digit PIN gets eight of them. Longer input stays as
// it is.
QByteArray IDEMIACard::padPin(const QString &pin)
{
    QByteArray bytes = pin.toUtf8();
    if (bytes.size() < 12)
        bytes.append(12 - bytes.size(), char(0xFF));
    return bytes;
}

void IDEMIACard::readPersonalData()
{
    if (!m_reader->transmit(m_selectMain).isOk() || !m_reader->transmit(m_selectMf).isOk())
        return;
    // If this directory cannot be selected, the personal fields stay unset but the certificates
    // are still read.
    if (m_reader->transmit(apdu("00 A4 01 0C 02 50 00")).isOk()) {
        for (int file = 1; file <= 8; ++file) {
            QByteArray select = apdu("00 A4 01 0C 02 50 00");
            // Replaces the last byte of the file identifier, giving 50 01 to 50 08.
            select[6] = char(file);
            if (!m_reader->transmit(select).isOk())
                return;
            const CardResponse read = m_reader->transmit(m_readBinary);
            if (!read.isOk())
                return;
            const QString text = decodeText(read.data);
            // The card has no file for FirstName2, field 3, so files from 3 on move up by one:
            // file 3 is Sex (4), file 5 BirthDate (6) and file 8 ExpiryDate (9).
            const int field = file <= 2 ? file : file + 1;
            if (file == 5) {
                if (text.isEmpty())
                    continue;
                // The birth file may carry one more word after the date. "01 02 1980 EST" splits
                // into four parts, loses the last and is parsed as 01.02.1980.
                QStringList parts = text.split(QLatin1Char(' '));
                if (parts.size() > 3)
                    parts.removeLast();
                m_data.setField(field, QDate::fromString(parts.join(QLatin1Char('.')), QStringLiteral("dd.MM.yyyy")));
            } else if (file == 8) {
                m_data.setField(field, QDate::fromString(text, QStringLiteral("dd MM yyyy")));
            } else {
                m_data.setField(field, text);
            }
        }
    }
    bool failed = false;
    m_data.setAuthCertificate(readCertificate(apdu("00 A4 01 0C 02 AD F1"), apdu("00 A4 02 04 02 34 01 00"), &failed));
    m_data.setSignCertificate(readCertificate(apdu("00 A4 01 0C 02 AD F2"), apdu("00 A4 02 04 02 34 1F 00"), &failed));
    if (failed)
        return;
    const QVariant expiry = m_data.field(CardData::ExpiryDate);
    // Without a readable expiry date on the card, the certificate's stands in. It is stored as a
    // date with time, so readers of the field should convert it with toDate().
    if (!expiry.toDate().isValid())
        m_data.setField(CardData::ExpiryDate, m_data.authCertificate().expiryDate());
    m_data.setField(CardData::Email, firstEmail(m_data.authCertificate()));
    readPinRetries();
    m_data.setKind(matchAtr(m_data.atr()));
}

QSslCertificate IDEMIACard::readCertificate(const QByteArray &selectDirectory, const QByteArray &selectFile,
                                            bool *failed)
{
    // Both certificate directories are reached from the master file, so it is selected again for
    // each one. Failure at this stage sets the flag, unlike a certificate file that cannot be
    // selected, which gives a null certificate.
    if (!m_reader->transmit(m_selectMf).isOk() || !m_reader->transmit(selectDirectory).isOk()) {
        *failed = true;
        return QSslCertificate();
    }
    const CardResponse selected = m_reader->transmit(selectFile);
    if (!selected.isOk())
        return QSslCertificate();
    const auto tags = parseTlv(selected.data);
    int size = 1536;
    if (tags.contains(0x80)) {
        const QByteArray value = tags.value(0x80);
        // Tag 80 holds the file size high byte first: 04 B0 is 4 * 256 + 176 = 1200.
        size = (value.size() > 0 ? quint8(value.at(0)) * 256 : 0) + (value.size() > 1 ? quint8(value.at(1)) : 0);
    }
    const std::optional<QByteArray> der = readBinaryFile(m_readBinary, size);
    if (!der) {
        *failed = true;
        return QSslCertificate();
    }
    return QSslCertificate(*der, QSsl::Der);
}

// PIN 1 is asked for in the main application and PIN 2 in the signing one. The answers to the
// selects are not checked; a counter changes just when its own query succeeds, and an answer too
// short to hold the 14th byte counts as no tries.
void IDEMIACard::readPinRetries()
{
    m_reader->transmit(m_selectMain);
    const CardResponse pin1 = m_reader->transmit(apdu("00 CB 3F FF 0A 4D 08 70 06 BF 81 01 02 A0 80 00"));
    if (pin1.isOk())
        m_data.setPinRetries(1, pin1.data.size() > 13 ? quint8(pin1.data.at(13)) : 0);
    m_reader->transmit(m_selectSignApplication);
    const CardResponse pin2 = m_reader->transmit(apdu("00 CB 3F FF 0A 4D 08 70 06 BF 81 05 02 A0 80 00"));
    if (pin2.isOk())
        m_data.setPinRetries(2, pin2.data.size() > 13 ? quint8(pin2.data.at(13)) : 0);
}

CardResponse IDEMIACard::verifyPin(int pinType, const QString &pin)
{
    // The main application is selected for either PIN; PIN 2 then needs the signing application on
    // top, where its reference is 85.
    m_reader->transmit(m_selectMain);
    QByteArray command = m_verify;
    if (pinType == 1) {
        command[3] = char(0x01);
    } else if (pinType == 2) {
        m_reader->transmit(m_selectSignApplication);
        command[3] = char(0x85);
    }
    QByteArray padded = padPin(pin);
    command[4] = char(padded.size());
    command.append(padded);
    return transmitWiping(command, padded);
}

CardResponse IDEMIACard::authenticate(const QByteArray &hash)
{
    // Selecting the application comes before setting its key environment. If either fails, the
    // response has no status word, which pinStatus() reports as 3.
    if (!m_reader->transmit(m_selectAuthApplication).isOk() || !m_reader->transmit(m_setAuthEnvironment).isOk())
        return CardResponse();
    QByteArray command = m_internalAuthenticate;
    command[4] = char(hash.size());
    command.insert(5, hash);
    return m_reader->transmit(command);
}

// The hash goes to the card as given, without a DigestInfo prefix, whatever the hash type and key
// algorithm.
CardResponse IDEMIACard::sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                              QSsl::KeyAlgorithm keyAlgorithm)
{
    const CardResponse verified = verifyPin(pinType, pin);
    if (!verified.isOk())
        return verified;
    if (pinType == 1)
        return authenticate(hash);
    for (const QByteArray &command : {m_selectSignApplication, m_setSignEnvironment}) {
        const CardResponse response = m_reader->transmit(command);
        if (!response.isOk())
            return response;
    }
    QByteArray command = m_computeSignature;
    command[4] = char(hash.size());
    // The data goes in before the template's final zero, so a 48-byte hash gives 00 2A 9E 9A 30,
    // the hash, then 00.
    command.insert(5, hash);
    return m_reader->transmit(command);
}
