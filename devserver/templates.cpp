#include "devserver/templates.h"

#include "data/records/favorites.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/messages.h"
#include "devserver/server.h"

#include <memory>

namespace {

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
    server.setHandler(Data::MessageTemplateListType, [self, book](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setParameters({});
        if (session->user().id() == 0) {
            response.setStatus(Data::StatusFailed);
            self->answer(session, response);
            return;
        }
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(book->templates));
        self->answer(session, response);
    });
}
