// Bill rows, payments, statuses, part payments and diagnosis maps: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/billparts.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using RecordTest::textMap;
using StreamBytes::streamRoundTrip;
using StreamBytes::streamed;

// The result is read into a default-constructed T, so a member that fromJson leaves alone shows up
// as its default. Success goes out through ok, which lets a caller compare the value and still
// check the return of fromJson separately.
template <class T>
T jsonBack(const T &value, bool *ok)
{
    T back;
    *ok = back.fromJson(value.toJson());
    return back;
}

const QDate PartsMarch5(2024, 3, 5);
// The 250 ms matter: a form that kept whole seconds only would come back unequal to this value.
const QDateTime March5Afternoon(PartsMarch5, QTime(14, 7, 9, 250));

// Sets the twelve members that defaultsInJson counts in a row's JSON, so a member dropped by
// either form makes the round trip fail. A new member should be given a value here too.
BillRow sampleRow()
{
    BillRow row;
    row.setRowOrder(3);
    row.setStructure(QByteArrayLiteral("S1"));
    row.setServiceCode(QByteArrayLiteral("7001"));
    row.setServiceDesc(QStringLiteral("Hamba täidis"));
    row.setAmount(2.5);
    row.setMultiplier1(1.2);
    // The second multiplier is text while the first is a number.
    // rowWithNumericMultiplierStillReadsTheRest depends on that difference.
    row.setMultiplier2(QByteArrayLiteral("0.8"));
    row.setPrice(45.99);
    row.setVisitID(QByteArrayLiteral("991"));
    row.setVisitDate(PartsMarch5);
    row.setToothFormula(QByteArrayLiteral("11,12"));
    row.setParameters(textMap({{"cur", "EUR"}, {"manualAdd", "1"}}));
    return row;
}

// Fills the thirteen members of a payment's JSON with mostly different values, so that two swapped
// fields do not compare equal. The types and the action stay below 256 because the stream keeps
// only their low byte, and a larger value would not survive checkRoundTrips.
BillPayment samplePayment()
{
    BillPayment payment;
    payment.setPaymentId(10);
    payment.setPaymentType(2);
    payment.setBillPaymentType(3);
    payment.setBillId(11);
    payment.setBillType(4);
    payment.setPatientId(12);
    payment.setDate(PartsMarch5);
    payment.setAmount(-20.75);
    // This is the largest value a 16-bit clinic id can hold, so a signed or narrower field would
    // not return it.
    payment.setClinicId(65535);
    payment.setCBy(7);
    payment.setBillNo(QByteArrayLiteral("A-17"));
    payment.setAction(8);
    payment.setParameters(textMap({{"cur", "EEK"}, {"direction", "1"}}));
    return payment;
}

BillStatus sampleStatus()
{
    BillStatus status(12, 5);
    status.setType(2);
    status.setReason(QStringLiteral("Tasutud sularahas"));
    // The value needs more than 16 bits. A status carries a 32-bit user, unlike a payment, whose
    // user is cut to 16 bits.
    status.setCBy(70000);
    status.setCDateTime(March5Afternoon);
    return status;
}

// Covers the eight members of a part's JSON. The action has to fit one byte to come back from the
// stream, as partGoldenBytes shows.
BillPart samplePart()
{
    BillPart part;
    part.setPartId(1);
    part.setContractId(2);
    part.setBillId(3);
    part.setPatientId(4);
    part.setPayDate(PartsMarch5);
    part.setPayAmount(33.33);
    part.setAction(6);
    part.setParameters(textMap({{"note", "teine osa"}}));
    return part;
}

DiagnoseHash sampleDiagnoses()
{
    DiagnoseHash hash;
    hash.insert(QByteArrayLiteral("A"), QByteArrayLiteral("x"));
    hash.insert(QByteArrayLiteral("B"), QByteArrayLiteral("y"));
    return hash;
}

// {"cur": "EUR"} in the string-map stream form.
const QByteArray EuroMapBytes = QByteArray::fromHex("00000001"
                                                    "00000006" "006300750072"
                                                    "00000006" "004500550052");

// Sends one value through the stream and through default JSON. T needs stream operators, toJson,
// fromJson and ==. A failing QCOMPARE returns from this helper only, so the calling test goes on
// to its next sample although it is already marked as failed.
template <class T>
void checkRoundTrips(const T &sample)
{
    QCOMPARE(streamRoundTrip(sample), sample);
    bool ok = false;
    // jsonBack writes ok while this comparison is evaluated, so the flag may be checked only
    // afterwards.
    QCOMPARE(jsonBack(sample, &ok), sample);
    QVERIFY(ok);
}
} // namespace

class TestBillParts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once before the other tests. The variant tests rely on the
    // registration, since a variant can stream a custom type only when its operators are known to
    // the meta-type system.
    void initTestCase() { registerTypes(); }

    // Pins what an untouched record writes. An amount starts at 1 rather than 0, and rows and
    // payments start with the currency EUR in their parameters, while a part starts with an empty
    // map.
    void defaultsInJson()
    {
        const QJsonObject row = BillRow().toJson().toObject();
        QCOMPARE(row.value(QLatin1String("m_rowOrder")), QJsonValue(0));
        QCOMPARE(row.value(QLatin1String("m_amount")), QJsonValue(1));
        // A null date is written as an empty string, whereas a null byte array becomes JSON null.
        QCOMPARE(row.value(QLatin1String("m_visitDate")), QJsonValue(QString()));
        // A missing key would give an undefined value, for which isNull() is false, so this also
        // proves that the key is written.
        QVERIFY(row.value(QLatin1String("m_structure")).isNull());
        QCOMPARE(row.value(QLatin1String("m_parameters")), QJsonValue(parseObject(R"({"cur": "EUR"})")));
        // The exact count makes the test fail when a key is added or lost, even one not looked at
        // above.
        QCOMPARE(row.size(), 12);

        QCOMPARE(BillPayment().toJson().toObject().value(QLatin1String("m_parameters")),
                 QJsonValue(parseObject(R"({"cur": "EUR"})")));
        QCOMPARE(BillPayment().toJson().toObject().size(), 13);
        QCOMPARE(BillPart().toJson().toObject().value(QLatin1String("m_parameters")), QJsonValue(QJsonObject()));
        QCOMPARE(BillPart().toJson().toObject().size(), 8);
    }

    void statusFromBillAndCode()
    {
        // The whole object is compared, so an extra key fails as well. The unset reason becomes
        // null and the unset time an empty string.
        const QJsonObject expected = parseObject(R"({"m_billId": 12, "m_status": 5, "m_type": 0, "m_reason": null,
                                               "m_cBy": 0, "m_cDateTime": ""})");
        QCOMPARE(BillStatus(12, 5).toJson().toObject(), expected);
        // A status is identified by its bill: id() gives 12, the first constructor argument, and
        // not the status code 5.
        QCOMPARE(BillStatus(12, 5).id(), 12);
    }

    void roundTrips()
    {
        checkRoundTrips(sampleRow());
        // The default row sends null texts and a null date through both forms, which the filled
        // sample does not.
        checkRoundTrips(BillRow());
        checkRoundTrips(samplePayment());
        checkRoundTrips(sampleStatus());
        checkRoundTrips(samplePart());
        checkRoundTrips(BillPart());
        // A default element after a filled one shows that the reader stays in step from one
        // element to the next.
        checkRoundTrips(BillPaymentList{samplePayment(), BillPayment()});
        checkRoundTrips(BillStatusList{sampleStatus()});
        checkRoundTrips(BillPartList{samplePart()});
        checkRoundTrips(BillRowList{sampleRow(), BillRow()});
    }

    // A member of the wrong JSON kind makes fromJson return false but does not stop it. The bad
    // member stays null and the others are taken over, so a false result does not mean that the
    // record is unchanged.
    void rowWithNumericMultiplierStillReadsTheRest()
    {
        QJsonObject json = sampleRow().toJson().toObject();
        json.insert(QLatin1String("m_multiplier2"), 2);
        BillRow row;
        QVERIFY(!row.fromJson(json));
        QVERIFY(row.multiplier2().isNull());
        // Only the one member differs from the sample, so comparing whole rows proves that the
        // other eleven were read.
        BillRow expected = sampleRow();
        expected.setMultiplier2(QByteArray());
        QCOMPARE(row, expected);
    }

    // Numbers too large for their member are cut to the low bits, and fromJson still returns true.
    // A caller cannot tell from the result that a value was shortened.
    void narrowMembersKeepLowBits()
    {
        BillPayment payment;
        QJsonObject json = payment.toJson().toObject();
        json.insert(QLatin1String("m_clinicId"), 70000);
        json.insert(QLatin1String("m_cBy"), 65537);
        QVERIFY(payment.fromJson(json));
        // 70000 - 65536 = 4464, and likewise 65537 - 65536 = 1 for the user.
        QCOMPARE(payment.clinicId(), quint16(4464));
        QCOMPARE(payment.cBy(), quint16(1));

        BillRow row;
        QJsonObject rowJson = row.toJson().toObject();
        rowJson.insert(QLatin1String("m_rowOrder"), 300);
        QVERIFY(row.fromJson(rowJson));
        // The row order has eight bits: 300 - 256 = 44.
        QCOMPARE(row.rowOrder(), quint8(44));
    }

    // When the outer JSON kind is wrong, nothing is touched. The payment keeps its earlier values
    // and the list stays empty, unlike the case where a single member is bad.
    void notAnObject()
    {
        BillPayment payment = samplePayment();
        QVERIFY(!payment.fromJson(QJsonArray()));
        QCOMPARE(payment, samplePayment());
        BillPaymentList list;
        QVERIFY(!list.fromJson(QJsonObject()));
        QVERIFY(list.isEmpty());
    }

    // A failed element is still appended.
    void listKeepsFailedElements()
    {
        // The second element is a string, so its status stays at the defaults and the result is
        // false. The list still has two entries, which keeps its indexes in line with those of the
        // array.
        BillStatusList list;
        QVERIFY(!list.fromJson(QJsonArray{sampleStatus().toJson(), QStringLiteral("x")}));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), sampleStatus());
        QCOMPARE(list.at(1), BillStatus());
    }

    void titles()
    {
        QCOMPARE(BillPayment().title(), QStringLiteral("Makse"));
        QCOMPARE(BillPaymentList().title(), QStringLiteral("Maksed"));
        QCOMPARE(BillStatus().title(), QStringLiteral("Arve staatus"));
        QCOMPARE(BillStatusList().title(), QStringLiteral("Arve staatused"));
        QCOMPARE(BillPart().title(), QStringLiteral("Osamakse"));
        // The part list and the single row answer with their qualified class name, so renaming
        // either class or the namespace would break these two checks.
        QCOMPARE(BillPartList().title(), QStringLiteral("class Data::BillPartList"));
        QCOMPARE(BillRow().title(), QStringLiteral("class Data::BillRow"));
        QCOMPARE(samplePayment().patientId(), 12);
        QCOMPARE(samplePart().patientId(), 4);
        // The sample's ids are 1 for the part, 2 for the contract and 3 for the bill, so the value
        // 1 shows that id() is the part's own.
        QCOMPARE(samplePart().id(), 1);
    }

    // The flag is cast to int so that the column needs no meta-type of its own; toJson takes the
    // flags in that form.
    void diagnosesBothForms_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("isArray");
        QTest::newRow("plain: object") << int(PlainJson) << false;
        QTest::newRow("typed: object") << int(TypedJson) << false;
        QTest::newRow("full typed: pairs") << int(FullTypedJson) << true;
    }

    // fromJson gets no flag. It has to tell the two forms apart by the JSON kind: an object maps
    // key to value, an array holds [key, value] pairs.
    void diagnosesBothForms()
    {
        QFETCH(int, flags);
        QFETCH(bool, isArray);
        const QJsonValue json = sampleDiagnoses().toJson(flags);
        QCOMPARE(json.isArray(), isArray);
        if (isArray) {
            QCOMPARE(json.toArray().size(), 2);
            for (const QJsonValue &pair : json.toArray())
                QCOMPARE(pair.toArray().size(), 2);
        } else {
            QCOMPARE(json.toObject(), parseObject(R"({"A": "x", "B": "y"})"));
        }
        DiagnoseHash back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, sampleDiagnoses());
    }

    // Reading merges into the hash and does not clear it first. A caller that wants only the new
    // content must start with an empty hash.
    void diagnosesReadInsertsAndFailsOnOtherKinds()
    {
        DiagnoseHash hash = sampleDiagnoses();
        // A number is neither of the two accepted forms, so the read fails and the hash is left as
        // it was.
        QVERIFY(!hash.fromJson(QJsonValue(5)));
        QCOMPARE(hash, sampleDiagnoses());

        QVERIFY(hash.fromJson(parseObject(R"({"A": "z", "C": null})")));
        // A is replaced, B is kept and C is added, which makes three. The count is also what
        // proves that C exists, because value() returns an empty array for an absent key too.
        QCOMPARE(hash.size(), 3);
        QCOMPARE(hash.value("A"), QByteArrayLiteral("z"));
        QVERIFY(hash.value("C").isEmpty());

        // The value 1 is not a string, so the read reports failure, yet the key D is inserted all
        // the same.
        QVERIFY(!hash.fromJson(QJsonArray{QJsonValue(QJsonArray{QStringLiteral("D"), 1})}));
        QVERIFY(hash.contains("D"));
    }

    void diagnosesStream()
    {
        QCOMPARE(streamRoundTrip(sampleDiagnoses()), sampleDiagnoses());
        // A single entry is used for the exact bytes because QHash has no fixed iteration order.
        // They are the count 1, then length 1 with 0x41 for "A", then length 1 with 0x78 for "x".
        DiagnoseHash one;
        one.insert(QByteArrayLiteral("A"), QByteArrayLiteral("x"));
        QCOMPARE(streamed(one).toHex(), QByteArray("00000001" "0000000141" "0000000178"));
    }

    // The bill's payment type travels after the action, not after the payment type.
    void paymentGoldenBytes()
    {
        BillPayment payment;
        payment.setPaymentId(0x0A);
        // One bit above the low byte is set on purpose: 0x101 is written as 01, and the read-back
        // at the end gives 1 instead of 257.
        payment.setPaymentType(0x101);
        payment.setBillId(0x0B);
        payment.setBillType(4);
        payment.setPatientId(0x0C);
        payment.setAmount(20.0);
        payment.setClinicId(0x0102);
        payment.setBillNo(QByteArrayLiteral("N"));
        payment.setCBy(0x0304);
        payment.setAction(6);
        payment.setBillPaymentType(0x0D);

        // The numeric fields hold different values, so two swapped fields would change the bytes.
        // Integers are big-endian, and the double 20.0 is 1.25 * 2^4, which gives 4034 followed by
        // zeros.
        QByteArray expected = QByteArray::fromHex("0000000a"            // payment id
                                                  "01"                  // payment type, low byte
                                                  "0000000b"            // bill id
                                                  "04"                  // bill type
                                                  "0000000c"            // patient id
                                                  "00000000"            // null date
                                                  "4034000000000000"    // 20.0
                                                  "0102"                // clinic
                                                  "000000014e"          // bill number "N"
                                                  "0304"                // user
                                                  "06"                  // action
                                                  "0d");                // bill's payment type
        // The parameter map comes last. It was not set above, so these bytes are the default
        // currency entry.
        expected += EuroMapBytes;
        QCOMPARE(streamed(payment).toHex(), expected.toHex());

        BillPayment back = streamRoundTrip(payment);
        QCOMPARE(back.billPaymentType(), 0x0D);
        QCOMPARE(back.paymentType(), 0x01);
    }

    // The amount travels before the due date.
    void partGoldenBytes()
    {
        BillPart part;
        part.setPartId(1);
        part.setContractId(2);
        part.setBillId(3);
        part.setPatientId(4);
        part.setPayDate(PartsMarch5);
        part.setPayAmount(2.5);
        part.setAction(0x108);
        // The date is a four-byte Julian day: 0x00258ad7 is 2460375, which is 5 March 2024. The
        // amount 2.5 is 1.25 * 2^1, hence 4004, and the action 0x108 loses its high byte.
        const QByteArray expected = QByteArray::fromHex("00000001" "00000002" "00000003" "00000004"
                                                        "4004000000000000"    // 2.5
                                                        "00258ad7"            // 5.3.2024
                                                        "08"                  // action, low byte
                                                        "00000000");          // empty map
        QCOMPARE(streamed(part).toHex(), expected.toHex());
    }

    void statusGoldenBytes()
    {
        BillStatus status(7, 0x205);
        status.setType(1);
        status.setReason(QStringLiteral("r"));
        status.setCBy(0x01020304);
        // The status 0x205 is cut to 05. Text is preceded by its length in bytes, so the single
        // UTF-16 unit of "r" counts as 2. The null time takes nine bytes: four for the date, four
        // for the time and one for the time spec.
        const QByteArray expected = QByteArray::fromHex("00000007" "05" "01"
                                                        "000000020072"        // "r"
                                                        "01020304"            // 32-bit user
                                                        "00000000ffffffffff"); // null time
        QCOMPARE(streamed(status).toHex(), expected.toHex());
    }

    void listsTravelUnderTheirNames_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("payments") << QVariant::fromValue(BillPaymentList{samplePayment()})
                                  << QByteArrayLiteral("Data::BillPaymentList");
        QTest::newRow("statuses") << QVariant::fromValue(BillStatusList{sampleStatus(), BillStatus()})
                                  << QByteArrayLiteral("Data::BillStatusList");
        QTest::newRow("parts") << QVariant::fromValue(BillPartList{samplePart()})
                               << QByteArrayLiteral("Data::BillPartList");
        // A single record is added to the lists because it travels in a variant by the same route.
        QTest::newRow("payment") << QVariant::fromValue(samplePayment()) << QByteArrayLiteral("Data::BillPayment");
    }

    // Through the stream and through typed JSON, each comes back as the same type and value.
    void listsTravelUnderTheirNames()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, name);
        // The name is what the stream and the typed JSON carry to find the type again, so changing
        // it would make data written earlier unreadable by name.
        QCOMPARE(QByteArray(value.typeName()), name);

        Stream::QtSerializer serializer;
        const QByteArray image = serializer.image(value);
        const QVariant streamedVariant = serializer.deserialize(serializer.serialize(value));
        QCOMPARE(QByteArray(streamedVariant.typeName()), name);
        // Comparing serialized images needs no comparison operator registered for the type held by
        // the variant.
        QCOMPARE(serializer.image(streamedVariant), image);

        QVariant typed;
        // TypedJson is needed here: it writes the type name next to the data, and without the name
        // jsonToVariant could not choose the class.
        QVERIFY(jsonToVariant(Data::toJson(value, TypedJson), typed));
        QCOMPARE(QByteArray(typed.typeName()), name);
        QCOMPARE(serializer.image(typed), image);
    }

    // Rows travel inside their bill only: the list has a meta-type but no stream operators,
    // while its typed JSON still reads back by name.
    void rowListIsMetaTypeOnly()
    {
        const BillRowList rows{sampleRow()};
        const int id = qMetaTypeId<BillRowList>();
        QCOMPARE(QByteArray(QMetaType::typeName(id)), QByteArrayLiteral("Data::BillRowList"));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // save() returns false when a type has no registered stream operators. Registering
        // operators for the row list would make this check fail.
        QVERIFY(!QMetaType::save(out, id, &rows));

        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(rows), TypedJson), typed));
        QCOMPARE(typed.userType(), id);
        QCOMPARE(typed.value<BillRowList>(), rows);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBillParts)
#include "tst_billparts.moc"
