#include "devserver/templates.h"

#include "data/records/favorites.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/messages.h"
#include "devserver/server.h"

#include <QDataStream>

#include <memory>

namespace {

// A run's time as the reminder service reports it: a variant in stream version 10.
QByteArray runTime(const QDateTime &time)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(10);
    stream << QVariant(time);
    return bytes;
}

struct TemplateBook
{
    Data::MessageTemplateList templates = demoMessageTemplates();
    qint32 nextId = 1000;
};

} // namespace

void installMessageTemplates(DevServer &server)
{
    DevServer *self = &server;
    auto book = std::make_shared<TemplateBook>();
    server.setPushHandler(Data::MessageTemplateType, [book](ServerSession *session, const Data::Response &pushed) {
        if (!(session->user().level() & (0x1 | 0x4))) {
            qWarning("message template refused: the user may not change templates");
            return;
        }
        Data::MessageTemplate changed = pushed.data().value<Data::MessageTemplate>();
        const int action = changed.action();
        changed.setAction(0);
        Data::MessageTemplateList &templates = book->templates;
        if (action == 0) {
            if (changed.name().trimmed().size() < 2)
                return;
            changed.setId(book->nextId++);
            templates << changed;
            return;
        }
        for (int i = 0; i < templates.size(); ++i) {
            if (templates.at(i).id() != changed.id())
                continue;
            if (action == 2)
                templates.removeAt(i);
            else if (action == 1 && changed.name().trimmed().size() >= 2)
                templates[i] = changed;
            return;
        }
    });
    // The reminder service's last runs (60 "smsServiceStatus"): the regular run and the same-day
    // SMS of today, the same-day e-mails of yesterday. Other questions of 60 go on.
    const DevServer::Handler earlierQuick = server.handler(Data::QuickListType);
    server.setHandler(Data::QuickListType, [self, earlierQuick](ServerSession *session, const Data::Request &request) {
        if (!request.parameters().contains(QStringLiteral("smsServiceStatus"))) {
            if (earlierQuick)
                earlierQuick(session, request);
            return;
        }
        Data::Response response(request);
        response.setParameters({});
        const QDateTime now = self->now();
        const QVariantMap runs{{QStringLiteral("lastRegular"), runTime(QDateTime(now.date(), QTime(6, 0, 12)))},
                               {QStringLiteral("lastTodaySMS"), runTime(QDateTime(now.date(), QTime(7, 30, 5)))},
                               {QStringLiteral("lastTodayEmail"), runTime(QDateTime(now.date().addDays(-1), QTime(7, 30, 9)))}};
        Data::QuickList list;
        list.setValues({{QByteArrayLiteral("data"), runs}});
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(list));
        self->answer(session, response);
    });
    server.setHandler(Data::MessageTemplateListType, [self, book](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setParameters({});
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(book->templates));
        self->answer(session, response);
    });
}
