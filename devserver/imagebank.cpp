#include "devserver/imagebank.h"

#include "data/core/personalcode.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"

#include <QUrl>

NationalImageBank::NationalImageBank(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("nationalImageBank"));
    accounts.insert(1, QStringLiteral("PP1001"));
}

NationalImageBank *NationalImageBank::of(DevServer &server)
{
    if (auto *existing = server.findChild<NationalImageBank *>(QStringLiteral("nationalImageBank"), Qt::FindDirectChildrenOnly))
        return existing;
    return new NationalImageBank(server);
}

NationalImageBank::Answer NationalImageBank::address(uint clinicId, const QString &personalCode) const
{
    const QString account = accounts.value(clinicId);
    if (account.isEmpty())
        return {false, QStringLiteral("Image bank login failed: unknown user or wrong password")};
    if (!Data::isValidPersonalCode(personalCode))
        return {false, QStringLiteral("No pictures found for the patient")};
    return {true, viewer.arg(QString::fromLatin1(QUrl::toPercentEncoding(account)),
                             QString::fromLatin1(QUrl::toPercentEncoding(personalCode)))};
}

void installImageBank(DevServer &server)
{
    DevServer *self = &server;
    NationalImageBank *bank = NationalImageBank::of(server);
    server.setHandler(Data::HTTPType, [self, bank](ServerSession *session, const Data::Request &request) {
        if (session->user().id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Not signed in")));
            return;
        }
        if (request.parameter(QStringLiteral("type")).toString() != QLatin1String("pildipank")) {
            Data::Response response = answerTo(request, Data::StatusFailed);
            response.setData(QStringLiteral("Unknown address type"));
            self->answer(session, response);
            return;
        }
        const NationalImageBank::Answer answer = bank->address(request.parameter(QStringLiteral("clinicId")).toUInt(),
                                                       request.parameter(QStringLiteral("ssid")).toString());
        Data::Response response = answerTo(request, answer.ok ? Data::StatusSuccess : Data::StatusFailed);
        response.setData(answer.text);
        self->answer(session, response);
    });
}
