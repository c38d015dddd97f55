/*
 * Stores prescriptions for the client and plays the prescription services behind the X-tee relay.
 * Saves and lists go through one table by way of selectRecipes and putRecipe, and a deletion marks
 * the record instead of removing it. The relay's services never touch that table: their answers
 * are fixed, chosen by the drug in the request or the same for every request, so each demo drug
 * stands for one outcome. PrescriptionBook holds the counters that make saves fail or answer
 * without the record. The demo drugs and their settings are supplied as plain lists.
 */
#include "devserver/prescriptions.h"

#include "data/records/recipe.h"
#include "data/stream/requesttype.h"
#include "devserver/patientrecords.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Both values go in with a single arg call, so a "%1" inside the text is not taken for a
// placeholder. The text is escaped but the name is not, so names must be plain tag names. For
// example, "kood" with "560" gives <kood>560</kood>.
QString element(const char *name, const QString &text)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}

// The code is read as Latin-1 and so must stay ASCII, while texts with Estonian letters come in as
// QString. The tag around the text can be changed through the last argument.
QString notice(const char *code, const QString &text, const char *textElement = "tekst")
{
    return QStringLiteral("<teade>%1%2</teade>").arg(element("kood", QLatin1String(code)), element(textElement, text));
}

QString error(const char *code, const QString &text)
{
    return QStringLiteral("<viga>%1%2</viga>").arg(element("kood", QLatin1String(code)), element("selgitus", text));
}

// The device part with its quantity appears when a quantity is given, as for the denture products.
// An empty condition or text still gives its element, with nothing in it.
QString rate(const char *percent, const char *condition, const QString &text, const char *quantity = nullptr)
{
    QString inner = element("soodusmaar", QLatin1String(percent)) + element("vajalikud_tingimused", QLatin1String(condition))
        + element("vajalikud_tingimused_text", text);
    if (quantity)
        inner += QStringLiteral("<meditsiiniseade>%1</meditsiiniseade>").arg(element("kogus", QLatin1String(quantity)));
    return QStringLiteral("<maar>%1</maar>").arg(inner);
}

// Data that is missing or of another type gives a default-constructed recipe, not an error, so
// callers must check the fields they rely on.
Data::Recipe asked(const Data::Request &request)
{
    return request.parameter(QStringLiteral("data")).value<Data::Recipe>();
}

// Chooses the answer by the drug alone: one notice, two notices, an interaction, a fault or
// nothing to report. Other fields of the recipe have no effect here.
QByteArray interactions(const Data::Request &request)
{
    switch (asked(request).m_drug.drugId()) {
    case DemoDrugs::Ibuprofen:
        return xteeEnvelope(QStringLiteral("<teated>%1</teated>")
                            .arg(notice("ZKT.005", QStringLiteral("Toimeaine on patsiendil juba välja kirjutatud"))));
    case DemoDrugs::Chlorhexidine:
        return xteeEnvelope(QStringLiteral("<teated>%1</teated>")
                            .arg(notice("ZKT.006", QStringLiteral("Kontrollige annustamist"))));
    // The fault is written out as a whole envelope, since it takes the place of a normal answer
    // rather than being content within one.
    case DemoDrugs::Naproxen:
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><Fault/></Body></Envelope>");
    case DemoDrugs::Amoxicillin:
        return xteeEnvelope(QStringLiteral("<koostoimed><koostoime>%1</koostoime></koostoimed>")
                            .arg(element("tagajarg", QStringLiteral("Metotreksaadi toksilisuse suurenemine"))));
    case DemoDrugs::Metronidazole:
        return xteeEnvelope(QStringLiteral("<teated>%1%2</teated>")
                            .arg(notice("ZKT.005", QStringLiteral("Toimeaine on juba välja kirjutatud")),
                                 notice("ZKT.010", QStringLiteral("Patsiendil on toimeainele vastunäidustus"))));
    // Any other drug gets an envelope without content, which means no notices and no interactions.
    default:
        return xteeEnvelope(QString());
    }
}

// A drug may have several rates, each with its own condition: chlorhexidine gives 100 under
// condition 1 and 50 under condition 2. Ibuprofen has one rate with no condition, and drugs not
// named here have no rate at all.
QByteArray discounts(const Data::Request &request)
{
    switch (asked(request).m_drug.drugId()) {
    case DemoDrugs::Ibuprofen:
        return xteeEnvelope(QStringLiteral("<soodusmaar>%1</soodusmaar>").arg(rate("50", "", QString())));
    case DemoDrugs::Chlorhexidine:
        return xteeEnvelope(QStringLiteral("<soodusmaar>%1%2</soodusmaar>")
                            .arg(rate("100", "1", QStringLiteral("Kuni 4-aastane laps")),
                                 rate("50", "2", QStringLiteral("Muu kindlustatud isik"))));
    case DemoDrugs::DentureCream:
    case DemoDrugs::DentureCleaner:
        return xteeEnvelope(QStringLiteral("<soodusmaar>%1</soodusmaar>")
                            .arg(rate("90", "3", QStringLiteral("Hambaproteesi kandja"), "2")));
    default:
        return xteeEnvelope(QString());
    }
}

// Derives the number from the record's id, so the same prescription gets the same number each
// time: id 7 gives 1012000007. Notes, when there are any, follow in their own block after the
// number, so an answer can hold a number and a remark together.
QString numbered(const Data::Recipe &recipe, const QString &notes)
{
    return QStringLiteral("<retsept><retseptiinfo>%1</retseptiinfo></retsept>")
               .arg(element("retseptinumber", QString::number(1012000000u + recipe.m_recipeId)))
        + (notes.isEmpty() ? QString() : QStringLiteral("<vead>%1</vead>").arg(notes));
}

// Three kinds of answer come from here: a number, with or without a remark; an error without a
// number; and text that is no XML at all. The first two cases give a remark beside the number,
// whereas codes 794, 572 and 786 come without one.
QByteArray confirmation(const Data::Request &request)
{
    const Data::Recipe recipe = asked(request);
    switch (recipe.m_drug.drugId()) {
    case DemoDrugs::Ibuprofen:
        return xteeEnvelope(numbered(recipe, error("560", QStringLiteral("Retsept on väljastatud soodustuseta"))));
    case DemoDrugs::Chlorhexidine:
        return xteeEnvelope(numbered(recipe, error("713", QStringLiteral("Soodustingimus on kontrollimata"))));
    case DemoDrugs::Paracetamol:
        return xteeEnvelope(QStringLiteral("<vead>%1</vead>")
                            .arg(error("794", QStringLiteral("Retsept on juba kinnitatud"))));
    case DemoDrugs::Lidocaine:
        return xteeEnvelope(QStringLiteral("<vead>%1</vead>")
                            .arg(error("572", QStringLiteral("Retsepti andmed on kinnitatud hiljem"))));
    // Plain text instead of an envelope, so the caller meets an answer it cannot parse as XML.
    case DemoDrugs::Diclofenac:
        return "Teenus ei ole hetkel kättesaadav";
    // The outcome depends on the recipe too: without "devChgReason" it is error 786 and no number,
    // and the same recipe sent again with a reason gets its number.
    case DemoDrugs::DentureCleaner:
        if (recipe.parameter(QStringLiteral("devChgReason")).isEmpty())
            return xteeEnvelope(QStringLiteral("<vead>%1</vead>")
                                .arg(error("786", QStringLiteral("Müügiühik erineb määratud kogusest"))));
        return xteeEnvelope(numbered(recipe, QString()));
    default:
        return xteeEnvelope(numbered(recipe, QString()));
    }
}

QByteArray status(const Data::Request &)
{
    return xteeEnvelope(QStringLiteral("<retseptiinfo>%1</retseptiinfo>").arg(element("staatus", QStringLiteral("VÄLJA OSTMATA"))));
}

// Both entries use the error element, though the first says the query was processed and the second
// that the prescription was cancelled. An entry in that block therefore does not by itself mean
// failure.
QByteArray cancellation(const Data::Request &)
{
    return xteeEnvelope(QStringLiteral("<vead>%1%2</vead>")
                        .arg(error("100", QStringLiteral("Päring töödeldud")),
                             error("709", QStringLiteral("Retsept on tühistatud"))));
}

const QString RecipeTable = QStringLiteral("prescriptions");

// The column is "id" for a single prescription or "patientId" for all of a patient's; the result
// is a list in both cases.
QList<Data::Recipe> selectRecipes(QSqlDatabase db, const char *column, quint32 value)
{
    return PatientRecords::selectAs<Data::Recipe>(db, RecipeTable, column, value);
}

// Id 0 means a new record. Its row is added first and the id set on the recipe before the JSON is
// made, so the stored content is written from a recipe that knows its id. The recipe is taken by
// reference so that the caller can answer with that id.
bool putRecipe(QSqlDatabase db, Data::Recipe &recipe)
{
    if (recipe.m_recipeId == 0) {
        recipe.m_recipeId = PatientRecords::addRow(db, RecipeTable, recipe.m_clientId);
        if (recipe.m_recipeId == 0)
            return false;
    }
    return PatientRecords::write(db, RecipeTable, recipe.m_recipeId, recipe.toJson().toObject());
}

// Checks the right to write, then the test counter, then the content, and stores through putRecipe
// at the end. Each refusal answers and returns at once, so a request gets one answer and a refused
// one never reaches putRecipe.
void saveRecipe(DevServer *server, PrescriptionBook *book, ServerSession *session, const Data::Request &request)
{
    QSqlDatabase db = server->store()->database();
    const Data::User user = session->user();
    // The second argument is true for a change or deletion and false for a new prescription.
    if (!Data::Rights::mayWritePrescriptions(WriteChecks::writer(session), request.action() != Data::AddAction)) {
        WriteChecks::refused(session, "prescriptions", QStringLiteral("no right to write prescriptions"));
        server->answer(session, refusal(request, QStringLiteral("Õigused puuduvad")));
        return;
    }
    // With failSaves at 2, the next two saves that pass the rights check are refused and the third
    // goes on. The content is not looked at before this, so a save with missing fields uses up a
    // count as well.
    if (book->failSaves > 0) {
        --book->failSaves;
        server->answer(session, refusal(request, QStringLiteral("Salvestamine ebaõnnestus")));
        return;
    }
    Data::Recipe sent = asked(request);
    const QDateTime now = server->now();
    if (request.action() == Data::AddAction) {
        // A new prescription needs the patient's id and personal code, and below that the doctor's
        // code. These are checked before the patient is looked up on the server.
        if (sent.m_clientId == 0 || sent.m_clientCode.isEmpty()) {
            server->answer(session, refusal(request, QStringLiteral("Patsient puudub")));
            return;
        }
        if (sent.m_doctorCode.isEmpty()) {
            server->answer(session, refusal(request, QStringLiteral("Retsepti koostamiseks puudub arsti kood")));
            return;
        }
        const QString unknown = WriteChecks::unknownReference(*server, {{"patsient", WriteChecks::Named::Patient, sent.m_clientId}});
        if (!unknown.isEmpty()) {
            server->answer(session, refusal(request, unknown));
            return;
        }
        // An id sent by the client is dropped, because putRecipe would otherwise write over the
        // record with that id instead of adding one.
        sent.m_recipeId = 0;
        if (!sent.m_createdTime.isValid())
            sent.m_createdTime = now;
    } else {
        // When nothing is found, value(0) gives a default recipe, which the next check turns into
        // a refusal.
        const Data::Recipe stored = selectRecipes(db, "id", sent.m_recipeId).value(0);
        // A deleted prescription is treated as not found, so it can be neither changed nor deleted
        // a second time.
        if (stored.m_recipeId == 0 || !stored.m_deletedTime.isNull()) {
            server->answer(session, refusal(request, QStringLiteral("Retsepti ei leitud")));
            return;
        }
        if (request.action() == Data::DeleteAction) {
            // The reason and its code must be taken out before the sent record is replaced by the
            // stored one on the way to marking it. Nothing else the client sent with a deletion is
            // kept.
            const QString reasonCode = sent.parameter(QStringLiteral("dcc"));
            const QString reason = sent.m_deletedComment;
            sent = stored;
            sent.m_deletedTime = now;
            sent.m_deletedBy = quint16(user.id());
            sent.m_deletedComment = reason;
            sent.setParameter(QStringLiteral("dcc"), reasonCode);
            sent.m_action = 2;
        } else {
            // Who it was written for, by whom and where stays as it was first stored.
            sent.m_clientId = stored.m_clientId;
            sent.m_clientName = stored.m_clientName;
            sent.m_clientCode = stored.m_clientCode;
            sent.m_doctorName = stored.m_doctorName;
            sent.m_doctorCode = stored.m_doctorCode;
            sent.m_clinicInfo = stored.m_clinicInfo;
            sent.m_clinicRegNo = stored.m_clinicRegNo;
            sent.m_createdBy = stored.m_createdBy;
            sent.m_createdTime = stored.m_createdTime;
        }
    }
    // All three actions end here. An added record has id 0 and gets a new row; a changed or
    // deleted one is written under the id it already has.
    if (!putRecipe(db, sent)) {
        server->answer(session, refusal(request, QStringLiteral("Salvestamine ebaõnnestus")));
        return;
    }
    Data::Response response = answerTo(request);
    // The record is already stored at this point; the counter just leaves it out of the answer, so
    // the client sees a success without data. A count is used up by a successful save, not by a
    // refused one.
    if (book->answerWithoutRecord > 0)
        --book->answerWithoutRecord;
    else
        response.setData(QVariant::fromValue(sent));
    server->answer(session, response);
}

// Every drug starts out licensed and is no device unless the last argument says so. Exceptions to
// the licence are set on the finished list in demoDrugs.
Data::Drug drug(quint32 id, const QString &name, const char *atc, const QString &atcName, const char *atcAmount,
                const char *amount, double content, const char *unit, int formId, const QString &form,
                const char *discount, bool device = false)
{
    Data::Drug d;
    d.setDrugId(id);
    d.setDrugName(name);
    d.setATCcode(atc);
    d.setATCname(atcName);
    d.setATCamount(atcAmount);
    d.setDrugUnitTotal(amount);
    d.setDrugContentAmount(content);
    d.setDrugContentUnit(unit);
    d.setFormId(formId);
    d.setDrugForm(form);
    d.setDrugDiscount(discount);
    d.setDrugLicenced(true);
    d.setDrugDevice(device);
    return d;
}

} // namespace

PrescriptionBook::PrescriptionBook(DevServer &server) : QObject(&server)
{
    // PrescriptionBook::of looks for this name, so the two strings must match; otherwise each call
    // would create another book with its own counters.
    setObjectName(QStringLiteral("prescriptions"));
}

// Creates the book on first use and returns the same one afterwards, so counters set through it
// are those the save handler reads.
PrescriptionBook *PrescriptionBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<PrescriptionBook *>(QStringLiteral("prescriptions"), Qt::FindDirectChildrenOnly))
        return existing;
    return new PrescriptionBook(server);
}

// One drug for each outcome the services above can give, plus some for the client's own checks,
// such as an unlicensed drug, a narcotic one and one with a content of 0. The denture products are
// devices, with form 0 and no form name.
Data::DrugList demoDrugs()
{
    const QString tablet = QStringLiteral("õhukese polümeerikattega tablett");
    Data::DrugList list{
        drug(DemoDrugs::Ibuprofen, QStringLiteral("Ibuprofen Zuvelo"), "M01AE01", QStringLiteral("ibuprofeen"), "400mg",
             "20 tk", 20, "tk", 1, tablet, "50"),
        drug(DemoDrugs::Chlorhexidine, QStringLiteral("Kloorheksidiin suuvesi"), "A01AB03",
             QStringLiteral("kloorheksidiin"), "0,2%", "300 ml", 300, "ml", 2, QStringLiteral("suuvesi"), "100_1"),
        drug(DemoDrugs::Amoxicillin, QStringLiteral("Amoksitsilliin"), "J01CA04", QStringLiteral("amoksitsilliin"),
             "500mg", "21 tk", 21, "tk", 3, QStringLiteral("kõvakapsel"), "50"),
        drug(DemoDrugs::Metronidazole, QStringLiteral("Metronidasool"), "P01AB01", QStringLiteral("metronidasool"),
             "250mg", "20 tk", 20, "tk", 1, tablet, "50"),
        drug(DemoDrugs::Paracetamol, QStringLiteral("Paratsetamool"), "N02BE01", QStringLiteral("paratsetamool"),
             "500mg", "30 tk", 30, "tk", 1, tablet, "0"),
        drug(DemoDrugs::Lidocaine, QStringLiteral("Lidokaiin geel"), "N01BB02", QStringLiteral("lidokaiin"), "2%",
             "30 g", 30, "g", 4, QStringLiteral("geel"), "0"),
        drug(DemoDrugs::Diclofenac, QStringLiteral("Diklofenak"), "M01AB05", QStringLiteral("diklofenak"), "50mg",
             "20 tk", 20, "tk", 1, tablet, "50"),
        drug(DemoDrugs::Unlicensed, QStringLiteral("Fluoriidlakk"), "A01AA01", QStringLiteral("naatriumfluoriid"),
             "5%", "10 ml", 10, "ml", 5, QStringLiteral("suspensioon"), "0"),
        drug(DemoDrugs::Tramadol, QStringLiteral("Tramadool"), "N02AX02", QStringLiteral("tramadool"), "50mg",
             "20 tk", 20, "tk", 3, QStringLiteral("kõvakapsel"), "50"),
        drug(DemoDrugs::EmptyPackage, QStringLiteral("Hambageel"), "A01AD11", QStringLiteral("muud ained"), "",
             "1 tk", 0, "tk", 4, QStringLiteral("geel"), "0"),
        drug(DemoDrugs::DentureCream, QStringLiteral("Proteesikreem 40 g"), "1201",
             QStringLiteral("Hambaproteesi kinnitusvahendid"), "", "1 tk", 1, "tk", 0, QString(), "90", true),
        drug(DemoDrugs::DentureCleaner, QStringLiteral("Proteesi puhastustabletid"), "1202",
             QStringLiteral("Hambaproteesi puhastusvahendid"), "", "30 tk", 30, "tk", 0, QString(), "90", true),
        drug(DemoDrugs::Naproxen, QStringLiteral("Naprokseen"), "M01AE02", QStringLiteral("naprokseen"), "250mg",
             "20 tk", 20, "tk", 1, tablet, "50"),
    };
    // These go by position, counting from 0: 7 is the unlicensed drug and 8 is tramadol. A drug
    // inserted before them shifts both, so add new ones at the end or adjust the numbers.
    list[7].setDrugLicenced(false);
    list[8].setDrugNarco(true);
    return list;
}

// Rows with the same "code" form one list of choices. Two "rets_annul" rows share the text "Viga
// retseptil" and differ in "desc1" and "desc3", so the text alone does not identify a choice.
QList<QVariantHash> demoDrugSettings()
{
    // "desc2" is a QString because its texts hold Estonian letters, which QLatin1String would read
    // wrongly byte by byte. The other columns must stay ASCII.
    const auto row = [](const char *code, const char *desc1, const QString &desc2, const char *desc3) {
        return QVariantHash{{QStringLiteral("code"), QLatin1String(code)},
                            {QStringLiteral("desc1"), QLatin1String(desc1)},
                            {QStringLiteral("desc2"), desc2},
                            {QStringLiteral("desc3"), QLatin1String(desc3)}};
    };
    return {
        row("rets_asend", "ALLERGIA", QStringLiteral("Allergia abiainele"), "1"),
        row("rets_asend", "RAVI", QStringLiteral("Ravi katkestamise oht"), "2"),
        row("loata", "ERIVAJADUS", QStringLiteral("Patsiendi erivajadus"), "1"),
        row("dose_unit", "tk", QStringLiteral("tablett"), "1"),
        row("dose_unit", "ml", QStringLiteral("milliliiter"), "2"),
        row("dose_unit", "g", QStringLiteral("gramm"), "10"),
        row("dose_time", "d", QStringLiteral("päevas"), "1"),
        row("dose_time", "w", QStringLiteral("nädalas"), "2"),
        row("ms_hyvitamine", "PAKEND", QStringLiteral("Pakendi suurus"), "1"),
        row("ms_hyvitamine", "VAJADUS", QStringLiteral("Patsiendi vajadus"), "2"),
        row("rets_annul", "VIGA", QStringLiteral("Viga retseptil"), "1"),
        row("rets_annul", "PATSIENT", QStringLiteral("Patsiendi soov"), "2"),
        row("rets_annul", "MUU", QStringLiteral("Muu põhjus"), "3"),
        row("rets_annul", "VIGA2", QStringLiteral("Viga retseptil"), "4"),
    };
}

void installPrescriptions(DevServer &server)
{
    // The table must be there before the handlers, which read and write it without checking.
    PatientRecords::createTable(server.store()->database(), RecipeTable);
    PrescriptionBook *book = PrescriptionBook::of(server);
    DevServer *self = &server;
    server.setHandler(Data::RecipeType, [self, book](ServerSession *session, const Data::Request &request) {
        // Refused here because saveRecipe treats whatever is neither an addition nor a deletion as
        // a change.
        if (request.action() != Data::AddAction && request.action() != Data::ChangeAction
            && request.action() != Data::DeleteAction) {
            self->answer(session, refusal(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
        saveRecipe(self, book, session, request);
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::Recipe>());
    server.setHandler(Data::RecipeListType, [self](ServerSession *session, const Data::Request &request) {
        QSqlDatabase db = self->store()->database();
        // A "recipeId" takes precedence: the patient's "id" is then not read and the visit filter
        // below is skipped. An unknown id gives an empty list, not a refusal.
        const QVariant one = request.parameter(QStringLiteral("recipeId"));
        QList<Data::Recipe> found = one.isValid()
            ? selectRecipes(db, "id", one.toUInt())
            : selectRecipes(db, "patientId", request.parameter(QStringLiteral("id")).toUInt());
        // The prescriptions of one visit (the pay window's documents).
        const QVariant visit = request.parameter(QStringLiteral("appointId"));
        // Narrows the patient's list to one visit; without "appointId" the whole list is answered.
        if (!one.isValid() && visit.isValid()) {
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&](const Data::Recipe &recipe) { return recipe.m_appointId != visit.toUInt(); }),
                        found.end());
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(Data::RecipeList(found)));
        self->answer(session, response);
    }, DevServer::Access::reads());

    // Confirmation and cancellation are registered as writes and the other three as reads,
    // although none of these functions changes the table. A client that wants the stored record
    // changed must send a save of its own.
    XteeRelay *relay = XteeRelay::of(server);
    relay->addService(QStringLiteral("retsept_toimeaine"), interactions, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("retsept_soodustus"), discounts, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("retsept_kinnita"), confirmation, XteeRelay::Use::Writes);
    relay->addService(QStringLiteral("retsept_staatus"), status, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("retsept_tyhista"), cancellation, XteeRelay::Use::Writes);
}
