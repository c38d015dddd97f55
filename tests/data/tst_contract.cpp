// The payment contract: JSON and stream forms and the values kept in its extra-value map.

#include "data/core/registry.h"
#include "data/records/contract.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::streamed;

// The bytes carry no version mark, so the reader has to set the version of the format itself. With
// the default of Qt 5, a date would be read as eight bytes instead of four and the fields after it
// would be out of step.
Contract loadContract(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_3);
    Contract contract;
    in >> contract;
    return contract;
}

// The contract id 7 matches the one in sampleContract, so the parts belong to that contract.
BillPart part(quint32 id, double amount)
{
    BillPart p;
    p.setPartId(id);
    p.setContractId(7);
    p.setPayDate(QDate(2024, 4, 15));
    p.setPayAmount(amount);
    return p;
}

Contract sampleContract()
{
    Contract contract;
    contract.setPayor(1);
    contract.setPayDate(15);
    contract.setPeriod(12);
    contract.setFirstPay(10);
    contract.setFirstPayAmount(120.5);
    contract.setContractId(7);
    contract.setPatientId(42);
    contract.setDoctorId(3);
    contract.setDocumentId(900);
    contract.setClinicId(2);
    contract.setAmount(1205);
    contract.setContractDate(QDate(2024, 3, 5));
    contract.setPayorName(QStringLiteral("Jüri Maasikas"));
    // This text is empty but not null, so the sample holds a different kind of blank from the null
    // texts of a default contract.
    contract.setPayorBank(QString(QLatin1String("")));
    contract.setPayorSSID(QByteArrayLiteral("38001010002"));
    contract.setPayorPhone(QByteArrayLiteral("+3725550000"));
    contract.setPayorBankAcc(QByteArrayLiteral("EE382200221020145685"));
    contract.setPList(BillPartList{part(1, 90.38), part(2, 90.37)});
    contract.setCreatedBy(5);
    contract.setCreatedDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    contract.setBCPref(QStringLiteral("LP"));
    contract.setPayCheck(true);
    // No accessor used here knows this key. It stands for entries that the record must carry along
    // unchanged.
    contract.setSMapValue(QStringLiteral("editorOnly"), QStringLiteral("x"));
    return contract;
}
} // namespace

class TestContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void jsonRoundTrip()
    {
        const Contract contract = sampleContract();
        Contract back;
        QVERIFY(back.fromJson(contract.toJson()));
        QCOMPARE(back, contract);
        // id() is the contract id, not the patient's 42 or the document's 900.
        QCOMPARE(back.id(), 7);
        QCOMPARE(back.patientId(), 42);
        QCOMPARE(back.title(), QStringLiteral("Leping"));
        QCOMPARE(back.bCPref(), QStringLiteral("LP"));
    }

    // Reading the defaults back must also succeed, so null texts and an empty date string count as
    // valid input and not as failures.
    void defaultJson()
    {
        const QJsonObject json = Contract().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("contractDate")), QJsonValue(QString()));
        for (const char *key : {"payorName", "payorBank", "payorSSID", "payorPhone", "payorBankAcc"})
            QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
        QCOMPARE(json.value(QLatin1String("pList")), QJsonValue(QJsonArray()));
        QVERIFY(json.value(QLatin1String("Common")).isObject());
        Contract back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, Contract());
    }

    // Pins what happens to numbers that do not fit. 300 keeps its low byte, 300 - 256 = 44. A
    // fraction is not rounded: 1.5 gives 0, not 1. An id above 2147483647 is read as 0.
    void jsonNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<quint32>("stored");
        QTest::newRow("payor keeps its low byte") << "payor" << 300.0 << 44u;
        QTest::newRow("payor fraction") << "payor" << 1.5 << 0u;
        QTest::newRow("contract id above int") << "contractId" << 3000000000.0 << 0u;
    }

    void jsonNumbers()
    {
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(quint32, stored);
        QJsonObject json = sampleContract().toJson().toObject();
        json.insert(key, value);
        Contract contract;
        // The read reports success for these values too, so the result does not reveal that a
        // number was changed.
        QVERIFY(contract.fromJson(json));
        // The column names only two members, and any key other than "payor" is checked against the
        // contract id. A row for another member needs its own branch here. The cast brings both to
        // quint32.
        QCOMPARE(key == QLatin1String("payor") ? quint32(contract.payor()) : contract.contractId(), stored);
    }

    // Written through a signed int, this id would appear as 3000000000 - 4294967296 = -1294967296.
    void unsignedIdWrittenPositive()
    {
        Contract contract;
        contract.setContractId(3000000000u);
        QCOMPARE(contract.toJson().toObject().value(QLatin1String("contractId")).toDouble(), 3000000000.0);
    }

    void jsonWithoutCommonReadsTheRest()
    {
        QJsonObject json = sampleContract().toJson().toObject();
        json.remove(QStringLiteral("Common"));
        Contract contract;
        // The part put in before reading shows that fromJson appends to the list. One old part and
        // two from the JSON make three, with the old one, id 9, in front. Reading twice into the
        // same contract would double its parts.
        contract.setPList(BillPartList{part(9, 1)});
        QVERIFY(!contract.fromJson(json));
        QCOMPARE(contract.amount(), 1205.0);
        QCOMPARE(contract.payorName(), QStringLiteral("Jüri Maasikas"));
        QCOMPARE(contract.pList().size(), 3);
        QCOMPARE(contract.pList().at(0).partId(), 9u);
        QCOMPARE(contract.pList().at(2).payAmount(), 90.37);
        QVERIFY(!Contract().fromJson(QJsonArray()));
    }

    void streamRoundTrip()
    {
        const Contract contract = sampleContract();
        QCOMPARE(loadContract(streamed(contract)), contract);
        // A null date must come back as null and not as some real day; it is written as four zero
        // bytes.
        QVERIFY(loadContract(streamed(Contract())).contractDate().isNull());
    }

    // The audit block follows the bill parts; a reader that expects it first misreads everything.
    void goldenBytes()
    {
        Contract contract;
        contract.setPayor(1);
        contract.setPayDate(15);
        contract.setPeriod(12);
        contract.setFirstPay(10);
        contract.setContractId(1);
        contract.setPatientId(2);
        contract.setDoctorId(3);
        contract.setClinicId(4);
        contract.setAmount(250.75);
        contract.setPayorName(QStringLiteral("A"));
        contract.setPayorPhone(QByteArrayLiteral("5"));
        contract.setCreatedBy(0x0102);
        contract.setPayCheck(true);

        // A null time is nine bytes: a zero date, ffffffff for the time and ff for the time spec.
        // The audit block ends with three of them.
        const QByteArray nullDateTime = QByteArray::fromHex("00000000" "ffffffff" "ff");
        // The document id is not set above, so it is the zero between the doctor and the clinic.
        // The amount 250.75 is 128 * 1.958984375, which gives the double 406f58 followed by zeros.
        QByteArray expected = QByteArray::fromHex("01" "0f" "0c" "0a"   // payor, pay day, period, first pay
                                                  "0000000000000000"    // first pay amount
                                                  "00000001" "00000002" "00000003" "00000000" "00000004" // ids
                                                  "406f580000000000"    // amount
                                                  "00000000"            // contract date null
                                                  "00000002" "0041"     // payor name
                                                  "ffffffff"            // bank null
                                                  "ffffffff"            // personal code null
                                                  "00000001" "35"       // phone
                                                  "ffffffff"            // account null
                                                  "00000000"            // no bill parts
                                                  "0102" "0000" "0000"); // audit block: users
        expected += nullDateTime + nullDateTime + nullDateTime;
        // The string map closes the record. The key "payCheck" has 8 UTF-16 units, so its length
        // is 16 or 0x10, and the value "1" takes two bytes.
        expected += QByteArray::fromHex("00000001" "00000010" "0070006100790043006800650063006b" "00000002" "0031");
        QCOMPARE(streamed(contract).toHex(), expected.toHex());
        // The reader is given the handwritten bytes, not the writer's output, so an error made the
        // same way in both directions cannot cancel out.
        QCOMPARE(loadContract(expected), contract);
    }

    // Changes one plain member and one value kept in the map, since either could still be shared
    // with the original after a copy.
    void copiesDetach()
    {
        const Contract original = sampleContract();
        Contract copy = original;
        copy.setAmount(1);
        copy.setBCPref(QStringLiteral("X"));
        QCOMPARE(original.amount(), 1205.0);
        QCOMPARE(original.bCPref(), QStringLiteral("LP"));
    }

    // The prefix lives in the map under "bCPref". Setting an empty text removes the key instead of
    // storing a blank, so the getter returns null again.
    void billPrefix()
    {
        Contract contract;
        QVERIFY(contract.bCPref().isNull());
        contract.setBCPref(QStringLiteral("LP"));
        QCOMPARE(contract.sMapValue(QStringLiteral("bCPref")), QStringLiteral("LP"));
        contract.setBCPref(QString(QLatin1String("")));
        QVERIFY(!contract.sMap().contains(QStringLiteral("bCPref")));
        QVERIFY(contract.bCPref().isNull());
    }

    // Only the exact text "1" counts as true. "01" and "true" are false, so neither a numeric nor
    // a boolean conversion may replace the comparison.
    void payCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("check");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("01") << "01" << false;
        QTest::newRow("absent") << QString() << false;
    }

    void payCheck()
    {
        QFETCH(QString, stored);
        QFETCH(bool, check);
        Contract contract;
        // A null text in the table means that the key is not stored, which is different from
        // storing an empty value.
        if (!stored.isNull())
            contract.setSMapValue(QStringLiteral("payCheck"), stored);
        QCOMPARE(contract.payCheck(), check);
    }

    void payCheckStored()
    {
        Contract contract;
        contract.setPayCheck(true);
        QCOMPARE(contract.sMapValue(QStringLiteral("payCheck")), QStringLiteral("1"));
        // Turning the check off stores "0" and keeps the key, unlike the bill prefix, which is
        // removed when emptied.
        contract.setPayCheck(false);
        QCOMPARE(contract.sMapValue(QStringLiteral("payCheck")), QStringLiteral("0"));
    }

    void payDate2()
    {
        Contract contract;
        QVERIFY(contract.payDate2().isNull());
        contract.setPayDate2(QDate(2024, 3, 5));
        // The date is kept as day.month.year text. The same day in ISO form, tried at the end, is
        // not understood and reads as null.
        QCOMPARE(contract.sMapValue(QStringLiteral("payDate2")), QStringLiteral("05.03.2024"));
        QCOMPARE(contract.payDate2(), QDate(2024, 3, 5));
        contract.setPayDate2(QDate());
        const QString stored = contract.sMapValue(QStringLiteral("payDate2"));
        // Setting a null date leaves the key in place with an empty text. isNull() is checked
        // first because it would be true for an absent key.
        QVERIFY(!stored.isNull());
        QVERIFY(stored.isEmpty());
        QVERIFY(contract.payDate2().isNull());
        contract.setSMapValue(QStringLiteral("payDate2"), QStringLiteral("2024-03-05"));
        QVERIFY(contract.payDate2().isNull());
    }

    void signerId()
    {
        Contract contract;
        QCOMPARE(contract.signerId(), 0u);
        // The id is above 2147483647, so both the text conversion and the parsing have to be
        // unsigned.
        contract.setSignerId(4000000000u);
        QCOMPARE(contract.sMapValue(QStringLiteral("signerId")), QStringLiteral("4000000000"));
        QCOMPARE(contract.signerId(), 4000000000u);
        contract.setSMapValue(QStringLiteral("signerId"), QStringLiteral("-1"));
        // "-1" is not a valid unsigned number and gives 0, the same answer as for an absent key.
        QCOMPARE(contract.signerId(), 0u);
    }
};

QTEST_GUILESS_MAIN(TestContract)
#include "tst_contract.moc"
