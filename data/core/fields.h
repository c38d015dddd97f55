#pragma once

// Field tables: a record lists its fields once, with the JSON key of each and, separately, the
// order and width of its stream form; the generic code below writes and reads them. Records
// that deviate (a key written only with some flags, a member packed into another) write that
// part by hand next to the table.

#include "data/core/jsonfields.h"
#include "data/core/listjson.h"
#include "data/core/tojson.h"
#include "data/core/variantjson.h"
#include "data/stream/boundedread.h"

#include <QCborMap>
#include <QCborValue>
#include <QDataStream>
#include <QJsonObject>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace Data::Fields {

// How one kind of member is written to and read from JSON.
template <class M, class = void>
struct JsonCodec
{
    static QJsonValue write(const M &m, int) { return toJsonValue(m); }
    static bool read(const QJsonValue &v, M &m) { return fromJson(v, m); }
};
// Nested records (and string maps) write themselves, with the same flags.
template <class M>
struct JsonCodec<M, std::enable_if_t<std::is_base_of<ToJson, M>::value>>
{
    static QJsonValue write(const M &m, int flags) { return m.toJson(flags); }
    static bool read(const QJsonValue &v, M &m) { return m.fromJson(v); }
};
template <>
struct JsonCodec<QVariant>
{
    static QJsonValue write(const QVariant &m, int flags) { return toJson(m, flags); }
    static bool read(const QJsonValue &v, QVariant &m) { return jsonToVariant(v, m); }
};
template <>
struct JsonCodec<QVariantMap>
{
    static QJsonValue write(const QVariantMap &m, int flags) { return toJsonObject(m, flags); }
    static bool read(const QJsonValue &v, QVariantMap &m) { return fromJsonObject(v, m); }
};
template <>
struct JsonCodec<QVariantHash>
{
    static QJsonValue write(const QVariantHash &m, int flags) { return toJson(m, flags); }
    static bool read(const QJsonValue &v, QVariantHash &m) { return fromJsonHash(v, m); }
};

// Members whose JSON is their value's alone, whatever the flags, and the values that all write
// as their type's default does: every null text or bytes, every invalid date, time or date-time.
template <class M, class = void>
struct DefaultJson
{
    static constexpr bool known = false;
};
template <class M>
struct DefaultJson<M, std::enable_if_t<std::is_integral<M>::value || std::is_enum<M>::value>>
{
    static constexpr bool known = true;
    static bool holds(const M &m) { return m == M{}; }
};
template <class M>
struct DefaultJson<M, std::enable_if_t<std::is_same<M, QString>::value || std::is_same<M, QByteArray>::value>>
{
    static constexpr bool known = true;
    static bool holds(const M &m) { return m.isNull(); }
};
template <class M>
struct DefaultJson<M, std::enable_if_t<std::is_same<M, QDate>::value || std::is_same<M, QTime>::value
                                       || std::is_same<M, QDateTime>::value>>
{
    static constexpr bool known = true;
    static bool holds(const M &m) { return !m.isValid(); }
};

template <class D>
struct JsonField
{
    using Writer = std::function<QJsonValue(const D &, int)>;
    using Reader = std::function<bool(const QJsonValue &, D &)>;
    using Test = std::function<bool(const D &)>;

    QLatin1String key;
    Writer write;
    Reader read;
    // For a member of a kind DefaultJson knows: its type's default JSON, and whether a record's
    // member writes that. A record's object starts with that value in place, so such a member is
    // set only when it differs: most of a record's dates and counts are empty, and setting a value
    // copies it through three containers.
    QJsonValue defaultJson{QJsonValue::Undefined};
    Test writesDefault;

    JsonField(const char *k, Writer w, Reader r) : key(k), write(std::move(w)), read(std::move(r)) {}

    template <class M>
    JsonField(const char *k, M D::*m)
        : key(k),
          write([m](const D &d, int flags) { return JsonCodec<M>::write(d.*m, flags); }),
          read([m](const QJsonValue &v, D &d) { return JsonCodec<M>::read(v, d.*m); })
    {
        if constexpr (DefaultJson<M>::known) {
            defaultJson = JsonCodec<M>::write(M{}, 0);
            writesDefault = [m](const D &d) { return DefaultJson<M>::holds(d.*m); };
        }
    }
};

// Binary bytes as {"base64": ...}.
template <class D>
JsonField<D> base64(const char *key, QByteArray D::*m)
{
    return {key, [m](const D &d, int) { return toJsonBase64(d.*m); },
            [m](const QJsonValue &v, D &d) { return fromJson(v, d.*m); }};
}
// Bytes held as a bare base64 text.
template <class D>
JsonField<D> base64Text(const char *key, QByteArray D::*m)
{
    return {key, [m](const D &d, int) { return toBase64JsonValue(d.*m); },
            [m](const QJsonValue &v, D &d) { return fromJsonBase64(v, d.*m); }};
}
// Bytes that are text when printable, else {"base64": ...}.
template <class D>
JsonField<D> textOrBase64(const char *key, QByteArray D::*m)
{
    return {key, [m](const D &d, int) { return toJsonTextOrBase64(d.*m); },
            [m](const QJsonValue &v, D &d) { return fromJson(v, d.*m); }};
}

// A list or a set of whole numbers; read into what it holds, skipping what is not a number.
template <class D, class C>
JsonField<D> numbers(const char *key, C D::*m)
{
    return {key, [m](const D &d, int) { return toJsonNumbers(d.*m); },
            [m](const QJsonValue &v, D &d) { return addJsonNumbers(v, d.*m); }};
}

// A record's field table. It also keeps, made once, an object holding every key of the table
// and the place of each field's key in it: a record's object starts as a copy of that and gets
// its values set in place. Inserting key by key made and sorted in a new key for every field of
// every record, which cost more than the values themselves on a large answer.
template <class D>
class JsonFields : public std::vector<JsonField<D>>
{
public:
    // `byHand` names the members that the record writes and reads itself beside the table (such
    // as "Common", the member of its base): they are in keys() too, so that the record's object
    // is made with them and they are set and found by place (see writeJson and readJson).
    JsonFields(std::initializer_list<JsonField<D>> fields, std::initializer_list<const char *> byHand = {})
        : std::vector<JsonField<D>>(fields)
    {
        for (const JsonField<D> &f : *this)
            m_keys.insert(f.key, f.writesDefault ? f.defaultJson : QJsonValue(QJsonValue::Null));
        for (const char *key : byHand) {
            m_handKeys.push_back(QLatin1String(key));
            m_keys.insert(QLatin1String(key), QJsonValue(QJsonValue::Null));
        }
        for (const QString &key : m_keys.keys())
            m_sortedKeys.push_back(QCborValue(key));
        const auto placeOf = [this](QLatin1String key) { return int(m_keys.constFind(key) - m_keys.constBegin()); };
        for (const JsonField<D> &f : *this)
            m_places.push_back(placeOf(f.key));
        for (QLatin1String key : m_handKeys)
            m_handPlaces.push_back(placeOf(key));
    }

    // Every key of the table and of the members by hand, in the object's own order: each with its
    // field's default JSON where the field has one, else null.
    const QJsonObject &keys() const { return m_keys; }
    // Where the key of field `field` stands in keys().
    int place(std::size_t field) const { return m_places[field]; }
    // The members written by hand, in the order given, and where each stands in keys().
    std::size_t handCount() const { return m_handKeys.size(); }
    QLatin1String handKey(std::size_t member) const { return m_handKeys[member]; }
    int handPlace(std::size_t member) const { return m_handPlaces[member]; }
    // Where each of keys() stands in `object` (by the place a field's key has in keys()); false
    // when a key is missing, or when the object holds more than the few keys that records write
    // by hand beside their table.
    template <class Places>
    bool placesIn(const QJsonObject &object, Places &at) const
    {
        const int wanted = int(m_sortedKeys.size());
        const int extra = object.size() - wanted;
        if (extra < 0 || extra > 4)
            return false;
        at.resize(wanted);
        // The object's keys are compared where the object keeps them, through a map that shares
        // its store: a key taken out as a QString is a copy made and freed for every member of
        // every record, which cost a large answer's reading a fifth of its time.
        const QCborMap members = QCborMap::fromJsonObject(object);
        int found = 0;
        int place = 0;
        for (auto it = members.constBegin(), end = members.constEnd(); it != end && found < wanted; ++it, ++place) {
            if (it.key() == m_sortedKeys[found])
                at[found++] = place;
        }
        return found == wanted;
    }

private:
    QJsonObject m_keys;
    std::vector<QCborValue> m_sortedKeys; // the keys of m_keys in its order
    std::vector<int> m_places;
    std::vector<QLatin1String> m_handKeys;
    std::vector<int> m_handPlaces;
};

template <class D>
void writeJson(QJsonObject &object, const D &d, const JsonFields<D> &fields, int flags)
{
    for (const JsonField<D> &f : fields)
        object.insert(f.key, f.write(d, flags));
}

// `byHand` holds the values of the table's members by hand, in their order: a table that names
// such members is written with all of them.
template <class D>
QJsonObject writeJson(const D &d, const JsonFields<D> &fields, int flags, std::initializer_list<QJsonValue> byHand = {})
{
    Q_ASSERT(byHand.size() == fields.handCount());
    const auto keyByKey = [&] {
        QJsonObject object;
        writeJson(object, d, fields, flags);
        std::size_t member = 0;
        for (const QJsonValue &value : byHand)
            object.insert(fields.handKey(member++), value);
        return object;
    };
    // An undefined value removes its key, which moves the places of the rest: the rare record
    // that writes one is built key by key.
    for (const QJsonValue &value : byHand) {
        if (value.isUndefined())
            return keyByKey();
    }
    QJsonObject object = fields.keys();
    const QJsonObject::iterator first = object.begin(); // the one copy of the shared keys
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].writesDefault && fields[i].writesDefault(d))
            continue; // the copied keys hold its JSON already
        const QJsonValue value = fields[i].write(d, flags);
        if (value.isUndefined())
            return keyByKey();
        (first + fields.place(i)).value() = value;
    }
    std::size_t member = 0;
    for (const QJsonValue &value : byHand)
        (first + fields.handPlace(member++)).value() = value;
    return object;
}

// Reads every key, whatever the earlier ones gave; true only when all were read.
// An object that holds the table's keys, as records come from the server, is read by place:
// looking every key up cost a large answer's reading more than any field's value.
// `byHand`, when given, gets the values of the table's members by hand (undefined when missing),
// for the record to read them itself.
template <class D>
bool readJson(const QJsonObject &object, D &d, const JsonFields<D> &fields, QJsonValue *byHand = nullptr)
{
    bool ok = true;
    QVarLengthArray<int, 64> at;
    if (fields.placesIn(object, at)) {
        const QJsonObject::const_iterator first = object.constBegin();
        for (std::size_t i = 0; i < fields.size(); ++i)
            ok &= fields[i].read((first + at[fields.place(i)]).value(), d);
        for (std::size_t member = 0; byHand && member < fields.handCount(); ++member)
            byHand[member] = (first + at[fields.handPlace(member)]).value();
        return ok;
    }
    for (const JsonField<D> &f : fields)
        ok &= f.read(object.value(f.key), d);
    for (std::size_t member = 0; byHand && member < fields.handCount(); ++member)
        byHand[member] = object.value(fields.handKey(member));
    return ok;
}

// The same from a value: false, with nothing read, when it is not an object.
template <class D>
bool readJson(const QJsonValue &value, D &d, const JsonFields<D> &fields)
{
    return value.isObject() && readJson(value.toObject(), d, fields);
}

// ---- stream form ----

template <class D>
struct StreamField
{
    using Saver = std::function<void(QDataStream &, const D &)>;
    using Loader = std::function<void(QDataStream &, D &)>;

    Saver save;
    Loader load;

    StreamField(Saver s, Loader l) : save(std::move(s)), load(std::move(l)) {}

    // The member in its own width and form.
    template <class M>
    StreamField(M D::*m)
        : save([m](QDataStream &s, const D &d) { s << d.*m; }), load([m](QDataStream &s, D &d) { Stream::read(s, d.*m); })
    {}
};

// A member written in a narrower (or wider) integer of type W: the low bits go out and come
// back converted to the member's type (so unsigned W zero-extends, signed W sign-extends).
template <class W, class D, class M>
StreamField<D> as(M D::*m)
{
    return {[m](QDataStream &s, const D &d) { s << static_cast<W>(d.*m); },
            [m](QDataStream &s, D &d) {
                W w{};
                s >> w;
                d.*m = static_cast<M>(w);
            }};
}

template <class D, class M>
StreamField<D> asByte(M D::*m)
{
    return as<quint8>(m);
}

template <class D>
using StreamFields = std::vector<StreamField<D>>;

template <class D>
void save(QDataStream &stream, const D &d, const StreamFields<D> &fields)
{
    for (const StreamField<D> &f : fields)
        f.save(stream, d);
}

template <class D>
void load(QDataStream &stream, D &d, const StreamFields<D> &fields)
{
    for (const StreamField<D> &f : fields)
        f.load(stream, d);
}

} // namespace Data::Fields
