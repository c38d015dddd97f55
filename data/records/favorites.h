/*
 * Declares two value types, with their list types, that can be copied cheaply, kept in a QVariant
 * and moved through JSON or a QDataStream. Each holds its values behind a shared pointer to a data
 * class defined in favorites.cpp, so changing the stored fields does not change the layout seen
 * here. Getters return copies, and a changed value reaches the record only through its setter.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class FavoritesData;

// One favourite phrase of a user, picked by its alias from a popup in text fields.
class Favorites : public ToJson
{
public:
    Favorites();
    // Explicit, so that a bare number is not silently taken for a favourite. The other fields keep
    // their defaults.
    explicit Favorites(quint32 id);
    Favorites(const Favorites &other);
    Favorites &operator=(const Favorites &other);
    ~Favorites() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    // The kind of text field the favourite belongs to.
    quint8 typeId() const;
    void setTypeId(quint8 typeId);
    QString alias() const;
    void setAlias(const QString &alias);
    QString text() const;
    void setText(const QString &text);
    quint16 userId() const;
    void setUserId(quint16 userId);
    quint16 order() const;
    void setOrder(quint16 order);

    bool operator==(const Favorites &other) const;
    bool operator!=(const Favorites &other) const { return !(*this == other); }

private:
    // The operators pass the data behind d straight to Fields, so they need access to the private
    // pointer.
    friend QDataStream &operator<<(QDataStream &, const Favorites &);
    friend QDataStream &operator>>(QDataStream &, Favorites &);
    QSharedDataPointer<FavoritesData> d;
};

QDataStream &operator<<(QDataStream &stream, const Favorites &favorite);
QDataStream &operator>>(QDataStream &stream, Favorites &favorite);

class FavoritesList : public QList<Favorites>
{
public:
    using QList<Favorites>::QList;
    FavoritesList() = default;
    // Inherited constructors leave out the base's copy constructor, so this one is needed to turn
    // a plain QList into the list type. The class adds no data, so going back to a QList loses
    // nothing.
    FavoritesList(const QList<Favorites> &list) : QList<Favorites>(list) {}
};

class MessageTemplateData;

// An SMS or e-mail template: a subject and a text per language code ("EST", "ENG", "RUS",
// "FIN", "SWE").
class MessageTemplate : public ToJson
{
public:
    MessageTemplate();
    MessageTemplate(const MessageTemplate &other);
    MessageTemplate &operator=(const MessageTemplate &other);
    ~MessageTemplate() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(qint32 id);
    qint32 completed() const;
    void setCompleted(qint32 completed);
    QString name() const;
    void setName(const QString &name);
    // A copy of the map: to change one language, take the map, edit it and hand it to
    // setSubject().
    QMap<QByteArray, QString> subject() const;
    void setSubject(const QMap<QByteArray, QString> &subject);
    QMap<QByteArray, QString> text() const;
    void setText(const QMap<QByteArray, QString> &text);
    // Only the low 8 bits travel on the stream.
    qint32 action() const;
    void setAction(qint32 action);

    bool operator==(const MessageTemplate &other) const;
    bool operator!=(const MessageTemplate &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const MessageTemplate &);
    friend QDataStream &operator>>(QDataStream &, MessageTemplate &);
    QSharedDataPointer<MessageTemplateData> d;
};

QDataStream &operator<<(QDataStream &stream, const MessageTemplate &messageTemplate);
QDataStream &operator>>(QDataStream &stream, MessageTemplate &messageTemplate);

class MessageTemplateList : public QList<MessageTemplate>
{
public:
    using QList<MessageTemplate>::QList;
    MessageTemplateList() = default;
    MessageTemplateList(const QList<MessageTemplate> &list) : QList<MessageTemplate>(list) {}
};

} // namespace Data

// The macro has to stand at global scope, hence the qualified names. It lets the types sit in a
// QVariant, for which each needs a public default constructor, copy constructor and destructor.
Q_DECLARE_METATYPE(Data::Favorites)
Q_DECLARE_METATYPE(Data::FavoritesList)
Q_DECLARE_METATYPE(Data::MessageTemplate)
Q_DECLARE_METATYPE(Data::MessageTemplateList)
