/*
 * Answers the document queries that arrive through the X-tee relay with small XML envelopes built
 * from two constant tables, and seeds the store with matching demo records for patient 1. Each
 * relay service resolves the person first, filters the constant rows by date or number, and wraps
 * whatever is left, so a person without documents gets an empty envelope and not an error. The
 * tables hold day offsets instead of dates, so the documents keep their age relative to the
 * server's clock. The seeding runs behind a marker table and writes through the helpers of the
 * other features.
 */
#include "devserver/patientdocuments.h"

#include "data/records/directive.h"
#include "data/records/message.h"
#include "data/records/recipe.h"
#include "data/records/tvl.h"
#include "data/stream/request.h"
#include "devserver/directives.h"
#include "devserver/notices.h"
#include "devserver/patientrecords.h"
#include "devserver/patients.h"
#include "devserver/radiology.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QSqlQuery>

namespace {

// The text is escaped, so an ampersand or angle bracket in a name cannot break the surrounding
// XML; the tag name goes in as it is and has to be a valid one. Both values are filled in by one
// arg call, so a "%2" inside the text is not taken for a placeholder.
QString docListElement(const char *name, const QString &text)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}

// The Fund's sheets of the demo patient: a closed sick leave and an open care leave.
struct DocListSheet
{
    const char *number;
    const char *kind;
    // Days before the server's today on which the leave starts.
    int startDaysAgo;
    // Added to the start date to get the end: 200 days ago plus 10 ends 190 days ago.
    int days;
    int endReason;
};

// The second row shares its number, start (20 days ago) and length (14 days) with the sick leave
// stored by addDemoPatientDocuments; change both together or the two sources disagree.
const DocListSheet DocListSheets[] = {{"3100000901", "ha", 200, 10, 6}, {"3100000902", "ho", 20, 14, 0}};

// The person comes from the stored patient, while the doctor and the institution are fixed demo
// values. All seven fragments go into one arg call, so a percent sign inside a name is never
// expanded by a later fragment.
QString docListSheet(const DocListSheet &sheet, const Data::Patient &patient, const QDate &today)
{
    const QDate from = today.addDays(-sheet.startDaysAgo);
    return QStringLiteral("<tvl>%1%2%3%4%5%6%7</tvl>")
        .arg(docListElement("tvlId", QLatin1String(sheet.number)),
             QStringLiteral("<tvlIsik>%1%2%3</tvlIsik>")
                 .arg(docListElement("isikukood", QString::fromLatin1(patient.patientCode())),
                      docListElement("eesnimi", patient.firstName()), docListElement("perenimi", patient.lastName())),
             QStringLiteral("<arst>%1%2%3</arst>")
                 .arg(docListElement("arsti_kood", QStringLiteral("D12345")), docListElement("eesnimi", QStringLiteral("Mari")),
                      docListElement("perenimi", QStringLiteral("Maasikas"))),
             QStringLiteral("<tto>%1%2</tto>")
                 .arg(docListElement("kood", QStringLiteral("10000001")),
                      docListElement("nimi", QStringLiteral("Demo Hambakliinik OÜ"))),
             docListElement("tvlLiik", QLatin1String(sheet.kind)),
             QStringLiteral("<tvPeriood>%1%2</tvPeriood>")
                 .arg(docListElement("alates", from.toString(QStringLiteral("yyyy-MM-dd"))),
                      docListElement("kuni", from.addDays(sheet.days).toString(QStringLiteral("yyyy-MM-dd")))),
             QStringLiteral("<leheLopetamiseOtsus>%1</leheLopetamiseOtsus>")
                 .arg(docListElement("otsusKood", QString::number(sheet.endReason))));
}

struct DocListRecipe
{
    // Compared byte for byte with the number a look-up asks for.
    const char *number;
    int daysAgo;
    const char *substance;
    const char *product;
    // Substance, product and status are decoded as UTF-8, since the status texts hold letters
    // outside ASCII.
    const char *status;
};

// The second row describes the same prescription as the one addDemoPatientDocuments stores: same
// number, substance and product, made 3 days ago.
const DocListRecipe DocListRecipes[] = {{"1012000901", 40, "Amoksitsilliin", "Amoxicillin Actavis", "VÄLJA OSTETUD"},
                                        {"1012000902", 3, "Ibuprofeen", "Ibumetin", "VÄLJA OSTMATA"}};

// Validity runs 60 days from the day of making, so a prescription made 40 days ago is valid for 20
// more days and one made 3 days ago for 57.
QString docListRecipe(const DocListRecipe &recipe, const Data::Patient &patient, const QDate &today, bool full)
{
    QString body = docListElement("retseptinumber", QLatin1String(recipe.number))
        + docListElement("retseptiLiik", QStringLiteral("1"))
        + docListElement("eesnimi", patient.firstName()) + docListElement("perenimi", patient.lastName())
        + docListElement("isikukood", QString::fromLatin1(patient.patientCode()))
        + docListElement("koostatud", today.addDays(-recipe.daysAgo).toString(QStringLiteral("yyyy-MM-dd")))
        + docListElement("kehtiv_kuni", today.addDays(60 - recipe.daysAgo).toString(QStringLiteral("yyyy-MM-dd")))
        + QStringLiteral("<koostaja>%1%2</koostaja>")
              .arg(docListElement("dr_nimi", QStringLiteral("Mari Maasikas")), docListElement("dr_kood", QStringLiteral("D12345")))
        + QStringLiteral("<toimeaine>%1</toimeaine>").arg(docListElement("ATCNimi", QString::fromUtf8(recipe.substance)))
        + docListElement("preparaatNimetus", QString::fromUtf8(recipe.product))
        + docListElement("staatus", QString::fromUtf8(recipe.status));
    // Only the look-up by number carries the dosage; the list leaves it out.
    if (full)
        body += docListElement("annustamine", QStringLiteral("1 tablett 3 korda päevas"));
    return QStringLiteral("<retseptiinfo>%1</retseptiinfo>").arg(body);
}

// Only the demo patient 1 has documents with the Fund.
Data::Patient docListPerson(DevServer *server, const Data::Request &request)
{
    // An empty or unknown code yields a patient with id 0, which fails the comparison below as
    // well. Callers therefore need just one test, id() != 0, for "has documents".
    const Data::Patient patient = storedPatientByCode(*server->store(), request.parameter(QStringLiteral("ssid")).toByteArray());
    return patient.id() == 1 ? patient : Data::Patient();
}

} // namespace

// The services keep a plain pointer to the server, so it has to outlive them. They read its clock
// on each request, not once at installation.
void installPatientDocumentLists(DevServer &server)
{
    DevServer *self = &server;
    XteeRelay *relay = XteeRelay::of(server);
    relay->addService(QStringLiteral("tvl_list"), [self](const Data::Request &request) {
        const Data::Patient patient = docListPerson(self, request);
        const QVariantMap period = request.parameter(QStringLiteral("data")).toMap();
        // An unreadable date becomes an invalid QDate, which sorts before every valid one: a bad
        // "from" leaves the period open at its start, a bad "to" lets no sheet through.
        const QDate from = QDate::fromString(period.value(QStringLiteral("from")).toString(), QStringLiteral("yyyy-MM-dd"));
        const QDate to = QDate::fromString(period.value(QStringLiteral("to")).toString(), QStringLiteral("yyyy-MM-dd"));
        const QDate today = self->now().date();
        QString sheets;
        for (const DocListSheet &sheet : DocListSheets) {
            const QDate start = today.addDays(-sheet.startDaysAgo);
            // Only the start date counts. A period covering the last 10 days leaves out the sheet
            // that began 20 days ago, although that one ended 6 days ago.
            if (patient.id() != 0 && start >= from && start <= to)
                sheets += docListSheet(sheet, patient, today);
        }
        return xteeEnvelope(QStringLiteral("<tvlid>%1</tvlid>").arg(sheets));
    }, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("retsept_loetelu"), [self](const Data::Request &request) {
        const Data::Patient patient = docListPerson(self, request);
        // Here "data" is a plain date string, not a map as for the sick leaves, and there is no
        // upper bound. With a "from" 30 days back, only the prescription of 3 days ago is listed.
        const QDate from =
            QDate::fromString(request.parameter(QStringLiteral("data")).toString(), QStringLiteral("yyyy-MM-dd"));
        const QDate today = self->now().date();
        QString recipes;
        for (const DocListRecipe &recipe : DocListRecipes) {
            if (patient.id() != 0 && today.addDays(-recipe.daysAgo) >= from)
                recipes += docListRecipe(recipe, patient, today, false);
        }
        return xteeEnvelope(QStringLiteral("<retsept>%1</retsept>").arg(recipes));
    }, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("retsept_vaatamine"), [self](const Data::Request &request) {
        const Data::Patient patient = docListPerson(self, request);
        // The number arrives inside a whole recipe record; its other fields are ignored.
        const QByteArray number = request.parameter(QStringLiteral("data")).value<Data::Recipe>().m_recipeNumber;
        for (const DocListRecipe &recipe : DocListRecipes) {
            if (patient.id() != 0 && number == recipe.number)
                return xteeEnvelope(docListRecipe(recipe, patient, self->now().date(), true));
        }
        // An unknown number, or a person without documents, gets an envelope with an empty body.
        return xteeEnvelope(QString());
    }, XteeRelay::Use::Reads);
}

void addDemoPatientDocuments(DevServer &server)
{
    QSqlDatabase db = server.store()->database();
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patientDocumentsSeeded (done INTEGER)"));
    // One row in the marker table means the demo records were added in an earlier run; without
    // this test each start would add them again.
    if (query.exec(QStringLiteral("SELECT 1 FROM patientDocumentsSeeded")) && query.next())
        return;
    // The marker is set before the records are written, so a run that stops halfway is not
    // repeated at the next start.
    query.exec(QStringLiteral("INSERT INTO patientDocumentsSeeded VALUES (1)"));
    const QDateTime now = server.now();
    const Data::Patient patient = storedPatient(*server.store(), 1);

    Data::Recipe recipe;
    recipe.m_clientId = 1;
    recipe.m_appointId = 1;
    recipe.m_recipeNumber = "1012000902";
    recipe.m_createdTime = now.addDays(-3);
    recipe.m_diagnoseCode = "K04.7";
    recipe.m_dosage = QStringLiteral("1 tablett 3 korda päevas");
    recipe.m_valid = 60;
    recipe.m_doctorName = QStringLiteral("Mari Maasikas");
    recipe.m_drug.setDrugName(QStringLiteral("Ibumetin"));
    recipe.m_drug.setATCname(QStringLiteral("Ibuprofeen"));
    // The row is made first because its id belongs in the record itself; the JSON written next
    // then carries that id.
    recipe.m_recipeId = PatientRecords::addRow(db, QStringLiteral("prescriptions"), 1);
    PatientRecords::write(db, QStringLiteral("prescriptions"), recipe.m_recipeId, recipe.toJson().toObject());

    Data::TVL tvl;
    tvl.m_clientId = 1;
    tvl.m_appointId = 1;
    tvl.m_number = "3100000902";
    tvl.m_type = "3";
    tvl.m_date = now.date().addDays(-20);
    tvl.m_treatmentFrom1 = tvl.m_date;
    tvl.m_treatmentTo1 = tvl.m_date.addDays(14);
    tvl.m_doctorName = QStringLiteral("Mari Maasikas");
    tvl.m_xtee = true;
    tvl.m_id = PatientRecords::addRow(db, QStringLiteral("sickleaves"), 1);
    PatientRecords::write(db, QStringLiteral("sickleaves"), tvl.m_id, tvl.toJson().toObject());

    // One referral of each type: type 0 is 12 days old, type 1 is 5 days old, and they differ in
    // anamnesis and in the place they are directed to.
    for (int kind : {0, 1}) {
        Data::Directive directive;
        directive.setClientId(1);
        directive.setAppointId(1);
        directive.setType(kind);
        directive.setClientName(patient.fullName(false));
        directive.setClientSSID(patient.patientCode());
        directive.setClientAddress(QStringLiteral("Pärnu mnt 22-5, Tallinn"));
        // The age is fixed as of today and stored with the referral, so it does not grow with
        // later runs.
        directive.setClientAge(Data::Patient::ageOf(patient.birthDate(), now.date()));
        directive.setParameter(QStringLiteral("clientPhone"), QString::fromUtf8(patient.cell()));
        directive.setParameter(QStringLiteral("clientEmail"), QString::fromUtf8(patient.email()));
        directive.setDiagnose("K04.7");
        directive.setDiagnoseDesc(QStringLiteral("Periapikaalne abstsess ilma fistlita"));
        directive.setAnamnesis(kind == 1 ? QStringLiteral("Valu alumises paremas purihambas, turse.")
                                         : QStringLiteral("Tarkusehamba lõikus."));
        directive.setDoctorName(QStringLiteral("Mari Maasikas"));
        directive.setDoctorCode("D12345");
        directive.setCompanyName(QStringLiteral("Demo Hambakliinik OÜ"));
        directive.setDirectCompany(kind == 1 ? QStringLiteral("Kliiniku röntgen") : QStringLiteral("Suukirurgia kabinet"));
        directive.setCreatedTime(now.addDays(kind == 1 ? -5 : -12));
        addDirective(*server.store(), directive);
    }

    Data::Message thread;
    thread.setPatient(patient);
    // The sender of the entry below, 3, is among the receivers too.
    thread.setReceivers({1, 2, 3, 4});
    Data::Message::MessageData entry;
    entry.message = QStringLiteral("Patsient soovib järgmise visiidi hommikusele ajale.");
    entry.fromId = 3;
    entry.time = now.addDays(-1);
    thread.setData(Data::Message::DataList{entry});
    addNotice(server, thread);

    addDemoRadiologyStudy(server, 1);
}
