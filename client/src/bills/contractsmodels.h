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
    // Rows beyond this many are not added: the manager sees the first instalments only.
    static constexpr int MaxRows = 51;

    explicit ContractsManagerModel(QObject *parent = nullptr);

    void setContracts(const Data::ContractList &contracts);
    // Adds a row per instalment from 2021 on; contracts numbered "PA…" stay out.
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
    QList<Data::Contract> m_contracts;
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
