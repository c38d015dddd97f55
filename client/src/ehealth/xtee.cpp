/*
 * Builds the practice server's requests for Fund queries and terminology value sets and sends them
 * over the shared Socket. The person queries do not wait: Injured sends once, from the event loop
 * after its construction, and HKHyvitis remembers the last code with its rate; both hand answers
 * on by signal. Termx waits for its answer inside the call and reads it through responseObject().
 */
#include "client/src/ehealth/xtee.h"

#include "client/src/cache/model.h"
#include "client/src/ehealth/fundanswer.h"
#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Xtee {

Data::Request makeRequest(int action, const QString &list, const QVariantMap &map)
{
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), QVariant(action));
    request.setParameter(QStringLiteral("clinic2"), QVariant(Model::issuerClinic().regNo()));
    request.setParameter(QStringLiteral("list"), QVariant(list));
    request.setParameter(QStringLiteral("map"), QVariant(map));
    return request;
}

Injured::Injured(const QString &ssid, QObject *parent) : QObject(parent)
{
    Socket *link = Socket::instance();
    if (ssid.isEmpty() || !link)
        return;
    const QVariantMap map{{QStringLiteral("ssid"), ssid},
                          {QStringLiteral("date"), Socket::dateTime().date()}};
    // A quick answer would otherwise be emitted inside the constructor, before anyone could
    // connect to it: the query leaves from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, request = makeRequest(Action, QStringLiteral("kindlustatus"), map)] {
            // Looked up again because this runs later, when the link may be gone; nothing is then
            // sent or emitted. With `this` as context, the call is dropped if the object is
            // deleted first.
            if (Socket *link = Socket::instance())
                link->send(request, 0).then(this, [this](const Data::Response &resp) { emit receivedResponse(resp); });
        },
        Qt::QueuedConnection);
}

HKHyvitis::HKHyvitis(QObject *parent) : QObject(parent) {}

void HKHyvitis::query(const QString &ssid)
{
    if (ssid.isEmpty())
        return;
    if (ssid == m_ssid) {
        // Still running, or its answer gave no rate: not asked again.
        if (!m_rate.isEmpty())
            emit receivedResponse(ssid, m_rate);
        return;
    }
    // Both are set before the send, since the answer may come before it returns: received() keeps
    // a rate only for the code in m_ssid, and the former person's rate must not be given out for
    // the new one.
    m_ssid = ssid;
    m_rate.clear();
    Socket *link = Socket::instance();
    if (!link)
        return;
    link->send(makeRequest(Action, QStringLiteral("HKj22kRavi"), {{QStringLiteral("ssid"), ssid}}), 0)
        .then(this, [this, ssid](const Data::Response &resp) { received(ssid, resp); });
}

QString HKHyvitis::rateOf(const Data::Response &resp)
{
    if (resp.status() != Data::StatusSuccess)
        return QString();
    const FundAnswer answer(resp);
    // A success status alone is not enough: a fault code, or a right to the benefit given as the
    // exact text "false", also counts as no rate.
    if (!answer.isValid() || !answer.text(QStringLiteral("faultCode")).isEmpty()
        || answer.text(QStringLiteral("oigus_hyvitisele")) == QLatin1String("false"))
        return QString();
    return answer.text(QStringLiteral("hyv_maar_kood"));
}

void HKHyvitis::received(const QString &ssid, const Data::Response &resp)
{
    const QString rate = rateOf(resp);
    if (rate.isEmpty())
        return;
    // A late answer is still emitted under its own code but not kept: after query(A) and query(B),
    // the rate of A must not be stored as that of B.
    if (ssid == m_ssid)
        m_rate = rate;
    emit receivedResponse(ssid, rate);
}

} // namespace Xtee

Termx::Termx(QObject *parent) : QObject(parent) {}

bool Termx::valueSet(QVariantList &values, const QString &system, const QString &version)
{
    values.clear();
    QJsonObject result;
    if (!fetchValueSet(result, system, version))
        return false;
    // An answer without a "data" array gives an empty list and still returns true.
    values = result.value(QStringLiteral("data")).toArray().toVariantList();
    return true;
}

bool Termx::fetchValueSet(QJsonObject &result, const QString &system, const QString &version)
{
    // Emptied first, so that a return without a link leaves nothing of the caller's former object.
    result = QJsonObject();
    Data::Request request(Data::TermxValueSetType, QString());
    request.setParameter(QStringLiteral("resource_table"), QVariant(QStringLiteral("termx_valueset")));
    request.setParameter(QStringLiteral("systemParam"), QVariant(QStringLiteral("poju-tyyp")));
    if (!system.isEmpty())
        request.setParameter(QStringLiteral("system"), QVariant(system));
    if (!version.isEmpty())
        request.setParameter(QStringLiteral("version"), QVariant(version));
    Socket *link = Socket::instance();
    if (!link)
        return false;
    const Data::Response resp = link->call(this, request, TimeoutMs);
    // Filled before the status is judged, so that a failed answer still hands its error object to
    // the caller.
    result = responseObject(resp);
    return resp.status() != Data::StatusFailed;
}

QJsonObject responseObject(const Data::Response &response)
{
    const QVariant data = response.data();
    switch (data.userType()) {
    case QMetaType::QVariantMap: return QJsonObject::fromVariantMap(data.toMap());
    case QMetaType::QJsonObject: return data.toJsonObject();
    case QMetaType::QByteArray:
    // Text that does not parse, or whose top level is an array, gives an empty object too.
    case QMetaType::QString: return QJsonDocument::fromJson(data.toByteArray()).object();
    default: return QJsonObject();
    }
}
