#pragma once

// Picks single values out of a record held as JSON by a short path such as
// "doctor.speciality.name" or "rows[2][1]".

#include <QJsonValue>
#include <QString>

#include <exception>
#include <memory>

// What the path compiler throws; it never leaves JsonQuery.
class JsonQueryCompileException : public std::exception
{
public:
    // `message` must outlive the exception (a text constant).
    JsonQueryCompileException(const char *message, int position) noexcept;
    ~JsonQueryCompileException() override;

    const char *what() const noexcept override;
    // The character of the path (counted from 0) where compiling stopped.
    int position() const noexcept;

private:
    const char *m_message;
    int m_position;
};

class JsonQueryPrivate;

// A path compiled once into steps. A path that does not compile is not the caller's error:
// the query keeps the error text and evaluates to JSON null.
class JsonQuery
{
public:
    explicit JsonQuery(const QString &path);
    // A moved-from query may only be assigned to or destroyed.
    JsonQuery(JsonQuery &&other) noexcept;
    JsonQuery &operator=(JsonQuery &&other) noexcept;
    JsonQuery(const JsonQuery &) = delete;
    JsonQuery &operator=(const JsonQuery &) = delete;
    ~JsonQuery();

    // Empty when the path compiled, else "<message> at position <n>".
    QString errorText() const;
    // JSON null when the path did not compile; undefined when a step finds nothing.
    QJsonValue evaluate(const QJsonValue &value) const;

    // The text at the path; a null text when the path does not compile or the value found
    // there is not a JSON string.
    static QString text(const QString &path, const QJsonValue &value);

private:
    std::unique_ptr<JsonQueryPrivate> d;
};
