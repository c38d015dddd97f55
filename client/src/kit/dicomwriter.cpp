#include "client/src/kit/dicomwriter.h"

#include <QtEndian>

namespace {

constexpr qint64 DataSetStart = 132;
constexpr quint32 UndefinedLength = 0xFFFFFFFFu;
constexpr quint32 ItemTag = 0xFFFEE000u;
constexpr quint32 ItemDelimitationTag = 0xFFFEE00Du;
constexpr quint32 SequenceDelimitationTag = 0xFFFEE0DDu;
// Deeper nesting than this is taken as a broken file rather than followed.
constexpr int MaxDepth = 64;

struct Header
{
    quint32 tag = 0;
    char vr[2] = {0, 0};
    qint64 headerLength = 0;
    quint32 valueLength = 0;
    bool shortForm = false;
};

quint16 read16(const QByteArray &data, qint64 at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

quint32 read32(const QByteArray &data, qint64 at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + at);
}

// The value representations whose length takes 32 bits after two reserved bytes.
bool hasLongLength(const char *vr)
{
    static const char *const longForms[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV",
                                            "UC", "UN", "UR", "UT", "UV"};
    for (const char *form : longForms) {
        if (vr[0] == form[0] && vr[1] == form[1])
            return true;
    }
    return false;
}

// Reads the element header at `at`; false when it does not fit in the buffer.
bool readHeader(const QByteArray &data, qint64 at, Header &header)
{
    if (at + 8 > data.size())
        return false;
    header.tag = (quint32(read16(data, at)) << 16) | read16(data, at + 2);
    if ((header.tag >> 16) == 0xFFFE) {
        // Items and delimiters carry no value representation.
        header.vr[0] = header.vr[1] = 0;
        header.headerLength = 8;
        header.valueLength = read32(data, at + 4);
        header.shortForm = false;
        return true;
    }
    header.vr[0] = data.at(int(at + 4));
    header.vr[1] = data.at(int(at + 5));
    if (hasLongLength(header.vr)) {
        if (at + 12 > data.size())
            return false;
        header.headerLength = 12;
        header.valueLength = read32(data, at + 8);
        header.shortForm = false;
    } else {
        header.headerLength = 8;
        header.valueLength = read16(data, at + 6);
        header.shortForm = true;
    }
    return true;
}

// Walks the contents of an element or item of undefined length up to its delimiter; returns
// the position after the delimiter, or -1 when the contents do not hold together.
qint64 skipUndefined(const QByteArray &data, qint64 at, quint32 endTag, int depth)
{
    if (depth > MaxDepth)
        return -1;
    Header header;
    while (readHeader(data, at, header)) {
        if (header.tag == endTag)
            return at + 8;
        if (header.valueLength == UndefinedLength) {
            const quint32 nestedEnd = header.tag == ItemTag ? ItemDelimitationTag : SequenceDelimitationTag;
            at = skipUndefined(data, at + header.headerLength, nestedEnd, depth + 1);
            if (at < 0)
                return -1;
        } else {
            at += header.headerLength + header.valueLength;
        }
    }
    return -1;
}

// Where the data set's elements stop being explicit VR little endian: after the file meta
// group when the transfer syntax says implicit VR, big endian or deflated.
qint64 explicitLittleEndianEnd(const QByteArray &data)
{
    qint64 at = DataSetStart;
    Header header;
    while (readHeader(data, at, header) && (header.tag >> 16) == 0x0002) {
        if (header.valueLength == UndefinedLength)
            return data.size();
        const qint64 next = at + header.headerLength + header.valueLength;
        if (header.tag == 0x00020010 && next <= data.size()) {
            QByteArray syntax = data.mid(int(at + header.headerLength), int(header.valueLength));
            while (syntax.endsWith('\0') || syntax.endsWith(' '))
                syntax.chop(1);
            if (syntax == "1.2.840.10008.1.2" || syntax == "1.2.840.10008.1.2.2" || syntax == "1.2.840.10008.1.2.1.99") {
                qint64 end = next;
                while (readHeader(data, end, header) && (header.tag >> 16) == 0x0002)
                    end += header.headerLength + header.valueLength;
                return end;
            }
        }
        at = next;
    }
    return data.size();
}

} // namespace

void setDicomValue(quint16 group, quint16 element, const char *vr, QByteArray &data, const QByteArray &value)
{
    if (!vr || !vr[0] || !vr[1] || data.size() < DataSetStart + 6)
        return;
    // The length field holds at most 65,535 and is even.
    const int valueSize = value.size();
    const int evenSize = valueSize + (valueSize % 2);
    if (evenSize > 0xFFFE)
        return;

    const quint32 wanted = (quint32(group) << 16) | element;
    const qint64 end = explicitLittleEndianEnd(data);
    qint64 at = DataSetStart;
    Header header;
    while (at < end && readHeader(data, at, header)) {
        if (header.tag == wanted && header.vr[0] == vr[0] && header.vr[1] == vr[1]) {
            // An element with a 32-bit length, or one that is present but empty, is left alone.
            if (!header.shortForm || header.valueLength == 0)
                return;
            const qint64 lengthAt = at + 6;
            const qint64 removed = qMin<qint64>(2 + header.valueLength, data.size() - lengthAt);
            QByteArray replacement(2, '\0');
            qToLittleEndian<quint16>(quint16(evenSize), reinterpret_cast<uchar *>(replacement.data()));
            replacement += value;
            if (valueSize % 2)
                replacement += ' ';
            data.replace(int(lengthAt), int(removed), replacement);
            return;
        }
        if (header.valueLength == UndefinedLength) {
            const quint32 endTag = header.tag == ItemTag ? ItemDelimitationTag : SequenceDelimitationTag;
            at = skipUndefined(data, at + header.headerLength, endTag, 0);
            if (at < 0)
                return;
        } else {
            at += header.headerLength + header.valueLength;
        }
    }
}
