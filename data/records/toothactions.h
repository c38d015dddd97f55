/*
 * Declares the value types behind a dental chart: the catalogue of actions, the favourites among
 * them, and the drawing data of teeth with their canals. Records convert to and from JSON through
 * the ToJson overrides and to and from binary through the QDataStream operators, so a new field
 * has to be weighed for both forms and for operator==. ToothActions keeps its fields behind a
 * shared pointer, while the other records hold them as plain members. The list classes add no data
 * to QList; they give the lists a type of their own for streaming and for QVariant.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

// Incomplete here on purpose of the pointer below: code that creates, copies or destroys the data
// has to sit where the full type is known.
class ToothActionsData;

// One action of the chart's catalogue (a procedure or a finding); group and number identify it.
class ToothActions : public ToJson
{
public:
    ToothActions();
    // Shares the data of a variant holding an action, converts one that can be; else a default.
    explicit ToothActions(const QVariant &variant);
    // Copying shares the data block and raises its reference count. The copy operations and the
    // destructor are declared here without a body because QSharedDataPointer needs the complete
    // ToothActionsData for them.
    ToothActions(const ToothActions &other);
    ToothActions &operator=(const ToothActions &other);
    ~ToothActions() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    // Group, number, order and menu are 8 bits wide, so a larger integer passed to a setter is cut
    // to its low byte: 300 arrives as 44.
    quint8 actionId() const;
    void setActionId(quint8 actionId);
    quint8 actionGroup() const;
    void setActionGroup(quint8 actionGroup);
    quint8 order() const;
    void setOrder(quint8 order);
    quint8 menuId() const;
    void setMenuId(quint8 menuId);
    QByteArray color() const;
    void setColor(const QByteArray &color);
    QByteArray image() const;
    void setImage(const QByteArray &image);
    QString desc() const;
    void setDesc(const QString &desc);
    QString name() const;
    void setName(const QString &name);
    qint16 rhk() const;
    void setRhk(qint16 rhk);
    bool hidden() const;
    void setHidden(bool hidden);

    QVariant toVariant() const;

    bool operator==(const ToothActions &other) const;
    // Defined through operator==, so the two can't disagree and a new field has to be added in one
    // place.
    bool operator!=(const ToothActions &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothActions &);
    friend QDataStream &operator>>(QDataStream &, ToothActions &);
    // Non-const access through this pointer first copies the data if another object shares it, so
    // changing one action leaves its copies as they were. Const access doesn't copy.
    QSharedDataPointer<ToothActionsData> d;
};

QDataStream &operator<<(QDataStream &stream, const ToothActions &action);
QDataStream &operator>>(QDataStream &stream, ToothActions &action);

// QList has no virtual destructor, so an object of this class must not be deleted through a
// pointer to QList.
class ToothActionsList : public QList<ToothActions>
{
public:
    using QList<ToothActions>::QList;
    // The using declaration doesn't inherit the default or copy constructor of QList, hence this
    // one and the next. The next is implicit, so a plain QList<ToothActions> can be passed or
    // returned where this type is expected.
    ToothActionsList() = default;
    ToothActionsList(const QList<ToothActions> &list) : QList<ToothActions>(list) {}
};

// For this exact type these overloads win over Qt's templates for QList, which would otherwise
// match through the base class.
QDataStream &operator<<(QDataStream &stream, const ToothActionsList &list);
QDataStream &operator>>(QDataStream &stream, ToothActionsList &list);

// One action marked as a user's favourite.
class ToothActionsFavorite : public ToJson
{
public:
    ToothActionsFavorite() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    qint32 actionGroup() const { return m_actionGroup; }
    // Group and number are 32 bits wide here but 8 bits in ToothActions. Compare them in the wider
    // type: 300 is kept here, yet narrowed to quint8 it would equal 44.
    void setActionGroup(qint32 actionGroup) { m_actionGroup = actionGroup; }
    qint32 actionId() const { return m_actionId; }
    void setActionId(qint32 actionId) { m_actionId = actionId; }
    qint32 value() const { return m_value; }
    void setValue(qint32 value) { m_value = value; }

    bool operator==(const ToothActionsFavorite &other) const;
    bool operator!=(const ToothActionsFavorite &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothActionsFavorite &);
    friend QDataStream &operator>>(QDataStream &, ToothActionsFavorite &);
    // Gives that struct direct access to the private members, so renaming one or changing its type
    // affects it too.
    friend struct ToothParameterTables;

    qint32 m_actionGroup = 0;
    qint32 m_actionId = 0;
    qint32 m_value = 0;
};

QDataStream &operator<<(QDataStream &stream, const ToothActionsFavorite &favorite);
QDataStream &operator>>(QDataStream &stream, ToothActionsFavorite &favorite);

class ToothActionsFavoritesList : public QList<ToothActionsFavorite>
{
public:
    using QList<ToothActionsFavorite>::QList;
    ToothActionsFavoritesList() = default;
    ToothActionsFavoritesList(const QList<ToothActionsFavorite> &list) : QList<ToothActionsFavorite>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const ToothActionsFavoritesList &list);
QDataStream &operator>>(QDataStream &stream, ToothActionsFavoritesList &list);

// One root canal of a drawn tooth.
class ToothCanalParameters : public ToJson
{
public:
    ToothCanalParameters() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    QByteArray rootChar() const { return m_rootChar; }
    void setRootChar(const QByteArray &rootChar) { m_rootChar = rootChar; }
    quint8 rootSideId() const { return m_rootSideId; }
    void setRootSideId(quint8 rootSideId) { m_rootSideId = rootSideId; }
    quint16 x() const { return m_x; }
    // Coordinates are unsigned 16-bit numbers from 0 to 65535; a negative argument wraps, so -1
    // becomes 65535.
    void setX(quint16 x) { m_x = x; }
    quint16 y() const { return m_y; }
    void setY(quint16 y) { m_y = y; }

    bool operator==(const ToothCanalParameters &other) const;
    bool operator!=(const ToothCanalParameters &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothCanalParameters &);
    friend QDataStream &operator>>(QDataStream &, ToothCanalParameters &);
    friend struct ToothParameterTables;

    QByteArray m_rootChar;
    quint8 m_rootSideId = 0;
    quint16 m_x = 0;
    quint16 m_y = 0;
};

QDataStream &operator<<(QDataStream &stream, const ToothCanalParameters &canal);
QDataStream &operator>>(QDataStream &stream, ToothCanalParameters &canal);

// How one tooth of one tooth type is drawn: image, default root and root canals.
class ToothParameters : public ToJson
{
public:
    ToothParameters() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    // By canal number.
    QHash<quint8, ToothCanalParameters> canal() const { return m_canal; }
    // Replaces the whole hash. As canal() returns a value, changing one canal means taking the
    // hash, editing it and setting it back here.
    void setCanal(const QHash<quint8, ToothCanalParameters> &canal) { m_canal = canal; }
    quint8 defaultRoot() const { return m_default; }
    void setDefaultRoot(quint8 root) { m_default = root; }
    QByteArray image() const { return m_image; }
    void setImage(const QByteArray &image) { m_image = image; }
    quint8 toothId() const { return m_toothId; }
    void setToothId(quint8 toothId) { m_toothId = toothId; }
    quint8 toothTypeId() const { return m_toothTypeId; }
    void setToothTypeId(quint8 toothTypeId) { m_toothTypeId = toothTypeId; }

    bool operator==(const ToothParameters &other) const;
    bool operator!=(const ToothParameters &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothParameters &);
    friend QDataStream &operator>>(QDataStream &, ToothParameters &);
    friend struct ToothParameterTables;

    // A hash has no fixed iteration order; code that needs canals in sequence has to sort the
    // keys.
    QHash<quint8, ToothCanalParameters> m_canal;
    // Reached as defaultRoot(), since the bare word is a C++ keyword and can't name a method.
    quint8 m_default = 0;
    QByteArray m_image;
    quint8 m_toothId = 0;
    quint8 m_toothTypeId = 0;
};

QDataStream &operator<<(QDataStream &stream, const ToothParameters &parameters);
QDataStream &operator>>(QDataStream &stream, ToothParameters &parameters);

class ToothParametersList : public QList<ToothParameters>
{
public:
    using QList<ToothParameters>::QList;
    ToothParametersList() = default;
    ToothParametersList(const QList<ToothParameters> &list) : QList<ToothParameters>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const ToothParametersList &list);
QDataStream &operator>>(QDataStream &stream, ToothParametersList &list);

} // namespace Data

// These have to stand outside the namespace and use the full type name. They let QVariant hold the
// types, which need a public default constructor, copy constructor and destructor for that.
Q_DECLARE_METATYPE(Data::ToothActions)
Q_DECLARE_METATYPE(Data::ToothActionsList)
Q_DECLARE_METATYPE(Data::ToothActionsFavorite)
Q_DECLARE_METATYPE(Data::ToothActionsFavoritesList)
Q_DECLARE_METATYPE(Data::ToothCanalParameters)
Q_DECLARE_METATYPE(Data::ToothParameters)
Q_DECLARE_METATYPE(Data::ToothParametersList)
