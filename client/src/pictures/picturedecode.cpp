/*
 * Decodes pictures from memory or a file through one helper that checks the stated size before any
 * pixels are read.
 */
#include "client/src/pictures/picturedecode.h"

#include "data/stream/picturelimit.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

QImage readBounded(QIODevice *device)
{
    QImageReader reader(device);
    // Pixels stay as stored; an orientation tag in the file is not applied here.
    reader.setAutoTransform(false);
    const QSize stated = reader.size();
    // A picture whose header yields no size is refused too.
    if (!stated.isValid() || !Data::Stream::pictureSizeWithinLimit(stated.width(), stated.height()))
        return QImage();
    return reader.read();
}

} // namespace

QImage decodePicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readBounded(&buffer);
}

QImage readPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return readBounded(&file);
}
