#pragma once

// One patient's visits for the patient card and the picture window, over the session's
// temporary table appointList: the windows fill it from a list the server gave (a visit that
// comes again replaces its row) and select. Rows are coloured by status; waiting visits carry the
// "Ootel" badge.

#include "client/src/patients/patientvisits.h"
#include "data/records/appoint.h"

#include <QHash>
#include <QSqlTableModel>

class PatientAppointModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column {
        Id = 0, Date, Time, Doctor, ClinicId, Client, StatusId, ReasonId, AppType, AppProfile, Comment, DReasonId,
        CreatedBy, ChangedBy, CreatedDate, ChangedDate, DateTime, ColumnCount
    };

    PatientAppointModel(QObject *parent, Qt::SortOrder order, bool includeStatusZero);

    // Makes the table when the session has none yet.
    static void createTable();
    // Stores the visits (a visit already stored is replaced).
    static void fill(const Data::AppointList &list);

    // The patient card's source of visits: its model (newest first, waiting visits included,
    // deleted ones coloured as deleted when the firm prefers so) and its columns.
    static PatientVisits patientCardVisits();
    // Replaces the patient's rows with the visits the server keeps for the patient and shows
    // them when the answer arrives; until then the patient shows no rows.
    void loadFromServer(const Data::Patient &patient);

    void setPatient(const Data::Patient &patient);
    Data::Patient patient() const { return m_patient; }
    void setPreferDeleted(bool prefer) { m_preferDeleted = prefer; }
    // The status that colours and marks a row: 6 for a deleted visit when deletion is preferred.
    int effectiveStatus(int row) const;
    Data::Appoint appoint(const QModelIndex &index) const;

    bool select() override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Data::Patient m_patient;
    // Counts the loads: an answer to an earlier one is dropped.
    int m_loads = 0;
    bool m_includeStatusZero;
    bool m_preferDeleted = false;
    // Names read once per select, not per painted cell.
    QHash<int, QString> m_doctorNames;
    QHash<int, QString> m_clinicNames;
    QHash<uint, QString> m_patientNames;
};
