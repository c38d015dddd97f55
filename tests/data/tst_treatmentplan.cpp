// Treatment plans: equality, JSON reading rules and the stream form with the approval bytes.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/patient.h"
#include "data/records/treatmentplan.h"
#include "data/stream/serializer.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The title also goes into the care text, so variants with different titles differ in two members;
// the other two texts are the same in each.
TreatmentPlan::Variant variant(const QString &title)
{
    TreatmentPlan::Variant v;
    v.care = QStringLiteral("hooldus %1").arg(title);
    v.description = QStringLiteral("kirjeldus");
    v.summary = QStringLiteral("3 kuud, 1200 €");
    v.title = title;
    return v;
}

// Sets the audit users, ids, texts, variants, approval bytes and parameters of mixed types. The
// changer's 65535 is the largest value its two bytes can hold.
TreatmentPlan samplePlan()
{
    TreatmentPlan plan;
    plan.setCommonId(41);
    plan.setCreatedBy(7);
    plan.setChangedBy(65535);
    plan.setCreatedDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    plan.setPatientId(12);
    plan.setAppointId(34);
    plan.setComment(QStringLiteral("Märkused"));
    plan.setObjective(QStringLiteral("Eesmärk"));
    plan.setStatus(QString(QLatin1String("")));
    plan.setReason(QStringLiteral("Põhikaebus"));
    // The length has to be given because the data has a zero byte inside: 4 characters, then 00,
    // 01 and ff make 7. Without it the array would end after "%PDF".
    plan.setApprovalData(QByteArray("%PDF\0\x01\xff", 7));
    plan.setVariants({variant(QStringLiteral("A")), variant(QStringLiteral("B"))});
    plan.setType(1);
    plan.setParameter(QStringLiteral("approved"), QVariant(1));
    plan.setParameter(QStringLiteral("approvedTime"), QStringLiteral("2024-03-05 14:07:09"));
    plan.setParameter(QStringLiteral("total"), QVariant(1200.5));
    return plan;
}

using Change = std::function<void(TreatmentPlan &)>;
} // namespace

// Lets the test table hold functions as a column and QFETCH take them out again. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestTreatmentPlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // The texts and the approval must be null and not merely empty, since the stream writes the
    // two differently.
    void defaults()
    {
        const TreatmentPlan plan;
        QCOMPARE(plan.type(), 0);
        QCOMPARE(plan.patientId(), 0);
        QCOMPARE(plan.appointId(), 0u);
        QVERIFY(plan.comment().isNull());
        QVERIFY(plan.variants().isEmpty());
        QVERIFY(plan.parameters().isEmpty());
        QVERIFY(plan.approvalData().isNull());
        QCOMPARE(plan.title(), QStringLiteral("Raviplaan"));
        QCOMPARE(plan, TreatmentPlan());
    }

    // Each row changes one thing in a copy of the sample. The patient is the one change listed
    // that leaves two plans equal, so comparing plans proves nothing about the patient id; tests
    // that care about it have to check it separately.
    void equality_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("patient") << Change([](TreatmentPlan &p) { p.setPatientId(99); }) << true;
        QTest::newRow("a variant's title") << Change([](TreatmentPlan &p) {
            QList<TreatmentPlan::Variant> variants = p.variants();
            // The list is taken out, changed and set again, as variants() gives the caller a copy
            // to work on here.
            variants[1].title = QStringLiteral("C");
            p.setVariants(variants);
        }) << false;
        QTest::newRow("approval bytes") << Change([](TreatmentPlan &p) { p.setApprovalData("%PDF"); }) << false;
        QTest::newRow("appointment") << Change([](TreatmentPlan &p) { p.setAppointId(1); }) << false;
        QTest::newRow("type") << Change([](TreatmentPlan &p) { p.setType(0); }) << false;
        QTest::newRow("a parameter") << Change([](TreatmentPlan &p) { p.setParameter(QStringLiteral("total"), QVariant(1)); })
                                     << false;
        QTest::newRow("status") << Change([](TreatmentPlan &p) { p.setStatus(QStringLiteral("x")); }) << false;
        QTest::newRow("audit changer") << Change([](TreatmentPlan &p) { p.setChangedBy(1); }) << false;
    }

    void equality()
    {
        QFETCH(Change, change);
        QFETCH(bool, equal);
        const TreatmentPlan plan = samplePlan();
        TreatmentPlan changed = plan;
        change(changed);
        QCOMPARE(changed == plan, equal);
        QCOMPARE(changed != plan, !equal);
        // The change was made to a copy, and the plan it came from must not have followed.
        QCOMPARE(plan, samplePlan());
    }

    // The approval bytes travel in the stream but have no key among the ten of the JSON form.
    // Reading that JSON still succeeds, so a caller is not told that an approval is absent.
    void streamKeepsApprovalJsonDropsIt()
    {
        const TreatmentPlan plan = samplePlan();
        QCOMPARE(fromStream<TreatmentPlan>(streamed(plan)), plan);

        const QJsonObject json = plan.toJson().toObject();
        QCOMPARE(json.size(), 10);
        TreatmentPlan back;
        QVERIFY(back.fromJson(json));
        QVERIFY(back.approvalData().isNull());
        TreatmentPlan expected = plan;
        // An equal plan needs equal approval bytes, so they are cleared on the expected side
        // first.
        expected.setApprovalData(QByteArray());
        QCOMPARE(back, expected);
        // Equality ignores the patient, so the id needs its own check.
        QCOMPARE(back.patientId(), 12);
    }

    // The stream has one byte for the type, so 300 comes back as 300 − 256 = 44. JSON keeps the
    // full number.
    void typeNarrowedOnStream()
    {
        TreatmentPlan plan;
        plan.setType(300);
        QCOMPARE(fromStream<TreatmentPlan>(streamed(plan)).type(), 44);
        TreatmentPlan fromJson;
        fromJson.fromJson(plan.toJson());
        QCOMPARE(fromJson.type(), 300);
        QCOMPARE(fromJson.toJson().toObject().value(QLatin1String("type")), QJsonValue(300));
    }

    // Audit block, ids, the four texts, variants, the kind as one byte, parameters, approval.
    void goldenBytes()
    {
        TreatmentPlan plan;
        plan.setCreatedBy(0x0102);
        plan.setCommonId(5);
        plan.setPatientId(6);
        plan.setAppointId(7);
        plan.setComment(QStringLiteral("c"));
        TreatmentPlan::Variant v;
        v.care = QStringLiteral("a");
        plan.setVariants({v});
        plan.setType(300);
        plan.setParameter(QStringLiteral("visits"), QVariant(2));
        plan.setApprovalData(QByteArray("\x00\x01", 2));

        const QByteArray null = QByteArray::fromHex("ffffffff");
        // An unset time is a zero day, ffffffff for the time of day and ff for the time
        // specification. The audit block has two of them after its two user numbers.
        const QByteArray nullDateTime = QByteArray::fromHex("00000000" "ffffffff" "ff");
        QByteArray expected = QByteArray::fromHex("0102" "0000") + nullDateTime + nullDateTime;
        expected += QByteArray::fromHex("00000005");                          // id
        expected += QByteArray::fromHex("00000006" "00000007");               // patient, appointment
        // Four texts in a row: the comment "c" in 2 bytes of UTF-16, then three nulls.
        expected += QByteArray::fromHex("00000002" "0063") + null + null + null; // comment .. reason
        expected += QByteArray::fromHex("00000001" "00000002" "0061") + null + null + null; // one variant
        // 300 is 0x12c, and its low byte 2c is what gets written.
        expected += QByteArray::fromHex("2c");                                // type 300
        expected += QByteArray::fromHex("00000001" "0000000c" "007600690073006900740073"); // "visits"
        // A variant is stored as its type number, here 2 for int, a null flag and then the value.
        expected += QByteArray::fromHex("00000002" "00" "00000002");          // int variant 2
        expected += QByteArray::fromHex("00000002" "0001");                   // approval bytes
        QCOMPARE(streamed(plan).toHex(), expected.toHex());
        // The bytes hold 44, so the plan has to be changed from 300 before the one read back can
        // equal it.
        plan.setType(44);
        QCOMPARE(fromStream<TreatmentPlan>(expected), plan);
    }

    // A stream that ends inside a variant must not leave part of the list: the two complete
    // variants are dropped along with the broken one. Members read before the list, such as the
    // comment, stay, and the status tells the caller that reading failed.
    void streamCutInThirdVariantEmptiesVariants()
    {
        TreatmentPlan plan;
        plan.setComment(QStringLiteral("jääb"));
        plan.setVariants({variant(QStringLiteral("A")), variant(QStringLiteral("B")), variant(QStringLiteral("C"))});
        const QByteArray bytes = streamed(plan);
        const QByteArray third = streamed(variant(QStringLiteral("C")));
        // What follows the variants is 9 bytes: the type byte, a parameter count of 0 and the null
        // mark of the approval.
        const int tail = 1 + 4 + 4; // type, empty parameters, null approval
        // Confirms that the computed place really holds the third variant; otherwise the cut below
        // could fall elsewhere and the test would pass or fail for another reason.
        QCOMPARE(bytes.mid(bytes.size() - tail - third.size(), third.size()), third);

        QDataStream::Status status = QDataStream::Ok;
        const TreatmentPlan back =
            fromStream<TreatmentPlan>(bytes.left(bytes.size() - tail - third.size() / 2), &status);
        QVERIFY(status != QDataStream::Ok);
        QVERIFY(back.variants().isEmpty());
        QCOMPARE(back.comment(), plan.comment());
    }

    // The type of the JSON value decides success, not its range. A fraction or a number beyond int
    // is accepted as a number but becomes 0, the fallback of QJsonValue::toInt. A text or a
    // missing key fails and leaves the earlier 77.
    void jsonNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("patientId");
        QTest::newRow("fraction") << QJsonValue(2.5) << true << 0;
        QTest::newRow("text") << QJsonValue(QStringLiteral("5")) << false << 77;
        QTest::newRow("beyond int") << QJsonValue(4294967295.0) << true << 0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << 77;
    }

    void jsonNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(int, patientId);
        QJsonObject json = TreatmentPlan().toJson().toObject();
        if (value.isUndefined())
            json.remove(QLatin1String("patientId"));
        else
            json.insert(QLatin1String("patientId"), value);
        TreatmentPlan plan;
        // A start value other than 0 tells an id that was left alone from one that was overwritten
        // with 0.
        plan.setPatientId(77);
        QCOMPARE(plan.fromJson(json), ok);
        QCOMPARE(plan.patientId(), patientId);
    }

    // The id is written as an unsigned number, so −1 appears as 4294967295 and not with a minus
    // sign.
    void negativePatientIdWrittenUnsigned()
    {
        TreatmentPlan plan;
        plan.setPatientId(quint32(-1));
        QCOMPARE(plan.toJson().toObject().value(QLatin1String("patientId")), QJsonValue(4294967295.0));
    }

    // The audit block counts like every other key.
    void missingAuditBlockFails()
    {
        // Taking one key out of an otherwise complete form shows that this key alone makes the
        // reading fail, while the reason and both variants are still read.
        QJsonObject json = samplePlan().toJson().toObject();
        json.remove(QLatin1String("CommonEx"));
        TreatmentPlan plan;
        QVERIFY(!plan.fromJson(json));
        QCOMPARE(plan.reason(), QStringLiteral("Põhikaebus"));
        QCOMPARE(plan.variants().size(), 2);
    }

    // Variants read from JSON are added after those already in the plan, so reading twice into one
    // plan would double them. The 5 is no object and fails the reading, but still adds a default
    // variant: 1 + 2 = 3.
    void variantsAppend()
    {
        QJsonObject json = TreatmentPlan().toJson().toObject();
        json.insert(QLatin1String("variants"), QJsonArray{QJsonObject(), 5});
        TreatmentPlan plan;
        plan.setVariants({variant(QStringLiteral("A"))});
        QVERIFY(!plan.fromJson(json));
        QCOMPARE(plan.variants().size(), 3);
        QCOMPARE(plan.variants().at(0).title, QStringLiteral("A"));
        QCOMPARE(plan.variants().at(2), TreatmentPlan::Variant());

        // A value that is no array fails as well, and then nothing is added.
        json.insert(QLatin1String("variants"), QJsonObject());
        QVERIFY(!plan.fromJson(json));
        QCOMPARE(plan.variants().size(), 3);
    }

    // Flags 2 write the parameters as [key, value] pairs; both forms read back.
    void parametersJson()
    {
        const TreatmentPlan plan = samplePlan();
        for (int flags : {0, 1, 2}) {
            const QJsonValue parameters = plan.toJson(flags).toObject().value(QLatin1String("parameters"));
            QCOMPARE(parameters.isArray(), flags == 2);
            TreatmentPlan back;
            // The reader is not told which flags were used; it has to recognise the form from the
            // value itself.
            QVERIFY(back.fromJson(plan.toJson(flags)));
            QCOMPARE(back.parameters(), plan.parameters());
        }
    }

    // An unknown name gives an invalid variant. Setting a null text removes the parameter, so the
    // map does not collect empty entries.
    void parameters()
    {
        TreatmentPlan plan;
        QVERIFY(!plan.parameter(QStringLiteral("approved")).isValid());
        plan.setParameter(QStringLiteral("discount"), QStringLiteral("10"));
        QCOMPARE(plan.parameter(QStringLiteral("discount")), QVariant(QStringLiteral("10")));
        plan.setParameter(QStringLiteral("discount"), QString());
        QVERIFY(!plan.parameters().contains(QStringLiteral("discount")));
    }

    // A plan can be built from a variant that holds one; a variant of another type, such as a
    // patient, gives a default plan and no error.
    void fromVariant()
    {
        const TreatmentPlan plan = samplePlan();
        QCOMPARE(TreatmentPlan(plan.toVariant()), plan);
        QCOMPARE(QByteArray(plan.toVariant().typeName()), QByteArrayLiteral("Data::TreatmentPlan"));
        QCOMPARE(TreatmentPlan(QVariant::fromValue(Patient())), TreatmentPlan());
    }

    // The two constants must be the very ids Qt uses for these types, and the list must be found
    // by its name, because the serializer and the typed JSON rebuild values from that name.
    void listRegisteredBeforeMain()
    {
        QCOMPARE(TreatmentPlanMetaTypeId, qMetaTypeId<TreatmentPlan>());
        QCOMPARE(TreatmentPlanListMetaTypeId, qMetaTypeId<TreatmentPlanList>());
        QCOMPARE(QMetaType::type("Data::TreatmentPlanList"), TreatmentPlanListMetaTypeId);

        Stream::QtSerializer serializer;
        const TreatmentPlanList list{samplePlan(), TreatmentPlan()};
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::TreatmentPlanList"));
        QCOMPARE(back.value<TreatmentPlanList>(), list);

        QVariant typed;
        QVERIFY(jsonToVariant(toJson(QVariant::fromValue(list), TypedJson), typed));
        QCOMPARE(typed.userType(), TreatmentPlanListMetaTypeId);
        // JSON has no approval bytes, so the first plan is compared without them; the second never
        // had any. The copy is changed so that the list itself stays as it was.
        TreatmentPlanList withoutApproval = list;
        withoutApproval[0].setApprovalData(QByteArray());
        QCOMPARE(typed.value<TreatmentPlanList>(), withoutApproval);
    }
};

QTEST_GUILESS_MAIN(TestTreatmentPlan)
#include "tst_treatmentplan.moc"
