#include "data/stream/boundedread.h"
#include "data/stream/picturelimit.h"

#include <QByteArrayList>
#include <QIODevice>
#include <QtEndian>

namespace Data::Stream {

namespace {

thread_local int t_depth = 0;
thread_local bool t_refused = false;
thread_local qint64 t_budget = -1;
thread_local qint64 t_charged = 0;

struct DepthGuard
{
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
};

void corrupt(QDataStream &stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
}

// Built-in types that Qt reads without nesting and with bounded allocations (strings and byte
// arrays are read in blocks as the bytes arrive).
bool plainBuiltIn(int type)
{
    switch (type) {
    case QMetaType::UnknownType: // an empty variant (a Qt 4 stream adds an empty string)
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QBitArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::Nullptr:
        return true;
    default:
        return false;
    }
}

// A picture travels as a PNG that Qt decodes at the size its header states: the stated size is
// checked first, so that a few hostile bytes cannot make the reader allocate gigabytes. The
// bytes its pixels take, or -1 when it is no picture or too large.
qint64 pictureBytes(QIODevice *device)
{
    const QByteArray head = device->peek(4 + 8 + 8 + 8);
    if (head.size() >= 4 && head.left(4) == QByteArray(4, '\0'))
        return 0; // a null picture
    if (head.size() < 28)
        return -1;
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (head.mid(4, 8) != signature || head.mid(16, 4) != "IHDR")
        return -1;
    auto bigEndian = [&head](int at) {
        return (quint32(quint8(head.at(at))) << 24) | (quint32(quint8(head.at(at + 1))) << 16)
            | (quint32(quint8(head.at(at + 2))) << 8) | quint32(quint8(head.at(at + 3)));
    };
    const qint64 width = bigEndian(20);
    const qint64 height = bigEndian(24);
    return pictureSizeWithinLimit(width, height) ? width * height * 4 : -1;
}

} // namespace

bool pictureSizeWithinLimit(qint64 width, qint64 height)
{
    constexpr quint64 MaxPictureBytes = 256ull * 1024 * 1024;
    return width > 0 && height > 0 && quint64(width) * quint64(height) * 4 <= MaxPictureBytes;
}

namespace {

// Type ids of streams older than Qt 5, as QVariant maps them.
quint32 currentTypeId(quint32 typeId, int version)
{
    if (version >= QDataStream::Qt_5_0)
        return typeId;
    if (typeId == 127)
        return QMetaType::User;
    if (typeId >= 128)
        return typeId - 97;
    if (typeId == 75)
        return QMetaType::QSizePolicy;
    if (typeId > 75 && typeId <= 86)
        return typeId - 1;
    return typeId;
}

template <class C>
void readContainer(QDataStream &stream, QVariant &value, int type, bool null)
{
    C container;
    read(stream, container);
    if (stream.status() != QDataStream::Ok)
        return;
    if (null && container.isEmpty())
        value = QVariant(QVariant::Type(type));
    else
        value = QVariant::fromValue(container);
}

} // namespace

void setReadBudget(qint64 bytes)
{
    t_budget = bytes;
    t_charged = 0;
}

qint64 readCharged()
{
    return t_charged;
}

bool charge(QDataStream *stream, qint64 bytes)
{
    if (t_budget >= 0 && bytes > t_budget - t_charged) {
        refuse(stream);
        return false;
    }
    t_charged += bytes;
    return true;
}

ImageDevice::ImageDevice(const QByteArray &image) : m_image(image)
{
    // Unbuffered: each read of the stream is a read here, as Qt's readers make them.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ImageDevice::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 bytes = qMin(maxSize, qint64(m_image.size()) - at);
    if (bytes <= 0)
        return bytes == 0 ? 0 : -1;
    // Qt's string and byte-array readers read at most two megabytes at a time into the block
    // they grow; the block's header is charged with the first.
    constexpr qint64 Step = 1024 * 1024;
    const bool block = m_length > 0 && (bytes == m_length || (m_length > bytes && (bytes == Step || bytes == 2 * Step)));
    if (!charge(nullptr, bytes + (block ? ArrayHeaderBytes : 0)))
        return -1;
    memcpy(data, m_image.constData() + at, size_t(bytes));
    m_length = bytes == 4 ? qint64(qFromBigEndian<quint32>(data)) : -1;
    return bytes;
}

void resetRefusal()
{
    t_refused = false;
}

bool refused()
{
    return t_refused;
}

void refuse(QDataStream *stream)
{
    t_refused = true;
    if (stream)
        corrupt(*stream);
}

quint32 readCount(QDataStream &stream, quint32 elementBytes)
{
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return 0;
    const QIODevice *device = stream.device();
    if (!device || qint64(count) * qMax<quint32>(elementBytes, 1) > device->bytesAvailable()) {
        refuse(&stream);
        return 0;
    }
    return count;
}

int reservable(quint32 count, size_t elementSize)
{
    constexpr size_t MaxReservedBytes = 16 * 1024;
    const size_t room = qMax<size_t>(1, MaxReservedBytes / qMax(elementSize, sizeof(void *)));
    return int(qMin<size_t>(count, room));
}

void readVariant(QDataStream &stream, QVariant &value)
{
    value = QVariant();
    QIODevice *device = stream.device();
    // Plain types are handed back to Qt from the start of the variant, so the device must seek.
    if (t_depth >= MaxVariantDepth || !device || device->isSequential()) {
        refuse(&stream);
        return;
    }
    const DepthGuard guard;
    const qint64 start = device->pos();
    quint32 storedType = 0;
    stream >> storedType;
    const quint32 type = currentTypeId(storedType, stream.version());
    qint8 null = 0;
    if (stream.version() >= QDataStream::Qt_4_2)
        stream >> null;
    int typeId = int(type);
    if (type == QMetaType::User) {
        QByteArray name;
        stream >> name;
        typeId = QMetaType::type(name.constData());
        if (typeId == QMetaType::UnknownType)
            corrupt(stream);
    }
    if (stream.status() != QDataStream::Ok)
        return;
    switch (typeId) {
    case QMetaType::QVariantList:
        readContainer<QVariantList>(stream, value, typeId, null);
        return;
    case QMetaType::QVariantMap:
        readContainer<QVariantMap>(stream, value, typeId, null);
        return;
    case QMetaType::QVariantHash:
        readContainer<QVariantHash>(stream, value, typeId, null);
        return;
    case QMetaType::QStringList:
        readContainer<QStringList>(stream, value, typeId, null);
        return;
    case QMetaType::QByteArrayList:
        readContainer<QByteArrayList>(stream, value, typeId, null);
        return;
    default:
        break;
    }
    if (typeId == QMetaType::QImage) {
        const qint64 pixels = pictureBytes(device);
        if (pixels < 0) {
            refuse(&stream);
            return;
        }
        if (!charge(&stream, pixels))
            return;
    }
    // Data types read through the readers they were registered with (which read bounded, too).
    if (typeId >= QMetaType::User || plainBuiltIn(typeId) || typeId == QMetaType::QImage) {
        // A record is kept in a block of its own, its fields mostly in a shared one.
        if (typeId >= QMetaType::User && !charge(&stream, qint64(QMetaType::sizeOf(typeId)) + RecordBlockBytes))
            return;
        if (!device->seek(start)) {
            corrupt(stream);
            return;
        }
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            value = QVariant();
        return;
    }
    corrupt(stream);
}

void read(QDataStream &stream, QStringList &list)
{
    readList(stream, list);
}

} // namespace Data::Stream
