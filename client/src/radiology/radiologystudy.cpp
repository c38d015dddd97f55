/*
 * Builds a study from a patient, from a visit or from a JSON record, and supplies the captions and
 * dates to show for it. The JSON constructor reads its fields through helpers that turn missing or
 * mistyped values into empty text or 0, then looks up the patient and the clinic by id. The
 * patient may come later than the rest; patientChanged then tells users of the study to read it
 * again.
 */
#include "client/src/radiology/radiologystudy.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonValue>

namespace Zuvelo {

namespace {

// A value of another type, such as a number, is not converted but gives a null string.
QString stringOf(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// JSON numbers are doubles, so the range is checked before the conversion: the result always fits
// 32 unsigned bits. -1 and the text "12" both give 0, and 12.9 gives 12.
qint64 integerOf(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    return number >= 0 && number <= 4294967295.0 ? qint64(number) : 0;
}

} // namespace

// The clinic that orders is also set as the one that performs; the status stays New.
RadiologyStudy::RadiologyStudy(const Data::Patient &patient, const Data::Clinic &clinic, const Data::User &user,
                               QObject *parent)
    : QObject(parent), m_user(user), m_orderingClinic(clinic), m_performingClinic(clinic), m_patient(patient),
      m_patientId(uint(patient.id()))
{
}

RadiologyStudy::RadiologyStudy(const Data::Appoint *appointment, QObject *parent) : QObject(parent)
{
    // Without a visit the study stays an empty New one with patient id 0.
    if (!appointment)
        return;
    // A copy, so the study does not depend on how long the caller keeps the visit.
    m_appointment = *appointment;
    m_patient = appointment->appPat();
    // The visit's own patient id comes first; the id in its patient record is used only when that
    // is 0.
    m_patientId = appointment->patientId() != 0 ? uint(appointment->patientId()) : uint(m_patient.id());
    // An unsaved visit has no clinic of its own yet: the order goes from the login's clinic.
    const quint16 clinicId =
        appointment->appId() != 0 ? appointment->appClinicId() : quint16(Socket::clinic().id());
    m_orderingClinic = Model::billingClinic(clinicId, false);
    m_performingClinic = m_orderingClinic;
    m_user = Model::doctor(appointment->appDoc(), false);
}

RadiologyStudy::RadiologyStudy(const QJsonObject &json, QObject *parent) : QObject(parent)
{
    const QJsonValue doctor = json.value(QLatin1String("orderingDoctor"));
    if (doctor.isObject())
        m_orderingDoctor = doctor.toObject();
    m_accessionNumber = stringOf(json, "accessionNumber");
    setPatientFromCache(uint(integerOf(json, "patientId")));
    m_orderingClinic = Model::billingClinic(quint16(integerOf(json, "clinicId")), false);
    m_performingClinic = m_orderingClinic;
    m_studyStatusText = stringOf(json, "studyStatus");
    // The order must follow the Status enum from 1 on: "Cancelled" has index 2 and becomes 3. A
    // text not listed leaves the status New, while studyStatusText() still returns it as received.
    static const char *const states[] = {"InProgress", "Completed", "Cancelled", "Discontinued", "Scheduled"};
    for (int i = 0; i < 5; ++i) {
        if (m_studyStatusText == QLatin1String(states[i])) {
            m_status = Status(i + 1);
            break;
        }
    }
    m_orderCreationDate = writtenDate(stringOf(json, "orderCreationTime"));
    m_procedureScheduleDate = writtenDate(stringOf(json, "procedureScheduleTime"));
    m_procedureCode = stringOf(json, "procedureCodes");
    m_studyReasonBody = stringOf(json, "studyReasonBody");
    m_modalityRoom = stringOf(json, "modalityRoom");
    m_studyResultBody = stringOf(json, "studyResultBody");
}

void RadiologyStudy::setPatientFromCache(uint patientId)
{
    // Set before any return, so patientId() is right even while the patient itself is missing.
    m_patientId = patientId;
    PatientListModel *patients = PatientListModel::shared();
    if (patientId == 0 || !patients)
        return;
    // A list of studies must not wait for each patient in turn: a cached patient is taken at
    // once, another fills in when the server answers.
    const Future<Data::Patient> future = patients->patientFuture(patientId, Data::Patient::FullFetch);
    // No signal is needed here: the constructor is still running, so nobody can have connected to
    // the study yet.
    if (future.isFinished()) {
        if (future.resultCount() > 0)
            m_patient = future.resultAt(0);
        return;
    }
    future.then(this, [this](const Data::Patient &patient) {
        // An id of 0 means no patient was found; the study then stays as it is and no signal is
        // sent.
        if (patient.id() == 0)
            return;
        m_patient = patient;
        emit patientChanged();
    });
}

// A time of 00:30 with offset +02:00 falls on the previous day in UTC, yet the day in the text is
// returned.
QDate RadiologyStudy::writtenDate(const QString &isoDateTime)
{
    if (isoDateTime.isEmpty())
        return QDate();
    QDateTime parsed = QDateTime::fromString(isoDateTime, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(isoDateTime, Qt::ISODate);
    if (!parsed.isValid())
        return QDate();
    // The date as written, not as the moment falls in UTC or on this workstation.
    const QDate written = QDate::fromString(isoDateTime.left(10), Qt::ISODate);
    // The first ten characters hold the day in the form yyyy-MM-dd; where they do not, the parsed
    // date is used.
    return written.isValid() ? written : parsed.date();
}

// Takes an int, so numbers outside the enum reach the default branch. The caption is looked up at
// each call and so follows the translators installed at that moment.
QString RadiologyStudy::statusText(int status)
{
    switch (status) {
    case New:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "UUS TELLIMUS");
    case InProgress:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "AVATUD");
    case Completed:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "LÕPETATUD");
    case Cancelled:
    case Discontinued:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "TÜHISTATUD");
    case Scheduled:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "EDASTATUD");
    default:
        return QCoreApplication::translate("Zuvelo::RadiologyStudy", "OH NO");
    }
}

} // namespace Zuvelo
