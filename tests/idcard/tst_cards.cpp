/*
 * Checks the three card classes against scripted cards: which kind an ATR maps to, how TLV data is
 * parsed, what a full read collects, and which commands signing sends. A read test takes a card
 * from Fixture, overrides single answers if it needs to, and puts it into a Bench. It then creates
 * an IDReader and a card class on top, calls readPersonalData() and compares cardData() or the
 * command log. The DER certificates loaded in initTestCase() serve both as card content and as
 * expected values.
 */
#include "idcard/eidcard.h"
#include "idcard/idemiacard.h"
#include "idcard/idmanager.h"
#include "idcard/thalescard.h"
#include "tests/idcard/cardfixtures.h"

#include <QtTest>

namespace {
// Bench and the tests' IDReader objects must use the same name, because FakePcsc finds cards by
// reader name.
const QString readerName = QStringLiteral("Reader 0");

// Uses the numbering that kindOfAtr() is tested for: 1 is IDEMIA, 2 is Thales, and any other value
// ends up as EidCard. The card gets a plain pointer, so the reader has to be declared before the
// card and outlive it.
std::unique_ptr<DefaultCard> build(int kind, IDReader *reader)
{
    switch (kind) {
    case 1: return std::make_unique<IDEMIACard>(reader);
    case 2: return std::make_unique<ThalesCard>(reader);
    default: return std::make_unique<EidCard>(reader);
    }
}

// Runs one card operation on a scripted card and hands back what was sent.
struct Bench
{
    // Must stay above manager, which takes its address: members are built in this order and
    // destroyed in reverse, so the manager never outlives the service it uses.
    FakePcsc pcsc;
    IDManager manager{&pcsc};

    // The card is in the reader before the context is established, so the manager never meets an
    // empty service. Overrides on the fake are best made before this point.
    explicit Bench(std::shared_ptr<FakeCard> card)
    {
        pcsc.addReader(readerName);
        pcsc.insert(readerName, std::move(card));
        manager.establishContext();
    }
};
} // namespace

class TestCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchAtr_data();
    void matchAtr();
    void parseTlv_data();
    void parseTlv();
    void readEid();
    void eidReadStopsAtFailingRecord();
    void certificateChunks_data();
    void certificateChunks();
    void readIdemia_data();
    void readIdemia();
    void readThales();
    void thalesMissingFieldIsNotKept();
    void thalesCounterWithoutMarker();
    void sign_data();
    void sign();

private:
    QByteArray m_auth;
    QByteArray m_sign;
};

// readFile() reports no error, so a missing or damaged test file is caught here. When this
// function fails, Qt Test skips the remaining tests instead of letting each fail on empty
// certificates.
void TestCards::initTestCase()
{
    m_auth = Fixture::readFile(QFINDTESTDATA("data/auth_rsa.der"));
    m_sign = Fixture::readFile(QFINDTESTDATA("data/sign_ec.der"));
    QVERIFY(!QSslCertificate(m_auth, QSsl::Der).isNull());
    QVERIFY(!QSslCertificate(m_sign, QSsl::Der).isNull());
}

// Matching is exact and case-sensitive: the Thales ATR without its last byte and the IDEMIA one in
// lower case both give -1, the value for an unknown card.
void TestCards::matchAtr_data()
{
    QTest::addColumn<QString>("atr");
    QTest::addColumn<int>("kind");
    QTest::newRow("EstEID 1.0") << "3BFE1800008031FE454573744549442076657220312E30A8" << 0;
    QTest::newRow("EstEID 1.1") << "3BFE1800008031FE45803180664090A4162A00830F9000EF" << 0;
    QTest::newRow("EstEID 3.4") << "3BFA1800008031FE45FE654944202F20504B4903" << 0;
    QTest::newRow("IDEMIA") << "3BDB960080B1FE451F830012233F536549440F9000F1" << 1;
    QTest::newRow("Thales with last byte") << "3BFF9600008031FE438031B85365494464B085051012233F1D" << 2;
    QTest::newRow("Thales exact 24 bytes") << "3BFF9600008031FE438031B85365494464B085051012233F" << -1;
    QTest::newRow("lower case") << "3bdb960080b1fe451f830012233f536549440f9000f1" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestCards::matchAtr()
{
    QFETCH(QString, atr);
    QFETCH(int, kind);
    QCOMPARE(DefaultCard::kindOfAtr(atr), kind);
}

// The result is a flat map. In the first row 6F has length 8 and is kept whole, and the 84 and 85
// inside it get entries of their own. In "8505AABB" the length says 5 but two bytes remain, so the
// value is those two.
void TestCards::parseTlv_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QVariantMap>("tags");
    QTest::newRow("template walked into") << QByteArray("6F088402ABCD850206B3")
                                          << QVariantMap{{"6f", "8402abcd850206b3"}, {"84", "abcd"}, {"85", "06b3"}};
    QTest::newRow("later tag replaces") << QByteArray("80010181020203") << QVariantMap{{"80", "01"}, {"81", "0203"}};
    QTest::newRow("length past the end is cut") << QByteArray("8505AABB") << QVariantMap{{"85", "aabb"}};
    QTest::newRow("empty") << QByteArray() << QVariantMap{};
}

void TestCards::parseTlv()
{
    QFETCH(QByteArray, input);
    QFETCH(QVariantMap, tags);
    const auto parsed = DefaultCard::parseTlv(QByteArray::fromHex(input));
    // Tags and values become lower-case hex strings, the form the rows are written in, so a
    // mismatch prints readably.
    QVariantMap actual;
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        actual.insert(QString::number(it.key(), 16), QString::fromLatin1(it.value().toHex()));
    QCOMPARE(actual, tags);
}

// Record texts come back decoded from Latin-1 and trimmed, and the lone zero byte becomes an empty
// string that is still stored as a field.
void TestCards::readEid()
{
    Bench bench(Fixture::eid(m_auth, m_sign));
    IDReader reader(readerName, &bench.manager);
    EidCard card(&reader);
    card.readPersonalData();
    const CardData data = card.cardData();
    QCOMPARE(data.kind(), 0);
    QCOMPARE(data.surname(), QStringLiteral("MÄNNIK"));
    QCOMPARE(data.firstName(), QStringLiteral("MARI-LIIS"));
    QCOMPARE(data.field(CardData::FirstName2), QVariant(QString()));
    QCOMPARE(data.field(CardData::BirthDate).toDate(), QDate(1985, 3, 15));
    // The ninth record holds text that is no date; the read still succeeds and leaves this field
    // without a valid date.
    QVERIFY(!data.field(CardData::ExpiryDate).toDate().isValid());
    QCOMPARE(data.field(CardData::PersonalCode).toString(), QStringLiteral("48503150000"));
    QCOMPARE(data.authCertificate().toDer(), m_auth);
    QCOMPARE(data.signCertificate().toDer(), m_sign);
    // No record of the fixture holds an e-mail address, so it can only come from certificate data.
    QCOMPARE(data.field(CardData::Email).toString(), QStringLiteral("mari.maasikas@eesti.ee"));
    // Shows that the counters were read after the personal data: a first read of records 1 and 2
    // would have returned names.
    QCOMPARE(data.pinRetries(1), quint8(3));
    QCOMPARE(data.pinRetries(2), quint8(2));
    QCOMPARE(data.atr(), QString::fromLatin1(Fixture::eidAtr));
}

// One bad record drops the whole result: kind stays -1, and the failing command is the last one
// sent, so neither further records nor certificates are asked for.
void TestCards::eidReadStopsAtFailingRecord()
{
    auto fake = Fixture::eid(m_auth, m_sign);
    fake->on("00B2050400", {"6A82"});
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    EidCard card(&reader);
    card.readPersonalData();
    QCOMPARE(card.cardData().kind(), -1);
    QVERIFY(card.cardData().authCertificate().isNull());
    QCOMPARE(bench.pcsc.sent().last(), QByteArray("00B2050400"));
}

// The size to read comes from tag 85 in the SELECT answer: 06B3 is 6 * 256 + 179 = 1715. Without
// that tag the reader falls back to 1536 bytes.
void TestCards::certificateChunks_data()
{
    QTest::addColumn<QByteArray>("fci");
    QTest::addColumn<quint32>("protocol");
    QTest::addColumn<int>("size");
    QTest::newRow("tag 85 gives 1715, T=0") << QByteArray("6204850206B39000") << 1u << 1715;
    QTest::newRow("no tag 85 gives 1536, T=1") << QByteArray("620483020000" "9000") << 2u << 1536;
}

void TestCards::certificateChunks()
{
    QFETCH(QByteArray, fci);
    QFETCH(quint32, protocol);
    QFETCH(int, size);
    auto fake = Fixture::eid(m_auth, m_sign, protocol);
    // Has to equal the key that Fixture::eid() builds for this protocol; otherwise the fixture's
    // own certificate would be served.
    const QByteArray select = protocol == 2 ? "00A4020002AACE00" : "00A4020002AACE";
    // The content is longer than both expected sizes, so reading has to stop at the size and not
    // because the card reports the end.
    fake->file(select, QByteArray(4000, 'x'), fci);
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    EidCard card(&reader);
    card.readPersonalData();

    const QList<QByteArray> sent = bench.pcsc.sent();
    const int at = sent.indexOf(select);
    QVERIFY(at >= 0);
    QList<QByteArray> reads;
    // Takes only the unbroken run of READ BINARY commands after this SELECT, which keeps the reads
    // of the second certificate out.
    for (int i = at + 1; i < sent.size() && sent.at(i).startsWith("00B0"); ++i)
        reads << sent.at(i);
    QList<QByteArray> expected;
    // The offset moves on by what the card returned, not by what was asked for. For 1715 bytes
    // that gives nine reads, at 0 to 1600, the last still ending in 00 though only 115 bytes are
    // wanted; for 1536 it gives eight, at 0 to 1400. The second read is "00B000C800".
    for (int offset = 0; offset < size; offset += fake->chunk)
        expected << "00B0" + Fixture::sizeHex(offset) + "00";
    QCOMPARE(reads, expected);
    // A collected file that is no certificate gives a null certificate; the read goes on.
    QVERIFY(card.cardData().authCertificate().isNull());
    QCOMPARE(card.cardData().kind(), 0);
}

// The birth text is day, month, year and an optional single word for the place. A place of two
// words makes five parts, and the date is then expected to be null. An expiry text in another
// form, or none at all, is replaced by the expiry of the authentication certificate.
void TestCards::readIdemia_data()
{
    QTest::addColumn<QByteArray>("directoryAnswer");
    QTest::addColumn<QByteArray>("expiryText");
    QTest::addColumn<QByteArray>("birthText");
    QTest::addColumn<QDate>("birthDate");
    QTest::addColumn<bool>("expiryFromCertificate");
    QTest::newRow("complete") << QByteArray("9000") << QByteArray("05 11 2029") << QByteArray("12 03 1990 EST")
                              << QDate(1990, 3, 12) << false;
    QTest::newRow("three-part birth, bad expiry")
        << QByteArray("9000") << QByteArray("2029-11-05") << QByteArray("12 03 1990") << QDate(1990, 3, 12) << true;
    QTest::newRow("two-word place") << QByteArray("9000") << QByteArray("05 11 2029")
                                    << QByteArray("12 03 1990 NEW YORK") << QDate() << false;
    QTest::newRow("no directory 5000") << QByteArray("6A82") << QByteArray() << QByteArray() << QDate() << true;
}

void TestCards::readIdemia()
{
    QFETCH(QByteArray, directoryAnswer);
    QFETCH(QByteArray, expiryText);
    QFETCH(QByteArray, birthText);
    QFETCH(QDate, birthDate);
    QFETCH(bool, expiryFromCertificate);
    auto fake = Fixture::idemia(m_auth, m_sign);
    // These calls replace the fixture's entries, so each row changes only the directory answer,
    // birth text and expiry text.
    fake->on("00A4010C025000", {directoryAnswer});
    fake->file("00A4010C025005", birthText);
    fake->file("00A4010C025008", expiryText);
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    IDEMIACard card(&reader);
    card.readPersonalData();
    const CardData data = card.cardData();

    QCOMPARE(data.kind(), 1);
    QCOMPARE(data.authCertificate().toDer(), m_auth);
    QCOMPARE(data.signCertificate().toDer(), m_sign);
    QCOMPARE(data.field(CardData::Email).toString(), QStringLiteral("mari.maasikas@eesti.ee"));
    QCOMPARE(data.pinRetries(1), quint8(3));
    QCOMPARE(data.pinRetries(2), quint8(2));
    // The field must be absent here, unlike on the EstEID card, where it is present but empty.
    QVERIFY(!data.fields().contains(CardData::FirstName2));
    if (directoryAnswer == "9000") {
        QCOMPARE(data.surname(), QStringLiteral("TAMM"));
        QCOMPARE(data.field(CardData::Sex).toString(), QStringLiteral("M"));
        QCOMPARE(data.field(CardData::PersonalCode).toString(), QStringLiteral("39003120000"));
        QCOMPARE(data.field(CardData::BirthDate).toDate(), birthDate);
    } else {
        QVERIFY(data.surname().isEmpty());
        // Checks for the key itself, since a null date would look the same when read through
        // field().
        QVERIFY(!data.fields().contains(CardData::BirthDate));
    }
    // A certificate expiry carries a time of day and is compared as a date-time; the text on the
    // card gives only a date.
    if (expiryFromCertificate)
        QCOMPARE(data.field(CardData::ExpiryDate).toDateTime(), QSslCertificate(m_auth, QSsl::Der).expiryDate());
    else
        QCOMPARE(data.field(CardData::ExpiryDate).toDate(), QDate(2029, 11, 5));
}

void TestCards::readThales()
{
    Bench bench(Fixture::thales(m_auth, m_sign));
    IDReader reader(readerName, &bench.manager);
    ThalesCard card(&reader);
    card.readPersonalData();
    const CardData data = card.cardData();
    QCOMPARE(data.kind(), 2);
    QCOMPARE(data.surname(), QStringLiteral("KASK"));
    QCOMPARE(data.field(CardData::Citizenship).toString(), QStringLiteral("EST"));
    QCOMPARE(data.field(CardData::BirthDate).toDate(), QDate(1970, 2, 1));
    QCOMPARE(data.field(CardData::DocumentNumber).toString(), QStringLiteral("AD7654321"));
    // The fixture's eighth file is empty, so the expiry has to come from the authentication
    // certificate.
    QCOMPARE(data.field(CardData::ExpiryDate).toDateTime(), QSslCertificate(m_auth, QSsl::Der).expiryDate());
    QCOMPARE(data.authCertificate().toDer(), m_auth);
    QCOMPARE(data.signCertificate().toDer(), m_sign);
    QCOMPARE(data.field(CardData::Email).toString(), QStringLiteral("mari.maasikas@eesti.ee"));
    QCOMPARE(data.pinRetries(1), quint8(3));
    QCOMPARE(data.pinRetries(2), quint8(2));
}

// A single unreadable field discards everything on this card, certificates included, whereas an
// IDEMIA card without its directory still gives a result.
void TestCards::thalesMissingFieldIsNotKept()
{
    auto fake = Fixture::thales(m_auth, m_sign);
    fake->on("00A40200025004", {"6A82"});
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    ThalesCard card(&reader);
    // Both messages have to be announced before the read. Qt Test fails the test if one does not
    // appear, and the text must match exactly, including the two spaces before the 4.
    QTest::ignoreMessage(QtDebugMsg, "[WARNING]Missing field:  4");
    QTest::ignoreMessage(QtDebugMsg, "personal info could not found!");
    card.readPersonalData();
    QCOMPARE(card.cardData().kind(), -1);
    QVERIFY(card.cardData().authCertificate().isNull());
}

// The answer lacks the DF21 part that carries the counter. PIN 1 then reports 0 tries, while PIN 2
// and the rest of the read are unaffected.
void TestCards::thalesCounterWithoutMarker()
{
    auto fake = Fixture::thales(m_auth, m_sign);
    fake->on("00CB00FF05A003830181", {"A003830181" "9000"});
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    ThalesCard card(&reader);
    card.readPersonalData();
    QCOMPARE(card.cardData().kind(), 2);
    QCOMPARE(card.cardData().pinRetries(1), quint8(0));
    QCOMPARE(card.cardData().pinRetries(2), quint8(2));
}

// Each row lists the complete command sequence for one signature. Spaces inside a command are only
// for reading and are removed before comparing.
void TestCards::sign_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pinType");
    QTest::addColumn<int>("hashType");
    QTest::addColumn<int>("keyAlgorithm");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QByteArray>("hash");
    QTest::addColumn<QByteArray>("verifyAnswer");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QByteArray>("sw");

    const QByteArray hash32 = QByteArray(32, '\x11').toHex().toUpper();
    const QByteArray hash48 = QByteArray(48, '\x22').toHex().toUpper();
    // Put before a SHA-256 hash for the EstEID RSA key: 19 bytes of prefix and 32 of hash make 51,
    // the 33 (hex) in that row's last command. The EC row and the IDEMIA rows send the bare hash.
    const QByteArray sha256Prefix = "3031300D060960864801650304020105000420";
    const QByteArray idemiaMain = "00A4040010A000000077010800070000FE00000100";
    const QByteArray qscd = "00A4040C1051534344204170706C69636174696F6E";
    const QByteArray pkcs15 = "00A404000CA000000063504B43532D3135";

    QTest::newRow("EstEID RSA PIN2 SHA-256")
        << 0 << 2 << 2 << int(QSsl::Rsa) << "12345" << hash32 << QByteArray("9000")
        << QList<QByteArray>{"00A4000C", "00A4010C02EEEE", "0022F301", "00200002053132333435",
                             "002A9E9A33" + sha256Prefix + hash32 + "00"}
        << QByteArray("9000");
    QTest::newRow("EstEID EC PIN1 bare hash")
        << 0 << 1 << 3 << int(QSsl::Ec) << "1234" << hash48 << QByteArray("9000")
        << QList<QByteArray>{"00A4000C", "00A4010C02EEEE", "0022F301", "002000010431323334",
                             "0088000030" + hash48 + "00"}
        << QByteArray("9000");
    // A refused PIN ends the sequence: no signing command follows, and the card's status word is
    // handed back unchanged.
    QTest::newRow("EstEID wrong PIN2")
        << 0 << 2 << 2 << int(QSsl::Rsa) << "12345" << hash32 << QByteArray("63C2")
        << QList<QByteArray>{"00A4000C", "00A4010C02EEEE", "0022F301", "00200002053132333435"} << QByteArray("63C2");
    // The PIN is filled with FF to 12 bytes, here five digits and seven fill bytes. EstEID sends
    // the digits unpadded, and Thales fills with 00.
    QTest::newRow("IDEMIA PIN2")
        << 1 << 2 << 3 << int(QSsl::Rsa) << "12345" << hash48 << QByteArray("9000")
        << QList<QByteArray>{idemiaMain, qscd, "002000850C3132333435FFFFFFFFFFFFFF", qscd,
                             "002241B60980 04FF15080084019F", "002A9E9A30" + hash48 + "00"}
        << QByteArray("9000");
    QTest::newRow("IDEMIA PIN1")
        << 1 << 1 << 0 << int(QSsl::Ec) << "1234" << hash32 << QByteArray("9000")
        << QList<QByteArray>{idemiaMain, "002000010C31323334FFFFFFFFFFFFFFFF",
                             "00A4040C0DE828BD080FF2504F5420415750", "002241A4098004FF2008008401 81",
                             "0088000020" + hash32 + "00"}
        << QByteArray("9000");
    // The hash goes in a command of its own, and the signing command after it carries no data. Its
    // length byte is 22 (hex): two header bytes and 32 of hash.
    QTest::newRow("Thales PIN1")
        << 2 << 1 << 2 << int(QSsl::Ec) << "1234" << hash32 << QByteArray("9000")
        << QList<QByteArray>{pkcs15, "002000810C31323334" "0000000000000000", "002241B606800144840101",
                             "002A90A0229020" + hash32, "002A9E9A00"}
        << QByteArray("9000");
    QTest::newRow("Thales PIN2 48-byte hash")
        << 2 << 2 << 3 << int(QSsl::Ec) << "12345" << hash48 << QByteArray("9000")
        << QList<QByteArray>{pkcs15, "002000820C3132333435" "00000000000000", "002241B606800144840105",
                             "002A90A0328030" + hash48, "002A9E9A00"}
        << QByteArray("9000");
    QTest::newRow("Thales wrong PIN") << 2 << 2 << 3 << int(QSsl::Ec) << "12345" << hash48 << QByteArray("63C1")
                                      << QList<QByteArray>{pkcs15, "002000820C3132333435" "00000000000000"}
                                      << QByteArray("63C1");
}

void TestCards::sign()
{
    QFETCH(int, kind);
    QFETCH(int, pinType);
    QFETCH(int, hashType);
    QFETCH(int, keyAlgorithm);
    QFETCH(QString, pin);
    QFETCH(QByteArray, hash);
    QFETCH(QByteArray, verifyAnswer);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QByteArray, sw);

    auto fake = std::make_shared<FakeCard>();
    // Commands without a script succeed, so no fixture is needed and only the sequence decides the
    // result.
    fake->fallback = "9000";
    // Only the PIN command gets the row's answer, which is how a wrong PIN is simulated.
    for (const QByteArray &command : sent)
        if (command.startsWith("0020"))
            fake->on(command, {verifyAnswer});
    Bench bench(fake);
    IDReader reader(readerName, &bench.manager);
    std::unique_ptr<DefaultCard> card = build(kind, &reader);
    const CardResponse response =
        card->sign(pinType, hashType, pin, QByteArray::fromHex(hash), QSsl::KeyAlgorithm(keyAlgorithm));

    QList<QByteArray> expected;
    // Taken by value because replace() changes the array in place.
    for (QByteArray command : sent)
        expected << command.replace(' ', "");
    // Compares the whole log, so an extra, missing or reordered command fails the test as well.
    QCOMPARE(bench.pcsc.sent(), expected);
    QCOMPARE(response.sw.toHex().toUpper(), sw);
}

QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
