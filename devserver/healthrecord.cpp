/*
 * Answers three relay actions about a patient's health documents: 19 lists them, 20 renders one
 * document or a fixed summary as an HTML page, and 35 turns a referral into a stored directive.
 * The documents are not stored anywhere; healthDocuments builds them anew from the patient's code
 * on each call. A client can therefore take an OID and number from the list and use them in the
 * other two actions, because both depend on the code alone. Imported directives go to the server's
 * store and are also collected in the HealthRecord object.
 */
#include "devserver/healthrecord.h"


#include "data/core/stringmap.h"
#include "data/records/etervis.h"
#include "data/records/patient.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/directives.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QJsonObject>

namespace {

// Marks a row as a referral. The referral filter of action 19 and the import in action 35 both
// compare against it, so a referral row built with another type code would be missed by both.
const char HealthReferralType[] = "1.3.6.1.4.1.28284.6.1.1.63.1";

// Builds one row under the keys that the three actions read back. Seven of the eight arguments are
// QString, so two swapped ones still compile and only show up as wrong values in the row.
Data::StringMap healthDocument(const QString &type, const char *typeCode, const QString &time, const QString &number,
                               const QString &organization, const QString &oid, const QString &doctor,
                               const QString &doctorId)
{
    Data::StringMap row;
    row.insert(QStringLiteral("documentTypeDisplayName"), type);
    row.insert(QStringLiteral("documentType"), QLatin1String(typeCode));
    row.insert(QStringLiteral("documentDateTime"), time);
    row.insert(QStringLiteral("documentNumber"), number);
    row.insert(QStringLiteral("documentOrganization"), organization);
    row.insert(QStringLiteral("documentOID"), oid);
    row.insert(QStringLiteral("doctorName"), doctor);
    row.insert(QStringLiteral("doctorId"), doctorId);
    return row;
}

// Every patient has the same few documents; the numbers carry the patient's code.
Data::StringMapList healthDocuments(const QByteArray &code)
{
    // For a code ending in 0123 the first referral gets the number SK-0123-1 and the OID
    // 2.25.10030123. Patients whose codes share the last four characters get equal numbers and
    // OIDs, so these identify a document only together with the patient.
    const QString suffix = QString::fromLatin1(code.right(4));
    // Recent documents, their times in the service's several lengths.
    const QDateTime now(QDate::currentDate(), QTime(8, 0));
    // Counts back whole days from 08:00 today and then adds hours: when(60, 4, "yyyyMMddhhmm")
    // gives 12:00 sixty days ago in twelve digits. Each format used below starts with yyyyMMdd,
    // which action 19 relies on when it cuts out the day.
    const auto when = [&now](int days, int hour, const char *format) {
        return now.addDays(-days).addSecs(hour * 3600).toString(QLatin1String(format));
    };
    Data::StringMapList rows;
    rows << healthDocument(QStringLiteral("Ambulatoorne epikriis"), "1.3.6.1.4.1.28284.6.1.1.1", when(60, 4, "yyyyMMddhhmm"),
                           QStringLiteral("EPI-%1").arg(suffix), QStringLiteral("Tartu Ülikooli Kliinikum"),
                           QStringLiteral("2.25.1001%1").arg(suffix), QStringLiteral("Kalle Kask"), QStringLiteral("D10001"));
    rows << healthDocument(QStringLiteral("Päevakirurgia epikriis"), "1.3.6.1.4.1.28284.6.1.1.2",
                           when(150, 1, "yyyyMMddhhmmss"), QStringLiteral("PKE-%1").arg(suffix),
                           QStringLiteral("Ida-Tallinna Keskhaigla"), QStringLiteral("2.25.1002%1").arg(suffix),
                           QStringLiteral("Liis Lepp"), QStringLiteral("D10002"));
    // The sentText set on a referral is what action 35 copies into the directive as its treatment;
    // the two rows above have no such key.
    Data::StringMap referral = healthDocument(QStringLiteral("Digisaatekiri"), HealthReferralType, when(20, 0, "yyyyMMddhhmmss.zzz"),
                                              QStringLiteral("SK-%1-1").arg(suffix), QStringLiteral("Perearstikeskus Kesklinn"),
                                              QStringLiteral("2.25.1003%1").arg(suffix), QStringLiteral("Mari Mets"),
                                              QStringLiteral("D10003"));
    referral.insert(QStringLiteral("sentSpeciality"), QStringLiteral("Suu-, näo- ja lõualuukirurgia"));
    referral.insert(QStringLiteral("sentText"), QStringLiteral("Tarkusehamba eemaldamine"));
    rows << referral;
    // This one carries a date without a time, eight digits in all, so code that reads the time
    // part must cope with its absence.
    Data::StringMap second = healthDocument(QStringLiteral("Digisaatekiri"), HealthReferralType, when(10, 0, "yyyyMMdd"),
                                            QStringLiteral("SK-%1-2").arg(suffix), QStringLiteral("Perearstikeskus Kesklinn"),
                                            QStringLiteral("2.25.1004%1").arg(suffix), QStringLiteral("Mari Mets"),
                                            QStringLiteral("D10003"));
    second.insert(QStringLiteral("sentService"), QStringLiteral("Ortodontia konsultatsioon"));
    second.insert(QStringLiteral("sentDoctor"), QStringLiteral("Toomas Tamm"));
    second.insert(QStringLiteral("sentText"), QStringLiteral("Hambumusanomaalia hindamine"));
    rows << second;
    return rows;
}

// The title is escaped here, while the body is taken as ready HTML. Both go in through a single
// arg call, so a %1 or %2 inside either text is left as it is and not filled in again.
QByteArray healthPage(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// The reason travels in the same data field that holds the rows, page or directive on success, so
// a reader has to look at the status before it interprets the data.
Data::Response healthFailure(const Data::Request &request, const QString &text)
{
    Data::Response response = answerTo(request, Data::StatusFailed);
    response.setData(text);
    return response;
}

} // namespace

HealthRecord::HealthRecord(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("healthrecord"));
}

// Looks among the server's direct children for the name set in the constructor. Without that name
// each call would create another object, and the imported directives would be spread over several
// lists.
HealthRecord *HealthRecord::of(DevServer &server)
{
    if (auto *existing = server.findChild<HealthRecord *>(QStringLiteral("healthrecord"), Qt::FindDirectChildrenOnly))
        return existing;
    return new HealthRecord(server);
}

// Actions 19 and 20 capture nothing and work from the request alone. Action 35 keeps plain
// pointers to the record and the server; the record is a child of the server and is deleted with
// it.
void installHealthRecord(DevServer &server)
{
    XteeRelay *relay = XteeRelay::of(server);
    HealthRecord *record = HealthRecord::of(server);
    DevServer *self = &server;
    relay->addAction(19, [](ServerSession *, const Data::Request &request) {
        const QByteArray code = request.parameter(QStringLiteral("patientSsCode")).toByteArray();
        if (code.isEmpty())
            return healthFailure(request, QStringLiteral("Isikukood puudub"));
        // Text that is not in the form yyyyMMdd gives an invalid date, which leaves that side of
        // the period open instead of failing the request.
        const QDate from = QDate::fromString(request.parameter(QStringLiteral("dateFrom")).toString(), QStringLiteral("yyyyMMdd"));
        const QDate to = QDate::fromString(request.parameter(QStringLiteral("dateTo")).toString(), QStringLiteral("yyyyMMdd"));
        // The request names the kind by the short value 63, while the rows carry the full type
        // code; any other value lists all kinds.
        const bool referralsOnly = request.parameter(QStringLiteral("documentType")).toString() == QLatin1String("63");
        Data::StringMapList rows;
        for (const Data::StringMap &row : healthDocuments(code)) {
            // The document times differ in length, so only the first eight characters are parsed.
            // With dateFrom thirty days back and no dateTo, the rows of 60 and 150 days ago drop
            // out and the referrals of 20 and 10 days ago stay.
            const QDate day = QDate::fromString(row.value(QStringLiteral("documentDateTime")).left(8), QStringLiteral("yyyyMMdd"));
            if ((from.isValid() && day < from) || (to.isValid() && day > to))
                continue;
            if (referralsOnly && row.value(QStringLiteral("documentType")) != QLatin1String(HealthReferralType))
                continue;
            rows << row;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(rows));
        return response;
    }, XteeRelay::Use::Reads);
    relay->addAction(20, [](ServerSession *, const Data::Request &request) {
        const QString list = request.parameter(QStringLiteral("list")).toString();
        const QByteArray code = request.parameter(QStringLiteral("patientSsCode")).toByteArray();
        // Stays empty until a branch fills it. In the document branch an empty page after the loop
        // means that no OID matched, and the request fails.
        QByteArray page;
        if (list == QLatin1String("teethstatuscard")) {
            page = healthPage(QStringLiteral("Hammaste staatuse kaart"),
                              QStringLiteral("<p>Isikukood %1</p><p>17, 16, 26: täidis</p>").arg(QString::fromLatin1(code)));
        } else if (list == QLatin1String("time_critical")) {
            page = healthPage(QStringLiteral("Aegkriitilised andmed"),
                              QStringLiteral("<p>Isikukood %1</p><p>Allergia: penitsilliin</p>").arg(QString::fromLatin1(code)));
        } else {
            const QString oid = request.parameter(QStringLiteral("docOID")).toString();
            // The loop needs no break: the four OIDs of a patient differ in their fixed part, 1001
            // to 1004, so at most one row matches.
            for (const Data::StringMap &row : healthDocuments(code)) {
                if (row.value(QStringLiteral("documentOID")) == oid)
                    page = healthPage(row.value(QStringLiteral("documentTypeDisplayName")),
                                      QStringLiteral("<p>%1, %2</p><p>Dokument %3</p>")
                                          .arg(row.value(QStringLiteral("documentOrganization")).toHtmlEscaped(),
                                               row.value(QStringLiteral("doctorName")).toHtmlEscaped(),
                                               row.value(QStringLiteral("documentNumber")).toHtmlEscaped()));
            }
            if (page.isEmpty())
                return healthFailure(request, QStringLiteral("Dokumenti ei leitud"));
        }
        Data::Response response = answerTo(request);
        response.setData(page);
        return response;
    }, XteeRelay::Use::Reads);
    relay->addAction(35, [record, self](ServerSession *, const Data::Request &request) {
        const Data::OidId document = request.parameter(QStringLiteral("documentId")).value<Data::OidId>();
        const Data::OidId person = request.parameter(QStringLiteral("patientId")).value<Data::OidId>();
        const quint32 patientId = request.parameter(QStringLiteral("zuveloPatientId")).toUInt();
        // The request names the patient twice, by stored id and by personal code. Both must point
        // to the same person, otherwise a referral could be stored under someone else; an id of 0
        // means that no patient was found.
        const Data::Patient patient = storedPatient(*self->store(), patientId);
        if (patient.id() == 0 || patient.patientCode() != person.ext().toLatin1())
            return healthFailure(request, QStringLiteral("Patsient ei vasta"));
        for (const Data::StringMap &row : healthDocuments(patient.patientCode())) {
            // OID, number and type must all agree. The type check keeps the two epicrises out even
            // when their OID and number are given correctly, since only a referral can become a
            // directive.
            if (row.value(QStringLiteral("documentOID")) != document.oid()
                || row.value(QStringLiteral("documentNumber")) != document.ext()
                || row.value(QStringLiteral("documentType")) != QLatin1String(HealthReferralType))
                continue;
            Data::Directive directive;
            directive.setClientId(patientId);
            directive.setClientName(patient.fullName(false));
            directive.setClientSSID(patient.patientCode());
            directive.setDoctorName(row.value(QStringLiteral("doctorName")));
            directive.setDoctorCode(row.value(QStringLiteral("doctorId")).toLatin1());
            directive.setCompanyName(row.value(QStringLiteral("documentOrganization")));
            directive.setDirectTreatment(row.value(QStringLiteral("sentText")));
            directive.setParameter(QStringLiteral("documentNumber"), document.ext());
            directive.setParameter(QStringLiteral("documentOID"), document.oid());
            // Kept as the practice's own digital referral, marked as loaded from the national system,
            // so that the referral editor can open it and answer it.
            directive.setType(4);
            // The creation time is the server's time at import, not the date of the referral
            // itself.
            directive.setCreatedTime(self->now());
            // Repeats the document, doctor, organization and patient in nested form, each
            // identifier as a pair of oid and ext. The flat fields above hold much of the same
            // data, so a change to one set usually needs the same change here.
            directive.setJsonParams(QJsonObject{
                {QStringLiteral("isImported"), true},
                {QStringLiteral("directiveId"),
                 QJsonObject{{QStringLiteral("oid"), document.oid()}, {QStringLiteral("ext"), document.ext()}}},
                {QStringLiteral("directedBy"),
                 QJsonObject{{QStringLiteral("person"),
                              QJsonObject{{QStringLiteral("name"), row.value(QStringLiteral("doctorName"))},
                                          {QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"),
                                                                             QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9")},
                                                                            {QStringLiteral("ext"),
                                                                             row.value(QStringLiteral("doctorId"))}}}}},
                             {QStringLiteral("org"), QJsonObject{{QStringLiteral("name"),
                                                                 row.value(QStringLiteral("documentOrganization"))}}}}},
                {QStringLiteral("patient"),
                 QJsonObject{{QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.6.2.2.1")},
                                                                {QStringLiteral("ext"), QString::fromLatin1(patient.patientCode())}}},
                             {QStringLiteral("firstName"), patient.firstName()},
                             {QStringLiteral("lastName"), patient.lastName()}}},
            });
            // The stored record replaces the local one only if it came back with an id, so that
            // the saved list and the answer both carry that id.
            const Data::Directive kept = addDirective(*self->store(), directive);
            if (kept.directiveId() != 0)
                directive = kept;
            record->saved << directive;
            Data::Response response = answerTo(request);
            response.setData(QVariant::fromValue(directive));
            return response;
        }
        // Reached when no row passed the three comparisons; nothing has been stored by then.
        return healthFailure(request, QStringLiteral("Digisaatekirja ei leitud"));
    }, XteeRelay::Use::Writes);
}
