#pragma once

// The payer companies as the company editor changes them: a private working copy of the cached
// `Company` table (the temporary `CompanyEdit`), refilled from it whenever a model is made. Edits
// stay in the model until submitted; the cached table changes only through the server's pushes.

#include "data/records/setting.h"

#include <QSqlTableModel>

class CompanyEditModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column { Id, Name, RegNo, Address, ShowPatient };

    explicit CompanyEditModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The company of the index's row as the server stores it.
    Data::Company company(const QModelIndex &index) const;
};
