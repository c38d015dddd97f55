/*
 * Passes clients' ordering requests on to the supplier's HTTP service and turns its JSON replies
 * back into typed records. installSupplier registers the handlers; a relayed request first goes
 * through relay, which finds the supplier account and refuses what can be refused here, then
 * through forward, which posts it and answers the session later, when the reply has finished. The
 * same SupplierRelay object keeps the order e-mails and the clinic materials in stored maps, so
 * both survive a restart. Its licence check serves signed documents as well as the register of
 * health professionals.
 */
#include "devserver/supplier.h"

#include "data/records/rights.h"
#include "data/stream/requesttype.h"
#include "data/supplier/citorecords.h"
#include "devserver/codetables.h"
#include "devserver/firmsettings.h"
#include "devserver/server.h"
#include "devserver/signing.h"
#include "devserver/store.h"
#include "devserver/users.h"
#include "devserver/writechecks.h"
#include "devserver/xtee.h"

#include <QDataStream>
#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>

namespace {

// What the relay carries to the supplier: the ordering request types.
const QList<int> &relayedTypes()
{
    // installSupplier sets the relay as the handler of each type in this list; a type that changes
    // something at the supplier needs a case in supplierWrites too.
    static const QList<int> types{
        Data::CitoProductListType, Data::CitoProductGroupListType, Data::CitoBasketItemListType, Data::CitoBasketType,
        Data::CitoProductType, Data::CitoBasketConfirmType, Data::CitoClientListType, Data::CitoPickOrderHeaderListType,
        Data::CitoPickOrderItemListType, Data::CitoBackOrderType, Data::CitoBackOrderItemListType, Data::CitoClientType,
        Data::CitoBasketFromOrderType, Data::CitoBasketFromBackOrderType, Data::CitoSignedDocumentType,
        Data::CitoBasketHeaderType, Data::CitoInvoiceHeaderListType, Data::CitoInvoiceItemsListType,
        Data::CitoPeriodProductListType,
    };
    return types;
}

// What a relayed request changes at the supplier: the basket (its lines and header by 6, 7, 8),
// the orders made of it and of back orders, a back order, a signed document.
DevServer::Access supplierWrites(int type)
{
    switch (type) {
    case Data::CitoBasketType:
    case Data::CitoBasketItemListType:
    case Data::CitoBasketHeaderType:
        return DevServer::Access::writesOn({Data::ChangeAction, Data::DeleteAction, Data::AddAction});
    case Data::CitoBackOrderType:
        return DevServer::Access::writesOn({Data::DeleteAction, Data::AddAction});
    case Data::CitoBasketConfirmType:
    case Data::CitoBasketFromOrderType:
    case Data::CitoBasketFromBackOrderType:
    case Data::CitoSignedDocumentType:
        return DevServer::Access::writes();
    // A relayed type without a case above is treated as one that only reads.
    default:
        return DevServer::Access::reads();
    }
}

// Below the client's own 6500 ms, so that a slow supplier still gets its marker to the client.
constexpr int SupplierTimeoutMs = 5000;

// JSON has no dates or raw bytes. A date becomes ISO text such as "2024-03-05"; bytes become an
// object, so "abc" is sent as {"base64": "YWJj"} and the receiver can tell it from ordinary text.
QJsonValue parameterJson(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray: return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(value.toByteArray().toBase64())}};
    default: return QJsonValue::fromVariant(value);
    }
}

// Rebuilds a record from its type name and its base64 stream. The result is an invalid QVariant
// when the type is unknown or not allowed, or when the stream is too short; a reply without a
// record ends the same way, as its type name is empty.
QVariant recordFrom(const QJsonObject &record)
{
    const QByteArray typeName = record.value(QStringLiteral("type")).toString().toLatin1();
    const int typeId = QMetaType::type(typeName.constData());
    // The supplier's records, and the one record of the practice server's own it relays.
    if (typeId == QMetaType::UnknownType || !(typeName.startsWith("Data::Cito::") || typeName == "Data::CitoBasketImportResultList"))
        return {};
    QByteArray bytes = QByteArray::fromBase64(record.value(QStringLiteral("stream")).toString().toLatin1());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    // The stream version has to match the one the bytes were written with, and must be set before
    // loading. It is not the version the stored rows use.
    stream.setVersion(QDataStream::Qt_4_3);
    // With a null source the variant holds a default-constructed value of the type, which load
    // then fills in place.
    QVariant value(typeId, nullptr);
    // load's own result does not report truncated data, so the stream's status is checked as well.
    if (!QMetaType::load(stream, typeId, value.data()) || stream.status() != QDataStream::Ok)
        return {};
    return value;
}

// The upstream_error marker is set on success too, so that the client can tell an answer without
// data (false) from a supplier that failed (true).
Data::Response citoAnswer(const Data::Request &request, const QVariant &data, bool upstreamError)
{
    Data::Response response = answerTo(request);
    response.setData(data);
    response.setParameter(QStringLiteral("_info[upstream_error]"), upstreamError);
    // The catalogue's two special lists tell which one they answer.
    for (const QString &list : {QStringLiteral("specials"), QStringLiteral("agreements")}) {
        if (request.parameter(list).isValid())
            response.setParameter(list, request.parameter(list));
    }
    return response;
}

// A refusal in the shape of the supplier's own response record: the message travels in the data,
// the status is left as answerTo made it, and the marker says that the supplier did not fail.
Data::Response citoRefusal(const Data::Request &request, const QString &message)
{
    Data::Cito::Response refused;
    refused.setMessage(message);
    return citoAnswer(request, QVariant::fromValue(refused), false);
}

} // namespace

SupplierRelay::SupplierRelay(DevServer &server) : QObject(&server), m_server(server)
{
    // The name, together with the server as parent, is how `of` finds this object again. Without
    // either, `of` would make another relay with its own copies of the maps in memory.
    setObjectName(QStringLiteral("supplier"));
    m_network = new QNetworkAccessManager(this);
    // What attach returns is ignored because nothing is seeded here: the demo materials are merged
    // in when firmMaterials is called.
    m_mails.attach(server.store(), QStringLiteral("supplierMails"));
    m_mailNumbers.attach(server.store(), QStringLiteral("supplierMailNumbers"));
    m_materials.attach(server.store(), QStringLiteral("clinicMaterials"));
    m_removedMaterials.attach(server.store(), QStringLiteral("removedClinicMaterials"));
    // In a new store the first take() returns 5000 and keeps 5001 as the next number; after a
    // restart the counting goes on from the kept number.
    m_nextMaterialId.attach(server.store(), QStringLiteral("clinicMaterialIds"), 5000);
}

SupplierRelay *SupplierRelay::of(DevServer &server)
{
    if (auto *existing = server.findChild<SupplierRelay *>(QStringLiteral("supplier"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SupplierRelay(server);
}

Data::MaterialList SupplierRelay::firmMaterials() const
{
    // Ids for which the store overrides the demo list, removed or saved. With demo ids 1, 2 and 3,
    // where 2 was changed, 3 removed and 5000 added, the set is {2, 3, 5000}: only 1 comes from
    // the demo list, and the stored 2 and 5000 are appended.
    QSet<quint32> stored;
    for (const quint32 id : m_removedMaterials.keys())
        stored.insert(id);
    for (const Data::Material &material : m_materials)
        stored.insert(material.id());
    Data::MaterialList list;
    for (const Data::Material &material : demoMaterials()) {
        if (!stored.contains(material.id()))
            list.append(material);
    }
    return list + m_materials.values();
}

void SupplierRelay::setService(const QUrl &url, const QString &caFile)
{
    m_url = url;
    m_caFile = caFile;
}

void SupplierRelay::setCredential(const QString &username, const QString &password)
{
    m_credentials.insert(username, password);
}

bool SupplierRelay::readCredentials(const QString &fileName)
{
    QFile file(fileName);
    // Checked before anything is read, and one of the bits is enough: mode 0640 is refused, 0600
    // passes.
    if ((file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0) {
        qWarning() << "Supplier credentials readable by others, not used:" << fileName;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Only the first colon separates, so a password may contain more of them: "shop:a:b" gives
        // user "shop" and password "a:b". Blank lines and lines without a user name are skipped.
        // Spaces at the end of a line are trimmed and never become part of the password.
        const int colon = line.indexOf(':');
        if (colon > 0)
            setCredential(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 1)));
    }
    return true;
}

bool SupplierRelay::isLicensed(const QByteArray &personalCode) const
{
    // An empty code would otherwise match a user who has no personal code entered.
    if (personalCode.isEmpty())
        return false;
    for (const Data::User &user : m_server.store()->users()) {
        // The first user with this code decides; a later one with the same code is not looked at.
        if (user.ssid() == personalCode)
            return Data::Rights::isDoctor(Data::Rights::writerOf(user));
    }
    return false;
}

// Finds the account in one of two ways: a username given in the request, for administrators, or
// the clinic's own settings. Each refusal answers the session and returns, so nothing reaches the
// supplier unless all checks pass.
void SupplierRelay::relay(ServerSession *session, const Data::Request &request)
{
    QString username;
    // Stays 0 when a username was given, and is sent to the supplier as 0.
    int clientId = 0;
    const QVariant typedUsername = request.parameter(QStringLiteral("ctx[username]"));
    if (typedUsername.isValid()) {
        // Looking up any username's accounts is the administrator's set-up work.
        if (!Data::Rights::mayViewSupplierAccounts(Data::Rights::writerOf(session->user()))) {
            m_server.answer(session, refusal(request, QStringLiteral("Puudub õigus tarnija kontode vaatamiseks")));
            return;
        }
        username = typedUsername.toString();
    } else {
        // A missing or non-numeric clinic id leaves this false, so no clinic matches and the
        // request is refused below.
        bool numeric = false;
        const int clinicId = request.parameter(QStringLiteral("ctx[clinic_id]")).toInt(&numeric);
        Data::Clinic clinic;
        for (const Data::Clinic &candidate : demoClinics()) {
            if (numeric && clinicId > 1 && candidate.id() == clinicId)
                clinic = candidate;
        }
        // Id 0 means that the loop found no clinic.
        if (clinic.id() == 0) {
            m_server.answer(session, refusal(request, QStringLiteral("Kliinik ei kuulu firmale")));
            return;
        }
        clientId = clinic.parameter(QStringLiteral("Cito/clientId")).toInt();
        username = clinic.parameter(QStringLiteral("Cito/username")).toString();
        // Only the username falls back to the firm's setting. The client id has to be the clinic's
        // own, so a clinic without one is refused even when the firm has a username.
        if (username.isEmpty()) {
            username = WriteChecks::firmSetting(m_server, "Cito/username", QString()).toString();
        }
        if (clientId == 0 || username.isEmpty()) {
            m_server.answer(session, refusal(request, QStringLiteral("Kliinikul puudub tarnija konto")));
            return;
        }
    }
    // What counts is the person who signed the container, not the session's user: it must have
    // been signed in this session, and its signer must hold a licence. Both refusals use the
    // supplier's record form.
    if (request.type() == Data::CitoSignedDocumentType) {
        const QByteArray signer = containerSigner(m_server, session, request.parameter(QStringLiteral("documentBody")).toByteArray());
        if (signer.isEmpty()) {
            m_server.answer(session, citoRefusal(request, QStringLiteral("Konteiner ei ole selles sessioonis allkirjastatud")));
            return;
        }
        if (!isLicensed(signer)) {
            m_server.answer(session, citoRefusal(request, QStringLiteral("Puudub kehtiv arsti litsents!")));
            return;
        }
    }
    forward(session, request, username, clientId);
}

// Posts the request and returns at once; the session is answered from the finished handler, which
// keeps its own copy of the request for that.
void SupplierRelay::forward(ServerSession *session, const Data::Request &request, const QString &username, int clientId)
{
    QJsonObject parameters;
    const QVariantMap all = request.parameters();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // The "ctx[" parameters only serve to find the account here. The supplier gets their
        // outcome instead: the client id in the body and the username in the authorization header.
        if (!it.key().startsWith(QLatin1String("ctx[")))
            parameters.insert(it.key(), parameterJson(it.value()));
    }
    const QJsonObject body{{QStringLiteral("type"), request.type()}, {QStringLiteral("action"), request.action()},
                           {QStringLiteral("clientId"), clientId}, {QStringLiteral("parameters"), parameters}};

    QUrl url = m_url;
    // Replaces any path in the configured address, so a path given to setService has no effect.
    url.setPath(QStringLiteral("/relay"));
    QNetworkRequest http(url);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // When the time runs out the reply finishes with an error, which the handler below answers
    // with the upstream_error marker.
    http.setTransferTimeout(SupplierTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default list of authorities, so only a certificate that chains to those in this
    // file is accepted.
    tls.setCaCertificates(QSslCertificate::fromPath(m_caFile));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    http.setSslConfiguration(tls);
    // A username without a stored password gives a null string; the request then goes out without
    // the header, and a 401 in return is handled below.
    const QString password = m_credentials.value(username);
    if (!password.isNull())
        http.setRawHeader("Authorization", "Basic " + (username.toUtf8() + ':' + password.toUtf8()).toBase64());

    QNetworkReply *reply = m_network->post(http, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The session can end while the supplier is still working. The pointer then becomes null and
    // the reply is dropped without an answer.
    QPointer<ServerSession> guard(session);
    connect(reply, &QNetworkReply::finished, this, [this, reply, guard, request] {
        reply->deleteLater();
        if (!guard)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Has to come before the error check: Qt reports a 401 as a network error too, and the
        // client would be told that the service is down.
        if (status == 401) {
            // An account the server holds no password for: nothing to list, the service is up.
            m_server.answer(guard, citoAnswer(request, QVariant(), false));
            return;
        }
        // A timeout or a failed TLS handshake brings no HTTP status at all; toInt then gives 0,
        // and the request is answered as an upstream error.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qWarning() << "Supplier service failed for request" << request.type() << reply->errorString();
            m_server.answer(guard, citoAnswer(request, QVariant(), true));
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        Data::Response response = citoAnswer(request, recordFrom(answer.value(QStringLiteral("record")).toObject()), false);
        // A body that is not a JSON object gives status 0 here, so it is answered as failed with
        // an empty message. A record that came with a failure is still passed on, and the marker
        // stays false because the service did reply.
        if (answer.value(QStringLiteral("status")).toInt() != 4) {
            response.setStatus(Data::StatusFailed);
            response.setParameter(QStringLiteral("error"), answer.value(QStringLiteral("message")).toString());
        }
        m_server.answer(guard, response);
    });
}

// Takes over the handlers that e-mails and materials have at this moment and keeps them as the
// fallback, so whatever else serves those two types has to be installed before this call.
void installSupplier(DevServer &server)
{
    SupplierRelay *relay = SupplierRelay::of(server);
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);
    DevServer *self = &server;
    for (int type : relayedTypes())
        server.setHandler(type, [relay](ServerSession *session, const Data::Request &request) { relay->relay(session, request); }, supplierWrites(type));

    // The order-confirmation e-mails (about no patient); other messages stay with whoever handled
    // them before, or a patient's e-mail would never be answered.
    const DevServer::Handler earlierMail = server.takeOver(Data::SMSSendType);
    server.setHandler(Data::SMSSendType, [self, relay, earlierMail](ServerSession *session, const Data::Request &request) {
        Data::SMS mail = request.parameter(QStringLiteral("data")).value<Data::SMS>();
        // All four conditions must hold for a message to count as an order confirmation; one tied
        // to a patient or to a record goes to the earlier handler.
        if (mail.type() == 1 && mail.result() == 100 && mail.targetPatientId() == 0
            && mail.dataId() == 0) {
            QVariantMap parameters = mail.parameters();
            if (request.parameter(QStringLiteral("replyTo")).isValid())
                parameters.insert(QStringLiteral("replyTo"), request.parameter(QStringLiteral("replyTo")).toString());
            mail.setParameters(parameters);
            // Taking the number and storing the mail are two writes, which the batch keeps or
            // drops together.
            StoreBatch batch(self->store());
            relay->m_mails.insert(relay->m_mailNumbers.take(), mail);
            return;
        }
        if (earlierMail)
            earlierMail(session, request);
    }, DevServer::Access::writes().takes<Data::SMS>() | server.accessOf(Data::SMSSendType));

    // A new clinic material (from an order or the materials window) gets its id here.
    const DevServer::Handler earlierMaterial = server.takeOver(Data::MaterialType);
    server.setHandler(Data::MaterialType, [self, relay, earlierMaterial](ServerSession *session, const Data::Request &request) {
        // Only additions are handled here. Other actions go to the earlier handler, or are refused
        // when there is none, so that the client still gets an answer.
        if (request.action() != Data::AddAction) {
            if (earlierMaterial)
                earlierMaterial(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Tundmatu toiming")));
            return;
        }
        Data::Material material = request.parameter(QStringLiteral("data")).value<Data::Material>();
        if (material.description().isEmpty()) {
            self->answer(session, refusal(request, QStringLiteral("Materjali nimetus puudub")));
            return;
        }
        {
            // The id taken and the material kept stand or fall together.
            StoreBatch batch(self->store());
            // Overwrites whatever id the client sent, so a new material cannot replace a stored
            // one.
            material.setId(relay->m_nextMaterialId.take());
            relay->m_materials.insert(material.id(), material);
        }
        // Made after the block has closed, so the batch has ended before the sender is answered
        // and the others are told. The answer carries the material with its new id.
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(material));
        self->answer(session, response);
        self->pushToOthers(session, QVariant::fromValue(Data::MaterialList{material}));
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::Material>() | server.accessOf(Data::MaterialType));

    // A changed or removed clinic material: stored (a removed one dropped) and passed to the
    // firm's other workstations, never back to the one that sent it.
    server.setPushHandler(Data::MaterialListType, [self, relay](ServerSession *session, const Data::Response &record) {
        // Checked before the first write, so a refused push changes nothing.
        const QString missing = WriteChecks::missingRecords<Data::MaterialList>(record.data());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "materials", missing);
        const Data::MaterialList changed = record.data().value<Data::MaterialList>();
        Data::MaterialList kept;
        StoreBatch batch(self->store());
        for (const Data::Material &material : changed) {
            // Id 0 belongs to a material that has not been added yet; ids are given out by the
            // handler above.
            if (material.id() == 0)
                continue;
            if (!material.deleted()) {
                relay->m_materials.insert(material.id(), material);
            } else {
                relay->m_materials.remove(material.id());
                // Dropping the stored row is not enough: a demo material would come back from
                // firmMaterials, so its id is remembered as removed.
                relay->m_removedMaterials.insert(material.id(), true);
            }
            // Removed materials are passed on as well, so that the other workstations learn of the
            // removal.
            kept.append(material);
        }
        if (!kept.isEmpty())
            self->pushToOthers(session, QVariant::fromValue(kept));
    }, CarriedRecord::of<Data::MaterialList>());

    // The national register of health professionals: the demo doctors hold licences, and the
    // register gives their names and specialities (the users' own register entries).
    XteeRelay::of(server)->addAction(21, [relay, self](ServerSession *, const Data::Request &request) {
        const QByteArray code = request.parameter(QStringLiteral("ssid")).toString().toLatin1();
        QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><registriisikud>";
        const QByteArray entry = registerEntry(*self->store(), code);
        // The user's own register entry comes first. Without one, a licensed doctor gets a number
        // made of "D" and the last five characters of the code: "12345678901" gives "D78901". For
        // anyone else the outer element stays empty, and the request is still answered normally.
        if (!entry.isEmpty())
            content += entry;
        else if (relay->isLicensed(code))
            content += "<registriisik><isikukood>" + code + "</isikukood><registrikood>D" + code.right(5)
                       + "</registrikood></registriisik>";
        content += "</registriisikud>";
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("content"), content);
        return response;
    }, XteeRelay::Use::Reads);
}
