#include "devserver/support.h"

#include "data/records/rights.h"
#include "data/records/servermessage.h"
#include "data/stream/requesttype.h"
#include "devserver/firmsettings.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSet>

namespace {

Data::ClientStatus statusOf(ServerSession *session, const QByteArray &status)
{
    Data::ClientStatus item;
    item.setHash(QByteArray::number(session->id()));
    item.setHost(session->peerAddress());
    // The view shows the user's name: nothing more of him goes to those who watch.
    const Data::User signedIn = session->user();
    Data::User user;
    user.setId(signedIn.id());
    user.setUserName(signedIn.userName());
    user.setFirstName(signedIn.firstName());
    user.setLastName(signedIn.lastName());
    item.setUser(user);
    item.setSocketId(session->id());
    item.setStatus(status);
    item.setDatabase("demo");
    const QVariantMap client = session->loginParameters();
    item.setClientVersion(client.value(QStringLiteral("version")).toString().toUtf8());
    item.setScreenResolution(client.value(QStringLiteral("resolution")).toSize());
    item.setAuthMethod(Data::AuthMethod(client.value(QStringLiteral("authType")).toInt()));
    item.setTimestamp(QDateTime::currentDateTimeUtc());
    return item;
}

ServerSession *sessionById(DevServer &server, const QVariant &id)
{
    bool ok = false;
    const int wanted = id.toString().toInt(&ok);
    if (!ok)
        return nullptr;
    for (ServerSession *session : server.sessions()) {
        if (session->id() == wanted)
            return session;
    }
    return nullptr;
}

bool mayCommandSessions(ServerSession *session)
{
    return Data::Rights::mayCommandSessions(Data::Rights::writerOf(session->user()));
}

} // namespace

void installSupport(DevServer &server, const std::shared_ptr<SupportDesk> &desk)
{
    // Made now, not at a first read: who may watch the sessions is a firm setting.
    SettingBook::of(server);
    DevServer *self = &server;
    auto watchers = std::make_shared<QSet<ServerSession *>>();

    server.setHandler(Data::VersionType, [self, desk](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        const bool service = !desk->program.isEmpty();
        const QByteArray digest = desk->programSha1.isEmpty()
                                      ? QCryptographicHash::hash(desk->program, QCryptographicHash::Sha1).toHex()
                                      : desk->programSha1;
        if (request.parameter(QStringLiteral("zuveloMaintainerHashOnly")).toBool()) {
            response.setParameter(QStringLiteral("zuveloMaintainerReply"), service);
            if (service)
                response.setParameter(QStringLiteral("sha1"), QString::fromLatin1(digest));
        } else if (service) {
            response.setData(desk->program);
            response.setParameter(QStringLiteral("sha1"), QVariant(digest));
        } else {
            response.setStatus(Data::StatusFailed);
        }
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::TeamViewerDownloadType, [self, desk](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(desk->tool.isEmpty() ? Data::StatusFailed : Data::StatusSuccess);
        if (!desk->tool.isEmpty()) {
            response.setData(desk->tool);
            response.setParameter(QStringLiteral("sha1"),
                                  QVariant(desk->toolSha1.isEmpty()
                                               ? QCryptographicHash::hash(desk->tool, QCryptographicHash::Sha1).toHex()
                                               : desk->toolSha1));
            response.setParameter(QStringLiteral("fName"), desk->toolName);
            response.setParameter(QStringLiteral("fTime"), desk->toolTime);
        }
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::JiraType, [self, desk](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        if (request.parameter(QStringLiteral("comment")).toString().isEmpty()) {
            response.setStatus(Data::StatusFailed);
            response.setData(QStringLiteral("Teade on puudulik"));
        } else {
            desk->messages.append(request.parameters());
            response.setStatus(Data::StatusSuccess);
        }
        self->answer(session, response);
    }, DevServer::Access::writes().forEveryone());

    server.setHandler(Data::SystemInfoType, [self, watchers](ServerSession *session, const Data::Request &request) {
        if (request.parameter(QStringLiteral("stop")).toBool()) {
            watchers->remove(session);
            return;
        }
        if (!request.parameter(QStringLiteral("start")).toBool())
            return;
        // The feed goes to those the client offers the view, as the user now is.
        Data::User watcher;
        if (!WriteChecks::storedWriter(*self, session, &request, &watcher))
            return;
        if (!Data::Rights::mayWatchSessions(Data::Rights::writerOf(watcher), WriteChecks::firmList(*self, "SysInfo/users"))) {
            WriteChecks::refused(session, "system info", QStringLiteral("the connected clients without the right"));
            self->answer(session, refusal(request, QStringLiteral("Teil puuduvad õigused süsteemiinfo vaatamiseks")));
            return;
        }
        watchers->insert(session);
        QObject::connect(session, &QObject::destroyed, self, [watchers, session] { watchers->remove(session); });
        for (ServerSession *other : self->sessions())
            session->send(QVariant::fromValue(statusOf(other, "Connected")));
    }, DevServer::Access::reads());

    const auto sessionCommand = [self, watchers](int type) {
        return [self, watchers, type](ServerSession *session, const Data::Request &request) {
            // Only support staff may act on other workstations' sessions.
            if (!mayCommandSessions(session))
                return;
            ServerSession *target = sessionById(*self, request.parameter(QStringLiteral("id")));
            if (!target)
                return;
            if (type == Data::KillConnection) {
                const Data::ClientStatus gone = statusOf(target, "Object deleted");
                for (ServerSession *watcher : *watchers) {
                    if (watcher != target)
                        watcher->send(QVariant::fromValue(gone));
                }
                target->cut();
                return;
            }
            Data::ServerMessage message;
            if (type == Data::CloseConnection) {
                message.setType(11);
            } else {
                message.setType(12);
                message.setParameters({{QStringLiteral("message"), QStringLiteral("open")}});
            }
            target->send(QVariant::fromValue(message));
        };
    };
    server.setHandler(Data::KillConnection, sessionCommand(Data::KillConnection), DevServer::Access::writes());
    server.setHandler(Data::CloseConnection, sessionCommand(Data::CloseConnection), DevServer::Access::writes());
    server.setHandler(Data::TeamViewerType, sessionCommand(Data::TeamViewerType), DevServer::Access::writes());
}
