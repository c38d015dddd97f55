#pragma once

#include "data/core/tojson.h"

#include <QDataStream>
#include <QHash>
#include <QMetaType>
#include <QString>

namespace Data {

// The stream formats the system names. Only "Qt43" (a Qt 4.3 QDataStream, compressed) is spoken.
enum StreamProtocol { Qt43 = 1, Json = 2, JsonGzip = 3 };

// Value to name; a value that is not a key has no name.
const QHash<int, QString> &streamProtocolNames();
// Name to value; the empty name means "Qt43".
const QHash<QString, int> &streamProtocolByName();
// An empty, missing or unknown name gives "Qt43".
int streamProtocolFromName(const QString &name);

// Carries one stream format.
class StreamConfig : public ToJson
{
public:
    StreamConfig() = default;
    explicit StreamConfig(int protocol) : m_protocol(protocol) {}

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    int protocol() const { return m_protocol; }
    void setProtocol(int protocol) { m_protocol = protocol; }

    bool operator==(const StreamConfig &other) const { return m_protocol == other.m_protocol; }

private:
    int m_protocol = Qt43;
};

QDataStream &operator<<(QDataStream &stream, const StreamConfig &config);
QDataStream &operator>>(QDataStream &stream, StreamConfig &config);

} // namespace Data

Q_DECLARE_METATYPE(Data::StreamConfig)
