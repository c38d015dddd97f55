#include "client/src/dicom/dicomnesting.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QVarLengthArray>
#include <QtEndian>

#include <zlib.h>

namespace Dicom {

namespace {

constexpr quint32 UndefinedLength = 0xFFFFFFFF;

struct Encoding
{
    bool explicitVr;
    bool bigEndian;
};

constexpr Encoding ImplicitLittle{false, false};
constexpr Encoding ExplicitLittle{true, false};

quint16 u16(const char *bytes, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint16>(bytes) : qFromLittleEndian<quint16>(bytes);
}

quint32 u32(const char *bytes, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<quint32>(bytes) : qFromLittleEndian<quint32>(bytes);
}

// How an explicit VR lays out its length, and whether the value is a sequence. A VR the
// standard does not know takes the 4-byte form, as the standard's later VRs all do, and is read
// as UN.
enum class VrKind { Short, Long, Sequence, Unknown };

VrKind vrKind(const char *vr)
{
    static const char *const shortForm[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO",
                                            "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
    static const char *const longForm[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SV", "UC", "UR", "UT", "UV"};
    if (vr[0] == 'S' && vr[1] == 'Q')
        return VrKind::Sequence;
    for (const char *known : shortForm) {
        if (vr[0] == known[0] && vr[1] == known[1])
            return VrKind::Short;
    }
    for (const char *known : longForm) {
        if (vr[0] == known[0] && vr[1] == known[1])
            return VrKind::Long;
    }
    return VrKind::Unknown;
}

// The data set's bytes in their order, read or passed over.
class Source
{
public:
    virtual ~Source() = default;
    // Exactly `count` bytes; false when the data end first.
    virtual bool read(char *to, qint64 count) = 0;
    virtual bool skip(qint64 count) = 0;
    // The data would inflate past what any real file holds: nothing of it may be trusted.
    virtual bool flooded() const { return false; }
};

class DeviceSource final : public Source
{
public:
    explicit DeviceSource(QIODevice &device) : m_device(device) {}

    bool read(char *to, qint64 count) override { return m_device.read(to, count) == count; }

    bool skip(qint64 count) override
    {
        // A short value is passed over in the device's buffer: a seek drops the buffer, and a
        // file of many small elements would cost a read from the disk for each.
        if (count <= qint64(sizeof m_scrap))
            return m_device.read(m_scrap, count) == count;
        if (!m_device.isSequential()) {
            const qint64 target = m_device.pos() + count;
            return target <= m_device.size() && m_device.seek(target);
        }
        return m_device.skip(count) == count;
    }

private:
    QIODevice &m_device;
    char m_scrap[4096];
};

// Deflate reaches about 1,000 to 1 on a run of one byte, so a file of 1 MB can stand for a data
// set of 1 GB, and 4 MB for an element of the greatest length a file can state; dcmtk inflates
// a deflated data set whole into memory. Images deflate a few times over (noise, anatomy, the
// dark around it), a structured report some tens of times: past InflationFloor, a data set that
// inflates to more than MaxInflationRatio times the compressed bytes read so far is refused.
// Below the floor any ratio passes, so that a small file of blank frames still reads.
constexpr quint64 InflationFloor = 64u * 1024 * 1024;
constexpr quint64 MaxInflationRatio = 200;

// A deflated data set (raw deflate after the meta group), inflated as it is walked: only a
// window of it is ever in memory, and what it inflates to is counted against the bound above.
class InflatingSource final : public Source
{
public:
    explicit InflatingSource(QIODevice &device) : m_device(device), m_input(64 * 1024, Qt::Uninitialized)
    {
        m_ended = inflateInit2(&m_stream, -MAX_WBITS) != Z_OK;
        m_initialised = !m_ended;
    }
    ~InflatingSource() override
    {
        if (m_initialised)
            inflateEnd(&m_stream);
    }
    InflatingSource(const InflatingSource &) = delete;
    InflatingSource &operator=(const InflatingSource &) = delete;

    bool read(char *to, qint64 count) override { return inflateInto(to, count); }

    bool flooded() const override { return m_flooded; }

    bool skip(qint64 count) override
    {
        char scrap[16 * 1024];
        while (count > 0) {
            const qint64 step = qMin<qint64>(count, qint64(sizeof scrap));
            if (!inflateInto(scrap, step))
                return false;
            count -= step;
        }
        return true;
    }

private:
    bool inflateInto(char *to, qint64 count)
    {
        m_stream.next_out = reinterpret_cast<Bytef *>(to);
        m_stream.avail_out = uInt(count);
        while (m_stream.avail_out > 0) {
            if (m_ended)
                return false;
            if (m_stream.avail_in == 0) {
                const qint64 got = m_device.read(m_input.data(), m_input.size());
                if (got <= 0)
                    return false;
                m_stream.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_stream.avail_in = uInt(got);
            }
            // Broken compressed data end the data set where dcmtk's inflating would end it too.
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK)
                m_ended = true;
            const quint64 inflated = m_stream.total_out;
            if (inflated > InflationFloor && inflated / MaxInflationRatio > quint64(m_stream.total_in)) {
                m_flooded = true;
                m_ended = true;
                return false;
            }
        }
        return true;
    }

    QIODevice &m_device;
    QByteArray m_input;
    z_stream m_stream{};
    bool m_initialised = false;
    bool m_ended = false;
    bool m_flooded = false;
};

// Walks the data set's elements, sequences and items with a list of the levels open, in place
// of the recursion a reader does; the list never holds more than the limit allows.
class Scan
{
public:
    Scan(Source &source, Encoding encoding) : m_source(source), m_encoding(encoding) {}

    // The scan walks the file meta group only: it ends before the first element of another
    // group at its top level (read from `device`, which the source reads directly), and keeps
    // the transfer syntax's value.
    void readMetaGroup(QIODevice &device, QByteArray &syntax)
    {
        m_metaDevice = &device;
        m_syntax = &syntax;
    }

    // The data ended before the scan did (always so for a whole data set).
    bool cutShort() const { return m_cutShort; }

    int run()
    {
        for (;;) {
            while (!m_open.isEmpty() && m_open.last().end >= 0 && m_position == m_open.last().end)
                close();
            if (m_metaDevice && m_open.isEmpty() && !metaElementFollows())
                return m_deepest;
            Step step = Step::Ok;
            // A level of undefined length still open where the one holding it ends.
            if (!m_open.isEmpty() && m_position == m_open.last().limit)
                step = Step::Broken;
            else
                step = next();
            if (step == Step::Broken)
                step = abandonGuess();
            if (step == Step::End) {
                m_cutShort = true;
                return m_deepest;
            }
            if (step == Step::Broken)
                return -1;
            if (m_deepest > MaxNesting)
                return m_deepest;
        }
    }

private:
    enum class Step { Ok, End, Broken };

    bool metaElementFollows() const
    {
        // Between two elements of the top level no byte is held back: the device is where the scan is.
        const QByteArray head = m_metaDevice->peek(2);
        return m_held == 0 && head.size() == 2 && u16(head.constData(), false) == 0x0002;
    }
    enum class Kind : quint8 { Sequence, Item, Fragments };

    struct Level
    {
        Kind kind;
        // A value of defined length taken for a sequence by its first bytes (implicit VR, UN):
        // when it does not hold as one, it was a plain value after all.
        bool guess;
        Encoding encoding;
        qint64 end;   // where the value ends; -1 when its length is undefined
        qint64 limit; // the nearest end of it and the levels around it; -1 when none
        int deepestBefore; // of a guess: what counted before it
    };

    Step take(char *to, qint64 count)
    {
        const qint64 limit = m_open.isEmpty() ? -1 : m_open.last().limit;
        if (limit >= 0 && m_position + count > limit)
            return Step::Broken;
        qint64 done = 0;
        for (; done < count && m_held > 0; ++done)
            to[done] = m_heldBytes[4 - m_held--];
        if (done < count && !m_source.read(to + done, count - done))
            return Step::End;
        m_position += count;
        return Step::Ok;
    }

    Step pass(qint64 count)
    {
        const qint64 limit = m_open.isEmpty() ? -1 : m_open.last().limit;
        if (limit >= 0 && m_position + count > limit)
            return Step::Broken;
        return skipBytes(count);
    }

    Step skipBytes(qint64 count)
    {
        const qint64 held = qMin<qint64>(count, m_held);
        m_held -= int(held);
        if (count > held && !m_source.skip(count - held))
            return Step::End;
        m_position += count;
        return Step::Ok;
    }

    // Four bytes read are given back: the next read starts with them.
    void giveBack(const char *bytes)
    {
        std::copy(bytes, bytes + 4, m_heldBytes);
        m_held = 4;
        m_position -= 4;
    }

    Step length32(quint32 &length, const Encoding &encoding)
    {
        char bytes[4] = {};
        const Step step = take(bytes, 4);
        length = u32(bytes, encoding.bigEndian);
        return step;
    }

    Step open(Kind kind, quint32 length, const Encoding &encoding, bool guess)
    {
        const qint64 outer = m_open.isEmpty() ? -1 : m_open.last().limit;
        const qint64 end = length == UndefinedLength ? -1 : m_position + qint64(length);
        if (end >= 0 && outer >= 0 && end > outer)
            return Step::Broken;
        m_open.append({kind, guess, encoding, end, end >= 0 ? end : outer, m_deepest});
        if (kind != Kind::Item)
            m_deepest = qMax(m_deepest, ++m_depth);
        return Step::Ok;
    }

    void close()
    {
        if (m_open.last().kind != Kind::Item)
            --m_depth;
        m_open.removeLast();
    }

    Step next()
    {
        const Encoding encoding = m_open.isEmpty() ? m_encoding : m_open.last().encoding;
        const bool inSequence = !m_open.isEmpty() && m_open.last().kind != Kind::Item;
        char tag[4];
        Step step = take(tag, 4);
        if (step != Step::Ok)
            return step;
        const quint16 group = u16(tag, encoding.bigEndian);
        const quint16 element = u16(tag + 2, encoding.bigEndian);
        if (group == 0xFFFE) {
            quint32 length = 0;
            if ((step = length32(length, encoding)) != Step::Ok)
                return step;
            if (element == 0xE000) {
                if (!inSequence)
                    return Step::Broken;
                if (m_open.last().kind == Kind::Fragments)
                    return length == UndefinedLength ? Step::Broken : pass(length);
                return open(Kind::Item, length, encoding, false);
            }
            const bool closesItem = element == 0xE00D && !inSequence;
            const bool closesSequence = element == 0xE0DD && inSequence;
            if ((!closesItem && !closesSequence) || m_open.isEmpty() || m_open.last().end >= 0)
                return Step::Broken;
            close();
            return Step::Ok;
        }
        if (inSequence)
            return Step::Broken;

        VrKind kind = VrKind::Unknown;
        quint32 length = 0;
        if (encoding.explicitVr) {
            char vr[2];
            if ((step = take(vr, 2)) != Step::Ok)
                return step;
            kind = vrKind(vr);
            if (kind == VrKind::Short) {
                char bytes[2];
                if ((step = take(bytes, 2)) != Step::Ok)
                    return step;
                length = u16(bytes, encoding.bigEndian);
            } else {
                char reserved[2];
                if ((step = take(reserved, 2)) != Step::Ok || (step = length32(length, encoding)) != Step::Ok)
                    return step;
            }
        } else if ((step = length32(length, encoding)) != Step::Ok) {
            return step;
        }

        if (m_syntax && m_open.isEmpty() && group == 0x0002 && element == 0x0010 && kind != VrKind::Sequence
            && length <= 64) {
            char value[64];
            if ((step = take(value, length)) != Step::Ok)
                return step;
            *m_syntax = QByteArray(value, int(length));
            while (m_syntax->endsWith('\0') || m_syntax->endsWith(' '))
                m_syntax->chop(1);
            return Step::Ok;
        }
        const bool unknown = encoding.explicitVr && kind == VrKind::Unknown;
        const bool pixels = group == 0x7FE0;
        // UN holds its sequence in implicit VR little endian whatever the file's syntax.
        const Encoding within = unknown ? ImplicitLittle : encoding;
        if (length == UndefinedLength) {
            if (pixels && element == 0x0010 && !unknown && kind != VrKind::Sequence)
                return open(Kind::Fragments, length, encoding, false);
            // Any other value of undefined length is read as a sequence.
            return open(Kind::Sequence, length, within, false);
        }
        if (kind == VrKind::Sequence)
            return open(Kind::Sequence, length, encoding, false);
        // dcmtk takes a value for a sequence by its tag's entry in the dictionary (the private
        // ones too) where the file says no VR, or says UN: here its first bytes being an item decide.
        if ((!encoding.explicitVr || unknown) && !pixels && length >= 8) {
            const qint64 outer = m_open.isEmpty() ? -1 : m_open.last().limit;
            if (outer >= 0 && m_position + qint64(length) > outer)
                return Step::Broken;
            char first[4];
            if ((step = take(first, 4)) != Step::Ok)
                return step;
            if (u16(first, within.bigEndian) == 0xFFFE && u16(first + 2, within.bigEndian) == 0xE000) {
                giveBack(first);
                return open(Kind::Sequence, length, within, true);
            }
            return pass(qint64(length) - 4);
        }
        return pass(length);
    }

    // A structure that does not hold inside a value taken for a sequence: the value was a plain
    // one, passed over whole. Broken still when no such guess holds it.
    Step abandonGuess()
    {
        int outermost = 0;
        while (outermost < m_open.size() && !m_open.at(outermost).guess)
            ++outermost;
        if (outermost == m_open.size())
            return Step::Broken;
        const qint64 end = m_open.at(outermost).end;
        m_deepest = m_open.at(outermost).deepestBefore;
        while (m_open.size() > outermost)
            close();
        return skipBytes(end - m_position);
    }

    Source &m_source;
    const Encoding m_encoding;
    // A sequence and an item per level, past the limit one more.
    QVarLengthArray<Level, 2 * MaxNesting + 4> m_open;
    qint64 m_position = 0;
    int m_depth = 0;
    int m_deepest = 0;
    char m_heldBytes[4] = {};
    int m_held = 0;
    QIODevice *m_metaDevice = nullptr;
    QByteArray *m_syntax = nullptr;
    bool m_cutShort = false;
};

// The transfer syntax's data set encoding; deflated as well for the deflated syntaxes. False
// when the syntax is none the standard names (a private one or none at all).
bool encodingOf(const QByteArray &syntax, Encoding &encoding, bool &deflated)
{
    deflated = false;
    if (syntax == "1.2.840.10008.1.2") {
        encoding = ImplicitLittle;
    } else if (syntax == "1.2.840.10008.1.2.2") {
        encoding = {true, true};
    } else if (syntax.startsWith("1.2.840.10008.1.2.")) {
        // Every other standard syntax is explicit VR little endian, its pixel data maybe compressed.
        encoding = ExplicitLittle;
        deflated = syntax == "1.2.840.10008.1.2.1.99" || syntax == "1.2.840.10008.1.2.4.95";
    } else {
        return false;
    }
    return true;
}

// The syntax of a data set its meta group does not name, by its first element, as dcmtk guesses it.
Encoding guessedEncoding(QIODevice &device)
{
    const QByteArray head = device.peek(6);
    if (head.size() < 6)
        return ImplicitLittle;
    const bool bigEndian = u16(head.constData(), true) < u16(head.constData(), false);
    const char vr[2] = {head.at(4), head.at(5)};
    return {vrKind(vr) != VrKind::Unknown || (vr[0] == 'U' && vr[1] == 'N'), bigEndian};
}

} // namespace

int nestingDepth(QIODevice &device)
{
    if (device.peek(132).mid(128, 4) == "DICM" && device.skip(132) != 132)
        return 0;
    // The meta group, explicit VR little endian as the standard has it (some writers put it in
    // implicit VR, which dcmtk reads too, telling it by the first element). dcmtk builds each of
    // its elements by its VR, reads a sequence there as deep as it goes, and reads on past the
    // group length while the elements are of group 0002: the group is measured the same way.
    QByteArray syntax;
    int metaDepth = 0;
    {
        const Encoding metaEncoding{guessedEncoding(device).explicitVr, false};
        DeviceSource source(device);
        Scan meta(source, metaEncoding);
        meta.readMetaGroup(device, syntax);
        metaDepth = meta.run();
        // Cut short within the group, the device is anywhere in its last element: no data set follows.
        if (metaDepth < 0 || metaDepth > MaxNesting || meta.cutShort())
            return metaDepth;
    }
    Encoding encoding = ExplicitLittle;
    bool deflated = false;
    if (!encodingOf(syntax, encoding, deflated))
        encoding = guessedEncoding(device);
    int depth = 0;
    if (deflated) {
        InflatingSource source(device);
        depth = Scan(source, encoding).run();
        if (source.flooded())
            return -1;
    } else {
        DeviceSource source(device);
        depth = Scan(source, encoding).run();
    }
    return depth < 0 ? depth : qMax(depth, metaDepth);
}

int nestingDepth(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    return nestingDepth(buffer);
}

bool nestsWithinLimit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const int depth = nestingDepth(file);
    return depth >= 0 && depth <= MaxNesting;
}

bool nestsWithinLimit(const QByteArray &data)
{
    const int depth = nestingDepth(data);
    return depth >= 0 && depth <= MaxNesting;
}

} // namespace Dicom
