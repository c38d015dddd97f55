#include "data/core/stringmap.h"

#include "data/stream/boundedread.h"

#include "data/core/jsonfields.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace Data {

StringMap::StringMap(const QByteArray &query)
{
    const int nul = query.indexOf('\0');
    const QUrlQuery items(QString::fromUtf8(nul < 0 ? query : query.left(nul)));
    const auto pairs = items.queryItems(QUrl::FullyDecoded);
    for (const auto &pair : pairs)
        insert(pair.first, pair.second);
}

namespace {
// QUrlQuery keeps "%XX" in what it is given as an escape, so a literal percent sign must
// reach it escaped itself or the text would not come back the same.
QString escapePercent(QString text)
{
    return text.replace(QLatin1Char('%'), QLatin1String("%25"));
}
} // namespace

QByteArray StringMap::toQuery() const
{
    QUrlQuery query;
    for (auto it = constBegin(); it != constEnd(); ++it)
        query.addQueryItem(escapePercent(it.key()), escapePercent(it.value()));
    return query.query(QUrl::FullyEncoded).toUtf8();
}

QVariant StringMap::toVariant() const
{
    return QVariant::fromValue(*this);
}

bool StringMap::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        QString text;
        ok &= Data::fromJson(it.value(), text);
        insert(it.key(), text);
    }
    return ok;
}

QJsonValue StringMap::toJson(int) const
{
    QJsonObject object;
    for (auto it = constBegin(); it != constEnd(); ++it)
        object.insert(it.key(), toJsonValue(it.value()));
    return object;
}

QDataStream &operator<<(QDataStream &stream, const StringMap &map)
{
    return stream << static_cast<const QMap<QString, QString> &>(map);
}

QDataStream &operator>>(QDataStream &stream, StringMap &map)
{
    Stream::read(stream, static_cast<QMap<QString, QString> &>(map));
    return stream;
}

} // namespace Data
