#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures that came from the server or from files are decoded only when the size their header
// states is within the link's picture limit (Data::Stream::pictureSizeWithinLimit): a few hostile
// bytes must not make the reader allocate gigabytes. A null picture otherwise.
QImage decodePicture(const QByteArray &bytes);
QImage readPictureFile(const QString &path);
