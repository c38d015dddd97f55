/*
 * Answers requests about sick-leave certificates, which are kept as rows of one table. A save
 * passes the rights check, the counter of forced failures and the checks for its action before the
 * row is written, and its answer carries the record as saved. The listing and the proposed paper
 * number read the same table. The Fund's two relay services share one answer builder, which works
 * from the submitted certificate alone and does not touch the table.
 */
#include "devserver/sickleave.h"

#include "data/records/healthfund.h"
#include "data/records/tvl.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patientrecords.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>

namespace {

const QString SickLeaveTable = QStringLiteral("sickleaves");

QList<Data::TVL> selectSickLeaves(QSqlDatabase db, const char *column, quint32 value)
{
    return PatientRecords::selectAs<Data::TVL>(db, SickLeaveTable, column, value);
}

// Takes the record by reference because a new one gets its id here, and the caller sends that
// record back in the answer. An id of 0 means new. False means that the row could not be added or
// written.
bool putSickLeave(QSqlDatabase db, Data::TVL &tvl)
{
    if (tvl.m_id == 0) {
        // The row comes first, since its id has to be in the record before the JSON is made from
        // it below.
        tvl.m_id = PatientRecords::addRow(db, SickLeaveTable, tvl.m_clientId);
        if (tvl.m_id == 0)
            return false;
    }
    return PatientRecords::write(db, SickLeaveTable, tvl.m_id, tvl.toJson().toObject());
}

// The Fund's number of a certificate, made from the stand-in's id.
QByteArray sickLeaveNumber(quint32 id)
{
    // The same id gives the same number on every submission: id 7 becomes 3100000007.
    return QByteArray::number(3100000000u + id);
}

QString sickLeaveWarning(const char *code, const QString &text)
{
    // Only the text is escaped, so the code has to be plain characters. Both places are filled in
    // one pass, so a "%1" inside the text would stay as it is.
    return QStringLiteral("<viga><kood>%1</kood><teade>%2</teade></viga>").arg(QLatin1String(code), text.toHtmlEscaped());
}

// The Fund's answer to a submission of the certificate in "data".
QByteArray sickLeaveAnswer(const Data::Request &request)
{
    const Data::TVL tvl = request.parameter(QStringLiteral("data")).value<Data::TVL>();
    const QString diagnosis = tvl.parameter(QStringLiteral("diag"));
    // These two diagnoses are answered first, so neither the test flag nor the chosen service
    // changes what they get.
    if (diagnosis == QLatin1String(DemoSickLeave::NotXml))
        return "Teenus ei ole hetkel kättesaadav";
    if (diagnosis == QLatin1String(DemoSickLeave::NoResponse))
        return xteeEnvelope(QStringLiteral("<viga>Tundmatu vastus</viga>"));
    QString warnings;
    // The Fund's checks warn on a test run and on the check service ("tvl_valid").
    if (tvl.isTest() || request.parameter(QStringLiteral("list")).toString() == QLatin1String("tvl_valid")) {
        if (diagnosis == QLatin1String(DemoSickLeave::OnlyZ01))
            warnings = sickLeaveWarning("Z01.002", QStringLiteral("Päring töödeldud"));
        else if (diagnosis == QLatin1String(DemoSickLeave::TwoWarnings))
            warnings = sickLeaveWarning("Z01.002", QStringLiteral("Päring töödeldud"))
                + sickLeaveWarning("TVL.041", QStringLiteral("Diagnoos ei vasta lehe liigile"))
                + sickLeaveWarning("TVL.052", QStringLiteral("Töövabastuse periood on pikem kui tavaliselt"));
    }
    QString body;
    if (!warnings.isEmpty())
        body += QStringLiteral("<vead>%1</vead>").arg(warnings);
    // A number the certificate already carries is repeated; otherwise one is made from its id. A
    // test run leaves the tvl element out altogether.
    if (!tvl.isTest()) {
        const QByteArray number = tvl.m_number.isEmpty() ? sickLeaveNumber(tvl.m_id) : tvl.m_number;
        body += QStringLiteral("<tvl><tvlId>%1</tvlId></tvl>").arg(QString::fromLatin1(number));
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><response>%1</response></Body>"
                          "</Envelope>")
        .arg(body)
        .toUtf8();
}

void saveSickLeave(DevServer *server, SickLeaveBook *book, ServerSession *session, const Data::Request &request)
{
    QSqlDatabase db = server->store()->database();
    // The second argument is false for a new certificate and true for a change or a cancellation,
    // so the right is asked for separately.
    if (!Data::Rights::mayWriteSickLeave(WriteChecks::writer(session), request.action() != Data::AddAction)) {
        WriteChecks::refused(session, "sick leave", QStringLiteral("no right to write sick-leave certificates"));
        server->answer(session, refusal(request, QStringLiteral("Õigused puuduvad")));
        return;
    }
    // Each refused save uses up one: with failSaves at 2, two saves that pass the rights check
    // fail and the third goes on. A save refused for lack of rights does not count.
    if (book->failSaves > 0) {
        --book->failSaves;
        server->answer(session, refusal(request, QStringLiteral("Salvestamine ebaõnnestus")));
        return;
    }
    Data::TVL sent = request.parameter(QStringLiteral("data")).value<Data::TVL>();
    if (request.action() == Data::AddAction) {
        if (sent.m_clientId == 0) {
            server->answer(session, refusal(request, QStringLiteral("Patsient puudub")));
            return;
        }
        const QString unknown = WriteChecks::unknownReference(*server, {{"patsient", WriteChecks::Named::Patient, sent.m_clientId},
                                                                        {"arst", WriteChecks::Named::User, sent.m_doctorId}});
        if (!unknown.isEmpty()) {
            server->answer(session, refusal(request, unknown));
            return;
        }
        // An id sent with a new certificate is dropped. Otherwise putSickLeave would write over
        // the row with that id instead of adding one.
        sent.m_id = 0;
    } else {
        // An empty result gives a default record, which the id check below turns into "not found".
        // A certificate already cancelled is refused the same way, so it can be neither changed
        // nor cancelled twice.
        const Data::TVL stored = selectSickLeaves(db, "id", sent.m_id).value(0);
        if (stored.m_id == 0 || stored.m_deletedDate.isValid()) {
            server->answer(session, refusal(request, QStringLiteral("Töövõimetuslehte ei leitud")));
            return;
        }
        if (request.action() == Data::DeleteAction) {
            // A cancellation starts from the stored record, so other values sent with it are
            // ignored. The row stays in the table with its deletion date.
            sent = stored;
            sent.m_deletedDate = server->now().date();
            sent.m_action = 2;
        } else {
            // The patient it was written for stays.
            sent.m_clientId = stored.m_clientId;
            sent.m_ssId = stored.m_ssId;
        }
    }
    if (!putSickLeave(db, sent)) {
        server->answer(session, refusal(request, QStringLiteral("Salvestamine ebaõnnestus")));
        return;
    }
    Data::Response response = answerTo(request);
    response.setData(QVariant::fromValue(sent));
    server->answer(session, response);
}

} // namespace

// The server is the parent, so it owns the book and deletes it with itself.
SickLeaveBook::SickLeaveBook(DevServer &server) : QObject(&server)
{
    // The lookup in of() goes by this name; if the two differed, each call would make another
    // book.
    setObjectName(QStringLiteral("sickleaves"));
}

// Gives the one book of a server, making it on first use. The save handler and a test that sets
// failSaves therefore share the same counter.
SickLeaveBook *SickLeaveBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<SickLeaveBook *>(QStringLiteral("sickleaves"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SickLeaveBook(server);
}

void installSickLeave(DevServer &server)
{
    PatientRecords::createTable(server.store()->database(), SickLeaveTable);
    SickLeaveBook *book = SickLeaveBook::of(server);
    DevServer *self = &server;
    server.setHandler(Data::TVLType, [self, book](ServerSession *session, const Data::Request &request) {
        // Refused here because saveSickLeave treats whatever is neither new nor a deletion as a
        // change.
        if (request.action() != Data::AddAction && request.action() != Data::ChangeAction
            && request.action() != Data::DeleteAction) {
            self->answer(session, refusal(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
        saveSickLeave(self, book, session, request);
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).takes<Data::TVL>());
    server.setHandler(Data::TVLListType, [self](ServerSession *session, const Data::Request &request) {
        QSqlDatabase db = self->store()->database();
        const QVariant one = request.parameter(QStringLiteral("tvlId"));
        // The presence of "tvlId" decides, not its value: an id of 0 still searches by id and does
        // not fall back to the patient.
        QList<Data::TVL> found = one.isValid()
            ? selectSickLeaves(db, "id", one.toUInt())
            : selectSickLeaves(db, "patientId", request.parameter(QStringLiteral("id")).toUInt());
        // A visit's certificates are asked for with the visit's id beside the patient's.
        const quint32 visit = request.parameter(QStringLiteral("appointId")).toUInt();
        // The visit narrows only a patient's list. A missing or unreadable "appointId" reads as 0
        // and leaves the list whole.
        if (!one.isValid() && visit != 0)
            found.erase(std::remove_if(found.begin(), found.end(), [visit](const Data::TVL &tvl) { return tvl.m_appointId != visit; }),
                        found.end());
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(Data::TVLList(found)));
        self->answer(session, response);
    }, DevServer::Access::reads());
    // The older form's proposed number: the next one of the firm's paper sheets.
    const DevServer::Handler earlier = server.takeOver(Data::QuickListType);
    // The handler found earlier is kept by the lambda and still gets the requests without "TVL".
    // It has to be taken over before this call puts the new handler in its place.
    server.setHandler(Data::QuickListType, [self, earlier](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("TVL"))) {
            if (earlier)
                earlier(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Tundmatu päring")));
            return;
        }
        QSqlQuery query(self->store()->database());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM sickleaves"));
        const int count = query.next() ? query.value(0).toInt() : 0;
        QMap<QByteArray, QVariant> values;
        // With three rows stored the proposal is A1000004. Cancelled certificates keep their rows
        // and so still count, and a failed query counts as 0 and gives A1000001. Nothing is
        // reserved: asking twice without a save between gives the same number.
        values.insert("TVL", QStringLiteral("A%1").arg(1000001 + count));
        Data::QuickList list;
        list.setValues(values);
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));

    // Both names lead to the same function, which tells the check service by the request's "list"
    // parameter. They differ here only in being declared as reading or writing.
    XteeRelay *relay = XteeRelay::of(server);
    relay->addService(QStringLiteral("tvl_valid"), sickLeaveAnswer, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("tvl"), sickLeaveAnswer, XteeRelay::Use::Writes);
}
