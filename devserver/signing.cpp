/*
 * Runs document signing and the Smart-ID conversations, with the unfinished work held in memory
 * and shared by two request handlers. A container is made in two steps: the first stores the files
 * and returns a digest to sign, the second takes the signature and gives back a JSON document.
 * Smart-ID work is started by one request and then polled until complete, and login and signing
 * use the same status action, so the session's pending entries decide which is meant. A finished
 * container's digest is remembered by session, which lets containerSigner name its signer later.
 */
#include "devserver/signing.h"

#include "data/core/personalcode.h"
#include "data/records/image.h"
#include "data/stream/requesttype.h"
#include "devserver/identity.h"
#include "devserver/server.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QStringList>
#include <QUuid>

#include <memory>

// The stand-in makes the data to sign and a small container of its own; a real server builds
// a BDOC container and checks the signature against the certificate, which this one does not.
namespace {

// A signing begun but not finished. It holds all that the second step needs, so the client then
// sends only the id and the signature.
struct Container
{
    // Only the user who began the container may finish it.
    quint32 userId = 0;
    Data::FileDataList files;
    QByteArray certificate;
    QByteArray dataToSign;
};

// One signing waiting for the phone. With the count at 2, the first two polls answer RUNNING and
// the third COMPLETE.
struct SmartIdSigning
{
    QByteArray dataToSign;
    int pollsBeforeDone = 2;
};

// A Smart-ID login: the authentication, then the choice of the signing certificate.
struct SmartIdLogin
{
    // An OK authentication moves the login to Authenticated, and SmartIDChoice moves it to
    // Choosing. The entry is removed when the choice completes or when either step ends with
    // another result.
    enum Phase { Authenticating, Authenticated, Choosing };
    Phase phase = Authenticating;
    QByteArray personalCode;
    QString documentNumber;
    int pollsLeft = 0;
    // Copied from the identities when the login starts, so a later change there does not touch a
    // login under way.
    QString endResult;
};

// The two Smart-ID maps hold at most one entry for a session, and starting again replaces the one
// before. Containers go by their own id, so a session can have several open.
struct Signing
{
    QHash<QString, Container> containers;
    QHash<int, SmartIdSigning> smartId;     // by session
    QHash<int, SmartIdLogin> smartIdLogins; // by session
};

// What the signature covers: every document (name, type, digest of its content) and the signer.
QByteArray signedInfoDigest(const Data::FileDataList &files, const QByteArray &certificate)
{
    // The order of the files counts: the same documents in another order give another digest.
    QCryptographicHash hash(QCryptographicHash::Sha384);
    for (const Data::FileData &file : files) {
        hash.addData(file.name().toUtf8());
        // The zero byte marks where the name ends. Without it the name "ab" with type "c" and the
        // name "a" with type "bc" would feed the same bytes.
        hash.addData(QByteArray(1, '\0'));
        hash.addData(file.mimeType().toUtf8());
        hash.addData(QByteArray(1, '\0'));
        // A digest of fixed length needs no mark after it, and the next file's name can follow
        // directly.
        hash.addData(QCryptographicHash::hash(file.data(), QCryptographicHash::Sha384));
    }
    // With the certificate included, two people signing the same files get different data to sign.
    hash.addData(certificate);
    return hash.result();
}

// Lists the files by name, type and digest; their contents are not in it. Binary values are
// written as base64 so that JSON can hold them.
QByteArray containerOf(const Container &container, const QByteArray &signature)
{
    QJsonArray files;
    for (const Data::FileData &file : container.files)
        files.append(QJsonObject{
            {QStringLiteral("name"), file.name()},
            {QStringLiteral("mimeType"), file.mimeType()},
            {QStringLiteral("sha384"),
             QString::fromLatin1(QCryptographicHash::hash(file.data(), QCryptographicHash::Sha384).toHex())},
        });
    const QJsonObject document{
        {QStringLiteral("format"), QStringLiteral("zuvelo-devserver-container")},
        {QStringLiteral("files"), files},
        {QStringLiteral("signer"), QString::fromLatin1(container.certificate.toBase64())},
        {QStringLiteral("signedInfo"), QString::fromLatin1(container.dataToSign.toBase64())},
        {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())},
    };
    // The digest in FinishedContainers is taken over exactly these bytes. Parsing the document and
    // writing it out in another layout would make its signer unfindable.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The first step: the certificate must belong to the logged-in user before anything is stored.
Data::Response createContainer(Signing &signing, ServerSession *session, const Data::Request &request)
{
    const QByteArray certificate = request.parameter(QStringLiteral("signerCert")).toByteArray();
    // Only the DER form is read. Bytes that are not a certificate give a null object and the same
    // refusal as none at all.
    const QSslCertificate signer(certificate, QSsl::Der);
    if (certificate.isEmpty() || signer.isNull())
        return refusal(request, QStringLiteral("Allkirjastaja sertifikaat puudub"));
    const QByteArray code = Data::personalCodeFromSerial(signer.subjectInfo(QSslCertificate::SerialNumber).value(0));
    // The empty code is refused on its own, as it would otherwise equal the empty code of a user
    // without one.
    if (code.isEmpty() || code != session->user().ssid())
        return refusal(request, QStringLiteral("Allkirjastaja ei ole sisselogitud kasutaja"));

    Container container;
    container.userId = session->user().id();
    container.files = request.parameter(QStringLiteral("files")).value<Data::FileDataList>();
    container.certificate = certificate;
    // Kept with the container, so the finished document shows the very digest that was handed out
    // for signing.
    container.dataToSign = signedInfoDigest(container.files, certificate);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    signing.containers.insert(id, container);

    Data::Response response = answerTo(request);
    response.setParameter(QStringLiteral("containerId"), id);
    response.setParameter(QStringLiteral("dataToSign"), container.dataToSign);
    return response;
}

// Containers finished per session, by the digest of their bytes: only these prove a signature
// made in that login.
class FinishedContainers : public QObject
{
public:
    explicit FinishedContainers(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("finishedContainers")); }
    // The class declares no meta-object of its own, so the object name alone tells it from the
    // server's other children. No other direct child may use that name.
    static FinishedContainers *of(QObject *server)
    {
        if (auto *existing = server->findChild<FinishedContainers *>(QStringLiteral("finishedContainers"), Qt::FindDirectChildrenOnly))
            return existing;
        return new FinishedContainers(server);
    }
    // The session is part of the key, so the same bytes presented in another session find nothing.
    QHash<QPair<int, QByteArray>, QByteArray> signers; // (session, SHA-256) -> personal code
};

Data::Response finishContainer(Signing &signing, ServerSession *session, const Data::Request &request)
{
    const QString id = request.parameter(QStringLiteral("containerId")).toString();
    const auto it = signing.containers.constFind(id);
    // An unknown id and another user's container get the same refusal.
    if (it == signing.containers.constEnd() || it->userId != quint32(session->user().id()))
        return refusal(request, QStringLiteral("Tundmatu konteiner"));
    const QByteArray signature = request.parameter(QStringLiteral("signedData")).toByteArray();
    // Checked before the container is taken out, so a request without a signature can be repeated
    // with the same id.
    if (signature.isEmpty())
        return refusal(request, QStringLiteral("Allkiri puudub"));
    // Taking it out makes the id good for one finish only. The iterator above must not be used
    // after this.
    const Container container = signing.containers.take(id);
    Data::Response response = answerTo(request);
    // Without this flag the answer is a bare success: the container is gone and no signer is
    // recorded for it.
    if (request.parameter(QStringLiteral("returnContainerData")).toBool()) {
        const QByteArray data = containerOf(container, signature);
        response.setParameter(QStringLiteral("containerData"), data);
        // The record hangs on the session's parent while containerSigner looks under the server,
        // so the two have to be the same object.
        if (QObject *server = session->parent())
            FinishedContainers::of(server)->signers.insert(
                {session->id(), QCryptographicHash::hash(data, QCryptographicHash::Sha256)}, session->user().ssid());
    }
    return response;
}

// A number goes out as the "errorCode" parameter and anything else as the answer's data, so
// callers choose the form by the type they pass.
Data::Response smartIdFailure(const Data::Request &request, const QVariant &reason)
{
    Data::Response response = answerTo(request);
    response.setStatus(Data::StatusFailed);
    if (reason.type() == QVariant::Int)
        response.setParameter(QStringLiteral("errorCode"), reason);
    else
        response.setData(reason);
    return response;
}

Data::Response smartIdAnswer(const Data::Request &request, const QVariantMap &data)
{
    Data::Response response = answerTo(request);
    response.setData(data);
    return response;
}

// The Smart-ID login's actions; the person is not logged in yet.
Data::Response smartIdLogin(Signing &signing, Identities &identities, ServerSession *session,
                            const Data::Request &request)
{
    const QString action = request.parameter(QStringLiteral("action")).toString();
    // Compared as bytes with the code kept at authentication, so the choice has to repeat it
    // exactly.
    const QByteArray code = request.parameter(QStringLiteral("sscode")).toString().toUtf8();
    if (action == QLatin1String("SmartIDAuthenticate")) {
        static const QStringList countries{QStringLiteral("EE"), QStringLiteral("LV"), QStringLiteral("LT")};
        const QString country = request.parameter(QStringLiteral("country")).toString();
        // An unlisted country, a code without a certificate and a code without a user all end in
        // the same error, before a login is stored.
        if (!countries.contains(country) || identities.certificate(code).isEmpty() || identities.user(code).id() == 0)
            return smartIdFailure(request, 203); // the person is not found
        SmartIdLogin login;
        login.personalCode = code;
        // The client gets this number in the completed status and must send it back with the
        // choice. Country LV, for instance, gives a number starting "PNOLV-".
        login.documentNumber = QStringLiteral("PNO%1-%2-MOCK-Q").arg(country, QString::fromUtf8(code));
        login.pollsLeft = identities.runningPolls;
        login.endResult = identities.smartIdEndResult;
        // Replaces a login already under way in this session, whatever phase it had reached.
        signing.smartIdLogins.insert(session->id(), login);
        return smartIdAnswer(request, {{QStringLiteral("action"), action}, {QStringLiteral("code"), identities.nextControlCode()}});
    }
    if (action == QLatin1String("SmartIDChoice")) {
        auto it = signing.smartIdLogins.find(session->id());
        // The choice is open only after an authentication that ended OK, and only for the same
        // person and document. A second choice fails too, since the phase has moved on.
        if (it == signing.smartIdLogins.end() || it->phase != SmartIdLogin::Authenticated || it->personalCode != code
            || it->documentNumber != request.parameter(QStringLiteral("documentno")).toString())
            return smartIdFailure(request, QStringLiteral("Smart-ID autentimine puudub"));
        it->phase = SmartIdLogin::Choosing;
        // The choice is polled as well, so the countdown starts afresh.
        it->pollsLeft = identities.runningPolls;
        return smartIdAnswer(request, {{QStringLiteral("action"), action}});
    }
    // SmartIDStatus
    auto it = signing.smartIdLogins.find(session->id());
    // Between the two steps there is nothing to wait for, so a poll in the Authenticated phase is
    // refused until the choice is made.
    if (it == signing.smartIdLogins.end() || it->phase == SmartIdLogin::Authenticated)
        return smartIdFailure(request, QStringLiteral("Smart-ID päringut ei ole alustatud"));
    QVariantMap status;
    // The count is tested before it is lowered: 2 gives two RUNNING answers and then COMPLETE, and
    // 0 completes on the first poll.
    if (it->pollsLeft-- > 0) {
        status.insert(QStringLiteral("state"), QStringLiteral("RUNNING"));
    } else {
        status.insert(QStringLiteral("state"), QStringLiteral("COMPLETE"));
        status.insert(QStringLiteral("result"), QVariantMap{{QStringLiteral("endResult"), it->endResult},
                                                            {QStringLiteral("documentNumber"), it->documentNumber}});
        // The certificate and the signature entry go out only with an OK result; otherwise the
        // client gets the end result and the document number.
        if (it->endResult == QLatin1String("OK")) {
            status.insert(QStringLiteral("cert"),
                          QVariantMap{{QStringLiteral("value"),
                                       QString::fromLatin1(identities.certificate(it->personalCode).toBase64())}});
            // The certificate choice ends without a signature.
            QVariantMap signature;
            // Only the authentication carries a signature value. In the choice the entry is
            // present but empty.
            if (it->phase == SmartIdLogin::Authenticating)
                signature.insert(QStringLiteral("value"),
                                 QString::fromLatin1(identities.issueSignature(it->personalCode).toBase64()));
            status.insert(QStringLiteral("signature"), signature);
        }
        // The phase moves on only here, after the answer has been filled from the old one. Every
        // other ending drops the entry, and the iterator is not used again.
        if (it->endResult == QLatin1String("OK") && it->phase == SmartIdLogin::Authenticating)
            it->phase = SmartIdLogin::Authenticated;
        else
            signing.smartIdLogins.erase(it);
    }
    return smartIdAnswer(request, {{QStringLiteral("action"), action}, {QStringLiteral("data"), status}});
}

// Handles signing for a logged-in person; the caller has already turned away sessions without a
// user.
Data::Response smartId(Signing &signing, ServerSession *session, const Data::Request &request)
{
    const QString action = request.parameter(QStringLiteral("action")).toString();
    if (action == QLatin1String("SmartIDSign")) {
        // A signature can be asked for only on the phone of the person logged in.
        if (request.parameter(QStringLiteral("sscode")).toString().toUtf8() != session->user().ssid())
            return smartIdFailure(request, 203); // the person is not found
        if (request.parameter(QStringLiteral("documentno")).toString().isEmpty())
            return smartIdFailure(request, QStringLiteral("Smart-ID dokumendi number puudub"));
        SmartIdSigning pending;
        pending.dataToSign = request.parameter(QStringLiteral("datatosign")).toByteArray();
        signing.smartId.insert(session->id(), pending);
        // The code the phone shows: the last two bytes of the SHA-256 of the data, modulo 10000.
        const QByteArray digest = QCryptographicHash::hash(pending.dataToSign, QCryptographicHash::Sha256);
        // The digest has 32 bytes, so 30 and 31 are the last two, the first of them being the high
        // one. Bytes 0x30 and 0x39 make 12345 and so the code 2345. The code is sent as a number,
        // so leading zeros are lost: 10007 becomes 7.
        const int code = (quint8(digest.at(30)) << 8 | quint8(digest.at(31))) % 10000;
        Data::Response response = answerTo(request);
        response.setData(QVariantMap{{QStringLiteral("action"), action}, {QStringLiteral("code"), code}});
        return response;
    }
    if (action == QLatin1String("SmartIDStatus")) {
        auto it = signing.smartId.find(session->id());
        if (it == signing.smartId.end())
            return smartIdFailure(request, QStringLiteral("Smart-ID allkirjastamist ei ole alustatud"));
        QVariantMap status;
        if (it->pollsBeforeDone-- > 0) {
            status.insert(QStringLiteral("state"), QStringLiteral("RUNNING"));
        } else {
            // Derived from the data alone, so the same data gives the same signature each time.
            const QByteArray signature =
                QCryptographicHash::hash(it->dataToSign + "smart-id", QCryptographicHash::Sha384);
            status.insert(QStringLiteral("state"), QStringLiteral("COMPLETE"));
            status.insert(QStringLiteral("result"), QVariantMap{{QStringLiteral("endResult"), QStringLiteral("OK")}});
            status.insert(QStringLiteral("signature"),
                          QVariantMap{{QStringLiteral("value"), QString::fromLatin1(signature.toBase64())}});
            // The result is given once. A further poll finds no signing and fails, unless the
            // session has a login pending, which then takes the status request.
            signing.smartId.erase(it);
        }
        Data::Response response = answerTo(request);
        response.setData(QVariantMap{{QStringLiteral("action"), action}, {QStringLiteral("data"), status}});
        return response;
    }
    return smartIdFailure(request, QStringLiteral("Tundmatu toiming"));
}

} // namespace

void installSigning(DevServer &server)
{
    // Both handlers hold this pointer, so the state lives as long as either of them and is empty
    // after a restart.
    auto signing = std::make_shared<Signing>();
    DevServer *self = &server;
    server.setHandler(Data::SignerContainerType, [self, signing](ServerSession *session, const Data::Request &request) {
        switch (request.action()) {
        case Data::AddAction:
            self->answer(session, createContainer(*signing, session, request));
            return;
        case Data::ChangeAction:
            self->answer(session, finishContainer(*signing, session, request));
            return;
        default:
            self->answer(session, refusal(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
    }, DevServer::Access::reads());
    Identities *identities = Identities::of(server);
    server.setHandler(Data::SmartIDType, [self, signing, identities](ServerSession *session,
                                                                     const Data::Request &request) {
        const QString action = request.parameter(QStringLiteral("action")).toString();
        // Authenticate and choice belong to the login by name. A status request does so only when
        // the session has a login pending and no signing, so a pending signing is answered first.
        const bool loginAction = action == QLatin1String("SmartIDAuthenticate")
                                 || action == QLatin1String("SmartIDChoice")
                                 || (action == QLatin1String("SmartIDStatus") && !signing->smartId.contains(session->id())
                                     && signing->smartIdLogins.contains(session->id()));
        // Comes before the user check, because during a Smart-ID login the session has no user
        // yet.
        if (loginAction) {
            self->answer(session, smartIdLogin(*signing, *identities, session, request));
            return;
        }
        if (session->user().id() == 0) {
            self->answer(session, smartIdFailure(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        self->answer(session, smartId(*signing, session, request));
    }, DevServer::Access::reads());
}

// Gives the personal code of whoever finished this container in this session. The result is empty
// without a session or data, for bytes that differ at all, and for a container finished without
// asking for its data.
QByteArray containerSigner(DevServer &server, const ServerSession *session, const QByteArray &containerData)
{
    if (!session || containerData.isEmpty())
        return {};
    return FinishedContainers::of(&server)->signers.value(
        {session->id(), QCryptographicHash::hash(containerData, QCryptographicHash::Sha256)});
}
