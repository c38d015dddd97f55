#include "devserver/templates.h"

#include "data/records/rights.h"
#include "data/records/favorites.h"
#include "data/records/healthfund.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/messages.h"
#include "devserver/server.h"
#include "devserver/storedrecords.h"
#include "devserver/writechecks.h"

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

// Kept in the server's store by id, the demo templates seeded into a new store once.
struct TemplateBook
{
    StoredMap<qint32, Data::MessageTemplate> templates;
    StoredCounter ids;

    explicit TemplateBook(Store *store)
    {
        const bool fresh = templates.attach(store, QStringLiteral("messageTemplates"));
        ids.attach(store, QStringLiteral("messageTemplateIds"), 1000);
        if (!fresh)
            return;
        StoreBatch batch(store);
        for (const Data::MessageTemplate &demo : demoMessageTemplates())
            templates.insert(demo.id(), demo);
    }
};

} // namespace

void installMessageTemplates(DevServer &server)
{
    DevServer *self = &server;
    auto book = std::make_shared<TemplateBook>(server.store());
    server.setPushHandler(Data::MessageTemplateType, [book](ServerSession *session, const Data::Response &pushed) {
        if (!Data::Rights::mayChangeMessageTemplates(Data::Rights::writerOf(session->user()))) {
            qWarning("message template refused: the user may not change templates");
            return;
        }
        const QString missing = WriteChecks::missingRecord(pushed.data(), qMetaTypeId<Data::MessageTemplate>());
        if (!missing.isEmpty())
            return WriteChecks::refused(session, "message templates", missing);
        Data::MessageTemplate changed = pushed.data().value<Data::MessageTemplate>();
        const int action = changed.action();
        changed.setAction(0);
        if (action == 0) {
            if (changed.name().trimmed().size() < 2)
                return;
            changed.setId(qint32(book->ids.take()));
            book->templates.insert(changed.id(), changed);
            return;
        }
        if (!book->templates.contains(changed.id()))
            return;
        if (action == 2)
            book->templates.remove(changed.id());
        else if (action == 1 && changed.name().trimmed().size() >= 2)
            book->templates.insert(changed.id(), changed);
    }, CarriedRecord::of<Data::MessageTemplate>());
    // The reminder service's last runs (60 "smsServiceStatus"): the regular run and the same-day
    // SMS of today, the same-day e-mails of yesterday. Other questions of 60 go on.
    const DevServer::Handler earlierQuick = server.takeOver(Data::QuickListType);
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
    }, DevServer::Access::reads() | server.accessOf(Data::QuickListType));
    // The templates stored here answer in place of the code tables' demo list.
    server.takeOver(Data::MessageTemplateListType);
    server.setHandler(Data::MessageTemplateListType, [self, book](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setParameters({});
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(Data::MessageTemplateList(book->templates.values())));
        self->answer(session, response);
    }, DevServer::Access::reads());
}
