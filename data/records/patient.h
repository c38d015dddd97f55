#pragma once

#include "data/core/common.h"
#include "data/core/stringmap.h"
#include "data/records/address.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

class PatientData;

// One client of the clinic: personal data, address, contacts, payment terms and reminder
// choices, with the audit block of who created and changed it. Its stream form leaves out the
// address, contact, job and payment blocks when they hold nothing, so long search results
// travel small.
class Patient : public Address, public CommonEx<unsigned int>
{
public:
    // How completely the server filled the record; the numbers are the server's.
    enum FetchType : qint32 {
        NotFetched = 0,
        ListFetch = 1,
        FullFetch = 2,
        CalendarFetch = 3,
    };

    // The presence bits of the stream form.
    enum BlockFlag {
        AddressBlock = 0x1,
        ContactBlock = 0x2,
        JobBlock = 0x4,
        PaymentBlock = 0x8,
    };

    Patient();
    Patient(const Patient &other);
    // The patient the variant holds (or converts to); a default patient otherwise.
    explicit Patient(const QVariant &variant);
    Patient &operator=(const Patient &other);
    Patient &operator=(const QVariant &variant);
    ~Patient() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The id of the audit block.
    int id() const override;
    using Address::patientId;
    using Address::title;
    using Address::toJsonBytes;

    QVariant toVariant() const;
    operator QVariant() const { return toVariant(); }

    bool est() const;
    void setEst(bool est);
    bool hasNotes() const;
    void setHasNotes(bool hasNotes);
    bool remindEmail() const;
    void setRemindEmail(bool remind);
    bool remindSMS() const;
    void setRemindSMS(bool remind);
    bool selfPayer() const;
    void setSelfPayer(bool selfPayer);
    bool showNotes() const;
    void setShowNotes(bool showNotes);
    // 0 not given, 1 woman, 2 man.
    quint8 gender() const;
    void setGender(quint8 gender);
    // Position in the patient card's language list: 0 Estonian, 1 English, 2 Russian ...
    quint8 language() const;
    void setLanguage(quint8 language);
    quint16 doctorId() const;
    void setDoctorId(quint16 doctorId);
    // The paying company (0: none; 100 marks a Chernobyl veteran).
    quint32 company() const;
    void setCompany(quint32 company);
    double discount() const;
    void setDiscount(double discount);
    QString firstName() const;
    void setFirstName(const QString &firstName);
    QString jobName() const;
    void setJobName(const QString &jobName);
    QString jobTitle() const;
    void setJobTitle(const QString &jobTitle);
    QString lastName() const;
    void setLastName(const QString &lastName);
    QDate birthDate() const;
    void setBirthDate(const QDate &birthDate);
    QByteArray cell() const;
    void setCell(const QByteArray &cell);
    QByteArray ehakCode() const;
    void setEhakCode(const QByteArray &ehakCode);
    QByteArray email() const;
    void setEmail(const QByteArray &email);
    QByteArray patientCode() const;
    void setPatientCode(const QByteArray &patientCode);
    QByteArray phoneHome() const;
    void setPhoneHome(const QByteArray &phoneHome);
    QByteArray phoneWork() const;
    void setPhoneWork(const QByteArray &phoneWork);
    QByteArray skype() const;
    void setSkype(const QByteArray &skype);
    StringMap parameters() const;
    void setParameters(const StringMap &parameters);
    FetchType fetchType() const;
    void setFetchType(FetchType fetchType);

    // A null text when the key is absent.
    QString parameter(const QString &key) const;
    void setParameter(const QString &key, const QString &value);
    // An empty value removes the key.
    void setParameterOrRemove(const QString &key, const QString &value);
    QString cellText() const;
    void setCellText(const QString &text);
    // The client is a company: the code is its registry code and the last name its name.
    bool isComp() const;
    void setIsComp(bool isComp);
    // The patient holds the data of an insurance document of another EU member state.
    bool hasEuInsurance() const;

    // No trimming: an empty second name leaves a trailing blank.
    QString fullName(bool lastNameFirst) const;

    // Whole years today; 255 for an invalid or future birth date.
    quint8 age() const;
    // The months beyond the whole years (0-11); 0 for an invalid or future birth date.
    int ageMonths() const;
    static quint8 ageOf(const QDate &birthDate);
    static quint8 ageOf(const QDate &birthDate, const QDate &today);
    static int ageMonthsOf(const QDate &birthDate, const QDate &today);
    // "Today" of the age rules: the application points it at the server's date; the local
    // date until then.
    static void setTodaySource(QDate (*today)());
    static QDate today();

    int blockFlags() const;

    bool operator==(const Patient &other) const;
    bool operator!=(const Patient &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Patient &);
    friend QDataStream &operator>>(QDataStream &, Patient &);
    QSharedDataPointer<PatientData> d;
};

QDataStream &operator<<(QDataStream &stream, const Patient &patient);
QDataStream &operator>>(QDataStream &stream, Patient &patient);
// A fetch type of its own travels as the full 32 bits.
QDataStream &operator<<(QDataStream &stream, Patient::FetchType fetchType);
QDataStream &operator>>(QDataStream &stream, Patient::FetchType &fetchType);

// One criterion of the server patient search's ordering.
class PatientSortRule : public ToJson
{
public:
    PatientSortRule() = default;
    PatientSortRule(const QString &key, qint32 order);

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    // 0 ascending, anything else descending.
    qint32 order() const { return m_order; }
    void setOrder(qint32 order) { m_order = order; }

    bool isValid() const;
    // One item of an ORDER BY clause with the column quoted; the empty text when the key is no
    // plain identifier, since it comes from outside.
    QString toSql() const;

    bool operator==(const PatientSortRule &other) const;
    bool operator!=(const PatientSortRule &other) const { return !(*this == other); }

private:
    QString m_key;
    qint32 m_order = 0;
};

QDataStream &operator<<(QDataStream &stream, const PatientSortRule &rule);
QDataStream &operator>>(QDataStream &stream, PatientSortRule &rule);

typedef QList<PatientSortRule> PatientSort;
typedef QList<Patient> PatientList;

// The filters of the server patient search: field name to filter text. A class of its own so
// that its meta-type name does not rename every map of texts.
class PatientFilters : public QMap<QString, QString>
{
public:
    using QMap<QString, QString>::QMap;
    PatientFilters() = default;
    PatientFilters(const QMap<QString, QString> &map) : QMap<QString, QString>(map) {}
};

QDataStream &operator<<(QDataStream &stream, const PatientFilters &filters);
QDataStream &operator>>(QDataStream &stream, PatientFilters &filters);

namespace Registry {
struct Entry;
// Written by the text-map writer; read as a text map whatever the reading gave.
Entry patientFilters();
} // namespace Registry

// The patient's phone numbers as digits, separated by blanks: what a search by phone matches.
QString patientPhoneKey(const Patient &patient);

} // namespace Data

Q_DECLARE_METATYPE(Data::Patient)
Q_DECLARE_METATYPE(Data::Patient::FetchType)
Q_DECLARE_METATYPE(Data::PatientSortRule)
Q_DECLARE_METATYPE(Data::PatientSort)
Q_DECLARE_METATYPE(Data::PatientList)
Q_DECLARE_METATYPE(Data::PatientFilters)
