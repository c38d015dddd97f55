#pragma once

// The stand-in's tables of a patient's documents (prescriptions, referrals, sick-leave certificates): each
// record kept whole as JSON beside its id and patient, read back by id or by patient.

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace PatientRecords {

void createTable(QSqlDatabase db, const QString &table);
// The records of one id ("id") or of one patient ("patientId"), oldest first.
QList<QJsonObject> select(QSqlDatabase db, const QString &table, const char *column, quint32 value);
// A new row of the patient: its id, 0 when the row could not be made.
quint32 addRow(QSqlDatabase db, const QString &table, quint32 patientId);
bool write(QSqlDatabase db, const QString &table, quint32 id, const QJsonObject &record);

// The typed form of select, for records that read themselves from JSON.
template<typename Record>
QList<Record> selectAs(QSqlDatabase db, const QString &table, const char *column, quint32 value)
{
    QList<Record> found;
    for (const QJsonObject &json : select(db, table, column, value)) {
        Record record;
        record.fromJson(json);
        found << record;
    }
    return found;
}

} // namespace PatientRecords
