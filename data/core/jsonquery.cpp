/*
 * Turns a path into a list of steps and evaluates a JSON value by passing it through them in
 * order. The constructor does all the parsing: the member and index parsers move one shared cursor
 * forward and throw on a syntax error, which is caught there and kept as text. Evaluation reads
 * just that text and the steps, so one query can serve many values.
 */
#include "data/core/jsonquery.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

#include <functional>

JsonQueryCompileException::JsonQueryCompileException(const char *message, int position) noexcept
    : m_message(message), m_position(position)
{}

JsonQueryCompileException::~JsonQueryCompileException() = default;

const char *JsonQueryCompileException::what() const noexcept
{
    return m_message;
}

int JsonQueryCompileException::position() const noexcept
{
    return m_position;
}

class JsonQueryPrivate
{
public:
    using Step = std::function<QJsonValue(const QJsonValue &)>;

    explicit JsonQueryPrivate(const QString &text) : path(text.toLatin1()) {}

    void compile();

    QString error;
    QByteArray path;
    int pos = 0;
    QVector<Step> steps;

private:
    // Gives NUL past the end, so the tests for '[', ']' and '.' fail there without bounds checks
    // of their own.
    char current() const { return pos < path.size() ? path.at(pos) : '\0'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isNameChar(char c)
    {
        return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    void compileIndex();
    void compileMember();
};

void JsonQueryPrivate::compile()
{
    // Each pass consumes a character or throws, so the loop ends. An empty path leaves no steps
    // and evaluates to the value itself.
    while (pos < path.size()) {
        if (current() == '[')
            compileIndex();
        else
            compileMember();
    }
}

void JsonQueryPrivate::compileIndex()
{
    ++pos;
    const int start = pos;
    while (pos < path.size() && isDigit(path.at(pos)))
        ++pos;
    if (pos == start)
        throw JsonQueryCompileException("unexpected end of index value", pos);
    // An index too large for an int reads as 0, as toInt gives it.
    const int index = path.mid(start, pos - start).toInt();
    // A value that is not an array converts to an empty one, and an index past the end gives
    // undefined, which later steps pass on.
    steps.append([index](const QJsonValue &value) { return value.toArray().at(index); });
    if (current() != ']')
        throw JsonQueryCompileException("unexpected character", pos);
    ++pos;
}

void JsonQueryPrivate::compileMember()
{
    // Only a member at the very start goes without a dot: "rows[2].name" needs the one at position
    // 7, and "a_b" stops at position 1.
    if (pos > 0) {
        if (current() != '.')
            throw JsonQueryCompileException("unexpected character", pos);
        ++pos;
    }
    const int start = pos;
    while (pos < path.size() && isNameChar(path.at(pos)))
        ++pos;
    if (pos == start)
        throw JsonQueryCompileException("unexpected end of identifier", pos);
    const QString name = QString::fromLatin1(path.mid(start, pos - start));
    steps.append([name](const QJsonValue &value) { return value.toObject().value(name); });
}

JsonQuery::JsonQuery(const QString &path) : d(new JsonQueryPrivate(path))
{
    try {
        d->compile();
    } catch (const JsonQueryCompileException &e) {
        // The steps compiled so far stay; the error alone makes the query evaluate to null.
        d->error = QStringLiteral("%1 at position %2")
                       .arg(QString::fromUtf8(e.what()), QString::number(e.position()));
    }
}

// Defaulted here, where JsonQueryPrivate is complete, because the unique_ptr has to delete it.
JsonQuery::JsonQuery(JsonQuery &&other) noexcept = default;
JsonQuery &JsonQuery::operator=(JsonQuery &&other) noexcept = default;
JsonQuery::~JsonQuery() = default;

QString JsonQuery::errorText() const
{
    return d->error;
}

QJsonValue JsonQuery::evaluate(const QJsonValue &value) const
{
    if (!d->error.isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonValue result = value;
    for (const JsonQueryPrivate::Step &step : qAsConst(d->steps))
        result = step(result);
    return result;
}

QString JsonQuery::text(const QString &path, const QJsonValue &value)
{
    // Compiles the path anew on each call; for many values, keep a query instead.
    return JsonQuery(path).evaluate(value).toString();
}
