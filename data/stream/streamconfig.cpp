/*
 * Maps stream formats between numbers and names, and carries one as a JSON object or as a single
 * byte. The JSON path goes through two tables built on first use, so an unknown name falls back to
 * a default; the byte path bypasses them and takes any value.
 */
#include "data/stream/streamconfig.h"

#include "data/core/jsonfields.h"

#include <QJsonObject>

namespace Data {

const QHash<int, QString> &streamProtocolNames()
{
    static const QHash<int, QString> names{
        {Qt43, QStringLiteral("Qt43")}, {Json, QStringLiteral("Json")}, {JsonGzip, QStringLiteral("JsonGzip")}};
    return names;
}

const QHash<QString, int> &streamProtocolByName()
{
    static const QHash<QString, int> values{{QString(QLatin1String("")), Qt43},
                                            {QStringLiteral("Qt43"), Qt43},
                                            {QStringLiteral("Json"), Json},
                                            {QStringLiteral("JsonGzip"), JsonGzip}};
    return values;
}

int streamProtocolFromName(const QString &name)
{
    return streamProtocolByName().value(name, streamProtocolByName().value(QString(QLatin1String(""))));
}

bool StreamConfig::fromJson(const QJsonValue &value)
{
    // A value that is not an object leaves the current protocol alone; an object whose name cannot
    // be read still resets it, and both return false.
    if (!value.isObject())
        return false;
    QString name;
    const bool ok = Data::fromJson(value.toObject().value(QLatin1String("protocol")), name);
    m_protocol = streamProtocolFromName(ok ? name : QString());
    return ok;
}

QJsonValue StreamConfig::toJson(int) const
{
    const auto name = streamProtocolNames().constFind(m_protocol);
    return QJsonObject{
        {QStringLiteral("protocol"), name == streamProtocolNames().constEnd() ? QJsonValue(QJsonValue::Null)
                                                                             : QJsonValue(*name)}};
}

QDataStream &operator<<(QDataStream &stream, const StreamConfig &config)
{
    // One byte holds 0 to 255, so a protocol of 258 would arrive as 2.
    return stream << quint8(config.protocol());
}

QDataStream &operator>>(QDataStream &stream, StreamConfig &config)
{
    quint8 protocol = 0;
    stream >> protocol;
    config.setProtocol(protocol);
    return stream;
}

} // namespace Data
