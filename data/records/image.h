#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class FileDataData;

// A file with its name and MIME type.
class FileData : public ToJson
{
public:
    FileData();
    FileData(const FileData &other);
    FileData &operator=(const FileData &other);
    ~FileData() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QString name() const;
    void setName(const QString &name);
    // As "application/pdf".
    QString mimeType() const;
    void setMimeType(const QString &mimeType);
    QByteArray data() const;
    void setData(const QByteArray &data);

    bool operator==(const FileData &other) const;
    bool operator!=(const FileData &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const FileData &);
    friend QDataStream &operator>>(QDataStream &, FileData &);
    QSharedDataPointer<FileDataData> d;
};

QDataStream &operator<<(QDataStream &stream, const FileData &file);
QDataStream &operator>>(QDataStream &stream, FileData &file);

class FileDataList : public QList<FileData>
{
public:
    using QList<FileData>::QList;
    FileDataList() = default;
    FileDataList(const QList<FileData> &list) : QList<FileData>(list) {}
};

class DocumentData;

// A clinic document: a contract, treatment instructions as text or as PDF, a treatment
// document or a visit notice (documentTypeText() names the kinds).
class Document : public ToJson
{
public:
    Document();
    Document(const Document &other);
    Document &operator=(const Document &other);
    ~Document() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    void setId(quint8 id);
    QString title() const override;

    quint8 type() const;
    void setType(quint8 type);
    // The document's own title (the record's caption is "Dokument").
    QString titleText() const;
    void setTitle(const QString &title);
    // Empty for treatment instructions as PDF, whose content travels as a file of its own.
    QString text() const;
    void setText(const QString &text);

    bool operator==(const Document &other) const;
    bool operator!=(const Document &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Document &);
    friend QDataStream &operator>>(QDataStream &, Document &);
    QSharedDataPointer<DocumentData> d;
};

QDataStream &operator<<(QDataStream &stream, const Document &document);
QDataStream &operator>>(QDataStream &stream, Document &document);

typedef QList<Document> DocumentList;

class ImageData;

// The description of one stored picture or X-ray image of a patient.
class Image : public ToJson
{
public:
    Image();
    Image(const Image &other);
    Image &operator=(const Image &other);
    ~Image() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    // 1 "intra", 2 "pano", 3 "cepth", 4 "digi"; a null text for any other kind.
    static QString typeText(int typeId);

    qint32 typeId() const;
    void setTypeId(qint32 typeId);
    quint32 appointId() const;
    void setAppointId(quint32 appointId);
    void setId(quint32 id);
    void setPatientId(quint32 patientId);
    quint32 userId() const;
    void setUserId(quint32 userId);
    // The paths never travel in the stream.
    QString imagePath() const;
    void setImagePath(const QString &imagePath);
    QString thumbnailPath() const;
    void setThumbnailPath(const QString &thumbnailPath);
    QString longDesc() const;
    void setLongDesc(const QString &longDesc);
    QString shortDesc() const;
    void setShortDesc(const QString &shortDesc);
    QDateTime createDate() const;
    void setCreateDate(const QDateTime &createDate);
    QDateTime saveDate() const;
    void setSaveDate(const QDateTime &saveDate);
    QHash<QByteArray, QByteArray> params() const;
    void setParams(const QHash<QByteArray, QByteArray> &params);
    // A null array when the key is absent.
    QByteArray param(const QByteArray &key) const;
    void setParam(const QByteArray &key, const QByteArray &value);
    // The "company" parameter as text.
    QString company() const;
    // Whether the picture can be shown as an image: kinds 1 to 4 always, others by their
    // "format" parameter.
    bool isImage() const;

    bool operator==(const Image &other) const;
    bool operator!=(const Image &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Image &);
    friend QDataStream &operator>>(QDataStream &, Image &);
    QSharedDataPointer<ImageData> d;
};

QDataStream &operator<<(QDataStream &stream, const Image &image);
QDataStream &operator>>(QDataStream &stream, Image &image);

class ImageList : public QList<Image>
{
public:
    using QList<Image>::QList;
    ImageList() = default;
    ImageList(const QList<Image> &list) : QList<Image>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::FileData)
Q_DECLARE_METATYPE(Data::FileDataList)
Q_DECLARE_METATYPE(Data::Document)
Q_DECLARE_METATYPE(Data::DocumentList)
Q_DECLARE_METATYPE(Data::Image)
Q_DECLARE_METATYPE(Data::ImageList)
