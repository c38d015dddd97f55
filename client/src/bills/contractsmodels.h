#pragma once

// The patients' payment contracts: one patient's contracts from the cached table for the
// documents panel, and the manager's table of contract instalments (one row per instalment).

#include "data/records/appoint.h"
#include "data/records/contract.h"

#include <QAbstractTableModel>
#include <QSqlTableModel>
#include <QTreeView>

class ContractsModel : public QSqlTableModel
{
    Q_OBJECT

public:
    ContractsModel(QObject *parent, const Data::Appoint &appoint);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Data::Appoint m_appoint;
};

class ContractsManagerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Rows beyond this many are not listed. The instalments still to bill come first, so that
    // a full list of instalments billed before never hides one that the run has to bill.
    static constexpr int MaxRows = 51;

    explicit ContractsManagerModel(QObject *parent = nullptr);

    // An instalment the run bills: due by `dueBy` (any day when it is not valid) and without a
    // bill.
    static bool awaitsBill(const Data::BillPart &part, const QDate &dueBy);

    // A row per instalment from 2021 on; contracts numbered "PA…" stay out. Of more than
    // `MaxRows`, those awaiting a bill by `dueBy` are kept first, then the billed ones due last;
    // the rows keep the contracts' and instalments' order.
    void setContracts(const Data::ContractList &contracts, const QDate &dueBy = QDate());
    void addContract(const Data::Contract &contract);
    // Instalments left out because the list was full.
    int overflow() const { return m_overflow; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The user role takes a whole contract for the row.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void takeInstalments(const Data::Contract &contract);
    // Chooses the rows of `m_instalments` again.
    void fill();

    // Every instalment that may be listed, each as a copy of its contract holding only it.
    QList<Data::Contract> m_instalments;
    QList<Data::Contract> m_contracts;
    QDate m_dueBy;
    int m_overflow = 0;
};

class ContractsView : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    // Hides the patient, number prefix and cancel columns.
    void setModel(QAbstractItemModel *model) override;
};
