#pragma once

// Helpers the record tests share: JSON texts written in a test, text maps, and loading stream
// bytes with the checks that they were read whole.

#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/core/variantjson.h"
#include "data/stream/serializer.h"

#include <QByteArray>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtTest>

#include <initializer_list>
#include <utility>

namespace RecordTest {

inline QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Any JSON value, a bare number or text too.
inline QJsonValue parseValue(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

inline Data::StringMap textMap(std::initializer_list<std::pair<QString, QString>> entries)
{
    Data::StringMap map;
    for (const auto &entry : entries)
        map.insert(entry.first, entry.second);
    return map;
}

// Fails the calling test unless the bytes load without error and to their end.
template <class T>
void streamInto(const QByteArray &bytes, T &target)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_3);
    in >> target;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
}

// A variant through the server's stream keeps its type name and its stream image; its typed
// JSON reads back by that name to the same JSON.
inline void travelsWhole(const QVariant &value)
{
    Data::Stream::QtSerializer serializer;
    const QVariant streamedBack = serializer.deserialize(serializer.serialize(value));
    QCOMPARE(QByteArray(streamedBack.typeName()), QByteArray(value.typeName()));
    QCOMPARE(serializer.image(streamedBack), serializer.image(value));

    const QJsonValue json = Data::toJson(value, Data::TypedJson);
    QVariant jsonBack;
    QVERIFY(Data::jsonToVariant(json, jsonBack));
    QCOMPARE(QByteArray(jsonBack.typeName()), QByteArray(value.typeName()));
    QCOMPARE(Data::toJson(jsonBack, Data::TypedJson), json);
}

// The same for types whose typed JSON is read back by name only when `readByName`.
inline void travels(const QVariant &value, bool readByName)
{
    Data::Stream::QtSerializer serializer;
    const QVariant back = serializer.deserialize(serializer.serialize(value));
    QCOMPARE(QByteArray(back.typeName()), QByteArray(value.typeName()));
    QCOMPARE(serializer.image(back), serializer.image(value));

    const QJsonValue json = Data::toJson(value, Data::TypedJson);
    QVariant jsonBack;
    Data::jsonToVariant(json, jsonBack);
    QCOMPARE(QByteArray(jsonBack.typeName()) == QByteArray(value.typeName()), readByName);
    if (readByName)
        QCOMPARE(Data::toJson(jsonBack, Data::TypedJson), json);
}

// A variant through the server's stream gives the same typed JSON; its typed JSON reads back
// under its type name to the same JSON.
inline void travelsAsTypedJson(const QVariant &value)
{
    Data::Stream::QtSerializer serializer;
    const QVariant streamedValue = serializer.deserialize(serializer.serialize(value));
    QCOMPARE(QByteArray(streamedValue.typeName()), QByteArray(value.typeName()));
    QCOMPARE(Data::toJson(streamedValue, 1), Data::toJson(value, 1));

    QVariant read;
    QVERIFY(Data::jsonToVariant(Data::toJson(value, 1), read));
    QCOMPARE(QByteArray(read.typeName()), QByteArray(value.typeName()));
    QCOMPARE(Data::toJson(read, 1), Data::toJson(value, 1));
}

} // namespace RecordTest
