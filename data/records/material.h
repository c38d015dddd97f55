/*
 * Declares a catalogue material, a list of materials and a broadcast message as value types that
 * convert to JSON, go over a data stream and fit in a QVariant. Both records keep their fields
 * behind a shared pointer, so copying is cheap and a copy separates on its first change. The
 * fields stay out of the header, so changing them doesn't alter the object layout that including
 * code sees.
 */
#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

// The forward declaration is enough for the pointer member as long as the constructors,
// assignments and destructor are defined where the type is complete.
class MaterialData;

// One material of the clinic's catalogue: what treatments use up, how much per use, and the
// work (visit) types it belongs to.
class Material : public ToJson
{
public:
    Material();
    Material(const Material &other);
    // Takes over the pointer and leaves the source with none, so a moved-from material may only be
    // destroyed or assigned to; its getters would go through a null pointer.
    Material(Material &&other) noexcept;
    Material &operator=(const Material &other);
    Material &operator=(Material &&other) noexcept;
    ~Material() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint32 id);
    QByteArray code() const;
    void setCode(const QByteArray &code);
    QString description() const;
    void setDescription(const QString &description);
    QString alias() const;
    void setAlias(const QString &alias);
    // The amount used per use, as text.
    QByteArray rate() const;
    void setRate(const QByteArray &rate);
    QByteArray unit() const;
    void setUnit(const QByteArray &unit);
    // Can be ordered through the Cito ordering service.
    bool cito() const;
    void setCito(bool cito);
    bool deleted() const;
    void setDeleted(bool deleted);
    QSet<quint8> workTypes() const;
    // Replaces the whole set, while setWorkType changes a single entry.
    void setWorkTypes(const QSet<quint8> &workTypes);
    void setWorkType(quint8 workType, bool on);
    bool hasWorkType(quint8 workType) const;

    bool operator==(const Material &other) const;
    bool operator!=(const Material &other) const { return !(*this == other); }

private:
    // The stream operators work on the block behind d, which no public method gives out.
    friend QDataStream &operator<<(QDataStream &, const Material &);
    friend QDataStream &operator>>(QDataStream &, Material &);
    QSharedDataPointer<MaterialData> d;
};

QDataStream &operator<<(QDataStream &stream, const Material &material);
QDataStream &operator>>(QDataStream &stream, Material &material);

class MaterialList : public RecordList<Material>
{
public:
    using RecordList<Material>::RecordList;
    // Needed because the converting constructor below suppresses the implicit default one, and
    // inheriting constructors doesn't bring it back.
    MaterialList() = default;
    // Not explicit, so a plain QList<Material> can be passed where a MaterialList is wanted.
    MaterialList(const QList<Material> &list) : RecordList<Material>(list) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const MaterialList &list);
QDataStream &operator>>(QDataStream &stream, MaterialList &list);

class BroadcastMessageData;

// A text message to every user of the chosen groups in one practice database.
class BroadcastMessage : public ToJson
{
public:
    BroadcastMessage();
    // With no move operations declared, moving a message copies it and the source stays usable.
    BroadcastMessage(const BroadcastMessage &other);
    BroadcastMessage &operator=(const BroadcastMessage &other);
    ~BroadcastMessage() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // The sender's name as the receivers see it.
    QString from() const;
    void setFrom(const QString &from);
    QString message() const;
    void setMessage(const QString &message);
    // The receiving groups: 1 reception, 2 doctors, 4 managers, any combination.
    qint32 targetLevel() const;
    void addTargetLevel(qint32 flags);
    QString targetDb() const;
    void setTargetDb(const QString &targetDb);

    bool operator==(const BroadcastMessage &other) const;
    bool operator!=(const BroadcastMessage &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const BroadcastMessage &);
    friend QDataStream &operator>>(QDataStream &, BroadcastMessage &);
    QSharedDataPointer<BroadcastMessageData> d;
};

QDataStream &operator<<(QDataStream &stream, const BroadcastMessage &message);
QDataStream &operator>>(QDataStream &stream, BroadcastMessage &message);

} // namespace Data

// These stand outside the namespace because the macro specialises a Qt template, and after the
// classes because it needs complete types.
Q_DECLARE_METATYPE(Data::Material)
Q_DECLARE_METATYPE(Data::MaterialList)
Q_DECLARE_METATYPE(Data::BroadcastMessage)
