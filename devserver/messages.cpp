/*
 * Serves the patient messages of the server: it queues texts and mails with their attachments in
 * two tables, lists them, calls them back and reports them delivered. A send request first writes
 * down the deliveries already due, then either cancels a message or checks and queues a new one,
 * while the list works out the same deliveries without writing. Requests for a patient's balance
 * or open debts are answered from the bill book, and other requests of those two types go on to
 * the handlers registered before. E-invoice answers, number checks and certificate look-ups are
 * made up locally from fixed rules and files. The demo templates and clinic texts at the end are
 * plain data for the caller to use.
 */
#include "devserver/messages.h"

#include "data/core/jsonfields.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/healthfund.h"
#include "data/records/ipaccess.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include "data/records/sms.h"
#include "data/records/billstatus.h"
#include "devserver/store.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

#include <memory>

namespace {

// Open bills of the patient that still owe something; closed (4) and cancelled (9) owe nothing.
QList<Data::Bill> debtBills(DevServer &server, quint32 patientId, int payor)
{
    QList<Data::Bill> found;
    for (const Data::Bill &bill : BillBook::of(server)->bills()) {
        // Credit bills are passed over, not subtracted: they neither appear in the debt list nor
        // lower the balance summed from it.
        if (quint32(bill.patientId()) != patientId || bill.isCredit())
            continue;
        // A negative payor means bills of every payor; 0 and above is compared as a payor value,
        // so 0 is a filter of its own and not "no filter".
        if (payor >= 0 && int(bill.payor()) != payor)
            continue;
        const int status = bill.status().status();
        // The amount is judged in whole cents, so a bill with nothing left to pay, or overpaid,
        // drops out. Written-off bills are named apart from countsInSums, which keeps them out
        // whatever that function says of them.
        if (status == Data::BillWrittenOff || !Data::countsInSums(status) || Money::toCents(bill.amountDue(true)) <= 0)
            continue;
        found << bill;
    }
    return found;
}

// The operator's answer by number, as the validation service words it: a number of all zeros
// after the mobile prefix is invalid, one the service does not know gives its error object.
QByteArray cellValidation(const QString &number)
{
    // The result is an array in each of the three outcomes; "error" is added only when the number
    // is not supported, and the array is then empty.
    QJsonObject answer;
    // The country prefix is needed here, unlike in isMobileNumber: "+37255512345" leaves
    // "55512345", while the same number written with "372" or "00372" leaves an empty string and
    // is answered as not supported.
    const QString national = number.startsWith(QLatin1String("+372")) ? number.mid(4) : QString();
    if (national.isEmpty() || !(national.startsWith(QLatin1Char('5')) || national.startsWith(QLatin1String("8")))) {
        answer.insert(QStringLiteral("result"), QJsonArray());
        answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("Number <%1> is not supported").arg(number)}});
    } else if (national.mid(1).count(QLatin1Char('0')) == national.size() - 1) {
        // Reached when each digit after the first is a zero: "50000000" has 7 zeros after the 5
        // and a size of 8, so 7 == 8 - 1. "50000001" has only 6 and goes on as valid.
        answer.insert(QStringLiteral("result"),
                      QJsonArray{QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("status"), QStringLiteral("INVALID")}}});
    } else {
        // The network follows from the leading digits, the longer prefix tested first: "55..."
        // would otherwise fall to the last case, which takes the remaining numbers beginning with
        // 5.
        const QString network = national.startsWith(QLatin1String("55")) ? QStringLiteral("Tele2 Eesti")
                              : national.startsWith(QLatin1Char('8'))   ? QStringLiteral("Elisa Eesti")
                                                                         : QStringLiteral("Telia Eesti");
        answer.insert(QStringLiteral("result"),
                      QJsonArray{QJsonObject{{QStringLiteral("number"), number},
                                             {QStringLiteral("status"), QStringLiteral("VALID")},
                                             {QStringLiteral("currentNetwork"),
                                              QJsonObject{{QStringLiteral("networkName"), network}}}}});
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Subjects and texts are matched to languages by position alone, so both lists must follow the
// order of the array below. A list that is too short gives empty strings for the languages at its
// end, as value() returns a default past the last entry.
Data::MessageTemplate messageTemplate(int id, const QString &name, const QStringList &subjects, const QStringList &texts)
{
    // These codes become the keys of both maps. Changing their order moves every demo text to
    // another language, and adding one also needs a higher limit in the loop below.
    static const QByteArray languages[] = {"EST", "ENG", "RUS", "FIN", "SWE"};
    QMap<QByteArray, QString> subject;
    QMap<QByteArray, QString> text;
    for (int i = 0; i < 5; ++i) {
        subject.insert(languages[i], subjects.value(i));
        text.insert(languages[i], texts.value(i));
    }
    Data::MessageTemplate item;
    item.setId(id);
    item.setName(name);
    item.setSubject(subject);
    item.setText(text);
    return item;
}

// ---- the message queue ----
// Each message waits (99) until the delivery service takes it; the service reports it delivered
// once the server's clock has moved past the delivery delay. It never mails or texts anyone.

const int DeliverySeconds = 20;
// Name of a dynamic property on the server object. The send handler reads it at each request, so
// switching it needs no new installation of the handlers.
const char *const QueueFailingProperty = "messageQueueFailing";

// Runs at each installation; IF NOT EXISTS leaves the messages of an existing store in place. It
// also means that a column added here does not reach a table that already exists.
void createQueueTables(Store &store)
{
    // AUTOINCREMENT keeps the id of a deleted message from being given out again, and ids start at
    // 1, which leaves 0 free to mean "no message". The times are text in ISO form with
    // milliseconds; the due check and the date filter both rely on that form.
    QSqlQuery query(store.database());
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS messageQueue (id INTEGER PRIMARY KEY AUTOINCREMENT, patient INTEGER, type INTEGER, "
        "sendTo TEXT, sender TEXT, fromAddress TEXT, replyTo TEXT, html INTEGER, subject TEXT, body TEXT, result INTEGER, "
        "cBy INTEGER, cTime TEXT, uTime TEXT, dataType INTEGER, dataId INTEGER)"));
    // "message" holds the id from messageQueue. No constraint ties the two tables, so code that
    // deletes a message has to delete its files itself.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS messageQueueFiles (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "message INTEGER, name TEXT, mimeType TEXT, data BLOB)"));
}

bool isMailAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s<>\"]+@[^@\\s<>\"]+\\.[^@\\s<>\"]+$"));
    return pattern.match(address).hasMatch();
}

// The mobile rule of the operators: "+372", "372" or "00372" and a number from 5 or 81-84, no blanks.
bool isMobileNumber(const QString &number)
{
    // The prefix may be left out altogether. After it come 6 to 8 digits for a number from 5 and 7
    // to 9 for one from 81-84. Blanks are trimmed at the ends only: "+3725123456" passes, "+372
    // 5123456" does not.
    static const QRegularExpression mobile(QStringLiteral("^(\\+372|00372|372)?(5|8[1-4])[0-9]{5,7}$"));
    return mobile.match(number.trimmed()).hasMatch();
}

// The operator delivers a waiting message once its delay has passed: a message entered at
// `entered` is delivered at that moment, whether its row says so yet or not.
bool deliveredBy(const QDateTime &entered, const QDateTime &now)
{
    // The limit is inclusive: a message entered at 12:00:00 counts as delivered from 12:00:20 on.
    // deliverDue asks the same with cTime<=now-20s, and the two must stay alike, or the list would
    // show a state that the next write contradicts. An entry time that cannot be read is never
    // delivered.
    return entered.isValid() && entered.addSecs(DeliverySeconds) <= now;
}

// Writes down the deliveries due by now, before a change of the queue: a message delivered is
// called back no more. A list shows them without writing (deliveredBy).
void deliverDue(DevServer &server)
{
    // Two query objects are needed: the rows of this one are still being stepped through while the
    // other updates them.
    QSqlQuery due(server.store()->database());
    // The times are compared as text. That gives the order of time because queueMessage writes
    // cTime from the same clock and in the same format as the limit bound below; another format on
    // either side would break the comparison.
    due.prepare(QStringLiteral("SELECT id, cTime FROM messageQueue WHERE result=99 AND cTime<=?"));
    // At 12:00:30 the limit is 12:00:10, so messages entered up to and including that moment are
    // due.
    due.addBindValue(server.now().addSecs(-DeliverySeconds).toString(Qt::ISODateWithMs));
    if (!due.exec())
        return;
    QSqlQuery deliver(server.store()->database());
    // 99 is a waiting message, 404 a delivered one. Testing the 99 again keeps the update from
    // overwriting a message that has left the waiting state.
    deliver.prepare(QStringLiteral("UPDATE messageQueue SET result=404, uTime=? WHERE id=? AND result=99"));
    while (due.next()) {
        const QDateTime entered = QDateTime::fromString(due.value(1).toString(), Qt::ISODateWithMs);
        // The time written is when the delivery fell due, not when this ran: a message entered at
        // 12:00:00 gets 12:00:20 even if the next change of the queue comes an hour later. The
        // list computes the same value. Each exec() restarts the positional binding, so the two
        // values are added anew for each row.
        deliver.addBindValue(entered.addSecs(DeliverySeconds).toString(Qt::ISODateWithMs));
        deliver.addBindValue(due.value(0).toUInt());
        deliver.exec();
    }
}

// The list of request 62: one patient's messages, or (without "patient") the clinic's of a
// period, narrowed by the user who entered them, the address and the record they are about.
Data::SMSList queuedMessages(DevServer &server, const Data::Request &request)
{
    // Read once, so that all rows of one list are judged at the same moment.
    const QDateTime now = server.now();
    Data::SMSList list;
    // Conditions and values grow side by side. The placeholders are filled by position, so each
    // branch must append its values in the order of its question marks.
    QStringList conditions;
    QVariantList values;
    // The presence of the parameter decides, not its value: a patient of 0 still narrows the list
    // to messages stored with patient 0.
    const QVariant patient = request.parameter(QStringLiteral("patient"));
    if (patient.isValid()) {
        conditions << QStringLiteral("patient=?");
        values << patient.toUInt();
    }
    const QDate from = request.parameter(QStringLiteral("dateFrom")).toDate();
    const QDate to = request.parameter(QStringLiteral("dateTo")).toDate();
    // The period needs both ends; with only one valid date it is ignored and narrows nothing.
    if (from.isValid() && to.isValid()) {
        // The first ten characters of the stored time are its date, so both end days are included
        // in full, whatever the time of day.
        conditions << QStringLiteral("substr(cTime, 1, 10) BETWEEN ? AND ?");
        values << from.toString(Qt::ISODate) << to.toString(Qt::ISODate);
    }
    // A missing user converts to 0, and 0 means the messages of all users.
    if (const uint user = request.parameter(QStringLiteral("userId")).toUInt()) {
        conditions << QStringLiteral("cBy=?");
        values << user;
    }
    const QString address = request.parameter(QStringLiteral("to")).toString();
    if (!address.isEmpty()) {
        // Finds the typed text anywhere in the address. Unlike LIKE, instr takes % and _ as
        // ordinary characters and tells capitals from small letters.
        conditions << QStringLiteral("instr(sendTo, ?) > 0");
        values << address;
    }
    if (request.parameters().contains(QStringLiteral("dataId"))) {
        // Number and kind are compared together, so a record of another kind with the same number
        // does not bring its messages into the list.
        conditions << QStringLiteral("dataId=? AND dataType=?");
        values << request.parameter(QStringLiteral("dataId")).toUInt() << request.parameter(QStringLiteral("dataType")).toInt();
    }
    // Without any condition the list would be everyone's of all time: none asks for that.
    if (conditions.isEmpty())
        return list;
    QSqlQuery query(server.store()->database());
    // Only the fixed condition texts from above are put into the statement; what the request sent
    // goes in through the bound values. Ordering by id gives the order in which the messages were
    // queued.
    query.prepare(QStringLiteral("SELECT id, patient, type, sendTo, sender, fromAddress, subject, body, result, cBy, cTime, "
                                 "uTime, dataType, dataId FROM messageQueue WHERE %1 ORDER BY id")
                      .arg(conditions.join(QLatin1String(" AND "))));
    for (const QVariant &value : qAsConst(values))
        query.addBindValue(value);
    query.exec();
    QSqlQuery files(server.store()->database());
    // Prepared once and run again for each message. Only the description of a file is read here;
    // its content is fetched by attachment id with a request of its own.
    files.prepare(QStringLiteral("SELECT id, name, mimeType FROM messageQueueFiles WHERE message=? ORDER BY id"));
    while (query.next()) {
        Data::SMS sms;
        sms.setId(query.value(0).toUInt());
        sms.setTargetPatientId(query.value(1).toUInt());
        sms.setType(query.value(2).toInt());
        sms.setSendTo(query.value(3).toString().toUtf8());
        sms.setSender(query.value(4).toString());
        sms.setFrom(query.value(5).toString().toUtf8());
        sms.setSubject(query.value(6).toString());
        sms.setText(query.value(7).toString());
        sms.setResult(query.value(8).toInt());
        sms.setUserId(quint16(query.value(9).toUInt()));
        sms.setCTime(QDateTime::fromString(query.value(10).toString(), Qt::ISODateWithMs));
        // The table has no separate sending time, so the time of entry serves for both.
        sms.setSTime(sms.cTime());
        sms.setUTime(QDateTime::fromString(query.value(11).toString(), Qt::ISODateWithMs));
        // Only the answer is changed, not the row. The values are those deliverDue would store, so
        // a message looks the same before and after its delivery is written down.
        if (sms.result() == 99 && deliveredBy(sms.cTime(), now)) {
            sms.setResult(404);
            sms.setUTime(sms.cTime().addSecs(DeliverySeconds));
        }
        sms.setDataType(query.value(12).toInt());
        sms.setDataId(query.value(13).toUInt());
        files.addBindValue(sms.id());
        files.exec();
        Data::SMSAttachmentList attachments;
        while (files.next()) {
            Data::SMSAttachment file;
            file.setId(files.value(0).toUInt());
            file.setName(files.value(1).toString());
            file.setMimeType(files.value(2).toString());
            attachments << file;
        }
        sms.setAttachments(attachments);
        list << sms;
    }
    return list;
}

// A cancel (result 111) calls back a message still waiting that is about a record; anything else
// is left as it is.
void cancelQueued(DevServer &server, const Data::SMS &sms)
{
    // Both ids are needed: a message queued without a record (dataId 0) cannot be called back.
    if (sms.id() == 0 || sms.dataId() == 0)
        return;
    QSqlQuery query(server.store()->database());
    // The row must still be waiting and be about the same record the client named. The 99 is
    // dependable only because the send handler runs deliverDue first; without that, a message past
    // its delay would still read as waiting and could be cancelled. When nothing matches, no row
    // changes and the caller is not told.
    query.prepare(QStringLiteral("UPDATE messageQueue SET result=111, uTime=? WHERE id=? AND result=99 AND dataId=? AND dataId<>0"));
    query.addBindValue(server.now().toString(Qt::ISODateWithMs));
    query.addBindValue(sms.id());
    query.addBindValue(sms.dataId());
    query.exec();
}

// The error code of a message the service cannot take; 0 when it is taken.
int queueRefusal(const Data::SMS &sms, const QString &replyTo)
{
    // Trimmed in the same way as queueMessage stores it, so the address checked is the address
    // kept.
    const QString to = QString::fromUtf8(sms.sendTo()).trimmed();
    // Type 0 is a text message; replyTo plays no part in it and is not checked.
    if (sms.type() == 0)
        return isMobileNumber(to) ? 0 : 13;
    // Type 1 is an e-mail. Its answer address may be empty but must be well formed when given; any
    // other type is refused with the same code 13.
    if (sms.type() != 1 || !isMailAddress(to) || (!replyTo.isEmpty() && !isMailAddress(replyTo)))
        return 13;
    return 0;
}

} // namespace

// Stores a message with its attachments and returns its id, or 0 when the row could not be
// inserted. It does not check the address, patient or user: the send handler does that beforehand,
// and another caller must do so itself. The session must exist, since its user is recorded as the
// one who entered the message.
quint32 queueMessage(DevServer &server, ServerSession *session, const Data::SMS &sms, const QString &replyTo, bool html)
{
    QSqlQuery query(server.store()->database());
    // The result is fixed at 99, so each message starts out waiting. The other fourteen values are
    // bound by position and must follow the order of the columns.
    query.prepare(QStringLiteral(
        "INSERT INTO messageQueue (patient, type, sendTo, sender, fromAddress, replyTo, html, subject, body, result, cBy, "
        "cTime, uTime, dataType, dataId) VALUES(?,?,?,?,?,?,?,?,?,99,?,?,?,?,?)"));
    // One reading serves as entry and change time, so a new message has both equal. The delivery
    // delay is counted from this value.
    const QString now = server.now().toString(Qt::ISODateWithMs);
    query.addBindValue(sms.targetPatientId());
    query.addBindValue(sms.type());
    query.addBindValue(QString::fromUtf8(sms.sendTo()).trimmed());
    query.addBindValue(sms.sender());
    // E-mails leave from the firm's own address: a typed sender is only where answers go.
    query.addBindValue(sms.type() == 1 ? QStringLiteral("info@zuvelo.example") : QString());
    query.addBindValue(replyTo);
    query.addBindValue(html ? 1 : 0);
    query.addBindValue(sms.subject());
    query.addBindValue(sms.text());
    // Taken from the logged-in session and not from the message, whose own user id serves only for
    // the check in the handler.
    query.addBindValue(uint(session->user().id()));
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(sms.dataType());
    query.addBindValue(sms.dataId());
    if (!query.exec())
        return 0;
    // The attachments are tied to the message by this id, so the message has to be inserted before
    // them.
    const quint32 id = query.lastInsertId().toUInt();
    QSqlQuery files(server.store()->database());
    files.prepare(QStringLiteral("INSERT INTO messageQueueFiles (message, name, mimeType, data) VALUES(?,?,?,?)"));
    for (const Data::SMSAttachment &file : sms.attachments()) {
        files.addBindValue(id);
        files.addBindValue(file.name());
        files.addBindValue(file.mimeType());
        files.addBindValue(file.data());
        files.exec();
    }
    return id;
}

namespace {

// Creates the tables before registering the handlers that use them. The handlers keep a plain
// pointer to the server and therefore must not outlive it.
void installMessageQueue(DevServer &server)
{
    DevServer *self = &server;
    createQueueTables(*server.store());
    // Made now, not at a first read: a request that reads writes nothing.
    BillBook::of(server);
    server.setHandler(Data::SMSSendType, [self](ServerSession *session, const Data::Request &request) {
        // Comes before the cancel as well as the new message: a cancel sent 25 seconds after the
        // entry finds the message already delivered and leaves it so.
        deliverDue(*self);
        const Data::SMS sms = request.parameter(QStringLiteral("data")).value<Data::SMS>();
        // Cancelling comes as the same request type, marked by the result. It is answered as done
        // whether or not a message was called back, and it returns before the failure switch is
        // read.
        if (sms.result() == 111) {
            cancelQueued(*self, sms);
            self->answer(session, answerTo(request));
            return;
        }
        const QString replyTo = request.parameter(QStringLiteral("replyTo")).toString().trimmed();
        // With the failure switch on, each new message is refused with 999 and its address is not
        // looked at. Otherwise this is 0 or 13 from the address check.
        int error = self->property(QueueFailingProperty).toBool() ? 999 : queueRefusal(sms, replyTo);
        // A message is about a patient and from a user the server holds.
        const QString unknown = WriteChecks::unknownReference(*self, {{"patsient", WriteChecks::Named::Patient, sms.targetPatientId()},
                                                                      {"saatja", WriteChecks::Named::User, sms.userId()}});
        // An earlier error keeps its own code: with a bad address and an unknown patient the
        // client gets 13, not 999.
        if (error == 0 && !unknown.isEmpty()) {
            WriteChecks::refused(session, "messages", unknown);
            error = 999;
        }
        // The tests run from left to right, so nothing is stored once an earlier check has failed.
        // An id of 0 means the insert failed and becomes 999 too.
        if (error == 0 && queueMessage(*self, session, sms, replyTo, request.parameter(QStringLiteral("html")).toBool()) == 0)
            error = 999;
        // The failed status comes with the code in "error": 13 for an address or type that cannot
        // be taken, 999 for the other causes.
        if (error != 0) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setParameter(QStringLiteral("error"), error);
            self->answer(session, refused);
            return;
        }
        self->answer(session, answerTo(request));
    }, DevServer::Access::writes().takes<Data::SMS>());
    server.setHandler(Data::SMSListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        // Deliveries due are worked out in the answer only, which is what lets this handler be
        // registered as a reading one.
        response.setData(QVariant::fromValue(queuedMessages(*self, request)));
        self->answer(session, response);
    }, DevServer::Access::reads());
    // An attachment's content by its id, under its stored name.
    server.setHandler(Data::SMSAttachmentDataType, [self](ServerSession *session, const Data::Request &request) {
        QSqlQuery query(self->store()->database());
        query.prepare(QStringLiteral("SELECT name, data FROM messageQueueFiles WHERE id=?"));
        query.addBindValue(request.parameter(QStringLiteral("id")).toUInt());
        // A failed query and an unknown id get the same refusal.
        if (!query.exec() || !query.next()) {
            self->answer(session, refusal(request, QStringLiteral("Manust ei leitud")));
            return;
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("fName"), query.value(0).toString());
        response.setData(query.value(1).toByteArray());
        self->answer(session, response);
    }, DevServer::Access::reads());
}

// ---- e-invoices ----
// The operator's answers by registry code: a plain text for the demo company of "OP1", the
// operator's XML client list for "OP2", and "NOTFOUND" for anyone else.

QByteArray einvoiceXml(const QString &status, const QString &message, const QString &body)
{
    // Only the message is escaped. Status and body go in as they are, so the body must be finished
    // XML or empty. The three texts are filled in with one call, so a "%1" inside one of them is
    // not replaced in turn.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:tns=\"urn:earveldaja\"><soap:Body><tns:response><tns:status>%1</tns:status>"
                          "<tns:message>%2</tns:message>%3</tns:response></soap:Body></soap:Envelope>")
        .arg(status, message.toHtmlEscaped(), body)
        .toUtf8();
}

// Answers in three shapes, plain text, an XML envelope or a bare word, so the reader has to tell
// them apart before parsing.
QByteArray einvoiceQuery(const QString &registryCode)
{
    if (registryCode == QLatin1String("10000001"))
        return QByteArrayLiteral("FOUND:10000001:OP1");
    // Either code gets the same list of two clients, with 10000003 first. The reader has to pick
    // the entry by its registry code: for 10000002 the first one belongs to the other company.
    if (registryCode == QLatin1String("10000002") || registryCode == QLatin1String("10000003"))
        return einvoiceXml(QStringLiteral("OK"), QStringLiteral("FOUND 2 clients"),
                           QStringLiteral("<tns:clients><tns:client><tns:registry_code>10000003</tns:registry_code>"
                                          "<tns:destination_provider_code>OP3</tns:destination_provider_code></tns:client>"
                                          "<tns:client><tns:registry_code>10000002</tns:registry_code>"
                                          "<tns:destination_provider_code>OP2</tns:destination_provider_code></tns:client>"
                                          "</tns:clients>"));
    return QByteArrayLiteral("NOTFOUND");
}

// An e-invoice sent (any "action" but the operator query 0) goes to the operator.
DevServer::Access einvoiceSends()
{
    // A missing action converts to 0 and so counts as a query, just as in the handler; the two
    // readings must agree.
    return DevServer::Access::writesWhen([](const Data::Request &request) { return request.parameter(QStringLiteral("action")).toInt() != 0; },
                                         [] {
                                             // A sample request that the condition above counts as
                                             // a write; any action other than 0 would do.
                                             Data::Request send;
                                             send.setParameter(QStringLiteral("action"), 1);
                                             return QList<Data::Request>{send};
                                         });
}

void installEInvoices(DevServer &server)
{
    DevServer *self = &server;
    // Shared, so that copies of the handler go on with one count. It is not stored and starts from
    // 0 at each installation.
    auto sent = std::make_shared<int>(0);
    server.setHandler(Data::EInvoiceType, [self, sent](ServerSession *session, const Data::Request &request) {
        const int action = request.parameter(QStringLiteral("action")).toInt();
        QByteArray data;
        if (action == 0) {
            data = einvoiceQuery(request.parameter(QStringLiteral("regcode")).toString().trimmed());
        } else {
            const Data::Bill bill = request.parameter(QStringLiteral("invoice")).value<Data::Bill>();
            // The file arrives as base64 text and is judged after decoding; missing or empty data
            // decodes to nothing and fails the "%PDF" test below.
            const QByteArray pdf = QByteArray::fromBase64(request.parameter(QStringLiteral("invoicepdf")).toByteArray());
            const QString destination = request.parameter(QStringLiteral("destination")).toString();
            // Both must hold: the content begins like a PDF and the destination begins with "OP",
            // as the provider codes of the operator query do. The counter rises only on success,
            // so the first accepted invoice, for a bill with id 17, gets "EA-17-1", and a refused
            // one uses up no number.
            if (!pdf.startsWith("%PDF") || !destination.startsWith(QLatin1String("OP")))
                data = einvoiceXml(QStringLiteral("ERROR"), QStringLiteral("E-arvet ei saanud edastada"), QString());
            else
                data = einvoiceXml(QStringLiteral("OK"), QStringLiteral("E-arve edastatud"),
                                   QStringLiteral("<tns:receiver_invoice_id>EA-%1-%2</tns:receiver_invoice_id>")
                                       .arg(bill.id())
                                       .arg(++*sent));
        }
        // A refused invoice also comes back in an ordinary answer; the outcome stands in the XML
        // status. The action is returned so that the client can tell a query's answer from a
        // sending's.
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("action"), action);
        response.setData(data);
        self->answer(session, response);
    }, einvoiceSends());
}

} // namespace

// Registers the handlers of messages, e-invoices, debts and number checks. The quick list and the
// bill list are taken over from whoever registered them earlier, so those must be installed before
// this runs; otherwise there is nothing to hand the other requests on to.
void installMessages(DevServer &server)
{
    DevServer *self = &server;
    installMessageQueue(server);
    installEInvoices(server);
    // The earlier handler is kept for quick lists that do not ask for a balance. The new
    // registration also joins the earlier access to its own, because the earlier handler still
    // runs behind it.
    const DevServer::Handler earlierQuick = server.takeOver(Data::QuickListType);
    server.setHandler(Data::QuickListType, [self, earlierQuick](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("balance"))) {
            if (earlierQuick)
                earlierQuick(session, request);
            return;
        }
        // What the patient owes as a negative balance; the client turns it into the liability.
        qint64 owed = 0;
        // Without a payor -1 is passed on and all bills count; a payor of 0 that was sent is a
        // real choice and must not be taken for a missing one.
        const QVariant payor = request.parameter(QStringLiteral("payor"));
        for (const Data::Bill &bill : debtBills(*self, request.parameter(QStringLiteral("id")).toUInt(),
                                                payor.isValid() ? payor.toInt() : -1))
            owed += Money::toCents(bill.amountDue(true));
        Data::QuickList list;
        // The sum is kept in whole cents and divided once at the end, so no rounding error builds
        // up over many bills: 12345 cents owed give -123.45, and no debt gives 0.
        list.setValues({{"balance", -owed / 100.0}});
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));

    const DevServer::Handler earlierBills = server.takeOver(Data::BillListType);
    // Works like the quick list above: only a true "inDebt" is answered here, and a missing or
    // false one goes to the earlier handler. The debts of all payors are listed.
    server.setHandler(Data::BillListType, [self, earlierBills](ServerSession *session, const Data::Request &request) {
        if (!request.parameter(QStringLiteral("inDebt")).toBool()) {
            if (earlierBills)
                earlierBills(session, request);
            return;
        }
        Data::BillList list;
        for (const Data::Bill &bill : debtBills(*self, request.parameter(QStringLiteral("id")).toUInt(), -1))
            list << bill;
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::BillListType));

    // The data is the JSON text as bytes, also for a number that is not supported: the outcome is
    // inside it, and the response itself is an ordinary one.
    server.setHandler(Data::CellValidationType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(cellValidation(request.parameter(QStringLiteral("number")).toString()));
        self->answer(session, response);
    }, DevServer::Access::reads());
}

// Takes effect from the next send request. Listing and cancelling go on as before, because only
// the check of a new message reads the switch.
void setMessageQueueFailing(DevServer &server, bool failing)
{
    server.setProperty(QueueFailingProperty, failing);
}

void installDirectory(DevServer &server, const QString &certificateFolder)
{
    DevServer *self = &server;
    // The directory's e-mail certificates by personal code, read once; missing files are left out.
    QHash<QString, QStringList> people;
    // A code may have several certificates, kept in the order of the calls below. A file that
    // cannot be opened adds nothing, not even an empty entry.
    const auto add = [&](const QString &code, const QString &file) {
        QFile pem(certificateFolder + QLatin1Char('/') + file);
        if (pem.open(QIODevice::ReadOnly))
            people[code] << QString::fromLatin1(pem.readAll());
    };
    add(QStringLiteral("48001010005"), QStringLiteral("person.crt"));
    add(QStringLiteral("48001010005"), QStringLiteral("ldap-mari.crt"));
    add(QStringLiteral("39002020001"), QStringLiteral("ldap-cn.crt"));
    add(QStringLiteral("39002020001"), QStringLiteral("ldap-expired.crt"));
    // The handler keeps its own copy of the map, so it must be filled before this line; files
    // changed on disk later are not seen until the next installation.
    server.setHandler(Data::LdapType, [self, people](ServerSession *session, const Data::Request &request) {
        const QString search = request.parameter(QStringLiteral("search")).toString();
        Data::Response response = answerTo(request);
        // The search must begin with "PNOEE-", which is 6 characters long; mid(6) below leaves the
        // bare code, so "PNOEE-123" looks up "123".
        if (!search.startsWith(QLatin1String("PNOEE-"))) {
            response.setParameter(QStringLiteral("error"), QStringLiteral("Vigane otsing"));
            self->answer(session, response);
            return;
        }
        // A code without certificates gives an empty list and no error; the error is kept for a
        // search of the wrong form.
        response.setData(people.value(search.mid(6)));
        self->answer(session, response);
    }, DevServer::Access::reads());
}

// Builds five templates with ids 1 to 5, which must stay distinct. In each, subjects and texts
// come in the order Estonian, English, Russian, Finnish, Swedish, as messageTemplate expects. The
// names in braces are left here as they are, so a name must be spelt alike in all five languages.
Data::MessageTemplateList demoMessageTemplates()
{
    Data::MessageTemplateList list;
    list << messageTemplate(
        1, QStringLiteral("Meeldetuletus"),
        {QStringLiteral("Visiidi meeldetuletus {vkp}"), QStringLiteral("Appointment reminder {vkp}"),
         QStringLiteral("Напоминание о визите {vkp}"), QStringLiteral("Käyntimuistutus {vkp}"),
         QStringLiteral("Påminnelse om besök {vkp}")},
        {QStringLiteral("Tere, {pfirst}! Teil on visiit {vnp} {vkp} kell {vaeg}-{vlopp} ({vpikkus}), arst {varst}, "
                        "{knimi}, {kaddr}. {cdirections} Info: {ktel}. {clinicText}"),
         QStringLiteral("Hello {pfirst}! Your appointment is on {vnp} {vkp} at {vaeg}-{vlopp} ({vpikkus}) with {varst}, "
                        "{knimi}, {kaddr}. {cdirections} Info: {ktel}. {clinicText}"),
         QStringLiteral("Здравствуйте, {pfirst}! Ваш визит {vnp} {vkp} в {vaeg}-{vlopp} ({vpikkus}), врач {varst}, "
                        "{knimi}, {kaddr}. {cdirections} Инфо: {ktel}. {clinicText}"),
         QStringLiteral("Hei {pfirst}! Käyntisi on {vnp} {vkp} klo {vaeg}-{vlopp} ({vpikkus}), lääkäri {varst}, "
                        "{knimi}, {kaddr}. {cdirections} Info: {ktel}. {clinicText}"),
         QStringLiteral("Hej {pfirst}! Ditt besök är {vnp} {vkp} kl. {vaeg}-{vlopp} ({vpikkus}) hos {varst}, "
                        "{knimi}, {kaddr}. {cdirections} Info: {ktel}. {clinicText}")});
    // The text carries two amounts, {mtsum} and {mtdebt}, so that a partly paid invoice shows both
    // its total and what is still open.
    list << messageTemplate(
        2, QStringLiteral("Arve"),
        {QStringLiteral("Arve {mtno}"), QStringLiteral("Invoice {mtno}"), QStringLiteral("Счёт {mtno}"),
         QStringLiteral("Lasku {mtno}"), QStringLiteral("Faktura {mtno}")},
        {QStringLiteral("Arve {mtno} summa {mtsum} EUR, maksetähtaeg {mtkp}, tasumata {mtdebt} EUR. Viitenumber {refNo}.\n"
                        "{fnimi}, {ftel}, {faddr}"),
         QStringLiteral("Invoice {mtno}: {mtsum} EUR, due {mtkp}, unpaid {mtdebt} EUR. Reference {refNo}.\n"
                        "{fnimi}, {ftel}, {faddr}"),
         QStringLiteral("Счёт {mtno}: {mtsum} EUR, срок {mtkp}, не оплачено {mtdebt} EUR. Ссылка {refNo}.\n"
                        "{fnimi}, {ftel}, {faddr}"),
         QStringLiteral("Lasku {mtno}: {mtsum} EUR, eräpäivä {mtkp}, maksamatta {mtdebt} EUR. Viite {refNo}.\n"
                        "{fnimi}, {ftel}, {faddr}"),
         QStringLiteral("Faktura {mtno}: {mtsum} EUR, förfaller {mtkp}, obetalt {mtdebt} EUR. Referens {refNo}.\n"
                        "{fnimi}, {ftel}, {faddr}")});
    // Balance and unpaid invoices stand as separate figures, {liability} and {damount}, and a
    // translation must not swap them.
    list << messageTemplate(
        3, QStringLiteral("Võlateade"),
        {QStringLiteral("Võlateade {kp}"), QStringLiteral("Payment reminder {kp}"), QStringLiteral("Напоминание об оплате {kp}"),
         QStringLiteral("Maksumuistutus {kp}"), QStringLiteral("Betalningspåminnelse {kp}")},
        {QStringLiteral("Lugupeetud {pfirst} {plast}! Teie saldo seisuga {kp} on {liability} EUR, tasumata arveid {damount} EUR. "
                        "Küsimused: {cemail}"),
         QStringLiteral("Dear {pfirst} {plast}, your balance on {kp} is {liability} EUR, unpaid invoices {damount} EUR. "
                        "Questions: {cemail}"),
         QStringLiteral("Уважаемый(ая) {pfirst} {plast}, ваш баланс на {kp}: {liability} EUR, неоплаченные счета {damount} EUR. "
                        "Вопросы: {cemail}"),
         QStringLiteral("Hyvä {pfirst} {plast}, saldosi {kp}: {liability} EUR, maksamattomat laskut {damount} EUR. "
                        "Kysymykset: {cemail}"),
         QStringLiteral("Bästa {pfirst} {plast}, ditt saldo {kp} är {liability} EUR, obetalda fakturor {damount} EUR. "
                        "Frågor: {cemail}")});
    list << messageTemplate(
        4, QStringLiteral("Visiidi kinnitus"),
        {QStringLiteral("Visiidi kinnitus {vkpt}"), QStringLiteral("Appointment confirmation {vkpt}"),
         QStringLiteral("Подтверждение визита {vkpt}"), QStringLiteral("Käynnin vahvistus {vkpt}"),
         QStringLiteral("Bekräftelse av besök {vkpt}")},
        // A text message: the link as the address itself, no markup a phone would show as it is.
        {QStringLiteral("Tere, {pfirst}!\nTeie visiit {vkpt} kell {vaeg}, arst {varste} {varstp}.\n"
                        "Kinnitage visiit: https://demo.zuvelo.ee/kinnitus"),
         QStringLiteral("Hello {pfirst}!\nYour appointment {vkpt} at {vaeg} with {varste} {varstp}.\n"
                        "Confirm the appointment: https://demo.zuvelo.ee/kinnitus"),
         QStringLiteral("Здравствуйте, {pfirst}!\nВаш визит {vkpt} в {vaeg}, врач {varste} {varstp}.\n"
                        "Подтвердить визит: https://demo.zuvelo.ee/kinnitus"),
         QStringLiteral("Hei {pfirst}!\nKäyntisi {vkpt} klo {vaeg}, lääkäri {varste} {varstp}.\n"
                        "Vahvista käynti: https://demo.zuvelo.ee/kinnitus"),
         QStringLiteral("Hej {pfirst}!\nDitt besök {vkpt} kl. {vaeg} hos {varste} {varstp}.\n"
                        "Bekräfta besöket: https://demo.zuvelo.ee/kinnitus")});
    // No line break stands between {reservedList} or {reservedServices} and the words after them,
    // so the text put in has to end with its own break for the next part to start on a new line.
    list << messageTemplate(
        5, QStringLiteral("Aegade pakkumine"),
        {QStringLiteral("Teile hoitud ajad, {knimi}"), QStringLiteral("Times held for you, {knimi}"),
         QStringLiteral("Забронированное время, {knimi}"), QStringLiteral("Sinulle varatut ajat, {knimi}"),
         QStringLiteral("Tider reserverade för dig, {knimi}")},
        {QStringLiteral("Tere, {pfirst}!\nValige sobiv aeg:\n{reservedList}Teenused:\n{reservedServices}Summa {reservedSum} EUR. "
                        "Ajad on hoitud kuni {reservedExpires}."),
         QStringLiteral("Hello {pfirst}!\nChoose a time:\n{reservedList}Services:\n{reservedServices}Total {reservedSum} EUR. "
                        "Held until {reservedExpires}."),
         QStringLiteral("Здравствуйте, {pfirst}!\nВыберите время:\n{reservedList}Услуги:\n{reservedServices}Сумма {reservedSum} EUR. "
                        "Время забронировано до {reservedExpires}."),
         QStringLiteral("Hei {pfirst}!\nValitse aika:\n{reservedList}Palvelut:\n{reservedServices}Yhteensä {reservedSum} EUR. "
                        "Varattu {reservedExpires} asti."),
         QStringLiteral("Hej {pfirst}!\nVälj en tid:\n{reservedList}Tjänster:\n{reservedServices}Summa {reservedSum} EUR. "
                        "Reserverade till {reservedExpires}.")});
    return list;
}

// Changes the given clinic in place and must be called for each clinic that should have the texts.
// Clinics with an id other than 2 or 3 stay as they are.
void addArrivalTexts(Data::Clinic &clinic)
{
    if (clinic.id() == 2) {
        clinic.setParameter(QStringLiteral("arriveEt"), QStringLiteral("Sissepääs Vabaduse väljaku poolt, 2. korrus."));
        clinic.setParameter(QStringLiteral("arriveEn"), QStringLiteral("Entrance from Freedom Square, 2nd floor."));
        clinic.setParameter(QStringLiteral("arriveRu"), QStringLiteral("Вход со стороны площади Свободы, 2-й этаж."));
        clinic.setParameter(QStringLiteral("arriveFi"), QStringLiteral("Sisäänkäynti Vapaudenaukiolta, 2. kerros."));
        // This one text has no language in its name, unlike the directions above, so there is a
        // single wording for all languages.
        clinic.setParameter(QStringLiteral("SMSFreeText"), QStringLiteral("Palume tulla 10 minutit varem."));
    } else if (clinic.id() == 3) {
        // Tartu has only the Estonian text: other languages stay without directions.
        clinic.setParameter(QStringLiteral("arriveEt"), QStringLiteral("Parkimine maja taga, sissepääs hoovist."));
    }
}
