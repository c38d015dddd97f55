// Card transactions: JSON and stream forms.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/transaction.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::textMap;
using StreamBytes::streamed;

// The four ids differ, so a form that mixes two of them up is noticed. The terminal data stays
// empty, and the transaction data has two entries so that their order in the stream can be seen.
Transaction sampleTransaction()
{
    Transaction transaction;
    transaction.setTId(1);
    transaction.setPaymentId(2);
    transaction.setAppointId(3);
    transaction.setPatientId(4);
    transaction.setCBy(0x0506);
    transaction.setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    transaction.setReturnCode(QByteArrayLiteral("00"));
    transaction.setReturnText(QStringLiteral("OK"));
    transaction.setCardData(textMap({{"a", "b"}}));
    transaction.setTransactionData(textMap({{"x", "y"}, {"z", ""}}));
    return transaction;
}
} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // The whole object is compared, so a key added, dropped or renamed fails here. An unset time
    // is written as an empty string, but unset return values as null.
    void defaultJson()
    {
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "m_tId": 0, "m_paymentId": 0, "m_appointId": 0, "m_patientId": 0, "m_cBy": 0,
            "m_dateTime": "", "m_returnCode": null, "m_returnText": null,
            "m_cardData": {}, "m_terminalData": {}, "m_transactionData": {}})").object();
        QCOMPARE(Transaction().toJson().toObject(), expected);
    }

    void jsonRoundTrip()
    {
        Transaction back;
        QVERIFY(back.fromJson(sampleTransaction().toJson()));
        QCOMPARE(back, sampleTransaction());

        // The nulls and the empty time of the default form must be accepted as valid input and not
        // counted as errors.
        Transaction fromDefault;
        QVERIFY(fromDefault.fromJson(Transaction().toJson()));
        QVERIFY(fromDefault.returnCode().isEmpty());
        QVERIFY(fromDefault.dateTime().isNull());
    }

    // A missing key makes the result false and leaves the member as it was, while the other
    // members are still read. The user is held in 16 bits, so 65537 is stored as 65537 − 65536 =
    // 1.
    void jsonReadRules()
    {
        QJsonObject json = sampleTransaction().toJson().toObject();
        json.insert(QLatin1String("m_cBy"), 65537);
        json.remove(QLatin1String("m_terminalData"));
        Transaction transaction;
        transaction.setTerminalData(textMap({{"kept", "1"}}));
        QVERIFY(!transaction.fromJson(json));
        QCOMPARE(transaction.cBy(), quint16(1));
        QCOMPARE(transaction.terminalData(), textMap({{"kept", "1"}}));
        QCOMPARE(transaction.cardData(), sampleTransaction().cardData());
        QCOMPARE(transaction.returnText(), QStringLiteral("OK"));
    }

    // Changing a copy must not reach the object it was taken from, even if both share their data
    // until the change.
    void copyOnWrite()
    {
        const Transaction original = sampleTransaction();
        Transaction copy = original;
        copy.setCardData(textMap({{"pan", "****1234"}}));
        QCOMPARE(original.cardData(), textMap({{"a", "b"}}));
        QCOMPARE(original, sampleTransaction());
    }

    void streamRoundTrip()
    {
        QCOMPARE(StreamBytes::streamRoundTrip(sampleTransaction()), sampleTransaction());
        QCOMPARE(StreamBytes::streamRoundTrip(Transaction()), Transaction());
    }

    // The time is a day number and the milliseconds since midnight: 0x00258ad7 is Julian day
    // 2460375, and 0x030797c2 is 50829250 ms, or 14:07:09.250. Text lengths count bytes, so "OK"
    // has 4. The order of map entries matters to this comparison, although a map read back would
    // be equal either way.
    void goldenBytes()
    {
        const QByteArray expected = QByteArray::fromHex(
            "00000001" "00000002" "00000003" "00000004"   // ids: transaction, payment, visit, patient
            "0506"                                        // user
            "00258ad7" "030797c2" "ff"                    // 5.3.2024 14:07:09.250, local time
            "000000023030"                                // return code "00"
            "00000004004f004b"                            // return text "OK"
            "00000001" "000000020061" "000000020062"      // card data a=b
            "00000000"                                    // no terminal data
            "00000002" "00000002007a" "00000000"          // transaction data, greatest key first: z=""
            "000000020078" "000000020079");               // x=y
        QCOMPARE(streamed(sampleTransaction()).toHex(), expected.toHex());
    }

    void idsAndList()
    {
        // id() is the transaction's own number, not that of the payment, visit or patient.
        QCOMPARE(sampleTransaction().id(), 1);
        QCOMPARE(sampleTransaction().patientId(), 4);
        QCOMPARE(TransactionList().title(), QStringLiteral("Kaardimakse info"));

        const TransactionList list{sampleTransaction(), Transaction()};
        TransactionList back;
        QVERIFY(back.fromJson(list.toJson()));
        QCOMPARE(back, list);

        Stream::QtSerializer serializer;
        // The variant must come back under its registered type name, or value() would give an
        // empty list.
        const QVariant variant = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        QCOMPARE(QByteArray(variant.typeName()), QByteArrayLiteral("Data::TransactionList"));
        QCOMPARE(variant.value<TransactionList>(), list);

        QVariant typed;
        QVERIFY(jsonToVariant(Data::toJson(QVariant::fromValue(list), TypedJson), typed));
        // Unlike a treatment plan, a transaction loses nothing in typed JSON, so the list is
        // compared as it is.
        QCOMPARE(typed.value<TransactionList>(), list);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
