#pragma once

// Rows of patients as the search lists show them: last name, first name, personal code,
// birth date and mobile number.

#include "data/records/patient.h"

#include <QAbstractTableModel>

class QTableView;

class PatientTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LastName, FirstName, PatientCode, BirthDate, Cell, ColumnCount };
    // The patient id under Qt::UserRole, the whole record under PatientRole.
    static constexpr int PatientRole = Qt::UserRole + 1;

    explicit PatientTableModel(QObject *parent = nullptr);

    void setPatients(const Data::PatientList &patients);
    Data::PatientList patients() const { return m_patients; }
    Data::Patient patientAt(int row) const;
    // The row of the patient with that id, -1 when not listed.
    int rowOf(uint id) const;
    // Changes the listed row of the patient; false when the patient is not listed.
    bool replacePatient(const Data::Patient &patient);
    bool removePatient(uint id);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns as wide as their texts with a gap between the headers, but none wider than a
    // long name needs on screen: a longer text is elided in its own column. Titles stand left,
    // over the start of their values.
    static void fitColumns(QTableView *view);

private:
    Data::PatientList m_patients;
};
