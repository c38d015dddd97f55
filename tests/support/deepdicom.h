#pragma once

// DICOM files written byte by byte, as no device writes them: a sequence nested thousands of
// levels deep inside an otherwise plain CT slice, in each encoding a reader has to walk. Made at
// test time; a hostile file of this kind ends any reader that recurses once per level.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <QtTest>

#include <functional>

#include <zlib.h>

namespace DeepDicom {

enum class Syntax { ExplicitLittle, ImplicitLittle, ExplicitBig, Deflated };

// Where the nest lies: in the data set, or in the file meta group as one more element of group
// 0002 (a sequence of defined length whose one item holds the nest), inside the group length or
// after the end it gives.
enum class Place { DataSet, MetaGroup, MetaAfterGroupLength };

struct Shape
{
    Syntax syntax = Syntax::ExplicitLittle;
    // Every sequence and item of the nest of undefined length (closed by delimiters), or all of
    // defined length.
    bool undefinedLengths = true;
    // The nest's outer element stored as UN of undefined length: its content is implicit VR
    // little endian whatever the file's syntax.
    bool unknownVr = false;
    int depth = 20000;
    Place place = Place::DataSet;
    QByteArray patientId = "49403136526";
    QByteArray series = "1.2.826.0.1.3680043.10.99.500";
    // Native pixel data at the end, and a sequence after it; the nest itself after it.
    bool pixelData = false;
    bool sequenceAfterPixels = false;
    bool nestAfterPixels = false;
    // Encapsulated pixel data (an offset table and two fragments) in place of the native one.
    bool encapsulated = false;
    // A raw data set: no preamble, no "DICM", no meta group (implicit VR little endian).
    bool bare = false;
};

inline const char *transferSyntaxOf(Syntax syntax, bool encapsulated)
{
    if (encapsulated)
        return "1.2.840.10008.1.2.4.70"; // JPEG lossless
    switch (syntax) {
    case Syntax::ImplicitLittle:
        return "1.2.840.10008.1.2";
    case Syntax::ExplicitBig:
        return "1.2.840.10008.1.2.2";
    case Syntax::Deflated:
        return "1.2.840.10008.1.2.1.99";
    case Syntax::ExplicitLittle:
        break;
    }
    return "1.2.840.10008.1.2.1";
}

class Writer
{
public:
    Writer(bool explicitVr, bool bigEndian) : m_explicit(explicitVr), m_big(bigEndian) {}

    QByteArray bytes;

    void u16(quint16 value)
    {
        char out[2];
        if (m_big)
            qToBigEndian(value, out);
        else
            qToLittleEndian(value, out);
        bytes.append(out, 2);
    }
    void u32(quint32 value)
    {
        char out[4];
        if (m_big)
            qToBigEndian(value, out);
        else
            qToLittleEndian(value, out);
        bytes.append(out, 4);
    }
    void tag(quint16 group, quint16 element)
    {
        u16(group);
        u16(element);
    }
    // A header of an element of `length` bytes (0xFFFFFFFF: undefined).
    void header(quint16 group, quint16 element, const char *vr, quint32 length)
    {
        tag(group, element);
        if (!m_explicit) {
            u32(length);
            return;
        }
        bytes.append(vr, 2);
        const QByteArray kind(vr, 2);
        if (kind == "OB" || kind == "OW" || kind == "SQ" || kind == "UN" || kind == "UT") {
            u16(0);
            u32(length);
        } else {
            u16(quint16(length));
        }
    }
    void text(quint16 group, quint16 element, const char *vr, QByteArray value)
    {
        if (value.size() % 2)
            value.append(QByteArray(vr, 2) == "UI" ? '\0' : ' ');
        header(group, element, vr, quint32(value.size()));
        bytes.append(value);
    }
    // The items and delimiters have no VR in any syntax.
    void item(quint16 element, quint32 length)
    {
        tag(0xFFFE, element);
        u32(length);
    }

    // `depth` sequences of (0040,A730), each the only element of the one item of the sequence
    // around it.
    void nest(int depth, bool undefined, const char *outerVr = "SQ")
    {
        const quint32 sequenceHeader = m_explicit ? 12 : 8;
        for (int level = depth; level >= 1; --level) {
            // The bytes of the (level - 1) sequences inside this level's item.
            const quint32 inner = quint32(level - 1) * (sequenceHeader + 8);
            header(0x0040, 0xA730, level == depth ? outerVr : "SQ", undefined ? 0xFFFFFFFF : inner + 8);
            item(0xE000, undefined ? 0xFFFFFFFF : inner);
        }
        if (undefined) {
            for (int level = 0; level < depth; ++level) {
                item(0xE00D, 0);
                item(0xE0DD, 0);
            }
        }
    }

private:
    bool m_explicit;
    bool m_big;
};

inline QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// A CT slice of the shape's patient and series; the nest sits between the series and the pixel data.
inline QByteArray file(const Shape &shape)
{
    const bool explicitVr = shape.syntax != Syntax::ImplicitLittle && !shape.bare;
    const bool big = shape.syntax == Syntax::ExplicitBig && !shape.encapsulated && !shape.bare;
    Writer set(explicitVr, big);
    set.text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2");
    set.text(0x0008, 0x0018, "UI", shape.series + ".1");
    set.text(0x0008, 0x0060, "CS", "CT");
    set.text(0x0010, 0x0010, "PN", "Tamm^Mari");
    set.text(0x0010, 0x0020, "LO", shape.patientId);
    set.text(0x0020, 0x000E, "UI", shape.series);
    if (shape.pixelData || shape.encapsulated)
        set.text(0x0028, 0x0002, "US", QByteArray("\x01\x00", 2));
    auto nest = [&] {
        if (shape.depth <= 0)
            return;
        if (shape.unknownVr) {
            // The UN element's header in the file's syntax, everything inside it implicit little endian.
            set.header(0x0040, 0xA730, "UN", 0xFFFFFFFF);
            Writer inside(false, false);
            inside.item(0xE000, 0xFFFFFFFF);
            inside.nest(shape.depth - 1, true);
            inside.item(0xE00D, 0);
            inside.item(0xE0DD, 0);
            set.bytes.append(inside.bytes);
        } else {
            set.nest(shape.depth, shape.undefinedLengths);
        }
    };
    const bool inDataSet = shape.place == Place::DataSet;
    if (!shape.nestAfterPixels && inDataSet)
        nest();
    if (shape.pixelData || shape.encapsulated) {
        if (shape.encapsulated) {
            set.header(0x7FE0, 0x0010, "OB", 0xFFFFFFFF);
            set.item(0xE000, 4);
            set.u32(0);
            // A fragment whose bytes look like an item and a sequence: fragments are never read as data.
            set.item(0xE000, 16);
            set.bytes.append(QByteArray::fromHex("feff00e0ffffffff4000" "30a7" "ffffffff"));
            set.item(0xE000, 6);
            set.bytes.append("\xff\xd8\xff\xd9\x00\x00", 6);
            set.item(0xE0DD, 0);
        } else {
            set.header(0x7FE0, 0x0010, "OW", 8);
            set.bytes.append(QByteArray::fromHex("feff00e0ffffffff"));
        }
        if (shape.sequenceAfterPixels) {
            // (FFFA,FFFA) Digital Signatures Sequence follows the pixel data.
            set.header(0xFFFA, 0xFFFA, "SQ", 0xFFFFFFFF);
            set.item(0xE000, 0xFFFFFFFF);
            set.text(0x0400, 0x0100, "UI", "1.2.3");
            set.item(0xE00D, 0);
            set.item(0xE0DD, 0);
        }
    }
    if (shape.nestAfterPixels && inDataSet)
        nest();
    if (shape.bare)
        return set.bytes;

    // The meta group's sequence, always explicit VR little endian: itself the first level.
    QByteArray metaSequence;
    if (!inDataSet && shape.depth > 0) {
        Writer inside(true, false);
        inside.nest(shape.depth - 1, shape.undefinedLengths);
        Writer sequence(true, false);
        sequence.header(0x0002, 0x0999, "SQ", quint32(inside.bytes.size() + 8));
        sequence.item(0xE000, quint32(inside.bytes.size()));
        metaSequence = sequence.bytes + inside.bytes;
    }

    Writer meta(true, false);
    Writer group(true, false);
    group.header(0x0002, 0x0001, "OB", 2);
    group.bytes.append("\x00\x01", 2);
    group.text(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.2");
    group.text(0x0002, 0x0003, "UI", shape.series + ".1");
    group.text(0x0002, 0x0010, "UI", transferSyntaxOf(shape.syntax, shape.encapsulated));
    group.text(0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.10.99");
    if (shape.place == Place::MetaGroup)
        group.bytes.append(metaSequence);
    meta.text(0x0002, 0x0000, "UL", QByteArray(4, '\0'));
    qToLittleEndian(quint32(group.bytes.size()), meta.bytes.data() + 8);
    if (shape.place == Place::MetaAfterGroupLength)
        group.bytes.append(metaSequence);
    const QByteArray data = shape.syntax == Syntax::Deflated ? rawDeflate(set.bytes) : set.bytes;
    return QByteArray(128, '\0') + "DICM" + meta.bytes + group.bytes + data;
}

// A deflated file of a well-formed 4 x 4 picture whose data set holds, before it, one private OB
// element of `zeros` zero bytes (a whole number of MiB): about a megabyte for a gigabyte, as a
// hostile writer makes it. Made as a stream: the deflate of one MiB of zeros after a window of
// zeros is the same bytes each time, so it is deflated twice and then repeated.
inline QByteArray floodedDeflated(const QByteArray &patientId, quint32 zeros = 1u << 30)
{
    Writer head(true, false);
    head.text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    head.text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.99.600.1");
    head.text(0x0008, 0x0060, "CS", "OT");
    head.text(0x0009, 0x0010, "LO", "ZUVELO TEST");
    head.header(0x0009, 0x1010, "OB", zeros);
    Writer tail(true, false);
    tail.text(0x0010, 0x0010, "PN", "Tamm^Mari");
    tail.text(0x0010, 0x0020, "LO", patientId);
    tail.text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.99.600");
    auto us = [&tail](quint16 element, quint16 value) {
        tail.header(0x0028, element, "US", 2);
        tail.u16(value);
    };
    us(0x0002, 1);
    tail.text(0x0028, 0x0004, "CS", "MONOCHROME2");
    us(0x0010, 4);
    us(0x0011, 4);
    us(0x0100, 8);
    us(0x0101, 8);
    us(0x0102, 7);
    us(0x0103, 0);
    tail.header(0x7FE0, 0x0010, "OB", 16);
    for (int i = 0; i < 16; ++i)
        tail.bytes.append(char(i * 16));

    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray deflated;
    auto feed = [&](const QByteArray &in, int flush) {
        QByteArray out;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        char buffer[65536];
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
        return out;
    };
    deflated += feed(head.bytes, Z_NO_FLUSH);
    const QByteArray block(1 << 20, '\0');
    QByteArray previous;
    for (quint32 left = zeros >> 20; left > 0; --left) {
        const QByteArray segment = feed(block, Z_SYNC_FLUSH);
        if (segment == previous) {
            deflated += segment.repeated(int(left));
            break;
        }
        deflated += segment;
        previous = segment;
    }
    deflated += feed(tail.bytes, Z_FINISH);
    deflateEnd(&stream);

    Writer group(true, false);
    group.header(0x0002, 0x0001, "OB", 2);
    group.bytes.append("\x00\x01", 2);
    group.text(0x0002, 0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7");
    group.text(0x0002, 0x0003, "UI", "1.2.826.0.1.3680043.10.99.600.1");
    group.text(0x0002, 0x0010, "UI", transferSyntaxOf(Syntax::Deflated, false));
    group.text(0x0002, 0x0012, "UI", "1.2.826.0.1.3680043.10.99");
    Writer meta(true, false);
    meta.header(0x0002, 0x0000, "UL", 4);
    meta.u32(quint32(group.bytes.size()));
    return QByteArray(128, '\0') + "DICM" + meta.bytes + group.bytes + deflated;
}

// How far the process's peak resident memory rose while `work` ran, in MiB (the peak is set back
// to the present first).
inline qint64 peakGrowthMiB(const std::function<void()> &work)
{
    auto peakKb = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return qint64(-1);
    };
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = peakKb();
    work();
    const qint64 after = peakKb();
    return before < 0 || after < 0 ? -1 : (after - before) / 1024;
}

inline bool write(const QString &path, const Shape &shape)
{
    QFile out(path);
    const QByteArray bytes = file(shape);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The data rows of a test over the nests a reader meets: "syntax" (a `Syntax`, as int),
// "undefined" (undefined lengths), "place" (a `Place`, as int) and "depth": in the data set in
// both VR kinds and both kinds of length, and in the meta group in each of its three forms.
inline void addNestRows()
{
    QTest::addColumn<int>("syntax");
    QTest::addColumn<bool>("undefined");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("depth");
    const int inSet = int(Place::DataSet);
    QTest::newRow("explicit VR, undefined lengths") << int(Syntax::ExplicitLittle) << true << inSet << 20000;
    QTest::newRow("explicit VR, defined lengths") << int(Syntax::ExplicitLittle) << false << inSet << 20000;
    QTest::newRow("implicit VR, undefined lengths") << int(Syntax::ImplicitLittle) << true << inSet << 20000;
    QTest::newRow("implicit VR, defined lengths") << int(Syntax::ImplicitLittle) << false << inSet << 20000;
    for (int depth : {10000, 200000}) {
        const QByteArray deep = QByteArray::number(depth) + " deep";
        QTest::newRow(("meta group, defined lengths, " + deep).constData())
            << int(Syntax::ExplicitLittle) << false << int(Place::MetaGroup) << depth;
        QTest::newRow(("meta group past its group length, " + deep).constData())
            << int(Syntax::ImplicitLittle) << false << int(Place::MetaAfterGroupLength) << depth;
        QTest::newRow(("meta group, undefined lengths within its item, " + deep).constData())
            << int(Syntax::ExplicitLittle) << true << int(Place::MetaGroup) << depth;
    }
}

// The nest of the current row of `addNestRows`, in a CT slice with pixel data.
inline Shape rowShape()
{
    QFETCH(int, syntax);
    QFETCH(bool, undefined);
    QFETCH(int, place);
    QFETCH(int, depth);
    Shape shape;
    shape.syntax = Syntax(syntax);
    shape.undefinedLengths = undefined;
    shape.place = Place(place);
    shape.depth = depth;
    shape.pixelData = true;
    return shape;
}

} // namespace DeepDicom
