#pragma once

#include "data/records/appoint.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

// A side-action key: the action group in the high byte, the side (0: the whole tooth) in the low.
quint16 sideKey(quint8 group, quint8 side);
quint8 highByte(quint16 key);
quint8 lowByte(quint16 key);
// A side code as the chart shows it: below 10 the number, else the tens and the surface letter.
QString toothSideText(quint8 side);

class ToothData;

// One tooth of a patient's chart as recorded at one appointment.
class Tooth : public ToJson
{
public:
    Tooth();
    // The chart position follows from the number.
    explicit Tooth(quint8 toothId);
    Tooth(const Tooth &other);
    Tooth &operator=(const Tooth &other);
    ~Tooth() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint8 typeId() const;
    void setTypeId(quint8 typeId);
    // Chart position 1-32, 0 for none.
    quint8 objectId() const;
    // FDI number: 11-48 permanent, 51-85 deciduous.
    quint8 toothId() const;
    void setToothId(quint8 toothId);
    bool treat() const;
    void setTreat(bool treat);
    Appoint appoint() const;
    void setAppoint(const Appoint &appoint);
    QMap<quint16, quint8> sideActions() const;
    void setSideActions(const QMap<quint16, quint8> &sideActions);
    QMap<QByteArray, QVariant> additional() const;
    void setAdditional(const QMap<QByteArray, QVariant> &additional);
    QVariant additionalValue(const QByteArray &key) const;
    void setAdditionalValue(const QByteArray &key, const QVariant &value);

    // Keeps a deciduous number when the tooth moves to its own position in an adult's chart,
    // and gives a young child's tooth its deciduous number.
    void setObjectId(quint8 objectId);
    void renumberForAge(quint8 age);

    // The stored action, or the group's default when nothing is stored.
    quint8 sideAction(quint8 group, quint8 side) const;
    quint8 groupAction(quint8 group) const;
    void setSideAction(quint8 group, quint8 side, quint8 action);
    void setGroupAction(quint8 group, quint8 action);
    QHash<quint8, quint8> groupActions() const;
    QMultiHash<quint8, quint8> sideGroups() const;
    bool isGroup3Action3() const;
    bool isGroup3Action4() const;
    // "1M, 2B": the sides of groups 0-2 that carry an action.
    QString sidesText() const;

    bool isDeciduous() const;
    bool hasValidPosition() const;
    bool isMolarPosition() const;
    bool isWisdomPosition() const;
    bool isUpper() const;
    bool isLower() const;
    int half() const;
    int quadrant() const;
    // The counterpart on the patient's right side of a left-side tooth.
    quint8 rightSideToothId() const;

    static quint8 positionForToothId(quint8 toothId);
    // Age 128-255 counts as negative (no valid birth date) and gives permanent numbers.
    static quint8 toothIdForPosition(quint8 position, quint8 age);
    static quint8 defaultAction(quint8 group);

    bool operator==(const Tooth &other) const;
    bool operator!=(const Tooth &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Tooth &);
    friend QDataStream &operator>>(QDataStream &, Tooth &);
    QSharedDataPointer<ToothData> d;
};

QDataStream &operator<<(QDataStream &stream, const Tooth &tooth);
QDataStream &operator>>(QDataStream &stream, Tooth &tooth);

class ToothList : public RecordList<Tooth>
{
public:
    using RecordList<Tooth>::RecordList;
    ToothList() = default;
    ToothList(const QList<Tooth> &teeth) : RecordList<Tooth>(teeth) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const ToothList &teeth);
QDataStream &operator>>(QDataStream &stream, ToothList &teeth);

class ToothMaterialData;

// One material used in a treatment entry, kept there under its group number.
class ToothMaterial : public ToJson
{
public:
    ToothMaterial();
    ToothMaterial(quint8 groupId, const QByteArray &code, const QString &desc, double qty);
    ToothMaterial(const ToothMaterial &other);
    ToothMaterial &operator=(const ToothMaterial &other);
    ~ToothMaterial() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    qint32 globalId() const;
    quint16 groupId() const;
    QByteArray globalCode() const;
    QByteArray code() const;
    QString desc() const;
    double qty() const;
    double consumption() const;

    bool operator==(const ToothMaterial &other) const;
    bool operator!=(const ToothMaterial &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothMaterial &);
    friend QDataStream &operator>>(QDataStream &, ToothMaterial &);
    QSharedDataPointer<ToothMaterialData> d;
};

QDataStream &operator<<(QDataStream &stream, const ToothMaterial &material);
QDataStream &operator>>(QDataStream &stream, ToothMaterial &material);

// A list of materials that reads and writes its own JSON array, without the record base.
class ToothMaterialList : public QList<ToothMaterial>
{
public:
    using QList<ToothMaterial>::QList;
    ToothMaterialList() = default;
    ToothMaterialList(const QList<ToothMaterial> &materials) : QList<ToothMaterial>(materials) {}

    // Appends every element of an array, also those whose read failed; not emptied first.
    bool fromJson(const QJsonValue &value);
    QJsonValue toJson(int flags = PlainJson) const;
};

QDataStream &operator<<(QDataStream &stream, const ToothMaterialList &materials);
QDataStream &operator>>(QDataStream &stream, ToothMaterialList &materials);

} // namespace Data

Q_DECLARE_METATYPE(Data::Tooth)
Q_DECLARE_METATYPE(Data::ToothList)
Q_DECLARE_METATYPE(Data::ToothMaterial)
Q_DECLARE_METATYPE(Data::ToothMaterialList)
