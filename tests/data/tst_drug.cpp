// Drugs and their active substances: JSON reading rules, stream form and the list types.

#include "data/core/registry.h"
#include "data/records/drug.h"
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
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The second substance covers the awkward cases: null texts and an order of 258, which is too
// large for one byte. The first one is plain.
const char *const fullDrug = R"({
    "m_drugId": 1234567, "m_drugName": "Ibuprofen Ö 400", "m_drugForm": "õhukese polümeerikattega tablett",
    "m_ATCname": "ibuprofeen", "m_drugUnitTotal": "30", "m_drugContentUnit": "µg", "m_drugDiscount": "50",
    "m_ATCcode": "M01AE01", "m_ATCamount": "400 mg", "m_drugAmount": 2.5, "m_drugContentAmount": 30,
    "m_drugLicenced": true, "m_drugNarco": false, "m_drugReplace": true, "m_drugDevice": false,
    "parameters": {"formId": "17", "x": null},
    "m_agentList": [
        {"m_drugAgentId": 7, "m_drugAgentAmount": "400", "m_drugAgentName": "ibuprofeen",
         "m_drugAgentUnit": "mg", "m_drugAgentType": "A", "m_drugAgentOrder": 1},
        {"m_drugAgentId": 8, "m_drugAgentAmount": null, "m_drugAgentName": "kofeiin",
         "m_drugAgentUnit": "mg", "m_drugAgentType": null, "m_drugAgentOrder": 258}
    ],
    "m_type": 2
})";

// Filling the record through JSON makes the other tests depend on that reading, which
// readsEveryKey() checks on its own.
Drug sampleDrug()
{
    Drug drug;
    drug.fromJson(parseObject(fullDrug));
    return drug;
}
} // namespace

// The reading rules come first, then the stream form and its failure on a cut stream, and finally
// the two list types inside variants.
class TestDrug : public QObject
{
    Q_OBJECT

private slots:
    // The lists are rebuilt from their type names in the last test, so they must be registered
    // before it runs.
    void initTestCase() { registerTypes(); }

    void readsEveryKey()
    {
        Drug drug;
        QVERIFY(drug.fromJson(parseObject(fullDrug)));
        QCOMPARE(drug.drugId(), 1234567u);
        // The unit is held as UTF-8 bytes, hence the conversion on the expected side.
        QCOMPARE(drug.drugContentUnit(), QStringLiteral("µg").toUtf8());
        QCOMPARE(drug.drugAmount(), 2.5);
        QVERIFY(drug.drugLicenced());
        QVERIFY(drug.drugReplace());
        // There is no such key at the top level; the number comes from the text "17" in the
        // parameters.
        QCOMPARE(drug.formId(), 17);
        QCOMPARE(drug.type(), 2);
        QCOMPARE(drug.agentList().size(), 2);
        QCOMPARE(drug.agentList().at(1).drugAgentName(), QStringLiteral("kofeiin"));
        // The order keeps 8 bits: 258 - 256 = 2.
        QCOMPARE(drug.agentList().at(1).drugAgentOrder(), quint8(2));
        QVERIFY(drug.agentList().at(1).drugAgentAmount().isNull());
        // The general id() follows the drug id, and for a substance the substance id.
        QCOMPARE(drug.id(), 1234567);
        QCOMPARE(drug.agentList().at(0).id(), 7);
    }

    void jsonRoundTrip()
    {
        // The default record checks that null and zero fields are read back without a failure, the
        // sample that filled ones are.
        for (const Drug &drug : {Drug(), sampleDrug()}) {
            Drug back;
            QVERIFY(back.fromJson(drug.toJson()));
            QCOMPARE(back, drug);
        }
        QCOMPARE(Drug().title(), QStringLiteral("class Data::Drug"));
    }

    // A key of the wrong kind leaves the field; the others are still read.
    void wrongKindLeavesField_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("amount as text") << QByteArray("m_drugAmount") << QJsonValue(QStringLiteral("2"));
        // A number is not converted to a flag: 1 is refused, not taken as true.
        QTest::newRow("flag as number") << QByteArray("m_drugNarco") << QJsonValue(1);
        QTest::newRow("id as text") << QByteArray("m_drugId") << QJsonValue(QStringLiteral("5"));
        // The undefined value only marks this row; the test removes the key when it sees it.
        QTest::newRow("missing key") << QByteArray("m_drugForm") << QJsonValue(QJsonValue::Undefined);
    }

    void wrongKindLeavesField()
    {
        QFETCH(QByteArray, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = sampleDrug().toJson().toObject();
        json.remove(QLatin1String("m_agentList"));
        if (value.isUndefined())
            json.remove(QLatin1String(key));
        else
            json.insert(QLatin1String(key), value);

        Drug drug;
        // These values differ from the sample's 2.5, false, 1234567 and its form text, so a field
        // that was overwritten after all would be noticed.
        drug.setDrugAmount(9.0);
        drug.setDrugNarco(true);
        drug.setDrugId(99);
        drug.setDrugForm(QStringLiteral("kept"));
        const Drug before = drug;
        QVERIFY(!drug.fromJson(json));
        // The field is compared through its JSON value, so one line serves every row whatever the
        // field's type.
        QCOMPARE(drug.toJson().toObject().value(QLatin1String(key)), before.toJson().toObject().value(QLatin1String(key)));
        // The name comes from the JSON, which proves that the other keys were read although the
        // call returned false.
        QCOMPARE(drug.drugName(), sampleDrug().drugName());
    }

    void agentListReading()
    {
        Drug drug;
        QJsonObject json = Drug().toJson().toObject();
        json.insert(QLatin1String("m_agentList"), QJsonArray());
        QVERIFY(drug.fromJson(json));
        QVERIFY(drug.agentList().isEmpty());

        // The substance has only its id. The read reports failure, but the entry is still added,
        // with order 1 and null texts as defaults. The size is 1 because the list was empty
        // before.
        json.insert(QLatin1String("m_agentList"), QJsonArray{QJsonObject{{"m_drugAgentId", 5}}});
        QVERIFY(!drug.fromJson(json));
        QCOMPARE(drug.agentList().size(), 1);
        const DrugAgent agent = drug.agentList().at(0);
        QCOMPARE(agent.drugAgentId(), 5u);
        QCOMPARE(agent.drugAgentOrder(), quint8(1));
        QVERIFY(agent.drugAgentName().isNull());
        QVERIFY(agent.drugAgentAmount().isNull());

        Drug twice;
        twice.fromJson(parseObject(fullDrug));
        // Reading adds to the substance list instead of replacing it, so two reads of two
        // substances give 4. Use a new record when the old list must not remain.
        twice.fromJson(parseObject(fullDrug));
        QCOMPARE(twice.agentList().size(), 4);

        DrugAgentList list;
        // An object where an array belongs is refused and adds nothing.
        QVERIFY(!list.fromJson(QJsonObject()));
        QVERIFY(list.isEmpty());
    }

    void streamRoundTrip()
    {
        const Drug drug = sampleDrug();
        QCOMPARE(fromStream<Drug>(streamed(drug)), drug);
        QCOMPARE(fromStream<DrugAgent>(streamed(drug.agentList().at(0))), drug.agentList().at(0));
    }

    // The kind travels as one byte.
    void typeNarrowedOnStream()
    {
        Drug drug;
        drug.setType(300);
        // The stream keeps the low byte, 300 - 256 = 44, while JSON below carries the full 300.
        QCOMPARE(fromStream<Drug>(streamed(drug)).type(), 44);
        Drug fromJson;
        QVERIFY(fromJson.fromJson(drug.toJson()));
        QCOMPARE(fromJson.type(), 300);
    }

    // The substance list and the kind close the stream form: count, substances, one byte.
    void agentListCutEmptiesList()
    {
        const Drug drug = sampleDrug();
        const QByteArray bytes = streamed(drug);
        const QByteArray lastAgent = streamed(drug.agentList().at(1));
        // The stream must end with the second substance and then the kind 2 as one byte. The cut
        // below relies on this layout.
        QCOMPARE(bytes.right(lastAgent.size() + 1), lastAgent + QByteArray(1, '\x02'));

        QDataStream::Status status = QDataStream::Ok;
        // This drops the kind byte and about half of the last substance. The first substance is
        // still complete in the stream.
        const Drug back = fromStream<Drug>(bytes.left(bytes.size() - 1 - lastAgent.size() / 2), &status);
        QVERIFY(status != QDataStream::Ok);
        // A list that cannot be read to its end is emptied as a whole, so the complete first
        // substance is not kept either. Fields read before the list stay.
        QVERIFY(back.agentList().isEmpty());
        QCOMPARE(back.drugName(), drug.drugName());
    }

    void formId()
    {
        Drug drug;
        // Without the parameter the form id reads as 0.
        QCOMPARE(drug.formId(), 0);
        // The setter stores the number as text among the parameters, so it travels with them and
        // needs no field of its own.
        drug.setFormId(17);
        QCOMPARE(drug.parameters().value(QStringLiteral("formId")), QStringLiteral("17"));
        QCOMPARE(drug.formId(), 17);
    }

    void listsTravelUnderTheirNames()
    {
        Stream::QtSerializer serializer;
        // The default drug shows that an element with null fields and no substances does not
        // disturb its neighbours.
        const DrugList drugs{sampleDrug(), Drug()};
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(drugs)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::DrugList"));
        QCOMPARE(back.value<DrugList>(), drugs);

        const DrugAgentList agents = sampleDrug().agentList();
        const QVariant agentsBack = serializer.deserialize(serializer.serialize(QVariant::fromValue(agents)));
        QCOMPARE(QByteArray(agentsBack.typeName()), QByteArrayLiteral("Data::DrugAgentList"));
        // The casts to the base list make the comparison run over the substances themselves, one
        // by one.
        QCOMPARE(static_cast<const QList<DrugAgent> &>(agentsBack.value<DrugAgentList>()),
                 static_cast<const QList<DrugAgent> &>(agents));
    }
};

QTEST_GUILESS_MAIN(TestDrug)
#include "tst_drug.moc"
