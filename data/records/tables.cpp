#include "data/records/tables.h"

#include "data/stream/boundedread.h"

#include "data/core/jsonfields.h"
#include "data/core/variantjson.h"

namespace Data {

// ---- Tables::Row ----

bool Tables::Row::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    bool ok = true;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool isNumber = false;
        const qint32 column = it.key().toInt(&isNumber, 10);
        ok &= isNumber;
        QString cell;
        ok &= Data::fromJson(it.value(), cell);
        insert(isNumber ? column : 0, cell);
    }
    return ok;
}

QJsonValue Tables::Row::toJson(int) const
{
    QJsonObject object;
    for (auto it = constBegin(); it != constEnd(); ++it)
        object.insert(QString::number(it.key()), toJsonValue(it.value()));
    return object;
}

QDataStream &operator<<(QDataStream &stream, const Tables::Row &row)
{
    return stream << static_cast<const QMap<qint32, QString> &>(row);
}

QDataStream &operator>>(QDataStream &stream, Tables::Row &row)
{
    Stream::read(stream, static_cast<QMap<qint32, QString> &>(row));
    return stream;
}

// ---- Tables ----

namespace {
// The rows through the variant writer; the typed forms wrap the list in an envelope, whose bare
// array is kept so that the reader gets back the array it expects, whatever the flags.
QJsonValue namedRowsToJson(const QList<QVariantHash> &rows, int flags)
{
    const QJsonValue written = Data::toJson(QVariant::fromValue(rows), flags);
    return written.isObject() ? written.toObject().value(JsonDataKey) : written;
}
} // namespace

bool Tables::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = readKey(object, "m_table", m_table);
    ok &= readKey(object, "m_timeStamp", m_timeStamp);
    ok &= m_list.fromJson(object.value(QLatin1String("m_list")));
    ok &= readKey(object, "m_list2", m_list2);
    return ok;
}

QJsonValue Tables::toJson(int flags) const
{
    return QJsonObject{
        {QStringLiteral("m_table"), toJsonValue(m_table)},
        {QStringLiteral("m_timeStamp"), toJsonValue(m_timeStamp)},
        {QStringLiteral("m_list"), m_list.toJson(flags)},
        {QStringLiteral("m_list2"), namedRowsToJson(m_list2, flags)},
    };
}

bool Tables::isValidIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i != name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool Tables::isValidIdentifier(const QByteArray &name)
{
    return isValidIdentifier(QString::fromLatin1(name));
}

quint8 Tables::columnCount() const
{
    return m_list.isEmpty() ? 0 : quint8(m_list.first().size());
}

bool Tables::operator==(const Tables &other) const
{
    return m_table == other.m_table && m_timeStamp == other.m_timeStamp
        && static_cast<const QList<Row> &>(m_list) == static_cast<const QList<Row> &>(other.m_list)
        && m_list2 == other.m_list2;
}

QDataStream &operator<<(QDataStream &stream, const Tables &tables)
{
    return stream << tables.m_table << tables.m_timeStamp << static_cast<const QList<Tables::Row> &>(tables.m_list)
                  << tables.m_list2;
}

QDataStream &operator>>(QDataStream &stream, Tables &tables)
{
    stream >> tables.m_table >> tables.m_timeStamp;
    Stream::read(stream, static_cast<QList<Tables::Row> &>(tables.m_list));
    Stream::read(stream, tables.m_list2);
    return stream;
}

} // namespace Data
