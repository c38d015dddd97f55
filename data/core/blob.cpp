/*
 * Implements a record whose own fields sit in a shared BlobData block, while the inherited Common
 * part is kept apart. Copies share the block until one of them is written to. JSON and stream code
 * each walk a field table of BlobData and handle Common separately: nested under "Common" in JSON,
 * ahead of the fields in the stream.
 */
#include "data/core/blob.h"

#include "data/core/fields.h"

namespace Data {

class BlobData : public QSharedData
{
public:
    qint32 id = 0;
    qint32 dataId = 0;
    QByteArray type;
    QByteArray key;
    QString title;
    QString text;

    static const Fields::JsonFields<BlobData> &json()
    {
        // The trailing name belongs to the one nested value that toJson passes in its list and
        // fromJson gets back through its last argument.
        static const Fields::JsonFields<BlobData> fields{{
            {"id", &BlobData::id},     {"dataId", &BlobData::dataId}, {"type", &BlobData::type},
            {"key", &BlobData::key},   {"title", &BlobData::title},   {"text", &BlobData::text},
        }, {"Common"}};
        return fields;
    }
    static const Fields::StreamFields<BlobData> &stream()
    {
        // Saving and loading share this table, so its order is the stream's layout; a changed
        // order or a new member no longer fits data written before.
        static const Fields::StreamFields<BlobData> fields{
            &BlobData::id, &BlobData::dataId, &BlobData::type, &BlobData::key, &BlobData::title, &BlobData::text,
        };
        return fields;
    }
};

Blob::Blob() : d(new BlobData) {}

Blob::Blob(const QByteArray &key, const QByteArray &type, const QString &text) : d(new BlobData)
{
    d->key = key;
    d->type = type;
    d->text = text;
}

// Defaulted here because QSharedDataPointer needs the complete BlobData to copy or release it.
Blob::Blob(const Blob &other) = default;
Blob &Blob::operator=(const Blob &other) = default;
Blob::~Blob() = default;

bool Blob::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    QJsonValue common;
    bool ok = Fields::readJson(value.toObject(), *d, BlobData::json(), &common);
    // The &= still reads the common part when a field has failed, so a false result can leave the
    // blob partly changed.
    ok &= Common::fromJson(common);
    return ok;
}

QJsonValue Blob::toJson(int flags) const
{
    return Fields::writeJson(*d, BlobData::json(), flags, {Common::toJson(flags)});
}

int Blob::id() const { return d->id; }
// Writing through d first detaches a shared block: after b = a, b.setId(5) leaves a.id() as it
// was.
void Blob::setId(qint32 id) { d->id = id; }
qint32 Blob::dataId() const { return d->dataId; }
void Blob::setDataId(qint32 dataId) { d->dataId = dataId; }
QByteArray Blob::type() const { return d->type; }
void Blob::setType(const QByteArray &type) { d->type = type; }
QByteArray Blob::key() const { return d->key; }
void Blob::setKey(const QByteArray &key) { d->key = key; }
QString Blob::titleText() const { return d->title; }
void Blob::setTitle(const QString &title) { d->title = title; }
QString Blob::text() const { return d->text; }
void Blob::setText(const QString &text) { d->text = text; }

bool Blob::operator==(const Blob &other) const
{
    return commonEquals(other) && d->id == other.d->id && d->dataId == other.d->dataId && d->type == other.d->type
        && d->key == other.d->key && d->title == other.d->title && d->text == other.d->text;
}

QDataStream &operator<<(QDataStream &stream, const Blob &blob)
{
    // Without the cast this operator would call itself endlessly. The reader takes the two parts
    // in the same order.
    stream << static_cast<const Common &>(blob);
    Fields::save(stream, *blob.d, BlobData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Blob &blob)
{
    stream >> static_cast<Common &>(blob);
    Fields::load(stream, *blob.d, BlobData::stream());
    return stream;
}

} // namespace Data
