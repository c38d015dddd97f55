// The personal-code check and the way names are capitalised.

#include "client/src/patients/personalcode.h"

#include <QtTest>

// Checks the personal-code functions and the capitalising of names as plain calls, without a
// server or an application object. The _data slots give the rows and the slot of the same name
// runs once for each. Codes are tried first for validity, then for the birth date and gender read
// from them, where a code that fails the check must give neither.
class TestPersonalCode : public QObject
{
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Check digits worked out apart from the code: weights 1..9,1, then 3..9,1,2,3 on a remainder 10.
        QTest::newRow("1 (1800s man)") << "18001010007" << true;
        QTest::newRow("2 (1800s woman)") << "28512240003" << true;
        // Worked through: the first ten digits times 1 to 9 and 1 add up to 184, and 184 leaves 8
        // when divided by 11, which is the last digit.
        QTest::newRow("3 (1900s man)") << "38001085718" << true;
        QTest::newRow("4 (1900s woman)") << "49403136526" << true;
        QTest::newRow("5 (2000s man)") << "50001010006" << true;
        QTest::newRow("6 (2000s woman)") << "60102290001" << false; // 2001 has no 29 February
        QTest::newRow("6 (2000s woman, leap day)") << "60402290004" << true;
        QTest::newRow("7 (2100s man)") << "70001010008" << true;
        QTest::newRow("8 (2100s woman)") << "80001010009" << true;
        // The first weights give 32, remainder 10, which is no digit. The second weights give 60,
        // remainder 5, the last digit here; the next row ends in 0 and must fail.
        QTest::newRow("second stage weights") << "38001010015" << true;
        QTest::newRow("second stage, first stage digit") << "38001010010" << false;
        // Here both stages leave 10, from 54 and then from 76, and the check digit becomes 0.
        QTest::newRow("second stage remainder 10 gives 0") << "38001010250" << true;
        QTest::newRow("wrong check digit") << "38001085717" << false;
        QTest::newRow("century digit 0") << "08001010001" << false;
        QTest::newRow("century digit 9") << "98001010001" << false;
        QTest::newRow("month 13") << "38013010001" << false;
        QTest::newRow("day 32") << "38001320001" << false;
        QTest::newRow("31 April") << "38004310001" << false;
        QTest::newRow("10 digits") << "3800108571" << false;
        QTest::newRow("12 digits") << "380010857180" << false;
        QTest::newRow("letter") << "3800108571A" << false;
        QTest::newRow("blank before") << " 38001085718" << false;
        QTest::newRow("blank after") << "38001085718 " << false;
        QTest::newRow("empty") << "" << false;
    }

    void validity()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isValidPersonalCode(code), valid);
    }

    void birthDateAndGender()
    {
        QCOMPARE(birthDateFromPersonalCode(QStringLiteral("49403136526")), QDate(1994, 3, 13));
        // 1 stands for a woman (first digit 4), 2 for a man (first digit 5) and 0 for a code that
        // is not valid.
        QCOMPARE(genderFromPersonalCode(QStringLiteral("49403136526")), quint8(1));
        QCOMPARE(birthDateFromPersonalCode(QStringLiteral("50001010006")), QDate(2000, 1, 1));
        QCOMPARE(genderFromPersonalCode(QStringLiteral("50001010006")), quint8(2));
        QVERIFY(!birthDateFromPersonalCode(QStringLiteral("38001085717")).isValid());
        QCOMPARE(genderFromPersonalCode(QStringLiteral("38001085717")), quint8(0));
    }

    void capitalize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("double first name") << "mari-liis tamm" << "Mari-Liis Tamm";
        QTest::newRow("upper case") << "JÜRI SAAR" << "Jüri Saar";
        QTest::newRow("mixed") << "mAaRJA kÕiV" << "Maarja Kõiv";
        QTest::newRow("estonian letters first") << "ülle õunapuu" << "Ülle Õunapuu";
        // Blanks are kept as typed; only the letters change.
        QTest::newRow("two blanks") << "anne  mari" << "Anne  Mari";
        QTest::newRow("hyphen and blank") << "tamm- saar" << "Tamm- Saar";
        QTest::newRow("empty") << "" << "";
    }

    void capitalize()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(capitalizeName(name), expected);
    }
};

QTEST_APPLESS_MAIN(TestPersonalCode)
#include "tst_personalcode.moc"
