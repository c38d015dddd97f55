/*
 * Supplies two contract tables: one patient's rows straight from the database, and a manager's
 * list with one row per instalment. For the latter, contracts are split into m_instalments, from
 * which fill picks at most MaxRows for m_contracts, the list that is shown. Doctor and patient
 * names come from the shared Model instance, and both tables cope with its absence.
 */
#include "client/src/bills/contractsmodels.h"

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/patient.h"
#include "data/records/user.h"

#include <QDate>
#include <QVector>

#include <algorithm>

ContractsModel::ContractsModel(QObject *parent, const Data::Appoint &appoint) : QSqlTableModel(parent), m_appoint(appoint)
{
    // Changes stay in the model until they are submitted explicitly; leaving a row doesn't write
    // it.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("contracts"));
    setFilter(QStringLiteral("patientID = %1").arg(uint(appoint.appPat().id())));
    select();
    setHeaderData(0, Qt::Horizontal, tr("Lepingu #"));
    setHeaderData(2, Qt::Horizontal, tr("Raviarst"));
    setHeaderData(3, Qt::Horizontal, tr("Kuupäev"));
    setHeaderData(4, Qt::Horizontal, tr("Summa"));
    setHeaderData(5, Qt::Horizontal, tr("Maksja"));
}

QVariant ContractsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QSqlTableModel::data(index, role);
    // The raw values are fetched from the base class by name, since a virtual call for the same
    // cell would come back here without end. In column 0 the prefix from column 6 goes in front of
    // the number, so "AB" and 12 show as AB12.
    switch (index.column()) {
    case 0:
        return QStringLiteral("%1%2").arg(QSqlTableModel::data(index.siblingAtColumn(6)).toString(),
                                          QSqlTableModel::data(index).toString());
    case 2: {
        Model *holder = Model::instance();
        if (!holder)
            return QSqlTableModel::data(index, role);
        return holder->doctorListModel()->user(quint16(QSqlTableModel::data(index).toUInt())).displayName(false);
    }
    case 3:
        // The date is stored as a Julian day: 2459216 shows as 01.01.21.
        return QDate::fromJulianDay(QSqlTableModel::data(index).toLongLong()).toString(QStringLiteral("dd.MM.yy"));
    default:
        return QSqlTableModel::data(index, role);
    }
}

ContractsManagerModel::ContractsManagerModel(QObject *parent) : QAbstractTableModel(parent) {}

// An instalment awaits its bill when it has neither a bill id nor a "billNo" parameter and is
// payable by dueBy, that day included. An invalid dueBy sets no limit.
bool ContractsManagerModel::awaitsBill(const Data::BillPart &part, const QDate &dueBy)
{
    return (!dueBy.isValid() || part.payDate() <= dueBy) && part.billId() == 0
        && part.parameters().value(QStringLiteral("billNo")).isEmpty();
}

void ContractsManagerModel::setContracts(const Data::ContractList &contracts, const QDate &dueBy)
{
    m_instalments.clear();
    m_dueBy = dueBy;
    for (const Data::Contract &contract : contracts)
        takeInstalments(contract);
    fill();
}

void ContractsManagerModel::addContract(const Data::Contract &contract)
{
    takeInstalments(contract);
    fill();
}

void ContractsManagerModel::takeInstalments(const Data::Contract &contract)
{
    // Each row is a copy of the contract cut down to a single instalment, so twelve instalments
    // give twelve rows and the other methods read value(0). An instalment without a valid date has
    // year 0 and is skipped with those before 2021.
    for (const Data::BillPart &part : contract.pList()) {
        if (part.payDate().year() < 2021 || contract.bCPref().startsWith(QLatin1String("PA")))
            continue;
        Data::Contract row = contract;
        row.setPList(Data::BillPartList{part});
        m_instalments << row;
    }
}

void ContractsManagerModel::fill()
{
    // Those still to bill first, then the latest billed (this month's run among them), so that
    // the years of instalments billed long ago are the ones left out.
    QVector<int> chosen;
    QVector<int> billed;
    for (int i = 0; i < m_instalments.size(); ++i) {
        if (awaitsBill(m_instalments.at(i).pList().value(0), m_dueBy))
            chosen << i;
        else
            billed << i;
    }
    std::stable_sort(billed.begin(), billed.end(), [this](int a, int b) {
        return m_instalments.at(a).pList().value(0).payDate() > m_instalments.at(b).pList().value(0).payDate();
    });
    chosen << billed;
    // The minimum keeps resize from growing a short list, which would add index 0 again and again.
    // Were MaxRows 3, with instalment 3 unbilled and 4, 1, 2, 0 billed from latest to earliest,
    // the cut would keep 3, 4, 1; the sort below restores the given order 1, 3, 4, and m_overflow
    // becomes 2.
    chosen.resize(qMin(chosen.size(), int(MaxRows)));
    std::sort(chosen.begin(), chosen.end());
    beginResetModel();
    m_contracts.clear();
    for (int i : qAsConst(chosen))
        m_contracts << m_instalments.at(i);
    m_overflow = m_instalments.size() - m_contracts.size();
    endResetModel();
}

int ContractsManagerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_contracts.size();
}

int ContractsManagerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant ContractsManagerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Data::Contract contract = m_contracts.value(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue(contract);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Data::BillPart part = contract.pList().value(0);
    Model *holder = Model::instance();
    switch (index.column()) {
    case 0:
        return QStringLiteral("%1%2").arg(contract.bCPref()).arg(contract.contractId());
    case 1:
        return holder ? holder->patientListModel()->patient(uint(contract.patientId()), 2).fullName(false) : QString();
    case 2:
        return holder ? holder->doctorListModel()->user(quint16(contract.doctorId())).displayName(false) : QString();
    case 3:
        return part.payDate();
    case 4:
        return part.payAmount();
    case 5:
        return part.parameters().value(QStringLiteral("billNo"));
    default:
        return QVariant();
    }
}

// Takes back the whole contract that data hands out under Qt::UserRole. All columns are announced
// as changed, since any of them may differ.
bool ContractsManagerModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::UserRole || index.row() >= m_contracts.size())
        return false;
    m_contracts[index.row()] = value.value<Data::Contract>();
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

QVariant ContractsManagerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Lepingu #");
    case 1:
        return tr("Patsient");
    case 2:
        return tr("Raviarst");
    case 3:
        return tr("Kuupäev");
    case 4:
        return tr("Summa (EUR)");
    case 5:
        return tr("Arve nr");
    default:
        return QVariant();
    }
}

void ContractsView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // Hiding has to follow the base call, as the header has no sections until a model is set.
    // Column 6 is the prefix that ContractsModel already shows within column 0.
    for (int column : {1, 6, 8})
        setColumnHidden(column, true);
}
