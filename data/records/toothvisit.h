#pragma once

#include "data/core/blob.h"
#include "data/core/stringmap.h"
#include "data/records/appoint.h"
#include "data/records/billparts.h"
#include "data/records/tooth.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Data {

class ToothVisitData;

// One entry of a patient's treatment card: what was found and done at one appointment.
class ToothVisit : public ToJson
{
public:
    ToothVisit();
    ToothVisit(const ToothVisit &other);
    ToothVisit &operator=(const ToothVisit &other);
    ~ToothVisit() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    void setId(qint32 id);
    qint32 tmpId() const;
    void setTmpId(qint32 tmpId);
    Appoint appoint() const;
    void setAppoint(const Appoint &appoint);
    Appoint treatmentAppoint() const;
    void setTreatmentAppoint(const Appoint &appoint);
    QList<quint8> toothList() const;
    QList<quint8> objectList() const;
    QByteArray rhkCode() const;
    void setRhkCode(const QByteArray &rhkCode);
    QString rhkDescription() const;
    void setRhkDescription(const QString &rhkDescription);
    QString comment() const;
    void setComment(const QString &comment);
    QString commentC() const;
    void setCommentC(const QString &commentC);
    QString additional() const;
    void setAdditional(const QString &additional);
    QList<QByteArray> sides() const;
    void setSides(const QList<QByteArray> &sides);
    void setSides(const QStringList &sides);
    QHash<quint8, BillRowList> HKCodes() const;
    void setHKCodes(const QHash<quint8, BillRowList> &codes);
    QHash<quint8, ToothMaterialList> materials() const;
    void setMaterials(const QHash<quint8, ToothMaterialList> &materials);
    QHash<QByteArray, quint8> quantities() const;
    void setQuantities(const QHash<QByteArray, quint8> &quantities);
    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    quint16 assistant() const;
    void setAssistant(quint16 user);
    QDateTime createdTime() const;
    bool well() const;
    void setWell(bool well);
    bool deleted() const;
    void setDeleted(bool deleted);
    StringMap map() const;
    void setMap(const StringMap &map);
    QMap<QByteArray, Blob> blobs() const;

    quint8 firstTooth() const;
    quint8 firstObject() const;
    void addTooth(quint8 toothId);
    void prependTooth(quint8 toothId);
    void prependObject(quint8 objectId);
    void setObjectList(const QList<quint8> &objects);
    // Empty texts are skipped; a text that is no number gives 0.
    void setToothList(const QStringList &teeth);
    void addSide(const QByteArray &side);

    // A null text when the key is absent.
    QString mapValue(const QString &key) const;
    void setMapValue(const QString &key, const QString &value);
    // An empty text removes the key.
    void updateMapValue(const QString &key, const QString &value);
    // A second assistant is kept under "tId" unless it is the only one.
    void setAssistants(quint16 assistant, quint16 secondAssistant);
    // A default blob when the key is absent.
    Blob blob(const QByteArray &key) const;
    void setBlob(const Blob &blob);

    void addHKCode(quint8 group, const QByteArray &serviceCode, const QString &serviceDesc);
    void addHKCode(quint8 group, const QByteArray &serviceCode, const QString &serviceDesc, double amount,
                   const StringMap &parameters);
    void addHKRow(quint8 group, const BillRow &row);
    void addMaterial(quint8 group, const QByteArray &code, const QString &desc, double qty);
    void setQuantity(const QByteArray &serviceCode, quint8 quantity);

    // The service rows of every group with the quantities applied and "groupType" set.
    BillRowList billRows() const;
    // The sum of the rows' lines, each taken to the cent.
    double hkTotal() const;
    // A work code's line in whole cents: its unit after the row's own discount (the bill row's
    // rule), none below 0 for a positive quantity, times the quantity.
    static qint64 codeCents(const BillRow &row);
    bool hasContent() const;
    bool isSentToEHealth() const;
    QString sidesJoined() const;
    QString toothListText() const;

    bool operator==(const ToothVisit &other) const;
    bool operator!=(const ToothVisit &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const ToothVisit &);
    friend QDataStream &operator>>(QDataStream &, ToothVisit &);
    QSharedDataPointer<ToothVisitData> d;
};

QDataStream &operator<<(QDataStream &stream, const ToothVisit &visit);
QDataStream &operator>>(QDataStream &stream, ToothVisit &visit);

class ToothVisitList : public RecordList<ToothVisit>
{
public:
    using RecordList<ToothVisit>::RecordList;
    ToothVisitList() = default;
    ToothVisitList(const QList<ToothVisit> &visits) : RecordList<ToothVisit>(visits) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const ToothVisitList &visits);
QDataStream &operator>>(QDataStream &stream, ToothVisitList &visits);

} // namespace Data

Q_DECLARE_METATYPE(Data::ToothVisit)
Q_DECLARE_METATYPE(Data::ToothVisitList)
