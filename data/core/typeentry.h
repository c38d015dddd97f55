#pragma once

// Building blocks of the type table: how each kind of type is registered, written and read.

#include "data/core/listjson.h"
#include "data/core/registry.h"
#include "data/stream/boundedread.h"

#include <QDataStream>
#include <QMetaType>

namespace Data::Registry {

// The stream operators a variant of the type is written and read with; reading goes through the
// bounded reader, never through Qt's container readers that believe every count.
template <class T>
void registerStreamOperators(int typeId)
{
    QMetaType::registerStreamOperators(
        typeId, [](QDataStream &stream, const void *value) { stream << *static_cast<const T *>(value); },
        [](QDataStream &stream, void *value) { Stream::read(stream, *static_cast<T *>(value)); });
}

template <class T>
void registerWithStream()
{
    registerStreamOperators<T>(qRegisterMetaType<T>());
}

// Registration done while static data is initialised, before main; returns the id.
template <class T>
int registerBeforeMain()
{
    const int id = qMetaTypeId<T>();
    registerStreamOperators<T>(id);
    return id;
}

template <class T>
int typeIdOf()
{
    return qMetaTypeId<T>();
}

// Whether a type has stream operators to register; a meta-type-only type may have none, so
// its entry must not even name them.
enum Streamed { WithStream, WithoutStream };

// A record (or a list record): written by its toJson, read by its fromJson.
template <class T, Streamed S = WithStream>
Entry record(const char *name)
{
    Entry e;
    e.name = name;
    e.typeId = &typeIdOf<T>;
    if constexpr (S == WithStream)
        e.registerType = &registerWithStream<T>;
    e.write = +[](const QVariant &v, int flags) -> QJsonValue { return qvariant_cast<T>(v).toJson(flags); };
    e.read = &recordVariantFromJson<T>;
    return e;
}

// A plain or derived list of records: an array of the elements' JSON, read by the list reader.
template <class L, Streamed S = WithStream>
Entry list(const char *name)
{
    using Element = typename L::value_type;
    Entry e;
    e.name = name;
    e.typeId = &typeIdOf<L>;
    if constexpr (S == WithStream)
        e.registerType = &registerWithStream<L>;
    e.write = +[](const QVariant &v, int flags) -> QJsonValue {
        return Data::toJson(static_cast<const QList<Element> &>(qvariant_cast<L>(v)), flags);
    };
    e.read = +[](const QJsonValue &data, QVariant &out) -> bool {
        return listVariantFromJson<L>(data, out,
                                      static_cast<bool (*)(const QJsonValue &, QList<Element> &)>(&Data::fromJson<Element>));
    };
    return e;
}

// A type that travels in the stream but has no JSON rule: written as the unhandled-type
// object, not read by name.
template <class T>
Entry streamOnly(const char *name)
{
    Entry e;
    e.name = name;
    e.typeId = &typeIdOf<T>;
    e.registerType = &registerWithStream<T>;
    return e;
}

// A supplier record: its own name is the full one ("Data::Cito::Product"); the bare name
// ("Product"), which the server may send instead, is an alias of the same id.
template <class T>
void registerWithAlias()
{
    const int id = qRegisterMetaType<T>();
    const QByteArray full(QMetaType::typeName(id));
    const QByteArray bare = full.mid(full.lastIndexOf(':') + 1);
    if (QMetaType::type(bare.constData()) == QMetaType::UnknownType)
        QMetaType::registerTypedef(bare.constData(), id);
    registerStreamOperators<T>(id);
}

// Listed under the bare name, the order of the supplier's registration.
template <class T>
Entry citoType(const char *bareName)
{
    Entry e;
    e.name = bareName;
    e.typeId = &typeIdOf<T>;
    e.registerType = &registerWithAlias<T>;
    return e;
}

// "QList<quint8>": a list of bytes, known to Qt as QList<uchar>; written as numbers.
Entry bytes();
// QList<QVariantHash>: made by Qt on first use; written as an array of hashes, never read by name.
Entry variantHashList();
// The bill's and the bill list's entries, made in billtypes.cpp: the table would otherwise read bill.h, and
// be compiled again (the slowest file of the library) with every change to it.
Entry billEntry();
Entry billListEntry();

// Modifiers for the exceptions of the table.
inline Entry notRead(Entry e)
{
    e.read = nullptr;
    return e;
}
// Registered before main (stream operators and id kept in a constant).
inline Entry beforeMain(Entry e)
{
    e.registerType = nullptr;
    return e;
}
// No stream operators: only a meta-type id, made the first time it is asked for.
inline Entry metaTypeOnly(Entry e)
{
    e.registerType = nullptr;
    return e;
}

} // namespace Data::Registry
