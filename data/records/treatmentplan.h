#pragma once

#include "data/core/common.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

class TreatmentPlanData;

// A patient's treatment plan: drawn on the dental chart (type 0) or a textual plan offering
// several alternatives (type 1). Once a chart plan is approved it also carries the frozen
// rendered document, which travels only in the stream.
class TreatmentPlan : public CommonEx<unsigned int>
{
public:
    // One alternative of a textual plan.
    class Variant : public ToJson
    {
    public:
        bool fromJson(const QJsonValue &value) override;
        QJsonValue toJson(int flags = PlainJson) const override;

        bool operator==(const Variant &other) const;
        bool operator!=(const Variant &other) const { return !(*this == other); }

        QString care;
        QString description;
        QString summary;
        // The alternative's heading; the record's caption stays ToJson::title().
        QString title;
    };

    TreatmentPlan();
    TreatmentPlan(const TreatmentPlan &other);
    // The plan the variant holds or converts to; a default plan otherwise.
    explicit TreatmentPlan(const QVariant &variant);
    TreatmentPlan &operator=(const TreatmentPlan &other);
    ~TreatmentPlan() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    QVariant toVariant() const;

    void setPatientId(quint32 patientId);
    quint32 appointId() const;
    void setAppointId(quint32 appointId);
    QString comment() const;
    void setComment(const QString &comment);
    QString objective() const;
    void setObjective(const QString &objective);
    QString status() const;
    void setStatus(const QString &status);
    QString reason() const;
    void setReason(const QString &reason);
    QByteArray approvalData() const;
    void setApprovalData(const QByteArray &approvalData);
    QList<Variant> variants() const;
    void setVariants(const QList<Variant> &variants);
    // 0 chart plan, 1 textual plan.
    qint32 type() const;
    void setType(qint32 type);
    QVariantHash parameters() const;
    void setParameters(const QVariantHash &parameters);
    // An invalid variant when the key is absent.
    QVariant parameter(const QString &key) const;
    void setParameter(const QString &key, const QVariant &value);
    // An empty text removes the key.
    void setParameter(const QString &key, const QString &text);
    void setParameter(const QString &key, const char *text) = delete;

    // patientId takes no part in the comparison.
    bool operator==(const TreatmentPlan &other) const;
    bool operator!=(const TreatmentPlan &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const TreatmentPlan &);
    friend QDataStream &operator>>(QDataStream &, TreatmentPlan &);
    QSharedDataPointer<TreatmentPlanData> d;
};

QDataStream &operator<<(QDataStream &stream, const TreatmentPlan::Variant &variant);
QDataStream &operator>>(QDataStream &stream, TreatmentPlan::Variant &variant);
QDataStream &operator<<(QDataStream &stream, const TreatmentPlan &plan);
QDataStream &operator>>(QDataStream &stream, TreatmentPlan &plan);

typedef QList<TreatmentPlan> TreatmentPlanList;

// Kept from the registration before main.
extern const int TreatmentPlanMetaTypeId;
extern const int TreatmentPlanListMetaTypeId;

} // namespace Data

Q_DECLARE_METATYPE(Data::TreatmentPlan)
Q_DECLARE_METATYPE(Data::TreatmentPlanList)
