/*
 * Checks IDReader and CardResponse against a scripted FakePcsc: how an exchange is continued or
 * repeated by status word, how a status word becomes a PIN status, and what a reader does without
 * a context or when it is destroyed. In transmit() the raw answers are queued in the fake and the
 * commands that went out are compared with the expected ones. Readers take their context from the
 * manager, so establishContext() comes first except where its absence is the point.
 */
#include "idcard/idmanager.h"
#include "idcard/idreader.h"
#include "tests/idcard/fakepcsc.h"

#include <QtTest>

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void transmit_data();
    void transmit();
    void pinStatus_data();
    void pinStatus();
    void atrText();
    void withoutContextNothingIsRead();
    void destructorLeavesCard_data();
    void destructorLeavesCard();
};

void TestReader::transmit_data()
{
    // Byte strings in these rows are hex text. "sent" lists every command expected on the wire,
    // follow-ups included.
    QTest::addColumn<QByteArray>("apdu");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("pcscError");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QByteArray>("sw");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("error");

    const QByteArray fci = "6F0E8402ABCD8502063383020000880100";
    // 61xx says that xx more bytes wait, and the reader fetches them with a 00C00000 command
    // carrying that same length.
    QTest::newRow("61 10 chain") << QByteArray("00A4020002AACE") << QList<QByteArray>{"6110", fci + "9000"}
                                 << 0 << QList<QByteArray>{"00A4020002AACE", "00C0000010"} << QByteArray("9000")
                                 << fci << 0;
    // The chain goes on as long as 61xx comes back, and the pieces are joined in order: AA, BBCC
    // and DD become AABBCCDD.
    QTest::newRow("61xx 61yy 9000") << QByteArray("00B0000000") << QList<QByteArray>{"AA6102", "BBCC6101", "DD9000"}
                                    << 0 << QList<QByteArray>{"00B0000000", "00C0000002", "00C0000001"}
                                    << QByteArray("9000") << QByteArray("AABBCCDD") << 0;
    // 6Cxx names the right length. The command is repeated with its last byte replaced, 00 by 20,
    // and the 1122 that came with the refusal is thrown away.
    QTest::newRow("6C 20 resend") << QByteArray("00B0000000") << QList<QByteArray>{"11226C20", "33449000"} << 0
                                  << QList<QByteArray>{"00B0000000", "00B0000020"} << QByteArray("9000")
                                  << QByteArray("3344") << 0;
    // A four-byte command has no length byte to replace, so 08 is appended. The final 6A82 is an
    // error, yet the data before it is kept.
    QTest::newRow("4 bytes 6C 08") << QByteArray("00CA0101") << QList<QByteArray>{"6C08", "01020304050607086A82"}
                                   << 0 << QList<QByteArray>{"00CA0101", "00CA010108"} << QByteArray("6A82")
                                   << QByteArray("0102030405060708") << 0;
    QTest::newRow("pc/sc error") << QByteArray("00A4000C") << QList<QByteArray>{} << int(0x80100016)
                                 << QList<QByteArray>{"00A4000C"} << QByteArray() << QByteArray() << int(0x80100016);
    // A status word takes two bytes, so one byte counts as a communication error although the call
    // itself succeeded.
    QTest::newRow("one byte is a failed exchange")
        << QByteArray("00A4000C") << QList<QByteArray>{"90"} << 0 << QList<QByteArray>{"00A4000C"} << QByteArray()
        << QByteArray() << int(Pcsc::CommError);
    QTest::newRow("plain answer") << QByteArray("00A4000C") << QList<QByteArray>{"63C2"} << 0
                                  << QList<QByteArray>{"00A4000C"} << QByteArray("63C2") << QByteArray() << 0;
}

void TestReader::transmit()
{
    QFETCH(QByteArray, apdu);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, pcscError);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QByteArray, sw);
    QFETCH(QByteArray, data);
    QFETCH(int, error);

    FakePcsc pcsc;
    pcsc.rawAnswers = answers;
    pcsc.transmitError = pcscError;
    IDManager manager(&pcsc);
    QVERIFY(manager.establishContext());
    IDReader reader(QStringLiteral("Reader 0"), &manager);

    const CardResponse response = reader.transmit(QByteArray::fromHex(apdu));
    QCOMPARE(pcsc.sent(), sent);
    QCOMPARE(response.sw.toHex().toUpper(), sw);
    QCOMPARE(response.data.toHex().toUpper(), data);
    QCOMPARE(response.error, error);
    // Without a status word the response is not ok, and its PIN status is 3, the same as for other
    // card errors.
    if (sw.isEmpty()) {
        QVERIFY(!response.isOk());
        QCOMPARE(response.pinStatus(), 3);
    }
}

void TestReader::pinStatus_data()
{
    QTest::addColumn<QByteArray>("sw");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("9000") << QByteArray("9000") << 0 << true;
    // Both this and 6983 mean a blocked PIN, status 2.
    QTest::newRow("63C0") << QByteArray("63C0") << 2 << false;
    QTest::newRow("6983") << QByteArray("6983") << 2 << false;
    // One to three tries left is a wrong PIN, status 1. 63C4 below is outside that range and falls
    // to 3 like any other error.
    QTest::newRow("63C1") << QByteArray("63C1") << 1 << false;
    QTest::newRow("63C2") << QByteArray("63C2") << 1 << false;
    QTest::newRow("63C3") << QByteArray("63C3") << 1 << false;
    QTest::newRow("63C4") << QByteArray("63C4") << 3 << false;
    QTest::newRow("6A82") << QByteArray("6A82") << 3 << false;
    QTest::newRow("empty") << QByteArray() << 3 << false;
}

void TestReader::pinStatus()
{
    QFETCH(QByteArray, sw);
    QFETCH(int, status);
    QFETCH(bool, ok);
    CardResponse response;
    response.sw = QByteArray::fromHex(sw);
    QCOMPARE(response.pinStatus(), status);
    QCOMPARE(response.isOk(), ok);
}

void TestReader::atrText()
{
    FakePcsc pcsc;
    auto card = std::make_shared<FakeCard>();
    card->atr = hexBytes("3B DB 96 00 80 B1 FE 45 1F 83 00 12 23 3F 53 65 49 44 0F 90 00 F1");
    pcsc.addReader(QStringLiteral("Reader 0"));
    pcsc.insert(QStringLiteral("Reader 0"), card);
    IDManager manager(&pcsc);
    QVERIFY(manager.establishContext());
    IDReader reader(QStringLiteral("Reader 0"), &manager);
    // The text form is upper-case hex with no spaces between the bytes.
    QCOMPARE(reader.atr(), QStringLiteral("3BDB960080B1FE451F830012233F536549440F9000F1"));
    QVERIFY(reader.cardPresent());
}

void TestReader::withoutContextNothingIsRead()
{
    FakePcsc pcsc;
    auto card = std::make_shared<FakeCard>();
    card->atr = hexBytes("3BDB96");
    pcsc.addReader(QStringLiteral("Reader 0"));
    pcsc.insert(QStringLiteral("Reader 0"), card);
    IDManager manager(&pcsc);
    // The card is in the reader, as in atrText(), but establishContext() was not called, so
    // neither the ATR nor the card may be seen.
    IDReader reader(QStringLiteral("Reader 0"), &manager);
    QVERIFY(reader.atr().isEmpty());
    QVERIFY(!reader.cardPresent());
}

void TestReader::destructorLeavesCard_data()
{
    QTest::addColumn<int>("beginResult");
    QTest::addColumn<int>("endTransactions");
    QTest::newRow("in transaction") << 0 << 1;
    QTest::newRow("transaction failed") << int(0x80100068) << 0;
}

void TestReader::destructorLeavesCard()
{
    QFETCH(int, beginResult);
    QFETCH(int, endTransactions);
    FakePcsc pcsc;
    pcsc.beginResult = beginResult;
    auto card = std::make_shared<FakeCard>();
    pcsc.addReader(QStringLiteral("Reader 0"));
    pcsc.insert(QStringLiteral("Reader 0"), card);
    IDManager manager(&pcsc);
    QVERIFY(manager.establishContext());
    {
        // The block ends the reader's life before the counters are compared, so they show what its
        // destructor did. It ends a transaction only when one was begun, and disconnects the card
        // in both rows.
        IDReader reader(QStringLiteral("Reader 0"), &manager);
        QVERIFY(reader.connectCard(2, 3));
        QCOMPARE(reader.beginTransaction(), beginResult == 0);
    }
    QCOMPARE(pcsc.endTransactions, endTransactions);
    QCOMPARE(pcsc.disconnects, 1);
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
