/*
 * Serves three request types about mass messages: a preview that counts a target group and the SMS
 * parts it would take, a send that stores the message, and a list of the stored ones. The preview
 * reads the patients through targetGroup at each request and keeps nothing. The send and the list
 * share one MassMessageBook, kept alive by the shared pointer their handlers capture. The book is
 * attached to the store, and a new store seeded, before the handlers that use it are registered.
 */
#include "devserver/massmessages.h"

#include "data/records/rights.h"
#include "data/core/jsonfields.h"
#include "data/core/textutil.h"
#include "data/records/clinic.h"
#include "data/records/ipaccess.h"
#include "data/records/language.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/storedrecords.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

// The stored patients of the target group: none without a clinic; the age bounds when given.
QList<Data::Patient> targetGroup(DevServer &server, const Data::MassMessage &message)
{
    QList<Data::Patient> group;
    const QVariantMap parameters = message.parameters();
    // The clinics only decide whether there is a group at all; which clinics are listed does not
    // narrow the patients.
    if (parameters.value(QStringLiteral("target_clinics")).value<Data::ClinicIdList>().isEmpty())
        return group;
    // A missing bound reads as 0, which the age check below takes as no bound.
    const int minAge = parameters.value(QStringLiteral("target_age_min")).toInt();
    const int maxAge = parameters.value(QStringLiteral("target_age_max")).toInt();
    const QDate today = server.now().date();
    int misses = 0;
    // Ids are tried upwards from 1 and the search ends after 50 misses in a row. If the last
    // patient has id 120, ids 121 to 170 are still tried. A gap of 49 ids is bridged, because each
    // hit sets the count back to 0.
    for (quint32 id = 1; misses < 50; ++id) {
        const Data::Patient patient = storedPatient(*server.store(), id);
        if (patient.id() == 0) {
            ++misses;
            continue;
        }
        misses = 0;
        const int age = Data::Patient::ageOf(patient.birthDate(), today);
        // Both bounds are inclusive: with 18 and 65 the ages 18 and 65 stay in, 17 and 66 drop
        // out.
        if ((minAge && age < minAge) || (maxAge && age > maxAge))
            continue;
        group << patient;
    }
    return group;
}

Data::MassMessage demoMassMessage(quint32 id, quint32 by, const QDateTime &created, const QString &text)
{
    Data::MassMessage message;
    message.fromJson(QJsonObject{{QStringLiteral("id"), qint64(id)},
                                 {QStringLiteral("cBy"), qint64(by)},
                                 {QStringLiteral("cTime"), Data::toJsonValue(created)},
                                 {QStringLiteral("text"), QJsonObject{{QStringLiteral("0"), text}}}});
    return message;
}

// What was sent stays listed after a restart; the two demo messages go into a new store once.
struct MassMessageBook
{
    StoredMap<quint32, Data::MassMessage> sent;
    StoredCounter ids;

    explicit MassMessageBook(DevServer &server)
    {
        Store *store = server.store();
        const bool fresh = sent.attach(store, QStringLiteral("massMessages"));
        // Attached before the early return, since the send handler takes ids from it in an old
        // store too. The demo messages use the fixed ids 1 and 2 instead.
        ids.attach(store, QStringLiteral("massMessageIds"), 100);
        if (!fresh)
            return;
        const QDate today = server.now().date();
        StoreBatch batch(store);
        sent.insert(1, demoMassMessage(1, 2, QDateTime(today.addDays(-30), QTime(9, 0)), QStringLiteral("Kliinik on suletud 24.12.")));
        sent.insert(2, demoMassMessage(2, 1, QDateTime(today.addDays(-3), QTime(14, 30)), QStringLiteral("Uued vastuvõtuajad")));
    }
};

} // namespace

void installMassMessages(DevServer &server)
{
    DevServer *self = &server;
    auto book = std::make_shared<MassMessageBook>(server);
    server.setHandler(Data::MassMessagePreviewType, [self](ServerSession *session, const Data::Request &request) {
        const auto message = request.parameter(QStringLiteral("data")).value<Data::MassMessage>();
        const QList<Data::Patient> group = targetGroup(*self, message);
        Data::LanguageMapToInt counts;
        QHash<int, Data::Patient> firstOf;
        for (const Data::Patient &patient : group) {
            // The language number is held within 0 to 4, so a patient with 7 is counted under 4.
            const Data::Language language = Data::Language(qBound(0, int(patient.language()), 4));
            counts[language] += 1;
            // The group is in ascending id order, so this keeps the patient with the lowest id per
            // language.
            if (!firstOf.contains(language))
                firstOf.insert(language, patient);
        }
        Data::LanguageMap texts;
        int messages = 0;
        const Data::LanguageMap written = message.text();
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            // A text without patients, or patients without a text, add no messages, so smsCount
            // can be 0 while patientCount is not.
            if (it.value().isEmpty() || !counts.contains(it.key()))
                continue;
            const Data::Patient first = firstOf.value(it.key());
            QString text = it.value();
            text.replace(QLatin1String("{pfirst}"), first.firstName());
            text.replace(QLatin1String("{plast}"), first.lastName());
            text.replace(QLatin1String("{kp}"), self->now().date().toString(QStringLiteral("dd.MM")));
            texts.insert(it.key(), text);
            // Parts are counted on the text as filled for the first patient: 12 patients and a
            // text of 2 parts add 24.
            messages += counts.value(it.key()) * Data::smsPartCount(text);
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("patientCount"), group.size());
        response.setParameter(QStringLiteral("languageCounts"), QVariant::fromValue(counts));
        response.setParameter(QStringLiteral("smsCount"), messages);
        response.setParameter(QStringLiteral("text"), QVariant::fromValue(texts));
        self->answer(session, response);
    }, DevServer::Access::reads());
    server.setHandler(Data::MassMessageType, [self, book](ServerSession *session, const Data::Request &request) {
        const Data::User user = session->user();
        // Mass messages are the reception's and the management's to send.
        if (!Data::Rights::maySendMassMessages(Data::Rights::writerOf(user)) || request.action() != Data::AddAction) {
            self->answer(session, refusal(request, QStringLiteral("Massipostitus pole lubatud")));
            return;
        }
        const QVariant data = request.parameter(QStringLiteral("data"));
        if (data.userType() != qMetaTypeId<Data::MassMessage>()) {
            self->answer(session, refusal(request, QStringLiteral("Massisõnumi andmed puuduvad")));
            return;
        }
        const auto message = data.value<Data::MassMessage>();
        // A message says something, in at least one language.
        const Data::LanguageMap texts = message.text();
        // none_of is also true for an empty map, so a message with no language at all is refused
        // like one of blanks only.
        if (std::none_of(texts.cbegin(), texts.cend(), [](const QString &text) { return !text.trimmed().isEmpty(); })) {
            self->answer(session, refusal(request, QStringLiteral("Massisõnumil puudub tekst")));
            return;
        }
        // The client's record is taken over as JSON and then its id, author and time are
        // overwritten, so what the client sent in those three fields does not count.
        QJsonObject stored = message.toJson().toObject();
        stored.insert(QStringLiteral("id"), qint64(book->ids.take()));
        stored.insert(QStringLiteral("cBy"), qint64(user.id()));
        stored.insert(QStringLiteral("cTime"), Data::toJsonValue(self->now()));
        Data::MassMessage queued;
        queued.fromJson(stored);
        book->sent.insert(quint32(queued.id()), queued);
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(queued));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::MassMessage>());
    server.setHandler(Data::MassMessageListType, [self, book](ServerSession *session, const Data::Request &request) {
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(Data::MassMessageList(book->sent.values())));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
