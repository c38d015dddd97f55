#include "devserver/directives.h"

#include "data/stream/requesttype.h"
#include "devserver/patientrecords.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

const QString DirectiveTable = QStringLiteral("directives");

} // namespace

Data::Directive addDirective(Store &store, const Data::Directive &directive)
{
    QSqlDatabase db = store.database();
    PatientRecords::createTable(db, DirectiveTable);
    const quint32 id = PatientRecords::addRow(db, DirectiveTable, directive.clientId());
    if (id == 0)
        return Data::Directive();
    // The id is the store's: the record carries it from now on.
    QJsonObject json = directive.toJson().toObject();
    json.insert(QStringLiteral("directiveId"), double(id));
    Data::Directive stored;
    stored.fromJson(json);
    PatientRecords::write(db, DirectiveTable, id, json);
    return stored;
}

void installDirectives(DevServer &server)
{
    PatientRecords::createTable(server.store()->database(), DirectiveTable);
    DevServer *self = &server;
    server.setHandler(Data::DirectiveListType, [self](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, answerTo(request, Data::StatusFailed));
            return;
        }
        QSqlDatabase db = self->store()->database();
        const QVariant one = request.parameter(QStringLiteral("directiveId"));
        const Data::DirectiveList found = one.isValid()
            ? PatientRecords::selectAs<Data::Directive>(db, DirectiveTable, "id", one.toUInt())
            : PatientRecords::selectAs<Data::Directive>(db, DirectiveTable, "patientId", request.parameter(QStringLiteral("id")).toUInt());
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        self->answer(session, response);
    });
}
