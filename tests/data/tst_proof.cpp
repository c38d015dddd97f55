// The attendance certificate and the prepayments: JSON and stream forms, the document-id check
// and the sum per payor.

#include "data/core/registry.h"
#include "data/records/proof.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// 14:07:09 is 50829 seconds after midnight, or 50829000 ms = 0x030796c8, the time bytes in both
// golden tests below.
const QDateTime Created(QDate(2024, 3, 5), QTime(14, 7, 9));

// The deletion time carries 5 ms, so a JSON or stream form that stopped at whole seconds would
// fail the comparison. The user id 30001 needs two bytes, and the action 8 fits in the single byte
// that the stream gives it.
Proof sampleProof()
{
    Proof proof;
    proof.m_proofId = 1;
    proof.m_appointId = 2;
    proof.m_clientId = 3;
    proof.m_clientFirstName = QStringLiteral("Mari");
    proof.m_clientLastName = QStringLiteral("Tamm");
    proof.m_clientAddress = QString(QLatin1String(""));
    proof.m_clientSSID = "49001010001";
    proof.m_clientDOB = QDate(1990, 1, 1);
    proof.m_date = QDate(2024, 3, 5);
    proof.m_output = QStringLiteral("Tallinna Kool");
    proof.m_decision = QStringLiteral("Viibis hambaravis");
    proof.m_doctorId = 7;
    proof.m_doctorName = QStringLiteral("Peeter Kask");
    proof.m_doctorCode = "D12345";
    proof.m_doctorPhone = "5551234";
    proof.m_companyName = QStringLiteral("Hambakliinik OÜ");
    proof.m_companyAddress = QStringLiteral("Tartu mnt 1");
    proof.m_companyRegNo = "90001234";
    proof.m_companyPhone = "6001234";
    proof.m_createdBy = 30001;
    proof.m_deletedBy = 2;
    proof.m_createdTime = Created;
    proof.m_deletedTime = QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0, 5));
    proof.m_action = 8;
    return proof;
}

// Only the payor and the amount vary. The document id is 65535, the largest that the stream can
// carry, so these records come back from it unchanged.
PatientPrePay prePay(quint16 payor, double amount)
{
    PatientPrePay p;
    p.m_id = 5;
    p.m_patientId = 42;
    p.m_payorId = payor;
    p.m_documentDataType = 3;
    p.m_documentId = 65535;
    p.m_cBy = 4;
    p.m_dBy = 0;
    p.m_date = QDate(2024, 3, 5);
    p.m_amt = amount;
    p.m_cTime = Created;
    p.m_desc = QStringLiteral("Ettemaks ravi eest");
    return p;
}
} // namespace

class TestProof : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // The doctor is written to JSON and read back with everything else.
    void proofJsonRoundTrip()
    {
        const Proof proof = sampleProof();
        Proof back;
        QVERIFY(back.fromJson(proof.toJson()));
        QCOMPARE(back, proof);
        QCOMPARE(back.id(), 1);
        // patientId() gives the client id, while id() gives the proof's own.
        QCOMPARE(back.patientId(), 3);
        QCOMPARE(back.title(), QStringLiteral("Tõend"));

        QJsonObject json = proof.toJson().toObject();
        json.insert(QStringLiteral("m_doctorId"), 9);
        back.m_doctorId = 7;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.m_doctorId, quint16(9));
        // The doctor id keeps its low 16 bits, 65537 - 65536 = 1, and the read still succeeds.
        json.insert(QStringLiteral("m_doctorId"), 65537);
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.m_doctorId, quint16(1));
    }

    void proofJsonKeys()
    {
        QJsonObject json = sampleProof().toJson().toObject();
        json.remove(QStringLiteral("m_decision"));
        json.insert(QStringLiteral("m_createdBy"), QStringLiteral("5"));
        Proof proof;
        proof.m_decision = QStringLiteral("kept");
        // One key is missing and another has the wrong type. The call returns false but goes on
        // reading, as the company name below shows, so a failed read leaves a mix of old and new
        // values.
        QVERIFY(!proof.fromJson(json));
        // A missing key leaves the field alone instead of clearing it.
        QCOMPARE(proof.m_decision, QStringLiteral("kept"));
        // The text "5" isn't converted to a number.
        QCOMPARE(proof.m_createdBy, quint16(0));
        QCOMPARE(proof.m_companyName, QStringLiteral("Hambakliinik OÜ"));
        QVERIFY(!Proof().fromJson(QJsonArray()));
    }

    void proofStream()
    {
        const Proof proof = sampleProof();
        QCOMPARE(fromStream<Proof>(streamed(proof)), proof);
        Proof wide = proof;
        wide.m_action = 256;
        // The action is an int in memory but one byte in the stream: 256 comes back as 0, and -1
        // as 255. No error is raised, so a value outside 0 to 255 changes without notice.
        QCOMPARE(fromStream<Proof>(streamed(wide)).m_action, 0);
        wide.m_action = -1;
        QCOMPARE(fromStream<Proof>(streamed(wide)).m_action, 255);
    }

    // Each user id travels next to its time; the action is one byte.
    void proofGoldenBytes()
    {
        Proof proof;
        proof.m_proofId = 1;
        proof.m_appointId = 2;
        proof.m_clientId = 3;
        proof.m_clientFirstName = QStringLiteral("F");
        proof.m_clientSSID = "s";
        proof.m_clientDOB = QDate(2024, 1, 2);
        proof.m_doctorId = 0x0405;
        proof.m_doctorCode = "D";
        proof.m_createdBy = 0x0102;
        proof.m_deletedBy = 0x0304;
        proof.m_createdTime = Created;
        // More than one byte on purpose: 0x1ff has to come out as ff.
        proof.m_action = 0x1ff;

        // Names are UTF-16 with their length in bytes, so "F" is length 2 and 0046, while the
        // personal code and the doctor's code take one byte per character. Dates are Julian day
        // numbers: 0x258a98 is 2 January 2024, and 0x258ad7 is 5 March, 63 days later. A null date
        // is zero, and a null time is ffffffff.
        const QByteArray expected = QByteArray::fromHex(
            "00000001" "00000002" "00000003"            // ids
            "00000002" "0046" "ffffffff" "ffffffff"     // names, address
            "00000001" "73"                             // personal code
            "00258a98" "00000000"                       // birth date, date null
            "ffffffff" "ffffffff"                       // issued to, decision
            "0405"                                      // doctor
            "ffffffff" "00000001" "44" "ffffffff"       // doctor's name, code, phone
            "ffffffff" "ffffffff" "ffffffff" "ffffffff" // provider
            "0102" "00258ad7" "030796c8" "ff"           // created by, at
            "0304" "00000000" "ffffffff" "ff"           // deleted by, at
            "ff");                                      // action, low byte
        QCOMPARE(streamed(proof).toHex(), expected.toHex());
        Proof expectedBack = proof;
        // The bytes hold only the low byte of the action, so the proof read back differs from the
        // original in this one field.
        expectedBack.m_action = 0xff;
        QCOMPARE(fromStream<Proof>(expected), expectedBack);
    }

    void prePayJson()
    {
        const PatientPrePay p = prePay(3, 10.5);
        PatientPrePay back;
        QVERIFY(back.fromJson(p.toJson()));
        QCOMPARE(back, p);
        QCOMPARE(back.id(), 5);
        // This is 0 although m_patientId holds 42, unlike for a proof; the patient of a prepayment
        // has to be read from the field.
        QCOMPARE(back.patientId(), 0);
        QCOMPARE(back.title(), QStringLiteral("PatientPrePay"));

        const QJsonObject json = PatientPrePay().toJson().toObject();
        // Null values are written too, so a default prepayment still has all twelve keys. Dates
        // and times become empty strings, but a null description becomes JSON null.
        QCOMPARE(json.size(), 12);
        for (const char *key : {"m_date", "m_cTime", "m_dTime"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QString()));
        QVERIFY(json.value(QLatin1String("m_desc")).isNull());
        // Reading these empty values over a filled record clears it, because the keys are present.
        // Leaving the keys out isn't the same thing.
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, PatientPrePay());
    }

    void prePayPayorKeepsLowBits()
    {
        QJsonObject json = prePay(3, 1).toJson().toObject();
        json.insert(QStringLiteral("m_payorId"), 70000);
        PatientPrePay p;
        QVERIFY(p.fromJson(json));
        // 70000 - 65536 = 4464, and the read reports success. Unlike the document id, the payor
        // has only 16 bits in memory, so the cut can't be noticed afterwards.
        QCOMPARE(p.m_payorId, quint16(4464));
    }

    // The user ids travel next to their times and the description last.
    void prePayGoldenBytes()
    {
        PatientPrePay p;
        p.m_id = 1;
        p.m_patientId = 2;
        p.m_payorId = 3;
        p.m_documentDataType = 4;
        p.m_documentId = 5;
        p.m_cBy = 0x0102;
        p.m_dBy = 0x0304;
        p.m_date = QDate(2024, 1, 2);
        p.m_amt = 10.5;
        p.m_cTime = Created;
        p.m_desc = QStringLiteral("d");

        // The document id takes two bytes here although the field has 32 bits. The date and the
        // amount come before the user ids, and 10.5 = 1.3125 * 2^3 gives 4025 followed by zeros.
        const QByteArray expected = QByteArray::fromHex("00000001" "00000002"       // ids
                                                        "0003" "0004" "0005"        // payor, document kind, document
                                                        "00258a98"                  // date
                                                        "4025000000000000"          // amount
                                                        "0102" "00258ad7" "030796c8" "ff" // entered by, at
                                                        "0304" "00000000" "ffffffff" "ff" // deleted by, at
                                                        "00000002" "0064");         // description
        QCOMPARE(streamed(p).toHex(), expected.toHex());
        QCOMPARE(fromStream<PatientPrePay>(expected), p);
    }

    // The stream keeps its 16-bit document id, so a larger id must be caught before sending.
    void documentIdThatDoesNotFit_data()
    {
        QTest::addColumn<int>("documentId");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("streamed");
        // Reading the JSON keeps the full id; the loss comes only in the stream, where 70000 turns
        // into 4464. The row for 65536 is the first value that no longer fits, and it turns into
        // 0.
        QTest::newRow("70000") << 70000 << false << 4464;
        QTest::newRow("65536") << 65536 << false << 0;
        QTest::newRow("65535") << 65535 << true << 65535;
        QTest::newRow("0") << 0 << true << 0;
    }

    void documentIdThatDoesNotFit()
    {
        QFETCH(int, documentId);
        QFETCH(bool, valid);
        QFETCH(int, streamed);
        QJsonObject json = prePay(3, 1).toJson().toObject();
        json.insert(QStringLiteral("m_documentId"), documentId);
        PatientPrePay p;
        // The read succeeds even for an id that is too large, so hasValidDocumentId() has to be
        // asked separately.
        QVERIFY(p.fromJson(json));
        QCOMPARE(p.m_documentId, quint32(documentId));
        QCOMPARE(p.hasValidDocumentId(), valid);
        // The function needs its namespace here because the fetched column, also called streamed,
        // hides it.
        QCOMPARE(fromStream<PatientPrePay>(StreamBytes::streamed(p)).m_documentId, quint32(streamed));
    }

    void sumForPayor_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<int>>("payors");
        QTest::addColumn<double>("sum");
        // The test always asks for payor 3, so the 4 of payor 2 is left out: 10.5 + 1.25 = 11.75.
        QTest::newRow("two of three") << QList<double>{10.5, 4, 1.25} << QList<int>{3, 2, 3} << 11.75;
        QTest::newRow("no match") << QList<double>{4} << QList<int>{2} << 0.0;
        QTest::newRow("empty") << QList<double>{} << QList<int>{} << 0.0;
        // 0.1 + 0.2 in doubles is slightly more than 0.3; QCOMPARE allows doubles a small relative
        // difference.
        QTest::newRow("to the cent") << QList<double>{0.1, 0.2} << QList<int>{3, 3} << 0.3;
        // Negative amounts are subtracted: 20 - 5.55 = 14.45.
        QTest::newRow("refund") << QList<double>{20, -5.55} << QList<int>{3, 3} << 14.45;
    }

    void sumForPayor()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<int>, payors);
        QFETCH(double, sum);
        PatientPrePayList list;
        // amounts and payors are parallel lists, so a new row needs the same number of entries in
        // both.
        for (int i = 0; i < amounts.size(); ++i)
            list.append(prePay(quint16(payors.at(i)), amounts.at(i)));
        QCOMPARE(list.sumForPayor(3), sum);
    }

    void prePayListJsonAppends()
    {
        PatientPrePayList list{prePay(1, 1), prePay(2, 2)};
        const PatientPrePayList incoming{prePay(3, 3)};
        QJsonArray array = incoming.toJson().toArray();
        array.append(QJsonObject());
        // The empty object makes the read fail but still adds a default prepayment, so the list
        // grows from two to four. Calling fromJson() again on a filled list would add the same
        // records a second time.
        QVERIFY(!list.fromJson(array));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(2), prePay(3, 3));
        QCOMPARE(list.at(3), PatientPrePay());
        // An empty array is a valid list that adds nothing, whereas an object is refused; neither
        // clears what is there.
        QVERIFY(list.fromJson(QJsonArray()));
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.title(), QStringLiteral("PatientPrePayList"));
    }

    void prePayListStream()
    {
        const PatientPrePayList list{prePay(1, 1), prePay(3, 2.5)};
        const PatientPrePayList back = fromStream<PatientPrePayList>(streamed(list));
        QCOMPARE(static_cast<const QList<PatientPrePay> &>(back), static_cast<const QList<PatientPrePay> &>(list));
    }
};

QTEST_GUILESS_MAIN(TestProof)
#include "tst_proof.moc"
