/*
 * Pins the Estonian texts and codes that Data gives for numbers, the map of area names, and the
 * stream form of Data::AuthMethod. Each slot whose name ends in _data fills a table, and the slot
 * of the same name without the ending runs once per row. The text slots compare source texts, so
 * they need an application with no translator installed; the two slots that install one take it
 * out again before they end. The stream slots work on literal bytes, so a changed width, byte
 * order or type name shows up here.
 */
#include "data/core/enumtexts.h"
#include "data/core/registry.h"
#include "tests/data/streambytes.h"
#include "tests/support/memorytranslator.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>
#include <QTranslator>

namespace {
using StreamBytes::streamed;


} // namespace

// Qt Test runs the private slots in the order they are declared. A translator left installed by
// one slot would change the texts the later ones see.
class TestEnumTexts : public QObject
{
    Q_OBJECT

private slots:
    void documentTypeText_data();
    void documentTypeText();
    void authMethodText_data();
    void authMethodText();
    void authenticationStatusText_data();
    void authenticationStatusText();
    void editionCode();
    void areaNames();
    void onlyQObjectTextsAreTranslated();
    void areasTranslatedAlikeStayApart();
    void authMethodStream_data();
    void authMethodStream();
    void authMethodReadsLow32Bits_data();
    void authMethodReadsLow32Bits();
    void authMethodInVariant();
};

void TestEnumTexts::documentTypeText_data()
{
    // The column is an int, while the function takes a quint8. The value is narrowed at the call,
    // so a row above 255 would wrap: 256 would test kind 0.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "Leping";
    QTest::newRow("1") << 1 << "Ravijuhis";
    QTest::newRow("2") << 2 << "Ravijuhis (PDF)";
    QTest::newRow("3") << 3 << "Ravidokument";
    QTest::newRow("4") << 4 << "Visiidi teatis";
    // 5 is the first number without a text of its own and 255 the largest a quint8 holds; both
    // fall back to the same text.
    QTest::newRow("5") << 5 << "Teadmata";
    QTest::newRow("255") << 255 << "Teadmata";
}

void TestEnumTexts::documentTypeText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);

    QCOMPARE(Data::documentTypeText(quint8(kind)), text);
}

void TestEnumTexts::authMethodText_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << "Puudub";
    QTest::newRow("password") << 1 << "Parool";
    QTest::newRow("id card") << 2 << "ID-kaart";
    QTest::newRow("mobile-id") << 3 << "Mobiil-ID";
    QTest::newRow("active directory") << 4 << "Active Directory";
    QTest::newRow("smart-id") << 5 << "Smart-ID";
    QTest::newRow("api") << 6 << "Api";
    // Numbers on either side of the known range give the text of method 0. The argument is signed,
    // so -1 arrives as it is and must not be used as an index.
    QTest::newRow("7") << 7 << "Puudub";
    QTest::newRow("-1") << -1 << "Puudub";
}

void TestEnumTexts::authMethodText()
{
    QFETCH(int, method);
    QFETCH(QString, text);

    QCOMPARE(Data::authMethodText(method), text);
}

void TestEnumTexts::authenticationStatusText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // 3 and 15 lie just outside the codes tested here, 4 to 14, and give the general text for an
    // unknown error.
    QTest::newRow("3") << 3 << "teadmata viga";
    QTest::newRow("4") << 4 << "Kasutaja tuvastatud";
    // Qt Test stores the plain literal in the QString column by decoding it as UTF-8, so this file
    // has to stay saved in UTF-8 for õ and ä to match.
    QTest::newRow("5") << 5
                       << "Autentimine ebaõnnestus - kasutaja tuvastatud, kuid Mobiil-ID sertifikaat ei ole kehtiv";
    QTest::newRow("10") << 10
                        << "Autentimine ebaõnnestus - muu sõnumi saatmise viga (telefon ei suuda sõnumit vastu võtta "
                           "või on sõnumikeskus häiritud)";
    // A revoked or suspended certificate: "peatatud", not "petatud" (deceived).
    QTest::newRow("13") << 13 << "Autentimine ebaõnnestus - sertifikaat tühistatud või peatatud";
    QTest::newRow("14") << 14 << "Autentimine ebaõnnestus - teenusel puudub OCSP ligipääs";
    QTest::newRow("15") << 15 << "teadmata viga";
}

void TestEnumTexts::authenticationStatusText()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    QCOMPARE(Data::authenticationStatusText(code), text);
}

void TestEnumTexts::editionCode()
{
    QCOMPARE(Data::editionCode(0), QStringLiteral("ZUVELO"));
    QCOMPARE(Data::editionCode(1), QStringLiteral("VET"));
    QCOMPARE(Data::editionCode(2), QStringLiteral("DOCTOR"));
    // 3 has no edition of its own and falls back to the code of edition 0.
    QCOMPARE(Data::editionCode(3), QStringLiteral("ZUVELO"));
}

void TestEnumTexts::areaNames()
{
    const Data::StringMap names = Data::areaNames();
    // A new area changes this count and the one in areasTranslatedAlikeStayApart.
    QCOMPARE(names.size(), 58);
    const QStringList keys = names.keys();
    // The keys come in code unit order, not dictionary order: "API" precedes "Anamnees" because P
    // (0x50) is less than n (0x6e).
    QCOMPARE(keys.mid(0, 5),
             (QStringList{"API aadressi kopeerimine", "API võtme kopeerimine", "API võtme uuendamine",
                          "API võtme vaatamine", "Anamnees"}));
    QCOMPARE(keys.last(), QStringLiteral("Visiit"));
    // The teeth's area lies between the firm's and the price lists'.
    QCOMPARE(keys.at(keys.indexOf(QStringLiteral("Firma")) + 1), QStringLiteral("Hambad"));
    // indexOf gives -1 for a missing key, so the lookup would land on entry 0 and the comparison
    // would fail instead of reading out of range.
    QCOMPARE(keys.at(keys.indexOf(QStringLiteral("Hambad")) + 1), QStringLiteral("Hinnakirjad"));
    QVERIFY(names.contains(QStringLiteral("Hüvitis määra kuvamine")));
    QVERIFY(names.contains(QStringLiteral("POJU")));
    // No translation loaded: every text is its own translation.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        QCOMPARE(it.value(), it.key());
}

void TestEnumTexts::onlyQObjectTextsAreTranslated()
{
    // The translator is a local, and a failed check returns from the slot early. QTranslator's
    // destructor then uninstalls it, so the following slots still see the source texts.
    MemoryTranslator translator;
    translator.add("QObject", "Parool", QStringLiteral("Password"));
    translator.add("QObject", "Leping", QStringLiteral("Contract"));
    // Entered under another context on purpose: the text for method 2 must stay "ID-kaart", which
    // shows that the lookup goes by the QObject context and not by the source text alone.
    translator.add("LoginWindow", "ID-kaart", QStringLiteral("ID card"));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QCOMPARE(Data::authMethodText(1), QStringLiteral("Password"));
    QCOMPARE(Data::authMethodText(2), QStringLiteral("ID-kaart"));
    QCOMPARE(Data::authMethodText(5), QStringLiteral("Smart-ID"));
    QCOMPARE(Data::documentTypeText(0), QStringLiteral("Contract"));
    QCOMPARE(Data::documentTypeText(1), QStringLiteral("Ravijuhis"));
    const Data::StringMap names = Data::areaNames();
    // Only the value is translated; the key remains the Estonian source text. The one entry for
    // "Leping" serves both the document type and the area.
    QCOMPARE(names.value(QStringLiteral("Leping")), QStringLiteral("Contract"));
    QCOMPARE(names.value(QStringLiteral("Arve")), QStringLiteral("Arve"));
    // The edition code is a name, never a text for the user.
    QCOMPARE(Data::editionCode(0), QStringLiteral("ZUVELO"));

    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // The source text is back at once, so the function looks the translation up on each call and
    // keeps no copy from the calls before.
    QCOMPARE(Data::authMethodText(1), QStringLiteral("Parool"));
}

void TestEnumTexts::areasTranslatedAlikeStayApart()
{
    MemoryTranslator translator;
    // Two areas get one translation. A map keyed by the translated text would merge them and hold
    // 57 entries instead of 58.
    translator.add("QObject", "Arve", QStringLiteral("Bill"));
    translator.add("QObject", "Raviteenuste arve", QStringLiteral("Bill"));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    const Data::StringMap names = Data::areaNames();
    // Removed before the comparisons, since a failing one leaves the slot. The map already holds
    // its translated values.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(names.size(), 58);
    QCOMPARE(names.value(QStringLiteral("Arve")), QStringLiteral("Bill"));
    QCOMPARE(names.value(QStringLiteral("Raviteenuste arve")), QStringLiteral("Bill"));
}

void TestEnumTexts::authMethodStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("method");

    // A method takes eight bytes, highest first, so 5 sits in the last byte.
    QTest::newRow("smart-id") << QByteArray::fromHex("0000000000000005") << 5;
    QTest::newRow("none") << QByteArray::fromHex("0000000000000000") << 0;
    // -1 fills the upper half with ones as well. Written as an unsigned 32-bit number it would
    // start with four zero bytes.
    QTest::newRow("negative is sign-extended") << QByteArray::fromHex("ffffffffffffffff") << -1;
    QTest::newRow("max int") << QByteArray::fromHex("000000007fffffff") << 0x7fffffff;
}

void TestEnumTexts::authMethodStream()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, method);

    QCOMPARE(streamed(Data::AuthMethod(method)), bytes);

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_3);
    // Starts from a method that no row expects, so a read that leaves the variable alone fails.
    Data::AuthMethod read = Data::PasswordAuthMethod;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(int(read), method);
    // The whole eight bytes must be used up; a reader that took four would leave the rest to be
    // read as the next field.
    QVERIFY(in.atEnd());
}

void TestEnumTexts::authMethodReadsLow32Bits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("method");

    // The upper half is dropped without an error: 0x0000000100000007 gives 7, and in the next row
    // the low half 0xfffffffe gives -2.
    QTest::newRow("2^32 + 7") << QByteArray::fromHex("0000000100000007") << 7;
    QTest::newRow("high bits and negative low half") << QByteArray::fromHex("12345678fffffffe") << -2;
    QTest::newRow("high bits only") << QByteArray::fromHex("8000000000000000") << 0;
}

void TestEnumTexts::authMethodReadsLow32Bits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, method);

    QDataStream in(bytes);
    Data::AuthMethod read = Data::PasswordAuthMethod;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(int(read), method);
    QVERIFY(in.atEnd());
}

void TestEnumTexts::authMethodInVariant()
{
    // Registered, the value travels inside a variant under its name with the same 64-bit form.
    Data::registerTypes();
    QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<Data::AuthMethod>())), QByteArray("Data::AuthMethod"));
    QByteArray bytes;
    {
        // The inner block ends the writer before its bytes are looked at.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_3);
        out << QVariant::fromValue(Data::SmartIdAuthMethod);
    }
    // The name has 16 characters and travels with its closing zero byte, hence 17, followed by the
    // eight bytes of the value. Only the end is compared, which leaves the variant's own header
    // out of the check.
    QVERIFY(bytes.endsWith(QByteArray("Data::AuthMethod", 17) + QByteArray::fromHex("0000000000000005")));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_3);
    QVariant read;
    in >> read;
    // The reader finds the type by the name in the stream, so this works only after registerTypes
    // and breaks if the registered name changes.
    QCOMPARE(read.userType(), qMetaTypeId<Data::AuthMethod>());
    QCOMPARE(read.value<Data::AuthMethod>(), Data::SmartIdAuthMethod);
}

QTEST_GUILESS_MAIN(TestEnumTexts)

#include "tst_enumtexts.moc"
