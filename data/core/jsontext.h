#pragma once

// Compact JSON text written as it goes, for large answers and stored records: the bytes are the
// ones QJsonDocument::toJson(Compact) gives for the tree toJson would build, without building
// that tree (a tree costs several allocations per member, and the text is made from it again).
// An object's members come out in key order, as a QJsonObject keeps them, whatever order they
// are written in; a key written twice keeps its last value.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace Data {

class JsonText
{
public:
    // Appends to `out`, which must outlive the writer.
    explicit JsonText(QByteArray &out);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's key; its value is what is written next.
    void key(QLatin1String key);
    void key(const QString &key);

    void null();
    void boolean(bool value);
    void integer(qint64 value);
    void number(double value);
    void string(const QString &text);
    // A value already built as a tree: written as the document writer writes it.
    void value(const QJsonValue &value);

private:
    struct Member
    {
        QLatin1String latin1;
        QString text; // used when latin1 is null
        int start;    // the member's first byte (its key's quote)
        int end;
    };
    struct Frame
    {
        bool object;
        int count = 0;
        int first = 0; // index of the frame's first member in m_members
        bool sorted = true;
    };

    void beforeValue();
    void startMember(Member member);
    void begin(bool object, char bracket);
    void writeEscaped(const QString &text);
    void writeEscaped(QLatin1String text);
    char *room(int extra);
    static int compareKeys(const Member &a, const Member &b);
    void putInKeyOrder(const Frame &frame);

    QByteArray &m_out;
    QVector<Frame> m_frames;
    QVector<Member> m_members;
};

// Whether a record writes itself as text: void writeJson(JsonText &, int flags) const.
template <class T, class = void>
struct HasJsonText : std::false_type
{};
template <class T>
struct HasJsonText<T, std::void_t<decltype(std::declval<const T &>().writeJson(std::declval<JsonText &>(), 0))>>
    : std::true_type
{};

// One field's value as the field writers (toJsonValue) write it.
void writeValue(JsonText &out, const QString &text);
// Text held in bytes: UTF-8 up to the first NUL; null bytes give JSON null.
void writeValue(JsonText &out, const QByteArray &bytes);
void writeValue(JsonText &out, const QDate &date);
void writeValue(JsonText &out, const QDateTime &dateTime);
void writeValue(JsonText &out, const QTime &time);
void writeValue(JsonText &out, bool value);
void writeValue(JsonText &out, double value);
template <class I, std::enable_if_t<(std::is_integral<I>::value || std::is_enum<I>::value) && !std::is_same<I, bool>::value, int> = 0>
void writeValue(JsonText &out, I value)
{
    out.integer(qint64(value));
}

// A variant written as toJson(value, flags) writes it, as text. Records whose type writes itself
// as text (registered with a text writer) are written without a tree; every other value goes
// through its tree.
void writeJson(JsonText &out, const QVariant &value, int flags);
QByteArray toJsonText(const QVariant &value, int flags);

} // namespace Data
