// The Health Insurance Fund records (limits, packages and their states), the insured-status
// answer and the quick answer: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseObject;
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The reason has a non-ASCII letter and the time has milliseconds, two details that a careless
// conversion would lose.
HKPackageStatus sampleFundStatus()
{
    HKPackageStatus status;
    status.setPackageId(5);
    status.setStatus(3);
    status.setReason(QStringLiteral("Tagasi lükatud"));
    status.setCBy(12);
    status.setCDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    return status;
}

// Fills the package so that its nested records, lists and maps all have content. One file has NUL
// bytes inside, which is why its length of 7 is given explicitly: taken as a C string it would end
// after four bytes.
HKPackage samplePackage()
{
    HKPackage package;
    package.setId(5);
    package.setCode(QByteArrayLiteral("P-2024-03"));
    package.setHKCode(QByteArrayLiteral("HK123"));
    package.setDateCreated(QDate(2024, 4, 1));
    package.setDateFrom(QDate(2024, 3, 1));
    package.setDateTo(QDate(2024, 3, 31));
    package.setTotal(1234.56);
    package.setStatus(sampleFundStatus());
    package.setList(BillStatusList{BillStatus(100, 2), BillStatus(101, 3)});
    package.setFiles({{QByteArrayLiteral("arved.xml"), QByteArrayLiteral("<arved/>")},
                      {QByteArrayLiteral("pakk.zip"), QByteArray("PK\x03\x04\0\0\xff", 7)}});
    Bill bill(100);
    bill.setBillNo(QByteArrayLiteral("A-100"));
    package.setBillList(BillList{bill});
    // A new package already has its currency among the parameters. The map is fetched, extended
    // and set again so that this entry stays beside the note.
    StringMap parameters = package.parameters();
    parameters.insert(QStringLiteral("note"), QStringLiteral("märts"));
    package.setParameters(parameters);
    return package;
}
} // namespace

// The JSON and the stream of the same record differ on purpose, and the tests hold both: JSON
// carries the bills and full-width numbers, while the stream leaves the bills out and cuts a
// status to one byte.
class TestHealthFund : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void newPackageIsInEuros()
    {
        // The currency is the one parameter a package has from the start; an additional default
        // would break this comparison.
        const HKPackage package;
        QCOMPARE(package.toJson().toObject().value(QLatin1String("m_parameters")).toObject(),
                 parseObject(R"({"cur": "EUR"})"));
        QCOMPARE(package.title(), QStringLiteral("HK pakk"));
    }

    // The package files are binary: through JSON they arrive whole, as base64.
    void packageJsonRoundTrip()
    {
        const HKPackage package = samplePackage();
        const QJsonObject json = package.toJson().toObject();
        // Seven bytes make two groups of three and one byte over, hence the "==" at the end. The
        // NULs and the ff byte could not be relied on to survive as JSON text.
        QCOMPARE(json.value(QLatin1String("m_files")).toObject().value(QLatin1String("pakk.zip")),
                 QJsonValue(QJsonObject{{QStringLiteral("base64"), QStringLiteral("UEsDBAAA/w==")}}));
        HKPackage back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.files(), package.files());
        // Unlike the stream, JSON brings the bills along.
        QCOMPARE(back.billList().size(), 1);
        QCOMPARE(back.billList().at(0).billNo(), QByteArrayLiteral("A-100"));
        QCOMPARE(back.status(), sampleFundStatus());
        QCOMPARE(back.list().size(), 2);
        QCOMPARE(back.list().at(1).status(), 3);
        QCOMPARE(back.parameters(), package.parameters());
        QCOMPARE(back.total(), 1234.56);
        QCOMPARE(back.dateTo(), QDate(2024, 3, 31));
        QCOMPARE(back.hkCode(), QByteArrayLiteral("HK123"));
        QCOMPARE(back.id(), 5);
    }

    void packageJsonKeepsWhatItCannotRead()
    {
        QJsonObject json = samplePackage().toJson().toObject();
        // Both values have the wrong type: a total as text and a file whose content is a number.
        json.insert(QStringLiteral("m_total"), QStringLiteral("12"));
        json.insert(QStringLiteral("m_files"), QJsonObject{{QStringLiteral("c"), 5}});
        HKPackage package;
        package.setTotal(7);
        package.setFiles({{QByteArrayLiteral("old"), QByteArrayLiteral("1")}});
        // The read reports failure but does not roll back. The total stays 7 because "12" is not
        // converted, the code is taken over, and the file map keeps "old" while still gaining the
        // key "c".
        QVERIFY(!package.fromJson(json));
        QCOMPARE(package.total(), 7.0);
        QCOMPARE(package.code(), QByteArrayLiteral("P-2024-03"));
        QCOMPARE(package.files().value(QByteArrayLiteral("old")), QByteArrayLiteral("1"));
        QVERIFY(package.files().contains(QByteArrayLiteral("c")));
    }

    // The bills stay out of the stream: a package read keeps the bills it had.
    void packageStream()
    {
        HKPackage package = samplePackage();
        HKPackageStatus status = package.status();
        // The status inside the package is narrowed just as a separate one is: 260 - 256 = 4.
        status.setStatus(260);
        package.setStatus(status);

        const HKPackage back = fromStream<HKPackage>(streamed(package));
        QVERIFY(back.billList().isEmpty());
        QCOMPARE(back.files(), package.files());
        QCOMPARE(back.files().value(QByteArrayLiteral("pakk.zip")), QByteArray("PK\x03\x04\0\0\xff", 7));
        QCOMPARE(back.parameters(), package.parameters());
        QCOMPARE(back.status().status(), 4);

        // The expected package differs from the one written in two points, no bills and a status
        // of 4, so the comparison covers all the other fields at once.
        HKPackage expected = package;
        expected.setBillList({});
        status.setStatus(4);
        expected.setStatus(status);
        QCOMPARE(back, expected);

        // The second argument is the record the bytes are read into. It keeps its bill 9, although
        // the package written had bill 100.
        HKPackage withBills;
        withBills.setBillList(BillList{Bill(9)});
        QCOMPARE(fromStream<HKPackage>(streamed(package), withBills).billList().at(0).billId(), 9u);

        // A default package follows a full one: the first has to be read to its exact end, or the
        // second would start at the wrong byte.
        HKPackageList list{package, HKPackage()};
        const HKPackageList listBack = fromStream<HKPackageList>(streamed(list));
        QCOMPARE(listBack.size(), 2);
        QCOMPARE(listBack.at(1), HKPackage());
    }

    // The parameters travel before the files, unlike the member order.
    void packageGoldenBytes()
    {
        HKPackage package;
        package.setId(1);
        package.setCode(QByteArrayLiteral("c"));
        package.setDateCreated(QDate(2024, 1, 2));
        package.setTotal(1.5);
        // 260 is written as 04 below. The bill 8 set on the package leaves no trace in the
        // expected bytes.
        HKPackageStatus status;
        status.setPackageId(2);
        status.setStatus(260);
        status.setCBy(3);
        package.setStatus(status);
        package.setFiles({{QByteArrayLiteral("a"), QByteArray("\0\1", 2)}, {QByteArrayLiteral("b"), QByteArrayLiteral("x")}});
        package.setBillList(BillList{Bill(8)});

        // The date is the Julian day, 2460312 or 258a98 for 2 January 2024, and the total is a
        // big-endian IEEE double, 1.5 being 3ff8 and zeros. An unset code is ffffffff, whereas the
        // empty list of bill states is a count of 0.
        const QByteArray expected = QByteArray::fromHex(
            "00000001"                     // id
            "00000001" "63"                // code
            "ffffffff"                     // Fund's code null
            "00258a98"                     // created
            "00000000" "00000000"          // period null
            "3ff8000000000000"             // total
            "00000002" "04" "ffffffff" "00000003" "00000000" "ffffffff" "ff" // status
            "00000000"                     // no bill states
            "00000001" "00000006" "006300750072" "00000006" "004500550052" // cur = EUR
            "00000002" "00000001" "62" "00000001" "78" "00000001" "61" "00000002" "0001"); // files, greatest key first
        QCOMPARE(streamed(package).toHex(), expected.toHex());
    }

    void statusWidths_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("streamed");
        QTest::newRow("260") << 260 << 4;
        // The byte is read back as unsigned, so -1 comes out as 255 and not as -1.
        QTest::newRow("-1") << -1 << 255;
        QTest::newRow("7") << 7 << 7;
    }

    void statusWidths()
    {
        QFETCH(int, status);
        QFETCH(int, streamed);
        HKPackageStatus record = sampleFundStatus();
        record.setStatus(status);
        // The function needs its full name here because the fetched integer "streamed" hides it.
        QCOMPARE(fromStream<HKPackageStatus>(StreamBytes::streamed(record)).status(), streamed);
        HKPackageStatus json;
        // JSON keeps the status at full width, so the record comes back equal even for 260 and -1.
        QVERIFY(json.fromJson(record.toJson()));
        QCOMPARE(json, record);
    }

    void limitJson()
    {
        HKLimit limit;
        limit.setId(3);
        limit.setCount(4);
        // The date is a 16-bit number in this record, not a QDate.
        limit.setDate(20240);
        limit.setAmount(99.95);
        StringMap parameters;
        parameters.insert(QStringLiteral("code"), QStringLiteral("7002"));
        limit.setParameters(parameters);
        HKLimit back;
        QVERIFY(back.fromJson(limit.toJson()));
        QCOMPARE(back, limit);

        QJsonObject json = limit.toJson().toObject();
        // 70000 is beyond 16 bits: the read succeeds and keeps 70000 - 65536 = 4464.
        json.insert(QStringLiteral("m_date"), 70000);
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.date(), quint16(4464));
    }

    // A limit list read back from its typed JSON.
    void limitListAsTypedJson()
    {
        HKLimit limit;
        limit.setId(8);
        limit.setAmount(12.5);
        // The second, default limit checks that an element with nothing set keeps its place in the
        // list.
        const QVariant value = QVariant::fromValue(HKLimitList{limit, HKLimit()});
        const QJsonValue json = toJson(value, TypedJson);
        // The JSON names the type without its namespace, while the variant read back has the full
        // registered name. The reader has to map one to the other, which needs registerTypes() to
        // have run.
        QCOMPARE(json.toObject().value(QLatin1String(":meta")).toObject().value(QLatin1String("typename")),
                 QJsonValue(QStringLiteral("HKLimitList")));
        // The variant starts empty, so the type can come only from the JSON itself.
        QVariant back;
        QVERIFY(jsonToVariant(json, back));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::HKLimitList"));
        QCOMPARE(back.value<HKLimitList>(), (HKLimitList{limit, HKLimit()}));
    }

    void injuredRoundTrips()
    {
        Injured injured;
        injured.setFirstName(QStringLiteral("Mari"));
        injured.setLastName(QStringLiteral("Tamm"));
        injured.setStatus(QStringLiteral("kindlustatud"));
        injured.setSsid(QByteArrayLiteral("49001010001"));
        injured.setSex(QByteArrayLiteral("N"));
        injured.setHk(QByteArrayLiteral("1"));
        // An empty value that is not null, beside others that have content.
        injured.setPensioner(QByteArray(""));
        injured.setTvl(QByteArrayLiteral("0"));
        injured.setDoctorCode(QByteArrayLiteral("D12345"));
        injured.setDob(QDate(1990, 1, 1));
        Injured back;
        QVERIFY(back.fromJson(injured.toJson()));
        QCOMPARE(back, injured);
        QCOMPARE(fromStream<Injured>(streamed(injured)), injured);
        // A missing key would give undefined, for which isNull() is false, so the key must be
        // there and hold null.
        QVERIFY(Injured().toJson().toObject().value(QLatin1String("m_TVLPensioner")).isNull());
    }

    void injuredBirthDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("dob");
        QTest::newRow("empty") << "" << true << QDate();
        // The text form is day, month, year with dots.
        QTest::newRow("valid") << "01.01.1990" << true << QDate(1990, 1, 1);
        // The form is right but the day does not exist, so the read must fail rather than roll
        // over into March.
        QTest::newRow("31st of February") << "31.02.2024" << false << QDate();
    }

    void injuredBirthDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, dob);
        QJsonObject json = Injured().toJson().toObject();
        json.insert(QStringLiteral("m_dob"), text);
        Injured injured;
        // A date set beforehand shows that it is cleared: after an empty text, which counts as a
        // successful read, and also after an impossible date, which does not.
        injured.setDob(QDate(2000, 5, 5));
        QCOMPARE(injured.fromJson(json), ok);
        if (dob.isValid())
            QCOMPARE(injured.dob(), dob);
        else
            QVERIFY(!injured.dob().isValid());
    }

    void quickListJson()
    {
        QuickList list;
        // Text, a boolean and a date, one of them under a non-ASCII key. JSON has no date type of
        // its own, so the round trip below uses the typed form.
        list.setValues({{QByteArrayLiteral("case"), QStringLiteral("A-1")},
                        {QByteArrayLiteral("firstTime"), true},
                        {QByteArrayLiteral("õ"), QDate(2024, 3, 5)}});
        const QJsonObject plain = list.toJson(PlainJson).toObject();
        QCOMPARE(plain.value(QLatin1String("m_list")).toObject().value(QLatin1String("case")),
                 QJsonValue(QStringLiteral("A-1")));

        QuickList back;
        QVERIFY(back.fromJson(list.toJson(TypedJson)));
        QCOMPARE(back, list);
        QVERIFY(!QuickList().fromJson(QJsonArray()));
        // An object without the list is refused too; it does not count as an empty list.
        QVERIFY(!QuickList().fromJson(QJsonObject()));
    }

    // Through the stream each value keeps its own variant type.
    void quickListStream()
    {
        QuickList list;
        // The suffix makes the count unsigned. Its type is checked separately below, since a
        // reader that turned it into a signed 3 would still have the right number.
        list.setValues({{QByteArrayLiteral("count"), 3u},
                        {QByteArrayLiteral("day"), QDate(2024, 3, 5)},
                        {QByteArrayLiteral("case"), QStringLiteral("A-1")}});
        const QuickList back = fromStream<QuickList>(streamed(list));
        QCOMPARE(back, list);
        QCOMPARE(back.values().value(QByteArrayLiteral("count")).userType(), int(QMetaType::UInt));
        QCOMPARE(back.values().value(QByteArrayLiteral("day")).userType(), int(QMetaType::QDate));
    }
};

QTEST_GUILESS_MAIN(TestHealthFund)
#include "tst_healthfund.moc"
