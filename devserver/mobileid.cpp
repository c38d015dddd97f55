/*
 * Plays a phone-confirmed login as one request type whose action picks the step. A start checks
 * the phone and the person and opens a run for the session, polls count that run down until it
 * completes, and the certificate goes only to a session whose run ended in OK. The steps share one
 * state in memory, keyed by session id, so they must come in this order on the same session.
 */
#include "devserver/mobileid.h"

#include "data/stream/requesttype.h"
#include "devserver/identity.h"
#include "devserver/server.h"

#include <QHash>
#include <QRegularExpression>
#include <QSslCertificate>

#include <memory>

namespace {

// Poll count and result are copied from Identities at the start, so a later change there affects
// the next run and not this one.
struct Authentication
{
    QByteArray personalCode;
    int pollsLeft = 0;
    QString result;
};

struct MobileId
{
    QHash<int, Authentication> running;   // by session
    QHash<int, QByteArray> authenticated; // by session: whose authentication completed
};

Data::Response mobileIdAnswer(const Data::Request &request, const QString &action, const QString &key, const QVariant &value)
{
    Data::Response response(request);
    response.setParameters({});
    response.setStatus(Data::StatusSuccess);
    response.setData(QVariantMap{{QStringLiteral("action"), action}, {key, value}});
    return response;
}

// The service's refusals arrive as a text in the data.
Data::Response mobileIdFailure(const Data::Request &request, const QString &text)
{
    Data::Response response(request);
    response.setParameters({});
    response.setStatus(Data::StatusFailed);
    response.setData(text);
    return response;
}

Data::Response mobileId(MobileId &state, Identities &identities, ServerSession *session, const Data::Request &request)
{
    const QString action = request.parameter(QStringLiteral("action")).toString();
    const QByteArray code = request.parameter(QStringLiteral("sscode")).toString().toUtf8();
    const QString phone = request.parameter(QStringLiteral("mobile")).toString();
    // Needs the +372 prefix, a 5 and at least one more digit with nothing around them: "+37251"
    // passes, "51" does not.
    static const QRegularExpression estonianMobile(QStringLiteral("\\A\\+3725\\d+\\z"));

    if (action == QLatin1String("MobileAuthenticate")) {
        if (!estonianMobile.match(phone).hasMatch())
            return mobileIdFailure(request, QStringLiteral("Vigane telefoninumber"));
        if (identities.certificate(code).isEmpty() || identities.user(code).id() == 0)
            return mobileIdFailure(request, QStringLiteral("Isikul puudub Mobiil-ID"));
        // A second start on the same session replaces the run in progress. The earlier
        // authentication is dropped too, so its certificate cannot be fetched while the new run is
        // undecided.
        state.running.insert(session->id(), {code, identities.runningPolls, identities.mobileIdResult});
        state.authenticated.remove(session->id());
        return mobileIdAnswer(request, action, QStringLiteral("code"), identities.nextControlCode());
    }
    if (action == QLatin1String("GetMobileAuthenticateStatus")) {
        auto it = state.running.find(session->id());
        if (it == state.running.end())
            return mobileIdFailure(request, QStringLiteral("Mobiil-ID autentimist ei ole alustatud"));
        // With pollsLeft 2 the first two polls answer RUNNING and the third completes; with 0 the
        // first poll completes.
        if (it->pollsLeft-- > 0)
            return mobileIdAnswer(request, action, QStringLiteral("data"), QVariantMap{{QStringLiteral("state"), QStringLiteral("RUNNING")}});
        // Copied because erasing invalidates the iterator. The run is gone whatever its result, so
        // one more poll is told that nothing was started.
        const Authentication done = *it;
        state.running.erase(it);
        QVariantMap data{{QStringLiteral("state"), QStringLiteral("COMPLETE")}, {QStringLiteral("result"), done.result}};
        if (done.result == QLatin1String("OK")) {
            // The service hands the authentication certificate over as text.
            const QByteArray pem = QSslCertificate(identities.certificate(done.personalCode), QSsl::Der).toPem();
            // The PEM text is encoded in base64 once more, so a reader decodes twice to reach the
            // DER bytes.
            data.insert(QStringLiteral("cert"), QString::fromLatin1(pem.toBase64()));
            data.insert(QStringLiteral("signature"),
                        QVariantMap{{QStringLiteral("value"),
                                     QString::fromLatin1(identities.issueSignature(done.personalCode).toBase64())}});
            state.authenticated.insert(session->id(), done.personalCode);
        }
        return mobileIdAnswer(request, action, QStringLiteral("data"), data);
    }
    // An empty code is turned away before the comparison: value() gives an empty array for a
    // session that has not authenticated, and the two would be equal.
    if (action == QLatin1String("GetMobileCertificate")) {
        // Only for the person who has just authenticated on this connection.
        if (code.isEmpty() || state.authenticated.value(session->id()) != code)
            return mobileIdFailure(request, QStringLiteral("Mobiil-ID autentimine puudub"));
        return mobileIdAnswer(request, action, QStringLiteral("data"),
                        QVariantMap{{QStringLiteral("cert"), QString::fromLatin1(identities.certificate(code).toBase64())}});
    }
    return mobileIdFailure(request, QStringLiteral("Tundmatu toiming"));
}

} // namespace

void installMobileId(DevServer &server)
{
    auto state = std::make_shared<MobileId>();
    DevServer *self = &server;
    Identities *identities = Identities::of(server);
    server.setHandler(Data::MobileType, [self, state, identities](ServerSession *session, const Data::Request &request) {
        self->answer(session, mobileId(*state, *identities, session, request));
    }, DevServer::Access::reads());
}
