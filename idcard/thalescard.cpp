/*
 * Reads and signs with one kind of ID card by sending it command bytes through m_reader. Reading
 * fills m_data in steps, from the personal fields through both certificates to the PIN retry
 * counts, and a failure on the way leaves the earlier steps' data in place. Signing checks the
 * PIN, chooses the key, hands over the hash and then fetches the signature; the order matters,
 * since each command builds on the state the card was left in by the one before.
 */
#include "idcard/thalescard.h"

#include <QDebug>

namespace {
QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
} // namespace

ThalesCard::ThalesCard(IDReader *reader)
    : DefaultCard(reader),
      m_selectPkcs15(apdu("00 A4 04 00 0C A0 00 00 00 63 50 4B 43 53 2D 31 35")),
      m_selectDocumentData(apdu("00 A4 04 00 0D 44 6F 63 75 6D 65 6E 74 20 44 61 74 61"))
{
}

int ThalesCard::matchAtr(const QString &atr)
{
    // The last two characters, one byte in hex, are left out of the comparison. qMin() keeps
    // chopped() within its valid range when the text is shorter than that.
    return atr.chopped(qMin(2, atr.size())) == QLatin1String("3BFF9600008031FE438031B85365494464B085051012233F") ? 2
                                                                                                                : -1;
}

QByteArray ThalesCard::padPin(const QString &pin)
{
    QByteArray bytes = pin.toUtf8();
    // "1234" becomes its four digits followed by eight zero bytes. A longer PIN is not cut.
    if (bytes.size() < 12)
        bytes.append(12 - bytes.size(), '\0');
    return bytes;
}

void ThalesCard::readPersonalData()
{
    if (!m_reader->transmit(m_selectPkcs15).isOk()) {
        qDebug().noquote() << "[ERROR]Failed to send AID: " << hex(m_selectPkcs15);
        return;
    }
    if (!readPersonalFields()) {
        qDebug() << "personal info could not found!";
        return;
    }
    const auto auth = readCertificate(apdu("AD F1 34 11"));
    if (!auth) {
        qDebug() << "Auth Cert Invalid!";
        return;
    }
    m_data.setAuthCertificate(*auth);
    const auto signing = readCertificate(apdu("AD F2 34 21"));
    if (!signing) {
        qDebug() << "Sign Cert Invalid!";
        return;
    }
    m_data.setSignCertificate(*signing);
    // A valid date from the card's own fields wins; the certificate's expiry only fills the gap.
    if (!m_data.field(CardData::ExpiryDate).toDate().isValid())
        m_data.setField(CardData::ExpiryDate, auth->expiryDate());
    m_data.setField(CardData::Email, firstEmail(*auth));
    // Reading the fields and certificates has selected other files since, so the application is
    // selected anew before the retry counts are asked for. A failure here only leaves the counts
    // unset.
    if (m_reader->transmit(m_selectPkcs15).isOk()) {
        readPinRetry(apdu("00 CB 00 FF 05 A0 03 83 01 81"), 1);
        readPinRetry(apdu("00 CB 00 FF 05 A0 03 83 01 82"), 2);
    } else {
        qDebug().noquote() << "[ERROR]Failed to send AID: " << hex(m_selectPkcs15);
    }
    m_data.setKind(matchAtr(m_data.atr()));
}

bool ThalesCard::readPersonalFields()
{
    if (!m_reader->transmit(m_selectDocumentData).isOk()) {
        qDebug().noquote() << "[ERROR]Failed to send DF Documents: " << hex(m_selectDocumentData);
        return false;
    }
    // File numbers run from 1 to 8 while field number 3 is left out: file 2 fills field 2, file 3
    // fills field 4, and file 8 fills field 9. A file that cannot be selected ends the reading,
    // but one that is selected and cannot be read is merely skipped.
    for (int file = 1; file <= 8; ++file) {
        QByteArray select = apdu("00 A4 02 00 02 50");
        select.append(char(file));
        if (!m_reader->transmit(select).isOk()) {
            qDebug() << "[WARNING]Missing field: " << file;
            return false;
        }
        const CardResponse read = m_reader->transmit(apdu("00 B0 00 00 00 00 00"));
        if (!read.isOk())
            continue;
        const QString text = decodeText(read.data);
        const int field = file <= 2 ? file : file + 1;
        if (file == 5 || file == 8) {
            if (!text.isEmpty())
                m_data.setField(field, QDate::fromString(text, QStringLiteral("dd MM yyyy")));
        } else {
            m_data.setField(field, text);
        }
    }
    return true;
}

// The answer to the select command carries the file size under tag 81, which tells
// readBinaryFile() how much to fetch. A size shorter than two bytes counts as no certificate.
std::optional<QSslCertificate> ThalesCard::readCertificate(const QByteArray &path)
{
    QByteArray select = apdu("00 A4 08 04");
    select.append(char(path.size()));
    select.append(path);
    const CardResponse selected = m_reader->transmit(select);
    if (!selected.isOk())
        return std::nullopt;
    const QByteArray sizeValue = parseTlv(selected.data).value(0x81);
    if (sizeValue.size() < 2)
        return std::nullopt;
    // High byte first: 05 12 gives 5 * 256 + 18 = 1298. The casts keep bytes from 0x80 up from
    // turning negative where char is signed.
    const int size = quint8(sizeValue.at(0)) * 256 + quint8(sizeValue.at(1));
    const std::optional<QByteArray> der = readBinaryFile(apdu("00 B0 00 00"), size);
    if (!der) {
        qDebug() << "[ERROR] Failed to read the certificate";
        return std::nullopt;
    }
    return QSslCertificate(*der, QSsl::Der);
}

void ThalesCard::readPinRetry(const QByteArray &getData, int pin)
{
    const CardResponse response = m_reader->transmit(getData);
    if (!response.isOk()) {
        qDebug() << "[ERROR]Could not get PIN1 retry count info";
        return;
    }
    // The count is the byte right after this sequence: found at index 6, it is read from index 9.
    const int index = response.data.indexOf(apdu("DF 21 04"));
    if (index >= 0 && index + 3 < response.data.size())
        m_data.setPinRetries(pin, quint8(response.data.at(index + 3)));
}

CardResponse ThalesCard::verifyPin(int pinType, const QString &pin)
{
    if (!m_reader->transmit(m_selectPkcs15).isOk()) {
        qDebug().noquote() << "[ERROR]Failed to send AID: " << hex(m_selectPkcs15);
        return CardResponse();
    }
    if (pinType != 1 && pinType != 2) {
        qDebug() << "[ERROR] Unknown PIN type requested";
        return CardResponse();
    }
    QByteArray command = apdu("00 20 00 00");
    command[3] = char(pinType == 1 ? 0x81 : 0x82);
    QByteArray padded = padPin(pin);
    command.append(char(padded.size()));
    command.append(padded);
    return transmitWiping(command, padded);
}

CardResponse ThalesCard::sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                              QSsl::KeyAlgorithm keyAlgorithm)
{
    const CardResponse verified = verifyPin(pinType, pin);
    if (!verified.isOk()) {
        qDebug().noquote() << "[ERROR] The Pin is incorrect or blocked. SW:" << hex(verified.sw);
        // Passed on unchanged, so that the caller can still read from it whether the PIN was wrong
        // or blocked.
        return verified;
    }
    QByteArray environment;
    if (pinType == 1) {
        environment = apdu("00 22 41 B6 06 80 01 44 84 01 01");
    } else if (pinType == 2) {
        environment = apdu("00 22 41 B6 06 80 01 44 84 01 05");
    } else {
        qDebug() << "[ERROR]: Incorrect PIN type";
        return CardResponse();
    }
    const CardResponse set = m_reader->transmit(environment);
    if (!set.isOk()) {
        qDebug().noquote() << "[ERROR]: Failed to set the security environment (MSE: SET). SW:" << hex(set.sw);
        return set;
    }
    QByteArray object;
    object.append(char(pinType == 1 ? 0x90 : 0x80));
    object.append(char(hash.size()));
    object.append(hash);
    QByteArray hashCommand = apdu("00 2A 90 A0");
    hashCommand.append(char(object.size()));
    hashCommand.append(object);
    const CardResponse hashed = m_reader->transmit(hashCommand);
    if (!hashed.isOk()) {
        qDebug().noquote() << "[ERROR]: Failed to send hash to the card (PSO: HASH). SW:" << hex(hashed.sw);
        return CardResponse();
    }
    // Carries no data of its own: the card signs the hash it was given by the previous command,
    // with the key chosen before that.
    const CardResponse signature = m_reader->transmit(apdu("00 2A 9E 9A 00"));
    if (!signature.isOk())
        qDebug().noquote() << "[ERROR]: Failed to compute the signature. SW:" << hex(signature.sw);
    return signature;
}
