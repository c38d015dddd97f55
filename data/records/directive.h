/*
 * Declares a referral as a value type that is cheap to copy, together with a list of them and the
 * stream operators for both. The fields live behind a shared pointer to a class that is only named
 * here, so changing them does not alter the size of Directive. Records are filled by the setters,
 * from JSON or from a stream, and the getters hand out copies, so a changed result has to be given
 * back through a setter.
 */
#pragma once

#include "data/core/stringmap.h"
#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

// Only declared here, which is why the constructors, assignment and destructor are defined in the
// source file: the shared pointer needs the complete type to copy or delete the data.
class DirectiveData;

// A referral of a patient to another institution. It keeps its own copy of everything the
// printed referral shows, so that it stays as issued when the patient or clinic change later.
class Directive : public ToJson
{
public:
    Directive();
    Directive(const Directive &other);
    Directive &operator=(const Directive &other);
    ~Directive() override;

    // jsonParams never makes the result false: anything but an object reads as an empty one.
    bool fromJson(const QJsonValue &value) override;
    // The default argument is chosen by the static type of the caller's expression, so a call
    // through a ToJson reference uses the default declared there.
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    int patientId() const override;
    QString title() const override;

    quint32 directiveId() const;
    quint32 appointId() const;
    void setAppointId(quint32 appointId);
    quint32 clientId() const;
    void setClientId(quint32 clientId);
    QString clientName() const;
    void setClientName(const QString &clientName);
    QString clientAddress() const;
    void setClientAddress(const QString &clientAddress);
    QString clientHKName() const;
    void setClientHKName(const QString &clientHKName);
    QByteArray clientSSID() const;
    void setClientSSID(const QByteArray &clientSSID);
    QByteArray clientHKCode() const;
    void setClientHKCode(const QByteArray &clientHKCode);
    quint8 clientAge() const;
    void setClientAge(quint8 clientAge);
    QString directCompany() const;
    void setDirectCompany(const QString &directCompany);
    QString directStudy() const;
    void setDirectStudy(const QString &directStudy);
    QString directConsultation() const;
    void setDirectConsultation(const QString &directConsultation);
    QString directTreatment() const;
    void setDirectTreatment(const QString &directTreatment);
    QByteArray diagnose() const;
    void setDiagnose(const QByteArray &diagnose);
    QString diagnoseDesc() const;
    void setDiagnoseDesc(const QString &diagnoseDesc);
    QString anamnesis() const;
    void setAnamnesis(const QString &anamnesis);
    QString eval() const;
    void setEval(const QString &eval);
    QString doctorName() const;
    void setDoctorName(const QString &doctorName);
    QByteArray doctorCode() const;
    void setDoctorCode(const QByteArray &doctorCode);
    QByteArray doctorPhone() const;
    void setDoctorPhone(const QByteArray &doctorPhone);
    QString companyName() const;
    void setCompanyName(const QString &companyName);
    QString companyAddress() const;
    void setCompanyAddress(const QString &companyAddress);
    QByteArray companyLicNo() const;
    void setCompanyLicNo(const QByteArray &companyLicNo);
    QByteArray companyEmail() const;
    void setCompanyEmail(const QByteArray &companyEmail);
    quint16 createdBy() const;
    void setCreatedBy(quint16 user);
    QDateTime createdTime() const;
    void setCreatedTime(const QDateTime &time);
    quint16 deletedBy() const;
    QDateTime deletedTime() const;
    // 1 filled from the patient and clinic, 2 cleared, 3 accepted by the national e-health service.
    qint32 action() const;
    // Stores the number as given; neither its range nor the step from the previous value is
    // checked.
    void setAction(qint32 action);
    StringMap parameters() const;
    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);
    // 0 ordinary, 1 diagnostics, 2 X-ray, 3 polysomnography, 4 digital (content in jsonParams).
    qint32 type() const;
    // Changes the number alone: jsonParams stays as it was, also when the type moves away from 4.
    void setType(qint32 type);
    QJsonObject jsonParams() const;
    // Replaces the whole object. To change one key, take jsonParams(), edit that copy and pass it
    // back.
    void setJsonParams(const QJsonObject &jsonParams);

    bool operator==(const Directive &other) const;
    bool operator!=(const Directive &other) const { return !(*this == other); }

private:
    // The stream operators are free functions, yet they need d itself to reach the fields that
    // have no setter.
    friend QDataStream &operator<<(QDataStream &, const Directive &);
    friend QDataStream &operator>>(QDataStream &, Directive &);
    QSharedDataPointer<DirectiveData> d;
};

QDataStream &operator<<(QDataStream &stream, const Directive &directive);
QDataStream &operator>>(QDataStream &stream, Directive &directive);

class DirectiveList : public QList<Directive>
{
public:
    using QList<Directive>::QList;
    // Has to be spelled out, because the constructor below suppresses the implicit one and
    // inheriting constructors does not bring in the default one.
    DirectiveList() = default;
    // Inherited constructors leave out the copy constructor of the base, so this one lets a plain
    // QList<Directive> convert to this type. It is not explicit, so the conversion also happens on
    // return and in arguments.
    DirectiveList(const QList<Directive> &list) : QList<Directive>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const DirectiveList &list);
QDataStream &operator>>(QDataStream &stream, DirectiveList &list);

} // namespace Data

// Stands outside the namespace with the full name, as the macro requires, and lets QVariant hold
// the type.
Q_DECLARE_METATYPE(Data::Directive)
Q_DECLARE_METATYPE(Data::DirectiveList)
