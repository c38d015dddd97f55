#include "data/records/bytekeytext.h"

#include "data/core/jsonfields.h"

#include <QJsonObject>

namespace Data::ByteKeyText {

QJsonValue toJson(const Map &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int nul = it.key().indexOf('\0');
        const QByteArray code = nul < 0 ? it.key() : it.key().left(nul);
        object.insert(QString::fromUtf8(code), toJsonValue(it.value()));
    }
    return object;
}

bool fromJson(const QJsonValue &value, Map &map)
{
    return fromJsonObject<Map>(
        value, map,
        [](const QString &name, QByteArray &code) {
            code = name.toUtf8();
            return true;
        },
        [](const QJsonValue &v, QString &text) { return Data::fromJson(v, text); });
}

} // namespace Data::ByteKeyText
