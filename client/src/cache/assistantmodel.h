#pragma once

// Countries of the code table CountryList, and the clinic assistants and technicians.

#include "data/records/country.h"
#include "data/records/setting.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>

class CountryModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    // elOnly: only the member states of the European Union.
    explicit CountryModel(bool elOnly, QObject *parent = nullptr);

    void refresh();
    // An empty country when no row has the id.
    Data::Country country(uint id) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool m_elOnly;
};

class AssistantModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AssistantModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // User role only: a Data::AssistantList reloads the model below a blank row; anything else
    // replaces the assistant of the index's row.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    QList<Data::Assistant> m_assistants;
};

// Deleted entries hidden, the kind chosen by the filter text ("Assistent" or "Tehnik", empty for
// both), sorted by last name.
class AssistantFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    AssistantFilterModel(bool keepBlank, QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_keepBlank;
};
