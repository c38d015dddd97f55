#include "devserver/session.h"

#include "devserver/server.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QMutex>

#include <memory>

namespace {

} // namespace

void installSession(DevServer &server)
{
    DevServer *self = &server;
    // Settings a user stored, by user id; the stand-in keeps them only while it runs.
    auto stored = std::make_shared<QHash<quint32, QHash<QByteArray, QVariant>>>();
    auto mutex = std::make_shared<QMutex>();

    server.setHandler(Data::SettingType, [self, stored, mutex](ServerSession *session, const Data::Request &request) {
        const Data::Setting setting = request.parameter(QStringLiteral("data")).value<Data::Setting>();
        {
            QMutexLocker lock(mutex.get());
            // Firm-wide values are the managers' to change.
            if (setting.level() != Data::UserLevel && !(session->user().level() & (0x04 | 0x40 | 0x80))) {
                Data::Response refused(request);
                refused.setStatus(Data::StatusFailed);
                self->answer(session, refused);
                return;
            }
            (*stored)[session->user().id()].insert(setting.key(), setting.value());
        }
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        self->answer(session, response);
    });

    // No unconfirmed documents: an answer without data.
    server.setHandler(Data::XteeListType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        response.setData(QByteArray());
        self->answer(session, response);
    });

    server.setHandler(Data::ServerSettingType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setStatus(Data::StatusSuccess);
        // The support-message service is not offered by the stand-in.
        const QString key = request.parameter(QStringLiteral("key")).toString();
        response.setData(key == QLatin1String("JIRA/enabled") ? QStringLiteral("false") : QString());
        self->answer(session, response);
    });
}
