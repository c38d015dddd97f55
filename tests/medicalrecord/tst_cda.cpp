// Reading a received clinical document: the patient's role and the document's id, the first
// match in document order, the telecom rules, and documents that must not reach anything else.

#include "client/src/medicalrecord/recordquery.h"
#include "tests/medicalrecord/consolidatedcda.h"

#include <QtTest>

using namespace Zuvelo;

namespace {

// A referral document as the service sends it, written by hand: three telecoms (tel, mailto,
// tel), a fax, a value without a scheme, two patient ids and two given names.
const QByteArray ReferralDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="https://localhost/xsl/cda.xsl"?>
<ClinicalDocument xmlns="urn:hl7-org:v3" xmlns:x="urn:other">
  <id root="1.3.6.1.4.1.28284.6.2.4.100" extension="1001"/>
  <title>Saatekiri e-konsultatsioonile</title>
  <recordTarget>
    <patientRole>
      <id root="1.3.6.1.4.1.28284.6.2.2.1" extension="48506150125"/>
      <id root="1.3.6.1.4.1.28284.6.2.2.16.246" extension="150685-123A"/>
      <telecom value="tel:+3725550001"/>
      <telecom value="mailto:kati@example.ee"/>
      <telecom value="fax:+3726000000"/>
      <telecom value="nocolon"/>
      <telecom value="tel:+3725550002:ext"/>
      <patient>
        <name><given>Kati</given><given>Liis</given><family>Karu</family></name>
        <administrativeGenderCode code="F"/>
        <birthTime value="19850615"/>
      </patient>
    </patientRole>
  </recordTarget>
  <author><assignedAuthor><id root="x" extension="D12345"/></assignedAuthor></author>
</ClinicalDocument>
)";

// Builds a minimal document around one patient, Jaan Tamm, for the rows of patientFields_data(). A
// null gender or birth time leaves its element out altogether, while an empty string would still
// write the element with an empty value. So withPatient("M", QString()) has an
// administrativeGenderCode and no birthTime.
QByteArray withPatient(const QString &gender, const QString &birthTime, const QString &root = QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1"))
{
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a percent sign inside an
    // inserted value is not taken for a placeholder. The inner arg() calls have already put the
    // codes into their own elements by then.
    return QStringLiteral(R"(<ClinicalDocument xmlns="urn:hl7-org:v3"><id root="r" extension="e"/><recordTarget><patientRole>
        <id root="%3" extension="39001010004"/><patient><name><given>Jaan</given><family>Tamm</family></name>%1%2
        </patient></patientRole></recordTarget></ClinicalDocument>)")
        .arg(gender.isNull() ? QString() : QStringLiteral("<administrativeGenderCode code=\"%1\"/>").arg(gender),
             birthTime.isNull() ? QString() : QStringLiteral("<birthTime value=\"%1\"/>").arg(birthTime), root)
        .toUtf8();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table first, and the slot of the same name without the ending then runs once for each
// row.
class TestMedicalRecordCda : public QObject
{
    Q_OBJECT

private slots:
    void referralDocument()
    {
        // The raw bytes go in and a filled ReferralPatient comes out, so the checks below cover
        // the parsing and the choice of elements together.
        const ReferralPatient patient = readCdaPatient(ReferralDocument);
        // The country follows from the root of the patient's first id. The second id has the root
        // that gives FIN in patientFields_data(), so taking the last match instead of the first
        // would fail here.
        QCOMPARE(patient.idDocument.country, int(EST));
        QCOMPARE(patient.idDocument.idCode, QStringLiteral("48506150125"));
        // The name has two given elements, Kati and Liis, and just the first is kept; they are not
        // joined.
        QCOMPARE(patient.name.given, QStringLiteral("Kati"));
        QCOMPARE(patient.name.family, QStringLiteral("Karu"));
        // Code F gives 1. The rows of patientFields_data() show that 1 is also the result for any
        // other code tried there except an exact capital M.
        QCOMPARE(patient.gender, 1);
        QCOMPARE(patient.birthdate, QDate(1985, 6, 15));
        // The second tel, cut at its second colon; the fax and the bare value count for nothing.
        QCOMPARE(patient.contactInfo.phoneNumber, QStringLiteral("+3725550002"));
        QCOMPARE(patient.contactInfo.emailAddress, QStringLiteral("kati@example.ee"));

        // The document's id is the one directly under ClinicalDocument. The ids of the patient and
        // of the author are elements of the same name deeper in the tree and must not be picked
        // up.
        const ItemId id = readCdaDocumentId(ReferralDocument);
        QCOMPARE(id.root, QStringLiteral("1.3.6.1.4.1.28284.6.2.4.100"));
        QCOMPARE(id.extension, QStringLiteral("1001"));
        // One parse answers both.
        const CdaDocument document(ReferralDocument);
        // Checked first, so that a document that failed to parse is reported as such and not as a
        // wrong id.
        QVERIFY(document.isValid());
        QCOMPARE(document.documentId(), id);
        // evaluate() gives back every match as a list in document order, where the patient reading
        // above keeps the first. The author's D12345 is absent because it does not lie under
        // patientRole.
        QCOMPARE(document.evaluate(QStringLiteral(".//*:patientRole/*:id/@*:extension/string()")),
                 QStringList({"48506150125", "150685-123A"}));
    }

    // Only the patient's own elements are the patient's: never the organisation's telecoms or
    // the guardian's, nor the guardian's name where the patient's is withheld.
    void consolidatedDocument_data()
    {
        // The column types must match the types fetched in consolidatedDocument(). Plain literals
        // such as "Kati" can be streamed into the QString columns because Qt Test turns a const
        // char pointer into a QString.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        // Both of the patient's telecoms with the line break and the indent between them, so that
        // one replacement takes the phone and the email away together.
        const QByteArray ownTelecoms = "<telecom value=\"tel:+3725551234\" use=\"MC\"/>\n"
                                       "      <telecom value=\"mailto:kati.karu@example.ee\" use=\"HP\"/>";
        const QByteArray ownName = "<name use=\"L\">\n          <given>Kati</given>\n          <family>Karu</family>\n        </name>";
        QTest::newRow("as written") << consolidatedReferral() << "Kati" << "Karu" << "+3725551234" << "kati.karu@example.ee";
        // The replacement telecom has a nullFlavor and no value. Phone and email must both come
        // out empty, although other parties in the document have telecoms that a looser search
        // would find.
        QTest::newRow("no telecom of her own") << consolidatedReferralWith(ownTelecoms, "<telecom nullFlavor=\"UNK\"/>") << "Kati"
                                               << "Karu" << "" << "";
        // Only the name changes in this row, so the phone and the email must still be read. An
        // empty name is the right answer here, not the name of another person in the document.
        QTest::newRow("name withheld") << consolidatedReferralWith(ownName, "<name nullFlavor=\"MSK\"/>") << "" << ""
                                       << "+3725551234" << "kati.karu@example.ee";
    }

    void consolidatedDocument()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, given);
        QFETCH(QString, family);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        // A row whose document is null stops here, before the field checks could blame the reader
        // for having been given nothing.
        QVERIFY(!xml.isNull());
        const ReferralPatient patient = readCdaPatient(xml);
        // The identity, the gender and the birth date are the same in all three rows: taking out
        // the name or the telecoms must not disturb them.
        QCOMPARE(patient.idDocument.country, int(EST));
        QCOMPARE(patient.idDocument.idCode, QStringLiteral("48506150127"));
        QCOMPARE(patient.name.given, given);
        QCOMPARE(patient.name.family, family);
        QCOMPARE(patient.gender, 1);
        QCOMPARE(patient.birthdate, QDate(1985, 6, 15));
        QCOMPARE(patient.contactInfo.phoneNumber, phone);
        QCOMPARE(patient.contactInfo.emailAddress, email);
        // The extra parentheses around ItemId{...} are needed: the preprocessor does not treat
        // braces as grouping, so the comma inside would otherwise split the macro's arguments.
        QCOMPARE(readCdaDocumentId(xml), (ItemId{QStringLiteral("1.3.6.1.4.1.28284.6.2.4.100"), QStringLiteral("1000")}));
    }

    void patientFields_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QDate>("birthdate");
        QTest::addColumn<int>("country");
        // The root is left at its default here, the same root that referralDocument() expects to
        // give EST, so 11 is the number of that country.
        QTest::newRow("M, a date") << withPatient("M", "19900101") << 0 << QDate(1990, 1, 1) << 11;
        // The code is compared with its case: a small m is not taken for M and gives 1, as do UN
        // and a missing element in the next two rows.
        QTest::newRow("m is not M") << withPatient("m", "19900101") << 1 << QDate(1990, 1, 1) << 11;
        QTest::newRow("UN") << withPatient("UN", "19900101") << 1 << QDate(1990, 1, 1) << 11;
        QTest::newRow("no gender") << withPatient(QString(), "19900101") << 1 << QDate(1990, 1, 1) << 11;
        // Twelve digits are not cut down to the first eight. 199001011230 gives a null date and
        // not 1 January 1990, and the gender beside it is still read.
        QTest::newRow("a time too") << withPatient("M", "199001011230") << 0 << QDate() << 11;
        QTest::newRow("no birth time") << withPatient("M", QString()) << 0 << QDate() << 11;
        // A root that is not recognised gives 49, the same country that brokenDocuments() expects
        // when nothing can be read. The birth date and the gender do not depend on it.
        QTest::newRow("unknown root") << withPatient("M", "19900101", "1.2.3") << 0 << QDate(1990, 1, 1) << 49;
        // The extension is the same Estonian-looking code as in the other rows, so the root alone
        // decides the country.
        QTest::newRow("Finnish root") << withPatient("M", "19900101", "1.3.6.1.4.1.28284.6.2.2.16.246") << 0
                                      << QDate(1990, 1, 1) << int(FIN);
    }

    void patientFields()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, gender);
        QFETCH(QDate, birthdate);
        QFETCH(int, country);
        const ReferralPatient patient = readCdaPatient(xml);
        QCOMPARE(patient.gender, gender);
        QCOMPARE(patient.birthdate, birthdate);
        QCOMPARE(patient.idDocument.country, country);
        // The name is well formed in every row and must be read whatever the gender, the birth
        // time or the root holds: one odd field does not stop the others.
        QCOMPARE(patient.name.given, QStringLiteral("Jaan"));
    }

    void telecoms_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        // The last value of a scheme wins: the phone is first 1, then 2. The mailto between them
        // goes to the email and does not reset the phone.
        QTest::newRow("tel, mailto, tel") << QStringList{"tel:1", "mailto:a@b.ee", "tel:2"} << "2" << "a@b.ee";
        QTest::newRow("no colon, fax") << QStringList{"5551234", "fax:3"} << "" << "";
        // The value falls into tel, +372 and 55 at its colons, and the second piece is the number;
        // whatever follows the second colon is dropped.
        QTest::newRow("second colon") << QStringList{"tel:+372:55"} << "+372" << "";
        // Schemes are matched in lower case only, so TEL and Mailto count for nothing, like fax.
        QTest::newRow("scheme case") << QStringList{"TEL:1", "Mailto:x"} << "" << "";
        // An empty address still counts as a value: the second tel replaces the 1 with an empty
        // string and the earlier number is not kept.
        QTest::newRow("empty address") << QStringList{"tel:1", "tel:"} << "" << "";
    }

    void telecoms()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        // The list is passed in directly, without any XML, so these rows test the telecom rules
        // alone.
        const ContactInfo contact = splitTelecoms(values);
        QCOMPARE(contact.phoneNumber, phone);
        QCOMPARE(contact.emailAddress, email);
    }

    void brokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("not XML") << QByteArray("{\"record\": 1}");
        // The id element is not closed before its parent ends. A reader that kept what it had seen
        // up to the error would return the root a; the test expects an empty one.
        QTest::newRow("not well-formed") << QByteArray("<ClinicalDocument><id root='a'></ClinicalDocument>");
        QTest::newRow("empty") << QByteArray();
        // An external entity is never read: the document is refused rather than filled from a file.
        QTest::newRow("external entity") << QByteArray(R"(<?xml version="1.0"?>
<!DOCTYPE ClinicalDocument [<!ENTITY secret SYSTEM "file:///etc/hostname">]>
<ClinicalDocument><id root="r" extension="&secret;"/><recordTarget><patientRole>
<patient><name><given>&secret;</given></name></patient></patientRole></recordTarget></ClinicalDocument>)");
    }

    void brokenDocuments()
    {
        QFETCH(QByteArray, xml);
        const ReferralPatient patient = readCdaPatient(xml);
        QVERIFY(patient.idDocument.idCode.isEmpty());
        QVERIFY(patient.name.given.isEmpty());
        // Unreadable input gives the same country and gender as an unknown root and a missing
        // code, so those two fields alone do not tell a refused document from a sparse one.
        QCOMPARE(patient.idDocument.country, 49);
        QCOMPARE(patient.gender, 1);
        QVERIFY(patient.birthdate.isNull());
        const ItemId id = readCdaDocumentId(xml);
        QVERIFY(id.root.isEmpty() && id.extension.isEmpty());
    }

    void queriesReachNothingElse()
    {
        QTemporaryFile other;
        QVERIFY(other.open());
        other.write("<secret>inside</secret>");
        // write() may leave the text in a buffer. It has to be on disk before the query, or an
        // empty answer would prove nothing about access to the file.
        other.flush();
        const QString url = QUrl::fromLocalFile(other.fileName()).toString();
        // The file exists and holds a text node, so the query would return "inside" if doc() could
        // open it. An empty list means that the query was kept to the document it was given.
        QVERIFY(evaluateXQuery(ReferralDocument, QStringLiteral("doc('%1')//text()/string()").arg(url)).isEmpty());
        // A query that does not compile gives an empty result too, so a caller sees the same
        // answer as for a query without matches.
        QVERIFY(evaluateXQuery(ReferralDocument, QStringLiteral("not a query ((")).isEmpty());
        // The counterpart of the two checks above: the same document does answer a proper query,
        // so their empty results do not come from a document that failed to load.
        QCOMPARE(evaluateXQueryFirst(ReferralDocument, QStringLiteral("/*:ClinicalDocument/*:title/string()")),
                 QStringLiteral("Saatekiri e-konsultatsioonile"));
    }

    void recordAnswers_data()
    {
        // The columns ok and body describe the service's response; expectedOk, record and error
        // describe what must be made of it.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expectedOk");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("error");
        // The letter outside ASCII shows that the record comes back as UTF-8 bytes, the encoding
        // in which the JSON carried it.
        QTest::newRow("a record") << true << QByteArray(R"({"record": "<a>õ</a>"})") << true << QByteArray("<a>õ</a>") << QString();
        // The record must be a JSON string. A number is not converted to text but refused, with
        // the same message as a missing record, even though the response itself was a success.
        QTest::newRow("a number") << true << QByteArray(R"({"record": 1})") << false << QByteArray()
                                  << QStringLiteral("Teenuse vastus on vigane.");
        QTest::newRow("no record") << true << QByteArray("{}") << false << QByteArray() << QStringLiteral("Teenuse vastus on vigane.");
        QTest::newRow("failed") << false << QByteArray() << false << QByteArray() << QStringLiteral("{\"code\":\"X\"}");
    }

    void recordAnswers()
    {
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        QFETCH(bool, expectedOk);
        QFETCH(QByteArray, record);
        QFETCH(QString, error);
        MedicalRecordManagerClient::ServiceResponse response;
        response.ok = ok;
        // An empty body does not parse, and object() of a null document is an empty object, so the
        // row "failed" needs no case of its own.
        response.body = QJsonDocument::fromJson(body).object();
        // Only a failed response carries an error text, and that text must reach the result
        // unchanged.
        if (!ok)
            response.error = QStringLiteral("{\"code\":\"X\"}");
        const RecordQueryManager::RecordResponse result = RecordQueryManager::toRecordResponse(response);
        QCOMPARE(result.ok, expectedOk);
        QCOMPARE(result.record, record);
        QCOMPARE(result.error, error);
    }
};

QTEST_MAIN(TestMedicalRecordCda)
#include "tst_cda.moc"
