/*
 * Keeps a response in an implicitly shared record and converts it to and from JSON and the link's
 * binary form. A response either starts with an id of its own, takes over the header of a request,
 * or is unpacked from a variant. The binary form ends with a counted list of further records, and
 * its field order differs from that of a request, so the two are not interchangeable. Readers fill
 * an existing response and may leave it partly filled on failure; callers must check the returned
 * bool or the stream's status.
 */
#include "data/stream/response.h"

#include "data/stream/boundedread.h"

#include "data/core/jsonfields.h"
#include "data/core/typeentry.h"
#include "data/core/variantjson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Data {

const int ResponseMetaTypeId = Registry::registerBeforeMain<Response>();

class ResponseData : public QSharedData
{
public:
    int type = 0;
    QDateTime timestamp;
    // Empty in a new record, unlike in RequestData: the constructors supply it, so answering a
    // request does not draw a random id only to overwrite it.
    QByteArray hash;
    int action = 0;
    QVariantMap parameters;
    QVariant data;
    int status = StatusNotSet;
    QVariantList additionalObjects;
};

Response::Response(const QString &function) : d(new ResponseData)
{
    d->hash = Request::generateHash();
    d->parameters.insert(QStringLiteral("function"), function.isNull() ? QString(QLatin1String("")) : function);
}

Response::Response(int type, const QString &function) : Response(function)
{
    d->type = type;
}

Response::Response(int type, const QVariant &data, const QString &function) : Response(type, function)
{
    d->data = data;
}

// Keeping the request's id is what lets the answer be matched to it. The "function" parameter
// arrives with the copied parameters, so it is not inserted separately.
Response::Response(const Request &request) : d(new ResponseData)
{
    d->type = request.type();
    d->action = request.action();
    d->timestamp = request.timestamp();
    d->hash = request.hash();
    d->parameters = request.parameters();
}

// The pointer d starts out null here, so every branch has to set it; the other methods use it
// without a check.
Response::Response(const QVariant &variant)
{
    // An exact match shares the stored record without copying its contents. The second branch
    // serves types with a registered conversion to Response.
    if (variant.userType() == qMetaTypeId<Response>())
        d = variant.value<Response>().d;
    else if (variant.canConvert<Response>())
        *this = variant.value<Response>();
    else
        *this = Response();
}

Response::Response(const Response &other) = default;
Response &Response::operator=(const Response &other) = default;
Response::~Response() = default;

int Response::type() const { return d->type; }
// Detaches from other copies before writing, as the other setters do.
void Response::setType(int type) { d->type = type; }
QDateTime Response::timestamp() const { return d->timestamp; }
void Response::setTimestamp(const QDateTime &timestamp) { d->timestamp = timestamp; }
QByteArray Response::hash() const { return d->hash; }
void Response::setHash(const QByteArray &hash) { d->hash = hash; }
int Response::action() const { return d->action; }
void Response::setAction(int action) { d->action = action; }
QVariant Response::parameter(const QString &key) const { return d->parameters.value(key); }
void Response::setParameter(const QString &key, const QVariant &value) { d->parameters.insert(key, value); }
QVariantMap Response::parameters() const { return d->parameters; }
void Response::setParameters(const QVariantMap &parameters) { d->parameters = parameters; }
QVariant Response::data() const { return d->data; }
void Response::setData(const QVariant &data) { d->data = data; }
int Response::status() const { return d->status; }
void Response::setStatus(int status) { d->status = status; }
QVariantList Response::additionalObjects() const { return d->additionalObjects; }
void Response::setAdditionalObjects(const QVariantList &objects) { d->additionalObjects = objects; }

bool Response::isLockAnswer() const
{
    // Both ends count, and type and status play no part. A new response has action 0 and is
    // therefore not a lock answer.
    return d->action >= 1 && d->action <= 5;
}

QVariant Response::toVariant() const
{
    return QVariant::fromValue(*this);
}

bool Response::operator==(const Response &other) const
{
    return d->type == other.d->type && d->timestamp == other.d->timestamp && d->hash == other.d->hash
        && d->action == other.d->action && d->parameters == other.d->parameters && d->data == other.d->data
        && d->status == other.d->status && d->additionalObjects == other.d->additionalObjects;
}

QJsonValue Response::toJson(int flags) const
{
    return QJsonObject{
        {QStringLiteral("type"), d->type},
        {QStringLiteral("timestamp"), toJsonValue(d->timestamp)},
        {QStringLiteral("hash"), toJsonBase64(d->hash)},
        {QStringLiteral("action"), d->action},
        {QStringLiteral("parameters"), toJsonObject(d->parameters, flags)},
        {QStringLiteral("data"), Data::toJson(d->data, flags)},
        {QStringLiteral("status"), d->status},
        {QStringLiteral("additionalObjects"), Data::toJson(QVariant(d->additionalObjects), flags)},
    };
}

bool Response::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // Removes the entry made by the constructor, so that it cannot be mistaken for one from the
    // JSON.
    d->parameters.remove(QStringLiteral("function"));
    bool ok = readKey(object, "type", d->type);
    ok &= readKey(object, "timestamp", d->timestamp);
    ok &= readKey(object, "hash", d->hash);
    ok &= readKey(object, "action", d->action);
    ok &= fromJsonObject(object.value(QLatin1String("parameters")), d->parameters);
    ok &= jsonToVariant(object.value(QLatin1String("data")), d->data);
    ok &= readKey(object, "status", d->status);
    const QJsonValue objects = object.value(QLatin1String("additionalObjects"));
    if (objects.isArray()) {
        const QJsonArray array = objects.toArray();
        for (const QJsonValue &item : array) {
            QVariant element;
            ok &= jsonToVariant(item, element);
            // Appended even if its conversion failed, so the elements keep their order and number
            // while ok reports the failure.
            d->additionalObjects.append(element);
        }
    } else {
        // A missing key also ends up here, since it yields an undefined value: a writer must send
        // an empty array when there are no further records.
        ok = false;
    }
    return ok;
}

QDataStream &operator<<(QDataStream &stream, const Response &response)
{
    const ResponseData &d = *response.d;
    // Type, action and status take one byte each, so only values from 0 to 255 come back
    // unchanged. The count goes ahead of the records because the reader needs it to know where the
    // list ends.
    stream << quint8(d.type) << d.hash << d.data << d.parameters << d.timestamp << quint8(d.action)
           << quint8(d.status) << quint32(d.additionalObjects.size());
    for (const QVariant &object : d.additionalObjects)
        stream << object;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Response &response)
{
    ResponseData &d = *response.d;
    quint8 type = 0;
    quint8 action = 0;
    quint8 status = 0;
    quint32 count = 0;
    // Cleared first so that nothing from an earlier use of this object mixes with what is read.
    d.parameters.clear();
    d.additionalObjects.clear();
    stream >> type >> d.hash;
    Stream::read(stream, d.data);
    Stream::read(stream, d.parameters);
    stream >> d.timestamp >> action >> status;
    count = Stream::readCount(stream);
    d.type = type;
    d.action = action;
    d.status = status;
    // The count is only a claim by the sender, so the loop also stops at the first read error.
    // With a count of 5 and a broken third record, two are kept: the check below drops the third,
    // and the loop condition then ends the loop.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QVariant object;
        Stream::read(stream, object);
        if (stream.status() == QDataStream::Ok)
            d.additionalObjects.append(object);
    }
    return stream;
}

} // namespace Data
