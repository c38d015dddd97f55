/*
 * Keeps the practice server's register of bookable resources and the doctors bound to them, and
 * answers X-tee actions 25 to 31 on it. One EtervisResourceBook per server holds a stored map from
 * a number to an entry, a resource with its doctors, and a stored counter that numbers resources
 * and bindings alike. The handlers find an entry by the resource's register id, change a copy and
 * insert it back under the same number. find and newResource take no lock, so their callers hold
 * m_mutex, while add, bind, resources and doctors lock for themselves.
 */
#include "devserver/etervisresources.h"

#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "devserver/server.h"
#include "devserver/store.h"
#include "devserver/xtee.h"

#include <QHash>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

// newResource gives ids RES-n under the first register and bind gives PR-n under the second. The
// number n comes from one counter, so a resource and a binding never share it: after RES-7 the
// next binding cannot be PR-7.
const char *const ResourceRegister = "1.3.6.1.4.1.28284.6.2.3.9";
const char *const PractitionerRegister = "1.3.6.1.4.1.28284.6.2.4.9";

QJsonObject bookingRegisterId(const char *oid, const QString &ext)
{
    return QJsonObject{{QStringLiteral("oid"), QLatin1String(oid)}, {QStringLiteral("ext"), ext}};
}

// The names the register gives to the demo services and specialities it knows.
QString registerServiceName(const QString &code)
{
    static const QHash<QString, QString> names{{QStringLiteral("7001"), QStringLiteral("Läbivaatus")},
                                               {QStringLiteral("7101"), QStringLiteral("Ortodontiline konsultatsioon")},
                                               {QStringLiteral("7102"), QStringLiteral("Ortodontiline ravi")},
                                               {QStringLiteral("7201"), QStringLiteral("Hamba eemaldamine")}};
    // A code outside the table is its own name, so the answer is never empty for a non-empty code:
    // 7102 gives "Ortodontiline ravi", 9999 gives "9999".
    return names.value(code, code);
}

// Two sets of codes lead to the same names: D02 and E440 both give "Ortodont". As with services,
// an unlisted code comes back unchanged.
QString registerSpecialityName(const QString &code)
{
    static const QHash<QString, QString> names{{QStringLiteral("D01"), QStringLiteral("Hambaarst")},
                                               {QStringLiteral("D02"), QStringLiteral("Ortodont")},
                                               {QStringLiteral("D03"), QStringLiteral("Suukirurg")},
                                               {QStringLiteral("E440"), QStringLiteral("Ortodont")},
                                               {QStringLiteral("E450"), QStringLiteral("Suukirurg")}};
    return names.value(code, code);
}

// A parameter that is absent or holds another type gives an empty map, so a client that sends no
// text for a key stores an empty one.
Data::StringMap resourceTextsOf(const Data::Request &request, const char *key)
{
    return request.parameter(QLatin1String(key)).value<Data::StringMap>();
}

} // namespace

// The server is the QObject parent and so deletes the book. The object name is what of() searches
// by, so the two strings must stay equal. The result of attaching the entries is kept for
// seedDemoEtervisResources, which fills only a new store.
EtervisResourceBook::EtervisResourceBook(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("etervisResources"));
    m_newStore = m_entries.attach(server.store(), QStringLiteral("etervisResources"));
    m_next.attach(server.store(), QStringLiteral("etervisRegisterIds"));
}

EtervisResourceBook *EtervisResourceBook::of(DevServer &server)
{
    // Only direct children are searched, which is enough because the constructor makes the book a
    // direct child of the server. Later calls therefore return the same book, with the same mutex
    // and maps.
    if (auto *existing = server.findChild<EtervisResourceBook *>(QStringLiteral("etervisResources"), Qt::FindDirectChildrenOnly))
        return existing;
    return new EtervisResourceBook(server);
}

// Action 27 sends this id in "error" when it refuses to delete a resource with doctors. Its
// message text repeats the code RCIS-013, so change both together.
Data::OidId EtervisResourceBook::boundDoctorsError()
{
    return Data::OidId(QStringLiteral("1.3.6.1.4.1.28284.6.2.2.19.2"), QStringLiteral("RCIS-013"));
}

// Goes through the entries one by one, as the map is ordered by number and not by register id. The
// result 0 means not found, so no entry may be stored under 0.
quint32 EtervisResourceBook::find(const Data::OidId &id) const
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.value().resource.resourceId() == id)
            return it.key();
    }
    return 0;
}

Data::EtervisResource EtervisResourceBook::make(const QJsonObject &json) const
{
    Data::EtervisResource resource;
    resource.fromJson(json);
    return resource;
}

Data::EtervisResourceList EtervisResourceBook::resources(quint32 clinicId) const
{
    QMutexLocker lock(&m_mutex);
    Data::EtervisResourceList list;
    for (const Entry &entry : m_entries) {
        if (entry.resource.clinicId() == clinicId)
            list << entry.resource;
    }
    return list;
}

// An unknown resource and one without doctors both give an empty list here. Action 29 has to tell
// them apart, so it calls find itself.
Data::EtervisResourceDoctorList EtervisResourceBook::doctors(const Data::OidId &resource) const
{
    QMutexLocker lock(&m_mutex);
    const quint32 at = find(resource);
    return at == 0 ? Data::EtervisResourceDoctorList() : m_entries.value(at).doctors;
}

// Builds the resource but does not store it: the caller inserts it under the number written to
// `key`, which must not be null. With 7 from the counter the id is RES-7 and the entry's key is 7.
// The clinic id goes in as a double, the number type of JSON, which holds every quint32 exactly.
Data::EtervisResource EtervisResourceBook::newResource(quint32 clinicId, const QString &specialityCode,
                                                       const QString &specialityName, const QString &serviceCode,
                                                       const QString &serviceName, const QString &description, quint32 *key)
{
    *key = m_next.take();
    const QString ext = QStringLiteral("RES-%1").arg(*key);
    return make(QJsonObject{
        {QStringLiteral("id"), bookingRegisterId(ResourceRegister, ext)},
        {QStringLiteral("name"), serviceName},
        {QStringLiteral("companyCode"), bookingRegisterId("1.3.6.1.4.1.28284.6.2.2.1", QStringLiteral("10000001"))},
        {QStringLiteral("companyName"), QStringLiteral("Demo Hambakliinik OÜ")},
        {QStringLiteral("serviceCode"), serviceCode},
        {QStringLiteral("serviceName"), serviceName},
        {QStringLiteral("serviceDescription"), description},
        {QStringLiteral("specialityCode"), specialityCode},
        {QStringLiteral("specialityName"), specialityName},
        {QStringLiteral("clinicId"), double(clinicId)},
    });
}

Data::OidId EtervisResourceBook::add(quint32 clinicId, const QString &specialityCode, const QString &specialityName,
                                     const QString &serviceCode, const QString &serviceName, const QString &description)
{
    QMutexLocker lock(&m_mutex);
    quint32 key = 0;
    Entry entry;
    entry.resource = newResource(clinicId, specialityCode, specialityName, serviceCode, serviceName, description, &key);
    m_entries.insert(key, entry);
    return entry.resource.resourceId();
}

// Returns the new binding's id, or a default OidId when the resource is unknown; in that case no
// number is used up. Each call makes a new binding with its own PR number, also for a user who is
// bound already, so what action 30 removes is a binding and not a user.
Data::OidId EtervisResourceBook::bind(const Data::OidId &resource, quint32 userId, const QString &firstName,
                                      const QString &lastName)
{
    QMutexLocker lock(&m_mutex);
    const quint32 at = find(resource);
    if (at == 0)
        return Data::OidId();
    Data::EtervisResourceDoctor doctor;
    doctor.fromJson(QJsonObject{{QStringLiteral("id"), bookingRegisterId(PractitionerRegister, QStringLiteral("PR-%1").arg(m_next.take()))},
                                {QStringLiteral("firstName"), firstName},
                                {QStringLiteral("lastName"), lastName},
                                {QStringLiteral("userId"), double(userId)}});
    // `entry` is a copy, so the added doctor reaches the map only through the insert below.
    Entry entry = m_entries.value(at);
    entry.doctors << doctor;
    m_entries.insert(at, entry);
    return doctor.doctorId();
}

void installEtervisResources(DevServer &server)
{
    DevServer *self = &server;
    EtervisResourceBook *book = EtervisResourceBook::of(server);
    XteeRelay *relay = XteeRelay::of(server);

    relay->addAction(25, [book](ServerSession *, const Data::Request &request) {
        const quint32 clinicId = request.parameter(QStringLiteral("clinicId")).toUInt();
        const QString service = request.parameter(QStringLiteral("service[code]")).toString();
        const QString speciality = request.parameter(QStringLiteral("speciality")).toString();
        // An absent or non-numeric clinicId reads as 0, so this test refuses it too, before a
        // number is taken from the counter.
        if (clinicId == 0 || service.isEmpty() || speciality.isEmpty())
            return answerTo(request, Data::StatusFailed, QStringLiteral("Kliinik, eriala või teenus on valimata"));
        QMutexLocker lock(&book->m_mutex);
        quint32 key = 0;
        EtervisResourceBook::Entry entry;
        // A reference into `entry`: the setters below change what is inserted, so they must all
        // run before the insert. The answer then carries the resource as stored, with its new id.
        Data::EtervisResource &stored = entry.resource;
        stored = book->newResource(clinicId, speciality, registerSpecialityName(speciality), service,
                                   registerServiceName(service), request.parameter(QStringLiteral("service[desc]")).toString(),
                                   &key);
        stored.setOnlineCode(request.parameter(QStringLiteral("service[online]")).toString());
        stored.setOnlineChange(request.parameter(QStringLiteral("service[change]")).toBool());
        stored.setOnlineReject(request.parameter(QStringLiteral("service[reject]")).toBool());
        stored.setOnlineServiceChangeText(resourceTextsOf(request, "service[changeText]"));
        stored.setOnlineServiceRejectText(resourceTextsOf(request, "service[rejectText]"));
        stored.setOnlineServiceFreeText(resourceTextsOf(request, "service[freeText]"));
        stored.setOnlineServicePatientText(resourceTextsOf(request, "service[patientText]"));
        stored.setOnlineServiceText(resourceTextsOf(request, "service[text]"));
        book->m_entries.insert(key, entry);
        return answerTo(request, Data::StatusSuccess, QVariant::fromValue(stored));
    }, XteeRelay::Use::Writes);

    relay->addAction(31, [book](ServerSession *, const Data::Request &request) {
        const Data::EtervisResource sent = request.parameter(QStringLiteral("resource")).value<Data::EtervisResource>();
        QMutexLocker lock(&book->m_mutex);
        const quint32 at = book->find(sent.resourceId());
        if (at == 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Ressurssi ei leitud"));
        // The register keeps who offers it and where; the service and its online terms change.
        EtervisResourceBook::Entry entry = book->m_entries.value(at);
        // The stored resource is the base and only the listed fields are overwritten, so the id,
        // clinic, company and speciality a client sends are ignored. The service name is ignored
        // as well and looked up by code: a change from 7102 to 7101 stores "Ortodontiline
        // konsultatsioon", whatever name was sent.
        QJsonObject json = entry.resource.toJson().toObject();
        json.insert(QStringLiteral("serviceCode"), sent.serviceCode());
        json.insert(QStringLiteral("serviceName"), registerServiceName(sent.serviceCode()));
        json.insert(QStringLiteral("serviceDescription"), sent.serviceDescription());
        json.insert(QStringLiteral("onlineCode"), sent.onlineCode());
        json.insert(QStringLiteral("onlineChange"), sent.onlineChange());
        json.insert(QStringLiteral("onlineReject"), sent.onlineReject());
        Data::EtervisResource changed = book->make(json);
        // make starts from a new object, so the five texts are set after it. They replace the
        // stored ones whole, and an empty text sent by the client empties the stored one.
        changed.setOnlineServiceChangeText(sent.onlineServiceChangeText());
        changed.setOnlineServiceRejectText(sent.onlineServiceRejectText());
        changed.setOnlineServiceFreeText(sent.onlineServiceFreeText());
        changed.setOnlineServicePatientText(sent.onlineServicePatientText());
        changed.setOnlineServiceText(sent.onlineServiceText());
        // Only the resource part of the entry is replaced, so the bound doctors stay through a
        // change.
        entry.resource = changed;
        book->m_entries.insert(at, entry);
        return answerTo(request, Data::StatusSuccess, QVariant::fromValue(changed));
    }, XteeRelay::Use::Writes);

    // Taken before addAction registers a new handler under 26, so that requests with "services"
    // still reach the earlier one. Whatever registers that one must run before this function; if
    // none did, the clinic's list is the answer.
    const XteeRelay::Answer byService = relay->action(26);
    relay->addAction(26, [book, byService](ServerSession *session, const Data::Request &request) {
        if (request.parameter(QStringLiteral("services")).isValid() && byService)
            return byService(session, request);
        return answerTo(request, Data::StatusSuccess,
                        QVariant::fromValue(book->resources(request.parameter(QStringLiteral("clinicId")).toUInt())));
    }, XteeRelay::Use::Reads);

    relay->addAction(27, [book](ServerSession *, const Data::Request &request) {
        const Data::EtervisResource sent = request.parameter(QStringLiteral("resource")).value<Data::EtervisResource>();
        QMutexLocker lock(&book->m_mutex);
        const quint32 at = book->find(sent.resourceId());
        if (at == 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Ressurssi ei leitud"));
        // Doctors must be released with action 30 before the resource can go. The test and the
        // removal share one lock, so no binding can slip in between them.
        if (!book->m_entries.value(at).doctors.isEmpty()) {
            Data::Response refused = answerTo(request, Data::StatusFailed, QStringLiteral("RCIS-013: ressursiga on seotud tervishoiutöötajad"));
            refused.setParameter(QStringLiteral("error"), QVariant::fromValue(EtervisResourceBook::boundDoctorsError()));
            return refused;
        }
        book->m_entries.remove(at);
        return answerTo(request);
    }, XteeRelay::Use::Writes);

    relay->addAction(28, [self, book](ServerSession *, const Data::Request &request) {
        const Data::EtervisResource sent = request.parameter(QStringLiteral("resource")).value<Data::EtervisResource>();
        const Data::User user = self->store()->user(request.parameter(QStringLiteral("doctorId")).toUInt());
        if (user.id() == 0)
            return answerTo(request, Data::StatusFailed, QStringLiteral("Tervishoiutöötajat ei leitud"));
        // The mutex is not held here because bind takes it itself. An invalid id from bind means
        // that the resource was not found.
        if (!book->bind(sent.resourceId(), user.id(), user.firstName(), user.lastName()).isValid())
            return answerTo(request, Data::StatusFailed, QStringLiteral("Ressurssi ei leitud"));
        return answerTo(request);
    }, XteeRelay::Use::Writes);

    // Fetched before its replacement, as with action 26, to answer for resources that are not in
    // the book.
    const XteeRelay::Answer demoDoctors = relay->action(29);
    relay->addAction(29, [book, demoDoctors](ServerSession *session, const Data::Request &request) {
        const Data::OidId id = request.parameter(QStringLiteral("id")).value<Data::OidId>();
        {
            // The inner block releases the mutex before the earlier handler is called. A resource
            // in the book without doctors is answered here with an empty list and does not go on
            // to that handler.
            QMutexLocker lock(&book->m_mutex);
            const quint32 at = book->find(id);
            if (at != 0)
                return answerTo(request, Data::StatusSuccess, QVariant::fromValue(book->m_entries.value(at).doctors));
        }
        if (demoDoctors)
            return demoDoctors(session, request);
        return answerTo(request, Data::StatusFailed, QStringLiteral("Ressurssi ei leitud"));
    }, XteeRelay::Use::Reads);

    // Here "id" is the binding's PR id, not the resource's. Only resources of the given clinic are
    // searched, so a binding at clinic 3 sent with clinicId 2 is answered with a failure and
    // stays.
    relay->addAction(30, [book](ServerSession *, const Data::Request &request) {
        const Data::OidId id = request.parameter(QStringLiteral("id")).value<Data::OidId>();
        const quint32 clinicId = request.parameter(QStringLiteral("clinicId")).toUInt();
        QMutexLocker lock(&book->m_mutex);
        for (const quint32 key : book->m_entries.keys()) {
            EtervisResourceBook::Entry entry = book->m_entries.value(key);
            if (entry.resource.clinicId() != clinicId)
                continue;
            for (int i = 0; i < entry.doctors.size(); ++i) {
                if (entry.doctors.at(i).doctorId() == id) {
                    // Removing inside the loop is sound because the function returns right after
                    // the insert, before `i` or the list of keys is used again.
                    entry.doctors.removeAt(i);
                    book->m_entries.insert(key, entry);
                    return answerTo(request);
                }
            }
        }
        return answerTo(request, Data::StatusFailed, QStringLiteral("Tervishoiutöötaja ei ole selle kliiniku ressursiga seotud"));
    }, XteeRelay::Use::Writes);
}

// Does nothing when the store is not new or clinic 2 already has a resource. The mutex is not held
// here, since resources, add and bind each lock it.
void seedDemoEtervisResources(DevServer &server)
{
    EtervisResourceBook *book = EtervisResourceBook::of(server);
    // Once per store: a store that saw the register's demo resources keeps what became of them.
    if (!book->m_newStore || !book->resources(2).isEmpty())
        return;
    book->m_newStore = false;
    // The batch lives until the function ends, so it spans all the writes below; it needs its
    // name, as an unnamed temporary would end at once.
    StoreBatch batch(server.store());
    const Data::OidId surgery = book->add(2, QStringLiteral("E450"), QStringLiteral("Suukirurg"), QStringLiteral("7201"),
                                          QStringLiteral("Hamba eemaldamine"), QStringLiteral("Kesklinna kabinet 2"));
    // This binding gives action 27 a resource to refuse, while the two added below have no doctors
    // and can be deleted at once.
    book->bind(surgery, 5, QStringLiteral("Tiina"), QStringLiteral("Lõhmus"));
    book->add(2, QStringLiteral("E440"), QStringLiteral("Ortodont"), QStringLiteral("7102"), QStringLiteral("Ortodontiline ravi"),
              QString());
    book->add(3, QStringLiteral("E440"), QStringLiteral("Ortodont"), QStringLiteral("7102"), QStringLiteral("Ortodontiline ravi"),
              QStringLiteral("Tartu kabinet"));
}
