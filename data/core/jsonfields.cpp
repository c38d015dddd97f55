/*
 * Converts single values to JSON and back: writers return a QJsonValue, readers fill an out
 * parameter and return whether the value fitted. Dates and times travel as texts of fixed
 * patterns; date-times in the usual form are written and read by hand, and Qt's format functions
 * take the rest. While a RepeatedMoments object lives on a thread, local date-times read there are
 * kept in a thread-local hash and reused. The map and hash readers pass each value to
 * jsonToVariant, carry on after a bad member and report the failure at the end.
 */
#include "data/core/jsonfields.h"

#include "data/core/variantjson.h"

#include <QHash>
#include <QJsonArray>

#include <climits>
#include <cmath>

namespace Data {

namespace {
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
// The character positions of the two date-time patterns are also written out as numbers in
// dateTimeFromText() and dateTimeChars(). A change to a pattern has to be made in all three
// places.
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString DateTimeMsFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
const QString TimeFormat = QStringLiteral("hh:mm:ss");
const QString TimeMsFormat = QStringLiteral("hh:mm:ss.zzz");
const QString Base64Key = QStringLiteral("base64");

// Bytes without a NUL are decoded whole; "ab\0cd" gives "ab".
QString utf8UpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Two or more digits at `at` as a number; -1 when a character there is not a digit.
int digitsAt(const QString &text, int at, int count)
{
    // The caller must know that `at + count` lies within the text; dateTimeFromText() checks the
    // length before it calls.
    int number = 0;
    for (int i = at; i < at + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Whether the local clock is put forward or back on that day: the format parser decides which of
// a repeated hour's two moments a text names, and is left to do so.
bool clockChangesOn(const QDate &date)
{
    // One hash per thread, so no lock is needed. Unlike the moments below, these answers are not
    // dropped at the end of a read.
    thread_local QHash<qint64, bool> known;
    const auto found = known.constFind(date.toJulianDay());
    if (found != known.constEnd())
        return *found;
    // The hash is emptied whole once it has grown past the limit. An entry lost this way is just
    // worked out again.
    if (known.size() > 4096)
        known.clear();
    // Compares the offset from UTC at this midnight with that at the next one. A day that starts
    // at +1 h and ends at +2 h differs and is left to the format parser.
    const bool changes = QDateTime(date, QTime(0, 0)).offsetFromUtc() != QDateTime(date.addDays(1), QTime(0, 0)).offsetFromUtc();
    known.insert(date.toJulianDay(), changes);
    return changes;
}

// What a thread keeps during a read: `depth` counts the RepeatedMoments objects alive on it,
// `made` holds the date-times by their local time in milliseconds.
struct Moments
{
    int depth = 0;
    QHash<qint64, QDateTime> made;
};

// Since the state belongs to the thread, a RepeatedMoments object must be destroyed on the thread
// that made it, or the two depth counters no longer balance.
Moments &keptMoments()
{
    thread_local Moments kept;
    return kept;
}

// A local date-time of a day on which the clock does not change; within one read a moment made
// before is copied (see RepeatedMoments).
QDateTime localDateTime(const QDate &date, const QTime &time)
{
    Moments &kept = keptMoments();
    // Outside a RepeatedMoments nothing is stored, because no destructor would come to empty the
    // hash.
    if (kept.depth == 0)
        return QDateTime(date, time);
    // The time of day is always below 86400000, so two different moments cannot share a key. Day
    // 2460000 at 00:00:01 gives 212544000001000, which needs the 64 bits.
    const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
    const auto found = kept.made.constFind(key);
    if (found != kept.made.constEnd())
        return *found;
    if (kept.made.size() >= 16384)
        kept.made.clear();
    const QDateTime read(date, time);
    kept.made.insert(key, read);
    return read;
}

// A date-time in the wire's own form ("dd.MM.yyyy hh:mm:ss", milliseconds optional). The exact
// form is read by hand: QDateTime's format parser costs most of a large answer's reading. Any
// other text, and a time the local clock skips, goes to that parser as before.
QDateTime dateTimeFromText(const QString &text)
{
    const int size = text.size();
    // The length is tested first: the at() calls after it, up to index 19, are then within the
    // text.
    if ((size == 19 || size == 23) && text.at(2) == QLatin1Char('.') && text.at(5) == QLatin1Char('.')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
        && (size == 19 || text.at(19) == QLatin1Char('.'))) {
        const int day = digitsAt(text, 0, 2);
        const int month = digitsAt(text, 3, 2);
        const int year = digitsAt(text, 6, 4);
        const int hour = digitsAt(text, 11, 2);
        const int minute = digitsAt(text, 14, 2);
        const int second = digitsAt(text, 17, 2);
        const int ms = size == 23 ? digitsAt(text, 20, 3) : 0;
        const QDate date(year, month, day);
        const QTime time(hour, minute, second, ms);
        // The parts are tested for digitsAt()'s -1 one by one, since QDate alone would not do: it
        // accepts -1 as a year.
        if (day >= 0 && month >= 0 && year >= 0 && hour >= 0 && minute >= 0 && second >= 0 && ms >= 0 && date.isValid()
            && time.isValid() && !clockChangesOn(date)) {
            const QDateTime read = localDateTime(date, time);
            // A local time that the zone does not have comes back shifted or invalid. Comparing
            // the parts catches this and sends the text to the parser below.
            if (read.isValid() && read.date() == date && read.time() == time)
                return read;
        }
    }
    QDateTime read = QDateTime::fromString(text, DateTimeFormat);
    if (!read.isValid())
        read = QDateTime::fromString(text, DateTimeMsFormat);
    return read;
}

// The object must have the one member and no other, so an ordinary object that happens to hold a
// "base64" key is not taken for bytes.
bool isBase64Object(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    return object.size() == 1 && object.value(Base64Key).isString();
}
} // namespace

RepeatedMoments::RepeatedMoments()
{
    ++keptMoments().depth;
}

RepeatedMoments::~RepeatedMoments()
{
    Moments &kept = keptMoments();
    // Objects may nest: the inner one takes the depth from 2 to 1 and leaves the moments alone,
    // the outer one takes it to 0 and clears them.
    if (--kept.depth == 0 && !kept.made.isEmpty())
        kept.made.clear();
}

QString dateText(const QDate &date)
{
    // The text is empty but not null. toJsonValue(const QString &) would turn a null one into JSON
    // null.
    return date.isValid() ? date.toString(DateFormat) : QString(QLatin1String(""));
}

namespace {
// The wire's form of a date-time of the years 1000 to 9999, written by hand into `text` (room for
// 23): the locale's format writer costs more than the rest of a record. Gives the length, or 0
// for a year the format writer must write.
int dateTimeChars(const QDateTime &dateTime, char *text)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The year has exactly four places and no sign. Year 12345 would lose its first digit here.
    if (date.year() < 1000 || date.year() > 9999)
        return 0;
    // Fills the field from its right end and pads with zeros: put(0, 7, 2) writes '7' at 1, then
    // '0' at 0.
    const auto put = [text](int at, int value, int width) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, date.day(), 2);
    text[2] = '.';
    put(3, date.month(), 2);
    text[5] = '.';
    put(6, date.year(), 4);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    // Milliseconds are written only when there are some. No closing NUL is set, so callers must
    // pass the returned length on.
    if (time.msec() == 0)
        return 19;
    text[19] = '.';
    put(20, time.msec(), 3);
    return 23;
}

QString dateTimeByFormat(const QDateTime &dateTime)
{
    return dateTime.toString(dateTime.time().msec() != 0 ? DateTimeMsFormat : DateTimeFormat);
}

// The empty text, made once: every invalid date, time and date-time is written as it, and a
// JSON text made anew costs an allocation of its own.
const QJsonValue &emptyJsonText()
{
    static const QJsonValue empty{QLatin1String("")};
    return empty;
}
} // namespace

QString dateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString(QLatin1String(""));
    char text[24];
    const int size = dateTimeChars(dateTime, text);
    return size == 0 ? dateTimeByFormat(dateTime) : QString::fromLatin1(text, size);
}

QString timeText(const QTime &time)
{
    if (!time.isValid())
        return QString(QLatin1String(""));
    return time.toString(time.msec() != 0 ? TimeMsFormat : TimeFormat);
}

QJsonValue toJsonValue(const QString &text)
{
    // Null and empty stay apart: a null text becomes JSON null, an empty one "". The reader turns
    // JSON null back into a null QString.
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue toJsonValue(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    // ASCII reads the same as UTF-8 and goes into the JSON text without a QString between.
    const char *const data = bytes.constData();
    int size = 0;
    // Stops at the end, at the first NUL or at the first byte that is not ASCII. The cast matters
    // where char is signed: bytes from 0x80 up would be negative there and pass as ASCII. Only the
    // third case needs the full decoding, which starts again from the first byte.
    while (size < bytes.size() && data[size] != '\0' && static_cast<unsigned char>(data[size]) < 0x80)
        ++size;
    if (size == bytes.size() || data[size] == '\0')
        return QJsonValue(QLatin1String(data, size));
    return QJsonValue(utf8UpToNul(bytes));
}

QJsonValue toJsonBase64(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{Base64Key, QString::fromLatin1(bytes.toBase64())}};
}

QJsonValue toBase64JsonValue(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

QJsonValue toJsonTextOrBase64(const QByteArray &bytes)
{
    if (bytes.isNull())
        return QJsonValue(QJsonValue::Null);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // One control character is enough to send the whole array to base64, a tab or a line break
        // included.
        if (b < 0x20 || b > 0x7F)
            return toJsonBase64(bytes);
    }
    return QJsonValue(QString::fromLatin1(bytes));
}

QJsonValue toJsonValue(const QDate &date)
{
    // An invalid date is written as "" and not as JSON null; the reader takes both as an invalid
    // date and reports success.
    return date.isValid() ? QJsonValue(dateText(date)) : emptyJsonText();
}

QJsonValue toJsonValue(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return emptyJsonText();
    char text[24];
    const int size = dateTimeChars(dateTime, text);
    return size == 0 ? QJsonValue(dateTimeByFormat(dateTime)) : QJsonValue(QLatin1String(text, size));
}

QJsonValue toJsonValue(const QTime &time)
{
    return time.isValid() ? QJsonValue(timeText(time)) : emptyJsonText();
}

QJsonValue toJsonValue(const QRect &rect)
{
    // QRect's right() is left + width - 1, hence the + 1: left 10 and right 14 give width 5.
    return QJsonObject{{QStringLiteral("x"), rect.left()},
                       {QStringLiteral("y"), rect.top()},
                       {QStringLiteral("width"), rect.right() - rect.left() + 1},
                       {QStringLiteral("height"), rect.bottom() - rect.top() + 1}};
}

QJsonValue toJsonValue(const QSize &size)
{
    return QJsonObject{{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

QJsonValue toJsonValue(double value)
{
    return QJsonValue(value);
}

QJsonValue toJsonValue(float value)
{
    return QJsonValue(double(value));
}

QJsonValue toJsonValue(bool value)
{
    return QJsonValue(value);
}

int jsonInt(const QJsonValue &value)
{
    const double d = value.toDouble();
    // The range is tested before the cast, as converting a double outside int is undefined. 3.0
    // gives 3, while 3.5 and 2147483648 give 0. Callers cannot tell such a 0 from a real one.
    if (std::isfinite(d) && std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX))
        return int(d);
    return 0;
}

bool fromJson(const QJsonValue &value, QString &out)
{
    // A missing key arrives as Undefined, which is neither null nor a string, so it fails below
    // and `out` keeps its value.
    if (value.isNull()) {
        out = QString();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool fromJson(const QJsonValue &value, QByteArray &out)
{
    if (value.isNull()) {
        out = QByteArray();
        return true;
    }
    // A plain string is taken as text even if it looks like base64. Only the wrapper object is
    // decoded here; bare base64 needs fromJsonBase64().
    if (value.isString()) {
        out = value.toString().toUtf8();
        return true;
    }
    if (isBase64Object(value)) {
        out = QByteArray::fromBase64(value.toObject().value(Base64Key).toString().toLatin1());
        return true;
    }
    return false;
}

bool fromJsonBase64(const QJsonValue &value, QByteArray &out)
{
    if (value.isNull()) {
        out = QByteArray();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    out = QByteArray::fromBase64(text.toUtf8());
    // fromBase64() skips characters it does not know and reports no error. A text such as "!!!"
    // that yields no bytes is therefore refused here, whereas "" is a proper empty array.
    return out.isEmpty() == text.isEmpty();
}

bool fromJson(const QJsonValue &value, bool &out)
{
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool fromJson(const QJsonValue &value, double &out)
{
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool fromJson(const QJsonValue &value, float &out)
{
    if (!value.isDouble())
        return false;
    out = float(value.toDouble());
    return true;
}

bool fromJson(const QJsonValue &value, QDate &out)
{
    if (value.isNull()) {
        out = QDate();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    out = QDate::fromString(text, DateFormat);
    // "" is how an invalid date is written, so it counts as read. Any other text that does not
    // parse returns false, with `out` already invalid.
    return text.isEmpty() || out.isValid();
}

bool fromJson(const QJsonValue &value, QDateTime &out)
{
    if (value.isNull()) {
        out = QDateTime();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    // Handled before parsing, because the validity test at the end would report the written form
    // of an invalid date-time as a failure.
    if (text.isEmpty()) {
        out = QDateTime();
        return true;
    }
    out = dateTimeFromText(text);
    return out.isValid();
}

bool fromJson(const QJsonValue &value, QTime &out)
{
    if (value.isNull()) {
        out = QTime();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    if (text.isEmpty()) {
        out = QTime();
        return true;
    }
    out = QTime::fromString(text, TimeMsFormat);
    if (!out.isValid())
        out = QTime::fromString(text, TimeFormat);
    return out.isValid();
}

namespace {
// With distinct names, an equal count and every name found, there can be no further member. A
// missing name gives Undefined, which is not a double, so presence and kind are tested in one go.
bool hasExactNumberKeys(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    if (object.size() != int(keys.size()))
        return false;
    for (const char *key : keys) {
        if (!object.value(QLatin1String(key)).isDouble())
            return false;
    }
    return true;
}
} // namespace

bool fromJson(const QJsonValue &value, QRect &out)
{
    // toObject() gives an empty object for any other kind, so it can be called ahead of the
    // isObject() test.
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !hasExactNumberKeys(o, {"x", "y", "width", "height"}))
        return false;
    // A fraction or a number outside int becomes 0 through jsonInt() and the read still succeeds.
    out = QRect(jsonInt(o.value(QLatin1String("x"))), jsonInt(o.value(QLatin1String("y"))),
                jsonInt(o.value(QLatin1String("width"))), jsonInt(o.value(QLatin1String("height"))));
    return true;
}

bool fromJson(const QJsonValue &value, QSize &out)
{
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !hasExactNumberKeys(o, {"width", "height"}))
        return false;
    out = QSize(jsonInt(o.value(QLatin1String("width"))), jsonInt(o.value(QLatin1String("height"))));
    return true;
}

bool fromJson(const QJsonValue &value, QVariant &out)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out = QVariant();
        return true;
    case QJsonValue::Bool:
        out = value.toBool();
        return true;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // JSON has one number type, so the value decides: 5.0 comes out as int 5, while 5.5 and
        // 3000000000 stay double.
        if (std::floor(d) == d && d >= double(INT_MIN) && d <= double(INT_MAX))
            out = int(d);
        else
            out = d;
        return true;
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        // The two characters only select which parsers are worth trying. "1.5" has a dot, fails as
        // a date and stays text; "" has neither and stays an empty text, not an invalid date.
        const bool hasDot = text.contains(QLatin1Char('.'));
        const bool hasColon = text.contains(QLatin1Char(':'));
        // Each shape is tried in turn, so "12:30:00.250" fails as a date-time and as a date
        // and is taken as a time.
        if (hasDot && hasColon) {
            const QDateTime dt = dateTimeFromText(text);
            if (dt.isValid()) {
                out = dt;
                return true;
            }
        }
        if (hasDot) {
            const QDate date = QDate::fromString(text, DateFormat);
            if (date.isValid()) {
                out = date;
                return true;
            }
        }
        if (hasColon) {
            QTime time = QTime::fromString(text, TimeFormat);
            if (!time.isValid())
                time = QTime::fromString(text, TimeMsFormat);
            if (time.isValid()) {
                out = time;
                return true;
            }
        }
        out = text;
        return true;
    }
    // Arrays, objects and Undefined end here, with `out` untouched.
    default:
        return false;
    }
}

bool fromJson(const QJsonValue &value, QList<QVariantHash> &out)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    bool ok = true;
    for (const QJsonValue &item : array) {
        QVariantHash hash;
        // `&=` calls the reader for each item even after a failure. The hash is appended either
        // way, so the new entries keep the array's order and count.
        ok &= fromJsonHash(item, hash);
        out.append(hash);
    }
    return ok;
}

QString sameKey(const QString &key)
{
    return key;
}

bool copyKey(const QString &name, QString &key)
{
    key = name;
    return true;
}

QJsonObject toJsonObject(const QVariantMap &map, int flags, const KeyWriter &keyWriter)
{
    QJsonObject object;
    // If the key writer gives two keys the same name, the later insert replaces the earlier; the
    // map runs in key order, so the greater key wins.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(keyWriter(it.key()), toJson(it.value(), flags));
    return object;
}

bool fromJsonObject(const QJsonValue &value, QVariantMap &map)
{
    // The four arguments select the header's template, so this does not call itself.
    return fromJsonObject<QVariantMap>(value, map, &copyKey, &jsonToVariant);
}

bool fromJsonHash(const QJsonValue &value, QVariantHash &hash)
{
    if (value.isObject())
        return fromJsonObject<QVariantHash>(value, hash, &copyKey, &jsonToVariant);
    if (!value.isArray())
        return false;
    bool ok = true;
    const QJsonArray pairs = value.toArray();
    for (const QJsonValue &pair : pairs) {
        const QJsonArray kv = pair.toArray();
        // A malformed pair is skipped: [["a", 1], ["b"], [2, 3]] stores only "a" and returns
        // false. The size is checked before the elements are looked at.
        if (!pair.isArray() || kv.size() != 2 || !kv.at(0).isString()) {
            ok = false;
            continue;
        }
        QVariant v;
        ok &= jsonToVariant(kv.at(1), v);
        // Stored even when its value failed to convert, as the object form does. Of two pairs with
        // the same key the last one stays.
        hash.insert(kv.at(0).toString(), v);
    }
    return ok;
}

} // namespace Data
