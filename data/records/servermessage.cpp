/*
 * Turns three kinds of value into JSON and into binary stream form and back: a typed message with
 * a map of parameters, a diagnostic log entry, and the status a client reports about itself. The
 * typed message keeps its members directly, while the other two keep theirs in a data class
 * private to this code, reached through d. For those two, one table per class names the JSON keys
 * and serves both reading and writing. The stream operators are written by hand instead: nothing
 * in the stream names a field, so each pair must list the same fields in the same order and
 * widths.
 */
#include "data/records/servermessage.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/stream/streamconfig.h"

#include <QJsonObject>
#include <QRandomGenerator>

namespace Data {

// ---- server message ----

QString ServerMessage::message() const
{
    // A missing "message" key gives an empty string, as the map then returns an invalid QVariant.
    return m_parameters.value(QStringLiteral("message")).toString();
}

// Anything but a JSON object is refused before a member is touched.
bool ServerMessage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = readKey(object, "m_type", m_type);
    // Joined with &= rather than &&, so the parameters are read even when the type could not be. A
    // false result can therefore still leave the message partly changed.
    ok &= fromJsonObject(object.value(QLatin1String("m_parameters")), m_parameters);
    return ok;
}

QJsonValue ServerMessage::toJson(int flags) const
{
    return QJsonObject{
        {QStringLiteral("m_type"), m_type},
        {QStringLiteral("m_parameters"), toJsonObject(m_parameters, flags)},
    };
}

bool ServerMessage::operator==(const ServerMessage &other) const
{
    return m_type == other.m_type && m_parameters == other.m_parameters;
}

// The type travels as a single byte, so only 0 to 255 arrive unchanged; 256 would arrive as 0.
// JSON writes m_type without this narrowing.
QDataStream &operator<<(QDataStream &stream, const ServerMessage &message)
{
    return stream << quint8(message.type()) << message.parameters();
}

// Both parts are read into locals and set afterwards whatever the state of the stream. If the
// stream ends early the type becomes 0, so the caller has to look at the stream's status to tell
// this from a real type 0.
QDataStream &operator>>(QDataStream &stream, ServerMessage &message)
{
    quint8 type = 0;
    QVariantMap parameters;
    stream >> type;
    Stream::read(stream, parameters);
    message.setType(type);
    message.setParameters(parameters);
    return stream;
}

// ---- diagnostic message ----

class SystemDiagnosticMessageData : public QSharedData
{
public:
    qint32 level = SystemDiagnosticMessage::Debug;
    QString message;
    QString file;
    qint32 line = 0;
    QString function;

    // The table is built on the first call and shared by all later ones. A new field needs an
    // entry here for JSON, and separately a place in both stream operators, in operator== and, if
    // it is to be shown, in toString().
    static const Fields::JsonFields<SystemDiagnosticMessageData> &json()
    {
        using D = SystemDiagnosticMessageData;
        static const Fields::JsonFields<D> fields{
            {"level", &D::level}, {"message", &D::message},   {"file", &D::file},
            {"line", &D::line},   {"function", &D::function},
        };
        return fields;
    }
};

SystemDiagnosticMessage::SystemDiagnosticMessage() : d(new SystemDiagnosticMessageData) {}

// Builds the entry from what a Qt message handler is given.
SystemDiagnosticMessage::SystemDiagnosticMessage(QtMsgType type, const QMessageLogContext &context,
                                                 const QString &message)
    : d(new SystemDiagnosticMessageData)
{
    switch (type) {
    case QtWarningMsg:
        d->level = Warning;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        d->level = Critical;
        break;
    // QtDebugMsg and QtInfoMsg both end here, so an info message is told apart from a debug one no
    // further on.
    default:
        d->level = Debug;
        break;
    }
    d->message = message;
    // Qt passes null for file and function when the context is not recorded, as in release builds
    // by default. They then become empty strings, which toString() relies on to leave the location
    // out.
    d->file = context.file ? QString::fromUtf8(context.file) : QString();
    d->line = context.line;
    d->function = context.function ? QString::fromUtf8(context.function) : QString();
}

// Defaulted here and not inline because the data class is complete only in this code, and copying
// or releasing what d holds needs the complete type.
SystemDiagnosticMessage::SystemDiagnosticMessage(const SystemDiagnosticMessage &other) = default;
SystemDiagnosticMessage &SystemDiagnosticMessage::operator=(const SystemDiagnosticMessage &other) = default;
SystemDiagnosticMessage::~SystemDiagnosticMessage() = default;

bool SystemDiagnosticMessage::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, SystemDiagnosticMessageData::json());
}

// The caller's flags are ignored: a diagnostic message is written as PlainJson whatever is asked.
QJsonValue SystemDiagnosticMessage::toJson(int) const
{
    return Fields::writeJson(*d, SystemDiagnosticMessageData::json(), PlainJson);
}

qint32 SystemDiagnosticMessage::level() const { return d->level; }
void SystemDiagnosticMessage::setLevel(qint32 level) { d->level = level; }
QString SystemDiagnosticMessage::message() const { return d->message; }
void SystemDiagnosticMessage::setMessage(const QString &message) { d->message = message; }
QString SystemDiagnosticMessage::file() const { return d->file; }
void SystemDiagnosticMessage::setFile(const QString &file) { d->file = file; }
qint32 SystemDiagnosticMessage::line() const { return d->line; }
void SystemDiagnosticMessage::setLine(qint32 line) { d->line = line; }
QString SystemDiagnosticMessage::function() const { return d->function; }
void SystemDiagnosticMessage::setFunction(const QString &function) { d->function = function; }

// Builds a prefix by level, then the text, then up to two indented lines of location. A level
// other than the three known ones gets no prefix.
QString SystemDiagnosticMessage::toString() const
{
    QString text;
    switch (d->level) {
    case Debug:
        text = QStringLiteral("[DEBUG] ");
        break;
    case Warning:
        text = QStringLiteral("[WARN] ");
        break;
    case Critical:
        text = QStringLiteral("[CRITICAL] ");
        break;
    default:
        break;
    }
    text += d->message;
    if (d->level > 0) {
        if (!d->file.isEmpty() || d->line != 0)
            text += QStringLiteral("\n\tat %1:%2").arg(d->file).arg(d->line);
        if (!d->function.isEmpty())
            text += QStringLiteral("\n\tin function ") + d->function;
    }
    return text;
}

bool SystemDiagnosticMessage::operator==(const SystemDiagnosticMessage &other) const
{
    return d->level == other.d->level && d->message == other.d->message && d->file == other.d->file
        && d->line == other.d->line && d->function == other.d->function;
}

// The level is narrowed to one byte, so it must lie within 0 to 255 to survive; -1 would come back
// as 255. The line number keeps its full 32 bits.
QDataStream &operator<<(QDataStream &stream, const SystemDiagnosticMessage &message)
{
    const SystemDiagnosticMessageData &d = *message.d;
    return stream << quint8(d.level) << d.message << d.file << d.line << d.function;
}

QDataStream &operator>>(QDataStream &stream, SystemDiagnosticMessage &message)
{
    SystemDiagnosticMessageData &d = *message.d;
    quint8 level = 0;
    stream >> level >> d.message >> d.file >> d.line >> d.function;
    d.level = level;
    return stream;
}

// ---- client status ----

class ClientStatusData : public QSharedData
{
public:
    QHostAddress host;
    User user;
    quint16 clinicId = 0;
    // Identifies the status among others; filled by the constructor of ClientStatus, not here.
    QByteArray hash;
    QByteArray status;
    QByteArray database;
    // Carried by JSON and compared by operator==, but not part of the stream.
    QByteArray databaseName;
    QByteArray clientVersion;
    QByteArray clientUri;
    qint64 socketId = 0;
    QDateTime timestamp;
    QSize screenResolution;
    AuthMethod authMethod = NoAuthMethod;
    qint32 streamProtocol = 0;

    static const Fields::JsonFields<ClientStatusData> &json()
    {
        using D = ClientStatusData;
        // Most fields are plain member pointers; host and streamProtocol have a writer and a
        // reader of their own, since their JSON form is text and not the stored value.
        static const Fields::JsonFields<D> fields{
            {"host",
             [](const D &d, int) {
                 return d.host.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(d.host.toString());
             },
             [](const QJsonValue &v, D &d) {
                 QString text;
                 // The host is replaced only if a text could be read from the value; otherwise it
                 // keeps what it had.
                 const bool ok = Data::fromJson(v, text);
                 if (ok)
                     d.host.setAddress(text);
                 return ok;
             }},
            {"user", &D::user},
            {"clinicId", &D::clinicId},
            {"hash", &D::hash},
            {"status", &D::status},
            {"database", &D::database},
            {"databaseName", &D::databaseName},
            {"clientVersion", &D::clientVersion},
            {"clientUri", &D::clientUri},
            {"socketId", &D::socketId},
            {"timestamp", &D::timestamp},
            {"screenResolution", &D::screenResolution},
            {"authMethod", &D::authMethod},
            {"streamProtocol",
             [](const D &d, int) {
                 // JSON carries the protocol's name, the stream its number. A number without a
                 // name is written as null. The iterator is compared with the end from a second
                 // call and then dereferenced, so streamProtocolNames() must return a reference to
                 // one lasting container.
                 const auto name = streamProtocolNames().constFind(d.streamProtocol);
                 return name == streamProtocolNames().constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*name);
             },
             [](const QJsonValue &v, D &d) {
                 QString name;
                 const bool ok = Data::fromJson(v, name);
                 if (ok)
                     d.streamProtocol = streamProtocolFromName(name);
                 return ok;
             }},
        };
        return fields;
    }
};

// Each default-constructed status draws a new hash, so two of them do not compare equal even with
// all else alike. A copy keeps the hash of its source, and reading from a stream replaces the
// drawn one.
ClientStatus::ClientStatus() : d(new ClientStatusData)
{
    // Told apart from the other workstations' statuses: drawn from the system's random source,
    // 40 hex digits as before.
    quint32 words[5];
    QRandomGenerator::system()->fillRange(words);
    // Five words of 4 bytes make 20 bytes, and toHex() writes two digits for each. The byte order
    // of the machine does not matter, as the bytes are random anyway.
    d->hash = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

ClientStatus::ClientStatus(const ClientStatus &other) = default;
ClientStatus &ClientStatus::operator=(const ClientStatus &other) = default;
ClientStatus::~ClientStatus() = default;

bool ClientStatus::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, ClientStatusData::json());
}

// The flags are passed on to the fields here, but the writers of host and streamProtocol ignore
// them and give the same text in every mode.
QJsonValue ClientStatus::toJson(int flags) const
{
    return Fields::writeJson(*d, ClientStatusData::json(), flags);
}

// The id is the clinic's, so all workstations of one clinic share it; use hash() to tell them
// apart.
int ClientStatus::id() const
{
    return d->clinicId;
}

QHostAddress ClientStatus::host() const { return d->host; }
void ClientStatus::setHost(const QHostAddress &host) { d->host = host; }
User ClientStatus::user() const { return d->user; }
void ClientStatus::setUser(const User &user) { d->user = user; }
quint16 ClientStatus::clinicId() const { return d->clinicId; }
void ClientStatus::setClinicId(quint16 clinicId) { d->clinicId = clinicId; }
QByteArray ClientStatus::hash() const { return d->hash; }
void ClientStatus::setHash(const QByteArray &hash) { d->hash = hash; }
QByteArray ClientStatus::status() const { return d->status; }
void ClientStatus::setStatus(const QByteArray &status) { d->status = status; }
QByteArray ClientStatus::database() const { return d->database; }
void ClientStatus::setDatabase(const QByteArray &database) { d->database = database; }
QByteArray ClientStatus::databaseName() const { return d->databaseName; }
void ClientStatus::setDatabaseName(const QByteArray &databaseName) { d->databaseName = databaseName; }
QByteArray ClientStatus::clientVersion() const { return d->clientVersion; }
void ClientStatus::setClientVersion(const QByteArray &clientVersion) { d->clientVersion = clientVersion; }
QByteArray ClientStatus::clientUri() const { return d->clientUri; }
void ClientStatus::setClientUri(const QByteArray &clientUri) { d->clientUri = clientUri; }
qint64 ClientStatus::socketId() const { return d->socketId; }
void ClientStatus::setSocketId(qint64 socketId) { d->socketId = socketId; }
QDateTime ClientStatus::timestamp() const { return d->timestamp; }
void ClientStatus::setTimestamp(const QDateTime &timestamp) { d->timestamp = timestamp; }
QSize ClientStatus::screenResolution() const { return d->screenResolution; }
void ClientStatus::setScreenResolution(const QSize &size) { d->screenResolution = size; }
AuthMethod ClientStatus::authMethod() const { return d->authMethod; }
void ClientStatus::setAuthMethod(AuthMethod method) { d->authMethod = method; }
qint32 ClientStatus::streamProtocol() const { return d->streamProtocol; }
void ClientStatus::setStreamProtocol(qint32 protocol) { d->streamProtocol = protocol; }

// Compares every field, timestamp and socket id included, so two reports of one workstation taken
// at different times are unequal.
bool ClientStatus::operator==(const ClientStatus &other) const
{
    const ClientStatusData &a = *d;
    const ClientStatusData &b = *other.d;
    return a.host == b.host && a.user == b.user && a.clinicId == b.clinicId && a.hash == b.hash
        && a.status == b.status && a.database == b.database && a.databaseName == b.databaseName
        && a.clientVersion == b.clientVersion && a.clientUri == b.clientUri && a.socketId == b.socketId
        && a.timestamp == b.timestamp && a.screenResolution == b.screenResolution && a.authMethod == b.authMethod
        && a.streamProtocol == b.streamProtocol;
}

// The order is that of the stream, not of the data class: hash comes first and clientUri last. The
// protocol is narrowed to one byte and must fit 0 to 255.
QDataStream &operator<<(QDataStream &stream, const ClientStatus &status)
{
    const ClientStatusData &d = *status.d;
    stream << d.hash << d.host << d.user << d.clinicId << d.status << d.database << d.clientVersion << d.timestamp
           << d.socketId << d.screenResolution << d.authMethod << quint8(d.streamProtocol) << d.clientUri;
    return stream;
}

// Mirrors the writer field by field; a field added or moved in one of them alone would shift
// everything read after it. The databaseName is not read, so the target keeps the one it had.
QDataStream &operator>>(QDataStream &stream, ClientStatus &status)
{
    ClientStatusData &d = *status.d;
    // Read as the one byte the writer sent and then widened; reading straight into the 32-bit
    // member would take four bytes and eat into clientUri.
    quint8 protocol = 0;
    stream >> d.hash >> d.host >> d.user >> d.clinicId >> d.status >> d.database >> d.clientVersion >> d.timestamp
        >> d.socketId >> d.screenResolution >> d.authMethod >> protocol >> d.clientUri;
    d.streamProtocol = protocol;
    return stream;
}

} // namespace Data
