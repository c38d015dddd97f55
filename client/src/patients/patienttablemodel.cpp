/*
 * Keeps a list of patients and presents it as a flat, read-only table, one row for each patient.
 * setPatients swaps the whole list with a model reset, while replacePatient and removePatient find
 * one row by id and announce just that change, so attached views keep their place. Id 0 means no
 * patient and matches nothing in those two.
 */
#include "client/src/patients/patienttablemodel.h"

#include <QHeaderView>
#include <QTableView>

PatientTableModel::PatientTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void PatientTableModel::setPatients(const Data::PatientList &patients)
{
    beginResetModel();
    m_patients = patients;
    endResetModel();
}

Data::Patient PatientTableModel::patientAt(int row) const
{
    // value() gives an empty patient for a row outside the list, -1 included, so callers need no
    // range check.
    return m_patients.value(row);
}

int PatientTableModel::rowOf(uint id) const
{
    for (int row = 0; row < m_patients.size(); ++row) {
        if (uint(m_patients.at(row).id()) == id)
            return row;
    }
    return -1;
}

bool PatientTableModel::replacePatient(const Data::Patient &patient)
{
    const int row = rowOf(uint(patient.id()));
    // The test for id 0 is needed besides the row: rowOf(0) would find a listed record that has no
    // id.
    if (row < 0 || patient.id() == 0)
        return false;
    m_patients[row] = patient;
    // The row keeps its position even when the name changed; the order is set anew by the next
    // setPatients.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool PatientTableModel::removePatient(uint id)
{
    const int row = rowOf(id);
    if (row < 0 || id == 0)
        return false;
    // Views must hear of the removal before the list shrinks; first and last row are both
    // inclusive, hence row twice.
    beginRemoveRows(QModelIndex(), row, row);
    m_patients.removeAt(row);
    endRemoveRows();
    return true;
}

int PatientTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_patients.size();
}

int PatientTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_patients.size())
        return QVariant();
    const Data::Patient &patient = m_patients.at(index.row());
    if (role == Qt::UserRole)
        return uint(patient.id());
    if (role == PatientRole)
        return QVariant::fromValue(patient);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case LastName: return patient.lastName();
    case FirstName: return patient.firstName();
    case PatientCode: return QString::fromUtf8(patient.patientCode());
    // An invalid date gives an empty text.
    case BirthDate: return patient.birthDate().toString(QStringLiteral("dd.MM.yyyy"));
    case Cell: return QString::fromUtf8(patient.cell());
    default: return QVariant();
    }
}

QVariant PatientTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LastName: return tr("Perekonnanimi");
    case FirstName: return tr("Eesnimi");
    case PatientCode: return tr("Isikukood");
    case BirthDate: return tr("Sünniaeg");
    case Cell: return tr("Mobiil");
    default: return QVariant();
    }
}

void PatientTableModel::fitColumns(QTableView *view)
{
    view->setTextElideMode(Qt::ElideRight);
    // Titles begin where their values begin: a centred title of the stretched last column would
    // stand far from its numbers, over what looks like an empty column.
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths measured here are the input of the loop below, which adds one M to each and caps
    // it at 20. With an M of 10 pixels, a column of 73 becomes 83, and one of 260 becomes 200 with
    // its longer texts elided. The view must already have its model.
    view->resizeColumnsToContents();
    const int gap = view->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int widest = 20 * gap;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        view->setColumnWidth(column, qMin(view->columnWidth(column) + gap, widest));
}
