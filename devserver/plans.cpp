/*
 * Answers the requests for a patient's treatment plans and for saves of a single plan, from a book
 * kept in the server's store. Both handlers and the demo data share one PlanBook per server, found
 * through PlanBook::of. A new plan goes through add, which gives it its id, while the save handler
 * changes and removes stored plans directly in the book's map. Approval is the turning point: a
 * plan may arrive approved or become so in a change, and from then on the save handler refuses it.
 */
#include "devserver/plans.h"

#include "data/records/toothvisit.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "devserver/treatment.h"

namespace {

// Presence decides, not the value: a plan whose "approved" is 0 counts as approved, as the graphic
// demo plan does, and one where it is missing or null does not. A test for true here would
// unfreeze such plans.
bool planIsApproved(const Data::TreatmentPlan &plan)
{
    const QVariant approved = plan.parameter(QStringLiteral("approved"));
    return approved.isValid() && !approved.isNull();
}

// The moment of approval is the server's, in UTC, whatever the client's clock said.
void stampApproval(Data::TreatmentPlan &plan, const QDateTime &now)
{
    // Replaces an "approvedTime" sent by the client. A change gets this far just when the stored
    // plan was not yet approved, so a stored approval is not stamped anew.
    if (planIsApproved(plan))
        plan.setParameter(QStringLiteral("approvedTime"),
                          now.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

} // namespace

PlanBook::PlanBook(DevServer &server) : QObject(&server)
{
    // PlanBook::of finds the book by this name among the server's direct children, so both strings
    // must stay the same and no other direct child may share it. As a child, the book is deleted
    // with the server.
    setObjectName(QStringLiteral("plans"));
    // The result is kept for addDemoPlans, which fills the book when the store is new.
    m_newStore = m_plans.attach(server.store(), QStringLiteral("treatmentPlans"));
    m_nextId.attach(server.store(), QStringLiteral("treatmentPlanIds"));
}

// Builds a separate list, so a caller can go through it while the book changes, and edits to the
// list do not reach the book.
Data::TreatmentPlanList PlanBook::plans() const
{
    Data::TreatmentPlanList list;
    for (const Data::TreatmentPlan &plan : m_plans)
        list << plan;
    return list;
}

PlanBook *PlanBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<PlanBook *>(QStringLiteral("plans"), Qt::FindDirectChildrenOnly))
        return existing;
    return new PlanBook(server);
}

// Replaces whatever id the caller set with the next one from the counter, so the caller must go on
// with the returned copy. It neither checks the patient nor stamps the approval; the save handler
// does both before calling it.
Data::TreatmentPlan PlanBook::add(Data::TreatmentPlan plan)
{
    plan.setCommonId(m_nextId.take());
    m_plans.insert(quint32(plan.commonId()), plan);
    return plan;
}

void installPlans(DevServer &server)
{
    PlanBook *book = PlanBook::of(server);
    DevServer *self = &server;
    server.setHandler(Data::TreatmentListType, [self, book](ServerSession *session, const Data::Request &request) {
        const quint32 patientId = request.parameter(QStringLiteral("id")).toUInt();
        Data::TreatmentPlanList list;
        for (const Data::TreatmentPlan &plan : book->plans()) {
            // Goes through the whole book. A patient without plans gets an empty list, not a
            // refusal.
            if (quint32(plan.patientId()) == patientId)
                list << plan;
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("id"), int(patientId));
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setHandler(Data::TreatmentType, [self, book](ServerSession *session, const Data::Request &request) {
        const Data::User user = session->user();
        const QVariant data = request.parameter(QStringLiteral("data"));
        // Data that cannot become a plan is refused before one is built from it.
        if (!data.canConvert<Data::TreatmentPlan>()) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        Data::TreatmentPlan plan(data);
        // Every path below ends in one call of refuse or accept, so a request gets exactly one
        // answer. A new branch must keep to that.
        const auto refuse = [&] { self->answer(session, answerTo(request, Data::StatusFailed)); };
        const auto accept = [&](const Data::TreatmentPlan &stored) {
            Data::Response response = answerTo(request);
            response.setParameter(QStringLiteral("data"), stored.toVariant());
            self->answer(session, response);
        };
        if (request.action() == Data::AddAction) {
            // A plan is a patient's the server holds (a change keeps the stored patient).
            const QString unknown = WriteChecks::unknownReference(
                *self, {{"patsient", WriteChecks::Named::Patient, quint32(plan.patientId())}});
            if (!unknown.isEmpty()) {
                WriteChecks::refused(session, "plans", unknown);
                return refuse();
            }
            // The creator is the session's user, whoever the sent plan names. A valid creation
            // moment from the client is kept; without one the server's time is used.
            plan.setCreatedBy(quint16(user.id()));
            if (!plan.createdDateTime().isValid())
                plan.setCreatedDateTime(self->now());
            stampApproval(plan, self->now());
            accept(book->add(plan));
            return;
        }
        if (request.action() != Data::ChangeAction && request.action() != Data::DeleteAction)
            return refuse();
        if (book->m_plans.contains(quint32(plan.commonId()))) {
            // A copy, since a deletion removes the entry and then still answers with its content.
            const Data::TreatmentPlan stored = book->m_plans.value(quint32(plan.commonId()));
            // Tests the stored plan, not the sent one; otherwise a client could change a frozen
            // plan by leaving "approved" out.
            if (planIsApproved(stored))
                return refuse();
            if (request.action() == Data::DeleteAction) {
                book->m_plans.remove(quint32(stored.commonId()));
                return accept(stored);
            }
            // The record block and the patient stay the stored ones; a save cannot move a plan.
            plan.setPatientId(quint32(stored.patientId()));
            plan.setCreatedBy(stored.createdBy());
            plan.setCreatedDateTime(stored.createdDateTime());
            plan.setChangedBy(quint16(user.id()));
            plan.setChangedDateTime(self->now());
            stampApproval(plan, self->now());
            // Replaces the whole entry, so the fields carried over from the stored plan and the
            // approval stamp must be set before this.
            book->m_plans.insert(quint32(plan.commonId()), plan);
            return accept(plan);
        }
        // Reached when the book holds no plan with the sent id.
        refuse();
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}));
}

void addDemoPlans(DevServer &server)
{
    PlanBook *book = PlanBook::of(server);
    // Into a new store once: a restarted server keeps the plans as they were left.
    if (!book->m_newStore)
        return;
    // Cleared before the plans are added, so a second call adds nothing.
    book->m_newStore = false;
    const QDateTime now = server.now();

    Data::ToothVisit visit;
    visit.setToothList({QStringLiteral("16")});
    visit.setComment(QStringLiteral("Täidis"));
    visit.setCreatedBy(2);
    visit.addHKCode(19, "7400", QStringLiteral("Plommi paigaldamine"), 1, {});
    // The price is set on a copy of the rows, so the rows must be put back into the visit. The
    // check keeps first() from being called on an empty list.
    Data::BillRowList rows = visit.HKCodes().value(19);
    if (!rows.isEmpty()) {
        rows.first().setPrice(45);
        visit.setHKCodes({{quint8(19), rows}});
    }

    Data::TreatmentPlan graphic;
    graphic.setPatientId(1);
    graphic.setType(0);
    graphic.setObjective(QStringLiteral("Kaariese ravi"));
    graphic.setComment(QStringLiteral("Kontroll poole aasta pärast"));
    graphic.setCreatedBy(2);
    graphic.setCreatedDateTime(now.addDays(-30));
    graphic.setParameter(QStringLiteral("visits"), QVariant::fromValue(Data::ToothVisitList({visit})));
    // Set by hand to match the row's price of 45 above; change both together.
    graphic.setParameter(QStringLiteral("total"), QStringLiteral("45"));
    graphic.setParameter(QStringLiteral("approved"), QVariant(0));
    // Written here because add does not stamp: one day after the creation, in UTC and in the
    // format stampApproval uses.
    graphic.setParameter(QStringLiteral("approvedTime"),
                         now.addDays(-29).toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The chart rows below need the new id, which the returned copy has and the local plan lacks.
    const Data::TreatmentPlan storedGraphic = book->add(graphic);
    // Its chart: rows of type 3 under the plan's id and creation moment, the filling of 16.
    Data::Patient patient;
    patient.setCommonId(1);
    Data::Appoint planMoment(quint32(storedGraphic.id()), storedGraphic.createdDateTime().date(), patient, 2);
    planMoment.setAppStart(storedGraphic.createdDateTime().time());
    Data::Tooth planned;
    planned.setAppoint(planMoment);
    planned.setTypeId(3);
    planned.setToothId(16);
    planned.setObjectId(5);
    planned.setSideAction(1, 1, 0);
    planned.setSideAction(2, 1, 2);
    addChartRecord(*server.store(), planned);

    // Carries no "approved", so unlike the graphic plan it can still be changed and deleted.
    Data::TreatmentPlan textual;
    textual.setPatientId(1);
    textual.setType(1);
    textual.setReason(QStringLiteral("Valu ülemises lõualuus"));
    textual.setStatus(QStringLiteral("Sügav kaaries hambal 26"));
    textual.setObjective(QStringLiteral("Hamba säilitamine"));
    Data::TreatmentPlan::Variant root;
    root.title = QStringLiteral("Juureravi");
    root.description = QStringLiteral("Juurekanalite ravi ja kroon");
    root.care = QStringLiteral("Hoida hammast koormusest");
    root.summary = QStringLiteral("Ligikaudu 450 €");
    Data::TreatmentPlan::Variant implant;
    implant.title = QStringLiteral("Implantaat");
    implant.description = QStringLiteral("Hamba eemaldamine ja implantaat");
    implant.care = QStringLiteral("Paranemise ajal pehme toit");
    implant.summary = QStringLiteral("Ligikaudu 1200 €");
    textual.setVariants({root, implant});
    textual.setCreatedBy(2);
    textual.setCreatedDateTime(now.addDays(-3));
    book->add(textual);
}
