// Reading the patient and the document id out of a 1 MB clinical document, beside one bare
// QDomDocument parse of the same bytes in the same run.

#include "bench/benchtiming.h"
#include "client/src/medicalrecord/recordquery.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// A referral document grown to about a megabyte by the sections a long treatment history has.
QByteArray largeDocument()
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="https://localhost/xsl/cda.xsl"?>
<ClinicalDocument xmlns="urn:hl7-org:v3">
  <id root="1.3.6.1.4.1.28284.6.2.4.100" extension="1001"/>
  <recordTarget><patientRole>
    <id root="1.3.6.1.4.1.28284.6.2.2.1" extension="48506150125"/>
    <telecom value="tel:+3725550001"/><telecom value="mailto:kati@example.ee"/>
    <patient><name><given>Kati</given><family>Karu</family></name>
      <administrativeGenderCode code="F"/><birthTime value="19850615"/></patient>
  </patientRole></recordTarget>
  <component><structuredBody>
)";
    // The loop stops on the size in UTF-8 bytes, not on a count of sections, so the text passes
    // 1,000,000 bytes by less than one section before the closing tags go on. Both %1 markers take
    // i; %2 runs from 11 to 48 and starts over, so i = 37 gives 48 and i = 38 gives 11 again.
    for (int i = 0; xml.size() < 1000 * 1000; ++i)
        xml += QStringLiteral("<component><section><code code=\"%1\" codeSystem=\"1.3.6.1.4.1.28284.6.2.1.6\"/>"
                              "<title>Visiit %1</title><text><paragraph>Hammas %2: kaaries, täidis, "
                              "kontroll kuue kuu pärast.</paragraph></text></section></component>\n")
                   .arg(i)
                   .arg(11 + i % 38)
                   .toUtf8();
    xml += "</structuredBody></component></ClinicalDocument>\n";
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray xml = largeDocument();

    // Kept outside the timed step, so that what the last pass read is still there for the check
    // below.
    Zuvelo::ReferralPatient patient;
    Zuvelo::ItemId id;
    const QPair<double, double> times = Bench::medianInTurns(
        5,
        [&] {
            // Built anew in each pass, so its construction is timed together with the two reads.
            const Zuvelo::CdaDocument document(xml);
            patient = document.patient();
            id = document.documentId();
        },
        [&] {
            QDomDocument document;
            // The true turns on namespace processing, which the document's default namespace calls
            // for.
            document.setContent(xml, true);
        });
    const double read = times.first, dom = times.second;
    // The two values stand in the head that largeDocument() writes and must change together with
    // it. A mismatch ends the run before a figure is printed.
    if (patient.idDocument.idCode != QLatin1String("48506150125") || id.extension != QLatin1String("1001")) {
        std::fprintf(stderr, "the document was not read\n");
        return 1;
    }
    std::printf("%-40s %9.1f ms   %-32s %9.1f ms   ratio %.2f (goal <= 3)\n", "CDA patient and id (1 MB)", read,
                "bare QDomDocument parse", dom, read / dom);
    return 0;
}
