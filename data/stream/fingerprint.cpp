#include "data/stream/fingerprint.h"

#include "data/stream/request.h"
#include "data/stream/serializer.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <functional>

namespace Data::Stream {

namespace {
QByteArray writtenBy(int version, const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    write(stream);
    return bytes;
}
} // namespace

QByteArray requestFingerprint(const QByteArray &image, int version)
{
    // The variant's own head (its type and the type's name) is the same for every request: what
    // a request written alone lacks of one written in a variant.
    const Data::Request probe;
    const QByteArray head = writtenBy(version, [&](QDataStream &s) { s << probe.toVariant(); });
    const int headBytes = head.size() - writtenBy(version, [&](QDataStream &s) { s << probe; }).size();
    // A request ends with its time stamp and its action (one byte).
    const int tailBytes = writtenBy(version, [](QDataStream &s) { s << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC); }).size() + 1;
    if (headBytes <= 0 || image.size() < headBytes + 1 || !image.startsWith(head.left(headBytes)))
        return QByteArray();
    // Its type (one byte), then its id.
    QDataStream stream(image);
    stream.setVersion(version);
    stream.skipRawData(headBytes + 1);
    QByteArray id;
    stream >> id;
    const qint64 afterId = stream.device()->pos();
    if (stream.status() != QDataStream::Ok || afterId + tailBytes > image.size())
        return QByteArray();
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(image.constData(), headBytes + 1);
    digest.addData(image.constData() + afterId, int(image.size() - afterId - tailBytes));
    digest.addData(image.constData() + image.size() - 1, 1);
    return digest.result();
}

QByteArray requestFingerprint(const Data::Request &request, int version)
{
    return requestFingerprint(QtSerializer(version).image(request.toVariant()), version);
}

} // namespace Data::Stream
