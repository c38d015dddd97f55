#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <typeinfo>

namespace Data {

// The flags of toJson: plain JSON, typed JSON, or the full typed form that also keeps
// typed nulls, tags unsigned ints and time-shaped texts and writes hashes as pairs.
enum JsonFlag { PlainJson = 0, TypedJson = 1, FullTypedJson = 2 };

// The common base of every record: a record reads and writes itself as JSON and can be asked
// for its id, the id of the patient it belongs to and a caption.
class ToJson
{
public:
    virtual ~ToJson();

    // The record's JSON (flags 0) as a document text; a record whose JSON is not an object
    // (the list records) gives the text of an empty object.
    virtual QByteArray toJsonBytes(int format = QJsonDocument::Indented) const;
    virtual bool fromJson(const QJsonValue &value) = 0;
    virtual QJsonValue toJson(int flags = PlainJson) const = 0;
    virtual int id() const;
    virtual int patientId() const;
    // "class Data::X", spelled the same on every compiler.
    virtual QString title() const;

protected:
    ToJson() = default;
    ToJson(const ToJson &) = default;
    ToJson &operator=(const ToJson &) = default;
};

// "class " and the qualified, demangled name of a type.
QString className(const std::type_info &type);

// A record that is a list of records: an array of the elements' JSON.
template <class T>
class RecordList : public QList<T>, public ToJson
{
public:
    using QList<T>::QList;
    RecordList() = default;
    RecordList(const QList<T> &other) : QList<T>(other) {}

    // Every element is read into a fresh default element and appended even when its read
    // failed; the list is not emptied first.
    bool fromJson(const QJsonValue &value) override
    {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        bool ok = true;
        for (const QJsonValue &item : array) {
            T element;
            ok &= element.fromJson(item);
            this->append(element);
        }
        return ok;
    }

    QJsonValue toJson(int flags = PlainJson) const override
    {
        QJsonArray array;
        for (const T &element : *this)
            array.append(element.toJson(flags));
        return array;
    }
};

} // namespace Data
