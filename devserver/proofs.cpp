/*
 * Keeps certificates in the server's store and answers pushes and list requests for them.
 * installProofs and addDemoProofs both get the server's one ProofBook through ProofBook::of, so
 * they work on the same map and id counter. A push with id 0 passes reference checks and goes to
 * add(), which gives the id, while a push with an id alters the stored copy. Cancelled
 * certificates stay in the map with a deletion time and are still listed.
 */
#include "devserver/proofs.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

namespace {

// Judged by the doctor and creator of the stored certificate, not by those the push names.
bool mayChangeProof(const Data::User &user, const Data::Proof &stored)
{
    return Data::Rights::mayChangeProof(Data::Rights::writerOf(user), quint32(stored.m_doctorId), quint32(stored.m_createdBy));
}

} // namespace

ProofBook::ProofBook(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("proofs"));
    m_newStore = m_proofs.attach(server.store(), QStringLiteral("attendanceCertificates"));
    m_nextId.attach(server.store(), QStringLiteral("attendanceCertificateIds"));
}

Data::ProofList ProofBook::proofs() const
{
    Data::ProofList list;
    for (const Data::Proof &proof : m_proofs)
        list << proof;
    return list;
}

ProofBook *ProofBook::of(DevServer &server)
{
    // Found by the object name set in the constructor, so no other direct child of the server may
    // be called "proofs".
    if (auto *existing = server.findChild<ProofBook *>(QStringLiteral("proofs"), Qt::FindDirectChildrenOnly))
        return existing;
    return new ProofBook(server);
}

Data::Proof ProofBook::add(Data::Proof proof)
{
    // An id passed in is replaced, so adding the same certificate twice gives two records. The
    // caller's copy keeps its old id; the returned one has the new.
    proof.m_proofId = m_nextId.take();
    proof.m_action = 0;
    m_proofs.insert(proof.m_proofId, proof);
    return proof;
}

void installProofs(DevServer &server)
{
    ProofBook *book = ProofBook::of(server);
    DevServer *self = &server;
    server.setPushHandler(Data::ProofType, [self, book](ServerSession *session, const Data::Response &record) {
        const Data::User user = session->user();
        if (record.data().userType() != qMetaTypeId<Data::Proof>())
            return WriteChecks::refused(session, "proofs", QStringLiteral("no certificate"));
        Data::Proof pushed = record.data().value<Data::Proof>();
        if (pushed.m_proofId == 0) {
            // Without an id, only action 0 has a meaning; a change or cancellation has nothing to
            // act on and is dropped without a refusal.
            if (pushed.m_action != 0)
                return;
            // A new certificate is a patient's.
            if (pushed.m_clientId == 0)
                return WriteChecks::refused(session, "proofs", QStringLiteral("a certificate of no patient"));
            using WriteChecks::Named;
            const QString unknown = WriteChecks::unknownReference(*self, {{"patsient", Named::Patient, pushed.m_clientId},
                                                                          {"arst", Named::User, pushed.m_doctorId}});
            if (!unknown.isEmpty())
                return WriteChecks::refused(session, "proofs", unknown);
            // The creator is the signed-in user, whatever the push says, because the right to
            // later changes depends on it.
            pushed.m_createdBy = quint16(user.id());
            if (!pushed.m_createdTime.isValid())
                pushed.m_createdTime = self->now();
            book->add(pushed);
            return;
        }
        if (book->m_proofs.contains(pushed.m_proofId)) {
            Data::Proof stored = book->m_proofs.value(pushed.m_proofId);
            // Cancelling is final: a certificate with a deletion time takes no further change.
            if (!mayChangeProof(user, stored) || stored.m_deletedTime.isValid())
                return;
            // Action 2 takes over three fields, so the patient, doctor and creator stay as first
            // stored. An action other than 2 or 3 writes the record back as it was.
            if (pushed.m_action == 2) {
                stored.m_output = pushed.m_output;
                stored.m_decision = pushed.m_decision;
                stored.m_date = pushed.m_date;
            } else if (pushed.m_action == 3) {
                stored.m_deletedBy = quint16(user.id());
                stored.m_deletedTime = self->now();
            }
            book->m_proofs.insert(stored.m_proofId, stored);
            return;
        }
    }, CarriedRecord::of<Data::Proof>());
    server.setHandler(Data::ProofListType, [self, book](ServerSession *session, const Data::Request &request) {
        const quint32 proofId = request.parameter(QStringLiteral("proofId")).toUInt();
        const quint32 patientId = request.parameter(QStringLiteral("id")).toUInt();
        // A visit's certificates are asked for with the visit's id beside the patient's.
        const qint64 appointId = request.parameter(QStringLiteral("appointId")).toLongLong();
        Data::ProofList list;
        for (const Data::Proof &proof : book->proofs()) {
            // A certificate id decides alone, and the patient is then ignored. Without one,
            // patient 1 with appointId 0 gets that patient's certificates of all visits, with
            // appointId 5 just those of visit 5.
            if ((proofId != 0 && proof.m_proofId == proofId)
                || (proofId == 0 && proof.m_clientId == patientId && (appointId == 0 || qint64(proof.m_appointId) == appointId)))
                list << proof;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());
}

void addDemoProofs(DevServer &server)
{
    ProofBook *book = ProofBook::of(server);
    // Into a new store once.
    if (!book->m_newStore)
        return;
    book->m_newStore = false;
    Data::Proof proof;
    proof.m_appointId = 1;
    proof.m_clientId = 1;
    proof.m_clientFirstName = QStringLiteral("Mari");
    proof.m_clientLastName = QStringLiteral("Tamm");
    proof.m_date = server.now().date().addDays(-7);
    proof.m_output = QStringLiteral("Tallinna Kesklinna Gümnaasium");
    proof.m_decision = QStringLiteral("Viibis hambaravil");
    proof.m_doctorId = 2;
    proof.m_doctorName = QStringLiteral("Mari Maasikas");
    proof.m_companyName = QStringLiteral("Demo Hambakliinik OÜ");
    proof.m_createdBy = 2;
    proof.m_createdTime = server.now().addDays(-7);
    book->add(proof);
    // add() works on its own copy, so the same object serves again and gets a second id; only what
    // differs is set.
    proof.m_output = QStringLiteral("Töökoht");
    proof.m_deletedBy = 2;
    proof.m_deletedTime = server.now().addDays(-6);
    book->add(proof);
}
