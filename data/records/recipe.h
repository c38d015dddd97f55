#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"
#include "data/records/drug.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

class QDomElement;

namespace Data {

// One prescription: the patient as it names them, the prescribing doctor and clinic, the
// prescribed item, the dosage and course, and its state in the national e-prescription
// service. The editor, the printout and the local cache use the members directly.
class Recipe : public ToJson
{
public:
    Recipe() = default;
    Recipe(const Recipe &other) = default;
    Recipe &operator=(const Recipe &other) = default;
    ~Recipe() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);
    // An empty value removes the key.
    void setParameterOrRemove(const QString &key, const QString &value);

    // A prescription as the national e-prescription service describes it: its "retseptiinfo"
    // element, or one "retsept" element of a list.
    static Recipe fromPrescriptionRecord(const QDomElement &record);

    bool operator==(const Recipe &other) const;
    bool operator!=(const Recipe &other) const { return !(*this == other); }

    quint32 m_recipeId = 0;
    quint32 m_appointId = 0;
    quint32 m_clientId = 0;
    quint16 m_clientAddressCode = 0;
    quint16 m_createdBy = 0;
    quint16 m_deletedBy = 0;
    quint8 m_clientAgeYear = 0;
    quint8 m_clientAgeMonth = 0;
    quint8 m_discountCode = 0;
    quint8 m_noWork = 0;
    quint8 m_repeat = 0;
    quint8 m_valid = 0;
    quint8 m_clientSex = 0;
    QByteArray m_recipeNumber;
    QByteArray m_clientCode;
    QByteArray m_clientHKCode;
    QByteArray m_diagnoseCode;
    QByteArray m_doctorCode;
    QByteArray m_doctorPhone;
    QByteArray m_doctorSpeciality;
    QByteArray m_clinicRegNo;
    QByteArray m_clientCountry;
    QString m_clientName;
    QString m_clientFirstName;
    QString m_clientLastName;
    QString m_clientAddress;
    QString m_dosage;
    QString m_doctorName;
    QString m_clinicInfo;
    QString m_deletedComment;
    QString m_replaceableCode;
    QString m_replaceableReason;
    QString m_info;
    QString m_treatmentType;
    QString m_treatmentLength;
    QString m_treatmentUnit;
    QString m_treatmentTimeUnit;
    QString m_diagnoseDesc;
    QString m_status;
    QDateTime m_createdTime;
    QDateTime m_deletedTime;
    QDate m_clientDOB;
    double m_treatmentAmount = 1.0;
    double m_treatmentTimes = 1.0;
    bool m_xtee = false;
    bool m_doctorAgree = false;
    Drug m_drug;
    StringMap m_parameters;
    // 1 save a new one, 2 cancel it, 4 change a stored one.
    qint32 m_action = 0;
    // 0 digital, 1 on paper.
    qint32 m_type = 0;
};

QDataStream &operator<<(QDataStream &stream, const Recipe &recipe);
QDataStream &operator>>(QDataStream &stream, Recipe &recipe);

class RecipeList : public QList<Recipe>
{
public:
    using QList<Recipe>::QList;
    RecipeList() = default;
    RecipeList(const QList<Recipe> &list) : QList<Recipe>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const RecipeList &list);
QDataStream &operator>>(QDataStream &stream, RecipeList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::Recipe)
Q_DECLARE_METATYPE(Data::RecipeList)
