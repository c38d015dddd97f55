/*
 * Declares three records that can be exchanged in two forms, JSON through fromJson() and toJson(),
 * and binary through the QDataStream operators. ServerMessage keeps its type and parameters as
 * plain members, while SystemDiagnosticMessage and ClientStatus hold theirs behind a
 * QSharedDataPointer to a class that is only declared here. The binary form relies on writer and
 * reader agreeing on the order of the fields, so the two stream operators of a record have to
 * change together.
 */
#pragma once

#include "data/core/enumtexts.h"
#include "data/records/user.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QHostAddress>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

namespace Data {

// An instruction or notice the practice server pushes on its own: an update, the expected
// digests of the program, quit, maintenance, a message from another user.
class ServerMessage : public ToJson
{
public:
    ServerMessage() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Returns a copy, so changing one parameter takes three steps: fetch the map, alter it and
    // hand it back through setParameters().
    QVariantMap parameters() const { return m_parameters; }
    void setParameters(const QVariantMap &parameters) { m_parameters = parameters; }
    // The parameter "message" as text.
    QString message() const;

    bool operator==(const ServerMessage &other) const;
    bool operator!=(const ServerMessage &other) const { return !(*this == other); }

private:
    int m_type = 0;
    QVariantMap m_parameters;
};

QDataStream &operator<<(QDataStream &stream, const ServerMessage &message);
QDataStream &operator>>(QDataStream &stream, ServerMessage &message);

// Only declared, so its fields can change without rebuilding the users of this header.
// QSharedDataPointer needs the complete class to copy or destroy it, which is why the copy
// operations and the destructor below have no inline bodies.
class SystemDiagnosticMessageData;

// One log message of the client, as the server's log of the clients keeps it.
class SystemDiagnosticMessage : public ToJson
{
public:
    // Not a full mirror of QtMsgType: Qt numbers fatal 3 and info 4, and neither has an entry
    // here, so a plain cast from QtMsgType can give a value outside this enum.
    enum Level { Debug = 0, Warning = 1, Critical = 2 };

    SystemDiagnosticMessage();
    // Takes the same arguments as a Qt message handler. Qt leaves the file and function of the
    // context null in release builds unless QT_MESSAGELOGCONTEXT is defined.
    SystemDiagnosticMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    SystemDiagnosticMessage(const SystemDiagnosticMessage &other);
    SystemDiagnosticMessage &operator=(const SystemDiagnosticMessage &other);
    ~SystemDiagnosticMessage() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // A plain integer and not a Level, so the type itself does not keep out numbers beyond 0 to 2.
    qint32 level() const;
    void setLevel(qint32 level);
    QString message() const;
    void setMessage(const QString &message);
    QString file() const;
    void setFile(const QString &file);
    qint32 line() const;
    void setLine(qint32 line);
    QString function() const;
    void setFunction(const QString &function);

    // "[WARN] text", with the place of the call on further lines for warnings and worse.
    QString toString() const;

    bool operator==(const SystemDiagnosticMessage &other) const;
    bool operator!=(const SystemDiagnosticMessage &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const SystemDiagnosticMessage &);
    friend QDataStream &operator>>(QDataStream &, SystemDiagnosticMessage &);
    QSharedDataPointer<SystemDiagnosticMessageData> d;
};

QDataStream &operator<<(QDataStream &stream, const SystemDiagnosticMessage &message);
QDataStream &operator>>(QDataStream &stream, SystemDiagnosticMessage &message);

class ClientStatusData;

// One connected client as the server reports it; the hash is the connection's key.
class ClientStatus : public ToJson
{
public:
    // A fresh hash each time.
    ClientStatus();
    ClientStatus(const ClientStatus &other);
    ClientStatus &operator=(const ClientStatus &other);
    ~ClientStatus() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The clinic id.
    int id() const override;

    QHostAddress host() const;
    void setHost(const QHostAddress &host);
    User user() const;
    void setUser(const User &user);
    quint16 clinicId() const;
    void setClinicId(quint16 clinicId);
    // Use this to tell connections apart, not id(): two clients of the same clinic have the same
    // id().
    QByteArray hash() const;
    void setHash(const QByteArray &hash);
    QByteArray status() const;
    void setStatus(const QByteArray &status);
    QByteArray database() const;
    void setDatabase(const QByteArray &database);
    // Not part of the stream form.
    QByteArray databaseName() const;
    void setDatabaseName(const QByteArray &databaseName);
    QByteArray clientVersion() const;
    void setClientVersion(const QByteArray &clientVersion);
    QByteArray clientUri() const;
    void setClientUri(const QByteArray &clientUri);
    qint64 socketId() const;
    void setSocketId(qint64 socketId);
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime &timestamp);
    QSize screenResolution() const;
    void setScreenResolution(const QSize &size);
    AuthMethod authMethod() const;
    void setAuthMethod(AuthMethod method);
    qint32 streamProtocol() const;
    void setStreamProtocol(qint32 protocol);

    bool operator==(const ClientStatus &other) const;
    bool operator!=(const ClientStatus &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ClientStatus &);
    friend QDataStream &operator>>(QDataStream &, ClientStatus &);
    QSharedDataPointer<ClientStatusData> d;
};

QDataStream &operator<<(QDataStream &stream, const ClientStatus &status);
QDataStream &operator>>(QDataStream &stream, ClientStatus &status);

} // namespace Data

// These stand outside the namespace with qualified names, as the macro requires, and let a
// QVariant hold the records.
Q_DECLARE_METATYPE(Data::ServerMessage)
Q_DECLARE_METATYPE(Data::SystemDiagnosticMessage)
Q_DECLARE_METATYPE(Data::ClientStatus)
