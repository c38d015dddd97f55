#pragma once

#include "data/core/common.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class BlobData;

// A text document kept on the server: a patient's notes, the texts of a treatment visit.
class Blob : public Common
{
public:
    Blob();
    Blob(const QByteArray &key, const QByteArray &type, const QString &text);
    Blob(const Blob &other);
    Blob &operator=(const Blob &other);
    ~Blob() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    void setId(qint32 id);
    qint32 dataId() const;
    void setDataId(qint32 dataId);
    QByteArray type() const;
    void setType(const QByteArray &type);
    QByteArray key() const;
    void setKey(const QByteArray &key);
    // The document's own title (the record's caption stays the default one).
    QString titleText() const;
    void setTitle(const QString &title);
    QString text() const;
    void setText(const QString &text);

    bool operator==(const Blob &other) const;
    bool operator!=(const Blob &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Blob &);
    friend QDataStream &operator>>(QDataStream &, Blob &);
    QSharedDataPointer<BlobData> d;
};

QDataStream &operator<<(QDataStream &stream, const Blob &blob);
QDataStream &operator>>(QDataStream &stream, Blob &blob);

typedef QList<Blob> BlobList;

} // namespace Data

Q_DECLARE_METATYPE(Data::Blob)
Q_DECLARE_METATYPE(Data::BlobList)
