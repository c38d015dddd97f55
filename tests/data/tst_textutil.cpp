/*
 * Checks the text helpers of the Data namespace against fixed expectations: numbers to and from
 * comma-decimal text, diagnosis codes to Estonian wording, text narrowed to the GSM alphabet, SMS
 * part counts, and XML turned into nested variant maps. Table-driven tests take their rows from
 * the slot of the same name ending in _data; the others hold their input inline. The tests share
 * no state, so their order does not matter. The GSM replacement and the part count belong
 * together: letters that the replacement can narrow are expected to cost one GSM unit in the
 * count.
 */
#include "data/core/textutil.h"

#include <QDomDocument>
#include <QTest>

class TestTextUtil : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data();
    void numberText();
    void textNumber_data();
    void textNumber();
    void diagnosisTexts();
    void toGsmText_data();
    void toGsmText();
    void smsPartCount_data();
    void smsPartCount();
    void xmlToVariantMap();
    void xmlSimpleValuesAndPrefix();
};

void TestTextUtil::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("practically zero") << 0.0000000000001 << 2 << QString();
    QTest::newRow("negative practically zero") << -0.0000000000001 << 2 << QString();
    QTest::newRow("two decimals") << 12.5 << 2 << QStringLiteral("12,50");
    QTest::newRow("no decimals") << -3.0 << 0 << QStringLiteral("-3");
    // 0.001 must still be printed while 1e-13 gives no text, so the cut-off for "practically zero"
    // lies between the two.
    QTest::newRow("small but shown") << 0.001 << 3 << QStringLiteral("0,001");
}

void TestTextUtil::numberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);

    const QString text = Data::numberText(value, decimals);
    QCOMPARE(text, expected);
    // A null and an empty QString compare equal, so nullness needs its own check; the near-zero
    // rows expect a null string.
    QCOMPARE(text.isNull(), expected.isNull());
}

void TestTextUtil::textNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("comma with blanks") << QStringLiteral("  12,5 \t") << 12.5;
    QTest::newRow("point") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("negative") << QStringLiteral("-0,25") << -0.25;
    // Unreadable text gives 0.0, just as empty text does, so a caller cannot tell either from a
    // typed zero.
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
}

void TestTextUtil::textNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);

    QCOMPARE(Data::textNumber(text), expected);
}

void TestTextUtil::diagnosisTexts()
{
    // 0 and 4 are refused while 1 and 3 are accepted, which pins both ends of the range.
    QVERIFY(!Data::isDiagnosisKind(0));
    QVERIFY(Data::isDiagnosisKind(1));
    QVERIFY(Data::isDiagnosisKind(3));
    QVERIFY(!Data::isDiagnosisKind(4));
    QCOMPARE(Data::diagnosisKindText(2), QStringLiteral("korduvhaigestumine"));
    QCOMPARE(Data::diagnosisKindText(3), QStringLiteral("esialgne diagnoos"));
    // A kind outside the range falls back to its number as text instead of an empty string.
    QCOMPARE(Data::diagnosisKindText(200), QStringLiteral("200"));

    QVERIFY(Data::isDiagnosisType(QStringLiteral("MAIN_COMPL")));
    // Type codes are matched with their case, so "main" is unknown here, and diagnosisTypeText()
    // below hands it back unchanged.
    QVERIFY(!Data::isDiagnosisType(QStringLiteral("main")));
    QVERIFY(!Data::isDiagnosisType(QString()));
    QCOMPARE(Data::diagnosisTypeText(QStringLiteral("TNM")), QStringLiteral("vähkkasvaja diagnoosi TNM-i näitajad"));
    QCOMPARE(Data::diagnosisTypeText(QStringLiteral("IMMEFF")), QStringLiteral("immuniseerimise kõrvalnäht"));
    QCOMPARE(Data::diagnosisTypeText(QStringLiteral("main")), QStringLiteral("main"));
}

void TestTextUtil::toGsmText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("quotes") << QStringLiteral("„Tere“") << QStringLiteral("\"Tere\"");
    QTest::newRow("accents") << QStringLiteral("´`") << QStringLiteral("''");
    QTest::newRow("en dash") << QStringLiteral("9–12") << QStringLiteral("9-12");
    QTest::newRow("s and z with caron") << QStringLiteral("ŠŽšž") << QStringLiteral("SZsz");
    // The GSM alphabet has ò but no õ, so the nearest letter it does have is used.
    QTest::newRow("o with tilde") << QStringLiteral("Õun õues") << QStringLiteral("òun òues");
    // ł has no replacement and passes through, so converted text may still need UCS-2.
    QTest::newRow("other letters stay") << QStringLiteral("äöüÄÖÜ ł") << QStringLiteral("äöüÄÖÜ ł");
}

void TestTextUtil::toGsmText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(Data::toGsmText(text), expected);
}

void TestTextUtil::smsPartCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");

    const auto gsm = [](int n) { return QString(n, QLatin1Char('a')); };
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("gsm 1") << gsm(1) << 1;
    QTest::newRow("gsm 160") << gsm(160) << 1;
    // One GSM message holds 160 units, but a split one only 153 per part: 306 = 2 * 153 still fits
    // two, 307 needs a third.
    QTest::newRow("gsm 161") << gsm(161) << 2;
    QTest::newRow("gsm 306") << gsm(306) << 2;
    QTest::newRow("gsm 307") << gsm(307) << 3;
    QTest::newRow("gsm 159 + euro counts 161") << gsm(159) + QChar(0x20AC) << 2;
    QTest::newRow("gsm 158 + euro counts 160") << gsm(158) + QChar(0x20AC) << 1;
    // Eight extension characters cost 16 units, so 151 + 16 = 167 makes two parts. Were one of
    // them taken as non-GSM, the 159 characters would be counted as UCS-2 and give three.
    QTest::newRow("every extension char counts twice") << gsm(151) + QStringLiteral("|^{}[]~\\") << 2;
    // 128 characters plus 32 fill one message of 160 exactly. A character counted twice would give
    // two parts, and one taken as non-GSM would give three.
    QTest::newRow("whole alphabet is gsm")
        << QStringLiteral("@£$¥èéùìòç\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\u00A0ÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                          "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà")
               + gsm(32)
        << 1;
    // A single ł switches the whole text to UCS-2, with 70 units alone or 67 per part when split:
    // 134 = 2 * 67 is two parts, 135 is three.
    QTest::newRow("ucs2 70") << QStringLiteral("ł") + gsm(69) << 1;
    QTest::newRow("ucs2 71") << QStringLiteral("ł") + gsm(70) << 2;
    QTest::newRow("ucs2 134") << gsm(133) + QStringLiteral("ł") << 2;
    QTest::newRow("ucs2 135") << gsm(134) + QStringLiteral("ł") << 3;
    // Lengths where the two encodings differ, so the chosen one shows.
    QTest::newRow("capital C cedilla is ucs2") << QStringLiteral("Ç") + gsm(70) << 2;
    QTest::newRow("small c cedilla is gsm") << QStringLiteral("ç") + gsm(70) << 1;
    // 71 characters fit one part only as GSM, although õ itself is outside that alphabet: it is
    // counted as the letter replacing it.
    QTest::newRow("o with tilde is gsm") << QStringLiteral("õÕ") + gsm(69) << 1;
    QTest::newRow("caron letters and quotes are gsm") << QStringLiteral("Šž„“–`") + gsm(65) << 1;
    QTest::newRow("form feed is ucs2") << QStringLiteral("\f") + gsm(70) << 2;
    // In UCS-2 the euro sign is one unit: 2 + 68 = 70 fits one part, while doubling it would give
    // 71 and two parts.
    QTest::newRow("ucs2 ignores extension doubling") << QStringLiteral("€ł") + gsm(68) << 1;
    // The emoji takes two UTF-16 units, so 2 + 69 = 71 passes the limit of 70.
    QTest::newRow("surrogate pair counts two units") << QString::fromUtf8("\xF0\x9F\x98\x80") + gsm(69) << 2;
}

void TestTextUtil::smsPartCount()
{
    QFETCH(QString, text);
    QFETCH(int, parts);

    QCOMPARE(Data::smsPartCount(text), parts);
}

void TestTextUtil::xmlToVariantMap()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArrayLiteral("<answer>"
                                             "<rows>"
                                             "<row><id>1</id><sum>10,50</sum></row>"
                                             "<row><id>2</id><sum>3</sum></row>"
                                             "</rows>"
                                             "<status> OK </status>"
                                             "<status>FINAL</status>"
                                             "<empty/>"
                                             "</answer>")));

    const QMultiMap<QString, QVariant> map = Data::xmlToVariantMap(doc.documentElement());
    // Each row is filed under the name of its container, "rows", and not under "row". The repeated
    // status leaves one entry, and the empty element leaves none.
    QCOMPARE(map.keys(), (QStringList{QStringLiteral("rows"), QStringLiteral("rows"), QStringLiteral("status")}));
    QCOMPARE(map.value(QStringLiteral("status")).toString(), QStringLiteral("FINAL"));

    const QVariantList rows = map.values(QStringLiteral("rows"));
    QCOMPARE(rows.size(), 2);
    QVariantList ids;
    for (const QVariant &row : rows) {
        const QVariantMap fields = row.toMap();
        QCOMPARE(fields.size(), 2);
        ids << fields.value(QStringLiteral("id"));
    }
    // A multi-valued entry gives its most recent value first.
    QCOMPARE(ids, (QVariantList{QStringLiteral("2"), QStringLiteral("1")}));
    // The first row of the document comes last in values(). Its sum stays text with the comma, not
    // converted to a number.
    QCOMPARE(rows.at(1).toMap().value(QStringLiteral("sum")).toString(), QStringLiteral("10,50"));
}

void TestTextUtil::xmlSimpleValuesAndPrefix()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QByteArrayLiteral("<ns:answer xmlns:ns=\"urn:x\">"
                                             "<ns:code>A1</ns:code>"
                                             "<person><first> Mari </first><last>Tamm</last><first>Kati</first></person>"
                                             "</ns:answer>")));

    const QVariantMap map = Data::xmlToVariantMap(doc.documentElement());
    // The namespace prefix stays part of the key, so lookups must include it.
    QCOMPARE(map.value(QStringLiteral("ns:code")).toString(), QStringLiteral("A1"));
    const QVariantMap person = map.value(QStringLiteral("person")).toMap();
    // The children of person hold plain text, so they become one nested map, and the second
    // "first" replaces the earlier one: two keys from three elements.
    QCOMPARE(person.size(), 2);
    QCOMPARE(person.value(QStringLiteral("first")).toString(), QStringLiteral("Kati"));
    QCOMPARE(person.value(QStringLiteral("last")).toString(), QStringLiteral("Tamm"));
}

// No application object is created, so a test added here cannot rely on QCoreApplication or an
// event loop.
QTEST_APPLESS_MAIN(TestTextUtil)

#include "tst_textutil.moc"
