/*
 * Keeps document templates and their PDF files in two stored maps that share one id, and serves
 * the requests that list, save, delete and download them. One book object, a child of the server,
 * holds the maps; the handlers and the demo data reach it through the same lookup. The picture
 * request is wrapped: an added PDF is filed here through the picture bank, and the rest goes to
 * the handler registered before. The demo templates are added only while the store is new to the
 * book.
 */
#include "devserver/documents.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/images.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <algorithm>

namespace {

bool mayEditTemplates(const Data::User &user)
{
    return Data::Rights::mayEditDocumentTemplates(Data::Rights::writerOf(user));
}

// Names without their brackets; addDemoDocuments turns each into a line such as "patientName:
// [patientName]". A name added here appears in both the visit notice and the treatment document.
const char *const Placeholders[] = {
    "companyName", "companyLicenseNo", "companyRegNo", "companyVat", "companyAddr", "companyZip", "companyCity",
    "companyVillage", "companyPhone", "companyEmail", "companyBankName1", "companyBankAcc1", "companyBankIban1",
    "companyBankSwift1", "patientName", "patientSSID", "doctorName", "patientAddress", "patientPhone", "patientEmail",
    "patientAddr", "patientDOB", "today", "clinicName", "clinicLicenseNo", "clinicRegNo", "clinicVat", "clinicAddr",
    "clinicZip", "clinicCity", "clinicPhone", "clinicEmail", "clinicBankName1", "clinicBankAcc1", "clinicBankIban1",
    "clinicBankSwift1", "visitDate", "visitTime",
};

// A minimal one-page PDF for the demo instructions.
QByteArray demoPdf()
{
    // Begins with "%PDF", the mark that the save handler asks of an uploaded file. The single page
    // has no content and measures 595 by 842 points, which is A4.
    return QByteArrayLiteral("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                             "trailer<</Root 1 0 R>>\n%%EOF\n");
}

} // namespace

// Private, so that of() stays the way to get the book. The object name set here must match the one
// of() searches for, or every call would make another book.
DocumentTemplates::DocumentTemplates(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("documents"));
    // The result of attaching the templates is kept as the sign of a new store; addDemoDocuments
    // reads it later.
    m_newStore = m_templates.attach(server.store(), QStringLiteral("documentTemplates"));
    m_files.attach(server.store(), QStringLiteral("documentTemplateFiles"));
    m_nextId.attach(server.store(), QStringLiteral("documentTemplateIds"));
}

// Makes the book at the first call and finds it afterwards; the server owns it as its QObject
// parent. The class has no Q_OBJECT macro, so the search goes by name, and no other direct child
// of the server may be called "documents".
DocumentTemplates *DocumentTemplates::of(DevServer &server)
{
    if (auto *existing = server.findChild<DocumentTemplates *>(QStringLiteral("documents"), Qt::FindDirectChildrenOnly))
        return existing;
    return new DocumentTemplates(server);
}

Data::Document DocumentTemplates::add(Data::Document document, const QByteArray &file)
{
    // The wire carries a template's id in one byte.
    document.setId(quint8(m_nextId.take()));
    // The key is taken from the document after its id is set, so the map key and the id inside the
    // record agree. A template without a file gets no entry in the file map, and file() then gives
    // an empty array.
    m_templates.insert(quint32(document.id()), document);
    if (!file.isEmpty())
        m_files.insert(quint32(document.id()), file);
    return document;
}

void installDocuments(DevServer &server)
{
    DocumentTemplates *book = DocumentTemplates::of(server);
    DevServer *self = &server;
    // The documents stored here answer in place of the code tables' demo list.
    server.takeOver(Data::DocumentListType);
    server.setHandler(Data::DocumentListType, [self, book](ServerSession *session, const Data::Request &request) {
        const QVariant kind = request.parameter(QStringLiteral("type"));
        Data::DocumentList list;
        for (const Data::Document &document : book->templates()) {
            // Type 0 is a kind of its own, the contract, so a missing filter is recognised by
            // isValid() and not by the number 0.
            if (!kind.isValid() || document.type() == kind.toInt())
                list << document;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setHandler(Data::DocumentType, [self, book](ServerSession *session, const Data::Request &request) {
        if (!mayEditTemplates(session->user())) {
            self->answer(session, refusal(request, QStringLiteral("Puudub õigus dokumendipõhju muuta")));
            return;
        }
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Document>());
        if (!missing.isEmpty()) {
            self->answer(session, refusal(request, missing));
            return;
        }
        Data::Document document = request.parameter(QStringLiteral("data")).value<Data::Document>();
        // Without "blobUpdated" the "blob" is ignored, even if one was sent, and a stored file
        // stays as it is.
        const bool withFile = request.parameter(QStringLiteral("blobUpdated")).toBool();
        const QByteArray file = request.parameter(QStringLiteral("blob")).toByteArray();
        // Stands before all the branches, so a bad file is refused before anything is written. An
        // empty "blob" sent with "blobUpdated" fails here too, which means a save cannot clear a
        // file.
        if (withFile && !file.startsWith("%PDF")) {
            self->answer(session, refusal(request, QStringLiteral("Fail ei ole PDF")));
            return;
        }
        if (request.action() == Data::DeleteAction) {
            const quint32 id = quint32(document.id());
            if (!book->m_templates.contains(id)) {
                self->answer(session, refusal(request, QStringLiteral("Dokumendipõhja ei leitud")));
                return;
            }
            // The template and its file go in one batch, since they share the id and a file left
            // behind would belong to no template.
            StoreBatch batch(self->store());
            book->m_templates.remove(id);
            book->m_files.remove(id);
            self->answer(session, answerTo(request));
            return;
        }
        Data::Document stored;
        // A new template needs both the add action and id 0. Everything else, an add with an id
        // included, is taken as a change and must name a stored template.
        if (request.action() == Data::AddAction && document.id() == 0) {
            // Type 2 is the kind that consists of a PDF, so a new one must bring its file. A
            // change of such a template may come without one and keeps the old file.
            if (document.type() == 2 && !withFile) {
                self->answer(session, refusal(request, QStringLiteral("Fail puudub")));
                return;
            }
            StoreBatch batch(self->store());
            stored = book->add(document, withFile ? file : QByteArray());
        } else {
            const quint32 id = quint32(document.id());
            if (id == 0 || !book->m_templates.contains(id)) {
                self->answer(session, refusal(request, QStringLiteral("Dokumendipõhja ei leitud")));
                return;
            }
            StoreBatch batch(self->store());
            book->m_templates.insert(id, document);
            if (withFile)
                book->m_files.insert(id, file);
            stored = document;
        }
        Data::Response response = answerTo(request);
        // The client learns the id of a new template from this record.
        response.setParameter(QStringLiteral("data"), QVariant::fromValue(stored));
        self->answer(session, response);
    }, DevServer::Access::writes().takes<Data::Document>());
    server.setHandler(Data::DocumentBlobType, [self, book](ServerSession *session, const Data::Request &request) {
        // An unknown id and a template without a file both give an empty array, and so the same
        // failed answer.
        const QByteArray file = book->file(request.parameter(QStringLiteral("id")).toInt());
        if (file.isEmpty()) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(file);
        self->answer(session, response);
    }, DevServer::Access::reads());
    // The visit document (a PDF) goes among the patient's pictures; every other request of 46,
    // a new picture of any other kind among them, stays the bank's.
    const DevServer::Handler pictures = server.takeOver(Data::ImageType);
    // The access rule joins the one registered before, because this handler also receives the
    // requests it passes on to the earlier one.
    server.setHandler(Data::ImageType, [self, book, pictures](ServerSession *session, const Data::Request &request) {
        // Both conditions must hold for the request to stay here: an add, and bytes that begin
        // with "%PDF". An added photograph or a change of a stored picture goes on to the earlier
        // handler.
        if (request.action() != Data::AddAction
            || !request.parameter(QStringLiteral("image")).toByteArray().startsWith("%PDF")) {
            if (pictures)
                pictures(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::Image image = request.parameter(QStringLiteral("data")).value<Data::Image>();
        const QByteArray file = request.parameter(QStringLiteral("image")).toByteArray();
        if (image.patientId() == 0 || !file.startsWith("%PDF")) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const QString unknown =
            WriteChecks::unknownReference(*self, {{"patsient", WriteChecks::Named::Patient, quint32(image.patientId())}});
        if (!unknown.isEmpty()) {
            self->answer(session, refusal(request, unknown));
            return;
        }
        // The user and the time come from the session and the server. The returned record replaces
        // the received one, so both the list of filed documents and the answer hold what the bank
        // gave back.
        image = ImageBank::of(*self)->store(image, session->user().id(), self->now(), file, QByteArray());
        // Kept in memory only, unlike the templates, so the list starts empty with each run.
        book->m_filed << qMakePair(image, file);
        // The filed record with its id: a contract keeps it as its document.
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(image));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::Image>() | server.accessOf(Data::ImageType));
}

// Adds one template for each type: 4 the visit notice, 3 the treatment document, 0 the contract, 1
// the written instructions and 2 the instructions as a PDF.
void addDemoDocuments(DevServer &server)
{
    DocumentTemplates *book = DocumentTemplates::of(server);
    // Once per store: a store that has the demo templates keeps what managers made of them.
    if (!book->m_newStore)
        return;
    // Cleared before the templates are added, so a second call in the same run adds nothing.
    book->m_newStore = false;
    StoreBatch batch(server.store());
    QStringList lines;
    for (const char *name : Placeholders)
        lines << QStringLiteral("%1: [%1]").arg(QLatin1String(name));
    Data::Document notice;
    notice.setType(4);
    notice.setTitle(QStringLiteral("Visiidi teatis"));
    // The whole list of placeholders follows the readable text. One that the client does not fill
    // in stands out, as its brackets remain beside its name.
    notice.setText(QStringLiteral("<p>Lugupeetud [patientName]!</p><p>Teie visiit on [visitDate] kell [visitTime].</p><p>")
                   + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</p>"));
    book->add(notice);
    Data::Document record;
    record.setType(3);
    record.setTitle(QStringLiteral("Ravidokument"));
    record.setText(QStringLiteral("<h3>[clinicName]</h3><p>Patsient: [patientName] ([patientSSID]), [patientAddress]</p>"
                                  "<p>Arst: [doctorName], [today]</p><p>")
                   + lines.join(QStringLiteral("<br/>")) + QStringLiteral("</p>"));
    book->add(record);
    Data::Document contract;
    contract.setType(0);
    contract.setTitle(QStringLiteral("Raviteenuse leping"));
    // A payment contract: what is owed, the first payment and the months, the schedule, and who
    // signs; the contract dialog fills the contract's own fields, the rest as every document.
    contract.setText(QStringLiteral(
        "<h3>Järelmaksuleping nr [clinicBillPrefix][contractNum]</h3>"
        "<p>[companyName] ja [contractName] (isikukood [contractSSID]) sõlmivad lepingu [contractDate] "
        "patsiendi [patientName] ravi eest tasumiseks.</p>"
        "<p>Lepingu summa: [contractTotal] EUR. Sissemakse: [firstPay] EUR ([firstProcent] %). "
        "Tasumata jääb [contractTotalMinusFirst] EUR, mis tasutakse [contractMonths] kuu jooksul.</p>"
        "<p>[contractDiscountText]</p>"
        "<p>Maksegraafik:</p>[graafik]"
        "<p>Haigekassa tasub: [HKpays] EUR. Viitenumber: [refNo]</p>"
        "<p>[contractText]</p>"
        "<p>Maksja: [contractName], [contractAddr], [contractPhone], [contractEmail]</p>"
        "<p>Kliiniku esindaja: [signerName]</p>"));
    book->add(contract);
    Data::Document instructions;
    instructions.setType(1);
    instructions.setTitle(QStringLiteral("Ravijuhis"));
    instructions.setText(QStringLiteral("<p>Pärast hamba eemaldamist ärge sööge kaks tundi.</p>"));
    book->add(instructions);
    Data::Document pdf;
    pdf.setType(2);
    pdf.setTitle(QStringLiteral("Ravijuhis (PDF)"));
    // The one demo template added with a file; its text is left unset.
    book->add(pdf, demoPdf());
}
