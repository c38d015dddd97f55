#pragma once

// The two audit blocks that many records carry.

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>

namespace Data {

template <class Id>
class CommonExData;

// Id, creator and changer with their times. In a record's JSON it is the member "CommonEx";
// in the stream it comes at the place the record gives, as createdBy, changedBy,
// createdDateTime, changedDateTime, id.
template <class Id>
class CommonEx : public ToJson
{
public:
    CommonEx();
    CommonEx(const CommonEx &other);
    CommonEx &operator=(const CommonEx &other);
    ~CommonEx() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    Id commonId() const;
    void setCommonId(Id id);
    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    quint16 changedBy() const;
    void setChangedBy(quint16 user);
    QDateTime createdDateTime() const;
    void setCreatedDateTime(const QDateTime &time);
    QDateTime changedDateTime() const;
    void setChangedDateTime(const QDateTime &time);

    void saveCommonEx(QDataStream &stream) const;
    void loadCommonEx(QDataStream &stream);
    bool commonExEquals(const CommonEx &other) const;

private:
    QSharedDataPointer<CommonExData<Id>> c;
};

extern template class CommonEx<unsigned int>;

class CommonData;

// Creator, changer and deleter with their times and a map of extra values. In a record's JSON
// it is the member "Common"; in the stream the three user ids, the three times, then the map.
class Common : public ToJson
{
public:
    Common();
    Common(const Common &other);
    Common &operator=(const Common &other);
    ~Common() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    quint16 changedBy() const;
    void setChangedBy(quint16 user);
    quint16 deletedBy() const;
    void setDeletedBy(quint16 user);
    QDateTime createdDateTime() const;
    void setCreatedDateTime(const QDateTime &time);
    QDateTime changedDateTime() const;
    void setChangedDateTime(const QDateTime &time);
    QDateTime deletedDateTime() const;
    void setDeletedDateTime(const QDateTime &time);

    StringMap sMap() const;
    void setSMap(const StringMap &map);
    // A null text when the key is absent.
    QString sMapValue(const QString &key) const;
    void setSMapValue(const QString &key, const QString &value);
    // An empty value removes the key.
    void setSMapValueOrRemove(const QString &key, const QString &value);

    bool commonEquals(const Common &other) const;

private:
    friend QDataStream &operator<<(QDataStream &, const Common &);
    friend QDataStream &operator>>(QDataStream &, Common &);
    QSharedDataPointer<CommonData> c;
};

QDataStream &operator<<(QDataStream &stream, const Common &common);
QDataStream &operator>>(QDataStream &stream, Common &common);

} // namespace Data

Q_DECLARE_METATYPE(Data::Common)
