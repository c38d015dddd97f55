#include "data/core/jsontext.h"

#include "data/core/jsonfields.h"
#include "data/core/registry.h"
#include "data/core/variantjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Data {

namespace {

// What the document writer gives for one value, without the brackets of the array it is put in.
QByteArray documentText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

inline char hexDigit(uint u)
{
    return char(u < 10 ? '0' + u : 'a' + u - 10);
}

// The character after a backslash of an ASCII character that is escaped.
char *escapeAscii(char *at, uint u)
{
    switch (u) {
    case '"': *at++ = '"'; break;
    case '\\': *at++ = '\\'; break;
    case 0x08: *at++ = 'b'; break;
    case 0x0c: *at++ = 'f'; break;
    case 0x0a: *at++ = 'n'; break;
    case 0x0d: *at++ = 'r'; break;
    case 0x09: *at++ = 't'; break;
    default:
        *at++ = 'u';
        *at++ = '0';
        *at++ = '0';
        *at++ = hexDigit(u >> 4);
        *at++ = hexDigit(u & 0xf);
        break;
    }
    return at;
}

// Whole numbers the document writer keeps exact.
constexpr qint64 ExactLimit = qint64(1) << 53;

} // namespace

JsonText::JsonText(QByteArray &out) : m_out(out) {}

void JsonText::beforeValue()
{
    if (m_frames.isEmpty())
        return;
    Frame &frame = m_frames.last();
    if (frame.object)
        return; // the key came first
    if (frame.count++ > 0)
        m_out.append(',');
}

int JsonText::compareKeys(const Member &a, const Member &b)
{
    const int sizeA = a.latin1.data() ? a.latin1.size() : a.text.size();
    const int sizeB = b.latin1.data() ? b.latin1.size() : b.text.size();
    const int common = std::min(sizeA, sizeB);
    for (int i = 0; i < common; ++i) {
        const ushort ca = a.latin1.data() ? uchar(a.latin1.data()[i]) : a.text.at(i).unicode();
        const ushort cb = b.latin1.data() ? uchar(b.latin1.data()[i]) : b.text.at(i).unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sizeA == sizeB ? 0 : (sizeA < sizeB ? -1 : 1);
}

void JsonText::key(QLatin1String key)
{
    startMember(Member{key, QString(), 0, 0});
    writeEscaped(key);
    m_out.append("\":", 2);
}

void JsonText::key(const QString &key)
{
    startMember(Member{QLatin1String(), key, 0, 0});
    writeEscaped(key);
    m_out.append("\":", 2);
}

// Closes the member before (a comma after it), notes whether the keys are still in order and
// opens the key's quote.
void JsonText::startMember(Member member)
{
    Frame &frame = m_frames.last();
    Q_ASSERT(frame.object);
    if (frame.count > 0) {
        m_members.last().end = m_out.size();
        m_out.append(',');
        if (compareKeys(m_members.last(), member) >= 0)
            frame.sorted = false;
    }
    ++frame.count;
    member.start = m_out.size();
    m_members.append(member);
    m_out.append('"');
}

void JsonText::beginObject()
{
    begin(true, '{');
}

void JsonText::beginArray()
{
    begin(false, '[');
}

void JsonText::begin(bool object, char bracket)
{
    beforeValue();
    m_out.append(bracket);
    Frame frame;
    frame.object = object;
    frame.first = m_members.size();
    m_frames.append(frame);
}

void JsonText::endObject()
{
    const Frame frame = m_frames.takeLast();
    if (frame.count > 0) {
        m_members.last().end = m_out.size();
        if (!frame.sorted)
            putInKeyOrder(frame);
    }
    m_members.resize(frame.first);
    m_out.append('}');
}

// Members written out of key order are moved into it; of a key written twice the last stays,
// as a tree's insert keeps it.
void JsonText::putInKeyOrder(const Frame &frame)
{
    QVector<int> order(frame.count);
    for (int i = 0; i < frame.count; ++i)
        order[i] = frame.first + i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return compareKeys(m_members.at(a), m_members.at(b)) < 0; });
    const int from = m_members.at(frame.first).start;
    const QByteArray written = m_out.mid(from);
    m_out.truncate(from);
    bool firstOut = true;
    for (int i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && compareKeys(m_members.at(order.at(i)), m_members.at(order.at(i + 1))) == 0)
            continue;
        const Member &member = m_members.at(order.at(i));
        if (!firstOut)
            m_out.append(',');
        firstOut = false;
        m_out.append(written.constData() + (member.start - from), member.end - member.start);
    }
}

void JsonText::endArray()
{
    m_frames.removeLast();
    m_out.append(']');
}

void JsonText::null()
{
    beforeValue();
    m_out.append("null", 4);
}

void JsonText::boolean(bool value)
{
    beforeValue();
    if (value)
        m_out.append("true", 4);
    else
        m_out.append("false", 5);
}

void JsonText::integer(qint64 value)
{
    if (value > ExactLimit || value < -ExactLimit) {
        this->value(QJsonValue(value));
        return;
    }
    beforeValue();
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    quint64 magnitude = value < 0 ? quint64(-value) : quint64(value);
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = '-';
    m_out.append(at, int(end - at));
}

void JsonText::number(double value)
{
    // The document writer's own number form, exactly.
    this->value(QJsonValue(value));
}

void JsonText::string(const QString &text)
{
    beforeValue();
    m_out.append('"');
    writeEscaped(text);
    m_out.append('"');
}

void JsonText::value(const QJsonValue &value)
{
    // An undefined value takes its key out of an object, as a tree's insert does.
    if (value.isUndefined() && !m_frames.isEmpty() && m_frames.last().object) {
        Frame &frame = m_frames.last();
        const Member dropped = m_members.takeLast();
        --frame.count;
        // The comma before it goes too.
        m_out.truncate(frame.count > 0 ? dropped.start - 1 : dropped.start);
        return;
    }
    beforeValue();
    m_out.append(documentText(value));
}

// UTF-8 with the document writer's escapes. A text holding a surrogate (a character beyond the
// basic plane, or half of one) is left to that writer, which decides how such a text is spelled.
void JsonText::writeEscaped(const QString &text)
{
    const int size = text.size();
    const int start = m_out.size();
    // At most six bytes a UTF-16 unit (an escaped control character); grown in doublings.
    char *at = room(6 * size);
    const ushort *unit = reinterpret_cast<const ushort *>(text.constData());
    const ushort *const end = unit + size;
    for (; unit != end; ++unit) {
        const uint u = *unit;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *at++ = char(u);
                continue;
            }
            *at++ = '\\';
            at = escapeAscii(at, u);
        } else if (u < 0x800) {
            *at++ = char(0xc0 | (u >> 6));
            *at++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *at++ = char(0xe0 | (u >> 12));
            *at++ = char(0x80 | ((u >> 6) & 0x3f));
            *at++ = char(0x80 | (u & 0x3f));
        } else {
            m_out.resize(start);
            const QByteArray quoted = documentText(QJsonValue(text));
            m_out.append(quoted.constData() + 1, quoted.size() - 2);
            return;
        }
    }
    m_out.resize(int(at - m_out.constData()));
}

// Keys of the field tables are Latin-1 literals: written without making texts of them.
void JsonText::writeEscaped(QLatin1String text)
{
    const int size = text.size();
    char *at = room(6 * size);
    for (int i = 0; i < size; ++i) {
        const uint u = uchar(text.data()[i]);
        if (u >= 0x80) {
            *at++ = char(0xc0 | (u >> 6));
            *at++ = char(0x80 | (u & 0x3f));
        } else if (u >= 0x20 && u != '"' && u != '\\') {
            *at++ = char(u);
        } else {
            *at++ = '\\';
            at = escapeAscii(at, u);
        }
    }
    m_out.resize(int(at - m_out.constData()));
}

// Room for `extra` more bytes at the end, the buffer growing in doublings; the caller gives back
// what it did not use by resizing.
char *JsonText::room(int extra)
{
    const int start = m_out.size();
    const int needed = start + extra;
    if (m_out.capacity() <= needed)
        m_out.reserve(std::max(needed + 1, 2 * m_out.capacity()));
    m_out.resize(needed);
    return m_out.data() + start;
}

void writeValue(JsonText &out, const QString &text)
{
    if (text.isNull())
        out.null();
    else
        out.string(text);
}

void writeValue(JsonText &out, const QByteArray &bytes)
{
    if (bytes.isNull()) {
        out.null();
        return;
    }
    const int nul = bytes.indexOf('\0');
    out.string(QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul)));
}

void writeValue(JsonText &out, const QDate &date)
{
    out.string(dateText(date));
}

void writeValue(JsonText &out, const QDateTime &dateTime)
{
    out.string(dateTimeText(dateTime));
}

void writeValue(JsonText &out, const QTime &time)
{
    out.string(timeText(time));
}

void writeValue(JsonText &out, bool value)
{
    out.boolean(value);
}

void writeValue(JsonText &out, double value)
{
    out.number(value);
}

void writeJson(JsonText &out, const QVariant &value, int flags)
{
    if ((flags == TypedJson || flags == FullTypedJson) && !value.isNull() && value.type() == QVariant::UserType) {
        const Registry::Entry *entry = Registry::findByTypeId(value.userType());
        if (entry && entry->writeText) {
            out.beginObject();
            out.key(QLatin1String(":meta"));
            out.beginObject();
            out.key(QLatin1String("typename"));
            out.string(typedName(value.typeName()));
            out.endObject();
            out.key(QLatin1String("data"));
            entry->writeText(out, value, flags);
            out.endObject();
            return;
        }
    }
    out.value(toJson(value, flags));
}

QByteArray toJsonText(const QVariant &value, int flags)
{
    QByteArray text;
    JsonText out(text);
    writeJson(out, value, flags);
    return text;
}

} // namespace Data
