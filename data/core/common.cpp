/*
 * Holds the audit data of records behind shared pointers and moves it to and from JSON and
 * streams. Each data class has two static field tables, one of JSON keys and one giving the stream
 * order, and the generic functions of Data::Fields walk them. Copies of a block share one data
 * object until one of them is changed. A new field has to be added to the data class, to both
 * tables and to the hand-written comparison, since nothing ties these together.
 */
#include "data/core/common.h"

#include "data/core/fields.h"

#include <QJsonObject>

namespace Data {

template <class Id>
class CommonExData : public QSharedData
{
public:
    Id id = 0;
    quint16 createdBy = 0;
    quint16 changedBy = 0;
    QDateTime createdDateTime;
    QDateTime changedDateTime;

    static const Fields::JsonFields<CommonExData> &json()
    {
        // Built once, on first use, and shared by all blocks of this id type. The table keeps only
        // a pointer to each key's characters, so keys must be string literals or live as long.
        static const Fields::JsonFields<CommonExData> fields{
            {"id", &CommonExData::id},
            {"createdBy", &CommonExData::createdBy},
            {"changedBy", &CommonExData::changedBy},
            {"createdDateTime", &CommonExData::createdDateTime},
            {"changedDateTime", &CommonExData::changedDateTime},
        };
        return fields;
    }
    static const Fields::StreamFields<CommonExData> &stream()
    {
        // The order here is the stream format: values carry no names, so moving, adding or
        // dropping an entry makes data written before unreadable. The id comes last, unlike in the
        // JSON table.
        static const Fields::StreamFields<CommonExData> fields{
            &CommonExData::createdBy, &CommonExData::changedBy, &CommonExData::createdDateTime,
            &CommonExData::changedDateTime, &CommonExData::id,
        };
        return fields;
    }
};

// The constructors, assignment and destructor are defined here because the shared pointer needs
// the complete data class, which the header only declares.
template <class Id>
CommonEx<Id>::CommonEx() : c(new CommonExData<Id>)
{}
template <class Id>
CommonEx<Id>::CommonEx(const CommonEx &other) = default;
template <class Id>
CommonEx<Id> &CommonEx<Id>::operator=(const CommonEx &other) = default;
template <class Id>
CommonEx<Id>::~CommonEx() = default;

template <class Id>
bool CommonEx<Id>::fromJson(const QJsonValue &value)
{
    // False with nothing changed when the value is not an object. Otherwise every key is tried, so
    // a false result can still leave some fields newly read.
    return Fields::readJson(value, *c, CommonExData<Id>::json());
}

template <class Id>
QJsonValue CommonEx<Id>::toJson(int) const
{
    // The caller's flags are not used: this block has the same JSON whatever the record around it
    // is written with.
    return Fields::writeJson(*c, CommonExData<Id>::json(), PlainJson);
}

template <class Id>
Id CommonEx<Id>::commonId() const { return c->id; }
// As in every setter here, access through the non-const pointer first detaches: if another copy
// shares the data, this one gets its own and the other keeps its old value.
template <class Id>
void CommonEx<Id>::setCommonId(Id id) { c->id = id; }
template <class Id>
quint16 CommonEx<Id>::createdBy() const { return c->createdBy; }
template <class Id>
void CommonEx<Id>::setCreatedBy(quint16 user) { c->createdBy = user; }
template <class Id>
quint16 CommonEx<Id>::changedBy() const { return c->changedBy; }
template <class Id>
void CommonEx<Id>::setChangedBy(quint16 user) { c->changedBy = user; }
template <class Id>
QDateTime CommonEx<Id>::createdDateTime() const { return c->createdDateTime; }
template <class Id>
void CommonEx<Id>::setCreatedDateTime(const QDateTime &time) { c->createdDateTime = time; }
template <class Id>
QDateTime CommonEx<Id>::changedDateTime() const { return c->changedDateTime; }
template <class Id>
void CommonEx<Id>::setChangedDateTime(const QDateTime &time) { c->changedDateTime = time; }

template <class Id>
void CommonEx<Id>::saveCommonEx(QDataStream &stream) const
{
    Fields::save(stream, *c, CommonExData<Id>::stream());
}

template <class Id>
void CommonEx<Id>::loadCommonEx(QDataStream &stream)
{
    // Reads in the order saveCommonEx wrote. The result is not reported, so a caller who needs to
    // know about a short stream must check the stream's status.
    Fields::load(stream, *c, CommonExData<Id>::stream());
}

template <class Id>
bool CommonEx<Id>::commonExEquals(const CommonEx &other) const
{
    // Date-times compare as moments, so the same instant given in two time zones counts as equal.
    return c->id == other.c->id && c->createdBy == other.c->createdBy && c->changedBy == other.c->changedBy
        && c->createdDateTime == other.c->createdDateTime && c->changedDateTime == other.c->changedDateTime;
}

// The header declares this instance extern and the member bodies are visible only here, so a
// CommonEx with another id type needs its own line here to link.
template class CommonEx<unsigned int>;

class CommonData : public QSharedData
{
public:
    quint16 createdBy = 0;
    quint16 changedBy = 0;
    quint16 deletedBy = 0;
    QDateTime createdDateTime;
    QDateTime changedDateTime;
    QDateTime deletedDateTime;
    StringMap sMap;

    static const Fields::JsonFields<CommonData> &json()
    {
        static const Fields::JsonFields<CommonData> fields{
            {"createdBy", &CommonData::createdBy},
            {"changedBy", &CommonData::changedBy},
            {"deletedBy", &CommonData::deletedBy},
            {"createdDateTime", &CommonData::createdDateTime},
            {"changedDateTime", &CommonData::changedDateTime},
            {"deletedDateTime", &CommonData::deletedDateTime},
            {"sMap", &CommonData::sMap},
        };
        return fields;
    }
    static const Fields::StreamFields<CommonData> &stream()
    {
        static const Fields::StreamFields<CommonData> fields{
            &CommonData::createdBy,       &CommonData::changedBy,       &CommonData::deletedBy,
            &CommonData::createdDateTime, &CommonData::changedDateTime, &CommonData::deletedDateTime,
            &CommonData::sMap,
        };
        return fields;
    }
};

Common::Common() : c(new CommonData) {}
Common::Common(const Common &other) = default;
Common &Common::operator=(const Common &other) = default;
Common::~Common() = default;

bool Common::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *c, CommonData::json());
}

QJsonValue Common::toJson(int flags) const
{
    return Fields::writeJson(*c, CommonData::json(), flags);
}

quint16 Common::createdBy() const { return c->createdBy; }
void Common::setCreatedBy(quint16 user) { c->createdBy = user; }
quint16 Common::changedBy() const { return c->changedBy; }
void Common::setChangedBy(quint16 user) { c->changedBy = user; }
quint16 Common::deletedBy() const { return c->deletedBy; }
void Common::setDeletedBy(quint16 user) { c->deletedBy = user; }
QDateTime Common::createdDateTime() const { return c->createdDateTime; }
void Common::setCreatedDateTime(const QDateTime &time) { c->createdDateTime = time; }
QDateTime Common::changedDateTime() const { return c->changedDateTime; }
void Common::setChangedDateTime(const QDateTime &time) { c->changedDateTime = time; }
QDateTime Common::deletedDateTime() const { return c->deletedDateTime; }
void Common::setDeletedDateTime(const QDateTime &time) { c->deletedDateTime = time; }
// Returns a copy: changes to it reach the record only through setSMap.
StringMap Common::sMap() const { return c->sMap; }
void Common::setSMap(const StringMap &map) { c->sMap = map; }

QString Common::sMapValue(const QString &key) const
{
    return c->sMap.value(key);
}

void Common::setSMapValue(const QString &key, const QString &value)
{
    // An empty value is stored as an entry, unlike in setSMapValueOrRemove; an existing key gets
    // the new value.
    c->sMap.insert(key, value);
}

void Common::setSMapValueOrRemove(const QString &key, const QString &value)
{
    // Null and "" both count as empty, and removing an absent key does nothing.
    if (value.isEmpty())
        c->sMap.remove(key);
    else
        c->sMap.insert(key, value);
}

bool Common::commonEquals(const Common &other) const
{
    // The maps are compared as their plain QMap base, by keys and values alone.
    return c->createdBy == other.c->createdBy && c->changedBy == other.c->changedBy
        && c->deletedBy == other.c->deletedBy && c->createdDateTime == other.c->createdDateTime
        && c->changedDateTime == other.c->changedDateTime && c->deletedDateTime == other.c->deletedDateTime
        && static_cast<const QMap<QString, QString> &>(c->sMap) == static_cast<const QMap<QString, QString> &>(other.c->sMap);
}

QDataStream &operator<<(QDataStream &stream, const Common &common)
{
    Fields::save(stream, *common.c, CommonData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Common &common)
{
    // Emptied before loading, so that no entry held earlier can remain, however the map's own
    // reader fills it.
    common.c->sMap.clear();
    Fields::load(stream, *common.c, CommonData::stream());
    return stream;
}

} // namespace Data
