/*
 * Saves, changes and deletes users' favourite phrases through one request handler over a stored id
 * counter and a stored map. A request passes the record check first, then deletions branch off,
 * and what remains must be an add or a change by a signed-in user with some text. The id and the
 * owner are settled last, just before the phrase is stored.
 */
#include "devserver/favourites.h"

#include "data/records/favorites.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/storedrecords.h"
#include "devserver/writechecks.h"

#include <memory>

namespace {

// Kept in the server's store: a new phrase never gets an id another one had, and the owner
// check holds after a restart.
struct Favourites
{
    // Counted apart from the map, because the ids still in the map do not tell which ones deleted
    // phrases had.
    StoredCounter nextId;
    // By server id; each phrase belongs to the user who saved it.
    StoredMap<quint32, QPair<quint32, Data::Favorites>> phrases;
};

} // namespace

void installFavourites(DevServer &server)
{
    // The handler captures this pointer, which keeps the counter and the map alive after the
    // function returns.
    auto store = std::make_shared<Favourites>();
    store->nextId.attach(server.store(), QStringLiteral("favouritePhraseIds"), 100);
    store->phrases.attach(server.store(), QStringLiteral("favouritePhrases"));
    DevServer *self = &server;
    server.setHandler(Data::FavoritesType, [self, store](ServerSession *session, const Data::Request &request) {
        const quint32 userId = session->user().id();
        Data::Favorites phrase = request.parameter(QStringLiteral("data")).value<Data::Favorites>();
        const QString missing = WriteChecks::missingRecord(request.parameter(QStringLiteral("data")), qMetaTypeId<Data::Favorites>());
        if (!missing.isEmpty()) {
            Data::Response refused = refusal(request, missing);
            refused.setParameter(QStringLiteral("localId"), request.parameter(QStringLiteral("localId")));
            self->answer(session, refused);
            return;
        }
        // Has to stay above the sign-in check, which answers: a deletion nobody is signed in for,
        // or of another user's phrase, is dropped in silence.
        if (request.action() == Data::DeleteAction) {
            // Deletions are fire and forget: no answer, and only the owner's phrase goes.
            if (userId != 0 && store->phrases.contains(phrase.id()) && store->phrases.value(phrase.id()).first == userId)
                store->phrases.remove(phrase.id());
            return;
        }
        if (userId == 0 || (request.action() != Data::AddAction && request.action() != Data::ChangeAction)) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setParameter(QStringLiteral("localId"), request.parameter(QStringLiteral("localId")));
            self->answer(session, refused);
            return;
        }
        // A phrase is kept for its text.
        if (phrase.text().trimmed().isEmpty()) {
            Data::Response refused = refusal(request, QStringLiteral("Fraasi tekst puudub"));
            refused.setParameter(QStringLiteral("localId"), request.parameter(QStringLiteral("localId")));
            self->answer(session, refused);
            return;
        }
        if (request.action() == Data::AddAction) {
            // An id the client sent with an add is overwritten here, so an add cannot replace a
            // stored phrase.
            phrase.setId(store->nextId.take());
        } else if (phrase.id() == 0
                   || (store->phrases.contains(phrase.id()) && store->phrases.value(phrase.id()).first != userId)) {
            Data::Response refused = answerTo(request, Data::StatusFailed);
            refused.setParameter(QStringLiteral("localId"), request.parameter(QStringLiteral("localId")));
            self->answer(session, refused);
            return;
        }
        // Also takes a change whose id the store does not hold: the phrase is then kept under that
        // id, with the sender as its owner. For a known id the whole phrase is replaced.
        store->phrases.insert(phrase.id(), qMakePair(userId, phrase));
        Data::Response response = answerTo(request, Data::StatusSuccess);
        response.setParameter(QStringLiteral("id"), phrase.id());
        response.setParameter(QStringLiteral("localId"), request.parameter(QStringLiteral("localId")));
        response.setData(QVariant::fromValue(phrase));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction, Data::DeleteAction}).forEveryone().takes<Data::Favorites>());
}
