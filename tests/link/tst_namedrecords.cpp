// Records a client writes that name what the practice does not hold (a doctor, a patient, a
// clinic, a user), or a visit that takes no time or more than its day has: the stand-in refuses
// each, stores it nowhere and relays it to no one, while the same record naming what it holds is
// kept (and relayed where the practice relays it). A peer of our own writes them, as a program
// other than the client would; a second workstation sees what reaches it.

#include "data/records/anamnesis.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/contract.h"
#include "data/records/directive.h"
#include "data/records/directiveanswer.h"
#include "data/records/exportoption.h"
#include "data/records/healthfund.h"
#include "data/records/hpappreason.h"
#include "data/records/image.h"
#include "data/records/message.h"
#include "data/records/price.h"
#include "data/records/proof.h"
#include "data/records/recipe.h"
#include "data/records/reserved.h"
#include "data/records/servermessage.h"
#include "data/records/sms.h"
#include "data/records/tooth.h"
#include "data/records/toothvisit.h"
#include "data/records/transaction.h"
#include "data/records/tvl.h"
#include "data/records/treatmentplan.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/records/xraydata.h"
#include "devserver/demodata.h"
#include "devserver/install.h"
#include "tests/support/rawpeer.h"

#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

// The demo practice's doctors, receptionist and manager (password "zuvelo"), its patient 1 and
// clinic 2; and ids that name nothing there.
const quint32 Mari = 2, Tiina = 5, UnknownUser = 9999, UnknownPatient = 999999, UnknownClinic = 99;
// The server's day: a Friday; the visits go to the Monday after.
const QDateTime Now(QDate(2030, 5, 10), QTime(12, 0));
const QDate VisitDay(2030, 5, 13);

// What one row writes: who, by push or by request, and the table that keeps that kind.
struct Write
{
    // The login name the writing peer signs in with. It also tells whether a row was built at all:
    // writeOf() leaves it empty for a kind it does not know.
    QString writer;
    // Its validity decides how the row is written: valid, it is sent as it stands; invalid, the
    // request is sent and its answer checked. A row fills one of the two.
    QVariant pushed;        // a pushed record (or a bare one) ...
    Data::Request request;  // ... or else a request
    // Goes into the text of the SELECT, as a table name cannot be bound as a value, so it must be
    // a plain table name.
    QString table;          // rows of the kind in the store
    // Left false, the test demands that the bystander hears nothing even of a kept record.
    bool relayed = false;   // the practice relays a kept one to the other workstations
};

// A patient with nothing but an id: enough to name one, whether or not the practice holds it.
Data::Patient patientOf(quint32 id)
{
    Data::Patient patient;
    patient.setCommonId(id);
    return patient;
}

// The row's record with the named fault ("doctor", "patient", "clinic", "user", "length",
// "midnight"), or whole ("none").
Write writeOf(const QString &kind, const QString &fault)
{
    // Each fault replaces one id and leaves the others valid, so a refusal can only come from the
    // named one. A fault that a kind does not use yields the whole record, which the server would
    // keep; the rows in the _data function may therefore list only faults the kind reacts to.
    const quint32 patient = fault == QLatin1String("patient") ? UnknownPatient : 1;
    const quint32 doctor = fault == QLatin1String("doctor") ? UnknownUser : Mari;
    const quint16 clinic = fault == QLatin1String("clinic") ? UnknownClinic : 2;
    // Wraps the record in a Response of its type, the form in which a client pushes a record
    // without asking for an answer.
    const auto pushed = [](int type, const QVariant &record) { return Data::Response(type, record).toVariant(); };
    Write write;
    if (kind == QLatin1String("visit")) {
        Data::Appoint visit(0, VisitDay, patientOf(patient), quint16(doctor));
        // The two time faults need their own start and length. A length of 0 takes no time; 255
        // units from 23:45 run past midnight even if a unit were a single minute. The whole visit
        // takes 2 units from 10:00.
        visit.setAppStart(fault == QLatin1String("midnight") ? QTime(23, 45) : QTime(10, 0));
        visit.setAppLength(fault == QLatin1String("length") ? 0 : fault == QLatin1String("midnight") ? 255 : 2);
        visit.setAppClinicId(clinic);
        visit.setAppStatusId(1);
        visit.setAction(2);
        return {QStringLiteral("kati"), pushed(Data::AppointType, QVariant::fromValue(visit)), Data::Request(),
                QStringLiteral("appointments"), true};
    }
    // The entry names its patient, doctor and clinic through the visit inside it. Its creator
    // stays Mari in every row, so the doctor fault lies in the visit alone.
    if (kind == QLatin1String("entry")) {
        Data::Appoint visit(0, VisitDay, patientOf(patient), quint16(doctor));
        visit.setAppClinicId(clinic);
        Data::ToothVisit entry;
        entry.setAppoint(visit);
        entry.addTooth(16);
        entry.setCreatedBy(quint16(Mari));
        entry.setComment(QStringLiteral("Täidis"));
        return {QStringLiteral("mari"), pushed(Data::ToothVisitType, QVariant::fromValue(Data::ToothVisitList{entry})), Data::Request(),
                QStringLiteral("toothVisits"), false};
    }
    // A work row belongs to a user in a clinic and names no patient. It is sent as a list of one.
    if (kind == QLatin1String("work row")) {
        Data::WorkScheduleItem row;
        row.setUserId(quint16(doctor));
        row.setClinicId(clinic);
        row.setDate(VisitDay);
        row.setTime(QTime(9, 0));
        row.setType(Data::WorkScheduleItem::Work);
        return {QStringLiteral("jaan"), pushed(Data::WorkScheduleListType, QVariant::fromValue(Data::WorkScheduleItemList{row})),
                Data::Request(), QStringLiteral("scheduleRows"), true};
    }
    // The same order in two forms, a push and an add request, because the server takes both and
    // has to check both. They end in the same table; only the request has an answer that can tell
    // of the refusal.
    if (kind == QLatin1String("cash order") || kind == QLatin1String("stored cash order")) {
        Data::BillPayment order;
        order.setPatientId(patient);
        order.setClinicId(clinic);
        order.setBillType(4);
        order.setAmount(25);
        order.setDate(Now.date());
        const QVariant orders = QVariant::fromValue(Data::BillPaymentList{order});
        if (kind == QLatin1String("cash order"))
            return {QStringLiteral("jaan"), pushed(Data::BillPaymentListType, orders), Data::Request(), QStringLiteral("kept_cashOrders"), false};
        return {QStringLiteral("jaan"), QVariant(), Data::Request(Data::BillPaymentListType, Data::AddAction, orders),
                QStringLiteral("kept_cashOrders"), false};
    }
    // Names a patient and a doctor but no clinic, so there is no clinic fault for it.
    if (kind == QLatin1String("certificate")) {
        Data::Proof proof;
        proof.m_clientId = patient;
        proof.m_doctorId = quint16(doctor);
        proof.m_date = VisitDay;
        proof.m_output = QStringLiteral("Tööandjale");
        return {QStringLiteral("mari"), pushed(Data::ProofType, QVariant::fromValue(proof)), Data::Request(),
                QStringLiteral("kept_attendanceCertificates"), false};
    }
    // The patient is the only id this row varies; the other constructor argument is the same in
    // the refused and the kept row.
    if (kind == QLatin1String("questionnaire")) {
        const Data::QuestionList answers(patient, 7777);
        return {QStringLiteral("mari"), pushed(Data::QuestionType, QVariant::fromValue(answers)), Data::Request(),
                QStringLiteral("questionnaires"), false};
    }
    if (kind == QLatin1String("notice")) {
        // To the second workstation's user: a kept notice reaches it.
        Data::Message notice;
        notice.setPatient(patientOf(patient));
        notice.setFlag(1);
        // The only receiver, so with the user fault the notice has nobody to go to. Kept, it goes
        // to Tiina, whom the bystander is signed in as, and so counts as relayed.
        notice.setReceivers({fault == QLatin1String("user") ? UnknownUser : Tiina});
        Data::Message::MessageData text;
        text.message = QStringLiteral("Palun vaata röntgenipilti");
        notice.setData(Data::Message::DataList{text});
        // The notice is sent as its own variant, without the Response the other pushes are wrapped
        // in.
        return {QStringLiteral("mari"), notice.toVariant(), Data::Request(), QStringLiteral("kept_noticeThreads"), true};
    }
    // The pushed referral; the digital one further down goes by request. Both are stored in the
    // same table, so each row compares the count with its own start.
    if (kind == QLatin1String("referral")) {
        Data::Directive referral;
        referral.setClientId(patient);
        referral.setType(1);
        return {QStringLiteral("mari"), pushed(Data::DirectiveType, QVariant::fromValue(referral)), Data::Request(),
                QStringLiteral("directives"), false};
    }
    // Sent as a request whose data is the plan's own variant and not the record wrapped by
    // QVariant::fromValue().
    if (kind == QLatin1String("plan")) {
        Data::TreatmentPlan plan;
        plan.setPatientId(patient);
        return {QStringLiteral("mari"), QVariant(), Data::Request(Data::TreatmentType, Data::AddAction, plan.toVariant()),
                QStringLiteral("kept_treatmentPlans"), false};
    }
    // One slot from 9:00 to 12:00 on the visit day, the same in every row, so that only the doctor
    // or the clinic can be the reason for a refusal.
    if (kind == QLatin1String("time slots")) {
        Data::WorkScheduleTimeSlot slot(clinic, quint16(doctor), Data::WorkScheduleTimeSlot::Work, 0);
        slot.setSlotDate(VisitDay);
        slot.setSlotStartTime(QTime(9, 0));
        slot.setSlotEndTime(QTime(12, 0));
        Data::Request request(Data::WorkScheduleTimeSlotsListType, Data::AddAction,
                              QVariant::fromValue(Data::WorkScheduleTimeSlotList{slot}));
        return {QStringLiteral("jaan"), QVariant(), request, QStringLiteral("timeSlotRows"), true};
    }
    // Pushed as a list of one and dated with the server's own time, so the date gives no reason to
    // refuse it.
    if (kind == QLatin1String("card transaction")) {
        Data::Transaction transaction;
        transaction.setPatientId(patient);
        transaction.setDateTime(Now);
        return {QStringLiteral("jaan"), pushed(Data::TransactionType, QVariant::fromValue(Data::TransactionList{transaction})),
                Data::Request(), QStringLiteral("kept_cardTransactions"), false};
    }
    if (kind == QLatin1String("ordering rights")) {
        // The list replaces mari's right of the demo: kept, it holds one more user.
        Data::User granted;
        granted.setId(fault == QLatin1String("user") ? UnknownUser : Tiina);
        // Mari has to be in the new list. The list replaces the one stored right, so a list of
        // Tiina alone would leave one row as before and look refused; with both, 1 row becomes 2.
        // With an unknown user the whole list is refused, Mari's valid entry included, and the
        // count stays 1.
        Data::User kept;
        kept.setId(Mari);
        return {QStringLiteral("jaan"), pushed(Data::CitoUserRightsType, QVariant::fromValue(Data::UserList{kept, granted})),
                Data::Request(), QStringLiteral("orderingRights"), false};
    }
    // The counterpart of pushed: the record goes as the data of a request with the given action,
    // and the server owes it an answer.
    const auto asked = [](int type, int action, const QVariant &data) { return Data::Request(type, action, data); };
    if (kind == QLatin1String("sick-leave certificate")) {
        Data::TVL certificate;
        certificate.m_clientId = patient;
        certificate.m_doctorId = doctor;
        return {QStringLiteral("mari"), QVariant(), asked(Data::TVLType, Data::AddAction, QVariant::fromValue(certificate)),
                QStringLiteral("sickleaves"), false};
    }
    // The doctor is named by a code and not by an id, so the doctor fault would change nothing
    // here; only the patient varies.
    if (kind == QLatin1String("prescription")) {
        Data::Recipe recipe;
        recipe.m_clientId = patient;
        recipe.m_clientCode = "49403136526";
        recipe.m_doctorCode = "D54321";
        return {QStringLiteral("mari"), QVariant(), asked(Data::RecipeType, Data::AddAction, QVariant::fromValue(recipe)),
                QStringLiteral("prescriptions"), false};
    }
    // Names all three: patient, doctor and clinic, each checked by a row of its own.
    if (kind == QLatin1String("contract")) {
        Data::Contract contract;
        contract.setPatientId(patient);
        contract.setDoctorId(doctor);
        contract.setClinicId(clinic);
        contract.setAmount(300);
        return {QStringLiteral("jaan"), QVariant(), asked(Data::ContractListType, Data::AddAction, QVariant::fromValue(contract)),
                QStringLiteral("contracts"), false};
    }
    if (kind == QLatin1String("digital referral")) {
        Data::Directive referral;
        referral.setClientId(patient);
        referral.setType(4);
        Data::Request request(Data::DirectiveType, QVariant::fromValue(referral));
        // Here the action travels as a parameter and not as the request's own action, unlike the
        // rows built with asked(), so the server has to recognise this form of adding as well.
        request.setParameter(QStringLiteral("action"), int(Data::AddAction));
        return {QStringLiteral("mari"), QVariant(), request, QStringLiteral("directives"), false};
    }
    // The doctor's id is set as the answer's user, so the doctor fault tests that field.
    if (kind == QLatin1String("referral answer")) {
        Data::DirectiveAnswer answer;
        answer.setPatientId(patient);
        answer.setUserId(doctor);
        return {QStringLiteral("mari"), pushed(Data::DirectiveAnswerType, QVariant::fromValue(answer)), Data::Request(),
                QStringLiteral("directiveAnswers"), false};
    }
    // Both kinds differ in the bytes only: plain ones for the picture, a PDF header for the
    // document. The server may treat them differently but has to check the patient for both; kept
    // ones end in the same table.
    if (kind == QLatin1String("picture") || kind == QLatin1String("filed document")) {
        Data::Image picture;
        picture.setPatientId(patient);
        picture.setShortDesc(QStringLiteral("Foto"));
        Data::Request request = asked(Data::ImageType, Data::AddAction, QVariant::fromValue(picture));
        request.setParameter(QStringLiteral("image"),
                             QVariant(kind == QLatin1String("picture") ? QByteArray("foto") : QByteArray("%PDF-1.4 leht")));
        return {QStringLiteral("mari"), QVariant(), request, QStringLiteral("kept_pictures"), false};
    }
    // There is no record object here: the patient and the date are bare parameters of the request.
    if (kind == QLatin1String("incident report")) {
        Data::Request request(Data::AdverseEventType);
        request.setAction(Data::AddAction);
        request.setParameter(QStringLiteral("patientId"), patient);
        request.setParameter(QStringLiteral("detectedDate"), VisitDay);
        return {QStringLiteral("mari"), QVariant(), request, QStringLiteral("kept_adverseEvents"), false};
    }
    // The action is named by the "task" parameter, and the device travels as a parameter too. The
    // new device has ids of its own, so the clinic is what decides.
    if (kind == QLatin1String("radiology device")) {
        Data::RadiologyDevice device;
        device.setClinicId(clinic);
        device.setRoomId(QStringLiteral("KL-UUS"));
        device.setDeviceId(QStringLiteral("UUS-1"));
        device.setDeviceName(QStringLiteral("Uus aparaat"));
        Data::Request request(Data::RadiologyDeviceType);
        request.setParameter(QStringLiteral("task"), QStringLiteral("addDevice"));
        request.setParameter(QStringLiteral("device"), QVariant::fromValue(device));
        return {QStringLiteral("admin"), QVariant(), request, QStringLiteral("radiologyDevices"), false};
    }
    // The assignment itself names neither clinic nor doctor: both come as parameters beside the
    // list. The action is a change, yet a kept one must still add exactly one row to the table.
    if (kind == QLatin1String("booking reasons")) {
        Data::HPAppReasonAssignment assignment;
        assignment.setReasonId(1);
        assignment.setHplength(30);
        Data::Request request = asked(Data::HPAppReasonAssignmentListType, Data::ChangeAction,
                                      QVariant::fromValue(Data::HPAppReasonAssignmentList{assignment}));
        request.setParameter(QStringLiteral("clinic"), clinic);
        request.setParameter(QStringLiteral("user"), doctor);
        return {QStringLiteral("jaan"), QVariant(), request, QStringLiteral("bookingAssignments"), false};
    }
    if (kind == QLatin1String("cash balance")) {
        Data::Request request(Data::CurrentBalanceCashType);
        request.setAction(Data::AddAction);
        // The clinic goes as text, "99" or "2", so the server has to convert it before it can look
        // it up.
        request.setParameter(QStringLiteral("clinicId"), QString::number(clinic));
        request.setParameter(QStringLiteral("balance"), 120.5);
        return {QStringLiteral("jaan"), QVariant(), request, QStringLiteral("kept_cashBalances"), false};
    }
    if (kind == QLatin1String("export code")) {
        Data::ExportOption option;
        option.m_type = "doctorCode";
        // The id of a doctor as text. The field holds ids for other types of code too, so it can
        // only be judged together with m_type. The valid row names Tiina and not Mari, which is
        // why the shared doctor variable is not used.
        option.m_zuvelo = QString::number(fault == QLatin1String("doctor") ? UnknownUser : Tiina);
        option.m_other = QStringLiteral("PRJ-UUS");
        return {QStringLiteral("jaan"), QVariant(), asked(Data::ExportOptionsType, Data::AddAction, QVariant::fromValue(option)),
                QStringLiteral("exportOptions"), false};
    }
    // A new user names others in two places: the clinics it works in and the doctor it is an alias
    // for. An unknown id in either must keep the user out.
    if (kind == QLatin1String("user")) {
        Data::User user;
        user.setUserName(QStringLiteral("uus"));
        user.setFirstName(QStringLiteral("Uno"));
        user.setLastName(QStringLiteral("Uus"));
        user.setLevel(0x02);
        user.setClinics({clinic});
        user.setAliasDoctor(doctor);
        return {QStringLiteral("admin"), QVariant(), asked(Data::UserType, Data::AddAction, QVariant::fromValue(user)),
                QStringLiteral("users"), true};
    }
    // The chart record takes its patient and doctor from the visit set on it. No clinic is set, so
    // that fault is not among its rows.
    if (kind == QLatin1String("chart record")) {
        Data::Appoint visit(7777, VisitDay, patientOf(patient), quint16(doctor));
        Data::Tooth record(16);
        record.setTypeId(2);
        record.setObjectId(16);
        record.setAppoint(visit);
        Data::Request request(Data::ToothListType);
        request.setAction(Data::AddAction);
        // The list is sent as a parameter named "list" and not as the request's data.
        request.setParameter(QStringLiteral("list"), QVariant::fromValue(Data::ToothList{record}));
        return {QStringLiteral("mari"), QVariant(), request, QStringLiteral("chartRecords"), false};
    }
    // Names a patient only; nothing else of the reservation is filled in, and this must be enough
    // for a valid one to be kept.
    if (kind == QLatin1String("reservation")) {
        Data::Reserved reservation;
        reservation.setPatientID(patient);
        return {QStringLiteral("kati"), QVariant(), asked(Data::ReserveType, Data::AddAction, QVariant::fromValue(reservation)),
                QStringLiteral("reservations"), false};
    }
    // Attached to a doctor and a clinic, and relayed like the time slots and the work rows.
    if (kind == QLatin1String("slot note")) {
        Data::WorkScheduleTimeSlotNote note;
        note.setUserId(quint16(doctor));
        note.setClinicId(clinic);
        return {QStringLiteral("mari"), QVariant(),
                asked(Data::WorkScheduleTimeSlotsNotesListType, Data::AddAction,
                      QVariant::fromValue(Data::WorkScheduleTimeSlotNoteList{note})),
                QStringLiteral("slotNotes"), true};
    }
    // A profile covers a span of days, here Monday 13 to Friday 17 May 2030, for one doctor in one
    // clinic.
    if (kind == QLatin1String("work profile")) {
        Data::WorkScheduleProfile profile;
        profile.setDoctor(doctor);
        profile.setClinic(clinic);
        profile.setFrom(VisitDay);
        profile.setTo(VisitDay.addDays(4));
        return {QStringLiteral("jaan"), QVariant(),
                asked(Data::WorkScheduleProfileListType, Data::AddAction, QVariant::fromValue(profile)),
                QStringLiteral("scheduleProfiles"), true};
    }
    // The one kind that names a bill. The ids picked at the top do not cover it, so the fault is
    // handled here: bill 99999 does not exist, while bill 1 has to be in the demo data for the
    // whole package to be kept.
    if (kind == QLatin1String("Fund package")) {
        Data::HKPackage package;
        package.setCode("P-UUS");
        package.setDateFrom(VisitDay);
        package.setList({Data::BillStatus(fault == QLatin1String("bill") ? 99999 : 1, 2)});
        return {QStringLiteral("jaan"), pushed(Data::HKPackageType, QVariant::fromValue(package)), Data::Request(),
                QStringLiteral("kept_fundPackages"), false};
    }
    // A cash order's record type used for a bank statement: it carries the bank's reference as a
    // parameter and no clinic, so only the patient can be wrong.
    if (kind == QLatin1String("bank line")) {
        Data::BillPayment line;
        line.setPatientId(patient);
        line.setAmount(40);
        line.setDate(Now.date());
        line.setParameter(QStringLiteral("acctsvcrref"), QStringLiteral("REF-UUS-1"));
        return {QStringLiteral("jaan"), pushed(Data::BillPayment20022ListType, QVariant::fromValue(Data::BillPaymentList{line})),
                Data::Request(), QStringLiteral("kept_statementLines"), false};
    }
    // The address is the same in every row. What is checked is the patient the mail is filed
    // under, not where it is sent.
    if (kind == QLatin1String("e-mail")) {
        Data::SMS mail;
        mail.setType(1);
        mail.setSendTo("mari.tamm@example.ee");
        mail.setSubject(QStringLiteral("Visiit"));
        mail.setText(QStringLiteral("Tere"));
        mail.setTargetPatientId(patient);
        return {QStringLiteral("kati"), QVariant(), asked(Data::SMSSendType, Data::AddAction, QVariant::fromValue(mail)),
                QStringLiteral("messageQueue"), false};
    }
    if (kind == QLatin1String("price")) {
        Data::Price price;
        price.setCode("7777");
        price.setName(QStringLiteral("Uus teenus"));
        Data::Price::Prices prices;
        // The clinic is a key of the price table and not a field of the record, so the server has
        // to look at the keys to find an unknown one. Clinic 99 fits the quint8 unchanged.
        prices[1][quint8(clinic)] = 25;
        price.setPrices(prices);
        return {QStringLiteral("jaan"), pushed(Data::PriceListType, QVariant::fromValue(Data::PriceList{price})), Data::Request(),
                QStringLiteral("priceList"), false};
    }
    // Reached for a kind without a branch: the writer is empty, and the test stops at its first
    // check instead of sending nothing and counting that as a refusal.
    return write;
}

} // namespace

// A data-driven test: the _data function pairs each kind of record with its faults, writeOf()
// builds the record, and one test function writes it as one peer while a second peer watches. The
// server is shared, so kept records pile up from row to row; only differences in counts mean
// anything. Every row signs in with new peers.
class TestNamedRecords : public QObject
{
    Q_OBJECT

private slots:
    // One practice for every row: each row counts its own table before and after its write.
    void initTestCase()
    {
        Data::registerTypes();
        m_server = std::make_unique<DevServerThread>();
        bool installed = false;
        m_server->run([&installed](DevServer &standIn, Store &store) {
            // The clock stands still at Now, so the fixed dates in the rows stay on the same side
            // of the server's day whenever the test runs.
            standIn.setClock([] { return Now; });
            seedDemoData(store, QStringLiteral("zuvelo"));
            // The result is carried out of the lambda and checked after run(), because a failing
            // QVERIFY only returns from the function it stands in and could not end the set-up
            // from inside.
            installed = installStandIn(standIn, StandInOptions());
        });
        QVERIFY(installed);
    }
    void cleanupTestCase() { m_server.reset(); }

    void recordsNamingNothingAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        // Used for the row names only, such as "visit naming doctor 9999". A fault missing here
        // would hand a null pointer to the %s below, so a new fault needs its text.
        const QHash<QString, const char *> faults = {
            {QStringLiteral("doctor"), "naming doctor 9999"},     {QStringLiteral("patient"), "naming patient 999999"},
            {QStringLiteral("clinic"), "in clinic 99"},           {QStringLiteral("user"), "naming user 9999"},
            {QStringLiteral("bill"), "naming bill 99999"},
            {QStringLiteral("length"), "of no length"},           {QStringLiteral("midnight"), "from 23:45 for 255 units"},
            {QStringLiteral("none"), "naming what the practice holds"}};
        // Each kind with the faults that writeOf() really applies to it. A fault it ignores would
        // give a valid record, which the test would then wrongly expect to be refused.
        const QList<QPair<const char *, QStringList>> kinds = {
            {"visit", {"doctor", "patient", "clinic", "length", "midnight"}},
            {"entry", {"patient", "doctor", "clinic"}},
            {"work row", {"doctor", "clinic"}},
            {"cash order", {"patient", "clinic"}},
            {"stored cash order", {"patient", "clinic"}},
            {"certificate", {"patient", "doctor"}},
            {"questionnaire", {"patient"}},
            {"notice", {"patient", "user"}},
            {"referral", {"patient"}},
            {"plan", {"patient"}},
            {"time slots", {"doctor", "clinic"}},
            {"card transaction", {"patient"}},
            {"ordering rights", {"user"}},
            {"sick-leave certificate", {"patient", "doctor"}},
            {"prescription", {"patient"}},
            {"contract", {"patient", "doctor", "clinic"}},
            {"digital referral", {"patient"}},
            {"referral answer", {"patient", "doctor"}},
            {"picture", {"patient"}},
            {"filed document", {"patient"}},
            {"incident report", {"patient"}},
            {"radiology device", {"clinic"}},
            {"booking reasons", {"doctor", "clinic"}},
            {"cash balance", {"clinic"}},
            {"export code", {"doctor"}},
            {"user", {"doctor", "clinic"}},
            {"chart record", {"patient", "doctor"}},
            {"reservation", {"patient"}},
            {"slot note", {"doctor", "clinic"}},
            {"work profile", {"doctor", "clinic"}},
            {"Fund package", {"bill"}},
            {"bank line", {"patient"}},
            {"e-mail", {"patient"}},
            {"price", {"clinic"}},
        };
        for (const auto &kind : kinds) {
            // Every kind also gets a row without a fault. It proves that the record is acceptable
            // as built, so that the refusals beside it are due to the named id and not to
            // something else. The visit, with five faults, gets six rows.
            for (const QString &fault : kind.second + QStringList{QStringLiteral("none")})
                QTest::addRow("%s %s", kind.first, faults.value(fault)) << QString::fromLatin1(kind.first) << fault;
        }
    }

    void recordsNamingNothingAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        const bool kept = fault == QLatin1String("none");
        DevServerThread &server = *m_server;
        const Write write = writeOf(kind, fault);
        QVERIFY(!write.writer.isEmpty());
        // Counts the rows on the server's side through run(). It stays at -1 when a query fails,
        // so an error is not taken for an empty table.
        const auto stored = [&] {
            int count = -1;
            server.run([&](DevServer &, Store &store) {
                // A table its feature makes at its first write holds no row before it.
                QSqlQuery query(store.database());
                // Asks SQLite's own catalogue first, since selecting from a table that does not
                // exist yet would be an error and not a 0.
                query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
                query.addBindValue(write.table);
                if (!query.exec() || !query.next())
                    return;
                if (query.value(0).toInt() == 0)
                    count = 0;
                else if (query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(write.table)) && query.next())
                    count = query.value(0).toInt();
            });
            return count;
        };

        RawPeer writer(server.port());
        RawPeer bystander(server.port());
        QVERIFY(writer.ready() && bystander.ready());
        QVERIFY(writer.signIn(write.writer, QStringLiteral("zuvelo")));
        // Tiina is the receiver of the valid notice, so the bystander has to be signed in as her.
        QVERIFY(bystander.signIn(QStringLiteral("tiina"), QStringLiteral("zuvelo")));
        // Whatever the server sends after a sign-in has to be in before seenBefore is taken, or it
        // would be counted as a relay of the record.
        QVERIFY(bystander.settled());
        const int before = stored();
        QVERIFY(before >= 0);
        const int seenBefore = bystander.values.size();

        if (write.pushed.isValid()) {
            writer.sendValue(write.pushed);
        } else {
            writer.send(write.request);
            // Only a request has an answer to check. For a push, the row count and the bystander
            // are the evidence.
            QCOMPARE(writer.answerTo(write.request).status(), int(kept ? Data::StatusSuccess : Data::StatusFailed));
        }
        // Each connection is served in order: once the writer's ping is answered its record has
        // been handled, and what went to the bystander is there before the bystander's answer.
        QVERIFY(writer.settled());
        QVERIFY(bystander.settled());
        int relays = 0;
        for (int i = seenBefore; i < bystander.values.size(); ++i) {
            const QVariant &value = bystander.values.at(i);
            // The bystander's own settled() adds a ping answer to its values; that one is left
            // out, and everything else that came since counts as a relay. The type is tested
            // first, so that only a response is unpacked as one.
            const bool pingAnswer = value.userType() == Data::ResponseMetaTypeId
                && Data::Response(value).type() == Data::PingType;
            if (!pingAnswer)
                ++relays;
        }
        // With 12 rows before, a kept record must give 13 and a refused one 12: not stored twice,
        // and nothing else removed or added along the way.
        QCOMPARE(stored(), before + (kept ? 1 : 0));
        // Compared both ways: a refused record must reach nobody, a kept one of a relayed kind
        // must arrive, and a kept one of another kind must not. How many messages a relay takes is
        // left open.
        QCOMPARE(relays > 0, kept && write.relayed);
        // Only the visit is checked for a message to its writer; for the other kinds the test
        // makes no statement about one.
        if (!kept && kind == QLatin1String("visit")) {
            // The visit's writer hears why.
            const bool told = std::any_of(writer.values.cbegin(), writer.values.cend(), [](const QVariant &value) {
                // The values of other types are skipped before unpacking. Only the start of the
                // text is compared, so the reason that follows may differ from fault to fault.
                return value.userType() == qMetaTypeId<Data::ServerMessage>()
                    && value.value<Data::ServerMessage>().parameters().value(QStringLiteral("message")).toString().startsWith(
                           QStringLiteral("Visiiti ei salvestatud"));
            });
            QVERIFY(told);
        }
    }

private:
    // Made in initTestCase() and ended in cleanupTestCase(), so it outlives all rows but not the
    // test run.
    std::unique_ptr<DevServerThread> m_server;
};

// QTEST_MAIN picks the application class by the Qt modules linked in, whereas QTEST_GUILESS_MAIN
// would always make a QCoreApplication.
QTEST_MAIN(TestNamedRecords)
#include "tst_namedrecords.moc"
