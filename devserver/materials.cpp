/*
 * Answers three requests of the materials window: a ping that returns the users currently active
 * for a clinic, a code synchronisation that binds material codes once per clinic, and a quick-list
 * question about the minimum order. The first two share one Viewers object through the shared
 * pointer their handlers capture; its pings live in memory only, while its bindings are attached
 * to the store. The third wraps the quick-list handler registered earlier and passes on what it
 * does not answer itself.
 */
#include "devserver/materials.h"
#include "data/records/clinic.h"
#include "data/records/healthfund.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/session.h"
#include "devserver/storedrecords.h"
#include "devserver/supplier.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <memory>

namespace {

constexpr qint64 ViewerTimeoutMs = 15000;

struct Viewers
{
    // clinic -> user -> last ping
    QHash<int, QMap<quint32, QDateTime>> pings;
    // clinic -> the codes the code centre bound at its first synchronisation: kept, so that a
    // restart does not announce the same binding again.
    StoredMap<int, QStringList> bound;
};

} // namespace

void installMaterialsWindow(DevServer &server)
{
    DevServer *self = &server;
    // Made now, not at a first read: a request that reads writes nothing.
    SupplierRelay::of(server);
    auto viewers = std::make_shared<Viewers>();
    viewers->bound.attach(server.store(), QStringLiteral("codeCentreBindings"));

    server.setHandler(Data::CitoPingType, [self, viewers](ServerSession *session, const Data::Request &request) {
        const int clinic = request.parameter(QStringLiteral("ctx[clinic_id]")).toInt();
        if (clinic <= 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        const QDateTime now = self->now();
        QMap<quint32, QDateTime> &seen = viewers->pings[clinic];
        // The caller's own time is renewed before the sweep, so the caller is in the returned
        // list; a repeated ping replaces the user's entry.
        seen.insert(quint32(session->user().id()), now);
        Data::ClinicIdList users;
        for (auto it = seen.begin(); it != seen.end();) {
            // A ping exactly 15000 ms old still counts, one of 15001 ms is dropped. erase returns
            // the next entry, so the iterator moves on only in the other branch.
            if (it.value().msecsTo(now) > ViewerTimeoutMs) {
                it = seen.erase(it);
                continue;
            }
            users << it.key();
            ++it;
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("users"), QVariant::fromValue(users));
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::CitoSyncCodesType, [self, viewers](ServerSession *session, const Data::Request &request) {
        const int clinic = request.parameter(QStringLiteral("ctx[clinic_id]")).toInt();
        if (clinic <= 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        // Only the synchronisation that binds names the materials; every later one binds nothing.
        QStringList assigned;
        // The key alone marks a clinic as bound: if the firm has no coded materials, an empty list
        // is stored and later synchronisations still bind nothing.
        if (!viewers->bound.contains(clinic)) {
            for (const Data::Material &material : SupplierRelay::of(*self)->firmMaterials()) {
                if (!material.code().isEmpty() && assigned.size() < 2)
                    assigned << QString::fromLatin1(material.code());
            }
            viewers->bound.insert(clinic, assigned);
        }
        Data::Response response = answerTo(request);
        response.setParameter(QStringLiteral("assignedMaterials"), assigned);
        self->answer(session, response);
    }, DevServer::Access::writes());

    // Taken before the new handler is set, which would otherwise replace it; it may be empty,
    // hence the check below.
    const DevServer::Handler earlier = server.takeOver(Data::QuickListType);
    server.setHandler(Data::QuickListType, [self, earlier](ServerSession *session, const Data::Request &request) {
        // The presence of the parameter decides, whatever its value.
        if (!request.parameters().contains(QStringLiteral("magnum"))) {
            if (earlier)
                earlier(session, request);
            else
                self->answer(session, refusal(request, QStringLiteral("Tundmatu päring")));
            return;
        }
        QMap<QByteArray, QVariant> values;
        values.insert("magnumText", QStringLiteral("Minimaalne tellimus 25 EUR, tingimused: https://tellimine.example/tingimused"));
        values.insert("magnumMinSum", 25.0);
        values.insert("magnumMinReq", true);
        Data::QuickList list;
        list.setValues(values);
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));
}
