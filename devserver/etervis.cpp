/*
 * Keeps a log of e-health documents and of their exchange records, and serves the requests that
 * list, confirm, open and reset them. A document moves through the states 0 unconfirmed, 1 being
 * forwarded, 2 forwarded and 3 failed, and its exchange number links it to a record, with 0 for
 * none. The book is seeded before the handlers are registered, and they share it. Confirming turns
 * a document of state 0 into one of state 1 with a new exchange record. A level-2 doctor's own id
 * is applied in the lists, in the single records and in confirming.
 */
#include "devserver/etervis.h"

#include "data/records/rights.h"
#include "data/core/stringmap.h"
#include "data/records/healthfund.h"
#include "data/records/patient.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

namespace {

// Clinic 3 has its own name; any other id, unknown ones included, gets the second.
QString etervisClinicName(quint32 id)
{
    return id == 3 ? QStringLiteral("Tartu kliinik") : QStringLiteral("Kesklinna kliinik");
}

// The server writes a comma inside a field as "|,".
QString etervisField(QString text)
{
    // "Maasikas, Mari" becomes "Maasikas|, Mari", so the reader can tell this comma from one that
    // ends a field.
    return text.replace(QLatin1Char(','), QLatin1String("|,"));
}

// A level-2 user (a doctor without further rights) sees only his own documents.
quint32 etervisOwnDoctor(ServerSession *session)
{
    // 0 means no restriction, so callers can test the result as a condition and otherwise compare
    // it with a document's doctor.
    const Data::User user = session->user();
    return Data::Rights::seesOnlyOwnEhealthDocuments(Data::Rights::writerOf(user)) ? quint32(user.id()) : 0;
}

quint32 etervisNumber(const QVariant &value)
{
    // Goes through text, so surrounding blanks do no harm: " 5 " gives 5. A missing, empty or
    // non-numeric value gives 0, which the list filters read as "no filter".
    return value.toString().trimmed().toUInt();
}

Data::Response etervisFailure(const Data::Request &request, const QString &text)
{
    return answerTo(request, Data::StatusFailed, text);
}

// The title is escaped here but the body is inserted as it is, so the caller must escape whatever
// text it puts there. Both go in with one arg() call, so a "%2" inside the title is not taken for
// a place to fill.
QByteArray etervisPage(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

} // namespace

// The order and the widths here are the stored format. The reading operator must match them field
// by field, and a change to one side alone would make records already in a store unreadable.
QDataStream &operator<<(QDataStream &stream, const EtervisBook::Document &document)
{
    return stream << qint32(document.state) << document.date << document.clinic << document.doctor << document.patient
                  << document.keys << document.title << qint32(document.exchange) << document.error;
}

QDataStream &operator>>(QDataStream &stream, EtervisBook::Document &document)
{
    // Read into variables of the same fixed width as was written, then handed to the record.
    qint32 state = 0;
    qint32 exchange = 0;
    stream >> state >> document.date >> document.clinic >> document.doctor >> document.patient >> document.keys
        >> document.title >> exchange >> document.error;
    document.state = state;
    document.exchange = exchange;
    return stream;
}

EtervisBook::EtervisBook(DevServer &server) : QObject(&server), m_server(server)
{
    setObjectName(QStringLiteral("etervis"));
    // Only the documents' map decides whether the store is new, and seedOnce acts on that for the
    // exchanges as well.
    m_newStore = m_documents.attach(server.store(), QStringLiteral("etervisDocuments"));
    m_exchanges.attach(server.store(), QStringLiteral("etervisExchanges"));
    m_confirmed.attach(server.store(), QStringLiteral("etervisConfirmed"));
    m_resets.attach(server.store(), QStringLiteral("etervisResets"));
    // The key of the seeded referral 9004: patient 3, visit 503, document 9004, clinic 3, kind 3.
    // It must match what seedOnce builds, or the refusal could no longer be tried on a listed
    // document.
    refusedKey = QStringLiteral("3|503|9004|3|3");
}

EtervisBook *EtervisBook::of(DevServer &server)
{
    // Finds the book by the name its constructor sets, among the server's direct children only,
    // and makes it at the first call.
    if (auto *existing = server.findChild<EtervisBook *>(QStringLiteral("etervis"), Qt::FindDirectChildrenOnly))
        return existing;
    return new EtervisBook(server);
}

// The index is a position among the documents, not a key. With the seven seeded ones under keys 0
// to 6, index 2 replaces the third, and index 7 finds no key and falls back to the size, 7, which
// appends.
void EtervisBook::setDocument(int index, const Document &document)
{
    m_documents.insert(m_documents.keys().value(index, m_documents.size()), document);
}

// Records one confirmed key and forwards the document once all its keys are confirmed. The index
// must be a position in the current list of documents, since one out of range would fall back to
// key 0.
void EtervisBook::confirm(int index, const QString &key, Data::EtervisRow row)
{
    StoreBatch batch(m_server.store());
    const int place = m_documents.keys().value(index);
    Document document = m_documents.value(place);
    // The map serves as a list: its size is the next free key, which holds as long as entries are
    // not removed.
    m_confirmed.insert(m_confirmed.size(), key);
    // Read after the insertion, so that the key just confirmed counts.
    const QStringList confirmedKeys = confirmed();
    // The first seeded document has two keys, for 9001 and 9002. Confirming one only records it
    // and returns here; confirming the other lets the document go on, and one exchange record
    // covers both.
    for (const QString &each : qAsConst(document.keys)) {
        if (!confirmedKeys.contains(each))
            return;
    }
    // New numbers start at 7100, above the seeded 7001 to 7007, and then follow the highest in
    // use: the first confirmed document gets 7100, the next 7101.
    int next = 7100;
    for (const int id : m_exchanges.keys())
        next = qMax(next, id + 1);
    // The row's own id and its map key must be equal, because the handlers search by the first and
    // reset() by the second.
    row.setId(next);
    m_exchanges.insert(next, row);
    document.state = 1;
    document.exchange = next;
    m_documents.insert(place, document);
}

// Notes each reset, even for an id without an exchange record. For an existing record only the
// time changes; the document stays in its state.
void EtervisBook::reset(int id, const QDateTime &when)
{
    StoreBatch batch(m_server.store());
    m_resets.insert(m_resets.size(), id);
    if (m_exchanges.contains(id)) {
        // value() hands out a copy, so the changed row has to be inserted again to be kept.
        Data::EtervisRow row = m_exchanges.value(id);
        row.setDateTime(when);
        m_exchanges.insert(id, row);
    }
}

void EtervisBook::seedOnce(const QDate &today)
{
    // A store that has the log keeps what clients made of it.
    if (!m_newStore)
        return;
    // Cleared first, so that a second call in the same run does not seed again.
    m_newStore = false;
    StoreBatch batch(m_server.store());
    const QDate first(today.year(), today.month(), 1);
    // Keeps the seeded dates inside the current month. On the 20th, day(5) is the 15th; on the 3rd
    // it would fall in the month before, so it becomes the 1st.
    const auto day = [&](int offset) { return qMax(first, today.addDays(-offset)); };
    // Joins the five numbers with bars, for example "1|501|9001|2|2". Clients send this text back
    // to confirm, and it is compared as a whole.
    const auto key = [](quint32 patient, quint32 visit, quint32 document, quint32 clinic, int kind) {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(patient).arg(visit).arg(document).arg(clinic).arg(kind);
    };
    // Keys run from 0 without gaps, which setDocument counts on when it takes the size as the next
    // free key.
    int place = 0;
    const auto add = [this, &place](int state, const QDate &date, quint32 clinic, quint32 doctor, quint32 patient,
                            const QStringList &keys, const QString &title, int exchange, const QString &error = QString()) {
        Document document;
        document.state = state;
        document.date = date;
        document.clinic = clinic;
        document.doctor = doctor;
        document.patient = patient;
        document.keys = keys;
        document.title = title;
        document.exchange = exchange;
        document.error = error;
        m_documents.insert(place++, document);
    };
    // Not confirmed: a visit with its document and a referral in one row, a plain visit, and a
    // referral the national service refuses.
    add(0, day(1), 2, 2, 1, {key(1, 501, 9001, 2, 2), key(1, 501, 9002, 2, 3)}, QStringLiteral("Ambulatoorne visiit, saatekiri"), 0);
    add(0, day(2), 2, 5, 2, {key(2, 502, 9003, 2, 1)}, QStringLiteral("Ambulatoorne visiit"), 0);
    add(0, day(3), 3, 6, 3, {key(3, 503, 9004, 3, 3)}, QStringLiteral("Saatekiri"), 0);
    // Being forwarded, forwarded, failed: each has its exchange record.
    add(1, day(4), 2, 2, 4, {key(4, 504, 9005, 2, 2)}, QStringLiteral("Ambulatoorne visiit"), 7001);
    add(2, day(5), 2, 5, 5, {key(5, 505, 9006, 2, 2)}, QStringLiteral("Ambulatoorne visiit"), 7002);
    add(2, day(6), 3, 6, 6, {key(6, 506, 9007, 3, 3)}, QStringLiteral("Saatekiri"), 7003);
    // The one seeded document with an error text; the list shows that text in place of the state.
    add(3, day(7), 2, 2, 7, {key(7, 507, 9008, 2, 2)}, QStringLiteral("Ambulatoorne visiit"), 7004,
        QStringLiteral("Patsiendi isikukood ei vasta registrile"));

    // The type and the hour are derived from the id, so the rows differ but come out the same in
    // each new store. Id 7001 gives type 3 and 10:15, as 7001 leaves 2 when divided by 3 and 1
    // when divided by 8; hours stay between 9 and 16.
    const auto exchange = [this, &today](int id, const QString &user, int inOut, const QString &command, int daysAgo,
                                         const QString &content) {
        Data::EtervisRow row;
        row.setId(id);
        row.setUserFullName(user);
        row.setType(id % 3 + 1);
        row.setInOut(inOut);
        row.setCommand(command);
        row.setDateTime(QDateTime(today.addDays(-daysAgo), QTime(9 + id % 8, 15, 0)));
        row.setContent(content);
        m_exchanges.insert(id, row);
    };
    // The ids 7001 to 7004 are those the seeded documents above name as their exchange, and must
    // stay equal to them.
    exchange(7001, QStringLiteral("Mari Maasikas"), 0, QStringLiteral("visiit"), 4, QStringLiteral("<visit id=\"504\"/>"));
    exchange(7002, QStringLiteral("Tiina Lõhmus"), 0, QStringLiteral("visiit"), 5, QStringLiteral("<visit id=\"505\"/>"));
    exchange(7003, QStringLiteral("Rein Kuusk"), 0, QStringLiteral("saatekiri"), 6, QStringLiteral("<referral id=\"9007\"/>"));
    exchange(7004, QStringLiteral("Mari Maasikas"), 0, QStringLiteral("visiit"), 7, QStringLiteral("<visit id=\"507\"/>"));
    // The incoming records, 7005 to 7007, are named by no seeded document. Their doctor is
    // therefore 0, and a level-2 doctor does not see them. The blanks around this command are
    // trimmed when it becomes a page title.
    exchange(7005, QStringLiteral("Mari Maasikas"), 1, QStringLiteral(" clinical_document "), 2,
             QStringLiteral("<ClinicalDocument><title>Ambulatoorne epikriis</title></ClinicalDocument>"));
    exchange(7006, QStringLiteral("Tiina Lõhmus"), 1, QStringLiteral("teethstatuscard"), 3,
             QStringLiteral("<TeethStatusCard><tooth nr=\"16\">täidis</tooth></TeethStatusCard>"));
    exchange(7007, QStringLiteral("Rein Kuusk"), 1, QStringLiteral("time_critical"), 3, QStringLiteral("<TimeCritical/>"));
}

void installEtervis(DevServer &server)
{
    DevServer *self = &server;
    EtervisBook *book = EtervisBook::of(server);
    // Seeding comes before the handlers are registered, so the first request already finds the
    // documents.
    book->seedOnce(server.now().date());
    XteeRelay *relay = XteeRelay::of(server);

    // The exchange log's user ids, for the level-2 rule.
    const auto exchangeDoctor = [book](int id) -> quint32 {
        // An exchange record holds only a user's full name, so the doctor is found through the
        // document that names the exchange. 0 means that no document does.
        for (const EtervisBook::Document &document : book->documents())
            if (document.exchange == id)
                return document.doctor;
        return 0;
    };

    // The e-health documents answer in place of the session's empty list.
    server.takeOver(Data::XteeListType);
    server.setHandler(Data::XteeListType, [self, book](ServerSession *session, const Data::Request &request) {
        // A missing or unreadable date is invalid and leaves that end of the period open. Both
        // ends are inclusive.
        const QDate from = request.parameter(QStringLiteral("dateFrom")).toDate();
        const QDate to = request.parameter(QStringLiteral("dateTo")).toDate();
        const quint32 clinic = etervisNumber(request.parameter(QStringLiteral("clinic")));
        quint32 doctor = etervisNumber(request.parameter(QStringLiteral("doctor")));
        // Replaces whatever doctor the request asked for, so a level-2 user cannot list another's
        // documents by sending a different id.
        if (const quint32 own = etervisOwnDoctor(session))
            doctor = own;
        const quint32 patient = etervisNumber(request.parameter(QStringLiteral("patient")));
        // One header for each state, in the order of the state numbers. The last has "Viga" where
        // the others have "Olek", as failed documents show their error there.
        static const char *const Headers[] = {
            "HVõti,Kuupäev,Patsient,Isikukood,Raviarst,Kliinik,Dokument,Olek,Kanne",
            "HVõti,Kuupäev,Patsient,Isikukood,Raviarst,Kliinik,Dokument,Olek,Kanne",
            "HVõti,Kuupäev,Patsient,Isikukood,Raviarst,Kliinik,Dokument,Olek,Kanne",
            "hVõti,Kuupäev,Patsient,Isikukood,Raviarst,Kliinik,Dokument,Viga,Kanne",
        };
        // Indexed by the document's state, like the texts below, so a state must stay within 0 to
        // 3.
        static const char *const States[] = {"kinnitamata", "edastamisel", "edastatud", "viga"};
        QStringList texts;
        for (const char *header : Headers)
            texts << QString::fromUtf8(header);
        for (const EtervisBook::Document &document : book->documents()) {
            if ((from.isValid() && document.date < from) || (to.isValid() && document.date > to))
                continue;
            if ((clinic && document.clinic != clinic) || (doctor && document.doctor != doctor)
                || (patient && document.patient != patient))
                continue;
            const Data::Patient person = storedPatient(*self->store(), document.patient);
            const Data::User user = self->store()->user(document.doctor);
            QStringList fields;
            // Several keys share one field, so they are joined with the escaped comma; a plain one
            // would move all the columns after it.
            fields << document.keys.join(QLatin1String("|,"))
                   << document.date.toString(QStringLiteral("dd.MM.yyyy"))
                   << etervisField(QStringLiteral("%1, %2").arg(person.lastName(), person.firstName()))
                   << QString::fromLatin1(person.patientCode())
                   << etervisField(QStringLiteral("%1 %2").arg(user.firstName(), user.lastName()))
                   << etervisField(etervisClinicName(document.clinic))
                   << etervisField(document.title)
                   << etervisField(document.error.isEmpty() ? QString::fromLatin1(States[document.state]) : document.error)
                   << (document.exchange ? QString::number(document.exchange) : QString());
            // The line break goes before the row because the header has none at its end; the last
            // one is added when the lists are put together.
            texts[document.state] += QLatin1Char('\n') + fields.join(QLatin1Char(','));
        }
        Data::StringMap lists;
        // All four lists are sent, under "0" to "3". A state without matching documents still has
        // its header line.
        for (int state = 0; state < 4; ++state)
            lists.insert(QString::number(state), texts.at(state) + QLatin1Char('\n'));
        self->answer(session, answerTo(request, Data::StatusSuccess, lists.toQuery()));
    }, DevServer::Access::reads());

    server.setHandler(Data::EtervisListType, [self, book, exchangeDoctor](ServerSession *session, const Data::Request &request) {
        const QDate from = request.parameter(QStringLiteral("dateFrom")).toDate();
        const QDate to = request.parameter(QStringLiteral("dateTo")).toDate();
        quint32 doctor = etervisNumber(request.parameter(QStringLiteral("doctorId")));
        if (const quint32 own = etervisOwnDoctor(session))
            doctor = own;
        Data::EtervisRowList rows;
        for (const Data::EtervisRow &row : book->exchanges()) {
            const QDate day = row.dateTime().date();
            if ((from.isValid() && day < from) || (to.isValid() && day > to))
                continue;
            // A record that no document names has doctor 0, so it drops out as soon as any doctor
            // is asked for.
            if (doctor && exchangeDoctor(row.id()) != doctor)
                continue;
            Data::EtervisRow listed = row;
            // The list goes out without contents; the request for a single record brings them.
            listed.setContent(QString());
            rows << listed;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(rows)));
    }, DevServer::Access::reads());

    server.setHandler(Data::EtervisRowType, [self, book, exchangeDoctor](ServerSession *session, const Data::Request &request) {
        const int id = request.parameter(QStringLiteral("id")).toInt();
        const quint32 own = etervisOwnDoctor(session);
        for (const Data::EtervisRow &row : book->exchanges()) {
            // Another doctor's record and an unknown id lead to the same answer, so a level-2 user
            // does not learn which of the two it was.
            if (row.id() == id && (!own || exchangeDoctor(id) == own)) {
                self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(row)));
                return;
            }
        }
        self->answer(session, etervisFailure(request, QStringLiteral("Kannet ei leitud")));
    }, DevServer::Access::reads());

    // The record of one exchange; an empty map when there is none.
    const DevServer::Handler earlierQuick = server.takeOver(Data::QuickListType);
    server.setHandler(Data::QuickListType, [self, book, earlierQuick](ServerSession *session, const Data::Request &request) {
        // The request type is shared: without "xteeRec" it belongs to the handler registered
        // before, whose access rule is joined to this one's for that reason.
        if (!request.parameter(QStringLiteral("xteeRec")).toBool()) {
            if (earlierQuick)
                earlierQuick(session, request);
            else
                self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        const int id = request.parameter(QStringLiteral("id")).toString().toInt();
        const quint32 own = etervisOwnDoctor(session);
        QVariantMap record;
        for (const EtervisBook::Document &document : book->documents()) {
            // Id 0 has to be excluded, because unconfirmed documents carry exchange 0 and would
            // all match it.
            if (id == 0 || document.exchange != id || (own && document.doctor != own))
                continue;
            // The documents store only a date, so the times are made up from it: created at
            // 09:00:00 and updated 120 seconds later, at 09:02:00.
            const QDateTime made(document.date, QTime(9, 0));
            record.insert(QStringLiteral("_etervisId"), QString::number(id));
            record.insert(QStringLiteral("_cTime"), made.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
            record.insert(QStringLiteral("_uTime"), made.addSecs(120).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
            record.insert(QStringLiteral("_content"), document.title);
            record.insert(QStringLiteral("_body"), QStringLiteral("<dokument võti=\"%1\"/>").arg(document.keys.join(QLatin1Char(','))));
            // Only state 2 counts as final and only state 3 as an error. A document still being
            // forwarded thus gives "_final" 0 together with "_result" OK.
            record.insert(QStringLiteral("_final"), document.state == 2 ? QStringLiteral("1") : QStringLiteral("0"));
            record.insert(QStringLiteral("_result"), document.state == 3 ? QStringLiteral("VIGA") : QStringLiteral("OK"));
            record.insert(QStringLiteral("_error"), document.error);
        }
        Data::QuickList list;
        // Answered as a success even when nothing matched; the client tells by the empty map.
        list.setValues({{"data", record}});
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(list)));
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));

    // Confirming a document: it goes to the forwarding list with an exchange record of its own.
    const auto confirm = [self, book](ServerSession *session, const Data::Request &request) {
        const QString key = request.parameter(QStringLiteral("id")).toString();
        if (request.parameter(QStringLiteral("clinic2")).toByteArray().isEmpty())
            return etervisFailure(request, QStringLiteral("Asutuse registrikood puudub"));
        // Tested before the search, so the referral with this key never leaves state 0 through
        // this path.
        if (key == book->refusedKey)
            return etervisFailure(request, QStringLiteral("Saatekirjal puudub vastuvõtja"));
        const quint32 own = etervisOwnDoctor(session);
        // A copy of the list, so the reference taken in the loop stays valid, and the position
        // found is the one the book's confirm() expects.
        const QList<EtervisBook::Document> documents = book->documents();
        for (int index = 0; index < documents.size(); ++index) {
            const EtervisBook::Document &document = documents.at(index);
            // Only unconfirmed documents are looked at. Once a document is being forwarded, a
            // repeated confirmation of its key ends in "not found" and makes no second exchange
            // record.
            if (document.state != 0 || !document.keys.contains(key))
                continue;
            if (own && document.doctor != own)
                return etervisFailure(request, QStringLiteral("Dokument ei ole Teie oma"));
            // The row is filled without an id, which the book gives it. If other keys of the
            // document still wait, this row is not stored, and the confirmation that completes the
            // document supplies the one that is.
            Data::EtervisRow row;
            row.setUserFullName(QStringLiteral("%1 %2").arg(session->user().firstName(), session->user().lastName()));
            row.setType(1);
            row.setInOut(0);
            row.setCommand(request.parameter(QStringLiteral("list")).toString());
            row.setDateTime(self->now());
            row.setContent(QStringLiteral("<dokument võti=\"%1\"/>").arg(key));
            book->confirm(index, key, row);
            return answerTo(request, Data::StatusSuccess, QStringLiteral("Dokument %1 on edastamisel").arg(key));
        }
        return etervisFailure(request, QStringLiteral("Dokumenti ei leitud"));
    };
    relay->addAction(14, confirm, XteeRelay::Use::Writes);
    relay->addAction(24, confirm, XteeRelay::Use::Writes);
    const XteeRelay::Answer earlierReferral = relay->action(32);
    // Action 32 serves two kinds of referral requests. One with "id" and without "directiveId"
    // confirms a document here; the others go to the answer registered before, or fail when there
    // is none.
    relay->addAction(32, [confirm, earlierReferral](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("id")) || request.parameters().contains(QStringLiteral("directiveId"))) {
            if (earlierReferral)
                return earlierReferral(session, request);
            return etervisFailure(request, QStringLiteral("Tundmatu päring"));
        }
        return confirm(session, request);
    }, XteeRelay::Use::Writes);

    // An incoming document of the exchange log as the browser shows it.
    const XteeRelay::Answer earlierDocument = relay->action(20);
    relay->addAction(20, [book, earlierDocument, exchangeDoctor](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("documentId"))) {
            if (earlierDocument)
                return earlierDocument(session, request);
            return etervisFailure(request, QStringLiteral("Dokumenti ei leitud"));
        }
        const int id = request.parameter(QStringLiteral("documentId")).toInt();
        // The same rule as for the log and one exchange: a level-2 doctor opens only his own.
        const quint32 own = etervisOwnDoctor(session);
        for (const Data::EtervisRow &row : book->exchanges()) {
            // Only incoming records, those with inOut 1, open as a page; for an outgoing one the
            // answer is the same as for an unknown id.
            if (row.id() != id || row.inOut() != 1 || (own && exchangeDoctor(id) != own))
                continue;
            Data::Response response = answerTo(request);
            // The content is XML and is escaped, so the browser shows its tags as text instead of
            // reading them as markup. etervisPage escapes only the title.
            response.setData(etervisPage(row.command().trimmed(),
                                         QStringLiteral("<p>%1</p><pre>%2</pre>")
                                             .arg(row.dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                                  row.content().toHtmlEscaped())));
            return response;
        }
        return etervisFailure(request, QStringLiteral("Dokumenti ei leitud"));
    }, XteeRelay::Use::Reads);

    relay->addAction(47, [self, book](ServerSession *session, const Data::Request &request) {
        if (!Data::Rights::mayResetEhealthDocument(Data::Rights::writerOf(session->user())))
            return etervisFailure(request, QStringLiteral("Lähtestamiseks puuduvad õigused"));
        const int id = request.parameter(QStringLiteral("etervisId")).toString().toInt();
        for (const EtervisBook::Document &document : book->documents()) {
            // Only a document being forwarded can be sent again; id 0 is skipped as it stands for
            // no exchange. The state stays 1 after the reset, so the same document can be reset
            // repeatedly.
            if (id == 0 || document.exchange != id || document.state != 1)
                continue;
            book->reset(id, self->now());
            return answerTo(request, Data::StatusSuccess, QStringLiteral("Saadetakse uuesti"));
        }
        return etervisFailure(request, QStringLiteral("Kannet ei leitud"));
    }, XteeRelay::Use::Writes);
}
