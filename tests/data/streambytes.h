#pragma once

// Expected stream bytes built by hand from the documented layout of the server's stream
// (QDataStream version 9, big-endian), so that golden tests do not depend on the code they
// check; and the round trips through that stream.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <initializer_list>
#include <utility>

namespace StreamBytes {

inline QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = char(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

inline QByteArray u8(quint8 value) { return bigEndian(value, 1); }
inline QByteArray u16(quint16 value) { return bigEndian(value, 2); }
inline QByteArray u32(quint32 value) { return bigEndian(value, 4); }
inline QByteArray u64(quint64 value) { return bigEndian(value, 8); }

// A 32-bit byte length and UTF-16; 0xFFFFFFFF for the null text.
inline QByteArray text(const QString &value)
{
    if (value.isNull())
        return u32(0xFFFFFFFF);
    QByteArray bytes = u32(quint32(value.size() * 2));
    for (QChar c : value)
        bytes += u16(c.unicode());
    return bytes;
}

// A 32-bit length and the bytes; 0xFFFFFFFF for the null array.
inline QByteArray bytes(const QByteArray &value)
{
    return value.isNull() ? u32(0xFFFFFFFF) : u32(quint32(value.size())) + value;
}

// The Julian day; 0 for the null date.
inline QByteArray date(const QDate &value) { return u32(value.isValid() ? quint32(value.toJulianDay()) : 0); }

// Milliseconds since midnight; 0xFFFFFFFF for the null time.
inline QByteArray time(const QTime &value)
{
    return u32(value.isValid() ? quint32(value.msecsSinceStartOfDay()) : 0xFFFFFFFF);
}

// Date, time and a byte for the kind of time: 0xFF for local time.
inline QByteArray localDateTime(const QDateTime &value)
{
    return date(value.date()) + time(value.time()) + u8(0xFF);
}

// A text map: the count, then the pairs from the greatest key down, as given.
inline QByteArray textMap(std::initializer_list<std::pair<QString, QString>> greatestFirst)
{
    QByteArray bytes = u32(quint32(greatestFirst.size()));
    for (const auto &entry : greatestFirst)
        bytes += text(entry.first) + text(entry.second);
    return bytes;
}

// A variant holding a text: the type 10, the null flag, the text.
inline QByteArray textVariant(const QString &value) { return u32(10) + u8(0) + text(value); }

template <class T>
QByteArray streamed(const T &value)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_3);
    stream << value;
    return out;
}

// Loads into `into`, so a test can see what the stream form leaves untouched.
template <class T>
QDataStream::Status load(const QByteArray &in, T &into)
{
    QDataStream stream(in);
    stream.setVersion(QDataStream::Qt_4_3);
    stream >> into;
    return stream.status();
}

// What loading leaves of `into` (a fresh value unless one is given).
template <class T>
T fromStream(const QByteArray &in, T into = T())
{
    load(in, into);
    return into;
}

// The same into a fresh value, telling how the stream ended.
template <class T>
T fromStream(const QByteArray &in, QDataStream::Status *status)
{
    T value;
    *status = load(in, value);
    return value;
}

template <class T>
T streamRoundTrip(const T &value, T into = T())
{
    return fromStream<T>(streamed(value), into);
}

} // namespace StreamBytes
