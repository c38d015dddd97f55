#include "data/core/stringmap.h"

#include "data/stream/boundedread.h"

#include "data/core/jsonfields.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <vector>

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

namespace {
// The keys of the last map written on this thread, as an object with null values, and where each
// key (in the map's order) stands in it. The maps of an answer's records mostly hold the same few
// keys: such a map's object starts as a copy of this one and gets its values set in place, where
// inserting key by key made and placed every key anew.
struct MapShape
{
    QStringList keys;
    QJsonObject object;
    std::vector<int> places;

    bool fits(const StringMap &map) const
    {
        if (keys.size() != map.size())
            return false;
        auto key = keys.constBegin();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++key) {
            if (*key != it.key())
                return false;
        }
        return true;
    }

    void take(const StringMap &map)
    {
        keys = map.keys();
        object = QJsonObject();
        for (const QString &key : keys)
            object.insert(key, QJsonValue(QJsonValue::Null));
        places.clear();
        // The object's order of keys is its own: each key's place is looked up, not assumed.
        for (const QString &key : keys)
            places.push_back(int(object.find(key) - object.begin()));
    }
};
} // namespace

QJsonValue StringMap::toJson(int) const
{
    if (isEmpty())
        return QJsonObject();
    thread_local MapShape shape;
    if (!shape.fits(*this))
        shape.take(*this);
    QJsonObject object = shape.object;
    const QJsonObject::iterator first = object.begin(); // the one copy of the shared keys
    auto place = shape.places.cbegin();
    for (auto it = constBegin(); it != constEnd(); ++it, ++place)
        (first + *place).value() = toJsonValue(it.value());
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
