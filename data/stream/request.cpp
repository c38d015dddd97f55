/*
 * Keeps a request in an implicitly shared record and converts it to and from JSON and the binary
 * form used on the link. The constructors that take values delegate to one another, so they end up
 * with a "function" parameter and a random id. Both readers fill a request that already exists,
 * and the caller then has to check the outcome: the returned bool for JSON, the stream's status
 * for binary. The two stream operators must keep the same field order: type, hash, parameters,
 * timestamp, action.
 */
#include "data/stream/request.h"

#include "data/stream/boundedread.h"

#include "data/core/jsonfields.h"
#include "data/core/typeentry.h"
#include "data/core/variantjson.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace Data {

const int RequestMetaTypeId = Registry::registerBeforeMain<Request>();

namespace {
const QString FunctionKey = QStringLiteral("function");

// "function" is always present as a text, also when the caller names none.
QString functionText(const QString &function)
{
    // Only a null string is replaced; one that is empty but not null passes through as it is.
    return function.isNull() ? QString(QLatin1String("")) : function;
}
} // namespace

class RequestData : public QSharedData
{
public:
    int action = 0;
    // Drawn only when a new record is made. Copying a record, as a detach does, keeps the id.
    QByteArray hash = Request::generateHash();
    QVariantMap parameters;
    QDateTime timestamp;
    int type = 0;
};

Request::Request(const QString &function) : d(new RequestData)
{
    d->parameters.insert(FunctionKey, functionText(function));
}

Request::Request(int type, const QString &function) : Request(function)
{
    d->type = type;
}

Request::Request(int type, const QVariant &data, const QString &function) : Request(type, function)
{
    d->parameters.insert(QStringLiteral("data"), data);
}

Request::Request(int type, int action, const QVariant &data, const QString &function)
    : Request(type, data, function)
{
    d->action = action;
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete RequestData
// to copy or delete it.
Request::Request(const Request &other) = default;
Request &Request::operator=(const Request &other) = default;
Request::~Request() = default;

QByteArray Request::generateHash()
{
    // The server remembers a save's answer by its user and this id: two workstations of one
    // user must never draw the same ids, as a generator seeded with the start time made them.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // The length is passed explicitly since random bytes may include zeros, which would otherwise
    // end the array early.
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

int Request::action() const { return d->action; }
// The non-const access to d detaches first, so a setter leaves other copies of this request
// unchanged.
void Request::setAction(int action) { d->action = action; }
QByteArray Request::hash() const { return d->hash; }
void Request::setHash(const QByteArray &hash) { d->hash = hash; }
QVariant Request::parameter(const QString &key) const { return d->parameters.value(key); }
void Request::setParameter(const QString &key, const QVariant &value) { d->parameters.insert(key, value); }
QVariantMap Request::parameters() const { return d->parameters; }
void Request::setParameters(const QVariantMap &parameters) { d->parameters = parameters; }
QDateTime Request::timestamp() const { return d->timestamp; }
void Request::setTimestamp(const QDateTime &timestamp) { d->timestamp = timestamp; }
int Request::type() const { return d->type; }
void Request::setType(int type) { d->type = type; }

void Request::setParameter(const QString &key, const QString &text)
{
    // Storing "7" and then "0" under one key leaves no entry, and parameter() returns an invalid
    // variant.
    if (!text.isEmpty() && text != QLatin1String("0"))
        d->parameters.insert(key, text);
    else
        d->parameters.remove(key);
}

QVariant Request::toVariant() const
{
    return QVariant::fromValue(*this);
}

bool Request::operator==(const Request &other) const
{
    // The id counts too, so two requests built separately from the same values compare unequal.
    return d->action == other.d->action && d->hash == other.d->hash && d->parameters == other.d->parameters
        && d->timestamp == other.d->timestamp && d->type == other.d->type;
}

QJsonValue Request::toJson(int flags) const
{
    return QJsonObject{
        {QStringLiteral("action"), d->action},
        {QStringLiteral("hash"), toJsonBase64(d->hash)},
        {QStringLiteral("parameters"), toJsonObject(d->parameters, flags)},
        {QStringLiteral("timestamp"), toJsonValue(d->timestamp)},
        {QStringLiteral("type"), d->type},
    };
}

bool Request::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // The constructor's own entry must not pass for one read from the JSON.
    d->parameters.remove(FunctionKey);
    // The &= below does not short-circuit: later keys are still read after a failure, so false can
    // leave the request partly filled.
    bool ok = readKey(object, "action", d->action);
    ok &= readKey(object, "hash", d->hash);
    ok &= fromJsonObject(object.value(QLatin1String("parameters")), d->parameters);
    ok &= readKey(object, "timestamp", d->timestamp);
    ok &= readKey(object, "type", d->type);
    return ok;
}

QDataStream &operator<<(QDataStream &stream, const Request &request)
{
    const RequestData &d = *request.d;
    return stream << quint8(d.type) << d.hash << d.parameters << d.timestamp << quint8(d.action);
}

QDataStream &operator>>(QDataStream &stream, Request &request)
{
    RequestData &d = *request.d;
    // The members are ints, but the stream holds one byte for each; reading into an int would
    // consume four.
    quint8 type = 0;
    quint8 action = 0;
    d.parameters.clear();
    stream >> type >> d.hash;
    Stream::read(stream, d.parameters);
    stream >> d.timestamp >> action;
    d.type = type;
    d.action = action;
    return stream;
}

} // namespace Data
