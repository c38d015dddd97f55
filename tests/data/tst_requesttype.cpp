/*
 * Pins down the text given for a request code, the QDebug output of a request type and the
 * Estonian text of an action code. Except for the stream mode test, each check is a pair: a _data
 * slot fills the rows and the slot of the same name runs once for each row. Unnamed request codes
 * fall back to their own number, unnamed actions to one common text. The tests share no state.
 */
#include "data/stream/requesttype.h"

#include <QTest>

class TestRequestType : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows by name, so a _data slot has to be renamed together with its test.
    void requestTypeName_data();
    void requestTypeName();
    void debugForm_data();
    void debugForm();
    void debugFormKeepsStreamMode();
    void requestActionText_data();
    void requestActionText();
};

void TestRequestType::requestTypeName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");

    QTest::newRow("first") << 0 << "NullType";
    // The misspelled names in these rows are the exact text expected, so tidying one up here makes
    // the test fail.
    QTest::newRow("misspelled doctor") << 10 << "DocktorListType";
    QTest::newRow("after unnamed 16") << 17 << "ToothVisitType";
    QTest::newRow("ping") << 77 << "PingType";
    QTest::newRow("misspelled stationary") << 216 << "StationarytServicesQuery";
    QTest::newRow("session") << 235 << "AuthSessionType";
    QTest::newRow("last of table") << 244 << "StebbyApiSetup";
    QTest::newRow("unnamed") << 16 << "16";
    QTest::newRow("unnamed 243") << 243 << "243";
    // The code has an enumerator, Data::HiddenDataLogType, and still gives its number.
    QTest::newRow("named but logged by number 237") << 237 << "237";
    QTest::newRow("named but logged by number 239") << 239 << "239";
    QTest::newRow("past table 245") << 245 << "245";
    QTest::newRow("past table 248") << 248 << "248";
    QTest::newRow("negative") << -1 << "-1";
    // The code is not cut to a byte on the way, which would turn 300 into 44.
    QTest::newRow("beyond a byte") << 300 << "300";
}

void TestRequestType::requestTypeName()
{
    QFETCH(int, code);
    QFETCH(QString, name);

    QCOMPARE(Data::requestTypeName(code), name);
}

void TestRequestType::debugForm_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("named") << int(Data::PingType) << R"(Data::RequestType("PingType"))";
    QTest::newRow("unnamed") << 16 << R"(Data::RequestType("16"))";
    QTest::newRow("hidden data log") << int(Data::HiddenDataLogType) << R"(Data::RequestType("237"))";
}

void TestRequestType::debugForm()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    QString out;
    // The temporary QDebug is destroyed at the end of the statement, so its output has reached the
    // string before the comparison.
    QDebug(&out).nospace() << Data::RequestType(code);
    QCOMPARE(out, text);
}

// Printing a request type must leave the stream's spacing and quoting as they were. The value
// written after it shows this: blanks stay by default, noquote() drops only the quotes, and
// nospace() adds no blank on either side.
void TestRequestType::debugFormKeepsStreamMode()
{
    QString spaced;
    QDebug(&spaced) << Data::PingType << 1;
    QCOMPARE(spaced, QStringLiteral("Data::RequestType(\"PingType\") 1 "));

    QString unquoted;
    QDebug(&unquoted).noquote() << Data::PatientType << 2;
    QCOMPARE(unquoted, QStringLiteral("Data::RequestType(PatientType) 2 "));

    QString packed;
    QDebug(&packed).nospace() << 'x' << Data::NullType << 'y';
    QCOMPARE(packed, QStringLiteral("xData::RequestType(\"NullType\")y"));
}

void TestRequestType::requestActionText_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");

    QTest::newRow("change") << 6 << "Muutmine";
    QTest::newRow("delete") << 7 << "Kustutamine";
    QTest::newRow("add") << 8 << "Lisamine";
    QTest::newRow("login") << 12 << "Zuvelosse logimine";
    QTest::newRow("logout") << 13 << "Välja logimine";
    QTest::newRow("view") << 14 << "Kuvamine";
    QTest::newRow("window closed") << 15 << "Akna sulgemine";
    QTest::newRow("filter") << 16 << "Filtreerimine";
    QTest::newRow("clipboard") << 18 << "Lõikelauale kopeerimine";
    QTest::newRow("none") << 0 << "Muu toiming";
    QTest::newRow("lock") << 1 << "Muu toiming";
    // 17 lies between two named actions, so the named codes do not form one unbroken range.
    QTest::newRow("17") << 17 << "Muu toiming";
    QTest::newRow("revealed") << 19 << "Muu toiming";
}

void TestRequestType::requestActionText()
{
    QFETCH(int, action);
    QFETCH(QString, text);

    QCOMPARE(Data::requestActionText(action), text);
}

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(TestRequestType)

#include "tst_requesttype.moc"
