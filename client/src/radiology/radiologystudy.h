#pragma once

// One radiology study of a patient as the national worklist service keeps it: the order (who
// orders which procedure, in which room, for which day and why) and, once done, the result
// description. Made new for a visit or a patient, or read from the service's JSON record that
// the practice server relays. A record is not changed after construction, except that a
// patient not yet cached fills in when the server answers (`patientChanged`).

#include "data/records/appoint.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QDate>
#include <QJsonObject>
#include <QObject>

#include <optional>

namespace Zuvelo {

class RadiologyStudy : public QObject
{
    Q_OBJECT

public:
    enum Status { New = 0, InProgress = 1, Completed = 2, Cancelled = 3, Discontinued = 4, Scheduled = 5 };

    // A new order for a patient without a visit.
    RadiologyStudy(const Data::Patient &patient, const Data::Clinic &clinic, const Data::User &user,
                   QObject *parent = nullptr);
    // A new order for a visit: its patient, its clinic (the login's clinic for an unsaved
    // visit) and its doctor as the default orderer.
    explicit RadiologyStudy(const Data::Appoint *appointment, QObject *parent = nullptr);
    // A record read from the worklist service; never waits for the patient.
    explicit RadiologyStudy(const QJsonObject &json, QObject *parent = nullptr);

    // The caption of a state; "OH NO" for a number outside the states.
    static QString statusText(int status);
    QString statusText() const { return statusText(m_status); }

    // The visit the study is ordered for; null when none.
    const Data::Appoint *appointment() const { return m_appointment ? &*m_appointment : nullptr; }
    QDate orderCreationDate() const { return m_orderCreationDate; }
    QDate procedureScheduleDate() const { return m_procedureScheduleDate; }
    QString accessionNumber() const { return m_accessionNumber; }
    QString studyResultBody() const { return m_studyResultBody; }
    Data::User user() const { return m_user; }
    QJsonObject orderingDoctor() const { return m_orderingDoctor; }
    Data::Clinic orderingClinic() const { return m_orderingClinic; }
    Data::Clinic performingClinic() const { return m_performingClinic; }
    Data::Patient patient() const { return m_patient; }
    uint patientId() const { return m_patientId; }
    Status status() const { return m_status; }
    QString studyStatusText() const { return m_studyStatusText; }
    QString procedureCode() const { return m_procedureCode; }
    QString studyReasonBody() const { return m_studyReasonBody; }
    QString modalityRoom() const { return m_modalityRoom; }

    // The calendar date written in an ISO 8601 date-time, whatever its offset; null when the
    // text is empty or no date-time.
    static QDate writtenDate(const QString &isoDateTime);

signals:
    // The patient of a record read from JSON arrived from the server.
    void patientChanged();

private:
    void setPatientFromCache(uint patientId);

    std::optional<Data::Appoint> m_appointment;
    QDate m_orderCreationDate;
    QDate m_procedureScheduleDate;
    QString m_accessionNumber;
    QString m_studyResultBody;
    Data::User m_user;
    QJsonObject m_orderingDoctor;
    Data::Clinic m_orderingClinic;
    Data::Clinic m_performingClinic;
    Data::Patient m_patient;
    uint m_patientId = 0;
    Status m_status = New;
    QString m_studyStatusText;
    QString m_procedureCode;
    QString m_studyReasonBody;
    QString m_modalityRoom;
};

} // namespace Zuvelo
