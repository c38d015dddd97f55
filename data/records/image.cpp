#include "data/records/image.h"

#include "data/core/bytemaps.h"
#include "data/core/fields.h"

#include <QJsonArray>

namespace Data {

// ---- FileData ----

class FileDataData : public QSharedData
{
public:
    QString name;
    QString mimeType;
    QByteArray data;

    static const Fields::JsonFields<FileDataData> &json()
    {
        using D = FileDataData;
        // The content is binary: as text it would end at the first NUL byte.
        static const Fields::JsonFields<D> fields{
            {"name", &D::name},
            {"mimeType", &D::mimeType},
            Fields::base64<D>("data", &D::data),
        };
        return fields;
    }
    static const Fields::StreamFields<FileDataData> &stream()
    {
        using D = FileDataData;
        static const Fields::StreamFields<D> fields{&D::name, &D::mimeType, &D::data};
        return fields;
    }
};

FileData::FileData() : d(new FileDataData) {}
FileData::FileData(const FileData &other) = default;
FileData &FileData::operator=(const FileData &other) = default;
FileData::~FileData() = default;

bool FileData::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, FileDataData::json());
}

QJsonValue FileData::toJson(int flags) const
{
    return Fields::writeJson(*d, FileDataData::json(), flags);
}

QString FileData::name() const { return d->name; }
void FileData::setName(const QString &name) { d->name = name; }
QString FileData::mimeType() const { return d->mimeType; }
void FileData::setMimeType(const QString &mimeType) { d->mimeType = mimeType; }
QByteArray FileData::data() const { return d->data; }
void FileData::setData(const QByteArray &data) { d->data = data; }

bool FileData::operator==(const FileData &other) const
{
    return d->name == other.d->name && d->mimeType == other.d->mimeType && d->data == other.d->data;
}

QDataStream &operator<<(QDataStream &stream, const FileData &file)
{
    Fields::save(stream, *file.d, FileDataData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, FileData &file)
{
    Fields::load(stream, *file.d, FileDataData::stream());
    return stream;
}

// ---- Document ----

class DocumentData : public QSharedData
{
public:
    quint8 id = 0;
    quint8 type = 0;
    QString title;
    QString text;

    static const Fields::JsonFields<DocumentData> &json()
    {
        using D = DocumentData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id}, {"type", &D::type}, {"title", &D::title}, {"text", &D::text},
        };
        return fields;
    }
    static const Fields::StreamFields<DocumentData> &stream()
    {
        using D = DocumentData;
        static const Fields::StreamFields<D> fields{&D::id, &D::type, &D::title, &D::text};
        return fields;
    }
};

Document::Document() : d(new DocumentData) {}
Document::Document(const Document &other) = default;
Document &Document::operator=(const Document &other) = default;
Document::~Document() = default;

bool Document::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, DocumentData::json());
}

QJsonValue Document::toJson(int flags) const
{
    return Fields::writeJson(*d, DocumentData::json(), flags);
}

int Document::id() const { return d->id; }
void Document::setId(quint8 id) { d->id = id; }
QString Document::title() const { return QStringLiteral("Dokument"); }

quint8 Document::type() const { return d->type; }
void Document::setType(quint8 type) { d->type = type; }
QString Document::titleText() const { return d->title; }
void Document::setTitle(const QString &title) { d->title = title; }
QString Document::text() const { return d->text; }
void Document::setText(const QString &text) { d->text = text; }

bool Document::operator==(const Document &other) const
{
    return d->id == other.d->id && d->type == other.d->type && d->title == other.d->title
        && d->text == other.d->text;
}

QDataStream &operator<<(QDataStream &stream, const Document &document)
{
    Fields::save(stream, *document.d, DocumentData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Document &document)
{
    Fields::load(stream, *document.d, DocumentData::stream());
    return stream;
}

// ---- Image ----

class ImageData : public QSharedData
{
public:
    qint32 typeId = 0;
    quint32 appointId = 0;
    quint32 id = 0;
    quint32 patientId = 0;
    quint32 userId = 0;
    QString imagePath;
    QString thumbnailPath;
    QString longDesc;
    QString shortDesc;
    QDateTime createDate;
    QDateTime saveDate;
    QHash<QByteArray, QByteArray> params;

    static const Fields::JsonFields<ImageData> &json()
    {
        using D = ImageData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"typeId", &D::typeId},
            {"appointId", &D::appointId},
            {"patientId", &D::patientId},
            {"userId", &D::userId},
            {"imagePath", &D::imagePath},
            {"thumbnailPath", &D::thumbnailPath},
            {"longDesc", &D::longDesc},
            {"shortDesc", &D::shortDesc},
            {"createDate", &D::createDate},
            {"saveDate", &D::saveDate},
            // Values as text when printable, else {"base64": ...}.
            {"params", [](const D &d, int flags) { return toJsonObjectOrPairs(d.params, flags, &toJsonTextOrBase64); },
             [](const QJsonValue &v, D &d) { return fromJsonObjectOrPairs(v, d.params); }},
        };
        return fields;
    }
    static const Fields::StreamFields<ImageData> &stream()
    {
        using D = ImageData;
        static const Fields::StreamFields<D> fields{
            &D::id,     &D::patientId,  &D::appointId, &D::shortDesc, &D::longDesc, Fields::asByte(&D::typeId),
            &D::params, &D::createDate, &D::saveDate,  &D::userId,
        };
        return fields;
    }
};

Image::Image() : d(new ImageData) {}
Image::Image(const Image &other) = default;
Image &Image::operator=(const Image &other) = default;
Image::~Image() = default;

bool Image::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, ImageData::json());
}

QJsonValue Image::toJson(int flags) const
{
    return Fields::writeJson(*d, ImageData::json(), flags);
}

int Image::id() const { return int(d->id); }
int Image::patientId() const { return int(d->patientId); }
QString Image::title() const { return QStringLiteral("Pilt"); }

QString Image::typeText(int typeId)
{
    switch (typeId) {
    case 1:
        return QStringLiteral("intra");
    case 2:
        return QStringLiteral("pano");
    case 3:
        return QStringLiteral("cepth");
    case 4:
        return QStringLiteral("digi");
    default:
        return QString();
    }
}

qint32 Image::typeId() const { return d->typeId; }
void Image::setTypeId(qint32 typeId) { d->typeId = typeId; }
quint32 Image::appointId() const { return d->appointId; }
void Image::setAppointId(quint32 appointId) { d->appointId = appointId; }
void Image::setId(quint32 id) { d->id = id; }
void Image::setPatientId(quint32 patientId) { d->patientId = patientId; }
quint32 Image::userId() const { return d->userId; }
void Image::setUserId(quint32 userId) { d->userId = userId; }
QString Image::imagePath() const { return d->imagePath; }
void Image::setImagePath(const QString &imagePath) { d->imagePath = imagePath; }
QString Image::thumbnailPath() const { return d->thumbnailPath; }
void Image::setThumbnailPath(const QString &thumbnailPath) { d->thumbnailPath = thumbnailPath; }
QString Image::longDesc() const { return d->longDesc; }
void Image::setLongDesc(const QString &longDesc) { d->longDesc = longDesc; }
QString Image::shortDesc() const { return d->shortDesc; }
void Image::setShortDesc(const QString &shortDesc) { d->shortDesc = shortDesc; }
QDateTime Image::createDate() const { return d->createDate; }
void Image::setCreateDate(const QDateTime &createDate) { d->createDate = createDate; }
QDateTime Image::saveDate() const { return d->saveDate; }
void Image::setSaveDate(const QDateTime &saveDate) { d->saveDate = saveDate; }
QHash<QByteArray, QByteArray> Image::params() const { return d->params; }
void Image::setParams(const QHash<QByteArray, QByteArray> &params) { d->params = params; }
QByteArray Image::param(const QByteArray &key) const { return d->params.value(key); }
void Image::setParam(const QByteArray &key, const QByteArray &value) { d->params.insert(key, value); }
QString Image::company() const { return QString::fromUtf8(d->params.value(QByteArrayLiteral("company"))); }

bool Image::isImage() const
{
    if (d->typeId >= 1 && d->typeId <= 4)
        return true;
    const QByteArray format = d->params.value(QByteArrayLiteral("format")).toLower();
    if (format.isEmpty())
        return false;
    static const QList<QByteArray> imageFormats{"dcm", "png", "jpg", "jpeg", "tiff", "gif", "bmp"};
    return imageFormats.contains(format);
}

bool Image::operator==(const Image &other) const
{
    const ImageData &a = *d;
    const ImageData &b = *other.d;
    return a.typeId == b.typeId && a.appointId == b.appointId && a.id == b.id && a.patientId == b.patientId
        && a.userId == b.userId && a.imagePath == b.imagePath && a.thumbnailPath == b.thumbnailPath
        && a.longDesc == b.longDesc && a.shortDesc == b.shortDesc && a.createDate == b.createDate
        && a.saveDate == b.saveDate && a.params == b.params;
}

QDataStream &operator<<(QDataStream &stream, const Image &image)
{
    Fields::save(stream, *image.d, ImageData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Image &image)
{
    Fields::load(stream, *image.d, ImageData::stream());
    return stream;
}

} // namespace Data
