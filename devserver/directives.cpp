#include "devserver/directives.h"

#include "data/stream/requesttype.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

void createDirectiveTable(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directives (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "patientId INTEGER NOT NULL, record BLOB NOT NULL)"));
}

Data::DirectiveList selectDirectives(QSqlDatabase db, const char *where, quint32 value)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT record FROM directives WHERE %1 ORDER BY id").arg(QLatin1String(where)));
    query.addBindValue(value);
    Data::DirectiveList found;
    if (query.exec()) {
        while (query.next()) {
            Data::Directive directive;
            directive.fromJson(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
            found << directive;
        }
    }
    return found;
}

} // namespace

Data::Directive addDirective(Store &store, const Data::Directive &directive)
{
    QSqlDatabase db = store.database();
    createDirectiveTable(db);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO directives (patientId, record) VALUES (?, '')"));
    query.addBindValue(directive.clientId());
    if (!query.exec())
        return Data::Directive();
    const quint32 id = query.lastInsertId().toUInt();
    // The id is the store's: the record carries it from now on.
    QJsonObject json = directive.toJson().toObject();
    json.insert(QStringLiteral("directiveId"), double(id));
    Data::Directive stored;
    stored.fromJson(json);
    query.prepare(QStringLiteral("UPDATE directives SET record = ? WHERE id = ?"));
    query.addBindValue(QJsonDocument(json).toJson(QJsonDocument::Compact));
    query.addBindValue(id);
    query.exec();
    return stored;
}

void installDirectives(DevServer &server)
{
    createDirectiveTable(server.store()->database());
    DevServer *self = &server;
    server.setHandler(Data::DirectiveListType, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        QSqlDatabase db = self->store()->database();
        const QVariant one = request.parameter(QStringLiteral("directiveId"));
        const Data::DirectiveList found = one.isValid()
            ? selectDirectives(db, "id = ?", one.toUInt())
            : selectDirectives(db, "patientId = ?", request.parameter(QStringLiteral("id")).toUInt());
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        self->answer(session, response);
    });
}
