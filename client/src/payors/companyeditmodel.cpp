/*
 * Keeps an editable copy of the cached companies in a temporary table and turns its rows back into
 * company records. The constructor refills the table before selecting it, and manual submission
 * holds later edits in the model. The patient column is stored as text but shown as a check box,
 * so data, setData and flags handle it together, and company() reads its raw text.
 */
#include "client/src/payors/companyeditmodel.h"

#include <QSqlQuery>

namespace {

// Null, empty, "0" and "false" in either case count as unchecked; other text, such as "1" or
// "true", counts as checked.
bool textIsTrue(const QVariant &value)
{
    if (value.isNull())
        return false;
    const QString text = value.toString();
    return !text.isEmpty() && text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace

CompanyEditModel::CompanyEditModel(QObject *parent) : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Each editor starts from what the cache holds now; earlier unsaved edits are gone.
    QSqlQuery query(database());
    // An existing temporary table is left as it was, old rows included, so the copy is emptied and
    // filled again before select() reads it.
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS CompanyEdit AS SELECT * FROM Company"));
    query.exec(QStringLiteral("DELETE FROM CompanyEdit"));
    query.exec(QStringLiteral("INSERT INTO CompanyEdit SELECT * FROM Company"));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("CompanyEdit"));
    select();
    setHeaderData(Id, Qt::Horizontal, tr("ID"), Qt::EditRole);
    setHeaderData(Name, Qt::Horizontal, tr("Nimi"), Qt::EditRole);
    setHeaderData(RegNo, Qt::Horizontal, tr("Registri kood"), Qt::EditRole);
    setHeaderData(Address, Qt::Horizontal, tr("Aadress"), Qt::EditRole);
    setHeaderData(ShowPatient, Qt::Horizontal, tr("Prindi arvel patsient"), Qt::EditRole);
}

QVariant CompanyEditModel::data(const QModelIndex &index, int role) const
{
    if (index.column() == ShowPatient) {
        if (role == Qt::CheckStateRole)
            return textIsTrue(QSqlTableModel::data(index, Qt::EditRole)) ? Qt::Checked : Qt::Unchecked;
        // Blank display text leaves just the check box in the cell; the stored text is still there
        // under the edit role.
        if (role == Qt::DisplayRole)
            return QString();
    }
    return QSqlTableModel::data(index, role);
}

bool CompanyEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.column() == ShowPatient && role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        return QSqlTableModel::setData(index, checked ? QStringLiteral("1") : QStringLiteral("0"), Qt::EditRole);
    }
    return QSqlTableModel::setData(index, value, role);
}

bool CompanyEditModel::insertRows(int row, int count, const QModelIndex &parent)
{
    const bool inserted = QSqlTableModel::insertRows(row, count, parent);
    // Goes to the base class with the edit role, so a new row starts with a placeholder name.
    for (int i = 0; inserted && i < count; ++i)
        QSqlTableModel::setData(index(row + i, Name), tr("Firma nimi"), Qt::EditRole);
    return inserted;
}

Qt::ItemFlags CompanyEditModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QSqlTableModel::flags(index);
    if (index.column() == ShowPatient)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

Data::Company CompanyEditModel::company(const QModelIndex &index) const
{
    const int row = index.row();
    Data::Company company;
    // A row that was just added has no id and gives 0, which the dialog takes as a new company.
    company.setId(this->index(row, Id).data().toUInt());
    company.setName(this->index(row, Name).data().toString());
    company.setRegNo(this->index(row, RegNo).data().toByteArray());
    company.setAddress(this->index(row, Address).data().toString());
    // The edit role is needed here: data() returns an empty string for this column's display role.
    company.setParameter(QStringLiteral("showPatient"), this->index(row, ShowPatient).data(Qt::EditRole).toString());
    return company;
}
