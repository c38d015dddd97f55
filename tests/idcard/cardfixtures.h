/*
 * Builds one scripted FakeCard per ID-card kind, for a test to put into a FakePcsc reader. The
 * caller supplies the two certificates as DER bytes; personal data and PIN counters are fixed
 * here. Entries made with on() give set answers, while those made with file() also serve content
 * to later READ BINARY commands. A test changes a card by calling on() or file() again with the
 * same command, which replaces the entry.
 */
#pragma once

// Transcripts of the three ID-card kinds, written from their documented file systems.

#include "tests/idcard/fakepcsc.h"

#include <QFile>
#include <QString>

namespace Fixture {

inline const char *eidAtr = "3BFE1800008031FE45803180664090A4162A00830F9000EF";
inline const char *idemiaAtr = "3BDB960080B1FE451F830012233F536549440F9000F1";
inline const char *thalesAtr = "3BFF9600008031FE438031B85365494464B085051012233F1D";

// An unopenable file gives an empty array and no error, so callers have to check what they got.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Four hex digits, high byte first, as length fields and READ BINARY offsets need: 200 becomes
// "00C8".
inline QByteArray sizeHex(int size)
{
    return QByteArray::number(size, 16).rightJustified(4, '0').toUpper();
}

inline QByteArray textHex(const QByteArray &text) { return text.toHex().toUpper() + "9000"; }

inline std::shared_ptr<FakeCard> eid(const QByteArray &auth, const QByteArray &sign, quint32 protocol = 1)
{
    auto card = std::make_shared<FakeCard>();
    card->atr = QByteArray::fromHex(eidAtr);
    card->protocol = protocol;
    card->on("00A4000C", {"9000"});
    card->on("00A4010C02EEEE", {"9000"});
    card->on("00A4020C025044", {"9000"});
    card->on("00A4020C020016", {"9000"});
    // The \xC4 byte is Latin-1, and the padding spaces, lone zero byte and unparsable date are
    // there to exercise the reader's clean-up.
    const QList<QByteArray> records{"M\xC4NNIK  ", " MARI-LIIS", QByteArray(1, '\0'), "N", "EST", "15.03.1985",
                                    "48503150000", "AB0123456", "not a date"};
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray command = "00B2" + QByteArray::number(i + 1, 16).rightJustified(2, '0') + "0400";
        // FakeCard hands out answers in turn, so the first read of record 1 gives the surname and
        // later reads the counter.
        QList<QByteArray> answers{textHex(records.at(i))};
        // The retry-counter file has records 1 and 2 too: they come after the personal data.
        if (i == 0)
            answers << "0000000000030000" "9000";
        if (i == 1)
            answers << "0000000000020000" "9000";
        card->on(command, answers);
    }
    // With protocol 2 (T=1) the SELECT ends in an extra 00. Script keys match whole commands, so
    // the byte must be part of the key.
    const QByteArray le = protocol == 2 ? "00" : "";
    card->file("00A4020002AACE" + le, auth, "62048502" + sizeHex(auth.size()) + "9000");
    card->file("00A4020002DDCE" + le, sign, "62048502" + sizeHex(sign.size()) + "9000");
    return card;
}

inline std::shared_ptr<FakeCard> idemia(const QByteArray &auth, const QByteArray &sign)
{
    auto card = std::make_shared<FakeCard>();
    card->atr = QByteArray::fromHex(idemiaAtr);
    card->on("00A4040010A000000077010800070000FE00000100", {"9000"});
    card->on("00A4000C", {"9000"});
    card->on("00A4010C025000", {"9000"});
    const QList<QByteArray> files{"TAMM", "JAAN", "M", "EST", "12 03 1990 EST", "39003120000", "AC0012345",
                                  "05 11 2029"};
    // One digit is appended, which fits the eight files; a tenth would lengthen the command.
    for (int i = 0; i < files.size(); ++i)
        card->file("00A4010C02500" + QByteArray::number(i + 1), files.at(i));
    card->on("00A4010C02ADF1", {"9000"});
    card->on("00A4010C02ADF2", {"9000"});
    // The size stands under tag 80 here, under 85 in eid() and under 81 in thales().
    card->file("00A4020402340100", auth, "62048002" + sizeHex(auth.size()) + "9000");
    card->file("00A4020402341F00", sign, "62048002" + sizeHex(sign.size()) + "9000");
    card->on("00A4040C1051534344204170706C69636174696F6E", {"9000"});
    card->on("00CB3FFF0A4D087006BF810102A08000", {"7006BF810102A0800000000000" "03009000"});
    card->on("00CB3FFF0A4D087006BF810502A08000", {"7006BF810502A0800000000000" "02009000"});
    return card;
}

inline std::shared_ptr<FakeCard> thales(const QByteArray &auth, const QByteArray &sign)
{
    auto card = std::make_shared<FakeCard>();
    card->atr = QByteArray::fromHex(thalesAtr);
    card->on("00A404000CA000000063504B43532D3135", {"9000"});
    card->on("00A404000D446F63756D656E742044617461", {"9000"});
    // The last file is empty, so even a read at offset 0 gets 6B00.
    const QList<QByteArray> files{"KASK", "MARI", "N", "EST", "01 02 1970", "47002010000", "AD7654321", ""};
    for (int i = 0; i < files.size(); ++i)
        card->file("00A40200025" + QByteArray::number(i + 1).rightJustified(3, '0'), files.at(i));
    card->file("00A4080404ADF13411", auth, "62048102" + sizeHex(auth.size()) + "9000");
    card->file("00A4080404ADF23421", sign, "62048102" + sizeHex(sign.size()) + "9000");
    // The tries left follow DF2104: 03 for the first PIN, 02 for the second.
    card->on("00CB00FF05A003830181", {"A00B830181DF2104030303009000"});
    card->on("00CB00FF05A003830182", {"A00B830182DF2104020303009000"});
    return card;
}

} // namespace Fixture
