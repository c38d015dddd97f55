/*
 * Answers Health Fund, e-booking and Mobile-ID requests from the demo's own data. Features
 * register actions by number and services by list name in one relay per server; an unsigned
 * request runs one at once, a signed one first gets a challenge and reaches its service when the
 * signature verifies. A person's kind of answer follows from the stored patient's id, so it
 * repeats from one query to the next. The relay keeps challenges and signings by session, and
 * benefit answers by personal code for a later listing. installXtee wraps the Mobile-ID handler
 * already set, so the login's must be installed before it.
 */
#include "devserver/xtee.h"

#include "data/core/personalcode.h"
#include "data/records/etervis.h"
#include "data/records/healthfund.h"
#include "data/records/patient.h"
#include "data/stream/requesttype.h"
#include "devserver/patients.h"
#include "devserver/server.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>

#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// The digest's length alone names its algorithm, so callers pass no algorithm. Any other length
// gives null, which signing, verifying and the start of a Mobile-ID signing all treat as a
// refusal.
const EVP_MD *digestKind(int size)
{
    switch (size) {
    case 20: return EVP_sha1();
    case 32: return EVP_sha256();
    case 48: return EVP_sha384();
    case 64: return EVP_sha512();
    default: return nullptr;
    }
}

// ID cards give EC signatures as r and s side by side; OpenSSL reads DER.
QByteArray ecdsaDer(const QByteArray &raw)
{
    // Bytes that cannot be split into two equal halves are handed back unchanged, and the
    // verification that follows judges them.
    if (raw.isEmpty() || raw.size() % 2 != 0)
        return raw;
    // Both numbers have the same width, padded with leading zeros: 96 bytes are a 48-byte r
    // followed by a 48-byte s.
    const int half = raw.size() / 2;
    ECDSA_SIG *sig = ECDSA_SIG_new();
    BIGNUM *r = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()), half, nullptr);
    BIGNUM *s = BN_bin2bn(reinterpret_cast<const unsigned char *>(raw.constData()) + half, half, nullptr);
    // The signature object takes over r and s here, so they must not be freed separately; freeing
    // sig below frees them too.
    ECDSA_SIG_set0(sig, r, s);
    unsigned char *der = nullptr;
    // With der null, OpenSSL allocates the buffer itself. The bytes are copied into the result
    // before OPENSSL_free releases it, and a failed encoding gives an empty array.
    const int length = i2d_ECDSA_SIG(sig, &der);
    QByteArray result = length > 0 ? QByteArray(reinterpret_cast<const char *>(der), length) : QByteArray();
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return result;
}

// A person's answer of the demo Fund: who the stand-in knows, and how each one answers.
struct Person
{
    // An id of 0 means the store knows nobody by the personal code.
    Data::Patient patient;
    int variant = 0; // 0 usual; 1 a fault; 2 "response" only; 4 no right to the benefit; 5 free care
};

// The Fund names the benefit by its rate text, which is what the picker's share rule reads:
// the higher rate for those born before 1962, the usual one for everyone else.
QString benefitRate(bool pensioner)
{
    return pensioner ? QStringLiteral("KORGE") : QStringLiteral("TAVA");
}

// Writes the Fund's XML for one person and service. The variant picks the shape of the answer, the
// service the sum left, the year of birth the rate, and the given year the period's first and last
// day.
QByteArray benefitContent(const Person &person, const QString &list, int year)
{
    const bool prosthetics = list == QLatin1String("HKj22kProt");
    const bool pensioner = person.patient.birthDate().isValid() && person.patient.birthDate().year() < 1962;
    const QString rate = benefitRate(pensioner);
    // benefit keeps the same two sums for the later listing, so a change here must be made there
    // as well.
    const QString remainder = prosthetics ? QStringLiteral("260.00") : QStringLiteral("40.00");
    // Both %1 take the one year: 2024 gives 2024-01-01 to 2024-12-31.
    const QString period = QStringLiteral("<alg_limit_periood>%1-01-01</alg_limit_periood>"
                                          "<lopp_limit_periood>%1-12-31</lopp_limit_periood>")
                               .arg(year);
    switch (person.variant) {
    case 1:
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha><faultCode>998</faultCode>"
               "<faultString>Isikul puudub ravikindlustus</faultString></keha></Body></Envelope>";
    // The same facts as the usual answer, but directly under "response" with no "keha", so a
    // reader has to accept both shapes.
    case 2:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><response>"
                              "<oigus_hyvitisele>true</oigus_hyvitisele><hyv_maar_kood>%1</hyv_maar_kood>"
                              "<jaak_summa>%2</jaak_summa>%3</response></Body></Envelope>")
            .arg(rate, remainder, period)
            .toUtf8();
    case 4:
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha>"
               "<oigus_hyvitisele>false</oigus_hyvitisele><jaak_summa>0.00</jaak_summa></keha></Body></Envelope>";
    // Free care covers treatment alone. For prosthetics the break leads to the usual answer below,
    // with 260.00 left and the rate by year of birth.
    case 5:
        // Dental care the Fund pays in full: no remainder to spend, the rate says so.
        if (prosthetics)
            break;
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha>"
                              "<oigus_hyvitisele>true</oigus_hyvitisele><hyv_maar_kood>TASUTA</hyv_maar_kood>"
                              "<jaak_summa>0.00</jaak_summa>%1</keha></Body></Envelope>")
            .arg(period)
            .toUtf8();
    default:
        break;
    }
    // The three texts go in with one call to arg, so a percent sign inside one of them is not
    // taken for another placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha>"
                          "<oigus_hyvitisele>true</oigus_hyvitisele><hyv_maar_kood>%1</hyv_maar_kood>"
                          "<jaak_summa>%2</jaak_summa>%3</keha></Body></Envelope>")
        .arg(rate, remainder, period)
        .toUtf8();
}

// Builds a resource through its JSON reader, as if it had come over the wire. The company's name
// also picks the register code: one that starts with "Demo" gets the first code, any other the
// second. City and street line serve both the company and the location.
Data::EtervisResource resource(const QString &ext, const QString &name, const QString &company,
                               const QString &location, const QString &city, const QString &line)
{
    Data::EtervisResource r;
    r.fromJson(QJsonObject{
        {QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.6.2.3.9")},
                                           {QStringLiteral("ext"), ext}}},
        {QStringLiteral("name"), name},
        {QStringLiteral("companyName"), company},
        // The provider as a digital referral names it: register code, seat and the resource's speciality.
        {QStringLiteral("companyCode"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.4")},
                                                    {QStringLiteral("ext"), company.startsWith(QStringLiteral("Demo"))
                                                                                ? QStringLiteral("10000001")
                                                                                : QStringLiteral("90000003")}}},
        {QStringLiteral("companyAddress"), QJsonObject{{QStringLiteral("city"), city}, {QStringLiteral("line"), line}}},
        {QStringLiteral("specialityCode"), QStringLiteral("D01")},
        {QStringLiteral("specialityName"), QStringLiteral("Hambaarst")},
        {QStringLiteral("locationName"), location},
        {QStringLiteral("locationAddress"),
         QJsonObject{{QStringLiteral("county"), QStringLiteral("Harju maakond")}, {QStringLiteral("city"), city},
                     {QStringLiteral("line"), line}}},
    });
    return r;
}

// The ext is used twice, as the id and as the licence. The first name may be empty, which the
// third doctor of action 29 makes use of.
Data::EtervisResourceDoctor practitioner(const QString &ext, const QString &first, const QString &last)
{
    Data::EtervisResourceDoctor doctor;
    doctor.fromJson(QJsonObject{
        {QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9")},
                                           {QStringLiteral("ext"), ext}}},
        {QStringLiteral("firstName"), first},
        {QStringLiteral("lastName"), last},
        {QStringLiteral("licence"), ext},
    });
    return doctor;
}

// A failed answer carries its text as the data, not as a parameter.
Data::Response xteeFailure(const Data::Request &request, const QString &text)
{
    Data::Response response = answerTo(request, Data::StatusFailed);
    response.setData(text);
    return response;
}

} // namespace

// The relay's state and the work behind its request types. The handlers of installXtee hold a bare
// pointer to it, and it is deleted with the relay, which is the server's child.
struct XteeRelay::Private
{
    DevServer &server;
    QHash<int, Answer> actions;
    // By the "list" parameter of the request.
    QHash<QString, Content> services;
    // The actions and services that write, with what a user with no level is told.
    QHash<int, QString> writingActions;
    // Services have no refusal text of their own, so a set is enough; access gives the general
    // one.
    QSet<QString> writingServices;
    // PEM text, empty until setPersonKey accepts a key; until then no Mobile-ID signing can start.
    QByteArray personKey;
    QHash<int, QByteArray> challenges; // by session: the challenge of its last first pass
    struct MobileSigning
    {
        QByteArray hash;
        // How many more status requests are answered "RUNNING" before the signing completes.
        int pollsLeft = 0;
    };
    QHash<int, MobileSigning> mobile; // by session
    // The benefit answers the Fund gave, by personal code: "checkTime|serviceCode" to
    // "limit|amountType|start|end".
    QHash<QByteArray, QMap<QString, QString>> benefits;

    explicit Private(DevServer &s) : server(s) {}

    // Finds the patient and derives the variant from the id's remainder by 9. Id 12 leaves 3 and
    // gets the fault, id 13 leaves 4 and gets "response", id 15 leaves 6 and has no right, id 17
    // leaves 8 and gets free care. Other remainders, and a code nobody has, give the usual answer.
    Person person(const QByteArray &code) const
    {
        Person found;
        found.patient = storedPatientByCode(*server.store(), code);
        const quint32 id = found.patient.id();
        // Every answer is one the Fund gives and the client reads: the demo's people differ in
        // what it says, never in whether it can be read.
        found.variant = id == 0 ? 0 : id % 9 == 3 ? 1 : id % 9 == 4 ? 2 : id % 9 == 6 ? 4 : id % 9 == 8 ? 5 : 0;
        return found;
    }

    // The person a query is about: "ssid", or the "ssid" of its "map".
    static QByteArray ssidOf(const Data::Request &request)
    {
        // The direct parameter wins; the map is consulted when it is missing or empty. Both
        // missing give an empty code.
        QByteArray code = request.parameter(QStringLiteral("ssid")).toByteArray();
        if (code.isEmpty())
            code = request.parameter(QStringLiteral("map")).toMap().value(QStringLiteral("ssid")).toByteArray();
        return code;
    }

    // Returns the XML for the person and, as a side effect, keeps the answer in benefits, which
    // the HKProteesListType handler lists. Calling it twice can therefore leave two entries.
    QByteArray benefit(const Data::Request &request, const QString &list)
    {
        const QByteArray code = ssidOf(request);
        const Person who = person(code);
        // The Fund's year and the moment the answer is kept by are the server's, as a client reads
        // the kept answers' age against the server's time.
        const QDateTime now = server.now();
        const int year = now.date().year();
        const QByteArray content = benefitContent(who, list, year);
        // A fault (1) and a missing right (4) are returned to the asker but not kept, as they
        // carry no limit to list later.
        if (who.variant == 0 || who.variant == 2 || who.variant == 5) {
            const QString serviceCode = list == QLatin1String("HKj22kProt") ? QStringLiteral("HKj22kProt")
                                                                             : QStringLiteral("HKj22kRavi");
            const bool pensioner = who.patient.birthDate().isValid() && who.patient.birthDate().year() < 1962;
            // Must match benefitContent: free care counts for treatment and not for prosthetics,
            // or the kept answer would contradict the one just sent.
            const bool free = who.variant == 5 && serviceCode == QLatin1String("HKj22kRavi");
            // The time comes first in the key, so the map sorts by moment. Two answers for one
            // service within the same second share a key and the later replaces the earlier. Free
            // care in 2024 is kept as "0.00|TASUTA|2024-01-01|2024-12-31".
            benefits[code].insert(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                      + QLatin1Char('|') + serviceCode,
                                  QStringLiteral("%1|%2|%3-01-01|%3-12-31")
                                      .arg(free ? QStringLiteral("0.00")
                                           : serviceCode == QLatin1String("HKj22kProt") ? QStringLiteral("260.00")
                                                                                        : QStringLiteral("40.00"),
                                           free ? QStringLiteral("TASUTA") : benefitRate(pensioner))
                                      .arg(year));
        }
        return content;
    }

    // Runs the service registered under the name and returns its content with the name, so the
    // client can tell which service answered.
    Data::Response fundAnswer(const Data::Request &request, const QString &list)
    {
        // A name nobody registered gives an empty function, which must be tested before the call.
        const Content content = services.value(list);
        if (!content)
            return xteeFailure(request, QStringLiteral("Tundmatu teenus: %1").arg(list));
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("content"), content(request));
        response.setParameter(QStringLiteral("list"), list);
        return response;
    }

    // A registered action goes first and "list" is then ignored. A missing or unreadable action
    // counts as 0, so unless somebody registers 0 the request falls through to its service.
    Data::Response unsigned94(ServerSession *session, const Data::Request &request)
    {
        const int action = request.parameter(QStringLiteral("action")).toInt();
        if (const Answer answer = actions.value(action))
            return answer(session, request);
        return fundAnswer(request, request.parameter(QStringLiteral("list")).toString());
    }

    // Serves both passes of a signed query. The first hands out a random challenge, the second
    // (action 2) brings its signature and gets the service's answer. The session's id ties the two
    // together.
    Data::Response signed90(ServerSession *session, const Data::Request &request)
    {
        const int action = request.parameter(QStringLiteral("action")).toInt();
        const QString list = request.parameter(QStringLiteral("list")).toString();
        const QByteArray certificate = request.parameter(QStringLiteral("cert")).toByteArray();
        // Asked of both passes, so a client without a certificate fails before it is given
        // anything to sign.
        if (certificate.isEmpty())
            return xteeFailure(request, QStringLiteral("Allkirjastaja sertifikaat puudub"));
        if (action != 2) {
            // Twenty bytes are the five 32-bit words filled below, and also the length digestKind
            // takes for SHA-1. Another length would need both the count and digestKind to agree.
            QByteArray challenge(20, '\0');
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(challenge.data()), 5);
            // A new first pass replaces the session's earlier challenge, so a signature of the
            // older one no longer fits.
            challenges.insert(session->id(), challenge);
            Data::Response response = answerTo(request);
            response.setData(challenge.toBase64());
            return response;
        }
        // Taken out, not just read: one challenge allows one attempt, and after a wrong signature
        // the client must start again with the first pass.
        const QByteArray challenge = challenges.take(session->id());
        const QByteArray signature = QByteArray::fromBase64(request.parameter(QStringLiteral("value")).toByteArray());
        // An empty challenge means there was no first pass in this session, or it is already used
        // up.
        if (challenge.isEmpty() || !verifyDigestSignature(certificate, challenge, signature))
            return xteeFailure(request, QStringLiteral("Allkiri ei ole kehtiv"));
        return fundAnswer(request, list);
    }

    // Mobile-ID signing of a Fund challenge; anything else goes to the login's handler.
    Data::Response mobileSign(ServerSession *session, const Data::Request &request, const XteeRelay &relay)
    {
        const QString action = request.parameter(QStringLiteral("action")).toString();
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("action"), action);
        if (action == QLatin1String("MobileSignHash")) {
            const QByteArray hash = request.parameter(QStringLiteral("hash")).toByteArray();
            // The hash must have a length digestKind knows, and a key must be set. Refusing here
            // spares the client from polling for a signature that could not be made.
            if (!digestKind(hash.size()) || personKey.isEmpty())
                return xteeFailure(request, QStringLiteral("Mobiil-ID allkirjastamine ei ole võimalik"));
            // Starting again replaces the session's unfinished signing and sets the polls anew.
            mobile.insert(session->id(), {hash, relay.runningPolls});
            response.setData(QVariantMap{{QStringLiteral("code"), relay.controlCode}});
            return response;
        }
        // From here on the request asks for the status of a signing begun earlier in the same
        // session.
        auto it = mobile.find(session->id());
        if (it == mobile.end())
            return xteeFailure(request, QStringLiteral("Mobiil-ID allkirjastamist ei ole alustatud"));
        // The count is compared before it is lowered: with runningPolls 2 the first two requests
        // get "RUNNING" and the third the result; with 0 the first one gets it.
        if (it->pollsLeft-- > 0) {
            response.setData(QVariantMap{{QStringLiteral("data"), QVariantMap{{QStringLiteral("state"), QStringLiteral("RUNNING")}}}});
            return response;
        }
        // Copied before the erase, which makes the iterator invalid. Once erased, a further status
        // request is told that no signing was started.
        const QByteArray hash = it->hash;
        mobile.erase(it);
        QVariantMap data{{QStringLiteral("state"), QStringLiteral("COMPLETE")},
                         {QStringLiteral("result"), relay.mobileSignResult}};
        // Any other result is also reported as "COMPLETE", but without a signature, so the client
        // has to read "result" and not the state alone.
        if (relay.mobileSignResult == QLatin1String("OK"))
            data.insert(QStringLiteral("signature"),
                        QVariantMap{{QStringLiteral("value"), signDigest(personKey, hash).toBase64()}});
        response.setData(QVariantMap{{QStringLiteral("data"), data}});
        return response;
    }
};

XteeRelay::XteeRelay(DevServer &server) : QObject(&server), d(new Private(server))
{
    // The name under which of() finds the relay again; without it each call would create another
    // one with its own empty registrations.
    setObjectName(QStringLiteral("xtee"));
    // The pointer is copied into the lambda because the relay's own members are already gone when
    // QObject emits destroyed.
    connect(this, &QObject::destroyed, [p = d] { delete p; });
}

// Gives the server's one relay and makes it on first use, so features may register in it in any
// order. The server owns it as its parent, and the caller must not delete it.
XteeRelay *XteeRelay::of(DevServer &server)
{
    if (auto *existing = server.findChild<XteeRelay *>(QStringLiteral("xtee"), Qt::FindDirectChildrenOnly))
        return existing;
    return new XteeRelay(server);
}

void XteeRelay::addAction(int action, const Answer &answer, Use use, const QString &refusal)
{
    // A second registration under the same number replaces the handler.
    d->actions.insert(action, answer);
    // Adding a writing action again without a text keeps the refusal given before; a new text
    // replaces it. An action once marked as writing stays marked, even when added again as
    // reading.
    if (use == Use::Writes && (!d->writingActions.contains(action) || !refusal.isEmpty()))
        d->writingActions.insert(action, refusal);
}

XteeRelay::Answer XteeRelay::action(int action) const
{
    // An empty function when nobody registered the number, so test it before calling.
    return d->actions.value(action);
}

void XteeRelay::addService(const QString &list, const Content &content, Use use)
{
    // The last registration of a name wins, but a mark as writing stays.
    d->services.insert(list, content);
    if (use == Use::Writes)
        d->writingServices.insert(list);
}

HandlerAccess XteeRelay::access(bool byAction) const
{
    // Read at each request: features add their actions after request 94 is registered.
    Private *p = d;
    // Gives the registered action a request asks for, or -1 when its "list" decides instead. An
    // unregistered number also gives -1, in step with unsigned94, which then runs the service.
    const auto action = [p, byAction](const Data::Request &request) {
        const QVariant value = request.parameter(QStringLiteral("action"));
        return byAction && value.isValid() && p->actions.contains(value.toInt()) ? value.toInt() : -1;
    };
    return HandlerAccess::writesWhen(
               [p, action](const Data::Request &request) {
                   const int asked = action(request);
                   // With an action found the list is not looked at, since the service it names
                   // would not run.
                   if (asked >= 0)
                       return p->writingActions.contains(asked);
                   return p->writingServices.contains(request.parameter(QStringLiteral("list")).toString());
               },
               [p, byAction] {
                   // One bare request for each writing action and service, carrying just the
                   // parameter the check above reads. When actions do not count, they are left out
                   // here too, so the list and the check agree.
                   QList<Data::Request> requests;
                   if (byAction) {
                       for (auto it = p->writingActions.cbegin(); it != p->writingActions.cend(); ++it) {
                           Data::Request request;
                           request.setParameter(QStringLiteral("action"), it.key());
                           requests << request;
                       }
                   }
                   for (const QString &list : qAsConst(p->writingServices)) {
                       Data::Request request;
                       request.setParameter(QStringLiteral("list"), list);
                       requests << request;
                   }
                   return requests;
               })
        .refusedAs([p, action](const Data::Request &request) {
            // An action added without a text, and a request judged by its service, get the general
            // refusal.
            const QString text = p->writingActions.value(action(request));
            return answerTo(request, Data::StatusFailed, text.isEmpty() ? QStringLiteral("Puuduvad õigused") : text);
        });
}

bool XteeRelay::setPersonKey(const QByteArray &pem)
{
    // A trial signature over 32 bytes shows that the key can be read and can sign. A key that
    // fails leaves the earlier one in place.
    if (signDigest(pem, QByteArray(32, '\x01')).isEmpty())
        return false;
    d->personKey = pem;
    return true;
}

// Registers the built-in actions and services, then sets the handlers of the request types. More
// can be added afterwards, as the handlers look them up at each request.
void installXtee(DevServer &server)
{
    XteeRelay *relay = XteeRelay::of(server);
    XteeRelay::Private *d = relay->d;
    DevServer *self = &server;

    // Insured status, per demo person.
    relay->addAction(37, [d](ServerSession *, const Data::Request &request) {
        const QByteArray code = XteeRelay::Private::ssidOf(request);
        // A malformed code is refused before the store is asked. A well-formed code nobody has is
        // no failure and is answered as not insured.
        if (!Data::isValidPersonalCode(QString::fromLatin1(code)))
            return xteeFailure(request, QStringLiteral("Vigane isikukood"));
        const Person who = d->person(code);
        Data::Injured injured;
        injured.setSsid(code);
        // A person the store does not know gets just the code and the status, without name,
        // department or pension fields.
        if (who.patient.id() == 0) {
            injured.setStatus(QStringLiteral("Ei kehti"));
        } else {
            injured.setFirstName(who.patient.firstName().toUpper());
            injured.setLastName(who.patient.lastName().toUpper());
            // Variant 1 is also the person whose benefit query gives the fault about missing
            // insurance, so the two answers agree.
            injured.setStatus(who.variant == 1 ? QStringLiteral("Ei kehti") : QStringLiteral("Kehtib"));
            // The insurer's department, as the code table appInsRegions names it.
            if (who.variant != 1)
                injured.setHk(who.patient.id() % 2 ? "1" : "2");
            // The same year of birth as in benefitContent, so the pensioner here is the one who
            // gets the higher rate there.
            const bool pensioner = who.patient.birthDate().isValid() && who.patient.birthDate().year() < 1962;
            injured.setPensioner(pensioner ? "Jah" : "Ei");
            injured.setTvlPensioner("Ei");
            injured.setTvl(pensioner ? "Ei" : "Jah");
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(injured));
        return response;
    }, XteeRelay::Use::Reads);
    // The dental benefit rate, unsigned.
    relay->addAction(33, [d](ServerSession *, const Data::Request &request) {
        // Calls benefit directly and so keeps the answer as the service does. A different function
        // registered later under the service's name does not change this action.
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("content"), d->benefit(request, QStringLiteral("HKj22kRavi")));
        response.setParameter(QStringLiteral("list"), QStringLiteral("HKj22kRavi"));
        return response;
    }, XteeRelay::Use::Reads);
    // The e-booking resources of a service, and the doctors of a resource.
    relay->addAction(26, [](ServerSession *, const Data::Request &request) {
        const QVariantList services = request.parameter(QStringLiteral("services")).toList();
        // The first service in the list counts and any others are ignored. An empty list gives an
        // empty code and the refusal below.
        const QString code = services.value(0).toHash().value(QStringLiteral("code")).toString();
        if (code.isEmpty())
            return xteeFailure(request, QStringLiteral("Teenus on valimata"));
        // The service's code is part of each resource's id, so the resources of two services
        // differ. The second has no location name and the third belongs to another company, which
        // gives it the other register code.
        Data::EtervisResourceList resources{
            resource(QStringLiteral("R1-") + code, QStringLiteral("Hambaravi vastuvõtt"), QStringLiteral("Demo Hambakliinik OÜ"),
                     QStringLiteral("Kesklinna kabinet"), QStringLiteral("Tallinn"), QStringLiteral("Pärnu mnt 22")),
            resource(QStringLiteral("R2-") + code, QStringLiteral("Suuhügieen"), QStringLiteral("Demo Hambakliinik OÜ"),
                     QString(), QStringLiteral("Tartu"), QStringLiteral("Riia 15")),
            resource(QStringLiteral("R3-") + code, QStringLiteral("Ortodontia"), QStringLiteral("Ülemiste Hambaravi"),
                     QStringLiteral("Ülemiste kabinet"), QStringLiteral("Tallinn"), QStringLiteral("Suur-Sõjamäe 4")),
        };
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(resources));
        return response;
    }, XteeRelay::Use::Reads);
    relay->addAction(29, [](ServerSession *, const Data::Request &request) {
        const Data::OidId id = request.parameter(QStringLiteral("id")).value<Data::OidId>();
        if (id.isEmpty())
            return xteeFailure(request, QStringLiteral("Ressurss on valimata"));
        Data::Response response = answerTo(request);
        // The same three doctors for whichever resource is asked; the last has no first name, so
        // the client must cope with a surname alone.
        response.setData(QVariant::fromValue(Data::EtervisResourceDoctorList{
            practitioner(QStringLiteral("D100"), QStringLiteral("Mari"), QStringLiteral("Maasikas")),
            practitioner(QStringLiteral("D101"), QStringLiteral("Jaan"), QStringLiteral("Tamm")),
            practitioner(QStringLiteral("D102"), QString(), QStringLiteral("Õunapuu")),
        }));
        return response;
    }, XteeRelay::Use::Reads);

    // Both functions also keep the answer through benefit, so reading one of these services adds
    // to what the later listing returns.
    const XteeRelay::Content benefitRavi = [d](const Data::Request &r) { return d->benefit(r, QStringLiteral("HKj22kRavi")); };
    const XteeRelay::Content benefitProt = [d](const Data::Request &r) { return d->benefit(r, QStringLiteral("HKj22kProt")); };
    relay->addService(QStringLiteral("HKj22kRavi"), benefitRavi, XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("HKj22kProt"), benefitProt, XteeRelay::Use::Reads);
    // Makes a service that sends the request's "data" back as JSON inside the given element. The
    // returned function keeps only the pointer, so the name must outlive it, as a string literal
    // does.
    const auto listed = [](const char *element) {
        return [element](const Data::Request &request) {
            const QJsonObject asked = QJsonObject::fromVariantMap(request.parameter(QStringLiteral("data")).toMap());
            // Escaping keeps quotes and angle brackets of the JSON from breaking the XML: {"a":1}
            // under "leping" becomes <leping>{&quot;a&quot;:1}</leping>.
            return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha><%1>%2</%1></keha>"
                                  "</Body></Envelope>")
                .arg(QLatin1String(element),
                     QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact)).toHtmlEscaped())
                .toUtf8();
        };
    };
    relay->addService(QStringLiteral("rta_leping"), listed("leping"), XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("rta_koondarve"), listed("koondarved"), XteeRelay::Use::Reads);
    relay->addService(QStringLiteral("HKorder"), listed("tellimus"), XteeRelay::Use::Reads);

    // Mobile-ID is asked before login too (the dispatcher lets the type through); its signing steps
    // are a signed-in user's only.
    const auto signedIn = [self](ServerSession *session, const Data::Request &request) {
        // A session without a signed-in user has user id 0. The refusal is sent from here, so on
        // false the caller just stops.
        if (session->user().id() != 0)
            return true;
        self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
        return false;
    };
    server.setHandler(Data::XteeType, [self, d](ServerSession *session, const Data::Request &request) {
        self->answer(session, d->unsigned94(session, request));
    }, relay->access(true));
    // Judged by the service alone: in this type "action" is the number of the pass, and reading it
    // as a registered action would apply that action's rule.
    server.setHandler(Data::MISPType, [self, d](ServerSession *session, const Data::Request &request) {
        self->answer(session, d->signed90(session, request));
    }, relay->access(false));
    // The handler set so far is taken before it is replaced below, so the login steps of Mobile-ID
    // keep working through it.
    const DevServer::Handler login = server.takeOver(Data::MobileType);
    server.setHandler(Data::MobileType, [self, d, relay, login, signedIn](ServerSession *session,
                                                                         const Data::Request &request) {
        const QString action = request.parameter(QStringLiteral("action")).toString();
        // Two actions belong to signing. Others go to the earlier handler without a check for a
        // user, since a login has none yet; if no handler was there, they are refused as unknown.
        if (action != QLatin1String("MobileSignHash") && action != QLatin1String("GetMobileSignHashStatus")) {
            if (login)
                login(session, request);
            else
                self->answer(session, xteeFailure(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
        if (signedIn(session, request))
            self->answer(session, d->mobileSign(session, request, *relay));
    }, DevServer::Access::reads() | server.accessOf(Data::MobileType));

    // The visit-fee cap: a figure, none, a negative one, none given, a text.
    server.setHandler(Data::VisitFeeQuery, [self](ServerSession *session, const Data::Request &request) {
        const QByteArray code = request.parameter(QStringLiteral("patientCode")).toString().toLatin1();
        const Data::Patient patient = storedPatientByCode(*self->store(), code);
        Data::Response response = answerTo(request);
        // The patient's id picks the case: 6 leaves 1 and gets 5, 7 leaves 2 and gets 0, 8 leaves
        // 3 and gets -5, 9 leaves 4 and gets no figure, 10 leaves 0 and gets the text.
        switch (patient.id() % 5) {
        case 1: response.setParameter(QStringLiteral("maxFee"), 5); break;
        case 2: response.setParameter(QStringLiteral("maxFee"), 0); break;
        case 3: response.setParameter(QStringLiteral("maxFee"), -5); break;
        case 4: break;
        default:
            // A code nobody has also leaves 0, and is answered without a figure, as in case 4.
            if (patient.id() != 0)
                response.setParameter(QStringLiteral("maxFee"), QStringLiteral("puudub"));
        }
        self->answer(session, response);
    }, DevServer::Access::reads());
    // The benefit answers the Fund gave for a person.
    server.setHandler(Data::HKProteesListType, [self, d](ServerSession *session, const Data::Request &request) {
        // Looks up the code exactly as sent; one without kept answers gives an empty text and not
        // a failure.
        const QMap<QString, QString> kept = d->benefits.value(request.parameter(QStringLiteral("ssid")).toByteArray());
        QUrlQuery query;
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
            query.addQueryItem(it.key(), it.value());
        Data::Response response = answerTo(request);
        // Encoded fully, so the space inside the check time and the separators survive as one
        // query string, in order of time.
        response.setData(query.toString(QUrl::FullyEncoded).toUtf8());
        self->answer(session, response);
    }, DevServer::Access::reads());
}

// Signs a finished digest, which is not hashed again. An unreadable key, an unknown digest length
// or any failing step gives an empty array, and setPersonKey relies on that.
QByteArray signDigest(const QByteArray &keyPem, const QByteArray &digest)
{
    const EVP_MD *md = digestKind(digest.size());
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyPem.constData(), int(keyPem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                           EVP_PKEY_free);
    if (!key || !md)
        return QByteArray();
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0)
        return QByteArray();
    // RSA needs the padding and the algorithm, which PKCS #1 writes into the signature. Keys of
    // other kinds skip this and sign the digest as it is.
    if (EVP_PKEY_base_id(key.get()) == EVP_PKEY_RSA
        && (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
            || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) <= 0))
        return QByteArray();
    size_t length = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(digest.constData());
    // The first call, with no buffer, asks for the greatest length; the second writes the
    // signature and sets the length really used.
    if (EVP_PKEY_sign(ctx.get(), nullptr, &length, in, size_t(digest.size())) <= 0)
        return QByteArray();
    QByteArray signature(int(length), '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, in,
                      size_t(digest.size()))
        <= 0)
        return QByteArray();
    // An EC signature in DER may be shorter than that greatest length, and left-over zero bytes
    // would not belong to it.
    signature.resize(int(length));
    return signature;
}

// Tells whether the signature over the digest was made with the key of the given certificate.
// Unreadable input and a wrong signature both give false, so the caller cannot tell them apart.
bool verifyDigestSignature(const QByteArray &certificateDer, const QByteArray &digest, const QByteArray &signature)
{
    const EVP_MD *md = digestKind(digest.size());
    // d2i_X509 moves the pointer it is given, so it gets one of its own.
    const auto *der = reinterpret_cast<const unsigned char *>(certificateDer.constData());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &der, long(certificateDer.size())),
                                                           X509_free);
    if (!certificate || !md || signature.isEmpty())
        return false;
    // The key is borrowed from the certificate and must not be freed; it stays valid while the
    // certificate lives.
    EVP_PKEY *key = X509_get0_pubkey(certificate.get());
    if (!key)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) <= 0)
        return false;
    // RSA signatures are checked as they came, while EC ones are turned into DER first, the form
    // OpenSSL expects.
    QByteArray checked = signature;
    if (EVP_PKEY_base_id(key) == EVP_PKEY_RSA) {
        if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
            || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) <= 0)
            return false;
    } else if (EVP_PKEY_base_id(key) == EVP_PKEY_EC) {
        checked = ecdsaDer(signature);
    }
    // OpenSSL returns 1 for a match, 0 for none and a negative number for an error, so a plain
    // test for non-zero would take an error for a match.
    return EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char *>(checked.constData()),
                           size_t(checked.size()), reinterpret_cast<const unsigned char *>(digest.constData()),
                           size_t(digest.size()))
        == 1;
}

// Wraps a body in the usual envelope. The body goes in unescaped so that it can hold elements; a
// caller with plain text must escape it first.
QByteArray xteeEnvelope(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Envelope><Body><keha>%1</keha></Body></Envelope>")
        .arg(body)
        .toUtf8();
}
