#include "devserver/session.h"

#include "devserver/firmsettings.h"
#include "devserver/server.h"
#include "devserver/writechecks.h"
#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"


void installSession(DevServer &server)
{
    DevServer *self = &server;
    SettingBook *settings = SettingBook::of(server);

    // Stored for good and sent on to the other workstations it concerns.
    server.setHandler(Data::SettingType, [self, settings](ServerSession *session, const Data::Request &request) {
        const QVariant data = request.parameter(QStringLiteral("data"));
        const Data::Setting setting = data.value<Data::Setting>();
        // A setting is kept under its key; nothing else is one.
        const QString missing = WriteChecks::missingRecord(data, qMetaTypeId<Data::Setting>());
        if (!missing.isEmpty() || setting.key().trimmed().isEmpty()) {
            const QString reason = missing.isEmpty() ? QStringLiteral("Seade nimetu") : missing;
            WriteChecks::refused(session, "settings", reason);
            self->answer(session, refusal(request, reason));
            return;
        }
        // The firm's values are the managers' to change; the settings window's own locks only
        // whoever may open that window now.
        if (setting.level() != Data::UserLevel
            && !Data::Rights::mayWriteFirmSetting(WriteChecks::writer(session), setting.key(),
                                                  WriteChecks::firmSetting(*self, "Clinics/locked", false).toBool(),
                                                  WriteChecks::firmList(*self, "Supermanagers/userList"))) {
            WriteChecks::refused(session, "settings", QString::fromLatin1(setting.key()));
            Data::Response refused(request);
            refused.setStatus(Data::StatusFailed);
            self->answer(session, refused);
            return;
        }
        settings->put(setting, session->user().id());
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        self->answer(session, response);
        settings->pushChange(setting, session);
    }, DevServer::Access::writes().forEveryone().takes<Data::Setting>());

    // No unconfirmed documents: an answer without data.
    server.setHandler(Data::XteeListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        response.setData(QByteArray());
        self->answer(session, response);
    }, DevServer::Access::reads());

    server.setHandler(Data::ServerSettingType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        // The support-message service is not offered by the stand-in.
        const QString key = request.parameter(QStringLiteral("key")).toString();
        response.setData(key == QLatin1String("JIRA/enabled") ? QStringLiteral("false") : QString());
        self->answer(session, response);
    }, DevServer::Access::reads());
}
